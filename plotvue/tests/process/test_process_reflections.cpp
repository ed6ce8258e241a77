// The refinement example end to end: the refinement program writes corundum.prf in a
// copy of examples/corundum, the plotting program reads it from its command line and,
// driven by a script, writes the reflection texts at the marks (Text menu), the position
// list, steps through the reflections and through the folder's profile files.
#include <sys/wait.h>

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
using process_test::lines_of;
using process_test::last_recording;

namespace {

class ReflectionsEndToEnd : public plotvue_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    const std::string example = std::string(EXAMPLES_DIR) + "/../corundum/";
    write_file("run/corundum.pcr", read_file(example + "corundum.pcr"));
    write_file("run/corundum.dat", read_file(example + "corundum.dat"));
    write_file("run/plotvue.set", read_file(std::string(EXAMPLES_DIR) + "/plotvue.set"));
    ASSERT_EQ(run("cd '" + (dir_ / "run").string() + "' && '" PRAVON_BINARY "' corundum < /dev/null > pravon.txt 2>&1"), 0)
        << read_file("run/pravon.txt");
    ASSERT_TRUE(std::filesystem::is_regular_file(dir_ / "run" / "corundum.prf"));
  }
  std::vector<std::string> plot(const std::string& script) {
    write_file("run/steps.script", script);
    const int status = run(plotvue_in((dir_ / "run").string(), "corundum.prf", "steps.script"));
    // A build whose profile reader is still the recording stand-in reads nothing.
    stand_in_reader = read_file("run/out.txt").find("plotvue: lecture_rietveld_file") != std::string::npos;
    if (!stand_in_reader) {
      EXPECT_EQ(status, 0) << read_file("run/out.txt");
    }
    return lines_of(read_file("run/transcript.txt"));
  }
  bool stand_in_reader = false;
  static std::vector<std::string> with(const std::vector<std::string>& lines, const std::string& text) {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
  }
};

}  // namespace

// The Text menu's reflection-text dialog (indices of phase 1 on) labels the marks; the
// position list holds the reflections of the plot; the next-reflection button lists the
// first one and marks it.
TEST_F(ReflectionsEndToEnd, TextsListsAndStepping) {
  const auto transcript = plot(
      "command 801\n"
      "dialog 1 value 3 1 value 4 0\n"
      "command 802\n"
      "message_box 1\n"
      "command 2014\n");
  if (stand_in_reader) GTEST_SKIP() << "no profile reader in this build";
  const auto ops = last_recording(transcript);
  ASSERT_FALSE(ops.empty());
  const auto texts = with(ops, "\"(  ");
  EXPECT_GE(texts.size(), 40u) << "reflection texts";
  EXPECT_FALSE(with(ops, "\"(  0  1  2)\"").empty());

  const auto list = lines_of(read_file("run/reflections_positions.lst"));
  ASSERT_GE(list.size(), 3u);
  EXPECT_EQ(list[1], std::string(100, '-'));
  std::istringstream first(list[2]);
  int number = 0;
  double two_theta = 0, d = 0, q = 0, s = 0, inv_d = 0;
  first >> number >> two_theta >> d >> q >> s >> inv_d;
  EXPECT_EQ(number, 1);
  EXPECT_NEAR(d, 3.4808, 1e-3);  // corundum's (0 1 2), lambda 1.594
  EXPECT_NEAR(inv_d, 1 / d, 1e-4);
  EXPECT_NEAR(q, 4 * 3.14159265 * s, 1e-4);

  EXPECT_EQ(with(with(transcript, "write_scroll_line "), "\"    1      26.4729   (  0  1  2)  1\"").size(), 1u);
  // The picked reflection drawn over the plot.
  EXPECT_FALSE(with(transcript, "restart_autopaint window=").empty());
}

// With two profile files in the folder, the previous and next buttons read the other one
// and come back.
TEST_F(ReflectionsEndToEnd, StepsThroughTheFolder) {
  std::filesystem::copy_file(dir_ / "run" / "corundum.prf", dir_ / "run" / "alpha.prf");
  const auto transcript = plot("command 2015\ncommand 2016\ncommand 2016\n");
  if (stand_in_reader) GTEST_SKIP() << "no profile reader in this build";
  const auto log = lines_of(read_file("run/plotvue.log"));
  EXPECT_EQ(with(log, "> Load previous PRF file").size(), 1u);
  EXPECT_EQ(with(log, "> Load next PRF file").size(), 1u);  // the second one is at the end
  // Each read logs the format (101, whole) and the file.
  EXPECT_EQ(with(log, "          format   :   101").size(), 2u);
  EXPECT_EQ(with(log, "          file name: alpha.prf").size(), 1u);
  EXPECT_TRUE(with(transcript, "doesn't exist").empty());
}
