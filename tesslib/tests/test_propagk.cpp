// propagation_vectors: equivalence of vectors, the group of k and its star
// against a brute force over the operators, equivalence under G_k, listing.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "TSLB_propagk.h"
#include "fortio.h"
#include "test_groups.h"

namespace pv = propagation_vectors;
namespace cs = crystallographic_symmetry;
using pv::rvec3;

namespace {

using test_groups::group;

// Checks the propagation-vector routines against results worked out independently from the
// operators. times forms the row-vector product k R, and same calls two vectors equivalent when
// their difference passes reciprocal_vector, which reads the group's centring vectors and not its
// lattice letter. The star test builds star and little group with these helpers and compares them
// with what k_star stored. hk_equiv and write_group_k take their data from that group_k_type, so
// k_star has to run before them.
rvec3 times(const rvec3& k, const cs::imat3& r) {
  rvec3 o{};
  for (int j = 0; j < 3; ++j) o[j] = k[0] * r[0][j] + k[1] * r[1][j] + k[2] * r[2][j];
  return o;
}

// d is a vector of the reciprocal lattice of the group's centred lattice:
// integral, with an integral product with every centring vector.
bool reciprocal_vector(const rvec3& d, const cs::spacegroup_type& g) {
  // The tolerance absorbs float rounding in differences such as 1.3f - 0.3f, which need not be
  // exactly 1.
  for (float x : d)
    if (std::fabs(x - std::round(x)) > 1e-4f) return false;
  for (int c = 0; c < g.num_lattice_points; ++c) {
    const auto& t = g.centring_vectors[c];
    // Rounding d first keeps its float noise out of the product. With the F centring (0, 1/2,
    // 1/2), d = (0,1,0) gives 0.5 and is refused, while (1,1,1) gives 1 and passes.
    const float p = std::round(d[0]) * t[0] + std::round(d[1]) * t[1] + std::round(d[2]) * t[2];
    if (std::fabs(p - std::round(p)) > 1e-4f) return false;
  }
  return true;
}

bool same(const rvec3& a, const rvec3& b, const cs::spacegroup_type& g) {
  return reciprocal_vector({a[0] - b[0], a[1] - b[1], a[2] - b[2]}, g);
}

}  // namespace

TEST(PropagK, EquivalenceOfVectors) {
  const rvec3 x{0.5f, 0.0f, 0.0f};
  // k and -k differ by 2k = (1,0,0). P accepts any integral vector and the A centring (0, 1/2,
  // 1/2) gives 0, but C, I, F and B each have a centring vector that gives 1/2, and R one that
  // gives 2/3.
  EXPECT_TRUE(pv::k_equiv_minus_k(x, "P"));
  EXPECT_TRUE(pv::k_equiv_minus_k(x, "A"));
  for (std::string_view l : {"C", "I", "F", "R", "B"}) EXPECT_FALSE(pv::k_equiv_minus_k(x, l)) << l;
  const rvec3 one{1.0f, 1.0f, 1.0f}, zero{};
  EXPECT_TRUE(pv::k_equiv(one, zero, "P"));
  EXPECT_TRUE(pv::k_equiv(one, zero, "F"));
  EXPECT_FALSE(pv::k_equiv(one, zero, "I"));
  EXPECT_FALSE(pv::k_equiv(one, zero, "R"));
  // The letter is accepted in lower case and after a leading blank.
  EXPECT_TRUE(pv::k_equiv({1.0f, 1.0f, 0.0f}, zero, " c"));
  EXPECT_FALSE(pv::k_equiv({1.0f, 0.0f, 0.0f}, zero, " c"));
  EXPECT_TRUE(pv::k_equiv({1.0f, 1.0f, 0.0f}, zero, "r"));
  EXPECT_FALSE(pv::k_equiv({-1.0f, 1.0f, 0.0f}, zero, "r"));
  // An unknown letter makes even identical vectors inequivalent; the unknown-lattice test below
  // relies on this.
  EXPECT_FALSE(pv::k_equiv(zero, zero, "Z"));
  EXPECT_FALSE(pv::k_equiv({0.3f, 0.0f, 0.0f}, zero, "P"));
  EXPECT_TRUE(pv::k_equiv({1.3f, 0.0f, 0.0f}, {0.3f, 0.0f, 0.0f}, "P"));
}

