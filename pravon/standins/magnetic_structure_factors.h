// TEMPORARY stand-in header of the magnetic and rigid-body structure factors
// that the profile calculation calls (the magnetic-structure and rigid-body
// issues build them): the argument list of the structure factors (pattern,
// reflection, phase, Nsym, Nat, atom offset, Cen, h as three reals,
// s2 = (sin(theta)/lambda)^2, value out), with the additions noted.
#pragma once

#include <array>

using magnetic_rvec3 = std::array<float, 3>;

// Magnetic phase (kinds +-1 and the magnetic part of +-10); with minus_h the
// value of -h (second chirality domain). Stand-in: 0.
void calmag(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen, const magnetic_rvec3& h,
            float s2, float& value, const int* minus_h = nullptr);
// Moments given through basis functions (Isy = -2). Stand-in: 0.
void calmag_bas(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
                const magnetic_rvec3& h, float s2, float& value);
// Helical structure (Hel = 2). Stand-in: 0.
void calmag_helix(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
                  const magnetic_rvec3& h, float s2, float& value, const int* minus_h = nullptr);
// Phase of kind +-5, with the integer indices. Stand-in: 0.
void magmod(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
            const std::array<int, 3>& ih, const magnetic_rvec3& h, float s2, float& value);

namespace rigid_body {
// A phase described by rigid bodies (kind 4). Stand-in: 0.
void strmod(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen, const magnetic_rvec3& h,
            float s2, float& value);
}  // namespace rigid_body
