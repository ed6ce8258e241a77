// The isosurface mesh (marching cubes with midpoint vertices and a case table
// of mixed polygon groups) and the small helpers beside it.

#include "TSLB_Isosurface.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace iso_surfaces {

// Builds polygon meshes of a periodic density and contour segments of a plane grid. For a mesh,
// calculate_mesh first copies the case table into cube_info, then for each level compares the
// eight corners of every grid cell with it, folds the flags into a record number and lets
// store_cell append that record's groups at edge midpoints. Vertices of all levels share one
// running total, so a level's part starts where the previous one ended. Contours take a separate
// path: calculate_contour2d splits each cell into four triangles and looks up how the level
// crosses each.
std::array<cube_record, 256> cube_info;

namespace {

// Corner (x, y, z) of corners 1-8 and the two corners of edges 1-12.
constexpr std::array<std::array<int, 3>, 8> corner_xyz = {
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};
constexpr std::array<std::array<int, 2>, 12> edge_corners = {
    {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7}, {7, 8}, {8, 5}, {1, 5}, {2, 6}, {4, 8}, {3, 7}}};

// Grid index i (any integer) on 1..n, period n.
int wrap(int i, int n) {
  // The remainder takes the sign of i - 1, so indices below 1 need n added. With n = 10, i = 0
  // gives -1, then 9, and so node 10; i = 11 gives node 1.
  const int r = (i - 1) % n;
  return (r < 0 ? r + n : r) + 1;
}

bool triangles_mode(std::string_view mode) {
  const auto first = mode.find_first_not_of(' ');
  if (first == std::string_view::npos || mode.size() - first < 2) return false;
  const auto m = mode.substr(first, 2);
  return m == "TR" || m == "tr";
}

}  // namespace

void set_cube_info() { cube_info = cube_table; }

// Flags must be 0 or 1. Taking 255 - sum swaps inside and outside, which leaves the same edges
// cut, so one half of the cases serves both. Corner 1 alone sums to 1: record 1 in mixed mode,
// record 254 with triangles.
int index_cube(const std::array<int, 8>& flags, bool triangles) {
  int sum = 0;
  for (int c = 0; c < 8; ++c) sum += flags[c] << c;
  if (triangles ? sum < 128 : sum >= 128) return 255 - sum;
  return sum;
}

std::array<float, 3> vertice_point_fix(int edge) {
  if (edge < 1 || edge > 12) return {0.0f, 0.0f, 0.0f};
  const auto& a = corner_xyz[edge_corners[edge - 1][0] - 1];
  const auto& b = corner_xyz[edge_corners[edge - 1][1] - 1];
  std::array<float, 3> p{};
  for (int d = 0; d < 3; ++d) p[d] = 0.5f * static_cast<float>(a[d] + b[d]);
  return p;
}

std::array<float, 3> vertice_point_cal(int edge, float level, const std::array<float, 8>& corners) {
  auto p = vertice_point_fix(edge);
  if (edge < 1 || edge > 12) return p;
  const int ca = edge_corners[edge - 1][0], cb = edge_corners[edge - 1][1];
  const float va = corners[ca - 1], vb = corners[cb - 1];
  // Nearly equal corner values would make the quotient blow up, hence the fixed half. Values 1 and
  // 3 with level 1.5 give t = 0.25, counted from the edge's first corner; on edge 3, which runs
  // from x = 1 to x = 0, that is x = 0.75. A level outside the two values lands beyond the edge,
  // as t is not limited.
  const float t = std::fabs(va - vb) <= 1.0e-4f ? 0.5f : (level - va) / (vb - va);
  const auto& a = corner_xyz[ca - 1];
  const auto& b = corner_xyz[cb - 1];
  for (int d = 0; d < 3; ++d)
    if (a[d] != b[d]) p[d] = static_cast<float>(a[d]) + t * static_cast<float>(b[d] - a[d]);
  return p;
}

std::array<int, 8> vertices_cube(int c) {
  std::array<int, 8> flags{};
  for (int k = 0; k < 8; ++k) flags[k] = (c >> k) & 1;
  return flags;
}

bool store_cell(const cube_record& record, const std::array<float, 3>& origin, const std::array<float, 3>& edge,
                std::span<mesh_vertex> mesh, int& total, int& level_count) {
  const int v = kind_vertices[static_cast<std::size_t>(record.kind)];
  const auto kind = static_cast<float>(record.kind);
  for (int g = 0; g < record.count; ++g) {
    // Tested before a group's first vertex, so the mesh never holds part of a polygon.
    if (total + v > mesh_capacity) return false;
    for (int e = 0; e < v; ++e) {
      // Groups lie back to back in the record: with quadrilaterals (v = 4) the second group starts
      // at edges[4].
      const auto p = vertice_point_fix(record.edges[static_cast<std::size_t>(g * v + e)]);
      mesh[static_cast<std::size_t>(total)] = {origin[0] + p[0] * edge[0], origin[1] + p[1] * edge[1],
                                               origin[2] + p[2] * edge[2], kind};
      ++total;
      ++level_count;
    }
  }
  return true;
}

