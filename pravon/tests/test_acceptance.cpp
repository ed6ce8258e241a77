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

#include "fcal1.h"
#include "job_test_support.h"

namespace {

using namespace job_test;
namespace ps = pp::prof_slot;

const fs::path fixtures = fs::path(TESS_DATA_DIR) / "pravon" / "acceptance";

class Acceptance : public fixture_job {
 protected:
  // Runs job name (its control file and reflection file copied here) as the
  // first cycle does: the set-up, the reflections of each point and one
  // calculation of pattern 1.
  // A reflection above max_position (2theta), when given, leaves the list
  // before the calculation (its |F|^2 set to 0).
  void calculate(const std::string& name, const std::string& hkl, float max_position = 0.0f) {
    std::vector<std::pair<std::string, std::string>> files;
    if (!hkl.empty()) files.emplace_back(hkl, name + "1.hkl");
    set_up(fixtures, name, files);
    if (HasFatalFailure()) return;
    auto& rs = pp::refinement_state;
    if (max_position > 0.0f)
      for (int r = 1; r <= rs.phase_pattern[1][1].n_refl; ++r)
        if (pp::refs(r, 2, 1) > max_position) pp::FF(r, 1) = 0.0f;
    assignk(1, rs.pattern[1].NPTS);
    int hg = 0, hl = 0;
    calc_patterns_2theta(1, hg, hl);
    EXPECT_EQ(hg, 0);
    EXPECT_EQ(hl, 0);
  }

  void expect_profile(const std::string& expected) { fixture_job::expect_profile(fixtures / expected); }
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
