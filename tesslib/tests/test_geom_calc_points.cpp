// geom_calculations: point lists, orbits in a list and the transformation of
// a list to another cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TSLB_geom_calc.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "test_geom_calc_common.h"

namespace gc = geom_calculations;
namespace cs = crystallographic_symmetry;
using gc::rmat3;
using gc::rvec3;

namespace {

gc::point_list_type make_list(const std::vector<std::pair<std::string, rvec3>>& pts, int room = 0) {
  gc::point_list_type pl;
  int ier = -1;
  gc::allocate_point_list(std::max(room, static_cast<int>(pts.size())), pl, ier);
  EXPECT_EQ(ier, 0);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    pl.nam(static_cast<int>(i) + 1) = fortio::fixlen(pts[i].first, 12);
    pl.x(static_cast<int>(i) + 1) = pts[i].second;
  }
  pl.num_points = static_cast<int>(pts.size());
  return pl;
}

cs::spacegroup_type group(const char* symbol) {
  cs::spacegroup_type g;
  cs::init_err_symm();
  cs::set_spacegroup(symbol, g);
  EXPECT_FALSE(cs::err_symm) << symbol << cs::err_symm_mess;
  return g;
}

bool same_mod1(const rvec3& a, const rvec3& b) {
  for (int i = 0; i < 3; ++i) {
    const float d = a[i] - b[i];
    if (std::fabs(d - std::round(d)) > 2.0e-5f) return false;
  }
  return true;
}

}  // namespace

