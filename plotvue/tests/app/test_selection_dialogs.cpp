// The check lists of patterns, sections, detectors and export columns answered by a
// scripted user.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot_fixture.h"
#include "pvu_box.h"

namespace hl = realwin::headless;
using plotvue_params::pv;

namespace {
// Loads small patterns, queues a scripted answer, calls one selection dialog, then compares the
// flags and counts left in the shared pv record with the answer. The answer has to be queued
// before the dialog call, because the dialog takes it while it runs. Wording and layout are
// checked separately, through the transcript lines the dialog leaves behind. Several tests open
// the same dialog more than once without resetting pv, so a later answer edits the ticks left by
// the earlier one.
class SelectionDialogs : public plot_test::plot_fixture {
 protected:
  void patterns(int n) {
    // The arrays must have room for pattern n before ramp fills it, so they are reallocated first
    // when the limit is lower.
    if (pv.MaxCourbes < n) {
      pv.MaxCourbes = n;
      plotvue_params::allocate_arrays();
    }
    for (int p = 1; p <= n; ++p) ramp(p, 2);
  }
  // Items of the last dialog as (x, y) of the item numbered from 1.
  static std::string title_line() { return plotvue_test::transcript_lines_with("dialog_box ").back(); }
};
}  // namespace

TEST_F(SelectionDialogs, PatternListInColumnsOfTwenty) {
  struct {
    int patterns;
    // The item count is the patterns plus 2, and the width is 150 for each started column of
    // twenty: 20 patterns fit in 150, 21 need 300, and 80 fill four columns, 600.
    const char* shown;
  } cases[] = {{3, "items=5 width=150"}, {20, "items=22 width=150"}, {21, "items=23 width=300"}, {80, "items=82 width=600"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patterns);
    fresh();
    patterns(c.patterns);
    hl::script().dialog(realwin::id_cancel);
    new_dialog_box_select_files();
    EXPECT_EQ(title_line(), std::string("dialog_box \"Select files to plot -\" ") + c.shown);
  }
  // The 21st box heads the second column.
  EXPECT_EQ(plotvue_test::transcript_lines_with("  21 tick")[0], "  21 tick \"21- pattern21.xy\" value=1");
}

