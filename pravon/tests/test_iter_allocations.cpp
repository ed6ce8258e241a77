// The heap allocations of the least-squares cycle, counted on a small
// structural job read from its control file (six atoms in P -1, 18 refined
// parameters): the calculation, chi-squared and solution of a cycle allocate
// nothing, and a further cycle adds nothing at all to a run; nor does one of
// a job of two phases reordered every cycle, or of a background of refined
// points or a filtered one.
#include <gtest/gtest.h>

#include "atom_job_support.h"
#include "frfact.h"
#include "fxtal.h"
#include "heap_count_support.h"
#include "job_test_support.h"
#include "pravon_test_support.h"

namespace {

namespace pp = pravon_params;
auto& rs = pp::refinement_state;

class IterAllocations : public pravon_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    ASSERT_TRUE(fortio::open(6, "console.txt", fortio::file_status::replace).ok());
    set_up_job(6, 3, 45.0f);
  }
  void TearDown() override {
    fortio::close(6);
    scratch_test::TearDown();
  }
  // A job of the given atoms (the first refined ones with x, y, z and B
  // refined) up to 2theta thmax, with a second phase of two fixed atoms if
  // asked.
  void set_up_job(int atoms, int refined, float thmax, int phases = 1) {
    atom_job::job_size s;
    s.phases = phases;
    s.atoms = atoms;
    s.refined_atoms = refined;
    s.thmin = 15.0f;
    s.step = 0.02f;
    s.thmax = thmax;
    s.max_reflections = 1000;
    s.max_overlap = 256;
    atom_job::set_up("small", s);
    start_.save();
    // No convergence within the cycles asked: every cycle is a plain one.
    rs.Eps = 1.0e-7f;
  }
  // A soft distance restraint between the first two atoms and an angle
  // restraint at the second (the atoms of the phase are 1..Nat).
  void restrain() {
    auto& ph = rs.phase[1];
    ph.Dis = ph.Ang = 1;
    ph.dist_constraints.assign(1, {});
    auto& d = ph.dist_constraints[0];
    d.At1 = rs.atom[1].label;
    d.At2 = rs.atom[2].label;
    d.atom = {1, 2};
    d.DIST = 2.0f;
    d.SIGMA = 0.02f;
    ph.angle_constraints.assign(1, {});
    auto& a = ph.angle_constraints[0];
    a.label = {rs.atom[1].label, rs.atom[2].label, rs.atom[3].label};
    a.atom = {1, 2, 3};
    a.angle = 109.5f;
    a.sigma = 1.0f;
    rs.soft_restraints_present = 1;
  }
  // The allocations of a run of the given number of cycles from the start.
  long run(int cycles) {
    start_.restore();
    rs.NCY = cycles;
    int status = 0, n = rs.n_refined;
    return heap_count::during([&] { iter(status, n); });
  }
  atom_job::saved_values start_;
};

TEST_F(IterAllocations, TheJobIsTheOneAsked) {
  EXPECT_EQ(rs.phase[1].Nat, 6);
  EXPECT_EQ(rs.n_refined, 3 * 4 + atom_job::profile_refined);
  EXPECT_GT(rs.phase_pattern[1][1].n_refl, 50);
}

// The computation of a cycle, step by step as iter makes it; the second
// time round, when the formats of its listing lines are known.
TEST_F(IterAllocations, CalculationChiSquareAndSolutionAllocateNothing) {
  const int n = rs.n_refined;
  auto& pat = rs.pattern[1];
  assignk(1, pat.NPTS);
  for (int pass = 1; pass <= 2; ++pass) {
    start_.restore();
    for (int i = 1; i <= n; ++i) {
      pp::VX(i) = 0.0f;
      for (int j = 1; j <= n; ++j) pp::RJAC(i, j) = 0.0f;
    }
    pat.points_in_range = pat.points_with_peaks = 0;
    int hg = 0, hl = 0;
    const long calc = heap_count::during([&] { calc_patterns_2theta(1, hg, hl); });
    const long chi2 = heap_count::during([&] { chisq1(1, 1, 0); });
    for (int i = 1; i <= n; ++i)
      for (int j = i; j <= n; ++j) pp::RJAC(j, i) = pp::RJAC(i, j);
    const long solve = heap_count::during([&] { dp_inv(pp::RJAC, pp::VX, n, rs.condition_number); });
    if (pass == 1) continue;
    EXPECT_EQ(calc, 0);
    EXPECT_EQ(chi2, 0);
    EXPECT_EQ(solve, 0);
  }
}

// A further cycle, neither the first nor the last, allocates nothing: its
// report lines go straight to their files and every work list keeps its room.
// So a run of any length costs what a run of one cycle does (iter's set-up,
// previous_shift among it, and the first cycle's work lists), and a job of
// twice the atoms and three times the reflections costs the same again: the
// final report allocates nothing per atom either.
TEST_F(IterAllocations, AFurtherCycleAllocatesNothing) {
  const int refl = rs.phase_pattern[1][1].n_refl;
  run(3);  // the first use of every format, file buffer and work list
  const long one = run(1);
  EXPECT_GT(one, 0);  // the count sees iter's set-up
  EXPECT_EQ(run(2), one);
  EXPECT_EQ(run(3), one);
  pravon_test::reset_program_state();
  ASSERT_TRUE(fortio::open(6, "console.txt", fortio::file_status::replace).ok());
  set_up_job(12, 6, 65.0f);
  ASSERT_GT(rs.phase_pattern[1][1].n_refl, 2 * refl);
  run(3);
  EXPECT_EQ(run(1), one);
  EXPECT_EQ(run(3), one);
}

