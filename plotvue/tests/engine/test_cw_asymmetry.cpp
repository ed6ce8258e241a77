// The axial-divergence profile the constant-wavelength model uses: its derivatives with
// respect to S_L, D_L and the position are those of its own quadrature.  The reference is
// the same Gauss-Legendre sum (same rule, same nodes, same weight function) evaluated in
// double precision and differentiated by central differences with a step of 1e-6; the
// single-precision profile differs from it in value by up to 1e-3 of its peak (the weight
// function's square root near 2theta0 loses digits), which is why central differences
// of the single-precision model itself cannot check these derivatives closely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TSLB_Profile_Finger.h"

namespace {

namespace pf = prof_finger;
constexpr double rad = 3.14159265358979323846 / 180.0;

// The pseudo-Voigt of FWHM gamma at distance d.
double pseudo_voigt(double d, double eta, double gamma) {
  const double u = 1.66510928 * d / gamma;
  const double g = 0.93943727 * std::exp(-u * u) / gamma;
  const double l = 0.636619747 * gamma / (gamma * gamma + 4.0 * d * d);
  return eta * l + (1.0 - eta) * g;
}

// The lowest angle of the weight function of a peak at x0.
double phi_min(double x0, double s, double d) {
  const double t = std::cos(x0 * rad) * std::sqrt(1.0 + (s + d) * (s + d));
  return std::fabs(t) <= 1.0 ? std::acos(t) / rad : (t > 0.0 ? 0.0 : 180.0);
}

// The rule the profile takes: the first with one point per 0.001 degree of the weight
// function's extent.
int rule_of(double x0, double s, double d) {
  const int n = static_cast<int>(std::fabs(x0 - phi_min(x0, s, d)) * 1000.0);
  for (int k = 0; k < pf::n_rules; ++k)
    if (pf::rule_size[static_cast<std::size_t>(k)] >= n) return k;
  return pf::n_rules - 1;
}

// The profile at x of a peak at x0 by the positive nodes of rule k, in double.
double profile(int k, double eta, double gamma, double s, double d, double x, double x0) {
  const double cs = std::cos(x0 * rad), cs2 = cs * cs;
  const double ti_cos = cs * std::sqrt(1.0 + (s - d) * (s - d));
  double infl = std::fabs(ti_cos) <= 1.0 ? std::acos(ti_cos) / rad : std::acos(cs) / rad;
  if (s <= 1e-7 || d <= 1e-7) infl = x0;
  const double lo = phi_min(x0, s, d), span = std::fabs(infl - lo), amin = std::min(s, d);
  const auto offset = static_cast<std::size_t>(pf::rule_offset[static_cast<std::size_t>(k)]);
  double sum_g = 0, sum = 0;
  for (int i = 0; i < pf::rule_size[static_cast<std::size_t>(k)] / 2; ++i) {
    const double node = pf::gl_nodes[offset + static_cast<std::size_t>(i)];
    const double w = pf::gl_weights[offset + static_cast<std::size_t>(i)];
    const double delta = lo + (x0 - lo) * node;
    const double cd = std::cos(delta * rad);
    const double ff = cd * cd > cs2 ? std::fabs(cs) / std::sqrt(cd * cd - cs2) : 0.0;
    const double g = std::fabs(delta - lo) > span ? 2.0 * amin * ff / cd : (s + d) * ff / cd - 1.0 / cd;
    sum_g += w * g;
    sum += w * g * pseudo_voigt(x - delta, eta, gamma);
  }
  return sum / sum_g;
}

TEST(CwAsymmetry, DerivativesAreThoseOfTheQuadrature) {
  pf::init_prof_val();
  struct peak_case {
    double x0, s, d, eta, gamma;
  };
  // Low and high angles, S_L above and below D_L, small and large rules.
  for (const peak_case& c : {peak_case{28.44, 0.02, 0.015, 0.4, 0.1}, peak_case{47.3, 0.03, 0.01, 0.2, 0.12},
                             peak_case{12.5, 0.01, 0.025, 0.6, 0.08}, peak_case{120.0, 0.02, 0.015, 0.4, 0.3},
                             peak_case{150.0, 0.025, 0.02, 0.5, 0.5}}) {
    SCOPED_TRACE(c.x0);
    const int k = rule_of(c.x0, c.s, c.d);
    constexpr double h = 1e-6;
    double scale[3] = {0, 0, 0}, error[3] = {0, 0, 0}, peak = 0, value_error = 0;
    for (double x = c.x0 - 8.0 * c.gamma; x <= c.x0 + 8.0 * c.gamma; x += c.gamma / 20.0) {
      float dt = 0, dg = 0, de = 0, ds = 0, dd = 0, p = 0;
      pf::prof_val(static_cast<float>(c.eta), static_cast<float>(c.gamma), static_cast<float>(c.s),
                   static_cast<float>(c.d), static_cast<float>(x), static_cast<float>(c.x0), dt, dg, de, ds, dd, p,
                   true);
      const auto at = [&](double s, double d, double x0) { return profile(k, c.eta, c.gamma, s, d, x, x0); };
      const double reference[3] = {(at(c.s + h, c.d, c.x0) - at(c.s - h, c.d, c.x0)) / (2 * h),
                                   (at(c.s, c.d + h, c.x0) - at(c.s, c.d - h, c.x0)) / (2 * h),
                                   (at(c.s, c.d, c.x0 + h) - at(c.s, c.d, c.x0 - h)) / (2 * h)};
      const double analytic[3] = {ds, dd, dt};
      for (int j = 0; j < 3; ++j) {
        scale[j] = std::max(scale[j], std::fabs(reference[j]));
        error[j] = std::max(error[j], std::fabs(analytic[j] - reference[j]));
      }
      const double v = at(c.s, c.d, c.x0);
      peak = std::max(peak, v);
      value_error = std::max(value_error, std::fabs(v - p));
    }
    // Measured: 3e-4 to 2.3e-3 of the largest magnitude (S_L, D_L, position); values to
    // 1e-4 .. 9e-4 of the peak.
    const char* names[3] = {"S_L", "D_L", "position"};
    for (int j = 0; j < 3; ++j) EXPECT_LT(error[j], 3e-3 * scale[j]) << names[j];
    EXPECT_LT(value_error, 1.5e-3 * peak);
  }
}

}  // namespace
