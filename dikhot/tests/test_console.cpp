// The console driver as a process: on the job files of tests/data/dikhot it
// writes the listing and the solution summary of the golden files, and shows
// the table of solutions; a malformed job is refused with a message.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "dikhot_test_util.h"

extern char** environ;

namespace {

using namespace dikhot_test;
namespace fs = std::filesystem;

// Runs the console driver on one argument; stdout and stderr go to files.
int run_console(const std::string& arg) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string prog = DIKHOT_CONSOLE, a = arg;
  char* argv[] = {prog.data(), a.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same in a child whose address space is held to 4 GB, so that a run
// that reads a device without end stops instead of taking the machine's
// memory (an address sanitizer's shadow needs more: no limit there).
int run_console_bounded(const std::string& arg) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
#ifndef __SANITIZE_ADDRESS__
    const rlimit lim{rlim_t{4} << 30, rlim_t{4} << 30};
    setrlimit(RLIMIT_AS, &lim);
#endif
    const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    std::string prog = DIKHOT_CONSOLE, a = arg;
    char* argv[] = {prog.data(), a.data(), nullptr};
    execve(prog.c_str(), argv, environ);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class golden_run : public ::testing::TestWithParam<const char*> {};

TEST_P(golden_run, WritesTheGoldenListingAndSummary) {
  const std::string name = GetParam();
  fs::copy_file(data_path(name + ".job"), name + ".job", fs::copy_options::overwrite_existing);
  ASSERT_EQ(run_console(name + ".job"), 0) << fortio::trim(read_lines("stderr.txt").empty() ? "" : read_lines("stderr.txt")[0]);
  EXPECT_EQ(read_lines(name + ".ind"), read_lines(data_path("golden/" + name + ".ind")));
  EXPECT_EQ(read_lines(name + ".ucp"), read_lines(data_path("golden/" + name + ".ucp")));
  if (name == "silicon") {
    EXPECT_EQ(read_lines("stdout.txt"), read_lines(data_path("golden/silicon.window")));
  }
}

INSTANTIATE_TEST_SUITE_P(jobs, golden_run, ::testing::Values("silicon", "rutile", "aragonite", "monoclinic", "triclinic",
                                                           "zno_triclinic"));

TEST(console, MalformedJobsAreRefused) {
  struct bad_case {
    const char* text;
    const char* message;
  };
  const bad_case cases[] = {
      {"t\n20 3 1 0 0 0 0 0\n25 25 25 0 2500 90 125\n1.54 0 0 0\n0.03 10\n", "reads 2-theta data only"},
      {"t\n20 2 1 0 0 0 0 0\n25 x 25\n", "line 3 of the job file: \"x\" is not a number"},
      {"t\n20 2 1 0 0 0 0 0\n25 25 25 0 2500 90 125\n1.54 0 0 0\n", "the job file ends before line 5"},
      {"t\n20 2 1 0 0 0 0 0\n25 25 25 0 2500 90 125\n1.54 0 0 0\n0.03 10 0 0.7 0\n", "at most 0.5"},
      {"t\n5 2 1 0 0 0 0 0\n25 25 25 0 2500 90 125\n1.54 0 0 0\n1 10\n28.4 0\n47.3 0.02\n56.1 0.02\n", "positive error"},
      // N below 1 would read line 0 of the searches.
      {"t\n0 2 1 0 0 0 0 0\n25 25 25 0 2500 90 125\n1.54 0 0 0\n0.03 10\n20\n30\n35\n41\n47\n",
       "N = 0: the searches need at least one line"},
      // An error of 6 deg. on a line at 5 deg.: the monoclinic limits would be
      // NaN and the extensions would never end.
      {"t\n5 2 0 0 0 0 1 0\n25 25 25 0 2500 90 125\n1.54 0 0 0\n6.0 10\n5\n8\n10\n12\n14\n",
       "line 1: its error reaches its Q, so the monoclinic search has no finite limit on the cell edges"},
      // Counts and switches beyond the integer range (1.54+598 is 1.54E598).
      {"t\n1.54+598 2 1 0 0 0 0 0\n25 25 25 0 2500 90 125\n1.54 0 0 0\n0.03 10\n20\n30\n35\n",
       "N, the data type and the six system switches must be whole numbers of the integer range"},
      {"t\n20 2 1 0 0 0 0 3E9\n25 25 25 0 2500 90 125\n1.54 0 0 0\n0.03 10\n20\n30\n35\n",
       "N, the data type and the six system switches must be whole numbers"},
      {"t\n3 2 1 0 0 0 0 0\n25 25 25 0 2500 90 125\n1.54 0 0 0\n0.03 10 -5E9 0 0\n20\n30\n35\n",
       "the impurity count and the zero-refinement switch must be whole numbers of the integer range"},
      {"t\n3 2 1 0 0 0 0 0\n25 25 25 0 2500 90 125\n1.54 0 0 0\n0.03 10 0 0 1E30\n20\n30\n35\n",
       "the impurity count and the zero-refinement switch must be whole numbers"},
      // Limits whose step counts leave the integer range, or that are no numbers.
      {"t\n3 2 1 0 0 0 0 0\n1E30 25 25 0 2500 90 125\n1.54 0 0 0\n0.03 10\n20\n30\n35\n",
       "the limits on the cell edges must be numbers below 1.0E8 A"},
      {"t\n3 2 0 1 0 0 0 0\n25 25 25 NaN 2500 90 125\n1.54 0 0 0\n0.03 10\n20\n30\n35\n",
       "the volume limits must be numbers below 1.0E11 A**3"},
      {"t\n3 2 0 1 0 0 0 0\n25 25 25 0 1E20 90 125\n1.54 0 0 0\n0.03 10\n20\n30\n35\n",
       "the volume limits must be numbers below 1.0E11 A**3"},
      {"t\n3 2 0 0 0 0 1 0\n25 25 25 0 2500 90 Inf\n1.54 0 0 0\n0.03 10\n20\n30\n35\n",
       "the beta limits and the wavelength must be numbers"},
      // A line at 1E-4 deg. (d near 1E6 A): the edge steps from d would leave the integers.
      {"t\n3 2 1 0 0 0 0 0\n25 25 25 0 2500 90 125\n1.54 0 0 0\n0.03 10\n1E-4\n30\n35\n",
       "line 1: d and its error reach 1.0E6 A, out of the range of the searches"},
  };
  for (const auto& c : cases) {
    {
      std::ofstream out("bad.job");
      out << c.text;
    }
    EXPECT_EQ(run_console("bad.job"), 1) << c.text;
    const auto err = read_lines("stderr.txt");
    ASSERT_FALSE(err.empty()) << c.text;
    EXPECT_NE(err[0].find(c.message), std::string::npos) << err[0];
  }
  EXPECT_EQ(run_console("no_such.job"), 1);
  EXPECT_NE(read_lines("stderr.txt").at(0).find("cannot open the job file no_such.job"), std::string::npos);
}

// A listing or summary that cannot be written whole (here on a full device)
// fails the run with the file named; the summary is then not read back.
TEST(console, AFullDiskFailsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fs::copy_file(data_path("silicon.job"), "full.job", fs::copy_options::overwrite_existing);
  for (const std::string name : {"full.ind", "full.ucp"}) {
    SCOPED_TRACE(name);
    fs::remove("full.ind");
    fs::remove("full.ucp");
    fs::create_symlink("/dev/full", name);
    EXPECT_EQ(run_console_bounded("full.job"), 1);
    const auto err = read_lines("stderr.txt");
    ASSERT_FALSE(err.empty());
    EXPECT_NE(err[0].find("cannot write " + name + " (write failed on " + name), std::string::npos) << err[0];
    fs::remove(name);
  }
}

}  // namespace
