// geom_calculations: the distinct distances of p1_dist, found through bins of
// the distance, are those of the definition: a distance is new unless one
// already listed lies within 0.001 A of it for the same pair of names, in
// either order; distances within the tolerance across the edge of a bin, and
// just beyond it, on a large cell of a few hundred atoms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_geom_calc.h"
#include "fortio.h"
#include "test_geom_calc_common.h"

namespace gc = geom_calculations;
using gc::rvec3;
using geom_test::make_cell;

namespace {

atom_module::atoms_cell_type make_record(const std::vector<std::string>& names, const std::vector<rvec3>& xyz,
                                         float room_dmax) {
  atom_module::atoms_cell_type ac;
  atom_module::allocate_atoms_cell(static_cast<int>(names.size()), 1, room_dmax, ac);
  EXPECT_FALSE(atom_module::err_atmd);
  for (std::size_t k = 0; k < names.size(); ++k) {
    ac.noms(static_cast<int>(k) + 1) = fortio::fixlen(names[k], 10);
    ac.xyz(static_cast<int>(k) + 1) = xyz[k];
  }
  return ac;
}

}  // namespace

TEST(GeomP1Distinct, DistinctDistancesAsTheDefinitionGivesThem) {
  // Around A_1, atoms of B at 2.0000, 2.0007 (within 0.001 of 2.0000),
  // 2.0013 (beyond it) and 1.9994 A (within it, in the bin below): two
  // distinct A-B distances; then a few hundred atoms of three names at
  // random places, their distances many and close.
  const float a = 40.0f;
  const auto cell = make_cell({a, a, a}, {90.0f, 90.0f, 90.0f});
  std::vector<std::string> names = {"A_1", "B_1", "B_2", "B_3", "B_4"};
  std::vector<rvec3> xyz = {{0.5f, 0.5f, 0.5f},
                            {0.5f + 2.0000f / a, 0.5f, 0.5f},
                            {0.5f, 0.5f + 2.0007f / a, 0.5f},
                            {0.5f, 0.5f, 0.5f + 2.0013f / a},
                            {0.5f - 1.9994f / a, 0.5f, 0.5f}};
  unsigned seed = 7u;
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  const char* kinds[] = {"O_", "Si_", "Al_"};
  for (int n = 0; n < 300; ++n) {
    names.push_back(kinds[n % 3] + std::to_string(n + 1));
    xyz.push_back({0.6f + 0.35f * rnd(), rnd(), rnd()});
  }
  auto rec = make_record(names, xyz, 6.0f);
  gc::p1_dist(3.2f, cell, geom_test::group_p1(), rec);
  ASSERT_FALSE(gc::err_geom) << gc::err_geom_mess;

  ASSERT_GE(rec.ndist, 2);
  EXPECT_EQ(rec.ddlab(1), "A   B   ");
  EXPECT_NEAR(rec.ddist(1), 2.0f, 1.0e-4f);
  EXPECT_EQ(rec.ddlab(2), "A   B   ");
  EXPECT_NEAR(rec.ddist(2), 2.0013f, 1.0e-4f);

  // The definition, over the neighbours in the order found.
  std::vector<float> dd;
  std::vector<std::string> lab;
  for (int i = 1; i <= rec.nat; ++i)
    for (int n = 1; n <= rec.neighb(i); ++n) {
      const float d = rec.distance(i, n);
      const std::string ni = fortio::fixlen(rec.noms(i), 6), nk = fortio::fixlen(rec.noms(rec.neighb_atom(i, n)), 6);
      bool known = false;
      for (std::size_t m = 0; m < dd.size() && !known; ++m)
        known = std::fabs(dd[m] - d) <= 0.001f && atom_module::equiv_atm(ni, nk, lab[m]);
      if (!known) {
        dd.push_back(d);
        lab.push_back(atom_module::wrt_lab(ni, nk));
      }
    }
  ASSERT_EQ(rec.ndist, static_cast<int>(dd.size()));
  ASSERT_GT(rec.ndist, 100);
  for (int m = 1; m <= rec.ndist; ++m) {
    EXPECT_EQ(rec.ddist(m), dd[static_cast<std::size_t>(m - 1)]) << m;
    EXPECT_EQ(rec.ddlab(m), fortio::fixlen(lab[static_cast<std::size_t>(m - 1)], atom_module::cell_dlab_len)) << m;
  }
}