mesh_result calculate_mesh(const gmapsyn_parametros::real_grid3& rho, std::span<const float> levels,
                           std::string_view mesh_mode, std::span<int> counts, std::span<mesh_vertex> mesh,
                           const std::optional<std::array<float, 6>>& limits,
                           const std::optional<std::array<int, 3>>& step) {
  set_cube_info();
  const auto& n = rho.n;
  std::array<int, 3> first{}, last{}, s{1, 1, 1};
  std::array<float, 3> h{};
  constexpr float huge = std::numeric_limits<float>::max();
  for (int d = 0; d < 3; ++d) {
    h[d] = 1.0f / static_cast<float>(n[d]);
    float lo = 0.0f, hi = 1.0f;
    if (limits) {
      const float a = std::clamp((*limits)[2 * d], -huge, huge), b = std::clamp((*limits)[2 * d + 1], -huge, huge);
      lo = std::min(a, b);
      hi = std::max(a, b);
    }
    // Nearest integer, halves away from zero; far limits saturate.
    const auto nint = [](double x) {
      // The clamp precedes the cast because converting a double outside the range of int is
      // undefined; 1.0e9 also leaves room for the one added or subtracted below.
      return static_cast<int>(std::clamp(std::round(x), -1.0e9, 1.0e9));
    };
    // Nodes count from 1, so node i lies at fraction (i - 1) / n. With n = 10 and the default
    // limits, i runs from -1 to 11.
    first[d] = nint(static_cast<double>(lo) * n[d]) - 1;
    last[d] = nint(static_cast<double>(hi) * n[d]) + 1;
    if (step) s[d] = std::max((*step)[d], 1);
  }
  const bool triangles = triangles_mode(mesh_mode);
  std::fill(counts.begin(), counts.end(), 0);
  mesh_result result;
  // store_cell checks against mesh_capacity and not the span's own size, so a shorter span would
  // be written past its end. The caller then gets zero counts and nothing kept.
  if (mesh.size() < static_cast<std::size_t>(mesh_capacity)) return result;
  const std::array<float, 3> edge{static_cast<float>(s[0]) * h[0], static_cast<float>(s[1]) * h[1],
                                  static_cast<float>(s[2]) * h[2]};
  int total = 0;
  for (std::size_t l = 0; l < levels.size() && l < counts.size(); ++l) {
    const float level = levels[l];
    for (int i = first[0]; i <= last[0]; i += s[0]) {
      // Only the density lookup wraps; the origin below keeps the unwrapped index, so the surface
      // continues past the cell border. With n = 10, i = -1 reads node 9 but is drawn at -0.2.
      const int i0 = wrap(i, n[0]), i1 = wrap(i + s[0], n[0]);
      for (int j = first[1]; j <= last[1]; j += s[1]) {
        const int j0 = wrap(j, n[1]), j1 = wrap(j + s[1], n[1]);
        for (int k = first[2]; k <= last[2]; k += s[2]) {
          const int k0 = wrap(k, n[2]), k1 = wrap(k + s[2], n[2]);
          // The order must follow corners 1-8 of corner_xyz, since the bit positions select the
          // record.
          const std::array<int, 8> flags = {
              rho(i0, j0, k0) >= level, rho(i1, j0, k0) >= level, rho(i1, j1, k0) >= level,
              rho(i0, j1, k0) >= level, rho(i0, j0, k1) >= level, rho(i1, j0, k1) >= level,
              rho(i1, j1, k1) >= level, rho(i0, j1, k1) >= level};
          const auto& record = cube_info[static_cast<std::size_t>(index_cube(flags, triangles))];
          if (record.count == 0) continue;
          const std::array<float, 3> origin{static_cast<float>(i - 1) * h[0], static_cast<float>(j - 1) * h[1],
                                            static_cast<float>(k - 1) * h[2]};
          // The scan goes on after a refusal: with 149997 vertices stored a quadrilateral is
          // refused, but a later triangle still fits.
          if (!store_cell(record, origin, edge, mesh, total, counts[l])) result.cut = true;
        }
      }
    }
  }
  result.kept = total;
  return result;
}

// Finds where h, taken as linear between p and q, passes zero, and returns c there. With h = -1
// and 3 and c = 0 and 1 the result is 0.25. h(p) and h(q) must differ; the case table asks for a
// crossing only between points of opposite sign.
float xy_sect(int p, int q, const std::array<float, 5>& h, const std::array<float, 5>& c) {
  return (h[q] * c[p] - h[p] * c[q]) / (h[q] - h[p]);
}

