// The file opener (names by file code, pattern, phase and naming mode, and its
// failure messages) and the console message, input and stop routines.
#include <gtest/gtest.h>

#include "pravon_hooks.h"
#include "pravon_test_support.h"

namespace {

using namespace pravon_test;
namespace io = pravon_inout;

// The rows of open_cases fill this by position. Since ext, opened and message are all strings,
// reordering the fields would still compile and silently change what each row means.
struct open_case {
  const char* what;
  int nopf, pattern, phase, suffix_mode;
  std::vector<std::string> present;  // files made before the call
  std::string ext;                   // extension of the pattern's data file
  int unit;                          // unit that must be open (0: none)
  std::string opened;                // name it is connected to ("" when failing)
  std::string message;               // failure message ("" when it opens)
};

class OpenFile : public scratch_test, public ::testing::WithParamInterface<open_case> {};

// One row, one call: make the files, set the naming state, open, then look at either the unit's
// file name or the error text. An empty message in the row selects the success branch.
TEST_P(OpenFile, NamesAndFailures) {
  const open_case& c = GetParam();
  for (const std::string& f : c.present) write_file(f, "x\n");
  io::job_code = "job";
  // Both patterns share the data name d1, so the pattern number can reach a file name only through
  // the suffix.
  io::pattern_data_file[1] = io::pattern_data_file[2] = "d1";
  io::pattern_data_ext[1] = io::pattern_data_ext[2] = c.ext;
  io::resolution_file[1] = "inst.irf";
  io::pattern_suffix_mode = c.suffix_mode;
  io::openfile(c.nopf, c.pattern, c.phase);
  if (c.message.empty()) {
    EXPECT_EQ(io::inout_error_state.flag, 0) << io::inout_error_state.message;
    EXPECT_EQ(fortio::unit_file_name(c.unit), c.opened);
  } else {
    EXPECT_EQ(io::inout_error_state.flag, 1);
    EXPECT_EQ(io::inout_error_state.message, c.message);
    // A failed open must leave its unit closed. The unknown code has no unit, hence the 0 that
    // skips this.
    if (c.unit) {
      EXPECT_FALSE(fortio::is_open(c.unit));
    }
  }
}

// With suffix mode 1 the pattern follows an underscore: code 6, pattern 2, phase 3 gives
// job3_2.hkl. Profile files put a negative phase after the pattern, so pattern 2 with phase -3
// gives job_23.prf, while phase -1 adds no digit. A negative code picks another file of the same
// kind, as -1 does with job.new. Rows that expect a failure rely on a folder holding nothing but
// the files they list.
const open_case open_cases[] = {
    {"control file", 1, 1, 1, 0, {"job.pcr"}, "", 1, "job.pcr", ""},
    {"generated control file", -1, 1, 1, 0, {"job.new"}, "", 1, "job.new", ""},
    {"missing control file", 1, 1, 1, 0, {}, "", 1, "", " => Error opening file: job.pcr Unit: 1"},
    {"summary", 2, 1, 1, 0, {}, "", 8, "job.sum", ""},
    {"symmetry listing", 3, 1, 1, 0, {}, "", 3, "job.sym", ""},
    {"data file, blank extension", 5, 1, 1, 0, {"d1.dat"}, "", 4, "d1.dat", ""},
    {"data file, only xrdml", 5, 1, 1, 0, {"d1.xrdml"}, "", 4, "d1.xrdml", ""},
    {"data file .xy missing: .uxd next, never .dat", 5, 1, 1, 0, {"d1.dat", "d1.uxd"}, ".xy", 4, "d1.uxd", ""},
    {"no data file", 5, 1, 1, 0, {}, "", 4, "",
     " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=d1 Unit: 4"},
    {"input reflections, first name", 6, 1, 1, 0, {"job1.hkl", "d1.int"}, "", 15, "job1.hkl", ""},
    {"input reflections, suffix", 6, 2, 3, 1, {"job3_2.hkl"}, "", 15, "job3_2.hkl", ""},
    {"no input reflections", 6, 1, 1, 1, {}, "", 15, "",
     " => Error opening a (hkl)-file: job1.hkl,hkl1.hkl,d1_1.int Unit:15"},
    {"Fourier file", 7, 2, 1, 1, {}, "", 9, "job_2.fou", ""},
    {"profile file of phase 3", 11, 2, -3, 1, {}, "", 17, "job_23.prf", ""},
    {"profile file, phase -1", 11, 2, -1, 1, {}, "", 17, "job_2.prf", ""},
    {"profile file, one pattern", 11, 1, 1, 0, {}, "", 17, "job.prf", ""},
    {"background of the data file", 12, 1, 1, 0, {"d1.bac"}, "", 12, "d1.bac", ""},
    {"no background file", 12, 2, 1, 1, {}, "", 12, "",
     " => Error opening a BAC-file: job_2.bac   - or - d1.bac"},
    {"background output created", -12, 1, 1, 0, {}, "", 12, "job.bac", ""},
    {"resolution file missing", 13, 1, 1, 0, {}, "", 13, "",
     "Error opening Instrumental Resolution File: inst.irf"},
    {"SHELX file for pattern 0", 17, 0, 1, 0, {}, "", 21, "job.ins", ""},
    {"Fourier template for pattern 1", 17, 1, 1, 0, {}, "", 21, "job.inp", ""},
    {"global peak shape", 20, 1, 1, 0, {"global.shp"}, "", 24, "global.shp", ""},
    {"no peak shape", 20, 1, 1, 0, {}, "", 24, "", " => Error opening file: global.shp Unit:24"},
    {"correction file, alternative", 21, 2, 1, 1, {"cor_2.cor"}, "", 25, "cor_2.cor", ""},
    {"clusters of pattern 1", 22, 1, 2, 1, {}, "", 26, "job2.int", ""},
    {"clusters of pattern 2", 22, 2, 2, 1, {}, "", 26, "job2_2.int", ""},
    {"microstructure file", 24, 1, 2, 1, {}, "", 29, "job2_1.mic", ""},
    {"unknown code", 99, 1, 1, 0, {}, "", 0, "", " => Illegal option nopf:99"},
};

INSTANTIATE_TEST_SUITE_P(Codes, OpenFile, ::testing::ValuesIn(open_cases), case_name());

class OpenFileRules : public scratch_test {};

// Opening creates a file but not its folder, so even an output file can fail; the message shows
// the path as built, folder included.
TEST_F(OpenFileRules, SymbolListingInMissingFolderNamesThePath) {
  io::job_code = "nodir/job";
  io::openfile(3, 1, 1);
  EXPECT_EQ(io::inout_error_state.message, " => Error opening file: nodir/job.sym Unit: 3");
}

TEST_F(OpenFileRules, DataExtensionNamesTheLayoutThatOpened) {
  write_file("d1.xrdml", "x\n");
  io::pattern_data_file[1] = "d1";
  io::openfile(5, 1, 1);
  EXPECT_EQ(io::pattern_data_ext[1], ".xrdml");
  io::pattern_data_file[1] = "none";
  // The extension is both input and result. The search starts at .xy, finds nothing and leaves
  // .xrdml behind, so after a failure the field no longer holds what the caller set, and its value
  // alone does not prove that a file was opened.
  io::pattern_data_ext[1] = ".xy";
  io::openfile(5, 1, 1);
  EXPECT_EQ(io::pattern_data_ext[1], ".xrdml");  // the last one tried
}

TEST_F(OpenFileRules, AlternativeInputNameGivesTheOutputName) {
  write_file("d1.int", "x\n");
  io::job_code = "job";
  io::pattern_data_file[1] = "d1";
  io::openfile(6, 1, 1);
  // job1.hkl is absent and the input came from d1.int, which sets the flag. Code 10 reads it and
  // starts its output name with hkl instead of the job code: phase 2 gives hkl2.hkl.
  EXPECT_EQ(io::hkl_alt_name, 1);
  io::openfile(10, 1, 2);
  EXPECT_EQ(fortio::unit_file_name(16), "hkl2.hkl");
  io::pattern_suffix_mode = 1;
  // Unit 16 is still connected to hkl2.hkl; opening again without a close must move it to the new
  // name.
  io::openfile(10, 1, 2);
  EXPECT_EQ(fortio::unit_file_name(16), "hkl2_1.hkl");
  // The flag keeps its value until the input opener changes it.
  write_file("job1.hkl", "x\n");
  io::pattern_suffix_mode = 0;
  io::openfile(6, 1, 1);
  EXPECT_EQ(io::hkl_alt_name, 0);
  // The next call opens job1.hkl for output, the very file unit 15 holds, so that unit lets go
  // first.
  fortio::close(15);
  io::openfile(10, 1, 1);
  EXPECT_EQ(fortio::unit_file_name(16), "job1.hkl");
}

TEST_F(OpenFileRules, RpaFileIsAppendedTo) {
  write_file("job.rpa", "old\n");
  io::job_code = "job";
  io::openfile(4, 1, 1);
  fortio::write_record(2, "new");
  // Closing comes before reading back, so that the written record is in the file.
  fortio::close(2);
  EXPECT_EQ(read_file("job.rpa"), "old\nnew\n");
}

TEST_F(OpenFileRules, ListingFailureNamesItsChannel) {
  // A directory bearing the listing's name makes the open fail. Code 2 serves two files, job.sum
  // on unit 8 as in the table above and job.out on unit 7, and the message must name the one that
  // failed.
  fs::create_directory("job.out");
  io::job_code = "job";
  io::openfile(2, 1, 1);
  EXPECT_EQ(io::inout_error_state.message, " => Error opening file: job.out Unit: 7");
}

TEST_F(OpenFileRules, SuffixSwitchIsOnlyNamingState) {
  // Code 1000 opens nothing: it switches the suffix mode on for the calls that follow, so it has
  // to come before the code 7 call whose name depends on it.
  io::openfile(1000, 1, 1);
  EXPECT_EQ(io::pattern_suffix_mode, 1);
  EXPECT_EQ(io::inout_error_state.flag, 0);
  io::job_code = "job";
  io::openfile(7, 0, 1);  // a pattern below 1: "_" alone
  EXPECT_EQ(fortio::unit_file_name(9), "job_.fou");
}

// ------------------------------------------------------------ message routines

TEST(MessageLine, Rule) {
  // Trailing blanks go first, and a text with nothing left becomes two blanks. A marker at the
  // start or after one blank is kept; otherwise " =>" is put in front with no blank of its own, so
  // "text" gives " =>text".
  const std::pair<const char*, const char*> cases[] = {
      {"", "  "},
      {"      ", "  "},
      {"=> own marker", "=> own marker"},
      {" => Reading control file *.PCR ...   ", " => Reading control file *.PCR ..."},
      {"text", " =>text"},
      {" text", " => text"},
      {"  two blanks", " =>  two blanks"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(io::message_line(in), out) << '"' << in << '"';
}

class ConsoleMessages : public scratch_test {};

// The last argument chooses what follows the text: 1 the integer, 2 the real, 3 both, and 0 or 5
// nothing. The integer has 8 columns and the real 16 with four decimals. Ten digits do not fit the
// first, nor 1.0e13 the second, so the Big line shows 8 and 16 asterisks.
TEST_F(ConsoleMessages, MessageConsKindsAndOverflow) {
  fortio::capture_output out;
  io::message_cons(" Number of points:", 12, 0.0f, 1);
  // A text with its own marker is indented by three blanks here, whereas message_line() returns it
  // unchanged.
  io::message_cons("=> own", 12, 0.0f, 1);
  io::message_cons(" Chi2:", 0, 3.14159f, 2);
  io::message_cons(" Pair:", 7, 2.5f, 3);
  io::message_cons(" Nothing   ", 7, 2.5f, 0);
  io::message_cons(" Nothing", 7, 2.5f, 5);
  io::message_cons(" Big:", 1234567890, 1.0e13f, 3);
  const std::vector<std::string> expected = {
      " => Number of points:      12",
      "   => own      12",
      " => Chi2:          3.1416",
      " => Pair:       7and           2.5000",
      " => Nothing",
      " => Nothing",
      " => Big:********and ****************",
  };
  EXPECT_EQ(out.lines(), expected);
}

TEST_F(ConsoleMessages, MessagesFollowTheChannel) {
  fortio::open(33, "job.log", fortio::file_status::replace);
  io::message_channel = 33;
  {
    // The capture proves that nothing reaches the console while the channel is 33; the text is
    // then looked for in the file, after the close.
    fortio::capture_output out;
    io::mess_cons(" in the log");
    io::message_cons(" count:", 3, 0.0f, 1);
    EXPECT_TRUE(out.lines().empty());
  }
  fortio::close(33);
  EXPECT_EQ(read_file("job.log"), " => in the log\n => count:       3\n");
}

TEST_F(ConsoleMessages, StopCondEndsOnlyWithAFlag) {
  fortio::capture_output out;
  EXPECT_NO_THROW(io::stop_cond(" goes on", 0));
  // The stop is an exception, not an exit, so a caller can catch it. The message is printed before
  // the throw, which is why both lines are in the output.
  EXPECT_THROW(io::stop_cond(" Program interrupted", 1), io::program_stop);
  EXPECT_EQ(out.lines(), (std::vector<std::string>{" => goes on", " => Program interrupted"}));
}

TEST_F(ConsoleMessages, ReadConsKeepsTheLength) {
  fortio::feed_input in("abc\nlonger than ten characters\n");
  // The length of the string is the field width, and the x filling shows that each read overwrites
  // all ten characters: "abc" is padded with seven blanks.
  std::string t(10, 'x');
  io::read_cons(t);
  EXPECT_EQ(t, "abc       ");
  // The rest of a long line is dropped. Had it stayed, the next read would return "n ten char" and
  // not the blanks of ended input.
  io::read_cons(t);
  EXPECT_EQ(t, "longer tha");
  io::read_cons(t);  // end of input: blank
  EXPECT_EQ(t, std::string(10, ' '));
}

TEST_F(ConsoleMessages, CycleHooksOfTheConsole) {
  // The stop request is really there, yet pravon_stop() must leave the cycle at 3 and print
  // nothing.
  write_file("pravon.tmp", "PRAVON STOP REQUIRED\n");
  fortio::capture_output out;
  plot_patterns(5);
  // The cycle number has three columns, so 1000 turns into three asterisks.
  plot_patterns(1000);
  int cycle = 3;
  pravon_stop(cycle);
  EXPECT_EQ(cycle, 3);
  EXPECT_EQ(out.lines(), (std::vector<std::string>{" => Sorry! Plot_Pattern not available, cycle:   5",
                                                   " => Sorry! Plot_Pattern not available, cycle: ***"}));
}

}  // namespace
