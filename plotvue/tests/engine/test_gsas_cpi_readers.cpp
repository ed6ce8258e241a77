// GSAS banks (format 11) and CPI scans (format 12) through the dispatcher, on tiny files.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_file.h"
#include "realwin_headless.h"

using plotvue_params::pv;

namespace {

// Groups of fields printed with the C format fmt, per_line groups to a line.
std::string records(const std::vector<std::vector<double>>& groups, const char* fmt, int per_line) {
  // Each group must hold two or three values, and fmt needs one conversion per value, since the
  // same fmt serves every group of the call. An empty list gives an empty text.
  std::string text;
  char buf[96];
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& g = groups[i];
    if (g.size() == 2) std::snprintf(buf, sizeof buf, fmt, g[0], g[1]);
    else std::snprintf(buf, sizeof buf, fmt, g[0], g[1], g[2]);
    text += buf;
    // A line ends after per_line groups and after the last group, so a partial line is closed too.
    // Twelve groups at ten a line break after i = 9 and i = 11, giving lines of ten and two; an
    // exactly full last line gets one break, not two.
    if (static_cast<int>(i % static_cast<std::size_t>(per_line)) == per_line - 1 || i + 1 == groups.size()) text += "\n";
  }
  return text;
}

// Two text lines ahead of the first BANK line, well within the seven lines after which the search
// for BANK gives up.
const std::string heading = "Silicon standard\nINS   1 IRAD     1\n";

}  // namespace

class GsasCpiReaders : public plotvue_test::reading_test {
 protected:
  // Reads the text as a new file, the loaded patterns dropped first.
  bool read(const std::string& text, int format, const char* name = "scan.gsa") {
    // With the counts at zero the file's first bank becomes pattern 1, which the checks below rely
    // on.
    pv.Npat = pv.nb_pattern_to_plot = 0;
    realwin::headless::clear_transcript();
    // The base class must be named: this read hides the inherited one, and a plain call would find
    // this function again and recurse.
    return reading_test::read(write_file(name, text), format);
  }
  // Compares pattern p with the expected points; y and s must be at least as long as x. The size
  // check comes first so that the loop stays within the points loaded, but its failure leaves only
  // this helper, and the calling test goes on.
  void expect_pattern(int p, const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& s) {
    ASSERT_EQ(pv.nombre_de_points(p), static_cast<int>(x.size()));
    // With sigma_arrays set each pattern has its own σ column; otherwise σ is looked up in column
    // 1 whatever p is.
    const int column = pv.sigma_arrays ? p : 1;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const int k = static_cast<int>(i) + 1;
      // The tolerance is relative above 1 and absolute below it: 0.002 at X = 20, 0.1 at X = 1000,
      // both small against the steps used here.
      EXPECT_NEAR(pv.X(k, p), x[i], 1e-4 * std::max(1.0f, std::fabs(x[i]))) << k;
      EXPECT_FLOAT_EQ(pv.Y(k, p), y[i]) << k;
      EXPECT_FLOAT_EQ(pv.sigY(k, column), s[i]) << k;
    }
  }
};

