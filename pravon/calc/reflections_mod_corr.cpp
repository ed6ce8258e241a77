// reflections_mod: the constant-wavelength intensity corrections (lpabs,
// corrections, loren, corr_int) and the preferred-orientation factor that the
// time-of-flight and energy corrections share.
#include <algorithm>
#include <cmath>
#include <vector>

#include "TSLB_math_gen.h"
#include "pravon_inout.h"
#include "reflections_mod_detail.h"

namespace reflections_mod {

namespace detail {

// The throw after stop_cond guarantees that control does not come back to the caller. Switch
// defaults further down depend on this: preferred_orientation has no return after its last stop.
void stop(std::string_view text) {
  pravon_inout::stop_cond(text, 1);
  throw pravon_inout::program_stop{1};
}

// Adds d, the derivative with respect to the parameter's value, to the slot of its refinement
// number, times its multiplier. Parameters sharing one number therefore accumulate in one slot. A
// number of 0 or less, or one beyond the array, is skipped, so callers need not test whether a
// parameter is refined.
void add_deriv(const pp::coded_value& c, double d) {
  if (c.number > 0 && c.number <= pp::DERIV.size())
    pp::DERIV(c.number) += static_cast<float>(c.multiplier * d);
}

// DERIV holds derivatives of the intensity before the correction. Multiplying them by the factor f
// turns them into derivatives of the corrected intensity, as f does not depend on those
// parameters.
void scale_derivatives(double f) {
  const int n = std::min(state().n_refined, pp::DERIV.size());
  for (int i = 1; i <= n; ++i) pp::DERIV(i) = static_cast<float>(pp::DERIV(i) * f);
}

// Reads just the diagonal and upper triangle of M, whose off-diagonal elements must hold the whole
// coefficient of the cross term, hence the 0.5. For u = v = (1,1,0) the sum is M[0][0] + M[1][1] +
// M[0][1].
double metric_dot(const std::array<double, 3>& u, const std::array<double, 3>& v, const metric_type& M) {
  double sum = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) sum += 0.5 * M[i][j] * (u[i] * v[j] + v[i] * u[j]);
  return sum;
}

namespace {

// A March-Dollase parameter away from zero (the reader's threshold), its sign kept.
double guarded(double g) {
  // The March-Dollase term divides by g and by g squared, so exact zero is moved to +1e-5.
  constexpr double tiny = 1.0e-5;
  if (std::abs(g) >= tiny) return g;
  return g < 0.0 ? -tiny : tiny;
}

// cos^2 of the angle between v and the direction g (squared length g2).
double cos2_of(const std::array<double, 3>& v, const std::array<double, 3>& g, double g2, double ss,
               const metric_type& M) {
  // ss must be the squared length of v in the same metric, 1/d^2. The equivalents of h share that
  // length, so one ss serves them all. Neither ss nor g2 may be zero.
  const double c = metric_dot(v, g, M);
  return c * c / (ss * g2);
}

// y^(-3/2) with the square root rounded to 32 bits.
double inv_pow15(double y) { return 1.0 / (y * static_cast<float>(std::sqrt(y))); }

// Direction k of the phase in the pattern: the Pr vector for Nor 0 and 1
// (k = 1), else the k-th preferred-orientation axis.
std::array<double, 3> direction(int nor, int phase, int pattern, int k) {
  // k counts from 1 and matters just for Nor 2 and above; an axis index outside the array throws
  // from at().
  const auto& pps = phase_pattern_of(phase, pattern);
  if (nor < 2) return {pps.Pr1, pps.Pr2, pps.Pr3};
  const auto& a = pps.po_axis.at(static_cast<std::size_t>(k));
  return {a[0], a[1], a[2]};
}

// The equivalent reflections h R of the phase's group used by the average:
// the reduced set, or twice it in a centric group.
int equivalents(int phase, const rvec3& h, std::array<std::array<double, 3>, 48>& v) {
  // Fills v from index 0 and returns the number of entries set, at least 1, so the averages can
  // divide by it. With no reduced operators h itself is the single entry.
  const auto& g = phase_of(phase).phase_spacegroup;
  const int nred = std::clamp(g.num_reduced_ops, 0, 48);
  if (nred < 1) {
    v[0] = {h[0], h[1], h[2]};
    return 1;
  }
  // A centre_kind of 0 counts as a doubled set, like 2. For 12 reduced operators, centre_kind 1
  // gives 12 equivalents, 0 or 2 gives 24. The clamp keeps the count within the 48 places of v.
  int nops = g.centre_kind * nred;
  if (nops == 0) nops = 2 * nred;
  nops = std::clamp(nops, 1, 48);
  for (int n = 0; n < nops; ++n) {
    const auto& R = g.operators[static_cast<std::size_t>(n)].rot;
    // h multiplies the rotation from the left, as a row vector; using R times h would apply the
    // transposed matrix.
    for (int j = 0; j < 3; ++j) v[n][j] = h[0] * R[0][j] + h[1] * R[1][j] + h[2] * R[2][j];
  }
  return nops;
}

// sin^2 of the ring's azimuths 2 pi n / steps (n = 1 .. steps), the sine
// rounded to 32 bits; kept for the last number of steps asked for.
const std::vector<double>& ring_sines(int steps) {
  // The table is shared by all calls and refilled when steps changes, so the returned reference
  // shows new values after a call with another count. Entry 0 is a filler that lets the loops run
  // from 1.
  static std::vector<double> table;
  static int made = 0;
  if (made != steps) {
    const double two_pi = 6.2831855f;
    table.assign(static_cast<std::size_t>(steps) + 1, 0.0);
    for (int i = 1; i <= steps; ++i) {
      const double s = static_cast<float>(std::sin(two_pi * i / steps));
      table[static_cast<std::size_t>(i)] = s * s;
    }
    made = steps;
  }
  return table;
}

// March-Dollase mean and derivative mean of parameter g along direction dir,
// over the equivalents (Nor 1, 2) or over the equivalents and a ring of steps
// (Nor 3).
void march_dollase(double g, const std::array<double, 3>& dir, const std::array<std::array<double, 3>, 48>& v,
                   int nops, double ss, double sin2, const metric_type& M, bool ring, int steps, double& mean,
                   double& dmean) {
  // Each term is y^(-3/2) with y = g^2 cos^2 + sin^2 / g. For g = 0.5 a reflection along dir has y
  // = 0.25 and term 8, one perpendicular to it y = 2 and term 0.354; g = 1 gives 1 for every
  // direction.
  g = guarded(g);
  const double g2 = metric_dot(dir, dir, M);
  double sum = 0.0, dsum = 0.0;
  if (!ring) {
    for (int n = 0; n < nops; ++n) {
      // Rounding can push c2 slightly above 1; the absolute value keeps the sine squared from
      // turning negative.
      const double c2 = cos2_of(v[n], dir, g2, ss, M), s2a = std::abs(1.0 - c2);
      const double y = g * g * c2 + s2a / g;
      const double y15 = inv_pow15(y);
      sum += y15;
      // This is dy/dg times y^(-5/2). The common factor -3/2 of the derivative is applied once,
      // after the loop.
      dsum += (2.0 * g * c2 - s2a / (g * g)) * y15 / y;
    }
    mean = sum / nops;
    dmean = -1.5 * dsum / nops;
    return;
  }
  // The ring sums are divided by steps, so a count of zero or less becomes one.
  steps = std::max(steps, 1);
  const double x2 = sin2 * sin2;  // the argument squared
  const std::vector<double>& sphi2 = ring_sines(steps);
  for (int n = 0; n < nops; ++n) {
    const double c2 = cos2_of(v[n], dir, g2, ss, M);
    const double a = x2 * c2, b = std::abs(1.0 - x2) * std::abs(1.0 - c2);
    double term = 0.0, dterm = 0.0;
    for (int i = 1; i <= steps; ++i) {
      // t takes the place of cos^2 for one azimuth of the ring. It does not depend on g, so the
      // derivative has the same form as without a ring.
      const double t = a + b * sphi2[static_cast<std::size_t>(i)];
      const double y = g * g * t + std::abs(1.0 - t) / g;
      const double y15 = inv_pow15(y);
      term += y15;
      dterm += (2.0 * g * t - std::abs(1.0 - t) / (g * g)) * y15 / y;
    }
    sum += term / steps;
    dsum += dterm / steps;
  }
  mean = sum / nops;
  dmean = -1.5 * dsum / nops;
}

}  // namespace

po_factor preferred_orientation(po_kind kind, int pattern, int phase, const rvec3& h, const metric_type& M,
                                float ss, float sin2) {
  po_factor po;
  const auto& pat = pattern_of(pattern);
  const auto& pps = phase_pattern_of(phase, pattern);
  const auto& c1 = pps.prof_param[pp::prof_slot::Pref1];
  const auto& c2 = pps.prof_param[pp::prof_slot::Pref2];
  const double G1 = c1.value, G2 = c2.value;
  constexpr double eps = 1.0e-7;
  const int nor = pat.Nor;
  // A refined parameter forces the evaluation even at value 0, because its derivative needs the
  // intermediate terms. With both values zero and unrefined the correction counts as switched off,
  // also for Nor 1, where no texture would otherwise mean G1 = 1.
  bool evaluate = c1.number > 0 || c2.number > 0 || std::abs(G1) >= eps || std::abs(G2) >= eps;
  // Models above 1 take their parameters from the axis slots, so zero Pref1 and Pref2 say nothing
  // about them.
  if (kind != po_kind::energy && nor > 1) evaluate = true;
  if (!evaluate) return po;
  po.evaluated = true;
  const std::array<double, 3> hv{h[0], h[1], h[2]};
  if (kind == po_kind::energy) {
    if (nor == 2) stop(" P.Orient. Model not available");
    if (nor != 0 && nor != 1) stop(" Illegal value of NORI");
  } else if (kind == po_kind::time_of_flight && nor == 3) {
    stop(" Illegal value of NORI for TOF");
  }
  switch (nor) {
    case 0: {
      const auto g = direction(0, phase, pattern, 1);
      const double c2a = cos2_of(hv, g, metric_dot(g, g, M), ss, M);
      const double perpendicular = kind == po_kind::energy ? 1.0e-7 : 1.0e-8;
      // For h perpendicular to the axis the tangent below would divide by zero, so the square of
      // the limiting angle, (pi/2)^2, is set directly.
      if (std::abs(c2a) < perpendicular) {
        po.alpha2 = 2.4674013f;
      } else {
        // The angle comes from tan^2 = (1 - cos^2) / cos^2. With c2a = 0.25 the tangent squared is
        // 3, alpha is 60 degrees or 1.0472, and alpha2 is 1.0966.
        const float alpha = static_cast<float>(std::atan(std::sqrt(std::abs((1.0 - c2a) / c2a))));
        po.alpha2 = static_cast<double>(alpha) * alpha;
      }
      po.E = std::exp(G1 * po.alpha2);
      // G2 is the share that stays untextured: G2 = 1 gives P = 1 whatever G1 is, and G1 = 0 gives
      // P = 1 whatever G2 is.
      po.P = G2 + (1.0 - G2) * po.E;
      return po;
    }
    case 1: {
      const auto g = direction(1, phase, pattern, 1);
      std::array<std::array<double, 3>, 48> v{};
      int nops = 1;
      // Energy data use the reflection h alone, while the other kinds average over its
      // equivalents.
      if (kind == po_kind::energy) v[0] = hv;
      else nops = equivalents(phase, h, v);
      march_dollase(G1, g, v, nops, ss, sin2, M, false, 1, po.M, po.dM);
      po.P = G2 + (1.0 - G2) * po.M;
      return po;
    }
    case 2:
    case 3: {
      std::array<std::array<double, 3>, 48> v{};
      const int nops = equivalents(phase, h, v);
      po.K = std::clamp(pps.n_po_axes, 0, pp::MAX_PO_AXES);
      double rest = 1.0;
      for (int k = 1; k <= po.K; ++k) {
        po.Fk[k] = pps.prof_param[pp::prof_slot::po_fraction(k)].value;
        // The fractions must add up to 1, so the last one is the remainder and its stored value is
        // overridden. With three axes and fractions 0.5 and 0.3 the third becomes 0.2.
        if (k < po.K) rest -= po.Fk[k];
      }
      if (po.K > 0) po.Fk[po.K] = rest;
      po.P = 0.0;
      for (int k = 1; k <= po.K; ++k) {
        const double gk = pps.prof_param[pp::prof_slot::po_mdr(k)].value;
        march_dollase(gk, direction(nor, phase, pattern, k), v, nops, ss, sin2, M, nor == 3, pps.N_Int_steps,
                      po.Pk[k], po.dPk[k]);
        po.P += po.Fk[k] * po.Pk[k];
      }
      return po;
    }
    default:
      stop(" Illegal value of NORI");
  }
}

void add_po_derivatives(po_kind kind, int pattern, int phase, const po_factor& po, double I) {
  const auto& pps = phase_pattern_of(phase, pattern);
  const auto& c1 = pps.prof_param[pp::prof_slot::Pref1];
  const auto& c2 = pps.prof_param[pp::prof_slot::Pref2];
  const double G2 = c2.value;
  const int nor = pattern_of(pattern).Nor;
  if (kind == po_kind::energy && nor != 0 && nor != 1) stop(" P.Orient. Model not available");
  switch (nor) {
    case 0:
      add_deriv(c1, I * po.alpha2 * (1.0 - G2) * po.E / po.P);
      add_deriv(c2, I * (1.0 - po.E) / po.P);
      return;
    case 1:
      add_deriv(c1, I * (1.0 - G2) * po.dM / po.P);
      add_deriv(c2, I * (1.0 - po.M) / po.P);
      return;
    case 2:
    case 3:
      for (int k = 1; k <= po.K; ++k) {
        add_deriv(pps.prof_param[pp::prof_slot::po_mdr(k)], I * po.Fk[k] * po.dPk[k] / po.P);
        // Raising fraction k lowers the last one by the same amount, hence the difference of the
        // two means. For k = K it is zero, since the last fraction is not free.
        add_deriv(pps.prof_param[pp::prof_slot::po_fraction(k)], I * (po.Pk[k] - po.Pk[po.K]) / po.P);
      }
      return;
    default:
      stop(" P.Orient. Model not available");
  }
}

bool apply_factor(po_kind kind, int pattern, int nref, int phase, const po_factor& po, double total, float s2,
                  float& fsq, int deriv_flag, double& I) {
  pp::CORR(nref, pattern) = static_cast<float>(total);
  fsq = static_cast<float>(fsq * total);
  I = fsq;
  if (deriv_flag == 0 || state().n_refined == 0) return false;
  scale_derivatives(total);
  // total contains exp(-2 Bov s2), whose logarithmic derivative with respect to Bov is -2 s2.
  add_deriv(phase_pattern_of(phase, pattern).prof_param[pp::prof_slot::Bov], -2.0 * s2 * I);
  add_po_derivatives(kind, pattern, phase, po, I);
  return true;
}

}  // namespace detail

