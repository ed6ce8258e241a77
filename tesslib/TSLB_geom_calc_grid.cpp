// geom_calculations: the cell list through which the distance searches find
// the images of a structure near a central position.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <tuple>

#include "TSLB_geom_calc_detail.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace geom_calculations::detail {

namespace {

// What the grid bins: images |op_j(x_k) + c_l| up to image_limit cells from
// the origin (their translations into the cell then fit 16 bits), central
// positions up to centre_limit and a pre-filter reach up to reach_limit
// cells. Beyond them, and for positions that are not finite, the plain
// search runs.
constexpr double image_limit = 3.0e4;
constexpr double centre_limit = 1.0e5;
constexpr double reach_limit = 1.0e5;
// Bins across the pre-filter's reach, on axes 1 and 2 and on axis 3 (along
// which a search visits runs of contiguous bins).
constexpr double bins_per_reach_12 = 0.7;
constexpr double bins_per_reach_3 = 2.0;

int floor_div(int b, int n) { return b >= 0 ? b / n : -((-b + n - 1) / n); }

// floor(x) for |x| well within the range of long long (without the library
// call that std::floor is on a baseline x86-64 build).
double floor_of(double x) {
  const double t = static_cast<double>(static_cast<long long>(x));
  return t > x ? t - 1.0 : t;
}

// One coordinate p of an image on an axis of n bins: the translation -fl
// that brings it into the cell, its place f there and its bin.
struct axis_place {
  int fl;
  float f;
  int b;
};
inline axis_place place_on(float p, int n) {
  int fl = static_cast<int>(p);
  fl -= static_cast<float>(fl) > p;
  const float f = p - static_cast<float>(fl);
  return {fl, f, std::min(static_cast<int>(f * static_cast<float>(n)), n - 1)};
}

// An image xs + c the grid can place: within image_limit cells of the origin.
inline bool placeable(const rvec3& xs, const rvec3& c, float& extent) {
  const float e = std::max({std::fabs(xs[0] + c[0]), std::fabs(xs[1] + c[1]), std::fabs(xs[2] + c[2])});
  extent = std::max(extent, e);
  return e <= static_cast<float>(image_limit);
}

}  // namespace

