// The peak shapes of the refinement program (profil and what it needs) and
// the derivative factors of profiles 7 and 12.
#include <algorithm>
#include <cmath>

#include "TSLB_Profile_Finger.h"
#include "TSLB_Profile_TOF.h"
#include "TSLB_math_gen.h"
#include "fcal1_detail.h"
#include "fortio.h"
#include "pravon_inout.h"
#include "pseudo_voigt_mod.h"

// Evaluates peak functions at one offset from a reflection, working through shared state. The
// caller fills prfx and shape_value first; profil then returns the height and leaves either a
// logarithmic slope or separate derivative fields in prfx. Pearson VII also needs prsvii run
// beforehand, since profil reads its stored constants. dpr4 reads the same record, so one
// reflection must be finished before the next is loaded.
profile_record prfx;
phase_pattern_reals shape_value{}, shape_right{};
fortio::one_based<fortio::one_based<pearson_vii_constants, pravon_params::NPATT>, pravon_params::NPHT> pearson_vii{};

namespace profile_calc {

// Throws after reporting, so control does not come back: prsvii relies on this to keep a bad M
// away from the table lookup.
void stop(std::string_view text) {
  pravon_inout::stop_cond(text, 1);
  throw pravon_inout::program_stop{1};
}

namespace {

// psi(x), x > 0: the recurrence psi(x) = psi(x + 1) - 1/x up to x >= 6,
// then the asymptotic series (Abramowitz & Stegun 6.3.18).
double digamma(double x) {
  double r = 0.0;
  // The series is accurate only for large x, so small arguments are shifted up: x = 0.1 takes six
  // steps to 6.1.
  while (x < 6.0) {
    r -= 1.0 / x;
    x += 1.0;
  }
  const double f = 1.0 / (x * x);
  return r + std::log(x) - 0.5 / x -
         f * (1.0 / 12.0 - f * (1.0 / 120.0 - f * (1.0 / 252.0 - f * (1.0 / 240.0 - f * (1.0 / 132.0)))));
}

// R(f) = Gamma(f)/Gamma(f - 1/2) and its derivative for f = 0.6 to 1.6 in steps of 0.02, at
// indices 1 to 51; entry 0 stays zero. Starting above 0.5 keeps both gamma arguments positive.
struct gamma_tables {
  std::array<double, 52> R{}, dR{};
  gamma_tables() {
    for (int i = 1; i <= 51; ++i) {
      const double f = 0.6 + 0.02 * (i - 1);
      R[i] = std::exp(std::lgamma(f) - std::lgamma(f - 0.5));
      dR[i] = R[i] * (digamma(f) - digamma(f - 0.5));
    }
  }
};
const gamma_tables& tables() {
  static const gamma_tables t;
  return t;
}

constexpr float ln2 = 0.6931472f;
constexpr float sqrt_pi = 1.7724538f;  // sqrt(3.1415925)

}  // namespace
}  // namespace profile_calc

using namespace profile_calc;

const std::array<double, 52>& pearson_vii_R() { return tables().R; }
const std::array<double, 52>& pearson_vii_dR() { return tables().dR; }

// Asymmetry functions of z = delta/H. Both are odd in z, so they vanish at the centre and change
// sign across the peak; at z = 1 both equal 2/e = 0.736.
void fabzp(float z, float& fa, float& fb) {
  constexpr float log2e = 1.442695f;
  fa = 2.0f * z * std::exp2(-z * z * log2e);
  fb = (4.0f * z * z - 3.0f) * fa;
}

