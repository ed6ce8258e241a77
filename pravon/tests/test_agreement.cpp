// The agreement factors of a pattern (chisq1, calc_rfac, write_r_factors)
// against a numpy recomputation of a small pattern with excluded regions and
// background-only points (tools/make_least_squares_reference.py); the
// Durbin-Watson limits and expected value; undefined statistics; golden
// lines of the listing, summary and refined-parameter file.
#include <gtest/gtest.h>

#include <cmath>

#include "frfact.h"
#include "least_squares_support.h"

namespace {

using namespace least_squares_test;
namespace pp = pravon_params;

// A pattern of n points from Thmin in equal steps, every point reached by a
// reflection, no excluded region.
void plain_pattern(int n, float thmin = 10.0f, float step = 0.1f) {
  // At least 16 points are asked for even when the pattern has 3 or 4; NPTS below holds the true
  // number and the loop fills just those.
  fresh_run_points(1, 1, 16, std::max(n, 16));
  pp::pattern_state& pat = rs.pattern[1];
  pat.NPTS = n;
  pat.const_step = 1;
  pat.Thmin = thmin;
  pat.Step = step;
  pat.Thmax = thmin + step * static_cast<float>(n - 1);
  pat.Nex = 0;
  for (int i = 1; i <= n; ++i) {
    pp::TXV(i, 1) = thmin + step * static_cast<float>(i - 1);
    pp::KR(i, 1) = 1 + rs.MaxREFLT;
    // Unit variances keep weighting out of the tests that set no VAR of their own.
    pp::VAR(i, 1) = 1.0f;
  }
  // The statistics take these stored counts as they stand, so code that changes KR has to set them
  // again, as fixture_pattern does.
  pat.points_in_range = pat.points_with_peaks = n;
  // Tests that pass cycle 1 or 2 stay short of this last cycle, so chisq1 writes no scor lines for
  // them.
  rs.NCY = 5;
}

// The fixture's pattern: 60 points, two excluded regions, background-only
// points; 3 refined parameters.
void fixture_pattern(const test_fixture::keyed_rows& rows) {
  const auto head = rows.find("pattern")->second;
  const int n = static_cast<int>(head[0]);
  plain_pattern(n, static_cast<float>(head[1]), static_cast<float>(head[2]));
  rs.n_refined = static_cast<int>(head[3]);
  pp::pattern_state& pat = rs.pattern[1];
  auto [eb, ee] = rows.equal_range("excluded");
  for (auto it = eb; it != ee; ++it) {
    const int k = static_cast<int>(it->second[0]);
    pat.LowT(k) = static_cast<float>(it->second[1]);
    pat.HighT(k) = static_cast<float>(it->second[2]);
    // The rows carry their own region number, so the largest one seen is the count and the rows
    // may come in any order.
    pat.Nex = std::max(pat.Nex, k);
  }
  int in_range = 0, with_peaks = 0;
  auto [b, e] = rows.equal_range("point");
  for (auto it = b; it != e; ++it) {
    const auto& v = it->second;
    const int i = static_cast<int>(v[0]);
    pp::TXV(i, 1) = static_cast<float>(v[1]);
    pp::Y(i, 1) = static_cast<float>(v[2]);
    pp::YC(i, 1) = static_cast<float>(v[3]);
    pp::BK(i, 1) = static_cast<float>(v[4]);
    pp::VAR(i, 1) = static_cast<float>(v[5]);
    const int kind = static_cast<int>(v[6]);
    // Kind 0 is a point in range with background alone, kind 1 one with reflections, kind 2 one
    // out of range. With MaxREFLT = 100 the codes are 0, 302 and 100. The first count below takes
    // kinds 0 and 1, the second kind 1 alone.
    pp::KR(i, 1) = kind == 0 ? 0 : kind == 1 ? 2 + 3 * rs.MaxREFLT : rs.MaxREFLT;
    in_range += kind != 2;
    with_peaks += kind == 1;
  }
  pat.points_in_range = in_range;
  pat.points_with_peaks = with_peaks;
}

// The order is that of a reference row after its leading point count: value k here is compared
// with ref[k + 1]. A field added or moved here needs the same change in the rows.
std::vector<double> fields(const pp::agreement_family& f) {
  return {f.sum_abs_diff, f.sum_yobs, f.sum_ycalc, f.sum_w_yobs2, f.sum_w_diff2, f.sum_ynet, f.sum_w_ynet2,
          f.deviance, f.deviance_correction, f.dw, f.rp, f.rwp, f.rexp, f.chi2, f.rp_net, f.rwp_net, f.rexp_net,
          f.chi2_net, f.dev_star, f.dw_exp, f.gof_nsigma};
}

fortio::one_based<std::string, pp::NPATT> labels() {
  fortio::one_based<std::string, pp::NPATT> l;
  l.fill("L.S.");
  return l;
}

class Agreement : public pravon_test::scratch_test {};

TEST_F(Agreement, BothFamiliesAndScorAgreeWithNumpy) {
  const auto rows = fixture("agreement.txt");
  fixture_pattern(rows);
  // The capture has to open before chisq1, which writes the scor lines itself.
  report_capture cap;
  chisq1(1, rs.NCY, 0);
  calc_rfac(1);
  // rexp_net and chi2_net are completed when the lines are written.
  write_r_factors(1, 0, 0, rs.NCY, labels(), 4);
  const pp::pattern_statistics_type& st = rs.pattern[1].pattern_statistics;
  for (const auto& [family, f] : {std::pair{"all", &st.all}, std::pair{"bragg", &st.bragg}}) {
    const auto ref = rows.find(family)->second;
    // The row starts with the number of points of its family. The std::string on one side makes ==
    // compare text instead of pointers.
    EXPECT_EQ(ref[0], family == std::string("all") ? rs.pattern[1].points_in_range : rs.pattern[1].points_with_peaks);
    const auto got = fields(*f);
    for (std::size_t k = 0; k < got.size(); ++k)
      EXPECT_TRUE(near_rel(got[k], ref[k + 1], 2e-5, 1e-6)) << family << " field " << k + 1;
    EXPECT_EQ(f->zero_sum, 0);
    EXPECT_EQ(f->no_freedom, 0);
  }
  EXPECT_TRUE(near_rel(st.scor, rows.find("scor")->second[0], 2e-5));
  // The scor lines: one in the summary, the block in the listing.
  EXPECT_EQ(cap.sum.lines(), std::vector<std::string>{" => Scor:    1.0473"});
  const auto out = cap.out.lines();
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out[1], "   Standard deviations have to be multiplied by:    1.0473");
  EXPECT_EQ(out[3], "   (correlated residuals) See references:");
}

