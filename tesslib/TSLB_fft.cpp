// fft_harm: the three-dimensional transform hfft, the split-radix sfft and
// the convolutions built on it.
//
// hfft works axis by axis. For each axis the lines of the array are taken in
// chunks of a few lines at once, copied into a small contiguous buffer (n rows
// of the chunk's width, real and imaginary parts apart), transformed there by
// radix-4 decimation-in-frequency stages (the last two levels fused with the
// radix-2 level into one pass when log2 n is odd) and copied back in natural
// order. The buffer stays in cache and the butterflies run along the chunk's
// width, so the inner loops are contiguous whatever the stride of the axis
// and compile to vector code. The first two axes are done plane by plane, so
// that a plane is read from memory once for both; the third axis sweeps the
// whole array. Every value goes through the same operations in the same order
// as in a plain radix-4 pass followed by a radix-2 pass, so the results do
// not depend on the chunking.
#include "TSLB_fft.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// The tables of one line length n for the exponent sign `sign`: the twiddles
// of every radix-4 stage, stage after stage (spans n, n/4, ... down to 4 or
// 8), six reals per butterfly j = 0 .. span/4 - 1 (w^j, w^2j, w^3j with
// w = exp(Sign*2*pi*i/span)), and the bit reversal of the n frequencies.
struct line_plan {
  int n = 0;
  std::vector<float> tw;
  std::vector<int> rev;
};

