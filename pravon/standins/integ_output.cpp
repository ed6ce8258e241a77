// TEMPORARY stand-in for the agreement factors of integrated intensities
// (the integrated-data code): records each call.
#include "pravon_standins.h"

namespace pravon_standins {
std::vector<std::array<int, 3>> integ_output_calls;
}

void integ_output(int pattern, int phase, int mode) {
  pravon_standins::integ_output_calls.push_back({pattern, phase, mode});
}
