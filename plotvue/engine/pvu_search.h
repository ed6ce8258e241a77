// pvu_search - the automatic peak and background search over the plotted range of the
// shown pattern: the background points of the smoothed-derivative test, the peaks and
// shoulders of the derivatives, their background from a spline through the background
// points, the intensity check, the Ka2 companions, the result files "background.xy" and
// "peak.aps", the result pattern appended after the last one and the start values of the
// constant-wavelength peak fit.  Kit-free: what the search shows in windows goes through
// the callbacks of search_ui, its message boxes through the engine host.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pvu_search {

// Background points of the plotted range: X, Y the npts points in increasing X, D1 the
// smoothed first derivative on the grid twice as fine (n values; grid point 2j-1 is X(j)),
// nbg the number of intervals.  Writes pv.background_X/Y (allocated with nbg entries by the
// caller) and returns the number of points accepted; shows the "Not enough data points"
// box when fewer than two are.  Arrays point at element 1.
int recherche_du_bruit_de_fond(const float* X, const float* Y, int npts, const float* D1, int n, int nbg);

// pv.background_pic(1..count) from the spline through the nbg background points; -1 for
// a peak at or left of the first point.
void bruit_de_fond_pic(int count, int nbg);

// Peaks and shoulders of the fine grid (X, Y) from the smoothed derivatives D1, D2 (n
// values each), in increasing position.  nbg background points are in pv.background_X.
struct peak {
  float position = 0, intensity = 0;
};
std::vector<peak> new_recherche_de_pics(const float* X, const float* Y, const float* D1, const float* D2, int n,
                                        int nbg);

// Keeps the peaks of pv.position_pic/intensite_pic/background_pic (count of them) whose
// five neighbouring grid values stand clear of (1 + peak_critere) x background; a peak
// with a negative background is dropped and its line ("  X= ... :   >> negative
// background value !") returned in dropped.
void verif_intensite(const float* X, const float* Y, int n, int& count, std::vector<std::string>& dropped);

// Drops the Ka2 companions of the list (peak_search_jobtyp 2 Cu, 3 Mo, 4 Co).
void search_doublets(int& count);

// The Ka1/Ka2 wavelengths and the sin(theta) ratio of the doublet job types 2..4.
struct doublet {
  float lambda1, lambda2, ratio;
};
doublet doublet_of(int jobtyp);

// What the search shows beyond message boxes.
struct search_ui {
  std::function<void(int)> background_window;  // the background-point list (count)
  std::function<void(int)> peaks_window;       // the peak list (count)
  // A line of the peaks window ("" for the blank line before each dropped peak); opens it.
  std::function<void(const std::string&)> peaks_window_line;
  std::function<void()> close_peaks_window;
  std::function<void()> disable_profile_fitting;  // more than 100 peaks
};

// The search in the mode the caller set (pv.peak_search or pv.background_search).
void automatic_search(const search_ui& ui);

}  // namespace pvu_search

// ---- Thompson-Cox-Hastings decomposition of a pseudo-Voigt (H, eta) into Gaussian and
// Lorentzian widths: Brent's root finder and its two residuals.
namespace pvu_search {

// Work values of the residuals: total FWHM h, mixing eta, Lorentzian FWHM hl.
extern float h, eta, hl, ratio, hg;
// eta - (1.36603 q - 0.47719 q^2 + 0.11116 q^3).
double feta(float q);
// h - (g^5 + 2.69269 g^4 hl + 2.42843 g^3 hl^2 + 4.47163 g^2 hl^3 + 0.07842 g hl^4 + hl^5)^0.2.
double fgau(float g);
// The root of f in [x1, x2] within tol; an interval that does not bracket a root shows
// " Wrong values to apply T.C.H. formulae !!" and clears pv.Lecture_ok (set otherwise).
float zbrent(double (*f)(float), float x1, float x2, float tol);

// The widths of one peak: HG, HL and the integral breadths betaG, betaL, beta.
struct tch_widths {
  float hg = 0, hl = 0, beta_g = 0, beta_l = 0, beta = 0;
};
tch_widths tch_decomposition(float fwhm, float mixing);

}  // namespace pvu_search

// ---- the constant-wavelength pseudo-Voigt model of the peak fit: widths, mixing,
// normalised profile, and the simulated pattern of the current parameters.
namespace pvu_search {

// FWHM at 2theta of the peak whose position is value j (from 1) of cw_peak_fit::vs:
// sqrt((U t + V) t + W) + Z / cos(theta) + the peak's width shift.
void calcul_fwhm(float two_theta, int j, float& fwhm);
// Mixing factor X 2theta + Eta0 + the peak's mixing shift.
void calcul_eta(float two_theta, int j, float& mixing);
// The unit-area pseudo-Voigt of that peak at 2theta.
void calcul_pv_function(float two_theta, int j, float fwhm, float mixing, float& value);
// 20 points per smallest FWHM over ain..afin (0 without peaks).
void determination_nombre_de_points(int& n);
// Writes "profile.som" (background + all peaks) and, for more than one peak,
// "profile_<k>.sim" (background + peak k) over ain..afin; background(2theta) is the fit's
// background.  False (with a message box) when a file cannot be written.
bool cwl_profile_simulation(const std::function<float(float)>& background);

}  // namespace pvu_search
