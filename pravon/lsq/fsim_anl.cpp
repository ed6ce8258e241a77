// fsim_anl: the cost of a configuration (tabulated scattering factors, the
// structure factor without derivatives, the agreement factor of integrated
// intensities).
#include "fsim_anl.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "fortio.h"
#include "fout2.h"
#include "reflections_mod.h"
#include "pn_mag.h"
#include "pn_mag_detail.h"
#include "pnform.h"
#include "pravon_inout.h"
#include "rigid_body.h"
#include "structure_factors_mod.h"
#include "structure_factors_mod_detail.h"

fortio::one_based<float, pravon_params::NSOL> solution_cost{};
std::function<float()> search_cost_override;

namespace {
namespace pp = pravon_params;
namespace sfd = structure_factors_mod::detail;
pp::refinement_state_type& rs = pp::refinement_state;

// Scratch space of stfac_nd, kept between calls so that a search does not allocate for each
// reflection. It only grows, so entries beyond the current Nat can hold sums of another phase.
// Since it and nd_ops are shared, only one stfac_nd call may run at a time.
std::vector<sfd::atom_sums> nd_sums;
struct {
  std::array<std::array<float, 3>, pp::N_EQ> hr{};
  std::array<float, pp::N_EQ> ht{};
  std::array<std::array<float, 6>, pp::N_EQ> H{};
} nd_ops;

// Atoms whose scattering the table cannot hold (form-factor models) or that
// sum over a range of operators of their own: such a phase is computed by
// stfac itself.
bool needs_full_stfac(int pattern, int nat, int offset) {
  for (int j = 1; j <= nat; ++j) {
    const pp::atom_state& at = rs.atom[offset + j];
    if (at.ff_entry[pattern] < 0 || (at.In != 0 && at.Fin != 0)) return true;
  }
  return false;
}

}  // namespace

// Only the diagonal and the upper triangle are filled. reflection_vector adds each cross term
// once, so slots 9 to 11 must already contain the factor 2 of a symmetric form.
std::array<std::array<float, 3>, 3> phase_metric(int pattern, int phase) {
  const auto& s = rs.phase_pattern[phase][pattern].prof_param;
  std::array<std::array<float, 3>, 3> g{};
  g[0][0] = s[6].value;
  g[1][1] = s[7].value;
  g[2][2] = s[8].value;
  g[1][2] = s[9].value;
  g[0][2] = s[10].value;
  g[0][1] = s[11].value;
  return g;
}

void reflection_vector(int pattern, int phase, int r, const std::array<std::array<float, 3>, 3>& g,
                       std::array<float, 3>& h, float& s2, std::array<int, 3>* hkl) {
  // The indices are packed in base 256, each raised by 128, and the sign of the code is dropped.
  // For example (1, -2, 3) is 129 * 65536 + 126 * 256 + 131 = 8486531. k and l must therefore lie
  // in -128..127, or they would spill into the neighbouring index.
  const int code = std::abs(pp::IREFS(r, pattern));
  const int hh = code / 65536 - 128, kk = (code / 256) % 256 - 128, ll = code % 256 - 128;
  if (hkl) *hkl = {hh, kk, ll};
  const int ik = pp::IHKL(r, pattern);
  // IHKL 0 means no propagation vector: vector 1 is still referenced so that the subscript stays
  // valid, but with weight 0 it adds nothing.
  const int v = ik == 0 ? 1 : ik;
  const float wgt = ik == 0 ? 0.0f : 1.0f;
  const auto& k = rs.phase[phase].phase_kvectors(std::clamp(v, 1, pp::N_EQ));
  h = {hh + wgt * k[1].value, kk + wgt * k[2].value, ll + wgt * k[3].value};
  s2 = 0.25f * (h[0] * g[0][0] * h[0] + h[1] * g[1][1] * h[1] + h[2] * g[2][2] * h[2] + h[1] * g[1][2] * h[2] +
                h[0] * g[0][2] * h[2] + h[0] * g[0][1] * h[1]);
}