TEST_F(Agreement, ScorOnlyInTheLastCycleOrTheFinalCalculation) {
  const auto rows = fixture("agreement.txt");
  fixture_pattern(rows);
  report_capture cap;
  chisq1(1, 2, 0);
  EXPECT_TRUE(cap.sum.lines().empty());
  EXPECT_TRUE(cap.out.lines().empty());
  // A nonzero third argument marks the final calculation, which brings the scor line although
  // cycle 2 of 5 is not the last.
  chisq1(1, 2, 123);
  EXPECT_EQ(cap.sum.lines().size(), 1u);
}

TEST_F(Agreement, FamiliesCoincideWhenEveryPointHasBraggContributions) {
  plain_pattern(20);
  for (int i = 1; i <= 20; ++i) {
    // Against a calculated total of 60 + 40 = 100 the residuals run 1, 2, 0, so the families are
    // not equal merely by being zero.
    pp::Y(i, 1) = 100.0f + static_cast<float>(i % 3);
    pp::YC(i, 1) = 60.0f;
    pp::BK(i, 1) = 40.0f;
    pp::VAR(i, 1) = pp::Y(i, 1);
  }
  rs.n_refined = 2;
  chisq1(1, 1, 0);
  calc_rfac(1);
  EXPECT_EQ(fields(rs.pattern[1].pattern_statistics.all), fields(rs.pattern[1].pattern_statistics.bragg));
}

