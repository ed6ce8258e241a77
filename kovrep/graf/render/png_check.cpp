// Checks a picture of gkovrep's main window: the window's size, text in every band of the
// dialog (the code and folder at the top, the group and k in the middle, the atom grid
// below), and the light background of the dialog.
//   gkovrep_png_check window.png   -> status 0 when the picture passes
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const QImage img(argv[1]);
  if (img.isNull()) return std::fprintf(stderr, "no picture\n"), 1;
  if (img.width() < 700 || img.height() < 600)
    return std::fprintf(stderr, "picture %dx%d too small\n", img.width(), img.height()), 1;
  const int bands = 4;
  long dark[bands] = {}, light = 0, total = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const int v = qGray(img.pixel(x, y));
      ++total;
      if (v < 96) ++dark[y * bands / img.height()];
      if (v > 200) ++light;
    }
  for (int b = 0; b < bands; ++b)
    if (dark[b] < 200) return std::fprintf(stderr, "band %d holds no text\n", b), 1;
  if (light * 2 < total) return std::fprintf(stderr, "the background is not light\n"), 1;
  return 0;
}
