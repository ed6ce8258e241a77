// maps_calculations: map statistics, the peak search and the resampling of
// periodic maps.
#include "TSLB_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "fortio_text.h"
#include "TSLB_geom_calc.h"

namespace maps_calculations {

// Only set_error raises this flag, and statistic_map and search_peaks clear it on entry, so it
// tells about the latest of those calls. The resampling functions neither clear nor set it.
bool err_maps = false;
std::string err_maps_mess = std::string(err_maps_mess_len, ' ');

void init_err_maps() {
  err_maps = false;
  err_maps_mess.assign(err_maps_mess_len, ' ');
}

namespace {

using crystallographic_symmetry::spacegroup_type;
using rvec3 = std::array<float, 3>;

void set_error(std::string_view text) {
  err_maps = true;
  err_maps_mess = fortio::fixlen(text, err_maps_mess_len);
}

// The scaled map of the search (module data, released after each search).
std::vector<int> Nr3D;

// The cast of the first factor makes the whole product 64-bit, so a large grid does not overflow
// int before it is compared with a span size.
long long points_of(const grid3& g) {
  return static_cast<long long>(g[0]) * g[1] * g[2];
}

// Each dimension must be positive on its own: a grid of (-2, -2, 4) has the product 16 and would
// otherwise match a span of 16 values.
bool map_matches(std::span<const float> rho, const grid3& g) {
  return g[0] > 0 && g[1] > 0 && g[2] > 0 && static_cast<long long>(rho.size()) == points_of(g);
}

// Index i (any integer) reduced periodically into 1..n.
inline int wrap(int i, int n) {
  // The remainder takes the sign of i - 1, so a negative one needs n added. With n = 10, index 0
  // gives -1, then 9, then 10, while index 11 gives 0 and then 1.
  const int r = (i - 1) % n;
  return (r < 0 ? r + n : r) + 1;
}

// Element (i, j, k), counted from 1 and already in range.
inline std::size_t at(const grid3& g, int i, int j, int k) {
  // The first index runs fastest. On a grid of (4, 3, 2) the element (2, 3, 1) lies at 1 + 4 * (2
  // + 3 * 0) = 9. Nothing is checked here, so callers wrap their indices first.
  return static_cast<std::size_t>(i - 1) +
         static_cast<std::size_t>(g[0]) *
             (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(g[1]) * static_cast<std::size_t>(k - 1));
}

// A coordinate reduced into [0, 1) as (10 + c) - trunc(10 + c).
inline float reduce01(float c) {
  // The shift by 10 makes small negative coordinates positive before the truncation: -0.25 becomes
  // 9.75 and then 0.75. It works for c down to -10; below that the sum is negative and so is the
  // result.
  const float t = 10.0f + c;
  return t - std::trunc(t);
}

rvec3 reduce01(const rvec3& x) { return {reduce01(x[0]), reduce01(x[1]), reduce01(x[2])}; }

// The 18-neighbour test of the maximum at (i, j, k) of value v.
bool is_local_maximum(const std::vector<int>& m, const grid3& g, int i, int j, int k, int v) {
  // The 18 neighbours are the 6 across faces and the 12 across edges; the 8 corners are not
  // compared. Strict tests on one half and >= on the other let one point of an equal pair through:
  // with equal values at i = 4 and i = 5 the first passes and the second fails.
  const int im = wrap(i - 1, g[0]), ip = wrap(i + 1, g[0]);
  const int jm = wrap(j - 1, g[1]), jp = wrap(j + 1, g[1]);
  const int km = wrap(k - 1, g[2]), kp = wrap(k + 1, g[2]);
  auto val = [&](int a, int b, int c) { return m[at(g, a, b, c)]; };
  // Strictly above the points met before in the scan ...
  if (!(v > val(im, j, k) && v > val(ip, jm, k) && v > val(i, jm, k) && v > val(im, jm, k)))
    return false;
  if (!(v > val(i, j, km) && v > val(im, j, km) && v > val(ip, j, km) && v > val(i, jm, km) &&
        v > val(i, jp, km)))
    return false;
  // ... and not below those met after it.
  if (!(v >= val(ip, j, k) && v >= val(im, jp, k) && v >= val(i, jp, k) && v >= val(ip, jp, k)))
    return false;
  return v >= val(i, j, kp) && v >= val(im, j, kp) && v >= val(ip, j, kp) && v >= val(i, jm, kp) &&
         v >= val(i, jp, kp);
}

// Search box of one axis in grid indices (not yet wrapped).
void box_range(float lo, float hi, int n, int& first, int& last) {
  const long nlo = std::lround(lo * static_cast<float>(n));
  // Grid index 1 is coordinate 0, hence the + 1: with n = 8, limits 0 and 0.5 give 1 to 5. A
  // negative lower limit goes without it and starts one grid point further down. The result may be
  // below 1, which the caller shifts by n.
  first = lo >= 0.0f ? static_cast<int>(nlo) + 1 : static_cast<int>(nlo);
  // The cap at n keeps an upper limit of 1 from visiting index n + 1, which is index 1 again.
  last = std::min(static_cast<int>(std::lround(hi * static_cast<float>(n))) + 1, n);
}

// The off-diagonal terms of GD count as zero relative to its largest diagonal term, so the test
// does not depend on the size of the cell.
bool orthogonal_cell(const crystal_types::crystal_cell_type& cell) {
  const auto& m = cell.GD;
  const float tol = 1.0e-5f * std::max({m[0][0], m[1][1], m[2][2]});
  return std::fabs(m[0][1]) <= tol && std::fabs(m[0][2]) <= tol && std::fabs(m[1][2]) <= tol;
}

// Distance in angstrom between x0 and the nearest lattice image of x1.
float lattice_distance(const rvec3& x0, const rvec3& x1, const crystal_types::crystal_cell_type& cell,
                       bool orthogonal) {
  rvec3 d{};
  // Subtracting the rounded difference leaves each component within half a cell: 0.95 and 0.05
  // differ by -0.9, which becomes 0.1.
  for (int a = 0; a < 3; ++a) d[a] = x1[a] - x0[a] - std::round(x1[a] - x0[a]);
  const rvec3 zero{};
  float best = geom_calculations::distance_fr(zero, d, cell);
  // With orthogonal axes the shortest component on each axis gives the shortest vector. In an
  // oblique cell a neighbouring translation can be shorter, so the other 26 are tried too.
  if (orthogonal) return best;
  for (int a = -1; a <= 1; ++a)
    for (int b = -1; b <= 1; ++b)
      for (int c = -1; c <= 1; ++c) {
        if (a == 0 && b == 0 && c == 0) continue;
        const rvec3 e{d[0] + static_cast<float>(a), d[1] + static_cast<float>(b), d[2] + static_cast<float>(c)};
        best = std::min(best, geom_calculations::distance_fr(zero, e, cell));
      }
  return best;
}

// The position of the grid axis that holds coordinate c of [0, 1] on an axis
// of n intervals: the lower index m + 1 (from 1), the upper index and the
// offset m/n.
struct axis_cell {
  int lower = 1, upper = 2;
  float m_over_n = 0.0f;
};

axis_cell locate_on_axis(float c, int n) {
  axis_cell a;
  // The last interval is the fallback when no interval matches, as for a coordinate a little above
  // 1.
  int m = n - 1;
  for (int t = 0; t < n; ++t) {
    const float lo = static_cast<float>(t) / static_cast<float>(n);
    const float hi = static_cast<float>(t + 1) / static_cast<float>(n);
    // Intervals are closed at their upper end. With n = 4, c = 0.5 is found in the interval from
    // 0.25 with its full weight on the upper point, which gives the same value as starting at 0.5.
    // The tolerance is what catches c = 0, since lo < c fails there.
    if (std::fabs(lo - c) <= 1.0e-4f || (lo < c && c <= hi)) {
      m = t;
      break;
    }
  }
  a.lower = m + 1;
  // Beyond the last grid point comes the first one: with n = 4 and m = 3 the upper index is 1, not
  // 5.
  a.upper = m + 2 > n ? 1 : m + 2;
  a.m_over_n = static_cast<float>(m) / static_cast<float>(n);
  return a;
}

// A coordinate of the extended box brought into [0, 1].
float into_unit(float c) {
  // The two snaps absorb rounding from the box steps. 1 stays distinct from 0, so the closing face
  // is interpolated at the end of the last interval, whose upper point is index 1.
  if (std::fabs(c) <= 1.0e-4f) return 0.0f;
  if (std::fabs(c - 1.0f) <= 1.0e-4f) return 1.0f;
  if (c < 0.0f) c += 1.0f;
  else if (c > 1.0f) c -= 1.0f;
  if (c < 0.0f || c > 1.0f) c -= std::floor(c);  // a box beyond the neighbouring cells
  return c;
}

}  // namespace

// ------------------------------------------------------------------ statistics
void statistic_map(std::span<const float> rho, const grid3& grid, float& rmax, float& rmin,
                   float& average, float& sigma) {
  init_err_maps();
  // This comes before map_matches, which would refuse the same grid with the other message. On
  // either error the four results keep their former values.
  if (grid[0] <= 0 || grid[1] <= 0 || grid[2] <= 0) {
    set_error("Any dimension on Rho is zero");
    return;
  }
  if (!map_matches(rho, grid)) {
    set_error("The map does not hold Nx*Ny*Nz values");
    return;
  }
  float mx = -3.4028235e38f, mn = 3.4028235e38f, sum = 0.0f, sum2 = 0.0f;
  for (float v : rho) {
    mx = std::max(mx, v);
    mn = std::min(mn, v);
    sum += v;
    sum2 += v * v;
  }
  const float n = static_cast<float>(rho.size());
  rmax = mx;
  rmin = mn;
  average = sum / n;
  // Mean square minus squared mean can come out slightly negative by rounding. The threshold below
  // keeps such a value from the square root, and it also reports any sigma up to 0.01 as 0.
  const float variance = sum2 / n - average * average;
  sigma = variance > 1.0e-4f ? std::sqrt(variance) : 0.0f;
}

// ------------------------------------------------------------------ peak search
std::array<float, 3> peak_position(std::span<const int> map, const grid3& g, int i, int j, int k) {
  // q(u) of the offsets u in -1..1, for the 19 points of the stencil.
  float q[3][3][3] = {};
  for (int a = -1; a <= 1; ++a)
    for (int b = -1; b <= 1; ++b)
      for (int c = -1; c <= 1; ++c) {
        if (std::abs(a) + std::abs(b) + std::abs(c) > 2) continue;  // the 8 corners
        const int v = map[at(g, wrap(i + a, g[0]), wrap(j + b, g[1]), wrap(k + c, g[2]))];
        // Values below 1 are raised to 1, whose logarithm is 0, because zero and negative
        // neighbours have no logarithm.
        q[a + 1][b + 1][c + 1] = std::log(static_cast<float>(std::max(v, 1)));
      }
  auto Q = [&](const std::array<int, 3>& u) { return q[u[0] + 1][u[1] + 1][u[2] + 1]; };
  // Offsets along axis ax with the other two components given.
  auto vec = [](int ax, int ua, int o1, int o2) {
    // The other two axes follow ax cyclically: for ax = 1, o1 goes to axis 2 and o2 to axis 0.
    std::array<int, 3> u{};
    u[ax] = ua;
    u[(ax + 1) % 3] = o1;
    u[(ax + 2) % 3] = o2;
    return u;
  };
  float gr[3], H[3][3];
  for (int ax = 0; ax < 3; ++ax) {
    float g1 = 0.0f, edges = 0.0f;
    for (int s : {-1, 1}) {
      g1 += static_cast<float>(s) * Q(vec(ax, s, 0, 0));
      for (int t : {-1, 1}) {
        g1 += static_cast<float>(s) * (Q(vec(ax, s, t, 0)) + Q(vec(ax, s, 0, t)));
        edges += Q(vec(ax, s, t, 0)) + Q(vec(ax, s, 0, t));
      }
    }
    // Least-squares slope along ax: ten of the 19 points have an offset of -1 or 1 on this axis,
    // so the sum of squared offsets is 10.
    gr[ax] = g1 / 10.0f;
    const float axial = Q(vec(ax, 1, 0, 0)) + Q(vec(ax, -1, 0, 0));
    const float others = Q(vec(ax, 0, 1, 0)) + Q(vec(ax, 0, -1, 0)) + Q(vec(ax, 0, 0, 1)) +
                         Q(vec(ax, 0, 0, -1));
    float cross = 0.0f;
    for (int s : {-1, 1})
      for (int t : {-1, 1}) cross += Q(vec(ax, 0, s, t));
    // Least-squares second derivative. The weights cancel a constant (40 + 2 - 10 - 24 - 8 = 0)
    // and curvature along the other axes. For q = u * u / 2 along ax, edges is 4 and axial is 1,
    // so the sum is 21 and the quotient 1.
    H[ax][ax] = (5.0f * edges + axial - 10.0f * Q({0, 0, 0}) - 6.0f * others - 2.0f * cross) / 21.0f;
  }
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b) {
      float h = 0.0f;
      for (int s : {-1, 1})
        for (int t : {-1, 1}) {
          std::array<int, 3> u{};
          u[a] = s;
          u[b] = t;
          h += static_cast<float>(s * t) * Q(u);
        }
      // For q = u[a] * u[b] each of the four points adds 1, so the division by 4 returns the mixed
      // derivative 1.
      H[a][b] = H[b][a] = h / 4.0f;
    }
  // H d = -g by Cramer's rule.
  auto det3 = [](const float m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  float d[3] = {0.0f, 0.0f, 0.0f};
  const float D = det3(H);
  if (D != 0.0f && std::isfinite(D)) {
    for (int c = 0; c < 3; ++c) {
      float m[3][3];
      // Column c of H is replaced by the negated gradient, as Cramer's rule asks for unknown c.
      for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s) m[r][s] = s == c ? -gr[r] : H[r][s];
      d[c] = det3(m) / D;
    }
    // Written as a negated <= so that a NaN offset also fails. One component out of range drops
    // all three, and the peak stays on its grid point.
    if (!(std::fabs(d[0]) <= 1.0f && std::fabs(d[1]) <= 1.0f && std::fabs(d[2]) <= 1.0f))
      d[0] = d[1] = d[2] = 0.0f;
  }
  const int idx[3] = {i, j, k};
  std::array<float, 3> p{};
  for (int a = 0; a < 3; ++a) {
    const float n = static_cast<float>(g[a]);
    float c = reduce01(static_cast<float>(idx[a] - 1) / n + d[a] / n);
    // A coordinate such as 0.9995 is the same place as 0 in the next cell, so both ends are put at
    // 0 and rounding cannot send the peak to the far side.
    if (std::fabs(c) <= 0.001f || std::fabs(1.0f - c) <= 0.001f) c = 0.0f;
    p[static_cast<std::size_t>(a)] = c;
  }
  return p;
}

