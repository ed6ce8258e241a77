// The control-file reader on hand-written fixtures, one per branch of the
// file: every fixture reads into the state its .expect file lists (values
// worked out from the rules of the reader), with its console lines.
#include <gtest/gtest.h>

#include "pcr_test_support.h"
#include "pn_irf.h"

namespace {

using namespace pravon_test;
namespace io = pravon_inout;

const fs::path fixtures = fs::path(TESS_DATA_DIR) / "pravon" / "pcr";

struct fixture_case {
  const char* file;  // base name of the .pcr and .expect files
};

class PcrFixture : public scratch_test, public ::testing::WithParamInterface<fixture_case> {};

TEST_P(PcrFixture, ReadsIntoItsExpectedState) {
  const std::string name = GetParam().file;
  for (const auto& e : fs::directory_iterator(fixtures))
    if (e.path().extension() == ".irf") fs::copy_file(e.path(), dir_ / e.path().filename());
  io::job_code = name;
  io::pattern_data_file[1] = name;
  fortio::capture_output out;
  pcr_test::read_control_file((fixtures / (name + ".pcr")).string());
  EXPECT_EQ(string_utilities::findfmt_error_code, 0) << ::testing::PrintToString(pcr_test::message_lines());
  EXPECT_EQ(io::inout_error_state.flag, 0) << io::inout_error_state.message;

  std::vector<std::string> console;
  const std::string expect = (fixtures / (name + ".expect")).string();
  for (const std::string& line : test_fixture::file_lines(expect)) {
    if (line.rfind("> \"", 0) == 0 && line.size() >= 4) console.push_back(line.substr(3, line.size() - 4));
  }
  for (const auto& [key, want] : pcr_test::expected_fields(expect)) {
    if (key == ">") continue;
    std::string got;
    try {
      got = pcr_test::state_field(key);
    } catch (const std::exception& e) {
      ADD_FAILURE() << key << ": " << e.what();
      continue;
    }
    EXPECT_TRUE(pcr_test::same_value(got, want)) << key << " is " << got << ", expected " << want;
  }
  EXPECT_EQ(out.lines(), console);
}

const fixture_case fixture_cases[] = {
    {"single_cw"},
    {"multi_units"},
    {"single_crystal"},
    {"anneal"},
    {"montecarlo"},
    {"magnetic_text"},
    {"modulated_matrix"},
    {"combined_trev"},
    {"profiles_commands"},
};

INSTANTIATE_TEST_SUITE_P(Files, PcrFixture, ::testing::ValuesIn(fixture_cases), case_name());

}  // namespace
