// The texts of the reflection marks of a refinement profile rendered offscreen through
// the Qt renderer: each text runs upwards from its place in the text colour; a phase
// whose indices are switched off has none.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>

#include "app/plot_fixture.h"
#include "offscreen_support.h"
#include "pvu_refl.h"
#include "qt/realwin_qt.h"

using plot_test::pv;
using offscreen_test::offscreen;

namespace {

class ReflectionTextPicture : public plot_test::plot_fixture {};

TEST_F(ReflectionTextPicture, TextsAboveTheirMarks) {
  ASSERT_TRUE(offscreen);
  const int green = realwin::rgb(0, 160, 0);
  std::vector<float> x, y;
  for (int i = 0; i <= 100; ++i) x.push_back(static_cast<float>(i)), y.push_back(10.0f);
  pattern(1, x, y, "obs", 0, realwin::rgb(255, 0, 0));
  pattern(2, x, y, "calc", 1, realwin::rgb(0, 0, 0));
  pattern(3, x, std::vector<float>(x.size(), -5.0f), "diff", 1, realwin::rgb(0, 0, 255));
  pattern(4, {30.0f, 70.0f}, {-2.0f, -2.0f}, "marks", 0, realwin::rgb(0, 0, 255));
  pv.hkl(1) = "( 1 1 1)", pv.hkl(2) = "( 2 2 0)";
  pv.num_phase(1) = 1, pv.num_phase(2) = 2;
  pv.I_vect_K(1) = pv.I_vect_K(2) = 0;
  pv.file_.RIETVELD = pv.prof_fit_type.Pravon = true;
  pv.write_indices_reflexion(1) = true, pv.write_indices_reflexion(2) = false;
  pv.indices_hkl.write = true;
  pv.indices_hkl.color = green;
  pv.zoom = true;
  pv.zoom_Xmin = 0, pv.zoom_Xmax = 100, pv.zoom_Ymin = -10, pv.zoom_Ymax = 40;
  dessin();
  const auto texts = pvu_refl::reflection_texts();
  ASSERT_EQ(texts.size(), 1u);

  const int width = 1000, height = 800;
  ASSERT_TRUE(realwin::qt::save_png(realwin::main_window(), "texts.png", width, height));
  QImage image("texts.png");
  ASSERT_FALSE(image.isNull());
  // Pixels of the text colour in a tall narrow box over a mark's place.
  const auto green_pixels = [&](double x0) {
    int n = 0;
    for (int py = int((texts[0].y - 0.15) * height); py <= int((texts[0].y + 0.01) * height); ++py)
      for (int px = int((x0 - 0.03) * width); px <= int((x0 + 0.02) * width); ++px) {
        const QColor c = image.pixelColor(px, py);
        if (c.green() > 100 && c.red() < 80 && c.blue() < 80) ++n;
      }
    return n;
  };
  EXPECT_GT(green_pixels(texts[0].x), 30);
  const double second = texts[0].x + (70.0 - 30.0) * pv.coef_gr_X;
  EXPECT_EQ(green_pixels(second), 0);
}

}  // namespace
