// The magnetic-parameter shifts (mag_write): angle reductions, the imaginary
// moment kept perpendicular to the real one in the cell metric (and the
// cases without a solution), moment sizes and crystal-axis components with
// deviations against numeric propagation, the atoms and imaginary lines
// left out, the floors of helices, the moment-restraint block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "least_squares_support.h"

namespace {

using namespace least_squares_test;
namespace pp = pravon_params;

pp::coded_value& mslot(int atom, int k) { return rs.atom(atom).atom_param(k); }

// One magnetic phase of type jbt in a monoclinic cell (beta in the pattern
// differs from the phase's record: the pattern's angles are taken).
int magnetic_phase(int jbt, float beta_in_pattern = 110.0f) {
  fresh_run(1, 1, 32);
  set_phase(1, "P 1", {5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f});
  rs.phase_pattern[1][1].cell_param[5] = beta_in_pattern;
  rs.phase[1].Jbt = jbt;
  rs.R_at = 1.0f;
  return add_atom(1, "Mn1", "MN3", {0.1f, 0.2f, 0.3f}, 0.5f, 1.0f, 1);
}

// Slot k of atom a refined as parameter n, moved by dx, with deviation sigma.
void move(int a, int k, int n, float m, float dx, float sigma) {
  refine(mslot(a, k), n, m);
  solution(n, dx / m, sigma * sigma);
}

std::vector<double> numbers_of(const std::string& line, std::size_t skip) {
  std::istringstream is(line.substr(skip));
  std::vector<double> v;
  for (double x; is >> x;) v.push_back(x);
  return v;
}

class MagWrite : public pravon_test::scratch_test {};

TEST_F(MagWrite, AnglesAreReducedModulo360KeepingTheirSign) {
  struct angle_case {
    float start, dx, expected;
  } cases[] = {{700.0f, 25.0f, 5.0f}, {-700.0f, -25.0f, -5.0f}, {359.0f, 2.0f, 1.0f}, {10.0f, -20.0f, -10.0f}};
  for (const auto& c : cases) {
    const int a = magnetic_phase(-1);
    mslot(a, 6).value = 2.0f;
    mslot(a, 7).value = c.start;
    move(a, 7, 1, 1.0f, c.dx, 0.1f);
    cycle_work w(32);
    mag_write(1, 1, 0, w.n_at_limit, 1, 0, 0, w.recorded);
    EXPECT_FLOAT_EQ(mslot(a, 7).value, c.expected) << c.start;
  }
}

TEST_F(MagWrite, ImaginaryMomentStaysPerpendicularInTheCellMetric) {
  const int a = magnetic_phase(1);
  rs.phase[1].Hel = 1;
  const std::array<float, 6> m = {1.5f, -0.7f, 2.0f, 0.4f, 1.1f, 0.0f};
  for (int k = 0; k < 6; ++k) mslot(a, 6 + k).value = m[static_cast<std::size_t>(k)];
  move(a, 8, 1, 1.0f, 0.3f, 0.05f);
  cycle_work w(32);
  mag_write(1, 1, 0, w.n_at_limit, 0, 0, 0, w.recorded);
  // R.G.I = 0 with the angles of the phase in the pattern (beta 110).
  const double cb = std::cos(110.0 * M_PI / 180.0);
  const double R[3] = {mslot(a, 6).value, mslot(a, 7).value, mslot(a, 8).value};
  const double I[3] = {mslot(a, 9).value, mslot(a, 10).value, mslot(a, 11).value};
  const double rgi = R[0] * I[0] + R[1] * I[1] + R[2] * I[2] + cb * (R[0] * I[2] + R[2] * I[0]);
  EXPECT_NEAR(rgi, 0.0, 1e-5);
  EXPECT_FLOAT_EQ(mslot(a, 8).value, 2.3f);
}

TEST_F(MagWrite, PerpendicularRuleWithoutSolutionKeepsTheSlotAndWarnsOnce) {
  struct rule_case {
    const char* what;
    int jbt, refined_slot;
    std::array<float, 6> m;  // slots 6-11
    int kept_slot;
  } cases[] = {
      // Crystal axes: R3 + R1 cos(beta) + R2 cos(alpha) = 0.
      {"zero denominator", 1, 8, {0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.25f}, 11},
      // Spherical: |cot(theta_i) cot(theta)| > 1.
      {"no arc cosine", -1, 7, {2.0f, 30.0f, 10.0f, 1.0f, 50.0f, 15.0f}, 10},
  };
  for (const auto& c : cases) {
    const int a = magnetic_phase(c.jbt, 90.0f);
    rs.phase[1].Hel = 1;
    for (int k = 0; k < 6; ++k) mslot(a, 6 + k).value = c.m[static_cast<std::size_t>(k)];
    move(a, c.refined_slot, 1, 1.0f, 0.0f, 0.05f);
    report_capture cap;
    cycle_work w(32);
    mag_write(1, 1, 0, w.n_at_limit, c.jbt < 0 ? 1 : 0, 0, 0, w.recorded);
    EXPECT_EQ(mslot(a, c.kept_slot).value, c.m[static_cast<std::size_t>(c.kept_slot - 6)]) << c.what;
    const auto console = cap.console.lines();
    EXPECT_EQ(console, std::vector<std::string>{" => Imaginary moment of atom Mn1 kept as it is: no perpendicular solution in "
                                                "this cycle"})
        << c.what;
    for (const std::string& l : console) EXPECT_EQ(l.find("nan"), std::string::npos);
  }
}

TEST_F(MagWrite, SphericalPerpendicularRuleSetsThePhi) {
  const int a = magnetic_phase(-1, 90.0f);
  rs.phase[1].Hel = 1;
  const std::array<float, 6> m = {2.0f, 30.0f, 60.0f, 1.0f, 50.0f, 100.0f};
  for (int k = 0; k < 6; ++k) mslot(a, 6 + k).value = m[static_cast<std::size_t>(k)];
  move(a, 7, 1, 1.0f, 0.0f, 0.05f);
  cycle_work w(32);
  mag_write(1, 1, 0, w.n_at_limit, 1, 0, 0, w.recorded);
  const double cot = [](double d) { return std::cos(d * M_PI / 180) / std::sin(d * M_PI / 180); }(100.0) *
                     std::cos(60.0 * M_PI / 180) / std::sin(60.0 * M_PI / 180);
  EXPECT_NEAR(mslot(a, 10).value, 30.0 + std::acos(-cot) * 180.0 / M_PI, 1e-4);
  // Beyond 90 degrees apart: theta_i = theta + 90 and phi_i = phi.
  mslot(a, 11).value = 170.0f;
  mag_write(1, 1, 0, w.n_at_limit, 1, 0, 0, w.recorded);
  EXPECT_FLOAT_EQ(mslot(a, 11).value, 150.0f);
  EXPECT_FLOAT_EQ(mslot(a, 10).value, 30.0f);
}

TEST_F(MagWrite, MomentSizeAndItsDeviationAgreeWithNumericPropagation) {
  const int a = magnetic_phase(1);
  rs.Rpa = 1;
  const std::array<float, 3> m = {1.2f, -0.8f, 2.5f};
  for (int k = 0; k < 3; ++k) mslot(a, 6 + k).value = m[static_cast<std::size_t>(k)];
  move(a, 6, 1, 1.0f, 0.0f, 0.05f);
  move(a, 7, 2, -1.0f, 0.0f, 0.08f);
  move(a, 8, 3, 2.0f, 0.0f, 0.03f);
  pp::RJAC(1, 3) = pp::RJAC(3, 1) = 0.0004f;  // a correlation
  report_capture cap;
  cycle_work w(32);
  mag_write(1, 1, 0, w.n_at_limit, 0, 1, 1, w.recorded);
  const double cb = std::cos(110.0 * M_PI / 180.0);
  auto size = [&](const std::array<double, 3>& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + 2 * cb * v[0] * v[2]);
  };
  const std::array<double, 3> v = {m[0], m[1], m[2]};
  std::array<double, 3> g{};
  for (std::size_t k = 0; k < 3; ++k) {
    auto up = v, dn = v;
    up[k] += 1e-6;
    dn[k] -= 1e-6;
    g[k] = (size(up) - size(dn)) / 2e-6;
  }
  // C(i, j) = m_i RJAC(n_i, n_j) m_j.
  const double C[3][3] = {{0.0025, 0.0, 0.0004 * 2.0}, {0.0, 0.0064, 0.0}, {0.0004 * 2.0, 0.0, 0.0009 * 4.0}};
  double var = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) var += g[static_cast<std::size_t>(i)] * C[i][j] * g[static_cast<std::size_t>(j)];
  const auto rpa = cap.rpa.lines();
  ASSERT_EQ(rpa.size(), 2u);
  const auto values = numbers_of(rpa[0], 9), sigmas = numbers_of(rpa[1], 9);
  EXPECT_NEAR(values[3], size(v), 1e-5);
  EXPECT_NEAR(sigmas[3], std::sqrt(var), 1e-5);
  EXPECT_EQ(rpa[0].substr(0, 9), "MOMR Mn1 ");
}

