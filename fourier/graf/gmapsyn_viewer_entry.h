// Where the shell hands over to the map viewer: loading the current file for
// viewing (gmapsyn_operations::prep_plotting) and the plot-mode loop. A
// program built without the plot mode links the stand-in of
// gmapsyn_standin.cpp.
#pragma once

#include "gmapsyn_operations.h"

namespace menu_plot {
// Plot mode: the viewer takes over the main window until the user leaves it.
void menu_plotting();
}  // namespace menu_plot
