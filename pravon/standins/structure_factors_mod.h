// TEMPORARY stand-in header of structure_factors_mod (the structure-factor
// issue builds the module in pravon/structure_factors_mod.h, which then takes
// its place): only what the reflection lists and the profile calculation
// call.
#pragma once

#include <array>

namespace structure_factors_mod {
using rvec3 = std::array<float, 3>;
// |F|^2 of reflection `reflection` of the phase in the pattern from its atoms.
// Stand-in: 0.
void stfac(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen, const rvec3& h,
           float s2, float& f2);
// The reduced form for the fast constant-wavelength path. Stand-in: 0.
void stfac_a(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen, const rvec3& h,
             float s2, float& f2);
// Modulated phases (Jbt +-15). Stand-in: 0.
void mod_stfac(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen, const rvec3& h,
               float s2, float& f2);
}  // namespace structure_factors_mod
