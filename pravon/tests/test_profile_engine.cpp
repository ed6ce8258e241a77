// The general constant-wavelength calculation: a synthetic two-phase
// pattern against a brute-force sum of tools/make_profile_engine_reference.py,
// every derivative against a central difference of the calculated
// intensity, the normal equations against J^T W r and J^T W J.
#include <gtest/gtest.h>

#include "profile_test_support.h"

namespace {

using namespace profile_test;

const std::string case_path = std::string(TESS_DATA_DIR) + "/pravon/profile/two_phases.case";

class ProfileEngine : public pravon_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    ASSERT_TRUE(fortio::open(7, "job.out", fortio::file_status::replace).ok());
  }
};

TEST_F(ProfileEngine, TwoPhasesEqualTheBruteForceSum) {
  const case_file c = load_case(case_path);
  pat().Job = 2;
  cycle(true);
  ASSERT_EQ(pat().NPTS, static_cast<int>(c.points.size()));
  double top = 0.0;
  for (const auto& p : c.points) top = std::max(top, p.second);
  for (int i = 1; i <= pat().NPTS; ++i) {
    ASSERT_NEAR(pp::TXV(i, 1), c.points[i - 1].first, 1e-4);
    ASSERT_NEAR(pp::YC(i, 1), c.points[i - 1].second, 1e-4 * top) << "2theta " << pp::TXV(i, 1);
  }
  // Every point in range, and the points under the peaks counted.
  EXPECT_EQ(pat().points_in_range, pat().NPTS);
  EXPECT_GT(pat().points_with_peaks, pat().NPTS / 2);
}

// A refined value: phase (0 for the pattern's global table), slot (-c for
// component c of the phase's first propagation vector), value.
struct refined {
  int ph, slot;
  float value;
  double step = 0.0;  // of the central difference, when the rule below does not fit
};

struct derivative_case {
  const char* name;
  int code1, code2;
  // Widths, positions and corrections that do not move with the angle, so
  // that the cell and propagation-vector derivatives (which hold the widths
  // at the reflection's angle) are exact.
  bool angle_free_widths;
  std::vector<refined> params;
};

std::ostream& operator<<(std::ostream& o, const derivative_case& c) { return o << c.name; }

class Derivatives : public ProfileEngine, public ::testing::WithParamInterface<derivative_case> {};

