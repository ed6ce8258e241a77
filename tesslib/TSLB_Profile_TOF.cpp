// tof_profiles: time-of-flight peak shapes.
#include "TSLB_Profile_TOF.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <vector>

namespace tof_profiles {

bool tof_lorentzian_on = false;

bool detail::rows_in_avx = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}();

bool detail::sums_in_fma = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("fma") != 0;
}();

namespace {

using cplx = std::complex<double>;

constexpr double fwhm_to_var = 0.18033688011112042;   // 1/(8 ln 2)
constexpr double fwhm_to_var2 = 0.36067376022224085;  // 1/(4 ln 2)
constexpr double two_over_pi = 0.63661977236758138;
constexpr double euler_gamma = 0.57721566490153275;
constexpr double pi = 3.141592653589793;
constexpr double two_over_rtpi = 1.1283791670959999;
constexpr double rtpi = 1.7724538509055159;

// 2^(j/32) = exp2_hi[j] (1 + exp2_rel[j]), j = 0 .. 31 (from 50-digit values).
constexpr double exp2_hi[32] = {
    0x1.0000000000000p+0, 0x1.059b0d3158574p+0, 0x1.0b5586cf9890fp+0, 0x1.11301d0125b51p+0,
    0x1.172b83c7d517bp+0, 0x1.1d4873168b9aap+0, 0x1.2387a6e756238p+0, 0x1.29e9df51fdee1p+0,
    0x1.306fe0a31b715p+0, 0x1.371a7373aa9cbp+0, 0x1.3dea64c123422p+0, 0x1.44e086061892dp+0,
    0x1.4bfdad5362a27p+0, 0x1.5342b569d4f82p+0, 0x1.5ab07dd485429p+0, 0x1.6247eb03a5585p+0,
    0x1.6a09e667f3bcdp+0, 0x1.71f75e8ec5f74p+0, 0x1.7a11473eb0187p+0, 0x1.82589994cce13p+0,
    0x1.8ace5422aa0dbp+0, 0x1.93737b0cdc5e5p+0, 0x1.9c49182a3f090p+0, 0x1.a5503b23e255dp+0,
    0x1.ae89f995ad3adp+0, 0x1.b7f76f2fb5e47p+0, 0x1.c199bdd85529cp+0, 0x1.cb720dcef9069p+0,
    0x1.d5818dcfba487p+0, 0x1.dfc97337b9b5fp+0, 0x1.ea4afa2a490dap+0, 0x1.f50765b6e4540p+0};
constexpr double exp2_rel[32] = {
    0.0, 0x1.cd2523567f613p-55, 0x1.79aa65d837b6dp-54, -0x1.556522a2fbd0ep-54,
    -0x1.01b15eaa59348p-55, 0x1.aecf73e3a2f60p-54, 0x1.68efde3a8a894p-54, 0x1.2f7e16d09ab31p-55,
    0x1.34d754db0abb6p-55, -0x1.24aedcc4b5068p-54, 0x1.59f48a72a4c6dp-55, 0x1.363ed60c2ac11p-59,
    0x1.690cebb7aafb0p-56, -0x1.8dec6bd0f385fp-56, 0x1.063e1e21c5409p-54, -0x1.c33c53bef4da8p-55,
    -0x1.3b3efbf5e2228p-54, -0x1.81f647e5a3ecfp-56, -0x1.b32dcb94da51dp-56, -0x1.369b6f13b3734p-54,
    0x1.db72fc1f0eab4p-55, -0x1.da9b88b6c1e29p-58, 0x1.1affc2b91ce27p-56, -0x1.1bbd1d3bcbb15p-54,
    0x1.c1a7792cb3387p-55, -0x1.8d6f438ad9334p-57, 0x1.36eae30af0cb3p-56, 0x1.76b2c6c921968p-57,
    0x1.4a385a63d07a7p-56, -0x1.2d52107b43e1fp-55, -0x1.ff7128fd391f0p-55, 0x1.a64a931d185eep-55};

// e^u erfc(y) and (when derivatives are wanted, else zero) e^u erfc'(y), at
// one point (below).
struct exp_erfc_term {
  double val = 0.0, dval = 0.0;
};
inline exp_erfc_term exp_erfc_asym(double u, double y, bool derivs);

// The shapes' exponential and e^u erfc(y) over two points side by side (SSE2,
// every x86-64 processor; the point forms take these too) ...
namespace sse2_lanes {
using v = __m128d;
using vi = std::int64_t __attribute__((vector_size(16)));
constexpr int N = 2;
inline v splat(double a) { return v{a, a}; }
inline vi splat_i(std::int64_t a) { return vi{a, a}; }
inline v lt(v a, v b) { return _mm_cmplt_pd(a, b); }
inline v ge(v a, v b) { return _mm_cmpge_pd(a, b); }
inline v either(v a, v b) { return _mm_or_pd(a, b); }
inline v both(v a, v b) { return _mm_and_pd(a, b); }
inline v select(v m, v a, v b) { return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b)); }
inline int lane_bits(v m) { return _mm_movemask_pd(m); }  // bit l: lane l holds
inline v vabs(v a) { return _mm_andnot_pd(splat(-0.0), a); }
inline v vmin(v a, v b) { return _mm_min_pd(a, b); }
inline v vmax(v a, v b) { return _mm_max_pd(a, b); }
inline v gather(const double* table, vi j) { return v{table[j[0]], table[j[1]]}; }
inline v load_dt(const float* d) { return v{d[0], d[1]}; }
inline void store(double* out, v a) { _mm_storeu_pd(out, a); }
#include "TSLB_Profile_TOF_lanes.inc"
}  // namespace sse2_lanes

