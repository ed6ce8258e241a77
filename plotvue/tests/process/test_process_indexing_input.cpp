// The indexing input the plotting program writes for the silicon peak list (the golden of
// the app tests, which the writer must match) is read and indexed by the indexing program
// as a process: cubic, a = 5.431 A.
#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "plotvue_test_support.h"

namespace {

class IndexingInput : public plotvue_test::scratch_test {};

TEST_F(IndexingInput, SiliconPeakListIsIndexedCubic) {
  write_file("si_cu.zuz04", read_file(std::string(PLOTVUE_DATA) + "/index/si_cu.zuz04"));
  write_file("answers.txt", "dialog 7 press 3\ndialog 0 press 3\n");
  const std::string command = "cd '" + dir_.string() + "' && REALWIN_BACKEND=headless REALWIN_SCRIPT=answers.txt '" +
                              std::string(WDIKHOT04) + "' si_cu.zuz04 > out.txt 2>&1";
  const int st = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(st));
  ASSERT_EQ(WEXITSTATUS(st), 0) << read_file("out.txt");
  const std::string listing = read_file("si_cu.ind");
  const std::size_t cubic = listing.find("SEARCH OF CUBIC SOLUTION(S)");
  ASSERT_NE(cubic, std::string::npos) << listing;
  std::smatch m;
  const std::string after = listing.substr(cubic);
  ASSERT_TRUE(std::regex_search(after, m, std::regex("DIRECT PARAMETERS :\\s+A=\\s+([0-9.]+)"))) << after;
  EXPECT_NEAR(std::stod(m[1]), 5.431, 0.002);
}

}  // namespace
