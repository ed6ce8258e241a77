// Command 4095: the supercell search program's input file (.SAT) through its three
// dialogs.  The silicon peak list against the goldens of tools/plotvue_index_inputs.f90;
// the first-call values and the fallbacks of unreadable fields; the refused cell fields;
// NOBS held to the points there are; a file that cannot be written.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "plot_fixture.h"
#include "pvu_dispatch.h"
#include "pvu_supercell.h"

using plotvue_params::pv;
namespace hl = realwin::headless;
namespace sc = supercell_module;

namespace {

class SuperCell : public plot_test::plot_fixture {
 protected:
  void SetUp() override {
    plot_fixture::SetUp();
    fresh_module();
  }
  static void fresh_module() {
    sc::sat = {};
    sc::sat_file_name.clear();
    sc::a = sc::b = sc::c = sc::alpha = sc::beta = sc::gamma = 0;
  }
  // Picked points 10.0, 10.5, ... in the slot after the pattern (sup 1).
  void picked(int n, int x_space = 1) {
    std::vector<float> x, y;
    for (int i = 0; i < n; ++i) x.push_back(10.0f + 0.5f * static_cast<float>(i)), y.push_back(1);
    pattern(1, x, y, "picked.xy");
    pattern(2, x, y);
    pv.Npat = 1;
    pv.sup = 1;
    pv.nb_pattern_to_plot = 1;
    pv.num_file_on_screen = 1;
    pv.selected_points_number = n;
    pv.data_2theta = true;
    pv.X_space = x_space;
    pv.longueur_d_onde(1) = 1.5406f;
  }
  // Runs the command with the answers of the three dialogs and the save dialog.
  // warned: a box is shown before the save dialog.
  std::string run(std::vector<hl::dialog_action> first, std::vector<hl::dialog_action> second,
                  const std::string& file = "out.SAT", bool warned = false) {
    hl::clear_transcript();
    hl::script().dialog(realwin::id_ok, std::move(first)).dialog(realwin::id_ok, std::move(second));
    if (warned) hl::script().message_box(1);
    hl::script().file((dir_ / file).string()).message_box(1);
    save_as_supercell_file();
    return std::filesystem::exists(dir_ / file) ? read_file(file) : std::string();
  }
  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);) lines.push_back(l);
    return lines;
  }
  static std::vector<std::string> boxes() { return plot_test::message_boxes(); }
  static std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + '\n';
    return s;
  }
};

// The items of the silicon answers: NOBS 9, orthorhombic, the silicon cell.
std::vector<hl::dialog_action> silicon_first(int kvt_button) {
  return {hl::set_text(5, "9"), hl::set_value(16, 1), hl::set_value(kvt_button, 1), hl::set_text(22, "5.431"),
          hl::set_text(24, "5.431"), hl::set_text(26, "5.431")};
}

}  // namespace

// The silicon peak list written as the Fortran records write it, for both searches.
TEST_F(SuperCell, SiliconPeakListIsWrittenAsTheFortranRecords) {
  struct {
    const char* golden;
    int kvt_button;
    std::vector<hl::dialog_action> search;
  } cases[] = {
      {"si_cu_comm.SAT", 18,
       {hl::set_text(8, "2"), hl::set_text(11, "100"), hl::set_value(19, 1), hl::set_text(22, "0.01"),
        hl::set_text(24, "0.01"), hl::set_text(26, "0.01"), hl::set_text(28, "0.1"), hl::set_text(30, "0.1"),
        hl::set_text(32, "0.1")}},
      {"si_cu_incomm.SAT", 19,
       {hl::set_value(6, 1), hl::set_text(10, "2"), hl::set_value(15, 1), hl::set_value(17, 1), hl::set_value(21, 1),
        hl::set_value(22, 1), hl::set_text(25, "0"), hl::set_text(27, "0"), hl::set_text(29, "0"),
        hl::set_text(31, "0.5"), hl::set_text(33, "0.5"), hl::set_text(35, "1"), hl::set_text(38, "10"),
        hl::set_text(40, "10"), hl::set_text(42, "20"), hl::set_text(45, "0.05")}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.golden);
    fresh();
    fresh_module();
    silicon_peaks();
    pv.legend_main.text = "Silicon NIST 640 - Cu Ka";
    const std::string text = run(silicon_first(c.kvt_button), c.search, c.golden);
    EXPECT_EQ(hl::script_errors(), 0);
    plotvue_test::expect_golden(std::string("index/") + c.golden, text);
    EXPECT_EQ(plotvue_test::transcript_lines_with(std::string(c.golden) + " has been created").size(), 1u);
    EXPECT_EQ(std::filesystem::path(pv.data_directory), std::filesystem::path(dir_.string() + "/"));
  }
}

