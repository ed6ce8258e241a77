// The triclinic search: start hypotheses on the indices of the two lowest
// lines, successive dichotomy on the six coefficients of
// Q(hkl) = A h^2 + B k^2 + C l^2 + D hk + E kl + F hl, and the trial cells.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <immintrin.h>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dikhot_internal.h"
#include "dikhot_speculation.h"
#include "fortio.h"
#include "windows_module.h"

namespace dikhot {

namespace {

constexpr float metric_f = 1.9829607f;      // bound of the cross coefficients
constexpr float final_step = 4.21875e-5f;   // the level-7 step
constexpr float margin = 1.0e-8f;
enum : int { pA = 0, pB, pC, pD, pE, pF };

struct tie_t {
  bool on = false;
  float q = 0, e = 0;
};

using detail::box6;

enum class flow { go, next, leave, next_outer, stop };

inline float sq(float x) { return x * x; }

// The working state of one call of triclini1.
struct tric_state {
  // Hypothesis ranges; A_max is amaxdd.a_max and C_max iidd.c_max.
  float a_min = 0, b_min = 0, b_max = 0, c_min = 0, d_min = 0, d_max = 0, e_max = 0, f_max = 0;
  std::array<int, 6> active{};       // the flag of D is iidd.d_active
  std::array<int, 6> final_split{};
  tie_t t_da, t_db, t_dab, t_ebc, t_ba;
  std::array<float, 8> steps{};      // 1..7
  std::array<box6, 8> lv;            // the boxes of levels 1..7
  // The children of the current box of levels 1..6 (at most two halves of
  // each parameter), in the order they are visited.
  std::array<std::array<box6, 64>, 8> kids;
  detail::trial_memory memory;
  std::array<int, 9> level_count{};  // 1..8
  int found = 0;

  bool is_active(int p) const { return p == pD ? iidd.d_active == 1 : active[static_cast<std::size_t>(p)] == 1; }
  bool tied(int p) const {
    switch (p) {
      case pB: return t_ba.on;
      case pD: return t_da.on || t_db.on || t_dab.on;
      case pE: return t_ebc.on;
      default: return false;
    }
  }
  // The fixed interval of a parameter that is neither split nor tied.
  void fixed(int p, float& lo, float& hi) const {
    switch (p) {
      case pA: lo = a_min, hi = amaxdd.a_max; break;
      case pB: lo = b_min, hi = b_max; break;
      case pC: lo = c_min, hi = iidd.c_max; break;
      case pD: lo = d_min, hi = d_max; break;
      default: lo = 0, hi = 0; break;
    }
  }
};

tric_state T;

// The integer image of a bound.
inline int image(float x) { return static_cast<int>(search_common.q_scale * x); }

tric_bounds images(const box6& b) {
  tric_bounds t;
  for (std::size_t p = 0; p < 6; ++p) {
    t.lo[p] = image(b.lo[p]);
    t.hi[p] = image(b.hi[p]);
  }
  return t;
}

bool near_stored(const box6& b) { return T.memory.near(b); }

// What the level-1 items read of the state that trials and refinements
// change: the trial memory, the volume window, the solutions.
detail::ordered_items::fingerprint search_state() {
  auto bits = [](float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return static_cast<long long>(u);
  };
  return {T.memory.trial_count(), T.memory.stored_count(), bits(vmax.v2_max), bits(search_common.vol_max),
          jcount.n_solutions,     solut.n_kept,            T.found,           0};
}

// The volume test of a box. Level 1 asks volume_surely_out first, where
// most boxes fail the window; from level 2 on most of the children that
// reach the test pass it, and the test is asked directly.
bool volume_out(const box6& b) {
  volume(b.lo[0], b.lo[1], b.lo[2], b.lo[3], b.lo[4], b.lo[5], b.hi[0], b.hi[1], b.hi[2], b.hi[3], b.hi[4], b.hi[5]);
  return vmax.box_out != 0;
}

// ---- ties --------------------------------------------------------------------

// Current B upper bound while the A loop runs (B's interval comes later).
float b_upper(const box6& b, int level) {
  if (!T.is_active(pB) && !T.tied(pB)) return T.b_max;
  return level == 1 ? T.b_max : b.hi[pB];
}

flow tie_d_linear(box6& b, float x_lo, float x_hi, const tie_t& t, float b_hi) {
  float lo = x_lo - t.q - t.e, hi = x_hi - t.q + t.e;
  const float m = std::min(std::fabs(lo), std::fabs(hi));
  if (m > T.d_max) return lo >= 0.0f ? flow::stop : flow::next;
  lo = std::clamp(lo, -T.d_max, T.d_max);
  hi = std::clamp(hi, -T.d_max, T.d_max);
  b.lo[pD] = lo, b.hi[pD] = hi;
  if (sq(m) >= metric_f * b.hi[pA] * b_hi) return lo >= 0.0f ? flow::stop : flow::next;
  return flow::go;
}

flow tie_d_sum(box6& b) {
  const tie_t& t = T.t_dab;
  float lo = t.q - b.hi[pA] - b.hi[pB] - t.e, hi = t.q - b.lo[pA] - b.lo[pB] + t.e;
  const float m = std::min(std::fabs(lo), std::fabs(hi));
  const float lim = metric_f * b.hi[pA] * b.hi[pB];
  if ((m > T.d_max || sq(m) >= lim) && hi <= 0.0f) return flow::next_outer;
  b.lo[pD] = std::clamp(lo, -T.d_max, T.d_max);
  b.hi[pD] = std::clamp(hi, -T.d_max, T.d_max);
  return (m <= T.d_max && sq(m) < lim) ? flow::go : flow::next;
}

flow tie_e(box6& b) {
  const tie_t& t = T.t_ebc;
  float lo = b.lo[pC] + b.lo[pB] - t.q - t.e, hi = b.hi[pC] + b.hi[pB] - t.q + t.e;
  const float g = lo < 0.0f ? 4.0f : metric_f;
  const float m = std::min(std::fabs(lo), std::fabs(hi));
  if (m > T.e_max) return lo >= 0.0f ? flow::leave : flow::next;
  b.lo[pE] = std::clamp(lo, -T.e_max, T.e_max);
  b.hi[pE] = std::clamp(hi, -T.e_max, T.e_max);
  if (sq(m) >= g * b.hi[pB] * b.hi[pC]) return lo >= 0.0f ? flow::leave : flow::next;
  return flow::go;
}

flow tie_b(box6& b) {
  const tie_t& t = T.t_ba;
  float lo = t.q - b.hi[pA] - t.e;
  const float hi = t.q - b.lo[pA] + t.e;
  if (lo > T.b_max || lo > b.hi[pA]) return flow::next;
  if (hi <= 0.0f) return flow::stop;
  if (lo <= 0.0f) lo = T.b_min;
  b.lo[pB] = lo, b.hi[pB] = hi;
  if (sq(b.lo[pD] - margin) >= metric_f * b.hi[pA] * hi) return flow::next;
  return flow::go;
}

// ---- levels --------------------------------------------------------------------

// False when the definiteness test cannot end the F loop at box b: it does
// so only in its first case, when r + D_hi F_hi - 2 A_lo E_lo < 0 with r a
// square root (not below 0, or no number), and r + D_hi F_hi is then at least
// D_hi F_hi, as rounded.
bool definite_may_leave(const box6& b) {
  const float alo = b.lo[pA], blo = b.lo[pB], clo = b.lo[pC], dlo = b.lo[pD], dhi = b.hi[pD];
  const float elo = b.lo[pE], fhi = b.hi[pF];
  const float d2 = std::max(std::fabs(dlo), std::fabs(dhi));
  if (!(fhi * fhi >= 4.0f * alo * clo || d2 * d2 > 4.0f * alo * blo)) return false;
  return !(dhi * fhi >= 2.0f * alo * elo);
}

// Level 1, along the F loop of one A..E box: once the loop's first box has
// had its h l = 0 candidates made, a step whose lines 1..5 fail is asked how
// far the failure reaches along F (a box over a run of steps holds each of
// them, so a line without a candidate there has none in any of them): the
// steps up to the last whose F_hi lies within that reach fail too.
class f_runs {
 public:
  f_runs(float step, int f_last) : s_(step), f_last_(f_last) {}
  // True when step jf lies in a run already found to fail.
  bool inside(int jf) const { return jf <= dead_to_; }
  // The last step of the run found to fail.
  int dead_to() const { return dead_to_; }
  // True when box b, step jf of the loop, lies in a run that fails.
  bool lost(const box6& b, int jf) {
    if (jf <= dead_to_) return true;
    if (detail::mt.hl0_valid != 0) return false;
    const long long reach = detail::f_run_lost_below(images(b));
    if (reach <= hi_image(jf)) return false;
    // The F_hi images of the steps rise with the step: the last one below
    // the reach. Step j's image is near q_scale s (j + 1), so the steps
    // next to the one that gives are asked first, and the bisection is left
    // with at most the few steps that rounding may move.
    int good = jf, bad = f_last_ + 1;
    if (hi_image(f_last_) < reach) {
      good = f_last_;
    } else {
      bad = f_last_;
      const double guess = static_cast<double>(reach) / (static_cast<double>(search_common.q_scale) * s_) - 1.0;
      if (guess > good && guess < bad) {
        const int g = static_cast<int>(guess);
        (hi_image(g) < reach ? good : bad) = g;
        if (good == g && g + 1 < bad) (hi_image(g + 1) < reach ? good : bad) = g + 1;
        if (bad == g && g - 1 > good) (hi_image(g - 1) < reach ? good : bad) = g - 1;
      }
    }
    while (bad - good > 1) {
      const int mid = good + (bad - good) / 2;
      (hi_image(mid) < reach ? good : bad) = mid;
    }
    dead_to_ = good;
    return true;
  }

