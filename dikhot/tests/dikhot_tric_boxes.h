// Boxes of the triclinic job's search, and the blocks the tests of its
// level-1 lists start from.
#pragma once

#include <array>
#include <cstddef>

#include "dikhot_internal.h"
#include "dikhot_test_util.h"

namespace dikhot_test {

// The Niggli form of the triclinic job's generating cell: A..F of 1/d^2, per A^2.
inline constexpr std::array<float, 6> tric_centre{0.002864f, 0.012229f, 0.021316f, 0.003733f, 0.000486f, 0.000639f};

// A box of the triclinic job's search near tric_centre, s wide in A..E, D
// moved by d_shift and E by e_shift, F from f_lo over f_width.
inline dikhot::tric_bounds tric_box_at(float d_shift, float e_shift, float f_lo, float f_width, float s) {
  dikhot::tric_bounds b;
  for (std::size_t p = 0; p < 6; ++p) {
    float lo = tric_centre[p] - 0.5f * s, hi = lo + s;
    if (p == 3) lo += d_shift, hi += d_shift;
    if (p == 4) lo += e_shift, hi += e_shift;
    if (p == 5) lo = f_lo, hi = f_lo + f_width;
    b.lo[p] = static_cast<int>(dikhot::search_common.q_scale * lo);
    b.hi[p] = static_cast<int>(dikhot::search_common.q_scale * hi);
  }
  return b;
}

// The same box, s wide in each coefficient (a level-1 box by default); F
// from f_lo over f_width when f_lo is given (not negative).
inline dikhot::tric_bounds tric_box(float d_shift, float e_shift, float f_lo = -1.0f, float f_width = 0.0f,
                                    float s = 0.0027f) {
  if (f_lo < 0.0f) f_lo = tric_centre[5] - 0.5f * s, f_width = s;
  return tric_box_at(d_shift, e_shift, f_lo, f_width, s);
}

// The blocks of the triclinic job with indices up to 8 in every phase and
// the given limit of lines without a candidate.
inline void prepare_triclinic_lists(int unindexed_limit) {
  prepare(load_job("triclinic"));
  auto& sc = dikhot::search_common;
  sc.hmax5 = sc.kmax5 = sc.lmax5 = sc.hmax_n = sc.kmax_n = sc.lmax_n = 8;
  sc.unindexed_limit = unindexed_limit;
}

}  // namespace dikhot_test
