// Internal: output of single fields (integers, reals, logicals, texts) by edit
// descriptor, appended to a text.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace fortio::numfmt {

enum class sign_mode { processor, plus, suppress };

// Iw[.m] (m < 0: absent); w = 0 gives the minimal width.
void put_int(std::string& out, std::int64_t v, int w, int m, bool plus);
// The text of std::to_chars(first, last, ax, fixed, d) for ax >= 0: for
// d <= 15 and ax 10^d below 4e15 made from the whole number nearest to
// ax 10^d where the double product decides it, else by to_chars. Returns the
// end of the text.
char* fixed_text(char* first, char* last, double ax, int d);
// Copies and fills of a field's few characters without a library call (two
// overlapping moves of 8 or 4 bytes; longer runs by the library).
inline void copy_short(char* to, const char* from, std::size_t n) {
  if (n >= 8 && n <= 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n < 4) {
    // stores the compiler cannot turn into a library call (a byte loop it
    // would): the first, middle and last characters cover one to three
    if (n > 0) {
      const char a = from[0], b = from[n / 2], c = from[n - 1];
      to[0] = a;
      to[n / 2] = b;
      to[n - 1] = c;
    }
  } else {
    std::memcpy(to, from, n);
  }
}
inline void fill_short(char* to, char c, std::size_t n) {
  const std::uint64_t run = 0x0101010101010101ull * static_cast<unsigned char>(c);
  if (n >= 8 && n <= 16) {
    std::memcpy(to, &run, 8);
    std::memcpy(to + n - 8, &run, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, &run, 4);
    std::memcpy(to + n - 4, &run, 4);
  } else if (n < 4) {
    if (n > 0) {
      to[0] = c;
      to[n / 2] = c;
      to[n - 1] = c;
    }
  } else {
    std::memset(to, c, n);
  }
}

// The common fixed-width fields written straight into a record: exactly w
// (> 0) characters at out, the same as put_int and put_f append; the end is
// returned. put_f_field takes the values f_field_direct accepts (no scale
// factor, w > 0, d <= 24, |x| < 10^15).
inline bool f_field_direct(double x, int w, int d, int k) {
  return k == 0 && w > 0 && d >= 0 && d <= 24 && std::fabs(x) < 1.0e15;
}

