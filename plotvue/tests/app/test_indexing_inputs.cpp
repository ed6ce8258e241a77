// The indexing input file of command 4091: the silicon peak list written through the
// dialog against the golden of tools/plotvue_index_inputs.f90 (date masked); the dialog's
// refusals, the picked points, the record kept between calls.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "plot_fixture.h"
#include "pvu_index_inputs.h"
#include "pvu_points_cmd.h"

using plotvue_params::pv;
namespace hl = realwin::headless;
namespace ii = pvu_index_inputs;

namespace {

// The file's text with the time of writing masked (it must have the right form).
std::string masked(const std::string& text) {
  static const std::regex stamp("# created by Plotvue: [0-9]{2}-[0-9]{2}-[0-9]{4}  at [0-9]{2}:[0-9]{2}:[0-9]{2}\n");
  std::smatch m;
  EXPECT_TRUE(std::regex_search(text, m, stamp)) << text;
  return std::regex_replace(text, stamp, "# created by Plotvue: DD-MM-YYYY  at hh:mm:ss\n");
}

class IndexingInputs : public plot_test::plot_fixture {
 protected:
  void SetUp() override {
    plot_fixture::SetUp();
    hl::settings().spawn_processes = false;  // the program starts are only written down
    ii::dikhot_defined = false;
    ii::treor_choice = 0;
    ii::ito_zero_shift = ii::mcmaille_zero_shift = 0;
  }
  // Picked points in the slot after the patterns.
  void picked(int n) {
    std::vector<float> x, y;
    for (int i = 0; i < n; ++i) x.push_back(10.0f + 0.5f * static_cast<float>(i)), y.push_back(1);
    pattern(1, x, y, "picked.xy");
    pattern(2, x, y);
    pv.Npat = 1;
    pv.num_file_on_screen = 1;
    pv.selected_points_number = n;
    pv.PN_format(1) = 0;
    pv.peak_search = false;
    pv.data_2theta = false;  // EPS starts at 0
    pv.X_space = 1;
  }
  int run_dialog(std::vector<hl::dialog_action> actions, int result = realwin::id_ok) {
    hl::script().dialog(result, std::move(actions));
    dialog_box_dikhot04();
    return pv.click_on_ok;
  }
};

// A program start written down by the kit whose command line ends with the text (any,
// for a blank text).
bool started(const std::string& end = "") {
  for (const auto& l : hl::transcript())
    if (l.starts_with("spawn") && (end.empty() || l.find(end + "\"") != std::string::npos)) return true;
  return false;
}

}  // namespace

TEST(IndexingInputNames, StemEndsAtTheLastPointOfTheBareName) {
  const std::pair<const char*, const char*> cases[] = {{"quartz.xy", "quartz.zuz04"},
                                                       {"run.2.dat", "run.2.zuz04"},
                                                       {"raw", "raw.zuz04"},
                                                       {"/data/my set.v2/si cu.xy", "si cu.zuz04"},
                                                       {"/data/set.v2/raw", "raw.zuz04"}};
  for (const auto& [from, to] : cases) EXPECT_EQ(ii::zuz04_name(from), to) << from;
}

// The silicon peak list from the search, with cubic chosen, written as the Fortran
// records write it (the indexing program reads it: tests/process).
TEST_F(IndexingInputs, SiliconPeakListIsWrittenAsTheFortranRecords) {
  silicon_peaks();
  pv.legend_main.text = "Silicon NIST 640 - Cu Ka";
  hl::clear_transcript();
  // OK with cubic ticked (2-theta is preselected), then the created box, no edit, run.
  hl::script().dialog(realwin::id_ok, {hl::set_value(11, 1)}).message_box(1).message_box(realwin::id_no)
      .message_box(realwin::id_yes);
  dialog_box_dikhot04();
  ASSERT_TRUE(pv.click_on_ok);
  EXPECT_EQ(pv.file_type.ZUZ, "si_cu.zuz04");
  EXPECT_EQ(plotvue_test::transcript_lines_with("si_cu.zuz04 file has been created").size(), 1u);
  EXPECT_EQ(plotvue_test::transcript_lines_with("spawn").size(), 1u);  // no editor
  EXPECT_TRUE(started("wdikhot04 si_cu.zuz04"));
  const std::string text = read_file("si_cu.zuz04");
  plotvue_test::expect_golden("index/si_cu.zuz04", masked(text));

}

