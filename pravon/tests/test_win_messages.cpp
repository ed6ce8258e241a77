// The windowed variant of the message, input and stop routines on the headless
// RealWin kit, and its poll of the stop-request file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pravon_hooks.h"
#include "pravon_inout_win.h"
#include "pravon_test_support.h"
#include "realwin.h"
#include "realwin_headless.h"

namespace {

using namespace pravon_test;
using ::testing::ElementsAre;
namespace io = pravon_inout;

// Gives each test an empty scratch folder and a fresh headless kit with one scroll window, to
// which the message routines write through message_window. The transcript is cleared last in
// SetUp, so the exact comparisons below see only calls made by the test itself.
class WindowedMessages : public scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    realwin::headless::reset();
    realwin::initialize_realwin();
    window_ = realwin::create_window("Pravon.2k_Multi_Pattern", 0.0, 0.0, 1.0, 1.0, realwin::style_scroll_text,
                                     realwin::select_font("courier", 10));
    io::message_window = window_;
    realwin::headless::clear_transcript();
  }
  void TearDown() override {
    EXPECT_EQ(realwin::headless::script_errors(), 0);
    // The handle is global state and would otherwise outlive the test that made the window.
    io::message_window = 0;
    scratch_test::TearDown();
  }
  int window_ = 0;
};

TEST_F(WindowedMessages, LinesGoToTheScrollWindowOrTheChannel) {
  fortio::capture_output out;
  io::mess_cons("");
  io::mess_cons(" => Reading control file *.PCR ...");
  io::mess_cons(" text");
  // The last argument picks what follows the text: 1 the integer (12 in eight columns), 2 the real
  // (1234.567 as 1235.), 3 both joined by "and", 4 neither.
  io::message_cons(" Count:", 12, 0.0f, 1);
  io::message_cons(" Chi2:", 0, 1234.567f, 2);
  io::message_cons("=> pair:", 3, 0.5f, 3);
  io::message_cons(" Kind 4", 3, 0.5f, 4);
  fortio::open(34, "job.log", fortio::file_status::replace);
  // From here lines go to unit 34 although the window is still set, so the channel decides before
  // the window does.
  io::message_channel = 34;
  io::mess_cons(" to the log");
  fortio::close(34);
  EXPECT_TRUE(out.lines().empty());
  EXPECT_THAT(realwin::scroll_lines(window_),
              ElementsAre("  ", " => Reading control file *.PCR ...", " => text", " => Count:      12",
                          " => Chi2:   1235.", "   => pair:       3and   0.5000", " => Kind 4"));
  EXPECT_EQ(read_file("job.log"), " => to the log\n");
}

// Flag 0 returns to the caller once the box is answered, flag 1 throws program_stop after it; the
// box differs only in its text.
TEST_F(WindowedMessages, StopShowsTheErrorBoxAndEndsOnlyWithAFlag) {
  realwin::headless::script().message_box(realwin::id_ok).message_box(realwin::id_ok);
  EXPECT_NO_THROW(io::stop_cond(" Warning only", 0));
  EXPECT_THROW(io::stop_cond(" Program interrupted", 1), io::program_stop);
  EXPECT_THAT(realwin::headless::transcript(),
              ElementsAre("message_box \" Warning only\" title=\"Stop/Warning Box\" style=16", "  -> 1",
                          "message_box \" Program interrupted\" title=\"Stop/Warning Box\" style=16", "  -> 1"));
}

TEST_F(WindowedMessages, ReadConsTakesALineTypedInTheWindow) {
  realwin::headless::script().typed_line("mydata.xy");
  // The reply keeps its length of 20: the nine typed characters are followed by eleven blanks.
  std::string reply(20, ' ');
  io::read_cons(reply);
  EXPECT_EQ(reply, fortio::fixlen("mydata.xy", 20));
}

TEST_F(WindowedMessages, StopRequestPoll) {
  pravon_params::refinement_state.NCY = 10;
  int cycle = 3;
  pravon_stop(cycle);  // no file
  EXPECT_EQ(cycle, 3);
  write_file("pravon.tmp", "  PRAVON FINISH REQUIRED\n");
  pravon_stop(cycle);
  // A finish request moves the counter to NCY + 1, here 10 + 1, past the last cycle, and returns
  // normally; leading blanks in the file do not matter.
  EXPECT_EQ(cycle, 11);
  write_file("pravon.tmp", "PRAVON STOP REQUIRED\n");
  realwin::headless::script().message_box(realwin::id_ok);
  cycle = 1;
  EXPECT_THROW(pravon_stop(cycle), io::program_stop);
  // One box in the whole transcript also shows that the finish request opened none.
  EXPECT_THAT(realwin::headless::transcript(),
              ElementsAre("message_box \"PRAVON INTERRUPTED\" title=\"Stop/Warning Box\" style=16", "  -> 1"));
  EXPECT_EQ(read_file("pravon.tmp"), "PRAVON STOP REQUIRED\n");  // stays for the next run
}

}  // namespace
