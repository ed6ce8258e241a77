// The viewer's geometry against independent references: windows of the
// extended grid, plane stacks and true-shape layers against scipy's periodic
// linear interpolation at the same points, orthogonal coordinates against
// cctbx; the interval search, point values, rotations, depth colours and the
// ASCII section file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "TSLB_cryst_types.h"
#include "gmapsyn_operations.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_test_maps.h"
#include "test_fixture.h"

namespace {

namespace go = gmapsyn_operations;
using namespace gmapsyn_parametros;

// The blocks of tests/data/gmapsyn/geometry.txt: a head line and its rows.
struct block {
  // head keeps the words after the keyword as text, since names and numbers are mixed there; a
  // test picks them by position. rows keeps the numbers of each data line without its first word.
  std::vector<std::string> head;
  std::vector<std::vector<double>> rows;
};
// Returns the blocks whose keyword is kind, in file order. The length of the first word tells the
// lines apart: one of two or more characters starts a block, one of a single character marks a
// row. A row "v 1 2 3 0.5" would give the four numbers 1, 2, 3 and 0.5.
std::vector<block> blocks(const std::string& kind) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/gmapsyn/geometry.txt");
  EXPECT_TRUE(in.good());
  std::vector<block> out;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string word;
    is >> word;
    // A "planes" line belongs to the plane block above it rather than starting a new one. Its last
    // word joins that block's head, where the plane test reads it as head[20], and the rows that
    // follow still go to the same block.
    if (word == "planes") {
      if (kind == "plane" && !out.empty()) out.back().head.push_back(line.substr(line.find_last_of(' ') + 1));
      continue;
    }
    if (word.size() > 1) {
      // A block of another kind switches inside off, so its rows are passed over until the next
      // wanted keyword.
      inside = word == kind;
      if (inside) {
        out.push_back({});
        for (std::string w; is >> w;) out.back().head.push_back(w);
      }
      continue;
    }
    if (!inside) continue;
    std::vector<double> v;
    for (double x; is >> x;) v.push_back(x);
    out.back().rows.push_back(v);
  }
  return out;
}
float num(const std::string& s) { return std::stof(s); }

// A loaded analytic map of the given grid and cell.
void load_map(const std::array<int, 3>& grid, const std::array<float, 6>& cell) {
  // The fresh start drops limits, steps and view settings left by an earlier case, so one test can
  // load several maps in turn. They must therefore be set after this call.
  gmapsyn_test::fresh_viewer();
  gmapsyn_test::map_spec spec;
  spec.grid = grid;
  spec.cell = cell;
  gmapsyn_test::write_map("geom.bin", spec);
  gmapsyn_test::load("geom.bin");
  ASSERT_FALSE(gmapsyn_state.error_flag);
}

// The spread of the loaded nodes, by which the tests scale their tolerances. The starting values
// lie far outside the density, so the first node replaces both.
float map_range() {
  float lo = 1e9f, hi = -1e9f;
  for (float v : map_data.rho.v) lo = std::min(lo, v), hi = std::max(hi, v);
  return hi - lo;
}

class GmapsynGeometry : public ::testing::Test {
 protected:
  test_fixture::scratch dir_{"gm_geometry"};
};

// Words 1 to 3 of a head are the grid, 4 to 9 the limits and 10 to 12 the steps; a row is three
// node numbers counted from 1 and the expected value.
TEST_F(GmapsynGeometry, WindowsMatchPeriodicLinearInterpolation) {
  const auto cases = blocks("window");
  ASSERT_EQ(cases.size(), 5u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head[0]);
    const std::array<int, 3> grid{std::stoi(c.head[1]), std::stoi(c.head[2]), std::stoi(c.head[3])};
    load_map(grid, {5, 6, 7, 90, 90, 90});
    for (int k = 0; k < 6; ++k) map_data.map_limits[k] = num(c.head[4 + k]);
    for (int k = 0; k < 3; ++k) map_data.map_steps[k] = num(c.head[10 + k]);
    // Loading has already built one extended grid; this call builds it again from the limits and
    // steps just set.
    go::proc_carga();
    const float tol = 1e-5f * map_range();
    // The extended grid has one node more than the map along each axis: a map of 8 x 6 x 5 needs 9
    // x 7 x 6 = 378 rows.
    ASSERT_EQ(c.rows.size(), static_cast<std::size_t>((grid[0] + 1) * (grid[1] + 1) * (grid[2] + 1)));
    float lo = 1e9f, hi = -1e9f;
    for (const auto& r : c.rows) {
      const float v = map_data.rhonew(static_cast<int>(r[0]), static_cast<int>(r[1]), static_cast<int>(r[2]));
      ASSERT_NEAR(v, r[3], tol) << r[0] << " " << r[1] << " " << r[2];
      lo = std::min(lo, v), hi = std::max(hi, v);
    }
    // Exact equality holds because the rows cover every node and lo and hi are taken from the
    // stored values themselves, not from the reference.
    EXPECT_EQ(map_data.rho_min, lo);
    EXPECT_EQ(map_data.rho_max, hi);
  }
}

