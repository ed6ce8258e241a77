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

// Special points of every lattice, lines and planes inside the zone, and
// general and incommensurate vectors. Incommensurate vectors along a screw
// axis of I and F groups with d glides (I 41/a m d, F d -3 m, ...) need the
// exact phase of the lattice vector between an element and its conjugate,
// not the nearest whole 24th.
TEST(IrrepsLaws, AllGroupsAtSeveralVectors) {
  const std::vector<kovrep_test::rvec3> ks = {
      {0, 0, 0}, {0, 0, 0.5f}, {0.5f, 0, 0}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f},
      {0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0, 1, 0}, {0, 0, 1}, {0.5f, 1, 0},
      {0.75f, 0.75f, 0}, {0.25f, 1, 0.25f}, {0.25f, 0.25f, 0.25f}, {0.5f, 0.25f, 0},
      {1.f / 3, 1.f / 3, 0}, {1.f / 3, 1.f / 3, 0.5f}, {0, 0, 0.123f}, {0.123f, 0, 0},
      {0.1f, 0.1f, 0.1f}, {0.21f, 0.21f, 0}, {0, 0.31f, 0.5f}, {0.1f, 0.2f, 0.3f}};
  for (int n = 1; n <= 230; ++n)
    for (const auto& k : ks) check_laws(std::to_string(n), k);
}

}  // namespace