// The integer deviation fields of the summary's moment line, in order
// Mx, My, Mz (1000 sigma), M and MPhas (10000 sigma): the integer part of the
// single-precision product, so that a deviation held as the root of its
// variance (0.02 from 0.0004) is not shown one below.
TEST_F(MagWrite, SummaryDeviationFieldsAreNotOneBelow) {
  struct field_case {
    int slot;
    float sigma;
    std::size_t field;
    const char* shown;
  } cases[] = {
      {6, 0.02f, 0, " 20"},    {6, 0.02f, 3, " 200"},  // M along a: sigma(M) = sigma(Mx)
      {7, 0.005f, 1, "  5"},   {8, 0.0199f, 2, " 19"},  // a genuine 19.9 stays 19
      {12, 0.0011f, 4, "  11"}, {8, 1.5f, 2, "***"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + " " + std::to_string(c.sigma));
    const int a = magnetic_phase(1);
    mslot(a, 6).value = 2.0f;
    move(a, c.slot, 1, 1.0f, 0.0f, c.sigma);
    report_capture cap;
    cycle_work w(32);
    mag_write(1, 1, 0, w.n_at_limit, 0, 0, 1, w.recorded);
    const auto sum = cap.sum.lines();
    const auto line = std::find_if(sum.begin(), sum.end(), [](const std::string& l) { return l.starts_with(" Mn1 "); });
    ASSERT_NE(line, sum.end());
    std::vector<std::string> fields;
    for (std::size_t open = line->find('('); open != std::string::npos; open = line->find('(', open + 1))
      fields.push_back(line->substr(open + 1, line->find(')', open) - open - 1));
    ASSERT_EQ(fields.size(), 5u) << *line;
    EXPECT_EQ(fields[c.field], c.shown) << *line;
  }
}

