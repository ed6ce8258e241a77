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
#include <span>

namespace prof_finger {

// True once init_prof_val has filled the quadrature tables, or the profile
// has built the rule it needed (each rule is built on its first use).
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

// The widths of one peak with their reciprocals, formed once for a run of
// points so that no point divides by the width.
struct peak_width {
  float gamma, inv, inv2, gamma2;
  explicit peak_width(float g) : gamma(g), inv(1.0f / g), inv2(inv * inv), gamma2(g * g) {}
};

// Component functions at the distance d = x - x0 from a peak: derivatives
// with respect to x0 and the width, then the value.
inline void gaussian_at(float d, const peak_width& w, float& dgdt, float& dgdg, float& gauss) {
  if (std::fabs(d) * w.inv > 6.0f) {
    dgdt = 0.0f;
    dgdg = 0.0f;
    gauss = 0.0f;
    return;
  }
  const float u = 1.66510928f * d * w.inv;
  const float e = std::exp(-u * u);
  gauss = 0.93943727f * e * w.inv;
  dgdg = (2.0f * u * u - 1.0f) * gauss * w.inv;
  dgdt = 5.54517794f * d * gauss * w.inv2;
}

inline void lorentzian_at(float d, const peak_width& w, float& dldt, float& dldg, float& lorentz) {
  const float d2 = 4.0f * d * d;
  const float r = 1.0f / (w.gamma2 + d2);
  const float r2 = r * r;
  lorentz = 0.636619747f * w.gamma * r;
  dldt = 5.09295797f * w.gamma * d * r2;
  dldg = 0.636619747f * (d2 - w.gamma2) * r2;
}

inline void psvoigt_at(float d, float eta, const peak_width& w, float& dprdt, float& dprdg, float& dprde,
                       float& psvoigt) {
  float dgdt, dgdg, g, dldt, dldg, l;
  gaussian_at(d, w, dgdt, dgdg, g);
  lorentzian_at(d, w, dldt, dldg, l);
  const float ge = 1.0f - eta;
  psvoigt = eta * l + ge * g;
  dprdt = eta * dldt + ge * dgdt;
  dprdg = eta * dldg + ge * dgdg;
  dprde = l - g;
}

// The value of psvoigt_at alone, to the last bit.
inline float psvoigt_value_at(float d, float eta, const peak_width& w) {
  float g = 0.0f;
  if (!(std::fabs(d) * w.inv > 6.0f)) {
    const float u = 1.66510928f * d * w.inv;
    g = 0.93943727f * std::exp(-u * u) * w.inv;
  }
  const float l = 0.636619747f * w.gamma * (1.0f / (w.gamma2 + 4.0f * d * d));
  return eta * l + (1.0f - eta) * g;
}

// The same at x of a peak at x0 with FWHM gamma.
inline void gaussian(float x, float x0, float gamma, float& dgdt, float& dgdg, float& gauss) {
  gaussian_at(x - x0, peak_width(gamma), dgdt, dgdg, gauss);
}
inline void lorentzian(float x, float x0, float gamma, float& dldt, float& dldg, float& lorentz) {
  lorentzian_at(x - x0, peak_width(gamma), dldt, dldg, lorentz);
}
inline void psvoigtian(float twoth, float twoth0, float eta, float gamma, float& dprdt,
                       float& dprdg, float& dprde, float& psvoigt) {
  psvoigt_at(twoth - twoth0, eta, peak_width(gamma), dprdt, dprdg, dprde, psvoigt);
}

// Loop forms over a run of points x[i] of one peak: output i is what the
// point form gives at x[i], to the last bit.  Every output span holds at
// least x.size() values.
void gaussian_points(std::span<const float> x, float x0, float gamma, std::span<float> dgdt,
                     std::span<float> dgdg, std::span<float> gauss);
void lorentzian_points(std::span<const float> x, float x0, float gamma, std::span<float> dldt,
                       std::span<float> dldg, std::span<float> lorentz);
void psvoigtian_points(std::span<const float> twoth, float twoth0, float eta, float gamma,
                       std::span<float> dprdt, std::span<float> dprdg, std::span<float> dprde,
                       std::span<float> psvoigt);

// The asymmetric profile at twoth of a peak at twoth0 and its derivatives
// with respect to twoth0, gamma, eta, asym1 and asym2.  With use_asym false
// (or asym1 + asym2 below 1e-5) it is the symmetric pseudo-Voigt.  The
// rule it uses is built on first use when init_prof_val has not been called.
// The quadrature rule is chosen from the angular extent |2theta0 - 2phi_min|
// of the weight function, on either side of 90 degrees.
void prof_val(float eta, float gamma, float asym1, float asym2, float twoth, float twoth0,
              float& dprdt, float& dprdg, float& dprde, float& dprds, float& dprdd,
              float& profval, bool use_asym);

// The loop form: the profile of one reflection at every twoth[i], the nodes
// and the weight function of its quadrature built once.  Output i is what
// prof_val gives at twoth[i], to the last bit; every output span holds at
// least twoth.size() values.
void prof_val_points(float eta, float gamma, float asym1, float asym2, std::span<const float> twoth,
                     float twoth0, std::span<float> dprdt, std::span<float> dprdg, std::span<float> dprde,
                     std::span<float> dprds, std::span<float> dprdd, std::span<float> profval,
                     bool use_asym);

// The values alone: profval[i] is the profval of prof_val at twoth[i], to
// the last bit, without its derivatives; profval holds at least
// twoth.size() values.
void prof_val_values(float eta, float gamma, float asym1, float asym2, std::span<const float> twoth,
                     float twoth0, std::span<float> profval, bool use_asym);

}  // namespace prof_finger

#endif