// ... and over four (AVX2, where the processor has it: chosen at run time).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2_lanes {
using v = __m256d;
using vi = std::int64_t __attribute__((vector_size(32)));
constexpr int N = 4;
inline v splat(double a) { return _mm256_set1_pd(a); }
inline vi splat_i(std::int64_t a) { return vi{a, a, a, a}; }
inline v lt(v a, v b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
inline v ge(v a, v b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
inline v either(v a, v b) { return _mm256_or_pd(a, b); }
inline v both(v a, v b) { return _mm256_and_pd(a, b); }
inline v select(v m, v a, v b) { return _mm256_blendv_pd(b, a, m); }
inline int lane_bits(v m) { return _mm256_movemask_pd(m); }
inline v vabs(v a) { return _mm256_andnot_pd(splat(-0.0), a); }
inline v vmin(v a, v b) { return _mm256_min_pd(a, b); }
inline v vmax(v a, v b) { return _mm256_max_pd(a, b); }
inline v gather(const double* table, vi j) { return v{table[j[0]], table[j[1]], table[j[2]], table[j[3]]}; }
inline v load_dt(const float* d) { return _mm256_cvtps_pd(_mm_loadu_ps(d)); }
inline void store(double* out, v a) { _mm256_storeu_pd(out, a); }
#include "TSLB_Profile_TOF_lanes.inc"
}  // namespace avx2_lanes
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// Whether the processor has AVX2.
bool avx2_here() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

using sse2_lanes::erfc_exponent;
using sse2_lanes::exp_lanes;
using v2 = sse2_lanes::v;

inline double exp_one(double x) { return exp_lanes(v2{x, x})[0]; }

inline int32_t step_count(double u) {
  const double r = 0.003 * u;
  const double n = r >= 0.0 ? std::floor(r + 0.5) : std::ceil(r - 0.5);
  return n < 2.0 ? 1 : static_cast<int32_t>(n < 1.0e9 ? n : 1.0e9);
}

// e^u erfc(y) and e^u erfc'(y) at one point. For y >= 0 the factor e^u
// joins the exponent of erfc; for y < 0 (where u < 0 when the rates are
// positive) it is applied in n equal steps, so that it never overflows.

inline exp_erfc_term exp_erfc(double u, double y, bool derivs) {
  const double ax = std::fabs(y);
  const double t = 1.0 / (1.0 + 0.5 * ax);
  const double expo = erfc_exponent(ax, t);
  if (y >= 0.0) {
    // e^u erfc(y) = t e^(u + expo): one exponential, which overflows only
    // where the product does; the derivative's beside it in the other lane.
    if (!derivs) return {t * exp_one(u + expo), 0.0};
    const v2 e = exp_lanes(v2{u + expo, u - y * y});
    return {t * e[0], -two_over_rtpi * e[1]};
  }
  // From |y| = 6.5 on, t e^expo (erfc |y|) is below 1e-19, so 2 - t e^expo
  // rounds to 2 exactly: its exponential is left out. With derivatives,
  // e^expo and e^(-y^2) side by side.
  exp_erfc_term r;
  if (derivs) {
    const v2 e = exp_lanes(v2{expo, -y * y});
    r = {ax > 6.5 ? 2.0 : 2.0 - t * e[0], -two_over_rtpi * e[1]};
  } else {
    r.val = ax > 6.5 ? 2.0 : 2.0 - t * exp_one(expo);
  }
  const int32_t n = step_count(u);
  if (n == 1) {
    const double e = exp_one(u);
    r.val *= e;
    r.dval *= e;
    return r;
  }
  const double e = std::exp(u / n);
  for (int32_t i = 0; i < n && (r.val != 0.0 || r.dval != 0.0); ++i) {
    r.val *= e;
    r.dval *= e;
  }
  return r;
}

// The same with the asymptotic series of erfc for y >= 27, where erfc(y)
// itself underflows: every shape uses it, so that a wide peak keeps the term
// that is large only through e^u (the rising side of a Jorgensen shape at
// alfa*sigma above about 38).
inline exp_erfc_term exp_erfc_asym(double u, double y, bool derivs) {
  if (y < 27.0) return exp_erfc(u, y, derivs);
  const double e = exp_one(u - y * y);
  const double y2 = 1.0 / (y * y);
  exp_erfc_term t;
  t.val = e / (rtpi * y) * (1.0 - 0.5 * y2 + 0.75 * y2 * y2 - 1.875 * y2 * y2 * y2);
  t.dval = -two_over_rtpi * e;
  return t;
}

// Gaussian part of the Jorgensen shapes with derivatives with respect to
// alfa, beta, dt and sigma^2.
struct jorgensen_gauss {
  double omega = 0.0, d_alfa = 0.0, d_beta = 0.0, d_dt = 0.0, d_sig = 0.0;
};

// (given, when not null, holds e^u erfc(y) of its two terms with their
// derivatives, as exp_erfc_asym gives them with derivatives)
inline jorgensen_gauss jorgensen_core(double dt, double alfa, double beta, double sig2,
                                      bool derivs, const exp_erfc_term* given = nullptr) {
  jorgensen_gauss g;
  const double s = std::sqrt(2.0 * sig2);
  const double apb = alfa + beta;
  const double nn = alfa * beta / (2.0 * apb);
  const double u = 0.5 * alfa * (alfa * sig2 + 2.0 * dt);
  const double y = (alfa * sig2 + dt) / s;
  const double v = 0.5 * beta * (beta * sig2 - 2.0 * dt);
  const double z = (beta * sig2 - dt) / s;
  const exp_erfc_term tu = given ? given[0] : exp_erfc_asym(u, y, derivs);
  const exp_erfc_term tv = given ? given[1] : exp_erfc_asym(v, z, derivs);
  const double sum = tu.val + tv.val;
  g.omega = nn * sum;
  if (!derivs) return g;
  const double apb2 = 2.0 * apb * apb;
  const double half_s = sig2 / s;
  g.d_alfa = beta * beta / apb2 * sum + nn * ((alfa * sig2 + dt) * tu.val + tu.dval * half_s);
  g.d_beta = alfa * alfa / apb2 * sum + nn * ((beta * sig2 - dt) * tv.val + tv.dval * half_s);
  g.d_dt = nn * (alfa * tu.val + tu.dval / s - beta * tv.val - tv.dval / s);
  g.d_sig = nn * (0.5 * alfa * alfa * tu.val + tu.dval * (alfa / s - y / (2.0 * sig2)) +
                  0.5 * beta * beta * tv.val + tv.dval * (beta / s - z / (2.0 * sig2)));
  return g;
}

// e^z E1(z) for |z| < 1/4 by the power series of E1,
//   -gamma - ln z - sum_k (-z)^k / (k k!):
// 12 terms reach 1e-18 of the sum; by Horner's rule in z^2 over the even and
// the odd terms at once.
cplx expi_e1_series(cplx z) {
  static constexpr auto coeff = [] {  // 1 / (k k!), k = 1 ..
    std::array<double, 12> v{};
    double factorial = 1.0;
    for (std::size_t k = 1; k <= v.size(); ++k) {
      factorial *= static_cast<double>(k);
      v[k - 1] = 1.0 / (static_cast<double>(k) * factorial);
    }
    return v;
  }();
  constexpr int n = static_cast<int>(coeff.size());
  const double wr = -z.real(), wi = -z.imag();
  const double qr = wr * wr - wi * wi, qi = 2.0 * wr * wi;
  double er = coeff[static_cast<std::size_t>(n - 2)], ei = 0.0, od_r = coeff[static_cast<std::size_t>(n - 1)], od_i = 0.0;
  for (int k = n - 4; k >= 0; k -= 2) {
    const double e_r = er * qr - ei * qi + coeff[static_cast<std::size_t>(k)];
    ei = er * qi + ei * qr;
    er = e_r;
    const double o_r = od_r * qr - od_i * qi + coeff[static_cast<std::size_t>(k + 1)];
    od_i = od_r * qi + od_i * qr;
    od_r = o_r;
  }
  // sum = w (even + w odd)
  const double pr = er + (od_r * wr - od_i * wi), pi_ = ei + (od_r * wi + od_i * wr);
  const cplx sum(pr * wr - pi_ * wi, pr * wi + pi_ * wr);
  return std::exp(z) * (-euler_gamma - std::log(z) - sum);
}

// Between |z| = 1/4 and the edges Re z = -250, Re z = 250 and Im z = 40 (a
// little beyond) the series needs up to 130 terms and the continued fraction
// up to 90 steps, or a logarithm and an exponential besides: there
// f(z) = e^z E1(z) is summed as its Taylor series about the nearest node z0
// of a lattice, by Horner's rule from coefficients kept per node. With
// f' = f - 1/z the coefficients follow from f(z0) alone:
//   (n + 1) c(n+1) = c(n) - (-1)^n / z0^(n+1);
// a node keeps as many as its farthest point needs. The terms fall like
// (|z - z0| / |z0|)^n, so inside |z| = 2 the nodes are 1/16 apart (about 10
// terms at |z| = 2 to 28 at |z| = 1/4), outside 3/8 apart along the real axis
// and 1/4 along the imaginary one (about 18 terms at |z| = 2, 10 at |z| = 20,
// 6 at the edges): the rows of a peak's points run along the real axis, and
// the wider columns give them more points at each node, whose sums take
// them in vectors of 4 and 8 lanes (columns 1/2 apart leave more of those
// lanes empty, 1/4 more runs of points). A
// node's value is made in extended precision (the series where it loses
// little, elsewhere the continued fraction), and its coefficients, when a
// point first falls near it.
struct lattice_grid {
  double step;   // the spacing of the columns
  double x_min;  // the real part of the first column
  int nx, ny;    // columns, and rows from the real axis up
  double ystep = step;  // the spacing of the rows
  double unit = 1.0 / step;  // columns per unit (rounded, the same for every point)
  double yunit = 1.0 / ystep;  // rows per unit (a power of two)
  constexpr double per_unit() const { return unit; }
  constexpr double left() const { return x_min - 0.5 * step; }
  constexpr double right() const { return x_min + (nx - 0.5) * step; }
  constexpr double top() const { return (ny - 0.5) * ystep; }
};
// |z| from 1/4 to 2: nodes from -2 to 2 and up to Im z = 2.
constexpr lattice_grid inner_grid{0.0625, -2.0, 65, 33};
// |z| from 2 on: nodes from Re z = -250.875 to 250.875 (multiples of 1/8)
// and up to Im z = 40.5; the lattice takes Re z from outer_left to
// outer_right.
constexpr lattice_grid outer_grid{0.375, -250.875, 1339, 163, 0.25};
constexpr double outer_left = -250.75, outer_right = 250.75;
static_assert(outer_grid.left() <= outer_left && outer_grid.right() >= outer_right);
constexpr double series_radius2 = 0.25 * 0.25, inner_radius2 = 2.0 * 2.0;
constexpr int lattice_max_terms = 40;

// The continued fraction
//   e^z E1(z) = 1/(z+1 - 1/(z+3 - 4/(z+5 - 9/(z+7 - ...))))
// evaluated forwards (modified Lentz) until the squared distance of the last
// factor from 1 is at most eps2, or after at most steps levels.
template <class R>
std::complex<R> lentz_fraction(R x, R y, R eps2, int steps) {
  using cx = std::complex<R>;
  // f = b0 - 1^2/(b1 - 2^2/(b2 - ...)), b_k = z + 2k + 1; the result is 1/f.
  const auto inv = [](cx w) {
    const R n = R(1) / std::norm(w);
    return cx(w.real() * n, -w.imag() * n);
  };
  const R tiny = R(1.0e-300);
  cx f(x + R(1), y), c = f, d(R(0), R(0));
  for (int k = 1; k <= steps; ++k) {
    const R a = -static_cast<R>(k) * k;
    const cx b(x + R(2) * k + R(1), y);
    d = b + a * d;
    if (d == cx(R(0), R(0))) d = tiny;
    c = b + a * inv(c);
    if (c == cx(R(0), R(0))) c = tiny;
    d = inv(d);
    const cx delta = c * d;
    f *= delta;
    if (std::norm(delta - R(1)) <= eps2) break;
  }
  return inv(f);
}

// e^z E1(z) at a node, in extended precision: the power series near the
// origin and the negative axis (up to Re z = -50.5, where it cancels by no more
// than a factor of about 300), elsewhere the continued fraction above
// (forwards, modified Lentz), with the term -i pi e^z of the cut on the axis.
using real_node = long double;
using cplx_node = std::complex<real_node>;

cplx_node expi_e1_node(double x0, double y0) {
  using real = real_node;
  using cx = cplx_node;
  const cx z(x0, y0);
  if (x0 * x0 + y0 * y0 <= 4.0 || (x0 < 0.0 && x0 >= -50.5 && y0 * y0 <= -4.0 * x0)) {
    const cx mz = -z;
    cx t(1.0L, 0.0L), s(0.0L, 0.0L);
    for (int k = 1; k <= 400; ++k) {
      const real inv = 1.0L / static_cast<real>(k);
      t = t * mz * inv;
      const cx term = t * inv;
      s += term;
      if (std::norm(term) <= std::norm(s) * 1.0e-40L) break;
    }
    return std::exp(z) * (-0.577215664901532860606512090082402431L - std::log(z) - s);
  }
  cx res = lentz_fraction<real>(x0, y0, 1.0e-40L, 20000);
  if (x0 < 0.0 && y0 == 0.0) res -= cx(0.0L, 3.141592653589793238462643383279502884L) * std::exp(z);
  return res;
}

// The nodes of a grid, their coefficients made on first use.
struct lattice_table {
  explicit lattice_table(const lattice_grid& g)
      : grid(g), first(static_cast<std::size_t>(g.nx * g.ny), -1), terms(static_cast<std::size_t>(g.nx * g.ny), 0) {}
  const lattice_grid& grid;
  // By node j nx + i (row j, column i), so that a row's nodes lie side by side.
  std::vector<std::int32_t> first;  // the first coefficient of a node, -1 before it is made
  std::vector<std::uint8_t> terms;
  std::vector<cplx> coeff;
};

lattice_table& inner_lattice() {
  static lattice_table t(inner_grid);
  return t;
}

lattice_table& outer_lattice() {
  static lattice_table t(outer_grid);
  return t;
}

// The Taylor coefficients of node (i, j): the recurrence run until two terms
// in a row fall below 1e-17 of the value at the farthest point of the cell,
// those two left out (together below 0.1 of a unit in the last place). The
// value at the node c[0] is kept with what its rounding to double left out,
// c[-1] (so that the sum is rounded once at its scale, below).
void build_node(lattice_table& t, int i, int j) {
  const lattice_grid& g = t.grid;
  const double x0 = g.x_min + i * g.step, y0 = j * g.ystep;
  const cplx_node z0(x0, y0);
  cplx_node c = expi_e1_node(x0, y0);
  const cplx_node w = -1.0L / z0;  // the coefficients of 1/z about z0 are -w^(n+1)
  const real_node reach = g.ystep == g.step ? 0.5 * g.step * 1.4142135623730951
                                            : 0.5 * std::sqrt(g.step * g.step + g.ystep * g.ystep);
  const real_node floor_ = std::abs(c) * 1.0e-17L;
  const std::size_t start = t.coeff.size();
  cplx_node d = -w;
  real_node rn = 1.0L;
  int small = 0;
  const cplx c0(static_cast<double>(c.real()), static_cast<double>(c.imag()));
  t.coeff.emplace_back(static_cast<double>(c.real() - c0.real()), static_cast<double>(c.imag() - c0.imag()));
  t.coeff.push_back(c0);
  for (int n = 0; n + 1 < lattice_max_terms && small < 2; ++n) {
    c = (c - d) / static_cast<real_node>(n + 1);
    d *= w;
    rn *= reach;
    t.coeff.emplace_back(static_cast<double>(c.real()), static_cast<double>(c.imag()));
    small = std::abs(c) * rn <= floor_ ? small + 1 : 0;
  }
  if (small == 2) t.coeff.resize(t.coeff.size() - 2);
  const std::size_t idx = static_cast<std::size_t>(j * g.nx + i);
  t.first[idx] = static_cast<std::int32_t>(start + 1);
  t.terms[idx] = static_cast<std::uint8_t>(t.coeff.size() - start - 1);
  t.coeff.emplace_back(0.0, 0.0);  // (past the top one: an odd count's even partner)
}

// The Taylor sum of a node's n coefficients c at the offset (hr, hi): Horner's
// rule in h^2 over the even and the odd coefficients at once (two chains of
// half the length), then even + h odd; step by step, so that two sums can run
// side by side. A step of a chain is s q + c in fused multiply-adds, re =
// fma(re, qr, fma(im, -qi, cr)) and im = fma(re, qi, fma(im, qr, ci)). The
// even chain leaves out c[0]: the sum is (even + h odd + c[-1]) + c[0],
// rounded once at the scale of the value, so that the chains' roundings stay
// at the scale of h / z0 of it; the last steps, the largest of those, round
// the products' sum before adding the coefficient (re = fma(re, qr, -(im qi))
// + cr, and so for im). (std::fma is the processor's instruction inside the
// functions built for it, else the library's, exact all the same.)
struct taylor_sum {
  const cplx* c;
  int n;
  double hr, hi, qr, qi, nqi, er = 0.0, ei = 0.0, od_r = 0.0, od_i = 0.0;
  taylor_sum(const cplx* coeff, int terms, double h_r, double h_i)
      : c(coeff), n(terms), hr(h_r), hi(h_i), qr(h_r * h_r - h_i * h_i), qi(2.0 * h_r * h_i), nqi(-qi) {
    if (n % 2 != 0) {
      --n;
      if (n > 0) er = c[n].real(), ei = c[n].imag();
    } else if (n > 2) {  // (what the first step gives from zero)
      n -= 2;
      er = c[n].real(), ei = c[n].imag(), od_r = c[n + 1].real(), od_i = c[n + 1].imag();
    }
  }
  // The next pair of coefficients (while n > 0).
  [[gnu::always_inline]] void step() {
    n -= 2;
    double e_r, e_i;
    if (n > 0) {
      e_r = std::fma(er, qr, std::fma(ei, nqi, c[n].real()));
      e_i = std::fma(er, qi, std::fma(ei, qr, c[n].imag()));
    } else {
      e_r = std::fma(er, qr, ei * nqi);
      e_i = std::fma(er, qi, ei * qr);
    }
    er = e_r;
    ei = e_i;
    double o_r, o_i;
    if (n > 0) {
      o_r = std::fma(od_r, qr, std::fma(od_i, nqi, c[n + 1].real()));
      o_i = std::fma(od_r, qi, std::fma(od_i, qr, c[n + 1].imag()));
    } else {
      o_r = std::fma(od_r, qr, od_i * nqi) + c[1].real();
      o_i = std::fma(od_r, qi, od_i * qr) + c[1].imag();
    }
    od_r = o_r;
    od_i = o_i;
  }
  cplx value() const {
    return {((er + (od_r * hr - od_i * hi)) + c[-1].real()) + c[0].real(),
            ((ei + (od_r * hi + od_i * hr)) + c[-1].imag()) + c[0].imag()};
  }
};

[[gnu::always_inline]] inline void lattice_steps(taylor_sum& s) {
  while (s.n > 0) s.step();
}

// Only the chains' steps are built for the fused multiply-adds: the value's
// products and sums stay outside, where the compiler cannot fuse them either,
// so that both paths give the same bits.
[[gnu::target("fma")]] void lattice_steps_fma(taylor_sum& s) { lattice_steps(s); }

cplx lattice_sum(const cplx* c, int n, double hr, double hi) {
  taylor_sum s(c, n, hr, hi);
  if (detail::sums_in_fma)
    lattice_steps_fma(s);
  else
    lattice_steps(s);
  return s.value();
}

// The lattice that holds z = (x, y) of the closed upper half plane, or none
// (the series inside |z| = 1/4, the continued fractions beyond the edges).
lattice_table* lattice_of(double x, double y) {
  const double r2 = x * x + y * y;
  if (r2 < series_radius2) return nullptr;
  if (r2 < inner_radius2) return &inner_lattice();
  if (x > outer_left && x < outer_right && y < outer_grid.top()) return &outer_lattice();
  return nullptr;
}

// The node of lattice t nearest to (x, y), made if it is new, and the offset
// (hr, hi) from it.
std::size_t lattice_node(lattice_table& t, double x, double y, double& hr, double& hi) {
  const lattice_grid& g = t.grid;
  const int i = static_cast<int>((x - g.x_min) * g.per_unit() + 0.5);
  const int j = static_cast<int>(y * g.yunit + 0.5);
  const std::size_t idx = static_cast<std::size_t>(j * g.nx + i);
  if (t.first[idx] < 0) build_node(t, i, j);
  hr = x - (g.x_min + i * g.step);
  hi = y - j * g.ystep;
  return idx;
}

cplx expi_e1_lattice(lattice_table& t, double x, double y) {
  double hr, hi;
  const std::size_t idx = lattice_node(t, x, y, hr, hi);
  return lattice_sum(t.coeff.data() + t.first[idx], t.terms[idx], hr, hi);
}

// Left of the lattice (Re z below -250.7, Im z >= 0) the continued fraction
// above in double precision, 5 to 60 steps. There it leaves out the term
// -i pi e^z (below 1e-21 of the result); on the axis itself it is added, so
// that the value is the one approached from above the cut.
cplx expi_e1_fraction(double x, double y) {
  cplx res = lentz_fraction<double>(x, y, 1.0e-33, 5000);
  if (x < 0.0 && y <= 1.0e-9) res -= cplx(0.0, pi) * std::exp(cplx(x, y));
  return res;
}

// Elsewhere on the right (Re z >= 0 beyond the lattice) the fraction is taken
// to a depth that suffices there, 3 + 180/|z| levels (the forward evaluation reaches the
// rounding by 2 + 160/|z|), through the three-term recurrences of its
// numerators and denominators: no division but the last (they grow like
// 2^k k!, and are scaled down together by 1e-150 when A passes 1e150).
cplx expi_e1_fraction_right(double x, double y) {
  const double r = std::sqrt(x * x + y * y);
  const int depth = 3 + static_cast<int>(std::ceil(180.0 / r));
  // K = b0 + a1/(b1 + a2/(b2 + ...)), b_k = z + 2k + 1, a_k = -k^2; e^z E1(z) = 1/K.
  double ar0 = 1.0, ai0 = 0.0, br0 = 0.0, bi0 = 0.0;    // A(k-2), B(k-2)
  double ar1 = x + 1.0, ai1 = y, br1 = 1.0, bi1 = 0.0;  // A(k-1), B(k-1)
  for (int k = 1; k <= depth; ++k) {
    const double bre = x + 2.0 * k + 1.0, a = -static_cast<double>(k) * k;
    const double ar = bre * ar1 - y * ai1 + a * ar0, ai = bre * ai1 + y * ar1 + a * ai0;
    const double br = bre * br1 - y * bi1 + a * br0, bi = bre * bi1 + y * br1 + a * bi0;
    ar0 = ar1, ai0 = ai1, br0 = br1, bi0 = bi1;
    ar1 = ar, ai1 = ai, br1 = br, bi1 = bi;
    if (std::fabs(ar1) + std::fabs(ai1) > 1.0e150) {
      constexpr double down = 1.0e-150;
      ar0 *= down, ai0 *= down, br0 *= down, bi0 *= down;
      ar1 *= down, ai1 *= down, br1 *= down, bi1 *= down;
    }
  }
  const double n = 1.0 / (ar1 * ar1 + ai1 * ai1);  // B / A
  return {(br1 * ar1 + bi1 * ai1) * n, (bi1 * ar1 - br1 * ai1) * n};
}

// e^z E1(z) in the closed upper half plane (Im z >= 0).
cplx expi_e1_upper(double x, double y) {
  if (lattice_table* t = lattice_of(x, y)) {
    cplx v = expi_e1_lattice(*t, x, y);
    // On the cut the imaginary part is -pi e^x (the Taylor sums carry it only
    // to their rounding relative to the whole value).
    if (y == 0.0 && x < 0.0) v.imag(-pi * std::exp(x));
    return v;
  }
  if (x * x + y * y < series_radius2) return expi_e1_series(cplx(x, y));
  if (x >= 0.0) return expi_e1_fraction_right(x, y);
  return expi_e1_fraction(x, y);
}

}  // namespace

