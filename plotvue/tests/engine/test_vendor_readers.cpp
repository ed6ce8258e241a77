// Laboratory X-ray files of format 13 (UDF, JCAMP-DX, CSV, XRDML, the older scan files
// without extension) through the dispatcher, on tiny files.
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

// The quotes and backslashes belong to the text searched for: the transcript shows a message box's
// text quoted, with inner quotes escaped. Starting and ending on a quote makes the search match
// the whole message and not a part of a longer one.
const std::string maxpoints_warning = "\"! Increase MaxPoints in \\\"Plotvue.set\\\" to plot all data points !\"";

// A UDF file of the grid and counts (eight to a line, a comma in each separating column).
std::string udf(const char* range, const char* step, const std::vector<int>& counts, const char* lambda = "1.54060") {
  // The trailing blank after "standard" is deliberate: the tests expect the title "Silicon
  // standard", so it must be trimmed on reading.
  std::string t = "SampleIdent,Silicon standard ,/\nTitle1,x,/\n";
  t += std::string("LabdaAlpha1,          ") + lambda + ",/\nLabdaAlpha2,          1.54443,/\n";
  t += "RatioAlpha21,0.50000,/\nDataAngleRange,";
  t += range;
  t += ",/\nScanStepSize,";
  t += step;
  t += ",/\nRawScan\n";
  // An int takes at most 11 characters, so with the separator and the closing null 16 are enough.
  char buf[16];
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // The last count closes the block with "/" in place of the comma. Ten counts make a line of
    // eight and a line of two; eight counts make one line, with no empty one after it. Each field
    // is nine characters wide, which the Failures test relies on to overwrite a single count.
    const bool last = i + 1 == counts.size();
    std::snprintf(buf, sizeof buf, "%8d%c", counts[i], last ? '/' : ',');
    t += buf;
    if (i % 8 == 7 || last) t += "\n";
  }
  return t;
}

// A JCAMP-DX file of NPOINTS points from 10 by 0.1, five counts (of 11 columns) a line.
std::string jcamp(int points, bool end = true) {
  // LASTX stays at 11.0 whatever the number of points. With 11 points the last X is 11.0 and
  // agrees with it; with 10 the last X is 10.9, so NPOINTS and LASTX disagree and the test expects
  // NPOINTS to win.
  std::string t =
      "## TITLE= Silicon standard\n##$WAVELENGTH ALPHA1= 1.5406\n##$WAVELENGTH ALPHA2= 1.54443\n"
      "##$INTENSITY RATIO ALPHA2/ALPHA1= 0.5\n## FIRSTX= 10.0\n## LASTX= 11.0\n## DELTAX= 0.1\n## NPOINTS= " +
      std::to_string(points) + "\n## XYDATA= X++<Y..Y>\n";
  char buf[24];
  // The loop variable is the number, from 1, of the first point of the line. For 11 points the
  // lines start at points 1, 6 and 11, with X written as 10.0, 10.5 and 11.0, and the last line
  // holds one count. The count of point n is 100 n, so a lost or shifted point shows in the Y
  // values.
  for (int first = 1; first <= points; first += 5) {
    std::snprintf(buf, sizeof buf, "%9.3f", 10.0 + 0.1 * (first - 1));
    t += buf;
    for (int k = 0; k < 5 && first + k <= points; ++k) {
      std::snprintf(buf, sizeof buf, " %10.3f", 100.0 * (first + k));
      t += buf;
    }
    t += "\n";
  }
  if (end) t += "## END=\n";
  return t;
}

// Stops before the point count, so that a case can add its own "No. of points" line or go without
// one. The range and step given here would make five points; the cases that hold another number
// show that the records decide.
const std::string csv_head =
    "[Measurement conditions]\nTitle 1,Silicon standard\nK-Alpha1 wavelength,1.5406\n"
    "K-Alpha2 wavelength,1.54443\nRatio K-Alpha2/K-Alpha1,0.5\nData angle range,10.0000,10.4000\n"
    "Scan step size,0.1\n";

