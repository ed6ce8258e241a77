// profile_param: after the normal equations of a cycle are solved, the shifts
// of the phase-and-pattern slots and propagation vectors of one phase in one
// pattern, their physical bounds, the cell from the refined metric, the
// volume terms and the multi-axial March-Dollase closing; then the phase's
// blocks of the cycle report (fxtal_profile_report.cpp).
#include <cmath>

#include "TSLB_cryst_types.h"
#include "TSLB_math_gen.h"
#include "fxtal.h"
#include "fxtal_detail.h"

namespace lsd = least_squares_detail;
namespace pp = pravon_params;

namespace least_squares_detail {
// Shared with the report functions of fxtal_profile_report.cpp, which read shifts, deviations,
// cell and March-Dollase values from here. profile_param clears it on entry, so it describes one
// phase in one pattern at a time, and the reports must be written before the next call.
profile_work_type profile_work;
}

namespace {

using lsd::profile_work;

const char* const halved = ": Multiplier divided by 2";

// A slot driven below its floor in step 1: the value is set (or the shift
// taken back), the shown deviation set, the multiplier halved, the message
// written to the console and the listing.
void fix_slot(pp::coded_value& c, float value, float sigma_shown, int slot, const std::string& message) {
  c.value = value;
  // profile_param hands this entry to record_parameter right after the bounds, so 1.0 (value put
  // on a floor) or 0.0 (shift taken back) replaces the deviation from sigma_of in the record and
  // in the reports.
  profile_work.sigma(slot) = sigma_shown;
  lsd::halve_multiplier(c);
  lsd::warn_both(message);
}

// The per-slot bounds of step 1 (no limits in force for the slot).
void slot_bounds(int i, pp::coded_value& c, const pp::pattern_state& pat, const pp::phase_pattern_state& q) {
  const float shift = profile_work.shift(i);
  if (q.Npr == 4 || q.Npr == 7) {
    if (i == 15 && c.value < 0.0f)
      fix_slot(c, 0.0001f, 1.0f, i, std::string(" WARNING, parameter X < 0, fixed to 0.0001") + halved);
    if (i == 33 && c.value < 0.0f)
      fix_slot(c, 0.00001f, 1.0f, i, std::string(" WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001") + halved);
    if (i == 16 && c.value < 0.0f)
      fix_slot(c, 0.0001f, 1.0f, i, std::string(" WARNING, parameter Y < 0, fixed to 0.0001") + halved);
  }
  if (pat.Uni == 1) {
    if (i == 41 && c.value < 0.0f && pat.Iabscor == 4)
      fix_slot(c, 0.0001f, 1.0f, i, std::string(" WARNING, Absorption parameter < 0, fixed to 0.0001") + halved);
    // move has just added the shift, so subtracting it restores the value from before the cycle:
    // with 0.2 and a shift of -0.5 the slot holds -0.3 here and goes back to 0.2.
    if (i == 47 && c.value < 0.0f && pat.Res == 0)
      fix_slot(c, c.value - shift, 0.0f, i,
               std::string(" WARNING, Lorentzian gamma-1 < 0, fixed to previous value") + halved);
    if (i == 4 && c.value < 0.0f && pat.Res == 0)
      fix_slot(c, c.value - shift, 0.0f, i, std::string(" WARNING, Gaussian sigma-1 < 0, fixed to previous value") + halved);
  }
}

// A bound of step 2: the value only (VALX keeps what step 1 recorded).
void bound(pp::coded_value& c, float value) {
  c.value = value;
  lsd::halve_multiplier(c);
}

// Runs after the slot loop and looks at the values alone, so it also covers slots that are not
// refined or that went through limite. A value already put on its floor in step 1 is no longer
// negative, so its multiplier is not halved a second time.
void phase_bounds(int p, int ph) {
  pp::refinement_state_type& rs = lsd::rs();
  const pp::pattern_state& pat = rs.pattern(p);
  pp::phase_pattern_state& q = rs.phase_pattern(ph)(p);
  auto& s = q.prof_param;
  const char* fixing_scale = " Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts";
  const char* scale_listing = " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2";
  // With Irf of 4 or -4 the slots hold up to 24 scale factors plus extinction terms, as the
  // integrated report blocks show. The early return keeps the powder bounds off them: slot 13, for
  // one, is then an extinction parameter and not a fraction limited to 0..1.
  if (std::abs(q.Irf) == 4) {
    for (int d = 1; d <= 24; ++d) {
      const int k = pp::prof_slot::scale_slot(d);
      if (!(s[static_cast<std::size_t>(k)].value < 0.0f)) continue;
      bound(s[static_cast<std::size_t>(k)], 1.0e-10f);
      pravon_inout::message_cons(" WARNING, Negative Scale factor number:", d <= 5 ? d : d == 6 ? 6 : k, 0.0f, 1);
      pravon_inout::mess_cons(fixing_scale);
      fortio::write_record(lsd::listing_unit, scale_listing);
    }
    return;
  }
  if (s[1].value < 0.0f) {
    bound(s[1], 1.0e-10f);
    pravon_inout::message_cons(" WARNING, Negative Scale factor for phase:", ph, 0.0f, 1);
    pravon_inout::mess_cons(fixing_scale);
    fortio::write_record(lsd::listing_unit, scale_listing);
  }
  if (pat.Uni == 1 && s[17].value < 0.0f) {
    bound(s[17], 0.0001f);
    pravon_inout::message_cons(" WARNING, Negative Extinction for phase:", ph, 0.0f, 1);
    pravon_inout::mess_cons(" Program is fixing Extinction to 0.0001 and dividing by 2 the multiplier of shifts");
    fortio::write_record(lsd::listing_unit, " WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2");
  }
  if (pat.Uni == 1 && pat.Iabscor == 4 && s[41].value < 0.0f) {
    bound(s[41], 0.0001f);
    pravon_inout::mess_cons(std::string(" WARNING, Absorption parameter < 0, fixed to 0.0001") + halved);
    fortio::write_record(lsd::listing_unit, " WARNING, Absorption <0, fixed to 0.0001: Multiplier divided by 2");
  }
  if (s[13].value < 0.0f) {
    bound(s[13], 0.0f);
    lsd::warn_both(std::string(" WARNING, Pref. Or. parameter < 0, fixed to 0.0") + halved);
  }
  if (s[13].value > 1.0f) {
    bound(s[13], 1.0f);
    lsd::warn_both(std::string(" WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0") + halved);
  }
  // 1.0 is the March-Dollase value for no preferred orientation, so a negative parameter restarts
  // from a neutral correction and not from a floor near zero.
  if (pat.Nor == 1 && s[12].value < 0.0f) {
    bound(s[12], 1.0f);
    lsd::warn_both(std::string(" WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0") + halved);
  }
}

// A slot or vector component through limite when limits are in force, else
// by adding its shift; true when limits were in force.
bool move(pp::coded_value& c, float shift, int& n_at_limit) {
  const pp::refinement_state_type& rs = lsd::rs();
  // Limits need both Nre set and a parameter number within n_refined. The true result makes
  // profile_param skip slot_bounds, so limits in force replace the step 1 floors; phase_bounds
  // still follows.
  if (rs.Nre != 0 && c.number <= rs.n_refined) {
    limite(c.value, shift, c.multiplier, c.number, n_at_limit);
    return true;
  }
  c.value += shift;
  return false;
}

void cell_step(int p, int ph) {
  pp::refinement_state_type& rs = lsd::rs();
  pp::phase_state& phase = rs.phase(ph);
  pp::phase_pattern_state& q = rs.phase_pattern(ph)(p);
  matrix6 cov{};
  real6 cell{};
  direct(p, cov, cell, ph);
  for (std::size_t j = 0; j < 6; ++j) {
    if (j >= 3) {
      // Round-off can leave a right or hexagonal angle slightly off. Neighbouring floats near 90
      // and 120 are about 7.6e-6 apart, so the tolerance takes in two steps either way and the
      // cosines below see the exact angle.
      if (std::fabs(cell[j] - 90.0f) < 2.0e-5f) cell[j] = 90.0f;
      if (std::fabs(cell[j] - 120.0f) < 2.0e-5f) cell[j] = 120.0f;
    }
    profile_work.cell[j] = cell[j];
    profile_work.cell_sigma[j] = cov[j][j];
    // The old cell_param must be read before it is overwritten below: 5.4300 going to 5.4312 gives
    // a shift of 0.0012. Slots 6 to 11 thereby report the shifts and deviations of the cell, not
    // those that step 1 stored for them.
    profile_work.shift[6 + j] = cell[j] - q.cell_param[j + 1];
    profile_work.sigma[6 + j] = cov[j][j];
    q.cell_param[j + 1] = cell[j];
  }
  // Parameters refined on the cell slots get the cell parameter; on
  // hexagonal axes (Laue classes 8-12) only a and c stand for a refined
  // parameter of their own.
  const bool hexagonal = phase.Laue >= 8 && phase.Laue <= 12;
  for (std::size_t j = 0; j < 6; ++j) {
    if (hexagonal && j != 0 && j != 2) continue;
    const int n = q.prof_param[6 + j].number;
    if (n < 1 || n > rs.MaxPARAM) continue;
    pp::VALX[static_cast<std::size_t>(n)] = cell[j];
    pp::SVALX[static_cast<std::size_t>(n)] = cov[j][j];
  }
  // Volume terms.
  const float ca = math_gen::cosd(cell[3]), cb = math_gen::cosd(cell[4]), cg = math_gen::cosd(cell[5]);
  // Triclinic volume formula; fabs keeps round-off from giving sqrt a negative argument. For a = b
  // = 4, c = 6 and gamma = 120 the root is sqrt(0.75), so V is 96 * 0.866 = 83.1.
  const float V = cell[0] * cell[1] * cell[2] *
                  std::sqrt(std::fabs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
  float rel = 0.0f;
  for (std::size_t j = 0; j < 3; ++j)
    if (cell[j] > 0.0f) rel += (cov[j][j] / cell[j]) * (cov[j][j] / cell[j]);
  q.phase_volume_terms[1] = V;
  // Variance of V from the relative deviations of the three lengths; those of the angles do not
  // enter. Lengths of 10 with deviations of 0.01 give rel = 3e-6 and a variance of 3, a deviation
  // of about 1.7.
  q.phase_volume_terms[2] = V * V * rel;
  q.phase_volume_terms[3] = profile_work.sigma[1] * profile_work.sigma[1];
  crystal_types::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, phase.phase_cell, "A");
}

void march_dollase_step(int p, int ph) {
  pp::phase_pattern_state& q = lsd::rs().phase_pattern(ph)(p);
  const int n = std::min(q.n_po_axes, pp::MAX_PO_AXES);
  if (n < 1) return;  // no direction: nothing to close
  for (int k = 1; k <= n; ++k) {
    const auto r = static_cast<std::size_t>(pp::prof_slot::po_mdr(k)), f = static_cast<std::size_t>(pp::prof_slot::po_fraction(k));
    pp::coded_value& cr = q.prof_param[r];
    pp::coded_value& cf = q.prof_param[f];
    profile_work.md_r(k) = cr.value;
    profile_work.md_r_sigma(k) = profile_work.sigma[r];
    profile_work.md_f(k) = cf.value;
    profile_work.md_f_sigma(k) = profile_work.sigma[f];
    if (cr.value < 0.0f || cr.value > 3.0f) {
      cr.value -= profile_work.shift[r];
      lsd::halve_multiplier(cr);
      lsd::warn_both(std::string(" WARNING, March-Dollase parameter diverging, fixed to previous value") + halved);
    }
    if (cf.value < 0.0f || cf.value > 1.0f) {
      cf.value -= profile_work.shift[f];
      lsd::halve_multiplier(cf);
      lsd::warn_both(std::string(" WARNING, Multi-axial MD fraction parameter diverging, fixed to previous value") +
                     halved);
    }
  }
  float sum = 0.0f;
  // Only n - 1 fractions are independent; the last one closes the sum to 1. With three axes at 0.5
  // and 0.3 the last gets 0.2, while 0.7 and 0.6 would leave -0.3 and all three become 1/3. A
  // single axis gets 1.0.
  for (int k = 1; k < n; ++k) sum += profile_work.md_f(k);
  const float last = 1.0f - sum;
  q.prof_param(pp::prof_slot::po_fraction(n)).value = last;
  profile_work.md_f(n) = last;
  if (last < 0.0f) {
    for (int k = 1; k <= n; ++k)
      q.prof_param(pp::prof_slot::po_fraction(k)).value = 1.0f / static_cast<float>(n);
    lsd::warn_both(" WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes");
  }
}

}  // namespace

