// The integrated-intensity reader: every data kind and layout of
// tools/make_integ_reference.py and the data-reduction program's golden files,
// stored arrays and observed sums; the stops and warnings of files it cannot
// read.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "integ_test_support.h"

namespace {

using namespace integ_test;

// One case of the reference text. The fields from cell to kvecs, without lambda, are what
// prepare() sets before the read; lambda and those after it are what the read must leave behind. A
// field keeps its default when the case has no line for it.
struct reader_case {
  std::string name, file;
  std::array<float, 6> cell{};
  std::string group;
  int jbt = 0, irf = 4, jtyp = 0, iwg = 0, ext = 0, nvk = 0;
  float rmub = 0;
  std::vector<std::array<float, 3>> kvecs;
  float lambda = 0;
  int kind = 0, subkind = 0, nuclear = 0;
  float pol_plus = 0, pol_minus = 0;
  std::vector<std::vector<double>> refl;  // h k l ivk fobs sigm icod mlt refs1..6 gam asfa bsfa
  std::vector<double> sums;               // f f2 f2w nobs meanvar, fund (4), sat (4)
};

// Builds the cases from keyword lines: a "case" line opens a new element, and the lines after it
// fill that element until the next "case". A "case" line must therefore come before any other
// keyword, since out.back() has no meaning on an empty vector.
std::vector<reader_case> load() {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/pravon/integ/reader_reference.txt");
  // EXPECT and not ASSERT: an ASSERT returns without a value, which does not compile in a function
  // that returns a vector.
  EXPECT_TRUE(in.good());
  std::vector<reader_case> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string key;
    is >> key;
    if (key == "case") {
      out.emplace_back();
      is >> out.back().name >> out.back().file;
      continue;
    }
    // Taken anew for each line, because emplace_back() may move the elements and leave an older
    // reference dangling.
    reader_case& c = out.back();
    if (key == "phase") {
      for (float& v : c.cell) is >> v;
      // The group symbol contains blanks, so it is fenced by bars. After the six cell numbers, "|
      // P 21 21 21 | 0 4 ..." gives the group "P 21 21 21", its words rejoined by single blanks.
      // The closing bar needs a blank on both sides, or the loop takes the numbers after it as
      // part of the symbol.
      std::string bar;
      is >> bar;
      c.group.clear();
      for (std::string w; is >> w && w != "|";) c.group += (c.group.empty() ? "" : " ") + w;
      is >> c.jbt >> c.irf >> c.jtyp >> c.rmub >> c.iwg >> c.ext >> c.nvk;
    } else if (key == "kvec") {
      std::array<float, 3> k{};
      is >> k[0] >> k[1] >> k[2];
      c.kvecs.push_back(k);
    } else if (key == "header") {
      is >> c.lambda >> c.kind >> c.subkind >> c.pol_plus >> c.pol_minus >> c.nuclear;
    } else if (key == "refl" || key == "sums") {
      // Both keywords carry a plain run of numbers, read until extraction fails at the end of the
      // line. A "refl" line appends one row, while a "sums" line replaces the whole vector.
      std::vector<double> v;
      for (double x; is >> x;) v.push_back(x);
      (key == "refl" ? c.refl.emplace_back() : c.sums) = v;
    }
  }
  return out;
}

// Loads the reference at the first call and keeps it until the program ends, so references taken
// by the tests stay valid and the size given to the instantiation belongs to the same vector.
const std::vector<reader_case>& cases() {
  static const std::vector<reader_case> all = load();
  return all;
}

