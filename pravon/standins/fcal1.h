// TEMPORARY stand-in: the part of the constant-wavelength profile procedures
// (fcal1.h of the profile calculation) that the agreement factors and the
// Bragg intensities call, with the same declarations: the shared profile
// record prfx, the shape values, profil, fabzp, prsvii and backa. The
// profile calculation's own fcal1.h replaces this header and fcal1.cpp.
#pragma once

#include <array>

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
using phase_pattern_reals = std::array<std::array<float, pravon_params::NPATT + 1>, pravon_params::NPHT + 1>;
extern phase_pattern_reals shape_value, shape_right;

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

// -------------------------------------------------------------- background
// The background of point i of pattern p.
float backa(int i, int p);
