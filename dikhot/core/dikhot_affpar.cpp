// Refinement of a candidate cell: weighted least squares on the lines with a
// single candidate, re-indexing with the refined cell, the checks, the review
// with all input lines, and the cell transformation pasaje.
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

#include "dikhot_internal.h"
#include "dikhot_speculation.h"
#include "fortio.h"
#include "windows_module.h"

namespace dikhot {

namespace detail {

q_form::q_form(int system, const array1<float, 7>& x) {
  const float dr = search_common.deg_to_rad;
  a = x(1) * x(1);
  switch (system) {
    case cubic:
      b = c = a;
      break;
    case tetragonal:
      b = a, c = x(2) * x(2);
      break;
    case hexagonal:
      b = d = a, c = x(2) * x(2);
      break;
    case orthorhombic:
      b = x(2) * x(2), c = x(3) * x(3);
      break;
    case monoclinic:
      b = x(2) * x(2), c = x(3) * x(3);
      f = 2.0f * x(1) * x(3) * std::cos(x(4) * dr);
      break;
    default:
      b = x(2) * x(2), c = x(3) * x(3);
      e = 2.0f * x(2) * x(3) * std::cos(x(4) * dr);
      f = 2.0f * x(1) * x(3) * std::cos(x(5) * dr);
      d = 2.0f * x(1) * x(2) * std::cos(x(6) * dr);
      break;
  }
}

float cell_volume(int system, const array1<float, 6>& p) {
  const float dr = search_common.deg_to_rad;
  switch (system) {
    case cubic:
      return p(1) * p(1) * p(1);
    case tetragonal:
      return p(1) * p(1) * p(2);
    case hexagonal:
      return p(1) * p(1) * p(2) * 0.8660254f;
    case orthorhombic:
      return p(1) * p(2) * p(3);
    case monoclinic:
      return p(1) * p(2) * p(3) * std::sin(p(4) * dr);
    default: {
      const float ca = std::cos(p(4) * dr), cb = std::cos(p(5) * dr), cg = std::cos(p(6) * dr);
      return p(1) * p(2) * p(3) * std::sqrt(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg);
    }
  }
}

}  // namespace detail

namespace {

using detail::q_form;

// The transformation between direct and reciprocal parameters (its own
// inverse): x (rec.x_recip layout) into p (rec.p_direct layout).
bool transform(int system, const array1<float, 7>& x, array1<float, 6>& p) {
  const float dr = search_common.deg_to_rad, rd = search_common.rad_to_deg;
  float alpha = x(4), gamma = x(6);
  if (alpha > 90.0f) {
    alpha = 180.0f - alpha;
    gamma = 180.0f - gamma;
  }
  float beta = x(5);
  if (system == triclinic && beta > 90.0f) {
    beta = 180.0f - beta;
    gamma = 180.0f - gamma;
  }
  if (system == monoclinic && !(x(4) > 0.0f && x(4) < 180.0f)) return false;
  if (system == triclinic) {
    if (alpha + beta <= gamma || gamma <= std::fabs(alpha - beta)) return false;
    for (int s = 4; s <= 6; ++s)
      if (!(x(s) >= 0.0f && x(s) <= 180.0f)) return false;
  }
  switch (system) {
    case cubic:
      p(1) = 1.0f / x(1);
      break;
    case tetragonal:
      p(1) = 1.0f / x(1);
      p(2) = 1.0f / x(2);
      break;
    case hexagonal:
      p(1) = 2.0f / (x(1) * std::sqrt(3.0f));
      p(2) = 1.0f / x(2);
      break;
    case orthorhombic:
      p(1) = 1.0f / x(1);
      p(2) = 1.0f / x(2);
      p(3) = 1.0f / x(3);
      break;
    case monoclinic: {
      const float s = std::sin(x(4) * dr);
      p(1) = 1.0f / (x(1) * s);
      p(2) = 1.0f / x(2);
      p(3) = 1.0f / (x(3) * s);
      p(4) = 180.0f - x(4);
      break;
    }
    default: {
      const float ca = std::cos(x(4) * dr), cb = std::cos(x(5) * dr), cg = std::cos(x(6) * dr);
      const float sa = std::sin(x(4) * dr), sb = std::sin(x(5) * dr), sg = std::sin(x(6) * dr);
      const float w = 1.0f / std::sqrt(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg) / (x(1) * x(2) * x(3));
      p(1) = sa * x(2) * x(3) * w;
      p(2) = sb * x(1) * x(3) * w;
      p(3) = sg * x(1) * x(2) * w;
      p(4) = acosr((cb * cg - ca) / (sb * sg)) * rd;
      p(5) = acosr((ca * cg - cb) / (sa * sg)) * rd;
      p(6) = acosr((ca * cb - cg) / (sa * sb)) * rd;
      break;
    }
  }
  // A length that is not a positive number is no cell (a refinement that ran
  // off to a negative or infinite reciprocal length).
  const int n_len = system == cubic ? 1 : system <= hexagonal ? 2 : 3;
  for (int s = 1; s <= n_len; ++s)
    if (!(p(s) > 0.0f) || !std::isfinite(p(s))) return false;
  return true;
}

// dQ/dx for the cell parameters (angles per degree) of the cell x, its
// cosines and sines taken once.
struct q_gradient {
  int system;
  float x1, x2, x3, dr;
  float ca = 0, cb = 0, cg = 0, sa = 0, sb = 0, sg = 0;
  q_gradient(int system_, const array1<float, 7>& x)
      : system(system_), x1(x(1)), x2(x(2)), x3(x(3)), dr(search_common.deg_to_rad) {
    if (system == monoclinic) {
      cb = std::cos(x(4) * dr), sb = std::sin(x(4) * dr);
    } else if (system == triclinic) {
      ca = std::cos(x(4) * dr), cb = std::cos(x(5) * dr), cg = std::cos(x(6) * dr);
      sa = std::sin(x(4) * dr), sb = std::sin(x(5) * dr), sg = std::sin(x(6) * dr);
    }
  }
  void operator()(int h, int k, int l, std::array<float, 6>& d) const {
    const float fh = static_cast<float>(h), fk = static_cast<float>(k), fl = static_cast<float>(l);
    switch (system) {
      case cubic:
        d[0] = 2.0f * x1 * (fh * fh + fk * fk + fl * fl);
        break;
      case tetragonal:
        d[0] = 2.0f * x1 * (fh * fh + fk * fk);
        d[1] = 2.0f * x2 * fl * fl;
        break;
      case hexagonal:
        d[0] = 2.0f * x1 * (fh * fh + fh * fk + fk * fk);
        d[1] = 2.0f * x2 * fl * fl;
        break;
      case orthorhombic:
        d[0] = 2.0f * x1 * fh * fh;
        d[1] = 2.0f * x2 * fk * fk;
        d[2] = 2.0f * x3 * fl * fl;
        break;
      case monoclinic:
        d[0] = 2.0f * x1 * fh * fh + 2.0f * fh * fl * x3 * cb;
        d[1] = 2.0f * x2 * fk * fk;
        d[2] = 2.0f * x3 * fl * fl + 2.0f * fh * fl * x1 * cb;
        d[3] = -2.0f * fh * fl * x1 * x3 * sb * dr;
        break;
      default:
        d[0] = 2.0f * x1 * fh * fh + 2.0f * fh * fl * x3 * cb + 2.0f * fh * fk * x2 * cg;
        d[1] = 2.0f * x2 * fk * fk + 2.0f * fk * fl * x3 * ca + 2.0f * fh * fk * x1 * cg;
        d[2] = 2.0f * x3 * fl * fl + 2.0f * fk * fl * x2 * ca + 2.0f * fh * fl * x1 * cb;
        d[3] = -2.0f * fk * fl * x2 * x3 * sa * dr;
        d[4] = -2.0f * fh * fl * x1 * x3 * sb * dr;
        d[5] = -2.0f * fh * fk * x1 * x2 * sg * dr;
        break;
    }
  }
};

constexpr int max_var = 7;
using matrix = std::array<std::array<float, max_var>, max_var>;

// Inverts the symmetric matrix a (n x n; its lower triangle is read) in place
// by its square-root (Cholesky) decomposition. False when a pivot is zero or
// negative.
bool cholesky_invert(matrix& a, int n) {
  matrix l{};
  for (int j = 0; j < n; ++j) {
    float s = a[j][j];
    for (int k = 0; k < j; ++k) s -= l[j][k] * l[j][k];
    if (!(s > 0.0f)) return false;
    l[j][j] = std::sqrt(s);
    for (int i = j + 1; i < n; ++i) {
      float t = a[i][j];
      for (int k = 0; k < j; ++k) t -= l[i][k] * l[j][k];
      l[i][j] = t / l[j][j];
    }
  }
  // inverse of L (lower triangular)
  matrix li{};
  for (int j = 0; j < n; ++j) {
    li[j][j] = 1.0f / l[j][j];
    for (int i = j + 1; i < n; ++i) {
      float s = 0;
      for (int k = j; k < i; ++k) s -= l[i][k] * li[k][j];
      li[i][j] = s / l[i][i];
    }
  }
  // A^-1 = L^-T L^-1
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      float s = 0;
      for (int k = i; k < n; ++k) s += li[k][i] * li[k][j];
      a[i][j] = a[j][i] = s;
    }
  return true;
}

struct observation {
  int h, k, l;
  float w;    // 1 / q_err
  float tth;  // observed 2-theta, degrees
};

// State kept between calls, one set for the run.
struct refinement_memory {
  int passed = 0;  // candidates that reached the refinement and were not rejected
};
refinement_memory memory;

enum class fit_outcome { converged, singular, impossible, no_convergence };

// A calculated line of the re-indexing: its Q and its reflection.
struct calc_line {
  float q;
  hkl_t hkl;
};

// The 2-theta (degrees) of a calculated Q, as the re-indexing compares it.
inline float calc_angle(float q, float hl, float rd) { return 2.0f * rd * std::asin(hl * std::sqrt(q)); }

// One range of lines re-indexed together: their corrected angles and the
// calculated lines of the last re-indexing, in enumeration order, which the
// nearest misses read.
struct reindex_range {
  int first = 0, n = 0;
  std::array<float, max_lines> obs;  // zdeg + tth_obs, as each difference takes it; the first n are set
  std::vector<calc_line> calc;
  std::vector<float> calc_tth;       // their angles, made only for the misses
  // What the lines give the enumeration, made anew only when the corrected
  // angles, the tolerance or the wavelength change (the first n are set).
  bool made = false;
  int made_n = 0;
  float made_tol = 0, made_hl = 0;
  std::array<float, max_lines> made_obs;
  bool numbers = true;                       // no corrected angle is NaN
  bool screen = false;                       // the angles are screened by Q
  std::array<int, max_lines> order;          // the lines by increasing corrected angle
  std::array<float, max_lines> sorted;       // their corrected angles
  std::array<double, max_lines> q_lo, q_hi;  // the widened windows in Q, both non-decreasing
};
std::array<reindex_range, 2> ranges;  // lines 1..n_fom, and those after

// Beyond this distance (degrees 2-theta) from a line's window the computed
// angle of a reflection cannot fall in the window: the float angle differs
// from the exact one by less than 1.0E-4 degree up to 150 degrees.
constexpr double screen_margin = 0.01;

// The integers of [lo, hi] (doubles, rounded outwards with a unit to spare)
// within [first, last].
inline void clip_range(double lo, double hi, int& first, int& last) {
  if (!(lo <= hi)) {
    last = first - 1;
    return;
  }
  if (lo > first) first = lo > last ? last + 1 : static_cast<int>(lo) - 1;
  if (hi < last) last = hi < first ? first - 1 : static_cast<int>(hi) + 1;
}

// fn(h, k, l) for the hkl of detail::for_each_hkl, in its order, whose Q by
// qf can be at most qmax. Every term of Q over the limits is at most s in
// size, so the float Q differs from the exact one by less than 1.0E-6 s:
// the values of l (for each h, k) and of k (for each h, over every real l)
// where the exact Q exceeds qmax + 1.0E-5 s are left out.
template <class F>
void for_each_hkl_within(int system, int hmax, int kmax, int lmax, const q_form& qf, float qmax, F&& fn) {
  const bool cub = system == cubic, axial = system == tetragonal || system == hexagonal;
  const double a = qf.a, b = qf.b, c = qf.c, d = qf.d, e = qf.e, f = qf.f;
  const double hm = std::abs(hmax), km = std::abs(kmax), lm = std::abs(lmax);
  const double s = std::fabs(a) * hm * hm + std::fabs(b) * km * km + c * lm * lm + std::fabs(d) * hm * km +
                   std::fabs(e) * km * lm + std::fabs(f) * hm * lm;
  const double thr = static_cast<double>(qmax) + 1.0e-5 * s;
  const bool clip = qf.c > 0.0f && std::isfinite(thr) && std::isfinite(s);
  const double inv_2c = 0.5 / c;
  // Over every real l, Q(h, k, l) is at least bk k^2 + h dk k + h^2 ak.
  const double bk = b - e * e * (0.5 * inv_2c), dk = d - e * f * inv_2c, ak = a - f * f * (0.5 * inv_2c);
  const bool clip_k = clip && bk > 0.0 && std::isfinite(bk) && std::isfinite(dk) && std::isfinite(ak);
  for (int h = cub ? 1 : 0; h <= hmax; ++h) {
    int k_lo = (system == triclinic && h > 0) ? -kmax : 0;
    int k_hi = (cub || axial) ? h : kmax;
    const double fh = h;
    if (clip_k) {
      const double p = fh * dk, r = fh * fh * ak - thr, disc = p * p - 4.0 * bk * r;
      if (!(disc >= 0.0)) continue;
      const double w = std::sqrt(disc), inv = 0.5 / bk;
      clip_range((-p - w) * inv, (-p + w) * inv, k_lo, k_hi);
    }
    for (int k = k_lo; k <= k_hi; ++k) {
      const bool signed_l = (system == monoclinic && h > 0) || (system == triclinic && (h != 0 || k != 0));
      int l_lo = signed_l ? -lmax : 0, l_hi = cub ? k : lmax;
      if (clip && l_lo <= l_hi) {
        const double fk = k;
        const double p = e * fk + f * fh, r = a * fh * fh + b * fk * fk + d * fh * fk - thr;
        const double disc = p * p - 4.0 * c * r;
        if (!(disc >= 0.0)) continue;
        const double w = std::sqrt(disc);
        clip_range((-p - w) * inv_2c, (-p + w) * inv_2c, l_lo, l_hi);
      }
      for (int l = l_lo; l <= l_hi; ++l)
        if (h != 0 || k != 0 || l != 0) fn(h, k, l);
    }
  }
}

// The order of the lines of rg by corrected angle and their windows in Q.
void make_line_order(reindex_range& rg, float tol, float hl) {
  const int n = rg.n;
  rg.made = true;
  rg.made_n = n;
  rg.made_tol = tol, rg.made_hl = hl;
  bool numbers = true;
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    rg.made_obs[u] = rg.obs[u];
    rg.order[u] = i;
    numbers = numbers && !std::isnan(rg.obs[u]);
  }
  rg.numbers = numbers;
  if (numbers)
    std::stable_sort(rg.order.begin(), rg.order.begin() + n,
                     [&](int i, int j) { return rg.obs[static_cast<std::size_t>(i)] < rg.obs[static_cast<std::size_t>(j)]; });
  for (int j = 0; j < n; ++j)
    rg.sorted[static_cast<std::size_t>(j)] = rg.obs[static_cast<std::size_t>(rg.order[static_cast<std::size_t>(j)])];
  // The screen holds for windows below 149 degrees and a tolerance that is a
  // number.
  rg.screen = numbers && tol >= 0.0f && tol <= 10.0f && hl > 0.0f &&
              static_cast<double>(rg.sorted[static_cast<std::size_t>(n - 1)]) + tol + screen_margin < 149.0;
  if (!rg.screen) return;
  constexpr double half_rad = 3.14159265358979323846 / 360.0;
  auto q_at = [&](double t) {
    const double s = std::sin(std::max(t, 0.0) * half_rad) / hl;
    return s * s;
  };
  for (int j = 0; j < n; ++j) {
    const auto u = static_cast<std::size_t>(j);
    const double t = rg.sorted[u];
    rg.q_lo[u] = q_at(t - tol - screen_margin);
    rg.q_hi[u] = q_at(t + tol + screen_margin);
    if (j > 0) rg.q_hi[u] = std::max(rg.q_hi[u], rg.q_hi[u - 1]);  // widening keeps the screen safe
  }
  for (int j = n - 1; j-- > 0;)
    rg.q_lo[static_cast<std::size_t>(j)] = std::min(rg.q_lo[static_cast<std::size_t>(j)], rg.q_lo[static_cast<std::size_t>(j) + 1]);
}

