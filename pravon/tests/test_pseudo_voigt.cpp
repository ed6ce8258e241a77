// pseudo_voigt_mod: the telling values in single precision, the TCH width
// against exact Voigt widths, the de Keijser split against the integral
// breadths of those Voigt functions, and every derivative against central
// differences.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pseudo_voigt_mod.h"

namespace pv = pseudo_voigt_mod;

namespace {

struct voigt_row {
  double hg, hl, fwhm, beta;
};

std::vector<voigt_row> voigt_rows() {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/pseudo_voigt/voigt_widths.txt");
  std::vector<voigt_row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    voigt_row r{};
    is >> r.hg >> r.hl >> r.fwhm >> r.beta;
    rows.push_back(r);
  }
  return rows;
}

}  // namespace

TEST(PseudoVoigt, TchTellingValues) {
  float h = 0, eta = 0;
  pv::tch(1.0f, 0.0f, h, eta);
  EXPECT_FLOAT_EQ(h, 1.0f);
  EXPECT_EQ(eta, 1.0e-6f);  // the lower bound, not 0
  pv::tch(0.0f, 1.0f, h, eta);
  EXPECT_FLOAT_EQ(h, 1.0f);
  EXPECT_NEAR(eta, 1.36603f - 0.47719f + 0.11116f, 1e-6f);
  pv::tch(1.0f, 1.0f, h, eta);
  EXPECT_NEAR(h, 1.63464f, 1e-5f);
  EXPECT_NEAR(eta, 0.68254f, 1e-5f);
  // No width at all: no 0/0, the narrowest Gaussian.
  h = eta = -1.0f;
  pv::tch(0.0f, 0.0f, h, eta);
  EXPECT_EQ(h, 0.0f);
  EXPECT_EQ(eta, 1.0e-6f);
  EXPECT_FALSE(std::isnan(eta));
}

TEST(PseudoVoigt, GTchModes) {
  float hg = 1.0f, hl = 0.0f, h = 0, q = -1, eta = 0;
  pv::g_tch(0, hg, hl, h, q, &eta);
  EXPECT_FLOAT_EQ(h, 1.0f);
  EXPECT_EQ(q, 0.0f);
  EXPECT_EQ(eta, 1.0e-6f);
  // Mode 0 takes |S|: a negative sum still gives a real width.
  float neg = -1.0f, zero = 0.0f;
  pv::g_tch(0, neg, zero, h, q);
  EXPECT_FLOAT_EQ(h, 1.0f);
  // Mode 1 writes only when both derivative arguments are present.
  hg = 1.0f, hl = 1.0f;
  pv::g_tch(0, hg, hl, h, q, &eta);
  float dg = 7.0f, dl = 7.0f;
  pv::g_tch(1, hg, hl, h, q, nullptr, &dg, nullptr);
  EXPECT_EQ(dg, 7.0f);
  pv::g_tch(1, hg, hl, h, q, nullptr, &dg, &dl);
  float dg2 = 0, dl2 = 0, de_g = 0, de_l = 0;
  pv::dtch(hg, hl, h, dg2, dl2, de_g, de_l);
  EXPECT_EQ(dg, dg2);
  EXPECT_EQ(dl, dl2);
  float de = 0;
  pv::g_tch(2, hg, hl, h, q, nullptr, nullptr, nullptr, &de);
  EXPECT_FLOAT_EQ(de, 1.36603f - (0.95438f - 0.33348f * q) * q);
  float untouched = 5.0f;
  pv::g_tch(7, hg, hl, h, untouched);
  EXPECT_EQ(untouched, 5.0f);
}

TEST(PseudoVoigt, ValuesAtTheCentre) {
  for (float eta : {0.0f, 0.3f, 1.0f}) {
    EXPECT_FLOAT_EQ(pv::pv_w1(eta, 0.0f), 0.93943727f + (0.63661975f - 0.93943727f) * eta);
    EXPECT_FLOAT_EQ(pv::dpv_x(eta, 0.0f), 2.6046731f + (2.5464790f - 2.6046731f) * eta);
    EXPECT_FLOAT_EQ(pv::pv_nn(eta, 0.0f), 1.0f);
  }
  EXPECT_FLOAT_EQ(pv::dpv_e(0.0f), 0.63661975f - 0.93943727f);
  EXPECT_FLOAT_EQ(pv::dpv_enn(0.0f), 0.0f);
  // Unit area and FWHM 1: pv_w1(eta, x^2) integrates to 1 over x and is half
  // its peak at x = 1/2.
  for (float eta : {0.0f, 0.5f, 1.0f}) {
    double area = 0;
    const double dx = 1e-3;
    for (double x = -2000.0; x < 2000.0; x += dx) area += pv::pv_w1(eta, static_cast<float>(x * x)) * dx;
    EXPECT_NEAR(area, 1.0, 1e-3) << eta;
    EXPECT_NEAR(pv::pv_w1(eta, 0.25f), 0.5f * pv::pv_w1(eta, 0.0f), 1e-6f) << eta;
  }
}

