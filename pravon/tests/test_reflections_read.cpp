// The list of a phase read from its reflection file (reflec): the three
// layouts, the header, the satellites of a magnetic phase, and the stops.
#include <filesystem>
#include <map>

#include "reflections_test_support.h"

namespace {

using namespace refl_test;
namespace rm = reflections_mod;
namespace fs = std::filesystem;

// A 2theta pattern with one phase (cubic, a = 4, P m -3 m) whose list is the
// job's file job1.hkl.
void cubic_run(int jbt, int irf, float lambda2 = 0.0f) {
  start_run(1, 1, 200, 4000);
  set_cw_pattern(1, 1.5406f, lambda2, 10.0f, 0.05f, 150.0f);
  set_contribution(1, 1, jbt, 5, irf);
  set_cell(1, 1, {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f});
  set_group(1, "P m -3 m");
  rs().pattern[1].work_W = {0.0f, 0.01f, 0.01f};
  pravon_inout::job_code = "job";
}

void use_fixture(const std::string& name) { fs::copy_file(data_path(name), "job1.hkl", fs::copy_options::overwrite_existing); }

struct read_output {
  bool stopped = false;
  std::vector<std::string> listing, console;
};
read_output read_list() {
  read_output out;
  fortio::capture_output listing(7);
  out.console = run_captured([] { rm::reflec(1, rs().MaxREFLT, 1); }, &out.stopped);
  out.listing = listing.lines();
  return out;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The fixed factor of a neutron pattern at 2theta (Lorentz only).
double lorentz_at(float two_theta) {
  const double t = two_theta * M_PI / 360.0;
  return 1.0 / (2.0 * std::sin(t) * std::sin(t) * std::cos(t));
}

class read_list_case : public pravon_test::scratch_test {};

// Indices and multiplicities: the cell content of the heading, an index
// beyond the packed range skipped with a line, the count line, the order, and
// the profile-matching start.
TEST_F(read_list_case, indices_and_multiplicities) {
  cubic_run(2, 1);
  use_fixture("irf1.hkl");
  rs().phase[1].ATZ = 7.0f;
  const auto out = read_list();
  ASSERT_FALSE(out.stopped);
  EXPECT_FLOAT_EQ(rs().phase[1].ATZ, 1234.5f);
  EXPECT_TRUE(has_line(out.listing, " => Reflection skipped, indices beyond +/-127:    200     0     0"));
  EXPECT_TRUE(has_line(out.listing, " => The Number of Reflections read for phase  1 and pattern#  1 is:      5"));
  EXPECT_TRUE(has_line(out.listing, " => Given Laue symmetry m-3m  Indices are read from file"));
  const auto block = block_of(1, 1);
  ASSERT_EQ(block.size(), 5u);
  const int mult[] = {6, 12, 8, 6, 24};
  for (std::size_t i = 0; i < block.size(); ++i) {
    const auto& e = block[i];
    EXPECT_EQ(pp::MLT(e.n, 1), mult[i]);
    if (i > 0) {
      EXPECT_GT(pp::refs(e.n, 2, 1), pp::refs(block[i - 1].n, 2, 1));
    }
    // No counts: the start is the floor 0.001 over LPabs Scale MLT.
    EXPECT_NEAR(pp::FF(e.n, 1), 0.001 / (lorentz_at(pp::refs(e.n, 2, 1)) * mult[i]), 1e-9);
  }
}

// An intensity read with the reflection: a structure-factor modulus for
// Jbt = -2, an intensity scaled into F^2 for Jbt = 2, a factor of the fixed
// intensity factor for a phase with atoms; the second wavelength's weight.
TEST_F(read_list_case, intensities_by_phase_kind) {
  const std::map<std::array<int, 3>, float> r{
      {{1, 0, 0}, 12.5f}, {{1, 1, 0}, 8.0f}, {{1, 1, 1}, 20.25f}, {{2, 0, 0}, 4.0f}};
  for (int jbt : {-2, 2, 0}) {
    for (float lambda2 : {0.0f, 1.5444f}) {
      cubic_run(jbt, 2, lambda2);
      use_fixture("irf2.hkl");
      ASSERT_FALSE(read_list().stopped);
      const auto block = block_of(1, 1);
      ASSERT_EQ(block.size(), lambda2 > 0.0f ? 8u : 4u);
      for (const auto& e : block) {
        const float v = r.at({e.code.h, e.code.k, e.code.l});
        const double lp = lorentz_at(pp::refs(e.n, 2, 1));
        const double weight = e.code.w == 2 ? 0.5 : 1.0;
        if (jbt == -2) {
          EXPECT_FLOAT_EQ(pp::FF(e.n, 1), v * v);
        } else if (jbt == 2) {
          EXPECT_NEAR(pp::FF(e.n, 1) * lp * pp::CORR(e.n, 1) * pp::MLT(e.n, 1), v * weight, 1e-4 * v);
          EXPECT_NEAR(pp::CORR(e.n, 1), weight, 1e-7);
        } else {
          EXPECT_NEAR(pp::refs(e.n, 3, 1), lp * v, 1e-5 * lp * v);
        }
      }
    }
  }
}

TEST_F(read_list_case, structure_factor_parts) {
  cubic_run(0, 3);
  use_fixture("irf3.hkl");
  ASSERT_FALSE(read_list().stopped);
  std::map<int, std::pair<float, float>> ab{{1, {1.5f, -0.5f}}, {2, {-2.25f, 0.75f}}, {3, {0.5f, 3.0f}}};
  ASSERT_EQ(block_of(1, 1).size(), 3u);
  for (const auto& e : block_of(1, 1)) {
    const int key = e.code.h + e.code.k + e.code.l;
    EXPECT_EQ(pp::ASFA(e.n, 1), ab[key].first);
    EXPECT_EQ(pp::BSFA(e.n, 1), ab[key].second);
  }
}

// A magnetic phase with a propagation vector: the count of vectors and the
// lines skipped around the vectors, then the satellites with their vector
// numbers (the position test holds for them too).
TEST_F(read_list_case, satellites_of_a_magnetic_phase) {
  cubic_run(1, 1);
  auto& phase = rs().phase[1];
  phase.Nvk = 1;
  phase.phase_kvectors[1][1].value = 0.5f;
  use_fixture("irf1_kvector.hkl");
  const auto out = read_list();
  ASSERT_FALSE(out.stopped);
  EXPECT_TRUE(out.console.empty());  // the vector agrees with the phase's
  const auto block = block_of(1, 1);
  ASSERT_EQ(block.size(), 5u);  // (000)+k and -1 0 0 + k both at 2theta 11.05: a read list is not reduced
  for (const auto& e : block) {
    EXPECT_EQ(pp::IHKL(e.n, 1), 1);
    EXPECT_GE(pp::refs(e.n, 2, 1), 10.0f);
  }
  // A vector that differs: a warning, and the reading goes on.
  cubic_run(1, 1);
  rs().phase[1].Nvk = 1;
  rs().phase[1].phase_kvectors[1][1].value = 0.25f;
  use_fixture("irf1_kvector.hkl");
  const auto warned = read_list();
  EXPECT_FALSE(warned.stopped);
  ASSERT_FALSE(warned.console.empty());
  EXPECT_EQ(warned.console.front(), " => Warning! difference between read and supplied K-vectors:       1");
}

// Files the reading cannot use stop the run with the file and line named.
TEST_F(read_list_case, unusable_files_stop_the_run) {
  struct c {
    std::string what, text;
    int nvk;
    std::vector<std::string> console;
  };
  const std::string head = "title\n   heading\n";
  const std::vector<c> cases = {
      {"a line that is no reflection", head + "   1   0   0   6\n   1   x   0   6\n", 0,
       {" => Error reading the reflection file job1.hkl at line 4", " => Error reading the (hkl)-file"}},
      {"a missing multiplicity", head + "   1   0   0\n", 0,
       {" => Error reading the reflection file job1.hkl at line 3", " => Error reading the (hkl)-file"}},
      {"a vector number beyond the phase's", head + " Number of propagation vectors:  1\n   1 0.5 0 0\n   1 0 0 2 6\n", 1,
       {" => Propagation vector number out of range:       2",
        " => Error reading the reflection file job1.hkl at line 5", " => Error reading the (hkl)-file"}},
      {"a wrong number of vectors", head + " Number of propagation vectors:  2\n", 1,
       {" => Header:    heading", " => Wrong number of k-vectors!!"}},
      {"a file ending in its heading", "title\n", 0,
       {" => Error reading the reflection file job1.hkl at line 2", " => Error reading the (hkl)-file"}},
  };
  for (const auto& t : cases) {
    cubic_run(0, 1);
    rs().phase[1].Nvk = t.nvk;
    rs().phase[1].phase_kvectors[1][1].value = 0.5f;
    pravon_test::write_file("job1.hkl", t.text);
    const auto out = read_list();
    EXPECT_TRUE(out.stopped) << t.what;
    EXPECT_EQ(out.console, t.console) << t.what;
    EXPECT_FALSE(fortio::is_open(15)) << t.what;
  }
  // No file: the opener's message.
  cubic_run(0, 1);
  fs::remove("job1.hkl");
  const auto out = read_list();
  EXPECT_TRUE(out.stopped);
  ASSERT_FALSE(out.console.empty());
  EXPECT_EQ(out.console.back().substr(0, 35), " => Error opening a (hkl)-file: job");
}

}  // namespace
