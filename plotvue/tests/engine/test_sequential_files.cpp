// The files of a sequential refinement: the results file read into curves (blocks
// measured one by one, refused files and their messages) and the cyclic reflection list
// (assembled from per-run reflection files, read back, one reflection followed by its
// indices through runs whose lists differ).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "plotvue_test_support.h"
#include "pvu_seq.h"

namespace {

using strings = std::vector<std::string>;

// A final newline gives no extra line and an empty text gives no lines at all, so "a\n\n" comes
// back as "a" and "". The reader under test takes lines, not a file name, so no file is needed for
// these cases.
strings lines_of(const std::string& text) {
  strings out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// One block as the refinement program writes it: one phase, and the parameters given as
// (name, value, sigma).
struct parameter {
  std::string name;
  double value, sigma;
};
std::string block(const std::string& data, int order, double t, double chi2, double volume, double fraction,
                  const std::vector<parameter>& parameters) {
  char b[200];
  std::string s = "NEW_REFINEMENT       " + data + "\n";
  std::snprintf(b, sizeof b, "NUMPAR %5d\nN_PATT     1\nNPHASE     1\n", static_cast<int>(parameters.size()));
  s += b;
  // t becomes the x of the points and order their run number. They are independent, so the large
  // file below can keep t at 295 while the order climbs.
  std::snprintf(b, sizeof b, "PARVAL %5d  %10.4f        1\nGLOBAL_CHI_2 %17.6g\n", order, t, chi2);
  s += b;
  // Both numbers here are values, RB = 2.5 + order and RF = 1.5 + order, whereas the lines after
  // it hold a value and its sigma. The doubled percent sign prints as one, which gives the "(%)"
  // in the curve names.
  std::snprintf(b, sizeof b, "     1         R_Bragg(%%):%18.8g%18.8g\n", 2.5 + order, 1.5 + order);
  s += b;
  std::snprintf(b, sizeof b, "     1   Unit_Cell_Volume:%18.8g%18.8g\n", volume, 0.004);
  s += b;
  std::snprintf(b, sizeof b, "     1    Weight_Fraction:%18.8g%18.8g\n", fraction, 0.6);
  s += b;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    // Names are right-aligned in 20 columns after a 6-column number. A longer name would push the
    // two values to the right, out of the columns the other lines use.
    std::snprintf(b, sizeof b, "%6d%20s%18.8g%18.8g\n", static_cast<int>(i) + 1, parameters[i].name.c_str(),
                  parameters[i].value, parameters[i].sigma);
    s += b;
  }
  return s;
}

// The order of this list matters: curves are expected in the order in which their names first
// appear, after the five curves that do not come from parameters.
const std::vector<parameter> three = {{"Zero_pat1", 0.01, 0.002}, {"Cell_A_ph1_pat1", 4.7602, 3e-5},
                                      {"Biso_O_ph1", 0.31, 0.01}};

std::vector<float> ys(const pvu_seq::seq_curve& c) { return c.y; }

TEST(SequentialResults, TwoRefinementsOnePhaseThreeParameters) {
  // Two blocks with the same parameters, so the second one adds a point to each curve and creates
  // none: 5 general curves and 3 parameters make the 8 names below.
  const std::string text = block("t1", 0, 10.0, 1.1, 254.9, 100.0, three) +
                           block("t2", 1, 20.0, 1.2, 255.3, 99.0, three);
  const pvu_seq::seq_results r = pvu_seq::read_seq_lines(lines_of(text));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.refinements, 2);
  EXPECT_EQ(r.phases, 1);
  strings names;
  for (const auto& c : r.curves) names.push_back(c.name);
  // The single R_Bragg line yields two curves, RB_1 and RF_1. The names ending in _1 carry the
  // phase number, while the parameters keep the names they have in the file.
  EXPECT_EQ(names, (strings{"GLOBAL_CHI_2", "RB_1 (%)", "RF_1 (%)", "Unit_Cell_Volume_1", "Weight_Fraction_1",
                            "Zero_pat1", "Cell_A_ph1_pat1", "Biso_O_ph1"}));
  for (const auto& c : r.curves) EXPECT_EQ(c.x, (std::vector<float>{10.0f, 20.0f})) << c.name;
  EXPECT_EQ(r.curves[0].order, (std::vector<int>{0, 1}));
  EXPECT_EQ(ys(r.curves[0]), (std::vector<float>{1.1f, 1.2f}));
  EXPECT_EQ(ys(r.curves[1]), (std::vector<float>{2.5f, 3.5f}));
  EXPECT_EQ(ys(r.curves[2]), (std::vector<float>{1.5f, 2.5f}));
  // RB and RF share one line, so there is no sigma to read and zeros are expected. The sigma list
  // still has one entry per point.
  EXPECT_EQ(r.curves[2].sigma, (std::vector<float>{0, 0}));
  EXPECT_EQ(ys(r.curves[3]), (std::vector<float>{254.9f, 255.3f}));
  // The weight fraction keeps its own values and sigmas.
  EXPECT_EQ(ys(r.curves[4]), (std::vector<float>{100.0f, 99.0f}));
  EXPECT_EQ(r.curves[4].sigma, (std::vector<float>{0.6f, 0.6f}));
  EXPECT_EQ(ys(r.curves[6]), (std::vector<float>{4.7602f, 4.7602f}));
  EXPECT_EQ(r.curves[6].sigma, (std::vector<float>{3e-5f, 3e-5f}));
  // x runs from 10 to 20, so it is not constant. The next test has the opposite case, a single
  // refinement.
  EXPECT_FALSE(pvu_seq::constant_x(r));
}

