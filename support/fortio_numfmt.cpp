#include "fortio_numfmt.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace fortio::numfmt {
namespace {

constexpr int max_digits = 800;  // a double has at most 767 significant digits

// A decimal value 0.D x 10^p, D without leading zeros (empty for zero).
struct decimal {
  char dig[max_digits + 8];
  int n = 0;
  int p = 0;
  char at(int i) const { return i >= 0 && i < n ? dig[i] : '0'; }
};

// ax > 0, finite: rounded to nsig (>= 1) significant digits.
void sig_digits(double ax, int nsig, decimal& r) {
  const int prec = nsig > max_digits ? max_digits : nsig;
  char buf[max_digits + 40];
  auto res = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, prec - 1);
  r.n = 0;
  const char* c = buf;
  for (; c < res.ptr && *c != 'e'; ++c)
    if (*c != '.') r.dig[r.n++] = *c;
  int ex = 0;
  std::from_chars(c + 1 + (c[1] == '+' ? 1 : 0), res.ptr, ex);
  r.p = ex + 1;
}

// ax >= 0, finite: rounded at 10^-ndec (ndec may be negative).
void fixed_digits(double ax, int ndec, decimal& r) {
  r.n = 0;
  r.p = 0;
  if (ax == 0) return;
  if (ndec >= 0 && ndec <= max_digits) {
    char buf[400 + max_digits];
    auto res = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::fixed, ndec);
    int nint = 0;
    bool in_int = true, lead = true;
    for (const char* c = buf; c < res.ptr; ++c) {
      if (*c == '.') {
        in_int = false;
        continue;
      }
      if (in_int) ++nint;
      if (lead && *c == '0') {
        if (in_int) --nint;
        else --r.p;
        continue;
      }
      lead = false;
      // A double has at most 767 significant digits: what lies beyond the
      // buffer is trailing zeros, which at() supplies.
      if (r.n < max_digits) r.dig[r.n++] = *c;
    }
    if (r.n == 0) {
      r.p = 0;
      return;
    }
    r.p += nint;
    return;
  }
  // Rounding position left of the units, or beyond what fixed output needs.
  decimal probe;
  sig_digits(ax, 30, probe);
  const int nsig = probe.p + ndec;
  if (nsig >= 1) {
    sig_digits(ax, nsig, r);
    return;
  }
  if (nsig == 0) {
    // ax in [10^(p-1), 10^p): rounds up to 10^p only past the half (ties to even 0)
    bool up = probe.dig[0] > '5';
    if (probe.dig[0] == '5')
      for (int i = 1; i < probe.n; ++i)
        if (probe.dig[i] != '0') up = true;
    if (up) {
      r.dig[0] = '1';
      r.n = 1;
      r.p = probe.p + 1;
    }
  }
}

// Per-thread scratch texts for building one field (no allocation per field).
std::string& scratch(int k) {
  thread_local std::string s[2];
  s[k].clear();
  return s[k];
}

void fill(std::string& out, int w, char c) { out.append(static_cast<std::size_t>(w), c); }

// Right-adjusts body (with its sign) in w columns; asterisks when it does not
// fit. w = 0: minimal width.
void put_field(std::string& out, int w, const char* body, int len) {
  if (w == 0) {
    out.append(body, static_cast<std::size_t>(len));
  } else if (len > w) {
    fill(out, w, '*');
  } else {
    fill(out, w - len, ' ');
    out.append(body, static_cast<std::size_t>(len));
  }
}

bool put_special(std::string& out, double x, int w, bool plus) {
  if (std::isfinite(x)) return false;
  if (std::isnan(x)) {
    if (w != 0 && w < 3) fill(out, w, '*');
    else put_field(out, w, "NaN", 3);
    return true;
  }
  const bool neg = std::signbit(x);
  const char* sign = neg ? "-" : plus ? "+" : "";
  const int sl = static_cast<int>(std::strlen(sign));
  std::string t(sign);
  if (w == 0 || w >= 8 + sl) t += "Infinity";
  else if (w >= 3 + sl) t += "Inf";
  else {
    fill(out, w, '*');
    return true;
  }
  put_field(out, w, t.data(), static_cast<int>(t.size()));
  return true;
}

