// math_gen: module state, scalar functions, vector and matrix predicates.
#include "TSLB_math_gen.h"
#include "TSLB_math_gen_detail.h"

#include <cfloat>
#include <climits>
#include <cstdlib>

namespace math_gen {

// Keeps the shared error pair and comparison tolerance, and implements scalar functions plus
// read-only tests, searches and products on vectors and matrices. Functions that take a count
// first limit it with clamp_count to the extents of their views, then loop with 0-based access,
// while positions they return count from 1. The float and complex tests read math_gen_tolerance at
// call time, so a change made through set_epsg affects later calls throughout the process. Of the
// functions here only factorial reports through the error pair, and it never clears it, so a
// caller resets it with init_err_mathgen before the call it wants to check.
bool err_mathgen = false;
std::string err_mathgen_mess(err_mathgen_mess_len, '\0');
float math_gen_tolerance = 1.0E-5f;

namespace detail {
// The flag is sticky: it stays true until init_err_mathgen runs. A later error overwrites the text
// of an earlier one.
void set_error(std::string_view mess) {
  err_mathgen = true;
  // Cutting to 150 characters here and blank-padding on the next line keep the message at its
  // fixed length whatever text comes in.
  err_mathgen_mess.assign(mess.substr(0, err_mathgen_mess_len));
  err_mathgen_mess.resize(err_mathgen_mess_len, ' ');
}
}  // namespace detail

void init_err_mathgen() {
  err_mathgen = false;
  err_mathgen_mess.assign(err_mathgen_mess_len, ' ');
}

void set_epsg(float eps) { math_gen_tolerance = eps; }
// The literal repeats the initial value of math_gen_tolerance, so the two must be changed
// together.
void set_epsg_default() { math_gen_tolerance = 1.0E-5f; }

// ----------------------------------------------------------------------------
// Bessel functions J0 and J1: rational approximations below 8, asymptotic
// forms above, with the published single-precision coefficients.
// ----------------------------------------------------------------------------

float bessj0(float x) {
  // Tiny arguments take the limit value at zero directly.
  if (std::fabs(x) < 1.0E-5f) return 1.0f;
  const double ax = std::fabs(static_cast<double>(x));
  if (ax < 8.0) {
    // The function is even, so the polynomials work on the square and the sign of x drops out.
    const double y = static_cast<double>(x) * static_cast<double>(x);
    const double num =
        57568490574.0 +
        y * (-13362590354.0 + y * (651619640.7 + y * (-11214424.18 + y * (77392.33017 + y * (-184.9052456)))));
    const double den =
        57568490411.0 + y * (1029532985.0 + y * (9494680.718 + y * (59272.64853 + y * (267.8532712 + y * 1.0))));
    return static_cast<float>(num / den);
  }
  const double z = 8.0 / ax;
  const double y = z * z;
  // The phase, and the amplitude on the next line, are rounded to 32 bits before use; keeping them
  // in double would alter the last digits of the result.
  const double xx = static_cast<float>(ax - 0.785398164);
  const double amp = static_cast<float>(std::sqrt(0.636619772 / ax));
  const double p = 1.0 + y * (-0.1098628627e-2 + y * (0.2734510407e-4 + y * (-0.2073370639e-5 + y * 0.2093887211e-6)));
  const double q = -0.1562499995e-1 + y * (0.1430488765e-3 + y * (-0.6911147651e-5 + y * (0.7621095161e-6 - y * 0.934945152e-7)));
  return static_cast<float>(amp * (std::cos(xx) * p - z * std::sin(xx) * q));
}

float bessj1(float x) {
  if (std::fabs(x) < 1.0E-5f) return 0.0f;
  const double ax = std::fabs(static_cast<double>(x));
  if (ax < 8.0) {
    const double y = static_cast<double>(x) * static_cast<double>(x);
    // The leading factor x makes this branch odd, so the sign needs no separate handling here.
    const double num =
        static_cast<double>(x) *
        (72362614232.0 + y * (-7895059235.0 + y * (242396853.1 + y * (-2972611.439 + y * (15704.48260 + y * (-30.16036606))))));
    const double den =
        144725228442.0 + y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y * 1.0))));
    return static_cast<float>(num / den);
  }
  const double z = 8.0 / ax;
  const double y = z * z;
  const double xx = static_cast<float>(ax - 2.356194491);
  const double amp = static_cast<float>(std::sqrt(0.636619772 / ax));
  const double p = 1.0 + y * (0.183105e-2 + y * (-0.3516396496e-4 + y * (0.2457520174e-5 + y * (-0.240337019e-6))));
  const double q = 0.04687499995 + y * (-0.2002690873e-3 + y * (0.8449199096e-5 + y * (-0.88228987e-6 + y * 0.105787412e-6)));
  const double r = amp * (std::cos(xx) * p - z * std::sin(xx) * q);
  // The asymptotic form was computed from |x|, so the sign of an odd function is put back here.
  return static_cast<float>(x < 0.0f ? -r : r);
}

