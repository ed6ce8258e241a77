// The peak list, background points and selected points exports, answered by a scripted
// user; the files are read back.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fortio.h"
#include "export_fixture.h"
#include "pvu_dispatch.h"
#include "pvu_export.h"

namespace fs = std::filesystem;
namespace hl = realwin::headless;
using export_test::command;
using export_test::file_lines;
using plotvue_params::pv;

namespace {

// A value as the rows write it: 1X, F12.5 (or F12.5 of a peak row behind its 2X).
std::string cell(const std::string& v) { return std::string(13 - v.size(), ' ') + v; }

class PointExports : public export_test::export_fixture {
 protected:
  // Pattern 1 the data, pattern 2 the points picked on it.
  void picked(const std::vector<float>& x, const std::vector<float>& y) {
    ramp(1, 10);
    pv.data_file(1).name = (data_ / "a.xy").string();
    pv.data_file(1).title = "a.xy";
    pv.data_file(1).format = 1;
    // The picked points are a pattern of their own after the data: Npat counts them, while
    // nb_pattern_to_plot stays at 1.
    pattern(2, x, y);
    pv.Npat = 2;
    pv.nb_pattern_to_plot = 1;
    pv.num_file_on_screen = 1;
  }
};

}  // namespace

// Each save appends a complete block; the .PRN form has no header; a name without "." gets
// the extension, a foreign extension stays.
TEST_F(PointExports, PeakListAppendsABlockPerSave) {
  picked({28.442f, 47.3f}, {1.0f, 1.0f});
  // The three arrays run in parallel from index 1, one entry per peak, and need their size before
  // they are filled.
  for (auto* a : {&pv.position_pic, &pv.intensite_pic, &pv.background_pic}) a->allocate(2);
  pv.position_pic(1) = 28.442f, pv.intensite_pic(1) = 15234.5f, pv.background_pic(1) = 120.25f;
  pv.position_pic(2) = 47.3f, pv.intensite_pic(2) = 8000.0f, pv.background_pic(2) = 98.0f;
  // The arrays are filled but peak_search is not yet set: the command is still taken as handled,
  // and no file dialog opens.
  ASSERT_TRUE(command(402));
  EXPECT_TRUE(plotvue_test::transcript_lines_with("get_save_file_name").empty()) << "no peak list shown";

  pv.peak_search = true;
  // A row is ten blanks, then each value behind two blanks in 12 columns: the blank added here and
  // the one inside cell() make up the two.
  const std::string row1 = std::string(10, ' ') + " " + cell("28.44200") + " " + cell("15234.50000") + " " + cell("120.25000");
  const std::string row2 = std::string(10, ' ') + " " + cell("47.30000") + " " + cell("8000.00000") + " " + cell("98.00000");
  const std::vector<std::string> block = {
      "! data file: a.xy",
      "! Results of the automatic peaks search:  position   intensity    background",
      "!" + std::string(76, '-'),
      row1,
      row2,
  };
  // The same name is given twice without an extension, so both saves must end up in peaks.aps, the
  // second behind the first.
  for (int save = 0; save < 2; ++save) {
    hl::script().file((data_ / "peaks").string());
    ASSERT_TRUE(command(402));
  }
  auto twice = block;
  twice.insert(twice.end(), block.begin(), block.end());
  EXPECT_EQ(file_lines(data_ / "peaks.aps"), twice);

  // Here the extension is foreign and must stay, and the file holds the bare rows. The PRN flag
  // has to be down again once the command returns.
  hl::script().file((data_ / "peaks.txt").string());
  ASSERT_TRUE(command(403));
  EXPECT_FALSE(pv.save_as_PRN);
  EXPECT_EQ(file_lines(data_ / "peaks.txt"), (std::vector<std::string>{row1, row2}));
  EXPECT_EQ(row1.substr(0, 10), std::string(10, ' '));
}

