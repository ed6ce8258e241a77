// The command start: an argument vector, never a shell; the program found beside the
// executable or in the absolute entries of PATH, never in the current folder; the exit
// status returned; a failed start or a killed child is error 13.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "winteracter.h"
#include "winteracter_headless.h"

namespace {

namespace fs = std::filesystem;
namespace w = winteracter;

// Starts a stub program through start_command and judges each start by three things: the
// start_result, the kit's error code and the record file named by STUB_RECORD. The stub writes its
// working folder as the first line and then one line for each argument, which lines_of reads back;
// a missing record gives an empty list. PATH, the STUB_ variables and the current folder belong to
// the whole process, so the fixture and the tests put them back for the tests that follow.
std::vector<std::string> lines_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class ProcessStart : public ::testing::Test {
 protected:
  void SetUp() override {
    w::headless::reset();
    folder_ = fs::current_path();
    record_ = folder_ / "record.txt";
    // A record left by an earlier test must not pass for the output of this one.
    fs::remove(record_);
    setenv("STUB_RECORD", record_.c_str(), 1);
    unsetenv("STUB_EXIT");
    // The text is copied because later setenv calls may invalidate the pointer from getenv; an
    // unset PATH becomes an empty text, since a string cannot be built from null.
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
  }
  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    // SetUp takes folder_ from the current folder, so a test that changes folder would otherwise
    // shift the record path of the next one.
    fs::current_path(folder_);
  }
  fs::path folder_, record_;
  std::string path_;
};

