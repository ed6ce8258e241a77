// The representation-analysis run: finds the input file from a code, opens
// the listing <code>.bsr and the block-of-lines file <code>.pn, reads the
// input (which builds G_k and its representations) and reports the end.
#pragma once

#include <span>
#include <string>

namespace kovrep {

// One run with the command-line arguments (only the first is used; without
// one the code is asked for on standard input). Returns the exit status: 0
// for a normal end, 1 when the run stopped on an error or found nothing to
// compute.
int run(std::span<const std::string> args);

// Every module of the program (reader flags, little group and
// representations, sites) back to the state of a fresh run: run calls it
// first, and so may anyone who drives the steps one by one.
void new_run();

}  // namespace kovrep
