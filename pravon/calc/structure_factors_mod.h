// structure_factors_mod: nuclear and X-ray structure factors of one
// reflection of one phase in one pattern, with their derivatives; the
// form-factor models of atoms whose type is a model keyword; modulated
// (supercell) structure factors.
//
// The structure-factor routines share one argument list: pattern, reflection
// (the row of ASFA, BSFA, PHASEN), phase, number of operators (the phase's
// Nsym: its operator table phase_symop, each operator the signed number of
// its rotation in standard_rotations and a translation; with Cen = 2 the
// inversion-related half is left out), number of atoms
// (Nat), atom offset (atoms of the earlier phases), the phase's Cen (2: the
// inversion at the origin completes the operators), the reflection's indices
// as three reals (integer indices plus the propagation vector for
// satellites), s2 = (sin(theta)/lambda)^2, and F^2 out.
//  - stfac and stfac_a return F^2 times m^2 (sym_factor2, m = sym_factor:
//    lattice points times Cen) and store m A, m B in ASFA, BSFA (or, with Irf
//    3 or -4, add the stored m A, m B divided by m); mod_stfac returns the
//    F^2 of one basic cell of the supercell without m (its sums are divided
//    by the cells N and by Cen) and keeps the same ASFA convention.
//  - F^2 is the Friedel mean (|F(h)|^2 + |F(-h)|^2)/2, F(-h) changing the
//    sign of every phase but keeping f', f'' and the model factors; with
//    |Irf| = 4 and |int_data_kind| < 2 it is |F(h)|^2.
//  - PHASEN receives the phase of F(h) in [0, 2 pi) when the pattern's Fou is
//    set (stfac: or Rpa = -1).
//  - Derivatives, when n_refined != 0 and |Cry| < 2 (stfac_a: |Cry| != 2),
//    are the exact derivatives of the F^2 returned. For every refined slot
//    (number n != 0) the routines add dF^2/d(slot) times the slot's whole
//    multiplier to DERIV(n) (pravon_codes: the slot moves by its multiplier
//    times the parameter's shift). DERIV is added to, never cleared here.
//  Atom slots used: 1-3 x y z, 4 Biso, 5 Occ (with the site multiplicity),
//  13-18 beta11 beta22 beta33 beta12 beta13 beta23 (derivatives for N_t >= 2),
//  19-64 the model's parameters (form-factor atoms) or, in modulated phases,
//  the displacement waves (wave w in 19 + 7(w - 1) .. 25 + 7(w - 1): Rx Ry Rz
//  Ix Iy Iz in angstrom and the phase Ph in cycles).
//  Scatterers: ff_entry > 0 the pattern's species (four-Gaussian
//  coefficients plus Dfp, or a tabulated curve read by look_scatt::sfint at
//  2000 sqrt(s2), and Dfpp); 0 the unit scatterer (f = 1); < 0 a model atom
//  whose factor g = gr + i gi the model gives per operator, evaluated for the
//  rotated indices h' = h R.
// Work arrays are kept between calls (grown when a phase needs more), so a
// call allocates nothing once the largest phase has been seen. Not
// re-entrant.
#pragma once

#include <array>

#include "TSLB_symmetry.h"
#include "fortio_arrays.h"
#include "pravon_params.h"

