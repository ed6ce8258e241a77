// Checks a picture of the demo's main window at known pixels: some row crosses the 20 bars
// of the level colours (entries 197..216, a blue-to-red ramp) in order, each bar at least
// 10 pixels wide, and the picture holds the green of the triangle and the red of the circle.
//   winteracter_png_check demo.png   -> status 0 when the picture passes
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QRgb level(int k) { return qRgb(255 * k / 19, 40, 255 - 255 * k / 19); }

bool row_has_bars(const QImage& img, int y) {
  int k = 0, run = 0;
  for (int x = 0; x < img.width() && k < 20; ++x) {
    const QRgb c = img.pixel(x, y) & 0xFFFFFF;
    if (c == (level(k) & 0xFFFFFF)) {
      if (++run >= 10) ++k, run = 0;
    } else if (k > 0 && c == (level(k - 1) & 0xFFFFFF)) {
      // still in the bar before
    } else {
      run = 0;
    }
  }
  return k == 20;
}

bool holds(const QImage& img, QRgb want) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF)) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: winteracter_png_check <picture.png>\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  const QImage img(QString::fromLocal8Bit(argv[1]));
  if (img.isNull()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  int rows = 0;
  for (int y = 0; y < img.height(); ++y) rows += row_has_bars(img, y);
  const bool green = holds(img, qRgb(0, 255, 0)), red = holds(img, qRgb(255, 0, 0));
  std::printf("%dx%d: %d rows cross the level bars; triangle %s; circle %s\n", img.width(),
              img.height(), rows, green ? "found" : "missing", red ? "found" : "missing");
  // the bars are 30 % of the drawing high
  return rows >= img.height() / 8 && green && red ? 0 : 1;
}
