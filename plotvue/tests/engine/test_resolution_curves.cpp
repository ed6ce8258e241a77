// The resolution widths and their curve files: the Caglioti width (the fit's own
// formula, Z/cos outside the root), the instrumental HG and HL of each kind and the TCH
// total width against numpy/scipy evaluations of the printed formulas, the Voigt integral
// breadth against scipy, the kinds that have no widths, the limits, and the files' layout.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_irf.h"
#include "pvu_resolution.h"
#include "realwin_headless.h"

namespace {

using plotvue_params::pv;
namespace res = pvu_resolution;
namespace fs = std::filesystem;

struct reference_row {
  float two_theta;
  double hg, hl, h;
};

std::map<std::string, std::vector<reference_row>> reference_widths() {
  std::ifstream in(std::string(PLOTVUE_DATA) + "/resolution/widths_reference.txt");
  std::map<std::string, std::vector<reference_row>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string curve;
    reference_row r{};
    is >> curve >> r.two_theta >> r.hg >> r.hl;
    if (curve != "beta") is >> r.h;
    rows[curve].push_back(r);
  }
  return rows;
}

void set_fit_uvwz(float u, float v, float w, float z) {
  cw_peak_fit::vs.pv[3] = u, cw_peak_fit::vs.pv[4] = v, cw_peak_fit::vs.pv[5] = w, cw_peak_fit::vs.pv[6] = z;
}

void set_my(std::array<float, 6> p) {
  pv.my_U = p[0], pv.my_V = p[1], pv.my_W = p[2], pv.my_X = p[3], pv.my_Y = p[4], pv.my_Z = p[5];
}

class ResolutionCurves : public plotvue_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    cw_peak_fit::vs = {};
    pv.Lecture_ok = true;
  }
  std::vector<std::string> boxes() const { return plotvue_test::transcript_lines_with("message_box"); }
  std::vector<std::string> lines_of(const std::string& file) const {
    std::istringstream in(read_file(file));
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
};

TEST_F(ResolutionCurves, WidthsEqualTheReferenceEvaluationsOfThePrintedFormulas) {
  const auto rows = reference_widths();
  ASSERT_EQ(rows.at("caglioti").size(), 151u);
  set_fit_uvwz(0.01f, -0.02f, 0.03f, 0.005f);
  for (const auto& r : rows.at("caglioti")) {
    float fwhm = 0;
    res::caglioti_formula(r.two_theta, fwhm);
    EXPECT_NEAR(fwhm, r.hg, 2e-6 * r.hg) << r.two_theta;
  }
  struct kind_case {
    int ireso;
    const char* curve;
    std::array<float, 6> params;
    double tolerance;  // relative; the TCH roots are found within 1e-6
  };
  pv.npts_IRF = 4;
  for (auto* a : {&pv.X_IRESO_4, &pv.HG_IRESO_4, &pv.HL_IRESO_4}) a->allocate(pvu_irf::max_table_rows);
  const float table[4][3] = {{10, 0.20f, 0.05f}, {50, 0.25f, 0.06f}, {90, 0.35f, 0.08f}, {130, 0.50f, 0.12f}};
  for (int i = 1; i <= 4; ++i)
    pv.X_IRESO_4(i) = table[i - 1][0], pv.HG_IRESO_4(i) = table[i - 1][1], pv.HL_IRESO_4(i) = table[i - 1][2];
  const kind_case kinds[] = {
      {-2, "-2", {0.01f, -0.02f, 0.03f, 0.0f, 0.0f, 0.005f}, 2e-6},
      {1, "1", {0.004f, -0.005f, 0.006f, 0.001f, 0.002f, 0.003f}, 2e-6},
      {-1, "-1", {0.01f, -0.02f, 0.03f, 0.2f, 0.002f, 0.0f}, 1e-5},
      {4, "4", {}, 2e-6},
  };
  for (const kind_case& k : kinds) {
    SCOPED_TRACE(k.curve);
    pv.IRESO = k.ireso;
    set_my(k.params);
    const auto& ref = rows.at(k.curve);
    ASSERT_EQ(ref.size(), 151u);
    for (const auto& r : ref) {
      float hg = 0, hl = 0;
      res::calcul_hg_hl(r.two_theta, hg, hl);
      EXPECT_NEAR(hg, r.hg, k.tolerance * r.hg + 1e-7) << r.two_theta;
      EXPECT_NEAR(hl, r.hl, k.tolerance * r.hl + 1e-7) << r.two_theta;
      EXPECT_NEAR(res::tch_fwhm(hg, hl), r.h, k.tolerance * r.h + 1e-7) << r.two_theta;
    }
  }
  EXPECT_TRUE(boxes().empty());
  for (const auto& r : rows.at("beta")) {
    float beta = 0;
    res::calcul_beta(static_cast<float>(r.two_theta), static_cast<float>(r.hg), beta);
    // The approximation of the breadth holds to about one per cent.
    EXPECT_NEAR(beta, r.hl, 1e-2 * r.hl) << r.two_theta << " " << r.hg;
  }
}

