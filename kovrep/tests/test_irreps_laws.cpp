// Every set of allowable irreducible representations that the construction
// builds obeys the laws of such a set: sum of d^2 = |G_k/T|, orthogonal
// characters, and D(g) D(h) = exp(2 pi i k.tau) D(gh) for every pair, both
// as built and after the standard form of the listing.
#include "kovrep_irreps_harness.h"

namespace {

using kovrep_test::compute;

void check_laws(const std::string& group, const kovrep_test::rvec3& k) {
  SCOPED_TRACE(group + " k=(" + std::to_string(k[0]) + "," + std::to_string(k[1]) + "," +
               std::to_string(k[2]) + ")");
  const auto res = compute(group, k);
  ASSERT_TRUE(res.ok);
  int sum = 0;
  for (int d : res.raw.dim) sum += d * d;
  EXPECT_EQ(sum, res.raw.ngk);
  EXPECT_LT(kovrep_test::product_law_error(res.raw, k), 2e-4);
  EXPECT_LT(kovrep_test::product_law_error(res.corrected, k), 2e-4);
  EXPECT_LT(kovrep_test::orthogonality_error(kovrep_test::traces(res.corrected), res.raw.ngk), 1e-3);
  EXPECT_LT(kovrep_test::orthogonality_error(res.characters, res.raw.ngk), 1e-3);
}

TEST(IrrepsLaws, AllGroupsAtSeveralVectors) {
  const std::vector<kovrep_test::rvec3> ks = {
      {0, 0, 0}, {0, 0, 0.5f}, {0.5f, 0, 0}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f},
      {0, 0, 0.123f}, {0.123f, 0, 0}, {0.1f, 0.1f, 0.1f}, {1.f / 3, 1.f / 3, 0}, {0.21f, 0.21f, 0},
      {0, 0.5f, 0.5f}, {0.5f, 1, 0}, {0, 0.31f, 0.5f}, {0.25f, 0.25f, 0.25f}, {0.5f, 0.25f, 0}};
  for (int n = 1; n <= 230; ++n)
    for (const auto& k : ks) check_laws(std::to_string(n), k);
}

}  // namespace
