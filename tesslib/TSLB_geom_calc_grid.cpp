// geom_calculations: the cell list through which the distance searches find
// the images of a structure near their central positions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

#include "TSLB_geom_calc_detail.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace geom_calculations::detail {

namespace {

// What the grid bins: images |op_j(x_k) + c_l| up to image_limit cells from
// the origin, central positions up to centre_limit and a pre-filter reach up
// to reach_limit cells (every translation then fits 16 bits). Beyond them,
// and for positions that are not finite, the plain search runs.
constexpr float image_limit = 1.0e4f;
constexpr float centre_limit = 2.0e4f;
constexpr float reach_limit = 2.0e3f;
// Bins across the pre-filter's reach: bins wider than the reach keep the
// entries of a central position few (about 2 x 2 x 2 bins).
constexpr double bins_per_reach = 0.6;

int floor_div(int b, int n) { return b >= 0 ? b / n : -((-b + n - 1) / n); }

// floor(x) for |x| well within the range of int (without the library call
// that std::floor is on a baseline x86-64 build).
int floor_int(double x) {
  const int t = static_cast<int>(x);
  return static_cast<double>(t) > x ? t - 1 : t;
}
int floor_int(float x) {
  const int t = static_cast<int>(x);
  return static_cast<float>(t) > x ? t - 1 : t;
}

// Grows v to at least n elements (it never shrinks: the elements past those
// in use are left as they are).
template <class V>
void at_least(V& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
}

}  // namespace

// The working arrays of the last search, for the next.
namespace {
std::optional<image_grid::buffers> spare;
}  // namespace

void image_grid::release_buffers() { spare.reset(); }

image_grid::~image_grid() {
  // Arrays beyond 64 MB are not kept.
  const std::size_t bytes = b_.found.capacity() * sizeof(hit) + b_.entries.capacity() * sizeof(entry_block) +
                            b_.sorted.capacity() * sizeof(neighbour);
  if (bytes <= (std::size_t{64} << 20)) spare = std::move(b_);
}

image_grid::image_grid(const search_frame& f, std::span<const rvec3> atoms, std::span<const rvec3> centres,
                       std::size_t batch_budget)
    : f_(f), atoms_(atoms), centres_(centres), budget_(std::max<std::size_t>(batch_budget, 1)) {
  if (spare) {
    b_ = std::move(*spare);
    spare.reset();
  }
  const std::size_t nops = f.ops.size();
  if (nops == 0 || nops > 255 || atoms.empty()) return;
  for (int m = 0; m < 3; ++m)
    if (!(f.reach[m] >= 0.0f && f.reach[m] <= reach_limit)) return;
  // Every coordinate the searches form is bounded by the atoms' and the
  // operators' own: |op_j(x_k) + c_l| <= extent_.
  float xmax = 0.0f, rmax = 0.0f, tmax = 0.0f, cmax = 0.0f;
  for (const rvec3& x : atoms)
    for (const float v : x) xmax = std::max(xmax, std::fabs(v));
  ops_.reserve(nops);
  for (const auto& op : f.ops) {
    ops_.emplace_back(op);
    for (int m = 0; m < 3; ++m) {
      rmax = std::max(rmax, std::fabs(ops_.back().rot[m][0]) + std::fabs(ops_.back().rot[m][1]) +
                                std::fabs(ops_.back().rot[m][2]));
      tmax = std::max(tmax, std::fabs(op.tr[m]));
    }
  }
  for (int l = 0; l < centring_count(f); ++l)
    for (const float v : f.centring[static_cast<std::size_t>(l)]) cmax = std::max(cmax, std::fabs(v));
  extent_ = rmax * xmax + tmax + cmax;
  if (!(extent_ <= image_limit)) return;  // and not a number
  for (int m = 0; m < 3; ++m)
    edges_ += std::sqrt(static_cast<double>(f.orth[0][m]) * f.orth[0][m] +
                        static_cast<double>(f.orth[1][m]) * f.orth[1][m] +
                        static_cast<double>(f.orth[2][m]) * f.orth[2][m]);
  if (!std::isfinite(edges_)) return;
  // Bins wider than the reach, no more than a few per central position.
  std::array<double, 3> want{};
  for (int m = 0; m < 3; ++m)
    want[m] = f.reach[m] > 0.0f ? std::min(bins_per_reach / f.reach[m], 1024.0) : 1024.0;
  const double limit = 4.0 * static_cast<double>(std::max<std::size_t>(centres.size(), 16));
  const double total = want[0] * want[1] * want[2];
  const double scale = total > limit ? std::cbrt(limit / total) : 1.0;
  for (int m = 0; m < 3; ++m) n_[m] = std::max(1, static_cast<int>(want[m] * scale));
  // A reach of many cells would give every central position more bin
  // entries than the plain search has translations to try.
  double entries = 1.0;
  for (int m = 0; m < 3; ++m) entries *= 2.0 * f.reach[m] * n_[m] + 3.0;
  usable_ = entries <= 1.0e6;
}