// Each refusal shows its message and writes nothing; no program is started.
TEST_F(IndexingInputs, RefusedInputsWriteNoFileAndStartNothing) {
  struct {
    const char* what;
    int points, x_space;
    std::vector<hl::dialog_action> actions;
    const char* message;  // nullptr: the silent stop of an unreadable field
  } cases[] = {
      {"impurities equal the lines", 12, 1, {hl::set_text(4, "12"), hl::set_text(47, "12")},
       "! Number of impurity lines = Number of peaks !"},
      {"negative impurities", 12, 1, {hl::set_text(4, "12"), hl::set_text(47, "-12")},
       "! Number of impurity lines = Number of peaks !"},
      {"no spacing type in Q space", 30, 4, {}, "! Choose the spacing data type of the lines !"},
      {"more lines than the program holds", 151, 1, {}, "! WDIKHOT04 reads at most 150 lines: 151 lines in the list !"},
      {"unreadable VOLmax", 30, 1, {hl::set_text(19, "30"), hl::set_text(29, "5"), hl::set_text(31, "abc")}, nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    hl::settings().spawn_processes = false;
    ii::dikhot_defined = false;
    picked(c.points);
    pv.X_space = c.x_space;
    EXPECT_FALSE(run_dialog(c.actions));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "picked.zuz04"));
    EXPECT_TRUE(pv.file_type.ZUZ.empty());
    EXPECT_FALSE(started());
    const auto shown = plotvue_test::transcript_lines_with("message_box ");
    if (c.message) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find(c.message), std::string::npos) << shown[0];
    } else {
      EXPECT_TRUE(shown.empty());
      // The reads before the bad field are taken, the later ones kept.
      EXPECT_EQ(ii::dikhot.amax, 30.0f);
      EXPECT_EQ(ii::dikhot.volmin, 5.0f);
      EXPECT_EQ(ii::dikhot.volmax, 2500.0f);
    }
  }
}

// The picked points give one value a line (ISUP 0), all of them whatever N says; N is
// cut to the lines there are; no system ticked means cubic; a blank title its default.
TEST_F(IndexingInputs, PickedPointsAndTheRecordKeptBetweenCalls) {
  picked(35);
  pv.legend_main.text = "";
  hl::script().dialog(realwin::id_ok, {hl::set_text(4, "50"), hl::set_text(47, "-3")}).message_box(1)
      .message_box(realwin::id_yes).message_box(realwin::id_no);
  dialog_box_dikhot04();
  ASSERT_TRUE(pv.click_on_ok);
  // The editor on the file, and no program.
  EXPECT_EQ(plotvue_test::transcript_lines_with("spawn").size(), 1u);
  EXPECT_TRUE(started("picked.zuz04"));
  EXPECT_FALSE(started("wdikhot04 picked.zuz04"));
  const std::string text = masked(read_file("picked.zuz04"));
  std::vector<std::string> lines;
  for (std::istringstream s(text); std::getline(s, lines.emplace_back());) {}
  lines.pop_back();
  ASSERT_EQ(lines.size(), 9u + 35u);
  EXPECT_EQ(lines[4], "  DIKHOT input parameters: ");
  // The comments of the parameter lines begin in column 55.
  for (int i = 5; i <= 8; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)].find('!'), 54u) << lines[i];
  EXPECT_TRUE(lines[5].starts_with("  35   2   1   0   0   0   0   0  ")) << lines[5];
  EXPECT_TRUE(lines[8].starts_with("    0.000   10.000  -3   0   1   0  ")) << lines[8];
  EXPECT_EQ(lines[9], "      10.00000");
  EXPECT_EQ(lines.back(), "      27.00000");
  // OK again on what the dialog shows: N shows at most 20, the rest is what was taken.
  hl::script().dialog(realwin::id_ok).message_box(1).message_box(realwin::id_no).message_box(realwin::id_no);
  dialog_box_dikhot04();
  ASSERT_TRUE(pv.click_on_ok);
  const std::string second = masked(read_file("picked.zuz04"));
  EXPECT_NE(second.find("\n  20   2   1   0   0   0   0   0  "), std::string::npos) << second;
  EXPECT_NE(second.find("\n    0.000   10.000  -3   0   1   0  "), std::string::npos) << second;
}

