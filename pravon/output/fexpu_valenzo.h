// valenzo: the refined phase as a keyword structure file (<job>_<phase>.tsf),
// read back through the library, and the distances, angles and bond-valence
// sums of that structure in <job>_<phase>.dis (with the restraints file and
// the bond-valence summary <job>_<phase>_sum.bvs when asked).
#pragma once

#include <string>

// For a phase whose Jdi is 3 (distances, angles and restraints) or 4
// (bond-valence sums only). Library errors are reported on the listing or
// the .dis file and end the routine; the run goes on.
void valenzo(int phase);

namespace fexpu {
// "<job code>_<phase>": one digit below 10, two from 10 on.
std::string phase_base_name(int phase);
}  // namespace fexpu