// Sets pattern 1 and phase 1 to what the case asks for and puts its data file in place as
// job1.int. start() and phase() run first; the values that phase() does not take as arguments are
// then written one by one.
void prepare(const reader_case& c) {
  start();
  phase(1, c.cell, c.group, c.jbt);
  auto& pps = rs().phase_pattern[1][1];
  pps.Irf = c.irf;
  pps.Jtyp = c.jtyp;
  pps.Rmub = c.rmub;
  rs().pattern[1].Iwg = c.iwg;
  rs().phase[1].Ext_Model = c.ext;
  rs().phase[1].Nvk = c.nvk;
  // The program counts vectors and components from 1, kvecs from 0, hence the shifts. The bound is
  // nvk and not the size of kvecs, so a case needs at least nvk "kvec" lines. A negative nvk runs
  // no turn and sets no vector.
  for (int v = 0; v < c.nvk; ++v)
    for (int i = 0; i < 3; ++i)
      rs().phase[1].phase_kvectors(v + 1)[static_cast<std::size_t>(i + 1)].value =
          c.kvecs[static_cast<std::size_t>(v)][static_cast<std::size_t>(i)];
  // rfind() with position 0 can match at the start alone, which makes this a prefix test. A name
  // under sxredux/ is passed as it stands; another one is looked up under pravon/integ/.
  const bool golden = c.file.rfind("sxredux/", 0) == 0;
  copy_fixture(golden ? c.file : "pravon/integ/" + c.file, "job1.int", golden);
}

// The parameter is an index into cases(), so the test body and the function that names the test
// look up the same entry.
class reader : public pravon_test::scratch_test, public ::testing::WithParamInterface<std::size_t> {};

// Compares the header values, the reflections and the sums of one case with the reference. A stop
// or a wrong reflection count ends the test at once, since the loop over the reference rows would
// otherwise look at array entries that the read did not fill.
TEST_P(reader, stores_every_reflection_and_the_observed_sums) {
  const reader_case& c = cases()[GetParam()];
  prepare(c);
  bool stopped = false;
  const auto lines = run_captured([] { reflections_mod::read_integ_hkl(1, 1); }, &stopped);
  ASSERT_FALSE(stopped) << (lines.empty() ? "" : lines.back());
  const auto& phase = rs().phase[1];
  ASSERT_EQ(phase.n_int_refl, static_cast<int>(c.refl.size()));
  EXPECT_EQ(phase.int_data_kind, c.kind);
  EXPECT_EQ(phase.int_data_subkind, c.subkind);
  EXPECT_FLOAT_EQ(phase.int_lambda, c.lambda);
  // Polarisations and the nuclear flag are compared for kind 2, as is GAM further down. For
  // another kind these reference columns are loaded but not used.
  if (c.kind == 2) {
    EXPECT_FLOAT_EQ(rs().beam_pol_plus, c.pol_plus);
    EXPECT_FLOAT_EQ(rs().beam_pol_minus, c.pol_minus);
    EXPECT_EQ(rs().fr_nuclear_given, c.nuclear);
  }
  // Relative tolerance with an absolute floor: a reference of 900 allows a difference of 0.018,
  // while one of 0.01 or 0 still allows 2e-5. Without the floor a reference of zero would demand
  // an exact zero.
  const auto near = [](double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, 2e-5 * std::max(1.0, std::abs(want))) << what;
  };
  for (std::size_t j = 0; j < c.refl.size(); ++j) {
    const auto& e = c.refl[j];
    // Reflections are stored downwards from max_refl, as the two-phase test below shows, so the
    // place in the file has to be turned into an array index. index_of() counts from 1, hence the
    // + 1.
    const int r = index_of(static_cast<int>(j) + 1);
    SCOPED_TRACE(c.name + " reflection " + std::to_string(j + 1));
    const auto code = reflections_mod::unpack_code(pp::IREFS(r, 1));
    EXPECT_EQ(code.phase, 1);
    EXPECT_EQ(code.h, static_cast<int>(e[0]));
    EXPECT_EQ(code.k, static_cast<int>(e[1]));
    EXPECT_EQ(code.l, static_cast<int>(e[2]));
    EXPECT_EQ(pp::IHKL(r, 1), static_cast<int>(e[3]));
    near(pp::FOBS(r, 1), e[4], "FOBS");
    near(pp::SIGM(r, 1), e[5], "SIGM");
    EXPECT_EQ(pp::ICOD(r, 1), static_cast<int>(e[6]));
    // MLT is compared when the subkind is 2 or more in size, with either sign. For -1, 0 and 1
    // nothing is asserted about it.
    if (std::abs(c.subkind) >= 2) {
      EXPECT_EQ(pp::MLT(r, 1), static_cast<int>(e[7]));
    }
    // REFS 1 to 6 stand in columns 8 to 13 of the row, so k = 1 reads e[8]; GAM follows in column
    // 14. The last two columns, asfa and bsfa, are not compared.
    for (int k = 1; k <= 6; ++k) near(pp::refs(r, k, 1), e[7 + static_cast<std::size_t>(k)], "REFS " + std::to_string(k));
    if (c.kind == 2) near(pp::GAM(r, 1), e[14], "GAM");
  }
  const auto& s = c.sums;
  near(phase.int_sum_f, s[0], "sum F");
  near(phase.int_sum_f2, s[1], "sum F2");
  near(phase.int_sum_f2w, s[2], "sum F2w");
  EXPECT_EQ(phase.int_nobs, static_cast<int>(s[3]));
  near(phase.int_mean_variance, s[4], "mean variance");
  // A case with propagation vectors needs 13 numbers on its "sums" line: five for the whole list,
  // four for the fundamental reflections and four for the satellites. With nvk 0 the first five
  // are enough. The test is for nonzero, so a negative nvk is compared too.
  if (c.nvk != 0) {
    near(phase.int_sum_f_fund, s[5], "sum F fundamental");
    near(phase.int_sum_f2_fund, s[6], "sum F2 fundamental");
    near(phase.int_sum_f2w_fund, s[7], "sum F2w fundamental");
    EXPECT_EQ(phase.int_nobs_fund, static_cast<int>(s[8]));
    near(phase.int_sum_f_sat, s[9], "sum F satellites");
    near(phase.int_sum_f2_sat, s[10], "sum F2 satellites");
    near(phase.int_sum_f2w_sat, s[11], "sum F2w satellites");
    EXPECT_EQ(phase.int_nobs_sat, static_cast<int>(s[12]));
  }
}

