// What the magnetic structure factors share (pn_mag, pn_mag_bas, pnform,
// fout2, pn_mag_list): the terms of a reflection, the magnetic form factor,
// the conversion of moments to crystallographic components, the atom
// selection, the refusal of an unusable magnetic-matrix table, the
// perpendicular intensity with its gradients, and the sum over atoms and
// operators of the routines whose moments are transformed by magnetic
// matrices (calmag, calmag_nd, calmag_helix).
//
// Conventions of the sums. A structure-factor vector F = Fr + i Fi has
// components along the unit vectors of a, b, c. Each contributing atom
// leaves, for every refined column of its atom_param, the vectors dFr and
// dFi of that column; once F is complete, DERIV(number) += K (Gr dFr + Gi dFi)
// x multiplier, K = sym_factor2 (the squared lattice and centring factor of
// the phase), Gr and Gi the gradients of |F_perp|^2.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "pravon_params.h"

namespace magnetic_detail {

using rvec3 = std::array<float, 3>;
using dvec3 = std::array<double, 3>;
using rmat3 = std::array<std::array<float, 3>, 3>;

inline constexpr double twopi = 6.283185307179586;
inline constexpr double to_radians = 0.017453292519943295;
inline constexpr double bohr_length = 0.2696;  // 1e-12 cm per Bohr magneton

// An angle in radians from a phase in cycles, reduced to (-1, 1) cycles first.
inline double cycles_to_angle(double cycles) { return twopi * (cycles - static_cast<double>(static_cast<long long>(cycles))); }

// H R_s, H t_s and the six products of H R_s for the operators s = 1..nsym of
// the phase's table, operator 1 being the identity (H, 0).
struct operator_terms {
  std::array<rvec3, pravon_params::N_EQ> hr{};
  std::array<float, pravon_params::N_EQ> ht{};
  std::array<std::array<float, 6>, pravon_params::N_EQ> H{};
};
void rotate_operators(const pravon_params::phase_state& phase, int nsym, const rvec3& H, operator_terms& out);

// How the images of the implied centre (Cen = 2) enter: not at all (the
// operators list every image), as pairs summing to twice the cosine sums
// (real parts only, "c = 2"), or, for a combined phase whose implied centre
// carries time reversal -1, as pairs whose moments are opposite: twice the
// sine sums, in the imaginary part.
enum class centre_mode { acentric, cosine_pairs, sine_pairs };

// The terms of one reflection of a magnetic phase in a pattern.
struct reflection_terms {
  int ihkl = 0;       // the reflection's propagation vector (0: none)
  centre_mode centre = centre_mode::acentric;
  double eta = 1.0;   // half factor
  int sigma = -1;     // sign of the magnetic phases: +1 for satellites of -k
  bool halve_w = false;  // amplitudes halved (pairs in a combined phase)
  // Which parts of F enter the intensity.
  bool imaginary_counted() const { return centre != centre_mode::cosine_pairs; }
  dvec3 len{};        // a, b, c of the phase in the pattern
  double g12 = 0, g13 = 0, g23 = 0;  // cos(gamma), cos(beta), cos(alpha)
  rvec3 H{};          // the scattering vector (negated under the opposite flag)
  float s2 = 0.0f;
  float x = 0.0f;     // table abscissa 2000 sqrt(s2)
};
// The centring, eta and sigma of a reflection; the helical routine takes eta
// = 0.5 (helix set).
reflection_terms reflection_terms_of(int pattern, int reflection, int phase, int cen, const rvec3& H, float s2,
                                     bool opposite, bool helix);

// The <j0> form factor of the atom's magnetic entry in the pattern: the
// pattern's table (Nsc < 0 and the entry within |Nsc|) at x, else the seven
// coefficients A a B b C c D; the unit factor for an atom without entry.
float magnetic_form_factor(int pattern, int entry, float s2, float x);

// The atom takes part in the reflection: N_type neither 0 nor 2, and its Vek
// (0: every vector; v > 0: v; v < 0: |v| and its partner) matches ihkl.
bool contributes(const pravon_params::atom_state& atom, const pravon_params::phase_state& phase, int ihkl);

// Replaces a refined phase column (in cycles) by its fractional part, the
// sign kept.
void reduce_refined_phase(pravon_params::coded_value& column);

// Crystallographic components (along the unit vectors of a, b, c) of a
// Cartesian vector v of the phase's cell frame: diag(a, b, c) Orth_Cr_cel v.
rvec3 crystal_components(const dvec3& len, const rmat3& orth_cr, const dvec3& v);
// The Cartesian vector m (sin t cos p, sin t sin p, cos t) of a length and
// two angles in degrees, and its derivatives per degree.
dvec3 spherical_vector(double m, double phi_deg, double theta_deg);
dvec3 spherical_dphi(double m, double phi_deg, double theta_deg);
dvec3 spherical_dtheta(double m, double phi_deg, double theta_deg);
// The helix axes e1, e2 of Euler angles (chi, phi, theta) in degrees: the
// first two columns of Rz(phi) Ry(theta) Rz(chi), and their derivatives per
// degree of each angle: e[0] the vector, e[1..3] d/d(chi, phi, theta).
struct euler_pair {
  std::array<dvec3, 4> e1{}, e2{};
};
euler_pair euler_vectors(double chi_deg, double phi_deg, double theta_deg);
// The frame of a cone of axis angles phi, theta (degrees) in the files that
// show its moments: the polar unit vectors e_theta (u) and e_phi (v) at the
// axis, and the axis w.
struct cone_frame_type {
  dvec3 u{}, v{}, w{};
};
cone_frame_type cone_frame(double phi_deg, double theta_deg);
// s v, component by component.
inline dvec3 scaled(const dvec3& v, double s) { return {s * v[0], s * v[1], s * v[2]}; }

// Stops the run (stop_cond) when a contributing atom of the phase names a
// magnetic-matrix set outside 1..MagMat, or when a matrix of operators
// 1..Nsym and sets 1..MagMat has a code outside +-1..36 (it would have
// neither sign nor rotation).
void check_magnetic_matrices(int phase, int nat, int offset);

// |F_perp|^2 = |F|^2 - |F.e|^2 of the reflection, times K (sym_factor2), with
// Fi counted when imag; the gradients (without K) when asked for.
double perpendicular_intensity(const reflection_terms& t, const dvec3& Fr, const dvec3& Fi, bool imag, double K,
                               dvec3* Gr = nullptr, dvec3* Gi = nullptr);

// The derivatives of one atom's contribution for its refined columns.
struct column_derivative {
  int column = 0;
  dvec3 dFr{}, dFi{};
};
struct atom_derivatives {
  int atom = 0;  // number over all phases
  int n = 0;
  std::array<column_derivative, 16> d{};
  column_derivative& add(int column) {
    column_derivative& c = d[static_cast<std::size_t>(n++)];
    c = column_derivative{};
    c.column = column;
    return c;
  }
};
// Per-call work of nat atoms, kept between calls (grown, never shrunk).
std::span<atom_derivatives> derivative_work(int nat);
// DERIV(number) += K (Gr dFr + Gi dFi) x multiplier for every atom column.
void add_derivatives(std::span<const atom_derivatives> atoms, const dvec3& Gr, const dvec3& Gi, double K);

bool derivatives_wanted();

// ------------------------------------------------ the commensurate sum
// One atom's moments for the sum: the real and imaginary Fourier components
// in crystallographic components, and for each refined moment column the
// derivatives of both with respect to it.
struct moment_column {
  int column = 0;
  rvec3 dMr{}, dMi{};
};
struct atom_moments {
  rvec3 Mr{}, Mi{};
  int ncol = 0;
  std::array<moment_column, 6> cols{};
};
std::span<atom_moments> moment_work(int nat);

struct commensurate_call {
  int pattern = 0, reflection = 0, phase = 0, nsym = 0, nat = 0, offset = 0;
  bool opposite = false;
  bool derivatives = false;
  // Form factors from the table of set_formfactors (Y(Nat (n - r) + i, 2)).
  bool from_table = false;
  int table_n = 0;
};
// F = eta sum_j W_j sum_s M_s (Mr - i sigma Mi) T_s exp(i omega_s) over the
// contributing atoms (moments[i - 1] for atom i of the phase), the intensity,
// and the derivatives into DERIV.
float commensurate_intensity(const commensurate_call& call, const reflection_terms& t,
                             std::span<const atom_moments> moments);

}  // namespace magnetic_detail
