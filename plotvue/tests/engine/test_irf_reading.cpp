// The resolution file as the plotting program reads it: the refinement program's fixtures
// of every kind give the values that program reads from them, the wavelengths, the bank
// sections of time-of-flight files, the failures (with the 100-row limit of the width
// table), the fit values it sets and the information window.
#include <gtest/gtest.h>

#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_irf.h"
#include "pvu_tof_model.h"
#include "realwin_headless.h"

namespace {

using plotvue_params::pv;
namespace fs = std::filesystem;

const fs::path fixtures = fs::path(TESS_DATA_DIR) / "pravon" / "irf";

class IrfReading : public plotvue_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    pv.eps = 1.0e-6f;
    cw_peak_fit::vs = {};
    cw_peak_fit::vs.code.fill(1);
    cw_peak_fit::n_ba = 0;
    cw_peak_fit::npeakx = 0;
    pvu_irf::info_window_on = false;
  }
  // Reads the file (a fixture when it is not in the scratch folder) as kind ireso.
  void read(const std::string& file, int ireso, bool tof = false) {
    if (!fs::exists(dir_ / file) && fs::exists(fixtures / file)) fs::copy_file(fixtures / file, dir_ / file);
    pv.scroll_name.irf = file;
    pv.IRESO = ireso;
    pv.data_tof = tof;
    pv.data_2theta = !tof;
    pv.Lecture_ok = true;
    pv.IRF_known = false;
    realwin::headless::clear_transcript();
    pvu_irf::read_irf_file("no");
  }
  std::vector<std::string> boxes() const { return plotvue_test::transcript_lines_with("message_box"); }
  float value(int j) const { return cw_peak_fit::vs.pv[static_cast<std::size_t>(j - 1)]; }
};

TEST_F(IrfReading, ConstantWavelengthFixturesGiveTheRefinementProgramsParameters) {
  struct cw_case {
    const char* file;
    int ireso;
    std::array<float, 6> uvwxyz;
    const char* jobt;  // nullptr: no JOBT before the parameter line
  };
  const cw_case cases[] = {
      {"kind1.irf", 1, {0.004f, -0.005f, 0.006f, 0.001f, 0.002f, 0.003f}, " xrc"},
      // The first parameter line is the hub's (the second one is the second wavelength's).
      {"kind2.irf", 2, {0.004f, -0.005f, 0.006f, 1.0e-6f, 2.0e-4f, 0.003f}, nullptr},
      // The JOBT line after the parameter line is not read.
      {"kind3.irf", 3, {1.0e-6f, -2.0e-5f, 0.006f, 1.0e-6f, 2.0e-4f, 0.003f}, nullptr},
      {"kind_m1.irf", -1, {0.01f, -0.02f, 0.03f, 0.2f, 0.002f, 0.0f}, nullptr},
  };
  for (const cw_case& c : cases) {
    SCOPED_TRACE(c.file);
    cw_peak_fit::vs.code.fill(1);
    read(c.file, c.ireso);
    ASSERT_TRUE(pv.Lecture_ok) << plotvue_test::transcript_lines_with("message_box").size();
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(pv.IRF_known);
    const std::array<float, 6> got = {pv.my_U, pv.my_V, pv.my_W, pv.my_X, pv.my_Y, pv.my_Z};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(got[k], c.uvwxyz[k]) << k;
    EXPECT_FLOAT_EQ(value(4), c.uvwxyz[0]);
    EXPECT_FLOAT_EQ(value(6), c.uvwxyz[2]);
    EXPECT_EQ(pv.JOBT_logical, c.jobt != nullptr);
    if (c.jobt) {
      EXPECT_EQ(pvu_irf::JOBT_string, c.jobt);
    }
    for (int j = 1; j <= 9; ++j) EXPECT_EQ(cw_peak_fit::vs.code[j - 1], 0) << j;
    EXPECT_EQ(cw_peak_fit::vs.code[9], 1);
  }
  // Kind -1 gives the mixing and its slope to the fit.
  EXPECT_FLOAT_EQ(value(8), 0.2f);
  EXPECT_FLOAT_EQ(value(9), 0.002f);
}

