// geom_calculations: the neighbours that calc_dist_angle finds around every
// atom of random structures in P 21/c and in F d -3 m (192 operators) are
// those of gemmi's NeighborSearch (Debian gemmi-dev) on the same sites, equal
// in number and in distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TSLB_geom_calc.h"
#include "test_geom_calc_gemmi.h"
#include "test_geom_calc_random.h"

namespace gc = geom_calculations;

#ifdef TESS_HAVE_GEMMI
namespace {

// The distances (d > 0.001) to the images around every atom, by gemmi.
std::vector<std::vector<double>> gemmi_neighbours(const geom_test::random_structure& s, double dmax) {
  // Sites keep the order of the atoms, so r[i] belongs to atom i + 1.
  gemmi::SmallStructure st = geom_test::gemmi_structure(s);
  gemmi::NeighborSearch ns(st, dmax);
  ns.populate();
  std::vector<std::vector<double>> r(st.sites.size());
  for (std::size_t i = 0; i < st.sites.size(); ++i)
    ns.for_each(st.cell.orthogonalize(st.sites[i].fract), '\0', static_cast<float>(dmax),
                [&](gemmi::NeighborSearch::Mark&, float d2) {
                  // gemmi passes the squared distance: 1.0e-6 is 0.001 squared, which drops the
                  // central atom itself, while an image at 0.002 (4.0e-6) stays.
                  if (d2 > 1.0e-6f) r[i].push_back(std::sqrt(static_cast<double>(d2)));
                });
  // The search visits images in its own order, so only sorted distances can be compared.
  for (auto& v : r) std::sort(v.begin(), v.end());
  return r;
}

}  // namespace

TEST(GeomAgainstGemmi, NeighboursEqualInNumberAndDistance) {
  struct row {
    const char* symbol;
    int n;
    crystal_types::rvec3 ratio, angles;
  };
  // With 4 and 192 operators, the rows give 300 * 4 = 1200 and 16 * 192 = 3072 images per cell.
  const row rows[] = {
      {"P 1 21/c 1", 300, {1.0f, 1.1f, 1.2f}, {90.0f, 104.0f, 90.0f}},
      {"F d -3 m", 16, {1.0f, 1.0f, 1.0f}, {90.0f, 90.0f, 90.0f}},
  };
  const float dmax = 3.5f;
  for (const row& r : rows) {
    SCOPED_TRACE(r.symbol);
    const auto s = geom_test::make_random_structure(r.symbol, r.n, 18.0f, r.ratio, r.angles, 1.3f, 5u);
    ASSERT_TRUE(s.ok);
    const gemmi::SpaceGroup* sg = geom_test::gemmi_group(s.group);
    // Must precede gemmi_neighbours, which dereferences the same lookup unchecked.
    ASSERT_NE(sg, nullptr);
    // With unequal operator counts, differing neighbours would say nothing about the search.
    ASSERT_EQ(s.group.multiplicity, static_cast<int>(sg->operations().order()));
    // Leaves its table in the shared coord_info, read below before the next row overwrites it.
    gc::calc_dist_angle(dmax, 0.0f, s.cell, s.group, s.atoms);
    ASSERT_FALSE(gc::err_geom) << gc::err_geom_mess;
    const auto ref = gemmi_neighbours(s, dmax);
    std::size_t pairs = 0;
    for (int i = 1; i <= s.atoms.natoms; ++i) {
      std::vector<double> ours;
      // coord_info counts atoms and neighbours from 1, ref from 0.
      for (int n = 1; n <= gc::coord_info.Coord_Num(i); ++n) ours.push_back(gc::coord_info.Dist(i, n));
      std::sort(ours.begin(), ours.end());
      const auto& want = ref[static_cast<std::size_t>(i - 1)];
      // Fatal, because the next loop indexes ours up to the size of want.
      ASSERT_EQ(ours.size(), want.size()) << "atom " << i;
      for (std::size_t n = 0; n < want.size(); ++n) EXPECT_NEAR(ours[n], want[n], 2.0e-4) << "atom " << i;
      pairs += want.size();
    }
    // Keeps two empty results from passing as agreement: the 300 atoms need more than 600 entries,
    // an average above two each.
    EXPECT_GT(pairs, static_cast<std::size_t>(2 * r.n));
  }
}

#else

// Same test name as above, so a build without gemmi reports it as skipped.
TEST(GeomAgainstGemmi, NeighboursEqualInNumberAndDistance) {
  GTEST_SKIP() << "gemmi-dev is not installed";
}

#endif