cplx expi_e1(cplx z) {
  if (z == cplx(0.0, 0.0)) return {1.0e300, 0.0};
  // E1(conj z) = conj E1(z); a negative zero imaginary part is the lower side of the cut.
  if (std::signbit(z.imag())) return std::conj(expi_e1_upper(z.real(), -z.imag()));
  return expi_e1_upper(z.real(), z.imag());
}

namespace {

// The two Taylor sums of expi_e1_pair side by side: the longer one's first
// steps alone, then the two in turn, so that neither waits on its own chain.
[[gnu::always_inline]] inline void pair_steps(taylor_sum& a, taylor_sum& b) {
  while (a.n > b.n) a.step();
  while (b.n > a.n) b.step();
  while (a.n > 0) {
    a.step();
    b.step();
  }
}

[[gnu::target("fma")]] void pair_steps_fma(taylor_sum& a, taylor_sum& b) { pair_steps(a, b); }

}  // namespace

// Where both lie above the axis on the lattices, their Taylor sums side by
// side.
void detail::expi_e1_pair(cplx p, cplx q, cplx& fp, cplx& fq) {
  lattice_table* tp = p.imag() > 0.0 ? lattice_of(p.real(), p.imag()) : nullptr;
  lattice_table* tq = q.imag() > 0.0 ? lattice_of(q.real(), q.imag()) : nullptr;
  if (!tp || !tq) {
    fp = expi_e1(p);
    fq = expi_e1(q);
    return;
  }
  double pr, pi_, qr, qi;
  const std::size_t ip = lattice_node(*tp, p.real(), p.imag(), pr, pi_);
  const std::size_t iq = lattice_node(*tq, q.real(), q.imag(), qr, qi);  // (may move tp's coefficients)
  taylor_sum a(tp->coeff.data() + tp->first[ip], tp->terms[ip], pr, pi_);
  taylor_sum b(tq->coeff.data() + tq->first[iq], tq->terms[iq], qr, qi);
  if (sums_in_fma)
    pair_steps_fma(a, b);
  else
    pair_steps(a, b);
  fp = a.value();
  fq = b.value();
}

