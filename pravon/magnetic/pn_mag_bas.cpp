// pn_mag: the magnetic structure factor of moments expanded in basis functions
// of irreducible representations (calmag_bas, calmag_basnd).
#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

#include "fortio.h"
#include "pn_mag.h"
#include "pn_mag_detail.h"
#include "pravon_inout.h"

namespace {

namespace pp = pravon_params;
namespace md = magnetic_detail;
pp::refinement_state_type& rs = pp::refinement_state;
using cplx = std::complex<double>;
using cvec3 = std::array<cplx, 3>;

// Coefficients C1..C9: atom columns 6..11 and 13..15.
constexpr int max_coefficients = 9;
// Column 12 holds the magnetic phase, so the coefficients skip it: b = 6 gives column 11 and b = 7
// gives column 13.
constexpr int coefficient_column(int b) { return b <= 6 ? 5 + b : 6 + b; }

// Shared by all calls and refilled by each one for its own H, so nothing in it carries over to the
// next reflection.
md::operator_terms ops;

// Representations of the phases before ph (the first slot of ph is this + 1).
int representation_offset(int ph) {
  int o = 0;
  // The magnitude of MagMat is the number of slots a phase takes: with MagMat -2 and 3 in phases 1
  // and 2, phase 3 has offset 5 and its representation 1 lies in slot 6.
  for (int k = 1; k < ph && k <= pp::NPHT; ++k) o += std::abs(rs.phase[k].MagMat);
  return o;
}

// Checks what basis() relies on when it indexes the basis-function table and the coefficient
// columns, and reduces the refined phases. basis() calls it before it reads any atom column.
void basis_setup(int ph, int nat, int offset) {
  pp::phase_state& phase = rs.phase[ph];
  if (phase.N_Bas > max_coefficients)
    pravon_inout::stop_cond(" => Phase " + fortio::edit("I2", ph) + ": " + std::to_string(phase.N_Bas) +
                                " basis functions per representation, but an atom holds at most " +
                                std::to_string(max_coefficients) + " coefficients (C1..C9)",
                            1);
  const int nreps = std::abs(phase.MagMat);
  const int first = representation_offset(ph);
  for (int i = 1; i <= nat; ++i) {
    pp::atom_state& at = rs.atom[offset + i];
    // Done before the N_t test, so atoms that are skipped below are reduced too. Dropping whole
    // cycles leaves the exponentials unchanged, because sigma is +1 or -1.
    md::reduce_refined_phase(at.atom_param[12]);
    if (at.N_t == 0 || at.N_t == 2) continue;
    const int g = at.Mag[0];
    // Two limits apply: the phase's own representations, and the size of the table shared by all
    // phases. A number above nreps would land in the slots of a later phase.
    if (g < 1 || g > nreps || first + g > pp::NIREPS)
      pravon_inout::stop_cond(" => Phase " + fortio::edit("I2", ph) + ", atom " + fortio::trim(at.label) +
                                  ": irreducible representation " + std::to_string(g) + " outside 1.." +
                                  std::to_string(nreps),
                              1);
  }
  // Set after the loop, once every atom has been through the checks; later calls skip the set-up
  // while it stays non-zero.
  phase.phase_cycle_flags = 1;
}

// The part of f z that enters F: whole for an acentric phase; with the
// implied centre the real part doubled (its images add the complex
// conjugate), or, when the centre carries time reversal -1, the imaginary
// part doubled (they subtract it).
void project(const cvec3& z, double f, md::centre_mode mode, md::dvec3& re, md::dvec3& im) {
  // With f = 0.5, cosine pairs give r = 1 and i = 0, since z + conj(z) = 2 Re z; sine pairs give r
  // = 0 and i = 1. The factor f may be negative, as for the derivative in column 4.
  const double r = mode == md::centre_mode::acentric ? f : mode == md::centre_mode::cosine_pairs ? 2.0 * f : 0.0;
  const double i = mode == md::centre_mode::acentric ? f : mode == md::centre_mode::sine_pairs ? 2.0 * f : 0.0;
  for (int k = 0; k < 3; ++k) {
    re[static_cast<std::size_t>(k)] = r * z[static_cast<std::size_t>(k)].real();
    im[static_cast<std::size_t>(k)] = i * z[static_cast<std::size_t>(k)].imag();
  }
}

// Sums the operators for each atom, weights and projects that sum into F, and stores the
// derivative vectors of the atom. DERIV is touched only after the last atom, because the gradients
// need the complete F. With table set, n is the table position and no derivatives are formed.
void basis(int p, int r, int ph, int nops, int nat, int offset, int cen, const std::array<float, 3>& h, float s2,
           float& value, bool table, int n) {
  pp::phase_state& phase = rs.phase[ph];
  if (phase.phase_cycle_flags == 0) basis_setup(ph, nat, offset);
  const md::reflection_terms t = md::reflection_terms_of(p, r, ph, cen, h, s2, false, false);
  const int nsym = std::clamp(nops, 0, pp::N_EQ);
  md::rotate_operators(phase, nsym, t.H, ops);
  const int nbas = std::clamp(phase.N_Bas, 0, max_coefficients);
  const int first = representation_offset(ph);
  const bool derivs = !table && md::derivatives_wanted();
  const double sigma = t.sigma;
  // One slot per atom is enough, as nd advances at most once per atom.
  std::span<md::atom_derivatives> dwork = md::derivative_work(nat);
  int nd = 0;
  md::dvec3 Fr{}, Fi{};

  for (int i = 1; i <= nat; ++i) {
    const int j = offset + i;
    const pp::atom_state& at = rs.atom[j];
    if (!md::contributes(at, phase, t.ihkl)) continue;
    const auto& prm = at.atom_param;
    // The clamp only keeps the index inside the table; whether the slot belongs to this phase is
    // tested in basis_setup.
    const int g = std::clamp(first + at.Mag[0], 1, pp::NIREPS);
    const double x = prm[1].value, y = prm[2].value, z = prm[3].value;
    const double psi = prm[12].value;

    // The scaled coefficients, with the factor i of the imaginary ones.
    fortio::one_based<cplx, max_coefficients> coef{};
    for (int b = 1; b <= nbas; ++b) {
      // The half factor eta enters Z here, through the coefficients. P is built without them, so
      // its derivative has to bring eta in separately.
      const double cb = t.eta * prm[static_cast<std::size_t>(coefficient_column(b))].value;
      coef(b) = phase.coef_im_flag(b) == 1 ? cplx(0.0, cb) : cplx(cb, 0.0);
    }
    // The table row counts atoms within the phase (i), not over all phases (j): nat = 4, n = 10, r
    // = 8, i = 3 reads row 11.
    const float f = table ? pp::Y(nat * (n - r) + i, 2)
                          : md::magnetic_form_factor(p, at.mag_ff_entry[p], t.s2, t.x);
    // w0 leaves out the occupancy, so the occupancy derivative needs no division and holds at zero
    // occupancy.
    double w0 = md::bohr_length * f * std::exp(-prm[4].value * t.s2);
    if (t.halve_w) w0 *= 0.5;
    const double w = w0 * prm[5].value;

    std::array<int, 3> coord{};
    int ncoord = 0;
    std::array<int, max_coefficients> refined_b{};
    int nb = 0;
    if (derivs) {
      for (int k = 1; k <= 3; ++k)
        if (prm[static_cast<std::size_t>(k)].number != 0) coord[static_cast<std::size_t>(ncoord++)] = k;
      for (int b = 1; b <= nbas; ++b)
        if (prm[static_cast<std::size_t>(coefficient_column(b))].number != 0) refined_b[static_cast<std::size_t>(nb++)] = b;
    }

    // Z = sum_s e^{i omega_s} m_s, Zx_n = sum_s H'_n e^{i omega_s} m_s, and
    // P_b = sum_s e^{i omega_s} gamma_b (BASR - i sigma BASI).
    cvec3 Z{};
    std::array<cvec3, 3> Zx{};
    std::array<cvec3, max_coefficients> P{};
    for (int s = 0; s < nsym; ++s) {
      const md::rvec3& q = ops.hr[static_cast<std::size_t>(s)];
      // The argument is in cycles, H R_s x + sigma psi + H t_s. Whole cycles are dropped before
      // the conversion, so 2.25 becomes pi/2.
      const double arg = md::cycles_to_angle(q[0] * x + q[1] * y + q[2] * z + sigma * psi + ops.ht[static_cast<std::size_t>(s)]);
      double sn, cs;
      ::sincos(arg, &sn, &cs);
      const cplx e(cs, sn);
      // The basis-function table counts operators from 1, the arrays of ops from 0.
      const auto& bv = rs.basis_vectors(s + 1)(g);
      cvec3 ms{};
      for (int b = 1; b <= nbas; ++b) {
        const auto& v = bv[static_cast<std::size_t>(b)];
        for (int k = 0; k < 3; ++k) {
          // Only the imaginary part of the basis function changes sign with sigma; the factor i of
          // an imaginary coefficient, held in coef, does not.
          const cplx unit(v[static_cast<std::size_t>(k)].real(), -sigma * v[static_cast<std::size_t>(k)].imag());
          ms[static_cast<std::size_t>(k)] += coef(b) * unit;
        }
      }
      for (int k = 0; k < 3; ++k) Z[static_cast<std::size_t>(k)] += e * ms[static_cast<std::size_t>(k)];
      if (!derivs) continue;
      for (int c = 0; c < ncoord; ++c) {
        // Differentiating the exponential by a coordinate brings down 2 pi i H'_n. Only H'_n
        // varies with the operator, so 2 pi i is applied once, after the loop.
        const double hn = q[static_cast<std::size_t>(coord[static_cast<std::size_t>(c)] - 1)];
        for (int k = 0; k < 3; ++k) Zx[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)] += hn * e * ms[static_cast<std::size_t>(k)];
      }
      for (int c = 0; c < nb; ++c) {
        const int b = refined_b[static_cast<std::size_t>(c)];
        const auto& v = bv[static_cast<std::size_t>(b)];
        // The coefficient's value is left out and only its factor 1 or i kept, so the derivative
        // does not vanish when C_b is 0.
        const cplx gamma = phase.coef_im_flag(b) == 1 ? cplx(0.0, 1.0) : cplx(1.0, 0.0);
        for (int k = 0; k < 3; ++k)
          P[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)] +=
              e * gamma * cplx(v[static_cast<std::size_t>(k)].real(), -sigma * v[static_cast<std::size_t>(k)].imag());
      }
    }

