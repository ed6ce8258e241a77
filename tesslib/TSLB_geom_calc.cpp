// geom_calculations: the error pair, angles, principal ranges, distances,
// rotation matrices and the angles of a frame.
#include "TSLB_geom_calc.h"

#include <algorithm>
#include <cmath>

#include "TSLB_geom_calc_detail.h"
#include "TSLB_math_3D.h"
#include "fortio.h"

namespace geom_calculations {

// The flag stays set until init_err_geom is called. get_phithechi raises it on failure but does
// not lower it on success, so a caller judging a single call clears it first.
bool err_geom = false;
std::string err_geom_mess(err_geom_mess_len, ' ');

void init_err_geom() {
  err_geom = false;
  err_geom_mess.assign(err_geom_mess_len, ' ');
}

namespace detail {

void set_error(std::string_view text) {
  err_geom = true;
  err_geom_mess = fortio::fixlen(text, err_geom_mess_len);
}

}  // namespace detail

namespace {

constexpr double to_rad = 0.017453292519943295;
constexpr double to_deg = 57.295779513082323;
constexpr double two_pi = 6.283185307179586;
constexpr double six_pi = 18.849555921538759;
constexpr double pi_dp = 3.141592653589793;
constexpr float eps_length = 1.0e-5f;
constexpr float eps_orthogonal = 5.0e-5f;
constexpr float eps_degenerate = 1.0e-5f;

// An absent or empty code matches no letter, which is how the callers fall back to their default.
// The letter asked for must be an upper-case one, as its lower-case form is computed from it: 'D'
// - 'A' + 'a' is 'd'.
bool is_code(code_arg code, char upper) {
  if (!code || code->empty()) return false;
  const char c = (*code)[0];
  return c == upper || c == static_cast<char>(upper - 'A' + 'a');
}

// The products are summed in double, so that cancelling terms lose less than they would in float.
double dot(const rvec3& a, const rvec3& b) {
  return static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] +
         static_cast<double>(a[2]) * b[2];
}

float norm(const rvec3& a) { return static_cast<float>(std::sqrt(dot(a, a))); }

rvec3 normalised(const rvec3& a) {
  const double n = std::sqrt(dot(a, a));
  // A zero vector is returned as it is instead of being divided by zero. get_euler_from_fract
  // relies on this for coincident points.
  if (n <= 0.0) return a;
  return {static_cast<float>(a[0] / n), static_cast<float>(a[1] / n), static_cast<float>(a[2] / n)};
}

rvec3 diff(const rvec3& a, const rvec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Without a metric, components beyond the shorter vector count as zero in the mixed sum. For u =
// (1,0,0) and v = (1,1,0), uu = 1, vv = 2 and uv = 1, so the cosine is 0.7071 and the angle 45
// degrees.
float angle_from_metric(int nu, int nv, const float* u, const float* v,
                        const std::optional<math_gen::mat_view<const float>>& g) {
  double uu = 0.0, vv = 0.0, uv = 0.0;
  if (!g) {
    for (int i = 0; i < nu; ++i) uu += static_cast<double>(u[i]) * u[i];
    for (int i = 0; i < nv; ++i) vv += static_cast<double>(v[i]) * v[i];
    for (int i = 0; i < std::min(nu, nv); ++i) uv += static_cast<double>(u[i]) * v[i];
  } else {
    const int gr = g->rows(), gc = g->cols();
    // Both index limits are cut to the smaller extent of g, so no element outside the metric is
    // read even if it is not square.
    const int mu = std::min({nu, gr, gc}), mv = std::min({nv, gr, gc});
    for (int i = 0; i < mu; ++i)
      for (int j = 0; j < mu; ++j) uu += static_cast<double>(u[i]) * (*g)(i, j) * u[j];
    for (int i = 0; i < mv; ++i)
      for (int j = 0; j < mv; ++j) vv += static_cast<double>(v[i]) * (*g)(i, j) * v[j];
    for (int i = 0; i < mu; ++i)
      for (int j = 0; j < mv; ++j) uv += static_cast<double>(u[i]) * (*g)(i, j) * v[j];
  }
  // A metric can make a squared length slightly negative by rounding; the limit at 0 keeps the
  // root from becoming NaN.
  const float nu_len = static_cast<float>(std::sqrt(std::max(uu, 0.0)));
  const float nv_len = static_cast<float>(std::sqrt(std::max(vv, 0.0)));
  if (nu_len < eps_length || nv_len < eps_length) return 0.0f;
  return math_gen::acosd(static_cast<float>(uv / (static_cast<double>(nu_len) * nv_len)));
}

}  // namespace

// ------------------------------------------------------------------ angles
float angle_dihedral_uvw(const rvec3& u, const rvec3& v, const rvec3& w) {
  // For u, v, w along x, y, z: a = (0,0,1), b = (1,0,0) and a x b = (0,1,0), so v.(a x b) = 1, s
  // is +1 and the result is -90. In a planar arrangement a x b vanishes and the comparison with 0
  // selects s = +1.
  const rvec3 a = math_3d::cross_product(u, v);
  const rvec3 b = math_3d::cross_product(v, w);
  const rvec3 ab = math_3d::cross_product(a, b);
  // A NaN comparison counts as negative.
  const float s = dot(v, ab) >= 0.0 ? 1.0f : -1.0f;
  const float na = norm(a), nb = norm(b);
  // A normal this short means that two consecutive bonds are parallel or a bond has no length, so
  // the angle is undefined and the division below must not be reached.
  if (na < eps_length || nb < eps_length) return 0.0f;
  const float c = static_cast<float>(dot(a, b) / (static_cast<double>(na) * nb));
  return -s * math_gen::acosd(c);
}

float angle_dihedral_ijkn(const rvec3& ti, const rvec3& tj, const rvec3& tk, const rvec3& tn) {
  return angle_dihedral_uvw(diff(tj, ti), diff(tk, tj), diff(tn, tk));
}

float angle_uvi(math_gen::vec_view<const int> u, math_gen::vec_view<const int> v,
                std::optional<math_gen::mat_view<const float>> g) {
  std::vector<float> ur(static_cast<std::size_t>(u.size())), vr(static_cast<std::size_t>(v.size()));
  for (int i = 0; i < u.size(); ++i) ur[static_cast<std::size_t>(i)] = static_cast<float>(u[i]);
  for (int i = 0; i < v.size(); ++i) vr[static_cast<std::size_t>(i)] = static_cast<float>(v[i]);
  return angle_from_metric(u.size(), v.size(), ur.data(), vr.data(), g);
}

float angle_uvr(math_gen::vec_view<const float> u, math_gen::vec_view<const float> v,
                std::optional<math_gen::mat_view<const float>> g) {
  std::vector<float> ur(u.begin(), u.end()), vr(v.begin(), v.end());
  return angle_from_metric(u.size(), v.size(), ur.data(), vr.data(), g);
}

float angle_modn(float angle) {
  // trunc cuts towards zero, so the shift by three whole turns makes the argument positive first.
  // An angle of 4 becomes 22.85, loses three turns to give 4 again, and the next step turns it
  // into -2.283.
  const double t = static_cast<double>(angle) + six_pi;
  float r = static_cast<float>(t - two_pi * std::trunc(t / two_pi));
  if (static_cast<double>(r) > pi_dp) r = static_cast<float>(static_cast<double>(r) - two_pi);
  return r;
}

std::vector<float> angle_modv(math_gen::vec_view<const float> v) {
  std::vector<float> r;
  r.reserve(static_cast<std::size_t>(v.size()));
  for (float x : v) r.push_back(angle_modn(x));
  return r;
}

float coord_modn(float x) {
  // The shift makes negative coordinates positive before the cut: -0.25 becomes 9.75 and then
  // 0.75. The sum is a float near 10, so the result is good to about 1.0E-6 only.
  const float t = x + 10.0f;
  return t - std::trunc(t);
}

std::vector<float> coord_modv(math_gen::vec_view<const float> v) {
  std::vector<float> r;
  r.reserve(static_cast<std::size_t>(v.size()));
  for (float x : v) r.push_back(coord_modn(x));
  return r;
}

// --------------------------------------------------------------- distances
float distance_fr(const rvec3& x0, const rvec3& x1, const crystal_types::crystal_cell_type& cell) {
  return norm(detail::mat_vec(cell.Cr_Orth_cel, diff(x1, x0)));
}

float distance_sc(const rvec3& x0, const rvec3& x1, code_arg code) {
  rvec3 d{0.0f, 0.0f, 0.0f};
  if (!code || code->empty() || is_code(code, 'C')) {
    d = diff(x1, x0);
  } else if (is_code(code, 'S')) {
    // The second coordinate is measured from the z axis and the third around it: (2, 90, 0)
    // becomes (2, 0, 0).
    auto cart = [](const rvec3& p) {
      const double th = p[1] * to_rad, ph = p[2] * to_rad;
      return rvec3{static_cast<float>(p[0] * std::sin(th) * std::cos(ph)),
                   static_cast<float>(p[0] * std::sin(th) * std::sin(ph)),
                   static_cast<float>(p[0] * std::cos(th))};
    };
    d = diff(cart(x1), cart(x0));
  }
  return norm(d);
}

void distance_and_sigma(const crystal_types::crystal_cell_type& cell,
                        const crystal_types::rmat3_deriv& derm, const rvec3& x0, const rvec3& x1,
                        const rvec3& s0, const rvec3& s1, float& dis, float& s) {
  const auto& m = cell.Cr_Orth_cel;
  const double dx[3] = {static_cast<double>(x1[0]) - x0[0], static_cast<double>(x1[1]) - x0[1],
                        static_cast<double>(x1[2]) - x0[2]};
  double c[3];
  for (int i = 0; i < 3; ++i)
    c[i] = m[i][0] * dx[0] + m[i][1] * dx[1] + m[i][2] * dx[2];
  const double d = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  dis = static_cast<float>(d);
  if (d <= 0.0) {  // coincident points: no defined uncertainty
    s = 0.0f;
    return;
  }
  // The order must match the first index of derm: a, b, c, then the three angles.
  const float sig[6] = {cell.cell_std[0], cell.cell_std[1], cell.cell_std[2],
                        cell.ang_std[0],  cell.ang_std[1],  cell.ang_std[2]};
  double sum = 0.0;
  // For d = |c|, the derivative by a cell parameter is c.(dM dx)/d. The loop sums the squares of
  // sigma times that numerator, leaving the division by d to the end. The angle uncertainties are
  // in degrees while derm is per radian, hence to_rad.
  for (int p = 0; p < 6; ++p) {
    double g = 0.0;
    for (int i = 0; i < 3; ++i)
      g += c[i] * (derm[p][i][0] * dx[0] + derm[p][i][1] * dx[1] + derm[p][i][2] * dx[2]);
    const double t = p < 3 ? sig[p] * g : sig[p] * to_rad * g;
    sum += t * t;
  }
  // q is d times the derivative by coordinate k of x1; for x0 only the sign differs, which
  // squaring removes. All contributions are added as independent. With M = 10 times the unit
  // matrix, dx = (0.2,0,0), both x uncertainties 0.001 and the others zero, c = (2,0,0), q = 20,
  // the sum is 0.0008 and s = 0.0283/2 = 0.0141.
  for (int k = 0; k < 3; ++k) {
    const double q = m[0][k] * c[0] + m[1][k] * c[1] + m[2][k] * c[2];
    sum += (s1[k] * q) * (s1[k] * q) + (s0[k] * q) * (s0[k] * q);
  }
  s = static_cast<float>(std::sqrt(sum) / static_cast<double>(dis));
}

// -------------------------------------------------------- rotation matrices
namespace {

void cos_sin(float ang, code_arg code, double& c, double& s) {
  const double a = is_code(code, 'D') ? ang * to_rad : static_cast<double>(ang);
  c = std::cos(a);
  s = std::sin(a);
}

// The matrices below are brace-initialised with float elements, where a plain double would be a
// narrowing conversion and not compile.
float f(double x) { return static_cast<float>(x); }

}  // namespace

// A positive angle turns y towards z: at 90 degrees (0,1,0) goes to (0,0,1).
rmat3 matrix_rx(float ang, code_arg code) {
  double c, s;
  cos_sin(ang, code, c, s);
  return {{{1.0f, 0.0f, 0.0f}, {0.0f, f(c), f(-s)}, {0.0f, f(s), f(c)}}};
}

// The minus sign sits below the diagonal here, unlike in the other two, because a positive angle
// turns z towards x.
rmat3 matrix_ry(float ang, code_arg code) {
  double c, s;
  cos_sin(ang, code, c, s);
  return {{{f(c), 0.0f, f(s)}, {0.0f, 1.0f, 0.0f}, {f(-s), 0.0f, f(c)}}};
}

rmat3 matrix_rz(float ang, code_arg code) {
  double c, s;
  cos_sin(ang, code, c, s);
  return {{{f(c), f(-s), 0.0f}, {f(s), f(c), 0.0f}, {0.0f, 0.0f, 1.0f}}};
}

// The product is written out element by element. Its third column holds only phi and theta, its
// third row only theta and chi, and get_phithechi depends on this to separate the angles.
rmat3 matrix_phithechi(float phi, float theta, float chi, code_arg code) {
  double cp, sp, ct, st, cc, sc;
  cos_sin(phi, code, cp, sp);
  cos_sin(theta, code, ct, st);
  cos_sin(chi, code, cc, sc);
  rmat3 m{};
  m[0][0] = f(cp * ct * cc - sp * sc);
  m[0][1] = f(-cp * ct * sc - sp * cc);
  m[0][2] = f(cp * st);
  m[1][0] = f(sp * ct * cc + cp * sc);
  m[1][1] = f(-sp * ct * sc + cp * cc);
  m[1][2] = f(sp * st);
  m[2][0] = f(-st * cc);
  m[2][1] = f(st * sc);
  m[2][2] = f(ct);
  return m;
}

void get_phithechi(const rmat3& mt, float& phi, float& theta, float& chi, code_arg code) {
  double dev = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double t = 0.0;
      for (int k = 0; k < 3; ++k) t += static_cast<double>(mt[k][i]) * mt[k][j];
      dev += std::fabs(t - (i == j ? 1.0 : 0.0));
    }
  // dev adds up the deviations of all nine elements of the transposed matrix times the matrix from
  // the unit matrix. The negated comparison also refuses a matrix with NaN, for which dev >
  // eps_orthogonal would be false.
  if (!(dev <= eps_orthogonal)) {
    detail::set_error(" Error in Get_PhiTheChi ... the input matrix is not orthogonal!");
    return;
  }
  // acos of a cosine a rounding step beyond 1 is the angle of 1.
  auto acos_c = [](float x) { return f(std::acos(std::clamp(static_cast<double>(x), -1.0, 1.0))); };
  // The two cases near theta = 0 and pi must come first: the sine of theta vanishes there, and the
  // elements used by the general case would be mere rounding noise.
  if (std::fabs(1.0f - mt[2][2]) < eps_degenerate) {
    phi = 0.0f;
    theta = 0.0f;
    chi = acos_c(mt[0][0]);
  } else if (std::fabs(1.0f + mt[2][2]) < eps_degenerate) {
    phi = 0.0f;
    theta = 3.14159274f;
    chi = acos_c(-mt[0][0]);
  } else {
    // acos gives theta between 0 and pi, so its sine is positive and cancels in both atan2 calls.
    // With m[0][2] = 0.866, m[1][2] = 0.5, m[2][0] = -1 and m[2][1] = m[2][2] = 0, the angles are
    // theta = 90, phi = 30 and chi = 0 degrees.
    theta = acos_c(mt[2][2]);
    phi = f(std::atan2(static_cast<double>(mt[1][2]), static_cast<double>(mt[0][2])));
    chi = f(std::atan2(static_cast<double>(mt[2][1]), -static_cast<double>(mt[2][0])));
  }
  // All branches above work in radians, so the conversion is done once here.
  if (is_code(code, 'D')) {
    phi = f(phi * to_deg);
    theta = f(theta * to_deg);
    chi = f(chi * to_deg);
  }
}