// The size is needed when the tests are registered, so the reference file is read before the first
// test runs. Case names become test names, so they must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(files, reader, ::testing::Range<std::size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return cases()[info.param].name; });

class reader_lines : public pravon_test::scratch_test {};

// Two phases: phase 1 at the top of the arrays in file order, phase 2 just
// below it; the echo of the header; the warnings of a short format.
TEST_F(reader_lines, two_phases_stack_from_the_top_with_their_echo) {
  start(2);
  phase(1, {5, 6, 7, 90, 90, 90}, "P 21 21 21");
  phase(2, {5.1f, 6.2f, 7.3f, 90, 101.5f, 90}, "P 1 21 1");
  copy_fixture("sxredux/golden/plain.int", "job1.int", true);
  copy_fixture("pravon/integ/f_data.int", "job2.int", false);
  rs().phase_pattern[2][1].Rmub = 1.0f;
  // The order of the two reads matters: phase 2 starts below the last reflection of phase 1, and
  // that place is known once phase 1 has been read.
  std::vector<std::string> messages = run_captured([] {
    reflections_mod::read_integ_hkl(1, 1);
    reflections_mod::read_integ_hkl(1, 2);
  });
  const int n1 = rs().phase[1].n_int_refl, n2 = rs().phase[2].n_int_refl;
  // Three reflections put phase 1 at max_refl, max_refl - 1 and max_refl - 2, so phase 2 begins at
  // max_refl - 3, written below as max_refl - n1. The checks after this one depend on the counts,
  // hence ASSERT.
  ASSERT_EQ(n1, 3);
  ASSERT_EQ(n2, 5);
  EXPECT_EQ(reflections_mod::unpack_code(pp::IREFS(max_refl, 1)).h, 1);            // first of phase 1
  EXPECT_EQ(reflections_mod::unpack_code(pp::IREFS(max_refl - 2, 1)).h, 2);        // last of phase 1
  EXPECT_EQ(reflections_mod::unpack_code(pp::IREFS(max_refl - n1, 1)).phase, 2);  // first of phase 2
  EXPECT_FLOAT_EQ(pp::FOBS(max_refl - n1, 1), 900.0f);                          // F 30 as F^2
  // A format without the three closing reals is widened, not refused; the second message shows the
  // format used in its place, with 3f8.0 at the end.
  EXPECT_TRUE(has_line(messages, " WARNING: For integrated intensity data the program expect to read 3 final real numbers"));
  EXPECT_TRUE(has_line(messages, " WARNING: The format has been changed accordingly to: (3i4,2f10.3,i4,3f8.0)"));
  // The listing holds the echo of both reads, so the pieces below come from two files. The line
  // about F converted to F2 goes with the second one, whose F of 30 is stored as 900.
  const auto out = listing();
  for (const char* piece : {" => Header of the Integrated Intensity file:", " -> Title: Plain job: ShelX-like layout",
                            " -> Format of data: (3i4,2F14.4,i5,4f8.2)", " -> Wavelength (Angstr.):    1.54060",
                            " -> Type of data:  F and Sig(F) have been converted to F2, Sig(F2)",
                            " -> Reflection: (   0   1   0)  of domain   1 is forbidden (excluded)",
                            " => Conventional weight: w(H)=1.0/Variance(GobsH)"})
    EXPECT_TRUE(has_line(out, piece)) << piece;
}