// The sum includes the phase itself, so later phases lie lower in the arrays. With MaxREFLT = 1000
// and blocks of 30 and 20, phase 1 gets 971..1000 and phase 2 gets 951..970. A phase without
// reflections gets last = first - 1, and loops over the range do not run.
void integrated_range(int phase, int& first, int& last) {
  int before = 0;
  for (int k = 1; k <= phase; ++k) before += rs.phase[k].n_int_refl;
  first = std::max(1, rs.MaxREFLT - before + 1);
  last = first + rs.phase[phase].n_int_refl - 1;
}

void set_formfactors(int pattern, int phase, int offset, int highest, int lowest,
                     const std::array<std::array<float, 3>, 3>& metric) {
  const int nat = rs.phase[phase].Nat;
  // The product is formed in 64 bits, because it could overflow an int before it is compared with
  // MaxPOINT.
  const long long n = static_cast<long long>(highest - lowest + 1) * nat;
  if (n > rs.MaxPOINT) {
    pravon_inout::mess_cons(fortio::write_str("(a,i10)",
                                              std::string("W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF ="), n));
    pravon_inout::stop_cond(" To overcome this problem increase MaxPOINT above NATM x NREF in pravon.dim", 1);
    throw pravon_inout::program_stop{1};
  }
  const pp::pattern_state& pat = rs.pattern[pattern];
  float lambda = rs.phase[phase].int_lambda;
  int c = 0;
  // The descending r and ascending j define the index c, which stfac_nd recomputes from its own
  // arguments. Changing either order here would pair atoms with the wrong factors there.
  for (int r = highest; r >= lowest; --r) {
    std::array<float, 3> h{};
    float s2 = 0;
    reflection_vector(pattern, phase, r, metric, h, s2);
    // For Jtyp -1 each reflection brings its own wavelength; otherwise the phase's value serves
    // them all.
    if (rs.phase_pattern[phase][pattern].Jtyp == -1) lambda = pp::refs(r, 5, pattern);
    reflections_mod::correct_int(pattern, r, phase, h, s2, lambda);
    const float x = 2000.0f * std::sqrt(std::max(s2, 0.0f));
    for (int j = 1; j <= nat; ++j) {
      ++c;
      const pp::atom_state& at = rs.atom[offset + j];
      const int s = at.ff_entry[pattern];
      float f = 0.0f, fpp = 0.0f;
      // A negative entry is stored as 0, which stfac_nd does not use: one such atom makes
      // needs_full_stfac send the whole phase to stfac.
      if (s >= 0) sfd::scatterer(pattern, s, s2, true, f, fpp);  // species 0: the unit scatterer
      pp::Y(c, 1) = f;
      const int m = at.mag_ff_entry[pattern];
      if (m != 0) pp::Y(c, 2) = magnetic_detail::magnetic_form_factor(pattern, m, s2, x);
    }
  }
  (void)pat;
}

