// UXD files through the dispatcher: one scan (format 9) or every scan (format 56); CPI
// and UXD fixtures checked against xylib.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_file.h"
#include "realwin_headless.h"

using plotvue_params::pv;

namespace {

const std::string grid = "_START=10\n_STEPSIZE=0.02\n";

}  // namespace

class UxdReader : public plotvue_test::reading_test {
 protected:
  // Both variables live at namespace scope and outlast a test. Clearing them keeps an answered
  // question or a step time from one test out of the next, whatever order the tests run in.
  void SetUp() override {
    reading_test::SetUp();
    pvu_file::uxd_cps_asked = false;
    pvu_file::uxd_step_time = 0;
  }
  // Hides the base class's read: it takes the file's text instead of its name, starts from no
  // loaded pattern and clears the transcript, so the boxes checked afterwards come from this read
  // alone. Tests that need patterns already loaded, or a file on disk, call reading_test::read
  // directly.
  bool read(const std::string& text, int format) {
    pv.Npat = pv.nb_pattern_to_plot = 0;
    realwin::headless::clear_transcript();
    return reading_test::read(write_file("scan.uxd", text), format);
  }
};

// One scan: the X grid from the header, intensities and σ by the data kind and the kind
// shown.
TEST_F(UxdReader, SingleScan) {
  // The expected σ is the square root of the counts, in the unit shown. With a step time of 2 s,
  // 16 counts have σ 4; shown per second they become 8 with σ 2. In the other direction, 8 per
  // second is 16 counts, again with σ 4.
  struct {
    const char* name;
    std::string text;
    bool cps;
    std::vector<float> y, sigma;
    std::string box;
  } cases[] = {
      {"counts, three lines of four, a zero count has σ 1", grid + "_COUNTS\n 1 4 9 16\n 25 36 0 64\n 81 100 121 144\n",
       false, {1, 4, 9, 16, 25, 36, 0, 64, 81, 100, 121, 144}, {1, 2, 3, 4, 5, 6, 1, 8, 9, 10, 11, 12}, ""},
      {"counts shown per second (step time 2 s)", grid + "_STEPTIME=2\n_COUNTS\n 4 16 36\n", true, {2, 8, 18},
       {1, 2, 3}, ""},
      {"counts per second shown as counts", grid + "_STEPTIME=2\n_CPS\n 2 8 18\n", false, {4, 16, 36}, {2, 4, 6}, ""},
      {"counts per second shown per second", grid + "_STEPTIME=2\n_CPS\n 2 8\n", true, {2, 8}, {1, 2}, ""},
      {"2θ first on each line: not a point", grid + "_2THETACOUNTS\n 50.0 4 9\n 51.0 16\n", false, {4, 9, 16},
       {2, 3, 4}, ""},
      {"\";\" separator, 2θ first", grid + "_2THETACOUNTS\n50.0;4;9\n50.1;16;25;\n", false, {4, 9, 16, 25},
       {2, 3, 4, 5}, ""},
      {"\"_COUNTS=\" skips the line after it", grid + "_COUNTS = 3\nnot data\n 4 9 16\n", false, {4, 9, 16},
       {2, 3, 4}, ""},
      {"a multi-scan file read in single mode", grid + "_COUNTS\n 4 9\n; (Data for Range number 2)\n_COUNTS\n 1\n",
       false, {4, 9}, {2, 3}, "\" ! Only the first scan of this multiple scan file can be displayed  !\""},
      {"a field that is no number ends the scan before its line", grid + "_COUNTS\n 4 9\n 16 x 25\n 36\n", false,
       {4, 9}, {2, 3}, "title=\"ERROR in file "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.data_CPS = c.cps;
    // Without this, a case with no _STEPTIME would inherit the 2 s of an earlier case.
    pvu_file::uxd_step_time = 0;
    // The cases that expect a box succeed as well: the scan read so far is kept and the box is a
    // warning.
    ASSERT_TRUE(read(c.text, 9)) << ::testing::PrintToString(boxes());
    // An ASSERT, because the loop below indexes the pattern by the expected size.
    ASSERT_EQ(pv.nombre_de_points(1), static_cast<int>(c.y.size()));
    for (std::size_t i = 0; i < c.y.size(); ++i) {
      const int k = static_cast<int>(i) + 1;
      EXPECT_NEAR(pv.X(k, 1), 10 + 0.02 * static_cast<double>(i), 1e-5) << k;
      EXPECT_FLOAT_EQ(pv.Y(k, 1), c.y[i]) << k;
      EXPECT_FLOAT_EQ(pv.sigY(k, 1), c.sigma[i]) << k;
    }
    EXPECT_EQ(pv.PN_format(1), 9);
    const auto b = boxes();
    if (c.box.empty()) {
      EXPECT_TRUE(b.empty()) << ::testing::PrintToString(b);
    } else {
      ASSERT_EQ(b.size(), 1u) << ::testing::PrintToString(b);
      // A search for a fragment, since some cases give just the start of the title, ahead of the
      // file name.
      EXPECT_NE(b[0].find(c.box), std::string::npos) << b[0];
    }
  }
}

TEST_F(UxdReader, HeaderKeywords) {
  ASSERT_TRUE(read("_SAMPLE='Si 640c'\n_DATEMEASURED=12-Mar-2024\n_DRIVE='PHI'\n_WL1=1.5406\n_START=5\n"
                   "_STEPSIZE=0.5\n_STEPTIME=3\n_STEPCOUNT=2\n_COUNTS\n 9 16\n",
                   9));
  // The PHI drive sets the axis legend, the X_space code and the single-crystal flag together.
  EXPECT_EQ(pv.legend_X.text, "Phi (deg.)");
  EXPECT_EQ(pv.X_space, 8);
  EXPECT_TRUE(pv.change_legende);
  EXPECT_TRUE(pv.data_single_crystal);
  // The quotes around the sample name stay in the legend text.
  EXPECT_EQ(pv.legend_main.text, "'Si 640c'");
  EXPECT_EQ(pv.experiment_date, "12-Mar-2024");
  EXPECT_FLOAT_EQ(pv.longueur_d_onde(1), 1.5406f);
  // Moniteur takes the step time, here 3 s.
  EXPECT_FLOAT_EQ(pv.Moniteur(1), 3);
  EXPECT_FLOAT_EQ(pv.step_size(1), 0.5f);
  EXPECT_FLOAT_EQ(pv.X(2, 1), 5.5f);
}

TEST_F(UxdReader, Failures) {
  struct {
    const char* name;
    std::string text;
    bool cps;
    std::string box;
  } cases[] = {
      {"the file ends in the header", grid + "_STEPTIME=1\n", false, "\"! Erroneous format !\""},
      {"a header value that is no number", "_START=ten\n_COUNTS\n 1\n", false, "\"! Erroneous format !\""},
      {"counts per second without a step time", grid + "_COUNTS\n 1 2\n", true,
       "\" \\\"STEP_TIME\\\" item not defined in the .UXD file !\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.data_CPS = c.cps;
    pvu_file::uxd_step_time = 0;  // a step time read before holds for later files
    EXPECT_FALSE(read(c.text, 9));
    // A failed read must leave no pattern behind and show exactly one box, so the user is not told
    // twice.
    EXPECT_EQ(pv.Npat, 0);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u) << ::testing::PrintToString(b);
    EXPECT_NE(b[0].find(c.box), std::string::npos) << b[0];
  }
}

// Every scan a pattern; a scan keeps the start, step and step time of the one before
// when it does not repeat them; the count stops one below Max_Patterns.
TEST_F(UxdReader, MultiScan) {
  // Scan 2 gives a new start and step time but no step, so it keeps 0.1. Scan 3 gives none of the
  // three and takes the 3 s of scan 2. The kind of data also changes from counts to counts per
  // second and back.
  const std::string text = "_SAMPLE=quartz\n; (Data for Range number 1)\n_START=10\n_STEPSIZE=0.1\n_STEPTIME=1\n"
                           "_COUNTS\n 4 9\n; (Data for Range number 2)\n_START=20\n_STEPTIME=3\n_CPS\n 3\n"
                           "; (Data for Range number 3)\n_COUNTS\n 25\n;\n";
  // Three patterns count as loaded beforehand. The read replaces them: the count is 3 again
  // afterwards, not 6. The base read is called below because the one of this class would reset
  // these counts.
  pv.Npat = pv.nb_pattern_to_plot = 3;
  pv.sigma_arrays = true;
  ASSERT_TRUE(reading_test::read(write_file("scan.uxd", text), 56)) << ::testing::PrintToString(boxes());
  EXPECT_EQ(pv.Npat, 3);
  EXPECT_EQ(pv.nb_pattern_to_plot, 3);
  EXPECT_FLOAT_EQ(pv.X(2, 1), 10.1f);
  EXPECT_FLOAT_EQ(pv.Y(1, 2), 9);  // 3 counts per second over 3 s
  EXPECT_FLOAT_EQ(pv.sigY(1, 2), 3);
  EXPECT_FLOAT_EQ(pv.X(1, 2), 20);
  EXPECT_FLOAT_EQ(pv.step_size(2), 0.1f);
  EXPECT_FLOAT_EQ(pv.Moniteur(3), 3);
  // Titles come from the file name and the scan's number, counted from 1, not from _SAMPLE.
  EXPECT_EQ(pv.data_file(1).title, "scan_#1");
  EXPECT_EQ(pv.data_file(3).title, "scan_#3");
  EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());

  // With a maximum of 3 there is room for 2 patterns, so the third scan is dropped with a warning
  // and the read still succeeds.
  pv.MaxCourbes = 3;
  ASSERT_TRUE(read(text, 56));
  EXPECT_EQ(pv.Npat, 2);  // the scans read
  EXPECT_EQ(pv.nb_pattern_to_plot, 2);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("\"!! Max_Patterns =   3 in Plotvue.set !!\" title=\"Warning!\""), std::string::npos);

  // A failure leaves no pattern (the loaded ones were replaced).
  EXPECT_FALSE(read("_START=1\n_STEPTIME=1\n_COUNTS\n 1\n;\n_START=x\n", 56));
  // The first scan was complete, yet the bad start value of the second discards it too.
  EXPECT_EQ(pv.Npat, 0);
}