// Looks at the listing alone; the stored polarisations and ratios are compared by the
// parameterised test. Two rows of the matrix are checked. The second has no label, so its leading
// blanks are what places it under the first.
TEST_F(reader_lines, flipping_ratios_echo_their_polarisation_and_matrix) {
  start();
  phase(1, {4, 5, 6, 90, 90, 90}, "P m m m", -10);
  copy_fixture("pravon/integ/flip_ub.int", "job1.int", false);
  run_captured([] { reflections_mod::read_integ_hkl(1, 1); });
  const auto out = listing();
  for (const char* piece : {" => Header of the Flipping Ratios file:", " -> Type of data:  Flipping Ratios  R= I+/I- have been input",
                            "   Polarization degree of beam +:    0.90000", "   Polarization degree of beam -:    0.88000",
                            "   Nuclear structure factors read from input flipping-ratios file ",
                            " -> Orientation Matrix (UB):     0.200000    0.010000    0.030000",
                            "                                -0.020000    0.180000    0.050000"})
    EXPECT_TRUE(has_line(out, piece)) << piece;
}

// A data line that cannot be read ends the data with a line that names it.
TEST_F(reader_lines, an_unreadable_data_line_ends_the_data_and_says_where) {
  start();
  phase(1, {4, 4, 4, 90, 90, 90}, "P 1");
  write_text("job1.int",
             "title\n(3i4,2f10.3,i4,3f8.2)\n  1.5 0 0\n"
             "   1   0   0    10.000     1.000   1\n"
             "   1   1   x    20.000     1.000   1\n"
             "   2   0   0    30.000     1.000   1\n");
  const auto messages = run_captured([] { reflections_mod::read_integ_hkl(1, 1); });
  EXPECT_EQ(rs().phase[1].n_int_refl, 1);
  EXPECT_TRUE(has_line(messages, " => WARNING: line 5 of the integrated intensity file cannot be read"));
  EXPECT_TRUE(has_line(listing(), "the data end there"));
}

