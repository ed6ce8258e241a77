// Command 916: the dialog naming the editor, the viewers and the browser; its Browse
// buttons; the settings saved only after OK; picked points collected into their pattern.
#include <string>
#include <vector>

#include "plot_fixture.h"
#include "pvu_tools_cmd.h"

using plotvue_params::pv;
namespace hl = realwin::headless;

namespace {

class ApplicationsBox : public plot_test::plot_fixture {
 protected:
  void SetUp() override {
    plot_fixture::SetUp();
    pv.my_editor.path = "gedit";
    pv.system_browser = "\"" + (dir_ / "bin" / "my browser").string() + "\"";
    write_file("bin/my browser", "");
    pv.system_PS_viewer = "gv";
    pv.system_PDF_reader = "evince";
    pv.system_BMP_viewer = "eog";
    pv.system_HGL_viewer = "hp2xx";
    pv.system_CIF_viewer = "vesta";
    pv.plotvue_file_setup = (dir_ / "plotvue.set").string();
  }
  static bool save_question_asked() {
    return !plotvue_test::transcript_lines_with("Do you want to save settings ?").empty();
  }
};

}  // namespace

// The dialog as shown; OK takes every field as typed (blank, a path that does not exist)
// and the settings are offered for saving.
TEST_F(ApplicationsBox, OkTakesTheFieldsAndOffersToSave) {
  hl::script().dialog(realwin::id_ok, {hl::set_text(2, "kate  "), hl::set_text(8, "/no/such/viewer"),
                                       hl::set_text(20, "")})
      .dialog(realwin::id_no);
  plot_test::call(916);
  std::string shown;
  for (const auto& line : hl::transcript())
    if (line.starts_with("dialog_box ") || line.starts_with("  ")) shown += line + '\n';
  // (The transcript writes the scratch folder's paths relative to it.)
  plotvue_test::expect_golden("applications_box.txt", shown);
  EXPECT_EQ(pv.my_editor.path, "kate");
  EXPECT_EQ(pv.system_PS_viewer, "/no/such/viewer");
  EXPECT_EQ(pv.system_CIF_viewer, "");
  EXPECT_EQ(pv.system_PDF_reader, "evince");
  EXPECT_TRUE(pv.click_on_ok);
  EXPECT_TRUE(save_question_asked());
  EXPECT_EQ(hl::script_errors(), 0);
}

// Cancel after a change keeps the old values, and an OK left by an earlier dialog does
// not make the dispatcher rewrite the settings.
TEST_F(ApplicationsBox, CancelKeepsTheValuesAndSavesNothing) {
  pv.click_on_ok = true;
  hl::script().dialog(realwin::id_cancel, {hl::set_text(5, "firefox")});
  plot_test::call(916);
  EXPECT_EQ(pv.system_browser.front(), '"');
  EXPECT_FALSE(pv.click_on_ok);
  EXPECT_FALSE(save_question_asked());
  EXPECT_TRUE(hl::script().empty());
}

// Browse opens on the stored value without its quotes; a choice goes into the row's
// field and the dialog stays open; a cancelled Browse keeps the field.
TEST_F(ApplicationsBox, BrowseFillsTheRowsField) {
  const std::string chosen = (dir_ / "bin" / "viewer").string();
  write_file(chosen, "");
  hl::script().dialog(realwin::id_ok, {hl::press(6), hl::press(9)}).file(chosen).cancel().dialog(realwin::id_no);
  // The second Browse (row 3) is cancelled: its field keeps "gv".
  plot_test::call(916);
  const auto opened = plotvue_test::transcript_lines_with("get_open_file_name ");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_NE(opened[0].find("\"Select Internet browse\" folder=\"\" file=\"bin/my browser\""), std::string::npos)
      << opened[0];
  EXPECT_NE(opened[1].find("\"Select PostScript viewer\" folder=\"\" file=\"gv\""), std::string::npos) << opened[1];
  EXPECT_EQ(pv.system_browser, chosen);
  EXPECT_EQ(pv.system_PS_viewer, "gv");
  EXPECT_EQ(hl::script_errors(), 0);
}

// Picks copied into the collecting pattern take the source's marker; with the mode off
// they are only counted; the count stops at the pattern's capacity, said so.
TEST_F(ApplicationsBox, CollectingPicks) {
  pattern(1, {1, 2, 3}, {10, 20, 30});
  pv.num_file_on_screen = 1;
  pv.pattern(1).type = 7, pv.pattern(1).size = 2.5f;
  pv.pattern(2).type = 3;
  int count = 0;
  pv.collecting_mode = false;
  for (int i = 1; i <= 3; ++i) create_selected_hkl_file(i, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(pv.sup, 0);
  EXPECT_EQ(pv.X(1, 2), 0.0f);

  count = 0;
  pv.collecting_mode = true;
  create_selected_hkl_file(3, count);
  create_selected_hkl_file(1, count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(pv.sup, 1);
  EXPECT_EQ(pv.X(1, 2), 3.0f);
  EXPECT_EQ(pv.Y(2, 2), 10.0f);
  EXPECT_EQ(pv.set_pattern(2).type, 7);
  EXPECT_EQ(pv.set_pattern(2).size, 2.5f);
  EXPECT_EQ(pv.set_pattern(2).color, 255);
  EXPECT_EQ(pv.set_pattern(2).style, 0);

  hl::clear_transcript();
  count = pv.X.extent1();
  create_selected_hkl_file(1, count);
  EXPECT_EQ(count, pv.X.extent1());
  EXPECT_EQ(plotvue_test::transcript_lines_with("! The collected points fill their pattern").size(), 1u);
}
