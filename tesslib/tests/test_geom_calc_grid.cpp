// geom_calculations: the cell list of the distance searches offers every
// central position exactly the images within the limit, in the order, with
// the found lists and the stops of the plain search over every operator and
// translation (which also offers images beyond the limit that every search
// rejects); and the
// searches built on it keep their results on structures where the cell list
// matters (many atoms, atoms far outside the cell, cells smaller than the
// limit).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "TSLB_geom_calc.h"
#include "TSLB_geom_calc_detail.h"
#include "test_geom_calc_common.h"
#include "test_groups.h"

namespace gc = geom_calculations;
namespace gd = geom_calculations::detail;
namespace cs = crystallographic_symmetry;
using gc::rvec3;
using geom_test::make_cell;
using geom_test::make_group;

namespace {

// One offer of a search: atom, operator, translation, centring vector and the
// position's bits.
using offer = std::tuple<int, int, int, int, int, int, std::uint32_t, std::uint32_t, std::uint32_t>;

offer offer_of(int k, int j, const std::array<int, 3>& t, int l, const rvec3& x1) {
  return {k, j, t[0], t[1], t[2], l, std::bit_cast<std::uint32_t>(x1[0]),
          std::bit_cast<std::uint32_t>(x1[1]), std::bit_cast<std::uint32_t>(x1[2])};
}

// Every offer within dmax of a search around each atom, the candidate
// accepting images at 0.001 <= d <= dmax and asking to stop after
// stop_after acceptances around one atom (0: never).
template <class Search>
std::vector<offer> offers(const crystal_types::crystal_cell_type& cell, const std::vector<rvec3>& xyz,
                          float dmax, int stop_after, Search search) {
  std::vector<offer> r;
  for (std::size_t c = 0; c < xyz.size(); ++c) {
    const rvec3& xo = xyz[c];
    int accepted = 0;
    search(c, [&](int k, int j, const std::array<int, 3>& t, int l, const rvec3& x1) {
      const float d = gd::cart_distance(cell.Cr_Orth_cel, xo, x1);
      if (d <= dmax) r.push_back(offer_of(k, j, t, l, x1));
      if (d < 0.001f || d > dmax) return gd::verdict::rejected;
      if (stop_after > 0 && ++accepted >= stop_after) return gd::verdict::stop;
      return gd::verdict::accepted;
    });
  }
  return r;
}

void expect_same_offers(const crystal_types::crystal_cell_type& cell, const cs::spacegroup_type& g,
                        bool centring, const std::vector<rvec3>& xyz, float dmax, const std::string& what) {
  const int nops = centring ? gd::operators_with_centre(g) : gd::operators_all(g);
  static constexpr rvec3 origin_only[1] = {rvec3{0.0f, 0.0f, 0.0f}};
  const gd::search_frame f = gd::make_frame(
      dmax, cell, std::span<const cs::symop_type>(g.operators.data(), static_cast<std::size_t>(nops)),
      centring ? gd::centring_of(g) : std::span<const rvec3>(origin_only, 1));
  gd::image_grid grid(f, xyz, xyz);
  gd::image_grid one_a_batch(f, xyz, xyz, 1);  // the way of large structures
  for (const int stop_after : {0, 3}) {
    gd::image_set found;
    const auto plain = offers(cell, xyz, dmax, stop_after, [&](std::size_t c, auto&& cand) {
      const rvec3& xo = xyz[c];
      for (std::size_t k = 0; k < xyz.size(); ++k) {
        const int kk = static_cast<int>(k) + 1;
        if (!gd::search_images(f, xo, xyz[k], found,
                               [&](int j, const std::array<int, 3>& t, int l, const rvec3& x1) {
                                 return cand(kk, j, t, l, x1);
                               }))
          return;
      }
    });
    for (gd::image_grid* g : {&grid, &one_a_batch}) {
      const auto binned = offers(cell, xyz, dmax, stop_after,
                                 [&](std::size_t c, auto&& cand) { g->search(c, cand); });
      ASSERT_EQ(binned.size(), plain.size()) << what << " stop after " << stop_after;
      for (std::size_t n = 0; n < plain.size(); ++n)
        ASSERT_EQ(binned[n], plain[n]) << what << " stop after " << stop_after << ": offer " << n;
    }
  }
}

// n pseudo-random positions in [lo, hi) on each axis.
std::vector<rvec3> scatter(int n, float lo, float hi, unsigned seed) {
  std::vector<rvec3> x(static_cast<std::size_t>(n));
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
  };
  for (auto& p : x) p = {rnd(), rnd(), rnd()};
  return x;
}

}  // namespace