namespace structure_factors_mod {

using rvec3 = std::array<float, 3>;
// The 36 rotations of the displacement (and magnetic) matrix codes: 1-24 the
// proper rotations of m-3m, 25-36 those of 6/mmm, each in the order of the
// general positions of Pm-3m (No. 221) and P6/mmm (No. 191) in International
// Tables Vol. A. A code c stands for sign(c) standard_rotations(|c|).
inline const std::array<crystallographic_symmetry::imat3, 36>& standard_rotations =
    crystallographic_symmetry::ref_rotations;

// ------------------------------------------------------ structure factors
void stfac(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen, const rvec3& h,
           float s2, float& f2);
// The reduced form for the fast paths (plain atoms with four-Gaussian
// species or scattering lengths, every operator, slots 1-18). Its stored
// contribution adds its imaginary part to the real-atom sine sum (Ws), where
// stfac adds it to the anomalous cosine sum (Vc), and its phase angle takes
// 1e-7 as the vanishing modulus. A phase holding unit-scatterer, tabulated or
// model atoms is computed by stfac.
void stfac_a(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen, const rvec3& h,
             float s2, float& f2);
// Modulated phases (Jbt +-15): the commensurate supercell of the phase's
// structural propagation vectors, each atom displaced in each cell by its
// displacement waves. The stored contribution adds to Wc and Ws.
void mod_stfac(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen, const rvec3& h,
               float s2, float& f2);

// Size of the supercell (N1, N2, N3) over the first nk propagation vectors of
// the phase: per component the least common multiple of the denominators q
// of the vectors' components. A component within 0.001 of an integer, and a
// vector that carries magnetic moments, gives 1; otherwise q is the
// denominator of the first fraction p/q (p = 1..500 outer, q = 2..1000
// inner) within 0.001 of |k|. A component with no such fraction, or a
// supercell of more than 2^31 - 1 cells, stops the run with a message naming
// the vector.
void determ_multiple_cell(int phase, int nk, std::array<int, 3>& n);
// Denominators found by the last call, per vector (1..48) and component.
extern fortio::one_based<std::array<int, 3>, pravon_params::N_EQ> cell_multiple;
// Fractional displacement of atom ia (number over all phases) of phase iph
// under operator isym in the cell at lattice translation (t1, t2, t3), from
// its waves (the phase's cell in pattern 1).
void determ_displacement(rvec3& u, int ia, int iph, int isym, int t1, int t2, int t3);

// ------------------------------------------------------ form-factor models
// Derivatives of a model factor with respect to atom slots 1..64 (index 0
// unused). An array that is given is cleared on entry and filled for the
// model's slots when derivatives are wanted (the sphere model: whenever it
// is given).
using slot_derivatives = fortio::one_based<float, pravon_params::NAT_P>;

// The model factor of atom `atom` (species < 0: -species gives the element's
// scattering data) for the rotated indices h: "SPHS" spherical shell, "ANOM"
// refinable f' and f'', "SPHE" homogeneous sphere, the magnetic objects
// ("MPOL" ... "MULT": g = 1), "SASH" (spher_ffactor), and every other
// keyword a shaped object (form_1, form_2): "ELLI", "CYLI", "PARA".
void form_factor(int pattern, int phase, int species, int atom, float s2, const rvec3& h, float& gr, float& gi,
                 slot_derivatives* dgr = nullptr, slot_derivatives* dgi = nullptr);
// Aspherical density in symmetry-adapted spherical harmonics ("SASH"): slot
// 19 radius, 20 population, 20 + j coefficient of harmonic j of the atom's
// harmonic set (sash_model(Spc)).
void spher_ffactor(int pattern, int phase, int species, int atom, float s2, const rvec3& h, float& gr,
                   float& gi, slot_derivatives* dgr = nullptr, slot_derivatives* dgi = nullptr);

// Shaped objects. Atoms 1..100 may be objects; each is set up (parameters
// copied, rotation matrix built, description written to the listing) at its
// first evaluation in a least-squares cycle (current_cycle).
struct form_object {
  int set = 0;
  float Phi = 0, Th = 0, Chi = 0;  // radians: slots 26, 27, 28
  std::array<float, 6> size{};     // slots 19..24 (R1 R2 R3 / Rint Rext Height / XL1 YL1 ZL1 XL2 YL2 ZL2)
  float eps = 0;                   // ELLI: axial ratio, slot 22
  std::array<float, 3> shell{};    // D.sh1..D.sh3: slots 29..31
  std::array<std::array<float, 3>, 3> M{};
};
inline constexpr int max_form_objects = 100;
extern fortio::one_based<form_object, max_form_objects> form_objects;
extern int form_objects_cycle;
// Sets atom `atom` up as an object (stops the run above 100).
void form_1(int atom);
// The amplitude F of object `atom` for the unit direction n of the
// scattering vector in the crystal's Cartesian frame and Q = 4 pi
// sin(theta)/lambda, with dF/d(slot) when dF is given.
float form_2(int atom, const rvec3& n, float q, slot_derivatives* dF);
// Amplitude of a homogeneous ellipsoid of revolution (1 at Q = 0):
// E(t) = 3 (sin t - t cos t)/t^3, t = Q R sqrt(eps^2 cos^2 + sin^2) of the
// polar angle of the scattering vector in the object frame (nz its cosine);
// dE/dt and dt/dR, dt/deps, dt/dnz on request.
float ellipsoide(float q, float r, float eps, float nz, float* dt_dr = nullptr, float* dt_deps = nullptr,
                 float* dt_dnz = nullptr, float* de_dt = nullptr);
// Amplitude of a box of half-lengths L: 8 Lx Ly Lz sinc(Q Lx nx) sinc(Q Ly
// ny) sinc(Q Lz nz) for the unit direction n in the object frame (1 when a
// length is below 1e-8), with dB/dL and dB/dn on request.
float parallelepiped(float q, const rvec3& len, const rvec3& n, rvec3* db_dl = nullptr, rvec3* db_dn = nullptr);

// The run's work data: the object set-ups and the per-phase set-up of the
// modulated structure factor (cleared at the defaults of a run).
void reset_work();
// Forgets the object set-ups, so that the next evaluation reads the slots
// again (the next cycle does this by itself).
void reset_form_objects();

}  // namespace structure_factors_mod