using namespace detail;

namespace {

// The Lobanov-Alte da Veiga cylinder absorption at m = muR. Its variable s is
// sin^2(theta): with sin(theta) the formula misses the transmission of a
// cylinder by up to a factor 4 (mu R = 1 to 3 at low angles), with sin^2(theta)
// it agrees with the integral over the section within about 1 % up to mu R = 3.
double lobanov(double m, double s) {
  // Below m = 3 the transmission is the exponential of a fourth-degree polynomial in m without
  // constant term, so m = 0 gives 1. From 3 on it starts at t3, where the power is 1, and falls
  // towards tinf as m grows.
  if (m < 3.0) {
    const double x1 = (25.99978 - 0.01911 * std::pow(s, 0.25)) * std::exp(-0.024514 * s) + 0.109561 * std::sqrt(s) -
                      26.0456;
    const double p1 = -0.02489 - 0.39499 * s + 1.219077 * std::pow(s, 1.5) - 1.31268 * s * s +
                      0.871081 * std::pow(s, 2.5) - 0.2327 * s * s * s;
    const double q1 = 0.003045 + 0.018167 * s - 0.03305 * s * s;
    return std::exp(-m * (1.697653 + m * (x1 + m * (p1 + m * q1))));
  }
  const double t3 = 0.01433902 + s * (0.11075504 + s * (-0.0877629 + s * (0.1002088 - 0.0336778 * s)));
  const double K = (0.337894 + 13.77317 * s) / std::pow(1.0 + 11.53544 * s, 1.555039) +
                   (0.013869 - 0.01249 * s) * std::exp(3.27094 * s);
  const double p = 1.163198 - 0.13576 * std::sqrt(s) + 1.933433 / std::pow(1.0 + 23.12967 * s, 1.686715);
  const double tinf = 0.00044365 - 0.004259 / std::pow(1.0 + 0.41051 * s, 148.4202);
  return tinf + (t3 - tinf) / std::pow(1.0 + K * (m - 3.0), p);
}

// The Hewat cylinder absorption at x = sin^2(theta).
double hewat(double mur, double x) {
  return std::exp((0.375 * x + 0.0927) * mur * mur - (1.7133 - 0.0368 * x) * mur);
}

constexpr double deg = 0.0174532868;  // degrees to radians, as stored

// The constant-wavelength fixed factor.
double lpabs_cw(int phase, int pattern, double x, double s, double c, double two_theta) {
  // Expects x = sin^2, s = sin and c = cos of theta, with two_theta in degrees. Absorption A is
  // found first, then divided by the Lorentz term, then multiplied by polarisation and the file
  // factor.
  const auto& pat = pattern_of(pattern);
  const bool xray = pat.Job == 0 || pat.Job == 2;
  // 1 - 2 sin^2(theta) is cos(2theta), so cc is cos^2(2theta): at theta = 30 degrees, x = 0.25 and
  // cc = 0.25.
  const double cc = (1.0 - 2.0 * x) * (1.0 - 2.0 * x);
  double F = 1.0;
  if (pat.Sent0 > 0.0f && (pat.Ilo == -1 || pat.Ilo == 0 || pat.Ilo == 3) && xray) {
    // Sent0 is a 2theta limit in degrees, hence the halving. Below it the factor falls in
    // proportion to sin(theta) and joins 1 at the limit: with Sent0 = 20 and theta = 5 degrees F
    // is 0.502.
    const double s0 = std::sin(pat.Sent0 * deg / 2.0);
    if (s <= s0) F = s / s0;
  }
  const double psi = pat.PSD * deg;
  double Q = 1.0;
  if (pat.Ilo == 1) Q = 1.0 + std::sin(psi) / std::sin(two_theta * deg - psi);
  double A = 1.0;
  const double mur = pat.muR;
  if (mur >= 1.0e-6 && pat.Ilo != 5) {
    if (pat.Ilo == 0 || pat.Ilo == 3) {
      if (pat.Iabscor == 2) A = hewat(mur, x);
      else if (pat.Iabscor == 4) A = lobanov(mur, x);
    } else if (pat.Ilo == 2) {
      // The path through the plate grows as 1/cos(theta). For mur = 1 at theta = 60 degrees this
      // is exp(-2) / 0.5 = 0.271.
      A = std::exp(-mur / c) / c;
    } else if (pat.Ilo == 4) {
      const double s2t = std::sin(psi + two_theta * deg), sp = std::sin(psi);
      A = (std::exp(-mur / s2t) - std::exp(-mur / sp)) / (1.0 - sp / s2t);
    }
  }
  if (pat.Ilo == 5 && xray) {  // stacked layers, phase 1 on top
    A = 1.0;
    // The beam crosses each layer above on the way in and out, hence the 2 in the exponent. Phase
    // 3 is weakened by phases 1 and 2; for phase 1 the loop is empty.
    for (int j = 1; j < phase; ++j) A *= std::exp(-2.0 * phase_pattern_of(j, pattern).Rmua / s);
    const double own = phase_pattern_of(phase, pattern).Rmua;
    if (own > 1.0e-5) A *= 0.5 * (1.0 - std::exp(-2.0 * own / s)) / own;
  }
  // The Lorentz term is 1 / (2 sin^2(theta) cos(theta)), 2.309 at 30 degrees. x and c must not be
  // zero here; Ilo -1 replaces the result by A alone.
  double result = A / (2.0 * x * c);
  if (pat.Ilo == -1) result = A;
  else if (pat.Ilo == 1) result = A / (Q * 2.0 * x * c);
  if (pat.Job == 0 || (pat.Job == 2 && pat.Ilo != -1)) {
    const double K = pat.Cthm, P = pat.Rpolarz;
    // Ins 4 is tested before Ilo and so overrides it. P = 0 leaves the result unchanged and P = 1
    // multiplies it by cos^2(2theta).
    if (pat.Ins == 4) result *= (1.0 - P) + P * cc;
    else if (pat.Ilo == 0 || pat.Ilo == 1) result *= F * (1.0 + K * cc);
    else if (pat.Ilo == 2 || pat.Ilo == 4)
      result *= F * (P * (1.0 + K * cc) / (1.0 + K) + (1.0 - P) * (1.0 + std::sqrt(K) * cc) / (1.0 + std::sqrt(K)));
    else if (pat.Ilo == 3) result *= (1.0 - P) + P * cc;
  }
  if (pat.Cor == 1 || (pat.Cor == 2 && pat.cor_mode == 1)) {
    float f = 1.0f;
    corr_int(pattern, static_cast<float>(two_theta), f);
    result *= f;
  }
  return result;
}

}  // namespace