// The positions are fixed at 10.00 and 10.30, so the number of intensities sets the step: four
// give 0.30/3 = 0.1, seven give 0.30/6 = 0.05.
std::string xrdml(const std::string& intensities) {
  return "<?xml version=\"1.0\"?>\n<xrdMeasurements>\n<scan>\n<dataPoints>\n"
         "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10.00</startPosition>\n"
         "<endPosition>10.30</endPosition>\n</positions>\n<commonCountingTime unit=\"seconds\">1</commonCountingTime>\n"
         "<intensities unit=\"counts\">" +
         intensities + "</intensities>\n</dataPoints>\n</scan>\n</xrdMeasurements>\n";
}

}  // namespace

// Runs a text through the dispatcher as if it were a data file and compares the pattern that
// results. The state in pv lasts for the whole test, so a value changed for one read is still
// there for the next unless it is set again.
class VendorReaders : public plotvue_test::reading_test {
 protected:
  bool read_text(const std::string& name, const std::string& text) {
    // A test reads several files in a row: without this reset the pattern counts of the previous
    // read would remain, and without the cleared transcript its message boxes would be counted
    // with the new ones. The format passed is 13 for every layout, so the file name and the text
    // are all that tell them apart.
    pv.Npat = pv.nb_pattern_to_plot = 0;
    realwin::headless::clear_transcript();
    return read(write_file(name, text), 13);
  }
  void expect_points(int p, const std::vector<float>& x, const std::vector<float>& y) {
    // A wrong count ends this helper only, not the test that called it; it does keep the loop from
    // asking for points that were not read. Both vectors must have the same length, as y is
    // indexed up to the size of x.
    ASSERT_EQ(pv.nombre_de_points(p), static_cast<int>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) {
      // Points and patterns are numbered from 1 in pv, the expected values from 0.
      const int k = static_cast<int>(i) + 1;
      EXPECT_NEAR(pv.X(k, p), x[i], 1e-4f) << k;
      EXPECT_FLOAT_EQ(pv.Y(k, p), y[i]) << k;
    }
  }
};

