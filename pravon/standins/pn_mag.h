// TEMPORARY stand-in header of the magnetic structure factors in pn_mag (the
// magnetic issue builds them in pravon/pn_mag.h, which then takes its place).
// Arguments as structure_factors_mod::stfac; the value is the magnetic
// squared structure factor. The optional last argument of calmag (nullptr when
// absent) asks for the value of the opposite scattering vector -h.
#pragma once

#include <array>

void calmag(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
            const std::array<float, 3>& h, float s2, float& value, const int* opposite = nullptr);
// Moments given through basis functions (Isy = -2).
void calmag_bas(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
                const std::array<float, 3>& h, float s2, float& value);
// The same values without derivatives; highest is the top index of the
// phase's block; selector as the optional argument of calmag.
void calmag_nd(int pattern, int highest, int reflection, int phase, int nops, int nat, int offset, int cen,
               const std::array<float, 3>& h, float s2, float& value, const int* selector = nullptr);
void calmag_basnd(int pattern, int highest, int reflection, int phase, int nops, int nat, int offset, int cen,
                  const std::array<float, 3>& h, float s2, float& value);
