// Spin-density maps: each model's density over one cell equals its site
// occupancy times its population (the form factor at Q = 0), in one unit for
// Slater and hydrogen-like functions; the normalised hydrogen-like radial
// function; the map file of a P 1 phase read back (header, statistics,
// periodic closure, the density itself); the map spread by a group equals
// the sum of the densities of the images that gemmi gives; default
// divisions that fit the group and refused ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "flipr_mod.h"
#include "flipr_test_support.h"
#include "fortio.h"
#include "fortio_binary.h"
#include "magdens_mod.h"
#include "pravon_inout.h"
#include "pravon_test_support.h"
#include "test_fixture.h"

namespace {

using namespace refinement_test;
using namespace flipr_test;
namespace fm = flipr_mod;
namespace md = magdens_mod;

constexpr double pi = 3.14159265358979323846;
const md::box_limits cell_box = {0.0f, 1.0f};

using records = std::vector<std::vector<std::uint8_t>>;

// The sum of a map over one cell (the last planes left out) times the
// volume of a grid cell.
double integral(md::density_map& m, double volume) {
  double s = 0;
  for (int k = 1; k < m.n[2]; ++k)
    for (int j = 1; j < m.n[1]; ++j)
      for (int i = 1; i < m.n[0]; ++i) s += m(i, j, k);
  return s * volume / ((m.n[0] - 1.0) * (m.n[1] - 1.0) * (m.n[2] - 1.0));
}

void add_density(int a, const md::grid3& n, md::density_map& m) {
  const std::string typ = rs.atom[a].Typ.substr(0, 4);
  if (typ == "DIPO") md::add_dipo(1, a, cell_box, cell_box, cell_box, n, m);
  if (typ == "QUAD") md::add_quad(1, a, cell_box, cell_box, cell_box, n, m);
  if (typ == "HXAP") md::add_hxap(1, a, cell_box, cell_box, cell_box, n, m);
  if (typ == "DISP") md::add_disp(1, a, cell_box, cell_box, cell_box, n, m);
  if (typ == "MULT") md::add_mult(1, a, cell_box, cell_box, cell_box, n, m);
}

class Density : public pravon_test::scratch_test {
 protected:
  void SetUp() override {
    pravon_test::scratch_test::SetUp();
    fresh_run(1, 1);
    fm::reset_work();
    pravon_inout::job_code = "dens";
  }
};

struct model_case {
  const char* what;
  std::string typ;
  std::vector<std::pair<int, float>> params;
  std::array<int, 6> exponents;
  double population;  // of the density, before the site occupancy
};

// MULT: sqrt(4 pi) (A(00+) + B(00+)) of the spherical terms; the others
// integrate to zero.
std::vector<std::pair<int, float>> multipoles(float a00, float zed1, float b00, float zed2) {
  std::vector<std::pair<int, float>> p = {{19, a00}, {20, zed1}, {21, b00}, {22, zed2}, {26, 4.1f},
                                          {32, 4.6f}, {40, 5.0f}, {50, 5.5f}};
  for (int k = 23; k <= 49; ++k)
    if (k != 26 && k != 32 && k != 40) p.push_back({k, 0.3f - 0.02f * (k - 23)});
  return p;
}

const model_case models[] = {
    {"DIPO Slater", "DIPO", {{19, 1.7f}, {20, 1.3f}, {21, -0.7f}, {22, 37}, {23, 0.5f}, {24, -115}, {25, 3.0f}},
     {-3, 0, 0, 0, 0, 0}, 1.7},
    {"DIPO hydrogen-like 2p", "DIPO", {{19, 0.9f}, {20, 0.4f}, {21, 1.2f}, {22, 200}, {23, -0.9f}, {24, 61}, {25, 4.0f}},
     {2, 0, 0, 0, 0, 0}, 0.9},
    {"QUAD hydrogen-like 3d", "QUAD",
     {{19, 1.2f}, {20, -0.5f}, {21, 0.7f}, {22, -48}, {23, 1.0f}, {24, 12}, {25, 0.3f}, {26, 95}, {27, 0.6f},
      {28, -200}, {29, 9.0f}},
     {3, 0, 0, 0, 0, 0}, 1.2},
    {"HXAP Slater", "HXAP",
     {{19, 0.7f}, {20, 0.9f}, {21, -0.4f}, {22, 33}, {23, 0.6f}, {24, -71}, {25, 0.8f}, {26, 152}, {27, -0.3f},
      {28, 14}, {29, 0.5f}, {30, -99}, {31, 0.7f}, {32, 260}, {33, 3.4f}},
     {-4, 0, 0, 0, 0, 0}, 0.7},
    {"DISP Slater", "DISP",
     {{19, 1.1f}, {20, 0.8f}, {21, -0.6f}, {22, 41}, {23, 0.7f}, {24, -63}, {25, 0.5f}, {26, 118}, {27, 3.1f},
      {28, 3.4f}},
     {-3, -3, 0, 0, 0, 0}, 1.1},
    {"DISP hydrogen-like", "DISP",
     {{19, 0.8f}, {20, 0.3f}, {21, 0.9f}, {22, -27}, {23, -0.6f}, {24, 84}, {25, 0.8f}, {26, -35}, {27, 4.0f},
      {28, 3.5f}},
     {2, 2, 0, 0, 0, 0}, 0.8},
    // Powers 2 and 0: a power-0 term adds to the density as to the form factor.
    {"MULT", "MULT", multipoles(1.3f, 6.0f, -0.4f, 7.5f), {2, 0, 2, 2, 3, 4}, std::sqrt(4 * pi) * (1.3 - 0.4)},
};

TEST_F(Density, OverOneCellEqualsOccupancyTimesPopulation) {
  set_phase(1, "P 1", {8.0f, 8.5f, 9.0f, 90, 90, 90});
  const md::grid3 n = {61, 61, 61};
  for (const model_case& c : models) {
    const int a = add_model_atom(1, c.typ, {0.31f, 0.52f, 0.47f}, 0.8f, c.params, c.exponents, 35.0f, {1, 2, 0});
    md::density_map m;
    m.allocate(n);
    add_density(a, n, m);
    const double v = integral(m, rs.phase[1].phase_cell.cell_vol);
    EXPECT_NEAR(v, 0.8 * c.population, 2e-3 * std::fabs(c.population)) << c.what;
    // The same as the form factor at Q = 0 (the Fourier transform at the origin).
    float fr = 0, fi = 0;
    fm::mag_ffactor(1, a, 0.0f, {0, 0, 1}, fr, fi);
    EXPECT_NEAR(fr / fm::magnetic_length, c.population, 1e-5 * std::fabs(c.population)) << c.what;
  }
}

TEST_F(Density, ZeroNormOrNegativeExponentsAddNothing) {
  set_phase(1, "P 1", {6.0f, 6.0f, 6.0f, 90, 90, 90});
  const md::grid3 n = {21, 21, 21};
  const int dipo = add_model_atom(1, "DIPO", {0.3f, 0.5f, 0.4f}, 1.0f, {{19, 1}, {25, 3}}, {-3, 0, 0, 0, 0, 0});
  const int mult = add_model_atom(1, "MULT", {0.3f, 0.5f, 0.4f}, 1.0f,
                                  {{19, 2}, {20, -1}, {22, -1}, {26, -1}, {32, -1}, {40, -1}, {50, -1}}, {2, 2, 2, 2, 2, 2});
  md::density_map m;
  m.allocate(n);
  add_density(dipo, n, m);
  add_density(mult, n, m);
  EXPECT_TRUE(std::all_of(m.v.begin(), m.v.end(), [](float x) { return x == 0.0f; }));
}

TEST(Hydrogen, RadialFunctionIsNormalisedInBohr) {
  for (float r : {0.0f, 0.3f, 1.2f}) EXPECT_NEAR(md::hydrogen(0, 1, 1, r), 2 * std::exp(-1.889726 * r), 1e-6);
  EXPECT_EQ(md::hydrogen(2, 2, 3.0f, 0.5f), 0.0f);  // n - l < 1
  struct nl {
    int n, l;
    float z;
  };
  for (const nl& c : {nl{2, 0, 3.0f}, nl{2, 1, 4.0f}, nl{3, 2, 7.0f}, nl{4, 3, 12.0f}, nl{4, 1, 5.0f}}) {
    // int R^2 r^2 dr with r in bohr = 1 (Simpson on 0 .. 40 bohr)
    const int steps = 4000;
    const double h = 40.0 / steps;
    double s = 0;
    for (int i = 0; i <= steps; ++i) {
      const double rb = i * h;
      const double R = md::hydrogen(c.l, c.n, c.z, static_cast<float>(rb / 1.889726));
      s += (i == 0 || i == steps ? 1 : i % 2 ? 4 : 2) * R * R * rb * rb;
    }
    EXPECT_NEAR(s * h / 3, 1.0, 1e-4) << c.n << " " << c.l;
  }
}

// The map of a .bin file (records from 11 on: one column along z per (i, j),
// i outermost), first index fastest.
md::density_map map_of(const records& r, const md::grid3& n) {
  md::density_map m;
  m.allocate(n);
  for (int i = 1; i <= n[0]; ++i)
    for (int j = 1; j <= n[1]; ++j) {
      const auto& rec = r[static_cast<std::size_t>(10 + (i - 1) * n[1] + (j - 1))];
      EXPECT_EQ(rec.size(), 4u * static_cast<std::size_t>(n[2]));
      fortio::le_reader rd(rec);
      for (int k = 1; k <= n[2]; ++k) m(i, j, k) = rd.f32();
    }
  return m;
}

TEST_F(Density, MapFileOfAPrimitivePhase) {
  set_phase(1, "P 1", {7.0f, 8.0f, 9.0f, 90, 100, 90});
  const int a = add_model_atom(1, "DIPO", {0.1f, 0.95f, 0.5f}, 0.9f,
                               {{19, 1.2f}, {20, 1.3f}, {21, -0.7f}, {22, 37}, {23, 0.5f}, {24, -115}, {25, 2.8f}},
                               {-3, 0, 0, 0, 0, 0}, 20.0f, {0, 0, 1});
  const int b = add_model_atom(1, "MULT", {0.6f, 0.3f, 0.02f}, 1.0f, multipoles(1.3f, 5.0f, 0.2f, 6.0f), {2, 1, 2, 2, 3, 4});
  add_model_atom(1, "MPOL", {0.4f, 0.4f, 0.4f}, 1.0f, {{19, 1}}, {0, 0, 0, 0, 0, 0});  // listed, no density
  const int o = add_atom(1, "O1", "O", {0.2f, 0.2f, 0.2f}, 0.3f, 1.0f);                 // not listed
  rs.atom[o].ff_entry[1] = 2;
  const md::grid3 n = md::default_divisions(1);
  EXPECT_EQ(n, (md::grid3{35, 40, 45}));
  md::densmap(1, 0, rs.phase[1].Nat);
  const records r = fortio::read_sequential_records("dens_dens_1.bin");
  ASSERT_EQ(r.size(), 10u + static_cast<std::size_t>(n[0] * n[1]));
  EXPECT_EQ(fortio::le_reader(r[0]).text(80), fortio::fixlen(" Magnetization Density map", 80));
  EXPECT_EQ(fortio::le_reader(r[4]).i32(), 3);  // DIPO, MULT, MPOL
  EXPECT_EQ(r[5].size(), 3 * atom_module::atom_image_size);

  md::density_map direct;
  direct.allocate(n);
  add_density(a, n, direct);
  add_density(b, n, direct);
  md::density_map m = map_of(r, n);
  float vmin = 1e30f, vmax = -1e30f;
  double sum = 0, sum2 = 0;
  for (int k = 1; k <= n[2]; ++k)
    for (int j = 1; j <= n[1]; ++j)
      for (int i = 1; i <= n[0]; ++i) {
        const int ii = i == n[0] ? 1 : i, jj = j == n[1] ? 1 : j, kk = k == n[2] ? 1 : k;
        ASSERT_EQ(m(i, j, k), direct(ii, jj, kk)) << i << " " << j << " " << k;
        if (i < n[0] && j < n[1] && k < n[2]) {
          const float v = direct(i, j, k);
          vmin = std::min(vmin, v);
          vmax = std::max(vmax, v);
          sum += v;
          sum2 += static_cast<double>(v) * v;
        }
      }
  // Records 9 and 10: the divisions, minimum and maximum, limits and steps;
  // average and deviation of the map over one cell.
  fortio::le_reader r9(r[8]);
  md::grid3 got{};
  r9.ints(got);
  EXPECT_EQ(got, n);
  EXPECT_FLOAT_EQ(r9.f32(), vmin);
  EXPECT_FLOAT_EQ(r9.f32(), vmax);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(r9.f32(), 0.0f);
    EXPECT_EQ(r9.f32(), 1.0f);
  }
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(r9.f32(), 1.0f / (n[static_cast<std::size_t>(k)] - 1));
  const double count = (n[0] - 1.0) * (n[1] - 1.0) * (n[2] - 1.0), mean = sum / count;
  fortio::le_reader r10(r[9]);
  EXPECT_NEAR(r10.f32(), mean, 1e-4 * std::fabs(mean));
  EXPECT_NEAR(r10.f32(), std::sqrt(std::max(0.0, sum2 / count - mean * mean)), 1e-3 * std::sqrt(sum2 / count));
  EXPECT_GT(vmax, 1.0f);
  EXPECT_LT(vmin, 0.0f);  // the multipoles of order > 0 are negative somewhere
}

