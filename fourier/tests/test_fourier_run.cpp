// Whole runs of the Fourier program: the bundled jobs against golden
// listings and peaks files, the layouts of the listing's tables, the exit
// status, and what a failed run leaves on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "four_info.h"
#include "fourier_test_util.h"

namespace {

using fourier_test::fs;
using fourier_test::read_file;
using fourier_test::scratch;
using fourier_test::write_file;
namespace fsys = std::filesystem;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Dates and processor times differ from run to run.
bool varies(const std::string& line) { return has(line, "Date: ") || has(line, "Cpu Time:"); }

// Each job runs in a scratch folder of its own, so the relative names below mean that run's files.
// Both outputs are compared line by line, and a difference is reported with its file and its line
// number counted from 1.
TEST(Examples, ListingAndPeaksFileMatchTheGoldenFiles) {
  for (const char* code : {"si", "nacl"}) {
    scratch dir(std::string("golden_") + code);
    fourier_test::copy_example(code);
    ASSERT_EQ(fourier_test::run({code}).status, 0);
    for (const char* ext : {".fout", ".pks"}) {
      const auto got = test_fixture::file_lines(std::string(code) + ext);
      // The golden files carry a header of their own, which is dropped here so that index i means
      // the same line in both lists.
      const auto want = test_fixture::lines_after_header(std::string("fourier/golden/") + code + ext);
      // This has to stop the test rather than just record a failure: the loop below runs to
      // got.size() and indexes want with the same i.
      ASSERT_EQ(got.size(), want.size()) << code << ext;
      // The golden line decides what is skipped, so a date or time line that turns up where the
      // golden file has other text still fails.
      for (std::size_t i = 0; i < got.size(); ++i)
        if (!varies(want[i])) {
          EXPECT_EQ(got[i], want[i]) << code << ext << " line " << i + 1;
        }
    }
    EXPECT_FALSE(fsys::exists(std::string(code) + ".bin.tmp"));
  }
}

// The program binary run as a process with an argument vector.
int run_binary(const std::vector<std::string>& args) { return test_fixture::run_process(FOURIER_BINARY, args); }

TEST(Process, ExitStatusTellsSuccessFromFailure) {
  scratch dir("process");
  fourier_test::copy_example("si");
  EXPECT_EQ(run_binary({"si"}), 0);
  EXPECT_TRUE(fsys::exists("si.fout") && fsys::exists("si.pks") && fsys::exists("si.bin"));
  EXPECT_EQ(run_binary({"a", "b", "c"}), 1);
  // No file of this name was put into the folder, so the job has no input to read.
  EXPECT_EQ(run_binary({"missing"}), 1);
}

TEST(FailedRuns, EarlierOutputsStayUntouchedAndNoPartialFileIsLeft) {
  scratch dir("stale");
  fourier_test::copy_example("si");
  ASSERT_EQ(fourier_test::run({"si"}).status, 0);
  // Both files are kept as whole contents, since the second run uses the same job name and could
  // overwrite them.
  const std::string bin = read_file("si.bin"), pks = read_file("si.pks");
  // The same job with an error on its third line.
  std::string inp = read_file("si.inp");
  // The text goes in just before "spgr", which must occur in the example: insert throws on npos.
  // Three numbers after "cell" are enough to bring the cell parameters error expected below.
  inp.insert(inp.find("spgr"), "cell 1 2 3\n");
  write_file("si.inp", inp);
  ASSERT_EQ(fourier_test::run({"si"}).status, 1);
  EXPECT_EQ(read_file("si.bin"), bin);
  EXPECT_EQ(read_file("si.pks"), pks);
  // extension() gives only the last suffix, so "si.bin.tmp" and "si.pks.tmp" would both be caught.
  for (const auto& e : fsys::directory_iterator(".")) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  // The listing: the error lines, then the banner, the processor time, the
  // verdict and the closing box.
  const auto lines = test_fixture::file_lines("si.fout");
  // The 21 lines fall into blocks starting at 0 (error), 4 (banner), 11 (time and verdict) and 16
  // (closing box); the indices below follow from these.
  ASSERT_EQ(lines.size(), 4u + 7 + 5 + 5);
  EXPECT_EQ(lines[0], " ****");
  EXPECT_EQ(lines[1], " **** ERROR: Cell Parameters in Input File");
  EXPECT_EQ(lines[4], " !" + std::string(75, '*') + "!");
  EXPECT_EQ(lines[12], "       Cpu Time:     0.00 secs");
  EXPECT_EQ(lines[14], "       Fourier Program finished in Error");
  EXPECT_EQ(lines.back(), " !" + std::string(75, '*') + "!");
}

TEST(FailedRuns, AnUncreatablePeaksFileStillGivesTheListingAndAnErrorStatus) {
  scratch dir("nopeaks");
  fourier_test::copy_example("si");
  fsys::create_directory("si.pks.tmp");  // the peaks file cannot be written
  const auto r = fourier_test::run({"si"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.console, " **** ERROR: Opening the Peaks Information File: si.pks"));
  EXPECT_FALSE(fsys::exists("si.pks"));
  const std::string listing = read_file("si.fout");
  EXPECT_TRUE(has(listing, " **** ERROR: Opening the Peaks Information File: si.pks"));
  // A section heading after the error shows that the listing went on without the peaks file.
  EXPECT_TRUE(has(listing, " !----     List of Distance/Angles (Atoms - Peaks)"));
  EXPECT_TRUE(has(listing, "Fourier Program finished in Error"));
  EXPECT_TRUE(fsys::exists("si.bin"));
}

TEST(FailedRuns, ScanZeroStopsWithoutPeaksFile) {
  scratch dir("scan0");
  fourier_test::copy_example("si");
  std::string inp = read_file("si.inp");
  // Both texts are six characters long, so the rest of the control file keeps its place.
  inp.replace(inp.find("scan 1"), 6, "scan 0");
  write_file("si.inp", inp);
  EXPECT_EQ(fourier_test::run({"si"}).status, 1);
  EXPECT_TRUE(has(read_file("si.fout"), " **** ERROR: Number of peaks to found is zero"));
  EXPECT_FALSE(fsys::exists("si.pks"));
  EXPECT_FALSE(fsys::exists("si.bin"));
}

TEST(ListingLayout, FftSectionPeakTableAndTitleBox) {
  scratch dir("layout");
  // fs outlives a single test, so it is reset before the values this listing depends on are set.
  four_operations::init_var(fs);
  fs.synthesis_type = 4;
  // The steps printed below are 1/64 = 0.015625, shown as 0.016, and 1/128 = 0.0078125, shown as
  // 0.008.
  fs.grid = {64, 64, 128};
  fs.reflections_used = 1234;
  // The limits are stored as min, max for each index, while the listing prints the max first.
  fs.hkl_limits = {-7, 8, 0, 10, -12, 3};
  fs.f000 = 12.5f;
  fs.rho_max = 1234.5678f;
  fs.rho_min = -3.25f;
  {
    fortio::capture_output out;
    four_info::write_fft_info(fs, fortio::unit_stdout);
    const auto l = out.lines();
    ASSERT_EQ(l.size(), 16u);
    EXPECT_EQ(l[0], "       Type: Patterson (Fo) ");
    EXPECT_EQ(l[2], "       Grid Dimensions:    Nx =   64   Dx =  0.016");
    EXPECT_EQ(l[4], "                           Nz =  128   Dz =  0.008");
    EXPECT_EQ(l[6], "       Reflections used:     1234");
    EXPECT_EQ(l[8], "                           H max =    8     H min =   -7");
    EXPECT_EQ(l[12], "       F000 =     12.500             Scale =      1.000");
    EXPECT_EQ(l[14], "       Density Max:     1234.568     Density Min:       -3.250");
  }
  fs.npeaks_found = 12;
  fs.peaks.assign(12, four_parametros::peak_row{0.25f, 0.5f, 0.0f, 1.0f, 12.3456f});
  {
    fortio::capture_output out;
    four_info::write_peaks_info(fs, fortio::unit_stdout);
    const auto l = out.lines();
    // Four heading lines and twelve rows make 16, so the last peak is at index 15.
    ASSERT_EQ(l.size(), 16u);
    EXPECT_EQ(l[0], "       Number of Peaks =    12");
    EXPECT_EQ(l[2], "       Peak    x/a       y/b       z/c      Occ      Density");
    EXPECT_EQ(l[4], "       Pk_1    0.2500    0.5000    0.0000    1.0000   12.3456");
    EXPECT_EQ(l[15], "      Pk_12    0.2500    0.5000    0.0000    1.0000   12.3456");
  }
  // A title of 80 characters shows as its first 72 and "...".
  fs.title = std::string(40, 'a') + std::string(40, 'b');
  // The twelve rows are still in fs.peaks; only the count says there are none.
  fs.npeaks_found = 0;
  fortio::capture_output out;
  four_info::print_info(fs, fortio::unit_stdout);
  const auto l = out.lines();
  EXPECT_EQ(l[10], " !----  " + std::string(40, 'a') + std::string(32, 'b') + "...");
  EXPECT_EQ(l[8], " !----  FOURIER  PROGRAM (Version:Windows 9X/NT/2K/XP)   ");
  // No atoms, no peaks, no list: the Files, Cell, Space Group and FFT sections only.
  int sections = 0;
  // rfind with position 0 tests the start of the line only. The five blanks after the dashes tell
  // section headings from the title box, whose lines have two.
  for (const auto& s : l)
    if (s.rfind(" !----     ", 0) == 0) ++sections;
  EXPECT_EQ(sections, 4);
}

}  // namespace
