// prof_finger: axial-divergence asymmetric pseudo-Voigt.
#include "TSLB_Profile_Finger.h"

#include <algorithm>

namespace prof_finger {

// Evaluates a peak as a weighted sum of pseudo-Voigts centred between the peak position and the
// far end of its axial-divergence tail. Gauss-Legendre rules stay in the tables once built,
// build_quadrature turns one rule into node angles and weights for a single reflection, and the
// point routines sum over those nodes. The quadrature lives in one static record that is rebuilt
// when asym1, asym2 or twoth0 changes, so points of one reflection are best requested together.
// Nearly symmetric peaks skip the quadrature and use the plain pseudo-Voigt.
bool prof_val_ready = false;
std::array<float, n_table> gl_nodes{};
std::array<float, n_table> gl_weights{};

namespace {

constexpr float to_rad = 0.0174532924f;
constexpr float to_deg = 57.2957802f;

// Positive nodes (increasing) and weights of the n-point Gauss-Legendre rule
// on [-1, 1], by Newton's method on the Legendre polynomial in double.
void gauss_legendre_half(int32_t n, float* nodes, float* weights) {
  // The rule sizes are even and the roots symmetric about zero, so the n/2 positive roots describe
  // the whole rule.
  const int32_t m = n / 2;
  constexpr double pi = 3.141592653589793;
  for (int32_t i = 1; i <= m; ++i) {
    // For n = 6 and i = 1 the start is cos(pi * 0.75 / 6.5), about 0.9350, close to the root
    // 0.9325.
    double z = std::cos(pi * (i - 0.25) / (n + 0.5));  // i-th largest root
    double pp = 0.0;
    for (int iter = 0; iter < 100; ++iter) {
      double p1 = 1.0, p2 = 0.0;
      // The three-term recurrence leaves the polynomial of degree n in p1 and that of degree n-1
      // in p2, which is all the derivative formula below needs.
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
    // Element 0 is written last, when i = m. need_rule relies on this: a positive first weight
    // means that the whole rule is there.
    weights[m - i] = static_cast<float>(2.0 / ((1.0 - z * z) * pp * pp));
  }
}

}  // namespace

// Builds all the rules ahead of time, after which need_rule returns at once.
void init_prof_val() {
  for (int32_t k = 0; k < n_rules; ++k)
    gauss_legendre_half(rule_size[k], gl_nodes.data() + rule_offset[k],
                        gl_weights.data() + rule_offset[k]);
  prof_val_ready = true;
}

namespace {

// Rule k on first use: its weights are positive once it is built (the
// largest rules cost milliseconds, and a job needs one or two of them).
void need_rule(int32_t k) {
  if (gl_weights[static_cast<std::size_t>(rule_offset[k])] > 0.0f) return;
  gauss_legendre_half(rule_size[k], gl_nodes.data() + rule_offset[k], gl_weights.data() + rule_offset[k]);
  prof_val_ready = true;
}

}  // namespace

namespace {

// The quadrature of one reflection: per node, the angle and the weight
// function times the rule's weight, none of which depends on the point.
constexpr int32_t max_nodes = 500;
struct fcj_quadrature {
  int32_t n = 0;
  // 500 entries hold the positive half of the largest rule, 1000 points. A larger rule would need
  // a larger max_nodes.
  float delta[max_nodes];
  double wg[max_nodes], wg1[max_nodes], wg2[max_nodes];
  double wg_dd[max_nodes];  // w G d(delta)/dA, in degrees
  double s_g = 0.0, s_1 = 0.0, s_2 = 0.0;
  // The reflection it was built for: the points of one reflection reuse it.
  bool built = false;
  float asym1 = 0.0f, asym2 = 0.0f, twoth0 = 0.0f;
};
fcj_quadrature quad;

void build_quadrature(float asym1, float asym2, float twoth0) {
  // The comparison is exact. eta and gamma are not part of the key because nodes and weights do
  // not depend on them, so a change of width alone keeps the quadrature.
  if (quad.built && quad.asym1 == asym1 && quad.asym2 == asym2 && quad.twoth0 == twoth0) return;
  const float sum_a = asym1 + asym2;
  const float diff_a = asym1 - asym2;
  const float cs = std::cos(twoth0 * to_rad);
  const float cs2 = cs * cs;
  const float acs = std::fabs(cs);

  // Inflection angle.
  float twoth_infl;
  {
    const float t = cs * std::sqrt(1.0f + diff_a * diff_a);
    twoth_infl = std::fabs(t) <= 1.0f ? std::acos(t) * to_deg : std::acos(cs) * to_deg;
    // With one asymmetry at zero, diff_a and sum_a have equal squares and the inflection would
    // fall on twoth_min. Every node would then take the branch scaled by amin = 0 and the weights
    // would vanish; using twoth0 sends them to the other branch.
    if (asym1 <= 1.0e-7f || asym2 <= 1.0e-7f) twoth_infl = twoth0;
  }
  // Minimum angle and its derivative with respect to asym1 + asym2.
  float twoth_min, dmin_da;
  {
    const float q = 1.0f + sum_a * sum_a;
    const float tp = cs * std::sqrt(q);
    float r;
    // Beyond 90 degrees cs is negative and the "minimum" lies above the peak. When tp leaves [-1,
    // 1] the end is clipped to 0 or 180 and no longer moves, hence the zero derivative.
    if (std::fabs(tp) <= 1.0f) {
      twoth_min = std::acos(tp) * to_deg;
      r = q * (1.0f - q * cs2);
    } else {
      r = 0.0f;
      twoth_min = tp > 0.0f ? 0.0f : 180.0f;
    }
    // Derivative of acos(cs * sqrt(1 + A*A)) for A = asym1 + asym2, in radians. It depends on the
    // sum only, so it serves both asymmetries.
    dmin_da = (r > 0.0f && std::fabs(tp) <= 1.0f) ? -sum_a * cs / std::sqrt(r) : 0.0f;
  }

  // Rule: the first whose size reaches one point per 0.001 degree of the
  // weight function's extent, which lies above the peak beyond 90 degrees.
  const int32_t npts = static_cast<int32_t>(std::fabs(twoth0 - twoth_min) * 1000.0f);
  // The largest rule is the fallback for extents above 1 degree. A peak at 10 with its far end at
  // 9.95 asks for about 50 points and gets the 60-point rule, that is 30 nodes.
  int32_t k = n_rules - 1;
  for (int32_t i = 0; i < n_rules; ++i) {
    if (rule_size[i] >= npts) {
      k = i;
      break;
    }
  }
  need_rule(k);
  const int32_t nhalf = rule_size[k] / 2;
  const float* xs = gl_nodes.data() + rule_offset[k];
  const float* ws = gl_weights.data() + rule_offset[k];

  const float span_infl = std::fabs(twoth_infl - twoth_min);
  const bool a1_smaller = asym1 <= asym2;
  const float amin = a1_smaller ? asym1 : asym2;

  quad.n = nhalf;
  quad.s_g = quad.s_1 = quad.s_2 = 0.0;
  for (int32_t i = 0; i < nhalf; ++i) {
    const float x = xs[i];
    const float w = ws[i];
    // x = 0 is the far end and x = 1 the peak. The positive nodes crowd towards 1, where ff grows
    // without bound, but none of them reaches it.
    const float delta = twoth_min + (twoth0 - twoth_min) * x;
    // The peak end is fixed while the far end moves with the asymmetry, so a node follows by the
    // share 1 - x.
    const float ddelta = dmin_da * (1.0f - x);
    const float drad = delta * to_rad;
    float cd = std::cos(drad);
    if (std::fabs(cd) < 1.0e-15f) cd = 1.0e-15f;
    const float sd = std::sin(drad);
    const float rho = 1.0f / cd;
    const float tau = std::tan(drad);
    const float cd2 = cd * cd;
    float ff, dff;
    // Close to the peak rounding can leave cd2 no larger than cs2. Such a node gets ff = 0 instead
    // of a division by zero or the root of a negative number.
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
      // The smaller asymmetry is itself a factor of g, so its derivative has one term more than
      // the other's. A tie counts as asym1.
      if (a1_smaller) {
        g1 = 2.0f * ff * rho + common;
        g2 = common;
      } else {
        g1 = common;
        g2 = 2.0f * ff * rho + common;
      }
    } else {
      // At an unclipped far end ff equals 1 / sum_a, so the weight starts from zero there.
      g = (sum_a * ff - 1.0f) * rho;
      g1 = rho * (ff - tau * ddelta + sum_a * dff + sum_a * ff * tau * ddelta);
      g2 = g1;
    }
    quad.delta[i] = delta;
    quad.wg[i] = static_cast<double>(w) * g;
    quad.wg1[i] = static_cast<double>(w) * g1;
    quad.wg2[i] = static_cast<double>(w) * g2;
    // ddelta is in radians while the peak derivatives are per degree, hence the factor.
    quad.wg_dd[i] = quad.wg[i] * ddelta * static_cast<double>(to_deg);
    quad.s_g += quad.wg[i];
    quad.s_1 += quad.wg1[i];
    quad.s_2 += quad.wg2[i];
  }
  // Keeps the division by s_g in the point routines defined when the weights sum to almost
  // nothing.
  if (std::fabs(quad.s_g) <= 1.0e-8) quad.s_g = 1.0;
  quad.built = true;
  quad.asym1 = asym1;
  quad.asym2 = asym2;
  quad.twoth0 = twoth0;
}

// The profile at one point from the reflection's quadrature.
inline void quadrature_point(float eta, const peak_width& width, float twoth, float twoth0, float& dprdt,
                             float& dprdg, float& dprde, float& dprds, float& dprdd, float& profval) {
  double s_rg = 0.0, s_r1 = 0.0, s_r2 = 0.0, s_t = 0.0, s_gam = 0.0, s_eta = 0.0, s_del = 0.0;
  for (int32_t i = 0; i < quad.n; ++i) {
    // Adding twoth0 and taking it off again affects the float rounding. prof_val_values repeats
    // the same steps in the same order, and both must change together to stay equal to the last
    // bit.
    const float shifted = twoth - quad.delta[i] + twoth0;
    float dr_dt, dr_dg, dr_de, rr;
    psvoigt_at(shifted - twoth0, eta, width, dr_dt, dr_dg, dr_de, rr);
    s_rg += quad.wg[i] * rr;
    s_r1 += quad.wg1[i] * rr;
    s_r2 += quad.wg2[i] * rr;
    s_t += quad.wg[i] * dr_dt;
    s_gam += quad.wg[i] * dr_dg;
    s_eta += quad.wg[i] * dr_de;
    // dr_dt is the derivative with respect to the centre of the pseudo-Voigt. That centre is the
    // node here, so this sum carries the effect of the nodes moving with the asymmetry.
    s_del += quad.wg_dd[i] * dr_dt;
  }
  const double inv = 1.0 / quad.s_g;
  const double p = s_rg * inv;
  profval = static_cast<float>(p);
  dprdt = static_cast<float>(s_t * inv);
  dprdg = static_cast<float>(s_gam * inv);
  dprde = static_cast<float>(s_eta * inv);
  // Quotient rule for p = s_rg / s_g: the change of the numerator, then that of the normalisation.
  // s_del appears for both asymmetries because the nodes depend only on their sum.
  dprds = static_cast<float>((s_r1 + s_del) * inv - p * quad.s_1 * inv);
  dprdd = static_cast<float>((s_r2 + s_del) * inv - p * quad.s_2 * inv);
}

// The test is on the sum: 4e-6 and 5e-6 count as symmetric, while 0 and 0.01 do not.
inline bool symmetric(float asym1, float asym2, bool use_asym) { return asym1 + asym2 < 1.0e-5f || !use_asym; }

}  // namespace

void gaussian_points(std::span<const float> x, float x0, float gamma, std::span<float> dgdt,
                     std::span<float> dgdg, std::span<float> gauss) {
  const peak_width w(gamma);
  for (std::size_t i = 0; i < x.size(); ++i) gaussian_at(x[i] - x0, w, dgdt[i], dgdg[i], gauss[i]);
}

void lorentzian_points(std::span<const float> x, float x0, float gamma, std::span<float> dldt,
                       std::span<float> dldg, std::span<float> lorentz) {
  const peak_width w(gamma);
  for (std::size_t i = 0; i < x.size(); ++i) lorentzian_at(x[i] - x0, w, dldt[i], dldg[i], lorentz[i]);
}

void psvoigtian_points(std::span<const float> twoth, float twoth0, float eta, float gamma,
                       std::span<float> dprdt, std::span<float> dprdg, std::span<float> dprde,
                       std::span<float> psvoigt) {
  const peak_width w(gamma);
  for (std::size_t i = 0; i < twoth.size(); ++i)
    psvoigt_at(twoth[i] - twoth0, eta, w, dprdt[i], dprdg[i], dprde[i], psvoigt[i]);
}

void prof_val(float eta, float gamma, float asym1, float asym2, float twoth, float twoth0,
              float& dprdt, float& dprdg, float& dprde, float& dprds, float& dprdd,
              float& profval, bool use_asym) {
  if (symmetric(asym1, asym2, use_asym)) {
    psvoigtian(twoth, twoth0, eta, gamma, dprdt, dprdg, dprde, profval);
    dprds = 0.0f;
    dprdd = 0.0f;
    return;
  }
  build_quadrature(asym1, asym2, twoth0);
  quadrature_point(eta, peak_width(gamma), twoth, twoth0, dprdt, dprdg, dprde, dprds, dprdd, profval);
}

void prof_val_points(float eta, float gamma, float asym1, float asym2, std::span<const float> twoth,
                     float twoth0, std::span<float> dprdt, std::span<float> dprdg, std::span<float> dprde,
                     std::span<float> dprds, std::span<float> dprdd, std::span<float> profval,
                     bool use_asym) {
  const std::size_t n = twoth.size();
  if (symmetric(asym1, asym2, use_asym)) {
    psvoigtian_points(twoth, twoth0, eta, gamma, dprdt, dprdg, dprde, profval);
    // Only the first n entries are cleared; a longer span keeps the rest.
    std::fill_n(dprds.begin(), n, 0.0f);
    std::fill_n(dprdd.begin(), n, 0.0f);
    return;
  }
  build_quadrature(asym1, asym2, twoth0);
  const peak_width w(gamma);
  for (std::size_t i = 0; i < n; ++i)
    quadrature_point(eta, w, twoth[i], twoth0, dprdt[i], dprdg[i], dprde[i], dprds[i], dprdd[i], profval[i]);
}

void prof_val_values(float eta, float gamma, float asym1, float asym2, std::span<const float> twoth,
                     float twoth0, std::span<float> profval, bool use_asym) {
  const std::size_t n = twoth.size();
  const peak_width w(gamma);
  if (symmetric(asym1, asym2, use_asym)) {
    for (std::size_t i = 0; i < n; ++i) profval[i] = psvoigt_value_at(twoth[i] - twoth0, eta, w);
    return;
  }
  build_quadrature(asym1, asym2, twoth0);
  // Node by node over the points: each point's sum takes the nodes in the
  // order of quadrature_point.
  constexpr std::size_t block = 64;
  double s[block];
  const double inv = 1.0 / quad.s_g;
  for (std::size_t j0 = 0; j0 < n; j0 += block) {
    // The last block may be short: 150 points are done as 64, 64 and 22.
    const std::size_t m = std::min(block, n - j0);
    std::fill_n(s, m, 0.0);
    for (int32_t k = 0; k < quad.n; ++k) {
      const float dk = quad.delta[k];
      const double wk = quad.wg[k];
      for (std::size_t j = 0; j < m; ++j) {
        const float shifted = twoth[j0 + j] - dk + twoth0;
        s[j] += wk * psvoigt_value_at(shifted - twoth0, eta, w);
      }
    }
    // The scaling is done in double and rounded to float once, as in quadrature_point.
    for (std::size_t j = 0; j < m; ++j) profval[j0 + j] = static_cast<float>(s[j] * inv);
  }
}

}  // namespace prof_finger
