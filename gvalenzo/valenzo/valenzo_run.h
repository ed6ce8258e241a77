// valenzo: the console bond-valence program that the bond-valence front end
// starts. It reads <code>.tsf, a keyword structure file with the
// instructions DISTANCE, RESTRAINTS, BVPARM, DMAX and TOL, and leaves in the
// current folder <code>.bvs (the distance listing, when asked for, and the
// bond-valence report), <code>_sum.bvs (the summary that the library writes)
// and, with RESTRAINTS, "TSLB_Restraints.tpcr".
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_conf_calc.h"

namespace valenzo {

// The instructions of a structure file, from its lines. A line counts by its
// first word, in any case: DIST... (the distance listing), REST...
// (restraints), BVPARM (one parameter line: the rest of the line, upper-
// cased), DMAX (distance and angle limits: one number is the distance with
// 0.0 for angles; none, 3.2 and 0.0) and TOL (tolerance in per cent; none,
// 20.0). A later line overrides an earlier one. Restraints asked for leave
// restraints_unit set (to 0): the run gives it a free unit.
configuration_calculations::bond_valence_job read_instructions(const std::vector<std::string>& lines);

// The whole run on <code>.tsf in the current folder. <code>.bvs is written
// under a temporary name and renamed over the target only when the run is
// complete; on any failure the message goes to err, no <code>.bvs is left
// (an older one is untouched) and the result is 1. Else 0.
int run(std::string_view code, std::ostream& err);

// The command line: exactly one argument, the code.
int valenzo_main(const std::vector<std::string>& args, std::ostream& err);

}  // namespace valenzo
