// The console program as a process on a terminal: tmux gives it a terminal on
// which the test types the replies; what it writes on standard output (and in
// its log) is compared with golden transcripts, dates and times normalised.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "pravon_test_support.h"

extern char** environ;

namespace {

using namespace pravon_test;

// Runs a program (no shell, its output discarded) and returns its exit status.
int run_argv(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, args[0], &quiet, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (started != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool have_tmux() { return run_argv({"tmux", "-V"}) == 0; }

// One program run in a tmux session of its own.
class terminal_run {
 public:
  terminal_run(const fs::path& dir, std::vector<std::string> env, std::vector<std::string> args)
      : dir_(dir), socket_("pravon-test-" + std::to_string(getpid())) {
    std::vector<std::string> argv = {"tmux", "-L", socket_, "new-session", "-d", "-s", "main", "-x", "200",
                                     "-y", "50", "-c", dir.string(), "/bin/sh", "-c",
                                     "\"$0\" \"$@\" > out.txt 2> err.txt; echo $? > rc.txt", "/usr/bin/env"};
    for (auto& e : env) argv.push_back(e);
    argv.push_back(PRAVON_BINARY);
    for (auto& a : args) argv.push_back(a);
    fs::remove(dir / "rc.txt");
    started_ = run_argv(argv) == 0;
  }
  ~terminal_run() { run_argv({"tmux", "-L", socket_, "kill-server"}); }

  // Types a line on the program's terminal.
  void type(const std::string& line) {
    if (!line.empty()) run_argv({"tmux", "-L", socket_, "send-keys", "-t", "main", "-l", line});
    run_argv({"tmux", "-L", socket_, "send-keys", "-t", "main", "Enter"});
  }
  // Waits for the end of the program; false after 20 s.
  bool finished() {
    for (int k = 0; k < 400; ++k) {
      if (fs::exists(dir_ / "rc.txt") && !read_file(dir_ / "rc.txt").empty()) return started_;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string exit_status() { return read_file(dir_ / "rc.txt"); }

 private:
  fs::path dir_;
  std::string socket_;
  bool started_ = false;
};


// A transcript of tests/data/pravon/console, normalised as above.
std::vector<std::string> golden(const std::string& name) {
  const std::vector<std::string> lines = file_lines(fs::path(TESS_DATA_DIR) / "pravon" / "console" / (name + ".txt"));
  EXPECT_FALSE(lines.empty()) << "missing golden transcript " << name;
  return lines;
}

class Process : public scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
    write_file("job.pcr", minimal_pcr("Test job"));
    write_file("other.pcr", minimal_pcr("Other job"));
    for (const char* code : {"job", "other"}) write_reflection_file(code);
  }
  // Runs the program with the arguments, types the replies, checks its exit
  // status (0 for a normal end, 1 for a stop) and returns the normalised
  // standard output.
  std::vector<std::string> run(std::vector<std::string> args, std::vector<std::string> replies = {},
                               std::vector<std::string> env = {}, int status = 0) {
    terminal_run t(dir_, std::move(env), std::move(args));
    for (const std::string& r : replies) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      t.type(r);
    }
    EXPECT_TRUE(t.finished()) << "the program did not end";
    EXPECT_EQ(t.exit_status(), std::to_string(status) + "\n");
    EXPECT_EQ(read_file(dir_ / "err.txt"), "");
    return normalised(file_lines(dir_ / "out.txt"));
  }
};

TEST_F(Process, OneArgument) { EXPECT_EQ(run({"job"}), golden("one_argument")); }

TEST_F(Process, CodeWithExtensionAndDataFile) { EXPECT_EQ(run({"job.pcr", "d1.xy"}), golden("code_and_data")); }

TEST_F(Process, ThreeWordsAppendToTheLog) {
  EXPECT_EQ(run({"job", "d1.xy", "runlog"}), golden("log_screen"));
  EXPECT_EQ(run({"job", "d1.xy", "runlog"}), golden("log_screen"));
  std::vector<std::string> twice = golden("log_file");
  // The first run wrote the profile-matching phase back with Irf 2: the
  // second reads its reflections.
  std::vector<std::string> again = twice;
  const auto generating = std::find(again.begin(), again.end(), "    => Generating reflections for pattern:       1");
  ASSERT_NE(generating, again.end());
  *generating = "    => Reading reflections for pattern:       1";
  twice.insert(twice.end(), again.begin(), again.end());
  EXPECT_EQ(normalised(file_lines(dir_ / "runlog.log")), twice);
}

TEST_F(Process, PromptEmptyReply) { EXPECT_EQ(run({}, {""}, {}, 1), golden("prompt_empty")); }

TEST_F(Process, PromptRunAgainThenAnotherJob) {
  // Jobs that name their data file: the prompt gives none.
  write_file("job.pcr", minimal_multi_pcr("Test job", 1));
  write_file("other.pcr", minimal_multi_pcr("Other job", 1));
  EXPECT_EQ(run({}, {"job", "s", "a", "other", ""}), golden("prompt_same_another"));
}

TEST_F(Process, PromptSequentialMode) {
  // The series' own questions follow; no data file exists, so it ends
  // before its runs.
  EXPECT_EQ(run({}, {"cyc", "job", "", "1", "3", "n", "n", "n", "n", ""}), golden("prompt_cyc"));
}

TEST_F(Process, SequentialModeFromTheCommandLine) {
  EXPECT_EQ(run({"cyc", "job", "data.xy", "3", "5", "y"}, {""}), golden("cyc"));
}

TEST_F(Process, ErrorStops) {
  struct stop_case {
    std::string control;  // the control file job.pcr, or empty for the standard one
    std::vector<std::string> args;
    std::vector<std::string> tail;
  };
  const std::vector<std::string> head = golden("stop_head");
  ASSERT_EQ(head.size(), 11u);
  const stop_case cases[] = {
      {"", {"nojob"}, {" => Error opening file: nojob.pcr Unit: 1"}},
      {minimal_pcr("Test job", 1), {"job"}, {" =>Error opening Instrumental Resolution File: job.irf"}},
      {observed_pcr("Test job"),
       {"job"},
       {" => Reading intensity file of pattern  1  job",
        " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=job Unit: 4"}},
      {bad_code_pcr("Test job"),
       {"job"},
       {"    => Generating reflections for pattern:       1", " => W A R N I N G : error after modifying codes!", " => Error during treating the content of the PCR file:",
        " =>                        Error in a code:      5011.00",
        " =>    The maximum number of parameters is:  500", " => Program interrupted"}},
  };
  for (const stop_case& c : cases) {
    write_file("job.pcr", c.control.empty() ? minimal_pcr("Test job") : c.control);
    std::vector<std::string> expected(head.begin(), head.begin() + 8);
    if (!c.control.empty()) expected = head;
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(run(c.args, {}, {}, 1), expected) << c.args[0];
  }
}

TEST_F(Process, ControlFileEndingAfterItsJobLine) {
  write_file("job.pcr", "Title only\n! comment\n   2   7\n");
  std::vector<std::string> expected = golden("stop_head");
  for (const char* l : {" => Error reading the PCR file:", " => Non FATAL End of file !,  logical unit:    1",
                        " => Program interrupted"})
    expected.push_back(l);
  EXPECT_EQ(run({"job"}, {}, {}, 1), expected);
}

}  // namespace
