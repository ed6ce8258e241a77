#include <algorithm>
#include <cmath>
#include <string>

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
        // The first line moved lands last, so the tail holds the set-aside lines in reverse order.
        a(sc.n_search) = keep;
      };
      move(sc.d_obs), move(sc.q_obs), move(sc.tth_obs), move(sc.d_err), move(sc.q_err);
      --sc.n_search;
      if (m == 2) nkl.nkl = 0;
    }
  }
  return sc.n_search >= 1;
}

std::string repeated_lines_notice(std::span<const float> pos) {
  int count = 0;
  std::string pairs;
  const int n = static_cast<int>(pos.size());
  for (int i = 2; i <= n; ++i) {
    for (int k = 1; k < i; ++k) {
      const float a = pos[static_cast<std::size_t>(i - 1)], b = pos[static_cast<std::size_t>(k - 1)];
      if (!(std::fabs(a - b) <= 1.0e-5f * std::max(std::fabs(a), std::fabs(b)))) continue;
      if (++count <= 4) pairs += (count > 1 ? ", " : "") + std::to_string(i) + " = " + std::to_string(k);
      // Stopping at the first match counts a line once, however many earlier lines it equals.
      break;
    }
  }
  if (count == 0) return {};
  return " WARNING : " + std::to_string(count) + (count == 1 ? " line repeats" : " lines repeat") +
         " an earlier line (" + pairs + (count > 4 ? ", ..." : "") + "): give each line once !";
}

float linear_search_limit() {
  auto& sc = search_common;
  return 2.0f / std::sqrt(sc.q_obs(1) - sc.q_err(1)) + 0.5f;
}

}  // namespace dikhot
