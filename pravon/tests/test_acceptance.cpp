// Acceptance check of the constant-wavelength pattern calculation: the
// corundum of the bundled example calculated by two jobs (neutrons with the
// TCH profile, X-rays with the K-alpha doublet and the pseudo-Voigt) from
// |F| of python3-cctbx, run as a cycle runs them (control file, set-up,
// reflections of each point, one pattern calculation), against the profile
// that tools/make_acceptance_corundum.py computes from the published
// formulas; and the integrated intensities against python3-pyobjcryst.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "fcal1.h"
#include "fwrite_out.h"
#include "pcr_test_support.h"

namespace {

using namespace pravon_test;
namespace pp = pravon_params;
namespace ps = pp::prof_slot;

const fs::path fixtures = fs::path(TESS_DATA_DIR) / "pravon" / "acceptance";

// Numbers of the fixture lines that do not start with "#".
std::vector<std::vector<double>> table(const fs::path& path) {
  std::vector<std::vector<double>> rows;
  for (const std::string& line : file_lines(path)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::vector<double> row;
    for (double v; in >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

class Acceptance : public scratch_test {
 protected:
  // Runs job name (its control file and reflection file copied here) as the
  // first cycle does: the set-up, the reflections of each point and one
  // calculation of pattern 1.
  // A reflection above max_position (2theta), when given, leaves the list
  // before the calculation (its |F|^2 set to 0).
  void calculate(const std::string& name, const std::string& hkl, float max_position = 0.0f) {
    fs::copy_file(fixtures / (name + ".pcr"), dir_ / (name + ".pcr"));
    if (!hkl.empty()) fs::copy_file(fixtures / hkl, dir_ / (name + "1.hkl"));
    pravon_inout::job_code = name;
    pravon_inout::pattern_data_file[1] = name;
    auto& rs = pp::refinement_state;
    rs.MaxPOINT = 8000;
    rs.MaxREFLT = 2000;
    rs.MaxPARAM = 20;
    rs.MaxOVERL = 400;
    pp::allocate_arrays();
    ASSERT_TRUE(fortio::open(7, name + ".out", fortio::file_status::replace).ok());
    pcr_test::read_control_file(name + ".pcr");
    ASSERT_EQ(string_utilities::findfmt_error_code, 0) << ::testing::PrintToString(pcr_test::message_lines());
    write_out_mod::write_out();
    ASSERT_EQ(pravon_inout::inout_error_state.flag, 0) << pravon_inout::inout_error_state.message;
    if (max_position > 0.0f)
      for (int r = 1; r <= rs.phase_pattern[1][1].n_refl; ++r)
        if (pp::refs(r, 2, 1) > max_position) pp::FF(r, 1) = 0.0f;
    assignk(1, rs.pattern[1].NPTS);
    int hg = 0, hl = 0;
    calc_patterns_2theta(1, hg, hl);
    EXPECT_EQ(hg, 0);
    EXPECT_EQ(hl, 0);
  }

  // YC + backa at every point against the expected profile, within 1e-4 of
  // its largest value.
  void expect_profile(const std::string& expected) {
    const auto rows = table(fixtures / expected);
    const auto& pat = pp::refinement_state.pattern[1];
    ASSERT_EQ(pat.NPTS, static_cast<int>(rows.size()));
    double top = 0.0;
    for (const auto& r : rows) top = std::max(top, r[1] + r[2]);
    int bad = 0;
    for (int i = 1; i <= pat.NPTS; ++i) {
      const auto& r = rows[static_cast<std::size_t>(i - 1)];
      ASSERT_NEAR(pp::TXV(i, 1), r[0], 1e-4);
      const double got = pp::YC(i, 1) + backa(i, 1), want = r[1] + r[2];
      if (std::abs(got - want) > 1e-4 * top && ++bad <= 5)
        ADD_FAILURE() << "2theta " << r[0] << ": " << got << " instead of " << want;
    }
    EXPECT_EQ(bad, 0);
  }
};

TEST_F(Acceptance, NeutronJobWithTheTchProfile) {
  calculate("acc_n", "acc_n1.hkl");
  expect_profile("acc_n.expected");
}

TEST_F(Acceptance, XrayJobWithTheDoublet) {
  calculate("acc_x", "acc_x1.hkl");
  // Both wavelengths of every reflection are in the list.
  const int n = pp::refinement_state.phase_pattern[1][1].n_refl;
  int second = 0;
  for (int r = 1; r <= n; ++r) second += (std::abs(pp::IREFS(r, 1)) >> 24 & 7) == 2;
  EXPECT_GT(second, n / 3);
  expect_profile("acc_x.expected");
}

// The integrated intensities of the neutron job, grouped as the positions
// coincide, relative to the strongest group, against python3-pyobjcryst's
// powder pattern of the same structure.
TEST_F(Acceptance, NeutronIntensitiesAgreeWithAnIndependentPattern) {
  calculate("acc_n", "acc_n1.hkl");
  const auto groups = table(fixtures / "acc_n.pyobjcryst");
  ASSERT_EQ(groups.size(), 10u);
  const int n = pp::refinement_state.phase_pattern[1][1].n_refl;
  const float scale = pp::refinement_state.phase_pattern[1][1].prof_param[ps::Scale].value;
  std::vector<double> total;
  for (const auto& g : groups) {
    double sum = 0.0;
    for (int r = 1; r <= n; ++r) {
      const double tt = pp::refs(r, 2, 1);
      if (tt >= g[0] - 0.01 && tt <= g[1] + 0.01)
        sum += scale * pp::MLT(r, 1) * pp::refs(r, 3, 1) * pp::FF(r, 1) * pp::CORR(r, 1);
    }
    total.push_back(sum);
  }
  for (std::size_t k = 0; k < groups.size(); ++k)
    EXPECT_NEAR(total[k] / total[0], groups[k][2], 0.01 * groups[k][2]) << "group at " << groups[k][0];
}

// The same neutron job as a Rietveld phase of the two atoms: the structure
// factors from the atoms give the profile computed from |F| over the same
// reflections. The generated list stops where its range rule puts the end
// (half the angle of Thmax in the width of the margin), short of the last
// reflections of the |F| file whose tails still reach the pattern: those are
// left out of the |F| job for the comparison.
TEST_F(Acceptance, RietveldNeutronJobFromTheAtoms) {
  calculate("acc_n_rietveld", "");
  const auto& rs = pp::refinement_state;
  const int n = rs.phase_pattern[1][1].n_refl;
  ASSERT_GT(n, 50);
  float last = 0.0f;
  for (int r = 1; r <= n; ++r) last = std::max(last, pp::refs(r, 2, 1));
  std::vector<double> from_atoms;
  for (int i = 1; i <= rs.pattern[1].NPTS; ++i) from_atoms.push_back(pp::YC(i, 1) + backa(i, 1));

  reset_program_state();
  calculate("acc_n", "acc_n1.hkl", last + 0.001f);
  ASSERT_EQ(rs.pattern[1].NPTS, static_cast<int>(from_atoms.size()));
  const double top = *std::max_element(from_atoms.begin(), from_atoms.end());
  int bad = 0;
  for (int i = 1; i <= rs.pattern[1].NPTS; ++i) {
    const double want = pp::YC(i, 1) + backa(i, 1), got = from_atoms[static_cast<std::size_t>(i - 1)];
    if (std::abs(got - want) > 1e-4 * top && ++bad <= 5)
      ADD_FAILURE() << "2theta " << pp::TXV(i, 1) << ": " << got << " instead of " << want;
  }
  EXPECT_EQ(bad, 0);
}

}  // namespace