 private:
  // The integer image of step j's F_hi, as `images` makes it.
  long long hi_image(int j) const { return image((0.0f + static_cast<float>(j) * s_) + s_); }
  float s_;
  int f_last_, dead_to_ = -1;
};

}  // namespace

long long detail::f_loop_cap(const box6& b, float step, float f_max, bool f_fixed) {
  // The loop asks a step only while F_lo <= F_max - margin and (F_lo -
  // margin)^2 <= a_c, both in floats: F_lo is then at most the smaller of
  // F_max and sqrt(a_c), with room for the floats' rounding (a relative
  // 1.0E-5 and 1.0E-7, ten times margin), and F_hi one step above it; two
  // steps and two units of room more for the images. The loops of one D
  // step share it (A_hi, C_hi), so what the line screen keeps carries over
  // their E steps.
  const float a_c = metric_f * b.hi[pA] * b.hi[pC];
  double top = f_max;
  if (!f_fixed && a_c >= 0.0f) top = std::min(top, std::sqrt(static_cast<double>(a_c)) * (1.0 + 1.0e-5) + 1.0e-7);
  const double cap = static_cast<double>(search_common.q_scale) * (top + 2.0 * step) + 2.0;
  return cap > 0.0 && cap < 1.0e15 ? static_cast<long long>(cap) : 0;
}

detail::kid_steps detail::kid_steps_of(const box6& parent, float step, bool e_halved, bool e_tied, bool f_halved) {
  kid_steps ks;
  if (e_halved) {
    for (int je = 0; je <= 1; ++je) {
      // The bounds of the search's E step je: parent.lo + je step.
      const auto x = static_cast<std::size_t>(ks.n_e++);
      const float elo = parent.lo[pE] + static_cast<float>(je) * step;
      const float ehi = elo + step;
      ks.e_lo[x] = elo, ks.e_hi[x] = ehi;
      if (elo >= 0.0f) {
        ks.e_sign[x] = 1, ks.e_gate[x] = elo - margin, ks.e_any_up = true;
      } else {
        ks.e_sign[x] = -1, ks.e_gate[x] = std::fabs(ehi - margin), ks.e_any_down = true;
      }
    }
  } else {
    ks.n_e = 1;
    ks.e_tied = e_tied;
  }
  for (int jf = 0; jf <= (f_halved ? 1 : 0); ++jf) {
    float flo = 0.0f, fhi = 0.0f;  // the fixed interval of F
    if (f_halved) {
      flo = parent.lo[pF] + static_cast<float>(jf) * step;
      fhi = flo + step;
    }
    const auto x = static_cast<std::size_t>(ks.n_f++);
    ks.f_lo[x] = flo, ks.f_hi[x] = fhi, ks.f_end[x] = sq(flo - margin);
  }
  return ks;
}

namespace {

// collect_kids, made inside the loops of run_level. Every value a child is
// made of is read once per D step, each bound alone, and the children are
// written from them: a child copied from a box whose bounds were just
// stored would wait for those stores.
inline int collect_kids_at(const box6& b, const detail::kid_steps& ks, box6* kids, int n) {
  // D's bounds were stored just before: each is read alone (a read of A..D
  // together, as the compiler would make it, waits for the store).
  const float dlo = *static_cast<const volatile float*>(&b.lo[pD]);
  const float dhi = *static_cast<const volatile float*>(&b.hi[pD]);
  const float alo = b.lo[pA], blo = b.lo[pB], clo = b.lo[pC];
  const float ahi = b.hi[pA], bhi = b.hi[pB], chi = b.hi[pC];
  // (F_lo - margin)^2 grows with the half, so a child that ends the F loop
  // ends it for the next one too; the bound is the same for every E step.
  const float a_c = metric_f * ahi * chi;
  if (ks.f_end[0] > a_c) return n;
  const bool f_both = ks.n_f > 1 && !(ks.f_end[1] > a_c);
  // B and C stay over the E steps: the bounds of their proximity tests.
  const float e_top = ks.e_any_up ? std::sqrt(metric_f * bhi * chi) : 0.0f;
  const float e_side = ks.e_any_down ? 2.0f * std::sqrt(bhi * chi) : 0.0f;
  const float f_lo0 = ks.f_lo[0], f_hi0 = ks.f_hi[0], f_lo1 = ks.f_lo[1], f_hi1 = ks.f_hi[1];
  for (std::size_t x = 0; x < static_cast<std::size_t>(ks.n_e); ++x) {
    float elo = ks.e_lo[x], ehi = ks.e_hi[x];
    if (ks.e_sign[x] > 0) {
      if (ks.e_gate[x] > e_top) break;
    } else if (ks.e_sign[x] < 0) {
      if (ks.e_gate[x] > e_side) continue;
    } else if (ks.e_tied) {
      elo = b.lo[pE], ehi = b.hi[pE];
    }
    auto child = [&](float flo, float fhi) {
      box6& kid = kids[static_cast<std::size_t>(n++)];
      kid.lo = {alo, blo, clo, dlo, elo, flo};
      kid.hi = {ahi, bhi, chi, dhi, ehi, fhi};
    };
    child(f_lo0, f_hi0);
    if (f_both) child(f_lo1, f_hi1);
  }
  return n;
}

}  // namespace

int detail::collect_kids(const box6& b, const kid_steps& ks, box6* kids, int n) {
  return collect_kids_at(b, ks, kids, n);
}

int detail::tric_definite(const box6& b) {
  enum { go = 0, next = 1, leave = 2 };
  const float alo = b.lo[pA], ahi = b.hi[pA], blo = b.lo[pB], bhi = b.hi[pB], clo = b.lo[pC], chi = b.hi[pC];
  const float dlo = b.lo[pD], dhi = b.hi[pD], elo = b.lo[pE], ehi = b.hi[pE], flo = b.lo[pF], fhi = b.hi[pF];
  const float d1 = std::min(std::fabs(dlo), std::fabs(dhi)), d2 = std::max(std::fabs(dlo), std::fabs(dhi));
  if (fhi * fhi >= 4.0f * alo * clo || d2 * d2 > 4.0f * alo * blo) {
    const float r = std::sqrt(d2 * d2 * fhi * fhi + 16.0f * ahi * ahi * bhi * chi - 4.0f * alo * blo * flo * flo -
                              4.0f * alo * clo * d1 * d1);
    if (2.0f * ahi * ehi - dlo * flo + r < 0.0f) return next;
    if (r + dhi * fhi - 2.0f * alo * elo < 0.0f) return leave;
    return go;
  }
  const float r2 = std::sqrt(d2 * d2 * flo * flo + 16.0f * ahi * ahi * bhi * chi - 4.0f * ahi * bhi * flo * flo -
                             4.0f * ahi * chi * d1 * d1);
  if (2.0f * ahi * ehi - dlo * flo + r2 < margin) return next;
  const float sbc = std::sqrt(bhi / chi);
  if (dlo <= fhi * sbc && flo * sbc <= dhi)
    return 4.0f * ahi * std::sqrt(bhi * chi) - 2.0f * ahi * elo >= margin ? go : next;
  const float t = 4.0f * ahi * chi >= fhi * fhi ? std::sqrt(d2 * d2 * fhi * fhi + 16.0f * ahi * ahi * bhi * chi -
                                                            4.0f * ahi * bhi * fhi * fhi - 4.0f * ahi * chi * d1 * d1)
                                                  : 0.0f;
  const float u = 4.0f * ahi * bhi >= d2 * d2 ? 0.0f : r2;
  const float v1 = d2 * flo - 2.0f * alo * elo + r2, v2 = d2 * fhi - 2.0f * alo * elo + t;
  const float v3 = d2 * flo - 2.0f * alo * elo + u, v4 = d2 * fhi - 2.0f * alo * elo + (t * u != 0.0f ? t : 0.0f);
  return std::max({v1, v2, v3, v4}) >= margin ? go : next;
}

namespace {

// The two determinant levels of the volume window (four times the
// determinant, in double): a box whose largest determinant stays below
// `need` fails it, and so does one whose smallest stays above `stay`, each
// with room for the window's own single-precision rounding. Remade when the
// window changes.
struct window_levels {
  float v2_high = -1, v2_low = -1, v2_max = -1;
  bool ok = false;
  double need = 0, stay = 0;
  const window_levels& current() {
    if (vmax.v2_high == v2_high && vmax.v2_low == v2_low && vmax.v2_max == v2_max) return *this;
    v2_high = vmax.v2_high, v2_low = vmax.v2_low, v2_max = vmax.v2_max;
    const double h = v2_high, l = v2_low, m = v2_max;
    ok = h > 0.0 && l > 0.0 && m > 0.0 && h < 1.0e30 && m < 1.0e30;
    need = 4.0 * std::max(1.0 / h, 1.0 / (1.0404 * m)) * (1.0 - 1.0e-5);
    stay = 4.0 * std::max(1.0 / l, 1.0e-7) * (1.0 + 1.0e-5);
    return *this;
  }
};
window_levels levels;

}  // namespace

detail::f_volume_bound::f_volume_bound(const box6& b, float step, float f_end)
    : p_(0), b2_(0), k2_(0), c3_(0), b1_(0), s_(0), k3_(0), limit_(0), top2_(0), top3_(0) {
  const float fa1 = b.lo[pA], fb1 = b.lo[pB], fc1 = b.lo[pC], fd2 = b.hi[pD];
  const double a1 = b.lo[pA], a2 = b.hi[pA], b1 = b.lo[pB], b2 = b.hi[pB], c1 = b.lo[pC], c2 = b.hi[pC];
  const double d1 = b.lo[pD], d2 = b.hi[pD], e1 = b.lo[pE], e2 = b.hi[pE];
  ok_ = vmax.v2_high > 0.0f && a1 > 0.0 && b1 > 0.0 && c1 > 0.0 && b1 <= b2;
  if (!ok_) return;
  // The estimate over the corners and edges: D E F <= P F for F >= 0.
  p_ = std::max({d1 * e1, d1 * e2, d2 * e1, d2 * e2});
  const double e_min2 = e1 <= 0.0 && e2 >= 0.0 ? 0.0 : std::min(e1 * e1, e2 * e2);
  const double d_min2 = d1 <= 0.0 && d2 >= 0.0 ? 0.0 : std::min(d1 * d1, d2 * d2);
  b2_ = b2;
  k2_ = 4.0 * a2 * b2 * c2 - a2 * e_min2 - c2 * d_min2;
  // The two-value estimate: F_hi |E|max D_hi + 4 A B C - |E|min^2 A - F_lo^2 B - D_lo^2 C.
  const double em = std::min(std::fabs(e1), std::fabs(e2)), e_big = std::max(std::fabs(e1), std::fabs(e2));
  c3_ = std::max(e_big * d2, 0.0) * (1.0 + 1.0e-6);
  b1_ = b1;
  s_ = step;
  k3_ = 4.0 * a2 * b2 * c2 - em * em * a1 - d1 * d1 * c1;
  // Rounding room: the size of the largest terms up to the end of the loop.
  const double fm = static_cast<double>(f_end) + 2.0 * step;
  const double d_big = std::max(std::fabs(d1), std::fabs(d2));
  const double size = 4.0 * a2 * b2 * c2 + d_big * e_big * fm + a2 * e_big * e_big + b2 * fm * fm +
                      c2 * d_big * d_big + fm * e_big * std::fabs(d2) + fm * fm * b1;
  // The window keeps a largest determinant from 1/V_high^2 up, and from
  // 1/(1.0404 VOLmax^2) up (need, four times these, where known).
  const window_levels& w = levels.current();
  const double need = w.ok ? w.need / 4.0 : (1.0 / static_cast<double>(vmax.v2_high)) * (1.0 - 1.0e-5);
  limit_ = need - 1.0e-5 * size;
  top2_ = p_ / (2.0 * b2_);
  top3_ = c3_ / (2.0 * b1_);
  // `volume` takes the two-value estimate only for a box outside the
  // definite region at A_lo, B_lo, C_lo. Where D and E lie inside it (its
  // own comparisons) and so does F_hi at every step the loop can ask (F_lo
  // at most f_end and at most sqrt(1.9829607 A_hi C_hi), with the loop's
  // margins), the corners and edges decide every box of the loop.
  const float fe_big = static_cast<float>(e_big);
  if (fd2 * fd2 < 4.0f * fa1 * fb1 && fe_big * fe_big < 4.0f * fb1 * fc1) {
    const double f_lo = std::min(static_cast<double>(f_end), std::sqrt(1.9829607 * a2 * c2 * (1.0 + 1.0e-5)) + 1.0e-7);
    const double f_hi = (f_lo + step) * (1.0 + 1.0e-5);
    corners_only_ = f_hi * f_hi * (1.0 + 1.0e-5) < 4.0 * a1 * c1 * (1.0 - 1.0e-5);
  }
}

bool detail::f_volume_bound::out(float f_lo, float f_hi) const {
  if (!ok_ || !(f_lo >= 0.0f && f_lo <= f_hi)) return false;
  const double lo = f_lo, hi = static_cast<double>(f_hi) * (1.0 + 1.0e-6);
  return bound(std::clamp(top2_, lo, hi), lo) < limit_;
}

bool detail::f_volume_bound::out_from(float f_lo) const {
  if (!ok_ || !(f_lo >= 0.0f)) return false;
  const double lo = f_lo;
  return bound(std::max(top2_, lo), std::max(top3_, lo)) < limit_;
}

double detail::f_volume_bound::bound(double f2, double f3) const {
  const double first = (k2_ + p_ * f2 - b2_ * f2 * f2) / 4.0;
  if (corners_only_) return first;
  const double second = (k3_ + c3_ * (f3 + s_ * (1.0 + 1.0e-6)) - b1_ * f3 * f3) / 4.0;
  return std::max(first, second);
}

bool detail::volume_surely_out(const box6& b) { return f_volume_sure(b).out(b.lo[pF], b.hi[pF]); }

bool detail::volume_surely_out(const box6& b, double need, double stay) {
  return f_volume_sure(b).out(b.lo[pF], b.hi[pF], need, stay);
}

detail::f_volume_sure::f_volume_sure(const box6& b) {
  const float a1 = b.lo[pA], b1 = b.lo[pB], c1 = b.lo[pC], d1 = b.lo[pD], e1 = b.lo[pE];
  const float a2 = b.hi[pA], b2 = b.hi[pB], c2 = b.hi[pC], d2 = b.hi[pD], e2 = b.hi[pE];
  // Only the boxes `volume` decides over its corners and edge maxima: all
  // three cross terms inside the definite region at A1, B1, C1 (the same
  // single-precision comparisons; F's in out()).
  const float e_big = std::max(std::fabs(e1), std::fabs(e2));
  if (!(d2 * d2 < 4.0f * a1 * b1 && e_big * e_big < 4.0f * b1 * c1)) return;
  if (!(a1 > 0.0f && a1 <= a2 && b1 <= b2 && c1 <= c2 && d1 <= d2 && e1 <= e2)) return;
  four_ac_ = 4.0f * a1 * c1;
  d0_ = 0.5 * (static_cast<double>(d1) + d2), e0_ = 0.5 * (static_cast<double>(e1) + e2);
  hd_ = 0.5 * (static_cast<double>(d2) - d1), he_ = 0.5 * (static_cast<double>(e2) - e1);
  const double dm = std::fabs(d0_) + hd_, em = e_big;
  de_ = d0_ * e0_;
  const double dd = d0_ * d0_, ee = e0_ * e0_;
  hdhe_ = hd_ * he_, d0he_ = std::fabs(d0_) * he_, e0hd_ = std::fabs(e0_) * hd_;
  const double a = a2, bb = b2, c = c2;
  k2_ = 4.0 * a * bb * c, dmem_ = dm * em, aemem_ = a * em * em, cdmdm_ = c * dm * dm, b2_ = bb;
  aee_ = a * ee, cdd_ = c * dd, cd2_ = 2.0 * c * d0_, ae2_ = 2.0 * a * e0_, bb2_ = 2.0 * bb;
  const double a_ = a1, b_ = b1, c_ = c1;
  k1_ = 4.0 * a_ * b_ * c_, aee1_ = a_ * ee, cdd1_ = c_ * dd, cd21_ = 2.0 * c_ * d0_, ae21_ = 2.0 * a_ * e0_;
  b21_ = 2.0 * b_, b1_ = b_, sq1_ = c_ * hd_ * hd_ + a_ * he_ * he_;
  ok_ = true;
}

bool detail::f_volume_sure::out(float f_lo, float f_hi) const {
  if (!ok_) return false;
  const window_levels& w = levels.current();
  return w.ok && out(f_lo, f_hi, w.need, w.stay);
}

bool detail::f_volume_sure::out(float f1, float f2, double need, double stay) const {
  if (!ok_ || !(f2 * f2 < four_ac_ && f1 <= f2)) return false;
  // Four times the determinant, 4ABC + DEF - A E^2 - B F^2 - C D^2, about
  // the middle (D0, E0, F0) of the box, with offsets u, v, w no larger in
  // size than the half widths hd, he, hf: g0 + gd u + ge v + gf w + F0 u v +
  // D0 v w + E0 u w - C u^2 - A v^2 - B w^2 + u v w, exactly. Every value
  // `volume` takes for its largest determinant lies on this at A2, B2, C2
  // and every value for its smallest at A1, B1, C1, each with its
  // single-precision rounding (well under 1.0E-5 of the size of the terms).
  // The products and sums without F come from the constructor, each formed
  // as it is here.
  const double f0 = 0.5 * (static_cast<double>(f1) + f2), hf = 0.5 * (static_cast<double>(f2) - f1);
  const double fm = std::fabs(f0) + hf;
  const double ef = e0_ * f0, df = d0_ * f0, ff = f0 * f0;
  const double cross = std::fabs(f0) * hd_ * he_ + d0he_ * hf + e0hd_ * hf + hdhe_ * hf;
  const double def0 = de_ * f0;
  const double size = k2_ + dmem_ * fm + aemem_ + b2_ * fm * fm + cdmdm_;
  // Bounds of a modest size, so that every value is a number.
  if (!(size < 1.0e30)) return false;
  const double room = 1.0e-5 * size;
  // The largest determinant reaches no value the window keeps.
  const double up = k2_ + def0 - aee_ - b2_ * ff - cdd_ + std::fabs(ef - cd2_) * hd_ + std::fabs(df - ae2_) * he_ +
                    std::fabs(de_ - bb2_ * f0) * hf + cross;
  if (up + room < need) return true;
  // The smallest determinant stays above every value the window keeps.
  const double down = k1_ + def0 - aee1_ - b1_ * ff - cdd1_ - std::fabs(ef - cd21_) * hd_ - std::fabs(df - ae21_) * he_ -
                      std::fabs(de_ - b21_ * f0) * hf - cross - (sq1_ + b1_ * hf * hf);
  return down - room > stay;
}

detail::f_small_cells::f_small_cells(const box6& b, float step, float f_end)
    : s_(0), f_top_(0), four_ac_(0), k_{}, p_{}, b1_(0), stay_(0), room1_(0), room2_(0), f_left_(0), f_right_(0) {
  const float a1 = b.lo[pA], b1 = b.lo[pB], c1 = b.lo[pC], d1 = b.lo[pD], e1 = b.lo[pE];
  const float a2 = b.hi[pA], b2 = b.hi[pB], c2 = b.hi[pC], d2 = b.hi[pD], e2 = b.hi[pE];
  const float e_big = std::max(std::fabs(e1), std::fabs(e2));
  // The two conditions of the corner branch of `volume` that do not depend
  // on F, as it compares them; the third holds up to some F.
  if (!(d2 * d2 < 4.0f * a1 * b1 && e_big * e_big < 4.0f * b1 * c1)) return;
  if (!(step > 0.0f && f_end >= 0.0f && a1 > 0.0f && b1 > 0.0f && c1 > 0.0f && a1 <= a2 && b1 <= b2 && c1 <= c2 &&
        d1 <= d2 && e1 <= e2))
    return;
  const window_levels& w = levels.current();
  if (!w.ok) return;
  f_top_ = f_end + 2.0f * step;
  // Room for the single-precision rounding of the corner values of the
  // steps up to F_hi = f, from the size of their terms (as in
  // volume_surely_out): size0 + size1 f + B_hi f^2.
  const double dm = std::max(std::fabs(d1), std::fabs(d2)), em = e_big;
  const double size0 = 4.0 * a2 * b2 * static_cast<double>(c2) + a2 * em * em + c2 * dm * dm;
  const double size_top = size0 + dm * em * f_top_ + b2 * static_cast<double>(f_top_) * f_top_;
  if (!(size_top < 1.0e30)) return;
  stay_ = w.stay + 1.0e-5 * size0;
  room1_ = 1.0e-5 * dm * em;
  room2_ = 1.0e-5 * b2;
  four_ac_ = 4.0f * a1 * c1;
  b1_ = b1;
  const float ds[2] = {d1, d2}, es[2] = {e1, e2};
  // Where every corner value lies above the level with the least room:
  // between the roots of each, a guide widened for their rounding (the
  // corners decide).
  double left = 0.0, right = f_top_;
  for (int n = 0; n < 4; ++n) {
    const double d = ds[n >> 1], e = es[n & 1];
    k_[n] = 4.0 * a1 * static_cast<double>(b1) * c1 - a1 * e * e - c1 * d * d;
    p_[n] = d * e;
    const double disc = p_[n] * p_[n] + 4.0 * b1_ * (k_[n] - stay_);
    if (!(disc > 0.0)) return;
    const double r = std::sqrt(disc);
    left = std::max(left, (p_[n] - r) / (2.0 * b1_));
    right = std::min(right, (p_[n] + r) / (2.0 * b1_));
  }
  const double slack = 1.0e-6 * f_top_ + 1.0e-6 * step;
  if (!(left - slack <= right + slack)) return;
  f_left_ = left - slack, f_right_ = right + slack;
  s_ = step;
  ok_ = true;
}

bool detail::f_small_cells::above(double f, double f_end) const {
  if (!(f >= f_left_ && f <= f_right_)) return false;
  const double level = stay_ + (room1_ + room2_ * f_end) * f_end;
  for (int n = 0; n < 4; ++n)
    if (!(k_[n] + p_[n] * f - b1_ * f * f > level)) return false;
  return true;
}

bool detail::f_small_cells::run_ok(float f_lo, float f_hi) const {
  return f_hi <= f_top_ && f_hi * f_hi < four_ac_ && above(f_lo, f_hi) && above(f_hi, f_hi);
}

int detail::f_small_cells::last(int j0, int j_last) const {
  if (!ok_ || j0 < 0 || j0 > j_last) return j0 - 1;
  auto lo_of = [&](int j) { return 0.0f + static_cast<float>(j) * s_; };
  auto hi_of = [&](int j) { return lo_of(j) + s_; };
  const float f0 = lo_of(j0);
  if (!run_ok(f0, hi_of(j0))) return j0 - 1;
  // F_hi grows with the step, and so does the room; once F_hi leaves the
  // interval where the corner values lie above the level, or the corner
  // branch, it does not come back: the runs from j0 that qualify are those
  // up to some step. Asked first where the roots put the end, then halved.
  int good = j0, bad = j_last + 1;
  const double guess = std::floor(f_right_ / static_cast<double>(s_)) - 1.0;
  if (guess > good && guess < bad) {
    const int g = static_cast<int>(guess);
    (run_ok(f0, hi_of(g)) ? good : bad) = g;
    if (good == g && g + 1 < bad) (run_ok(f0, hi_of(g + 1)) ? good : bad) = g + 1;
  }
  while (bad - good > 1) {
    const int mid = good + (bad - good) / 2;
    (run_ok(f0, hi_of(mid)) ? good : bad) = mid;
  }
  return good;
}

bool detail::f_steps_quiet(const box6& box, float step, float f_max, int j0, int j1) {
  if (!(j0 >= 1 && j0 <= j1 && step > 0.0f)) return false;
  box6 b = box;
  auto at = [&](int j) {
    b.lo[pF] = 0.0f + static_cast<float>(j) * step;
    b.hi[pF] = b.lo[pF] + step;
  };
  at(j1);
  const float flo = b.lo[pF];
  if (flo > f_max - margin || sq(flo - margin) > metric_f * b.hi[pA] * b.hi[pC]) return false;
  const float alo = b.lo[pA], blo = b.lo[pB], clo = b.lo[pC], dlo = b.lo[pD], dhi = b.hi[pD];
  const float elo = b.lo[pE];
  const float d2 = std::max(std::fabs(dlo), std::fabs(dhi));
  auto first_case = [&] { return b.hi[pF] * b.hi[pF] >= 4.0f * alo * clo || d2 * d2 > 4.0f * alo * blo; };
  auto second_case = [&] { return !(dhi * b.hi[pF] >= 2.0f * alo * elo); };
  if (!first_case()) return true;  // not at j1, so at no step before it
  if (dhi <= 0.0f) return !second_case();
  if (!(dhi > 0.0f)) return false;
  at(j0);
  return !second_case();  // not at j0, so at no step after it
}

namespace {

// The lines 1..n_fom in the order the children's test of each level asks
// them: a line that takes children away from their parent moves to the
// front (the children of most parents fail a few lines, those that took the
// last ones away). Which children are kept does not depend on the order.
struct line_order {
  int n = 0;
  std::array<int, max_lines> at{};
  // Lines 1..n_fom in their own order when the count of lines has changed.
  void fit(int n_fom) {
    if (n == n_fom) return;
    n = n_fom;
    for (int x = 0; x < n_fom; ++x) at[static_cast<std::size_t>(x)] = x + 1;
  }
  // The line at place x moved to the front, those before it one place back.
  void to_front(int x) {
    const int i = at[static_cast<std::size_t>(x)];
    std::copy_backward(at.begin(), at.begin() + x, at.begin() + x + 1);
    at[0] = i;
  }
};
std::array<line_order, 9> kid_line_order;

// The bounds of up to 64 children side by side (lanes past the last child
// repeat it), in double: the bounds' integers, their products with the
// indices and their sums stay far below 2^53, so every value is the exact
// integer, whatever the order of the sums.
struct kid_lanes {
  alignas(32) double lo[6][64];
  alignas(32) double hi[6][64];
};
kid_lanes lanes;

static_assert(sizeof(box6) == 12 * sizeof(float) && offsetof(box6, hi) == 6 * sizeof(float));

// The integer images of the children's bounds (as images() makes them).
void fill_plain(const box6* b, int n, int groups) {
  const float s = search_common.q_scale;
  for (int k = 0; k < 4 * groups; ++k) {
    const box6& x = b[std::min(k, n - 1)];
    for (std::size_t t = 0; t < 6; ++t) {
      lanes.lo[t][k] = static_cast<int>(s * x.lo[t]);
      lanes.hi[t][k] = static_cast<int>(s * x.hi[t]);
    }
  }
}

// The images of four bounds (a column of four children), as images() makes
// them: scaled and cut toward zero four at a time, to `to`.
[[gnu::target("avx2"), gnu::always_inline]] inline void put_images(double* to, __m128 s, __m128 column) {
  _mm256_store_pd(to, _mm256_cvtepi32_pd(_mm_cvttps_epi32(_mm_mul_ps(s, column))));
}

// The images of the bounds of four children x[0..3], as columns of four to
// lo[t] and hi[t] from `at` (t = 0..5): their 12 bounds as three rows of
// four (lo 0..3; lo 4, 5, hi 0, 1; hi 2..5), turned into columns.
template <std::size_t N>
[[gnu::target("avx2"), gnu::always_inline]] inline void fill_four(const box6* const x[4], double (&lo)[6][N],
                                                                  double (&hi)[6][N], std::size_t at) {
  const __m128 s = _mm_set1_ps(search_common.q_scale);
  double* const to[12] = {&lo[0][at], &lo[1][at], &lo[2][at], &lo[3][at], &lo[4][at], &lo[5][at],
                          &hi[0][at], &hi[1][at], &hi[2][at], &hi[3][at], &hi[4][at], &hi[5][at]};
#pragma GCC unroll 3
  for (int r = 0; r < 3; ++r) {
    __m128 c0 = _mm_loadu_ps(x[0]->lo.data() + 4 * r), c1 = _mm_loadu_ps(x[1]->lo.data() + 4 * r);
    __m128 c2 = _mm_loadu_ps(x[2]->lo.data() + 4 * r), c3 = _mm_loadu_ps(x[3]->lo.data() + 4 * r);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    put_images(to[4 * r], s, c0);
    put_images(to[4 * r + 1], s, c1);
    put_images(to[4 * r + 2], s, c2);
    put_images(to[4 * r + 3], s, c3);
  }
}

// The same as fill_plain, four children at a time.
[[gnu::target("avx2")]] void fill_avx2(const box6* b, int n, int groups) {
  for (int g = 0; g < groups; ++g) {
    const box6* x[4];
    for (int j = 0; j < 4; ++j) x[j] = &b[std::min(4 * g + j, n - 1)];
    fill_four(x, lanes.lo, lanes.hi, 4 * static_cast<std::size_t>(g));
  }
}

// The images of bounds t (lo and hi) of the four children from b[at], to
// their lanes, as fill_four makes them.
[[gnu::target("avx2")]] void fill_row(const box6* b, std::size_t t, int at) {
  const __m128 s = _mm_set1_ps(search_common.q_scale);
  const box6* x = b + at;
  const auto u = static_cast<std::size_t>(at);
  put_images(&lanes.lo[t][u], s, _mm_setr_ps(x[0].lo[t], x[1].lo[t], x[2].lo[t], x[3].lo[t]));
  put_images(&lanes.hi[t][u], s, _mm_setr_ps(x[0].hi[t], x[1].hi[t], x[2].hi[t], x[3].hi[t]));
}

// Children in two or four groups of four (eight or sixteen) often form a
// grid: a coefficient halved in the outer loops (or tied to one) has one
// bound in each group, one halved in the inner loops the same four bounds in
// every group, one fixed the same bound in every child. The grids the
// hypotheses make: fixed coefficients in S, those halved in the inner loops
// in I, those halved in the outer loops and those tied to them in O (any
// other coefficient's bounds are taken child by child).
struct grid_set {
  unsigned shared, inner, outer;
  int groups;
};
constexpr grid_set grid_sets[] = {
    {0x03, 0x30, 0x0C, 4},  // A, B fixed; C, D outer, E, F inner
    {0x01, 0x30, 0x0E, 4},  // A fixed; B, C outer, D tied to B; E, F inner
    {0x01, 0x28, 0x16, 4},  // A fixed; B, C outer, E tied to them; D, F inner
    {0x02, 0x30, 0x0D, 4},  // B fixed; A, C outer, D tied to A; E, F inner
    {0x04, 0x30, 0x0B, 4},  // C fixed; A, B outer, D tied to them; E, F inner
    {0x08, 0x30, 0x07, 4},  // D fixed; A, C outer, B tied to A; E, F inner
    {0x00, 0x24, 0x0B, 4},  // A, B outer, D tied to them; C, F inner; E tied to B, C
    {0x0B, 0x30, 0x04, 2},  // A, B, D fixed; C outer, E, F inner
};
constexpr int n_grid_sets = static_cast<int>(sizeof grid_sets / sizeof grid_sets[0]);

// The bounds of each group's first child (the last group's repeated past
// the groups), for the coefficients in O.
struct kid_grid {
  alignas(32) double lo[6][4];
  alignas(32) double hi[6][4];
};
kid_grid grid;

// Bit f of rep: bound f (lo 0..5, hi 6..11) is the same in child k as in
// child k - 4, for every k from 4 on; of same: the same in each child as in
// the first of its group (two or four groups of four children b[...]).
// The children lie side by side, twelve floats each, so eight floats from
// float x on hold bounds x mod 12 onwards, of one of three kinds by x mod 24:
// 0 (bounds 0..7), 8 (8..11, then 0..3) and 16 (4..11); bound f is bit f and
// bit f + 12 of their three masks side by side. rep compares the run of
// children with the run four children back, eight floats at a time; same
// compares each child of a group with the one before it (all equal to the
// first when each equals the one before), floats 12..47 of the group with
// floats 0..35. Whole-register compares, the running results in registers.
// Whether the eight floats at u and at v are the same, bit for bit.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 same_eight(const float* u, const float* v) {
  return _mm256_castsi256_ps(
      _mm256_cmpeq_epi32(_mm256_castps_si256(_mm256_loadu_ps(u)), _mm256_castps_si256(_mm256_loadu_ps(v))));
}

// The bounds whose compares of kinds 0, 8 and 16 all held.
[[gnu::target("avx2"), gnu::always_inline]] inline unsigned bounds_of_kinds(__m256 k0, __m256 k8, __m256 k16) {
  const unsigned m = static_cast<unsigned>(_mm256_movemask_ps(k0)) |
                     (static_cast<unsigned>(_mm256_movemask_ps(k8)) << 8) |
                     (static_cast<unsigned>(_mm256_movemask_ps(k16)) << 16);
  return m & (m >> 12) & 0xFFFu;
}

[[gnu::target("avx2")]] inline void bounds_alike(const box6* b, int groups, unsigned& rep_bits, unsigned& same_bits) {
  const float* x = b[0].lo.data();
  const __m256 ones = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
  __m256 r0 = ones, r1 = ones, r2 = ones;
  // rep: floats 48 .. 12 n against 0 .. 12 n - 48, 24 at a time.
  const int n = 4 * groups;
  for (int at = 48; at < 12 * n; at += 24) {
    r0 = _mm256_and_ps(r0, same_eight(x + at, x + at - 48));
    r1 = _mm256_and_ps(r1, same_eight(x + at + 8, x + at - 40));
    r2 = _mm256_and_ps(r2, same_eight(x + at + 16, x + at - 32));
  }
  __m256 s0 = ones, s1 = ones, s2 = ones;
  for (int g = 0; g < groups; ++g) {
    const float* y = x + 48 * g;
    s1 = _mm256_and_ps(s1, same_eight(y + 12, y + 0));   // bounds 0..7 of child 1
    s2 = _mm256_and_ps(s2, same_eight(y + 20, y + 8));   // bounds 8..11 of child 1, 0..3 of child 2
    s0 = _mm256_and_ps(s0, same_eight(y + 28, y + 16));  // bounds 4..11 of child 2
    s1 = _mm256_and_ps(s1, same_eight(y + 36, y + 24));  // bounds 0..7 of child 3
    const __m128 last = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 44)),
                                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 32))));
    s2 = _mm256_and_ps(s2, _mm256_insertf128_ps(ones, last, 0));  // bounds 8..11 of child 3
  }
  rep_bits = bounds_of_kinds(r0, r1, r2);
  same_bits = bounds_of_kinds(s1, s2, s0);
}

