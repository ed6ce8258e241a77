// The log window and file, and Reset.
#include <filesystem>

#include "fortio.h"
#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_ini.h"
#include "pvu_log.h"
#include "pvu_set.h"
#include "realwin.h"
#include "realwin_headless.h"
#include "realwin_host.h"

using plotvue_params::pv;

class LogFile : public plotvue_test::scratch_test {};

// The cases share one log window but each starts with the log file removed, so the file is
// compared whole while the window is compared only from the lines added by the case.
TEST_F(LogFile, LinesGoToTheFileAndTheWindow) {
  pv.log_file_name = "plotvue.log";
  struct {
    const char* text;
    // Each line goes to the file behind one extra blank and to the window without it. A text
    // starting with "> " puts a blank line before itself in both, so "> Zoom on plot:" gives two
    // lines. With a blank in front of the ">", as in " > not an echo", there is no such line.
    // Trailing blanks are cut.
    const char* file;
    std::vector<std::string> window;
  } cases[] = {{"", " \n", {" "}},
               {"> Zoom on plot:", " \n > Zoom on plot:\n", {" ", "> Zoom on plot:"}},
               {" => WARNING: ! No data on screen!   ", "  => WARNING: ! No data on screen!\n",
                {" => WARNING: ! No data on screen!"}},
               {" > not an echo", "  > not an echo\n", {" > not an echo"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove("plotvue.log");
    // The window handle is 0 until the first write creates the window, so there is nothing to
    // count in the first case.
    const std::size_t shown = pv.log_file_window ? realwin::scroll_lines(pv.log_file_window).size() : 0;
    write_log_file(c.text);
    EXPECT_EQ(read_file("plotvue.log"), c.file);
    ASSERT_TRUE(realwin::window_exists(pv.log_file_window));
    const auto lines = realwin::scroll_lines(pv.log_file_window);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(shown), lines.end()), c.window);
  }
  EXPECT_EQ(plotvue_test::transcript_lines_with("\"Log file:\" at").size(), 1u);
}

TEST_F(LogFile, ClosedWindowIsRecreatedEmptyWhileTheFileKeepsItsLines) {
  pv.log_file_name = "plotvue.log";
  write_log_file("first");
  const int first = pv.log_file_window;
  realwin::destroy_window(first);
  // The test does not touch the handle after destroying the window, so this write has to find out
  // by itself that a new window is needed.
  write_log_file("second");
  EXPECT_NE(pv.log_file_window, 0);
  EXPECT_TRUE(realwin::window_exists(pv.log_file_window));
  EXPECT_EQ(plotvue_test::transcript_lines_with("\"Log file:\" at").size(), 2u);
  // The new window starts without "first", while the file, only appended to, holds both lines.
  EXPECT_EQ(realwin::scroll_lines(pv.log_file_window), std::vector<std::string>{"second"});
  EXPECT_EQ(read_file("plotvue.log"), " first\n second\n");
}

// A log file that cannot be written leaves the window going and never stops a command.
TEST_F(LogFile, UnwritableLogFileIsIgnored) {
  // The folder is never created, so the file cannot be opened.
  pv.log_file_name = (dir_ / "no such folder" / "plotvue.log").string();
  write_log_file("> Open a data file:");
  EXPECT_TRUE(realwin::window_exists(pv.log_file_window));
}

class Reset : public plotvue_test::scratch_test {};

