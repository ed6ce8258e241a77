// pn_mag: the magnetic structure factors of commensurate phases (moments given
// directly, or through basis functions of irreducible representations), the
// magnetic reflection list written at the end of a run, and the moments of a
// spherical description in crystallographic components.
//
// The routines give, for one reflection r of pattern p, the squared magnetic
// structure factor of a phase, |F_perp|^2 = |F|^2 - |F.e|^2 times the
// phase's sym_factor2, in (1e-12 cm)^2 with the moments in Bohr magnetons
// (0.2696 per magneton). Their shared arguments: pattern, reflection, phase,
// the phase's Nsym, Nat, atom offset and Cen, H = h + k(IHKL) (reciprocal
// lattice units), s2 = (sin(theta)/lambda)^2, and the value out.
//  - calmag: moments as Fourier components, real (atom columns 6-8) and
//    imaginary (9-11), along the unit vectors of a, b, c (positive Jbt) or as
//    a length and two angles in degrees (negative Jbt: Rm Rphi Rtheta, Im
//    Iphi Itheta) in the Cartesian frame of the phase's cell; column 12 the
//    magnetic phase MagPh (cycles); 13-18 the betas. Each image of operator s
//    (set m = the atom's Mag) carries M = sign(c) standard_rotations(|c|), c
//    = mag_matrix(s)(m).num, and the phase mag_matrix(s)(m).Ph.
//    With Cen = 2 (and no time reversal -1 on the implied centre of a
//    combined phase) only the real part is formed, doubled; a combined phase
//    (|Jbt| 10, 15) then halves its amplitudes. The half factor is 0.5 for a
//    satellite of a vector not equivalent to its opposite (or Hel = 1), 1
//    for a reflection without vector. The optional last argument, when given
//    and non-zero, asks for -H with every MagPh negated (the opposite vector).
//  - calmag_bas (Isy = -2): moments sum_b C_b (BASR - i sigma BASI) of the
//    phase's basis functions (C1..C6 in columns 6-11, C7..C9 in 13-15, C_b
//    imaginary when coef_im_flag(b) = 1), representation slot = the
//    representations of the earlier phases + the atom's Mag. With Cen = 2
//    the real part is doubled as in calmag.
//  - calmag_nd, calmag_basnd: the same without derivatives, the form factor
//    of atom i read from Y(Nat (n - r) + i, 2), where set_formfactors left
//    it (n: the caller's table position).
// Derivatives (n_refined > 0 and |Cry| < 2): d(out)/d(column) times the
// column's whole multiplier is added to DERIV(its number), for every refined
// column of a contributing atom (columns 13-18 excepted). They are the
// derivatives of the value returned, also at zero occupancy or moment.
//
// The set-up runs at the first call for the phase while its
// phase_cycle_flags is 0, once per cycle: refined MagPh values are reduced to
// their fractional part, the moments of calmag are converted into
// crystallographic components (mag_moment_cache, from the cell of the
// pattern of that call and the phase's current Orth_Cr_cel), and the run
// stops, naming the phase, operator and set, on a magnetic-matrix code that
// is 0 or an atom set outside 1..MagMat (calmag and calmag_helix), or on a
// basis-function phase with more than nine basis functions or an atom whose
// representation is outside 1..Ireps (calmag_bas).
//
// Work storage is kept between calls (grown when a phase needs more): a call
// allocates nothing once the largest phase has been seen. Not re-entrant.
#pragma once

#include <array>

void calmag(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
            const std::array<float, 3>& h, float s2, float& value, const int* opposite = nullptr);
void calmag_nd(int pattern, int highest, int reflection, int phase, int nops, int nat, int offset, int cen,
               const std::array<float, 3>& h, float s2, float& value, const int* opposite = nullptr);
void calmag_bas(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
                const std::array<float, 3>& h, float s2, float& value);
void calmag_basnd(int pattern, int highest, int reflection, int phase, int nops, int nat, int offset, int cen,
                  const std::array<float, 3>& h, float s2, float& value);

// The magnetic reflection list of phase `phase` in pattern p (n reflections
// of all phases in the pattern's list), on the per-phase reflection file
// (openfile code 10): reflections of calculated F^2 >= 0.001 at one
// position with calculated values within 0.1 % merged into one line, their
// F^2 summed, and RF2 = 100 sum|F2obs - F2cal| / sum F2obs over the lines in
// the pattern's range and outside its excluded regions. Its work storage is
// its own: the pattern's arrays are left as they are.
void sortmag(int pattern, int n, int phase);

// The Fourier components of the moments of a phase given in spherical
// components, in crystallographic components (the cell of the phase in
// pattern p), on the listing: one line per atom with Rx Ry Rz Ix Iy Iz and
// MagPh as stored.
void print_magmon_cryst(int pattern, int phase, int offset);