TEST_F(MagWrite, SphericalComponentsAndDeviationsAgreeWithNumericPropagation) {
  const int a = magnetic_phase(-1);
  const std::array<float, 3> m = {3.0f, 40.0f, 65.0f};
  for (int k = 0; k < 3; ++k) mslot(a, 6 + k).value = m[static_cast<std::size_t>(k)];
  move(a, 6, 1, 1.0f, 0.0f, 0.2f);
  move(a, 7, 2, 1.0f, 0.0f, 5.0f);
  move(a, 8, 3, 1.0f, 0.0f, 3.0f);
  report_capture cap;
  cycle_work w(32);
  mag_write(1, 1, 0, w.n_at_limit, 1, 0, 1, w.recorded);
  const crystal_types::crystal_cell_type& cell = rs.phase[1].phase_cell;
  // Components along the unit cell vectors of the Cartesian moment: the
  // Cartesian vector solved for them on the unit cell vectors (the columns of
  // Cr_Orth_cel over the cell lengths).
  auto components = [&](const std::array<double, 3>& s) {
    const double M = s[0], phi = s[1] * M_PI / 180, th = s[2] * M_PI / 180;
    const std::array<double, 3> v = {M * std::sin(th) * std::cos(phi), M * std::sin(th) * std::sin(phi), M * std::cos(th)};
    // The unit axes are upper triangular in this frame (x along a): back
    // substitution.
    std::array<std::array<double, 3>, 3> E{};
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) E[i][j] = cell.Cr_Orth_cel[i][j] / cell.cell[j];
    std::array<double, 3> r{};
    for (int i = 2; i >= 0; --i) {
      double t = v[static_cast<std::size_t>(i)];
      for (std::size_t j = static_cast<std::size_t>(i) + 1; j < 3; ++j) t -= E[static_cast<std::size_t>(i)][j] * r[j];
      r[static_cast<std::size_t>(i)] = t / E[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)];
    }
    return r;
  };
  const std::array<double, 3> s = {m[0], m[1], m[2]}, sig = {0.2, 5.0, 3.0};
  const auto comp = components(s);
  std::array<double, 3> var{};
  for (std::size_t k = 0; k < 3; ++k) {
    auto up = s, dn = s;
    up[k] += 1e-4;
    dn[k] -= 1e-4;
    const auto cu = components(up), cd = components(dn);
    for (std::size_t i = 0; i < 3; ++i) var[i] += std::pow((cu[i] - cd[i]) / 2e-4 * sig[k], 2);
  }
  // The summary's component line: 6 blanks, then value(deviation) x 3.
  const auto sum = cap.sum.lines();
  ASSERT_GE(sum.size(), 2u);
  std::string line = sum.back();
  for (char& ch : line)
    if (ch == '(' || ch == ')') ch = ' ';
  const auto v = numbers_of(line, 0);
  ASSERT_EQ(v.size(), 6u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(v[2 * i], comp[i], 1e-3);
    EXPECT_NEAR(v[2 * i + 1], std::sqrt(var[i]), 1e-3);
  }
}

