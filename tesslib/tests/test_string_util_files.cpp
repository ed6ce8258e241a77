// value(sigma) texts, free units and the lines of text files.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TSLB_string_util.h"
#include "fortio_units.h"

namespace su = string_utilities;

namespace {

const std::string lines_file = std::string(TESS_DATA_DIR) + "/string_util/lines.txt";

}  // namespace

TEST(StringUtilSetnumStd, WritesValueSigma) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value, sigma;
    std::string text;
  };
  const std::vector<Case> cases = {
      {1.23456f, 0.0123f, " 1.235(12)"},
      {-5.0f, 0.5f, "-5.0(5)"},
      {123.4f, 3.2f, " 123(3)"},
      {0.25f, 0.0019f, " 0.2500(19)"},
      {2.0f, 0.0f, " 2.00000"},
      {-2.0f, 0.0f, "-2.00000"},
      {5.4307f, 0.0002f, " 5.4307(2)"},
      {0.5f, 0.02f, " 0.50(2)"},
      {10.0f, 1.96f, " 10.0(20)"},
      {1234.5f, 25.0f, " 1234(25)"},  // F.0 rounds the tie to even, as the run time prints it
      {1.0f, 1.0e-7f, " 1.00000000(10)"},
      {1.0f, 9.0e-8f, " 1.00000"},  // below 1E-7: no uncertainty
      {-0.0004f, 0.0019f, "-0.0004(19)"},
      {999999.0f, 0.0f, " 999999.00000"},
      {1234567.0f, 0.0f, " 1234567.00"},  // above 999999: the free format
      {-2.5e10f, 0.0f, "-2.49999995E+10"},
      // an unusable uncertainty: negative counts by its magnitude, NaN or
      // infinite as none
      {1.0f, -0.05f, " 1.00(5)"},
      {1.0f, nan, " 1.00000"},
      {1.0f, inf, " 1.00000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.sigma));
    std::string text;
    su::setnum_std(c.value, c.sigma, text);
    EXPECT_EQ(text, c.text);
    std::string fixed(30, '#');
    su::setnum_std(c.value, c.sigma, fixed);
    std::string padded = c.text;
    padded.resize(30, ' ');
    EXPECT_EQ(fixed, padded);
  }
  std::string shorter(6, ' ');
  su::setnum_std(1.23456f, 0.0123f, shorter);
  EXPECT_EQ(shorter, " 1.235");
}

TEST(StringUtilSetnumStd, RoundTripsThroughGetnumStd) {
  const std::vector<std::pair<float, float>> cases = {
      {5.4307f, 0.0002f}, {0.25f, 0.0019f}, {-12.5f, 0.3f}, {90.0f, 0.01f}, {1.0e-3f, 2.0e-5f}};
  for (const auto& [v, s] : cases) {
    std::string text;
    su::setnum_std(v, s, text);
    std::array<float, 1> vv{}, ss{};
    int n = 0;
    su::getnum_std(text, vv, ss, n);
    SCOPED_TRACE(text);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(vv[0], v, s);
    EXPECT_NEAR(ss[0], s, 0.5f * s);
  }
}

TEST(StringUtilUnits, GetLogunitFindsFirstFreeUnit) {
  int unit = 0;
  su::get_logunit(unit);
  EXPECT_EQ(unit, 1);
  ASSERT_TRUE(fortio::open(1, "", fortio::file_status::scratch));
  ASSERT_TRUE(fortio::open(2, "", fortio::file_status::scratch));
  su::get_logunit(unit);
  EXPECT_EQ(unit, 3);
  for (int u = 3; u <= 499; ++u) {
    if (!fortio::is_open(u)) {
      ASSERT_TRUE(fortio::open(u, "", fortio::file_status::scratch)) << u;
    }
  }
  su::get_logunit(unit);
  EXPECT_EQ(unit, -1);
  fortio::close(321);
  su::get_logunit(unit);
  EXPECT_EQ(unit, 321);
  for (int u = 1; u <= 499; ++u)
    if (u != 5 && u != 6 && u != 0) fortio::close(u);
}

TEST(StringUtilFiles, NumberLines) {
  int n = -1;
  su::number_lines(lines_file, n);
  EXPECT_EQ(n, 5);  // the last line has no line end and still counts
  EXPECT_EQ(fortio::unit_of_file(lines_file), -1);  // closed again

  su::init_err_string();
  su::number_lines("no_such_file.txt", n);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(su::err_string);

  // an open file is counted from its start and left rewound
  ASSERT_TRUE(fortio::open(40, lines_file, fortio::file_status::old, fortio::file_position::rewind,
                           fortio::file_action::read));
  std::string rec;
  fortio::read_record(40, rec);
  fortio::read_record(40, rec);
  su::number_lines(lines_file, n);
  EXPECT_EQ(n, 5);
  EXPECT_TRUE(fortio::is_open(40));
  ASSERT_TRUE(fortio::read_record(40, rec));
  EXPECT_EQ(rec, "title line");
  fortio::close(40);
}

TEST(StringUtilFiles, ReadingLines) {
  std::vector<std::string> lines(6, std::string(132, '#'));
  su::reading_lines(lines_file, 5, lines);
  EXPECT_FALSE(su::err_string);
  auto padded = [](std::string s) {
    s.resize(132, ' ');
    return s;
  };
  EXPECT_EQ(lines[0], padded("title line"));
  EXPECT_EQ(lines[1], padded(""));
  EXPECT_EQ(lines[2], padded("  cell 5.43 5.43 5.43"));
  EXPECT_EQ(lines[3], std::string(132, 'x'));  // cut to the element length
  EXPECT_EQ(lines[4], padded("last line without end"));
  EXPECT_EQ(lines[5], std::string(132, '#'));  // beyond the count: untouched
  EXPECT_EQ(fortio::unit_of_file(lines_file), -1);

  // a count beyond the file: the elements past its end come back blank
  std::vector<std::string> more(7);
  su::reading_lines(lines_file, 7, more);
  EXPECT_FALSE(su::err_string);
  EXPECT_EQ(more[3], std::string(150, 'x'));  // an element without a length takes the whole line
  EXPECT_EQ(more[6], "");

  // a count beyond the array: what fits is loaded, the rest reported
  std::vector<std::string> two(2, std::string(10, ' '));
  su::reading_lines(lines_file, 5, two);
  EXPECT_TRUE(su::err_string);
  std::string mess = "Dimension of the lines array exceeded in READING_LINES";
  mess.resize(150, ' ');
  EXPECT_EQ(su::err_string_mess, mess);
  EXPECT_EQ(two[0], "title line");

  su::reading_lines("no_such_file.txt", 3, lines);
  EXPECT_TRUE(su::err_string);
  mess = "Not exist the file";
  mess.resize(150, ' ');
  EXPECT_EQ(su::err_string_mess, mess);
}