// Spread by the group: the map equals the direct sum of the spherical
// density of one MULT atom placed at each of the images that gemmi lists.
struct group_case {
  const char* what;
  std::string symbol, key;
  std::array<float, 6> cell;
};

void PrintTo(const group_case& c, std::ostream* os) { *os << c.what; }

class Spread : public Density, public ::testing::WithParamInterface<group_case> {};

TEST_P(Spread, EqualsTheSumOverTheImagesOfTheAtom) {
  const group_case& c = GetParam();
  set_phase(1, c.symbol, c.cell);
  const auto spherical = [](const rvec3& x) {
    return add_model_atom(1, "MULT", x, 0.7f, {{19, 1.4f}, {20, 4.2f}, {22, -1}, {26, -1}, {32, -1}, {40, -1}, {50, -1}},
                          {2, 2, 2, 2, 2, 2});
  };
  spherical({0.13f, 0.27f, 0.41f});
  const md::grid3 n = md::default_divisions(1);
  ASSERT_TRUE(md::divisions_fit(1, n)) << n[0] << " " << n[1] << " " << n[2];
  md::densmap(1, 0, 1);
  md::density_map m = map_of(fortio::read_sequential_records("dens_dens_1.bin"), n);

  const test_fixture::keyed_rows rows = test_fixture::load_keyed_rows("pravon/flipr/density_images.txt");
  md::density_map direct;
  direct.allocate(n);
  int images = 0;
  for (auto [it, end] = rows.equal_range(c.key); it != end; ++it) {
    const auto& x = it->second;
    const int a = spherical({static_cast<float>(x[0]), static_cast<float>(x[1]), static_cast<float>(x[2])});
    add_density(a, n, direct);
    ++images;
  }
  EXPECT_EQ(images, rs.phase[1].phase_spacegroup.multiplicity);
  double worst = 0, peak = 0;
  for (int k = 1; k < n[2]; ++k)
    for (int j = 1; j < n[1]; ++j)
      for (int i = 1; i < n[0]; ++i) {
        worst = std::max(worst, static_cast<double>(std::fabs(m(i, j, k) - direct(i, j, k))));
        peak = std::max(peak, static_cast<double>(direct(i, j, k)));
      }
  EXPECT_LT(worst, 1e-5 * peak) << "peak " << peak;
  const double population = images * 0.7 * 1.4 * std::sqrt(4 * pi);
  EXPECT_NEAR(integral(m, rs.phase[1].phase_cell.cell_vol), population, 2e-3 * population);
}

