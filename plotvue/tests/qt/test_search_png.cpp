// The results of the automatic peak search and of the background subtraction on the
// screen plot, rendered offscreen through the Qt renderer: the green peak marks of the
// silicon example at the found positions, and the navy data - background curve near zero
// between the peaks.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <cstdlib>

#include "app/plot_fixture.h"
#include "offscreen_support.h"
#include "pvu_points_cmd.h"
#include "qt/realwin_qt.h"
#include "realwin_headless.h"

using plot_test::pv;
using offscreen_test::offscreen;

namespace {

// The hue of a thin line drawn smoothed: its own channel stands well above the other two.
bool near(const QColor& a, int r, int g, int b) {
  const int own = r > 0 ? a.red() : g > 0 ? a.green() : a.blue();
  const int other1 = r > 0 ? a.green() : a.red(), other2 = b > 0 ? a.green() : a.blue();
  return own - other1 > 30 && own - other2 > 30;
}

class SearchPicture : public plot_test::plot_fixture {
 protected:
  static constexpr int width = 1000, height = 800;
  QImage render() { return offscreen_test::rendered("plot.png", width, height); }
  static QPoint pixel(float x, float y) { return offscreen_test::frame_pixel(x, y, width, height); }
  // Some pixel within radius of p has the colour.
  static bool colour_around(const QImage& image, QPoint p, int r, int g, int b, int radius = 3) {
    for (int dx = -radius; dx <= radius; ++dx)
      for (int dy = -radius; dy <= radius; ++dy) {
        const QPoint q(p.x() + dx, p.y() + dy);
        if (image.valid(q) && near(image.pixelColor(q), r, g, b)) return true;
      }
    return false;
  }
  void silicon() {
    const auto [x, y] = silicon_points();
    pattern(1, x, y, "si_cu.xy", 1, realwin::rgb(255, 0, 0));
    pv.num_file_on_screen = 1, pv.sup_file = true, pv.X_space = 1;
    dessin();
    pv.borne_inf_x = 20, pv.borne_sup_x = 120;
    pv.peak_critere = 0.02f, pv.shoulder_critere = 2.0f, pv.background_critere = 0.05f, pv.nb_iter = 3;
    pv.peak_search_jobtyp = 2;
  }
};

}  // namespace

TEST_F(SearchPicture, PeakMarksAtTheFoundPeaks) {
  ASSERT_TRUE(offscreen);
  silicon();
  pv.peak_search = pv.auto_peak_search = true;
  automatic_search();
  ASSERT_EQ(pv.Npat, 2);
  // Zoomed on the 111 line, the mark (a green stick from the peak down) stands apart
  // from the red data between the Ka1 and Ka2 maxima.
  pv.zoom = true;
  pv.zoom_Xmin = 28.2f, pv.zoom_Xmax = 28.8f, pv.zoom_Ymin = 0.0f, pv.zoom_Ymax = 12000.0f;
  dessin();
  const QImage image = render();
  ASSERT_FALSE(image.isNull());
  ASSERT_NEAR(pv.X(1, 2), 28.442f, 0.02f);
  const float top = pv.Y(1, 2);
  for (float f : {0.3f, 0.6f, 0.9f})
    EXPECT_TRUE(colour_around(image, pixel(pv.X(1, 2), f * top), 0, 128, 0, 1)) << f;
  // None at the foot of the line, where only the data run.
  EXPECT_FALSE(colour_around(image, pixel(28.3f, 0.5f * top), 0, 128, 0, 2));
}

TEST_F(SearchPicture, SubtractedCurveLiesNearZero) {
  silicon();
  realwin::headless::script().dialog(realwin::id_ok, {realwin::headless::set_value(1, 1)});
  remove_background_contribution();
  ASSERT_EQ(pv.sup, 1);
  const QImage image = render();
  ASSERT_FALSE(image.isNull());
  const int diff = pv.Npat + 1;
  // At 40 deg (between the 111 and 220 lines) the difference is a few counts.
  int i = 1;
  while (i < pv.nombre_de_points(diff) && pv.X(i, diff) < 40.0f) ++i;
  EXPECT_LT(std::fabs(pv.Y(i, diff)), 30.0f);
  EXPECT_TRUE(colour_around(image, pixel(pv.X(i, diff), pv.Y(i, diff)), 0, 0, 128)) << pv.Y(i, diff);
  // The navy difference rises at the 111 maximum.
  EXPECT_TRUE(colour_around(image, pixel(28.44f, 0.9f * 11000.0f), 0, 0, 128));
}
