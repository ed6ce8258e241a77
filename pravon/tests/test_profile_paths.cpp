// The two fast constant-wavelength paths give, within their modes, what the
// general path gives (YC, every point's derivatives, the normal matrix); and
// what each leaves out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "fcal1_detail.h"
#include "profile_test_support.h"

namespace {

using namespace profile_test;

const std::string case_path = std::string(TESS_DATA_DIR) + "/pravon/profile/two_phases.case";

struct run_result {
  std::vector<float> yc;
  std::vector<std::vector<float>> deriv;
  std::vector<float> rjac, vx;
};

class Paths : public pravon_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    ASSERT_TRUE(fortio::open(7, "job.out", fortio::file_status::replace).ok());
  }
  // The case with profiles code1, code2 and a set of refined parameters,
  // calculated in calculation mode `mode`.
  run_result run(int mode, int code1, int code2) {
    load_case(case_path);
    rs().phase_pattern[1][1].Npr = code1;
    rs().phase_pattern[2][1].Npr = code2;
    auto& p = pat();
    p.Job = job;
    p.Bkpos = 50.0f;
    p.eval_all_points = eval_all_points;
    if (exclude) {
      p.Nex = 1;
      p.LowT(1) = 40.0f;
      p.HighT(1) = 43.0f;
    }
    for (int ph = 1; ph <= 2; ++ph) {  // the right half of profile 11
      slot(ph, ps::Ur).value = 0.04f;
      slot(ph, ps::Ur + 2).value = 0.03f;
      slot(ph, ps::Ur + 3).value = 0.3f;
    }
    slot(1, ps::S_L).value = 0.01f;  // profiles 7 and 12 with axial asymmetry below AsyLim
    slot(1, ps::D_L).value = 0.02f;
    int n = 0;
    for (int ph = 1; ph <= 2; ++ph)
      for (int s : {ps::Scale, ps::U, ps::V, ps::W, ps::X, ps::Y, ps::Shape1, ps::GauSiz, ps::Asy1, ps::Asy2, ps::Bov,
                    ps::Cell, ps::Cell + 2, ps::S_L, ps::D_L}) {
        ++n;
        refine(slot(ph, s), n, n % 4 == 0 ? -1.0f : 1.0f);
      }
    refine(global(gs::Zero), ++n);
    refine(global(gs::SyCos), ++n);
    refine(global(gs::Bkg), ++n);
    polynomial_background();
    for (int i = 1; i <= p.NPTS; ++i) {
      pp::Y(i, 1) = 100.0f + 3.0f * static_cast<float>(i % 7);
      pp::VAR(i, 1) = 100.0f;
    }
    pp::calc_mode_table[1] = mode;
    if (before_cycle) before_cycle();
    cycle(true);
    run_result r;
    for (int i = 1; i <= p.NPTS; ++i) r.yc.push_back(pp::YC(i, 1));
    for (int a = 1; a <= n; ++a) {
      r.vx.push_back(pp::VX(a));
      for (int b = a; b <= n; ++b) r.rjac.push_back(pp::RJAC(a, b));
    }
    r.deriv = derivatives();
    return r;
  }
  int job = 0, eval_all_points = 1;
  bool exclude = false;
  std::function<void()> before_cycle;
  // The Bragg sums of the last calculation's reflections summed at every
  // point by the plain sum of the path of mode (no terms kept from point to
  // point), without derivatives.
  std::vector<float> plain_sums(int mode) {
    using profile_calc::calc_path;
    const calc_path path = mode == 1 || mode == 5 ? calc_path::fast : mode >= 10 ? calc_path::pseudo_voigt
                                                                                 : calc_path::general;
    auto& p = pat();
    p.Job = 2;
    const std::int64_t m = rs().MaxREFLT;
    for (int i = 1; i <= p.NPTS; ++i) {
      const std::int64_t k = pp::KR(i, 1);
      if (k == m) continue;
      p.point_first_refl = static_cast<int>(k % m);
      p.point_last_refl = static_cast<int>((k / m) % m);
      if (p.point_first_refl == 0 || p.point_last_refl == 0) {
        if (p.eval_all_points == 0) continue;
        p.point_first_refl = 0;
      }
      profile_calc::sum_point(i, 1, pp::TXV(i, 1), path);
    }
    std::vector<float> yc;
    for (int i = 1; i <= p.NPTS; ++i) yc.push_back(pp::YC(i, 1));
    return yc;
  }
  static void expect_same(const std::vector<float>& a, const std::vector<float>& b, const char* what) {
    ASSERT_EQ(a.size(), b.size());
    float top = 0.0f;
    for (float v : b) top = std::max(top, std::abs(v));
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-5f * top) << what << " " << i;
  }
  static void expect_same(const run_result& fast, const run_result& general) {
    expect_same(fast.yc, general.yc, "YC");
    expect_same(fast.vx, general.vx, "VX");
    expect_same(fast.rjac, general.rjac, "RJAC");
    for (std::size_t i = 0; i < fast.deriv.size(); ++i) expect_same(fast.deriv[i], general.deriv[i], "DERIV");
  }
};

