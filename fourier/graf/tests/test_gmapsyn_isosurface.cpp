// The isosurface mesh: the cut edges of every level against skimage's
// marching cubes on the periodically padded grid (a cosine sum and fourier's
// silicon map), the polygon groups a reader walks, complements, the vertex
// capacity, limits and the helpers of the module.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

#include "TSLB_Isosurface.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_test_maps.h"
#include "test_fixture.h"

namespace {

namespace fsys = std::filesystem;
namespace iso = iso_surfaces;
using namespace gmapsyn_parametros;

using edge_key = std::tuple<int, int, int, int>;  // lower end (grid indices), axis

struct level_case {
  float level = 0.0f;
  std::set<edge_key> edges;
};
struct density_case {
  std::string name;
  std::array<int, 3> n{};
  std::vector<float> rho;
  std::vector<level_case> levels;
};

// tests/data/gmapsyn/iso_edges.txt (tools/make_isosurface_reference.py).
std::vector<density_case> reference() {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/gmapsyn/iso_edges.txt");
  EXPECT_TRUE(in.good());
  std::vector<density_case> out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream is(line);
    std::string word;
    is >> word;
    if (word == "grid") {
      out.emplace_back();
      is >> out.back().name >> out.back().n[0] >> out.back().n[1] >> out.back().n[2];
    } else if (word == "rho") {
      for (float v; is >> v;) out.back().rho.push_back(v);
    } else if (word == "level") {
      level_case l;
      int count = 0;
      is >> l.level >> count;
      for (int e = 0; e < count && std::getline(in, line); ++e) {
        std::istringstream es(line);
        int i, j, k, a;
        es >> i >> j >> k >> a;
        l.edges.insert({i, j, k, a});
      }
      out.back().levels.push_back(std::move(l));
    }
  }
  return out;
}

real_grid3 grid_of(const std::array<int, 3>& n, std::vector<float> v) {
  real_grid3 g;
  g.n = n;
  g.v = std::move(v);
  return g;
}

// The mesh array of the view: fixed, of the full capacity.
std::vector<iso::mesh_vertex> mesh_array() { return std::vector<iso::mesh_vertex>(iso::mesh_capacity); }

// The grid edge a midpoint vertex lies on: the lower end in grid indices
// (index i at (i - 1)/N) and the axis along which it lies halfway.
edge_key edge_of(const iso::mesh_vertex& v, const std::array<int, 3>& n) {
  std::array<int, 3> low{};
  int axis = -1;
  for (int d = 0; d < 3; ++d) {
    const long twice = std::lround(2.0 * (static_cast<double>(v[d]) * n[d] + 1.0));
    if (twice % 2 != 0) {
      EXPECT_EQ(axis, -1) << "vertex off an edge midpoint";
      axis = d;
    }
    low[d] = static_cast<int>(std::floor(twice / 2.0));
  }
  EXPECT_NE(axis, -1) << "vertex on a grid point";
  return {low[0], low[1], low[2], axis};
}

int wrapped(int i, int n) { return ((i - 1) % n + n) % n + 1; }

// Walks the mesh as a reader does, kind by kind from row 4; returns the kinds
// of the groups met, failing on a group cut short or a mixed group.
std::vector<int> walk(const std::vector<iso::mesh_vertex>& mesh, int total) {
  std::vector<int> kinds;
  for (int m = 0; m < total;) {
    const int kind = static_cast<int>(mesh[m][3]);
    EXPECT_GE(kind, 1);
    EXPECT_LE(kind, 6);
    if (kind < 1 || kind > 6) return kinds;
    const int v = iso::kind_vertices[kind];
    EXPECT_LE(m + v, total);
    for (int e = m; e < m + v && e < total; ++e) EXPECT_EQ(mesh[e][3], static_cast<float>(kind));
    kinds.push_back(kind);
    m += v;
  }
  return kinds;
}

class GmapsynIsosurface : public ::testing::Test {
 protected:
  void SetUp() override { gmapsyn_test::fresh_viewer(); }
};

