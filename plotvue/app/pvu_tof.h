// The time-of-flight profile fit in the program: the fit-parameter dialog, the entry of the
// three roads (after the picking, after the automatic peak search, from an input file),
// the picking callback, the result files (_PF.new, _TOF.prf, the block of _PF.REF), the
// result window and the result plot.  The run itself is pvu_tof_fit's.
#pragma once

#include <string>
#include <vector>

#include "realwin.h"

// The dialog "Starting parameters for TOF data profile fitting procedure".
void tof_dialog_box_peakmod_parameters();
// The entry of the fit (commands 611 for time-of-flight data and 614, the picking).
void tof_peakmod_procedure();
// Command 614, the fit from a time-of-flight input file: true when it was the command.
bool tof_fit_command(int command);
// The picking callback of the fit mode on time-of-flight data.
int tof_peakmod_proc(const realwin::mouse_event& e);

// _PF.new and _TOF.prf from the n fitted points.
void tof_output_files(int n, const float* x, const float* yobs, const float* ycalc);
// The result window and the block of _PF.REF.
void tof_xrf_output_window(float chi2, int n, const float* yobs, const float* ycalc, const float* w);
// The observed, calculated and difference curves and the peak marks as the plotted patterns.
void tof_fit_final_plot(const float* x, const float* yobs, const float* ycalc, int n, int ierr);

namespace pvu_tof {
// The resolution values (alpha, beta, eta at the middle of the range) are taken into the
// dialog at its next opening: set when a resolution file is read or a new fit starts.
extern bool resolution_pending;
// The lines of the result file _TOF.prf for n points (each without its end of line).
std::vector<std::string> tof_prf_lines(int n, const float* x, const float* yobs, const float* ycalc);
// Installs the run's callbacks (chi-square window, results, plot).
void install_fit_ui();
}  // namespace pvu_tof
