// The settings writer: the file written from the defaults, the round trip through the
// reader, the backup copy and a failing write.
#include <filesystem>
#include <fstream>

#include "fortio.h"
#include "host.h"
#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_ini.h"
#include "pvu_set.h"
#include "realwin_headless.h"

using plotvue_params::pv;

namespace {

// Lines are trimmed both when a file is written and when texts are compared, so padding at the end
// of a line never makes a difference.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += fortio::trim(l) + "\n";
  return text;
}

}  // namespace

class SettingsWriter : public plotvue_test::scratch_test {};

TEST_F(SettingsWriter, FileWrittenFromTheDefaultsIsTheGoldenFile) {
  start_plotvue();
  const std::string golden = std::string(PLOTVUE_DATA) + "/defaults.set";
  // With the variable set, the golden file is first rewritten from the current output, and the
  // comparison below then holds by construction. In a normal run the file is just read, and any
  // change in the written text shows up.
  if (std::getenv("PLOTVUE_WRITE_GOLDEN")) write_file(golden, joined(plotvue_set_lines()));
  EXPECT_EQ(joined(plotvue_set_lines()), read_file(golden));
}

namespace {

// Red is the lowest byte, the same packing the reader uses for RGB(...): rgb(7, 8, 9) = 7 + 2048 +
// 589824 = 591879.
constexpr int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// Every field the writer writes, changed from its default.
void change_written_fields() {
  // The window has to fit the screen, since the reader corrects one that does not: 0.2 + 0.6 = 0.8
  // and 0.15 + 0.7 = 0.85. The same goes for the other values here; one out of range would come
  // back as a default and break the round trip.
  pv.pvu_window = {0.2f, 0.15f, 0.6f, 0.7f};
  pv.log_file = true;
  pv.help_files = true;
  pv.sigma_arrays = true;
  pv.peak_critere = 0.035f, pv.shoulder_critere = 3.5f, pv.background_critere = 0.125f;
  pv.Pravon.path = "/opt/suite/WPravon";
  pv.my_editor.path = "/usr/bin/gedit";
  pv.dikhot.path = "/opt/suite/wdikhot04";
  pv.nb_user_progr = 2;
  // The reader works out the last two parts itself, so they must agree with the texts: a help that
  // mentions Pravon goes with true, and "(2)" with the count 2. The name is in capitals because
  // the reader stores it so.
  pv.user_programs(1) = {"MYFIT", "/home/me/fit.sh", "Pravon build", {"", "DOS version (2)", 2}, true};
  pv.user_programs(2) = {"VIEW", "/usr/bin/view", "a viewer", {"", "Windows version", 0}, false};
  pv.system_browser = "/usr/bin/firefox";
  pv.system_CIF_viewer = "/usr/bin/Vesta";
  pv.nb_web_sites = 1;
  pv.web_site_name(1) = "Home";
  pv.web_site_address(1) = "https://example.org";
  pv.web_site_comment(1) = "the home page";
  pv.plot_prf = false, pv.edit_new = true, pv.draw_pst = true;
  pv.nb_user_files = 4;
  pv.user_file_extension(1) = "*.ins", pv.user_file_type(1) = "SHELX file";
  // Sets how many data styles are written, so styles 1 and 2 reach the file.
  pv.Npat = 2;
  pv.pattern(1) = {rgb(1, 2, 3), 2, 2.5f, 3, 2};
  pv.pattern(2) = {rgb(4, 5, 6), 3, 0.5f, 1, 1};
  pv.PRF_pattern(3) = {rgb(7, 8, 9), 6, 1.0f, 2, 3};
  pv.XRF_pattern(5) = {rgb(9, 9, 9), 1, 2.0f, 4, 2};
  pv.write_neg_grad = false;
  pv.grille_Y = true;
  // The count matters once the automatic mode is off; in the file 0 stands for automatic, so it
  // must not be 0.
  pv.grad_auto_X = false, pv.grad_X.nb = 7;
  pv.legend_Y.color = rgb(0, 0, 255);
  pv.indices_hkl.color = rgb(10, 20, 30);
  // The record is replaced as a whole. The right side is built before the assignment, so it still
  // picks up the old colour and font.
  pv.legend_X = {0.55f, 0.9f, 0, "", pv.legend_X.color, pv.legend_X.font, true};
  pv.legend_main.position_X = 0.3f, pv.legend_main.position_Y = 0.04f;
  pv.legend_filename.rotation = 15;
  pv.frame_line_thickness = 2, pv.minor_Y_tics.length = 5, pv.major_X_tics.thickness = 4;
  pv.alpha1 = 0.7093f, pv.alpha2 = 0.71359f, pv.ratio_I = 0.52f, pv.CTHM = 0.8f;
  pv.my_U = 0.0123f, pv.my_V = -0.0045f, pv.my_W = 0.0067f, pv.my_X = 0.01f, pv.my_Y = 0.02f, pv.my_Z = 0.001f;
  pv.create_IPC_file = true;
  pv.plotvue_data_file(3) = {"*.D1A", "3: my D1A data"};
  pv.my_default_format = 9;
  // The file holds these three on one line and a refused value voids the line, so all of them must
  // be valid.
  pv.my_cmd_line_default_format_dat = 2, pv.my_cmd_line_default_format_uxd = 53,
  pv.my_cmd_line_default_format_prf = 102;
  pv.back_screen_color = rgb(1, 1, 1), pv.frame_color = rgb(2, 2, 2);
  pv.excluded_region_color = rgb(3, 3, 3);
  // The font is obtained from the host and not filled in by hand, so it has the form in which the
  // host describes a font.
  pv.legend_main.font = plotvue_host::current().select_font("Arial", 18, false, true, false, true);
}

}  // namespace

