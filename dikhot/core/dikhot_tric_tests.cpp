// The geometric tests of the triclinic search: the volume window of a box of
// quadratic-form coefficients and the zone relations that give intervals of
// the cross coefficient D; and the diagnostic box tests.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "dikhot_internal.h"

namespace dikhot {

relspe_inputs relspe_in;

namespace {

// The determinant of the reciprocal metric, 1/V^2.
inline float delta(float a, float b, float c, float d, float e, float f) {
  return (4.0f * a * b * c + d * e * f - a * e * e - b * f * f - c * d * d) / 4.0f;
}

// The window's decision on the two determinants of a box: the largest one
// (over 0 or less, out) and the smallest one, raised to 1.0E-7.
inline bool dmax_passes(float dmax) {
  return dmax > 0.0f && 1.0f / dmax <= vmax.v2_high && std::sqrt(1.0f / dmax) <= 1.02f * std::sqrt(vmax.v2_max);
}
inline bool dmin_passes(float dmin) { return 1.0f / std::max(dmin, 1.0e-7f) >= vmax.v2_low; }

inline float from_bits(std::uint32_t u) { return std::bit_cast<float>(u); }

// Both decisions are monotone in their determinant (a reciprocal and a square
// root, each correctly rounded), so for the current window the largest
// determinant passes exactly from one float up and the smallest exactly up to
// one float: a box passes when one corner or edge value reaches the first and
// one corner value stays below the second, whatever the others are.
struct window_cut {
  float v2_high = 0, v2_low = 0, v2_max = 0;
  bool made = false;
  bool dmax_any = false, dmin_any = false;
  float dmax_from = 0, dmin_to = 0;