namespace {

// The vectors of L lanes the rows are summed in.
template <int L>
struct lanes;
template <>
struct lanes<2> {
  using type = double __attribute__((vector_size(16)));
  using mask = std::int64_t __attribute__((vector_size(16)));
  using index = std::int32_t __attribute__((vector_size(8)));
};
template <>
struct lanes<4> {
  using type = double __attribute__((vector_size(32)));
  using mask = std::int64_t __attribute__((vector_size(32)));
  using index = std::int32_t __attribute__((vector_size(16)));
};

// r = a b + c (Neg: -(a b) + c) in every lane, rounded once: with F the
// processor's fused multiply-add (in the functions built for it), else
// std::fma lane by lane. (Its vectors never cross a call: the helper is always
// inlined, so the warning about passing them in functions built without AVX
// does not apply.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <bool F, bool Neg = false, class vec>
[[gnu::always_inline]] inline void fused(vec& r, const vec& a, const vec& b, const vec& c) {
#if !defined(__clang__)
  if constexpr (F) {
    if constexpr (sizeof(vec) == 32 && Neg)
      r = __builtin_ia32_vfnmaddpd256(a, b, c);
    else if constexpr (sizeof(vec) == 32)
      r = __builtin_ia32_vfmaddpd256(a, b, c);
    else if constexpr (Neg)
      r = __builtin_ia32_vfnmaddpd(a, b, c);
    else
      r = __builtin_ia32_vfmaddpd(a, b, c);
    return;
  }
#endif
  vec t;
  for (int l = 0; l < static_cast<int>(sizeof(vec) / sizeof(double)); ++l)
    t[l] = std::fma(Neg ? -a[l] : a[l], b[l], c[l]);
  r = t;
}
#pragma GCC diagnostic pop

// r = every lane of a (four) rounded down to an integer: the processor's
// rounding in the functions built for AVX (the vectors never cross a call,
// as in fused).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <class vec>
[[gnu::always_inline]] inline void round_down(vec& r, const vec& a) {
#if !defined(__clang__)
  r = __builtin_ia32_roundpd256(a, 0x09);  // toward -infinity, no exception
#else
  for (int l = 0; l < 4; ++l) r[l] = std::floor(a[l]);
#endif
}
#pragma GCC diagnostic pop

// One step of the even and the odd chains of V vectors with the coefficients
// c[0] and c[1], the even ones first, then the odd ones (each coefficient held
// only while its chains take it), lane by lane taylor_sum's; the last one
// (Last, the node's c[0] and c[1]) without c[0].
template <int V, bool F, bool Last, class vec>
[[gnu::always_inline]] inline void chain_steps(const cplx* c, const vec (&qr)[V], const vec (&qi)[V], vec (&er)[V],
                                               vec (&ei)[V], vec (&od_r)[V], vec (&od_i)[V]) {
  constexpr int L = static_cast<int>(sizeof(vec) / sizeof(double));
  vec cr, ci;
  for (int l = 0; l < L; ++l) cr[l] = c[0].real(), ci[l] = c[0].imag();
#pragma GCC unroll 4
  for (int v = 0; v < V; ++v) {
    vec t_r, t_i;
    if constexpr (Last) {
      t_r = -(ei[v] * qi[v]);
      t_i = ei[v] * qr[v];
    } else {
      fused<F, true>(t_r, ei[v], qi[v], cr);
      fused<F>(t_i, ei[v], qr[v], ci);
    }
    const vec e_r = er[v];
    fused<F>(er[v], e_r, qr[v], t_r);
    fused<F>(ei[v], e_r, qi[v], t_i);
  }
  for (int l = 0; l < L; ++l) cr[l] = c[1].real(), ci[l] = c[1].imag();
#pragma GCC unroll 4
  for (int v = 0; v < V; ++v) {
    vec t_r, t_i;
    const vec o_r = od_r[v];
    if constexpr (Last) {
      t_r = -(od_i[v] * qi[v]);
      t_i = od_i[v] * qr[v];
      fused<F>(od_r[v], o_r, qr[v], t_r);
      fused<F>(od_i[v], o_r, qi[v], t_i);
      od_r[v] = od_r[v] + cr;
      od_i[v] = od_i[v] + ci;
    } else {
      fused<F, true>(t_r, od_i[v], qi[v], cr);
      fused<F>(t_i, od_i[v], qr[v], ci);
      fused<F>(od_r[v], o_r, qr[v], t_r);
      fused<F>(od_i[v], o_r, qi[v], t_i);
    }
  }
}

// The lattice sums of V L points that share one node (its n coefficients
// c), at the real offsets hr_in[m] and the common imaginary offset hi, side
// by side in V vectors of L lanes: lane by lane the operations of
// lattice_sum, each coefficient read once for all the lanes, and 2 V
// independent chains, so that the processor does not wait on any one of
// them. Their imaginary parts (negated with negate) into out[m], m < count,
// and with Re their real parts into re[m]; with Whole, whole vectors (up to m
// = V L - 1, room the caller's later sums write again). (Every vector stays
// inside: none passes by value between functions built for different vector
// widths.)
template <int L, int V, bool Re, bool F, bool Whole>
[[gnu::always_inline]] inline void node_im(const cplx* c, int n, const double* hr_in, double hi, bool negate,
                                           double* out, double* re, int count) {
  using vec = typename lanes<L>::type;
  vec vhi, zero{}, hr[V], qr[V], qi[V], er[V], ei[V], od_r[V], od_i[V];
  for (int l = 0; l < L; ++l) vhi[l] = hi;
#pragma GCC unroll 4
  for (int v = 0; v < V; ++v) {
    std::memcpy(&hr[v], hr_in + v * L, sizeof hr[v]);
    qr[v] = hr[v] * hr[v] - vhi * vhi;
    qi[v] = 2.0 * hr[v] * vhi;
  }
  // The chains start at the top coefficients (an even count past 2: both).
  vec top_r = zero, top_i = zero, next_r = zero, next_i = zero;
  if (n > 2) {
    // (an odd count's top coefficient has the zero past it for its partner:
    // the odd chain starts at +0 either way)
    n = ((n + 1) & ~1) - 2;
    for (int l = 0; l < L; ++l)
      top_r[l] = c[n].real(), top_i[l] = c[n].imag(), next_r[l] = c[n + 1].real(), next_i[l] = c[n + 1].imag();
  } else if (n == 1) {
    n = 0;
  }
#pragma GCC unroll 4
  for (int v = 0; v < V; ++v) er[v] = top_r, ei[v] = top_i, od_r[v] = next_r, od_i[v] = next_i;
  while (n > 2) chain_steps<V, F, false>(c + (n -= 2), qr, qi, er, ei, od_r, od_i);
  if (n == 2) chain_steps<V, F, true>(c, qr, qi, er, ei, od_r, od_i);
  vec low_r, low_i, c0_r, c0_i;
  for (int l = 0; l < L; ++l) low_r[l] = c[-1].real(), low_i[l] = c[-1].imag(), c0_r[l] = c[0].real(), c0_i[l] = c[0].imag();
#pragma GCC unroll 4
  for (int v = 0; v < V; ++v) {
    vec res = ((ei[v] + (od_r[v] * vhi + od_i[v] * hr[v])) + low_i) + c0_i;
    if (negate) res = -res;
    if (Whole || count == V * L) {
      std::memcpy(out + v * L, &res, sizeof res);
    } else {
      for (int l = 0; l < L && v * L + l < count; ++l) out[v * L + l] = res[l];
    }
    if constexpr (Re) {
      const vec real = ((er[v] + (od_r[v] * hr[v] - od_i[v] * vhi)) + low_r) + c0_r;
      if (Whole || count == V * L) {
        std::memcpy(re + v * L, &real, sizeof real);
      } else {
        for (int l = 0; l < L && v * L + l < count; ++l) re[v * L + l] = real[l];
      }
    }
  }
}

// The points of one row on the lattice of grid G (row j of its nodes, the
// imaginary offset hi from them) whose nodes are node[k] >= 0, their real
// offsets from them off[k]: each run of points that follow each other at one
// node summed together, eight at a time and then four (the lanes past the
// run take the points after it, or the room past the end of off, and are
// dropped), their imaginary parts into out[k], negated when the row is the
// mirror image of one below the axis, and with Re their real parts into
// re[k]. off has room for 8 past the points. With Whole, the sums are stored
// in whole vectors, the lanes past a run over the points after it (summed
// later, or made after these runs) or the room for 8 past the end of out and
// re.
template <int L, const lattice_grid& G, bool Re, bool F, bool Whole>
[[gnu::always_inline]] inline void sum_node_runs(lattice_table& t, int j, double hi, bool negate, std::size_t a,
                                                 std::size_t b, const int* node, const double* off, double* out,
                                                 double* re) {
  std::size_t k = a;
  while (k < b) {
    const int i = node[k];
    if (i < 0) {
      ++k;
      continue;
    }
    // The end of the run: sixteen nodes compared at a time (the first that
    // differs found from the mask; node has room for 16 past its points, and
    // what lies past b is cut off), so that a run of up to 16 points takes no
    // branch on its length.
    std::size_t e = k + 1;
    const __m128i fi = _mm_set1_epi32(i);
    for (;;) {
      const __m128i* f = reinterpret_cast<const __m128i*>(&node[e]);
      const __m128i s01 = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(f), fi),
                                          _mm_cmpeq_epi32(_mm_loadu_si128(f + 1), fi));
      const __m128i s23 = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(f + 2), fi),
                                          _mm_cmpeq_epi32(_mm_loadu_si128(f + 3), fi));
      const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(s01, s23)));
      if (same != 0xffffu) {
        e += static_cast<std::size_t>(__builtin_ctz(~same));
        break;
      }
      e += 16;
      if (e >= b) break;
    }
    e = std::min(e, b);
    const std::size_t idx = static_cast<std::size_t>(j * G.nx + i);
    if (t.first[idx] < 0) build_node(t, i, j);
    const cplx* c = t.coeff.data() + t.first[idx];
    const int terms = t.terms[idx];
    for (std::size_t m = k; m < e; m += 8) {
      const int count = static_cast<int>(std::min<std::size_t>(e - m, 8));
      if (count > 4)
        node_im<L, 8 / L, Re, F, Whole>(c, terms, off + m, hi, negate, out + m, Re ? re + m : nullptr, count);
      else
        node_im<L, 4 / L, Re, F, Whole>(c, terms, off + m, hi, negate, out + m, Re ? re + m : nullptr, count);
    }
    k = e;
  }
}

