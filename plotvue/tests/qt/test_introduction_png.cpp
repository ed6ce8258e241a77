// The introduction screen of the main window rendered offscreen through the Qt renderer:
// its background colour and the title in its text colour over its grey shadow.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>

#include "menu_module.h"
#include "offscreen_support.h"
#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_ini.h"
#include "qt/realwin_qt.h"
#include "realwin.h"

using plotvue_params::pv;
using offscreen_test::offscreen;
using offscreen_test::colour;

namespace {

class IntroductionScreen : public plotvue_test::scratch_test {};

TEST_F(IntroductionScreen, RendersItsBackgroundAndTitleColours) {
  ASSERT_TRUE(offscreen);
  start_plotvue();
  rw_main();
  ASSERT_NE(menu_module::fenetre_principale, 0);
  const int width = 800, height = 600;
  ASSERT_TRUE(realwin::qt::save_png(menu_module::fenetre_principale, "introduction.png", width, height));
  QImage image("introduction.png");
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image.width(), width);
  EXPECT_EQ(image.pixelColor(5, 5), QColor(166, 202, 240));
  EXPECT_EQ(image.pixelColor(width - 5, height - 5), QColor(166, 202, 240));
  EXPECT_EQ(colour(pv.back_screen_color), QColor(166, 202, 240));
  // The 50-point title "Plotvue," near a third of the height: pixels of the text colour
  // and of the shadow.
  int title = 0, shadow = 0;
  for (int y = int(0.25 * height); y < int(0.45 * height); ++y)
    for (int x = 0; x < width; ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c == colour(pv.back_text_color)) ++title;
      if (c == QColor(150, 150, 150)) ++shadow;
    }
  EXPECT_GT(title, 50);
  EXPECT_GT(shadow, 5);
}

}  // namespace
