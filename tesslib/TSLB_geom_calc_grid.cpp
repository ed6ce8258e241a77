// geom_calculations: the cell list through which the distance searches find
// the images of a structure near a central position.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "TSLB_geom_calc_detail.h"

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

int floor_div(int b, int n) { return b >= 0 ? b / n : -((-b + n - 1) / n); }

// The bin (on n bins per axis, axis 3 fastest) of p = xs + c and the
// translation that brings p into the cell; false when p is beyond the grid.
bool place(const rvec3& xs, const rvec3& c, const std::array<int, 3>& n, std::size_t& bin,
           std::array<std::int16_t, 3>& shift, double& extent) {
  bin = 0;
  for (int m = 0; m < 3; ++m) {
    const double p = static_cast<double>(xs[m]) + c[m];
    if (!(std::fabs(p) <= image_limit)) return false;
    extent = std::max(extent, std::fabs(p));
    const double fl = std::floor(p);
    shift[m] = static_cast<std::int16_t>(-fl);
    const int b = std::min(n[m] - 1, static_cast<int>((p - fl) * n[m]));
    bin = bin * static_cast<std::size_t>(n[m]) + static_cast<std::size_t>(b);
  }
  return true;
}

}  // namespace

image_grid::image_grid(const search_frame& f, std::span<const rvec3> atoms) : f_(f), atoms_(atoms) {
  const int nl = centring_count(f);
  const std::size_t nops = f.ops.size();
  if (nops > 255) return;
  for (int m = 0; m < 3; ++m)
    if (!(f.reach[m] >= 0.0f && f.reach[m] <= reach_limit)) return;
  const std::size_t count = atoms.size() * nops * static_cast<std::size_t>(nl);
  if (count == 0 || count > UINT32_MAX / 2) return;

  // Bins at least as wide as the reach, and never more bins than images.
  std::array<double, 3> want{};
  for (int m = 0; m < 3; ++m)
    want[m] = f.reach[m] > 0.0f ? std::min(1.0 / f.reach[m], 1024.0) : 1024.0;
  const double limit = static_cast<double>(std::max<std::size_t>(count, 8));
  const double total = want[0] * want[1] * want[2];
  const double scale = total > limit ? std::cbrt(limit / total) : 1.0;
  for (int m = 0; m < 3; ++m) n_[m] = std::max(1, static_cast<int>(std::floor(want[m] * scale)));
  const std::size_t nbins = static_cast<std::size_t>(n_[0]) * static_cast<std::size_t>(n_[1]) *
                            static_cast<std::size_t>(n_[2]);

  // Counted by bin, then placed: the images of one bin lie together in list
  // order, the bins in order with axis 3 fastest. An image the grid cannot
  // place leaves every search to the plain way.
  start_.assign(nbins + 1, 0);
  double extent = 0.0;
  std::array<std::int16_t, 3> shift{};
  std::size_t bin = 0;
  for (std::size_t k = 0; k < atoms.size(); ++k)
    for (std::size_t j = 0; j < nops; ++j) {
      const rvec3 xs = image_of(f.ops[j], atoms[k]);
      for (int l = 0; l < nl; ++l) {
        if (!place(xs, f.centring[static_cast<std::size_t>(l)], n_, bin, shift, extent)) {
          std::vector<std::uint32_t>().swap(start_);
          return;
        }
        ++start_[bin + 1];
      }
    }
  // start_[b] becomes the first slot of bin b and moves on as the bin fills;
  // once every image is placed it is the bin's end, and shifting by one gives
  // the first slots again.
  for (std::size_t b = 0; b < nbins; ++b) start_[b + 1] += start_[b];
  images_.resize(count);
  for (std::size_t k = 0; k < atoms.size(); ++k)
    for (std::size_t j = 0; j < nops; ++j) {
      const rvec3 xs = image_of(f.ops[j], atoms[k]);
      for (int l = 0; l < nl; ++l) {
        place(xs, f.centring[static_cast<std::size_t>(l)], n_, bin, shift, extent);
        images_[start_[bin]++] = image{xs, static_cast<std::int32_t>(k + 1), static_cast<std::uint8_t>(j + 1),
                                       static_cast<std::uint8_t>(l), shift};
      }
    }
  for (std::size_t b = nbins; b > 0; --b) start_[b] = start_[b - 1];
  start_[0] = 0;
  extent_ = static_cast<float>(extent);
  usable_ = true;
}

