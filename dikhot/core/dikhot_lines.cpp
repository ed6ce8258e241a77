#include <cmath>

#include "dikhot_blocks.h"
#include "dikhot_core.h"

namespace dikhot {

bool set_aside_orders_of_line1() {
  auto& sc = search_common;
  nkl.nkl = 1;
  for (int m = 1; m <= 2; ++m) {
    while (sc.n_search >= 2) {
      const float fm = static_cast<float>(m);
      const int r = static_cast<int>(std::lround(fm * sc.d_obs(1) / sc.d_obs(2)));
      const float fr = static_cast<float>(r);
      if (r == 1 || !(std::fabs(fm * sc.d_obs(1) - fr * sc.d_obs(2)) < fm * sc.d_err(1) + fr * sc.d_err(2))) break;
      auto move = [&](auto& a) {
        const auto keep = a(2);
        for (int i = 2; i < sc.n_search; ++i) a(i) = a(i + 1);
        a(sc.n_search) = keep;
      };
      move(sc.d_obs), move(sc.q_obs), move(sc.tth_obs), move(sc.d_err), move(sc.q_err);
      --sc.n_search;
      if (m == 2) nkl.nkl = 0;
    }
  }
  return sc.n_search >= 1;
}

}  // namespace dikhot
