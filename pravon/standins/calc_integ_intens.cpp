// TEMPORARY stand-ins for the integrated-intensity calculation and its
// chi-squared (the integrated-data issue builds them): nothing is calculated.
#include "pravon_standins.h"

namespace reflections_mod {
int calc_integ_intens(int /*pattern*/, int /*n_refined*/) { return 0; }
int calc_integ_intens_ndev(int /*pattern*/) { return 0; }
}  // namespace reflections_mod

namespace pravon_standins {
float integ_chi2(int /*phase*/) { return 0.0f; }
}  // namespace pravon_standins
