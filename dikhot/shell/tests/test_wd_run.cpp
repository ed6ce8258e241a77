// Whole runs of wdikhot04 on the headless kit: the listing, the condensed
// results, the settings rewrite, the files for other programs against
// goldens, the path rules, the stop dialog and the binary as a process.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "dikhot_blocks.h"
#include "wd_test_util.h"

namespace {

using realwin::headless::press;
using realwin::headless::set_value;

constexpr int yes = 6, no = 7, ok = 1;
// The stop dialog's button ("Kenavo !") and the items of the diffractometer
// dialog: X-ray rows 2..4, neutron rows 6..10, the resolution file 11.
constexpr int bye_item = 3, neutron_2 = 7;

class Run : public wd_test::scratch {
 protected:
  void stop_button() { script().dialog(0, {press(bye_item)}); }
  std::string masked(const std::string& name) const { return wd_test::masked(file(name), dir_.string()); }
};

// ---- the control file as the refinement program's reader takes it ---------

// The values of a profile-matching control file, read line by line in the
// order of its layout (comment lines start with "!").
struct pcr_image {
  int job = -1, npr = -1, nba = -1, nex = -1, ilo = -1, instrm = -100, jbt = -1;
  std::vector<std::array<float, 2>> background, excluded;
  float zero = 0, scale = 0, shape1 = 0;
  std::array<float, 5> uvwxy{};
  std::array<float, 6> cell{};
  std::string symbol;
  std::array<float, 4> range{};  // thmin, step, thmax, psd
  bool has_range = false, coefficients = false;
};

pcr_image parse_pcr(const std::string& text) {
  std::vector<std::string> v;
  for (const auto& l : wd_test::lines_of(text))
    if (l.empty() || l[0] != '!') v.push_back(l);
  pcr_image p;
  std::size_t i = 0;
  auto next = [&]() -> std::istringstream {
    EXPECT_LT(i, v.size());
    return std::istringstream(i < v.size() ? v[i++] : "");
  };
  EXPECT_EQ(v.at(i++).rfind("COMM ", 0), 0u);
  {
    auto s = next();
    int nph, nsc, nor, dum, iwg;
    s >> p.job >> p.npr >> nph >> p.nba >> p.nex >> nsc >> nor >> dum >> iwg >> p.ilo;
    EXPECT_EQ(nph, 1);
  }
  {
    auto s = next();
    std::vector<int> f(17);
    for (int& x : f) s >> x;
    p.instrm = f[10];
  }
  next();  // wavelengths
  {
    auto s = next();
    std::vector<float> f(10);
    int n = 0;
    for (float& x : f)
      if (s >> x) ++n;
    p.has_range = n == 10;
    if (p.has_range) p.range = {f[6], f[7], f[8], f[9]};
  }
  for (int k = 0; k < p.nba; ++k) {
    auto s = next();
    std::array<float, 2> pt{};
    s >> pt[0] >> pt[1];
    p.background.push_back(pt);
  }
  for (int k = 0; k < p.nex; ++k) {
    auto s = next();
    std::array<float, 2> r{};
    s >> r[0] >> r[1];
    p.excluded.push_back(r);
  }
  next();  // refined parameters
  next() >> p.zero;
  if (p.nba == 0) {
    p.coefficients = v.at(i) == "   50.0" && v.at(i + 1) == "    0.0";
    i += 2;
  }
  EXPECT_EQ(v.at(i++), " phase 1:");
  {
    auto s = next();
    int nat, dis, mom;
    float pr[3];
    s >> nat >> dis >> mom >> pr[0] >> pr[1] >> pr[2] >> p.jbt;
  }
  p.symbol = v.at(i++);
  next() >> p.scale >> p.shape1;
  next();
  {
    auto s = next();
    for (float& x : p.uvwxy) s >> x;
  }
  next();
  {
    auto s = next();
    for (float& x : p.cell) s >> x;
  }
  next();
  next();
  next();
  EXPECT_EQ(i, v.size()) << "lines after the last one";
  return p;
}

// ---- runs ---------------------------------------------------------------------

TEST_F(Run, SiliconExampleListingResultsAndSettings) {
  copy_example("si.zuz04");
  script().dialog(no, {press(3)});  // no control files for the refinement program
  stop_button();
  ASSERT_EQ(run("si.zuz04"), 0);
  EXPECT_EQ(realwin::headless::script_errors(), 0);
  EXPECT_TRUE(in_transcript("create_main_window 2 \"DIKHOT04\" at 0.1500 0.0500 0.7000 0.4500"));
  EXPECT_TRUE(shown("                     D I K H O T 0 4    S O L U T I O N (S)"));
  EXPECT_TRUE(shown(" ==> si_1.cry file has been created (CELREF format)"));
  wd_test::expect_golden(masked("si.ind"), "si.ind");
  wd_test::expect_golden(masked("si.ucp"), "si.ucp");
  wd_test::expect_golden(masked("si_1.cry"), "si_1.cry");
  wd_test::expect_golden(masked("si_dikhot_cell.sum"), "si_dikhot_cell.sum");
  // The answer to the question is kept for the next runs.
  wd_test::expect_golden(file("wdikhot04.ini"), "si_settings.ini");
  EXPECT_FALSE(exists("si_1.pcr"));
}

TEST_F(Run, MonoclinicControlStructureAndCellFiles) {
  wd_test::write_file("wdikhot04.ini",
                      "[WDIKHOT04 WINDOW]\nx_pos = 0.10\ny_pos = 0.10\nwidth = 0.60\nheight = 0.50\n"
                      "Create_PCR_Input_File=Yes\ncreate_cry_input_file=y\ncreate_expo_input_file=y\n"
                      "space_group=P 21/c\nstructure=Mono1\ncell_content=C8 H8 O2\n");
  copy_example("mono.zuz04");
  script().dialog(ok);                              // the conventional X-ray diffractometer
  script().dialog(ok, {realwin::headless::set_text(2, "Mono1")});  // the structure-solution texts
  stop_button();
  ASSERT_EQ(run("mono.zuz04"), 0);
  EXPECT_EQ(realwin::headless::script_errors(), 0);
  EXPECT_FALSE(in_transcript("Create PCR input files"));
  EXPECT_TRUE(shown(" ==> mono_1.pcr file has been created (Pravon input file)"));
  EXPECT_TRUE(shown(" ==> mono_1_expo.in file has been created (EXPO input file)"));
  wd_test::expect_golden(masked("mono.ucp"), "mono.ucp");
  wd_test::expect_golden(file("mono_1.pcr"), "mono_1.pcr");
  wd_test::expect_golden(file("mono_1_expo.in"), "mono_1_expo.in");
  wd_test::expect_golden(file("mono_1.cry"), "mono_1.cry");
  wd_test::expect_golden(masked("mono_dikhot_cell.sum"), "mono_dikhot_cell.sum");
  // Keys are found in any case; values keep their case.
  wd_test::expect_golden(file("wdikhot04.ini"), "mono_settings.ini");

  const pcr_image p = parse_pcr(file("mono_1.pcr"));
  EXPECT_EQ(p.job, 0);
  EXPECT_EQ(p.npr, 5);
  EXPECT_EQ(p.instrm, 0);
  EXPECT_EQ(p.jbt, 2);
  EXPECT_EQ(p.nex, 2);
  EXPECT_EQ(p.nba, 20);  // the input lines as background points
  EXPECT_FALSE(p.has_range);
  EXPECT_EQ(p.symbol.substr(0, 5), "P 2/M");
  EXPECT_FLOAT_EQ(p.scale, 0.0001f);
  EXPECT_FLOAT_EQ(p.shape1, 0.25f);
  EXPECT_FLOAT_EQ(p.uvwxy[0], 0.008f);
  EXPECT_FLOAT_EQ(p.uvwxy[1], -0.008f);
  EXPECT_FLOAT_EQ(p.uvwxy[2], 0.009f);
  EXPECT_NEAR(p.cell[4], 103.81f, 0.01f);
  // Regions outside the lines, by a tenth of their range.
  const float lo = p.background.front()[0], hi = p.background.back()[0], m = 0.1f * (hi - lo);
  EXPECT_NEAR(p.excluded[0][1], lo - m, 0.006f);
  EXPECT_NEAR(p.excluded[1][0], hi + m, 0.006f);
  EXPECT_FLOAT_EQ(p.excluded[1][1], 180.0f);
}

// d-spacing input: the control file's regions and background are in 2-theta.
TEST_F(Run, NeutronInstrumentWithSpacingsInTwoTheta) {
  copy_fixture("zuz/lab6_d.zuz04");
  wd_test::write_file("lab6_d_background.xy", "! no point\n# none either\n");
  script().dialog(yes, {press(2)});
  script().dialog(ok, {set_value(neutron_2, 1)});
  stop_button();
  ASSERT_EQ(run("lab6_d.zuz04"), 0);
  EXPECT_EQ(realwin::headless::script_errors(), 0);
  const std::string pcr = file("lab6_d_1.pcr");
  const auto lines = wd_test::lines_of(pcr);
  ASSERT_GT(lines.size(), 3u);
  // Without background points: one more blank before the tail, and coefficients.
  EXPECT_EQ(lines[2], "   1   0   1   0   2   0   1   1   0   0    1   0   0   0   0   0   0   0   1");
  const pcr_image p = parse_pcr(pcr);
  EXPECT_TRUE(p.coefficients);
  EXPECT_EQ(p.job, 1);
  EXPECT_FLOAT_EQ(p.scale, 1.0f);
  EXPECT_FLOAT_EQ(p.uvwxy[0], 0.81f);
  EXPECT_FLOAT_EQ(p.uvwxy[1], -0.28f);
  EXPECT_FLOAT_EQ(p.uvwxy[2], 0.08f);
  // The largest and smallest d of the file (4.15692 and the 15th line) as 2-theta.
  const double l = 1.540598, t_lo = 2 * std::asin(l / (2 * 4.15692)) * 180 / M_PI;
  EXPECT_GT(p.excluded[0][1], 0.2f);
  EXPECT_LT(p.excluded[0][1], t_lo);
  EXPECT_GT(p.excluded[1][0], 100.0f);
  EXPECT_LT(p.excluded[1][0], 180.0f);
}

TEST_F(Run, ResolutionFileOfTheSettings) {
  wd_test::write_file("inst.irf",
                      "Test instrument\n! comment\nJOBT neutrons\nTHRG 10.0 0.05 150.0\nGEOM psd 12.5\n"
                      "PROF 7 0.1 0.2 0.3\nASYM 0.01 0.02 20.0\nWAVE 1.5940 1.5940 0.0\n"
                      "  0.2 -0.3 0.25 0.0 0.05 0.0\n");
  wd_test::write_file("wdikhot04.ini", "create_PCR_input_file=y\nirf_file=inst.irf\ncreate_CRY_input_file=n\n");
  copy_example("mono.zuz04");
  stop_button();
  ASSERT_EQ(run("mono.zuz04"), 0);
  EXPECT_FALSE(in_transcript("Select your diffractometer:"));
  EXPECT_FALSE(exists("mono_1.cry"));
  const pcr_image p = parse_pcr(file("mono_1.pcr"));
  EXPECT_EQ(p.job, 1);
  EXPECT_EQ(p.npr, 7);
  EXPECT_EQ(p.ilo, 1);
  ASSERT_TRUE(p.has_range);
  EXPECT_FLOAT_EQ(p.range[0], 10.0f);
  EXPECT_FLOAT_EQ(p.range[2], 150.0f);
  EXPECT_FLOAT_EQ(p.range[3], 12.5f);
  EXPECT_FLOAT_EQ(p.uvwxy[0], 0.2f);
  EXPECT_FLOAT_EQ(p.uvwxy[4], 0.05f);
  EXPECT_TRUE(file("mono_1.pcr").find(" 1.594000 1.594000") != std::string::npos);
  EXPECT_TRUE(file("wdikhot04.ini").find("irf_file=inst.irf\n") != std::string::npos);
}

TEST_F(Run, ResolutionFileWithoutItsResolutionLineIsRefused) {
  wd_test::write_file("short.irf", "Test instrument\nJOBT xrays\nTHRG 10.0 0.05 150.0\n");
  wd_test::write_file("wdikhot04.ini", "create_PCR_input_file=y\nirf_file=short.irf\n");
  copy_example("mono.zuz04");
  script().message_box(ok);
  script().cancel();  // the diffractometer dialog
  stop_button();
  ASSERT_EQ(run("mono.zuz04"), 0);
  EXPECT_EQ(realwin::headless::script_errors(), 0);
  EXPECT_TRUE(in_transcript("has no line of U, V, W: it is not used"));
  EXPECT_TRUE(in_transcript("dialog_box \"Select your diffractometer:\""));
  EXPECT_FALSE(exists("mono_1.pcr"));
  EXPECT_EQ(file("wdikhot04.ini").find("irf_file"), std::string::npos);
}

TEST_F(Run, ArgumentFolderIsWhereTheFilesAre) {
  wd_test::fs::create_directories(dir_ / "sub");
  wd_test::fs::copy_file(wd_test::fs::path(EXAMPLES_DIR) / "si.zuz04", dir_ / "sub" / "a.b.zuz04");
  for (const std::string arg : {"sub/a.b.zuz04", "\"sub/a.b.zuz04\""}) {
    realwin::headless::reset();
    script().dialog(no, {press(3)});
    stop_button();
    ASSERT_EQ(dikhot::run_wdikhot04({"wdikhot04", arg}), 0) << arg;
    EXPECT_TRUE(exists("sub/a.ind")) << arg;
    EXPECT_TRUE(exists("sub/a.ucp")) << arg;
    EXPECT_FALSE(exists("a.ind")) << arg;
    EXPECT_NE(file("sub/a.ucp").find("   . input  file: " + (dir_ / "sub" / "a.b.zuz04").string()), std::string::npos);
    wd_test::fs::remove(dir_ / "sub" / "a.ind");
  }
}

TEST_F(Run, OlderLayoutGetsCellFilesButNoControlFile) {
  std::string job = wd_test::read_file(wd_test::data_path("silicon.job"));
  wd_test::write_file("silicon.zuz04", job.substr(job.find('\n') + 1));
  stop_button();
  ASSERT_EQ(run("silicon.zuz04"), 0);
  EXPECT_EQ(realwin::headless::script_errors(), 0);
  EXPECT_FALSE(in_transcript("Create PCR input files"));
  EXPECT_NE(file("silicon.ucp").find("   . INSTRM:-99\n"), std::string::npos);
  EXPECT_TRUE(exists("silicon_1.cry"));
  EXPECT_FALSE(exists("silicon_1.pcr"));
}

TEST_F(Run, NoSolutionWritesNoFilesForOtherPrograms) {
  std::string zuz = wd_test::read_file(wd_test::fs::path(EXAMPLES_DIR) / "si.zuz04");
  zuz.replace(zuz.find("0.03 10.0"), 9, "0.03 99999.0");
  wd_test::write_file("si.zuz04", zuz);
  stop_button();
  ASSERT_EQ(run("si.zuz04"), 0);
  EXPECT_TRUE(shown("                ! N O   S O L U T I O N !"));
  EXPECT_FALSE(exists("si_1.cry"));
  EXPECT_FALSE(exists("si_dikhot_cell.sum"));
}

// The harmonic check: a line that is the second order of the first, and the
// next one its third order, go behind the N lines used.
TEST_F(Run, HigherOrdersOfTheFirstLineAreSetAside) {
  // A tetragonal cell a = 3, c = 10: (001), (002), (003) lead the list.
  std::string data;
  for (double d : {10.0, 5.0, 3.3333, 2.8735, 2.7603, 2.5, 2.1213, 2.0, 1.8257, 1.6667})
    data += std::to_string(2 * std::asin(1.540598 / (2 * d)) * 180 / M_PI) + "\n";
  wd_test::write_file("lam.zuz04", "lamellar\n10 2 0 0 0 0 0 0\n25 25 25 0 2500 90 125\n1.540598 0 0 0\n0.01 10\n" + data);
  stop_button();
  ASSERT_EQ(run("lam.zuz04"), 0);
  const auto& sc = dikhot::search_common;
  EXPECT_EQ(sc.n_search, 8);
  EXPECT_NEAR(sc.d_obs(2), 2.8735f, 1.0e-3f);
  EXPECT_NEAR(sc.d_obs(9), 3.3333f, 1.0e-3f);
  EXPECT_NEAR(sc.d_obs(10), 5.0f, 1.0e-3f);
  EXPECT_EQ(dikhot::nkl.nkl, 1);
}

// The stop dialog ends the program however it is closed, and rewrites the
// settings either way.
TEST_F(Run, StopDialogClosedByItsFrameEndsTheProgram) {
  copy_example("si.zuz04");
  script().dialog(no, {press(3)});
  script().dialog(realwin::id_cancel);  // the frame's close box
  ASSERT_EQ(run("si.zuz04"), 0);
  EXPECT_EQ(realwin::headless::script_errors(), 0);
  EXPECT_TRUE(exists("wdikhot04.ini"));
}

TEST_F(Run, FatalComplaintsEndInTheStopDialog) {
  struct complaint {
    const char* line1;
    const char* line4;
    const char* shown;
  } cases[] = {
      {"5 7 1 0 0 0 0 0", "0.03 10", " ERROR IN READING : the spacing data type must be 1, 2, 3 or 4 !"},
      {"5 2 1 0 0 0 0 0", "0.03 10 0 0.7 0", "  Error in reading : too big value for zero !"},
      {"5 2 1 0 0 0 0 0", "0.03", " ERROR IN READING !"},
      {"5 2 1 0 0 0 0 0", "0.03 10 5 0 0", " The number of tolerated lines is equal or greater than"},
  };
  for (const auto& c : cases) {
    realwin::headless::reset();
    wd_test::write_file("bad.zuz04", std::string("bad\n") + c.line1 + "\n25 25 25 0 2500 90 125\n1.540598 0 0 0\n" +
                                         c.line4 + "\n20\n30\n35\n41\n47\n");
    stop_button();
    EXPECT_EQ(run("bad.zuz04"), 1) << c.shown;
    EXPECT_TRUE(shown(c.shown) || file("bad.ind").find(c.shown) != std::string::npos) << c.shown;
    EXPECT_TRUE(in_transcript("dialog_box \"DIKHOT program\"")) << c.shown;
  }
}

// A file that cannot be written whole (here on a full device) is said, naming
// it, and the program ends with status 1: the listing and the condensed
// results before the solutions are read back, the cell files after.
TEST_F(Run, WritingErrorsNameTheFile) {
  if (!wd_test::fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const std::string name : {"si.ind", "si.ucp", "si_1.cry", "si_dikhot_cell.sum"}) {
    SCOPED_TRACE(name);
    realwin::headless::reset();
    for (const char* f : {"si.ind", "si.ucp", "si_1.cry", "si_dikhot_cell.sum"}) wd_test::fs::remove(dir_ / f);
    copy_example("si.zuz04");
    wd_test::fs::create_symlink("/dev/full", dir_ / name);
    const bool cells = name.find("si_") == 0;
    if (cells) script().dialog(no, {press(3)});  // no control files
    script().message_box(ok);
    stop_button();
    EXPECT_EQ(run("si.zuz04"), 1);
    EXPECT_TRUE(in_transcript("message_box \" ! ERROR WRITING THE " + name + " FILE !\""));
    EXPECT_EQ(shown("                     D I K H O T 0 4    S O L U T I O N (S)"), cells);
  }
}

TEST_F(Run, ReadingErrorsNameTheFileAndLine) {
  wd_test::write_file("bad.zuz04", "bad\n5 2 1 0 0 0 0 0\n25 25 25 0 2500 90 125\n1.540598 0 0 0\n0.03 10\n20\nxx\n");
  script().message_box(ok);
  stop_button();
  EXPECT_EQ(run("bad.zuz04"), 1);
  // (the transcript writes paths inside the starting folder relative to it)
  EXPECT_TRUE(in_transcript("message_box \" ! ERROR READING THE bad.zuz04 FILE AT LINE  7!\""));
  realwin::headless::reset();
  script().message_box(ok);
  stop_button();
  EXPECT_EQ(run("absent.zuz04"), 1);
  EXPECT_TRUE(in_transcript("message_box \" ! ERROR OPENING THE absent.zuz04 FILE !\""));
}

TEST_F(Run, NoArgumentAsksForTheFileAndCancelEnds) {
  script().cancel();
  stop_button();
  EXPECT_EQ(dikhot::run_wdikhot04({"wdikhot04"}), 0);
  EXPECT_TRUE(in_transcript("get_open_file_name \"Select input ZUZ file:\""));
  EXPECT_FALSE(exists(".ind"));
}

// The binary, headless, in a scratch folder: its exit status and its files.
TEST_F(Run, BinaryRunsTheExampleHeadless) {
  copy_example("si.zuz04");
  wd_test::write_file("answers.txt", "dialog 7 press 3\ndialog 0 press 3\n");
  const std::string cmd = "REALWIN_BACKEND=headless REALWIN_SCRIPT=answers.txt '" + std::string(WDIKHOT04) +
                          "' si.zuz04 > out.txt 2>&1";
  const int st = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0) << file("out.txt");
  EXPECT_TRUE(exists("si.ind"));
  EXPECT_TRUE(exists("si_1.cry"));
  EXPECT_NE(file("wdikhot04.ini").find("create_PCR_input_file=n"), std::string::npos);
}

}  // namespace
