// The end of a kovrep run from inside the engine: a fatal input error writes
// its messages and then ends the run through stop_program, which the run
// (kovrep_run) turns into the program's exit status.
#pragma once

#include "fortio_stop.h"

namespace kovrep {

// The suite's one stop type; thrown by stop_program, caught only by the run.
using fortio::program_stop;
// Ends the run with the status (0 for a normal end).
using fortio::stop_program;

}  // namespace kovrep
