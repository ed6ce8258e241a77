// TEMPORARY stand-in header of the constant-wavelength profile procedures in
// fcal1 (the run set-up issue builds backa there, the constant-wavelength
// calculation issue the shapes, the shared profile record and the pattern
// drivers; pravon/fcal1.h then takes the place of this file). Only what the
// time-of-flight and energy-dispersive calculations use, with the interfaces
// those Parts give.
#pragma once

// ------------------------------------------------------------- background
// The background of point i of pattern p (Nba 1: the stored BK through the
// transformation of the coefficients B1..B4; otherwise BK(i, p)).
float backa(int i, int p);

// ------------------------------------------------------------ peak shapes
// The profile record that the summations fill per reflection and the shape
// functions read and write.
struct profile_record {
  int phase = 0;
  int asym_on = 0;          // 1 when the axial-divergence asymmetry applies
  float delta = 0.0f;       // x - position
  float fwhm = 0.0f;        // H
  float fwhm_right = 0.0f;  // right FWHM of the split pseudo-Voigt
  float log_slope = 0.0f;   // P = -d ln(Omega) / d(delta^2 / H^2), written by profil
  float pv3_w1 = 0.0f, pv3_w2 = 0.0f, pv3_sep = 0.0f;
  float sl = 0.0f, dl = 0.0f;  // S_L and D_L in effect
  float x = 0.0f;              // the point's X
  float pos = 0.0f;            // the peak position
  // Written by the axial-divergence shapes: d Omega / d position, H, eta, S_L, D_L.
  float d_pos = 0.0f, d_fwhm = 0.0f, d_eta = 0.0f, d_sl = 0.0f, d_dl = 0.0f;
  // Time-of-flight peak values (codes 9, 10, 13).
  float alpha = 0.0f, beta = 0.0f, H_t = 0.0f, eta_t = 0.0f, kappa = 0.0f, d = 0.0f;
};
extern profile_record prfx;

// The current shape value of a phase in a pattern (eta of the pseudo-Voigt
// codes, m of Pearson VII), and eta of the right side of code 11.
float& shape_value(int phase, int pattern);
float& shape_value_right(int phase, int pattern);

// The normalised profile Omega of code `code` at t = (delta / H)^2 for the
// reflection in prfx, peak at pos; sets prfx.log_slope. An unknown code stops
// the run with " Illegal profile function request".
float profil(int pattern, int code, float t, float pos);

// ---------------------------------------------------------- pattern drivers
// Assigns to each point of the pattern the first and last reflection whose
// window reaches it (KR).
void assignk(int pattern, int npts);
// The time-of-flight and energy-dispersive pattern drivers: every reflection
// set up once, just before the first point that needs it, then every point
// summed.
void calc_patterns_tof(int pattern, int& hg_negative, int& hl_negative);
void calc_patterns_ed(int pattern, int& hg_negative, int& hl_negative);
