// random_gener: random deviates of the common distributions.
#include "TSLB_random.h"

#include "fortio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace random_gener {

// Produces random deviates from a single Mersenne Twister that seeds itself at the first draw and
// is reached through uniform_draw. Generators with a costly set-up keep it in file-level records,
// refilled when first is true and reused otherwise, so first must be true whenever a parameter
// changes; random_t notices a change by itself. Many routines clear err_random on entry and set it
// with a message for bad arguments, so it should be read right after the call. Engine, kept
// set-ups and error flag are shared without locking, so concurrent calls need outside
// synchronisation.
bool err_random = false;
std::string err_random_mess(150, ' ');

namespace {

constexpr float zero = 0.0f, half = 0.5f, one = 1.0f, two = 2.0f;
constexpr float vsmall = std::numeric_limits<float>::min();  // "tiny"
constexpr float vlarge = std::numeric_limits<float>::max();  // "huge"

// As many characters are replaced as are put in, so the message stays 150 characters wide, padded
// with blanks, for texts up to that length.
void set_error(const char* text) {
  err_random = true;
  err_random_mess.assign(150, ' ');
  err_random_mess.replace(0, std::char_traits<char>::length(text), text);
}

// Conversion of a real count to a 32-bit integer that stays defined for any
// input: truncation toward zero, clamped to the integer range, NaN gives 0.
int32_t trunc_to_int(double v) {
  // NaN is the only value that differs from itself. This and the two range tests come before the
  // cast, which is undefined for a value the integer type cannot hold.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
// Nearest integer, halves away from zero, clamped as above.
int32_t nint(double v) { return trunc_to_int(v >= 0.0 ? v + 0.5 : v - 0.5); }

// ---------------------------------------------------------------------------
// Uniform source
constexpr int32_t seed_length = 8;

// Couples the engine with a flag telling whether it has been seeded, either from the system's
// random device or by uniform_put_seed.
struct uniform_source {
  std::mt19937 engine;
  bool seeded = false;
  // Does nothing once seeded, so a seed set by the caller before the first draw is not
  // overwritten.
  void ensure_seeded() {
    if (seeded) return;
    std::random_device rd;
    std::array<uint32_t, seed_length> s{};
    for (auto& v : s) v = rd();
    std::seed_seq seq(s.begin(), s.end());
    engine.seed(seq);
    seeded = true;
  }
};
// The source is a function-local static, built at its first use, so a draw made while other
// globals are being initialised still finds a constructed engine.
uniform_source& source() {
  static uniform_source src;
  return src;
}

// A uniform in (0, 1): the draws whose logarithm is taken never see 0.
float positive_draw() {
  // The smallest value returned is 2^-24, so minus its logarithm is at most about 16.64.
  float u;
  do u = uniform_draw(); while (u <= zero);
  return u;
}

// Kept set-up values, one set per generator.
struct {
  // Set-up for shapes above 1: b is the shape less 1, h the scale of the trial step.
  float b = 0, h = 0;
} gamma1_state;
struct {
  // Set-up for shapes below 1: p is where the envelope changes form, uf the bound under which the
  // result is 0, d the constant a ln a.
  float a = 0, p = 0, c = 0, uf = 0, vr = 0, d = 0;
} gamma2_state;
struct {
  double alpha = 0, beta = 0, gamma = 0;
} beta_state;
struct {
  // Holds the degrees of freedom the other values belong to; the initial 0 matches no valid m, so
  // the first call always does the set-up.
  int32_t mm = 0;
  float s = 0, c = 0, a = 0, g = 0;
} t_state;
struct {
  float a = 0, c = 0, d = 0, e = 0;
} inv_gauss_state;
struct {
  // Mode of the distribution, its probability, and the odds p/(1-p).
  int32_t r0 = 0;
  float odds_ratio = 0, p_r = 0;
} binomial1_state;
struct {
  // p is the smaller of the success probability and its complement, q is 1 - p and xnp the mean;
  // both methods below use them.
  double p = 0, q = 0, xnp = 0;
  // BTPE set-up
  double ffm = 0, fm = 0, xnpq = 0, p1 = 0, xm = 0, xl = 0, xr = 0, c = 0;
  // Decay rates of the left and right exponential tails, then running totals of the region areas
  // that start with p1.
  double xll = 0, xlr = 0, p2 = 0, p3 = 0, p4 = 0;
  int32_t m = 0;
  // inversion set-up
  double qn = 0, r = 0, g = 0;
} binomial2_state;
struct {
  // Interval j runs from theta[j-1] to theta[j] with probability p[j], j = 1..nk. With nk at most
  // 20, index 0 included, 21 entries are enough.
  int32_t nk = 1;
  std::array<float, 21> p{};
  std::array<float, 21> theta{};
} von_mises_state;
// Last count made by gpg_f, handed back when that routine is called with mode above 1.
int32_t gpg_last = 0;

}  // namespace

void init_err_random() {
  err_random = false;
  err_random_mess.assign(150, ' ');
}

float uniform_draw() {
  auto& src = source();
  src.ensure_seeded();
  // 24 random bits: every value is exact in float and below 1.
  return static_cast<float>(src.engine() >> 8) * 0x1p-24f;
}

// Two separate statements fix the order of the draws, so a given seed always fills a before b.
void uniform_draw(float& a, float& b) {
  a = uniform_draw();
  b = uniform_draw();
}

int32_t uniform_seed_size() { return seed_length; }

// Missing words count as 0 and words beyond the eighth are ignored: three values are followed by
// five zeros. Only the engine changes; the kept set-ups stay as they are.
void uniform_put_seed(std::span<const int32_t> seed) {
  std::array<uint32_t, seed_length> s{};
  for (size_t i = 0; i < s.size() && i < seed.size(); ++i) s[i] = static_cast<uint32_t>(seed[i]);
  std::seed_seq seq(s.begin(), s.end());
  auto& src = source();
  src.engine.seed(seq);
  src.seeded = true;
}

// ---------------------------------------------------------------------------
void random_normal(float& fn_val) {
  // Leva (1992), ACM TOMS 712: ratio of uniforms with quadratic bounds.
  constexpr float s = 0.449871f, t = -0.386595f, a = 0.19600f, b = 0.25472f;
  // Bounds on the quadratic form q: below r1 a point surely lies in the acceptance region, above
  // r2 surely outside.
  constexpr float r1 = 0.27597f, r2 = 0.27846f;
  float u, v;
  for (;;) {
    u = positive_draw();
    v = uniform_draw();
    // Stretches v to the range -0.8578 to 0.8578, the half-height of the box around the acceptance
    // region.
    v = 1.7156f * (v - half);
    const float x = u - s;
    const float y = std::fabs(v) - t;
    const float q = x * x + y * (a * y - b * x);
    if (q < r1) break;
    if (q > r2) continue;
    // Exact test, needed only for the thin strip between the two bounds, so most draws avoid the
    // logarithm.
    if (v * v < -4.0f * std::log(u) * u * u) break;
  }
  fn_val = v / u;
}

void random_exponential(float& fn_val) { fn_val = -std::log(positive_draw()); }

// Raises a unit exponential to the power 1/a, giving shape a and scale 1: with a = 2, e = 4
// becomes 2. The shape is not checked and must be positive.
void random_weibull(float a, float& fn_val) {
  float e;
  random_exponential(e);
  fn_val = std::pow(e, one / a);
}

void random_cauchy(float& fn_val) {
  float v1, v2;
  // Picks a point evenly inside the unit circle; the ratio of its coordinates is then Cauchy
  // distributed.
  for (;;) {
    uniform_draw(v1, v2);
    v1 = two * (v1 - half);
    v2 = two * (v2 - half);
    // A denominator this close to 0 is drawn again, which keeps the division finite.
    if (std::fabs(v2) < vsmall) continue;
    if (v1 * v1 + v2 * v2 < one) break;
  }
  fn_val = v1 / v2;
}

// Chooses a method by shape, with scale 1 throughout. The two methods keep separate set-ups, so a
// shape that moves across 1 needs first = true as well.
void random_gamma(float s, bool first, float& fn_val) {
  init_err_random();
  if (s <= zero) {
    set_error("Shape Parameter Value Must Be Positive");
    return;
  }
  if (s > one)
    random_gamma1(s, first, fn_val);
  else if (s < one)
    random_gamma2(s, first, fn_val);
  else
    random_exponential(fn_val);
}

void random_gamma1(float s, bool first, float& fn_val) {
  // Best (1978), algorithm XG, for shape above 1.
  init_err_random();
  if (s <= one) {
    set_error("Impermissible Shape Parameter Value");
    return;
  }
  auto& st = gamma1_state;
  if (first) {
    // b is the mode of the density. For s = 2, b = 1 and h = sqrt(5.25), about 2.29.
    st.b = s - one;
    st.h = std::sqrt(3.0f * s - 0.75f);
  }
  float x;
  for (;;) {
    float u, w;
    // u = 0 would make w zero, and w is divided by just below.
    do {
      u = uniform_draw();
      w = u * (one - u);
    } while (w <= zero);
    // y is a scaled Student deviate with 2 degrees of freedom, whose heavy tails cover those of
    // the gamma density around the mode.
    const float y = (u - half) * st.h / std::sqrt(w);
    x = st.b + y;
    if (x <= zero) continue;
    const float v = uniform_draw();
    const float z = 64.0f * w * w * w * v * v;
    // A zero z, from v = 0 or from underflow, always passes, and leaving here keeps it away from
    // the logarithm below.
    if (z <= zero) break;
    // Cheap sufficient test; the exact one with two logarithms follows only if it fails.
    if (x * z < x - two * y * y) break;
    if (two * (st.b * std::log(x / st.b) - y) > std::log(z)) break;
  }
  fn_val = x;
}

void random_gamma2(float s, bool first, float& fn_val) {
  // Rejection from an envelope that switches at 1 - s, for shape below 1.
  init_err_random();
  if (s <= zero || s >= one) {
    set_error("Shape Parameter Value Outside Permitted Range");
    return;
  }
  auto& st = gamma2_state;
  if (first) {
    if (s < vsmall) {
      set_error("Shape Parameter Value Too Small");
      return;
    }
    st.a = one - s;
    st.p = st.a / (st.a + s * std::exp(-st.a));
    st.c = one / s;
    // A uniform at or below uf would give an x smaller than the least normal float, so the result
    // is set to 0. This is common for small shapes: at s = 0.01, uf is about 0.42 of p.
    st.uf = st.p * std::pow(vsmall / st.a, s);
    st.vr = one - vsmall;
    st.d = st.a * std::log(st.a);
  }
  float x;
  for (;;) {
    float r;
    do r = uniform_draw(); while (r >= st.vr);
    float w;
    // Above p the trial value comes from the exponential tail beyond a = 1 - s, otherwise from the
    // power-law part near 0.
    if (r > st.p) {
      x = st.a - std::log((one - r) / (one - st.p));
      w = st.a * std::log(x) - st.d;
    } else if (r > st.uf) {
      x = st.a * std::pow(r / st.p, st.c);
      w = x;
    } else {
      fn_val = zero;
      return;
    }
    r = uniform_draw();
    // Accepts when r is below exp(-w), using bounds to save the logarithm. With w = 0.5: r = 0.4
    // passes since 0.6 > 0.5; r = 0.7 fails since 0.7 * 1.5 is above 1; r = 0.6 needs the
    // logarithm and passes with 0.51 > 0.5.
    if (one - r <= w && r > zero) {
      if (r * (w + one) >= one) continue;
      if (-std::log(r) <= w) continue;
    }
    break;
  }
  fn_val = x;
}

// A chi-square deviate is twice a gamma deviate of shape ndf/2. A count of 0 or less is reported
// through random_gamma's error flag.
void random_chisq(int32_t ndf, bool first, float& fn_val) {
  random_gamma(half * static_cast<float>(ndf), first, fn_val);
  fn_val = two * fn_val;
}

void random_beta(float aa, float bb, bool first, float& fn_val) {
  // Cheng (1978): rejection from a log-logistic envelope, valid for any
  // positive shapes.  Worked in logarithms so that extreme shapes cannot
  // overflow.
  init_err_random();
  if (aa <= zero || bb <= zero) {
    set_error("Impermissible Shape Parameter Value(s)");
    return;
  }
  auto& st = beta_state;
  const double a = aa, b = bb;
  if (first) {
    st.alpha = a + b;
    const double mn = std::min(a, b);
    // The square root is used only when both shapes exceed 1, which makes numerator and
    // denominator positive. For a = b = 2, alpha is 4, beta is sqrt(2/4) = 0.707 and gamma is
    // 3.414.
    st.beta = mn <= 1.0 ? 1.0 / mn : std::sqrt((st.alpha - 2.0) / (2.0 * a * b - st.alpha));
    st.gamma = a + 1.0 / st.beta;
  }
  const double ln4 = std::log(4.0);
  for (;;) {
    const double u1 = uniform_draw(), u2 = uniform_draw();
    // Both uniforms go into logarithms; u1 is also always below 1, so 1 - u1 cannot be 0.
    if (u1 <= 0.0 || u2 <= 0.0) continue;
    const double v = st.beta * std::log(u1 / (1.0 - u1));
    const double ln_w = std::log(a) + v;                 // ln W, W = a e^v
    const double lb = std::log(b);
    const double hi = std::max(lb, ln_w), lo = std::min(lb, ln_w);
    // Taking the larger logarithm out leaves an exponent of at most 0, so exp cannot overflow.
    const double ln_bw = hi + std::log1p(std::exp(lo - hi));  // ln(b + W)
    const double lhs = st.alpha * (std::log(st.alpha) - ln_bw) + st.gamma * v - ln4;
    if (lhs >= std::log(u1 * u1 * u2)) {
      // The deviate is W/(b + W), formed from the difference of logarithms.
      fn_val = static_cast<float>(std::exp(ln_w - ln_bw));
      return;
    }
  }
}

void random_t(int32_t m, float& fn_val) {
  // Ratio of uniforms (Kinderman and Monahan) for Student's t.
  init_err_random();
  if (m < 1) {
    set_error("Impermissible Degrees Of Freedom");
    return;
  }
  auto& st = t_state;
  // There is no first argument; the set-up is redone whenever m differs from the kept value.
  if (m != st.mm) {
    st.s = static_cast<float>(m);
    st.c = -0.25f * (st.s + one);  // sqrt of the density is (1 + x^2/m)^c
    // m = 1 is handled apart because m - 1 would be a zero divisor.
    if (m > 1) {
      const float g = st.s - one;
      st.g = std::pow((st.s + one) / g, st.c) * std::sqrt((st.s + st.s) / g);
    } else {
      st.g = one;
    }
    st.mm = m;
  }
  float x;
  for (;;) {
    const float r = uniform_draw();
    // r divides the trial value, so 0 is drawn again.
    if (r <= zero) continue;
    const float v = uniform_draw();
    x = (two * v - one) * st.g / r;
    if (r <= std::pow(one + x * x / st.s, st.c)) break;
  }
  fn_val = x;
}

// Adds a correlated normal vector to the means h. d holds the upper triangle of the covariance
// matrix, packed by columns, and f receives the lower triangle of its Cholesky factor. With first
// false, f must still hold the factor from an earlier call.
void random_mvnorm(int32_t n, std::span<const float> h, std::span<const float> d,
                   std::span<float> f, bool first, std::span<float> x, int32_t& ier) {
  init_err_random();
  if (n < 1) {
    set_error("Size Of Vector Is Non Positive");
    return;
  }
  const size_t nn = static_cast<size_t>(n), ntri = nn * (nn + 1) / 2;
  // These exits come before ier is set, so the caller has to look at err_random before reading
  // ier.
  if (h.size() < nn || x.size() < nn || d.size() < ntri || f.size() < ntri) {
    set_error("Array Too Small For The Requested Size");
    return;
  }
  ier = 0;
  const int32_t n2 = 2 * n;
  // 1-based helpers for the packed triangles.
  auto D = [&](int32_t i, int32_t j) { return d[static_cast<size_t>(j * (j - 1) / 2 + i - 1)]; };
  // Columns of the lower triangle follow one another, which needs i >= j. For n = 3, column 1
  // takes indices 0 to 2, column 2 takes 3 and 4, and F(3,3) is 2*3/2 + 2 = 5.
  auto F = [&](int32_t i, int32_t j) -> float& {
    return f[static_cast<size_t>((j - 1) * (n2 - j) / 2 + i - 1)];
  };
  if (first) {
    // Cholesky factor of d, column by column.
    if (D(1, 1) <= zero) {
      ier = 1;
      return;
    }
    // For the matrix with rows (4,2) and (2,5): F(1,1) = 2, F(2,1) = 1, and F(2,2) = sqrt(5 - 1) =
    // 2.
    F(1, 1) = std::sqrt(D(1, 1));
    float y = one / F(1, 1);
    for (int32_t j = 2; j <= n; ++j) F(j, 1) = D(1, j) * y;
    for (int32_t i = 2; i <= n; ++i) {
      float v = D(i, i);
      for (int32_t m = 1; m < i; ++m) v -= F(i, m) * F(i, m);
      // A pivot that is not positive means d is not positive definite. The call ends with ier = 1,
      // f partly written and x untouched.
      if (v <= zero) {
        ier = 1;
        return;
      }
      v = std::sqrt(v);
      y = one / v;
      F(i, i) = v;
      for (int32_t j = i + 1; j <= n; ++j) {
        float w = D(i, j);
        for (int32_t m = 1; m < i; ++m) w -= F(i, m) * F(j, m);
        F(j, i) = w * y;
      }
    }
  }
  for (int32_t i = 0; i < n; ++i) x[static_cast<size_t>(i)] = h[static_cast<size_t>(i)];
  // Forms h + F z column by column, so each normal deviate is used at once and needs no storage.
  for (int32_t j = 1; j <= n; ++j) {
    float z;
    random_normal(z);
    for (int32_t i = j; i <= n; ++i) x[static_cast<size_t>(i - 1)] += F(i, j) * z;
  }
}

void random_inv_gauss(float h, float b, bool first, float& fn_val) {
  // Ratio of uniforms for the density x^(h-1) exp(-b(x + 1/x)/2), with the
  // box scaled by the mode xm of the density and the mode 1/ym of x^2 times it.
  init_err_random();
  if (h < zero || b <= zero) {
    set_error("Impermissible Distribution Parameter Values");
    return;
  }
  auto& st = inv_gauss_state;
  if (first) {
    if (h > 0.25f * b * std::sqrt(vlarge)) {
      set_error("The Ratio H:B Is Too Small");
      return;
    }
    const float e = b * b;
    float dd = h + one;
    const float ym = (-dd + std::sqrt(dd * dd + e)) / b;
    // For a small b the difference above can cancel to 0; stopping here protects the divisions by
    // ym.
    if (ym < vsmall) {
      set_error("The Value Of B Is Too Small");
      return;
    }
    dd = h - one;
    const float xm = (dd + std::sqrt(dd * dd + e)) / b;
    // d and e are half the usual exponents, because the ratio of uniforms compares r1 with the
    // square root of the density.
    st.d = half * dd;
    st.e = -0.25f * b;
    const float r = xm + one / xm;
    const float w = xm * ym;
    st.a = std::pow(w, -half * h) * std::sqrt(xm / ym) * std::exp(-st.e * (r - ym - one / ym));
    // Written as a negation so that a NaN also counts as failure.
    if (!(st.a >= vsmall)) {
      set_error("The Value Of H Is Too Large");
      return;
    }
    // Shifts the logarithm so that it is 0 at the mode xm, the largest value that r1 has to be
    // compared with.
    st.c = -st.d * std::log(xm) - st.e * r;
  }
  float x;
  for (;;) {
    const float r1 = uniform_draw();
    if (r1 <= zero) continue;
    const float r2 = uniform_draw();
    x = st.a * r2 / r1;
    if (x <= zero) continue;
    if (std::log(r1) < st.d * std::log(x) + st.e * (x + one / x) + st.c) break;
  }
  fn_val = x;
}

// ---------------------------------------------------------------------------
// Poisson counts
void gg_f(int32_t kind, float& g) {
  // Kind 2 or 3 selects the method; for any other kind g keeps the value it came in with.
  if (kind == 2) {
    // Box-Muller; the sine partner is not kept.
    const float u1 = positive_draw();
    const float u2 = uniform_draw();
    const float root = std::sqrt(-2.0f * std::log(u1));
    const float cs = static_cast<float>(std::cos(6.28318548f * u2));
    g = root * cs;
  } else if (kind == 3) {
    // Ratio of uniforms, 0.857763886 = sqrt(2/e).
    for (;;) {
      const float u = positive_draw();
      const float v = uniform_draw();
      const float y = (two * v - one) * 0.857763886f;
      // This is v^2 <= -4 u^2 ln u written for the ratio y/u, the same exact test that
      // random_normal ends with.
      if (y * y / (4.0f * u * u) <= -std::log(u)) {
        g = y / u;
        return;
      }
    }
  }
}

// Normal approximation to a Poisson count. A mode above 1 repeats the last count without drawing.
void gpg_f(float mu, int32_t kind, int32_t mode, int32_t& n) {
  if (mode > 1) {
    n = gpg_last;
    return;
  }
  // Starting from 0 gives gg_f a defined result to leave in place when kind is neither 2 nor 3.
  float g = 0.0f;
  gg_f(kind, g);
  const float root = std::sqrt(mu);
  if (mode <= 0) {
    n = nint(static_cast<double>(mu + g * root));
  } else {
    // Adds the normal deviate on the square-root scale, which skews the counts upward: for mu = 25
    // and g = 2 this branch gives 36 - 0.33, rounded to 36, where the plain one gives 35.
    const float s = root + g * half;
    n = nint(static_cast<double>(s * s - 0.33f));
  }
  if (n < 0) n = 0;
  gpg_last = n;
}

// Counts how many further uniforms it takes for the running product to fall below exp(-mu). With
// mu = 1 the limit is 0.368; draws of 0.8, 0.5 and 0.6 give products 0.8, 0.4 and 0.24, hence n =
// 2. The work grows with mu, and random_poisson uses this only below 30.
void gpp_f(float mu, int32_t& n) {
  float p = uniform_draw();
  const float l = std::exp(-mu);
  int32_t count = 0;
  while (p >= l) {
    p *= uniform_draw();
    ++count;
  }
  n = count;
}

namespace {

// A uniform in (0, 1) with 48 random bits, from two draws of the source, so
// that the far tails of a large mean are not cut at the 24-bit grain.
double fine_draw() {
  double u;
  // The second draw fills the bits below the 2^-24 grain of the first; the sum stays below 1.
  do u = static_cast<double>(uniform_draw()) + static_cast<double>(uniform_draw()) * 0x1p-24;
  while (u <= 0.0);
  return u;
}

// Poisson count of mean mu >= 10 by Hoermann's transformed rejection with
// squeeze (PTRS; Insurance: Mathematics and Economics 12 (1993) 39): exact,
// in about 1.3 pairs of draws whatever the mean.
int32_t poisson_ptrs(double mu) {
  const double smu = std::sqrt(mu);
  const double b = 0.931 + 2.53 * smu;
  const double a = -0.059 + 0.02483 * b;
  const double inv_alpha = 1.1239 + 1.1328 / (b - 3.4);
  const double vr = 0.9277 - 3.6224 / (b - 2.0);
  const double log_mu = std::log(mu);
  for (;;) {
    const double u = fine_draw() - 0.5;
    const double v = fine_draw();
    // Distance from u to the nearer end of its range. It cannot be 0, since fine_draw lies
    // strictly between 0 and 1, so the divisions by us are finite.
    const double us = 0.5 - std::fabs(u);
    const double k = std::floor((2.0 * a / us + b) * u + mu + 0.43);
    // Accepts most candidates without computing lngamma.
    if (us >= 0.07 && v <= vr) return trunc_to_int(k);
    if (k < 0.0 || (us < 0.013 && v > us)) continue;
    double lg;
    lngamma(k + 1.0, lg);
    // The right side is the logarithm of the Poisson probability of k, with ln k! taken from
    // lngamma(k + 1).
    if (std::log(v) + std::log(inv_alpha) - std::log(a / (us * us) + b) <= -mu + k * log_mu - lg)
      return trunc_to_int(k);
  }
}

}  // namespace

// A negative mean is returned truncated instead of sampled, so -2.7 gives -2 and the caller can
// see it. A mean of 0 always gives 0.
void random_poisson(float mu, int32_t& n) {
  if (mu < zero)
    n = trunc_to_int(mu);
  else if (mu < 30.0f)
    gpp_f(mu, n);
  else
    n = poisson_ptrs(mu);
}

// ---------------------------------------------------------------------------
// Binomial and negative binomial counts
void random_binomial1(int32_t n, float p, bool first, int32_t& ival) {
  // Kemp (1986): search from the mode, alternately below and above it.
  auto& st = binomial1_state;
  if (first) {
    // The integer part of (n + 1)p is the mode: n = 10 and p = 0.3 give 3.
    st.r0 = trunc_to_int(static_cast<double>(static_cast<float>(n + 1) * p));
    if (st.r0 > n) st.r0 = n;  // p = 1: the mode is n
    bin_prob(n, p, st.r0, st.p_r);
    st.odds_ratio = p / (one - p);
  }
  // The probability of the mode is taken off first; the search goes on only if some of the uniform
  // is left.
  float u = uniform_draw() - st.p_r;
  if (u < zero) {
    ival = st.r0;
    return;
  }
  float pd = st.p_r, pu = st.p_r;
  int32_t rd = st.r0, ru = st.r0;
  for (;;) {
    bool moved = false;
    --rd;
    if (rd >= 0) {
      moved = true;
      // Steps from the probability of rd + 1 down to that of rd. For n = 2 and p = 0.5, going from
      // 1 to 0 gives 0.5 * 1 / (1 * 2) = 0.25.
      pd = pd * static_cast<float>(rd + 1) / (st.odds_ratio * static_cast<float>(n - rd));
      u -= pd;
      if (u < zero) {
        ival = rd;
        return;
      }
    }
    ++ru;
    if (ru <= n) {
      moved = true;
      // The matching step upward, from ru - 1 to ru.
      pu = pu * static_cast<float>(n - ru + 1) * st.odds_ratio / static_cast<float>(ru);
      u -= pu;
      if (u < zero) {
        ival = ru;
        return;
      }
    }
    if (!moved) {
      // Every count visited: the rounded probabilities summed below the
      // uniform.  The mode is the defined answer for that remainder.
      ival = st.r0;
      return;
    }
  }
}

void random_binomial2(int32_t n, float pp, bool first, int32_t& ival) {
  // Kachitvichyanukul and Schmeiser (1988), algorithm BTPE, for n*p > 30;
  // inversion from 0 upward otherwise.
  auto& st = binomial2_state;
  if (first) {
    // Works with the smaller of p and 1 - p; the count is mirrored back before the return.
    st.p = std::min(static_cast<double>(pp), 1.0 - pp);
    st.q = 1.0 - st.p;
    st.xnp = n * st.p;
  }
  int32_t ix = 0;
  if (st.xnp > 30.0) {
    if (first) {
      // ffm is (n + 1)p and m its integer part, the mode. For n = 100 and p = 0.4: m = 40, npq =
      // 24, p1 = 7.5, so the central region runs from xl = 33 to xr = 48.
      st.ffm = st.xnp + st.p;
      st.m = trunc_to_int(st.ffm);
      st.fm = st.m;
      st.xnpq = st.xnp * st.q;
      st.p1 = std::floor(2.195 * std::sqrt(st.xnpq) - 4.6 * st.q) + 0.5;
      st.xm = st.fm + 0.5;
      st.xl = st.xm - st.p1;
      st.xr = st.xm + st.p1;
      st.c = 0.134 + 20.5 / (15.3 + st.fm);
      double al = (st.ffm - st.xl) / (st.ffm - st.xl * st.p);
      st.xll = al * (1.0 + 0.5 * al);
      al = (st.xr - st.ffm) / (st.xr * st.q);
      st.xlr = al * (1.0 + 0.5 * al);
      // Running totals of the region areas, so that u, spread over 0 to p4, picks a region in
      // proportion to its area.
      st.p2 = st.p1 * (1.0 + st.c + st.c);
      st.p3 = st.p2 + st.c / st.xll;
      st.p4 = st.p3 + st.c / st.xlr;
    }
    for (;;) {
      const double u = uniform_draw() * st.p4;
      double v = uniform_draw();
      if (u <= st.p1) {  // triangular region: accepted at once
        ix = trunc_to_int(st.xm - st.p1 * v + u);
        break;
      }
      if (u <= st.p2) {  // parallelogram
        const double x = st.xl + (u - st.p1) / st.c;
        // Turns v into a height relative to the density at the mode, as the tail branches also do,
        // so that one acceptance test serves all three.
        v = v * st.c + 1.0 - std::fabs(st.xm - x) / st.p1;
        if (v > 1.0 || v <= 0.0) continue;
        ix = trunc_to_int(x);
      } else if (u <= st.p3) {  // left exponential tail
        if (v <= 0.0) continue;
        const double y = st.xl + std::log(v) / st.xll;
        // A value below 0, or above n in the other tail, is no possible count and is drawn again.
        if (y < 0.0) continue;
        ix = trunc_to_int(y);
        v = v * (u - st.p2) * st.xll;
      } else {  // right exponential tail
        if (v <= 0.0) continue;
        const double y = st.xr - std::log(v) / st.xlr;
        if (y > n) continue;
        ix = trunc_to_int(y);
        v = v * (u - st.p3) * st.xlr;
      }
      const int32_t k = std::abs(ix - st.m);
      // Near the mode the product is short, and far out the squeeze does not apply, so both cases
      // compute the ratio directly.
      if (k <= 20 || k >= st.xnpq / 2.0 - 1.0) {
        // explicit ratio f(ix)/f(m)
        double f = 1.0;
        const double r = st.p / st.q, g = (n + 1) * r;
        if (st.m < ix) {
          // Each factor, (n + 1)r/i - r, is the probability of i over that of i - 1; below the
          // mode the same factors divide.
          for (int32_t i = st.m + 1; i <= ix; ++i) f *= (g / i - r);
        } else if (st.m > ix) {
          for (int32_t i = ix + 1; i <= st.m; ++i) f /= (g / i - r);
        }
        if (v > f) continue;
        break;
      }
      // squeeze on log f
      const double kk = k;
      const double amaxp =
          (kk / st.xnpq) * ((kk * (kk / 3.0 + 0.625) + 0.1666666666666) / st.xnpq + 0.5);
      const double ynorm = -kk * kk / (2.0 * st.xnpq);
      const double alv = std::log(v);
      // The logarithm of the ratio lies within amaxp of ynorm, so only a value between the two
      // bounds goes on to the Stirling test.
      if (alv < ynorm - amaxp) break;
      if (alv > ynorm + amaxp) continue;
      // final test with Stirling's series
      const double x1 = ix + 1.0, f1 = st.fm + 1.0, z = n + 1.0 - st.fm, w = n - ix + 1.0;
      auto corr = [](double a) {
        const double a2 = a * a;
        // Correction terms of Stirling's series for a factorial; the leading one is 13860/166320 =
        // 1/12, divided by a.
        return (13860.0 - (462.0 - (132.0 - (99.0 - 140.0 / a2) / a2) / a2) / a2) / a / 166320.0;
      };
      const double bound = st.xm * std::log(f1 / x1) + (n - st.m + 0.5) * std::log(z / w) +
                           (ix - st.m) * std::log(w * st.p / (x1 * st.q)) + corr(f1) + corr(z) +
                           corr(x1) + corr(w);
      if (alv > bound) continue;
      break;
    }
  } else {
    if (first) {
      // qn is the probability of 0. For n = 10 and p = 0.1 it is 0.3487, and the first step below
      // multiplies it by 1.2222 - 0.1111, giving 0.3874 for a count of 1.
      st.qn = std::pow(st.q, n);
      st.r = st.p / st.q;
      st.g = st.r * (n + 1);
    }
    for (;;) {
      ix = 0;
      double f = st.qn;
      double u = uniform_draw();
      bool restart = false;
      while (u >= f) {
        // With a mean of at most 30, a count this high means that rounding has left part of u
        // unused, so a new uniform is taken.
        if (ix > 110) {
          restart = true;
          break;
        }
        u -= f;
        ++ix;
        f *= (st.g / ix - st.r);
      }
      if (!restart) break;
    }
  }
  // The count found was for the complement: with pp = 0.7 and n = 10, an ix of 2 becomes 8.
  if (pp > half) ix = n - ix;
  ival = ix;
}

void random_neg_binomial(float sk, float p, int32_t& ival) {
  // Unstored inversion, with the reproductive property for p > 0.7.
  init_err_random();
  if (sk <= zero || p <= zero || p >= one) {
    set_error("impermissible distribution parameter values");
    return;
  }
  const float q = one - p;
  float x = zero;
  float st = sk;
  // Splits off the whole part of sk as a sum of geometric counts, each from one logarithm, and
  // leaves the fraction for the search below: sk = 2.5 gives two such counts and st = 0.5.
  if (p > 0.7f) {
    const float v = one / std::log(p);
    const int32_t k = trunc_to_int(st);
    for (int32_t i = 1; i <= k; ++i) x += static_cast<float>(trunc_to_int(v * std::log(positive_draw())));
    st -= static_cast<float>(k);
  }
  const float uln = -std::log(vsmall);
  // Beyond this limit q^st would fall under the smallest normal float and the search could not
  // start. For p = 0.5 the limit is about 126.
  if (st > -uln / std::log(q)) {
    set_error(" P Is Too Large For This Value Of Sk");
    return;
  }
  float y = std::pow(q, st);
  float g = st;
  float s = zero;
  float r = uniform_draw();
  // y > 0 ends the search should the terms underflow before r is used up.
  while (y <= r && y > zero) {
    r -= y;
    s += one;
    // Goes from the probability of s - 1 to that of s; g runs through st, st + 1 and so on.
    y = y * p * g / s;
    g += one;
  }
  ival = nint(static_cast<double>(x + s));
}

void random_von_mises(float k, bool first, float& fn_val) {
  // Intervals on which k - k cos(theta) rises by one, each sampled by
  // Forsythe's comparison of successive uniforms.
  constexpr float pi = 3.14159265f;
  auto& st = von_mises_state;
  if (first) {
    init_err_random();
    if (k < zero) {
      set_error("Error in argument k for random_von_Mises");
      return;
    }
    // One interval per unit of the total rise 2k, plus one. Up to 20 are allowed, so k must be
    // below 10.
    const int32_t nk = trunc_to_int(k + k + one);
    if (nk > 20) {
      set_error("Error in argument k for random_von_Mises");
      return;
    }
    st.nk = nk;
    st.theta[0] = zero;
    if (k > half) {
      float sump = zero;
      for (int32_t j = 1; j <= nk; ++j) {
        // The boundary solves k - k cos(theta) = j, and the last one is set to pi. For k = 2 the
        // first three are 1.047, 1.571 and 2.094.
        st.theta[j] = j < nk ? std::acos(one - static_cast<float>(j) / k) : pi;
        integral(st.theta[j - 1], st.theta[j], st.p[j], static_cast<double>(k));
        sump += st.p[j];
      }
      for (int32_t j = 1; j <= nk; ++j) st.p[j] /= sump;
    } else {
      // Up to k = 0.5 the whole rise is at most 1, so a single interval covers 0 to pi.
      st.nk = 1;
      st.p[1] = one;
      st.theta[1] = pi;
    }
  }
  float r = uniform_draw();
  int32_t j = 1;
  for (;; ++j) {
    r -= st.p[j];
    // Stopping at the last interval keeps j inside the table when rounding leaves r slightly
    // positive.
    if (r < zero || j == st.nk) break;
  }
  // What is left of r, divided by the interval's probability, is again uniform and gives the place
  // within the interval without a new draw. The clamp absorbs rounding.
  r = std::min(one, std::max(zero, -r / st.p[j]));
  float th, rlast;
  for (;;) {
    th = st.theta[j - 1] + r * (st.theta[j] - st.theta[j - 1]);
    // The rise within interval j, between 0 and 1, which is what the comparison method below
    // needs.
    const float lambda = k - static_cast<float>(j) + one - k * std::cos(th);
    int32_t n = 1;
    rlast = lambda;
    // Counts a falling run of uniforms that starts under lambda. The run has odd length with
    // probability exp(-lambda), so an odd n accepts the angle; an even n tries another angle in
    // the same interval.
    for (;;) {
      r = uniform_draw();
      if (r > rlast) break;
      ++n;
      rlast = r;
    }
    if (n % 2 != 0) break;
    r = uniform_draw();
  }
  // The uniform that ended the run is evenly spread above rlast, so once rescaled it also decides
  // the sign of the angle.
  fn_val = ((r - rlast) / (one - rlast) - half) >= zero ? th : -th;
}

// Fills order with a random permutation of 1..n by swapping from the end downward. An n of 0 or
// less leaves it untouched.
void random_order(std::span<int32_t> order, int32_t n) {
  init_err_random();
  if (n > 0 && order.size() < static_cast<size_t>(n)) {
    set_error("Array Too Small For The Requested Size");
    return;
  }
  for (int32_t i = 1; i <= n; ++i) order[static_cast<size_t>(i - 1)] = i;
  for (int32_t i = n; i >= 2; --i) {
    // j falls in 1..i. Should float rounding lift it to i or higher, the test below simply leaves
    // the entry in place.
    const int32_t j = trunc_to_int(static_cast<float>(i) * uniform_draw() + one);
    if (j < i) std::swap(order[static_cast<size_t>(i - 1)], order[static_cast<size_t>(j - 1)]);
  }
}

// ---------------------------------------------------------------------------
void lngamma(double x, double& fn_val) {
  constexpr double a1 = -4.166666666554424e-02, a2 = 2.430554511376954e-03,
                   a3 = -7.685928044064347e-04, a4 = 5.660478426014386e-04;
  constexpr double lnrt2pi = 9.189385332046727e-1, pi = 3.141592653589793;
  // Zero and the negative integers are poles of the gamma function; 0 is returned for them, with
  // no error flag.
  if (x <= 0.0 && std::fabs(x - std::trunc(x)) <= 2.2250738585072014e-308) {
    fn_val = 0.0;
    return;
  }
  const bool reflect = x < 0.0;
  double arg = reflect ? 1.0 - x : x;
  double product = 1.0;
  // Raises the argument above 10, where the short series is accurate, and collects the factors to
  // take off again. For x = 1 the product is 10! and arg ends at 11, so the result is ln 10! - ln
  // 10! = 0.
  while (arg <= 10.0) {
    product *= arg;
    arg += 1.0;
  }
  arg -= 0.5;
  const double t = 1.0 / (arg * arg);
  fn_val = lnrt2pi + arg * (std::log(arg) - 1.0 + (((a4 * t + a3) * t + a2) * t + a1) * t) -
           std::log(product);
  if (reflect) {
    // Gamma(x) Gamma(1-x) = pi / sin(pi x); where the sine is negative
    // Gamma(x) is negative and the logarithm of its magnitude is returned.
    const double s = std::sin(pi * x);
    fn_val = std::log(pi / std::fabs(s)) - fn_val;
  }
}

// Adds logarithms so that large factorials cannot overflow. For n = 4, r = 2 and p = 0.5 this is 6
// * 0.0625 = 0.375. r must lie between 0 and n.
void bin_prob(int32_t n, float p, int32_t r, float& fn_val) {
  double g1, g2, g3;
  lngamma(n + 1.0, g1);
  lngamma(r + 1.0, g2);
  lngamma(static_cast<double>(n - r) + 1.0, g3);
  // r ln p and (n - r) ln(1 - p) taken as 0 when their count is 0, so that
  // p = 0 and p = 1 give the limiting probabilities instead of 0 * (-inf).
  const float lp = r == 0 ? zero : static_cast<float>(r) * std::log(p);
  const float lq = n - r == 0 ? zero : static_cast<float>(n - r) * std::log(one - p);
  fn_val = std::exp(static_cast<float>(g1 - g2 - g3) + lp + lq);
}

// Integrates exp(dk cos x) from a to b. random_von_mises uses it for the weight of each interval
// and normalises afterwards, so no constant factor is needed.
void integral(float a, float b, float& result, double dk) {
  // Six-point Gauss-Legendre rule.
  constexpr double x[3] = {0.238619186083197, 0.661209386466265, 0.932469514203152};
  constexpr double w[3] = {0.467913934572691, 0.360761573048139, 0.171324492379170};
  const double xmid = (static_cast<double>(a) + b) / 2.0;
  const double range = (static_cast<double>(b) - a) / 2.0;
  double sum = 0.0;
  // The nodes are symmetric about the midpoint, so three stored pairs stand for all six.
  for (int i = 0; i < 3; ++i) {
    const double x1 = xmid + x[i] * range, x2 = xmid - x[i] * range;
    sum += w[i] * (std::exp(dk * std::cos(x1)) + std::exp(dk * std::cos(x2)));
  }
  result = static_cast<float>(sum * range);
}

// Reads the seed from in_unit and echoes it on out_unit; a null pointer means unit 5 or 6. The
// prompt goes to unit 6 in either case.
void seed_random_number(const int32_t* in_unit, const int32_t* out_unit) {
  const int32_t k = uniform_seed_size();
  const int lun_in = in_unit ? *in_unit : 5;
  const int lun_out = out_unit ? *out_unit : 6;
  fortio::write(6, "(a,i2,a)", " Enter ", k, " integers for random no. seeds: ");
  std::vector<int32_t> seeds(static_cast<size_t>(k), 0);
  const fortio::io_status st = fortio::read_list(lun_in, std::span<int32_t>(seeds));
  // Without k integers the source keeps its seed.
  if (!st.ok()) return;
  fortio::write(lun_out, "(a,(7i10))", " Random no. seeds: ", std::span<const int32_t>(seeds));
  uniform_put_seed(seeds);
}

}  // namespace random_gener