TEST_F(Paths, FastPathOfPlainPhasesEqualsTheGeneralPath) {
  for (auto codes : {std::pair{7, 5}, std::pair{12, 5}}) {
    const run_result general = run(0, codes.first, codes.second);
    const run_result fast = run(5, codes.first, codes.second);
    expect_same(fast, general);
  }
}

TEST_F(Paths, PseudoVoigtPathEqualsTheGeneralPath) {
  const run_result general = run(0, 7, 7);
  const run_result pv = run(10, 7, 7);
  expect_same(pv, general);
}

// A calculation finds each reflection's terms and window once and, without
// derivatives, sums reflection by reflection over the windows: the sums are
// those of the plain sum of every point (each of its reflections found again
// and tested against its window there), to the bit, with derivatives and
// without, on every path, for the profiles it evaluates (axial asymmetry and
// the asymmetry correction below AsyLim), with an excluded region, with or
// without the points that no reflection reaches, and with points out of
// order (where no window is taken).
TEST_F(Paths, SumsOfACalculationAreThoseOfThePlainSumOfEveryPoint) {
  struct row {
    int mode, code1, code2;
    bool exclude;
    int eval_all;
    bool out_of_order;
  };
  const row rows[] = {{0, 0, 1, false, 1, false}, {0, 2, 3, true, 1, false},  {0, 4, 5, false, 0, false},
                      {0, 7, 12, true, 0, false}, {0, 11, 5, false, 1, false}, {5, 7, 5, true, 1, false},
                      {5, 12, 5, false, 1, false}, {10, 7, 7, true, 0, false}, {0, 7, 5, false, 1, true}};
  for (const row& c : rows) {
    const std::string what = "mode " + std::to_string(c.mode) + ", profiles " + std::to_string(c.code1) + " and " +
                             std::to_string(c.code2);
    exclude = c.exclude;
    eval_all_points = c.eval_all;
    if (c.out_of_order) before_cycle = [] { pp::TXV(700, 1) = pp::TXV(1500, 1); };
    for (int j : {0, 2}) {
      job = j;
      const std::vector<float> yc = run(c.mode, c.code1, c.code2).yc;
      const std::vector<float> plain = plain_sums(c.mode);
      ASSERT_EQ(yc.size(), plain.size());
      int differ = 0, nonzero = 0;
      for (std::size_t i = 0; i < yc.size(); ++i) {
        differ += std::memcmp(&yc[i], &plain[i], sizeof(float)) != 0;
        nonzero += yc[i] != 0.0f;
      }
      EXPECT_EQ(differ, 0) << what << ", Job " << j;
      EXPECT_GT(nonzero, static_cast<int>(yc.size()) / 4) << what;
    }
    before_cycle = {};
  }
}