// Appends the exponent part (letter, sign and digits) for Ee, or for the
// default form when e is 0; false when the exponent does not fit.
bool append_exponent(std::string& out, int ex, int e, char letter) {
  const int a = ex < 0 ? -ex : ex;
  char digits[16];
  int nd = 0;
  for (int v = a; v > 0 || nd == 0; v /= 10) digits[nd++] = static_cast<char>('0' + v % 10);
  if (e > 0) {
    if (nd > e) return false;
    out += letter;
    out += ex < 0 ? '-' : '+';
    out.append(static_cast<std::size_t>(e - nd), '0');
  } else if (a <= 99) {
    out += letter;
    out += ex < 0 ? '-' : '+';
    if (nd < 2) out += '0';
  } else if (a <= 999) {
    out += ex < 0 ? '-' : '+';
  } else {
    return false;
  }
  for (int i = nd - 1; i >= 0; --i) out += digits[i];
  return true;
}

// Assembles sign, optional leading zero, the rest; fits it into w.
void assemble(std::string& out, int w, bool neg, bool plus, bool opt_zero, const std::string& rest) {
  std::string& t = scratch(1);
  if (neg) t += '-';
  else if (plus) t += '+';
  const int base = static_cast<int>(t.size() + rest.size());
  if (opt_zero && (w == 0 ? false : base + 1 <= w)) t += '0';
  t += rest;
  put_field(out, w, t.data(), static_cast<int>(t.size()));
}

}  // namespace

void put_int(std::string& out, std::int64_t v, int w, int m, bool plus) {
  if (m < 0 && w > 0) {
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(w));
    put_int_field(out.data() + at, v, w, plus);
    return;
  }
  const bool neg = v < 0;
  std::uint64_t a = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  if (m < 0) {
    // Iw: the sign and the digits, built from the right.
    char body[24];
    char* b = body + sizeof body;
    do {
      *--b = static_cast<char>('0' + a % 10);
      a /= 10;
    } while (a > 0);
    if (neg) *--b = '-';
    else if (plus) *--b = '+';
    put_field(out, w, b, static_cast<int>(body + sizeof body - b));
    return;
  }
  char digits[24];
  int nd = 0;
  if (!(a == 0 && m == 0))
    for (; a > 0 || nd == 0; a /= 10) digits[nd++] = static_cast<char>('0' + a % 10);
  if (a == 0 && m == 0 && v == 0) nd = 0;
  std::string& body = scratch(1);
  if (neg) body += '-';
  else if (plus && !(v == 0 && m == 0)) body += '+';
  if (m > nd) body.append(static_cast<std::size_t>(m - nd), '0');
  for (int i = nd - 1; i >= 0; --i) body += digits[i];
  put_field(out, w, body.data(), static_cast<int>(body.size()));
}

using namespace detail;

char* fixed_text(char* first, char* last, double ax, int d) {
  std::uint64_t n = 0;
  if (scaled_whole(ax, d, n)) {
    char tmp[40];
    const char* const start = whole_and_decimals(tmp + sizeof tmp, n, d);
    const auto len = static_cast<std::size_t>(tmp + sizeof tmp - start);
    if (static_cast<std::size_t>(last - first) >= len) {
      std::memcpy(first, start, len);
      return first + len;
    }
  }
  return std::to_chars(first, last, ax, std::chars_format::fixed, d).ptr;
}

// From the text of the fixed form.
char* put_f_field_text(char* out, double x, int w, int d, bool plus) {
  const bool neg = std::signbit(x);
  const int sign = neg || plus ? 1 : 0;
  char* const end = out + w;
  char t[48];
  const char* const te = std::to_chars(t, t + sizeof t, std::fabs(x), std::chars_format::fixed, d).ptr;
  const char* s = t;
  const int whole = static_cast<int>(te - t) - (d > 0 ? d + 1 : 0);
  if (d > 0 && whole == 1 && t[0] == '0' && sign + d + 2 > w) ++s;
  const int len = sign + static_cast<int>(te - s) + (d == 0 ? 1 : 0);
  if (len > w) {
    std::memset(out, '*', static_cast<std::size_t>(w));
    return end;
  }
  char* c = out + (w - len);
  std::memset(out, ' ', static_cast<std::size_t>(w - len));
  if (sign) *c++ = neg ? '-' : '+';
  std::memcpy(c, s, static_cast<std::size_t>(te - s));
  if (d == 0) end[-1] = '.';
  return end;
}

