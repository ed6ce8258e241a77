// Recorded drawing: the canonical display-list dump, the recording and repaint rules,
// texts and fonts, mouse capture, bitmaps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo/demo_plot.h"
#include "realwin.h"
#include "realwin_headless.h"

using namespace realwin;
using ::testing::HasSubstr;

namespace {

// Reads in binary so that the bytes arrive unchanged, which the bitmap test needs. A file that
// cannot be opened gives an empty string and no error, so callers check the content or its size
// before they rely on it.
std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The kit's state is global, and tests change the desktop size and queue scripted answers, so each
// test starts from a reset kit.
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override { headless::reset(); }
};

TEST_F(Drawing, TheDemoPlotDumpsCanonically) {
  const int w = create_window("Pravon Refinement for pattern #  1", 0.15, 0.47, 0.7, 0.53);
  const int ctx = start_autopaint(w);
  realwin_demo::draw_demo_plot(ctx);
  end_autopaint(ctx);
  const std::string dump = headless::dump(w);
  std::string expected;  // the fixture without its comment lines
  std::istringstream in(read_file(TESS_DATA_DIR "/realwin/demo_plot.dump"));
  // getline drops the line end and the loop puts it back, so the last line ends in a newline even
  // if the fixture's does not.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("#", 0) != 0) expected += line + "\n";
  // Written before the assertions, because ASSERT_FALSE leaves the test at once when the fixture
  // is empty.
  if (dump != expected) std::ofstream("demo_plot.dump") << dump;  // for inspection
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(dump, expected);
  // The same calls give the same dump, whatever the handles.
  const int again = start_autopaint(w);
  // A second start_autopaint replaces the first recording, so the dump holds the plot once, not
  // twice.
  realwin_demo::draw_demo_plot(again);
  end_autopaint(again);
  EXPECT_EQ(headless::dump(w), expected);
}

TEST_F(Drawing, LinesContinueFromThePreviousSegment) {
  const int w = create_window("lines", 0, 0, 0.5, 0.5);
  const int c = start_autopaint(w);
  // draw_line takes the target first and the start second, while the dump prints the start first.
  draw_line(c, 0.5, 0.5);                       // no start yet: from the origin
  draw_line(c, 0.75, 0.25);                     // from the end of the previous segment
  draw_line(c, std::nullopt, 0.9, 0.1, 0.2);    // a missing x_to takes the start's x
  // The previous line ended at (0.1, 0.9), so this one runs from (0.1, 0.6) to (0.3, 0.6).
  draw_line(c, 0.3, std::nullopt, std::nullopt, 0.6);  // start x: previous end; y_to: start's y
  // A polyline moves the current point too: the next line starts at its last vertex, (0.4, 0.4).
  draw_polyline(c, std::vector<point>{{0.2, 0.2}, {0.4, 0.4}});
  draw_line(c, 0.123456, -0.00001);             // rounding; no negative zero
  end_autopaint(c);
  EXPECT_EQ(headless::dump(w),
            "line 0.0000 0.0000 0.5000 0.5000\n"
            "line 0.5000 0.5000 0.7500 0.2500\n"
            "line 0.1000 0.2000 0.1000 0.9000\n"
            "line 0.1000 0.6000 0.3000 0.6000\n"
            "polyline 2 0.2000 0.2000 0.4000 0.4000\n"
            "line 0.4000 0.4000 0.1235 0.0000\n");
}

TEST_F(Drawing, TextsKeepTheirLatin1BytesAndOptions) {
  const int w = create_window("texts", 0, 0, 0.5, 0.5);
  const int c = start_autopaint(w);
  // Red is the low byte and blue the third, so rgb(0, 0, 255) is 255 * 65536 = 16711680 in the
  // dump.
  set_text_colour(c, rgb(0, 0, 255));
  write_text(c, "sin\"q\" /\\ (\xC5-1)", 0.1, 0.2);  // default colour: the context's
  // With text_continue the position 0, 0 is not used and the dump prints "cont" instead. The
  // colour 255 holds for this text only: the title below is blue again.
  write_text(c, "more", 0, 0, 255, colour_white, text_continue);
  // A centred text uses only its y, so the -1 does not appear in the dump.
  write_text(c, "Title", -1, 0.06, std::nullopt, colour_transparent, text_centre);
  // The flags are italic, underline and strikeout, then bold. The angle is dumped with one
  // decimal, 45.04 as 45.0.
  new_font(c, "Courier New", 10, false, true, true, false, 45.04);
  end_autopaint(c);
  EXPECT_EQ(headless::dump(w),
            "text 0.1000 0.2000 colour=16711680 bg=-1 \"sin\\\"q\\\" /\\\\ (\\xC5-1)\"\n"
            "text cont colour=255 bg=16777215 \"more\"\n"
            "text centre 0.0600 colour=16711680 bg=-1 \"Title\"\n"
            "font \"Courier New\" 10 underline strikeout angle=45.0\n");
}

