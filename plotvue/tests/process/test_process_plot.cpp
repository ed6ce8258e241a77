// The bundled silicon example drawn by the program run as a process: the recording of its
// main window (a golden display list) with the pattern, frame, graduations and legends.
#include <sys/wait.h>

#include <cstdlib>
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

// The display list of the last recording the transcript shows (its "  | " lines).
std::vector<std::string> last_recording(const std::string& transcript) {
  std::vector<std::string> lines, recording;
  std::istringstream in(transcript);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("end_autopaint ")) {
      inside = true;
      recording.clear();
    } else if (inside && line.starts_with("  | ")) {
      recording.push_back(line.substr(4));
    } else {
      inside = false;
    }
  }
  return recording;
}

class ExamplePlot : public plotvue_test::scratch_test {};

TEST_F(ExamplePlot, SiliconPatternWithFrameGraduationsAndLegends) {
  for (const char* f : {"plotvue.set", "si_cu.xy"}) write_file(std::string("run/") + f, read_file(std::string(EXAMPLES_DIR) + "/" + f));
  const std::string command = "cd '" + (dir_ / "run").string() +
                              "' && PLOTVUE=\"$PWD\" REALWIN_BACKEND=headless REALWIN_TRANSCRIPT=transcript.txt '" PLOTVUE_BINARY
                              "' si_cu.xy > out.txt 2>&1";
  ASSERT_EQ(run(command), 0) << read_file("run/out.txt");
  const std::vector<std::string> ops = last_recording(read_file("run/transcript.txt"));
  ASSERT_FALSE(ops.empty());
  std::string dump;
  for (const auto& op : ops) dump += op + "\n";
  plotvue_test::expect_golden("si_cu_plot.txt", dump);
  // What a reader of the picture looks for: every point, the Greek X legend, the
  // graduation labels of both axes, the frame's four sides.
  auto count = [&](const std::string& prefix) {
    long n = 0;
    for (const auto& op : ops) n += op.starts_with(prefix);
    return n;
  };
  auto has = [&](const std::string& text) {
    for (const auto& op : ops)
      if (op.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_EQ(count("circle "), 5001 + 1);  // the points and the sample beside the file name
  EXPECT_TRUE(has("\"2q (\\xB0)\""));
  EXPECT_TRUE(has("\"Intensity (arb. units)\""));
  for (const char* label : {"\"20\"", "\"70\"", "\"120\"", "\"0\"", "\"12000\""}) EXPECT_TRUE(has(label)) << label;
  EXPECT_TRUE(has("\"si_cu.xy\""));
  for (const char* side : {"line 0.1500 0.1500 0.8500 0.1500", "line 0.8500 0.1500 0.8500 0.8500",
                           "line 0.8500 0.8500 0.1500 0.8500", "line 0.1500 0.8500 0.1500 0.1500"})
    EXPECT_TRUE(has(side)) << side;
}

}  // namespace
