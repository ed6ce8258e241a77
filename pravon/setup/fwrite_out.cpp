// write_out_mod::write_out: the run set-up, step by step.
#include "fwrite_out.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "TSLB_chem_scatt.h"
#include "TSLB_cryst_types.h"
#include "TSLB_string_util.h"
#include "fcal3.h"
#include "fwrite_out_detail.h"
#include "pn_irf.h"
#include "pravon_codes.h"
#include "pravon_names_mod.h"
#include "read_intens.h"
#include "reflections_mod.h"

namespace write_out_mod {

fortio::one_based<int, pravon_params::NPATT> anode_index{};

int anode_index_of(float lambda1) {
  const float c = lambda1 + 0.1f;
  if (c > 2.28962f) return 1;
  if (c > 1.93597f) return 2;
  if (c > 1.54051f) return 3;
  if (c > 0.70926f) return 4;
  return 5;
}

namespace detail {

std::string title_text() {
  const std::string& t = state().title;
  return t.rfind("COMM", 0) == 0 ? t.substr(4) : t;
}

std::string data_file_text(int p) {
  std::string name = fortio::trim(pravon_inout::pattern_data_file(p));
  const std::string& ext = pravon_inout::pattern_data_ext(p);
  if (fortio::len_trim(ext) > 0) name += fortio::trim(ext);
  return name;
}

}  // namespace detail

namespace {

using namespace detail;

bool calculation_only() {
  for (int p = 1; p <= state().NPATT; ++p)
    if (std::abs(pattern(p).Job) >= 2) return true;
  return false;
}

// Step 14: the observed (or calculated) points of pattern p.
void observed_data(int p) {
  pp::refinement_state_type& rs = state();
  pp::pattern_state& pat = pattern(p);
  echo_global_parameters(p);
  if (std::abs(pat.Job) < 2) {
    console(" => Reading intensity file of pattern " + fortio::edit("I2", p) + "  " + data_file_text(p));
    read_intens::readint(p);
    if (pat.Cor == 2 && pat.cor_mode == 2) corr_prof(p);
    if (pat.const_step == 0 && pat.Prf == 1) pat.Prf = -3;
    if (pat.Iwg == 2) {
      for (int i = 1; i <= pat.NPTS; ++i) pp::VAR(i, p) = 1.0f;
    } else if (pat.Iwg == 3) {
      variances::corr_variances(p, pat.NPTS);
    }
    echo_range(p);
  } else {
    // The range of a calculated pattern comes from the control file: a step
    // that is not positive or a range that is not increasing is said as such.
    auto shown = [](float v) { return fortio::trim(fortio::adjustl(fortio::edit("F14.5", v))); };
    const std::string range =
        "Thmin = " + shown(pat.Thmin) + ", Step = " + shown(pat.Step) + ", Thmax = " + shown(pat.Thmax);
    if (!std::isfinite(pat.Thmin) || !std::isfinite(pat.Thmax) || !std::isfinite(pat.Step) || !(pat.Step > 0.0f)) {
      console(" => Calculated pattern" + fortio::edit("I3", p) + ": " + range);
      stop(" The step of a calculated pattern must be a positive number");
    }
    if (pat.Thmin > pat.Thmax) {
      console(" => Calculated pattern" + fortio::edit("I3", p) + ": " + range);
      stop(" Thmin must be below Thmax for a calculated pattern");
    }
    const float points = (pat.Thmax - pat.Thmin) / pat.Step + 1.5f;
    pat.NPTS = points < 2.0e9f ? static_cast<int>(points) : 2000000000;
    pat.const_step = 1;
    if (pat.NPTS <= rs.MaxPOINT) {
      // A calculated pattern needs two points, as an observed one does.
      if (pat.NPTS < 2) stop(" Error on Intensity file, check your instr parameter!");
      for (int i = 1; i <= pat.NPTS; ++i) pp::TXV(i, p) = pat.Thmin + static_cast<float>(i - 1) * pat.Step;
    }
  }
  if (pat.NPTS > rs.MaxPOINT) {
    wout("(a,i5,a,/,5x,i5,a)", " => Program can handle only", rs.MaxPOINT, " points", pat.NPTS,
         " points were input");
    console(" Too many data points NPTS>MaxPOINT!");
    stop(" Too many data points ");
  }
  if (pat.Nba == 2 && pat.Nba_sign == -1) {
    const int window = static_cast<int>(std::lround(pat.fourier_window));
    int m = 2;
    while (m < 2 * (window + pat.NPTS)) m *= 2;
    if (m > rs.MaxPOINT) {
      pravon_inout::message_cons(" Too many data points for Fourier filtering, NPTS= ", pat.NPTS, 0.0f, 1);
      pravon_inout::message_cons("FWINDOW= ", window, 0.0f, 1);
      pravon_inout::message_cons(" Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)= ", m, 0.0f, 1);
      pravon_inout::message_cons(" M(2^k) should be less than ", rs.MaxPOINT, 0.0f, 1);
      stop(" You should diminish your maximum 2Theta/TOF/En ! ");
    }
  }
}

// Step 23.1: a refined-parameter number that no code slot selects.
bool parameter_found(int k) {
  pp::refinement_state_type& rs = state();
  for (int p = 1; p <= rs.NPATT; ++p)
    for (int s = 1; s <= pp::NGL; ++s)
      if (pattern(p).pattern_params(s).number == k) return true;
  for (int ph = 1; ph <= rs.Nph; ++ph)
    for (int p = 1; p <= rs.NPATT; ++p)
      for (int s = 1; s <= pp::MPAR; ++s)
        if (phase_pattern(ph, p).prof_param(s).number == k) return true;
  for (int ph = 1; ph <= rs.Nph; ++ph) {
    const int off = atom_offset(ph);
    for (int a = off + 1; a <= off + phase(ph).Nat; ++a)
      for (int s = 1; s <= pp::NAT_P; ++s)
        if (rs.atom(a).atom_param(s).number == k) return true;
  }
  for (int ph = 1; ph <= rs.Nph; ++ph)
    for (int v = 1; v <= phase(ph).Nvk; ++v)
      for (int c = 1; c <= 3; ++c)
        if (phase(ph).phase_kvectors(v)[static_cast<std::size_t>(c)].number == k)
          return true;
  return false;
}

// The name of the parameter held in a slot.
std::string slot_name(const pravon_codes::slot_id& id) {
  std::string name;
  switch (id.family) {
    case pravon_codes::slot_family::global: pravon_names_mod::get_namepar_glb(id.slot, id.pattern, name); break;
    case pravon_codes::slot_family::phase_pattern:
      pravon_names_mod::get_namepar_par(id.phase, id.slot, id.pattern, name);
      break;
    case pravon_codes::slot_family::atom: pravon_names_mod::get_namepar_xl(id.atom, id.slot, id.phase, name); break;
    case pravon_codes::slot_family::kvector:
      pravon_names_mod::get_namepar_propg(id.phase, id.vector, id.slot, name);
      break;
  }
  return fortio::trim(name);
}

// Codes numbered beyond the declared number of refined parameters are not
// refined: when the numbering is the user's (Aut = 0), say which.
void warn_codes_beyond_count() {
  const pp::refinement_state_type& rs = state();
  if (rs.Aut != 0 || std::abs(rs.Cry) >= 2 || calculation_only()) return;
  std::vector<std::string> beyond;
  pravon_codes::for_each_slot([&](const pravon_codes::slot_id& id, pp::coded_value& v) {
    if (v.number > rs.n_refined)
      beyond.push_back("    " + fortio::fixlen(slot_name(id), 20) + " code number" + fortio::edit("I6", v.number));
  });
  if (beyond.empty()) return;
  const std::string head = " => W A R N I N G : " + std::to_string(beyond.size()) +
                           " parameter(s) coded beyond the number of refined parameters (" +
                           std::to_string(rs.n_refined) + ") are not refined:";
  out(head);
  console(head);
  for (const std::string& b : beyond) {
    out(b);
    console(b);
  }
}

// A phase whose kind needs structure factors and which has no atom gives
// no intensity; refining any of its parameters makes the normal matrix
// singular, so the run stops here saying so; otherwise a warning.
void check_phases_without_atoms() {
  const pp::refinement_state_type& rs = state();
  for (int ph = 1; ph <= rs.Nph; ++ph) {
    const int jbt = std::abs(phase(ph).Jbt);
    if (jbt == 2 || jbt == 3 || phase(ph).Nat >= 1 || phase(ph).phase_inactive == 1) continue;
    const std::string text = " => Phase" + fortio::edit("I3", ph) + " (" + fortio::trim(phase(ph).phase_name).substr(0, 40) +
                             ") has no atoms: its structure factors, and so its intensities, are zero";
    bool refined = false;
    for (int p = 1; p <= rs.NPATT; ++p)
      for (int k = 1; k <= pp::MPAR; ++k)
        refined = refined || phase_pattern(ph, p).prof_param(k).number > 0;
    out(text);
    console(text);
    if (refined) stop(" Parameters of a phase without atoms are refined: give its atoms or fix them");
  }
}

void check_normal_matrix() {
  bool holes = false;
  for (int k = 1; k <= state().n_refined; ++k) {
    if (parameter_found(k)) continue;
    holes = true;
    wout("(a,i3,a)", " => Hole in the matrix!, element ", k, "in the Normal matrix is missing");
    pravon_inout::message_cons(" => Hole in the matrix!, missing element:", k, 0.0f, 1);
  }
  if (holes) stop(" Hole(s) in the Normal Matrix ");
}

void repair_zero_counts() {
  for (int p = 1; p <= state().NPATT; ++p)
    for (int i = 1; i <= pattern(p).NPTS; ++i) {
      if (pp::VAR(i, p) > 1.0e-6f) continue;
      wout("(a,i7,a,f14.4,a)", " => Zero counts at step no.", i, " at 2theta/TOF/E(KeV): ", pp::TXV(i, p),
           "  Intensity fixed to 1.0 and variance to 1E6");
      pp::Y(i, p) = 1.0f;
      pp::VAR(i, p) = 1.0e6f;
    }
}

// The echo of the set-up is done: from here on the cell slots of every phase
// in every pattern hold the coefficients A..F of 1/d^2 (Cell_A..Cell_F), which
// the calculation and the refinement work on; the direct cell stays in
// cell_param.
void cell_slots_to_metric() {
  pp::refinement_state_type& rs = state();
  for (int p = 1; p <= rs.NPATT; ++p)
    for (int ph = 1; ph <= rs.Nph; ++ph) {
      pp::phase_pattern_state& pps = phase_pattern(ph, p);
      const auto& c = pps.cell_param;
      if (c[1] <= 0.0f || c[2] <= 0.0f || c[3] <= 0.0f) continue;
      crystal_types::crystal_cell_type cell;
      crystal_types::set_crystal_cell({c[1], c[2], c[3]}, {c[4], c[5], c[6]}, cell);
      const auto m = pp::metric_coefficients(cell);
      const std::array<float, 6> abcdef{m[0][0], m[1][1], m[2][2], m[1][2], m[0][2], m[0][1]};
      auto* slots = &pps.prof_param(pp::prof_slot::Cell);
      for (int k = 0; k < 6; ++k) slots[k].value = abcdef[static_cast<std::size_t>(k)];
      // On hexagonal axes gamma stays 120 only while the hk coefficient F
      // moves with A (F = A): F refines on the parameter of a, whose code it
      // takes for the run (its control-file code stays 0).
      if (const int laue = phase(ph).Laue; laue >= 8 && laue <= 12 && slots[0].number != 0) {
        slots[5].number = slots[0].number;
        slots[5].multiplier = slots[0].multiplier;
      }
    }
}

// The pattern calculation keeps the magnetic part of the reflections of
// magnetic phases, calculated patterns included.
void magnetic_parts() {
  const pp::refinement_state_type& rs = state();
  for (int ph = 1; ph <= rs.Nph; ++ph)
    if (const int j = std::abs(phase(ph).Jbt); j == 10 || j == 15) {
      pp::allocate_magnetic_part();
      return;
    }
}

// Step 24: the point arrays hold the integrated-data blocks too; the scale of
// integrated data against its first calculation.
void reflection_budget() {
  pp::refinement_state_type& rs = state();
  bool integrated = false;
  for (int p = 1; p <= rs.NPATT && !integrated; ++p)
    for (int ph = 1; ph <= rs.Nph; ++ph)
      if (std::abs(phase_pattern(ph, p).Irf) == 4 || rs.Cry == 4) integrated = true;
  if (integrated) pp::allocate_magnetic_part();
  for (int p = 1; p <= rs.NPATT; ++p) {
    bool integrated_here = false;
    int used = 0;
    for (int ph = 1; ph <= rs.Nph; ++ph) {
      pp::phase_pattern_state& pps = phase_pattern(ph, p);
      if (std::abs(phase(ph).Jbt) == 2) pps.Irf = 2;
      if (pps.Irf == 4 && rs.Cry != 4) integrated_here = true;
      used += phase(ph).int_nobs + pps.n_refl;
    }
    if (rs.MaxPOINT - used <= pattern(p).NPTS) stop(" Too many reflections or too many points! ");
    if (!integrated_here) continue;
    fortio::one_based<float, pp::NPHT> ratio{};
    reflections_mod::calc_integ_intens_nd(p, ratio);
    for (int ph = 1; ph <= rs.Nph; ++ph) {
      pp::phase_pattern_state& pps = phase_pattern(ph, p);
      const float f = ratio(ph);
      // A ratio of 0 means nothing was calculated for the phase: no rescaling.
      if (pps.Irf != 4 || !(f > 0.0f) || !(std::fabs(1.0f - f) * 100.0f > 50.0f)) continue;
      bool scale_refined = false;
      for (int d = 1; d <= 24; ++d)
        if (pps.prof_param(pp::prof_slot::scale_slot(d)).number > 0) scale_refined = true;
      if (scale_refined || rs.n_refined == 0) {
        for (int d = 1; d <= 24; ++d) {
          pp::coded_value& s = pps.prof_param(pp::prof_slot::scale_slot(d));
          if (s.number > 0) s.value *= f;
        }
        continue;
      }
      const int jbt = phase(ph).Jbt;
      if (jbt != 1 && jbt != 10 && jbt != -1 && jbt != -10) continue;
      const float root = std::sqrt(std::max(f, 0.0f));
      const int off = atom_offset(ph);
      for (int a = off + 1; a <= off + phase(ph).Nat; ++a) {
        pp::atom_state& at = rs.atom(a);
        if (at.N_t != 1 && at.N_t != 3) continue;
        for (int s = 6; s <= 12; ++s)
          if (at.atom_param(s).number > 0) at.atom_param(s).value *= root;
      }
    }
  }
}

}  // namespace

void write_out() {
  pp::refinement_state_type& rs = state();
  // A run never inherits the modes of an earlier job of the same program.
  pp::calc_mode_table.fill(0);
  rs.numerical_profile.read = 0;
  anode_index.fill(0);

  // 1. Tables.
  scattering_chemical_tables::set_chem_info();
  scattering_chemical_tables::set_delta_fp_fpp();
  scattering_chemical_tables::set_xray_form();
  scattering_chemical_tables::set_magnetic_form();

  // 2. Codes, numbered once and put back into their control-file form.
  pravon_codes::mod_codes();
  pravon_codes::restore_codes();

  // 3. File header.
  echo_file_header();

  // 4. Auxiliary input and run conditions of each pattern.
  for (int p = 1; p <= rs.NPATT; ++p) {
    pp::pattern_state& pat = pattern(p);
    if (pat.Npr == 8 && rs.numerical_profile.read == 0) read_numerical_profile();
    if (pat.Cor != 0) read_correction_file(p);
    pat.bac_file_flag = ((pat.Nba == 1 && pat.Nba_sign == 1) || (pat.Nba == 2 && pat.Nba_sign == -1)) ? 1 : 0;
    echo_conditions(p);
  }

  // 5-8. Run kind, optional files, output options, data description.
  echo_run_kind();
  echo_options_and_files();
  echo_output_options();
  echo_data_description();

  // 9-10. Cycles.
  if (calculation_only() || rs.Cry >= 2) rs.NCY = 1;
  echo_cycles();

  // 11-13. Background points, scattering factors, resolution files.
  echo_background_points();
  echo_scattering_factors();
  for (int p = 1; p <= rs.NPATT; ++p)
    if (pattern(p).Res != 0) instrumental_resolution::write_irf_info(p);
  wout("(a,i5)", " => Number of Least-Squares parameters varied: ", rs.n_refined);

  // 14-16. Observed data, additional background profiles, initial background.
  if (rs.Cry == 0) {
    for (int p = 1; p <= rs.NPATT; ++p) observed_data(p);
    bool profiles = false;
    for (int p = 1; p <= rs.NPATT; ++p) profiles = profiles || pattern(p).MORE == 2 || pattern(p).MORE == 3;
    if (profiles) allocate_background_profiles();
    for (int p = 1; p <= rs.NPATT; ++p)
      if (pattern(p).MORE == 2 || pattern(p).MORE == 3) read_background_profiles(p);
    for (int p = 1; p <= rs.NPATT; ++p) initial_background(p);
  }

  // 17. Anode index of X-ray patterns.
  for (int p = 1; p <= rs.NPATT; ++p)
    anode_index(p) = xray_job(pattern(p).Job) ? anode_index_of(pattern(p).lambda1) : 0;

  // 18. Phases; a time-of-flight or energy-dispersive pattern refuses here
  // the profile functions and phase kinds its calculation cannot compute.
  for (int ph = 1; ph <= rs.Nph; ++ph) set_up_phase(ph);
  for (int p = 1; p <= rs.NPATT; ++p) check_tof_phases(p);

  // 19. Codes for good.
  pravon_codes::mod_codes();
  if (string_utilities::findfmt_error_code > 0) {
    console(" => W A R N I N G : error after modifying codes! ");
    return;
  }

  warn_codes_beyond_count();

  // 20-22. Limits and searches, names, end of the preliminaries.
  echo_limits_and_search();
  echo_parameter_names();
  cell_slots_to_metric();
  magnetic_parts();
  out("");
  console(" => End of preliminary calculations !");
  if (calculation_only()) return;

  // 23. Checks.
  if (std::abs(rs.Cry) < 2) {
    check_phases_without_atoms();
    check_normal_matrix();
    repair_zero_counts();
  }

  // 24. Reflection budget and integrated intensities.
  reflection_budget();

  // 25. Tables unloaded, calculation modes.
  scattering_chemical_tables::remove_chem_info();
  scattering_chemical_tables::remove_delta_fp_fpp();
  scattering_chemical_tables::remove_magnetic_form();
  scattering_chemical_tables::remove_xray_form();
  set_calc_mode();
}

}  // namespace write_out_mod