// σ of the ALT triples are written in F5.4's implied decimals (5000 reads 0.5).
// One bank of each data type, constant-wavelength answer (the command line's).
TEST_F(GsasCpiReaders, BankTypes) {
  struct {
    const char* name;
    std::string text;
    // Expected σ for STD is √(count / counter): 400 with counter 4 gives 10, and 50 with counter 2
    // gives 5. For ALT RALF, 32000 / 32 = 1000 and the bin width is 2, so a count of 1 becomes 1 ×
    // 1000 / 2 = 500 and its σ of 0.1 becomes 50.
    std::vector<float> x, y, sigma;
    // Values after conversion: a BANK line with 1000 and 5 gives 10 and 0.05 for constant
    // wavelength.
    float start, step;
    // The file name for STD, ESD and ALT banks, BANK_ and the bank number for FXYE and FXY.
    std::string title;
  } cases[] = {
      {"STD: centidegrees, counters in 2 columns, zero count and counter give 1", heading +
       "BANK 1 4 1 CONST 1000.00 5.00 0 0 STD\n" + records({{4, 400}, {1, 9}, {0, 0}, {2, 50}}, "%2.0f%6.0f", 10),
       {10, 10.05f, 10.1f, 10.15f}, {400, 9, 1, 50}, {10, 3, 1, 5}, 10, 0.05f, "scan.gsa"},
      {"STD as the default type, twelve points over two lines", "BANK 1 12 2 CONST 2000 10\n" +
       records(std::vector<std::vector<double>>(12, {1, 16}), "%2.0f%6.0f", 10),
       std::vector<float>{20, 20.1f, 20.2f, 20.3f, 20.4f, 20.5f, 20.6f, 20.7f, 20.8f, 20.9f, 21, 21.1f},
       std::vector<float>(12, 16), std::vector<float>(12, 4), 20, 0.1f, "scan.gsa"},
      {"ESD: five pairs a line, a zero σ gives 1", heading + "BANK 1 6 2 CONST 1000 5 0 0 ESD\n" +
       records({{100, 10}, {200, 0}, {300, 17}, {400, 20}, {500, 22}, {600, 24}}, "%8.1f%8.2f", 5),
       {10, 10.05f, 10.1f, 10.15f, 10.2f, 10.25f}, {100, 200, 300, 400, 500, 600}, {10, 1, 17, 20, 22, 24}, 10,
       0.05f, "scan.gsa"},
      {"ALT RALF: TOF/32, counts per 1000 units of bin width, the last by the last width",
       "BANK 1 3 1 RALF 32000 64 32000 0.001 ALT\n" +
           records({{32000, 1, 1000}, {32064, 2, 2000}, {32128, 3, 3000}}, "%8.0f%7.4f%5.0f", 4),
       {1000, 1002, 1004}, {500, 1000, 1500}, {50, 100, 150}, 1000, 2, "scan.gsa"},
      {"ALT CONST: no rescaling, a zero σ gives 1",
       "BANK 1 2 1 CONST 1000 2 0 0 ALT\n" + records({{32000, 1.5, 0}, {32064, 2.5, 5000}}, "%8.0f%7.4f%5.0f", 4),
       {1000, 1002}, {1.5f, 2.5f}, {1, 0.5f}, 1000, 2, "scan.gsa"},
      {"FXYE: free-format triples (X in centidegrees), labelled by the bank number",
       "BANK 3 3 1 CONST 1000 5 0 0 FXYE\n 1000.0 100 10\n 1005 0 0\n 1010.0 400 20\n",
       {10, 10.05f, 10.1f}, {100, 1, 400}, {10, 1, 20}, 10, 0.05f, "BANK_3"},
      {"FXY: pairs, σ = √Y", "BANK 12 2 1 CONST 1000 5 0 0 FXY\n 1000 100  1005 49\n", {10, 10.05f},
       {100, 49}, {10, 7}, 10, 0.05f, "BANK_12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The kind found for one file holds for the next, so it is cleared before each case; otherwise
    // the RALF bank would decide for the CONST banks after it.
    pv.gsas_type = 0;
    pv.data_tof = false;  // the time-of-flight banks before set it
    ASSERT_TRUE(read(c.text, 11)) << ::testing::PrintToString(boxes());
    EXPECT_EQ(pv.Npat, 1);
    expect_pattern(1, c.x, c.y, c.sigma);
    EXPECT_FLOAT_EQ(pv.THmin, c.start);
    EXPECT_FLOAT_EQ(pv.step, c.step);
    // Holds for the FXY case as well, although its σ are computed from Y and not read from the
    // file.
    EXPECT_TRUE(pv.raw_sigma(1));
    EXPECT_EQ(pv.data_file(1).title, c.title);
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
  }
}

// The kind asked at the first bank holds for every later GSAS file until a reset.
TEST_F(GsasCpiReaders, KindQuestion) {
  namespace hl = realwin::headless;
  // Off the command line the kind is asked in a dialog, so an answer has to be queued before each
  // read.
  pv.run_Plotvue_by_command_line = false;
  const std::string file = heading + "BANK 1 2000 400 CONST 1000.00 5.00 0 0 STD\n" +
                           records(std::vector<std::vector<double>>(2000, {1, 9}), "%2.0f%6.0f", 10);
  const int cw_button = 1, tof_button = 2;
  hl::script().dialog(realwin::id_ok, {hl::set_value(tof_button, 1)});
  ASSERT_TRUE(read(file, 11));
  // gsas_type is 0 while undecided, -1 for time of flight and 1 for constant wavelength.
  EXPECT_EQ(pv.gsas_type, -1);
  // Time of flight keeps the BANK line's 1000 and 5 as they stand; constant wavelength would
  // divide both by 100.
  EXPECT_FLOAT_EQ(pv.THmin, 1000);
  EXPECT_FLOAT_EQ(pv.step, 5);
  EXPECT_TRUE(pv.data_tof);
  EXPECT_FALSE(pv.data_2theta);

  // Constant wavelength answered now: the time-of-flight kind holds.
  pv.data_tof = false;
  hl::script().dialog(realwin::id_ok, {hl::set_value(cw_button, 1)});
  ASSERT_TRUE(read(file, 11));
  // A start of 10 here would mean that the new answer had been taken.
  EXPECT_FLOAT_EQ(pv.THmin, 1000);

  // After the defaults are applied again the answer decides.
  pv.gsas_type = 0;
  pv.data_tof = pv.data_2theta = false;
  hl::script().dialog(realwin::id_ok, {hl::set_value(cw_button, 1)});
  ASSERT_TRUE(read(file, 11));
  EXPECT_EQ(pv.gsas_type, 1);
  EXPECT_EQ(pv.nombre_de_points(1), 2000);
  EXPECT_FLOAT_EQ(pv.THmin, 10);
  EXPECT_NEAR(pv.THmax, 109.95f, 1e-3);
  // The last of 2000 points lies 1999 steps from the start: 10 + 1999 × 0.05 = 109.95.
  EXPECT_NEAR(pv.X(2000, 1), 109.95f, 1e-3);
  EXPECT_FALSE(pv.data_tof);
}

// Several banks become as many patterns; banks beyond Max_Patterns are not read.
TEST_F(GsasCpiReaders, SeveralBanks) {
  pv.gsas_type = 0;
  // Gives each bank its own σ column, so that expect_pattern can check all three after one read.
  pv.sigma_arrays = true;
  const std::string text = heading + "BANK 1 2 1 CONST 1000 5 0 0 ESD\n" + records({{100, 10}, {200, 20}}, "%8.0f%8.0f", 5) +
                           "BANK 2 3 1 CONST 2000 10 0 0 FXYE\n2000 4 2\n2010 9 3\n2020 16 4\n" +
                           "BANK 3 1 1 CONST 3000 10 0 0 FXY\n3000 25\n";
  ASSERT_TRUE(read(text, 11)) << ::testing::PrintToString(boxes());
  EXPECT_EQ(pv.Npat, 3);
  EXPECT_EQ(pv.nb_pattern_to_plot, 3);
  expect_pattern(1, {10, 10.05f}, {100, 200}, {10, 20});
  expect_pattern(2, {20, 20.1f, 20.2f}, {4, 9, 16}, {2, 3, 4});
  expect_pattern(3, {30}, {25}, {5});
  EXPECT_EQ(pv.data_file(1).title, "scan.gsa");
  EXPECT_EQ(pv.data_file(2).title, "BANK_2");
  // Titles differ from bank to bank, but the file name is shared.
  EXPECT_EQ(pv.data_file(3).name, pv.data_file(1).name);

  // Lowered only after the three-bank checks. The same text still reads successfully, with one
  // message for the bank left out.
  pv.MaxCourbes = 2;
  ASSERT_TRUE(read(text, 11));
  EXPECT_EQ(pv.Npat, 2);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("holds more banks than Max_Patterns = 2 in Plotvue.set: 2 banks read"),
            std::string::npos);
}

