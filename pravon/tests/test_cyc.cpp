// Sequential mode's names and the block of the sequential-results file.
#include <gtest/gtest.h>

#include "pn_cyc.h"
#include "pravon_test_support.h"

namespace {

using namespace pravon_test;

// Pins the exact strings and fields that the helpers of sequential mode produce: numbers as they
// appear in file names, a command line split into a series, and the text lines built from a
// results block. The tests fill plain structs, call the helpers directly and share no state, so
// they can run in any order.
TEST(SequentialNames, FormatsAndNumbers) {
  struct forma_case {
    int n;
    const char* format;
    int digits;
  };
  // The width is the number of digits, from 1 to 8; nine digits, zero and negative numbers all get
  // the width 9.
  const forma_case cases[] = {{7, "(a,i1)", 1},      {12, "(a,i2)", 2}, {105, "(a,i3)", 3}, {99999999, "(a,i8)", 8},
                              {100000000, "(a,i9)", 9}, {0, "(a,i9)", 9}, {-3, "(a,i9)", 9}};
  for (const forma_case& c : cases) {
    std::string format;
    int d = 0;
    pn_cyc::forma(c.n, format, &d);
    EXPECT_EQ(format, c.format) << c.n;
    EXPECT_EQ(d, c.digits) << c.n;
  }
  EXPECT_EQ(pn_cyc::number_text(7, 0), "7");
  // The second argument is a minimum width filled with leading zeros; 0 asks for no padding.
  EXPECT_EQ(pn_cyc::number_text(12, 3), "012");
  EXPECT_EQ(pn_cyc::number_text(105, 3), "105");
  EXPECT_EQ(pn_cyc::number_text(1234, 3), "1234");  // more digits than the width
  pn_cyc::series s;
  s.data_code = "abc";
  s.first = 12;
  s.last = 20;
  EXPECT_EQ(pn_cyc::abnormal_stem(s), "abc01");
}

TEST(SequentialNames, CommandWords) {
  struct parse_case {
    const char* text;
    bool ok;
    const char* job = "", *code = "", *ext = "";
    int first = 0, last = 0;
    std::array<bool, 4> save{};
  };
  // Save flags may be separate words or run together, those not given stay false, and words after
  // the fourth flag are ignored. A first number above the last is accepted (10 to 1), and data
  // without an extension takes the default passed in.
  const parse_case cases[] = {
      {"job data.xy 3 5 y", true, "job", "data", ".xy", 3, 5, {true, false, false, false}},
      {"job abc 10 1 y n y n", true, "job", "abc", ".dat", 10, 1, {true, false, true, false}},
      {"job abc 1 2 ynyy extra", true, "job", "abc", ".dat", 1, 2, {true, false, true, true}},
      // A dot in a folder name starts no extension.
      {"job ../runs/data.xy 3 5 y", true, "job", "../runs/data", ".xy", 3, 5, {true, false, false, false}},
      {"job v1.2/abc 1 2 n", true, "job", "v1.2/abc", ".dat", 1, 2, {}},
      {"job", false},
      {"job data", false},
      {"job data one 3", false},
  };
  for (const parse_case& c : cases) {
    // A fresh series per case keeps flags of an earlier command from leaking into the next.
    pn_cyc::series s;
    ASSERT_EQ(pn_cyc::parse_command(c.text, s, ".dat"), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(s.job_code, c.job);
    EXPECT_EQ(s.data_code, c.code);
    EXPECT_EQ(s.extension, c.ext);
    EXPECT_EQ(s.first, c.first);
    EXPECT_EQ(s.last, c.last);
    EXPECT_EQ(s.save, c.save) << c.text;
  }
  EXPECT_TRUE(pn_cyc::yes("yes"));
  EXPECT_FALSE(pn_cyc::yes("no"));
  EXPECT_FALSE(pn_cyc::yes(""));
  EXPECT_EQ(pn_cyc::number_reply(" 12 "), 12);
  // Here a word that is no number gives 0, whereas parse_command refuses the whole command for it.
  EXPECT_EQ(pn_cyc::number_reply("twelve"), 0);
}

TEST(SequentialResults, BlockLayout) {
  pn_cyc::seq_block b;
  b.data_file = "abc007";
  b.n_refined = 2;
  b.npatt = 30;
  b.nph = 1;
  b.processed = 4;
  for (int p = 1; p <= 30; ++p) {
    b.temperature.push_back(100.0f + static_cast<float>(p));
    b.numor.push_back(p);
  }
  b.chi2 = 1.2345f;
  b.phases.push_back({5.5f, 4.25f, 160.0f, 0.25f, 100.0f, 0.0f});
  b.names = {"Scale_ph1_pat1", "Zero"};
  b.values = {0.5f, 1.5f};
  b.sigmas = {1.2f, 0.01f};
  const std::vector<std::string> lines = pn_cyc::seq_lines(b);
  // Twelve lines: four headings, two for the 30 pairs, one for chi2, three for the phase and two
  // for the parameters.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "NEW_REFINEMENT       abc007");
  EXPECT_EQ(lines[1], "NUMPAR     2");
  EXPECT_EQ(lines[2], "N_PATT    30");
  EXPECT_EQ(lines[3], "NPHASE     1");
  // 25 pairs on the PARVAL line, the five others on a line of their own.
  EXPECT_EQ(lines[4].substr(0, 33), "PARVAL     4    101.0000        1");
  // A 14-character prefix is followed by 25 pairs of 19 characters, ten for the temperature and
  // nine for the number.
  EXPECT_EQ(lines[4].size(), 14u + 25u * 19u);
  EXPECT_EQ(lines[5], "  126.0000       26  127.0000       27  128.0000       28  129.0000       29  130.0000       30");
  EXPECT_EQ(lines[6], "GLOBAL_CHI_2       1.23450    ");
  EXPECT_EQ(lines[7], "     1         R_Bragg(%):     5.5000000         4.2500000    ");
  // The fourth phase value is a variance, printed as its square root: 0.25 gives 0.5.
  EXPECT_EQ(lines[8], "     1   Unit_Cell_Volume:     160.00000        0.50000000    ");
  // An uncertainty above twice the value: 0 and 1; names right-adjusted.
  EXPECT_EQ(lines[10], "     1      Scale_ph1_pat1     0.0000000         1.0000000    ");
  // (0.01 as a 32-bit real)
  EXPECT_EQ(lines[11], "     2                Zero     1.5000000        0.99999998E-02");
}

}  // namespace
