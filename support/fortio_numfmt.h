// Internal: output of single fields (integers, reals, logicals, texts) by edit
// descriptor, appended to a text.
#pragma once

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
char* put_int_field(char* out, std::int64_t v, int w, bool plus);
inline bool f_field_direct(double x, int w, int d, int k) {
  return k == 0 && w > 0 && d >= 0 && d <= 24 && std::fabs(x) < 1.0e15;
}
char* put_f_field(char* out, double x, int w, int d, bool plus);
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
