// The silicon example read from each of its layouts (examples/plotvue) and drawn offscreen
// gives the picture of si_cu.xy, pixel for pixel (the title and file-name texts, which
// name the file, are left out of the pictures).
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "app/plot_fixture.h"
#include "offscreen_support.h"
#include "plotvue_test_support.h"

using plot_test::pv;
using offscreen_test::offscreen;

namespace {

class ExampleLayoutPictures : public plot_test::plot_fixture {
 protected:
  QImage picture(const std::string& file, int format, const char* png) {
    fresh();
    pv.run_Plotvue_by_command_line = true;
    pv.Npat = pv.nb_pattern_to_plot = 0;
    pv.file_name = plotvue_test::examples_dir() + "/" + file;
    pv.Num_file_format = format;
    lecture_fichier();
    EXPECT_TRUE(pv.Lecture_ok) << file;
    pv.run_Plotvue_by_command_line = false;
    pv.legend_main.text.clear();
    pv.legend_filename.write = false;
    dessin();
    return offscreen_test::rendered(png, 800, 600);
  }
};

TEST_F(ExampleLayoutPictures, SameAsTheXyFile) {
  ASSERT_TRUE(offscreen);
  const QImage reference = picture("si_cu.xy", 1, "si_cu_xy.png");
  ASSERT_FALSE(reference.isNull());
  int drawn = 0;  // the picture holds the pattern, not only its background
  for (int y = 0; y < reference.height(); ++y)
    for (int x = 0; x < reference.width(); ++x) drawn += reference.pixel(x, y) != reference.pixel(0, 0);
  ASSERT_GT(drawn, 2000);
  const struct {
    const char* file;
    int format;
  } cases[] = {{"si_cu.uxd", 9},  {"si_cu.udf", 13}, {"si_cu.xrdml", 13}, {"si_cu.csv", 13}, {"si_cu.jcp", 13},
               {"si_cu.cpi", 12}, {"si_cu.gsa", 11}, {"si_cu.fxye", 11},  {"si_cu.dat", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QImage image = picture(c.file, c.format, "layout.png");
    ASSERT_EQ(image.size(), reference.size());
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) differing += image.pixel(x, y) != reference.pixel(x, y);
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
