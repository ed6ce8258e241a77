// reflections_utilities: the absence test, which takes the lattice
// conditions once and then the reduced operators with their images through
// the centre, answers as the definition does (every operator of the full
// list, centring copies included) for every setting of the settings table,
// on integer and real indices, small and large; and a list of operators not
// in the layout of a built group is still tested operator by operator.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TSLB_reflct_util.h"
#include "TSLB_sym_table.h"
#include "fortio.h"
#include "test_groups.h"

namespace ru = reflections_utilities;
namespace cs = crystallographic_symmetry;
using ru::ivec3;
using ru::rvec3;

namespace {

// The definition: absent when some operator of the full list leaves h
// unchanged and shifts its phase by other than a whole turn.
template <class V>
bool absent_by_every_operator(const V& h, const cs::spacegroup_type& g) {
  for (int i = 0; i < g.multiplicity; ++i) {
    const auto& op = g.operators[static_cast<std::size_t>(i)];
    if (!ru::hkl_equal(h, ru::hr(h, op.rot))) continue;
    const float x = static_cast<float>(h[0]) * op.tr[0] + static_cast<float>(h[1]) * op.tr[1] +
                    static_cast<float>(h[2]) * op.tr[2];
    if (std::fabs(x - std::nearbyint(x)) > ru::refl_tolerance) return true;
  }
  return false;
}

std::vector<ivec3> indices() {
  std::vector<ivec3> v;
  for (int h = -5; h <= 5; ++h)
    for (int k = -5; k <= 5; ++k)
      for (int l = -5; l <= 5; ++l) v.push_back({h, k, l});
  // Large ones, on the axes, the diagonals and the planes of the conditions.
  for (int n : {12, 24, 36, 60, 97, 120, 240}) {
    v.push_back({n, 0, 0});
    v.push_back({0, n, 0});
    v.push_back({0, 0, n});
    v.push_back({n, n, 0});
    v.push_back({n, n, n});
    v.push_back({n, -n, n / 2});
    v.push_back({n + 1, n, n - 1});
    v.push_back({2 * n, n, 0});
  }
  return v;
}

}  // namespace

TEST(ReflAbsence, AsEveryOperatorOfEveryTableSetting) {
  symmetry_tables::set_spgr_info();
  const auto hkl = indices();
  int absent = 0, tested = 0;
  for (int e = 1; e <= symmetry_tables::num_spgr_info; ++e) {
    bool ok = false;
    const cs::spacegroup_type g = test_groups::from_table(e, &ok);
    if (!ok) continue;
    ++tested;
    for (const ivec3& h : hkl) {
      const bool want = absent_by_every_operator(h, g);
      ASSERT_EQ(ru::hkl_absent(h, g), want) << fortio::trim(g.hm_symbol) << " " << h[0] << " " << h[1] << " " << h[2];
      absent += want;
    }
    // Real indices: whole, half and nearly whole.
    for (const rvec3 h : {rvec3{1.0f, 0.0f, 0.0f}, rvec3{0.5f, 1.0f, 0.0f}, rvec3{2.0f, 2.0f, 1.00005f},
                          rvec3{0.0f, 0.0f, 3.0f}, rvec3{1.0f, 1.0f, 1.0f}, rvec3{0.0f, 0.5f, 0.5f}})
      ASSERT_EQ(ru::hkl_absent(h, g), absent_by_every_operator(h, g))
          << fortio::trim(g.hm_symbol) << " " << h[0] << " " << h[1] << " " << h[2];
  }
  EXPECT_GT(tested, 600);
  EXPECT_GT(absent, 100000);
}

TEST(ReflAbsence, OperatorsOutOfTheLayoutAreEachTested) {
  // The operators of C 1 2/c 1 listed in another order (the centring copies
  // first): no layout to rely on, every operator is tested.
  cs::spacegroup_type g = test_groups::group("C 1 2/c 1");
  ASSERT_EQ(g.multiplicity, 8);
  cs::spacegroup_type shuffled = g;
  for (int i = 0; i < 8; ++i)
    shuffled.operators[static_cast<std::size_t>(i)] = g.operators[static_cast<std::size_t>((i + 4) % 8)];
  for (const ivec3& h : indices())
    ASSERT_EQ(ru::hkl_absent(h, shuffled), absent_by_every_operator(h, g)) << h[0] << " " << h[1] << " " << h[2];
}