// A file that cannot be written is said so and nothing is started on it.
TEST_F(IndexingInputs, UnwritableFileStartsNothing) {
  picked(25);
  std::filesystem::create_directory(dir_ / "picked.zuz04");
  hl::script().dialog(realwin::id_ok).message_box(1);
  dialog_box_dikhot04();
  EXPECT_FALSE(pv.click_on_ok);
  EXPECT_TRUE(pv.file_type.ZUZ.empty());
  EXPECT_FALSE(started());
  EXPECT_FALSE(plotvue_test::transcript_lines_with("File not written").empty());
}

// 25 picked points through each small dialog, against the Fortran records; the zero
// shift is kept for the next call.
TEST_F(IndexingInputs, ItoAndMcMailleFilesOfPickedPoints) {
  struct {
    void (*dialog)();
    const char* file;
    std::string* remembered;
    float* zero;
  } cases[] = {{dialog_box_ito, "picked.ito", &pv.file_type.ITO, &ii::ito_zero_shift},
               {dialog_box_mcmaille, "picked_mcmy.dat", &pv.file_type.MCMY, &ii::mcmaille_zero_shift}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    fresh();
    hl::settings().spawn_processes = false;
    picked(25);
    pv.longueur_d_onde(1) = 1.5406f;
    pv.data_file(1).name = (dir_ / "data" / "picked.xy").string();
    *c.zero = 0;
    hl::script().dialog(realwin::id_ok, {hl::set_text(2, "Picked points"), hl::set_text(7, "0.02")}).message_box(1);
    c.dialog();
    EXPECT_EQ(*c.remembered, c.file);
    EXPECT_EQ(plotvue_test::transcript_lines_with(std::string(c.file) + " file has been created").size(), 1u);
    plotvue_test::expect_golden(std::string("index/") + c.file, read_file(c.file));
    EXPECT_FLOAT_EQ(*c.zero, 0.02f);
  }
}

// A wavelength of 0: ITO writes "9" for its control line; McMaille takes 1.54056, in the
// pattern too.  An unreadable zero shift writes nothing but keeps the wavelength read.
TEST_F(IndexingInputs, SmallDialogsWithoutAWavelength) {
  picked(25);
  pv.data_file(1).name = "picked.xy";
  pv.legend_main.text = "picked";
  hl::script().dialog(realwin::id_ok, {hl::set_text(5, "0")}).message_box(1);
  dialog_box_ito();
  const std::string ito = read_file("picked.ito");
  EXPECT_TRUE(ito.starts_with("NAME= picked\n9\n")) << ito;  // the title is the plot's
  EXPECT_TRUE(ito.ends_with("  22.00000\n0.0 \nEND\n")) << ito;
  EXPECT_EQ(pv.longueur_d_onde(1), 0.0f);

  hl::script().dialog(realwin::id_ok, {hl::set_text(2, ""), hl::set_text(5, "0")}).message_box(1);
  dialog_box_mcmaille();
  const std::string mcmy = read_file("picked_mcmy.dat");
  EXPECT_TRUE(mcmy.starts_with(" McMaille input parameters: \n")) << mcmy;
  EXPECT_NE(mcmy.find("\n  1.540560     0.000  3\n"), std::string::npos) << mcmy;
  EXPECT_FLOAT_EQ(pv.longueur_d_onde(1), 1.54056f);

  std::filesystem::remove(dir_ / "picked.ito");
  hl::script().dialog(realwin::id_ok, {hl::set_text(5, "0.7093"), hl::set_text(7, "x")});
  dialog_box_ito();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "picked.ito"));
  EXPECT_FLOAT_EQ(pv.longueur_d_onde(1), 0.7093f);
}

