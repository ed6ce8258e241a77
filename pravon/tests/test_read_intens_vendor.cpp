// The vendor files: X and Y against xylib's xyconv on the same files, and the
// readers' own rules, listing lines and end-of-file stops.
#include <gtest/gtest.h>

#include "read_intens_test_support.h"

namespace {

using namespace pravon_test;

// One vendor file and the Ins value it is read with. The file name also gives the name of its
// reference: "vendor.udf" is compared with the rows of "vendor.udf.xy".
struct xylib_case {
  const char* file;
  int ins;
};

class AgainstXylib : public reader_test, public ::testing::WithParamInterface<xylib_case> {};

// The point count is asserted before the loop because the loop runs over the reference rows and
// uses the same index into the result's arrays.
TEST_P(AgainstXylib, SameXAndY) {
  const xylib_case& c = GetParam();
  use(1, c.file, c.ins);
  const pattern_result r = read(1);
  const auto rows = xy_rows(std::string(c.file) + ".xy");
  ASSERT_EQ(static_cast<std::size_t>(r.npts), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NEAR(r.x[i], rows[i].first, 2e-5) << i;
    EXPECT_TRUE(close_to(r.y[i], rows[i].second)) << i << ": " << r.y[i] << " " << rows[i].second;
    // The variance of a raw count is the count itself, so the two must match exactly, without a
    // tolerance. UxdSeparatedLines covers data in counts per second, where they differ.
    EXPECT_EQ(r.var[i], r.y[i]) << i;
    EXPECT_EQ(r.iww[i], 1);
  }
}

// Each entry needs its reference rows under the same name plus ".xy". Ins 13 serves several
// formats, so the Ins value alone does not tell which one a file has.
const xylib_case xylib_cases[] = {
    {"vendor_counts.uxd", 9}, {"vendor_2theta.uxd", 9}, {"vendor.udf", 13},
    {"vendor.xrdml", 13},     {"vendor.csv", 13},
};

INSTANTIATE_TEST_SUITE_P(Files, AgainstXylib, ::testing::ValuesIn(xylib_cases), case_name());

class Vendor : public reader_test {
 protected:
  // Compares whole lines, so leading blanks and the padding of numbers count: "10.00000" with one
  // blank too few is not found. The listing is fetched anew on each call and therefore includes
  // what the latest read wrote.
  bool listed(const std::string& line) {
    const auto l = listing();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
};

// The ten counts that several of the vendor files hold, at 10.00 to 10.18 in steps of 0.02.
const std::vector<float> counts = {1523, 1600, 1712, 1958, 2405, 3120, 2810, 2107, 1790, 1640};

TEST_F(Vendor, UxdSeparatedLines) {
  use(1, "vendor_cps_tab.uxd", 9);
  pattern_result r = read(1);
  EXPECT_EQ(r.y, counts);  // two counts a line, a tab between them
  // A rate is N/t with variance N/t^2, which is the rate over t: 1523 counts per second over 2 s
  // give 761.5.
  for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(r.var[i], counts[i] / 2.0f);  // counts per second, 2 s
  EXPECT_FLOAT_EQ(r.x[9], 10.18f);
  use(1, "vendor_semicolon.uxd", 9);
  r = read(1);
  EXPECT_EQ(r.y, counts);  // an angle and two counts a line
  EXPECT_EQ(r.var, counts);
}

TEST_F(Vendor, UxdBlankLineEndsTheData) {
  use(1, "vendor_blank_end.uxd", 9);
  EXPECT_EQ(read(1).y, counts);
  EXPECT_TRUE(listed("    _2THETA=10.000"));
  EXPECT_TRUE(listed(" => Reading intensity in a UXD file, the heading of the file is written below:"));
}

// The first angle is "_2THETA=" where the file has one, else "_START", in either order.
TEST_F(Vendor, UxdStartWithoutTwoTheta) {
  use(1, "vendor_counts.uxd", 9);
  // The last two texts hold both keys in opposite orders and must both start at 10, so neither the
  // first nor the last key read simply wins.
  for (const auto& [text, start] : {std::pair{"_START=12.5\n_STEPSIZE=0.1\n_COUNTS\n 1 2\n", 12.5f},
                                    std::pair{"_START=12.5\n_2THETA=10\n_STEPSIZE=0.1\n_COUNTS\n 1 2\n", 10.0f},
                                    std::pair{"_2THETA=10\n_START=12.5\n_STEPSIZE=0.1\n_COUNTS\n 1 2\n", 10.0f}}) {
    SCOPED_TRACE(text);
    // Replaces the data file that pattern 1 reads after use(), while its other settings stay.
    write_file("d1.uxd", text);
    const pattern_result r = read(1);
    ASSERT_EQ(r.x.size(), 2u);
    EXPECT_FLOAT_EQ(r.x[0], start);
    EXPECT_FLOAT_EQ(r.x[1], start + 0.1f);
  }
}

// Here the message is the last line of the stop, whereas in EndOfFileStops " => Program
// interrupted" follows it. The second text lacks the _COUNTS section, the third the _STEPSIZE key,
// and both give the same message.
TEST_F(Vendor, UxdStops) {
  use(1, "vendor_too_many.uxd", 9);
  EXPECT_EQ(stops(1).back(), " => Too many points");
  write_file("d1.uxd", "_2THETA=10\n_STEPSIZE=0.1\n");
  EXPECT_EQ(stops(1).back(), " => Error on Socabim UXD Intensity file, check your instr parameter!");
  write_file("d1.uxd", "_2THETA=10\n_COUNTS\n");
  EXPECT_EQ(stops(1).back(), " => Error on Socabim UXD Intensity file, check your instr parameter!");
}

TEST_F(Vendor, CsvKeysAndShortData) {
  use(1, "vendor.csv", 13);
  read(1);
  EXPECT_TRUE(listed(" => Reading a profile DATA file in format: Philips_Xcelerator (csv)"));
  EXPECT_TRUE(listed(" -> Title of data file: ,Corundum standard"));
  EXPECT_TRUE(listed(" -> K-Alpha1 wavelength:    1.54060"));
  EXPECT_TRUE(listed(" -> Ratio K-Alpha2/K-Alpha1:    0.50000"));
  EXPECT_TRUE(listed(" -> Data angle range:   10.00000  10.18000"));
  EXPECT_TRUE(listed(" -> Scan step size:   0.020000"));
  EXPECT_TRUE(listed(" -> No. of points:    10"));
  EXPECT_EQ(pp::refinement_state.pattern[1].const_step, 0);
  use(1, "vendor_short.csv", 13);
  const pattern_result r = read(1);
  EXPECT_EQ(r.npts, 3);  // three of ten points: a comma or a blank between X and the count
  EXPECT_EQ(r.y, (std::vector<float>{1523, 1600, 1712}));
  EXPECT_FLOAT_EQ(r.x[1], 10.02f);
}

TEST_F(Vendor, EndOfFileStops) {
  const std::pair<const char*, const char*> cases[] = {
      {"vendor_empty.csv", " => Error reading a profile CSV-DATA file: end of file!"},
      {"vendor_cut.udf", " => Error reading a profile UDF-DATA file: end of file!"},
      {"vendor_nostart.xrdml", " => Error reading a profile XRDML-DATA file: <startPosition> string not found!"},
  };
  for (const auto& [file, message] : cases) {
    use(1, file, 13);
    const auto lines = stops(1);
    // Guards the size() - 2 below, which would wrap around in unsigned arithmetic for fewer than
    // two lines.
    ASSERT_GE(lines.size(), 2u) << file;
    EXPECT_EQ(lines[lines.size() - 2], message);
    EXPECT_EQ(lines.back(), " => Program interrupted");
    // Closes unit 4 by hand so that the next case does not start with it still open from the
    // stopped read.
    fortio::close(4);
  }
  write_file("d1.jcp", "## TITLE= t\n## NPOINTS= 3\n");
  // Only the extension changes: the file name and Ins 13 remain from the last case of the loop,
  // and the JCP message shows that the extension selects the reader.
  pravon_inout::pattern_data_ext[1] = ".jcp";
  const auto lines = stops(1);
  EXPECT_EQ(lines[lines.size() - 2], " => Error reading a profile JCP-DATA file: end of file!");
}

TEST_F(Vendor, JcampLinesOfFivePoints) {
  use(1, "vendor.jcp", 13);
  const pattern_result r = read(1);
  EXPECT_EQ(r.npts, 10);
  // With five points a line, index 5 opens the second line at 10.10 and index 6 is one step on, at
  // 10.12.
  EXPECT_FLOAT_EQ(r.x[6], 10.10f + 0.02f);  // the second line's X plus one step
  EXPECT_FLOAT_EQ(r.y[9], 1.640f);          // a count without its point: three implied decimals
  EXPECT_EQ(r.const_step, 0);
  EXPECT_TRUE(listed(" -> Title:  Corundum standard"));  // the value from column 10
  EXPECT_TRUE(listed(" -> Final   angle:   10.18000"));
}

TEST_F(Vendor, XrdmlCountsText) {
  use(1, "vendor_three.xrdml", 13);
  const pattern_result r = read(1);
  EXPECT_EQ(r.npts, 3);
  EXPECT_EQ(r.step, 0.5f);
  EXPECT_EQ(r.y, (std::vector<float>{5, 6, 7}));
  EXPECT_EQ(r.const_step, 1);
  // Intensities over several lines are one list (the step from all of them); a list
  // never closed stops the run.
  write_file("d1.xrdml",
             "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>20.0</startPosition>\n"
             "<endPosition>22.0</endPosition>\n<intensities unit=\"counts\">5 6\n7\n 8 9</intensities>\n");
  const pattern_result lines = read(1);
  EXPECT_EQ(lines.y, (std::vector<float>{5, 6, 7, 8, 9}));
  // Five counts from 20 to 22 give 2 / 4 = 0.5. Taking the step from the first line's two counts
  // would give 2.0.
  EXPECT_EQ(lines.step, 0.5f);
  write_file("d1.xrdml",
             "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>20.0</startPosition>\n"
             "<endPosition>22.0</endPosition>\n<intensities unit=\"counts\">5 6\n7\n");
  const auto stopped = stops(1);
  ASSERT_GE(stopped.size(), 2u);
  EXPECT_EQ(stopped[stopped.size() - 2], " => Error reading a profile XRDML-DATA file: </intensities> string not found!");
  fortio::close(4);
  int n = 0;
  read_intens::nombre_de_colonnes("", n);
  EXPECT_EQ(n, 1);
  read_intens::nombre_de_colonnes("   12  3 \t4   5   ", n);
  EXPECT_EQ(n, 4);  // only blanks separate: the tab is a character of a field
}

TEST_F(Vendor, UdfRemainderLine) {
  std::string text = "DataAngleRange,10.0000,20.0000,/\nScanStepSize,0.020,/\nRawScan\n";
  // The range holds (20 - 10) / 0.02 + 1 = 501 points, that is 62 full lines of eight and a last
  // line of five.
  for (int i = 0; i < 501; ++i) {
    char field[16];
    std::snprintf(field, sizeof field, "%8d", 1000 + i);
    text += field;
    // A newline takes the place of the comma after every eighth count and after the last one,
    // where 500 % 8 is 4.
    text += (i % 8 == 7 || i == 500) ? "\n" : ",";
  }
  write_file("d1.udf", text);
  // No fixture file is used here, so the name, the extension and Ins of pattern 1 are set
  // directly. All three must be in place before read(1).
  pravon_inout::pattern_data_file[1] = "d1";
  pravon_inout::pattern_data_ext[1] = ".udf";
  pp::refinement_state.pattern[1].Ins = 13;
  const pattern_result r = read(1);
  EXPECT_EQ(r.npts, 501);
  EXPECT_EQ(r.y[500], 1500.0f);  // the last line holds five counts
  EXPECT_FLOAT_EQ(r.thmax, 20.0f);
}

}  // namespace
