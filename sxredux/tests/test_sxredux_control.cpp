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

// Each test enters its own scratch directory, writes a control file and a reflection file there,
// runs the reading stage through read_job or the whole program through run, and checks the console
// text. Settings are not part of the returned result: they are read from the shared state rs,
// which holds those of the latest run, so a check on rs has to come before the next run. Most
// tests are tables of control lines with the effect or message expected. The prompt tests give no
// argument and pass the answers as input text instead.
const std::string three = sxredux_test::three_observations();

// The check is a std::function so that rows with different generic lambdas fit in one array.
struct keyword_case {
  const char* lines;
  std::function<void(const sxredux::reduction_settings&)> check;
};

// The rows also fix how strictly a keyword matches: case does not matter and hkl_type counts as
// HKL_T, but CELL= and cells are not CELL. Such lines are passed over without stopping the run, so
// a misspelt keyword shows only in the settings.
TEST(ControlFile, KeywordsAndTheirValues) {
  scratch dir("keywords");
  const keyword_case cases[] = {
      // the value starts after the keyword and its blanks, one blank or more
      {"WAVE 1.5406\n", [](const auto& s) { EXPECT_FLOAT_EQ(s.wave, 1.5406f); }},
      {"WAVE  1.5406\n", [](const auto& s) { EXPECT_FLOAT_EQ(s.wave, 1.5406f); }},
      {"KVEC 0.5 0 0\n",
       [](const auto& s) {
         EXPECT_TRUE(s.kvec_given);
         // Exact comparison works here because 0.5 and 0 have exact float values; 1.5406 has none
         // and needs EXPECT_FLOAT_EQ.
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
         // Indices count from zero, so cell[1] is b and ang[1] is beta, the two values that differ
         // from their neighbours in this row.
         EXPECT_FLOAT_EQ(s.cell.cell[1], 6.0f);
         EXPECT_FLOAT_EQ(s.cell.ang[1], 95.0f);
       }},
      {"SPGR   P 21/c\n", [](const auto& s) { EXPECT_EQ(s.spg_symbol, "P 21/c              "); }},
      {"NFRDL\nPOWDE\nDOMAI\n",
       [](const auto& s) {
         // NFRDL clears a flag that is on by default, while the other two keywords set flags that
         // are off.
         EXPECT_FALSE(s.friedel);
         EXPECT_TRUE(s.powder && s.domain_avg);
       }},
      {"", [](const auto& s) {
         // The row without lines fixes the defaults; a changed default has to be changed here too.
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
         // The twin data live in a global of twin_mod, not in the settings. WAVE 2.0 comes after
         // the TWIN block, so the law keeps 1.0 while the run ends with 2.0.
         EXPECT_FLOAT_EQ(twin_mod::twin.wavelength, 1.0f);
         EXPECT_FLOAT_EQ(s.wave, 2.0f);
         EXPECT_EQ(twin_mod::twin.n_domains, 1);
       }},
  };
  for (const keyword_case& c : cases) {
    SCOPED_TRACE(c.lines);
    // Layout 4 goes first so that rows without HKL_T can read the shared observations. A row with
    // its own HKL_T overrides it, the last line winning: 4, 3, 5 leaves 5.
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
  // The title is kept padded with blanks to 132 characters, so a plain comparison with the short
  // text would fail. It is checked before the second run replaces rs.set.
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
    // The added line end makes sure that nothing follows the repeated line.
    EXPECT_TRUE(has(r.console, std::string(c.message) + "\n")) << r.console;
  }
}

