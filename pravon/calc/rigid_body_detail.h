// rigid_body: what the set-up, the molecules and the structure factors share
// inside the module.
//
// The geometry of a phase is one pure evaluation (evaluate_model) of its slot
// values, in double precision: the group table, every atom's fractional
// position and, for atoms of TLS groups, the betas of their TLS tensor. The
// set-up commits one evaluation into the module data and the slots; the
// derivatives of the structure factor with respect to the group parameters
// come from the same evaluation, differenced once per set-up (model_jacobian),
// so that they are those of the positions and betas actually used.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "rigid_body.h"

namespace rigid_body::detail {

using dvec3 = std::array<double, 3>;
using dmat3 = std::array<std::array<double, 3>, 3>;

inline dvec3 to_d(const rvec3& v) { return {v[0], v[1], v[2]}; }
inline rvec3 to_f(const dvec3& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}
inline dvec3 sub(const dvec3& a, const dvec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline dvec3 add(const dvec3& a, const dvec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline double dot(const dvec3& a, const dvec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline dvec3 cross(const dvec3& a, const dvec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline dvec3 unit(const dvec3& a) {
  const double n = std::sqrt(dot(a, a));
  return n > 0 ? dvec3{a[0] / n, a[1] / n, a[2] / n} : a;
}
template <class M, class V>
inline V mat_vec_t(const M& m, const V& v) {
  V r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
inline rvec3 mat_vec(const rmat3& m, const rvec3& v) { return mat_vec_t(m, v); }
inline dvec3 mat_vec(const dmat3& m, const dvec3& v) { return mat_vec_t(m, v); }
inline dvec3 mat_vec(const rmat3& m, const dvec3& v) {
  dvec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
template <class M>
inline M mat_mul_t(const M& a, const M& b) {
  M r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return r;
}
inline rmat3 mat_mul(const rmat3& a, const rmat3& b) { return mat_mul_t(a, b); }
inline dmat3 mat_mul(const dmat3& a, const dmat3& b) { return mat_mul_t(a, b); }
inline rmat3 to_f(const dmat3& m) {
  rmat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = static_cast<float>(m[i][j]);
  return r;
}
inline dmat3 to_d(const rmat3& m) {
  dmat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = m[i][j];
  return r;
}

// One atom from its Z-matrix triple (distance, angle, torsion in degrees).
template <class T>
std::array<T, 3> cartesian_from_z(const std::array<T, 3>& zt, const std::array<T, 3>& a,
                                  const std::array<T, 3>& b, const std::array<T, 3>& c) {
  constexpr double d2r = M_PI / 180.0;
  const double d = zt[0];
  const double ct = std::cos(zt[1] * d2r), st = std::sqrt(std::fabs(1.0 - ct * ct));
  // The torsion is periodic: a Z-matrix may give it in [0, 360) as well as
  // in (-180, 180], so the side comes from its sine, not from its sign.
  const double u1 = d * ct, u2 = d * st * std::cos(zt[2] * d2r);
  const double u3 = d * st * std::sin(zt[2] * d2r);
  const dvec3 A = {double(a[0]), double(a[1]), double(a[2])}, B = {double(b[0]), double(b[1]), double(b[2])},
              C = {double(c[0]), double(c[1]), double(c[2])};
  const dvec3 e1 = unit(sub(B, A));
  const dvec3 e3 = unit(cross(sub(B, A), sub(C, B)));
  const dvec3 e2 = cross(e3, e1);
  std::array<T, 3> x{};
  for (int k = 0; k < 3; ++k) x[k] = static_cast<T>(A[k] + u1 * e1[k] + u2 * e2[k] + u3 * e3[k]);
  return x;
}

// The Cartesian positions of a Z-matrix (triples z, references conn, whose
// first three atoms get their fixed references).
template <class T>
void zmatrix_positions(const std::vector<std::array<T, 3>>& z, std::vector<std::array<int, 3>>& conn,
                       std::vector<std::array<T, 3>>& x) {
  constexpr double d2r = M_PI / 180.0;
  const std::size_t n = z.size();
  x.assign(n, std::array<T, 3>{});
  if (n == 0) return;
  conn[0] = {0, 0, 0};
  if (n >= 2) {
    x[1] = {z[1][0], 0, 0};
    conn[1] = {1, 0, 0};
  }
  if (n >= 3) {
    const double d = z[2][0], th = z[2][1] * d2r;
    if (conn[2][0] == 1) {
      x[2] = {static_cast<T>(d * std::cos(th)), static_cast<T>(d * std::sin(th)), 0};
      conn[2] = {1, 2, 0};
    } else {
      x[2] = {static_cast<T>(x[1][0] + d * std::cos(M_PI - th)), static_cast<T>(d * std::sin(M_PI - th)), 0};
      conn[2] = {2, 1, 0};
    }
  }
  for (std::size_t i = 3; i < n; ++i) {
    const auto& c = conn[i];
    if (c[0] <= 0 || c[1] <= 0 || c[2] <= 0 || c[0] > int(n) || c[1] > int(n) || c[2] > int(n)) {
      x[i] = z[i];
      continue;
    }
    x[i] = cartesian_from_z<T>(z[i], x[static_cast<std::size_t>(c[0] - 1)], x[static_cast<std::size_t>(c[1] - 1)],
                               x[static_cast<std::size_t>(c[2] - 1)]);
  }
}

// ------------------------------------------------------------ the model
// A change of one slot for differencing: an atom slot (atom > 0) or a slot
// of the phase parameters (atom 0).
struct slot_override {
  int atom = 0, slot = 0;
  double delta = 0;
};

struct model_group {
  group_type g;  // the record as committed (float)
  dmat3 R{}, Rchi{}, full{};
  dvec3 origin{}, com{};  // com: Cartesian, relative to the origin
  double mass = 0;
  int main = 0;  // satellites: the main group
  int zmat = 0;  // Z-matrix groups: their number
  std::array<double, 21> tls{};  // T, L, S as used (S22 = -(S11 + S33))
};
struct model_atom {
  int group = 0, label_number = 0;
  std::string tag;
  dvec3 frac{}, xc{};
  double r = 0, theta = 0, phi = 0;
  bool tls = false;
  std::array<double, 6> beta{};  // TLS atoms: 2 pi^2 N U N^T
};
struct phase_model {
  std::vector<model_group> groups;  // this phase's groups, in order
  std::vector<model_atom> atoms;    // atoms 1..nat of the phase (index j - 1)
  int first_group = 0;              // number of the phase's first group minus 1
  int n_zmat = 0;
  // A fault met (the stop message lines and text), empty when none.
  std::vector<std::string> fault_lines;
  std::string fault_stop;
};
struct model_options {
  int pattern = 1;
  bool tls = false;      // TLS tensors and centres of mass (first)
  bool derive3 = false;  // kind-3 groups have been derived (first); else they keep their positions
};
void evaluate_model(int phase, int nat, int offset, const model_options& opt, const slot_override& ov,
                    phase_model& m);

// The derivatives of the positions and betas of the atoms of a phase with
// respect to one refined slot: entry k of d is d(x, y, z, beta11..beta23)/d
// (slot) of atom `atom` (index j - 1 of the phase).
struct jacobian_entry {
  int number = 0;
  float multiplier = 0;
  int atom = 0;
  std::array<double, 9> d{};
};
struct phase_work {
  int full = 0;  // 1 when this cycle's set-up was first's (TLS, derivatives)
  std::vector<jacobian_entry> jac;
  std::vector<std::array<float, 6>> tls_beta;  // per atom of the phase
  std::vector<char> tls_atom;
};
extern std::array<phase_work, 17> phase_data;
void model_jacobian(int phase, int nat, int offset, const model_options& opt, const phase_model& base,
                    std::vector<jacobian_entry>& jac);

void reset_work();
// The TLS tensor U (11 22 33 12 13 23) at r for the 21 elements t.
std::array<double, 6> tls_u_d(const std::array<double, 21>& t, const dvec3& r);

}  // namespace rigid_body::detail
