// The file-opening commands through the recording stand-ins of the readers, the format
// dialogs and the X conversions: the format loop and its refusals, the conversions
// around a read, a list stopping at an unreadable file.
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "plotvue_test_support.h"
#include "pvu_ini.h"
#include "pvu_xspace.h"
#include "realwin_headless.h"

using plotvue_params::pv;
using plotvue_standins::standin_calls;

namespace {

bool call(int number) {
  int window = 0, wparam = 0, lparam = 0;
  return rw_control(number, window, wparam, lparam);
}

std::vector<std::string> calls_starting(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& c : standin_calls())
    if (c.starts_with(prefix)) out.push_back(c);
  return out;
}

}  // namespace

class FileOpening : public plotvue_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    start_plotvue();
    pv.log_file = true;
    pv.run_Plotvue_by_command_line = true;
    rw_main();
    standin_calls().clear();
    realwin::headless::clear_transcript();
  }
};

// The refusals bring the format dialog back; cancelling it ends the command.
TEST_F(FileOpening, FormatLoopAndItsRefusals) {
  struct {
    const char* name;
    int command;
    void (*state)();
    std::vector<int> formats;  // the user's answers to the format dialogs (Cancel when none is left)
    const char* message;  // shown once ("" none)
    int dialogs;          // format dialogs opened
  } cases[] = {
      {"patterns full", 101, [] { pv.Npat = pv.MaxCourbes; }, {}, "!! Max_Patterns =  15 in Plotvue.set !!", 0},
      {"constant wavelength with TOF data", 101, [] { pv.Npat = 1, pv.data_tof = true; }, {5, 0},
       "! Constant wavelength data cannot be mixed with time of flight data !", 2},
      {"raw format with TOF data", 102, [] { pv.Npat = 1, pv.data_tof = true; }, {51, 0},
       "! Constant wavelength data cannot be mixed with time of flight data: please reset !", 2},
      {"resolution curve shown", 101, [] { pv.Npat = 1, pv.caglioti_IRF = true; }, {1, 0},
       "! Diffraction data can not be mixed with a IRF file: please Reset !", 2},
      {"TOF format with TOF data", 101, [] { pv.Npat = 1, pv.data_tof = true; }, {11}, "", 1},
      {"cancelled", 101, [] {}, {}, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.Npat = 0, pv.data_tof = pv.caglioti_IRF = false;
    c.state();
    standin_calls().clear();
    realwin::headless::clear_transcript();
    for (int f : c.formats) plotvue_test::answer_format(f);
    EXPECT_TRUE(call(c.command));
    const auto dialogs = plotvue_test::transcript_lines_with(c.command == 102 ? "\"      Format of the raw data file      \""
                                                                              : "\"      Format of the data file      \"");
    EXPECT_EQ(static_cast<int>(dialogs.size()), c.dialogs);
    if (*c.message)
      EXPECT_EQ(plotvue_test::transcript_lines_with("message_box \"" + std::string(c.message) + "\"").size(), 1u);
    else
      EXPECT_TRUE(plotvue_test::transcript_lines_with("message_box").empty());
    // The open dialog: only after an accepted format (cancelled here by the empty script).
    EXPECT_EQ(plotvue_test::transcript_lines_with("Select a data file:").size(),
              std::string(c.name) == "TOF format with TOF data" ? 1u : 0u);
  }
  EXPECT_NE(read_file("plotvue.log").find(" => WARNING: !! Max_Patterns =  15 in Plotvue.set !!\n \n"),
            std::string::npos);
}

// Back to the native axis before the read and to the shown space after it: the new
// pattern arrives on the scale shown, its wavelength or coefficient asked; a refused one
// leaves every pattern on the native axis, with its title.
TEST_F(FileOpening, ConversionsAroundARead) {
  const char* legends[] = {"", "", "Q (\xC5-1)", "d (\xC5)", "sin Theta / lambda (\xC5-1)", "s = 1 / d (\xC5-1)"};
  const char* natives[] = {"2 Theta (deg.)", "t.o.f. (microsec.)", "Energy (Kev)"};
  const std::string data = write_file("scan.xy", "10 1\n11 2\n");
  const std::string tof = write_file("scan_tof.xy", "1000 1\n1001 2\n");
  for (bool answered : {true, false})
    for (int space = 1; space <= 5; ++space)
      for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(std::to_string(space) + " " + std::to_string(kind) + (answered ? "" : " refused"));
        pv.Npat = pv.nb_pattern_to_plot = 1;
        pv.nombre_de_points(1) = 0;
        pv.X_space = space;
        pv.data_2theta = kind == 0, pv.data_tof = kind == 1, pv.data_energy = kind == 2;
        pv.longueur_d_onde(1) = pv.alpha1 = 1.5406f, pv.longueur_d_onde(2) = 0;
        pv.p1(1) = kind == 1 ? 5000.0f : 60.0f, pv.p1(2) = 0;
        pv.wl = kind == 0, pv.coef_p1 = kind != 0, pv.GLB8 = 0;
        pv.legend_X.text = space == 1 ? natives[kind] : legends[space];
        plotvue_test::answer_format(1);
        realwin::headless::script().file(kind == 1 ? tof : data);
        // the coefficient of the new t.o.f. pattern (a 2theta one has the settings'
        // wavelength, an energy one the coefficient confirmed)
        if (space != 1 && kind == 1)
          realwin::headless::script().dialog(answered ? realwin::id_ok : realwin::id_cancel,
                                             {realwin::headless::set_text(2, "5000")});
        realwin::headless::clear_transcript();
        call(101);
        EXPECT_EQ(plotvue_test::transcript_lines_with("start_autopaint").size(), 1u);  // drawn once
        EXPECT_EQ(pv.Npat, 2);
        const bool converted = answered || space == 1 || kind != 1;
        EXPECT_EQ(pv.X_space, converted ? space : 1);
        EXPECT_EQ(pv.legend_X.text, converted && space != 1 ? legends[space] : natives[kind]);
        const double native = kind == 1 ? 1000.0 : 10.0;
        const double d = kind == 0 ? 1.5406 / (2 * std::sin(native * std::numbers::pi / 360))
                         : kind == 1 ? native / 5000 : 60 / native;
        const double expected[] = {0, native, 2 * std::numbers::pi / d, d, 1 / (2 * d), 1 / d};
        EXPECT_NEAR(pv.X(1, 2), expected[converted ? space : 1], 1e-5 * expected[converted ? space : 1]);
      }
}

