// fxtal: the pieces of the refinement program's least-squares cycle that are
// procedures outside modules.
//
// - The normal equations: dp_inv inverts the normal matrix in place and
//   solves for the shifts; direct, esd and errorp turn a phase's refined
//   reciprocal-metric coefficients into the cell with standard deviations.
// - Restraints added to the normal equations: l_restrain (linear restraints
//   between parameters) and slack (distances, angles and moment magnitudes of
//   each phase, through distan2 and angle2).
// - The background of each cycle (cycle_background).
// - The shift rule: apply_shift moves one slot by its parameter's shift
//   within the limits of limite and records the parameter for the listings;
//   plimite lists the parameters that met a limit.
// - profile_param: the shifts, bounds, cell and report of the phase-and-
//   pattern slots of one phase in one pattern; mag_write: the shifts and
//   report of the magnetic slots of one phase.
//
// Everything works on the refinement state of pravon_params and writes the
// run's listing (unit 7), summary (unit 8) and refined-parameter file (unit
// 2, when Rpa > 0), which the run has opened. Fatal conditions end the run
// through pravon_inout::stop_cond. Arrays of six (cell, coefficients,
// covariance) count from 0: element 0 is a (or A), element 5 gamma (or F).
// Nothing is re-entrant.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "pravon_params.h"

// ------------------------------------------------------- normal equations
using real6 = std::array<float, 6>;
using matrix6 = std::array<std::array<float, 6>, 6>;

// Inverts the leading n x n block of a (symmetric, both triangles filled) in
// place and replaces the first n elements of b by the solution, working on a
// double-precision copy with row equilibration and partial pivoting (pivots
// compared in single precision; on a tie the earlier row keeps it). condition
// receives the estimate ||a||inf ||a^-1||inf. A pivot below 1.0e-37 ends the
// run (" Singular Matrix!! "). Returns 0.
int dp_inv(pravon_params::mat1<float>& a, pravon_params::vec1<float>& b, int n, float& condition);

// The cell a, b, c, alpha, beta, gamma of phase ph in pattern p from its
// metric coefficients (slots 6-11), and in the diagonal of covariance their
// standard deviations, from the variance-covariance matrix RJAC.
void direct(int pattern, matrix6& covariance, real6& cell, int phase);
// On entry coefficients holds A..F (1/d^2 = A h^2 + B k^2 + C l^2 + D kl +
// E hl + F hk) and covariance their covariance (times factor); on return
// coefficients holds the cell and the diagonal of covariance the standard
// deviations.
void esd(matrix6& covariance, real6& coefficients, float factor);
// sqrt(factor d^T C d), C symmetric given by its upper triangle; a negative
// form gives 0.
float errorp(const matrix6& covariance, const real6& derivatives, float factor);

// ------------------------------------------------------------- restraints
// Linear restraints 1..NLI and the soft restraints of every phase, weighted
// by chi2 / sigma^2, added to RJAC (upper triangle) and VX.
void l_restrain(float chi2);
void slack(float chi2);
using real3 = std::array<float, 3>;
// The distance of x1 and of x2 moved by the operator and translation of
// distance restraint j of phase ph, and the derivatives of distance^2 / 2
// with respect to the fractional coordinates of both atoms.
void distan2(const real3& x1, const real3& x2, float& distance, real3& d1, real3& d2, int phase, int restraint);
// The angle (degrees) at atom 2 between the directions to atoms 1 and 3 of
// angle restraint j of phase ph (atoms 2 and 3 moved by their operators), and
// its derivatives with respect to the three atoms' fractional coordinates.
void angle2(const real3& x1, const real3& x2, const real3& x3, float& angle, real3& d1, real3& d2, real3& d3,
            int phase, int restraint);

