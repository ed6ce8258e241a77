// pvu_text_lines - the lines of a text read one by one, with a step back: the views of
// the readers' files, the peak-fit input files and the resolution files.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace pvu_text_lines {

class line_cursor {
 public:
  line_cursor() = default;
  // The lines of text, views into it (valid while it lives): split at each newline, a
  // carriage return before it dropped, no empty line after a last newline.
  explicit line_cursor(std::string_view text) {
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back(line);
      start = end + 1;
    }
  }
  bool next(std::string_view& line) {
    if (at_ >= lines_.size()) return false;
    line = lines_[at_++];
    return true;
  }
  void back() { --at_; }

 protected:
  void add(std::string_view line) { lines_.push_back(line); }

 private:
  std::vector<std::string_view> lines_;
  std::size_t at_ = 0;
};

}  // namespace pvu_text_lines
