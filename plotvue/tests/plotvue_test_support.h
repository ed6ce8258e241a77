// Test support of the plotting program: a scratch folder as the current folder, the
// environment without PLOTVUE and PRAVON, a fresh state and the headless kit behind the
// program's host.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pvu_pik.h"

namespace plotvue_test {

class scratch_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes a file (relative to the scratch folder unless absolute); returns its path.
  std::string write_file(const std::string& name, const std::string& text);
  std::string read_file(const std::string& name) const;
  std::filesystem::path dir_;

 private:
  std::filesystem::path previous_;
};

// A scratch test with the program started (no settings file) for reading data files from
// the command line (no reading box): read() runs the dispatcher on a file in a format.
class reading_test : public scratch_test {
 protected:
  void SetUp() override;
  bool read(const std::string& path, int format = 1);
  // The message boxes shown since the last clear of the transcript.
  std::vector<std::string> boxes() const;
  // The same, one line each, as one text (for failure messages and searches).
  std::string boxes_text() const;
};

// Compares the text with the golden file of tests/data (rewritten instead when
// PLOTVUE_WRITE_GOLDEN is set).
void expect_golden(const std::string& name, const std::string& text);

// The lines of a reference file of tests/data written by an independent program (name
// relative to tests/data), without its first line, which names the program.
std::vector<std::string> reference_lines(const std::string& name);
// The lines of a text, without their ends.
std::vector<std::string> lines_of_text(const std::string& text);

// Queues the user's answer to the next format dialog: OK on the button of the format
// (1-14, 51-57 or 100-104), or Cancel for 0.
void answer_format(int format);

// A refinement profile in the tab layout (2θ, no Bragg column): three points (10, 11,
// 12°) and one reflection (100) at 10.5°.
std::string small_profile();

// The transcript lines of the headless kit that contain the text.
std::vector<std::string> transcript_lines_with(const std::string& text);

// The silicon example pattern examples/plotvue/si_cu.xy: its folder and its points.
std::string examples_dir();
struct xy_point {
  double x, y;
};
std::vector<xy_point> si_cu_points();

// The reading boxes the readers showed since the transcript was cleared, in order, as
// their calls: "create_reading_data_box read" or "create_reading_data_box process".
std::vector<std::string> reading_box_calls();

// The first block of a time-of-flight peak-fit input file (examples/plotvue/tof_synthetic.pik
// and its kind), values read free-format, "!" lines skipped.
pvu_pik::tof_block read_tof_block(const std::string& path);

}  // namespace plotvue_test
