// The dispatch of the pattern readers, what every layout shares (keep-open,
// point reduction, the extrapolated X, DATT records, the stops) and the two
// free layouts 0 and 10 (the interpolation against scipy).
#include <gtest/gtest.h>

#include "read_intens_test_support.h"

namespace {

using namespace pravon_test;

// Runs the pattern reader on small data files and compares what it stores, lists and reports with
// known values. A test sets the shared refinement state first (Rpa, Ste, MaxPOINT, the window),
// then names a file and a layout for a pattern, and last calls read for a result or stops for the
// messages of a refused file. Points, weights, the listing and unit 4 are program-wide state.
// Tests that loop over whole cases therefore reset it by hand, and patterns that share a file have
// to be read in ascending order.
class Readers : public reader_test {};

// Counts of ins0_range.dat in file order. They serve as expected intensities and, as that file has
// no sigmas, as expected variances too.
const std::vector<float> ins0_counts = {100, 148, 270, 466, 736, 180, 598, 190, 756, 496};

TEST_F(Readers, FreeFormatRangeLine) {
  pp::refinement_state.Rpa = 1;
  pp::refinement_state.pattern[1].Numor = 12;
  pp::refinement_state.pattern[1].Tsample = 4.2f;
  use(1, "ins0_range.dat", 0);
  const pattern_result r = read(1);
  ASSERT_EQ(r.npts, 10);
  EXPECT_EQ(r.y, ins0_counts);
  EXPECT_EQ(r.var, ins0_counts);
  // Compared exactly: the abscissa is the start plus index times step in single precision, 10 + 9
  // * 0.05 = 10.45. A running sum of steps could differ in the last bits and fail here.
  EXPECT_EQ(r.x[9], 10.0f + 9.0f * 0.05f);
  EXPECT_FLOAT_EQ(r.x_next, 10.5f);
  EXPECT_EQ(r.const_step, 1);
  EXPECT_EQ(r.var_ratio, 1.0f);
  // The file gives neither run number nor temperature, so the record carries the 12 and 4.2 set
  // before the read, with bank 0.
  EXPECT_EQ(rpa(), (std::vector<std::string>{"DATT       12   0        4.20"}));
  const auto l = listing();
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 3),
            (std::vector<std::string>{"", " => Reading Intensity data  =>>", ""}));
}

TEST_F(Readers, FreeFormatBankLine) {
  pp::refinement_state.Rpa = 1;
  use(1, "ins0_bank.dat", 0);
  const pattern_result r = read(1);
  EXPECT_EQ(r.npts, 8);
  EXPECT_EQ(r.bank, 7);
  // Eight points from 5 in steps of 0.125 end at 5 + 7 * 0.125 = 5.875. These values are exact in
  // binary, so plain equality is enough.
  EXPECT_EQ(r.thmin, 5.0f);
  EXPECT_EQ(r.step, 0.125f);
  EXPECT_EQ(r.thmax, 5.875f);
  EXPECT_EQ(rpa(), (std::vector<std::string>{"DATT        0   7      293.00"}));
}

TEST_F(Readers, SevenTextLinesAreSkippedTheEighthStops) {
  use(1, "ins0_seven.dat", 0);
  EXPECT_EQ(read(1).npts, 4);
  use(1, "ins0_eight.dat", 0);
  EXPECT_EQ(stops(1).back(), " => Error on Intensity file, check your instr parameter!");
  // A file that ends before its range line is told apart from one with too much text: it gets the
  // end-of-file message.
  write_file("d1.dat", "! only a comment\n");
  EXPECT_EQ(stops(1).back(), " => End of file *.DAT");
}

// The count is the whole part of 10 / 3, so three points remain. Point 10 would be next in the
// sequence 1, 4, 7 but is dropped, because its group of three is not full.
TEST_F(Readers, PointReductionKeepsOnePointInSte) {
  pp::refinement_state.pattern[1].Ste = 3;
  use(1, "ins0_range.dat", 0);
  const pattern_result r = read(1);
  ASSERT_EQ(r.npts, 3);
  EXPECT_EQ(r.y, (std::vector<float>{100, 466, 598}));  // points 1, 4 and 7
  // Step and end follow the reduced grid: 3 * 0.05 = 0.15, the last point at 10 + 2 * 0.15 = 10.3,
  // and the extrapolated X one reduced step further at 10.45.
  EXPECT_FLOAT_EQ(r.step, 0.15f);
  EXPECT_FLOAT_EQ(r.thmax, 10.3f);
  EXPECT_FLOAT_EQ(r.x[1], 10.15f);
  EXPECT_FLOAT_EQ(r.x_next, 10.45f);
}

