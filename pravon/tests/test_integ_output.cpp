// The agreement factors of integrated data against their definitions
// (tools/make_integ_output_reference.py), the guards of empty sums and of a
// chi-squared without degrees of freedom, the listing lines; the merge of
// equivalent reflections against numpy and cctbx; the simulated intensity
// file read back.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "TSLB_reflct_util.h"
#include "integ_test_support.h"

namespace {

using namespace integ_test;

struct output_case {
  std::string name;
  int sub = 0, iwg = 0, flipping = 0, nref = 0;
  float rmub = 0, rmuc = 0, chi2_before = 0;
  std::vector<double> obs, expect;
};
struct output_reference {
  float scale1 = 0, scale2 = 0, half = 0, meanvar = 0;
  std::vector<std::vector<double>> refl;
  std::vector<output_case> cases;
  std::vector<double> merge;
  std::vector<std::vector<double>> uniques;
};

const output_reference& reference() {
  static const output_reference ref = [] {
    output_reference r;
    std::ifstream in(std::string(TESS_DATA_DIR) + "/pravon/integ/output_reference.txt");
    EXPECT_TRUE(in.good());
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream is(line);
      std::string key, w;
      is >> key;
      std::vector<double> v;
      if (key == "scales") {
        is >> r.scale1 >> r.scale2 >> w >> r.half >> w >> r.meanvar;
        continue;
      }
      if (key == "case") {
        output_case c;
        is >> c.name >> c.sub >> c.iwg >> c.rmub >> c.rmuc >> c.chi2_before >> c.flipping >> c.nref;
        r.cases.push_back(c);
        continue;
      }
      for (double x; is >> x;) v.push_back(x);
      if (key == "refl") r.refl.push_back(v);
      if (key == "obs") r.cases.back().obs = v;
      if (key == "expect") r.cases.back().expect = v;
      if (key == "merge") r.merge = v;
      if (key == "unique") r.uniques.push_back(v);
    }
    return r;
  }();
  return ref;
}

void load_case(const output_case& c) {
  const output_reference& ref = reference();
  start();
  phase(1, {4, 4, 4, 90, 90, 90}, "P 1");
  auto& ph = rs().phase[1];
  auto& pps = rs().phase_pattern[1][1];
  ph.Nvk = 2;
  ph.int_data_subkind = c.sub;
  ph.int_data_kind = c.flipping ? 2 : 0;
  ph.int_chi2 = c.chi2_before;
  ph.int_mean_variance = ref.meanvar;
  ph.n_int_refl = static_cast<int>(ref.refl.size());
  rs().pattern[1].Iwg = c.iwg;
  pps.Rmub = c.rmub;
  pps.Rmuc = c.rmuc;
  pps.prof_param[ps::scale_slot(1)].value = ref.scale1;
  pps.prof_param[ps::scale_slot(2)].value = ref.scale2;
  pps.prof_param[ps::x_Lambda_2].value = ref.half;
  // The refined parameters of the phase: the degrees of freedom of chi-squared.
  for (int k = 0; k < c.nref; ++k) pps.prof_param(60 + k).number = k + 1;
  rs().n_refined = c.nref;
  const auto& o = c.obs;
  ph.int_sum_f = static_cast<float>(o[0]);
  ph.int_sum_f2 = static_cast<float>(o[1]);
  ph.int_nobs = static_cast<int>(o[2]);
  ph.int_sum_f_fund = static_cast<float>(o[3]);
  ph.int_sum_f2_fund = static_cast<float>(o[4]);
  ph.int_sum_f_sat = static_cast<float>(o[5]);
  ph.int_sum_f2_sat = static_cast<float>(o[6]);
  for (std::size_t j = 0; j < ref.refl.size(); ++j) {
    const auto& e = ref.refl[j];
    const int r = index_of(static_cast<int>(j) + 1);
    pp::IREFS(r, 1) = reflections_mod::pack_code(1, 1, static_cast<int>(e[0]), static_cast<int>(e[1]), static_cast<int>(e[2]));
    pp::IHKL(r, 1) = static_cast<int>(e[3]);
    pp::FOBS(r, 1) = static_cast<float>(e[4]);
    pp::SIGM(r, 1) = static_cast<float>(e[5] >= 1e-8 ? e[5] : 0.001);
    pp::FF(r, 1) = static_cast<float>(e[6]);
    pp::CORR(r, 1) = static_cast<float>(e[7]);
    pp::ICOD(r, 1) = static_cast<int>(e[8]);
    reflections_mod::half_lambda_ff(r, 1) = static_cast<float>(e[9]);
    reflections_mod::half_lambda_corr(r, 1) = static_cast<float>(e[10]);
  }
}

