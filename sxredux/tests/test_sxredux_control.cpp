// The control file and the prompts: keyword matching and values, the stops
// for missing files and unreadable values, and prompt mode.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "sxr_state.h"
#include "sxredux_test_util.h"
#include "twin_mod.h"

namespace {

using sxredux_test::rs;
using sxredux_test::has;
using sxredux_test::read_job;
using sxredux_test::scratch;

const std::string three = sxredux_test::three_observations();

struct keyword_case {
  const char* lines;
  std::function<void(const sxredux::reduction_settings&)> check;
};

TEST(ControlFile, KeywordsAndTheirValues) {
  scratch dir("keywords");
  const keyword_case cases[] = {
      // the value starts after the keyword and its blanks, one blank or more
      {"WAVE 1.5406\n", [](const auto& s) { EXPECT_FLOAT_EQ(s.wave, 1.5406f); }},
      {"WAVE  1.5406\n", [](const auto& s) { EXPECT_FLOAT_EQ(s.wave, 1.5406f); }},
      {"KVEC 0.5 0 0\n",
       [](const auto& s) {
         EXPECT_TRUE(s.kvec_given);
         EXPECT_EQ(s.kvec, (sxredux::rvec3{0.5f, 0.0f, 0.0f}));
       }},
      // stripped before the key is compared; a comment is skipped whatever follows
      {"   ! TRANS 2 0 0 0 2 0 0 0 2\n", [](const auto& s) { EXPECT_FALSE(s.transforming()); }},
      {"   TRANS  1 0 0 0 1 0 0 0 1\n",
       [](const auto& s) {
         EXPECT_TRUE(s.transforming() && s.matrix_given);
         EXPECT_EQ(s.M, (sxredux::rmat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
       }},
      {"TRANS 0 1 0, 1 0 0, 0 0 -1\n", [](const auto& s) { EXPECT_EQ(s.M[2][2], -1.0f); }},
      {"HKL_T 3\nHKL_T 5\n", [](const auto& s) { EXPECT_EQ(s.layout, 5); }},
      {"hkl_type 4\n", [](const auto& s) { EXPECT_EQ(s.layout, 4); }},
      {"CELL=5 5 5 90 90 90\n", [](const auto& s) { EXPECT_FALSE(s.cell_given); }},
      {"cells 5 5 5 90 90 90\n", [](const auto& s) { EXPECT_FALSE(s.cell_given); }},
      {"cell 5 6 7 90 95 90\n",
       [](const auto& s) {
         EXPECT_TRUE(s.cell_given);
         EXPECT_FLOAT_EQ(s.cell.cell[1], 6.0f);
         EXPECT_FLOAT_EQ(s.cell.ang[1], 95.0f);
       }},
      {"SPGR   P 21/c\n", [](const auto& s) { EXPECT_EQ(s.spg_symbol, "P 21/c              "); }},
      {"NFRDL\nPOWDE\nDOMAI\n",
       [](const auto& s) {
         EXPECT_FALSE(s.friedel);
         EXPECT_TRUE(s.powder && s.domain_avg);
       }},
      {"", [](const auto& s) {
         EXPECT_TRUE(s.friedel);
         EXPECT_FALSE(s.powder || s.domain_avg || s.kvec_given || s.scale_given);
         EXPECT_FLOAT_EQ(s.warn, 0.25f);
         EXPECT_FLOAT_EQ(s.epsil, 0.01f);
       }},
      {"WARN 0.3\nSCALE 2.5\nEPSIL 0.02\n",
       [](const auto& s) {
         EXPECT_FLOAT_EQ(s.warn, 0.3f);
         EXPECT_FLOAT_EQ(s.scale, 2.5f);
         EXPECT_FLOAT_EQ(s.epsil, 0.02f);
       }},
      // the twin law takes the wavelength in force at its TWIN line
      {"WAVE 1.0\nTWIN\n TWIN_typ 1\n TWIN_mat 1 0 0 0 1 0 0 0 1\n TWIN_end\nWAVE 2.0\n",
       [](const auto& s) {
         EXPECT_TRUE(s.twin);
         EXPECT_FLOAT_EQ(twin_mod::twin.wavelength, 1.0f);
         EXPECT_FLOAT_EQ(s.wave, 2.0f);
         EXPECT_EQ(twin_mod::twin.n_domains, 1);
       }},
  };
  for (const keyword_case& c : cases) {
    SCOPED_TRACE(c.lines);
    const auto r = read_job(std::string("HKL_T 4\n") + c.lines, three);
    EXPECT_FALSE(r.stopped) << r.console;
    c.check(rs.set);
  }
}

TEST(ControlFile, ConsoleEchoAndTolerance) {
  scratch dir("echo");
  auto r = read_job("HKL_T 4\n", three, "the title");
  EXPECT_TRUE(has(r.console, "       DATA REDUCTION PROGRAM: Sxredux\n"));
  EXPECT_TRUE(has(r.console, " => Name of the input file: job.hkl\n => Code of the output file: job\n"));
  EXPECT_TRUE(has(r.console, " => Default value of Epsilon for integer/real comparisons :   0.0100\n"));
  EXPECT_EQ(rs.set.title, fortio::fixlen("the title", 132));
  r = read_job("HKL_T 4\nEPSIL 0.002\n", three);
  EXPECT_TRUE(has(r.console, " => Epsilon for integer/real comparisons set to:   0.0020\n"));
}

TEST(ControlFile, UnreadableValuesStopNamingTheKeywordAndLine) {
  scratch dir("bad_values");
  const struct {
    const char* lines;
    const char* message;
  } cases[] = {
      {"WAVE abc\n", " => Error reading the value(s) of keyword WAVE in line 4 of the control file: WAVE abc"},
      {"HKL_T 4\nWAVE\n", " => Error reading the value(s) of keyword WAVE in line 5 of the control file: WAVE"},
      {"! cell\nCELL 1 2 3\n", " => Error reading the value(s) of keyword CELL in line 5 of the control file: CELL 1 2 3"},
      {"HKL_T 2.5\n", " => Error reading the value(s) of keyword HKL_T in line 4 of the control file: HKL_T 2.5"},
      {"trans 1 0 0 0 1 0 0 x 1\n",
       " => Error reading the value(s) of keyword TRANS in line 4 of the control file: trans 1 0 0 0 1 0 0 x 1"},
  };
  for (const auto& c : cases) {
    const auto r = read_job(c.lines, three);
    EXPECT_TRUE(r.stopped) << c.lines;
    EXPECT_TRUE(has(r.console, std::string(c.message) + "\n")) << r.console;
  }
}

TEST(ControlFile, TheDefaultLayoutIsTheFreeFormatOneWhichNeedsACell) {
  scratch dir("default_layout");
  const auto r = read_job("", three);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(rs.set.layout, 1);
  EXPECT_TRUE(has(r.console, " => UNIT CELL not GIVEN! Modify your input file.\n")) << r.console;
  const auto w = read_job("CELL 5 5 5 90 90 90\n", three);
  EXPECT_TRUE(has(w.console, " => WAVELENGTH not GIVEN! Modify your input file.\n")) << w.console;
}

TEST(ControlFile, ScaleFactorMustBePositive) {
  scratch dir("scale");
  for (const char* s : {"SCALE 0\n", "SCALE -2\n"}) {
    const auto r = read_job(std::string("HKL_T 4\n") + s, three);
    EXPECT_TRUE(r.stopped) << s;
    EXPECT_TRUE(has(r.console, " => The SCALE factor must be positive! Modify your input file.\n")) << r.console;
  }
}

TEST(ControlFile, MissingFilesStopTheRun) {
  scratch dir("missing");
  auto r = sxredux_test::run({"nofile extra words"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.console, " => File: nofile.red not found!\n")) << r.console;
  sxredux_test::write_file("job.red", "title\nFILE  absent.hkl\nCODE  job\nHKL_T 4\n");
  r = sxredux_test::run({"job"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.console, " => File: absent.hkl not found!\n")) << r.console;
}

TEST(ControlFile, UnknownLayoutReadsNothingAndStopsWithTheLastLine) {
  scratch dir("layout9");
  const auto r = read_job("HKL_T 9\n", three);
  EXPECT_TRUE(r.stopped);
  EXPECT_TRUE(has(r.console, " => Total number of reflections read:      0\n"
                             " => The number of reflections is TOO LOW! ... there is a problem!\n"
                             " => Last read line: HKL_T 9\n"))
      << r.console;
}

TEST(PromptMode, QuestionsInOrderAndTheLayoutsThatNeedACell) {
  scratch dir("prompts");
  sxredux_test::write_file("job.hkl", three);
  const auto r = sxredux_test::run({}, "job.hkl\njob\nyes\n0.5 0 0\nno\n1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.console,
                  " => Give the name of the input file: "
                  " => Give the code of the output file (xx for xx.out,xx.int): "
                  " => Is there a propagation vector?:"
                  " => Give the propagation vector: "
                  " => Do you want to change the indexation?:"
                  " => Raw data (hkl F2 sigma - 1) or angles also given ( hkl F2 sigma twotheta, .. -2): "))
      << r.console;
  EXPECT_TRUE(has(r.console, " => UNIT CELL not GIVEN! Modify your input file.\n")) << r.console;
  EXPECT_TRUE(rs.set.kvec_given);
  EXPECT_FLOAT_EQ(rs.set.kvec[0], 0.5f);
  EXPECT_EQ(rs.set.title, std::string(" Data reduction on the file:") + std::string(104, ' '));
}

TEST(PromptMode, AMissingAnswerStopsTheRun) {
  scratch dir("no_answer");
  const auto r = sxredux_test::run({}, "job.hkl\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.console, " => No answer to the question: => Give the code of the output file")) << r.console;
}

}  // namespace
