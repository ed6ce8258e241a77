// The time-of-flight and energy-dispersive calculations run as a cycle runs
// them: the corundum of the bundled example as a profile-matching phase from
// |F| of python3-cctbx, its control file read, the set-up, the reflections of
// each point and one calculation of the pattern, against the profile that
// tools/make_tof_ed_jobs.py computes from the published formulas (numerical
// convolutions of the time-of-flight shapes). The multiplicity of each
// reflection enters these sums as it enters the constant-wavelength one. A
// phase kind that the calculation cannot compute is refused by the set-up.
#include <gtest/gtest.h>

#include <algorithm>

#include "fcal1.h"
#include "reflections_test_support.h"
#include "job_test_support.h"

namespace {

using namespace job_test;

const fs::path fixtures = fs::path(TESS_DATA_DIR) / "pravon" / "jobs";

class TofEdJob : public fixture_job {
 protected:
  using calculation = void (*)(int, int&, int&);
  // The set-up of job name, then one calculation of its pattern.
  void calculate(const std::string& name, calculation calc) {
    set_up(fixtures, name, {{name + "1.hkl", name + "1.hkl"}});
    if (HasFatalFailure()) return;
    const auto& rs = pp::refinement_state;
    // Every reflection of the file lies inside the pattern: none is dropped.
    EXPECT_EQ(rs.phase_pattern[1][1].n_refl, static_cast<int>(file_lines(fixtures / (name + "1.hkl")).size()) - 2);
    assignk(1, rs.pattern[1].NPTS);
    int hg = 0, hl = 0;
    calc(1, hg, hl);
    EXPECT_EQ(hg, 0);
    EXPECT_EQ(hl, 0);
  }
};

TEST_F(TofEdJob, TimeOfFlightBankWithBackToBackExponentials) {
  calculate("tof_job", calc_patterns_tof);
  if (HasFatalFailure()) return;
  expect_profile(fixtures / "tof_job.expected");
}

TEST_F(TofEdJob, EnergyDispersivePatternFromTheBankAngle) {
  calculate("ed_job", calc_patterns_ed);
  if (HasFatalFailure()) return;
  // D1 from 2 sin(theta) = 0.3 of the control file: hc / (2 sin theta).
  EXPECT_NEAR(pp::refinement_state.pattern[1].total_Dtt1, 12.398419 / 0.3, 1e-3);
  expect_profile(fixtures / "ed_job.expected");
}

// The set-up stops, naming the phase, the pattern and the kind, before any
// calculation could keep stale values of a kind without a structure factor.
TEST_F(TofEdJob, SetUpRefusesPhaseKindsWithoutAStructureFactor) {
  const struct {
    const char* job;
    const char* kind;
    const char* line;
  } table[] = {
      {"tof_job", "  15   2", " => Phase 1 of pattern 1: the phase kind Jbt = 15 has no structure factor in the time-of-flight calculation"},
      {"ed_job", "  -5   2", " => Phase 1 of pattern 1: the phase kind Jbt = -5 has no structure factor in the energy-dispersive calculation"},
  };
  for (const auto& t : table) {
    SCOPED_TRACE(t.job);
    reset_program_state();
    read_job(fixtures, t.job, {{std::string(t.job) + "1.hkl", std::string(t.job) + "1.hkl"}}, {{"  -3   2", t.kind}});
    if (HasFatalFailure()) return;
    bool stopped = false;
    const std::vector<std::string> lines = refl_test::run_captured(write_out_mod::write_out, &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_NE(std::find(lines.begin(), lines.end(), t.line), lines.end()) << ::testing::PrintToString(lines);
  }
}

}  // namespace
