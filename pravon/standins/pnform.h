// TEMPORARY stand-in header of calmag_helix in pnform (the magnetic issue
// builds it in pravon/pnform.h, which then takes its place): the magnetic
// squared structure factor of a helical structure (Hel = 2), arguments as
// calmag.
#pragma once

#include <array>

void calmag_helix(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
                  const std::array<float, 3>& h, float s2, float& value, const int* opposite = nullptr);
