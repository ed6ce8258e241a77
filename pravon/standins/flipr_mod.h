// TEMPORARY stand-in header of flipr_mod (the flipping-ratio issue builds the
// module in pravon/flipr_mod.h, which then takes its place).
#pragma once

#include <array>

namespace flipr_mod {
// The flipping ratio R = I+/I- of the reflection (arguments as
// structure_factors_mod::stfac). Stand-in: the closed form of a phase
// without extinction with the nuclear structure factor of REFS columns 5, 6
// (fr_nuclear_given) and no magnetic amplitude, that is R = 1.
void flipr(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
           const std::array<float, 3>& h, float s2, float& value);
}  // namespace flipr_mod
