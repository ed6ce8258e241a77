// fft_harm: the three-dimensional transform hfft, the split-radix sfft and
// the convolutions built on it.
//
// hfft works axis by axis. For each axis the lines of the array are taken in
// chunks of a few lines at once, copied into a small contiguous buffer (n rows
// of the chunk's width, real and imaginary parts apart), transformed there by
// radix-4 decimation-in-frequency stages (and one radix-2 stage when log2 n
// is odd) and copied back in natural order. The buffer stays in cache and the
// butterflies run along the chunk's width, so the inner loops are contiguous
// whatever the stride of the axis.
#include "TSLB_fft.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fortio_text.h"

namespace fft_harm {

namespace {

constexpr double two_pi = 6.283185307179586476925286766559;

// m when n == 2^m with lo <= m <= hi, else -1.
int log2_in(long long n, int lo, int hi) {
  for (int m = lo; m <= hi; ++m)
    if (n == (1LL << m)) return m;
  return -1;
}

// The twiddle table exp(sign*2*pi*i*j/n), j = 0..n-1, and the bit reversal of
// the row indices of a line of n values.
struct line_plan {
  int n = 0;
  std::vector<float> wr, wi;
  std::vector<int> rev;
};

line_plan make_plan(int n, int sign) {
  line_plan p;
  p.n = n;
  p.wr.resize(static_cast<std::size_t>(n));
  p.wi.resize(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    const double a = two_pi * static_cast<double>(j) / static_cast<double>(n);
    p.wr[static_cast<std::size_t>(j)] = static_cast<float>(std::cos(a));
    p.wi[static_cast<std::size_t>(j)] = static_cast<float>(sign * std::sin(a));
  }
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  p.rev.resize(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r) {
    int v = 0;
    for (int b = 0; b < bits; ++b)
      if (r & (1 << b)) v |= 1 << (bits - 1 - b);
    p.rev[static_cast<std::size_t>(r)] = v;
  }
  return p;
}

// Transforms the C columns of a buffer of n rows (row r at re + r*C) in
// place; the result of row r is the frequency rev[r]. Sign +1 or -1 of the
// exponent.
template <int Sign, int Fixed>
void fft_rows(const line_plan& p, float* re, float* im, int width) {
  // A chunk of the full width has a constant trip count in the inner loops,
  // which lets the compiler keep them in vector registers.
  const int C = Fixed > 0 ? Fixed : width;
  const int n = p.n;
  int span = n;
  while (span >= 4) {
    const int q = span / 4;
    const int t = n / span;
    for (int g = 0; g < n; g += span) {
      for (int j = 0; j < q; ++j) {
        const float w1r = p.wr[static_cast<std::size_t>(j * t)];
        const float w1i = p.wi[static_cast<std::size_t>(j * t)];
        const float w2r = p.wr[static_cast<std::size_t>(2 * j * t)];
        const float w2i = p.wi[static_cast<std::size_t>(2 * j * t)];
        const float w3r = p.wr[static_cast<std::size_t>(3 * j * t)];
        const float w3i = p.wi[static_cast<std::size_t>(3 * j * t)];
        float* ar = re + static_cast<std::ptrdiff_t>(g + j) * C;
        float* ai = im + static_cast<std::ptrdiff_t>(g + j) * C;
        float* br = ar + static_cast<std::ptrdiff_t>(q) * C;
        float* bi = ai + static_cast<std::ptrdiff_t>(q) * C;
        float* cr = br + static_cast<std::ptrdiff_t>(q) * C;
        float* ci = bi + static_cast<std::ptrdiff_t>(q) * C;
        float* dr = cr + static_cast<std::ptrdiff_t>(q) * C;
        float* di = ci + static_cast<std::ptrdiff_t>(q) * C;
        for (int c = 0; c < C; ++c) {
          const float s0r = ar[c] + cr[c], s0i = ai[c] + ci[c];
          const float d0r = ar[c] - cr[c], d0i = ai[c] - ci[c];
          const float s1r = br[c] + dr[c], s1i = bi[c] + di[c];
          const float d1r = br[c] - dr[c], d1i = bi[c] - di[c];
          // Sign*i*(b - d)
          const float jr = Sign > 0 ? -d1i : d1i;
          const float ji = Sign > 0 ? d1r : -d1r;
          ar[c] = s0r + s1r;
          ai[c] = s0i + s1i;
          const float tr = s0r - s1r, ti = s0i - s1i;
          br[c] = tr * w2r - ti * w2i;
          bi[c] = tr * w2i + ti * w2r;
          const float ur = d0r + jr, ui = d0i + ji;
          cr[c] = ur * w1r - ui * w1i;
          ci[c] = ur * w1i + ui * w1r;
          const float vr = d0r - jr, vi = d0i - ji;
          dr[c] = vr * w3r - vi * w3i;
          di[c] = vr * w3i + vi * w3r;
        }
      }
    }
    span /= 4;
  }
  if (span == 2) {
    for (int g = 0; g < n; g += 2) {
      float* ar = re + static_cast<std::ptrdiff_t>(g) * C;
      float* ai = im + static_cast<std::ptrdiff_t>(g) * C;
      float* br = ar + C;
      float* bi = ai + C;
      for (int c = 0; c < C; ++c) {
        const float xr = ar[c], xi = ai[c];
        ar[c] = xr + br[c];
        ai[c] = xi + bi[c];
        br[c] = xr - br[c];
        bi[c] = xi - bi[c];
      }
    }
  }
}

// Work buffers of one axis pass.
struct chunk_buffer {
  std::vector<float> re, im;
  int width = 0;
};

// Lines per chunk for lines of n values: up to 16, fewer for long lines so
// that a chunk stays near 64 K values.
int chunk_width(int n) { return std::max(1, std::min(16, 65536 / n)); }

template <int Sign>
void run_rows(const line_plan& p, chunk_buffer& b, int C) {
  if (C == 16)
    fft_rows<Sign, 16>(p, b.re.data(), b.im.data(), C);
  else
    fft_rows<Sign, 0>(p, b.re.data(), b.im.data(), C);
}

// Transforms along an axis whose lines start at consecutive elements: ncols
// lines starting at a + base + c (c = 0..ncols-1), element r of a line at
// stride*r.
template <int Sign>
void axis_contiguous(float* a, std::ptrdiff_t base, std::ptrdiff_t stride, std::ptrdiff_t ncols,
                     const line_plan& p, chunk_buffer& b, float scale) {
  const int n = p.n;
  for (std::ptrdiff_t c0 = 0; c0 < ncols; c0 += b.width) {
    const int C = static_cast<int>(std::min<std::ptrdiff_t>(b.width, ncols - c0));
    for (int r = 0; r < n; ++r) {
      const float* src = a + 2 * (base + stride * r + c0);
      float* xr = b.re.data() + static_cast<std::ptrdiff_t>(r) * C;
      float* xi = b.im.data() + static_cast<std::ptrdiff_t>(r) * C;
      for (int c = 0; c < C; ++c) {
        xr[c] = src[2 * c] * scale;
        xi[c] = src[2 * c + 1] * scale;
      }
    }
    run_rows<Sign>(p, b, C);
    for (int r = 0; r < n; ++r) {
      float* dst = a + 2 * (base + stride * p.rev[static_cast<std::size_t>(r)] + c0);
      const float* xr = b.re.data() + static_cast<std::ptrdiff_t>(r) * C;
      const float* xi = b.im.data() + static_cast<std::ptrdiff_t>(r) * C;
      for (int c = 0; c < C; ++c) {
        dst[2 * c] = xr[c];
        dst[2 * c + 1] = xi[c];
      }
    }
  }
}

// Transforms the contiguous lines of the first axis: nlines lines of n
// values, line l at a + l*n.
template <int Sign>
void axis_lines(float* a, std::ptrdiff_t nlines, const line_plan& p, chunk_buffer& b,
                float scale) {
  const int n = p.n;
  for (std::ptrdiff_t l0 = 0; l0 < nlines; l0 += b.width) {
    const int C = static_cast<int>(std::min<std::ptrdiff_t>(b.width, nlines - l0));
    for (int c = 0; c < C; ++c) {
      const float* src = a + 2 * (l0 + c) * n;
      for (int r = 0; r < n; ++r) {
        b.re[static_cast<std::size_t>(r * C + c)] = src[2 * r] * scale;
        b.im[static_cast<std::size_t>(r * C + c)] = src[2 * r + 1] * scale;
      }
    }
    run_rows<Sign>(p, b, C);
    for (int c = 0; c < C; ++c) {
      float* dst = a + 2 * (l0 + c) * n;
      for (int r = 0; r < n; ++r) {
        const int k = p.rev[static_cast<std::size_t>(r)];
        dst[2 * k] = b.re[static_cast<std::size_t>(r * C + c)];
        dst[2 * k + 1] = b.im[static_cast<std::size_t>(r * C + c)];
      }
    }
  }
}

template <int Sign>
void transform3d(float* a, const std::array<int, 3>& d, float scale) {
  const std::ptrdiff_t n0 = d[0], n1 = d[1], n2 = d[2];
  chunk_buffer b;
  auto prepare = [&](int n) {
    b.width = chunk_width(n);
    b.re.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(b.width), 0.0f);
    b.im.assign(b.re.size(), 0.0f);
    return make_plan(n, Sign);
  };
  {
    const line_plan p = prepare(d[0]);
    axis_lines<Sign>(a, n1 * n2, p, b, scale);
  }
  {
    const line_plan p = prepare(d[1]);
    for (std::ptrdiff_t k = 0; k < n2; ++k) axis_contiguous<Sign>(a, k * n0 * n1, n0, n0, p, b, 1.0f);
  }
  {
    const line_plan p = prepare(d[2]);
    axis_contiguous<Sign>(a, 0, n0 * n1, n0 * n1, p, b, 1.0f);
  }
}

bool is_inverse_mode(const std::optional<std::string_view>& mode) {
  return mode && fortio::equal(*mode, "INV");
}

// The split-radix transform of the length-n arrays x, y counted from 1
// (x[0], y[0] unused), negative exponent, unscaled.
void split_radix(std::vector<float>& x, std::vector<float>& y, int n, int m) {
  int n2 = 2 * n;
  for (int k = 1; k <= m - 1; ++k) {
    n2 /= 2;
    const int n4 = n2 / 4;
    const double e = two_pi / n2;
    for (int j = 1; j <= n4; ++j) {
      const double a = (j - 1) * e;
      const float cc1 = static_cast<float>(std::cos(a));
      const float ss1 = static_cast<float>(std::sin(a));
      const float cc3 = static_cast<float>(std::cos(3.0 * a));
      const float ss3 = static_cast<float>(std::sin(3.0 * a));
      int is = j;
      int id = 2 * n2;
      do {
        for (int i0 = is; i0 <= n - 1; i0 += id) {
          const int i1 = i0 + n4, i2 = i1 + n4, i3 = i2 + n4;
          float r1 = x[i0] - x[i2];
          x[i0] = x[i0] + x[i2];
          float r2 = x[i1] - x[i3];
          x[i1] = x[i1] + x[i3];
          const float s1 = y[i0] - y[i2];
          y[i0] = y[i0] + y[i2];
          float s2 = y[i1] - y[i3];
          y[i1] = y[i1] + y[i3];
          const float s3 = r1 - s2;
          r1 = r1 + s2;
          s2 = r2 - s1;
          r2 = r2 + s1;
          x[i2] = r1 * cc1 - s2 * ss1;
          y[i2] = -s2 * cc1 - r1 * ss1;
          x[i3] = s3 * cc3 + r2 * ss3;
          y[i3] = r2 * cc3 - s3 * ss3;
        }
        is = 2 * id - n2 + j;
        id = 4 * id;
      } while (is < n);
    }
  }
  // Length-2 butterflies.
  int is = 1;
  int id = 4;
  do {
    for (int i0 = is; i0 <= n; i0 += id) {
      const int i1 = i0 + 1;
      const float r1 = x[i0];
      x[i0] = r1 + x[i1];
      x[i1] = r1 - x[i1];
      const float t1 = y[i0];
      y[i0] = t1 + y[i1];
      y[i1] = t1 - y[i1];
    }
    is = 2 * id - 1;
    id = 4 * id;
  } while (is < n);
  // Bit reversal.
  int j = 1;
  for (int i = 1; i <= n - 1; ++i) {
    if (i < j) {
      std::swap(x[j], x[i]);
      std::swap(y[j], y[i]);
    }
    int k = n / 2;
    while (k < j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
}

// The transform of sfft into out (out may be the input); false for a bad
// length, out untouched.
bool sfft_into(std::span<const complex_sp> in, std::span<complex_sp> out, bool inverse) {
  const int n = static_cast<int>(in.size());
  const int m = log2_in(static_cast<long long>(in.size()), 1, 20);
  if (m < 0) return false;
  std::vector<float> x(static_cast<std::size_t>(n) + 1), y(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    x[i] = in[i - 1].real();
    y[i] = inverse ? -in[i - 1].imag() : in[i - 1].imag();
  }
  split_radix(x, y, n, m);
  if (inverse) {
    const float f = 1.0f / static_cast<float>(n);
    for (int i = 1; i <= n; ++i) out[i - 1] = complex_sp(x[i] * f, -(y[i] * f));
  } else {
    for (int i = 1; i <= n; ++i) out[i - 1] = complex_sp(x[i], y[i]);
  }
  return true;
}

// Samples f rotated by half the length, g unrotated, at the abscissae xs,
// and returns the inverse transform of the product of their transforms.
std::vector<complex_sp> sampled_convolution(const model_function& f, std::span<const float> pf,
                                            const model_function& g, std::span<const float> pg,
                                            const std::vector<float>& xs) {
  const int n = static_cast<int>(xs.size());
  const int h = n / 2;
  std::vector<complex_sp> fx(static_cast<std::size_t>(n)), gx(static_cast<std::size_t>(n));
  for (int i = 1; i <= h; ++i) fx[static_cast<std::size_t>(h + i - 1)] = complex_sp(f(xs[i - 1], pf), 0.0f);
  for (int i = h + 1; i <= n; ++i) fx[static_cast<std::size_t>(i - h - 1)] = complex_sp(f(xs[i - 1], pf), 0.0f);
  for (int i = 1; i <= n; ++i) gx[static_cast<std::size_t>(i - 1)] = complex_sp(g(xs[i - 1], pg), 0.0f);
  sfft(fx);
  sfft(gx);
  for (int i = 0; i < n; ++i) fx[static_cast<std::size_t>(i)] *= gx[static_cast<std::size_t>(i)];
  sfft(fx, "INV");
  return fx;
}

}  // namespace

void hfft(std::span<complex_sp> a, const std::array<int, 3>& dims, int inv, int& iferr) {
  iferr = 1;
  long long total = 1;
  for (int d : dims) {
    if (log2_in(d, 3, 20) < 0) return;
    total *= d;
  }
  if (static_cast<long long>(a.size()) != total) return;
  iferr = 0;
  if (inv == 0) return;
  float* p = reinterpret_cast<float*>(a.data());
  if (inv > 0) {
    transform3d<+1>(p, dims, 1.0f);
  } else {
    transform3d<-1>(p, dims, static_cast<float>(1.0 / static_cast<double>(total)));
  }
}

void sfft(std::span<complex_sp> a, std::optional<std::string_view> mode, int* iferr) {
  const bool ok = sfft_into(a, a, is_inverse_mode(mode));
  if (iferr) *iferr = ok ? 0 : 1;
}

std::vector<complex_sp> f_fft(std::span<const complex_sp> a, std::optional<std::string_view> mode) {
  std::vector<complex_sp> out(a.begin(), a.end());
  sfft_into(a, out, is_inverse_mode(mode));
  return out;
}

std::vector<float> convol(const model_function& f, std::span<const float> pf,
                          const model_function& g, std::span<const float> pg,
                          const sampling_interval& interval) {
  const int n = interval.np;
  if (log2_in(n, 1, 20) < 0) return {};
  const float step = (interval.high - interval.low) / static_cast<float>(n - 1);
  std::vector<float> xs(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) xs[static_cast<std::size_t>(i - 1)] = interval.low + step * static_cast<float>(i - 1);
  const std::vector<complex_sp> prod = sampled_convolution(f, pf, g, pg, xs);
  std::vector<float> res(static_cast<std::size_t>(n));
  res[0] = prod[0].real();
  for (int i = 1; i < n; ++i)
    res[static_cast<std::size_t>(i)] = (prod[static_cast<std::size_t>(i)].real() + prod[static_cast<std::size_t>(i - 1)].real()) / 2.0f;
  float sum = 0.0f;
  for (float v : res) sum += v;
  const float area = step * sum;
  if (area != 0.0f)
    for (float& v : res) v /= area;
  return res;
}

std::vector<float> convol_peaks(const model_function& f, std::span<const float> pf,
                                const model_function& g, std::span<const float> pg, float wd,
                                int np) {
  if (np < 1 || np > (1 << 20) || pf.empty()) return {};
  int P = 2;
  while (P < np) P *= 2;
  const float W = wd * pf[0];
  const float step = 2.0f * W / static_cast<float>(P - 1);
  std::vector<float> xv(static_cast<std::size_t>(P));
  for (int i = 1; i <= P; ++i) xv[static_cast<std::size_t>(i - 1)] = -W + step * static_cast<float>(i - 1);
  const std::vector<complex_sp> convo = sampled_convolution(f, pf, g, pg, xv);
  std::vector<complex_sp> fx(static_cast<std::size_t>(P));
  fx[0] = convo[0];
  for (int i = 1; i < P; ++i)
    fx[static_cast<std::size_t>(i)] = (convo[static_cast<std::size_t>(i)] + convo[static_cast<std::size_t>(i - 1)]) / 2.0f;
  float sum = 0.0f;
  for (const complex_sp& v : fx) sum += v.real();
  const float area = step * sum;
  if (area != 0.0f)
    for (complex_sp& v : fx) v /= area;
  std::vector<float> res(static_cast<std::size_t>(np));
  if (P == np) {
    for (int i = 0; i < np; ++i) res[static_cast<std::size_t>(i)] = fx[static_cast<std::size_t>(i)].real();
    return res;
  }
  res[static_cast<std::size_t>(np - 1)] = fx[static_cast<std::size_t>(P - 1)].real();
  int j = 1;
  for (int i = 1; i <= np - 1; ++i) {
    const float x = -W + (2.0f * W / static_cast<float>(np - 1)) * static_cast<float>(i - 1);
    while (j < P && x > xv[static_cast<std::size_t>(j - 1)]) ++j;
    if (j == 1) {
      res[static_cast<std::size_t>(i - 1)] = fx[0].real();
    } else {
      const float f0 = fx[static_cast<std::size_t>(j - 2)].real();
      const float f1 = fx[static_cast<std::size_t>(j - 1)].real();
      res[static_cast<std::size_t>(i - 1)] = f0 + (f1 - f0) * (x - xv[static_cast<std::size_t>(j - 2)]) / step;
    }
  }
  return res;
}

}  // namespace fft_harm