TEST_F(Agreement, DevianceTermsAtZeroCountsAndZeroCalculatedValues) {
  plain_pattern(3);
  // The points are one without counts, one without a calculated value and an ordinary one. With BK
  // at 0 the calculated total is ycb itself.
  const float y[] = {0.0f, 5.0f, 4.0f}, ycb[] = {10.0f, 0.0f, 2.0f};
  for (int i = 1; i <= 3; ++i) {
    pp::Y(i, 1) = y[i - 1];
    pp::YC(i, 1) = ycb[i - 1];
    pp::BK(i, 1) = 0.0f;
  }
  chisq1(1, 1, 0);
  const pp::agreement_family& f = rs.pattern[1].pattern_statistics.all;
  // Only the third point has a logarithm; the correction leaves out only
  // the zero calculated value.
  EXPECT_NEAR(f.deviance, 2.0 * (4.0 * std::log(2.0) - 2.0), 1e-5);
  // Points 1 and 3 add 1/10 and 1/2, which gives 0.6 / 6 = 0.1; point 2 has no reciprocal.
  EXPECT_NEAR(f.deviance_correction, (1.0 / 10.0 + 1.0 / 2.0) / 6.0, 1e-7);
}

TEST_F(Agreement, DurbinWatsonOfAlternatingAndSlowResiduals) {
  struct dw_case {
    const char* what;
    double (*residual)(int);
    double low, high;
  } cases[] = {
      {"alternating", [](int i) { return i % 2 == 0 ? 1.0 : -1.0; }, 3.9, 4.0},
      {"slowly varying", [](int i) { return std::sin(i * 0.01); }, 0.0, 0.01},
  };
  // The statistic is the sum of squared differences of neighbouring residuals over the sum of
  // squared residuals. Alternating signs give 399 x 4 / 400 = 3.99; the slow sine changes by at
  // most 0.01 a point and gives about 0.0001.
  for (const auto& c : cases) {
    plain_pattern(400);
    for (int i = 1; i <= 400; ++i) {
      pp::YC(i, 1) = 100.0f;
      pp::BK(i, 1) = 0.0f;
      pp::Y(i, 1) = static_cast<float>(100.0 + c.residual(i));
    }
    chisq1(1, 1, 0);
    const float dw = rs.pattern[1].pattern_statistics.all.dw;
    EXPECT_GE(dw, c.low) << c.what;
    EXPECT_LE(dw, c.high) << c.what;
  }
}

TEST_F(Agreement, ExpectedDurbinWatsonOfHillAndFlack) {
  plain_pattern(16);
  // Replaces the count of the 16 points laid down, so the formula is tested at N = 1000 without
  // laying 1000 points.
  rs.pattern[1].points_in_range = 1000;
  rs.n_refined = 20;
  for (int i = 1; i <= 16; ++i) pp::Y(i, 1) = 10.0f;
  chisq1(1, 1, 0);
  calc_rfac(1);
  // N - 1 = 999, N - P = 980 and N + 2 = 1002, which gives 2 (1.01939 - 0.09762) = 1.8435, the
  // plain number of the next check.
  EXPECT_NEAR(rs.pattern[1].pattern_statistics.all.dw_exp, 2.0 * (999.0 / 980.0 - 3.0902 / std::sqrt(1002.0)), 1e-6);
  EXPECT_NEAR(rs.pattern[1].pattern_statistics.all.dw_exp, 1.8435, 5e-5);
}

TEST_F(Agreement, ExcludedRegionRunsFromTheNearestPointOfItsLowLimitToThatOfItsHigh) {
  // Points i = 1..40 at 10 + 0.1 (i - 1) with Y = i; index(x) = trunc((x -
  // 10)/0.1 + 1.5).
  struct region_case {
    float low, high;
    std::vector<int> excluded;
  } cases[] = {
      {13.04f, 13.26f, {31, 32, 33, 34}},
      {12.96f, 13.04f, {31}},
      {13.0f, 13.1f, {31, 32}},
      {8.0f, 9.0f, {}},      // below the first point
      {8.0f, 10.12f, {1, 2}},  // from below the first point
  };
  // For 13.04 to 13.26 the indices are trunc(30.4 + 1.5) = 31 and trunc(32.6 + 1.5) = 34. For 8 to
  // 9 both fall below 1 and nothing is left out.
  for (const auto& c : cases) {
    plain_pattern(40);
    for (int i = 1; i <= 40; ++i) pp::Y(i, 1) = static_cast<float>(i);
    // plain_pattern sets Nex to 0 in each pass, so the region has to be declared after it.
    rs.pattern[1].Nex = 1;
    rs.pattern[1].LowT[1] = c.low;
    rs.pattern[1].HighT[1] = c.high;
    chisq1(1, 1, 0);
    // 1 + 2 + ... + 40 = 820. As Y = i, an excluded point takes its own number off: leaving out 31
    // to 34 gives 690.
    double expected = 820.0;
    for (int i : c.excluded) expected -= i;
    EXPECT_DOUBLE_EQ(rs.pattern[1].pattern_statistics.all.sum_yobs, expected) << c.low << " .. " << c.high;
  }
}