TEST_F(ResolutionCurves, KindsWithoutWidthsAndNegativeSquares) {
  struct failure_case {
    int ireso;
    std::array<float, 6> params;
    float two_theta;
    std::string message;
  };
  const failure_case cases[] = {
      {-2, {-0.01f, 0, 0.001f, 0, 0, 0}, 120, "! Square of HG negative: check U,V,W parameters !"},
      {1, {-0.01f, 0, 0.001f, 0, 0, 0}, 120, "! Square of HG negative: check U,V,W parameters !"},
      {-1, {-0.01f, 0, 0.001f, 0.3f, 0, 0}, 120, "! Square of H negative: check your U,V,W parameters !"},
      {-1, {0.01f, 0, 0.01f, 1.5f, 0, 0}, 40, "! Problem to solve the TCH equations !"},
      {4, {}, 40, "! No row in the resolution table: read an IRF file of IRESO 4 or 8 !"},
      {2, {0.01f, 0, 0.01f, 0, 0, 0}, 40, "! No instrumental widths for IRESO =  2: use IRESO -2, -1, 1, 4 or 8 !"},
      {0, {0.01f, 0, 0.01f, 0, 0, 0}, 40, "! No instrumental widths for IRESO =  0"},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ireso) + " " + c.message);
    realwin::headless::clear_transcript();
    pv.IRESO = c.ireso;
    pv.npts_IRF = 0;
    set_my(c.params);
    float hg = 5, hl = 7;
    res::calcul_hg_hl(c.two_theta, hg, hl);
    EXPECT_FLOAT_EQ(hg, -0.1f);
    const auto b = boxes();
    ASSERT_FALSE(b.empty());
    EXPECT_NE(b.back().find(c.message), std::string::npos) << b.back();
  }
  set_fit_uvwz(-0.01f, 0, 0.001f, 0.5f);
  float fwhm = 0;
  res::caglioti_formula(120, fwhm);
  EXPECT_FLOAT_EQ(fwhm, -0.1f);
}

TEST_F(ResolutionCurves, Limits) {
  struct limits_case {
    res::limits in, out;
  };
  const limits_case cases[] = {
      {{10, 10.5f}, {0, 179}}, {{50, 20}, {0, 179}}, {{0, 200}, {0, 179}},
      {{-200, 50}, {0, 50}},   {{-20, 60}, {-20, 60}}, {{0, 150}, {0, 150}},
  };
  for (const limits_case& c : cases) {
    res::limits l = c.in;
    res::correct_limits(l);
    EXPECT_FLOAT_EQ(l.min, c.out.min) << c.in.min << " " << c.in.max;
    EXPECT_FLOAT_EQ(l.max, c.out.max) << c.in.min << " " << c.in.max;
  }
}

