// One search run of the indexing program: the crystal systems in their order
// over their volume domains (400 A^3 slices, or formula-unit slices when the
// density is known), the impurity loop, the monoclinic stages and the
// triclinic passes around the volume estimate; and the a-priori zero-point
// search that decides how many search runs there are.
#pragma once

#include <span>

#include "dikhot_core.h"
#include "dikhot_input.h"

namespace dikhot {

// The searches of the indexing core, called through this interface so that
// the schedule can be run against a recording stand-in.
struct core_searches {
  virtual ~core_searches() = default;
  virtual search_status call_cubique(float a_low, float a_high, int n_a) { return cubique(a_low, a_high, n_a); }
  virtual search_status call_tethex(float c_start, int n_a2, int n_c, int selector) {
    return tethex(c_start, n_a2, n_c, selector);
  }
  virtual search_status call_orthor(float a_low, float b_low, float c_start, int n_a, int n_b, int n_c) {
    return orthor(a_low, b_low, c_start, n_a, n_b, n_c);
  }
  virtual search_status call_monoc1(float a_start, int n_a, int n_b, float c_start, int n_c, float be_max,
                                    float be_min, float b_start) {
    return monoc1(a_start, n_a, n_b, c_start, n_c, be_max, be_min, b_start);
  }
  virtual search_status call_triclini1(float v_low, float& v_high) { return triclini1(v_low, v_high); }
};

// Runs the searches the input asks for, with the lines already in the core's
// blocks. v_est is Smith's estimate of the volume. Returns solutions_full
// when the core stopped the run. Writes the listing (unit 8) and the window.
search_status run_schedule(const zuz_input& in, float v_est, core_searches& core);

// The a-priori zero-point search.
struct zero_point_result {
  int n_runs = 1;           // 1 or 2
  float first = 0, second = 0;  // corrections, degrees 2-theta
  int n_negative = 0, n_positive = 0;  // cluster members (0 when none)
  float mean_negative = 0, mean_positive = 0;  // their mean shifts, degrees
  bool unsuccessful = false;
  bool candidates_cut = false;  // more than 100 candidates of one sign: the best 100 kept
};
inline constexpr int max_zero_candidates = 100;

// tth (degrees) and d of the lines read; e_max the largest 2-theta error of
// the run (degrees).
zero_point_result zero_point_search(std::span<const float> tth, std::span<const float> d, float e_max);
// The decision from the two clusters (member counts and mean shifts set):
// the number of runs, their corrections in order, or an unsuccessful search.
void decide_zero_point(zero_point_result& res);

}  // namespace dikhot