TEST_F(Reset, BringsTheStartStateBackAndKeepsTheLog) {
  setenv("PLOTVUE", dir_.c_str(), 1);
  // Here a is the number of curves (MaxCourbes) and b the number of points per curve, the first
  // extent of Y.
  write_file("plotvue.set", "[LOG FILE]\nY\n[DIMENSIONS OF ARRAYS]\n a = 4\n b = 100\n c = 10\n");
  start_plotvue();
  write_log_file("> Open a data file:");
  const int log_window = pv.log_file_window;
  pv.Npat = 2;
  pv.file_name = "run.dat";
  pv.data_directory = "/data/run/";
  pv.scroll_name.selected = "run.dat";
  pv.Num_file_format = 7;
  pv.peaks_window = realwin::create_window("Peaks", 0.1, 0.1, 0.3, 0.3, realwin::style_scroll_text);
  pv.Plotvue_ins_window = realwin::create_window("Help", 0.1, 0.1, 0.3, 0.3, realwin::style_scroll_text);
  pv.WinDIK_ins_window = realwin::create_window("Indexing", 0.1, 0.1, 0.3, 0.3, realwin::style_scroll_text);
  // The last value of the fit vector: a reset that cleared only the part in use would leave the 3
  // behind.
  cw_peak_fit::vs.pv[499] = 3.0f;
  cw_peak_fit::vs.code[0] = 11;
  // The maxima change in the file: Reset re-sizes the arrays.
  write_file("plotvue.set", "[LOG FILE]\nY\n[DIMENSIONS OF ARRAYS]\n a = 6\n b = 200\n c = 10\n");
  // Drops the calls made during start-up, so that the list compared at the end holds those of
  // Reset alone.
  plotvue_app::shell_calls().clear();

  reinitialisation();
  EXPECT_EQ(pv.Npat, 0);
  EXPECT_TRUE(pv.file_name.empty());
  EXPECT_EQ(pv.MaxCourbes, 6);
  EXPECT_EQ(pv.Y.extent1(), 200);
  EXPECT_EQ(pv.tmp_sigY.size(), 200);
  EXPECT_EQ(pv.peaks_window, 0);
  EXPECT_EQ(pv.Plotvue_ins_window, 0);
  EXPECT_TRUE(realwin::window_exists(pv.WinDIK_ins_window));  // not one Reset closes
  // The same handle as before, so the log window was kept and not closed and created again.
  EXPECT_EQ(pv.log_file_window, log_window);
  EXPECT_TRUE(realwin::window_exists(log_window));
  EXPECT_EQ(cw_peak_fit::vs.pv[499], 0.0f);
  EXPECT_EQ(cw_peak_fit::vs.code[0], 0);
  // The folder, the file name and the format number in four columns, with the values set before
  // the call although file_name itself is empty by now.
  EXPECT_EQ(read_file("plotvue.dir"), "/data/run/\nrun.dat\n   7\n");
  EXPECT_EQ(pv.data_directory, "/data/run/");  // read back from plotvue.dir
  EXPECT_EQ(read_file("plotvue.log"), " \n > Open a data file:\n");
  // The whole list is compared, so a call added, dropped or moved to another place fails here.
  EXPECT_EQ(plotvue_app::shell_calls(),
            (std::vector<std::string>{"release_mouse_events", "effacer_ecran", "general_status_bar",
                                      "redefinition_menus", "redefine_window introduction_proc",
                                      "set_powder_toolbar"}));
}

TEST_F(Reset, BlankWorkingFolderLeavesPlotvueDirAlone) {
  setenv("PLOTVUE", dir_.c_str(), 1);
  start_plotvue();
  reinitialisation();
  EXPECT_FALSE(std::filesystem::exists("plotvue.dir"));
}

TEST_F(Reset, OpeningAnotherSettingsFileReadsIt) {
  // The IRF section names a file that does not exist; reading these settings must still not bring
  // up an "Erroneous IRF" message.
  write_file("other/my.set", "[DIMENSIONS OF ARRAYS]\n a = 9\n[MY IRF FILE]\n 1 missing.irf\n");
  start_plotvue();
  realwin::headless::script().cancel();
  open_settings_file();
  // The cancelled choice leaves the start value of 15 alone; the 9 comes only with the file chosen
  // next.
  EXPECT_EQ(pv.MaxCourbes, 15);
  realwin::headless::script().file((dir_ / "other" / "my.set").string());
  open_settings_file();
  EXPECT_EQ(pv.plotvue_file_setup, (dir_ / "other" / "my.set").string());
  EXPECT_EQ(pv.MaxCourbes, 9);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("Erroneous IRF").empty());
  // Two selections were asked for, the cancelled one included.
  EXPECT_EQ(plotvue_test::transcript_lines_with("Select a Plotvue setting file:").size(), 2u);
}