void peak_list(const peak_type& peak, const spacegroup_type& spg,
               const crystal_types::crystal_cell_type& cell, int& count,
               std::span<peak_type> peaks) {
  // A full list or a negative count returns before anything is computed, which also keeps the
  // write at index count inside the span.
  if (count < 0 || count >= static_cast<int>(peaks.size())) return;
  const int M = std::clamp(spg.multiplicity, 1, crystallographic_symmetry::max_operators);
  const rvec3 x{peak[0], peak[1], peak[2]};
  const auto& lo = spg.asym_unit[0];
  const auto& hi = spg.asym_unit[1];
  rvec3 image{};
  bool found = false;
  // The loop stops at the first operator that brings the peak into the box. If none does, image
  // keeps the result of the last operator and is still offered to the list.
  for (int op = 0; op < M && !found; ++op) {
    image = reduce01(crystallographic_symmetry::applyso(spg.operators[static_cast<std::size_t>(op)], x));
    found = true;
    // The upper limit has a margin of 0.002 for peaks refined onto the boundary; the lower limit
    // is exact.
    for (int a = 0; a < 3; ++a)
      if (!(lo[a] <= image[a] && image[a] <= hi[a] + 0.002f)) found = false;
  }
  const peak_type entry{image[0], image[1], image[2], peak[3]};
  const bool orthogonal = orthogonal_cell(cell);
  for (int n = 0; n < count; ++n) {
    const rvec3 listed{peaks[static_cast<std::size_t>(n)][0], peaks[static_cast<std::size_t>(n)][1],
                       peaks[static_cast<std::size_t>(n)][2]};
    // All operators act on the listed peak while the new image stays fixed, so symmetry mates are
    // caught even when both lie in the box. The earlier entry stays, so the order of the offers
    // decides which one is kept.
    for (int op = 0; op < M; ++op) {
      const rvec3 y = reduce01(crystallographic_symmetry::applyso(spg.operators[static_cast<std::size_t>(op)], listed));
      if (lattice_distance(image, y, cell, orthogonal) <= 0.25f) return;
    }
  }
  peaks[static_cast<std::size_t>(count)] = entry;
  ++count;
}

