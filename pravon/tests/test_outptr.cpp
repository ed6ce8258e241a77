// The shift application and cycle report of one cycle (outptr) and the
// principal axes of a displacement tensor (rms_b): the built-in corrections
// of the global slots, the wavelength doublet, the intensity extraction of
// profile-matching phases, the atom lines, the linear-restraint equations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "fxtal.h"
#include "fxtal_detail.h"
#include "heap_count_support.h"
#include "least_squares_support.h"

namespace {

using namespace least_squares_test;
namespace pp = pravon_params;
namespace gs = pp::glb_slot;

pp::coded_value& global(int k) { return rs.pattern[1].pattern_params(k); }

bool has(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

// The heap allocations of a further cycle (1 of 5, not the last) of the state
// set up, its report and messages written to files: the second of two such
// calls.
long further_cycle_allocations() {
  namespace lsd = least_squares_detail;
  std::ofstream files("/dev/null");
  const std::array<int, 4> units = {lsd::listing_unit, lsd::summary_unit, lsd::rpa_unit, fortio::unit_stdout};
  for (int u : units) fortio::redirect_unit(u, files);
  int cycle = 1, status = 0;
  outptr(cycle, status);
  const long n = heap_count::during([&] { outptr(cycle, status); });
  for (int u : units) fortio::restore_unit(u);
  return n;
}

class Outptr : public ::testing::Test {
 protected:
  void SetUp() override { one_phase("P m m m", 0); }
  void one_phase(const char* group, int jbt) {
    fresh_run_points(1, 1, 64, 32);
    set_phase(1, group, {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f});
    rs.phase[1].Jbt = jbt;
    rs.phase[1].phase_name = "Phase one";
    rs.phase[1].spgr_symbol = group;
    const auto& G = rs.phase[1].phase_cell.GR;
    const std::array<float, 6> coef = {G[0][0], G[1][1], G[2][2], 2 * G[1][2], 2 * G[0][2], 2 * G[0][1]};
    for (int i = 0; i < 6; ++i) rs.phase_pattern[1][1].prof_param(6 + i).value = coef[static_cast<std::size_t>(i)];
    rs.phase_pattern[1][1].prof_param[1].value = 1.0f;
    rs.phase[1].Laue = 3;
    rs.R_at = rs.R_an = rs.R_pr = rs.R_gl = 1.0f;
    rs.NCY = 5;
    rs.Opt = 1;
    rs.pattern[1].NPTS = 16;
    rs.pattern[1].Nba = 0;
    rs.pattern[1].Nba_sign = 1;
    rs.pattern[1].lambda1 = rs.pattern[1].Lambda2 = 1.5406f;
    rs.chi2_current = rs.chi2_weighted_sum = rs.linear_restraint_penalty = 0.0f;
  }
  void move(pp::coded_value& c, int n, float shift, float sigma = 0.01f) {
    refine(c, n, 1.0f);
    solution(n, shift, sigma * sigma);
    rs.n_refined = std::max(rs.n_refined, n);
  }
  void call(int cycle = 1, int status = 0) { outptr(cycle, status); }
};

TEST_F(Outptr, RefinedWavelengthKeepsTheRatioOfADoublet) {
  struct row {
    float l1, l2, shift, l1_out, l2_out;
  } rows[] = {
      {1.5406f, 1.5444f, 0.001f, 1.5416f, 1.5444f * 1.5416f / 1.5406f},
      {1.5406f, 1.5406f, 0.001f, 1.5416f, 1.5416f},
  };
  for (const row& r : rows) {
    one_phase("P m m m", 0);
    rs.pattern[1].lambda1 = r.l1;
    rs.pattern[1].Lambda2 = r.l2;
    global(gs::Lambda).value = r.l1;
    move(global(gs::Lambda), 1, r.shift);
    report_capture c;
    call();
    EXPECT_FLOAT_EQ(rs.pattern[1].lambda1, r.l1_out);
    EXPECT_NEAR(rs.pattern[1].Lambda2, r.l2_out, 2e-7);
    EXPECT_TRUE(has(c.out.lines(), " => Refined wavelength:  1.541600 0.001000 0.010000"));
  }
}

// P0 > 1 is taken back first; then only the first negative of P0, Cp, Tau.
TEST_F(Outptr, MicroabsorptionRules) {
  struct row {
    float p0, cp, tau, dp0, dcp, dtau;
    float p0_out, cp_out, tau_out, m_p0, m_cp, m_tau;
  } rows[] = {
      {0.5f, 0.2f, 0.1f, 0.7f, -0.3f, 0.0f, 0.5f, 0.2f, 0.1f, 0.5f, 0.5f, 1.0f},     // P0 1.2: back; Cp too
      {0.5f, 0.2f, 0.1f, 0.1f, -0.3f, -0.2f, 0.6f, 0.2f, -0.1f, 1.0f, 0.5f, 1.0f},   // first negative only
      {0.5f, 0.2f, 0.1f, -0.1f, 0.1f, 0.1f, 0.4f, 0.3f, 0.2f, 1.0f, 1.0f, 1.0f},     // nothing
  };
  for (const row& r : rows) {
    one_phase("P m m m", 0);
    rs.pattern[1].MORE = 1;
    global(gs::P0).value = r.p0;
    global(11).value = r.cp;
    global(gs::Tau).value = r.tau;
    move(global(gs::P0), 1, r.dp0);
    move(global(11), 2, r.dcp);
    move(global(gs::Tau), 3, r.dtau);
    report_capture c;
    call();
    EXPECT_FLOAT_EQ(global(gs::P0).value, r.p0_out);
    EXPECT_FLOAT_EQ(global(11).value, r.cp_out);
    EXPECT_FLOAT_EQ(global(gs::Tau).value, r.tau_out);
    EXPECT_FLOAT_EQ(global(gs::P0).multiplier, r.m_p0);
    EXPECT_FLOAT_EQ(global(11).multiplier, r.m_cp);
    EXPECT_FLOAT_EQ(global(gs::Tau).multiplier, r.m_tau);
  }
}

TEST_F(Outptr, TransformingCoefficientsOutOfRangeStartAgain) {
  rs.pattern[1].Nba = 1;
  rs.pattern[1].Nba_sign = 1;
  global(15).value = 0.05f;
  global(16).value = 2.5f;
  move(global(15), 1, 0.1f);  // 0.15 > 0.1
  move(global(16), 2, 0.4f);  // 2.9 stays
  report_capture c;
  call(5);  // the last cycle: the summary too
  EXPECT_EQ(global(15).value, 0.0f);
  EXPECT_FLOAT_EQ(global(16).value, 2.9f);
  EXPECT_TRUE(has(c.sum.lines(), "       0.00000       0.00000       0.00000       2.90000"));
  EXPECT_TRUE(has(c.sum.lines(), "       0.00000       0.00000       0.99990       0.01000"));
}

// Intensity extraction runs for every profile-matching phase, also when it
// is not the last phase (Opt 1).
TEST_F(Outptr, ProfileMatchingPhaseNotLastStillGetsItsExtraction) {
  fresh_run_points(1, 2, 64, 32);
  for (int ph = 1; ph <= 2; ++ph) {
    set_phase(ph, "P 1", {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f});
    rs.phase[ph].phase_name = "phase";
  }
  rs.phase[1].Jbt = 2;
  rs.phase[2].Jbt = 0;
  rs.Opt = 1;
  rs.NCY = 5;
  rs.pattern[1].NPTS = 16;
  report_capture c;
  call();
  EXPECT_TRUE(has(c.console.lines(), " => ---------> Pattern#  1"));
  rs.phase[1].Jbt = 0;
  report_capture d;
  call();
  EXPECT_FALSE(has(d.console.lines(), " => ---------> Pattern#  1"));
}

TEST_F(Outptr, AtomLinesWithLayerFactorAndCappedDeviation) {
  const int a = add_atom(1, "Fe1", "FE", {0.1f, 0.2f, 0.3f}, 0.5f, 1.0f);
  rs.phase[1].layer_axis = 2;  // y in angstrom (times b = 5)
  move(rs.atom[a].atom_param[2], 1, 0.01f, 0.002f);
  move(rs.atom[a].atom_param[4], 2, 0.1f, 2.0f);  // a deviation of 2 shows as 0.99999899
  report_capture c;
  call(5);
  const auto out = c.out.lines();
  const auto line = std::find_if(out.begin(), out.end(), [](const std::string& l) { return l.rfind(" Fe1", 0) == 0; });
  ASSERT_NE(line, out.end());
  EXPECT_EQ(*line, " Fe1    0.10000 0.00000 0.00000  1.05000 0.05000 0.01000  0.30000 0.00000 0.00000  0.60000 0.10000"
                   " 1.00000  1.00000 0.00000 0.00000");
  EXPECT_TRUE(has(c.sum.lines(), " Fe1   0.10000(   0)  1.05000(1000)  0.30000(   0)  0.600(999)  1.000(  0)    8"));
}

TEST_F(Outptr, TenTermLinearRestraintIsWrittenWhole) {
  rs.NLI = 1;
  auto& lr = rs.lin_restraint[1];
  lr.name = "SUM10";
  lr.n_coef = 10;
  lr.value = 1.0f;
  lr.sigma = 0.01f;
  lr.current = 1.0f;
  for (int j = 1; j <= 10; ++j) {
    lr.coef(j) = 0.1f;
    lr.param(j) = j;
    move(global(12 + j), j, 0.0f);
    global(12 + j).value = 1.0f;
  }
  report_capture c;
  call();
  const auto out = c.out.lines();
  const auto eq = std::find_if(out.begin(), out.end(), [](const std::string& l) { return l.rfind("    - Equation# 1 -> ", 0) == 0; });
  ASSERT_NE(eq, out.end());
  EXPECT_GT(eq->size(), 256u);
  EXPECT_EQ(std::count(eq->begin(), eq->end(), '*'), 10);
  EXPECT_TRUE(eq->ends_with("*   1.00000 =    1.00000        Obs:   1.00000")) << *eq;
}

// U = A beta A^T / 2pi^2 (divided once): for an orthorhombic cell U_ii =
// a_i^2 beta_ii / 2pi^2; the equivalent U and B and the axes of the tensor.
TEST_F(Outptr, RmsBDividesTheBetasOnce) {
  const double two_pi2 = 2.0 * M_PI * M_PI;
  std::array<float, 12> b{};
  b[0] = 40.0f;   // beta11 * 1e4
  b[1] = 12.8f;
  b[2] = 5.0f;
  fortio::capture_output out{7};
  int ph = 1;
  rms_b(ph, b);
  const auto l = out.lines();
  const double u1 = 16.0 * 0.004 / two_pi2, u2 = 25.0 * 0.00128 / two_pi2, u3 = 36.0 * 0.0005 / two_pi2;
  const double ueq = (u1 + u2 + u3) / 3.0;
  EXPECT_TRUE(has(l, fortio::write_str("(a,f8.4)", "    Isotropic temperature factor Uequiv(A**2): ", static_cast<float>(ueq))));
  EXPECT_TRUE(has(l, fortio::write_str("(a,f8.4)", "    Isotropic temperature factor Bequiv(A**2): ",
                                       static_cast<float>(8.0 * M_PI * M_PI * ueq))));
  EXPECT_TRUE(has(l, "     R.M.S. in ANGSTROMS ------       Angles with A, B, C"));
  // The largest axis is along a: its angles are 0 (or 180), 90, 90.
  const auto along_a = [&](float angle) {
    return fortio::write_str("(5x,f10.5,a,3(1x,f10.3))", static_cast<float>(std::sqrt(u1)), "          ----", angle,
                             90.0f, 90.0f);
  };
  EXPECT_TRUE(has(l, along_a(0.0f)) || has(l, along_a(180.0f))) << along_a(0.0f);

  // A tensor that is not positive definite: no angle table.
  b[3] = 200.0f;
  fortio::capture_output neg{7};
  rms_b(ph, b);
  const auto m = neg.lines();
  EXPECT_TRUE(has(m, "   -> Matrix U non-positive definite! "));
  EXPECT_FALSE(has(m, "     R.M.S. in ANGSTROMS ------       Angles with A, B, C"));
}

}  // namespace

namespace {

// The final report of a powder phase with an anisotropic atom, a distance
// restraint and a linear restraint (reviewed golden files); a further cycle
// of it allocates nothing.
TEST_F(Outptr, FinalReportOfAnAnisotropicPhaseWithRestraints) {
  one_phase("P 1 21/c 1", 0);
  rs.phase[1].atom_block_kind = 1;
  rs.Rpa = 1;
  rs.NLI = 1;
  rs.chi2_current = 1.5f;
  rs.chi2_weighted_sum = 900.0f;
  rs.linear_restraint_penalty = 3.0f;
  const int fe = add_atom(1, "Fe1", "FE", {0.25f, 0.1f, 0.3f}, 0.0f, 0.5f);
  set_betas(fe, {0.004f, 0.003f, 0.002f, 0.0005f, 0.0f, 0.0002f});
  const int o = add_atom(1, "O1", "O", {0.1f, 0.35f, 0.42f}, 0.8f, 1.0f);
  move(rs.atom[fe].atom_param[1], 1, 0.001f, 0.0004f);
  move(rs.atom[o].atom_param[4], 2, -0.05f, 0.03f);
  move(rs.atom[fe].atom_param[13], 3, 0.0001f, 0.00005f);
  auto& ph = rs.phase[1];
  ph.Dis = 1;
  ph.dist_constraints.resize(1);
  ph.dist_constraints[0].At1 = "Fe1";
  ph.dist_constraints[0].At2 = "O1";
  ph.dist_constraints[0].DIST = 2.0f;
  ph.dist_constraints[0].SIGMA = 0.01f;
  ph.dist_constraints[0].calc = 2.013f;
  ph.restraint_stats[pp::distance_restraints] = {1.69f, 0.013f, 1};
  auto& lr = rs.lin_restraint[1];
  lr.name = "OCC";
  lr.n_coef = 2;
  lr.value = 1.0f;
  lr.sigma = 0.01f;
  lr.current = 1.0f;
  lr.coef[1] = 1.0f;
  lr.param[1] = 1;
  lr.coef[2] = -1.0f;
  lr.param[2] = 2;
  report_capture c;
  call(5);
  expect_golden("outptr_anisotropic.out", c.out.lines());
  expect_golden("outptr_anisotropic.sum", c.sum.lines());
  expect_golden("outptr_anisotropic.rpa", c.rpa.lines());
  EXPECT_EQ(further_cycle_allocations(), 0);
}

}  // namespace

namespace {

// The final report of a rigid-body phase: a body in degrees (DEG 1) of KIND 1
// shows only chi in degrees among its internal slots (reviewed golden files);
// a further cycle of it allocates nothing.
TEST_F(Outptr, FinalReportOfARigidBodyPhase) {
  one_phase("P 1", 4);
  rs.phase[1].atom_block_kind = 1;
  rs.Rpa = 1;
  const int a = add_atom(1, "RB1", "C", {0.2f, 0.3f, 0.4f}, 1.2f, 1.0f);
  auto& at = rs.atom[a];
  at.Vek[0] = 1;  // DEG
  at.Mag[0] = 1;  // KIND
  at.atom_param[7].value = 0.5f;
  at.atom_param[8].value = 1.0f;
  for (int k = 9; k <= 15; ++k) at.atom_param[k].value = 0.1f * static_cast<float>(k - 8);
  move(at.atom_param[7], 1, 0.01f, 0.002f);
  move(at.atom_param[15], 2, 0.02f, 0.004f);
  report_capture c;
  call(5);
  expect_golden("outptr_rigid_body.out", c.out.lines());
  expect_golden("outptr_rigid_body.sum", c.sum.lines());
  EXPECT_EQ(further_cycle_allocations(), 0);
}

}  // namespace

namespace {

// The final report of a magnetic phase on crystal axes (Jbt 1): an atom whose
// Mx and Mz are refined, its moment M = |m| in the cell metric with sigma
// from the covariance of the refined components (reviewed golden files); a
// further cycle of it allocates nothing.
TEST_F(Outptr, FinalReportOfAMagneticPhase) {
  one_phase("P m m m", 1);
  rs.Rpa = 1;
  const int fe = add_atom(1, "Fe1", "MFE3", {0.0f, 0.0f, 0.0f}, 0.4f, 1.0f, 1);
  auto& at = rs.atom[fe];
  at.atom_param[6].value = 3.0f;
  at.atom_param[8].value = 4.0f;
  move(at.atom_param[6], 1, 0.1f, 0.02f);
  move(at.atom_param[8], 2, -0.1f, 0.03f);
  report_capture c;
  call(5);
  expect_golden("outptr_magnetic.out", c.out.lines());
  expect_golden("outptr_magnetic.sum", c.sum.lines());
  expect_golden("outptr_magnetic.rpa", c.rpa.lines());
  EXPECT_EQ(further_cycle_allocations(), 0);
}

}  // namespace