const group_case groups[] = {
    {"P 21/c", "P 1 21/c 1", "p21c", {6.3f, 7.1f, 8.2f, 90, 104, 90}},
    {"P 43 21 2", "P 43 21 2", "p43212", {6.4f, 6.4f, 9.3f, 90, 90, 90}},
    // Cells large enough that the atom's tail at half a cell is negligible:
    // in an oblique cell the fractional reduction is not always the nearest
    // image.
    {"R -3 c hexagonal", "R -3 c", "r3c", {10.0f, 10.0f, 11.0f, 90, 90, 120}},
    {"F d -3 m", "F d -3 m", "fd3m", {8.4f, 8.4f, 8.4f, 90, 90, 90}},
};

INSTANTIATE_TEST_SUITE_P(Groups, Spread, ::testing::ValuesIn(groups), pravon_test::case_name());

TEST_F(Density, DivisionsFitTheGroupOrAreRefused) {
  struct fit_case {
    std::string symbol;
    std::array<float, 6> cell;
    md::grid3 given;
    bool fits;
  };
  const fit_case cases[] = {
      {"P 1 21/c 1", {6.3f, 7.1f, 8.2f, 90, 104, 90}, {40, 40, 40}, false},  // y + 1/2 off the grid
      {"P 1 21/c 1", {6.3f, 7.1f, 8.2f, 90, 104, 90}, {40, 41, 41}, true},
      {"P 43 21 2", {6.4f, 6.4f, 9.3f, 90, 90, 90}, {41, 41, 49}, true},
      {"P 43 21 2", {6.4f, 6.4f, 9.3f, 90, 90, 90}, {41, 45, 49}, false},  // x and y exchanged
      {"P 43 21 2", {6.4f, 6.4f, 9.3f, 90, 90, 90}, {41, 41, 47}, false},  // z + 1/4, 46 steps
      {"R -3 c", {7.0f, 7.0f, 11.0f, 90, 90, 120}, {37, 37, 37}, true},
      {"R -3 c", {7.0f, 7.0f, 11.0f, 90, 90, 120}, {37, 37, 40}, false},  // z + 1/6
  };
  for (const fit_case& c : cases) {
    set_phase(1, c.symbol, c.cell);
    EXPECT_EQ(md::divisions_fit(1, c.given), c.fits) << c.symbol << " " << c.given[0] << " " << c.given[1] << " " << c.given[2];
    // The defaults: within 32..61, fitting, equal along exchanged axes.
    const md::grid3 d = md::default_divisions(1);
    EXPECT_TRUE(md::divisions_fit(1, d)) << c.symbol;
    for (int k : d) {
      EXPECT_GE(k, 32) << c.symbol;
      EXPECT_LE(k, 61) << c.symbol;
    }
  }
  // A refused grid writes no file and says why on the listing.
  set_phase(1, "P 1 21/c 1", {6.3f, 7.1f, 8.2f, 90, 104, 90});
  add_model_atom(1, "MULT", {0.1f, 0.2f, 0.3f}, 1.0f, multipoles(1, 5, 0, -1), {2, 2, 2, 2, 2, 2});
  fortio::capture_output listing(7);
  md::densmap(1, 0, 1, md::grid3{40, 40, 40});
  EXPECT_FALSE(std::filesystem::exists("dens_dens_1.bin"));
  EXPECT_NE(listing.text().find("are not mapped onto the grid by the symmetry operators"), std::string::npos)
      << listing.text();
}

}  // namespace
