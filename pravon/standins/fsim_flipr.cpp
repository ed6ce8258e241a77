// TEMPORARY stand-ins for the global-search structure factor (fsim_anl) and
// the flipping ratio (flipr_mod), until their issues land. The global-search
// values follow structure_factors_mod::stfac.
#include "flipr_mod.h"
#include "fsim_anl.h"
#include "structure_factors_mod.h"

void set_formfactors(int, int, int, int, int, const std::array<std::array<float, 3>, 3>&) {}

void stfac_nd(int p, int, int r, int ph, int nops, int nat, int offset, int cen, const std::array<float, 3>& h,
              float s2, float& f2) {
  structure_factors_mod::stfac(p, r, ph, nops, nat, offset, cen, h, s2, f2);
}

namespace flipr_mod {
void flipr(int, int, int, int, int, int, int, const std::array<float, 3>&, float, float& value) {
  value = 1.0f;
}
}  // namespace flipr_mod
