// The refinement example drawn end to end: the refinement program writes corundum.prf in
// a copy of examples/corundum and the plotting program, started on it headless, records
// the whole profile plot (observed points, calculated curve, difference, reflection
// marks, legends and graduations); the recording is a golden with the folder masked.
// After a sequential run of the same job the toolbar steps through the profile files it
// left in the folder.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_test_support.h"

namespace {

int run(const std::string& command) {
  const int st = std::system(command.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The display list of the last recording of the transcript (its "  | " lines).
std::vector<std::string> last_recording(const std::string& transcript) {
  std::vector<std::string> last, current;
  std::istringstream in(transcript);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("end_autopaint ")) {
      inside = true;
      current.clear();
    } else if (inside && line.starts_with("  | ")) {
      current.push_back(line.substr(4));
    } else {
      if (inside && !current.empty()) last = current;
      inside = false;
    }
  }
  return inside && !current.empty() ? current : last;
}

// Every occurrence of from in text replaced by to.
std::string masked(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; !from.empty() && (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

class CorundumProfile : public plotvue_test::scratch_test {
 protected:
  // The plotting program on a file of the run folder, headless, driven by a script; its
  // transcript.
  std::string plot(const std::string& file, const std::string& script) {
    write_file("run/steps.script", script);
    const std::string command = "cd '" + (dir_ / "run").string() +
                                "' && PLOTVUE=\"$PWD\" REALWIN_BACKEND=headless REALWIN_TRANSCRIPT=transcript.txt "
                                "REALWIN_SCRIPT=steps.script '" PLOTVUE_BINARY "' " + file + " > out.txt 2>&1";
    EXPECT_EQ(run(command), 0) << read_file("run/out.txt");
    return read_file("run/transcript.txt");
  }
  void SetUp() override {
    scratch_test::SetUp();
    const std::string example = std::string(EXAMPLES_DIR) + "/../corundum/";
    for (const char* f : {"corundum.pcr", "corundum.dat"}) write_file(std::string("run/") + f, read_file(example + f));
    write_file("run/plotvue.set", read_file(std::string(EXAMPLES_DIR) + "/plotvue.set"));
    ASSERT_EQ(run("cd '" + (dir_ / "run").string() + "' && '" PRAVON_BINARY "' corundum < /dev/null > pravon.txt 2>&1"), 0)
        << read_file("run/pravon.txt");
  }
};

TEST_F(CorundumProfile, WholePlotAgainstItsGolden) {
  const std::string folder = (dir_ / "run").string();
  ASSERT_EQ(run("cd '" + folder +
                "' && PLOTVUE=\"$PWD\" REALWIN_BACKEND=headless REALWIN_TRANSCRIPT=transcript.txt '" PLOTVUE_BINARY
                "' corundum.prf > out.txt 2>&1"),
            0)
      << read_file("run/out.txt");
  const auto ops = last_recording(read_file("run/transcript.txt"));
  ASSERT_FALSE(ops.empty()) << read_file("run/out.txt");
  std::string dump;
  for (const auto& op : ops) dump += op + "\n";
  dump = masked(masked(dump, folder + "/", "<run>/"), folder, "<run>");
  plotvue_test::expect_golden("corundum_profile_plot.txt", dump);

  // What a reader of the plot looks for, whatever the golden holds.
  const auto has = [&](const std::string& text) {
    for (const auto& op : ops)
      if (op.find(text) != std::string::npos) return true;
    return false;
  };
  const auto count = [&](const std::string& prefix) {
    long n = 0;
    for (const auto& op : ops) n += op.starts_with(prefix);
    return n;
  };
  EXPECT_TRUE(has("corundum.prf")) << "file name";
  EXPECT_TRUE(has("\"2q (\\xB0)\"")) << "X legend";
  EXPECT_GE(count("polyline "), 2) << "calculated and difference curves";
  EXPECT_GE(count("line "), 40) << "reflection marks and frame";
  EXPECT_EQ(dump.find(folder), std::string::npos);
}

// The README's sequential run: three numbered copies of the data refined one after the
// other leave cor1.prf ... cor3.prf (beside corundum.prf); from cor1.prf the next button
// reads cor2 then cor3, the previous one goes back to cor2.
TEST_F(CorundumProfile, StepsThroughTheFilesOfASequentialRun) {
  for (int n = 1; n <= 3; ++n)
    write_file("run/cor" + std::to_string(n) + ".dat", read_file("run/corundum.dat"));
  ASSERT_EQ(run("cd '" + (dir_ / "run").string() + "' && '" PRAVON_BINARY "' cyc corundum cor 1 3 y < /dev/null > seq.txt 2>&1"), 0)
      << read_file("run/seq.txt");
  for (int n = 1; n <= 3; ++n)
    ASSERT_TRUE(std::filesystem::is_regular_file(dir_ / "run" / ("cor" + std::to_string(n) + ".prf"))) << n;
  plot("cor1.prf", "command 2016\ncommand 2016\ncommand 2015\n");
  std::vector<std::string> read;
  std::istringstream log(read_file("run/plotvue.log"));
  for (std::string line; std::getline(log, line);)
    if (const auto at = line.find("file name: "); at != std::string::npos) read.push_back(line.substr(at + 11));
  // The file of the command line is read before the log is open.
  EXPECT_EQ(read, (std::vector<std::string>{"cor2.prf", "cor3.prf", "cor2.prf"}));
}

}  // namespace