namespace detail {

inline constexpr char two_digits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of n ending at end; their start is returned. U is the
// unsigned type the divisions take: a value that fits in 32 bits divides
// more cheaply in them.
template <class U>
inline char* whole_digits_in(char* end, U n) {
  while (n >= 100) {
    const U q = n / 100;
    std::memcpy(end -= 2, two_digits + 2 * (n - 100 * q), 2);
    n = q;
  }
  if (n >= 10) std::memcpy(end -= 2, two_digits + 2 * n, 2);
  else *--end = static_cast<char>('0' + n);
  return end;
}
inline char* whole_digits(char* end, std::uint64_t n) { return whole_digits_in<std::uint64_t>(end, n); }

// The last d digits of n ending at end, the point before them (d > 0);
// n becomes the whole part, end the start of the text.
template <class U>
inline void decimals_in(char*& end, U& n, int d) {
  int k = d;
  for (; k >= 2; k -= 2) {
    const U q = n / 100;
    std::memcpy(end -= 2, two_digits + 2 * (n - 100 * q), 2);
    n = q;
  }
  if (k == 1) {
    const U q = n / 10;
    *--end = static_cast<char>('0' + (n - 10 * q));
    n = q;
  }
  if (d > 0) *--end = '.';
}
inline void decimals(char*& end, std::uint64_t& n, int d) { decimals_in<std::uint64_t>(end, n, d); }

// The digits of n ending at end, a point before the last d of them (d > 0)
// and at least one digit before it (zeros in front as needed); the start of
// the text is returned.
inline char* whole_and_decimals(char* end, std::uint64_t n, int d) {
  decimals(end, n, d);
  return whole_digits(end, n);
}

// The number of decimal digits of v (at least 1).
inline int digit_count(std::uint64_t v) {
  static constexpr std::uint64_t ten_to[] = {
      1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull, 100000000ull,
      1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull,
      100000000000000ull, 1000000000000000ull, 10000000000000000ull, 100000000000000000ull,
      1000000000000000000ull, 10000000000000000000ull};
  v |= 1;  // the same count, and 0 has one digit
  const int t = ((64 - std::countl_zero(v)) * 1233) >> 12;  // floor(log10(2^bits))
  return t + (v >= ten_to[t] ? 1 : 0);
}

// ax 10^d rounded to the nearest whole number (ties to even) when the double
// product decides it: y = ax 10^d lies within half a unit in its last place
// of the exact product (10^d is exact); below 2^52 its fraction is exact, so
// the exact product rounds to the same whole number unless the fraction lies
// within that distance of one half (those, and d > 15 or products from
// 4e15 on, are left to the general conversion: false).
inline bool scaled_whole(double ax, int d, std::uint64_t& n) {
  static constexpr double ten_to[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                      1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (!(d >= 0 && d <= 15 && ax >= 0.0)) return false;
  const double y = ax * ten_to[d];
  if (!(y < 4.0e15)) return false;
  // below 2^52: the whole part and the fraction are exact
  // (by the signed type: the same value, in one conversion each way)
  const auto whole = static_cast<std::int64_t>(y);
  const double frac = y - static_cast<double>(whole);
  if (!(std::fabs(frac - 0.5) > y * 2.3e-16)) return false;
  n = static_cast<std::uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
  return true;
}

// 10^k for k = 0..19: a whole number below ten_to[k] has at most k digits.
inline constexpr std::uint64_t ten_to[] = {
    1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull, 100000000ull,
    1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull,
    100000000000000ull, 1000000000000000ull, 10000000000000000ull, 100000000000000000ull,
    1000000000000000000ull, 10000000000000000000ull};

// Whether a (a whole number) has at most k digits (k >= 0; any count from 20
// on holds every 64-bit value).
inline bool fits_digits(std::uint64_t a, int k) { return k >= 20 || a < ten_to[k]; }

}  // namespace detail

// Iw and Fw.d (w > 0, no sign option) on w characters that are blanks
// already, such as the fields of a laid-out record: the same characters as
// put_int_field and put_f_field write, without the blanks before the digits
// and without counting the digits first (the width is checked against the
// limits of ten_to). put_f_on_blanks takes what f_field_direct accepts and
// returns false, writing nothing, where the whole-number form does not
// decide the rounding: put_f_field then writes the field.
[[gnu::always_inline]] inline void put_int_on_blanks(char* out, std::int64_t v, int w) {
  const bool neg = v < 0;
  const std::uint64_t a = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  if (!detail::fits_digits(a, w - (neg ? 1 : 0))) {
    std::memset(out, '*', static_cast<std::size_t>(w));
    return;
  }
  char* const start = a <= 0xffffffffu ? detail::whole_digits_in(out + w, static_cast<std::uint32_t>(a))
                                        : detail::whole_digits_in(out + w, a);
  if (neg) start[-1] = '-';
}

namespace detail {
// The digits of put_f_on_blanks once n, x 10^d rounded, is known (room: the
// digits the whole part may take).
template <class U>
[[gnu::always_inline]] inline void f_digits_on_blanks(char* out, U n, int w, int d, int room, bool neg) {
  char* e = out + w;
  if (d == 0) *--e = '.';
  decimals_in(e, n, d);
  if (n == 0) {
    // a zero whole part: its digit where there is room for it; without,
    // the field is the point and the decimals (F1.0 of a zero has no room)
    if (room > 0) *--e = '0';
    else if (d == 0) {
      std::memset(out, '*', static_cast<std::size_t>(w));
      return;
    }
  } else if (fits_digits(n, room)) {
    e = whole_digits_in(e, n);
  } else {
    std::memset(out, '*', static_cast<std::size_t>(w));
    return;
  }
  if (neg) e[-1] = '-';
}
}  // namespace detail

[[gnu::always_inline]] inline bool put_f_on_blanks(char* out, double x, int w, int d) {
  std::uint64_t n = 0;
  if (!detail::scaled_whole(std::fabs(x), d, n)) return false;
  const bool neg = std::signbit(x);
  // Room for the whole part: w less the point, the decimals and the sign.
  const int room = w - 1 - d - (neg ? 1 : 0);
  if (room < 0) std::memset(out, '*', static_cast<std::size_t>(w));
  else if (n <= 0xffffffffu) detail::f_digits_on_blanks(out, static_cast<std::uint32_t>(n), w, d, room, neg);
  else detail::f_digits_on_blanks(out, n, w, d, room, neg);
  return true;
}

// put_f_field of the values the whole-number form leaves.
char* put_f_field_text(char* out, double x, int w, int d, bool plus);

// The fields are written in place, from the right, once their length is
// known (no copy of digits just stored).
[[gnu::always_inline]] inline char* put_int_field(char* out, std::int64_t v, int w, bool plus) {
  const bool neg = v < 0;
  const std::uint64_t a = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  const int nd = detail::digit_count(a);
  const int len = nd + (neg || plus ? 1 : 0);
  char* const end = out + w;
  if (len > w) {
    std::memset(out, '*', static_cast<std::size_t>(w));
    return end;
  }
  fill_short(out, ' ', static_cast<std::size_t>(w - len));
  detail::whole_digits(end, a);
  if (neg) end[-nd - 1] = '-';
  else if (plus) end[-nd - 1] = '+';
  return end;
}

[[gnu::always_inline]] inline char* put_f_field(char* out, double x, int w, int d, bool plus) {
  // Sign, the whole part (a lone zero before the point is optional, unless it
  // is the only digit), the point and d decimals, right-adjusted in w.
  const bool neg = std::signbit(x);
  const int sign = neg || plus ? 1 : 0;
  char* const end = out + w;
  std::uint64_t n = 0;
  if (detail::scaled_whole(std::fabs(x), d, n)) {
    const int nd = detail::digit_count(n);
    int nint = nd > d ? nd - d : 1;
    if (nd <= d && d > 0 && sign + d + 2 > w) nint = 0;  // the whole part is zero
    const int len = sign + nint + 1 + d;
    if (len > w) {
      std::memset(out, '*', static_cast<std::size_t>(w));
      return end;
    }
    fill_short(out, ' ', static_cast<std::size_t>(w - len));
    char* e = end;
    if (d == 0) *--e = '.';
    detail::decimals(e, n, d);
    if (nint > 0) e = detail::whole_digits(e, n);
    if (sign) e[-1] = neg ? '-' : '+';
    return end;
  }
  return put_f_field_text(out, x, w, d, plus);
}

// Fw.d with scale factor k; w = 0 gives the minimal width.
void put_f(std::string& out, double x, int w, int d, int k, bool plus);
// Ew.d[Ee] (e < 0: absent) with scale factor k; letter 'E' or 'D'. False (and
// nothing written) for a finite value when k is outside -d < k < d + 2.
bool put_e(std::string& out, double x, int w, int d, int e, int k, bool plus, char letter = 'E');
void put_es(std::string& out, double x, int w, int d, int e, bool plus);
void put_en(std::string& out, double x, int w, int d, int e, bool plus);
// Gw.d[Ee] for a real (is_double: REAL(8), else REAL(4)); false as put_e
// when the value takes the E form with a scale factor out of range.
bool put_g(std::string& out, double x, int w, int d, int e, int k, bool plus, bool is_double);
void put_l(std::string& out, bool v, int w);
// Aw (w < 0: the text as it is).
void put_a(std::string& out, std::string_view s, int w);
// List-directed forms of a real: 9 (float) or 17 (double) significant digits.
void put_list_real(std::string& out, double x, bool is_double);

}  // namespace fortio::numfmt