TEST_F(GmapsynGeometry, LimitsWithinTheToleranceOfTheCellTakeTheCopyPath) {
  load_map({8, 6, 5}, {5, 6, 7, 90, 90, 90});
  // Each limit is off 0 or 1 by less than 0.0001, the largest by 0.00008, so the window still
  // counts as the whole cell. Steps of 0.5 would give quite different nodes if they were used.
  map_data.map_limits = {0.00005f, 0.99995f, -0.00005f, 1.0f, 0.0f, 1.00008f};
  map_data.map_steps = {0.5f, 0.5f, 0.5f};  // not used on the copy path
  go::proc_carga();
  // The node past the end of an axis repeats the first: i = 9 on the axis of 8 is compared with
  // node 1 of the map. Values are copied and not interpolated, so they must be equal to the last
  // bit.
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 7; ++j)
      for (int k = 1; k <= 6; ++k)
        ASSERT_EQ(map_data.rhonew(i, j, k), map_data.rho(i == 9 ? 1 : i, j == 7 ? 1 : j, k == 6 ? 1 : k));
}

TEST_F(GmapsynGeometry, PlaneSectionsMatchTheReference) {
  const auto cases = blocks("plane");
  ASSERT_EQ(cases.size(), 3u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head[0]);
    load_map({std::stoi(c.head[1]), std::stoi(c.head[2]), std::stoi(c.head[3])},
             {num(c.head[4]), num(c.head[5]), num(c.head[6]), num(c.head[7]), num(c.head[8]), num(c.head[9])});
    // The head words from 10 on are theta, phi, the four box limits, the offset, the switch for
    // adding planes and the range to add. oriented_section takes them from view_settings.
    auto& v = view_settings;
    v.plane_on = true;
    v.plane_theta = num(c.head[10]);
    v.plane_phi = num(c.head[11]);
    v.plane_box = {num(c.head[12]), num(c.head[13]), num(c.head[14]), num(c.head[15])};
    v.plane_offset = num(c.head[16]);
    v.adding_on = c.head[17] == "1";
    v.add_shown_from = num(c.head[18]);
    v.add_shown_to = num(c.head[19]);
    const int planes = std::stoi(c.head[20]);
    v.dmap.clear(50, 50);
    go::oriented_section();
    // The section may be a sum over several planes, so the allowed error grows with their number:
    // 3 planes allow three times the error of one.
    const float tol = 1e-5f * map_range() * static_cast<float>(planes);
    ASSERT_EQ(c.rows.size(), 2500u);
    for (const auto& r : c.rows)
      ASSERT_NEAR(v.dmap(static_cast<int>(r[0]), static_cast<int>(r[1])), r[2], tol) << r[0] << " " << r[1];
  }
}

