// TEMPORARY stand-in header of pravon_names_mod (the least-squares issue
// builds the module in pravon/pravon_names_mod.h, which then takes its
// place): the naming of the refined parameters, with the module's interface.
#pragma once

namespace pravon_names_mod {

// Fills NAMPAR(n) for every parameter number 1 <= n <= maxpar.
// Stand-in: "Par_" and the number, blank-padded to 20 characters.
void get_nampar(int maxpar);

}  // namespace pravon_names_mod
