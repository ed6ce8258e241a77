// The defaults of a run: the working defaults, everything else the defaults
// cover back to zero or blank, and what they leave alone.
#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <utility>

#include "pravon_init.h"
#include "pravon_test_support.h"

namespace {

using namespace pravon_test;
namespace pp = pravon_params;
// An alias, not a copy: whatever a test writes through rs is the very state that init_val(), which
// takes no argument, works on.
pp::refinement_state_type& rs = pp::refinement_state;

class Defaults : public scratch_test {};

TEST_F(Defaults, WorkingDefaults) {
  pravon_init::init_val();
  EXPECT_EQ(rs.Nph, 1);
  EXPECT_EQ(rs.Pcr, 1);
  EXPECT_EQ(rs.NCY, 1);
  // The tolerant comparison is for decimals such as 0.1 or 0.02, which binary floats hold only
  // approximately; whole numbers and halves are exact and use plain equality.
  EXPECT_FLOAT_EQ(rs.Eps, 0.1f);
  for (float r : {rs.R_at, rs.R_an, rs.R_pr, rs.R_gl}) EXPECT_EQ(r, 1.0f);
  // Pattern 1, its neighbour and a distant one stand for the table, so a default given to pattern
  // 1 alone fails here. The wavelengths further down are different: they belong to pattern 1 only.
  for (int p : {1, 2, 50}) {
    const pp::pattern_state& pt = rs.pattern[p];
    EXPECT_EQ(pt.Job, 2);
    EXPECT_EQ(pt.Npr, 7);
    EXPECT_EQ(pt.Prf, 1);
    EXPECT_EQ(pt.Ioc, 1);
    EXPECT_EQ(pt.Iabscor, 2);
    EXPECT_EQ(pt.Thmin, 1.0f);
    EXPECT_FLOAT_EQ(pt.Step, 0.02f);
    EXPECT_EQ(pt.Thmax, 150.0f);
    EXPECT_EQ(pt.Bkpos, 40.0f);
    EXPECT_EQ(pt.Wdt, 8.0f);
    EXPECT_FLOAT_EQ(pt.Cthm, 0.91f);
    EXPECT_EQ(pt.Tsample, 293.0f);
    EXPECT_EQ(pt.var_ratio, 1.0f);
  }
  EXPECT_FLOAT_EQ(rs.pattern[1].lambda1, 1.54053f);
  EXPECT_FLOAT_EQ(rs.pattern[1].Lambda2, 1.54431f);
  EXPECT_EQ(rs.pattern[1].Ratio[1], 1.0f);
  EXPECT_EQ(rs.pattern[1].Ratio[2], 0.5f);
  // A pattern the file never describes has no wavelengths.
  EXPECT_EQ(rs.pattern[2].lambda1, 0.0f);
  EXPECT_EQ(rs.pattern[2].Lambda2, 0.0f);
  EXPECT_EQ(rs.pattern[2].Ratio[2], 0.0f);
  for (int ph = 1; ph <= pp::NPHT; ++ph) EXPECT_FLOAT_EQ(rs.phase[ph].Max_dst, 2.5f);
  // The first index is the phase, the second the pattern. The neighbours [2][1] and [1][2] are
  // checked below as well, so defaults that spill over in either direction show up.
  const pp::phase_pattern_state& first = rs.phase_pattern[1][1];
  EXPECT_EQ(first.Jtyp, 2);
  EXPECT_FLOAT_EQ(first.prof_param[pp::prof_slot::Scale].value, 0.001f);
  EXPECT_FLOAT_EQ(first.prof_param[pp::prof_slot::U].value, 0.004133f);
  EXPECT_FLOAT_EQ(first.prof_param[pp::prof_slot::V].value, -0.007618f);
  EXPECT_FLOAT_EQ(first.prof_param[pp::prof_slot::W].value, 0.006255f);
  EXPECT_FLOAT_EQ(first.prof_param[pp::prof_slot::X].value, 0.018961f);
  EXPECT_EQ(rs.phase_pattern[2][1].Jtyp, 0);
  EXPECT_EQ(rs.phase_pattern[1][2].Jtyp, 0);
  EXPECT_EQ(rs.phase_pattern[1][2].prof_param[1].value, 0.0f);
  for (int k = 1; k <= 100; ++k) EXPECT_EQ(rs.correction_table[k], 1) << k;
  EXPECT_EQ(rs.factor_table[15000], 1.0f);
  EXPECT_EQ(rs.factor_table[1], 1.0f);
}

// Two groups of fields are set before a single init_val() call: the first must come back as
// defaults, the second exactly as written. A field that changes sides has to move between the
// groups both here and in the checks.
TEST_F(Defaults, ClearWhatTheyCoverKeepTheRest) {
  // A previous run's values.
  rs.Cry = 3;
  rs.Rpa = -2;
  rs.Nre = 4;
  rs.n_refined = 12;
  rs.Var_Real_Imag = 1;
  rs.pattern[5].Ins = 13;
  rs.pattern[5].NPTS = 777;
  rs.pattern[5].Ls2 = -4;
  rs.pattern[1].pattern_params[12].value = 3.0f;
  rs.pattern[1].pattern_params[12].code = 11.0f;
  rs.phase[3].Nat = 9;
  rs.phase[3].Jbt = -1;
  rs.atom[7].label = "O1";
  rs.atom[7].atom_param[1].value = 0.25f;
  rs.phase_pattern[1][1].prof_param[pp::prof_slot::Scale].value = 12.5f;
  rs.phase_pattern[2][2].prof_param[20].code = 31.0f;
  // The error record lives outside rs, yet the defaults reset it too. The other pravon_inout
  // variables set below (job code, data file name, sequential flag) must survive the same call.
  pravon_inout::inout_error_state = {1, " => Error opening file: x Unit: 4"};
  // Values the defaults leave alone.
  rs.NPATT = 4;
  // Zero is the value to keep here, so this catches a default that writes something else, while
  // the nonzero fields around it catch a clearing.
  rs.pattern[3].Pat_Use = 0;
  rs.pattern[3].W_PAT = 0.25f;
  rs.single_layout = 0;
  rs.Opt = rs.Aut = 1;
  rs.title = "title";
  rs.chi2_reference = 2.5f;
  rs.chi2_current = 1.5f;
  rs.Polarp = 0.9f;
  rs.itypd = 2;
  rs.phase[3].Ang = 3;
  rs.T_ini = 100.0f;
  rs.NAlgor = 2;
  rs.processed_files = 6;
  pravon_inout::job_code = "job";
  pravon_inout::pattern_data_file[2] = "data2";
  pravon_inout::sequential_flag = 1;

  pravon_init::init_val();

  EXPECT_EQ(rs.Cry, 0);
  EXPECT_EQ(rs.Rpa, 0);
  EXPECT_EQ(rs.Nre, 0);
  EXPECT_EQ(rs.n_refined, 0);
  EXPECT_EQ(rs.Var_Real_Imag, 0);
  EXPECT_EQ(rs.pattern[5].Ins, 0);
  EXPECT_EQ(rs.pattern[5].NPTS, 0);
  EXPECT_EQ(rs.pattern[5].Ls2, 0);
  EXPECT_EQ(rs.pattern[1].pattern_params[12].value, 0.0f);
  EXPECT_EQ(rs.pattern[1].pattern_params[12].code, 0.0f);
  EXPECT_EQ(rs.phase[3].Nat, 0);
  EXPECT_EQ(rs.phase[3].Jbt, 0);
  // Trimming first lets a label filled with blanks count as empty, just like one of length zero.
  EXPECT_TRUE(fortio::trim(rs.atom[7].label).empty());
  EXPECT_EQ(rs.atom[7].atom_param[1].value, 0.0f);
  // A later run starts from the default scale again, whatever was refined.
  EXPECT_FLOAT_EQ(rs.phase_pattern[1][1].prof_param[pp::prof_slot::Scale].value, 0.001f);
  EXPECT_EQ(rs.phase_pattern[2][2].prof_param[20].code, 0.0f);
  EXPECT_EQ(pravon_inout::inout_error_state.flag, 0);
  EXPECT_TRUE(fortio::trim(pravon_inout::inout_error_state.message).empty());

  EXPECT_EQ(rs.NPATT, 4);
  EXPECT_EQ(rs.pattern[3].Pat_Use, 0);
  EXPECT_EQ(rs.pattern[3].W_PAT, 0.25f);
  EXPECT_EQ(rs.single_layout, 0);
  EXPECT_EQ(rs.Opt, 1);
  EXPECT_EQ(rs.Aut, 1);
  EXPECT_EQ(rs.title, "title");
  EXPECT_EQ(rs.chi2_reference, 2.5f);
  EXPECT_EQ(rs.chi2_current, 1.5f);
  // Exact equality is right even for 0.9f, because a value nobody touches keeps its bits.
  EXPECT_EQ(rs.Polarp, 0.9f);
  EXPECT_EQ(rs.itypd, 2);
  EXPECT_EQ(rs.phase[3].Ang, 3);
  EXPECT_EQ(rs.T_ini, 100.0f);
  EXPECT_EQ(rs.NAlgor, 2);
  EXPECT_EQ(rs.processed_files, 6);
  EXPECT_EQ(pravon_inout::job_code, "job");
  EXPECT_EQ(pravon_inout::pattern_data_file[2], "data2");
  EXPECT_EQ(pravon_inout::sequential_flag, 1);
}

// Every phase-in-pattern record of a bigger earlier run is fresh again, to
// the last phase and pattern (a sequential run must not inherit them); only
// phase 1 of pattern 1 gets its working defaults.
// The basis functions an earlier job wrote are zero again for the next one;
// reading them (const) does not count as writing, so a run that only reads
// or never reaches the table leaves its pages alone.
TEST_F(Defaults, BasisFunctionsAnEarlierJobWroteAreClearedReadsMarkNothing) {
  // This first call gives a table not marked as written, whatever ran before; without it the next
  // check would depend on test order.
  pravon_init::init_val();
  EXPECT_FALSE(rs.basis_vectors.written());
  // One entry at the upper bounds and one at the lower, so a clearing that stops short of either
  // end is noticed. The parentheses count from 1, the final bracket from 0.
  rs.basis_vectors(pp::N_EQ)(pp::NIREPS)(pp::NBASIS)[2] = {1.5f, -2.0f};
  rs.basis_vectors(1)(1)(1)[0] = {0.0f, 3.0f};
  EXPECT_TRUE(rs.basis_vectors.written());
  pravon_init::init_val();
  EXPECT_FALSE(rs.basis_vectors.written());
  // The const view matters: access through the plain object may count as writing even when it only
  // reads, and the last check of written() would then say nothing about reads.
  const auto& table = std::as_const(rs.basis_vectors);
  EXPECT_EQ(table(pp::N_EQ)(pp::NIREPS)(pp::NBASIS)[2], std::complex<float>{});
  EXPECT_EQ(table(1)(1)(1)[0], std::complex<float>{});
  for (const auto& op : table)
    for (const auto& irep : op)
      for (const auto& fn : irep)
        for (const auto& c : fn) ASSERT_EQ(c, std::complex<float>{});
  EXPECT_FALSE(rs.basis_vectors.written());
}

TEST_F(Defaults, EveryPhasePatternRecordIsFreshAgain) {
  for (int ph = 1; ph <= pp::NPHT; ++ph)
    for (int p = 1; p <= pp::NPATT; ++p) {
      pp::phase_pattern_state& q = rs.phase_pattern[ph][p];
      // The sum is at least 2, so no record equals a fresh one before the call, and each must
      // really be reset to pass.
      q.contrib = q.n_refl = ph + p;
      // MPAR and MAX_PO_AXES address the far end of their arrays, where an incomplete reset would
      // leave old values.
      q.prof_param[pp::MPAR].code = 1.0f;
      q.po_axis[pp::MAX_PO_AXES][2] = 0.5f;
      q.dlim = 3.0f;
    }
  pravon_init::init_val();
  const pp::phase_pattern_state fresh{};
  for (int ph = 1; ph <= pp::NPHT; ++ph)
    for (int p = 1; p <= pp::NPATT; ++p) {
      // Phase 1 of pattern 1 holds nonzero defaults, such as Jtyp 2, and can never match a fresh
      // record; its other fields are checked one by one after the loop.
      if (ph == 1 && p == 1) continue;
      const pp::phase_pattern_state& q = rs.phase_pattern[ph][p];
      // Comparing bytes covers fields added later without a change here. It holds only while the
      // record is plain data whose bytes depend on its values alone. ASSERT ends the test at the
      // first stale record.
      ASSERT_EQ(std::memcmp(&q, &fresh, sizeof fresh), 0) << "phase " << ph << ", pattern " << p;
    }
  const pp::phase_pattern_state& first = rs.phase_pattern[1][1];
  EXPECT_EQ(first.contrib, 0);
  EXPECT_EQ(first.n_refl, 0);
  EXPECT_EQ(first.prof_param[pp::MPAR].code, 0.0f);
  EXPECT_EQ(first.dlim, 0.0f);
}

}  // namespace
