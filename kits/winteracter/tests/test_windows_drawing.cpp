// The main window, child windows and primitive graphics on the headless backend, and the
// message wait: which messages arrive, pointer positions in user units, close requests
// once the script is used up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "winteracter.h"
#include "winteracter_headless.h"

using ::testing::HasSubstr;

namespace {

namespace w = winteracter;
namespace hl = winteracter::headless;

// Drives the kit through its public calls on the headless backend and checks the results in the
// transcript, the menu, window and bitmap dumps and the delivered messages. Each test begins with
// a reset kit and a main window of 400 by 200 pixels carrying this menu and two toolbars, and the
// expected pixels and fractions follow from that size. Where messages or selector answers are
// needed, a loaded script supplies them in order; once it is used up, get_message returns close
// requests.
const w::menu_resource menu{
    30001,
    {{40001, "&File", {{40025, "&New"}, {0, "-"}, {40007, "E&xit"}}},
     {40021, "&Calculations", {{40005, "Fourier Program"}}},
     {40022, "&Plot"}}};
// The ids 40025 and 40005 also stand in the menu, which lets one call change both places; the
// entry {0} is a gap, dumped as "|".
const w::toolbar_resource main_bar{30101, {{40025, "new", "Interactive Input Data"}, {0}, {40005, "run", "Fourier Calculations"}}};
const w::toolbar_resource plot_bar{30102, {{40022, "plot", "Plot"}}};

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::reset();
    w::main_window_options o;
    o.title = "Graphic Mapsyn Program";
    // The options hold only pointers to the menu and toolbars, so these tables live at namespace
    // scope and outlast this local object.
    o.menu = &menu;
    o.toolbars = {&main_bar, &plot_bar};
    o.width = 400;
    o.height = 200;
    w::open_main_window(o);
  }
};

TEST_F(Windows, MenuItemsAndToolbarButtonsChangeTogetherAndComeOffAndBack) {
  w::set_menu_enabled(40021, false);
  // One call disables the menu item and the button of the same id: the dump below shows "disabled"
  // in the menu and "40005-" in the toolbar.
  w::set_menu_enabled(40005, false);
  w::set_menu_checked(40022, true);
  EXPECT_FALSE(w::menu_enabled(40005));
  EXPECT_TRUE(w::menu_enabled(40025));
  EXPECT_TRUE(w::menu_checked(40022));
  // An unknown id is refused with a transcript line and changes nothing in the dump.
  w::set_menu_enabled(49999, false);
  EXPECT_EQ(hl::transcript().back(), "set_menu_enabled 49999 refused: no such item");
  EXPECT_EQ(hl::dump_menu(),
            "40001 \"&File\" enabled\n  40025 \"&New\" enabled\n  0 \"-\"\n  40007 \"E&xit\" enabled\n"
            "40021 \"&Calculations\" disabled\n  40005 \"Fourier Program\" disabled\n"
            "40022 \"&Plot\" enabled checked\n"
            "toolbar 30101: 40025 | 40005-\ntoolbar 30102: 40022\n");
  w::remove_menu();
  w::show_toolbar(30101, false);
  EXPECT_EQ(hl::dump_menu(), "toolbar 30102: 40022\n");
  w::restore_menu();
  w::show_toolbar(30101, true);
  // The disabled state outlives taking the menu off and putting it back.
  EXPECT_THAT(hl::dump_menu(), HasSubstr("40005 \"Fourier Program\" disabled"));
  EXPECT_TRUE(w::toolbar_shown(30101));
  EXPECT_FALSE(w::toolbar_shown(30199));
}

TEST_F(Windows, StatusBarPartsAndTheirTexts) {
  // The first two parts take 5000 and 3000 of 10000, which leaves 2000, a fifth of the width, for
  // part 3. Part 4 does not exist, so its text is refused.
  w::set_status_parts({5000, 3000, -1});
  w::set_status_text(3, "Date:  1- 4-2005");
  w::set_status_text(4, "none");
  EXPECT_EQ(w::status_text(3), "Date:  1- 4-2005");
  EXPECT_EQ(hl::transcript().back(), "set_status_text 4 refused: no such part");
}

