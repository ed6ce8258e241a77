// The constant-wavelength pseudo-Voigt model: the width rule (Z / cos(theta) outside the
// root), unit area of the profile by quadrature, the point count, and the simulated files.
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_search.h"

namespace {

namespace f = cw_peak_fit;

// The fit state in cw_peak_fit outlives a test, so this fixture resets it each time. Parameters
// count from 1: 4 to 6 are the coefficients under the width's root, 7 the term over cos(theta), 8
// and 9 the constant and slope of the mixing. The peaks start after f::n_ba further places, four
// places to a peak.
class PseudoVoigt : public plotvue_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    f::vs = {};
    f::n_ba = 0;
    // With these coefficients the root's argument, 0.02 t^2 - 0.01 t + 0.01, has no real zero and
    // stays positive at every angle.
    put(4, 0.02f), put(5, -0.01f), put(6, 0.01f), put(7, 0.003f), put(8, 0.4f), put(9, 0.002f);
  }
  static void put(int k, float v) { f::vs.pv[static_cast<std::size_t>(k - 1)] = v; }
  // Peak k at position with integrated intensity.
  static void peak(int k, float position, float intensity) {
    // With n_ba at 0, peak 1 starts at 10 and peak 2 at 14, the indices the tests pass to the
    // width functions.
    const int j = 10 + f::n_ba + 4 * (k - 1);
    put(j, position);
    put(j + 1, intensity);
  }
  static std::vector<std::pair<float, float>> rows(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::pair<float, float>> out;
    for (std::string line; std::getline(in, line);) {
      // A row is two fields of 15 characters. A file that cannot be opened yields no rows rather
      // than an error.
      EXPECT_EQ(line.size(), 30u);
      out.push_back({std::stof(line.substr(0, 15)), std::stof(line.substr(15))});
    }
    return out;
  }
};

TEST_F(PseudoVoigt, WidthKeepsZOutsideTheRoot) {
  peak(1, 40.0f, 1.0f);
  for (float tt : {20.0f, 60.0f, 120.0f}) {
    const double theta = 0.5 * tt * 0.017453292519943295, t = std::tan(theta);
    // At tt = 60, t is 0.57735: the root gives 0.10437, the last term adds 0.00346, and the width
    // is 0.10783.
    const double expected = std::sqrt((0.02 * t - 0.01) * t + 0.01) + 0.003 / std::cos(theta);
    float fwhm = 0;
    pvu_search::calcul_fwhm(tt, 10, fwhm);
    EXPECT_NEAR(fwhm, expected, 2e-6) << tt;
    float mixing = 0;
    pvu_search::calcul_eta(tt, 10, mixing);
    EXPECT_NEAR(mixing, 0.002 * tt + 0.4, 1e-6) << tt;
  }
}

TEST_F(PseudoVoigt, ProfileHasUnitArea) {
  peak(1, 50.0f, 1.0f);
  // Mixing 0 is the pure Gaussian, 1 the pure Lorentzian; only the Lorentzian share loses area
  // beyond the range.
  for (auto [fwhm, mixing] : {std::pair{0.05f, 0.0f}, {0.1f, 0.5f}, {0.2f, 1.0f}}) {
    // Midpoint rule over +-2000 H; the Lorentzian tails beyond hold 2 eta / (pi 4000).
    const double half = 2000.0 * fwhm, dx = fwhm / 200.0;
    double area = 0;
    for (double x = 50.0 - half + 0.5 * dx; x < 50.0 + half; x += dx) {
      float v = 0;
      pvu_search::calcul_pv_function(static_cast<float>(x), 10, fwhm, mixing, v);
      area += v * dx;
    }
    const double tails = 2.0 * mixing / (3.141592653589793 * 4000.0);
    EXPECT_NEAR(area, 1.0 - tails, 2e-4) << fwhm << " " << mixing;
  }
}

TEST_F(PseudoVoigt, SimulatedFilesSumThePeaksOnTheBackground) {
  f::npeakx = 2;
  f::ain = 30.0f;
  f::afin = 50.0f;
  peak(1, 35.0f, 100.0f);
  peak(2, 45.0f, 50.0f);
  int n = 0;
  pvu_search::determination_nombre_de_points(n);
  float w1 = 0, w2 = 0;
  pvu_search::calcul_fwhm(35.0f, 10, w1);
  pvu_search::calcul_fwhm(45.0f, 14, w2);
  // Twenty points per narrowest width, the quotient cut to an integer first: 20 / 0.0971 gives
  // 205, so n is 4100.
  EXPECT_EQ(n, 20 * static_cast<int>(20.0f / std::min(w1, w2)));
  ASSERT_TRUE(pvu_search::cwl_profile_simulation([](float tt) { return 10.0f + 0.1f * tt; }));
  const auto total = rows("profile.som"), first = rows("profile_1.sim"), second = rows("profile_2.sim");
  ASSERT_EQ(total.size(), static_cast<std::size_t>(n));
  ASSERT_EQ(first.size(), total.size());
  EXPECT_FLOAT_EQ(total.front().first, 30.0f);
  EXPECT_NEAR(total.back().first, 50.0f, 1e-4f);
  double area = 0;
  // The points include both ends of the range, hence n - 1 intervals.
  const double step = 20.0 / (n - 1);
  for (std::size_t i = 0; i < total.size(); ++i) {
    const float b = 10.0f + 0.1f * total[i].first;
    // Each per-peak file carries the background too, so their sum holds it twice and one b comes
    // off.
    EXPECT_NEAR(total[i].second, first[i].second + second[i].second - b, 2e-4f) << i;
    area += (total[i].second - b) * step;
  }
  // Both peaks' intensities, less what their Lorentzian tails leave outside the range.
  EXPECT_NEAR(area, 150.0, 3.0);
  // One peak: no per-peak file.
  std::remove("profile_1.sim");
  f::npeakx = 1;
  ASSERT_TRUE(pvu_search::cwl_profile_simulation({}));
  // The two-peak run had left this file; since it was removed, finding it now would mean the
  // one-peak run wrote it.
  EXPECT_FALSE(std::ifstream("profile_1.sim").good());
  f::npeakx = 0;
  // n still holds the earlier count, so without peaks the function has to write the zero itself.
  pvu_search::determination_nombre_de_points(n);
  EXPECT_EQ(n, 0);
}

}  // namespace