TEST_F(SelectionDialogs, PatternListAnswers) {
  struct {
    const char* name;
    int result;
    // Actions are changes to the ticks shown, not a full answer: a box left out keeps its state.
    std::vector<hl::dialog_action> actions;
    int plotted, on_screen;
    bool selected;
    std::vector<bool> flags;
  } cases[] = {
      {"two of four", realwin::id_ok, {hl::set_value(1, 0), hl::set_value(2, 1), hl::set_value(4, 0)}, 2, 2, true, {false, true, true, false}},
      {"every box cleared", realwin::id_ok, {hl::set_value(1, 0), hl::set_value(2, 0), hl::set_value(3, 0), hl::set_value(4, 0)},
       0, 4, true, {false, false, false, false}},
      // Cancel keeps the plotted patterns and their count (3 of the 4 loaded).
      {"Cancel", realwin::id_cancel, {hl::set_value(1, 0)}, 3, 4, false, {true, false, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    patterns(4);
    // The boxes open with 1, 3 and 4 ticked. The first case clears 1 and 4 and ticks 2, which
    // leaves 2 and 3: two plotted, with 2, the lower one, on screen. With every box cleared the
    // count is 0, but the pattern on screen stays 4.
    pv.trace_pattern(2) = false;
    pv.nb_pattern_to_plot = 3;
    pv.num_file_on_screen = 4;
    hl::script().dialog(c.result, c.actions);
    new_dialog_box_select_files();
    EXPECT_EQ(pv.select_files, c.selected);
    EXPECT_EQ(pv.nb_pattern_to_plot, c.plotted);
    EXPECT_EQ(pv.num_file_on_screen, c.on_screen);
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(pv.trace_pattern(p), c.flags[static_cast<std::size_t>(p - 1)]) << p;
  }
  EXPECT_EQ(pv.selected_file_name, "");  // the last case chose nothing
}

TEST_F(SelectionDialogs, Sections) {
  patterns(70);
  // Starting from no section makes the two ticks below the whole selection.
  for (int s = 1; s <= 7; ++s) pv.trace_section(s) = false;
  pv.nb_section_to_plot = 7;
  hl::script().dialog(realwin::id_ok, {hl::set_value(2, 1), hl::set_value(5, 1)});
  dialog_box_select_sections();
  EXPECT_EQ(pv.nb_section_to_plot, 2);
  EXPECT_EQ(pv.legend_main.text, "Sections no: 2,5");
  // Section s holds the ten patterns from 10(s-1)+1 to 10s, so sections 2 and 5 are 11-20 and
  // 41-50.
  for (int p = 1; p <= 70; ++p) EXPECT_EQ(pv.trace_pattern(p), (p >= 11 && p <= 20) || (p >= 41 && p <= 50)) << p;

  // Only box 2 is cleared, so section 5 remains from the previous answer. A single section also
  // sets num_section_to_plot and gets the singular legend.
  hl::script().dialog(realwin::id_ok, {hl::set_value(2, 0)});
  dialog_box_select_sections();
  EXPECT_EQ(pv.nb_section_to_plot, 1);
  EXPECT_EQ(pv.num_section_to_plot, 5);
  EXPECT_EQ(pv.legend_main.text, "Section no:  5");
  EXPECT_TRUE(pv.legend_filename.write);

  // OK with no box ticked plots no section: the count is 0 too.
  hl::script().dialog(realwin::id_ok, {hl::set_value(5, 0)});
  dialog_box_select_sections();
  EXPECT_EQ(pv.nb_section_to_plot, 0);
  for (int p = 1; p <= 70; ++p) EXPECT_FALSE(pv.trace_pattern(p)) << p;
}

// The detector list names and sets the detectors of the section shown now.
TEST_F(SelectionDialogs, DetectorsOfTheCurrentSection) {
  patterns(70);
  // Section 2 covers patterns 11-20, so box 3 is pattern 13, and clearing it leaves 9 of 10.
  pv.num_section_to_plot = 2;
  hl::script().dialog(realwin::id_ok, {hl::set_value(3, 0)});
  dialog_box_select_detecteurs();
  EXPECT_EQ(pv.nb_pattern_to_plot, 9);
  EXPECT_FALSE(pv.trace_pattern(13));
  pv.num_section_to_plot = 6;
  // Without this the first "1 tick" line found below would be the one from section 2's list.
  hl::clear_transcript();
  hl::script().dialog(realwin::id_ok, {hl::set_value(1, 0), hl::set_value(2, 0)});
  dialog_box_select_detecteurs();
  EXPECT_EQ(plotvue_test::transcript_lines_with("  1 tick")[0], "  1 tick \"counter51\" value=1");
  EXPECT_FALSE(pv.trace_pattern(51));
  EXPECT_FALSE(pv.trace_pattern(52));
  EXPECT_TRUE(pv.trace_pattern(53));
  // Pattern 13 is still off: answering for section 6 leaves section 2's flags alone.
  EXPECT_FALSE(pv.trace_pattern(13));
  EXPECT_EQ(pv.nb_pattern_to_plot, 8);
  hl::script().dialog(realwin::id_cancel);
  dialog_box_select_detecteurs();
  // Cancel sets this count to 0, whereas Cancel in the pattern list keeps it.
  EXPECT_EQ(pv.nb_pattern_to_plot, 0);
}

TEST_F(SelectionDialogs, ExportColumns) {
  patterns(3);
  pv.data_file(2).title = "a_rather_long_file_name.xy";
  // Three items for each of the 3 patterns, plus 3 more.
  pv.nb_item = 12;
  std::vector<int> x, y;
  // Pattern p has its X box at item 3p and its Y box at 3p+1, so these clear the X of pattern 1
  // and the Y of pattern 2.
  hl::script().dialog(realwin::id_ok, {hl::set_value(3, 0), hl::set_value(7, 0)});
  save_colonnes_dialog_box(x, y);
  EXPECT_TRUE(pv.click_on_ok);
  EXPECT_EQ(x, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(y, (std::vector<int>{1, 0, 1}));
  // The name is cut after 18 characters in the caption.
  EXPECT_EQ(plotvue_test::transcript_lines_with("  5 text")[0], "  5 text \" 2- a_rather_long_file\"");
  // The same item count shows the ticks as left; none ticked is refused.
  hl::script().dialog(realwin::id_ok, {hl::set_value(4, 0), hl::set_value(6, 0), hl::set_value(9, 0), hl::set_value(10, 0)});
  // The refusal opens a message box after the dialog, so its answer is queued second.
  hl::script().message_box(realwin::id_ok);
  save_colonnes_dialog_box(x, y);
  EXPECT_FALSE(pv.click_on_ok);
  EXPECT_EQ(plotvue_test::transcript_lines_with("! No selected column !").size(), 1u);
}
