// What the offscreen rendering tests share: Qt's offscreen platform with the kit's
// headless backend for the program, packed colours, colour comparison and the pixel of a
// point of the plot frame.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <cmath>
#include <cstdlib>

#include "pvu_plot.h"
#include "qt/realwin_qt.h"
#include "realwin.h"

namespace offscreen_test {

// No display: set before the first window opens; each test asserts it so the set-up runs.
inline const bool offscreen = [] {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("REALWIN_BACKEND", "headless", 1);
  return true;
}();

// A colour packed red + 256 green + 65536 blue.
inline QColor colour(int packed) { return QColor(packed & 255, (packed >> 8) & 255, (packed >> 16) & 255); }

// Whether the channels of a and b differ by tolerance at most in all.
inline bool near(const QColor& a, const QColor& b, int tolerance = 40) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
}

// The main window saved as a PNG of width x height and read back.
inline QImage rendered(const char* file, int width, int height) {
  EXPECT_TRUE(realwin::qt::save_png(realwin::main_window(), file, width, height));
  return QImage(file);
}

// The pixel of the plot point (x, y) in a render of width x height.
inline QPoint frame_pixel(float x, float y, int width, int height) {
  const auto p = pvu_plot::frame_point(x, y);
  return {static_cast<int>(std::lround(p.x * width)), static_cast<int>(std::lround(p.y * height))};
}

// Whether a pixel shows the hue of the packed colour: black is dark in every channel, a
// primary colour's own channel stands well above the other two (thin lines are smoothed).
inline bool hue(const QColor& c, int packed) {
  const QColor want = colour(packed);
  if (packed == 0) return c.red() < 90 && c.green() < 90 && c.blue() < 90;
  const int own = want.red() ? c.red() : want.green() ? c.green() : c.blue();
  const int a = want.red() ? c.green() : c.red(), b = want.blue() ? c.green() : c.blue();
  return own - a > 30 && own - b > 30;
}

// Some pixel within radius of the plot point (x, y) of a render of width x height shows the
// hue of the packed colour.
inline bool colour_around(const QImage& image, float x, float y, int packed, int width, int height, int radius = 3) {
  const QPoint p = frame_pixel(x, y, width, height);
  for (int dx = -radius; dx <= radius; ++dx)
    for (int dy = -radius; dy <= radius; ++dy) {
      const QPoint q(p.x() + dx, p.y() + dy);
      if (image.valid(q) && hue(image.pixelColor(q), packed)) return true;
    }
  return false;
}

// A rendering test on a fixture: renders of 1000 x 800 pixels and the colour test around a
// plot point of them.
template <class Fixture>
class picture_test : public Fixture {
 protected:
  static constexpr int width = 1000, height = 800;
  static bool colour_around(const QImage& image, float x, float y, int packed, int radius = 3) {
    return offscreen_test::colour_around(image, x, y, packed, width, height, radius);
  }
};

}  // namespace offscreen_test
