// Test support for the refinement program: a fresh scratch folder per test as
// the current folder, the program state returned to its start, and small file
// helpers. Compiled once (pravon_test_support.cpp, library pravon_test_support).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TSLB_string_util.h"
#include "fortio.h"
#include "pnutil.h"
#include "pravon.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "read_intens.h"
#include "test_fixture.h"

namespace pravon_test {

namespace fs = std::filesystem;

// Runs a program (no shell) with its standard input from the file in and its
// standard output and error written to the files out and err; the exit
// status, -1 when it did not start or did not exit.
int run_program(std::vector<std::string> argv, const std::string& in, const std::string& out,
                const std::string& err);

void write_file(const fs::path& path, const std::string& text);

std::string read_file(const fs::path& path);

std::vector<std::string> file_lines(const fs::path& path);

// A complete control file of the smallest kind: one calculated X-ray pattern
// (Job 2, so no data file is read and nothing is refined) and one phase
// without atoms. res 1 names the resolution file "job.irf".
std::string minimal_pcr(const std::string& title, int res = 0);

// The same job with an observed pattern (Job 1): its data file is read.
std::string observed_pcr(const std::string& title);

// The same job with a code whose parameter number (501) is above MaxPARAM.
std::string bad_code_pcr(const std::string& title);

// The same job with n calculated patterns in the multi-pattern layout (with
// n = 1 the data file is named in the file, so the reader asks for none).
std::string minimal_multi_pcr(const std::string& title, int n);

// A run writes the profile-matching phase of these jobs back with Irf 2, so
// the next run of the job reads the phase's reflections from <code>1.hkl;
// the end of a run does not write that file yet: a list of one reflection
// (100 of the 5 A cell, in the range of the calculated pattern) stands for it.
// Its peak stays well below 1000 counts: a job of this kind adds Poisson noise
// from a fresh seed, and a count of 1000 or more overflows the .prf field.
void write_reflection_file(const std::string& code);

// Lines of a run (console or listing) with dates, times and elapsed times
// replaced by fixed texts, as the golden transcripts hold them.
std::vector<std::string> normalised(const std::vector<std::string>& lines);

// The name of a case of a parameterised test: its description (or its file)
// with every character that is no letter or digit turned into "_".
struct case_name {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    std::string n;
    if constexpr (requires { info.param.what; })
      n = info.param.what;
    else
      n = info.param.file;
    for (char& ch : n)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
  }
};

// Every module state of the program as at its start, every unit but the
// standard ones closed, no stop-request folder.
void reset_program_state();

// Each test runs in a fresh folder of its own under the scratch folder.
class scratch_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  fs::path home_, dir_;
};

}  // namespace pravon_test
