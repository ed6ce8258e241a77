// The control-file writer: written files read back into the state they were
// written from.
#include <gtest/gtest.h>

#include "fexpu.h"
#include "pcr_write_support.h"
#include "pravon_codes.h"

namespace {

using namespace pravon_test;
using namespace pcr_write_test;

const fs::path reader_fixtures = fs::path(TESS_DATA_DIR) / "pravon" / "pcr";
const fs::path writer_fixtures = fs::path(TESS_DATA_DIR) / "pravon" / "pcr_write";

struct trip_case {
  const char* file;
  // Fields the layouts write with fewer digits than the fixture gives.
  std::vector<std::string> rounded{};
};

// The state as the writer's documented changes leave it: a one-pattern file
// whose title does not begin with "COMM" is written in the multi-pattern
// layout, which gives a profile-matching phase Irf 2 (unless it holds
// integrated intensities).
void expect_documented_changes(pcr_dump::dump& d) {
  const auto& rs = pravon_params::refinement_state;
  const bool multi = !(rs.NPATT == 1 && rs.title.rfind("COMM", 0) == 0);
  if (rs.NPATT == 1 && !multi) return;
  d.put("run.single_layout", 0);
  for (int ph = 1; ph <= rs.Nph; ++ph) {
    if (std::abs(rs.phase[ph].Jbt) != 2) continue;
    for (int p = 1; p <= rs.NPATT; ++p) {
      const auto& q = rs.phase_pattern[ph][p];
      if (q.contrib != 0 && std::abs(q.Irf) != 4) d.put("pp." + std::to_string(ph) + "." + std::to_string(p) + ".Irf", 2);
    }
  }
}

class RoundTrip : public scratch_test, public ::testing::WithParamInterface<trip_case> {};

TEST_P(RoundTrip, WrittenFileReadsBackIntoTheSameState) {
  const std::string name = GetParam().file;
  for (const fs::path& folder : {reader_fixtures, writer_fixtures})
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().extension() == ".irf" || e.path().filename() == name + ".pcr")
        fs::copy_file(e.path(), dir_ / e.path().filename());
  read_job(name, name + ".pcr");
  ASSERT_EQ(string_utilities::findfmt_error_code, 0) << ::testing::PrintToString(pcr_test::message_lines());
  pcr_dump::dump first = pcr_dump::state_dump();
  expect_documented_changes(first);
  const std::string written = write_back(name);
  const std::string text = read_file(written);
  read_job(name, written);
  ASSERT_EQ(string_utilities::findfmt_error_code, 0) << ::testing::PrintToString(pcr_test::message_lines());
  pcr_dump::dump second = pcr_dump::state_dump();
  // The chi2 comment keeps four digits; rounded fields their layout's.
  std::vector<std::string> near = GetParam().rounded;
  near.push_back("run.chi2_reference");
  for (const std::string& key : near) {
    EXPECT_NEAR(second.number(key), first.number(key), 1.0e-3 * std::max(1.0, std::fabs(first.number(key)))) << key;
    first.erase(key);
    second.erase(key);
  }
  for (const std::string& d : first.differences(second)) ADD_FAILURE() << d;
  // Written again, the state gives the same file.
  EXPECT_EQ(read_file(write_back(name)), text);
}

const trip_case trip_cases[] = {
    {"single_cw"},
    {"multi_units", {"pattern.4.glb.2", "pattern.4.total_Dtt1"}},
    {"single_crystal"},
    {"anneal"},
    {"montecarlo"},
    {"magnetic_text"},
    {"modulated_matrix"},
    {"combined_trev"},
    {"profiles_commands"},
    {"writer_rules"},
    {"writer_sx"},
    {"writer_rigid"},
};
INSTANTIATE_TEST_SUITE_P(Fixtures, RoundTrip, ::testing::ValuesIn(trip_cases), case_name());

}  // namespace

