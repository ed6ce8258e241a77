// Single-crystal scan files (format 57) through the dispatcher: Q, 2θ and omega scans,
// several scans re-dimensioning the pattern arrays.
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

// A scan block: its FILE line, the point count, the type line, the centre, the records.
std::string block(int n, const std::string& type, const std::string& centre, const std::string& records) {
  return "FILE scan.dat\ntext\n" + std::to_string(n) + " points\ntext\nscan type: " + type + "\ntext\ntext\n 1 2 3 4 " +
         centre + "\n" + records;
}

// Type-0 records: Qh, Qk, Ql (F7.3), count (F6.0), monitor (F7.0).
std::string q_records(const std::vector<std::vector<double>>& rows) {
  std::string text;
  char buf[64];
  for (const auto& r : rows) {
    std::snprintf(buf, sizeof buf, "%7.3f%7.3f%7.3f%6.0f%7.0f\n", r[0], r[1], r[2], r[3], r[4]);
    text += buf;
  }
  return text;
}

}  // namespace

class ScanReader : public plotvue_test::reading_test {
 protected:
  bool read(const std::string& text) {
    pv.Npat = pv.nb_pattern_to_plot = 0;
    realwin::headless::clear_transcript();
    return reading_test::read(write_file("scan.k3q", text), 57);
  }
};

TEST_F(ScanReader, OneScan) {
  struct {
    const char* name;
    std::string text;
    std::vector<float> x, y;
    std::string legend;
  } cases[] = {
      {"Q scan along Qk, counts at the mean monitor 200", block(3, "0", "1 0 2",
       q_records({{1, -0.1, 2, 10, 100}, {1, 0, 2, 10, 200}, {1, 0.1, 2, 10, 300}})),
       {-0.1f, 0, 0.1f}, {20, 10, 20.0f / 3}, " Qk (r.l.u.)"},
      {"omega scan: the second value in centidegrees", block(2, "2", "0 0 1", " 1000 2550 0 0 57\n 1000 2560 0 0 64\n"),
       {25.5f, 25.6f}, {57, 64}, " Omega (deg.)"},
      {"2θ scan, the file ending early", block(3, "1", "0 0 1", " 1000 2550 0 0 9\n"), {10}, {9}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.legend_X.text.clear();
    ASSERT_TRUE(read(c.text)) << ::testing::PrintToString(boxes());
    EXPECT_EQ(pv.Npat, 1);
    ASSERT_EQ(pv.nombre_de_points(1), static_cast<int>(c.x.size()));
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      const int k = static_cast<int>(i) + 1;
      EXPECT_NEAR(pv.X(k, 1), c.x[i], 1e-5) << k;
      EXPECT_FLOAT_EQ(pv.Y(k, 1), c.y[i]) << k;
    }
    if (!c.legend.empty()) {
      EXPECT_EQ(pv.legend_X.text, c.legend);
    }
    EXPECT_EQ(pv.legend_Y.text, "Neutrons count (arb. units)");
  }
  // σ = √count at the mean monitor: 200/100·√10.
  ASSERT_TRUE(read(cases[0].text));
  EXPECT_FLOAT_EQ(pv.sigY(1, 1), 2 * std::sqrt(10.0f));
  EXPECT_EQ(pv.data_file(1).title, "#1 (   1   0   2)");
}

TEST_F(ScanReader, SeveralScansRedimension) {
  const std::string text = block(2, "2", "1 0 2", " 0 1000 0 0 5\n 0 1010 0 0 6\n") +
                           block(3, "2", "0 0 3", " 0 2000 0 0 5\n 0 2010 0 0 6\n 0 2020 0 0 7\n") +
                           block(2, "1", "0 1 1", " 3000 0 0 0 5\n 3010 0 0 0 6\n");
  pv.Npat = pv.nb_pattern_to_plot = 2;
  ASSERT_TRUE(reading_test::read(write_file("scans.k3q", text), 57)) << ::testing::PrintToString(boxes());
  EXPECT_EQ(pv.MaxCourbes, 6);
  EXPECT_EQ(pv.MaxPoints, 6);
  EXPECT_EQ(pv.Npat, 3);
  EXPECT_EQ(pv.nombre_de_points(2), 3);
  EXPECT_FLOAT_EQ(pv.X(3, 2), 20.2f);
  EXPECT_FLOAT_EQ(pv.X(2, 3), 30.1f);
  EXPECT_EQ(pv.data_file(3).title, "#3 (   0   1   1)");
  EXPECT_EQ(pv.data_file(2).comment, "FILE scan.dat");

  // A scan without points is not kept, the last one included (it left a counted pattern
  // behind the refusal of a read without data); no scan with points is that refusal.
  const std::string empty = block(0, "2", "0 0 3", "");
  ASSERT_TRUE(read(block(2, "2", "1 0 2", " 0 1000 0 0 5\n 0 1010 0 0 6\n") + empty));
  EXPECT_EQ(pv.Npat, 1);
  EXPECT_EQ(pv.nb_pattern_to_plot, 1);
  EXPECT_EQ(pv.nombre_de_points(1), 2);
  EXPECT_FALSE(read(empty + empty));
  EXPECT_EQ(pv.Npat, 0);
  EXPECT_NE(boxes_text().find("No data read"), std::string::npos) << boxes_text();
}

TEST_F(ScanReader, Failures) {
  struct {
    const char* name;
    std::string text;
    std::string box;
  } cases[] = {
      {"first point at the centre", block(1, "0", "1 0 2", q_records({{1, 0, 2, 10, 100}})),
       "\"! Problem with Q scan\""},
      {"monitor below 0.01", block(1, "0", "1 0 2", "  1.000 -0.100  2.000    10  0.005\n"),
       "\"! Problem with monitor value !\""},
      {"type line without a colon", "FILE a\ntext\n1\ntext\nscan type 0\ntext\ntext\n1 2 3 4 1 0 2\n",
       "\"=> Erroneous format !\" title=\"K3Q data\""},
      {"no point count", "FILE a\ntext\nnone\n", "\"=> Erroneous format !\" title=\"K3Q data\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(read(c.text));
    EXPECT_EQ(pv.Npat, 0);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u) << ::testing::PrintToString(b);
    EXPECT_NE(b[0].find(c.box), std::string::npos) << b[0];
  }
}
