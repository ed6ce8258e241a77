// The corrections of the observed data: the profile divided by the
// correction function of the .cor file (the incident-spectrum form against
// numpy), and the user variances interpolated in the .wgt table (against
// numpy interp), with their listing lines and check files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "setup_test_support.h"

namespace {

namespace pp = pravon_params;
namespace wo = write_out_mod;
using pravon_test::write_file;
using setup_test::ref;
using setup_test::refs;

// Runs the two corrections on small patterns held in the global arrays Y and VAR and compares the
// values left there. Each test lays out points with grid, fills the counts and variances, then
// calls corr_prof or corr_variances, which work in place, so the inputs must be set again before a
// result can be compared with fresh data. The variance tests also write the table file first and
// afterwards read the end of the listing and the check files. Indices into the pattern arrays
// start at 1.
class Corrections : public setup_test::setup_case {};

TEST_F(Corrections, PolynomialOfOneCoefficientScalesTheProfile) {
  pp::pattern_state& t = grid(1, {10.0f, 20.0f}, true);
  t.cor_function = 1;
  t.n_cor = 1;
  t.cor_c[1] = 2.0f;
  // cor_x holds the standard deviation of the coefficient with the same index.
  t.cor_x[1] = 0.5f;
  pp::Y(1, 1) = 100.0f;
  pp::VAR(1, 1) = 100.0f;
  pp::Y(2, 1) = 50.0f;
  pp::VAR(2, 1) = 60.0f;
  wo::corr_prof(1);
  EXPECT_FLOAT_EQ(pp::Y(1, 1), 50.0f);
  // The new variance is VAR/f² plus sigma² over the uncorrected count: with f = 2 and sigma = 0.5
  // this is 100/4 + 0.25/100. Using the corrected count of 50 would double the second term.
  EXPECT_FLOAT_EQ(pp::VAR(1, 1), 25.0f + 0.25f / 100.0f);
  EXPECT_FLOAT_EQ(pp::Y(2, 1), 25.0f);
  EXPECT_FLOAT_EQ(pp::VAR(2, 1), 15.0f + 0.25f / 50.0f);
}

TEST_F(Corrections, IncidentSpectrumMatchesNumpy) {
  // Each reference row holds x, the count, its variance, then the expected count and variance
  // after the correction.
  const std::vector<std::vector<double>> pts = refs("spectrum_point");
  std::vector<float> x;
  for (const auto& r : pts) x.push_back(static_cast<float>(r[0]));
  pp::pattern_state& t = grid(1, x, false);
  const std::vector<double> c = ref("spectrum_coef"), s = ref("spectrum_sigma");
  t.cor_function = 2;
  t.n_cor = static_cast<int>(c.size());
  for (std::size_t k = 0; k < c.size(); ++k) {
    t.cor_c[k + 1] = static_cast<float>(c[k]);
    t.cor_x[k + 1] = static_cast<float>(s[k]);
  }
  for (std::size_t i = 0; i < pts.size(); ++i) {
    pp::Y(static_cast<int>(i) + 1, 1) = static_cast<float>(pts[i][1]);
    pp::VAR(static_cast<int>(i) + 1, 1) = static_cast<float>(pts[i][2]);
  }
  wo::corr_prof(1);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    // Tolerances are relative to the expected value, and ten times wider for the variance than for
    // the count.
    EXPECT_NEAR(pp::Y(static_cast<int>(i) + 1, 1), pts[i][3], 1e-5 * std::fabs(pts[i][3])) << x[i];
    EXPECT_NEAR(pp::VAR(static_cast<int>(i) + 1, 1), pts[i][4], 1e-4 * std::fabs(pts[i][4])) << x[i];
  }
}

