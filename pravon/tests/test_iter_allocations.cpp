// The heap allocations of the least-squares cycle, counted on a small
// structural job read from its control file (six atoms in P -1, 18 refined
// parameters): the calculation, chi-squared and solution of a cycle allocate
// nothing, and a further cycle adds nothing to a run but what its report
// lines take.
#include <gtest/gtest.h>

#include "atom_job_support.h"
#include "frfact.h"
#include "fxtal.h"
#include "heap_count_support.h"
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
  // refined) up to 2theta thmax.
  void set_up_job(int atoms, int refined, float thmax) {
    atom_job::job_size s;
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
  // The allocations of a run of the given number of cycles from the start.
  long run(int cycles) {
    start_.restore();
    rs.NCY = cycles;
    int status = 0, n = rs.n_refined;
    return heap_count::during([&] { iter(status, n); });
  }
  // What one more cycle adds to a run (neither cycle is the last one, whose
  // final report is longer).
  long per_cycle() {
    run(1);  // the first use of every format and file buffer
    const long one = run(1), three = run(3);
    return (three - one) / 2;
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

// A further cycle allocates only for the fixed lines of its report (the
// texts of the agreement factors, headings and profile block built before
// they are written): nothing per atom, reflection or point, and no more for
// a job of twice the atoms and three times the reflections.
TEST_F(IterAllocations, AFurtherCycleAllocatesNothingPerAtomReflectionOrPoint) {
  const int refl = rs.phase_pattern[1][1].n_refl;
  const long small = per_cycle();
  EXPECT_LT(small, 200) << small;
  pravon_test::reset_program_state();
  ASSERT_TRUE(fortio::open(6, "console.txt", fortio::file_status::replace).ok());
  set_up_job(12, 6, 65.0f);
  ASSERT_GT(rs.phase_pattern[1][1].n_refl, 2 * refl);
  EXPECT_EQ(per_cycle(), small);
}

}  // namespace