TEST_F(GmapsynGeometry, TrueShapeLayersMatchTheReference) {
  const auto cases = blocks("layer");
  ASSERT_EQ(cases.size(), 2u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head[0]);
    const std::array<int, 3> grid{std::stoi(c.head[1]), std::stoi(c.head[2]), std::stoi(c.head[3])};
    load_map(grid, {num(c.head[4]), num(c.head[5]), num(c.head[6]), num(c.head[7]), num(c.head[8]), num(c.head[9])});
    auto& v = view_settings;
    v.view_axis = std::stoi(c.head[10]);
    const int L = std::stoi(c.head[11]);
    // Index of the grid number along the view axis: axis 1 looks along z (2), axis 2 along x (0)
    // and axis 3 along y (1). It gives the spacing of the layers, 1/5 for 5 nodes.
    const int third = v.view_axis == 1 ? 2 : v.view_axis == 2 ? 0 : 1;
    v.sec_min = {0.0f, 0.0f, 0.0f};
    v.sec_step = {0.0f, 0.0f, 1.0f / static_cast<float>(grid[third])};
    v.frame_box = {num(c.head[12]), 0.0f, num(c.head[13]), 0.0f};
    v.frame_step = {num(c.head[14]), num(c.head[15])};
    // The layer is added to what dmap holds, so it starts from zeros. 200 x 200 leaves room for
    // the layer, whose real size comes back in m1 and m2.
    v.dmap.clear(200, 200);
    int m1 = 0, m2 = 0;
    go::carga_seccion_rec(L, m1, m2);
    ASSERT_EQ(c.rows.size(), static_cast<std::size_t>(m1 * m2));
    if (v.view_axis == 1) {
      EXPECT_EQ(m1, 41);
      EXPECT_EQ(m2, 61);
    }
    const float tol = 1e-5f * map_range();
    for (const auto& r : c.rows)
      ASSERT_NEAR(v.dmap(static_cast<int>(r[0]), static_cast<int>(r[1])), r[2], tol) << r[0] << " " << r[1];
    // A second layer adds to the first.
    const float before = v.dmap(5, 7);
    // There is no clearing between the two calls, so the same layer is counted twice and the node
    // doubles.
    go::carga_seccion_rec(L, m1, m2);
    EXPECT_FLOAT_EQ(v.dmap(5, 7), 2 * before);
  }
}

// An "orth" line holds a name, six cell parameters, three fractional coordinates and the three
// orthogonal ones expected for them.
TEST_F(GmapsynGeometry, OrthogonalCoordinatesMatchCctbx) {
  int compared = 0;
  std::ifstream in(std::string(TESS_DATA_DIR) + "/gmapsyn/geometry.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("orth ", 0) != 0) continue;
    std::istringstream is(line.substr(5));
    std::string name;
    std::array<float, 6> p{};
    vec3 f{}, o{};
    is >> name;
    for (float& x : p) is >> x;
    for (float& x : f) is >> x;
    for (float& x : o) is >> x;
    // The conversions take no cell argument and read fourier_input.cell, so it is set for each
    // line before they are called.
    crystal_types::set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, fourier_input.cell);
    const vec3 got = go::frac2orth(f);
    const vec3 back = go::orth2frac(got);
    for (int k = 0; k < 3; ++k) {
      // The tolerance grows with the coordinate, as float precision does: 2e-5 near 0 and 2.2e-4
      // at 10.
      EXPECT_NEAR(got[k], o[k], 2e-5f * (1 + std::abs(o[k]))) << name << " " << line;
      EXPECT_NEAR(back[k], f[k], 2e-5f) << name << " " << line;
    }
    float X, Y, Z;
    go::frac2orth(f[0], f[1], f[2], X, Y, Z);
    EXPECT_EQ((vec3{X, Y, Z}), got);
    ++compared;
  }
  // The count makes the test fail when the data file is missing or cut short; without it a loop
  // over no lines would pass.
  EXPECT_EQ(compared, 20);
  // Components of at most 0.0001 are exactly 0.
  crystal_types::set_crystal_cell({5, 6, 7}, {90, 90, 90}, fourier_input.cell);
  EXPECT_EQ(go::frac2orth(vec3{0, 0, 0}), (vec3{0, 0, 0}));
  // With edges 5 and 6 the first two components are 0.00005 and -0.00006, below the limit, and
  // become 0; the third is 0.5 x 7 = 3.5.
  EXPECT_EQ(go::frac2orth(vec3{0.00001f, -0.00001f, 0.5f}), (vec3{0, 0, 3.5f}));
}

// The search as written: the first m with |a - x| <= 0.0001 or a < x <= b.
int literal_interval(float x, int n) {
  // Interval m runs from (m-1)/n to m/n. A node thus belongs to the interval it ends, unless the
  // tolerance matches an earlier one: for n = 2, x = 0.5 gives 1 and x = 0.6 gives 2. 0 means that
  // no interval holds x.
  for (int m = 1; m <= n; ++m) {
    const float a = static_cast<float>(m - 1) / static_cast<float>(n), b = static_cast<float>(m) / static_cast<float>(n);
    if (std::fabs(a - x) <= 0.0001f || (a < x && x <= b)) return m;
  }
  return 0;
}