// For 8 or 16 children b[0..n-1] (two or four groups of four): the grid of
// grid_sets they form (-1: none), the one the last children of the level
// formed asked first, from the bounds as stored (equal bounds have equal
// images). For a grid, the lanes its kernel reads are filled: the first
// group's, every group's of a coefficient in none of S, I, O, and the
// groups' bounds of O.
std::array<int, 9> last_grid{};
[[gnu::target("avx2")]] int grid_of(const box6* b, int n, int level) {
  const int groups = n / 4;
  unsigned rep_bits = 0, same_bits = 0;
  bounds_alike(b, groups, rep_bits, same_bits);
  // Coefficient t's bounds: both of them.
  auto both = [](unsigned bits) { return bits & (bits >> 6) & 0x3Fu; };
  const unsigned inner = both(rep_bits), outer = both(same_bits);
  auto fits = [&](const grid_set& g) {
    return g.groups == groups && (g.shared & ~(inner & outer)) == 0 && (g.inner & ~inner) == 0 &&
           (g.outer & ~outer) == 0;
  };
  int& last = last_grid[static_cast<std::size_t>(level)];
  int c = -1;
  if (fits(grid_sets[last])) {
    c = last;
  } else {
    for (int x = 0; x < n_grid_sets && c < 0; ++x)
      if (fits(grid_sets[x])) c = x;
    if (c < 0) return -1;
    last = c;
  }
  const grid_set& g = grid_sets[c];
  fill_avx2(b, n, 1);
  // The bounds of a coefficient in none of S, I, O, group by group.
  for (unsigned each = 0x3Fu & ~(g.shared | g.inner | g.outer); each != 0; each &= each - 1)
    for (int at = 4; at < n; at += 4) fill_row(b, static_cast<std::size_t>(std::countr_zero(each)), at);
  const box6* x[4];
  for (int j = 0; j < 4; ++j) x[j] = &b[4 * std::min(j, groups - 1)];
  fill_four(x, grid.lo, grid.hi, 0);
  return c;
}

