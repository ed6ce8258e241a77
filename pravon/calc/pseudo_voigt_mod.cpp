// pseudo_voigt_mod: TCH widths, pseudo-Voigt values and the de Keijser split.
#include "pseudo_voigt_mod.h"

#include <cmath>

namespace pseudo_voigt_mod {

namespace {

// 2 sqrt(ln 2 / pi) and 2 / pi: peaks of the unit-area Gaussian and Lorentzian
// of unit FWHM; 4 ln 2; 8 / pi; 2 sqrt(ln 2 / pi) x 4 ln 2; sqrt(ln 2 / pi);
// 1 / pi.
constexpr float gauss_peak = 0.93943727f;
constexpr float lorentz_peak = 0.63661975f;
constexpr float four_ln2 = 2.7725887f;
constexpr float lorentz_t = 4.0f;
constexpr float eight_over_pi = 2.5464790f;
constexpr float gauss_dx = 2.6046731f;
constexpr float sqrt_ln2_pi = 0.46971861f;
constexpr float one_over_pi = 0.31830987f;
constexpr float eta_min = 1.0e-6f;
constexpr float fifth = 0.2f;

// exp(x) of the Gaussian part: 0 below -110, where the float exponential
// is 0 (and slow: it reports the underflow); far tails reach x = -4 ln2 WDT^2.
inline float gaussian_exp(float x) { return x < -110.0f ? 0.0f : std::exp(x); }

// The TCH width polynomial S(HG, HL).
float tch_sum(float hg, float hl) {
  const float g2 = hg * hg, g3 = g2 * hg, g4 = g3 * hg, g5 = g4 * hg;
  const float l2 = hl * hl, l3 = l2 * hl, l4 = l3 * hl, l5 = l4 * hl;
  return g5 + 2.69269f * g4 * hl + 2.42843f * g3 * l2 + 4.47163f * g2 * l3 + 0.07842f * hg * l4 + l5;
}

float tch_eta(float q) { return q * (1.36603f - 0.47719f * q) + 0.11116f * q * q * q; }

float tch_deta(float q) { return 1.36603f - (0.95438f - 0.33348f * q) * q; }

// dH/dHG and dH/dHL at the H given.
void tch_dh(float hg, float hl, float h, float& dh_dhg, float& dh_dhl) {
  const float g2 = hg * hg, g3 = g2 * hg, g4 = g3 * hg;
  const float l2 = hl * hl, l3 = l2 * hl, l4 = l3 * hl;
  const float h2 = h * h;
  const float k = fifth / (h2 * h2);
  dh_dhg = k * (5.0f * g4 + 10.77076f * g3 * hl + 7.28529f * g2 * l2 + 8.94326f * hg * l3 + 0.07842f * l4);
  dh_dhl = k * (2.69269f * g4 + 4.85686f * g3 * hl + 13.41489f * g2 * l2 + 0.31368f * hg * l3 + 5.0f * l4);
}

}  // namespace

void tch(float hg, float hl, float& h, float& eta) {
  const float s = tch_sum(hg, hl);
  h = std::pow(s, fifth);
  if (h <= 0.0f) {
    // No width at all: q has no value; the profile is the narrowest Gaussian.
    h = 0.0f;
    eta = eta_min;
    return;
  }
  const float q = hl / h;
  eta = tch_eta(q);
  if (eta <= eta_min) eta = eta_min;
}

void g_tch(int mode, float& hg, float& hl, float& h, float& q, float* eta, float* dh_dhg,
           float* dh_dhl, float* deta_dq) {
  switch (mode) {
    case 0: {
      h = std::pow(std::fabs(tch_sum(hg, hl)), fifth);
      q = h > 0.0f ? hl / h : 0.0f;
      if (eta != nullptr) {
        *eta = h > 0.0f ? tch_eta(q) : eta_min;
        if (*eta <= eta_min) *eta = eta_min;
      }
      break;
    }
    case 1:
      if (dh_dhg != nullptr && dh_dhl != nullptr) tch_dh(hg, hl, h, *dh_dhg, *dh_dhl);
      break;
    case 2:
      if (deta_dq != nullptr) *deta_dq = tch_deta(q);
      break;
    default:
      break;
  }
}

void dtch(float hg, float hl, float h, float& dh_dhg, float& dh_dhl, float& deta_dhg,
          float& deta_dhl) {
  tch_dh(hg, hl, h, dh_dhg, dh_dhl);
  const float q = hl / h;
  const float de = tch_deta(q);
  deta_dhg = -q * de * dh_dhg / h;
  deta_dhl = de * (1.0f - q * dh_dhl) / h;
}

float pv_w1(float eta, float t) {
  const float lor = 1.0f / (lorentz_t * t + 1.0f);
  const float gau = gaussian_exp(-four_ln2 * t);
  return lorentz_peak * eta * lor + gauss_peak * (1.0f - eta) * gau;
}

float dpv_x(float eta, float t) {
  const float lor = 1.0f / (lorentz_t * t + 1.0f);
  const float gau = gaussian_exp(-four_ln2 * t);
  return eight_over_pi * eta * lor * lor + gauss_dx * (1.0f - eta) * gau;
}

float dpv_e(float t) {
  const float lor = 1.0f / (lorentz_t * t + 1.0f);
  const float gau = gaussian_exp(-four_ln2 * t);
  return lorentz_peak * lor - gauss_peak * gau;
}

float pv_nn(float eta, float t) {
  const float lor = 1.0f / (lorentz_t * t + 1.0f);
  const float gau = gaussian_exp(-four_ln2 * t);
  return eta * lor + (1.0f - eta) * gau;
}

float dpv_enn(float t) {
  const float lor = 1.0f / (lorentz_t * t + 1.0f);
  const float gau = gaussian_exp(-four_ln2 * t);
  return lor - gau;
}

void keijser(float h, float eta, float& hg, float& hl) {
  // Every step is stored in single precision: at eta = 1 phi is exactly the
  // stored 2/pi and the first branch is taken.
  const float phi = 2.0f * (one_over_pi * eta + sqrt_ln2_pi * (1.0f - eta));
  const float beta = h / phi;
  float beta_l = 0.0f, beta_g = beta;
  if (phi >= lorentz_peak) {
    beta_l = beta * (phi * (-1.7756f * phi - 0.4803f) + 2.0207f);
    beta_g = beta * (1.4187f * std::sqrt(phi - lorentz_peak) + 0.642f + phi * (1.8706f * phi - 2.2043f));
  }
  hg = sqrt_ln2_pi * 2.0f * beta_g;
  hl = lorentz_peak * beta_l;
}

}  // namespace pseudo_voigt_mod