TEST(PseudoVoigt, KeijserTellingValues) {
  struct row {
    float h, eta, hg, hl;
  };
  const row rows[] = {{1.0f, 0.0f, 1.00278f, 0.00166f},
                      {1.0f, 0.5f, 0.73746f, 0.43591f},
                      {1.0f, 1.0f, -0.00469f, 0.99531f},   // single precision: the first branch
                      {1.0f, 1.0001f, 1.47573f, 0.0f}};    // eta > 1: all Gaussian
  for (const row& r : rows) {
    float hg = 0, hl = 0;
    pv::keijser(r.h, r.eta, hg, hl);
    EXPECT_NEAR(hg, r.hg, 2e-5f) << r.eta;
    EXPECT_NEAR(hl, r.hl, 2e-5f) << r.eta;
  }
}

TEST(PseudoVoigt, TchWidthWithinOnePercentOfTheVoigt) {
  const auto rows = voigt_rows();
  ASSERT_GE(rows.size(), 10u);
  for (const voigt_row& r : rows) {
    float h = 0, eta = 0;
    pv::tch(static_cast<float>(r.hg), static_cast<float>(r.hl), h, eta);
    EXPECT_NEAR(h / r.fwhm, 1.0, 0.01) << r.hg << " " << r.hl;
  }
}

TEST(PseudoVoigt, KeijserRecoversTheVoigtComponents) {
  // A Voigt function of known components has FWHM H and integral breadth
  // beta; the pseudo-Voigt with the same H and the same ratio phi = H / beta
  // has eta = (phi / 2 - sqrt(ln2/pi)) / (1/pi - sqrt(ln2/pi)). The de
  // Keijser relations give back HG and HL from it, to the accuracy of fits
  // (a few per mille of H).
  const double c_g = std::sqrt(std::log(2.0) / M_PI), c_l = 1.0 / M_PI;
  for (const voigt_row& r : voigt_rows()) {
    const double phi = r.fwhm / r.beta;
    const float eta = static_cast<float>((phi / 2 - c_g) / (c_l - c_g));
    float hg = 0, hl = 0;
    pv::keijser(static_cast<float>(r.fwhm), eta, hg, hl);
    EXPECT_NEAR(hg, r.hg, 0.02 * r.fwhm) << r.hg << " " << r.hl;
    EXPECT_NEAR(hl, r.hl, 0.02 * r.fwhm) << r.hg << " " << r.hl;
  }
}

TEST(PseudoVoigt, DerivativesAgreeWithCentralDifferences) {
  auto h_of = [](double hg, double hl) {
    float h = 0, eta = 0;
    pv::tch(static_cast<float>(hg), static_cast<float>(hl), h, eta);
    return std::pair<double, double>(h, eta);
  };
  const double d = 1e-2;
  for (auto [hg, hl] : {std::pair{0.3, 0.1}, {0.05, 0.2}, {1.2, 0.9}, {0.4, 0.02}}) {
    float h = 0, eta = 0;
    pv::tch(static_cast<float>(hg), static_cast<float>(hl), h, eta);
    float dhg = 0, dhl = 0, deg = 0, del = 0;
    pv::dtch(static_cast<float>(hg), static_cast<float>(hl), h, dhg, dhl, deg, del);
    const double ndhg = (h_of(hg + d * hg, hl).first - h_of(hg - d * hg, hl).first) / (2 * d * hg);
    const double ndhl = (h_of(hg, hl + d * hl).first - h_of(hg, hl - d * hl).first) / (2 * d * hl);
    const double ndeg = (h_of(hg + d * hg, hl).second - h_of(hg - d * hg, hl).second) / (2 * d * hg);
    const double ndel = (h_of(hg, hl + d * hl).second - h_of(hg, hl - d * hl).second) / (2 * d * hl);
    EXPECT_NEAR(dhg, ndhg, 2e-3 * (1 + std::fabs(ndhg))) << hg << " " << hl;
    EXPECT_NEAR(dhl, ndhl, 2e-3 * (1 + std::fabs(ndhl))) << hg << " " << hl;
    EXPECT_NEAR(deg, ndeg, 2e-3 * (1 + std::fabs(ndeg))) << hg << " " << hl;
    EXPECT_NEAR(del, ndel, 2e-3 * (1 + std::fabs(ndel))) << hg << " " << hl;
  }
  // -d/dt and d/deta of the pseudo-Voigt.
  for (float eta : {0.1f, 0.6f}) {
    for (float t : {0.05f, 0.5f, 2.0f}) {
      const float dt = 1e-3f;
      EXPECT_NEAR(pv::dpv_x(eta, t), -(pv::pv_w1(eta, t + dt) - pv::pv_w1(eta, t - dt)) / (2 * dt), 1e-3f);
      EXPECT_NEAR(pv::dpv_e(t), (pv::pv_w1(eta + dt, t) - pv::pv_w1(eta - dt, t)) / (2 * dt), 1e-3f);
      EXPECT_NEAR(pv::dpv_enn(t), (pv::pv_nn(eta + dt, t) - pv::pv_nn(eta - dt, t)) / (2 * dt), 1e-3f);
    }
  }
}