void profile_param(int p, int ph, int& n_at_limit, int full_report, int final_report, recorded_flags& shift_recorded) {
  pp::refinement_state_type& rs = lsd::rs();
  const pp::pattern_state& pat = rs.pattern(p);
  pp::phase_state& phase = rs.phase(ph);
  pp::phase_pattern_state& q = rs.phase_pattern(ph)(p);
  // Slots with number 0 are skipped in the loop, and their shifts and deviations must then read as
  // zero in the reports instead of showing another phase's figures.
  profile_work = lsd::profile_work_type{};
  // 1. The slots.
  for (int i = 1; i <= pp::MPAR; ++i) {
    pp::coded_value& c = q.prof_param(i);
    const int n = c.number;
    if (n == 0) continue;
    // Kept before the bounds can halve it, so the recorded multiplier is the one the shift was
    // computed with.
    const float m = c.multiplier;
    profile_work.sigma(i) = lsd::sigma_of(n, m);
    profile_work.shift(i) = m * pp::VX(n) * rs.R_pr;
    if (!move(c, profile_work.shift(i), n_at_limit)) slot_bounds(i, c, pat, q);
    record_parameter(n, m, c.value, profile_work.sigma(i),
                     profile_work.shift(i), shift_recorded);
  }
  // 2. Physical bounds.
  phase_bounds(p, ph);
  // 3. Propagation vectors.
  for (int v = 1; v <= std::min(phase.Nvk, pp::N_EQ); ++v)
    for (int comp = 1; comp <= 3; ++comp) {
      pp::coded_value& c = phase.phase_kvectors(v)[static_cast<std::size_t>(comp)];
      if (c.number == 0) continue;
      const float sigma = std::sqrt(std::fabs(pp::RJAC(c.number, c.number)));
      const float shift = c.multiplier * pp::VX(c.number) * rs.R_pr;
      profile_work.vk_sigma(v)[static_cast<std::size_t>(comp)] = sigma;
      profile_work.vk_shift(v)[static_cast<std::size_t>(comp)] = shift;
      move(c, shift, n_at_limit);
      record_parameter(c.number, c.multiplier, c.value, sigma, shift, shift_recorded);
    }
  // 4-6. Cell, volume terms, cell record.
  cell_step(p, ph);
  // Must follow cell_step, which fills the cell and overwrites the entries of slots 6 to 11 that
  // this block prints.
  lsd::report_profile_main(p, ph, full_report, final_report);
  lsd::report_phase_shifts(p, ph, full_report, final_report);
  // 7. Multi-axial preferred orientation.
  if (pat.Nor == 2 || pat.Nor == 3) {
    march_dollase_step(p, ph);
    lsd::report_march_dollase(p, ph, full_report, final_report);
  }
  lsd::report_profile_models(p, ph, full_report, final_report);
}