TEST(GeomPoints, AllocationAndRelease) {
  gc::point_list_type pl;
  int ier = -1;
  gc::allocate_point_list(0, pl, ier);
  EXPECT_EQ(ier, 1);
  EXPECT_FALSE(pl.nam.allocated());
  gc::allocate_point_list(-4, pl, ier);
  EXPECT_EQ(ier, 1);
  gc::allocate_point_list(3, pl, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(pl.num_points, 0);
  EXPECT_EQ(pl.nam.size(), 3);
  EXPECT_EQ(pl.nam(3), std::string(12, ' '));
  EXPECT_EQ(pl.p(1), 0);
  EXPECT_EQ(pl.x(2), (rvec3{0, 0, 0}));
  EXPECT_THROW(pl.x(4), std::out_of_range);
  // An allocated list keeps its size and is cleared.
  pl.nam(1) = fortio::fixlen("Fe", 12);
  pl.p(1) = 5;
  pl.x(1) = {0.5f, 0.5f, 0.5f};
  pl.num_points = 1;
  gc::allocate_point_list(10, pl, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(pl.nam.size(), 3);
  EXPECT_EQ(pl.num_points, 0);
  EXPECT_EQ(pl.nam(1), std::string(12, ' '));
  EXPECT_EQ(pl.p(1), 0);
  EXPECT_EQ(pl.x(1), (rvec3{0, 0, 0}));
  pl.num_points = 2;
  gc::deallocate_point_list(pl);
  EXPECT_FALSE(pl.nam.allocated());
  EXPECT_FALSE(pl.p.allocated());
  EXPECT_FALSE(pl.x.allocated());
  EXPECT_EQ(pl.num_points, 2);
  gc::allocate_point_list(4, pl, ier);
  EXPECT_EQ(pl.x.size(), 4);
}

TEST(GeomPoints, OrbitsInAList) {
  auto pl = make_list({{"A", {0.1f, 0.2f, 0.3f}}, {"B", {0.9f, 0.8f, 0.7f}}, {"C", {0.5f, 0.5f, 0.5f}}});
  gc::set_orbits_inlist(geom_test::group_pm1(), pl);
  EXPECT_EQ(pl.p(1), 1);
  EXPECT_EQ(pl.p(2), 1);
  EXPECT_EQ(pl.p(3), 2);

  // Two orbits of F m -3 m, interleaved, some points moved by lattice or
  // centring translations: the numbers follow the first appearance.
  const auto g = group("F m -3 m");
  std::vector<rvec3> oa(192), ob(192);
  int na = 0, nb = 0;
  cs::get_orbit({0.31f, 0.07f, 0.13f}, g, na, oa);
  cs::get_orbit({0.25f, 0.25f, 0.0f}, g, nb, ob);
  ASSERT_EQ(na, 192);
  ASSERT_EQ(nb, 24);
  std::vector<std::pair<std::string, rvec3>> pts;
  pts.push_back({"B1", ob[5]});
  for (int k = 0; k < 40; ++k) {
    rvec3 a = oa[static_cast<std::size_t>(k * 4 + 1)];
    if (k % 3 == 0) a[0] += 1.0f;
    if (k % 5 == 0) a = {a[0] + 0.5f, a[1] + 0.5f, a[2]};
    pts.push_back({"A", a});
    if (k < nb) pts.push_back({"B", ob[static_cast<std::size_t>(k)]});
  }
  auto big = make_list(pts);
  big.p(3) = 77;  // stale tags are cleared
  gc::set_orbits_inlist(g, big);
  for (int i = 1; i <= big.num_points; ++i)
    EXPECT_EQ(big.p(i), fortio::trim(big.nam(i))[0] == 'B' ? 1 : 2) << i;

  // A count above the list's capacity is refused.
  big.num_points = big.p.size() + 1;
  gc::init_err_geom();
  ASSERT_NO_THROW(gc::set_orbits_inlist(g, big));
  EXPECT_TRUE(gc::err_geom);
}

TEST(GeomPoints, TransformedListIdentityAndDoubledCell) {
  const rmat3 id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const auto pl = make_list({{"Fe1", {0.25f, -0.5f, 1.75f}}, {"O", {0.1f, 0.2f, 0.3f}},
                             {"O2", {1.1f, 0.2f, -0.7f}}, {"longname1234", {0.6f, 0.6f, 0.6f}}});
  gc::point_list_type npl;
  int ier = 0, ifail = -1;
  gc::allocate_point_list(64, npl, ier);
  gc::get_transf_list(id, {0, 0, 0}, pl, npl, ifail);
  ASSERT_EQ(ifail, 0);
  ASSERT_EQ(npl.num_points, 3);
  EXPECT_EQ(npl.nam(1), "Fe1_1       ");
  EXPECT_EQ(npl.nam(2), "O_2         ");
  EXPECT_EQ(npl.nam(3), "longname1234");  // cut to 12 characters
  EXPECT_TRUE(same_mod1(npl.x(1), {0.25f, 0.5f, 0.75f}));
  for (int i = 1; i <= 3; ++i)
    for (float c : npl.x(i)) {
      EXPECT_GE(c, 0.0f);
      EXPECT_LT(c, 1.0f);
    }

  // A cell doubled along a: each point twice, at x/2 and x/2 + 1/2.
  const rmat3 dbl{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const auto one = make_list({{"S", {0.3f, 0.4f, 0.5f}}});
  gc::get_transf_list(dbl, {0, 0, 0}, one, npl, ifail);
  ASSERT_EQ(ifail, 0);
  ASSERT_EQ(npl.num_points, 2);
  EXPECT_TRUE(same_mod1(npl.x(1), {0.15f, 0.4f, 0.5f}));
  EXPECT_TRUE(same_mod1(npl.x(2), {0.65f, 0.4f, 0.5f}));
  EXPECT_EQ(fortio::trim(npl.nam(2)), "S_2");

  // A supercell 3 x 3 x 2 with a shifted origin: 18 images of each point,
  // numbered with two digits from 10 on.
  const rmat3 sup{{{3, 0, 0}, {0, 3, 0}, {0, 0, 2}}};
  const rvec3 ox{0.1f, 0.0f, 0.25f};
  gc::get_transf_list(sup, ox, one, npl, ifail);
  ASSERT_EQ(ifail, 0);
  ASSERT_EQ(npl.num_points, 18);
  EXPECT_EQ(fortio::trim(npl.nam(9)), "S_9");
  EXPECT_EQ(fortio::trim(npl.nam(18)), "S_18");
  for (int i = 1; i <= 18; ++i) {
    // Back in the old cell every image is the point itself.
    const rvec3 y = npl.x(i);
    const rvec3 back{3 * y[0] + ox[0], 3 * y[1] + ox[1], 2 * y[2] + ox[2]};
    EXPECT_TRUE(same_mod1(back, {0.3f, 0.4f, 0.5f})) << i;
  }
}

TEST(GeomPoints, TransformedListToThePrimitiveCell) {
  // The 192 points of a general orbit of F m -3 m are 48 in the primitive
  // cell (a' = (b + c)/2, ...).
  const auto g = group("F m -3 m");
  std::vector<rvec3> orbit(192);
  int n = 0;
  cs::get_orbit({0.31f, 0.07f, 0.13f}, g, n, orbit);
  ASSERT_EQ(n, 192);
  std::vector<std::pair<std::string, rvec3>> pts;
  for (int k = 0; k < n; ++k) pts.push_back({"X", orbit[static_cast<std::size_t>(k)]});
  const auto pl = make_list(pts);
  const rmat3 prim{{{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}}};
  gc::point_list_type npl;
  int ier = 0, ifail = -1;
  gc::allocate_point_list(400, npl, ier);
  gc::get_transf_list(prim, {0, 0, 0}, pl, npl, ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_EQ(npl.num_points, 48);
  EXPECT_EQ(fortio::trim(npl.nam(48)), "X_48");
}

TEST(GeomPoints, TransformedListFailures) {
  const auto pl = make_list({{"S", {0.3f, 0.4f, 0.5f}}, {"T", {0.7f, 0.1f, 0.2f}}});
  gc::point_list_type npl;
  int ier = 0, ifail = 0;
  gc::allocate_point_list(5, npl, ier);
  npl.num_points = 1;
  npl.nam(1) = fortio::fixlen("keep", 12);
  const rmat3 singular{{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}};
  gc::get_transf_list(singular, {0, 0, 0}, pl, npl, ifail);
  EXPECT_EQ(ifail, 1);
  EXPECT_EQ(npl.num_points, 1);
  EXPECT_EQ(fortio::trim(npl.nam(1)), "keep");

  // Eight images of two points do not fit in five places: the list is
  // filled to its end and the error is reported.
  const rmat3 dbl{{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}};
  ASSERT_NO_THROW(gc::get_transf_list(dbl, {0, 0, 0}, pl, npl, ifail));
  EXPECT_EQ(ifail, 2);
  EXPECT_TRUE(gc::err_geom);
  EXPECT_EQ(npl.num_points, 5);
  EXPECT_EQ(fortio::trim(npl.nam(5)), "S_5");
  // A list that was never allocated has no room at all.
  gc::point_list_type none;
  ASSERT_NO_THROW(gc::get_transf_list(dbl, {0, 0, 0}, pl, none, ifail));
  EXPECT_EQ(ifail, 2);
  EXPECT_EQ(none.num_points, 0);
  // Enough room: no error, and the pair is cleared. (An allocated list keeps
  // its size: it is released first.)
  gc::allocate_point_list(16, npl, ier);
  EXPECT_EQ(npl.x.size(), 5);
  gc::deallocate_point_list(npl);
  gc::allocate_point_list(16, npl, ier);
  gc::get_transf_list(dbl, {0, 0, 0}, pl, npl, ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_FALSE(gc::err_geom);
  EXPECT_EQ(npl.num_points, 16);
  // An input count above its own arrays.
  auto bad = pl;
  bad.num_points = 9;
  ASSERT_NO_THROW(gc::get_transf_list(dbl, {0, 0, 0}, bad, npl, ifail));
  EXPECT_EQ(ifail, 2);
  EXPECT_TRUE(gc::err_geom);
}