TEST_F(Agreement, UndefinedStatisticsStandAtZeroWithOneListingLine) {
  struct undefined_case {
    const char* what;
    int points, refined;
    float y;
    const char* line;
  } cases[] = {
      {"N <= P", 4, 4, 10.0f,
       " => Undefined, printed as 0: Rexp Chi2 Rexp(net) Chi2(net) Dev* DW-exp N-sigma (N-P <= 0)"},
      {"no counts", 6, 1, 0.0f,
       " => Undefined, printed as 0: Rp Rwp Rp(net) Rwp(net) DW Rexp Chi2 Rexp(net) Chi2(net) (a sum in the "
       "denominator is 0)"},
  };
  for (const auto& c : cases) {
    plain_pattern(c.points);
    rs.n_refined = c.refined;
    for (int i = 1; i <= c.points; ++i) {
      pp::Y(i, 1) = c.y;
      // Half the counts leaves residuals in the first case; in the second case every value is 0
      // and the denominators vanish.
      pp::YC(i, 1) = c.y * 0.5f;
      pp::BK(i, 1) = 0.0f;
    }
    // A new capture for each case, so the matching lines counted below are those of this case.
    report_capture cap;
    chisq1(1, 1, 0);
    calc_rfac(1);
    // Has to run before fields is read, because it completes two of the values tested for being
    // finite.
    write_r_factors(1, 1, 1, 1, labels(), 4);
    for (const pp::agreement_family* f : {&rs.pattern[1].pattern_statistics.all, &rs.pattern[1].pattern_statistics.bragg})
      for (double v : fields(*f)) EXPECT_TRUE(std::isfinite(v)) << c.what;
    const pp::agreement_family& f = rs.pattern[1].pattern_statistics.all;
    EXPECT_EQ(f.rexp, 0.0f) << c.what;
    EXPECT_EQ(f.chi2, 0.0f) << c.what;
    int found = 0;
    for (const std::string& l : cap.out.lines()) found += l == c.line;
    EXPECT_EQ(found, 2) << c.what;  // once per family
  }
}

TEST_F(Agreement, GoldenLinesOfListingSummaryAndRefinedParameterFile) {
  const auto rows = fixture("agreement.txt");
  fixture_pattern(rows);
  rs.Rpa = 1;
  rs.condition_number = 1234.5f;
  chisq1(1, 1, 0);
  calc_rfac(1);
  // Opened after chisq1 and calc_rfac, so the golden files hold the lines of write_r_factors
  // alone.
  report_capture cap;
  write_r_factors(1, 1, 1, 3, labels(), 4);
  expect_golden("r_factors.out", cap.out.lines());
  expect_golden("r_factors.sum", cap.sum.lines());
  expect_golden("r_factors.rpa", cap.rpa.lines());
  expect_golden("r_factors.console", cap.console.lines());
}

TEST_F(Agreement, ReportFilesFollowTheirFlags) {
  const auto rows = fixture("agreement.txt");
  fixture_pattern(rows);
  chisq1(1, 1, 0);
  calc_rfac(1);
  {
    // The statistics are computed once, above; the two blocks differ in the flags, and each has a
    // capture of its own.
    rs.Rpa = 0;  // no refined-parameter file
    report_capture cap;
    write_r_factors(1, 1, 1, 1, labels(), 4);
    EXPECT_TRUE(cap.rpa.lines().empty());
    EXPECT_FALSE(cap.sum.lines().empty());
  }
  {
    // Rpa is on, yet the 0 passed as third argument keeps the refined-parameter file empty along
    // with the summary.
    rs.Rpa = 1;  // listing only: no summary, no records, no N-sigma line
    report_capture cap;
    write_r_factors(1, 1, 0, 1, labels(), 4);
    EXPECT_TRUE(cap.sum.lines().empty());
    EXPECT_TRUE(cap.rpa.lines().empty());
    for (const std::string& l : cap.out.lines()) EXPECT_EQ(l.find("N-sigma"), std::string::npos);
    EXPECT_EQ(cap.console.lines().size(), 4u);  // R-Factors, Expected, two conventional lines
  }
}

}  // namespace
