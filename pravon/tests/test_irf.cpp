// The resolution file: every layout and kind read into the pattern and the
// module, the kept-open file of two banks, the listing, the instrumental
// widths against numpy, the failures, and the clearing between runs.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "pcr_test_support.h"
#include "pn_irf.h"

namespace {

using namespace pravon_test;
namespace io = pravon_inout;
namespace ir = instrumental_resolution;
namespace pp = pravon_params;

// read() copies the resolution files from here into the test's own directory; the widths reference
// is read in place.
const fs::path fixtures = fs::path(TESS_DATA_DIR) / "pravon" / "irf";

// The reader takes its input from global state and leaves its results there, so the fixture resets
// that state around each test. Patterns, phases, table rows and wavelengths are counted from 1.
class Irf : public scratch_test {
 protected:
  // Sets up two patterns and two phases for each test. NPATT is set before the arrays are
  // allocated; tests of a single-pattern job lower it afterwards. Fresh pattern states keep a Job,
  // Npr or wavelength of an earlier test from passing for a value just read.
  void SetUp() override {
    scratch_test::SetUp();
    ir::clear_irf_values();
    pp::read_dimensions();
    pp::refinement_state.NPATT = 2;
    pp::allocate_arrays();
    pp::refinement_state.Nph = 2;
    for (int p = 1; p <= 2; ++p) pp::refinement_state.pattern[p] = pp::pattern_state{};
  }
  // Undoes the setup in reverse order, so that no resolution values are left for a later test in
  // the same program.
  void TearDown() override {
    ir::clear_irf_values();
    scratch_test::TearDown();
  }
  // Reads the section of pattern p from fixture file with kind res and unit uni.
  void read(int p, const std::string& file, int res, int uni = 0) {
    // A file the test has written wins over a fixture of the same name. A name found in neither
    // place is not an error here: read_irf() then meets a missing file, which the failure cases
    // rely on.
    if (!fs::exists(dir_ / file) && fs::exists(fixtures / file)) fs::copy_file(fixtures / file, dir_ / file);
    // read_irf() is given the pattern number alone, so the file name, the kind and the unit must
    // be in the global state before the call.
    io::resolution_file[p] = file;
    pp::refinement_state.pattern[p].Res = res;
    pp::refinement_state.pattern[p].Uni = uni;
    ir::read_irf(p);
  }
  pp::pattern_state& pat(int p) { return pp::refinement_state.pattern[p]; }
};

TEST_F(Irf, ConstantWavelengthKeywords) {
  pp::refinement_state.NPATT = 1;
  read(1, "kind1.irf", 1);
  ASSERT_EQ(io::inout_error_state.flag, 0) << io::inout_error_state.message;
  EXPECT_EQ(fortio::trim(ir::irf_title), "Gaussian and Lorentzian widths, kind 1");
  EXPECT_EQ(pat(1).Job, 2);  // "xrc": tested after "xr"
  EXPECT_FLOAT_EQ(pat(1).lambda1, 1.54056f);
  EXPECT_FLOAT_EQ(pat(1).Lambda2, 1.54439f);
  EXPECT_FLOAT_EQ(pat(1).Ratio[1], 1.0f);
  EXPECT_FLOAT_EQ(pat(1).Ratio[2], 0.5f);
  EXPECT_FLOAT_EQ(pat(1).Cthm, 0.79f);  // an X-ray job keeps it
  EXPECT_FLOAT_EQ(pat(1).Rpolarz, 0.05f);
  // With flags of 0 or 1 a sum of 4 means that all four are set. The range is the item this file
  // does not give.
  EXPECT_EQ(ir::wave_given[1] + ir::cthm_given[1] + ir::rkk_given[1] + ir::asym_given[1], 4);
  EXPECT_EQ(ir::range_given[1], 0);
  // Kind 1 has no table, but its two asymmetry values are kept as row 1 of the table arrays, which
  // makes the row count 1. These arrays are indexed by row and then pattern, the u_inst group by
  // wavelength and then pattern.
  EXPECT_EQ(ir::irf_rows[1], 1);
  EXPECT_FLOAT_EQ(ir::irf_sl[1][1], 0.02f);
  EXPECT_FLOAT_EQ(ir::irf_dl[1][1], 0.01f);
  // The parameter line is the last line: the second wavelength takes its values.
  EXPECT_FLOAT_EQ(ir::u_inst[2][1], 0.004f);
  EXPECT_FLOAT_EQ(ir::z_inst[2][1], 0.003f);
  // Unit 13 is the resolution file's. It is closed after a read unless another pattern goes on in
  // the same file.
  EXPECT_FALSE(fortio::is_open(13));
}

TEST_F(Irf, GeometryWordsAndTheLineAfterTheParameters) {
  struct geom_case {
    const char* file;
    int ilo;
    float psd, rpolarz;
    int rkk_given;
  };
  const geom_case cases[] = {{"kind2.irf", 4, 11.5f, 0.0f, 0}, {"kind3.irf", 3, 0.0f, 0.93f, 1}};
  for (const geom_case& c : cases) {
    SCOPED_TRACE(c.file);
    pp::refinement_state.NPATT = 1;
    // Without this reset the PSD of 11.5 from kind2 could still be there when kind3, which gives
    // none, is checked for 0.
    pat(1) = pp::pattern_state{};
    read(1, c.file, 2);
    ASSERT_EQ(io::inout_error_state.flag, 0) << io::inout_error_state.message;
    EXPECT_EQ(pat(1).Ilo, c.ilo);
    EXPECT_FLOAT_EQ(pat(1).PSD, c.psd);
    EXPECT_FLOAT_EQ(pat(1).Rpolarz, c.rpolarz);
    EXPECT_EQ(ir::rkk_given[1], c.rkk_given);
  }
  // kind2: a second parameter line for the second wavelength.
  read(2, "kind2.irf", 2);
  // Pattern 1 still holds kind3 from the last turn of the loop, so kind2 goes into pattern 2. The
  // kind3 checks that follow also show that this read left pattern 1 alone.
  EXPECT_FLOAT_EQ(ir::u_inst[2][2], 0.0041f);
  EXPECT_FLOAT_EQ(ir::y_inst[2][2], 2.1e-4f);
  // kind3: PROF sets Npr and, for a function other than 7, the shape of every
  // phase; the JOBT line after the parameter line is consumed, not obeyed.
  EXPECT_EQ(pat(1).Npr, 5);
  for (int ph = 1; ph <= 2; ++ph) {
    const auto& prof = pp::refinement_state.phase_pattern[ph][1].prof_param;
    EXPECT_FLOAT_EQ(prof[pp::prof_slot::Shape1].value, 0.4f);
    EXPECT_FLOAT_EQ(prof[pp::prof_slot::X].value, 0.01f);
    EXPECT_FLOAT_EQ(prof[pp::prof_slot::Y].value, 0.02f);
  }
  // Job is still the 0 it was reset to, which shows that the JOBT line had no effect in that
  // place.
  EXPECT_EQ(pat(1).Job, 0);
  EXPECT_FLOAT_EQ(ir::w_inst[2][1], 0.006f);
}

TEST_F(Irf, TablesSpreadOverLines) {
  pp::refinement_state.NPATT = 1;
  read(1, "kind4.irf", 4);
  ASSERT_EQ(io::inout_error_state.flag, 0) << io::inout_error_state.message;
  EXPECT_EQ(ir::irf_rows[1], 4);
  EXPECT_FLOAT_EQ(ir::irf_2theta[4][1], 130.0f);
  EXPECT_FLOAT_EQ(ir::irf_hl[4][1], 0.12f);
  EXPECT_EQ(ir::wave_given[1], 1);
  EXPECT_FLOAT_EQ(pat(1).lambda1, 2.4f);
  // A table of another kind goes into pattern 2, so that both patterns hold rows when the clear is
  // tested.
  read(2, "kind8.irf", 8);
  EXPECT_EQ(ir::irf_rows[2], 3);
  EXPECT_FLOAT_EQ(ir::irf_dl[3][2], 0.004f);
  // The clear after a read leaves no row of either pattern; a second clear
  // (nothing read since) and a read of the other pattern leave none either.
  ir::clear_irf_values();
  ir::clear_irf_values();
  EXPECT_EQ(ir::irf_rows[1] + ir::irf_rows[2], 0);
  // These are the last rows of the two tables, 4 of pattern 1 and 3 of pattern 2. A clear that
  // stopped short of either row count would leave them behind.
  EXPECT_EQ(ir::irf_2theta[4][1], 0.0f);
  EXPECT_EQ(ir::irf_hl[4][1], 0.0f);
  EXPECT_EQ(ir::irf_dl[3][2], 0.0f);
  read(1, "kind4.irf", 4);
  ir::clear_irf_values();
  EXPECT_EQ(ir::irf_2theta[4][1], 0.0f);
  EXPECT_EQ(ir::irf_dl[3][2], 0.0f);
}

TEST_F(Irf, TimeOfFlightKinds) {
  pp::refinement_state.NPATT = 1;
  read(1, "tof5.irf", 5, 1);
  ASSERT_EQ(io::inout_error_state.flag, 0) << io::inout_error_state.message;
  EXPECT_EQ(pat(1).Job, -1);
  EXPECT_EQ(pat(1).Npr, 13);
  // Four items after D2TOF: only the first two are taken.
  EXPECT_FLOAT_EQ(pat(1).Dtt1_i, 6500.0f);
  EXPECT_FLOAT_EQ(pat(1).Dtt2_i, -1.5f);
  // With three items after D2TOF the third is Zero_i, as the two-bank test shows. With four it is
  // not taken, and Zero_i is 0.
  EXPECT_FLOAT_EQ(pat(1).Zero_i, 0.0f);
  // The range is stored twice, in Thmin and Thmax and in the tof_range pair, and range_given
  // records that the file set it.
  EXPECT_FLOAT_EQ(pat(1).Thmin, 1500.0f);
  EXPECT_FLOAT_EQ(pat(1).Thmax, 19000.0f);
  EXPECT_FLOAT_EQ(pat(1).tof_range_low, 1500.0f);
  EXPECT_FLOAT_EQ(pat(1).tof_range_high, 19000.0f);
  EXPECT_EQ(ir::range_given[1], 1);
  EXPECT_FLOAT_EQ(pat(1).TwoThetaBank, 144.8f);
  EXPECT_FLOAT_EQ(pat(1).Sig1_i, 30.0f);
  EXPECT_FLOAT_EQ(pat(1).Gamma1_i, 2.5f);
  EXPECT_FLOAT_EQ(pat(1).Beta1_i, 0.011f);
  EXPECT_FLOAT_EQ(pat(1).Cthm, 0.0f);  // a neutron job
  read(2, "tof6.irf", 6, 1);
  EXPECT_EQ(pat(2).Job, -3);
  EXPECT_EQ(pat(2).Npr, 10);
  EXPECT_FLOAT_EQ(pat(2).Dtt1_i, 6600.0f);
  EXPECT_FLOAT_EQ(pat(2).wcross_i, 0.25f);
  EXPECT_FLOAT_EQ(pat(2).Beta1t_i, 0.08f);
  // The flag is kept for each pattern: pattern 1 has just set its own, and this file gives no
  // range.
  EXPECT_EQ(ir::range_given[2], 0);
}

// One file with a title and a section for each bank, parted by END. The second read goes on where
// the first stopped, so it must not look for a title: that would swallow the D2TOF line of bank 2.
// The title of the first read has to outlast the second.
TEST_F(Irf, TwoBanksOfOneFileKeptOpen) {
  write_file("banks.irf",
             "Two banks\nJOBT tof\nD2TOF 7000.0 -2.5 5.0\nTWOTH 150.0\nEND\n"
             "D2TOF 7100.0 -2.0 4.0\nTWOTH 90.0\nTHRG 1 2 3\nafter the sections\n");
  // The control file names both files before the first is read.
  io::resolution_file[2] = "banks.irf";
  // Pattern 2 is announced with its file name and kind, and NPATT keeps the 2 of SetUp(). The
  // first read is then expected to leave unit 13 open, where the single-file tests find it closed.
  pat(2).Res = 5;
  read(1, "banks.irf", 5, 1);
  EXPECT_EQ(ir::irf_kept_open, 1);
  EXPECT_TRUE(fortio::is_open(13));
  read(2, "banks.irf", 5, 1);
  EXPECT_EQ(io::inout_error_state.flag, 0);
  EXPECT_EQ(ir::irf_kept_open, 0);
  EXPECT_FALSE(fortio::is_open(13));
  EXPECT_FLOAT_EQ(pat(1).Dtt1_i, 7000.0f);
  EXPECT_FLOAT_EQ(pat(2).Dtt1_i, 7100.0f);
  EXPECT_FLOAT_EQ(pat(2).Zero_i, 4.0f);
  EXPECT_FLOAT_EQ(pat(2).TwoThetaBank, 90.0f);
  EXPECT_EQ(pat(2).Job, 0);  // its section has no JOBT
  EXPECT_EQ(fortio::trim(ir::irf_title), "Two banks");
}

TEST_F(Irf, InstrumentalWidthsAgreeWithNumpy) {
  const std::string ref = (fixtures / "widths_reference.txt").string();
  // at() throws for a kind without an entry, so a new kind in the reference file needs a line
  // here.
  const std::map<int, const char*> files = {{-1, "kind_m1.irf"}, {1, "kind1.irf"}, {2, "kind2.irf"},
                                            {3, "kind3.irf"},   {4, "kind4.irf"}, {8, "kind8.irf"}};
  std::map<int, bool> read_kinds;
  int rows = 0;
  for (const std::string& line : test_fixture::file_lines(ref)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    int kind = 0, wl = 0;
    double tt = 0, ggi = 0, cci = 0, sl = 0, dl = 0;
    is >> kind >> wl >> tt >> ggi >> cci >> sl >> dl;
    // Each kind is read once, when its first reference line comes up, and always into pattern 1.
    // The reference lines must therefore be grouped by kind: a kind that came back after another
    // would be compared with the values of the other.
    if (!read_kinds[kind]) {
      pp::refinement_state.NPATT = 1;
      read(1, files.at(kind), kind);
      ASSERT_EQ(io::inout_error_state.flag, 0) << io::inout_error_state.message;
      read_kinds[kind] = true;
    }
    // apply_irf_cw() takes the scattering angle in degrees but the squared tangent, tangent and
    // cosine of half of it. The factor is pi/180: 90 degrees gives th = 0.7854, t = 1 and a cosine
    // of 0.7071.
    const float th = static_cast<float>(tt) * 0.5f * 0.017453292f;
    const float t = std::tan(th);
    // Zeroed before each call, so that a value left by the previous reference line cannot pass for
    // a result of this one.
    pp::GGI(7, 1) = pp::CCI(7, 1) = pp::SL_I(7, 1) = pp::DL_I(7, 1) = 0.0f;
    ir::apply_irf_cw(1, wl, 7, static_cast<float>(tt), t * t, t, std::cos(th));
    // The tolerance is relative above 1 and absolute below: at 2e-6 a width of 0.09 may be off by
    // 2.1e-6 and one of 5 by 1.01e-5, the last 1e-7 being added in either case.
    const double tol = kind == -1 ? 1e-4 : 2e-6;
    SCOPED_TRACE(line);
    EXPECT_NEAR(pp::GGI(7, 1), ggi, tol * std::max(1.0, std::fabs(ggi)) + 1e-7);
    EXPECT_NEAR(pp::CCI(7, 1), cci, tol * std::max(1.0, std::fabs(cci)) + 1e-7);
    EXPECT_NEAR(pp::SL_I(7, 1), sl, 1e-7);
    EXPECT_NEAR(pp::DL_I(7, 1), dl, 1e-7);
    ++rows;
  }
  // Without this count a missing or shortened reference file would compare little or nothing and
  // still pass.
  EXPECT_GE(rows, 90);
}

TEST_F(Irf, TableLookupTakesTheEndRowsExactly) {
  pp::refinement_state.NPATT = 1;
  read(1, "kind8.irf", 8);
  // The table runs from 20 to 100 degrees, so 5 and 20 must give row 1, and 100 and 140 row 3. The
  // comparisons are exact: an interpolation at the ends could bring in rounding, and an
  // extrapolation would give other values.
  for (const auto& [tt, row] : std::vector<std::pair<float, int>>{{5.0f, 1}, {20.0f, 1}, {100.0f, 3}, {140.0f, 3}}) {
    // The tangent and cosine arguments are dummies; the expected values depend on the angle alone.
    ir::apply_irf_cw(1, 1, 3, tt, 0.0f, 0.0f, 1.0f);
    // GGI holds the square of the Gaussian width and CCI the Lorentzian width as it stands. Row 1
    // with 0.1 and 0.02 gives 0.01 and 0.02.
    EXPECT_EQ(pp::GGI(3, 1), ir::irf_hg[row][1] * ir::irf_hg[row][1]) << tt;
    EXPECT_EQ(pp::CCI(3, 1), ir::irf_hl[row][1]) << tt;
    EXPECT_EQ(pp::SL_I(3, 1), ir::irf_sl[row][1]) << tt;
  }
  // One row: that row everywhere.
  write_file("one.irf", "one row\n1\n 40.0 0.3 0.1\n");
  read(2, "one.irf", 4);
  // One angle below the row's 40 degrees, one on it and one above. A single row leaves no interval
  // to interpolate in.
  for (float tt : {10.0f, 40.0f, 90.0f}) {
    ir::apply_irf_cw(2, 1, 1, tt, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(pp::GGI(1, 2), 0.09f);
    EXPECT_FLOAT_EQ(pp::CCI(1, 2), 0.1f);
  }
  // No row at all: the lookup stops the run.
  write_file("none.irf", "no rows\n0\n");
  read(2, "none.irf", 4);
  // A row count of 0 is accepted on reading and fails at the lookup. This check makes sure that
  // the stop below comes from an empty table.
  ASSERT_EQ(ir::irf_rows[2], 0);
  // Must exist before the call that throws, or the message of the stop would not be caught.
  fortio::capture_output out;
  EXPECT_THROW(ir::apply_irf_cw(2, 1, 1, 30.0f, 0.0f, 0.0f, 1.0f), io::program_stop);
  EXPECT_EQ(out.lines().back(), " => The resolution table of pattern  2 has no rows");
}

TEST_F(Irf, Failures) {
  struct failure_case {
    const char* what;
    const char* text;  // file content, nullptr: no file
    int res;
    std::string message;
  };
  // 61 well-formed rows, one more than the limit, so that the count alone is at fault. The case
  // table keeps just the pointer from c_str(), so this string must stay alive and unchanged while
  // the cases run.
  std::string rows61 = "too many\n61\n";
  for (int i = 1; i <= 61; ++i) rows61 += std::to_string(i) + ".0 0.1 0.01\n";
  const failure_case cases[] = {
      {"missing file", nullptr, 1, "Error opening Instrumental Resolution File: bad.irf"},
      {"empty file", "", 1, " => Error reading the resolution file bad.irf (pattern  1): end of file in its title"},
      {"parameter line without six numbers", "title\n0.1 0.2 0.3\n", 1,
       " => Error reading the resolution file bad.irf (pattern  1): no six numbers on the parameter line"},
      {"unreadable row count", "title\nmany\n", 4,
       " => Error reading the resolution file bad.irf (pattern  1): unreadable number of table rows"},
      {"table cut off", "title\n3\n10 0.1 0.01\n", 4,
       " => Error reading the resolution file bad.irf (pattern  1): unreadable table rows"},
      {"more than 60 rows", rows61.c_str(), 4,
       " => Error reading the resolution file bad.irf (pattern  1): more than 60 table rows (61)"},
      {"table section cut off", "title\n! only a comment\n", 8,
       " => Error reading the resolution file bad.irf (pattern  1): end of file before its table"},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.what);
    // A flag of 1 left by one case would let the next one pass without an error of its own.
    io::inout_error_state = io::error_state_type{};
    // Takes away the text of the previous case. The case without a text also needs bad.irf to be
    // absent from the fixtures, because read() would copy it from there.
    fs::remove(dir_ / "bad.irf");
    if (c.text) write_file("bad.irf", c.text);
    pp::refinement_state.NPATT = 1;
    read(1, "bad.irf", c.res);
    EXPECT_EQ(io::inout_error_state.flag, 1);
    EXPECT_EQ(fortio::trim(io::inout_error_state.message), c.message);
    EXPECT_FALSE(fortio::is_open(13));
  }
  // The last case left its flag and message behind; they are cleared so that the text compared
  // below is that of the next call.
  io::inout_error_state = io::error_state_type{};
  // Called directly, because read() would first index the file names and pattern states with 51,
  // one past the limit.
  ir::read_irf(51);
  EXPECT_EQ(io::inout_error_state.message, "The external instrumental function can be given only for  50 patterns!");
}

// The same short file is read as kind 1 and as kind 5, and neither read fails. An absent parameter
// line is accepted, whereas one with fewer than six numbers is an error, and so is a missing
// table. The JOBT line before the end still counts.
TEST_F(Irf, EndOfFileEndsAWavelengthOrTimeOfFlightSection) {
  write_file("short.irf", "title\nJOBT neut\n");
  pp::refinement_state.NPATT = 1;
  read(1, "short.irf", 1);
  EXPECT_EQ(io::inout_error_state.flag, 0);
  EXPECT_EQ(pat(1).Job, 1);
  read(2, "short.irf", 5, 1);
  EXPECT_EQ(io::inout_error_state.flag, 0);
}

TEST_F(Irf, ListingOfEachKind) {
  struct listing_case {
    const char* file;
    int res, uni;
    // Compared as a whole, so a missing, extra or moved line fails as well as a wrong number.
    std::vector<std::string> tail;  // lines after "    Input resolution parameters:"
  };
  // kind1 prints the same widths twice because its second wavelength takes the values of the
  // first; kind_m1 has a second line of its own. In the tof5 listing the column headed Kappa_i
  // shows 0.011, the value kept in Beta1_i. Its closing range line has no match in tof6, which
  // gives no range.
  const listing_case cases[] = {
      {"kind1.irf", 1, 0,
       {"", "   U-inst    V-inst     W-inst     X-inst     Y-inst     Z-inst", "",
        "    0.00400   -0.00500    0.00600    0.00100    0.00200    0.00300",
        "    0.00400   -0.00500    0.00600    0.00100    0.00200    0.00300", ""}},
      {"kind_m1.irf", -1, 0,
       {"", "   U-inst    V-inst     W-inst     Eta-inst    X-inst", "",
        "    0.01000   -0.02000    0.03000    0.20000    0.00200", "    0.01100   -0.02100    0.03100    0.21000    0.00210",
        ""}},
      {"kind4.irf", 4, 0,
       {"", "    2-Theta    Gaussian-HW   Lorentzian-HW", "", "     10.0000      0.200000       0.050000",
        "     50.0000      0.250000       0.060000", "     90.0000      0.350000       0.080000",
        "    130.0000      0.500000       0.120000", ""}},
      {"kind8.irf", 8, 0,
       {"", "    2-Theta    Gaussian-HW   Lorentzian-HW      S_L(ins)    D_L(ins)", "",
        "     20.0000      0.100000      0.020000      0.010000      0.020000",
        "     60.0000      0.200000      0.040000      0.005000      0.010000",
        "    100.0000      0.300000      0.060000      0.002000      0.004000", ""}},
      {"tof5.irf", 5, 1,
       {"", "        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i", "    6500.00000      -1.50000     144.80000       0.00000",
        "", "        Sig2_i        Sig1_i        Sig0_i", "      12.00000      30.00000       2.00000", "",
        "      Gamma2_i      Gamma1_i      Gamma0_i", "       0.10000       2.50000       0.00000", "",
        "      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i", "       0.20000       0.03000       0.60000       0.01100",
        "", "", "  => Time of flight limited to the range: [     1500.00 ,     19000.00] microseconds"}},
      {"tof6.irf", 6, 1,
       {"", "        Dtt1_i  TwoThetaBank", "    6600.00000      90.00000", "",
        "       Dtt1t_i       Dtt2t_i      xcross_i      wcross_i", "    6700.00000      -2.00000       1.40000       0.25000", "",
        "        Sig2_i        Sig1_i        Sig0_i", "       1.00000       2.00000       3.00000", "",
        "      Gamma2_i      Gamma1_i      Gamma0_i", "       0.00000       1.00000       0.00000", "",
        "      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i", "       0.10000       0.02000       0.30000       0.04000",
        "", "     Alpha0t_i      Beta0t_i     Alpha1t_i      Beta1t_i",
        "       0.50000       0.06000       0.70000       0.08000"}},
  };
  for (const listing_case& c : cases) {
    SCOPED_TRACE(c.file);
    pp::refinement_state.NPATT = 1;
    pat(1) = pp::pattern_state{};
    read(1, c.file, c.res, c.uni);
    ASSERT_EQ(io::inout_error_state.flag, 0) << io::inout_error_state.message;
    // write_irf_info() writes to unit 7. Opening it with replace gives each case an empty file,
    // and it is closed before the lines are read back so that the text is complete on disk.
    fortio::open(7, "listing.txt", fortio::file_status::replace);
    ir::write_irf_info(1);
    fortio::close(7);
    const std::vector<std::string> lines = file_lines("listing.txt");
    // The five fixed lines are read by index and the tail starts after them, so a shorter listing
    // has to end the test here.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], " => Instrumental Resolution read from file: " + std::string(c.file));
    EXPECT_EQ(lines[1], " => Title of data: " + fortio::trim(ir::irf_title));
    EXPECT_EQ(lines[2], "");
    // The profile number is taken from the pattern, not the case table, since reading a file can
    // set it: tof5 gives 13.
    EXPECT_EQ(lines[3], " => The resolution function is IRESOL:" + fortio::edit("I4", c.res) + " for profile function #" +
                            fortio::edit("I4", pat(1).Npr));
    EXPECT_EQ(lines[4], "    Input resolution parameters:");
    std::vector<std::string> tail(lines.begin() + 5, lines.end());
    // Both sides go through the same trim, so padding that it removes does not count as a
    // difference.
    for (std::string& l : tail) l = fortio::trim(l);
    std::vector<std::string> want = c.tail;
    for (std::string& l : want) l = fortio::trim(l);
    EXPECT_EQ(tail, want);
  }
}

// Separators in a row make no empty item: "a,b,,c" counted by commas gives 3, not 4. A text of one
// character is an edge of its own: "x" gives 0, and the same text with a blank after it gives 1.
TEST(IrfItems, NumItems) {
  struct row {
    std::string text, sep;
    int n;
  };
  const row rows[] = {{"a b c", "", 3},    {"  a   b  ", "", 2}, {"", "", 0},       {"a,b,,c", ",", 3},
                      {"7000.0 -2.5 5.0 ", "", 3}, {"x", "", 0},  {"x ", "", 1},    {"1 2 3 4", " ", 4}};
  for (const row& r : rows) EXPECT_EQ(ir::num_items(r.text, r.sep), r.n) << "'" << r.text << "'";
}

// A later job in the same program starts without the values of an earlier
// job's resolution file: the second file gives no wavelengths and no
// asymmetry, and none is inherited.
TEST_F(Irf, ValuesDoNotSurviveIntoTheNextJob) {
  // Goes through the control file, unlike the tests above. Its text is the same in both runs and
  // only job.irf is replaced, so a value that differs after the second run comes from the
  // resolution file.
  fs::copy_file(fixtures / "kind1.irf", dir_ / "job.irf");
  write_file("job.pcr", minimal_pcr("First", 1));
  io::job_code = "job";
  io::pattern_data_file[1] = "job";
  pcr_test::read_control_file("job.pcr");
  ASSERT_EQ(string_utilities::findfmt_error_code, 0);
  EXPECT_EQ(ir::asym_given[1], 1);
  EXPECT_FLOAT_EQ(pat(1).lambda1, 1.54056f);
  fs::remove(dir_ / "job.irf");
  write_file("job.irf", "No wavelength\n  0.1 0.2 0.3 0.4 0.5 0.6\n");
  pcr_test::read_control_file("job.pcr");
  ASSERT_EQ(string_utilities::findfmt_error_code, 0);
  EXPECT_EQ(ir::asym_given[1] + ir::wave_given[1] + ir::cthm_given[1] + ir::rkk_given[1], 0);
  EXPECT_EQ(ir::irf_sl[1][1], 0.0f);
  // The first file had one row, for its asymmetry values; without them the count must go back to
  // 0.
  EXPECT_EQ(ir::irf_rows[1], 0);
  // 1.5406 and the 1.54056 of the first file differ by 4e-5, far more than EXPECT_FLOAT_EQ lets
  // through, so an inherited wavelength would be noticed. Cthm tells the two sources apart in the
  // same way, 0.91 against 0.79.
  EXPECT_FLOAT_EQ(pat(1).lambda1, 1.5406f);  // from the control file now
  EXPECT_FLOAT_EQ(pat(1).Cthm, 0.91f);
  EXPECT_EQ(pat(1).Job, 2);
}

}  // namespace
