// The multi-scan silicon example (examples/plotvue/si_cu_scans.uxd: three ranges over
// overlapping angles counted 1 s, 3 s and 2 s a step) opened from the command line from
// another folder and normalised by the bundled script, as the README says: the merged
// file si_cu_scans_INSTRM10.dat is written beside the data file (not in the working
// folder), holds si_cu.xy's counts at the mean step time, and is the pattern then drawn.
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_test_support.h"
#include "process_support.h"

using process_test::lines_of;
using process_test::plotvue_in;
using process_test::run;

namespace {

class ExampleNormalisation : public plotvue_test::scratch_test {};

TEST_F(ExampleNormalisation, MergedFileBesideTheScansIsLoaded) {
  for (const char* f : {"plotvue.set", "normalisation.script"})
    write_file(std::string("run/") + f, read_file(std::string(EXAMPLES_DIR) + "/" + f));
  write_file("run/scans/si_cu_scans.uxd", read_file(std::string(EXAMPLES_DIR) + "/si_cu_scans.uxd"));
  ASSERT_EQ(run(plotvue_in((dir_ / "run").string(), "scans/si_cu_scans.uxd", "normalisation.script")), 0)
      << read_file("run/out.txt");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "run" / "si_cu_scans_INSTRM10.dat"));
  ASSERT_TRUE(std::filesystem::exists(dir_ / "run" / "scans" / "si_cu_scans_INSTRM10.dat"))
      << read_file("run/out.txt");

  // The ranges: first point in si_cu.xy, points, step time.  The common time is the
  // points' mean step time.
  const struct {
    int first, points;
    double time;
  } ranges[] = {{0, 2501, 1.0}, {2000, 2001, 3.0}, {3500, 1501, 2.0}};
  double weighted = 0;
  int total = 0;
  for (const auto& r : ranges) weighted += r.time * r.points, total += r.points;
  const double mean_time = weighted / total;

  const auto si = plotvue_test::si_cu_points();
  ASSERT_EQ(si.size(), 5001u);
  std::vector<std::string> rows;
  bool time_line = false, points_line = false;
  for (const auto& line : lines_of(read_file("run/scans/si_cu_scans_INSTRM10.dat"))) {
    if (line.starts_with("!")) {
      time_line = time_line || line == "! data are normalised to a constant acquisition time:     1.92 sec.";
      points_line = points_line || line == "! total number of points     :     6003";
    } else {
      rows.push_back(line);
    }
  }
  EXPECT_TRUE(time_line);
  EXPECT_TRUE(points_line);
  // One row per angle of si_cu.xy: the counts at the common time, σ the mean of the
  // ranges' √counts brought to it.
  ASSERT_EQ(rows.size(), si.size());
  for (std::size_t i = 0; i < si.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1) + ": " + rows[i]);
    double x = 0, y = 0, s = 0;
    std::istringstream(rows[i]) >> x >> y >> s;
    double sigma = 0;
    int covering = 0;
    for (const auto& r : ranges) {
      if (static_cast<int>(i) < r.first || static_cast<int>(i) >= r.first + r.points) continue;
      sigma += std::sqrt(r.time * si[i].y) * mean_time / r.time;
      ++covering;
    }
    sigma /= covering;
    // The 32-bit grid: a unit of the last place above 64° and the rounding of F15.5.
    EXPECT_NEAR(x, si[i].x, 2e-5);
    EXPECT_NEAR(y, si[i].y * mean_time, 6e-6 + 1e-5 * si[i].y * mean_time);
    EXPECT_NEAR(s, sigma, 6e-6 + 1e-5 * sigma);
  }

  // The box, then the merged pattern drawn alone: one line of its 5001 points.
  const std::string transcript = read_file("run/transcript.txt");
  const std::size_t box = transcript.find(" >> The si_cu_scans_INSTRM10.dat file has been created. ");
  ASSERT_NE(box, std::string::npos);
  const auto drawn = process_test::last_recording(transcript.substr(box));
  int lines = 0;
  for (const auto& op : drawn)
    if (op.starts_with("polyline ")) {
      ++lines;
      EXPECT_TRUE(op.starts_with("polyline 5001 ")) << op.substr(0, 40);
    }
  EXPECT_EQ(lines, 1);
}

}  // namespace