TEST_F(IrfReading, KeywordsOfTheFirstKindFile) {
  cw_peak_fit::n_ba = 2;
  cw_peak_fit::npeakx = 2;
  for (int j : {14, 18}) cw_peak_fit::vs.pv[j - 1] = 0.7f;  // the two peaks' FWHM shifts
  cw_peak_fit::vs.pv[6] = 0.25f;                           // Z, kept
  read("kind1.irf", 1);
  EXPECT_FLOAT_EQ(pv.alpha1, 1.54056f);
  EXPECT_FLOAT_EQ(pv.alpha2, 1.54439f);
  EXPECT_FLOAT_EQ(pv.ratio_I, 0.5f);
  EXPECT_EQ(pvu_irf::CTHM_string, " 0.79");
  EXPECT_EQ(pvu_irf::RKK_string, "0.05");  // from column 5, as after a 4-letter word
  EXPECT_TRUE(pv.ASYM_logical && pv.CTHM_logical && pv.RKK_logical && pv.WAVE_logical);
  EXPECT_FALSE(pv.GEOM_logical || pv.PROF_logical);
  EXPECT_FLOAT_EQ(pvu_irf::asym_param[0], 0.02f);
  EXPECT_FLOAT_EQ(value(2), 0.02f);
  EXPECT_FLOAT_EQ(value(3), 0.01f);
  EXPECT_FLOAT_EQ(value(14), 0.0f);
  EXPECT_FLOAT_EQ(value(18), 0.0f);
  EXPECT_FLOAT_EQ(value(7), 0.25f);
}

TEST_F(IrfReading, WidthTablesSpreadOverLinesAsTheRefinementProgramReadsThem) {
  read("kind4.irf", 4);
  ASSERT_TRUE(pv.Lecture_ok);
  ASSERT_EQ(pv.npts_IRF, 4);
  EXPECT_FLOAT_EQ(pv.X_IRESO_4(3), 90.0f);
  EXPECT_FLOAT_EQ(pv.X_IRESO_4(4), 130.0f);
  EXPECT_FLOAT_EQ(pv.HG_IRESO_4(4), 0.50f);
  EXPECT_FLOAT_EQ(pv.HL_IRESO_4(4), 0.12f);
  EXPECT_FLOAT_EQ(pv.alpha1, 2.4f);
  EXPECT_FLOAT_EQ(pv.ratio_I, 0.0f);  // the third number of WAVE, as it stands
  EXPECT_EQ(pv.X_IRESO_4.size(), 100);
  // The table leaves the fit's codes alone.
  EXPECT_EQ(cw_peak_fit::vs.code[0], 1);
  read("kind8.irf", 8);
  ASSERT_EQ(pv.npts_IRF, 3);
  EXPECT_FLOAT_EQ(pv.X_IRESO_4(3), 100.0f);
  EXPECT_FLOAT_EQ(pv.HG_IRESO_4(3), 0.30f);
  EXPECT_FLOAT_EQ(pv.HL_IRESO_4(3), 0.06f);
  EXPECT_FLOAT_EQ(pv.HL_IRESO_4(2), 0.04f);
  // The spline passes through the rows (between them it is checked against scipy with
  // the resolution curves); one row holds everywhere, no row gives nothing.
  for (int i = 1; i <= 3; ++i) {
    float hg = 0, hl = 0;
    ASSERT_TRUE(pvu_irf::table_widths(pv.X_IRESO_4(i), hg, hl));
    EXPECT_NEAR(hg, pv.HG_IRESO_4(i), 1e-6) << i;
    EXPECT_NEAR(hl, pv.HL_IRESO_4(i), 1e-6) << i;
  }
  pv.npts_IRF = 1;
  float hg = 0, hl = 0;
  ASSERT_TRUE(pvu_irf::table_widths(75.0f, hg, hl));
  EXPECT_FLOAT_EQ(hg, 0.10f);
  pv.npts_IRF = 0;
  EXPECT_FALSE(pvu_irf::table_widths(75.0f, hg, hl));
}

TEST_F(IrfReading, TimeOfFlightFixtures) {
  read("tof5.irf", 5, true);
  ASSERT_TRUE(pv.Lecture_ok);
  EXPECT_FLOAT_EQ(tof_diffraction::dtt, 6500.0f);
  EXPECT_EQ(pv.D2TOT_string, " 6500.0 -1.5 3.0 7.0");
  EXPECT_FLOAT_EQ(pv.sig2, 12.0f);
  EXPECT_FLOAT_EQ(pv.sig1, 30.0f);
  EXPECT_FLOAT_EQ(pv.sig0, 2.0f);
  EXPECT_FLOAT_EQ(tof_diffraction::vs.pv[3], 30.0f);  // the fit's Sig-1
  EXPECT_FLOAT_EQ(tof_diffraction::vs.pv[4], 2.0f);
  EXPECT_FLOAT_EQ(pv.gamma1, 2.5f);
  EXPECT_FLOAT_EQ(pv.beta1, 0.011f);
  EXPECT_EQ(pvu_irf::TOFRG_string, " 1500.0 3.0 19000.0");
  EXPECT_EQ(pvu_irf::TWOTH_string, " 144.8");
  EXPECT_FALSE(pv.PROF_logical);  // not a time-of-flight keyword here
  EXPECT_TRUE(pv.IRF_known);
  read("tof6.irf", 5, true);
  EXPECT_FLOAT_EQ(tof_diffraction::dtt, 6600.0f);  // the D2TOT line is no keyword
  EXPECT_FLOAT_EQ(pv.beta1t, 0.08f);
  EXPECT_FLOAT_EQ(pv.alfa1t, 0.7f);
  EXPECT_FLOAT_EQ(pv.alfa0, 0.1f);
}

