// The irreducible representations of G_k against GAP (tools/make_kovrep_irreps.py):
// for k = 0 the point-group characters of all 230 groups, and for a table of
// (group, k) the allowable irreducible characters of G_k modulo a
// k-superlattice. Counts, dimensions and characters agree up to the order of
// the representations, as built and after the standard form of the listing.
#include <fstream>
#include <sstream>

#include "kovrep_irreps_harness.h"

namespace {

using kovrep_test::cplx;

struct oracle_case {
  int group = 0;
  std::string ktext;
  kovrep_test::rvec3 k{};
  int order = 0;
  std::vector<int> groups;  // k = 0: every group with these rotations
  std::vector<kovrep_test::imat3> rot;
  std::vector<std::array<int, 3>> t24;
  std::vector<int> dim;
  std::vector<std::vector<cplx>> chi;
};

std::vector<oracle_case> load(const std::string& name) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/kovrep/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<oracle_case> cases;
  for (std::string line; std::getline(in, line);) {
    std::istringstream is(line);
    std::string kind;
    is >> kind;
    if (kind == "case") {
      oracle_case c;
      std::string k1, k2, k3, word;
      int nirr = 0;
      is >> c.group >> k1 >> k2 >> k3 >> word >> c.order >> word >> nirr;
      c.ktext = k1 + " " + k2 + " " + k3;
      c.k = {kovrep_test::fraction(k1), kovrep_test::fraction(k2), kovrep_test::fraction(k3)};
      c.groups = {c.group};
      cases.push_back(c);
    } else if (kind == "groups") {
      cases.back().groups.clear();
      for (int n; is >> n;) cases.back().groups.push_back(n);
    } else if (kind == "elem") {
      kovrep_test::read_operator(is, cases.back().rot, cases.back().t24);
    } else if (kind == "irrep") {
      int d = 0;
      is >> d;
      std::vector<cplx> v;
      for (double re, im; is >> re >> im;) v.emplace_back(re, im);
      cases.back().dim.push_back(d);
      cases.back().chi.push_back(v);
    }
  }
  return cases;
}

// Our characters (per irrep, per element with translations trans) match the
// oracle's irreps one to one; the oracle's element of the same rotation may
// differ by a lattice vector tau, which multiplies its character by
// exp(2 pi i k.tau).
void expect_same_irreps(const oracle_case& c, const std::vector<std::vector<cplx>>& ours,
                        const std::vector<int>& dims, const kovrep_test::irrep_set& elems) {
  ASSERT_EQ(elems.ngk, c.order);
  ASSERT_EQ(ours.size(), c.chi.size());
  std::vector<int> a = dims, b = c.dim;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
  const auto match = kovrep_test::match_irreps(ours, elems, c.k, c.rot, c.t24, c.chi);
  for (std::size_t i = 0; i < ours.size(); ++i)
    EXPECT_GE(match[i], 0) << "irrep " << i + 1 << " matches no representation of the oracle";
}

void check(const oracle_case& c, int group) {
  SCOPED_TRACE("group " + std::to_string(group) + " k = " + c.ktext);
  const auto res = kovrep_test::compute(std::to_string(group), c.k);
  ASSERT_TRUE(res.ok);
  expect_same_irreps(c, kovrep_test::traces(res.raw), res.raw.dim, res.raw);
  expect_same_irreps(c, res.characters, res.corrected.dim, res.corrected);
}

TEST(IrrepsOracle, PointGroupsOfAll230GroupsAtGamma) {
  const auto cases = load("irreps_k0.txt");
  int groups = 0;
  for (const auto& c : cases)
    for (int g : c.groups) {
      check(c, g);
      ++groups;
    }
  EXPECT_EQ(groups, 230);
}

TEST(IrrepsOracle, AllowableIrrepsAtTableOfVectors) {
  const auto cases = load("irreps_kvec.txt");
  EXPECT_GE(cases.size(), 30u);
  for (const auto& c : cases) check(c, c.group);
}

}  // namespace
