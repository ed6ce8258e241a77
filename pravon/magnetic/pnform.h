// pnform: the magnetic structure factor of helical (elliptic spiral) magnetic
// structures.
//
// calmag_helix: for one reflection r of pattern p, the squared magnetic
// structure factor of a phase of type code +-1 (or the satellites of +-10)
// whose Hel is 2, with the arguments and the derivative rule of calmag
// (pn_mag.h) and the half factor 0.5. Each atom carries a real moment of
// length Mr (column 6) along e1 and an imaginary one of length Mi (7) along
// e2, the first two columns of Rz(Phi) Ry(Theta) Rz(Chi) (columns 8 Chi, 9
// Phi, 10 Theta, degrees, in the Cartesian frame of the phase's cell; the
// third column is the helix axis); column 11 takes no part, 12 is MagPh,
// 13-18 the betas. The set-up (once per cycle, shared with the other
// magnetic routines through phase_cycle_flags) reduces refined MagPh values,
// converts the two vectors into crystallographic components
// (helix_moment_cache) and refuses the magnetic-matrix codes calmag refuses.
#pragma once

#include <array>

void calmag_helix(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
                  const std::array<float, 3>& h, float s2, float& value);
