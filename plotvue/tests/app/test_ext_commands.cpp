// The External applications commands that start programs themselves: what each starts,
// with which arguments, in which folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot_fixture.h"

namespace {

namespace hl = realwin::headless;
using plotvue_params::pv;
using ::testing::ElementsAre;

class ExtCommands : public plot_test::plot_fixture {
 protected:
  static std::vector<std::string> starts() {
    std::vector<std::string> out;
    for (const std::string& l : hl::transcript())
      if (l.starts_with("spawn")) out.push_back(l);
    return out;
  }
};

// 91 a terminal and 92 the file browser in the working folder (a folder with blanks stays
// one argument), 912-914 the suite's front ends from their settings records.
TEST_F(ExtCommands, EachCommandStartsItsProgram) {
  hl::settings().spawn_processes = false;
  pv.data_directory = "/data/my runs/";
  pv.tabedit = {"/opt/suite/tabedit", "Windows version", 0};
  pv.gvalenzo = {"/opt/suite/gvalenzo", "Windows version", 0};
  pv.gmapsyn = {"/opt/suite/gmapsyn", "DOS version", 0};
  struct row {
    int command;
    std::string start;  // the end of the start line
  };
  const row rows[] = {
      {91, "x-terminal-emulator\" folder=\"/data/my runs/\""},
      {92, "xdg-open \\\"/data/my runs/\\\"\""},
      {912, "\"/opt/suite/tabedit\" folder=\"/data/my runs/\""},
      {913, "\"/opt/suite/gvalenzo\" folder=\"/data/my runs/\""},
      {914, "\"/opt/suite/gmapsyn\" folder=\"/data/my runs/\" title=\"gmapsyn\""},
  };
  for (const row& r : rows) {
    hl::clear_transcript();
    EXPECT_TRUE(plot_test::call(r.command));
    const auto s = starts();
    ASSERT_EQ(s.size(), 1u) << r.command;
    EXPECT_TRUE(s[0].ends_with(r.start)) << s[0];
  }
}

// 922: a calculator of the desktop when PATH has one, else the message.
TEST_F(ExtCommands, TheCalculatorOrTheMessage) {
  hl::settings().spawn_processes = false;
  write_file("bin/xcalc", "#!/bin/sh\n");
  std::filesystem::permissions(dir_ / "bin/xcalc", std::filesystem::perms::owner_all);
  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir_ / "bin").c_str(), 1);
  plot_test::call(922);
  setenv("PATH", "/nonexistent", 1);
  plot_test::call(922);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_THAT(starts(), ElementsAre("spawn \"bin/xcalc\""));
  EXPECT_EQ(plotvue_test::transcript_lines_with("! No calculator program found on this system !").size(), 1u);
}

// 94 keeps the control file chosen last across its reset and runs the refinement: the
// dialog opens on it.
TEST_F(ExtCommands, TheRefinementRunKeepsTheLastControlFile) {
  pv.file_type.PCR = "last.pcr";
  pv.Npat = 1;
  hl::script().cancel();
  EXPECT_TRUE(plot_test::call(94));
  EXPECT_EQ(pv.Npat, 0);  // reset
  EXPECT_EQ(pv.file_type.PCR, "last.pcr");
  EXPECT_EQ(plotvue_test::transcript_lines_with("get_open_file_name \"Select PRAVON input file\"").size(), 1u);
  EXPECT_EQ(plotvue_test::transcript_lines_with("file=\"last.pcr\"").size(), 1u);
}

}  // namespace
