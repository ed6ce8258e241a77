// Successive dichotomy on the tetragonal and hexagonal edges a and c.
#include <array>

#include "dikhot_internal.h"

namespace dikhot {

using detail::add_first_phase;
using detail::add_second_phase;
using detail::iq_of;

namespace {

// M(h, k): h^2 + k^2 (tetragonal) or h^2 + hk + k^2 (hexagonal).
inline long long metric_hk(int h, int k, int isys) { return isys < 1 ? h * h + k * k : h * h + k * k + h * k; }

}  // namespace

// The first two pairs bound Q over the box: q_hi comes from the shorter edge and q_lo from the
// longer one, since Q falls as an edge grows. Swapped arguments would turn every interval inside
// out.
void tedhkl(int q_hi_a, int q_lo_a, int q_hi_c, int q_lo_c, int isys, int level) {
  const auto& sc = search_common;
  detail::clear_level(level);
  const long long ha = q_hi_a, la = q_lo_a, hc = q_hi_c, lc = q_lo_c;
  // k stops at h because the metric is symmetric in h and k. For h = 2, k = 1 it gives 5
  // tetragonal and 7 hexagonal.
  for (int h = 0; h <= sc.hmax5; ++h)
    for (int k = 0; k <= h; ++k) {
      const long long m = metric_hk(h, k, isys);
      for (int l = 0; l <= sc.lmax5; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const long long lo = la * m + lc * l * l, hi = ha * m + hc * l * l;
        if (lo - sc.iq_err(5) > sc.iq_obs(5)) break;
        if (sc.iq_obs(1) > hi + sc.iq_err(1)) continue;
        add_first_phase(lo, hi, h, k, l, level);
      }
    }
  if (detail::count_first_five(level)) return;
  for (int h = 0; h <= sc.hmax_n; ++h)
    for (int k = 0; k <= h; ++k) {
      const long long m = metric_hk(h, k, isys);
      for (int l = 0; l <= sc.lmax_n; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const long long lo = la * m + lc * l * l, hi = ha * m + hc * l * l;
        if (lo - sc.iq_err(sc.n_search) > sc.iq_obs(sc.n_search)) break;
        if (!detail::second_phase_gate(hi)) continue;
        add_second_phase(lo, hi, h, k, l, level);
      }
    }
}

// Runs no index loops: retest_level supplies each hkl, and the lambda gives it the Q bounds of the
// narrower box.
void tedhkl1(int q_hi_a, int q_lo_a, int q_hi_c, int q_lo_c, int isys, int level) {
  const long long ha = q_hi_a, la = q_lo_a, hc = q_hi_c, lc = q_lo_c;
  detail::retest_level(level, [&](const hkl_t& c, long long& lo, long long& hi) {
    const long long m = metric_hk(c.h, c.k, isys), l2 = c.l * c.l;
    lo = la * m + lc * l2;
    hi = ha * m + hc * l2;
  });
}

namespace {

struct tethex_search {
  int isys;
  float fv, sa;
  std::array<int, 7> counts{};

  // Splits a box into four by its lower corner: pa = 4 with s = 0.2 gives a from 4 to 4.2 and from
  // 4.2 to 4.4, and likewise for c.
  void halve(float pa, float pc, int level) {
    auto& sc = search_common;
    const float s = sc.step(level);
    for (int ka = 1; ka <= 2; ++ka) {
      const float a = pa + s * static_cast<float>(ka - 1);
      const int qha = iq_of(sa, a), qla = iq_of(sa, a + s);
      for (int kc = 1; kc <= 2; ++kc) {
        const float c = pc + s * static_cast<float>(kc - 1);
        // Skips boxes beside the cell last kept in cell_cur, which would lead to the same solution
        // again.
        if (std::fabs(a - sc.cell_cur(1)) < 0.25f && std::fabs(c - sc.cell_cur(3)) < 0.25f) continue;
        const float v = fv * a * a * c;
        // v is the box's smallest volume and rises with kc, so the second c half can be dropped
        // too.
        if (v > (level < 7 ? sc.vol_high : sc.vol_max)) break;
        if (fv * (a + s) * (a + s) * (c + s) < sc.vol_low) continue;
        tedhkl1(qha, qla, iq_of(sc.q_scale, c), iq_of(sc.q_scale, c + s), isys, level);
        if (baf.n_unindexed(level) >= sc.unindexed_limit) continue;
        ++counts[static_cast<std::size_t>(level - 1)];
        if (level < 7)
          halve(a, c, level + 1);
        else
          candidate(a, c);
      }
    }
  }