// Every level's vertices sit on exactly the cut edges skimage finds on the
// grid padded to -1..N+1 (ours reach one cell further, to N+2, where each
// vertex still lies on a cut edge), in both halves of the table; the groups
// walk from row 4 and the counts follow the levels.
TEST_F(GmapsynIsosurface, MeshCutsTheEdgesMarchingCubesCuts) {
  auto cases = reference();
  ASSERT_EQ(cases.size(), 2u);
  test_fixture::scratch dir("gm_iso_si");
  const std::string examples = std::string(TESS_DATA_DIR) + "/../../examples/fourier/";
  for (const char* name : {"si.inp", "si.fou"}) fsys::copy_file(examples + name, name);
  ASSERT_EQ(test_fixture::run_process(FOURIER_BINARY, {"si.inp"}), 0);
  gmapsyn_test::load("si.bin");
  ASSERT_FALSE(gmapsyn_state.error_flag);
  auto mesh = mesh_array();
  for (auto& c : cases) {
    const real_grid3 rho = c.name == "si" ? map_data.rho : grid_of(c.n, c.rho);
    ASSERT_EQ(rho.n, c.n) << c.name;
    std::vector<float> levels;
    for (const auto& l : c.levels) levels.push_back(l.level);
    for (const char* mode : {"TT", "  tr"}) {
      std::vector<int> counts(levels.size(), -1);
      const auto r = iso::calculate_mesh(rho, levels, mode, counts, mesh);
      EXPECT_FALSE(r.cut);
      int from = 0;
      for (std::size_t l = 0; l < levels.size(); ++l) {
        SCOPED_TRACE(c.name + " level " + std::to_string(levels[l]) + " mode " + mode);
        std::set<edge_key> inside_padding;
        for (int m = from; m < from + counts[l]; ++m) {
          const auto e = edge_of(mesh[m], c.n);
          std::array<int, 3> a{std::get<0>(e), std::get<1>(e), std::get<2>(e)}, b = a;
          b[std::get<3>(e)] += 1;
          const bool ia = rho(wrapped(a[0], c.n[0]), wrapped(a[1], c.n[1]), wrapped(a[2], c.n[2])) >= levels[l];
          const bool ib = rho(wrapped(b[0], c.n[0]), wrapped(b[1], c.n[1]), wrapped(b[2], c.n[2])) >= levels[l];
          ASSERT_NE(ia, ib) << "vertex on an uncut edge";
          bool in_box = true;
          for (int d = 0; d < 3; ++d) in_box = in_box && a[d] >= -1 && b[d] <= c.n[d] + 1;
          if (in_box) inside_padding.insert(e);
        }
        EXPECT_EQ(inside_padding, c.levels[l].edges);
        const auto kinds = walk(std::vector<iso::mesh_vertex>(mesh.begin() + from, mesh.begin() + from + counts[l]),
                                counts[l]);
        if (std::string(mode) != "TT") {
          for (int k : kinds) EXPECT_EQ(k, 1);
        }
        from += counts[l];
      }
      EXPECT_EQ(r.kept, from);
    }
  }
}

// Turning the density over (-rho at -level) swaps every corner's side: each
// cell's case becomes its complement, and both halves of the table give the
// same vertices as before.
TEST_F(GmapsynIsosurface, ComplementsGiveTheSamePolygons) {
  const auto c = reference().front();
  const auto rho = grid_of(c.n, c.rho);
  auto negated = rho;
  for (auto& v : negated.v) v = -v;
  auto a = mesh_array(), b = mesh_array();
  for (const char* mode : {"TT", "TR"})
    for (const auto& l : c.levels) {
      std::vector<int> na(1), nb(1);
      const std::vector<float> up{l.level}, down{-l.level};
      const auto ra = iso::calculate_mesh(rho, up, mode, na, a);
      const auto rb = iso::calculate_mesh(negated, down, mode, nb, b);
      ASSERT_EQ(ra.kept, rb.kept);
      ASSERT_GT(ra.kept, 0);
      for (int m = 0; m < ra.kept; ++m) ASSERT_EQ(a[m], b[m]) << mode << " vertex " << m;
    }
}