// Prepares the unit-area Pearson VII C/(1 + c t)^m for the phase in prfx, plus constants for its
// derivative by m. Run it again whenever that shape value changes.
void prsvii(int p) {
  const int ph = prfx.phase;
  const float m = shape_value[ph][p];
  // The negated test also rejects NaN, which would pass a plain m < 0.6.
  if (!(m >= 0.6f)) {
    fortio::write_record(7, "");
    fortio::write_record(7, "");
    fortio::write(7, "(a,f6.2)", " => Unacceptable M value in calculating Pearson VII function", m);
    fortio::write_record(7, "");
    fortio::write_record(7, "");
    stop(" Pearson VII M-value unacceptable!");
  }
  // Takes whole units off m to land in the table range: m = 3.2 gives n = 2 and f = 1.2, which is
  // entry 31.
  const int n = static_cast<int>(m - 0.6f);
  const float f = m - static_cast<float>(n);
  const auto& t = tables();
  // R and R' at f from the tables at the two entries around it, by the cubic
  // that takes both values and both slopes there: R' is then the derivative
  // of the R computed (a linear interpolation of the two tables apart gives
  // a slope that is not that of the interpolated R).
  const int index = std::clamp(static_cast<int>((f - 0.6f) * 50.0f + 1.0001f), 1, 50);
  const double s = std::clamp((f - 0.58f - 0.02f * static_cast<float>(index)) * 50.0f, 0.0f, 1.0f);
  constexpr double h = 0.02;
  const double r0 = t.R[index], r1 = t.R[index + 1], d0 = h * t.dR[index], d1 = h * t.dR[index + 1];
  const double s2 = s * s, s3 = s2 * s;
  double R = (2 * s3 - 3 * s2 + 1) * r0 + (s3 - 2 * s2 + s) * d0 + (3 * s2 - 2 * s3) * r1 + (s3 - s2) * d1;
  double dR = ((6 * s2 - 6 * s) * r0 + (3 * s2 - 4 * s + 1) * d0 + (6 * s - 6 * s2) * r1 + (3 * s2 - 2 * s) * d1) / h;
  // Climbs back to m with R(x + 1) = R(x) x/(x - 1/2). dR goes first because its product rule
  // needs R before the step.
  for (int k = 0; k < n; ++k) {
    const double x = f + k, xm = x - 0.5;
    dR = dR * x / xm - R * 0.5 / (xm * xm);
    R = R * x / xm;
  }
  // With c = 4(2^(1/m) - 1), t = 1/4 gives (1 + c/4)^m = 2, so H is the full width at half height
  // for every accepted m.
  const float p2 = std::exp2(1.0f / m);
  auto& c = pearson_vii[ph][p];
  c.r = std::sqrt(p2 - 1.0f);
  c.C = static_cast<float>(2.0 * R * c.r / sqrt_pi);
  c.q1 = p2 * ln2 / (2.0f * c.r * c.r);
  c.K1 = 4.0f * ln2 * p2 / m;
  c.cm = 4.0f * m * (p2 - 1.0f);
  // K0 is d ln(C)/dm: the slope of ln R plus that of ln r, which is -q1/m^2.
  c.K0 = static_cast<float>(dR / R) - c.q1 / (m * m);
  c.c = 4.0f * (p2 - 1.0f);
}

namespace {

using pseudo_voigt_mod::dpv_x;
using pseudo_voigt_mod::pv_w1;

// The three pseudo-Voigts of profile 4: offsets t+ and t- of the side peaks.
struct three_peaks {
  float t_plus, t_minus, x_plus, x_minus;
};
// The signed offsets are kept beside their squares because dpr4 needs the side of the peak when it
// differentiates by the separation.
three_peaks side_peaks() {
  const float H = prfx.fwhm;
  three_peaks s;
  s.x_plus = (prfx.pv3_sep + prfx.delta) / H;
  s.x_minus = (prfx.delta - prfx.pv3_sep) / H;
  s.t_plus = s.x_plus * s.x_plus;
  s.t_minus = s.x_minus * s.x_minus;
  return s;
}

// Interpolates the tabulated profile linearly in position and in delta/H. Offsets outside the
// table give zero height and zero slope.
float numerical_profile(float pos) {
  const auto& np = state().numerical_profile;
  const float H = prfx.fwhm;
  const float v = prfx.delta / H;
  int j = 1;
  float w = 0.0f;
  const int ntab = std::clamp(np.n_tab, 1, pp::INPR);
  if (ntab > 1) {
    j = math_gen::locate_r(math_gen::vec_view<const float>(&np.position[1], ntab), ntab, pos);
    if (j < 1) j = 1;
    if (j >= ntab) {
      j = ntab;  // beyond the last tabulated position: that column alone
    } else {
      w = (pos - np.position[j]) / (np.position[j + 1] - np.position[j]);
    }
  }
  const int npt = std::clamp(np.n_pt, 0, pp::NPR);
  const int i = npt > 0 ? math_gen::locate_r(math_gen::vec_view<const float>(&np.dx[1], npt), npt, v) : 0;
  if (i <= 0 || i >= npt) {
    prfx.log_slope = 0.0f;
    return 0.0f;
  }
  const auto column = [&](int ii) {
    // A zero weight skips column j + 1, which would lie beyond the table when j is the last
    // column.
    return w == 0.0f ? np.a[ii][j] : (1.0f - w) * np.a[ii][j] + w * np.a[ii][j + 1];
  };
  const float ai = column(i), ai1 = column(i + 1);
  const float slope = (ai1 - ai) / (np.dx[i + 1] - np.dx[i]);
  const float omega = ai + (v - np.dx[i]) * slope;
  // The slope by v becomes one by t = v^2 on division by 2v, hence the guard near v = 0. Slope -2
  // at v = 0.5 with omega 0.8 gives 2.5.
  prfx.log_slope = (std::abs(v) <= 1.0e-5f || omega <= 1.0e-5f) ? 0.0f : -(slope * 0.5f / v) / omega;
  return omega / H;
}

}  // namespace

