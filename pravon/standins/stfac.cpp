// TEMPORARY stand-ins for structure_factors_mod::stfac, stfac_a and mod_stfac,
// until the structure-factor modules land.
#include "structure_factors_mod.h"

namespace structure_factors_mod {

void stfac(int, int, int, int, int, int, int, const rvec3&, float, float& value) {
  value = 0.0f;
}

void stfac_a(int, int, int, int, int, int, int, const rvec3&, float, float& value) {
  value = 0.0f;
}

void mod_stfac(int, int, int, int, int, int, int, const rvec3&, float, float& value) {
  value = 0.0f;
}

}  // namespace structure_factors_mod