// A fresh program: the dialogs as shown (transcript golden), and OK on what they show.
TEST_F(SuperCell, FirstCallShowsItsStartValuesAndOkTakesTheFallbacks) {
  picked(4);
  pv.legend_main.text = "Picked";
  const auto dialogs_shown = [] {
    std::string shown;
    for (const auto& line : hl::transcript())
      if (line.starts_with("dialog_box ") || line.starts_with("  ")) shown += line + '\n';
    return shown;
  };
  const std::string text = run({}, {});
  std::string shown = dialogs_shown();
  // Again, incommensurate: the first dialog shows what was taken, the second its own.
  run({hl::set_value(19, 1)}, {});
  shown += dialogs_shown();
  plotvue_test::expect_golden("index/supercell_dialogs.txt", shown);
  const auto lines = lines_of(text);
  ASSERT_EQ(lines.size(), 6u + 4u + 6u) << text;
  EXPECT_EQ(lines[0], "Picked");
  EXPECT_EQ(lines[2], "    4   0.030   5       1                      1                     0");
  EXPECT_EQ(lines[4], "   5.00000    5.00000    5.00000   90.00000   90.00000   90.00000   1.54060");
  EXPECT_EQ(lines[6], " 10.00000");
  EXPECT_EQ(lines[9], " 11.50000");
  EXPECT_EQ(lines[11], "       5       5       5");
  EXPECT_EQ(lines[13], "        1        1");
  EXPECT_EQ(lines[15], "   0.0000   0.0000   0.0000      0.0000      0.0000      0.0000");
}

