// Multi-detector files (formats 51 to 53) through the dispatcher: every detector a pattern,
// the loaded patterns replaced, the arrays enlarged where they are too small.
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

// A K2R file: twelve header lines (line 5 the shifts), then the records.
std::string k2r(const std::string& line2, const std::string& shifts, const std::vector<std::vector<double>>& records) {
  std::string t = "K2R scan\n" + line2 + "\nline 3\nefficiencies\n" + shifts + "\n";
  for (int l = 6; l <= 12; ++l) t += "header line " + std::to_string(l) + "\n";
  char buf[32];
  for (const auto& r : records) {
    for (double v : r) {
      std::snprintf(buf, sizeof buf, " %g", v);
      t += buf;
    }
    t += "\n";
  }
  return t;
}

std::string numbers(int count, double first, double by) {
  std::string t;
  char buf[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(buf, sizeof buf, " %g", first + by * i);
    t += buf;
  }
  return t;
}

// One record of 2θ, the counts of each counter (counter j: base + j) and one value more.
std::vector<double> record(double two_theta, int counters, double base) {
  std::vector<double> r{two_theta};
  for (int j = 1; j <= counters; ++j) r.push_back(base + j);
  r.push_back(0);
  return r;
}

// An HRSPX step: the two values and seven block angles, then 70 counts (step·100 + j).
std::string spx_step(int step, const std::vector<double>& blocks) {
  std::string t = " 1 0.5";
  char buf[32];
  for (double a : blocks) {
    std::snprintf(buf, sizeof buf, " %g", a);
    t += buf;
  }
  t += "\n";
  for (int j = 1; j <= 70; ++j) t += " " + std::to_string(100 * step + j) + (j % 10 == 0 ? "\n" : "");
  return t;
}

const std::string spx_head = "1\n2\n3\n4\n5\n6\n7\n";

}  // namespace

class MultiDetectorReaders : public plotvue_test::reading_test {
 protected:
  // Reads the text after two loaded patterns.
  bool read_text(const std::string& name, const std::string& text, int format) {
    pv.Npat = pv.nb_pattern_to_plot = 0;
    write_file("a.xy", "10 1\n11 2\n");
    EXPECT_TRUE(read("a.xy"));
    EXPECT_TRUE(read("a.xy"));
    realwin::headless::clear_transcript();
    return read(write_file(name, text), format);
  }
};

// Format 51: 15 words on the first line give 9 analysers; comment lines are skipped.
TEST_F(MultiDetectorReaders, Analysers) {
  const std::string text = " 10.00 1 0.5 2" + numbers(9, 100, 1) + " 7 8\n# a comment\n 10.05 1 0.5 2" +
                           numbers(9, 200, 1) + " 7 8\n";
  ASSERT_TRUE(read_text("esrf.dat", text, 51)) << boxes_text();
  EXPECT_EQ(pv.Npat, 9);
  EXPECT_EQ(pv.nb_pattern_to_plot, 9);
  EXPECT_TRUE(pv.file_.ESRF_multi_anal);
  for (int j = 1; j <= 9; ++j) {
    SCOPED_TRACE(j);
    ASSERT_EQ(pv.nombre_de_points(j), 2);
    EXPECT_FLOAT_EQ(pv.X(1, j), 10.0f);
    EXPECT_FLOAT_EQ(pv.X(2, j), 10.05f);
    EXPECT_FLOAT_EQ(pv.Y(1, j), 99.0f + j);
    EXPECT_FLOAT_EQ(pv.Y(2, j), 199.0f + j);
    EXPECT_FALSE(pv.sigma(j));
    EXPECT_EQ(pv.data_file(j).title, "analyser_" + std::to_string(j));
  }

  // More analysers than Max_Patterns (15 without a settings file): the first ones read,
  // with a box naming the settings key.
  const int many = pv.MaxCourbes + 2;
  ASSERT_TRUE(read_text("many.dat", " 10.00 1 0.5 2" + numbers(many, 100, 1) + " 7 8\n", 51)) << boxes_text();
  ASSERT_EQ(pv.Npat, 15);
  EXPECT_FLOAT_EQ(pv.Y(1, 15), 114.0f);
  EXPECT_NE(boxes_text().find("file holds more detectors than Max_Patterns = 15 in Plotvue.set: the first 15 are "
                              "read !"),
            std::string::npos)
      << boxes_text();
}