void put_f(std::string& out, double x, int w, int d, int k, bool plus) {
  if (f_field_direct(x, w, d, k)) {
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(w));
    put_f_field(out.data() + at, x, w, d, plus);
    return;
  }
  if (put_special(out, x, w, plus)) return;
  const bool neg = std::signbit(x);
  decimal r;
  fixed_digits(std::fabs(x), d + k, r);
  const int p = r.p + k;  // point position after the scale factor
  std::string& rest = scratch(0);
  for (int i = 0; i < p; ++i) rest += r.at(i);
  const bool no_int = p <= 0 || r.n == 0;
  if (r.n == 0) rest.clear();
  rest += '.';
  for (int j = 0; j < d; ++j) rest += r.n == 0 ? '0' : r.at(p + j);
  // The zero before the point is optional, unless it would be the only digit.
  if (no_int && d == 0) {
    rest.insert(0, 1, '0');
    assemble(out, w, neg, plus, false, rest);
    return;
  }
  assemble(out, w, neg, plus, no_int, rest);
}

bool put_e(std::string& out, double x, int w, int d, int e, int k, bool plus, char letter) {
  if (put_special(out, x, w, plus)) return true;
  // The scale factor must leave a digit to print: -d < k < d + 2.
  if (k <= -d || k >= d + 2) return false;
  const int nsig = k > 0 ? d + 1 : d + k;
  const bool neg = std::signbit(x);
  decimal r;
  int ex = 0;
  if (x == 0) {
    r.n = 0;
  } else {
    sig_digits(std::fabs(x), nsig, r);
    ex = r.p - k;
  }
  std::string& rest = scratch(0);
  if (k > 0) {
    for (int i = 0; i < k; ++i) rest += r.at(i);
    rest += '.';
    for (int i = k; i < nsig; ++i) rest += r.at(i);
  } else {
    rest += '.';
    for (int i = 0; i < -k; ++i) rest += '0';
    for (int i = 0; i < nsig; ++i) rest += r.at(i);
  }
  if (!append_exponent(rest, ex, e, letter)) {
    fill(out, w, '*');
    return true;
  }
  assemble(out, w, neg, plus, k <= 0, rest);
  return true;
}

void put_es(std::string& out, double x, int w, int d, int e, bool plus) {
  if (put_special(out, x, w, plus)) return;
  const bool neg = std::signbit(x);
  decimal r;
  int ex = 0;
  if (x != 0) {
    sig_digits(std::fabs(x), d + 1, r);
    ex = r.p - 1;
  }
  std::string& rest = scratch(0);
  rest += r.at(0);
  rest += '.';
  for (int i = 1; i <= d; ++i) rest += r.at(i);
  if (!append_exponent(rest, ex, e, 'E')) {
    fill(out, w, '*');
    return;
  }
  assemble(out, w, neg, plus, false, rest);
}

void put_en(std::string& out, double x, int w, int d, int e, bool plus) {
  if (put_special(out, x, w, plus)) return;
  const bool neg = std::signbit(x);
  decimal r;
  int ex = 0, nint = 1;
  if (x != 0) {
    const double ax = std::fabs(x);
    decimal probe;
    sig_digits(ax, 21, probe);
    int e10 = probe.p - 1;
    nint = ((e10 % 3) + 3) % 3 + 1;
    sig_digits(ax, nint + d, r);
    if (r.p - 1 != e10) {
      // rounding reached the next power of ten: 1 followed by zeros
      e10 = r.p - 1;
      nint = ((e10 % 3) + 3) % 3 + 1;
      r.dig[0] = '1';
      r.n = 1;
    }
    ex = e10 - (nint - 1);
  }
  std::string& rest = scratch(0);
  for (int i = 0; i < nint; ++i) rest += r.at(i);
  rest += '.';
  for (int i = nint; i < nint + d; ++i) rest += r.at(i);
  if (!append_exponent(rest, ex, e, 'E')) {
    fill(out, w, '*');
    return;
  }
  assemble(out, w, neg, plus, false, rest);
}

