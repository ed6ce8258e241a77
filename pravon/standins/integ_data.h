// TEMPORARY stand-ins for what the integrated-intensity issue builds (its
// reader and corrections): the per-phase counts, wavelength and observed sum
// of a phase's integrated intensities, and the intensity correction of one
// integrated reflection. The searches call them; they go when that issue
// merges (its phase_state fields n_int_refl, int_lambda, int_sum_f and its
// reflections_mod::correct_int take their place).
#pragma once

#include <array>

namespace integ_standin {
// Reflections of the phase's integrated block (phase_nref).
int& phase_nref(int phase);
// Wavelength of the phase's integrated data (phase_lambda).
float& phase_lambda(int phase);
// Sum of the observed intensities of the phase (phase_obs_sum).
float& phase_obs_sum(int phase);
void reset();
}  // namespace integ_standin

namespace reflections_mod {
// CORR(r, pattern) of integrated reflection r. Stand-in: 1.
void correct_int(int pattern, int r, int phase, const std::array<float, 3>& h, float s2, float lambda);
}  // namespace reflections_mod
