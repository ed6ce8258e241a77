// The animated run over a numbered series of single-crystal scan files, each read by the
// format-57 reader: the run shows hk.002 and hk.003 after hk.001 and ends after the last.
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "plot_fixture.h"
#include "pvu_box.h"

using plotvue_params::pv;

namespace {

// One omega scan of three points centred on the reflection (h 0 l); counts base + i.
std::string scan(int h, int l, int base) {
  std::string t = "FILE hk scan\ntext\n3 points\ntext\nscan type: 2\ntext\ntext\n 1 2 3 4 " + std::to_string(h) +
                  " 0 " + std::to_string(l) + "\n";
  char buf[64];
  for (int i = 0; i < 3; ++i) {
    std::snprintf(buf, sizeof buf, " 1000 %d 0 0 %d\n", 2550 + 10 * i, base + i);
    t += buf;
  }
  return t;
}

class ScanSeriesRun : public plot_test::plot_fixture {
 protected:
  void SetUp() override {
    plot_fixture::SetUp();
    pvu_box::hklrama_pause_seconds = 0;
  }
  void TearDown() override {
    pvu_box::hklrama_pause_seconds = 1.0f;
    plot_fixture::TearDown();
  }
};

}  // namespace

TEST_F(ScanSeriesRun, StepsThroughThreeFiles) {
  write_file("hk.001", scan(1, 1, 100));
  write_file("hk.002", scan(2, 1, 200));
  write_file("hk.003", scan(3, 1, 300));
  pv.run_Plotvue_by_command_line = true;
  pv.file_name = (dir_ / "hk.001").string();
  pv.Num_file_format = 57;
  pv.Npat = pv.nb_pattern_to_plot = 0;
  lecture_fichier();
  ASSERT_TRUE(pv.Lecture_ok);
  ASSERT_TRUE(pv.file_.DK3Q);
  hklrama("forward");
  // The run read each later file in turn and stopped at the end of the series.
  EXPECT_EQ(std::filesystem::path(pv.file_name).filename().string(), "hk.003");
  EXPECT_EQ(pv.Num_file_format, 57);
  ASSERT_EQ(pv.nombre_de_points(pv.Npat), 3);
  EXPECT_FLOAT_EQ(pv.Y(1, pv.Npat), 300.0f);
  EXPECT_FLOAT_EQ(pv.X(3, pv.Npat), 25.7f);
  EXPECT_EQ(pv.data_file(pv.Npat).title, "#1 (   3   0   1)");
  EXPECT_FALSE(realwin::window_exists(pv.tmp_window_2));
  // Backwards to the first file.
  hklrama("rewind");
  EXPECT_EQ(std::filesystem::path(pv.file_name).filename().string(), "hk.001");
  EXPECT_FLOAT_EQ(pv.Y(2, pv.Npat), 101.0f);
}