// The domain column: 1..24 select a twin domain's scale; 0, a number above
// 24 and a negative number are taken as domain 1 (a negative one would
// otherwise index no scale factor).
TEST_F(reader_lines, domains_outside_one_to_twenty_four_are_domain_one) {
  start();
  phase(1, {4, 4, 4, 90, 90, 90}, "P 1");
  write_text("job1.int",
             "title\n(3i4,2f10.3,i4,3f8.2)\n  1.5 0 0\n"
             "   1   0   0    10.000     1.000   7\n"
             "   1   1   0    20.000     1.000   0\n"
             "   2   0   0    30.000     1.000  25\n"
             "   2   1   0    40.000     1.000  -3\n"
             "   2   2   0    50.000     1.000  24\n");
  run_captured([] { reflections_mod::read_integ_hkl(1, 1); });
  // All five reflections are kept; a domain number out of range changes the number and does not
  // drop the line. 24 and 25 test both sides of the upper limit.
  ASSERT_EQ(rs().phase[1].n_int_refl, 5);
  const int want[5] = {7, 1, 1, 1, 24};
  for (int j = 0; j < 5; ++j) EXPECT_EQ(pp::ICOD(index_of(j + 1), 1), want[j]) << "reflection " << j + 1;
}

// Indices beyond +/-127 do not fit the reflection code: such a line is
// skipped with a listing line, the others are read with their own indices.
TEST_F(reader_lines, indices_beyond_the_code_are_skipped) {
  start();
  phase(1, {40, 40, 40, 90, 90, 90}, "P 1");
  // 127 is the last index that fits. -128 is one step too far on the negative side, although a
  // signed byte could hold it, because the range is symmetric.
  write_text("job1.int",
             "title\n(3i6,2f10.3,i4,3f8.2)\n  1.5 0 0\n"
             "     1     0     0    10.000     1.000   1\n"
             "   200     0     0    20.000     1.000   1\n"
             "     0  -128     1    30.000     1.000   1\n"
             "     0     2   127    40.000     1.000   1\n");
  run_captured([] { reflections_mod::read_integ_hkl(1, 1); });
  // The kept lines close up: 0 2 127 is the fourth data line but the second stored reflection. Its
  // FOBS of 40 shows that indices and intensity stayed together when the lines between were
  // skipped.
  ASSERT_EQ(rs().phase[1].n_int_refl, 2);
  const auto first = reflections_mod::unpack_code(pp::IREFS(index_of(1), 1));
  const auto second = reflections_mod::unpack_code(pp::IREFS(index_of(2), 1));
  EXPECT_EQ((std::array<int, 3>{first.h, first.k, first.l}), (std::array<int, 3>{1, 0, 0}));
  EXPECT_EQ((std::array<int, 3>{second.h, second.k, second.l}), (std::array<int, 3>{0, 2, 127}));
  EXPECT_FLOAT_EQ(pp::FOBS(index_of(2), 1), 40.0f);
  const auto out = listing();
  EXPECT_TRUE(has_line(out, " => Reflection skipped, indices beyond +/-127:    200     0     0"));
  EXPECT_TRUE(has_line(out, " => Reflection skipped, indices beyond +/-127:      0  -128     1"));
}

