// Bond valences and bond-valence sums.
#include <gtest/gtest.h>

#include <cmath>

#include "TSLB_conf_calc.h"
#include "test_conf_calc_fixture.h"

namespace cc = configuration_calculations;

namespace {

// Checks bond_valence against s = exp((d0 - d) / b) with uncertainty s * sigma / b, then its sums
// over stored neighbour lists. With d = d0 the exponent is 0 and s is exactly 1; d = 2.0 gives
// exp(-0.241 / 0.37), about 0.521.
TEST(bond_valence, zachariasen_formula_and_uncertainty) {
  float s = -1.0f, ss = -1.0f;
  cc::bond_valence(1.759f, 0.37f, 1.759f, 0.002f, s, ss);
  EXPECT_EQ(s, 1.0f);
  EXPECT_FLOAT_EQ(ss, 0.002f / 0.37f);
  cc::bond_valence(1.759f, 0.37f, 2.0f, 0.0f, s, ss);
  EXPECT_NEAR(s, 0.521f, 5e-4f);
  EXPECT_FLOAT_EQ(s, std::exp(-0.241f / 0.37f));
  EXPECT_EQ(ss, 0.0f);
}

TEST(bond_valence, no_bond_valence_without_a_positive_b) {
  // NaN compares false with everything, so a guard written as b <= 0 would let it through.
  for (const float b : {0.0f, -0.37f, std::nanf("")}) {
    float s = -1.0f, ss = -1.0f;
    cc::bond_valence(1.759f, b, 1.5f, 0.01f, s, ss);
    EXPECT_EQ(s, 0.0f) << b;
    EXPECT_EQ(ss, 0.0f) << b;
  }
}

// The sums of pymatgen's calculate_bv_sum, with its parameters and neighbours.
TEST(bond_valence, sums_agree_with_pymatgen_on_oxides) {
  const auto structures = conf_calc_test::load_pymatgen_bvs();
  ASSERT_EQ(structures.size(), 7u);
  for (const auto& st : structures)
    for (const auto& s : st.sites) {
      float v = 0.0f;
      for (const auto& b : s.bonds) {
        float sv = 0.0f, ss = 0.0f;
        cc::bond_valence(static_cast<float>(b.r0), static_cast<float>(b.b),
                         static_cast<float>(b.d), 0.0f, sv, ss);
        v += sv;
      }
      // The stored sum may be negative, while exp gives only positive terms, hence fabs here and
      // in the relative tolerance.
      EXPECT_NEAR(v, std::fabs(s.bvsum), 2e-5 * std::fabs(s.bvsum)) << st.name << ' ' << s.label;
    }
}

}  // namespace