void stfac_nd(int pattern, int highest, int r, int phase, int nops, int nat, int offset, int cen,
              const std::array<float, 3>& h, float s2, float& f2) {
  if (needs_full_stfac(pattern, nat, offset)) {
    // With no refined parameters stfac has no derivatives to form; the count is restored because
    // the rest of the program shares it.
    const int saved = rs.n_refined;
    rs.n_refined = 0;
    structure_factors_mod::stfac(pattern, r, phase, nops, nat, offset, cen, h, s2, f2);
    rs.n_refined = saved;
    return;
  }
  const pp::phase_state& ph = rs.phase[phase];
  nops = std::clamp(nops, 0, pp::N_EQ);
  sfd::rotate_indices(ph, nops, h, nd_ops.hr.data(), nd_ops.ht.data(), nd_ops.H.data());
  if (static_cast<int>(nd_sums.size()) < nat) nd_sums.resize(static_cast<std::size_t>(nat));
  const bool acentric = cen == 1;
  for (int j = 1; j <= nat; ++j) {
    const int a = offset + j;
    const pp::atom_state& at = rs.atom[a];
    const auto& prm = at.atom_param;
    sfd::atom_sums& as = nd_sums[static_cast<std::size_t>(j - 1)];
    as.clear_sums(a);
    // highest must be the value the table was built with. With nat = 3, highest = 1000, r = 998
    // and j = 2 the index is 3 * 2 + 2 = 8.
    const float f = pp::Y(nat * (highest - r) + j, 1);
    const int s = at.ff_entry[pattern];
    const float fpp = s > 0 && s <= pp::N_SPE ? rs.pattern[pattern].species(s).Dfpp : 0.0f;
    const float t0 = std::exp(-prm[4].value * s2);
    // w0 and v0 leave out the occupancy in slot 5, while w and v include it.
    as.w0 = t0 * f;
    as.v0 = t0 * fpp;
    as.w = as.w0 * prm[5].value;
    as.v = as.v0 * prm[5].value;
    const sfd::displacement_factor adp(at);
    const double x = prm[1].value, y = prm[2].value, z = prm[3].value;
    double c = 0, sn = 0;
    for (int o = 0; o < nops; ++o) {
      const auto& q = nd_ops.hr[static_cast<std::size_t>(o)];
      const float phi = sfd::cycles_to_radians(q[0] * x + q[1] * y + q[2] * z + nd_ops.ht[static_cast<std::size_t>(o)]);
      const float T = adp.at(nd_ops.H[static_cast<std::size_t>(o)]);
      float si, co;
      ::sincosf(phi, &si, &co);
      c += T * co;
      // For other values of cen the sine sum stays zero, which relies on an inversion centre at
      // the origin cancelling the sines.
      if (acentric) sn += T * si;
    }
    as.c = c;
    as.s = sn;
  }
  sfd::finish_options fo;
  fo.pattern = pattern;
  fo.reflection = r;
  fo.phase = phase;
  fo.stored_imag_in_b1 = true;
  fo.scale = static_cast<double>(ph.sym_factor2);
  f2 = sfd::finish_reflection(std::span<const sfd::atom_sums>(nd_sums.data(), static_cast<std::size_t>(nat)), fo);
}

namespace {

// The magnetic F^2 of reflection r (stored in BK).
float magnetic_f2(int p, int last, int r, int ph, int nops, int nat, int offset, int cen, const std::array<float, 3>& h,
                  float s2, bool satellite_or_magnetic) {
  // The order of the tests matters: the helix model comes before the basis-function one, and the
  // chirality flag counts only when neither applies.
  const pp::phase_state& phase = rs.phase[ph];
  float v = 0;
  if (phase.Hel == 2 && satellite_or_magnetic) {
    calmag_helix(p, r, ph, nops, nat, offset, cen, h, s2, v);
  } else if (phase.Isy == -2) {
    calmag_basnd(p, last, r, ph, nops, nat, offset, cen, h, s2, v);
  } else if (phase.chiral_flag == 0) {
    calmag_nd(p, last, r, ph, nops, nat, offset, cen, h, s2, v);
  } else {
    // Two chiral domains are computed separately and mixed by the refined fraction f of the
    // second. With v1 = 8, v2 = 4 and f = 0.25 the result is 4 * 0.25 + 0.75 * 8 = 7.
    float v1 = 0, v2 = 0;
    const int zero = 0, one = 1;
    calmag_nd(p, last, r, ph, nops, nat, offset, cen, h, s2, v1, &zero);
    calmag_nd(p, last, r, ph, nops, nat, offset, cen, h, s2, v2, &one);
    const float f = rs.phase_pattern[ph][p].prof_param[pp::prof_slot::Chiral].value;
    v = v2 * f + (1 - f) * v1;
  }
  pp::BK(rs.MaxPOINT - rs.MaxREFLT + r, p) = v;
  return v;
}

}  // namespace

