// The bundled silicon example shown by the program in its real Qt window on a virtual
// display (xvfb-run): the window grabbed at start (REALWIN_SCREENSHOT) shows the pattern
// in its colour inside the white plot area and the black frame.
#include <sys/wait.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "plotvue_test_support.h"

namespace {

class RealWindow : public plotvue_test::scratch_test {};

TEST_F(RealWindow, SiliconPatternOnTheScreen) {
  if (!std::filesystem::exists(XVFB_RUN_PROGRAM)) GTEST_SKIP() << "no xvfb-run";
  for (const char* f : {"plotvue.set", "si_cu.xy"}) write_file(std::string("run/") + f, read_file(std::string(EXAMPLES_DIR) + "/" + f));
  const std::string run = (dir_ / "run").string();
  const std::string command = "cd '" + run + "' && PLOTVUE=\"$PWD\" timeout 60 '" XVFB_RUN_PROGRAM
                              "' -a -s '-screen 0 1280x1024x24' env REALWIN_BACKEND=qt REALWIN_SCREENSHOT='" + run +
                              "/shot.png' '" PLOTVUE_BINARY "' si_cu.xy > out.txt 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file("run/out.txt");
  QImage shot(QString::fromStdString(run + "/shot.png"));
  ASSERT_FALSE(shot.isNull()) << read_file("run/out.txt");
  // The screen holds the pattern's blue, the plot area's white and the frame's black.
  long blue = 0, white = 0, black = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      blue += c.blue() > 200 && c.red() < 60 && c.green() < 60;
      white += c == QColor(255, 255, 255);
      black += c == QColor(0, 0, 0);
    }
  EXPECT_GT(blue, 2000);
  EXPECT_GT(white, 100000);
  EXPECT_GT(black, 1000);
}

}  // namespace
