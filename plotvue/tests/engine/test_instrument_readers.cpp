// The instrument-layout readers (formats 2 to 8) through the dispatcher, on tiny files
// written in their fixed columns.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_box0.h"
#include "pvu_file.h"
#include "realwin_headless.h"

using plotvue_params::pv;

namespace {

// Fields of the given width, printed with the C format fmt, on one line.
std::string fields(const std::vector<double>& v, const char* fmt) {
  std::string line;
  char buf[64];
  for (double x : v) {
    std::snprintf(buf, sizeof buf, fmt, x);
    line += buf;
  }
  return line + "\n";
}

// Ten (counter, count) pairs per line, counters in 2 columns and counts in w columns.
std::string pairs(const std::vector<double>& counters, const std::vector<double>& counts, int w) {
  std::string text, line;
  char buf[64];
  for (std::size_t i = 0; i < counts.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%2.0f%*.0f", counters[i], w, counts[i]);
    line += buf;
    if (i % 10 == 9 || i + 1 == counts.size()) {
      text += line + "\n";
      line.clear();
    }
  }
  return text;
}

// Format 7's header (step 0.02, start 10, monitors 200 and 100) and its data lines of ten
// (counter 1, count 8) pairs.
const std::string head7 = "title\n" + std::string(16, ' ') + "    0.02\n" + "   10.00\n" + "   200.0   100.0\n";
const std::vector<double> ones(10, 1), eights(10, 8);

const std::string maxpoints_warning = "\"! Increase MaxPoints in \\\"Plotvue.set\\\" to plot all data points !\"";

}  // namespace

class InstrumentReaders : public plotvue_test::reading_test {
 protected:
  // Reads the text as a new file in the format, the loaded patterns dropped first.
  bool read(const std::string& text, int format) {
    pv.Npat = pv.nb_pattern_to_plot = 0;
    realwin::headless::clear_transcript();
    return reading_test::read(write_file("scan.dat", text), format);
  }
};

