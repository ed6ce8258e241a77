// TEMPORARY stand-in for structure_factors_mod::stfac, until the
// structure-factor modules land.
#include "pravon_standins.h"

namespace structure_factors_mod {

void stfac(int, int, int, int, int, int, int, const std::array<float, 3>&, float, float& value) {
  value = 0.0f;
}

}  // namespace structure_factors_mod
