// TEMPORARY stand-ins for the routines of later subsystems that one run of the
// refinement program calls, with the interfaces those routines will have.
// Each lives in its own source file of the library pravon_standins; the issue
// that builds the real routine deletes that file (and moves the declaration
// into the real module's header), so the replacement happens at link level.
//
// For tests of the run frame, each stand-in can be made to fail the way the
// real routine reports a failure: the environment variable
// PRAVON_STANDIN_FAIL (or failure_override, in process) names the failure:
//   iter_diverge      iter returns status 1 (divergence)
//   extinction        iter sets the extinction module's error flag
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pravon_params.h"

namespace pravon_codes {
// The symmetry constraints of every phase, after the phases are read (argument
// 0). Stand-in: keeps the command lines as read and, for a phase whose Nvk was
// written negative, doubles its propagation vectors, the second half holding
// the opposite vectors (values and codes negated).
void set_symmetryconstraints(int mode);
// The crystal-system constraints of the cell of phase iph in pattern ipat,
// handed over in pravon_params::cellx (highest: 0 when called by the profile
// reader). Stand-in: leaves the cell as it is.
void cell_const(int iph, int ipat, int highest);
}  // namespace pravon_codes

// The least-squares cycles: status 0 after a normal end, 1 after divergence.
// Stand-in: returns status 0 at once.
void iter(int& status, int n_refined);

namespace pravon_standins {
// The failure asked for: failure_override when set, else PRAVON_STANDIN_FAIL.
extern std::optional<std::string> failure_override;
bool fails(std::string_view what);
}  // namespace pravon_standins