// The counts/counts-per-second question comes once a run, at the first data block.
TEST_F(UxdReader, QuestionOnce) {
  namespace hl = realwin::headless;
  // With this flag off the reader asks its question in a dialog, which the script answers.
  pv.run_Plotvue_by_command_line = false;
  const std::string text = grid + "_STEPTIME=2\n_COUNTS\n 4\n";
  // Cancelling fails the read and does not count as an answer, so the next read asks again.
  hl::script().dialog(realwin::id_cancel, {});
  EXPECT_FALSE(read(text, 9));
  // This answer selects counts per second: 4 counts over 2 s are shown as 2.
  hl::script().dialog(realwin::id_ok, {hl::set_value(2, 1)});
  ASSERT_TRUE(read(text, 9));
  EXPECT_FLOAT_EQ(pv.Y(1, 1), 2);
  ASSERT_TRUE(read(text, 9));  // not asked again
  EXPECT_FLOAT_EQ(pv.Y(1, 1), 2);
  EXPECT_EQ(hl::script_errors(), 0);
  // The transcript is cleared at the start of each read, so this looks at the last one, which must
  // not have asked.
  EXPECT_EQ(plotvue_test::transcript_lines_with(".UXD data:").size(), 0u);
}

// Same count, X and Y as xylib (types cpi and uxd, every block a scan) on the fixtures of
// tools/make_plotvue_cpi_uxd_fixtures.sh.
TEST_F(UxdReader, SameAsXylib) {
  const std::string dir = std::string(PLOTVUE_DATA) + "/readers/";
  for (const auto& [file, format] :
       {std::pair{"scan.cpi", 12}, std::pair{"single.uxd", 9}, std::pair{"multi.uxd", 56}}) {
    SCOPED_TRACE(file);
    pv.data_CPS = false;
    pv.Npat = pv.nb_pattern_to_plot = 0;
    ASSERT_TRUE(reading_test::read(dir + file, format)) << ::testing::PrintToString(boxes());
    std::ifstream in(dir + file + ".xyconv");
    std::vector<std::vector<std::pair<double, double>>> blocks;
    for (std::string line; std::getline(in, line);) {
      // A block marker opens a new block. The first line opens one as well, so a file without
      // markers still yields a block.
      if (line.rfind("### block", 0) == 0 || blocks.empty()) blocks.emplace_back();
      if (line.empty() || line[0] == '#') continue;
      std::istringstream s(line);
      double a, b;
      if (s >> a >> b) blocks.back().emplace_back(a, b);
    }
    // A comment line ahead of the first marker leaves an empty block at the front, which would
    // shift the scan numbers below.
    std::erase_if(blocks, [](const auto& b) { return b.empty(); });
    ASSERT_EQ(pv.Npat, static_cast<int>(blocks.size()));
    for (int p = 1; p <= pv.Npat; ++p) {
      const auto& b = blocks[static_cast<std::size_t>(p - 1)];
      ASSERT_EQ(pv.nombre_de_points(p), static_cast<int>(b.size())) << p;
      for (std::size_t i = 0; i < b.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        // The tolerance is relative, so an expected value of 0 must be matched exactly.
        EXPECT_NEAR(pv.X(k, p), b[i].first, 1e-5 * std::fabs(b[i].first)) << p << " " << k;
        EXPECT_NEAR(pv.Y(k, p), b[i].second, 1e-5 * std::fabs(b[i].second)) << p << " " << k;
      }
    }
  }
}
