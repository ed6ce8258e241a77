// reflections_mod: the calculated integrated intensities and flipping ratios
// (calc_integ_intens, calc_integ_intens_nd, calc_integ_intens_ndev), the
// dispatch by phase kind (integ_seljbt) and the correction of one reflection
// (correct_int).
#include <algorithm>
#include <cmath>
#include <vector>

#include "extinction_correction.h"
#include "flipr_mod.h"
#include "fout2.h"
#include "fortio.h"
#include "fsim_anl.h"
#include "pn_mag.h"
#include "pnform.h"
#include "pravon_inout.h"
#include "reflections_mod_detail.h"
#include "rigid_body.h"
#include "structure_factors_mod.h"

namespace reflections_mod {

using namespace detail;
namespace ps = pp::prof_slot;

namespace {

// --------------------------------------------- half-wavelength companions
pp::mat1<float> half_ff, half_corr;

// Both arrays are kept as long as the row count equals MaxREFLT and the columns cover the
// patterns, so a drop in NPATT reallocates nothing. With three patterns allocated and two in use,
// the third column simply stays unused. With no pattern there is still one column.
void fit_half_storage() {
  const int rows = state().MaxREFLT, cols = std::max(state().NPATT, 1);
  if (half_ff.allocated() && half_ff.rows() == rows && half_ff.cols() >= cols) return;
  half_ff.allocate(rows, cols);
  half_corr.allocate(rows, cols, 1.0f);
}

// ------------------------------------------------------------ the blocks
struct integ_block {
  // The block is empty when bottom exceeds top. For a phase without integrated reflections bottom
  // is top + 1, and the loops that run while r >= bottom do nothing.
  int top = 0, bottom = 0;  // reflection indices, visited from top down
};
// The block of phase ph (S(ph) = n_int_refl of phases 1..ph).
integ_block block_of(int ph) {
  // The integrated reflections fill the arrays from MaxREFLT downwards, phase after phase. With
  // MaxREFLT 1000 and phases of 300 and 200 reflections, phase 1 holds 1000 down to 701 and phase
  // 2 holds 700 down to 501. integ_index in the file reader must keep the same layout.
  int before = 0;
  for (int j = 1; j < ph; ++j) before += phase_of(j).n_int_refl;
  const int max = state().MaxREFLT;
  return {max - before, std::max(1, max - before - phase_of(ph).n_int_refl + 1)};
}
// A phase is calculated here when its Irf is 4 or -4 for the pattern, or for every phase when Cry
// is 4. Each loop over the phases in this file uses this same test.
bool takes_part(int ph, int p) { return std::abs(phase_pattern_of(ph, p).Irf) == 4 || state().Cry == 4; }
int atom_offset_of(int ph) {
  int o = 0;
  for (int j = 1; j < ph; ++j) o += phase_of(j).Nat;
  return o;
}

// What one reflection of a phase shares with the routines it calls.
struct integ_reflection {
  std::array<int, 3> hkl{};
  // For a satellite these differ from hkl, so s2 and the structure factors are taken from h, while
  // hkl keeps the integers of the code.
  rvec3 h{};  // real indices (plus the propagation vector of a satellite)
  float s2 = 0.0f;
};
// The cell slots run in the order 11, 22, 33, 23, 13, 12. The upper triangle alone is filled and
// the lower one stays zero, which s2_of relies on by reading each cross term once. The values come
// from the refined parameters, so the metric has to be taken again after the cell has changed.
metric_type metric_of(int ph, int p) {
  const auto& prm = phase_pattern_of(ph, p).prof_param;
  metric_type M{};
  M[0][0] = prm[ps::Cell].value;
  M[1][1] = prm[ps::Cell + 1].value;
  M[2][2] = prm[ps::Cell + 2].value;
  M[1][2] = prm[ps::Cell + 3].value;
  M[0][2] = prm[ps::Cell + 4].value;
  M[0][1] = prm[ps::Cell + 5].value;
  return M;
}
float s2_of(const rvec3& h, const metric_type& M) {
  return 0.25f * (M[0][0] * h[0] * h[0] + M[1][1] * h[1] * h[1] + M[2][2] * h[2] * h[2] + M[1][2] * h[1] * h[2] +
                  M[0][2] * h[0] * h[2] + M[0][1] * h[0] * h[1]);
}
integ_reflection decode(int r, int p, int ph, const metric_type& M) {
  const reflection_code c = unpack_code(pp::IREFS(r, p));
  integ_reflection ir;
  ir.hkl = {c.h, c.k, c.l};
  ir.h = {static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
  // IHKL is 0 for a fundamental reflection and otherwise the number of its propagation vector. The
  // vector has to be added before s2 is formed, or a satellite would get the angle of its parent
  // reflection.
  const int ivk = pp::IHKL(r, p);
  if (ivk != 0) {
    const auto& kv = phase_of(ph).phase_kvectors.at(static_cast<std::size_t>(ivk));
    for (int i = 0; i < 3; ++i) ir.h[static_cast<std::size_t>(i)] += kv[static_cast<std::size_t>(i + 1)].value;
  }
  ir.s2 = s2_of(ir.h, M);
  return ir;
}

void clear_derivatives(int n) {
  for (int j = 1; j <= n; ++j) pp::DERIV(j) = 0.0f;
}
void scale_derivatives_by(int n, float f) {
  for (int j = 1; j <= n; ++j) pp::DERIV(j) *= f;
}
// The refined domain fraction takes the value itself as its derivative.
void domain_derivative(const pp::coded_value& c, float value) {
  // The slot is assigned and not added to, with the value before correction, because the caller
  // multiplies DERIV by the correction factor when it sums. A number of 0 means the fraction is
  // not refined.
  if (c.number > 0 && c.number <= pp::DERIV.size()) pp::DERIV(c.number) = c.multiplier * value;
}

void magnetic_mirror(int r, int p, float value) {
  pp::magnetic_part(r, p) = value;
}

// The outputs a structure-factor call leaves with a reflection, kept aside
// while the half-wavelength companion is computed in its place.
struct reflection_outputs {
  // FF and CORR are not among these, since the companion's value and factor go to variables of
  // their own. Any further array that a structure-factor routine fills for a reflection has to be
  // added here, or the second order would overwrite the first.
  float asfa, bsfa, phasen, ggi, cci, mag;
  static reflection_outputs keep(int r, int p) {
    return {pp::ASFA(r, p), pp::BSFA(r, p), pp::PHASEN(r, p), pp::GGI(r, p), pp::CCI(r, p),
            pp::magnetic_part(r, p)};
  }
  void restore(int r, int p) const {
    pp::ASFA(r, p) = asfa;
    pp::BSFA(r, p) = bsfa;
    pp::PHASEN(r, p) = phasen;
    pp::GGI(r, p) = ggi;
    pp::CCI(r, p) = cci;
    magnetic_mirror(r, p, mag);
  }
};

// ------------------------------------------------------------ correction
// The data of the reflection whose correction is computed: its value, its
// REFS columns and where the factor goes.
struct correction_input {
  float ff = 0.0f;
  // refs[0] to refs[5] are columns 1 to 6 of refs(r, column, p). For time-of-flight single
  // crystals they hold the extinction pre-factor, two angular coefficients, sin(theta)/lambda, the
  // wavelength and a correction factor read from the file.
  std::array<float, 6> refs{};
};

// The correction factor of one reflection (correct_int's rules), with the
// derivatives of the extinction parameters set into DERIV: the derivative of
// FF x CORR divided by the factor returned, so that CORR x DERIV is the
// derivative of the intensity.
float correction(int p, int ph, const correction_input& in, const rvec3& h, float s2, float lambda) {
  const pp::phase_state& phase = phase_of(ph);
  pp::phase_pattern_state& pps = phase_pattern_of(ph, p);
  float corr = 1.0f;
  // For Jtyp -1 a positive sixth column replaces 1 as the starting factor, and the extinction term
  // below multiplies it. Zero or a negative number means that no such factor was given.
  if (pps.Jtyp == -1 && in.refs[5] > 0.0f) corr = in.refs[5];
  // The origin has s2 = 0 and would lead to divisions by zero below, so it leaves before any angle
  // is formed.
  if (std::abs(h[0]) + std::abs(h[1]) + std::abs(h[2]) <= 1.0e-5f) return corr;
  // For peak clusters column 1 already holds the complete factor prepared by the reader, Lorentz
  // factor times multiplicity or 1, and no extinction model is applied to it.
  if (std::abs(phase.int_data_subkind) > 1) return in.refs[0];
  const int model = phase.Ext_Model;
  if (model < 1 || model > 4) return corr;
  // This is sin(theta). The test against 1 below must come before the asin, which has no real
  // result beyond that.
  const float x = lambda * std::sqrt(s2);
  const bool want = state().n_refined > 0;
  auto& ext = pps.prof_param;
  // No angle for lambda sin(theta)/lambda above 1: the correction stays as it
  // is and the warning is kept for the end of the calculation.
  if (std::abs(x) > 1.0f) {
    // Each such reflection overwrites the message, so the one printed at the end names the last of
    // them.
    extinction_correction::err_extinction = 1;
    extinction_correction::err_extinction_mess =
        " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: " + fortio::write_str("(3f8.3)", h) +
        "  Check cell parameters !!!";
    return corr;
  }
  if (model == 1 || model == 4) {
    const float S = std::sin(2.0f * std::asin(x));
    float t = 0.0f, U = 0.0f;
    std::array<float, 6> m{};
    if (model == 1) {
      // The reset is written into the phase's parameter itself and not into a local copy, so a
      // negative isotropic coefficient stays at 1.0e-5 for the following reflections and cycles.
      if (ext[ps::Ext1].value < 0.0f) ext[ps::Ext1].value = 1.0e-5f;
      t = 0.001f * in.ff * lambda * lambda * lambda / S;
      U = ext[ps::Ext1].value;
      m[0] = 1.0f;
    } else {
      t = 1.0e-6f * lambda * lambda * lambda * in.ff / S * 0.25f / s2;
      // The anisotropic model replaces the single coefficient by a quadratic form in h with six
      // consecutive parameters from Ext1, in the order hh, kk, ll, hk, hl, kl. Each product is
      // also the derivative of U with respect to its parameter.
      m = {h[0] * h[0], h[1] * h[1], h[2] * h[2], h[0] * h[1], h[0] * h[2], h[1] * h[2]};
      for (int i = 0; i < 6; ++i) U += ext[static_cast<std::size_t>(ps::Ext1 + i)].value * m[static_cast<std::size_t>(i)];
    }
    // With t = 0.5 and U = 2, Y is 2 and the factor 1/sqrt(2) = 0.7071. Then d is -0.125, and d
    // times the factor gives -0.0884, which is the true slope -0.5 t / Y^1.5.
    const float Y = 1.0f + t * U;
    // FF d(1/sqrt(Y))/dE divided by 1/sqrt(Y).
    const float d = -0.5f * t / Y;
    if (want)
      for (int i = 0; i < (model == 1 ? 1 : 6); ++i) {
        const pp::coded_value& c = ext[static_cast<std::size_t>(ps::Ext1 + i)];
        if (c.number > 0) pp::DERIV(c.number) = c.multiplier * in.ff * m[static_cast<std::size_t>(i)] * d;
      }
    return corr / std::sqrt(Y);
  }
  // Becker-Coppens, Gaussian (2) or Lorentzian (3).
  const float S = std::sin(2.0f * std::asin(x));
  // Since x is lambda sqrt(s2), the time-of-flight term (lambda/x)^2 equals 1/s2. At constant
  // wavelength the angular term is lambda / sin(2 theta).
  const float angle = pps.Jtyp == -1 ? (lambda / x) * (lambda / x) : lambda / S;
  const extinction_correction::ext_reflection er{in.refs[0], angle, in.refs[1], in.refs[2]};
  const pp::coded_value& e1 = ext[ps::Ext1];
  const pp::coded_value& e2 = ext[ps::Ext1 + 1];
  const bool deriv = want && (e1.number > 0 || e2.number > 0);
  float y = 1.0f, dy1 = 0.0f, dy2 = 0.0f;
  // The model number passed on is 1 for Gaussian and 2 for Lorentzian. Null pointers are handed
  // over when neither coefficient is refined, so that dy1 and dy2 are used only under the same
  // condition.
  extinction_correction::becker_coppens(in.ff, er, e1.value, e2.value, model - 1, y, deriv ? &dy1 : nullptr,
                                        deriv ? &dy2 : nullptr);
  if (deriv) {
    // The division by y cancels the y contained in the returned factor, which the caller
    // multiplies in again when it sums the derivatives.
    if (e1.number > 0) pp::DERIV(e1.number) = e1.multiplier * in.ff * dy1 / y;
    if (e2.number > 0) pp::DERIV(e2.number) = e2.multiplier * in.ff * dy2 / y;
  }
  return corr * y;
}

float wavelength_of(int r, int p, int ph) {
  // Time-of-flight data carry a wavelength for each reflection in column 5, while the other data
  // share the one of the file header.
  return phase_pattern_of(ph, p).Jtyp == -1 ? pp::refs(r, 5, p) : phase_of(ph).int_lambda;
}

// The extinction warning of the calculation, once.
void extinction_warning() {
  if (extinction_correction::err_extinction != 0)
    pravon_inout::mess_cons(fortio::trim(extinction_correction::err_extinction_mess));
}

// ---------------------------------------------------- magnetic parts
// The magnetic value of the reflection with derivatives; the two-domain
// mixture of a chiral phase weights the derivatives of both evaluations.
float magnetic_value(int p, int r, int ph, const integ_reflection& ir, bool helix_allowed, bool basis_allowed) {
  // The helix comes first, then the basis functions, then the general routine. The caller switches
  // the helix off when the magnetic part is added to a nuclear one. Only the general routine knows
  // the two-domain mixture, entered when chiral_flag is not zero.
  const pp::phase_state& phase = phase_of(ph);
  const int nsym = phase.Nsym, nat = phase.Nat, cen = phase.Cen, off = atom_offset_of(ph);
  float v = 0.0f;
  if (helix_allowed && phase.Hel == 2) {
    calmag_helix(p, r, ph, nsym, nat, off, cen, ir.h, ir.s2, v);
    return v;
  }
  if (basis_allowed && phase.Isy == -2) {
    calmag_bas(p, r, ph, nsym, nat, off, cen, ir.h, ir.s2, v);
    return v;
  }
  if (phase.chiral_flag == 0) {
    calmag(p, r, ph, nsym, nat, off, cen, ir.h, ir.s2, v);
    return v;
  }
  const int n = state().n_refined;
  std::vector<float> before(static_cast<std::size_t>(n)), da(static_cast<std::size_t>(n));
  // DERIV may already hold the nuclear derivatives when the magnetic part is added to a nuclear
  // one. They are saved so that the weights g and 1 - g act on the magnetic contributions alone.
  for (int j = 1; j <= n; ++j) before[static_cast<std::size_t>(j - 1)] = pp::DERIV(j);
  float ma = 0.0f, mb = 0.0f;
  calmag(p, r, ph, nsym, nat, off, cen, ir.h, ir.s2, ma);
  for (int j = 1; j <= n; ++j) {
    da[static_cast<std::size_t>(j - 1)] = pp::DERIV(j) - before[static_cast<std::size_t>(j - 1)];
    // The second evaluation must start from the same derivatives as the first, or its difference
    // db would contain da as well.
    pp::DERIV(j) = before[static_cast<std::size_t>(j - 1)];
  }
  const int opposite = 1;
  calmag(p, r, ph, nsym, nat, off, cen, ir.h, ir.s2, mb, &opposite);
  const pp::coded_value& frac = phase_pattern_of(ph, p).prof_param[ps::Chiral];
  const float g = frac.value;
  for (int j = 1; j <= n; ++j) {
    const float db = pp::DERIV(j) - before[static_cast<std::size_t>(j - 1)];
    // With g = 0.25 the derivative is the earlier content plus 0.25 db + 0.75 da, the same weights
    // as the value returned below.
    pp::DERIV(j) = before[static_cast<std::size_t>(j - 1)] + g * db + (1.0f - g) * da[static_cast<std::size_t>(j - 1)];
  }
  // The value g mb + (1 - g) ma has the derivative mb - ma with respect to g. It is added last,
  // after the loop has rebuilt every slot of DERIV.
  if (frac.number > 0 && frac.number <= n) pp::DERIV(frac.number) += frac.multiplier * (mb - ma);
  return g * mb + (1.0f - g) * ma;
}

// The value without derivatives (the tabulated form factors of the block).
float magnetic_value_nd(int p, int top, int r, int ph, const integ_reflection& ir, bool helix_allowed) {
  const pp::phase_state& phase = phase_of(ph);
  const int nsym = phase.Nsym, nat = phase.Nat, cen = phase.Cen, off = atom_offset_of(ph);
  float v = 0.0f;
  if (helix_allowed && phase.Hel == 2)
    calmag_helix(p, r, ph, nsym, nat, off, cen, ir.h, ir.s2, v);
  else if (phase.Isy == -2)
    calmag_basnd(p, top, r, ph, nsym, nat, off, cen, ir.h, ir.s2, v);
  else
    calmag_nd(p, top, r, ph, nsym, nat, off, cen, ir.h, ir.s2, v);
  return v;
}

// This is the counterpart of integ_seljbt for the run without derivatives. The form factors of the
// block starting at top must have been tabulated by set_formfactors before the first call.
float value_nd(int p, int top, int r, int ph, const integ_reflection& ir) {
  const pp::phase_state& phase = phase_of(ph);
  const int nsym = phase.Nsym, nat = phase.Nat, cen = phase.Cen, off = atom_offset_of(ph);
  float v = 0.0f;
  switch (phase.Jbt) {
    case 0:
      stfac_nd(p, top, r, ph, nsym, nat, off, cen, ir.h, ir.s2, v);
      return v;
    case 4:
      rigid_body::strmod_nd(p, r, ph, nsym, nat, off, cen, ir.h, ir.s2, v);
      return v;
    case 10:
    case -10: {
      if (phase.int_data_kind == 2) {
        flipr_mod::flipr(p, r, ph, nsym, nat, off, cen, ir.h, ir.s2, v);
        return v;
      }
      // A satellite has no nuclear part here, so its whole value is magnetic. A fundamental
      // reflection gets the nuclear value, and a magnetic one on top only when the phase has
      // magnetic atoms and no propagation vector.
      if (pp::IHKL(r, p) != 0) {
        v = magnetic_value_nd(p, top, r, ph, ir, true);
        magnetic_mirror(r, p, v);
        return v;
      }
      stfac_nd(p, top, r, ph, nsym, nat, off, cen, ir.h, ir.s2, v);
      if (phase.MagMat > 0 && phase.Nvk == 0) {
        const float m = magnetic_value_nd(p, top, r, ph, ir, false);
        magnetic_mirror(r, p, m);
        v += m;
      }
      return v;
    }
    case 5:
    case -5:
      magmod(p, r, ph, nsym, nat, off, cen, ir.hkl, ir.h, ir.s2, v);
      magnetic_mirror(r, p, v);
      return v;
    case 1:
    case -1:
      v = magnetic_value_nd(p, top, r, ph, ir, true);
      magnetic_mirror(r, p, v);
      return v;
    default:
      return 0.0f;
  }
}

}  // namespace

// The next call of half_lambda_ff or half_lambda_corr, or the next calculation with the
// observation test, allocates the arrays again. A reference obtained earlier must not be used
// after this.
void detail::reset_half_lambda() {
  half_ff.deallocate();
  half_corr.deallocate();
}

// =====================================================================
float& half_lambda_ff(int r, int p) {
  fit_half_storage();
  return half_ff(r, p);
}
float& half_lambda_corr(int r, int p) {
  fit_half_storage();
  return half_corr(r, p);
}

// Derivatives are left in DERIV for the caller, who clears it first. The magnetic branches through
// magnetic_value take the symmetry, atom count, offset and centring from the phase itself, so the
// arguments must be those of phase ph.
void integ_seljbt(int p, int r, int ph, int nsym, int nat, int offset, int cen, const std::array<int, 3>& hkl,
                  const rvec3& h, float s2, float& value) {
  const pp::phase_state& phase = phase_of(ph);
  const integ_reflection ir{hkl, h, s2};
  value = 0.0f;
  switch (phase.Jbt) {
    case 0:
      structure_factors_mod::stfac(p, r, ph, nsym, nat, offset, cen, h, s2, value);
      return;
    case 4:
      rigid_body::strmod(p, r, ph, nsym, nat, offset, cen, h, s2, value);
      return;
    case 15:
    case -15: {
      structure_factors_mod::mod_stfac(p, r, ph, nsym, nat, offset, cen, h, s2, value);
      const int ivk = pp::IHKL(r, p);
      // A modulated structure gets a magnetic term only at satellites whose propagation vector is
      // flagged as magnetic. The fundamental reflections, with ivk 0, keep the value of mod_stfac
      // alone.
      if (phase.MagMat > 0 && ivk > 0 && phase.magnetic_k_flag(ivk) == 1) {
        float m = 0.0f;
        calmag(p, r, ph, nsym, nat, offset, cen, h, s2, m);
        magnetic_mirror(r, p, m);
        value += m;
      }
      return;
    }
    case 10:
    case -10:
      // With flipping-ratio data the value is what flipr returns, and the magnetic part of the
      // reflection is not written here.
      if (phase.int_data_kind == 2) {
        flipr_mod::flipr(p, r, ph, nsym, nat, offset, cen, h, s2, value);
        return;
      }
      if (pp::IHKL(r, p) != 0) {
        value = magnetic_value(p, r, ph, ir, true, true);
        magnetic_mirror(r, p, value);
        return;
      }
      structure_factors_mod::stfac(p, r, ph, nsym, nat, offset, cen, h, s2, value);
      if (phase.MagMat > 0 && phase.Nvk == 0) {
        const float m = magnetic_value(p, r, ph, ir, false, true);
        magnetic_mirror(r, p, m);
        value += m;
      }
      return;
    case 5:
    case -5:
      magmod(p, r, ph, nsym, nat, offset, cen, hkl, h, s2, value);
      magnetic_mirror(r, p, value);
      return;
    case 1:
    case -1:
      value = magnetic_value(p, r, ph, ir, true, true);
      magnetic_mirror(r, p, value);
      return;
    default:
      value = 0.0f;  // a kind without a value of its own
      return;
  }
}

// FF(r, p) must already hold the value of this reflection, because the extinction depends on it.
// The derivatives of the extinction parameters are set in DERIV as a side effect.
void correct_int(int p, int r, int ph, const rvec3& h, float s2, float lambda) {
  correction_input in;
  in.ff = pp::FF(r, p);
  in.refs = pp::REFS(r, p);
  pp::CORR(r, p) = correction(p, ph, in, h, s2, lambda);
}

namespace {

// The calculation shared by the operations with and without derivatives:
// each reflection's value and correction and, with the observation test,
// the sums handed to the observation (the normal-equation update, or the
// observed and calculated totals of the scale check).
struct observation_sink {
  virtual ~observation_sink() = default;
  virtual void observed(int ph, float observed, float calculated, float variance) = 0;
};

void calculate_phases(int p, int n, bool derivatives, observation_sink& sink) {
  const pp::refinement_state_type& rs = state();
  // The derivative sums of a reflection, kept from cycle to cycle.
  static std::vector<float> sum;
  // Index 0 is unused, so that sum(j) belongs to refined parameter j as in DERIV.
  sum.assign(static_cast<std::size_t>(std::max(n, 0)) + 1, 0.0f);
  fit_half_storage();
  for (int ph = 1; ph <= rs.Nph; ++ph) {
    if (!takes_part(ph, p)) continue;
    const pp::phase_state& phase = phase_of(ph);
    pp::phase_pattern_state& pps = phase_pattern_of(ph, p);
    const pp::pattern_state& pat = pattern_of(p);
    const integ_block b = block_of(ph);
    const metric_type M = metric_of(ph, p);
    const int offset = atom_offset_of(ph);
    const auto& prm = pps.prof_param;
    const pp::coded_value& half = prm[ps::x_Lambda_2];
    const bool half_wanted = half.value != 0.0f || half.number > 0;
    const bool nuclear_flipping = std::abs(phase.Jbt) == 10 && phase.int_data_kind == 2;
    // The calculated value and its derivative sums run on over successive reflections until one
    // with a real observation closes the group. They are therefore reset at that point and not at
    // the start of each reflection.
    float y = 0.0f;
    std::fill(sum.begin(), sum.end(), 0.0f);
    // Going down in index follows the order of the file, in which the line with the summed
    // observation comes after the other members of its cluster.
    for (int r = b.top; r >= b.bottom; --r) {
      const integ_reflection ir = decode(r, p, ph, M);
      if (derivatives) clear_derivatives(n);
      // Code 0 marks a reflection that the reader found forbidden. It adds nothing to y but still
      // passes through the observation test, so it can close a group.
      if (pp::ICOD(r, p) == 0) {
        pp::FF(r, p) = 0.0f;
        pp::CORR(r, p) = 1.0f;
      } else {
        integ_seljbt(p, r, ph, phase.Nsym, phase.Nat, offset, phase.Cen, ir.hkl, ir.h, ir.s2, pp::FF(r, p));
        float f = 1.0f;
        const pp::coded_value* domain = nullptr;
        if (nuclear_flipping) {
          pp::CORR(r, p) = 1.0f;
        } else {
          domain = &prm[static_cast<std::size_t>(ps::scale_slot(pp::ICOD(r, p)))];
          f = domain->value;
          // The order matters here. The correction needs FF and sets the extinction derivatives,
          // the scaling by f then covers those too, and the derivative of f itself is set last so
          // that it is not multiplied by f.
          correct_int(p, r, ph, ir.h, ir.s2, wavelength_of(r, p, ph));
          if (derivatives) {
            scale_derivatives_by(n, f);
            if (domain->number > 0) domain_derivative(*domain, pp::FF(r, p));
          }
        }
        if (derivatives)
          for (int j = 1; j <= n; ++j) sum[static_cast<std::size_t>(j)] += pp::CORR(r, p) * pp::DERIV(j);
        float i_half = 0.0f;
        if (half_wanted) {
          // The second order 2h at half the wavelength, in storage of its own.
          integ_reflection two = ir;
          for (int i = 0; i < 3; ++i) {
            two.hkl[static_cast<std::size_t>(i)] *= 2;
            two.h[static_cast<std::size_t>(i)] *= 2.0f;
          }
          // Doubling h makes s2 four times as large, and at half the wavelength sin(theta) stays
          // the same, as it must for a companion measured at the same angle.
          two.s2 = s2_of(two.h, M);
          // The first order's derivatives are already in sum, so DERIV is free for those of the
          // second order.
          if (derivatives) clear_derivatives(n);
          const reflection_outputs kept = reflection_outputs::keep(r, p);
          pp::ASFA(r, p) = pp::BSFA(r, p) = 0.0f;
          float ff2 = 0.0f;
          integ_seljbt(p, r, ph, phase.Nsym, phase.Nat, offset, phase.Cen, two.hkl, two.h, two.s2, ff2);
          kept.restore(r, p);
          correction_input in;
          in.ff = ff2;
          in.refs = pp::REFS(r, p);
          in.refs[0] *= 0.125f;  // the lambda^3 of the extinction pre-factor at lambda / 2
          const float c2 = nuclear_flipping ? 1.0f : correction(p, ph, in, two.h, two.s2, 0.5f * wavelength_of(r, p, ph));
          half_ff(r, p) = ff2;
          half_corr(r, p) = c2;
          if (derivatives) {
            scale_derivatives_by(n, f);
            if (domain != nullptr && domain->number > 0) domain_derivative(*domain, ff2);
            // The companion enters the intensity as f x half x c2 x ff2. Its structural
            // derivatives therefore carry half.value, while the derivative of the half-wavelength
            // fraction itself is c2 x ff2 x f.
            for (int j = 1; j <= n; ++j) sum[static_cast<std::size_t>(j)] += c2 * pp::DERIV(j) * half.value;
            if (half.number > 0 && half.number <= n) sum[static_cast<std::size_t>(half.number)] += half.multiplier * c2 * ff2 * f;
          }
          i_half = ff2 * half.value * c2;
        } else {
          half_ff(r, p) = 0.0f;
          half_corr(r, p) = 1.0f;
        }
        y += f * (pp::FF(r, p) * pp::CORR(r, p) + i_half);
      }
      // The observation test.
      const float O = pp::FOBS(r, p), sigma = pp::SIGM(r, p);
      // A negative observation marks a cluster member whose sum continues, so y and its
      // derivatives are kept. An observation from 0 up to the threshold is rejected and its group
      // dropped. With Rmub 3 and sigma 2, an observation of 4 lies below 6 and is dropped, while
      // -1 runs on to the next reflection.
      if (O < pps.Rmub * sigma) {
        if (O >= 0.0f) {
          y = 0.0f;
          std::fill(sum.begin(), sum.end(), 0.0f);
        }
        continue;
      }
      float V = sigma * sigma;
      // Weighting 1 gives every observation the mean variance of the file. Weighting 2 adds one
      // percent of the calculated value, so y = 100 with sigma 2 gives 1 + 4 = 5.
      if (pat.Iwg == 1) V = phase.int_mean_variance;
      else if (pat.Iwg == 2) V = 0.01f * y + sigma * sigma;
      if (pps.Rmuc > 0.9f && phase.int_chi2 > 0.1f) V *= phase.int_chi2;
      // The floor keeps the divisions by V below finite.
      V = std::max(V, 1.0e-10f);
      sink.observed(ph, O, y, V);
      if (derivatives && n > 0) {
        for (int i = 1; i <= n; ++i) {
          const float a = pps.Rmua * sum[static_cast<std::size_t>(i)] / V;
          if (a == 0.0f) continue;
          // Contributions are added to VX and RJAC, which are not cleared here, so the sums of
          // several phases collect in them.
          pp::VX(i) += (O - y) * a;
          float* row = pp::RJAC.row(i);
          // Only the upper triangle, j from i on, is filled. The row pointer counts from 0 while
          // the parameters count from 1.
          for (int j = i; j <= n; ++j) row[j - 1] += a * sum[static_cast<std::size_t>(j)];
        }
      }
      y = 0.0f;
      std::fill(sum.begin(), sum.end(), 0.0f);
    }
  }
  extinction_warning();
}

struct no_sink : observation_sink {
  void observed(int, float, float, float) override {}
};

struct scale_sums : observation_sink {
  fortio::one_based<double, pp::NPHT> obs{}, calc{};
  void observed(int ph, float o, float y, float) override {
    obs(ph) += o;
    calc(ph) += y;
  }
};

}  // namespace

int calc_integ_intens(int p, int n_refined) {
  no_sink sink;
  calculate_phases(p, n_refined, true, sink);
  return 0;
}

// The ratio is the sum of the observed over the sum of the calculated values, 500 / 400 giving
// 1.25. A phase without a positive calculated sum gets 0, which includes those that took no part.
// Element 0 of the array is left as it was.
int calc_integ_intens_nd(int p, std::array<float, 17>& scale_ratio) {
  scale_sums sums;
  calculate_phases(p, state().n_refined, false, sums);
  for (int ph = 1; ph <= pp::NPHT; ++ph) {
    const double c = sums.calc(ph);
    scale_ratio[static_cast<std::size_t>(ph)] = c > 0.0 ? static_cast<float>(sums.obs(ph) / c) : 0.0f;
  }
  return 0;
}

// Only FF and CORR are produced here. Domain fractions, the half-wavelength companion and the
// observation test do not enter, so a caller who compares with observations has to apply them.
int calc_integ_intens_ndev(int p) {
  const pp::refinement_state_type& rs = state();
  for (int ph = 1; ph <= rs.Nph; ++ph) {
    if (!takes_part(ph, p)) continue;
    const pp::phase_state& phase = phase_of(ph);
    const integ_block b = block_of(ph);
    const metric_type M = metric_of(ph, p);
    // The table has to be filled for the whole block before the loop, since value_nd hands b.top
    // to the routines that look the form factors up.
    set_formfactors(p, ph, atom_offset_of(ph), b.top, b.bottom, M);
    const bool nuclear_flipping = std::abs(phase.Jbt) == 10 && phase.int_data_kind == 2;
    for (int r = b.top; r >= b.bottom; --r) {
      const integ_reflection ir = decode(r, p, ph, M);
      pp::FF(r, p) = value_nd(p, b.top, r, ph, ir);
      if (nuclear_flipping)
        pp::CORR(r, p) = 1.0f;
      else
        correct_int(p, r, ph, ir.h, ir.s2, wavelength_of(r, p, ph));
    }
  }
  extinction_warning();
  return 0;
}

}  // namespace reflections_mod
