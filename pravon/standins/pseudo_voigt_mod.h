// TEMPORARY stand-in header of pseudo_voigt_mod (the control-file issue
// builds the module in pravon/pseudo_voigt_mod.h, which then takes its place):
// only what the reflection lists call.
#pragma once

namespace pseudo_voigt_mod {
// Thompson-Cox-Hastings total FWHM H and mixing eta from HG and HL (both >= 0).
void tch(float hg, float hl, float& h, float& eta);
}  // namespace pseudo_voigt_mod
