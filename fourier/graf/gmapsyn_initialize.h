// Start values of the program state and of the input values.
#pragma once

namespace gmapsyn_initialize {

// Blanks the file names and folders (the browser and the program folder are
// kept), takes the system kind and folder separator from the kit, clears the
// flags and puts the input values at their start values. Called at start and
// at every File > Open.
void init_var_prog();

}  // namespace gmapsyn_initialize