TEST_F(Readers, PatternsOfOneDataFileReadItsBlocksInTurn) {
  pp::refinement_state.NPATT = 3;
  // The extent is fitted after NPATT is set and before the entries of patterns 2 and 3 are filled
  // in below.
  pp::fit_pattern_extent();
  write_file("d1.dat", "1.0 1.0 3.0\n10 20 30\n5.0 0.5 6.0\n1 2 3\n");
  write_file("d2.dat", "7.0 1.0 8.0\n70 80\n");
  for (int p = 1; p <= 3; ++p) {
    pravon_inout::pattern_data_file[p] = p < 3 ? "d1" : "d2";
    pp::refinement_state.pattern[p].Ins = 0;
  }
  EXPECT_EQ(read(1).y, (std::vector<float>{10, 20, 30}));
  // Pattern 2 names the same file, so unit 4 stays open, and its position after the first block is
  // what lets the next read start at the second one.
  EXPECT_EQ(read_intens::keep_data_open, 1);
  EXPECT_TRUE(fortio::is_open(4));
  EXPECT_EQ(read(2).y, (std::vector<float>{1, 2, 3}));
  // Pattern 3 names another file, so the unit is closed after pattern 2 and d2.dat is opened from
  // its start.
  EXPECT_EQ(read_intens::keep_data_open, 0);
  EXPECT_FALSE(fortio::is_open(4));
  EXPECT_EQ(read(3).y, (std::vector<float>{70, 80}));
}

// In the first case start and end are both 10, which is one point. The second has step 0, from
// which no number of points can be formed. The third is a layout 10 file with a single data line
// after its six comments.
TEST_F(Readers, FewerThanTwoPointsStop) {
  const char* files[][2] = {{"d1.dat", "10.0 0.05 10.0\n100\n"},
                            {"d1.dat", "10.0 0.0 11.0\n100 200\n"},
                            {"d1.xy", "c\nc\nc\nc\nc\nc\n10.0 100 10\n"}};
  for (const auto& f : files) {
    // The test framework calls SetUp once for each test, not for each turn of a loop, so every
    // case restores the program state and the fixture itself.
    reset_program_state();
    SetUp();
    write_file(f[0], f[1]);
    pravon_inout::pattern_data_file[1] = "d1";
    pravon_inout::pattern_data_ext[1] = fs::path(f[0]).extension().string();
    // The extension chooses the layout: .xy goes to layout 10, the others to the free format 0.
    pp::refinement_state.pattern[1].Ins = pravon_inout::pattern_data_ext[1] == ".xy" ? 10 : 0;
    EXPECT_EQ(stops(1).back(), " => Error on Intensity file, check your instr parameter!") << f[1];
  }
  // Two points reduced by Ste to one.
  pp::refinement_state.pattern[1].Ste = 2;
  // This call only points pattern 1 at d1.dat with layout 0. The next line replaces the contents
  // by a range of two points, which Ste = 2 turns into 2 / 2 = 1.
  use(1, "ins0_range.dat", 0);
  write_file("d1.dat", "10.0 0.05 10.05\n100 200\n");
  EXPECT_EQ(stops(1).back(), " => Error on Intensity file, check your instr parameter!");
}

TEST_F(Readers, TooManyPointsOfTheRangeLine) {
  // One less than the ten points of the file, the smallest excess that has to stop.
  pp::refinement_state.MaxPOINT = 9;
  use(1, "ins0_range.dat", 0);
  const auto lines = stops(1);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{" => Program can handle    9 points,    10 points were input", " => Too many points"}));
  // The listing breaks the sentence over two lines, while the message above has it on one, so the
  // two are compared separately.
  const auto l = listing();
  EXPECT_EQ(std::vector<std::string>(l.end() - 2, l.end()),
            (std::vector<std::string>{" => Program can handle    9 points, ", "                         10 points were input"}));
}

TEST_F(Readers, DispatchStops) {
  use(1, "ins0_range.dat", 15);
  EXPECT_EQ(stops(1).back(), " => Invalid INSTR parameter");
  pravon_inout::pattern_data_file[1] = "missing";
  pravon_inout::pattern_data_ext[1].clear();
  // Back to a valid layout, so that the absent file is the only thing left to stop on.
  pp::refinement_state.pattern[1].Ins = 0;
  EXPECT_EQ(stops(1).back(),
            " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=missing Unit: 4");
}

