// The end of a kovrep run from inside the engine: a fatal input error writes
// its messages and then ends the run through stop_program, which the run
// (kovrep_run) turns into the program's exit status.
#pragma once

namespace kovrep {

// Thrown by stop_program; caught only by the run.
struct program_stop {
  int status;
};

// Ends the run with the status (0 for a normal end).
[[noreturn]] inline void stop_program(int status) { throw program_stop{status}; }

}  // namespace kovrep
