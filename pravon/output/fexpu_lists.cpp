// The per-phase reflection lists and Bragg R factors of the end-of-run output.
#include "fexpu_lists.h"

#include <cmath>
#include <string>
#include <vector>

#include "fcal1.h"
#include "fexpu_micro.h"
#include "fortio.h"
#include "fxtal_detail.h"
#include "pravon_inout.h"
#include "reflections_mod.h"

namespace end_of_run {

// Indexed by phase, then pattern. reflection_lists fills an entry once the phase has been walked;
// r_factor_block reads rbragg and rf back. A phase that is skipped or goes through integ_output
// leaves its entries as they were.
phase_pattern_table rbragg{}, rf{}, chi2_int{}, sum_iobs{};
// Indexed by phase alone, so they hold one pattern at a time: they must be filled for pattern p
// before reflection_lists(p) prints its R-factor block.
fortio::one_based<float, pravon_params::NPHT> wfrac{}, wfrac_sig{};

// Needed before a new set of results because reflection_lists writes entries just for the phases
// it walks; without the reset a skipped phase would show older values. The weight fractions are
// not touched.
void clear_statistics() {
  rbragg = {};
  rf = {};
  chi2_int = {};
  sum_iobs = {};
}

namespace {

namespace pp = pravon_params;
namespace lsd = least_squares_detail;

// Apart from phase_hkl_unit, which goes through open_checked, these units are written here without
// being opened, so the caller has to have them open for the options in force.
constexpr int rpa_unit = 2, listing_unit = 7, summary_unit = 8;
constexpr int fou_unit = 9, hkl_unit = 10, sav_unit = 11, phase_hkl_unit = 16;

pp::refinement_state_type& rs() { return pp::refinement_state; }
pp::pattern_state& pattern_of(int p) { return rs().pattern(p); }
pp::phase_state& phase_of(int ph) { return rs().phase(ph); }
// Takes the phase first and the pattern second, the reverse of the (p, ph) order of most functions
// below; both are plain int, so a swap compiles without a message.
pp::phase_pattern_state& phase_pattern_of(int ph, int p) {
  return rs().phase_pattern(ph)(p);
}
// Component c of propagation vector v of phase ph. Callers pass c from 1 to 3 and it is used
// unshifted as the index.
float kvector(int ph, int v, int c) {
  return phase_of(ph).phase_kvectors(v)[static_cast<std::size_t>(c)].value;
}

// openfile reports failure through a shared error state, not a return value, so the flag is tested
// at once, before anything is written to the unit.
void open_checked(int code, int pattern, int phase) {
  pravon_inout::openfile(code, pattern, phase);
  if (pravon_inout::inout_error_state.flag != 0) pravon_inout::stop_cond(pravon_inout::inout_error_state.message, 1);
}

// The families of listing lines, by the peak shape of the phase.
enum class family { tch, split, other };
// Selects the extra columns: magnetic adds Imag, kvec adds the vector number IVK and the indices
// H1 to H3 with the vector included.
enum class variant { plain, magnetic, kvec };

// Header and line both take their layout from this result, which keeps them in step. For example,
// 9 gives tch, 11 gives split, and a code not named here, such as 5, falls to other.
family family_of(int npr) {
  if (npr == 7 || npr == 9 || npr == 10 || npr == 13) return family::tch;
  if (npr == 11) return family::split;
  return family::other;
}

// listing_line chooses its format from the same f, v and uni, so a column changed here needs the
// same change there. The leading slash in the formats puts a blank line before the heading.
void listing_header(family f, variant v, int uni) {
  const int u = listing_unit;
  switch (f) {
    case family::tch:
      if (v == variant::plain) {
        // The one heading that depends on uni: with 1 it gains the two TOF columns, which
        // listing_line fills from slots 5 and 6 of refs.
        if (uni == 1)
          fortio::write(u, "(/a,a/)", " No.  Code     H   K   L  Mult     Hw     2theta/TOF",
                        "      Icalc       Iobs      Sigma    HwG     HwL     ETA     d-hkl  TOF_alpha  TOF_beta     CORR");
        else
          fortio::write(u, "(/a,a/)", " No.  Code     H   K   L  Mult     Hw         2theta",
                        "      Icalc       Iobs      Sigma      HwG     HwL       ETA       d-hkl        CORR");
      } else if (v == variant::magnetic) {
        fortio::write(u,
                      "(/' No.  Code     H   K   L  Mult     Hw     2theta/TOF','      Icalc       Imag       Iobs      "
                      "Sigma     HwG       HwL     ',' ETA        d-hkl    CORR'/)");
      } else {
        fortio::write(u,
                      "(/' No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF','      Icalc       Iobs      Sigma     "
                      "HwG       HwL       ETA  ','     H1        H2        H3        d-hkl     CORR'/)");
      }
      return;
    case family::split:
      if (v == variant::plain)
        fortio::write(u,
                      "(/' No.  Code     H   K   L  Mult    Hw    2theta/TOF','      Icalc       Iobs      Sigma    HwL     "
                      "HwR     ETAL','    ETAR       d-hkl     CORR'/)");
      else if (v == variant::magnetic)
        fortio::write(u,
                      "(/' No.  Code     H   K   L  Mult    Hw    2theta/TOF','      Icalc       Imag       Iobs      Sigma "
                      "   HwL     HwR     ','ETAL     ETAR      d-hkl     CORR'/)");
      else
        fortio::write(u,
                      "(/' No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF','      Icalc       Iobs      Sigma    "
                      "HwL     HwR     ETAL','     ETAR     H1      H2      H3      d-hkl     CORR'/)");
      return;
    case family::other:
      if (v == variant::plain)
        fortio::write(u,
                      "(/' No.  Code     H   K   L  Mult      Hw      ETA/M    ','2theta/TOF     Icalc       Iobs      "
                      "Sigma   StrFactor^2    d-hkl     CORR'/)");
      else if (v == variant::magnetic)
        fortio::write(u,
                      "(/' No.  Code     H   K   L  Mult      Hw      ETA/M    ','2theta/TOF     Icalc       Imag       "
                      "Iobs      Sigma      d-hkl     CORR'/)");
      else
        fortio::write(u,
                      "(/' No.  Code     H   K   L  IVK  Mult      Hw      ETA/M    ','2theta/TOF     Icalc       Iobs      "
                      "Sigma      H1     H2    H3      d-hkl     CORR'/)");
      return;
  }
}

// One listing line of reflection x (number n) of phase ph.
void listing_line(family f, variant v, int uni, int n, const listed_reflection& x, int p, int ph) {
  // Besides the values stored in x, the line reads the pattern's arrays at x.r, so x.r must be
  // positive; reflection_lists drops the negative rows before calling.
  const int u = listing_unit, r = x.r;
  const float hwg = pp::HALFG(r, p), hwl = pp::HALFL(r, p), eta = pp::GAM(r, p), corr = pp::CORR(r, p);
  // The shape values belong to the phase and pattern, not to the reflection, so they repeat
  // unchanged on all lines of the phase.
  const float shape = shape_value(ph)(p);
  const float shape_r = shape_right(ph)(p);
  switch (f) {
    case family::tch:
      if (v == variant::plain) {
        if (uni == 1)
          fortio::write(u, "(1x,2i4,3x,3i4,i6,f10.3,f12.3,2f11.1,f11.3,3f8.3,3f10.6)", n, x.code, x.h, x.k, x.l, x.mult,
                        x.hw, x.pos, x.icalc, x.iobs, x.sigma, hwg, hwl, eta, x.d, pp::refs(r, 5, p), pp::refs(r, 6, p));
        else
          fortio::write(u, "(1x,2i4,3x,3i4,i6,f10.6,f12.3,2f11.1,f11.3,3f10.6,f10.6)", n, x.code, x.h, x.k, x.l, x.mult,
                        x.hw, x.pos, x.icalc, x.iobs, x.sigma, hwg, hwl, eta, x.d);
      } else if (v == variant::magnetic) {
        // The argument list is the same for both formats; uni changes just the widths and decimals
        // of the half-widths and of eta.
        fortio::write(u,
                      uni == 1 ? "(1x,2i4,3x,3i4,i6,f10.3,f12.3,3f11.1,f11.3,3f8.3,f10.6,f14.6)"
                               : "(1x,2i4,3x,3i4,i6,f10.6,f12.3,3f11.1,f11.3,4f10.6,f14.6)",
                      n, x.code, x.h, x.k, x.l, x.mult, x.hw, x.pos, x.icalc, x.imag, x.iobs, x.sigma, hwg, hwl, eta, x.d,
                      corr);
      } else {
        fortio::write(u,
                      uni == 1 ? "(1x,2i4,3x,3i4,i5,i6,f8.3,f12.3,2f11.1,f11.3,3f8.3,3f8.4,f10.6,f14.6)"
                               : "(1x,2i4,3x,3i4,i5,i6,f10.6,f12.3,2f11.1,f11.3,3f10.6,3f10.4,f10.6,f14.6)",
                      n, x.code, x.h, x.k, x.l, x.ivk, x.mult, x.hw, x.pos, x.icalc, x.iobs, x.sigma, hwg, hwl, eta, x.H1,
                      x.H2, x.H3, x.d, corr);
      }
      return;
    case family::split: {
      // Slot 1 of refs is also what partition stores in x.hw, so the Hw and HwL columns carry the
      // same number; the right-hand width comes from HALFL.
      const float hw_left = pp::refs(r, 1, p), hw_right = hwl;
      if (v == variant::plain)
        fortio::write(u, "(1x,2i4,3x,3i4,i6,f8.3,f12.3,2f11.1,f11.3,4f8.3,f10.6,f14.6)", n, x.code, x.h, x.k, x.l, x.mult,
                      x.hw, x.pos, x.icalc, x.iobs, x.sigma, hw_left, hw_right, shape, shape_r, x.d, corr);
      else if (v == variant::magnetic)
        fortio::write(u, "(1x,2i4,3x,3i4,i6,f8.3,f12.3,3f11.1,f11.3,4f8.3,f10.6,f14.6)", n, x.code, x.h, x.k, x.l, x.mult,
                      x.hw, x.pos, x.icalc, x.imag, x.iobs, x.sigma, hw_left, hw_right, shape, shape_r, x.d, corr);
      else
        fortio::write(u, "(1x,2i4,3x,3i4,i5,i6,f8.4,f12.3,2f11.1,f11.3,4f8.4,3f8.4,f10.6,f14.6)", n, x.code, x.h, x.k,
                      x.l, x.ivk, x.mult, x.hw, x.pos, x.icalc, x.iobs, x.sigma, hw_left, hw_right, shape, shape_r, x.H1,
                      x.H2, x.H3, x.d, corr);
      return;
    }
    case family::other:
      if (v == variant::plain)
        fortio::write(u, "(1x,2i4,3x,3i4,i6,2f10.6,f12.3,2f11.1,f11.3,f14.4,f10.6,f14.6)", n, x.code, x.h, x.k, x.l,
                      x.mult, x.hw, shape, x.pos, x.icalc, x.iobs, x.sigma, pp::FF(r, p), x.d, corr);
      else if (v == variant::magnetic)
        fortio::write(u, "(1x,2i4,3x,3i4,i6,2f10.6,f12.3,3f11.1,f11.3,f10.6,f14.6)", n, x.code, x.h, x.k, x.l, x.mult,
                      x.hw, shape, x.pos, x.icalc, x.imag, x.iobs, x.sigma, x.d, corr);
      else
        fortio::write(u, "(1x,2i4,3x,3i4,i5,i6,2f10.6,f12.3,2f11.1,f11.3,3f8.4,f10.6,f14.6)", n, x.code, x.h, x.k, x.l,
                      x.ivk, x.mult, x.hw, shape, x.pos, x.icalc, x.iobs, x.sigma, x.H1, x.H2, x.H3, x.d, corr);
      return;
  }
}

// The header of the pattern's .hkl file for the phase.
void hkl_header(int p, int ph) {
  // Written once per phase, ahead of its lines. hkl_line switches on the same Hkl code, so each
  // layout has to be changed in both places.
  const pp::pattern_state& pat = pattern_of(p);
  const pp::phase_state& phase = phase_of(ph);
  const int hkl = pat.Hkl, nvk = phase.Nvk, u = hkl_unit;
  // Layout -2 goes without the phase line. The count printed here is the phase's full n_refl,
  // while partition may leave some of those reflections out, hence the remark in the text.
  if (hkl != -2)
    fortio::write(u, "(a,i3,1x,a15,1x,i6,a,i8,f8.2,a)", ">Phase no.: ", ph, phase.phase_name,
                  phase_pattern_of(ph, p).n_refl, " reflections, N&T: ", pat.Numor, pat.Tsample,
                  "    (The # of eff. reflections may be lower)");
  // One numbered record per propagation vector; the number is the one the ivk column of the
  // reflection lines refers to.
  const auto vectors = [&](const char* fmt) {
    for (int v = 1; v <= nvk; ++v) fortio::write(u, fmt, v, kvector(ph, v, 1), kvector(ph, v, 2), kvector(ph, v, 3));
  };
  switch (hkl) {
    case 1:
      // The measured and simulated cases have different columns; hkl_line makes the same test on
      // Job.
      fortio::write(u, "(a)",
                    std::abs(pat.Job) < 2
                        ? " Code h   k   l  Mult     D(A)      2T         HW       Iobs    Icalc   io-ic"
                        : "   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )");
      break;
    case 2:
      fortio::write(u, "(a)", "   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2");
      break;
    case -2:
      fortio::write(u, "(a)", ">  h   k   l          Fwhm         F2 ");
      break;
    case 3:
    case -3:
      fortio::write(u, "(a)", "   h   k   l    Mult    Freal       Fimag        2T            Intensity  Code");
      break;
    case 4:
      // The record format of the lines actually written (F^2 and sigma in
      // F14.4), so that the file reads back as an integrated-intensity file.
      fortio::write(u, "(a)", nvk == 0 ? "(3i4,2f14.4,i4,3f8.4)" : "(4i4,2f14.4,i4,3f8.0)");
      fortio::write(u, "(f8.4,a)", pat.lambda1, "   0   0");
      if (nvk > 0) {
        // The vector count and the vectors are written just when there are some, matching the
        // first format record, which then has a fourth integer for ivk.
        fortio::write(u, "(i4)", nvk);
        vectors("(i3,3f10.5)");
      }
      break;
    case 5:
      if (nvk == 0) {
        fortio::write(u, "(a,f15.4)",
                      "   h   k   l  Mult     S.Factor        2T             D(A)        Q(A-1)         F^2    ATZ:",
                      phase.ATZ);
      } else {
        fortio::write(u, "(a)",
                      "   h   k   l ivk Mult     S.Factor        2T             D(A)        Q(A-1)         F^2");
        fortio::write(u, "(a,i3)", " Number of propagation vectors:", nvk);
        vectors("(i3,2x,3f10.5)");
      }
      break;
    default:
      break;
  }
}

// The .hkl line of reflection x.
void hkl_line(int p, int ph, const listed_reflection& x) {
  const pp::pattern_state& pat = pattern_of(p);
  const int u = hkl_unit, r = x.r;
  const bool kv = phase_of(ph).Nvk > 0;
  // q is 2 pi / d and stl is 1 / (2d), which by Bragg's law is sin(theta)/lambda. For d = 2 they
  // are 3.1416 and 0.25. A d that is not positive gives 0 instead of a division by zero.
  const float q = x.d > 0.0f ? 6.2831853f / x.d : 0.0f;
  const float stl = x.d > 0.0f ? 0.5f / x.d : 0.0f;
  switch (pat.Hkl) {
    case 1:
      if (std::abs(pat.Job) < 2) {
        // With propagation vectors the line starts with ivk instead of the code, prints the
        // real-valued H1 to H3, and has no difference column.
        if (!kv)
          fortio::write(u, pat.Uni == 1 ? "(i3,3i4,i6,f10.6,2f10.3,3f9.1)" : "(i3,3i4,i6,f10.6,f10.3,f10.6,3f9.1)",
                        x.code, x.h, x.k, x.l, x.mult, x.d, x.pos, x.hw, x.iobs, x.icalc, x.iobs - x.icalc);
        else
          fortio::write(u, pat.Uni == 1 ? "(i3,3f8.4,i8,f9.5,2f10.3,2f9.2)" : "(i3,3f8.4,i8,f9.5,f10.3,f10.6,2f9.2)",
                        x.ivk, x.H1, x.H2, x.H3, x.mult, x.d, x.pos, x.hw, x.iobs, x.icalc);
      } else {
        // Simulation layout: there is no observation to print, so the calculated intensity and the
        // modulus of F take its place.
        fortio::write(u, "(3i4,i5,f13.2,f12.4,f12.4,2f10.6)", x.h, x.k, x.l, x.mult, x.icalc, x.fcalc, x.pos, x.d, q);
      }
      return;
    case 2:
      fortio::write(u, "(3i4,i8,f10.5,f10.4,f10.5,f10.3,f10.4)", x.h, x.k, x.l, x.mult, stl, x.pos, x.hw, x.f2,
                    x.sigma_f2);
      return;
    case -2:
      fortio::write(u, "(3i4,f15.6,f15.4)", x.h, x.k, x.l, x.hw, x.f2);
      return;
    case 3:
    case -3:
      fortio::write(u, "(3i4,i8,3f12.4,f16.4,i5)", x.h, x.k, x.l, x.mult, pp::ASFA(r, p), pp::BSFA(r, p), x.pos, x.icalc,
                    x.code);
      return;
    // The literal "   1" is four characters wide and fills the i4 field that follows the two f14.4
    // fields in the format record written by hkl_header.
    case 4:
      if (!kv)
        fortio::write(u, "(3i4,2f14.4,a)", x.h, x.k, x.l, x.f2, x.sigma_f2, "   1");
      else
        fortio::write(u, "(4i4,2f14.4,a)", x.h, x.k, x.l, x.ivk, x.f2, x.sigma_f2, "   1");
      return;
    case 5:
      if (!kv)
        fortio::write(u, "(3i4,i5,f14.5,f14.4,2f14.6,f14.5)", x.h, x.k, x.l, x.mult, x.fcalc, x.pos, x.d, q,
                      x.fcalc * x.fcalc);
      else
        fortio::write(u, "(4i4,i5,f14.5,f14.4,2f14.5,f14.5)", x.h, x.k, x.l, x.ivk, x.mult, x.fcalc, x.pos, x.d, q,
                      x.fcalc * x.fcalc);
      return;
    default:
      return;
  }
}

// The .fou line of reflection x. The "alternative" values of the negative
// layouts are the Fobs, Fcalc and sigma(F) of the positive ones.
void fou_line(int p, const listed_reflection& x) {
  const int u = fou_unit, fou = pattern_of(p).Fou;
  // The phase angle is in radians: layout 3 passes it straight to cos and sin, layout 4 converts
  // it to degrees. With fcalc = 10 and phi = 1.5708, layout 3 gives about 0 and 10, layout 4
  // prints 90.
  const float phi = pp::PHASEN(x.r, p);
  switch (std::abs(fou)) {
    case 1:
      fortio::write(u, "(3i5,4f10.4)", x.h, x.k, x.l, x.fcalc, phi, x.fobs, x.sigma_f);
      return;
    case 2:
      fortio::write(u, "(3i4,2f8.2)", x.h, x.k, x.l, x.fobs, x.sigma_f);
      return;
    case 3:
      fortio::write(u, "(3i4,3f12.4,f8.5)", x.h, x.k, x.l, x.fcalc * std::cos(phi), x.fcalc * std::sin(phi), x.fobs,
                    x.d > 0.0f ? 0.5f / x.d : 0.0f);
      return;
    case 4:
      fortio::write(u, "(3i4,3f12.4)", x.h, x.k, x.l, x.fobs, x.fcalc, phi * 57.29578f);
      return;
    default:
      return;
  }
}

// The per-phase .hkl file of a profile-matching phase: its header.
void phase_hkl_header(int p, int ph) {
  // Two fixed records come first, then the vector records if the phase has any; phase_hkl_line
  // adds its ivk column under the same condition on Nvk.
  const pp::pattern_state& pat = pattern_of(p);
  const pp::phase_state& phase = phase_of(ph);
  const int u = phase_hkl_unit;
  fortio::write(u, "(2(a,i3),1x,a30)", " Pattern#", p, " Phase No: ", ph, phase.phase_name);
  fortio::write(u, "(2i8,f8.2,a)", phase_pattern_of(ph, p).n_refl, pat.Numor, pat.Tsample,
                "    <-- The number of effective reflections may be lower");
  if (phase.Nvk > 0) {
    fortio::write(u, "(a,i3)", " Number of propagation vectors:", phase.Nvk);
    for (int v = 1; v <= phase.Nvk; ++v)
      fortio::write(u, "(i3,2x,3f10.5)", v, kvector(ph, v, 1), kvector(ph, v, 2), kvector(ph, v, 3));
  }
}

// The intensity of a profile-matching line: the extracted integrated
// intensity, at least 0.001 (its sigma at least 0.002). The next run reads it
// back as such (Irf 2): it divides it by the Lorentz-polarisation factor, the
// scale, the correction and the multiplicity to get the reflection's F^2.
float matching_intensity(const listed_reflection& x) { return std::max(x.iobs, 0.001f); }

// The intensity (or modulus) of a profile-matching line and its sigma.
std::pair<float, float> matching_values(int ph, const listed_reflection& x) {
  // Its caller is reached just for |Jbt| = 2, so the sign decides: Jbt 2 writes the intensity with
  // its floors, Jbt -2 the modulus of F and its sigma without floors.
  if (phase_of(ph).Jbt == 2) return {matching_intensity(x), std::max(x.sigma, 0.002f)};
  return {x.fobs, x.sigma_f};
}

// An entry of the peak-cluster file: the extracted intensity and its sigma,
// at least 0.0001 and 0.0002. For a time-of-flight phase (Jtyp -1) or Jvi -11
// both are divided by the reflection's geometric factor, the scale and the
// correction: an F^2 and its sigma, as the file's third line says (sub-kind
// -2 or 1; 2, intensities, otherwise).
std::pair<float, float> cluster_values(int p, int ph, const listed_reflection& x) {
  const pp::phase_pattern_state& q = phase_pattern_of(ph, p);
  float a = x.iobs, s = x.sigma;
  if (q.Jtyp == -1 || phase_of(ph).Jvi == -11) {
    // Value and sigma are divided by the same g, so their ratio is kept: 500 with sigma 10 and g =
    // 50 become 10 and 0.2.
    const float g = pp::refs(x.r, 3, p) * q.prof_param[pp::prof_slot::Scale].value * pp::CORR(x.r, p);
    // A zero factor, for instance from a zero scale, leaves the values as intensities instead of
    // dividing by zero.
    if (g != 0.0f) {
      a /= g;
      s /= g;
    }
  }
  // The floors are applied after the division, so they hold on whichever scale the entry ends up;
  // a negative extracted intensity is raised to the floor as well.
  return {std::max(a, 0.0001f), std::max(s, 0.0002f)};
}

void phase_hkl_line(int ph, const listed_reflection& x) {
  const int u = phase_hkl_unit;
  const bool kv = phase_of(ph).Nvk > 0;
  const auto [a, s] = matching_values(ph, x);
  if (!kv)
    fortio::write(u, "(3i4,i5,2f15.3,2(1x,f12.4))", x.h, x.k, x.l, x.mult, a, s, x.pos, x.hw);
  else
    fortio::write(u, "(4i4,i5,2f15.3,2(1x,f12.4))", x.h, x.k, x.l, x.ivk, x.mult, a, s, x.pos, x.hw);
}

// Sums over the listed reflections of one phase: io and fo are the denominators of the two R
// factors, dio and dfo the sums of absolute differences above them, chi2 the sum of squared
// differences over sigma.
struct phase_sums {
  float io = 0.0f, dio = 0.0f, fo = 0.0f, dfo = 0.0f, chi2 = 0.0f;
};

// The block of Bragg R factors and weight fractions of the pattern.
void r_factor_block(int p) {
  // The block goes to the listing and to the summary alike, so both units must be open.
  for (int u : {listing_unit, summary_unit}) {
    fortio::write(u, "(a)", "");
    fortio::write(u, "(a)", "     -----------------------------------------------------");
    fortio::write(u, "(a,i3)", "     BRAGG R-Factors and weight fractions for Pattern #", p);
    fortio::write(u, "(a)", "     -----------------------------------------------------");
  }
  for (int ph = 1; ph <= rs().Nph; ++ph) {
    const pp::phase_state& phase = phase_of(ph);
    const pp::phase_pattern_state& q = phase_pattern_of(ph, p);
    // The same condition by which reflection_lists skips a phase, so a phase that was not walked
    // for this reason gets no entry.
    if (phase.phase_inactive != 0 || q.contrib == 0) continue;
    const float rb = rbragg(ph)(p);
    const float rff = rf(ph)(p);
    // Element 2 is used as the variance of the volume in element 1; its root is the figure printed
    // in brackets. The absolute value keeps a negative variance from giving NaN.
    const float vol = q.phase_volume_terms[1], svol = std::sqrt(std::fabs(q.phase_volume_terms[2]));
    const float wf = wfrac(ph), swf = wfrac_sig(ph);
    for (int u : {listing_unit, summary_unit}) {
      // These phase types get a single factor and no volume, fraction or Rf, though the BRAG
      // record below still carries all the values for them.
      if (std::abs(phase.Jbt) == 1 || std::abs(phase.Jbt) == 5)
        fortio::write(u, "(/' => Phase:',i3/' => Magnetic R-factor: ',g9.3)", ph, rb);
      else
        fortio::write(u,
                      "(/' => Phase:',i3/' => Bragg R-factor: ',g9.3,'   Vol:',f9.3,'(',f6.3,')  Fract(%): ',f7.2,'(',"
                      "f5.2,')'/' => Rf-factor=',g9.3,'         ATZ:',f16.3,'   Brindley: ',f7.4)",
                      ph, rb, vol, svol, wf, swf, rff, phase.ATZ, q.Brind);
    }
    if (rs().Rpa >= 1)
      fortio::write(rpa_unit, "('BRAG',i1,2f9.3,4f12.3)", ph, rb, rff, vol, wf, phase.ATZ, q.Brind);
  }
}

}  // namespace

// Shares the observed net counts among overlapping peaks in proportion to the calculated profile,
// and turns the share of reflection r into intensities, F values and sigmas. It returns false for
// a peak beyond Thmax or touching an excluded region; then just r, pos, hw and d are set. Indices,
// code and multiplicity are left to the caller.
bool partition(int p, int ph, int r, listed_reflection& x) {
  const pp::pattern_state& pat = pattern_of(p);
  const pp::phase_pattern_state& q = phase_pattern_of(ph, p);
  const lsd::bragg_peak pk = lsd::set_up_peak(r, p, ph);
  x.r = r;
  x.pos = pk.x0;
  x.hw = pp::refs(r, 1, p);
  x.d = pp::refs(r, 4, p);
  if (pk.x0 > pat.Thmax) return false;
  const float lo = pk.x0 - pk.left, hi = pk.x0 + pk.right;
  // An overlap of the peak's range with the region is enough to drop the reflection, since its
  // area could not be summed in full: a peak from 29.5 to 30.5 is left out by a region starting at
  // 30.4.
  for (int e = 1; e <= pat.Nex && e <= pp::IEXCL; ++e)
    if (hi >= pat.LowT(e) && lo <= pat.HighT(e)) return false;

  const float scale = q.prof_param[pp::prof_slot::Scale].value;
  const float L = pp::intensity_factor(r, p);
  const float ls = L * scale;
  // The calculated integrated intensity. ls is kept apart because dividing an intensity by it
  // leads back to the scale of F squared.
  const float ir = std::fabs(pp::CORR(r, p) * pp::FF(r, p) * ls);
  // Without observed data the observed values are set equal to the calculated ones and the sigmas
  // to 0, and the sum over the points is skipped.
  if (std::abs(pat.Job) >= 2) {
    x.icalc = x.iobs = ir;
    x.fcalc = x.fobs = std::sqrt(std::fabs(pp::FF(r, p)));
    x.sigma = x.sigma_f = 0.0f;
    x.f2 = x.fobs * x.fobs;
    x.sigma_f2 = 0.0f;
    return true;
  }
  const int n = pat.NPTS;
  // The window is cut to the points of the pattern. std::clamp requires a lower bound no greater
  // than the upper one, which the max(n, 1) ensures even with no points.
  const int i1 = std::clamp(lsd::point_index(p, lo), 1, std::max(n, 1));
  const int i2 = std::clamp(lsd::point_index(p, hi), 1, std::max(n, 1));
  // Asymmetry is asked of the profile just for Uni 0 and for peaks at or below the AsyLim
  // position.
  const bool asym = pat.Uni == 0 && pk.x0 <= pat.AsyLim;
  // A collects the profile area found on the points, B the same area weighted by observed over
  // calculated net counts, V the variance of B.
  float A = 0.0f, B = 0.0f, V = 0.0f;
  for (int i = i1; i <= i2; ++i) {
    if (pp::KR(i, p) == 0) continue;
    const float xi = pp::TXV(i, p);
    bool excluded = false;
    // The earlier test was on the peak's limits; this one is on the points used, as clamping can
    // bring in a point outside those limits.
    for (int e = 1; e <= pat.Nex && e <= pp::IEXCL && !excluded; ++e)
      excluded = xi >= pat.LowT(e) && xi <= pat.HighT(e);
    if (excluded) continue;
    const float omega = lsd::peak_profile(p, ph, pk, xi, asym);
    // The step at the last point is the one before it (no point follows).
    const float step = i < n ? pp::TXV(i + 1, p) - xi : (n > 1 ? xi - pp::TXV(i - 1, p) : pat.Step);
    const float w = omega * step;
    const float bk = backa(i, p), y = pp::Y(i, p);
    float den = pp::YC(i, p) - bk;
    // Where the calculated net count is 0 the ratio has no meaning; 1 avoids the division by zero.
    if (den == 0.0f) den = 1.0f;
    A += w;
    // With w = 0.1, y = 150, bk = 50 and YC = 130, den is 80 and the point adds 0.1 * 100 / 80 =
    // 0.125 to B against 0.1 to A. Were all points like this, Iobs would be 1.25 times Icalc.
    B += w * (y - bk) / den;
    // The variance of the net count: that of Y plus that of the background,
    // scaled from it by bk/Y.
    const float var = pp::VAR(i, p) * (y > 0.0f ? bk / y + 1.0f : 1.0f);
    // The net count enters B with the coefficient w / den, so its variance enters with the square.
    // Continuing with VAR = 150: var is 200 and the point adds (0.1 / 80)^2 * 200 = 0.0003125.
    V += (w / den) * (w / den) * var;
  }
  // A peak that met no usable point keeps a tiny Icalc in place of an exact zero, as long as ir
  // itself is not 0; B and V are then 0, and so are Iobs and sigma.
  if (A < 1.0e-8f) A = 1.0e-8f;
  x.icalc = ir * A;
  x.iobs = ir * B;
  x.sigma = ir * std::sqrt(V);
  // With a zero scale or factor there is no way back to F, and the F fields stay as the caller
  // passed them.
  if (ls != 0.0f) {
    x.fcalc = std::sqrt(std::fabs(x.icalc / ls));
    // The modulus is taken from the absolute value, so a negative Iobs still gives a positive
    // fobs; f2 below keeps the sign.
    x.fobs = std::sqrt(std::fabs(x.iobs / ls));
    // The step in F that corresponds to one sigma in F squared, which, unlike sigma / (2F), stays
    // finite at F = 0. With fcalc = 10 and sigma / ls = 21 it is sqrt(121) - 10 = 1.
    x.sigma_f = std::sqrt(std::fabs(x.fcalc * x.fcalc + x.sigma / ls)) - x.fcalc;
    x.f2 = x.iobs / ls;
    x.sigma_f2 = x.sigma / ls;
  }
  return true;
}

namespace {

// What the walk over one phase's reflections of a pattern yields: the
// reflections in list order (wavelength 2 included) with their partition,
// and the phase's agreement.
struct phase_walk {
  std::vector<listed_reflection> rows;
  phase_sums sum;
  float rb = 0.0f, rff = 0.0f;
  bool nothing_observed = false;  // Sum(Iobs) = 0 outside a simulation
};

// The partition of every reflection of phase ph in pattern p and the
// phase's R factors; the state is read only.
phase_walk walk_phase(int p, int ph, int n_total) {
  const pp::pattern_state& pat = pattern_of(p);
  const pp::phase_state& phase = phase_of(ph);
  const bool simulation = std::abs(pat.Job) >= 2;
  phase_walk w;
  for (int r = 1; r <= n_total; ++r) {
    const reflections_mod::reflection_code c = reflections_mod::unpack_code(pp::IREFS(r, p));
    // The reflections of all phases share one list per pattern, so the whole list is scanned and
    // the phase in the packed code picks out those wanted.
    if (c.phase != ph) continue;
    listed_reflection x;
    x.code = c.w;
    x.h = c.h;
    x.k = c.k;
    x.l = c.l;
    x.ivk = pp::IHKL(r, p);
    x.mult = pp::MLT(r, p);
    x.H1 = static_cast<float>(c.h);
    x.H2 = static_cast<float>(c.k);
    x.H3 = static_cast<float>(c.l);
    // The index is checked against N_EQ before it selects a vector; otherwise the integer indices
    // stand. Reflection 1 0 0 with vector (0.5, 0, 0) becomes 1.5 0 0.
    if (x.ivk != 0 && phase.Nvk > 0 && x.ivk <= pp::N_EQ) {
      x.H1 += kvector(ph, x.ivk, 1);
      x.H2 += kvector(ph, x.ivk, 2);
      x.H3 += kvector(ph, x.ivk, 3);
    }
    // A reflection in no list keeps its row (r) with nothing partitioned.
    const bool listed = partition(p, ph, r, x);
    // The sign carries the flag, which works because reflections are numbered from 1:
    // reflection_lists takes the absolute value as the index and skips negative rows when writing.
    x.r = listed ? r : -r;
    if (!listed) {
      // Rows left out bypass the sums below, so they have no part in the R factors or in chi2.
      w.rows.push_back(x);
      continue;
    }
    const float ff = pp::FF(r, p);
    // The magnetic share of Icalc: the magnetic F^2 the pattern calculation
    // added for the reflection over the whole F^2.
    const bool magnetic = std::abs(phase.Jbt) == 10 && ff != 0.0f && pp::MAG_PART.allocated();
    // For example, Icalc = 200 with a magnetic part of 30 in a whole of 120 gives Imag = 50.
    x.imag = magnetic ? x.icalc * pp::magnetic_part(r, p) / ff : 0.0f;
    // There is no test on the code here, so second-wavelength reflections count in the R factors
    // even where the files list just the first wavelength.
    w.sum.io += x.iobs;
    w.sum.dio += std::fabs(x.iobs - x.icalc);
    w.sum.fo += x.fobs;
    w.sum.dfo += std::fabs(x.fobs - x.fcalc);
    // Avoids dividing by a vanishing sigma; such a reflection still counts in the R factors.
    if (x.sigma > 1.0e-6f) {
      const float t = (x.iobs - x.icalc) / x.sigma;
      w.sum.chi2 += t * t;
    }
    w.rows.push_back(x);
  }
  // A simulation has no observation: only the numerators are reset, so both
  // factors are 0 and the sums stay.
  if (simulation) {
    w.sum.dio = 0.0f;
    w.sum.dfo = 0.0f;
  }
  if (std::fabs(w.sum.io) < 1.0e-6f) {
    // No observed intensity (no reflection in range): the phase gets R = 0
    // and the run goes on.
    w.nothing_observed = !simulation;
  } else {
    // In percent: differences adding up to 50 on a total of 1000 give 5. The F-based factor needs
    // its own guard, since it divides by another sum.
    w.rb = 100.0f * w.sum.dio / w.sum.io;
    w.rff = std::fabs(w.sum.fo) > 1.0e-6f ? 100.0f * w.sum.dfo / w.sum.fo : 0.0f;
  }
  return w;
}

}  // namespace

// Takes the active phases of pattern p in turn: opens their own files, walks the reflections,
// writes the lines each option asks for and stores the agreement factors. FOBS is replaced at the
// very end, then the R-factor block is printed. The output units must be open and the weight
// fractions set for this pattern beforehand.
void reflection_lists(int p) {
  const pp::refinement_state_type& s = rs();
  const pp::pattern_state& pat = pattern_of(p);
  const bool simulation = std::abs(pat.Job) >= 2;
  int n_total = 0;
  // Phases that are skipped below are counted too, because their reflections still occupy places
  // in the shared list.
  for (int ph = 1; ph <= s.Nph; ++ph) n_total += phase_pattern_of(ph, p).n_refl;
  // The observed F^2 of each reflection of a profile phase, on the scale of
  // its calculated FF: FF Iobs/Icalc of the partition (0 for one the lists
  // leave out). FOBS receives them once every phase is done, so the
  // peak-cluster work of a profile-matching phase cannot overwrite them.
  std::vector<float> observed(static_cast<std::size_t>(n_total) + 1, 0.0f);
  // Marks the reflections whose FOBS is to be replaced at the end. Phases handed to integ_output
  // are not marked and keep their data. Both vectors have one extra element so that r, counted
  // from 1, is the index.
  std::vector<char> profiled(static_cast<std::size_t>(n_total) + 1, 0);
  for (int ph = 1; ph <= s.Nph; ++ph) {
    const pp::phase_state& phase = phase_of(ph);
    pp::phase_pattern_state& q = phase_pattern_of(ph, p);
    if (phase.phase_inactive != 0 || q.contrib == 0) continue;
    // Set before the calls that follow, as this shared record tells the output routines which
    // phase is being written.
    prfx.phase = ph;
    const bool matching = std::abs(phase.Jbt) == 2;
    if (matching) {
      // Opened ahead of the integrated-intensity branch, so both ways out of this loop body have
      // to close the unit: that branch and the normal end.
      open_checked(10, p, ph);
      phase_hkl_header(p, ph);
    }
    fortio::write(listing_unit, "(a)", "");
    const std::string dashes = " " + std::string(110, '-');
    fortio::write(listing_unit, "(a)", dashes);
    fortio::write(listing_unit, "(2(a,i3),a,a30)", " Pattern#", p, " Phase No: ", ph, " Phase name: ", phase.phase_name);
    fortio::write(listing_unit, "(a)", dashes);
    // This case is listed by integ_output; no partition is made and the phase's statistics are
    // left alone.
    if (std::abs(q.Irf) == 4 || s.Cry == 4) {
      reflections_mod::integ_output(p, ph, 1);
      if (matching) fortio::close(phase_hkl_unit);
      continue;
    }
    const bool micro = pat.Res != 0 && q.Npr == 7;
    micro_structure_mod::micro_sums sums_micro;
    if (micro) {
      open_checked(24, p, ph);
      micro_comment(ph, p);
    }
    if (pat.Fou != 0) fortio::write(fou_unit, "(a,i3,1x,a30)", " Phase no.: ", ph, phase.phase_name);
    if (pat.Hkl != 0) hkl_header(p, ph);

    const phase_walk walk = walk_phase(p, ph, n_total);
    const family fam = family_of(q.Npr);
    // Propagation vectors take precedence: a phase with |Jbt| = 10 and Nvk above 0 gets the kvec
    // columns and so no Imag column.
    const variant var = phase.Nvk > 0 ? variant::kvec : std::abs(phase.Jbt) == 10 ? variant::magnetic : variant::plain;
    int listed = 0;
    // The entries of the peak-cluster file (|Jvi| = 11): the lines of the
    // phase's reflection file.
    const bool clusters = matching && std::abs(phase.Jvi) == 11;
    int entries = 0;
    // The cluster entries borrow FOBS and SIGM: what the other phases keep
    // there (an integrated-intensity phase's data) comes back afterwards.
    std::vector<float> kept_fobs, kept_sigm;
    if (clusters) {
      pp::allocate_fhasen();
      // The copy covers the whole pattern, not just this phase: entries are packed from 1 upwards
      // and so can land on places belonging to other phases.
      for (int r = 1; r <= n_total; ++r) {
        kept_fobs.push_back(pp::FOBS(r, p));
        kept_sigm.push_back(pp::SIGM(r, p));
      }
    }
    for (const listed_reflection& x : walk.rows) {
      const int r = std::abs(x.r);
      // Set before the negative rows are skipped, so a reflection the lists leave out ends with
      // FOBS = 0 and not with an old value.
      profiled[static_cast<std::size_t>(r)] = 1;
      if (x.r < 0) continue;
      // The calculated F squared scaled by the observed ratio: FF = 80 with Iobs = 125 and Icalc =
      // 100 gives 100. A zero Icalc leaves 0.
      if (x.icalc != 0.0f) observed[static_cast<std::size_t>(r)] = pp::FF(r, p) * (x.iobs / x.icalc);
      const bool first_wavelength = x.code == 1;
      if (pat.Fou != 0 && first_wavelength) fou_line(p, x);
      // Second-wavelength reflections are written just in layout 1 of a measured pattern, whose
      // lines start with the code that tells them apart when there are no propagation vectors.
      if (pat.Hkl != 0 && (first_wavelength || (pat.Hkl == 1 && !simulation))) hkl_line(p, ph, x);
      if (matching && first_wavelength) {
        phase_hkl_line(ph, x);
        if (clusters) {
          const auto [a, sa] = cluster_values(p, ph, x);
          ++entries;
          // Entries are numbered without gaps while r is not, so the reflection behind each entry
          // is stored with it.
          pp::FHASEN(entries, p) = static_cast<float>(r);
          pp::FOBS(entries, p) = a;
          pp::SIGM(entries, p) = sa;
        }
        if (s.Rpa == 2 && x.pos >= pat.v2Th1_TOF1 && x.pos <= pat.v2Th2_TOF2)
          fortio::write(sav_unit, "(4i4,f14.3,f12.4,f12.6)", x.h, x.k, x.l, x.mult, matching_intensity(x), x.pos, x.d);
      }
      if (pat.Ioc != 0 && (first_wavelength || pat.Ioc == 2)) {
        ++listed;
        if ((listed - 1) % 60 == 0) listing_header(fam, var, pat.Uni);
        listing_line(fam, var, pat.Uni, listed, x, p, ph);
      }
      // Outside the wavelength tests above, so the sums take in the listed reflections of both
      // wavelengths.
      if (micro) micro_structure(ph, p, r, x.icalc, x.iobs, sums_micro);
    }
    if (walk.nothing_observed) {
      const std::string w = " => Warning: Sum(Iobs)=0 for phase" + fortio::write_str("(i3)", ph) +
                            ": have you really reflections? R-factors set to 0";
      pravon_inout::mess_cons(w);
      fortio::write(listing_unit, "(a)", w);
    }
    // The phase's agreement, for the R-factor block and the end of the run.
    rbragg(ph)(p) = walk.rb;
    rf(ph)(p) = walk.rff;
    chi2_int(ph)(p) = walk.sum.chi2;
    sum_iobs(ph)(p) = walk.sum.io;
    // The same two factors are also kept in the refinement state, beside the tables of this
    // namespace.
    q.R_Bragg = walk.rb;
    q.R_F = walk.rff;

    if (matching) {
      fortio::close(phase_hkl_unit);
      if (clusters) {
        // Must run while the entries are still in FOBS and SIGM; the loop after it puts the saved
        // values back before the next phase is handled.
        reflections_mod::intensity_clusters(entries, ph, p);
        for (int r = 1; r <= n_total; ++r) {
          pp::FOBS(r, p) = kept_fobs[static_cast<std::size_t>(r - 1)];
          pp::SIGM(r, p) = kept_sigm[static_cast<std::size_t>(r - 1)];
        }
      }
    }
    // Comes after the last reflection, since it works on the sums gathered over the whole phase.
    if (micro) micro_close(ph, p, sums_micro);
  }
  // By now the values saved for the cluster work have been restored for all phases, so nothing
  // writes over these results any more.
  for (int r = 1; r <= n_total; ++r)
    if (profiled[static_cast<std::size_t>(r)] != 0) pp::FOBS(r, p) = observed[static_cast<std::size_t>(r)];
  if (s.Cry == 0) {
    r_factor_block(p);
    if (s.Rpa == 2) {
      // The record -100 ends the reflection lines of all phases in this file, which is why it is
      // written after the phase loop.
      fortio::write(sav_unit, "(i4)", -100);
      fortio::close(sav_unit);
    }
  }
}

}  // namespace end_of_run
