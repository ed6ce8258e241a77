// The requests of the stop file to the least-squares cycle of the windowed
// build (Ls2 = -4 of pattern 1): a finish request ends the cycles cleanly
// after the current one; a stop request ends the program; with Ls2 = 4 the
// file is not read.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "cycle_test_support.h"
#include "pravon_hooks.h"
#include "pravon_inout.h"
#include "pravon_test_support.h"
#include "realwin_headless.h"

namespace {

using namespace cycle_test;
namespace hl = realwin::headless;

// The message lines go to a unit of their own (the run's message channel
// when it is not the window).
constexpr int message_unit = 33;
std::unique_ptr<fortio::capture_output> message_capture;
std::vector<std::string> messages() { return message_capture->lines(); }
bool has(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}
int cycles(const std::vector<std::string>& lines) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), "    ===================>>> CYCLE:       1")) +
         static_cast<int>(std::count(lines.begin(), lines.end(), "    ===================>>> CYCLE:       2"));
}

class WindowedCycle : public pravon_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    hl::reset();
    synthetic_job();
    refine_width_and_zero();
    rs().Eps = 1.0e-6f;  // no convergence by shifts
    pravon_inout::message_channel = message_unit;
    message_capture = std::make_unique<fortio::capture_output>(message_unit);
  }
  void TearDown() override {
    message_capture.reset();
    pravon_inout::message_channel = 6;
    scratch_test::TearDown();
  }
};

TEST_F(WindowedCycle, FinishRequestEndsAfterTheCurrentCycle) {
  pat().Ls2 = -4;
  write_pravon_tmp("PRAVON FINISH REQUIRED");
  captured c;
  EXPECT_EQ(run_cycles(), 0);
  const auto m = messages();
  EXPECT_EQ(cycles(m), 1);
  EXPECT_TRUE(has(m, " => Termination forced by user at cycle       1"));
  EXPECT_TRUE(has(m, " => The program proceeds with final calculations"));
  EXPECT_TRUE(has(m, " => Normal end, final calculations and writing..."));
  EXPECT_FALSE(c.listing_has(" =>  Convergence reached at this CYCLE !!!!"));
}

TEST_F(WindowedCycle, StopRequestEndsTheProgram) {
  pat().Ls2 = -4;
  write_pravon_tmp("PRAVON STOP REQUIRED");
  captured c;
  int status = 0, n = rs().n_refined;
  EXPECT_THROW(iter(status, n), pravon_inout::program_stop);
  EXPECT_EQ(cycles(messages()), 1);
  EXPECT_FALSE(has(messages(), " => Normal end, final calculations and writing..."));
}

TEST_F(WindowedCycle, PlotWithoutPollingWhenLs2IsFour) {
  pat().Ls2 = 4;
  rs().NCY = 2;
  write_pravon_tmp("PRAVON STOP REQUIRED");
  captured c;
  EXPECT_EQ(run_cycles(), 0);
  EXPECT_EQ(cycles(messages()), 2);
}

}  // namespace