image_grid::image_grid(const search_frame& f, std::span<const rvec3> atoms, std::size_t staged_images)
    : f_(f), atoms_(atoms) {
  const int nl = centring_count(f);
  const std::size_t nops = f.ops.size();
  if (nops > 255) return;
  for (int m = 0; m < 3; ++m)
    if (!(f.reach[m] >= 0.0f && f.reach[m] <= reach_limit)) return;
  const std::size_t count = atoms.size() * nops * static_cast<std::size_t>(nl);
  if (count == 0 || count > UINT32_MAX / 2) return;

  // Bins a fraction of the reach wide (fewer images beyond the pre-filter's
  // box are visited), and never more than four bins an image.
  std::array<double, 3> want{};
  for (int m = 0; m < 3; ++m)
    want[m] = f.reach[m] > 0.0f ? std::min((m == 2 ? bins_per_reach_3 : bins_per_reach_12) / f.reach[m], 1024.0)
                                : 1024.0;
  const double limit = 1.0 * static_cast<double>(std::max<std::size_t>(count, 8));
  const double total = want[0] * want[1] * want[2];
  const double scale = total > limit ? std::cbrt(limit / total) : 1.0;
  for (int m = 0; m < 3; ++m) n_[m] = std::max(1, static_cast<int>(std::floor(want[m] * scale)));
  const std::size_t nbins = static_cast<std::size_t>(n_[0]) * static_cast<std::size_t>(n_[1]) *
                            static_cast<std::size_t>(n_[2]);

  // Counted by bin, then placed: the images of one bin lie together in list
  // order, the bins in order with axis 3 fastest. An image the grid cannot
  // place leaves every search to the plain way.
  std::vector<real_op> rops;
  rops.reserve(nops);
  for (const auto& op : f.ops) rops.emplace_back(op);
  start_.assign(nbins + 1, 0);
  const std::size_t n12 = static_cast<std::size_t>(n_[1]) * static_cast<std::size_t>(n_[2]);
  const auto& M = f.orth;
  // Every image in list order: fn(k, j, l, xs, c).
  auto each_image = [&](auto&& fn) {
    for (std::size_t k = 0; k < atoms.size(); ++k)
      for (std::size_t j = 0; j < nops; ++j) {
        const rvec3 xs = image_of(rops[j], atoms[k]);
        for (int l = 0; l < nl; ++l)
          if (!fn(k, j, l, xs, f.centring[static_cast<std::size_t>(l)])) return false;
      }
    return true;
  };
  // An image and its place in Cartesian, and its bin.
  struct placed {
    image im;
    float c[3];
    std::size_t bin;
  };
  auto place_image = [&](std::size_t k, std::size_t j, int l, const rvec3& xs, const rvec3& c) {
    std::array<axis_place, 3> a;
    for (int m = 0; m < 3; ++m) a[m] = place_on(xs[m] + c[m], n_[m]);
    return placed{image{xs, static_cast<std::int32_t>(k + 1), static_cast<std::uint8_t>(j + 1),
                        static_cast<std::uint8_t>(l),
                        {static_cast<std::int16_t>(-a[0].fl), static_cast<std::int16_t>(-a[1].fl),
                         static_cast<std::int16_t>(-a[2].fl)}},
                  {M[0][0] * a[0].f + M[0][1] * a[1].f + M[0][2] * a[2].f,
                   M[1][0] * a[0].f + M[1][1] * a[1].f + M[1][2] * a[2].f,
                   M[2][0] * a[0].f + M[2][1] * a[1].f + M[2][2] * a[2].f},
                  static_cast<std::size_t>(a[0].b) * n12 +
                      static_cast<std::size_t>(a[1].b) * static_cast<std::size_t>(n_[2]) +
                      static_cast<std::size_t>(a[2].b)};
  };
  float extent = 0.0f;
  images_ = std::make_unique_for_overwrite<image[]>(count);
  // Three places of padding, for the searches that read four at a time.
  for (auto* v : {&cx_, &cy_, &cz_}) {
    *v = std::make_unique_for_overwrite<float[]>(count + 3);
    std::fill_n(v->get() + count, 3, 0.0f);
  }
  auto put = [&](const placed& p) {
    const std::uint32_t q = start_[p.bin]++;
    images_[q] = p.im;
    cx_[q] = p.c[0];
    cy_[q] = p.c[1];
    cz_[q] = p.c[2];
  };
  // start_[b] becomes the first slot of bin b and moves on as the bin fills;
  // once every image is placed it is the bin's end, and shifting by one gives
  // the first slots again.
  auto first_slots = [&] {
    for (std::size_t b = 0; b < nbins; ++b) start_[b + 1] += start_[b];
  };
  bool ok = true;
  if (count <= staged_images) {
    // Placed once and kept, then put in their bins.
    std::vector<placed> staged;
    staged.reserve(count);
    ok = each_image([&](std::size_t k, std::size_t j, int l, const rvec3& xs, const rvec3& c) {
      if (!placeable(xs, c, extent)) return false;
      staged.push_back(place_image(k, j, l, xs, c));
      ++start_[staged.back().bin + 1];
      return true;
    });
    if (ok) {
      first_slots();
      for (const placed& p : staged) put(p);
    }
  } else {
    // Placed twice, to count the bins and to put the images in them, so that
    // a large structure needs no second copy of its images.
    ok = each_image([&](std::size_t k, std::size_t j, int l, const rvec3& xs, const rvec3& c) {
      if (!placeable(xs, c, extent)) return false;
      ++start_[place_image(k, j, l, xs, c).bin + 1];
      return true;
    });
    if (ok) {
      first_slots();
      each_image([&](std::size_t k, std::size_t j, int l, const rvec3& xs, const rvec3& c) {
        put(place_image(k, j, l, xs, c));
        return true;
      });
    }
  }
  if (!ok) {
    std::vector<std::uint32_t>().swap(start_);
    return;
  }
  for (std::size_t b = nbins; b > 0; --b) start_[b] = start_[b - 1];
  start_[0] = 0;
  extent_ = extent;
  for (int m = 0; m < 3; ++m)
    edges_ += std::sqrt(static_cast<double>(f.orth[0][m]) * f.orth[0][m] +
                        static_cast<double>(f.orth[1][m]) * f.orth[1][m] +
                        static_cast<double>(f.orth[2][m]) * f.orth[2][m]);
  usable_ = std::isfinite(edges_);
}