TEST_F(MagWrite, AtomsAndImaginaryLinesThatAreLeftOut) {
  const int a = magnetic_phase(1);
  rs.phase[1].atom_block_kind = 2;
  rs.phase[1].Nvk = 1;
  rs.phase[1].k_equiv_minus_k[1] = 1;
  rs.atom(a).Vek[0] = 1;
  const int b = add_atom(1, "O1", "O", {0.3f, 0.3f, 0.3f}, 0.5f, 1.0f, 0);
  const int c = add_atom(1, "O2", "O", {0.4f, 0.3f, 0.3f}, 0.5f, 1.0f, 2);
  mslot(a, 6).value = 1.0f;
  move(a, 6, 1, 1.0f, 0.5f, 0.05f);
  for (int atom : {b, c}) refine(mslot(atom, 6), 1, 1.0f);
  report_capture cap;
  cycle_work w(32);
  mag_write(3, 1, 0, w.n_at_limit, 0, 1, 1, w.recorded);
  EXPECT_FLOAT_EQ(mslot(a, 6).value, 1.5f);
  EXPECT_EQ(mslot(b, 6).value, 0.0f);
  EXPECT_EQ(mslot(c, 6).value, 0.0f);
  for (const std::string& l : cap.out.lines()) {
    EXPECT_EQ(l.find("O1"), std::string::npos);
    EXPECT_EQ(l.find("Imag."), std::string::npos);  // k equivalent to -k
  }
  // The same atom on a vector not equivalent to its opposite shows it.
  rs.phase[1].k_equiv_minus_k[1] = 0;
  report_capture again;
  mag_write(3, 1, 0, w.n_at_limit, 0, 1, 1, w.recorded);
  int imaginary = 0;
  for (const std::string& l : again.out.lines()) imaginary += l.find("-> Imag. components") != std::string::npos;
  EXPECT_EQ(imaginary, 1);
}

TEST_F(MagWrite, HelixFloorsAndPhaseInUnitsOfTwoPi) {
  const int a = magnetic_phase(-1);
  rs.phase[1].Hel = 2;
  mslot(a, 6).value = 0.5f;
  move(a, 6, 1, 1.0f, -0.5f, 0.01f);  // Mr -> 0: raised to the floor
  mslot(a, 9).value = 350.0f;
  move(a, 9, 2, 1.0f, 20.0f, 0.01f);  // phi -> 370 -> 10
  cycle_work w(32);
  mag_write(1, 1, 0, w.n_at_limit, 1, 0, 0, w.recorded);
  EXPECT_FLOAT_EQ(mslot(a, 6).value, 0.0001f);
  EXPECT_FLOAT_EQ(mslot(a, 7).value, 0.0001f);
  EXPECT_FLOAT_EQ(mslot(a, 9).value, 10.0f);
  // The magnetic phase of a crystal-axis phase is kept in 0..1 (its sign kept).
  const int b = magnetic_phase(1);
  mslot(b, 12).value = 0.9f;
  move(b, 12, 1, 1.0f, 0.35f, 0.01f);
  mag_write(1, 1, 0, w.n_at_limit, 0, 0, 0, w.recorded);
  EXPECT_NEAR(mslot(b, 12).value, 0.25f, 1e-6f);
}

TEST_F(MagWrite, MomentRestraintStatistics) {
  magnetic_phase(1);
  rs.phase[1].moment_constraints = {{"Mn", 4.0f, 0.1f}};
  rs.phase[1].restraint_stats[pp::moment_restraints] = {12.5f, 0.354f, 1};
  rs.chi2_current = 2.0f;
  rs.chi2_weighted_sum = 500.0f;
  report_capture cap;
  cycle_work w(32);
  mag_write(0, 1, 0, w.n_at_limit, 0, 1, 1, w.recorded);
  const std::vector<std::string> block = {"",
                                          " => Slack Constraints(mag):",
                                          "         Sum{W(Mobs-Mcal)**2}/ 1 =    12.5         SM/S2 =     0.05000",
                                          "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =    25.0    ",
                                          "    S2=     Sum{w(yobs-ycal)**2} =    500.    ",
                                          "   Rms=Sqrt{Sum[Mobs-Mcal]**2/ 1}=    0.3540"};
  const auto out = cap.out.lines(), sum = cap.sum.lines();
  ASSERT_GE(out.size(), block.size());
  EXPECT_EQ(std::vector<std::string>(out.end() - static_cast<long>(block.size()), out.end()), block);
  ASSERT_GE(sum.size(), block.size());
  EXPECT_EQ(std::vector<std::string>(sum.end() - static_cast<long>(block.size()), sum.end()), block);
}

}  // namespace
