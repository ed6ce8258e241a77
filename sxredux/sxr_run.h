// sxr_run: one run of the data-reduction program, from the command line to
// the final report.
//
//   sxredux [code]
//
// With a code the settings come from <code>.red, without one from prompts on
// the console. The run writes <code>.out (listing), <code>.int (intensity
// file for the refinement program) and <code>.rej (rejected observations),
// named after the output code of the settings. The exit status is 0 when the
// run ends with its final report, 1 when it stops earlier.
#pragma once

#include <span>
#include <string>

namespace sxredux {

struct reduction_state;

int sxredux_main(std::span<const std::string> args);
// The same run on a state the caller keeps (tests look at it afterwards).
int sxredux_main(reduction_state& rs, std::span<const std::string> args);

// The phases of a run, in order (sxredux_main calls them; the tests may stop
// after any). setup_run: the command line, banner, settings, tolerance and
// the opening of the files; read_and_sort: the observation table, read and
// sorted; reduce: listing, merge, intensity file and report. Each may end
// the run by throwing fortio::program_stop. finish_run closes the run's units and
// restores the library tolerances.
void setup_run(reduction_state& rs, std::span<const std::string> args);
void read_and_sort(reduction_state& rs);
void reduce(reduction_state& rs);
void finish_run();

}  // namespace sxredux
