// A series from the plotting program (command 95): the refinement program's console build
// runs "cyc" once over numbered copies of examples/corundum's data; the control file is
// kept, refined and put back; the results are plotted; a profile-matching job's
// reflection files become the cyclic list that is followed.  The asking and checking
// before the start: names of the numbered files, refusals, the command's words.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/plot_fixture.h"
#include "process_support.h"
#include "pvu_series.h"

namespace hl = realwin::headless;
namespace fs = std::filesystem;
using plot_test::call;
using plotvue_params::pv;
using strings = std::vector<std::string>;

namespace {

const std::string examples = std::string(EXAMPLES_DIR) + "/../corundum/";

// The answers of the series dialog: items 4 (data code), 6 and 8 (numbers), ticks 9-14.
struct series_answers {
  std::string code;
  int first = 1, last = 2;
  std::string ticks;  // "ynnn" + plot results + plot reflections: y to tick, n to clear
};
hl::script_queue& answer_series(const series_answers& a) {
  std::vector<hl::dialog_action> actions = {hl::set_text(4, a.code), hl::set_text(6, std::to_string(a.first)),
                                            hl::set_text(8, std::to_string(a.last))};
  for (std::size_t k = 0; k < a.ticks.size(); ++k) actions.push_back(hl::set_value(9 + static_cast<int>(k), a.ticks[k] == 'y'));
  return hl::script().dialog(realwin::id_ok, actions);
}

class Series : public plot_test::plot_fixture {
 protected:
  void SetUp() override {
    plot_fixture::SetUp();
    // The settings name the console build (the Reset of command 95 reads them again).
    write_file("plotvue.set", "[RUN PROGRAMS]\n  Pn_console = " PRAVON_BINARY "  ! console build  ! DOS version\n");
    no_pravon_dir();
  }
  // PRAVON set, its folder without pravon.dir: no message about the variable.
  void no_pravon_dir() {
    pv.Pn_console.path = PRAVON_BINARY;
    pv.pravon_getenv = true;
    pv.pravon_dir = (dir_ / "nowhere" / "pravon.dir").string();
  }
  void data(const strings& names) {
    for (const auto& n : names) write_file(n, read_file(examples + "corundum.dat"));
  }
  // The words the refinement program was started with, from the start's transcript line.
  static std::string started_words() {
    for (const auto& line : hl::transcript())
      if (const std::size_t at = line.find(" cyc "); at != std::string::npos && line.find("spawn") != std::string::npos) {
        const std::size_t end = line.find('"', at);
        return line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
      }
    return {};
  }
};

TEST_F(Series, RefinementOfThreeFilesPlotted) {
  const std::string original = read_file(examples + "corundum.pcr");
  write_file("corundum.pcr", original);
  write_file("corundum.seq", "NEW_REFINEMENT       an old series\n");
  data({"cor1.dat", "cor2.dat", "cor3.dat"});
  hl::script().file((dir_ / "corundum.pcr").string());
  // The console window's Enter at the end of the series, then the curve choice.
  answer_series({"cor", 1, 3, "nnnnyn"}).typed_line("").dialog(realwin::id_ok, {hl::set_value(1, 1)});
  pv.log_file = true;
  call(95);
  EXPECT_EQ(started_words(), "cyc corundum cor.dat 1 3 n n n n");
  // The control file as chosen, as the series left it, and put back.
  EXPECT_EQ(read_file("corundum_save.pcr"), original);
  EXPECT_EQ(read_file("corundum.pcr"), original);
  EXPECT_NE(read_file("corundum_final.pcr"), original);
  EXPECT_NE(read_file("corundum_final.pcr").find("Corundum"), std::string::npos);
  // Three blocks, the old series gone; its results plotted.
  const std::string seq = read_file("corundum.seq");
  EXPECT_EQ(seq.find("an old series"), std::string::npos);
  ASSERT_TRUE(pv.Lecture_ok);
  EXPECT_EQ(pv.Npat, 1 + 4 + 14);
  EXPECT_EQ(pv.nombre_de_points(1), 3);
  EXPECT_EQ(pv.nb_pattern_to_plot, 1);
  EXPECT_NEAR(pv.Y(2, 1), 1.10f, 0.01f);
  EXPECT_NE(read_file("plotvue.log").find("> Run PRAVON (console version) in cyclic mode"), std::string::npos);
}

// tests/data/series/cor.pcr is examples/corundum's job made a profile-matching phase
// (Jbt 2): the scale, zero and atom codes taken out and the other codes renumbered, so
// that each run writes the phase's reflection file.
TEST_F(Series, ProfileMatchingReflectionsFollowed) {
  write_file("cor.pcr", read_file(std::string(PLOTVUE_DATA) + "/series/cor.pcr"));
  data({"cor1.dat", "cor2.dat", "cor3.dat"});
  hl::script().file((dir_ / "cor.pcr").string());
  // Keep the HKL files, plot no results, follow reflection 2 (1 0 4).
  answer_series({"cor", 1, 3, "nynnny"}).typed_line("").dialog(realwin::id_ok, {hl::set_value(1, 2)});
  call(95);
  EXPECT_EQ(started_words(), "cyc cor cor.dat 1 3 n y n n");
  for (const char* f : {"cor1_1.hkl", "cor2_1.hkl", "cor3_1.hkl", "cor_pncyc.hkl"})
    EXPECT_TRUE(fs::exists(f)) << f;
  const strings list = process_test::lines_of(read_file("cor_pncyc.hkl"));
  ASSERT_GT(list.size(), 10u);
  EXPECT_EQ(strings(list.begin(), list.begin() + 7),
            (strings{"# Cyclic PRAVON: ", "# Number of data files:     3", "#", "#  PCR file: cor.pcr",
                     "#  DAT file: cor1.dat", "#  HKL file: cor1_1.hkl", " Pattern#  1 Phase No:   1 Corundum"}));
  EXPECT_EQ(pv.scroll_name.PNCYC_hkl, (dir_ / "cor_pncyc.hkl").string());
  EXPECT_EQ(pv.legend_main.text, "(   1   0   4)");
  ASSERT_EQ(pv.nombre_de_points(1), 3);
  EXPECT_EQ(pv.X(3, 1), 3.0f);  // one temperature: the run number
  EXPECT_NEAR(pv.Y(1, 1), 150.0f, 10.0f);  // the integrated intensity the first run extracted
  EXPECT_TRUE(pv.file_.PNCYC_hkl);
}

// What is asked and checked before the start, the refinement program not started.
TEST_F(Series, NamesRefusalsAndTheCommandsWords) {
  hl::settings().spawn_processes = false;
  struct series_case {
    const char* what;
    strings files;
    std::string pcr;
    series_answers answers;
    std::string words;      // blank: no start
    strings boxes;          // message boxes shown, in order
  } cases[] = {
      {"plain names", {"yy1.dat", "yy9.dat", "yy10.dat"}, "abc.pcr", {"yy", 1, 10, "ynnnnn"},
       "cyc abc yy.dat 1 10 y n n n", {"Some sequential data files are lacking ... continuing!"}},
      {"zero-filled names", {"yy001.dat", "yy002.dat"}, "abc.pcr", {"yy", 1, 2, "nnynnn"}, "cyc abc yy.dat 1 2 n n y n", {}},
      {"a descending series", {"yy5.xy", "yy6.xy", "yy7.xy", "yy8.xy", "yy9.xy", "yy10.xy"}, "abc.PCR",
       {"yy.xy", 10, 5, "nnnnnn"}, "cyc abc yy.xy 10 5 n n n n", {}},
      {"no first file under any naming", {"yy2.dat"}, "abc.pcr", {"yy", 1, 2, "nnnnnn"}, "",
       {"! Illegal format for names of data files! -> yy01.dat", " Initial Datafile -> yy1.dat"}},
      {"a number 0", {"yy1.dat"}, "abc.pcr", {"yy", 0, 2, "nnnnnn"}, "",
       {" ! The first and last numbers must be 1 or more !"}},
      {"not a control file", {}, "abc.dat", {}, "", {"Incorrect PRAVON input file !"}},
  };
  for (const series_case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    no_pravon_dir();
    for (const auto& f : fs::directory_iterator(dir_)) fs::remove_all(f.path());
    for (const auto& f : c.files) write_file(f, "data\n");
    write_file(c.pcr, "control file\n");
    hl::script().file((dir_ / c.pcr).string());
    if (!c.answers.code.empty()) answer_series(c.answers);
    for (std::size_t k = 0; k < c.boxes.size(); ++k) hl::script().message_box(realwin::id_ok);
    run_pn_cyc();
    EXPECT_EQ(started_words(), c.words);
    strings boxes;
    for (const auto& line : hl::transcript())
      if (line.starts_with("message_box \"")) boxes.push_back(line.substr(13, line.find('"', 13) - 13));
    EXPECT_EQ(boxes, c.boxes);
    if (!c.words.empty()) {
      EXPECT_EQ(read_file("abc_save.pcr"), "control file\n");
      EXPECT_EQ(read_file("abc_final.pcr"), "control file\n");
    }
  }
}

}  // namespace
