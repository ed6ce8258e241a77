// The program's banner, written to standard output and to the listing.
#pragma once

#include <array>
#include <string>

namespace kovrep {

// An empty line, the box of four lines, an empty line.
inline std::array<std::string, 6> banner_lines() {
  const std::string rule = "   " + std::string(51, '+');
  const std::string name = "   +++ PROGRAM:Kovrep (Version 3.70,  May  2004) +++";
  const std::string blank = "   +++" + std::string(name.size() - 9, ' ') + "+++";
  return {"", rule, name, blank, rule, ""};
}

}  // namespace kovrep
