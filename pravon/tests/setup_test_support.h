// Test support for the run set-up: small run dimensions, one pattern on a
// given grid, and the reference rows of tools/make_write_out_reference.py.
// Compiled once (setup_test_support.cpp, library pravon_test_support).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fwrite_out.h"
#include "pravon_test_support.h"

namespace setup_test {

namespace pp = pravon_params;
using test_fixture::keyed_rows;

const keyed_rows& reference();
// The values of the one row of a kind.
std::vector<double> ref(const std::string& kind);
// Every row of a kind, in order.
std::vector<std::vector<double>> refs(const std::string& kind);

// A scratch folder with the arrays of a small run of npatt patterns.
class setup_case : public pravon_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    auto& rs = pp::refinement_state;
    for (int p = 1; p <= 3; ++p) rs.pattern[p] = pp::pattern_state{};
    rs.numerical_profile = {};
    rs.MaxPOINT = 3000;
    rs.MaxREFLT = 200;
    rs.MaxPARAM = 40;
    rs.MaxOVERL = 40;
    rs.NPATT = 1;
    rs.Nph = 0;
    pp::allocate_arrays();
  }
  // Pattern p on the points x (tabulated, or on Thmin + (i - 1) step).
  static pp::pattern_state& grid(int p, const std::vector<float>& x, bool equal_steps) {
    pp::pattern_state& t = pp::refinement_state.pattern[p];
    t.NPTS = static_cast<int>(x.size());
    t.const_step = equal_steps ? 1 : 0;
    t.Thmin = x.front();
    t.Thmax = x.back();
    t.Step = x.size() > 1 ? (x.back() - x.front()) / static_cast<float>(x.size() - 1) : 0.0f;
    for (int i = 1; i <= t.NPTS; ++i) pp::TXV(i, p) = x[static_cast<std::size_t>(i - 1)];
    return t;
  }
  static std::vector<float> steps(float from, float step, int n) {
    std::vector<float> x;
    for (int i = 0; i < n; ++i) x.push_back(from + step * static_cast<float>(i));
    return x;
  }
  // Opens .out and .sum as the run does.
  static void open_listings(const std::string& job = "job") {
    pravon_inout::job_code = job;
    pravon_inout::openfile(2, 1, 1);
  }
  static std::vector<std::string> listing(const std::string& file = "job.out") {
    fortio::flush(7);
    fortio::flush(8);
    return pravon_test::file_lines(file);
  }
};

}  // namespace setup_test
