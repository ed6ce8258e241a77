// TEMPORARY stand-in for instrumental_resolution::apply_irf_cw, until the
// resolution-file module of the control-file issue lands.
#include "pn_irf.h"

namespace instrumental_resolution {

void apply_irf_cw(int, int, int, float, float, float, float) {}

}  // namespace instrumental_resolution
