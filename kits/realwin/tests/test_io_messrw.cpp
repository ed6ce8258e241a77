// RealWin variant of io_messages: the message boxes and the library's scroll-text window
// in the headless transcript, and the lines written to a listing unit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TSLB_io_mess.h"
#include "fortio.h"
#include "realwin.h"
#include "realwin_headless.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Keeps trailing blanks and empty lines, which the listings below depend on. A missing file gives
// no lines, just as an empty one does.
std::vector<std::string> file_lines(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Each test starts from a reset kit and ends with a check that the script recorded no errors. The
// library's window handle and its open flag are globals that a reset of the kit does not touch, so
// SetUp clears them itself.
class IoMessagesRealWin : public ::testing::Test {
 protected:
  void SetUp() override {
    realwin::headless::reset();
    // A new program run: the kit forgot its windows, so the library's window goes too.
    io_messages::scroll_win = 0;
    // Left set, this flag would make the library take its window as open, and no create_window
    // line would appear for the first scroll text.
    io_messages::scroll_win_open = false;
  }
  void TearDown() override { EXPECT_EQ(realwin::headless::script_errors(), 0); }
  static const std::vector<std::string>& transcript() { return realwin::headless::transcript(); }
};

TEST_F(IoMessagesRealWin, ErrorMessageShowsTheTrimmedTextInABoxAndTheWholeTextOnTheUnit) {
  // The trailing blanks tell the two outputs apart: the box drops them and the listing keeps all
  // 20 characters.
  const std::string text = "Zero cel" + std::string(12, ' ');  // 8 characters in 20
  ASSERT_EQ(text.size(), 20u);
  // Opened with replace, so lines from an earlier run cannot reach the comparison.
  ASSERT_TRUE(fortio::open(7, "magnetic.out", fortio::file_status::replace).ok());
  // The answer is queued before the call, because the box takes it as soon as it is raised.
  realwin::headless::script().message_box(realwin::id_ok);
  {
    // The capture lasts for this block only, and the output is checked before it ends.
    fortio::capture_output out;  // nothing goes to standard output
    io_messages::error_message(text, 7);
    EXPECT_THAT(out.lines(), IsEmpty());
  }
  // Closed before the file is read back, so that what was written to the unit is in it.
  fortio::close(7);
  EXPECT_THAT(transcript(),
              ElementsAre("initialize_realwin headless",
                          "message_box \"Error: Zero cel\" title=\"Stop/Warning Box\" style=0",
                          "  -> 1"));
  EXPECT_THAT(file_lines("magnetic.out"),
              ElementsAre(" ***", " *** ERROR: Zero cel            ", " ***", "  "));
  EXPECT_TRUE(realwin::headless::script().empty());  // the box took its answer
}

TEST_F(IoMessagesRealWin, ErrorMessageWithoutAUnitShowsOnlyTheBox) {
  fortio::capture_output out;
  // Blank text is trimmed away and leaves the bare prefix "Error: ". With no answer queued the
  // transcript notes the cancel, yet the result is 1, the same as for OK. TearDown also shows that
  // an unanswered box is not a script error.
  io_messages::error_message("   ");  // nobody answers: the box is closed, the call returns
  EXPECT_THAT(out.lines(), IsEmpty());
  EXPECT_THAT(transcript(),
              ElementsAre("initialize_realwin headless",
                          "message_box \"Error: \" title=\"Stop/Warning Box\" style=0",
                          "  script empty: cancel", "  -> 1"));
}

TEST_F(IoMessagesRealWin, InfoMessageGoesToTheNamedWindowOrToABoxAndToTheUnit) {
  const int log = realwin::create_window("Log", 0.5, 0.1, 0.4, 0.3, realwin::style_scroll_text);
  // Drops the lines for the start and for the new window, so that the cases compare only what
  // their own call adds.
  realwin::headless::clear_transcript();
  // One row of the table: which destinations the call gets and what each must show. Without a
  // window the text goes to a message box, so no row leaves the transcript empty.
  struct info_case {
    const char* name;
    const char* text;
    bool unit, window;
    std::vector<std::string> shown;    // the transcript lines of the call
    std::vector<std::string> listing;  // the lines on the unit
  };
  const std::string w = std::to_string(log);
  // Trailing blanks go and leading ones stay: " Form factor j0 " is shown as " Form factor j0".
  // The unit gets the text indented by two blanks between two lines of two blanks, so blank text
  // gives three such lines.
  const info_case cases[] = {
      {"window and unit", "Flipping ratios   ", true, true,
       {"write_scroll_line " + w + " \"Flipping ratios\""},
       {"  ", "  Flipping ratios", "  "}},
      {"window only", " Form factor j0 ", false, true,
       {"write_scroll_line " + w + " \" Form factor j0\""},
       {}},
      {"box and unit", "Spin density map  ", true, false,
       {"message_box \"Spin density map\" title=\"Info Message\" style=0", "  -> 1"},
       {"  ", "  Spin density map", "  "}},
      {"box only", "Done", false, false,
       {"message_box \"Done\" title=\"Info Message\" style=0", "  -> 1"},
       {}},
      {"blank text in the window", "    ", true, true,
       {"write_scroll_line " + w + " \"\""},
       {"  ", "  ", "  "}},
  };
  for (const info_case& c : cases) {
    SCOPED_TRACE(c.name);
    realwin::headless::clear_transcript();
    // Only the cases with a box queue an answer. One queued for a window case would stay in the
    // script and be taken by a later box, and a box without one would add a "script empty" line to
    // the transcript.
    if (!c.window) realwin::headless::script().message_box(realwin::id_ok);
    // The unit is opened even where it is not passed on. The file is then new and empty, and the
    // empty listing proves that nothing was written to unit 9.
    ASSERT_TRUE(fortio::open(9, "info.out", fortio::file_status::replace).ok());
    {
      fortio::capture_output out;
      // A missing unit or window is passed as nullopt, not as 0.
      io_messages::info_message(c.text, c.unit ? std::optional<int>(9) : std::nullopt,
                                c.window ? std::optional<int>(log) : std::nullopt);
      EXPECT_THAT(out.lines(), IsEmpty());
    }
    fortio::close(9);
    EXPECT_EQ(realwin::headless::transcript(), c.shown);
    EXPECT_EQ(file_lines("info.out"), c.listing);
  }
  // info_message never opens the library's own window.
  EXPECT_FALSE(io_messages::scroll_win_open);
  // find_window answers 0 when no window has the title.
  EXPECT_EQ(realwin::headless::find_window("Scroll Text Window"), 0);
  // The window collects its lines over all the cases: three wrote to it, the blank text as an
  // empty line, and the two box cases added nothing.
  EXPECT_THAT(realwin::scroll_lines(log), ElementsAre("Flipping ratios", " Form factor j0", ""));
}

TEST_F(IoMessagesRealWin, TheFirstScrollTextOpensTheLibrarysWindowAndLaterOnesReuseIt) {
  io_messages::write_scroll_text(" => Magnetic form factors read   ");
  ASSERT_TRUE(io_messages::scroll_win_open);
  // Kept to compare with the handle after the later calls, which must not open a second window.
  const int win = io_messages::scroll_win;
  EXPECT_TRUE(realwin::window_exists(win));
  // Blank text is not skipped: it takes a line of its own, an empty one.
  io_messages::write_scroll_text("   ");
  io_messages::write_scroll_text("second line");
  EXPECT_EQ(io_messages::scroll_win, win);
  const std::string w = std::to_string(win);
  // 1280x1024 desktop of the headless backend: 0.70 x 0.42 of it is 896x430 pixels.
  EXPECT_THAT(transcript(),
              ElementsAre("initialize_realwin headless",
                          "create_window " + w +
                              " \"Scroll Text Window\" at 0.1500 0.0700 0.7000 0.4200 size 896x430"
                              " style=26624 font=\"courier\" 8 lines=0",
                          "write_scroll_line " + w + " \" => Magnetic form factors read\"",
                          "write_scroll_line " + w + " \"\"",
                          "write_scroll_line " + w + " \"second line\""));
  EXPECT_THAT(realwin::scroll_lines(win),
              ElementsAre(" => Magnetic form factors read", "", "second line"));
  // The lookup by title finds the same window that the library remembers.
  EXPECT_EQ(realwin::headless::find_window("Scroll Text Window"), win);
}

TEST_F(IoMessagesRealWin, MessagesOfAWindowedRunShowInOrder) {
  // A main window as the windowed refinement program has it, then the library's
  // messages of a magnetic calculation: an error box and scroll texts.
  std::vector<realwin::menu_item> none;
  // This window takes scroll text as well, so the test can tell whether the library writes to it
  // or opens its own.
  const int main = realwin::create_main_window("main", none, {}, {}, 0, 0, 0.5, 0.5, 0, 0, 0,
                                               {}, {}, realwin::style_scroll_text,
                                               realwin::select_font("courier", 10));
  // Drops the lines for the start and the main window; the comparison below begins with the
  // library's first message.
  realwin::headless::clear_transcript();
  // One answer is enough, since of the three calls only error_message raises a box.
  realwin::headless::script().message_box(realwin::id_ok);
  io_messages::write_scroll_text("Spin density map of phase 1");
  io_messages::error_message("Wrong magnetic form factor");
  // Names the main window, so the line goes there although the library's own window is open by
  // now.
  io_messages::info_message("written to the log", std::nullopt, main);
  const std::string w = std::to_string(io_messages::scroll_win);
  // The order matters here: the window is created by the first scroll text, and the box with its
  // answer comes before the line in the main window.
  EXPECT_THAT(transcript(),
              ElementsAre("create_window " + w +
                              " \"Scroll Text Window\" at 0.1500 0.0700 0.7000 0.4200 size 896x430"
                              " style=26624 font=\"courier\" 8 lines=0",
                          "write_scroll_line " + w + " \"Spin density map of phase 1\"",
                          "message_box \"Error: Wrong magnetic form factor\" "
                          "title=\"Stop/Warning Box\" style=0",
                          "  -> 1",
                          "write_scroll_line " + std::to_string(main) + " \"written to the log\""));
  // The library opens its own window even when the main window could show the text.
  EXPECT_NE(io_messages::scroll_win, main);
}

}  // namespace
