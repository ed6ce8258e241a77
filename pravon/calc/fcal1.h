// The constant-wavelength profile procedures outside modules, and the parts
// of the pattern calculation that every data kind shares:
//
// - the peak shapes (profil, fabzp, prsvii, dpr4, deriv_pr7, deriv_pr12) and
//   the profile record prfx they share with the summations;
// - assignk: the reflections that reach each profile point (KR);
// - the pattern drivers calc_patterns_2theta, calc_patterns_tof and
//   calc_patterns_ed, one call per pattern and least-squares cycle;
// - the general constant-wavelength pair calcul (one reflection) and summat
//   (one point), whose background, residual and normal-equation steps the
//   other summations share;
// - sub_profile: the contribution file (.sub) of one phase in one pattern;
// - the background of a profile point (backa) and the Fourier filtering of
//   the background after each cycle (bac_filter).
//
// Everything works on the refinement state of pravon_params and on the
// module data below; nothing is re-entrant. Reflections and points are
// numbered from 1; the ring slot of reflection r is r mod MaxOVERL + 1.
// Stops go through pravon_inout::stop_cond with the program's texts.
#pragma once

#include <array>
#include <cstdint>

#include "fortio_arrays.h"
#include "pravon_params.h"

// ------------------------------------------------------ the profile record
// What the summation of one reflection at one point hands to the peak
// shapes; it keeps the values of the last reflection summed.
struct profile_record {
  int phase = 0;
  int asym_on = 0;          // 1 when the reflection lies at or below AsyLim
  float delta = 0.0f;       // x - pos (the point's residual after summat)
  float fwhm = 0.0f;        // H
  float fwhm_right = 0.0f;  // right FWHM of the split pseudo-Voigt (11)
  float log_slope = 0.0f;   // P = -d ln(Omega)/dt, t = (delta/H)^2
  float pv3_w1 = 0.0f, pv3_w2 = 0.0f, pv3_sep = 0.0f;  // profile 4
  float sl = 0.0f, dl = 0.0f;                           // S_L, D_L in effect
  float x = 0.0f;           // X of the point
  float pos = 0.0f;         // peak position
  // Profiles 7 and 12: dOmega/d(pos), dOmega/dH, dOmega/d(eta),
  // dOmega/d(S_L), dOmega/d(D_L).
  float d_pos = 0.0f, d_fwhm = 0.0f, d_eta = 0.0f, d_sl = 0.0f, d_dl = 0.0f;
  // Time-of-flight peaks (profiles 9, 10, 13).
  float alpha = 0.0f, beta = 0.0f, tof_fwhm = 0.0f, tof_eta = 0.0f, kappa = 0.0f, d = 0.0f;
};
extern profile_record prfx;

// The shape value of every phase and pattern (eta of the pseudo-Voigt
// codes, m of the Pearson VII) and the right-hand eta of profile 11, as the
// summation sets them before it calls profil: [phase][pattern].
using phase_pattern_reals = fortio::one_based<fortio::one_based<float, pravon_params::NPATT>, pravon_params::NPHT>;
extern phase_pattern_reals shape_value, shape_right;

// The Pearson VII constants of a phase and pattern (prsvii).
struct pearson_vii_constants {
  float r = 0.0f;   // sqrt(2^(1/m) - 1)
  float C = 0.0f;   // normalisation 2 R(m) r / sqrt(pi)
  float q1 = 0.0f;  // 2^(1/m) ln2 / (2 r^2)
  float K1 = 0.0f;  // 4 ln2 2^(1/m) / m
  float cm = 0.0f;  // 4 m (2^(1/m) - 1)
  float K0 = 0.0f;  // d ln(C)/dm = R'(m)/R(m) - q1/m^2
  float c = 0.0f;   // 4 (2^(1/m) - 1)
};
extern fortio::one_based<fortio::one_based<pearson_vii_constants, pravon_params::NPATT>, pravon_params::NPHT> pearson_vii;