void search_peaks(std::span<const float> rho, const grid3& g, const spacegroup_type& spg,
                  const crystal_types::crystal_cell_type& cell, int& count,
                  std::span<peak_type> peaks, std::optional<int> absolute) {
  init_err_maps();
  // The number wanted is read before count is reset, because count is both the request and the
  // result. A negative request becomes 0.
  const int wanted = std::min<long long>(std::max(count, 0), static_cast<long long>(peaks.size()));
  for (auto& p : peaks) p = peak_type{};
  count = 0;
  if (!map_matches(rho, g)) {
    set_error("The map does not hold Nx*Ny*Nz values");
    return;
  }
  Nr3D.clear();
  Nr3D.shrink_to_fit();
  try {
    Nr3D.resize(rho.size());
  } catch (const std::bad_alloc&) {
    set_error("Problems allocating memory for Nr3D");
    return;
  }
  float rmax = -3.4028235e38f, rmin = 3.4028235e38f;
  for (float v : rho) {
    rmax = std::max(rmax, v);
    rmin = std::min(rmin, v);
  }
  // The larger magnitude sets the scale, so no scaled value exceeds 1000 in size. For a map from
  // -4 to 2.5, D is 4 and f is 250, giving -1000 and 625.
  const float D = std::max(rmax, std::fabs(rmin));
  const bool use_abs = absolute && *absolute != 0;
  // A map that is zero everywhere (D = 0) scales to zero: it has no peak.
  const float f = D > 0.0f ? 1000.0f / D : 0.0f;
  for (std::size_t n = 0; n < rho.size(); ++n) {
    int v = static_cast<int>(std::lround(rho[n] * f));
    // With absolute values a deep hole competes as a maximum. Its sign is not lost, since the
    // listed height is read from rho later.
    Nr3D[n] = use_abs ? std::abs(v) : v;
  }
  // The levels L = 1000, 990, ..., 0 offer, in the scan order of the box,
  // every maximum of value v > L, the ones of earlier levels again (and
  // dropped again as repeats). Collecting the maxima once and offering them
  // by their first level, scan order kept within a level, lists the same
  // peaks in the same order.
  struct candidate {
    int level, i, j, k;
  };
  std::vector<candidate> maxima;
  int first[3], last[3];
  for (int a = 0; a < 3; ++a) box_range(spg.asym_unit[0][a], spg.asym_unit[1][a], g[a], first[a], last[a]);
  for (int kk = first[2]; kk <= last[2]; ++kk) {
    // One addition of the grid size is enough as long as the range starts above -g[2]; at() does
    // no wrapping of its own. The same holds for j and i.
    const int k = kk < 1 ? kk + g[2] : kk;
    for (int jj = first[1]; jj <= last[1]; ++jj) {
      const int j = jj < 1 ? jj + g[1] : jj;
      for (int ii = first[0]; ii <= last[0]; ++ii) {
        const int i = ii < 1 ? ii + g[0] : ii;
        const int v = Nr3D[at(g, i, j, k)];
        if (v <= 0) continue;  // never above the lowest level
        if (!is_local_maximum(Nr3D, g, i, j, k, v)) continue;
        // The level is the largest multiple of 10 below v: values 991 to 1000 give 990, 11 gives
        // 10, and 1 to 10 give 0.
        maxima.push_back({10 * ((std::min(v, 1001) - 1) / 10), i, j, k});
      }
    }
  }
  // The sort must be stable: peak_list keeps the first of two close maxima, so a changed order
  // within a level could change the list.
  std::stable_sort(maxima.begin(), maxima.end(),
                   [](const candidate& a, const candidate& b) { return a.level > b.level; });
  for (const candidate& c : maxima) {
    if (count >= wanted) break;
    const std::array<float, 3> x = peak_position(Nr3D, g, c.i, c.j, c.k);
    const peak_type p{x[0], x[1], x[2], rho[at(g, c.i, c.j, c.k)]};
    // The span is cut to the number wanted, so peak_list sees the list as full there. A repeat
    // leaves count as it was, and the loop goes on to the next candidate.
    peak_list(p, spg, cell, count, peaks.first(static_cast<std::size_t>(wanted)));
  }
  Nr3D.clear();
  Nr3D.shrink_to_fit();
}

