// Checks a picture of gmapsyn's input-data dialog on its Atoms tab: the window's size,
// text at the top (menu bar, title, tab names), in the tab's upper half (the atom choices
// and the first grid row), at the bottom (OK, Cancel, the date), a light background, and
// a tab drawn in greys (the blue start-up text of the bare main window fails it).
//   gmapsyn_png_check dialog.png   -> status 0 when the picture passes
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdio>

namespace {

// Dark pixels in the rows from fraction y0 to y1 of the height.
long dark_between(const QImage& img, double y0, double y1) {
  long n = 0;
  for (int y = static_cast<int>(y0 * img.height()); y < static_cast<int>(y1 * img.height()); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 96) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const QImage img(argv[1]);
  if (img.isNull()) return std::fprintf(stderr, "no picture\n"), 1;
  if (img.width() < 700 || img.height() < 600)
    return std::fprintf(stderr, "picture %dx%d too small\n", img.width(), img.height()), 1;
  const struct {
    const char* what;
    double y0, y1;
  } bands[] = {{"menu, title and tabs", 0.0, 0.15}, {"atom choices and grid", 0.15, 0.5}, {"buttons", 0.9, 1.0}};
  for (const auto& b : bands)
    if (dark_between(img, b.y0, b.y1) < 200) return std::fprintf(stderr, "no text in the %s\n", b.what), 1;
  long coloured = 0, band = 0;
  for (int y = img.height() * 15 / 100; y < img.height() / 2; ++y)
    for (int x = 0; x < img.width(); ++x, ++band) {
      const QColor c(img.pixel(x, y));
      if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 100) ++coloured;
    }
  if (coloured * 50 > band) return std::fprintf(stderr, "the tab is not drawn in greys\n"), 1;
  long light = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) > 200) ++light;
  if (light * 2 < static_cast<long>(img.width()) * img.height())
    return std::fprintf(stderr, "the background is not light\n"), 1;
  return 0;
}
