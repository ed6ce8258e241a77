// rigid_body: the structure factor of a rigid-body phase with its
// derivatives (strmod), without them (strmod_nd), the closed-form
// derivatives of the group models and of the TLS factor, and the .ort file.
#include <algorithm>
#include <cmath>
#include <span>

#include "fortio.h"
#include "pravon_params.h"
#include "rigid_body.h"
#include "rigid_body_detail.h"
#include "structure_factors_mod_detail.h"

namespace rigid_body {

namespace {
namespace pp = pravon_params;
namespace sfd = structure_factors_mod::detail;
pp::refinement_state_type& rs = pp::refinement_state;

constexpr double twopi = 6.283185307179586;
// This is 2 pi^2, not (2 pi)^2: it is the factor in the exponent -2 pi^2 h'Uh' that
// get_tls_derivatives differentiates.
constexpr double twopi2 = 19.739208802178716;

// Per-call work, kept between calls (grown, never shrunk).
struct atom_work {
  double c = 0, s = 0;
  // Both arrays hold derivatives of c and s alone. The scattering weights w and v and the overall
  // scale are applied later, in the second half of structure_factor.
  std::array<double, 9> dc{}, ds{};  // d/d(x, y, z, beta11..beta23)
  bool beta = false;
};
// work and sums are indexed by the atom's position in the phase, from 0. A call for another
// reflection or phase overwrites them, so two calls must not overlap.
std::vector<atom_work> work;
std::vector<sfd::atom_sums> sums;
// Refilled by rotate_indices for every reflection. The arrays hold N_EQ operators, which is why
// structure_factor clamps nops first.
struct operator_tables {
  std::array<std::array<float, 3>, pp::N_EQ> hr{};
  std::array<float, pp::N_EQ> ht{};
  std::array<std::array<float, 6>, pp::N_EQ> H{};
} ops;

// Runs the phase setup once per refinement cycle. A change of current_cycle clears the done flags,
// so the next reflection of each phase sets it up again from the new parameters.
void ensure_setup(bool full, int pattern, int phase, int nat, int offset) {
  if (rs.current_cycle != last_cycle_seen) {
    for (int k = 1; k <= std::min(rs.Nph, 16); ++k) phase_setup_done[static_cast<std::size_t>(k)] = 0;
    last_cycle_seen = rs.current_cycle;
  }
  const auto k = static_cast<std::size_t>(phase);
  detail::phase_work& pw = detail::phase_data[k];
  // A full setup also serves later calls without derivatives, but a setup made by first_nd does
  // not serve a full call, which then runs first for the same phase.
  if (phase_setup_done[k] != 0 && (!full || pw.full != 0)) return;
  if (full)
    first(pattern, phase, nat, offset);
  else
    first_nd(phase, nat, offset);
  pw.full = full ? 1 : 0;
  // zmat_count_cum is a running total, so a phase's own share is the difference from the phase
  // before. With totals 2, 2, 5 for phases 1 to 3, init_rgb runs for phases 1 and 3 and is skipped
  // for 2.
  const int before = phase > 1 ? zmat_count_cum[k - 1] : 0;
  if (zmat_count_cum[k] > before) init_rgb(phase);
}

void write_ort(int phase, int j, const pp::atom_state& at, const std::array<float, 6>& beta) {
  // Phase 2 writes to unit 141. structure_factor closes the unit by the same sum, so the two must
  // change together.
  const int unit = 139 + phase;
  const std::string typ = fortio::fixlen(at.Typ, 2);
  fortio::write(unit, "(a,a2,i4,3f8.5)", std::string("ATOM      "), typ, j,
                rvec3{at.atom_param[1].value, at.atom_param[2].value, at.atom_param[3].value});
  fortio::write(unit, "(a,a2,i4,1x,6f8.5)", std::string("BETA      "), typ, j, beta);
}

// Works in three steps: sum T cos and T sin over the operators for each atom, let
// finish_reflection combine the atoms into f2, then carry the derivatives of f2 back through the
// same sums to the refined parameters.
float structure_factor(bool full, int p, int r, int ph, int nops, int nat, int offset, int cen,
                       const std::array<float, 3>& h, float s2) {
  ensure_setup(full, p, ph, nat, offset);
  const pp::phase_state& phase = rs.phase[ph];
  nops = std::clamp(nops, 0, pp::N_EQ);
  sfd::rotate_indices(phase, nops, h, ops.hr.data(), ops.ht.data(), ops.H.data());
  const bool derivs = full && rs.n_refined > 0 && std::abs(rs.Cry) < 2;
  const bool acentric = cen == 1;
  // The listing is written during the atom loop of a full call and ort_written is set right after
  // it, so later reflections do not repeat the atoms.
  const bool ort = full && ort_written == 0;
  if (static_cast<int>(work.size()) < nat) work.resize(static_cast<std::size_t>(nat));
  if (static_cast<int>(sums.size()) < nat) sums.resize(static_cast<std::size_t>(nat));
  const detail::phase_work& pw = detail::phase_data[static_cast<std::size_t>(ph)];

  for (int j = 1; j <= nat; ++j) {
    // j counts atoms within the phase from 1 and a is the index into the whole atom list. The work
    // arrays use j - 1.
    const int a = offset + j;
    const pp::atom_state& at = rs.atom[a];
    const auto& prm = at.atom_param;
    atom_work& aw = work[static_cast<std::size_t>(j - 1)];
    sfd::atom_sums& as = sums[static_cast<std::size_t>(j - 1)];
    sfd::start_atom(as, a, p, s2, true);
    const bool free_atom = atoms(a).label_number == 0;
    std::array<float, 6> beta{};
    // The entry still holds the last call's flag, so it must be cleared before the two cases below
    // decide whether this atom has an anisotropic factor.
    aw.beta = false;
    if (free_atom) {
      for (int k = 0; k < 6; ++k) beta[static_cast<std::size_t>(k)] = prm[static_cast<std::size_t>(9 + k)].value;
      aw.beta = true;
    } else if (full && static_cast<std::size_t>(j - 1) < pw.tls_atom.size() && pw.tls_atom[static_cast<std::size_t>(j - 1)]) {
      beta = pw.tls_beta[static_cast<std::size_t>(j - 1)];
      aw.beta = true;
    }
    if (ort && aw.beta) write_ort(ph, j, at, beta);
    const double x = prm[1].value, y = prm[2].value, z = prm[3].value;
    double c = 0, s = 0;
    aw.dc.fill(0);
    aw.ds.fill(0);
    for (int o = 0; o < nops; ++o) {
      const auto& q = ops.hr[static_cast<std::size_t>(o)];
      const auto& Hk = ops.H[static_cast<std::size_t>(o)];
      const float phi = sfd::cycles_to_radians(q[0] * x + q[1] * y + q[2] * z + ops.ht[static_cast<std::size_t>(o)]);
      float T = 1.0f;
      // The off-diagonal terms count twice because the quadratic form is symmetric. With beta11 =
      // 0.01, Hk[0] = 4 and the rest zero, T = exp(-0.04) = 0.961.
      if (aw.beta)
        T = std::exp(-(beta[0] * Hk[0] + beta[1] * Hk[1] + beta[2] * Hk[2] +
                       2.0f * (beta[3] * Hk[3] + beta[4] * Hk[4] + beta[5] * Hk[5])));
      float sn, cs;
      ::sincosf(phi, &sn, &cs);
      // For any cen other than 1 the sine part stays zero, since inversion-related positions
      // cancel it. ds then stays zero too, because everything added to it is skipped or is a
      // multiple of ts.
      const double tc = T * cs, ts = acentric ? T * sn : 0.0;
      c += tc;
      s += ts;
      if (!derivs) continue;
      for (int k = 0; k < 3; ++k) {
        // The phase is 2 pi (q.x + t), so a step in coordinate k changes it by 2 pi q[k]; cos then
        // gives -sin and sin gives +cos.
        const double al = twopi * q[static_cast<std::size_t>(k)];
        aw.dc[static_cast<std::size_t>(k)] -= T * sn * al;
        if (acentric) aw.ds[static_cast<std::size_t>(k)] += tc * al;
      }
      if (aw.beta)
        for (int k = 0; k < 6; ++k) {
          // The 2 for the off-diagonal elements must match the 2 in the exponent of T above.
          const double fh = (k >= 3 ? 2.0 : 1.0) * Hk[static_cast<std::size_t>(k)];
          aw.dc[static_cast<std::size_t>(3 + k)] -= tc * fh;
          aw.ds[static_cast<std::size_t>(3 + k)] -= ts * fh;
        }
    }
    aw.c = c;
    aw.s = s;
    as.c = c;
    as.s = s;
  }
  if (ort) {
    fortio::close(139 + ph);
    ort_written = 1;
  }

  sfd::finish_options fo;
  fo.pattern = p;
  fo.reflection = r;
  fo.phase = ph;
  fo.stored_imag_in_b1 = true;
  fo.phase_angle = full && rs.pattern[p].Fou != 0;
  fo.scale = static_cast<double>(phase.sym_factor2);
  // finish_reflection is asked for the value only; the derivatives are formed below, where atoms
  // in groups can go through the Jacobian.
  fo.derivatives = false;
  fo.s2 = s2;
  const float f2 = sfd::finish_reflection(std::span<const sfd::atom_sums>(sums.data(), static_cast<std::size_t>(nat)), fo);
  if (!derivs) return f2;

  // The derivatives of the value returned (the Friedel mean, or |F(h)|^2).
  const pp::phase_pattern_state& pps = rs.phase_pattern[ph][p];
  // With F(h) the sum of (w + iv)(c + is), the real part is a1 - a2 and the imaginary part b1 +
  // b2; for -h the signs of a2 and b2 flip. The mean of the two squares is a1^2 + a2^2 + b1^2 +
  // b2^2. For a1 = 3, a2 = 1, b1 = 1, b2 = 2 the squares are 13 and 17, and the mean is 15 = 9 + 1
  // + 1 + 4.
  double a1 = 0, a2 = 0, b1 = 0, b2 = 0;
  for (int j = 0; j < nat; ++j) {
    const auto& as = sums[static_cast<std::size_t>(j)];
    a1 += as.w * as.c;
    a2 += as.v * as.s;
    b1 += as.v * as.c;
    b2 += as.w * as.s;
  }
  // The stored contribution has to join the sums before A, B and the factors below are formed,
  // because it enters the derivatives through the cross terms. The test on sym_factor avoids a
  // division by zero.
  if ((pps.Irf == 3 || pps.Irf == -4) && phase.sym_factor != 0) {
    a1 += pp::ASFA(r, p) / phase.sym_factor;
    b1 += pp::BSFA(r, p) / phase.sym_factor;
  }
  const bool single = std::abs(pps.Irf) == 4 && std::abs(phase.int_data_kind) < 2;
  const double A = a1 - a2, B = b1 + b2, scale = fo.scale;
  // A slot with number 0 is not refined. DERIV is added to rather than set, so parameters that
  // share a number contribute their sum, each with its own multiplier.
  auto add = [&](const pp::coded_value& slot, double d) {
    if (slot.number != 0) pp::DERIV(slot.number) += static_cast<float>(slot.multiplier * scale * d);
  };
  static std::vector<std::array<double, 9>> grad;
  if (static_cast<int>(grad.size()) < nat) grad.resize(static_cast<std::size_t>(nat));
  for (int j = 0; j < nat; ++j) {
    const auto& as = sums[static_cast<std::size_t>(j)];
    const atom_work& aw = work[static_cast<std::size_t>(j)];
    const double w = as.w, v = as.v, c = as.c, s = as.s;
    double kc, ks, kw, kv;
    // These are the derivatives of f2, before scaling, by this atom's c, s, w and v. In the single
    // case they come from A^2 + B^2, so ks has -A v because s enters A as -v s; otherwise they
    // come from the four separate squares.
    if (single) {
      kc = 2 * (A * w + B * v);
      ks = 2 * (B * w - A * v);
      kw = 2 * (A * c + B * s);
      kv = 2 * (B * c - A * s);
    } else {
      kc = 2 * (a1 * w + b1 * v);
      ks = 2 * (a2 * v + b2 * w);
      kw = 2 * (a1 * c + b2 * s);
      kv = 2 * (a2 * s + b1 * c);
    }
    auto& g = grad[static_cast<std::size_t>(j)];
    for (int k = 0; k < 9; ++k)
      g[static_cast<std::size_t>(k)] = kc * aw.dc[static_cast<std::size_t>(k)] + ks * aw.ds[static_cast<std::size_t>(k)];
    const auto& prm = rs.atom[as.atom].atom_param;
    // The factor -s2 is what exp(-prm[4] s2) inside both w and v gives. The next line uses w0 and
    // v0 as the derivatives of w and v by prm[5].
    add(prm[4], -s2 * (kw * w + kv * v));
    add(prm[5], kw * as.w0 + kv * as.v0);
    // Only a free atom keeps its beta elements in prm[9] to prm[14]. For group atoms get_der_rbg
    // reads prm[9] to prm[11] as internal coordinates, so these derivatives must not be added
    // there.
    if (atoms(as.atom).label_number == 0) {
      for (int k = 0; k < 3; ++k) add(prm[static_cast<std::size_t>(1 + k)], g[static_cast<std::size_t>(k)]);
      for (int k = 0; k < 6; ++k) add(prm[static_cast<std::size_t>(9 + k)], g[static_cast<std::size_t>(3 + k)]);
    }
  }
  // Chain rule for the group parameters: e.d holds the derivatives of the atom's nine values by
  // one parameter. With g = (2, 0, 1, 0...) and e.d = (0.5, 0, 3, 0...) the sum is 4. e.atom
  // counts from 0 within the phase, and e.number is used without a test for zero.
  for (const detail::jacobian_entry& e : pw.jac) {
    const auto& g = grad[static_cast<std::size_t>(e.atom)];
    double d = 0;
    for (int k = 0; k < 9; ++k) d += g[static_cast<std::size_t>(k)] * e.d[static_cast<std::size_t>(k)];
    pp::DERIV(e.number) += static_cast<float>(e.multiplier * scale * d);
  }
  return f2;
}

}  // namespace

// Besides setting f2, this adds to DERIV for the refined parameters, so calling it twice for one
// reflection counts its derivatives twice.
void strmod(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
            const std::array<float, 3>& h, float s2, float& f2) {
  f2 = structure_factor(true, pattern, reflection, phase, nops, nat, offset, cen, h, s2);
}

void strmod_nd(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
               const std::array<float, 3>& h, float s2, float& f2) {
  f2 = structure_factor(false, pattern, reflection, phase, nops, nat, offset, cen, h, s2);
}

// ------------------------------------------------------ closed forms
void get_der_rbg(int group, int atom, std::array<rvec3, 6>& D) {
  // D[0] to D[2] are the derivatives of the atom's position by the group angles theta, phi and
  // chi, D[3] to D[5] those by its own three coordinates. The first three use ai and the last
  // three prm, so both must describe the same point.
  const group_type& g = groups(group);
  const atom_info& ai = atoms(atom);
  const double r = ai.r, th = ai.theta, ph = ai.phi;
  const rvec3 p = {static_cast<float>(r * std::sin(th) * std::cos(ph)), static_cast<float>(r * std::sin(th) * std::sin(ph)),
                   static_cast<float>(r * std::cos(th))};
  D[0] = detail::mat_vec(g.drot_dtheta, p);
  D[1] = detail::mat_vec(g.drot_dphi, p);
  D[2] = detail::mat_vec(g.drot_dchi, p);
  const auto& prm = rs.atom[atom].atom_param;
  const double q1 = prm[9].value, q2 = prm[10].value, q3 = prm[11].value;
  std::array<std::array<double, 3>, 3> J{};  // J[k] = dp/dq_k
  // Mag[0] tells how prm[9] to prm[11] are read: 1 is Cartesian, 2 cylindrical, and any other
  // value spherical. Angles are in radians.
  switch (rs.atom[atom].Mag[0]) {
    case 1:
      J = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      break;
    case 2:
      // Here p = (q1 cos q2, q1 sin q2, q3). With q1 = 2 and q2 = 0 the row for q2 is (0, 2, 0):
      // the atom moves along y by twice the angle.
      J = {{{std::cos(q2), std::sin(q2), 0}, {-q1 * std::sin(q2), q1 * std::cos(q2), 0}, {0, 0, 1}}};
      break;
    default: {
      const double st = std::sin(q2), ct = std::cos(q2), sp = std::sin(q3), cp = std::cos(q3);
      J = {{{st * cp, st * sp, ct}, {q1 * ct * cp, q1 * ct * sp, -q1 * st}, {-q1 * st * sp, q1 * st * cp, 0}}};
    }
  }
  // J is in the group's own axes, so each row is turned by the full rotation, as the position
  // itself would be.
  for (int k = 0; k < 3; ++k) {
    rvec3 v{};
    for (int i = 0; i < 3; ++i)
      v[i] = static_cast<float>(g.full_rotation[i][0] * J[k][0] + g.full_rotation[i][1] * J[k][1] +
                                g.full_rotation[i][2] * J[k][2]);
    D[static_cast<std::size_t>(3 + k)] = v;
  }
}

// Spherical case only, with the rotation written as Rz(phi) Ry(theta) Rz(chi). The last turn only
// adds chi_g to the atom's azimuth, so chi_g = 0.3 and phi_a = 0.5 give psi = 0.8, and the
// derivatives by chi_g and phi_a are equal.
void get_der_rbg_old(float theta_g, float phi_g, float chi_g, float r, float theta_a, float phi_a,
                     std::array<rvec3, 6>& D) {
  const double ct = std::cos(theta_g), st = std::sin(theta_g), cp = std::cos(phi_g), sp = std::sin(phi_g);
  const double psi = chi_g + phi_a, sa = std::sin(theta_a), ca = std::cos(theta_a);
  const detail::dvec3 u = {r * sa * std::cos(psi), r * sa * std::sin(psi), r * ca};
  const detail::dvec3 du_dpsi = {-r * sa * std::sin(psi), r * sa * std::cos(psi), 0};
  const detail::dvec3 du_dr = {sa * std::cos(psi), sa * std::sin(psi), ca};
  const detail::dvec3 du_dth = {r * ca * std::cos(psi), r * ca * std::sin(psi), -r * sa};
  const detail::dmat3 R = {{{cp * ct, -sp, cp * st}, {sp * ct, cp, sp * st}, {-st, 0, ct}}};
  const detail::dmat3 dRt = {{{-cp * st, 0, cp * ct}, {-sp * st, 0, sp * ct}, {-ct, 0, -st}}};
  const detail::dmat3 dRp = {{{-sp * ct, -cp, -sp * st}, {cp * ct, -sp, cp * st}, {0, 0, 0}}};
  D[0] = detail::to_f(detail::mat_vec(dRt, u));
  D[1] = detail::to_f(detail::mat_vec(dRp, u));
  D[2] = detail::to_f(detail::mat_vec(R, du_dpsi));
  D[3] = detail::to_f(detail::mat_vec(R, du_dr));
  D[4] = detail::to_f(detail::mat_vec(R, du_dth));
  D[5] = D[2];
}

namespace detail {
// t holds T, then L, each as 11, 22, 33, 12, 13, 23, then S as 11, 22, 33, 12, 13, 23, 21, 31, 32.
// U comes back in the order of T, and r must be in the axes of the tensors.
std::array<double, 6> tls_u_d(const std::array<double, 21>& t, const dvec3& r) {
  const double x = r[0], y = r[1], z = r[2];
  const double L11 = t[6], L22 = t[7], L33 = t[8], L12 = t[9], L13 = t[10], L23 = t[11];
  const double S11 = t[12], S22 = t[13], S33 = t[14], S12 = t[15], S13 = t[16], S23 = t[17], S21 = t[18],
               S31 = t[19], S32 = t[20];
  // With only L33 = 0.01 and r = (2, 3, 0), U11 = 0.09, U22 = 0.04, U12 = -0.06 and the rest are
  // zero. The diagonal of S enters only through differences, so adding one constant to S11, S22
  // and S33 leaves U unchanged.
  return {t[0] + z * z * L22 + y * y * L33 - 2 * y * z * L23 + 2 * (z * S21 - y * S31),
          t[1] + z * z * L11 + x * x * L33 - 2 * x * z * L13 + 2 * (x * S32 - z * S12),
          t[2] + y * y * L11 + x * x * L22 - 2 * x * y * L12 + 2 * (y * S13 - x * S23),
          t[3] - x * y * L33 + x * z * L23 + y * z * L13 - z * z * L12 + z * (S22 - S11) + x * S31 - y * S32,
          t[4] - x * z * L22 + x * y * L23 - y * y * L13 + y * z * L12 + y * (S11 - S33) + z * S23 - x * S21,
          t[5] - y * z * L11 - x * x * L23 + x * y * L13 + x * z * L12 + x * (S33 - S22) + y * S12 - z * S13};
}
}  // namespace detail

std::array<double, 6> tls_u(const std::array<float, 6>& T, const std::array<float, 6>& L,
                            const std::array<float, 9>& S, const std::array<double, 3>& r) {
  std::array<double, 21> t{};
  for (int k = 0; k < 6; ++k) {
    t[static_cast<std::size_t>(k)] = T[static_cast<std::size_t>(k)];
    t[static_cast<std::size_t>(6 + k)] = L[static_cast<std::size_t>(k)];
  }
  for (int k = 0; k < 9; ++k) t[static_cast<std::size_t>(12 + k)] = S[static_cast<std::size_t>(k)];
  return detail::tls_u_d(t, r);
}

void get_tls_derivatives(const rvec3& hp, const rmat3& N, float x, float y, float z, std::array<float, 21>& d) {
  // d(-2 pi^2 h' N U N^T h')/dt_k = -2 pi^2 (N^T h')^T U_k (N^T h'), U
  // being linear in the 21 elements.
  std::array<double, 3> v{};
  for (int j = 0; j < 3; ++j) v[j] = N[0][j] * hp[0] + N[1][j] * hp[1] + N[2][j] * hp[2];
  const std::array<double, 3> r = {x, y, z};
  // Each pass sets a single element to 1 and the rest to 0, so tls_u returns U_k itself. The
  // arrays are declared inside the loop so that no earlier 1 remains.
  for (int k = 0; k < 21; ++k) {
    std::array<float, 6> T{}, L{};
    std::array<float, 9> S{};
    if (k < 6)
      T[static_cast<std::size_t>(k)] = 1;
    else if (k < 12)
      L[static_cast<std::size_t>(k - 6)] = 1;
    else
      S[static_cast<std::size_t>(k - 12)] = 1;
    const std::array<double, 6> U = tls_u(T, L, S, r);
    const double q = U[0] * v[0] * v[0] + U[1] * v[1] * v[1] + U[2] * v[2] * v[2] +
                     2 * (U[3] * v[0] * v[1] + U[4] * v[0] * v[2] + U[5] * v[1] * v[2]);
    // This is the derivative of the exponent; that of the factor also needs multiplying by the
    // factor itself. For T11 and v = (0.5, 0, 0), q = 0.25 and d[0] = -4.935.
    d[static_cast<std::size_t>(k)] = static_cast<float>(-twopi2 * q);
  }
}

}  // namespace rigid_body
