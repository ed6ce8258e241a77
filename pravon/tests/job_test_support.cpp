// Test support of the fixture jobs: the bodies.
#include "job_test_support.h"

namespace job_test {

std::vector<std::vector<double>> table(const fs::path& path) {
  std::vector<std::vector<double>> rows;
  for (const std::string& line : file_lines(path)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::vector<double> row;
    // Reading stops at the first token that is not a number: "1 2 abc" gives the row 1, 2.
    for (double v; in >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// Reflections keep their file order, while the other lines go into a map, where a repeated key
// keeps its last value.
keyed_reference load_reference(const fs::path& path) {
  keyed_reference ref;
  for (const std::string& line : file_lines(path)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "refl") {
      // Zeroed first, so fields missing from a short line read as 0.
      std::array<double, 4> r{};
      for (double& v : r) in >> v;
      ref.refl.push_back(r);
    } else {
      in >> ref.sums[key];
    }
  }
  return ref;
}

}  // namespace job_test