// Points, grid, σ and the INSTRM code of each layout.
TEST_F(InstrumentReaders, PointsGridAndSigma) {
  // Format 4's line 4: F13.0, F9.0, 1X, ten F8.3 fields each followed by a blank; the
  // start "    5000" and step "     100" take their implied decimals (5.000, 0.100).
  const std::string line4 = std::string("         1.00     2.00 ") + "    5000 " + "   2.000 " + "   3.000 " +
                            "   4.000 " + "   5.000 " + "   6.000 " + "     100 " + "   8.000 \n";
  struct {
    const char* name;
    int format;
    std::string text;
    std::vector<float> x, y, sigma;
    bool raw_sigma;
    int code;
  } cases[] = {
      {"format 2: grid line after text lines, counts over two lines", 2,
       "Silicon\n\nsecond text line\n 10.0 0.5 12.0 my sample\n 1 4 9\n 16 25\n",
       {10, 10.5, 11, 11.5, 12}, {1, 4, 9, 16, 25}, {1, 2, 3, 4, 5}, false, 0},
      {"format 2: a zero count has σ 1", 2, "1 1 3\n0 4 9\n", {1, 2, 3}, {0, 4, 9}, {1, 2, 3}, false, 0},
      {"format 2: repeat counts", 2, "1 1 4\n2*9 2*16\n", {1, 2, 3, 4}, {9, 9, 16, 16}, {3, 3, 4, 4}, false, 0},
      {"format 3: counter-weighted pairs, a zero pair gives Y = σ = 1", 3,
       " 10.0 1.0 14.0\n" + pairs({4, 1, 0, 2, 1}, {400, 9, 0, 50, 16}, 6),
       {10, 11, 12, 13, 14}, {400, 9, 1, 50, 16}, {10, 3, 1, 5, 4}, true, 1},
      {"format 4: fixed parameter line, 12 points with the last partial line", 4,
       "title\nA B C\ntext\n" + line4 + "  12\n" +
           pairs(std::vector<double>(12, 1), {1, 4, 9, 16, 25, 36, 49, 64, 81, 100, 121, 144}, 8),
       {5, 5.1f, 5.2f, 5.3f, 5.4f, 5.5f, 5.6f, 5.7f, 5.8f, 5.9f, 6, 6.1f},
       {1, 4, 9, 16, 25, 36, 49, 64, 81, 100, 121, 144},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, true, 3},
      {"format 5: counts and σ lines, a low count takes the previous one", 5,
       "20 0.1 20.4\n" + fields({100, 0, 300, 400, 500}, "%8.0f") + fields({10, 11, 12, 13, 14}, "%8.1f"),
       {20, 20.1f, 20.2f, 20.3f, 20.4f}, {100, 100, 300, 400, 500}, {10, 11, 12, 13, 14}, true, 4},
      {"format 6: no σ in the file, monitors 200/100 give f = 4", 6,
       "title\nline 2\nline 3\n" + std::string("     3 ") + "     1.000     2.000" + "    0" + "     200.0" +
           "     100.0\n" + fields({30, 1, 32}, "%10.1f") + "4 9 16\n",
       {30, 31, 32}, {4, 9, 16}, {4, 6, 8}, false, 5},
      {"format 6: σ in free format after the counts", 6,
       "title\nline 2\nline 3\n" + std::string("     3 ") + "     1.000     2.000" + "    1" + "       0.0" +
           "       0.0\n" + "        30       1.0        32\n" + "4 9 16\n 1.5 2.5\n 3.5\n",
       {30, 31, 32}, {4, 9, 16}, {1.5f, 2.5f, 3.5f}, true, 5},
      {"format 8: n = trunc((end - start)/step + 1.005), counts then σ", 8,
       "title\nline 2\n 0.0 0.4 1.0\n" + fields({10, 20, 30}, "%8.0f") + fields({1, 2, 3}, "%8.0f"),
       {0, 0.4f, 0.8f}, {10, 20, 30}, {1, 2, 3}, true, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(read(c.text, c.format)) << ::testing::PrintToString(boxes());
    ASSERT_EQ(pv.nombre_de_points(1), static_cast<int>(c.x.size()));
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      const int k = static_cast<int>(i) + 1;
      EXPECT_NEAR(pv.X(k, 1), c.x[i], 1e-4) << k;
      EXPECT_FLOAT_EQ(pv.Y(k, 1), c.y[i]) << k;
      EXPECT_FLOAT_EQ(pv.sigY(k, 1), c.sigma[i]) << k;
    }
    EXPECT_EQ(pv.raw_sigma(1), c.raw_sigma);
    EXPECT_TRUE(pv.sigma(1));
    EXPECT_EQ(pv.PN_format(1), c.code);
    EXPECT_TRUE(boxes().empty());
  }
}

// Format 2's title, and the header values the pattern tools use afterwards.
TEST_F(InstrumentReaders, HeaderValuesKept) {
  std::string counts;
  for (int i = 0; i < 2801; ++i) counts += "7\n";
  ASSERT_TRUE(read("text\n10.0 0.05 150.0 my  sample\n" + counts, 2));
  EXPECT_EQ(pv.nombre_de_points(1), 2801);
  EXPECT_EQ(pv.legend_main.text, "my  sample");
  EXPECT_FLOAT_EQ(pv.THmin, 10.0f);
  EXPECT_FLOAT_EQ(pv.step, 0.05f);
  EXPECT_FLOAT_EQ(pv.THmax, 150.0f);
  EXPECT_NEAR(pv.X(2801, 1), 150.0f, 1e-3);

  // The mean counter number is that of this file alone.
  pv.nb_det_moy = 50.0f;
  ASSERT_TRUE(read("1 1 3\n" + pairs({2, 4, 6}, {10, 10, 10}, 6), 3));
  EXPECT_FLOAT_EQ(pv.nb_det_moy, 4.0f);
  // Format 7: start, step and monitors on their own lines; f = 2 from the monitors, the
  // line before the -1000 marker is not used.
  pv.nb_det_moy = 50.0f;
  // Step and start without a decimal point take three implied decimals (F8.3).
  const std::string implied = "title\n" + std::string(16, ' ') + "      20\n" + "   10000\n" + "   200.0   100.0\n";
  ASSERT_TRUE(read(implied + pairs(ones, eights, 6) + pairs(ones, eights, 6) + pairs(ones, eights, 6) +
                       pairs({1}, {-1000}, 6),
                   7));
  EXPECT_EQ(pv.nombre_de_points(1), 20);
  EXPECT_FLOAT_EQ(pv.X(20, 1), 10.38f);
  EXPECT_FLOAT_EQ(pv.sigY(1, 1), 4.0f);
  EXPECT_FLOAT_EQ(pv.nb_det_moy, 1.0f);
  EXPECT_EQ(pv.PN_format(1), 6);
}