void lpabs(int phase, int pattern, float sin2, float sint, float cost, float two_theta, float& result) {
  const auto& pat = pattern_of(pattern);
  switch (pat.Uni) {
    case 1:
      tof_corr(pattern, sin2, two_theta, result);
      return;
    case 2:
      result = sin2 * sin2;
      return;
    case 3:
    case 4: {
      // X in Q or 1/d: the 2theta factor at the angle lambda1 gives the
      // reflection of spacing d (passed in sin2).
      const double s = pat.lambda1 / (2.0 * sin2);
      // A spacing below lambda1 / 2 has no diffraction angle: lambda1 = 1.54 with d = 0.7 gives s
      // = 1.1. The value s = 1 is left out too, because its cosine of zero would be a divisor. The
      // negated comparisons also catch NaN.
      if (!(pat.lambda1 > 0.0f) || !(s > 0.0) || s >= 1.0) {
        result = 1.0f;
        return;
      }
      const double c = std::sqrt(1.0 - s * s);
      // The caller's two_theta is not used here; the angle is rebuilt in degrees, so a correction
      // file is read at the 2theta of lambda1.
      result = static_cast<float>(lpabs_cw(phase, pattern, s * s, s, c, 2.0 * std::asin(s) / deg));
      return;
    }
    default:
      result = static_cast<float>(lpabs_cw(phase, pattern, sin2, sint, cost, two_theta));
  }
}