// One file per layout: points, grid and header values; σ = √Y (1 for a zero count).
TEST_F(VendorReaders, PointsAndHeaders) {
  // For the UDF cases the formula gives 0.18/0.02 + 1.2 = 10.2, so 10 points. The short file
  // announces the same 10 but holds 8, and the read still succeeds with those 8.
  struct {
    const char* name;
    const char* file;
    std::string text;
    std::vector<float> x, y;
    float step;
    const char* title;
    float lambda1, lambda2, ratio;
    const char* box;  // "" none
  } cases[] = {
      {"UDF: ten points (eight, then two), n = trunc(range/step + 1.2)", "si.udf",
       udf("10.0000,10.1800", "0.0200", {0, 4, 9, 16, 25, 36, 49, 64, 81, 100}),
       {10, 10.02f, 10.04f, 10.06f, 10.08f, 10.1f, 10.12f, 10.14f, 10.16f, 10.18f},
       {0, 4, 9, 16, 25, 36, 49, 64, 81, 100}, 0.02f, "Silicon standard", 1.5406f, 1.54443f, 0.5f, ""},
      {"UDF whose RawScan block ends early: the points read, and a warning", "short.UDF",
       udf("10.0000,10.1800", "0.0200", {1, 4, 9, 16, 25, 36, 49, 64}),
       {10, 10.02f, 10.04f, 10.06f, 10.08f, 10.1f, 10.12f, 10.14f}, {1, 4, 9, 16, 25, 36, 49, 64}, 0.02f,
       "Silicon standard", 1.5406f, 1.54443f, 0.5f, "ends after 8 of its 10 points"},
      {"JCAMP-DX of 11 points: three lines, every point", "si.jcp", jcamp(11),
       {10, 10.1f, 10.2f, 10.3f, 10.4f, 10.5f, 10.6f, 10.7f, 10.8f, 10.9f, 11},
       {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100}, 0.1f, "Silicon standard", 1.5406f, 1.54443f, 0.5f,
       ""},
      {"JCAMP-DX of 10 points keeps the ten", "ten.JCP", jcamp(10),
       {10, 10.1f, 10.2f, 10.3f, 10.4f, 10.5f, 10.6f, 10.7f, 10.8f, 10.9f},
       {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}, 0.1f, "Silicon standard", 1.5406f, 1.54443f, 0.5f, ""},
      {"CSV: X as written, off the step", "si.csv",
       csv_head + "No. of points,3\n[Scan points]\nAngle,Intensity\n10.0000,16\n10.1300,25\n10.2000,0\n",
       {10, 10.13f, 10.2f}, {16, 25, 0}, 0.1f, "Silicon standard", 1.5406f, 1.54443f, 0.5f, ""},
      {"CSV with fewer records than its point count", "few.csv",
       csv_head + "No. of points,5\n[Scan points]\nAngle,Intensity\n10.0,16\n10.1,25\n", {10, 10.1f}, {16, 25}, 0.1f,
       "Silicon standard", 1.5406f, 1.54443f, 0.5f, "ends after 2 of its 5 points"},
      {"XRDML: the step from the count", "si.xrdml", xrdml("16 25 0 9"), {10, 10.1f, 10.2f, 10.3f}, {16, 25, 0, 9},
       0.1f, "", 0, 0, 0, ""},
      {"XRDML intensities over several lines make one list", "lines.XRDML", xrdml("16 25\n  0\n9 "),
       {10, 10.1f, 10.2f, 10.3f}, {16, 25, 0, 9}, 0.1f, "", 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The XRDML texts carry no title, wavelengths or ratio, and their cases expect an empty title
    // and zeros. Clearing the fields before each read keeps the values of the preceding CSV case
    // from being taken for values read.
    pv.alpha1 = pv.alpha2 = pv.ratio_I = 0;
    pv.legend_main.text.clear();
    ASSERT_TRUE(read_text(c.file, c.text)) << boxes_text();
    expect_points(1, c.x, c.y);
    for (std::size_t i = 0; i < c.y.size(); ++i)
      EXPECT_FLOAT_EQ(pv.sigY(static_cast<int>(i) + 1, 1), c.y[i] > 0 ? std::sqrt(c.y[i]) : 1.0f);
    EXPECT_NEAR(pv.step, c.step, 1e-6f);
    EXPECT_EQ(pv.legend_main.text, c.title);
    EXPECT_FLOAT_EQ(pv.alpha1, c.lambda1);
    // The wavelength of the pattern itself is compared only when the header gives one.
    if (c.lambda1 > 0) {
      EXPECT_FLOAT_EQ(pv.longueur_d_onde(1), c.lambda1);
    }
    EXPECT_FLOAT_EQ(pv.alpha2, c.lambda2);
    EXPECT_FLOAT_EQ(pv.ratio_I, c.ratio);
    EXPECT_EQ(pv.PN_format(1), 13);
    EXPECT_TRUE(pv.sigma(1));
    // A box here is a warning: the read has returned true and the points are kept. Exactly one is
    // accepted, so a second message fails the case too.
    if (*c.box) {
      ASSERT_EQ(boxes().size(), 1u) << boxes_text();
      EXPECT_NE(boxes()[0].find(c.box), std::string::npos) << boxes()[0];
    } else {
      EXPECT_TRUE(boxes().empty()) << boxes_text();
    }
  }
}

// Grids whose point count depends on rounding: 10 to 80 by 0.02 is 3501 points (437 full
// lines and one of five counts); 10 to 90 with 4001 intensities is a step of 0.02.
TEST_F(VendorReaders, LongScans) {
  // 70/0.02 + 1.2 = 3501.2, truncated to 3501. The extra 0.2 absorbs a quotient that rounding
  // leaves slightly under 3500.
  ASSERT_TRUE(read_text("long.udf", udf("10.0000,80.0000", "0.0200", std::vector<int>(3501, 7))));
  EXPECT_EQ(pv.nombre_de_points(1), 3501);
  // 5 is what remains of 3501 after 437 lines of eight, the size of the last line and not the
  // total.
  EXPECT_EQ(pv.npts, 5);
  EXPECT_NEAR(pv.X(3501, 1), 80.0f, 1e-3f);

  std::string counts;
  // A newline follows every 500th intensity and a blank the others, so the list has to be joined
  // over nine lines. The last intensity, number 4001, stands alone on its line with the value 4000
  // % 97 = 23.
  for (int i = 0; i < 4001; ++i) counts += std::to_string(i % 97) + (i % 500 == 499 ? "\n" : " ");
  std::string text = xrdml(counts);
  // Moves the end position from 10.30 to 90.00, which makes the step 80/4000 = 0.02.
  text.replace(text.find("10.30"), 5, "90.00");
  ASSERT_TRUE(read_text("long.xrdml", text));
  EXPECT_EQ(pv.nombre_de_points(1), 4001);
  EXPECT_NEAR(pv.step, 0.02f, 1e-6f);
  EXPECT_FLOAT_EQ(pv.Y(4001, 1), static_cast<float>(4000 % 97));
}

// Files holding more points than MaxPoints stop at the capacity after the warning (the
// XRDML step still from every intensity).
TEST_F(VendorReaders, Capacity) {
  // Every text holds more than the four points allowed below. The XRDML case tells the two ways of
  // finding the step apart: seven intensities give 0.30/6 = 0.05, while the four kept would give
  // 0.1.
  struct {
    const char* name;
    const char* file;
    std::string text;
    float step;
  } cases[] = {
      {"UDF", "cap.udf", udf("10.0000,10.1800", "0.0200", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 0.02f},
      {"JCAMP-DX", "cap.jcp", jcamp(11), 0.1f},
      {"CSV with a count", "cap.csv",
       csv_head + "No. of points,6\n[Scan points]\nA,I\n10,1\n10.1,2\n10.2,3\n10.3,4\n10.4,5\n10.5,6\n", 0.1f},
      {"CSV without a count", "nocount.csv",
       csv_head + "[Scan points]\nA,I\n10,1\n10.1,2\n10.2,3\n10.3,4\n10.4,5\n10.5,6\n", 0.1f},
      {"XRDML", "cap.xrdml", xrdml("1 2 3 4 5 6 7"), 0.05f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.MaxPoints = 4;
    ASSERT_TRUE(read_text(c.file, c.text)) << boxes_text();
    EXPECT_EQ(pv.nombre_de_points(1), 4);
    EXPECT_NEAR(pv.step, c.step, 1e-6f);
    const auto shown = boxes();
    // One box only: stopping at the capacity must not also be reported as a file that ends too
    // soon.
    ASSERT_EQ(shown.size(), 1u) << boxes_text();
    EXPECT_NE(shown[0].find(maxpoints_warning), std::string::npos) << shown[0];
  }
}

// Older scan files: two scans numbered 1 and 2 fill two patterns; N + 1 points from the
// start to the end (tenths of a degree), so the step is (end - start)/N.
TEST_F(VendorReaders, OldScansOneRecordPerValue) {
  // A scan is N, its number, the monitor, the start, the end and then N + 1 counts. The first has
  // N = 3, from 100 to 115 tenths, so four counts from 10 to 11.5 by 1.5/3 = 0.5; the second has N
  // = 2, from 20 to 21, so three counts by 0.5.
  const std::string two = "3\n1\n500\n100\n115\n4\n9\n16\n25\n2\n2\n600\n200\n210\n1\n0\n100\n";
  ASSERT_TRUE(read_text("scans", two)) << boxes_text();
  EXPECT_EQ(pv.Npat, 2);
  EXPECT_EQ(pv.nb_pattern_to_plot, 2);
  EXPECT_TRUE(pv.file_.Old_Philips_multi);
  expect_points(1, {10, 10.5f, 11, 11.5f}, {4, 9, 16, 25});
  expect_points(2, {20, 20.5f, 21}, {1, 0, 100});
  EXPECT_FLOAT_EQ(pv.Moniteur(1), 500);
  EXPECT_FLOAT_EQ(pv.Moniteur(2), 600);
  EXPECT_EQ(pv.data_file(1).title, "scan_#1");
  EXPECT_EQ(pv.data_file(2).title, "scan_#2");
  EXPECT_EQ(pv.PN_format(2), 13);

  // One scan numbered 1: one pattern named after its file; a later UDF read is no
  // longer taken for a scan series.
  ASSERT_TRUE(read_text("one", "1\n1\n500\n100\n110\n4\n9\n"));
  EXPECT_EQ(pv.Npat, 1);
  EXPECT_FALSE(pv.file_.Old_Philips_multi);
  expect_points(1, {10, 11}, {4, 9});
  EXPECT_EQ(pv.data_file(1).title, "one");

  // A last scan that ends before its counts is not kept (its pattern was left counted
  // without points, and the read refused).
  ASSERT_TRUE(read_text("scans", two + "16\n3\n2\n2\n600\n"));
  EXPECT_EQ(pv.Npat, 2);
  EXPECT_EQ(pv.nb_pattern_to_plot, 2);
  EXPECT_NE(boxes_text().find("ends after 0 of its 17 points"), std::string::npos) << boxes_text();

  // More scans than Max_Patterns: the scans read, and said so.
  pv.MaxCourbes = 1;
  ASSERT_TRUE(read_text("scans", two));
  EXPECT_EQ(pv.Npat, 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("more scans than Max_Patterns = 1 in Plotvue.set: 1 scans read"), std::string::npos);
}

// A refused file gives false, leaves no pattern and shows exactly one message box. The expected
// strings run from the message into the title, as the transcript writes them, so the file name in
// the title is checked as well.
TEST_F(VendorReaders, Failures) {
  std::string no_end = xrdml("1 2 3");
  // Cuts the text just before the closing tag, so the intensities are there but their end is not.
  no_end.resize(no_end.find("</intensities>"));
  struct {
    const char* name;
    const char* file;
    std::string text;
    const char* box;
  } cases[] = {
      {"UDF without RawScan", "a.udf", "SampleIdent,x,/\nScanStepSize,0.02,/\n",
       "\"! Erroneous format !\" title=\"a.udf\""},
      {"UDF wavelength", "b.udf", udf("10,11", "0.1", {1}, "x.y"),
       "\"Error reading the \\\"LabdaAlpha1\\\" value\" title=\"ERROR in file b.udf\""},
      {"UDF range without a comma", "c.udf", udf("10 11", "0.1", {1}),
       "\"Error reading the \\\"DataAngleRange\\\" line\" title=\"ERROR in file c.udf\""},
      {"UDF range end", "d.udf", udf("10,1x", "0.1", {1}),
       "\"Error reading the \\\"2Thmax\\\" value\" title=\"ERROR in file d.udf\""},
      {"UDF without a step", "e.udf", "DataAngleRange,10.0,11.0,/\nRawScan\n       1/\n",
       "\"! Problem with THmin, step & THmax !\" title=\"e.udf\""},
      {"UDF count that is no number", "f.udf", [] {
         std::string t = udf("10,10.3", "0.1", {1, 2, 3, 4});
         // 8 skips the "RawScan" line with its newline and 9 the first count with its comma. The
         // eight characters of the second count are replaced by eight others, so the commas and
         // the later counts keep their columns.
         return t.replace(t.find("RawScan\n") + 8 + 9, 8, "   abcde");
       }(),
       "\"! Problem !\" title=\"f.udf\""},
      {"JCAMP-DX without END", "a.jcp", jcamp(3, false), "\"! Erroneous format !\" title=\"a.jcp\""},
      {"JCAMP-DX point count", "b.jcp", "## NPOINTS= many\n## END=\n",
       "\"Error reading the \\\"## NPOINTS=\\\" line\" title=\"ERROR in file b.jcp\""},
      {"CSV ending at its column titles", "a.csv", csv_head + "[Scan points]\n", "\"! Erroneous format !\" title=\"a.csv\""},
      {"CSV angle range", "b.csv", "Data angle range,10.0\n[Scan points]\n",
       "\"Error reading the \\\"Data angle range\\\" line\" title=\"ERROR in file b.csv\""},
      {"XRDML without 2θ positions", "a.xrdml", "<xrdMeasurements>\n<intensities unit=\"counts\">1</intensities>\n",
       "\" \\\"<positions axis=\\\"2Theta\\\" unit=\\\"deg\\\">\\\" string has not been found\" title=\"ERROR in file "
       "a.xrdml\""},
      {"XRDML without end position", "b.xrdml",
       "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10</startPosition>\n",
       "\" \\\"<endPosition>\\\" string has not been found\" title=\"ERROR in file b.xrdml\""},
      {"XRDML intensities never closed", "c.xrdml", no_end,
       "\" \\\"</intensities>\\\" string has not been found\" title=\"ERROR in file c.xrdml\""},
      {"XRDML intensity that is no number", "d.xrdml", xrdml("1 2 x3"), "\"! Problem !\" title=\"d.xrdml\""},
      {"old scan value that is no number", "scan", "3\n1\nmonitor\n", "\"! Problem !\" title=\"scan\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(read_text(c.file, c.text));
    // Means something only because read_text() sets the count to 0 before the read.
    EXPECT_EQ(pv.Npat, 0);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u) << boxes_text();
    EXPECT_NE(shown[0].find(c.box), std::string::npos) << shown[0];
  }
}