namespace {

// A written file equals its golden file byte for byte; on a mismatch the
// file written stays in the test's folder as <name>.written.
struct golden_case {
  const char* file;
  const char* folder;
  // What the file written from the treated codes holds in place of the golden's.
  std::vector<std::pair<const char*, const char*>> treated_changes{};
};

class Golden : public scratch_test, public ::testing::WithParamInterface<golden_case> {};

TEST_P(Golden, WrittenFileEqualsItsGolden) {
  const std::string name = GetParam().file;
  const fs::path source = fs::path(TESS_DATA_DIR) / ".." / ".." / GetParam().folder / (name + ".pcr");
  fs::copy_file(source, dir_ / (name + ".pcr"));
  read_job(name, name + ".pcr");
  ASSERT_EQ(string_utilities::findfmt_error_code, 0) << ::testing::PrintToString(pcr_test::message_lines());
  const std::string written = read_file(write_back(name, 100, 50));
  const std::string golden = read_file(writer_fixtures / (name + ".golden"));
  EXPECT_EQ(written, golden);
  if (written != golden) write_file(name + ".written", written);
  // The run treats the codes into numbers and multipliers before it
  // refines; the writer turns them back into the same codes. Only the
  // current value of a linear restraint changes: untreated, the refined
  // parameters it sums have no values yet.
  fs::copy_file(source, dir_ / (name + ".pcr"), fs::copy_options::overwrite_existing);
  read_job(name, name + ".pcr");
  pravon_codes::mod_codes();
  ASSERT_EQ(string_utilities::findfmt_error_code, 0) << ::testing::PrintToString(pcr_test::message_lines());
  ASSERT_EQ(pravon_params::refinement_state.codes_treated, 1);
  std::string expected = golden;
  for (const auto& [from, to] : GetParam().treated_changes) expected.replace(expected.find(from), std::string(from).size(), to);
  EXPECT_EQ(read_file(write_back(name, 100, 50)), expected);
  EXPECT_EQ(pravon_params::refinement_state.codes_treated, 0);
}

const golden_case golden_cases[] = {
    {"corundum", "examples/corundum"},
    {"writer_rules", "tests/data/pravon/pcr_write"},
    {"writer_sx", "tests/data/pravon/pcr_write"},
    {"single_cw", "tests/data/pravon/pcr", {{"calculated value:         0.000000", "calculated value:         1.010000"}}},
    {"writer_rigid", "tests/data/pravon/pcr_write"},
};
INSTANTIATE_TEST_SUITE_P(Files, Golden, ::testing::ValuesIn(golden_cases), case_name());

}  // namespace

namespace {

const std::vector<std::string> worse_lines = {
    " => W A R N I N G!",
    " => Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2)",
    " => Current parameters are saved in a file of extension NEW"};

// The end of a run of an observed-data job (Job 0) read from job.pcr.
class EndOfRun : public scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    std::string text = minimal_pcr("Job with observed data");
    const std::string calculated = "\n   2   7   1";
    text.replace(text.find(calculated), calculated.size(), "\n   0   7   1");
    write_file("job.pcr", text);
    original_ = text;
    read_job("job", "job.pcr");
    ASSERT_EQ(string_utilities::findfmt_error_code, 0) << ::testing::PrintToString(pcr_test::message_lines());
  }
  // Runs the end-of-run rule; the message lines it wrote.
  std::vector<std::string> finish() {
    fortio::capture_output out;
    read_pcr_mod::update_control_file(100, 100);
    fortio::close(1);
    return out.lines();
  }
  std::string original_;
};

