// flipr_mod: radial integrals of the form-factor models.
//
// Every integral is built on J(n, l, a, q) = int_0^inf r^(n+2) exp(-a r)
// j_l(q r) dr. With D = a^2 + q^2 and t = 2q/D, writing J_m for the integral
// with the power r^m:
//   J_(l+1) = l! t^l / D,   J_(l+2) = a (2l + 2) l! t^l / D^2,
//   J_(m+1) = [2 a m J_m - (m - l - 1)(m + l) J_(m-1)] / D,  m = l + 2, ..
// (the closed forms follow from the Laplace transform of r^(l+1) j_l(q r)).
#include <algorithm>
#include <cmath>

#include "flipr_mod.h"
#include "flipr_mod_detail.h"
#include "pravon_inout.h"

namespace flipr_mod {

namespace {

namespace pp = pravon_params;

// 1/a0, angstrom^-1: effective charges become inverse lengths.
constexpr double inv_bohr = 1.889726;

// Computes radial integrals of Slater, hydrogen-like and tabulated form factors, with derivatives
// by exponent or charge, into two spans the caller owns. The irj_ routines zero both spans first,
// so an early return leaves zeros. Slot k then holds order 2k, except in irj_sp, which puts one
// s-p cross integral in ff[0]. The Slater and hydrogen-like routines reduce to sums of
// slater_bessel, kept in double until the final store; irj_itb sums exponentials instead and
// leaves dff at zero.
void clear(std::span<float> v) { std::fill(v.begin(), v.end(), 0.0f); }

// Number of even orders 0, 2, .., 2 floor(lmax/2) that fit in both spans.
std::size_t even_orders(int lmax, std::span<float> ff, std::span<float> dff) {
  // Negative lmax needs its own test: -1 / 2 truncates to 0 and would ask for one order. With lmax
  // = 5 the result is 3, for orders 0, 2 and 4.
  const std::size_t wanted = lmax < 0 ? 0 : static_cast<std::size_t>(lmax / 2 + 1);
  return std::min({wanted, ff.size(), dff.size()});
}

void zero_exponent() {
  detail::report_once(detail::message::zero_exponent, 0,
                      " Slater exponent equal to zero: its radial integrals are taken as zero");
}

}  // namespace

// Works in double because integer factorials overflow early; any n below 2, negative ones
// included, gives 1.
double fact(int n) {
  double f = 1.0;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

namespace detail {

// Starts from the two closed forms and climbs the recurrence in the power of r up to r^(n+2).
// Arguments below the lowest closed form, l > n + 1, give 0. For n = 1, l = 0, alpha = 2, q = 0
// the starts are 0.25 and 0.25, and one step gives (2 - 0.5) / 4 = 0.375 = 3!/2^4.
double slater_bessel(int n, int l, double alpha, double q) {
  if (n < -1 || l < 0 || l > n + 1) return 0.0;
  const double d = alpha * alpha + q * q;
  if (d == 0.0) return 0.0;
  const double base = fact(l) * std::pow(2.0 * q / d, l);
  double j_low = base / d;                             // power r^(l+1)
  double j_high = alpha * (2.0 * l + 2.0) * base / (d * d);  // power r^(l+2)
  if (n == l - 1) return j_low;
  // Each pass turns the powers m - 1 and m into m and m + 1; for n = l it does not run and j_high
  // is already the answer.
  for (int m = l + 2; m <= n + 1; ++m) {
    const double next = (2.0 * alpha * m * j_high - static_cast<double>(m - l - 1) * (m + l) * j_low) / d;
    j_low = j_high;
    j_high = next;
  }
  return j_high;
}

}  // namespace detail

float int_slater_bessel(int n, int l, float alpha, float q) {
  return static_cast<float>(detail::slater_bessel(n, l, alpha, q));
}

void irj_slater(int n, int lmax, float zeta, float q, std::span<float> ff, std::span<float> dff) {
  clear(ff);
  clear(dff);
  if (zeta == 0.0f) return zero_exponent();
  // The squared Slater function decays with 2z, and norm2 makes order 0 equal 1 at q = 0: for n =
  // 0, z = 1 it is 8/2 times 0.25.
  const double z = zeta, norm2 = std::pow(2.0 * z, 2 * n + 3) / fact(2 * n + 2);
  const std::size_t orders = even_orders(lmax, ff, dff);
  for (std::size_t k = 0; k < orders; ++k) {
    const int l = static_cast<int>(2 * k);
    const double v = norm2 * detail::slater_bessel(2 * n, l, 2.0 * z, q);
    ff[k] = static_cast<float>(v);
    // Product rule in zeta: the first term comes from norm2, the second from the exponential,
    // which brings down -2r and so raises the power by one.
    dff[k] = static_cast<float>((2.0 * n + 3.0) / z * v - 2.0 * norm2 * detail::slater_bessel(2 * n + 1, l, 2.0 * z, q));
  }
}

void irj_hydrog(int n, int l, int lmax, float zeff, float q, std::span<float> ff, std::span<float> dff) {
  clear(ff);
  clear(dff);
  if (n < l + 1) pravon_inout::stop_cond(" Invalid n in hydrogen-like radial function", 1);
  const double beta = 2.0 * zeff / n * inv_bohr;
  if (!(beta > 0.0)) pravon_inout::stop_cond("Zeff smaller or equal zero in hydrogen-like radial function", 1);
  const int nu = n - l - 1;
  const std::size_t orders = even_orders(lmax, ff, dff);
  std::array<double, 8> value{}, deriv{};  // orders 0..14 at most
  // Orders past the eight accumulators stay at the zeros set by clear.
  const std::size_t kept = std::min(orders, value.size());
  for (int k = 0; k <= 2 * nu; ++k) {
    double c = 0.0;
    // Coefficient of r^k in the square of the radial polynomial of degree nu; the limits keep both
    // i and k - i within 0..nu.
    for (int i = std::max(0, k - nu); i <= std::min(k, nu); ++i)
      c += 1.0 / (fact(k - i) * fact(i) * fact(2 * l + 1 + k - i) * fact(2 * l + 1 + i) * fact(nu - k + i) * fact(nu - i));
    if (k % 2 == 1) c = -c;
    const double bp = std::pow(beta, 2 * l + 2 + k);
    for (std::size_t e = 0; e < kept; ++e) {
      const int big_l = static_cast<int>(2 * e);
      const double j = detail::slater_bessel(2 * l + k, big_l, beta, q);
      value[e] += c * bp * beta * j;
      // Derivative by beta of c beta^(2l+3+k) J; dbeta below converts it to one by zeff.
      deriv[e] += c * ((2 * l + 3 + k) * bp * j - bp * beta * detail::slater_bessel(2 * l + k + 1, big_l, beta, q));
    }
  }
  // Normalises order 0 to 1 at q = 0: for n = 1, l = 0 the sum is 2 and p is 0.5.
  const double p = 0.5 * fact(nu) * fact(n + l) / n;
  const double dbeta = 2.0 / n * inv_bohr;
  for (std::size_t e = 0; e < kept; ++e) {
    ff[e] = static_cast<float>(value[e] * p);
    dff[e] = static_cast<float>(deriv[e] * p * dbeta);
  }
}

void irj_sp(int n, float zeff_p, float zeff_s, float q, std::span<float> ff, std::span<float> dff) {
  clear(ff);
  clear(dff);
  if (n <= 1) pravon_inout::stop_cond(" Invalid n in hydrogen-like radial function", 1);
  const double bs = zeff_s / static_cast<double>(n) * inv_bohr, bp = zeff_p / static_cast<double>(n) * inv_bohr;
  if (!(bs > 0.0) || !(bp > 0.0))
    pravon_inout::stop_cond("Zeff smaller or equal zero in hydrogen-like radial function", 1);
  const double f = 8.0 * std::sqrt(fact(n + 1) * fact(n) * fact(n - 1) * fact(n - 2)) / n;
  // The s and p functions decay with bs and bp, so their product decays with the sum.
  const double a = bs + bp;
  double v = 0.0, dp = 0.0, ds = 0.0;
  for (int k = 0; k <= 2 * n - 3; ++k) {
    const double j1 = detail::slater_bessel(k + 1, 1, a, q), j2 = detail::slater_bessel(k + 2, 1, a, q);
    double t = 0.0, ts = 0.0, tp = 0.0;
    // i counts powers in the p polynomial (degree n - 2) and j those in the s polynomial (degree n
    // - 1); for n = 2 only i = 0 occurs.
    for (int i = std::max(0, k - n + 1); i <= std::min(k, n - 2); ++i) {
      const int j = k - i;
      const double c = std::pow(-2.0, k) / (fact(j) * fact(j + 1) * fact(n - 1 - j) * fact(i) * fact(i + 3) * fact(n - 2 - i));
      const double ps = std::pow(bs, j + 1.5), pq = std::pow(bp, i + 2.5);
      t += c * ps * pq;
      ts += c * (j + 1.5) * std::pow(bs, j + 0.5) * pq;
      tp += c * ps * (i + 2.5) * std::pow(bp, i + 1.5);
    }
    v += j1 * t;
    // a grows equally with bp and bs, so both derivatives share the term -j2 t.
    dp += j1 * tp - j2 * t;
    ds += j1 * ts - j2 * t;
  }
  const double db = f / n * inv_bohr;
  if (!ff.empty()) ff[0] = static_cast<float>(v * f);
  if (!dff.empty()) dff[0] = static_cast<float>(dp * db);
  if (dff.size() > 1) dff[1] = static_cast<float>(ds * db);
}

void irj_itb(int n_pat, int entry, float s2, std::span<float> ff, std::span<float> dff) {
  clear(ff);
  clear(dff);
  if (n_pat < 1 || n_pat > pp::NPATT || entry < 1 || entry > pp::N_SPE) return;
  const auto& c = pp::refinement_state.pattern[n_pat].species(entry).species_coef;
  const std::size_t orders = std::min<std::size_t>(ff.size(), 4);
  for (std::size_t t = 0; t < orders; ++t) {
    // Seven coefficients per order, counted from 1: the block for t = 1 is c[8] to c[14].
    const std::size_t b = 7 * t;
    const double v = c[b + 1] * std::exp(-c[b + 2] * static_cast<double>(s2)) +
                     c[b + 3] * std::exp(-c[b + 4] * static_cast<double>(s2)) +
                     c[b + 5] * std::exp(-c[b + 6] * static_cast<double>(s2)) + c[b + 7];
    // Orders above 0 carry a factor s2 and vanish at s2 = 0.
    ff[t] = static_cast<float>(t == 0 ? v : v * s2);
  }
}

}  // namespace flipr_mod
