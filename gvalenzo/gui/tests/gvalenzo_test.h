// The helpers of GValenzo's tests: files, and runs of the program in-process on the
// scripted headless kit.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame_test.h"
#include "valenzo_parameters.h"
#include "valenzo_procedures.h"
#include "winteracter.h"
#include "winteracter_headless.h"

namespace gvalenzo_test {

namespace fs = std::filesystem;

inline const fs::path work = fs::current_path();

using frame_test::file_text;
using frame_test::put_file;

struct gui_run {
  std::string transcript;
  int cursor = -1;
};

// Runs the program in folder with the script; PATH holds only bin.
inline gui_run run_here(const fs::path& folder, const std::string& script,
                        const std::vector<std::string>& args, const fs::path& bin) {
  fs::current_path(folder);
  winteracter::headless::reset();
  valenzo_parameters::reset();
  EXPECT_TRUE(winteracter::headless::load_script(script));
  setenv("PATH", bin.string().c_str(), 1);
  EXPECT_EQ(valenzo_procedures::main_program(args), 0);
  gui_run r{winteracter::headless::transcript_text(), winteracter::cursor()};
  EXPECT_EQ(winteracter::headless::script_errors(), 0) << r.transcript;
  fs::current_path(work);
  return r;
}

inline fs::path stub_bin() {
  const fs::path bin = work / "stub_bin";
  fs::create_directories(bin);
  std::error_code ec;
  fs::remove(bin / "valenzo", ec);
  fs::create_symlink(STUB_VALENZO, bin / "valenzo");
  return bin;
}

}  // namespace gvalenzo_test