void get_euler_from_fract(const rvec3& x1, const rvec3& x2, const rvec3& xo, const rmat3& mt,
                          float& phi, float& theta, float& chi, rmat3* eum, code_arg code) {
  // The order fixes the frame: z first, then y normal to both directions, then x from the two.
  // With xo at the origin, x1 along z and x2 along x, the cross products give y and x themselves,
  // and the matrix is the unit matrix.
  const rvec3 e3 = normalised(detail::mat_vec(mt, diff(x1, xo)));
  const rvec3 v = normalised(detail::mat_vec(mt, diff(x2, xo)));
  const rvec3 e2 = normalised(math_3d::cross_product(e3, v));
  // No normalisation is needed, since e2 and e3 are perpendicular unit vectors. If e2 came out as
  // zero, because the points lie on a line, e1 is zero too and get_phithechi refuses the matrix.
  const rvec3 e1 = math_3d::cross_product(e2, e3);
  rmat3 e{};
  for (int i = 0; i < 3; ++i) {
    e[i][0] = e1[i];
    e[i][1] = e2[i];
    e[i][2] = e3[i];
  }
  // The matrix is handed out before the angles are derived, so it is written even when
  // get_phithechi reports an error and leaves the angles alone.
  if (eum) *eum = e;
  get_phithechi(e, phi, theta, chi, code);
}

}  // namespace geom_calculations