TEST_F(ResolutionCurves, CagliotiFile) {
  set_my({0.01f, -0.02f, 0.03f, 0, 0, 0.005f});
  set_fit_uvwz(0.01f, -0.02f, 0.03f, 0.005f);
  ASSERT_TRUE(res::write_caglioti_file({0, 150}));
  const auto lines = lines_of("caglioti.xy");
  ASSERT_EQ(lines.size(), 3u + 151u);
  EXPECT_EQ(lines[0], "! Instrumental resolution fonction: U =  0.0100 V = -0.0200 W =  0.0300 Z =  0.0050");
  EXPECT_EQ(lines[1], "! Modified Caglioti formula: FWHM = SQRT(U*TAN2(theta) + V.TAN(theta) + W) + Z/cos(theta)");
  EXPECT_EQ(lines[2], "!    0.0   1.0 150.0");
  EXPECT_EQ(lines[3], "   0.00   0.1782");
  EXPECT_EQ(lines.back().substr(0, 8), " 150.00 ");
  // A negative start and a width that fails at the first angle.
  ASSERT_TRUE(res::write_caglioti_file({-20, 60}));
  EXPECT_EQ(lines_of("caglioti.xy")[3].substr(0, 8), " -20.00 ");
  set_fit_uvwz(-0.01f, 0, -0.001f, 0);
  ASSERT_TRUE(res::write_caglioti_file({0, 150}));
  const auto failed = lines_of("caglioti.xy");
  ASSERT_EQ(failed.size(), 4u);
  EXPECT_EQ(failed[3], "   0.00 problem");
}

TEST_F(ResolutionCurves, IrfFiles) {
  pv.IRESO = -2;
  set_my({0.01f, -0.02f, 0.03f, 0, 0, 0.005f});
  ASSERT_TRUE(res::write_irf_files({0, 150}));
  const auto hg = lines_of("IRF_HG.xy"), hl = lines_of("IRF_HL.xy"), h = lines_of("IRF_Hpv.xy");
  ASSERT_EQ(hg.size(), 7u + 151u);
  ASSERT_EQ(hl.size(), 7u + 151u);
  ASSERT_EQ(h.size(), 8u + 151u);
  EXPECT_EQ(hg[0], "!  GAUSSIAN PART OF THE VOIGT PROFILE FONCTION USED FOR THE I.R.F.");
  EXPECT_EQ(hg[1], "!  " + std::string(65, '-'));
  EXPECT_EQ(hg[5], "!      U =  0.0100;  V = -0.0200;  W =  0.0300");
  EXPECT_EQ(hl[3], "!   (HG**2 = U.tan**2(theta) + V.tan(theta) + W)");
  EXPECT_EQ(hl[5], "!      X =  0.0000;  Y =  0.0000;  Z =  0.0050");
  EXPECT_EQ(h[6], "!   T.C.H.: H = f(HG; HL)");
  EXPECT_EQ(h[7], "!    0.0   1.0 150.0");
  // Kind -2: no Lorentzian part, the total width is the Gaussian one.
  for (std::size_t i = 0; i < 151; ++i) {
    EXPECT_EQ(hl[7 + i].substr(7), "   0.0000") << i;
    EXPECT_EQ(h[8 + i], hg[7 + i]) << i;
  }
  // The width of the fit, with its Z/cos term outside the root.
  EXPECT_EQ(hg[7], "   0.00   0.1782");
  // A failure ends the Gaussian file with its "problem" line, the others without.
  pv.IRESO = 1;
  set_my({-0.01f, 0, 0.0101f, 0, 0, 0});  // negative beyond 2theta = 90.28
  ASSERT_TRUE(res::write_irf_files({80, 100}));
  const auto g2 = lines_of("IRF_HG.xy"), l2 = lines_of("IRF_HL.xy");
  EXPECT_EQ(g2.back(), "  91.00 problem");
  EXPECT_EQ(l2.size(), 7u + 11u);
}

}  // namespace