// Re-indexes lines first..last with the cell of qf and the zero shift zdeg
// (degrees 2-theta): every hkl up to the limits whose Q passes goes, in the
// order of the enumeration, to the level-8 list of each line whose corrected
// angle lies within the tolerance. Each difference is a rounded subtraction,
// monotone in the corrected angle, so the lines an hkl fits are consecutive
// in the order of their angles and are found by a search. The angle of an
// hkl is computed only when its Q lies in the window, widened by
// screen_margin, of some line (each window's Q bounds taken once, in double);
// the others fit no line. The nearest misses are left to find_misses.
void reindex_lines(reindex_range& rg, int system, const q_form& qf, float zdeg, int first, int last, int hmax, int kmax,
                   int lmax, float qmax) {
  const auto& sc = search_common;
  const float rd = sc.rad_to_deg, hl = sc.half_lambda, tol = jcount.tth_tol;
  const int n = last - first + 1;
  rg.first = first;
  rg.n = std::max(n, 0);
  rg.calc.clear();
  rg.calc_tth.clear();
  if (n <= 0) return;
  bool same = rg.made && rg.made_n == n && rg.made_tol == tol && rg.made_hl == hl;
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    rg.obs[u] = zdeg + sc.tth_obs(first + i);
    same = same && rg.obs[u] == rg.made_obs[u];
  }
  if (!same) make_line_order(rg, tol, hl);
  const bool numbers = rg.numbers, screen = rg.screen;
  const auto& order = rg.order;
  const auto& sorted = rg.sorted;
  const auto& q_lo = rg.q_lo;
  const auto& q_hi = rg.q_hi;
  for_each_hkl_within(system, hmax, kmax, lmax, qf, qmax, [&](int h, int k, int l) {
    const float qc = qf(h, k, l);
    if (!(qc <= qmax && hl * hl * qc <= 1.0f && qc >= 1.0e-6f)) return;
    const hkl_t r{static_cast<std::int16_t>(h), static_cast<std::int16_t>(k), static_cast<std::int16_t>(l)};
    rg.calc.push_back({qc, r});
    if (screen) {  // the first window not below qc, if it holds qc
      const double q = qc;
      int lo = 0, hi = n;
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (q_hi[static_cast<std::size_t>(mid)] < q)
          lo = mid + 1;
        else
          hi = mid;
      }
      if (lo == n || q_lo[static_cast<std::size_t>(lo)] > q) return;
    }
    const float tc = calc_angle(qc, hl, rd);
    int j = 0;
    if (numbers) {  // the first line whose difference is not above the tolerance
      int hi = n;
      while (j < hi) {
        const int mid = (j + hi) / 2;
        if (tc - sorted[static_cast<std::size_t>(mid)] > tol)
          j = mid + 1;
        else
          hi = mid;
      }
    }
    for (; j < n; ++j) {
      const float d = tc - sorted[static_cast<std::size_t>(j)];
      if (std::fabs(d) <= tol)
        baf.lists.list(first + order[static_cast<std::size_t>(j)], 8).push_back(r);
      else if (numbers && d < 0.0f)
        break;  // this line and the later ones lie above the window
    }
  });
}

