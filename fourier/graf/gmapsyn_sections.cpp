// Geometry of the viewer: fractional and orthogonal coordinates, true-shape
// layers, point values of the section grid, rotations, plane sections and
// the depth colour.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gmapsyn_operations.h"
#include "gmapsyn_parametros.h"

namespace gmapsyn_operations {

namespace {

using namespace gmapsyn_parametros;

vec3 times(const mat3& m, const vec3& v) {
  vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// Clears rounding noise before a coordinate is wrapped. Without it a component a hair below 0
// would become a fraction near 1 and land on the far side of the cell.
vec3 snapped(vec3 v) {
  for (float& c : v)
    if (std::fabs(c) <= tolerance) c = 0.0f;
  return v;
}

// Wraps a coordinate into the unit cell, for negative values too: -0.25 - floor(-0.25) = -0.25 + 1
// = 0.75.
float fractional_part(float f) { return f - std::floor(f); }

// The first m of 1..n with |a - x| <= tolerance or a < x <= b, a the point
// start + step (m - 1) and b = a + step; closed selects a <= x <= b instead.
template <class Start>
int first_interval(float x, int n, Start start_of, float step, bool closed) {
  // The first match wins, so a point on a shared edge falls to the lower interval: with n = 4,
  // step 0.25 and x = 0.25, m = 1 already satisfies x <= b. The interpolation weight is then 1,
  // which gives the same grid value. A return of 0 means that no interval holds x.
  for (int m = 1; m <= n; ++m) {
    const float a = start_of(m), b = a + step;
    if (std::fabs(x - a) <= tolerance || ((closed ? a <= x : a < x) && x <= b)) return m;
  }
  return 0;
}

// The weights run from 0 to 1 across the cell. At tx = ty = 0 the result is p00, and at tx = ty =
// 1 the terms cancel to p11, so neighbouring cells agree along their shared edge.
float bilinear(float p00, float p10, float p01, float p11, float tx, float ty) {
  return p00 + (p10 - p00) * tx + (p01 - p00) * ty + (p00 - p10 - p01 + p11) * tx * ty;
}

float radians(float t) { return t * std::numbers::pi_v<float> / 180.0f; }

}  // namespace

// Gives 0-based axes in the order first in-plane, second in-plane, normal. The triples are cyclic,
// which keeps the handedness: axis 3 gives {2, 0, 1}, so the section is spanned by z and x and
// stacked along y. Values other than 2 and 3 count as 1.
std::array<int, 3> section_axes(int view_axis) {
  switch (view_axis) {
    case 2:
      return {1, 2, 0};
    case 3:
      return {2, 0, 1};
    default:
      return {0, 1, 2};
  }
}

vec3 frac2orth(const vec3& f) { return snapped(times(fourier_input.cell.Cr_Orth_cel, f)); }
vec3 orth2frac(const vec3& o) { return snapped(times(fourier_input.cell.Orth_Cr_cel, o)); }

// The inputs are taken by value and converted before anything is written, so the outputs may be
// the same variables as the inputs.
void frac2orth(float x, float y, float z, float& X, float& Y, float& Z) {
  const vec3 o = frac2orth(vec3{x, y, z});
  X = o[0];
  Y = o[1];
  Z = o[2];
}

void orth2frac(float X, float Y, float Z, float& x, float& y, float& z) {
  const vec3 f = orth2frac(vec3{X, Y, Z});
  x = f[0];
  y = f[1];
  z = f[2];
}

// Resamples layer L on a rectangular grid in orthogonal units and adds it to dmap. Since values
// are added, several layers can be summed by repeated calls; a caller who wants one layer must
// start from a zeroed grid. M1 and M2 return the number of points used.
void carga_seccion_rec(int L, int& M1, int& M2) {
  const auto& v = view_settings;
  const auto& g = fourier_input.grid;
  const auto& rho = map_data.rho;
  const auto ax = section_axes(v.view_axis);
  const int n1 = g[ax[0]], n2 = g[ax[1]], n3 = g[ax[2]];
  const float s1 = 1.0f / static_cast<float>(n1), s2 = 1.0f / static_cast<float>(n2);
  // Twice as fine as the map: n1 = 16 has 17 grid lines with both edges, and one more point
  // between neighbours makes 33. calc_point_val repeats this formula and must stay in step.
  M1 = 2 * (n1 + 1) - 1;
  M2 = 2 * (n2 + 1) - 1;
  auto& dmap = view_settings.dmap;
  // Grows the grid but does not shrink it, so dmap can be larger than M1 by M2.
  if (dmap.n1 < M1 || dmap.n2 < M2) dmap.clear(std::max(dmap.n1, M1), std::max(dmap.n2, M2));

  vec3 origin{};
  origin[ax[0]] = v.sec_min[0];
  origin[ax[1]] = v.sec_min[1];
  origin[ax[2]] = v.sec_min[2] + v.sec_step[2] * static_cast<float>(L - 1);
  // The complete corner is converted, not just the height, because in an oblique cell an
  // orthogonal component can depend on more than one fraction.
  const vec3 o0 = frac2orth(origin);
  // The layer after the last is the first again by periodicity: with n3 = 10, L = 11 leaves
  // remainder 0 and becomes layer 1.
  int l = L % (n3 + 1);
  if (l == 0) l = 1;

  const auto start1 = [&](int m) { return fractional_part(static_cast<float>(m - 1) * s1); };
  const auto start2 = [&](int m) { return fractional_part(static_cast<float>(m - 1) * s2); };
  // rho at (first-axis index i, second-axis index j) of layer l.
  const auto at = [&](int i, int j) {
    std::array<int, 3> idx{};
    idx[ax[0]] = i;
    idx[ax[1]] = j;
    idx[ax[2]] = l;
    return rho(idx[0], idx[1], idx[2]);
  };

  for (int p = 1; p <= M1; ++p) {
    const float u = v.frame_box[0] + v.frame_step[0] * static_cast<float>(p - 1);
    for (int q = 1; q <= M2; ++q) {
      const float w = v.frame_box[2] + v.frame_step[1] * static_cast<float>(q - 1);
      vec3 point;
      switch (v.view_axis) {
        case 2:
          point = {o0[0], u, w};
          break;
        case 3:
          point = {w, o0[1], u};
          break;
        default:
          point = {u, w, o0[2]};
      }
      // The frame is a rectangle around a possibly slanted cell, so points may lie outside it;
      // taking fractional parts brings them back to an equivalent place.
      const vec3 f = orth2frac(point);
      const float f1 = fractional_part(f[ax[0]]), f2 = fractional_part(f[ax[1]]);
      // If rounding leaves a point in no interval, the result 0 is raised to 1 to keep the index
      // valid.
      int i0 = std::max(1, first_interval(f1, n1, start1, s1, false));
      int j0 = std::max(1, first_interval(f2, n2, start2, s2, false));
      const float a = start1(i0), b = a + s1, c = start2(j0), d = c + s2;
      const int i1 = i0 + 1 > n1 ? 1 : i0 + 1, j1 = j0 + 1 > n2 ? 1 : j0 + 1;
      const float tx = (f1 - a) / (b - a), ty = (f2 - c) / (d - c);
      dmap(p, q) += bilinear(at(i0, j0), at(i1, j0), at(i0, j1), at(i1, j1), tx, ty);
    }
  }
}

// Interpolates in the dmap that was last filled, so the start, step and point counts chosen here
// must match the routine that filled it. Gives no value outside the section.
std::optional<float> calc_point_val(float u, float v) {
  const auto& vs = view_settings;
  const auto& g = fourier_input.grid;
  const auto ax = section_axes(vs.view_axis);
  int k1, k2;
  float start_u, start_v, step_u, step_v;
  if (vs.plane_on) {
    // The same 50 points, hence 49 steps, as oriented_section uses.
    k1 = k2 = 50;
    start_u = vs.plane_box[0];
    start_v = vs.plane_box[2];
    step_u = std::fabs(vs.plane_box[1] - vs.plane_box[0]) / 49.0f;
    step_v = std::fabs(vs.plane_box[3] - vs.plane_box[2]) / 49.0f;
  } else if (vs.true_shape[static_cast<std::size_t>(std::clamp(vs.view_axis, 1, 3) - 1)]) {
    k1 = 2 * (g[ax[0]] + 1) - 1;
    k2 = 2 * (g[ax[1]] + 1) - 1;
    start_u = vs.frame_box[0];
    start_v = vs.frame_box[2];
    step_u = vs.frame_step[0];
    step_v = vs.frame_step[1];
  } else {
    k1 = g[ax[0]] + 1;
    k2 = g[ax[1]] + 1;
    start_u = vs.sec_min[0];
    start_v = vs.sec_min[1];
    step_u = vs.sec_step[0];
    step_v = vs.sec_step[1];
  }
  const auto& dmap = vs.dmap;
  // Guards the indexing and the divisions below: a grid smaller than expected would be read out of
  // range, and a zero step would make b - a zero.
  if (k1 < 2 || k2 < 2 || dmap.n1 < k1 || dmap.n2 < k2 || step_u == 0.0f || step_v == 0.0f) return std::nullopt;
  // Searching k1 - 1 intervals keeps i0 + 1 within the k1 points.
  const int i0 = first_interval(u, k1 - 1, [&](int i) { return start_u + step_u * static_cast<float>(i - 1); }, step_u, true);
  const int j0 = first_interval(v, k2 - 1, [&](int j) { return start_v + step_v * static_cast<float>(j - 1); }, step_v, true);
  if (i0 == 0 || j0 == 0) return std::nullopt;
  const float a = start_u + step_u * static_cast<float>(i0 - 1), c = start_v + step_v * static_cast<float>(j0 - 1);
  const float b = a + step_u, d = c + step_v;
  const float tu = (u - a) / (b - a), tv = (v - c) / (d - c);
  return bilinear(dmap(i0, j0), dmap(i0 + 1, j0), dmap(i0, j0 + 1), dmap(i0 + 1, j0 + 1), tu, tv);
}

// Here a point outside the section reads as 0, the same as a true density of 0.
void calc_point_val(float u, float v, float& value) { value = calc_point_val(u, v).value_or(0.0f); }

// Turns the axes rather than the vector: for t = 90 degrees, (0, 1, 0) becomes (0, 0, -1).
vec3 rota_ox(const vec3& v, float t) {
  const float c = std::cos(radians(t)), s = std::sin(radians(t));
  return {v[0], c * v[1] + s * v[2], -s * v[1] + c * v[2]};
}
vec3 rota_oy(const vec3& v, float t) {
  const float c = std::cos(radians(t)), s = std::sin(radians(t));
  return {c * v[0] - s * v[2], v[1], s * v[0] + c * v[2]};
}
vec3 rota_oz(const vec3& v, float t) {
  const float c = std::cos(radians(t)), s = std::sin(radians(t));
  return {c * v[0] + s * v[1], -s * v[0] + c * v[1], v[2]};
}
// Carries the direction with polar angle theta and azimuth phi onto z: turning by phi about z
// brings it into the xz plane, then theta about y lifts it to the z axis. The order matters.
vec3 rotad(const vec3& v) { return rota_oy(rota_oz(v, view_settings.plane_phi), view_settings.plane_theta); }
// Inverse of rotad, with negated angles in reverse order; change the two together.
vec3 rotai(const vec3& v) { return rota_oz(rota_oy(v, -view_settings.plane_theta), -view_settings.plane_phi); }

// Samples the oblique plane on 50 by 50 points and adds the densities to dmap. With adding on, it
// sums up to 11 parallel planes across the chosen thickness.
void oriented_section() {
  const auto& v = view_settings;
  auto& dmap = view_settings.dmap;
  if (dmap.n1 < 50 || dmap.n2 < 50) dmap.clear(50, 50);
  float z1 = v.plane_offset, z2 = v.plane_offset;
  if (v.adding_on) {
    z1 = v.plane_offset - std::fabs(v.add_shown_from);
    z2 = v.plane_offset + std::fabs(v.add_shown_to);
  }
  // A collapsed range gets step 1 instead of 0. Without a thickness z1 equals z2, so the second
  // plane lies 1 above z2 and the loop ends after a single plane.
  const auto step = [](float s) { return s <= tolerance ? 1.0f : s; };
  const float sx = step(std::fabs(v.plane_box[1] - v.plane_box[0]) / 49.0f);
  const float sy = step(std::fabs(v.plane_box[3] - v.plane_box[2]) / 49.0f);
  const float sz = step(std::fabs(z2 - z1) * 0.1f);
  for (int l = 1; l <= 11; ++l) {
    const float z = z1 + sz * static_cast<float>(l - 1);
    // The top plane is part of the stack when rounding leaves it a hair above.
    if (z > z2 + tolerance) break;
    for (int p = 1; p <= 50; ++p)
      for (int q = 1; q <= 50; ++q) {
        const vec3 point{v.plane_box[0] + sx * static_cast<float>(p - 1), v.plane_box[2] + sy * static_cast<float>(q - 1),
                         z};
        // The point is given in the plane's own frame; rotai turns it back into the crystal's
        // orthogonal frame before the conversion to fractions.
        vec3 f = orth2frac(rotai(point));
        for (float& c : f) c = fractional_part(c);
        dmap(p, q) += density_at(f);
      }
  }
}

// Multiplies the stored coordinates in place, so it must run once on freshly built, unturned data;
// a second call would apply the rotation twice.
void oriented_view() {
  const auto& r = iso_data.iso_rotation;
  auto& mol = molecule_data;
  if (mol.molecule_view_on && mol.molecule_count >= 1)
    for (int k = 0; k < mol.molecule_count && k < static_cast<int>(mol.at_bonds_o.size()); ++k)
      mol.at_bonds_o[static_cast<std::size_t>(k)] = times(r, mol.at_bonds_o[static_cast<std::size_t>(k)]);
  for (int k = 0; k < iso_data.iso_mesh_count && k < static_cast<int>(iso_data.iso_mesh.size()); ++k) {
    auto& p = iso_data.iso_mesh[static_cast<std::size_t>(k)];
    const vec3 t = times(r, {p[0], p[1], p[2]});
    // The fourth element is the polygon kind, not a coordinate, and passes through unchanged.
    p = {t[0], t[1], t[2], p[3]};
  }
}

// Maps depth to a palette index, reversed: vmin gives 95, vmax gives 83 and the midpoint 89. Equal
// limits also give 89, which avoids dividing by zero.
int icol(float v, float vmin, float vmax) {
  if (vmax == vmin) return 89;
  const float f = ((v - vmin) * 83.0f - (v - vmax) * 95.0f) / (vmax - vmin);
  return static_cast<int>(std::min(f, 95.0f));
}

}  // namespace gmapsyn_operations
