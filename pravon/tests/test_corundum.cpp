// The bundled corundum job: its control file reads into the model it
// describes, and the program run as a process on a copy of the job's folder
// writes the golden listings (dates and times normalised) and ends normally.
#include <gtest/gtest.h>

#include <sstream>

#include "pcr_test_support.h"

namespace {

using namespace pravon_test;
namespace io = pravon_inout;

const fs::path example = fs::path(TESS_DATA_DIR) / ".." / ".." / "examples" / "corundum";
const fs::path goldens = fs::path(TESS_DATA_DIR) / "pravon" / "corundum";

class Corundum : public scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    for (const auto& e : fs::directory_iterator(example)) fs::copy_file(e.path(), dir_ / e.path().filename());
  }
};

TEST_F(Corundum, ControlFileDescribesTheModel) {
  io::job_code = "corundum";
  io::pattern_data_file[1] = "corundum";
  pcr_test::read_control_file("corundum.pcr");
  ASSERT_EQ(string_utilities::findfmt_error_code, 0) << ::testing::PrintToString(pcr_test::message_lines());
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"NPATT", "1"},          {"Nph", "1"},
      {"NCY", "10"},           {"n_refined", "14"},
      {"pattern.1.Job", "1"},  {"pattern.1.Npr", "7"},
      {"pattern.1.Nba", "0"},  {"pattern.1.Ins", "10"},
      {"pattern.1.lambda1", "1.594"}, {"pattern.1.Thmin", "10"},
      {"pattern.1.Step", "0.05"}, {"pattern.1.Thmax", "150"},
      {"pattern.1.glb.13", "200"}, {"pattern.1.glbcode.14", "31"},
      {"phase.1.spgr_symbol", "R -3 c"}, {"phase.1.group_number", "167"},
      {"phase.1.Nsym", "6"},   {"phase.1.Cen", "2"},
      {"phase.1.sym_factor", "6"}, {"atom.1.label", "Al"},
      {"atom.1.col.3", "0.35216"}, {"atom.1.code.3", "101"},
      {"atom.1.comment", "# 12c"}, {"atom.2.col.1", "0.30624"},
      {"atom.2.col.5", "0.5"}, {"pp.1.1.prof.1", "0.8"},
      {"pp.1.1.prof.3", "0.15"}, {"pp.1.1.prof.16", "0.05"},
      {"pp.1.1.prof.8", "12.9933"}, {"pp.1.1.code.7", "81"},
      {"phase.1.phase_comment", "#Lewis et al. 1982"},
  };
  for (const auto& [key, want] : fields) {
    const std::string got = pcr_test::state_field(key);
    EXPECT_TRUE(pcr_test::same_value(got, want)) << key << " is " << got << ", expected " << want;
  }
}


// Runs the program on the arguments, its output in console.txt and
// errors.txt; the exit status.
int run_program(std::vector<std::string> words) {
  words.insert(words.begin(), PRAVON_BINARY);
  return pravon_test::run_program(words, "/dev/null", "console.txt", "errors.txt");
}

// The job refines to a final chi2 below 1.2 times the initial one: the
// refined state replaces corundum.pcr (no .new), and the file runs again.
TEST_F(Corundum, RunWritesItsControlFileBackAndTheWrittenFileRuns) {
  const std::string original = read_file("corundum.pcr");
  ASSERT_EQ(run_program({"corundum"}), 0);
  const std::string written = read_file("corundum.pcr");
  EXPECT_NE(written, original);
  EXPECT_FALSE(fs::exists("corundum.new"));
  const std::vector<std::string> console = file_lines("console.txt");
  EXPECT_NE(std::find_if(console.begin(), console.end(),
                         [](const std::string& l) { return l.starts_with(" => Convergence reached at this CYCLE"); }),
            console.end());
  fs::copy_file("corundum.pcr", "again.pcr");
  ASSERT_EQ(run_program({"again", "corundum"}), 0);
  EXPECT_EQ(read_file("errors.txt"), "");
  EXPECT_EQ(file_lines("console.txt").back(), " => END");
}

// The final chi2 of the run the console shows (its last "Chi2:" field).
double final_chi2() {
  double chi2 = -1.0;
  for (const std::string& l : file_lines("console.txt")) {
    const std::size_t at = l.find("Chi2:");
    if (l.starts_with(" => Rp:") && at != std::string::npos) chi2 = std::stod(l.substr(at + 5));
  }
  return chi2;
}

// The job as a profile-matching phase (Jbt 2): the control file written back
// gives the phase Irf 2, so the next run starts from the intensities the first
// one extracted into cor1.hkl. Read back as integrated intensities, they give
// the same fit again.
TEST_F(Corundum, ProfileMatchingRunAgainOnItsWrittenControlFileKeepsItsFit) {
  fs::copy_file(goldens / "profile_matching.pcr", dir_ / "cor.pcr");
  ASSERT_EQ(run_program({"cor", "corundum"}), 0);
  const double first = final_chi2();
  EXPECT_GT(first, 0.5);
  EXPECT_LT(first, 1.5);
  const std::vector<std::string> written = file_lines("cor.pcr");
  ASSERT_GT(written.size(), 30u);
  EXPECT_EQ(written[29].substr(0, 32), "   2   0   0 0.0 0.0 1.0   2   2");  // Jbt 2, Irf 2
  const std::vector<std::string> hkl = file_lines("cor1.hkl");
  ASSERT_GT(hkl.size(), 3u);
  for (int run = 2; run <= 3; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(run_program({"cor", "corundum"}), 0);
    EXPECT_FALSE(fs::exists("cor.new"));
    EXPECT_NEAR(final_chi2(), first, 0.05 * first);
  }
}

TEST_F(Corundum, ProgramRunWritesTheGoldenListings) {
  EXPECT_EQ(run_program({"corundum"}), 0);
  EXPECT_EQ(read_file("errors.txt"), "");
  const std::vector<std::string> console = file_lines("console.txt");
  ASSERT_FALSE(console.empty());
  EXPECT_EQ(console.back(), " => END");
  EXPECT_NE(std::find(console.begin(), console.end(), " => Reading intensity file of pattern  1  corundum"),
            console.end());
  for (const char* ext : {".out", ".sum"}) {
    SCOPED_TRACE(ext);
    EXPECT_EQ(normalised(file_lines(std::string("corundum") + ext)),
              file_lines((goldens / (std::string("corundum") + ext)).string()));
  }
}

// A pattern whose range holds no reflection (the data cut to 2theta below 15,
// under the first peak's window) stops the run with a nonzero status, and the
// control file stays as it was.
TEST_F(Corundum, RangeWithoutReflectionsStopsWithNonZeroStatus) {
  std::string data;
  for (const std::string& l : file_lines("corundum.dat")) {
    std::istringstream is(l);
    double x = 0.0;
    if (!(is >> x) || x < 15.0) data += l + "\n";
  }
  write_file("corundum.dat", data);
  const std::string original = read_file("corundum.pcr");
  EXPECT_EQ(run_program({"corundum"}), 1);
  const std::vector<std::string> console = file_lines("console.txt");
  ASSERT_FALSE(console.empty());
  EXPECT_EQ(console.back(), " => NO REFLECTIONS FOUND -> Check your input data");
  EXPECT_EQ(read_file("corundum.pcr"), original);
  EXPECT_FALSE(fs::exists("corundum.new"));
}

}  // namespace
