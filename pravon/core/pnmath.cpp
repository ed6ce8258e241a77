// pn_math: interval test, vector conversions, operators and the Fourier
// smoothing with its transforms.
#include "pnmath.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "TSLB_math_gen.h"
#include "pravon_inout.h"

namespace pn_math {

// Both bounds are inclusive, so belong(2, 2, 5) is true; a NaN argument or low > high gives false.
bool belong(float x, float low, float high) { return x >= low && x <= high; }

namespace {

rvec3 spherical(float rho, float phi, float theta) {
  using math_gen::cosd_sp;
  using math_gen::sind_sp;
  return {rho * sind_sp(theta) * cosd_sp(phi), rho * sind_sp(theta) * sind_sp(phi), rho * cosd_sp(theta)};
}

}  // namespace

// Converts to axes where the second lies at gamma from the first in the plane normal to the third.
// With gamma = 90 the components are unchanged; with 120, (0, 1, 0) becomes about (0.577, 1.155,
// 0). sin(gamma) must not be zero, since it divides.
void spherx_gam(float rho, float phi, float theta, float gamma, rvec3& out) {
  const rvec3 v = spherical(rho, phi, theta);
  const float s = math_gen::sind_sp(gamma), c = math_gen::cosd_sp(gamma);
  out = {v[0] - v[1] * c / s, v[1] / s, v[2]};
}

// The scale factors s act on the components before the matrix does.
void spherx_mat(float rho, float phi, float theta, const rmat3& m, const rvec3& s, rvec3& out) {
  const rvec3 v = spherical(rho, phi, theta);
  const rvec3 w = {s[0] * v[0], s[1] * v[1], s[2] * v[2]};
  for (int i = 0; i < 3; ++i) out[i] = m[i][0] * w[0] + m[i][1] * w[1] + m[i][2] * w[2];
}

void apsym(const rmat3& r, const rvec3& x, rvec3& out, const rvec3& t, int n) {
  // Built in a local, so out may be the same object as x or t.
  rvec3 o{};
  for (int i = 0; i < 3; ++i) o[i] = static_cast<float>(n) * t[i] + r[i][0] * x[0] + r[i][1] * x[1] + r[i][2] * x[2];
  out = o;
}

void change_setting(const rmat3& m, const rvec3& o, rvec3& p) {
  rvec3 q{};
  // The indices m[k][j] apply the transpose of m, after the origin o is subtracted.
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) q[j] += m[k][j] * (p[k] - o[k]);
  p = q;
}

