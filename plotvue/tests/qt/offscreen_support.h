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

}  // namespace offscreen_test