TEST_F(Corrections, ZeroFunctionAndZeroCountsDoNotDivide) {
  pp::pattern_state& t = grid(1, {1.0f, 2.0f, 3.0f}, true);
  t.cor_function = 1;
  t.n_cor = 2;
  t.cor_c[1] = -2.0f;  // f = -2 + 2x: 0 at the first point
  t.cor_c[2] = 2.0f;
  t.cor_x[1] = 1.0f;
  for (int i = 1; i <= 3; ++i) {
    pp::Y(i, 1) = 10.0f;
    pp::VAR(i, 1) = 10.0f;
  }
  // A zero count at a point where f is not zero (f = -2 + 2 x 3 = 4) tests the other division, the
  // one by the count.
  pp::Y(3, 1) = 0.0f;
  wo::corr_prof(1);
  // Where f is 0 the point is left whole, count and variance alike.
  EXPECT_EQ(pp::Y(1, 1), 10.0f);
  EXPECT_EQ(pp::VAR(1, 1), 10.0f);
  EXPECT_FLOAT_EQ(pp::Y(2, 1), 5.0f);
  EXPECT_FLOAT_EQ(pp::VAR(2, 1), 10.0f / 4.0f + 1.0f / 10.0f);
  EXPECT_EQ(pp::Y(3, 1), 0.0f);
  // With a zero count the sigma²/count term is dropped and VAR/f² = 10/16 remains.
  EXPECT_FLOAT_EQ(pp::VAR(3, 1), 10.0f / 16.0f);
  // An unknown form leaves the profile alone.
  t.cor_function = 3;
  wo::corr_prof(1);
  // Another division by f = 2 would have given 2.5.
  EXPECT_FLOAT_EQ(pp::Y(2, 1), 5.0f);
}

class Variances : public setup_test::setup_case {
 protected:
  void SetUp() override {
    setup_case::SetUp();
    open_listings();
    // This name makes data.wgt the pattern's own table; tests that write no such file see
    // corr_var.wgt looked for instead.
    pravon_inout::pattern_data_file[1] = "data";
  }
  // The layout is a header line, a line with the type of scattering variable and the multiplier,
  // then one abscissa and value per row.
  static void write_table(const std::string& file, int itype, float fact) {
    std::string s = "variance table\n" + std::to_string(itype) + " " + std::to_string(fact) + "\n";
    for (const auto& r : refs("var_table")) s += std::to_string(r[0]) + " " + std::to_string(r[1]) + "\n";
    write_file(file, s);
  }
  static std::vector<std::string> tail(std::size_t n) {
    const std::vector<std::string> l = listing();
    // The clamp to the listing's size keeps the start iterator valid when fewer than n lines
    // exist; the caller then gets a shorter vector.
    return std::vector<std::string>(l.end() - static_cast<long>(std::min(n, l.size())), l.end());
  }
};

TEST_F(Variances, InterpolatedBetweenSquaresInBothScatteringVariables) {
  // s = 1/d of 2theta data at lambda 1 and of time-of-flight data (s = Dtt1/t,
  // which falls along the points): every point finds its own interval.
  const std::vector<std::vector<double>> want = refs("var_interp");
  for (const int uni : {0, 1}) {
    SCOPED_TRACE(uni);
    std::vector<float> x;
    for (const auto& r : want)
      x.push_back(uni == 0 ? static_cast<float>(2.0 * std::asin(r[0] / 2.0) * 57.29577951308232)
                           : static_cast<float>(10000.0 / r[0]));
    pp::pattern_state& t = grid(1, x, false);
    t.Uni = uni;
    t.lambda1 = 1.0f;
    t.pattern_params[2].value = 10000.0f;  // Dtt1
    // Refilled on each pass, since the previous one left corrected variances behind.
    for (int i = 1; i <= t.NPTS; ++i) pp::VAR(i, 1) = 1000.0f;
    write_table("data.wgt", 2, 2.0f);
    variances::corr_variances(1, t.NPTS);
    for (int i = 1; i <= t.NPTS; ++i)
      EXPECT_NEAR(pp::VAR(i, 1), 1000.0f - 2.0 * want[static_cast<std::size_t>(i - 1)][1], 2e-3) << x[i - 1];
  }
  // These are the lines of the last pass, the time-of-flight one.
  EXPECT_EQ(tail(8), (std::vector<std::string>{
                         "", " => File for modifying variances => data.wgt",
                         " => Variances are modified according to Var= Var(statistics) - fact * corr ",
                         "    Where corr is interpolated between the SQUARES of the given values ",
                         " => Header: variance table", "    Multiplier factor:     2.0000", "    Scattering variable: s=1/d ",
                         " => Points keeping the statistical variance (Var - fact * corr <= 0):        0"}));
  // Still seven lines after two passes, so the check files are rewritten, not appended to.
  EXPECT_EQ(pravon_test::file_lines("test_var.xy").size(), 7u);
  EXPECT_EQ(pravon_test::file_lines("test_var2.xy").size(), 7u);
}