TEST(GeomCellList, OffersWhatThePlainSearchOffers) {
  const auto p21c = test_groups::group("P 1 21/c 1");
  const auto fd3m = test_groups::group("F d -3 m");
  const auto r3c = test_groups::group("R -3 c");
  const auto off_centre = make_group({"x,y,z", "-x,y+1/2,-z"}, 0, {0.13f, 0.0f, 0.27f});
  const auto mono = make_cell({9.1f, 11.3f, 7.7f}, {90.0f, 104.6f, 90.0f});
  const auto oblique = make_cell({4.0f, 4.3f, 6.0f}, {70.0f, 110.0f, 150.0f});
  const auto cubic = make_cell({9.0f, 9.0f, 9.0f}, {90.0f, 90.0f, 90.0f});
  const auto hexa = make_cell({6.0f, 6.0f, 14.0f}, {90.0f, 90.0f, 120.0f});
  const auto tiny = make_cell({0.7f, 0.8f, 0.9f}, {90.0f, 90.0f, 90.0f});

  // Special positions, coincident atoms, atoms several cells away from the
  // origin and on both sides of the cell's faces.
  std::vector<rvec3> awkward = {{0.0f, 0.0f, 0.0f},   {0.0f, 0.0f, 0.0f},     {0.5f, 0.25f, 0.0f},
                                {1.0f, 1.0f, 1.0f},   {-0.0001f, 0.9999f, 0.5f}, {3.7f, -2.2f, 5.01f},
                                {-7.3f, 0.1f, -0.6f}, {0.125f, 0.125f, 0.125f}};
  const auto random = scatter(60, 0.0f, 1.0f, 7u);
  const auto spread = scatter(20, -3.0f, 4.0f, 11u);

  struct row {
    const char* what;
    const crystal_types::crystal_cell_type& cell;
    const cs::spacegroup_type& group;
    const std::vector<rvec3>& xyz;
    float dmax;
  };
  const row rows[] = {
      {"P21/c random", mono, p21c, random, 3.5f},
      {"P21/c wide shell", mono, p21c, random, 7.0f},
      {"P21/c spread", mono, p21c, spread, 4.0f},
      {"P21/c awkward", mono, p21c, awkward, 3.0f},
      {"Fd-3m awkward", cubic, fd3m, awkward, 3.2f},
      {"Fd-3m spread", cubic, fd3m, spread, 2.5f},
      {"R-3c hexagonal axes", hexa, r3c, spread, 3.0f},
      {"centre off the origin, oblique", oblique, off_centre, spread, 5.2f},
      {"cell smaller than the limit", tiny, p21c, awkward, 2.0f},
      {"limit zero", mono, p21c, awkward, 0.0f},
      {"limit negative", mono, p21c, awkward, -1.0f},
  };
  for (const row& r : rows)
    for (const bool centring : {true, false}) {
      SCOPED_TRACE(r.what + std::string(centring ? " (centring loop)" : " (all operators)"));
      expect_same_offers(r.cell, r.group, centring, r.xyz, r.dmax, r.what);
    }

  // Positions the grid does not bin are searched the plain way, with the same
  // offers.
  std::vector<rvec3> wild = awkward;
  wild.push_back({2.0e4f, 0.3f, 0.3f});
  expect_same_offers(mono, p21c, false, wild, 3.0f, "an atom 2E4 cells away");
  wild.back() = {std::numeric_limits<float>::quiet_NaN(), 0.3f, 0.3f};
  expect_same_offers(mono, p21c, false, wild, 3.0f, "a coordinate not a number");
  wild.back() = {std::numeric_limits<float>::infinity(), 0.3f, 0.3f};
  expect_same_offers(mono, p21c, false, wild, 3.0f, "an infinite coordinate");
}