TEST(PropagK, StarsAndLittleGroupsAgainstBruteForce) {
  // arms is the expected star size, written by hand so that the brute force is itself checked and
  // not merely compared with k_star.
  struct row {
    const char* hm;
    rvec3 k;
    int arms;
  };
  // For example, F M -3 M with k = (1/2,1/2,1/2) has eight sign combinations, and opposite ones
  // differ by (1,1,1), a reciprocal vector of F, so 4 arms remain. In P M -3 M, (0,0.2,0) keeps
  // all 6 images because 0.4 is not integral.
  const row rows[] = {
      {"P M -3 M", {0.0f, 0.0f, 0.0f}, 1},     {"P M -3 M", {0.0f, 0.5f, 0.0f}, 3},
      {"P M -3 M", {0.5f, 0.5f, 0.0f}, 3},     {"P M -3 M", {0.5f, 0.5f, 0.5f}, 1},
      {"P M -3 M", {0.0f, 0.2f, 0.0f}, 6},     {"P M -3 M", {0.1f, 0.2f, 0.3f}, 48},
      {"F M -3 M", {0.0f, 1.0f, 0.0f}, 3},     {"F M -3 M", {0.5f, 0.5f, 0.5f}, 4},
      {"F M -3 M", {0.5f, 1.0f, 0.0f}, 6},     {"F M -3 M", {0.75f, 0.75f, 0.0f}, 12},
      {"F M -3 M", {0.1f, 0.2f, 0.3f}, 48},    {"P 6/M M M", {0.5f, 0.0f, 0.0f}, 3},
      {"P 6/M M M", {1.0f / 3, 1.0f / 3, 0.0f}, 2}, {"P 6/M M M", {0.0f, 0.0f, 0.5f}, 1},
      {"P 6/M M M", {0.5f, 0.0f, 0.5f}, 3},    {"P 6/M M M", {1.0f / 3, 1.0f / 3, 0.5f}, 2},
      {"P 6/M M M", {0.1f, 0.2f, 0.3f}, 24},   {"P 61 2 2", {0.1f, 0.2f, 0.3f}, 12},
      {"P 61 2 2", {0.0f, 0.0f, 0.3f}, 2},     {"I 41/A M D", {0.0f, 0.0f, 1.0f}, 1},
  };
  for (const row& r : rows) {
    const cs::spacegroup_type g = group(r.hm);
    pv::group_k_type gk;
    // A stale count shows whether k_star resets the structure before filling it.
    gk.num_gk = 99;
    pv::k_star(r.k, g, gk);
    // Unless centre_kind is 1, each reduced operator also counts with its inversion partner, so n
    // doubles. Centring translations are left out because they do not change the image of k.
    const int n = (g.centre_kind == 1 ? 1 : 2) * g.num_reduced_ops;
    std::set<int> little;
    std::vector<rvec3> star;
    // i counts from 1, like the operator numbers stored in gk_ops and cosets; the operators array
    // itself counts from 0.
    for (int i = 1; i <= n; ++i) {
      const rvec3 kp = times(r.k, g.operators[i - 1].rot);
      if (same(kp, r.k, g)) little.insert(i);
      bool known = false;
      for (const rvec3& s : star) known = known || same(s, kp, g);
      if (!known) star.push_back(kp);
    }
    SCOPED_TRACE(std::string(r.hm) + " k = " + std::to_string(r.k[0]) + " " +
                 std::to_string(r.k[1]) + " " + std::to_string(r.k[2]));
    EXPECT_EQ(static_cast<int>(star.size()), r.arms);
    // These counts bound the loops and iterators below, so a mismatch must stop the test here.
    ASSERT_EQ(gk.num_arms, r.arms);
    ASSERT_EQ(gk.num_gk, static_cast<int>(little.size()));
    // Orbit times stabiliser gives the group order: 4 arms with 12 operators each make 48 for k =
    // (1/2,1/2,1/2) in F M -3 M.
    EXPECT_EQ(gk.num_gk * gk.num_arms, n);
    EXPECT_EQ(std::set<int>(gk.gk_ops.begin(), gk.gk_ops.begin() + gk.num_gk), little);
    EXPECT_EQ(gk.gk_ops[0], 1);
    EXPECT_EQ(gk.arms[0], r.k);
    EXPECT_EQ(gk.minus_k_equiv, same(r.k, {-r.k[0], -r.k[1], -r.k[2]}, g));
    EXPECT_EQ(gk.space_group, g);
    // Cosets: every operator once; member m of column j carries k onto arm j;
    // member 1 of column j produced arm j; column 1 is G_k.
    std::set<int> seen;
    for (int j = 0; j < gk.num_arms; ++j) {
      for (int a = 0; a < j; ++a) EXPECT_FALSE(same(gk.arms[a], gk.arms[j], g));
      // Exact equality: the arm is the image as computed by the first member, not shifted by a
      // reciprocal vector. Later members need only agree through same.
      EXPECT_EQ(times(r.k, g.operators[gk.cosets[0][j] - 1].rot), gk.arms[j]);
      int m = 0;
      // A zero ends the column; the max_arms bound stops the scan when a column is full.
      for (; m < pv::max_arms && gk.cosets[m][j] != 0; ++m) {
        const int o = gk.cosets[m][j];
        EXPECT_TRUE(seen.insert(o).second) << o;
        EXPECT_TRUE(same(times(r.k, g.operators[o - 1].rot), gk.arms[j], g)) << o;
        if (j == 0) {
          EXPECT_EQ(o, gk.gk_ops[m]);
        }
      }
      EXPECT_EQ(m, gk.num_gk);
      for (; m < pv::max_arms; ++m) EXPECT_EQ(gk.cosets[m][j], 0);
    }
    // Repeats were ruled out on insertion, so n entries mean the columns hold as many distinct
    // operators as the group has.
    EXPECT_EQ(static_cast<int>(seen.size()), n);
  }
}

