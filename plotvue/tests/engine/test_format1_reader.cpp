// The free-format reader (format 1) through the dispatcher, against xylib's xyconv and
// gfortran's list-directed input (fixtures of tools/make_plotvue_reader_fixtures.sh),
// and on tiny files for its layouts and limits.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_file.h"
#include "pvu_ini.h"
#include "realwin_headless.h"

using plotvue_params::pv;

namespace {

const std::string data_dir = std::string(PLOTVUE_DATA) + "/readers/";

struct xy {
  std::vector<double> x, y, sigma;  // sigma: the third column where the reference has one
};

// The X Y [σ] lines of a reference file ("#" lines skipped).
xy reference(const std::string& name) {
  std::ifstream in(data_dir + name);
  xy r;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    double a, b;
    if (!(s >> a >> b)) continue;
    r.x.push_back(a), r.y.push_back(b);
    double c;
    if (s >> c) r.sigma.push_back(c);
  }
  return r;
}

}  // namespace

class Format1 : public plotvue_test::reading_test {
 protected:
  void expect_pattern(int p, const xy& r) {
    ASSERT_EQ(pv.nombre_de_points(p), static_cast<int>(r.x.size()));
    for (std::size_t i = 0; i < r.x.size(); ++i) {
      const int k = static_cast<int>(i) + 1;
      EXPECT_FLOAT_EQ(pv.X(k, p), static_cast<float>(r.x[i])) << k;
      EXPECT_FLOAT_EQ(pv.Y(k, p), static_cast<float>(r.y[i])) << k;
      if (!r.sigma.empty()) {
        EXPECT_FLOAT_EQ(pv.sigY(k, p), static_cast<float>(r.sigma[i])) << k;
      }
    }
  }
};

