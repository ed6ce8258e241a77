// reflections_utilities: sin(theta)/lambda, Cartesian unit vectors and the
// generation of unique reflections.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "TSLB_math_gen.h"
#include "TSLB_reflct_util.h"

namespace reflections_utilities {

namespace {

// sin(theta)/lambda of integer indices (hs_i), for the generators to inline.
inline float sin_theta_lambda(const ivec3& h, const crystal_cell_type& cell) {
  const auto& g = cell.GR;
  // The squares in floating point: an index past 46340 would overflow 32-bit
  // integers (the single rounding gives the same value below that).
  const float h0 = static_cast<float>(h[0]), h1 = static_cast<float>(h[1]), h2 = static_cast<float>(h[2]);
  const float squares = (h0 * h0) * g[0][0] + (h1 * h1) * g[1][1] + (h2 * h2) * g[2][2];
  const float cross = 2.0f * static_cast<float>(h[0]) * static_cast<float>(h[1]) * g[0][1] +
                      2.0f * static_cast<float>(h[0]) * static_cast<float>(h[2]) * g[0][2] +
                      2.0f * static_cast<float>(h[1]) * static_cast<float>(h[2]) * g[1][2];
  return 0.5f * std::sqrt(squares + cross);
}

}  // namespace

float hs_i(const ivec3& h, const crystal_cell_type& cell) { return sin_theta_lambda(h, cell); }

float hs_r(const rvec3& h, const crystal_cell_type& cell) {
  const auto& g = cell.GR;
  const float q = h[0] * h[0] * g[0][0] + h[1] * h[1] * g[1][1] + h[2] * h[2] * g[2][2] +
                  2.0f * h[0] * h[1] * g[0][1] + 2.0f * h[0] * h[2] * g[0][2] +
                  2.0f * h[1] * h[2] * g[1][2];
  return 0.5f * std::sqrt(q);
}

rvec3 unit_cart_hklr(const rvec3& h, const crystal_cell_type& cell) {
  rvec3 u{}, v{};
  for (int i = 0; i < 3; ++i)
    u[i] = cell.GR[i][0] * h[0] + cell.GR[i][1] * h[1] + cell.GR[i][2] * h[2];
  for (int i = 0; i < 3; ++i)
    v[i] = cell.Cr_Orth_cel[i][0] * u[0] + cell.Cr_Orth_cel[i][1] * u[1] +
           cell.Cr_Orth_cel[i][2] * u[2];
  const float inv = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] * inv, v[1] * inv, v[2] * inv};
}

rvec3 unit_cart_hkli(const ivec3& h, const crystal_cell_type& cell) {
  return unit_cart_hklr(
      {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])}, cell);
}

