// The time-of-flight peak model: values and analytic derivatives against an independent
// numerical convolution (tools/make_plotvue_tof_model_reference.py), and the rules of its
// windows, its Lorentzian switch, its variance threshold, its names and its sub-profiles.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_Profile_TOF.h"
#include "pvu_tof_model.h"

namespace td = tof_diffraction;

namespace {

struct reference_case {
  std::string name;
  int nbac = 0, npeak = 0;
  float dtt = 0;
  std::vector<float> bac_pos, p;
  std::vector<int> codes;
  std::vector<float> x, y;
  std::vector<std::vector<double>> der;  // der[point][parameter]
};

std::vector<reference_case> read_reference() {
  std::ifstream in(std::string(PLOTVUE_DATA) + "/tof/model_reference.txt");
  std::vector<reference_case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("case ", 0) != 0) continue;
    reference_case r;
    r.name = line.substr(5);
    in >> r.nbac >> r.npeak >> r.dtt;
    r.bac_pos.resize(r.nbac);
    for (float& b : r.bac_pos) in >> b;
    int np = 0;
    in >> np;
    r.p.resize(np);
    r.codes.resize(np);
    for (int i = 0; i < np; ++i) in >> r.p[i] >> r.codes[i];
    int n = 0;
    in >> n;
    for (int k = 0; k < n; ++k) {
      double x = 0, y = 0;
      in >> x >> y;
      r.x.push_back(static_cast<float>(x));
      r.y.push_back(static_cast<float>(y));
      std::vector<double> d(np);
      for (double& v : d) in >> v;
      r.der.push_back(d);
    }
    cases.push_back(r);
  }
  return cases;
}

// Puts a case into the module: every parameter in the vector with its code.
void load(const reference_case& r) {
  td::reset();
  td::nbac = r.nbac;
  for (int j = 0; j < r.nbac; ++j) td::bac_pos[j] = r.bac_pos[j];
  td::dtt = r.dtt;
  td::vs.np = static_cast<int>(r.p.size());
  for (int i = 0; i < td::vs.np; ++i) {
    td::vs.pv[i] = r.p[i];
    td::vs.code[i] = r.codes[i];
  }
}

std::vector<float> free_values() {
  std::vector<float> a;
  for (int i = 0; i < td::vs.np; ++i)
    if (td::vs.code[i] != 0) a.push_back(td::vs.pv[i]);
  return a;
}

// Values (and derivatives when der is given) at the points, as the optimizer sweeps them.
std::vector<float> sweep(const std::vector<float>& x, const std::vector<float>& a,
                         std::vector<std::vector<float>>* der = nullptr) {
  std::vector<float> y(x.size());
  std::vector<float> d(a.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    td::sum_jorgensen_vondreele_peaks(static_cast<int>(i) + 1, x[i], y[i], a,
                                      der ? std::span<float>(d) : std::span<float>());
    if (der) der->push_back(d);
  }
  return y;
}

}  // namespace

TEST(TofModel, ValuesAndDerivativesMatchTheNumericalConvolution) {
  const auto cases = read_reference();
  ASSERT_EQ(cases.size(), 2u);
  for (const auto& r : cases) {
    SCOPED_TRACE(r.name);
    load(r);
    td::set_nampar(r.nbac, r.npeak);
    const auto a = free_values();
    ASSERT_EQ(a.size(), r.p.size());  // every parameter is free in the fixture
    std::vector<std::vector<float>> der;
    const auto y = sweep(r.x, a, &der);
    const auto y_only = sweep(r.x, a);
    const std::size_t np = r.p.size();
    // The scale of each derivative column, so that a derivative near one of its zeros is
    // judged against the size it has elsewhere.
    std::vector<double> scale(np, 0.0);
    for (const auto& d : r.der)
      for (std::size_t j = 0; j < np; ++j) scale[j] = std::max(scale[j], std::fabs(d[j]));
    for (std::size_t i = 0; i < r.x.size(); ++i) {
      SCOPED_TRACE("x = " + std::to_string(r.x[i]));
      EXPECT_NEAR(y[i], r.y[i], 2.0e-5 * std::fabs(r.y[i]));
      EXPECT_EQ(y[i], y_only[i]);
      for (std::size_t j = 0; j < np; ++j) {
        const double ref = r.der[i][j];
        const double tol = 1.0e-3 * std::max(std::fabs(ref), 1.0e-2 * scale[j]) + 1.0e-12;
        EXPECT_NEAR(der[i][j], ref, tol) << td::vs.nampar[j];
      }
    }
  }
}

namespace {

// One peak at 10000 on a flat background of 10, dtt 7000.
void one_peak(float alfa, float beta, float eta, int eta_code) {
  td::reset();
  td::nbac = 2;
  td::bac_pos[0] = 9000;
  td::bac_pos[1] = 11000;
  td::dtt = 7000;
  td::vs.np = td::parameter_count(2, 1);
  const float p[] = {alfa, beta, 0.0f, 60.0f, 5.0f, eta, 10.0f, 10.0f,
                     10000.0f, 1.0e4f, 0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < td::vs.np; ++i) {
    td::vs.pv[i] = p[i];
    td::vs.code[i] = 2;
  }
  td::vs.code[5] = eta_code;
}

}  // namespace

