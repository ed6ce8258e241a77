// Test support for the result files of the end of a run: a text file's
// lines, and the comparison with a reviewed golden file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pravon_params.h"
#include "test_fixture.h"

namespace output_files_test {

// The lines of a text file (a failure when it cannot be read).
inline std::vector<std::string> file_lines(const std::string& name) {
  EXPECT_TRUE(std::ifstream(name).good()) << name;
  return test_fixture::file_lines(name);
}

// Compares lines with the golden file TESS_DATA_DIR/<fixture>, whole. With
// TESS_GOLDEN_OUT set, the lines are also written to that folder under the
// fixture's file name, for review.
inline void compare_golden(const std::string& fixture, const std::vector<std::string>& lines) {
  if (const char* dir = std::getenv("TESS_GOLDEN_OUT")) {
    std::ofstream f(std::string(dir) + "/" + std::filesystem::path(fixture).filename().string());
    for (const std::string& l : lines) f << l << "\n";
  }
  const std::vector<std::string> golden = file_lines(std::string(TESS_DATA_DIR) + "/" + fixture);
  ASSERT_EQ(lines.size(), golden.size()) << fixture;
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], golden[i]) << fixture << " line " << i + 1;
}

// Pattern p as constant-step 2theta data (no simulation) of n points from x0.
inline void constant_step_pattern(int p, int n, float x0, float step) {
  pravon_params::pattern_state& pat = pravon_params::refinement_state.pattern(p);
  pat.Uni = 0;
  pat.Job = 0;
  pat.NPTS = n;
  pat.const_step = 1;
  pat.Thmin = x0;
  pat.Step = step;
  pat.Thmax = x0 + step * static_cast<float>(n - 1);
  for (int i = 1; i <= n; ++i) pravon_params::TXV(i, p) = x0 + step * static_cast<float>(i - 1);
}

}  // namespace output_files_test
