// Test support of the least-squares cycle: a small synthetic powder job (one
// profile-matching phase, four reflections, pattern 1 computed by the
// program at the generating values as the observed data) and the report
// files captured in memory.
// Compiled once (cycle_test_support.cpp, library pravon_test_support).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "fxtal.h"
#include "profile_test_support.h"

namespace cycle_test {

namespace pp = pravon_params;
using namespace profile_test;

// What the cycle writes to the listing (7), summary (8), refined-parameter
// file (2) and console (6).
struct captured {
  fortio::capture_output out{7}, sum{8}, rpa{2}, console{6};
  bool listing_has(const std::string& l) {
    const auto lines = out.lines();
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  }
  bool console_has(const std::string& l) {
    const auto lines = console.lines();
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  }
  int console_count(const std::string& prefix) {
    int n = 0;
    for (const auto& l : console.lines()) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

inline constexpr float true_w = 0.02f, true_zero = 0.03f;

// The job at its generating values, nothing refined.
void synthetic_job();

// W and the zero point refined from perturbed values. The intensities of
// the profile-matching phase are extracted in every cycle, so its scale
// stays fixed.
void refine_width_and_zero();

// Runs the cycles; returns the status they leave.
int run_cycles();

}  // namespace cycle_test