// The normal equations of a calculation (the points' terms added a batch of
// points at a time) are those of every point summed and added one after
// the other, to the bit: with the points that no reflection reaches (whose
// derivatives are mostly 0), with an excluded region, and with a last batch
// that is not full.
TEST_F(Paths, NormalEquationsOfACalculationAreThoseOfPointAfterPoint) {
  struct row {
    int mode, code1, code2;
    bool exclude;
  };
  const row rows[] = {{0, 7, 12, true}, {0, 11, 5, false}, {5, 7, 5, false}, {10, 7, 7, true}};
  for (const row& c : rows) {
    exclude = c.exclude;
    job = 0;
    const run_result batched = run(c.mode, c.code1, c.code2);
    const int n = rs().n_refined;
    for (int a = 1; a <= n; ++a) {
      pp::VX(a) = 0.0f;
      for (int b = 1; b <= n; ++b) pp::RJAC(a, b) = 0.0f;
    }
    const std::int64_t m = rs().MaxREFLT;
    int points = 0;
    for (int i = 1; i <= pat().NPTS; ++i) {
      const std::int64_t k = pp::KR(i, 1);
      if (k == m) continue;
      pat().point_first_refl = static_cast<int>(k % m);
      pat().point_last_refl = static_cast<int>((k / m) % m);
      if (pat().point_first_refl == 0 || pat().point_last_refl == 0) pat().point_first_refl = 0;
      using profile_calc::calc_path;
      profile_calc::sum_point(i, 1, pp::TXV(i, 1),
                              c.mode == 5 ? calc_path::fast : c.mode >= 10 ? calc_path::pseudo_voigt
                                                                           : calc_path::general);
      ++points;
    }
    ASSERT_NE(points % profile_calc::normal_batch::points, 0);
    std::vector<float> rjac, vx;
    for (int a = 1; a <= n; ++a) {
      vx.push_back(pp::VX(a));
      for (int b = a; b <= n; ++b) rjac.push_back(pp::RJAC(a, b));
    }
    const std::string what = "mode " + std::to_string(c.mode) + ", profiles " + std::to_string(c.code1) + " and " +
                             std::to_string(c.code2);
    ASSERT_EQ(rjac.size(), batched.rjac.size());
    EXPECT_EQ(std::memcmp(rjac.data(), batched.rjac.data(), rjac.size() * sizeof(float)), 0) << what;
    EXPECT_EQ(std::memcmp(vx.data(), batched.vx.data(), vx.size() * sizeof(float)), 0) << what;
    EXPECT_NE(batched.rjac[0], 0.0f) << what;
  }
}

// What the fast paths leave out: a special reflection's shift and the phase
// zero (both paths), the hkl-dependent shift and the satellite's vector (the
// path of plain phases).
TEST_F(Paths, WhatTheFastPathsLeaveOut) {
  const auto positions = [&](int mode, const std::function<void()>& set) {
    load_case(case_path);
    pat().Job = 2;
    rs().phase_pattern[1][1].Npr = 7;
    rs().phase_pattern[2][1].Npr = 7;
    set();
    pp::calc_mode_table[1] = mode;
    cycle(true);
    std::vector<float> pos;
    for (int r = 1; r <= 28; ++r) pos.push_back(pp::refs(r, 2, 1));
    return pos;
  };
  const auto special = [&] {
    pp::spec_ref(1, 1) = 1;
    pp::ICOD(1, 1) = ps::SpecialRefl;
    slot(phase_of_entry(1), ps::SpecialRefl + 2).value = 0.05f;
  };
  const auto satellite = [&] {
    const int ph = phase_of_entry(1);
    rs().phase[ph].Nvk = 1;
    rs().phase[ph].phase_kvectors[1][3].value = 0.1f;
    pp::IHKL(1, 1) = 1;
  };
  const auto none = [] {};
  const auto base = positions(0, none);
  for (int mode : {5, 10}) {
    EXPECT_FLOAT_EQ(positions(mode, special)[0], base[0]) << mode;
    EXPECT_NE(positions(0, special)[0], base[0]);
  }
  EXPECT_FLOAT_EQ(positions(5, satellite)[0], base[0]);
  EXPECT_NE(positions(10, satellite)[0], base[0]);
}

}  // namespace
