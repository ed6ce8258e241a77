// The silicon example exported through the program's own menus, as a user would: the XY,
// INSTRM=0 and multi-column files of a scripted headless run.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_test_support.h"
#include "process_support.h"

using process_test::plotvue_in;
using process_test::run;

namespace {

// A file that cannot be opened gives an empty list, not an error, so callers assert the size
// before they index into the result.
std::vector<std::string> file_lines(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace

class ExampleExports : public plotvue_test::scratch_test {};

TEST_F(ExampleExports, SiliconPatternThroughTheFileMenu) {
  write_file("run/plotvue.set", read_file(std::string(EXAMPLES_DIR) + "/plotvue.set"));
  write_file("run/si_cu.xy", read_file(std::string(EXAMPLES_DIR) + "/si_cu.xy"));
  const std::string run_dir = (dir_ / "run").string();
  // The answers are taken in the order the program asks, so each must stay after its command. The
  // first dialog is given a range of 30 to 30.5, the next two are accepted as offered, and only
  // the last export is asked for a file name.
  write_file("run/exports.script",
             "command 1132\n"
             "dialog 1 text 2 \"30\" text 4 \"30.5\"\n"
             "message_box 1\n"
             "command 1133\n"
             "dialog 1\n"
             "message_box 1\n"
             "command 1131\n"
             "dialog 1\n"
             "file \"" + run_dir + "/columns\"\n"
             "message_box 1\n");
  const std::string command = plotvue_in(run_dir, "si_cu.xy", "exports.script");
  ASSERT_EQ(run(command), 0) << read_file("run/out.txt") << read_file("run/transcript.txt");
  const auto transcript = read_file("run/transcript.txt");
  EXPECT_NE(transcript.find("\" The si_cu_xy.XY has been created: it contains    26 points\""), std::string::npos);
  EXPECT_NE(transcript.find("\" The si_cu_INSTRM0.dat has been created: it contains  5001 points\""), std::string::npos);
  EXPECT_NE(transcript.find("\" The multicolumns columns.XYN file has been created\""), std::string::npos);

  const auto xy = file_lines(dir_ / "run/si_cu_xy.XY");
  // From 30 to 30.5 in steps of 0.02 is 25 intervals, hence 26 points, one a line with no header.
  // The assertion also guards front() and back(), which are undefined on an empty vector.
  ASSERT_EQ(xy.size(), 26u);
  EXPECT_EQ(xy.front().substr(0, 11), "    30.0000");
  EXPECT_EQ(xy.back().substr(0, 11), "    30.5000");

  // The offered range and step are the data's own.
  const auto instrm = file_lines(dir_ / "run/si_cu_INSTRM0.dat");
  // Six header lines, then the intensities ten to a line: 5001 points fill 500 lines and leave one
  // value on the 501st.
  ASSERT_EQ(instrm.size(), 6u + 501u);
  EXPECT_EQ(instrm[5], "      20.000000       0.020000     120.000000");
  EXPECT_EQ(instrm[6].substr(0, 8), "      48");  // the first node

  const auto columns = file_lines(dir_ / "run/columns.XYN");
  // Five header lines, then one line a point, so index 5 is the first point: the same 48 at 20
  // degrees that opens the INSTRM=0 data.
  ASSERT_EQ(columns.size(), 5u + 5001u);
  EXPECT_EQ(columns[0], "! XY file created by Plotvue");
  EXPECT_EQ(columns[5], "        20.00000        48.00000");
}
