// TEMPORARY stand-in for the peak-cluster file of the integrated-data code:
// records each call.
#include "pravon_standins.h"

namespace pravon_standins {
std::vector<std::array<int, 3>> intensity_clusters_calls;
}

void reflections_mod::intensity_clusters(int n, int phase, int pattern) {
  pravon_standins::intensity_clusters_calls.push_back({n, phase, pattern});
}
