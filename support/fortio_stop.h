// The end of a program from inside a run. Every program's stop routine throws
// program_stop; the program's entry catches it, closes its units and returns
// status as the exit status. It is no std::exception, so no handler of
// library errors swallows it.
#pragma once

namespace fortio {

struct program_stop {
  int status = 0;
};

// Ends the program with the status (0 for a normal end).
[[noreturn]] inline void stop_program(int status) { throw program_stop{status}; }

}  // namespace fortio
