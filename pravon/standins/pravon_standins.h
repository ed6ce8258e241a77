// TEMPORARY stand-ins for the routines of later subsystems that one run of the
// refinement program calls, with the interfaces those routines will have.
// Each lives in its own source file of the library pravon_standins; the issue
// that builds the real routine deletes that file (and moves the declaration
// into the real module's header), so the replacement happens at link level.
//
// For tests of the run frame, each stand-in can be made to fail the way the
// real routine reports a failure: the environment variable
// PRAVON_STANDIN_FAIL (or failure_override, in process) names the failure:
//   read_pcr_inout    read_pcr sets inout_error_state
//   write_out_inout   write_out sets inout_error_state
//   write_out_field   write_out leaves a positive findfmt_error_code
//   write_out_eof     write_out leaves findfmt_error_code -1 (no stop)
//   iter_diverge      iter returns status 1 (divergence)
//   extinction        iter sets the extinction module's error flag
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace read_pcr_mod {
// Reads the control file (open on unit 1) into the refinement state.
// Stand-in: resets the reader's flags, reads the title, the comment lines and
// an "NPATT" line when present, sizes the work arrays, sets the defaults and
// reads the first integer of the job line into Job of every pattern.
void read_pcr();
}  // namespace read_pcr_mod

namespace write_out_mod {
// The set-up of the calculation. Stand-in: does nothing.
void write_out();
}  // namespace write_out_mod

// The least-squares cycles: status 0 after a normal end, 1 after divergence.
// Stand-in: returns status 0 at once.
void iter(int& status, int n_refined);
// Simulated annealing (|Cry| = 3). Stand-in: does nothing.
void simulated_annealing(int mode, int nre);
// Monte-Carlo search (|Cry| = 2). Stand-in: does nothing.
void monte(int mode);
// End-of-run output files. Stand-in: closes the control file.
void exput(int max_phases);

// Sequential mode. Stand-in: says that the mode is not available yet and
// returns.
void pn_cyc(std::string_view text);

namespace pravon_standins {
// The failure asked for: failure_override when set, else PRAVON_STANDIN_FAIL.
extern std::optional<std::string> failure_override;
bool fails(std::string_view what);
}  // namespace pravon_standins