// ----------------------------------------------------------------------------
// Integers
// ----------------------------------------------------------------------------

int factorial(int n) {
  // Widening before taking the absolute value matters for INT_MIN, whose magnitude does not fit an
  // int.
  const long long m = std::llabs(static_cast<long long>(n));
  // 12! = 479001600 still fits 32 bits, while 13! = 6227020800 does not.
  if (m > 12) {
    detail::set_error(" Factorial: argument out of range, |n| > 12 does not fit a 32-bit integer");
    return 0;
  }
  int r = 1;
  for (int i = 2; i <= m; ++i) r *= i;
  return r;
}

namespace {
// Euclid's algorithm on magnitudes: (12, 18) is swapped to (18, 12), then becomes (12, 6) and (6,
// 0), giving 6. The int callers are widened to 64 bits, so negating -2^31 cannot overflow. A zero
// argument ends the loop at once and returns the other magnitude.
long long gcd_ll(long long u, long long v) {
  if (u < 0) u = -u;
  if (v < 0) v = -v;
  if (u < v) std::swap(u, v);
  while (v != 0) {
    const long long r = u % v;
    u = v;
    v = r;
  }
  return u;
}
}  // namespace

int pgcd(int a, int b) {
  const long long g = gcd_ll(a, b);
  return static_cast<int>(static_cast<std::uint32_t>(g));
}

int ppcm(int a, int b) {
  const int u = a > b ? a : b;
  const int v = a > b ? b : a;
  // Zero, one and negative values leave here, so below this line both numbers are at least 2 and
  // the divisor cannot be zero. For example, (0, 5) gives 5 and (-4, 6) gives 6.
  if (v <= 1) return u;
  // Dividing first is exact, because the divisor divides u, and keeps the product small: (4, 6)
  // gives 6 / 2 * 4 = 12.
  const long long m = static_cast<long long>(u) / gcd_ll(u, v) * static_cast<long long>(v);
  // The zero result is the only sign of overflow; the error pair is not set.
  if (m > INT_MAX) return 0;
  return static_cast<int>(m);
}

// ----------------------------------------------------------------------------
// Negligible tests, hypotenuse, quadrant angle
// ----------------------------------------------------------------------------

bool negligibler(float x) { return !(std::fabs(x) > math_gen_tolerance); }

// The squares are formed in double so that large float components do not overflow. The negated
// comparison makes a NaN modulus count as negligible, as in negligibler.
bool negligiblec(complex_sp z) {
  const double re = z.real(), im = z.imag();
  const float m = static_cast<float>(std::sqrt(re * re + im * im));
  return !(m > math_gen_tolerance);
}

// Factors out the larger magnitude so that only a ratio of at most 1 is squared, which avoids
// overflow in the squares. For (3, 4) the ratio is 0.75, the root 1.25 and the result 4 * 1.25 =
// 5.
float pythag_sp(float a, float b) {
  const double aa = std::fabs(static_cast<double>(a));
  const double bb = std::fabs(static_cast<double>(b));
  if (aa > bb) {
    const double r = bb / aa;
    const float f = static_cast<float>(std::sqrt(1.0 + r * r));
    return static_cast<float>(aa * static_cast<double>(f));
  }
  // Here bb is the larger magnitude, so both inputs are below the smallest normal number;
  // returning 0 also avoids 0/0.
  if (bb < static_cast<double>(FLT_MIN)) return 0.0f;
  const double r = aa / bb;
  const float f = static_cast<float>(std::sqrt(1.0 + r * r));
  return static_cast<float>(bb * static_cast<double>(f));
}