TEST_F(PointExports, BackgroundPoints) {
  realwin::headless::settings().spawn_processes = false;  // the editor's start is written down
  // With no points picked the command only warns: one box and no question about saving.
  ASSERT_TRUE(command(406));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("\"!No selected background points !\" title=\"\" style=48"), std::string::npos) << boxes()[0];

  // No: the points go.  Yes and a cancelled file dialog: they stay.
  picked({10.0f, 55.5f, 100.25f}, {120.0f, 98.5f, 80.0f});
  pv.BG_num = 3;
  pvu_plot::core.overlay_background = true;
  hl::script().message_box(realwin::id_no);
  save_background_points();
  EXPECT_EQ(pv.Npat, 1);
  EXPECT_EQ(pv.BG_num, 0);
  EXPECT_FALSE(pvu_plot::core.overlay_background);

  // Only the counts are put back; they are what the cancelled save must leave as they are.
  pv.Npat = 2, pv.BG_num = 3;
  hl::script().message_box(realwin::id_yes).cancel();
  save_background_points();
  EXPECT_EQ(pv.Npat, 2);
  EXPECT_EQ(pv.BG_num, 3);

  hl::clear_transcript();
  plotvue_standins::standin_calls().clear();
  pv.log_file = true;
  pv.log_file_name = (dir_ / "plotvue.log").string();  // the file dialog moves the current folder
  // The answers are used in order: yes to saving, the file name, ok to the report of the new file,
  // yes to editing it. The file dialog is no message box, so three boxes are expected below.
  hl::script().message_box(realwin::id_yes).file((data_ / "bg").string()).message_box(realwin::id_ok).message_box(realwin::id_yes);
  ASSERT_TRUE(command(406));
  // Five head lines, then one row per point. cell() brings one leading blank, which substr(1)
  // drops, so that each value stands in 12 columns behind exactly two blanks.
  const std::vector<std::string> expected = {
      "! Data file : " + (data_ / "a.xy").string(),
      "! Format:       1",
      "! Number of background points:      3",
      "! background:  positions   intensity: ",
      "!" + std::string(38, '-'),
      "  " + cell("10.00000").substr(1) + "  " + cell("120.00000").substr(1),
      "  " + cell("55.50000").substr(1) + "  " + cell("98.50000").substr(1),
      "  " + cell("100.25000").substr(1) + "  " + cell("80.00000").substr(1),
  };
  EXPECT_EQ(file_lines(data_ / "bg.BGR"), expected);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_NE(shown[1].find("\" The bg.BGR has been created: it contains     3 background points\""), std::string::npos)
      << shown[1];
  EXPECT_NE(shown[2].find("\"Edit background points file ?\""), std::string::npos);
  EXPECT_EQ(pv.Npat, 1);
  EXPECT_EQ(pv.BG_num, 0);
  // The yes to editing shows as a single spawn line that names the new file.
  const auto editor = plotvue_test::transcript_lines_with("spawn ");
  ASSERT_EQ(editor.size(), 1u);
  EXPECT_NE(editor[0].find("bg.BGR"), std::string::npos) << editor[0];
  // The log repeats the rows behind its own head.
  const std::string ten(10, ' ');
  std::string logged = " \n > Save background points\n " + ten + "! background file: bg.BGR:     3 background points\n " + ten +
                       "! background:  positions   intensity:\n " + ten + "!" + std::string(38, '-') + "\n";
  // Index 5 is the first point row: the file's own head is skipped, and each row goes into the log
  // behind one more blank.
  for (std::size_t i = 5; i < expected.size(); ++i) logged += " " + expected[i] + "\n";
  EXPECT_EQ(read_file((dir_ / "plotvue.log").string()), logged);
}

