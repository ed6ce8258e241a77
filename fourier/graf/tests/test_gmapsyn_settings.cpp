// gmapsyn's settings file and work-folder file in both system kinds: the
// defaults as written, round trips of the three colour sets, and the files'
// odd contents.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "fortio_format.h"
#include "gmapsyn_initialize.h"
#include "gmapsyn_parametros.h"
#include "test_fixture.h"
#include "winteracter.h"
#include "winteracter_headless.h"

namespace {

namespace fsys = std::filesystem;
namespace hl = winteracter::headless;
namespace gi = gmapsyn_initialize;
using namespace gmapsyn_parametros;
using test_fixture::read_file;
using test_fixture::write_file;

// Copy taken before any test body runs. view_settings is a global that the tests change, so
// start() assigns this copy back to keep one case's colours and levels out of the next.
const view_settings_type start_settings = view_settings;

// The tests work on process-wide state: view_settings, gmapsyn_state, the headless kit, the
// environment and the current folder. A test that needs another system or an empty home calls
// start() again.
class GmapsynSettings : public ::testing::Test {
 protected:
  void SetUp() override { start(winteracter::os_unix); }
  // A fresh start in a scratch folder with its own home and program folder
  // (emptied unless keep).
  void start(int os, bool keep = false) {
    // The kit is reset before its system code is set, and the code is set before init_var_prog(),
    // which takes the system's name from it: os_windows gives os_name "WIND".
    hl::reset();
    hl::settings().os_code = os;
    view_settings = start_settings;
    gmapsyn_state = {};
    gi::init_var_prog();
    // home_ hangs on the current folder, so a test that moves away must come back before it calls
    // start() again. TearDown returns to the parent of home_ for the same reason.
    home_ = fsys::current_path() / "home";
    // With keep, the settings file just saved survives while the values in memory are cleared, so
    // what a test then reads can only have come from the file.
    if (!keep) fsys::remove_all(home_);
    fsys::create_directories(home_ / "prog");
    setenv("HOME", home_.c_str(), 1);
    setenv("GMAPSYN", (home_ / "prog").c_str(), 1);
    unsetenv("PRAVON");
  }
  void TearDown() override { fsys::current_path(fsys::path(home_).parent_path()); }
  fsys::path home_;
};

// The part common to both systems: two colours of value 0 in fields 20 wide, colour set 1 in a
// field 3 wide, then twenty levels of type 0 and width 1 in fields 5 wide.
std::string defaults_golden() {
  std::string g = "!---- Background /Foreground ----!\n" + std::string(19, ' ') + "0" + std::string(19, ' ') +
                  "0\n!---- Levels ----!\n  1\n";
  for (int k = 0; k < 20; ++k) g += "    0    1\n";
  return g;
}

TEST_F(GmapsynSettings, DefaultsAsWrittenOnBothKinds) {
  gi::save_settings_file("GMAPSYN");
  // On UNIX a browser section follows. An empty browser is still written as 150 blanks, and a line
  // holding one blank ends the file.
  EXPECT_EQ(read_file((home_ / ".gmapsyn_set").string()),
            defaults_golden() + "!---- Browser for Linux version ----!\n  Browser = " + std::string(150, ' ') + "\n \n");
  start(winteracter::os_windows);
  EXPECT_EQ(gmapsyn_state.os_name, "WIND");
  gi::save_settings_file("GMAPSYN");
  EXPECT_EQ(read_file((home_ / "prog" / "gmapsyn.set").string()), defaults_golden());
}

// Settings asked to be saved into a file that cannot be written whole (a full
// disk; a folder in its place) are said to be lost.
TEST_F(GmapsynSettings, SettingsThatCannotBeWrittenAreSaid) {
  // Writing to /dev/full fails as on a full disk. Where the device does not exist, only the folder
  // case runs.
  const bool full_device = fsys::exists("/dev/full");
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "full disk" : "folder in its place");
    if (full && !full_device) continue;
    // Emptying the home removes the link of the first case, so the folder of the second can take
    // the same name.
    start(winteracter::os_unix);
    const fsys::path file = home_ / ".gmapsyn_set";
    if (full)
      fsys::create_symlink("/dev/full", file);
    else
      fsys::create_directory(file);
    hl::clear_transcript();
    gi::save_settings_file("GMAPSYN");
    EXPECT_THAT(hl::transcript_text(), ::testing::HasSubstr("The settings cannot be written in " + file.string()));
  }
}