bool image_grid::covers(const rvec3& xo) const {
  if (!usable_) return false;
  for (int m = 0; m < 3; ++m)
    if (!(std::fabs(xo[m]) <= centre_limit)) return false;
  return true;
}

void image_grid::gather(const rvec3& xo) {
  // The bins of every image that can pass the pre-filter, then the images of
  // those bins within dmax of xo, and of these the ones that pass the
  // pre-filter, with x1 formed as the plain search forms it. The bins and
  // the distance work with the positions in the cell, formed in double
  // precision and kept in single; they differ from x1 by a few roundings of
  // numbers of the size of the coordinates, and the margins, well beyond
  // them, keep every image that can pass the pre-filter or lie within dmax.
  // An image farther than dmax is not offered: every search rejects it.
  std::array<int, 3> lo{}, hi{};
  double frac_margin = 0.0;
  for (int m = 0; m < 3; ++m) {
    const double r = f_.reach[m];
    const double margin = 1.5e-6 * (extent_ + 2.0 * std::fabs(xo[m]) + 2.0 * r + 4.0);
    frac_margin = std::max(frac_margin, margin);
    lo[m] = static_cast<int>(floor_of((xo[m] - r - margin) * n_[m]));
    hi[m] = static_cast<int>(floor_of((xo[m] + r + margin) * n_[m]));
  }
  const double near = f_.dmax * (1.0 + 1.0e-5) + frac_margin * edges_ + 1.0e-5;
  const float near2 = static_cast<float>(near * near);
  const auto& M = f_.orth;
  const double xc[3] = {static_cast<double>(M[0][0]) * xo[0] + static_cast<double>(M[0][1]) * xo[1] +
                            static_cast<double>(M[0][2]) * xo[2],
                        static_cast<double>(M[1][0]) * xo[0] + static_cast<double>(M[1][1]) * xo[1] +
                            static_cast<double>(M[1][2]) * xo[2],
                        static_cast<double>(M[2][0]) * xo[0] + static_cast<double>(M[2][1]) * xo[1] +
                            static_cast<double>(M[2][2]) * xo[2]};
  const float* const cx = cx_.get();
  const float* const cy = cy_.get();
  const float* const cz = cz_.get();
  std::size_t nc = 0;
  segments_.clear();
  // Bin b on an axis is bin w of the cell at lattice translation t, b = t n + w;
  // w and t move on together along each loop.
  const int t1_lo = floor_div(lo[0], n_[0]), t2_lo = floor_div(lo[1], n_[1]), t3_lo = floor_div(lo[2], n_[2]);
  int t1 = t1_lo, w1 = lo[0] - t1_lo * n_[0];
  for (int b1 = lo[0]; b1 <= hi[0]; ++b1) {
    int t2 = t2_lo, w2 = lo[1] - t2_lo * n_[1];
    for (int b2 = lo[1]; b2 <= hi[1]; ++b2) {
      const std::size_t row = (static_cast<std::size_t>(w1) * static_cast<std::size_t>(n_[1]) +
                               static_cast<std::size_t>(w2)) *
                              static_cast<std::size_t>(n_[2]);
      // xo less the translations along axes 1 and 2, in Cartesian.
      double base[3];
      for (int m = 0; m < 3; ++m)
        base[m] = xc[m] - (static_cast<double>(M[m][0]) * t1 + static_cast<double>(M[m][1]) * t2);
      // Along axis 3 the bins of one lattice translation are contiguous.
      int t3 = t3_lo, w3 = lo[2] - t3_lo * n_[2];
      for (int b3 = lo[2]; b3 <= hi[2]; ++t3, w3 = 0) {
        const int run = std::min(hi[2] - b3, n_[2] - 1 - w3);
        const std::uint32_t from = start_[row + static_cast<std::size_t>(w3)];
        const std::uint32_t to = start_[row + static_cast<std::size_t>(w3 + run) + 1];
        b3 += run + 1;
        if (from == to) continue;
        float o[3];
        for (int m = 0; m < 3; ++m) o[m] = static_cast<float>(base[m] - static_cast<double>(M[m][2]) * t3);
        if (near_.size() < nc + (to - from)) near_.resize(std::max<std::size_t>(nc + (to - from), 2 * near_.size()));
        segments_.push_back(segment{{t1, t2, t3}, nc});
        std::uint32_t* out = near_.data();
#if defined(__SSE2__)
        // Four images at a time (the arrays are padded past their end); a
        // near one is rare.
        const __m128 ox = _mm_set1_ps(o[0]), oy = _mm_set1_ps(o[1]), oz = _mm_set1_ps(o[2]);
        const __m128 lim = _mm_set1_ps(near2);
        for (std::uint32_t q = from; q < to; q += 4) {
          const __m128 dx = _mm_sub_ps(_mm_loadu_ps(cx + q), ox);
          const __m128 dy = _mm_sub_ps(_mm_loadu_ps(cy + q), oy);
          const __m128 dz = _mm_sub_ps(_mm_loadu_ps(cz + q), oz);
          const __m128 d2 =
              _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
          int mask = _mm_movemask_ps(_mm_cmple_ps(d2, lim));
          if (to - q < 4) mask &= (1 << (to - q)) - 1;
          for (; mask != 0; mask &= mask - 1)
            out[nc++] = q + static_cast<std::uint32_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
#else
        // Every image is written and kept when near: no branch on the test.
        for (std::uint32_t q = from; q < to; ++q) {
          const float d0 = cx[q] - o[0], d1 = cy[q] - o[1], d2 = cz[q] - o[2];
          out[nc] = q;
          nc += d0 * d0 + d1 * d1 + d2 * d2 <= near2;
        }
#endif
      }
      if (++w2 == n_[1]) w2 = 0, ++t2;
    }
    if (++w1 == n_[0]) w1 = 0, ++t1;
  }
  std::size_t nh = 0;
  if (hits_.size() < nc + 1) hits_.resize(nc + 1);
  const auto& c = f_.centring;
  for (std::size_t g = 0; g < segments_.size(); ++g) {
    const segment& sg = segments_[g];
    const std::size_t end = g + 1 < segments_.size() ? segments_[g + 1].first : nc;
    for (std::size_t n = sg.first; n < end; ++n) {
      const image& im = images_[near_[n]];
      const rvec3& xs = im.xs;
      const rvec3& cl = c[im.l];
      const std::array<int, 3> t{im.s[0] + sg.t[0], im.s[1] + sg.t[1], im.s[2] + sg.t[2]};
      const rvec3 x1{(xs[0] + static_cast<float>(t[0])) + cl[0], (xs[1] + static_cast<float>(t[1])) + cl[1],
                     (xs[2] + static_cast<float>(t[2])) + cl[2]};
      hits_[nh] = hit{im.k, im.j, im.l, t, x1};
      nh += (std::fabs(x1[0] - xo[0]) <= f_.reach[0]) & (std::fabs(x1[1] - xo[1]) <= f_.reach[1]) &
            (std::fabs(x1[2] - xo[2]) <= f_.reach[2]);
    }
  }
  nhits_ = nh;
  order_hits();
}

void image_grid::order_hits() {
  // The order of the plain search is (k, j, t1, t2, t3, l). The hits are
  // sorted by atom through integers holding k and the hit's place (a few
  // hits: by insertion); the hits of one atom (a few at most, most atoms have
  // one) are then put in the order of the rest.
  const std::size_t n = nhits_;
  order_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t v = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(hits_[i].k)) << 32) | i;
    std::size_t p = i;
    if (n <= 32)
      for (; p > 0 && order_[p - 1] > v; --p) order_[p] = order_[p - 1];
    order_[p] = v;
  }
  if (n > 32) std::sort(order_.begin(), order_.end());
  const auto rest = [this](std::uint64_t a, std::uint64_t b) {
    const hit& p = hits_[static_cast<std::uint32_t>(a)];
    const hit& q = hits_[static_cast<std::uint32_t>(b)];
    return std::tie(p.j, p.t[0], p.t[1], p.t[2], p.l) < std::tie(q.j, q.t[0], q.t[1], q.t[2], q.l);
  };
  for (std::size_t i = 1; i < n; ++i) {
    if ((order_[i] >> 32) != (order_[i - 1] >> 32)) continue;
    std::size_t last = i + 1;
    while (last < n && (order_[last] >> 32) == (order_[i] >> 32)) ++last;
    std::sort(order_.begin() + static_cast<std::ptrdiff_t>(i - 1), order_.begin() + static_cast<std::ptrdiff_t>(last),
              rest);
    i = last;
  }
}

}  // namespace geom_calculations::detail
