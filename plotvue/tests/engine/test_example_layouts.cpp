// The silicon example in every layout of examples/plotvue (written from si_cu.xy by
// tools/make_plotvue_example_layouts.py) read by the plotting program: each gives
// si_cu.xy's points, and what independent readers found in the same files
// (tests/data/readers/examples.oracle, tools/make_plotvue_example_checks.sh).
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_file.h"
#include "realwin_headless.h"

using plotvue_params::pv;

namespace {

struct summary {
  int points = 0;
  double first_x = 0, last_x = 0, sum_y = 0, sum_xy = 0;
};

// The oracle lines, by example file name.
std::map<std::string, summary> oracle() {
  std::ifstream in(std::string(PLOTVUE_DATA) + "/readers/examples.oracle");
  std::map<std::string, summary> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string name;
    summary v;
    s >> name >> v.points >> v.first_x >> v.last_x >> v.sum_y >> v.sum_xy;
    out[name] = v;
  }
  return out;
}

// What the reader found against an independent reader's summary: to 1e-5 relative.
void expect_summary(const summary& got, const summary& want) {
  EXPECT_EQ(got.points, want.points);
  EXPECT_NEAR(got.first_x, want.first_x, 1e-5 * want.first_x);
  EXPECT_NEAR(got.last_x, want.last_x, 1e-5 * want.last_x);
  EXPECT_NEAR(got.sum_y, want.sum_y, 1e-5 * want.sum_y);
  EXPECT_NEAR(got.sum_xy, want.sum_xy, 1e-5 * want.sum_xy);
}

}  // namespace

class ExampleLayouts : public plotvue_test::reading_test {};

TEST_F(ExampleLayouts, EveryLayoutGivesTheSiliconPattern) {
  const auto points = plotvue_test::si_cu_points();
  ASSERT_EQ(points.size(), 5001u);
  const auto checked = oracle();
  struct {
    const char* file;
    int format;
    const char* oracle;  // "" when no independent reader reads the layout
  } cases[] = {
      {"si_cu.uxd", 9, "si_cu.uxd"},     {"si_cu.udf", 13, "si_cu.udf"},     {"si_cu.xrdml", 13, "si_cu.xrdml"},
      {"si_cu.xrdml", 13, "si_cu.xrdml(xmllint)"}, {"si_cu.csv", 13, "si_cu.csv"},   {"si_cu.jcp", 13, ""},
      {"si_cu.cpi", 12, "si_cu.cpi"},    {"si_cu.gsa", 11, ""},              {"si_cu.fxye", 11, ""},
      {"si_cu.dat", 2, "si_cu.dat"},     {"si_cu.xy", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    pv.Npat = pv.nb_pattern_to_plot = 0;
    realwin::headless::clear_transcript();
    ASSERT_TRUE(read(plotvue_test::examples_dir() + "/" + c.file, c.format)) << boxes_text();
    EXPECT_TRUE(boxes().empty()) << boxes_text();
    ASSERT_EQ(pv.Npat, 1);
    ASSERT_EQ(pv.nombre_de_points(1), 5001);
    summary got;
    got.points = pv.nombre_de_points(1);
    got.first_x = pv.X(1, 1);
    got.last_x = pv.X(got.points, 1);
    for (int i = 1; i <= got.points; ++i) {
      const auto& p = points[static_cast<std::size_t>(i - 1)];
      EXPECT_NEAR(pv.X(i, 1), p.x, 2e-4) << i;
      ASSERT_FLOAT_EQ(pv.Y(i, 1), static_cast<float>(p.y)) << i;
      got.sum_y += pv.Y(i, 1);
      got.sum_xy += static_cast<double>(pv.X(i, 1)) * pv.Y(i, 1);
    }
    if (!*c.oracle) continue;
    const auto it = checked.find(c.oracle);
    ASSERT_NE(it, checked.end()) << c.oracle;
    expect_summary(got, it->second);
  }
}

// The multi-scan keyword file: its three ranges, counted 1 s, 3 s and 2 s a step, become
// three patterns holding si_cu.xy's counts over their angles times their step times,
// as xyconv's blocks.
TEST_F(ExampleLayouts, MultiScanExampleGivesItsThreeRanges) {
  const auto points = plotvue_test::si_cu_points();
  const auto checked = oracle();
  pv.Npat = pv.nb_pattern_to_plot = 0;
  ASSERT_TRUE(read(plotvue_test::examples_dir() + "/si_cu_scans.uxd", 56)) << boxes_text();
  EXPECT_TRUE(boxes().empty()) << boxes_text();
  ASSERT_EQ(pv.Npat, 3);
  const struct {
    int first, points;  // index of the first point in si_cu.xy, points
    float time;
  } ranges[] = {{0, 2501, 1.0f}, {2000, 2001, 3.0f}, {3500, 1501, 2.0f}};
  for (int p = 1; p <= 3; ++p) {
    SCOPED_TRACE("range " + std::to_string(p));
    const auto& r = ranges[p - 1];
    ASSERT_EQ(pv.nombre_de_points(p), r.points);
    EXPECT_FLOAT_EQ(pv.Moniteur(p), r.time);
    summary got;
    got.points = r.points;
    got.first_x = pv.X(1, p);
    got.last_x = pv.X(r.points, p);
    for (int i = 1; i <= r.points; ++i) {
      const auto& want = points[static_cast<std::size_t>(r.first + i - 1)];
      EXPECT_NEAR(pv.X(i, p), want.x, 2e-4) << i;
      ASSERT_FLOAT_EQ(pv.Y(i, p), r.time * static_cast<float>(want.y)) << i;
      got.sum_y += pv.Y(i, p);
      got.sum_xy += static_cast<double>(pv.X(i, p)) * pv.Y(i, p);
    }
    const auto it = checked.find("si_cu_scans.uxd#" + std::to_string(p));
    ASSERT_NE(it, checked.end());
    expect_summary(got, it->second);
  }
}