// The files the reader refuses: each stop with its text and, for the lines
// of the field reader, the reader's message and the line.
TEST_F(reader_lines, files_it_cannot_read_stop_the_run_in_order) {
  struct refusal {
    const char* what;
    std::string text;
    // Set as the phase's number of vectors. The file gives its own number, and the two must agree:
    // 1 here against 2 in the file is the "wrong vector count" row.
    int nvk;
    const char* stop;  // a piece of the last message line
  } table[] = {
      {"no format line", "title\nno format here\n", 0, "Error reading the format item in the integrated intensity file"},
      {"empty file", "", 0, "Error reading the format item in the integrated intensity file"},
      {"header of text", "title\n(3i4,2f10.3,i4)\n  header line after the format\n", 0,
       "Error reading the integrated intensity file at line 3"},
      {"file ends in the matrix", "title\n(3i4,2f10.3,i4)\n  1.5 2 0 1.0 1.0 1 0 0\n 1 0 0\n", 0,
       "End of the integrated intensity file at line 5"},
      {"wrong vector count", "title\n(4i4,2f10.3,i4)\n  1.5 0 0\n   2\n", 1, "Wrong number of k-vectors!!"},
      {"unreadable vector", "title\n(4i4,2f10.3,i4)\n  1.5 0 0\n   1\n  one half zero zero\n", 1,
       "Error reading the integrated intensity file at line 5"},
      {"vector number past the phase's", "title\n(4i4,2f10.3,i4)\n  1.5 0 0\n   1\n   1 0.5 0.0 0.0\n"
       "   1   0   0   0    10.000     1.000   1\n   1   0   0 500    10.000     1.000   1\n", 1,
       "Error reading the integrated intensity file at line 7 of job1.int"},
      {"negative vector number", "title\n(4i4,2f10.3,i4)\n  1.5 0 0\n   1\n   1 0.5 0.0 0.0\n"
       "   1   0   0  -1    10.000     1.000   1\n", 1, "Error reading the integrated intensity file at line 6"},
      {"no reflection", "title\n(3i4,2f10.3,i4)\n  1.5 0 0\n   0   0   0\n", 0, "Zero reflections!!"},
      {"cluster beyond the wavelength", "title\n(3i4,2f16.5,i4,3f14.4)\n  3.0 0 2 0.0\n 0.8 0.0 0.0\n"
       "   3   3   3         10.00000         1.00000   1        0.0000        0.0000        0.0000\n", 0,
       "Error in the list of reflections"},
  };
  // The state is set up afresh for each row, and Nvk is written after phase() so that the row's
  // value is the one the reader sees.
  for (const refusal& t : table) {
    SCOPED_TRACE(t.what);
    start();
    phase(1, {4, 4, 4, 90, 90, 90}, "P 1");
    rs().phase[1].Nvk = t.nvk;
    write_text("job1.int", t.text);
    bool stopped = false;
    const auto lines = run_captured([] { reflections_mod::read_integ_hkl(1, 1); }, &stopped);
    EXPECT_TRUE(stopped);
    // Guards back() on the next line. An ASSERT leaves the whole test, so the rows after a silent
    // stop are not run.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(t.stop), std::string::npos) << lines.back();
  }
}

// A propagation vector of the file that differs from the control file's is
// reported and the control file's stays; no file at all stops with the
// opener's message.
TEST_F(reader_lines, vectors_that_differ_are_reported_and_a_missing_file_stops) {
  start();
  phase(1, {4.2f, 4.2f, 6.1f, 90, 90, 90}, "P 4/m");
  rs().phase[1].Nvk = 2;
  rs().phase[1].phase_kvectors[1][1].value = 0.3f;
  rs().phase[1].phase_kvectors[1][2].value = 0.1f;
  rs().phase[1].phase_kvectors[2][1].value = -0.3f;
  rs().phase[1].phase_kvectors[2][2].value = -0.2f;  // the file says -0.1
  copy_fixture("sxredux/golden/domains.int", "job1.int", true);
  const auto lines = run_captured([] { reflections_mod::read_integ_hkl(1, 1); });
  EXPECT_TRUE(has_line(lines, "Difference between read and supplied K-vectors:"));
  EXPECT_FLOAT_EQ(rs().phase[1].phase_kvectors[2][2].value, -0.2f);
  // Nothing but the file changes between the two reads, so the stop can be put down to its
  // absence.
  std::filesystem::remove("job1.int");
  bool stopped = false;
  const auto missing = run_captured([] { reflections_mod::read_integ_hkl(1, 1); }, &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(has_line(missing, " => Error opening a (hkl)-file: "));
}

// The data-reduction program's file of a foreign layout (its header copied
// from the SXD file) stops with the field reader's message.
TEST_F(reader_lines, the_sxd_pass_through_stops_in_order) {
  start();
  phase(1, {5, 6, 7, 90, 90, 90}, "P 1");
  copy_fixture("sxredux/golden/sxd.int", "job1.int", true);
  bool stopped = false;
  const auto lines = run_captured([] { reflections_mod::read_integ_hkl(1, 1); }, &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_NE(lines.back().find("Error reading the integrated intensity file at line 3"), std::string::npos) << lines.back();
}

}  // namespace
