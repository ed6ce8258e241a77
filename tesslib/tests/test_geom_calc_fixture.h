// The reference neighbour lists of tests/data/geom_calc/distances_ase.txt
// (tools/make_geom_calc_distances.py) and the groups of their Hall symbols.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TSLB_symmetry.h"
#include "test_geom_calc_common.h"

namespace geom_test {

// One record of the file. Entry k of neighbours and of angles belongs to the k-th such block read,
// so the blocks must stand in atom order.
struct distance_case {
  std::string name, hall;
  std::array<float, 6> cell{};
  float dmax = 0.0f, dangl = 0.0f;
  std::vector<atom_in> atoms;
  std::vector<std::vector<std::pair<int, float>>> neighbours;  // per atom: (partner, d)
  std::vector<std::vector<float>> angles;                      // per atom, sorted
};

// The file is parsed once, on the first call; later calls return the same vector. A file that
// cannot be opened gives an empty list, not an error.
inline const std::vector<distance_case>& distance_fixture() {
  static const std::vector<distance_case> cases = [] {
    std::vector<distance_case> r;
    std::ifstream in(std::string(TESS_DATA_DIR) + "/geom_calc/distances_ase.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream w(line);
      std::string tag;
      // On a blank line the extraction fails first, so tag[0] is only read from a tag with
      // characters.
      if (!(w >> tag) || tag[0] == '#') continue;
      if (tag == "structure") {
        // Every other tag writes to r.back(), so a structure line has to open each record.
        r.emplace_back();
        w >> r.back().name;
      } else if (tag == "hall") {
        // A Hall symbol contains blanks, hence the rest of the line; std::ws drops the blank after
        // the tag.
        std::getline(w >> std::ws, r.back().hall);
      } else if (tag == "cell") {
        for (float& c : r.back().cell) w >> c;
      } else if (tag == "dmax") {
        w >> r.back().dmax;
      } else if (tag == "dangl") {
        w >> r.back().dangl;
      } else if (tag == "atoms") {
        int n = 0;
        w >> n;
        // Takes the n atom lines here, so that the outer loop does not read them as tags.
        for (int k = 0; k < n && std::getline(in, line); ++k) {
          std::istringstream a(line);
          atom_in at;
          a >> at.label >> at.x[0] >> at.x[1] >> at.x[2];
          r.back().atoms.push_back(at);
        }
      } else if (tag == "neighbours") {
        // The atom number i is read only to reach n.
        int i = 0, n = 0;
        w >> i >> n;
        r.back().neighbours.emplace_back();
        for (int k = 0; k < n && std::getline(in, line); ++k) {
          std::istringstream a(line);
          int j = 0;
          float d = 0.0f;
          a >> j >> d;
          r.back().neighbours.back().emplace_back(j, d);
        }
      } else if (tag == "angles") {
        int i = 0, n = 0;
        w >> i >> n;
        r.back().angles.emplace_back();
        auto& v = r.back().angles.back();
        // The n angles may wrap over several lines; with n = 0 no line is consumed.
        while (static_cast<int>(v.size()) < n && std::getline(in, line)) {
          std::istringstream a(line);
          float x;
          while (a >> x) v.push_back(x);
        }
      }
    }
    return r;
  }();
  return cases;
}

// The group of a Hall symbol of the fixture, from the space-group builder.
inline bool group_of(const std::string& hall, crystallographic_symmetry::spacegroup_type& g) {
  // Success is read from the shared err_symm, so init_err_symm comes before the build.
  crystallographic_symmetry::init_err_symm();
  crystallographic_symmetry::set_spacegroup(hall, g, std::nullopt, std::nullopt, "HAL");
  return !crystallographic_symmetry::err_symm;
}

}  // namespace geom_test