void calculate_contour2d(const contour_grid& g, std::span<const float> z, int& count,
                         std::vector<std::array<float, 3>>& segments) {
  if (z.empty()) return;
  // Case of a triangle by the signs of its points A, B, C (+1, 0, -1 offset by 1),
  // first index fastest.
  static constexpr std::array<int, 27> castab = {0, 0, 9, 0, 1, 5, 7, 4, 8, 0, 3, 6, 2, 3,
                                                 2, 6, 3, 0, 8, 4, 7, 5, 1, 0, 9, 0, 0};
  const int nc = static_cast<int>(z.size());
  const auto emit = [&](float x1, float y1, float x2, float y2, int k) {
    if (count + 2 > mesh_capacity) return;
    if (segments.size() < static_cast<std::size_t>(count) + 2) segments.resize(static_cast<std::size_t>(count) + 2);
    segments[static_cast<std::size_t>(count)] = {x1, y1, static_cast<float>(k)};
    segments[static_cast<std::size_t>(count) + 1] = {x2, y2, static_cast<float>(k)};
    count += 2;
  };
  for (int j = g.jub - 1; j >= g.jlb; --j) {
    for (int i = g.ilb; i <= g.iub - 1; ++i) {
      const std::array<float, 4> corner = {g(i, j), g(i + 1, j), g(i + 1, j + 1), g(i, j + 1)};
      const float dmin = *std::min_element(corner.begin(), corner.end());
      const float dmax = *std::max_element(corner.begin(), corner.end());
      // Takes the first level as the lowest and the last as the highest, so z must ascend. With z
      // = {3, 1}, a cell spanning 0 to 2 would be skipped although level 1 crosses it.
      if (!(z[0] <= dmax && dmin <= z[static_cast<std::size_t>(nc - 1)])) continue;
      const float xi = g.x[static_cast<std::size_t>(i - g.ilb)], xi1 = g.x[static_cast<std::size_t>(i + 1 - g.ilb)];
      const float yj = g.y[static_cast<std::size_t>(j - g.jlb)], yj1 = g.y[static_cast<std::size_t>(j + 1 - g.jlb)];
      const std::array<float, 5> xh = {0.5f * (xi + xi1), xi, xi1, xi1, xi};
      const std::array<float, 5> yh = {0.5f * (yj + yj1), yj, yj, yj1, yj1};
      for (int k = 1; k <= nc; ++k) {
        const float zk = z[static_cast<std::size_t>(k - 1)];
        if (zk < dmin || zk > dmax) continue;
        std::array<float, 5> hd{};
        std::array<int, 5> sh{};
        for (int m = 1; m <= 4; ++m) hd[m] = corner[m - 1] - zk;
        // Point 0 is the cell centre, given the mean of the corners. Within a triangle the level
        // is a single straight line, so a saddle cell needs no special choice.
        hd[0] = 0.25f * (hd[1] + hd[2] + hd[3] + hd[4]);
        for (int m = 0; m <= 4; ++m) sh[m] = hd[m] > 0.0f ? 2 : (hd[m] < 0.0f ? 0 : 1);
        for (int m = 1; m <= 4; ++m) {
          const int a = m, b = 0, c = m == 4 ? 1 : m + 1;
          // Signs become base-3 digits. A above, B on and C below the level give 2 + 3 + 0 = 5,
          // entry 5 of castab: a segment from B to the crossing on side C-A. Entry 0 means the
          // level misses the triangle or touches it at a single point.
          const int cas = castab[static_cast<std::size_t>(sh[a] + 3 * sh[b] + 9 * sh[c])];
          if (cas == 0) continue;
          const auto cross = [&](int p, int q) { return std::array<float, 2>{xy_sect(p, q, hd, xh), xy_sect(p, q, hd, yh)}; };
          const auto pt = [&](int p) { return std::array<float, 2>{xh[p], yh[p]}; };
          std::array<float, 2> u{}, w{};
          switch (cas) {
            case 1: u = pt(a), w = pt(b); break;
            case 2: u = pt(b), w = pt(c); break;
            case 3: u = pt(c), w = pt(a); break;
            case 4: u = pt(a), w = cross(b, c); break;
            case 5: u = pt(b), w = cross(c, a); break;
            case 6: u = pt(c), w = cross(a, b); break;
            case 7: u = cross(a, b), w = cross(b, c); break;
            case 8: u = cross(b, c), w = cross(c, a); break;
            default: u = cross(c, a), w = cross(a, b); break;
          }
          emit(u[0], u[1], w[0], w[1], k);
        }
      }
    }
  }
}

}  // namespace iso_surfaces
