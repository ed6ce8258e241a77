// TEMPORARY stand-in for the reflection-list builders of reflections_mod,
// until the reflection-list issue builds them: every block is empty.
#include "reflections_mod.h"

#include <cstdlib>

#include "pravon_params.h"

namespace reflections_mod {

reflection_code unpack_code(int code) {
  const int m = std::abs(code);
  reflection_code c;
  const int q = m >> 27;
  c.phase = code < 0 ? q + 8 : q;
  c.w = (m >> 24) & 7;
  c.h = ((m >> 16) & 255) - 128;
  c.k = ((m >> 8) & 255) - 128;
  c.l = (m & 255) - 128;
  return c;
}

void genera(int pattern, int /*max_reflections*/, int phase) {
  pravon_params::refinement_state.phase_pattern[phase][pattern].n_refl = 0;
}

void reflec(int pattern, int /*max_reflections*/, int phase) {
  pravon_params::refinement_state.phase_pattern[phase][pattern].n_refl = 0;
}

}  // namespace reflections_mod