// The bounds a candidate's Q takes over the children: a cross term takes its
// lower bound in Q_lo when its index product is not negative, its upper one
// when it is, and the other way round in Q_hi.
struct q_terms {
  double h2, k2, l2, hk, kl, hl;
  const double *d_lo, *d_hi, *e_lo, *e_hi, *f_lo, *f_hi;
  explicit q_terms(const hkl_t& c) {
    const double h = c.h, k = c.k, l = c.l;
    h2 = h * h, k2 = k * k, l2 = l * l, hk = h * k, kl = k * l, hl = h * l;
    d_lo = hk >= 0 ? lanes.lo[3] : lanes.hi[3], d_hi = hk >= 0 ? lanes.hi[3] : lanes.lo[3];
    e_lo = kl >= 0 ? lanes.lo[4] : lanes.hi[4], e_hi = kl >= 0 ? lanes.hi[4] : lanes.lo[4];
    f_lo = hl >= 0 ? lanes.lo[5] : lanes.hi[5], f_hi = hl >= 0 ? lanes.hi[5] : lanes.lo[5];
  }
};

// A line of the lists as the children's test reads it: its candidates in
// place, wherever they are held.
using line_span = std::span<const hkl_t>;

// The candidates of a line of a view as they are gathered. Its room only
// grows, and the candidates in it are written over, never cleared.
struct view_line {
  std::unique_ptr<hkl_t[]> p;
  std::size_t room = 0, n = 0;
  hkl_t* room_for(std::size_t want) {
    if (room < want) {
      room = want + 64;
      p = std::make_unique<hkl_t[]>(room);
    }
    return p.get();
  }
};

// Which children each candidate of the parent's lists fits, from the last
// decided call of a level that kept a child: a kept child's lists at that
// level are read off them.
struct kid_fits {
  bool valid = false;
  std::uint64_t kept = 0;
  std::array<int, max_lines + 1> at{};  // line i: the mask of its first candidate
  std::vector<std::uint64_t> masks;
  std::size_t used = 0;
  // The kept child whose lists the level holds as a view (-1: none). Line i
  // is gathered from the parent's line and the masks into `lines[i]` when
  // first read (by its own children's test, the coincident lines or a view
  // of the next level), and stays gathered while `gathered[i]` is the view's
  // `gen`. The view's lines are copied to the lists themselves, which ends
  // it, when a reader needs them in full (the trials, the tests of children
  // not decided here).
  int view = -1;
  std::uint64_t gen = 0;
  std::array<std::uint64_t, max_lines + 1> gathered{};
  std::array<view_line, max_lines + 1> lines;
  // The candidates of line i and the children with more than one of them
  // (of those left before it), from the children's test.
  std::array<int, max_lines + 1> count{};
  std::array<std::uint64_t, max_lines + 1> several{};
  // The coincident-lines test of the kept children, from the masks: bit k
  // of pair[i] is set when child k has one candidate in lines i and i + 1,
  // the same one (for lines 1..pairs_to; 0: not made).
  int pairs_to = 0;
  std::array<std::uint64_t, max_lines + 1> pair{};
  std::uint64_t pair_any = 0;  // the children of some pair
  // Room for the masks of a line of n candidates.
  std::uint64_t* room(int i, std::size_t n) {
    if (masks.size() < used + n) masks.resize(used + n + 256);
    at[static_cast<std::size_t>(i)] = static_cast<int>(used);
    std::uint64_t* m = masks.data() + used;
    used += n;
    return m;
  }
};
std::array<kid_fits, 9> fits_of;

line_span level_line(int i, int level);

// The candidates from[0..n-1] whose masks m have bit k, in order, to `to`
// (room for n); their count. Branch-free: each candidate written, the count
// moved past those kept.
inline std::size_t kept_candidates(const hkl_t* from, std::size_t n, const std::uint64_t* m, int k, hkl_t* to) {
  static_assert(sizeof(hkl_t) == 6);
  if (n == 0) return 0;
  std::size_t w = 0;
  // Eight bytes at a time (the candidate and two bytes of the next, both
  // within the lists: the last is copied on its own); a kept candidate's
  // two bytes past it are written over by the next one kept, or lie past
  // the count.
  for (std::size_t j = 0; j + 1 < n; ++j) {
    std::uint64_t x;
    std::memcpy(&x, from + j, sizeof x);
    std::memcpy(static_cast<void*>(to + w), &x, sizeof x);
    w += (m[j] >> k) & 1u;
  }
  to[w] = from[n - 1];
  w += (m[n - 1] >> k) & 1u;
  return w;
}

// Line i of child k's lists at `level` (2..7), from the parent's line at
// level - 1 and the masks of its candidates, to f.lines[i].
[[gnu::noinline]] void gather_kid_line(kid_fits& f, int k, int i, int level) {
  const line_span in = level_line(i, level - 1);
  const std::size_t n = in.size();
  view_line& out = f.lines[static_cast<std::size_t>(i)];
  hkl_t* const to = out.room_for(n);
  // A line of 0 or 1 candidates is the child's as it is.
  if (n < 2) {
    if (n == 1) to[0] = in[0];
    out.n = n;
    return;
  }
  const std::uint64_t* m = f.masks.data() + f.at[static_cast<std::size_t>(i)];
  out.n = kept_candidates(in.data(), n, m, k, to);
}

// Line i of the lists of `level` as the readers of the search see them: a
// line of a kept child's view is gathered when first asked for.
inline line_span level_line(int i, int level) {
  // Only levels 2..7 hold views.
  kid_fits& f = fits_of[static_cast<std::size_t>(level)];
  const auto u = static_cast<std::size_t>(i);
  if (f.view >= 0) {
    if (f.gathered[u] != f.gen) {
      gather_kid_line(f, f.view, i, level);
      f.gathered[u] = f.gen;
    }
    return {f.lines[u].p.get(), f.lines[u].n};
  }
  const std::vector<hkl_t>& v = baf.lists.list(i, level);
  return {v.data(), v.size()};
}

// Bit k for each child k in `open` that line i of the lists of level - 1
// (in[0..n-1]) keeps a candidate for; the children of `open` each candidate fits go
// to m, those that it keeps more than one candidate for to `several`.
std::uint64_t fitting_plain(int groups, std::uint64_t open, int i, const hkl_t* in, std::size_t n, std::uint64_t* m,
                            std::uint64_t& several) {
  const double q = search_common.iq_obs(i), e = search_common.iq_err(i);
  const double top = q + e, bottom = q - e;
  std::uint64_t fit = 0, two = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const q_terms t(in[j]);
    std::uint64_t one = 0;
    for (int k = 0; k < 4 * groups; ++k) {
      if (((open >> k) & 1u) == 0) continue;
      const double qlo = t.h2 * lanes.lo[0][k] + t.k2 * lanes.lo[1][k] + t.l2 * lanes.lo[2][k] + t.hk * t.d_lo[k] +
                         t.kl * t.e_lo[k] + t.hl * t.f_lo[k];
      const double qhi = t.h2 * lanes.hi[0][k] + t.k2 * lanes.hi[1][k] + t.l2 * lanes.hi[2][k] + t.hk * t.d_hi[k] +
                         t.kl * t.e_hi[k] + t.hl * t.f_hi[k];
      if (qlo <= top && qhi >= bottom) one |= std::uint64_t{1} << k;
    }
    *m++ = one;
    two |= fit & one;
    fit |= one;
  }
  several = two;
  return fit & open;
}

// The form with the index products p (h^2, k^2, l^2, hk, kl, hl) at the four
// corners whose coefficients a..f hold, in the order q_bounds sums it.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d form_at(const __m256d* p, const double* a, const double* b,
                                                                   const double* c, const double* d, const double* e,
                                                                   const double* f) {
  const __m256d ab = _mm256_add_pd(_mm256_mul_pd(p[0], _mm256_load_pd(a)), _mm256_mul_pd(p[1], _mm256_load_pd(b)));
  const __m256d cd = _mm256_add_pd(_mm256_mul_pd(p[2], _mm256_load_pd(c)), _mm256_mul_pd(p[3], _mm256_load_pd(d)));
  const __m256d ef = _mm256_add_pd(_mm256_mul_pd(p[4], _mm256_load_pd(e)), _mm256_mul_pd(p[5], _mm256_load_pd(f)));
  return _mm256_add_pd(_mm256_add_pd(ab, cd), ef);
}

[[gnu::target("avx2")]] std::uint64_t fitting_avx2(int groups, std::uint64_t open, int i, const hkl_t* in,
                                                   std::size_t n, std::uint64_t* m, std::uint64_t& several) {
  const double q = search_common.iq_obs(i), e = search_common.iq_err(i);
  const __m256d top = _mm256_set1_pd(q + e), bottom = _mm256_set1_pd(q - e);
  std::uint64_t fit = 0, two = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const q_terms t(in[j]);
    const __m256d p[6] = {_mm256_set1_pd(t.h2), _mm256_set1_pd(t.k2), _mm256_set1_pd(t.l2),
                          _mm256_set1_pd(t.hk), _mm256_set1_pd(t.kl), _mm256_set1_pd(t.hl)};
    std::uint64_t one = 0;
    for (int g = 0; g < groups; ++g) {
      if (((open >> (4 * g)) & 0xFu) == 0) continue;
      const int o = 4 * g;
      const __m256d lo =
          form_at(p, lanes.lo[0] + o, lanes.lo[1] + o, lanes.lo[2] + o, t.d_lo + o, t.e_lo + o, t.f_lo + o);
      const __m256d hi =
          form_at(p, lanes.hi[0] + o, lanes.hi[1] + o, lanes.hi[2] + o, t.d_hi + o, t.e_hi + o, t.f_hi + o);
      const __m256d ok = _mm256_and_pd(_mm256_cmp_pd(lo, top, _CMP_LE_OQ), _mm256_cmp_pd(hi, bottom, _CMP_GE_OQ));
      one |= static_cast<std::uint64_t>(_mm256_movemask_pd(ok)) << o;
    }
    *m++ = one;
    two |= fit & one;
    fit |= one;
  }
  several = two;
  return fit & open;
}