// The columns on the outer lattice of the points x[k] of a row at Im z = y
// (ya2 = y^2), L at a time, into node[k] (-1 off the lattice: inside |z| = 2,
// where Near, or beyond its edges) and their real offsets from them into
// off[k]; whether any of them lies off the lattice into any_off (the
// caller finds where from the nodes, only then). Returns the first point of
// those left over (fewer than L).
template <int L, bool Near>
[[gnu::always_inline]] inline std::size_t outer_columns(const double* x, std::size_t n, double ya2, int* node,
                                                        double* off, bool& any_off) {
  using vec = typename lanes<L>::type;
  using mask = typename lanes<L>::mask;
  using index = typename lanes<L>::index;
  mask all_on = mask{} - 1;  // (all bits set)
  std::size_t k = 0;
  for (; k + L <= n; k += L) {
    vec xk;
    std::memcpy(&xk, &x[k], sizeof xk);
    mask on_outer = (xk > outer_left) & (xk < outer_right);
    if constexpr (Near) on_outer &= xk * xk + ya2 >= inner_radius2;
    // -1 in the lanes off the lattice (whose x is not converted: no overflow).
    const vec at = (xk - outer_grid.x_min) * outer_grid.per_unit() + 0.5;
    index i;
    vec o;
    if constexpr (L == 4) {
      // (the column rounded down as a double, the same as the integer: at is
      // positive on the lattice; no conversion back)
      vec col;
      round_down(col, on_outer ? at : vec{} - 1.0);
      i = __builtin_convertvector(col, index);
      o = xk - (outer_grid.x_min + col * outer_grid.step);
    } else {
      i = __builtin_convertvector(on_outer ? at : vec{} - 1.0, index);
      o = xk - (outer_grid.x_min + __builtin_convertvector(i, vec) * outer_grid.step);
    }
    std::memcpy(&node[k], &i, sizeof i);
    std::memcpy(&off[k], &o, sizeof o);
    all_on &= on_outer;
  }
  any_off = false;
  for (int l = 0; l < L; ++l) any_off |= all_on[l] == 0;
  return k;
}

// Whether any of the 16 nodes from p on is negative.
inline bool any_negative16(const int* p) {
  const __m128i* f = reinterpret_cast<const __m128i*>(p);
  const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(f), _mm_loadu_si128(f + 1)),
                                   _mm_or_si128(_mm_loadu_si128(f + 2), _mm_loadu_si128(f + 3)));
  return _mm_movemask_ps(_mm_castsi128_ps(any)) != 0;
}

// The first k < n with node[k] < 0 (there is one).
inline std::size_t first_negative(const int* node, std::size_t n) {
  std::size_t k = 0;
  for (; k + 16 <= n; k += 16)
    if (any_negative16(node + k)) break;
  while (node[k] >= 0) ++k;
  return k;
}

// The last k in [a, n) with node[k] < 0 (node[a] < 0).
inline std::size_t last_negative(const int* node, std::size_t a, std::size_t n) {
  std::size_t k = n;
  for (; k >= a + 16; k -= 16)
    if (any_negative16(node + k - 16)) break;
  while (node[k - 1] >= 0) --k;
  return k - 1;
}

// The nodes of the points of a row and their offsets.
std::vector<int> row_node;
std::vector<double> row_off;

// Im e^z E1(z) at z_j = (x[j], y), the points of one row, into out[j]: each
// what expi_e1 gives to the bit. Points that follow each other at one node of
// a lattice are summed together, in vectors of L lanes; the outer lattice's
// first (in whole vectors), then the points off the lattices, then those
// inside |z| = 2. With Re, the real parts into re[j]. out and re have room for
// 8 past the points.
template <int L, bool Re, bool F>
[[gnu::always_inline]] inline void im_row(std::span<const double> x, double y, std::span<double> out, double* re) {
  const std::size_t n = x.size();
  const bool lower = std::signbit(y);
  const double ya = lower ? -y : y;
  const bool on_lattice_rows = ya > 0.0 && ya < outer_grid.top();  // the axis takes the point form
  row_node.resize(n + 16);
  row_off.resize(n + 8);
  int* node = row_node.data();
  double* off = row_off.data();
  constexpr int inner = -2;  // a point of the inner lattice
  std::size_t inner_first = n, inner_last = 0;  // the points inside |z| = 2 lie between
  // First the points on the outer lattice (their nodes; the offsets of the
  // others are not used), with no branch; then the others one by one (they
  // lie from others_first to before others_end).
  std::size_t others_first = n, others_end = 0;
  if (on_lattice_rows) {
    // L points at a time in vectors, the rest one by one: lane by lane the
    // same operations.
    const double ya2 = ya * ya;
    bool any_off;
    // (a row at Im z >= 2 lies outside |z| = 2 throughout)
    const std::size_t tail = ya2 >= inner_radius2 ? outer_columns<L, false>(x.data(), n, ya2, node, off, any_off)
                                                  : outer_columns<L, true>(x.data(), n, ya2, node, off, any_off);
    if (any_off) {
      // The first and the last point off the outer lattice (node -1) among
      // those: searched from either end, sixteen nodes at a time.
      others_first = first_negative(node, tail);
      others_end = last_negative(node, others_first, tail) + 1;
    }
    for (std::size_t k = tail; k < n; ++k) {
      const double xk = x[k];
      const bool on_outer = xk * xk + ya2 >= inner_radius2 && xk > outer_left && xk < outer_right;
      const double xc = std::min(std::max(xk, outer_left), outer_right);
      const int i = static_cast<int>((xc - outer_grid.x_min) * outer_grid.per_unit() + 0.5);
      node[k] = on_outer ? i : -1;
      off[k] = xk - (outer_grid.x_min + i * outer_grid.step);
      if (!on_outer) {
        others_first = std::min(others_first, k);
        others_end = k + 1;
      }
    }
  } else {
    std::fill(node, node + n, -1);
    others_first = 0;
    others_end = n;
  }
  const int j_outer = static_cast<int>(ya * outer_grid.yunit + 0.5);
  sum_node_runs<L, outer_grid, Re, F, true>(outer_lattice(), j_outer, ya - j_outer * outer_grid.ystep, lower, 0, n, node,
                                   off, out.data(), re);
  for (std::size_t k = others_first; k < others_end; ++k) {
    if (node[k] >= 0) continue;
    const double xk = x[k];
    if (xk == 0.0 && ya == 0.0) {
      out[k] = 0.0;
      if constexpr (Re) re[k] = 1.0e300;
      continue;
    }
    const double r2 = xk * xk + ya * ya;
    if (on_lattice_rows && r2 < inner_radius2 && r2 >= series_radius2) {
      node[k] = inner;
      inner_first = std::min(inner_first, k);
      inner_last = k;
      continue;
    }
    const cplx v = expi_e1_upper(xk, ya);
    out[k] = lower ? -v.imag() : v.imag();
    if constexpr (Re) re[k] = v.real();
  }
  if (inner_first == n) return;
  for (std::size_t k = inner_first; k <= inner_last; ++k) {
    if (node[k] != inner) {
      node[k] = -1;
      continue;
    }
    const int i = static_cast<int>((x[k] - inner_grid.x_min) * inner_grid.per_unit() + 0.5);
    node[k] = i;
    off[k] = x[k] - (inner_grid.x_min + i * inner_grid.step);
  }
  const int j_inner = static_cast<int>(ya * inner_grid.yunit + 0.5);
  sum_node_runs<L, inner_grid, Re, F, false>(inner_lattice(), j_inner, ya - j_inner * inner_grid.ystep, lower, inner_first,
                                   inner_last + 1, node, off, out.data(), re);
}