// Both files have the same contents, so the spelling of the extension alone decides: .xRDML is
// refused and .XRDml is read. The two names differ only in case and copy_file refuses an existing
// target, so the test needs a file system that tells case apart.
TEST_F(Readers, VendorFilesByTheCaseOfTheirExtension) {
  fs::copy_file(fixture("vendor.xrdml"), "d1.xRDML");
  pravon_inout::pattern_data_file[1] = "d1";
  pravon_inout::pattern_data_ext[1] = ".xRDML";
  pp::refinement_state.pattern[1].Ins = 13;
  EXPECT_EQ(stops(1).back(),
            " => Extension .xRDML is none of the vendor formats (.csv, .udf, .jcp, .xrdml) of INSTR=13");
  fs::copy_file(fixture("vendor.xrdml"), "d1.XRDml");
  pravon_inout::pattern_data_ext[1] = ".XRDml";
  EXPECT_EQ(read(1).npts, 10);
  const auto l = listing();
  EXPECT_NE(std::find(l.begin(), l.end(), "      Extension:  .XRDml"), l.end());
}

TEST_F(Readers, EveryPointStartsWithWeightOne) {
  // A value other than 1 beforehand shows that the read itself sets the weights. Checking the last
  // row as well as the first demands that the whole column is reset, not just the points read.
  for (int i = 1; i <= pp::IWW.rows(); ++i) pp::IWW(i, 1) = 7;
  use(1, "ins0_range.dat", 0);
  read(1);
  EXPECT_EQ(pp::IWW(1, 1), 1);
  EXPECT_EQ(pp::IWW(pp::IWW.rows(), 1), 1);
}

// ------------------------------------------------------------ layout 10

TEST_F(Readers, XYSigmaWithoutHeading) {
  use(1, "ins10_plain.dat", 10);
  const pattern_result r = read(1);
  ASSERT_EQ(r.npts, 7);
  EXPECT_EQ(r.const_step, 0);
  EXPECT_FLOAT_EQ(r.x[2], 20.25f);
  EXPECT_FLOAT_EQ(r.var[3], 20.2f * 20.2f);
  EXPECT_FLOAT_EQ(r.y[6], 1.0e-5f);  // count 0: floored, variance 1
  EXPECT_EQ(r.var[6], 1.0f);
  // With uneven abscissae the step is the mean one: the range over the number of intervals, 0.7 /
  // 6, not over the number of points.
  EXPECT_FLOAT_EQ(r.step, (20.7f - 20.0f) / 6.0f);
  float ratio = 0;
  // The divisor has a floor of 0.001. Without it the last point, with count 1.0e-5 and variance 1,
  // would add 100000 to the sum instead of 1000 and swamp the mean.
  for (int i = 0; i < 7; ++i) ratio += r.var[static_cast<std::size_t>(i)] / std::max(r.y[static_cast<std::size_t>(i)], 0.001f);
  EXPECT_FLOAT_EQ(r.var_ratio, ratio / 7.0f);
  const auto l = listing();
  // The first three listing lines are the blank, title and blank that open a read, so the layout's
  // own text starts at index 3.
  EXPECT_EQ(std::vector<std::string>(l.begin() + 3, l.begin() + 6),
            (std::vector<std::string>{" -> No recognizable heading in input data file X,Y,sigma",
                                      "    First 6 lines are considered as COMMENTS ", " -> COMMENT: comment 1"}));
}

TEST_F(Readers, XYWithoutSigmasAndTheZeroLine) {
  use(1, "ins10_nosigma.dat", 10);
  pattern_result r = read(1);
  EXPECT_EQ(r.npts, 6);
  // Without sigmas the variance is the count itself, which makes the mean ratio of variance to
  // count exactly 1.
  EXPECT_EQ(r.var, r.y);
  EXPECT_EQ(r.var_ratio, 1.0f);
  use(1, "ins10_zero_end.dat", 10);
  r = read(1);
  EXPECT_EQ(r.npts, 3);  // the line 0 0 0 ends the data
}

// ------------------------------------------------ what every layout must give