// The test for children that share the bounds of the coefficients in S (bit
// p: coefficient p): the shared terms of a candidate's Q bounds are one sum
// for all children, and only the others are summed lane by lane (the values
// are exact integers, so the order of the sums does not matter).
template <unsigned S>
[[gnu::target("avx2")]] std::uint64_t fitting_shared_avx2(int groups, std::uint64_t open, int i, const hkl_t* in,
                                                          std::size_t n, std::uint64_t* m, std::uint64_t& several) {
  const double q = search_common.iq_obs(i), e = search_common.iq_err(i);
  const __m256d top = _mm256_set1_pd(q + e), bottom = _mm256_set1_pd(q - e);
  std::uint64_t fit = 0, two = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const q_terms t(in[j]);
    const double prod[6] = {t.h2, t.k2, t.l2, t.hk, t.kl, t.hl};
    const double* const lo_of[6] = {lanes.lo[0], lanes.lo[1], lanes.lo[2], t.d_lo, t.e_lo, t.f_lo};
    const double* const hi_of[6] = {lanes.hi[0], lanes.hi[1], lanes.hi[2], t.d_hi, t.e_hi, t.f_hi};
    double c_lo = 0.0, c_hi = 0.0;
#pragma GCC unroll 6
    for (std::size_t x = 0; x < 6; ++x)
      if (((S >> x) & 1u) != 0) c_lo += prod[x] * lo_of[x][0], c_hi += prod[x] * hi_of[x][0];
    __m256d p[6];
#pragma GCC unroll 6
    for (std::size_t x = 0; x < 6; ++x) p[x] = _mm256_set1_pd(prod[x]);
    const __m256d base_lo = _mm256_set1_pd(c_lo), base_hi = _mm256_set1_pd(c_hi);
    std::uint64_t one = 0;
    for (int g = 0; g < groups; ++g) {
      if (((open >> (4 * g)) & 0xFu) == 0) continue;
      const int o = 4 * g;
      __m256d lo = base_lo, hi = base_hi;
#pragma GCC unroll 6
      for (std::size_t x = 0; x < 6; ++x)
        if (((S >> x) & 1u) == 0) {
          lo = _mm256_add_pd(lo, _mm256_mul_pd(p[x], _mm256_load_pd(lo_of[x] + o)));
          hi = _mm256_add_pd(hi, _mm256_mul_pd(p[x], _mm256_load_pd(hi_of[x] + o)));
        }
      const __m256d ok = _mm256_and_pd(_mm256_cmp_pd(lo, top, _CMP_LE_OQ), _mm256_cmp_pd(hi, bottom, _CMP_GE_OQ));
      one |= static_cast<std::uint64_t>(_mm256_movemask_pd(ok)) << o;
    }
    *m++ = one;
    two |= fit & one;
    fit |= one;
  }
  several = two;
  return fit & open;
}

// Lane g (0..3) of v in every lane.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d lane_of(__m256d v, int g) {
  switch (g) {
    case 0: return _mm256_permute4x64_pd(v, 0x00);
    case 1: return _mm256_permute4x64_pd(v, 0x55);
    case 2: return _mm256_permute4x64_pd(v, 0xAA);
    default: return _mm256_permute4x64_pd(v, 0xFF);
  }
}

// The test for children that form grid (S, I, O, G) of grid_sets: the terms
// of the coefficients in S are summed once, those in I once for the four
// lanes, those in O once for the groups (S and O moved to the window's
// side), those of any other coefficient group by group. The values are exact
// integers, so the order of the sums and the moves do not matter: each bit
// is the one fitting_avx2 finds. A group without an open child keeps no bit,
// as there.
template <unsigned S, unsigned I, unsigned O, int G>
[[gnu::target("avx2")]] std::uint64_t fitting_grid_avx2(std::uint64_t open, int i, const hkl_t* in, std::size_t n,
                                                        std::uint64_t* m, std::uint64_t& several) {
  static_assert((S & I) == 0 && (S & O) == 0 && (I & O) == 0);
  constexpr unsigned V = 0x3Fu & ~(S | I | O);
  const double q = search_common.iq_obs(i), e = search_common.iq_err(i);
  std::uint64_t groups_open = 0;
  for (int g = 0; g < G; ++g)
    if (((open >> (4 * g)) & 0xFu) != 0) groups_open |= std::uint64_t{0xF} << (4 * g);
  std::uint64_t fit = 0, two = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const q_terms t(in[j]);
    const double prod[6] = {t.h2, t.k2, t.l2, t.hk, t.kl, t.hl};
    const double* const lo_of[6] = {lanes.lo[0], lanes.lo[1], lanes.lo[2], t.d_lo, t.e_lo, t.f_lo};
    const double* const hi_of[6] = {lanes.hi[0], lanes.hi[1], lanes.hi[2], t.d_hi, t.e_hi, t.f_hi};
    // The groups' bounds of the cross terms, by the sign of the index product.
    const bool lo_side[6] = {true, true, true, t.hk >= 0, t.kl >= 0, t.hl >= 0};
    double top = q + e, bottom = q - e;
#pragma GCC unroll 6
    for (std::size_t x = 0; x < 6; ++x)
      if (((S >> x) & 1u) != 0) top -= prod[x] * lo_of[x][0], bottom -= prod[x] * hi_of[x][0];
    __m256d p[6];
#pragma GCC unroll 6
    for (std::size_t x = 0; x < 6; ++x) p[x] = _mm256_set1_pd(prod[x]);
    __m256d lanes_lo = _mm256_setzero_pd(), lanes_hi = _mm256_setzero_pd();
    __m256d top_of = _mm256_set1_pd(top), bottom_of = _mm256_set1_pd(bottom);
#pragma GCC unroll 6
    for (std::size_t x = 0; x < 6; ++x) {
      if (((I >> x) & 1u) != 0) {
        lanes_lo = _mm256_add_pd(lanes_lo, _mm256_mul_pd(p[x], _mm256_load_pd(lo_of[x])));
        lanes_hi = _mm256_add_pd(lanes_hi, _mm256_mul_pd(p[x], _mm256_load_pd(hi_of[x])));
      } else if (((O >> x) & 1u) != 0) {
        const double* glo = lo_side[x] ? grid.lo[x] : grid.hi[x];
        const double* ghi = lo_side[x] ? grid.hi[x] : grid.lo[x];
        top_of = _mm256_sub_pd(top_of, _mm256_mul_pd(p[x], _mm256_load_pd(glo)));
        bottom_of = _mm256_sub_pd(bottom_of, _mm256_mul_pd(p[x], _mm256_load_pd(ghi)));
      }
    }
    std::uint64_t one = 0;
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) {
      const int o = 4 * g;
      __m256d lo = lanes_lo, hi = lanes_hi;
#pragma GCC unroll 6
      for (std::size_t x = 0; x < 6; ++x)
        if (((V >> x) & 1u) != 0) {
          lo = _mm256_add_pd(lo, _mm256_mul_pd(p[x], _mm256_load_pd(lo_of[x] + o)));
          hi = _mm256_add_pd(hi, _mm256_mul_pd(p[x], _mm256_load_pd(hi_of[x] + o)));
        }
      // Group g's window, from lane g of the windows (in registers).
      const __m256d ok = _mm256_and_pd(_mm256_cmp_pd(lo, lane_of(top_of, g), _CMP_LE_OQ),
                                       _mm256_cmp_pd(hi, lane_of(bottom_of, g), _CMP_GE_OQ));
      one |= static_cast<std::uint64_t>(_mm256_movemask_pd(ok)) << o;
    }
    one &= groups_open;
    *m++ = one;
    two |= fit & one;
    fit |= one;
  }
  several = two;
  return fit & open;
}

template <int C>
std::uint64_t fitting_grid_of(std::uint64_t open, int i, const hkl_t* in, std::size_t n, std::uint64_t* m,
                              std::uint64_t& several) {
  constexpr grid_set g = grid_sets[C];
  return fitting_grid_avx2<g.shared, g.inner, g.outer, g.groups>(open, i, in, n, m, several);
}

std::uint64_t fitting_grid(int choice, std::uint64_t open, int i, const hkl_t* in, std::size_t n, std::uint64_t* m,
                           std::uint64_t& several) {
  switch (choice) {
    case 0: return fitting_grid_of<0>(open, i, in, n, m, several);
    case 1: return fitting_grid_of<1>(open, i, in, n, m, several);
    case 2: return fitting_grid_of<2>(open, i, in, n, m, several);
    case 3: return fitting_grid_of<3>(open, i, in, n, m, several);
    case 4: return fitting_grid_of<4>(open, i, in, n, m, several);
    case 5: return fitting_grid_of<5>(open, i, in, n, m, several);
    case 6: return fitting_grid_of<6>(open, i, in, n, m, several);
    default: return fitting_grid_of<7>(open, i, in, n, m, several);
  }
}
static_assert(n_grid_sets == 8);

// The children left, when four at most, gathered into the four lanes of one
// group (the last repeated past them): once most children have failed, the
// rest of the lines are asked of these alone (or of those gathered before,
// while they hold every child left). spread[t] holds the children whose
// lanes are set in t.
struct kid_pack {
  std::uint64_t of = 0;  // the children gathered (0: none)
  alignas(32) double lo[6][4];
  alignas(32) double hi[6][4];
  std::array<std::uint64_t, 16> spread{};
};
kid_pack pack;

// Whether at most four bits of m are set (clearing the lowest four leaves
// none; the library's bit count is a call in code built for any x86-64).
inline bool at_most_four(std::uint64_t m) {
  m &= m - 1, m &= m - 1, m &= m - 1;
  return (m & (m - 1)) == 0;
}

// Gathers the children of `left` (one to four of b[...]) into pack, their
// images as fill_avx2 makes them.
[[gnu::target("avx2")]] void pack_children(const box6* b, std::uint64_t left) {
  const box6* x[4];
  std::uint64_t one[4];
  int j = 0;
  for (std::uint64_t r = left; r != 0; r &= r - 1, ++j) {
    one[j] = r & (~r + 1);
    x[j] = &b[std::countr_zero(r)];
  }
  for (; j < 4; ++j) x[j] = x[j - 1], one[j] = 0;
  fill_four(x, pack.lo, pack.hi, 0);
  // Each set of lanes is the one without its lowest lane and that lane.
  pack.spread[0] = 0;
  for (unsigned t = 1; t < 16; ++t) pack.spread[t] = pack.spread[t & (t - 1)] | one[std::countr_zero(t)];
  pack.of = left;
}

// The children's test of one line for the children gathered in pack (they
// hold all of those left, `open`): the same sums as fitting_avx2 over its
// four lanes, each lane's verdict put back at its child's bit. Of the
// children not left, those gathered may keep a bit (as in the grid's
// kernels, where a child that failed keeps its lanes; only the bits of the
// children left are read).
[[gnu::target("avx2")]] std::uint64_t fitting_packed_avx2(std::uint64_t open, int i, const hkl_t* in, std::size_t n,
                                                          std::uint64_t* m, std::uint64_t& several) {
  const double q = search_common.iq_obs(i), e = search_common.iq_err(i);
  const __m256d top = _mm256_set1_pd(q + e), bottom = _mm256_set1_pd(q - e);
  std::uint64_t fit = 0, two = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const double h = in[j].h, k = in[j].k, l = in[j].l;
    const double hk = h * k, kl = k * l, hl = h * l;
    const __m256d p[6] = {_mm256_set1_pd(h * h), _mm256_set1_pd(k * k), _mm256_set1_pd(l * l),
                          _mm256_set1_pd(hk),    _mm256_set1_pd(kl),    _mm256_set1_pd(hl)};
    const bool d = hk >= 0, ee = kl >= 0, f = hl >= 0;
    const __m256d lo = form_at(p, pack.lo[0], pack.lo[1], pack.lo[2], d ? pack.lo[3] : pack.hi[3],
                               ee ? pack.lo[4] : pack.hi[4], f ? pack.lo[5] : pack.hi[5]);
    const __m256d hi = form_at(p, pack.hi[0], pack.hi[1], pack.hi[2], d ? pack.hi[3] : pack.lo[3],
                               ee ? pack.hi[4] : pack.lo[4], f ? pack.hi[5] : pack.lo[5]);
    const __m256d ok = _mm256_and_pd(_mm256_cmp_pd(lo, top, _CMP_LE_OQ), _mm256_cmp_pd(hi, bottom, _CMP_GE_OQ));
    const std::uint64_t one = pack.spread[static_cast<std::size_t>(_mm256_movemask_pd(ok))];
    *m++ = one;
    two |= fit & one;
    fit |= one;
  }
  several = two;
  return fit & open;
}

// The children's test of one line, for children sharing the bounds of the
// coefficients in `shared`.
std::uint64_t fitting(unsigned shared, int groups, std::uint64_t open, int i, const hkl_t* in, std::size_t n,
                      std::uint64_t* m, std::uint64_t& several) {
  if (!detail::cpu_has_avx2) return fitting_plain(groups, open, i, in, n, m, several);
  // The sets the hypotheses make.
  switch (shared) {
    case 0x1: return fitting_shared_avx2<0x1>(groups, open, i, in, n, m, several);
    case 0x2: return fitting_shared_avx2<0x2>(groups, open, i, in, n, m, several);
    case 0x3: return fitting_shared_avx2<0x3>(groups, open, i, in, n, m, several);
    case 0x4: return fitting_shared_avx2<0x4>(groups, open, i, in, n, m, several);
    case 0x8: return fitting_shared_avx2<0x8>(groups, open, i, in, n, m, several);
    case 0xB: return fitting_shared_avx2<0xB>(groups, open, i, in, n, m, several);
    default: return fitting_avx2(groups, open, i, in, n, m, several);
  }
}

}  // namespace