// The caption and row of one point by X space, raw axis, wavelength and constant.
TEST_F(PointExports, SelectedPointsInEveryXSpace) {
  // The derived values follow from d: Q = 2 pi / d and sinTh/l = 1 / (2d). At 30 degrees and
  // 1.54056, d = 1.54056 / (2 sin 15) = 2.97613. Time of flight gives d = x / p1 = 2000 / 1000,
  // energy d = p1 / x = 20 / 10, both 2. Back from d = 2 with wavelength 2, the sine is 0.5 and
  // 2theta 60. Where nothing can be derived, the intensity follows x directly; energy without p1
  // in d space instead keeps its columns and writes 0.
  struct {
    const char* name;
    int x_space;
    char axis;  // '2' 2theta, 't' time of flight, 'e' energy
    float lambda, p1, x;
    const char* caption;
    std::vector<std::string> values;  // before the intensity
  } cases[] = {
      {"2theta with a wavelength", 1, '2', 1.54056f, 0, 30.0f,
       "#     2Theta(deg.)        d(\xC5)       Q(\xC5-1)      sinTh/l    intensity",
       {"30.00000", "2.97613", "2.11119", "0.16800"}},
      {"2theta without wavelength", 1, '2', 0, 0, 30.0f, "#     2Theta(deg.)   intensity", {"30.00000"}},
      {"time of flight", 1, 't', 0, 1000.0f, 2000.0f,
       "#    tof(micrsec.)        d(\xC5)       Q(\xC5-1)      sinTh/l    intensity",
       {"2000.00000", "2.00000", "3.14159", "0.25000"}},
      {"time of flight without p1", 1, 't', 0, 0, 2000.0f, "#    tof(micrsec.)   intensity", {"2000.00000"}},
      {"energy", 1, 'e', 0, 20.0f, 10.0f,
       "#    Energy (KeV)         d(\xC5)       Q(\xC5-1)      sinTh/l    intensity",
       {"10.00000", "2.00000", "3.14159", "0.25000"}},
      {"d space, 2theta", 3, '2', 2.0f, 0, 2.0f,
       "#            d(\xC5)      Q(\xC5-1)      sinTh/l 2Theta(deg.) intensity",
       {"2.00000", "3.14159", "0.25000", "60.00000"}},
      {"d space, energy without p1", 3, 'e', 0, 0, 2.0f,
       "#            d(\xC5)      Q(\xC5-1)      sinTh/l Energy(Kev)  intensity",
       {"2.00000", "3.14159", "0.25000", "0.00000"}},
      {"Q space, time of flight without p1", 2, 't', 0, 0, 3.14159f,
       "#          Q(\xC5-1)        d(\xC5)      sinTh/l tof(micrsec) intensity", {"3.14159"}},
      {"Q space, time of flight", 2, 't', 0, 1000.0f, 3.14159274f,
       "#          Q(\xC5-1)        d(\xC5)      sinTh/l tof(micrsec) intensity",
       {"3.14159", "2.00000", "0.25000", "2000.00000"}},
      {"sin(theta)/lambda space", 4, '2', 2.0f, 0, 0.25f,
       "#         sinTh/l      Q(\xC5-1)         d(\xC5) 2Theta(deg.) intensity",
       {"0.25000", "3.14159", "2.00000", "60.00000"}},
      {"1/d space", 5, '2', 2.0f, 0, 0.5f,
       "#        1/d(\xC5-1)      Q(\xC5-1)         d(\xC5) 2Theta(deg.) intensity",
       {"0.50000", "3.14159", "2.00000", "60.00000"}},
      {"d below half the wavelength: no 2theta", 3, '2', 2.0f, 0, 0.5f,
       "#            d(\xC5)      Q(\xC5-1)      sinTh/l 2Theta(deg.) intensity", {"0.50000"}},
      {"zero Q", 2, '2', 1.5f, 0, 0.0f, "#          Q(\xC5-1)        d(\xC5)      sinTh/l 2Theta(deg.) intensity",
       {"0.00000"}},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins from a fresh program, so all settings it depends on are made after this
    // call.
    fresh();
    pv.eps = 1.0e-6f;
    picked({c.x}, {1000.0f});
    pv.selected_points_number = 1;
    pv.X_space = c.x_space;
    // Exactly one of the three raw axes is on in each case.
    pv.data_2theta = c.axis == '2', pv.data_tof = c.axis == 't', pv.data_energy = c.axis == 'e';
    pv.longueur_d_onde(1) = c.lambda, pv.p1(1) = c.p1;
    // A file of its own for each case, so the lines read back cannot come from an earlier one.
    const fs::path file = data_ / ("p" + std::to_string(++k) + ".PIC");
    hl::script().message_box(realwin::id_yes).file(file.string());
    ASSERT_TRUE(command(408));
    EXPECT_EQ(pv.Npat, 1);
    EXPECT_EQ(pv.selected_points_number, 0);
    auto lines = file_lines(file);
    // The wavelength head is written only for a raw 2theta axis with a wavelength above zero; the
    // d space cases with wavelength 2 go without it. Once it is removed, every case has the same
    // three lines: caption, rule and row.
    const bool wave = c.x_space == 1 && c.axis == '2' && c.lambda > 0;
    if (wave) {
      ASSERT_GE(lines.size(), 3u);
      EXPECT_EQ(lines[0], "#");
      EXPECT_EQ(lines[1], "# Wave (A):         1.54056");
      EXPECT_EQ(lines[2], "#");
      lines.erase(lines.begin(), lines.begin() + 3);
    }
    ASSERT_EQ(lines.size(), 3u);
    // The caption is written at a fixed width of 128 columns, trailing blanks included.
    EXPECT_EQ(lines[0], fortio::fixlen(c.caption, 128));
    EXPECT_EQ(lines[1], "#" + std::string(80, '-'));
    std::string row = "   1";
    for (const auto& v : c.values) row += cell(v);
    EXPECT_EQ(lines[2], row + cell("1000.00000"));
  }
}