// The rows in 256-bit vectors where the processor has them, else in SSE2's
// two lanes; the multiply-adds fused by the processor where it has them,
// else by std::fma (the same operations either way, each rounded once).
template <bool Re>
[[gnu::target("avx,fma")]] void row_avx_fma(std::span<const double> x, double y, std::span<double> im, double* re) {
  im_row<4, Re, true>(x, y, im, re);
}
template <bool Re>
[[gnu::target("avx")]] void row_avx(std::span<const double> x, double y, std::span<double> im, double* re) {
  im_row<4, Re, false>(x, y, im, re);
}
template <bool Re>
[[gnu::target("fma")]] void row_sse2_fma(std::span<const double> x, double y, std::span<double> im, double* re) {
  im_row<2, Re, true>(x, y, im, re);
}
template <bool Re>
void row_sse2(std::span<const double> x, double y, std::span<double> im, double* re) {
  im_row<2, Re, false>(x, y, im, re);
}

template <bool Re>
void any_row(std::span<const double> x, double y, std::span<double> im, double* re) {
  if (detail::rows_in_avx)
    detail::sums_in_fma ? row_avx_fma<Re>(x, y, im, re) : row_avx<Re>(x, y, im, re);
  else
    detail::sums_in_fma ? row_sse2_fma<Re>(x, y, im, re) : row_sse2<Re>(x, y, im, re);
}

// (out has room for 8 past the points of x)
void expi_e1_im_row(std::span<const double> x, double y, std::span<double> out) { any_row<false>(x, y, out, nullptr); }

// The real and imaginary parts of the row (as many as x).
std::vector<double> row_re, row_imag;

// The points' distances of one peak in double precision, and rows of
// Im e^z E1 over them (with room for 8 past the points).
std::vector<double> row_x;
std::array<std::vector<double>, 4> row_im;

}  // namespace

namespace {

// Both parts of the row of e^z E1 at (x[j], y): the imaginary ones into im,
// the real ones into re (as many as x, and room for 8 past them).
void row_parts(std::span<const double> x, double y, std::vector<double>& im, std::vector<double>& re) {
  im.resize(x.size() + 8);
  re.resize(x.size() + 8);
  any_row<true>(x, y, im, re.data());
}

}  // namespace

void expi_e1_row(std::span<const double> x, double y, std::span<cplx> out) {
  row_parts(x, y, row_imag, row_re);
  for (std::size_t k = 0; k < x.size(); ++k) out[k] = cplx(row_re[k], row_imag[k]);
}


namespace {
[[gnu::target("avx2")]] std::size_t exp_shapes_avx2(std::span<const double> x, std::span<double> e) {
  std::size_t j = 0;
  for (; j + 4 <= x.size(); j += 4) avx2_lanes::store(&e[j], avx2_lanes::exp_lanes(_mm256_loadu_pd(&x[j])));
  return j;
}
}  // namespace

void detail::exp_shapes(std::span<const double> x, std::span<double> e) {
  std::size_t j = rows_in_avx && avx2_here() ? exp_shapes_avx2(x, e) : 0;
  for (; j + 1 < x.size(); j += 2) {
    const v2 v = exp_lanes(v2{x[j], x[j + 1]});
    e[j] = v[0];
    e[j + 1] = v[1];
  }
  if (j < x.size()) e[j] = exp_one(x[j]);
}

void tof_jorgensen(float dt, float alfa, float beta, float sigma2, float& value,
                   deriv_tof_type* deriv) {
  const jorgensen_gauss g = jorgensen_core(dt, alfa, beta, sigma2, deriv != nullptr);
  value = static_cast<float>(g.omega);
  if (!deriv) return;
  if (g.omega <= 1.0e-30) {
    deriv->alfa = deriv->beta = deriv->dt = deriv->sigma = deriv->gamma = 0.0f;
    return;
  }
  deriv->alfa = static_cast<float>(g.d_alfa);
  deriv->beta = static_cast<float>(g.d_beta);
  deriv->dt = static_cast<float>(g.d_dt);
  deriv->sigma = static_cast<float>(g.d_sig);
  deriv->gamma = static_cast<float>(2.0 * g.d_sig * std::sqrt(fwhm_to_var * static_cast<double>(sigma2)));
}

namespace {
void jorgensen_vondreele(float dt_f, float alfa_f, float beta_f, float gamma_f, float eta_f, const cplx* given,
                         const exp_erfc_term* gauss, float& value, deriv_tof_type* deriv);
}  // namespace

void tof_jorgensen_vondreele(float dt_f, float alfa_f, float beta_f, float gamma_f, float eta_f,
                             float& value, deriv_tof_type* deriv) {
  jorgensen_vondreele(dt_f, alfa_f, beta_f, gamma_f, eta_f, nullptr, nullptr, value, deriv);
}

void tof_jorgensen_vondreele(float dt_f, float alfa_f, float beta_f, float gamma_f, float eta_f, cplx fp, cplx fq,
                             float& value, deriv_tof_type* deriv) {
  const cplx given[2] = {fp, fq};
  jorgensen_vondreele(dt_f, alfa_f, beta_f, gamma_f, eta_f, given, nullptr, value, deriv);
}

void tof_jorgensen_vondreele(float dt_f, float alfa_f, float beta_f, float gamma_f, float eta_f,
                             const jvd_point_terms& t, float& value, deriv_tof_type* deriv) {
  const cplx given[2] = {t.fp, t.fq};
  const exp_erfc_term gauss[2] = {{t.tu, t.dtu}, {t.tv, t.dtv}};
  jorgensen_vondreele(dt_f, alfa_f, beta_f, gamma_f, eta_f, given, gauss, value, deriv);
}

namespace {
// The point form; given, when not null, holds e^z E1 at p and q, gauss the
// two terms of the Gaussian part.
void jorgensen_vondreele(float dt_f, float alfa_f, float beta_f, float gamma_f, float eta_f, const cplx* given,
                         const exp_erfc_term* gauss, float& value, deriv_tof_type* deriv) {
  const double dt = dt_f, alfa = alfa_f, beta = beta_f, h = gamma_f, eta = eta_f;
  const double sig2 = h * h * fwhm_to_var;
  const bool derivs = deriv != nullptr;
  jorgensen_gauss g = jorgensen_core(dt, alfa, beta, sig2, derivs, gauss);
  double d_h_g = g.d_sig * 2.0 * h * fwhm_to_var;
  if (derivs && g.omega <= 1.0e-30) g.d_alfa = g.d_beta = g.d_dt = d_h_g = 0.0;

  if (!tof_lorentzian_on) {
    value = static_cast<float>(g.omega);
    if (!derivs) return;
    deriv->alfa = static_cast<float>(g.d_alfa);
    deriv->beta = static_cast<float>(g.d_beta);
    deriv->dt = static_cast<float>(g.d_dt);
    deriv->gamma = static_cast<float>(d_h_g);
    deriv->sigma = static_cast<float>(d_h_g / (fwhm_to_var2 * h));
    deriv->eta = 0.0f;
    return;
  }

  const double apb = alfa + beta;
  const double nn = alfa * beta / (2.0 * apb);
  const cplx p(alfa * dt, 0.5 * alfa * h), q(-beta * dt, 0.5 * beta * h);
  cplx fp, fq;
  if (given) {
    fp = given[0];
    fq = given[1];
  } else {
    detail::expi_e1_pair(p, q, fp, fq);
  }
  const double im_sum = fp.imag() + fq.imag();
  const double omega_l = -two_over_pi * nn * im_sum;
  value = static_cast<float>((1.0 - eta) * g.omega + eta * omega_l);
  if (!derivs) return;

  // d(e^p E1(p))/dp = e^p E1(p) - 1/p; the 1/p parts cancel in every
  // derivative of this shape.
  const double apb2 = 2.0 * apb * apb;
  const double l_alfa = beta * beta / apb2 * (-two_over_pi * im_sum) -
                        two_over_pi * nn * (fp * cplx(dt, 0.5 * h)).imag();
  const double l_beta = alfa * alfa / apb2 * (-two_over_pi * im_sum) -
                        two_over_pi * nn * (fq * cplx(-dt, 0.5 * h)).imag();
  const double l_dt = -two_over_pi * nn * (alfa * fp.imag() - beta * fq.imag());
  const double l_h = -two_over_pi * nn * 0.5 * (alfa * fp.real() + beta * fq.real());

  const double ge = 1.0 - eta;
  const double d_h = ge * d_h_g + eta * l_h;
  deriv->alfa = static_cast<float>(ge * g.d_alfa + eta * l_alfa);
  deriv->beta = static_cast<float>(ge * g.d_beta + eta * l_beta);
  deriv->dt = static_cast<float>(ge * g.d_dt + eta * l_dt);
  deriv->gamma = static_cast<float>(d_h);
  deriv->sigma = static_cast<float>(d_h / (fwhm_to_var2 * h));
  deriv->eta = static_cast<float>(omega_l - g.omega);
}
}  // namespace

