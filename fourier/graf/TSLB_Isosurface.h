// The isosurface mesh of a periodic density grid: marching cubes with
// vertices at the midpoints of the cut cell edges and the polygons of a cell
// stored in groups of a few fixed shapes. Also the point of an edge by
// linear interpolation, the corners of a case and contour segments of a
// two-dimensional grid.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "gmapsyn_map_data.h"

namespace iso_surfaces {

// One record of the case table: the number of polygon groups (0-4), the
// polygon kind of every group (0 when empty) and the edges (1-12) of the
// groups one after another, zeros after the last.
struct cube_record {
  int count = 0;
  int kind = 0;
  std::array<int, 12> edges{};
};

// Polygon kinds: vertices per group. 1 triangle, 2 quadrilateral, 3 triangle
// and quadrilateral, 4 two triangles and a quadrilateral, 5 triangle 1-2-3
// with the line 1-4, 6 triangles 1-2-3 and 4-5-6 with the line 4-7.
inline constexpr std::array<int, 7> kind_vertices = {0, 3, 4, 7, 10, 4, 7};

// Records 0-127 mixed polygons, 128-255 triangles only.
extern const std::array<cube_record, 256> cube_table;
// The table the mesh reads, refilled by set_cube_info.
extern std::array<cube_record, 256> cube_info;

// The vertex capacity of a mesh.
inline constexpr int mesh_capacity = 150000;

// A mesh vertex: x, y, z (fractions of the map cell) and the polygon kind of
// its group.
using mesh_vertex = std::array<float, 4>;

// What a mesh build stored: the vertices kept, and whether groups had to be
// left out because the mesh was full (the surface is cut).
struct mesh_result {
  int kept = 0;
  bool cut = false;
};

void set_cube_info();

// Sum of flags(c) 2^(c-1), folded into the triangles-only half (128-255) when
// triangles is set and into the mixed half (0-127) otherwise.
int index_cube(const std::array<int, 8>& flags, bool triangles);

// The midpoint of edge 1-12 in cell coordinates; (0, 0, 0) for another number.
std::array<float, 3> vertice_point_fix(int edge);

// The point of the edge where the line between its corner values reaches level
// (the half when the two values are within 1.0e-4).
std::array<float, 3> vertice_point_cal(int edge, float level, const std::array<float, 8>& corners);

// The corner flags of a case (bit c-1 for corner c), unfolded.
std::array<int, 8> vertices_cube(int c);

// The polygon mesh of rho (one periodic cell, rho.n the grid) at each level:
// vertices from mesh[0] on, counts[l] of them for level l, the levels one
// after another. mesh_mode "TR"/"tr" (after leading blanks) gives triangles
// only, anything else mixed polygons. limits: x1, x2, y1, y2, z1, z2 in either
// order of each pair (default the whole cell, the mesh reaching one cell
// beyond); step: the grid steps of a cell (default 1). mesh must hold
// mesh_capacity vertices; a group that would pass the capacity is left out
// with the rest of its cell.
mesh_result calculate_mesh(const gmapsyn_parametros::real_grid3& rho, std::span<const float> levels,
                           std::string_view mesh_mode, std::span<int> counts, std::span<mesh_vertex> mesh,
                           const std::optional<std::array<float, 6>>& limits = std::nullopt,
                           const std::optional<std::array<int, 3>>& step = std::nullopt);

// Stores the groups of one cell's record at the cell origin (fractions) with
// the cell's edge lengths, each group only while it fits below mesh_capacity
// (the rest of the cell is skipped at the first that does not). Advances
// total and level_count; returns false when a group was refused.
bool store_cell(const cube_record& record, const std::array<float, 3>& origin, const std::array<float, 3>& edge,
                std::span<mesh_vertex> mesh, int& total, int& level_count);

// (h(q) c(p) - h(p) c(q)) / (h(q) - h(p)), p and q from 0.
float xy_sect(int p, int q, const std::array<float, 5>& h, const std::array<float, 5>& c);

// A two-dimensional grid d(i, j), i = ilb..iub, j = jlb..jub, with node
// coordinates x(i), y(j), and its contour segments (three rows: x, y, level
// number from 1) appended after the first count columns, two columns each.
struct contour_grid {
  int ilb = 0, iub = 0, jlb = 0, jub = 0;
  std::vector<float> d;  // (i - ilb) + (iub - ilb + 1) (j - jlb)
  std::vector<float> x, y;
  float operator()(int i, int j) const {
    return d[static_cast<std::size_t>(i - ilb) + static_cast<std::size_t>(iub - ilb + 1) * (j - jlb)];
  }
};
void calculate_contour2d(const contour_grid& g, std::span<const float> z, int& count,
                         std::vector<std::array<float, 3>>& segments);

}  // namespace iso_surfaces