// Values that read but cannot be a wavelength or a cell, and reflection
// lines that the layout cannot read: each stops the run naming the line,
// never a run on a negative volume, a 2-theta of a negative wavelength, or
// the reflections before the first unreadable line.
TEST(ControlFile, ImpossibleValuesAndUnreadableLinesStopTheRun) {
  scratch dir("impossible");
  // Layout 1 needs a cell and a wavelength, so both are given here; the stop can then come only
  // from the reflection line.
  const std::string free_cell = "HKL_T 1\nCELL 5 5 5 90 90 90\nWAVE 1.0\n";
  const struct {
    std::string lines;
    std::string reflections;
    const char* message;
  } cases[] = {
      {"HKL_T 4\nWAVE 0\n", three, " => The wavelength of line 5 of the control file must be a positive number: WAVE 0"},
      {"HKL_T 4\nWAVE -1.54\n", three, " => The wavelength of line 5 of the control file must be a positive number"},
      {"HKL_T 4\nWAVE inf\n", three, " => The wavelength of line 5 of the control file must be a positive number"},
      {"HKL_T 4\nCELL 5 -5 5 90 90 90\n", three,
       " => Error in the cell of line 5 of the control file: b = -5.00000 is not a positive cell edge"},
      {"HKL_T 4\nCELL 5 5 5 150 150 150\n", three,
       " => Error in the cell of line 5 of the control file: the three angles add up to 360 degrees or more"},
      {"HKL_T 4\n", three + "     4   1   1   x     10.00      1.00   13.00\n" + three,
       " => Line 4 of the reflection file job.hkl cannot be read in layout 4:"},
      {free_cell, "1 0 0 10 1\n0 1 0 10 1\n1 1 0 ten 1\n0 0 1 10 1\n",
       " => Line 3 of the reflection file job.hkl cannot be read in layout 1: 1 1 0 ten 1"},
      {"HKL_T 3\n", "title\n(3i4,2f8.2,i4,f8.2)\n-1.54\n   1   0   0   10.00    1.00\n",
       " => The wavelength of the third line of the intensity file must be a positive number: -1.54"},
  };
  for (const auto& c : cases) {
    const auto r = read_job(c.lines, c.reflections);
    EXPECT_TRUE(r.stopped) << c.lines;
    // Some messages are given only by their beginning, so no line end is added here.
    EXPECT_TRUE(has(r.console, c.message)) << r.console;
  }
}

TEST(ControlFile, TheDefaultLayoutIsTheFreeFormatOneWhichNeedsACell) {
  scratch dir("default_layout");
  // Both cell and wavelength are missing here and the cell is reported; the second run gives the
  // cell and so gets as far as the wavelength.
  const auto r = read_job("", three);
  EXPECT_TRUE(r.stopped);
  // The settings can still be read after a stopped run.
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
  // This is one argument of three words: only the first makes the file name, with .red added. The
  // name after FILE below is used as it stands.
  auto r = sxredux_test::run({"nofile extra words"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.console, " => File: nofile.red not found!\n")) << r.console;
  sxredux_test::write_file("job.red", "title\nFILE  absent.hkl\nCODE  job\nHKL_T 4\n");
  r = sxredux_test::run({"job"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.console, " => File: absent.hkl not found!\n")) << r.console;
}

// An unknown layout number is not refused at its keyword; the run stops later for want of
// reflections. No reflection line was read, so the last line shown is the one from the control
// file. The three messages are compared as one string, which also fixes their order.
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
  // The answers are the file, the code, yes with a vector, no to a new indexation, and layout 1.
  // Nothing in this dialogue supplies a cell, so the run must end with status 1.
  const auto r = sxredux_test::run({}, "job.hkl\njob\nyes\n0.5 0 0\nno\n1\n");
  EXPECT_EQ(r.status, 1);
  // Typed answers are not echoed into the captured console, so the prompts follow one another
  // without line ends.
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
  // The default title has 28 characters; 104 blanks fill it to 132.
  EXPECT_EQ(rs.set.title, std::string(" Data reduction on the file:") + std::string(104, ' '));
}

TEST(PromptMode, AMissingAnswerStopsTheRun) {
  scratch dir("no_answer");
  // The input ends after the first answer. The test writes no job.hkl, yet the stop names the
  // unanswered question and not a missing file.
  const auto r = sxredux_test::run({}, "job.hkl\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.console, " => No answer to the question: => Give the code of the output file")) << r.console;
}

}  // namespace
