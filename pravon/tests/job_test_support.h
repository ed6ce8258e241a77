// Test support of the fixture jobs: a control file (with the files it names)
// copied into the scratch folder, read and set up as a run does, and the
// calculated profile compared with an expected one.
// Compiled once (job_test_support.cpp, library pravon_test_support).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fcal1.h"
#include "fwrite_out.h"
#include "pcr_test_support.h"

namespace job_test {

using namespace pravon_test;
namespace pp = pravon_params;

// Numbers of the fixture lines that do not start with "#".
std::vector<std::vector<double>> table(const fs::path& path);

// A reference fixture of "key value" lines and "refl h k l value" lines (one
// per reflection, in file order); lines starting with "#" are comments.
struct keyed_reference {
  std::map<std::string, double> sums;
  std::vector<std::array<double, 4>> refl;
};

keyed_reference load_reference(const fs::path& path);

class fixture_job : public scratch_test {
 protected:
  using file_list = std::vector<std::pair<std::string, std::string>>;

  // Copies job name's control file, with the edits (text, replacement) made
  // once each, and the files (name in the fixtures, name here) into the
  // scratch folder and reads the control file.
  void read_job(const fs::path& fixtures, const std::string& name, const file_list& files,
                const file_list& edits = {}, int max_refl = 2000) {
    std::string text = read_file(fixtures / (name + ".pcr"));
    for (const auto& [from, to] : edits) {
      const std::size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    write_file(name + ".pcr", text);
    for (const auto& [from, to] : files) fs::copy_file(fixtures / from, dir_ / to, fs::copy_options::overwrite_existing);
    pravon_inout::job_code = name;
    pravon_inout::pattern_data_file[1] = name;
    auto& rs = pp::refinement_state;
    rs.MaxPOINT = 12000;
    rs.MaxREFLT = max_refl;
    rs.MaxPARAM = 20;
    rs.MaxOVERL = 400;
    pp::allocate_arrays();
    ASSERT_TRUE(fortio::open(7, name + ".out", fortio::file_status::replace).ok());
    pcr_test::read_control_file(name + ".pcr");
    ASSERT_EQ(string_utilities::findfmt_error_code, 0) << ::testing::PrintToString(pcr_test::message_lines());
  }

  // read_job, then the set-up.
  void set_up(const fs::path& fixtures, const std::string& name, const file_list& files) {
    read_job(fixtures, name, files);
    if (HasFatalFailure()) return;
    write_out_mod::write_out();
    ASSERT_EQ(pravon_inout::inout_error_state.flag, 0) << pravon_inout::inout_error_state.message;
  }

  // YC + backa of pattern 1 at every point against the expected profile (X,
  // background, Bragg intensity), within tol of its largest value.
  void expect_profile(const fs::path& expected, double tol = 1e-4) {
    const auto rows = table(expected);
    const auto& pat = pp::refinement_state.pattern[1];
    ASSERT_EQ(pat.NPTS, static_cast<int>(rows.size()));
    double top = 0.0;
    for (const auto& r : rows) top = std::max(top, r[1] + r[2]);
    int bad = 0;
    for (int i = 1; i <= pat.NPTS; ++i) {
      const auto& r = rows[static_cast<std::size_t>(i - 1)];
      ASSERT_NEAR(pp::TXV(i, 1), r[0], 1e-4 + 1e-6 * std::abs(r[0]));
      const double got = pp::YC(i, 1) + backa(i, 1), want = r[1] + r[2];
      if (std::abs(got - want) > tol * top && ++bad <= 5)
        ADD_FAILURE() << "X " << r[0] << ": " << got << " instead of " << want;
    }
    EXPECT_EQ(bad, 0);
  }
};

}  // namespace job_test