TEST_F(EndOfRun, NewFileRule) {
  struct rule_case {
    const char* what;
    float initial, final;
    int cry = 0, pcr = 1, job = 0, use = 1, sequential = 0;
    const char* target;  // "pcr", "new" or "none"
    bool warned = false;
  };
  const float nan = std::nanf("");
  const rule_case cases[] = {
      {"below 1.2 times the initial chi2", 10.0f, 11.99f, 0, 1, 0, 1, 0, "pcr"},
      {"equal to 1.2 times", 10.0f, 12.0f, 0, 1, 0, 1, 0, "new", true},
      {"above", 10.0f, 13.0f, 0, 1, 0, 1, 0, "new", true},
      {"not a number", 10.0f, nan, 0, 1, 0, 1, 0, "new", true},
      {"no reference and no cycle", 0.0f, 0.0f, 0, 1, 0, 1, 0, "new", true},
      {"Monte Carlo", 10.0f, 50.0f, 2, 1, 0, 1, 0, "pcr"},
      {"simulated annealing", 10.0f, 50.0f, 3, 1, 0, 1, 0, "pcr"},
      {"a pattern in use with |Job| > 1", 10.0f, 50.0f, 0, 1, -2, 1, 0, "pcr"},
      {"that pattern not in use", 10.0f, 50.0f, 0, 1, -2, 0, 0, "new", true},
      {"sequential mode", 10.0f, 50.0f, 0, 1, 0, 1, 1, "pcr"},
      {"Pcr 2", 10.0f, 5.0f, 0, 2, 0, 1, 0, "new"},
      {"Pcr 0", 10.0f, 50.0f, 0, 0, 0, 1, 0, "none"},
  };
  for (const rule_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("job.pcr", original_);
    fs::remove("job.new");
    read_job("job", "job.pcr");
    auto& rs = pp::refinement_state;
    rs.chi2_reference = c.initial;
    rs.chi2_current = c.final;
    rs.Cry = c.cry;
    rs.Pcr = c.pcr;
    rs.pattern[1].Job = c.job;
    rs.pattern[1].Pat_Use = c.use;
    io::sequential_flag = c.sequential;
    const std::vector<std::string> lines = finish();
    const std::string target = c.target;
    EXPECT_EQ(read_file("job.pcr") != original_, target == "pcr");
    EXPECT_EQ(fs::exists("job.new"), target == "new");
    EXPECT_EQ(lines, c.warned ? worse_lines : std::vector<std::string>{});
    if (c.warned && c.use == 1) {
      // The .new file carries Pcr 2 and reads back.
      read_job("job", "job.new");
      EXPECT_EQ(string_utilities::findfmt_error_code, 0);
      EXPECT_EQ(pp::refinement_state.Pcr, 2);
    }
    io::sequential_flag = 0;
  }
}

// A write failure at any record leaves the control file as it was; the
// state goes to job.new, which reads back, and the failing record is named.
TEST_F(EndOfRun, WriteFailureAtEachRecordLeavesTheControlFile) {
  const auto restart = [&] {
    write_file("job.pcr", original_);
    fs::remove("job.new");
    read_job("job", "job.pcr");
    pp::refinement_state.chi2_reference = 10.0f;
    pp::refinement_state.chi2_current = 5.0f;
  };
  // What the failures must leave in job.new: the file of the same state
  // written with Pcr 2.
  restart();
  pp::refinement_state.Pcr = 2;
  finish();
  const std::string expected_new = read_file("job.new");
  restart();
  ASSERT_EQ(finish(), std::vector<std::string>{});
  const int records = static_cast<int>(file_lines("job.pcr").size());
  ASSERT_GT(records, 40);
  for (int k = 1; k <= records; ++k) {
    SCOPED_TRACE(k);
    restart();
    read_pcr_mod::write_failure = [k](std::string_view path, int record) {
      return path == "job.pcr.tmp" && record == k;
    };
    const std::vector<std::string> lines = finish();
    read_pcr_mod::write_failure = nullptr;
    EXPECT_EQ(read_file("job.pcr"), original_);
    EXPECT_FALSE(fs::exists("job.pcr.tmp"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], " => Current parameters not saved to the current PCR file: error writing record " +
                            std::to_string(k) + " (write refused)");
    EXPECT_EQ(read_file("job.new"), expected_new);
  }
}