// A value equal to the level is inside; a grid all at the level has no
// surface; the vertices of the extra cells lie beyond 0..1; every kind-4
// group holds ten vertices marked 4.
TEST_F(GmapsynIsosurface, EqualValuesAreInsideAndTheMeshReachesBeyondTheCell) {
  const std::array<int, 3> n{6, 6, 6};
  std::vector<float> v(216, 0.0f);
  auto rho = grid_of(n, v);
  rho(3, 3, 3) = 1.0f;
  auto mesh = mesh_array();
  std::vector<int> counts(3);
  const std::vector<float> levels{1.0f, 1.0001f, 0.0f};
  auto r = iso::calculate_mesh(rho, levels, "TT", counts, mesh);
  EXPECT_EQ(counts, (std::vector<int>{24, 0, 0}));  // eight cells around the point, a triangle each
  EXPECT_EQ(r.kept, 24);
  // A point at index 1 is seen again from the cells beyond the cell's edge.
  rho(3, 3, 3) = 0.0f;
  rho(1, 1, 1) = 1.0f;
  r = iso::calculate_mesh(rho, std::vector<float>{0.5f}, "TT", counts, mesh);
  EXPECT_EQ(r.kept, 8 * 8 * 3);
  float lo = 1.0f, hi = 0.0f;
  for (int m = 0; m < r.kept; ++m) lo = std::min(lo, mesh[m][0]), hi = std::max(hi, mesh[m][0]);
  EXPECT_FLOAT_EQ(lo, -1.0f / 6.0f * 0.5f);
  EXPECT_FLOAT_EQ(hi, 1.0f + 1.0f / 6.0f * 0.5f);
  // Corners 1, 3, 6, 8 inside: record 165 -> 90, four triangles; corners 1,
  // 2, 4, 7 (75 -> kind 4) give ten vertices marked 4.
  const auto one_cell = [&](std::initializer_list<int> corners) {
    auto g = grid_of({2, 2, 2}, std::vector<float>(8, 0.0f));
    const std::array<std::array<int, 3>, 8> xyz{
        {{1, 1, 1}, {2, 1, 1}, {2, 2, 1}, {1, 2, 1}, {1, 1, 2}, {2, 1, 2}, {2, 2, 2}, {1, 2, 2}}};
    for (int c : corners) g(xyz[c - 1][0], xyz[c - 1][1], xyz[c - 1][2]) = 1.0f;
    std::vector<int> cnt(1);
    const auto res = iso::calculate_mesh(g, std::vector<float>{0.5f}, "TT", cnt, mesh,
                                         std::array<float, 6>{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
                                         std::array<int, 3>{3, 3, 3});
    return walk(mesh, res.kept);
  };
  EXPECT_EQ(one_cell({1, 2, 4, 7}), std::vector<int>{4});
  EXPECT_EQ(one_cell({1, 3, 6, 8}), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(one_cell({1, 2, 4, 5}), (std::vector<int>{5, 5}));
}

// The capacity, group by group, on one cell (limits of zero width and a step
// of 3 leave a single cell, whose case each level sets: 2.5 a triangle, 1.5 a
// quadrilateral); and limits given in reverse order.
TEST_F(GmapsynIsosurface, CapacityAndLimits) {
  auto rho = grid_of({4, 4, 4}, std::vector<float>(64, 0.0f));
  rho(1, 1, 1) = 3.0f;
  rho(4, 1, 1) = 2.0f;
  const std::array<float, 6> point{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  const std::array<int, 3> wide{3, 3, 3};
  const auto c = reference().front();
  const auto cosine = grid_of(c.n, c.rho);
  struct row {
    const char* name;
    int triangles_before, quads_before;
    std::vector<float> then;
    int kept;
    bool cut;
    int last_kind;
  };
  const std::vector<row> rows = {
      {"149,997 stored: a quadrilateral is refused, a later triangle fits", 49999, 0, {1.5f, 2.5f}, 150000, true, 1},
      {"149,997 stored: a quadrilateral is refused", 49999, 0, {1.5f}, 149997, true, 1},
      {"149,996 stored: a quadrilateral fits exactly", 49996, 2, {1.5f}, 150000, false, 2},
      {"150,000 stored: a triangle is refused", 50000, 0, {2.5f}, 150000, true, 1},
  };
  auto mesh = mesh_array();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<float> levels(static_cast<std::size_t>(r.triangles_before), 2.5f);
    levels.insert(levels.end(), static_cast<std::size_t>(r.quads_before), 1.5f);
    levels.insert(levels.end(), r.then.begin(), r.then.end());
    std::vector<int> counts(levels.size());
    const auto res = iso::calculate_mesh(rho, levels, "TT", counts, mesh, point, wide);
    EXPECT_EQ(res.kept, r.kept);
    EXPECT_EQ(res.cut, r.cut);
    EXPECT_EQ(static_cast<int>(mesh[r.kept - 1][3]), r.last_kind);
    int sum = 0;
    for (int k : counts) sum += k;
    EXPECT_EQ(sum, r.kept);
  }
  // Reversed pairs and a step: the same vertices as the ordered pairs.
  struct limits_row {
    std::array<float, 6> given, ordered;
    std::array<int, 3> step;
  };
  for (const auto& l : std::vector<limits_row>{
           {{0.8f, 0.2f, 0.9f, 0.1f, 0.7f, 0.3f}, {0.2f, 0.8f, 0.1f, 0.9f, 0.3f, 0.7f}, {1, 1, 1}},
           {{1.0f, 0.0f, 0.6f, 0.4f, 0.5f, -0.5f}, {0.0f, 1.0f, 0.4f, 0.6f, -0.5f, 0.5f}, {2, 1, 3}}}) {
    auto a = mesh_array(), b = mesh_array();
    std::vector<int> na(1), nb(1);
    const std::vector<float> level{c.levels.front().level};
    const auto ra = iso::calculate_mesh(cosine, level, "TT", na, a, l.given, l.step);
    const auto rb = iso::calculate_mesh(cosine, level, "TT", nb, b, l.ordered, l.step);
    ASSERT_GT(ra.kept, 0);
    ASSERT_EQ(ra.kept, rb.kept);
    for (int m = 0; m < ra.kept; ++m) ASSERT_EQ(a[m], b[m]);
    for (int m = 0; m < ra.kept; ++m)
      for (int d = 0; d < 3; ++d) {
        // At most a cell (and the rounding of the limit to the grid) beyond the box.
        const float h = 1.0f / static_cast<float>(c.n[d]), lo = l.ordered[2 * d], hi = l.ordered[2 * d + 1];
        EXPECT_GE(a[m][d], lo - 2.5f * h - 1e-5f);
        EXPECT_LE(a[m][d], hi + (0.5f + l.step[d]) * h + 1e-5f);
      }
  }
}

TEST(IsosurfaceHelpers, CaseIndexCornersAndEdgePoints) {
  struct fold {
    std::array<int, 8> flags;
    bool triangles;
    int c;
  };
  for (const auto& f : std::vector<fold>{{{1, 1, 0, 0, 0, 0, 0, 0}, false, 3},
                                         {{1, 1, 0, 0, 0, 0, 0, 0}, true, 252},
                                         {{0, 0, 1, 1, 1, 1, 1, 1}, false, 3},
                                         {{0, 0, 1, 1, 1, 1, 1, 1}, true, 252},
                                         {{0, 0, 0, 0, 0, 0, 0, 1}, false, 127},
                                         {{0, 0, 0, 0, 0, 0, 0, 0}, true, 255},
                                         {{1, 1, 1, 1, 1, 1, 1, 1}, false, 0}}) {
    EXPECT_EQ(iso::index_cube(f.flags, f.triangles), f.c);
  }
  for (int c = 0; c < 256; ++c) {
    const auto flags = iso::vertices_cube(c);
    EXPECT_EQ(iso::index_cube(flags, c >= 128), c);
  }
  using p3 = std::array<float, 3>;
  EXPECT_EQ(iso::vertice_point_fix(1), (p3{0.5f, 0.0f, 0.0f}));
  EXPECT_EQ(iso::vertice_point_fix(8), (p3{0.0f, 0.5f, 1.0f}));
  EXPECT_EQ(iso::vertice_point_fix(12), (p3{1.0f, 1.0f, 0.5f}));
  EXPECT_EQ(iso::vertice_point_fix(0), (p3{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(iso::vertice_point_fix(13), (p3{0.0f, 0.0f, 0.0f}));
  // Measured from the edge's first corner: edge 3 runs from corner 3 (x = 1)
  // to corner 4 (x = 0), edge 8 from corner 8 (y = 1) to corner 5 (y = 0).
  const std::array<float, 8> v{0.0f, 2.0f, 0.0f, 1.0f, 4.0f, 4.0f, 0.0f, 0.0f};
  EXPECT_EQ(iso::vertice_point_cal(1, 0.5f, v), (p3{0.25f, 0.0f, 0.0f}));
  EXPECT_EQ(iso::vertice_point_cal(3, 0.25f, v), (p3{0.75f, 1.0f, 0.0f}));
  EXPECT_EQ(iso::vertice_point_cal(8, 1.0f, v), (p3{0.0f, 0.75f, 1.0f}));
  EXPECT_EQ(iso::vertice_point_cal(5, 4.0f, v), (p3{0.5f, 0.0f, 1.0f}));  // equal corners
  EXPECT_FLOAT_EQ(iso::xy_sect(1, 2, {0, -1, 3, 0, 0}, {0, 2, 6, 0, 0}), 3.0f);
}

// Contours of d = x - 2y: every segment lies on its level's line, and the
// segments of a level cover the line's length inside the grid.
TEST(IsosurfaceHelpers, ContoursOfAPlaneLieOnItsLevelLines) {
  iso::contour_grid g;
  g.ilb = 0, g.iub = 8, g.jlb = -2, g.jub = 3;
  for (int i = g.ilb; i <= g.iub; ++i) g.x.push_back(0.5f * static_cast<float>(i));
  for (int j = g.jlb; j <= g.jub; ++j) g.y.push_back(0.25f * static_cast<float>(j));
  for (int j = g.jlb; j <= g.jub; ++j)
    for (int i = g.ilb; i <= g.iub; ++i) g.d.push_back(g.x[i - g.ilb] - 2.0f * g.y[j - g.jlb]);
  const std::vector<float> z{1.1f, 1.7f, 2.3f};
  std::vector<std::array<float, 3>> seg(4, {9, 9, 9});
  int count = 4;
  iso::calculate_contour2d(g, z, count, seg);
  ASSERT_GT(count, 4);
  EXPECT_EQ(seg[3], (std::array<float, 3>{9, 9, 9}));
  std::array<double, 3> length{};
  for (int s = 4; s < count; s += 2) {
    const int k = static_cast<int>(seg[s][2]);
    ASSERT_EQ(seg[s + 1][2], static_cast<float>(k));
    for (int e = s; e < s + 2; ++e) EXPECT_NEAR(seg[e][0] - 2.0f * seg[e][1], z[k - 1], 1e-5);
    length[k - 1] += std::hypot(seg[s + 1][0] - seg[s][0], seg[s + 1][1] - seg[s][1]);
  }
  // y from -0.5 to 0.75 gives x = z + 2y within 0..4 for all three levels.
  const double full = std::hypot(2.5, 1.25);
  for (double l : length) EXPECT_NEAR(l, full, 1e-4);
}

}  // namespace
