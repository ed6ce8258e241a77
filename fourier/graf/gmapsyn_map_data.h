// The loaded map and what the viewer builds from it: the stored density and
// its extended grid, the molecule of the ".enl" file and the isosurface's
// orientation. Parts of gmapsyn's program-wide data block, beside the program
// state and the input values of gmapsyn_parametros.h.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "TSLB_symmetry.h"

namespace gmapsyn_parametros {

using vec3 = std::array<float, 3>;
using mat3 = std::array<std::array<float, 3>, 3>;

// A real array of three axes, indices from 1, the first running fastest.
struct real_grid3 {
  std::array<int, 3> n{};
  std::vector<float> v;
  bool allocated() const { return !v.empty(); }
  std::size_t index(int i, int j, int k) const {
    return static_cast<std::size_t>(i - 1) +
           static_cast<std::size_t>(n[0]) *
               (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(n[1]) * static_cast<std::size_t>(k - 1));
  }
  float& operator()(int i, int j, int k) { return v[index(i, j, k)]; }
  float operator()(int i, int j, int k) const { return v[index(i, j, k)]; }
  void release() {
    n = {};
    std::vector<float>().swap(v);
  }
};

// A real array of two axes (the section grid), indices from 1, the first
// running fastest.
struct real_grid2 {
  int n1 = 0, n2 = 0;
  std::vector<float> v;
  float& operator()(int p, int q) { return v[static_cast<std::size_t>(p - 1) + static_cast<std::size_t>(n1) * (q - 1)]; }
  float operator()(int p, int q) const {
    return v[static_cast<std::size_t>(p - 1) + static_cast<std::size_t>(n1) * (q - 1)];
  }
  // n1 x n2 zeros.
  void clear(int m1, int m2) {
    n1 = m1;
    n2 = m2;
    v.assign(static_cast<std::size_t>(m1) * static_cast<std::size_t>(m2), 0.0f);
  }
};

struct map_data_type {
  // Window in fractions of the cell: x min, x max, y min, y max, z min, z max.
  std::array<float, 6> map_limits{};
  std::array<float, 3> map_steps{};
  float rho_min = 0.0f, rho_max = 0.0f;          // of rhonew, set by every proc_carga
  float rho_average = 0.0f, rho_sigma = 0.0f;    // as stored in the file
  crystallographic_symmetry::spacegroup_type space_group;
  // rho(i, j, k): the density at ((i - 1)/Nx, (j - 1)/Ny, (k - 1)/Nz), one cell.
  real_grid3 rho;
  // rhonew(i, j, k): the value at (xmin + (i - 1) dx, ...), Nx + 1 by Ny + 1 by Nz + 1.
  real_grid3 rhonew;
};

// The molecule drawn beside the isosurface.
struct molecule_data_type {
  bool molecule_view_on = false;
  int molecule_count = 0;
  // Per atom: its number in the atom list, the count of neighbours (at most
  // 10), the neighbours (numbers of other molecule atoms), zeros beyond.
  std::vector<std::array<int, 12>> bonds;
  std::vector<vec3> at_bonds;    // fractional
  std::vector<vec3> at_bonds_o;  // orthogonal (angstrom), relative to view_centre
  vec3 view_centre{};
};

// The isosurface of the viewer: its level, its mesh (x, y, z orthogonal in
// angstrom relative to the view centre after a build, then turned and scaled
// in place; row 4 the polygon kind), the product of the mouse rotations and
// the box the Limits command restricts it to.
using iso_vertex = std::array<float, 4>;
struct iso_data_type {
  float iso_sigma_level = 1.5f;  // in sigmas above the map's average
  std::vector<iso_vertex> iso_mesh;  // sized once to the mesh capacity
  int iso_mesh_count = 0;
  bool iso_mesh_cut = false;  // groups were left out: the mesh is full
  mat3 iso_rotation{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  bool iso_box_active = false;
  std::array<float, 6> iso_box{};  // x1, x2, y1, y2, z1, z2 (fractions)
  vec3 iso_box_centre{};           // as typed (fractions), then orthogonal
  float iso_box_range = 0.0f;      // angstrom
};

extern map_data_type map_data;
extern molecule_data_type molecule_data;
extern iso_data_type iso_data;

}  // namespace gmapsyn_parametros
