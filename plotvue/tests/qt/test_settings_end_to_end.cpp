// The silicon example read, then given a new colour, marker, line style, title, frame,
// graduations and an excluded region through the menu commands answered by a script: the redrawn display list is a golden
// file, and the offscreen picture shows the curve in its new colour.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>

#include "app/plot_fixture.h"
#include "offscreen_support.h"
#include "pvu_file.h"
#include "qt/realwin_qt.h"

using plot_test::pv;
using offscreen_test::offscreen;
namespace hl = realwin::headless;

namespace {

bool call(int number) {
  int window = 0, wparam = 0, lparam = 0;
  return rw_control(number, window, wparam, lparam);
}

class SettingsEndToEnd : public plot_test::plot_fixture {};

}  // namespace

TEST_F(SettingsEndToEnd, NewStyleAndTitleOfTheSiliconExample) {
  ASSERT_TRUE(offscreen);
  pv.file_name = std::string(EXAMPLES_DIR) + "/si_cu.xy";
  pv.Num_file_format = 1;
  lecture_fichier();
  ASSERT_TRUE(pv.Lecture_ok);
  ASSERT_EQ(pv.Npat, 1);
  pv.nb_pattern_to_plot = 1;
  pv.trace_pattern(1) = true;
  dessin();

  const int green = realwin::rgb(0, 150, 0);
  hl::script()
      .colour(green)                                                                 // 304
      .dialog(realwin::id_ok, {hl::set_value(5, 1), hl::set_text(11, "2")})         // 305: circles, size 2
      .dialog(realwin::id_ok, {hl::set_value(2, 0), hl::set_value(3, 1)})           // 306: continuous line
      .dialog(realwin::id_ok, {hl::set_text(6, "Silicon, Cu Ka")})                  // 804: the title
      .dialog(realwin::id_ok, {hl::set_value(2, 5), hl::set_value(29, 0)})          // 3084: thick frame, no top line
      .dialog(realwin::id_ok, {hl::set_value(2, 4), hl::set_value(5, 3)})           // 302: 4 and 3 major intervals
      .dialog(realwin::id_ok, {hl::set_text(2, "1")})                               // 210: one excluded region
      .dialog(realwin::id_ok, {hl::set_text(4, "30"), hl::set_text(5, "40")});      //      from 30 to 40 degrees
  for (int command : {304, 305, 306, 804, 3084, 302, 210}) EXPECT_TRUE(call(command)) << command;
  EXPECT_TRUE(hl::script().empty());
  EXPECT_EQ(hl::script_errors(), 0);
  EXPECT_EQ(pv.pattern(1).color, green);
  EXPECT_EQ(pv.pattern(1).type, 4);
  EXPECT_EQ(pv.pattern(1).style, 1);
  EXPECT_EQ(pv.legend_main.text, "Silicon, Cu Ka");
  EXPECT_EQ(pv.frame_line_thickness, 5);
  EXPECT_FALSE(pv.X_line_up);
  EXPECT_EQ(pv.grad_X.nb, 4);
  EXPECT_EQ(pv.grad_Y.nb, 3);
  EXPECT_EQ(pv.nombre_de_regions_exclues, 1);
  EXPECT_FLOAT_EQ(pv.ALOW(1), 30);
  EXPECT_FLOAT_EQ(pv.AHIGH(1), 40);
  plotvue_test::expect_golden("si_cu_restyled.txt", hl::dump(realwin::main_window()));

  const int width = 1000, height = 800;
  ASSERT_TRUE(realwin::qt::save_png(realwin::main_window(), "restyled.png", width, height));
  QImage image("restyled.png");
  ASSERT_FALSE(image.isNull());
  const QColor want(0, 150, 0);
  int curve = 0;
  for (int y = 0; y < height; y += 2)
    for (int x = 0; x < width; x += 2) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue()) <= 40)
        ++curve;
    }
  EXPECT_GT(curve, 200);  // the curve and its markers in the new colour
  // The excluded region's points in the excluded-region colour.
  const QColor grey(pv.excluded_region_color & 255, (pv.excluded_region_color >> 8) & 255,
                    (pv.excluded_region_color >> 16) & 255);
  int excluded = 0;
  for (int y = 0; y < height; y += 2)
    for (int x = 0; x < width; x += 2) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - grey.red()) + std::abs(c.green() - grey.green()) + std::abs(c.blue() - grey.blue()) <= 20)
        ++excluded;
    }
  EXPECT_GT(excluded, 20);
}
