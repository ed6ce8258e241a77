// prof_finger: pseudo-Voigt peak with the low-angle asymmetry of axial
// divergence (Finger, Cox and Jephcoat, J. Appl. Cryst. 27 (1994) 892), by
// Gauss-Legendre quadrature of the convolution with the axial-divergence
// weight function.  Angles are degrees of 2-theta; every real is float.
// The module keeps no error state.  Nothing here is re-entrant.
#ifndef TSLB_PROFILE_FINGER_H
#define TSLB_PROFILE_FINGER_H

#include <array>
#include <cmath>
#include <cstdint>

namespace prof_finger {

// True once init_prof_val has filled the quadrature tables.
extern bool prof_val_ready;

// The fourteen Gauss-Legendre rules: point counts, and the offset of each
// rule in the node and weight tables (the sum of N/2 over the rules before).
inline constexpr int32_t n_rules = 14;
inline constexpr int32_t n_table = 1883;
inline constexpr std::array<int32_t, n_rules> rule_size = {6,   10,  20,  40,  60,  80,  100,
                                                           150, 200, 300, 400, 600, 800, 1000};
inline constexpr std::array<int32_t, n_rules> rule_offset = {0,   3,   8,   18,  38,  68,  108,
                                                             158, 233, 333, 483, 683, 983, 1383};
// Positive abscissas on [-1, 1] of each rule in increasing order, and their
// weights.  Rule k (1-based) occupies the 1-based entries rule_offset(k)+1 to
// rule_offset(k)+N(k)/2, that is the 0-based elements rule_offset[k-1] to
// rule_offset[k-1]+N(k)/2-1.
extern std::array<float, n_table> gl_nodes;
extern std::array<float, n_table> gl_weights;

// Fills the node and weight tables and sets prof_val_ready.
void init_prof_val();

// Component functions at x of a peak at x0 with FWHM gamma: derivatives with
// respect to x0 and gamma, then the value.
inline void gaussian(float x, float x0, float gamma, float& dgdt, float& dgdg, float& gauss) {
  const float d = x - x0;
  if (std::fabs(d) / gamma > 6.0f) {
    dgdt = 0.0f;
    dgdg = 0.0f;
    gauss = 0.0f;
    return;
  }
  const float u = 1.66510928f * d / gamma;
  const float e = std::exp(-u * u);
  gauss = 0.93943727f * e / gamma;
  dgdg = (2.0f * u * u - 1.0f) * gauss / gamma;
  dgdt = 5.54517794f * d * gauss / (gamma * gamma);
}

inline void lorentzian(float x, float x0, float gamma, float& dldt, float& dldg, float& lorentz) {
  const float d = x - x0;
  const float dd = gamma * gamma + 4.0f * d * d;
  lorentz = 0.636619747f * gamma / dd;
  dldt = 5.09295797f * gamma * d / (dd * dd);
  dldg = 0.636619747f * (4.0f * d * d - gamma * gamma) / (dd * dd);
}

inline void psvoigtian(float twoth, float twoth0, float eta, float gamma, float& dprdt,
                       float& dprdg, float& dprde, float& psvoigt) {
  float dgdt, dgdg, g, dldt, dldg, l;
  gaussian(twoth, twoth0, gamma, dgdt, dgdg, g);
  lorentzian(twoth, twoth0, gamma, dldt, dldg, l);
  const float ge = 1.0f - eta;
  psvoigt = eta * l + ge * g;
  dprdt = eta * dldt + ge * dgdt;
  dprdg = eta * dldg + ge * dgdg;
  dprde = l - g;
}

// The asymmetric profile at twoth of a peak at twoth0 and its derivatives
// with respect to twoth0, gamma, eta, asym1 and asym2.  With use_asym false
// (or asym1 + asym2 below 1e-5) it is the symmetric pseudo-Voigt.  The
// tables are built on first use when init_prof_val has not been called.
void prof_val(float eta, float gamma, float asym1, float asym2, float twoth, float twoth0,
              float& dprdt, float& dprdg, float& dprde, float& dprds, float& dprdd,
              float& profval, bool use_asym);

}  // namespace prof_finger

#endif
