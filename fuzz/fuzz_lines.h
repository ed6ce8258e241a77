// The input of a fuzz target cut into lines at each '\n' (the last line needs
// none), as the structure-file entry hands lines to the readers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz_input {

// With pad, each line is blank-padded or cut to the loader's 132 characters.
inline std::vector<std::string> lines_of(std::string_view in, bool pad) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < in.size();) {
    std::size_t end = in.find('\n', start);
    if (end == std::string_view::npos) end = in.size();
    std::string line(in.substr(start, end - start));
    if (pad) line.resize(132, ' ');
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace fuzz_input
