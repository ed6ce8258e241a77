// The peak-fit result file and the profiles of the outside refinement programs (Jana2000,
// Rietan2000, Debvin).
#include <gtest/gtest.h>

#include <string>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "plotvue_test_support.h"
#include "pvu_prf.h"
#include "realwin_headless.h"

using plotvue_params::pv;
namespace hl = realwin::headless;

namespace {

class OutsideProfiles : public plotvue_test::reading_test {
 protected:
  bool read(const std::string& name, const std::string& text, int format) {
    pv.Npat = pv.nb_pattern_to_plot = 0;
    pv.prof_fit_type = {};
    pv.file_.XRF = false;
    pv.file_name = write_file(name, text);
    pv.Num_file_format = format;
    hl::clear_transcript();
    lecture_rietveld_file();
    return pv.Lecture_ok;
  }
};

std::string xrf_file(int points, int peaks, const std::string& line5) {
  std::string s = "title\n data.dat\n 1\n 1.5406 1.5444\n" + line5 + "\n => Numb.of.peaks : " +
                  fortio::edit("I9", peaks) + "\n columns\n";
  for (int i = 1; i <= points; ++i) {
    s += fortio::edit("F10.4", 10.0f + 0.1f * i);
    for (float v : {100.0f + i, 99.0f + i, 1.0f, 50.0f}) s += fortio::edit("F10.2", v);
    if (i <= peaks)
      s += fortio::edit("F10.4", 20.0f + i) + fortio::edit("F10.2", -5.0f) + " " + fortio::edit("F10.2", 300.0f * i) +
           fortio::edit("F8.4", 0.1f) + fortio::edit("F8.4", 0.5f);
    s += "\n";
  }
  return s;
}

// The peak-fit result: five curves, the peaks in the fifth with their profile values.
TEST_F(OutsideProfiles, PeakFitResult) {
  ASSERT_TRUE(read("fit.xrf", xrf_file(20, 3, " => Numb.of.points: " + fortio::edit("I9", 20)), 100)) << boxes_text();
  EXPECT_EQ(pv.Npat, 5);
  for (int p = 1; p <= 4; ++p) EXPECT_EQ(pv.nombre_de_points(p), 20);
  EXPECT_EQ(pv.nombre_de_points(5), 3);
  EXPECT_FLOAT_EQ(pv.X(3, 5), 23.0f);
  EXPECT_FLOAT_EQ(pv.Y(20, 4), 50.0f);
  EXPECT_FLOAT_EQ(pv.Profile_parameter(2).intensite, 600.0f);
  EXPECT_EQ(pv.data_file(4).title, "Background_points");
  EXPECT_EQ(pv.data_file(5).title, "Bragg_position");
  EXPECT_FALSE(read("bad.xrf", xrf_file(20, 3, " => Numb.of.points  20"), 100));
  EXPECT_NE(boxes_text().find("! Erroneous format !"), std::string::npos);
  EXPECT_EQ(pv.Npat, 0);
}

std::string jana_point(float x, float yo, float yc) {
  return fortio::edit("F10.4", x) + fortio::edit("F15.2", yo) + fortio::edit("F15.2", yc) + "\n";
}

// Jana2000: the runs of points without observed counts are the excluded regions; a
// profile whose last curve (the reflections) has one point is refused.
TEST_F(OutsideProfiles, Jana2000) {
  std::string s = "1 0\n";
  for (int h = 1; h <= 2; ++h)
    s += fortio::edit("I4", h) + "   0   0" + fortio::edit("F5.0", 1.0f) + fortio::edit("I4", 1) +
         fortio::edit("F10.4", 10.0f * h) + fortio::edit("F10.4", 0.0f) + fortio::edit("F15.2", 0.0f) + "\n";
  s += " 999\n";
  for (float x : {4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 80.0f, 85.0f, 90.0f}) {
    const bool excluded = (x >= 5 && x <= 7) || x >= 80;
    s += jana_point(x, excluded ? 0.0f : 10.0f, 9.0f);
  }
  s += "  999.0000\n";
  ASSERT_TRUE(read("j.prf", s, 102)) << boxes_text();
  EXPECT_EQ(pv.nombre_de_points(1), 8);
  EXPECT_EQ(pv.nombre_de_points(4), 2);
  EXPECT_EQ(pv.hkl(2), "(  2  0  0)");
  ASSERT_EQ(pv.nombre_de_regions_exclues, 2);
  EXPECT_EQ(pv.ALOW(1), 5.0f);
  EXPECT_EQ(pv.AHIGH(1), 7.0f);
  EXPECT_EQ(pv.ALOW(2), 80.0f);
  EXPECT_EQ(pv.AHIGH(2), 90.0f);

  const std::size_t second = s.find('\n', s.find('\n') + 1) + 1;
  std::string one = s;
  one.erase(second, one.find('\n', second) + 1 - second);
  EXPECT_FALSE(read("one.prf", one, 102));
  EXPECT_NE(boxes_text().find("! Erroneous format: NPTS = 1 !"), std::string::npos) << boxes_text();

  // Phase counts the header line cannot hold, one past an int's range among them.
  for (const char* head : {"0 0\n", "2.5 0\n", "4.4e22 0\n", "-4.4e22 0\n"}) {
    std::string bad = s;
    bad.replace(0, s.find('\n') + 1, head);
    EXPECT_FALSE(read("bad.prf", bad, 102)) << head;
    EXPECT_NE(boxes_text().find("NPHASE item2"), std::string::npos) << head << boxes_text();
  }
}

// Rietan2000: a line of NaN is skipped, limits written upper first are swapped, a line
// that is no section header fails the read.
TEST_F(OutsideProfiles, Rietan2000) {
  const std::string s =
      "WAVES/O twoth, yobs, ycal, delta, bg\nBEGIN\n10.0 5.0 4.0 1.0 0.5\nNaN NaN NaN NaN NaN\n10.1 6.0 5.0 1.0 0.5\nEND\n"
      "WAVES/O xphase_1, yphase_1\nBEGIN\n10.05 0 0\n10.08 0 0\nEND\n"
      "WAVES/B/O h_1, k_1, l_1\nBEGIN\n  1   1   0\n  2   0   0\nEND\n"
      "WAVES Excrg1, excl1\nBEGIN\n 30.0 -5\n 20.0 -5\nEND\nX Display\n";
  ASSERT_TRUE(read("r.pat", s, 103)) << boxes_text();
  EXPECT_EQ(pv.nombre_de_points(1), 2);
  EXPECT_FLOAT_EQ(pv.X(2, 1), 10.1f);
  EXPECT_EQ(pv.nombre_de_points(4), 2);
  EXPECT_EQ(pv.hkl(1), "(  1  1  0)");
  EXPECT_EQ(pv.ALOW(1), 20.0f);
  EXPECT_EQ(pv.AHIGH(1), 30.0f);
  EXPECT_FALSE(read("igor.pat", "IGOR\n" + s, 103));
  EXPECT_NE(boxes_text().find("Problem reading the data file: erronueous format ?"), std::string::npos);
}

// Debvin: records of six numbers; a file beyond MaxPoints keeps MaxPoints points with the
// warning, a file of exactly MaxPoints points keeps them all without it.
TEST_F(OutsideProfiles, DebvinCapacity) {
  pv.MaxPoints = 5;
  plotvue_params::allocate_arrays();
  std::string s;
  for (int i = 1; i <= 5; ++i) s += std::to_string(10 + i) + " 5 4 1\n 0 0\n";
  ASSERT_TRUE(read("d.gra", s, 104)) << boxes_text();
  EXPECT_EQ(pv.nombre_de_points(1), 5);
  EXPECT_FLOAT_EQ(pv.Y(5, 4), 1.0f);
  EXPECT_EQ(pv.data_file(4).title, "Background_points");
  EXPECT_TRUE(boxes_text().empty()) << boxes_text();
  ASSERT_TRUE(read("e.gra", s + "16 5 4 1 0 0\n", 104));
  EXPECT_EQ(pv.nombre_de_points(1), 5);
  EXPECT_NE(boxes_text().find("Increase MaxPoints"), std::string::npos);
}

}  // namespace