// R(f) = Gamma(f)/Gamma(f - 1/2) and dR/df at f = 0.6, 0.62, ..., 1.6
// (entries 1..51), from the Gamma and digamma functions.
const std::array<double, 52>& pearson_vii_R();
const std::array<double, 52>& pearson_vii_dR();

// --------------------------------------------------------------- the shapes
// The normalised profile Omega of code 0..13 at t = (delta/H)^2 for the
// peak at pos, with P in prfx.log_slope (and for 7 and 12 the derivative
// fields). Another code stops the run (" Illegal profile function request").
float profil(int pattern, int code, float t, float pos);
// The asymmetry functions Fa = 2 z exp(-z^2) and Fb = (4 z^2 - 3) Fa.
void fabzp(float z, float& fa, float& fb);
// The Pearson VII constants of (prfx.phase, pattern) from its shape value m;
// m < 0.6 stops the run (" Pearson VII M-value unacceptable!").
void prsvii(int pattern);
// The derivative of the three-peak sum of profile 4 (times H) with respect
// to eta (mode 1), w1 (2), w2 (3) and the separation (4).
void dpr4(int pattern, int mode, float& factor);
// The derivative terms of reflection r (of the record's phase) at the current
// point added to DERIV, for profile 7 (TCH, through the axial-divergence
// profile) and profile 12: yr = A REFS(r, 3) MLT omega Scale, s_a and A the
// asymmetry sum and factor, k the first special-reflection slot (0 when
// none). The position, width, shape and asymmetry factors are the exact
// logarithmic derivatives of A omega.
void deriv_pr7(int pattern, int reflection, int slot, int k, float yr, float omega, float fa, float fb,
               float s_a, float A, bool size_free);
void deriv_pr12(int pattern, int reflection, int slot, int k, float yr, float omega, float fa, float fb, float s_a,
                float A);

// ------------------------------------------------------------ the drivers
// The reflections contributing to each point of the pattern, packed in KR.
void assignk(int pattern, int npts);
// KR = first + MaxREFLT * last (64 bits: no overflow for any MaxREFLT).
inline std::int64_t pack_point_range(int first, int last) {
  return static_cast<std::int64_t>(first) +
         static_cast<std::int64_t>(pravon_params::refinement_state.MaxREFLT) * last;
}

// One pattern of one cycle: X in 2theta (Uni 0), time of flight (1), energy (2).
void calc_patterns_2theta(int pattern, int& hg_negative, int& hl_negative);
void calc_patterns_tof(int pattern, int& hg_negative, int& hl_negative);
void calc_patterns_ed(int pattern, int& hg_negative, int& hl_negative);

// Set by the least-squares cycle around its pattern calculation: the
// Lorentz-polarisation and absorption factor of each reflection (REFS column
// 3) then follows the angle of the current cell. Any other calculation keeps
// the factors of the list, so that its derivatives, which leave out that
// slow dependence on the cell, are those of the calculation itself.
extern bool lorentz_follows_cell;

// The general constant-wavelength set-up of one reflection and sum of one point.
void calcul(int reflection, int pattern, int& hg_negative, int& hl_negative);
void summat(int point, int pattern, float x);

// ------------------------------------------------ phase contribution files
// Writes job + phase + suffix + ".sub" (unit 23): the phase's share of the
// calculated profile, plus the background when Ipr > 2. Overwrites YC of the
// pattern. Returns 0.
int sub_profile(int pattern, int phase);

// -------------------------------------------------------------- background
// The background of point i of pattern p. For a background read from a file
// (Nba 1) the stored BK is read through the transformation
// a BK[(1 + c) x + d] + b of the coefficients B1..B4, by linear
// interpolation (extrapolated from the first or last pair of points);
// otherwise BK(i, p).
float backa(int i, int p);

// Adds to BK of pattern p twice the low-pass filtered residual Y - YC - BK,
// with the points of the excluded regions set to zero; n is the length of
// the work array (4 (nint(fourier window) + NPTS)).
void bac_filter(int p, int n);
