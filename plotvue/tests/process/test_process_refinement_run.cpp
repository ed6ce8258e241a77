// Command 94 from the headless plotting program on a copy of examples/corundum: the
// refinement program itself runs (the console build in its console window, or the
// windowed build answering its own script), the hub waits, then plots corundum.prf.
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_test_support.h"
#include "process_support.h"

using process_test::joined;
using process_test::last_recording;
using process_test::masked;
using process_test::plotvue_in;
using process_test::run;

namespace {

class RefinementRun : public plotvue_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    const std::string example = std::string(EXAMPLES_DIR) + "/../corundum/";
    for (const char* f : {"corundum.pcr", "corundum.dat"}) write_file(std::string("run/") + f, read_file(example + f));
  }
  // The example's settings with the refinement program of this kind.
  void settings(const std::string& program, const std::string& kind) {
    const std::string set = read_file(std::string(EXAMPLES_DIR) + "/plotvue.set");
    write_file("run/plotvue.set",
               std::regex_replace(set, std::regex("Pravon = wpravon .*Windows version"),
                                  "Pravon = " + program + "  ! Pravon program  !  " + kind));
  }
  // 94 on corundum.pcr; the transcript.
  std::string run_94(const std::string& environment = "") {
    write_file("run/steps.script", "command 94\nfile \"" + (dir_ / "run/corundum.pcr").string() + "\"\n");
    EXPECT_EQ(run(environment + plotvue_in((dir_ / "run").string(), "", "steps.script")), 0) << read_file("run/out.txt");
    return read_file("run/transcript.txt");
  }
  // The lines of the run: the dialog, the start and wait, the boxes, the profile read.
  static std::string run_lines(const std::string& transcript) {
    std::string out;
    for (const std::string& l : process_test::lines_of(transcript))
      if (l.starts_with("rw_control 94") || l.starts_with("get_open_file_name") || l.starts_with("spawn") ||
          l.starts_with("wait_for_child") || l.starts_with("message_box") || l.starts_with("  -> ended") ||
          l.starts_with("console ") || l.starts_with("dialog_box modeless"))
        out += l + "\n";
    return out;
  }
};

// The console build: its output in the console window, the wait, the plot of the profile
// it wrote, the same plot as the profile read from the command line.
TEST_F(RefinementRun, TheConsoleBuildRunsAndItsProfileIsPlotted) {
  settings(PRAVON_BINARY, "DOS version");
  write_file("run/pravon.dir", "");  // where the refinement program's folder file lives
  const std::string t = run_94();
  const std::string folder = (dir_ / "run").string();
  const std::string lines = masked(masked(run_lines(t), PRAVON_BINARY, "<pravon>"), folder, "<run>");
  plotvue_test::expect_golden("refinement_run_console.txt", lines);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "run/corundum.prf"));
  // The refinement program's own output, in its console window.
  EXPECT_NE(t.find(" \" => PCR  File  : corundum\"\n"), std::string::npos);
  EXPECT_EQ(read_file("run/pravon.dir"), folder + "/\ncorundum\n");
  const auto ops = last_recording(t);
  ASSERT_FALSE(ops.empty());
  plotvue_test::expect_golden("corundum_profile_plot.txt", masked(masked(joined(ops), folder + "/", "<run>/"), folder, "<run>"));
}

// The windowed build answering its own script (REALWIN_CHILD_SCRIPT, as the README's
// answers), while the hub's script and transcript stay the hub's; it leaves pravon.dir,
// through which the hub finds and plots the profile.
TEST_F(RefinementRun, TheWindowedBuildRunsOnItsOwnScript) {
  settings(WPRAVON_BINARY, "Windows version");
  write_file("run/answers", "dialog 7\ndialog 7\nmessage_box 1\n");
  write_file("run/steps.script", "command 94\nmessage_box 1\nfile \"" + (dir_ / "run/corundum.pcr").string() + "\"\n");
  ASSERT_EQ(run("export REALWIN_CHILD_SCRIPT=answers REALWIN_CHILD_TRANSCRIPT=child.txt; " +
                plotvue_in((dir_ / "run").string(), "", "steps.script")),
            0)
      << read_file("run/out.txt");
  const std::string t = read_file("run/transcript.txt");
  const std::string child = read_file("run/child.txt");
  EXPECT_NE(t.find("message_box \"No PRAVON environment variable has been defined:\""), std::string::npos);
  EXPECT_NE(t.find("wait_for_child "), std::string::npos);
  EXPECT_NE(t.find("  -> ended 0"), std::string::npos) << child;
  EXPECT_NE(child.find("initialize_realwin headless"), std::string::npos);
  EXPECT_EQ(child.find("script error"), std::string::npos) << child;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "run/pravon.dir"));
  const auto ops = last_recording(t);
  ASSERT_FALSE(ops.empty());
  const std::string folder = (dir_ / "run").string();
  plotvue_test::expect_golden("corundum_profile_plot.txt", masked(masked(joined(ops), folder + "/", "<run>/"), folder, "<run>"));
}

}  // namespace
