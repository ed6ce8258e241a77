// The export ranges, the count unit of .UXD files, the reflection texts and the
// microstructure plot kind, answered by a scripted user.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot_fixture.h"
#include "pvu_box.h"

namespace hl = realwin::headless;
using plotvue_params::pv;

namespace {
// Answers the dialogs for export ranges, count unit, reflection texts and microstructure plot kind
// from a script, then checks the values they store, pv.click_on_ok and the messages they show. The
// script must be queued before the dialog is called, and an answer that will be refused needs a
// second entry for its message box. The range tests first load a pattern, because the dialogs take
// their offered limits from it. The dialogs keep their results in the global pv, so several tests
// call a dialog twice to see what the first answer left behind.
class ExportAndTexts : public plot_test::plot_fixture {
 protected:
  // Data from 5 to 120 degrees in 5751 points.
  void data() {
    // MaxPoints has to be raised before the arrays are allocated, and both before the pattern is
    // stored, or 5751 points would not fit.
    if (pv.MaxPoints < 5751) {
      pv.MaxPoints = 5751;
      plotvue_params::allocate_arrays();
    }
    std::vector<float> x(5751), y(5751, 1.0f);
    // The last point is 5 + 5750 * 0.02 = 120 degrees, the upper limit set below.
    for (int i = 0; i < 5751; ++i) x[static_cast<std::size_t>(i)] = 5.0f + 0.02f * static_cast<float>(i);
    pattern(1, x, y);
    pv.num_file_on_screen = 1;
    pv.Xmini = 5.0f, pv.Xmaxi = 120.0f;
    pv.eps = 0.000001f;
  }
  static std::vector<std::string> messages() { return plotvue_test::transcript_lines_with("message_box "); }
};
}  // namespace

