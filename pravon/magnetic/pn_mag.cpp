// pn_mag: the commensurate magnetic structure factor (calmag, calmag_nd) and
// what every magnetic structure factor shares (pn_mag_detail.h).
#include "pn_mag.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fortio.h"
#include "look_scatt.h"
#include "pn_mag_detail.h"
#include "pravon_inout.h"
#include "structure_factors_mod_detail.h"

namespace magnetic_detail {

namespace pp = pravon_params;
namespace sfd = structure_factors_mod::detail;

namespace {
pp::refinement_state_type& rs = pp::refinement_state;

// Per-call tables of the operators, with the magnetic matrices of the sets
// 1..MagMat of every operator.
operator_terms ops;
// Rewritten by commensurate_intensity at each call, for the nsym operators and MagMat sets in use,
// so its contents belong to the current reflection alone. The operator index starts at 0 here,
// while phase.mag_matrix counts from 1.
std::array<fortio::one_based<std::array<std::array<double, 3>, 3>, pp::NMAGM>, pp::N_EQ> mag_matrices{};

dvec3 mat_vec(const std::array<std::array<double, 3>, 3>& m, const rvec3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

}  // namespace

// The entry of the first operator is overwritten after the general rotation, so that it is exactly
// the identity: unchanged indices and no translation phase. The six quadratic terms come in the
// order hh, kk, ll, hk, hl, kl, so H = (1, 2, 3) gives (1, 4, 9, 2, 3, 6).
void rotate_operators(const pp::phase_state& phase, int nsym, const rvec3& H, operator_terms& out) {
  sfd::rotate_indices(phase, nsym, H, out.hr.data(), out.ht.data(), out.H.data());
  if (nsym < 1) return;
  out.hr[0] = H;
  out.ht[0] = 0.0f;
  out.H[0] = {H[0] * H[0], H[1] * H[1], H[2] * H[2], H[0] * H[1], H[0] * H[2], H[1] * H[2]};
}

bool derivatives_wanted() { return rs.n_refined > 0 && std::abs(rs.Cry) < 2; }

// Gathers what is constant over the atoms for one reflection: the vector it belongs to, how
// centred pairs combine, the weights eta and halve_w, the sign sigma, the cell metric and the
// indices. commensurate_intensity and perpendicular_intensity then work from this alone for the
// geometry.
reflection_terms reflection_terms_of(int p, int r, int ph, int cen, const rvec3& H, float s2, bool opposite,
                                     bool helix) {
  const pp::phase_state& phase = rs.phase[ph];
  reflection_terms t;
  t.ihkl = pp::IHKL(r, p);
  const int jbt = std::abs(phase.Jbt);
  const bool combined = jbt == 10 || jbt == 15;
  // The centre's time reversal is stored in the entry just after those of the Nsym listed
  // operators.
  const int centre = std::clamp(phase.Nsym + 1, 1, pp::N_EQ + 1);
  if (cen == 2) {
    // The image of an atom through the implied centre carries its moment
    // times the centre's time reversal in a combined phase.
    const bool reversed = combined && phase.time_reversal(centre) == -1;
    // The atom at -x has the phase -omega. With an unchanged moment the pair sums to 2 cos(omega),
    // purely real; with a reversed one it sums to 2i sin(omega), purely imaginary.
    t.centre = reversed ? centre_mode::sine_pairs : centre_mode::cosine_pairs;
    // Half the amplitude cancels the factor 2 that the pair sums carry, so in a combined phase a
    // pair weighs as one atom.
    t.halve_w = combined;
  }
  // eta scales the amplitude, so 0.5 means a quarter of the intensity. The range test on ihkl
  // comes first because it protects the lookup in k_equiv_minus_k; an index outside the table
  // counts as equivalent and keeps the full amplitude unless Hel is 1.
  if (helix) {
    t.eta = 0.5;
  } else if (phase.Nvk != 0) {
    // A reflection without vector is its own opposite.
    const bool equivalent = t.ihkl < 1 || t.ihkl > pp::N_EQ ||
                            phase.k_equiv_minus_k(t.ihkl) != 0;
    if (phase.Hel == 1 || !equivalent) t.eta = 0.5;
  }
  // Sign of the moment phase, and of the imaginary moment, in the sums. With Nvk = 4 and
  // nvk_negative 'Y', vectors 3 and 4 take +1 and vectors 1 and 2 take -1; without 'Y' the sign is
  // -1 throughout.
  t.sigma = (t.ihkl > phase.Nvk / 2 && phase.nvk_negative == 'Y') ? 1 : -1;
  const auto& cell = rs.phase_pattern[ph][p].cell_param;
  t.len = {cell[1], cell[2], cell[3]};
  t.g23 = std::cos(to_radians * cell[4]);
  t.g13 = std::cos(to_radians * cell[5]);
  t.g12 = std::cos(to_radians * cell[6]);
  t.H = H;
  // Reversed before any operator is applied, so the rotated indices and translation phases follow.
  // s2 needs no change, since H and -H have the same length.
  if (opposite)
    for (float& x : t.H) x = -x;
  t.s2 = s2;
  // Argument for the tabulated form factors, 2000 sin(theta)/lambda: s2 = 0.04 gives 400. The max
  // keeps a slightly negative s2 from producing a NaN.
  if (rs.pattern[p].Nsc < 0) t.x = 2000.0f * std::sqrt(std::max(s2, 0.0f));
  return t;
}

// The sign of entry is ignored, and an entry outside 1..N_SPE gives 1, a moment without fall-off.
// A negative Nsc means that the first -Nsc entries are interpolated from tables: with Nsc = -2,
// entries 1 and 2 go to sfint and entry 3 uses the exponentials.
float magnetic_form_factor(int p, int entry, float s2, float x) {
  const int e = std::abs(entry);
  if (e < 1 || e > pp::N_SPE) return 1.0f;
  const pp::pattern_state& pat = rs.pattern[p];
  if (pat.Nsc < 0 && e <= -pat.Nsc) {
    float f = 0.0f;
    look_scatt::sfint(p, e, x, f);
    return f;
  }
  // Three Gaussians in s2 plus a constant; at s2 = 0 the value is k[1] + k[3] + k[5] + k[7].
  const auto& k = pat.species(e).species_coef;
  return k[1] * std::exp(-k[2] * s2) + k[3] * std::exp(-k[4] * s2) + k[5] * std::exp(-k[6] * s2) + k[7];
}

// Atom types 0 and 2 add nothing, and Vek = 0 contributes to every vector. A positive Vek selects
// that vector alone, a negative one also its partner: Vek = -1 with Nvk = 4 selects 1 and 3 when
// nvk_negative is 'Y', otherwise 1 and 2.
bool contributes(const pp::atom_state& at, const pp::phase_state& phase, int ihkl) {
  if (at.N_t == 0 || at.N_t == 2) return false;
  const int vek = at.Vek[0];
  if (vek == 0) return true;
  const int v = std::abs(vek);
  const int partner = vek > 0 ? vek : (phase.nvk_negative == 'Y' ? phase.Nvk / 2 + v : v + 1);
  return ihkl == v || ihkl == partner;
}

// The phase is in cycles, so dropping whole turns leaves the structure factor unchanged while
// keeping a refined value from drifting. The sign survives: 1.25 becomes 0.25 and -1.25 becomes
// -0.25. Values that are not refined stay as given.
void reduce_refined_phase(pp::coded_value& column) {
  if (column.number != 0) column.value -= std::trunc(column.value);
}

// O turns the Cartesian vector into fractions of the cell edges, and the edge length turns these
// into components along unit vectors on the axes. perpendicular_intensity relies on that
// convention, as its metric has ones on the diagonal.
rvec3 crystal_components(const dvec3& len, const rmat3& O, const dvec3& v) {
  rvec3 u{};
  for (int i = 0; i < 3; ++i)
    u[static_cast<std::size_t>(i)] = static_cast<float>(
        len[static_cast<std::size_t>(i)] * (O[static_cast<std::size_t>(i)][0] * v[0] +
                                            O[static_cast<std::size_t>(i)][1] * v[1] +
                                            O[static_cast<std::size_t>(i)][2] * v[2]));
  return u;
}

// theta is measured from z and phi from x towards y, both in degrees: m = 2, phi = 90, theta = 90
// gives (0, 2, 0).
dvec3 spherical_vector(double m, double phi_deg, double theta_deg) {
  const double p = to_radians * phi_deg, t = to_radians * theta_deg;
  return {m * std::sin(t) * std::cos(p), m * std::sin(t) * std::sin(p), m * std::cos(t)};
}
// Derivative per degree, hence the extra to_radians: the refined angle is itself in degrees. The z
// component does not depend on phi.
dvec3 spherical_dphi(double m, double phi_deg, double theta_deg) {
  const double p = to_radians * phi_deg, t = to_radians * theta_deg;
  return {-m * std::sin(p) * std::sin(t) * to_radians, m * std::cos(p) * std::sin(t) * to_radians, 0.0};
}
dvec3 spherical_dtheta(double m, double phi_deg, double theta_deg) {
  const double p = to_radians * phi_deg, t = to_radians * theta_deg;
  return {m * std::cos(p) * std::cos(t) * to_radians, m * std::sin(p) * std::cos(t) * to_radians,
          -m * std::sin(t) * to_radians};
}
// Row 0 of e1 and e2 holds the vector, rows 1 to 3 its derivatives per degree of chi, phi and
// theta. At zero angles e1 = (1, 0, 0) and e2 = (0, 1, 0).
euler_pair euler_vectors(double chi_deg, double phi_deg, double theta_deg) {
  const double x = to_radians * chi_deg, p = to_radians * phi_deg, t = to_radians * theta_deg;
  const double cx = std::cos(x), sx = std::sin(x), cp = std::cos(p), sp = std::sin(p), ct = std::cos(t),
               st = std::sin(t);
  const double d = to_radians;
  euler_pair e;
  e.e1[0] = {cx * cp * ct - sx * sp, cx * ct * sp + sx * cp, -cx * st};
  e.e2[0] = {-sx * cp * ct - cx * sp, -sx * ct * sp + cx * cp, sx * st};
  // Turning by chi carries e1 towards e2 and e2 towards -e1, so the chi derivatives are read from
  // the two vectors. Both rows 0 must therefore be filled before this loop.
  for (int k = 0; k < 3; ++k) {
    e.e1[1][static_cast<std::size_t>(k)] = d * e.e2[0][static_cast<std::size_t>(k)];
    e.e2[1][static_cast<std::size_t>(k)] = -d * e.e1[0][static_cast<std::size_t>(k)];
  }
  e.e1[2] = {d * (-cx * ct * sp - sx * cp), d * (cx * ct * cp - sx * sp), 0.0};
  e.e2[2] = {d * (sx * ct * sp - cx * cp), d * (-sx * ct * cp - cx * sp), 0.0};
  e.e1[3] = {-d * cx * cp * st, -d * cx * sp * st, -d * cx * ct};
  e.e2[3] = {d * sx * cp * st, d * sx * sp * st, d * sx * ct};
  return e;
}

// Right-handed orthonormal frame whose third axis points along (phi, theta); the second lies in
// the xy plane. With both angles zero it is x, y, z.
cone_frame_type cone_frame(double phi_deg, double theta_deg) {
  return {spherical_vector(1.0, phi_deg, theta_deg + 90.0), spherical_vector(1.0, phi_deg + 90.0, 90.0),
          spherical_vector(1.0, phi_deg, theta_deg)};
}

// Run from the set-up so that bad input is reported with its phase, operator or atom before
// commensurate_intensity decodes a matrix code or clamps a set number, which would hide the
// mistake.
void check_magnetic_matrices(int ph, int nat, int offset) {
  const pp::phase_state& phase = rs.phase[ph];
  const int nsets = std::min(phase.MagMat, pp::NMAGM);
  for (int s = 1; s <= std::min(phase.Nsym, pp::N_EQ); ++s)
    for (int m = 1; m <= nsets; ++m) {
      const int code = phase.mag_matrix(s)(m).num;
      if (code == 0 || std::abs(code) > 36)
        pravon_inout::stop_cond(" => Phase " + fortio::edit("I2", ph) + ": the magnetic matrix of operator " +
                                    fortio::edit("I2", s) + ", set " + fortio::edit("I1", m) +
                                    " is not one of the standard rotations (code " + std::to_string(code) + ")",
                                1);
    }
  for (int i = 1; i <= nat; ++i) {
    const pp::atom_state& at = rs.atom[offset + i];
    // The same types that contributes rejects; their set number is never used, so it may hold
    // anything.
    if (at.N_t == 0 || at.N_t == 2) continue;
    const int m = at.Mag[0];
    if (m < 1 || m > nsets)
      pravon_inout::stop_cond(" => Phase " + fortio::edit("I2", ph) + ", atom " + fortio::trim(at.label) +
                                  ": magnetic-matrix set " + std::to_string(m) + " outside 1.." +
                                  std::to_string(nsets),
                              1);
  }
}

// Returns K (|F|^2 - |H.F|^2 / |H|^2), the part of F perpendicular to the scattering vector. Gr
// and Gi, when asked for, receive the gradient with respect to the components of F but without K,
// which add_derivatives applies.
double perpendicular_intensity(const reflection_terms& t, const dvec3& Fr, const dvec3& Fi, bool imag, double K,
                               dvec3* Gr, dvec3* Gi) {
  const double g[3][3] = {{1.0, t.g12, t.g13}, {t.g12, 1.0, t.g23}, {t.g13, t.g23, 1.0}};
  // s2 is |H|^2 / 4, so s2 = 0.0625 gives 4. At s2 = 0 there is no direction to project on, and
  // the whole |F|^2 is kept.
  const double inv = t.s2 > 0.0f ? 0.25 / t.s2 : 0.0;  // 1 / |H|^2
  // The components of F refer to unit vectors along the axes, so each index is divided by its edge
  // length to make Ha.F the true scalar product.
  const dvec3 Ha = {t.H[0] / t.len[0], t.H[1] / t.len[1], t.H[2] / t.len[2]};
  auto part = [&](const dvec3& F, dvec3* G) {
    double q2 = 0.0;
    dvec3 gF{};
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 3; ++k) gF[static_cast<std::size_t>(i)] += g[i][k] * F[static_cast<std::size_t>(k)];
      q2 += F[static_cast<std::size_t>(i)] * gF[static_cast<std::size_t>(i)];
    }
    const double hf = Ha[0] * F[0] + Ha[1] * F[1] + Ha[2] * F[2];
    if (G)
      for (int i = 0; i < 3; ++i)
        (*G)[static_cast<std::size_t>(i)] = 2.0 * (gF[static_cast<std::size_t>(i)] - Ha[static_cast<std::size_t>(i)] * hf * inv);
    return q2 - hf * hf * inv;
  };
  // When the imaginary part is not counted, its gradient is set to zero as well, so the
  // derivatives stay consistent with the intensity returned.
  double out = part(Fr, Gr);
  if (imag)
    out += part(Fi, Gi);
  else if (Gi)
    *Gi = dvec3{};
  return out * K;
}

