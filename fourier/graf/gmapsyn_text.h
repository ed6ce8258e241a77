// Small text helpers of gmapsyn's file readers: trimming, the numbers of a
// line, and whether a file exists.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "TSLB_string_util.h"

namespace gmapsyn_text {

inline std::string ltrim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b);
}
// Without trailing blanks.
inline std::string rtrim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
inline std::string trim(const std::string& s) {
  std::string t = ltrim(s);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.pop_back();
  return t;
}

// The numbers before the line's first word that is not one: each as a real
// and as its integer part; the integers not given are 0.
struct numbers {
  std::array<float, 40> v{};
  std::array<int, 40> i{};
  int n = 0;
};
inline numbers read_numbers(const std::string& text) {
  numbers r;
  string_utilities::getnum(text, r.v, r.i, r.n);
  return r;
}

// True for a regular file (never throws).
inline bool is_file(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

}  // namespace gmapsyn_text