TEST_F(IrfReading, BanksOfATimeOfFlightFile) {
  write_file("banks.irf",
             "three banks\nSIGMA 1 2 3\nEND\nSIGMA 4 5 6\n# bank 2\nEND\nSIGMA 7 8 9\nEND\n");
  struct bank_case {
    bool format14;
    int bank;
    float sig0;  // 0: failure
  };
  for (const bank_case& c : {bank_case{true, 2, 6.0f}, bank_case{true, 3, 9.0f}, bank_case{false, 2, 3.0f},
                             bank_case{true, 4, 0.0f}}) {
    SCOPED_TRACE(std::to_string(c.bank) + (c.format14 ? " format 14" : ""));
    pv.file_.INSTRM14 = c.format14;
    pv.selected_BANK = c.bank;
    pv.sig0 = 0;
    read("banks.irf", 5, true);
    if (c.sig0 != 0.0f) {
      EXPECT_TRUE(pv.Lecture_ok);
      EXPECT_FLOAT_EQ(pv.sig0, c.sig0);
    } else {
      EXPECT_FALSE(pv.Lecture_ok);
      ASSERT_EQ(boxes().size(), 1u);
      EXPECT_NE(boxes()[0].find("! NO IRF defined for the BANK #4 in the banks.irf IRF file !"), std::string::npos)
          << boxes()[0];
      EXPECT_FLOAT_EQ(pv.sig0, 9.0f);  // the values read so far stay
    }
  }
}

TEST_F(IrfReading, Failures) {
  std::string rows101 = "too many\n101\n";
  for (int i = 1; i <= 101; ++i) rows101 += std::to_string(i) + ".0 0.1 0.01\n";
  std::string rows100 = "at the limit\n100\n";
  for (int i = 1; i <= 100; ++i) rows100 += std::to_string(i) + ".0 0.1 0.01\n";
  struct failure_case {
    const char* what;
    std::string text;  // empty: no file
    int ireso;
    std::string message;  // empty: read without a message
    int rows;             // table rows afterwards (-1: not a table)
  };
  const failure_case cases[] = {
      {"missing file", "", 1, "Problem opening bad.irf file ", -1},
      {"blank line after the keywords", "title\nJOBT xrc\n\n0.1 0.2 0.3 0 0 0\n", 1, "Problem reading bad.irf file ", -1},
      {"lower-case keyword", "title\njobt xrc\n0.1 0.2 0.3 0 0 0\n", 1, "Problem reading bad.irf file ", -1},
      {"five parameters", "title\n0.1 0.2 0.3 0 0\n", 1, "Problem reading bad.irf file ", -1},
      {"unreadable row count", "title\nmany\n", 4, "Problem reading number of points in bad.irf file ", 0},
      {"row cut off", "title\n3\n10 0.1 0.01\n20 0.2\n", 4, "Problem reading values of HG,HL in bad.irf file ", 1},
      // Five columns read as kind 4: a row a line; with a count too large, the values are
      // no stream of whole rows either (one left over), and the rows of the lines stand.
      {"five columns", "title\n2\n10 0.1 0.01 0.02 0.01\n20 0.2 0.02 0.02 0.01\n", 4, "", 2},
      {"five columns, count too large", "title\n3\n10 0.1 0.01 0.02 0.01\n20 0.2 0.02 0.02 0.01\n", 4,
       "Problem reading values of HG,HL in bad.irf file ", 2},
      {"more rows than the table holds", rows101, 4, "Problem reading bad.irf file: more than 100 rows (101) ", 0},
      {"the full table", rows100, 4, "", 100},
      {"no rows", "title\n! none\n0 rows\n", 4, "", 0},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "bad.irf");
    if (!c.text.empty()) write_file("bad.irf", c.text);
    pv.npts_IRF = 0;
    read("bad.irf", c.ireso);
    const auto b = boxes();
    if (c.message.empty()) {
      EXPECT_TRUE(pv.Lecture_ok);
      EXPECT_TRUE(b.empty());
    } else {
      EXPECT_FALSE(pv.Lecture_ok);
      ASSERT_EQ(b.size(), 1u);
      EXPECT_NE(b[0].find(c.message), std::string::npos) << b[0];
      EXPECT_NE(b[0].find("Plotvue"), std::string::npos) << b[0];
    }
    if (c.rows >= 0) {
      EXPECT_EQ(pv.npts_IRF, c.rows);
    }
  }
  EXPECT_FLOAT_EQ(pv.X_IRESO_4(100), 100.0f);
}