TEST_F(ExportAndTexts, InstrmZeroRange) {
  data();
  // The upper limit may pass the data by less than one step: with data to 120 and a step of 0.02,
  // 120.019 is accepted and 120.03 refused. The lower limit has no such margin, so 5 passes and
  // 4.9 does not.
  struct {
    const char* name;
    std::vector<hl::dialog_action> actions;
    bool ok;
    int layout;
    const char* message;  // nullptr: none
  } cases[] = {
      {"offered range", {}, true, 1, nullptr},
      {"Checkcell layout", {hl::set_value(8, 1)}, true, 0, nullptr},
      {"upper limit less than a step beyond the data", {hl::set_text(4, "120.019")}, true, 1, nullptr},
      {"one step beyond", {hl::set_text(4, "120.03")}, false, 1, " !! 2theta_max >   120.0000       !!"},
      {"lower limit at the data limit", {hl::set_text(2, "5")}, true, 1, nullptr},
      {"lower limit below the data", {hl::set_text(2, "4.9")}, false, 1, " !! 2theta_min <     5.0000       !!"},
      {"limits crossed", {hl::set_text(2, "50"), hl::set_text(4, "40")}, false, 1, "!! 2theta_min > 2theta_max !!"},
      {"no step", {hl::set_text(6, "0")}, false, 1, "!! 2theta step <= 0 !!"},
      {"unreadable step", {hl::set_text(2, "6"), hl::set_text(6, "fine")}, false, 7, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hl::clear_transcript();
    // 7 is neither of the two layouts, so it shows whether the dialog stored one. A refused range
    // still gives 1, since the layout is stored before the limits are tested; an unreadable step
    // ends the reading earlier and leaves 7.
    int layout = 7;
    hl::script().dialog(realwin::id_ok, c.actions);
    // Queued only where a message is expected, because the box needs its own answer after the
    // dialog's.
    if (c.message) hl::script().message_box(realwin::id_ok);
    dialog_box_2theta_limits(layout);
    EXPECT_EQ(pv.click_on_ok, c.ok);
    EXPECT_EQ(layout, c.layout);
    const auto shown = messages();
    ASSERT_EQ(shown.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_NE(shown[0].find(std::string("\"") + c.message + "\""), std::string::npos) << shown[0];
    }
  }
  hl::clear_transcript();
  hl::script().dialog(realwin::id_cancel);
  int layout = 1;
  dialog_box_2theta_limits(layout);
  const auto fields = plotvue_test::transcript_lines_with(" edit ");
  ASSERT_EQ(fields.size(), 3u);
  // The last case typed 6 here, yet the limit of the data is offered again: this dialog does not
  // carry typed limits over to its next opening.
  EXPECT_EQ(fields[0], "  2 edit \"\" text=\"    5.0000      \"");
  EXPECT_EQ(fields[1], "  4 edit \"\" text=\"  120.0000      \"");
  EXPECT_EQ(fields[2], "  6 edit \"\" text=\"    0.0200      \"");
  EXPECT_EQ(plotvue_test::transcript_lines_with("  5 text")[0], "  5 text \"Step in 2theta (    0.0200 deg.)\"");  // cut to 32
}

// A pattern of one point has no step to offer: refused with a message.
TEST_F(ExportAndTexts, OnePointPatternIsRefused) {
  pattern(1, {30}, {5});
  pv.num_file_on_screen = 1;
  pv.Xmini = pv.Xmaxi = 30;
  hl::script().message_box(realwin::id_ok);
  int layout = 1;
  dialog_box_2theta_limits(layout);
  EXPECT_FALSE(pv.click_on_ok);
  // The refusal comes before the dialog opens, which is why the script holds an answer for the
  // message box alone.
  EXPECT_EQ(plotvue_test::transcript_lines_with("dialog_box ").size(), 0u);
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(ExportAndTexts, XyRangeIsOfferedAgain) {
  data();
  // Cleared so that the 10 offered at the second opening can only come from the range accepted in
  // the first.
  pv.Theta_ini = pv.Theta_fin = 0;
  hl::script().dialog(realwin::id_ok, {hl::set_text(2, "10"), hl::set_text(4, "200")});
  dialog_box_2theta_limits_xy();
  EXPECT_TRUE(pv.click_on_ok);  // no test of the upper limit against the data
  EXPECT_FLOAT_EQ(pv.Theta_fin, 200);
  hl::clear_transcript();
  hl::script().dialog(realwin::id_cancel);
  dialog_box_2theta_limits_xy();
  EXPECT_EQ(plotvue_test::transcript_lines_with("  2 edit")[0], "  2 edit \"\" text=\"   10.0000      \"");
}

TEST_F(ExportAndTexts, CountUnit) {
  // 5 is not a value the test expects from the dialog, so finding it after the Cancel shows that
  // the ticked item was not read back.
  int unit = 5;
  hl::script().dialog(realwin::id_cancel, {hl::set_value(2, 1)});
  dialog_box_cps(unit);
  EXPECT_EQ(unit, 5);
  EXPECT_FALSE(pv.click_on_ok);
  hl::script().dialog(realwin::id_ok, {hl::set_value(2, 1)});
  dialog_box_cps(unit);
  EXPECT_EQ(unit, 1);
  EXPECT_TRUE(pv.click_on_ok);
}

TEST_F(ExportAndTexts, PerPhaseReflectionTexts) {
  pv.NPHASE = 2;
  pv.nb_item = 9;
  pv.write_indices_reflexion(1) = true, pv.write_indices_reflexion(2) = false;
  pv.write_position_reflexion(1) = pv.write_position_reflexion(2) = false;
  // Items 6 and 7 are the index and position ticks of the second phase. The first phase is left as
  // it was offered, with its indices on.
  hl::script().dialog(realwin::id_ok, {hl::set_value(6, 1), hl::set_value(7, 1)});
  reflexion_text_dialog_box3();
  EXPECT_TRUE(pv.write_indices_reflexion(1));
  EXPECT_TRUE(pv.write_indices_reflexion(2));
  EXPECT_TRUE(pv.write_position_reflexion(2));
  // The overall flags go on as soon as one phase has the text: here only phase 2 asks for
  // positions.
  EXPECT_TRUE(pv.indices_hkl.write && pv.write_position);
  EXPECT_EQ(plotvue_test::transcript_lines_with("dialog_box \"- Reflexion text -\" items=9").size(), 1u);
  // Cancel turns the texts off and keeps the ticks.
  hl::script().dialog(realwin::id_cancel, {hl::set_value(2, 0)});
  reflexion_text_dialog_box3();
  EXPECT_FALSE(pv.indices_hkl.write || pv.write_position);
  // Item 2, the index tick of phase 1, was cleared in the cancelled dialog, but the stored tick is
  // still on.
  EXPECT_TRUE(pv.write_indices_reflexion(1));
}

TEST_F(ExportAndTexts, MicrostructureKindsDoNotMix) {
  pv.WHP_plot = pv.ASS_plot = false;
  struct {
    std::vector<hl::dialog_action> actions;
    bool ok, whp, ass, refused;
  } cases[] = {
      {{}, true, true, false, false},                                        // first file: Williamson-Hall
      {{}, true, true, false, false},                                        // a second one is accepted
      {{hl::set_value(1, 0), hl::set_value(2, 1)}, false, true, false, true},  // size-strain over it: refused
  };
  // The plot flags are not reset between the cases, so their order matters: the third is refused
  // only because the first two left a Williamson-Hall plot in force.
  for (const auto& c : cases) {
    hl::clear_transcript();
    hl::script().dialog(realwin::id_ok, c.actions);
    if (c.refused) hl::script().message_box(realwin::id_ok);
    pnmic_dialog_box();
    EXPECT_EQ(pv.click_on_ok, c.ok);
    // After the refusal the flags still describe the plot already shown, not the kind just chosen.
    EXPECT_EQ(pv.WHP_plot, c.whp);
    EXPECT_EQ(pv.ASS_plot, c.ass);
    EXPECT_EQ(plotvue_test::transcript_lines_with("WHP and ASS plots can not be mixed: please Reset !!").size(),
              c.refused ? 1u : 0u);
  }
}