// A free-format file of the given points (x y sigma), after six comment lines.
std::string xy_file(const std::vector<std::array<float, 3>>& points) {
  std::string text;
  // None of these lines is a recognizable heading, so layout 10 skips exactly six lines. With
  // fewer, data points would be taken as comments.
  for (int k = 1; k <= 6; ++k) text += "comment " + std::to_string(k) + "\n";
  for (const auto& pt : points)
    text += fortio::write_str("(3g16.7)", pt[0], pt[1], pt[2]) + "\n";
  return text;
}

TEST_F(Readers, AbscissaeOutOfOrderNegativeOrHugeAreRefusedWithThePoint) {
  // Uni decides how the abscissa is named and limited: 0 gives 2theta up to 180, 1 gives TOF up to
  // 1.0e7.
  struct refusal {
    const char* what;
    std::vector<std::array<float, 3>> points;
    int uni;
    std::string line;
  };
  // Points are numbered from 1 in the messages. In the first case -1 after 10 is also out of
  // order, yet the sign is what gets reported. The last case shows that the order is strict: an
  // equal abscissa is refused as well.
  const refusal cases[] = {
      {"negative", {{10, 100, 10}, {-1, 100, 10}, {12, 100, 10}}, 0,
       " => Data file d1.dat, point      2: 2theta = -1.00000 is negative"},
      {"past 180 degrees", {{10, 100, 10}, {11, 100, 10}, {1.0e11f, 100, 10}}, 0,
       " => Data file d1.dat, point      3: 2theta = 0.100000E+12 is beyond 180."},
      {"past any time of flight", {{1000, 100, 10}, {1.0e11f, 100, 10}}, 1,
       " => Data file d1.dat, point      2: TOF = 0.100000E+12 is beyond 0.100E+08"},
      {"out of order", {{10, 100, 10}, {12, 100, 10}, {11, 100, 10}, {13, 100, 10}}, 0,
       " => Data file d1.dat, point      3: 2theta = 11.0000 does not follow 12.0000 of point      2 in increasing order"},
      {"repeated", {{10, 100, 10}, {11, 100, 10}, {11, 100, 10}}, 0,
       " => Data file d1.dat, point      3: 2theta = 11.0000 does not follow 11.0000 of point      2 in increasing order"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.what);
    reset_program_state();
    SetUp();
    write_file("d1.dat", xy_file(c.points));
    use_written(1, "d1", ".dat", 10);
    pp::refinement_state.pattern[1].Uni = c.uni;
    const auto lines = stops(1);
    ASSERT_GE(lines.size(), 2u);
    // The reason comes just before the general line about the interruption, hence the index
    // counted from the end.
    EXPECT_EQ(lines[lines.size() - 2], c.line);
    EXPECT_EQ(lines.back(), " => Program interrupted");
  }
}

TEST_F(Readers, DescendingPatternIsTurnedRoundAndSaidSo) {
  write_file("d1.dat", xy_file({{14, 140, 12}, {12, 120, 11}, {10, 100, 10}}));
  use_written(1, "d1", ".dat", 10);
  const pattern_result r = read(1);
  // X, counts and variances have to be turned together. The sigmas 12, 11, 10 of the file become
  // the variances 100, 121, 144, each still beside its own point.
  EXPECT_EQ(r.x, (std::vector<float>{10, 12, 14}));
  EXPECT_EQ(r.y, (std::vector<float>{100, 120, 140}));
  EXPECT_EQ(r.var, (std::vector<float>{100, 121, 144}));
  EXPECT_EQ(r.thmin, 10.0f);
  EXPECT_EQ(r.thmax, 14.0f);
  // The file's own differences are -2, so a step taken before the turn would be negative.
  EXPECT_GT(r.step, 0.0f);
  const std::string said = " => Data file d1.dat is in descending order of 2theta: its points are taken in ascending order";
  EXPECT_EQ(messages_, std::vector<std::string>{said});
}