TEST_F(IrfReading, Wavelengths) {
  struct wave_case {
    const char* text;
    bool ok, lecture;
    float a1, a2, ratio;
  };
  const wave_case cases[] = {
      {" 1.5406 1.5444", true, true, 1.5406f, 1.5444f, 0.5f},
      {" 1.5406 1.5406", true, true, 1.5406f, 1.5406f, 1.0f},
      {" 1.5406", true, true, 1.5406f, 1.5406f, 1.0f},
      {" 1.5406 1.5444 0.48", true, true, 1.5406f, 1.5444f, 0.48f},
      {" 1 2 3 4", false, true, 9, 9, 9},  // more than three fields: nothing read
      {"  ", false, false, 9, 9, 9},
      {" 1.54 abc", false, false, 9, 9, 9},
  };
  for (const wave_case& c : cases) {
    SCOPED_TRACE(c.text);
    pv.alpha1 = pv.alpha2 = pv.ratio_I = 9;
    pv.WAVE_logical = false;
    pvu_irf::read_wave(c.text);
    EXPECT_EQ(pv.WAVE_logical, c.ok);
    EXPECT_EQ(pv.Lecture_ok, c.lecture);
    if (!c.ok) continue;
    EXPECT_FLOAT_EQ(pv.alpha1, c.a1);
    EXPECT_FLOAT_EQ(pv.alpha2, c.a2);
    EXPECT_FLOAT_EQ(pv.ratio_I, c.ratio);
  }
}

TEST_F(IrfReading, InformationWindow) {
  pvu_irf::info_window_on = true;
  pv.scroll_name.irf = "kind1.irf";
  fs::copy_file(fixtures / "kind1.irf", dir_ / "kind1.irf");
  pv.IRESO = 1;
  pv.data_2theta = true;
  pvu_irf::read_irf_file("keep");
  const std::vector<std::string> expected = {
      " => Instrumental Resolution read from file: kind1.irf",
      " ",
      " WAVE    1.54056   1.54439   0.50000",
      " JOBT  xrc",
      " CTHM  0.79",
      " RKK  0.05",
      " ASYM     0.0200    0.0100",
      " ",
      " => The resolution function is IRESOL:   1",
      "    Input resolution parameters:",
      "   HG**2 = UINS tan2(q) + VINS*tan(q) + WINS",
      "   HL    = XINS*tan(q)  + YINS/cos(q) + ZINS",
      " ",
      "   U-inst    V-inst     W-inst     X-inst     Y-inst     Z-inst",
      " ",
      "    0.00400   -0.00500    0.00600    0.00100    0.00200    0.00300",
  };
  EXPECT_EQ(pvu_irf::irf_info_lines(), expected);
  // The window shows them, and the next reading replaces it.
  const auto shown = plotvue_test::transcript_lines_with("Instrumental Resolution read from file");
  EXPECT_EQ(shown.size(), 1u);
  const int first = pv.IRF_IRESO_window;
  EXPECT_NE(first, 0);
  pvu_irf::read_irf_file("");
  EXPECT_NE(pv.IRF_IRESO_window, first);
  pvu_irf::read_irf_file("no");
  EXPECT_EQ(plotvue_test::transcript_lines_with("Instrumental Resolution read from file").size(), 2u);

  // The width table lists its rows and ends with a blank line.
  fs::copy_file(fixtures / "kind8.irf", dir_ / "kind8.irf");
  pv.scroll_name.irf = "kind8.irf";
  pv.IRESO = 8;
  pvu_irf::read_irf_file("no");
  const auto lines = pvu_irf::irf_info_lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 2], "    100.0000      0.300000       0.060000");
  EXPECT_EQ(lines.back(), " ");
}

}  // namespace