// Same scaling as pythag_sp, but without rounding the root to 32 bits in between.
double pythag_dp(double a, double b) {
  const double aa = std::fabs(a);
  const double bb = std::fabs(b);
  if (aa > bb) {
    const double r = bb / aa;
    return aa * std::sqrt(1.0 + r * r);
  }
  if (bb < DBL_MIN) return 0.0;
  const double r = aa / bb;
  return bb * std::sqrt(1.0 + r * r);
}

namespace {
constexpr double pi_dp = 3.141592653589793;
constexpr double half_pi_dp = 1.5707963267948966;
}  // namespace

// Finds the first-quadrant angle from |x| and |y|, then reflects it by the signs. For y = -1, x =
// -1 the base angle is 45 degrees, x < 0 turns it into 135 and y < 0 into -135.
void rtan_sp(float y, float x, float& angle, std::optional<std::string_view> unit) {
  // This threshold is fixed and does not follow math_gen_tolerance.
  constexpr float eps = 1.0E-5f;
  const float ax = std::fabs(x), ay = std::fabs(y);
  // A nearly zero x is treated as lying on the y axis, which keeps it out of the quotients; if y
  // is nearly zero too, the angle is defined as 0 in either unit.
  if (ax < eps) {
    if (ay < eps) {
      angle = 0.0f;
      return;
    }
    angle = static_cast<float>(half_pi_dp);
  } else {
    // The smaller magnitude is always divided by the larger, so the atan argument never exceeds 1;
    // the other case uses the complement to a right angle.
    if (ay < ax) {
      angle = static_cast<float>(std::atan(static_cast<double>(ay) / static_cast<double>(ax)));
    } else {
      const float t = static_cast<float>(std::atan(static_cast<double>(ax) / static_cast<double>(ay)));
      angle = static_cast<float>(half_pi_dp - static_cast<double>(t));
    }
    if (x < 0.0f) angle = static_cast<float>(pi_dp - static_cast<double>(angle));
  }
  // This must follow the x reflection, which assumes an angle in the upper half plane.
  if (y < 0.0f) angle = -angle;
  // Only the presence of unit counts; its text is never read, so even a text naming radians would
  // select degrees.
  if (unit) angle = static_cast<float>(static_cast<double>(angle) * rad_to_deg);
}

void rtan_dp(double y, double x, double& angle, std::optional<std::string_view> unit) {
  // Widening the float constant gives exactly the same switching threshold as in rtan_sp.
  constexpr double eps = static_cast<double>(1.0E-5f);
  const double ax = std::fabs(x), ay = std::fabs(y);
  if (ax < eps) {
    if (ay < eps) {
      angle = 0.0;
      return;
    }
    angle = half_pi_dp;
  } else {
    angle = ay < ax ? std::atan(ay / ax) : half_pi_dp - std::atan(ax / ay);
    if (x < 0.0) angle = pi_dp - angle;
  }
  if (y < 0.0) angle = -angle;
  if (unit) angle *= rad_to_deg;
}

// ----------------------------------------------------------------------------
// Vector and matrix predicates
// ----------------------------------------------------------------------------

namespace {

using detail::clamp_count;

float modulus_sp(complex_sp z) {
  const double re = z.real(), im = z.imag();
  return static_cast<float>(std::sqrt(re * re + im * im));
}

// First 1-based index i <= n with a significant component, 0 when none.
template <class T, class Pred>
int first_significant(vec_view<const T> v, int n, Pred significant) {
  // The caller must already have limited n to the view, since no bound is checked here.
  for (int i = 0; i < n; ++i)
    if (significant(v[i])) return i + 1;
  return 0;
}

}  // namespace

// The first significant components must sit at the same position; their ratio c then has to
// reproduce every component of a. For a = (2, 4) and b = (1, 2), c = 2 and both residuals are 0.
// The residual is measured on the scale of a, so exchanging a and b can change a borderline
// answer.
bool co_linear_c(vec_view<const complex_sp> a, vec_view<const complex_sp> b, int n) {
  n = clamp_count(n, std::min(a.size(), b.size()));
  const float tol = math_gen_tolerance;
  auto sig = [tol](complex_sp z) { return modulus_sp(z) > tol; };
  const int ia = first_significant(a, n, sig);
  const int ib = first_significant(b, n, sig);
  // This also rejects the case where just one vector has a significant component, because its
  // index is then compared with 0.
  if (ia != ib) return false;
  if (ia == 0) return true;  // neither has a significant component
  const complex_sp c = a[ia - 1] / b[ib - 1];
  for (int i = 0; i < n; ++i)
    if (modulus_sp(a[i] - c * b[i]) > tol) return false;
  return true;
}

