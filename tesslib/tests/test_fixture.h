// Test helpers for fixtures and texts: reference fixtures of the form
// "<kind> <number> <number> ...", one row a line, '#' lines being comments
// (the header naming the tool that wrote them); golden listings after their
// header line; the lines of files and texts; fields of a separated text.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_string_util.h"

namespace test_fixture {

using keyed_rows = std::multimap<std::string, std::vector<double>>;

// The rows of TESS_DATA_DIR/<relpath> by kind.
inline keyed_rows load_keyed_rows(const std::string& relpath) {
  keyed_rows rows;
  std::ifstream in(std::string(TESS_DATA_DIR) + "/" + relpath);
  EXPECT_TRUE(in.good()) << "missing fixture " << relpath;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string kind;
    is >> kind;
    std::vector<double> v;
    double x;
    while (is >> x) v.push_back(x);
    rows.emplace(kind, v);
  }
  return rows;
}

// The lines of a file; none when it cannot be read.
inline std::vector<std::string> file_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of a text, one per line end.
inline std::vector<std::string> text_lines(const std::string& text) {
  std::istringstream is(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(is, line);) lines.push_back(line);
  return lines;
}

// The lines of TESS_DATA_DIR/<relpath> after its first line (the header
// naming the tool that wrote it).
inline std::vector<std::string> lines_after_header(const std::string& relpath) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/" + relpath);
  EXPECT_TRUE(in.good()) << "missing fixture " << relpath;
  std::vector<std::string> lines;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The lines of TESS_DATA_DIR/<relpath> as the structure-file entry loads
// them: whole, blank-padded to at least 132 characters.
inline std::vector<std::string> loaded_lines(const std::string& relpath) {
  const std::string path = std::string(TESS_DATA_DIR) + "/" + relpath;
  int n = 0;
  string_utilities::number_lines(path, n);
  std::vector<std::string> lines(static_cast<std::size_t>(n));
  string_utilities::reading_lines(path, n, lines);
  for (std::string& l : lines)
    if (l.size() < 132) l.resize(132, ' ');
  return lines;
}

// The fields of s between the separators ("a|b|" gives "a", "b").
inline std::vector<std::string> split(const std::string& s, char sep) {
  std::stringstream ss(s);
  std::vector<std::string> fields;
  for (std::string item; std::getline(ss, item, sep);) fields.push_back(item);
  return fields;
}

}  // namespace test_fixture
