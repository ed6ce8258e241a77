// Winteracter variant of io_messages: the boxes in the headless transcript, the copies
// written to a unit byte for byte, and the append-only "Info Window".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TSLB_io_mess.h"
#include "fortio.h"
#include "winteracter.h"
#include "winteracter_headless.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

namespace hl = winteracter::headless;

// Binary mode keeps the line ends as written, so the comparison really is byte for byte. A file
// that can't be opened reads as an empty string.
std::string file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The transcript lines of message boxes.
std::vector<std::string> boxes() {
  std::vector<std::string> out;
  for (const auto& l : hl::transcript())
    if (l.rfind("message_box ", 0) == 0) out.push_back(l);
  return out;
}

// Each test starts from a reset headless backend and with no info window on record, so transcripts
// and window handles from one test don't reach the next.
class IoMessagesWin : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::reset();
    // These two variables belong to io_messages, not to the backend. They are set back here too,
    // so that the first scroll text of a test opens its own window instead of writing to a handle
    // from an earlier test.
    io_messages::info_window_open = false;
    io_messages::info_window = 0;
  }
  // A script line the backend could not use shows up here, even if the assertions of the test
  // itself passed.
  void TearDown() override { EXPECT_EQ(hl::script_errors(), 0); }
};

struct case_row {
  const char* name;
  std::function<void(std::optional<int>)> call;
  const char* box;   // the transcript line of the box ("" none)
  const char* copy;  // the bytes written to the unit
};

TEST_F(IoMessagesWin, BoxesAndUnitCopiesByteForByte) {
  const std::string text = "Cell volume is zero  ";  // full declared length, blanks kept
  const case_row rows[] = {
      {"error", [&](auto u) { io_messages::error_message(text, u); },
       "message_box \"Error Message\" \"Cell volume is zero  \" ok exclamation",
       " ****\n **** ERROR: Cell volume is zero  \n ****\n  \n"},
      {"warning", [&](auto u) { io_messages::warning_message(text, u); },
       "message_box \"Warning Message\" \"Cell volume is zero  \" ok exclamation",
       " ****\n **** WARNING: Cell volume is zero  \n ****\n"},
      {"info", [&](auto u) { io_messages::info_message(text, u); },
       "message_box \"Information Message\" \"Cell volume is zero  \" ok information",
       "  \n  Cell volume is zero  \n  \n"},
      {"info, switch given (any value)", [&](auto u) { io_messages::info_message(text, u, 0); },
       "", "  \n  Cell volume is zero  \n  \n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    hl::clear_transcript();
    // Opened with replace for every row, so the file holds this row's copy alone. It is closed
    // before the bytes are read back, since buffered output could otherwise be missing.
    ASSERT_TRUE(fortio::open(9, "copy.out", fortio::file_status::replace).ok());
    row.call(9);
    fortio::close(9);
    EXPECT_EQ(file_bytes("copy.out"), row.copy);
    if (*row.box) EXPECT_THAT(boxes(), ElementsAre(row.box));
    else EXPECT_THAT(boxes(), IsEmpty());
    // without a unit: the same box, nothing written anywhere
    hl::clear_transcript();
    {
      fortio::capture_output out;
      row.call(std::nullopt);
      EXPECT_THAT(out.lines(), IsEmpty());
    }
    // The first character of an empty box string is the terminating zero, so the row with the
    // switch expects no box here either.
    EXPECT_EQ(boxes().size(), *row.box ? 1u : 0u);
  }
}

TEST_F(IoMessagesWin, InfoWithOnlyTheSwitchShowsAndWritesNothing) {
  {
    fortio::capture_output out;
    // No unit means no copy and the switch means no box. The whole transcript is checked, not just
    // boxes(), so no other window call may slip in.
    io_messages::info_message("quiet", std::nullopt, 1);
    EXPECT_THAT(out.lines(), IsEmpty());
  }
  EXPECT_THAT(hl::transcript(), IsEmpty());
}

TEST_F(IoMessagesWin, ACopyToAUnitNotOpenWritesNothingAndTheBoxStillShows) {
  ASSERT_FALSE(fortio::is_open(41));
  io_messages::error_message("lost", 41);
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_FALSE(fortio::is_open(41));
  // fort.41 is the file that common Fortran runtimes create when a unit is written without an
  // open; the copy must not open one implicitly.
  EXPECT_FALSE(std::filesystem::exists("fort.41"));
}

TEST_F(IoMessagesWin, QuestionAnswersThroughTheLastAnswer) {
  // Two answers for three questions: the last question finds the script used up.
  ASSERT_TRUE(hl::load_script("box 1\nbox 2\n"));
  io_messages::question_message("Do you want save the last modifications?");
  EXPECT_EQ(winteracter::exit_button(), 1);
  io_messages::question_message("Do you want save the actual setting?");
  EXPECT_EQ(winteracter::exit_button(), 2);
  // an unanswered question is No
  io_messages::question_message("again?");
  EXPECT_EQ(winteracter::exit_button(), 2);
  EXPECT_THAT(boxes(), ElementsAre(
      "message_box \"Question\" \"Do you want save the last modifications?\" yes_no question",
      "message_box \"Question\" \"Do you want save the actual setting?\" yes_no question",
      "message_box \"Question\" \"again?\" yes_no question"));
}

TEST_F(IoMessagesWin, ScrollTextAppendsLinesToOneInfoWindowUntilItIsClosed) {
  // An odd width tells rounding from truncation: 1281 / 2 = 640.5 gives 641, where integer
  // division would give 640.
  hl::settings().desktop_width = 1281;  // half of it rounds to 641
  io_messages::write_scroll_text("first line   ");
  io_messages::write_scroll_text("second");
  const int win = hl::find_child("Info Window");
  ASSERT_NE(win, 0);
  EXPECT_EQ(win, io_messages::info_window);
  // Trailing blanks are dropped here, unlike in the boxes, and every line ends in CR LF, the last
  // one included.
  EXPECT_EQ(winteracter::editor_text(win), "first line\r\nsecond\r\n");
  int opened = 0;
  for (const auto& l : hl::transcript()) {
    if (l.rfind("open_child ", 0) == 0) {
      ++opened;
      EXPECT_THAT(l, ::testing::HasSubstr("\"Info Window\" 0 0 641 "));
    }
  }
  EXPECT_EQ(opened, 1);
  // Writing must hand the focus back to the main window as its last act.
  EXPECT_EQ(hl::transcript().back(), "focus_main_window");

  io_messages::close_scroll_window();
  EXPECT_FALSE(winteracter::child_open(win));
  io_messages::close_scroll_window();  // closed already: nothing happens
  io_messages::write_scroll_text("third");
  const int again = hl::find_child("Info Window");
  // The closed window's handle is not taken up again, and the new window starts without the
  // earlier lines.
  EXPECT_NE(again, win);
  EXPECT_EQ(winteracter::editor_text(again), "third\r\n");
}

}  // namespace