// One buffer that grows and is reused, which saves an allocation per reflection. Old contents
// remain, so the caller must reset each entry, and a later call with a larger nat can invalidate a
// span obtained earlier.
std::span<atom_derivatives> derivative_work(int nat) {
  static std::vector<atom_derivatives> work;
  if (static_cast<int>(work.size()) < nat) work.resize(static_cast<std::size_t>(nat));
  return {work.data(), static_cast<std::size_t>(std::max(nat, 0))};
}

// Kept apart from derivative_work because both buffers are in use at once during the sum over
// atoms.
std::span<atom_moments> moment_work(int nat) {
  static std::vector<atom_moments> work;
  if (static_cast<int>(work.size()) < nat) work.resize(static_cast<std::size_t>(nat));
  return {work.data(), static_cast<std::size_t>(std::max(nat, 0))};
}

// Chain rule from F to the refined parameters: the gradient of the intensity times dF/dparameter,
// times the multiplier of the code. Results are added, so columns that share a parameter number
// accumulate in one DERIV entry, which must have been cleared beforehand.
void add_derivatives(std::span<const atom_derivatives> atoms, const dvec3& Gr, const dvec3& Gi, double K) {
  for (const atom_derivatives& a : atoms) {
    const auto& prm = rs.atom[a.atom].atom_param;
    for (int n = 0; n < a.n; ++n) {
      const column_derivative& d = a.d[static_cast<std::size_t>(n)];
      const pp::coded_value& slot = prm[static_cast<std::size_t>(d.column)];
      double v = 0.0;
      for (int i = 0; i < 3; ++i)
        v += Gr[static_cast<std::size_t>(i)] * d.dFr[static_cast<std::size_t>(i)] +
             Gi[static_cast<std::size_t>(i)] * d.dFi[static_cast<std::size_t>(i)];
      pp::DERIV(slot.number) += static_cast<float>(K * v * slot.multiplier);
    }
  }
}

