// pvu_calc - the calculations of the plotting program on its loaded patterns: sum,
// difference, average and scaling of patterns, the straight-line fit, derivative,
// smoothing and Fourier filtering, peak centroids, a change of wavelength, the
// normalisation, the integration of a region, and the molecular-weight and cell-volume
// arithmetic of the calculators.
//
// A result curve goes into the computed pattern, the slot Npat + 1 after the loaded
// patterns (sup = 1 while it holds one).  These routines compute and store; the dialogs,
// windows and drawing that surround them are the program's (pvu_calc_cmd).  Messages go
// through the engine's host, log lines through write_log_file.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pvu_calc {

// ---------------------------------------------------------------- computed pattern --

// The slot after the loaded patterns exists: true, or false after the message that names
// Max_Patterns.
bool computed_slot_free();
// The computed pattern holds n points under the title: sup = 1, plotted, no sigma.
void store_computed(int n, std::string_view title);
// The box "! X values are not identical !" under the title, the log warning, sup = 0.
void warn_not_identical(std::string_view title);

// ------------------------------------------------------------------------ arithmetic --

// Sum of the plotted patterns on the grid of the first plotted one (points whose X
// differs from it by 0.005 or more are left out); the warning and sup = 0 when no other
// pattern has its number of points.
void addition();
// The same, each point divided by the number of patterns that contributed to it.
void moyenne();
// a - b point by point, B's points matched to A's within a quarter of A's step (one merge
// over X where both run in one direction); the number of points written.
int difference(int a, int b);
// X and Y of pattern p multiplied (sigma with Y when the pattern has sigma values).
void multiply(int p, float cx, float cy);

// ------------------------------------------------------------------------ line fit --

// Least-squares straight line y = a + b x through the points i (1..n) whose fit_point is
// set; mwt = 0: no weights.  Fewer than three points or all x equal: a = b = 0 and the
// deviations 0.
void line_fit(const float* x, const float* y, const float* sig, int n, int mwt, float& a, float& b,
              float& siga, float& sigb, float& chi2);

// --------------------------------------------- derivative, smoothing, Fourier filter --

// The first derivative of pattern p (on the spline through its points) as the computed
// pattern "derivative_curve"; false (nothing stored) with fewer than 3 points.
bool derivative_curve(int p);
// Pattern p smoothed niter times with the 1-5-10 filter as "smoothed_curve".
void smoothed_curve(int p, int niter);
// Pattern p through the low-pass filter of a window of width points as
// "Fourier_smoothed_curve": the line through its end points is taken off before the
// transform and put back after.  False, nothing stored, after the "too big" message.
bool fourier_filtered_curve(int p, int width);
// The low-pass filter in place: y holds mmax values, n meaningful; false (y unchanged)
// after the " M is too big!" message.
bool smooft(float* y, int n, float pts, int mmax);
// Real and complex transforms of data(1..n), data(1..2 nn) (pointers to element 1).
void realft(float* data, int n, int isign);
void fourier(float* data, int nn, int isign);

// ------------------------------------------------------------------------ centroids --

struct centroid_result {
  bool ok = false;  // at least three points in the window and a net area
  int i1 = 0, i2 = 0;
  float ymax = 0, xmax = 0, bgmax = 0;  // maximum and the background under it
  float bl = 0, br = 0;                 // background at the window's ends
  float xc = 0, ic = 0, iint = 0, fwhm = 0;
  float slope = 0, intercept = 0;  // background line
  float background(float x) const { return intercept + slope * x; }
};
// The peak of pattern p between first_x and last_x (X descending for d_space).
centroid_result centroid(int p, float first_x, float last_x, bool d_space);

// --------------------------------------------------- wavelength and normalisation --

// The file of a wavelength change: the data file's name up to its last "." and ".NWL".
std::string nwl_file_name(const std::string& data_name);
// Pattern src moved to the angles of wavelength new_wl into pattern dest, written to the
// file; the points that reach no angle are dropped.  The number of points kept.
int change_wavelength(int src, int dest, float old_wl, float new_wl, const std::string& file);
// Every plotted pattern (the computed one too) scaled to a maximum of rate; a pattern
// whose maximum is not positive keeps its values.
void normalize(float rate);

// ---------------------------------------------------------------------- integration --

struct integration_result {
  float low = 0, high = 0;  // X at the limits
  float iint = 0, err = 0, ipos = 0, ineg = 0, xc = 0, ymax = 0, breadth = 0;
  bool with_error = false;
  bool ok = false;  // two distinct limits and a net area
};
// The intensity of pattern p above the straight background through (X(i1), l1) and
// (X(i2), l2); i1 > i2 are exchanged in place with their levels.  The uncertainty, when
// asked, is propagated from the sigma of the points and of the two background levels
// (the sigma of the data at the limits).
integration_result integrate(int p, int& i1, int& i2, float& l1, float& l2, bool with_error);
// The results file of pattern k: its title up to its first "." and "INT"; for
// single-crystal scans the comment after its last "\" and "_INT"; else
// "pvu_integration.int".
std::string integration_file_name(int k);
// Opens the results file for appending (its own stream) and writes the column header;
// 0 on success, else the status (no file then).
int open_integration_file(const std::string& name);
bool integration_file_open();
// One result line (when the file is open).
void write_integration_line(const integration_result& r, float left_bg, float right_bg);
// Closes the file (when the integration mode ends).
void close_integration_file();
// The column header of the file.
std::string integration_header();

// ---------------------------------------------------------------------- calculators --

}  // namespace pvu_calc

namespace atomic_data {
// Symbols (two characters, upper case after filling) and weights of entries 1..201:
// elements 1-103, deuterium at 201, the others blank.
extern std::array<std::string, 201> atom_symbol;
extern std::array<float, 201> atom_weight;
void definition_data();
}  // namespace atomic_data

namespace pvu_calc {
// The volume of a cell (A, degrees); negative where the angles make no cell.
float cell_volume(float a, float b, float c, float alpha, float beta, float gamma);
}  // namespace pvu_calc

// The unit cell shared by the cell-volume tool and the supercell dialog (0 at start).
namespace supercell_module {
extern float a, b, c, alpha, beta, gamma;
}