TEST_F(SettingsWriter, WrittenFileReadsBackEveryField) {
  // The start comes before the changes, because it fills pv and would overwrite them.
  start_plotvue();
  change_written_fields();
  const auto lines = plotvue_set_lines();
  write_file("plotvue.set", joined(lines));
  // These are copies, taken before pv is replaced below; references would follow the new state and
  // compare it with itself.
  auto saved_patterns = std::vector<plotvue_params::pattern_style_type>{pv.pattern(1), pv.pattern(2)};
  auto saved_prf = pv.PRF_pattern(3);
  auto saved_xrf = pv.XRF_pattern(5);
  // A fresh start on the written file.
  const auto snapshot = [&] { return plotvue_set_lines(); };
  // Without a fresh state a field the reader misses would still hold the changed value, and the
  // test would pass all the same.
  pv = plotvue_params::state_type{};
  start_plotvue();
  pv.Npat = 2;  // the data styles are written for the patterns in memory
  // Comparing the two written texts covers all that is written. The checks that follow look at pv
  // directly, where a mistake made alike in writing and reading would not show in the text.
  EXPECT_EQ(joined(snapshot()), joined(lines));
  EXPECT_EQ(pv.set_pattern(1), saved_patterns[0]);
  EXPECT_EQ(pv.pattern(2), saved_patterns[1]);
  EXPECT_EQ(pv.pattern(3).color, rgb(0, 128, 0));  // beyond the patterns written: defaults
  EXPECT_EQ(pv.PRF_pattern(3), saved_prf);
  EXPECT_EQ(pv.XRF_pattern(5), saved_xrf);
  // The count and the flag below are derived again from the version and help texts.
  EXPECT_EQ(pv.user_programs(1).run.nb_dos_arg, 2);
  EXPECT_TRUE(pv.user_programs(1).pravon_progr);
  EXPECT_TRUE(pv.IRF_known);
}

TEST_F(SettingsWriter, SavingAsksKeepsTheOldFileAndReports) {
  write_file("plotvue.set", "[LOG FILE]\n Y\n");
  start_plotvue();
  // The answer is queued before the call, because the save asks while it runs.
  realwin::headless::script().dialog(realwin::id_no);
  EXPECT_FALSE(save_plotvue_setup());
  EXPECT_EQ(read_file("plotvue.set"), "[LOG FILE]\n Y\n");
  // After a refusal not even the backup is made: the question comes before any file is touched.
  EXPECT_FALSE(std::filesystem::exists("plotvue.bak"));

  // Two windows are expected in this order, the question and then the message that reports the
  // result.
  realwin::headless::script().dialog(realwin::id_yes).message_box(realwin::id_ok);
  EXPECT_TRUE(save_plotvue_setup());
  // The backup holds the contents from before the save, while plotvue.set now holds the current
  // state.
  EXPECT_EQ(read_file("plotvue.bak"), "[LOG FILE]\n Y\n");
  EXPECT_EQ(read_file("plotvue.set"), joined(plotvue_set_lines()));
  EXPECT_EQ(plotvue_test::transcript_lines_with("Plotvue.set file has been saved in").size(), 1u);
  EXPECT_EQ(realwin::headless::script_errors(), 0);

  // Another name: the copy takes the name with .bak, the message an empty folder part.
  pv.plotvue_file_setup = (dir_ / "my.settings.set").string();
  write_file("my.settings.set", "old\n");
  // Removes the report of the first save, so that the count below concerns the second alone.
  realwin::headless::clear_transcript();
  realwin::headless::script().dialog(realwin::id_yes).message_box(realwin::id_ok);
  EXPECT_TRUE(save_plotvue_setup());
  // Just the last extension is replaced: my.settings.set gives my.settings.bak, not my.bak.
  EXPECT_EQ(read_file("my.settings.bak"), "old\n");
  EXPECT_EQ(plotvue_test::transcript_lines_with("\"Plotvue.set file has been saved in  folder.\"").size(), 1u);
}

