// TEMPORARY stand-in header of magmod in fout2 (the magnetic issue builds it
// in pravon/fout2.h, which then takes its place): the squared structure factor
// of a phase of kind +-5, which also gets the integer indices.
#pragma once

#include <array>

void magmod(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
            const std::array<int, 3>& hkl, const std::array<float, 3>& h, float s2, float& value);