// With soft restraints, the restraint sums of every cycle and the restraint
// blocks of its listing add nothing either.
TEST_F(IterAllocations, ACycleWithRestraintsAllocatesNothingMore) {
  restrain();
  run(3);
  const long one = run(1);
  EXPECT_EQ(run(3), one);
  EXPECT_EQ(rs.phase[1].restraint_stats[pp::distance_restraints].count, 1);
  EXPECT_EQ(rs.phase[1].restraint_stats[pp::angle_restraints].count, 1);
}

// A second phase, its reflections reordered every cycle: those of both
// phases are ordered as one list, with their columns, in kept work lists.
TEST_F(IterAllocations, ACycleOfTwoPhasesAllocatesNothingMore) {
  pravon_test::reset_program_state();
  ASSERT_TRUE(fortio::open(6, "console.txt", fortio::file_status::replace).ok());
  set_up_job(6, 3, 45.0f, 2);
  ASSERT_EQ(rs.Nph, 2);
  ASSERT_GT(rs.phase_pattern[2][1].n_refl, 10);
  rs.Ias = 1;  // reordered at every cycle
  run(3);
  const long one = run(1);
  EXPECT_EQ(run(2), one);
  EXPECT_EQ(run(3), one);
}

// The backgrounds worked out again every cycle: refined interpolated points
// (with the closing node at Thmax) and the Fourier filter of the residual.
TEST_F(IterAllocations, ACycleWithABackgroundOfPointsOrFilterAllocatesNothingMore) {
  struct background_case {
    const char* name;
    void (*set)(pp::pattern_state&);
  };
  const background_case cases[] = {
      {"refined points",
       [](pp::pattern_state& pat) {
         pat.Nba = 3;
         pat.Nba_sign = 1;
         pat.bkg_refined = 1;
         const float x[] = {20.0f, 30.0f, 40.0f}, v[] = {110.0f, 100.0f, 90.0f};
         for (int k = 1; k <= 3; ++k) {
           pat.bkg_point_x(k) = x[k - 1];
           pat.pattern_params(12 + k).value = v[k - 1];
         }
       }},
      {"Fourier filter",
       [](pp::pattern_state& pat) {
         pat.Nba = 2;
         pat.Nba_sign = -1;
         pat.fourier_window = 40.0f;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pravon_test::reset_program_state();
    ASSERT_TRUE(fortio::open(6, "console.txt", fortio::file_status::replace).ok());
    set_up_job(6, 3, 45.0f);
    c.set(rs.pattern[1]);
    start_.save();
    run(3);
    const long one = run(1);
    EXPECT_EQ(run(2), one);
    EXPECT_EQ(run(3), one);
  }
}

// Integrated intensities: the single-crystal F^2 job of the fixtures with
// the scale, z and B of Al refined, through further cycles of the integrated
// calculation and its reflection listing.
class IntegIterAllocations : public job_test::fixture_job {
 protected:
  // A run of the given cycles from the same refined values.
  long run(int cycles) {
    for (std::size_t k = 0; k < start_.size(); ++k) *refined_[k] = start_[k];
    rs.NCY = cycles;
    int status = 0, n = rs.n_refined;
    return heap_count::during([&] { iter(status, n); });
  }
  std::vector<float*> refined_;
  std::vector<float> start_;
};

TEST_F(IntegIterAllocations, AFurtherCycleOfIntegratedIntensitiesAllocatesNothing) {
  ASSERT_TRUE(fortio::open(6, "console.txt", fortio::file_status::replace).ok());
  ASSERT_TRUE(fortio::open(8, "integ_job.sum", fortio::file_status::replace).ok());
  read_job(std::filesystem::path(TESS_DATA_DIR) / "pravon" / "jobs", "integ_job", {{"integ_job.int", "integ_job.int"}},
           {{"       1    !Number", "       3    !Number"},
            {"0.35216  0.25000   0.33333   0   0   0    0  # 12c\n                0.00     0.00     0.00     0.00",
             "0.35316  0.35000   0.33333   0   0   0    0  # 12c\n                0.00     0.00    21.00    31.00"}});
  if (HasFatalFailure()) return;
  write_out_mod::write_out();
  ASSERT_EQ(pravon_inout::inout_error_state.flag, 0) << pravon_inout::inout_error_state.message;
  ASSERT_EQ(rs.Cry, 1);
  ASSERT_NE(rs.has_integrated_data, 0);
  ASSERT_EQ(rs.n_refined, 3);
  rs.Eps = 1.0e-7f;
  rs.shift_convergence_test = 1;
  auto& al = rs.atom[1].atom_param;
  refined_ = {&rs.phase_pattern[1][1].prof_param[pp::prof_slot::scale_slot(1)].value, &al[3].value, &al[4].value};
  for (const float* v : refined_) start_.push_back(*v);
  run(3);
  const long one = run(1);
  EXPECT_EQ(run(2), one);
  EXPECT_EQ(run(3), one);
  fortio::close(8);
  fortio::close(6);
}

}  // namespace
