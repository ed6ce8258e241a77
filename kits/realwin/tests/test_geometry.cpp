// Where the kit puts windows and boxes: inside the part of the screen panels leave free,
// boxes over the window they belong to and never over an empty window of their own,
// whole titles, stop boxes that close with their run; and the end of a run that keeps
// asking with its script empty.  Read from the geometry the headless transcript records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "realwin.h"
#include "realwin_headless.h"

using namespace realwin;
using ::testing::HasSubstr;

// A command of the tests' menu opens a modeless box from the program's dispatcher.
int box_from_command = 0;
std::vector<dialog_item> command_box_items(1);
bool rw_control(int& command, int&, int&, int&) {
  if (command != 100) return false;
  set_dialog_item(command_box_items[0], item_button_3, "Apply", {}, 0, -1, -1, 0,
                  [](std::span<dialog_item>, int) { return 0; });
  box_from_command = dialog_box(command_box_items, "Options", 0, 0, 0, 0, main_window(), dialog_modeless);
  return true;
}

namespace {

struct rect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
  bool inside(const rect& a) const { return x0 >= a.x0 && y0 >= a.y0 && x1 <= a.x1 && y1 <= a.y1; }
  bool overlaps(const rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The frame of the first transcript line after `from` that begins with `head` and goes on
// "frame X Y WxH"; false when there is none.
bool frame_after(const std::string& head, rect& r, size_t from = 0) {
  const auto& t = headless::transcript();
  for (size_t i = from; i < t.size(); ++i) {
    if (t[i].rfind(head, 0) != 0) continue;
    const size_t at = t[i].find(" frame ");
    int x = 0, y = 0, w = 0, h = 0;
    if (at == std::string::npos || std::sscanf(t[i].c_str() + at, " frame %d %d %dx%d", &x, &y, &w, &h) != 4)
      continue;
    r = {x, y, x + w, y + h};
    return true;
  }
  return false;
}

bool window_frame(int window, rect& r) { return frame_after("  placed window=" + std::to_string(window) + " ", r); }

// The frame of the box the next call raises.
rect box_of(const std::function<void()>& ask) {
  const size_t from = headless::transcript().size();
  ask();
  rect r;
  EXPECT_TRUE(frame_after("  box over window=", r, from));
  return r;
}

bool has_line_with(const std::string& text) {
  for (const std::string& l : headless::transcript())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

struct screen {
  int width, height;
};
// A desktop with a panel at its bottom and a usual window frame.
void use_screen(const screen& s) {
  headless::reset();
  headless::settings_type& t = headless::settings();
  t.record_geometry = true;
  t.desktop_width = s.width;
  t.desktop_height = s.height;
  t.panel_bottom = 40;
  t.frame_side = 4;
  t.frame_top = 30;
}

const screen screens[] = {{1024, 768}, {1600, 1000}, {3840, 2160}};

TEST(Geometry, WindowsFitTheFreePartOfEveryScreenKeepingTheirSizeOrProportions) {
  for (const screen& s : screens) {
    use_screen(s);
    const rect free{0, 0, s.width, s.height - 40};
    const int fw = free.width(), fh = free.height();
    // The refinement program's text window over its plot, the plot down to the panel.
    const int text = create_main_window("Text", {}, {}, {}, 0.05, 0.05, 0.6, 0.4, 0, 0, 0, {}, {},
                                        style_scroll_text);
    const int plot = create_window("Plot", 0.15, 0.47, 0.7, 0.53);
    end_autopaint(start_autopaint(plot));
    const int wide = create_window("Off the right edge", 0.5, 0.1, 0.8, 0.3, style_scroll_text);
    const int huge = create_window("Larger than the screen", 0.2, 0.0, 1.2, 1.5, style_scroll_text);
    rect t, p, w, h;
    ASSERT_TRUE(window_frame(text, t) && window_frame(plot, p) && window_frame(wide, w) && window_frame(huge, h))
        << s.width;
    for (const rect& r : {t, p, w, h}) EXPECT_TRUE(r.inside(free)) << s.width << " " << r.x0 << " " << r.y1;
    // The frames of the text window and the plot are where and as large as asked: the
    // plot reaches the panel, not beyond, and the two do not overlap.
    EXPECT_EQ(t.x0, std::lround(0.05 * fw)) << s.width;
    EXPECT_EQ(t.width(), std::lround(0.6 * fw)) << s.width;
    EXPECT_EQ(p.y0, std::lround(0.47 * fh)) << s.width;
    EXPECT_EQ(p.y1, free.y1) << s.width;
    EXPECT_FALSE(t.overlaps(p)) << s.width;
    // A window the screen holds only elsewhere keeps its size and moves in.
    EXPECT_EQ(w.x1, free.x1);
    EXPECT_EQ(w.width(), std::lround(0.8 * fw)) << s.width;
    // One larger than the screen is scaled down with its proportions.
    EXPECT_EQ(h.height(), fh) << s.width;
    EXPECT_NEAR(static_cast<double>(h.width()) / h.height(), 1.2 / 1.5 * fw / fh, 0.01) << s.width;
    // The client size the program draws on is what the frame leaves.
    int cw = 0, ch = 0;
    get_window_size(plot, cw, ch);
    EXPECT_EQ(cw, p.width() - 8);
    EXPECT_EQ(ch, p.height() - 34);
  }
}

TEST(Geometry, BoxesStandOverTheirOwnerOnEveryScreen) {
  for (const screen& s : screens) {
    use_screen(s);
    const rect free{0, 0, s.width, s.height - 40};
    // Without a window yet a box stands in the middle of the screen.
    const rect lone = box_of([] { message_box("No window yet", "Program"); });
    EXPECT_NEAR(lone.x0 + lone.x1, free.x0 + free.x1, 1) << s.width;
    EXPECT_NEAR(lone.y0 + lone.y1, free.y0 + free.y1, 1) << s.width;

    // Over an empty main window the box is centred on it; the window made to own the
    // question is never shown.
    const int main = create_main_window("Main", {}, {}, {}, 0.1, 0.1, 0.5, 0.5);
    rect m;
    ASSERT_TRUE(window_frame(main, m));
    const int holder = create_window("Continue refinement ?", 0.4, 0.4, 0.2, 0.1);
    std::vector<dialog_item> items(3);
    set_dialog_item(items[0], item_text, "Continue refinement ?");
    set_dialog_item(items[1], item_yes, "Yes");
    set_dialog_item(items[2], item_no, "No");
    const rect centred = box_of([&] { dialog_box(items, "Pravon Refinement", 0, 0, 0, 0, holder); });
    EXPECT_TRUE(has_line_with("box over window=" + std::to_string(main) + " "));
    EXPECT_NEAR(centred.x0 + centred.x1, m.x0 + m.x1, 1) << s.width;
    EXPECT_NEAR(centred.y0 + centred.y1, m.y0 + m.y1, 1) << s.width;
    EXPECT_TRUE(centred.inside(free));
    destroy_window(holder);
    EXPECT_FALSE(has_line_with("show window=" + std::to_string(holder)));
    EXPECT_FALSE(has_line_with("placed window=" + std::to_string(holder)));
    destroy_window(main);

    // Over a window showing the text it asks about, the box stands beside it.
    const int listing = create_main_window("Listing", {}, {}, {}, 0.15, 0.05, 0.7, 0.45, 0, 0, 0, {}, {},
                                           style_scroll_text);
    write_scroll_line(listing, "  SOLUTION 1: a = 5.43 A");
    rect l;
    ASSERT_TRUE(window_frame(listing, l));
    const rect beside = box_of([] { message_box("Create PCR input files for Pravon ?", "WDIKHOT04", mb_yes_no); });
    EXPECT_FALSE(beside.overlaps(l)) << s.width;
    EXPECT_TRUE(beside.inside(free)) << s.width;
    // A stop box open there stays in sight of the questions asked meanwhile.
    std::vector<dialog_item> stop(1);
    set_dialog_item(stop[0], item_button_3, "Stop refinement", {}, 0, -1, -1, 0,
                    [](std::span<dialog_item>, int) { return 0; });
    const rect stop_box = box_of([&] { dialog_box(stop, "Pravon refinement", 0, 0, 0, 0, listing, dialog_modeless); });
    const rect question = box_of([] { message_box("Continue refinement ?", "Pravon Refinement", mb_yes_no); });
    EXPECT_FALSE(question.overlaps(stop_box)) << s.width;
    EXPECT_FALSE(question.overlaps(l)) << s.width;
    EXPECT_TRUE(question.inside(free)) << s.width;
  }
}

TEST(Geometry, BoxesAreWideEnoughForTheirTitleAndElideItOnlyWhereTheScreenCannotHoldIt) {
  use_screen({1024, 768});
  const rect narrow = box_of([] { message_box("OK?", "Pravon Refinement of the second pattern"); });
  const rect plain = box_of([] { message_box("OK?", "P"); });
  EXPECT_GT(narrow.width(), plain.width());
  EXPECT_FALSE(has_line_with(" title \""));

  const std::string huge = "Begin " + std::string(300, 'x') + " end";
  const rect elided = box_of([&] { message_box("OK?", huge); });
  EXPECT_LE(elided.width(), 1024);
  std::string last;
  for (const std::string& l : headless::transcript())
    if (l.rfind("  box over", 0) == 0) last = l;
  const size_t at = last.find(" title \"");
  ASSERT_NE(at, std::string::npos) << last;
  EXPECT_THAT(last.substr(at), HasSubstr("\"Begin xx"));
  EXPECT_THAT(last.substr(at), HasSubstr("x...x"));  // the middle went
  EXPECT_THAT(last.substr(at), HasSubstr("xx end\""));
}

TEST(Geometry, BoxesOfTheProgramsWorkCloseWhenTheRunIsOverAndMenuBoxesStay) {
  headless::reset();
  create_main_window("Main", {}, {}, {}, 0.1, 0.1, 0.5, 0.5);
  std::vector<dialog_item> stop(1);
  bool stopped = false;
  set_dialog_item(stop[0], item_button_3, "Stop refinement", {}, 0, -1, -1, 0,
                  [&](std::span<dialog_item>, int) {
                    stopped = true;
                    return 0;
                  });
  const int stop_box = dialog_box(stop, "Pravon refinement", 0, 0, 0, 0, main_window(), dialog_modeless);
  headless::script().command(100);
  realwin_loop();
  ASSERT_TRUE(window_exists(box_from_command));
  ASSERT_TRUE(window_exists(stop_box));
  run_finished();
  EXPECT_FALSE(window_exists(stop_box));
  EXPECT_TRUE(window_exists(box_from_command));
  EXPECT_EQ(stop[0].dialog, 0);
  EXPECT_FALSE(stopped);
  run_finished();  // nothing left to close
  EXPECT_TRUE(window_exists(box_from_command));
}

TEST(Geometry, DefaultSettingsKeepTheRequestedFractionsOfTheDesktop) {
  headless::reset();
  headless::settings().record_geometry = true;
  const int w = create_main_window("Main", {}, {}, {}, 0.15, 0.47, 0.7, 0.53);
  EXPECT_TRUE(has_line_with("create_main_window " + std::to_string(w) +
                            " \"Main\" at 0.1500 0.4700 0.7000 0.5300 size 896x543"));
  EXPECT_TRUE(has_line_with("  placed window=" + std::to_string(w) + " frame 192 481 896x543 client 896x543 screen 1280x1024"));
}

using GeometryDeath = ::testing::Test;

TEST(GeometryDeath, ARunThatKeepsAskingWithTheScriptEmptyIsEnded) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        headless::reset();
        headless::settings().unscripted_question_limit = 5;
        for (;;) message_box("Continue with the same PCR file?", "Pravon Refinement", mb_yes_no);
      },
      ::testing::ExitedWithCode(headless::script_error_exit_status),
      "6 questions asked with the script empty: the run ends");
  // Up to the limit the questions are answered Cancel and the run goes on.
  headless::reset();
  headless::settings().unscripted_question_limit = 5;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(message_box("q", "t", mb_yes_no), id_no);
  EXPECT_EQ(headless::script_errors(), 0);
}

}  // namespace
