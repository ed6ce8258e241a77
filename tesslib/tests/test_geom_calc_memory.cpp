// geom_calculations: the distance searches of a 1000-atom structure take a
// few megabytes at their peak (the neighbours found and the bins of the
// central atoms), not a table of atoms x atoms x operators, while the
// coordination table keeps its capacity.
#include <gtest/gtest.h>

#include <cstddef>

#include "TSLB_geom_calc.h"
#include "TSLB_geom_calc_detail.h"
#include "test_geom_calc_random.h"
#include "test_heap_peak.h"

namespace gc = geom_calculations;

TEST(GeomSearchMemory, ThousandAtomSearchesStayUnderTenMegabytes) {
  struct row {
    const char* symbol;
    int n;
    crystal_types::rvec3 ratio, angles;
  };
  const row rows[] = {
      {"P 1 21/c 1", 1000, {1.0f, 1.1f, 1.2f}, {90.0f, 104.0f, 90.0f}},
      {"F d -3 m", 1000, {1.0f, 1.0f, 1.0f}, {90.0f, 90.0f, 90.0f}},
  };
  constexpr std::size_t ten_mb = std::size_t{10} << 20;
  for (const row& r : rows) {
    SCOPED_TRACE(r.symbol);
    const auto s = geom_test::make_random_structure(r.symbol, r.n, 18.0f, r.ratio, r.angles, 1.3f, 9u);
    ASSERT_TRUE(s.ok);
    using search = void (*)(const geom_test::random_structure&);
    const search searches[] = {
        [](const geom_test::random_structure& x) { gc::calc_dist_angle(3.5f, 0.0f, x.cell, x.group, x.atoms); },
        [](const geom_test::random_structure& x) {
          gc::calc_dist_angle_sigma(3.5f, 0.0f, x.cell, x.group, x.atoms);
        }};
    for (const search run : searches) {
      // From cold: no table, no working arrays kept from an earlier search.
      gc::deallocate_coordination_type();
      gc::detail::image_grid::release_buffers();
      {
        const heap_peak::scope heap;
        run(s);
        EXPECT_LT(heap.peak_bytes(), ten_mb);
      }
      ASSERT_FALSE(gc::err_geom) << gc::err_geom_mess;
      EXPECT_EQ(gc::coord_info.Max_Coord, r.n * s.group.multiplicity);
      int pairs = 0;
      for (int i = 1; i <= r.n; ++i) pairs += gc::coord_info.Coord_Num(i);
      EXPECT_GT(pairs, 5 * r.n);
    }
  }
}