TEST_F(Windows, DrawingIsRecordedInTheTargetsFractionsFromItsUnits) {
  w::set_area(0.5, 0, 1, 0.5);  // the lower right quarter
  // Both axes now span 20 units over half the target, so x maps to 0.5 + (x + 10) / 20 * 0.5 and y
  // to (y + 10) / 20 * 0.5. The point (0, 0) becomes 0.75, 0.25.
  w::set_units(-10, -10, 10, 10);
  // The dump shows the packed colour: 1 + 256 * 2 + 65536 * 3 = 197121.
  w::set_palette(197, 1, 2, 3);
  w::set_colour(197);
  w::set_line_style(2, 3);
  // Drawn before set_fill, so its dump line lacks the word "solid" that the shapes after it carry.
  w::draw_line(-10, -10, 10, 10);
  w::set_fill(w::fill_solid);
  w::draw_triangle(0, 0, 10, 0, 0, 10);
  // The radius counts in x units: 5 / 20 * 0.5 = 0.125 of the width, or 50 pixels. The same 50
  // pixels are 0.25 of the height, which keeps the circle round.
  w::draw_circle(0, 0, 5);
  w::set_font(103, 3, 0.04, 0.1);
  w::set_text_angle(90);
  w::set_justify(w::justify_centre);
  w::draw_text(0, 10, "caf\xE9 \"x\"");
  EXPECT_EQ(hl::dump_window(0),
            "line 0.5000 0.0000 1.0000 0.5000 rgb 197121 type 2 width 3\n"
            "polygon 0.7500 0.2500 1.0000 0.2500 0.7500 0.5000 rgb 197121 type 2 width 3 solid\n"
            "circle 0.7500 0.2500 r 0.1250 0.2500 rgb 197121 type 2 width 3 solid\n"
            "text 0.7500 0.5000 \"caf\\xE9 \\\"x\\\"\" rgb 197121 font 103 3 0.0400 0.1000 angle 90.0000 justify 1\n");
  // pixels and units agree both ways (y grows upwards in units, downwards in pixels)
  int px = 0, py = 0;
  // The upper right corner of the area lies at fractions 1 and 0.5, so px = 400 and py = 200 * (1
  // - 0.5) = 100.
  w::units_to_pixel(10, 10, px, py);
  EXPECT_EQ(px, 400);
  EXPECT_EQ(py, 100);
  double x = 0, y = 0;
  // A pixel stands for its centre: 300.5 / 400 = 0.75125 across gives x = 0.05, and 1 - 150.5 /
  // 200 = 0.2475 up gives y = -0.1.
  w::pixel_to_units(300, 150, x, y);
  EXPECT_NEAR(x, 0.05, 1e-9);
  EXPECT_NEAR(y, -0.1, 1e-9);
  // clearing the whole window forgets its drawing
  w::set_area(0, 0, 1, 1);
  // The area has to cover the whole target first; then the clear replaces all earlier entries in
  // the dump with its own.
  w::clear_area(0);
  EXPECT_EQ(hl::dump_window(0), "clear 0.0000 0.0000 1.0000 1.0000 rgb 16777215\n");
}

TEST_F(Windows, ABitmapIsDrawnOffScreenAndShownWhole) {
  w::draw_line(0, 0, 1, 1);
  const int bmp = w::copy_window_bitmap(0);
  EXPECT_EQ(hl::dump_bitmap(bmp), hl::dump_window(0));
  w::select_bitmap(bmp);
  w::clear_area(120);
  w::draw_line(0, 1, 1, 0);
  // The window keeps its old line while the bitmap is drawn on; only put_bitmap brings the new
  // drawing over.
  EXPECT_EQ(hl::dump_window(0), "line 0.0000 0.0000 1.0000 1.0000 rgb 0 type 0 width 1\n");
  w::put_bitmap(bmp, 0);
  EXPECT_EQ(hl::dump_window(0), hl::dump_bitmap(bmp));
  // The bitmap is still the selected target here, and deleting it hands drawing back to the
  // window.
  w::delete_bitmap(bmp);
  w::draw_line(0, 0, 1, 0);  // the window is the target again
  EXPECT_THAT(hl::dump_window(0), HasSubstr("line 0.0000 0.0000 1.0000 0.0000"));
}

TEST_F(Windows, TheWaitDeliversWhatIsEnabledWithThePointerInUserUnits) {
  w::set_units(0, 0, 40, 20);
  ASSERT_TRUE(hl::load_script(
      "mouse move 0 10 10\nmouse up 1 10 10\nmouse down 1 100 50\nexpose\nresize 800 400\n"
      "command 40005\n"));
  int type = 0;
  w::message_record m;
  // The first two script entries are used up without being delivered, so this call returns the
  // third.
  w::get_message(type, m);  // move and up are off
  EXPECT_EQ(type, w::msg_mouse_down);
  EXPECT_EQ(m.value1, 1);
  // One unit is 10 pixels, and the pixel centre counts: 100.5 / 10 = 10.05, and from the top 20 -
  // 50.5 / 10 = 14.95.
  EXPECT_NEAR(m.x, 10.05, 1e-9);
  EXPECT_NEAR(m.y, 14.95, 1e-9);
  w::get_message(type, m);
  EXPECT_EQ(type, w::msg_expose);
  w::get_message(type, m);
  EXPECT_EQ(type, w::msg_resize);
  int tw = 0, th = 0;
  w::target_size(tw, th);
  EXPECT_EQ(tw, 800);
  w::get_message(type, m);
  EXPECT_EQ(type, w::msg_command);
  EXPECT_EQ(m.value1, 40005);

  // Must come before the wait, which would otherwise pass over the move as it did above.
  w::enable_message(w::msg_mouse_move, true);
  ASSERT_TRUE(hl::load_script("mouse move 0 10 10\n"));
  w::get_message(type, m);
  EXPECT_EQ(type, w::msg_mouse_move);
}

