// TEMPORARY stand-ins for the global-search structure factor (fsim_anl), until
// its issue lands: the values follow structure_factors_mod::stfac.
#include "fsim_anl.h"
#include "structure_factors_mod.h"

void set_formfactors(int, int, int, int, int, const std::array<std::array<float, 3>, 3>&) {}

void stfac_nd(int p, int, int r, int ph, int nops, int nat, int offset, int cen, const std::array<float, 3>& h,
              float s2, float& f2) {
  structure_factors_mod::stfac(p, r, ph, nops, nat, offset, cen, h, s2, f2);
}
