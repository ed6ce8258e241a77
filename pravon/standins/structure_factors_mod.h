// TEMPORARY stand-in header of structure_factors_mod (the structure-factor
// issue builds the module in pravon/structure_factors_mod.h, which then takes
// its place): the routines the reflection lists and the reflection set-ups
// call, with that module's interface.
#pragma once

#include <array>

namespace structure_factors_mod {
using rvec3 = std::array<float, 3>;
// |F|^2 of reflection `reflection` of the phase in the pattern from its atoms
// (the modulated form for phases of kind +-15). Stand-in: the atoms of the
// phase as point scatterers of unit scattering power (no operators, no
// derivatives).
void stfac(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen, const rvec3& h,
           float s2, float& f2);
void mod_stfac(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen, const rvec3& h,
               float s2, float& f2);
}  // namespace structure_factors_mod