TEST_F(Drawing, FontsAreSharedAndDescribeThemselves) {
  const int a = select_font("Times New Roman", 14, true, false, false, true, 90);
  // Trailing blanks in the face and 0.01 degree in the angle do not make another font.
  const int b = select_font("Times New Roman   ", 14, true, false, false, true, 90.01);
  const int c = select_font("Times New Roman", 14, true, false, false, true, 0);
  EXPECT_EQ(a, b);  // the same font: repeated redraws make no new font objects
  EXPECT_NE(a, c);
  font_data d;
  ASSERT_TRUE(get_font_data(a, d));
  EXPECT_EQ(d.face, "Times New Roman");
  EXPECT_EQ(d.size, 14);
  EXPECT_TRUE(d.italic && d.bold && !d.underline && !d.strikeout);
  EXPECT_DOUBLE_EQ(d.angle, 90);
  ASSERT_TRUE(get_font_data(select_font("An unusually long face name", 8), d));
  EXPECT_EQ(d.face, "An unusually long fa");  // 20 characters
  // An unknown handle is reported by the return value.
  EXPECT_FALSE(get_font_data(12345, d));

  // Text extents in window fractions (the headless backend's nominal metrics: half an em
  // per character, 0.6 em in a fixed-pitch face, at 96 pixels per inch).
  headless::settings().desktop_width = 1000;
  // The window spans the whole 1000 pixel desktop, so a fraction is pixels / 1000. 12 points at 96
  // pixels per inch are 16 pixels: "abcd" takes 4 * 8 = 32 pixels, or 0.032, and in Courier 38.4
  // pixels, or 0.0384.
  const int w = create_window("extent", 0, 0, 1, 0.5);
  const int ctx = start_autopaint(w);
  set_font(ctx, select_font("Times New Roman", 12));
  EXPECT_NEAR(get_text_extent(ctx, "abcd"), 4 * 0.5 * 16 / 1000.0, 1e-12);
  set_font(ctx, select_font("courier", 12));
  EXPECT_NEAR(get_text_extent(ctx, "abcd"), 4 * 0.6 * 16 / 1000.0, 1e-12);
  end_autopaint(ctx);
}

TEST_F(Drawing, RecordingsReplaceThePaintCallbackUntilTheWindowIsRedefined) {
  int paints = 0;
  // Counts its calls, which tells a repaint through the callback from a replayed recording.
  auto intro = [&paints](int ctx) {
    ++paints;
    write_text(ctx, "Introduction", 0, 0.3, 0, colour_transparent, text_centre);
  };
  std::vector<menu_item> none;
  const int w = create_main_window("main", none, {}, {}, 0, 0, 0.5, 0.5, 0, 0, 0, intro);
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(headless::dump(w), "text centre 0.3000 colour=0 bg=-1 \"Introduction\"\n");
  // Without a recording, each update calls the callback again.
  update_window(w);
  EXPECT_EQ(paints, 2);

  int c = start_autopaint(w);  // a plot: the recording is what the window shows
  draw_rectangle(c, 0.1, 0.1, 0.2, 0.2);
  end_autopaint(c);
  // restart_autopaint keeps what is recorded, where start_autopaint would drop the rectangle.
  c = restart_autopaint(w);  // appended to the recording
  draw_circle(c, 0.5, 0.5, 0.01);
  end_autopaint(c);
  update_window(w);
  EXPECT_EQ(paints, 2);
  EXPECT_EQ(headless::dump(w), "rect 0.1000 0.1000 0.2000 0.2000\ncircle 0.5000 0.5000 0.0100\n");

  // The window handle in place of a context draws without recording, so the next update loses the
  // line.
  draw_line(w, 0.9, 0.9, 0.8, 0.8);  // direct drawing, shown until the next repaint
  EXPECT_THAT(headless::dump(w), HasSubstr("line 0.8000 0.8000 0.9000 0.9000\n"));
  update_window(w);
  EXPECT_THAT(headless::dump(w), ::testing::Not(HasSubstr("line")));

  // An empty recording still counts as one: the window stays blank and the callback does not come
  // back.
  end_autopaint(start_autopaint(w));  // clearing the plot: an empty recording
  EXPECT_EQ(headless::dump(w), "");
  window_definition again;
  again.background_brush = create_brush(rgb(10, 20, 30));
  again.paint = intro;
  // Redefining drops the recording and paints at once, which takes the count from 2 to 3.
  redefine_window(w, again);
  EXPECT_EQ(paints, 3);
  EXPECT_EQ(headless::dump(w), "text centre 0.3000 colour=0 bg=-1 \"Introduction\"\n");
}