// -------------------------------------------------------- cycle background
// 1 when the background of pattern p is recomputed in each cycle: refined
// points, Nba 0, or Nba 1, 3, 4 given negative.
int background_recomputed(int pattern);
// Recomputes BK of pattern p from its background coefficients when its
// bkg_computed_in_cycle is set: refined interpolated points, the cosine
// series (Nba -4) or the polynomial, then the Debye-like terms (Nba -1) and
// the additional profiles (MORE 2 or 3). A polynomial with Bkpos = 0 stops
// the run.
void cycle_background(int pattern);

// --------------------------------------------------------------- shift rule
// shift_recorded(n), n = 0..MaxPARAM, of one cycle's shift application: 0
// until parameter n has been recorded in VALX, SVALX and DVX; 1 once a slot
// with a positive multiplier recorded it; 2 while only a slot with a
// negative multiplier has (the first one), which a later positive one
// replaces.
using recorded_flags = std::vector<int>;
// Records value, standard deviation and shift of parameter n from a slot
// with multiplier m under the rule above.
void record_parameter(int n, float multiplier, float value, float sigma, float shift, recorded_flags& shift_recorded);
// Applies one slot: shift = m VX(n) R and sigma = |m sqrt|RJAC(n,n)||
// (both 0 when the slot is not refined), through limite when Nre != 0 and
// n <= n_refined, and records the parameter. capped: the returned sigma is
// shown as 0.99999899 when it is 1 or more (SVALX keeps the true value).
void apply_shift(pravon_params::coded_value& slot, float relaxation, float& shift, float& sigma,
                 recorded_flags& shift_recorded, int& n_at_limit, bool capped = false);
// Applies a shift to a value of parameter n within its limits; count and
// JPOUT receive a limit event. Returns 0.
int limite(float& value, float shift, float multiplier, int n, int& count);
// Lists the parameters of JPOUT(1..count) that met a limit (.out, and .sum
// first when final is set). Returns 0.
int plimite(int final, int count, int n_refined);

// The statistics block of one kind of restraints of a phase in the cycle
// report: the texts of its five lines (heading, mean, SM, S2, Rms), the
// count, mean weighted square and r.m.s. deviation, and the width of the
// count (2 or 3); to .out when full_report, to .sum when final_report.
struct restraint_block_texts {
  std::string_view heading, mean, sm, s2, rms;
};
void write_restraint_statistics(const restraint_block_texts& texts, const pravon_params::restraint_statistics& st,
                                int count_width, int full_report, int final_report);

// --------------------------------------------------------- profile, magnetic
// The phase-and-pattern slots, propagation vectors and cell of phase ph in
// pattern p after a cycle, and their blocks of the report.
void profile_param(int pattern, int phase, int& n_at_limit, int full_report, int final_report,
                   recorded_flags& shift_recorded);
// The magnetic slots of the nat atoms of phase ph (after atom_offset others)
// and their blocks of the report. Returns 0.
int mag_write(int nat, int phase, int atom_offset, int& n_at_limit, int negative_magnetic, int full_report,
              int final_report, recorded_flags& shift_recorded);

// ------------------------------------------------- cycle, shifts and report
// The least-squares cycles of a run: up to NCY cycles over every active
// pattern and the integrated data, ending on convergence (then a final
// calculation with zero shifts), on the last cycle, on a finish request or on
// pattern simulation, each returning 0 with status as the caller left it. A
// singular normal matrix and a divergence (Dum = 2) end the program through
// stop_cond, with a nonzero exit status.
int iter(int& status, int& n_refined);
// The damping of oscillating shifts for one parameter: the shift s stays and
// becomes the stored one when |s| < 0.75 |p| or when it has the sign of p or
// when p = 0 (no history yet); otherwise it is halved and p is kept.
void damp_shift(float& shift, float& previous);
// Applies the shifts of one cycle to every refined quantity and writes the
// cycle report; status 123: convergence was reached in this cycle.
int outptr(int& cycle, int& status);
// The principal axes of one atom's displacement tensor in the listing: b holds
// its six betas times 10000 (B11 B22 B33 B12 B13 B23), then their deviations.
int rms_b(int& phase, const std::array<float, 12>& b);
