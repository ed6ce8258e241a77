// The constant-wavelength peak model: a sum of pseudo-Voigt peaks (optionally with the
// axial-divergence asymmetry) on a background interpolated linearly between background
// points, widths FWHM = sqrt(U tan^2 + V tan + W) + Z/cos + a shift per peak, mixing
// eta0 + X 2theta + a shift per peak, and an optional second wavelength component at the
// Bragg position of the ratio rla with intensity ratio R.  Angles in degrees 2theta.
//
// Parameter vector vs (1-based as listed): 1 R, 2 S_L, 3 D_L, 4 U, 5 V, 6 W, 7 Z, 8 eta0,
// 9 X, 9 + j the background heights, then per peak k from m = 10 + n_ba + 4 (k - 1):
// position, intensity, FWHM shift, mixing shift.  np = 9 + n_ba + 4 npeak <= 500.
#pragma once

#include <array>
#include <span>

#include "peak_fit_state.h"

namespace cw_peak_fit {

inline constexpr int max_peaks = 100;

// Share of the first component of a peak's intensity, 1 / (1 + R), as the last refresh
// left it.
extern float ratio;
// Per peak, from the last refresh: the FWHM and mixing of the two components and the
// derivative factors of the first (dFWHM1/dU, dV, dW, dZ, deta1/dX) and of the second.
extern std::array<float, max_peaks> fwhm1, fwhm2, eta1, eta2;
extern std::array<float, max_peaks> der_u, der_v, der_w, der_z, der_x;
extern std::array<float, max_peaks> der_u2, der_v2, der_w2, der_z2, der_x2;
// Work values: the Caglioti width of the peak last refreshed, the mixing last passed on.
extern float hg, eta;

// Number of peaks the model sums (the fit's npeak).
int peak_count();

// Fills vs.nampar: blanks all 500 names, then the nine global names, the n_ba background
// names and four names per peak ("Bragg_Pos_7", "background_12" ...), each 15 characters.
void set_nampar(int n_ba, int npeak);

// The model procedure of the optimizer: value (and the derivatives of the free parameters
// when der is given) at xi.  i = 1 rebuilds the per-peak values from a and vs; other
// calls use what that refresh cached (a is then not read when der is empty).
void sum_pv_peaks(int i, float xi, float& yci, std::span<const float> a, std::span<float> der);

// sub(i, k), stored sub[(k - 1) * nobs + (i - 1)], for k = 1 .. min(npeak, nmax): the
// background plus peak k alone at x(i), from the last refresh (positions and background
// heights from vs.pv).
void cwl_sub_profile(int nobs, std::span<const float> x, int nmax, std::span<float> sub);

// The background at x from the background points and the heights in vs.pv.
float backa_cwl(float x);

}  // namespace cw_peak_fit
