// TEMPORARY stand-in header of the rigid-body structure factor that the
// profile calculation calls (the rigid-body issue builds it): the argument
// list of the structure factors (pattern, reflection, phase, Nsym, Nat, atom
// offset, Cen, h as three reals, s2 = (sin(theta)/lambda)^2, value out).
#pragma once

#include <array>

namespace rigid_body {
// A phase described by rigid bodies (kind 4). Stand-in: 0.
void strmod(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
            const std::array<float, 3>& h, float s2, float& value);
// The same without derivatives (the integrated-intensity calculation without
// derivatives). Stand-in: 0.
void strmod_nd(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
               const std::array<float, 3>& h, float s2, float& value);
}  // namespace rigid_body
