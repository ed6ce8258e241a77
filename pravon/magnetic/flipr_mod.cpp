// flipr_mod: flipping ratios, their extinction factors and the module's
// messages.
//
// For one reflection (operators s, atoms j, phases phi_s = 2 pi (H R_s x +
// H t_s), anisotropic factors T_s):
//   F_N = sum_j D Occ (b' + i b'') sum_s T_s n_s e^(i phi_s)
//   F_M = sum_j D Occ (m' + i m'') sum_s T_s f_s e^(i phi_s),  F_M' = scale F_M,
// with D = exp(-Biso s2), n_s the nuclear model factor of a model atom, f_s
// the magnetic form factor of its image (for an aspherical model evaluated at
// H' = H R_s, the scattering vector of the untransformed atom, in the atom's
// local frame) and (m', m'') the MPOL amplitude. Without the sine terms (Cen
// != 1) the factor 2 of the centrosymmetric pairs cancels in R. With q^2 =
// GAM, X = Re F_N Re F_M' + Im F_N Im F_M':
//   I+- = A+-(|F_N|^2 + q^2 |F_M'|^2) + B+- 2 q^2 X + y0 q^2 (1 - q^2) |F_M'|^2,
// A+ = ((1+p+) y+ + (1-p+) y-)/2, B+ = ((1+p+) y+ - (1-p+) y-)/2, A- =
// ((1-p-) y+ + (1+p-) y-)/2, B- = ((1-p-) y+ - (1+p-) y-)/2; without an
// extinction model I+- = |F_N|^2 + q^2 |F_M'|^2 +- 2 p+- q^2 X.
#include "flipr_mod.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <utility>
#include <vector>

#include "TSLB_io_mess.h"
#include "TSLB_reflct_util.h"
#include "extinction_correction.h"
#include "flipr_mod_detail.h"
#include "fortio.h"
#include "structure_factors_mod.h"
#include "structure_factors_mod_detail.h"

