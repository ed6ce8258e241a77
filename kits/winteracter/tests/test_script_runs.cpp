// The demo run as a process on the scripted headless backend: its transcript equals the
// golden wherever and whenever it runs, and script errors end a run with status 3 naming
// the error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "winteracter_headless.h"

using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// Runs the demo as a child process through the shell and compares what it leaves behind: the exit
// status, the transcript demo.txt and the error output in errors.txt. run_demo builds the command,
// runs it in the given folder and gathers the three into a run_result for the tests to check. Each
// run has its own folder, so no run reads the files of another.
std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that cannot be opened reads as an empty text, not as a failure.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct run_result {
  int status = -1;
  std::string transcript, errors;
};

// Runs the demo in a folder with a script; env gives more variables ("A=1 B=2").
run_result run_demo(const fs::path& folder, const std::string& script_file, const std::string& env = "") {
  fs::create_directories(folder);
  // The cd comes first, so demo.txt, errors.txt and a relative script path are all taken from
  // folder. Paths stand in single quotes because of blanks as in "run one", and must not hold a
  // single quote themselves; env stays unquoted so that the shell splits it into separate
  // variables.
  const std::string cmd = "cd '" + folder.string() + "' && env WINTERACTER_BACKEND=headless " + env +
                          " WINTERACTER_SCRIPT='" + script_file +
                          "' WINTERACTER_TRANSCRIPT=demo.txt '" WINTERACTER_DEMO "' 2> errors.txt";
  const int rc = std::system(cmd.c_str());
  run_result r;
  // system returns a wait status, not the exit code, so a 3 has to be unpacked; -1 stands for a
  // shell that did not exit normally.
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.transcript = file_text(folder / "demo.txt");
  r.errors = file_text(folder / "errors.txt");
  return r;
}

TEST(DemoRun, TranscriptEqualsTheGoldenInTwoFoldersWithTwoClocks) {
  const std::string golden = file_text(fs::path(TESS_DATA_DIR) / "winteracter" / "demo.txt");
  // A missing golden reads as empty and would equal an empty transcript.
  ASSERT_FALSE(golden.empty());
  const run_result a = run_demo(fs::current_path() / "run one", WINTERACTER_DEMO_SCRIPT, "TZ=UTC");
  // Kiritimati is 14 hours ahead of UTC, so a local time or, for much of the day, a date that
  // slipped into the transcript would differ between the runs.
  const run_result b = run_demo(fs::current_path() / "deeper" / "run two", WINTERACTER_DEMO_SCRIPT,
                                "TZ=Pacific/Kiritimati");
  EXPECT_EQ(a.status, 0) << a.errors;
  EXPECT_EQ(b.status, 0) << b.errors;
  EXPECT_EQ(a.transcript, golden);
  EXPECT_EQ(b.transcript, golden);
}

TEST(DemoRun, ScriptErrorsEndTheRunWithStatusThreeNamingThem) {
  struct row {
    const char* name;
    const char* script;
    const char* error;
  };
  const row rows[] = {
      {"unreadable line", "command 40016\nbox 1\nfrobnicate 3\n", "cannot read script line 3"},
      {"answer fitting no call", "file \"x.inp\"\n", "file (script line 1) answers no call"},
      {"answer of the wrong kind", "command 40016\nfile \"x.inp\"\n",
       "file (script line 2) does not answer a message box"},
      {"entries left over", "command 40007\nbox 1\ncommand 40016\n",
       "1 script entries left over, first command (script line 3)"},
  };
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const fs::path folder = fs::current_path() / ("error" + std::to_string(++n));
    fs::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the demo opens it.
    std::ofstream(folder / "bad.script") << r.script;
    const run_result res = run_demo(folder, (folder / "bad.script").string());
    EXPECT_EQ(res.status, winteracter::headless::script_error_exit_status);
    EXPECT_THAT(res.errors, HasSubstr(r.error));
    EXPECT_THAT(res.transcript, HasSubstr(std::string("script error: ") + r.error));
  }
}

TEST(DemoRun, AnUnreadableScriptFileEndsTheRun) {
  const run_result res = run_demo(fs::current_path() / "missing", "/nonexistent/demo.script");
  EXPECT_EQ(res.status, winteracter::headless::script_error_exit_status);
  EXPECT_THAT(res.errors, HasSubstr("cannot read the script file"));
}

}  // namespace
