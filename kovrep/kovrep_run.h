// The representation-analysis run: finds the input file from a code, opens
// the listing <code>.bsr and the block-of-lines file <code>.pn, reads the
// input (which builds G_k and its representations) and reports the end.
#pragma once

#include <span>
#include <string>

#include "kovrep_state.h"

namespace kovrep {

// One run with the command-line arguments (only the first is used; without
// one the code is asked for on standard input). Returns the exit status: 0
// for a normal end, 1 when the run stopped on an error or found nothing to
// compute.
int run(std::span<const std::string> args);
// The same run on the caller's state, which should be fresh (a
// default-constructed kovrep_state); the caller may read it afterwards.
int run(kovrep_state& ks, std::span<const std::string> args);

}  // namespace kovrep