// Unreadable or zero NOBS, TOL, NSOL and the search fields take their fallbacks; the
// stored values come back at the next call.
TEST_F(SuperCell, UnreadableFieldsTakeTheirFallbacks) {
  picked(3);
  std::string text = run({hl::set_text(5, "0"), hl::set_text(7, "x"), hl::set_text(9, "-2")},
                         {hl::set_text(4, ""), hl::set_text(6, "0"), hl::set_text(8, "-2"), hl::set_text(11, "?"),
                          hl::set_text(22, "abc"), hl::set_text(24, ""), hl::set_text(26, "0.5")});
  auto lines = lines_of(text);
  ASSERT_EQ(lines.size(), 6u + 1u + 6u) << text;  // NOBS 0 writes one position
  EXPECT_EQ(lines[2], "    1   0.030   5       1                      1                     0");
  EXPECT_EQ(lines[8], "       1       1      -2");
  EXPECT_EQ(lines[10], "        1        1");
  EXPECT_EQ(lines[12], "   0.0000   0.0000   0.5000      0.0000      0.0000      0.0000");
  // Incommensurate: letters in N_harmonic give 0, a blank R_admis 1.0; without ICOND the
  // bounds and divisions typed are dropped and not written.
  text = run({hl::set_value(19, 1)}, {hl::set_text(10, "n"), hl::set_text(45, ""), hl::set_text(31, "0.3"),
                                      hl::set_text(38, "7"), hl::set_value(17, 1), hl::set_value(21, 1)});
  lines = lines_of(text);
  ASSERT_EQ(lines.size(), 6u + 3u + 6u) << text;
  EXPECT_EQ(lines[10], "           1           0");
  EXPECT_EQ(lines[12], "   1 0 1 1 0 0 0 0");
  EXPECT_EQ(lines[13], "! R_admis (max. value)");
  EXPECT_EQ(lines[14], "   1.000");
  EXPECT_EQ(sc::sat.k_range, (std::array<float, 6>{0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(sc::sat.n_div, (std::array<int, 3>{0, 0, 0}));
}

// A cell or wavelength field that is blank, unreadable or below 0.0001 is refused with
// its message: no file, the cell as it was, the values before it taken.
TEST_F(SuperCell, RefusedCellFieldsWriteNothing) {
  struct {
    int item;
    const char* text;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {22, "0.00005", "! Erroneous A parameter value !"},
      {22, "0.0001", nullptr},
      {24, "-5", "! Erroneous B parameter value !"},
      {26, "c", "! Erroneous C parameter value !"},
      {28, "", "! Erroneous Alfa parameter value !"},
      {30, "0", "! Erroneous Beta parameter value !"},
      {32, "1e-5", "! Erroneous Gamma parameter value !"},
      {34, "  ", "! Erroneous Wavelength value !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + " '" + c.text + "'");
    fresh();
    fresh_module();
    sc::a = 7;
    picked(3);
    const std::vector<hl::dialog_action> typed = {hl::set_text(2, "typed title"), hl::set_text(c.item, c.text)};
    if (!c.message) {
      const std::string text = run(typed, {});
      EXPECT_NE(text.find("   0.00010    5.00000"), std::string::npos) << text;
      continue;
    }
    hl::clear_transcript();
    hl::script().dialog(realwin::id_ok, typed).message_box(1);
    save_as_supercell_file();
    EXPECT_EQ(hl::script_errors(), 0);
    EXPECT_TRUE(hl::script().empty());  // no later dialog
    EXPECT_TRUE(plotvue_test::transcript_lines_with("get_save_file_name").empty());
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u) << joined(shown);
    EXPECT_NE(shown[0].find(c.message), std::string::npos) << shown[0];
    EXPECT_FALSE(pv.click_on_ok);
    EXPECT_EQ(sc::a, 7.0f);
    EXPECT_EQ(sc::sat.sat_title, "typed title");
  }
}

// The data kind follows the X space: 2-theta and 1/d preselect their button; in d space
// neither, and idat keeps its value.  The wavelength is the first plotted pattern's in
// the plot's order when several are plotted.
TEST_F(SuperCell, DataKindAndWavelengthFollowThePlot) {
  picked(2, 3);
  std::string text = run({}, {});
  EXPECT_NE(text.find("\n! 1/d (A-1)\n"), std::string::npos) << text;
  EXPECT_EQ(lines_of(text)[2].substr(24, 1), "0");
  pv.X_space = 5;
  text = run({}, {});
  EXPECT_EQ(lines_of(text)[2].substr(24, 1), "2");
  pv.X_space = 1;
  text = run({}, {});
  EXPECT_EQ(lines_of(text)[2].substr(24, 1), "1");
  EXPECT_NE(text.find("\n! 2*theta (deg.)\n"), std::string::npos);

  fresh();
  fresh_module();
  picked(2);
  pattern(3, {1, 2}, {1, 1});
  pv.longueur_d_onde(3) = 0.7093f;
  pv.Npat = 3, pv.sup = 0;  // the points are in pattern 3's X, 2 of them
  pv.nb_pattern_to_plot = 2;
  pv.trace_pattern(1) = false;
  pv.trace_pattern(2) = true;
  pv.longueur_d_onde(2) = 1.2f;
  pv.first_file = 3, pv.last_file = 1, pv.step_file = -1;
  text = run({}, {});
  EXPECT_NE(lines_of(text)[4].find("   0.70930"), std::string::npos) << text;
}

// NOBS larger than the selection holds is cut to it, and the user is told.
TEST_F(SuperCell, NobsStopsAtThePointsThereAre) {
  picked(3);
  const std::string text = run({hl::set_text(5, "50")}, {}, "out.SAT", true);
  EXPECT_EQ(hl::script_errors(), 0);
  const auto lines = lines_of(text);
  ASSERT_EQ(lines.size(), 6u + 3u + 6u) << text;
  EXPECT_TRUE(lines[2].starts_with("    3 "));
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 2u) << joined(shown);
  EXPECT_NE(shown[0].find("! NOBS = 50: only 3 selected points, 3 positions written !"), std::string::npos);
}

// Cancel in any dialog ends the command: no later question, no file.
TEST_F(SuperCell, CancelAnywhereWritesNothing) {
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    fresh();
    fresh_module();
    picked(3);
    auto& s = hl::script();
    if (step == 0) s.dialog(realwin::id_cancel);
    if (step == 1) s.dialog(realwin::id_ok).dialog(realwin::id_cancel);
    if (step == 2) s.dialog(realwin::id_ok).dialog(realwin::id_ok).cancel();
    save_as_supercell_file();
    EXPECT_EQ(hl::script_errors(), 0);
    EXPECT_TRUE(hl::script().empty());
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.SAT"));
  }
}

// A file that cannot be written says so, and says nothing of a created file.
TEST_F(SuperCell, UnwritableFileIsSaidSo) {
  picked(3);
  std::filesystem::create_directory(dir_ / "out.SAT");
  hl::clear_transcript();
  hl::script().dialog(realwin::id_ok).dialog(realwin::id_ok).file((dir_ / "out.SAT").string()).message_box(1);
  save_as_supercell_file();
  EXPECT_TRUE(hl::script().empty());
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("File not written"), std::string::npos) << shown[0];
}

// The dispatcher: no point and no peak is refused before any dialog.
TEST_F(SuperCell, NoPointsNoDialog) {
  picked(3);
  pv.selected_points_number = 0;
  pv.npeak = 0;
  hl::clear_transcript();
  plot_test::call(4095);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("!No selected points !"), std::string::npos);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("dialog_box ").empty());
}
