// Successive dichotomy on the monoclinic parameters A = a sin(beta), B = b,
// C = c sin(beta) and beta, and its reflection tests.
#include <array>
#include <cmath>

#include "dikhot_internal.h"
#include "fortio.h"
#include "windows_module.h"

namespace dikhot {

using detail::add_first_phase;
using detail::add_second_phase;
using detail::held_int;
using detail::held_long;
using detail::iq_of;

// Finds monoclinic cells by testing boxes of A, B, C and beta against the observed lines and
// halving the boxes that pass. monoc1 walks the level 1 grid, sets the index limits in
// search_common and calls modhkl; halve then calls itself down to level 7, testing with modhkl1.
// Both tests take their Q limits from mono_q_range, which reads the box prepared here. At level 7
// trial hands the centre to affpar, and cell_cur with beta_prev remembers the last kept cell.
// Angles are in radians, and the signs assume beta between 90 and 180 degrees.
mono_box make_mono_box(float a_lo, float a_hi, float b_lo, float b_hi, float c_lo, float c_hi, float beta_lo,
                       float beta_hi) {
  const float s = search_common.q_scale;
  const float cl = std::cos(beta_lo), ch = std::cos(beta_hi);
  // The cross terms held as Q is: limits of a job far outside the usual
  // ranges (a beta range past 180 deg., tiny A or C) put them beyond every int.
  mono_box b;
  // A longer edge gives a smaller Q, so each lower Q limit comes from the upper edge limit.
  b.ia_lo = iq_of(s, a_hi);
  b.ia_hi = iq_of(s, a_lo);
  b.ic_lo = iq_of(s, c_hi);
  b.ic_hi = iq_of(s, c_lo);
  // The cosine is zero or negative here and falls as beta grows: beta_lo with the longest edges
  // gives the weakest cross term, beta_hi with the shortest the strongest.
  b.ix_lo = held_int(2.0f * s * cl / (c_hi * a_hi));
  b.ix_hi = held_int(2.0f * s * ch / (c_lo * a_lo));
  b.ib_lo = iq_of(s, b_hi);
  b.ib_hi = iq_of(s, b_lo);
  // The p terms leave the cosine out, because mono_q_range pairs a corner with either cosine. The
  // name gives the A limit, then the C limit: p_lohi goes with a_lo and c_hi.
  b.p_lohi = held_int(2.0f * s / (c_hi * a_lo));
  b.p_hilo = held_int(2.0f * s / (a_hi * c_lo));
  b.cos_lo = cl;
  b.cos_hi = ch;
  b.a_lo = a_lo;
  b.a_hi = a_hi;
  b.c_lo = c_lo;
  b.c_hi = c_hi;
  b.p_hihi = held_int(2.0f * s / (c_hi * a_hi));
  b.p_lolo = held_int(2.0f * s / (c_lo * a_lo));
  return b;
}

void mono_q_range(const mono_box& b, int h, int k, int l, long long& q_min, long long& q_max) {
  const long long kmin = static_cast<long long>(k) * k * b.ib_lo, kmax = static_cast<long long>(k) * k * b.ib_hi;
  const long long h2 = static_cast<long long>(h) * h, l2 = static_cast<long long>(l) * l, hl = static_cast<long long>(h) * l;
  // The cross term adds to Q here, so one corner of the box gives each limit. Taking h l = 0 in
  // this branch also keeps the divisions by h and l further down away from zero.
  if (hl >= 0) {
    q_min = h2 * b.ia_lo + kmin + l2 * b.ic_lo - b.ix_lo * hl;
    q_max = h2 * b.ia_hi + kmax + l2 * b.ic_hi - b.ix_hi * hl;
    return;
  }
  // h l < 0: the extremes lie on the corners or the edges of the (A, C) box.
  const float fh = static_cast<float>(h), fl = static_cast<float>(l);
  const float s = search_common.q_scale;
  auto corner = [&](long long kk, long long ia, long long ic, float cosb, int p) {
    const float t = static_cast<float>(kk + h2 * ia + l2 * ic) - cosb * static_cast<float>(p) * fh * fl;
    return static_cast<long long>(t);
  };
  // The cross term now lowers Q, so the minima use cos_hi, the most negative cosine, and the
  // maxima cos_lo.
  auto kmin_hihi = [&] { return corner(kmin, b.ia_lo, b.ic_lo, b.cos_hi, b.p_hihi); };
  auto kmin_hilo = [&] { return corner(kmin, b.ia_lo, b.ic_hi, b.cos_hi, b.p_hilo); };
  auto kmin_lohi = [&] { return corner(kmin, b.ia_hi, b.ic_lo, b.cos_hi, b.p_lohi); };
  auto kmax_lolo = [&] { return corner(kmax, b.ia_hi, b.ic_hi, b.cos_lo, b.p_lolo); };
  auto kmax_hilo = [&] { return corner(kmax, b.ia_lo, b.ic_hi, b.cos_lo, b.p_hilo); };
  auto kmax_lohi = [&] { return corner(kmax, b.ia_hi, b.ic_lo, b.cos_lo, b.p_lohi); };
  const float sin2 = 1.0f - b.cos_hi * b.cos_hi;
  // At fixed C, Q is a parabola in 1 / A whose lowest value is sin2 * l * l / (C * C), smallest at
  // c_hi. emin_a exchanges the roles of A and C.
  auto emin_c = [&] {
    const float r = fl / b.c_hi;
    return held_long(sin2 * r * r * s + static_cast<float>(kmin));
  };
  auto emin_a = [&] {
    const float r = fh / b.a_hi;
    return held_long(sin2 * r * r * s + static_cast<float>(kmin));
  };
  // Compares the two A corners at C = c_lo. Dividing their difference in Q by 1 / a_hi - 1 / a_lo,
  // which is negative, turns the inequality round and gives this test.
  auto rule_x = [&] {
    return 1.0f / b.a_hi + 1.0f / b.a_lo < 2.0f * fl * b.cos_lo / (fh * b.c_lo) ? kmax_hilo() : kmax_lolo();
  };
  auto rule_y = [&] {
    return 1.0f / b.c_hi + 1.0f / b.c_lo < 2.0f * fh * b.cos_lo / (fl * b.a_lo) ? kmax_lohi() : kmax_lolo();
  };
  // Each t is the cosine that puts the parabola's lowest point on a corner. With h = 1, l = -2,
  // c_hi = 4 and A from 9 to 10, t1 = -0.222 and t2 = -0.2; for cos_hi = -0.21 the lowest point is
  // at A = 4 / 0.42 = 9.52, inside the box, so emin_c applies.
  const float t1 = fh * b.c_hi / (fl * b.a_lo), t2 = fh * b.c_hi / (fl * b.a_hi);
  const float t3 = fh * b.c_lo / (fl * b.a_lo), t4 = fh * b.c_lo / (fl * b.a_hi);
  const float t5 = fl * b.a_hi / (fh * b.c_lo), t6 = fl * b.a_hi / (fh * b.c_hi);
  const float t7 = fl * b.a_lo / (fh * b.c_lo), t8 = fl * b.a_lo / (fh * b.c_hi);
  const float c = b.cos_hi;
  // These ranges can overlap, so the order of the tests decides which rule is used.
  if (t1 <= c && c <= t2) {
    q_min = emin_c(), q_max = rule_x();
  } else if (t3 <= c && c <= t4) {
    q_min = kmin_hihi(), q_max = rule_x();
  } else if (t5 <= c && c <= t6) {
    q_min = emin_a(), q_max = rule_y();
  } else if (t7 <= c && c <= t8) {
    q_min = kmin_hihi(), q_max = rule_y();
  } else if (b.cos_lo < t5) {
    q_min = kmin_hilo(), q_max = kmax_lohi();
  } else if (b.cos_lo > t8 && c < t1) {
    q_min = kmin_lohi(), q_max = rule_x();
  } else if (b.cos_lo > t8 && c > t2 && c < t5) {
    q_min = kmin_hilo(), q_max = kmax_lolo();
  } else if (b.cos_lo > t8 && c > t2 && c > t6) {
    q_min = kmin_hihi(), q_max = rule_x();
  } else {
    q_min = kmin_hilo(), q_max = kmax_lohi();
  }
}

void modhkl(const mono_box& b, int level) {
  const auto& sc = search_common;
  detail::clear_level(level);
  auto pass = [&](int hmax, int kmax, int lmax, int gate_line, bool first) {
    const long long gq = sc.iq_obs(gate_line), ge = sc.iq_err(gate_line);
    for (int h = 0; h <= hmax; ++h)
      for (int k = 0; k <= kmax; ++k)
        for (int l = h == 0 ? 0 : -lmax; l <= lmax; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          long long qmin, qmax;
          mono_q_range(b, h, k, l, qmin, qmax);
          // For l < 0, Q can fall again as l rises towards zero, so only this reflection is
          // dropped and the loop goes on.
          if (qmin - ge > gq) {
            if (l >= 0) break;  // h l >= 0: Q only grows with l
            continue;
          }
          if (first) {
            if (sc.iq_obs(1) <= qmax + sc.iq_err(1)) add_first_phase(qmin, qmax, h, k, l, level);
          } else if (detail::second_phase_gate(qmax)) {
            add_second_phase(qmin, qmax, h, k, l, level);
          }
        }
  };
  pass(sc.hmax5, sc.kmax5, sc.lmax5, 5, true);
  if (detail::count_first_five(level)) return;
  pass(sc.hmax_n, sc.kmax_n, sc.lmax_n, sc.n_search, false);
}

// The reflections come from retest_level, so the index limits set for level 1 are not needed here.
void modhkl1(const mono_box& b, int level) {
  detail::retest_level(level, [&](const hkl_t& c, long long& lo, long long& hi) { mono_q_range(b, c.h, c.k, c.l, lo, hi); });
}

namespace {

// Index limits of an edge of a level-1 box (the smallest multiple of the line's
// d that the edge does not exceed).
void mono_limits(float x_hi, int& m5, int& mn, int& mall) {
  const auto& sc = search_common;
  m5 = 11;
  for (int m = 1; m <= 10; ++m)
    if (x_hi / static_cast<float>(m) <= sc.d_obs(5)) {
      m5 = m;
      break;
    }
  // Starting at m5 relies on d_obs not rising with the line number.
  auto from5 = [&](float d) {
    for (int m = m5; m <= 20; ++m)
      if (x_hi / static_cast<float>(m) <= d) return m;
    return 21;
  };
  mn = from5(sc.d_obs(sc.n_search));
  mall = sc.n_lines > jcount.n_fom ? from5(sc.d_obs(sc.n_lines)) : mn;
}

struct mono_search {
  float beta_step1 = 0;
  float beta_prev = 3.0f;  // memory: beta of the last accepted trial (radians)
  std::array<int, 7> counts{};