TEST(GeomCellList, SearchesKeepTheirResultsOnALargeStructure) {
  // 400 atoms in P 21/c (1600 in the cell) at the density of a mineral: the
  // table of calc_dist_angle holds, atom by atom and in order, the neighbours
  // that the plain search finds; set_tdist_coordination and the search with
  // uncertainties find the same ones, with operators that take the atom
  // there.
  const auto g = test_groups::group("P 1 21/c 1");
  const auto cell = make_cell({19.0f, 21.0f, 20.0f}, {90.0f, 97.0f, 90.0f});
  const auto xyz = scatter(400, -0.2f, 1.2f, 3u);
  std::vector<geom_test::atom_in> in;
  for (std::size_t k = 0; k < xyz.size(); ++k) in.push_back({"A" + std::to_string(k + 1), xyz[k], {0.001f, 0.001f, 0.001f}});
  const auto atoms = geom_test::make_atoms(in);
  const float dmax = 3.2f;

  const int nops = gd::operators_with_centre(g);
  const gd::search_frame f = gd::make_frame(
      dmax, cell, std::span<const cs::symop_type>(g.operators.data(), static_cast<std::size_t>(nops)),
      gd::centring_of(g));
  std::vector<std::vector<std::pair<int, float>>> want(xyz.size());
  gd::image_set found;
  for (std::size_t i = 0; i < xyz.size(); ++i)
    for (std::size_t k = 0; k < xyz.size(); ++k)
      gd::search_images(f, xyz[i], xyz[k], found, [&](int, const std::array<int, 3>&, int, const rvec3& x1) {
        const float d = gd::cart_distance(cell.Cr_Orth_cel, xyz[i], x1);
        if (d < 0.001f || d > dmax) return gd::verdict::rejected;
        want[i].push_back({static_cast<int>(k) + 1, d});
        return gd::verdict::accepted;
      });

  gc::calc_dist_angle(dmax, 0.0f, cell, g, atoms);
  ASSERT_FALSE(gc::err_geom) << gc::err_geom_mess;
  std::size_t total = 0;
  for (std::size_t i = 0; i < xyz.size(); ++i) {
    const int a = static_cast<int>(i) + 1;
    ASSERT_EQ(gc::coord_info.Coord_Num(a), static_cast<int>(want[i].size())) << "atom " << a;
    for (std::size_t n = 0; n < want[i].size(); ++n) {
      EXPECT_EQ(gc::coord_info.N_Cooatm(a, static_cast<int>(n) + 1), want[i][n].first);
      EXPECT_EQ(gc::coord_info.Dist(a, static_cast<int>(n) + 1), want[i][n].second);
    }
    total += want[i].size();
  }
  EXPECT_GT(total, 1000u);

  // All operators without the centring loop: the same pairs (P 21/c has no
  // centring), each with the operator that produced it.
  gc::calc_dist_angle_sigma(dmax, 0.0f, cell, g, atoms);
  ASSERT_FALSE(gc::err_geom) << gc::err_geom_mess;
  for (std::size_t i = 0; i < xyz.size(); ++i) {
    const int a = static_cast<int>(i) + 1;
    ASSERT_EQ(gc::coord_info.Coord_Num(a), static_cast<int>(want[i].size())) << "atom " << a;
    for (int n = 1; n <= gc::coord_info.Coord_Num(a); ++n) {
      const int k = gc::coord_info.N_Cooatm(a, n), j = gc::coord_info.N_Sym(a, n);
      ASSERT_GE(j, 1);
      ASSERT_LE(j, g.multiplicity);
      EXPECT_GT(gc::coord_info.S_Dist(a, n), 0.0f);
      // Some lattice translation of op_j(x_k) lies at the listed distance.
      const rvec3 xs = cs::applyso(g.operators[static_cast<std::size_t>(j - 1)], xyz[static_cast<std::size_t>(k - 1)]);
      rvec3 dx{};
      for (int m = 0; m < 3; ++m) {
        dx[m] = xs[m] - xyz[i][m];
        dx[m] -= std::round(dx[m]);
      }
      EXPECT_NEAR(gc::distance_fr({0, 0, 0}, dx, cell), gc::coord_info.Dist(a, n), 1.0e-4f)
          << "atom " << a << " neighbour " << n;
    }
  }
  int mc = 0;
  gc::allocate_coordination_type(atoms.natoms, g.multiplicity, dmax, mc);
  gc::set_tdist_coordination(mc, dmax, cell, g, atoms);
  ASSERT_FALSE(gc::err_geom) << gc::err_geom_mess;
  for (std::size_t i = 0; i < xyz.size(); ++i)
    EXPECT_EQ(gc::coord_info.Coord_Num(static_cast<int>(i) + 1), static_cast<int>(want[i].size()));
}