bool image_grid::covers(const rvec3& xo) const {
  if (!usable_) return false;
  for (int m = 0; m < 3; ++m)
    if (!(std::fabs(xo[m]) <= centre_limit)) return false;
  return true;
}

void image_grid::gather(const rvec3& xo) {
  hits_.clear();
  std::array<int, 3> lo{}, hi{};
  for (int m = 0; m < 3; ++m) {
    // The bins of every image that can pass the pre-filter: a bin holds the
    // images by xs + c_l formed in double precision, the pre-filter tests the
    // single-precision x1, and the two differ by a few roundings of numbers
    // of the size of the coordinates.
    const double r = f_.reach[m];
    const double margin = 1.5e-6 * (extent_ + 2.0 * std::fabs(xo[m]) + 2.0 * r + 4.0);
    lo[m] = static_cast<int>(std::floor((xo[m] - r - margin) * n_[m]));
    hi[m] = static_cast<int>(std::floor((xo[m] + r + margin) * n_[m]));
  }
  const auto& c = f_.centring;
  const auto& reach = f_.reach;
  for (int b1 = lo[0]; b1 <= hi[0]; ++b1) {
    const int t1 = floor_div(b1, n_[0]);
    const int w1 = b1 - t1 * n_[0];
    for (int b2 = lo[1]; b2 <= hi[1]; ++b2) {
      const int t2 = floor_div(b2, n_[1]);
      const int w2 = b2 - t2 * n_[1];
      const std::size_t row = (static_cast<std::size_t>(w1) * static_cast<std::size_t>(n_[1]) +
                               static_cast<std::size_t>(w2)) *
                              static_cast<std::size_t>(n_[2]);
      // Along axis 3 the bins of one lattice translation are contiguous.
      for (int b3 = lo[2]; b3 <= hi[2];) {
        const int t3 = floor_div(b3, n_[2]);
        const int w3 = b3 - t3 * n_[2];
        const int last = std::min(hi[2], b3 + (n_[2] - 1 - w3));
        const std::uint32_t from = start_[row + static_cast<std::size_t>(w3)];
        const std::uint32_t to = start_[row + static_cast<std::size_t>(w3 + (last - b3)) + 1];
        for (std::uint32_t q = from; q < to; ++q) {
          const image& im = images_[q];
          const rvec3& cl = c[im.l];
          const std::array<int, 3> t{im.s[0] + t1, im.s[1] + t2, im.s[2] + t3};
          const float x1a = (im.xs[0] + static_cast<float>(t[0])) + cl[0];
          if (!(std::fabs(x1a - xo[0]) <= reach[0])) continue;
          const float x1b = (im.xs[1] + static_cast<float>(t[1])) + cl[1];
          if (!(std::fabs(x1b - xo[1]) <= reach[1])) continue;
          const float x1c = (im.xs[2] + static_cast<float>(t[2])) + cl[2];
          if (!(std::fabs(x1c - xo[2]) <= reach[2])) continue;
          hits_.push_back(hit{im.k, im.j, im.l, t, rvec3{x1a, x1b, x1c}});
        }
        b3 = last + 1;
      }
    }
  }
  std::sort(hits_.begin(), hits_.end(), [](const hit& a, const hit& b) {
    return std::tie(a.k, a.j, a.t[0], a.t[1], a.t[2], a.l) <
           std::tie(b.k, b.j, b.t[0], b.t[1], b.t[2], b.l);
  });
}

}  // namespace geom_calculations::detail
