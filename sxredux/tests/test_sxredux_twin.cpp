// Twin laws: the block of the control file, the final domain matrices
// against the index relations of twin laws (International Tables Vol. C,
// 1.3, and Vol. D, 3.3), the domain contributions, and the bisecting angles
// against Busing & Levy's formulas (numpy fixture).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fortio.h"
#include "sxr_state.h"
#include "sxredux_test_util.h"
#include "twin_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_math_gen.h"
#include "TSLB_symmetry.h"

namespace {

using sxredux_test::has;
using sxredux_test::read_job;
using sxredux_test::scratch;
using twin_mod::rmat3;
using twin_mod::rvec3;

const std::string three = sxredux_test::three_observations();

std::string mats(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += " TWIN_mat 1 0 0 0 1 0 0 0 1\n";
  return s;
}

TEST(TwinBlock, ItemsCompletionAndErrors) {
  scratch dir("block");
  const struct {
    std::string block;
    int type, domains;
    bool complete;
    const char* message;
  } cases[] = {
      {"TWIN_nam Spinel law\n! a comment\n# another\nTWIN_typ 1\n" + mats(2) + "TWIN_end\n", 1, 2, true, nullptr},
      // the end of the file completes the law
      {"TWIN_typ 2\n" + mats(3), 2, 3, true, nullptr},
      {"TWIN_typ 4\n" + mats(1) + "TWIN_end\n", 0, 0, false, " => Illegal TWIN_typ: It should be 1,2 or 3!"},
      {"TWIN_typ 1\nTWIN_mat 1 0 0 0 1 0\nTWIN_end\n", 1, 0, false,
       " => Error reading the TWIN law file, item: TWIN_mat (line 7)"},
      {"TWIN_typ x\n", 0, 0, false, " => Error reading the TWIN law file, item: TWIN_typ (line 6)"},
      {"TWIN_typ 1\nTWIN_ubm 1 2\n", 1, 0, false, " => Error reading the TWIN law file, item: TWIN_ubm (line 7)"},
      // 24 domains at most: the 25th is refused
      {"TWIN_typ 1\n" + mats(25) + "TWIN_end\n", 1, 24, false,
       " => Too many TWIN_mat lines: the twin law holds at most 24 domains!"},
      // the items are compared exactly
      {"twin_mat 1 0 0 0 1 0 0 0 1\nTWIN_typ 3\nTWIN_end\n", 3, 0, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    const auto r = read_job("HKL_T 4\nTWIN\n" + c.block + "WAVE 2.0\n", three);
    // A law that cannot be read, or is refused, stops the run: every
    // reflection would be rejected for a law of fewer domains.
    EXPECT_EQ(r.stopped, c.message != nullptr) << r.console;
    EXPECT_EQ(twin_mod::twin.type, c.type);
    EXPECT_EQ(twin_mod::twin.n_domains, c.domains);
    EXPECT_EQ(twin_mod::law_complete, c.complete);
    if (c.message) {
      EXPECT_TRUE(has(r.console, std::string(" ****\n **** ERROR: ") + c.message + "\n ****\n  \n")) << r.console;
      EXPECT_TRUE(has(r.console, " => The twin law of the control file job.red is refused (line ")) << r.console;
    }
  }
  // A second TWIN line starts the domain count again.
  read_job("HKL_T 4\nTWIN\n" + mats(3) + "TWIN_end\nTWIN\n" + mats(1) + "TWIN_end\n", three);
  EXPECT_EQ(twin_mod::twin.n_domains, 1);
}

// The law from text lines, listed (and prepared) on a scratch unit.
std::string prepare(const std::string& block, const crystal_types::crystal_cell_type* cell) {
  twin_mod::reset_twinlaw();
  sxredux_test::write_file("law.txt", block);
  fortio::capture_output console;
  fortio::open(31, "law.txt", fortio::file_status::old);
  int lines = 0;
  twin_mod::read_twinlaw(31, lines);
  fortio::close(31);
  fortio::open(32, "law.out", fortio::file_status::replace);
  twin_mod::write_twinlaw(32, cell);
  fortio::close(32);
  return test_fixture::read_file("law.out");
}

void expect_matrix(const rmat3& got, const rmat3& want, float tol = 2e-6f) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[i][j], want[i][j], tol) << "element " << i + 1 << "," << j + 1;
}