// Failures leave no pattern of the file; short banks keep the points read.
TEST_F(GsasCpiReaders, GsasFailuresAndShortBanks) {
  // A valid bank of two points, put before a faulty part to show that patterns already read are
  // taken back as well.
  const std::string std_bank = "BANK 1 2 1 CONST 1000 5 0 0 STD\n 1   100 1   200\n";
  struct {
    const char* name;
    std::string text;
    std::string box;
  } failures[] = {
      {"unknown type", "BANK 2 100 20 CONST 10 1 0 0 XYZ\n", "\" !! XYZ keyword not recognized by Plotvue !!\" title=\"GSAS data\""},
      {"STD not CONST", "BANK 1 2 1 RALF 10 1 0 0 STD\n", "\" => Only BINTYP=CONST is allowed for standard data\""},
      {"ESD not CONST", "BANK 1 2 1 RALF 10 1 0 0 ESD\n", "\"=> Only BINTYP=CONST is allowed for ESD data\""},
      {"ALT neither", "BANK 1 2 1 LOG6 10 1 0 0 ALT\n", "\" => Only BINTYP=RALF or CONST is allowed for ALT data\""},
      {"no BANK in seven lines", "a\nb\nc\nd\ne\nf\ng\nBANK 1 2 1 CONST 1000 5 0 0 STD\n",
       "\"=> Error in the input GSAS-file: BANK not found!\" title=\"GSAS data\""},
      {"seven lines without BANK after a bank", std_bank + "a\nb\nc\nd\ne\nf\ng\nBANK 2 2 1 CONST 1000 5 0 0 STD\n",
       "BANK not found!"},
      {"second bank fails", std_bank + "BANK 2 2 1 CONST 10 1 0 0 XYZ\n", "XYZ keyword not recognized"},
      {"unreadable BANK line", "BANK one 2 1 CONST 1000 5 0 0 STD\n", "BANK not found!"},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.name);
    pv.gsas_type = 0;
    EXPECT_FALSE(read(c.text, 11));
    // Zero even where the first bank was good: a later failure refuses the whole file.
    EXPECT_EQ(pv.Npat, 0);
    EXPECT_EQ(pv.nb_pattern_to_plot, 0);
    const auto b = boxes();
    // Must stop the test on a wrong count, because b[0] is used next.
    ASSERT_EQ(b.size(), 1u) << ::testing::PrintToString(b);
    EXPECT_NE(b[0].find(c.box), std::string::npos) << b[0];
  }
  // NCHAN 12, five points before the next bank: five points kept, with the warning.
  pv.gsas_type = 0;
  // The next BANK line ends the data of a short bank, and reading goes on with that bank, so both
  // patterns are kept.
  ASSERT_TRUE(read("BANK 1 12 2 CONST 1000 5 0 0 FXY\n10 1 10.05 4 10.1 9 10.15 16 10.2 25\n"
                   "BANK 2 2 1 CONST 1000 5 0 0 FXY\n10 1 10.05 4\n",
                   11));
  EXPECT_EQ(pv.Npat, 2);
  EXPECT_EQ(pv.nombre_de_points(1), 5);
  EXPECT_EQ(pv.nombre_de_points(2), 2);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("file ends after 5 of its 12 points"), std::string::npos);

  // A bank without points is not kept, the last one included: its pattern is not counted.
  for (const char* last : {"", "BANK 3 2 1 CONST 1000 5 0 0 FXY\n"}) {
    SCOPED_TRACE(last);
    // The explicit std::string is needed because two C strings cannot be joined with +. An empty
    // last leaves bank 2 at the end of the file; the other value puts an empty bank 3 after it, so
    // an empty bank is met both in the middle and at the end.
    ASSERT_TRUE(read(std::string("BANK 1 2 1 CONST 1000 5 0 0 FXY\n10 1 10.05 4\nBANK 2 2 1 CONST 1000 5 0 0 FXY\n") +
                         last,
                     11));
    EXPECT_EQ(pv.Npat, 1);
    EXPECT_EQ(pv.nb_pattern_to_plot, 1);
    EXPECT_EQ(pv.nombre_de_points(1), 2);
  }
}

