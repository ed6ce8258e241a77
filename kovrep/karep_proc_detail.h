// Helpers shared by the sources of karep_proc.
#pragma once

#include <initializer_list>
#include <string_view>

#include "karep_proc.h"

namespace karep_proc {

// The value of a stored form (modulus, phase in 24ths).
cplx stored_value(float modulus, float phase24);
// A phase in 24ths folded into [0, 24).
float fold24(float x);
// Distance of two phases in 24ths around the circle.
float phase_distance(float a, float b);

namespace detail {

// The listing unit of the current karep call.
extern int listing_unit;

// Writes the lines to standard output and to the listing, then ends the run
// with a non-zero status.
[[noreturn]] void fail(std::initializer_list<std::string_view> lines);

}  // namespace detail
}  // namespace karep_proc
