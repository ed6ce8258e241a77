// The settings file wdikhot04.ini (where it is looked for, its values and
// their corrections, its rewrite), the text helpers and the message-window
// texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dikhot_macros.h"
#include "dikhot_settings.h"
#include "fortio.h"
#include "wd_test_util.h"
#include "windows_module.h"

namespace {

using dikhot::indexing_settings;

// Each test starts in an empty scratch folder with PLOTVUE unset, so the relative name that read()
// writes is the file the lookup then finds. The results land in the one global indexing_settings,
// which the tests inspect directly or through the reference read() returns.
class Settings : public wd_test::scratch {
 protected:
  // The reference is to the shared global, so the next read() changes what an earlier result
  // shows. A test that has to keep values across readings takes a copy.
  const dikhot::indexing_settings_type& read(const std::string& text) {
    wd_test::write_file("wdikhot04.ini", text);
    dikhot::get_setting_file_name();
    return indexing_settings;
  }
};

// Having no file differs from having a file that lacks the keys: here the height is 0.45 and
// create_pcr is 1, while a file without those keys gives 0.90 and 0.
TEST_F(Settings, DefaultsWithoutAFile) {
  dikhot::get_setting_file_name();
  // Without PLOTVUE the file is created in the current folder at the end.
  EXPECT_EQ(indexing_settings.settings_path, "wdikhot04.ini");
  EXPECT_FLOAT_EQ(indexing_settings.x_pos, 0.15f);
  EXPECT_FLOAT_EQ(indexing_settings.y_pos, 0.05f);
  EXPECT_FLOAT_EQ(indexing_settings.width, 0.70f);
  EXPECT_FLOAT_EQ(indexing_settings.height, 0.45f);
  EXPECT_EQ(indexing_settings.create_pcr, 1);
  EXPECT_EQ(indexing_settings.pcr_answer_given, 0);
  EXPECT_EQ(indexing_settings.create_cry, 1);
  EXPECT_EQ(indexing_settings.create_expo, 0);
}

// The folder already ends in a separator, and the expected path has just one before the file name.
// The path is set even while the folder holds no settings file, and the second call then reads the
// file put there. TearDown unsets PLOTVUE again.
TEST_F(Settings, PlotvueFolderWithATrailingSeparator) {
  wd_test::fs::create_directories(dir_ / "pv");
  setenv("PLOTVUE", (dir_.string() + "/pv/").c_str(), 1);
  dikhot::get_setting_file_name();
  EXPECT_EQ(indexing_settings.settings_path, (dir_ / "pv" / "wdikhot04.ini").string());
  wd_test::write_file(dir_ / "pv" / "wdikhot04.ini", "x_pos = 0.3\n");
  dikhot::get_setting_file_name();
  EXPECT_FLOAT_EQ(indexing_settings.x_pos, 0.3f);
  // With no width in the file, the window is centred: 1 - 2 * 0.3 = 0.4.
  EXPECT_FLOAT_EQ(indexing_settings.width, 0.4f);
}

TEST_F(Settings, WindowValuesAndTheirCorrections) {
  // An x_pos of 0.7, a negative one or an empty one falls back to 0.15. A missing width becomes 1
  // - 2 * x_pos, so 0.5 is still accepted and leaves a width of 0. A given size is cut at the
  // screen edge: x_pos 0.4 with width 0.8 gives 0.6, and y_pos 0.3 with height 0.9 gives 0.7.
  struct geometry_case {
    const char* text;
    float x, y, w, h;
  } cases[] = {
      {"x_pos = 0.7\n", 0.15f, 0.05f, 0.70f, 0.90f},
      {"x_pos = -0.1\n", 0.15f, 0.05f, 0.70f, 0.90f},
      {"x_pos =\n", 0.15f, 0.05f, 0.70f, 0.90f},
      {"x_pos = 0.5\n", 0.5f, 0.05f, 0.0f, 0.90f},
      {"x_pos = 0.4\nwidth = 0.8\n", 0.4f, 0.05f, 0.6f, 0.90f},
      {"x_pos = 0.1\nwidth = -0.5\n", 0.1f, 0.05f, 0.5f, 0.90f},
      {"x_pos = 0.2\n", 0.2f, 0.05f, 0.6f, 0.90f},
      {"y_pos = 0.3\nheight = 0.9\n", 0.15f, 0.3f, 0.70f, 0.7f},
      {"! x_pos = 0.3\n  # y_pos = 0.3\n", 0.15f, 0.05f, 0.70f, 0.90f},
  };
  // Every reading has to start again from the defaults: the y_pos case expects x_pos 0.15 right
  // after a case that set it to 0.2.
  for (const auto& c : cases) {
    const auto& s = read(c.text);
    EXPECT_FLOAT_EQ(s.x_pos, c.x) << c.text;
    EXPECT_FLOAT_EQ(s.y_pos, c.y) << c.text;
    EXPECT_FLOAT_EQ(s.width, c.w) << c.text;
    EXPECT_FLOAT_EQ(s.height, c.h) << c.text;
  }
}

TEST_F(Settings, StandingAnswers) {
  // A key with an empty value counts as an answer, and that answer is no. A commented-out key
  // leaves the question unanswered, with create_pcr still 0 because a file exists.
  struct answer_case {
    const char* text;
    int given, pcr;
  } cases[] = {
      {"CREATE_pcr_Input_File=Yes\n", 1, 1},
      {"create_PCR_input_file=no\n", 1, 0},
      {"create_PCR_input_file=\n", 1, 0},
      {"! create_PCR_input_file=y\n", 0, 0},
  };
  for (const auto& c : cases) {
    const auto& s = read(c.text);
    EXPECT_EQ(s.pcr_answer_given, c.given) << c.text;
    EXPECT_EQ(s.create_pcr, c.pcr) << c.text;
  }
  EXPECT_EQ(read("create_CRY_input_file=n\n").create_cry, 0);
}

TEST_F(Settings, StructureSolutionTextsKeepTheirCase) {
  const std::string texts = "space_group=P 21/c\nstructure=Mine\ncell_content=C6 H6\n";
  // The texts count only when the EXPO file is wanted, so with the answer n the space group stays
  // empty although the file gives one.
  auto s = read("create_expo_input_file=n\n" + texts);
  EXPECT_EQ(s.expo_space_group, "");
  s = read("create_expo_input_file=Y\n" + texts);
  EXPECT_EQ(s.expo_space_group, "P 21/c");
  EXPECT_EQ(s.expo_structure, "Mine");
  EXPECT_EQ(s.expo_cell_content, "C6 H6");
  // The texts of the previous reading must not survive: without their keys, the structure and cell
  // content return to their defaults.
  s = read("create_expo_input_file=y\n");
  EXPECT_EQ(s.expo_structure, "struct");
  EXPECT_EQ(s.expo_cell_content, "C 4 H 9 O 6 N 1");
}

TEST_F(Settings, ResolutionFileName) {
  // A name is kept only if such a file exists. Both are created first, so the empty result for the
  // unquoted name comes from cutting it at the blank, which quotes prevent.
  wd_test::write_file("My Inst.IRF", "x\n");
  wd_test::write_file("Inst.IRF", "x\n");
  EXPECT_EQ(read("irf_file=Inst.IRF\n").irf_file_name, "Inst.IRF");  // the case of the name is kept
  EXPECT_EQ(read("IRF_FILE= My Inst.IRF\n").irf_file_name, "");       // its first word names no file
  EXPECT_EQ(read("irf_file=\"My Inst.IRF\"\n").irf_file_name, "My Inst.IRF");
  EXPECT_EQ(read("irf_file=absent.irf\n").irf_file_name, "");
}

TEST_F(Settings, FileThatCannotBeReadGivesTheDefaultsWithAMessage) {
  // A folder with the settings file's name makes the reading fail whatever the user's permissions.
  // The height of 0.45 below shows that the values are those of a missing file.
  wd_test::fs::create_directories(dir_ / "wdikhot04.ini");  // there, but no file to read
  dikhot::get_setting_file_name();
  EXPECT_FLOAT_EQ(indexing_settings.width, 0.70f);
  EXPECT_FLOAT_EQ(indexing_settings.height, 0.45f);
  EXPECT_TRUE(in_transcript("cannot be opened: the default settings are used"));
}

TEST_F(Settings, RewriteAndItsFailure) {
  read("create_expo_input_file=y\nspace_group=P 21/c\nirf_file=inst.irf\n");
  wd_test::write_file("inst.irf", "x\n");
  // The name is set by hand because inst.irf did not exist yet when the settings were read, and a
  // name without a file is dropped.
  indexing_settings.irf_file_name = "inst.irf";
  ASSERT_TRUE(dikhot::write_settings_file());
  const auto lines = wd_test::lines_of(file("wdikhot04.ini"));
  // Keys absent from the input are written with the values they took on reading, such as height
  // 0.90 and n for the PCR file. The separator before [EXPO] is an empty line, while the others
  // hold one blank.
  const std::vector<std::string> want{"! Setting file for WDIKHOT04", " ", "[WDIKHOT04 WINDOW]", "x_pos = 0.15",
                                      "y_pos = 0.05", "width = 0.70", "height = 0.90", " ", "[PRAVON]",
                                      "create_PCR_input_file=n", "irf_file=inst.irf", " ", "[CRYSFIRE]",
                                      "create_CRY_input_file=n", "", "[EXPO]", "create_expo_input_file=y",
                                      "space_group=P 21/c", "structure=struct", "cell_content=C 4 H 9 O 6 N 1"};
  EXPECT_EQ(lines, want);
  // A file that cannot be written is reported.
  indexing_settings.settings_path = (dir_ / "no" / "such" / "wdikhot04.ini").string();
  // The return value is 100 even though the missing parent folders make the write fail.
  EXPECT_EQ(windows_module::click_on_bye(), 100);
  EXPECT_TRUE(in_transcript("could not be written"));
}

// ---- text helpers -----------------------------------------------------------------

TEST(Macros, PathsColumnsAndNumberLayouts) {
  std::string name, folder;
  macros::get_name_directory("sample.zuz04", name, folder);
  EXPECT_EQ(folder, "");
  EXPECT_EQ(name, "sample.zuz04");
  // The split is at the last slash, which stays with the folder. Trailing blanks go, and the extra
  // dot stays in the name.
  macros::get_name_directory("/data/x/a.b.zuz04  ", name, folder);
  EXPECT_EQ(folder, "/data/x/");
  EXPECT_EQ(name, "a.b.zuz04");

  std::string line = "  0.03   10.0";
  int n = 0;
  // The line is changed as well as counted: its leading blanks are gone afterwards.
  macros::nombre_de_colonnes(line, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(fortio::trim(line), "0.03   10.0");
  line = "   ";
  macros::nombre_de_colonnes(line, n);
  // A blank line counts as one column, not zero.
  EXPECT_EQ(n, 1);

  struct layout_case {
    float value;
    int decimals;
    const char* text;
  } cases[] = {{1.25f, 2, "1.25"}, {2.0f, 0, "2"}, {0.123456f, 5, "0.12346"}, {0.5f, 1, "0.5"},
               {-3.0f, 0, "-3"},   {0.0150f, 3, "0.015"}, {10.0f, 0, "10"}};
  for (const auto& c : cases) {
    // No case expects -1, so a call that left d untouched would fail. The count is of the decimals
    // needed, without trailing zeros: 0.0150 needs 3, and 0.123456 is rounded at 5.
    int d = -1;
    macros::determ_format(c.value, d);
    EXPECT_EQ(d, c.decimals) << c.value;
    std::string t;
    macros::transf_variable_text_formate(c.value, t);
    EXPECT_EQ(t, c.text) << c.value;
  }
}

TEST_F(Settings, KeySearchIgnoresCaseAndComments) {
  // All three lines contain the key, so finding the third shows that lines starting with ! or #
  // are skipped, even when indented. The key may stand anywhere in the line.
  wd_test::write_file("keys.txt", "! MY KEY = 1\n  # my key = 2\n   The MY KEY line = 3\n");
  ASSERT_TRUE(fortio::open(40, "keys.txt", fortio::file_status::old));
  int found = 0;
  std::string line;
  macros::recherche(40, "my key", found, line);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(line, "The MY KEY line = 3");
  // The search goes on from the line after the last match, so a second call finds nothing and sets
  // found back to 0.
  macros::recherche(40, "my key", found, line);
  EXPECT_EQ(found, 0);
  fortio::close(40);
}

// ---- message-window texts ------------------------------------------------------

TEST(WindowTexts, Layouts) {
  std::vector<std::string> w;
  // The sink holds a reference to w, so the old one must be put back before w goes out of scope.
  const auto old = windows_module::set_line_sink([&](std::string_view s) { w.emplace_back(s); });
  windows_module::write_search_solution("TETRAGONAL AND/OR HEXAGONAL");
  windows_module::write_system("HEXAGONAL");
  windows_module::mess("    ");
  // Each slash ends a line, so this text gives two lines.
  windows_module::message_formate("one/two/");
  windows_module::write_time(1.5f, "CUBIC");
  windows_module::write_texte_format_808(10, 11, 12);
  windows_module::set_line_sink(old);
  // Each underline is as long as its title: "HEXAGONAL SYSTEM" has 16 characters and gets 16
  // dashes.
  const std::vector<std::string> want{"  ",
                                      "                  SEARCH OF TETRAGONAL AND/OR HEXAGONAL SOLUTION(S)",
                                      "  ",
                                      "                  " + std::string(49, '*'),
                                      "        HEXAGONAL SYSTEM",
                                      "        " + std::string(16, '-'),
                                      "  ",
                                      "one",
                                      "two",
                                      "  ",
                                      "  ",
                                      "  --- TIME FOR SEARCH DOWN TO CUBIC SYMMETRY:     1.500 SEC.",
                                      "  ",
                                      "  ",
                                      "   SEARCH OF MONOCLINIC SOLUTION(S) WITHIN THE LIMITS ON LINEAR PARAMETERS",
                                      "   " + std::string(71, '*'),
                                      "   (SLIGHT TOLERANCE ACCEPTED): A MAX= 10.000   B MAX= 11.000   C MAX= 12.000"};
  EXPECT_EQ(w, want);
}

}  // namespace
