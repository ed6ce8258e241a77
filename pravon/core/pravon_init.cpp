// pravon_init: the default values of a run. Numbers start at zero and texts
// blank, except a short list of working defaults. Untouched: NPATT, Pat_Use,
// W_PAT, single_layout, the run flags Opt and Aut, the title, the reference
// and current chi-squared, the file names and sequential_flag of the file
// table, the resolution file's "given" flags, Polarp, Polarm, itypd, the
// phases' Ang, the simulated-annealing values, the run dimensions, the work
// arrays and the count of processed files.
#include "pravon_init.h"

#include "flipr_mod.h"
#include "fsim_anl.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "reflections_mod.h"
#include "rigid_body.h"
#include "structure_factors_mod.h"

namespace pravon_init {

namespace {
pravon_params::refinement_state_type& rs = pravon_params::refinement_state;
}

void init_val() {
  init_val1();
  init_val2();
  init_val3();
  init_val4();
  init_val5();
  init_val6();
}

void init_val1() {
  rs.Nph = 1;
  rs.Pcr = 1;
  rs.NCY = 1;
  rs.Eps = 0.1f;
  rs.R_at = rs.R_an = rs.R_pr = rs.R_gl = 1.0f;
  rs.Mat = rs.NLI = rs.Rpa = rs.Sym = rs.Dum = rs.Ias = rs.Sho = rs.Cry = rs.Nre = 0;
  rs.n_refined = 0;
  rs.soft_restraints_present = rs.has_integrated_data = rs.shift_convergence_test = 0;
  rs.total_irreps = 0;
  rs.basis_vectors.clear();
  rs.sash_model.assign(1, pravon_params::sash_model_type{});
  rs.mag_ff_model.assign(1, pravon_params::mag_ff_model_type{});
  rs.lin_restraint.fill(pravon_params::linear_restraint{});
  rs.SPEC_REF.clear();
  rs.beam_pol_plus = rs.beam_pol_minus = 0.0f;
  rs.fr_nuclear_given = 0;
  rs.Nconfg = rs.Nsolu = rs.Num_Ref = rs.Nscalef = rs.ISwap = rs.Var_Real_Imag = 0;
  auto settings = [](pravon_params::pattern_state& pat) {
    pat.Job = 2;
    pat.Npr = 7;
    pat.Prf = 1;
    pat.Ioc = 1;
    pat.Iabscor = 2;
  };
  rs.pattern.reset_each(
      [&](pravon_params::pattern_state& pat) {
        static const pravon_params::pattern_state fresh_pattern{};
        const int pat_use = pat.Pat_Use;
        const float w_pat = pat.W_PAT;
        pat = fresh_pattern;
        pat.Pat_Use = pat_use;
        pat.W_PAT = w_pat;
        settings(pat);
      },
      settings);
}

void init_val2() {
  rs.pattern.each([](pravon_params::pattern_state& pat) {
    pat.Thmin = 1.0f;
    pat.Step = 0.02f;
    pat.Thmax = 150.0f;
    pat.Bkpos = 40.0f;
    pat.Wdt = 8.0f;
    pat.Cthm = 0.91f;
    pat.Tsample = 293.0f;
    pat.var_ratio = 1.0f;
  });
}

void init_val3() {
  // Copies of fresh records: their texts go into the buffers the slots
  // already hold, where a new record would allocate every one of them (the
  // space group of each phase has some 1,500).
  // The fresh records are made when first needed: the first run's records
  // are all fresh (value-initialised) already.
  rs.phase.reset_each(
      [](pravon_params::phase_state& ph) {
        static const pravon_params::phase_state fresh_phase{};
        const int ang = ph.Ang;
        ph = fresh_phase;
        ph.Ang = ang;
        ph.Max_dst = 2.5f;
      },
      [](pravon_params::phase_state& ph) { ph.Max_dst = 2.5f; });
  rs.phase_pattern.reset();
  rs.atom.reset_each(
      [](pravon_params::atom_state& at) {
        static const pravon_params::atom_state fresh_atom{};
        at = fresh_atom;
      },
      [](pravon_params::atom_state&) {});
}

// The run's file-table error state. The work data of the cell, form-factor and
// profile-output modules of the later subsystems is cleared here too, by
// those modules' own reset routines, once they exist.
void init_val4() {
  pravon_params::cellx = pravon_params::cellx_type{};
  reflections_mod::reset_integrated_work();
  structure_factors_mod::reset_work();
  rigid_body::reset_run();
  reset_frames();
  flipr_mod::reset_work();
  pravon_inout::inout_error_state.flag = 0;
  pravon_inout::inout_error_state.message.clear();
}

void init_val5() {
  rs.correction_table.fill(1);
  rs.factor_table.fill(1.0f);
}

void init_val6() {
  pravon_params::pattern_state& p1 = rs.pattern[1];
  p1.lambda1 = 1.54053f;
  p1.Lambda2 = 1.54431f;
  p1.Ratio[1] = 1.0f;
  p1.Ratio[2] = 0.5f;
  pravon_params::phase_pattern_state& pp = rs.phase_pattern[1][1];
  pp.Jtyp = 2;
  using namespace pravon_params::prof_slot;
  pp.prof_param[Scale].value = 0.001f;
  pp.prof_param[U].value = 0.004133f;
  pp.prof_param[V].value = -0.007618f;
  pp.prof_param[W].value = 0.006255f;
  pp.prof_param[X].value = 0.018961f;
}

}  // namespace pravon_init
