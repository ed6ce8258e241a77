// The bundled search script on the silicon example, run by the program as a process: the
// peak search with Cu doublets writes peak.aps at silicon's Ka1 Bragg positions, then
// the background is subtracted through the automatic background points.
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_test_support.h"
#include "process_support.h"

using process_test::plotvue_in;
using process_test::run;

namespace {

class ExampleSearch : public plotvue_test::scratch_test {};

TEST_F(ExampleSearch, PeaksAtTheBraggPositionsAndBackgroundSubtracted) {
  for (const char* f : {"plotvue.set", "si_cu.xy", "search.script"})
    write_file(std::string("run/") + f, read_file(std::string(EXAMPLES_DIR) + "/" + f));
  const std::string command = plotvue_in((dir_ / "run").string(), "si_cu.xy", "search.script");
  ASSERT_EQ(run(command), 0) << read_file("run/out.txt");
  // Silicon's Ka1 reflections in range that are not extinct (gemmi, a = 5.43102 A).
  const std::vector<double> bragg = {28.44196, 47.30204, 56.12151, 69.12889, 76.37496,
                                     88.02862, 94.95076, 106.70632, 114.08969};
  std::istringstream aps(read_file("run/peak.aps"));
  std::string line;
  std::getline(aps, line);
  EXPECT_EQ(line, "! si_cu.xy");
  std::getline(aps, line);
  std::vector<double> found;
  while (std::getline(aps, line)) found.push_back(std::stod(line.substr(0, 15)));
  ASSERT_EQ(found.size(), bragg.size()) << read_file("run/peak.aps");
  for (std::size_t k = 0; k < bragg.size(); ++k) EXPECT_NEAR(found[k], bragg[k], 0.02) << k;
  const std::string log = read_file("run/plotvue.log");
  std::size_t at = 0;
  for (const char* l : {" > Automatic peak search procedure:\n", " > Cancel display of peak/background points\n",
                        " > Remove background contribution:\n", "    . automatic background points selection\n",
                        "    . background points determination by Spline interpolation\n",
                        "    . data - background calculation\n"}) {
    const std::size_t hit = log.find(l, at);
    ASSERT_NE(hit, std::string::npos) << l << "\n" << log;
    at = hit;
  }
  EXPECT_NE(read_file("run/transcript.txt").find("\"  9 peaks have been found\""), std::string::npos);
}

}  // namespace