namespace {

using detail::asu_class;

// Nearest integer, halves away from zero, of a bound that stays in range.
int bound(double x) {
  if (!(x > 0.0)) return 0;
  return static_cast<int>(std::lround(std::min(x, 1.0e6)));
}

// Enumerates the unique reflections of the range in generation order and
// hands each to store(h, mult, s); a false answer from store stops.
template <class Store>
void enumerate(const crystal_cell_type& cell, const spacegroup_type& sg, bool friedel,
               float smin, float smax, bool margin, Store store) {
  if (!std::isfinite(smax) || !std::isfinite(smin)) return;
  // A metric that is not one of a cell (lengths past what single precision
  // holds, a reciprocal metric that underflowed) bounds nothing: no indices.
  const auto& g = cell.GR;
  for (int i = 0; i < 3; ++i)
    if (!(g[i][i] > 0.0f) || !std::isfinite(g[i][i]) || !std::isfinite(cell.cell[i]) || !(cell.cell[i] > 0.0f))
      return;
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      if (!std::isfinite(g[i][j])) return;
  const double add = margin ? 1.0 : 0.0;
  const ivec3 hi{bound(2.0 * cell.cell[0] * smax + add), bound(2.0 * cell.cell[1] * smax + add),
                 bound(2.0 * cell.cell[2] * smax + add)};
  const asu_class c = detail::class_of(sg);
  if (c == asu_class::none) return;
  // Lower bounds that hold every representative of the class.
  ivec3 lo{0, 0, 0};
  switch (c) {
    case asu_class::triclinic: lo = {-hi[0], -hi[1], 0}; break;
    case asu_class::mono_a: lo = {0, -hi[1], 0}; break;
    case asu_class::mono_b:
    case asu_class::mono_c: lo = {-hi[0], 0, 0}; break;
    case asu_class::trig_3: lo = {0, -hi[1], 0}; break;
    case asu_class::trig_31m: lo = {0, 0, -hi[2]}; break;
    case asu_class::trig_3_r:
    case asu_class::trig_3m_r: lo = {-hi[0], -hi[1], -hi[2]}; break;
    default: break;
  }
  const detail::absence_test absent(sg);
  // For each h, the k whose row of l can reach the sphere (the quadratic in
  // k of the form minimised over l), and for each h and k the l that can lie
  // within smax (the roots of the quadratic in l of (2 smax)^2 = h.GR.h); in
  // double precision and widened by one, the test of each l being that of
  // hs_i. The indices visited are then about those of the sphere, however
  // long the cell.
  const double q_max = 4.0 * static_cast<double>(smax) * smax * (1.0 + 1.0e-4) + 1.0e-6;
  const double a = g[2][2];
  const double g01 = g[0][1], g02 = g[0][2], g12 = g[1][2];
  const double ak = g[1][1] - g12 * g12 / a;  // positive for a metric
  // The whole x with q2 x^2 + q1 x + q0 <= q_max, widened by one, within
  // [from, to]; false when there is none.
  auto roots = [q_max](double q2, double q1, double q0, int& from, int& to) {
    if (!(q2 > 0.0)) return true;
    const double disc = q1 * q1 - 4.0 * q2 * (q0 - q_max);
    if (disc < 0.0) return false;
    const double r = std::sqrt(disc);
    from = std::max(from, static_cast<int>(std::max(std::floor((-q1 - r) / (2.0 * q2)), -1.0e9)) - 1);
    to = std::min(to, static_cast<int>(std::min(std::ceil((-q1 + r) / (2.0 * q2)), 1.0e9)) + 1);
    return true;
  };
  for (int h = lo[0]; h <= hi[0]; ++h) {
    int k_from = lo[1], k_to = hi[1];
    if (!roots(ak, 2.0 * h * (g01 - g02 * g12 / a), static_cast<double>(h) * h * (g[0][0] - g02 * g02 / a), k_from,
               k_to))
      continue;
    for (int k = k_from; k <= k_to; ++k) {
      int l_from = lo[2], l_to = hi[2];
      const double b = 2.0 * (h * static_cast<double>(g[0][2]) + k * static_cast<double>(g[1][2]));
      const double c0 = static_cast<double>(h) * h * g[0][0] + static_cast<double>(k) * k * g[1][1] +
                        2.0 * h * static_cast<double>(k) * g[0][1];
      if (!roots(a, b, c0, l_from, l_to)) continue;
      for (int l = l_from; l <= l_to; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const ivec3 v{h, k, l};
        const float s = sin_theta_lambda(v, cell);
        if (s < smin || s > smax) continue;
        const ivec3 rep = detail::asu_of_class(v, c);
        if (rep[0] != h || rep[1] != k || rep[2] != l) continue;
        if (absent(v)) continue;
        if (!store(v, hkl_multi(v, sg, friedel), s)) return;
      }
    }
  }
}

void range_of(float value1, float value2, char code, float& smin, float& smax) {
  if (code == 'r' || code == 'R') {
    const float dmin = std::min(value1, value2), dmax = std::max(value1, value2);
    smin = 1.0f / (2.0f * dmax);
    smax = 1.0f / (2.0f * dmin);
  } else {
    smin = std::min(value1, value2);
    smax = std::max(value1, value2);
  }
}

// The sorted generation of the hkl_uni_... family; put(i, h, mult, s) writes
// position i (0-based) of the result.
template <class Put>
int unique_sorted(const crystal_cell_type& cell, const spacegroup_type& sg, bool friedel,
                  float value1, float value2, char code, int maxref, Put put) {
  float smin = 0.0f, smax = 0.0f;
  range_of(value1, value2, code, smin, smax);
  // The reflections found, with their s beside them for the sort.
  std::vector<reflect_type> found;
  std::vector<float> sv;
  const std::size_t cap = static_cast<std::size_t>(std::max(maxref, 0));
  if (cap == 0) return 0;
  // Room for as many as the volume of the sphere holds (capped by the
  // caller's array), so that the lists rarely grow.
  const int expected = get_maxnumref(smax, cell.cell_vol, smin, std::max(2 * detail::rotation_count(sg), 1));
  const std::size_t room = std::min(cap, static_cast<std::size_t>(std::clamp(expected, 16, 1 << 22)));
  found.reserve(room);
  sv.reserve(room);
  enumerate(cell, sg, friedel, smin, smax, false, [&](const ivec3& h, int m, float s) {
    found.push_back({h, m, s});
    sv.push_back(s);
    return found.size() < cap;
  });
  const int n = static_cast<int>(found.size());
  std::vector<int> index(found.size());
  if (n > 0) math_gen::sort_r(sv, n, index);
  for (int i = 0; i < n; ++i) {
    const reflect_type& r = found[static_cast<std::size_t>(index[static_cast<std::size_t>(i)] - 1)];
    put(static_cast<std::size_t>(i), r.h, r.mult, r.s);
  }
  return n;
}

}  // namespace