bool image_grid::covers(const rvec3& xo) const {
  for (int m = 0; m < 3; ++m)
    if (!(std::fabs(xo[m]) <= centre_limit)) return false;
  return true;
}

bool image_grid::ready(std::size_t c) {
  if (!usable_) return false;
  if (streamed_ && c >= first_ && c < last_) return covers(centres_[c]);
  if (!make_batch(c)) {
    usable_ = false;
    return false;
  }
  return covers(centres_[c]);
}

bool image_grid::make_batch(std::size_t c0) {
  const auto& M = f_.orth;
  const auto& R = f_.reach;
  const int nl = centring_count(f_);
  const std::size_t nbins =
      static_cast<std::size_t>(n_[0]) * static_cast<std::size_t>(n_[1]) * static_cast<std::size_t>(n_[2]);

  // The bins of a central position: those its pre-filter box overlaps, with
  // a margin for the roundings of the images' places in the cell, by which
  // they are binned (they differ from x1 as the plain search forms it by a
  // few roundings of numbers of the size of the coordinates).
  auto box_of = [&](const rvec3& xo, std::array<int, 3>& lo, std::array<int, 3>& hi, double& margin) {
    margin = 0.0;
    for (int m = 0; m < 3; ++m) {
      const double mg = 1.5e-6 * (extent_ + 2.0 * std::fabs(xo[m]) + 2.0 * R[m] + 4.0);
      margin = std::max(margin, mg);
      lo[m] = floor_int((xo[m] - R[m] - mg) * n_[m]);
      hi[m] = floor_int((xo[m] + R[m] + mg) * n_[m]);
    }
  };
  // The batch: central positions from c0 on while their bin entries and
  // expected neighbours (the images in their boxes) fit the budget.
  const double images = static_cast<double>(atoms_.size()) * static_cast<double>(ops_.size()) * nl;
  const double per_box = images * (8.0 * R[0] * R[1] * R[2] + 1.0e-9);
  std::size_t c1 = c0;
  double used = 0.0, margin_max = 0.0;
  std::array<int, 3> lo{}, hi{};
  auto& entry_start = b_.entry_start;
  entry_start.assign(nbins + 1, 0);
  // Every bin a box covers, b = t n + w on each axis with w the bin of the
  // cell and t the lattice translation of its copy: fn(w1, w2, w3, t).
  const std::size_t n2 = static_cast<std::size_t>(n_[1]), n3 = static_cast<std::size_t>(n_[2]);
  auto each_bin = [&](auto&& fn) {
    std::array<int, 3> t0{}, w0{};
    for (int m = 0; m < 3; ++m) {
      t0[m] = floor_div(lo[m], n_[m]);
      w0[m] = lo[m] - t0[m] * n_[m];
    }
    std::array<int, 3> t = t0;
    for (int b1 = lo[0], w1 = w0[0]; b1 <= hi[0]; ++b1) {
      t[1] = t0[1];
      for (int b2 = lo[1], w2 = w0[1]; b2 <= hi[1]; ++b2) {
        const std::size_t row = (static_cast<std::size_t>(w1) * n2 + static_cast<std::size_t>(w2)) * n3;
        t[2] = t0[2];
        for (int b3 = lo[2], w3 = w0[2]; b3 <= hi[2]; ++b3) {
          fn(row + static_cast<std::size_t>(w3), t);
          if (++w3 == n_[2]) w3 = 0, ++t[2];
        }
        if (++w2 == n_[1]) w2 = 0, ++t[1];
      }
      if (++w1 == n_[0]) w1 = 0, ++t[0];
    }
  };
  for (; c1 < centres_.size(); ++c1) {
    if (!covers(centres_[c1])) continue;
    double margin = 0.0;
    box_of(centres_[c1], lo, hi, margin);
    const double entries = static_cast<double>(hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1);
    if (c1 > c0 && used + entries + per_box > static_cast<double>(budget_)) break;
    used += entries + per_box;
    margin_max = std::max(margin_max, margin);
    each_bin([&](std::size_t bin, const std::array<int, 3>&) { ++entry_start[bin + 1]; });
  }
  // Each bin's entries padded to a multiple of four with places no image
  // comes near, for the searches that test four at a time.
  for (std::size_t b = 0; b < nbins; ++b)
    entry_start[b + 1] = entry_start[b] + ((entry_start[b + 1] + 3) & ~3u);
  const std::size_t nentries = entry_start[nbins];
  auto& blocks = b_.entries;
  at_least(blocks, nentries / 4);
  for (std::size_t i = 0; i < nentries / 4; ++i) {
    entry_block& blk = blocks[i];
    std::fill_n(blk.x, 4, 1.0e18f);
    std::fill_n(blk.y, 4, 1.0e18f);
    std::fill_n(blk.z, 4, 1.0e18f);
  }
  {
    auto& next = b_.next;
    next.assign(entry_start.begin(), entry_start.end() - 1);
    for (std::size_t c = c0; c < c1; ++c) {
      const rvec3& xo = centres_[c];
      if (!covers(xo)) continue;
      double margin = 0.0;
      box_of(xo, lo, hi, margin);
      // xo in Cartesian, and the place of xo in each copy of the cell.
      float xc[3];
      for (int m = 0; m < 3; ++m)
        xc[m] = static_cast<float>(static_cast<double>(M[m][0]) * xo[0] + static_cast<double>(M[m][1]) * xo[1] +
                                   static_cast<double>(M[m][2]) * xo[2]);
      each_bin([&](std::size_t bin, const std::array<int, 3>& t) {
        const std::uint32_t q = next[bin]++;
        entry_block& blk = blocks[q / 4];
        const std::uint32_t lane = q % 4;
        const float t1 = static_cast<float>(t[0]), t2 = static_cast<float>(t[1]), t3 = static_cast<float>(t[2]);
        blk.c[lane] = static_cast<std::uint32_t>(c);
        blk.t[lane] = {static_cast<std::int16_t>(t[0]), static_cast<std::int16_t>(t[1]),
                       static_cast<std::int16_t>(t[2])};
        blk.x[lane] = xc[0] - (M[0][0] * t1 + M[0][1] * t2 + M[0][2] * t3);
        blk.y[lane] = xc[1] - (M[1][0] * t1 + M[1][1] * t2 + M[1][2] * t3);
        blk.z[lane] = xc[2] - (M[2][0] * t1 + M[2][1] * t2 + M[2][2] * t3);
      });
    }
  }

  // Every image, in list order, against the central positions of its bin:
  // first within dmax (in Cartesian, with a margin for the roundings, so
  // that nothing within dmax is lost), then the pre-filter on x1 as the plain
  // search forms it. An image within dmax of none is rejected by every search.
  // (The copies' places are formed in single precision from numbers of the
  // size of the coordinates in Cartesian, within the margin too.)
  const double near = f_.dmax * (1.0 + 1.0e-5) + margin_max * edges_ + 1.0e-5;
  const float near2 = static_cast<float>(near * near);
  auto& hits = b_.found;
  hits.clear();
  const std::size_t n12 = static_cast<std::size_t>(n_[1]) * static_cast<std::size_t>(n_[2]);
  for (std::size_t k = 0; k < atoms_.size(); ++k)
    for (std::size_t j = 0; j < ops_.size(); ++j) {
      const rvec3 xs = image_of(ops_[j], atoms_[k]);
      for (int l = 0; l < nl; ++l) {
        const rvec3& cl = f_.centring[static_cast<std::size_t>(l)];
        int fl[3];
        float pw[3];
        std::size_t bin = 0;
        for (int m = 0; m < 3; ++m) {
          const float p = xs[m] + cl[m];
          if (!(std::fabs(p) <= image_limit)) return false;
          fl[m] = floor_int(p);
          pw[m] = p - static_cast<float>(fl[m]);
        }
        bin = static_cast<std::size_t>(std::min(static_cast<int>(pw[0] * n_[0]), n_[0] - 1)) * n12 +
              static_cast<std::size_t>(std::min(static_cast<int>(pw[1] * n_[1]), n_[1] - 1)) *
                  static_cast<std::size_t>(n_[2]) +
              static_cast<std::size_t>(std::min(static_cast<int>(pw[2] * n_[2]), n_[2] - 1));
        const std::uint32_t from = entry_start[bin], to = entry_start[bin + 1];
        if (from == to) continue;
        const float px = M[0][0] * pw[0] + M[0][1] * pw[1] + M[0][2] * pw[2];
        const float py = M[1][0] * pw[0] + M[1][1] * pw[1] + M[1][2] * pw[2];
        const float pz = M[2][0] * pw[0] + M[2][1] * pw[1] + M[2][2] * pw[2];
        const entry_block* const first = blocks.data() + from / 4;
        const entry_block* const last = blocks.data() + to / 4;
        auto exact = [&](const entry_block& blk, int lane) {
          const std::uint32_t c = blk.c[lane];
          const rvec3& xo = centres_[c];
          const std::array<int, 3> t{blk.t[lane][0] - fl[0], blk.t[lane][1] - fl[1], blk.t[lane][2] - fl[2]};
          const rvec3 x1{(xs[0] + static_cast<float>(t[0])) + cl[0], (xs[1] + static_cast<float>(t[1])) + cl[1],
                         (xs[2] + static_cast<float>(t[2])) + cl[2]};
          if (std::fabs(x1[0] - xo[0]) <= R[0] && std::fabs(x1[1] - xo[1]) <= R[1] &&
              std::fabs(x1[2] - xo[2]) <= R[2])
            hits.push_back(hit{c, static_cast<std::int32_t>(k) + 1, static_cast<std::uint8_t>(j + 1),
                               static_cast<std::uint8_t>(l),
                               {static_cast<std::int16_t>(t[0]), static_cast<std::int16_t>(t[1]),
                                static_cast<std::int16_t>(t[2])},
                               x1});
        };
#if defined(__SSE2__)
        // Four central positions at a time; a near one is rare.
        const __m128 vx = _mm_set1_ps(px), vy = _mm_set1_ps(py), vz = _mm_set1_ps(pz);
        const __m128 lim = _mm_set1_ps(near2);
        for (const entry_block* blk = first; blk != last; ++blk) {
          const __m128 dx = _mm_sub_ps(_mm_loadu_ps(blk->x), vx);
          const __m128 dy = _mm_sub_ps(_mm_loadu_ps(blk->y), vy);
          const __m128 dz = _mm_sub_ps(_mm_loadu_ps(blk->z), vz);
          const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
          for (int mask = _mm_movemask_ps(_mm_cmple_ps(d2, lim)); mask != 0; mask &= mask - 1)
            exact(*blk, __builtin_ctz(static_cast<unsigned>(mask)));
        }
#else
        for (const entry_block* blk = first; blk != last; ++blk)
          for (int lane = 0; lane < 4; ++lane) {
            const float dx = blk->x[lane] - px, dy = blk->y[lane] - py, dz = blk->z[lane] - pz;
            if (dx * dx + dy * dy + dz * dz <= near2) exact(*blk, lane);
          }
#endif
      }
    }

  // The neighbours by central position, each in the order of the plain
  // search: the images come in list order, (k, j) and then l; an image with
  // several translations for one central position, or several centring
  // vectors, may need the translations put first.
  first_ = c0;
  last_ = c1;
  auto& hit_start = b_.hit_start;
  auto& sorted = b_.sorted;
  hit_start.assign(c1 - c0 + 2, 0);
  for (const hit& h : hits) ++hit_start[static_cast<std::size_t>(h.c) - c0 + 2];
  for (std::size_t i = 2; i < hit_start.size(); ++i) hit_start[i] += hit_start[i - 1];
  at_least(sorted, hits.size());
  for (const hit& h : hits)
    sorted[hit_start[static_cast<std::size_t>(h.c) - c0 + 1]++] = neighbour{h.k, h.j, h.l, h.t, h.x1};
  const auto order = [](const neighbour& a, const neighbour& b) {
    return std::tie(a.k, a.j, a.t[0], a.t[1], a.t[2], a.l) < std::tie(b.k, b.j, b.t[0], b.t[1], b.t[2], b.l);
  };
  for (std::size_t i = 0; i + 1 < hit_start.size(); ++i) {
    const auto from = sorted.begin() + static_cast<std::ptrdiff_t>(hit_start[i]);
    const auto to = sorted.begin() + static_cast<std::ptrdiff_t>(hit_start[i + 1]);
    if (!std::is_sorted(from, to, order)) std::sort(from, to, order);
  }
  streamed_ = true;
  return true;
}

}  // namespace geom_calculations::detail