void corr_int(int pattern, float X, float& result) {
  const auto& pat = pattern_of(pattern);
  const int n = std::clamp(pat.n_cor, 0, pp::NPRC);
  if (pat.Cor == 1) {
    if (n < 2) {
      result = n == 1 ? pat.cor_c[1] : 1.0f;
      return;
    }
    int j = math_gen::locate_r(math_gen::vec_view<const float>(&pat.cor_x[1], n), n, X);
    // Keeping j within 1 to n - 1 makes the end segments serve X outside the table, as a straight
    // extrapolation. With points (10, 1.0) and (20, 1.2), X = 25 gives 1.3.
    j = std::clamp(j, 1, n - 1);
    const double x0 = pat.cor_x[j], x1 = pat.cor_x[j + 1], y0 = pat.cor_c[j], y1 = pat.cor_c[j + 1];
    result = static_cast<float>(y0 + (y1 - y0) * (X - x0) / (x1 - x0));
    return;
  }
  // For other kinds the coefficients form a polynomial in X, constant first: 1 and 0.01 give 1.5
  // at X = 50.
  double sum = n >= 1 ? pat.cor_c[1] : 0.0, xp = 1.0;
  for (int k = 1; k <= n - 1; ++k) {
    xp *= X;
    sum += pat.cor_c[k + 1] * xp;
  }
  result = static_cast<float>(sum);
}

