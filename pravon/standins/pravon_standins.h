// TEMPORARY stand-ins for the routines of later subsystems that one run of the
// refinement program calls, with the interfaces those routines will have.
// Each lives in its own source file of the library pravon_standins; the issue
// that builds the real routine deletes that file (and moves the declaration
// into the real module's header), so the replacement happens at link level.
//
// For tests of the run frame, each stand-in can be made to fail the way the
// real routine reports a failure: the environment variable
// PRAVON_STANDIN_FAIL (or failure_override, in process) names the failure:
//   extinction        exput leaves the extinction module's error flag set
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pravon_params.h"

// The structure-viewer description (.pst) of a phase, written to a unit the
// caller has opened (link: j >= 1 a magnetic phase drawn into the file of
// phase j, -1 a magnetic phase alone, -10 a phase of type 10, 0 any other).
// Stand-in for the output-file issue: writes nothing.
void pravon_studio(int phase, int atom_offset, int unit, int link);

// Simulated annealing (|Cry| = 3). Stand-in: does nothing.
void simulated_annealing(int mode, int nre);
// Monte-Carlo search (|Cry| = 2). Stand-in: does nothing.
void monte(int mode);
// End-of-run output files. Stand-in: writes the control file back under the
// rule of the end of a run (read_pcr_mod::update_control_file, with the plot
// numbers of the line after its last record), closes it, and with Rpa = -2
// appends the run's block to the .seq file.
void exput(int max_phases);

namespace pravon_standins {
// The failure asked for: failure_override when set, else PRAVON_STANDIN_FAIL.
extern std::optional<std::string> failure_override;
bool fails(std::string_view what);
}  // namespace pravon_standins