// A line of the range left without a candidate gets its nearest miss, the
// first hkl of the smallest difference among the calculated lines.
void find_misses(reindex_range& rg, detail::solution_state& st) {
  const auto& sc = search_common;
  for (int i = 0; i < rg.n; ++i) {
    if (!baf.lists.list(rg.first + i, 8).empty()) continue;
    if (rg.calc_tth.size() != rg.calc.size()) {
      rg.calc_tth.clear();
      for (const calc_line& c : rg.calc) rg.calc_tth.push_back(calc_angle(c.q, sc.half_lambda, sc.rad_to_deg));
    }
    float& md = st.miss_d(rg.first + i);
    hkl_t& mh = st.miss_hkl(rg.first + i);
    const float o = rg.obs[static_cast<std::size_t>(i)];
    for (std::size_t c = 0; c < rg.calc.size(); ++c) {
      const float d = rg.calc_tth[c] - o;
      if (std::fabs(d) < std::fabs(md)) md = d, mh = rg.calc[c].hkl;
    }
  }
}

}  // namespace

void detail::reindex(int system, const q_form& qf, float zdeg, int first, int last, int hmax, int kmax, int lmax,
                     float qmax, solution_state& st) {
  for (int i = first; i <= last; ++i) {
    baf.lists.list(i, 8).clear();
    st.miss_d(i) = 89.98f;
    st.miss_hkl(i) = hkl_t{};
  }
  reindex_range& rg = ranges[first == 1 ? 0 : 1];
  reindex_lines(rg, system, qf, zdeg, first, last, hmax, kmax, lmax, qmax);
  find_misses(rg, st);
}

