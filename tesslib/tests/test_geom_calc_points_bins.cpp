// geom_calculations: the orbits of a point list and its transformation to
// another cell find the points that differ by a lattice translation through
// bins; on lists of hundreds of points, some moved by lattice and centring
// translations, some by a little less or a little more than the tolerance,
// some on the faces of the cell, they give what the definitions give (every
// pair of points tested).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TSLB_geom_calc.h"
#include "TSLB_math_gen.h"
#include "TSLB_symmetry.h"
#include "TSLB_math_3D.h"
#include "fortio.h"
#include "test_groups.h"

namespace gc = geom_calculations;
namespace cs = crystallographic_symmetry;
using gc::rvec3;

namespace {

struct lcg {
  unsigned seed;
  float operator()() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  }
};

gc::point_list_type list_of(const std::vector<rvec3>& x, int room = 0) {
  gc::point_list_type pl;
  int ier = -1;
  gc::allocate_point_list(std::max(room, static_cast<int>(x.size())), pl, ier);
  EXPECT_EQ(ier, 0);
  for (std::size_t i = 0; i < x.size(); ++i) {
    pl.nam(static_cast<int>(i) + 1) = fortio::fixlen("P" + std::to_string(i + 1), 12);
    pl.x(static_cast<int>(i) + 1) = x[i];
  }
  pl.num_points = static_cast<int>(x.size());
  return pl;
}

// Points of a few orbits of g, in a shuffled order: images moved by lattice
// and centring translations, by amounts about the tolerance, onto the faces
// of the cell.
std::vector<rvec3> scattered_orbits(const cs::spacegroup_type& g, int orbits, int per_orbit, float tol,
                                    unsigned seed) {
  lcg rnd{seed};
  std::vector<rvec3> pts, orb(192);
  for (int o = 0; o < orbits; ++o) {
    rvec3 x0{rnd(), rnd(), rnd()};
    if (o % 4 == 1) x0[0] = 0.0f;  // on a face
    int n = 0;
    cs::get_orbit(x0, g, n, orb);
    for (int k = 0; k < per_orbit && k < n; ++k) {
      rvec3 x = orb[static_cast<std::size_t>((k * 7) % n)];
      const int kind = static_cast<int>(rnd() * 6.0f);
      if (kind == 1) x = {x[0] + 1.0f, x[1] - 3.0f, x[2]};
      if (kind == 2 && g.num_lattice_points > 1) {
        const rvec3& c = g.centring_vectors[1];
        x = {x[0] + c[0], x[1] + c[1], x[2] + c[2]};
      }
      if (kind == 3) x[1] += 0.4f * tol;
      if (kind == 4) x[2] -= 3.0f * tol;
      if (kind == 5) x[0] = x[0] < 0.5f ? x[0] + 1.0f - 1.0e-7f : x[0] - 1.0f;
      pts.push_back(x);
    }
  }
  for (std::size_t i = pts.size(); i > 1; --i)
    std::swap(pts[i - 1], pts[static_cast<std::size_t>(rnd() * static_cast<float>(i)) % i]);
  return pts;
}

}  // namespace

TEST(GeomPointBins, OrbitsAsEveryPairGivesThem) {
  const float tol = math_gen::math_gen_tolerance;
  for (const char* symbol : {"F m -3 m", "R -3 m", "I a -3 d", "P 1 21/c 1", "C 1 2/c 1"}) {
    SCOPED_TRACE(symbol);
    const auto g = test_groups::group(symbol);
    const auto pts = scattered_orbits(g, 24, 10, tol, 11u);
    auto pl = list_of(pts);
    gc::set_orbits_inlist(g, pl);
    // The definition: each point not yet numbered starts an orbit, which
    // takes every later point not yet numbered that differs from one of its
    // images by a lattice translation.
    const int n = static_cast<int>(pts.size());
    std::vector<int> want(static_cast<std::size_t>(n), 0);
    int orbit = 0;
    for (int i = 0; i < n; ++i) {
      if (want[static_cast<std::size_t>(i)] != 0) continue;
      want[static_cast<std::size_t>(i)] = ++orbit;
      for (int j = 0; j < g.multiplicity; ++j) {
        const rvec3 y = math_gen::modulo_lat(cs::applyso(g.operators[static_cast<std::size_t>(j)], pts[static_cast<std::size_t>(i)]));
        for (int k = i + 1; k < n; ++k) {
          if (want[static_cast<std::size_t>(k)] != 0) continue;
          const rvec3& xk = pts[static_cast<std::size_t>(k)];
          if (cs::lattice_trans({xk[0] - y[0], xk[1] - y[1], xk[2] - y[2]}, g.lattice_letter))
            want[static_cast<std::size_t>(k)] = orbit;
        }
      }
    }
    ASSERT_GT(orbit, 24);  // the points moved beyond the tolerance start orbits of their own
    ASSERT_LT(orbit, n / 2);
    for (int i = 0; i < n; ++i) EXPECT_EQ(pl.p(i + 1), want[static_cast<std::size_t>(i)]) << "point " << i + 1;
  }
}

TEST(GeomPointBins, TransformedListAsEveryPairGivesIt) {
  const float tol = math_gen::math_gen_tolerance;
  const auto g = test_groups::group("F m -3 m");
  const auto pts = scattered_orbits(g, 12, 10, tol, 5u);
  const auto pl = list_of(pts);
  // To the primitive cell of F and to a cell twice as long along c.
  const gc::rmat3 transforms[] = {{{{0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.0f}}},
                                  {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 2.0f}}}};
  for (const auto& trans : transforms) {
    gc::point_list_type npl;
    int ier = -1, ifail = -1;
    gc::allocate_point_list(8 * static_cast<int>(pts.size()), npl, ier);
    gc::get_transf_list(trans, {0.1f, 0.0f, 0.0f}, pl, npl, ifail);
    ASSERT_EQ(ifail, 0) << gc::err_geom_mess;
    // The definition: every image of every point, reduced into the new cell
    // (from more translations than give distinct images), each kept unless
    // it differs from one kept already by a whole translation of the new
    // cell. The points
    // moved by less than the tolerance are kept once, those moved by more
    // (three tolerances, still more than one in the cell twice as long) on
    // their own, whatever the order.
    gc::rmat3 inv{};
    std::int32_t singular = 0;
    math_3d::matrix_inverse(trans, inv, singular);
    ASSERT_EQ(singular, 0);
    std::vector<rvec3> kept;
    for (const rvec3& x : pts)
      for (int t1 = -2; t1 <= 2; ++t1)
        for (int t2 = -2; t2 <= 2; ++t2)
          for (int t3 = -2; t3 <= 2; ++t3) {
            const rvec3 u{x[0] + float(t1) - 0.1f, x[1] + float(t2), x[2] + float(t3)};
            rvec3 y{};
            for (int i = 0; i < 3; ++i) y[i] = inv[0][i] * u[0] + inv[1][i] * u[1] + inv[2][i] * u[2];
            y = math_gen::modulo_lat(y);
            bool known = false;
            for (const rvec3& k : kept) known = known || cs::lattice_trans({y[0] - k[0], y[1] - k[1], y[2] - k[2]}, "P");
            if (!known) kept.push_back(y);
          }
    ASSERT_EQ(npl.num_points, static_cast<int>(kept.size()));
    for (int m = 1; m <= npl.num_points; ++m) {
      const rvec3 y = npl.x(m);
      bool found = false;
      for (const rvec3& k : kept) found = found || cs::lattice_trans({y[0] - k[0], y[1] - k[1], y[2] - k[2]}, "P");
      EXPECT_TRUE(found) << "point " << m;
    }
  }
}
