// The plot range, frame, graduation, grid and legend dialogs answered by a scripted user.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fortio.h"
#include "plot_fixture.h"
#include "pvu_box.h"

namespace hl = realwin::headless;
using plotvue_params::pv;

namespace {

class FrameDialogs : public plot_test::plot_fixture {
 protected:
  // The log is switched on after the base set-up and starts as an empty file, so a test can
  // compare the dialogs' messages exactly.
  void SetUp() override {
    plot_fixture::SetUp();
    pv.log_file = true;
    pv.log_file_name = "plotvue.log";
    write_file("plotvue.log", "");
  }
  // Returns the whole file, so messages of successive dialogs add up within a test unless it
  // empties the file in between.
  std::string log() const { return read_file("plotvue.log"); }
};

}  // namespace

// The X range: limits put in order before the Y range is taken from the data inside it;
// an unreadable limit stops before any recomputation.
TEST_F(FrameDialogs, FocusOnAnXRange) {
  pattern(1, {10, 20, 30, 40, 50}, {1, 7, 3, 9, 2});
  pv.Xmini = 10, pv.Xmaxi = 50, pv.Ymini = 1, pv.Ymaxi = 9;
  struct {
    const char* name;
    const char* xmin;
    const char* xmax;
    // Limits expected after the dialog. Between 15 and 35 lie the points at 20 and 30 with counts
    // 7 and 3, hence 3 to 7; between 25 and 45 lie 30 and 40, hence 3 to 9. The -1 values are not
    // compared, as that case is not redrawn.
    float x0, x1, y0, y1;
    bool redrawn;
  } cases[] = {
      {"limits in order", "15", "35", 15, 35, 3, 7, true},
      {"limits swapped", "45", "25", 25, 45, 3, 9, true},
      {"unreadable Xmax keeps the new Xmin", "12", "end", 12, 50, -1, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the full X range, so the 50 left by an unreadable Xmax is the old
    // limit and not one from the case before.
    pv.zoom_Xmin = 10, pv.zoom_Xmax = 50, pv.zoom_Ymin = pv.zoom_Ymax = -1;
    pvu_plot::core.redraw_requests = 0;
    hl::script().dialog(realwin::id_ok, {hl::set_text(2, c.xmin), hl::set_text(4, c.xmax)});
    dialog_box_focus();
    EXPECT_TRUE(pv.focus);
    EXPECT_FLOAT_EQ(pv.zoom_Xmin, c.x0);
    EXPECT_FLOAT_EQ(pv.zoom_Xmax, c.x1);
    EXPECT_EQ(pvu_plot::core.redraw_requests > 0, c.redrawn);
    if (c.redrawn) {
      // Only bounds are checked: the Y range must enclose the counts inside the X limits but may
      // be wider.
      EXPECT_LE(pv.zoom_Ymin, c.y0);
      EXPECT_GE(pv.zoom_Ymax, c.y1);
    }
  }
  EXPECT_NE(log().find("                   X:   15.0000   35.0000\n"), std::string::npos) << log();
  hl::script().dialog(realwin::id_cancel);
  dialog_box_focus();
  EXPECT_FALSE(pv.focus);
}

TEST_F(FrameDialogs, FrameWidthOutsideItsRangeChangesNothing) {
  struct {
    const char* text;
    int result;
    float width;
    // Tells an out-of-range number from an unreadable one: 0.85 and 0.19 keep the old width yet
    // still count as OK and are logged, while "wide" clears the flag and logs nothing. Cancel also
    // clears it, but the unchanged width is logged.
    bool ok;
    const char* log;
  } cases[] = {
      {"0.85", realwin::id_ok, 0.6f, true, "      . frame width =  0.600\n"},
      {"0.45", realwin::id_ok, 0.45f, true, "      . frame width =  0.450\n"},
      {"0.19", realwin::id_ok, 0.6f, true, "      . frame width =  0.600\n"},
      {"wide", realwin::id_ok, 0.6f, false, ""},
      {"0.45", realwin::id_cancel, 0.6f, false, "      . frame width =  0.600\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    write_file("plotvue.log", "");
    // Both the width and its working copy go back to 0.6, so the 0.45 accepted in one case cannot
    // pass for the kept value in the next.
    pv.cadre.largeur = pv.cadre.largeur_tmp = 0.6f;
    hl::script().dialog(c.result, {hl::set_text(2, c.text)});
    dialog_box_frame_width();
    EXPECT_FLOAT_EQ(pv.cadre.largeur_tmp, c.width);
    EXPECT_EQ(pv.click_on_ok, c.ok);
    EXPECT_EQ(log(), c.log);
  }
}

// A moved scroll bar shows its value in the item after it; the dialog stays open.
TEST_F(FrameDialogs, ScrollBarsShowTheirValues) {
  std::array<realwin::dialog_item, 3> items;
  realwin::set_dialog_item(items[0], {.kind = realwin::item_hscroll, .value = 7});
  realwin::set_dialog_item(items[1], {.kind = realwin::item_text, .label = "3"});
  // The bar is named by its item number counted from 1, so 1 means items[0] and the value 7
  // appears in items[1]. The return value 0 is what keeps the dialog open.
  EXPECT_EQ(horiz_scroll_proc(items, 1), 0);
  EXPECT_EQ(items[1].text + items[1].label, "   7 3");

  pv.frame_line_thickness = 1, pv.X_line_up = true;
  hl::script().dialog(realwin::id_ok, {hl::set_value(2, 6), hl::set_value(29, 0)});
  dialog_box_frame_features();
  EXPECT_EQ(pv.frame_line_thickness, 6);
  EXPECT_FALSE(pv.X_line_up);
  auto shown = plotvue_test::transcript_lines_with("hscroll");
  // Scripted changes are echoed on lines that start with "  changed"; without them, the nine bars
  // remain as the dialog opened, the first still at thickness 1 and not 6.
  std::erase_if(shown, [](const std::string& l) { return l.starts_with("  changed"); });
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_EQ(shown[0], "  2 hscroll \"\" value=1 callback");
}

TEST_F(FrameDialogs, GraduationCountZeroIsAutomatic) {
  // X starts with a fixed count and Y as automatic, so the answers 0 and 8 have to flip both
  // flags.
  pv.grad_X.nb = 5, pv.grad_auto_X = false;
  pv.grad_Y.nb = 0, pv.grad_auto_Y = true;
  hl::script().dialog(realwin::id_ok, {hl::set_value(2, 0), hl::set_value(5, 8), hl::set_value(8, 4)});
  dialog_box_graduations();
  EXPECT_TRUE(pv.grad_auto_X);
  EXPECT_FALSE(pv.grad_auto_Y);
  EXPECT_EQ(pv.grad_Y.nb, 8);
  EXPECT_EQ(pv.X_tics_number, 4);
  EXPECT_EQ(log(), " \n > Number of major X and Y intervals:   0  8\n \n > Number of minor X and Y intervals:   4"
                   + fortio::edit("I3", pv.Y_tics_number) + "\n");
}

// The grid and graduation-writing dialogs take the settings at their first call only:
// later openings show their items as they stand.
TEST_F(FrameDialogs, GridItemsAreDefinedOnce) {
  pv.grille_X = false, pv.grille_Y = false;
  hl::script().dialog(realwin::id_ok, {hl::set_value(1, 1)});
  dialog_box_grille();
  EXPECT_TRUE(pv.grille_X);
  pv.grille_X = false;  // changed elsewhere: the dialog still shows its own state
  hl::clear_transcript();
  // Cancel keeps the shown tick from being copied back: the item still reads 1 from the first
  // opening while the setting stays false.
  hl::script().dialog(realwin::id_cancel);
  dialog_box_grille();
  EXPECT_EQ(plotvue_test::transcript_lines_with("  1 tick")[0], "  1 tick \"X Grid \" value=1");
  EXPECT_FALSE(pv.grille_X);
}

TEST_F(FrameDialogs, LegendsEmptiedBecomeOneBlank) {
  pv.legend_X.text = "2theta (deg.)";
  pv.legend_Y.text = "Intensity";
  // Item 4, the Y legend, is left untouched and must keep its text; the main legend loses its
  // trailing blanks.
  hl::script().dialog(realwin::id_ok, {hl::set_text(2, ""), hl::set_text(6, "Si, Cu Ka  ")});
  dialog_box_legende();
  EXPECT_TRUE(pv.change_legende);
  EXPECT_EQ(pv.legend_X.text, " ");
  EXPECT_EQ(pv.legend_Y.text, "Intensity");
  EXPECT_EQ(pv.legend_main.text, "Si, Cu Ka");
  // The single blank stored for X is trimmed in the log, so nothing follows the colon.
  EXPECT_EQ(log(), "           . legend on X:\n           . legend on Y: Intensity\n           . main legend: Si, Cu Ka\n");
  hl::script().dialog(realwin::id_cancel, {hl::set_text(4, "counts")});
  dialog_box_legende();
  EXPECT_FALSE(pv.change_legende);
  EXPECT_EQ(pv.legend_Y.text, "Intensity");
}