TEST_F(EndOfRun, FailuresOfTheNewFileToo) {
  auto& rs = pp::refinement_state;
  rs.chi2_reference = 10.0f;
  rs.chi2_current = 5.0f;
  read_pcr_mod::write_failure = [](std::string_view, int record) { return record == 3; };
  const std::vector<std::string> lines = finish();
  read_pcr_mod::write_failure = nullptr;
  EXPECT_EQ(read_file("job.pcr"), original_);
  EXPECT_FALSE(fs::exists("job.new"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), " => Error writing file: job.new: error writing record 3 (write refused)");
  EXPECT_EQ(string_utilities::findfmt_error_code, 100);
  // A .new file that cannot be created at all: the message of the Part.
  read_job("job", "job.pcr");
  pp::refinement_state.Pcr = 2;
  fs::create_directory("job.new.tmp");
  finish();
  EXPECT_EQ(string_utilities::findfmt_error_code, 100);
  EXPECT_EQ(pcr_test::message_lines(), std::vector<std::string>{"Error opening file: job.new"});
  EXPECT_EQ(read_file("job.pcr"), original_);
}

// A value that does not fit its field (or is not a number) would make the
// next run fail on that record: the control file stays, job.new gets the
// state and the record is reported.
TEST_F(EndOfRun, OverflowingValueKeepsTheControlFile) {
  struct overflow_case {
    const char* what;
    float zero;
    const char* reason;
  };
  const overflow_case cases[] = {
      {"too wide", 123456.0f, "a value too wide for its field"},
      {"not a number", std::nanf(""), "a value that is not a number"},
  };
  for (const overflow_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("job.pcr", original_);
    fs::remove("job.new");
    read_job("job", "job.pcr");
    auto& rs = pp::refinement_state;
    rs.chi2_reference = 10.0f;
    rs.chi2_current = 5.0f;
    rs.pattern[1].pattern_params[1].value = c.zero;
    const std::vector<std::string> lines = finish();
    EXPECT_EQ(read_file("job.pcr"), original_);
    ASSERT_TRUE(fs::exists("job.new"));
    ASSERT_GE(lines.size(), 5u);
    const std::vector<std::string> written = file_lines("job.pcr");
    EXPECT_EQ(lines[0].rfind(" => Record ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(std::string("holds ") + c.reason), std::string::npos) << lines[0];
    EXPECT_EQ(lines[2], " => W A R N I N G!");
  }
}

}  // namespace

namespace {

// The end of a run (exput): the plot numbers of a
// line-printer plot (Ppl = 1) come from the line after the control file's
// last record and go back into its closing record; Rpa -2 appends a block
// to the .seq file.
TEST_F(EndOfRun, PlotNumbersAndTheResultsFile) {
  std::string text = minimal_pcr("COMM Plotted job");
  const std::string switches = "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0";
  text.replace(text.find(switches), switches.size(), "   0   1   1   0   1   0   0   0   0   1   0  -2   0   0   0   0   0");
  text += "! the plot numbers\n      7      8\n";
  write_file("job.pcr", text);
  read_job("job", "job.pcr");
  ASSERT_EQ(string_utilities::findfmt_error_code, 0);
  pp::refinement_state.chi2_reference = 10.0f;
  pp::refinement_state.chi2_current = 5.0f;
  {
    fortio::capture_output quiet;
    exput(pravon_params::NPHT);
  }
  EXPECT_FALSE(fortio::is_open(1));
  const std::vector<std::string> lines = file_lines("job.pcr");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "! Iscale    Idif   --> Pattern#  1");
  EXPECT_EQ(lines.back(), "       7       8");
  const std::vector<std::string> seq = file_lines("job.seq");
  ASSERT_FALSE(seq.empty());
  EXPECT_EQ(seq[0], "NEW_REFINEMENT       job");
}

}  // namespace