// Format 52: 50 shifts, or 20 when the line holds 20; X = 2θ - shift; the data end at a
// lower 2θ (not stored, but counted in the header points).
TEST_F(MultiDetectorReaders, K2rCounters) {
  struct {
    const char* name;
    std::string shifts;
    int counters;
  } cases[] = {{"50 counters", "0 0.5" + numbers(48, 1, 0.5), 50}, {"20 counters", "0 0.5" + numbers(18, 1, 0.5), 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = c.counters;
    const std::string text = k2r("wavelength lambda :: 2.4526", c.shifts,
                                 {record(10, n, 100), record(10.1, n, 200), record(10.2, n, 300), record(5, n, 400),
                                  record(10.3, n, 500)});
    ASSERT_TRUE(read_text("k2r.dat", text, 52)) << boxes_text();
    EXPECT_EQ(pv.Npat, n);
    EXPECT_EQ(pv.nb_pattern_to_plot, n);
    EXPECT_GE(pv.MaxCourbes, 50);
    EXPECT_TRUE(pv.file_.NK2R);
    EXPECT_EQ(pv.npts, 4);
    EXPECT_FLOAT_EQ(pv.alpha1, 2.4526f);
    for (int j : {1, 2, n}) {
      SCOPED_TRACE(j);
      ASSERT_EQ(pv.nombre_de_points(j), 3);
      const float shift = j == 1 ? 0.0f : 0.5f * static_cast<float>(j - 1);
      EXPECT_NEAR(pv.X(1, j), 10.0f - shift, 1e-5f);
      EXPECT_NEAR(pv.X(3, j), 10.2f - shift, 1e-5f);
      EXPECT_FLOAT_EQ(pv.Y(2, j), 200.0f + j);
      EXPECT_FALSE(pv.sigma(j));
      EXPECT_EQ(pv.data_file(j).title, "counter_" + std::to_string(j));
    }
  }
}

// Format 53: block b's ten detectors at its angle + 0, 2, ..., 18 degrees; the arrays grow
// to 75 patterns when fewer; a count record that cannot be read passes its step over.
TEST_F(MultiDetectorReaders, SpxDetectors) {
  const std::vector<double> blocks{20, 40, 60, 80, 100, 120, 140};
  ASSERT_LT(pv.MaxCourbes, 70);
  std::string bad = spx_step(2, {21, 41, 61, 81, 101, 121, 141});
  bad.replace(bad.find(" 270"), 4, " x70");  // in the last line of the step's counts
  const std::string text = spx_head + spx_step(1, blocks) + bad + spx_step(3, {20.5, 40.5, 60.5, 80.5, 100.5, 120.5, 140.5});
  EXPECT_TRUE(read_text("spx.dat", text, 53));
  EXPECT_EQ(pv.MaxCourbes, 75);
  EXPECT_EQ(pv.MaxPoints, 2500);
  EXPECT_EQ(pv.Npat, 70);
  EXPECT_EQ(pv.nb_pattern_to_plot, 70);
  EXPECT_EQ(pv.npts, 2);
  ASSERT_EQ(boxes().size(), 1u) << boxes_text();
  EXPECT_NE(boxes()[0].find("\"! Problem !\" title="), std::string::npos) << boxes()[0];
  for (int j : {1, 2, 10, 11, 70}) {
    SCOPED_TRACE(j);
    const int b = (j - 1) / 10, m = (j - 1) % 10;
    ASSERT_EQ(pv.nombre_de_points(j), 2);
    EXPECT_FLOAT_EQ(pv.X(1, j), static_cast<float>(blocks[static_cast<std::size_t>(b)] + 2 * m));
    EXPECT_FLOAT_EQ(pv.X(2, j), static_cast<float>(blocks[static_cast<std::size_t>(b)] + 0.5 + 2 * m));
    EXPECT_FLOAT_EQ(pv.Y(1, j), 100.0f + j);
    EXPECT_FLOAT_EQ(pv.Y(2, j), 300.0f + j);
    EXPECT_EQ(pv.data_file(j).title, "counter_" + std::to_string(j));
  }

  // Beyond MaxPoints: warned, not cut silently.
  pv.MaxPoints = 1;
  ASSERT_TRUE(read_text("spx.dat", spx_head + spx_step(1, blocks) + spx_step(3, blocks), 53));
  EXPECT_EQ(pv.nombre_de_points(70), 1);
  EXPECT_NE(boxes_text().find("Increase MaxPoints"), std::string::npos) << boxes_text();
}

TEST_F(MultiDetectorReaders, Failures) {
  struct {
    const char* name;
    int format;
    std::string text;
    const char* box;
  } cases[] = {
      {"analysers: a first line of six words", 51, "10 1 0.5 2 7 8\n",
       "\"Error reading \\\"ESRF multi analysers\\\" format\" title=\"ERROR in file bad.dat\""},
      {"analysers: a short data line", 51, "10 1 0.5 2 5 6 7 8\n10.1 1 0.5\n",
       "\"Error reading \\\"ESRF multi analysers\\\" format\" title=\"ERROR in file bad.dat\""},
      {"K2R: no shifts", 52, k2r("x", "a b c", {}),
       "\" line #5: detectors shift\" title=\"ERROR in file bad.dat\""},
      {"K2R: unreadable wavelength", 52, k2r("lambda :: x", numbers(50, 0, 0), {}),
       "\" line #2\" title=\"ERROR in file bad.dat\""},
      {"K2R: header only", 52, k2r("x", numbers(50, 0, 0), {}), "\"! No data read from the bad.dat file !\""},
      {"HRSPX: a block above 360 degrees", 53, spx_head + spx_step(1, {361, 0, 0, 0, 0, 0, 0}),
       "\"! Erroneous format: 2THETA > 360. !\" title=\"bad.dat\""},
      {"HRSPX: unreadable angles", 53, spx_head + " 1 x 20\n", "\"! Problem !\" title=\"bad.dat\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(read_text("bad.dat", c.text, c.format));
    EXPECT_EQ(pv.Npat, 0);
    EXPECT_EQ(pv.nb_pattern_to_plot, 0);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u) << boxes_text();
    EXPECT_NE(shown[0].find(c.box), std::string::npos) << shown[0];
  }
}
