// The magnetic structure factors against direct sums over supercells of the
// physical structures (tools/make_magnetic_structure_factors.py): every row of
// every case of tests/data/magnetic/interaction_vector.txt.
#include <gtest/gtest.h>

#include <algorithm>

#include "magnetic_support.h"

namespace {

using namespace magnetic_test;

class Reference : public pravon_test::scratch_test, public ::testing::WithParamInterface<mag_case> {};

TEST_P(Reference, AgreesWithTheDirectSum) {
  const mag_case& c = GetParam();
  set_up(c);
  fortio::capture_output listing(7);
  double largest = 0;
  for (const refl_row& r : c.refl) largest = std::max(largest, r.value);
  for (int r = 1; r <= static_cast<int>(c.refl.size()); ++r) {
    const refl_row& row = c.refl[static_cast<std::size_t>(r - 1)];
    const double v = evaluate(c, r);
    EXPECT_NEAR(v, row.value, 2e-6 * largest + 1e-5 * row.value)
        << "H = " << row.H[0] << " " << row.H[1] << " " << row.H[2] << " (vector " << row.ihkl << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Reference, ::testing::ValuesIn(load_cases()), pravon_test::case_name());

}  // namespace