  void candidate(float a, float c) {
    auto& sc = search_common;
    const float pa = sc.cell_cur(1), pc = sc.cell_cur(3);
    sc.cell_cur(1) = a + 0.5f * sc.step(7);
    sc.cell_cur(3) = c + 0.5f * sc.step(7);
    // The throw unwinds every level of halve at once; tethex catches it and returns without
    // writing the level counters.
    if (!affpar(isys < 1 ? tetragonal : hexagonal, 2)) throw detail::solutions_full_stop{};
    // At this value the former cell is put back, so the nearness test in halve goes on comparing
    // with the last cell kept.
    if (baf.fom_m == -1000.0f) {
      sc.cell_cur(1) = pa;
      sc.cell_cur(3) = pc;
    } else {
      detail::write_separator();
    }
  }
};

}  // namespace

search_status tethex(float a_low, int n_steps_a, int n_steps_c, int isys) {
  if (detail::refuse_short_list(isys < 1 ? "TETRAGONAL SEARCH" : "HEXAGONAL SEARCH", min_lines_search))
    return search_status::too_few_lines;
  auto& sc = search_common;
  const bool tet = isys < 1;
  tethex_search ts{isys, tet ? 1.0f : 0.8660254f, tet ? sc.q_scale : sc.q_scale * 1.3333334f};
  const float first_d = sc.d_obs(1) - sc.d_err(1);
  // The hexagonal 100 spacing is 0.866 a, so a must be 1.1547 times first_d to reach it.
  const float ta = tet ? first_d : first_d * 1.1547005f;
  // A placeholder far from ordinary edges, so halve skips nothing before a first cell is kept.
  sc.cell_cur(1) = 1000.0f;
  sc.cell_cur(3) = 1000.0f;
  try {
    for (int ia = 1; ia <= n_steps_a; ++ia) {
      const float a1 = a_low + sc.step(1) * static_cast<float>(ia - 1), a2 = a1 + sc.step(1);
      // With k = 0 the tetragonal spacing is a / h, so a2 = 10 and d = 2.5 give h up to 4.
      sc.hmax5 = static_cast<int>(a2 / sc.d_obs(5));
      sc.hmax_n = static_cast<int>(a2 / sc.d_obs(sc.n_search));
      sc.hmax_all = sc.n_lines > jcount.n_fom ? static_cast<int>(a2 / sc.d_obs(sc.n_lines)) : sc.hmax_n;
      const int qha = iq_of(ts.sa, a1), qla = iq_of(ts.sa, a2);
      for (int ic = 1; ic <= n_steps_c; ++ic) {
        const float c1 = a_low + sc.step(1) * static_cast<float>(ic - 1), c2 = c1 + sc.step(1);
        if (!(a2 >= ta || c2 >= first_d)) continue;
        const float v1 = ts.fv * a1 * a1 * c1;
        if (v1 > sc.vol_max || v1 > sc.vol_high) break;
        if (ts.fv * a2 * a2 * c2 < sc.vol_low) continue;
        sc.lmax5 = static_cast<int>(c2 / sc.d_obs(5));
        sc.lmax_n = static_cast<int>(c2 / sc.d_obs(sc.n_search));
        sc.lmax_all = sc.n_lines > jcount.n_fom ? static_cast<int>(c2 / sc.d_obs(sc.n_lines)) : sc.lmax_n;
        tedhkl(qha, qla, iq_of(sc.q_scale, c1), iq_of(sc.q_scale, c2), isys, 1);
        if (baf.n_unindexed(1) >= sc.unindexed_limit) continue;
        if (detail::count_lines_from_six()) continue;
        ++ts.counts[0];
        ts.halve(a1, c1, 2);
      }
    }
  } catch (const detail::solutions_full_stop&) {
    return search_status::solutions_full;
  }
  detail::write_level_counters(ts.counts);
  return search_status::done;
}

}  // namespace dikhot