std::uint64_t detail::kids_keeping_lines(const box6* b, int n, int level, unsigned shared, bool grids) {
  if (level >= 2 && level <= 7) {
    kid_fits& f = fits_of[static_cast<std::size_t>(level)];
    f.valid = false;
    f.view = -1;
    f.pairs_to = 0;
  }
  if (n <= 0) return 0;
  const std::uint64_t all = n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
  if (n > 64 || level < 2 || level > 7 || baf.n_unindexed(level - 1) + 1 != search_common.unindexed_limit) {
    // The children's own tests read the parent's lists in full.
    if (level >= 3 && level <= 7) detail::kid_lists_written(level - 1);
    return all;
  }
  const int groups = (n + 3) / 4;
  const int grid_kernel = grids && (n == 8 || n == 16) && detail::cpu_has_avx2 ? grid_of(b, n, level) : -1;
  // A grid's kernel has the lanes it reads filled.
  if (grid_kernel < 0) {
    if (detail::cpu_has_avx2)
      fill_avx2(b, n, groups);
    else
      fill_plain(b, n, groups);
  }
  std::uint64_t alive = all;
  const int n_fom = jcount.n_fom;
  line_order& order = kid_line_order[static_cast<std::size_t>(level)];
  order.fit(n_fom);
  kid_fits& f = fits_of[static_cast<std::size_t>(level)];
  f.used = 0;
  // Once four children at most are left, the rest of the lines are asked of
  // them alone (for more than one group of children).
  const bool packs = detail::cpu_has_avx2 && groups > 1;
  pack.of = 0;
  // Each line with candidates keeps the children it has a candidate for; a
  // child it leaves without one fails at level (one line more than its
  // parent). Each candidate's fits are kept over the children left before
  // the line, which hold those left at the end. A line of the parent's view
  // is gathered as it is read (the coincident lines and the kept children's
  // lists read it again).
  auto keep = [&](int i) {
    const auto u = static_cast<std::size_t>(i);
    f.count[u] = 0;
    const line_span v = level_line(i, level - 1);
    const std::size_t n = v.size();
    if (n == 0) return true;
    const hkl_t* c = v.data();
    f.count[u] = static_cast<int>(n);
    std::uint64_t* m = f.room(i, n);
    std::uint64_t& several = f.several[u];
    if (packs && at_most_four(alive)) {
      if ((alive & ~pack.of) != 0) pack_children(b, alive);
      alive = fitting_packed_avx2(alive, i, c, n, m, several);
    } else {
      alive = grid_kernel >= 0 ? fitting_grid(grid_kernel, alive, i, c, n, m, several)
                               : fitting(shared, groups, alive, i, c, n, m, several);
    }
    return alive != 0;
  };
  for (int x = 0; x < n_fom; ++x) {
    const int i = order.at[static_cast<std::size_t>(x)];
    const std::uint64_t before = alive;
    const bool left = keep(i);
    if (alive != before) order.to_front(x);
    if (!left) return 0;
  }
  f.kept = alive;
  f.valid = true;
  return alive;
}

bool detail::kid_lists_ready(int level) {
  return level >= 2 && level <= 7 && fits_of[static_cast<std::size_t>(level)].valid;
}

bool detail::kid_view(int k, int level) {
  if (level < 2 || level > 7 || k < 0 || k >= 64) return false;
  kid_fits& f = fits_of[static_cast<std::size_t>(level)];
  if (!f.valid || ((f.kept >> k) & 1u) == 0) return false;
  // Every line of the parent keeps a candidate for the child (else the
  // child was not kept), so it ends with as many lines without one.
  baf.n_unindexed(level) = baf.n_unindexed(level - 1);
  f.view = k;
  ++f.gen;
  return true;
}

void detail::kid_lists_written(int level) {
  if (level < 2 || level > 7) return;
  kid_fits& f = fits_of[static_cast<std::size_t>(level)];
  if (f.view < 0) return;
  for (int i = 1; i <= jcount.n_fom; ++i) {
    const line_span v = level_line(i, level);
    baf.lists.list(i, level).assign(v.data(), v.data() + v.size());
  }
  f.view = -1;
}

namespace {
// The lines in the order trial_lines_lost asks them.
line_order trial_order;
}  // namespace

bool detail::trial_lines_lost(const tric_bounds& b) {
  int lost = baf.n_unindexed(7);
  const int limit = search_common.unindexed_limit;
  const int n_fom = jcount.n_fom;
  line_order& order = trial_order;
  order.fit(n_fom);
  const line_probe t(b);
  for (int x = 0; x < n_fom; ++x) {
    const int i = order.at[static_cast<std::size_t>(x)];
    const line_span v = level_line(i, 7);
    if (v.empty() || t.any(i, v.data(), v.size())) continue;
    if (++lost >= limit) {
      order.to_front(x);
      return true;
    }
  }
  return false;
}

void detail::drop_kid_view(int level) {
  if (level == 0)
    for (kid_fits& f : fits_of) f.view = -1;
  else if (level >= 2 && level <= 7)
    fits_of[static_cast<std::size_t>(level)].view = -1;
}

bool detail::kid_lists(int k, int level) {
  if (!kid_view(k, level)) return false;
  kid_lists_written(level);
  return true;
}

bool detail::kid_coincident(int k, int level, int last) {
  if (level < 2 || level > 7 || k < 0 || k >= 64) return false;
  kid_fits& f = fits_of[static_cast<std::size_t>(level)];
  if (!f.valid || ((f.kept >> k) & 1u) == 0) return false;
  if (last > jcount.n_fom) {
    // Lines past those the masks cover: the test on the lists written.
    kid_lists_written(level);
    return pair_test(level, last);
  }
  if (f.pairs_to != last) {
    std::uint64_t any = 0;
    // For each pair of lines, the kept children with one candidate in each
    // (every line of the parent with candidates keeps one for them), the
    // same one.
    auto one = [&](std::size_t u) { return f.count[u] == 0 ? 0 : f.kept & ~f.several[u]; };
    for (int i = 1; i < last; ++i) {
      const auto u = static_cast<std::size_t>(i);
      std::uint64_t both = one(u) & one(u + 1), same = 0;
      if (both != 0) {
        const line_span a = level_line(i, level - 1);
        const line_span b = level_line(i + 1, level - 1);
        const std::uint64_t* ma = f.masks.data() + f.at[u];
        const std::uint64_t* mb = f.masks.data() + f.at[u + 1];
        for (std::size_t x = 0; x < a.size(); ++x) {
          const std::uint64_t sx = ma[x] & both;
          if (sx == 0) continue;
          for (std::size_t y = 0; y < b.size(); ++y)
            if (a[x] == b[y]) same |= sx & mb[y];
        }
      }
      f.pair[u] = same;
      any |= same;
    }
    f.pairs_to = last;
    f.pair_any = any;
  }
  // A decided call had one line to spare: one pair fails the child.
  if (baf.n_unindexed(level - 1) + 1 == search_common.unindexed_limit) return ((f.pair_any >> k) & 1u) != 0;
  int n = baf.n_unindexed(level - 1);
  for (int i = 1; i < last; ++i) n += static_cast<int>((f.pair[static_cast<std::size_t>(i)] >> k) & 1u);
  return n >= search_common.unindexed_limit;
}

