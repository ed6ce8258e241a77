// structure_factors_mod: what the structure-factor routines share inside the
// module.
//
// Every routine reduces a reflection to per-atom sums over its operators (and
// cells): with T the displacement factor, phi the phase and g = gr + i gi the
// model factor (1 for a plain atom) of each term,
//   c = sum T gr cos(phi)   s = sum T gr sin(phi)
//   c' = sum T gi cos(phi)  s' = sum T gi sin(phi)
// and the atom's weights w = T_iso f Occ, v = T_iso f'' Occ (w0, v0 without
// Occ), so that F(h) = sum_atoms (w + i v)((c - s') + i(c' + s)) and F(-h)
// (every phase negated, g kept) is sum (w + i v)((c + s') + i(c' - s)).
// With the phase sums a1 = sum(w c - v c'), a2 = sum(w s' + v s),
// b1 = sum(w c' + v c), b2 = sum(w s - v s'):
//   F(h) = (a1 - a2) + i(b1 + b2),  (|F(h)|^2 + |F(-h)|^2)/2 = a1^2 + a2^2 + b1^2 + b2^2.
// The derivative of either form with respect to a slot of one atom is a
// linear form in that atom's d(c), d(s), d(c'), d(s'), d(w), d(v), whose six
// coefficients finish_reflection computes once per atom.
#pragma once

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "TSLB_symmetry.h"
#include "pravon_params.h"

namespace structure_factors_mod::detail {

// The sums of one atom and, for each of its refined slots other than Biso and
// Occ, the derivatives of (c, s, c', s') with respect to the slot.
struct atom_sums {
  int atom = 0;
  float w = 0, v = 0, w0 = 0, v0 = 0;
  double c = 0, s = 0, cp = 0, sp = 0;
  int nslots = 0;
  std::array<int, pravon_params::NAT_P> slot{};
  std::array<std::array<double, 4>, pravon_params::NAT_P> d{};
  void clear_sums(int a) {
    atom = a;
    c = s = cp = sp = 0;
    nslots = 0;
  }
  // Adds slot k to the list with zero sums; returns its row.
  std::array<double, 4>& add_slot(int k) {
    slot[static_cast<std::size_t>(nslots)] = k;
    auto& row = d[static_cast<std::size_t>(nslots++)];
    row = {0, 0, 0, 0};
    return row;
  }
};

// The atom's weights w, v (and without Occ w0, v0) for the pattern: its
// isotropic factor times its scatterer (scatterer()) times its Occ.
void atom_weights(atom_sums& as, int pattern, float s2, bool tabulated_allowed);
// The start of atom a in a reflection's sums: its sums cleared, its weights set.
inline void start_atom(atom_sums& as, int a, int pattern, float s2, bool tabulated_allowed) {
  as.clear_sums(a);
  atom_weights(as, pattern, s2, tabulated_allowed);
}

// The anisotropic factor of an atom: exp(-(b11 H1 + b22 H2 + b33 H3 + 2(b12
// H4 + b13 H5 + b23 H6))) of the products H of its rotated indices, rounded
// to single precision; 1 for an atom without betas.
struct displacement_factor {
  std::array<float, 6> beta{};
  bool aniso = false;
  explicit displacement_factor(const pravon_params::atom_state& at);
  float at(const std::array<float, 6>& H) const {
    if (!aniso) return 1.0f;
    return std::exp(-(beta[0] * H[0] + beta[1] * H[1] + beta[2] * H[2] +
                      2.0f * (beta[3] * H[3] + beta[4] * H[4] + beta[5] * H[5])));
  }
};

// The refined coordinate slots (1-3) and, for N_t >= 2, beta slots (13-18)
// of an atom, added to its rows in that order; their counts out.
struct structural_slots {
  int ncoord = 0, nbeta = 0;
  std::array<int, 3> coord{};
  std::array<int, 6> beta{};
};
structural_slots add_structural_slots(atom_sums& as);

// h R, h t and the six products of h R for the operators 1..nops of the
// phase's table (arrays of at least nops entries).
void rotate_indices(const pravon_params::phase_state& phase, int nops, const std::array<float, 3>& h,
                    std::array<float, 3>* hr, float* ht, std::array<float, 6>* H);

// Per-call work, kept between calls (grown, never shrunk).
std::vector<atom_sums>& atom_work(int nat);

// How a routine finishes a reflection.
struct finish_options {
  int pattern = 0, reflection = 0, phase = 0;
  // The stored contribution (Irf 3 or -4): m A, m B of ASFA, BSFA are divided
  // by m and added to a1 (real part) and to b1 (stfac: the anomalous cosine
  // sum Vc) or b2 (stfac_a and mod_stfac: the sine sum Ws).
  bool stored_imag_in_b1 = true;
  // Phase angle: wanted, and the moduli below which u (the sine) and the
  // angle are taken as 0.
  bool phase_angle = false;
  double q_sine = 1.0e-5, q_angle = 1.0e-6;
  double scale = 1.0;  // m^2, or 1
  bool derivatives = false;
  float s2 = 0;
};
// The phase sums, ASFA/BSFA, PHASEN, F^2 (times scale) and the derivatives of
// every atom's refined slots into DERIV (times the slot's multiplier).
float finish_reflection(std::span<const atom_sums> atoms, const finish_options& o);

// Operator s (1-based) of the phase's operator table phase_symop: its
// rotation sign(num) standard_rotations(|num|) and its translation.
struct table_operator {
  crystallographic_symmetry::imat3 rot{};
  std::array<float, 3> tr{};
};
table_operator phase_operator(const pravon_params::phase_state& phase, int s);
// sign(num) standard_rotations(|num|); the zero matrix for |num| outside 1..36.
crystallographic_symmetry::imat3 signed_rotation(int num);

// Reduces a phase argument (in cycles) to (-1, 1) before it becomes an angle
// (truncation, not floor: it needs no library call).
inline float cycles_to_radians(double cycles) {
  const double f = cycles - static_cast<double>(static_cast<long long>(cycles));
  return static_cast<float>(6.283185307179586 * f);
}

// f and f'' of a scatterer: species > 0 (four Gaussians or the tabulated
// curve when allowed, plus Dfp; Dfpp), else the unit scatterer.
void scatterer(int pattern, int species, float s2, bool tabulated_allowed, float& f, float& fpp);
bool tabulated(int pattern, int species);

// The chemical form factor of species |s| with its Dfp (models).
float chemical_factor(int pattern, int species, float s2);

// Clears the per-phase set-up of the modulated structure factor.
void reset_modulated();

}  // namespace structure_factors_mod::detail
