// TEMPORARY stand-in header of rigid_body (the rigid-body issue builds the
// module in pravon/rigid_body.h, which then takes its place): the
// structure-factor routines of a phase described by rigid bodies (kind 4).
#pragma once

#include <array>

namespace rigid_body {
using rvec3 = std::array<float, 3>;
// |F|^2 of the reflection with (strmod) and without (strmod_nd) derivatives;
// arguments as structure_factors_mod::stfac. Stand-in: as that stand-in.
void strmod(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen, const rvec3& h,
            float s2, float& f2);
void strmod_nd(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen, const rvec3& h,
               float s2, float& f2);
}  // namespace rigid_body
