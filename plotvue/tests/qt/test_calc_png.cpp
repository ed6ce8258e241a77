// The marks of the calculations on the screen plot, rendered offscreen through the Qt
// renderer: the filled region of an integration and the green line up a peak's maximum
// that the centroid draws.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <cstdlib>

#include "app/plot_fixture.h"
#include "offscreen_support.h"
#include "pvu_calc_cmd.h"
#include "qt/realwin_qt.h"

using plot_test::pv;
using offscreen_test::offscreen;
using offscreen_test::colour;
using offscreen_test::near;

namespace {

class CalculationPicture : public plot_test::plot_fixture {
 protected:
  static constexpr int width = 1000, height = 800;
  QImage render() { return offscreen_test::rendered("plot.png", width, height); }
  static QPoint pixel(float x, float y) { return offscreen_test::frame_pixel(x, y, width, height); }
};

}  // namespace

// A triangle peak integrated above a background picked at its feet: grey inside the
// triangle, the plot area outside it.
TEST_F(CalculationPicture, IntegratedRegionIsFilled) {
  ASSERT_TRUE(offscreen);
  const int area = realwin::rgb(255, 255, 255);
  pattern(1, {0, 1, 2, 3, 4, 5, 6}, {10, 10, 20, 30, 20, 10, 10}, "triangle.xy");
  pv.back_plot_color = area;
  pv.num_file_on_screen = 1;
  dessin();
  pattern(2, {1, 5}, {10, 10});  // the two picks of the integration mode
  pv.Npat = 1;
  int i1 = 2, i2 = 6;
  calcul_integration(i1, i2);
  const QImage image = render();
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(near(image.pixelColor(pixel(3, 15)), colour(12632256))) << image.pixelColor(pixel(3, 15)).name().toStdString();
  EXPECT_TRUE(near(image.pixelColor(pixel(1.5f, 25)), colour(area)));
}

// The centroid's green line runs up from the background to the maximum (a peak with a
// shoulder, so that the red line at the centroid stands apart).
TEST_F(CalculationPicture, CentroidMarksTheMaximum) {
  std::vector<float> x, y;
  for (int i = 0; i <= 200; ++i) {
    x.push_back(10 + 0.02f * static_cast<float>(i));
    // a shoulder on the right moves the centroid off the maximum at 12
    y.push_back(50 + 1000 * std::exp(-0.5f * std::pow((x.back() - 12) / 0.2f, 2.0f)) +
                400 * std::exp(-0.5f * std::pow((x.back() - 12.8f) / 0.2f, 2.0f)));
  }
  pattern(1, x, y, "peak.xy", 1, realwin::rgb(0, 0, 255));
  pv.num_file_on_screen = 1;
  pv.centroide = true;
  dessin();
  pv.centroide = false;
  const QImage image = render();
  ASSERT_FALSE(image.isNull());
  // halfway up the line at the maximum (x = 12), between background and top
  const QPoint mid = pixel(12, 550);
  bool green = false;
  for (int dx = -1; dx <= 1; ++dx) {  // a one-pixel line, smoothed over its neighbours
    const QColor c = image.pixelColor(mid.x() + dx, mid.y());
    green = green || (c.green() > 200 && c.green() - c.red() > 80 && c.green() - c.blue() > 80);
  }
  EXPECT_TRUE(green) << image.pixelColor(mid).name().toStdString();
}
