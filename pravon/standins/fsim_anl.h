// TEMPORARY stand-in header of the global-search procedures in fsim_anl (the
// simulated-annealing issue builds them in pravon/fsim_anl.h, which then takes
// its place): the tabulated form factors of a phase's integrated block and the
// structure factor without derivatives that reads them.
#pragma once

#include <array>

// Tabulates the form factors of the phase's atoms for the reflections
// highest .. lowest of the phase's block of the pattern, with the reciprocal
// metric M (upper triangle: A B C on the diagonal, F E D at (0,1) (0,2) (1,2)).
// Stand-in: nothing to tabulate.
void set_formfactors(int pattern, int phase, int offset, int highest, int lowest,
                     const std::array<std::array<float, 3>, 3>& metric);
// |F|^2 without derivatives from the tabulated factors. Stand-in: as the
// structure_factors_mod::stfac stand-in.
void stfac_nd(int pattern, int highest, int reflection, int phase, int nops, int nat, int offset, int cen,
              const std::array<float, 3>& h, float s2, float& f2);
