// The saved bitmap against the offscreen render of the same plot through the Qt renderer:
// the same size, and the same colours at the plot area, the curve's peak, the frame and
// outside the frame (the window's background colour, which the bitmap paints too).
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>

#include "app/output_fixture.h"
#include "offscreen_support.h"
#include "qt/realwin_qt.h"

using output_test::pv;
using offscreen_test::offscreen;

namespace {

class BitmapPicture : public output_test::output_fixture {};

TEST_F(BitmapPicture, SameSizeAndColoursAsTheScreenRender) {
  ASSERT_TRUE(offscreen);
  powder_scene();
  pv.cadre.largeur_tmp = 0.8f;
  pv.cadre.hauteur = 0.5f;
  pv.pattern(1).pen_width = pv.set_pattern(1).pen_width = 4;
  redraw();
  written([] { create_bmp_file(); }, "plot.bmp", "plot.bmp");
  const QImage saved((dir_ / "plot.bmp").string().c_str());
  ASSERT_FALSE(saved.isNull());
  ASSERT_EQ(saved.width(), 1638);  // 0.8 / 0.5 x 1024
  ASSERT_EQ(saved.height(), 768);
  ASSERT_TRUE(realwin::qt::save_png(realwin::main_window(), "screen.png", saved.width(), saved.height()));
  const QImage screen("screen.png");
  ASSERT_EQ(screen.size(), saved.size());
  const auto& c = pv.cadre;
  auto at = [&](double fx, double fy) { return QPoint(static_cast<int>(fx * saved.width()), static_cast<int>(fy * saved.height())); };
  // The peak of the first pattern (28.4 degrees) a little below its top, the plot area,
  // the frame's left side, the margin outside the frame.
  const double peak_x = c.gauche + (28.4 - pvu_plot::core.x_axis_min) * pv.coef_gr_X;
  const double peak_y = c.bas - (600 - pvu_plot::core.y_axis_min) * pv.coef_gr_Y;
  int saved_red = 0, screen_red = 0;
  for (int dx = -8; dx <= 8; ++dx) {
    const QPoint p = at(peak_x, peak_y) + QPoint(dx, 0);
    saved_red += QColor(saved.pixel(p)) == QColor(255, 0, 0);
    screen_red += QColor(screen.pixel(p)).red() > 200 && QColor(screen.pixel(p)).green() < 80;
  }
  EXPECT_GE(saved_red, 2);
  EXPECT_GE(screen_red, 2);
  for (const QPoint p : {at(c.gauche + 0.05, c.haut + 0.05), at(c.gauche + 0.3, c.haut + 0.3), at(0.02, 0.5)}) {
    SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
    EXPECT_EQ(QColor(saved.pixel(p)), QColor(screen.pixel(p)));
  }
  const QPoint side = at(c.gauche, (c.haut + c.bas) / 2);
  bool both_black = false;
  for (int dx = -1; dx <= 1; ++dx)
    both_black = both_black || (QColor(saved.pixel(side + QPoint(dx, 0))).value() < 60 &&
                                QColor(screen.pixel(side + QPoint(dx, 0))).value() < 60);
  EXPECT_TRUE(both_black);
}

}  // namespace
