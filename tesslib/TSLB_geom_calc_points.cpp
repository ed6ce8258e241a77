// geom_calculations: point lists, their orbits and their transformation to
// another cell.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "TSLB_geom_calc.h"
#include "TSLB_geom_calc_detail.h"
#include "TSLB_math_3D.h"
#include "fortio.h"

namespace geom_calculations {

namespace {

// The points of a list that its arrays hold.
bool count_ok(const point_list_type& pl) {
  return pl.num_points >= 0 && pl.num_points <= pl.nam.size() && pl.num_points <= pl.p.size() &&
         pl.num_points <= pl.x.size();
}

int capacity(const point_list_type& pl) {
  return std::min({pl.nam.size(), pl.p.size(), pl.x.size()});
}

// Points binned by their places in the cell (coordinates modulo 1), to find
// those whose difference from a position is a lattice translation within
// the tolerance of math_gen (each coordinate within it of an integer): only
// the points of the bins about the position's place are tested. The bins
// are at least four tolerances wide, with a slack for the roundings of the
// differences (formed in single precision from coordinates of any size).
class mod1_bins {
 public:
  explicit mod1_bins(double tol) : tol_(std::max(tol, 0.0)) {
    const double w = 4.0 * (tol_ + slack(1.0));
    nb_ = std::clamp(static_cast<int>(1.0 / std::max(w, 1.0e-9)), 1, 1024);
  }
  // False for a point the bins cannot hold (not finite or far beyond the
  // cell); the caller then tests every point the plain way.
  bool insert(int id, const rvec3& x) {
    if (!binnable(x)) return false;
    extent_ = std::max({extent_, std::fabs(x[0]), std::fabs(x[1]), std::fabs(x[2])});
    bins_[key(x)].push_back(id);
    return true;
  }
  // fn(id) for every point whose difference from y + c can be a lattice
  // translation; false when y is beyond what the bins can answer.
  template <class F>
  bool near(const rvec3& y, const rvec3& c, F&& fn) const {
    if (!binnable(y)) return false;
    const double t = tol_ + slack(extent_ + std::fabs(y[0]) + std::fabs(y[1]) + std::fabs(y[2]));
    if (!(2.0 * t * nb_ < 1.0)) return false;  // a window wider than a bin
    std::array<int, 3> lo{}, n{};
    for (int m = 0; m < 3; ++m) {
      const double v = static_cast<double>(y[m]) + c[m];
      const double w = v - std::floor(v);
      lo[m] = static_cast<int>(std::floor((w - t) * nb_));
      n[m] = static_cast<int>(std::floor((w + t) * nb_)) - lo[m] + 1;
    }
    for (int a = 0; a < n[0]; ++a)
      for (int b = 0; b < n[1]; ++b)
        for (int d = 0; d < n[2]; ++d) {
          const auto it = bins_.find(index(lo[0] + a, lo[1] + b, lo[2] + d));
          if (it != bins_.end())
            for (const int id : it->second) fn(id);
        }
    return true;
  }