namespace {

// 10^k by repeated multiplication in the value's own precision.
template <class T>
T power10(int k) {
  T r = 1;
  for (int i = 0; i < (k >= 0 ? k : -k); ++i) r *= 10;
  return k >= 0 ? r : T(1) / r;
}

// G editing of a real: the F form with d-s decimals when the value lies in
// [0.1, 10^d) once rounded to d digits, else the E form. The range is decided
// as the gfortran run time does, with the bounds 10^k (1 - 0.5 10^-d) worked
// out in the value's own precision (so a REAL(4) just below a bound may fall
// on it). list: the list-directed form (E form with 1P and d-1 decimals).
template <class T>
bool put_g_kind(std::string& out, T m, int w, int d, int e, int k, bool plus, bool list) {
  const int npad0 = e > 0 ? e + 2 : 4;
  const double xd = static_cast<double>(m);
  if (!std::isfinite(m)) {
    put_special(out, xd, w, plus);
    return true;
  }
  const T am = m < 0 ? -m : m;
  const T exp_d = power10<T>(d);
  const T r_sc = T(1) - T(0.5) / exp_d;
  const T low = static_cast<T>(0.1 * r_sc);
  const bool zero = am == 0;
  if ((!zero && (am < low || T(0.5) >= exp_d - am)) || d == 0) {
    if (list) return put_e(out, xd, w, d - 1, e, 1, plus, 'E');
    return put_e(out, xd, w, d, e, k, plus, 'E');
  }
  // binary search of the magnitude range
  int mid = 0, lo = 0, hi = d + 1, lbound = 0, ubound = d + 1;
  while (lo <= hi) {
    mid = (lo + hi) / 2;
    const T temp = power10<T>(mid - 1) * r_sc;
    if (am < temp) {
      ubound = mid;
      if (ubound == lbound + 1) break;
      hi = mid - 1;
    } else if (am > temp) {
      lbound = mid;
      if (ubound == lbound + 1) {
        ++mid;
        break;
      }
      lo = mid + 1;
    } else {
      ++mid;
      break;
    }
  }
  const int npad = npad0 >= w ? w - 1 : npad0;
  const int fd = zero ? d - 1 : d + 1 - mid;
  const std::size_t at = out.size();
  put_f(out, xd, w - npad, fd, 0, plus);
  if (out[at] == '*') {
    out.resize(at);
    fill(out, w, '*');
    return true;
  }
  fill(out, npad, ' ');
  return true;
}

}  // namespace

bool put_g(std::string& out, double x, int w, int d, int e, int k, bool plus, bool is_double) {
  if (is_double) return put_g_kind<double>(out, x, w, d, e, k, plus, false);
  return put_g_kind<float>(out, static_cast<float>(x), w, d, e, k, plus, false);
}

void put_l(std::string& out, bool v, int w) {
  if (w < 1) w = 1;
  fill(out, w - 1, ' ');
  out += v ? 'T' : 'F';
}

void put_a(std::string& out, std::string_view s, int w) {
  if (w < 0) {
    out.append(s);
  } else if (static_cast<std::size_t>(w) <= s.size()) {
    out.append(s.substr(0, static_cast<std::size_t>(w)));
  } else {
    fill(out, w - static_cast<int>(s.size()), ' ');
    out.append(s);
  }
}

void put_list_real(std::string& out, double x, bool is_double) {
  if (is_double) put_g_kind<double>(out, x, 25, 17, 3, 1, false, true);
  else put_g_kind<float>(out, static_cast<float>(x), 16, 9, 2, 1, false, true);
}

}  // namespace fortio::numfmt
