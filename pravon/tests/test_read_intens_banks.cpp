// Files of several banks read by several patterns: GSAS raw banks (against
// the gfortran reference reader) and multi-bank time-of-flight files.
#include <gtest/gtest.h>

#include "read_intens_test_support.h"

namespace {

using namespace pravon_test;

// The banks are time-of-flight data: patterns in microseconds (Uni 1).
class Banks : public reader_test {
 protected:
  void SetUp() override {
    reader_test::SetUp();
    for (auto& pt : pp::refinement_state.pattern) pt.Uni = 1;
  }
  void patterns(int n) {
    pp::refinement_state.NPATT = n;
    pp::fit_pattern_extent();
    for (int p = 1; p <= n; ++p) pp::refinement_state.pattern[p].Uni = 1;
  }
  // Patterns 1..n read the same file.
  void same_file(int n, const std::string& name, int ins) {
    patterns(n);
    for (int p = 1; p <= n; ++p) use(p, name, ins);
  }
};

TEST_F(Banks, GsasBanksOfOneFile) {
  same_file(2, "gsas_two_banks.gsa", 12);
  expect_pattern(read(1), reference("gsas_two_banks.gsa.bank1.ref"));
  EXPECT_EQ(pp::refinement_state.pattern[1].const_step, 1);
  EXPECT_EQ(read_intens::keep_data_open, 1);
  expect_pattern(read(2), reference("gsas_two_banks.gsa.bank2.ref"));
  EXPECT_EQ(read_intens::keep_data_open, 0);
  const auto l = listing();
  EXPECT_NE(std::find(l.begin(), l.end(), " -> DATTYP          : ALT     "), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), " -> COEFFS          :       5000.000      1000.000         0.000         0.000"),
            l.end());
}

TEST_F(Banks, GsasBankEndingEarlyKeepsThePointsItHas) {
  same_file(2, "gsas_short.gsa", 12);
  const pattern_result first = read(1);
  EXPECT_EQ(first.npts, 10);
  EXPECT_EQ(messages_, (std::vector<std::string>{" => WARNING: GSAS bank read with      10 points of the NCHAN =      20"}));
  const pattern_result second = read(2);  // the next pattern reads the next bank
  EXPECT_EQ(second.npts, 10);
  EXPECT_FLOAT_EQ(second.thmin, 20.0f);
}

TEST_F(Banks, GsasRalfBins) {
  use(1, "gsas_alt_ralf.gsa", 12);
  const pattern_result r = read(1);
  EXPECT_EQ(r.npts, 8);  // the last triplet has no bin width
  EXPECT_EQ(r.y[0], 2000.0f);
  EXPECT_EQ(r.var[0], 1.0e6f);
  EXPECT_EQ(r.const_step, 0);
}

TEST_F(Banks, GsasWindowOfTheResolutionFile) {
  pp::refinement_state.pattern[1].tof_range_low = 6500.0f;
  pp::refinement_state.pattern[1].tof_range_high = 9500.0f;
  use(1, "gsas_two_banks.gsa", 12);
  const pattern_result r = read(1);
  EXPECT_EQ(r.x, (std::vector<float>{7000, 8000, 9000}));
  EXPECT_EQ(r.thmin, 7000.0f);
  EXPECT_EQ(r.thmax, 9000.0f);
  // No window on standard data.
  use(1, "gsas_std.gsa", 12);
  EXPECT_EQ(read(1).npts, 20);
}

TEST_F(Banks, TimeOfFlightBanksOfOneFile) {
  same_file(2, "tof_banks.dat", 14);
  const pattern_result b1 = read(1);
  ASSERT_EQ(b1.npts, 6);  // a comment line skipped
  EXPECT_EQ(b1.const_step, 0);
  EXPECT_EQ(b1.y[0], 50.0f);  // fac_y 1
  EXPECT_FLOAT_EQ(b1.var[1], 1.1f * 1.1f);
  EXPECT_EQ(b1.iww[0], 50);
  EXPECT_EQ(b1.numor, 4711);
  EXPECT_EQ(b1.tsample, 10.5f);
  EXPECT_FLOAT_EQ(b1.step, 4.0f);
  const pattern_result b2 = read(2);
  ASSERT_EQ(b2.npts, 5);  // from the line after "BANK 2"
  EXPECT_EQ(b2.x[0], 2000.0f);
  EXPECT_EQ(b2.var, b2.y);  // no sigmas
  EXPECT_EQ(b2.var_ratio, 1.0f);
  const auto l = listing();
  EXPECT_NE(std::find(l.begin(), l.end(), " -> COMMENT: Instrument: HRPD"), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(),
                      "    Warning! Problem reading variances! => Variance assumed to be equal to Intensity "),
            l.end());
}

TEST_F(Banks, RalfBinningIsDecidedPerBank) {
  same_file(2, "tof_ralf.dat", 14);
  for (int p = 1; p <= 2; ++p) {
    const pattern_result r = read(p);
    ASSERT_EQ(r.npts, 5);
    EXPECT_EQ(r.y[0], 5.0f);  // 10 counts in a bin of width 2
    EXPECT_EQ(r.var[0], 0.25f);
    EXPECT_EQ(r.iww[0], 20);
    EXPECT_EQ(r.y[4], 5.0f);  // the last point by the last bin width
    EXPECT_EQ(r.var[4], 0.25f);
    EXPECT_EQ(r.iww[4], 20);
  }
  EXPECT_EQ(read_intens::ralf_mode, 1);
  // A constant bank, then a RALF bank: each by its own BANK line.
  write_file("mixed.dat",
             "mixed banks\nfac_y 1\nBANK 1 3 CONST\n 3000.0 10.0 1.0\n 3002.0 10.0 1.0\n 3004.0 10.0 1.0\n"
             "BANK 2 3 RALF\n 3000.0 10.0 1.0\n 3002.0 10.0 1.0\n 3004.0 10.0 1.0\n");
  patterns(2);
  for (int p = 1; p <= 2; ++p) use_written(p, "mixed", ".dat", 14);
  EXPECT_EQ(read(1).y, (std::vector<float>{10, 10, 10}));
  EXPECT_EQ(read_intens::ralf_mode, 0);
  EXPECT_EQ(read(2).y, (std::vector<float>{5, 5, 5}));
  EXPECT_EQ(read_intens::ralf_mode, 1);
  // A later file without RALF binning is not converted.
  patterns(1);
  use(1, "tof_scaled.dat", 14, "d2");
  const pattern_result r = read(1);
  EXPECT_EQ(read_intens::ralf_mode, 0);
  EXPECT_FLOAT_EQ(r.y[0], 20.0f);  // fac_y 1000 by default
  EXPECT_FLOAT_EQ(r.var[0], 4.0f);
  EXPECT_EQ(r.iww[0], 5);
}

TEST_F(Banks, TimeOfFlightStops) {
  // A heading without a BANK line, and a data line the line reader refuses.
  for (const char* text : {"title\ncomment\n", "title\nBANK 1\n1000.0 10 1\nnot numbers here\n"}) {
    write_file("d1.dat", text);
    pravon_inout::pattern_data_file[1] = "d1";
    pp::refinement_state.pattern[1].Ins = 14;
    const auto lines = stops(1);
    EXPECT_EQ(lines.front(), " => Error reading a profile DATA file:") << text;
    EXPECT_EQ(lines.back(), " => Program interrupted") << text;
    fortio::close(4);
  }
}

}  // namespace
