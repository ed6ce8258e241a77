// The fixed-column instrument layouts, GSAS raw banks and the fixed-column
// parts of the UDF and JCAMP-DX files against a reference reader compiled with
// gfortran (same edit descriptors), and the layouts' own rules and stops.
#include <gtest/gtest.h>

#include "read_intens_test_support.h"

namespace {

using namespace pravon_test;

// Reads fixtures of the instrument layouts and compares them with stored results of a reference
// reader, one table row to a test. The tests after the table pin down what a comparison of whole
// patterns does not explain: floors for zero counts, the records and listing lines of a layout,
// and its stops. All go through the same program-wide state, so settings come before the read, and
// loops either reset that state or close unit 4 themselves between cases.
struct fixed_case {
  const char* file;
  int ins;
  const char* ref;
  bool datt;  // the layout writes the standard DATT record
};

class FixedColumns : public reader_test, public ::testing::WithParamInterface<fixed_case> {};

TEST_P(FixedColumns, AgreeWithTheReferenceReader) {
  const fixed_case& c = GetParam();
  pp::refinement_state.Rpa = 1;
  use(1, c.file, c.ins);
  const pattern_result got = read(1);
  const pattern_result want = reference(c.ref);
  expect_pattern(got, want);
  // The run's sample temperature (293 K by default) unless the file gives one.
  const float tsample = want.tsample != 0 ? want.tsample : 293.0f;
  // Layout 3 is left out of both branches because it writes a longer record of its own, which
  // RunNumberFileRecords checks. The remaining layouts without the flag must write nothing at all.
  if (c.datt) {
    EXPECT_EQ(rpa(), (std::vector<std::string>{
                         fortio::write_str("(a,i8,i4,f12.2)", "DATT ", want.numor, want.bank, tsample)}));
  } else if (c.ins != 3) {
    EXPECT_TRUE(rpa().empty());
  }
  // A zero in the reference means that the file does not give the value, so there is nothing to
  // compare. The same holds for temperature and bank below.
  if (want.numor != 0) {
    EXPECT_EQ(got.numor, want.numor);
  }
  if (want.tsample != 0) {
    EXPECT_TRUE(close_to(got.tsample, want.tsample));
  }
  if (want.bank != 0) {
    EXPECT_EQ(got.bank, want.bank);
  }
  // One X past the last point, on the line of the last two.
  EXPECT_TRUE(close_to(got.x_next, 2.0f * got.x.back() - got.x[got.x.size() - 2]));
}

// A layout has several rows where its files come in variants, such as the two date tags of -4, or
// 5 with monitors and with sigmas. The flag is false for layouts 3, 11, 12 and 13, and a wrong
// flag fails the record check even if the pattern agrees.
const fixed_case fixed_cases[] = {
    {"ins1.dat", 1, "ins1.dat.ref", true},
    {"ins2.dat", 2, "ins2.dat.ref", true},
    {"ins3.dat", 3, "ins3.dat.ref", false},
    {"ins4.dat", 4, "ins4.dat.ref", true},
    {"insm4_oct85.dat", -4, "insm4_oct85.dat.ref", true},
    {"insm4_aug86.dat", -4, "insm4_aug86.dat.ref", true},
    {"ins5_monitors.dat", 5, "ins5_monitors.dat.ref", true},
    {"ins5_sigmas.dat", 5, "ins5_sigmas.dat.ref", true},
    {"ins6.dat", 6, "ins6.dat.ref", true},
    {"ins7.dat", 7, "ins7.dat.ref", true},
    {"ins8.dat", 8, "ins8.dat.ref", true},
    {"ins8_no_sigmas.dat", 8, "ins8_no_sigmas.dat.ref", true},
    {"ins11.dat", 11, "ins11.dat.ref", false},
    {"gsas_std.gsa", 12, "gsas_std.gsa.ref", false},
    {"gsas_eight_items.gsa", 12, "gsas_eight_items.gsa.ref", false},
    {"gsas_esd.gsa", 12, "gsas_esd.gsa.ref", false},
    {"gsas_alt_ralf.gsa", 12, "gsas_alt_ralf.gsa.ref", false},
    {"vendor.udf", 13, "vendor.udf.ref", false},
    {"vendor.jcp", 13, "vendor.jcp.ref", false},
};

// Each row becomes a test of its own, so a new layout file needs just a row here and its reference
// file.
INSTANTIATE_TEST_SUITE_P(Layouts, FixedColumns, ::testing::ValuesIn(fixed_cases), case_name());

class Fixed : public reader_test {};

TEST_F(Fixed, CounterPairsFloors) {
  pp::refinement_state.Rpa = 1;
  use(1, "ins1.dat", 1);
  const pattern_result r = read(1);
  ASSERT_EQ(r.npts, 20);
  EXPECT_EQ(r.iww[2], 1);  // a zero counter becomes 1
  EXPECT_EQ(r.y[3], 1.0f);  // a zero count becomes 1
  EXPECT_EQ(r.iww[5], 1);  // a blank counter field reads 0
  EXPECT_EQ(r.y[6], 1.0f);  // a blank count field reads 0
  EXPECT_EQ(r.y[11], 1203.5f);
  // The variance is a quarter of the count here, 300.875, not the count itself as in plain
  // counting statistics.
  EXPECT_EQ(r.var[11], 1203.5f / 4);
  EXPECT_EQ(r.const_step, 1);
  EXPECT_EQ(rpa(), (std::vector<std::string>{"DATT        0   0      293.00"}));
}

TEST_F(Fixed, MultidetectorGivesFourHundredCells) {
  use(1, "ins2.dat", 2);
  const pattern_result r = read(1);
  EXPECT_EQ(r.npts, 400);
  EXPECT_EQ(r.thmin, 5.0f);  // twice the angle of line 6
  EXPECT_FLOAT_EQ(r.step, 0.2f);
  // The two cells at each end have equal counts: the first repeats the second and the last repeats
  // the one before it.
  EXPECT_EQ(r.y[0], r.y[1]);
  EXPECT_EQ(r.y[399], r.y[398]);
  EXPECT_EQ(r.tsample, 4711.0f);
  // The record is still in the buffer of unit 8 at this point, so the file on disk is empty until
  // the flush below.
  EXPECT_EQ(file_lines("job.sum").size(), 0u);
  fortio::flush(8);
  EXPECT_EQ(file_lines("job.sum"), (std::vector<std::string>{" -> Numor & Tsample:   4711 4711.00"}));
}

TEST_F(Fixed, RunNumberFileRecords) {
  pp::refinement_state.Rpa = 1;
  use(1, "ins3.dat", 3);
  const pattern_result r = read(1);
  EXPECT_EQ(r.npts, 25);
  EXPECT_EQ(r.bank, 3);
  EXPECT_EQ(r.iww[3], 1);  // counter 0
  EXPECT_EQ(r.y[7], 1.0f);
  // Run number, a 1 and the temperature are followed by seven more values and the sample text,
  // which the standard record does not have.
  EXPECT_EQ(rpa(), (std::vector<std::string>{
                       "DATT     8123   1      300.00   6.000   7.000   1.500  -2.250   3.000   4.000   5.000 sample in "
                       "cryostat"}));
  const auto l = listing();
  EXPECT_NE(std::find(l.begin(), l.end(), " => Number of data lines:     3"), l.end());
  // Run number and temperature stand without a blank between them: 8123 and then 300.0000.
  EXPECT_NE(std::find(l.begin(), l.end(), " -> Numor & Tsample:   8123300.0000"), l.end());
}

TEST_F(Fixed, AlternatingLinesFloorThePointOneSigmaAndZeroCounts) {
  use(1, "ins4.dat", 4);
  const pattern_result r = read(1);
  EXPECT_EQ(r.npts, 16);
  EXPECT_EQ(r.y[0], 0.0f);    // point 1 keeps its count
  EXPECT_EQ(r.var[0], 1.0f);  // its zero sigma gets the floor
  EXPECT_EQ(r.y[1], 0.0f);    // a zero count takes the previous one
  // Point 1 has count 0 and variance 1. Dividing one by the other unguarded would make the mean
  // ratio infinite.
  EXPECT_TRUE(std::isfinite(r.var_ratio));
}

TEST_F(Fixed, DatedScansAreReadOnceEach) {
  use(1, "insm4_oct85.dat", -4);
  const pattern_result r = read(1);
  // Six points from 10.0 to 12.5 are spaced by 0.5. A scan read twice would raise the count, and a
  // lost one would halve it.
  EXPECT_EQ(r.npts, 6);  // two scans of three points
  EXPECT_EQ(r.thmin, 10.0f);
  EXPECT_EQ(r.thmax, 12.5f);
}

TEST_F(Fixed, UnknownDateTagIsReportedNotFatal) {
  // A tag that is not recognized only puts the question in the listing, and the three points are
  // still read.
  use(1, "insm4_unknown.dat", -4);
  const pattern_result r = read(1);
  EXPECT_EQ(r.npts, 3);
  const auto l = listing();
  EXPECT_NE(std::find(l.begin(), l.end(), "     When was this data taken. OCT85,FEB86 or AUG86 ?"), l.end());
}

TEST_F(Fixed, TerminatedPairsDropTheLastFullLine) {
  use(1, "ins6.dat", 6);
  const pattern_result r = read(1);
  EXPECT_EQ(r.npts, 20);
  // The mean ratio of variance to count equals the ratio of the monitors, 5000 / 2500 = 2.
  EXPECT_FLOAT_EQ(r.var_ratio, 2.0f);  // monitors 5000 and 2500
  EXPECT_EQ(r.iww[4], 1);
  EXPECT_EQ(r.y[5], 1.0f);
}

TEST_F(Fixed, ExplicitXTriplets) {
  use(1, "ins7.dat", 7);
  const pattern_result r = read(1);
  EXPECT_EQ(r.const_step, 0);
  // In a Fortran fixed field without a decimal point the last digits are taken as decimals, so the
  // digits 1234 give 12.34. With a plain number parser the value would be a hundred times too
  // large.
  EXPECT_FLOAT_EQ(r.x[0], 12.34f);  // two implied decimals
  EXPECT_EQ(r.tsample, 10.0f);
}

TEST_F(Fixed, StopsOfTheLayouts) {
  struct stop_case {
    const char* file;
    int ins;
    const char* message;
  };
  // The third case gives a layout 0 file to layout 1, so it is the wrong INSTR that stops and not
  // a damaged file. The two GSAS messages tell an unknown data type from a missing BANK line.
  const stop_case cases[] = {
      {"ins8_nineteen.dat", 8, " => Error on Intensity file, check your instr parameter!"},
      {"ins11_zero_time.dat", 11, " => Zero time in *.DAT"},
      {"ins0_eight.dat", 1, " => Error on Intensity file, check your instr parameter!"},
      {"gsas_unknown_type.gsa", 12, " => Error in the input GSAS-file: unknown DATTYP FXYE"},
      {"gsas_no_bank.gsa", 12, " => Error in the input GSAS-file: BANK not found!"},
  };
  for (const stop_case& c : cases) {
    reset_program_state();
    SetUp();
    use(1, c.file, c.ins);
    const auto lines = stops(1);
    // Asserted first, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty()) << c.file;
    EXPECT_EQ(lines.back(), c.message) << c.file;
  }
}

TEST_F(Fixed, HeadingsThatEndEarlyStopWithTheLayoutsMessage) {
  // Each text is cut off inside the heading, before any data. The layout has to notice the end of
  // file there and stop with the common message instead of going on with unset values.
  const std::pair<int, const char*> layouts[] = {{1, "  "}, {2, "only a date"}, {3, "    2"}, {4, "! only"},
                                                 {-4, "OCT85 title"}, {5, "t1\nt2"}, {6, "title"},
                                                 {7, "    3 "}, {8, "t1\nt2\n1 0.1"}, {11, "h1\nh2"}};
  for (const auto& [ins, text] : layouts) {
    reset_program_state();
    SetUp();
    write_file("d1.dat", std::string(text) + "\n");
    pravon_inout::pattern_data_file[1] = "d1";
    pp::refinement_state.pattern[1].Ins = ins;
    const auto lines = stops(1);
    ASSERT_FALSE(lines.empty()) << ins;
    EXPECT_EQ(lines.back(), " => Error on Intensity file, check your instr parameter!") << ins;
  }
}

TEST_F(Fixed, TooManyPointsStopsEveryLayout) {
  struct too_many {
    const char* file;
    int ins;
    int max_point;
  };
  // Each limit is below the number of points in its file. It is 5 where the file is short:
  // insm4_oct85.dat has six points, so 9 would let it pass.
  const too_many cases[] = {
      {"ins0_range.dat", 0, 9},     {"ins1.dat", 1, 9},          {"ins2.dat", 2, 9},
      {"ins3.dat", 3, 9},           {"ins4.dat", 4, 9},          {"insm4_oct85.dat", -4, 5},
      {"ins5_monitors.dat", 5, 9},  {"ins6.dat", 6, 9},          {"ins7.dat", 7, 5},
      {"ins8.dat", 8, 9},           {"vendor_too_many.uxd", 9, 9}, {"ins10_inter.dat", 10, 9},
      {"ins11.dat", 11, 5},         {"gsas_std.gsa", 12, 9},     {"vendor.csv", 13, 9},
      {"vendor.udf", 13, 9},        {"vendor.jcp", 13, 9},       {"vendor.xrdml", 13, 9},
  };
  for (const too_many& c : cases) {
    SCOPED_TRACE(c.file);
    pp::refinement_state.MaxPOINT = c.max_point;
    use(1, c.file, c.ins);
    const auto lines = stops(1);
    ASSERT_GE(lines.size(), 2u);
    // The first 36 characters are the 22 of the opening words, 5 for the limit and 9 for the word
    // after it. The number of points that follows depends on the file and is left out of the
    // comparison.
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 36), " => Program can handle" + fortio::edit("I5", c.max_point) + " points, ");
    EXPECT_EQ(lines.back(), " => Too many points");
    // This loop does not reset the program state, so the data unit is closed by hand before the
    // next file is opened on it.
    fortio::close(4);
  }
}

}  // namespace
