// TEMPORARY stand-in for pseudo_voigt_mod::tch, until the pseudo-Voigt module
// of the control-file issue lands.
#include <algorithm>
#include <cmath>

#include "pseudo_voigt_mod.h"

namespace pseudo_voigt_mod {

void tch(float hg, float hl, float& h, float& eta) {
  if (hg <= 0.0f && hl <= 0.0f) {
    h = 0.0f;
    eta = 1.0e-6f;
    return;
  }
  const float g2 = hg * hg, l2 = hl * hl;
  const float sum = g2 * g2 * hg + 2.69269f * g2 * g2 * hl + 2.42843f * g2 * hg * l2 +
                    4.47163f * g2 * l2 * hl + 0.07842f * hg * l2 * l2 + l2 * l2 * hl;
  h = std::pow(std::abs(sum), 0.2f);
  const float q = hl / h;
  eta = std::max(1.0e-6f, q * (1.36603f - q * (0.47719f - 0.11116f * q)));
}

}  // namespace pseudo_voigt_mod
