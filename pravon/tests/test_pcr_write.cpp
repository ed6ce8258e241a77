// The control-file writer: written files read back into the state they were
// written from.
#include <gtest/gtest.h>

#include "pcr_write_support.h"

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
};
INSTANTIATE_TEST_SUITE_P(Fixtures, RoundTrip, ::testing::ValuesIn(trip_cases), case_name());

}  // namespace