// A write that cannot be done is shown, and the old file is left whole.
TEST_F(SettingsWriter, FailedWriteKeepsTheOldFile) {
  write_file("settings/plotvue.set", "[LOG FILE]\n Y\n");
  pv.plotvue_file_setup = (dir_ / "settings" / "plotvue.set").string();
  start_plotvue();
  // Given again after the start, so that the save goes to this path whatever start-up has put
  // there.
  pv.plotvue_file_setup = (dir_ / "settings" / "plotvue.set").string();
  // The file inside keeps the folder from being empty, so it cannot be removed like an empty one
  // to make room for the temporary file.
  write_file("settings/plotvue.set.tmp/blocker", "");  // the temporary name is taken by a folder
  // The user agrees and then closes a message, as in a successful save; the difference lies in the
  // result and in the text shown.
  realwin::headless::script().dialog(realwin::id_yes).message_box(realwin::id_ok);
  EXPECT_FALSE(save_plotvue_setup());
  // The old file is whole because the new text goes to the temporary name first, and that step
  // already fails.
  EXPECT_EQ(read_file("settings/plotvue.set"), "[LOG FILE]\n Y\n");
  EXPECT_EQ(plotvue_test::transcript_lines_with("could not be written").size(), 1u);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("has been saved").empty());
}

// The bundled example: the defaults with the log on, two programs of the suite as user
// programs and the system applications.  Read and written again, it comes back whole.
TEST_F(SettingsWriter, BundledExampleReadsBackWhole) {
  const std::string example = std::string(EXAMPLES_DIR) + "/plotvue.set";
  // With the variable set, the example is built again from the defaults and the few changes below;
  // otherwise the block is skipped and the example is just read.
  if (std::getenv("PLOTVUE_WRITE_GOLDEN")) {
    start_plotvue();
    pv.log_file = true;
    pv.nb_user_progr = 2;
    // The help text speaks of the refinement program without the word Pravon, so the last flag has
    // to be false to match what the reader derives.
    pv.user_programs(1) = {"FOURIER", "fourier", "Fourier maps of the refinement program's files",
                           {"", "DOS version (1)", 1}, false};
    pv.user_programs(2) = {"KOVREP", "kovrep", "Representation analysis",
                           {"", "DOS version (1)", 1}, false};
    pv.system_browser = "xdg-open";
    pv.system_PS_viewer = "xdg-open";
    pv.system_PDF_reader = "xdg-open";
    pv.system_BMP_viewer = "xdg-open";
    pv.system_HGL_viewer = "xdg-open";
    pv.system_CIF_viewer = "xdg-open";
    write_file(example, joined(plotvue_set_lines()));
    // Clears what was just set up, so that the values checked below come from the file.
    pv = plotvue_params::state_type{};
  }
  // The test works on a copy in its scratch folder and leaves the example itself alone.
  write_file("plotvue.set", read_file(example));
  start_plotvue();
  EXPECT_TRUE(pv.log_file);
  EXPECT_EQ(pv.user_programs(2).path, "kovrep");
  EXPECT_EQ(pv.user_programs(1).run.nb_dos_arg, 1);
  // This holds as long as the example has the trimmed form that joined gives; a blank added by
  // hand at the end of a line would make it fail.
  EXPECT_EQ(joined(plotvue_set_lines()), read_file(example));
}

// What the program sections' layout cannot hold is cut or chosen when written.
TEST_F(SettingsWriter, ProgramSectionsKeepWhatTheirLayoutHolds) {
  start_plotvue();
  pv.nb_web_sites = 1;
  // 20 characters, of which 16 come back.
  pv.web_site_name(1) = "Twenty characters!!x";
  pv.web_site_address(1) = "https://example.org";
  // The file has room for one of these two choices, and edit_pcr is the one that survives.
  pv.edit_pcr = pv.edit_new = true;
  pv.nb_user_progr = 1;
  // The name has 17 letters and returns with the first 13.
  pv.user_programs(1) = {"AVERYLONGPROGNAME", "/bin/p", "help", {"", "Windows version", 0}, false};
  write_file("plotvue.set", joined(plotvue_set_lines()));
  pv = plotvue_params::state_type{};
  start_plotvue();
  EXPECT_EQ(pv.web_site_name(1), "Twenty character");
  EXPECT_TRUE(pv.edit_pcr);
  EXPECT_FALSE(pv.edit_new);
  EXPECT_EQ(pv.user_programs(1).name, "AVERYLONGPROG");
  // Cutting the name does not disturb the rest of the line: the path is read back whole.
  EXPECT_EQ(pv.user_programs(1).path, "/bin/p");
}