  // Compares the lower corner of a box with the last kept cell, and all four parameters must be
  // close. The beta tolerance of 0.009 radian is about 0.52 degree.
  bool near_memory(float a, float b, float c, float beta) const {
    const auto& sc = search_common;
    return std::fabs(a - sc.cell_cur(1)) < 0.1f && std::fabs(b - sc.cell_cur(2)) < 0.1f &&
           std::fabs(c - sc.cell_cur(3)) < 0.1f && std::fabs(beta - beta_prev) < 0.009f;
  }
  static bool covered(float a_hi, float b_hi, float c_hi) {
    return mono.full_range == 0 && a_hi <= mono.a_done && b_hi <= mono.b_done && c_hi <= mono.c_done;
  }
  // Counts only the boxes that pass both tests; level must lie in 1 to 7, the size of counts.
  bool passes(int level) {
    if (baf.n_unindexed(level) >= search_common.unindexed_limit) return false;
    if (detail::pair_test(level, jcount.n_fom)) return false;
    ++counts[static_cast<std::size_t>(level - 1)];
    return true;
  }

  // Cuts a box into two along each of four parameters, 16 parts in all. The parts fill it exactly
  // only if step(level) is half the step of the level above.
  void halve(float pbeta, float pa, float pb, float pc, int level) {
    auto& sc = search_common;
    const float s = sc.step(level);
    // The 5 degrees of level 1 become 2.5 at level 2 and 5 / 64 = 0.078 at level 7.
    const float bs = beta_step1 / static_cast<float>(1 << (level - 1));
    for (int kb = 0; kb < 2; ++kb) {
      const float beta_lo = pbeta + bs * static_cast<float>(kb), beta_hi = beta_lo + bs;
      const float sin_lo = std::sin(beta_lo), sin_hi = std::sin(beta_hi);
      for (int ka = 0; ka < 2; ++ka) {
        const float a_lo = pa + s * static_cast<float>(ka), a_hi = a_lo + s;
        if (level == 2 && a_lo / sin_lo >= mono.a_top) break;
        for (int kk = 0; kk < 2; ++kk) {
          const float b_lo = pb + s * static_cast<float>(kk), b_hi = b_lo + s;
          for (int kc = 0; kc < 2; ++kc) {
            const float c_lo = pc + s * static_cast<float>(kc), c_hi = c_lo + s;
            // Exchanging a and c describes the same lattice, so boxes with C wholly above A are
            // left out.
            if (c_lo >= a_hi) break;
            if (near_memory(a_lo, b_lo, c_lo, beta_lo)) continue;
            // The volume is A B C / sin(beta), so A = 10, B = 5, C = 8 at 120 degrees gives 400 /
            // 0.866 = 462. This lowest volume grows with C and ends the loop; a box still too
            // small is only skipped.
            if (a_lo * b_lo * c_lo / sin_lo > sc.vol_high) break;
            if (covered(a_hi, b_hi, c_hi)) continue;
            if (a_hi * b_hi * c_hi / sin_hi < sc.vol_low) continue;
            modhkl1(make_mono_box(a_lo, a_hi, b_lo, b_hi, c_lo, c_hi, beta_lo, beta_hi), level);
            if (!passes(level)) continue;
            if (level < 7)
              halve(beta_lo, a_lo, b_lo, c_lo, level + 1);
            else
              trial(beta_lo, a_lo, b_lo, c_lo);
          }
        }
      }
    }
  }