TEST_F(GmapsynGeometry, DirectIntervalsEqualTheLiteralSearch) {
  // The large sizes try steps close to the tolerance: 1/4999 is just over twice 0.0001, 1/10000
  // equals it and 1/20000 is half of it. There several intervals can match one x, and the first
  // has to be the answer.
  for (int n : {1, 2, 5, 8, 24, 100, 128, 4999, 10000, 20000}) {
    std::vector<float> xs{0.0f, 1.0f, -0.00005f, 1.00005f, -0.0002f, 1.0002f, 0.5f, 0.99999f, 0.33333334f};
    // The stride keeps about 40 nodes for a large n, 500 apart for n = 20000, and takes every node
    // for a small one.
    for (int m = 0; m <= n; m += std::max(1, n / 40)) {
      const float a = static_cast<float>(m) / static_cast<float>(n);
      // Offsets at the tolerance and just to either side of it, where a direct formula and the
      // search are most likely to differ by one interval.
      for (float d : {0.0f, 0.0001f, -0.0001f, 0.000099f, -0.000101f, 1e-7f, -1e-7f})
        xs.push_back(a + d);
      // The nearest floats above and below the node try the comparisons a < x and x <= b at their
      // edge.
      xs.push_back(std::nextafter(a, 2.0f));
      xs.push_back(std::nextafter(a, -1.0f));
    }
    for (float x : xs) ASSERT_EQ(go::grid_interval(x, n), literal_interval(x, n)) << "n " << n << " x " << x;
  }
}

TEST_F(GmapsynGeometry, PointValuesOfTheSectionGrids) {
  load_map({8, 6, 5}, {5, 6, 7, 90, 90, 90});
  auto& v = view_settings;
  // Interpolation between nodes reproduces a linear function apart from rounding, so expected
  // values can be computed at points that are not nodes. At (0.25, -0.5) it is 0.5 + 1.5 + 0.5 =
  // 2.5.
  const auto linear = [](float u, float w) { return 2.0f * u - 3.0f * w + 0.5f; };
  // Lattice section along z: 9 x 7 nodes from (0.25, -0.5), steps 1/8 and 1/6.
  v.view_axis = 1;
  v.sec_min = {0.25f, -0.5f, 0.0f};
  v.sec_step = {0.125f, 1.0f / 6.0f, 0.2f};
  v.dmap.clear(9, 7);
  for (int p = 1; p <= 9; ++p)
    for (int q = 1; q <= 7; ++q) v.dmap(p, q) = linear(0.25f + 0.125f * (p - 1), -0.5f + (q - 1) / 6.0f);
  // The section covers 0.25 to 1.25 and -0.5 to 0.5. Both corners count as inside, and so does
  // 0.24995, which is 0.00005 below the edge; 0.2 is outside and must give no value.
  struct row {
    float u, w;
    bool inside;
  } rows[] = {{0.25f, -0.5f, true},   {1.25f, 0.5f, true},  {0.6f, 0.1f, true}, {0.3125f, -0.4f, true},
              {0.24995f, 0.0f, true}, {0.2f, 0.0f, false},  {1.3f, 0.0f, false}, {0.5f, 0.6f, false}};
  for (const auto& r : rows) {
    const auto got = go::calc_point_val(r.u, r.w);
    ASSERT_EQ(got.has_value(), r.inside) << r.u << " " << r.w;
    if (r.inside) {
      EXPECT_NEAR(*got, linear(r.u, r.w), 2e-4f) << r.u << " " << r.w;
    }
  }
  // A plane reads its 50 x 50 grid, not the lattice.
  v.plane_on = true;
  v.plane_box = {-2.0f, 2.9f, 1.0f, 5.9f};  // steps 0.1
  v.dmap.clear(50, 50);
  for (int p = 1; p <= 50; ++p)
    for (int q = 1; q <= 50; ++q) v.dmap(p, q) = linear(-2.0f + 0.1f * (p - 1), 1.0f + 0.1f * (q - 1));
  EXPECT_NEAR(*go::calc_point_val(0.55f, 3.33f), linear(0.55f, 3.33f), 2e-4f);
  EXPECT_FLOAT_EQ(*go::calc_point_val(-2.0f, 1.0f), v.dmap(1, 1));
  // This point is the first corner of the lattice section but lies below the plane's lower limit
  // of 1, so a value here would mean that the old section was still being read.
  EXPECT_FALSE(go::calc_point_val(0.25f, -0.5f).has_value());
}