// The image set answers as a scan of every image it holds: images in clusters
// (so that many lie near each other), queries one float either side of the
// tolerance along one axis or split over all three, positions far out where
// the cells end, and no number; the sets grow past the point where they
// start binning.
TEST(GeomImageSet, NearAsTheScanOfEveryImage) {
  const float tol = gd::same_image_tol;
  auto scan = [&](const std::vector<rvec3>& all, const rvec3& x) {
    for (const rvec3& u : all)
      if (std::fabs(x[0] - u[0]) + std::fabs(x[1] - u[1]) + std::fabs(x[2] - u[2]) <= tol) return true;
    return false;
  };
  std::uint32_t seed = 12345;
  auto u01 = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  gd::image_set set;
  long long near = 0, queries = 0;
  for (int round = 0; round < 40; ++round) {
    set.clear();
    std::vector<rvec3> all;
    const float span = round % 4 == 0 ? 5000.0f : (round % 4 == 1 ? 0.01f : 3.0f);
    const int n = 10 + 12 * round;
    for (int i = 0; i < n; ++i) {
      rvec3 x{span * (u01() - 0.5f), span * (u01() - 0.5f), span * (u01() - 0.5f)};
      if (i > 0 && u01() < 0.5f) {  // beside an earlier image
        x = all[static_cast<std::size_t>(u01() * static_cast<float>(all.size())) % all.size()];
        x[static_cast<std::size_t>(i % 3)] += (u01() < 0.5f ? -1.0f : 1.0f) * 3.0f * tol * u01();
      }
      for (int q = 0; q < 8; ++q) {
        rvec3 y = all.empty() ? x : all[static_cast<std::size_t>(u01() * static_cast<float>(all.size())) % all.size()];
        const float sign = u01() < 0.5f ? -1.0f : 1.0f;
        if (q % 2 == 0) {  // tol along one axis, then one float either side
          float& c = y[static_cast<std::size_t>(q / 2 % 3)];
          const float edge = c + sign * tol;
          c = q % 4 == 0 ? std::nextafter(edge, c) : std::nextafter(edge, 2 * edge - c);
        } else {  // tol split over the three axes
          for (float& c : y) c += sign * tol / 3.0f * (0.9f + 0.2f * u01());
        }
        ++queries;
        const bool want = scan(all, y);
        near += want;
        ASSERT_EQ(set.near(y), want) << "round " << round << " image " << i << " query " << q;
      }
      set.push_back(x);
      all.push_back(x);
      ASSERT_EQ(set.near(x), true);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ASSERT_FALSE(set.near(rvec3{nan, 0.0f, 0.0f}));
    set.push_back(rvec3{nan, nan, nan});
    ASSERT_EQ(set.near(all.front()), true);
  }
  EXPECT_GT(near, queries / 10);
  EXPECT_LT(near, queries * 9 / 10);
}