// Each block is measured on its own: one refinement is read, a block that lists other
// parameters puts each value on the curve of its name, and a file of thousands of
// refinements is read whole.
TEST(SequentialResults, BlocksMeasuredOneByOne) {
  {
    const pvu_seq::seq_results r = pvu_seq::read_seq_lines(lines_of(block("t1", 0, 295, 1.1, 254.9, 100, three)));
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.curves.size(), 8u);
    for (const auto& c : r.curves) EXPECT_EQ(c.y.size(), 1u) << c.name;
    // With one point there is nothing for x to differ from, and that counts as constant.
    EXPECT_TRUE(pvu_seq::constant_x(r));
  }
  {
    // Three parameters again, but in another order, without Biso_O_ph1 and with Scale_ph1_pat1
    // added. Equal counts mean that a reader filing values by their position in the block would
    // mix up the curves.
    const std::vector<parameter> other = {{"Cell_A_ph1_pat1", 4.8, 1e-4}, {"Scale_ph1_pat1", 0.8, 0.003},
                                          {"Zero_pat1", 0.02, 0.002}};
    // The extra newline puts an empty line after the last block, which must be neither an error
    // nor a third refinement.
    const std::string text = block("a", 0, 1, 1, 1, 100, three) + block("b", 1, 2, 1, 1, 100, other) + "\n";
    const pvu_seq::seq_results r = pvu_seq::read_seq_lines(lines_of(text));
    ASSERT_EQ(r.error, "");
    // The eight curves of the first block and Scale_ph1_pat1, which is appended at the end because
    // it first appears in the second block.
    ASSERT_EQ(r.curves.size(), 9u);
    EXPECT_EQ(r.curves[5].name, "Zero_pat1");
    EXPECT_EQ(ys(r.curves[5]), (std::vector<float>{0.01f, 0.02f}));
    EXPECT_EQ(r.curves[6].name, "Cell_A_ph1_pat1");
    EXPECT_EQ(ys(r.curves[6]), (std::vector<float>{4.7602f, 4.8f}));
    // A curve may be shorter than the number of refinements. Biso_O_ph1 has just the point of the
    // first block, at x = 1, and Scale_ph1_pat1 just that of the second, at x = 2, so a point has
    // to be matched to its run by x or order and not by its index.
    EXPECT_EQ(r.curves[7].name, "Biso_O_ph1");
    EXPECT_EQ(r.curves[7].x, std::vector<float>{1.0f});
    EXPECT_EQ(r.curves[8].name, "Scale_ph1_pat1");
    EXPECT_EQ(r.curves[8].x, std::vector<float>{2.0f});
  }
  {
    std::string text;
    // 6000 blocks of 12 lines make 72000 lines. Orders run from 0 to 5999 and still fit the five
    // columns of PARVAL.
    for (int i = 0; i < 6000; ++i) text += block("r" + std::to_string(i), i, 295, 1, 1, 100, three);
    const pvu_seq::seq_results r = pvu_seq::read_seq_lines(lines_of(text));
    EXPECT_EQ(r.refinements, 6000);
    // The last curve is the last parameter of the block, so its final order shows that the last
    // block was read to its end.
    EXPECT_EQ(r.curves.back().order.back(), 5999);
  }
}