TEST_F(Windows, ChildWindowsEditorsAndTheirCloseRequests) {
  const int listing = w::open_child("View of calculations", 10, 10, 300, 200);
  const int info = w::open_child("Info Window", 0, 0, 640, 512);
  std::ofstream("job.fout", std::ios::binary) << "line one\nline two\n";
  w::editor_show_file(listing, "job.fout", w::editor_view_found);
  // The file holds bare line feeds, but the editor gives each line end back as a carriage return
  // and line feed.
  EXPECT_EQ(w::editor_text(listing), "line one\r\nline two\r\n");
  w::editor_show_file(listing, "missing.fout", w::editor_view);  // shown empty, no failure
  EXPECT_EQ(w::editor_text(listing), "");
  w::editor_open_empty(info);
  // Inserting at the current length appends; position 0 in the next call puts its text in front.
  w::editor_insert(info, w::editor_length(info), "a\r\n");
  w::editor_insert(info, 0, "b\r\n");
  EXPECT_EQ(w::editor_text(info), "b\r\na\r\n");

  ASSERT_TRUE(hl::load_script("close " + std::to_string(listing) + "\n"));
  int type = 0;
  w::message_record m;
  w::get_message(type, m);
  EXPECT_EQ(type, w::msg_close_request);
  EXPECT_EQ(m.window, listing);
  // The request only asks; the window stays open until the program closes it, and the next request
  // then goes to the remaining child.
  w::close_child(listing);
  // the script is used up: the innermost window is asked to close, then the main window
  w::get_message(type, m);
  EXPECT_EQ(m.window, info);
  w::close_child(info);
  w::get_message(type, m);
  EXPECT_EQ(type, w::msg_close_request);
  EXPECT_EQ(m.window, 0);
  // Running out of script is not an error in itself.
  EXPECT_EQ(hl::script_errors(), 0);
}

TEST_F(Windows, AProgramThatNeverEndsIsStoppedAfterAHundredCloseRequests) {
  int type = 0;
  w::message_record m;
  EXPECT_THROW(
      {
        for (int i = 0; i < 1000; ++i) w::get_message(type, m);
      },
      std::runtime_error);
  EXPECT_EQ(hl::script_errors(), 1);
  EXPECT_THAT(hl::transcript().back(), HasSubstr("still waits after 100 close requests"));
}

TEST_F(Windows, SelectorsMakeTheChosenFoldersCurrentAndServicesAreStable) {
  const auto start = std::filesystem::current_path();
  std::filesystem::create_directories("maps/two");
  // The three entries answer the three selector calls below in this order.
  ASSERT_TRUE(hl::load_script("file \"maps/two/x.bin\"\nfolder \"maps\"\ncancel\n"));
  std::string file;
  ASSERT_TRUE(w::select_open_file("Binary Map|*.bin|", "Open", file));
  EXPECT_EQ(std::filesystem::path(file), start / "maps/two/x.bin");
  EXPECT_EQ(std::filesystem::current_path(), start / "maps/two");
  std::string folder = "/elsewhere";
  ASSERT_TRUE(w::select_folder("Work Directory", folder));  // relative to the new folder
  EXPECT_EQ(std::filesystem::path(folder), start / "maps/two/maps");
  EXPECT_FALSE(w::select_save_file("", "Save", file));
  // The selectors moved the current folder of the whole process, and the fixture does not move it
  // back.
  std::filesystem::current_path(start);

  EXPECT_TRUE(w::matches_filter("JOB.Fout", "*.out;*.fout"));
  // A pattern must match the whole name, so ".fout" in the middle is not enough.
  EXPECT_FALSE(w::matches_filter("job.fout.bak", "*.out;*.fout"));
  int d = 0, mo = 0, y = 0;
  w::date(d, mo, y);
  // Day 1, month 4 and year 2005 pack into 1000000 + 40000 + 2005 = 1042005, a fixed date and not
  // that of the clock.
  EXPECT_EQ(d * 1000000 + mo * 10000 + y, 1042005);
  EXPECT_EQ(w::os_code(), w::os_unix);
  EXPECT_EQ(w::separator(), '/');
  hl::settings().os_code = w::os_windows;
  // The separator follows the os_code setting at the time of the call.
  EXPECT_EQ(w::separator(), '\\');
}

}  // namespace
