// Test support for the least-squares pieces: the run's report files captured
// in memory, parameters attached to slots with their solution, shift and
// variance, and the keyed rows of the least-squares fixtures.
// Compiled once (least_squares_support.cpp, library pravon_test_support).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fortio.h"
#include "fxtal.h"
#include "refinement_support.h"
#include "test_fixture.h"

namespace least_squares_test {

using namespace refinement_test;

// What a routine writes to the listing (7), summary (8), refined-parameter
// file (2) and console (6).
struct report_capture {
  fortio::capture_output out{7}, sum{8}, rpa{2}, console{6};
};

// A fresh state of one pattern and nph phases with room for maxparam
// parameters, and the shift-application work of a cycle.
struct cycle_work {
  recorded_flags recorded;
  int n_at_limit = 0;
  explicit cycle_work(int maxparam) : recorded(static_cast<std::size_t>(maxparam) + 1, 0) {}
};

// Parameter n: its solution (raw shift) in VX and its variance in RJAC.
void solution(int n, float vx, float variance);

test_fixture::keyed_rows fixture(const std::string& name);

// The rows of one kind whose first number is key.
std::vector<std::vector<double>> rows_of(const test_fixture::keyed_rows& rows, const std::string& kind,
                                         double key);

// |a - b| <= rel max(|a|, |b|) + abs.
::testing::AssertionResult near_rel(double a, double b, double rel, double abs = 0.0);

// Compares lines with the golden file TESS_DATA_DIR/least_squares/<name>
// (after its header line). With TESS_GOLDEN_OUT set, the lines are also
// written to that folder under the same name, for review.
void expect_golden(const std::string& name, const std::vector<std::string>& lines);

// A run as fresh_run gives it, with room for maxpoint points.
void fresh_run_points(int npatt, int nph, int maxparam, int maxpoint, int maxreflt = 64);

}  // namespace least_squares_test