bool calc_cost(int p, int ph, int offset, int last, int first, float obs_sum, float& cost) {
  pp::phase_state& phase = rs.phase[ph];
  const int jbt = phase.Jbt;
  const int ajbt = std::abs(jbt);
  cost = 0.0f;
  // The override comes before every check, so it works without observed data or a valid phase
  // type, and leaves FF and the scales untouched.
  if (search_cost_override) {
    cost = search_cost_override();
    return true;
  }
  if (!(jbt == 0 || jbt == 4 || ajbt == 1 || ajbt == 5 || ajbt == 10)) return false;
  // Written as a negation so that a NaN sum is refused as well.
  if (!(obs_sum > 0.0f)) return false;
  phase.phase_cycle_flags = 0;
  const auto g = phase_metric(p, ph);
  const int nops = phase.Nsym, nat = phase.Nat, cen = phase.Cen;
  // last is also handed to stfac_nd as the table's highest reflection, so it must match the
  // set_formfactors call; first may be raised to use fewer reflections.
  for (int r = last; r >= first; --r) {
    std::array<float, 3> h{};
    std::array<int, 3> hkl{};
    float s2 = 0, f2 = 0;
    reflection_vector(p, ph, r, g, h, s2, &hkl);
    const int ik = pp::IHKL(r, p);
    if (jbt == 0) {
      stfac_nd(p, last, r, ph, nops, nat, offset, cen, h, s2, f2);
    } else if (jbt == 4) {
      rigid_body::strmod_nd(p, r, ph, nops, nat, offset, cen, h, s2, f2);
    } else if (ajbt == 10) {
      if (ik == 0) {
        stfac_nd(p, last, r, ph, nops, nat, offset, cen, h, s2, f2);
        // A reflection without propagation vector can hold both contributions: FF receives their
        // sum, while BK keeps the magnetic part alone.
        if (phase.MagMat > 0 && phase.Isy != 0 && phase.Nvk == 0)
          f2 += magnetic_f2(p, last, r, ph, nops, nat, offset, cen, h, s2, false);
      } else {
        f2 = magnetic_f2(p, last, r, ph, nops, nat, offset, cen, h, s2, true);
      }
    } else if (ajbt == 5) {
      magmod(p, r, ph, nops, nat, offset, cen, hkl, h, s2, f2);
      pp::BK(rs.MaxPOINT - rs.MaxREFLT + r, p) = f2;
    } else {
      f2 = magnetic_f2(p, last, r, ph, nops, nat, offset, cen, h, s2, true);
    }
    pp::FF(r, p) = f2;
  }
  auto& slots = rs.phase_pattern[ph][p].prof_param;
  auto scale_of = [&](int r) {
    const int c = std::clamp(pp::ICOD(r, p), 1, 24);
    return slots[static_cast<std::size_t>(pp::prof_slot::scale_slot(c))].value;
  };
  // The 24 scales are multiplied by one common ratio, which keeps their proportions and makes the
  // calculated total equal obs_sum. The change stays in the slots after the call, but the next
  // call derives its ratio from the new values, so a rejected trial does not bias the following
  // cost.
  if (rs.Nscalef != 0) {
    double S = 0;
    for (int r = last; r >= first; --r)
      if (pp::ICOD(r, p) != 0) S += pp::CORR(r, p) * scale_of(r) * pp::FF(r, p);
    if (!(S > 0)) return false;
    const float ratio = static_cast<float>(obs_sum / S);
    for (int c = 1; c <= 24; ++c) slots[static_cast<std::size_t>(pp::prof_slot::scale_slot(c))].value *= ratio;
  }
  double sum = 0, icalc = 0;
  for (int r = last; r >= first; --r) {
    if (pp::ICOD(r, p) == 0) continue;
    // Overlapping reflections share one observation: a negative FOBS marks a member whose
    // intensity is carried on to the next reflection with FOBS >= 0. Calculated values 10, 20 and
    // 5 with FOBS -1, -1 and 30 give |30 - 35| = 5, and with obs_sum = 50 a cost of 10 percent.
    // Reflections with ICOD 0 are skipped without closing the group.
    icalc += pp::CORR(r, p) * scale_of(r) * pp::FF(r, p);
    if (pp::FOBS(r, p) >= 0) {
      sum += std::fabs(pp::FOBS(r, p) - icalc);
      icalc = 0;
    }
  }
  cost = static_cast<float>(100.0 * sum / obs_sum);
  return true;
}