bool co_linear_i(vec_view<const int> a, vec_view<const int> b, int n) {
  n = clamp_count(n, std::min(a.size(), b.size()));
  // Integers are tested against zero exactly, so the tolerance plays no part and the divisor of
  // the ratio below is never zero.
  auto sig = [](int k) { return k != 0; };
  const int ia = first_significant(a, n, sig);
  const int ib = first_significant(b, n, sig);
  if (ia != ib) return false;
  if (ia == 0) return true;
  const float c = static_cast<float>(a[ia - 1]) / static_cast<float>(b[ib - 1]);
  for (int i = 0; i < n; ++i) {
    const float p = c * static_cast<float>(b[i]);
    if (static_cast<long long>(a[i]) != std::llround(p)) return false;
  }
  return true;
}

// Real counterpart of co_linear_c, with the absolute value in place of the modulus.
bool co_linear_r(vec_view<const float> a, vec_view<const float> b, int n) {
  n = clamp_count(n, std::min(a.size(), b.size()));
  const float tol = math_gen_tolerance;
  auto sig = [tol](float x) { return std::fabs(x) > tol; };
  const int ia = first_significant(a, n, sig);
  const int ib = first_significant(b, n, sig);
  if (ia != ib) return false;
  if (ia == 0) return true;
  const float c = a[ia - 1] / b[ib - 1];
  for (int i = 0; i < n; ++i)
    if (std::fabs(a[i] - c * b[i]) > tol) return false;
  return true;
}

bool equal_matrix_i(mat_view<const int> a, mat_view<const int> b, int n) {
  // Differing shapes are not reported as unequal: the comparison shrinks to the smallest of the
  // four extents.
  n = clamp_count(n, std::min({a.rows(), a.cols(), b.rows(), b.cols()}));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      if (a(i, j) != b(i, j)) return false;
  return true;
}

bool equal_matrix_r(mat_view<const float> a, mat_view<const float> b, int n) {
  n = clamp_count(n, std::min({a.rows(), a.cols(), b.rows(), b.cols()}));
  const float tol = math_gen_tolerance;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      if (std::fabs(a(i, j) - b(i, j)) > tol) return false;
  return true;
}