// t is the squared offset over the squared width, formed by the caller. Where a case sets
// log_slope, it is -d ln(Omega)/dt; cases 7 and 12 pass their derivatives through the d_ fields
// instead.
float profil(int p, int code, float t, float pos) {
  // Cleared first so that a case that sets no slope cannot hand on the previous reflection's.
  prfx.log_slope = 0.0f;
  const int ph = prfx.phase;
  const float s = shape_value[ph][p];
  const float H = prfx.fwhm;
  switch (code) {
    case 0:
      prfx.log_slope = 2.7725887f;
      return 0.93943727f * std::exp(-2.7725887f * t) / H;
    case 1: {
      const float u = 4.0f * t + 1.0f;
      prfx.log_slope = 4.0f / u;
      return 0.63661975f / u / H;
    }
    case 2: {
      const float u = 1.6568542f * t + 1.0f;
      prfx.log_slope = 3.3137085f / u;
      return 0.81944966f / (u * u) / H;
    }
    case 3: {
      const float u = 2.3496041f * t + 1.0f;
      prfx.log_slope = 3.5244062f / u;
      return 0.76642096f / (u * std::sqrt(u)) / H;
    }
    case 4: {
      const three_peaks sp = side_peaks();
      // The central peak takes the remaining weight, so the three weights sum to 1.
      const float w1 = prfx.pv3_w1, w2 = prfx.pv3_w2, w0 = 1.0f - w1 - w2;
      const float oh = w1 * pv_w1(s, sp.t_plus) + w0 * pv_w1(s, t) + w2 * pv_w1(s, sp.t_minus);
      if (oh != 0.0f)
        prfx.log_slope = (w1 * dpv_x(s, sp.t_plus) + w0 * dpv_x(s, t) + w2 * dpv_x(s, sp.t_minus)) / oh;
      return oh / H;
    }
    case 5: {
      const float v = pv_w1(s, t);
      if (v != 0.0f) prfx.log_slope = dpv_x(s, t) / v;
      return v / H;
    }
    case 6: {
      const auto& c = pearson_vii[ph][p];
      const float u = c.c * t + 1.0f;
      // -d ln(Omega)/dt of C/u^m: m c / u.
      prfx.log_slope = c.cm / u;
      return c.C / std::pow(u, s) / H;
    }
    case 7:
    case 12: {
      float omega = 0.0f;
      prof_finger::prof_val(s, H, prfx.sl, prfx.dl, prfx.x, pos, prfx.d_pos, prfx.d_fwhm, prfx.d_eta, prfx.d_sl,
                            prfx.d_dl, omega, prfx.asym_on != 0);
      return omega;
    }
    case 8:
      return numerical_profile(pos);
    case 9:
    case 10: {
      float omega = 0.0f;
      tof_profiles::tof_jorgensen_vondreele(prfx.delta, prfx.alpha, prfx.beta, prfx.tof_fwhm, prfx.tof_eta, omega);
      return omega;
    }
    case 11: {
      // Each side has its own eta, and t must already use that side's width. Both sides reach 1 at
      // the centre and share one divisor, the sum of the two half areas, so the curve has no step
      // there.
      const bool right = prfx.delta > 0.0f;
      const float eta = right ? shape_right[ph][p] : s;
      const float L = 1.0f / (4.0f * t + 1.0f), G = std::exp(-2.7725887f * t);
      const float v = (1.0f - eta) * G + eta * L;
      if (std::abs(v) > 1.0e-6f) prfx.log_slope = ((1.0f - eta) * 2.7725887f * G + 4.0f * eta * L * L) / v;
      const float area = (1.0126586f * shape_right[ph][p] + 2.1289339f) * prfx.fwhm_right * 0.25f +
                         (1.0126586f * s + 2.1289339f) * H * 0.25f;
      return v / area;
    }
    case 13: {
      float omega = 0.0f;
      tof_profiles::tof_carpenter(prfx.delta, prfx.d, prfx.alpha, prfx.beta, prfx.tof_fwhm, prfx.tof_eta, prfx.kappa,
                                  global_of(p, gs::Lambda).value, omega);
      return omega;
    }
    default:
      stop(" Illegal profile function request");
  }
}

// Derivatives of H times the profile 4 value by eta, w1, w2 and separation (modes 1 to 4); the
// caller divides by H Omega to get logarithmic ones.
void dpr4(int p, int mode, float& factor) {
  const float s = shape_value[prfx.phase][p];
  const float t = (prfx.delta / prfx.fwhm) * (prfx.delta / prfx.fwhm);
  const three_peaks sp = side_peaks();
  const float w1 = prfx.pv3_w1, w2 = prfx.pv3_w2;
  using pseudo_voigt_mod::dpv_e;
  switch (mode) {
    case 1:
      factor = w1 * dpv_e(sp.t_plus) + (1.0f - w1 - w2) * dpv_e(t) + w2 * dpv_e(sp.t_minus);
      return;
    case 2:
      // Raising w1 lowers the central weight equally, hence the difference of two peaks.
      factor = pv_w1(s, sp.t_plus) - pv_w1(s, t);
      return;
    case 3:
      factor = pv_w1(s, sp.t_minus) - pv_w1(s, t);
      return;
    case 4:
      // The separation moves the side peaks in opposite directions, so their terms differ in sign.
      factor = 2.0f * (-w1 * sp.x_plus * dpv_x(s, sp.t_plus) + w2 * sp.x_minus * dpv_x(s, sp.t_minus)) / prfx.fwhm;
      return;
    default:
      factor = 0.0f;
  }
}
