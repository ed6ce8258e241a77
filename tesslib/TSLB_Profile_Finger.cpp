// prof_finger: axial-divergence asymmetric pseudo-Voigt.
#include "TSLB_Profile_Finger.h"

namespace prof_finger {

bool prof_val_ready = false;
std::array<float, n_table> gl_nodes{};
std::array<float, n_table> gl_weights{};

namespace {

constexpr float to_rad = 0.0174532924f;
constexpr float to_deg = 57.2957802f;

// Positive nodes (increasing) and weights of the n-point Gauss-Legendre rule
// on [-1, 1], by Newton's method on the Legendre polynomial in double.
void gauss_legendre_half(int32_t n, float* nodes, float* weights) {
  const int32_t m = n / 2;
  constexpr double pi = 3.141592653589793;
  for (int32_t i = 1; i <= m; ++i) {
    double z = std::cos(pi * (i - 0.25) / (n + 0.5));  // i-th largest root
    double pp = 0.0;
    for (int iter = 0; iter < 100; ++iter) {
      double p1 = 1.0, p2 = 0.0;
      for (int32_t j = 1; j <= n; ++j) {
        const double p3 = p2;
        p2 = p1;
        p1 = ((2.0 * j - 1.0) * z * p2 - (j - 1.0) * p3) / j;
      }
      pp = n * (z * p1 - p2) / (z * z - 1.0);
      const double z1 = z;
      z = z1 - p1 / pp;
      if (std::fabs(z - z1) <= 1.0e-15) {
        // derivative at the converged root
        p1 = 1.0;
        p2 = 0.0;
        for (int32_t j = 1; j <= n; ++j) {
          const double p3 = p2;
          p2 = p1;
          p1 = ((2.0 * j - 1.0) * z * p2 - (j - 1.0) * p3) / j;
        }
        pp = n * (z * p1 - p2) / (z * z - 1.0);
        break;
      }
    }
    // Stored in increasing order: the largest root goes last.
    nodes[m - i] = static_cast<float>(z);
    weights[m - i] = static_cast<float>(2.0 / ((1.0 - z * z) * pp * pp));
  }
}

}  // namespace

void init_prof_val() {
  for (int32_t k = 0; k < n_rules; ++k)
    gauss_legendre_half(rule_size[k], gl_nodes.data() + rule_offset[k],
                        gl_weights.data() + rule_offset[k]);
  prof_val_ready = true;
}

void prof_val(float eta, float gamma, float asym1, float asym2, float twoth, float twoth0,
              float& dprdt, float& dprdg, float& dprde, float& dprds, float& dprdd,
              float& profval, bool use_asym) {
  const float sum_a = asym1 + asym2;
  // Symmetric case.
  if (sum_a < 1.0e-5f || !use_asym) {
    psvoigtian(twoth, twoth0, eta, gamma, dprdt, dprdg, dprde, profval);
    dprds = 0.0f;
    dprdd = 0.0f;
    return;
  }
  if (!prof_val_ready) init_prof_val();

  const float diff_a = asym1 - asym2;
  const float cs = std::cos(twoth0 * to_rad);
  const float cs2 = cs * cs;
  const float acs = std::fabs(cs);

  // Inflection angle.
  float twoth_infl;
  {
    const float t = cs * std::sqrt(1.0f + diff_a * diff_a);
    twoth_infl = std::fabs(t) <= 1.0f ? std::acos(t) * to_deg : std::acos(cs) * to_deg;
    if (asym1 <= 1.0e-7f || asym2 <= 1.0e-7f) twoth_infl = twoth0;
  }
  // Minimum angle and its derivative with respect to asym1 + asym2.
  float twoth_min, dmin_da;
  {
    const float q = 1.0f + sum_a * sum_a;
    const float tp = cs * std::sqrt(q);
    float r;
    if (std::fabs(tp) <= 1.0f) {
      twoth_min = std::acos(tp) * to_deg;
      r = q * (1.0f - q * cs2);
    } else {
      r = 0.0f;
      twoth_min = tp > 0.0f ? 0.0f : 180.0f;
    }
    dmin_da = (r > 0.0f && std::fabs(tp) <= 1.0f) ? -sum_a * cs / std::sqrt(r) : 0.0f;
  }

  // Rule: the first whose size reaches one point per 0.001 degree.
  const int32_t npts = static_cast<int32_t>((twoth0 - twoth_min) * 1000.0f);
  int32_t k = n_rules - 1;
  for (int32_t i = 0; i < n_rules; ++i) {
    if (rule_size[i] >= npts) {
      k = i;
      break;
    }
  }
  const int32_t nhalf = rule_size[k] / 2;
  const float* xs = gl_nodes.data() + rule_offset[k];
  const float* ws = gl_weights.data() + rule_offset[k];

  const float span_infl = std::fabs(twoth_infl - twoth_min);
  const bool a1_smaller = asym1 <= asym2;
  const float amin = a1_smaller ? asym1 : asym2;

  double s_g = 0.0, s_rg = 0.0, s_1 = 0.0, s_r1 = 0.0, s_2 = 0.0, s_r2 = 0.0;
  double s_t = 0.0, s_gam = 0.0, s_eta = 0.0, s_del = 0.0;
  for (int32_t i = 0; i < nhalf; ++i) {
    const float x = xs[i];
    const float w = ws[i];
    const float delta = twoth_min + (twoth0 - twoth_min) * x;
    const float ddelta = dmin_da * (1.0f - x);
    const float drad = delta * to_rad;
    float cd = std::cos(drad);
    if (std::fabs(cd) < 1.0e-15f) cd = 1.0e-15f;
    const float sd = std::sin(drad);
    const float rho = 1.0f / cd;
    const float tau = std::tan(drad);
    const float cd2 = cd * cd;
    float ff, dff;
    if (cd2 > cs2) {
      const float s = std::sqrt(cd2 - cs2);
      ff = acs / s;
      dff = cd * acs * sd * ddelta / (s * s * s);
    } else {
      ff = 0.0f;
      dff = 0.0f;
    }
    float g, g1, g2;
    if (std::fabs(delta - twoth_min) > span_infl) {
      g = 2.0f * amin * ff * rho;
      const float common = 2.0f * amin * rho * (dff + tau * ff * ddelta);
      if (a1_smaller) {
        g1 = 2.0f * ff * rho + common;
        g2 = common;
      } else {
        g1 = common;
        g2 = 2.0f * ff * rho + common;
      }
    } else {
      g = (sum_a * ff - 1.0f) * rho;
      g1 = rho * (ff - tau * ddelta + sum_a * dff + sum_a * ff * tau * ddelta);
      g2 = g1;
    }
    const float shifted = twoth - delta + twoth0;
    float dr_dt, dr_dg, dr_de, rr;
    psvoigtian(shifted, twoth0, eta, gamma, dr_dt, dr_dg, dr_de, rr);
    const double wg = static_cast<double>(w) * g;
    s_g += wg;
    s_rg += wg * rr;
    s_1 += static_cast<double>(w) * g1;
    s_r1 += static_cast<double>(w) * rr * g1;
    s_2 += static_cast<double>(w) * g2;
    s_r2 += static_cast<double>(w) * rr * g2;
    s_t += wg * dr_dt;
    s_gam += wg * dr_dg;
    s_eta += wg * dr_de;
    s_del += wg * dr_dt * ddelta * static_cast<double>(to_deg);
  }
  if (std::fabs(s_g) <= 1.0e-8) s_g = 1.0;
  profval = static_cast<float>(s_rg / s_g);
  dprdt = static_cast<float>(s_t / s_g);
  dprdg = static_cast<float>(s_gam / s_g);
  dprde = static_cast<float>(s_eta / s_g);
  dprds = static_cast<float>((s_r1 + s_del) / s_g - s_rg * s_1 / (s_g * s_g));
  dprdd = static_cast<float>((s_r2 + s_del) / s_g - s_rg * s_2 / (s_g * s_g));
}

}  // namespace prof_finger
