// The live plot of the two-pattern job, recorded on the headless kit and
// rendered offscreen through the Qt backend to a PNG: its size and the
// colours of a few of its pixels.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>

#include "pn_wplot_params.h"
#include "pravon_hooks.h"
#include "pravon_test_support.h"
#include "qt/realwin_qt.h"
#include "realwin.h"
#include "realwin_headless.h"
#include "win_plot_job.h"

namespace {

using namespace pravon_test;
namespace wp = pn_wplot_params;
namespace hl = realwin::headless;

const bool offscreen = [] {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return true;
}();

class LivePlotRender : public scratch_test {};

TEST_F(LivePlotRender, ThePlotRendersToAPng) {
  ASSERT_TRUE(offscreen);
  hl::reset();
  wp::plot_state = wp::plot_state_type{};
  win_plot_job::make_two_patterns();
  pravon_params::refinement_state.NPATT = 1;
  plot_patterns(3);
  const int window = wp::plot_state.plot_window;
  ASSERT_TRUE(realwin::qt::save_png(window, "plot.png", 896, 543));
  QImage image("plot.png");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 896);
  EXPECT_EQ(image.height(), 543);
  const auto at = [&](double fx, double fy) { return image.pixelColor(int(fx * 896), int(fy * 543)); };
  const auto& ps = wp::plot_state;
  EXPECT_EQ(at(0.2, 0.015), QColor(192, 192, 192));  // the filled part of the progress bar (3 of 10)
  EXPECT_EQ(at(0.6, 0.015), QColor(Qt::white));      // the rest of the bar
  EXPECT_EQ(at(0.3, 0.3), QColor(Qt::white));        // inside the frame, away from the curves
  // A reflection mark of phase 1: a green bar below the data.
  const double mark_x = ps.frame_left + (80.5 - ps.x_start) * ps.x_scale;
  const double mark_y = ps.frame_bottom - (ps.data_y_min - 0.05 * (ps.y_max - ps.data_y_min) - ps.y_start) * ps.y_scale;
  int green = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -3; dy <= 3; ++dy) {
      const QColor c = image.pixelColor(int(mark_x * 896) + dx, int(mark_y * 543) + dy);
      if (c.green() > 100 && c.red() < 120 && c.blue() < 120) ++green;
    }
  EXPECT_GT(green, 3);
  // An observed point's red outline near the peak at 80 degrees.
  const double px = ps.frame_left + (80.0 - ps.x_start) * ps.x_scale;
  int red = 0;
  for (int y = int(0.15 * 543); y < int(0.85 * 543); ++y)
    for (int dx = -4; dx <= 4; ++dx) {
      const QColor c = image.pixelColor(int(px * 896) + dx, y);
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
    }
  EXPECT_GT(red, 2);
}

}  // namespace
