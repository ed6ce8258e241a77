// reflections_mod: the set-up of one entry of a powder reflection list
// (position, then completion), shared by the generated and the read list.
#include <algorithm>
#include <cmath>

#include "TSLB_Profile_TOF.h"
#include "TSLB_math_gen.h"
#include "pravon_inout.h"
#include "pn_irf.h"
#include "pseudo_voigt_mod.h"
#include "structure_factors_mod.h"
#include "reflections_mod_detail.h"

namespace reflections_mod {

using namespace detail;
namespace ps = pp::prof_slot;

namespace {

constexpr float two_pi = 6.2831855f;
constexpr float rad_to_2theta = 114.591553f;  // theta in radians to 2theta in degrees
// For a Gaussian the squared full width at half maximum is 8 ln 2 = 5.545 times the variance; this
// constant goes from variance to squared width and the next one goes back.
constexpr float eight_ln2 = 5.5451774f;
constexpr float inv_8ln2 = 0.18033688f;

// An index other than 2 falls to lambda1.
float lambda_of(const pp::pattern_state& pat, int w) { return w == 2 ? pat.Lambda2 : pat.lambda1; }

// A width polynomial can turn negative during refinement; such a square gives zero width here
// instead of NaN.
float root_or_zero(float x2) { return x2 < 0.0f ? 0.0f : std::sqrt(x2); }

int nint(float x) { return static_cast<int>(std::lround(x)); }

}  // namespace

// Collects what stays constant for one phase in one pattern, so that position and complete need
// not look it up per entry. The lists of the phases before ph must be final, because their n_refl
// decides where this one starts. The caller fills density, x_min and x_max afterwards.
list_setup prepare_list(int p, int max_reflections, int ph, bool read_list) {
  const auto& pat = pattern_of(p);
  if (pat.Uni < 0 || pat.Uni > 4) {
    pravon_inout::message_cons(" Illegal units of the scattering variable (Uni) for pattern#", p, 0.0f, 1);
    stop(" Illegal value of Uni ");
  }
  // With Npr 7, complete sends each unit other than 0 and 1 to the energy width formulas, so units
  // 3 and 4 have to be refused here.
  if ((pat.Uni == 3 || pat.Uni == 4) && phase_pattern_of(ph, p).Npr == 7) {
    pravon_inout::message_cons(" Profile function 7 is not available for X in Q or 1/d, phase#", ph, 0.0f, 1);
    stop(" Illegal profile function for the X units ");
  }
  list_setup ls;
  ls.pattern = p;
  ls.phase = ph;
  ls.max_reflections = max_reflections;
  ls.read_list = read_list;
  // The phases share one list per pattern. If phases 1 and 2 hold 120 and 80 reflections, phase 3
  // adds 200 to first, and its first entry comes after them.
  for (int k = 1; k < ph; ++k) {
    ls.atom_offset += phase_of(k).Nat;
    ls.special_offset += phase_pattern_of(k, p).Nsp_Ref;
    ls.first += phase_pattern_of(k, p).n_refl;
  }
  // Mean step over NPTS - 1 intervals: 1001 points from 10 to 110 give 0.1. With fewer than two
  // points there is no interval to divide by, so the nominal Step is used.
  ls.step = pat.NPTS >= 2 ? (pp::TXV(pat.NPTS, p) - pp::TXV(1, p)) / static_cast<float>(pat.NPTS - 1) : pat.Step;
  ls.volume = phase_pattern_of(ph, p).cell_volume;
  ls.zero0 = pat.Zero_i + pat.pattern_params[pp::glb_slot::Zero].value;
  // Each coefficient is the instrument value plus the phase's refined one. Slots Ur to Ur + 2 are
  // gamma terms here, while complete reads the same slots as right-hand width terms for unit 0
  // with Npr 11.
  if (pat.Uni == 1) {
    ls.sig2 = pat.Sig2_i + prof(ph, p, ps::U);
    ls.sig1 = pat.Sig1_i + prof(ph, p, ps::V);
    ls.sig0 = pat.Sig0_i + prof(ph, p, ps::W);
    ls.gam2 = pat.Gamma2_i + prof(ph, p, ps::Ur);
    ls.gam1 = pat.Gamma1_i + prof(ph, p, ps::Ur + 1);
    ls.gam0 = pat.Gamma0_i + prof(ph, p, ps::Ur + 2);
    ls.alph0 = pat.Alpha0_i + prof(ph, p, ps::Asy1);
    ls.beta0 = pat.Beta0_i + prof(ph, p, ps::Asy2);
    ls.alph1 = pat.Alpha1_i + prof(ph, p, ps::Asy2 + 1);
    ls.beta1 = pat.Beta1_i + prof(ph, p, ps::Asy2 + 2);
    ls.alph0t = pat.Alpha0t_i + prof(ph, p, ps::alph0t);
    ls.beta0t = pat.Beta0t_i + prof(ph, p, ps::alph0t + 1);
    ls.alph1t = pat.Alpha1t_i + prof(ph, p, ps::alph0t + 2);
    ls.beta1t = pat.Beta1t_i + prof(ph, p, ps::alph0t + 3);
    ls.lstr = prof(ph, p, ps::Ur + 3);
  }
  return ls;
}

// Here s is sin(theta)/lambda = 1/(2d), so sq is 1/d^2. It must be above zero for units 1 to 4,
// which divide by it. Entry n must be cleared beforehand, and the caller must test valid before
// using the rest of the result.
entry_position position(const list_setup& ls, int n, int w, const rvec3& h, float s) {
  const int p = ls.pattern, ph = ls.phase;
  const auto& pat = pattern_of(p);
  const auto& G = pp::cellx.metric;
  const float sq = 4.0f * s * s;
  entry_position e;
  float shift = 0.0f;
  switch (pat.Uni) {
    case 0: {
      const float lam = lambda_of(pat, w);
      e.sin2 = s * s * lam * lam;
      // Written as a negated range so that NaN fails too. With lambda 1.54 and s 0.7, sin2 is
      // 1.162: no angle diffracts it, and the square roots and tan2 below would have no real
      // value.
      if (!(e.sin2 >= 1.0e-10f && e.sin2 < 1.0f)) {
        e.valid = false;
        return e;
      }
      e.sint = std::sqrt(e.sin2);
      e.cost = std::sqrt(1.0f - e.sin2);
      e.tan2 = e.sin2 / (1.0f - e.sin2);
      e.tant = std::sqrt(e.tan2);
      // The argument before shift depends on the unit: tan(theta) here, d for time of flight, 1/d
      // for the others.
      micro_structure_mod::shifhkl(p, n, w, h[0], h[1], h[2], ph, e.tant, shift, sq, G);
      e.X0 = rad_to_2theta * std::atan(e.tant) + shift;
      // With c2t = cos(2theta), the root below is sin(2theta), which is not negative between 0 and
      // 180 degrees. SyCos thus scales cos(theta) and SySin scales sin(2theta).
      const float c2t = 1.0f - 2.0f * e.sin2;
      e.X = ls.zero0 + e.X0 + pat.pattern_params[pp::glb_slot::SyCos].value * e.cost +
            pat.pattern_params[pp::glb_slot::SySin].value * std::sqrt(1.0f - c2t * c2t);
      e.density = ls.density * e.sin2 * e.cost;
      break;
    }
    case 1: {
      e.d2 = 1.0f / sq;
      e.d = std::sqrt(e.d2);
      micro_structure_mod::shifhkl(p, n, w, h[0], h[1], h[2], ph, e.d, shift, sq, G);
      // Two calibrations are blended with weight nx: at 1 the Dtt1 line counts alone, at 0 the
      // Dtt1t one with its 1/d term. X0 already contains the zero points here, so X adds just the
      // shift; in the other branch X0 is the bare Dtt1 times d.
      if (pat.Npr == 10) {
        const float wcross = pat.wcross_i + pat.pattern_params[pp::glb_slot::Wcross].value;
        const float xcross = pat.xcross_i + pat.pattern_params[pp::glb_slot::Wcross - 1].value;
        e.nx = 0.5f * tof_profiles::erfcc(wcross * (xcross - 1.0f / e.d));
        e.X0 = (1.0f - e.nx) * (pat.total_Dtt1t * e.d + pat.pattern_params[pp::glb_slot::Zerot].value -
                                pat.total_Dtt2t / e.d) +
               e.nx * (pat.total_Dtt1 * e.d + pat.pattern_params[pp::glb_slot::Zero].value);
        e.X = e.X0 + shift;
      } else {
        e.X0 = pat.total_Dtt1 * e.d;
        e.X = ls.zero0 + e.X0 + pat.total_Dtt2 * e.d2 + shift;
      }
      e.density = ls.density / (e.d2 * e.d2);
      break;
    }
    default: {
      // Units 2, 3 and 4 all start from 1/d: for d = 2, x0 is total_Dtt1 / 2, 3.1416 and 0.5
      // respectively.
      e.d2 = 1.0f / sq;
      e.d = std::sqrt(e.d2);
      micro_structure_mod::shifhkl(p, n, w, h[0], h[1], h[2], ph, 1.0f / e.d, shift, sq, G);
      float x0 = 1.0f / e.d;
      if (pat.Uni == 2) x0 = pat.total_Dtt1 / e.d;
      else if (pat.Uni == 3) x0 = two_pi / e.d;
      // The generated list keeps the shift in REFS column 2; the read one adds
      // it to the position only.
      e.X0 = ls.read_list ? x0 : x0 + shift;
      // Whichever way X0 was stored, the shift enters X exactly once.
      e.X = ls.zero0 + e.X0 + (ls.read_list ? shift : 0.0f);
      if (pat.Uni == 2) {
        e.X += pat.total_Dtt2 / e.d2;
        e.density = ls.density / e.d2;
      }
      break;
    }
  }
  e.shift = shift;
  return e;
}

// Gives the 1-based number of the data point for x, held inside the pattern even when x lies
// outside it.
int point_of(int p, float x) {
  const auto& pat = pattern_of(p);
  int i = 0;
  if (pat.const_step == 1 && pat.Step != 0.0f) {
    // The 1.5 is 1 for counting from one plus a half for rounding. With Thmin 10, Step 0.05 and x
    // 10.12, t is 3.9 and the point is 3, at 10.10. The limits are tested before the cast because
    // a huge t would not fit an int.
    const double t = (x - pat.Thmin) / pat.Step + 1.5;
    i = t >= pat.NPTS ? pat.NPTS : t <= 1.0 ? 1 : static_cast<int>(t);
  } else {
    i = math_gen::locate_r(math_gen::vec_view<const float>(&pp::TXV(1, p), pat.NPTS, pp::TXV.cols()), pat.NPTS, x);
  }
  // The inner max keeps the upper bound from falling below the lower one when NPTS is 0, which
  // std::clamp does not allow.
  return std::clamp(i, 1, std::max(pat.NPTS, 1));
}

namespace detail {

void unit_correction(const list_setup& ls, int n, int w, const rvec3& h, float s, const entry_position& e) {
  const int p = ls.pattern, ph = ls.phase;
  const auto& pat = pattern_of(p);
  const auto& G = pp::cellx.metric;
  const float ss = 4.0f * s * s, s2 = s * s;
  // The routines expect an intensity to work on; a dummy is passed, with derivative flag 0, since
  // the caller wants CORR.
  float dummy = 1.0f;
  switch (pat.Uni) {
    case 0:
      corrections(p, w, n, ph, ss, s2, h, G, e.sin2, dummy, 0);
      return;
    case 1:
      correctof(p, n, ph, ss, s2, h, G, dummy, 0);
      return;
    case 2:
      correct_en(p, n, ph, ss, s2, h, G, dummy, 0);
      return;
    default: {  // Q and 1/d: the 2theta corrections at the angle of lambda1
      const float sn = pat.lambda1 * s;
      // A reflection beyond lambda1's reach, or a pattern without lambda1, gets a neutral 1 and
      // not the zero left by clear_entry, because complete divides by CORR.
      if (pat.lambda1 > 0.0f && sn * sn < 1.0f) corrections(p, w, n, ph, ss, s2, h, G, sn * sn, dummy, 0);
      else pp::CORR(n, p) = 1.0f;
      return;
    }
  }
}

}  // namespace detail

// Intensity factor for reflections along the layer axis. With axis 3 and order 4, (0 0 8) gives 4,
// while (0 0 6) and (1 0 8) give 1. Order 0 returns early, which also avoids a remainder by zero.
// Satellite indices are fractional, so they are rounded first.
float layer_factor(int ph, const rvec3& h) {
  const auto& phase = phase_of(ph);
  const int axis = phase.layer_axis;
  if (axis < 1 || axis > 3 || phase.layer_order == 0) return 1.0f;
  const int a = axis - 1;
  const std::array<int, 3> ih{nint(h[0]), nint(h[1]), nint(h[2])};
  const bool axial = ih[(a + 1) % 3] == 0 && ih[(a + 2) % 3] == 0;
  return axial && ih[a] % phase.layer_order == 0 ? static_cast<float>(phase.layer_order) : 1.0f;
}

// Fills the widths, position, intensity factor and, for profile matching, the starting FF of entry
// n from the result of position. The entry must be cleared and its MLT already set, since step 11
// divides by it. The returned lp leaves out the layer factor.
float complete(const list_setup& ls, int n, int w, const rvec3& h, float s, const entry_position& e) {
  const int p = ls.pattern, ph = ls.phase;
  const auto& pat = pattern_of(p);
  const auto& phase = phase_of(ph);
  const auto& pps = phase_pattern_of(ph, p);
  const auto& G = pp::cellx.metric;
  const float sq = 4.0f * s * s;
  const bool cw = pat.Uni == 0;
  // 1. Fixed factor.
  float lp = 0.0f;
  if (cw) lpabs(ph, p, e.sin2, e.sint, e.cost, e.X0, lp);
  else lpabs(ph, p, e.d, 0.0f, 0.0f, e.X0, lp);
  // 2. Instrumental additions.
  pp::GGI(n, p) = 0.0f;
  // Npr 7 adds GGI and CCI to its widths without asking whether a resolution function ran, so they
  // must start from zero.
  pp::CCI(n, p) = 0.0f;
  if (pat.Res != 0 && cw) instrumental_resolution::apply_irf_cw(p, w, n, e.X0, e.tan2, e.tant, e.cost);
  // 3. Strain and size.
  float S = 0.0f, Z = 0.0f;
  micro_structure_mod::strain(p, n, h[0], h[1], h[2], ph, S, sq, G);
  micro_structure_mod::sizef(p, n, w, h[0], h[1], h[2], ph, Z, sq, G);
  // 4. Layer broadening and the layer factor.
  const float d = cw ? 0.5f / s : e.d;
  // Stays zero without a layer axis and for axial reflections, which take the factor f instead. d
  // comes from s for constant wavelength because position does not set e.d there.
  float L = 0.0f;
  const float f = layer_factor(ph, h);
  const int axis = phase.layer_axis;
  if (axis >= 1 && axis <= 3) {
    const int a = axis - 1;
    const std::array<int, 3> ih{nint(h[0]), nint(h[1]), nint(h[2])};
    const bool axial = ih[(a + 1) % 3] == 0 && ih[(a + 2) % 3] == 0;
    const float rc = phase.phase_cell.rcell[static_cast<std::size_t>(a)];
    if (!axial) L = h[a] * rc * rc * d;
  }
  // 5-9. Widths.
  const float U = pat.work_U[static_cast<std::size_t>(w)], V = pat.work_V[static_cast<std::size_t>(w)];
  const float W = pat.work_W[static_cast<std::size_t>(w)];
  const float X = pat.work_X, Yw = pat.work_Y;
  const float gausiz = prof(ph, p, ps::GauSiz);
  const float lam = lambda_of(pat, w);
  const int npr = pps.Npr;
  if (npr == 7) {
    float hg2 = 0.0f, hl = 0.0f;
    if (cw) {
      const float c2 = e.cost * e.cost;
      // 360/pi turns a small theta angle in radians into degrees of 2theta, matching the other
      // width terms.
      const float lt = L * lam * 360.0f / 3.14159265f;
      const float lp2 = lt * lt / c2;
      // Gaussian contributions add as squared widths, Lorentzian ones below add linearly.
      hg2 = V * e.tant + (S + U) * e.tan2 + W + gausiz / c2 + pp::GGI(n, p) + lp2;
      hl = (Z + Yw) / e.cost + X * e.tant + pp::CCI(n, p);
    } else if (pat.Uni == 1) {
      const float lt = ls.read_list ? L * pat.total_Dtt1 * e.d : L * pat.total_Dtt1 * e.d2;
      hg2 = lt * lt * inv_8ln2 + (gausiz + U) * e.d2 * e.d2 + V * e.d2 + W + S;
      hl = (Z + Yw) * e.d2 + X * e.d + pp::CCI(n, p);
    } else {  // energy
      const float E = e.X0;
      hg2 = gausiz + (S + U) * E * E + V * E + W + pp::GGI(n, p);
      hl = X * E + Yw + Z + pp::CCI(n, p);
    }
    pp::HALFG(n, p) = root_or_zero(hg2);
    pp::HALFL(n, p) = hl;
    float H = 0.0f, eta = 0.0f;
    // Combines the Gaussian and Lorentzian widths into one total width H and the mixing eta.
    pseudo_voigt_mod::tch(pp::HALFG(n, p), hl, H, eta);
    pp::refs(n, 1, p) = H;
    pp::GAM(n, p) = eta;
  } else if (pat.Uni == 1) {
    const float xi = prof(ph, p, ps::LorStr);
    // xi divides the strain between the two shapes. For xi 0.25 and S 4, the variance gets 0.5625
    // * 4 = 2.25 times d2 and the Lorentzian width 0.25 * 2 = 0.5 times d.
    float sig2 = ls.sig0 + e.d2 * ((1.0f - xi) * (1.0f - xi) * S + ls.sig1) + e.d2 * e.d2 * (ls.sig2 + gausiz);
    if (ls.read_list) {
      const float lt = L * pat.total_Dtt1 * e.d;
      sig2 += lt * lt * inv_8ln2;
    }
    const float gam = ls.gam0 + e.d * (ls.gam1 + ls.lstr + xi * std::sqrt(std::abs(S))) + e.d2 * (ls.gam2 + Z);
    float H = 0.0f, eta = 0.0f;
    pseudo_voigt_mod::tch(root_or_zero(eight_ln2 * sig2), gam, H, eta);
    // For this branch HALFG holds the variance itself, and may be negative; with Npr 7 it holds a
    // width.
    pp::HALFG(n, p) = sig2;
    pp::HALFL(n, p) = gam;
    pp::GAM(n, p) = eta;
    pp::refs(n, 1, p) = H;
    // 9. Rise and decay coefficients, by the pattern's profile function.
    const float dd = e.d;
    // Npr 10 and 13 store reciprocals in columns 5 and 6, Npr 9 the coefficients themselves. Other
    // functions leave the zeros of clear_entry.
    if (pat.Npr == 10) {
      const float nx = e.nx;
      pp::refs(n, 5, p) = 1.0f / (nx * (ls.alph0 + ls.alph1 * dd) + (1.0f - nx) * (ls.alph0t - ls.alph1t / dd));
      pp::refs(n, 6, p) = 1.0f / (nx * (ls.beta0 + ls.beta1 * dd) + (1.0f - nx) * (ls.beta0t - ls.beta1t / dd));
    } else if (pat.Npr == 9) {
      pp::refs(n, 5, p) = ls.alph0 + ls.alph1 / dd;
      pp::refs(n, 6, p) = ls.beta0 + ls.beta1 / (dd * dd * dd * dd);
    } else if (pat.Npr == 13) {
      pp::refs(n, 5, p) = 1.0f / (ls.alph0 + ls.alph1 * dd * pat.pattern_params[pp::glb_slot::Lambda].value);
      pp::refs(n, 6, p) = 1.0f / ls.beta0;
    }
  } else {
    float h2 = 0.0f;
    const float two_s = 2.0f * s;
    switch (pat.Uni) {
      case 0: {
        const float c2 = e.cost * e.cost;
        h2 = gausiz / c2 + V * e.tant + (S + U) * e.tan2 + W;
        if (npr == 11 && e.X <= 90.0f) h2 += prof(ph, p, ps::S_L) / e.tan2;
        if (ls.read_list) {
          const float lt = L * lam * 360.0f / 3.14159265f;
          h2 += lt * lt / c2;
        }
        // Npr 11 keeps two widths: column 1 and, in HALFL, the right-hand one. The S_L term acts
        // up to X = 90 and the D_L term above it, so a given reflection receives one of them.
        if (npr == 11) {  // right-hand width
          const float ur = prof(ph, p, ps::Ur), vr = prof(ph, p, ps::Ur + 1), wr = prof(ph, p, ps::Ur + 2);
          float r2 = ls.read_list ? vr * e.tant + ur * e.tan2 + wr : gausiz / c2 + vr * e.tant + (S + ur) * e.tan2 + wr;
          if (e.X > 90.0f) r2 += prof(ph, p, ps::D_L) / e.tan2;
          pp::HALFL(n, p) = root_or_zero(r2);
        }
        break;
      }
      case 2: {
        const float E = e.X0;
        h2 = gausiz + ((S + U) * E + V) * E + W + Z;
        break;
      }
      case 3: {
        // In Q and 1/d the polynomial is the width, not its square. It is squared so that the
        // common root below returns its magnitude: -0.02 becomes 0.02.
        const float t = (gausiz + (two_s * U + V + S) * two_s + W + Z) * two_pi;
        h2 = t * t;
        break;
      }
      default: {
        const float t = gausiz + (two_s * U + V + S) * two_s + W + Z;
        h2 = t * t;
        break;
      }
    }
    pp::refs(n, 1, p) = root_or_zero(h2);
  }
  // 10. Position, intensity factor and sin^2(theta) or d.
  pp::refs(n, 2, p) = e.X0;
  pp::refs(n, 3, p) = f * lp;
  pp::refs(n, 4, p) = cw ? e.sin2 : e.d;
  // 11. Profile-matching start of a generated list.
  if (!ls.read_list && std::abs(phase.Jbt) == 2) {
    if (phase.Nat == 0) {
      // Must come before FF is computed, because CORR is still zero from clear_entry and is a
      // divisor below.
      unit_correction(ls, n, w, h, s, e);
      const int i = point_of(p, e.X);
      // Without atoms the start is the observed net height times the width. The floor of 0.001
      // keeps FF from starting at zero, and the divisors remove the factors that the calculated
      // intensity carries.
      const float net = std::abs(pp::Y(i, p) - pp::BK(i, p)) * pp::refs(n, 1, p) / std::max(1.0f, e.density);
      pp::FF(n, p) = std::max(net, 0.001f) /
                     (lp * prof(ph, p, ps::Scale) * pp::CORR(n, p) * static_cast<float>(pp::MLT(n, p)));
    } else {
      float fsq = 0.0f;
      structure_factors_mod::stfac(p, n, ph, phase.Nsym, phase.Nat, ls.atom_offset, phase.Cen, h, s * s, fsq);
      pp::FF(n, p) = fsq;
    }
  }
  return lp;
}

}  // namespace reflections_mod
