// Internal helpers shared by the sources of math_gen: the error pair setter
// and the cut of a caller's count to the extent of its arrays.
#pragma once

#include <string_view>

#include "TSLB_math_gen.h"

namespace math_gen::detail {

// Sets the error pair (the text blank-padded or cut to its length).
void set_error(std::string_view mess);

// n cut to 0..limit.
inline int clamp_count(int n, int limit) { return n < 0 ? 0 : (n > limit ? limit : n); }

}  // namespace math_gen::detail