// With the log scale on, the loaded patterns go back to linear before the new file is
// read (not a second logarithm); the square-root scale likewise.
TEST_F(FileOpening, ScaledPatternsGoBackToLinearFirst) {
  const std::string data = write_file("scan.xy", "10 1\n");
  for (bool log_scale : {true, false}) {
    pv.Npat = 1, pv.X_space = 1, pv.data_2theta = true;
    pv.nombre_de_points(1) = 1;
    pv.Y(1, 1) = log_scale ? std::log(20.0f) : std::sqrt(20.0f);
    pv.scale_Y = {};
    (log_scale ? pv.scale_Y.LOG : pv.scale_Y.SQRT) = true;
    plotvue_test::answer_format(1);
    realwin::headless::script().file(data);
    standin_calls().clear();
    call(101);
    EXPECT_TRUE(pv.scale_Y.linear);
    EXPECT_NEAR(pv.Y(1, 1), 20.0f, 1e-4);
    EXPECT_EQ(calls_starting("l"), std::vector<std::string>{});
    EXPECT_EQ(pv.Npat, 2);
    EXPECT_EQ(pv.nombre_de_points(2), 1);
  }
}

// 105: reading stops at the first unreadable file; nothing stays loaded or drawn.
TEST_F(FileOpening, BufferStopsAtAnUnreadableFile) {
  write_file("a.xy", "10 1\n");
  write_file("c.xy", "10 1\n");
  const std::string list = write_file("runs.buf", "a.xy\nmissing.xy\nc.xy\n");
  realwin::headless::script().file(list);
  plotvue_test::answer_format(1);
  call(105);
  EXPECT_EQ(pv.Npat, 0);
  EXPECT_FALSE(pv.fichier_tampon);
  EXPECT_EQ(plotvue_test::transcript_lines_with("ERROR OPENING THE").size(), 1u);
  EXPECT_EQ(plotvue_test::transcript_lines_with("missing.xy FILE !").size(), 1u);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("c.xy").empty());
  for (const auto& l : plotvue_test::transcript_lines_with("end_autopaint")) EXPECT_TRUE(l.ends_with(" ops=0")) << l;
}

// 1042 twice adds to the Williamson-Hall plot; 1043 after it starts again.
TEST_F(FileOpening, MicrostructurePlotsAddOrReset) {
  const std::string whp = write_file("a.whp", "0.1 2.5\n");
  const std::string ass = write_file("a.ass", "250.0 625.0\n");
  struct {
    int command;
    std::string file;
    bool reset;
  } steps[] = {{1042, whp, true}, {1042, whp, false}, {1043, ass, true}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.command);
    pv.Npat = 1;  // Reset brings it to 0, the file adds one
    realwin::headless::script().file(s.file);
    call(s.command);
    EXPECT_EQ(pv.Npat == 1, s.reset);
    EXPECT_TRUE(pv.file_.MIC);
    EXPECT_EQ(pv.WHP_plot, s.command == 1042);
    EXPECT_EQ(pv.ASS_plot, s.command == 1043);
  }
}