// The peak list gives McMaille positions with their intensities.
TEST_F(IndexingInputs, McMailleTakesThePeakIntensities) {
  silicon_peaks();
  hl::script().dialog(realwin::id_ok).message_box(1);
  dialog_box_mcmaille();
  const std::string mcmy = read_file("si_cu_mcmy.dat");
  EXPECT_NE(mcmy.find("(min.=20)\n      28.44710    9619.57715\n      47.30228"), std::string::npos) << mcmy;
}

// Default answers on a 2-theta plot of 12 picked points, against the Fortran records; then
// the keyword lines that depend on the values, and CHOICE kept between calls.
TEST_F(IndexingInputs, TreorFileAndItsKeywordLines) {
  picked(12);
  pv.data_file(1).name = (dir_ / "data" / "quartz.xy").string();
  pv.longueur_d_onde(1) = 1.54056f;
  pv.legend_main.text = "Quartz";
  hl::script().dialog(realwin::id_ok).message_box(1).message_box(realwin::id_no).message_box(realwin::id_yes);
  dialog_box_treor();
  ASSERT_TRUE(pv.click_on_ok);
  EXPECT_EQ(pv.file_type.TREOR, "quartz.inp");
  EXPECT_TRUE(started("zelvard quartz.inp"));
  plotvue_test::expect_golden("index/quartz.inp", read_file("quartz.inp"));

  struct {
    int x_space;
    std::vector<hl::dialog_action> actions;
    const char* tail;
  } cases[] = {
      // BETAmax and MERIT 0 drop their lines; CEM 0 writes 20.
      {1, {hl::set_text(11, "0"), hl::set_text(13, "0"), hl::set_text(21, "0")},
       "  CHOICE=3,\n  WAVE= 1.54056,\n  VOL=  1500.,\n  CEM=  20.,\n  END*\n"},
      // Q space: no button, the previous CHOICE (3) is kept; d-spacing chosen gives 4.
      {4, {}, "  CHOICE=3,\n"},
      {4, {hl::set_value(6, 1)}, "  CHOICE=4,\n"},
  };
  for (auto& c : cases) {
    pv.X_space = c.x_space;
    hl::script().dialog(realwin::id_ok, c.actions).message_box(1).message_box(realwin::id_no).message_box(realwin::id_no);
    dialog_box_treor();
    const std::string text = read_file("quartz.inp");
    EXPECT_NE(text.find(c.tail), std::string::npos) << text;
  }
}

// CHOICE 0 (no spacing type ever chosen) is refused; letters in MERIT stop silently with
// the wavelength taken.
TEST_F(IndexingInputs, TreorRefusals) {
  picked(12);
  pv.X_space = 4;
  pvu_index_inputs::treor_choice = 0;
  hl::script().dialog(realwin::id_ok);
  dialog_box_treor();
  EXPECT_FALSE(pv.click_on_ok);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "picked.inp"));
  EXPECT_EQ(plotvue_test::transcript_lines_with("! Choose the spacing data type of the lines !").size(), 1u);

  pv.X_space = 1;
  hl::clear_transcript();
  hl::script().dialog(realwin::id_ok, {hl::set_text(16, "0.7093"), hl::set_text(21, "ten")});
  dialog_box_treor();
  EXPECT_FALSE(pv.click_on_ok);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "picked.inp"));
  EXPECT_FLOAT_EQ(pv.longueur_d_onde(1), 0.7093f);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("message_box ").empty());
}
