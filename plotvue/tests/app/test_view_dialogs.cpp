// Stacked and 3-D views, offsets and guide lines answered by a scripted user; the
// patterns move by the shifts and offsets applied.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot_fixture.h"

namespace hl = realwin::headless;
using plotvue_params::pv;
using plotvue_standins::standin_calls;
using strings = std::vector<std::string>;

namespace {
class ViewDialogs : public plot_test::plot_fixture {};
}  // namespace

// An entered shift is what the 3-D steps use, in both directions; a cancelled shift
// dialog gives them back their computed steps.
TEST_F(ViewDialogs, ThreeDStepsKeepAnEnteredShift) {
  for (int p = 1; p <= 3; ++p) ramp(p, 4);
  pv.X_range = 200, pv.Y_range = 1000;
  plot_3d_options("+");  // X by 2, Y by 20 per pattern after the first
  EXPECT_FLOAT_EQ(pv.X(1, 2), 2);
  EXPECT_FLOAT_EQ(pv.Y(1, 3), 40);
  EXPECT_FLOAT_EQ(pv.Y(1, 1), 0);
  plot_3d_options("-");
  EXPECT_FLOAT_EQ(pv.X(1, 2), 0);
  EXPECT_FLOAT_EQ(pv.Y(1, 3), 0);
  EXPECT_FLOAT_EQ(pv.total_shift_x, 0);
  EXPECT_FALSE(pv.hidden_part);
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(pv.pattern(p).color, 255);
    EXPECT_EQ(pv.pattern(p).pen_width, 2);
    EXPECT_EQ(pv.pattern(p).style, 1);  // kept
  }

  standin_calls().clear();
  hl::script().dialog(realwin::id_ok, {hl::set_text(2, "0.5"), hl::set_text(4, "")});
  dialog_box_shifts();
  EXPECT_TRUE(pv.shift_X_input);
  EXPECT_FALSE(pv.shift_Y_input);  // a blank is 0.0: nothing moves along Y
  EXPECT_FLOAT_EQ(pv.X(1, 2), 0.5f);
  plot_3d_options("-");  // the entered X shift, the computed Y step
  EXPECT_FLOAT_EQ(pv.X(1, 2), 1.0f);
  EXPECT_FLOAT_EQ(pv.Y(1, 2), -20);

  hl::script().dialog(realwin::id_cancel);
  dialog_box_shifts();
  standin_calls().clear();
  plot_3d_options("+");
  EXPECT_FLOAT_EQ(pv.X(1, 2), 3.0f);
  EXPECT_FLOAT_EQ(pv.Y(1, 2), 0);
}

TEST_F(ViewDialogs, Offsets) {
  for (int p = 1; p <= 3; ++p) ramp(p, 4);
  pv.trace_pattern(2) = false;
  pv.offset_x = 0, pv.offset_y = 0;
  // One pattern: a blank field is read as it is and fails.
  pv.same_for_all = false;
  hl::script().dialog(realwin::id_ok, {hl::set_text(2, "1"), hl::set_text(4, " ")});
  dialog_box_offsets(3);
  EXPECT_FALSE(pv.click_on_ok);
  EXPECT_FLOAT_EQ(pv.offset_x, 1);
  EXPECT_FLOAT_EQ(pv.X(1, 3), 0);
  // All plotted patterns: blanks are 0.0.
  pv.same_for_all = true;
  hl::script().dialog(realwin::id_ok, {hl::set_text(2, ""), hl::set_text(4, "-3")});
  dialog_box_offsets(-1);
  EXPECT_TRUE(pv.click_on_ok);
  EXPECT_FLOAT_EQ(pv.Y(1, 1), -3);
  EXPECT_FLOAT_EQ(pv.Y(1, 2), 0);  // not plotted
  EXPECT_FLOAT_EQ(pv.Y(1, 3), -3);
  EXPECT_FLOAT_EQ(pv.total_offset_y, -3);
}

TEST_F(ViewDialogs, ThreeDLineStepIsAtMostTheLastPatternsPointsLessOne) {
  ramp(1, 8);
  ramp(2, 20);
  struct {
    const char* text;
    int step;
    bool lines;
  } cases[] = {{"20", 19, true}, {"0", 0, false}, {"", 0, false}, {"7", 7, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    hl::clear_transcript();
    hl::script().dialog(realwin::id_ok, {hl::set_text(1, c.text)});
    dialog_box_3dlines_step();
    EXPECT_TRUE(pv.click_on_ok);
    EXPECT_EQ(pv.lines3D_step, c.step);
    EXPECT_EQ(pv.lines_3d, c.lines);
    EXPECT_EQ(plotvue_test::transcript_lines_with("dialog_box ")[0],
              "dialog_box \"Enter the step to plot 3D lines (1-    19): \" items=3 width=150");
  }
}

TEST_F(ViewDialogs, GuideLines) {
  pv.first_X = 10, pv.last_X = 80;
  struct {
    const char* text;
    float value;
    bool drawn, ok;
  } cases[] = {{"80", 80, true, true}, {"80.5", 80.5f, false, false}, {"10", 10, true, true}, {"far", 10, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    hl::clear_transcript();
    pv.draw_vert_line = false;  // a refused position keeps the switch as it was
    hl::script().dialog(realwin::id_ok, {hl::set_text(2, c.text), hl::set_value(3, 1)});
    select_xy_line_value("X");
    EXPECT_FLOAT_EQ(pv.X_line_value, c.value);
    EXPECT_EQ(pv.draw_vert_line, c.drawn);
    EXPECT_EQ(pv.click_on_ok, c.ok);
  }
  EXPECT_EQ(plotvue_test::transcript_lines_with("  1 text")[0], "  1 text \"Enter X value (10 - 80) : \"");
}
