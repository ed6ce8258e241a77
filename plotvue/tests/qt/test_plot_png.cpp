// A three-pattern plot recorded by dessin and rendered offscreen through the Qt renderer:
// the plot area, a curve, an excluded point, the frame and the Greek X legend in their
// colours at their places.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>

#include "app/plot_fixture.h"
#include "offscreen_support.h"
#include "qt/realwin_qt.h"

using plot_test::pv;
using offscreen_test::offscreen;
using offscreen_test::colour;
using offscreen_test::near;

namespace {

class PlotPicture : public plot_test::plot_fixture {};

TEST_F(PlotPicture, ColoursAtTheirPlaces) {
  ASSERT_TRUE(offscreen);
  const int red = realwin::rgb(220, 0, 0), blue = realwin::rgb(0, 0, 230), magenta = realwin::rgb(200, 0, 200);
  const int excluded = realwin::rgb(0, 180, 0), frame = realwin::rgb(255, 128, 0), area = realwin::rgb(255, 255, 200);
  const int legend = realwin::rgb(120, 0, 120);
  pattern(1, {0, 10}, {1, 1}, "line.xy", 1, red);
  pv.pattern(1).pen_width = pv.set_pattern(1).pen_width = 5;
  pattern(2, {2, 5, 8}, {5, 5, 5}, "points.xy", 0, blue);
  for (auto* s : {&pv.pattern(2), &pv.set_pattern(2)}) s->type = 7, s->size = 6;
  pattern(3, {0, 10}, {8, 8}, "top.xy", 1, magenta);
  pv.pattern(3).pen_width = pv.set_pattern(3).pen_width = 3;
  pv.nombre_de_regions_exclues = 1, pv.ALOW(1) = 4.5f, pv.AHIGH(1) = 5.5f;
  pv.plot_in_excluded_regions = true;
  pv.excluded_region_color = excluded;
  pv.frame_color = frame, pv.frame_line_thickness = 3;
  pv.back_plot_color = area;
  pv.legend_X.text = "2 Theta (deg.)";
  pv.legend_X.color = legend;
  pv.legend_X.position_X = 0.45f, pv.legend_X.position_Y = 0.9f;
  pv.zoom = true;
  pv.zoom_Xmin = 0, pv.zoom_Xmax = 10, pv.zoom_Ymin = 0, pv.zoom_Ymax = 10;
  pv.grad_auto_X = pv.grad_auto_Y = false;
  pv.grad_X.nb = pv.grad_Y.nb = 5;
  dessin();

  const int width = 1000, height = 800;
  ASSERT_TRUE(realwin::qt::save_png(realwin::main_window(), "plot.png", width, height));
  QImage image("plot.png");
  ASSERT_FALSE(image.isNull());
  // Data (X, Y) at window fractions 0.15 + 0.07 X, 0.85 - 0.07 Y.
  auto pixel = [&](double x, double y) {
    return image.pixelColor(int((0.15 + 0.07 * x) * width), int((0.85 - 0.07 * y) * height));
  };
  EXPECT_EQ(pixel(3.5, 3), colour(area));     // inside the frame, away from everything
  EXPECT_TRUE(near(pixel(6.5, 1), colour(red))) << pixel(6.5, 1).name().toStdString();
  EXPECT_TRUE(near(pixel(2, 5), colour(blue))) << pixel(2, 5).name().toStdString();
  EXPECT_TRUE(near(pixel(5, 5), colour(excluded))) << pixel(5, 5).name().toStdString();
  EXPECT_TRUE(near(pixel(8, 5), colour(blue)));
  EXPECT_TRUE(near(pixel(6.5, 8), colour(magenta)));
  EXPECT_TRUE(near(image.pixelColor(int(0.15 * width), int(0.5 * height)), colour(frame)));
  EXPECT_TRUE(near(image.pixelColor(int(0.85 * width), int(0.3 * height)), colour(frame)));
  EXPECT_NE(image.pixelColor(int(0.10 * width), int(0.5 * height)), colour(area));  // outside the frame
  // The X legend, "2q (°)" in the Greek face: pixels of its colour right of its position.
  int legend_pixels = 0;
  for (int y = int(0.9 * height); y < int(0.95 * height); ++y)
    for (int x = int(0.45 * width); x < int(0.55 * width); ++x)
      if (near(image.pixelColor(x, y), colour(legend), 60)) ++legend_pixels;
  EXPECT_GT(legend_pixels, 20);
}

}  // namespace
