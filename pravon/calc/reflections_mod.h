// reflections_mod: the powder reflection lists of the refinement program and
// the intensity corrections of a reflection.
//
// - genera (generated from the phase's cell and symmetry) and reflec (read
//   from the phase's .hkl file) append one phase's block to a pattern's list;
//   sort orders a block, or the whole pattern, by position with every
//   per-reflection column.
// - The entry set-up (position, then completion) fills one entry of a list.
// - lpabs, corrections, loren, corr_int: constant-wavelength corrections;
//   tof_corr, correctof, correct_en: time of flight and energy.
//
// The list of pattern p lives in the reflection arrays of pravon_params,
// indexed (entry, p): the block of phase ph follows the n_refl entries of the
// lower-numbered phases. Routines stop the run through pravon_inout::stop_cond
// with the program's own texts.
#pragma once

#include <array>

#include "fmicro.h"

namespace reflections_mod {

using rvec3 = std::array<float, 3>;
using metric_type = micro_structure_mod::metric_type;

// ------------------------------------------------------------ packed code
// IREFS = s ((((8 q + w) 256 + h + 128) 256 + k + 128) 256 + l + 128), with
// q = phase and s = +1 for phases 1..8, q = phase - 8 and s = -1 for 9..16;
// w the wavelength index, h, k, l in -128..127.
int pack_code(int phase, int w, int h, int k, int l);
struct reflection_code {
  int phase = 0, w = 0, h = 0, k = 0, l = 0;
};
reflection_code unpack_code(int code);

// ------------------------------------------------------------------ lists
// The phase's generated block of the pattern's list (max_reflections =
// MaxREFLT), its n_refl, and the listing lines; the block is ordered.
void genera(int pattern, int max_reflections, int phase);
// The phase's block read from its .hkl file (openfile code 6, unit 15).
void reflec(int pattern, int max_reflections, int phase);
// Orders the block of the phase (1..Nph), or with phase 1000 every phase's
// reflections of the pattern as one block, by position (REFS column 2),
// stably, moving every per-reflection column that holds data (not FOBS and
// SIGM, which are filled later).
void sort(int pattern, int capacity, int phase);

// ---------------------------------------------------------- entry set-up
// What one list build of a phase in a pattern shares between its entries.
struct list_setup {
  int pattern = 0, phase = 0, max_reflections = 0;
  bool read_list = false;  // the list comes from a file
  int atom_offset = 0;     // atoms of the phases before
  int special_offset = 0;  // m0: special reflections of the phases before
  int first = 0;           // o: entries of the phases before
  float step = 0.0f;       // mean step of the pattern
  float volume = 0.0f;     // cell volume of the phase in the pattern
  float density = 0.0f;    // density factor D
  float zero0 = 0.0f;      // instrumental plus refined zero
  float x_min = 0.0f, x_max = 0.0f;
  // Time of flight: instrumental plus phase values of the profile terms.
  float sig2 = 0, sig1 = 0, sig0 = 0, gam2 = 0, gam1 = 0, gam0 = 0;
  float alph0 = 0, beta0 = 0, alph1 = 0, beta1 = 0;
  float alph0t = 0, beta0t = 0, alph1t = 0, beta1t = 0, lstr = 0;
};
// The offsets, mean step, zero and time-of-flight totals; stops the run for
// an X unit outside 0..4 and for profile function 7 in the units Q and 1/d.
list_setup prepare_list(int pattern, int max_reflections, int phase, bool read_list);

// The position of a candidate entry (wavelength index w, scattering vector h,
// s = sin(theta)/lambda of h).
struct entry_position {
  bool valid = true;  // false: the wavelength cannot reach it (2theta units)
  float X = 0.0f;     // full position, for the range test
  float X0 = 0.0f;    // REFS column 2
  float shift = 0.0f;
  float sin2 = 0.0f, sint = 0.0f, cost = 0.0f, tan2 = 0.0f, tant = 0.0f;  // 2theta units
  float d = 0.0f, d2 = 0.0f;                                              // other units
  float nx = 0.0f;       // time of flight, Npr 10: weight of the epithermal branch
  float density = 0.0f;  // density term of the profile-matching start
};
entry_position position(const list_setup& ls, int n, int w, const rvec3& h, float s);
// Fills entry n (MLT and IHKL already set): the columns of the set-up and, for
// a generated profile-matching phase, FF. Returns the Lorentz-polarisation and
// absorption factor LPabs.
float complete(const list_setup& ls, int n, int w, const rvec3& h, float s, const entry_position& pos);
// The layer factor of reflection h of phase ph in REFS column 3 (the layer
// order for a reflection on the layer axis whose index it divides, else 1).
float layer_factor(int ph, const rvec3& h);
// The profile point of X (1..NPTS).
int point_of(int pattern, float x);

// ------------------------------------------------------------ corrections
// The fixed factor of a reflection: Lorentz, polarisation, absorption,
// illumination, stacked layers and the correction file (2theta units; time of
// flight: tof_corr with d in sin2 and the time of flight in two_theta; energy:
// d^2 with d in sin2; Q and 1/d: the 2theta branch at the angle of lambda1
// with d in sin2, 1 when lambda1 cannot reach the reflection).
void lpabs(int phase, int pattern, float sin2, float sint, float cost, float two_theta, float& result);
// The parameter-dependent factor of a 2theta reflection: preferred
// orientation, surface roughness, overall temperature factor and wavelength
// weight. ss = 1/d^2, s2 = ss/4, h the real indices, M the reciprocal metric,
// sin2 = sin^2(theta). fsq is multiplied in place; CORR(nref, pattern) is set;
// with deriv_flag 1 (and refined parameters) DERIV is scaled and the
// correction's own derivatives are added.
void corrections(int pattern, int w, int nref, int phase, float ss, float s2, const rvec3& h,
                 const metric_type& M, float sin2, float& fsq, int deriv_flag);
// The Lorentz-polarisation-absorption factor of powder cluster intensities.
void loren(int jtyp, float K, float P, float muR, float x, float cost, float& result);
// The correction file's factor at X.
void corr_int(int pattern, float X, float& result);
// The fixed time-of-flight factor d^4 sin(theta_B), times the file factor.
void tof_corr(int pattern, float d, float tof, float& result);
// The parameter-dependent factors of time-of-flight and energy reflections.
void correctof(int pattern, int nref, int phase, float ss, float s2, const rvec3& h,
               const metric_type& M, float& fsq, int deriv_flag);
void correct_en(int pattern, int nref, int phase, float ss, float s2, const rvec3& h,
                const metric_type& M, float& fsq, int deriv_flag);

// ------------------------------------------------ integrated intensities
// The integrated-intensity file (.int) of the phase in the pattern: its
// reflections stored from the top of the pattern's reflection arrays down
// (the j-th of phase ph at MaxREFLT - (n_int_refl of phases 1..ph-1) - j + 1),
// the per-phase data kind, sums and wavelength, and the listing lines. Stops
// the run on a file it cannot read, naming the line.
void read_integ_hkl(int pattern, int phase);
// The single-crystal list of the phase for a run of kind Cry = 4 (no
// observations), generated from its cell and group in the sin(theta)/lambda
// range of pattern 1 and placed like an integrated-intensity file of the
// phase. ub: the orientation matrix (nullptr when none).
void sx_genera(int capacity, int phase, const std::array<std::array<float, 3>, 3>* ub = nullptr);

// The calculated values of the integrated-data phases of the pattern, their
// corrections and the normal-equation terms of their observations (one
// rank-one update per observation). Returns 0.
int calc_integ_intens(int pattern, int n_refined);
// The same without derivatives; scale_ratio(ph) receives the ratio of the
// observed to the calculated sum of each phase (0 when nothing is calculated).
int calc_integ_intens_nd(int pattern, std::array<float, 17>& scale_ratio);
// Values and corrections only, through the routines without derivatives
// (Cry = 4 runs).
int calc_integ_intens_ndev(int pattern);
// The calculated value of reflection r of the phase by its kind Jbt (0 for a
// kind that has none).
void integ_seljbt(int pattern, int r, int phase, int nsym, int nat, int offset, int cen,
                  const std::array<int, 3>& hkl, const rvec3& h, float s2, float& value);
// CORR(r, pattern): the time-of-flight factor, the cluster factor or the
// extinction of the phase's model at wavelength lambda, with the extinction
// parameters' derivatives (DERIV, times FF/CORR).
void correct_int(int pattern, int r, int phase, const rvec3& h, float s2, float lambda);
// The second-order (half-wavelength) companion of integrated reflection r:
// its calculated value and correction (kept in storage of their own).
float& half_lambda_ff(int r, int pattern);
float& half_lambda_corr(int r, int pattern);

// The agreement factors and chi-squared of the phase's integrated data;
// mode 1 also writes the reflection listings, the profile file of the
// phase, the bad-reflection file and the Fourier lines. Returns 0.
int integ_output(int pattern, int phase, int mode);
// The simulated single-crystal intensities of the phase as an .int file
// (job name + ".int", unit 15).
void write_hkl_sx(int phase, int pattern);
// Merges the symmetry-equivalent reflections of the Fourier file on unit
// (h k l Fc phi Fo sigma s lines) with the phase's group: the .mrg listing
// and the merged Fourier file.
void merge_reflections(int unit, int phase);
// The work data of the integrated-intensity code kept between calls (the
// running maxima of |delta/sigma|, the Friedel switch of the merge, the
// half-wavelength companions), cleared with the defaults of every run.
void reset_integrated_work();
// The peak-cluster file of the phase (job + phase [+ "_" pattern] + ".int")
// from the n entries the end-of-run driver prepared in FHASEN, FOBS, SIGM.
void intensity_clusters(int n, int phase, int pattern);

}  // namespace reflections_mod
