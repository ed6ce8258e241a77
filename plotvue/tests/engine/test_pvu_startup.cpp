/*
 * Runs the program's start in a scratch folder and checks what it leaves in the global state pv:
 * the array maxima, the folders, the log name and the allocated arrays. The maxima come from
 * plotvue.set, which is looked for through the PLOTVUE variable and the plotvue.dir file, or in
 * the current folder when the variable is unset. Since pv and the headless transcript outlive a
 * start, tests that loop over cases reset both before each one. The last tests call the allocation
 * functions directly, without going through the settings file.
 */
#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_ini.h"

using plotvue_params::pv;

class Startup : public plotvue_test::scratch_test {};

TEST_F(Startup, NoSettingsFileGivesTheSmallDefaults) {
  start_plotvue();
  EXPECT_EQ(pv.MaxCourbes, 15);
  EXPECT_EQ(pv.MaxPoints, 15000);
  EXPECT_EQ(pv.MaxRefl, 6000);
}

#include <filesystem>

#include "fortio.h"
#include "realwin_headless.h"

namespace {

struct dimension_case {
  const char* name;
  const char* settings;  // nullptr: no settings file
  int patterns, points, reflections;
};

}  // namespace

TEST_F(Startup, ArrayMaximaFromTheSettingsFile) {
  // The three lines after the heading count by position, not by name, and a value runs from the
  // equals sign to an optional "!". A line without a usable value costs only its own maximum: "no
  // equals sign" gives 15, 9, 7. The default for points is 15000 without a file but 50000 when a
  // file exists and does not give it. A comment that mentions the heading ahead of the real
  // section leaves all three at their defaults.
  const dimension_case cases[] = {
      {"no file", nullptr, 15, 15000, 6000},
      {"no section", "[LOG FILE]\nY\n", 15, 50000, 6000},
      {"all three", "[DIMENSIONS OF ARRAYS]\n Max_Patterns = 20 ! n\n Max_Points = 8000\n Max_Refl = 99 !\n",
       20, 8000, 99},
      {"blank points", "[DIMENSIONS OF ARRAYS]\n a = 20 ! n\n b =    ! n\n c = 7\n", 20, 50000, 7},
      {"no equals sign", "[DIMENSIONS OF ARRAYS]\n Max_Patterns 20 ! n\n b = 9\n c = 7\n", 15, 9, 7},
      {"comment first", "! [DIMENSIONS OF ARRAYS] below\n[DIMENSIONS OF ARRAYS]\n a = 3\n b = 3\n c = 3\n",
       15, 50000, 6000},
      {"one line only", "[DIMENSIONS OF ARRAYS]\n a = 4\n", 4, 50000, 6000},
      {"below one", "[DIMENSIONS OF ARRAYS]\n a = 0\n b = -5\n c = 12\n", 15, 50000, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder, so the previous case's settings must go before the next start.
    std::filesystem::remove("plotvue.set");
    if (c.settings) write_file("plotvue.set", c.settings);
    pv = plotvue_params::state_type{};
    realwin::headless::reset();
    start_plotvue();
    EXPECT_EQ(pv.MaxCourbes, c.patterns);
    EXPECT_EQ(pv.MaxPoints, c.points);
    EXPECT_EQ(pv.MaxRefl, c.reflections);
    // Points are the first index of X and patterns the second.
    EXPECT_EQ(pv.X.extent1(), c.points);
    EXPECT_EQ(pv.X.extent2(), c.patterns);
    EXPECT_EQ(pv.sigY.extent2(), c.patterns);  // one column per pattern
    EXPECT_EQ(pv.tmp_X.size(), c.points);
    // Holds even for the case with 4 patterns: this array does not shrink below 5.
    EXPECT_GE(pv.PRF_pattern.size(), 5);
  }
}

// A maximum below 1 is noted in the log, which is kept from the start of the run.
TEST_F(Startup, MaximaBelowOneAreLogged) {
  write_file("plotvue.set", "[LOG FILE]\nY\n[DIMENSIONS OF ARRAYS]\n a = 0\n b = 100\n c = 5\n");
  // The log is compared whole below, so this old line must be gone and the valid 100 and 5 must
  // add no line of their own.
  write_file("plotvue.log", "old run\n");
  start_plotvue();
  EXPECT_EQ(pv.MaxCourbes, 15);
  // The settings file by its full name: later resets read the same one.
  EXPECT_EQ(read_file("plotvue.log"),
            "  => WARNING: Max_Patterns = 0 in " + (dir_ / "plotvue.set").string() + " is below 1: 15 is used\n");
}

TEST_F(Startup, FoldersAndSettingsFileFromTheEnvironment) {
  const std::string home = (dir_ / "home").string(), work = (dir_ / "work").string();
  write_file("home/plotvue.set", "[DIMENSIONS OF ARRAYS]\n a = 2\n");
  write_file("work/plotvue.set", "[DIMENSIONS OF ARRAYS]\n a = 3\n");
  // The pattern count tells which settings file was read: 2 for the one in home, 3 for the one in
  // work, 15 for none. The folder named in plotvue.dir wins, and home is the fallback when that
  // folder has no settings.
  struct {
    const char* name;
    std::string plotvue;  // empty: unset
    std::string dir_file;  // contents of plotvue.dir in home; empty: none
    int patterns;
    std::string data_directory;
  } cases[] = {
      {"PLOTVUE with a trailing separator, no plotvue.dir", home + "/", "", 2, ""},
      {"working folder with blanks and separator", home, "   " + work + "/\n", 3, work + "/"},
      {"working folder without separator", home, work + "\n", 3, work + "/"},
      {"working folder without settings", home, dir_.string() + "/nowhere\n", 2, dir_.string() + "/nowhere/"},
      {"PLOTVUE unset", "", "", 15, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(home + "/plotvue.dir");
    if (!c.dir_file.empty()) write_file(home + "/plotvue.dir", c.dir_file);
    // The environment outlives a case, so the variable is set or removed every time; the last case
    // leaves it unset.
    if (c.plotvue.empty()) unsetenv("PLOTVUE");
    else setenv("PLOTVUE", c.plotvue.c_str(), 1);
    pv = plotvue_params::state_type{};
    realwin::headless::reset();
    start_plotvue();
    EXPECT_EQ(pv.MaxCourbes, c.patterns);
    EXPECT_EQ(pv.data_directory, c.data_directory);
    EXPECT_EQ(pv.plotvue_getenv, !c.plotvue.empty());
    EXPECT_EQ(plotvue_test::transcript_lines_with("PLOTVUE/PRAVON environment variable").size(),
              c.plotvue.empty() ? 1u : 0u);
    if (!c.plotvue.empty()) {
      // The trailing separator of PLOTVUE is dropped here, whereas data_directory always ends in
      // one when a working folder is given.
      EXPECT_EQ(pv.plotvue_path_name, home);
      EXPECT_EQ(pv.log_file_name, home + "/plotvue.log");
      EXPECT_EQ(pv.wdikhot04_file_setup, home + "/wdikhot04.ini");
    } else {
      EXPECT_EQ(pv.log_file_name, "plotvue.log");  // the current folder
      EXPECT_TRUE(pv.wdikhot04_file_setup.empty());
    }
  }
}

TEST_F(Startup, ArraysAreAllocatedAgainAndFreedSafely) {
  start_plotvue();
  pv.X(3, 2) = 5.0f;
  pv.web_site_name(1) = "site";
  // Allocating over existing arrays must clear them: neither the 5.0 nor "site" may survive.
  plotvue_params::allocate_arrays();
  EXPECT_EQ(pv.X(3, 2), 0.0f);
  EXPECT_TRUE(pv.web_site_name(1).empty());
  plotvue_params::deallocate_arrays();
  // The second call finds nothing allocated and must pass without effect.
  plotvue_params::deallocate_arrays();
  EXPECT_FALSE(pv.X.allocated());
  EXPECT_FALSE(pv.tmp_X.allocated());
}

// The allocation failure's box names the array and the program stops.
TEST_F(Startup, AllocationFailureStopsAfterItsBox) {
  // The name is passed with a trailing blank, which the box text no longer has.
  EXPECT_THROW(plotvue_params::write_err("num_lamda "), plotvue_params::program_stop);
  EXPECT_EQ(plotvue_test::transcript_lines_with(
                "\"! Problem to allocate memory for \\\"num_lamda\\\" array: Program will be stop!\" "
                "title=\"Plotvue memory allocation: \"").size(), 1u)
      << realwin::headless::transcript_text();
}

// A reader that needs other maxima keeps the file name, the format and the command-line flag.
TEST_F(Startup, ReallocationCarriesItsFields) {
  start_plotvue();
  pv.file_name = "run.dat";
  pv.Num_file_format = 52;
  pv.run_Plotvue_by_command_line = true;
  pv.num_file_on_screen = 3;
  pv.Npat = 2;
  // The screen file number survives because its flag is set here; the name, format and
  // command-line flag are kept without asking. Npat has no flag set and falls back to 0.
  reallocate_arrays(40, 2000, {.num_file_on_screen = true});
  EXPECT_EQ(pv.MaxCourbes, 40);
  EXPECT_EQ(pv.tmp_Y.size(), 2000);
  EXPECT_EQ(pv.file_name, "run.dat");
  EXPECT_EQ(pv.Num_file_format, 52);
  EXPECT_TRUE(pv.run_Plotvue_by_command_line);
  EXPECT_EQ(pv.num_file_on_screen, 3);
  EXPECT_EQ(pv.Npat, 0);
  EXPECT_TRUE(pv.sup_file);
}
