// math_3d: small fixed-size geometry of Tesslib (vector products, 3x3
// determinants and inverses, rotations about the axes, cylindrical and
// spherical coordinates, the plane through three points, the eigen-
// decomposition of a symmetric 3x3 matrix) and the solvers of small linear
// systems with free unknowns.
//
// Conventions:
//  * vectors are std::array<T, 3>; matrices std::array<std::array<T, 3>, 3>
//    indexed [row][column] (0-based in code; the interface's (row, column)
//    order is kept);
//  * the angle code is an optional text (std::nullopt when absent); only its
//    first character is looked at and "D" or "d" selects degrees, anything
//    else radians;
//  * the 32-bit and 64-bit members of each family are also reachable by one
//    overloaded generic name (cross_product, invert, get_spheric_coord, ...).
//
// Module state: err_math3d / err_math3d_mess (150 characters) and the
// process-wide tolerance math_3d_tolerance (1.0E-5 at start), read by the
// coordinate conversions and by the solvers.  None of it is re-entrant.
//
// Solvers: every variable k of a solution is ts[k] + cf[k] * p(ix[k]), where
// p(1), p(2), p(3) are free parameters named after the variable they stand
// for (x, y, z); ix[k] = 0 marks a fixed variable.  A plane in which every
// variable appears (one equation with no zero coefficient) needs a second
// parameter for its last variable: the solvers that can meet it take an
// optional cf_p2, the coefficient of p(2) of each variable (0 elsewhere), and
// report the plane as "Inconsistent case ax+by+cz=t (1x3)" when the caller
// cannot take it.
#ifndef TSLB_MATH_3D_H
#define TSLB_MATH_3D_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace math_3d {

using ivec3 = std::array<int32_t, 3>;
using rvec3 = std::array<float, 3>;
using dvec3 = std::array<double, 3>;
using imat3 = std::array<std::array<int32_t, 3>, 3>;
using rmat3 = std::array<std::array<float, 3>, 3>;
using dmat3 = std::array<std::array<double, 3>, 3>;
using angle_code = std::optional<std::string_view>;

extern bool err_math3d;
extern std::string err_math3d_mess;  // 150 characters, blank after init
extern float math_3d_tolerance;

void init_err_math3d();
void set_eps(float neweps);
void set_eps_default();

// Products and determinants
dvec3 cross_product_dp(const dvec3& u, const dvec3& v);
rvec3 cross_product_sp(const rvec3& u, const rvec3& v);
inline dvec3 cross_product(const dvec3& u, const dvec3& v) { return cross_product_dp(u, v); }
inline rvec3 cross_product(const rvec3& u, const rvec3& v) { return cross_product_sp(u, v); }
int32_t determ_a_i(const imat3& a);  // 32-bit arithmetic, wrapping on overflow
float determ_a_r(const rmat3& a);
int32_t determ_v_i(const ivec3& a, const ivec3& b, const ivec3& c);
float determ_v_r(const rvec3& a, const rvec3& b, const rvec3& c);

// Inverses: zero matrix when singular (no flag) ...
dmat3 invert_dp(const dmat3& a);
rmat3 invert_sp(const rmat3& a);
inline dmat3 invert(const dmat3& a) { return invert_dp(a); }
inline rmat3 invert(const rmat3& a) { return invert_sp(a); }
// ... or, with |det| < 1e-20, ifail = 1, the error pair set and b the
// unscaled adjugate.
void matrix_inverse(const rmat3& a, rmat3& b, int32_t& ifail);

// Rotations by an angle in degrees about x, y and z.
rvec3 rotate_ox(const rvec3& x, float angle);
rvec3 rotate_oy(const rvec3& x, float angle);
rvec3 rotate_oz(const rvec3& x, float angle);

// Euclidean length of a*b.
float veclength(const rmat3& a, const rvec3& b);

// Coordinates
void get_cart_from_cylin_dp(double rho, double phi, double zeta, dvec3& xo,
                            angle_code mode = std::nullopt);
void get_cart_from_cylin_sp(float rho, float phi, float zeta, rvec3& xo, angle_code mode = std::nullopt);
void get_cylindr_coord_dp(const dvec3& xo, double& rho, double& phi, double& zeta,
                          angle_code mode = std::nullopt);
