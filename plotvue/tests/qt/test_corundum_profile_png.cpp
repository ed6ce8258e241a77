// The refinement example's profile (corundum.prf, written by the refinement program in a
// copy of examples/corundum) read, drawn and rendered offscreen through the Qt renderer:
// the observed points, the calculated curve, the difference curve and the reflection
// marks each in its colour at the places of its data.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <string>

#include "app/plot_fixture.h"
#include "offscreen_support.h"
#include "pvu_plot.h"
#include "qt/realwin_qt.h"

using plot_test::pv;
using offscreen_test::offscreen;
using offscreen_test::colour;
using offscreen_test::near;

namespace {

class CorundumPicture : public plot_test::plot_fixture {};

TEST_F(CorundumPicture, ProfileDifferenceAndMarksInTheirColours) {
  ASSERT_TRUE(offscreen);
  const std::string example = std::string(EXAMPLES_DIR) + "/../corundum/";
  for (const char* f : {"corundum.pcr", "corundum.dat"}) write_file(f, read_file(example + f));
  const int status = std::system("'" PRAVON_BINARY "' corundum < /dev/null > pravon.txt 2>&1");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file("pravon.txt");

  pv.file_name = (dir_ / "corundum.prf").string();
  pv.Num_file_format = 101;
  pv.file_.RIETVELD = true;
  pv.prof_fit_type = {};
  pv.prof_fit_type.Pravon = true;
  lecture_rietveld_file();
  ASSERT_TRUE(pv.Lecture_ok);
  ASSERT_EQ(pv.Npat, 4);
  // The colours of the profile's patterns: observed red, calculated black, difference
  // blue, marks green.
  const int colours[5] = {0, realwin::rgb(255, 0, 0), realwin::rgb(0, 0, 0), realwin::rgb(0, 0, 255),
                          realwin::rgb(0, 128, 0)};
  dessin();

  const int width = 1000, height = 800;
  ASSERT_TRUE(realwin::qt::save_png(realwin::main_window(), "corundum.png", width, height));
  QImage image("corundum.png");
  ASSERT_FALSE(image.isNull());
  const auto px = [&](float x) {
    return int((pv.cadre.gauche + (x - pvu_plot::core.x_axis_min) * pv.coef_gr_X) * width);
  };
  const auto py = [&](float y) { return int((pv.cadre.bas - (y - pvu_plot::core.y_axis_min) * pv.coef_gr_Y) * height); };
  const auto is = [](const QColor& c, int packed) { return near(c, colour(packed), 60); };
  // Whether pattern p's colour lies within r pixels of its point i.
  const auto seen = [&](int p, int i, int r) {
    const int x0 = px(pv.X(i, p)), y0 = py(pv.Y(i, p));
    for (int y = y0 - r; y <= y0 + r; ++y)
      for (int x = x0 - r; x <= x0 + r; ++x)
        if (x >= 0 && y >= 0 && x < width && y < height && is(image.pixelColor(x, y), colours[p])) return true;
    return false;
  };
  // The share of the points of p (every step-th, where keep says) whose colour is seen there.
  const auto share = [&](int p, int step, int r, auto keep) {
    int hits = 0, tried = 0;
    for (int i = 1; i <= pv.nombre_de_points(p); i += step)
      if (keep(i)) ++tried, hits += seen(p, i, r);
    return tried ? double(hits) / tried : 0.0;
  };
  const auto every = [](int) { return true; };
  EXPECT_GT(share(1, 7, 4, every), 0.9) << "observed points";
  // The calculated line runs under the points of the background; on the peaks it shows.
  EXPECT_GT(share(2, 1, 3, [&](int i) { return pv.Y(i, 2) > 1500; }), 0.8) << "calculated curve";
  EXPECT_GT(share(3, 7, 2, every), 0.9) << "difference curve";
  // Each mark: a short upright line in its column, between the profile and the difference.
  int marks = 0;
  for (int j = 1; j <= pv.nombre_de_points(4); ++j) {
    bool found = false;
    for (int y = py(pv.Y(1, 3)); y > py(100.0f) && !found; --y)
      for (int x = px(pv.X(j, 4)) - 1; x <= px(pv.X(j, 4)) + 1; ++x) {
        const QColor c = image.pixelColor(x, y);  // the thin line's green, however blended
        found = found || (c.green() > c.red() + 40 && c.green() > c.blue() + 40);
      }
    marks += found;
  }
  EXPECT_GT(marks, 0.95 * pv.nombre_de_points(4)) << "reflection marks";

  // Nothing of the patterns outside the frame's columns left of it.
  int stray = 0;
  for (int y = int(pv.cadre.haut * height); y < int(pv.cadre.bas * height); ++y)
    for (int x = 0; x < int(pv.cadre.gauche * width) - 60; ++x)
      for (int p = 1; p <= 4; ++p) stray += p != 2 && is(image.pixelColor(x, y), colours[p]);
  EXPECT_EQ(stray, 0);
}

}  // namespace