TEST_P(Derivatives, EqualCentralDifferences) {
  const derivative_case& dc = GetParam();
  load_case(case_path);
  rs().phase_pattern[1][1].Npr = dc.code1;
  rs().phase_pattern[2][1].Npr = dc.code2;
  auto& p = pat();
  p.Job = 0;
  p.Bkpos = 50.0f;
  p.eval_all_points = 1;
  // Windows wide enough that no window edge (where a profile is cut) moves
  // across a point by a visible amount in a step.
  p.Wdt = 400.0f;
  if (dc.angle_free_widths) {
    global(gs::SyCos).value = 0.0f;
    for (int ph = 1; ph <= 2; ++ph)
      for (int s : {ps::Bov, ps::U, ps::V, ps::X, ps::Y, ps::GauSiz, ps::Asy1, ps::Asy2}) slot(ph, s).value = 0.0f;
    for (int r = 1; r <= rs().phase_pattern[1][1].n_refl + rs().phase_pattern[2][1].n_refl; ++r) pp::CCI(r, 1) = 0.05f;
    // A satellite of each phase at k = (0.05, 0, 0.1).
    for (int ph = 1; ph <= 2; ++ph) {
      rs().phase[ph].Nvk = 1;
      rs().phase[ph].phase_kvectors[1][1].value = 0.05f;
      rs().phase[ph].phase_kvectors[1][3].value = 0.1f;
      for (int r = 1; r <= 40; ++r)
        if (phase_of_entry(r) == ph) {
          pp::IHKL(r, 1) = 1;
          break;
        }
    }
  }
  // A special reflection of phase 1 with its three corrections.
  rs().phase_pattern[1][1].Nsp_Ref = 1;
  for (int r = 1; r <= 40; ++r)
    if (reflections_mod::unpack_code(pp::IREFS(r, 1)).phase == 1) {
      pp::spec_ref(r, 1) = 1;
      pp::ICOD(r, 1) = ps::SpecialRefl;
      break;
    }
  global(gs::Bkg).value = 20.0f;
  global(gs::Bkg + 1).value = -5.0f;
  int n = 0;
  for (const refined& q : dc.params) {
    pp::coded_value& c = q.ph == 0 ? global(q.slot)
                         : q.slot < 0 ? rs().phase[q.ph].phase_kvectors[1][-q.slot]
                                      : slot(q.ph, q.slot);
    c.value = q.value;
    ++n;
    refine(c, n, n % 3 == 0 ? -0.5f : 1.0f);
  }
  polynomial_background();
  cycle(true);
  const auto deriv = derivatives();
  const auto y = calculated();
  for (int k = 1; k <= n; ++k) {
    const refined& q = dc.params[static_cast<std::size_t>(k - 1)];
    const bool cell = q.ph != 0 && q.slot >= ps::Cell && q.slot < ps::Cell + 6;
    // Steps: positions move by well over the rounding of 2theta in single
    // precision (some thousandths of a degree), the rest by 1 % (the
    // propagation-vector components by steps that move their peak as much).
    const bool position = (q.ph == 0 && q.slot <= gs::SySin) || q.slot == ps::SpecialRefl + 2;
    const double step = q.step > 0.0 ? q.step : position ? 2e-3 : (cell ? 1e-4 : 1e-2) * std::abs(q.value);
    const auto numeric = central_difference(k, step, polynomial_background);
    double top = 0.0;
    int jumps = 0;
    for (double v : numeric) {
      if (std::isnan(v)) ++jumps;
      else top = std::max(top, std::abs(v));
    }
    EXPECT_LT(jumps, static_cast<int>(numeric.size()) / 20) << "parameter " << k;
    ASSERT_GT(top, 0.0) << "parameter " << k << " (phase " << q.ph << ", slot " << q.slot << ") moves nothing";
    EXPECT_LT(column_error(deriv, k, numeric, y, step), 3e-3)
        << "parameter " << k << " (phase " << q.ph << ", slot " << q.slot << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, Derivatives,
    ::testing::Values(
        derivative_case{"tch_and_pseudo_voigt", 7, 5, false,
                        {{1, ps::Scale, 0.5f}, {1, ps::U, 0.05f}, {1, ps::V, -0.02f}, {1, ps::W, 0.03f},
                         {1, ps::X, 0.01f}, {1, ps::Y, 0.03f}, {1, ps::GauSiz, 0.002f}, {1, ps::Asy1, 0.08f},
                         {1, ps::Asy2, 0.02f}, {1, ps::Bov, 0.4f}, {1, ps::SpecialRefl, 0.001f},
                         {1, ps::SpecialRefl + 1, 0.01f}, {1, ps::SpecialRefl + 2, 0.01f}, {2, ps::Scale, 0.8f},
                         {2, ps::V, -0.01f}, {2, ps::W, 0.02f}, {2, ps::Shape1, 0.3f}, {2, ps::X, 0.004f},
                         {2, ps::Asy1, 0.05f}, {0, gs::Zero, 0.03f}, {0, gs::SyCos, 0.02f}, {0, gs::Bkg, 20.0f},
                         {0, gs::Bkg + 1, -5.0f}}},
        derivative_case{"cell_and_propagation_vector", 7, 5, true,
                        {{1, ps::Cell, 1.0f / 16.0f}, {1, ps::Cell + 2, 1.0f / 36.0f}, {2, ps::Cell, 0.04f},
                         {0, gs::Zero, 0.03f}, {1, ps::SpecialRefl + 2, 0.01f}, {1, -1, 0.05f, 1e-4}, {1, -3, 0.1f, 2e-3},
                         {2, -3, 0.1f, 2e-3}}},
        derivative_case{"cell_of_profiles_12_and_6", 12, 6, true,
                        {{1, ps::Cell, 1.0f / 16.0f}, {1, ps::Cell + 2, 1.0f / 36.0f}, {2, ps::Cell, 0.04f},
                         {2, ps::Shape1, 2.0f}, {1, ps::Shape1, 0.4f}, {1, -3, 0.1f, 2e-3},
                         {2, -1, 0.05f, 1e-4}}},
        derivative_case{"pearson_vii_and_split_pseudo_voigt", 6, 11, false,
                        {{1, ps::Scale, 0.5f}, {1, ps::U, 0.05f}, {1, ps::W, 0.03f}, {1, ps::Shape1, 1.5f},
                         {1, ps::X, 0.3f}, {1, ps::Y, 0.05f}, {1, ps::Asy1, 0.08f}, {2, ps::U, 0.03f},
                         {2, ps::W, 0.02f}, {2, ps::Ur, 0.02f}, {2, ps::Ur + 2, 0.04f}, {2, ps::Ur + 3, 0.4f},
                         {2, ps::Ur + 4, 0.003f}, {2, ps::Shape1, 0.3f}, {2, ps::X, 0.002f},
                         {2, ps::S_L, 0.001f}, {2, ps::GauSiz, 0.002f}, {2, ps::Asy1, 0.05f},
                         {2, ps::LorStr, 0.002f}}},
        derivative_case{"axial_divergence_and_lorentzian", 12, 1, false,
                        {{1, ps::Scale, 0.5f}, {1, ps::U, 0.05f}, {1, ps::W, 0.03f}, {1, ps::Shape1, 0.3f},
                         {1, ps::X, 0.004f}, {1, ps::LorStr, 0.3f}, {1, ps::Asy1, 0.08f}, {2, ps::W, 0.02f},
                         {2, ps::V, -0.01f}}},
        derivative_case{"three_peaks_and_gaussian", 4, 0, false,
                        {{1, ps::Shape1, 0.4f}, {1, ps::X, 0.1f}, {1, ps::Y, 0.05f}, {1, ps::S_L, 0.002f},
                         {1, ps::D_L, 0.1f}, {2, ps::W, 0.02f}, {2, ps::U, 0.03f}, {2, ps::Asy1, 0.05f}}},
        derivative_case{"modified_and_intermediate_lorentzians", 2, 3, false,
                        {{1, ps::W, 0.03f}, {1, ps::U, 0.05f}, {2, ps::W, 0.02f}, {2, ps::Asy1, 0.05f}}}),
    [](const ::testing::TestParamInfo<derivative_case>& info) { return std::string(info.param.name); });

// VX and RJAC of one calculation are J^T W r and J^T W J over the points,
// J the derivatives of each point (checked above against central
// differences), W the weights W_PAT / VAR, r the residuals.
TEST_F(ProfileEngine, NormalEquationsAreTheWeightedSums) {
  load_case(case_path);
  auto& p = pat();
  p.Job = 0;
  p.Bkpos = 50.0f;
  p.W_PAT = 0.7f;
  p.eval_all_points = 1;
  refine(slot(1, ps::Scale), 1);
  refine(slot(1, ps::W), 2);
  refine(slot(2, ps::Shape1), 3, -1.0f);
  refine(global(gs::Zero), 4);
  refine(global(gs::Bkg), 5);
  global(gs::Bkg).value = 10.0f;
  polynomial_background();
  cycle(true);
  const std::vector<double> yc = calculated();
  for (int i = 1; i <= p.NPTS; ++i) {
    pp::Y(i, 1) = static_cast<float>(yc[i - 1] * (1.0 + 0.05 * std::sin(0.37 * i)) + 3.0);
    pp::VAR(i, 1) = static_cast<float>(std::max(yc[i - 1], 1.0));
  }
  const auto J = derivatives();
  pp::VX.fill(0.0f);
  pp::RJAC.fill(0.0f);
  cycle(false);
  for (int a = 0; a < 5; ++a) {
    double vx = 0.0;
    for (int i = 0; i < p.NPTS; ++i) vx += p.W_PAT / pp::VAR(i + 1, 1) * J[i][a] * (pp::Y(i + 1, 1) - yc[i]);
    EXPECT_NEAR(pp::VX(a + 1), vx, 1e-4 * std::abs(vx) + 1e-3) << "VX(" << a + 1 << ")";
    for (int b = 0; b < 5; ++b) {
      double m = 0.0;
      for (int i = 0; i < p.NPTS; ++i) m += p.W_PAT / pp::VAR(i + 1, 1) * J[i][a] * J[i][b];
      // The upper triangle is formed, the lower one left untouched.
      if (b < a) EXPECT_EQ(pp::RJAC(a + 1, b + 1), 0.0f);
      else EXPECT_NEAR(pp::RJAC(a + 1, b + 1), m, 1e-4 * std::abs(m) + 1e-3) << "RJAC(" << a + 1 << "," << b + 1 << ")";
    }
  }
}

}  // namespace
