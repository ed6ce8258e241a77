// The input of a fuzz target cut into lines as the structure-file entry hands
// them to the readers: a line ends at LF, CR LF or a CR alone (the last line
// needs none); lines are kept whole, however long.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz_input {

// With pad, shorter lines are blank-padded to the loader's 132 characters
// (longer ones stay whole, as the loader keeps them); with keyword, tabs
// become blanks, as the loader makes them for keyword files.
inline std::vector<std::string> lines_of(std::string_view in, bool pad, bool keyword = false) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < in.size();) {
    std::size_t end = in.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = in.size();
    std::string line(in.substr(start, end - start));
    if (pad && line.size() < 132) line.resize(132, ' ');
    if (keyword) std::replace(line.begin(), line.end(), '\t', ' ');
    lines.push_back(std::move(line));
    start = end + (end + 1 < in.size() && in[end] == '\r' && in[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

}  // namespace fuzz_input