// The constants of a Carpenter-type peak (moderator pulse: fast and slow decay,
// the slowing-down switch r of the wavelength): the four exponential rates a,
// their differences from beta, the mixing coefficients c and the scale.
namespace {
struct carpenter_terms {
  static constexpr double eps = 0.05;
  double sig2, s, lam2, r, den4, kfac;
  double a[4], am[4], c[4];
  carpenter_terms(float alfa_f, float beta_f, float gamma_f, float kappa_f, float f_f, float d_f) {
    const double alfa = alfa_f, beta = beta_f, h = gamma_f, kappa = kappa_f;
    const double lambda = static_cast<double>(f_f) * d_f;
    sig2 = h * h * fwhm_to_var;
    s = std::sqrt(2.0 * sig2);
    lam2 = lambda * lambda;
    r = std::exp(-81.799 / (kappa * lam2));
    a[0] = 0.95 * alfa;
    a[1] = 1.05 * alfa;
    a[2] = alfa;
    a[3] = beta;
    am[0] = a[0] - beta;
    am[1] = a[1] - beta;
    am[2] = alfa - beta;
    am[3] = 0.0;
    c[0] = 1.0 - r * a[0] / am[0];
    c[1] = 1.0 - r * a[1] / am[1];
    c[2] = -2.0 * (1.0 - r * alfa / am[2]);
    den4 = am[0] * am[2] * am[1];
    c[3] = 2.0 * r * alfa * alfa * beta * eps * eps / den4;
    kfac = alfa * 0.25 * 0.9975 * 20.0 * 20.0;
  }
};
}  // namespace

void tof_carpenter(float dt_f, float d_f, float alfa_f, float beta_f, float gamma_f, float eta_f,
                   float kappa_f, float f_f, float& value, deriv_tof_type* deriv) {
  const double dt = dt_f, alfa = alfa_f, beta = beta_f, h = gamma_f, eta = eta_f, kappa = kappa_f;
  const carpenter_terms k(alfa_f, beta_f, gamma_f, kappa_f, f_f, d_f);
  const double sig2 = k.sig2, s = k.s, lam2 = k.lam2, r = k.r, den4 = k.den4, kfac = k.kfac;
  constexpr double eps = carpenter_terms::eps;
  const double(&a)[4] = k.a;
  const double(&am)[4] = k.am;
  const double(&c)[4] = k.c;

  const bool derivs = deriv != nullptr;
  exp_erfc_term t[4];
  double omega_g = 0.0;
  for (int i = 0; i < 4; ++i) {
    const double u = 0.5 * a[i] * (a[i] * sig2 - 2.0 * dt);
    const double y = (a[i] * sig2 - dt) / s;
    t[i] = exp_erfc_asym(u, y, derivs);
    omega_g += c[i] * t[i].val;
  }
  double omega_l = 0.0;
  cplx fz[4];
  if (tof_lorentzian_on) {
    for (int i = 0; i < 4; i += 2)
      detail::expi_e1_pair(cplx(-a[i] * dt, 0.5 * a[i] * h), cplx(-a[i + 1] * dt, 0.5 * a[i + 1] * h), fz[i], fz[i + 1]);
    for (int i = 0; i < 4; ++i) omega_l += c[i] * (-two_over_pi) * fz[i].imag();
  }
  const double mix = tof_lorentzian_on ? (1.0 - eta) * omega_g + eta * omega_l : omega_g;
  value = static_cast<float>(kfac * mix);
  if (!derivs) return;

  // Derivatives of the coefficients.
  double dc_da[4], dc_db[4], dc_dr[4];
  dc_da[0] = 0.95 * r * beta / (am[0] * am[0]);
  dc_da[1] = 1.05 * r * beta / (am[1] * am[1]);
  dc_da[2] = -2.0 * r * beta / (am[2] * am[2]);
  dc_da[3] = c[3] * (2.0 / alfa - 0.95 / am[0] - 1.0 / am[2] - 1.05 / am[1]);
  dc_db[0] = -r * a[0] / (am[0] * am[0]);
  dc_db[1] = -r * a[1] / (am[1] * am[1]);
  dc_db[2] = 2.0 * r * alfa / (am[2] * am[2]);
  dc_db[3] = 2.0 * r * alfa * alfa * eps * eps / den4 + c[3] * (1.0 / am[0] + 1.0 / am[2] + 1.0 / am[1]);
  dc_dr[0] = -a[0] / am[0];
  dc_dr[1] = -a[1] / am[1];
  dc_dr[2] = 2.0 * alfa / am[2];
  dc_dr[3] = 2.0 * alfa * alfa * beta * eps * eps / den4;
  const double dr_dk = r * 81.799 / (kappa * kappa * lam2);
  const double da_dalfa[4] = {0.95, 1.05, 1.0, 0.0};
  const double da_dbeta[4] = {0.0, 0.0, 0.0, 1.0};

  // Gaussian part.
  double g_alfa = 0.0, g_beta = 0.0, g_dt = 0.0, g_h = 0.0, g_k = 0.0;
  if (omega_g > 1.0e-35) {
    for (int i = 0; i < 4; ++i) {
      const double y = (a[i] * sig2 - dt) / s;
      const double dt_da = (a[i] * sig2 - dt) * t[i].val + t[i].dval * sig2 / s;
      const double dt_ddt = -a[i] * t[i].val - t[i].dval / s;
      const double dt_dsig = 0.5 * a[i] * a[i] * t[i].val + t[i].dval * (a[i] / s - y / (2.0 * sig2));
      g_alfa += dc_da[i] * t[i].val + c[i] * da_dalfa[i] * dt_da;
      g_beta += dc_db[i] * t[i].val + c[i] * da_dbeta[i] * dt_da;
      g_dt += c[i] * dt_ddt;
      g_h += c[i] * dt_dsig;
      g_k += dc_dr[i] * dr_dk * t[i].val;
    }
    g_h *= 2.0 * h * fwhm_to_var;
  }

  double d_alfa = g_alfa, d_beta = g_beta, d_dt = g_dt, d_h = g_h, d_k = g_k, d_eta = 0.0;
  if (tof_lorentzian_on) {
    // Lorentzian part: d(e^p E1(p))/dp = e^p E1(p) - 1/p, with
    // p = -a dt + i a h/2.
    double l_alfa = 0.0, l_beta = 0.0, l_dt = 0.0, l_h = 0.0, l_k = 0.0;
    for (int i = 0; i < 4; ++i) {
      const cplx pz(-a[i] * dt, 0.5 * a[i] * h);
      const cplx fprime = fz[i] - 1.0 / pz;
      const double g = -two_over_pi * fz[i].imag();
      const double dg_da = -two_over_pi * (fprime * cplx(-dt, 0.5 * h)).imag();
      const double dg_ddt = -two_over_pi * (fprime * (-a[i])).imag();
      const double dg_dh = -two_over_pi * 0.5 * a[i] * fprime.real();
      l_alfa += dc_da[i] * g + c[i] * da_dalfa[i] * dg_da;
      l_beta += dc_db[i] * g + c[i] * da_dbeta[i] * dg_da;
      l_dt += c[i] * dg_ddt;
      l_h += c[i] * dg_dh;
      l_k += dc_dr[i] * dr_dk * g;
    }
    const double ge = 1.0 - eta;
    d_alfa = ge * g_alfa + eta * l_alfa;
    d_beta = ge * g_beta + eta * l_beta;
    d_dt = ge * g_dt + eta * l_dt;
    d_h = ge * g_h + eta * l_h;
    d_k = ge * g_k + eta * l_k;
    d_eta = kfac * (omega_l - omega_g);
  }
  deriv->alfa = static_cast<float>(kfac * d_alfa + kfac * mix / alfa);
  deriv->beta = static_cast<float>(kfac * d_beta);
  deriv->dt = static_cast<float>(kfac * d_dt);
  deriv->gamma = static_cast<float>(kfac * d_h);
  deriv->sigma = static_cast<float>(kfac * d_h / (fwhm_to_var2 * h));
  deriv->eta = static_cast<float>(d_eta);
  deriv->kappa = static_cast<float>(kfac * d_k);
}

namespace {

// e^u erfc(y) of exp_erfc_asym over the points of a peak, in AVX2's four
// lanes where the processor has them, else in SSE2's two (each value the
// same to the bit).
[[gnu::target("avx2")]] void exp_erfc_row_avx2(std::span<const float> dt, double h, double c, double sg, double s,
                                               double* out) {
  avx2_lanes::exp_erfc_row(dt, h, c, sg, s, out);
}

void exp_erfc_row(std::span<const float> dt, double h, double c, double sg, double s, std::vector<double>& out) {
  out.resize(dt.size());
  if (detail::rows_in_avx && avx2_here())
    exp_erfc_row_avx2(dt, h, c, sg, s, out.data());
  else
    sse2_lanes::exp_erfc_row(dt, h, c, sg, s, out.data());
}

// The two Gaussian terms of a Jorgensen shape (exp_erfc_pair_row), the same
// in either width.
[[gnu::target("avx2")]] void exp_erfc_pair_row_avx2(std::span<const float> dt, double ha, double ca, double hb,
                                                    double cb, double s, double* a, double* b) {
  avx2_lanes::exp_erfc_pair_row(dt, ha, ca, hb, cb, s, a, b);
}

void exp_erfc_pair_row(std::span<const float> dt, double ha, double ca, double hb, double cb, double s,
                       std::vector<double>& a, std::vector<double>& b) {
  a.resize(dt.size());
  b.resize(dt.size());
  if (detail::rows_in_avx && avx2_here())
    exp_erfc_pair_row_avx2(dt, ha, ca, hb, cb, s, a.data(), b.data());
  else
    sse2_lanes::exp_erfc_pair_row(dt, ha, ca, hb, cb, s, a.data(), b.data());
}

// The Gaussian terms of one peak, row by row.
std::array<std::vector<double>, 4> row_gauss;

[[gnu::target("avx2")]] void exp_erfc_row_d_avx2(std::span<const float> dt, double h, double c, double sg, double s,
                                                 double* val, double* dval) {
  avx2_lanes::exp_erfc_row_d(dt, h, c, sg, s, val, dval);
}

void exp_erfc_row_d(std::span<const float> dt, double h, double c, double sg, double s, double* val, double* dval) {
  if (detail::rows_in_avx && avx2_here())
    exp_erfc_row_d_avx2(dt, h, c, sg, s, val, dval);
  else
    sse2_lanes::exp_erfc_row_d(dt, h, c, sg, s, val, dval);
}

// Both parts of the rows at p and q of one peak.
std::vector<double> re_p, im_p, re_q, im_q;

void scale_row(std::span<const float> dt, double f, double* x);

}  // namespace