TEST_F(PointExports, SelectedPointsReferencePatternAndLongLists) {
  // Two patterns shown, the current one not: the wavelength of the lowest shown.
  ramp(1, 10);
  ramp(2, 10);
  ramp(3, 10);
  pv.trace_pattern(1) = false;
  // Three different wavelengths, so the one written tells which pattern was used: 2.00000 can only
  // be pattern 2.
  pv.longueur_d_onde(1) = 1.0f, pv.longueur_d_onde(2) = 2.0f, pv.longueur_d_onde(3) = 3.0f;
  std::vector<float> x(1000, 60.0f), y(1000, 5.0f);
  pattern(4, x, y);
  pv.Npat = 4;
  pv.nb_pattern_to_plot = 2;
  pv.num_file_on_screen = 1;
  pv.X_space = 1, pv.data_2theta = true;
  pv.selected_points_number = 1000;
  hl::script().message_box(realwin::id_yes).file((data_ / "many").string());
  ASSERT_TRUE(command(408));
  const auto lines = file_lines(data_ / "many.PIC");
  // Three wavelength lines, the caption, the rule and 1000 rows make 1005, so the first row has
  // index 5. At 60 degrees and wavelength 2, d = 2 / (2 sin 30) = 2.
  ASSERT_EQ(lines.size(), 1005u);
  EXPECT_EQ(lines[1], "# Wave (A):         2.00000");
  EXPECT_EQ(lines[5], "   1" + cell("60.00000") + cell("2.00000") + cell("3.14159") + cell("0.25000") + cell("5.00000"));
  EXPECT_EQ(lines.back().substr(0, 4), " ***") << "number 1000 does not fit I3";

  // No, or a cancelled dialog: the points go all the same; then nothing is selected.
  for (bool cancel_dialog : {false, true}) {
    // The export before took the points away, so pattern 4 and both counts are set up again for
    // each answer.
    pattern(4, {1.0f}, {1.0f});
    pv.Npat = 4, pv.selected_points_number = 1;
    if (cancel_dialog)
      hl::script().message_box(realwin::id_yes).cancel();
    else
      hl::script().message_box(realwin::id_no);
    ASSERT_TRUE(command(408));
    EXPECT_EQ(pv.Npat, 3);
    EXPECT_EQ(pv.selected_points_number, 0);
  }
  // The last round left no selected points. The transcript is emptied first, so that the one box
  // counted is the warning.
  hl::clear_transcript();
  ASSERT_TRUE(command(408));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("\"!No selected points !\""), std::string::npos);
}
