// Successive dichotomy on the orthorhombic edges a >= b >= c.
#include <array>

#include "dikhot_internal.h"

namespace dikhot {

using detail::add_first_phase;
using detail::add_second_phase;
using detail::iq_of;

// Finds orthorhombic cells by testing boxes of a, b and c against the observed lines and halving
// those that pass. orthor walks the level 1 grid, stores index limits in search_common and calls
// ordhkl, which loops over h, k and l. ortho_search::halve then cuts a passing box into eight and
// tests the parts with ordhkl1, down to level 7, where candidate hands the centre to affpar. Q
// limits are passed high first, and the high one belongs to the shorter edge. cell_cur holds the
// last kept cell, whose neighbourhood halve skips.
void ordhkl(int q_hi_a, int q_lo_a, int q_hi_b, int q_lo_b, int q_hi_c, int q_lo_c, int level) {
  const auto& sc = search_common;
  detail::clear_level(level);
  const long long ha = q_hi_a, la = q_lo_a, hb = q_hi_b, lb = q_lo_b, hc = q_hi_c, lc = q_lo_c;
  auto pass = [&](int hmax, int kmax, int lmax, int gate_line, bool first) {
    const long long gq = sc.iq_obs(gate_line), ge = sc.iq_err(gate_line);
    for (int h = 0; h <= hmax; ++h)
      for (int k = 0; k <= kmax; ++k) {
        // Q is already past the gate line at l = 0, and a larger k only raises it.
        if (la * h * h + lb * k * k - ge > gq) break;
        for (int l = 0; l <= lmax; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          const long long lo = la * h * h + lb * k * k + lc * l * l;
          const long long hi = ha * h * h + hb * k * k + hc * l * l;
          if (lo - ge > gq) break;
          if (first) {
            if (sc.iq_obs(1) > hi + sc.iq_err(1)) continue;
            add_first_phase(lo, hi, h, k, l, level);
          } else {
            if (!detail::second_phase_gate(hi)) continue;
            add_second_phase(lo, hi, h, k, l, level);
          }
        }
      }
  };
  pass(sc.hmax5, sc.kmax5, sc.lmax5, 5, true);
  // A true result saves the longer loop up to line n_search. The second pass adds to the same
  // level, which is not cleared in between.
  if (detail::count_first_five(level)) return;
  pass(sc.hmax_n, sc.kmax_n, sc.lmax_n, sc.n_search, false);
}

void ordhkl1(int q_hi_a, int q_lo_a, int q_hi_b, int q_lo_b, int q_hi_c, int q_lo_c, int level) {
  const long long ha = q_hi_a, la = q_lo_a, hb = q_hi_b, lb = q_lo_b, hc = q_hi_c, lc = q_lo_c;
  detail::retest_level(level, [&](const hkl_t& c, long long& lo, long long& hi) {
    const long long h2 = c.h * c.h, k2 = c.k * c.k, l2 = c.l * c.l;
    lo = la * h2 + lb * k2 + lc * l2;
    hi = ha * h2 + hb * k2 + hc * l2;
  });
}

namespace {

struct ortho_search {
  std::array<int, 7> counts{};

  void halve(float pa, float pb, float pc, int level) {
    auto& sc = search_common;
    const float s = sc.step(level);
    for (int ka = 1; ka <= 2; ++ka) {
      const float a = pa + s * static_cast<float>(ka - 1);
      const int qha = iq_of(sc.q_scale, a), qla = iq_of(sc.q_scale, a + s);
      for (int kb = 1; kb <= 2; ++kb) {
        const float b = pb + s * static_cast<float>(kb - 1);
        // Boxes of level 1 may overlap the order a >= b, so it is checked again once, at this
        // level: a part goes when its smallest b exceeds its largest a.
        if (level == 5 && b > a + sc.step(5)) break;
        const int qhb = iq_of(sc.q_scale, b), qlb = iq_of(sc.q_scale, b + s);
        for (int kc = 1; kc <= 2; ++kc) {
          const float c = pc + s * static_cast<float>(kc - 1);
          if (level == 5 && c > b + sc.step(5)) break;
          if (std::fabs(a - sc.cell_cur(1)) < 0.25f && std::fabs(b - sc.cell_cur(2)) < 0.25f &&
              std::fabs(c - sc.cell_cur(3)) < 0.25f)
            continue;
          // The smallest volume grows with c, so too large a value ends the loop, while a largest
          // volume below vol_low may still be made up by the next c.
          if (a * b * c > sc.vol_high) break;
          if ((a + s) * (b + s) * (c + s) < sc.vol_low) continue;
          ordhkl1(qha, qla, qhb, qlb, iq_of(sc.q_scale, c), iq_of(sc.q_scale, c + s), level);
          if (baf.n_unindexed(level) >= sc.unindexed_limit) continue;
          ++counts[static_cast<std::size_t>(level - 1)];
          if (level < 7)
            halve(a, b, c, level + 1);
          else
            candidate(a, b, c);
        }
      }
    }
  }

