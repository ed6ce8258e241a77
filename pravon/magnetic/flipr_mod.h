// flipr_mod: flipping ratios of polarised-neutron single-crystal data, the
// aspherical magnetic form-factor models of their atoms and the radial
// integrals of those models.
//
// - Radial integrals <j_l(Q)> = int r^2 rho(r) j_l(Q r) dr of Slater,
//   hydrogen-like, s-p cross and tabulated radial densities, with their
//   derivatives by the exponent or the effective charge. Q is 4 pi sin(theta)/
//   lambda (1/angstrom). Result arrays are spans: element k (from 0) holds
//   order 2k; nothing is written past a span. Sums are carried in double
//   precision; factorials are reals (exact up to 22!).
// - Form-factor models of an atom (its type Typ: "DIPO", "QUAD", "HXAP"
//   single orbitals, "DISP" sp hybrid, "MULT" multipoles, "MPOL" radial
//   expansion) for the unit vector u of the scattering vector in the atom's
//   local frame. Derivatives are by atom_param position (ff_derivatives,
//   element 0 unused); an absent array is nullptr. The model procedures return
//   values without the magnetic scattering length 0.2696; mag_ffactor and
//   mpol_ffactor apply it.
// - Model parameters by position (atom_param), exponents in the atom's
//   magnetic model record mag_ff_model(Spc).slater(1..6):
//   DIPO 19 Occ, 20 A(11+), 21 A(11-), 22 Phi(11-), 23 A(10+), 24 Phi(10+),
//        25 Zeff;
//   QUAD 19 Occ, 20 A(22+), 21 A(22-), 22 Phi(22-), 23 A(21+), 24 Phi(21+),
//        25 A(21-), 26 Phi(21-), 27 A(20+), 28 Phi(20+), 29 Zeff;
//   HXAP 19 Occ, 20 A(33+), 21 A(33-), 22 Phi(33-), then A and Phi of 32+,
//        32-, 31+, 31-, 30+ in 23..32, 33 Zeff;
//   the first integer n selects the radial function: n < 0 Slater r^|n|
//   exp(-Zeff r), n > l hydrogen-like R_nl of charge Zeff, otherwise the
//   tabulated <j_L> of the atom's magnetic species (Zeff unused);
//   DISP 19 Occ, 20 A(11+), 21 A(11-), 22 Phi(11-), 23 A(10+), 24 Phi(10+),
//        25 A(00+), 26 Phi(00+), 27 Zeff(p), 28 Zeff(s); np = |n1|, ns =
//        |n2|, Slater functions when n1 < 0, hydrogen-like otherwise;
//   MULT 19 A(00+), 20 Zed(s1), 21 B(00+), 22 Zed(s2), 23-25 A(11-) A(10+)
//        A(11+), 26 Zed(1), 27-31 A(2m), 32 Zed(2), 33-39 A(3m), 40 Zed(3),
//        41-49 A(4m), 50 Zed(4) (within an order m runs from -l, sine kind, to
//        +l, cosine kind), powers ns1 ns2 n1 n2 n3 n4; a negative Zed switches
//        its term off;
//   MPOL 19-22 the coefficients of <j0>, <j2>, <j4>, <j6>.
//   Phases are in degrees (their derivatives per degree); the single-orbital
//   and hybrid models reduce each phase to (-360, 360) and store it back.
//   Amplitudes are normalised before use, and their derivatives refer to the
//   stored (unnormalised) amplitudes.
// - Messages go to the listing (unit 7) through io_messages::error_message:
//   those of a model once per atom and least-squares cycle, the run-wide
//   warnings once per run (reset_work starts a run afresh).
// Work storage is module data: nothing here is re-entrant.
#pragma once

#include <array>
#include <span>

#include "fortio_arrays.h"
#include "pravon_params.h"