TEST_F(GmapsynGeometry, Rotations) {
  const auto near = [](const vec3& a, const vec3& b) {
    for (int k = 0; k < 3; ++k)
      if (std::fabs(a[k] - b[k]) > 1e-6f) return false;
    return true;
  };
  // A positive angle turns against the right-hand rule about each axis: 90 degrees about z takes x
  // to -y, about x takes y to -z and about y takes x to +z.
  struct row {
    vec3 (*f)(const vec3&, float);
    vec3 v;
    float t;
    vec3 want;
  } rows[] = {
      {go::rota_oz, {1, 0, 0}, 90, {0, -1, 0}}, {go::rota_ox, {0, 1, 0}, 90, {0, 0, -1}},
      {go::rota_oy, {1, 0, 0}, 90, {0, 0, 1}},  {go::rota_oz, {0, 0, 2}, 37, {0, 0, 2}},
      {go::rota_ox, {1, 2, 3}, 0, {1, 2, 3}},   {go::rota_oy, {1, 0, 0}, -90, {0, 0, -1}},
  };
  for (const auto& r : rows) EXPECT_TRUE(near(r.f(r.v, r.t), r.want)) << r.v[0] << r.v[1] << r.v[2] << " " << r.t;

  // The fixed seed repeats the same angles and vectors from run to run, so a failure can be
  // reproduced.
  std::mt19937 gen(2024);
  std::uniform_real_distribution<float> angle(-360.0f, 360.0f), coord(-10.0f, 10.0f);
  for (int k = 0; k < 200; ++k) {
    view_settings.plane_theta = angle(gen);
    view_settings.plane_phi = angle(gen);
    const vec3 v{coord(gen), coord(gen), coord(gen)};
    // rotad and rotai both read plane_theta and plane_phi from view_settings. With the angles
    // unchanged between the calls, rotai has to undo rotad.
    const vec3 back = go::rotai(go::rotad(v));
    for (int c = 0; c < 3; ++c) ASSERT_NEAR(back[c], v[c], 1e-4f);
  }
  // rotad takes the normal given by theta and phi to +z.
  view_settings.plane_theta = 40.0f;
  view_settings.plane_phi = 70.0f;
  const float t = 40.0f * 3.14159265f / 180.0f, p = 70.0f * 3.14159265f / 180.0f;
  // The unit normal in spherical form, with theta measured from z and phi from x towards y.
  const vec3 z = go::rotad({std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)});
  EXPECT_TRUE(near(z, {0, 0, 1})) << z[0] << " " << z[1] << " " << z[2];
}

TEST_F(GmapsynGeometry, DepthColours) {
  // The expected colour is 95 - 12 (v - lo) / (hi - lo), so -1 in the range -2 to 4 gives 95 - 2 =
  // 93. Below lo it stays at 95, while above hi it goes on falling, to 80 for 15 in 0 to 12. An
  // empty range gives the middle, 89.
  struct row {
    float v, lo, hi;
    int want;
  } rows[] = {{0, 0, 12, 95}, {12, 0, 12, 83}, {6, 0, 12, 89},  {-5, 0, 12, 95},
              {15, 0, 12, 80}, {3, 3, 3, 89},  {1.5f, 1, 2, 89}, {-1, -2, 4, 93}};
  for (const auto& r : rows) EXPECT_EQ(go::icol(r.v, r.lo, r.hi), r.want) << r.v << " " << r.lo << " " << r.hi;
}

TEST_F(GmapsynGeometry, OrientedViewTurnsTheMoleculeAndTheMesh) {
  auto& mol = molecule_data;
  mol.molecule_view_on = true;
  mol.molecule_count = 2;
  mol.at_bonds_o = {{1, 2, 3}, {-1, 0, 4}};
  iso_data.iso_mesh = {{1, 0, 0, 2}, {0, 1, 0, 2}, {7, 7, 7, 2}};
  // The count is one less than the number of vertices, so the third must come through unturned.
  iso_data.iso_mesh_count = 2;
  go::oriented_view();  // the identity
  EXPECT_EQ(mol.at_bonds_o[1], (vec3{-1, 0, 4}));
  // This matrix takes (x, y, z) to (-y, x, z), so atom (1, 2, 3) becomes (-2, 1, 3). The result
  // replaces the stored coordinates, and a further call would turn them again.
  iso_data.iso_rotation = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  go::oriented_view();
  EXPECT_EQ(mol.at_bonds_o[0], (vec3{-2, 1, 3}));
  using gmapsyn_parametros::iso_vertex;
  EXPECT_EQ(iso_data.iso_mesh[0], (iso_vertex{0, 1, 0, 2}));  // the kind stays
  EXPECT_EQ(iso_data.iso_mesh[1], (iso_vertex{-1, 0, 0, 2}));
  EXPECT_EQ(iso_data.iso_mesh[2], (iso_vertex{7, 7, 7, 2}));  // beyond the count
  // With the molecule view off its atoms must stay; another turn would have given (-1, -2, 3).
  mol.molecule_view_on = false;
  go::oriented_view();
  EXPECT_EQ(mol.at_bonds_o[0], (vec3{-2, 1, 3}));
}

