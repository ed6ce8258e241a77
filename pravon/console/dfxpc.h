// The console entry of the refinement program (pravon): the job from the
// command line or a prompt, the banner, one run or a prompt loop of runs, or
// sequential mode.
#pragma once

#include <string>
#include <vector>

namespace dfxpc {

// Runs the program on its arguments (1..n) and returns its exit status, after
// closing every unit the run left open.
int run(std::vector<std::string> args);

}  // namespace dfxpc