TEST_F(ProcessStart, ArgumentsArriveVerbatim) {
  struct row {
    const char* name;
    std::string command;
    std::vector<std::string> args;
  };
  const std::string stub = "\"" WINTERACTER_STUB "\"";
  // Quotes may open in the middle of a word: a"b c"d is the one word "ab cd". Without a shell,
  // $(touch pwned) is just text, split at its blank into two words. The literal "\xB0" "C" is
  // written in two pieces because C is a hex digit and would be read as part of the escape.
  const row rows[] = {
      {"blanks inside quotes", stub + " \"my job.inp\"  two", {"my job.inp", "two"}},
      {"quotes group and vanish", stub + " a\"b c\"d", {"ab cd"}},
      {"shell characters", stub + " ; $(touch pwned) `id` * > out | x &&",
       {";", "$(touch", "pwned)", "`id`", "*", ">", "out", "|", "x", "&&"}},
      {"Latin-1 bytes", stub + " caf\xE9 \xB0" "C", {"caf\xE9", "\xB0" "C"}},
      {"an empty quoted word", stub + " \"\" end", {"", "end"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Without this a start that ran nothing would be compared with the record of the row before.
    fs::remove(record_);
    w::clear_error();
    // The flag makes the call wait for the child, so the record is complete when it is read below.
    const w::start_result res = w::start_command(r.command, w::start_wait_hidden);
    EXPECT_TRUE(res.started);
    EXPECT_EQ(res.exit_status, 0);
    EXPECT_EQ(w::error_code(), w::err_none);
    // For the first row this gives three lines: the folder, "my job.inp" and "two".
    std::vector<std::string> want = {folder_.string()};
    want.insert(want.end(), r.args.begin(), r.args.end());
    EXPECT_EQ(lines_of(record_), want);
  }
  // A shell would have created both files here, pwned by the touch and out by the redirection.
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists("out"));
}

TEST_F(ProcessStart, StatusAndFailures) {
  const std::string stub = "\"" WINTERACTER_STUB "\"";
  struct row {
    const char* name;
    std::string command;
    const char* env;
    bool started;
    int status;
    int error;
  };
  // A nonzero exit code is a result, not an error: exit 3 gives started true, status 3 and
  // err_none. Only a start that fails gives status -1 with err_start_failed, and a command of
  // blanks counts as one because it holds no program name.
  const row rows[] = {
      {"exit 0", stub, nullptr, true, 0, w::err_none},
      {"exit 3 gives 3", stub, "STUB_EXIT=3", true, 3, w::err_none},
      {"missing program", "no_such_program_anywhere x", nullptr, false, -1, w::err_start_failed},
      {"missing program with a folder", "/nonexistent/fourier x", nullptr, false, -1, w::err_start_failed},
      {"blank command", "   ", nullptr, false, -1, w::err_start_failed},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Drops the variable of the row before, so that a 3 cannot carry over.
    unsetenv("STUB_EXIT");
    // putenv keeps the pointer itself in the environment, so the text must outlive the call; the
    // string literals of the table do.
    if (r.env) putenv(const_cast<char*>(r.env));
    w::clear_error();
    const w::start_result res = w::start_command(r.command);
    EXPECT_EQ(res.started, r.started);
    EXPECT_EQ(res.exit_status, r.status);
    EXPECT_EQ(w::error_code(), r.error);
  }
  unsetenv("STUB_EXIT");
}

TEST_F(ProcessStart, AKilledChildFails) {
  // the child ends by a signal (it kills itself)
  setenv("STUB_SIGNAL", "9", 1);
  w::clear_error();
  const w::start_result res = w::start_command("\"" WINTERACTER_STUB "\" killed");
  // Cleared before the checks, because SetUp does not remove this variable and a later stub would
  // be killed too.
  unsetenv("STUB_SIGNAL");
  EXPECT_TRUE(res.started);
  EXPECT_EQ(res.exit_status, -1);
  EXPECT_EQ(w::error_code(), w::err_start_failed);
}

TEST_F(ProcessStart, ABareNameIsFoundOnAbsolutePathEntriesNeverInTheCurrentFolder) {
  // a same-named program in the current folder, and the real one in a PATH folder
  const fs::path here = folder_ / "cwd";
  const fs::path bin = folder_ / "bin";
  fs::create_directories(here);
  fs::create_directories(bin);
  const fs::path decoy = here / "tess_stub_tool";
  std::ofstream(decoy) << "#!/bin/sh\necho decoy > \"$STUB_RECORD\"\n";
  // The decoy must be executable; otherwise it could fail to run for lack of permission and the
  // lookup rule would go untested.
  fs::permissions(decoy, fs::perms::owner_all);
  fs::copy_file(WINTERACTER_STUB, bin / "tess_stub_tool", fs::copy_options::overwrite_existing);
  fs::current_path(here);

  struct row {
    const char* name;
    std::string path;
    bool started;
  };
  // In a usual PATH search both "." and an empty entry mean the current folder, where the decoy
  // lies. In the second row "." stands before bin, so honouring it would run the decoy first and
  // leave one line instead of two.
  const row rows[] = {
      {"relative and empty entries are skipped", std::string(".:cwd::") , false},
      {"an absolute entry is searched", ".:" + bin.string(), true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    fs::remove(record_);
    setenv("PATH", r.path.c_str(), 1);
    w::clear_error();
    const w::start_result res = w::start_command("tess_stub_tool arg");
    EXPECT_EQ(res.started, r.started);
    if (r.started) {
      const auto got = lines_of(record_);
      // This stops the test before the two elements are indexed, as a short record would make
      // those reads run past the end.
      ASSERT_EQ(got.size(), 2u);
      EXPECT_EQ(got[0], here.string());  // the child runs in our folder
      EXPECT_EQ(got[1], "arg");
    } else {
      EXPECT_FALSE(fs::exists(record_)) << "the decoy in the current folder ran";
      EXPECT_EQ(w::error_code(), w::err_start_failed);
    }
  }
  // a name with a folder is started as named, even a relative one
  setenv("PATH", "", 1);
  fs::remove(record_);
  // With PATH empty only the folder in the name can lead to the program, so the decoy that was
  // refused above is now the right one to run.
  EXPECT_TRUE(w::start_command("./tess_stub_tool").started);
  EXPECT_EQ(lines_of(record_), std::vector<std::string>{"decoy"});
}

TEST_F(ProcessStart, HelpRunsTheRegisteredBrowserWithThePageLast) {
  const std::string stub = WINTERACTER_STUB;
  w::set_browser("\"" + stub + "\" --new-window");
  ASSERT_TRUE(w::show_help("/suite/docs/gmapsyn.htm"));
  // the browser is not waited for
  for (int i = 0; i < 50 && lines_of(record_).size() < 3; ++i) usleep(20000);
  // The loop above polls for the third line for at most 50 times 20 ms, about one second, because
  // show_help returns before the browser has written its record.
  EXPECT_EQ(lines_of(record_), (std::vector<std::string>{folder_.string(), "--new-window",
                                                          "/suite/docs/gmapsyn.htm"}));
  // a browser that cannot start is reported
  w::set_browser("/nonexistent/browser");
  EXPECT_FALSE(w::show_help("page.htm"));
  EXPECT_THAT(w::headless::transcript().back(), ::testing::HasSubstr("exit_button"));
}

}  // namespace