bool equal_vector_i(vec_view<const int> a, vec_view<const int> b, int n) {
  n = clamp_count(n, std::min(a.size(), b.size()));
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Equality within a tolerance is not transitive: at 1.0E-5, the values 0 and 0.8E-5 match, as do
// 0.8E-5 and 1.6E-5, but 0 and 1.6E-5 do not.
bool equal_vector_r(vec_view<const float> a, vec_view<const float> b, int n) {
  n = clamp_count(n, std::min(a.size(), b.size()));
  const float tol = math_gen_tolerance;
  for (int i = 0; i < n; ++i)
    if (std::fabs(a[i] - b[i]) > tol) return false;
  return true;
}

// The scans run from the last element to the first, taking an element that
// is >= (<=) the best so far, so ties go to the lowest index.
int imaxloc_i(vec_view<const int> v) {
  // Starting at INT_MIN with a >= test lets even a vector filled with INT_MIN return 1, while an
  // empty one leaves k at 0. For (3, 7, 7) k goes 3, then 2, and stays 2.
  int best = INT_MIN, k = 0;
  for (int i = v.size() - 1; i >= 0; --i)
    if (v[i] >= best) {
      best = v[i];
      k = i + 1;
    }
  return k;
}

int imaxloc_r(vec_view<const float> v) {
  float best = -FLT_MAX;
  int k = 0;
  // Comparisons with NaN are false, so a NaN element is never chosen.
  for (int i = v.size() - 1; i >= 0; --i)
    if (v[i] >= best) {
      best = v[i];
      k = i + 1;
    }
  return k;
}

int iminloc_i(vec_view<const int> v) {
  // Mirror of imaxloc_i: the start value INT_MAX is accepted by the <= test.
  int best = INT_MAX, k = 0;
  for (int i = v.size() - 1; i >= 0; --i)
    if (v[i] <= best) {
      best = v[i];
      k = i + 1;
    }
  return k;
}

int iminloc_r(vec_view<const float> v) {
  float best = FLT_MAX;
  int k = 0;
  for (int i = v.size() - 1; i >= 0; --i)
    if (v[i] <= best) {
      best = v[i];
      k = i + 1;
    }
  return k;
}

namespace {
template <class T>
int locate_impl(vec_view<const T> xx, int n, T x) {
  n = clamp_count(n, xx.size());
  if (n == 0) return 0;
  // Only the end values decide the direction, so the table must be monotonic. Equal ends,
  // including a one-entry table, take the descending branch.
  const bool ascending = xx[n - 1] > xx[0];
  // jl and ju are 1-based brackets starting just outside the table. The midpoint lies strictly
  // between them, so only entries 1..n are read.
  int jl = 0, ju = n + 1;
  while (ju - jl > 1) {
    const int jm = (ju + jl) / 2;
    const T v = xx[jm - 1];
    // In (1, 3, 5) with x = 3, entry 2 moves ju to 2 and entry 1 moves jl to 1, giving 1. In the
    // descending (5, 3, 1) an equal entry moves jl instead, giving 2, so that xx(j) >= x >
    // xx(j+1).
    if (ascending ? (x > v) : (x <= v))
      jl = jm;
    else
      ju = jm;
  }
  return jl;
}
}  // namespace

int locate_i(vec_view<const int> xx, int n, int x) { return locate_impl(xx, n, x); }
int locate_r(vec_view<const float> xx, int n, float x) { return locate_impl(xx, n, x); }

std::vector<float> modulo_lat(vec_view<const float> u) {
  std::vector<float> r(static_cast<std::size_t>(u.size()));
  // The shift by 10 makes truncation act like a floor for moderately negative values: -0.25
  // becomes 9.75 and yields 0.75, and 1.25 becomes 11.25 and yields 0.25.
  for (int i = 0; i < u.size(); ++i) r[static_cast<std::size_t>(i)] = detail::modulo_lat_one(u[i]);
  return r;
}

matrix<double> outerprod_dp(vec_view<const double> a, vec_view<const double> b) {
  matrix<double> r(a.size(), b.size());
  // The column index runs outermost to match the column-major storage of the result.
  for (int j = 0; j < b.size(); ++j)
    for (int i = 0; i < a.size(); ++i) r(i, j) = a[i] * b[j];
  return r;
}

matrix<float> outerprod_sp(vec_view<const float> a, vec_view<const float> b) {
  matrix<float> r(a.size(), b.size());
  for (int j = 0; j < b.size(); ++j)
    for (int i = 0; i < a.size(); ++i) r(i, j) = a[i] * b[j];
  return r;
}

complex_sp traza_c(mat_view<const complex_sp> a) {
  complex_sp s(0.0f, 0.0f);
  const int n = std::min(a.rows(), a.cols());
  for (int i = 0; i < n; ++i) s += a(i, i);
  return s;
}

int traza_i(mat_view<const int> a) {
  // The sum is kept in 64 bits and its low 32 bits are returned, so a trace beyond the int range
  // wraps instead of overflowing in signed arithmetic.
  long long s = 0;
  const int n = std::min(a.rows(), a.cols());
  for (int i = 0; i < n; ++i) s += a(i, i);
  return static_cast<int>(static_cast<std::uint32_t>(s));
}

float traza_r(mat_view<const float> a) {
  // Summing in double leaves a single rounding to 32 bits at the end, unlike traza_c, which
  // accumulates in single precision.
  double s = 0.0;
  const int n = std::min(a.rows(), a.cols());
  for (int i = 0; i < n; ++i) s += static_cast<double>(a(i, i));
  return static_cast<float>(s);
}

// With the default tolerance 2.000001 passes and 2.5 fails. NaN fails as well, the opposite of its
// treatment in negligibler.
bool zbelongn(float x) { return std::fabs(x - std::round(x)) <= math_gen_tolerance; }

bool zbelongv(vec_view<const float> v) {
  for (int i = 0; i < v.size(); ++i)
    if (!zbelongn(v[i])) return false;
  return true;
}

bool zbelongm(mat_view<const float> a) {
  for (int j = 0; j < a.cols(); ++j)
    for (int i = 0; i < a.rows(); ++i)
      if (!zbelongn(a(i, j))) return false;
  return true;
}

}  // namespace math_gen
