// maps_calculations: statistics, the peak search (planted Gaussians against
// scipy's local maxima, band order, refinement, symmetry and lattice
// repeats) and the resampling of maps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fortio_text.h"
#include "test_fixture.h"
#include "TSLB_cryst_types.h"
#include "TSLB_maps.h"
#include "TSLB_symmetry.h"

namespace {

using maps_calculations::grid3;
using maps_calculations::peak_type;

struct gaussian {
  double cx, cy, cz, height, sigma;
};

std::size_t at(const grid3& g, int i, int j, int k) {
  return static_cast<std::size_t>((i - 1) + g[0] * ((j - 1) + g[1] * (k - 1)));
}

// Periodic Gaussians on a cubic cell of edge a (angstrom), as
// tools/make_maps_reference.py builds them.
std::vector<float> planted(const grid3& g, double a, const std::vector<gaussian>& gs) {
  std::vector<float> rho(static_cast<std::size_t>(g[0] * g[1] * g[2]));
  for (int k = 1; k <= g[2]; ++k)
    for (int j = 1; j <= g[1]; ++j)
      for (int i = 1; i <= g[0]; ++i) {
        const double x = (i - 1.0) / g[0], y = (j - 1.0) / g[1], z = (k - 1.0) / g[2];
        double v = 0.0;
        for (const gaussian& p : gs)
          for (int tx = -1; tx <= 1; ++tx)
            for (int ty = -1; ty <= 1; ++ty)
              for (int tz = -1; tz <= 1; ++tz) {
                const double d2 = (std::pow(x - p.cx - tx, 2) + std::pow(y - p.cy - ty, 2) + std::pow(z - p.cz - tz, 2)) * a * a;
                v += p.height * std::exp(-d2 / (2.0 * p.sigma * p.sigma));
              }
        rho[at(g, i, j, k)] = static_cast<float>(v);
      }
  return rho;
}

crystal_types::crystal_cell_type cubic_cell(float a) {
  crystal_types::crystal_cell_type c;
  crystal_types::set_crystal_cell({a, a, a}, {90.0f, 90.0f, 90.0f}, c);
  return c;
}

crystallographic_symmetry::spacegroup_type group(const char* symbol) {
  crystallographic_symmetry::spacegroup_type g;
  crystallographic_symmetry::set_spacegroup(symbol, g);
  EXPECT_FALSE(crystallographic_symmetry::err_symm) << symbol;
  return g;
}

// Fractional distance between two coordinates, modulo 1.
double periodic_gap(double a, double b) {
  const double d = a - b;
  return std::fabs(d - std::round(d));
}

TEST(StatisticMap, ValuesConstantMapAndZeroDimension) {
  std::vector<float> rho(8);
  for (int i = 0; i < 8; ++i) rho[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
  float mx = 0, mn = 0, av = 0, sg = 0;
  maps_calculations::statistic_map(rho, {2, 2, 2}, mx, mn, av, sg);
  EXPECT_FALSE(maps_calculations::err_maps);
  EXPECT_EQ(mx, 8.0f);
  EXPECT_EQ(mn, 1.0f);
  EXPECT_FLOAT_EQ(av, 4.5f);
  EXPECT_FLOAT_EQ(sg, std::sqrt(5.25f));
  const std::vector<float> flat(27, 2.5f);
  maps_calculations::statistic_map(flat, {3, 3, 3}, mx, mn, av, sg);
  EXPECT_EQ(mx, 2.5f);
  EXPECT_EQ(mn, 2.5f);
  EXPECT_EQ(av, 2.5f);
  EXPECT_EQ(sg, 0.0f);
  mx = mn = av = sg = -7.0f;
  maps_calculations::statistic_map({}, {0, 3, 3}, mx, mn, av, sg);
  EXPECT_TRUE(maps_calculations::err_maps);
  EXPECT_EQ(fortio::trim(maps_calculations::err_maps_mess), "Any dimension on Rho is zero");
  EXPECT_EQ(mx, -7.0f);
}

TEST(SearchPeaks, PlantedGaussiansAgreeWithScipyMaximaInBandOrder) {
  const auto rows = test_fixture::load_keyed_rows("maps/planted_maxima.txt");
  std::vector<gaussian> gs;
  std::vector<std::array<int, 3>> maxima;
  for (const auto& [kind, v] : rows) {
    if (kind == "gauss") gs.push_back({v[0], v[1], v[2], v[3], v[4]});
    if (kind == "max") maxima.push_back({static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])});
  }
  ASSERT_EQ(gs.size(), 5u);
  const grid3 g{24, 24, 24};
  const std::vector<float> rho = planted(g, 10.0, gs);
  const auto p1 = group("P 1");
  const auto cell = cubic_cell(10.0f);
  std::vector<peak_type> peaks(20);
  int count = 20;
  maps_calculations::search_peaks(rho, g, p1, cell, count, peaks, 1);
  // Every scipy maximum is found once, and nothing else.
  ASSERT_EQ(count, static_cast<int>(maxima.size()));
  for (const auto& m : maxima) {
    int hits = 0;
    for (int n = 0; n < count; ++n) {
      bool near = true;
      for (int a = 0; a < 3; ++a)
        if (periodic_gap(peaks[static_cast<std::size_t>(n)][a], (m[a] - 1.0) / 24.0) > 0.5 / 24.0 + 1e-6) near = false;
      if (near) {
        ++hits;
        EXPECT_EQ(peaks[static_cast<std::size_t>(n)][3], rho[at(g, m[0], m[1], m[2])]);
      }
    }
    EXPECT_EQ(hits, 1) << m[0] << " " << m[1] << " " << m[2];
  }
  // The heights differ by more than a band: the peaks come highest first,
  // each refined to its true centre well within a grid step.
  for (std::size_t n = 0; n < gs.size(); ++n) {
    EXPECT_NEAR(periodic_gap(peaks[n][0], gs[n].cx), 0.0, 0.25 / 24) << n;
    EXPECT_NEAR(periodic_gap(peaks[n][1], gs[n].cy), 0.0, 0.25 / 24) << n;
    EXPECT_NEAR(periodic_gap(peaks[n][2], gs[n].cz), 0.0, 0.25 / 24) << n;
  }
  // Asking for two gives the two highest, and zeroes the rest of the list.
  count = 2;
  maps_calculations::search_peaks(rho, g, p1, cell, count, peaks, 1);
  EXPECT_EQ(count, 2);
  EXPECT_NEAR(periodic_gap(peaks[1][0], gs[1].cx), 0.0, 0.25 / 24);
  EXPECT_EQ(peaks[2], peak_type{});
}

