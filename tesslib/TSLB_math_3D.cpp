// math_3d: three-dimensional geometry and small linear systems.
#include "TSLB_math_3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "TSLB_math_gen.h"

namespace math_3d {

// The flag and message are shared by the whole module. The solvers, matrix_inverse and
// matrix_diageigen clear them on entry, so a caller must check them before making another such
// call.
bool err_math3d = false;
std::string err_math3d_mess(150, ' ');
float math_3d_tolerance = 1.0e-5f;

namespace {

constexpr double pi = 3.141592653589793;

// Blanking first removes the tail of a longer earlier message. The replacement swaps equal numbers
// of characters, so the length stays 150 as long as text is no longer than that.
void set_error(std::string_view text) {
  err_math3d = true;
  err_math3d_mess.assign(150, ' ');
  err_math3d_mess.replace(0, text.size(), text);
}

// An absent or empty code means radians; the emptiness test must come before the first character
// is read.
bool in_degrees(const angle_code& mode) {
  return mode && !mode->empty() && ((*mode)[0] == 'D' || (*mode)[0] == 'd');
}

// Builds the transposed cofactors, so that a times the result equals det(a) times the identity.
// Dividing by the determinant is left to the callers, which also decide what counts as singular.
template <typename T>
std::array<std::array<T, 3>, 3> adjugate(const std::array<std::array<T, 3>, 3>& a) {
  std::array<std::array<T, 3>, 3> b{};
  b[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  b[0][1] = -(a[0][1] * a[2][2] - a[0][2] * a[2][1]);
  b[0][2] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
  b[1][0] = -(a[1][0] * a[2][2] - a[1][2] * a[2][0]);
  b[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
  b[1][2] = -(a[0][0] * a[1][2] - a[0][2] * a[1][0]);
  b[2][0] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  b[2][1] = -(a[0][0] * a[2][1] - a[0][1] * a[2][0]);
  b[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
  return b;
}

template <typename T>
std::array<std::array<T, 3>, 3> invert_any(const std::array<std::array<T, 3>, 3>& a) {
  const auto b = adjugate(a);
  // Expands along the first row, reusing the cofactors already held in the first column of b.
  const T det = a[0][0] * b[0][0] + a[0][1] * b[1][0] + a[0][2] * b[2][0];
  std::array<std::array<T, 3>, 3> r{};
  // The limit is the smallest normalised value of T, which keeps 1 / det finite. Below it, or when
  // det is NaN, the zero-initialised r is returned.
  if (std::fabs(det) > std::numeric_limits<T>::min()) {
    const T s = T(1) / det;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = b[i][j] * s;
  }
  return r;
}

// The angle is held in double even for float arguments, so the degree conversion and trigonometry
// are rounded to T only at the end.
template <typename T>
void cart_from_cylin(T rho, T phi, T zeta, std::array<T, 3>& xo, const angle_code& mode) {
  double p = phi;
  if (in_degrees(mode)) p *= pi / 180.0;
  xo = {static_cast<T>(rho * std::cos(p)), static_cast<T>(rho * std::sin(p)), zeta};
}

template <typename T>
void cylindr_coord(const std::array<T, 3>& xo, T& rho, T& phi, T& zeta, const angle_code& mode) {
  const double tol = math_3d_tolerance;
  zeta = xo[2];
  rho = static_cast<T>(std::sqrt(static_cast<double>(xo[0]) * xo[0] + static_cast<double>(xo[1]) * xo[1]));
  double p = 0.0;
  // Close to the z axis the azimuth is ill-defined, so phi stays 0 when both x and y lie within
  // the tolerance. rho is still returned as computed.
  if (std::fabs(xo[1]) > tol || std::fabs(xo[0]) > tol) p = std::atan2(xo[1], xo[0]);
  if (in_degrees(mode)) p *= 180.0 / pi;
  phi = static_cast<T>(p);
}

// theta is measured from the z axis and phi from x in the xy plane: theta = 0 gives (0, 0, r)
// whatever phi is.
template <typename T>
void cart_from_spher(T r, T theta, T phi, std::array<T, 3>& xo, const angle_code& mode) {
  double t = theta, p = phi;
  if (in_degrees(mode)) {
    t *= pi / 180.0;
    p *= pi / 180.0;
  }
  xo = {static_cast<T>(r * std::sin(t) * std::cos(p)), static_cast<T>(r * std::sin(t) * std::sin(p)),
        static_cast<T>(r * std::cos(t))};
}

template <typename T>
void spheric_coord(const std::array<T, 3>& xo, T& r, T& theta, T& phi, const angle_code& mode) {
  const double tol = math_3d_tolerance;
  const double x = xo[0], y = xo[1], z = xo[2];
  const double rr = std::sqrt(x * x + y * y + z * z);
  double t = 0.0, p = 0.0;
  // A zero vector skips the division and returns both angles as 0.
  if (rr > 0.0) {
    double q = z / rr;
    // Rounding may push the ratio just past 1, where acos would return NaN.
    if (std::fabs(q) > 1.0) q = q > 0.0 ? 1.0 : -1.0;
    t = std::acos(q);
    // At either pole phi has no meaning and stays 0. The comparison is made in radians, so it has
    // to precede the conversion to degrees.
    if (!(std::fabs(t) < tol || std::fabs(t - pi) < tol)) p = std::atan2(y, x);
  }
  if (in_degrees(mode)) {
    t *= 180.0 / pi;
    p *= 180.0 / pi;
  }
  r = static_cast<T>(rr);
  theta = static_cast<T>(t);
  phi = static_cast<T>(p);
}

// One equation c1 u + c2 v = t with real coefficients, in the form of
// resolv_sist_1x2.
void solve_1x2_real(float c1, float c2, float t, rvec2& ts, rvec2& cf, ivec2& ix) {
  // These defaults describe nothing solved yet; each branch changes only what differs. After an
  // inconsistent equation they are what the caller receives, so the error flag must be tested.
  ts = {0.0f, 0.0f};
  cf = {1.0f, 1.0f};
  ix = {0, 0};
  if (c1 == 0.0f && c2 == 0.0f) {
    if (std::fabs(t) < math_3d_tolerance)
      ix = {1, 2};
    else
      set_error("Inconsistent solution (1x2)");
  } else if (c2 == 0.0f) {
    // The first variable is fixed and the second is its own parameter: 2x + 0y = 6 gives ts = {3,
    // 0}, cf = {0, 1}, ix = {0, 2}.
    ts[0] = t / c1;
    cf[0] = 0.0f;
    ix[1] = 2;
  } else if (c1 == 0.0f) {
    ix[0] = 1;
    ts[1] = t / c2;
    cf[1] = 0.0f;
  } else {
    // The first variable becomes the parameter of both: 2x + 4y = 8 gives ts = {0, 2}, cf = {1,
    // -0.5}, ix = {1, 1}, that is y = 2 - 0.5x.
    ix = {1, 1};
    ts[1] = t / c2;
    cf[1] = -c1 / c2;
  }
}

// Copies a two-variable result onto variables va and vb (0-based) of a
// three-variable one, parameter numbers 1 and 2 becoming va+1 and vb+1.
void copy_pair(const rvec2& ts2, const rvec2& cf2, const ivec2& ix2, int va, int vb, rvec3& ts, rvec3& cf,
               ivec3& ix) {
  const int var[2] = {va, vb};
  for (int i = 0; i < 2; ++i) {
    ts[var[i]] = ts2[i];
    cf[var[i]] = cf2[i];
    // Zero means fixed and must stay zero. Otherwise the number is mapped through var: with va = 0
    // and vb = 2, parameter 2 becomes 3.
    ix[var[i]] = ix2[i] == 0 ? 0 : var[ix2[i] - 1] + 1;
  }
}

// The three-variable solvers start from this state, and their branches rely on it by writing only
// the entries that differ. cf_p2 is optional, hence the null test.
void reset(rvec3& ts, rvec3& cf, ivec3& ix, rvec3* cf_p2) {
  ts = {0.0f, 0.0f, 0.0f};
  cf = {1.0f, 1.0f, 1.0f};
  ix = {0, 0, 0};
  if (cf_p2) *cf_p2 = {0.0f, 0.0f, 0.0f};
}

bool zero_row(const ivec3& r) { return r[0] == 0 && r[1] == 0 && r[2] == 0; }

int zero_count(const ivec3& r) { return (r[0] == 0) + (r[1] == 0) + (r[2] == 0); }

// Rows are proportional exactly when their cross product vanishes. The 64-bit products of 32-bit
// integers cannot overflow, and no ratio is needed, so zero coefficients are no special case. A
// zero row counts as proportional to any row.
bool proportional(const ivec3& a, const ivec3& b) {
  const int64_t c0 = int64_t(a[1]) * b[2] - int64_t(a[2]) * b[1];
  const int64_t c1 = int64_t(a[2]) * b[0] - int64_t(a[0]) * b[2];
  const int64_t c2 = int64_t(a[0]) * b[1] - int64_t(a[1]) * b[0];
  return c0 == 0 && c1 == 0 && c2 == 0;
}

}  // namespace

void init_err_math3d() {
  err_math3d = false;
  err_math3d_mess.assign(150, ' ');
}

// The new value applies to every later conversion and solver call in the process until it is
// changed again.
void set_eps(float neweps) { math_3d_tolerance = neweps; }
void set_eps_default() { math_3d_tolerance = 1.0e-5f; }

dvec3 cross_product_dp(const dvec3& u, const dvec3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}
rvec3 cross_product_sp(const rvec3& u, const rvec3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

int32_t determ_a_i(const imat3& a) {
  // 32-bit two's-complement arithmetic: an overflow wraps instead of being
  // undefined.
  auto u = [&](int i, int j) { return static_cast<uint32_t>(a[i][j]); };
  const uint32_t d = u(0, 0) * u(1, 1) * u(2, 2) + u(1, 0) * u(2, 1) * u(0, 2) + u(2, 0) * u(0, 1) * u(1, 2) -
                     u(2, 0) * u(1, 1) * u(0, 2) - u(0, 0) * u(2, 1) * u(1, 2) - u(1, 0) * u(0, 1) * u(2, 2);
  return static_cast<int32_t>(d);
}

float determ_a_r(const rmat3& a) {
  return a[0][0] * a[1][1] * a[2][2] + a[1][0] * a[2][1] * a[0][2] + a[2][0] * a[0][1] * a[1][2] -
         a[2][0] * a[1][1] * a[0][2] - a[0][0] * a[2][1] * a[1][2] - a[1][0] * a[0][1] * a[2][2];
}

int32_t determ_v_i(const ivec3& a, const ivec3& b, const ivec3& c) { return determ_a_i(imat3{a, b, c}); }
// Uses the triple product a . (b x c), which is the determinant of the matrix with rows a, b, c.
float determ_v_r(const rvec3& a, const rvec3& b, const rvec3& c) {
  const rvec3 bc = cross_product_sp(b, c);
  return a[0] * bc[0] + a[1] * bc[1] + a[2] * bc[2];
}

dmat3 invert_dp(const dmat3& a) { return invert_any(a); }
rmat3 invert_sp(const rmat3& a) { return invert_any(a); }

void matrix_inverse(const rmat3& a, rmat3& b, int32_t& ifail) {
  ifail = 0;
  // Clearing here also wipes an error left by an earlier call, even when this inversion succeeds.
  init_err_math3d();
  b = adjugate(a);
  const float det = a[0][0] * b[0][0] + a[0][1] * b[1][0] + a[0][2] * b[2][0];
  // Inverts only when |det| >= 1e-20: a NaN determinant fails too.
  if (!(std::fabs(det) >= 1.0e-20f)) {
    ifail = 1;
    set_error("Singular Matrix: inversion impossible");
    return;
  }
  const float s = 1.0f / det;
  for (auto& row : b)
    for (auto& e : row) e *= s;
}

namespace {
rvec3 mat_vec(const rmat3& m, const rvec3& x) {
  return {m[0][0] * x[0] + m[0][1] * x[1] + m[0][2] * x[2], m[1][0] * x[0] + m[1][1] * x[1] + m[1][2] * x[2],
          m[2][0] * x[0] + m[2][1] * x[1] + m[2][2] * x[2]};
}
}  // namespace

// A positive angle turns y towards z: at 90 degrees (0, 1, 0) becomes (0, 0, 1). In the same sense
// rotate_oy turns z towards x, and rotate_oz turns x towards y.
rvec3 rotate_ox(const rvec3& x, float angle) {
  const float c = math_gen::cosd_sp(angle), s = math_gen::sind_sp(angle);
  return mat_vec(rmat3{{{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}}}, x);
}
rvec3 rotate_oy(const rvec3& x, float angle) {
  const float c = math_gen::cosd_sp(angle), s = math_gen::sind_sp(angle);
  return mat_vec(rmat3{{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}}, x);
}
rvec3 rotate_oz(const rvec3& x, float angle) {
  const float c = math_gen::cosd_sp(angle), s = math_gen::sind_sp(angle);
  return mat_vec(rmat3{{{c, -s, 0.0f}, {s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}}, x);
}

float veclength(const rmat3& a, const rvec3& b) {
  const rvec3 c = mat_vec(a, b);
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

void get_cart_from_cylin_dp(double rho, double phi, double zeta, dvec3& xo, angle_code mode) {
  cart_from_cylin(rho, phi, zeta, xo, mode);
}
void get_cart_from_cylin_sp(float rho, float phi, float zeta, rvec3& xo, angle_code mode) {
  cart_from_cylin(rho, phi, zeta, xo, mode);
}
void get_cylindr_coord_dp(const dvec3& xo, double& rho, double& phi, double& zeta, angle_code mode) {
  cylindr_coord(xo, rho, phi, zeta, mode);
}
void get_cylindr_coord_sp(const rvec3& xo, float& rho, float& phi, float& zeta, angle_code mode) {
  cylindr_coord(xo, rho, phi, zeta, mode);
}
void get_cart_from_spher_dp(double r, double theta, double phi, dvec3& xo, angle_code mode) {
  cart_from_spher(r, theta, phi, xo, mode);
}
void get_cart_from_spher_sp(float r, float theta, float phi, rvec3& xo, angle_code mode) {
  cart_from_spher(r, theta, phi, xo, mode);
}
void get_spheric_coord_dp(const dvec3& xo, double& r, double& theta, double& phi, angle_code mode) {
  spheric_coord(xo, r, theta, phi, mode);
}
void get_spheric_coord_sp(const rvec3& xo, float& r, float& theta, float& phi, angle_code mode) {
  spheric_coord(xo, r, theta, phi, mode);
}

// The normal is (p2 - p1) x (p3 - p1), so swapping two points flips the sign of all four results.
// For (0,0,1), (1,0,1), (0,1,1) it is (0, 0, 1) with d = -1. Collinear points give a zero normal
// and d = 0.
void get_plane_from_points(const rvec3& p1, const rvec3& p2, const rvec3& p3, float& a, float& b, float& c,
                           float& d) {
  const rvec3 u = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const rvec3 v = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
  const rvec3 n = cross_product_sp(u, v);
  a = n[0];
  b = n[1];
  c = n[2];
  d = -(a * p2[0] + b * p2[1] + c * p2[2]);
}

void matrix_diageigen(const rmat3& a, rvec3& eigenvalues, rmat3& eigenvectors) {
  init_err_math3d();
  // The thresholds below are meant for a matrix of unit scale: the matrix is
  // brought to it by the power of two that puts its largest element in
  // [1, 2) (exact), and the eigenvalues are scaled back.
  float big = 0.0f;
  // Only the upper triangle is scanned, since the lower one is never read.
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) big = std::max(big, std::fabs(a[i][j]));
  // With a largest element of 12, k is 3 and the element scales to 1.5. A zero or infinite maximum
  // has no usable exponent, so k stays 0 and nothing is scaled.
  const int k = big > 0.0f && std::isfinite(big) ? std::ilogb(big) : 0;
  // The symmetric matrix given by the upper triangle of a.
  rmat3 w{};
  float s_prev = 0.0f;
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) {
      const float x = std::ldexp(a[i][j], -k);
      w[i][j] = x;
      w[j][i] = x;
      s_prev += x * x;
    }
  rmat3 v{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  const float rt_half = static_cast<float>(1.0 / std::sqrt(2.0));
  for (int sweep = 0; sweep < 50; ++sweep) {
    for (const auto& pr : pairs) {
      const int i = pr[0], j = pr[1];
      const float d = w[i][i] - w[j][j];
      float c, s;
      // With equal diagonal elements the rotation is 45 degrees, which leaves (w[i][i] - w[j][j])
      // / 2, practically zero, off the diagonal. This branch comes first because the general
      // formula divides by d. It also runs when w[i][j] is already zero, so equal eigenvalues may
      // return mixed, still orthogonal vectors.
      if (std::fabs(d) <= 1.0e-7f) {
        c = s = rt_half;
      } else if (std::fabs(w[i][j]) <= 1.0e-7f) {
        // An element this small is dropped rather than rotated away, and v stays unchanged for
        // this pair.
        w[i][j] = 0.0f;
        w[j][i] = 0.0f;
        continue;
      } else {
        // The factor |d| / d carries the sign of d, so the smaller rotation is chosen and c is at
        // least about 0.707, a safe divisor below. For d = 3 and w[i][j] = 2: t = 4, h = 5, c =
        // 0.894, s = 0.447.
        const float t = 2.0f * w[i][j] * std::fabs(d) / d;
        const float h = std::sqrt(t * t + d * d);
        c = std::sqrt(0.5f * (1.0f + std::fabs(d) / h));
        s = t / (2.0f * c * h);
      }
      // W <- R W R and V <- V R with the plane transform R of (i, j).
      rmat3 r{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
      // R is symmetric and orthogonal, hence its own inverse, which is why the same matrix stands
      // on both sides of W. Its determinant is -1, so the final eigenvectors need not form a
      // right-handed set.
      r[i][i] = c;
      r[i][j] = s;
      r[j][i] = s;
      r[j][j] = -c;
      rmat3 rw{}, rwr{};
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) rw[p][q] = r[p][0] * w[0][q] + r[p][1] * w[1][q] + r[p][2] * w[2][q];
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) rwr[p][q] = rw[p][0] * r[0][q] + rw[p][1] * r[1][q] + rw[p][2] * r[2][q];
      w = rwr;
      // This k is a row index that hides the outer scaling exponent; the outer k is needed again
      // after the pair loop.
      for (int k = 0; k < 3; ++k) {
        const float vi = v[k][i], vj = v[k][j];
        v[k][i] = c * vi + s * vj;
        v[k][j] = s * vi - c * vj;
      }
      // The transform makes this pair zero up to rounding; storing exact zeros removes the
      // residue.
      w[i][j] = 0.0f;
      w[j][i] = 0.0f;
    }
    // Results are stored after every sweep, so if the loop runs out the caller still holds the
    // last approximation along with the error.
    eigenvalues = {std::ldexp(w[0][0], k), std::ldexp(w[1][1], k), std::ldexp(w[2][2], k)};
    eigenvectors = v;
    const float s_new = w[0][0] * w[0][0] + w[1][1] * w[1][1] + w[2][2] * w[2][2];
    // Rotations move weight from the off-diagonal elements to the diagonal, so the sum of squared
    // diagonal elements grows until it settles. The loop ends when its relative gain is at most
    // 1e-7. The first s_prev also includes each off-diagonal square once.
    if (1.0f - s_prev / s_new <= 1.0e-7f) return;
    s_prev = s_new;
  }
  set_error(" Convergence not reached in diagonalization");
}

// ---------------------------------------------------------------------------
// Small linear systems

void resolv_sist_1x2(const ivec2& w, float t, rvec2& ts, rvec2& cf, ivec2& ix) {
  init_err_math3d();
  solve_1x2_real(static_cast<float>(w[0]), static_cast<float>(w[1]), t, ts, cf, ix);
}

void resolv_sist_1x3(const ivec3& w, float t, rvec3& ts, rvec3& cf, ivec3& ix, rvec3* cf_p2) {
  reset(ts, cf, ix, cf_p2);
  init_err_math3d();
  const int nzero = zero_count(w);
  if (nzero == 3) {
    if (std::fabs(t) < math_3d_tolerance)
      ix = {1, 2, 3};
    else
      set_error("Inconsistent solution (1 x 3)");
    return;
  }
  if (nzero == 2) {
    // The one variable present is fixed at t / w[k]; the other two do not appear in the equation
    // and each becomes its own parameter.
    for (int k = 0; k < 3; ++k) {
      if (w[k] != 0) {
        ts[k] = t / static_cast<float>(w[k]);
        cf[k] = 0.0f;
      } else {
        ix[k] = k + 1;
      }
    }
    return;
  }
  if (nzero == 1) {
    // k is the absent variable, and va < vb are the other two. For 2x + 4z = 8, k = 1 and the pair
    // solution {0, 2}, {1, -0.5}, {1, 1} is copied to x and z, giving z = 2 - 0.5x with y free.
    const int k = w[0] == 0 ? 0 : (w[1] == 0 ? 1 : 2);
    const int va = k == 0 ? 1 : 0, vb = k == 2 ? 1 : 2;
    ix[k] = k + 1;
    rvec2 ts2, cf2;
    ivec2 ix2;
    resolv_sist_1x2({w[va], w[vb]}, t, ts2, cf2, ix2);
    copy_pair(ts2, cf2, ix2, va, vb, ts, cf, ix);
    return;
  }
  // No zero coefficient: a plane with x and y free and z depending on both.
  if (!cf_p2) {
    set_error("Inconsistent case ax+by+cz=t (1x3)");
    return;
  }
  const float w3 = static_cast<float>(w[2]);
  // x and y carry parameters 1 and 2, and z uses parameter 1 through cf and parameter 2 through
  // cf_p2. For x + 2y + 4z = 8: ts[2] = 2, cf[2] = -0.25, (*cf_p2)[2] = -0.5.
  ix = {1, 2, 1};
  ts[2] = t / w3;
  cf[2] = -static_cast<float>(w[0]) / w3;
  (*cf_p2)[2] = -static_cast<float>(w[1]) / w3;
}

void resolv_sist_2x2(const imat2& w, const rvec2& t, rvec2& ts, rvec2& cf, ivec2& ix) {
  ts = {0.0f, 0.0f};
  cf = {1.0f, 1.0f};
  ix = {0, 0};
  init_err_math3d();
  const int32_t det = w[0][0] * w[1][1] - w[1][0] * w[0][1];
  if (det != 0) {
    const float fd = static_cast<float>(det);
    // Cramer's rule: 2x + y = 5 and x - y = 1 have det = -3, giving x = -6 / -3 = 2 and y = -3 /
    // -3 = 1.
    ts[0] = (t[0] * w[1][1] - t[1] * w[0][1]) / fd;
    ts[1] = (t[1] * w[0][0] - t[0] * w[1][0]) / fd;
    cf = {0.0f, 0.0f};
    return;
  }
  const bool zero1 = w[0][0] == 0 && w[0][1] == 0, zero2 = w[1][0] == 0 && w[1][1] == 0;
  if (zero1 && zero2) {
    if (std::fabs(t[0]) <= math_3d_tolerance && std::fabs(t[1]) <= math_3d_tolerance)
      ix = {1, 2};
    else
      set_error("Inconsistent solution (2x2)");
    return;
  }
  if (zero1 || zero2) {
    // r is the row that still holds an equation.
    const int r = zero1 ? 1 : 0;
    resolv_sist_1x2({w[r][0], w[r][1]}, t[r], ts, cf, ix);
    return;
  }
  // Proportional rows.
  const bool zc1 = w[0][0] == 0 && w[1][0] == 0, zc2 = w[0][1] == 0 && w[1][1] == 0;
  if (!zc1 && !zc2) {
    resolv_sist_1x2({w[0][0], w[0][1]}, t[0], ts, cf, ix);
    return;
  }
  // One column is zero, so variable j is fixed and the other is free. Either row may hold a zero
  // in column j, hence the choice of divisor; both cannot, as the all-zero case has already
  // returned.
  const int j = zc1 ? 1 : 0, other = 1 - j;
  ts[j] = w[0][j] != 0 ? t[0] / static_cast<float>(w[0][j]) : t[1] / static_cast<float>(w[1][j]);
  cf[j] = 0.0f;
  ix[other] = other + 1;
}

void resolv_sist_2x3(const imat23& w, const rvec2& t, rvec3& ts, rvec3& cf, ivec3& ix, rvec3* cf_p2) {
  reset(ts, cf, ix, cf_p2);
  init_err_math3d();
  const float tol = math_3d_tolerance;

  // 1. Zero columns.
  bool zc[3];
  int nzc = 0;
  for (int j = 0; j < 3; ++j) {
    zc[j] = w[0][j] == 0 && w[1][j] == 0;
    nzc += zc[j];
  }
  if (nzc == 3) {
    if (std::fabs(t[0]) <= tol && std::fabs(t[1]) <= tol)
      ix = {1, 2, 3};
    else
      set_error("Inconsistent solution in (2x3)");
    return;
  }
  if (nzc == 2) {
    // h is the only variable that appears. At least one row has a non-zero coefficient for it, and
    // that row supplies the value.
    const int h = !zc[0] ? 0 : (!zc[1] ? 1 : 2);
    ts[h] = w[0][h] != 0 ? t[0] / static_cast<float>(w[0][h]) : t[1] / static_cast<float>(w[1][h]);
    cf[h] = 0.0f;
    for (int k = 0; k < 3; ++k)
      if (k != h) ix[k] = k + 1;
    return;
  }
  if (nzc == 1) {
    // Variable h appears in neither row and is free. The other two form a 2x2 system, whose
    // parameter numbers copy_pair translates back to positions in the full set.
    const int h = zc[0] ? 0 : (zc[1] ? 1 : 2);
    const int va = h == 0 ? 1 : 0, vb = h == 2 ? 1 : 2;
    ix[h] = h + 1;
    rvec2 ts2, cf2;
    ivec2 ix2;
    resolv_sist_2x2({{{w[0][va], w[0][vb]}, {w[1][va], w[1][vb]}}}, t, ts2, cf2, ix2);
    copy_pair(ts2, cf2, ix2, va, vb, ts, cf, ix);
    return;
  }

  // 2. A zero row: the other row has no zero coefficient.
  const ivec3 r1 = w[0], r2 = w[1];
  if (zero_row(r1) || zero_row(r2)) {
    // Testing one element is enough here: with no zero column left, the non-zero row has three
    // non-zero coefficients.
    const bool first = w[0][0] != 0;
    resolv_sist_1x3(first ? r1 : r2, first ? t[0] : t[1], ts, cf, ix, cf_p2);
    return;
  }

  // 3. Both rows non-zero; a is the row with more zero coefficients.
  const int n1 = zero_count(r1), n2 = zero_count(r2);
  // After the swap na >= nb, so the cases below need testing in one order only. The right sides
  // are exchanged along with the rows.
  const bool swap = n2 > n1;
  const ivec3& a = swap ? r2 : r1;
  const ivec3& b = swap ? r1 : r2;
  const float ta = swap ? t[1] : t[0], tb = swap ? t[0] : t[1];
  const int na = swap ? n2 : n1, nb = swap ? n1 : n2;
  auto fa = [&](int k) { return static_cast<float>(a[k]); };
  auto fb = [&](int k) { return static_cast<float>(b[k]); };

  if (na == 0) {
    // Neither row has a zero coefficient.
    if (proportional(a, b)) {
      // one equation: the plane of a (the kept equation decides)
      resolv_sist_1x3(a, ta, ts, cf, ix, cf_p2);
      return;
    }
    // Independent rows: a line.  The parameter is the first variable that
    // moves along it.
    const int64_t d[3] = {int64_t(a[1]) * b[2] - int64_t(a[2]) * b[1], int64_t(a[2]) * b[0] - int64_t(a[0]) * b[2],
                          int64_t(a[0]) * b[1] - int64_t(a[1]) * b[0]};
    // d is the direction of the line, a x b, and is non-zero for independent rows. Choosing a
    // non-zero component for k makes det below, which equals d[k] up to sign, a valid divisor.
    const int k = d[0] != 0 ? 0 : (d[1] != 0 ? 1 : 2);
    const int m1 = k == 0 ? 1 : 0, m2 = k == 2 ? 1 : 2;
    const float det = fa(m1) * fb(m2) - fa(m2) * fb(m1);
    ix = {k + 1, k + 1, k + 1};
    ts[k] = 0.0f;
    cf[k] = 1.0f;
    // Cramer's rule for m1 and m2 with u_k moved to the right side. For x + y + z = 6 and x + 2y +
    // 3z = 14, k = 0 and det = 1, giving y = 4 - 2x and z = 2 + x.
    ts[m1] = (ta * fb(m2) - tb * fa(m2)) / det;
    cf[m1] = (fb(k) * fa(m2) - fa(k) * fb(m2)) / det;
    ts[m2] = (fa(m1) * tb - fb(m1) * ta) / det;
    cf[m2] = (fb(m1) * fa(k) - fa(m1) * fb(k)) / det;
    return;
  }

  if (na == 2) {
    // a contains u_p alone and fixes it. Substituting that value in b leaves an equation in the
    // other two variables; neither coefficient can be zero, because a is zero in both columns and
    // no column is entirely zero.
    const int p = a[0] != 0 ? 0 : (a[1] != 0 ? 1 : 2);
    const int va = p == 0 ? 1 : 0, vb = p == 2 ? 1 : 2;
    ts[p] = ta / fa(p);
    cf[p] = 0.0f;
    ix[p] = 0;
    rvec2 ts2, cf2;
    ivec2 ix2;
    resolv_sist_1x2({b[va], b[vb]}, tb - ts[p] * fb(p), ts2, cf2, ix2);
    copy_pair(ts2, cf2, ix2, va, vb, ts, cf, ix);
    return;
  }

  // a has one zero coefficient, at p.
  const int p = a[0] == 0 ? 0 : (a[1] == 0 ? 1 : 2);
  if (nb == 0) {
    if (p != 0) {
      // a links u1 and u_m, and u_p occurs only in b. With x + z = 3 and x + y + z = 6, z = 3 - x
      // and y = 3: cf[p] comes out 0 although ix[p] stays 1, so a non-zero ix does not prove that
      // a variable moves.
      const int m = p == 1 ? 2 : 1;
      ix = {1, 1, 1};
      ts[0] = 0.0f;
      cf[0] = 1.0f;
      ts[m] = ta / fa(m);
      cf[m] = -fa(0) / fa(m);
      ts[p] = (tb - ta * fb(m) / fa(m)) / fb(p);
      cf[p] = (fa(0) * fb(m) / fa(m) - fb(0)) / fb(p);
      return;
    }
    // p = 1: a involves u2 and u3 only.
    if (int64_t(b[1]) * a[2] == int64_t(a[1]) * b[2]) {
      // b is a multiple of a in u2 and u3: u1 is determined, u2 is free.
      const float lam = fb(2) / fa(2);
      // Subtracting lam times a from b leaves u1 alone. For y + z = 2 and x + 2y + 2z = 5, lam =
      // 2, so x = 1, y is free and z = 2 - y.
      ts[0] = (tb - lam * ta) / fb(0);
      cf[0] = 0.0f;
      ix = {0, 2, 2};
      ts[1] = 0.0f;
      cf[1] = 1.0f;
      ts[2] = ta / fa(2);
      cf[2] = -fa(1) / fa(2);
      return;
    }
    // c is the coefficient of u2 in b once u3 has been eliminated with a. It would vanish only in
    // the proportional case that has just returned.
    const float c = fb(1) - fa(1) * fb(2) / fa(2);
    ix = {1, 1, 1};
    ts[0] = 0.0f;
    cf[0] = 1.0f;
    ts[1] = (tb - ta * fb(2) / fa(2)) / c;
    cf[1] = -fb(0) / c;
    // u3 follows from a by back-substitution, so ts[1] and cf[1] must already be set.
    ts[2] = ta / fa(2) - (fa(1) / fa(2)) * ts[1];
    cf[2] = -(fa(1) / fa(2)) * cf[1];
    return;
  }

  // a has its zero at p and b at q (q != p); k is the third variable, in
  // both equations.  Eliminating u_k in real arithmetic leaves an equation in
  // u_p and u_q whose coefficients never vanish, so u1 is the parameter.
  const int q = b[0] == 0 ? 0 : (b[1] == 0 ? 1 : 2);
  // The indices 0, 1 and 2 add up to 3, so p = 0 and q = 2 leave k = 1. q differs from p because a
  // shared zero would be a zero column, handled earlier.
  const int k = 3 - p - q;
  ix = {1, 1, 1};
  ts[0] = 0.0f;
  cf[0] = 1.0f;
  if (k == 0) {
    // u_q from a (with u1), u_p from b (with u1)
    ts[q] = ta / fa(q);
    cf[q] = -fa(0) / fa(q);
    ts[p] = tb / fb(p);
    cf[p] = -fb(0) / fb(p);
    return;
  }
  // reduced equation: (a_q/a_k) u_q - (b_p/b_k) u_p = ta/a_k - tb/b_k
  const float coef_q = fa(q) / fa(k), coef_p = -fb(p) / fb(k);
  const float r = ta / fa(k) - tb / fb(k);
  // u1 is one of p and q; o is the other reduced variable
  const int o = p == 0 ? q : p;
  const float c1 = p == 0 ? coef_p : coef_q, co = p == 0 ? coef_q : coef_p;
  // For y + z = 5 and x + z = 4: p = 0, q = 1, k = 2, r = 1, c1 = -1 and co = 1, giving y = 1 + x.
  // The last step then takes z = 4 - x from b.
  ts[o] = r / co;
  cf[o] = -c1 / co;
  // u_k from the equation that holds u1: b when p = 1 (a lacks u1), else a
  const ivec3& e = p == 0 ? b : a;
  const float te = p == 0 ? tb : ta;
  ts[k] = te / static_cast<float>(e[k]);
  cf[k] = -static_cast<float>(e[0]) / static_cast<float>(e[k]);
}

void resolv_sist_3x3(const imat3& w, const rvec3& t, rvec3& ts, rvec3& cf, ivec3& ix, rvec3* cf_p2) {
  reset(ts, cf, ix, cf_p2);
  init_err_math3d();
  const int32_t det = determ_a_i(w);
  if (det != 0) {
    // Cramer's rule: for each unknown, column j is replaced by the right side. All three variables
    // are fixed, so cf becomes zero and ix keeps its zeros from reset.
    for (int j = 0; j < 3; ++j) {
      rmat3 m{};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = c == j ? t[r] : static_cast<float>(w[r][c]);
      ts[j] = determ_a_r(m) / static_cast<float>(det);
    }
    cf = {0.0f, 0.0f, 0.0f};
    return;
  }
  int nzero = 0;
  for (const auto& row : w) nzero += zero_row(row);
  if (nzero == 3) {
    if (std::fabs(t[0]) < math_3d_tolerance && std::fabs(t[1]) < math_3d_tolerance &&
        std::fabs(t[2]) < math_3d_tolerance)
      ix = {1, 2, 3};
    else
      set_error("Inconsistent system (3 x 3)");
    return;
  }
  if (nzero == 2) {
    const int i = !zero_row(w[0]) ? 0 : (!zero_row(w[1]) ? 1 : 2);
    resolv_sist_1x3(w[i], t[i], ts, cf, ix, cf_p2);
    return;
  }
  if (nzero == 1) {
    // The two non-zero rows keep their original order, and each takes its own right side with it.
    const int z = zero_row(w[0]) ? 0 : (zero_row(w[1]) ? 1 : 2);
    const int ra = z == 0 ? 1 : 0, rb = z == 2 ? 1 : 2;
    resolv_sist_2x3(imat23{w[ra], w[rb]}, {t[ra], t[rb]}, ts, cf, ix, cf_p2);
    return;
  }
  // Rows that are multiples of each other are made equal, keeping the
  // smaller one with its right side.
  imat3 ww = w;
  rvec3 tt = t;
  auto times = [](int32_t f, const ivec3& r) { return ivec3{f * r[0], f * r[1], f * r[2]}; };
  constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  // Rows are replaced in place, so later pairs see the earlier replacements.
  for (const auto& pr : pairs) {
    const int r1 = pr[0], r2 = pr[1];
    bool done = false;
    for (int j = 0; j < 3 && !done; ++j) {
      if (std::abs(ww[r2][j]) < std::abs(ww[r1][j])) {
        // The truncated quotient is only a candidate; the row is replaced only if f reproduces all
        // three coefficients. Rows (2, 4, 6) and (1, 2, 3) with right sides 8 and 4 give f = 2,
        // and both become (1, 2, 3) with 4. A zero divisor gives f = 0 and the next column is
        // tried.
        const int32_t f = ww[r2][j] != 0 ? ww[r1][j] / ww[r2][j] : 0;
        if (f != 0 && times(f, ww[r2]) == ww[r1]) {
          ww[r1] = ww[r2];
          tt[r1] = tt[r2];
          done = true;
        }
      } else {
        const int32_t f = ww[r1][j] != 0 ? ww[r2][j] / ww[r1][j] : 0;
        if (f != 0 && times(f, ww[r1]) == ww[r2]) {
          ww[r2] = ww[r1];
          tt[r2] = tt[r1];
          done = true;
        }
      }
    }
    // Rows in a ratio that is not an integer are the same equation too.
    if (!done && ww[r1] != ww[r2] && proportional(ww[r1], ww[r2])) {
      // For instance (2, 2, 4) and (3, 3, 6) match no integer factor, and the row with the lower
      // index is kept.
      ww[r2] = ww[r1];
      tt[r2] = tt[r1];
    }
  }
  // Equal rows count as one equation, so the system goes to the solver for the number that remain.
  // In the last case the first two rows differ and are used: with a zero determinant, the
  // coefficients of the third are a combination of theirs.
  if (ww[0] == ww[1] && ww[1] == ww[2]) {
    resolv_sist_1x3(ww[0], tt[0], ts, cf, ix, cf_p2);
  } else if (ww[0] == ww[1]) {
    resolv_sist_2x3(imat23{ww[1], ww[2]}, {tt[1], tt[2]}, ts, cf, ix, cf_p2);
  } else {
    resolv_sist_2x3(imat23{ww[0], ww[1]}, {tt[0], tt[1]}, ts, cf, ix, cf_p2);
  }
}

}  // namespace math_3d
