// The control-file reader on hand-written fixtures, one per branch of the
// file: every fixture reads into the state its .expect file lists (values
// worked out from the rules of the reader), with its console lines.
#include <fstream>

#include <gtest/gtest.h>

#include "pcr_test_support.h"
#include "fxtal.h"
#include "least_squares_support.h"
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

// A job read after another in the same process (the console's "another
// code", sequential mode) reads as it would in a fresh run: a magnetic phase
// takes no angle constraints left by the earlier job's phase.
class PcrSecondJob : public scratch_test {};

TEST_F(PcrSecondJob, ReadsAsAFreshRun) {
  for (const auto& e : fs::directory_iterator(fixtures))
    if (e.path().extension() == ".irf") fs::copy_file(e.path(), dir_ / e.path().filename());
  fortio::capture_output out;
  for (const char* name : {"single_cw", "anneal"}) {
    io::job_code = name;
    io::pattern_data_file[1] = name;
    pcr_test::read_control_file((fixtures / (std::string(name) + ".pcr")).string());
    ASSERT_EQ(string_utilities::findfmt_error_code, 0) << name << ": " << ::testing::PrintToString(pcr_test::message_lines());
  }
  EXPECT_TRUE(pcr_test::same_value(pcr_test::state_field("T_ini"), "10"));
  EXPECT_TRUE(pcr_test::same_value(pcr_test::state_field("NUMPAR.3"), "1"));
}

// Blocks of basis functions written by the representation-analysis program
// run past 80 columns (three components of up to twelve functions on one
// line): the reader takes the whole line.
class PcrLongBasisLines : public scratch_test {};

TEST_F(PcrLongBasisLines, AreReadWhole) {
  std::string text;
  for (const std::string& line : test_fixture::file_lines((fixtures / "anneal.pcr").string())) {
    if (line == "BASR  1 0 0  0 1 0")
      text += "BASR   1.000000000000   0.000000000000   0.000000000000     0.000000000000   0.500000000000   0.250000000000\n";
    else
      text += line + "\n";
  }
  ASSERT_GT(text.find("0.250000000000"), 80u);
  { std::ofstream("long.pcr") << text; }
  io::job_code = "long";
  io::pattern_data_file[1] = "long";
  fortio::capture_output out;
  pcr_test::read_control_file("long.pcr");
  ASSERT_EQ(io::inout_error_state.flag, 0) << io::inout_error_state.message;
  EXPECT_EQ(pcr_test::state_field("basis.1.1.1.1.re"), pcr_test::state_field("basis.2.1.2.2.re"));
  EXPECT_TRUE(pcr_test::same_value(pcr_test::state_field("basis.1.1.2.2.re"), "0.5"));
  EXPECT_TRUE(pcr_test::same_value(pcr_test::state_field("basis.1.1.2.3.re"), "0.25"));
}

}  // namespace

namespace {
// The phase's cell record as the reader leaves it is the one a cycle
// rebuilds from the same cell (Cartesian frame x along a): a monoclinic
// magnetic phase keeps the Cartesian meaning of its moments, rigid bodies
// and TLS tensors from the first cycle on.
class PcrCellFrame : public scratch_test {};

TEST_F(PcrCellFrame, IsTheFrameOfTheCycles) {
  for (const auto& e : fs::directory_iterator(fixtures))
    if (e.path().extension() == ".irf") fs::copy_file(e.path(), dir_ / e.path().filename());
  fortio::capture_output out;
  io::job_code = "magnetic_text";
  io::pattern_data_file[1] = "magnetic_text";
  pcr_test::read_control_file((fixtures / "magnetic_text.pcr").string());
  ASSERT_EQ(string_utilities::findfmt_error_code, 0) << ::testing::PrintToString(pcr_test::message_lines());
  auto& rs = pravon_params::refinement_state;
  ASSERT_EQ(rs.phase_pattern[1][1].cell_param[5], 100.0f);
  const crystal_types::crystal_cell_type read = rs.phase[1].phase_cell;
  // The cycle's slots 6-11: the metric coefficients of the cell; no shifts.
  const auto& G = read.GR;
  const std::array<float, 6> coef = {G[0][0], G[1][1], G[2][2], 2 * G[1][2], 2 * G[0][2], 2 * G[0][1]};
  for (std::size_t i = 0; i < 6; ++i) rs.phase_pattern[1][1].prof_param[6 + i].value = coef[i];
  for (int n = 1; n <= rs.MaxPARAM; ++n) pravon_params::VX(n) = 0.0f;
  least_squares_test::cycle_work w(rs.MaxPARAM);
  profile_param(1, 1, w.n_at_limit, 0, 0, w.recorded);
  const crystal_types::crystal_cell_type& cycled = rs.phase[1].phase_cell;
  EXPECT_EQ(read.cart_type, cycled.cart_type);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(read.Orth_Cr_cel[i][j], cycled.Orth_Cr_cel[i][j], 1e-6f) << i << j;
      EXPECT_NEAR(read.Cr_Orth_cel[i][j], cycled.Cr_Orth_cel[i][j], 1e-5f) << i << j;
    }
}
}  // namespace
