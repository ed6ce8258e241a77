// fout2: the magnetic structure factor of conical magnetic structures.
//
// magmod: for one reflection r of pattern p, the squared magnetic structure
// factor of a phase of type code +-5, a cone written in P 1: each atom
// (columns X Y Z Biso Occ, 6 Mom in Bohr magnetons, 7 Phic the cone
// half-angle and 9 Phi, 10 Theta the cone axis in degrees, the axis taken
// from the first atom, 8 Phase in cycles) carries Mom cos(Phic) along the
// axis, seen by the reflections without propagation vector, and Mom sin(Phic)
// turning about it, seen by the satellites. Arguments: pattern, reflection,
// phase, the phase's Nsym, Nat, atom offset and Cen, the integer indices
// hkl, H = hkl + k, s2 = (sin(theta)/lambda)^2, and the value out = Q (Fr^2
// + Fi^2), Q = 1 - xi^2 (fundamental) or (1 + xi^2)/4 (satellite), xi the
// cosine between H and the axis; (1e-12 cm)^2. No operator is applied.
// Derivatives (n_refined > 0, |Cry| < 2) of the value returned, times each
// column's multiplier, go into DERIV; columns 9 and 10 only of the first
// atom.
// The set-up (once per cycle, phase_cycle_flags): two warning lines on the
// listing when the phase is not written in P 1 (Cen != 1, Nsym != 0), the
// cone axis in fractional components (cone_work, the phase's current
// Orth_Cr_cel) and refined Phase values reduced to their fractional part.
#pragma once

#include <array>

void magmod(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
            const std::array<int, 3>& hkl, const std::array<float, 3>& h, float s2, float& value);