// ------------------------------------------------------------------ resampling
void load_extendedmap(std::span<const float> rho, const grid3& g, const std::array<float, 6>& box,
                      std::span<float> ext) {
  // A wrong size of either map returns with ext untouched and sets no error.
  if (!map_matches(rho, g)) return;
  const grid3 e{g[0] + 1, g[1] + 1, g[2] + 1};
  if (static_cast<long long>(ext.size()) != points_of(e)) return;
  const std::array<float, 6> unit{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  bool whole_cell = true;
  for (int a = 0; a < 6; ++a)
    if (std::fabs(box[a] - unit[a]) > 1.0e-4f) whole_cell = false;
  // The whole cell needs no interpolation: the points are copied, and index N + 1 on an axis reads
  // index 1.
  if (whole_cell) {
    for (int k = 1; k <= e[2]; ++k)
      for (int j = 1; j <= e[1]; ++j)
        for (int i = 1; i <= e[0]; ++i)
          ext[at(e, i, j, k)] = rho[at(g, i > g[0] ? 1 : i, j > g[1] ? 1 : j, k > g[2] ? 1 : k)];
    return;
  }
  float step[3];
  for (int a = 0; a < 3; ++a) step[a] = std::fabs(box[2 * a + 1] - box[2 * a]) / static_cast<float>(g[a]);
  for (int k = 1; k <= e[2]; ++k)
    for (int j = 1; j <= e[1]; ++j)
      for (int i = 1; i <= e[0]; ++i) {
        const int idx[3] = {i, j, k};
        axis_cell cellpos[3];
        float t[3];
        for (int a = 0; a < 3; ++a) {
          const float c = into_unit(box[2 * a] + static_cast<float>(idx[a] - 1) * step[a]);
          cellpos[a] = locate_on_axis(c, g[a]);
          // Fraction of the way from the lower to the upper grid point: with 10 intervals, c =
          // 0.37 has m = 3 and t = 0.7.
          t[a] = static_cast<float>(g[a]) * (c - cellpos[a].m_over_n);
          if (std::fabs(t[a]) <= 1.0e-4f) t[a] = 0.0f;
        }
        float v = 0.0f;
        for (int corner = 0; corner < 8; ++corner) {
          float w = 1.0f;
          int pt[3];
          for (int a = 0; a < 3; ++a) {
            // Bit a of corner picks the upper point on axis a. Corner 5 is upper in x and z and
            // lower in y, with weight t[0] * (1 - t[1]) * t[2]; the eight weights add up to 1.
            const bool up = (corner >> a) & 1;
            pt[a] = up ? cellpos[a].upper : cellpos[a].lower;
            w *= up ? t[a] : 1.0f - t[a];
          }
          v += w * rho[at(g, pt[0], pt[1], pt[2])];
        }
        ext[at(e, i, j, k)] = v;
      }
}

void load_section(std::span<const float> rho, const grid3& g, int plane, int layer,
                  const std::array<float, 4>& limits, int np1, int np2, std::span<float> section) {
  // A section of the wrong size is left unchanged, whereas a refused map or plane code, tested
  // after the fill, leaves it zero.
  if (np1 < 1 || np2 < 1 || static_cast<long long>(section.size()) != static_cast<long long>(np1) * np2) return;
  std::fill(section.begin(), section.end(), 0.0f);
  if (!map_matches(rho, g) || plane < 1 || plane > 3) return;
  // Axes of u, v and the layer for each plane code.
  static constexpr int axes[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
  const int au = axes[plane - 1][0], av = axes[plane - 1][1], al = axes[plane - 1][2];
  // The map check above guarantees a positive dimension here, which the remainder in wrap needs.
  const int nl = wrap(layer, g[al]);
  const int nu = g[au], nv = g[av];
  // Puts the plane indices back into x, y, z order: for plane 2, iu is the y index, iv the z index
  // and the layer the x index.
  auto value = [&](int iu, int iv) {
    int idx[3];
    idx[au] = iu;
    idx[av] = iv;
    idx[al] = nl;
    return rho[at(g, idx[0], idx[1], idx[2])];
  };
  auto coordinate = [](float lo, float hi, int i, int np) {
    // A single point would divide by np - 1 = 0, so it takes the lower limit. Limits 0 and 1 with
    // 5 points give 0.5 at i = 3, and the last point, 1, is reduced to 0, where the periodic map
    // has the same value.
    const float c = np > 1 ? lo + (hi - lo) * static_cast<float>(i - 1) / static_cast<float>(np - 1) : lo;
    return reduce01(c);
  };
  for (int j = 1; j <= np2; ++j) {
    // The limits hold both lower values first, so v uses entries 1 and 3 and u entries 0 and 2.
    // The v position is the same for a whole row and is found once per row.
    const float v = coordinate(limits[1], limits[3], j, np2);
    const axis_cell cv = locate_on_axis(v, nv);
    const float s = (v - cv.m_over_n) / (1.0f / static_cast<float>(nv));
    for (int i = 1; i <= np1; ++i) {
      const float u = coordinate(limits[0], limits[2], i, np1);
      const axis_cell cu = locate_on_axis(u, nu);
      const float t = (u - cu.m_over_n) / (1.0f / static_cast<float>(nu));
      const float f00 = value(cu.lower, cv.lower), f10 = value(cu.upper, cv.lower);
      const float f01 = value(cu.lower, cv.upper), f11 = value(cu.upper, cv.upper);
      // Bilinear interpolation between the four surrounding points: t = s = 0 gives f00, and t = s
      // = 1 cancels everything except f11.
      section[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(np1) * static_cast<std::size_t>(j - 1)] =
          f00 + (f10 - f00) * t + (f01 - f00) * s + (f00 - f10 - f01 + f11) * s * t;
    }
  }
}

}  // namespace maps_calculations
