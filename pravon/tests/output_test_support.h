// Test support of the end-of-run files: a small synthetic refinement state
// (patterns on a regular grid, phases, reflections, the listing open) and
// golden files under tests/data/pravon/output/ (dates and times masked).
// Compiled once (output_test_support.cpp, library pravon_test_support).
#pragma once

#include <string>
#include <vector>

#include "pravon_test_support.h"
#include "reflections_mod.h"

namespace output_test {

namespace pp = pravon_params;
using namespace pravon_test;

inline pp::refinement_state_type& rs() { return pp::refinement_state; }
inline pp::pattern_state& pat(int k = 1) { return rs().pattern[k]; }
inline pp::phase_state& phase(int n) { return rs().phase[n]; }
inline pp::phase_pattern_state& phase_in(int n, int k = 1) { return rs().phase_pattern[n][k]; }

// A fresh state of npatt patterns and nph phases with room for max_point
// points and max_refl reflections; job code "job", title "Output test".
void start(int npatt, int nph, int max_point = 2000, int max_refl = 400, int max_param = 20);

// Points of pattern k on the grid xmin, xmin + step, ...: a peak on a sloping
// background, the calculated pattern a little off.
void grid(int k, float xmin, float step, int npts);

// Reflection j of pattern k: phase, indices, 2theta (or position) and d.
void reflection(int k, int j, int ph, int h, int kk, int l, float pos, float d, int ivk = 0);

// The listing open on unit 7 as job.out.
inline void open_listing() { fortio::open(7, "job.out", fortio::file_status::replace); }

// Dates and times of a golden file masked.
std::vector<std::string> masked(const std::vector<std::string>& lines);

// Compares the lines of a file with the golden file of that name (after its
// header line). PRAVON_WRITE_GOLDEN=1 writes the golden file instead, for a
// reviewed change of a layout.
void expect_golden(const std::string& golden, const std::vector<std::string>& lines);

}  // namespace output_test
