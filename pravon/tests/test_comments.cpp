// The explanatory blocks of the phase echo: which model numbers write a
// block and how it ends, and the codeword blocks of profile and
// integrated-data phases.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "setup_test_support.h"

namespace {

namespace pp = pravon_params;
namespace wo = write_out_mod;

// Checks what the listing writers add to .out, by line count and by exact text at chosen
// positions. The base fixture opens the listings before each test, and lines_of cuts out what one
// call added, so expectations do not depend on earlier output. The derived fixture fills the
// global refinement state with codes that reveal their own index, and its tests change that state
// between calls to see which lines appear, move or vanish.
class Comments : public setup_test::setup_case {
 protected:
  void SetUp() override {
    setup_case::SetUp();
    open_listings();
  }
  // The lines one call writes to .out.
  std::vector<std::string> lines_of(const std::function<void()>& call) {
    // The listing is measured before the call and read again after it; dropping the lines already
    // there means a silent call gives an empty vector.
    const std::size_t before = listing().size();
    call();
    const std::vector<std::string> l = listing();
    return std::vector<std::string>(l.begin() + static_cast<long>(before), l.end());
  }
};

TEST_F(Comments, ModelBlocksByNumber) {
  struct bcase {
    const char* what;
    std::function<void()> call;
    std::size_t lines;
    std::string first, last;
  };
  // In the refused shifts the number sits in a three-character field after one space: 3 prints as
  // two blanks and the digit, while -101 needs four characters and comes out as asterisks.
  const bcase cases[] = {
      {"size -12", [] { wo::comsize(-12); }, 0, "", ""},
      {"size 0", [] { wo::comsize(0); }, 0, "", ""},
      {"size 23", [] { wo::comsize(23); }, 0, "", ""},
      {"size -5: conditions block", [] { wo::comsize(-5); }, 8,
       " =>  Broadening of Bragg reflections according to the expressions: ", ""},
      {"size 14 on one line", [] { wo::comsize(14); }, 1,
       " => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 are broadened by size effects", ""},
      {"strain 12", [] { wo::comstra(12); }, 0, "", ""},
      {"strain 7 with the P line", [] { wo::comstra(7); }, 5, " => Uniaxial strain along a direction [S1,S2,S3] ", ""},
      {"shift -1 as shift 1", [] { wo::comshif(-1); }, 6, " => Uniaxial shifts along a direction [S1,S2,S3] ", ""},
      {"shift 3", [] { wo::comshif(3); }, 1, " ==> Sorry, no shift model available!   3", ""},
      {"shift -101", [] { wo::comshif(-101); }, 1, " ==> Sorry, no shift model available! ***", ""},
      {"shift -102 quadratic and quartic", [] { wo::comshif(-102); }, 9,
       " =>  Shifts of Bragg reflections according to the expressions: ", ""},
  };
  for (const bcase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> l = lines_of(c.call);
    // The count is settled first because front() and back() on an empty vector are undefined;
    // cases of zero lines leave the loop body just below for the same reason.
    ASSERT_EQ(l.size(), c.lines);
    if (c.lines == 0) continue;
    EXPECT_EQ(l.front(), c.first);
    // With one line, front and back are the same string, so it is compared with first again and
    // the last column is ignored.
    EXPECT_EQ(l.back(), c.last.empty() && c.lines > 1 ? "" : c.lines == 1 ? c.first : c.last);
  }
  EXPECT_EQ(lines_of([] { wo::comshif(1); }), lines_of([] { wo::comshif(-1); }));
}

class Codewords : public Comments {
 protected:
  void SetUp() override {
    Comments::SetUp();
    auto& rs = pp::refinement_state;
    rs.NPATT = 2;
    rs.Nph = 1;
    rs.Cry = 0;
    phase = pp::phase_state{};
    for (int p = 1; p <= 2; ++p) {
      rs.phase_pattern[1][p] = pp::phase_pattern_state{};
      rs.phase_pattern[1][p].contrib = 1;
      rs.phase_pattern[1][p].Npr = 7;
      // Slot k gets the code 10k + 1, so a printed codeword names its slot: 181.000 comes from
      // prof_param 18.
      for (int k = 1; k <= 60; ++k) rs.phase_pattern[1][p].prof_param[k].code = static_cast<float>(10 * k + 1);
    }
  }
  pp::phase_state& phase = pp::refinement_state.phase[1];
};

TEST_F(Codewords, OneProfileBlockPerPattern) {
  pp::refinement_state.phase_pattern[1][2].contrib = 0;
  std::vector<std::string> l = lines_of([] { wo::print_codesprof(1); });
  ASSERT_EQ(l.size(), 13u);
  EXPECT_EQ(l[1], " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  1");
  EXPECT_EQ(l[3], " => Overall scale factor:   11.000");
  EXPECT_EQ(l[11], " => Strain parameters        :  181.000 191.000 201.000");
  pp::refinement_state.phase_pattern[1][2].contrib = 1;
  phase.Str = 1;  // strain in the generalized block: three zeros on the line
  phase.Strain_Model = -1;
  l = lines_of([] { wo::print_codesprof(1); });
  EXPECT_EQ(l[11], " => Strain parameters        :    0.000   0.000   0.000");
  const std::vector<std::string> heading = {"", "",
                                            " => Generalized S_HKL Strain parameters and codes for Laue Class  -1  "};
  EXPECT_EQ(std::vector<std::string>(l.begin() + 13, l.begin() + 16), heading);
  // Model -1 has no rows; the Lorentzian strain follows when a strain model
  // is set, then the block of the second pattern.
  EXPECT_EQ(l[16], " =>  Lorentzian strain coeff.+ code ");
  // The code is that of slot 33: 10 x 33 + 1 = 331.
  EXPECT_EQ(l[17], "       0.00000     331.00000");
  // The first block now takes 13 + 3 + 2 = 18 lines, so the second starts at l[18] and has its
  // title at l[19].
  EXPECT_EQ(l[19], " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  2");
  // Profile function 10 of time of flight adds the thermal line.
  pp::refinement_state.pattern[1].Uni = 1;
  pp::refinement_state.phase_pattern[1][1].Npr = 10;
  pp::refinement_state.phase_pattern[1][2].contrib = 0;
  phase.Str = 0;
  phase.Strain_Model = 0;
  l = lines_of([] { wo::print_codesprof(1); });
  EXPECT_EQ(l.back().substr(0, 26), " => Codewords - Thermal al");
}

TEST_F(Codewords, IntegratedDataBlockLines) {
  pp::refinement_state.phase_pattern[1][1].Irf = 4;
  pp::refinement_state.phase_pattern[1][2].contrib = 0;
  phase.Num_ScaleFact = 24;
  std::vector<std::string> l = lines_of([] { wo::print_codesprof(1); });
  ASSERT_EQ(l.size(), 13u);
  EXPECT_EQ(l[1], " ==> CODEWORDS FOR Scale and Extinction PARAMETERS:");
  // Scale factors do not follow slot order: the first five use slots 1 to 5, the sixth uses slot
  // 12, because slots 13 to 19 hold the extinction codes.
  EXPECT_EQ(l[3], " => Scale factors ( 1: 6):   11.000  21.000  31.000  41.000  51.000 121.000");
  // Slot 35 is passed over here: 341 is followed by 361.
  EXPECT_EQ(l[9], " => Scale factors (19:24):  321.000 331.000 341.000 361.000 371.000 381.000");
  EXPECT_EQ(l[11], " => Extinction parameters:  131.000 141.000 151.000 161.000 171.000 181.000 191.000");
  // Rows are printed whole, so a seventh factor brings out all of 7 to 12, from slots 20 to 25.
  // Each row takes two lines, and two rows fewer than with 24 factors shorten the block from 13
  // lines to 9.
  phase.Num_ScaleFact = 7;
  l = lines_of([] { wo::print_codesprof(1); });
  EXPECT_EQ(l.size(), 9u);
  EXPECT_EQ(l[5], " => Scale factors ( 7:12):  201.000 211.000 221.000 231.000 241.000 251.000");
}

}  // namespace
