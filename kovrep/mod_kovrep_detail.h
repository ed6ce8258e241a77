// Helpers shared by the sources of mod_kovrep.
#pragma once

#include "karep_proc.h"
#include "kovrep_state.h"
#include "mod_kovrep.h"

namespace mod_kovrep::detail {

// The image R_g x + t_g of x by element g+1 of G_k in standard form.
inline rvec3 gk_image(const kovrep::kovrep_state& ks, int g, const rvec3& x) {
  const auto& r = ks.rep.gk_rot[g];
  const auto& t = ks.rep.gk_trans[g];
  rvec3 y{};
  for (int i = 0; i < 3; ++i)
    y[i] = static_cast<float>(r[i][0]) * x[0] + static_cast<float>(r[i][1]) * x[1] +
           static_cast<float>(r[i][2]) * x[2] + t[i];
  return y;
}

}  // namespace mod_kovrep::detail