  // Tries the centre of a level 7 box. A false result from affpar leaves the whole recursion by
  // the exception that orthor catches.
  void candidate(float a, float b, float c) {
    auto& sc = search_common;
    const float pa = sc.cell_cur(1), pb = sc.cell_cur(2), pc = sc.cell_cur(3);
    const float h = 0.5f * sc.step(7);
    sc.cell_cur(1) = a + h;
    sc.cell_cur(2) = b + h;
    sc.cell_cur(3) = c + h;
    if (!affpar(orthorhombic, 3)) throw detail::solutions_full_stop{};
    // A trial that is not kept must not stay in cell_cur, or halve would skip the boxes within
    // 0.25 of it.
    if (baf.fom_m == -1000.0f) {
      sc.cell_cur(1) = pa;
      sc.cell_cur(2) = pb;
      sc.cell_cur(3) = pc;
    } else {
      detail::write_separator();
    }
  }
};

// Truncates because no reflection with index h has d above a / h. For x2 = 8.4 and a fifth line at
// 3.0 the quotient 2.8 gives 2, as h = 3 reaches only d = 2.8.
void edge_limits(float x2, int& m5, int& mn, int& mall) {
  const auto& sc = search_common;
  m5 = static_cast<int>(x2 / sc.d_obs(5));
  mn = static_cast<int>(x2 / sc.d_obs(sc.n_search));
  mall = sc.n_lines > jcount.n_fom ? static_cast<int>(x2 / sc.d_obs(sc.n_lines)) : mn;
}

}  // namespace

search_status orthor(float a_low, float b_low, float c_low, int n_steps_a, int n_steps_b, int n_steps_c) {
  if (detail::refuse_short_list("ORTHORHOMBIC SEARCH", min_lines_search)) return search_status::too_few_lines;
  auto& sc = search_common;
  ortho_search os;
  // Far above usual edges, so the closeness test in halve matches nothing until a cell is kept.
  sc.cell_cur(1) = sc.cell_cur(2) = sc.cell_cur(3) = 1000.0f;
  const float s1 = sc.step(1);
  try {
    for (int ia = 1; ia <= n_steps_a; ++ia) {
      const float a1 = a_low + s1 * static_cast<float>(ia - 1), a2 = a1 + s1;
      // Uses the upper end of the interval, so the limits hold for every edge in it; ordhkl reads
      // them from search_common.
      edge_limits(a2, sc.hmax5, sc.hmax_n, sc.hmax_all);
      const int qha = iq_of(sc.q_scale, a1), qla = iq_of(sc.q_scale, a2);
      for (int ib = 1; ib <= n_steps_b; ++ib) {
        const float b1 = b_low + s1 * static_cast<float>(ib - 1), b2 = b1 + s1;
        if (b1 > a2) break;
        edge_limits(b2, sc.kmax5, sc.kmax_n, sc.kmax_all);
        const int qhb = iq_of(sc.q_scale, b1), qlb = iq_of(sc.q_scale, b2);
        for (int ic = 1; ic <= n_steps_c; ++ic) {
          const float c1 = c_low + s1 * static_cast<float>(ic - 1), c2 = c1 + s1;
          if (c1 > b2) break;
          const float v1 = a1 * b1 * c1;
          if (v1 > sc.vol_max || v1 > sc.vol_high) break;
          if (a2 * b2 * c2 < sc.vol_low) continue;
          edge_limits(c2, sc.lmax5, sc.lmax_n, sc.lmax_all);
          ordhkl(qha, qla, qhb, qlb, iq_of(sc.q_scale, c1), iq_of(sc.q_scale, c2), 1);
          if (baf.n_unindexed(1) >= sc.unindexed_limit) continue;
          // Called only for level 1 boxes, after the cheaper look at the unindexed count.
          if (detail::count_lines_from_six()) continue;
          ++os.counts[0];
          os.halve(a1, b1, c1, 2);
        }
      }
    }
  } catch (const detail::solutions_full_stop&) {
    return search_status::solutions_full;
  }
  detail::write_level_counters(os.counts);
  return search_status::done;
}

}  // namespace dikhot