// Failures: the box, its caption, and the pattern taken back.
TEST_F(InstrumentReaders, Failures) {
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "text line\n";
  struct {
    const char* name;
    int format;
    std::string text;
    std::string box;
  } cases[] = {
      {"format 2, 15 text lines", 2, fifteen + "10 1 20\n",
       "\" Error reading the \\\"2Theta_min step 2Theta_max\\\" line\" title=\"ERROR in file "},
      {"start after end", 3, "20 1 10\n 1   5\n", "\"! THmin <= THmax !\" title="},
      {"one point", 2, "10 1 10.2\n5\n", "\"! Problem with THmin, step & THmax !\" title="},
      {"zero step", 3, "10 0 20\n 1   5\n", "\"! Problem with THmin, step & THmax !\" title="},
      {"format 4 start beyond 180", 4,
       "t\nt\nt\n" + std::string(23, ' ') + " 200.000    1.000\n   2\n" + pairs({1, 1}, {5, 5}, 8),
       "\"! Erroneous format: THmin > 180.00 !\" title="},
      {"format 7 marker in the second data line", 7, head7 + pairs(ones, eights, 6) + pairs({1}, {-1000}, 6),
       "\"! Erroneous format: no data before the -1000 end line !\" title="},
      {"a count that is no number", 8, "t\nt\n0 1 2\n     abc      20      30\n",
       "\"Error reading the counts\" title=\"ERROR in file "},
      {"a repeat count past an int's range", 2, "1 1 4\n2*9 2222222223*16\n",
       "\"Error reading the counts\" title=\"ERROR in file "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(read(c.text, c.format));
    EXPECT_EQ(pv.Npat, 0);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NE(b[0].find(c.box), std::string::npos) << b[0];
  }
}

// A file shorter than its grid keeps the points it holds and says so; more points than
// MaxPoints are cut after one warning; format 7 without its end line reads to the end.
TEST_F(InstrumentReaders, ShortFilesAndCapacity) {
  struct {
    const char* name;
    int format;
    std::string text;
    int max_points, n;
    std::string box;
  } cases[] = {
      {"format 2 ends after 3 of 5 counts", 2, "1 1 5\n1 2 3\n", 100, 3,
       "scan.dat file ends after 3 of its 5 points !\""},
      {"format 3 ends inside its pairs", 3, "1 1 12\n" + pairs(ones, eights, 6), 100, 10, "ends after 10 of its 12"},
      {"format 8 σ block short of a line", 8,
       "t\nt\n1 1 12\n" + fields(eights, "%8.0f") + fields({5, 6}, "%8.0f") + fields(ones, "%8.0f"), 100, 10,
       "ends after 10 of its 12"},
      {"format 7 without end line", 7, head7 + pairs(ones, eights, 6) + pairs(ones, eights, 6) + pairs(ones, eights, 6),
       100, 20, "has no -1000 end line"},
      {"format 2 beyond MaxPoints", 2, "1 1 8\n1 2 3 4 5 6 7 8\n", 5, 5, maxpoints_warning},
      {"format 7 beyond MaxPoints", 7, head7 + pairs(ones, eights, 6) + pairs(ones, eights, 6) + pairs(ones, eights, 6),
       20, 20, maxpoints_warning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.MaxPoints = c.max_points;
    plotvue_params::allocate_arrays();
    plotvue_params::allocate_sigma_arrays();
    ASSERT_TRUE(read(c.text, c.format));
    EXPECT_EQ(pv.nombre_de_points(1), c.n);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NE(b[0].find(c.box), std::string::npos) << b[0];
  }
}

// Format 10: the answer to the data-type question decides whether the counts are brought
// to the mean counting time.
TEST_F(InstrumentReaders, VariableCountingTime) {
  namespace hl = realwin::headless;
  const std::string head = "l1\nl2\nl3\nl4\n10 1 12\n";
  const std::string data = head + "     1        10     2        10     1        10\n";
  struct {
    const char* name;
    bool command_line;
    int answer;  // the dialog's result: OK on "normalised data" (1), OK on "raw" (0), Cancel (-1)
    std::string text;
    bool ok;
    std::vector<float> y;
    std::string box;
  } cases[] = {
      {"command line: normalised", true, 1, data, true, {40.0f / 3, 20.0f / 3, 40.0f / 3}, ""},
      {"normalised data", false, 1, data, true, {40.0f / 3, 20.0f / 3, 40.0f / 3}, ""},
      {"raw un-normalised data", false, 0, data, true, {10, 10, 10}, ""},
      {"cancelled: silent", false, -1, data, false, {}, ""},
      {"zero time", true, 1, head + "     1        10     0        10     1        10\n", false, {},
       "message_box \" ! Zero time at     2point !\" title=\"\""},
      {"raw data need no times", false, 0, head + "     1        10     0        10     1        10\n", true,
       {10, 10, 10}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.run_Plotvue_by_command_line = c.command_line;
    pvu_box0::reset_format_dialogs();
    if (!c.command_line) {
      if (c.answer < 0) hl::script().dialog(realwin::id_cancel, {});
      else if (c.answer == 0) hl::script().dialog(realwin::id_ok, {hl::set_value(2, 1)});
      else hl::script().dialog(realwin::id_ok, {});
    }
    EXPECT_EQ(read(c.text, 10), c.ok);
    if (c.ok) {
      ASSERT_EQ(pv.nombre_de_points(1), 3);
      for (int i = 1; i <= 3; ++i) {
        EXPECT_FLOAT_EQ(pv.Y(i, 1), c.y[static_cast<std::size_t>(i - 1)]) << i;
        EXPECT_FLOAT_EQ(pv.sigY(i, 1), std::sqrt(c.y[static_cast<std::size_t>(i - 1)])) << i;
      }
      EXPECT_EQ(pv.PN_format(1), 11);
    }
    const auto b = boxes();
    if (c.box.empty()) {
      EXPECT_TRUE(b.empty()) << ::testing::PrintToString(b);
    } else {
      ASSERT_EQ(b.size(), 1u);
      EXPECT_NE(b[0].find(c.box), std::string::npos) << b[0];
    }
  }
}

// Same count, X and Y as xylib (type riet7) on the fixtures of
// tools/make_plotvue_instrm_fixtures.sh; format 8's σ are the file's second block.
TEST_F(InstrumentReaders, SameCountXAndYAsXylib) {
  const std::string dir = std::string(PLOTVUE_DATA) + "/readers/";
  for (const auto& [file, format] : {std::pair{"instrm0", 2}, std::pair{"instrm8", 8}}) {
    SCOPED_TRACE(file);
    pv.Npat = pv.nb_pattern_to_plot = 0;
    ASSERT_TRUE(reading_test::read(dir + file + ".dat", format));
    std::ifstream in(dir + file + ".xyconv");
    std::vector<double> x, y;
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream s(line);
      double a, b;
      if (s >> a >> b) x.push_back(a), y.push_back(b);
    }
    ASSERT_EQ(pv.nombre_de_points(1), static_cast<int>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) {
      const int k = static_cast<int>(i) + 1;
      EXPECT_NEAR(pv.X(k, 1), x[i], 1e-5 * std::fabs(x[i])) << k;
      EXPECT_NEAR(pv.Y(k, 1), y[i], 1e-5 * std::fabs(y[i])) << k;
      if (format == 8) {
        EXPECT_FLOAT_EQ(pv.sigY(k, 1), std::floor(std::sqrt(y[i]) + 0.5)) << k;
      }
    }
    if (format == 2) {
      EXPECT_EQ(pv.legend_main.text, "silicon 111 region");
    }
  }
  EXPECT_TRUE(boxes().empty());
}

// Format 14: the banks replace the loaded patterns, each with its own σ column; each bank's
// own BANK line decides its binning, RALF counts are divided by the bin width (the last
// point by the last width); a "fac_y" heading line sets the factor.
TEST_F(InstrumentReaders, MultiBankTimeOfFlight) {
  const std::string file = "title\n# comment\nBANK 1 3 3 CONST 1000 10 0 0 FXYE\n1000 1 0.1\n1010 2 0.2\n1020 3 0.3\n"
                           "BANK 2 3 3 RALF 2000 20 2000 0.001 FXYE\n2000 4 0.5\n2020 4 0.5\n2060 8 1\n";
  pv.Npat = pv.nb_pattern_to_plot = 0;
  write_file("a.xy", "10 1\n11 2\n");
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(reading_test::read("a.xy", 1));
  ASSERT_EQ(pv.Npat, 3);
  realwin::headless::clear_transcript();
  ASSERT_TRUE(reading_test::read(write_file("tof.dat", file), 14));
  EXPECT_EQ(pv.Npat, 2);
  EXPECT_EQ(pv.nb_pattern_to_plot, 2);
  EXPECT_TRUE(pv.data_tof);
  EXPECT_FALSE(pv.data_2theta);
  struct {
    int bank, point;
    float x, y, sigma;
  } points[] = {
      {1, 1, 1000, 1000, 100}, {1, 3, 1020, 3000, 300},             // CONST: × 1000 only
      {2, 1, 2000, 200, 25},   {2, 2, 2020, 100, 12.5f}, {2, 3, 2060, 200, 25},  // RALF: / 20, / 40, / 40
  };
  for (const auto& q : points) {
    SCOPED_TRACE(q.bank * 10 + q.point);
    EXPECT_FLOAT_EQ(pv.X(q.point, q.bank), q.x);
    EXPECT_FLOAT_EQ(pv.Y(q.point, q.bank), q.y);
    EXPECT_FLOAT_EQ(pv.sigY(q.point, q.bank), q.sigma);
  }
  for (int b = 1; b <= 2; ++b) {
    EXPECT_EQ(pv.nombre_de_points(b), 3);
    EXPECT_EQ(pv.PN_format(b), 14);
    EXPECT_TRUE(pv.sigma(b) && pv.raw_sigma(b));
    EXPECT_EQ(pv.data_file(b).title, "BANK_" + std::to_string(b));
  }
  EXPECT_TRUE(boxes().empty());

  // No bank: refused, the loaded patterns kept.
  EXPECT_FALSE(reading_test::read(write_file("none.dat", "title\n1 2 3\n"), 14));
  EXPECT_EQ(pv.Npat, 2);

  // fac_y, and more banks than patterns: the banks that fit, with a message naming the key.
  realwin::headless::clear_transcript();
  std::string many = "title\nfac_y 10\n";
  for (int b = 1; b <= pv.MaxCourbes + 1; ++b) many += "BANK " + std::to_string(b) + "\n5 2 1\n6 2 1\n";
  ASSERT_TRUE(reading_test::read(write_file("many.dat", many), 14));
  EXPECT_EQ(pv.Npat, pv.MaxCourbes);
  EXPECT_FLOAT_EQ(pv.Y(1, pv.MaxCourbes), 20.0f);
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NE(b[0].find("banks than Max_Patterns = " + std::to_string(pv.MaxCourbes) + " in Plotvue.set"),
            std::string::npos)
      << b[0];
}

// Laboratory scans of one pattern: M4A/M6A (format 54, the start from the header by the
// point count) and K3P (format 55, angles in centidegrees).
TEST_F(InstrumentReaders, LaboratoryScans) {
  auto m4a = [](int lines, const std::string& line6, const std::string& line7) {
    std::string t = "M4A silicon\nl2\nl3\nl4\nl5\n" + line6 + "\n" + line7 + "\n";
    for (int k = 0; k < lines; ++k) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%3d", k + 1);
      t += buf + fields({1, 4, 9, 16, 25, 36, 49, 64}, "%9.0f");
    }
    return t;
  };
  const std::string k3p_head = "K3P run\nFILE k3p.dat\n1\n2\n3\n4\n5\n6\n";
  struct {
    const char* name;
    int format;
    std::string text;
    int n;
    float x1, step, y2;
  } cases[] = {
      {"format 54, 400 points: start (v + 343 - 22300) centidegrees", 54,
       m4a(50, "l6", std::string(18, ' ') + "  22000"), 400, 0.43f, 0.2f, 4},
      {"format 54, 800 points: start after DETEC. MOVE", 54, m4a(100, "x DETEC. MOVE    1000", "l7"), 800, 10.0f,
       0.1f, 4},
      {"format 55", 55, k3p_head + "1000 1 2 3 50\n1005 1 2 3 60\n1010 1 2 3 70\n", 3, 10.0f, 0.05f, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(read(c.text, c.format)) << ::testing::PrintToString(boxes());
    ASSERT_EQ(pv.nombre_de_points(1), c.n);
    EXPECT_NEAR(pv.X(1, 1), c.x1, 1e-5);
    EXPECT_NEAR(pv.X(c.n, 1), c.x1 + (c.n - 1) * c.step, 1e-3);
    EXPECT_NEAR(pv.step, c.step, 1e-6);
    EXPECT_FLOAT_EQ(pv.Y(2, 1), c.y2);
    EXPECT_FLOAT_EQ(pv.sigY(2, 1), std::sqrt(c.y2));
    EXPECT_TRUE(boxes().empty());
  }
  EXPECT_EQ(pv.THmax, 10.1f);
  ASSERT_TRUE(read(m4a(50, "l6", std::string(18, ' ') + "  22000"), 54));
  EXPECT_EQ(pv.legend_main.text, "M4A silicon");

  struct {
    const char* name;
    int format;
    std::string text;
    bool ok;
    int n;
    std::string box;
  } refusals[] = {
      {"format 54 of 8 points", 54, m4a(1, "l6", "l7"), false, 0,
       "\"! Erroneous format: 8 points (400 or 800 expected) !\""},
      {"format 54 without DETEC. MOVE", 54, m4a(100, "l6", "l7"), false, 0,
       "\"! Erroneous format: no scan start in the header !\""},
      {"format 55 without FILE line", 55, "K3P\n1000 1 2 3 50\n", false, 0,
       "\"=> Erroneous format !\" title=\"K3P data\""},
      {"format 55 record that is no number", 55, k3p_head + "1000 1 2 3 x\n", false, 0, "\"! Problem !\""},
      {"format 55 beyond MaxPoints", 55, k3p_head + "1000 1 2 3 50\n1005 1 2 3 60\n1010 1 2 3 70\n", true, 2,
       maxpoints_warning},
      {"format 54 beyond MaxPoints", 54, m4a(50, "l6", std::string(18, ' ') + "  22000"), true, 2,
       maxpoints_warning},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    pv.MaxPoints = c.ok ? 2 : pv.MaxPoints;
    EXPECT_EQ(read(c.text, c.format), c.ok);
    if (c.ok) {
      EXPECT_EQ(pv.nombre_de_points(1), c.n);
    }
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NE(b[0].find(c.box), std::string::npos) << b[0];
  }
}
