// The peak-fit input files read back: what the one writer writes reads to the same
// records, hand-written spacing (comments anywhere, commas, labels, short lines) reads as
// the fits expect, the limits (background points, 500 parameters), the instrument codes,
// the fit state of a block, and the block loop with its dialogs and messages.
#include <gtest/gtest.h>

#include <fstream>

#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_fit_input.h"
#include "pvu_pik.h"
#include "pvu_tof_model.h"
#include "realwin_headless.h"

namespace {

using plotvue_params::pv;
namespace fi = pvu_fit_input;

// The non-zero cont of a block announces another block after it, so a file of several blocks needs
// 1 in each but the last. The shift moves both peaks by the same amount, which lets a test tell
// from a position which block it is looking at.
pvu_pik::cw_block cw_sample(int cont, float shift) {
  pvu_pik::cw_block b;
  b.title = "TITLE: two silicon peaks";
  b.ang_init = 27.5f, b.ang_fin = 48.25f;
  b.ncyc = 20, b.inte = 1, b.inst = 10, b.jobt = 1, b.cont = cont, b.weight = 0, b.corr = 50;
  b.constr = true, b.percent = 3, b.irf = true;
  b.lambda1 = 1.54056f, b.lambda2 = 1.54439f;
  // Index 1 is zero on purpose: ABlockInTheFitState first expects the asymmetry off, then puts
  // 0.02 there and expects it on.
  b.global = {0.5f, 0.0f, 0.0f, 0.0042f, -0.0021f, 0.0035f, 0.0f, 0.45f, 0.001f};
  b.global_code = {0, 0, 0, 1, 1, 1, 0, 1, 0};
  // Both points lie outside ang_init to ang_fin (27.0 below 27.5, 49.0 above 48.25), so applying
  // this block widens the fit range at both ends.
  b.background = {{27.0f, 120.5f, 1}, {49.0f, 118.25f, 1}};
  b.peaks = {{28.442f + shift, 15234.5f, 0.0125f, -0.05f, {1, 1, 1, 0}},
             {47.303f + shift, 9120.25f, 0.0f, 0.0f, {1, 1, 0, 0}}};
  b.chi2 = 1.25f;
  return b;
}

// A time-of-flight block has six global parameters and six values a peak, against nine and four
// for constant wavelength; with two background points and one peak it makes 6 + 2 + 6 = 14
// parameters.
pvu_pik::tof_block tof_sample(int cont) {
  pvu_pik::tof_block b;
  b.title = "Synthetic time of flight";
  b.tof_init = 9000.0f, b.tof_fin = 12000.5f;
  b.ncyc = 15, b.inst = 10, b.jobt = 0, b.cont = cont, b.weight = 1, b.corr = 60;
  b.percent = 10;
  b.dtt = 6500.25f;
  b.global = {0.2f, 0.03f, 12.0f, 30.0f, 2.0f, 0.1f};
  b.global_code = {1, 1, 0, 1, 0, 1};
  // These points sit exactly on tof_init and tof_fin, so a test that wants the range widened has
  // to move one of them first.
  b.background = {{9000.0f, 50.5f, 1}, {12000.5f, 48.25f, 1}};
  b.peaks = {{{10000.0f, 5000.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {1, 1, 0, 0, 0, 0}}};
  return b;
}

// Joins the blocks with nothing between them, as a file of several blocks holds them. Comparing
// two such texts compares every field the writer prints, at the precision it prints, without
// needing an equality operator on the records.
template <class Block>
std::string text_of(const std::vector<Block>& blocks, std::string (*text)(const Block&)) {
  std::string s;
  for (const auto& b : blocks) s += text(b);
  return s;
}

TEST(FitInputRead, WhatTheWriterWritesReadsBackToTheSameRecords) {
  // The cont values 1, 1, 0 chain the three blocks; the reader goes on to a next block only while
  // the one just read announces it.
  std::vector<pvu_pik::cw_block> cw = {cw_sample(1, 0.0f), cw_sample(1, 0.01f), cw_sample(0, 0.02f)};
  const std::string written = text_of(cw, &pvu_pik::cw_text);
  const auto read = fi::read_cw_blocks(written);
  ASSERT_EQ(read.failure, fi::stop::none);
  ASSERT_EQ(read.blocks.size(), 3u);
  // The closing Chi2 line of a fit is a comment to the reader.
  for (auto& b : cw) b.chi2.reset();
  EXPECT_EQ(text_of(read.blocks, &pvu_pik::cw_text), text_of(cw, &pvu_pik::cw_text));
  // Block 2 was shifted by 0.02, so its second peak is at 47.303 + 0.02 = 47.323. This shows that
  // the values come back in their own block and not only that two texts agree.
  EXPECT_FLOAT_EQ(read.blocks[2].peaks[1].position, 47.323f);
  EXPECT_FLOAT_EQ(read.blocks[0].lambda2, 1.54439f);
  EXPECT_TRUE(read.blocks[0].constr && read.blocks[0].irf);

  const std::vector<pvu_pik::tof_block> tof = {tof_sample(1), tof_sample(0)};
  const auto tread = fi::read_tof_blocks(text_of(tof, &pvu_pik::tof_text));
  ASSERT_EQ(tread.failure, fi::stop::none);
  ASSERT_EQ(tread.blocks.size(), 2u);
  EXPECT_EQ(text_of(tread.blocks, &pvu_pik::tof_text), text_of(tof, &pvu_pik::tof_text));
  EXPECT_FLOAT_EQ(tread.blocks[1].dtt, 6500.25f);
}

TEST(FitInputRead, TheWritersGoldensReadBack) {
  struct golden {
    const char* file;
    bool tof;
  };
  for (const golden& g : {golden{"start_cwl.pik", false}, golden{"start_tof.pik", true}}) {
    SCOPED_TRACE(g.file);
    // Binary mode keeps the line ends as stored, since the rewritten text is compared with the
    // file byte for byte.
    std::ifstream in(std::string(PLOTVUE_DATA) + "/pik/" + g.file, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened also gives an empty string, so a wrong path stops here and not
    // as a reading failure further on.
    ASSERT_FALSE(text.empty());
    if (g.tof) {
      const auto r = fi::read_tof_blocks(text);
      ASSERT_EQ(r.failure, fi::stop::none);
      EXPECT_EQ(text_of(r.blocks, &pvu_pik::tof_text), text);
    } else {
      const auto r = fi::read_cw_blocks(text);
      ASSERT_EQ(r.failure, fi::stop::none);
      EXPECT_EQ(text_of(r.blocks, &pvu_pik::cw_text), text);
    }
  }
}

TEST(FitInputRead, TheSiliconExampleIsInTheWrittenLayout) {
  std::ifstream in(std::string(EXAMPLES_DIR) + "/si_cu.pik", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto r = fi::read_cw_blocks(text);
  ASSERT_EQ(r.failure, fi::stop::none);
  ASSERT_EQ(r.blocks.size(), 1u);
  EXPECT_EQ(pvu_pik::cw_text(r.blocks[0]), text);
  EXPECT_EQ(r.blocks[0].peaks.size(), 3u);
  EXPECT_EQ(fi::format_of_instrument(r.blocks[0].inst), 1);
}

TEST(FitInputRead, HandWrittenSpacing) {
  // The control line gives, in order, the two limits, 2 background points, 1 peak, ncyc 10, inte
  // 0, inst 10 and jobt 1; cont and the columns after it are left out. Nine global lines follow,
  // with a comment between the third and the fourth.
  const std::string text =
      "! a comment before the title\n"
      "   ! an indented comment\n"
      "  Silicon by hand\n"
      "27.0, 30.0, 2, 1, 10, 0, 10, 1\n"  // eight values only
      "1.5406 1.5444  <=  Lambda1 & Lambda2\n"
      "0.5 0\n0 0\n0 0\n! between the globals\n0.004 1\n-0.002 1\n0.003 1\n0 0\n0.5 1\n0 0\n"
      "26.5 100 1\n"
      "30.5,98.5,1\n"
      "28.44 15000 0 0 1 1 1 0   <= the 111 peak\n";
  const auto r = fi::read_cw_blocks(text);
  ASSERT_EQ(r.failure, fi::stop::none);
  ASSERT_EQ(r.blocks.size(), 1u);
  const auto& b = r.blocks[0];
  EXPECT_EQ(b.title, "Silicon by hand");
  EXPECT_EQ(b.jobt, 1);
  EXPECT_EQ(b.cont, 0);  // the missing columns read as 0
  EXPECT_FALSE(b.irf);
  EXPECT_FLOAT_EQ(b.lambda2, 1.5444f);
  // Index 3 is the first global after the comment line; 0.004 here shows that the comment does not
  // take up one of the nine places.
  EXPECT_FLOAT_EQ(b.global[3], 0.004f);
  EXPECT_EQ(b.global_code[7], 1);
  ASSERT_EQ(b.background.size(), 2u);
  EXPECT_FLOAT_EQ(b.background[1].value, 98.5f);
  ASSERT_EQ(b.peaks.size(), 1u);
  EXPECT_EQ(b.peaks[0].codes, (std::array<int, 4>{1, 1, 1, 0}));
  // A title that begins with "!" is a comment: the control line is taken for the title.
  const auto first = fi::read_first_pass("!Title\n27 30 2 1 10 0 10 1\n1.54 1.54\n", false);
  // With the real title skipped, every line moves up one place: the wavelength line is then tried
  // as the control line, and its two values are too few for one.
  EXPECT_TRUE(first.title);
  EXPECT_FALSE(first.control);
  const auto passed = fi::read_first_pass(text, false);
  EXPECT_TRUE(passed.control);
  EXPECT_EQ(passed.inst, 10);
  EXPECT_EQ(passed.jobt, 1);
}

// A constant-wavelength block with nbac background points and npeak peaks.
std::string cw_text(int nbac, int npeak, const std::string& wavelengths = "1.54 1.54") {
  // After the two limits and the two counts come ncyc, inte, inst, jobt, cont, weight, corr,
  // constr, percent and irf. The tests below edit this line by searching for " 10 0 0 0 50" (inst
  // to corr), so a change of these values must be made there too.
  std::string s = "title\n10 20 " + std::to_string(nbac) + " " + std::to_string(npeak) + " 5 0 10 0 0 0 50 0 5 0\n" +
                  wavelengths + "\n";
  for (int j = 0; j < 9; ++j) s += "0 0\n";
  // Steps of 0.1 from 10 keep even 101 points within the 10 to 20 range of the control line: the
  // last is at 10 + 100 * 0.1 = 20.
  for (int i = 0; i < nbac; ++i) s += std::to_string(10 + i * 0.1) + " 1 0\n";
  // A negative npeak writes its count in the control line but no peak lines.
  for (int k = 0; k < npeak; ++k) s += "15 100 0 0 1 1 0 0\n";
  return s;
}

std::string tof_text(int nbac, int npeak, const std::string& background = "9000 1 0") {
  // There is no inte column here, so inst is the sixth value and not the seventh as in the
  // constant-wavelength line.
  std::string s = "title\n9000 12000 " + std::to_string(nbac) + " " + std::to_string(npeak) +
                  " 5 10 0 0 0 50 0 5\n6500\n";
  for (int j = 0; j < 6; ++j) s += "0 0\n";
  for (int i = 0; i < nbac; ++i) s += background + "\n";
  for (int k = 0; k < npeak; ++k) s += "10000 100 0 0 0 0 1 1 0 0 0 0\n";
  return s;
}

TEST(FitInputRead, LimitsAndBrokenFiles) {
  struct limit_case {
    const char* what;
    std::string text;
    bool tof;
    fi::stop failure;
    // Blocks kept when the reading stops. The block that fails is not among them, so a failure in
    // the first block leaves none.
    std::size_t blocks;
  };
  // The parameter limit is tried on both sides: 9 + 87 + 4 * 101 = 500 passes and one more
  // background point gives 501. For time of flight, 6 + 9 + 6 * 81 = 501. The cut file loses 38
  // characters, which is two peak lines of 19 with their line ends, so one peak is left of the
  // three announced.
  const limit_case cases[] = {
      {"CW 100 background points", cw_text(100, 1), false, fi::stop::none, 1},
      {"CW 101 background points", cw_text(101, 1), false, fi::stop::too_many_background, 0},
      {"CW 500 parameters", cw_text(87, 101), false, fi::stop::none, 1},
      {"CW 501 parameters", cw_text(88, 101), false, fi::stop::too_many_parameters, 0},
      {"CW negative peak count", cw_text(2, -1), false, fi::stop::wrong_format, 0},
      {"CW wavelength line unreadable", cw_text(2, 1, "1.54 Angstrom"), false, fi::stop::wrong_format, 0},
      {"CW file cut in its peaks", cw_text(2, 3).substr(0, cw_text(2, 3).size() - 38), false, fi::stop::wrong_format,
       0},
      {"TOF 60 background points", tof_text(60, 1), true, fi::stop::none, 1},
      {"TOF 61 background points", tof_text(61, 1), true, fi::stop::too_many_background, 0},
      {"TOF 501 parameters", tof_text(9, 81), true, fi::stop::too_many_parameters, 0},
      {"TOF background unreadable", tof_text(2, 1, "9000 1"), true, fi::stop::wrong_format, 0},
  };
  for (const limit_case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.tof) {
      const auto r = fi::read_tof_blocks(c.text);
      EXPECT_EQ(r.failure, c.failure);
      EXPECT_EQ(r.blocks.size(), c.blocks);
    } else {
      const auto r = fi::read_cw_blocks(c.text);
      EXPECT_EQ(r.failure, c.failure);
      EXPECT_EQ(r.blocks.size(), c.blocks);
    }
  }
  // A second block announced but missing: the first stays, the reading stops.
  std::string two = cw_text(2, 1);
  // The searched text is 12 characters long, from the space before inst to the end of corr; its
  // third number is cont. Nothing follows the block, so the reader meets the end of the text where
  // it expects a second title.
  two.replace(two.find(" 10 0 0 0 50"), 12, " 10 0 1 0 50");  // Cont 1
  const auto r = fi::read_cw_blocks(two);
  EXPECT_EQ(r.blocks.size(), 1u);
  EXPECT_EQ(r.failure, fi::stop::wrong_format);
  // The message quotes the constant-wavelength count, nine globals and four values a peak.
  EXPECT_EQ(fi::stop_message(fi::stop::too_many_parameters, 501, false),
            " ! WARNING: too many parameters (501 = 9 + Nbac + 4*Npeak): at most 500 !");
}

TEST(FitInputRead, InstrumentCodes) {
  const std::pair<int, int> accepted[] = {{0, 2}, {1, 3}, {3, 4}, {4, 5}, {5, 6},
                                          {6, 7}, {8, 8}, {9, 9}, {10, 1}, {11, 10}};
  for (const auto& [inst, format] : accepted) EXPECT_EQ(fi::format_of_instrument(inst), format) << inst;
  // These are the two gaps in the accepted codes and one value beyond each end. A refused code
  // gives a result that tests false, while code 0 is a valid one.
  for (int inst : {-1, 2, 7, 12}) EXPECT_FALSE(fi::format_of_instrument(inst)) << inst;
}

TEST(FitInputRead, ABlockInTheFitState) {
  auto b = cw_sample(0, 0.0f);
  b.background[0].x = 26.0f;  // outside the range: widens it
  b.jobt = 2;
  fi::apply_cw_block(b);
  namespace f = cw_peak_fit;
  // The range starts at the lower of ang_init (27.5) and the first background point (26.0), and
  // ends at the higher of ang_fin (48.25) and the last one (49.0).
  EXPECT_FLOAT_EQ(f::ain, 26.0f);
  EXPECT_FLOAT_EQ(f::afin, 49.0f);
  EXPECT_EQ(f::n_ba, 2);
  EXPECT_EQ(f::npeakx, 2);
  // The parameters lie in one array: globals at 0 to 8, background heights at 9 and 10, then four
  // values a peak, at 11 to 14 and 15 to 18. The indices checked below follow from this order and
  // move with the number of background points.
  EXPECT_EQ(f::vs.np, 9 + 2 + 8);
  EXPECT_FLOAT_EQ(f::rla, 1.54439f / 1.54056f);
  // The block itself holds 0.5 here, so the zero comes from Jobt 2 and not from the input.
  EXPECT_FLOAT_EQ(f::vs.pv[0], 0.0f);  // Jobt 2: one wavelength
  EXPECT_EQ(f::vs.code[0], 0);
  EXPECT_FLOAT_EQ(f::vs.pv[3], 0.0042f);
  EXPECT_FLOAT_EQ(f::vs.pv[10], 118.25f);  // the second background point's value
  EXPECT_FLOAT_EQ(f::bac_pos[1], 49.0f);
  EXPECT_FLOAT_EQ(f::vs.pv[11], 28.442f);  // the first peak's position (value 12)
  EXPECT_FLOAT_EQ(f::vs.pv[13], 0.0125f);
  EXPECT_EQ(f::vs.code[14], 0);
  EXPECT_FLOAT_EQ(f::vs.pv[15], 47.303f);
  EXPECT_TRUE(pv.create_IRF_file);
  EXPECT_EQ(f::title, "TITLE: two silicon peaks");
  EXPECT_EQ(f::c.icyc, 20);
  EXPECT_EQ(f::c.corrmax, 50);
  EXPECT_TRUE(f::c.constr);
  EXPECT_FLOAT_EQ(f::c.percent, 3.0f);
  EXPECT_FALSE(f::asymmetry_on);
  // A zero Constr leaves the box rule as it was; an S_L switches the asymmetry on.
  b.constr = false;
  b.global[1] = 0.02f;
  // This second call works on the state the first one left, where constr is already true; the
  // check after it depends on that order.
  fi::apply_cw_block(b);
  EXPECT_TRUE(f::c.constr);
  EXPECT_TRUE(f::asymmetry_on);
}

TEST(FitInputRead, ATimeOfFlightBlockInTheFitState) {
  auto b = tof_sample(0);
  b.background[1].tof = 12500.0f;  // beyond TOF_fin: widens the range
  fi::apply_tof_block(b);
  namespace t = tof_diffraction;
  EXPECT_FLOAT_EQ(t::tof_init, 9000.0f);
  EXPECT_FLOAT_EQ(t::tof_fin, 12500.0f);
  EXPECT_EQ(t::nbac, 2);
  EXPECT_EQ(t::npeakx, 1);
  // Globals are at 0 to 5, the two background heights at 6 and 7, and the peak's six values at 8
  // to 13. Codes use the same indices, so code 9 belongs to the peak's second value.
  EXPECT_EQ(t::vs.np, 6 + 2 + 6);
  EXPECT_FLOAT_EQ(t::dtt, 6500.25f);
  EXPECT_FLOAT_EQ(t::vs.pv[3], 30.0f);  // Sig-1
  EXPECT_EQ(t::vs.code[3], 1);
  EXPECT_FLOAT_EQ(t::vs.pv[7], 48.25f);  // the second background height (value 8)
  EXPECT_FLOAT_EQ(t::vs.pv[8], 10000.0f);  // the peak's position (value 9)
  EXPECT_EQ(t::vs.code[9], 1);
  EXPECT_EQ(t::c.icyc, 15);
  EXPECT_EQ(t::c.iw, 1);
  EXPECT_EQ(t::c.corrmax, 60);
}

class FitInputStart : public plotvue_test::scratch_test {
 protected:
  // The transcript grows until it is cleared, so these are all the message boxes since the last
  // clear_transcript.
  std::vector<std::string> boxes() const { return plotvue_test::transcript_lines_with("message_box"); }
};

TEST_F(FitInputStart, OneFitPerBlockOnTheChosenDataFile) {
  std::vector<pvu_pik::cw_block> blocks = {cw_sample(1, 0.0f), cw_sample(1, 0.01f), cw_sample(0, 0.02f)};
  std::filesystem::create_directories(dir_ / "in");
  ASSERT_TRUE(pvu_pik::write_cw_file(dir_ / "in" / "Si_PF.new", blocks));
  write_file("data/si.xy", "28 1\n");
  // The dialogs take the scripted answers in order: the input file is asked for first, the data
  // file second.
  realwin::headless::script().file((dir_ / "in" / "Si_PF.new").string()).file((dir_ / "data" / "si.xy").string());
  int ierr = 0;
  std::vector<float> positions;
  // The callback stands in for the fit. It reads the position from the shared fit state and not
  // from its argument, which shows that each block has been applied before its fit is called.
  fi::cwl_profile_fitting_start(ierr, [&](const pvu_pik::cw_block& b, int& e) {
    positions.push_back(cw_peak_fit::vs.pv[11]);
    EXPECT_EQ(b.corr, 50);
    e = 1;
  });
  EXPECT_TRUE(pv.click_on_ok);
  EXPECT_EQ(ierr, 1);
  // The first callback already sets the error to 1, yet all three blocks are run: a fit's error is
  // handed back in ierr but does not end the loop.
  ASSERT_EQ(positions.size(), 3u);
  // The last block's shift of 0.02 gives 28.442 + 0.02 = 28.462.
  EXPECT_FLOAT_EQ(positions[2], 28.462f);
  EXPECT_EQ(pv.Num_file_format, 1);  // Inst 10
  EXPECT_EQ(pv.fit_file_name, (dir_ / "data" / "si.xy").string());
  EXPECT_EQ(pv.fit_file_format, 1);
  // The file code is the data file's full path without its extension, while fichier_reduit is the
  // bare name with it.
  EXPECT_EQ(cw_peak_fit::filecode, (dir_ / "data" / "si").string());
  EXPECT_EQ(pv.fichier_reduit, "si.xy");
  // The ".new" is read where it is; no ".pik" copy is made, the name keeps its case.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "in" / "Si_PF.pik"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "in" / "si_pf.pik"));
  EXPECT_EQ(pv.file_type.PIK, (dir_ / "in" / "Si_PF.new").string());
  EXPECT_TRUE(boxes().empty());
}

TEST_F(FitInputStart, RefusalsAndCancels) {
  struct start_case {
    const char* what;
    std::string text;  // of the input file
    bool tof;
    bool cancel_data;  // cancel the data-file dialog
    std::string message;
    // The flag does not simply mean success: it stays true after a refused title, control line,
    // instrument or background count, and is false after a cancel or a wrong-format message.
    bool click_on_ok;
    int fits;
  };
  std::string inst7 = cw_text(2, 1);
  inst7.replace(inst7.find(" 10 0 0 0 50"), 12, " 7 0 0 0 50");
  // Jobt is 1 here because this case needs the data-file dialog to cancel; the other cases have
  // Jobt 0 and script no second answer.
  std::string jobt1 = cw_text(2, 1);
  jobt1.replace(jobt1.find(" 10 0 0 0 50"), 12, " 10 1 0 0 50");
  const start_case cases[] = {
      {"empty file", "", false, false, "! read title: unknown format !", true, 0},
      {"CW control line", "title\n10 20 2\n", false, false, "! read ain, afin ...: unknown format !", true, 0},
      {"TOF control line", "title\n9000 x\n", true, false, "! Unknown format !", true, 0},
      {"instrument 7", inst7, false, false, "!  Format non compatible with Plotvue ! ", true, 0},
      {"data file cancelled", jobt1, false, true, "", false, 0},
      {"wavelengths", cw_text(2, 1, "x y"), false, false, " ! Wrong PIK file format !", false, 0},
      {"background points", cw_text(101, 1), false, false, " ! WARNING: too many background parameters !", true, 0},
      {"TOF background line", tof_text(2, 1, "9000"), true, false, " ! Wrong PIK file format !", false, 0},
      {"TOF fit", tof_text(2, 1), true, false, "", true, 1},
  };
  for (const start_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("input.pik", c.text);
    // Without this, boxes() would still return the messages of the cases before.
    realwin::headless::clear_transcript();
    realwin::headless::script().file((dir_ / "input.pik").string());
    if (c.cancel_data) realwin::headless::script().cancel();
    int fits = 0, ierr = 0;
    if (c.tof)
      fi::tof_profile_fitting_start([&](const pvu_pik::tof_block&) { ++fits; });
    else
      fi::cwl_profile_fitting_start(ierr, [&](const pvu_pik::cw_block&, int&) { ++fits; });
    EXPECT_EQ(fits, c.fits);
    EXPECT_EQ(pv.click_on_ok, c.click_on_ok);
    const auto b = boxes();
    if (c.message.empty()) {
      EXPECT_TRUE(b.empty()) << (b.empty() ? "" : b[0]);
    } else {
      ASSERT_FALSE(b.empty());
      // Only part of the first box is compared, so its title and any later box are free to differ.
      EXPECT_NE(b[0].find(c.message), std::string::npos) << b[0];
    }
    // An instrument without a format brings a second box, which names the input file.
    if (std::string(c.what) == "instrument 7") {
      ASSERT_EQ(b.size(), 2u);
      EXPECT_NE(b[1].find("input.pik"), std::string::npos) << b[1];
    }
  }
  // Cancel in the file dialog: nothing, click_on_ok false.
  realwin::headless::clear_transcript();
  realwin::headless::script().cancel();
  int ierr = 0;
  // No fit function is given, as a cancelled dialog must return before one is called.
  fi::cwl_profile_fitting_start(ierr, nullptr);
  EXPECT_FALSE(pv.click_on_ok);
  EXPECT_TRUE(boxes().empty());
}

}  // namespace
