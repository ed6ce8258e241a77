// Shared helpers of the configuration_calculations tests: the pymatgen
// bond-valence fixture (tests/data/conf_calc/pymatgen_bvs.txt, written by
// tools/make_conf_calc_pymatgen_bvs.py) and the lines of a written file.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace conf_calc_test {

// A neighbour that enters pymatgen's sum, with the parameters it used.
struct pmg_bond {
  std::string element;
  double d = 0.0, r0 = 0.0, b = 0.0;
};
// A symmetry-distinct site: pymatgen's sum with its own parameters and the
// sum over the same neighbours with the table's parameters ("table" rows),
// with the d0, B and source index of a cation's pair with the anion.
struct pmg_site {
  std::string label, element;
  int charge = 0, mult = 0, nbonds = 0;
  double bvsum = 0.0;
  std::vector<pmg_bond> bonds;
  bool in_table = false;
  double table_sum = 0.0;
  double table_d0 = 0.0, table_b = 0.0;
  int table_ref = 0;
};
struct pmg_structure {
  std::string name;
  std::vector<pmg_site> sites;
};

inline std::vector<pmg_structure> load_pymatgen_bvs() {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/conf_calc/pymatgen_bvs.txt");
  std::vector<pmg_structure> out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string key;
    w >> key;
    if (key == "structure") {
      out.emplace_back();
      w >> out.back().name;
    } else if (key == "site" && !out.empty()) {
      pmg_site s;
      w >> s.label >> s.element >> s.charge >> s.mult >> s.bvsum >> s.nbonds;
      out.back().sites.push_back(s);
    } else if (key == "bond" && !out.empty() && !out.back().sites.empty()) {
      pmg_bond b;
      w >> b.element >> b.d >> b.r0 >> b.b;
      out.back().sites.back().bonds.push_back(b);
    } else if (key == "table" && !out.empty() && !out.back().sites.empty()) {
      pmg_site& s = out.back().sites.back();
      w >> s.table_sum;
      s.in_table = true;
      if (!(w >> s.table_d0 >> s.table_b >> s.table_ref)) s.table_ref = 0;
    }
  }
  return out;
}

inline std::vector<std::string> file_lines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace conf_calc_test
