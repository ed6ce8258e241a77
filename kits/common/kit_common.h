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
  // With start_extras::console: our ends of the child's standard input (a socket: writes
  // never raise SIGPIPE, send them with MSG_NOSIGNAL) and of its merged standard output
  // and error (a pipe, non-blocking).  -1 otherwise.
  int input_fd = -1, output_fd = -1;
};
// What a start may add to the plain one.
struct start_extras {
  // The child's environment: ours without the variables named in unset, with these
  // name=value entries added (replacing ours of the same name).
  std::vector<std::string> unset;
  std::vector<std::string> set;
  // The child's standard input, output and error go through our ends (start_outcome).
  bool console = false;
};
// Starts the program (found by find_program) with these arguments (argv[0] is the name
// as given), in working_folder when it is not blank.  With wait the call returns when the
// child has ended: without pump it blocks; with pump it polls the child every 100 ms and
// calls pump in between (windows repaint meanwhile).  Children not waited for are reaped
// at later starts (their exit status is kept for wait_child).
start_outcome start_program(const std::string& program, const std::vector<std::string>& arguments,
                            bool wait, const std::string& working_folder = {},
                            const std::function<void()>& pump = {}, const start_extras& extras = {});
// A child started without wait: true when it has ended (status: its exit code, or -1 when
// it was ended by a signal or is no child of ours), false while it runs.
bool child_ended(int pid, int& status);
// Waits until that child has ended, calling pump between polls every poll_ms; its status
// as child_ended gives it.
int wait_child(int pid, const std::function<void()>& pump, int poll_ms = 50);

}  // namespace kits_common
