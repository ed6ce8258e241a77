// A real series: the refinement program's console build runs "cyc" over three copies of
// examples/corundum's data and appends three blocks to corundum.seq; the plot of its
// global chi2 and cell parameter a is drawn (display-list golden) and rendered offscreen,
// where each point's marker shows in its pattern's colour.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <string>

#include "app/plot_fixture.h"
#include "offscreen_support.h"
#include "pvu_plot.h"
#include "pvu_series.h"
#include "qt/realwin_qt.h"

namespace hl = realwin::headless;
using plot_test::pv;
using offscreen_test::offscreen;

namespace {

class SequentialPicture : public plot_test::plot_fixture {};

TEST_F(SequentialPicture, ThreeRunsOfTheCorundumSeries) {
  ASSERT_TRUE(offscreen);
  const std::string example = std::string(EXAMPLES_DIR) + "/../corundum/";
  write_file("corundum.pcr", read_file(example + "corundum.pcr"));
  for (const char* f : {"cor1.dat", "cor2.dat", "cor3.dat"}) write_file(f, read_file(example + "corundum.dat"));
  const int status = std::system("'" PRAVON_BINARY "' cyc corundum cor.dat 1 3 n n n n < /dev/null > pravon.txt 2>&1");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file("pravon.txt");

  // The writer's corundum.seq, asked for as the file dialog's pattern names it; the
  // global chi2 and Cell_A_ph1_pat1 (curve 1 + 4 + 8) ticked.
  pv.file_type.SEQ = (dir_ / "corundum.SEQ").string();
  hl::script().dialog(realwin::id_ok, {hl::set_value(1, 1), hl::set_value(13, 1)});
  lecture_seq_file();
  ASSERT_TRUE(pv.Lecture_ok);
  ASSERT_EQ(pv.Npat, 1 + 4 + 14);
  EXPECT_EQ(pv.data_file(13).title, "Cell_A_ph1_pat1");
  ASSERT_EQ(pv.nombre_de_points(1), 3);
  // One temperature for all: the runs' file order 0, 1, 2.
  EXPECT_TRUE(pv.SEQ_file_order);
  EXPECT_EQ(pv.X(3, 13), 2.0f);
  EXPECT_EQ(pv.legend_X.text, "File order");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(pv.Y(i, 1), 1.10f, 0.01f);
    EXPECT_NEAR(pv.Y(i, 13), 4.7602f, 0.0005f);
  }
  plotvue_test::expect_golden("sequential_results_plot.txt", realwin::headless::dump(realwin::main_window()));

  const int width = 1000, height = 800;
  const QImage image = offscreen_test::rendered("sequential.png", width, height);
  ASSERT_FALSE(image.isNull());
  for (int p : {1, 13}) {
    const QColor wanted = offscreen_test::colour(pv.pattern(p).color);
    for (int i = 1; i <= 3; ++i) {
      const QPoint at = offscreen_test::frame_pixel(pv.X(i, p), pv.Y(i, p), width, height);
      bool seen = false;
      for (int y = at.y() - 4; y <= at.y() + 4 && !seen; ++y)
        for (int x = at.x() - 4; x <= at.x() + 4 && !seen; ++x)
          seen = offscreen_test::near(image.pixelColor(x, y), wanted, 60);
      EXPECT_TRUE(seen) << "pattern " << p << " point " << i;
    }
  }
}

}  // namespace
