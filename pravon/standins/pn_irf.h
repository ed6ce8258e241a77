// TEMPORARY stand-in header of instrumental_resolution (the control-file issue
// builds the module in pravon/pn_irf.h, which then takes its place): only
// what the reflection lists call.
#pragma once

namespace instrumental_resolution {
// Sets GGI and CCI of reflection iref of pattern ipat at 2theta tt (degrees)
// for wavelength ilambda. Stand-in: leaves them as they are.
void apply_irf_cw(int ipat, int ilambda, int iref, float tt, float tan2, float tanth, float costh);
}  // namespace instrumental_resolution
