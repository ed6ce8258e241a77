// Test support of the reflection lists, corrections and microstructure: the bodies.
#include "reflections_test_support.h"

namespace refl_test {

// The default record is built on the first call and copied over the state on each one, so no
// setting of an earlier test stays in it. The old arrays are released before the copy, and the new
// ones are allocated once the dimensions are in place.
void start_run(int npatt, int nph, int max_refl, int max_point, int max_param) {
  static const std::unique_ptr<pp::refinement_state_type> fresh = std::make_unique<pp::refinement_state_type>();
  pp::deallocate_all();
  pp::refinement_state = *fresh;
  pp::cellx = pp::cellx_type{};
  auto& r = rs();
  r.MaxREFLT = max_refl;
  r.MaxPOINT = max_point;
  r.MaxPARAM = max_param;
  r.MaxOVERL = 20;
  r.NPATT = npatt;
  r.Nph = nph;
  pp::allocate_arrays();
}

void set_cell(int ph, int p, const std::array<float, 6>& c) {
  auto& phase = rs().phase[ph];
  crystal_types::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, phase.phase_cell);
  auto& pps = rs().phase_pattern[ph][p];
  for (int i = 0; i < 6; ++i) pps.cell_param[i + 1] = c[i];
  pps.cell_volume = phase.phase_cell.cell_vol;
  // cellx is one record shared by all phases: after calls for several phases it holds the cell of
  // the last.
  pp::cellx.metric = pp::metric_coefficients(phase.phase_cell);
  for (int i = 0; i < 6; ++i) pp::cellx.cell[i + 1] = c[i];
}

void set_group(int ph, const std::string& symbol) {
  auto& phase = rs().phase[ph];
  phase.spgr_symbol = fortio::fixlen(symbol, 20);
  crystallographic_symmetry::set_spacegroup(symbol, phase.phase_spacegroup);
  // On a bad symbol the function returns here, before Laue is set.
  ASSERT_FALSE(crystallographic_symmetry::err_symm) << symbol;
  phase.Laue = crystallographic_symmetry::get_laue_num(phase.phase_spacegroup.laue_class);
}

void set_grid(int p, int uni, float xmin, float step, float xmax) {
  auto& pat = rs().pattern[p];
  pat.Uni = uni;
  pat.Thmin = xmin;
  pat.Step = step;
  pat.Thmax = xmax;
  pat.Wdt = 2.0f;
  pat.const_step = 1;
  // Of the 1.5, 1 counts the first point and 0.5 rounds the quotient: 10 to 20 in steps of 0.1
  // gives 101 points even if the division falls just short of 100. The count must fit the
  // max_point given to start_run.
  pat.NPTS = static_cast<int>((xmax - xmin) / step + 1.5f);
  for (int i = 1; i <= pat.NPTS; ++i) pp::TXV(i, p) = xmin + (i - 1) * step;
}

void set_cw_pattern(int p, float l1, float l2, float thmin, float step, float thmax) {
  set_grid(p, 0, thmin, step, thmax);
  auto& pat = rs().pattern[p];
  pat.Job = 1;
  pat.lambda1 = l1;
  pat.Lambda2 = l2;
  pat.Ratio[1] = 1.0f;
  pat.Ratio[2] = 0.5f;
}

void set_contribution(int ph, int p, int jbt, int npr, int irf) {
  rs().phase[ph].Jbt = jbt;
  auto& pps = rs().phase_pattern[ph][p];
  pps.contrib = 1;
  pps.Npr = npr;
  pps.Irf = irf;
  pps.prof_param[ps::Scale].value = 1.0f;
}

void refine(pp::coded_value& c, float value, int number, float multiplier) {
  c.value = value;
  c.number = number;
  // The code joins number and sign: parameter 3 with multiplier -0.5 gives 29, with a positive one
  // 31. The size of the multiplier is kept only in its own field.
  c.code = static_cast<float>(10 * number) + (multiplier < 0 ? -1.0f : 1.0f);
  c.multiplier = multiplier;
}

// The phases' blocks follow one another in the pattern's list, so the start is the sum of the
// earlier n_refl: with 4 and 3 reflections, phase 2 has entries 5 to 7.
std::vector<entry> block_of(int ph, int p) {
  int first = 0;
  for (int k = 1; k < ph; ++k) first += rs().phase_pattern[k][p].n_refl;
  std::vector<entry> out;
  for (int n = first + 1; n <= first + rs().phase_pattern[ph][p].n_refl; ++n)
    out.push_back({n, reflections_mod::unpack_code(pp::IREFS(n, p))});
  return out;
}

// Lines written before a stop are still returned. Only program_stop is caught; other exceptions
// reach the caller.
std::vector<std::string> run_captured(const std::function<void()>& f, bool* stopped) {
  fortio::capture_output out;
  bool s = false;
  try {
    f();
  } catch (const pravon_inout::program_stop&) {
    s = true;
  }
  if (stopped) *stopped = s;
  return out.lines();
}

double central(const std::function<double(double)>& f, double x, double h) {
  // With h = 1e-3 the step is 0.05 at x = 50 and 0.001 at x = 0.5, so it does not get lost in the
  // rounding of a large x.
  const double step = std::abs(x) > 1.0 ? h * std::abs(x) : h;
  return (f(x + step) - f(x - step)) / (2.0 * step);
}

}  // namespace refl_test