TEST_F(Drawing, MouseCallbacksGetPixelsAndMayDrawAgain) {
  headless::settings().desktop_width = 1000;
  headless::settings().desktop_height = 800;
  std::vector<menu_item> none;
  const int w = create_main_window("main", none, {}, {}, 0, 0, 0.5, 0.5);
  int width = 0, height = 0;
  get_window_size(w, width, height);
  EXPECT_EQ(width, 500);
  EXPECT_EQ(height, 400);
  std::vector<std::string> seen;
  capture_mouse_events(
      w,
      [&](const mouse_event& e) {
        double fx = 0, fy = 0;
        // Mouse positions are pixels of the window: (250, 100) in 500 x 400 gives (0.5, 0.25).
        point_to_portion(e.window, e.x, e.y, fx, fy);
        // to_string prints six decimals, and the first four characters keep two of them, as in
        // "0.50".
        seen.push_back(std::to_string(e.event) + " " + std::to_string(fx).substr(0, 4) + " " +
                       std::to_string(fy).substr(0, 4));
        if (e.event == mouse_left) {  // a mark at the click, added to the plot
          // Restarting, not starting, keeps the marks of earlier clicks.
          const int c = restart_autopaint(e.window);
          draw_circle(c, fx, fy, 0.005);
          end_autopaint(c);
        }
        if (e.event == mouse_rubber_band) {
          double x0, y0, x1, y1;
          // The rubber band's own position is its end corner, (450, 360) or (0.90, 0.90). Its
          // rectangle adds a second entry with the left edge 50 / 500 and the bottom edge 360 /
          // 400.
          rect_to_portion(e.window, e.rect, x0, y0, x1, y1);
          seen.push_back(std::to_string(x0).substr(0, 4) + " " + std::to_string(y1).substr(0, 4));
        }
        // Releasing inside the callback is allowed. This event is already noted above, and the
        // click scripted after it no longer arrives.
        if (e.event == mouse_right) release_mouse_events(e.window);
        return 0;
      },
      mouse_left | mouse_right | mouse_rubber_band);
  // Only the cursor is set here. The mouse capture outlives the redefinition, as the events
  // scripted below still reach the callback.
  redefine_window(w, [] {
    window_definition d;
    d.cursor = load_cursor(cursor_cross);
    return d;
  }());
  headless::script()
      .mouse(mouse_left, 250, 100)
      .mouse(mouse_move, 10, 10)  // not in the mask
      .rubber_band(50, 40, 450, 360)
      .mouse(mouse_right, 0, 0)
      .mouse(mouse_left, 1, 1);  // after the release: ignored
  realwin_loop();
  EXPECT_EQ(seen, (std::vector<std::string>{"512 0.50 0.25", "32768 0.90 0.90", "0.10 0.90",
                                            "2048 0.00 0.00"}));
  EXPECT_EQ(headless::dump(w), "circle 0.5000 0.2500 0.0050\n");
  bool cross = false;
  for (const std::string& l : headless::transcript())
    cross = cross || l == "redefine_window " + std::to_string(w) + " cursor=32515";
  EXPECT_TRUE(cross);
  int px = 0, py = 0;
  portion_to_point(w, 0.25, 0.5, px, py);
  EXPECT_EQ(px, 125);
  EXPECT_EQ(py, 200);
}

// A Windows bitmap: header fields little-endian, rows bottom-up in blue-green-red.
struct bmp {
  std::string bytes;
  // The casts to unsigned char keep bytes from 0x80 up from extending their sign, and the top byte
  // is made unsigned before its shift so that it cannot run into the sign bit of an int.
  unsigned u32(size_t at) const {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
           static_cast<unsigned char>(bytes[at + 2]) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  }
  int width() const { return static_cast<int>(u32(18)); }
  int height() const { return static_cast<int>(u32(22)); }
  // x and y count from the top left and must lie inside the image, as nothing is checked here; the
  // test asserts the file size first.
  int pixel(int x, int y) const {
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and fill 16, while 64
    // pixels take 192 and need no padding.
    const size_t row = (static_cast<size_t>(width()) * 3 + 3) & ~size_t(3);
    // The offset at byte 10 is where the pixels begin. Row 0 is stored last, so in 32 rows it lies
    // 31 rows further on.
    const size_t at = u32(10) + (height() - 1 - y) * row + x * 3;
    return rgb(static_cast<unsigned char>(bytes[at + 2]), static_cast<unsigned char>(bytes[at + 1]),
               static_cast<unsigned char>(bytes[at]));
  }
};