// The number after a label in lines of the listing or the message window.
double value_after(const std::vector<std::string>& lines, const std::string& label) {
  for (const std::string& l : lines) {
    const std::size_t at = l.find(label);
    if (at != std::string::npos) return std::stod(l.substr(at + label.size()));
  }
  ADD_FAILURE() << "no line " << label;
  return 0.0;
}

class integ_output : public pravon_test::scratch_test, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(integ_output, factors_follow_their_definitions) {
  const output_case& c = reference().cases[GetParam()];
  load_case(c);
  const auto window = run_captured([] { reflections_mod::integ_output(1, 1, 0); });
  const auto& e = c.expect;  // RF RF2 RF2w of all, fundamental, satellite; chi2
  const double tol = 1.5e-3;
  EXPECT_NEAR(value_after(window, "RF2 -factor : "), e[1], tol);
  EXPECT_NEAR(value_after(window, "RF2w-factor : "), e[2], tol);
  EXPECT_NEAR(value_after(window, "RF  -factor : "), e[0], tol);
  EXPECT_NEAR(value_after(window, "Chi2(Intens): "), e[9], tol);
  EXPECT_NEAR(value_after(window, "RF2-satellites : "), e[7], tol);
  EXPECT_NEAR(value_after(window, "RF -satellites : "), e[6], tol);
  EXPECT_NEAR(rs().phase_pattern[1][1].RF2, e[1], 1e-4 * e[1]);
  EXPECT_NEAR(rs().phase[1].int_chi2, e[9], 1e-4 * e[9] + 1e-7);
  // The final listing: both files, and the fundamental and satellite factors.
  load_case(c);
  run_captured([] { reflections_mod::integ_output(1, 1, 1); });
  fortio::flush(8);
  for (const auto& lines : {listing(), pravon_test::file_lines("job.sum")}) {
    EXPECT_NEAR(value_after(lines, "RF2 - fundamental reflections: "), e[4], tol);
    EXPECT_NEAR(value_after(lines, "RF  - fundamental reflections: "), e[3], tol);
    EXPECT_NEAR(value_after(lines, "RF2w- fundamental reflections: "), e[5], tol);
    EXPECT_NEAR(value_after(lines, "RF2w- satellite   reflections: "), e[8], tol);
    EXPECT_NEAR(value_after(lines, "Chi2(Intens): "), e[9], tol);
  }
}

INSTANTIATE_TEST_SUITE_P(cases, integ_output, ::testing::Range<std::size_t>(0, reference().cases.size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return reference().cases[info.param].name; });

class integ_listing : public pravon_test::scratch_test {};

// Nothing observed: every factor and chi-squared is 0, nothing is undefined,
// and chi-squared stays off the weights of the next pass.
TEST_F(integ_listing, empty_sums_give_zero_factors) {
  load_case(reference().cases[0]);
  auto& ph = rs().phase[1];
  ph.int_sum_f = ph.int_sum_f2 = 0.0f;
  ph.int_nobs = 0;
  rs().phase_pattern[1][1].Rmub = 1.0e6f;
  const auto window = run_captured([] { reflections_mod::integ_output(1, 1, 0); });
  for (const char* label : {"RF2 -factor : ", "RF2w-factor : ", "RF  -factor : ", "Chi2(Intens): "})
    EXPECT_EQ(value_after(window, label), 0.0) << label;
  EXPECT_EQ(ph.int_chi2, 0.0f);
}

// The reflection lines of a twinned crystal: the member of the group with
// its calculated value, the closing line with the group's sum; the excluded
// one marked; the bad-reflection file and the .prf lines.
TEST_F(integ_listing, reflection_lines_of_groups_and_exclusions) {
  load_case(reference().cases[1]);
  rs().pattern[1].Prf = 1;
  run_captured([] { reflections_mod::integ_output(1, 1, 1); });
  const auto out = listing();
  // 1.1 (100 x 0.95 + 0.05 x 10 x 0.9): the first line's calculated value.
  EXPECT_TRUE(has_line(out, "   1   0   0   0     1             " + fortio::edit("F13.4", 1.1f * (100.0f * 0.95f + 0.05f * 9.0f))));
  EXPECT_TRUE(has_line(out, "   2   1   0   0     0                    0.0000        0.0000")) << "the excluded one";
  EXPECT_TRUE(has_line(out, " Excl"));
  fortio::flush(17);
  const auto prf = pravon_test::file_lines("job.prf");
  ASSERT_GE(prf.size(), 2u);
  EXPECT_EQ(prf[1], " Sinthet/lamb       Gobs        Gcal    DIF/Sigma       DIF    h   k   l");
  // Each reflection line fills the header's 72 columns: (F12.5, 4F12.2, 3I4).
  ASSERT_GT(prf.size(), 2u);
  for (std::size_t i = 2; i < prf.size(); ++i) {
    EXPECT_EQ(prf[i].size(), prf[1].size()) << prf[i];
    float s = 0, g[4] = {};
    int hkl[3] = {};
    EXPECT_TRUE(fortio::read_str(prf[i], "(F12.5,4F12.2,3I4)", s, g[0], g[1], g[2], g[3], hkl[0], hkl[1], hkl[2]).ok());
  }
  EXPECT_TRUE(std::filesystem::exists("job_bad_refl.hkl"));
}