line_plan make_plan(int n, int sign) {
  line_plan p;
  p.n = n;
  for (int span = n; span >= 4; span /= 4) {
    for (int j = 0; j < span / 4; ++j)
      for (int m = 1; m <= 3; ++m) {
        const double a = two_pi * static_cast<double>(m * j) / static_cast<double>(span);
        p.tw.push_back(static_cast<float>(std::cos(a)));
        p.tw.push_back(static_cast<float>(sign * std::sin(a)));
      }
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

// The butterflies work on W columns at once: one row of a butterfly is W
// real parts (at xr) and W imaginary parts (at xi), and the rows never
// overlap, which the restrict qualifiers tell the compiler so that the
// column loops become vector code.

// One radix-4 butterfly on values: a, b, c, d in, the outputs of the
// frequencies 0, 2, 1, 3 out (before any twiddle).
template <int Sign>
inline void butterfly4(float ar, float ai, float br, float bi, float cr, float ci, float dr,
                       float di, float& o0r, float& o0i, float& o1r, float& o1i, float& o2r,
                       float& o2i, float& o3r, float& o3i) {
  const float s0r = ar + cr, s0i = ai + ci;
  const float d0r = ar - cr, d0i = ai - ci;
  const float s1r = br + dr, s1i = bi + di;
  const float d1r = br - dr, d1i = bi - di;
  // Sign*i*(b - d)
  const float jr = Sign > 0 ? -d1i : d1i;
  const float ji = Sign > 0 ? d1r : -d1r;
  o0r = s0r + s1r;
  o0i = s0i + s1i;
  o1r = s0r - s1r;
  o1i = s0i - s1i;
  o2r = d0r + jr;
  o2i = d0i + ji;
  o3r = d0r - jr;
  o3i = d0i - ji;
}

// The sum and the difference of the complex values a and b.
inline void butterfly2(float ar, float ai, float br, float bi, float& sr, float& si, float& dr,
                       float& di) {
  sr = ar + br;
  si = ai + bi;
  dr = ar - br;
  di = ai - bi;
}

// x <- x*w for the complex x = (xr, xi) and w = (wr, wi).
inline void twiddle(float& xr, float& xi, float wr, float wi) {
  const float r = xr * wr - xi * wi;
  xi = xr * wi + xi * wr;
  xr = r;
}

// Radix-4 decimation in frequency on the rows a, b, c, d (a quarter span
// apart), in place: the outputs of the frequencies 0, 2, 1, 3 times 1, w^2,
// w, w^3 when Twiddled (tw = w, w^2, w^3 as real and imaginary parts).
template <int Sign, int W, bool Twiddled>
inline void radix4(float* __restrict ar, float* __restrict ai, float* __restrict br,
                   float* __restrict bi, float* __restrict cr, float* __restrict ci,
                   float* __restrict dr, float* __restrict di, const float* tw) {
  float w1r = 1.0f, w1i = 0.0f, w2r = 1.0f, w2i = 0.0f, w3r = 1.0f, w3i = 0.0f;
  if constexpr (Twiddled) {
    w1r = tw[0];
    w1i = tw[1];
    w2r = tw[2];
    w2i = tw[3];
    w3r = tw[4];
    w3i = tw[5];
  }
  for (int c = 0; c < W; ++c) {
    float o0r, o0i, o1r, o1i, o2r, o2i, o3r, o3i;
    butterfly4<Sign>(ar[c], ai[c], br[c], bi[c], cr[c], ci[c], dr[c], di[c], o0r, o0i, o1r, o1i,
                     o2r, o2i, o3r, o3i);
    if constexpr (Twiddled) {
      twiddle(o1r, o1i, w2r, w2i);
      twiddle(o2r, o2i, w1r, w1i);
      twiddle(o3r, o3i, w3r, w3i);
    }
    ar[c] = o0r;
    ai[c] = o0i;
    br[c] = o1r;
    bi[c] = o1i;
    cr[c] = o2r;
    ci[c] = o2i;
    dr[c] = o3r;
    di[c] = o3i;
  }
}

// The last three radix-2 levels in one pass over the rows x0 .. x7 (one row
// apart): the radix-4 stage of span 8 (butterflies j = 0 and 1, the latter
// with the twiddles tw) and the radix-2 stage, kept in registers in between.
template <int Sign, int W>
inline void radix8(float* __restrict x0r, float* __restrict x0i, float* __restrict x1r,
                   float* __restrict x1i, float* __restrict x2r, float* __restrict x2i,
                   float* __restrict x3r, float* __restrict x3i, float* __restrict x4r,
                   float* __restrict x4i, float* __restrict x5r, float* __restrict x5i,
                   float* __restrict x6r, float* __restrict x6i, float* __restrict x7r,
                   float* __restrict x7i, const float* tw) {
  const float w1r = tw[0], w1i = tw[1], w2r = tw[2], w2i = tw[3], w3r = tw[4], w3i = tw[5];
  for (int c = 0; c < W; ++c) {
    float u0r, u0i, u1r, u1i, u2r, u2i, u3r, u3i, v0r, v0i, v1r, v1i, v2r, v2i, v3r, v3i;
    butterfly4<Sign>(x0r[c], x0i[c], x2r[c], x2i[c], x4r[c], x4i[c], x6r[c], x6i[c], u0r, u0i,
                     u1r, u1i, u2r, u2i, u3r, u3i);
    butterfly4<Sign>(x1r[c], x1i[c], x3r[c], x3i[c], x5r[c], x5i[c], x7r[c], x7i[c], v0r, v0i,
                     v1r, v1i, v2r, v2i, v3r, v3i);
    twiddle(v1r, v1i, w2r, w2i);
    twiddle(v2r, v2i, w1r, w1i);
    twiddle(v3r, v3i, w3r, w3i);
    butterfly2(u0r, u0i, v0r, v0i, x0r[c], x0i[c], x1r[c], x1i[c]);
    butterfly2(u1r, u1i, v1r, v1i, x2r[c], x2i[c], x3r[c], x3i[c]);
    butterfly2(u2r, u2i, v2r, v2i, x4r[c], x4i[c], x5r[c], x5i[c]);
    butterfly2(u3r, u3i, v3r, v3i, x6r[c], x6i[c], x7r[c], x7i[c]);
  }
}

// Transforms W columns of a buffer of n rows in place, row r at re + r*S
// and im + r*S: radix-4 stages, then one radix-2 stage when log2 n is odd.
// The result of row r is the frequency rev[r].
template <int Sign, int W>
void fft_columns(const line_plan& p, float* re, float* im, std::ptrdiff_t S) {
  const int n = p.n;
  const float* tw = p.tw.data();
  // Radix-4 stages down to the span 4 (even log2 n) or 8 (odd log2 n).
  int span = n;
  for (; span >= 4 && span != 8; span /= 4) {
    const std::ptrdiff_t q = span / 4;
    const std::ptrdiff_t qs = q * S;
    for (std::ptrdiff_t g = 0; g < n; g += span) {
      float* ar = re + g * S;
      float* ai = im + g * S;
      radix4<Sign, W, false>(ar, ai, ar + qs, ai + qs, ar + 2 * qs, ai + 2 * qs, ar + 3 * qs,
                             ai + 3 * qs, nullptr);
      for (std::ptrdiff_t j = 1; j < q; ++j) {
        ar += S;
        ai += S;
        radix4<Sign, W, true>(ar, ai, ar + qs, ai + qs, ar + 2 * qs, ai + 2 * qs, ar + 3 * qs,
                              ai + 3 * qs, tw + 6 * j);
      }
    }
    tw += 6 * q;
  }
  if (span == 8) {
    for (std::ptrdiff_t g = 0; g < n; g += 8) {
      float* xr = re + g * S;
      float* xi = im + g * S;
      radix8<Sign, W>(xr, xi, xr + S, xi + S, xr + 2 * S, xi + 2 * S, xr + 3 * S, xi + 3 * S,
                      xr + 4 * S, xi + 4 * S, xr + 5 * S, xi + 5 * S, xr + 6 * S, xi + 6 * S,
                      xr + 7 * S, xi + 7 * S, tw + 6);
    }
  }
}

// The work buffer of one axis: n rows of `width` columns, the real parts
// in re and the imaginary parts in im; t, as many complex values, is where
// the lines of the first axis are turned into columns.
struct chunk_buffer {
  std::vector<float> re, im;
  std::vector<complex_sp> t;
  int width = 0;
};

// Lines taken at once along an axis of n values with ncols lines side by
// side (ncols a power of two >= 8): up to 32, fewer for long lines so that
// the buffer stays near 256 K values, never fewer than 8 (or ncols).
int chunk_width(int n, std::ptrdiff_t ncols) {
  int w = 32;
  while (w > 8 && static_cast<long long>(w) * n > 262144) w /= 2;
  return static_cast<int>(std::min<std::ptrdiff_t>(w, ncols));
}

void prepare_buffer(chunk_buffer& b, int n, std::ptrdiff_t ncols, bool transposing) {
  b.width = chunk_width(n, ncols);
  const std::size_t size = static_cast<std::size_t>(n) * static_cast<std::size_t>(b.width);
  b.re.assign(size, 0.0f);
  b.im.assign(size, 0.0f);
  b.t.assign(transposing ? size : 0, complex_sp());
}

template <int Sign>
void transform_buffer(const line_plan& p, chunk_buffer& b) {
  float* re = b.re.data();
  float* im = b.im.data();
  const int C = b.width;
  if (C % 16 == 0) {
    for (int c = 0; c < C; c += 16) fft_columns<Sign, 16>(p, re + c, im + c, C);
  } else {
    for (int c = 0; c < C; c += 8) fft_columns<Sign, 8>(p, re + c, im + c, C);
  }
}

// Splits count complex values into their real and imaginary parts (times
// scale), and joins them back.
void split_parts(const complex_sp* src, std::ptrdiff_t count, float scale, float* __restrict xr,
                 float* __restrict xi) {
  const float* __restrict s = reinterpret_cast<const float*>(src);
  for (std::ptrdiff_t k = 0; k < count; ++k) {
    xr[k] = s[2 * k] * scale;
    xi[k] = s[2 * k + 1] * scale;
  }
}

void join_parts(const float* __restrict xr, const float* __restrict xi, std::ptrdiff_t count,
                complex_sp* dst) {
  float* __restrict d = reinterpret_cast<float*>(dst);
  for (std::ptrdiff_t k = 0; k < count; ++k) {
    d[2 * k] = xr[k];
    d[2 * k + 1] = xi[k];
  }
}

// Transforms along an axis whose lines start at consecutive elements: ncols
// lines starting at a + c (c = 0..ncols-1), element r of a line at a +
// stride*r + c.
// Rows r whose zero[r] is set are all zero: they are not read. With
// real_out, the results go there (their real parts only, at the same
// places) instead of back into a.
template <int Sign>
void axis_strided(complex_sp* a, std::ptrdiff_t stride, std::ptrdiff_t ncols, const line_plan& p,
                  chunk_buffer& b, const std::vector<char>* zero = nullptr, float* real_out = nullptr) {
  const int n = p.n;
  const int C = b.width;
  for (std::ptrdiff_t c0 = 0; c0 < ncols; c0 += C) {
    for (std::ptrdiff_t r = 0; r < n; ++r) {
      if (zero && (*zero)[static_cast<std::size_t>(r)]) {
        std::fill_n(b.re.data() + r * C, C, 0.0f);
        std::fill_n(b.im.data() + r * C, C, 0.0f);
        continue;
      }
      split_parts(a + stride * r + c0, C, 1.0f, b.re.data() + r * C, b.im.data() + r * C);
    }
    transform_buffer<Sign>(p, b);
    for (std::ptrdiff_t r = 0; r < n; ++r) {
      const std::ptrdiff_t at = stride * p.rev[static_cast<std::size_t>(r)] + c0;
      if (real_out) std::copy_n(b.re.data() + r * C, C, real_out + at);
      else join_parts(b.re.data() + r * C, b.im.data() + r * C, C, a + at);
    }
  }
}

// True when the count complex values are all zero (of either sign; a NaN
// is not zero).
bool all_zero(const complex_sp* p, std::ptrdiff_t count) {
  const float* f = reinterpret_cast<const float*>(p);
  const std::ptrdiff_t m = 2 * count;
  auto bits = [](float x) {
    std::uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u & 0x7fffffffu;  // without the sign
  };
  std::ptrdiff_t i = 0;
  for (; i + 64 <= m; i += 64) {
    std::uint32_t any = 0;
    for (int j = 0; j < 64; ++j) any |= bits(f[i + j]);
    if (any) return false;
  }
  for (; i < m; ++i)
    if (bits(f[i])) return false;
  return true;
}

// One complex value as a single 8-byte move (a plain assignment of
// std::complex<float> moves the two parts apart).
inline void move_value(complex_sp* __restrict d, const complex_sp* __restrict s) {
  std::memcpy(d, s, sizeof(complex_sp));
}

// Transforms nlines contiguous lines of n values, line l at a + n*l, each
// value multiplied by scale on the way in. Four lines at a time are turned
// into columns of whole complex values, which are then split in cache.
// Lines that are all zero are left as they are: their transform is zero
// (a spectrum filled only to its resolution limit has many).
template <int Sign>
void axis_lines(complex_sp* a, std::ptrdiff_t nlines, const line_plan& p, chunk_buffer& b,
                float scale) {
  const std::ptrdiff_t n = p.n;
  const int C = b.width;
  complex_sp* __restrict t = b.t.data();
  for (std::ptrdiff_t l0 = 0; l0 < nlines; l0 += C) {
    if (all_zero(a + l0 * n, n * C)) continue;
    for (int c = 0; c < C; c += 4) {
      const complex_sp* __restrict s = a + (l0 + c) * n;
      for (std::ptrdiff_t r = 0; r < n; ++r) {
        complex_sp* __restrict row = t + r * C + c;
        move_value(row, s + r);
        move_value(row + 1, s + r + n);
        move_value(row + 2, s + r + 2 * n);
        move_value(row + 3, s + r + 3 * n);
      }
    }
    split_parts(t, n * C, scale, b.re.data(), b.im.data());
    transform_buffer<Sign>(p, b);
    join_parts(b.re.data(), b.im.data(), n * C, t);
    for (int c = 0; c < C; c += 4) {
      complex_sp* __restrict d = a + (l0 + c) * n;
      for (std::ptrdiff_t k = 0; k < n; ++k) {
        const complex_sp* __restrict row = t + p.rev[static_cast<std::size_t>(k)] * C + c;
        move_value(d + k, row);
        move_value(d + k + n, row + 1);
        move_value(d + k + 2 * n, row + 2);
        move_value(d + k + 3 * n, row + 3);
      }
    }
  }
}

// Reads one real of every 64 bytes of count complex values: a plane that
// fits in cache comes in by one sweep of independent reads, much faster than
// by the gathers of its first axis, which follow four lines at once. The sum
// only keeps the reads.
float read_ahead(const complex_sp* p, std::ptrdiff_t count) {
  const float* f = reinterpret_cast<const float*>(p);
  float sum = 0.0f;
  for (std::ptrdiff_t q = 0; q < 2 * count; q += 16) sum += f[q];
  return sum;
}

// The first two axes plane by plane (a plane stays in cache between them),
// then the third axis over the whole array. A plane that is all zero stays
// so through the first two axes: it is skipped there, and not read by the
// third.
template <int Sign>
void transform3d(complex_sp* a, const std::array<int, 3>& d, float scale, std::span<const char> filled,
                 float* real_out = nullptr) {
  const std::ptrdiff_t n0 = d[0], n1 = d[1], n2 = d[2];
  const line_plan p0 = make_plan(d[0], Sign);
  const line_plan p1 = d[1] == d[0] ? p0 : make_plan(d[1], Sign);
  const line_plan p2 = d[2] == d[0] ? p0 : d[2] == d[1] ? p1 : make_plan(d[2], Sign);
  chunk_buffer b0, b1, b2;
  prepare_buffer(b0, d[0], n1, true);
  prepare_buffer(b1, d[1], n0, false);
  prepare_buffer(b2, d[2], n0 * n1, false);
  const bool plane_in_cache = n0 * n1 <= 32768;
  float kept = 0.0f;
  std::vector<char> zero(static_cast<std::size_t>(n2), 0);
  for (std::ptrdiff_t k = 0; k < n2; ++k) {
    complex_sp* plane = a + k * n0 * n1;
    if (filled.empty() ? all_zero(plane, n0 * n1) : !filled[static_cast<std::size_t>(k)]) {
      zero[static_cast<std::size_t>(k)] = 1;
      continue;
    }
    if (plane_in_cache) kept += read_ahead(plane, n0 * n1);
    axis_lines<Sign>(plane, n1, p0, b0, scale);
    axis_strided<Sign>(plane, n0, n0, p1, b1);
  }
  axis_strided<Sign>(a, n0 * n1, n0 * n1, p2, b2, &zero, real_out);
  volatile float sink = kept;
  (void)sink;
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

void hfft(std::span<complex_sp> a, const std::array<int, 3>& dims, int inv, int& iferr,
          std::span<const char> filled) {
  iferr = 1;
  long long total = 1;
  for (int d : dims) {
    if (log2_in(d, 3, 20) < 0) return;
    total *= d;
  }
  if (static_cast<long long>(a.size()) != total) return;
  if (!filled.empty() && static_cast<long long>(filled.size()) != dims[2]) return;
  iferr = 0;
  if (inv == 0) return;
  if (inv > 0) {
    transform3d<+1>(a.data(), dims, 1.0f, filled);
  } else {
    transform3d<-1>(a.data(), dims, static_cast<float>(1.0 / static_cast<double>(total)), filled);
  }
}

void hfft_real(std::span<complex_sp> a, const std::array<int, 3>& dims, std::span<float> re, int& iferr,
               std::span<const char> filled) {
  iferr = 1;
  if (re.size() != a.size()) return;
  hfft(a, dims, 0, iferr, filled);
  if (iferr != 0) return;
  const long long total = static_cast<long long>(a.size());
  transform3d<-1>(a.data(), dims, static_cast<float>(1.0 / static_cast<double>(total)), filled, re.data());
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