TEST_F(GmapsynGeometry, SectionFilesListEveryNodeOfTheShownLayer) {
  load_map({24, 24, 12}, {5.431f, 5.431f, 5.431f, 90, 90, 90});
  auto& v = view_settings;
  auto& s = gmapsyn_state;
  v.view_axis = 1;
  v.layer = {1, 1, 4};
  v.sec_min = {0.0f, 0.0f, 0.0f};
  v.sec_step = {1.0f / 24, 1.0f / 24, 1.0f / 12};
  s.ascii_file = "section.asc";
  go::fourier_masciisave();
  ASSERT_FALSE(s.error_flag);
  auto lines = test_fixture::file_lines("section.asc");
  // Two head lines and one line for each of the 25 x 25 nodes, both ends of the cell included.
  ASSERT_EQ(lines.size(), 2u + 625u);
  EXPECT_EQ(lines[0], "Title: Analytic test map");
  EXPECT_EQ(lines[1], "Cell:     5.4310    5.4310    5.4310    90.000    90.000    90.000");
  // Two coordinates of 10 characters, 3 blanks and a value of 15 make 38.
  for (std::size_t n = 2; n < lines.size(); ++n) ASSERT_EQ(lines[n].size(), 38u) << n;
  char want[64];
  std::snprintf(want, sizeof want, "%10.4f%10.4f   %15.3f", 0.0, 0.0, map_data.rhonew(1, 1, 4));
  // The second coordinate runs fastest: after the two head lines, index 26 is the last node of the
  // first run and index 27 starts the next one.
  EXPECT_EQ(lines[2], want);
  std::snprintf(want, sizeof want, "%10.4f%10.4f   %15.3f", 0.0, 1.0, map_data.rhonew(1, 25, 4));
  EXPECT_EQ(lines[26], want);  // the first coordinate holds 25 lines
  std::snprintf(want, sizeof want, "%10.4f%10.4f   %15.3f", 1.0 / 24, 0.0, map_data.rhonew(2, 1, 4));
  EXPECT_EQ(lines[27], want);
  std::snprintf(want, sizeof want, "%10.4f%10.4f   %15.3f", 1.0, 1.0, map_data.rhonew(25, 25, 4));
  EXPECT_EQ(lines.back(), want);

  // Along y the first column follows z and the second x.
  v.view_axis = 3;
  // The layer number is kept per axis of the map, so viewing along y shows its fifth layer.
  // sec_step follows the section instead: first z in twelfths, then x in steps of 1/24.
  v.layer = {1, 5, 1};
  v.sec_step = {1.0f / 12, 1.0f / 24, 1.0f / 24};
  go::fourier_masciisave();
  lines = test_fixture::file_lines("section.asc");
  ASSERT_EQ(lines.size(), 2u + 13u * 25u);
  // The second line of values moves one node along x, and the 13 nodes along z change once in 25
  // lines.
  std::snprintf(want, sizeof want, "%10.4f%10.4f   %15.3f", 0.0, 1.0 / 24, map_data.rhonew(2, 5, 1));
  EXPECT_EQ(lines[3], want);
  std::snprintf(want, sizeof want, "%10.4f%10.4f   %15.3f", 1.0 / 12, 0.0, map_data.rhonew(1, 5, 2));
  EXPECT_EQ(lines[27], want);

  // A folder that does not exist makes opening the file fail, which has to show in error_flag.
  s.ascii_file = "no/such/folder/section.asc";
  go::fourier_masciisave();
  EXPECT_TRUE(s.error_flag);
}

}  // namespace