TEST(SearchPeaks, AbsoluteFlagFindsTheHoleWithItsSignedValue) {
  const grid3 g{16, 16, 16};
  std::vector<float> rho(16 * 16 * 16, 0.0f);
  rho[at(g, 4, 4, 4)] = 1000.0f;
  rho[at(g, 12, 10, 8)] = -800.0f;
  const auto p1 = group("P 1");
  const auto cell = cubic_cell(8.0f);
  std::vector<peak_type> peaks(5);
  int count = 5;
  maps_calculations::search_peaks(rho, g, p1, cell, count, peaks, 1);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(peaks[0][3], 1000.0f);
  EXPECT_EQ(peaks[1][3], -800.0f);
  EXPECT_FLOAT_EQ(peaks[1][0], 11.0f / 16);
  // Without the flag the hole is no peak.
  count = 5;
  maps_calculations::search_peaks(rho, g, p1, cell, count, peaks);
  EXPECT_EQ(count, 1);
  // A map that is zero everywhere has none.
  const std::vector<float> zero(16 * 16 * 16, 0.0f);
  count = 5;
  maps_calculations::search_peaks(zero, g, p1, cell, count, peaks, 1);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(maps_calculations::err_maps);
}

TEST(SearchPeaks, EqualNeighboursAlongXKeepTheLowerIndex) {
  const grid3 g{16, 16, 16};
  std::vector<float> rho(16 * 16 * 16, 0.0f);
  rho[at(g, 6, 5, 5)] = 500.0f;
  rho[at(g, 7, 5, 5)] = 500.0f;
  std::vector<peak_type> peaks(5);
  int count = 5;
  maps_calculations::search_peaks(rho, g, group("P 1"), cubic_cell(20.0f), count, peaks, 1);
  ASSERT_EQ(count, 1);
  // Refined half-way towards the twin point, from the lower one.
  EXPECT_GE(peaks[0][0], 5.0f / 16 - 1e-6f);
  EXPECT_LT(peaks[0][0], 6.0f / 16);
}