// Same count, X, Y (and σ where the file has them) as xylib on the text and ChiPLOT
// fixtures and the refinement example.
TEST_F(Format1, SameCountXAndYAsXylib) {
  struct {
    std::string file, reference;
    bool sigma_read;
  } cases[] = {
      {data_dir + "two_columns.xy", "two_columns.xyconv", false},
      {data_dir + "three_columns.xye", "three_columns.xyconv", true},
      {data_dir + "scan.chi", "scan_chi.xyconv", false},
      {std::string(EXAMPLES_DIR) + "/../corundum/corundum.dat", "corundum.xyconv", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    pv.Npat = pv.nb_pattern_to_plot = 0;
    ASSERT_TRUE(read(c.file));
    expect_pattern(1, reference(c.reference));
    EXPECT_EQ(pv.raw_sigma(1), c.sigma_read);
  }
  EXPECT_EQ(pv.nombre_de_points(1), 2801);
  EXPECT_FLOAT_EQ(pv.sigY(1, 1), 14.35f);    // corundum's σ column
  EXPECT_FLOAT_EQ(pv.sigY(2801, 1), pv.tmp_sigY(2801));
  EXPECT_TRUE(boxes().empty());
}

// The bundled example: 5001 points from 20 to 120 degrees, its strongest line silicon's
// 111 reflection for Cu K-alpha1.
TEST_F(Format1, ExamplePatternOfSilicon) {
  ASSERT_TRUE(read(std::string(EXAMPLES_DIR) + "/si_cu.xy"));
  const int n = pv.nombre_de_points(1);
  ASSERT_EQ(n, 5001);
  EXPECT_FLOAT_EQ(pv.X(1, 1), 20.0f);
  EXPECT_FLOAT_EQ(pv.X(n, 1), 120.0f);
  int top = 1;
  for (int i = 1; i <= n; ++i)
    if (pv.Y(i, 1) > pv.Y(top, 1)) top = i;
  const double d111 = 5.43102 / std::sqrt(3.0);
  const double tth = 2.0 * std::asin(1.540598 / (2.0 * d111)) * 180.0 / std::acos(-1.0);
  EXPECT_NEAR(pv.X(top, 1), tth, 0.011);
  EXPECT_FLOAT_EQ(pv.sigY(top, 1), std::sqrt(pv.Y(top, 1)));
  EXPECT_EQ(pv.legend_X.text, "2 Theta (deg.)");
  EXPECT_EQ(pv.data_file(1).title, "si_cu.xy");
}

// A short record continues on the next lines, a long one is cut, as gfortran reads them.
TEST_F(Format1, ShortRecordsContinueAsGfortranReads) {
  ASSERT_TRUE(read(data_dir + "short_records.xy"));
  expect_pattern(1, reference("short_records.gfortran"));
}

TEST_F(Format1, LayoutsAndPointRules) {
  struct {
    const char* name;
    const char* file;
    const char* text;
    int points;
    std::vector<float> x, y, sigma;  // first points
    int pn_format;
  } cases[] = {
      {"X Y with sigma = sqrt(Y)", "a.xy", "10.00 120\n10.01 130\n10.02 0\n", 3, {10, 10.01f, 10.02f},
       {120, 130, 0}, {std::sqrt(120.0f), std::sqrt(130.0f), 1.0f}, 10},
      {"read sigma at or below 1e-5 becomes 1", "a.xye", "10 4 0\n11 9 0.00001\n12 16 2.5\n", 3, {10, 11, 12},
       {4, 9, 16}, {1, 1, 2.5f}, 10},
      {"a repeated X is dropped", "a.xy", "10.000000 5\n10.0000005 7\n10.1 9\n", 2, {10, 10.1f}, {5, 9}, {}, 10},
      {"one column counts", "a.dat", "5\n6\n7\n", 3, {1, 2, 3}, {5, 6, 7}, {}, 0},
      {"title over ten hyphens", "a.xy", "My scan\n----------\n1 2\n3 4\n", 2, {1, 3}, {2, 4}, {}, 10},
      {"XYDATA heading and its ! lines", "a.dat", "XYDATA\nINTER 1 1 0 0\nT\nA\nB\nC\n! one\n! two\n20 5 2\n21 6 2\n", 2,
       {20, 21}, {5, 6}, {2, 2}, 10},
      {"GENERAL .int skips two lines", "a.int", "GENERAL\nX Y\n30 3\n31 4\n", 2, {30, 31}, {3, 4}, {}, 10},
      {"IGOR .int up to END", "", "", 3, {10, 10.02f, 10.04f}, {120, 130, 0}, {std::sqrt(120.0f), std::sqrt(130.0f), 1.0f}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.Npat = pv.nb_pattern_to_plot = 0;
    pv.PN_format(1) = 0;
    const std::string path = *c.file ? write_file(c.file, c.text) : data_dir + "igor.int";
    ASSERT_TRUE(read(path));
    ASSERT_EQ(pv.nombre_de_points(1), c.points);
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      EXPECT_FLOAT_EQ(pv.X(static_cast<int>(i) + 1, 1), c.x[i]) << i;
      EXPECT_FLOAT_EQ(pv.Y(static_cast<int>(i) + 1, 1), c.y[i]) << i;
    }
    for (std::size_t i = 0; i < c.sigma.size(); ++i) EXPECT_FLOAT_EQ(pv.sigY(static_cast<int>(i) + 1, 1), c.sigma[i]) << i;
    EXPECT_EQ(pv.PN_format(1), c.pn_format);
  }
  EXPECT_TRUE(boxes().empty());
}

// Refused files: the message names the fault, the pattern count is taken back.
TEST_F(Format1, RefusedFiles) {
  struct {
    const char* name;
    const char* file;
    const char* text;
    const char* box;
  } cases[] = {
      {"plain title of three words", "a.xy", "Silicon at room\n10 1\n", "\"Error reading X, Y and sigmas data\""},
      {"plain title of one word", "a.xy", "Silicon\n10 1\n", "\"Error reading X and Y data\""},
      {"letters in a later Y", "a.xy", "10 1\n11 x\n", "\"Error reading X and Y data\""},
      {"a Y no 32-bit real holds", "a.xy", "10 5\n11 1e999\n12 7\n", "\"Error reading X and Y data\""},
      {"an X beyond the 32-bit range", "a.xy", "10 5\n1e39 6\n", "\"Error reading X and Y data\""},
      {"a NaN in a later line", "a.xy", "10 5\n11 NaN\n", "\"Error reading X and Y data\""},
      {"a comment line inside the data", "a.xy", "1 2\n! note\n3 4\n", "\"Error reading X and Y data\""},
      {"letters in a one-column file", "a.dat", "5\nabc\n", "\"Error reading Y data\""},
      {"comments only", "a.xy", "! nothing\n# here\n", "\"! No data read from the "},
      {"empty file", "a.xy", "", "\"! No data read from the "},
      {"XYDATA heading without data", "a.dat", "XYDATA\nINTER 1 1 0 0\nT\nA\nB\nC\n", "\"! No data read from the "},
      {".chi duplicate X", "a.chi", "t\nx\ny\n3\n1 5\n1 6\n2 7\n",
       "\"!! Continuous points have same X =      1.00000 values !!\" title=\"Plotvue:\""},
      {".chi count unreadable", "a.chi", "t\nx\ny\nmany\n1 5\n", "\" ! Error reading the number of points (line 4) !\""},
      {".chi without data", "a.chi", "t\nx\ny\n3\n", "\"! No data read from the "},
      {"-NaN field", "a.xy", "10 -NaN\n", "\" ==> Error reading: string  2 is -NaN !!\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.Npat = pv.nb_pattern_to_plot = 1;
    pv.nombre_de_points(2) = 77;  // a stale count in the slot
    realwin::headless::clear_transcript();
    EXPECT_FALSE(read(write_file(c.file, c.text)));
    EXPECT_EQ(pv.Npat, 1);
    EXPECT_EQ(pv.nb_pattern_to_plot, 1);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(c.box), std::string::npos) << shown[0];
  }
}

// The capacity: a file of MaxPoints points reads whole without a warning; one more
// point keeps MaxPoints and warns once, in every layout.
TEST_F(Format1, MaxPointsIsTheCapacity) {
  pv.MaxPoints = 5;
  plotvue_params::allocate_arrays();
  plotvue_params::allocate_sigma_arrays();
  const std::string warning = "\"! Increase MaxPoints in \\\"Plotvue.set\\\" to plot all data points !\"";
  struct {
    const char* name;
    const char* file;
    const char* text;
    int warnings;
  } cases[] = {
      {"exactly five", "a.xy", "1 1\n2 2\n3 3\n4 4\n5 5\n", 0},
      {"seven", "a.xy", "1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\n", 1},
      {"seven in five columns", "m.xy", "1 1 1 1 1\n2 2 2 2 2\n3 3 3 3 3\n4 4 4 4 4\n5 5 5 5 5\n6 6 6 6 6\n7 7 7 7 7\n", 1},
      {".chi announcing nine", "a.chi", "t\nx\ny\n9\n1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\n8 8\n9 9\n", 1},
      {"IGOR of seven", "a.int", "IGOR\nx\nBEGIN\n1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\nEND\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.Npat = pv.nb_pattern_to_plot = 0;
    realwin::headless::clear_transcript();
    ASSERT_TRUE(read(write_file(c.file, c.text)));
    EXPECT_EQ(pv.nombre_de_points(1), 5);
    EXPECT_FLOAT_EQ(pv.X(5, 1), 5.0f);
    EXPECT_EQ(plotvue_test::transcript_lines_with(warning).size(), static_cast<std::size_t>(c.warnings));
  }
}

// Several Y columns replace the loaded patterns from pattern 1 on.
TEST_F(Format1, SeveralYColumnsBecomePatterns) {
  ASSERT_TRUE(read(write_file("a.xy", "10 1\n11 2\n")));
  ASSERT_TRUE(read(write_file("b.xy", "10 1\n11 2\n")));
  // A read error on a later line leaves the loaded patterns as they were.
  EXPECT_FALSE(read(write_file("bad5.xy", "20 1 2 3 4\n21 5 6 7 8\n22 x 1 1 1\n")));
  EXPECT_EQ(pv.Npat, 2);
  EXPECT_FLOAT_EQ(pv.X(1, 1), 10.0f);
  EXPECT_FLOAT_EQ(pv.Y(2, 2), 2.0f);
  EXPECT_EQ(pv.nombre_de_points(1), 2);
  ASSERT_TRUE(read(write_file("five.xy", "20 1 2 3 4\n21 5 6 7 8\n22 9 10 11 12\n")));
  EXPECT_EQ(pv.Npat, 4);
  EXPECT_EQ(pv.nb_pattern_to_plot, 4);
  EXPECT_TRUE(pv.file_.multicolonnes);
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(pv.nombre_de_points(p), 3);
    EXPECT_FLOAT_EQ(pv.X(3, p), 22.0f);
    EXPECT_FLOAT_EQ(pv.Y(2, p), 4.0f + static_cast<float>(p));
    EXPECT_EQ(pv.data_file(p).title, "column  " + std::to_string(p + 1));
    EXPECT_FALSE(pv.sigma(p));
  }
  EXPECT_EQ(pv.nb_item, 10);
  // More Y columns than patterns: only MaxCourbes are read.
  pv.Npat = pv.nb_pattern_to_plot = 0;
  std::string wide;
  for (int i = 1; i <= 2; ++i) {
    wide += std::to_string(i);
    for (int k = 0; k < pv.MaxCourbes + 5; ++k) wide += " " + std::to_string(k);
    wide += "\n";
  }
  ASSERT_TRUE(read(write_file("wide.xy", wide)));
  EXPECT_EQ(pv.Npat, pv.MaxCourbes);
  EXPECT_FLOAT_EQ(pv.Y(1, pv.MaxCourbes), static_cast<float>(pv.MaxCourbes - 1));
}

// A first X above 180 in the first file marks time-of-flight data; constant-wavelength
// data then cannot join them.
TEST_F(Format1, TimeOfFlightAndMixing) {
  ASSERT_TRUE(read(data_dir + "tof_bank.xye"));
  EXPECT_TRUE(pv.data_tof);
  EXPECT_FALSE(pv.data_2theta);
  EXPECT_EQ(pv.legend_X.text, "t.o.f. (microsec.)");
  pv.log_file = true;
  pv.log_file_name = "plotvue.log";
  const std::string cw = write_file("cw.xy", "20.0 5\n20.1 6\n");
  EXPECT_FALSE(read(cw));
  EXPECT_EQ(pv.Npat, 1);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("\"! Constant wavelength data cannot be mixed with time of flight data !\" title=\""),
            std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("cw.xy\""), std::string::npos) << shown[0];
  EXPECT_NE(read_file("plotvue.log").find(
                " => ! Problem: constant wavelength data cannot be mixed with time of flight data !\n \n"),
            std::string::npos);
  // A file of several Y columns is refused before it replaces the loaded patterns.
  EXPECT_FALSE(read(write_file("cw5.xy", "20 1 2 3 4\n21 5 6 7 8\n")));
  EXPECT_EQ(pv.Npat, 1);
  EXPECT_FLOAT_EQ(pv.X(1, 1), 1000.0f);
  EXPECT_FLOAT_EQ(pv.Y(1, 1), 40.0f);
  EXPECT_FALSE(pv.file_.multicolonnes);
  // The other way round: time-of-flight data after constant-wavelength data.
  pv = plotvue_params::state_type{};
  start_plotvue();
  pv.run_Plotvue_by_command_line = true;
  ASSERT_TRUE(read(cw));
  EXPECT_FALSE(read(data_dir + "tof_bank.xye"));
  EXPECT_FALSE(pv.data_tof);
}
