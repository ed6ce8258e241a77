// The geometric tests of the triclinic search: the volume window of a box of
// quadratic-form coefficients and the zone relations that give intervals of
// the cross coefficient D; and the diagnostic box tests.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <xmmintrin.h>
#include <emmintrin.h>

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
// so that every value is a number (a NaN is not).
inline bool tame(const __m128 (&x)[3]) {
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)), limit = _mm_set1_ps(1.0e6f);
  auto small = [&](__m128 v) { return _mm_cmple_ps(_mm_and_ps(v, magnitude), limit); };
  return _mm_movemask_ps(_mm_and_ps(_mm_and_ps(small(x[0]), small(x[1])), small(x[2]))) == 0xF;
}

// delta at four points, each lane in delta's order of operations (so each
// value is delta's, bit for bit).
inline __m128 delta4(__m128 a, __m128 b, __m128 c, __m128 d, __m128 e, __m128 f) {
  const __m128 four = _mm_set1_ps(4.0f);
  __m128 s = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(four, a), b), c);
  s = _mm_add_ps(s, _mm_mul_ps(_mm_mul_ps(d, e), f));
  s = _mm_sub_ps(s, _mm_mul_ps(_mm_mul_ps(a, e), e));
  s = _mm_sub_ps(s, _mm_mul_ps(_mm_mul_ps(b, f), f));
  s = _mm_sub_ps(s, _mm_mul_ps(_mm_mul_ps(c, d), d));
  return _mm_div_ps(s, four);
}

// The lanes of v at or below x (bit per lane), and those at or above.
inline int at_most(__m128 v, float x) { return _mm_movemask_ps(_mm_cmple_ps(v, _mm_set1_ps(x))); }
inline int at_least(__m128 v, float x) { return _mm_movemask_ps(_mm_cmpge_ps(v, _mm_set1_ps(x))); }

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
  const __m128 bounds[3] = {_mm_setr_ps(a1, b1, c1, d1), _mm_setr_ps(e1, f1, a2, b2), _mm_setr_ps(c2, d2, e2, f2)};
  if (!tame(bounds)) {
    float dmax = 0.0f, dmin = delta(a1, b1, c1, d1, e1, f1);
    high_values([&](float v) { return dmax = std::max(dmax, v), false; });
    low_values([&](float v) { return dmin = std::min(dmin, v), false; });
    vmax.box_out = dmax_passes(dmax) && dmin_passes(dmin) ? 0 : -1;
    return;
  }
  // Every value is a number: the decision is whether some value of the
  // smallest determinant (the corners at A1, B1, C1) reaches the window's
  // cut below and, if so, some value of the largest (the corners at A2, B2,
  // C2, then the interior maxima of the edges) the cut above. The values are
  // taken four at a time, each as delta makes it.
  cut.update();
  vmax.box_out = -1;
  if (!cut.dmax_any || !cut.dmin_any) return;
  // The corners in the order of low_values: D by halves, E by pairs, F by lanes.
  const __m128 d_lo = _mm_set1_ps(d1), d_hi = _mm_set1_ps(d2);
  const __m128 e_pairs = _mm_setr_ps(e1, e1, e2, e2), f_lanes = _mm_setr_ps(f1, f2, f1, f2);
  const __m128 a_1 = _mm_set1_ps(a1), b_1 = _mm_set1_ps(b1), c_1 = _mm_set1_ps(c1);
  if ((at_most(delta4(a_1, b_1, c_1, d_lo, e_pairs, f_lanes), cut.dmin_to) |
       at_most(delta4(a_1, b_1, c_1, d_hi, e_pairs, f_lanes), cut.dmin_to)) == 0)
    return;
  const __m128 a_2 = _mm_set1_ps(a2), b_2 = _mm_set1_ps(b2), c_2 = _mm_set1_ps(c2);
  if ((at_least(delta4(a_2, b_2, c_2, d_lo, e_pairs, f_lanes), cut.dmax_from) |
       at_least(delta4(a_2, b_2, c_2, d_hi, e_pairs, f_lanes), cut.dmax_from)) != 0) {
    vmax.box_out = 0;
    return;
  }
  // The edges, in the order of high_values: along D at the four (E, F), along
  // E at the four (D, F), along F at the four (D, E); an interior maximum
  // counts where it lies on its edge.
  const __m128 d_pairs = _mm_setr_ps(d1, d1, d2, d2), e_lanes = _mm_setr_ps(e1, e2, e1, e2);
  auto inside = [](__m128 x, float lo, float hi) {
    return _mm_and_ps(_mm_cmpge_ps(x, _mm_set1_ps(lo)), _mm_cmple_ps(x, _mm_set1_ps(hi)));
  };
  auto reaches = [&](__m128 v, __m128 on_edge) {
    return _mm_movemask_ps(_mm_and_ps(on_edge, _mm_cmpge_ps(v, _mm_set1_ps(cut.dmax_from)))) != 0;
  };
  const __m128 ds_ = _mm_div_ps(_mm_mul_ps(e_pairs, f_lanes), _mm_set1_ps(2.0f * c2));
  const __m128 es_ = _mm_div_ps(_mm_mul_ps(d_pairs, f_lanes), _mm_set1_ps(2.0f * a2));
  const __m128 fs_ = _mm_div_ps(_mm_mul_ps(d_pairs, e_lanes), _mm_set1_ps(2.0f * b2));
  if (reaches(delta4(a_2, b_2, c_2, ds_, e_pairs, f_lanes), inside(ds_, d1, d2)) ||
      reaches(delta4(a_2, b_2, c_2, d_pairs, es_, f_lanes), inside(es_, e1, e2)) ||
      reaches(delta4(a_2, b_2, c_2, d_pairs, e_lanes, fs_), inside(fs_, f1, f2)))
    vmax.box_out = 0;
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
