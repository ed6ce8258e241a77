// Y scales: the stored intensities go to their signed root or their logarithm and come
// back, the Y legend names the transform, and a negative intensity refuses the log.
#include <gtest/gtest.h>

#include <cmath>

#include "plot_fixture.h"

using plot_test::pv;

namespace {

class YScales : public plot_test::plot_fixture {
 protected:
  std::vector<float> ys(int p = 1) {
    std::vector<float> v;
    for (int i = 1; i <= pv.nombre_de_points(p); ++i) v.push_back(pv.Y(i, p));
    return v;
  }
};

TEST_F(YScales, SignedRootAndBack) {
  pattern(1, {1, 2, 3, 4}, {100, 25, 0, -4});
  pv.legend_Y.text = "Intensity (arb. units)";
  sqrt_y_scale();
  EXPECT_EQ(ys(), (std::vector<float>{10, 5, 0, -2}));
  EXPECT_EQ(pv.legend_Y.text, "SQRT[Intensity (arb. units)]");
  EXPECT_TRUE(pv.scale_Y.SQRT && !pv.scale_Y.linear && !pv.scale_Y.LOG);
  linear_y_scale();
  EXPECT_EQ(ys(), (std::vector<float>{100, 25, 0, -4}));
  EXPECT_EQ(pv.legend_Y.text, "Intensity (arb. units)");
  // Every pattern, plotted or not, and the computed curves after them.
  pattern(2, {1}, {9});
  pv.trace_pattern(2) = false;
  pattern(3, {1}, {16});
  pv.Npat = 2, pv.sup = 1;
  sqrt_y_scale();
  EXPECT_EQ(ys(2), std::vector<float>{3});
  EXPECT_EQ(ys(3), std::vector<float>{4});
}

// Going through the logarithm and back keeps every value, those at or below 1.0E-5 too.
TEST_F(YScales, LogarithmRoundTripKeepsEveryValue) {
  const std::vector<float> y = {1200, 3.5f, 1.0f, 1.0E-5f, 0, 1.0E-6f, 0.5f};
  pattern(1, {1, 2, 3, 4, 5, 6, 7}, y);
  pv.legend_Y.text = "Counts";
  log_y_scale();
  EXPECT_FLOAT_EQ(pv.Y(1, 1), std::log(1200.0f));
  EXPECT_EQ(pv.Y(4, 1), 0);
  EXPECT_EQ(pv.Y(5, 1), 0);
  EXPECT_EQ(pv.legend_Y.text, "log[Counts]");
  linear_y_scale();
  const auto back = ys();
  for (std::size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(back[i], y[i], 1e-6 * std::max(1.0f, y[i])) << i;
  EXPECT_EQ(back[3], 1.0E-5f);
  EXPECT_EQ(back[4], 0.0f);
  EXPECT_EQ(pv.legend_Y.text, "Counts");
  // Log to square root goes through the same way back.
  log_y_scale();
  sqrt_y_scale();
  EXPECT_EQ(pv.legend_Y.text, "SQRT[Counts]");
  EXPECT_NEAR(pv.Y(1, 1), std::sqrt(1200.0f), 1e-3);
  EXPECT_EQ(pv.Y(5, 1), 0);
  EXPECT_NEAR(pv.Y(6, 1), 1.0E-3f, 1e-7);
}

TEST_F(YScales, LegendWrappers) {
  struct {
    const char* before;
    void (*scale)();
    const char* after;
  } cases[] = {
      {"Counts", linear_y_scale, "Counts"},
      {"SQRT[Counts]", log_y_scale, "log[Counts]"},
      {"a[b]c", linear_y_scale, "b"},
      {"no ]closing[ order", linear_y_scale, "no ]closing[ order"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    fresh();
    pattern(1, {1, 2}, {1, 2});
    pv.legend_Y.text = c.before;
    c.scale();
    EXPECT_EQ(pv.legend_Y.text, c.after);
  }
  // A long legend keeps its first 251 characters inside the wrapper.
  pv.legend_Y.text = std::string(300, 'c');
  sqrt_y_scale();
  EXPECT_EQ(pv.legend_Y.text, "SQRT[" + std::string(251, 'c') + "]");
}

TEST_F(YScales, NegativeIntensityRefusesTheLogarithm) {
  pattern(1, {1, 2, 3}, {5, -1, 0});
  dessin();
  realwin::headless::clear_transcript();
  log_y_scale();
  EXPECT_EQ(plotvue_test::transcript_lines_with(
                "message_box \" >> At least one point has a negative Y value: LOG(Y) can not be calculated !\" "
                "title=\"From linear to LOG scale:\"").size(), 1u)
      << realwin::headless::transcript_text();
  EXPECT_TRUE(pv.scale_Y.linear);
  EXPECT_FLOAT_EQ(pv.Y(1, 1), 5);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("start_autopaint").empty());
  // A minimum of 0 is accepted; zeros stay 0.
  pv.Y(2, 1) = 0;
  dessin();
  log_y_scale();
  EXPECT_TRUE(pv.scale_Y.LOG);
  EXPECT_EQ(pv.Y(2, 1), 0);
  EXPECT_EQ(plotvue_test::transcript_lines_with("start_autopaint").size(), 2u);
}

}  // namespace