TEST(TwinLaw, FinalMatricesOfTheThreeTypes) {
  scratch dir("final");
  // Type 1: the matrices as read. The spinel law, a twofold about [111] of a
  // cubic crystal: (1/3) [[-1,2,2],[2,-1,2],[2,2,-1]].
  std::string out = prepare("TWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat -0.333333 0.666667 0.666667 "
                            "0.666667 -0.333333 0.666667 0.666667 0.666667 -0.333333\nTWIN_end\n",
                            nullptr);
  EXPECT_TRUE(has(out, " => Number of matrices describing the twin-law:   2\n"));
  EXPECT_TRUE(has(out, " => Matrices for domain Number:   2\n"
                     "           -0.33333   0.66667   0.66667       -0.33333   0.66667   0.66667\n"))
      << out;
  // Type 2: P(n) P(1)^-1, so P(1) becomes the identity and 2 P(1) twice it.
  out = prepare("TWIN_typ 2\nTWIN_mat 1 1 0 0 1 0 0 0 2\nTWIN_mat 2 2 0 0 2 0 0 0 4\nTWIN_end\n", nullptr);
  expect_matrix(twin_mod::twin.P[0], {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  expect_matrix(twin_mod::twin.P[1], {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}});
  expect_matrix(twin_mod::twin.Pinv[1], {{{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}}});
  // Type 3: the axes of each domain in a Cartesian frame. A merohedral twin
  // of a tetragonal crystal by the twofold about [110]: h' = (k, h, -l).
  crystal_types::crystal_cell_type tetragonal;
  crystal_types::set_crystal_cell({4.0f, 4.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, tetragonal);
  prepare("TWIN_typ 3\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 0 2 0 3 0 0 0 0 -1\nTWIN_end\n", &tetragonal);
  expect_matrix(twin_mod::twin.P[0], {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  expect_matrix(twin_mod::twin.P[1], {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}});
  // A pseudo-merohedral twin of an orthorhombic crystal with a close to b by
  // a 90-degree rotation about c: h' = (a/b) k, k' = -(b/a) h, l' = l.
  crystal_types::crystal_cell_type ortho;
  crystal_types::set_crystal_cell({5.0f, 5.05f, 7.0f}, {90.0f, 90.0f, 90.0f}, ortho);
  prepare("TWIN_typ 3\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 0 1 0 -1 0 0 0 0 1\nTWIN_end\n", &ortho);
  expect_matrix(twin_mod::twin.P[1], {{{0, 5.0f / 5.05f, 0}, {-5.05f / 5.0f, 0, 0}, {0, 0, 1}}});
  // Type 3 without a cell: no final matrices.
  twin_mod::reset_twinlaw();
  sxredux_test::write_file("law.txt", "TWIN_typ 3\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_end\n");
  fortio::open(31, "law.txt", fortio::file_status::old);
  int lines = 0;
  twin_mod::read_twinlaw(31, lines);
  fortio::close(31);
  fortio::capture_output console;
  fortio::open(32, "law.out", fortio::file_status::replace);
  twin_mod::write_twinlaw(32, nullptr);
  fortio::close(32);
  EXPECT_TRUE(has(console.text(), " **** ERROR:  => Error: fow TWIN_typ=3, cell must be given!\n"));
  EXPECT_FALSE(has(test_fixture::read_file("law.out"), "Final direct"));
}

TEST(TwinLaw, AnIncompleteLawIsNeitherListedNorPrepared) {
  scratch dir("incomplete");
  const std::string out = prepare("TWIN_typ 2\nTWIN_mat 1 1 0 0 1 0 0 0 2\nTWIN_mat x\n", nullptr);
  EXPECT_TRUE(out.empty());
  expect_matrix(twin_mod::twin.P[0], {{{1, 1, 0}, {0, 1, 0}, {0, 0, 2}}});
}

TEST(TwinLaw, DomainContributions) {
  scratch dir("contrib");
  math_gen::set_epsg(0.01f);
  std::array<rvec3, twin_mod::max_domains> hd{};
  std::array<int, twin_mod::max_domains> c{};
  // Type 1: the domains that give integral indices.
  prepare("TWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 1 0 0 0 1 0 0 0 -1\nTWIN_mat 0.5 0 0 0 1 0 0 0 1\nTWIN_end\n",
          nullptr);
  twin_mod::get_domain_contrib({1, 2, 3}, hd, c, nullptr, nullptr);
  EXPECT_EQ(c[0], 1);
  EXPECT_EQ(c[1], 1);
  EXPECT_EQ(c[2], 0);
  EXPECT_EQ(hd[1], (rvec3{1, 2, -3}));
  // A twin space group forbids a domain even when its indices are integral.
  crystallographic_symmetry::spacegroup_type body;
  crystallographic_symmetry::set_spacegroup("I m m m", body);
  twin_mod::get_domain_contrib({1, 2, 4}, hd, c, nullptr, &body);
  EXPECT_EQ(c[0], -1);
  EXPECT_EQ(c[1], -1);
  twin_mod::get_domain_contrib({1, 2, 3}, hd, c, nullptr, &body);
  EXPECT_EQ(c[0], 1);
  // Type 2: domain 1 always; another one when integral, or, with a UB
  // matrix and observed angles, when its nearest reflection lies within 0.5
  // degrees of every observed angle.
  prepare("TWIN_typ 2\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 1.02 0 0 0 1 0 0 0 1\nTWIN_mat 2 0 0 0 2 0 0 0 2\n"
          "TWIN_ubm 0.2 0 0 0 0.2 0 0 0 0.2\nTWIN_end\n",
          nullptr);
  twin_mod::twin.wavelength = 1.0f;
  twin_mod::get_domain_contrib({1, 0, 0}, hd, c, nullptr, nullptr);
  EXPECT_EQ(c[0], 1);
  EXPECT_EQ(c[1], 0);  // 1.02 0 0 is not integral and no angles are given
  EXPECT_EQ(c[2], 1);
  const std::array<float, 4> near = twin_mod::get_angles(twin_mod::twin.ub, {1, 0, 0}, 1.0f);
  twin_mod::get_domain_contrib({1, 0, 0}, hd, c, &near, nullptr);
  EXPECT_EQ(c[1], 1);  // 0.98 0 0 is 0.23 degrees away in two-theta
  const std::array<float, 4> far = twin_mod::get_angles(twin_mod::twin.ub, {5, 0, 0}, 1.0f);
  twin_mod::get_domain_contrib({5, 0, 0}, hd, c, &far, nullptr);
  EXPECT_EQ(c[1], 0);  // 4.90 0 0 is 1.2 degrees away
  math_gen::set_epsg_default();
}

TEST(TwinAngles, BisectingGeometryMatchesBusingAndLevy) {
  const auto rows = test_fixture::load_keyed_rows("sxredux/angles.txt");
  ASSERT_GE(rows.size(), 10u);
  for (const auto& [kind, v] : rows) {
    ASSERT_EQ(v.size(), 17u);
    rmat3 ub{};
    for (int i = 0; i < 9; ++i) ub[i / 3][i % 3] = static_cast<float>(v[i]);
    const rvec3 h{static_cast<float>(v[10]), static_cast<float>(v[11]), static_cast<float>(v[12])};
    const std::array<float, 4> a = twin_mod::get_angles(ub, h, static_cast<float>(v[9]));
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(a[k], v[13 + k], 2e-3) << "angle " << k << " of " << h[0] << h[1] << h[2];
  }
}

TEST(TwinAngles, BeyondTheResolutionSphereGivesZeroAngles) {
  // |UB h| = 2.0002, lambda 1: sin(theta) = 1.0001.
  fortio::capture_output console;
  const std::array<float, 4> a = twin_mod::get_angles({{{2.0002f, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 0, 0}, 1.0f);
  EXPECT_EQ(a, (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_TRUE(has(console.text(), " **** ERROR:  => Reciprocal vector outside resolution sphere!\n"));
  EXPECT_EQ(twin_mod::get_angles({{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {1, 0, 0}, 1.0f), a);
}

}  // namespace