TEST(SequentialResults, RefusedFiles) {
  const std::string good = block("t1", 0, 10, 1.1, 254.9, 100, three);
  // Changes the first occurrence alone, in a copy of the good block. If the text to replace is not
  // there, find gives npos and replace throws, so a case that no longer fits the layout of block
  // cannot pass unnoticed.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  struct refusal {
    const char* what;
    std::string text, message;
  } cases[] = {
      {"an empty file", "", "Unknown number of refined parameters !!"},
      {"nothing after GLOBAL_CHI_2", good.substr(0, good.find("     1         R_Bragg")),
       "Unknown number of refined parameters !!"},
      {"no NPHASE", replaced("NPHASE     1\n", ""), "Number of phase not defined !!"},
      {"NPHASE 0", replaced("NPHASE     1", "NPHASE     0"), "Number of phase not defined !!"},
      {"an NPHASE past its field", replaced("NPHASE     1", "NPHASE 1006632960"), "Number of phase not defined !!"},
      {"a PARVAL without numbers", replaced("PARVAL     0", "PARVAL  none"), "Invalid PARVAL line !"},
      {"a GLOBAL_CHI_2 without a number", replaced("GLOBAL_CHI_2 ", "GLOBAL_CHI_2 x"),
       "Invalid GLOBAL_CHI_2 line !"},
      {"a parameter line without values", replaced("0.31", "abc"), "Invalid line 12 !"},
  };
  // The name of the case goes into the failure output, since several cases expect the same message
  // and the message alone would not identify them.
  for (const refusal& c : cases) {
    const pvu_seq::seq_results r = pvu_seq::read_seq_lines(lines_of(c.text));
    EXPECT_EQ(r.error, c.message) << c.what;
  }
}

// ---------------------------------------------------------- cyclic reflection list --

class CyclicReflectionList : public plotvue_test::scratch_test {};

// Below the title line stand the number of reflections, the run and its x value. A reflection then
// gives its indices, one more integer, the intensity, its sigma and the position: (1 0 4) has
// 5.838, 0.428 and 36.4043. With propagation vectors a fourth index follows the three. The blanks
// that end the first reflection line are wanted, as the assembly test checks that they are
// trimmed.
const char* run1 =
    " Pattern#  1 Phase No:   1 Corundum                      \n"
    "      3       1  295.00    <-- The number of effective reflections may be lower\n"
    "   0   1   2    6          5.534          0.287      26.4723       0.4988   \n"
    "   1   0   4    6          5.838          0.428      36.4043       0.4733\n"
    "   1   1   0    6          0.752          0.226      39.1273       0.4663\n";
// A run whose list lacks (1 0 4).
const char* run2 =
    " Pattern#  1 Phase No:   1 Corundum                      \n"
    "      2       2  300.00    <-- The number of effective reflections may be lower\n"
    "   0   1   2    6          5.000          0.300      26.4800       0.4988\n"
    "   1   1   0    6          0.800          0.200      39.1300       0.4663\n";
// A magnetic phase: two propagation vectors, four index columns.
const char* run3 =
    " Pattern#  1 Phase No:   1 Magnetic                      \n"
    "      3       3  305.00    <-- The number of effective reflections may be lower\n"
    " Number of propagation vectors:  2\n"
    "  1     0.50000   0.00000   0.00000\n"
    "  2     0.00000   0.50000   0.00000\n"
    "   0   1   2   0    6          6.000          0.400      26.5000       0.4988\n"
    "   1   0   4   1    6          7.000          0.500      36.5000       0.4733\n"
    "   1   0   4   2    6          8.000          0.600      36.6000       0.4733\n";

// The three runs include one whose reflection file does not exist, so the test shows that a gap in
// the series is passed over and does not end the list.
TEST_F(CyclicReflectionList, AssembledFromTheRunsFiles) {
  write_file("yy1_1.hkl", run1);
  write_file("yy3_1.hkl", run2);
  EXPECT_EQ(pvu_seq::reflection_file_suffix("yy2"), "");
  EXPECT_EQ(pvu_seq::reflection_file_suffix("yy1"), "_1.hkl");
  // An empty file is enough, because the suffix comes from the file name and not from the
  // contents.
  write_file("zz_4.hkl", "");
  EXPECT_EQ(pvu_seq::reflection_file_suffix("zz"), "_4.hkl");
  // The blank after abc.pcr must not reach the list, and yy2_1.hkl is named here although it was
  // never written.
  const std::string text = pvu_seq::pncyc_list_text(
      "abc.pcr ", 3, {{"yy1.dat", "yy1_1.hkl"}, {"yy2.dat", "yy2_1.hkl"}, {"yy3.dat", "yy3_1.hkl"}});
  const strings lines = lines_of(text);
  // 3 heading lines, then 3 name lines and the 5 lines of run1, then 3 name lines and the 4 lines
  // of run2, 18 in all. The second run adds nothing, not even its names.
  ASSERT_EQ(lines.size(), 3u + 3u + 5u + 3u + 4u);
  // The heading still says 3 data files: it is the number passed in, not the number of reflection
  // files found.
  EXPECT_EQ(strings(lines.begin(), lines.begin() + 6),
            (strings{"# Cyclic PRAVON: ", "# Number of data files:     3", "#", "#  PCR file: abc.pcr",
                     "#  DAT file: yy1.dat", "#  HKL file: yy1_1.hkl"}));
  EXPECT_EQ(lines[8], "   0   1   2    6          5.534          0.287      26.4723       0.4988");  // trimmed
  EXPECT_EQ(lines[12], "#  DAT file: yy3.dat");
}

