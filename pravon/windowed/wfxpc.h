// The windowed entry of the refinement program (wpravon): the working folder
// of pravon.dir, the job from the command line, from file dialogs or handed
// to sequential mode, the banner, the run loop with its continue dialog, and
// the end. Library pravon_windowed.
#pragma once

#include <string>
#include <vector>

namespace wfxpc {

// Runs the program on its arguments (1..n, without the program name) with
// the kit already initialised; returns the exit status.
int run(std::vector<std::string> args);

}  // namespace wfxpc