// ---------------------------------------------------------------- merge
class merge : public pravon_test::scratch_test {};

TEST_F(merge, statistics_match_numpy_and_cctbx) {
  start();
  phase(1, {4, 4, 6, 90, 90, 90}, "P 4/m m m");
  rs().pattern[1].Job = 1;
  copy_fixture("pravon/integ/merge.fou", "job.fou", false);
  fortio::open(9, "job.fou", fortio::file_status::old);
  reflections_mod::merge_reflections(9, 1);
  fortio::close(9);
  const auto lines = pravon_test::file_lines("job.mrg");
  const auto& m = reference().merge;  // read, uniques, equivalents, R-int, R-w, mean sigma, cctbx R-int
  EXPECT_EQ(static_cast<int>(value_after(lines, " => Number of reflections read               : ")), static_cast<int>(m[0]));
  EXPECT_EQ(static_cast<int>(value_after(lines, " => Number of valid independent   reflections: ")), static_cast<int>(m[1]));
  EXPECT_EQ(static_cast<int>(value_after(lines, " => Number of equivalent          reflections: ")), static_cast<int>(m[2]));
  EXPECT_NEAR(value_after(lines, " => R-internal for equivalent reflections (%): "), m[3], 0.006);
  EXPECT_NEAR(value_after(lines, " => R-internal for equivalent reflections (%): "), m[6], 0.006) << "cctbx";
  EXPECT_NEAR(value_after(lines, " => R-weighted for equivalent reflections (%): "), m[4], 0.006);
  EXPECT_NEAR(value_after(lines, " => Average sigfob  equivalent reflections   : "), m[5], 0.006);
  // The Fourier file now holds the unique reflections with their means.
  const auto fou = pravon_test::file_lines("job.fou");
  ASSERT_EQ(fou.size(), reference().uniques.size());
  for (std::size_t u = 0; u < fou.size(); ++u) {
    std::array<int, 3> h{};
    float fo = 0, fc = 0, phi = 0;
    ASSERT_TRUE(fortio::read_str(fou[u], "(3i4,2f14.8,f12.4)", h, fo, fc, phi).ok());
    // The first member names the group: one of the equivalents (ties of s
    // come in either order).
    const auto& e = reference().uniques[u];
    const std::array<int, 3> want{static_cast<int>(e[0]), static_cast<int>(e[1]), static_cast<int>(e[2])};
    EXPECT_TRUE(reflections_utilities::hkl_equivi(h, want, rs().phase[1].phase_spacegroup, true)) << u;
    EXPECT_NEAR(fo, e[3], 1e-4 * e[3]);
  }
}

// Friedel pairs of an acentric group merge for neutrons and stay apart for
// X-rays, and once apart they stay so for the run.
TEST_F(merge, friedel_pairs_stay_apart_for_x_rays) {
  const std::string text = "   1   0   2     10.000000      0.000000     12.000000      0.500000      0.200000\n"
                           "  -1   0  -2     10.000000      0.000000     13.000000      0.500000      0.200000\n";
  auto uniques_for = [&](int job) {
    start();
    phase(1, {4, 4, 6, 90, 90, 90}, "P 4");
    rs().pattern[1].Job = job;
    write_text("job.fou", text);
    fortio::open(9, "job.fou", fortio::file_status::old);
    reflections_mod::merge_reflections(9, 1);
    fortio::close(9);
    return static_cast<int>(value_after(pravon_test::file_lines("job.mrg"), " => Number of valid independent   reflections: "));
  };
  reflections_mod::reset_integrated_work();
  EXPECT_EQ(uniques_for(1), 1);
  EXPECT_EQ(uniques_for(0), 2);
  EXPECT_EQ(uniques_for(1), 2);
  reflections_mod::reset_integrated_work();  // the defaults of the next run
  EXPECT_EQ(uniques_for(1), 1);
}

}  // namespace