TEST_F(GmapsynSettings, ColourSetsRoundTripOnBothKinds) {
  for (int os : {winteracter::os_unix, winteracter::os_windows}) {
    for (int set : {1, 2, 3}) {
      SCOPED_TRACE(std::to_string(os) + " set " + std::to_string(set));
      start(os);
      auto& v = view_settings;
      v.background_rgb = winteracter::rgb(10, 20, 30);
      v.foreground_rgb = winteracter::rgb(255, 255, 255);
      v.colour_set = set;
      for (int k = 0; k < 20; ++k) {
        // Neighbouring levels differ, so a shifted line would show. For k = 7 the type is 2, the
        // width 3 and the colour {84, 248, 49}; at k = 19 the colour {228, 236, 133} is still
        // within 0 to 255.
        v.level_style[k].line_type = k % 5;
        v.level_style[k].line_width = 1 + k % 5;
        v.user_rgb[k] = {k * 12, 255 - k, 7 * k};
      }
      gmapsyn_state.browser_command = "firefox";
      // This must be a copy: v refers to the global that start() resets below.
      const view_settings_type saved = v;
      gi::save_settings_file("GMAPSYN");
      start(os, true);
      gi::load_settings_file("GMAPSYN");
      const auto& r = view_settings;
      EXPECT_EQ(r.background_rgb, saved.background_rgb);
      EXPECT_EQ(r.foreground_rgb, saved.foreground_rgb);
      EXPECT_EQ(r.colour_set, set);
      for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(r.level_style[k].line_type, saved.level_style[k].line_type);
        EXPECT_EQ(r.level_style[k].line_width, saved.level_style[k].line_width);
        // The file holds only a type and a width for each level. The colour is a palette index
        // given by position: 197 for level 1, 216 for level 20.
        EXPECT_EQ(r.level_style[k].colour, 197 + k);
      }
      if (set == 3) {
        EXPECT_EQ(r.user_rgb, saved.user_rgb);
      }
      // Loading also fills the palette: entry 0 takes the background and entry 197 the first
      // level's colour. With set 3 that is user_rgb[0], {0, 255, 0}.
      EXPECT_EQ(winteracter::palette_rgb(0), saved.background_rgb);
      const auto& level1 = set == 1 ? colour_set_1[0] : set == 2 ? colour_set_2[0] : saved.user_rgb[0];
      if (set != 1) {
        EXPECT_EQ(winteracter::palette_rgb(197), winteracter::rgb(level1[0], level1[1], level1[2]));
      }
      // Only the UNIX file has a browser section, so on Windows the command comes back empty.
      EXPECT_EQ(gmapsyn_state.browser_command, os == winteracter::os_unix ? "firefox" : "");
      EXPECT_EQ(gmapsyn_state.program_folder, (home_ / "prog").string());
    }
  }
}

struct settings_case {
  const char* name;
  const char* text;
  int colour_set;
  int type_of_level1;
  int width_of_level1;
  int width_of_level20;
  const char* browser;
};

