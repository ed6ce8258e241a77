// Reference fixtures of the form "<kind> <number> <number> ...", one row a line,
// '#' lines being comments (the header naming the tool that wrote them).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

}  // namespace test_fixture
