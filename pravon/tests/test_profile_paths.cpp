// The two fast constant-wavelength paths give, within their modes, what the
// general path gives (YC, every point's derivatives, the normal matrix); and
// what each leaves out.
#include <gtest/gtest.h>

#include <cstring>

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

// Without derivatives a pattern is summed reflection by reflection over
// each one's window: its values are those of the refinement's sum point by
// point, to the bit, on every path, for the profiles that sum evaluates
// (axial asymmetry and the asymmetry correction below AsyLim), with an
// excluded region and with or without the points that no reflection reaches.
TEST_F(Paths, ValuesWithoutDerivativesAreTheRefinementSumsToTheBit) {
  struct row {
    int mode, code1, code2;
    bool exclude;
    int eval_all;
  };
  const row rows[] = {{0, 0, 1, false, 1}, {0, 2, 3, true, 1}, {0, 4, 5, false, 0}, {0, 7, 12, true, 0},
                      {0, 11, 5, false, 1}, {5, 7, 5, true, 1}, {5, 12, 5, false, 1}, {10, 7, 7, true, 0}};
  for (const row& c : rows) {
    exclude = c.exclude;
    eval_all_points = c.eval_all;
    job = 0;
    const std::vector<float> summed = run(c.mode, c.code1, c.code2).yc;
    job = 2;
    const std::vector<float> values = run(c.mode, c.code1, c.code2).yc;
    ASSERT_EQ(values.size(), summed.size());
    int differ = 0, nonzero = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      differ += std::memcmp(&values[i], &summed[i], sizeof(float)) != 0;
      nonzero += values[i] != 0.0f;
    }
    EXPECT_EQ(differ, 0) << "mode " << c.mode << ", profiles " << c.code1 << " and " << c.code2;
    EXPECT_GT(nonzero, static_cast<int>(values.size()) / 4) << c.code1 << " " << c.code2;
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