// Sums the moments of the contributing atoms over the operators into Fr + i Fi, then projects.
// Derivatives of F are stored per atom on the way, because the gradient that multiplies them is
// known only once the sum over all atoms is complete.
float commensurate_intensity(const commensurate_call& call, const reflection_terms& t,
                             std::span<const atom_moments> moments) {
  const pp::phase_state& phase = rs.phase[call.phase];
  const int nsym = std::clamp(call.nsym, 0, pp::N_EQ);
  const int nsets = std::clamp(phase.MagMat, 0, pp::NMAGM);
  rotate_operators(phase, nsym, t.H, ops);
  for (int s = 0; s < nsym; ++s)
    for (int m = 1; m <= nsets; ++m) {
      const auto r = sfd::signed_rotation(phase.mag_matrix(s + 1)(m).num);
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
          mag_matrices[static_cast<std::size_t>(s)][static_cast<std::size_t>(m)][static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] =
              r[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
    }

  const centre_mode mode = t.centre;
  const double sigma = t.sigma;
  // The indices in t.H are already reversed for the opposite reflection; the atom's own phase
  // changes sign here, while the operator's phase Ph keeps its sign.
  const double psi_sign = call.opposite ? -1.0 : 1.0;
  std::span<atom_derivatives> dwork = derivative_work(call.nat);
  int nd = 0;
  dvec3 Fr{}, Fi{};

  for (int i = 1; i <= call.nat; ++i) {
    const int j = call.offset + i;
    const pp::atom_state& at = rs.atom[j];
    if (!contributes(at, phase, t.ihkl)) continue;
    const auto& prm = at.atom_param;
    const atom_moments& mom = moments[static_cast<std::size_t>(i - 1)];
    const int m = std::clamp(at.Mag[0], 0, pp::NMAGM);
    const double x = prm[1].value, y = prm[2].value, z = prm[3].value;
    const double psi = psi_sign * prm[12].value;
    const sfd::displacement_factor adp(at);

    // Amplitude W = 0.2696 f exp(-Biso s2) Occ (W0 without Occ).
    const float f = call.from_table ? pp::Y(call.nat * (call.table_n - call.reflection) + i, 2)
                                    : magnetic_form_factor(call.pattern, at.mag_ff_entry[call.pattern], t.s2, t.x);
    double w0 = bohr_length * f * std::exp(-prm[4].value * t.s2);
    if (t.halve_w) w0 *= 0.5;
    // w0 is kept because it is the derivative of w with respect to the occupancy; dividing w by
    // Occ would fail at zero occupancy.
    const double w = w0 * prm[5].value;

    // What the derivatives of this atom need.
    const bool derivs = call.derivatives;
    // Packed list of the refined coordinates: with x and z refined it holds 1 and 3 and ncoord is
    // 2, so the operator loop does no work for y.
    std::array<int, 3> coord{};
    int ncoord = 0;
    if (derivs)
      for (int n = 1; n <= 3; ++n)
        if (prm[static_cast<std::size_t>(n)].number != 0) coord[static_cast<std::size_t>(ncoord++)] = n;
    const bool want_phase = derivs && prm[12].number != 0;
    const bool want_ab = derivs && mom.ncol > 0;

    // Sums over the operators: Z = sum z_s, Zp = sum z'_s (the derivative of
    // z_s with respect to its phase argument), Zx_n = sum H'_n z'_s, and the
    // matrices A = sum C_s M_s, B = sum S_s M_s.
    dvec3 Zr{}, Zi{}, Zpr{}, Zpi{};
    std::array<dvec3, 3> Zxr{}, Zxi{};
    double A[3][3] = {}, B[3][3] = {};
    for (int s = 0; s < nsym; ++s) {
      // Rotating the indices instead of the atom gives the same phase and lets the original x, y,
      // z serve for all operators.
      const rvec3& q = ops.hr[static_cast<std::size_t>(s)];
      const auto& Ms = mag_matrices[static_cast<std::size_t>(s)][static_cast<std::size_t>(m)];
      const double ph = phase.mag_matrix(s + 1)(m).Ph;
      const double omega =
          cycles_to_angle(q[0] * x + q[1] * y + q[2] * z + sigma * (ph + psi) + ops.ht[static_cast<std::size_t>(s)]);
      const double T = adp.at(ops.H[static_cast<std::size_t>(s)]);
      double sn, cs;
      ::sincos(omega, &sn, &cs);
      const double C = cs * T, S = sn * T;
      const dvec3 v = mat_vec(Ms, mom.Mr);
      dvec3 zr{}, zi{}, zpr{}, zpi{};
      // General case z = T (v - i sigma u) exp(i omega), with v and u the rotated real and
      // imaginary moments. Its derivative with respect to omega is i z, which explains zpr = -zi
      // and zpi = zr.
      if (mode == centre_mode::acentric) {
        const dvec3 u = mat_vec(Ms, mom.Mi);
        for (int k = 0; k < 3; ++k) {
          zr[static_cast<std::size_t>(k)] = C * v[static_cast<std::size_t>(k)] + sigma * S * u[static_cast<std::size_t>(k)];
          zi[static_cast<std::size_t>(k)] = S * v[static_cast<std::size_t>(k)] - sigma * C * u[static_cast<std::size_t>(k)];
        }
        zpr = {-zi[0], -zi[1], -zi[2]};
        zpi = zr;
      } else if (mode == centre_mode::cosine_pairs) {
        // The pair sum is real and uses the real moment only; Mi does not enter in either of the
        // paired modes.
        for (int k = 0; k < 3; ++k) {
          zr[static_cast<std::size_t>(k)] = 2.0 * C * v[static_cast<std::size_t>(k)];
          zpr[static_cast<std::size_t>(k)] = -2.0 * S * v[static_cast<std::size_t>(k)];
        }
      } else {
        for (int k = 0; k < 3; ++k) {
          zi[static_cast<std::size_t>(k)] = 2.0 * S * v[static_cast<std::size_t>(k)];
          zpi[static_cast<std::size_t>(k)] = 2.0 * C * v[static_cast<std::size_t>(k)];
        }
      }
      for (int k = 0; k < 3; ++k) {
        Zr[static_cast<std::size_t>(k)] += zr[static_cast<std::size_t>(k)];
        Zi[static_cast<std::size_t>(k)] += zi[static_cast<std::size_t>(k)];
      }
      if (!derivs) continue;
      if (want_phase)
        for (int k = 0; k < 3; ++k) {
          Zpr[static_cast<std::size_t>(k)] += zpr[static_cast<std::size_t>(k)];
          Zpi[static_cast<std::size_t>(k)] += zpi[static_cast<std::size_t>(k)];
        }
      // omega depends on coordinate n through the rotated index, so each operator's phase
      // derivative is weighted by its own index before summing. The factor 2 pi follows after the
      // loop.
      for (int n = 0; n < ncoord; ++n) {
        const double hn = q[static_cast<std::size_t>(coord[static_cast<std::size_t>(n)] - 1)];
        for (int k = 0; k < 3; ++k) {
          Zxr[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)] += hn * zpr[static_cast<std::size_t>(k)];
          Zxi[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)] += hn * zpi[static_cast<std::size_t>(k)];
        }
      }
      // F is linear in the moment, so these two matrices, summed once, serve all refined moment
      // columns (up to six) without another pass over the operators.
      if (want_ab)
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b) {
            A[a][b] += C * Ms[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
            B[a][b] += S * Ms[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
          }
    }

    const double ew = t.eta * w;
    for (int k = 0; k < 3; ++k) {
      Fr[static_cast<std::size_t>(k)] += ew * Zr[static_cast<std::size_t>(k)];
      Fi[static_cast<std::size_t>(k)] += ew * Zi[static_cast<std::size_t>(k)];
    }
    if (!derivs) continue;

    // The slot at nd is filled provisionally: nd advances only if the atom has refined columns,
    // otherwise the next atom takes the same slot. Setting n to 0 discards what an earlier
    // reflection left in the reused buffer.
    atom_derivatives& ad = dwork[static_cast<std::size_t>(nd)];
    ad.atom = j;
    ad.n = 0;
    auto scaled = [](column_derivative& d, double f, const dvec3& r, const dvec3& im) {
      for (int k = 0; k < 3; ++k) {
        d.dFr[static_cast<std::size_t>(k)] = f * r[static_cast<std::size_t>(k)];
        d.dFi[static_cast<std::size_t>(k)] = f * im[static_cast<std::size_t>(k)];
      }
    };
    for (int n = 0; n < ncoord; ++n)
      scaled(ad.add(coord[static_cast<std::size_t>(n)]), ew * twopi, Zxr[static_cast<std::size_t>(n)],
             Zxi[static_cast<std::size_t>(n)]);
    // The factor exp(-Biso s2) differentiates to -s2 times the atom's contribution.
    if (prm[4].number != 0) scaled(ad.add(4), -t.s2 * ew, Zr, Zi);
    if (prm[5].number != 0) scaled(ad.add(5), t.eta * w0, Zr, Zi);
    for (int n = 0; n < mom.ncol; ++n) {
      const moment_column& mc = mom.cols[static_cast<std::size_t>(n)];
      column_derivative& d = ad.add(mc.column);
      for (int a = 0; a < 3; ++a) {
        double ar = 0, br = 0, ai = 0, bi = 0;
        for (int b = 0; b < 3; ++b) {
          ar += A[a][b] * mc.dMr[static_cast<std::size_t>(b)];
          br += B[a][b] * mc.dMr[static_cast<std::size_t>(b)];
          ai += A[a][b] * mc.dMi[static_cast<std::size_t>(b)];
          bi += B[a][b] * mc.dMi[static_cast<std::size_t>(b)];
        }
        // These are the acentric formulas for z with the moment replaced by its derivative: A
        // takes the place of C times the matrix and B that of S times the matrix. The paired modes
        // keep one part only, with the pair factor 2.
        if (mode == centre_mode::acentric) {
          d.dFr[static_cast<std::size_t>(a)] = ew * (ar + sigma * bi);
          d.dFi[static_cast<std::size_t>(a)] = ew * (br - sigma * ai);
        } else if (mode == centre_mode::cosine_pairs) {
          d.dFr[static_cast<std::size_t>(a)] = 2.0 * ew * ar;
        } else {
          d.dFi[static_cast<std::size_t>(a)] = 2.0 * ew * br;
        }
      }
    }
    // The factors are those that psi carries inside omega: 2 pi from cycles to radians, sigma, and
    // the reversal for an opposite reflection.
    if (want_phase) scaled(ad.add(12), ew * twopi * sigma * psi_sign, Zpr, Zpi);
    if (ad.n > 0) ++nd;
  }

  const double K = phase.sym_factor2;
  if (!call.derivatives) return static_cast<float>(perpendicular_intensity(t, Fr, Fi, t.imaginary_counted(), K));
  dvec3 Gr{}, Gi{};
  const double out = perpendicular_intensity(t, Fr, Fi, t.imaginary_counted(), K, &Gr, &Gi);
  // Must follow perpendicular_intensity, which fills Gr and Gi; only the nd slots completed for
  // this reflection are passed.
  add_derivatives(dwork.first(static_cast<std::size_t>(nd)), Gr, Gi, K);
  return static_cast<float>(out);
}

}  // namespace magnetic_detail

