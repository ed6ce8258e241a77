// The refinement example drawn end to end: the refinement program writes corundum.prf in
// a copy of examples/corundum and the plotting program, started on it headless, records
// the whole profile plot (observed points, calculated curve, difference, reflection
// marks, legends and graduations); the recording is a golden with the folder masked.
// After a sequential run of the same job the toolbar steps through the profile files it
// left in the folder, and after a mouse zoom its window buttons pan and zoom over the
// profile.
#include <sys/wait.h>

#include <algorithm>
#include <iomanip>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_test_support.h"
#include "process_support.h"

using process_test::plotvue_in;
using process_test::run;
using process_test::last_recording;
using process_test::masked;
using process_test::joined;

namespace {

class CorundumProfile : public plotvue_test::scratch_test {
 protected:
  // The plotting program on a file of the run folder, headless, driven by a script; its
  // transcript.
  std::string plot(const std::string& file, const std::string& script) {
    write_file("run/steps.script", script);
    EXPECT_EQ(run(plotvue_in((dir_ / "run").string(), file, "steps.script")), 0) << read_file("run/out.txt");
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
  ASSERT_EQ(run(plotvue_in(folder, "corundum.prf")), 0) << read_file("run/out.txt");
  const auto ops = last_recording(read_file("run/transcript.txt"));
  ASSERT_FALSE(ops.empty()) << read_file("run/out.txt");
  const std::string dump = masked(masked(joined(ops), folder + "/", "<run>/"), folder, "<run>");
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

// The data window a recording shows, read from its graduation labels: the kit writes an X
// label centred under its graduation (half a width of 0.005 a character to the left), at
// 0.87 from the top; a Y label ends at the same place left of the frame and is centred
// 0.015 below its graduation.  Two labels of an axis give its linear map.
struct shown {
  double left = 0, right = 0, bottom = 0, top = 0;
  double highest_point = 0;  // the Y of the highest observed point drawn
};
std::vector<shown> windows_of(const std::string& transcript) {
  std::vector<shown> all;
  std::vector<std::pair<double, double>> x_labels, y_labels;  // (fraction, value)
  double highest = 1;
  const auto finish = [&] {
    if (x_labels.size() < 2 || y_labels.size() < 2) return;
    const auto map = [](const std::vector<std::pair<double, double>>& l, double f) {
      const auto& [f0, v0] = l.front();
      const auto& [f1, v1] = l.back();
      return v0 + (f - f0) * (v1 - v0) / (f1 - f0);
    };
    all.push_back({map(x_labels, 0.15), map(x_labels, 0.85), map(y_labels, 0.85), map(y_labels, 0.15), map(y_labels, highest)});
  };
  std::istringstream in(transcript);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("end_autopaint ")) {
      inside = true;
      x_labels.clear(), y_labels.clear(), highest = 1;
    } else if (inside && line.starts_with("  | ")) {
      std::istringstream op(line.substr(4));
      std::string kind, colour, background, text;
      double x = 0, y = 0;
      if (!(op >> kind >> x >> y)) continue;
      if (kind == "circle" && x <= 0.85) highest = std::min(highest, y);
      if (kind != "text" || !(op >> colour >> background >> std::quoted(text)) || text.empty()) continue;
      char* end = nullptr;
      const double v = std::strtod(text.c_str(), &end);
      if (*end) continue;
      if (y == 0.87) x_labels.emplace_back(x + 0.005 * text.size(), v);
      else if (x < 0.15) y_labels.emplace_back(y + 0.015, v);
    } else {
      if (inside) finish();
      inside = false;
    }
  }
  if (inside) finish();
  return all;
}

// A rectangle drawn with the mouse zooms in; each window button then moves or resizes the
// window the way its arrow shows.
TEST_F(CorundumProfile, WindowButtonsPanAndZoom) {
  const std::vector<int> presses = {2005, 2002, 2003, 2006, 2001, 2004, 2007, 2008, 2009, 2011, 2012, 2010};
  std::string script = "rubber_band 384 205 896 819\n";  // a rectangle over the middle of the frame
  for (int c : presses) script += "command " + std::to_string(c) + "\n";
  const auto w = windows_of(plot("corundum.prf", script));
  ASSERT_GE(w.size(), presses.size() + 2) << "the whole plot, the zoom and a recording a press";
  const shown whole = w[w.size() - presses.size() - 2], zoom = w[w.size() - presses.size() - 1];
  const auto after = [&](int c) {
    return w[w.size() - presses.size() + static_cast<std::size_t>(std::find(presses.begin(), presses.end(), c) - presses.begin())];
  };
  const auto width = [](const shown& s) { return s.right - s.left; };
  std::ostringstream trace;
  for (const auto& s : w) trace << "[" << s.left << " " << s.right << " " << s.bottom << " " << s.top << "] ";
  SCOPED_TRACE(trace.str());
  const double first_point = 10, last_point = 150;  // the data's 2θ range
  EXPECT_LE(whole.left, first_point);
  EXPECT_GE(whole.right, last_point);
  EXPECT_LT(width(zoom), width(whole));                       // the mouse zoomed in
  EXPECT_LT(zoom.top, whole.top);
  EXPECT_LT(width(after(2005)), width(zoom));                 // narrower
  EXPECT_LT(after(2002).left, after(2005).left);              // to the left
  EXPECT_GT(after(2003).left, after(2002).left);              // back to the right
  EXPECT_GT(width(after(2006)), width(after(2003)));          // wider
  EXPECT_LE(after(2001).left, first_point);                   // from the start
  EXPECT_LT(after(2001).right, last_point);
  EXPECT_GE(after(2004).right, last_point);                   // to the end
  EXPECT_GT(after(2004).left, first_point);
  EXPECT_LE(after(2007).left, first_point);                   // the whole range
  EXPECT_GE(after(2007).right, last_point);
  for (int c : {2008, 2009, 2011, 2012, 2010}) {               // the Y buttons keep the X window
    EXPECT_DOUBLE_EQ(after(c).left, after(2007).left) << c;
    EXPECT_DOUBLE_EQ(after(c).right, after(2007).right) << c;
  }
  EXPECT_LT(after(2008).top, after(2007).top);                // the top lowered
  EXPECT_GT(after(2009).top, after(2008).top);                // raised
  EXPECT_GT(after(2011).bottom, after(2009).bottom);          // both up
  EXPECT_LT(after(2012).bottom, after(2011).bottom);          // both down
  EXPECT_GE(after(2010).top, whole.highest_point * 0.999);    // fitted to the data: the highest point in
  EXPECT_LE(after(2010).top, whole.top);
}

}  // namespace