 private:
  // Coordinates well within the range where a single-precision difference
  // keeps the tolerance's digits.
  static bool binnable(const rvec3& x) {
    return std::fabs(x[0]) <= 1.0e4f && std::fabs(x[1]) <= 1.0e4f && std::fabs(x[2]) <= 1.0e4f;
  }
  // The roundings of differences of coordinates of this size, and then some.
  static double slack(double size) { return 2.0e-7 * (size + 2.0); }
  long long index(int b1, int b2, int b3) const {
    auto wrap = [this](int b) { return static_cast<long long>(((b % nb_) + nb_) % nb_); };
    return (wrap(b1) * nb_ + wrap(b2)) * nb_ + wrap(b3);
  }
  long long key(const rvec3& x) const {
    std::array<int, 3> b{};
    for (int m = 0; m < 3; ++m) {
      const double v = x[m];
      b[m] = static_cast<int>(std::floor((v - std::floor(v)) * nb_));
    }
    return index(b[0], b[1], b[2]);
  }
  double tol_;
  int nb_ = 1;
  float extent_ = 0.0f;
  std::unordered_map<long long, std::vector<int>> bins_;
};

// The classes of lattice translations of a lattice letter, as lattice_trans
// knows them (the null vector first): those of the conventional centrings,
// whose components are thirds or halves, and the vectors of the lattice
// state for an unconventional ("Z") lattice.
std::vector<rvec3> lattice_classes(std::string_view lat) {
  std::vector<rvec3> c{{0.0f, 0.0f, 0.0f}};
  const float v[] = {0.0f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f};
  for (const float a : v)
    for (const float b : v)
      for (const float d : v) {
        const rvec3 t{a, b, d};
        if ((a != 0.0f || b != 0.0f || d != 0.0f) && crystallographic_symmetry::lattice_trans(t, lat))
          c.push_back(t);
      }
  const std::string l = fortio::trim(lat);
  if (l.size() == 1 && (l[0] == 'Z' || l[0] == 'z'))
    for (int k = 1; k < std::min(crystallographic_symmetry::lattice_count, crystallographic_symmetry::max_lattice_points);
         ++k)
      c.push_back(crystallographic_symmetry::lattice_vectors[static_cast<std::size_t>(k)]);
  return c;
}

}  // namespace

void allocate_point_list(int n, point_list_type& pl, int& ier) {
  ier = 0;
  if (n <= 0) {
    ier = 1;
    return;
  }
  try {
    if (!pl.nam.allocated()) pl.nam.allocate(n, std::string(point_name_len, ' '));
    if (!pl.p.allocated()) pl.p.allocate(n, 0);
    if (!pl.x.allocated()) pl.x.allocate(n, rvec3{0.0f, 0.0f, 0.0f});
  } catch (const std::bad_alloc&) {
    ier = 2;
    return;
  } catch (const std::length_error&) {
    ier = 2;
    return;
  }
  pl.num_points = 0;
  pl.nam.fill(std::string(point_name_len, ' '));
  pl.p.fill(0);
  pl.x.fill(rvec3{0.0f, 0.0f, 0.0f});
}

void deallocate_point_list(point_list_type& pl) {
  if (pl.nam.allocated()) pl.nam.deallocate();
  if (pl.p.allocated()) pl.p.deallocate();
  if (pl.x.allocated()) pl.x.deallocate();
}

void set_orbits_inlist(const crystallographic_symmetry::spacegroup_type& spg, point_list_type& pl) {
  if (!count_ok(pl)) {
    detail::set_error(" => The number of points is above the points the list holds");
    return;
  }
  const int n = pl.num_points;
  const int nops = detail::operators_all(spg);
  for (int i = 1; i <= n; ++i) pl.p(i) = 0;
  // The points that the images of a point may fall on are found through
  // bins; when some point cannot be binned every point is tested.
  mod1_bins bins(math_gen::math_gen_tolerance);
  bool binned = true;
  for (int k = 1; k <= n && binned; ++k) binned = bins.insert(k, pl.x(k));
  const std::vector<rvec3> classes = lattice_classes(spg.lattice_letter);
  int orbit = 0;
  for (int i = 1; i <= n; ++i) {
    if (pl.p(i) != 0) continue;
    pl.p(i) = ++orbit;
    for (int j = 0; j < nops; ++j) {
      const rvec3 y = math_gen::modulo_lat(
          crystallographic_symmetry::applyso(spg.operators[static_cast<std::size_t>(j)], pl.x(i)));
      auto test = [&](int k) {
        if (k <= i || pl.p(k) != 0) return;
        const rvec3 d{pl.x(k)[0] - y[0], pl.x(k)[1] - y[1], pl.x(k)[2] - y[2]};
        if (crystallographic_symmetry::lattice_trans(d, spg.lattice_letter)) pl.p(k) = orbit;
      };
      bool found = binned;
      for (std::size_t c = 0; c < classes.size() && found; ++c) found = bins.near(y, classes[c], test);
      if (!found)
        for (int k = i + 1; k <= n; ++k) test(k);
    }
  }
}

void get_transf_list(const rmat3& trans, const rvec3& ox, const point_list_type& pl,
                     point_list_type& npl, int& ifail) {
  rmat3 inv{};
  int32_t fail = 0;
  math_3d::matrix_inverse(trans, inv, fail);
  if (fail != 0) {
    ifail = 1;
    return;
  }
  ifail = 0;
  init_err_geom();
  if (!count_ok(pl)) {
    ifail = 2;
    detail::set_error(" => The number of points is above the points the list holds");
    return;
  }
  // The translations that bring the old points into the new cell: per old
  // axis, the range of that coordinate over the corners of the new cell.
  std::array<int, 3> lo{}, hi{};
  for (int i = 0; i < 3; ++i) {
    const float a = trans[0][i], b = trans[1][i], c = trans[2][i];
    const float v[7] = {a, b, c, a + b, a + c, b + c, a + b + c};
    float vmin = v[0], vmax = v[0];
    for (float t : v) {
      vmin = std::min(vmin, t);
      vmax = std::max(vmax, t);
    }
    lo[i] = static_cast<int>(std::round(std::min(0.0f, vmin)));
    hi[i] = static_cast<int>(std::round(std::max(1.0f, vmax)));
  }
  const int room = capacity(npl);
  int count = 0;
  npl.num_points = 0;
  // The points already in npl are found through bins; a point the bins
  // cannot hold or answer for is compared with every one.
  mod1_bins bins(math_gen::math_gen_tolerance);
  bool binned = true;
  const rvec3 origin{0.0f, 0.0f, 0.0f};
  for (int m = 1; m <= pl.num_points; ++m) {
    const rvec3 xm = pl.x(m);
    for (int t1 = lo[0]; t1 <= hi[0]; ++t1)
      for (int t2 = lo[1]; t2 <= hi[1]; ++t2)
        for (int t3 = lo[2]; t3 <= hi[2]; ++t3) {
          const rvec3 u{xm[0] + static_cast<float>(t1) - ox[0], xm[1] + static_cast<float>(t2) - ox[1],
                        xm[2] + static_cast<float>(t3) - ox[2]};
          // (trans^-1)^T u: the coordinates on the new axes.
          rvec3 y{};
          for (int i = 0; i < 3; ++i) y[i] = inv[0][i] * u[0] + inv[1][i] * u[1] + inv[2][i] * u[2];
          y = math_gen::modulo_lat(y);
          bool known = false;
          auto test = [&](int n) {
            if (known) return;
            const rvec3 d{y[0] - npl.x(n)[0], y[1] - npl.x(n)[1], y[2] - npl.x(n)[2]};
            known = crystallographic_symmetry::lattice_trans(d, "P");
          };
          if (!binned || !bins.near(y, origin, test))
            for (int n = count; n >= 1 && !known; --n) test(n);
          if (known) continue;
          if (count >= room) {
            ifail = 2;
            npl.num_points = count;
            detail::set_error(" => The transformed point list is full: " + std::to_string(room) +
                              " points are not enough");
            return;
          }
          ++count;
          const std::string number = fortio::trim(fortio::adjustl(
              fortio::edit(count < 10 ? "I1" : count < 100 ? "I2" : "I3", count)));
          npl.nam(count) = fortio::fixlen(fortio::trim(pl.nam(m)) + "_" + number, point_name_len);
          npl.p(count) = 0;
          npl.x(count) = y;
          binned = binned && bins.insert(count, y);
        }
  }
  npl.num_points = count;
}

}  // namespace geom_calculations