TEST(PeakPosition, FlatAndRunawayFitsKeepTheGridPointAndEdgesSnapToZero) {
  const grid3 g{8, 8, 8};
  // All 19 values equal: a zero determinant, the grid point is kept.
  const std::vector<int> flat(512, 50);
  auto p = maps_calculations::peak_position(flat, g, 3, 4, 5);
  EXPECT_FLOAT_EQ(p[0], 2.0f / 8);
  EXPECT_FLOAT_EQ(p[1], 3.0f / 8);
  EXPECT_FLOAT_EQ(p[2], 4.0f / 8);
  // A ridge rising along x: the fitted offset runs past one step.
  std::vector<int> ridge(512);
  for (int k = 1; k <= 8; ++k)
    for (int j = 1; j <= 8; ++j)
      for (int i = 1; i <= 8; ++i) ridge[at(g, i, j, k)] = 100 + 10 * i - (j - 4) * (j - 4) - (k - 4) * (k - 4);
  p = maps_calculations::peak_position(ridge, g, 4, 4, 4);
  EXPECT_FLOAT_EQ(p[0], 3.0f / 8);
  // A symmetric peak at index 1 is at 0 exactly (never 1.0).
  std::vector<int> peak(512, 1);
  peak[at(g, 1, 1, 1)] = 1000;
  for (int i : {2, 8}) peak[at(g, i, 1, 1)] = peak[at(g, 1, i, 1)] = peak[at(g, 1, 1, i)] = 300;
  p = maps_calculations::peak_position(peak, g, 1, 1, 1);
  EXPECT_EQ(p, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
}

TEST(PeakList, RepeatsAreFoundModuloLatticeTranslationsAndSymmetry) {
  const auto cell = cubic_cell(10.0f);
  struct repeat_case {
    const char* group;
    peak_type first, second;
    int count;  // after offering both
  };
  const repeat_case cases[] = {
      // Across the cell face: 0.02 A apart, one peak.
      {"P 1", {0.999f, 0.5f, 0.5f, 10.0f}, {0.001f, 0.5f, 0.5f, 9.0f}, 1},
      // Across an edge and a corner.
      {"P 1", {0.999f, 0.999f, 0.2f, 10.0f}, {0.001f, 0.0f, 0.2f, 9.0f}, 1},
      // Related by the body-centring translation.
      {"I m -3 m", {0.1f, 0.2f, 0.3f, 10.0f}, {0.6f, 0.7f, 0.8f, 9.0f}, 1},
      // Related by the inversion through the cell edge.
      {"P -1", {0.2f, 0.3f, 0.002f, 10.0f}, {0.8f, 0.7f, 0.999f, 9.0f}, 1},
      // Truly apart.
      {"P 1", {0.2f, 0.5f, 0.5f, 10.0f}, {0.3f, 0.5f, 0.5f, 9.0f}, 2},
  };
  for (const auto& c : cases) {
    const auto g = group(c.group);
    std::vector<peak_type> peaks(3);
    int count = 0;
    maps_calculations::peak_list(c.first, g, cell, count, peaks);
    maps_calculations::peak_list(c.second, g, cell, count, peaks);
    EXPECT_EQ(count, c.count) << c.group << " " << c.second[0];
  }
  // A full list is left as it is.
  std::vector<peak_type> one(1);
  int count = 0;
  const auto p1 = group("P 1");
  maps_calculations::peak_list({0.1f, 0.1f, 0.1f, 1.0f}, p1, cell, count, one);
  maps_calculations::peak_list({0.5f, 0.5f, 0.5f, 1.0f}, p1, cell, count, one);
  EXPECT_EQ(count, 1);
}

TEST(PeakList, ImageGoesIntoTheAsymmetricUnit) {
  const auto g = group("P -1");  // box 0..1/2 along x
  std::vector<peak_type> peaks(2);
  int count = 0;
  maps_calculations::peak_list({0.75f, 0.25f, 0.5f, 3.0f}, g, cubic_cell(10.0f), count, peaks);
  ASSERT_EQ(count, 1);
  EXPECT_FLOAT_EQ(peaks[0][0], 0.25f);
  EXPECT_FLOAT_EQ(peaks[0][1], 0.75f);
  EXPECT_FLOAT_EQ(peaks[0][2], 0.5f);
  EXPECT_EQ(peaks[0][3], 3.0f);
}

std::vector<float> ramp(const grid3& g) {
  std::vector<float> rho(static_cast<std::size_t>(g[0] * g[1] * g[2]));
  for (int k = 1; k <= g[2]; ++k)
    for (int j = 1; j <= g[1]; ++j)
      for (int i = 1; i <= g[0]; ++i) rho[at(g, i, j, k)] = static_cast<float>(100 * i + 10 * j + k);
  return rho;
}

TEST(LoadExtendedMap, UnitCellIsClosedByItsPeriodicFaceAndShiftedBoxesInterpolate) {
  const grid3 g{8, 4, 4};
  const std::vector<float> rho = ramp(g);
  const grid3 e{9, 5, 5};
  std::vector<float> ext(9 * 5 * 5);
  maps_calculations::load_extendedmap(rho, g, {0, 1, 0, 1, 0, 1}, ext);
  for (int k = 1; k <= 5; ++k)
    for (int j = 1; j <= 5; ++j)
      for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(ext[at(e, i, j, k)], rho[at(g, i > 8 ? 1 : i, j > 4 ? 1 : j, k > 4 ? 1 : k)]);
  maps_calculations::load_extendedmap(rho, g, {-0.5f, 0.5f, 0, 1, 0, 1}, ext);
  EXPECT_EQ(ext[at(e, 1, 1, 1)], rho[at(g, 5, 1, 1)]);  // x = -0.5 is x = 0.5
  EXPECT_EQ(ext[at(e, 5, 2, 3)], rho[at(g, 1, 2, 3)]);  // x = 0
  // Half-way between two grid points along x: the mean of both.
  maps_calculations::load_extendedmap(rho, g, {0.0625f, 1.0625f, 0, 1, 0, 1}, ext);
  EXPECT_FLOAT_EQ(ext[at(e, 2, 1, 1)], 0.5f * (rho[at(g, 2, 1, 1)] + rho[at(g, 3, 1, 1)]));
  EXPECT_FLOAT_EQ(ext[at(e, 8, 1, 1)], 0.5f * (rho[at(g, 8, 1, 1)] + rho[at(g, 1, 1, 1)]));  // wraps
}

TEST(LoadSection, PlanesLayersAndCoordinates) {
  const grid3 g{8, 4, 4};
  const std::vector<float> rho = ramp(g);
  std::vector<float> s(9 * 5);
  auto section = [&](int plane, int layer, std::array<float, 4> lim, int n1, int n2) {
    s.assign(static_cast<std::size_t>(n1 * n2), -1.0f);
    maps_calculations::load_section(rho, g, plane, layer, lim, n1, n2, s);
  };
  // Plane 1 on the grid points: the values themselves.
  section(1, 3, {0.0f, 0.0f, 0.875f, 0.75f}, 8, 4);
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(s[static_cast<std::size_t>(i - 1 + 8 * (j - 1))], rho[at(g, i, j, 3)]);
  // The layer is periodic modulo N: Nz + 1 is layer 1, Nz + 2 layer 2, Nz itself Nz.
  struct layer_case {
    int layer, expected;
  };
  for (const layer_case c : {layer_case{5, 1}, layer_case{6, 2}, layer_case{4, 4}, layer_case{0, 4}}) {
    section(1, c.layer, {0.0f, 0.0f, 0.875f, 0.75f}, 8, 4);
    EXPECT_EQ(s[0], rho[at(g, 1, 1, c.expected)]) << c.layer;
  }
  // Plane 2 (u along y, v along z, layer along x) and plane 3.
  section(2, 2, {0.0f, 0.0f, 0.75f, 0.75f}, 4, 4);
  EXPECT_EQ(s[1 + 4 * 2], rho[at(g, 2, 2, 3)]);
  section(3, 4, {0.0f, 0.0f, 0.75f, 0.875f}, 4, 8);
  EXPECT_EQ(s[2 + 4 * 5], rho[at(g, 6, 4, 3)]);
  // A coordinate of exactly 1 is 0; a mid point interpolates.
  section(1, 1, {1.0f, 0.0f, 1.0f, 0.0f}, 2, 2);
  EXPECT_EQ(s[0], rho[at(g, 1, 1, 1)]);
  section(1, 1, {0.0625f, 0.0f, 0.0625f, 0.0f}, 2, 2);
  EXPECT_FLOAT_EQ(s[0], 0.5f * (rho[at(g, 1, 1, 1)] + rho[at(g, 2, 1, 1)]));
  // An unknown plane code leaves zeros.
  section(4, 1, {0.0f, 0.0f, 1.0f, 1.0f}, 3, 3);
  for (int n = 0; n < 9; ++n) EXPECT_EQ(s[static_cast<std::size_t>(n)], 0.0f);
}

}  // namespace
