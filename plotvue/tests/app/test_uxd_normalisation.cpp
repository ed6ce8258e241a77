// The constant-time normalisation of a multi-scan UXD file: the merged file written beside
// the scans' file, then loaded in their place.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export_fixture.h"
#include "plotvue_params.h"
#include "pvu_file.h"

using plotvue_params::pv;

namespace {

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string row(double x, double y, double s) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%16.5f%16.5f%16.5f", x, y, s);
  return buf;
}

}  // namespace

class UxdNormalisation : public export_test::export_fixture {
 protected:
  bool read(const std::string& path, int format) {
    pv.file_name = path;
    pv.Num_file_format = format;
    lecture_fichier();
    return pv.Lecture_ok;
  }
};

// Scans of 1 s and 3 s of two points each: T = 2 s; the point both scans hold at 10.1 is
// written once with the means of its scaled intensities and σ.
TEST_F(UxdNormalisation, TwoScansMergedAtTheMeanTime) {
  const std::string path =
      write_file((data_ / "quartz.uxd").string(), "_SAMPLE=quartz\n_WL1=1.5406\n_START=10\n_STEPSIZE=0.1\n_STEPTIME=1\n_COUNTS\n"
                                    " 10 20\n; range 2\n_START=10.1\n_STEPTIME=3\n_COUNTS\n 30 60\n");
  pv.data_CPS = false;
  pvu_file::uxd_cps_asked = true;
  pv.Npat = pv.nb_pattern_to_plot = 0;
  ASSERT_TRUE(read(path, 56));
  ASSERT_EQ(pv.Npat, 2);
  realwin::headless::clear_transcript();
  ASSERT_TRUE(export_test::command(608));

  const auto lines = lines_of((data_ / "quartz_INSTRM10.dat").string());
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[0], "! file created from: quartz.uxd");
  EXPECT_EQ(lines[3], "! SAMPLE:            quartz");
  EXPECT_EQ(lines[5], "! WAVE (A):             1.54060");
  // I3, 5X, 4(2X,F15.5), I8, 10X, F8.0: scan 2 counts 3 s x 2 points = 0.1 min.
  EXPECT_EQ(lines[9], "!     #  2     " + std::string(9, ' ') + "10.10000" + std::string(9, ' ') + "10.20000" +
                          std::string(10, ' ') + "0.10000" + std::string(10, ' ') + "3.00000" + "       2" +
                          std::string(10, ' ') + "      0.");
  EXPECT_EQ(lines[11], "! data are normalised to a constant acquisition time:     2.00 sec.");
  EXPECT_EQ(lines[12], "! total number of points     :        4");
  EXPECT_EQ(lines[15], "!" + std::string(120, '-'));
  EXPECT_EQ(lines[16], row(10.0, 20.0, 2 * std::sqrt(10.0)));
  EXPECT_EQ(lines[17], row(10.1, 30.0, (2 * std::sqrt(20.0) + 2 * std::sqrt(30.0) / 3) / 2));
  EXPECT_EQ(lines[18], row(10.2, 40.0, 2 * std::sqrt(60.0) / 3));
  EXPECT_NE(plotvue_test::transcript_lines_with(">> The quartz_INSTRM10.dat file has been created.").size(), 0u);

  // The merged pattern replaces the scans.
  EXPECT_TRUE(pv.Lecture_ok);
  EXPECT_EQ(pv.Npat, 1);
  ASSERT_EQ(pv.nombre_de_points(1), 3);
  EXPECT_FLOAT_EQ(pv.Y(2, 1), 30.0f);
}

TEST_F(UxdNormalisation, OnlyForMultiScanFiles) {
  pv.Num_file_format = 1;
  ASSERT_TRUE(export_test::command(608));
  EXPECT_EQ(plotvue_test::transcript_lines_with(
                "\"This routine is adapted for UXD files containing several scans\" title=\"Plotvue: constant time "
                "normalization\"")
                .size(),
            1u);
}
