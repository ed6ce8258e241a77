// Scroll-text windows: the kit operations of the windowed message, input and stop
// routines (library messages, log window, typed lines), files shown in a window and
// their selections copied to the clipboard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "realwin.h"
#include "realwin_headless.h"

using namespace realwin;
using ::testing::ElementsAre;

namespace {

class TextWindows : public ::testing::Test {
 protected:
  void SetUp() override { headless::reset(); }
};

bool has_line(const std::string& text) {
  for (const std::string& l : headless::transcript())
    if (l == text) return true;
  return false;
}

TEST_F(TextWindows, TheLibrarysScrollWindowGetsItsTitlePlaceFontAndLines) {
  // What the windowed message variant asks of the kit: a courier font of size 8, a
  // window at 0.15, 0.07 of the screen, 0.70 x 0.42, style 26624, and appended lines.
  const int font = select_font("courier", 8);
  const int w = create_window("Scroll Text Window", 0.15, 0.07, 0.70, 0.42, 26624, font);
  ASSERT_TRUE(window_exists(w));
  EXPECT_TRUE(write_scroll_line(w, " => Info: first line"));
  EXPECT_TRUE(write_scroll_line(w, ""));
  EXPECT_THAT(scroll_lines(w), ElementsAre(" => Info: first line", ""));
  EXPECT_TRUE(has_line("create_window " + std::to_string(w) +
                       " \"Scroll Text Window\" at 0.1500 0.0700 0.7000 0.4200 size 896x430 "
                       "style=26624 font=\"courier\" 8 lines=0"));
  EXPECT_TRUE(has_line("write_scroll_line " + std::to_string(w) + " \" => Info: first line\""));
  font_data d;
  ASSERT_TRUE(get_font_data(font, d));
  EXPECT_EQ(d.face, "courier");
  EXPECT_EQ(d.size, 8);

  // Fractions above 1 give a window no larger than the desktop, of the proportions asked.
  const int big = create_window("wide", 0.5, 0.5, 1.5, 2.0);
  EXPECT_TRUE(has_line("create_window " + std::to_string(big) +
                       " \"wide\" at 0.5000 0.5000 1.5000 2.0000 size 960x1024 style=0 lines=0"));
  const int plot = create_window("plot", 0, 0, 0.5, 0.5);  // a graphics window takes no lines
  EXPECT_FALSE(write_scroll_line(plot, "x"));
  EXPECT_FALSE(write_scroll_line(12345, "x"));
}

TEST_F(TextWindows, TheMainWindowTakesMessageLinesATypedLineAndAStopBox) {
  // The windowed refinement program's console: its main window is the scroll window,
  // messages are appended to it (a blank one as two blanks), a missing file name is typed
  // in it, and a stop shows a box of the error style before the program ends.
  std::vector<menu_item> none;
  const int main = create_main_window("Pravon.2k_Multi_Pattern", none, {}, {}, 0.1, 0.1, 0.8,
                                      0.8, 0, 0, 0, {}, {}, style_scroll_text,
                                      select_font("courier", 10));
  EXPECT_TRUE(write_scroll_line(main, " => Reading control file *.PCR ..."));
  EXPECT_TRUE(write_scroll_line(main, "  "));
  headless::script().typed_line("si_xrd.dat").message_box(id_ok);
  std::string typed;
  ASSERT_TRUE(read_scroll_line(main, typed, 511));
  EXPECT_EQ(typed, "si_xrd.dat");
  EXPECT_EQ(message_box(" => Error opening file: si.sum Unit: 8", "Stop/Warning Box",
                        mb_icon_error),
            id_ok);
  EXPECT_THAT(scroll_lines(main),
              ElementsAre(" => Reading control file *.PCR ...", "  ", "si_xrd.dat"));
  const std::vector<std::string>& t = headless::transcript();
  ASSERT_GE(t.size(), 6u);
  const std::string m = std::to_string(main);
  EXPECT_THAT(std::vector<std::string>(t.end() - 6, t.end()),
              ElementsAre("write_scroll_line " + m + " \" => Reading control file *.PCR ...\"",
                          "write_scroll_line " + m + " \"  \"", "read_scroll_line " + m,
                          "  -> \"si_xrd.dat\"",
                          "message_box \" => Error opening file: si.sum Unit: 8\" "
                          "title=\"Stop/Warning Box\" style=16",
                          "  -> 1"));
  EXPECT_EQ(headless::script_errors(), 0);
}

TEST_F(TextWindows, AWindowClosedByTheUserNoLongerExists) {
  const int log = create_window("Log file:", 0.55, 0.05, 0.40, 0.35, style_scroll_text);
  write_scroll_line(log, "> Zoom on plot:");
  set_foreground(log);
  headless::script().close(log);
  std::vector<menu_item> none;
  create_main_window("main", none, {}, {}, 0, 0, 0.5, 0.5);
  realwin_loop();
  EXPECT_FALSE(window_exists(log));
  EXPECT_TRUE(has_line("set_foreground " + std::to_string(log)));
  // The next line goes to a new, empty window.
  const int again = create_window("Log file:", 0.55, 0.05, 0.40, 0.35, style_scroll_text);
  EXPECT_NE(again, log);
  EXPECT_TRUE(scroll_lines(again).empty());
  destroy_window(again);
  EXPECT_FALSE(window_exists(again));
  destroy_window(again);  // twice: nothing happens
}

TEST_F(TextWindows, ATypedLineIsReadFromTheWindowAndStaysInIt) {
  const int w = create_window("Pravon.2k_Multi_Pattern", 0.1, 0.1, 0.8, 0.8, style_scroll_text);
  write_scroll_line(w, " => Give the name of the data file:");
  headless::script().typed_line("run12.dat").typed_line(std::string(200, 'x'));
  std::string text = "old";
  ASSERT_TRUE(read_scroll_line(w, text));
  EXPECT_EQ(text, "run12.dat");
  ASSERT_TRUE(read_scroll_line(w, text, 128));
  EXPECT_EQ(text.size(), 128u);  // cut at the length asked
  EXPECT_THAT(scroll_lines(w), ElementsAre(" => Give the name of the data file:", "run12.dat",
                                           std::string(128, 'x')));
  // Nothing typed (the script is empty): no line, an empty text.
  EXPECT_FALSE(read_scroll_line(w, text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(read_scroll_line(create_window("plot", 0, 0, 0.1, 0.1), text));
}

TEST_F(TextWindows, AShownFilesSelectionGoesToTheClipboardThroughTheMouseCallback) {
  std::ofstream("sg.out", std::ios::binary) << "Space group\r\n  P 21/c\r\nend";
  const auto drag_proc = [](const mouse_event& e) {
    if (e.event == mouse_rubber_band && e.selection_start >= 0) {
      copy_to_clipboard(scroll_selection(e.window));
      clear_scroll_selection(e.window);
    }
    return 0;
  };
  const int window = create_window("Space group infos (sg.out):", 0.40, 0.05, 0.57, 0.35,
                                   style_scroll_text, 0, load_icon("plotvue_icon"), "sg.out   ",
                                   drag_proc);
  EXPECT_THAT(scroll_lines(window), ElementsAre("Space group", "  P 21/c", "end"));
  headless::script().text_drag(window, 14, 20);
  std::vector<menu_item> none;
  create_main_window("main", none, {}, {}, 0, 0, 0.5, 0.5);
  realwin_loop();
  EXPECT_EQ(headless::clipboard(), "P 21/c");
  EXPECT_EQ(scroll_selection(window), "");
  EXPECT_TRUE(has_line("copy_to_clipboard \"P 21/c\""));
}

TEST_F(TextWindows, AMainWindowCanBeAScrollTextWindow) {
  std::vector<menu_item> none;
  const int main = create_main_window("DIKHOT04", none, {}, {}, 0.15, 0.05, 0.70, 0.45, 0, 0, 0, {},
                                      {}, style_scroll_text, select_font("courier", 10));
  EXPECT_TRUE(write_scroll_line(main, "       **    Program DIKHOT04 (ver. 12 june 2004)  **"));
  EXPECT_EQ(scroll_lines(main).size(), 1u);
  // The transcript names the window's font, with its switches.
  EXPECT_TRUE(has_line("create_main_window " + std::to_string(main) +
                       " \"DIKHOT04\" at 0.1500 0.0500 0.7000 0.4500 size 896x461 style=26624 "
                       "font=\"courier\" 10"));
  const int bold = create_window("bold", 0, 0, 0.1, 0.1, style_scroll_text,
                                 select_font("Arial", 9, true, false, false, true));
  EXPECT_TRUE(has_line("create_window " + std::to_string(bold) +
                       " \"bold\" at 0.0000 0.0000 0.1000 0.1000 size 128x102 style=26624 "
                       "font=\"Arial\" 9 bold italic lines=0"));
}

// Scrolling back to the first line and flashing are recorded for the windows they concern;
// a graphics window cannot scroll and a window that is gone neither scrolls nor flashes.
TEST_F(TextWindows, ScrollingToTheFirstLineAndFlashingAreRecorded) {
  const int text = create_window("guide", 0.4, 0.05, 0.57, 0.4, style_scroll_text);
  const int graphics = create_window("plot", 0, 0, 0.2, 0.2);
  headless::clear_transcript();
  scroll_to_first_line(text);
  scroll_to_first_line(graphics);
  flash_window(text);
  flash_window(graphics);
  destroy_window(text);
  scroll_to_first_line(text);
  flash_window(text);
  EXPECT_THAT(headless::transcript(),
              ElementsAre("scroll_to_first_line " + std::to_string(text), "flash_window " + std::to_string(text),
                          "flash_window " + std::to_string(graphics), "destroy_window " + std::to_string(text)));
}

}  // namespace