void loren(int jtyp, float K, float P, float muR, float x, float cost, float& result) {
  double L = hewat(muR, x) / (2.0 * x * cost);
  const double cc = (1.0 - 2.0 * x) * (1.0 - 2.0 * x);
  // A positive P selects the monochromator form with P and makes K irrelevant; otherwise K is
  // used. Other jtyp values get no polarisation.
  if (jtyp == 0 || jtyp == 2) L *= P > 0.0f ? 1.0 - P + P * cc : 1.0 + K * cc;
  result = static_cast<float>(L);
}

void corrections(int pattern, int w, int nref, int phase, float ss, float s2, const rvec3& h,
                 const metric_type& M, float sin2, float& fsq, int deriv_flag) {
  // Gathers texture, roughness, temperature and wavelength weight into one product, which
  // apply_factor applies to fsq and the existing derivatives. The roughness derivatives are added
  // last, after that scaling.
  const auto& pat = pattern_of(pattern);
  const auto& pps = phase_pattern_of(phase, pattern);
  const po_factor po = preferred_orientation(po_kind::constant_wavelength, pattern, phase, h, M, ss, sin2);
  // Surface roughness (microabsorption) of X-ray patterns.
  const bool roughness = (pat.Ilo == -1 || pat.Ilo == 0 || pat.Ilo == 3) && (pat.MORE == 1 || pat.MORE == 3) &&
                         (pat.Job == 0 || pat.Job == 2);
  double SR = 1.0, u = 0.0, t = 0.0;
  const auto& P0 = pat.pattern_params[pp::glb_slot::P0];
  const auto& Cp = pat.pattern_params[pp::glb_slot::P0 + 1];
  const auto& Tau = pat.pattern_params[pp::glb_slot::Tau];
  if (roughness) {
    // u is 1/sin(theta), so sin2 must be positive. With P0 = 0.1, Cp = 0.2, Tau = 0.1 and
    // sin(theta) = 0.5, t is 0.2 and SR is 1 - 0.1 - 0.2 x 0.16 = 0.868.
    u = 1.0 / std::sqrt(static_cast<double>(sin2));
    t = Tau.value * u;
    SR = 1.0 - P0.value - Cp.value * t * (1.0 - t);
  }
  const double T = std::exp(-2.0 * pps.prof_param[pp::prof_slot::Bov].value * s2);
  const double weight = w == 2 ? pat.Ratio[2] : 1.0;
  double I = 0.0;
  if (!apply_factor(po_kind::constant_wavelength, pattern, nref, phase, po, SR * po.P * T * weight, s2, fsq,
                    deriv_flag, I))
    return;
  if (roughness) {
    // Dividing by SR takes the roughness factor out of I, leaving the other factors to multiply
    // dSR/dparameter. For Tau the chain rule adds dt/dTau = u.
    add_deriv(P0, -I / SR);
    add_deriv(Cp, -(I / SR) * t * (1.0 - t));
    add_deriv(Tau, -(I / SR) * Cp.value * u * (1.0 - 2.0 * t));
  }
}

}  // namespace reflections_mod
