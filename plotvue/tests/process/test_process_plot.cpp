// The bundled silicon example drawn by the program run as a process: the recording of its
// main window (a golden display list) with the pattern, frame, graduations and legends.
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_test_support.h"
#include "process_support.h"

using process_test::plotvue_in;
using process_test::run;

namespace {

// The display lists of the recordings the transcript shows (their "  | " lines), in order.
std::vector<std::vector<std::string>> recordings(const std::string& transcript) {
  std::vector<std::vector<std::string>> all;
  std::istringstream in(transcript);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("end_autopaint ")) {
      inside = true;
      all.emplace_back();
    } else if (inside && line.starts_with("  | ")) {
      all.back().push_back(line.substr(4));
    } else {
      inside = false;
    }
  }
  return all;
}
std::vector<std::string> last_recording(const std::string& transcript) {
  const auto all = recordings(transcript);
  return all.empty() ? std::vector<std::string>{} : all.back();
}
long count(const std::vector<std::string>& ops, const std::string& prefix) {
  long n = 0;
  for (const auto& op : ops) n += op.starts_with(prefix);
  return n;
}

class ExamplePlot : public plotvue_test::scratch_test {};

TEST_F(ExamplePlot, SiliconPatternWithFrameGraduationsAndLegends) {
  for (const char* f : {"plotvue.set", "si_cu.xy"}) write_file(std::string("run/") + f, read_file(std::string(EXAMPLES_DIR) + "/" + f));
  const std::string command = plotvue_in((dir_ / "run").string(), "si_cu.xy");
  ASSERT_EQ(run(command), 0) << read_file("run/out.txt");
  const std::vector<std::string> ops = last_recording(read_file("run/transcript.txt"));
  ASSERT_FALSE(ops.empty());
  std::string dump;
  for (const auto& op : ops) dump += op + "\n";
  plotvue_test::expect_golden("si_cu_plot.txt", dump);
  // What a reader of the picture looks for: every point, the Greek X legend, the
  // graduation labels of both axes, the frame's four sides.
  auto has = [&](const std::string& text) {
    for (const auto& op : ops)
      if (op.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_EQ(count(ops, "circle "), 5001 + 1);  // the points and the sample beside the file name
  EXPECT_TRUE(has("\"2q (\\xB0)\""));
  EXPECT_TRUE(has("\"Intensity (arb. units)\""));
  for (const char* label : {"\"20\"", "\"70\"", "\"120\"", "\"0\"", "\"12000\""}) EXPECT_TRUE(has(label)) << label;
  EXPECT_TRUE(has("\"si_cu.xy\""));
  for (const char* side : {"line 0.1500 0.1500 0.8500 0.1500", "line 0.8500 0.1500 0.8500 0.8500",
                           "line 0.8500 0.8500 0.1500 0.8500", "line 0.1500 0.8500 0.1500 0.1500"})
    EXPECT_TRUE(has(side)) << side;
}

// The refinement example's data from a copy of its folder: the 2801 points as one line,
// then with the error bars of their σ (command 207), three segments a point.
TEST_F(ExamplePlot, RefinementExampleWithItsErrorBars) {
  write_file("run/plotvue.set", read_file(std::string(EXAMPLES_DIR) + "/plotvue.set"));
  write_file("run/corundum.dat", read_file(std::string(EXAMPLES_DIR) + "/../corundum/corundum.dat"));
  write_file("run/bars.script", "command 207\n");
  const std::string command = plotvue_in((dir_ / "run").string(), "corundum.dat", "bars.script");
  ASSERT_EQ(run(command), 0) << read_file("run/out.txt");
  const auto all = recordings(read_file("run/transcript.txt"));
  ASSERT_GE(all.size(), 2u);
  const auto& plain = all[all.size() - 2];
  const auto& bars = all.back();
  EXPECT_EQ(count(plain, "polyline 2801 "), 1);
  EXPECT_EQ(count(bars, "polyline 2801 "), 1);
  // A bar: a vertical segment centred on a point of the line.
  std::map<std::string, std::vector<double>> points;
  for (const auto& op : bars) {
    if (!op.starts_with("polyline ")) continue;
    std::istringstream in(op.substr(9));
    int n = 0;
    in >> n;
    std::string x;
    double y = 0;
    while (in >> x >> y) points[x].push_back(y);
  }
  long centred = 0;
  for (const auto& op : bars) {
    std::istringstream in(op);
    std::string kind, x0, x1;
    double y0 = 0, y1 = 0;
    if (!(in >> kind >> x0 >> y0 >> x1 >> y1) || kind != "line" || x0 != x1 || y0 == y1) continue;
    for (double y : points[x0]) {
      if (std::fabs((y0 + y1) / 2 - y) <= 1.5e-4) {
        ++centred;
        break;
      }
    }
  }
  EXPECT_EQ(centred, 2801);
  EXPECT_GE(count(bars, "line ") - count(plain, "line "), 3 * 2801);
}

}  // namespace
