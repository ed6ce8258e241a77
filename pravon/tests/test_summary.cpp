// The summary analysis: the verdict cases, the effective number of
// reflections on a fixture, the expected Rp of the seeded simulation against
// scipy's Poisson distribution, and the golden .sum block and .rpa records.
#include <gtest/gtest.h>

#include <fstream>

#include "TSLB_random.h"
#include "fortio.h"
#include "fout1.h"
#include "least_squares_support.h"
#include "output_files_support.h"
#include "reflections_mod.h"

namespace {

using namespace least_squares_test;
namespace pp = pravon_params;
namespace sa = summary_analysis;

TEST(SummaryVerdict, Cases) {
  const std::string very_good = " => Your refinement seems to be very good!";
  const std::string rather_good = " => Your refinement seems to be rather good!";
  const std::string improved = " => Your refinement could still be improved!";
  const std::string check = " => Please, check carefully what are you doing!";
  const std::string not_high = " => Your Chi-square is NOT HIGH but the model could be improved";
  const std::string low = " => Chi-square is LOW but the HIGH R-Bragg factor can be due to";
  const std::string systematic = "  Reduced Chi-square  TOO HIGH, the model is probably good but";
  const std::string shape = "  Try to improve the peak shape model!";
  const std::string too_low = "  Reduced Chi-square  TOO LOW, probably the standard deviations";
  const std::string eclectic = "  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint";
  struct {
    float chi2, rb;
    int warnings;
    float eclectic;
    std::vector<std::string> present, absent;
  } cases[] = {
      {2.0f, 4.0f, 0, 10.0f, {very_good}, {rather_good, improved, check}},
      {4.0f, 4.0f, 0, 10.0f, {rather_good}, {very_good, improved}},
      {12.0f, 6.0f, 0, 10.0f, {systematic, shape}, {very_good, rather_good, improved, not_high, low}},
      {12.0f, 4.0f, 0, 10.0f, {systematic}, {shape}},
      {2.0f, 10.0f, 0, 10.0f, {low}, {not_high}},
      {2.0f, 20.0f, 0, 10.0f, {not_high}, {low}},
      {2.0f, 4.0f, 4, 10.0f, {check}, {very_good, rather_good, improved}},
      {3.0f, 4.0f, 0, 10.0f, {improved}, {very_good, rather_good}},
      {0.5f, 4.0f, 0, 10.0f, {too_low}, {very_good}},  // one warning: no "very good"
      {4.0f, 4.0f, 0, 2.0f, {eclectic, rather_good}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("chi2 " + std::to_string(c.chi2) + " R_B " + std::to_string(c.rb));
    const sa::verdict_type v = sa::verdict(c.chi2, c.rb, c.warnings, false, c.eclectic);
    for (const std::string& l : c.present) EXPECT_NE(std::find(v.lines.begin(), v.lines.end(), l), v.lines.end()) << l;
    for (const std::string& l : c.absent) EXPECT_EQ(std::find(v.lines.begin(), v.lines.end(), l), v.lines.end()) << l;
  }
  // The preferred-orientation question counts as a warning.
  EXPECT_EQ(sa::verdict(2.0f, 4.0f, 0, true, 10.0f).warnings, 1);
}

class Summary : public pravon_test::scratch_test {};

void seed_generator(int value) {
  const std::vector<int32_t> seed(static_cast<std::size_t>(random_gener::uniform_seed_size()), value);
  random_gener::uniform_put_seed(seed);
}

// A pattern of n points with counts y_i = 20 + 480 (i mod 7)/6 of variance
// y_i, YC = Y, and three reflections of one phase: a pair 0.6 FWHM apart
// and one alone.
void summary_pattern(int n) {
  fresh_run_points(1, 1, 16, n + 8, 16);
  output_files_test::constant_step_pattern(1, n, 10.0f, 0.02f);
  pp::pattern_state& pat = rs.pattern[1];
  for (int i = 1; i <= n; ++i) {
    pp::Y(i, 1) = 20.0f + 480.0f * static_cast<float>(i % 7) / 6.0f;
    pp::VAR(i, 1) = pp::Y(i, 1);
    pp::YC(i, 1) = pp::Y(i, 1);
    pp::KR(i, 1) = 1 + static_cast<std::int64_t>(rs.MaxREFLT) * 3;
    pat.pattern_statistics.all.sum_yobs += pp::Y(i, 1);
    pat.pattern_statistics.all.sum_ynet += pp::Y(i, 1) - 10.0f;
  }
  pat.pattern_statistics.all.rp = 5.0f;
  pat.pattern_statistics.all.rp_net = 6.0f;
  pat.pattern_statistics.all.chi2 = 2.0f;
  pat.pattern_statistics.scor = 1.5f;
  const float pos[] = {20.0f, 20.06f, 30.0f};
  const int h[] = {1, 2, 3};
  for (int r = 1; r <= 3; ++r) {
    pp::IREFS(r, 1) = reflections_mod::pack_code(1, 1, h[r - 1], 0, 0);
    pp::refs(r, 1, 1) = 0.1f;
    pp::refs(r, 2, 1) = pos[r - 1];
    pp::refs(r, 4, 1) = 1.5406f / (2.0f * std::sin(pos[r - 1] * 0.00872665f));
  }
  rs.phase_pattern[1][1].n_refl = 3;
  rs.phase_pattern[1][1].phase_volume_terms[1] = 160.0f;
  // Refined: a global zero, a profile U and an atom's B (intensity).
  rs.n_refined = 3;
  pat.pattern_params[1].number = 1;
  rs.phase_pattern[1][1].prof_param[3].number = 2;
  rs.phase[1].Nat = 1;
  rs.atom[1].atom_param[4].number = 3;
}

TEST_F(Summary, ExpectedRpAgainstPoisson) {
  const test_fixture::keyed_rows rows = test_fixture::load_keyed_rows("summary/expected_rp.txt");
  const int n = static_cast<int>(rows.find("pattern")->second[0]);
  summary_pattern(n);
  phase_values chi2{}, rb{}, rf{}, io{};
  io[1] = 1000.0f;
  seed_generator(7);
  fortio::capture_output sum(8);
  summarize(1, 1, 3, chi2, rb, rf, io);
  float rp = -1.0f;
  for (const std::string& l : sum.lines())
    if (l.rfind("  Expected Rp (background uncorrected): ", 0) == 0) rp = std::stof(l.substr(40, 8));
  EXPECT_NEAR(rp, rows.find("expected_rp")->second[0], 0.08 * rows.find("expected_rp")->second[0]);
}

// The effective numbers (the pair counts once at p = 1, twice at 1/2 and
// 1/4), the classes of the refined parameters and the whole block, golden,
// with the .rpa records.
TEST_F(Summary, BlockAndRecords) {
  summary_pattern(1000);
  rs.Rpa = 1;
  phase_values chi2{}, rb{}, rf{}, io{};
  chi2[1] = 12.0f;
  rb[1] = 4.0f;
  rf[1] = 3.0f;
  io[1] = 1000.0f;
  seed_generator(7);
  fortio::capture_output sum(8), rpa(2);
  summarize(1, 1, 3, chi2, rb, rf, io);
  EXPECT_EQ(io[1], 1.0f);
  const std::vector<std::string> r = rpa.lines();
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(r[1], "REFL     3    2.00    3.00    3.00");
  EXPECT_EQ(r[2], "REFP     1    1    1");
  output_files_test::compare_golden("summary/block.sum", sum.lines());
  output_files_test::compare_golden("summary/block.rpa", r);
}

}  // namespace
