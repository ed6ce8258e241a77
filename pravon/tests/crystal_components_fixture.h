// The table of tests/data/magnetic/crystal_components.txt
// (tools/make_magnetic_structure_factors.py): per oblique cell, numpy's
// components along the unit cell vectors of moments given by length and
// angles, of the frame of a cone and of the axes of a helix, all in the
// Cartesian frame of the cell (x along a, y in the ab plane).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace magnetic_test {

using component_vector = std::array<double, 3>;

// A moment of length m and angles phi, theta (degrees): components u.
struct component_moment {
  float m = 0, phi = 0, theta = 0;
  component_vector u{};
};
// A cone of axis angles phi, theta: the polar unit vectors e_theta (u),
// e_phi (v) at the axis, and the axis (w).
struct component_cone {
  float phi = 0, theta = 0;
  component_vector u{}, v{}, w{};
};
// A helix of Euler angles chi, phi, theta: its axes e1, e2.
struct component_helix {
  float chi = 0, phi = 0, theta = 0;
  component_vector e1{}, e2{};
};
struct component_cell {
  std::array<float, 6> cell{};
  std::vector<component_moment> moments;
  std::vector<component_cone> cones;
  std::vector<component_helix> helices;
};

inline std::vector<component_cell> crystal_component_cells() {
  std::vector<component_cell> cells;
  std::ifstream in(std::string(TESS_DATA_DIR) + "/magnetic/crystal_components.txt");
  EXPECT_TRUE(in.good()) << "missing fixture magnetic/crystal_components.txt";
  auto read = [](std::istream& is, component_vector& v) { is >> v[0] >> v[1] >> v[2]; };
  for (std::string line; std::getline(in, line);) {
    std::istringstream is(line);
    std::string kind;
    is >> kind;
    if (kind == "cell") {
      cells.emplace_back();
      for (float& x : cells.back().cell) is >> x;
    } else if (cells.empty()) {
      continue;
    } else if (kind == "moment") {
      component_moment m;
      is >> m.m >> m.phi >> m.theta;
      read(is, m.u);
      cells.back().moments.push_back(m);
    } else if (kind == "cone") {
      component_cone c;
      is >> c.phi >> c.theta;
      read(is, c.u);
      read(is, c.v);
      read(is, c.w);
      cells.back().cones.push_back(c);
    } else if (kind == "helix") {
      component_helix h;
      is >> h.chi >> h.phi >> h.theta;
      read(is, h.e1);
      read(is, h.e2);
      cells.back().helices.push_back(h);
    }
  }
  return cells;
}

}  // namespace magnetic_test
