// The general constant-wavelength set-up of one reflection (calcul): its
// position, widths, squared structure factor and corrections, and the seeds
// of its derivatives in its ring slot.
#include <algorithm>
#include <cmath>

#include "fcal1_detail.h"
#include "fmicro.h"
#include "fortio.h"
#include "fout2.h"
#include "pn_mag.h"
#include "pnform.h"
#include "pseudo_voigt_mod.h"
#include "reflections_mod.h"
#include "rigid_body.h"
#include "structure_factors_mod.h"

// Turns one packed reflection of a constant-wavelength pattern into the values that the point
// summation reads later. setup_reflection finds the angle and metric first, because widths,
// position, structure factor and seeds are built on them, and works out seeds only when parameters
// are refined. Seeds gather in the shared DERIV vector and are copied to the reflection's ring
// slot at the end, since DERIV is cleared for the next reflection or point. A reflection must
// therefore be set up before the first point that uses it. The flag below, off by default, makes
// the Lorentz-polarisation factor follow the current cell.
bool lorentz_follows_cell = false;

namespace profile_calc {
namespace {

// What every constant-wavelength set-up shares for one reflection.
struct reflection_geometry {
  int ph = 0, w = 1;
  std::array<int, 3> ih{};
  std::array<float, 3> h{};
  micro_structure_mod::metric_type M{};
  // Q is 1/d^2 and s2 is (sin(theta)/lambda)^2. With Q = 0.25 and lambda = 1.5, d is 2, s2 is
  // 0.0625 and sin2 is 0.25 x 2.25 / 4 = 0.140625. theta is in radians.
  float Q = 0, s2 = 0, lambda = 0, sin2 = 0, cos_t = 0, tan2 = 0, tan_t = 0, theta = 0;
};

// Decodes reflection r of pattern p and finds its angle; false when the
// phase does not contribute or the wavelength cannot reach it (sin^2 > 1).
// With satellites, the real indices carry the propagation vector.
bool reflection_angle(int r, int p, bool satellites, reflection_geometry& g) {
  const int code = pp::IREFS(r, p);
  g.ph = phase_of_code(code);
  if (g.ph < 1 || g.ph > pp::NPHT || phase_pattern_of(g.ph, p).contrib == 0) return false;
  const auto rc = reflections_mod::unpack_code(code);
  g.w = rc.w;
  g.ih = {rc.h, rc.k, rc.l};
  g.h = {static_cast<float>(rc.h), static_cast<float>(rc.k), static_cast<float>(rc.l)};
  const int ivk = pp::IHKL(r, p);
  // h gets the propagation vector while ih keeps the integer indices, which magmod takes as well.
  // Components are read from index 1 of the vector, hence c + 1.
  if (satellites && ivk > 0 && ivk <= pp::N_EQ) {
    const auto& kv = phase_of(g.ph).phase_kvectors(ivk);
    for (int c = 0; c < 3; ++c) g.h[c] += kv[static_cast<std::size_t>(c + 1)].value;
  }
  const float A = prof(g.ph, p, ps::Cell), B = prof(g.ph, p, ps::Cell + 1), C = prof(g.ph, p, ps::Cell + 2);
  const float D = prof(g.ph, p, ps::Cell + 3), E = prof(g.ph, p, ps::Cell + 4), F = prof(g.ph, p, ps::Cell + 5);
  // Only the diagonal and upper triangle are filled. An off-diagonal entry is the whole
  // coefficient of its cross term, so Q adds F h k once, without a factor 2. The fourth to sixth
  // cell slots belong to kl, hl and hk, in that order.
  g.M = {};
  g.M[0][0] = A;
  g.M[1][1] = B;
  g.M[2][2] = C;
  g.M[1][2] = D;
  g.M[0][2] = E;
  g.M[0][1] = F;
  const float h = g.h[0], k = g.h[1], l = g.h[2];
  g.Q = A * h * h + B * k * k + C * l * l + F * h * k + E * h * l + D * k * l;
  g.s2 = g.Q / 4.0f;
  const auto& pat = pattern_of(p);
  g.lambda = g.w == 2 ? pat.Lambda2 : pat.lambda1;
  g.sin2 = g.Q * g.lambda * g.lambda / 4.0f;
  if (g.sin2 > 1.0f) return false;
  g.cos_t = std::sqrt(1.0f - g.sin2);
  g.tan2 = g.sin2 / (g.cos_t * g.cos_t);
  g.tan_t = std::sqrt(g.tan2);
  g.theta = std::atan(g.tan_t);
  return true;
}

// The atom offset of phase ph: the atoms of the phases before it.
int atoms_before(int ph) {
  // Atoms are numbered through the phases in sequence: with 3 and 5 atoms in phases 1 and 2, phase
  // 3 has offset 8.
  int n = 0;
  for (int k = 1; k < ph; ++k) n += phase_of(k).Nat;
  return n;
}

// The width listing lines of a negative Gaussian or Lorentzian FWHM.
void negative_width_line(std::string_view what, float two_theta, int ph, std::string_view fixed) {
  fortio::write(7, "(a,f8.3,a,i4,a)", what, two_theta, " for phase no. ", ph, fixed);
}

// The squared structure factor of reflection r by the phase's kind, with the
// magnetic part of combined phases kept in the reflection's magnetic column.
float structure_factor(int r, int p, const reflection_geometry& g) {
  const auto& phase = phase_of(g.ph);
  const int nsym = phase.Nsym, nat = phase.Nat, cen = phase.Cen, off = atoms_before(g.ph);
  const int ivk = pp::IHKL(r, p);
  float f2 = 0.0f, mag = 0.0f;
  // Puts its result in mag, which the caller must add to or assign to f2. A helix is considered
  // only when helix_first is true; otherwise Isy alone chooses between calmag_bas and calmag.
  const auto magnetic = [&](bool helix_first) {
    if (helix_first && phase.Hel == 2) calmag_helix(p, r, g.ph, nsym, nat, off, cen, g.h, g.s2, mag);
    else if (phase.Isy == -2) calmag_bas(p, r, g.ph, nsym, nat, off, cen, g.h, g.s2, mag);
    else calmag(p, r, g.ph, nsym, nat, off, cen, g.h, g.s2, mag);
  };
  switch (phase.Jbt) {
    case 0:
      structure_factors_mod::stfac(p, r, g.ph, nsym, nat, off, cen, g.h, g.s2, f2);
      break;
    case 4:
      rigid_body::strmod(p, r, g.ph, nsym, nat, off, cen, g.h, g.s2, f2);
      break;
    case 15:
    case -15:
      structure_factors_mod::mod_stfac(p, r, g.ph, nsym, nat, off, cen, g.h, g.s2, f2);
      // The magnetic term is added only to satellites whose propagation vector is flagged
      // magnetic, and only when the phase has magnetic atoms. Other reflections keep the modulated
      // structure factor alone.
      if (ivk > 0 && ivk <= pp::N_EQ && phase.magnetic_k_flag(ivk) == 1 &&
          phase.MagMat > 0) {
        calmag(p, r, g.ph, nsym, nat, off, cen, g.h, g.s2, mag);
        pp::magnetic_part(r, p) = mag;
        f2 += mag;
      }
      break;
    case 10:
    case -10:
      if (ivk == 0) {
        structure_factors_mod::stfac(p, r, g.ph, nsym, nat, off, cen, g.h, g.s2, f2);
        // A reflection without a propagation vector gets a magnetic part only if the phase has no
        // such vectors at all. In a phase with vectors the magnetic intensity sits in the
        // satellites, handled by the else branch, where f2 is purely magnetic.
        if (phase.MagMat > 0 && phase.Nvk == 0) {
          magnetic(false);
          pp::magnetic_part(r, p) = mag;
          f2 += mag;
        }
      } else {
        magnetic(true);
        f2 = mag;
      }
      break;
    case 5:
    case -5:
      magmod(p, r, g.ph, nsym, nat, off, cen, g.ih, g.h, g.s2, f2);
      break;
    case 2:
    case 3:
    case -2:
    case -3:
      // These kinds do not compute an intensity from atoms: the value already held in FF is taken
      // back.
      f2 = pp::FF(r, p);
      break;
    case 1:
    case -1:
      magnetic(true);
      f2 = mag;
      break;
    default:
      f2 = 0.0f;  // a kind without a structure factor contributes nothing
      break;
  }
  return f2;
}

// The seeds of the cell (and, for satellites, of the propagation vector) of
// reflection intensity I.
void cell_seeds(int r, int p, const reflection_geometry& g, double I, bool satellites) {
  const double C = I * (g.lambda * g.lambda / 4.0) * rad_to_2theta / std::sqrt(double(g.cos_t) * g.cos_t * g.sin2);
  const double h = g.h[0], k = g.h[1], l = g.h[2];
  // These are the derivatives of Q by the six cell slots, so their order must match the slots: kl
  // comes before hl and hk.
  const double m[6] = {h * h, k * k, l * l, k * l, h * l, h * k};
  for (int i = 0; i < 6; ++i) add_seed(slot_of(g.ph, p, ps::Cell + i), C * m[i]);
  const int ivk = pp::IHKL(r, p);
  if (!satellites || ivk <= 0 || ivk > pp::N_EQ) return;
  const auto& M = g.M;
  // The gradient of Q by h, k and l. A propagation-vector component is added straight to its
  // index, so this is also the derivative by that component. Cross terms carry no factor 2 because
  // M already holds their whole coefficients.
  const double q[3] = {2.0 * M[0][0] * h + M[0][1] * k + M[0][2] * l, 2.0 * M[1][1] * k + M[0][1] * h + M[1][2] * l,
                       2.0 * M[2][2] * l + M[0][2] * h + M[1][2] * k};
  const auto& kv = phase_of(g.ph).phase_kvectors(ivk);
  for (int c = 0; c < 3; ++c) add_seed(kv[static_cast<std::size_t>(c + 1)], C * q[c]);
}

// The seeds of the pattern's zero, displacement and wavelength.
void pattern_seeds(int p, const reflection_geometry& g, double I, float two_theta) {
  const auto& pat = pattern_of(p);
  add_seed(global_of(p, gs::Zero), I);
  add_seed(global_of(p, gs::SyCos), I * g.cos_t);
  add_seed(global_of(p, gs::SySin), I * std::sin(two_theta * deg_to_rad));
  // From Bragg's law, theta changes by tan(theta)/lambda per unit of wavelength; rad_to_2theta
  // turns that into degrees of 2theta. With tan_t = 0.5 and lambda1 = 1.5 the factor is about
  // 38.2.
  add_seed(global_of(p, gs::Lambda), I * rad_to_2theta * g.tan_t / pat.lambda1);
}

// The sign is negative because the asymmetry factor is 1 - S_a. The first two parameters go with
// 1/tan(theta), the last two with 1/tan(2theta); the dependence on distance from the peak is left
// to the summation.
void asymmetry_seeds(int p, int ph, double I, float tan_t, float tan_2t) {
  add_seed(slot_of(ph, p, ps::Asy1), -I / tan_t);
  add_seed(slot_of(ph, p, ps::Asy2), -I / tan_t);
  add_seed(slot_of(ph, p, ps::Asy2 + 1), -I / tan_2t);
  add_seed(slot_of(ph, p, ps::Asy2 + 2), -I / tan_2t);
}

}  // namespace

// The two flags are set to 1 on a negative width and never reset here, so a caller can gather them
// over many reflections. If the reflection has no angle or its phase does not contribute, the
// function returns with DERIV cleared and the stored values of the reflection untouched.
void setup_reflection(int r, int p, int& hg_negative, int& hl_negative, calc_path path) {
  clear_derivatives();
  reflection_geometry g;
  const bool general = path == calc_path::general, fast = path == calc_path::fast;
  if (!reflection_angle(r, p, !fast, g)) return;
  const int ph = g.ph;
  const auto& pat = pattern_of(p);
  const auto& phase = phase_of(ph);
  const auto& pps = phase_pattern_of(ph, p);
  const bool deriv = state().n_refined != 0;
  const int code = path == calc_path::pseudo_voigt ? 7 : pps.Npr;
  if (fast && code != 5 && code != 7 && code != 12) stop(" Illegal profile function request");
  // Slots are reused: with MaxOVERL = 100, reflections 105 and 205 both get slot 6, and the later
  // one overwrites the earlier. This is why assignk stops when a point needs more than MaxOVERL
  // reflections.
  const int slot = ring_slot(r);
  // 5. Widths of the wavelength.
  const int uvw = (g.w == 2 && pat.Ratio_neg != 0) ? ps::U_Lam2 : ps::U;
  const float U = prof(ph, p, uvw), V = prof(ph, p, uvw + 1), W = prof(ph, p, uvw + 2);
  // 6. Special reflection.
  const int k = general && pp::spec_ref(r, p) != 0 ? pp::ICOD(r, p) : 0;
  const float dG = k > 0 ? prof(ph, p, k) : 0.0f, dL = k > 0 ? prof(ph, p, k + 1) : 0.0f;
  const float dS = k > 0 ? prof(ph, p, k + 2) : 0.0f;
  // 8. Geometry.
  pp::TANN(slot) = g.tan_t;
  const float tan_2t = std::tan(2.0f * g.theta);
  pp::TANN2(slot) = tan_2t;
  // 9. Layer broadening.
  float G_lay = 0.0f;
  if (general && phase.layer_axis >= 1 && phase.layer_axis <= 3) {
    const int a = phase.layer_axis - 1;
    // The two indices other than the layer axis, taken cyclically. For axis 3 they are h and k, so
    // a 00l reflection gets no layer broadening. Rounding lets a satellite with small fractional
    // parts count as lying on the axis.
    const int i = static_cast<int>(std::lround(g.h[(a + 1) % 3])), j = static_cast<int>(std::lround(g.h[(a + 2) % 3]));
    if (i != 0 || j != 0) {
      const float xa = phase.phase_cell.rcell[static_cast<std::size_t>(a)];
      G_lay = g.lambda * rad_to_2theta * xa * xa * g.h[a] / (std::sqrt(g.Q) * g.cos_t);
    }
  }
  // 10. Microstructure.
  micro_structure_mod::derivative_vector sd{}, zd{}, gd{};
  float sigma = 0.0f, z = 0.0f, shift = 0.0f;
  if (!fast) {
    micro_structure_mod::strain(p, r, g.h[0], g.h[1], g.h[2], ph, sigma, g.Q, g.M, &sd);
    micro_structure_mod::sizef(p, r, g.w, g.h[0], g.h[1], g.h[2], ph, z, g.Q, g.M, &zd);
  }
  const float xi = prof(ph, p, ps::LorStr);
  float X_L = 0.0f, Y_L = 0.0f, gauss_strain = sigma;
  // Profile 7 shares the strain between both widths. With sigma = 0.04 and xi = 0.25, HSS is 0.2,
  // so 0.05 goes to X_L and 0.5625 x 0.04 = 0.0225 to the Gaussian term, which is a squared width.
  if (code == 7) {
    pp::HSS(slot) = std::sqrt(std::abs(sigma));
    X_L = pp::HSS(slot) * xi + prof(ph, p, ps::X);
    Y_L = z + prof(ph, p, ps::Y);
    gauss_strain = (1.0f - xi) * (1.0f - xi) * sigma;
  }
  const float U1 = U + gauss_strain;
  // 12, 13. Shift, position and d.
  if (!fast) micro_structure_mod::shifhkl(p, r, g.w, g.h[0], g.h[1], g.h[2], ph, g.tan_t, shift, g.Q, g.M, &gd);
  const float two_theta = dS + rad_to_2theta * g.theta + shift;
  // The pattern's zero and displacement terms are not included; assignk adds them when it places
  // the window, so adding them here would count them twice.
  pp::refs(r, 2, p) = two_theta;
  pp::refs(r, 4, p) = std::sqrt(1.0f / g.Q);
  // In a cycle the Lorentz-polarisation and absorption factor follows the
  // angle of the current cell (the list was made with the starting cell): a
  // refined cell would otherwise carry the factors of its starting angles
  // into the intensities. A list read with its own factors keeps them.
  if (lorentz_follows_cell && pat.Uni == 0 &&
      !(pps.Irf == 2 && std::abs(phase.Jbt) != 2 && std::abs(phase.Jbt) != 3)) {
    float lp = 0.0f;
    // The special reflection's offset dS is taken out, so it moves the peak without changing this
    // factor.
    reflections_mod::lpabs(ph, p, g.sin2, std::sqrt(g.sin2), g.cos_t, two_theta - dS, lp);
    pp::refs(r, 3, p) = reflections_mod::layer_factor(ph, g.h) * lp;
  }
  const bool asym = two_theta <= pat.AsyLim;
  // 14. Gaussian width.
  const float c2 = g.cos_t * g.cos_t;
  // A squared width: G_lay is squared here, while dG and GGI are added as they stand. With U1 =
  // 0.04, V = -0.02, W = 0.01 and tan_t = 0.5, the bracket vanishes and 0.01 remains, a width of
  // 0.1.
  float hg2 = G_lay * G_lay + dG + prof(ph, p, ps::GauSiz) / c2 + W + (V + U1 * g.tan_t) * g.tan_t + pp::GGI(r, p);
  bool left_term = false;
  if (code == 11) {
    const float c2t = 1.0f - 2.0f * g.sin2;
    const float tt1 = two_theta + global_of(p, gs::SyCos).value * g.cos_t +
                      global_of(p, gs::SySin).value * std::sqrt(std::max(0.0f, 1.0f - c2t * c2t));
    // Up to 90 degrees the S_L term widens the left half; above it the D_L term widens the right
    // half instead. left_term remembers the side for the seeds.
    left_term = tt1 <= 90.0f;
    if (left_term) hg2 += prof(ph, p, ps::S_L) / g.tan2;
  }
  if (hg2 < 0.0f) {
    hg_negative = 1;
    pp::HALFG(r, p) = 1.0e-10f;
    negative_width_line(" => Square of FWHM(G) < 0 at 2theta: ", two_theta, ph,
                        fast ? "  Fixing to HG=1.0e-10" : " -> Fixing to HG=1.0e-10");
  } else {
    pp::HALFG(r, p) = std::sqrt(hg2);
  }
  // 15. TCH widths.
  float H = pp::HALFG(r, p);
  if (code == 7) {
    const float hl = dL + Y_L / g.cos_t + X_L * g.tan_t + pp::CCI(r, p);
    if (hl < 0.0f) {
      hl_negative = 1;
      pp::HALFL(r, p) = 1.0e-10f;
      if (fast) negative_width_line(" => Lorentzian FWHM <0 at 2theta: ", two_theta, ph, "  Fixing to HL=1.0e-10");
      else negative_width_line(" => Lorentzian FWHM < 0 at 2theta: ", two_theta, ph, " -> Fixing to HL=1.0e-10");
    } else {
      pp::HALFL(r, p) = hl;
    }
    float eta = 0.0f;
    // Replaces H, until now the Gaussian width, by the combined width and gives the mixing value,
    // so both component widths must be final before this call.
    pseudo_voigt_mod::tch(pp::HALFG(r, p), pp::HALFL(r, p), H, eta);
    pp::GAM(r, p) = eta;
  }
  // 16. Right half of the split pseudo-Voigt.
  if (code == 11) {
    float hr2 = prof(ph, p, ps::GauSiz) / c2 +
                ((sigma + prof(ph, p, ps::Ur)) * g.tan_t + prof(ph, p, ps::Ur + 1)) * g.tan_t + prof(ph, p, ps::Ur + 2);
    if (!left_term) hr2 += prof(ph, p, ps::D_L) / g.tan2;
    // For profile 11 HALFL holds the right half's width, and assignk uses it for the right edge of
    // the window. A negative square is floored here without setting a flag or writing a line.
    pp::HALFL(r, p) = hr2 < 0.0f ? 1.0e-10f : std::sqrt(hr2);
  }
  pp::refs(r, 1, p) = H;
  // 18-20. Structure factor and corrections.
  float f2 = 0.0f;
  if (!fast) {
    f2 = structure_factor(r, p, g);
  } else if (phase.Jbt == 0) {
    structure_factors_mod::stfac_a(p, r, ph, phase.Nsym, phase.Nat, atoms_before(ph), phase.Cen, g.h, g.s2, f2);
  } else if (std::abs(phase.Jbt) == 2 || std::abs(phase.Jbt) == 3) {
    f2 = pp::FF(r, p);
  }
  pp::FF(r, p) = f2;
  reflections_mod::corrections(p, g.w, r, ph, g.Q, g.s2, g.h, g.M, g.sin2, f2, deriv ? 1 : 0);
  if (!deriv) return;
  // 21. Seeds.
  const double I = f2;
  // A seed holds just the part of a derivative that is the same at every point; the summation
  // multiplies it by the factor of the parameter's kind. Parameters sharing a number add up in one
  // DERIV element.
  const auto seed = [&](int s, double d) { add_seed(slot_of(ph, p, s), d); };
  seed(ps::Scale, I);
  if (phase.ModS != 0) {
    for (int i = 0; i < 3; ++i) seed(ps::Shift1 + i, I * gd[i]);
    for (int i = 0; i < 21; ++i) seed(ps::D2_Shf + i, I * gd[i]);
  }
  cell_seeds(r, p, g, I, !fast);
  seed(uvw, I * g.tan2);
  seed(uvw + 1, I * g.tan_t);
  seed(uvw + 2, I);
  if (code == 7) {
    seed(ps::GauSiz, I / c2);
    for (int i = 0; i < 15; ++i) seed(ps::Strain1 + i, g.tan_t * 0.5 * I * sd[i]);
    seed(ps::LorStr, I * pp::HSS(slot) * g.tan_t);
    seed(ps::X, I);
    seed(ps::Y, I / g.cos_t);
    if (phase.Size_Model != 0 || phase.Str > 1)
      for (int i = 0; i < 9; ++i) seed(ps::Size1 + i, I * zd[i] / g.cos_t);
    if (asym) {
      seed(ps::S_L, I);
      seed(ps::D_L, I);
    }
  } else {
    if (code == 11) {
      seed(ps::Ur, I * g.tan2);
      seed(ps::Ur + 1, I * g.tan_t);
      seed(ps::Ur + 2, I);
    }
    seed(ps::GauSiz, I / c2);
    // Outside profile 7 the whole strain variance is added to U, hence the same tan^2 factor as
    // the U seed.
    for (int i = 0; i < 15; ++i) seed(ps::Strain1 + i, I * g.tan2 * sd[i]);
    if (code == 4 || code == 5 || code == 6 || code == 11 || code == 12) seed(ps::Shape1, I);
    if (code == 11) {
      seed(ps::Ur + 3, I);
      seed(ps::Ur + 4, I * two_theta);
    }
    if (!fast) seed(ps::LorStr, I * H);
    if (code == 4) seed(ps::X, I);
    else if (code == 5 || code == 11 || code == 12) seed(ps::X, I * two_theta);
    else if (code == 6) seed(ps::X, I * 100.0 / two_theta);
    if (code == 4) seed(ps::Y, I);
    else if (code == 6) seed(ps::Y, I * 10000.0 / (double(two_theta) * two_theta));
    if (code == 4 || (code == 12 && asym)) {
      seed(ps::S_L, I);
      seed(ps::D_L, I);
    } else if (code == 11) {
      // Only the side whose width holds its term.
      if (left_term) seed(ps::S_L, I / g.tan2);
      else seed(ps::D_L, I / g.tan2);
    }
  }
  if (k > 0)
    for (int j = 0; j < 3; ++j) seed(k + j, I);
  pattern_seeds(p, g, I, two_theta);
  // The same three angle terms that assignk adds to the position from the phase's zero slots.
  if (general && pps.Ph_Shift != 0) {
    seed(ps::Zero_ph, I);
    seed(ps::Zero_ph + 1, I * g.cos_t);
    seed(ps::Zero_ph + 2, I * std::sin(two_theta * deg_to_rad));
  }
  if (asym) asymmetry_seeds(p, ph, I, g.tan_t, tan_2t);
  // Must come last: seeds added to DERIV after this copy would not reach the summation.
  store_seeds(slot);
}

}  // namespace profile_calc

using namespace profile_calc;

void calcul(int r, int p, int& hg_negative, int& hl_negative) {
  setup_reflection(r, p, hg_negative, hl_negative, calc_path::general);
}
