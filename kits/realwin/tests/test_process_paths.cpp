// Process start without a shell, command texts, paths, files and folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "realwin.h"
#include "realwin_headless.h"

using namespace realwin;
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Each test works in a folder of its own: CTest may run the tests of this file at once.
class Processes : public ::testing::Test {
 protected:
  // The folder path is relative, so it must be emptied and created before the move into it, and
  // the starting place must be read before the move too. TearDown goes back there; otherwise the
  // next test of the same process would nest its folder inside this one.
  void SetUp() override {
    headless::reset();
    folder = std::string("spawned_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Files left by an earlier run would satisfy the exists checks below without any child having
    // made them.
    fs::remove_all(folder);
    fs::create_directories(folder + "/sub");
    here = fs::current_path();
    fs::current_path(folder);
  }
  void TearDown() override { fs::current_path(here); }
  std::string folder;
  fs::path here;
};

// Looks inside each transcript line separately, so a text that spans two lines is never found.
bool transcript_has(const std::string& text) {
  for (const std::string& l : headless::transcript())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST_F(Processes, ArgumentsReachTheChildWordForWordWithoutAShell) {
  // A shell would cut this at the semicolon, remove sub, run the substitutions and write z. Passed
  // as one argument, it is just an unusual file name, valid because it holds no slash.
  const std::string odd = "a b; rm -rf sub $(echo x) `y` > z";
  spawn_result r = spawn("touch", {odd}, true);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(fs::exists(odd));
  EXPECT_TRUE(fs::exists("sub"));  // nothing was interpreted
  EXPECT_FALSE(fs::exists("z"));

  // The child's own status comes back: false ends with 1, which is different from a start that
  // failed.
  EXPECT_EQ(spawn("false", {}, true).exit_status, 1);
  // The child runs in the folder given, else in ours.
  EXPECT_EQ(spawn("touch", {"made_here"}, true, "sub").exit_status, 0);
  EXPECT_TRUE(fs::exists("sub/made_here"));
  // Without wait the call returns at once; the child ends on its own.
  r = spawn("touch", {"later"});
  EXPECT_TRUE(r.started);
  // -1 marks a status that is not known yet. Whether the file later exists is not checked, because
  // the child may still be on its way.
  EXPECT_EQ(r.exit_status, -1);
  // The transcript puts the whole command in quotes, so the quotes around an argument with blanks
  // appear escaped inside it. The word wait at the end marks a call that waited.
  EXPECT_TRUE(transcript_has("spawn \"touch \\\"a b; rm -rf sub $(echo x) `y` > z\\\"\" wait"));
}

TEST_F(Processes, ACommandTextIsSplitIntoProgramAndArgumentsNotGivenToAShell) {
  // The quotes come off, the double blank counts as one gap, and ;echo stays part of the second
  // file name because nothing gives the semicolon a meaning.
  const spawn_result r = spawn_command("\"touch\"  \"with space.txt\" plain.txt;echo", true);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(fs::exists("with space.txt"));
  EXPECT_TRUE(fs::exists("plain.txt;echo"));

  struct row {
    const char* text;
    std::vector<std::string> words;
  };
  // Quotes may open in the middle of a word: a"b c"d gives the single word ab cd. An empty pair of
  // quotes gives an empty word, while blanks alone give no word at all. Backslashes are kept as
  // they are.
  const row rows[] = {
      {"\"C:\\bin\\p.exe\"  a.dat b.cal", {"C:\\bin\\p.exe", "a.dat", "b.cal"}},
      {"kovrep  job", {"kovrep", "job"}},
      {"\"fourier\" \"my map.inp\"", {"fourier", "my map.inp"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\" x", {"", "x"}},
      {"   ", {}},
      {"cmd", {"cmd"}},
  };
  for (const row& rw : rows) EXPECT_EQ(split_command_line(rw.text), rw.words) << rw.text;
}

TEST_F(Processes, AStartThatFailsIsReportedByTheKit) {
  const spawn_result r = spawn("no-such-program-of-the-suite", {"x"}, true);
  EXPECT_FALSE(r.started);
  EXPECT_EQ(last_kit_error(), "Unable to spawn process: no-such-program-of-the-suite x");
  // Blanks split into no words, so there is no program to start; the call still fails with the
  // kit's report.
  EXPECT_FALSE(spawn_command("   ").started);
  EXPECT_THAT(last_kit_error(), HasSubstr("Unable to spawn process: "));

  headless::settings().spawn_processes = false;  // batch runs may only record starts
  EXPECT_FALSE(spawn("touch", {"not_made"}, true).started);
  EXPECT_FALSE(fs::exists("not_made"));
  EXPECT_TRUE(transcript_has("not started (processes are off)"));
}

TEST(Paths, FolderNameRulesBecomeNativeJoinsAndSplitsOnEitherSeparator) {
  EXPECT_EQ(join_path("data/", "x.dat"), "data/x.dat");
  EXPECT_EQ(join_path("data", "x.dat"), "data/x.dat");
  EXPECT_EQ(join_path("C:\\data\\", "x.dat"), "C:/data/x.dat");
  // A folder of blanks counts as no folder, so no separator is put in front, and the blanks after
  // the name go.
  EXPECT_EQ(join_path("   ", "x.dat  "), "x.dat");
  EXPECT_EQ(join_path("data", "sub\\x.dat"), "data/sub/x.dat");
  EXPECT_EQ(native_path("a\\b\\c"), "a/b/c");
  EXPECT_EQ(with_trailing_separator("data"), "data/");
  // Blanks at the end are dropped before the separator is looked for, so no second one is added.
  EXPECT_EQ(with_trailing_separator("data\\   "), "data/");
  // An empty folder stays empty; a lone slash would name the root.
  EXPECT_EQ(with_trailing_separator(""), "");

  struct row {
    const char* path;
    const char* name;
    const char* folder;
  };
  const row rows[] = {
      {"C:\\data\\job.pcr", "job.pcr", "C:\\data\\"},
      {"/home/u/run/job.pcr   ", "job.pcr", "/home/u/run/"},
      {"a/b\\c.txt", "c.txt", "a/b\\"},
      {"job   ", "job", ""},
      {"dir/", "", "dir/"},
  };
  for (const row& r : rows) {
    // The question marks show up an output that was never written; with empty strings the rows
    // that expect an empty part would pass anyway.
    std::string name = "?", folder = "?";
    split_path(r.path, name, folder);
    EXPECT_EQ(name, r.name) << r.path;
    EXPECT_EQ(folder, r.folder) << r.path;
  }
}

TEST(Paths, TheTranscriptWritesTheFolderTheRunStartedInRelativeToIt) {
  headless::reset();
  headless::settings().spawn_processes = false;  // the starts are only written down
  const std::string start = fs::current_path().string();
  struct row {
    std::string word, shown;
  };
  // The start folder is removed only where it ends at a separator, and the rest is not tidied:
  // sub/../a.dat keeps its dots.
  const row rows[] = {
      {start, "."},
      {start + "/", "./"},
      {start + "/data/run.dat", "data/run.dat"},
      {start + "/sub/../a.dat", "sub/../a.dat"},
      {start + "x/run.dat", start + "x/run.dat"},  // another folder that begins alike
      {"/elsewhere/run.dat", "/elsewhere/run.dat"},
      {"data/run.dat", "data/run.dat"},
  };
  for (const row& r : rows) {
    headless::clear_transcript();
    spawn("prog", {r.word, "-v"});
    ASSERT_FALSE(headless::transcript().empty());
    EXPECT_EQ(headless::transcript()[0], "spawn \"prog " + r.shown + " -v\"") << r.word;
  }
}

TEST(Files, CopyDeleteTimesAndListings) {
  headless::reset();
  fs::remove_all("files");
  fs::create_directories("files");
  // The unnamed stream is closed at the end of the statement, so the text is on disk before the
  // copy reads it.
  std::ofstream("files/background.xy") << "1 2\n";
  std::ofstream("files/target.xy") << "old\n";
  EXPECT_FALSE(copy_file("files/background.xy", "files/target.xy"));  // kept
  EXPECT_TRUE(copy_file("files/background.xy", "files/target.xy", true));
  EXPECT_TRUE(copy_file("files\\background.xy", "files/x_background.xy"));
  std::ifstream in("files/target.xy");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "1 2");
  EXPECT_FALSE(copy_file("files/missing.xy", "files/y.xy"));

  // The endings differ in case on purpose: the patterns below ignore case, so *.prf finds three
  // files and *.hkl two. The listing is sorted by character code, which puts B.PRF before a.prf.
  for (const char* f : {"files/bragg.hkl", "files/info.HKL", "files/a.prf", "files/B.PRF", "files/c.prf"})
    std::ofstream(f) << "x\n";
  std::vector<std::string> names;
  EXPECT_EQ(list_files("files/*.prf", names), 3);
  EXPECT_THAT(names, ElementsAre("B.PRF", "a.prf", "c.prf"));
  // -1 tells a folder that cannot be listed from one without matches, which gives 0.
  EXPECT_EQ(list_files("no/such/folder/*.prf", names), -1);
  EXPECT_EQ(delete_file("files\\*.hkl"), 2);
  EXPECT_EQ(list_files("files/*.hkl", names), 0);
  EXPECT_EQ(delete_file("files/a.prf"), 1);
  EXPECT_EQ(delete_file("files/a.prf"), 0);

  int t[8] = {};
  ASSERT_TRUE(get_file_time("files/c.prf", t));
  struct stat st {};
  ASSERT_EQ(stat("files/c.prf", &st), 0);
  std::tm tm{};
  const std::time_t secs = st.st_mtim.tv_sec;
  // The expected values are local time. tm_year counts from 1900 and tm_mon from 0, hence the
  // additions. t[3] is the offset from UTC in minutes: 3600 seconds give 60.
  localtime_r(&secs, &tm);
  EXPECT_EQ(t[0], tm.tm_year + 1900);
  EXPECT_EQ(t[1], tm.tm_mon + 1);
  EXPECT_EQ(t[2], tm.tm_mday);
  EXPECT_EQ(t[3], tm.tm_gmtoff / 60);
  EXPECT_EQ(t[4], tm.tm_hour);
  EXPECT_EQ(t[5], tm.tm_min);
  EXPECT_EQ(t[6], tm.tm_sec);
  EXPECT_GE(t[7], 0);
  EXPECT_LT(t[7], 1000);
  EXPECT_FALSE(get_file_time("files/none.prf", t));

  const std::string here = get_current_directory();
  EXPECT_TRUE(set_current_directory("files"));
  EXPECT_EQ(fs::current_path(), fs::path(here) / "files");
  // The current folder belongs to the whole process, so it is put back for the tests that use
  // relative names.
  EXPECT_TRUE(set_current_directory(here));
  EXPECT_FALSE(set_current_directory("no/such/folder"));
}

TEST(Texts, CaseConversionChangesOnlyTheLettersAToZ) {
  // The two escaped bytes are letters in Latin-1 but lie outside A to Z, so both conversions must
  // leave them alone.
  std::string t = "Plotvue.SET \xC5 ngstr\xF6m 12";
  upper_case(t);
  EXPECT_EQ(t, "PLOTVUE.SET \xC5 NGSTR\xF6M 12");
  lower_case(t);
  EXPECT_EQ(t, "plotvue.set \xC5 ngstr\xF6m 12");
}

TEST(Platform, TheKitReportsAPosixSystemAndNoWindowsFamily) {
  const os_flags_type& f = os_flags();
  EXPECT_TRUE(f.posix);
  EXPECT_FALSE(f.win32s || f.win95 || f.win98 || f.winnt || f.winnt351 || f.winnt40);
}

}  // namespace
