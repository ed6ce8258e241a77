// Successive dichotomy on the cubic edge a.
#include <array>

#include "dikhot_internal.h"

namespace dikhot {

using detail::add_first_phase;
using detail::add_second_phase;
using detail::iq_of;

// Searches the cubic edge by splitting intervals of a in two, level by level, and keeping those
// whose range of Q still covers enough observed lines. cubique builds the level-1 lists with
// cudhkl, halve retests them depth first through cudhkl1, and candidate hands the middle of a
// level-7 interval to affpar. Lists and counts are shared, one set per level, so each level must
// be filled before the next reads it.
void cudhkl(int q_hi, int q_lo, int level) {
  const auto& sc = search_common;
  detail::clear_level(level);
  const long long qh = q_hi, ql = q_lo;
  for (int h = 1; h <= sc.hmax5; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= k; ++l) {
        const long long n = h * h + k * k + l * l;
        if (ql * n - sc.iq_err(5) > sc.iq_obs(5)) break;
        if (sc.iq_obs(1) > qh * n + sc.iq_err(1)) continue;
        add_first_phase(ql * n, qh * n, h, k, l, level);
      }
  if (detail::count_first_five(level)) return;
  for (int h = 1; h <= sc.hmax_n; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= k; ++l) {
        const long long n = h * h + k * k + l * l;
        if (ql * n - sc.iq_err(sc.n_search) > sc.iq_obs(sc.n_search)) break;
        if (!detail::second_phase_gate(qh * n)) continue;
        add_second_phase(ql * n, qh * n, h, k, l, level);
      }
}

void cudhkl1(int q_hi, int q_lo, int level) {
  const long long qh = q_hi, ql = q_lo;
  detail::retest_level(level, [&](const hkl_t& c, long long& lo, long long& hi) {
    const long long n = c.h * c.h + c.k * c.k + c.l * c.l;
    lo = ql * n;
    hi = qh * n;
  });
}

namespace {

struct cubic_search {
  std::array<int, 7> counts{};

  void halve(float p, int level) {
    auto& sc = search_common;
    const float s = sc.step(level);
    for (int k = 1; k <= 2; ++k) {
      const float a = p + s * static_cast<float>(k - 1);
      // Keeps away from the last accepted edge: with 5.40 there, intervals starting between 5.15
      // and 5.65 are skipped.
      if (std::fabs(a - sc.cell_cur(1)) < 0.25f) continue;
      if (a * a * a > sc.vol_high) break;
      const float a2 = a + s;
      if (a2 * a2 * a2 < sc.vol_low) continue;
      cudhkl1(iq_of(sc.q_scale, a), iq_of(sc.q_scale, a2), level);
      if (baf.n_unindexed(level) >= sc.unindexed_limit) continue;
      ++counts[static_cast<std::size_t>(level - 1)];
      if (level < 7)
        halve(a, level + 1);
      else
        candidate(a);
    }
  }

  void candidate(float a) {
    auto& sc = search_common;
    const float prev = sc.cell_cur(1);
    sc.cell_cur(1) = a + 0.5f * sc.step(7);
    if (!affpar(cubic, 1)) throw detail::solutions_full_stop{};
    // A rejected trial restores the former edge, or halve would avoid a cell that was never
    // accepted.
    if (baf.fom_m == -1000.0f)
      sc.cell_cur(1) = prev;
    else
      detail::write_separator();
  }
};

}  // namespace

search_status cubique(float a_low, float a_high, int n_steps) {
  if (detail::refuse_short_list("CUBIC SEARCH", min_lines_search)) return search_status::too_few_lines;
  auto& sc = search_common;
  cubic_search cs;
  sc.cell_cur(1) = 1000.0f;
  try {
    for (int j = 1; j <= n_steps; ++j) {
      const float a1 = a_low + sc.step(1) * static_cast<float>(j - 1);
      const float a2 = a1 + sc.step(1);
      if (a1 > a_high || a2 * a2 * a2 < sc.vol_low || a1 * a1 * a1 > sc.vol_high || a1 * a1 * a1 > sc.vol_max) continue;
      // h00 has d = a / h, so the longer edge a2 bounds h for the whole interval: 10 with d = 3
      // gives 3.
      sc.hmax5 = static_cast<int>(a2 / sc.d_obs(5));
      sc.hmax_n = static_cast<int>(a2 / sc.d_obs(sc.n_search));
      sc.hmax_all = sc.n_lines > jcount.n_fom ? static_cast<int>(a2 / sc.d_obs(sc.n_lines)) : sc.hmax_n;
      cudhkl(iq_of(sc.q_scale, a1), iq_of(sc.q_scale, a2), 1);
      if (baf.n_unindexed(1) >= sc.unindexed_limit) continue;
      if (detail::count_lines_from_six()) continue;
      ++cs.counts[0];
      cs.halve(a1, 2);
    }
  } catch (const detail::solutions_full_stop&) {
    // The exception has unwound all the halve calls, and the level counters are not written on
    // this path.
    return search_status::solutions_full;
  }
  detail::write_level_counters(cs.counts);
  return search_status::done;
}

}  // namespace dikhot
