// Checks a picture of gmapsyn's isosurface view: the window's size, a dark background over
// most of it, the depth colours of the wireframe and the white bonds of the molecule.
//   gmapsyn_iso_png_check iso.png   -> status 0 when the picture passes
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const QImage img(argv[1]);
  if (img.isNull()) return std::fprintf(stderr, "no picture\n"), 1;
  if (img.width() < 700 || img.height() < 500)
    return std::fprintf(stderr, "picture %dx%d too small\n", img.width(), img.height()), 1;
  long dark = 0, coloured = 0, white = 0, all = 0;
  // the drawing below the toolbars and above the status bar
  for (int y = img.height() / 8; y < img.height() * 9 / 10; ++y)
    for (int x = 0; x < img.width(); ++x, ++all) {
      const QColor c(img.pixel(x, y));
      const int hi = std::max({c.red(), c.green(), c.blue()}), lo = std::min({c.red(), c.green(), c.blue()});
      if (hi < 40) ++dark;
      else if (lo > 215) ++white;
      else if (hi - lo > 60) ++coloured;
    }
  std::printf("dark %ld coloured %ld white %ld of %ld\n", dark, coloured, white, all);
  if (dark < all / 2) return std::fprintf(stderr, "the background is not dark\n"), 1;
  if (coloured < 2000) return std::fprintf(stderr, "too few pixels of the wireframe\n"), 1;
  if (white < 100) return std::fprintf(stderr, "no bonds of the molecule\n"), 1;
  return 0;
}