TEST(TofModel, WindowSideDecidesTheRate) {
  // The window is 15 (ln4/rate + H) with the rise rate before the peak and the decay rate
  // after it.  A slow rate gives a long tail that the window cuts: the peak's own value
  // (the derivative of its intensity, free parameter 10) is non-zero just inside the
  // window and zero just beyond it.
  const float h = 2.35482f * std::sqrt(5.0f + 60.0f * (10000.0f / 7000) * (10000.0f / 7000));
  const float slow = 15.0f * (1.38629436f / 0.01f + h);
  struct row {
    float alfa, beta, sign;
  } rows[] = {{0.01f, 1.0f, -1.0f}, {1.0f, 0.01f, 1.0f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.sign);
    one_peak(r.alfa, r.beta, 0.0f, 2);
    std::vector<std::vector<float>> der;
    const std::vector<float> x = {10000.0f + r.sign * (slow - 2.0f), 10000.0f + r.sign * (slow + 2.0f)};
    const auto y = sweep(x, free_values(), &der);
    EXPECT_GT(der[0][9], 0.0f);
    EXPECT_EQ(der[1][9], 0.0f);
    EXPECT_EQ(y[1], 10.0f);
  }
}

TEST(TofModel, LorentzianPartFollowsTheMixingValuesAndCodes) {
  struct row {
    float eta;
    int code;
    bool lorentz;
  } rows[] = {{0.0f, 2, false}, {5.0e-6f, 2, false}, {0.0f, 1, true}, {2.0e-5f, 2, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.eta) + " code " + std::to_string(r.code));
    one_peak(0.05f, 0.02f, r.eta, r.code);
    const auto a = free_values();
    std::vector<std::vector<float>> der;
    sweep({9990.0f, 10010.0f}, a, &der);
    // eta0 is free parameter 6 (index 5): its derivative is the Lorentzian minus the
    // Gaussian shape, zero while the Lorentzian part is off.
    EXPECT_EQ(der[0][5] != 0.0f, r.lorentz);
    EXPECT_EQ(tof_profiles::tof_lorentzian_on, r.lorentz);
  }
}

TEST(TofModel, SmallVarianceZeroesTheSigmaCoefficientDerivativesOnly) {
  one_peak(0.05f, 0.02f, 0.0f, 2);
  td::vs.pv[3] = 0.0f;   // Sig-1
  td::vs.pv[4] = 1.0e-4f;  // Sig-0: sigma2_d at the threshold
  td::vs.pv[10] = 120.0f;  // the variance shift keeps the peak wide
  const auto a = free_values();
  std::vector<std::vector<float>> der;
  sweep({9990.0f, 10012.0f}, a, &der);
  for (const auto& d : der) {
    EXPECT_EQ(d[2], 0.0f);
    EXPECT_EQ(d[3], 0.0f);
    EXPECT_EQ(d[4], 0.0f);
    EXPECT_NE(d[10], 0.0f);
  }
  td::vs.pv[4] = 2.0e-4f;
  der.clear();
  sweep({9990.0f, 10012.0f}, free_values(), &der);
  EXPECT_NE(der[0][4], 0.0f);
  EXPECT_FLOAT_EQ(der[0][4], der[0][10]);  // the factor of Sig-0 is 1
}

TEST(TofModel, NamesFollowTheLayoutWithAStrideOfSix) {
  td::reset();
  td::vs.nampar[400] = "left over";
  td::set_nampar(10, 12);
  const std::pair<int, const char*> names[] = {
      {1, "Global-alpha"},  {6, "Global-eta"},    {7, "background_1"},  {16, "background_10"},
      {17, "Bragg_Pos_1"},  {18, "Intensity_1"},  {19, "Shf_Sigma_1"},  {20, "Shf_Alpha_1"},
      {21, "Shf__Beta_1"},  {22, "Shf___Eta_1"},  {83, "Bragg_Pos_12"}, {87, "Shf__Beta_12"},
      {89, ""},             {401, ""}};
  for (const auto& [i, name] : names) {
    const std::string& got = td::vs.nampar[i - 1];
    EXPECT_EQ(got.size(), 15u);
    EXPECT_EQ(got.substr(0, got.find_last_not_of(' ') + 1), name) << i;
  }
}

TEST(TofModel, SubProfilesAddUpToTheModelAndBackgroundInterpolates) {
  const auto cases = read_reference();
  const auto& r = cases.at(0);
  load(r);
  const auto y = sweep(r.x, free_values());
  std::vector<std::vector<float>> sub;
  td::tof_sub_profile_jorgensen_vondreele(static_cast<int>(r.x.size()), r.x.data(), 1, sub);
  EXPECT_EQ(sub.size(), 1u);  // limited by nmax
  td::tof_sub_profile_jorgensen_vondreele(static_cast<int>(r.x.size()), r.x.data(), 15, sub);
  ASSERT_EQ(sub.size(), 2u);
  for (std::size_t i = 0; i < r.x.size(); ++i) {
    const float bkg = td::backa_tof(r.x[i]);
    EXPECT_NEAR(sub[0][i] + sub[1][i] - bkg, y[i], 1.0e-4f * y[i]);
  }
  // Inside a segment, at a point, and outside every segment (the first two heights
  // stretched over the whole range).
  EXPECT_FLOAT_EQ(td::backa_tof(9650.0f), 55.0f);
  EXPECT_FLOAT_EQ(td::backa_tof(9900.0f), 60.0f);
  EXPECT_FLOAT_EQ(td::backa_tof(10600.0f), 45.0f);
  EXPECT_FLOAT_EQ(td::backa_tof(9380.0f), 50.0f + 10.0f * (-20.0f / 1200.0f));
}
