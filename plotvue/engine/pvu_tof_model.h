// tof_diffraction - the model of the time-of-flight peak fit: a sum of back-to-back
// exponentials convolved with a pseudo-Voigt (tof_profiles::tof_jorgensen_vondreele) on a
// background interpolated linearly between background points, with analytic derivatives,
// and the run data of the fit that the dialog, the input-file reader and the driver fill.
//
// Layout of the parameter vector for nbac background points and npeak peaks (1-based):
//   1 Global-alpha, 2 Global-beta, 3 Sig-2, 4 Sig-1, 5 Sig-0, 6 Global-eta,
//   6 + j background height at bac_pos(j),
//   m = 7 + nbac + 6(k-1): TOF position, m+1 intensity, m+2 shift of the Gaussian variance,
//   m+3, m+4, m+5 shifts of alpha, beta and eta of peak k.
// The Gaussian variance of a peak at d = TOF/dtt is Sig-0 + Sig-1 d^2 + Sig-2 d^4.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "pvu_lsq.h"

namespace tof_diffraction {

inline constexpr int max_peaks = 81;
inline constexpr int max_background_points = 64;
// The driver and the input-file reader accept no more background points than this.
inline constexpr int max_background_points_read = 60;

// ---- the fit state
extern optimization_lsq::lsq_parameter_vector_type vs;
extern optimization_lsq::lsq_control_type c;
extern int nbac;
extern std::array<float, max_background_points> bac_pos;  // 0-based: bac_pos[j-1]
extern float dtt;  // d = TOF / dtt

// ---- run data
extern std::string title;     // 132 characters
extern std::string filecode;  // 80 characters
extern int npeakx, jobtyp, itype, icont;
extern float tof_init, tof_fin;

// Number of parameters for nbac background points and npeak peaks.
constexpr int parameter_count(int n_background, int n_peaks) { return 6 + n_background + 6 * n_peaks; }

// Blanks the 500 names of vs, then names the globals, the background heights and the six
// parameters of each peak ("Shf___Eta_<k>" for its eta shift).
void set_nampar(int n_background, int n_peaks);

// The model under the optimizer's contract: observation i (1-based; i = 1 refreshes the
// per-peak values from a and vs), abscissa xi (a time of flight), value yci; a holds the free
// parameters in vector order; der (empty when absent) receives d yci / d a(j).
void sum_jorgensen_vondreele_peaks(int i, float xi, float& yci, std::span<const float> a,
                                   std::span<float> der);

// sub[k][i] = background plus peak k+1 alone at x[i], for k < min(npeak, nmax); positions,
// shifts, globals and background heights from vs.pv, intensities and d-dependent variances from
// the last refresh of the model.
void tof_sub_profile_jorgensen_vondreele(int nobs, const float* x, int nmax,
                                         std::vector<std::vector<float>>& sub);

// Background at one time of flight from bac_pos and the heights in vs.pv.
float backa_tof(float x);

// Returns the module's fit state and run data to their start.
void reset();

}  // namespace tof_diffraction