TEST_F(GmapsynSettings, OddSettingsFiles) {
  // A level line that is present but short sets its missing number to 0, while a missing line
  // leaves the starting value: " 3" gives type 3 and width 0, yet level 20 keeps width 1. A
  // comment line among the levels counts as a level with 0 and 0. Colour sets above 3 are kept as
  // read.
  const std::vector<settings_case> cases = {
      {"comment lines in the level section are levels", "! c\n 1 2\n!\n 2\n! not skipped\n 3 4\n", 2, 0, 0, 1, ""},
      {"colour set 4 reads no levels", "1 2\n4\n 3 3\n", 4, 0, 1, 1, ""},
      {"truncated after the colours", "1 2\n", 1, 0, 1, 1, ""},
      {"empty file", "", 1, 0, 1, 1, ""},
      {"a level line with one number gives width 0", "1 2\n1\n 3\n", 1, 3, 0, 1, ""},
      {"browser after a spaced equals sign",
       "1 2\n5\n!---- Browser ----!\n  Browser = lynx -dump\n", 5, 0, 1, 1, "lynx -dump"},
      {"browser with the equals sign right after", "1 2\n9\nBrowser=w3m\n", 9, 0, 1, 1, "w3m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(winteracter::os_unix);
    // Written after start(), which would have emptied the folder.
    write_file((home_ / ".gmapsyn_set").string(), c.text);
    gi::load_settings_file("GMAPSYN");
    EXPECT_EQ(view_settings.colour_set, c.colour_set);
    EXPECT_EQ(view_settings.level_style[0].line_type, c.type_of_level1);
    EXPECT_EQ(view_settings.level_style[0].line_width, c.width_of_level1);
    EXPECT_EQ(view_settings.level_style[19].line_width, c.width_of_level20);
    EXPECT_EQ(gmapsyn_state.browser_command, c.browser);
  }
  // Writing matches reading: with colour set 4 no level lines are put out, and the browser heading
  // follows the number directly.
  start(winteracter::os_unix);
  view_settings.colour_set = 4;
  gi::save_settings_file("GMAPSYN");
  EXPECT_THAT(read_file((home_ / ".gmapsyn_set").string()), ::testing::HasSubstr("!---- Levels ----!\n  4\n!---- Browser"));
}

TEST_F(GmapsynSettings, WhereTheFilesLie) {
  // Windows without GMAPSYN: the settings file in the current folder; the
  // work-folder file still follows PRAVON.
  start(winteracter::os_windows);
  // File names are worked out from the environment at the time of the call, so changes made after
  // start() count.
  unsetenv("GMAPSYN");
  setenv("PRAVON", home_.c_str(), 1);
  EXPECT_EQ(gi::settings_file_name("GMAPSYN"), "gmapsyn.set");
  EXPECT_EQ(gi::dir_file_name(), (home_ / "gmapsyn.dir").string());
  unsetenv("PRAVON");
  EXPECT_EQ(gi::dir_file_name(), "");
  // UNIX without HOME keeps neither file, never at the root.
  start(winteracter::os_unix);
  // A HOME of blanks counts as none. Joined to the file name it could otherwise lead to the root
  // folder.
  setenv("HOME", "  ", 1);
  EXPECT_EQ(gi::settings_file_name("GMAPSYN"), "");
  EXPECT_EQ(gi::dir_file_name(), "");
  gi::save_settings_file("GMAPSYN");
  gi::directory_update("write");
  EXPECT_FALSE(fsys::exists("/.gmapsyn_set"));
}

TEST_F(GmapsynSettings, WorkFolderFile) {
  // The blank in the name checks that the line is read back whole and not cut at the first space.
  const fsys::path work = home_ / "work folder";
  fsys::create_directories(work);
  const fsys::path here = fsys::current_path();
  winteracter::change_folder(work.string());
  gi::directory_update("W");
  EXPECT_EQ(read_file((home_ / ".gmapsyn_dir").string()), work.string() + "\n");
  // Moving away first makes the check below meaningful: the update itself must enter the stored
  // folder.
  winteracter::change_folder(here.string());
  gi::directory_update();
  EXPECT_EQ(gmapsyn_state.work_folder, work.string());
  EXPECT_EQ(fsys::current_path(), work);
  // a folder that is gone leaves the current folder
  winteracter::change_folder(here.string());
  write_file((home_ / ".gmapsyn_dir").string(), (home_ / "gone").string() + "\n");
  gi::directory_update("read");
  EXPECT_EQ(fsys::current_path(), here);
}

}  // namespace
