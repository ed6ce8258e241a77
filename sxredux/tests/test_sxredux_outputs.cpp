// The files of a run: golden intensity and reject files of the six branches,
// the powder-style file against cctbx's multiplicities() and f_sq_as_f(),
// the listing and console reports, the guarded cases of the domain-averaged
// file, and the program run as a process (from a code and from standard
// input).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sxr_state.h"
#include "sxredux_test_util.h"
#include "TSLB_reflct_util.h"

namespace {

using sxredux_test::rs;
using sxredux_test::file_lines;
using sxredux_test::has;
using sxredux_test::read_file;
using sxredux_test::scratch;
using sxredux_test::write_file;
namespace fsys = std::filesystem;

// The run's own .int and .rej results are compared with files under this directory, so a
// deliberate change of output format means changing those as well.
const fsys::path golden_dir = fsys::path(TESS_DATA_DIR) / "sxredux" / "golden";
// The examples directory is found by going two levels up from TESS_DATA_DIR. A data directory of
// the form root/a/b gives root/examples/sxredux, so moving either tree breaks the tests that use
// the quartz example.
const fsys::path example_dir = fsys::path(TESS_DATA_DIR).parent_path().parent_path() / "examples" / "sxredux";

// Copies land under their bare names in the current directory, so the caller sets up its scratch
// directory first. Only .red and .hkl files are taken: the golden directory also holds .int and
// .rej files, and copying those would let a run that wrote nothing be compared with the expected
// result itself.
void copy_inputs(const fsys::path& from) {
  for (const auto& e : fsys::directory_iterator(from))
    if (e.path().extension() == ".red" || e.path().extension() == ".hkl")
      fsys::copy_file(e.path(), e.path().filename(), fsys::copy_options::overwrite_existing);
}

TEST(Golden, IntensityAndRejectFilesOfTheSixBranches) {
  for (const char* job : {"plain", "powder", "sxd", "twin", "satellites", "domains"}) {
    SCOPED_TRACE(job);
    // Each job gets its own scratch directory, so output left by one branch cannot satisfy the
    // comparison of the next.
    scratch dir(std::string("golden_") + job);
    copy_inputs(golden_dir);
    const auto r = sxredux_test::run({job});
    // A fatal assertion leaves the whole test, so the branches after a failed one are not run.
    ASSERT_EQ(r.status, 0) << r.console;
    for (const char* ext : {".int", ".rej"}) {
      const auto got = file_lines(std::string(job) + ext);
      // Only the golden side goes through lines_after_header; the fresh output is compared from
      // its very first line.
      const auto want = test_fixture::lines_after_header(std::string("sxredux/golden/") + job + ext);
      EXPECT_EQ(got, want) << job << ext;
    }
  }
}

TEST(Listing, HeaderDetailedLinesAndReports) {
  scratch dir("listing");
  copy_inputs(golden_dir);
  auto r = sxredux_test::run({"twin"});
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string out = read_file("twin.out");
  EXPECT_TRUE(has(out, "       DATA REDUCTION PROGRAM: Sxredux\n       ===============================\n"
                       "       Version: 1-4-2000\n       \n Control file: twin.red\n Input   file: twin.hkl\n"
                       " Output  file: twin.out\n Reflex  file: twin.int\n Reject  file: twin.rej\n\n\n"))
      << out.substr(0, 600);
  EXPECT_TRUE(has(out, " Data from COLL5 (1 line per reflection) *.col (hkl-integer)      \n"
                       " Format of the reflections file =>  (i6,3i4,2f10.2,4f8.2) \n"
                       " For reading the items: Numor, h k l Int Sigma theta omega chi phi\n\n"
                       " => Number of reflections read:      6\n"));
  EXPECT_TRUE(has(out, "     SPACE GROUP FOR DOMAINS OF A TWINNED CRYSTAL: USED FOR SYSTEMATIC ABSENCES\n"));
  // The two observations of the group are listed first and their mean closes it: (100 + 104) / 2 =
  // 102. The columns Ini and Fin give the range of observations merged, here 1 to 2.
  EXPECT_TRUE(has(out, "  No    h   k   l  NEqv   Ini   Fin     <Inten>       Sigma       Numor    2Theta\n"
                       "       1   2   1   2                       100.000      10.000           1   20.0000\n"
                       "       2  -2  -1  -2                       104.000      10.000           2   20.1000\n"
                       "   =>      2   1   2   2      1      2     102.000      10.000                      \n\n"))
      << out;
  EXPECT_TRUE(has(out, "\n => Indices have been transformed according to TWIN commands \n"));
  const std::string report = "\n => Number of reflections read               :      6\n"
                             " => Number of valid independent   reflections:      5\n"
                             " => Number of obs. with equival.  reflections:      2\n"
                             " => Number of rejected (absences) reflections:      0\n";
  EXPECT_TRUE(has(out, report));
  // The same report text has to appear in the listing and on the console, so a change of wording
  // in one place only fails here.
  EXPECT_TRUE(has(r.console, report));
  EXPECT_TRUE(has(r.console, " => Number of domain rejected reflections    :      1\n"
                             " => Average intensity of domain rejected ref.:     30.00\n"));
  EXPECT_TRUE(has(r.console, " => Program finished O.K.!, look in output files!\n"
                             "           Output  file: twin.out\n           Reflex  file: twin.int\n"
                             "           Reject  file: twin.rej\n"));
  // With a propagation vector the listing has the satellite columns.
  r = sxredux_test::run({"satellites"});
  ASSERT_EQ(r.status, 0) << r.console;
  // The satellite is split into a main reflection and a vector number: 1.3 0.1 0 minus k = (0.3,
  // 0.1, 0) leaves 1 0 0, followed by 1 for the first vector.
  EXPECT_TRUE(has(read_file("satellites.out"),
                  "       1  1.3000  0.1000  0.0000                       100.000      10.000      1   0   0    1"
                  "           1   10.0000\n"));
  EXPECT_TRUE(has(read_file("satellites.out"), " => Input propagation vector:   0.3000  0.1000  0.0000\n"));
}

TEST(Listing, TransformedIndicesAndScale) {
  scratch dir("transform");
  // The matrix swaps h and k and reverses l, and SCALE multiplies both intensity and sigma. The
  // first reflection, 1 2 3 with 10 and 1, must therefore come out as 2 1 -3 with 20 and 2.
  const auto r = sxredux_test::run_job(
      "HKL_T 4\nSPGR P 1\nSCALE 2\nTRANS 0 1 0  1 0 0  0 0 -1\n",
      sxredux_test::coll5_line(1, 1, 2, 3, 10, 1, 10) + sxredux_test::coll5_line(2, 2, 0, 0, 20, 2, 20) +
          sxredux_test::coll5_line(3, 0, 0, 1, 30, 3, 30));
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string out = read_file("job.out");
  EXPECT_TRUE(has(out, " => A scale factor   2.0000 has been applied to intensities and sigmas \n"));
  EXPECT_TRUE(has(out, " => Input indices trasformed with matrix: \n"
                       "         (Hnew)     (   0.00   1.00   0.00 )   (Hold)\n"
                       "         (Knew)  =  (   1.00   0.00   0.00 )   (Kold)\n"
                       "         (Lnew)     (   0.00   0.00  -1.00 )   (Lold)\n"));
  EXPECT_TRUE(has(out, "    DETAILED TREATMENT OF REFLECTIONS USING TRANSFORMED INDICES AS GIVEN ABOVE\n"));
  const auto lines = file_lines("job.int");
  // Three lines precede the reflections, and the three reflections are not equivalent in P 1,
  // which makes six. Index 3 is then the first reflection.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3].substr(0, 40), "   2   1  -3       20.0000        2.0000");
}

TEST(PowderStyle, MultiplicitiesAndAmplitudesMatchCctbx) {
  scratch dir("powder_quartz");
  copy_inputs(example_dir);
  // POWDE is appended to the scratch copy of the control file, so the example itself stays as it
  // is.
  write_file("quartz.red", read_file("quartz.red") + "POWDE\n");
  const auto r = sxredux_test::run({"quartz"});
  ASSERT_EQ(r.status, 0) << r.console;
  // Both maps are keyed by the indices of the reflection. A value of want holds multiplicity, F
  // and sigma(F); a value of group holds the merged intensity and its sigma.
  std::map<std::array<int, 3>, std::vector<double>> want, group;
  for (const auto& [kind, v] : test_fixture::load_keyed_rows("sxredux/merge_quartz.txt")) {
    if (kind == "powder") want[{int(v[0]), int(v[1]), int(v[2])}] = {v[3], v[4], v[5]};
    if (kind == "group") group[{int(v[0]), int(v[1]), int(v[2])}] = {v[3], v[4]};
  }
  const auto lines = file_lines("quartz.int");
  // Two lines come before the data, then one line for each expected reflection. Together with the
  // key lookup below, this catches missing reflections as well as extra ones.
  ASSERT_EQ(lines.size(), want.size() + 2);
  EXPECT_EQ(lines[1], "Intensities to be read from Pravon JBT=-3, IRF=2");
  for (std::size_t i = 2; i < lines.size(); ++i) {
    std::istringstream is(lines[i]);
    std::array<int, 3> h{};
    int mult = 0;
    double f = 0, sf = 0;
    is >> h[0] >> h[1] >> h[2] >> mult >> f >> sf;
    std::array<std::array<int, 3>, 192> list{};
    int n = 0;
    // The space group is the one the run left in the shared state rs, so this call is only
    // meaningful after the run above.
    reflections_utilities::hkl_equiv_listi(h, rs.sg, true, n, list);
    // The file may name any member of a set of equivalents, so the largest one in lexicographic
    // order serves as the key: of 1 0 0 and 0 1 0 it is 1 0 0. The fixture rows must follow the
    // same convention to be found. Only the first n entries are filled with equivalents.
    const auto key = *std::max_element(list.begin(), list.begin() + n);
    // The lookup has to stop the test on an unknown key, because operator[] would insert an empty
    // vector and the indexing below would read past its end.
    ASSERT_TRUE(want.count(key)) << lines[i];
    EXPECT_EQ(mult, static_cast<int>(want[key][0])) << lines[i];
    EXPECT_NEAR(f, want[key][1], 6e-5) << lines[i];
    // sigma(F) = sigma/(2F) is cctbx's "crystals" conversion where the
    // intensity is at least its sigma; below, that one takes sigma itself and
    // the file keeps sigma/(2F).
    const double sigma = group[key][1];
    // With intensity 100 and sigma 10, F is 10 and both sides give 10 / 20 = 0.5. With intensity 4
    // and sigma 6, F is 2 and the file gives 6 / 4 = 1.5, while the fixture holds 6; the second
    // branch therefore computes its own expected value.
    if (group[key][0] >= sigma)
      EXPECT_NEAR(sf, want[key][2], 6e-5) << lines[i];
    else
      EXPECT_NEAR(sf, 0.5 * sigma / want[key][1], 6e-5) << lines[i];
  }
}

TEST(DomainAveraged, AVectorEquivalentToItsOppositeIsWrittenOnceAndAOneArmStarKeepsItsIntensity) {
  scratch dir("domai_guards");
  const std::string lines = "     1  1.50  0.00  0.00     100  10   10.00    0.00    0.00    0.00\n"
                            "     2  1.00  0.50  0.00      80   8   10.10    0.00    0.00    0.00\n"
                            "     3  2.00  0.00  0.50      60   6   20.00    0.00    0.00    0.00\n";
  // k = (1/2, 0, 0) in P 4/m: k and -k are one vector.
  auto r = sxredux_test::run_job("HKL_T 5\nSPGR P 4/m\nKVEC 0.5 0 0\nDOMAI\n", lines);
  ASSERT_EQ(r.status, 0) << r.console;
  auto f = file_lines("job.int");
  // The checks below index up to element 5, so a shorter file has to end the test here.
  ASSERT_GE(f.size(), 6u);
  // k and -k differ by (1, 0, 0), a reciprocal lattice vector of a primitive cell, so the count is
  // 1 and not 2.
  EXPECT_EQ(f[3], "     1  ! Number of Propagation vectors (Domain averaged: only k,-k)");
  EXPECT_EQ(f[4], "   1    0.5000    0.0000    0.0000");
  // The observation 1.5 0 0 is 1 0 0 plus k, written with vector number 1.
  EXPECT_EQ(f[5].substr(0, 17), "   1   0   0    1");
  // k = (0, 0, 1/2) in P 4/m: a star of one arm; the combined intensity is
  // the mean of the combined groups, not zero.
  r = sxredux_test::run_job("HKL_T 5\nSPGR P 4/m\nKVEC 0 0 0.5\nDOMAI\n", lines);
  ASSERT_EQ(r.status, 0) << r.console;
  // The fourfold axis along c leaves (0, 0, 1/2) unchanged and -k is equivalent to k, which leaves
  // one arm. The check makes sure the run really takes that path.
  ASSERT_EQ(rs.gk.num_arms, 1);
  f = file_lines("job.int");
  const std::string last = f.back();
  // The observation 2 0 0.5 is 2 0 0 plus k. With nothing else to average, it keeps its 60 and 6.
  EXPECT_EQ(last.substr(0, 45), "   2   0   0    1       60.0000        6.0000") << last;
  // Fortran-style formatting fills a field with asterisks when the number does not fit, so an
  // asterisk would reveal a value gone wrong, as "nan" does below.
  EXPECT_EQ(last.find('*'), std::string::npos);
  EXPECT_EQ(last.find("nan"), std::string::npos);
  EXPECT_TRUE(has(r.console, " => Number of domain-averaged reflections    : "));
}

TEST(Rejects, AReflectionBeyondTheResolutionSphereIsRejectedWithItsReason) {
  scratch dir("resolution");
  // For a cubic cell of edge 4, sin(theta) is 1.5406 h / 8 along an axis. Index 1 gives 0.19,
  // while index 6 gives 1.16, which no angle can satisfy.
  const auto r = sxredux_test::run_job(
      "CELL 4 4 4 90 90 90\nWAVE 1.5406\nHKL_T 0\nSPGR P 1\n",
      sxredux_test::shelx_line(1, 0, 0, 10, 1) + sxredux_test::shelx_line(6, 0, 0, 10, 1) +
          sxredux_test::shelx_line(0, 1, 0, 10, 1) + sxredux_test::shelx_line(0, 0, 1, 10, 1));
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(rs.obs.size(), 3u);
  const auto rej = file_lines("job.rej");
  ASSERT_EQ(rej.size(), 1u);
  EXPECT_EQ(rej[0], "  6.0000  0.0000  0.0000      10.000       1.000  Rejected on reading: "
                    "lambda*sin(theta)/lambda > 1: outside the resolution sphere");
  // The arcsine of a value above 1 is NaN, and a NaN compares false with every number, so one in a
  // key would upset any ordering by it.
  for (const auto& o : rs.obs) EXPECT_TRUE(std::isfinite(o.key));
}

TEST(Process, TheExampleAndTheExitStatus) {
  scratch dir("process");
  copy_inputs(example_dir);
  EXPECT_EQ(test_fixture::run_process(SXREDUX_BINARY, {"quartz"}), 0);
  for (const char* f : {"quartz.out", "quartz.int", "quartz.rej"}) EXPECT_TRUE(fsys::exists(f)) << f;
  // No file named tempor may remain after a successful run; the check comes before the failing run
  // below and does not cover it.
  EXPECT_FALSE(fsys::exists("tempor"));
  // No missing.red is in the scratch directory, so the failure has to reach the caller as exit
  // status 1.
  EXPECT_EQ(test_fixture::run_process(SXREDUX_BINARY, {"missing"}), 1);
}

// A file that cannot be written whole (here: on a full device) fails the run
// with the file named, whichever output it is.
TEST(Process, AFullDiskFailsTheRun) {
  // The device is not present on every platform, and without it there is nothing to test.
  if (!fsys::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char* name : {"quartz.int", "quartz.out", "quartz.rej"}) {
    // A new directory for each name keeps a single output on the full device, and create_symlink
    // would throw if the name already existed.
    scratch dir("full_disk");
    copy_inputs(example_dir);
    // The program opens its usual output name and follows the link to a device on which writes
    // fail for lack of space. Buffered output may meet that error only when it is flushed or
    // closed.
    fsys::create_symlink("/dev/full", name);
    const auto r = sxredux_test::run({"quartz"});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_TRUE(has(r.console, " => Error writing file: ")) << name << "\n" << r.console;
    EXPECT_TRUE(has(r.console, name)) << name;
  }
  // The same inputs without a link must succeed, which shows that the failures above come from the
  // device and not from the example.
  scratch dir("whole");
  copy_inputs(example_dir);
  const auto r = sxredux_test::run({"quartz"});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(has(r.console, "Error writing file")) << r.console;
}

TEST(Process, PromptModeRunsFromStandardInput) {
  scratch dir("prompt_process");
  // In P 21 the screw axis along b makes 1 0 0 and -1 0 0 equivalent, so the first two
  // observations merge.
  write_file("data.col", sxredux_test::coll5_line(1, 1, 0, 0, 10, 1, 10.0) +
                             sxredux_test::coll5_line(2, -1, 0, 0, 12, 1, 10.1) +
                             sxredux_test::coll5_line(3, 0, 0, 2, 30, 3, 20.0) +
                             sxredux_test::coll5_line(4, 0, 1, 0, 3, 1, 15.0));
  // file, code, no propagation vector, no transformation, layout 4, the
  // space group, and the Friedel question of an acentric group
  write_file("answers.txt", "data.col\nout\nn\nn\n4\nP 21\ny\n");
  ASSERT_EQ(test_fixture::run_process(SXREDUX_BINARY, {}, "answers.txt", "console.txt"), 0);
  const std::string console = read_file("console.txt");
  // The two prompts follow each other without a line break because answers read from a file are
  // not echoed to the console.
  EXPECT_TRUE(has(console, " => Give the symbol (H-M,Hall,number) of the space group: "
                           " => Non-centrosymmetric group, is the Friedel law obeyed? (y/n): "))
      << console;
  EXPECT_TRUE(has(read_file("out.out"), " Control file: interactive\n Input   file: data.col\n"));
  const auto lines = file_lines("out.int");
  // Three lines come first, then the merged 1 0 0 pair and 0 0 2.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], " Data reduction on the file:" + std::string(104, ' '));
  EXPECT_EQ(file_lines("out.rej").size(), 1u);  // 0 1 0 is absent in P 21
}

}  // namespace
