// Where the shell hands over to the map viewer: loading the current file for
// viewing and the plot-mode loop. The viewer's libraries define them; a
// program built without the viewer links the stand-ins of gmapsyn_standin.cpp.
#pragma once

namespace gmapsyn_operations {
// Loads the current file (file_kind) for viewing; fourier_run tells that
// fourier has just been run on the current input file. An input file is first
// run through fourier; only a map of that run (map_written) is loaded.
// Failure sets error_flag.
void prep_plotting(bool fourier_run = false);
}  // namespace gmapsyn_operations

namespace menu_plot {
// Plot mode: the viewer takes over the main window until the user leaves it.
void menu_plotting();
}  // namespace menu_plot