namespace flipr_mod {

using rvec3 = std::array<float, 3>;
using ff_derivatives = fortio::one_based<float, pravon_params::NAT_P>;

// The magnetic scattering length of one Bohr magneton, 10^-12 cm.
inline constexpr float magnetic_length = 0.2696f;

// ------------------------------------------------------------ radial integrals
// n! as a real (1 for n <= 0), exact up to 22!.
double fact(int n);
// J(n, l, alpha, q) = int_0^inf r^(n+2) exp(-alpha r) j_l(q r) dr; 0 for n < -1,
// l < 0, l > n + 1, and for alpha = q = 0.
float int_slater_bessel(int n, int l, float alpha, float q);
// The normalised Slater function N r^n exp(-zeta r), N^2 = (2 zeta)^(2n+3) /
// (2n+2)!: <j_l> of its square for l = 0, 2, .., 2 floor(lmax/2) in ff and
// their zeta derivatives in dff. A zero exponent gives zeros (reported once).
void irj_slater(int n, int lmax, float zeta, float q, std::span<float> ff, std::span<float> dff);
// The hydrogen-like R_nl of effective charge zeff (in angstrom units):
// <j_L> of R_nl^2, L = 0, 2, .., 2 floor(lmax/2), and their zeff derivatives.
// n < l + 1 or zeff <= 0 stops the run.
void irj_hydrog(int n, int l, int lmax, float zeff, float q, std::span<float> ff, std::span<float> dff);
// The cross term <j1> = int r^2 R_n0 R_n1 j_1(q r) dr of R_n0 (charge zeff_s)
// and R_n1 (charge zeff_p) in ff[0]; its zeff_p and zeff_s derivatives in
// dff[0], dff[1]. n <= 1 or a charge <= 0 stops the run.
void irj_sp(int n, float zeff_p, float zeff_s, float q, std::span<float> ff, std::span<float> dff);
// <j0>, <j2>, <j4>, <j6> (as many as ff holds, at most four) of the magnetic
// species `entry` of pattern n_pat: A exp(-a s2) + B exp(-b s2) + C exp(-c s2)
// + D from its species_coef 7t+1..7t+7, every order after the first times
// s2. dff is cleared. An entry outside 1..16 gives zeros.
void irj_itb(int n_pat, int entry, float s2, std::span<float> ff, std::span<float> dff);

// --------------------------------------------------------- form-factor models
// The form factor of atom iat by its model keyword, times 0.2696, with the
// derivatives when both arrays are given (positions 19-32 that are not
// refined set to 0). A keyword without a model gives 0 and zero derivatives
// (reported once per run).
void mag_ffactor(int n_pat, int iat, float s2, const rvec3& u, float& ff_r, float& ff_i,
                 ff_derivatives* dff_r = nullptr, ff_derivatives* dff_i = nullptr);
void dipo_ffactor(int n_pat, int iat, float s2, const rvec3& u, float& ff_r, float& ff_i,
                  ff_derivatives* dff_r = nullptr, ff_derivatives* dff_i = nullptr);
void quad_ffactor(int n_pat, int iat, float s2, const rvec3& u, float& ff_r, float& ff_i,
                  ff_derivatives* dff_r = nullptr, ff_derivatives* dff_i = nullptr);
void hxap_ffactor(int n_pat, int iat, float s2, const rvec3& u, float& ff_r, float& ff_i,
                  ff_derivatives* dff_r = nullptr, ff_derivatives* dff_i = nullptr);
void disp_ffactor(int n_pat, int iat, float s2, const rvec3& u, float& ff_r, float& ff_i,
                  ff_derivatives* dff_r = nullptr, ff_derivatives* dff_i = nullptr);
void mult_ffactor(int n_pat, int iat, float s2, const rvec3& u, float& ff_r, float& ff_i,
                  ff_derivatives* dff_r = nullptr, ff_derivatives* dff_i = nullptr);
// MPOL: 0.2696 (C1 <j0> + C2 <j2> + C3 <j4> + C4 <j6>) of the magnetic species
// f of the pattern; derivatives at the refined positions 19-22.
void mpol_ffactor(int n_pat, int f, int iat, float s2, float& ff_r, float& ff_i,
                  ff_derivatives* dff_r = nullptr, ff_derivatives* dff_i = nullptr);

// ------------------------------------------------------------ flipping ratios
// The flipping ratio R = I+/I- of reflection `reflection` of phase `phase` in
// the pattern (arguments as the structure-factor routines: operators 1..nops
// of the phase's table, its nat atoms after `offset`, cen 1 with the sine
// terms, h the real indices, s2 = (sin(theta)/lambda)^2). Writes GGI, CCI
// (nuclear F), ASFA, BSFA (scaled magnetic F), PHASEN (when Fou != 0) and
// |F_M|^2 into the reflection's BK mirror (point MaxPOINT - MaxREFLT +
// reflection); adds the derivatives of R by the scale factors, Ext1-Ext6 and
// the form-factor coefficients into DERIV (times the whole multiplier) when
// parameters are refined and |Cry| < 2. A reflection whose I- vanishes is
// reported once on the listing, gets R = 1 and no derivatives.
void flipr(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen, const rvec3& h,
           float s2, float& value);
// The extinction factors y+, y-, y0 of the two spin states and of the
// spin-flip term for the phase's Ext-Model (1 Shelx-like isotropic, 2 and 3
// Becker-Coppens Gaussian and Lorentzian, 4 Shelx-like anisotropic; every y 1
// otherwise, for h = 0 and for data other than single-crystal), their
// derivatives by Ext1..Ext6, and dy_dfm = (dy+/dRe F_M, dy+/dIm F_M, dy-/dRe,
// dy-/dIm, dy0/dRe, dy0/dIm) for the scaled magnetic F_M.
void correct_fr(int pattern, int reflection, int phase, const rvec3& h, float s2, float fn_r, float fn_i,
                float fm_r, float fm_i, float& y_plus, float& y_minus, float& y_zero, std::array<float, 6>& dy_plus,
                std::array<float, 6>& dy_minus, std::array<float, 6>& dy_zero, std::array<float, 6>& dy_dfm);

// Forgets the module's work and the messages already given (a new run).
void reset_work();

}  // namespace flipr_mod
