#include "pvu_math.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace math {

namespace {
// The abscissa step of derivee_premiere, kept from one node to the next (the last node
// reuses the step of the one before).
float h_step = 0.0f;
}  // namespace

void derivee_seconde(const float* x, const float* y, int n, float* y2) {
  if (n <= 0) return;
  if (n == 1) {
    y2[0] = 0.0f;
    return;
  }
  // Clamped ends: the first derivative of each end is the slope of its end interval.
  const float yp1 = (y[1] - y[0]) / (x[1] - x[0]);
  const float ypn = (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]);
  std::vector<float> u(static_cast<std::size_t>(n));
  y2[0] = -0.5f;
  u[0] = (3.0f / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - yp1);
  for (int i = 1; i < n - 1; ++i) {
    const float sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    const float p = sig * y2[i - 1] + 2.0f;
    y2[i] = (sig - 1.0f) / p;
    u[i] = (6.0f * ((y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1])) /
                (x[i + 1] - x[i - 1]) -
            sig * u[i - 1]) /
           p;
  }
  const float qn = 0.5f;
  const float un =
      (3.0f / (x[n - 1] - x[n - 2])) * (ypn - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
  y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0f);
  for (int k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
}

void splint(const float* xa, const float* ya, int n, const float* y2a, float x, float& y) {
  if (n <= 0) return;
  int klo = 1, khi = n;  // 1-based, as the bisection is written
  while (khi - klo > 1) {
    const int k = (khi + klo) / 2;
    if (xa[k - 1] > x)
      khi = k;
    else
      klo = k;
  }
  const float h = xa[khi - 1] - xa[klo - 1];
  if (std::fabs(h) <= 1e-6f) return;
  const float a = (xa[khi - 1] - x) / h;
  const float b = (x - xa[klo - 1]) / h;
  y = a * ya[klo - 1] + b * ya[khi - 1] +
      ((a * a * a - a) * y2a[klo - 1] + (b * b * b - b) * y2a[khi - 1]) * (h * h) / 6.0f;
}

void derivee_premiere(const float* x, const float* y, int n, float* dy, const float* y2) {
  if (n <= 0) return;
  if (n == 1) {
    dy[0] = 0.0f;
    return;
  }
  for (int i = 0; i < n; ++i) {
    if (i != n - 1) h_step = x[i + 1] - x[i];
    float lo = 0.0f, hi = 0.0f;
    splint(x, y, n, y2, x[i] - h_step / 2.0f, lo);
    splint(x, y, n, y2, x[i] + h_step / 2.0f, hi);
    dy[i] = (hi - lo) / h_step;
  }
}

namespace {

// One pass of the 1-5-10 weights over y(0..n-1) into w, neighbours beyond the ends dropped.
void smooth_any_length(const float* y, int n, float* w) {
  static constexpr float weight[4] = {0.0f, 10.0f, 5.0f, 1.0f};  // by distance 0..3
  for (int i = 0; i < n; ++i) {
    float sum = 0.0f, total = 0.0f;
    for (int d = 1; d <= 3; ++d) {
      if (i - d >= 0) sum += weight[d] * y[i - d], total += weight[d];
      if (i + d < n) sum += weight[d] * y[i + d], total += weight[d];
    }
    w[i] = sum / total;
  }
}

// The same pass written term by term for n >= 6 (the end rows and the interior row).
void smooth_long(const float* y, int n, float* w) {
  auto Y = [y](int i) { return y[i - 1]; };  // 1-based
  w[0] = (10 * Y(2) + 5 * Y(3) + Y(4)) / 16;
  w[1] = (10 * Y(1) + 10 * Y(3) + 5 * Y(4) + Y(5)) / 26;
  w[2] = (5 * Y(1) + 10 * Y(2) + 10 * Y(4) + 5 * Y(5) + Y(6)) / 31;
  for (int i = 4; i <= n - 3; ++i)
    w[i - 1] = (Y(i - 3) + Y(i + 3) + 5 * (Y(i - 2) + Y(i + 2)) + 10 * (Y(i - 1) + Y(i + 1))) / 32;
  w[n - 3] = (Y(n - 5) + 5 * Y(n - 4) + 10 * Y(n - 3) + 10 * Y(n - 1) + 5 * Y(n)) / 31;
  w[n - 2] = (Y(n - 4) + 5 * Y(n - 3) + 10 * Y(n - 2) + 10 * Y(n)) / 26;
  w[n - 1] = (Y(n - 3) + 5 * Y(n - 2) + 10 * Y(n - 1)) / 16;
}

}  // namespace

void smoothing_proc(float* y, int n, int niter) {
  if (n <= 1 || niter <= 0) return;
  std::vector<float> w(static_cast<std::size_t>(n));
  for (int pass = 0; pass < niter; ++pass) {
    if (n >= 6)
      smooth_long(y, n, w.data());
    else
      smooth_any_length(y, n, w.data());
    std::copy(w.begin(), w.end(), y);
  }
}

void interpolation_cubic_spline(const float* x, const float* y, int n, float xv, float& yv) {
  if (n <= 0) return;
  std::vector<float> y2(static_cast<std::size_t>(n));
  derivee_seconde(x, y, n, y2.data());
  splint(x, y, n, y2.data(), xv, yv);
}

}  // namespace math
