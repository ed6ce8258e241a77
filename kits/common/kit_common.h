// kit_common.h - what the suite's GUI kits (RealWin, Winteracter) share below their own
// interfaces: the quoting of texts in transcripts, the splitting of command texts into
// words and the start of programs from an argument vector (never through a shell).
// Not for program code: programs see only their kit's header.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kits_common {

// A text as transcripts show it: in double quotes, with \" and \\ escaped and every byte
// outside printable ASCII as \xNN (upper-case hex), so that transcripts are byte-stable.
std::string quote(std::string_view text);

// Splits a command text into words: blanks separate words, double quotes group them (and
// are removed, "" is an empty word); nothing else is interpreted.
std::vector<std::string> split_command_line(std::string_view command_line);

// The program a name starts.  A name with a "/" is taken as named (when it is an
// executable file); a bare name is looked for beside the running executable, then in the
// absolute entries of PATH, never in the current folder (which an empty or relative PATH
// entry would name).  Blank when none is found.
std::string find_program(const std::string& name);

struct start_outcome {
  bool started = false;
  int pid = 0;
  int exit_status = -1;  // when waited: the exit code, or -1 when ended by a signal
};
// Starts the program (found by find_program) with these arguments (argv[0] is the name
// as given), in working_folder when it is not blank.  With wait the call returns when the
// child has ended: without pump it blocks; with pump it polls the child every 100 ms and
// calls pump in between (windows repaint meanwhile).  Children not waited for are reaped
// at later starts.
start_outcome start_program(const std::string& program, const std::vector<std::string>& arguments,
                            bool wait, const std::string& working_folder = {},
                            const std::function<void()>& pump = {});

}  // namespace kits_common