TEST_F(GsasCpiReaders, CpiScans) {
  const std::string head = "Silicon scan\n20.0\n20.4\n0.1\nCu\n1.5406\nSCANRATE\n";
  ASSERT_TRUE(read(head + "SCANDATA\n100\n0\n400\n900\n1600\n", 12, "scan.cpi")) << ::testing::PrintToString(boxes());
  // σ is √Y, and a zero count gets σ 1 but keeps Y = 0, unlike the zero pair of a GSAS STD bank,
  // whose Y becomes 1.
  expect_pattern(1, {20, 20.1f, 20.2f, 20.3f, 20.4f}, {100, 0, 400, 900, 1600}, {10, 1, 20, 30, 40});
  EXPECT_FLOAT_EQ(pv.longueur_d_onde(1), 1.5406f);
  EXPECT_TRUE(pv.sigma(1));

  struct {
    const char* name;
    std::string text;
    // False where the file is refused; short data is accepted with a warning, so it too expects
    // one box.
    bool ok;
    std::string box;
  } cases[] = {
      {"start after end", "c\n20.4\n20.0\n0.1\n", false, "\"! THmin <= THmax !\" title=\""},
      {"step larger than the range", "c\n20.0\n21.0\n3.0\nCu\n1.54\nSCANDATA\n1\n", false,
       "\"! Problem with THmin, step & THmax !\""},
      {"line 2 no number", "c\nabc\n", false, "\": line 2 (2Theta_min)\" title=\"ERROR in file "},
      {"file ends in the header", "c\n20.0\n20.4\n", false, "\": line 4 (2theta_step)\""},
      {"no SCANDATA line", head + "100\n200\n", false, "No SCANDATA line in the"},
      {"short data", head + "SCANDATA\n100\n200\n", true, "file ends after 2 of its 5 points"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.text, 12, "scan.cpi"), c.ok);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u) << ::testing::PrintToString(b);
    EXPECT_NE(b[0].find(c.box), std::string::npos) << b[0];
    if (c.ok) {
      // The pattern is cut to the two counts present, not filled up to the five of the grid.
      EXPECT_EQ(pv.nombre_de_points(1), 2);
    }
  }
}