namespace {

void trials(const box6& b);
void run_level(int level);

// The lists of a box that passed its hkl test at `level` still need the
// coincident-lines test.
bool coincident_fail(int level) { return detail::pair_test(level, search_common.n_search); }

// The hkl and coincident-lines tests of a box of a level whose volume test
// passed (im: its integer images); true when it passed the level.
bool lists_pass(int level, const tric_bounds& im) {
  const int limit = search_common.unindexed_limit;
  if (level == 1) {
    if (detail::mt.hl0_valid != 0)
      trihkl(im);
    else if (!detail::trihklb_unless_pairs_fail(im))
      return false;
    if (baf.n_unindexed(1) >= limit) return false;
    if (detail::count_lines_from_six()) return false;
  } else {
    trihkl1(im, level);
    if (baf.n_unindexed(level) >= limit) return false;
  }
  if (coincident_fail(level)) return false;
  ++T.level_count[static_cast<std::size_t>(level)];
  return true;
}

// One box of a level (after its parameters are set): true when it passed.
bool test_box(box6& b, int level) { return !volume_out(b) && lists_pass(level, images(b)); }

void descend(int level) {
  if (level == 7) {
    trials(T.lv[7]);
  } else {
    T.lv[static_cast<std::size_t>(level + 1)] = T.lv[static_cast<std::size_t>(level)];
    run_level(level + 1);  // levels 5..7 form triclini3 for each level-4 box
  }
}

// The loops over A..F of one level. Level 1 is the grid over the hypothesis
// ranges; each later level halves the active parameters of its parent box.
// A "stop" of a tie ends the level: at level 1 the search of the hypothesis,
// at a later level the remaining children of the parent.
void run_level(int level) {
  const float s = level == 1 ? 0.0027f : T.steps[static_cast<std::size_t>(level)];
  box6& b = T.lv[static_cast<std::size_t>(level)];
  const box6 parent = level == 1 ? box6{} : T.lv[static_cast<std::size_t>(level - 1)];
  std::array<int, 6> j0{}, j1{};
  if (level == 1) {
    const int n[6] = {static_cast<int>((amaxdd.a_max - T.a_min) / s), static_cast<int>((T.b_max - T.b_min) / s),
                      static_cast<int>((iidd.c_max - T.c_min) / s), static_cast<int>((T.d_max - T.d_min) / s),
                      static_cast<int>(T.e_max / s), static_cast<int>(T.f_max / s)};
    for (int v : n)
      if (v < 0) return;
    for (int p = 0; p < 6; ++p) j1[static_cast<std::size_t>(p)] = n[p];
    j0[pE] = -n[pE];
  } else {
    j1.fill(1);
  }
  auto single = [&](int p) { return !T.is_active(p); };
  auto set = [&](int p, int j) {
    const auto u = static_cast<std::size_t>(p);
    if (single(p)) {
      if (!T.tied(p)) T.fixed(p, b.lo[u], b.hi[u]);
      return;
    }
    float origin;
    if (level > 1) {
      origin = parent.lo[u];
    } else {
      switch (p) {
        case pA: origin = T.a_min; break;
        case pB: origin = T.b_min; break;
        case pC: origin = T.c_min; break;
        case pD: origin = T.d_min; break;
        default: origin = 0.0f; break;
      }
    }
    b.lo[u] = origin + static_cast<float>(j) * s;
    b.hi[u] = b.lo[u] + s;
  };
  auto range = [&](int p, int& from, int& to) {
    if (single(p)) {
      from = to = 0;
    } else {
      from = j0[static_cast<std::size_t>(p)];
      to = j1[static_cast<std::size_t>(p)];
    }
  };
  int a0, a1, b0, b1, c0, c1, d0, d1, e0, e1, f0, f1;
  range(pA, a0, a1), range(pB, b0, b1), range(pC, c0, c1), range(pD, d0, d1), range(pE, e0, e1), range(pF, f0, f1);
  // From level 2 on the loops only collect the children of the parent, in
  // the order they are visited afterwards.
  auto& kids = T.kids[static_cast<std::size_t>(level - 1)];
  int n_kids = 0;
  // From level 2 on, the E and F intervals of the children of a D step.
  const detail::kid_steps kid_ef =
      level > 1 ? detail::kid_steps_of(parent, s, !single(pE), T.tied(pE), !single(pF)) : detail::kid_steps{};
  detail::ordered_items* items = nullptr;  // level 1: the D and E steps in order
  auto loops = [&] {
    for (int ja = a0; ja <= a1; ++ja) {
      set(pA, ja);
      if (T.t_da.on) {
        const flow fl = tie_d_linear(b, b.lo[pA], b.hi[pA], T.t_da, b_upper(b, level));
        if (fl == flow::stop) return;
        if (fl != flow::go) continue;
      }
      if (T.t_ba.on) {
        const flow fl = tie_b(b);
        if (fl == flow::stop) return;
        if (fl != flow::go) continue;
      }
      for (int jb = b0; jb <= b1; ++jb) {
        set(pB, jb);
        if (T.t_db.on) {
          const flow fl = tie_d_linear(b, b.lo[pB], b.hi[pB], T.t_db, b.hi[pB]);
          if (fl == flow::stop) return;
          if (fl != flow::go) continue;
        }
        if (T.t_dab.on) {
          const flow fl = tie_d_sum(b);
          if (fl == flow::next_outer) break;
          if (fl != flow::go) continue;
        }
        for (int jc = c0; jc <= c1; ++jc) {
          set(pC, jc);
          if (level == 1 && !single(pC) && b.lo[pC] > iidd.c_max + margin) break;
          if (T.t_ebc.on) {
            const flow fl = tie_e(b);
            if (fl == flow::leave) break;
            if (fl != flow::go) continue;
          }
          for (int jd = d0; jd <= d1; ++jd) {
            set(pD, jd);
            if (!single(pD)) {
              if (level == 1 && b.lo[pD] > T.d_max + margin) break;
              if (sq(b.lo[pD] - margin) > metric_f * b.hi[pA] * b.hi[pB]) break;
            }
            if (items != nullptr && !items->begin_item()) continue;
            if (level > 1) {
              n_kids = collect_kids_at(b, kid_ef, kids.data(), n_kids);
              continue;
            }
            for (int je = e0; je <= e1; ++je) {
              set(pE, je);
              if (!single(pE)) {
                const float elo = b.lo[pE];
                if (elo >= 0.0f) {
                  if ((level == 1 && elo > T.e_max + margin) ||
                      elo - margin > std::sqrt(metric_f * b.hi[pB] * b.hi[pC]))
                    break;
                } else {
                  const float eh = std::fabs(b.hi[pE] - margin);
                  if ((level == 1 && eh > T.e_max) || eh > 2.0f * std::sqrt(b.hi[pB] * b.hi[pC])) continue;
                }
              }
              if (items != nullptr && !items->begin_step()) continue;
              if (level == 1) {
                detail::mt.hl0_valid = -1;
                detail::mt.f_cap = detail::f_loop_cap(b, s, T.f_max, single(pF));
              }
              const detail::f_volume_bound window =
                  level == 1 ? detail::f_volume_bound(b, s, T.f_max) : detail::f_volume_bound();
              const detail::f_volume_sure sure = level == 1 ? detail::f_volume_sure(b) : detail::f_volume_sure();
              f_runs runs(s, f1);
              // Made when the loop reaches its second step (most loops of the
              // search end at their first).
              detail::f_small_cells small;
              int small_tried_to = 0;  // the runs of small cells asked so far
              // The last step the limits on F let the loop ask (found when a
              // run first needs it): a run passed over ends there at most.
              int f_stop = -1;
              auto stop_step = [&] {
                if (f_stop >= 0) return f_stop;
                const float a_c = metric_f * b.hi[pA] * b.hi[pC];
                auto asked = [&](int j) {
                  const float x = 0.0f + static_cast<float>(j) * s;
                  return !(x > T.f_max - margin || sq(x - margin) > a_c);
                };
                // F_lo, and F_lo - 1.0E-8 from the first step on, grow with
                // the step: the steps asked are those up to some step.
                int good = f0, bad = f1 + 1;
                const double guess = std::min(static_cast<double>(T.f_max), std::sqrt(static_cast<double>(a_c))) / s;
                if (guess > good && guess < bad) {
                  const int g = static_cast<int>(guess);
                  (asked(g) ? good : bad) = g;
                  if (good == g && g + 1 < bad) (asked(g + 1) ? good : bad) = g + 1;
                  if (bad == g && g - 1 > good) (asked(g - 1) ? good : bad) = g - 1;
                }
                while (bad - good > 1) {
                  const int mid = good + (bad - good) / 2;
                  (asked(mid) ? good : bad) = mid;
                }
                return f_stop = good;
              };
              for (int jf = f0; jf <= f1; ++jf) {
                set(pF, jf);
                const float flo = b.lo[pF];
                if (level == 1) {
                  if (flo > T.f_max - margin || sq(flo - margin) > metric_f * b.hi[pA] * b.hi[pC]) break;
                  // A run of steps whose cells are all too small for the
                  // window is passed over at once when none of its steps
                  // ends the loop.
                  if (jf > small_tried_to) {
                    if (jf == 1 && !single(pF)) small = detail::f_small_cells(b, s, T.f_max);
                    int end = small.last(jf, f1);
                    if (end > jf) end = std::min(end, stop_step());
                    if (end > jf) {
                      if (detail::f_steps_quiet(b, s, T.f_max, jf, end)) {
                        set(pF, end);
                        jf = end;
                        continue;
                      }
                      small_tried_to = end;
                    }
                  }
                  // Inside a run of steps that fails its lines only the tests
                  // that end the loop are asked (the volume bound below only
                  // ends it early: the boxes it leaves out fail the window).
                  const bool dead = !single(pF) && runs.inside(jf);
                  // The volume window rejects this box and all that follow.
                  if (!dead && window.out_from(flo)) break;
                  if (dead && jf >= 1 && runs.dead_to() > jf) {
                    // None of the steps left in the run can end the loop:
                    // they are passed over together.
                    const int end = std::min(runs.dead_to(), stop_step());
                    if (end > jf && detail::f_steps_quiet(b, s, T.f_max, jf, end)) {
                      set(pF, end);
                      jf = end;
                      continue;
                    }
                  }
                  // A box the volume window surely rejects fails whatever the
                  // other tests say: only those that end the loop are asked
                  // (the runs only pass over tests that reject).
                  if (dead || sure.out(flo, b.hi[pF]) || (!single(pF) && runs.lost(b, jf))) {
                    if (definite_may_leave(b) && detail::tric_definite(b) == 2) break;
                    continue;
                  }
                  const int fl = detail::tric_definite(b);
                  if (fl == 2) break;
                  if (fl == 1) continue;
                  if (window.out(flo, b.hi[pF])) continue;
                  if (near_stored(b)) continue;
                }
                if (!test_box(b, level)) continue;
                descend(level);
              }
            }
          }
        }
      }
    }
  };
  if (level == 1) {
    // The D steps of the level-1 loops and their E steps may run on
    // several processes (dikhot_speculation.h), with the same results.
    detail::ordered_items run(T.level_count, search_state, e1 - e0 + 1);
    items = &run;
    run.run_to_end(loops);
  } else {
    loops();
  }
  // The children whose lists surely fail (most of them) are found for all of
  // them at once and are not asked the proximity and volume tests: each test
  // only rejects, and none changes what the others read (the lists of the
  // parent stay as they are while a child descends), so the order does not
  // change which children pass.
  // A kept child of a decided parent has a candidate in every line, so that
  // quick_lost does not reject it, and its lists are read off what the
  // children's test found (they are those trihkl1 makes).
  // A coefficient neither halved nor tied keeps its fixed interval in every
  // child.
  unsigned shared = 0;
  for (int p = 0; p < 6; ++p)
    if (single(p) && !T.tied(p)) shared |= 1u << p;
  const std::uint64_t keep = detail::kids_keeping_lines(kids.data(), n_kids, level, shared, true);
  const bool decided = detail::kid_lists_ready(level);
  for (int k = 0; k < n_kids; ++k) {
    if (((keep >> k) & 1u) == 0) continue;
    b = kids[static_cast<std::size_t>(k)];
    if (decided) {
      // The child's lists are a view of its parent's, whose lines are
      // gathered as the next level reads them (at level 7 the tests of the
      // trials' pieces read the view; a trial writes them out).
      if (near_stored(b) || volume_out(b)) continue;
      detail::kid_view(k, level);
      if (baf.n_unindexed(level) >= search_common.unindexed_limit ||
          detail::kid_coincident(k, level, search_common.n_search))
        continue;
      ++T.level_count[static_cast<std::size_t>(level)];
    } else {
      const tric_bounds im = images(b);
      if (detail::quick_lost(im, level) || near_stored(b) || volume_out(b) || !lists_pass(level, im)) continue;
    }
    detail::ordered_items::descent(level, [&] { descend(level); });
  }
  detail::drop_kid_view(level);
}

// ---- trials ------------------------------------------------------------------

cell6 direct_cell(float a, float b, float c, float d, float e, float f) {
  const float rd = search_common.rad_to_deg;
  const float vs = 0.5f * std::sqrt(d * e * f + 4.0f * a * b * c - a * e * e - b * f * f - c * d * d);
  const float sa = std::sqrt(1.0f - e * e / (4.0f * b * c)), sb = std::sqrt(1.0f - f * f / (4.0f * a * c)),
              sg = std::sqrt(1.0f - d * d / (4.0f * a * b));
  cell6 x;
  x.a = sa * std::sqrt(b * c) / vs;
  x.b = sb * std::sqrt(a * c) / vs;
  x.c = sg * std::sqrt(a * b) / vs;
  x.alpha = acosr((d * f / (4.0f * a) - e / 2.0f) / (sb * sg * std::sqrt(b * c))) * rd;
  x.beta = acosr((d * e / (4.0f * b) - f / 2.0f) / (sa * sg * std::sqrt(a * c))) * rd;
  x.gamma = acosr((e * f / (4.0f * c) - d / 2.0f) / (sa * sb * std::sqrt(a * b))) * rd;
  return x;
}


void trial(const box6& fb) {
  auto& sc = search_common;
  trihkl1(images(fb), 8);
  const int limit = sc.unindexed_limit;
  if (baf.n_unindexed(8) >= limit || coincident_fail(8)) return;
  ++T.level_count[8];
  std::array<float, 6> p;
  for (std::size_t k = 0; k < 6; ++k) p[k] = (fb.lo[k] + fb.hi[k]) * 0.5f;
  sc.cell_cur(1) = p[0], sc.cell_cur(2) = p[1], sc.cell_cur(3) = p[2];
  ddeeff.d_coef = p[3], ddeeff.e_coef = p[4], ddeeff.f_coef = p[5];
  const cell6 cell = direct_cell(p[0], p[1], p[2], p[3], p[4], p[5]);
  sc.cell_cur(5) = cell.a, sc.cell_cur(6) = cell.b, sc.cell_cur(7) = cell.c;
  sc.cell_cur(8) = cell.alpha, sc.cell_cur(9) = cell.beta, sc.cell_cur(10) = cell.gamma;
  if (T.memory.add(p, cell)) {
    // A repeat stays stored, which the later boxes read: a worker leaves the
    // memory as it was and hands the item to the search process.
    if (detail::speculating()) {
      T.memory.forget_last();
      throw detail::speculation_stop{};
    }
    return;
  }
  bool more = true;
  try {
    more = affpar(triclinic, 6);
  } catch (const detail::speculation_stop&) {
    T.memory.forget_last();
    throw;
  }
  if (!more) throw detail::solutions_full_stop{};
  if (baf.fom_m == -1000.0f) {
    T.memory.forget_last();
    return;
  }
  T.memory.accept_last({sc.cell_cur(1), sc.cell_cur(2), sc.cell_cur(3), ddeeff.d_coef, ddeeff.e_coef, ddeeff.f_coef},
                       cell6{sc.cell_cur(5), sc.cell_cur(6), sc.cell_cur(7), sc.cell_cur(8), sc.cell_cur(9), sc.cell_cur(10)});
  T.found = 1;
  if (sq(sc.vol_max) < vmax.v2_max) vmax.v2_max = sq(sc.vol_max);
}

// The ranks of the pieces trial_pieces keeps (reused from box to box).
std::vector<long long> kept_ranks;

}  // namespace

void detail::trial_pieces(const box6& b, const std::array<int, 6>& n, std::vector<box6>& out) {
  out.clear();
  auto lo_of = [&](std::size_t p, int j) { return b.lo[p] + static_cast<float>(j) * final_step; };
  auto hi_of = [&](std::size_t p, int j) { return lo_of(p, j) + final_step; };
  // The rank of a piece: its pieces' numbers as the digits of a number, that
  // of A the first.
  std::array<long long, 6> stride{};
  long long r = 1;
  for (std::size_t p = 6; p-- > 0;) {
    stride[p] = r;
    if (n[p] > 0) r *= n[p] + 1;
  }
  // The box of the pieces from[p]..to[p] of each parameter p: when the
  // level-7 candidates leave as many lines without one over that whole box
  // as fail a piece, they do so for each of its pieces too (a piece's bounds
  // lie inside it). A box that keeps its lines is cut in two across the
  // parameter of the most pieces, down to single pieces, each asked. The
  // box of all pieces is not asked: it holds the level-7 box, which kept its
  // lines (and a box of one piece is left to its trial's own test). Which
  // pieces are left does not depend on the order the boxes are asked in;
  // they are put in order afterwards.
  std::array<int, 6> from{}, to{};
  box6 all = b;
  for (std::size_t p = 0; p < 6; ++p)
    if (n[p] >= 0) to[p] = n[p], all.lo[p] = lo_of(p, 0), all.hi[p] = hi_of(p, n[p]);
  std::vector<long long>& kept = kept_ranks;
  kept.clear();
  auto split = [&](auto&& split_, const box6& box) -> void {
    std::size_t p = 6;
    int most = 0;
    for (std::size_t q = 0; q < 6; ++q)
      if (to[q] - from[q] > most) most = to[q] - from[q], p = q;
    if (p == 6) {
      long long rank = 0;
      for (std::size_t q = 0; q < 6; ++q) rank += static_cast<long long>(from[q]) * stride[q];
      kept.push_back(rank);
      return;
    }
    const int j0 = from[p], j1 = to[p], mid = j0 + (j1 - j0) / 2;
    box6 half = box;
    half.hi[p] = hi_of(p, mid);
    to[p] = mid;
    if (!trial_lines_lost(images(half))) split_(split_, half);
    half.hi[p] = box.hi[p];
    half.lo[p] = lo_of(p, mid + 1);
    from[p] = mid + 1, to[p] = j1;
    if (!trial_lines_lost(images(half))) split_(split_, half);
    from[p] = j0;
  };
  split(split, all);
  std::sort(kept.begin(), kept.end());
  for (const long long rank : kept) {
    box6 fb;
    for (std::size_t p = 0; p < 6; ++p) {
      if (n[p] < 0) {
        fb.lo[p] = b.lo[p], fb.hi[p] = b.hi[p];
      } else {
        const int j = n[p] > 0 ? static_cast<int>(rank / stride[p] % (n[p] + 1)) : 0;
        fb.lo[p] = lo_of(p, j);
        fb.hi[p] = fb.lo[p] + final_step;
      }
    }
    out.push_back(fb);
  }
}