// Points whose given sigma is zero get variance 1; the count is warned of,
// and a file without any sigma (counting statistics) is no such case.
TEST_F(Readers, ZeroSigmasAreCountedInAWarning) {
  write_file("d1.dat", xy_file({{10, 400, 20}, {11, 500, 0}, {12, 600, 0}, {13, 700, 26}}));
  use_written(1, "d1", ".dat", 10);
  pattern_result r = read(1);
  EXPECT_EQ(r.var[1], 1.0f);
  const std::string warned = " => W A R N I N G : 2 point(s) of d1.dat have sigma = 0: their variance is set to 1";
  EXPECT_EQ(messages_, std::vector<std::string>{warned});
  const auto l = listing();
  EXPECT_NE(std::find(l.begin(), l.end(), warned), l.end());
  write_file("d1.dat", xy_file({{10, 400, 0}, {11, 500, 0}}));
  // Pattern 1 still names d1.dat, so the rewritten file is read without another setup. The final
  // check needs messages_ to hold the messages of this read alone, or the earlier warning would
  // still be in it.
  r = read(1);
  EXPECT_EQ(r.var, r.y);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(Readers, XYWindowOfTheResolutionFile) {
  // The window applies to layout 10 although the limits are named for time of flight. Of the seven
  // points the two below 20.2 and the one at 20.7 fall away.
  pp::refinement_state.pattern[1].tof_range_low = 20.2f;
  pp::refinement_state.pattern[1].tof_range_high = 20.6f;
  use(1, "ins10_plain.dat", 10);
  const pattern_result r = read(1);
  EXPECT_EQ(r.x, (std::vector<float>{20.25f, 20.3f, 20.5f, 20.55f}));
}

TEST_F(Readers, XYInterpolatedOnAConstantStepAgreesWithScipy) {
  pp::refinement_state.Rpa = 1;
  use(1, "ins10_inter.dat", 10);
  const pattern_result r = read(1);
  const auto rows = file_lines(fixture("ins10_inter.spline"));
  // Checked before the loop, because the number of points decides which reference rows are read.
  // Point i is on row i + 2, after two leading lines.
  ASSERT_EQ(rows.at(1), "npts " + std::to_string(r.npts));
  EXPECT_EQ(r.const_step, 1);
  EXPECT_FLOAT_EQ(r.step, 0.05f);
  for (int i = 0; i < r.npts; ++i) {
    std::istringstream is(rows.at(static_cast<std::size_t>(i + 2)));
    std::string kind;
    int k = 0;
    double x = 0, y = 0, v = 0;
    is >> kind >> k >> x >> y >> v;
    const auto j = static_cast<std::size_t>(i);
    EXPECT_TRUE(close_to(r.x[j], x, 1e-6)) << i;
    EXPECT_TRUE(close_to(r.y[j], y, 2e-5)) << i << ": " << r.y[j] << " " << y;
    EXPECT_TRUE(close_to(r.var[j], v, 2e-5)) << i << ": " << r.var[j] << " " << v;
  }
  EXPECT_EQ(pp::YC(1, 1), 0.0f);
  EXPECT_EQ(pp::BK(3, 1), 0.0f);
  EXPECT_EQ(r.tsample, 295.5f);
  EXPECT_EQ(rpa(), (std::vector<std::string>{"DATT        1   1      295.50"}));
  const auto l = listing();
  // The heading holds the X factor 1.0, the factor 2.0 for Y and sigma, and the step 0.05 after
  // the flag. The lines that follow it in the listing repeat these as the reader took them.
  for (const char* line : {" => Heading of input data file X,Y,sigma", " -> INTER  1.0  2.0  1  0.05",
                           " -> Input X-values multiplied internally by       1.0000",
                           " -> Input Y & Sigma-values multiplied internally by       2.0000",
                           " -> Internal interpolation for constant STEP =  0.05000"})
    EXPECT_NE(std::find(l.begin(), l.end(), line), l.end()) << line;
}

TEST_F(Readers, XYFactorsAtOrBelowZeroBecomeOne) {
  use(1, "ins10_factors.dat", 10);
  const pattern_result r = read(1);
  // This file is not interpolated, so its points keep their own spacing after the factors are
  // applied.
  EXPECT_EQ(r.const_step, 0);
  EXPECT_FLOAT_EQ(r.x[0], 60.0f);  // X factor 2
  EXPECT_FLOAT_EQ(r.y[0], 200.0f);  // Y factor -1 taken as 1
  EXPECT_EQ(r.tsample, 12.25f);
}

TEST_F(Readers, XYLineReaderErrorStops) {
  // Six comment lines and one good point come first, so the stop is due to the field abc alone.
  // Unlike a line of zeros, an unreadable line does not end the data quietly.
  write_file("d1.xy", "c\nc\nc\nc\nc\nc\n10.0 100 10\n10.1 abc 10\n");
  pravon_inout::pattern_data_file[1] = "d1";
  pravon_inout::pattern_data_ext[1] = ".xy";
  pp::refinement_state.pattern[1].Ins = 10;
  const auto lines = stops(1);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), " => Error reading a profile DATA file:");
  EXPECT_EQ(lines.back(), " => Program interrupted");
}

}  // namespace