// In-place complex transform of nn (re, im) pairs; nn must be a power of two and sign +1 or -1.
// Nothing is normalised: a transform and its inverse together multiply the data by nn.
void four1(std::span<float> data, int nn, int sign) {
  // data(1..2 nn) in the 1-based notation of the description.
  auto d = [&](int i) -> float& { return data[static_cast<std::size_t>(i - 1)]; };
  const int n = 2 * nn;
  int j = 1;
  // Bit-reversal reordering: for nn = 4, j runs 1, 5, 3, 7, so only pairs 3 and 5 are swapped. The
  // test j > i keeps a pair from being swapped back.
  for (int i = 1; i <= n; i += 2) {
    if (j > i) {
      std::swap(d(j), d(i));
      std::swap(d(j + 1), d(i + 1));
    }
    int m = n / 2;
    while (m >= 2 && j > m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
  int mmax = 2;
  while (n > mmax) {
    const int istep = 2 * mmax;
    const double theta = 6.28318530717959 / (sign * mmax);
    const double s = std::sin(0.5 * theta);
    // wpr is cos(theta) - 1 in a form that keeps its precision for small angles; the recurrence
    // below adds it to wr.
    const double wpr = -2.0 * s * s, wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (int m = 1; m <= mmax; m += 2) {
      for (int i = m; i <= n; i += istep) {
        const int k = i + mmax;
        const float tr = static_cast<float>(wr) * d(k) - static_cast<float>(wi) * d(k + 1);
        const float ti = static_cast<float>(wr) * d(k + 1) + static_cast<float>(wi) * d(k);
        d(k) = d(i) - tr;
        d(k + 1) = d(i + 1) - ti;
        d(i) += tr;
        d(i + 1) += ti;
      }
      const double wt = wr;
      wr = wr * wpr - wi * wpi + wr;
      wi = wi * wpr + wt * wpi + wi;
    }
    mmax = istep;
  }
}

// Transforms n real values (n a power of two) as n/2 complex ones. The forward result packs the
// two purely real terms, zero and highest frequency, into d(1) and d(2). Forward then inverse
// multiplies the data by n/2.
void realft(std::span<float> data, int n, int sign) {
  auto d = [&](int i) -> float& { return data[static_cast<std::size_t>(i - 1)]; };
  double theta = 3.141592653589793 / static_cast<double>(n / 2);
  const float c1 = 0.5f;
  float c2;
  if (sign == 1) {
    c2 = -0.5f;
    four1(data, n / 2, 1);
  } else {
    c2 = 0.5f;
    theta = -theta;
  }
  const double s = std::sin(0.5 * theta);
  const double wpr = -2.0 * s * s, wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;
  // Handles bins in mirrored pairs: for n = 16, i = 2 joins elements 3, 4 with 15, 16. The middle
  // pair 9, 10 is skipped because the formulas would leave it unchanged.
  for (int i = 2; i <= n / 4; ++i) {
    const int i1 = 2 * i - 1, i2 = i1 + 1, i3 = n + 3 - i2, i4 = i3 + 1;
    const float wrs = static_cast<float>(wr), wis = static_cast<float>(wi);
    const float h1r = c1 * (d(i1) + d(i3)), h1i = c1 * (d(i2) - d(i4));
    const float h2r = -c2 * (d(i2) + d(i4)), h2i = c2 * (d(i1) - d(i3));
    d(i1) = h1r + wrs * h2r - wis * h2i;
    d(i2) = h1i + wrs * h2i + wis * h2r;
    d(i3) = h1r - wrs * h2r + wis * h2i;
    d(i4) = -h1i + wrs * h2i + wis * h2r;
    const double wt = wr;
    wr = wr * wpr - wi * wpi + wr;
    wi = wi * wpr + wt * wpi + wi;
  }
  if (sign == 1) {
    const float h1r = d(1);
    d(1) = h1r + d(2);
    d(2) = h1r - d(2);
  } else {
    const float h1r = d(1);
    d(1) = c1 * (h1r + d(2));
    d(2) = c1 * (h1r - d(2));
    four1(data, n / 2, -1);
  }
}

void smooft(std::span<float> y, int n, float pts, int mmax) {
  // The 2 pts extra zeros keep the periodic transform from mixing the two ends of the data.
  const int want = std::max(2, n + static_cast<int>(std::lround(2.0f * pts)));
  int m = 2;
  while (m < want) m *= 2;
  if (m > mmax || static_cast<std::size_t>(m) > y.size()) {
    pravon_inout::stop_cond("=> Too many points for Fourier filtering!", 1);
    return;
  }
  for (int j = n + 1; j <= m; ++j) y[static_cast<std::size_t>(j - 1)] = 0.0f;
  const float ratio = pts / static_cast<float>(m);
  const float k = ratio * ratio;
  realft(y, m, 1);
  const float half = static_cast<float>(m / 2);
  y[0] /= half;
  float f = 1.0f;
  for (int j = 1; j <= m / 2 - 1; ++j) {
    float& a = y[static_cast<std::size_t>(2 * j)];
    float& b = y[static_cast<std::size_t>(2 * j + 1)];
    if (std::fabs(f) > 1.0e-8f) {
      // Parabolic low-pass window, reaching zero at j = m / pts: with n = 1000 and pts = 10, m is
      // 1024 and bins from 103 on vanish. Dividing by half cancels the factor m/2 of the transform
      // pair. Once f is zero, the remaining bins are simply cleared.
      f = std::max(0.0f, (1.0f - k * static_cast<float>(j) * static_cast<float>(j)) / half);
      a *= f;
      b *= f;
    } else {
      a = 0.0f;
      b = 0.0f;
    }
  }
  // The highest frequency, j = m/2, sits in y[1], where k j^2 equals pts^2 / 4.
  y[1] *= std::max(0.0f, (1.0f - 0.25f * pts * pts) / half);
  realft(y, m, -1);
}

}  // namespace pn_math
