// TEMPORARY stand-in for the structure-viewer file of the end-of-run output
// (the output-files issue builds it): records the call.
#include "pravon_standins.h"

std::vector<std::array<int, 4>> pravon_standins::studio_calls;

void pravon_studio(int n, int atom_offset, int unit, int studio_mode) {
  pravon_standins::studio_calls.push_back({n, atom_offset, unit, studio_mode});
}