TEST_F(Variances, NonPositiveCorrectedVariancesKeepTheirStatistics) {
  pp::pattern_state& t = grid(1, {0.2f, 0.5f, 1.0f, 1.7f, 2.5f}, false);
  t.Uni = 0;
  pp::VAR(1, 1) = 2.0f;      // 2 - 1 x 2.25 < 0: kept
  pp::VAR(2, 1) = 10.0f;     // 10 - 1 = 9
  pp::VAR(3, 1) = 10.0f;
  pp::VAR(4, 1) = 10.0f;     // beyond the table: corr 0
  pp::VAR(5, 1) = 10.0f;
  write_table("corr_var.wgt", 0, 1.0f);
  variances::corr_variances(1, t.NPTS);
  EXPECT_EQ(pp::VAR(1, 1), 2.0f);
  EXPECT_FLOAT_EQ(pp::VAR(2, 1), 9.0f);
  EXPECT_EQ(pp::VAR(4, 1), 10.0f);
  // Only the first point counts: the one beyond the table also keeps its variance, but 10 - 0 is
  // positive.
  EXPECT_EQ(tail(1)[0], " => Points keeping the statistical variance (Var - fact * corr <= 0):        1");
  // The columns are x, the statistical variance, the interpolated corr and the variance finally
  // used.
  EXPECT_EQ(pravon_test::file_lines("test_var.xy")[0],
            "             0.20000             2.00000             2.25000             2.00000");
}

TEST_F(Variances, FilesThatCannotServeLeaveTheVariances) {
  grid(1, {0.3f, 0.4f}, false);
  pp::VAR(1, 1) = 5.0f;
  variances::corr_variances(1, 2);
  EXPECT_EQ(tail(4), (std::vector<std::string>{"", " => WARNING: File corr_var.wgt, for correcting variances, not found!",
                                               " => WARNING: corrected variances are not used!", ""}));
  // Four rows stand before the line that does not parse and one after it; this is reported as too
  // few points, not as a read error.
  write_file("data.wgt", "header\n0 1.0\n0.2 1\n0.3 1\n0.4 1\n0.5 1\nnot a row\n0.6 1\n");
  variances::corr_variances(1, 2);
  EXPECT_EQ(tail(4), (std::vector<std::string>{"", " => WARNING: too small number of points in file => data.wgt",
                                               " => WARNING: corrected variances are not used!", ""}));
  write_file("data.wgt", "header\n");
  variances::corr_variances(1, 2);
  EXPECT_EQ(tail(3)[0], " => WARNING: error reading file => data.wgt");
  // One check covers all three refusals, as nothing resets the variance between them.
  EXPECT_EQ(pp::VAR(1, 1), 5.0f);
  // Energy-dispersive data: the report and the check files, no correction.
  pp::pattern_state& e = grid(1, {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}, false);
  e.Uni = 2;
  write_table("data.wgt", 1, 1.0f);
  variances::corr_variances(1, 6);
  // This is still the 5 set at the start, so the test also relies on grid leaving VAR as it was.
  EXPECT_EQ(pp::VAR(1, 1), 5.0f);
  EXPECT_EQ(tail(2)[0], "    Scattering variable: T.O.F. ");
  EXPECT_EQ(pravon_test::file_lines("test_var.xy").size(), 6u);
}

}  // namespace