void tof_jorgensen_vondreele_terms(std::span<const float> dt_f, float alfa_f, float beta_f, float gamma_f,
                                   std::span<jvd_point_terms> out) {
  const double alfa = alfa_f, beta = beta_f, h = gamma_f;
  const double sig2 = h * h * fwhm_to_var;
  const double s = std::sqrt(2.0 * sig2);
  const std::size_t n = dt_f.size();
  for (auto& r : row_gauss) r.resize(n);
  exp_erfc_row_d(dt_f, 0.5 * alfa, alfa * sig2, 1.0, s, row_gauss[0].data(), row_gauss[1].data());
  exp_erfc_row_d(dt_f, 0.5 * beta, beta * sig2, -1.0, s, row_gauss[2].data(), row_gauss[3].data());
  if (!tof_lorentzian_on) {
    for (std::size_t j = 0; j < n; ++j)
      out[j] = {row_gauss[0][j], row_gauss[1][j], row_gauss[2][j], row_gauss[3][j], cplx(), cplx()};
    return;
  }
  row_x.resize(n);
  scale_row(dt_f, alfa, row_x.data());
  row_parts(row_x, 0.5 * alfa * h, im_p, re_p);
  scale_row(dt_f, -beta, row_x.data());
  row_parts(row_x, 0.5 * beta * h, im_q, re_q);
  for (std::size_t j = 0; j < n; ++j)
    out[j] = {row_gauss[0][j], row_gauss[1][j], row_gauss[2][j], row_gauss[3][j], cplx(re_p[j], im_p[j]),
              cplx(re_q[j], im_q[j])};
}

namespace {

// x[j] = f dt[j] (in double), and the values of a Jorgensen-Von Dreele peak
// from its rows, value[j] = ge nn (tu[j] + tv[j]) + eta (l_factor (im0[j] +
// im1[j])), L points at a time in vectors, then one by one: lane by lane the
// same operations.
template <int L>
struct value_lanes;
template <>
struct value_lanes<2> {
  using d = double __attribute__((vector_size(16)));
  using f = float __attribute__((vector_size(8)));
};
template <>
struct value_lanes<4> {
  using d = double __attribute__((vector_size(32)));
  using f = float __attribute__((vector_size(16)));
};

template <int L>
[[gnu::always_inline]] inline void scale_row_lanes(std::span<const float> dt, double f, double* x) {
  using vd = typename value_lanes<L>::d;
  using vf = typename value_lanes<L>::f;
  const std::size_t n = dt.size();
  std::size_t j = 0;
  for (; j + L <= n; j += L) {
    vf t;
    std::memcpy(&t, &dt[j], sizeof t);
    const vd v = f * __builtin_convertvector(t, vd);
    std::memcpy(&x[j], &v, sizeof v);
  }
  for (; j < n; ++j) x[j] = f * static_cast<double>(dt[j]);
}

template <int L>
[[gnu::always_inline]] inline void mix_row_lanes(const double* tu, const double* tv, const double* im0,
                                                 const double* im1, double nn, double ge, double eta,
                                                 double l_factor, std::span<float> value) {
  using vd = typename value_lanes<L>::d;
  using vf = typename value_lanes<L>::f;
  const std::size_t n = value.size();
  std::size_t j = 0;
  for (; j + L <= n; j += L) {
    vd a, b, c, e;
    std::memcpy(&a, &tu[j], sizeof a);
    std::memcpy(&b, &tv[j], sizeof b);
    std::memcpy(&c, &im0[j], sizeof c);
    std::memcpy(&e, &im1[j], sizeof e);
    const vd omega_g = nn * (a + b);
    const vd im_sum = c + e;
    const vf v = __builtin_convertvector(ge * omega_g + eta * (l_factor * im_sum), vf);
    std::memcpy(&value[j], &v, sizeof v);
  }
  for (; j < n; ++j) {
    const double omega_g = nn * (tu[j] + tv[j]);
    const double im_sum = im0[j] + im1[j];
    value[j] = static_cast<float>(ge * omega_g + eta * (l_factor * im_sum));
  }
}

[[gnu::target("avx")]] void scale_row_avx(std::span<const float> dt, double f, double* x) {
  scale_row_lanes<4>(dt, f, x);
}
[[gnu::target("avx")]] void mix_row_avx(const double* tu, const double* tv, const double* im0, const double* im1,
                                        double nn, double ge, double eta, double l_factor, std::span<float> value) {
  mix_row_lanes<4>(tu, tv, im0, im1, nn, ge, eta, l_factor, value);
}

void scale_row(std::span<const float> dt, double f, double* x) {
  if (detail::rows_in_avx)
    scale_row_avx(dt, f, x);
  else
    scale_row_lanes<2>(dt, f, x);
}

void mix_row(const double* tu, const double* tv, const double* im0, const double* im1, double nn, double ge,
             double eta, double l_factor, std::span<float> value) {
  if (detail::rows_in_avx)
    mix_row_avx(tu, tv, im0, im1, nn, ge, eta, l_factor, value);
  else
    mix_row_lanes<2>(tu, tv, im0, im1, nn, ge, eta, l_factor, value);
}

}  // namespace

// The values alone, peak by peak: what the point forms compute from the
// peak's constants is formed once, in the same operations, and each point
// takes the rest of the point form's steps in its order.
namespace {
// The two Gaussian terms of a Jorgensen-Von Dreele peak at dt[j], into
// row_gauss[0] and [1].
void jorgensen_gauss_pair(std::span<const float> dt_f, double alfa, double beta, double h) {
  const double sig2 = h * h * fwhm_to_var;
  const double s = std::sqrt(2.0 * sig2);
  exp_erfc_pair_row(dt_f, 0.5 * alfa, alfa * sig2, 0.5 * beta, beta * sig2, s, row_gauss[0], row_gauss[1]);
}
}  // namespace

void tof_jorgensen_vondreele_values(std::span<const float> dt_f, float alfa_f, float beta_f, float gamma_f,
                                    float eta_f, std::span<float> value) {
  const double alfa = alfa_f, beta = beta_f, h = gamma_f, eta = eta_f;
  const double apb = alfa + beta;
  const double nn = alfa * beta / (2.0 * apb);
  const std::size_t n = dt_f.size();
  jorgensen_gauss_pair(dt_f, alfa, beta, h);
  const std::vector<double>&tu = row_gauss[0], &tv = row_gauss[1];
  if (!tof_lorentzian_on) {
    for (std::size_t j = 0; j < n; ++j) value[j] = static_cast<float>(nn * (tu[j] + tv[j]));
    return;
  }
  const double ge = 1.0 - eta, l_factor = -two_over_pi * nn;
  row_x.resize(n);
  for (auto& r : row_im) r.resize(n + 8);
  scale_row(dt_f, alfa, row_x.data());
  expi_e1_im_row(row_x, 0.5 * alfa * h, row_im[0]);
  scale_row(dt_f, -beta, row_x.data());
  expi_e1_im_row(row_x, 0.5 * beta * h, row_im[1]);
  mix_row(tu.data(), tv.data(), row_im[0].data(), row_im[1].data(), nn, ge, eta, l_factor, value);
}

void detail::jorgensen_gauss_sums(std::span<const float> dt_f, float alfa_f, float beta_f, float gamma_f,
                                  std::span<double> sum) {
  jorgensen_gauss_pair(dt_f, alfa_f, beta_f, gamma_f);
  const std::vector<double>&tu = row_gauss[0], &tv = row_gauss[1];
  for (std::size_t j = 0; j < dt_f.size(); ++j) sum[j] = tu[j] + tv[j];
}

void tof_carpenter_values(std::span<const float> dt_f, float d_f, float alfa_f, float beta_f, float gamma_f,
                          float eta_f, float kappa_f, float f_f, std::span<float> value) {
  const double h = gamma_f, eta = eta_f;
  const carpenter_terms k(alfa_f, beta_f, gamma_f, kappa_f, f_f, d_f);
  const double sig2 = k.sig2, s = k.s, kfac = k.kfac;
  const double(&a)[4] = k.a;
  const double(&c)[4] = k.c;
  double a_sig2[4], half_a[4], l_factor[4], im_part[4];
  for (int i = 0; i < 4; ++i) {
    a_sig2[i] = a[i] * sig2;
    half_a[i] = 0.5 * a[i];
    l_factor[i] = c[i] * (-two_over_pi);
    im_part[i] = 0.5 * a[i] * h;
  }
  const bool lorentz = tof_lorentzian_on;
  const double ge = 1.0 - eta;
  const std::size_t n = dt_f.size();
  if (lorentz) {
    row_x.resize(n);
    for (int i = 0; i < 4; ++i) {
      auto& r = row_im[static_cast<std::size_t>(i)];
      r.resize(n + 8);
      for (std::size_t j = 0; j < n; ++j) row_x[j] = -a[i] * static_cast<double>(dt_f[j]);
      expi_e1_im_row(row_x, im_part[i], r);
    }
  }
  for (int i = 0; i < 4; ++i) exp_erfc_row(dt_f, half_a[i], a_sig2[i], -1.0, s, row_gauss[static_cast<std::size_t>(i)]);
  for (std::size_t j = 0; j < n; ++j) {
    double omega_g = 0.0;
    for (int i = 0; i < 4; ++i) omega_g += c[i] * row_gauss[static_cast<std::size_t>(i)][j];
    if (!lorentz) {
      value[j] = static_cast<float>(kfac * omega_g);
      continue;
    }
    double omega_l = 0.0;
    for (int i = 0; i < 4; ++i) omega_l += l_factor[i] * row_im[static_cast<std::size_t>(i)][j];
    value[j] = static_cast<float>(kfac * (ge * omega_g + eta * omega_l));
  }
}

}  // namespace tof_profiles