TEST_F(CyclicReflectionList, ReadAndFollowedByTheIndices) {
  // Without runs the text is the heading alone, which lets the blocks be put together by hand
  // below.
  const std::string list = pvu_seq::pncyc_list_text("abc.pcr", 3, {});
  // run3 follows run2 without a name line between them, so a new block must also be recognised by
  // its own title line.
  const std::vector<pvu_seq::hkl_block> blocks = pvu_seq::read_pncyc_lines(
      lines_of(list + "#  PCR file: abc.pcr\n" + run1 + "#  PCR file: abc.pcr\n" + run2 + run3));
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].x, 295.0f);
  EXPECT_FALSE(blocks[0].vectors);
  ASSERT_EQ(blocks[0].reflections.size(), 3u);
  EXPECT_EQ(blocks[0].reflections[1].intensity, 5.838f);
  EXPECT_EQ(blocks[0].reflections[1].sigma, 0.428f);
  EXPECT_EQ(blocks[0].reflections[1].position, 36.4043f);
  EXPECT_EQ(blocks[1].reflections.size(), 2u);
  // This flag comes from the line that counts the propagation vectors. The vectors listed below it
  // must not be taken for reflections, hence exactly three of those.
  EXPECT_TRUE(blocks[2].vectors);
  ASSERT_EQ(blocks[2].reflections.size(), 3u);
  EXPECT_EQ(blocks[2].reflections[2].ivk, 2);
  EXPECT_EQ(blocks[2].reflections[2].intensity, 8.0f);
  EXPECT_EQ(blocks[2].reflections[2].position, 36.6f);

  EXPECT_EQ(pvu_seq::reflection_label(blocks[0].reflections[0], false), "(   0   1   2)");
  // A fourth index of 0 is left out of the label even when the block has vectors, while 1 is
  // shown.
  EXPECT_EQ(pvu_seq::reflection_label(blocks[2].reflections[0], true), "(   0   1   2)");
  EXPECT_EQ(pvu_seq::reflection_label(blocks[2].reflections[1], true), "(   1   0   4   1)");

  // (0 1 2) is in every run; (1 0 4) is not in the second one, and the third one lists it
  // per propagation vector.
  const pvu_seq::followed_points first = pvu_seq::follow_reflection(blocks, blocks[0].reflections[0], false);
  EXPECT_EQ(first.x, (std::vector<float>{295, 300, 305}));
  EXPECT_EQ(first.y, (std::vector<float>{5.534f, 5.0f, 6.0f}));
  EXPECT_EQ(first.sigma, (std::vector<float>{0.287f, 0.3f, 0.4f}));
  EXPECT_TRUE(first.missing.empty());
  const pvu_seq::followed_points second = pvu_seq::follow_reflection(blocks, blocks[0].reflections[1], true);
  EXPECT_EQ(second.x, (std::vector<float>{295}));
  EXPECT_EQ(second.y, (std::vector<float>{36.4043f}));
  EXPECT_EQ(second.sigma, (std::vector<float>{0}));
  // Runs are numbered from 1 here, while blocks are indexed from 0. The third run lists (1 0 4)
  // with vectors 1 and 2, and neither counts as the plain (1 0 4).
  EXPECT_EQ(second.missing, (std::vector<int>{2, 3}));
  const pvu_seq::followed_points magnetic = pvu_seq::follow_reflection(blocks, blocks[2].reflections[2], false);
  // The vector index is part of the match: 8.0 belongs to vector 2, and the 7.0 of vector 1 with
  // the same three indices is not taken.
  EXPECT_EQ(magnetic.y, (std::vector<float>{8.0f}));
  EXPECT_EQ(magnetic.missing, (std::vector<int>{1, 2}));

  // A heading with no run below it gives no blocks, not one empty block.
  EXPECT_TRUE(pvu_seq::read_pncyc_lines(lines_of("# Cyclic PRAVON: \n# Number of data files:     3\n#\n")).empty());
}

}  // namespace
