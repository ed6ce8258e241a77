// geom_calculations: point lists, their orbits and their transformation to
// another cell.
#include <cmath>
#include <new>
#include <string>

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
  int orbit = 0;
  for (int i = 1; i <= n; ++i) {
    if (pl.p(i) != 0) continue;
    pl.p(i) = ++orbit;
    for (int j = 0; j < nops; ++j) {
      const rvec3 y = math_gen::modulo_lat(
          crystallographic_symmetry::applyso(spg.operators[static_cast<std::size_t>(j)], pl.x(i)));
      for (int k = i + 1; k <= n; ++k) {
        if (pl.p(k) != 0) continue;
        const rvec3 d{pl.x(k)[0] - y[0], pl.x(k)[1] - y[1], pl.x(k)[2] - y[2]};
        if (crystallographic_symmetry::lattice_trans(d, spg.lattice_letter)) pl.p(k) = orbit;
      }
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
          for (int n = count; n >= 1 && !known; --n) {
            const rvec3 d{y[0] - npl.x(n)[0], y[1] - npl.x(n)[1], y[2] - npl.x(n)[2]};
            known = crystallographic_symmetry::lattice_trans(d, "P");
          }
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
        }
  }
  npl.num_points = count;
}

}  // namespace geom_calculations
