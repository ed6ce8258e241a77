// reflections_mod: the intensity corrections of time-of-flight and
// energy-dispersive reflections (tof_corr, correctof, correct_en).
#include <cmath>

#include "tof_absorption.h"
#include "reflections_mod_detail.h"

namespace reflections_mod {

using namespace detail;

namespace {

// sin(theta_B) of a time-of-flight pattern: half the 2 sin(theta_B) held in
// the wavelength slot of the global parameters.
double sin_bank(int pattern) { return 0.5 * pattern_of(pattern).pattern_params[pp::glb_slot::Lambda].value; }

// Absorption A of a time-of-flight reflection of wavelength lambda and the
// logarithmic derivatives d1, d2 with respect to TOF_Abs1 and TOF_Abs2.
double tof_absorption_factor(int pattern, int phase, double lambda, double& d1, double& d2) {
  // Cleared first, so that a model without one of the two parameters, or no model at all, reports
  // a zero derivative for it.
  d1 = d2 = 0.0;
  const double abs1 = prof(phase, pattern, pp::prof_slot::S_L), abs2 = prof(phase, pattern, pp::prof_slot::D_L);
  const auto& t = tof_absorption::pattern_coefficients.at(static_cast<std::size_t>(pattern)).t;
  switch (pattern_of(pattern).Iabscor) {
    case 1: {
      // A = (1 - exp(-2x)) / (2x), and q / x is (dA/dx) / A. The factor lambda in d1 comes from
      // dx/dabs1; dx/dabs2 is 1. For x = 1, A is 0.4323 and q is -0.687.
      const double x = lambda * abs1 + abs2;
      if (x > 0.001) {
        const double e = std::exp(-2.0 * x), A = (1.0 - e) / (2.0 * x), q = e / A - 1.0;
        d1 = q * lambda / x;
        d2 = q / x;
        return A;
      }
      // Near zero the closed form becomes 0/0, so the series 1 - x + 2x^2/3 takes over. Negative x
      // also ends up here.
      const double A = 1.0 - x + (2.0 / 3.0) * x * x, q = (4.0 / 3.0) * x - 1.0;
      d1 = q * lambda / A;
      d2 = q / A;
      return A;
    }
    case 2: {  // Hewat cylinder
      const double x = lambda * abs1, h1 = t[9], h2 = t[10];
      // The exponent is -(h1 x + h2 x^2), so its derivative needs the doubled h2 term. abs2 plays
      // no part in this model and d2 stays zero.
      d1 = -(h1 + 2.0 * h2 * x) * lambda;
      return static_cast<float>(std::exp(-(h1 + h2 * x) * x));
    }
    case 3:
      d1 = -lambda;
      return static_cast<float>(std::exp(-lambda * abs1));
    case 4: {  // Lobanov-Alte da Veiga
      const double x = lambda * abs1;
      const double a0 = t[1], a1 = t[2], a2 = t[3], a3 = t[4], t3 = t[5], K = t[6], p = t[7], tinf = t[8];
      // From x = 3 a power law replaces the exponential of the polynomial. At x = 3 base is 1 and
      // A equals t3; for growing base with positive p it tends to tinf.
      if (x >= 3.0) {
        const double base = 1.0 + (x - 3.0) * K;
        const double A = (t3 - tinf) / std::pow(base, p) + tinf;
        d1 = -lambda * (t3 - tinf) * p * K / (std::pow(base, p + 1.0) * A);
        return A;
      }
      // The derivative of the quartic exponent, term by term; it must be changed together with the
      // nested form in the next line.
      d1 = -lambda * (a0 + 2.0 * a1 * x + 3.0 * a2 * x * x + 4.0 * a3 * x * x * x);
      return static_cast<float>(std::exp(-x * (a0 + x * (a1 + x * (a2 + x * a3)))));
    }
    default:
      return 1.0;
  }
}

// Sabine extinction of a time-of-flight reflection and (dE/dExtinc)/E.
double sabine(int pattern, int phase, int nref, double lambda, double& de) {
  de = 0.0;
  const double ext = prof(phase, pattern, pp::prof_slot::Extinc);
  // Written as a negation so that a parameter that is not a number also means no extinction.
  if (!(ext > 0.0)) return 1.0;
  const double sb = sin_bank(pattern), sin2b = sb * sb;
  const double lv = lambda / phase_pattern_of(phase, pattern).cell_volume;
  // FF of this reflection must be filled before the call, as it scales the extinction variable x.
  const double dx = lv * lv * pp::FF(nref, pattern);  // dx/dExtinc
  const double x = ext * dx;
  // eb = (1 + x)^(-1/2), so its derivative in x is -eb^3 / 2.
  const double eb = 1.0 / static_cast<float>(std::sqrt(1.0 + x));
  const double deb = -0.5 * eb * eb * eb;
  double el, del;
  // Two expansions of el, for small and for large x. For x = 0.5 the first gives 1 - 0.25 + 0.0625
  // - 0.0130 = 0.7995.
  if (x < 1.0) {
    el = 1.0 - x / 2.0 + x * x / 4.0 - (5.0 / 48.0) * x * x * x;
    del = -0.5 + x / 2.0 - (15.0 / 48.0) * x * x;
  } else {
    constexpr double c = 0.7978846;  // sqrt(2/pi)
    const double u = 1.0 / x, ru = std::sqrt(u);
    el = c * ru * (1.0 - u * (0.125 + u * (0.0234375 + u * 0.0146484375)));
    const double del_du = c * (0.5 / ru - 0.1875 * ru - 0.05859375 * u * ru - 0.05126953125 * u * u * ru);
    // The large-x series is written in u = 1/x, hence the chain factor du/dx = -u^2.
    del = -u * u * del_du;
  }
  // sin^2(theta_B) weighs the two limits: 0 gives el alone and 1 gives eb alone. Dividing by E in
  // the next line makes the derivative logarithmic.
  const double E = el + sin2b * (eb - el);
  de = (del + sin2b * (deb - del)) * dx / E;
  return E;
}

}  // namespace

// The result is d^4 sin(theta_B), times the factor of corr_int when the pattern's correction flags
// ask for it. For d = 2 the first part is 16 sin(theta_B).
void tof_corr(int pattern, float d, float tof, float& result) {
  const auto& pat = pattern_of(pattern);
  const double d2 = static_cast<double>(d) * d;
  double r = d2 * d2 * sin_bank(pattern);
  if (pat.Cor == 1 || (pat.Cor == 2 && pat.cor_mode == 1)) {
    float f = 1.0f;
    corr_int(pattern, tof, f);
    r *= f;
  }
  result = static_cast<float>(r);
}

void correctof(int pattern, int nref, int phase, float ss, float s2, const rvec3& h, const metric_type& M,
               float& fsq, int deriv_flag) {
  // ss is 1/d^2 and must be positive: 0.25 gives d = 2. The wavelength then follows from Bragg's
  // law at the fixed bank angle.
  const double d = 1.0 / std::sqrt(static_cast<double>(ss));
  const double lambda = d * 2.0 * sin_bank(pattern);
  const po_factor po = preferred_orientation(po_kind::time_of_flight, pattern, phase, h, M, ss, 0.0f);
  double d1 = 0.0, d2 = 0.0, de = 0.0;
  const double A = tof_absorption_factor(pattern, phase, lambda, d1, d2);
  const double E = sabine(pattern, phase, nref, lambda, de);
  const auto& pps = phase_pattern_of(phase, pattern);
  const double T = std::exp(-2.0 * pps.prof_param[pp::prof_slot::Bov].value * s2);
  double I = 0.0;
  if (!apply_factor(po_kind::time_of_flight, pattern, nref, phase, po, E * po.P * T * A, s2, fsq, deriv_flag, I))
    return;
  add_deriv(pps.prof_param[pp::prof_slot::S_L], d1 * I);
  add_deriv(pps.prof_param[pp::prof_slot::D_L], d2 * I);
  add_deriv(pps.prof_param[pp::prof_slot::Extinc], de * I);
}

// The same scheme as correctof without absorption and extinction. No derivatives of its own remain
// to be added, so the return value of apply_factor is not needed.
void correct_en(int pattern, int nref, int phase, float ss, float s2, const rvec3& h, const metric_type& M,
                float& fsq, int deriv_flag) {
  const po_factor po = preferred_orientation(po_kind::energy, pattern, phase, h, M, ss, 0.0f);
  const double T = std::exp(-2.0 * phase_pattern_of(phase, pattern).prof_param[pp::prof_slot::Bov].value * s2);
  double I = 0.0;
  apply_factor(po_kind::energy, pattern, nref, phase, po, po.P * T, s2, fsq, deriv_flag, I);
}

}  // namespace reflections_mod