TEST_F(Drawing, BitmapsAreWrittenAsWindowsBitmapFiles) {
  const int b = create_bitmap(64, 32);
  const int c = start_bitmap_draw(b);
  new_pen(c, rgb(0, 0, 255));
  new_brush(c, rgb(0, 0, 255));
  // In pixels this covers x 32 to 64 and y 16 to 32, so (48, 24) is its middle.
  draw_rectangle(c, 0.5, 0.5, 1.0, 1.0);
  new_pen(c, 255, pen_solid, std::nullopt, 3);
  // Three pixels wide around y = 0.25 * 32 = 8 and ending at x = 32. Pixel (10, 8) is on it, and
  // (10, 20) lies below it and left of the rectangle, on the white ground.
  draw_line(c, 0.0, 0.25, 0.5, 0.25);
  end_bitmap_draw(c);
  EXPECT_EQ(headless::dump_bitmap(b),
            "pen 16711680 solid 1px\nbrush 16711680\nrect 0.5000 0.5000 1.0000 1.0000\n"
            "pen 255 solid 3px\nline 0.5000 0.2500 0.0000 0.2500\n");
  const int dib = bitmap_to_dib(b);
  ASSERT_TRUE(save_dib(dib, "plot.bmp"));
  release_dib(dib);
  bmp f{read_file("plot.bmp")};
  // 54 bytes of headers and 6144 of pixels. An assertion, because the checks below index into
  // these bytes.
  ASSERT_EQ(f.bytes.size(), 54u + 64 * 3 * 32);
  EXPECT_EQ(f.bytes.substr(0, 2), "BM");
  EXPECT_EQ(f.u32(2), f.bytes.size());
  EXPECT_EQ(f.width(), 64);
  EXPECT_EQ(f.height(), 32);
  EXPECT_EQ(f.pixel(48, 24), rgb(0, 0, 255));  // inside the rectangle
  EXPECT_EQ(f.pixel(10, 8), 255);              // on the red line
  EXPECT_EQ(f.pixel(10, 20), colour_white);
  EXPECT_FALSE(save_dib(dib, "again.bmp"));  // released
  EXPECT_FALSE(save_dib(bitmap_to_dib(b), "no/such/folder/plot.bmp"));
  // a full disk: the whole file fits in the stream's buffer and fails only
  // when that is sent
  if (std::filesystem::exists("/dev/full")) {
    // create_symlink throws if the name exists, so a link left by an interrupted run goes first.
    std::filesystem::remove("full.bmp");
    std::filesystem::create_symlink("/dev/full", "full.bmp");
    EXPECT_FALSE(save_dib(bitmap_to_dib(b), "full.bmp"));
    // Removes the link itself, not the device it points to.
    std::filesystem::remove("full.bmp");
  }
}

TEST_F(Drawing, PrintsAndHelpAreAnsweredByTheScript) {
  // Makes the transcript list the recorded operations, indented, after the end_print line.
  headless::settings().dump_recordings = true;
  headless::script().print(true).print(false);
  const int page = start_print("plot");
  ASSERT_NE(page, 0);
  new_pen(page, 0);
  draw_rectangle(page, 0.1, 0.1, 0.9, 0.9);
  end_print(page);
  EXPECT_EQ(start_print("plot"), 0);  // the user cancelled
  EXPECT_EQ(start_print("plot"), 0);  // nothing in the script: cancelled too
  const auto& t = headless::transcript();
  // The two operations are the pen and the rectangle, so the rectangle is the second line after
  // this one.
  const auto end = std::find(t.begin(), t.end(), "end_print context=" + std::to_string(page) + " ops=2");
  ASSERT_NE(end, t.end());
  EXPECT_EQ(*(end + 2), "  | rect 0.1000 0.1000 0.9000 0.9000");
  EXPECT_TRUE(start_win_help("docs\\plotvue.hlp", 11));
  // The transcript shows the path with forward slashes.
  EXPECT_EQ(t.back(), "start_win_help \"docs/plotvue.hlp\" 11 -> shown");
}

}  // namespace