void get_cylindr_coord_sp(const rvec3& xo, float& rho, float& phi, float& zeta,
                          angle_code mode = std::nullopt);
void get_cart_from_spher_dp(double r, double theta, double phi, dvec3& xo, angle_code mode = std::nullopt);
void get_cart_from_spher_sp(float r, float theta, float phi, rvec3& xo, angle_code mode = std::nullopt);
void get_spheric_coord_dp(const dvec3& xo, double& r, double& theta, double& phi,
                          angle_code mode = std::nullopt);
void get_spheric_coord_sp(const rvec3& xo, float& r, float& theta, float& phi,
                          angle_code mode = std::nullopt);
inline void get_cart_from_cylin(double rho, double phi, double zeta, dvec3& xo, angle_code mode = std::nullopt) {
  get_cart_from_cylin_dp(rho, phi, zeta, xo, mode);
}
inline void get_cart_from_cylin(float rho, float phi, float zeta, rvec3& xo, angle_code mode = std::nullopt) {
  get_cart_from_cylin_sp(rho, phi, zeta, xo, mode);
}
inline void get_cylindr_coord(const dvec3& xo, double& rho, double& phi, double& zeta,
                              angle_code mode = std::nullopt) {
  get_cylindr_coord_dp(xo, rho, phi, zeta, mode);
}
inline void get_cylindr_coord(const rvec3& xo, float& rho, float& phi, float& zeta,
                              angle_code mode = std::nullopt) {
  get_cylindr_coord_sp(xo, rho, phi, zeta, mode);
}
inline void get_cart_from_spher(double r, double theta, double phi, dvec3& xo, angle_code mode = std::nullopt) {
  get_cart_from_spher_dp(r, theta, phi, xo, mode);
}
inline void get_cart_from_spher(float r, float theta, float phi, rvec3& xo, angle_code mode = std::nullopt) {
  get_cart_from_spher_sp(r, theta, phi, xo, mode);
}
inline void get_spheric_coord(const dvec3& xo, double& r, double& theta, double& phi,
                              angle_code mode = std::nullopt) {
  get_spheric_coord_dp(xo, r, theta, phi, mode);
}
inline void get_spheric_coord(const rvec3& xo, float& r, float& theta, float& phi,
                              angle_code mode = std::nullopt) {
  get_spheric_coord_sp(xo, r, theta, phi, mode);
}

// Plane a x + b y + c z + d = 0 through three points (normal not normalised).
void get_plane_from_points(const rvec3& p1, const rvec3& p2, const rvec3& p3, float& a, float& b,
                           float& c, float& d);

// Eigenvalues (unsorted) and eigenvectors (column k for eigenvalue k) of the
// symmetric matrix given by the upper triangle of a, by cyclic Jacobi on the
// matrix scaled to unit size (its thresholds are relative to its norm).
void matrix_diageigen(const rmat3& a, rvec3& eigenvalues, rmat3& eigenvectors);

// Small linear systems with integer coefficients
using ivec2 = std::array<int32_t, 2>;
using rvec2 = std::array<float, 2>;
using imat2 = std::array<std::array<int32_t, 2>, 2>;
using imat23 = std::array<std::array<int32_t, 3>, 2>;

void resolv_sist_1x2(const ivec2& w, float t, rvec2& ts, rvec2& cf, ivec2& ix);
void resolv_sist_1x3(const ivec3& w, float t, rvec3& ts, rvec3& cf, ivec3& ix, rvec3* cf_p2 = nullptr);
void resolv_sist_2x2(const imat2& w, const rvec2& t, rvec2& ts, rvec2& cf, ivec2& ix);
void resolv_sist_2x3(const imat23& w, const rvec2& t, rvec3& ts, rvec3& cf, ivec3& ix, rvec3* cf_p2 = nullptr);
void resolv_sist_3x3(const imat3& w, const rvec3& t, rvec3& ts, rvec3& cf, ivec3& ix, rvec3* cf_p2 = nullptr);

}  // namespace math_3d

#endif
