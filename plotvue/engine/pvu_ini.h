// Start-up sizing, defaults and Reset of the plotting program.
#pragma once

#include <string>
#include <vector>

#include "plotvue_params.h"

// Folders from PRAVON and PLOTVUE (the message box when PLOTVUE is unset), the working
// folder of plotvue.dir, the settings files of this run, then get_dimensions_arrays.
void read_dimensions();
// MaxCourbes, MaxPoints, MaxRefl from the "DIMENSIONS OF ARRAYS" section of the settings
// file; a missing or unreadable value takes its default (15, 50000, 6000; 15000 points
// without any settings file); a value below 1 takes its default too, with a log line
// (see log_dimension_warnings).
void get_dimensions_arrays();
// Writes the warnings of the last get_dimensions_arrays to the log (when it is on).
void log_dimension_warnings();
// Classifies a program by its version text: a text beginning with "w" (any case) is a
// windowed program (nb_dos_arg unchanged); "... (d)" a console program taking d
// arguments (0-3; a non-digit gives 0); anything else a console program without any.
void windows_or_dos_version(plotvue_params::program_type& program);
// Every field with a default gets it.
void init_param();
// The default styles of the settings file become the working styles.
void definition_couleurs();
// Reset: closes the text windows, ends the mouse mode, rewrites plotvue.dir, clears the
// plot and the fit parameters, re-sizes the arrays from the settings file and runs the
// defaults, the settings and the styles again.
void reinitialisation();

// The re-allocation of a pattern reader that needs other maxima: saves the carry fields,
// frees the arrays, allocates them with the new maxima, reads the settings, sets the
// styles and the defaults, and restores the saved fields.  Every loaded pattern is lost.
struct carried_fields {
  bool num_file_on_screen = false, data_directory = false, main_title = false;
};
void reallocate_arrays(int max_courbes, int max_points, carried_fields carried = {});

// Start-up steps 2-6 (after the kit's initialisation): sizing, allocation, defaults,
// settings (with the IRF message), a new log file, styles.
void start_plotvue();
