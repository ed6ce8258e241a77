// The format-choice dialogs with scripted answers: the format and remembered choice each
// button gives, Cancel, the choice kept from one opening to the next, the refinement-
// output flags, the instructions window, the filter of the open dialog that follows, and
// the format-10 question.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "plotvue_test_support.h"
#include "pvu_box0.h"
#include "pvu_ini.h"
#include "realwin_headless.h"

using plotvue_params::pv;
namespace hl = realwin::headless;

class FormatDialogs : public plotvue_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    start_plotvue();
    hl::clear_transcript();
  }
};

TEST_F(FormatDialogs, ButtonsGiveTheirFormats) {
  struct {
    const char* name;
    void (*dialog)();
    int answer;  // format whose button is chosen, 0 Cancel
    int format;  // Num_file_format after
    int* remembered;
    int remembered_after;
    const char* title;
  } cases[] = {
      {"data, first", dialog_box_format, 1, 1, &pv.my_default_format, 1, "Format of the data file"},
      {"data, last", dialog_box_format, 14, 14, &pv.my_default_format, 14, "Format of the data file"},
      {"data, Cancel", dialog_box_format, 0, 0, &pv.my_default_format, 1, "Format of the data file"},
      {"raw, second", dialog_box_format_raw_data, 52, 52, &pv.my_raw_data_default_format, 52,
       "Format of the raw data file"},
      {"raw, Cancel", dialog_box_format_raw_data, 0, 0, &pv.my_raw_data_default_format, 56,
       "Format of the raw data file"},
      {"profile, 104", select_rietveld_format, 104, 104, &pv.my_rietveld_default_format, 104,
       "Format of Rietveld data file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pvu_box0::reset_format_dialogs();
    pv.my_default_format = 1, pv.my_raw_data_default_format = 56, pv.my_rietveld_default_format = 101;
    pv.Num_file_format = 9;
    hl::clear_transcript();
    plotvue_test::answer_format(c.answer);
    c.dialog();
    EXPECT_EQ(pv.Num_file_format, c.format);
    EXPECT_EQ(*c.remembered, c.remembered_after);
    EXPECT_EQ(plotvue_test::transcript_lines_with("dialog_box \"      " + std::string(c.title) + "      \"").size(), 1u);
  }
  EXPECT_EQ(hl::script_errors(), 0);
}

// The items are built once: the next opening shows the button chosen before, whatever the
// remembered choice says; OK with no button chosen keeps the data format, and gives 0 in
// the raw-data dialog.
TEST_F(FormatDialogs, TheChoiceStaysFromOneOpeningToTheNext) {
  plotvue_test::answer_format(3);
  dialog_box_format();
  pv.my_default_format = 7;
  hl::script().dialog(realwin::id_ok);
  dialog_box_format();
  EXPECT_EQ(pv.Num_file_format, 3);

  pvu_box0::reset_format_dialogs();
  pv.my_default_format = 0;  // no button pre-selected
  pv.Num_file_format = 5;
  hl::script().dialog(realwin::id_ok);
  dialog_box_format();
  EXPECT_EQ(pv.Num_file_format, 5);
  pv.my_raw_data_default_format = 0;
  hl::script().dialog(realwin::id_ok);
  dialog_box_format_raw_data();
  EXPECT_EQ(pv.Num_file_format, 0);
}

// "102: Jana2000 PRF file" sets its flag only; Cancel leaves the flags and clears the OK flag.
TEST_F(FormatDialogs, RefinementOutputFlags) {
  pv.prof_fit_type = {};
  pv.prof_fit_type.Debvin = true;
  plotvue_test::answer_format(102);
  select_rietveld_format();
  EXPECT_TRUE(pv.click_on_ok);
  EXPECT_EQ(pv.Num_file_format, 102);
  EXPECT_TRUE(pv.prof_fit_type.JANA2000);
  EXPECT_TRUE(pv.prof_fit_type.Debvin);
  EXPECT_FALSE(pv.prof_fit_type.PEAKMOD || pv.prof_fit_type.Pravon || pv.prof_fit_type.Rietan2000);
  pv.prof_fit_type = {};
  plotvue_test::answer_format(0);
  select_rietveld_format();
  EXPECT_FALSE(pv.click_on_ok);
  EXPECT_EQ(pv.Num_file_format, 0);
  EXPECT_FALSE(pv.prof_fit_type.PEAKMOD || pv.prof_fit_type.Pravon || pv.prof_fit_type.JANA2000 ||
               pv.prof_fit_type.Rietan2000 || pv.prof_fit_type.Debvin);
}

// With help texts on, the instructions stand beside the dialog and close after it; with
// them off no window is opened or closed.
TEST_F(FormatDialogs, InstructionsWindow) {
  pv.plotvue_path_name = (dir_ / "pvu").string();
  write_file("pvu/docs/plotvue.ins", "1.1 Open\n  the data files format:\n   1  X,Y data\n  1.2  open files\n");
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    pv.help_files = shown;
    hl::clear_transcript();
    plotvue_test::answer_format(1);
    dialog_box_format();
    EXPECT_EQ(plotvue_test::transcript_lines_with("Plotvue.ins: ").size(), shown ? 1u : 0u);
    EXPECT_EQ(pv.Plotvue_ins_window, 0);
    EXPECT_EQ(plotvue_test::transcript_lines_with("destroy_window").size(), shown ? 1u : 0u);
  }
}

// The open dialog after the raw-data dialog takes the chosen format's filter (the settings
// reader's default texts).
TEST_F(FormatDialogs, OpenDialogTakesTheChosenFilter) {
  pv.run_Plotvue_by_command_line = true;
  rw_main();
  const struct {
    int format;
    const char* filter;
  } cases[] = {{52, "52. K2R multi counters (ZRL) *.K2R"},
               {53, "53. HRSPX M4B(ZRL) *.MPD"},
               {56, "56. UXD multiscans (Socabim) *.UXD"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    hl::clear_transcript();
    plotvue_test::answer_format(c.format);
    int window = 0, wparam = 0, lparam = 0, command = 102;
    rw_control(command, window, wparam, lparam);
    const auto open = plotvue_test::transcript_lines_with("get_open_file_name");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_NE(open[0].find(std::string("filters=\"") + c.filter + "\""), std::string::npos) << open[0];
  }
}

TEST_F(FormatDialogs, NormalisedOrRawCounts) {
  struct {
    int result;
    std::vector<hl::dialog_action> actions;
    int before, after;
    bool ok;
  } cases[] = {
      {realwin::id_ok, {}, 7, 1, true},
      {realwin::id_ok, {hl::set_value(2, 1)}, 7, 0, true},
      {realwin::id_cancel, {hl::set_value(2, 1)}, 7, 7, false},
  };
  for (const auto& c : cases) {
    int normalised = c.before;
    pv.click_on_ok = !c.ok;
    hl::script().dialog(c.result, c.actions);
    instrm11_data_type(normalised);
    EXPECT_EQ(normalised, c.after);
    EXPECT_EQ(pv.click_on_ok, c.ok);
  }
  EXPECT_EQ(plotvue_test::transcript_lines_with("dialog_box \"INSTRM = 11 data file:\"").size(), 3u);
}