  void update() {
    if (made && vmax.v2_high == v2_high && vmax.v2_low == v2_low && vmax.v2_max == v2_max) return;
    made = true;
    v2_high = vmax.v2_high, v2_low = vmax.v2_low, v2_max = vmax.v2_max;
    constexpr std::uint32_t inf_bits = 0x7f800000u;
    // Positive floats are ordered as their bit patterns (1: the smallest).
    dmax_any = dmax_passes(from_bits(inf_bits));
    if (dmax_any) {
      std::uint32_t lo = 1, hi = inf_bits;  // the first passing pattern lies in [lo, hi]
      if (dmax_passes(from_bits(lo))) hi = lo;
      while (hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        (dmax_passes(from_bits(mid)) ? hi : lo) = mid;
      }
      dmax_from = from_bits(hi);
    }
    const std::uint32_t floor_bits = std::bit_cast<std::uint32_t>(1.0e-7f);
    dmin_any = dmin_passes(1.0e-7f);
    if (dmin_any) {
      std::uint32_t lo = floor_bits, hi = inf_bits;  // the last passing pattern lies in [lo, hi]
      if (dmin_passes(from_bits(hi))) lo = hi;
      while (hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        (dmin_passes(from_bits(mid)) ? lo : hi) = mid;
      }
      dmin_to = from_bits(lo);
    }
  }
};

window_cut cut;

// Bounds small enough that no determinant, edge point or product overflows,
// so that every value is a number.
inline bool tame(std::initializer_list<float> xs) {
  for (float x : xs)
    if (!(std::fabs(x) <= 1.0e6f)) return false;
  return true;
}

}  // namespace

void volume(float a1, float b1, float c1, float d1, float e1, float f1, float a2, float b2, float c2, float d2,
            float e2, float f2) {
  const float em = std::min(std::fabs(e1), std::fabs(e2)), e_big = std::max(std::fabs(e1), std::fabs(e2));
  if (!(f2 * f2 < 4.0f * a1 * c1 && d2 * d2 < 4.0f * a1 * b1 && e_big * e_big < 4.0f * b1 * c1)) {
    const float dmax = (f2 * e_big * d2 + 4.0f * a2 * b2 * c2 - em * em * a1 - f1 * f1 * b1 - d1 * d1 * c1) / 4.0f;
    const float dmin = (em * d1 * f1 + 4.0f * a1 * b1 * c1 - e_big * e_big * a2 - f2 * f2 * b2 - d2 * d2 * c2) / 4.0f;
    vmax.box_out = dmax_passes(dmax) && dmin_passes(dmin) ? 0 : -1;
    return;
  }
  const float ds[2] = {d1, d2}, es[2] = {e1, e2}, fs[2] = {f1, f2};
  // The values of the smallest determinant: the corners at A1, B1, C1; fn
  // returns true to stop.
  auto low_values = [&](auto&& fn) {
    for (int n = 0; n < 8; ++n)
      if (fn(delta(a1, b1, c1, ds[n >> 2], es[(n >> 1) & 1], fs[n & 1]))) return;
  };
  // The values of the largest: the corners at A2, B2, C2, then the interior
  // maxima along the edges.
  auto high_values = [&](auto&& fn) {
    for (int n = 0; n < 8; ++n)
      if (fn(delta(a2, b2, c2, ds[n >> 2], es[(n >> 1) & 1], fs[n & 1]))) return;
    for (int n = 0; n < 4; ++n) {
      const float e = es[n >> 1], f = fs[n & 1], ds_ = e * f / (2.0f * c2);
      if (ds_ >= d1 && ds_ <= d2 && fn(delta(a2, b2, c2, ds_, e, f))) return;
    }
    for (int n = 0; n < 4; ++n) {
      const float d = ds[n >> 1], f = fs[n & 1], es_ = d * f / (2.0f * a2);
      if (es_ >= e1 && es_ <= e2 && fn(delta(a2, b2, c2, d, es_, f))) return;
    }
    for (int n = 0; n < 4; ++n) {
      const float d = ds[n >> 1], e = es[n & 1], fs_ = d * e / (2.0f * b2);
      if (fs_ >= f1 && fs_ <= f2 && fn(delta(a2, b2, c2, d, e, fs_))) return;
    }
  };
  if (!tame({a1, b1, c1, d1, e1, f1, a2, b2, c2, d2, e2, f2})) {
    float dmax = 0.0f, dmin = delta(a1, b1, c1, d1, e1, f1);
    high_values([&](float v) { return dmax = std::max(dmax, v), false; });
    low_values([&](float v) { return dmin = std::min(dmin, v), false; });
    vmax.box_out = dmax_passes(dmax) && dmin_passes(dmin) ? 0 : -1;
    return;
  }
  // Every value is a number: the values are asked only until the decision is
  // known, first the corner most likely to hold the smallest determinant (the
  // cross terms largest in size), then the one most likely to hold the
  // largest (the smallest in size).
  cut.update();
  vmax.box_out = -1;
  if (!cut.dmax_any || !cut.dmin_any) return;
  const int dl = std::fabs(d2) > std::fabs(d1), el = std::fabs(e2) > std::fabs(e1), fl = std::fabs(f2) > std::fabs(f1);
  bool low = delta(a1, b1, c1, ds[dl], es[el], fs[fl]) <= cut.dmin_to;
  if (!low) low_values([&](float v) { return low = v <= cut.dmin_to; });
  if (!low) return;
  bool high = delta(a2, b2, c2, ds[1 - dl], es[1 - el], fs[1 - fl]) >= cut.dmax_from;
  if (!high) high_values([&](float v) { return high = v >= cut.dmax_from; });
  if (high) vmax.box_out = 0;
}

void relspe() {
  const auto& sc = search_common;
  const auto& in = relspe_in;
  const float wa = amaxdd.a_max - in.a_lo, wb = in.b_hi - in.b_lo;
  const int ns = sc.n_search;
  for (int h = 1; h <= 4; ++h)
    for (int k = 1; k <= 4; ++k) {
      if (h + k > 6) continue;
      const float fh = static_cast<float>(h), fk = static_cast<float>(k);
      const float q0 = in.a_mid * fh * fh + in.b_mid * fk * fk;
      const float t0 = wa * fh * fh + wb * fk * fk;
      int j = 0;
      for (int n = 1; n <= ns - 1; ++n)
        if (sc.q_obs(n) - sc.q_err(n) < q0 && q0 < sc.q_obs(n) + sc.q_err(n)) {
          j = n;
          break;
        }
      if (j == 0) continue;
      int i = j + 1;
      while (j >= 1 && i <= ns) {
        const float s = 2.0f * q0 - sc.q_obs(j);
        if (std::fabs(s - sc.q_obs(i)) < t0 + sc.q_err(j) + sc.q_err(i) && (j >= 5 || h + k <= 3)) {
          // A relation: lines j and i are Q(h, k, 0) and Q(h, -k, 0).
          const float d0 = (sc.q_obs(i) - sc.q_obs(j)) / (2.0f * fh * fk);
          const float e = (sc.q_err(j) + sc.q_err(i)) / 2.0f;
          const float lo = std::max(d0 - e, 0.0f), hi = d0 + e;
          const float dm = (lo + hi) / 2.0f;
          float cmax = sc.q_obs(ns);
          int missed = 0;
          for (int m = 1; m <= ns; ++m) {
            bool indexed = false;
            for (int hh = 0; hh <= sc.hmax_n && !indexed; ++hh)
              for (int kk = -sc.kmax_n; kk <= sc.kmax_n && !indexed; ++kk) {
                if (std::abs(kk) + hh > 6) continue;
                const float fhh = static_cast<float>(hh), fkk = static_cast<float>(kk);
                indexed = std::fabs(dm * fhh * fkk + in.b_mid * fkk * fkk + in.a_mid * fhh * fhh - sc.q_obs(m)) <
                          (hi - lo) * fhh * fkk / 2.0f + sc.q_err(m) + wa * fhh * fhh / 2.0f + wb * fkk * fkk / 2.0f;
              }
            if (!indexed && ++missed == 2) {
              cmax = sc.q_obs(m);
              break;
            }
          }
          iidd.d_cand_lo.resize(static_cast<std::size_t>(iidd.n_d_cand) + 1);
          iidd.d_cand_hi.resize(static_cast<std::size_t>(iidd.n_d_cand) + 1);
          iidd.d_cand_cmax.resize(static_cast<std::size_t>(iidd.n_d_cand) + 1);
          ++iidd.n_d_cand;
          iidd.lo(iidd.n_d_cand) = lo;
          iidd.hi(iidd.n_d_cand) = hi;
          iidd.cmax(iidd.n_d_cand) = cmax;
          iidd.d_active = 0;
          --j;
        } else if (s < sc.q_obs(i)) {
          --j;
        } else {
          ++i;
        }
      }
    }
}

int test_monoc(float a, float b, float c, float beta, int level) {
  const float dr = search_common.deg_to_rad;
  const float w = 0.4f / static_cast<float>(1 << (level - 1));
  const float wb = 5.0f * dr / static_cast<float>(1 << (level - 1));
  const float rb = 99.765f * dr;
  const float ref[4] = {15.587f * std::sin(rb), 3.798f, 9.1141f * std::sin(rb), rb};
  const float lo[4] = {a, b, c, beta};
  for (int p = 0; p < 4; ++p) {
    const float width = p == 3 ? wb : w;
    if (!(ref[p] >= lo[p] && ref[p] <= lo[p] + width)) return 0;
  }
  return 1;
}

int test_tric(float a, float b, float c, float d, float e, float f, float /*unused*/, int level, int stage) {
  static constexpr float ref[6] = {0.0028640381f, 0.012229272f, 0.021316409f, 0.0037327264f, 0.00048585085f, 0.00063896232f};
  const float lo[6] = {a, b, c, d, e, f};
  const float w = 0.0027f / static_cast<float>(1 << (level - 1));
  const int n = stage >= 1 && stage <= 5 ? stage : 6;
  int flag = 1;
  for (int p = 0; p < n; ++p)
    if (!(ref[p] >= lo[p] && ref[p] <= lo[p] + w)) flag = 0;
  return flag;
}

}  // namespace dikhot