namespace flipr_mod {

namespace {

namespace pp = pravon_params;
namespace sfd = structure_factors_mod::detail;
using cplx = std::complex<double>;
pp::refinement_state_type& rs = pp::refinement_state;

constexpr int listing = 7;
constexpr double pi = 3.1415927;
constexpr double two_pi = 6.2831855;

// ------------------------------------------------------------------ messages
struct reported {
  int atom_cycle = -1;
  std::vector<std::pair<int, int>> atoms;              // (atom, message)
  std::vector<std::pair<int, long long>> run;          // (message, key)
};
reported given;

}  // namespace

namespace detail {

bool report_for_atom(int atom, message what, std::string_view text) {
  if (given.atom_cycle != rs.current_cycle) {
    given.atoms.clear();
    given.atom_cycle = rs.current_cycle;
  }
  const std::pair<int, int> key{atom, static_cast<int>(what)};
  if (std::find(given.atoms.begin(), given.atoms.end(), key) != given.atoms.end()) return false;
  given.atoms.push_back(key);
  io_messages::error_message(text, listing);
  return true;
}

bool report_once(message what, int key, std::string_view text, bool to_listing) {
  const std::pair<int, long long> k{static_cast<int>(what), key};
  if (std::find(given.run.begin(), given.run.end(), k) != given.run.end()) return false;
  given.run.push_back(k);
  if (to_listing)
    io_messages::error_message(text, listing);
  else
    io_messages::error_message(text);
  return true;
}

}  // namespace detail

void reset_work() {
  given = reported{};
  detail::reset_model_work();
}

namespace {

// --------------------------------------------------------------- work of flipr
// One atom of the reflection: its magnetic weight W_M = D Occ (m' + i m''),
// the operator sum S_M = sum T f e^(i phi), and for the refined positions k
// (19..64) sum T df/dp_k e^(i phi) and D Occ dm/dp_k.
struct atom_work {
  cplx wm, sm;
  int nrefined = 0;
  std::array<int, pp::NAT_P> position{};
  std::array<cplx, pp::NAT_P> dsum{}, dm{};
};
std::vector<atom_work> atoms_work;

struct operator_work {
  std::array<rvec3, pp::N_EQ> hr{};
  std::array<float, pp::N_EQ> ht{};
  std::array<std::array<float, 6>, pp::N_EQ> H{};
};
operator_work ops;

bool is_aspherical(const std::string& typ) {
  for (const char* k : {"DIPO", "QUAD", "HXAP", "OCTU", "DISP", "MULT"})
    if (detail::is_keyword(typ, k)) return true;
  return false;
}

bool is_mpol(const std::string& typ) { return detail::is_keyword(typ, "MPOL"); }

// The nuclear scattering amplitude b' + i b'' of a species of the pattern.
cplx nuclear_amplitude(int p, int species) {
  if (species < 0 || species > pp::N_SPE) return {};
  const pp::species_entry& sp = rs.pattern[p].species(species);
  return {sp.Dfp, sp.Dfpp};
}

// The unit vector along the rotated indices h' in the phase's Cartesian frame,
// turned into the atom's local frame by L and normalised again.
rvec3 local_direction(const rvec3& hr, const crystal_types::crystal_cell_type& cell,
                      const std::array<std::array<float, 3>, 3>& L) {
  if (hr[0] == 0.0f && hr[1] == 0.0f && hr[2] == 0.0f) return {0.0f, 0.0f, 1.0f};
  const rvec3 c = reflections_utilities::unit_cart_hklr(hr, cell);
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = L[i][0] * c[0] + L[i][1] * c[1] + L[i][2] * c[2];
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (n == 0.0) return {0.0f, 0.0f, 1.0f};
  return {static_cast<float>(v[0] / n), static_cast<float>(v[1] / n), static_cast<float>(v[2] / n)};
}

constexpr std::array<std::array<float, 3>, 3> identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// The atom's contributions to F_N and F_M and its derivative sums.
void atom_sums(int p, int ph, int a, int nops, bool acentric, bool fn_given, bool derivs, float s2, cplx& fn,
               atom_work& w) {
  const pp::atom_state& at = rs.atom(a);
  const auto& prm = at.atom_param;
  const pp::phase_state& phase = rs.phase[ph];
  const bool aspherical = is_aspherical(at.Typ), mpol = is_mpol(at.Typ);
  const int en = at.ff_entry(p);
  const double d_occ = std::exp(-prm[4].value * static_cast<double>(s2)) * prm[5].value;
  const cplx b = nuclear_amplitude(p, en >= 1 ? en : -en);

  // The atom's magnetic amplitude and the refined model positions.
  w.nrefined = 0;
  const bool model_derivs = derivs && at.N_t >= 4 && (mpol ? en < 1 : aspherical && en < 0);
  if (model_derivs)
    for (int k = 19; k <= pp::NAT_P; ++k)
      if (prm[static_cast<std::size_t>(k)].number != 0) {
        w.position[static_cast<std::size_t>(w.nrefined)] = k;
        w.dsum[static_cast<std::size_t>(w.nrefined)] = w.dm[static_cast<std::size_t>(w.nrefined)] = 0.0;
        ++w.nrefined;
      }
  cplx m = 0.0;
  const std::array<std::array<float, 3>, 3>* L = &identity;
  if (en < 1) {
    if (mpol) {
      float mr = 0, mi = 0;
      static ff_derivatives dmr, dmi;
      mpol_ffactor(p, -at.mag_ff_entry(p), a, s2, mr, mi, model_derivs ? &dmr : nullptr,
                   model_derivs ? &dmi : nullptr);
      m = {mr, mi};
      for (int r = 0; r < w.nrefined; ++r) {
        const std::size_t k = static_cast<std::size_t>(w.position[static_cast<std::size_t>(r)]);
        w.dm[static_cast<std::size_t>(r)] = d_occ * cplx(dmr[k], dmi[k]);
      }
    } else {
      m = 1.0;
      if (aspherical && at.Spc >= 1 && at.Spc < static_cast<int>(rs.mag_ff_model.size()))
        L = &rs.mag_ff_model[static_cast<std::size_t>(at.Spc)].local_rotation;
    }
  }
  w.wm = d_occ * m;

  const sfd::displacement_factor adp(at);
  const bool magnetic_model = aspherical && en < 0;
  static ff_derivatives dfr, dfi;
  cplx sn = 0.0, sm = 0.0;
  for (int s = 0; s < nops; ++s) {
    const std::size_t o = static_cast<std::size_t>(s);
    const rvec3& hr = ops.hr[o];
    const double arg = static_cast<double>(hr[0]) * prm[1].value + static_cast<double>(hr[1]) * prm[2].value +
                       static_cast<double>(hr[2]) * prm[3].value + ops.ht[o];
    const double phi = sfd::cycles_to_radians(arg);
    const double t = adp.at(ops.H[o]);
    const cplx e = acentric ? cplx(std::cos(phi), std::sin(phi)) : cplx(std::cos(phi), 0.0);
    if (!fn_given) {
      cplx n = 1.0;
      if (en < 0) {
        float nr = 1, ni = 0;
        structure_factors_mod::form_factor(p, ph, en, a, s2, hr, nr, ni);
        n = {nr, ni};
      }
      sn += t * n * e;
    }
    cplx f = mpol ? 1.0 : 0.0;
    if (magnetic_model) {
      float fr = 0, fi = 0;
      const rvec3 u = local_direction(hr, phase.phase_cell, *L);
      mag_ffactor(p, a, s2, u, fr, fi, model_derivs ? &dfr : nullptr, model_derivs ? &dfi : nullptr);
      f = {fr, fi};
      if (model_derivs)
        for (int r = 0; r < w.nrefined; ++r) {
          const std::size_t k = static_cast<std::size_t>(w.position[static_cast<std::size_t>(r)]);
          w.dsum[static_cast<std::size_t>(r)] += t * cplx(dfr[k], dfi[k]) * e;
        }
    }
    sm += t * f * e;
  }
  w.sm = sm;
  fn += d_occ * b * sn;
}

// The scale factor of the reflection's domain number (Sc1..Sc6), or nullptr.
pp::coded_value* scale_of(int ph, int p, int icod) {
  if (icod < 1 || icod > 6) return nullptr;
  return &rs.phase_pattern[ph][p].prof_param(pp::prof_slot::scale_slot(icod));
}

void add_derivative(const pp::coded_value& slot, double d) {
  if (slot.number < 1 || slot.number > rs.MaxPARAM) return;
  pp::DERIV(slot.number) += static_cast<float>(d * slot.multiplier);
}

}  // namespace

void flipr(int p, int r, int ph, int nops, int nat, int offset, int cen, const rvec3& h, float s2, float& value) {
  const pp::phase_state& phase = rs.phase[ph];
  pp::phase_pattern_state& pps = rs.phase_pattern[ph][p];
  const bool derivs = rs.n_refined > 0 && std::abs(rs.Cry) < 2;
  const bool acentric = cen == 1;
  const bool fn_given = rs.fr_nuclear_given != 0;
  nops = std::clamp(nops, 0, pp::N_EQ);
  sfd::rotate_indices(phase, nops, h, ops.hr.data(), ops.ht.data(), ops.H.data());
  if (static_cast<int>(atoms_work.size()) < nat) atoms_work.resize(static_cast<std::size_t>(nat));

  cplx fn = 0.0, fm = 0.0;
  for (int i = 0; i < nat; ++i) {
    atom_work& w = atoms_work[static_cast<std::size_t>(i)];
    atom_sums(p, ph, offset + i + 1, nops, acentric, fn_given, derivs, s2, fn, w);
    fm += w.wm * w.sm;
  }
  if (fn_given) fn = {pp::refs(r, 5, p), pp::refs(r, 6, p)};

  // Scale factor of the reflection's domain.
  const int icod = pp::ICOD(r, p);
  pp::coded_value* scale_slot = scale_of(ph, p, icod);
  if (!scale_slot)
    detail::report_once(detail::message::scale_number, ph,
                        "  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.", false);
  const double scale = scale_slot ? scale_slot->value : 0.0;
  const cplx fms = scale * fm;

  pp::GGI(r, p) = static_cast<float>(fn.real());
  pp::CCI(r, p) = static_cast<float>(fn.imag());
  pp::ASFA(r, p) = static_cast<float>(fms.real());
  pp::BSFA(r, p) = static_cast<float>(fms.imag());
  const double m2 = std::norm(fms), n2 = std::norm(fn);
  const int mirror = rs.MaxPOINT - rs.MaxREFLT + r;
  if (mirror >= 1 && mirror <= pp::BK.rows() && p <= pp::BK.cols()) pp::BK(mirror, p) = static_cast<float>(m2);

  // Intensities of the two spin states.
  const double q2 = pp::GAM(r, p);
  const double x = fn.real() * fms.real() + fn.imag() * fms.imag();
  const double pol_p = rs.beam_pol_plus, pol_m = rs.beam_pol_minus;
  float yp = 1, ym = 1, y0 = 1;
  std::array<float, 6> dyp{}, dym{}, dy0{}, dyf{};
  const bool extinction = phase.Ext_Model != 0;
  if (extinction)
    correct_fr(p, r, ph, h, s2, static_cast<float>(fn.real()), static_cast<float>(fn.imag()),
               static_cast<float>(fms.real()), static_cast<float>(fms.imag()), yp, ym, y0, dyp, dym, dy0, dyf);
  // I = a_p (|F_N|^2 + q^2 |F_M|^2) + b_p 2 q^2 X + c q^2 (1 - q^2) |F_M|^2,
  // with a, b linear in y+ and y-: a = a1 y+ + a2 y-, b = a1 y+ - a2 y-.
  struct state {
    double a1, a2;
  };
  const state plus = extinction ? state{(1 + pol_p) / 2, (1 - pol_p) / 2} : state{};
  const state minus = extinction ? state{(1 - pol_m) / 2, (1 + pol_m) / 2} : state{};
  const double base = n2 + q2 * m2, cross = 2 * q2 * x, flip = q2 * (1 - q2) * m2;
  double ip, im;
  if (extinction) {
    ip = (plus.a1 * yp + plus.a2 * ym) * base + (plus.a1 * yp - plus.a2 * ym) * cross + y0 * flip;
    im = (minus.a1 * yp + minus.a2 * ym) * base + (minus.a1 * yp - minus.a2 * ym) * cross + y0 * flip;
  } else {
    ip = base + pol_p * cross;
    im = base - pol_m * cross;
  }
  const bool defined = im != 0.0 && std::isfinite(ip / im);
  value = defined ? static_cast<float>(ip / im) : 1.0f;

  // Phase of the magnetic structure factor.
  if (rs.pattern[p].Fou != 0) {
    double angle = 0;
    if (cen == 1) {
      double c = m2 < 1.0e-5 ? 0.0 : fms.imag() / std::sqrt(m2);
      c = std::clamp(c, -1.0, 1.0);
      if (m2 >= 1.0e-6) angle = std::asin(c);
      if (fms.real() < 0) angle = pi - angle;
      if (angle < 0) angle += two_pi;
    } else if (fms.real() < 0) {
      angle = pi;
    }
    pp::PHASEN(r, p) = static_cast<float>(angle);
  }

  if (!defined) {
    const int hh = static_cast<int>(std::lround(h[0])), kk = static_cast<int>(std::lround(h[1])),
              ll = static_cast<int>(std::lround(h[2]));
    detail::report_once(detail::message::zero_intensity, ph * 1000000 + r,
                        "  Warning!!, I- = 0 for the flipping ratio of reflection (" + std::to_string(hh) + " " +
                            std::to_string(kk) + " " + std::to_string(ll) + ") of phase " + std::to_string(ph) +
                            ": the ratio is taken as 1 and gives no derivatives");
    return;
  }
  if (!derivs) return;

  // dI/d(Re F_M', Im F_M') directly and through the extinction factors, and
  // dI/dy+, dI/dy-, dI/dy0.
  const double fr = fms.real(), fi = fms.imag();
  auto spin = [&](const state& st, double pol, double sign, double (&dI_df)[2], double (&dI_dy)[3]) {
    if (!extinction) {
      dI_df[0] = 2 * q2 * fr + sign * pol * 2 * q2 * fn.real();
      dI_df[1] = 2 * q2 * fi + sign * pol * 2 * q2 * fn.imag();
      dI_dy[0] = dI_dy[1] = dI_dy[2] = 0;
      return;
    }
    const double a = st.a1 * yp + st.a2 * ym, b = st.a1 * yp - st.a2 * ym;
    dI_dy[0] = st.a1 * (base + cross);
    dI_dy[1] = st.a2 * (base - cross);
    dI_dy[2] = flip;
    const double fmix = 2 * q2 * (1 - q2);
    dI_df[0] = a * 2 * q2 * fr + b * 2 * q2 * fn.real() + y0 * fmix * fr;
    dI_df[1] = a * 2 * q2 * fi + b * 2 * q2 * fn.imag() + y0 * fmix * fi;
    for (int c = 0; c < 2; ++c)
      dI_df[c] += dI_dy[0] * dyf[static_cast<std::size_t>(c)] + dI_dy[1] * dyf[static_cast<std::size_t>(2 + c)] +
                  dI_dy[2] * dyf[static_cast<std::size_t>(4 + c)];
  };
  double dp_df[2], dp_dy[3], dm_df[2], dm_dy[3];
  spin(plus, pol_p, 1.0, dp_df, dp_dy);
  spin(minus, pol_m, -1.0, dm_df, dm_dy);
  const double inv = 1.0 / (im * im);
  double dR_df[2], dR_dy[3];
  for (int c = 0; c < 2; ++c) dR_df[c] = (dp_df[c] * im - ip * dm_df[c]) * inv;
  for (int c = 0; c < 3; ++c) dR_dy[c] = (dp_dy[c] * im - ip * dm_dy[c]) * inv;

  // Scale factor: F_M' = scale F_M.
  if (scale_slot) add_derivative(*scale_slot, dR_df[0] * fm.real() + dR_df[1] * fm.imag());
  // Extinction parameters.
  if (extinction)
    for (int e = 0; e < 6; ++e)
      add_derivative(pps.prof_param(pp::prof_slot::Ext1 + e),
                     dR_dy[0] * dyp[static_cast<std::size_t>(e)] + dR_dy[1] * dym[static_cast<std::size_t>(e)] +
                         dR_dy[2] * dy0[static_cast<std::size_t>(e)]);
  // Form-factor coefficients: dF_M'/dp = scale (W_M dS_M/dp + dW_M/dp S_M).
  for (int i = 0; i < nat; ++i) {
    const atom_work& w = atoms_work[static_cast<std::size_t>(i)];
    const pp::atom_state& at = rs.atom(offset + i + 1);
    for (int k = 0; k < w.nrefined; ++k) {
      const cplx d = scale * (w.wm * w.dsum[static_cast<std::size_t>(k)] + w.dm[static_cast<std::size_t>(k)] * w.sm);
      add_derivative(at.atom_param(w.position[static_cast<std::size_t>(k)]),
                     dR_df[0] * d.real() + dR_df[1] * d.imag());
    }
  }
}

void correct_fr(int p, int r, int ph, const rvec3& h, float s2, float fn_r, float fn_i, float fm_r, float fm_i,
                float& y_plus, float& y_minus, float& y_zero, std::array<float, 6>& dy_plus,
                std::array<float, 6>& dy_minus, std::array<float, 6>& dy_zero, std::array<float, 6>& dy_dfm) {
  y_plus = y_minus = y_zero = 1.0f;
  dy_plus.fill(0.0f);
  dy_minus.fill(0.0f);
  dy_zero.fill(0.0f);
  dy_dfm.fill(0.0f);
  const pp::phase_state& phase = rs.phase[ph];
  const pp::phase_pattern_state& pps = rs.phase_pattern[ph][p];
  const int model = phase.Ext_Model;
  if (std::lround(std::fabs(h[0]) + std::fabs(h[1]) + std::fabs(h[2])) == 0) return;
  if (std::abs(phase.int_data_subkind) > 1 || model < 1 || model > 4) return;
  const double lambda = phase.int_lambda, sin_theta = lambda * std::sqrt(static_cast<double>(s2));
  if (!(sin_theta > 0.0) || sin_theta >= 1.0) return;
  const double sin_2theta = std::sin(2.0 * std::asin(sin_theta));
  if (!(sin_2theta > 1.0e-6)) return;
  auto ext = [&](int e) { return static_cast<double>(pps.prof_param(pp::prof_slot::Ext1 + e).value); };

  // The three intensities and their derivatives by Re F_M', Im F_M'.
  const double q2 = pp::GAM(r, p);
  const double x = fn_r * static_cast<double>(fm_r) + fn_i * static_cast<double>(fm_i);
  const double m2 = fm_r * static_cast<double>(fm_r) + fm_i * static_cast<double>(fm_i);
  const double n2 = fn_r * static_cast<double>(fn_r) + fn_i * static_cast<double>(fn_i);
  const std::array<double, 3> Q = {q2 * m2 + 2 * q2 * x + n2, q2 * m2 - 2 * q2 * x + n2, q2 * (1 - q2) * m2};
  const std::array<std::array<double, 2>, 3> dQ = {{
      {2 * q2 * (fm_r + fn_r), 2 * q2 * (fm_i + fn_i)},
      {2 * q2 * (fm_r - fn_r), 2 * q2 * (fm_i - fn_i)},
      {2 * q2 * (1 - q2) * fm_r, 2 * q2 * (1 - q2) * fm_i},
  }};
  float* y[3] = {&y_plus, &y_minus, &y_zero};
  std::array<float, 6>* dy[3] = {&dy_plus, &dy_minus, &dy_zero};

  for (int t = 0; t < 3; ++t) {
    double yv = 1, dy_dq = 0;
    std::array<double, 6> de{};
    if (model == 1 || model == 4) {
      // Shelx-like: y = (1 + x E)^(-1/2), x = c Q, E = Ext1 (isotropic) or the
      // quadratic form of the indices.
      const double c = model == 1 ? 0.001 * lambda * lambda * lambda / sin_2theta
                                  : 0.25e-6 * lambda * lambda * lambda / (sin_2theta * s2);
      const std::array<double, 6> m = model == 1 ? std::array<double, 6>{1, 0, 0, 0, 0, 0}
                                                 : std::array<double, 6>{h[0] * h[0], h[1] * h[1], h[2] * h[2],
                                                                         h[0] * h[1], h[0] * h[2], h[1] * h[2]};
      double E = 0;
      for (int e = 0; e < 6; ++e) E += ext(e) * m[static_cast<std::size_t>(e)];
      const double xq = c * Q[static_cast<std::size_t>(t)], D = 1 + xq * E;
      if (!(D > 0.0)) continue;
      yv = 1 / std::sqrt(D);
      const double d15 = -0.5 * yv / D;  // d(D^(-1/2))/dD
      for (int e = 0; e < 6; ++e) de[static_cast<std::size_t>(e)] = d15 * xq * m[static_cast<std::size_t>(e)];
      dy_dq = d15 * c * E;
    } else {
      // Becker-Coppens: x is proportional to Q, m to Ext1 and m u depends on
      // Ext1 and Ext2 only, so Ext1 dy/dExt1 + Ext2 dy/dExt2 = (dy/dx) x =
      // Q dy/dQ.
      const extinction_correction::ext_reflection rec{pp::refs(r, 1, p), static_cast<float>(lambda / sin_2theta),
                                                      pp::refs(r, 2, p), pp::refs(r, 3, p)};
      const float p1 = static_cast<float>(ext(0)), p2 = static_cast<float>(ext(1));
      if (p1 == 0.0f || p2 == 0.0f) continue;
      float yb = 1, d1 = 0, d2 = 0;
      extinction_correction::becker_coppens(static_cast<float>(Q[static_cast<std::size_t>(t)]), rec, p1, p2,
                                            model - 1, yb, &d1, &d2);
      yv = yb;
      de[0] = d1;
      de[1] = d2;
      if (Q[static_cast<std::size_t>(t)] != 0.0) dy_dq = (p1 * static_cast<double>(d1) + p2 * static_cast<double>(d2)) / Q[static_cast<std::size_t>(t)];
    }
    *y[t] = static_cast<float>(yv);
    for (int e = 0; e < 6; ++e) (*dy[t])[static_cast<std::size_t>(e)] = static_cast<float>(de[static_cast<std::size_t>(e)]);
    for (int c = 0; c < 2; ++c)
      dy_dfm[static_cast<std::size_t>(2 * t + c)] =
          static_cast<float>(dy_dq * dQ[static_cast<std::size_t>(t)][static_cast<std::size_t>(c)]);
  }
}

}  // namespace flipr_mod
