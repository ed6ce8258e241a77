// TEMPORARY stand-ins for the routines of later subsystems that one run of the
// refinement program calls, with the interfaces those routines will have.
// Each lives in its own source file of the library pravon_standins; the issue
// that builds the real routine deletes that file (and moves the declaration
// into the real module's header), so the replacement happens at link level.
//
// For tests of the run frame, each stand-in can be made to fail the way the
// real routine reports a failure: the environment variable
// PRAVON_STANDIN_FAIL (or failure_override, in process) names the failure:
//   write_out_inout   write_out sets inout_error_state
//   write_out_field   write_out leaves a positive findfmt_error_code
//   write_out_eof     write_out leaves findfmt_error_code -1 (no stop)
//   extinction        exput leaves the extinction module's error flag set
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace write_out_mod {
// The set-up of the calculation. Stand-in: reads the observed data of every
// pattern (Cry = 0, |Job| < 2) with its message line.
void write_out();
}  // namespace write_out_mod

// The structure-viewer description (.pst) of a phase, written to a unit the
// caller has opened (link: j >= 1 a magnetic phase drawn into the file of
// phase j, -1 a magnetic phase alone, -10 a phase of type 10, 0 any other).
// Stand-in for the output-file issue: writes nothing.
void pravon_studio(int phase, int atom_offset, int unit, int link);

// The integrated-intensity calculation of a pattern (the integrated-data
// issue builds them in reflections_mod). Stand-ins: calculate nothing.
namespace reflections_mod {
// With the normal-equation terms of the observations. Returns 0.
int calc_integ_intens(int pattern, int n_refined);
// Values and corrections only (Cry = 4). Returns 0.
int calc_integ_intens_ndev(int pattern);
}  // namespace reflections_mod
// Simulated annealing (|Cry| = 3). Stand-in: does nothing.
void simulated_annealing(int mode, int nre);
// Monte-Carlo search (|Cry| = 2). Stand-in: does nothing.
void monte(int mode);
// End-of-run output files. Stand-in: writes the control file back under the
// rule of the end of a run (read_pcr_mod::update_control_file, with the plot
// numbers of the line after its last record), closes it, and with Rpa = -2
// appends the run's block to the .seq file.
void exput(int max_phases);

// The agreement factors of the integrated intensities of one phase (mode 0:
// called by the Bragg R factors, 2: by the cycle). Stand-in: records the call
// in pravon_standins::integ_output_calls.
void integ_output(int pattern, int phase, int mode);

namespace pravon_standins {
// The chi-squared of the integrated intensities of a phase, as the last
// agreement pass of its data left it (the integrated-data issue keeps it in
// the phase's record). Stand-in: 0.
float integ_chi2(int phase);
// The failure asked for: failure_override when set, else PRAVON_STANDIN_FAIL.
extern std::optional<std::string> failure_override;
bool fails(std::string_view what);
// The calls of integ_output so far: pattern, phase, mode.
extern std::vector<std::array<int, 3>> integ_output_calls;
}  // namespace pravon_standins