namespace {

// The pieces of the level-7 box being searched that reach their trials
// (reused from box to box).
std::vector<box6> trial_boxes;

// The final pieces of a level-7 box: the parameters never halved are cut to
// the level-7 width. Each piece that keeps its lines has its trial, in the
// order of the parameters (the pieces of A outermost); the others would
// fail the trial's own test of the lines.
void trials(const box6& b) {
  std::array<int, 6> n{};
  for (std::size_t p = 0; p < 6; ++p) {
    const float w = b.hi[p] - b.lo[p];
    n[p] = (T.final_split[p] == 0 && w >= final_step) ? static_cast<int>(std::lround(w / final_step)) : -1;
  }
  detail::trial_pieces(b, n, trial_boxes);
  for (const box6& fb : trial_boxes) trial(fb);
}

// ---- hypotheses --------------------------------------------------------------

void fix(int p, float lo, float hi) {
  T.active[static_cast<std::size_t>(p)] = 0;
  T.final_split[static_cast<std::size_t>(p)] = 0;
  switch (p) {
    case pA: T.a_min = lo, amaxdd.a_max = hi; break;
    case pB: T.b_min = lo, T.b_max = hi; break;
    case pC: T.c_min = lo, iidd.c_max = hi; break;
    case pD: T.d_min = lo, T.d_max = hi, iidd.d_active = 0; break;
    default: break;
  }
}

void tie(int p, tie_t& t, float q, float e) {
  T.active[static_cast<std::size_t>(p)] = 0;
  T.final_split[static_cast<std::size_t>(p)] = 0;
  if (p == pD) iidd.d_active = 0;
  t = tie_t{true, q, e};
}

void defaults() {
  const auto& sc = search_common;
  T.level_count.fill(0);
  const float p8 = sc.q_obs(8) + sc.q_err(8);
  const float m = (sc.q_obs(1) - sc.q_err(1)) / 4.0f;
  T.a_min = m, amaxdd.a_max = p8;
  T.b_min = m, T.b_max = p8;
  T.c_min = m, iidd.c_max = 2.0f * p8;
  T.d_min = 0, T.d_max = std::sqrt(metric_f) * p8;
  T.e_max = 2.0f * p8;
  T.f_max = std::sqrt(metric_f) * p8;
  T.active.fill(1);
  T.final_split.fill(1);
  iidd.d_active = 1;
  T.t_da = T.t_db = T.t_dab = T.t_ebc = T.t_ba = tie_t{};
  iidd.n_d_cand = 0;
  iidd.d_cand_lo.clear(), iidd.d_cand_hi.clear(), iidd.d_cand_cmax.clear();
}

float amax() { return amaxdd.a_max; }
float cmax() { return iidd.c_max; }
float d_bound() { return std::sqrt(metric_f * amax() * T.b_max); }
float f_bound() { return std::sqrt(metric_f * amax() * cmax()); }
float e_bound() { return 2.0f * std::sqrt(T.b_max * cmax()); }

// D_max, F_max and E_max narrowed to what the A, B and C ranges allow.
void narrow_cross_terms() {
  T.d_max = std::min(d_bound(), T.d_max);
  T.f_max = std::min(f_bound(), T.f_max);
  T.e_max = std::min(e_bound(), T.e_max);
}

// The B, C updates of a tie E <- B + C with line 2 (q2, e2).
void updates_ebc(float q2, float e2) {
  const float s = 2.0f * std::max(T.b_max, cmax());
  T.c_min = std::max(q2 - T.b_max - e2 - s, T.c_min);
  T.b_min = std::max(q2 - cmax() - e2 - s, T.b_min);
  iidd.c_max = std::min(q2 - T.b_min + s + e2, cmax());
  T.b_max = std::min(q2 - T.c_min + s + e2, T.b_max);
}

// The A, B updates of a tie D <- A + B with line 1 (q1, e1).
void updates_dab(float q1, float e1) {
  amaxdd.a_max = std::min(q1 + e1 - T.b_min + T.d_max, amax());
  T.b_max = std::min(q1 + e1 - T.a_min + T.d_max, T.b_max);
  const float t = 2.0f * std::max(amax(), T.b_max);
  T.a_min = std::max(q1 - e1 - T.b_max - t, T.a_min);
  T.b_min = std::max(q1 - e1 - amax() - t, T.b_min);
}

void setup_hypothesis(int hyp) {
  const auto& sc = search_common;
  const float q1 = sc.q_obs(1), e1 = sc.q_err(1), q2 = sc.q_obs(2), e2 = sc.q_err(2);
  switch (hyp) {
    case 1: fix(pA, q1 - e1, q1 + e1), fix(pB, q2 - e2, q2 + e2); break;
    case 2: fix(pA, q1 - e1, q1 + e1), fix(pB, (q2 - e2) / 4.0f, (q2 + e2) / 4.0f); break;
    case 3: fix(pA, (q1 - e1) / 4.0f, (q1 + e1) / 4.0f), fix(pB, q2 - e2, q2 + e2); break;
    case 4: fix(pA, (q1 - e1) / 4.0f, (q1 + e1) / 4.0f), fix(pB, (q2 - e2) / 4.0f, (q2 + e2) / 4.0f); break;
    case 5:
      fix(pA, q1 - e1, q1 + e1);
      tie(pD, T.t_db, q2 - q1, e1 + e2);
      T.d_max = std::min(d_bound(), T.d_max);
      T.b_min = std::max(q2 - q1 - (e1 + e2) - T.d_max, T.b_min);
      T.e_max = std::min(e_bound(), T.e_max);
      T.f_max = std::min(f_bound(), T.f_max);
      return;
    case 6:
    case 11:
      if (hyp == 6)
        fix(pA, q1 - e1, q1 + e1);
      else
        fix(pA, q1 / 4.0f - e1, q1 / 4.0f + e1);
      tie(pE, T.t_ebc, q2, e2);
      updates_ebc(q2, e2);
      narrow_cross_terms();
      return;
    case 7:
    case 12:
      if (hyp == 7) {
        fix(pB, q2 - e2, q2 + e2);
        tie(pD, T.t_da, q1 - q2, e1 + e2);
      } else {
        fix(pB, (q2 - e2) / 4.0f, (q2 + e2) / 4.0f);
        tie(pD, T.t_da, q1 - q2 / 4.0f, e2 / 4.0f + e1);
      }
      T.d_max = std::min(d_bound(), T.d_max);
      T.a_min = std::max(T.t_da.q - T.t_da.e - T.d_max, T.a_min);
      T.e_max = std::min(e_bound(), T.e_max);
      if (hyp == 7)
        T.c_min = std::max(0.0f, T.c_min);
      else
        T.f_max = std::min(f_bound(), T.f_max);
      return;
    case 8:
    case 10:
      if (hyp == 8)
        fix(pC, q2 - e2, q2 + e2);
      else
        fix(pC, q2 / 4.0f - e2, q2 / 4.0f + e2);
      tie(pD, T.t_dab, q1, e1);
      updates_dab(q1, e1);
      narrow_cross_terms();
      return;
    case 9:
      fix(pA, (q1 - e1) / 4.0f, (q1 + e1) / 4.0f);
      tie(pD, T.t_db, q2 - q1 / 4.0f, e1 / 4.0f + e2);
      T.b_min = std::max(T.t_db.q - T.t_db.e - amax() - T.d_max, T.b_min);
      T.e_max = std::min(e_bound(), T.e_max);
      T.d_max = std::min(d_bound(), T.d_max);
      T.f_max = f_bound();
      T.c_min = std::max(0.0f, T.c_min);
      return;
    case 13:
      tie(pD, T.t_dab, q1, e1);
      tie(pE, T.t_ebc, q2, e2);
      updates_ebc(q2, e2);
      updates_dab(q1, e1);
      narrow_cross_terms();
      return;
    case 14:
      fix(pD, (q2 - q1) / 2.0f - (e1 + e2) / 2.0f, (q2 - q1) / 2.0f + (e1 + e2) / 2.0f);
      tie(pB, T.t_ba, (q1 + q2) / 2.0f, (e1 + e2) / 2.0f);
      amaxdd.a_max = std::min(T.t_ba.q + T.t_ba.e - T.b_min, amax());
      T.b_max = std::min(T.t_ba.q + T.t_ba.e - T.a_min, T.b_max);
      T.a_min = std::max(T.t_ba.q - T.t_ba.e - T.b_max, T.a_min);
      T.b_min = std::max(T.t_ba.q - T.t_ba.e - amax(), T.b_min);
      T.e_max = std::min(e_bound(), T.e_max);
      T.f_max = std::min(f_bound(), T.f_max);
      return;
    default:
      return;
  }
  // Hypotheses 1 to 4: the two lowest lines fix A and B.
  T.c_min = std::max(0.0f, T.c_min);
  narrow_cross_terms();
}

void triclini2() {
  T.lv[1] = box6{};
  detail::drop_kid_view(0);
  run_level(1);
}

// Hypotheses 1 to 4: each zone relation of the lowest lines proposes an
// interval of D, searched on its own before D is searched freely.
void search_d_candidates(int hyp) {
  struct saved_ranges {
    float d_min, d_max, c_max, c_min, f_max, e_max;
  } sv{T.d_min, T.d_max, cmax(), T.c_min, T.f_max, T.e_max};
  relspe_in.a_lo = T.a_min;
  relspe_in.b_lo = T.b_min;
  relspe_in.b_hi = T.b_max;
  relspe_in.a_mid = (T.a_min + amax()) / 2.0f;
  relspe_in.b_mid = (T.b_min + T.b_max) / 2.0f;
  relspe();
  if (iidd.n_d_cand == 0) {
    triclini2();
    return;
  }
  for (int k = 1; k <= iidd.n_d_cand; ++k) {
    T.final_split[pD] = 0;
    const bool first_rule = hyp == 1;
    const float dmin0 = first_rule ? sv.d_min : T.d_min, dmax0 = first_rule ? sv.d_max : T.d_max;
    const float emax0 = first_rule ? sv.e_max : T.e_max, fmax0 = first_rule ? sv.f_max : T.f_max;
    T.d_min = std::max(iidd.lo(k), dmin0);
    T.d_max = std::min({iidd.hi(k), dmax0, d_bound()});
    if (T.d_min > T.d_max + 1.0e-6f) continue;
    iidd.c_max = std::min(iidd.cmax(k), sv.c_max);
    if (T.c_min > cmax() + 1.0e-6f) continue;
    T.e_max = std::min(2.0f * std::sqrt(cmax() * T.b_max), emax0);
    T.f_max = std::min(std::sqrt(metric_f * amax() * cmax()), fmax0);
    triclini2();
  }
  if (T.found == 0) {
    T.d_min = sv.d_min, T.d_max = sv.d_max, iidd.c_max = sv.c_max, T.c_min = sv.c_min, T.f_max = sv.f_max,
    T.e_max = sv.e_max;
    iidd.n_d_cand = 0;
    T.final_split[pD] = 1;
    iidd.d_active = 1;
    triclini2();
  }
}

}  // namespace

void detail::reset_triclinic_state() {
  T = tric_state{};
  drop_kid_view(0);
}

void detail::trial_memory::begin_call() {
  if (e_.empty()) e_.resize(1), f_.resize(1);
  e_[0].p.fill(1000.0f);
  f_[0] = 1000.0f;
  stored_ = 1;
  trials_ = 0;
}

bool detail::trial_memory::add(const std::array<float, 6>& p, const cell6& cell) {
  ++trials_;
  stored_ = trials_ == 1 ? 1 : stored_ + 1;
  if (e_.size() < static_cast<std::size_t>(stored_)) e_.resize(static_cast<std::size_t>(stored_)), f_.resize(e_.size());
  // Each entry keeps the cell of its own trial, so that the repeat test
  // compares with the trials of this call, never with cells left by an
  // earlier call.
  entry& en = e_[static_cast<std::size_t>(stored_ - 1)];
  en.p = p;
  en.cell = cell;
  f_[static_cast<std::size_t>(stored_ - 1)] = p[5];
  auto angle = [](float u, float v) { return std::fabs(u - v) < 0.5f || std::fabs(180.0f - u - v) < 0.5f; };
  for (int i = 1; i <= stored_ - 1; ++i) {
    const cell6& y = at(i).cell;
    if (std::fabs(cell.a - y.a) < 0.1f && std::fabs(cell.b - y.b) < 0.1f && std::fabs(cell.c - y.c) < 0.1f &&
        angle(cell.alpha, y.alpha) && angle(cell.beta, y.beta) && angle(cell.gamma, y.gamma))
      return true;
  }
  return false;
}

void detail::trial_memory::forget_last() {
  --trials_;
  if (stored_ == 1)
    e_[0].p.fill(1000.0f), f_[0] = 1000.0f;
  else
    --stored_;
}

void detail::trial_memory::accept_last(const std::array<float, 6>& p, const cell6& cell) {
  entry& en = e_[static_cast<std::size_t>(stored_ - 1)];
  en.p = p;
  en.cell = cell;
  f_[static_cast<std::size_t>(stored_ - 1)] = p[5];
}

bool detail::trial_memory::near(const box6& b) const {
  // F, the innermost loop of level 1, keeps nearly every box away from every
  // set: it is asked of the sets side by side, E .. A only of a set it lets
  // pass.
  const float f = b.lo[5];
  for (std::size_t n = 0; n < static_cast<std::size_t>(stored_); ++n) {
    if (!(std::fabs(f - f_[n]) < 0.005f)) continue;
    const auto& e = e_[n].p;
    bool close = true;
    for (std::size_t k = 5; k-- > 0 && close;) close = std::fabs(b.lo[k] - e[k]) < 0.005f;
    if (close) return true;
  }
  return false;
}

search_status triclini1(float v_low, float& v_high) {
  if (detail::refuse_short_list("TRICLINIC SEARCH", min_lines_triclinic)) return search_status::too_few_lines;
  auto& sc = search_common;
  // The search borrows A MAXIMUM for the upper end of its coefficient A.
  struct restore_a_max {
    float v;
    ~restore_a_max() { amaxdd.a_max = v; }
  } keep_a_max{amaxdd.a_max};

  T.found = 0;
  T.steps[1] = 0.0027f;
  for (std::size_t l = 2; l <= 7; ++l) T.steps[l] = T.steps[l - 1] * 0.5f;
  T.memory.begin_call();
  vmax.v2_high = v_high * v_high;
  vmax.v2_low = v_low * v_low;
  vmax.v2_max = sc.vol_max * sc.vol_max;
  sc.hmax5 = sc.hmax_n = sc.kmax5 = sc.kmax_n = sc.lmax5 = sc.lmax_n = 8;
  sc.hmax_all = sc.kmax_all = sc.lmax_all = 8;

  static constexpr int order_plain[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  static constexpr int order_200[14] = {3, 4, 9, 11, 1, 2, 5, 6, 7, 8, 10, 12, 13, 14};
  const int* order = nkl.nkl != 0 ? order_plain : order_200;
  const int saved_limit = sc.unindexed_limit;
  try {
    for (int n = 0; n < 14; ++n) {
      const int hyp = order[n];
      const int top = i_optimiz.optimize == 1 ? i_optimiz.unindexed_top : 1;
      for (int lim = 1; lim <= top; ++lim) {
        if (i_optimiz.optimize == 1) sc.unindexed_limit = lim;
        defaults();
        setup_hypothesis(hyp);
        if (hyp <= 4)
          search_d_candidates(hyp);
        else
          triclini2();
        v_high = std::min(v_high, sc.vol_max);
      }
      if (T.found == 1) break;
    }
  } catch (const detail::solutions_full_stop&) {
    sc.unindexed_limit = saved_limit;
    return search_status::solutions_full;
  }
  sc.unindexed_limit = saved_limit;
  const int out = sc.unit_out;
  fortio::write(out, "(16x,'ITERATION NUMBER AT EACH DICHOTOMY : ')");
  const std::array<int, 8> counts{T.level_count[1], T.level_count[2], T.level_count[3], T.level_count[4],
                                  T.level_count[5], T.level_count[6], T.level_count[7], T.level_count[8]};
  const std::string line = fortio::write_str("(1x,8i8)", counts);
  fortio::write_record(out, line);
  fortio::write_record(out, "");
  windows_module::mess(std::string(16, ' ') + "ITERATION NUMBER AT EACH DICHOTOMY : ");
  windows_module::mess("");
  windows_module::mess(line);
  return search_status::done;
}

}  // namespace dikhot
