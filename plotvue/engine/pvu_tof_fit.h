// pvu_tof_fit - one time-of-flight profile-fit run on the fit state of tof_diffraction:
// the result files of the run (_PF.REF, _PF.OUT named after the job code), the
// listing head and the start parameters, the data points of the fitted range with their
// weights, the optimizer with the Jorgensen-Von Dreele model as often as the user asks,
// and the hand-over to the result routines.  Kit-free: the chi-square window, the results
// and the plot go through the callbacks of tof_fit_ui, boxes through the engine host.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pvu_pik.h"

namespace pvu_tof_fit {

// What the run shows beyond message boxes.
struct tof_fit_ui {
  // Opens the chi-square window when it does not exist, then writes the line into it.
  std::function<void(const std::string& title, const std::string& line)> chi2_window;
  // The results of a fit on the n points of the work arrays: the files and the window.
  std::function<void(int n, float chi2)> results;
  // The result plot.
  std::function<void(int n, int ierr)> final_plot;
};
extern tof_fit_ui ui;

// Work arrays of the last run (released at the start of the next): X, observed, weight,
// calculated; the single-peak curves when there are at most 15 peaks.
extern std::vector<float> xx, fobs, wf, fcalc;
extern std::vector<std::vector<float>> ysub;
// Summary lines of the optimizer.
extern std::vector<std::string> scroll_lines;

// The job code of a fit file: the name before its last "." (blank when it has none).
std::string job_code(const std::string& fit_file_name);

// One run.  ierr (set to 0 by the caller) becomes 2 when the run is refused before the
// fit: more than 500 parameters, fewer than two background points, a data file that could
// not be read, or no more points in the range than free parameters (each with its box).
// A run whose final chi-square is below 1.0e-5 is a perfect fit and is reported as any
// other.
void tof_profile_fitting(int& ierr);

// The points of pattern Npat inside [tof_init, tof_fin] into the work arrays, weights
// 1/sigma^2 with a sigma at or below 1.0e-5 taken as 1; the range and the outer
// background points move to the first and last point.  Returns the number of points.
int take_fit_points();

}  // namespace pvu_tof_fit