bool pasaje(int system, int /*n_par*/) { return transform(system, rec.x_recip, rec.p_direct); }

void detail::reset_refinement_state() {
  memory = refinement_memory{};
  reset_merit_state();
}

bool affpar(int system, int n_par) {
  auto& sc = search_common;
  const int out = sc.unit_out;
  const float dr = sc.deg_to_rad, rd = sc.rad_to_deg, hl = sc.half_lambda;
  const int n_fom = jcount.n_fom;

  err.tol_length = 0.03f;
  err.tol_angle = 0.15f;
  const float qn = sc.q_obs(sc.n_search) + jcount.q_margin_n;
  const float qall = sc.n_lines > n_fom ? sc.q_obs(sc.n_lines) + jcount.q_margin_all : qn;

  // Triclinic: the hkl limits of the re-indexing follow the candidate's edges.
  struct saved_limits {
    int v[6];
  } saved{{sc.hmax_n, sc.kmax_n, sc.lmax_n, sc.hmax_all, sc.kmax_all, sc.lmax_all}};
  struct restore_limits {
    bool on;
    const saved_limits& s;
    ~restore_limits() {
      if (!on) return;
      auto& c = search_common;
      c.hmax_n = s.v[0], c.kmax_n = s.v[1], c.lmax_n = s.v[2];
      c.hmax_all = s.v[3], c.kmax_all = s.v[4], c.lmax_all = s.v[5];
    }
  } restore{system == triclinic, saved};
  if (system == triclinic) {
    auto nint = [](float v) { return static_cast<int>(std::lround(v)); };
    const float dn = sc.d_obs(sc.n_search);
    sc.hmax_n = nint(sc.cell_cur(5) / dn);
    sc.kmax_n = nint(sc.cell_cur(6) / dn);
    sc.lmax_n = nint(sc.cell_cur(7) / dn);
    if (sc.n_lines > n_fom) {
      const float da = sc.d_obs(sc.n_lines);
      sc.hmax_all = nint(sc.cell_cur(5) / da);
      sc.kmax_all = nint(sc.cell_cur(6) / da);
      sc.lmax_all = nint(sc.cell_cur(7) / da);
    } else {
      sc.hmax_all = sc.hmax_n, sc.kmax_all = sc.kmax_n, sc.lmax_all = sc.lmax_n;
    }
  }

  detail::solution_state st;
  st.system = system;
  st.n_par = n_par;
  st.n_play = n_fom;
  rec.review_pass = 0;
  int restarts = 1, changed_restarts = 0;
  array1<float, 6> direct;  // the remembered direct parameters
  if (system != triclinic) {
    for (int i = 1; i <= n_fom; ++i) baf.lists.list(i, 8) = baf.lists.list(i, 7);
    baf.n_unindexed(8) = baf.n_unindexed(7);
  }
  ++jcount.n_solutions;
  ++memory.passed;
  // A worker of the triclinic search that stops inside leaves both counts
  // as they were.
  struct undo_on_stop {
    int n = std::uncaught_exceptions();
    ~undo_on_stop() {
      if (std::uncaught_exceptions() > n) --jcount.n_solutions, --memory.passed;
    }
  } undo;
  const bool over_limit = jcount.n_solutions > max_solutions;

  const int zslot = n_par + 1;
  auto threshold = [&](int slot) { return slot == zslot ? dr * 1.0e-4f : slot <= 3 ? 1.0e-4f : 0.001f; };

  if (system == monoclinic) {
    const float s = std::sin(sc.cell_cur(4) * dr);
    sc.cell_cur(1) /= s;
    sc.cell_cur(3) /= s;
  }
  array1<float, 7>& x = rec.x_recip;
  x.fill(0.0f);
  if (system == triclinic) {
    for (int s = 1; s <= 6; ++s) x(s) = sc.cell_cur(s + 4);
  } else {
    for (int s = 1; s <= 4; ++s) x(s) = sc.cell_cur(s);
    if (n_par == 2) x(2) = sc.cell_cur(3);
  }
  for (int s = n_par + 1; s <= 7; ++s) x(s) = 0.0f;
  for (int s = 1; s <= 6; ++s) direct(s) = s <= n_par ? x(s) : 0.0f;

  float z = 0;
  bool shown_unrefined = false;
  struct first_pass_state {
    array1<float, 7> x;
    array1<float, 6> p, sigma;
    float z = 0;
  } first;

  bool review = false;
  auto special_lines = [&] {
    fortio::write_record(out, " SPECIAL CASE : One index is always null !.");
    fortio::write_record(out, " Calculation stopped for this solution !");
  };
  // A rejection: nothing kept; in the review, the divergence lines.
  auto reject = [&](bool divergence_line) {
    if (review && divergence_line) fortio::write_record(out, " Divergence of the program. Calculation Stopped for this solution!");
    if (review) {
      fortio::write_record(out, "    The refinement of this solution has been stopped due to a di vergence!");
      detail::write_separator();
    }
    baf.fom_m = -1000.0f;
    --jcount.n_solutions;
    --memory.passed;
    return true;
  };

  std::array<observation, max_lines> obs;  // the first n_obs are set before use
  array1<int, max_lines> prev_n;
  array1<hkl_t, max_lines> prev_hkl;
  matrix cinv{};
  float s_sum = 0;
  int dof = 0;

  for (;;) {
    // ---- start (and restart) of a fit ----
    st.n_play = review ? sc.n_lines : n_fom;
    st.review = review;
    rec.review_pass = review ? 1 : 0;
    if (!review || jcount.zero_refine != 1) z = 0;
    const bool refine_z = jcount.zero_refine == 1;
    int nvar = n_par + (refine_z ? 1 : 0);
    int n_obs = 0;
    for (int i = 1; i <= st.n_play; ++i) {
      const auto& li = baf.lists.list(i, 8);
      prev_n(i) = static_cast<int>(li.size());
      if (li.size() == 1) {
        prev_hkl(i) = li[0];
        obs[static_cast<std::size_t>(n_obs++)] = observation{li[0].h, li[0].k, li[0].l, 1.0f / sc.q_err(i), sc.tth_obs(i)};
      }
    }
    dof = n_obs - nvar;
    std::array<float, max_lines> qo_of;  // the observed Q of the observations at the zero shift qo_zero
    float qo_zero = std::numeric_limits<float>::quiet_NaN();
    bool fallback = false;
    bool unrefined = false;
    if (dof > 0) {
      bool h0 = true, k0 = true, l0 = true;
      for (int o = 0; o < n_obs; ++o) {
        h0 = h0 && obs[static_cast<std::size_t>(o)].h == 0;
        k0 = k0 && obs[static_cast<std::size_t>(o)].k == 0;
        l0 = l0 && obs[static_cast<std::size_t>(o)].l == 0;
      }
      if (h0 || k0 || l0) {
        if (review) special_lines();
        return reject(false);
      }
      jcount.not_refined = 0;
      array1<float, 6> p;
      if (!transform(system, x, p)) return reject(true);
      for (int s = 1; s <= 6; ++s) x(s) = p(s);
      if (!transform(system, x, p)) return reject(true);
      direct = p;

      // ---- least-squares cycles ----
      fit_outcome outcome = fit_outcome::no_convergence;
      bool frozen = false;
      for (int cycle = 1; cycle <= 400 || frozen; ++cycle) {
        matrix a{};
        std::array<float, max_var> v{};
        s_sum = 0;
        const bool with_z = refine_z && !frozen;
        const q_form qf(system, x);
        const q_gradient qd(system, x);
        const int nv = n_par + (with_z ? 1 : 0);
        if (!(z == qo_zero)) {  // the observed Q move only with the zero shift
          for (int o = 0; o < n_obs; ++o) {
            const float so = std::sin((dr * obs[static_cast<std::size_t>(o)].tth + 2.0f * z) / 2.0f) / hl;
            qo_of[static_cast<std::size_t>(o)] = so * so;
          }
          qo_zero = z;
        }
        for (int o = 0; o < n_obs; ++o) {
          const observation& ob = obs[static_cast<std::size_t>(o)];
          const float tc = dr * ob.tth + 2.0f * z;
          const float r = (qo_of[static_cast<std::size_t>(o)] - qf(ob.h, ob.k, ob.l)) * ob.w;
          std::array<float, 6> d{};
          qd(ob.h, ob.k, ob.l, d);
          std::array<float, max_var> row{};
          for (int s = 0; s < n_par; ++s) row[static_cast<std::size_t>(s)] = d[static_cast<std::size_t>(s)] * ob.w;
          if (with_z) row[static_cast<std::size_t>(n_par)] = -std::sin(tc) / (hl * hl) * ob.w;
          // The lower triangle: the matrix is symmetric, and the decomposition
          // reads no more.
          for (int i = 0; i < nv; ++i) {
            for (int j = 0; j <= i; ++j) a[i][j] += row[i] * row[j];
            v[i] += row[i] * r;
          }
          if (with_z) a[n_par][n_par] += r * (-2.0f * std::cos(tc) / (hl * hl) * ob.w);
          s_sum += r * r;
        }
        if (!cholesky_invert(a, nv)) {
          outcome = fit_outcome::singular;
          break;
        }
        std::array<float, max_var> shift{};
        for (int i = 0; i < nv; ++i)
          for (int j = 0; j < nv; ++j) shift[i] += a[i][j] * v[j];
        bool converged = true;
        for (int s = 1; s <= n_par; ++s) {
          x(s) += shift[static_cast<std::size_t>(s - 1)];
          if (std::fabs(shift[static_cast<std::size_t>(s - 1)]) > threshold(s)) converged = false;
        }
        if (with_z) {
          z += shift[static_cast<std::size_t>(n_par)];
          if (std::fabs(shift[static_cast<std::size_t>(n_par)]) > threshold(zslot)) converged = false;
        }
        x(zslot) = z;
        if (!transform(system, x, p)) {
          outcome = fit_outcome::impossible;
          break;
        }
        direct = p;
        cinv = a;
        if (frozen) {  // the cycle of the cell alone after z was frozen
          outcome = fit_outcome::converged;
          break;
        }
        if (converged) {
          if (refine_z) {
            frozen = true;
            nvar = n_par;
            dof += 1;
            continue;
          }
          outcome = fit_outcome::converged;
          break;
        }
      }
      if (outcome == fit_outcome::impossible) return reject(true);
      if (outcome == fit_outcome::no_convergence) return reject(false);
      if (outcome == fit_outcome::singular) {
        if (!review) return reject(false);
        fallback = true;
      }
    } else if (review) {
      fallback = true;
    } else if (memory.passed == 1) {
      if (detail::speculating()) throw detail::speculation_stop{};
      // The run's first candidate that cannot be refined is shown as it is.
      jcount.not_refined = 1;
      array1<float, 6> p;
      if (!transform(system, x, p)) return reject(true);
      for (int s = 1; s <= 6; ++s) x(s) = p(s);
      unrefined = true;
    } else {
      return reject(false);
    }
    if (!review) shown_unrefined = unrefined;
    st.unrefined = unrefined;

    if (fallback) {
      x = first.x;
      direct = first.p;
      st.sigma = first.sigma;
      z = first.z;
      fortio::write_record(out, "SINGULAR MATRIX: The review of all input data is carried out  ");
      fortio::write(out, "('    with the solution found from the first',i3,' lines')", n_fom);
    } else if (unrefined) {
      st.sigma.fill(0.0f);
    } else {
      // ---- standard deviations of the direct parameters ----
      array1<float, 6> p0;
      if (!transform(system, x, p0)) return reject(true);
      std::array<std::array<float, 6>, 6> jac{};
      for (int k = 1; k <= n_par; ++k) {
        array1<float, 6> p1;
        if (k <= std::min(n_par, 3)) {
          x(k) *= 1.001f;
          if (!transform(system, x, p1)) return reject(true);
          x(k) *= 0.999001f;
          for (int j = 1; j <= n_par; ++j) jac[j - 1][k - 1] = (p1(j) - p0(j)) * 1000.0f / x(k);
        } else {
          x(k) += 0.01f;
          if (!transform(system, x, p1)) return reject(true);
          x(k) -= 0.01f;
          for (int j = 1; j <= n_par; ++j) jac[j - 1][k - 1] = (p1(j) - p0(j)) * 100.0f;
        }
      }
      if (!transform(system, x, direct)) return reject(true);
      const float scale = s_sum / static_cast<float>(dof);
      st.sigma.fill(0.0f);
      for (int j = 0; j < n_par; ++j) {
        float s = 0;
        for (int k = 0; k < n_par; ++k)
          for (int l = 0; l < n_par; ++l) s += jac[j][k] * cinv[k][l] * jac[j][l];
        st.sigma(j + 1) = std::sqrt(scale * s);
      }
    }
    const float zdeg = 2.0f * rd * z;
    if (std::fabs(zdeg) > 2.0f) return reject(false);
    x(zslot) = z;

    // ---- re-indexing with the refined cell ----
    for (int i = 1; i <= sc.n_lines; ++i) {
      baf.lists.list(i, 8).clear();
      st.miss_d(i) = 89.98f;
      st.miss_hkl(i) = hkl_t{};
    }
    const q_form qf(system, x);
    reindex_lines(ranges[0], system, qf, zdeg, 1, n_fom, sc.hmax_n, sc.kmax_n, sc.lmax_n, qn);
    ranges[1].n = 0;
    // The lines beyond the first n_fom: the first pass judges the candidate
    // on the first n_fom lines alone, so they are indexed only once it has
    // passed its checks there; the review needs them at once.
    auto index_rest = [&] {
      if (sc.n_lines > n_fom)
        reindex_lines(ranges[1], system, qf, zdeg, n_fom + 1, sc.n_lines, sc.hmax_all, sc.kmax_all, sc.lmax_all, qall);
    };
    if (review) index_rest();

    // ---- unindexed lines, and pairs of lines sharing one reflection ----
    int n_unind = 0;
    st.shared.fill(false);
    for (int i = 1; i <= st.n_play; ++i)
      if (baf.lists.list(i, 8).empty()) ++n_unind;
    for (int i = 1; i < n_fom && i + 1 <= st.n_play; ++i) {
      const auto& a = baf.lists.list(i, 8);
      const auto& b = baf.lists.list(i + 1, 8);
      if (a.size() == 1 && b.size() == 1 && a[0] == b[0]) {
        ++n_unind;
        st.shared(i) = st.shared(i + 1) = true;
      }
    }
    st.n_unindexed = n_unind;

    if (!fallback) {
      bool changed = false, resolved = false;
      for (int i = 1; i <= st.n_play; ++i) {
        const auto& li = baf.lists.list(i, 8);
        if (prev_n(i) == 1 && (li.empty() || (li.size() == 1 && !(li[0] == prev_hkl(i))))) changed = true;
        if (prev_n(i) > 1 && li.size() == 1) resolved = true;
      }
      if (resolved) ++restarts;
      if (!review && n_unind >= sc.unindexed_limit) return reject(false);
      bool again = false;
      if (changed) {
        if (changed_restarts < max_assignment_restarts) {
          ++changed_restarts;
          again = true;
        } else {
          st.restart_cap = true;
        }
      } else if (resolved && restarts < 10) {
        again = true;
      }
      if (again) {
        for (int s = 1; s <= 6; ++s) x(s) = s <= n_par ? direct(s) : 0.0f;
        continue;
      }
    }

    // ---- the conventional or reduced cell ----
    st.x = x;
    st.p = direct;
    rec.p_direct = direct;
    st.zshift = zdeg;
    st.conv_volume = 0;
    switch (system) {
      case cubic:
        st.conv = cell6{direct(1), direct(1), direct(1), 90, 90, 90};
        break;
      case tetragonal:
        st.conv = cell6{direct(1), direct(1), direct(2), 90, 90, 90};
        break;
      case hexagonal:
        st.conv = cell6{direct(1), direct(1), direct(2), 90, 90, 120};
        break;
      case orthorhombic: {
        std::array<float, 3> e{direct(1), direct(2), direct(3)};
        std::sort(e.begin(), e.end());
        st.conv = cell6{e[0], e[1], e[2], 90, 90, 90};
        break;
      }
      default: {
        cell6 in = system == monoclinic ? cell6{direct(1), direct(2), direct(3), 90, direct(4), 90}
                                        : cell6{direct(1), direct(2), direct(3), direct(4), direct(5), direct(6)};
        reduimai(in, st.conv, st.conv_volume);
        break;
      }
    }
    if (!review) {
      for (int n = 1; n <= solut.n_kept; ++n) {
        const auto u = static_cast<std::size_t>(n - 1);
        const cell6 kept{solut.sol_a[u], solut.sol_b[u], solut.sol_c[u], solut.sol_alpha[u], solut.sol_beta[u], solut.sol_gamma[u]};
        if (cmp_cel(kept, st.conv)) return reject(false);
      }
    }

    // A repeat of a kept solution is rejected on its cell alone; what follows
    // is read only by the figures of merit and the listing: the lines beyond
    // the first ones, and the nearest misses of the lines left without a
    // candidate.
    if (!review) index_rest();
    find_misses(ranges[0], st);
    find_misses(ranges[1], st);

    // ---- figures of merit and output ----
    if (!review) {
      const detail::merit_values m1 = detail::evaluate_solution(st, false);
      if (m1.n_ind == 0 || !(m1.m > jcount.fom_min)) return reject(false);
      // From here on the candidate is written: never in a worker.
      if (detail::speculating()) throw detail::speculation_stop{};
      if (over_limit) {
        // A 31st solution: the run stops here, and the driver writes what it has.
        baf.fom_m = -1000.0f;
        --jcount.n_solutions;
        --memory.passed;
        fortio::write(out, "(10x,'W A R N I N G   :')");
        fortio::write(out, "(6x,'THE NUMBER OF SOLUTIONS FOUND, WITH M(',i2,') .GT.',f5.2,', IS GREATER THAN 30.')", n_fom,
                      jcount.fom_min);
        fortio::write(out, "(29x,'THE CALCULATION HAS BEEN STOPPED.')");
        fortio::write(out, "(29x,'PLEASE, CHECK YOUR INPUT DATA!')");
        windows_module::write_texte_format_1055(n_fom, jcount.fom_min);
        const float t = static_cast<float>(timer_hundredths() - nbre_en.start_time) * 0.01f;
        const std::string line = fortio::write_str("(2x,'--- T O T A L   CALCULATION TIME : ',f10.3,' SEC')", t);
        fortio::write_record(out, line);
        windows_module::mess(line);
        return false;
      }
      const detail::merit_values m2 = detail::evaluate_solution(st, true);
      baf.fom_m = m2.m;
      if (sc.n_lines > n_fom) {
        fortio::write(out, "('THE SOLUTION IS NOW USED TO TRY TO INDEX ALL INPUT ',i3,' LINES :')", sc.n_lines);
        fortio::write_record(out, "   " + fortio::repeat("=", 62));
        first.x = x;
        first.p = direct;
        first.sigma = st.sigma;
        first.z = z;
        review = true;
        restarts = 1;
        for (int s = 1; s <= 6; ++s) x(s) = s <= n_par ? direct(s) : 0.0f;
        continue;
      }
      if (!shown_unrefined) sc.vol_max = std::min(sc.vol_max, m2.v);
      break;
    }
    const detail::merit_values mr = detail::evaluate_solution(st, true);
    if (mr.n_ind == 0) return reject(false);
    baf.fom_m = mr.m;
    if (!shown_unrefined) sc.vol_max = std::min(sc.vol_max, mr.v);
    break;
  }
  if (shown_unrefined) {
    // Shown, then counted as rejected; it stays the run's first shown candidate.
    baf.fom_m = -1000.0f;
    --jcount.n_solutions;
  }
  return true;
}

}  // namespace dikhot
