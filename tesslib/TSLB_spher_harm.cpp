// spherical_harmonics: harmonics, spherical Bessel functions, radial integral.
#include "TSLB_spher_harm.h"

#include "fortio.h"

#include <cmath>
#include <limits>

namespace spherical_harmonics {

// Sticky error flag. set_error raises it together with the message, and only init_err_spher lowers
// it. pikout_lj_cubic resets it on entry but sphjn does not, so a caller that tests it after sphjn
// must clear it beforehand.
bool err_spher = false;
std::string err_spher_mess(150, ' ');

namespace {

constexpr double pi_d = 3.141592653589793;
constexpr float pi_f = 3.14159265f;
constexpr float deg_to_rad = pi_f / 180.0f;

// Blanking to 150 characters first means a shorter text overwrites the start and keeps the
// trailing blanks, so nothing of an earlier message remains.
void set_error(std::string_view text) {
  err_spher = true;
  err_spher_mess.assign(150, ' ');
  err_spher_mess.replace(0, text.size(), text);
}

// Normalisation N(l, m) of the real harmonics, in double so that the
// factorial ratio of high orders does not underflow.
double norm_lm(int32_t l, int32_t m) {
  // The m = 0 harmonic has no cosine/sine pair, so its square lacks the factor 2 that turns 4 pi
  // into 2 pi below.
  if (m == 0) return std::sqrt((2.0 * l + 1.0) / (4.0 * pi_d));
  double fact = 2.0 * l + 1.0;
  // Dividing by l-m+1 up to l+m applies (l-m)!/(l+m)! without forming either factorial. For l = 2,
  // m = 1 the divisors are 2 and 3, giving sqrt(5/6 / (2 pi)), about 0.364.
  for (int32_t i = l - m + 1; i <= l + m; ++i) fact /= i;
  return std::sqrt(fact / (2.0 * pi_d));
}

// Takes cos(theta) and phi in radians. A positive p selects cos(m phi), any other value sin(m
// phi), so m = 0 with p <= 0 gives zero. The sign (-1)^m that plgndr carries stays in the result.
float real_harm(int32_t l, int32_t m, int32_t p, float cos_theta, float phi_rad) {
  if (l < 0 || m < 0 || m > l) return 0.0f;
  const float pl = plgndr(l, m, cos_theta);
  const float arg = static_cast<float>(m) * phi_rad;
  const float f = p > 0 ? std::cos(arg) : std::sin(arg);
  return static_cast<float>(norm_lm(l, m) * pl * f);
}

// One term of a cubic harmonic: coefficient c (times sqrt(q) when q > 0) and
// the real harmonic y(l, m, +/-).
struct cubic_term {
  float c;
  float q;
  int32_t m;
  int32_t p;
};
struct cubic_entry {
  int32_t l;
  int32_t j;  // 1: first; 2: the second of a degree with two; 0: the only one
  // Number of leading elements of t in use; the others are zero-filled and must not be summed.
  int32_t nterms;
  cubic_term t[6];
};

// The cubic harmonics as combinations of real spherical harmonics.
constexpr cubic_entry cubic_table[] = {
    {0, 0, 1, {{1.0f, 0.0f, 0, 1}}},
    {3, 0, 1, {{1.0f, 0.0f, 2, -1}}},
    {4, 0, 2, {{0.5f, 7.0f / 3.0f, 0, 1}, {0.5f, 5.0f / 3.0f, 4, 1}}},
    {6, 1, 2, {{0.5f, 0.5f, 0, 1}, {-0.5f, 3.5f, 4, 1}}},
    {6, 2, 2, {{0.25f, 11.0f, 2, 1}, {-0.25f, 5.0f, 6, 1}}},
    {7, 0, 2, {{0.5f, 13.0f / 6.0f, 2, -1}, {0.5f, 11.0f / 6.0f, 6, -1}}},
    {8, 0, 3, {{0.125f, 33.0f, 0, 1}, {0.25f, 7.0f / 3.0f, 4, 1}, {0.125f, 65.0f / 3.0f, 8, 1}}},
    {9, 1, 2, {{0.25f, 3.0f, 2, -1}, {-0.25f, 13.0f, 6, -1}}},
    {9, 2, 2, {{0.5f, 17.0f / 6.0f, 4, -1}, {-0.5f, 7.0f / 6.0f, 8, -1}}},
    {10, 1, 3, {{0.125f, 65.0f / 6.0f, 0, 1}, {-0.25f, 5.5f, 4, 1}, {-0.125f, 187.0f / 6.0f, 8, 1}}},
    {10, 2, 3, {{0.125f, 247.0f / 6.0f, 2, 1}, {0.0625f, 19.0f / 3.0f, 6, 1}, {-0.0625f, 85.0f, 10, 1}}},
    {12, 1, 4,
     {{0.695502639f, 0.0f, 0, 1},
      {0.314125538f, 0.0f, 4, 1},
      {0.348449528f, 0.0f, 8, 1},
      {0.544227958f, 0.0f, 12, 1}}},
    {12, 2, 3, {{0.558979392f, 0.0f, 4, 1}, {-0.8062675f, 0.0f, 8, 1}, {0.193583995f, 0.0f, 12, 1}}},
    {14, 0, 4,
     {{0.440096438f, 0.0f, 0, 1},
      {-0.457681835f, 0.0f, 4, 1},
      {-0.491132289f, 0.0f, 8, 1},
      {-0.596348464f, 0.0f, 12, 1}}},
    {16, 1, 5,
     {{0.681361675f, 0.0f, 0, 1},
      {0.275867999f, 0.0f, 4, 1},
      {0.290489882f, 0.0f, 8, 1},
      {0.327569753f, 0.0f, 12, 1},
      {0.517645419f, 0.0f, 16, 1}}},
    {16, 2, 4,
     {{0.637048185f, 0.0f, 4, 1},
      {-0.329990327f, 0.0f, 8, 1},
      {-0.64798075f, 0.0f, 12, 1},
      {0.255728155f, 0.0f, 16, 1}}},
    {18, 1, 5,
     {{0.457915127f, 0.0f, 0, 1},
      {-0.386455983f, 0.0f, 4, 1},
      {-0.402094632f, 0.0f, 8, 1},
      {-0.437465936f, 0.0f, 12, 1},
      {-0.536571503f, 0.0f, 16, 1}}},
    {18, 2, 4,
     {{0.148727506f, 0.0f, 4, 1},
      {-0.637746036f, 0.0f, 8, 1},
      {0.723341644f, 0.0f, 12, 1},
      {-0.218945146f, 0.0f, 16, 1}}},
    {20, 1, 6,
     {{0.671414971f, 0.0f, 0, 1},
      {0.249826193f, 0.0f, 4, 1},
      {0.257828474f, 0.0f, 8, 1},
      {0.27469334f, 0.0f, 12, 1},
      {0.312489182f, 0.0f, 16, 1},
      {0.497199565f, 0.0f, 20, 1}}},
    {20, 2, 5,
     {{0.662995398f, 0.0f, 4, 1},
      {-0.11295259f, 0.0f, 8, 1},
      {-0.427384406f, 0.0f, 12, 1},
      {-0.528104305f, 0.0f, 16, 1},
      {0.293474346f, 0.0f, 20, 1}}},
};

const cubic_entry* find_cubic(int32_t l, int32_t j) {
  // Any j other than 1 asks for the second harmonic, while entries marked 0 match whatever j is.
  // So (6, 0) finds the second of degree 6, (4, 2) the single one of degree 4, and degree 5 finds
  // nothing.
  const int32_t want = j == 1 ? 1 : 2;
  for (const auto& e : cubic_table) {
    if (e.l != l) continue;
    if (e.j == 0 || e.j == want) return &e;
  }
  return nullptr;
}

// The callable y(l, m, p) supplies the real harmonic, which lets the angle and unit-vector
// versions share one summation.
template <typename Y>
float cubic_sum(const cubic_entry& e, Y&& y) {
  float sum = 0.0f;
  for (int32_t i = 0; i < e.nterms; ++i) {
    const cubic_term& t = e.t[i];
    // A zero q marks a coefficient stored complete in c. With c = 0.5 and q = 7/3 the factor is
    // 0.5 * 1.5275 = 0.764.
    const float coef = t.q > 0.0f ? t.c * std::sqrt(t.q) : t.c;
    sum += coef * y(e.l, t.m, t.p);
  }
  return sum;
}

// Truncation of a real order to an integer, defined for every input.
int32_t order_trunc(double v) {
  // Only NaN differs from itself. The limits below keep the cast within int32_t and leave room for
  // the small offsets the callers add to the result.
  if (!(v == v)) return 0;
  if (v >= 1.0e9) return 1000000000;
  if (v <= -1.0e9) return -1000000000;
  return static_cast<int32_t>(v);
}

// Secant search for the order at which envj(., a) reaches the target.
int32_t secant_order(double a, int32_t na, double target) {
  // f0 and f1 are the distances from the target at orders na and nb. The search starts from two
  // orders five apart and takes at most ten steps.
  double f0 = envj(na, a) - target;
  int32_t nb = na + 5;
  double f1 = envj(nb, a) - target;
  int32_t nn = nb;
  for (int it = 0; it < 10; ++it) {
    if (f1 == f0 || f1 == 0.0) break;  // the step would divide by zero
    // Secant step written with the ratio f0/f1. With na = 10, nb = 15, f0 = -4 and f1 = -2 it
    // gives 15 - 5 / (1 - 2) = 20.
    nn = order_trunc(nb - (nb - na) / (1.0 - f0 / f1));
    // envj divides by the order and takes its logarithm, so the order must stay at least 1.
    if (nn < 1) nn = 1;
    const double f = envj(nn, a) - target;
    // Orders are whole numbers, so a difference below 1 means that the step reproduced the same
    // order.
    if (std::abs(nn - nb) < 1) break;
    na = nb;
    f0 = f1;
    nb = nn;
    f1 = f;
  }
  return nn;
}

}  // namespace

void init_err_spher() {
  err_spher = false;
  err_spher_mess.assign(150, ' ');
}

// Associated Legendre function by upward recurrence in the degree: first P(m,m) in closed form,
// then P(m+1,m), then each higher degree from the two before it. Arguments outside 0 <= m <= l or
// |x| <= 1 give zero.
float plgndr(int32_t l, int32_t m, float x) {
  if (m < 0 || m > l || std::fabs(x) > 1.0f) return 0.0f;
  float pmm = 1.0f;
  if (m > 0) {
    const float somx2 = std::sqrt((1.0f - x) * (1.0f + x));
    float fact = 1.0f;
    for (int32_t i = 1; i <= m; ++i) {
      // Builds (-1)^m (2m-1)!! (1-x^2)^(m/2), with fact running through 1, 3, 5 and so on. For m =
      // 2 and x = 0 the product goes 1, -1, 3.
      pmm = -pmm * fact * somx2;
      fact += 2.0f;
    }
  }
  if (l == m) return pmm;
  float pmmp1 = x * static_cast<float>(2 * m + 1) * pmm;
  if (l == m + 1) return pmmp1;
  float pll = 0.0f;
  for (int32_t ll = m + 2; ll <= l; ++ll) {
    // For l = 2, m = 0, x = 0.5 this is (0.5 * 3 * 0.5 - 1 * 1) / 2 = -0.125.
    pll = (x * static_cast<float>(2 * ll - 1) * pmmp1 - static_cast<float>(ll + m - 1) * pmm) /
          static_cast<float>(ll - m);
    pmm = pmmp1;
    pmmp1 = pll;
  }
  return pll;
}

// Both angles are in degrees.
float real_spher_harm_ang(int32_t l, int32_t m, int32_t p, float theta, float phi) {
  const float ct = std::cos(theta * deg_to_rad);
  return real_harm(l, m, p, ct, phi * deg_to_rad);
}

float real_spher_harm_ucvec(int32_t l, int32_t m, int32_t p, const float u[3]) {
  // The tolerance applies to the squared length. A vector that is not normalised yields zero and
  // does not raise err_spher.
  if (std::fabs(u[0] * u[0] + u[1] * u[1] + u[2] * u[2] - 1.0f) > 3.0e-5f) return 0.0f;
  const float ct = u[2];
  float phi = 0.0f;
  // Near the poles x and y are mostly rounding noise and phi is undefined, so it stays 0.
  if (!(std::fabs(u[2] - 1.0f) < 1.0e-5f || std::fabs(u[2] + 1.0f) < 1.0e-5f))
    phi = std::atan2(u[1], u[0]);
  return real_harm(l, m, p, ct, phi);
}

float cubic_harm_ang(int32_t l, int32_t j, float theta, float phi) {
  // This version stops at degree 10, whereas cubic_harm_ucvec accepts the table's degrees up to
  // 20. A degree without an entry also returns zero.
  if (l < 0 || l > 10) return 0.0f;
  const cubic_entry* e = find_cubic(l, j);
  if (!e) return 0.0f;
  return cubic_sum(*e, [&](int32_t ll, int32_t m, int32_t p) {
    return real_spher_harm_ang(ll, m, p, theta, phi);
  });
}

float cubic_harm_ucvec(int32_t l, int32_t j, const float u[3]) {
  if (l < 0 || l > 20) return 0.0f;
  const cubic_entry* e = find_cubic(l, j);
  if (!e) return 0.0f;
  return cubic_sum(*e, [&](int32_t ll, int32_t m, int32_t p) {
    return real_spher_harm_ucvec(ll, m, p, u);
  });
}

// Estimates -log10 of the magnitude of a Bessel function of order n at x, that is, how many
// decimal places down it lies. It needs n >= 1 and x > 0. For n = 10, x = 1 it gives about 0.90 +
// 8.67 = 9.6.
double envj(int32_t n, double x) {
  const double dn = n;
  return 0.5 * std::log10(6.28 * dn) - dn * std::log10(1.36 * x / dn);
}

// Order at which the function has dropped to about 10^-mp, searched from just above |x|, where the
// decay with order sets in.
int32_t start1(double x, int32_t mp) {
  const double a = std::fabs(x);
  const int32_t na = order_trunc(static_cast<double>(1.1f) * a) + 1;
  return secant_order(a, na, static_cast<double>(mp));
}

// Starting order for a downward recurrence that should give orders up to n about mp significant
// digits.
int32_t start2(double x, int32_t n, int32_t mp) {
  const double a = std::fabs(x);
  const double h = 0.5 * mp;
  const double e = envj(n, a);
  double target;
  int32_t na;
  if (e <= h) {
    target = mp;
    na = order_trunc(static_cast<double>(1.1f) * a) + 1;
  } else {
    // The function at n is already small, so the target is set relative to it: with mp = 15 and e
    // = 20 the search aims at 27.5 and begins at n.
    target = h + e;
    na = n;
  }
  return secant_order(a, na, target) + 10;
}

// Spherical Bessel functions jn and derivatives djn for orders 0 to nm. nm may come back lower
// than n, and entries above it are then left unwritten; -1 reports spans that are too short.
void sphjn(int32_t n, double x, int32_t& nm, std::span<double> jn, std::span<double> djn) {
  nm = n;
  if (n < 0) return;
  if (jn.size() < static_cast<size_t>(n) + 1 || djn.size() < static_cast<size_t>(n) + 1) {
    set_error(" Arrays too small in subroutine: sphjn");
    nm = -1;
    return;
  }
  if (std::fabs(x) <= 1.0e-100) {
    for (int32_t k = 0; k <= n; ++k) {
      jn[static_cast<size_t>(k)] = 0.0;
      djn[static_cast<size_t>(k)] = 0.0;
    }
    // Limits at x = 0, where the general formulas would divide by zero: j0 is 1, and the only
    // non-zero derivative is that of j1, 1/3.
    jn[0] = 1.0;
    if (n >= 1) djn[1] = 1.0 / 3.0;
    return;
  }
  const double sx = std::sin(x), cx = std::cos(x);
  jn[0] = sx / x;
  if (n >= 1) jn[1] = (jn[0] - cx) / x;
  if (n >= 2) {
    const double sa = jn[0], sb = jn[1];
    // If the values fall to about 1e-200 before order n, the orders are cut at m; otherwise a
    // start above n is chosen for accuracy.
    int32_t m = start1(x, 200);
    if (m < n)
      nm = m;
    else
      m = start2(x, n, 15);
    // Recurrence runs downward because the upward one magnifies rounding errors once the order
    // exceeds x. The tiny seed is arbitrary, so the values are right only up to a common factor.
    double f0 = 0.0, f1 = 1.0e-100, f = 0.0;
    for (int32_t k = m; k >= 0; --k) {
      f = (2.0 * k + 3.0) * f1 / x - f0;
      if (k <= nm) jn[static_cast<size_t>(k)] = f;
      f0 = f1;
      f1 = f;
    }
    // After the loop f holds the unscaled order 0 and f0 order 1. Scaling by the larger of the
    // true pair avoids dividing by a value near a root, such as j0 near x = pi.
    const double cs = std::fabs(sa) > std::fabs(sb) ? sa / f : sb / f0;
    for (int32_t k = 0; k <= nm; ++k) jn[static_cast<size_t>(k)] *= cs;
  }
  djn[0] = (cx - sx / x) / x;
  for (int32_t k = 1; k <= nm; ++k)
    djn[static_cast<size_t>(k)] = jn[static_cast<size_t>(k - 1)] - (k + 1.0) * jn[static_cast<size_t>(k)] / x;
}

// Integral over r from 0 to infinity of r^(n+2) exp(-z r) j_l(k r), for n >= l - 1; other orders
// return zero. z and k must not both be zero, since the sum of their squares is a divisor.
float int_slater_bessel(int32_t n, int32_t l, float z, float k) {
  if (n < -1 || l < 0 || l > n + 1) return 0.0f;
  const float dd = z * z + k * k;
  const float q = 2.0f * k / dd;
  // l! in real arithmetic: exact up to 22! and defined beyond the range of a
  // 32-bit integer (13! and above).
  double fact = 1.0;
  for (int32_t i = 2; i <= l; ++i) fact *= i;
  const double d = dd;
  const double base = fact * std::pow(static_cast<double>(q), l);
  const double i_lm1 = base / d;                          // n = l - 1
  const double i_l = 2.0 * z * (l + 1.0) * base / (d * d);  // n = l
  if (n == l - 1) return static_cast<float>(i_lm1);
  if (n == l) return static_cast<float>(i_l);
  double im2 = i_lm1, im1 = i_l, im = i_l;
  for (int32_t m = l + 1; m <= n; ++m) {
    // Raises n by one per pass from the two previous integrals. For l = 0, z = 1, k = 0 the
    // starting values are 1 and 2, and m = 1 gives 2 * 2 * 2 - 1 * 2 * 1 = 6, which is 3!.
    im = (2.0 * z * (m + 1.0) * im1 - static_cast<double>(m - l) * (m + l + 1.0) * im2) / d;
    im2 = im1;
    im1 = im;
  }
  return static_cast<float>(im);
}

// Lists the (l, j) pairs allowed for a cubic point group, stored flat in lj as l, j, l, j.
// Trailing blanks in group are ignored; otherwise the symbol must match exactly. On an error ncoef
// and lj keep their former contents.
void pikout_lj_cubic(std::string_view group, std::span<int32_t> lj, int32_t& ncoef,
                     const int32_t* unit) {
  init_err_spher();
  while (!group.empty() && group.back() == ' ') group.remove_suffix(1);
  struct group_entry {
    const char* symbol;
    int32_t ncoef;
    // Sized for the longest list, the eleven pairs of group 23. Degrees with a single harmonic
    // carry j = 1, which find_cubic accepts.
    int32_t pairs[22];
    const char* title;
    const char* count;
  };
  static const group_entry groups[] = {
      {"23", 11, {0, 1, 3, 1, 4, 1, 6, 1, 6, 2, 7, 1, 8, 1, 9, 1, 9, 2, 10, 1, 10, 2},
       " => Allowed cubic harmonics for point group < T, 23 >", " => Eleven coefficients"},
      {"m3", 7, {0, 1, 4, 1, 6, 1, 6, 2, 8, 1, 10, 1, 10, 2},
       " => Allowed cubic harmonics for point group < Th, m3 >", " => Seven coefficients"},
      {"432", 6, {0, 1, 4, 1, 6, 1, 8, 1, 9, 2, 10, 1},
       " => Allowed cubic harmonics for point group < O, 432 >", " => Six coefficients"},
      {"-43m", 8, {0, 1, 3, 1, 4, 1, 6, 1, 7, 1, 8, 1, 9, 1, 10, 1},
       " => Allowed cubic harmonics for point group < Td, -43m >", " => Eight coefficients"},
      {"m3m", 5, {0, 1, 4, 1, 6, 1, 8, 1, 10, 1},
       " => Allowed cubic harmonics for point group < Oh, m3m >", " => Five coefficients"},
  };
  const group_entry* g = nullptr;
  for (const auto& e : groups)
    if (group == e.symbol) {
      g = &e;
      break;
    }
  if (!g) {
    set_error(" Wrong cubic point group passed to subroutine: pikout_lj_cubic");
    return;
  }
  if (lj.size() < static_cast<size_t>(2 * g->ncoef)) {
    set_error(" Array lj too small in subroutine: pikout_lj_cubic");
    return;
  }
  ncoef = g->ncoef;
  for (int32_t i = 0; i < 2 * g->ncoef; ++i) lj[static_cast<size_t>(i)] = g->pairs[i];
  // Printing is optional: a null pointer or a unit below 1 skips it, with the results already
  // stored.
  if (unit && *unit >= 1) {
    fortio::write(*unit, "(a)", g->title);
    fortio::write(*unit, "(a)", g->count);
    // The pairs are gathered first so that they all go out as one record.
    std::string record;
    for (int32_t i = 0; i < g->ncoef; ++i)
      record += fortio::write_str("(a,2i3,a)", "  (", g->pairs[2 * i], g->pairs[2 * i + 1], ")");
    fortio::write(*unit, "(a)", record);
  }
}

}  // namespace spherical_harmonics
