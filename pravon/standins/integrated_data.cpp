// TEMPORARY stand-ins for the integrated-intensity file, the single-crystal
// reflection list and the integrated intensities of the set-up, until the
// integrated-data issue builds them.
#include "pravon_standins.h"

namespace reflections_mod {

void read_integ_hkl(int pattern, int phase) {
  pravon_params::refinement_state.phase_pattern[phase][pattern].n_refl = 0;
  pravon_params::refinement_state.phase[phase].int_nobs = 0;
}

void sx_genera(int /*capacity*/, int phase, const std::array<std::array<float, 3>, 3>* /*ub*/) {
  pravon_params::refinement_state.phase_pattern[phase][1].n_refl = 0;
  pravon_params::refinement_state.phase[phase].int_nobs = 0;
}

}  // namespace reflections_mod

void calc_integ_intens_nd(int /*pattern*/, std::array<float, pravon_params::NPHT + 1>& int_scale_ratio) {
  int_scale_ratio.fill(1.0f);
}
