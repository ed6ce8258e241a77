// Reading the source fixtures of the chemical and scattering tables
// (tests/data/chem_scatt/*_source.txt, written by tools/make_chem_scatt_*.py).
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace chem_scatt_fixture {

// The whitespace-separated words of every line that is not a "#" comment.
inline std::vector<std::vector<std::string>> read(const std::string& name) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/chem_scatt/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string w; words >> w;) row.push_back(w);
    rows.push_back(row);
  }
  return rows;
}

// Half a unit in the last decimal a source text writes ("0.0043" -> 5e-5).
inline double half_unit(const std::string& text) {
  const auto dot = text.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
  return 0.5 * std::pow(10.0, -decimals);
}

// Whether a single-precision table value stands for the source value within
// the given half unit (plus the float's own rounding).
inline bool within(float table, double source, double half) {
  return std::fabs(static_cast<double>(table) - source) <=
         half + 1e-6 * std::fabs(source) + 1e-12;
}

}  // namespace chem_scatt_fixture
