// Test support for the least-squares pieces: the run's report files captured
// in memory, parameters attached to slots with their solution, shift and
// variance, and the keyed rows of the least-squares fixtures.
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
inline void solution(int n, float vx, float variance) {
  pravon_params::VX(n) = vx;
  pravon_params::RJAC(n, n) = variance;
}

inline test_fixture::keyed_rows fixture(const std::string& name) {
  return test_fixture::load_keyed_rows("least_squares/" + name);
}

// The rows of one kind whose first number is key.
inline std::vector<std::vector<double>> rows_of(const test_fixture::keyed_rows& rows, const std::string& kind,
                                                double key) {
  std::vector<std::vector<double>> out;
  auto [b, e] = rows.equal_range(kind);
  for (auto it = b; it != e; ++it)
    if (!it->second.empty() && it->second[0] == key) out.push_back(it->second);
  return out;
}

// |a - b| <= rel max(|a|, |b|) + abs.
inline ::testing::AssertionResult near_rel(double a, double b, double rel, double abs = 0.0) {
  const double bound = rel * std::max(std::fabs(a), std::fabs(b)) + abs;
  if (std::fabs(a - b) <= bound) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " vs " << b << " (difference " << std::fabs(a - b) << " > " << bound
                                       << ")";
}

// Compares lines with the golden file TESS_DATA_DIR/least_squares/<name>
// (after its header line). With TESS_GOLDEN_OUT set, the lines are also
// written to that folder under the same name, for review.
inline void expect_golden(const std::string& name, const std::vector<std::string>& lines) {
  if (const char* dir = std::getenv("TESS_GOLDEN_OUT")) {
    std::ofstream f(std::string(dir) + "/" + name);
    f << "# golden " << name << ": reviewed output of the refinement program's report\n";
    for (const std::string& l : lines) f << l << "\n";
  }
  const std::vector<std::string> golden = test_fixture::lines_after_header("least_squares/" + name);
  EXPECT_EQ(lines.size(), golden.size()) << name;
  for (std::size_t i = 0; i < std::min(lines.size(), golden.size()); ++i)
    EXPECT_EQ(lines[i], golden[i]) << name << " line " << i + 2;
}

// A run as fresh_run gives it, with room for maxpoint points.
inline void fresh_run_points(int npatt, int nph, int maxparam, int maxpoint, int maxreflt = 64) {
  fresh_run(npatt, nph, maxparam, maxreflt);
  rs.MaxPOINT = maxpoint;
  pravon_params::allocate_arrays();
}

}  // namespace least_squares_test