  // The old memory is set aside first, because cell_cur is overwritten before affpar has judged
  // the trial.
  void trial(float beta_lo, float a_lo, float b_lo, float c_lo) {
    auto& sc = search_common;
    const float ka = sc.cell_cur(1), kb = sc.cell_cur(2), kc = sc.cell_cur(3), kbeta = beta_prev;
    const float h = sc.step(7) / 2.0f;
    sc.cell_cur(1) = a_lo + h;
    sc.cell_cur(2) = b_lo + h;
    sc.cell_cur(3) = c_lo + h;
    beta_prev = beta_lo + beta_step1 / 64.0f / 2.0f;
    sc.cell_cur(4) = beta_prev * sc.rad_to_deg;
    if (!affpar(monoclinic, 4)) throw detail::solutions_full_stop{};
    // A figure of -1000 marks a trial that is not kept. Without the restore, near_memory would
    // skip the boxes around it.
    if (baf.fom_m == -1000.0f) {
      sc.cell_cur(1) = ka, sc.cell_cur(2) = kb, sc.cell_cur(3) = kc;
      beta_prev = kbeta;
    } else {
      // The memory must hold A and C, since near_memory compares it with box limits in that form.
      const float sb = std::sin(beta_prev);
      sc.cell_cur(1) *= sb;
      sc.cell_cur(3) *= sb;
      detail::write_separator();
    }
  }
};

}  // namespace

// Each n counts the steps after the first, so n_a = 3 tries four intervals of A.
search_status monoc1(float a_start, int n_a, int n_b, float c_start, int n_c, float beta_max, float beta_min,
                     float b_start) {
  if (detail::refuse_short_list("MONOCLINIC SEARCH", min_lines_search)) return search_status::too_few_lines;
  auto& sc = search_common;
  mono_search ms;
  ms.beta_step1 = 5.0f * sc.deg_to_rad;
  sc.cell_cur(1) = sc.cell_cur(2) = sc.cell_cur(3) = 100.0f;
  const float s1 = sc.step(1);
  try {
    const int n_beta = static_cast<int>((beta_max - beta_min) / ms.beta_step1);
    for (int j = 0; j <= n_beta; ++j) {
      const float beta_lo = beta_min + static_cast<float>(j) * ms.beta_step1;
      // From 90 to 105 degrees the quotient is 3, and j = 3 would start at 105, so the loop stops.
      // From 90 to 107 it is also 3, and the last range runs from 105 to 110.
      if (beta_lo >= beta_max - 1.0e-12f) break;
      const float beta_hi = beta_lo + ms.beta_step1;
      fortio::write(sc.unit_out, "(1x,2x,'ANGLE RANGE SCANNED :',2x,'BETA MIN=',f7.3,' Deg.  BETA MAX=',f7.3,' Deg.')",
                    beta_lo * sc.rad_to_deg, beta_hi * sc.rad_to_deg);
      windows_module::write_texte_format_4(beta_lo * sc.rad_to_deg, beta_hi * sc.rad_to_deg);
      const float sin_lo = std::sin(beta_lo), sin_hi = std::sin(beta_hi);
      for (int i = 0; i <= n_a; ++i) {
        const float a_lo = a_start + static_cast<float>(i) * s1;
        if (a_lo / sin_lo >= mono.a_top) break;
        const float a_hi = a_lo + s1;
        // modhkl reads these shared limits, so each edge must set its own before the call.
        mono_limits(a_hi, sc.hmax5, sc.hmax_n, sc.hmax_all);
        for (int k = 0; k <= n_b; ++k) {
          const float b_lo = b_start + static_cast<float>(k) * s1, b_hi = b_lo + s1;
          // A later k has a longer b that may reach a_min, so this skips one step and does not end
          // the loop.
          if (!(a_hi / sin_hi >= amaxdd.a_min || b_hi >= amaxdd.a_min)) continue;
          mono_limits(b_hi, sc.kmax5, sc.kmax_n, sc.kmax_all);
          for (int m = 0; m <= n_c; ++m) {
            const float c_lo = c_start + static_cast<float>(m) * s1;
            if (c_lo >= a_hi) break;
            if (ms.near_memory(a_lo, b_lo, c_lo, beta_lo)) continue;
            const float c_hi = c_lo + s1;
            if (mono_search::covered(a_hi, b_hi, c_hi)) continue;
            const float v_lo = a_lo * b_lo * c_lo / sin_lo;
            if (v_lo > sc.vol_max || v_lo > sc.vol_high) break;
            if (a_hi * b_hi * c_hi / sin_hi < sc.vol_low) continue;
            mono_limits(c_hi, sc.lmax5, sc.lmax_n, sc.lmax_all);
            modhkl(make_mono_box(a_lo, a_hi, b_lo, b_hi, c_lo, c_hi, beta_lo, beta_hi), 1);
            if (baf.n_unindexed(1) >= sc.unindexed_limit) continue;
            if (detail::count_lines_from_six()) continue;
            if (!ms.passes(1)) continue;
            ms.halve(beta_lo, a_lo, b_lo, c_lo, 2);
          }
        }
      }
    }
  } catch (const detail::solutions_full_stop&) {
    // A full solution list ends the search from any depth, without the level counters.
    return search_status::solutions_full;
  }
  detail::write_level_counters(ms.counts);
  return search_status::done;
}

}  // namespace dikhot