void hkl_gen(const crystal_cell_type& cell, const spacegroup_type& sg, bool friedel,
             float value1, float value2, int& num_ref, std::span<reflect_type> reflex) {
  num_ref = 0;
  if (reflex.empty()) return;
  const float smin = std::min(value1, value2), smax = std::max(value1, value2);
  enumerate(cell, sg, friedel, smin, smax, true, [&](const ivec3& h, int m, float s) {
    reflex[static_cast<std::size_t>(num_ref)] = {h, m, s};
    ++num_ref;
    return static_cast<std::size_t>(num_ref) < reflex.size();
  });
}

void hkl_uni_reflect(const crystal_cell_type& cell, const spacegroup_type& sg, bool friedel,
                     float value1, float value2, char code, int& num_ref,
                     std::span<reflect_type> reflex) {
  num_ref = unique_sorted(cell, sg, friedel, value1, value2, code,
                          static_cast<int>(std::min<std::size_t>(reflex.size(), INT32_MAX)),
                          [&](std::size_t i, const ivec3& h, int m, float s) {
                            reflex[i] = {h, m, s};
                          });
}

void hkl_uni_reflection(const crystal_cell_type& cell, const spacegroup_type& sg, bool friedel,
                        float value1, float value2, char code, int& num_ref,
                        std::span<reflection_type> reflex) {
  num_ref = unique_sorted(cell, sg, friedel, value1, value2, code,
                          static_cast<int>(std::min<std::size_t>(reflex.size(), INT32_MAX)),
                          [&](std::size_t i, const ivec3& h, int m, float s) {
                            reflex[i].h = h;
                            reflex[i].mult = m;
                            reflex[i].s = s;
                          });
}

void hkl_uni_refllist(const crystal_cell_type& cell, const spacegroup_type& sg, bool friedel,
                      float value1, float value2, char code, int maxref, reflist_type& list) {
  std::vector<reflection_type> found;
  const int n = unique_sorted(cell, sg, friedel, value1, value2, code, maxref,
                              [&](std::size_t, const ivec3& h, int m, float s) {
                                reflection_type r;
                                r.h = h;
                                r.mult = m;
                                r.s = s;
                                found.push_back(r);
                              });
  list.Ref = std::move(found);
  list.nref = n;
}

}  // namespace reflections_utilities