    md::dvec3 re{}, im{};
    // The projection is linear, so applying it once to the operator sum equals applying it to each
    // term.
    project(Z, w, t.centre, re, im);
    for (int k = 0; k < 3; ++k) {
      Fr[static_cast<std::size_t>(k)] += re[static_cast<std::size_t>(k)];
      Fi[static_cast<std::size_t>(k)] += im[static_cast<std::size_t>(k)];
    }
    if (!derivs) continue;

    // The slot is reused by the next atom when this one stores nothing. At most 15 columns are
    // added (3 coordinates, columns 4 and 5, 9 coefficients, column 12), within the 16 that
    // atom_derivatives holds.
    md::atom_derivatives& ad = dwork[static_cast<std::size_t>(nd)];
    ad.atom = j;
    // The work storage survives from earlier calls, so the count must be cleared before the first
    // add().
    ad.n = 0;
    const cplx iu(0.0, 1.0);
    // The factor i must go in before project(), which selects real or imaginary parts: i(a + ib) =
    // -b + ia, so with cosine pairs the derivative comes from the sine sums.
    auto times_i = [&](const cvec3& v) {
      cvec3 o;
      for (int k = 0; k < 3; ++k) o[static_cast<std::size_t>(k)] = iu * v[static_cast<std::size_t>(k)];
      return o;
    };
    for (int c = 0; c < ncoord; ++c) {
      md::column_derivative& d = ad.add(coord[static_cast<std::size_t>(c)]);
      project(times_i(Zx[static_cast<std::size_t>(c)]), md::twopi * w, t.centre, d.dFr, d.dFi);
    }
    if (prm[4].number != 0) {
      md::column_derivative& d = ad.add(4);
      project(Z, -t.s2 * w, t.centre, d.dFr, d.dFi);
    }
    if (prm[5].number != 0) {
      md::column_derivative& d = ad.add(5);
      project(Z, w0, t.centre, d.dFr, d.dFi);
    }
    for (int c = 0; c < nb; ++c) {
      md::column_derivative& d = ad.add(coefficient_column(refined_b[static_cast<std::size_t>(c)]));
      // P lacks the half factor that Z has through coef, hence eta here.
      project(P[static_cast<std::size_t>(c)], t.eta * w, t.centre, d.dFr, d.dFi);
    }
    if (prm[12].number != 0) {
      md::column_derivative& d = ad.add(12);
      // The sign sigma is the one psi carries in the exponent; without it the derivative would be
      // reversed for sigma = -1.
      project(times_i(Z), md::twopi * sigma * w, t.centre, d.dFr, d.dFi);
    }
    if (ad.n > 0) ++nd;
  }

  const double K = phase.sym_factor2;
  // False for cosine pairs, where project() has left Fi at zero.
  const bool imag = t.imaginary_counted();
  if (!derivs) {
    value = static_cast<float>(md::perpendicular_intensity(t, Fr, Fi, imag, K));
    return;
  }
  md::dvec3 Gr{}, Gi{};
  value = static_cast<float>(md::perpendicular_intensity(t, Fr, Fi, imag, K, &Gr, &Gi));
  // Only the first nd slots belong to this call; those behind may hold atoms of earlier ones. K is
  // passed again because the gradients come without it.
  md::add_derivatives(dwork.first(static_cast<std::size_t>(nd)), Gr, Gi, K);
}

}  // namespace

void calmag_bas(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
                const std::array<float, 3>& h, float s2, float& value) {
  basis(pattern, reflection, phase, nops, nat, offset, cen, h, s2, value, false, 0);
}

void calmag_basnd(int pattern, int highest, int reflection, int phase, int nops, int nat, int offset, int cen,
                  const std::array<float, 3>& h, float s2, float& value) {
  // The table flag also switches the derivatives off, so DERIV stays untouched even when
  // parameters are refined. Column 2 of Y must already hold the form factors for this table
  // position.
  basis(pattern, reflection, phase, nops, nat, offset, cen, h, s2, value, true, highest);
}