namespace {

namespace pp = pravon_params;
namespace md = magnetic_detail;
pp::refinement_state_type& rs = pp::refinement_state;

// The moment set-up of a commensurate phase, once per cycle: refined MagPh
// reduced, the moments in crystallographic components, the matrix table
// checked.
void commensurate_setup(int p, int ph, int nat, int offset) {
  pp::phase_state& phase = rs.phase[ph];
  md::check_magnetic_matrices(ph, nat, offset);
  const auto& cell = rs.phase_pattern[ph][p].cell_param;
  const md::dvec3 len = {cell[1], cell[2], cell[3]};
  const auto& O = phase.phase_cell.Orth_Cr_cel;
  for (int i = 1; i <= nat; ++i) {
    pp::atom_state& at = rs.atom[offset + i];
    auto& prm = at.atom_param;
    md::reduce_refined_phase(prm[12]);
    pp::mag_moment_type& mc = at.mag_moment_cache;
    // Negative Jbt: columns 6 to 8 are modulus, phi and theta of the real moment, and 9 to 11
    // those of the imaginary one. Otherwise the same columns are already components along the
    // crystal axes and are copied.
    if (phase.Jbt < 0) {
      for (int part = 0; part < 2; ++part) {
        const double m = prm[static_cast<std::size_t>(6 + 3 * part)].value;
        const double phi = prm[static_cast<std::size_t>(7 + 3 * part)].value;
        const double theta = prm[static_cast<std::size_t>(8 + 3 * part)].value;
        auto& M = part == 0 ? mc.Mr : mc.Mi;
        auto& d = part == 0 ? mc.dMr : mc.dMi;
        M = md::crystal_components(len, O, md::spherical_vector(m, phi, theta));
        // The derivative with respect to the modulus is the unit vector, computed directly so that
        // it stays defined when the moment is zero.
        d[0] = md::crystal_components(len, O, md::spherical_vector(1.0, phi, theta));
        d[1] = md::crystal_components(len, O, md::spherical_dphi(m, phi, theta));
        d[2] = md::crystal_components(len, O, md::spherical_dtheta(m, phi, theta));
      }
    } else {
      for (int k = 0; k < 3; ++k) {
        mc.Mr[static_cast<std::size_t>(k)] = prm[static_cast<std::size_t>(6 + k)].value;
        mc.Mi[static_cast<std::size_t>(k)] = prm[static_cast<std::size_t>(9 + k)].value;
      }
    }
  }
  // Marks the cached moments as current. Until the flag returns to 0, later reflections reuse
  // them, so a change to columns 6 to 11 is not seen before then.
  phase.phase_cycle_flags = 1;
}

// The moments of every atom for the sum, with the derivative columns of the
// refined moment columns: spherical rows for a negative type code, component
// rows otherwise.
void gather_moments(int ph, int nat, int offset, bool derivatives, std::span<md::atom_moments> out) {
  const bool spherical = rs.phase[ph].Jbt < 0;
  for (int i = 1; i <= nat; ++i) {
    const pp::atom_state& at = rs.atom[offset + i];
    const pp::mag_moment_type& mc = at.mag_moment_cache;
    md::atom_moments& a = out[static_cast<std::size_t>(i - 1)];
    a.Mr = mc.Mr;
    a.Mi = mc.Mi;
    // Reset even without derivatives, since the buffer still holds the counts of an earlier
    // reflection.
    a.ncol = 0;
    if (!derivatives) continue;
    for (int col = 6; col <= 11; ++col) {
      if (at.atom_param(col).number == 0) continue;
      md::moment_column& c = a.cols[static_cast<std::size_t>(a.ncol++)];
      // Cleared because the slot is reused: a column changes either dMr or dMi, and the other must
      // be zero.
      c = md::moment_column{};
      c.column = col;
      const bool imaginary = col >= 9;
      // Position within the triple: column 10 is imaginary with k = 1, its phi or y component.
      const int k = (col - 6) % 3;
      md::rvec3& target = imaginary ? c.dMi : c.dMr;
      if (spherical)
        target = (imaginary ? mc.dMi : mc.dMr)[static_cast<std::size_t>(k)];
      else
        target[static_cast<std::size_t>(k)] = 1.0f;
    }
  }
}

// The set-up must come first, since gather_moments reads the cache it fills. With tabulated form
// factors no derivatives are computed, whatever the refinement state.
void commensurate(int p, int r, int ph, int nops, int nat, int offset, int cen, const std::array<float, 3>& h,
                  float s2, float& value, bool opposite, bool table, int n) {
  if (rs.phase[ph].phase_cycle_flags == 0) commensurate_setup(p, ph, nat, offset);
  const md::commensurate_call call{p, r, ph, nops, nat, offset, opposite, !table && md::derivatives_wanted(), table, n};
  const md::reflection_terms t = md::reflection_terms_of(p, r, ph, cen, h, s2, opposite, false);
  std::span<md::atom_moments> moments = md::moment_work(nat);
  gather_moments(ph, nat, offset, call.derivatives, moments);
  value = md::commensurate_intensity(call, t, moments);
}

}  // namespace

// A null opposite means the reflection itself, the same as a pointer to 0.
void calmag(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
            const std::array<float, 3>& h, float s2, float& value, const int* opposite) {
  commensurate(pattern, reflection, phase, nops, nat, offset, cen, h, s2, value, opposite && *opposite != 0, false,
               0);
}

// Takes the form factors from the table Y, stored from the highest reflection downwards in blocks
// of nat rows. With nat = 3 and highest = 10, reflection 10 uses rows 1 to 3 and reflection 9 rows
// 4 to 6.
void calmag_nd(int pattern, int highest, int reflection, int phase, int nops, int nat, int offset, int cen,
               const std::array<float, 3>& h, float s2, float& value, const int* opposite) {
  commensurate(pattern, reflection, phase, nops, nat, offset, cen, h, s2, value, opposite && *opposite != 0, true,
               highest);
}
