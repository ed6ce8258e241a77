// The bundled tour script on the silicon example, run by the program as a process: the
// transcript of the whole run (display lists reduced to their texts, the run folder
// masked) against its golden, peak.aps read back and the integration of the 111 peak.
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

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The calls of the kit in order; of the drawing operations only the texts stay (axis
// graduations and curve names), and the scratch folder reads "<run>".
std::string reduced(const std::string& transcript, const std::string& folder) {
  std::string out;
  for (std::string line : lines_of(transcript)) {
    if (line.starts_with("  | ") && !line.starts_with("  | text ")) continue;
    for (std::size_t at; (at = line.find(folder)) != std::string::npos;) line.replace(at, folder.size(), "<run>");
    out += line + "\n";
  }
  return out;
}

class ExampleTour : public plotvue_test::scratch_test {};

TEST_F(ExampleTour, SearchSubtractionScalesIntegrationSumDifferenceAndSpaceGroup) {
  for (const char* f : {"plotvue.set", "si_cu.xy", "tour.script"})
    write_file(std::string("run/") + f, read_file(std::string(EXAMPLES_DIR) + "/" + f));
  const std::string folder = (dir_ / "run").string();
  const std::string command = "cd '" + folder +
                              "' && PLOTVUE=\"$PWD\" REALWIN_BACKEND=headless REALWIN_SCRIPT=tour.script "
                              "REALWIN_TRANSCRIPT=transcript.txt '" PLOTVUE_BINARY "' si_cu.xy > out.txt 2>&1";
  ASSERT_EQ(run(command), 0) << read_file("run/out.txt");
  const std::string transcript = read_file("run/transcript.txt");
  ASSERT_NE(transcript.find("script exhausted"), std::string::npos) << "the script stopped early";
  plotvue_test::expect_golden("tour/tour_transcript.txt", reduced(transcript, folder));

  // peak.aps: the data file, its column line and nine peaks; the first is the 111
  // doublet's Ka1 line, inside the integrated region.
  const auto aps = lines_of(read_file("run/peak.aps"));
  ASSERT_EQ(aps.size(), 11u) << read_file("run/peak.aps");
  EXPECT_EQ(aps[0], "! si_cu.xy");
  const double p111 = std::stod(aps[2].substr(0, 15));
  EXPECT_NEAR(p111, 28.442, 0.02);

  // One integrated region in si_cu.INT: its limits around the 111 peak, the centroid
  // between the Ka1 and Ka2 lines and the intensity as listed in the result window.
  const auto integ = lines_of(read_file("run/si_cu.INT"));
  ASSERT_EQ(integ.size(), 2u) << read_file("run/si_cu.INT");
  std::istringstream row(integ[1]);
  double low = 0, high = 0, centroid = 0, left = 0, right = 0, total = 0, positive = 0, negative = 0;
  row >> low >> high >> centroid >> left >> right >> total >> positive >> negative;
  EXPECT_LT(low, p111);
  EXPECT_GT(high, p111 + 0.08);  // the Ka2 companion lies 0.07 deg. higher
  EXPECT_GT(centroid, p111);
  EXPECT_LT(centroid, p111 + 0.08);
  EXPECT_DOUBLE_EQ(total, positive);
  EXPECT_EQ(negative, 0.0);
  EXPECT_NE(transcript.find("\"   . integrated intensity =       710.19\""), std::string::npos);
}

}  // namespace