TEST(PropagK, EquivalenceUnderTheGroupOfK) {
  const cs::spacegroup_type p4 = group("P 4");
  pv::group_k_type gk;
  pv::k_star({0.5f, 0.5f, 0.0f}, p4, gk);  // G_k is the whole point group 4
  ASSERT_EQ(gk.num_gk, 4);
  ASSERT_TRUE(gk.minus_k_equiv);
  // The fourfold axis turns (1,2) into (-2,1) and keeps l = 3. No rotation of P 4 changes the sign
  // of l, so (-1,-2,-3) needs the last argument, which admits the opposite image.
  EXPECT_TRUE(pv::hk_equiv({1.0f, 2.0f, 3.0f}, {-2.0f, 1.0f, 3.0f}, gk));
  EXPECT_FALSE(pv::hk_equiv({1.0f, 2.0f, 3.0f}, {-1.0f, -2.0f, -3.0f}, gk));
  EXPECT_TRUE(pv::hk_equiv({1.0f, 2.0f, 3.0f}, {-1.0f, -2.0f, -3.0f}, gk, true));
  pv::k_star({0.1f, 0.2f, 0.3f}, p4, gk);
  ASSERT_FALSE(gk.minus_k_equiv);
  // The last argument has no effect here: 2k = (0.2,0.4,0.6) is not a reciprocal vector, so -h may
  // not stand in for h.
  EXPECT_FALSE(pv::hk_equiv({1.0f, 2.0f, 3.0f}, {-1.0f, -2.0f, -3.0f}, gk, true));
  EXPECT_TRUE(pv::hk_equiv({1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, gk, true));

  // Centric at the origin: the opposite image is never used.
  const cs::spacegroup_type p2m = group("P 1 2/M 1");
  pv::k_star({0.0f, 0.5f, 0.0f}, p2m, gk);
  ASSERT_EQ(gk.num_gk, 4);
  // The inversion belongs to G_k here, so an operator of the group reaches -h by itself.
  EXPECT_TRUE(pv::hk_equiv({1.0f, 2.0f, 3.0f}, {-1.0f, -2.0f, -3.0f}, gk, true));
  pv::k_star({0.1f, 0.0f, 0.0f}, p2m, gk);  // G_k = {1, m}
  ASSERT_EQ(gk.num_gk, 2);
  EXPECT_FALSE(pv::hk_equiv({1.0f, 2.0f, 3.0f}, {-1.0f, -2.0f, -3.0f}, gk, true));
  EXPECT_TRUE(pv::hk_equiv({1.0f, 2.0f, 3.0f}, {1.0f, -2.0f, 3.0f}, gk, true));
}

TEST(PropagK, UnknownLatticePutsEveryImageInANewArm) {
  cs::spacegroup_type g = group("P 1 2/M 1");
  // The centring vectors stay as they were, so only the letter makes every comparison fail. Even k
  // = 0 then gets one arm for each of the four operators, with the identity alone in G_k.
  g.lattice_letter = "Z";
  pv::group_k_type gk;
  pv::k_star({0.0f, 0.0f, 0.0f}, g, gk);
  EXPECT_EQ(gk.num_gk, 1);
  EXPECT_EQ(gk.num_arms, 4);
  g.lattice_letter = "P";
  pv::k_star({0.0f, 0.0f, 0.0f}, g, gk);
  EXPECT_EQ(gk.num_gk, 4);
  EXPECT_EQ(gk.num_arms, 1);
  EXPECT_TRUE(gk.minus_k_equiv);
}

TEST(PropagK, Listing) {
  const cs::spacegroup_type g = group("P 1 2/M 1");
  pv::group_k_type gk;
  // Operators 1 and 4 leave (0.1,0,0) unchanged, while 2 and 3 turn it into -k, which gives two
  // arms of two operators.
  pv::k_star({0.1f, 0.0f, 0.0f}, g, gk);
  ASSERT_FALSE(gk.minus_k_equiv);
  fortio::capture_output out(6);
  pv::write_group_k(gk);
  const std::vector<std::string> want = {
      "",
      "      PROPAGATION VECTOR GROUP INFORMATION",
      "      ====================================",
      "",
      " => The input propagation vector is: K=(  0.1000  0.0000  0.0000 )",
      " => K .. IS NOT .. equivalent to -K ",
      " => The operators following the k-vectors constitute the co-set decomposition G[Gk]",
      "    The list of equivalent k-vectors are also given on the right of operators.     ",
      " => The star of K is formed by the following   2 vectors:",
      "",
      "",
      "           k_1  = (  0.1000  0.0000  0.0000 )    Op: (  1) x,y,z",
      "                                                 Op: (  4) x,-y,z    -> (   0.1000  0.0000  0.0000 )",
      "",
      "  Eqv. -K: k_2  = ( -0.1000  0.0000  0.0000 )    Op: (  2) -x,y,-z",
      "                                                 Op: (  3) -x,-y,-z  -> (  -0.1000  0.0000  0.0000 )",
      "",
      " => G_k has the following symmetry operators: ",
      "",
      "      1 SYMM(  1) = x,y,z",
      "      2 SYMM(  4) = x,-y,z",
  };
  EXPECT_EQ(out.lines(), want);

  // An acentric group whose k is not equivalent to -k adds the note on -K.
  pv::k_star({0.1f, 0.2f, 0.3f}, group("P 1 2 1"), gk);
  fortio::capture_output out2(6);
  pv::write_group_k(gk);
  const std::vector<std::string> lines = out2.lines();
  // The indices below subtract from an unsigned size, so a shorter listing would wrap around.
  // Counting from the end makes the check independent of the length of the part before the note.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[lines.size() - 6], "");
  EXPECT_EQ(lines[lines.size() - 5],
            " => The original space group is non-centrosymmetric and K is not equivalent to -K");
  EXPECT_EQ(lines[lines.size() - 2], "    to be real values.   ");
  EXPECT_EQ(lines.back(), "");
}
