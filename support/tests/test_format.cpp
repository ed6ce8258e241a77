// The run-time format interpreter and output entry points: parse errors as
// statuses, item kinds and views, internal writes into fixed-length texts, and
// the layouts the listings use.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <span>
#include <vector>

#include "fortio.h"
#include "fortio_append.h"
#include "fortio_format_impl.h"
#include "fortio_numfmt.h"
#include "fortio_watch.h"

using namespace fortio;

TEST(Format, BadFormatsAreStatuses) {
  const char* bad[] = {"i5",        "(i5",     "(f10)",     "(e12)",  "(q5)",   "(3t10)",
                       "('abc)",    "(0i3)",   "(i3,2q)",  "(f10.)", "(l0)",   "(5Hab)"};
  for (const char* f : bad) {
    format fm(f);
    EXPECT_FALSE(fm.ok()) << f;
    EXPECT_EQ(fm.status().iostat, iostat_bad_format) << f;
    std::vector<std::string> recs;
    EXPECT_EQ(format_items(recs, f, {}).iostat, iostat_bad_format) << f;
    int i = 0;
    EXPECT_EQ(read_str("1", f, i).iostat, iostat_bad_format) << f;
  }
  // blanks and case are not significant; text after the closing bracket is ignored
  EXPECT_EQ(write_str("( I 5 , 2 x , f 8 . 3 )  trailing", 12, 1.5), "   12     1.500");
  // items left with no data descriptor to take them
  std::vector<std::string> recs;
  const int k = 3;
  EXPECT_EQ(format_items(recs, "('no data')", out_items(k)).iostat, iostat_bad_format);
  // ... nor in the group that reversion goes back to: an error, not an endless loop
  const int j = 4;
  EXPECT_EQ(format_items(recs, "(i8,1x())", out_items(k, j)).iostat, iostat_bad_format);
  EXPECT_EQ(format_items(recs, "(i3,(1x,'a'))", out_items(k, j)).iostat, iostat_bad_format);
  int r1 = 0, r2 = 0;
  EXPECT_EQ(read_str("1\n2", "(i1,(1x))", r1, r2).iostat, iostat_bad_format);
  // ... nor after an endless run of positioning edits
  EXPECT_EQ(read_str("1", "(99999999(99999999(1x)),i1)", r1).iostat, iostat_bad_format);
  EXPECT_EQ(read_str("  7", "(2(1x),i1)", r1).iostat, 0);
  EXPECT_EQ(r1, 7);
}

TEST(Format, ParsedFormatsAreCached) {
  format a("(3f10.5)"), b("(3f10.5)");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.get(), b.get());
  const std::array<float, 3> v{1.0f, 2.0f, 3.0f};
  EXPECT_EQ(write_str(a, v), "   1.00000   2.00000   3.00000");
}

TEST(Format, ItemKindsAndViews) {
  const std::vector<double> v{1.5, -2.25};
  const std::array<int, 3> ia{1, 2, 3};
  const long long big = 9000000000LL;
  const std::size_t n = 42;
  const short s = -3;
  const char c = 'Z';
  const std::string_view sv = "view";
  const float fa[2] = {0.5f, 0.25f};
  EXPECT_EQ(write_str("(2f6.2)", v), "  1.50 -2.25");
  EXPECT_EQ(write_str("(3i2)", ia), " 1 2 3");
  EXPECT_EQ(write_str("(i11,i4,i3)", big, n, s), " 9000000000  42 -3");
  EXPECT_EQ(write_str("(a,1x,a,1x,a)", c, sv, std::string("str")), "Z view str");
  EXPECT_EQ(write_str("(2f5.2)", fa), " 0.50 0.25");
  EXPECT_EQ(write_str("(2f5.1)", std::span<const double>(v.data(), 1), 3.0), "  1.5  3.0");
  EXPECT_EQ(write_str("(l2,l2)", true, false), " T F");
  // Aw right-adjusts a shorter text; fixed-length labels keep their blanks
  const std::vector<std::string> labels{"Fe1", "O2"};
  EXPECT_EQ(write_str("(2(a4,'|'))", labels), " Fe1|  O2|");
  const std::vector<std::string> fixed{fixlen("Fe1", 4), fixlen("O2", 4)};
  EXPECT_EQ(write_str("(2(a4,'|'))", fixed), "Fe1 |O2  |");
}

TEST(Format, ItemTypeMustSuitTheDescriptor) {
  std::vector<std::string> recs;
  EXPECT_EQ(format_items(recs, "(i5)", out_items(1.5)).iostat, iostat_type);
  EXPECT_EQ(format_items(recs, "(f8.3)", out_items(2)).iostat, iostat_type);
  EXPECT_EQ(format_items(recs, "(a)", out_items(2)).iostat, iostat_type);
  EXPECT_EQ(format_items(recs, "(l2)", out_items("x")).iostat, iostat_type);
  EXPECT_EQ(format_items(recs, "(g10)", out_items(2.0)).iostat, iostat_bad_format);
  // G takes any kind
  EXPECT_EQ(write_str("(g5.1,g3.1,g4.1,g10.3)", 12, true, "ab", 2.5), "   12  T  ab  2.50    ");
}

TEST(Format, InternalWriteIntoFixedLengthText) {
  std::string field(10, ' ');
  EXPECT_TRUE(write_internal(field, "(f6.2)", 3.14159).ok());
  EXPECT_EQ(field, "  3.14    ");
  std::string small(4, ' ');
  EXPECT_EQ(write_internal(small, "(i6)", 123456).iostat, iostat_eor);
  EXPECT_EQ(small, "1234");
  std::string any;
  EXPECT_TRUE(write_internal(any, "(i0,'/',i0)", 3, 4).ok());
  EXPECT_EQ(any, "3/4");
  EXPECT_EQ(write_internal(any, "(i1/i1)", 1, 2).iostat, iostat_end);
  EXPECT_EQ(write_records("(i1/i1)", 1, 2), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(write_str("(i1/i1)", 1, 2), "1\n2");
}

TEST(Format, ListingLayouts) {
  // a header, one line per reflection and a closing empty line
  const int h[3] = {1, -2, 3};
  EXPECT_EQ(write_str("(3i4,i5,5f12.5)", h, 6, 0.1234567f, 10.0f, 0.5f, 9.75f, 0.25f),
            "   1  -2   3    6     0.12346    10.00000     0.50000     9.75000     0.25000");
  EXPECT_EQ(write_str("(/,a,i4,/)", "Number of atoms:", 12), "\nNumber of atoms:  12\n");
  // a format text built at run time with a width written into it
  const std::string f = write_str("('(a,i3,a,a',i2,',a,3f8.4,a)')", 7);
  EXPECT_EQ(f, "(a,i3,a,a 7,a,3f8.4,a)");
  const float t[3] = {0.5f, 0.0f, -0.25f};
  EXPECT_EQ(write_str(f, " #", 2, ": ", "x,y,z", " (", t, ")"), " #  2:   x,y,z (  0.5000  0.0000 -0.2500)");
  // a cycle number too wide for its field
  EXPECT_EQ(write_str("(a,i3)", " => cycle: ", 1000), " => cycle: ***");
  // edit() formats one value as a format of one descriptor would
  EXPECT_EQ(edit("F20.15", 0.1f), "   0.100000001490116");
  EXPECT_EQ(edit("F20.15", 0.1), "   0.100000000000000");
  EXPECT_EQ(edit("1PE12.4", 0.00123), "  1.2300E-03");
}

// A statement works in texts kept from the statement before: a short record
// after a long one, a partial record continued, and groups nested deeper
// than the walker keeps in place (with reversion out of them) come out
// whole and alone.
TEST(Format, StatementsStartFromCleanTexts) {
  capture_output out;
  write(6, "(a,40x,i3)", "long", 7);
  write(6, "(i2)", 5);
  write_na(6, "(a)", "ab");
  write(6, "(a)", "cd");
  std::string deep = "(";
  for (int k = 0; k < 12; ++k) deep += "1(";
  deep += "2i2" + std::string(13, ')');
  const int v[4] = {1, 2, 3, 4};
  write(6, deep, v);
  EXPECT_EQ(out.lines(), (std::vector<std::string>{"long" + std::string(40, ' ') + "  7", " 5", "abcd", " 1 2", " 3 4"}));
  EXPECT_EQ(write_str(deep, v), " 1 2\n 3 4");
  EXPECT_EQ(write_str("(3(2(i1),'|'))", v), "12|34|");
}

// Minimum digits and exponent widths longer than any work buffer (as printed
// by gfortran).
TEST(Format, VeryLongDigitFields) {
  EXPECT_EQ(write_str("(a,i60.50,a)", "[", 5, "]"),
            "[          00000000000000000000000000000000000000000000000005]");
  EXPECT_EQ(write_str("(a,e70.4e53,a)", "[", 1.5f, "]"),
            "[         0.1500E+00000000000000000000000000000000000000000000000000001]");
  EXPECT_EQ(write_str("(a,e12.4e53,a)", "[", 1.5f, "]"), "[************]");
  EXPECT_EQ(write_str("(a,f860.820,a)", "[", 1.0e30, "]"),
            "[        1000000000000000019884624838656." + std::string(820, '0') + "]");
  EXPECT_EQ(write_str("(a,g12.824,a)", "[", 1.5e30f, "]"), "[************]");
}

// The fixed digits of Fw.d, made from a whole number where the double product
// decides the rounding: the text of to_chars for every kind of value a
// listing prints (single-precision values widened, exact halves that must go
// to the even digit, values a unit in the last place either side of a half,
// the largest products the short way takes and beyond).
TEST(Format, FixedDigitsAsToChars) {
  std::uint64_t state = 88172645463325252ull;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  auto check = [](double ax, int d) {
    char want[400], got[400];
    const char* we = std::to_chars(want, want + sizeof want, ax, std::chars_format::fixed, d).ptr;
    const char* ge = numfmt::fixed_text(got, got + sizeof got, ax, d);
    ASSERT_EQ(std::string(got, static_cast<std::size_t>(ge - got)), std::string(want, static_cast<std::size_t>(we - want)))
        << ax << " d " << d;
  };
  for (int i = 0; i < 400000; ++i) {
    const int d = static_cast<int>(next() % 17);
    const double scale = std::pow(10.0, static_cast<double>(next() % 36) - 20.0);
    const double u = static_cast<double>(next() >> 11) * 0x1.0p-53;
    check(u * scale, d);
    check(static_cast<double>(static_cast<float>(u * scale)), d);
    // halves of the last digit, exact in binary or just off it
    const double half = (static_cast<double>(next() % 2000000) + 0.5) / std::pow(10.0, d);
    check(half, d);
    check(std::nextafter(half, 0.0), d);
    check(std::nextafter(half, 1e300), d);
  }
  for (double v : {0.0, 0.125, 0.375, 2.5, 3.5, 1e-300, 4.0e15 / 1e3, 3.9999999999999e15, 4.0e15, 9.5e14,
                   123456789.125, 0.05, 0.15, 0.25})
    for (int d = 0; d <= 17; ++d) check(v, d);
}

// Fw.d and Iw written straight into the record against the same values
// through the general editing of F0.d and I0 (digits from the exact decimal
// expansion), right-adjusted into w by the rules of the field: the zero
// before the point only where it fits, asterisks where the rest does not.
// Values of every magnitude a listing prints and far beyond, single-precision
// values widened, exact halves of the last digit (ties to even) and their
// neighbours, negative zero, the bounds of the short way, widths from too
// narrow to roomy. FORTIO_FIELD_ROUNDS sets the rounds (default 300,000).
TEST(Format, DirectFieldsAsTheGeneralEditing) {
  long rounds = 300000;
  if (const char* r = std::getenv("FORTIO_FIELD_ROUNDS")) rounds = std::atol(r);
  std::uint64_t state = 0x9e3779b97f4a7c15ull;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  auto fit = [](std::string body, int w) {
    const std::size_t s = !body.empty() && (body[0] == '-' || body[0] == '+') ? 1 : 0;
    if (body.size() > s && body[s] == '.' && static_cast<int>(body.size()) + 1 <= w) body.insert(s, 1, '0');
    if (static_cast<int>(body.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - body.size(), ' ') + body;
  };
  auto check_f = [&](double x, int w, int d, bool plus) {
    ASSERT_TRUE(numfmt::f_field_direct(x, w, d, 0)) << x;
    std::string general, direct;
    numfmt::put_f(general, x, 0, d, 0, plus);
    numfmt::put_f(direct, x, w, d, 0, plus);
    ASSERT_EQ(direct, fit(general, w)) << std::hexfloat << x << " F" << w << "." << d << (plus ? " SP" : "");
  };
  auto check_i = [&](std::int64_t v, int w, bool plus) {
    std::string general, direct;
    numfmt::put_int(general, v, 0, -1, plus);
    numfmt::put_int(direct, v, w, -1, plus);
    ASSERT_EQ(direct, fit(general, w)) << v << " I" << w;
  };
  for (long i = 0; i < rounds; ++i) {
    const int d = static_cast<int>(next() % 19);
    const int w = static_cast<int>(next() % 28) + 1;
    const bool plus = next() % 4 == 0;
    const double sign = next() % 2 ? -1.0 : 1.0;
    const double scale = std::pow(10.0, static_cast<double>(next() % 36) - 21.0);
    const double u = sign * static_cast<double>(next() >> 11) * 0x1.0p-53 * scale;
    check_f(u, w, d, plus);
    check_f(static_cast<double>(static_cast<float>(u)), w, d, plus);
    const double half = sign * (static_cast<double>(next() % 20000000) + 0.5) / std::pow(10.0, d % 16);
    if (std::fabs(half) < 1e15) {
      check_f(half, w, d % 16, plus);
      check_f(std::nextafter(half, 0.0), w, d % 16, plus);
      check_f(std::nextafter(half, 2 * half), w, d % 16, plus);
    }
    const std::int64_t v = static_cast<std::int64_t>(next()) >> (next() % 64);
    check_i(v, w, plus);
  }
  for (double v : {0.0, -0.0, 0.125, -0.375, 2.5, 0.05, 0.95, 9.995, 99.5, 1e-300, -1e-300, 4e12, 3.9999999999999e15 / 4,
                   9.99999999999999e14, -9.99999999999999e14, 123456789.125})
    for (int d = 0; d <= 24; ++d)
      for (int w = 1; w <= 30; ++w) check_f(v, w, d, w % 3 == 0);
  for (std::int64_t v : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{9}, std::int64_t{-10}, std::int64_t{99},
                         std::int64_t{100}, INT64_MAX, INT64_MIN})
    for (int w = 1; w <= 22; ++w) check_i(v, w, w % 2 == 0);
  // Not for the direct field: a scale factor, the minimal width, NaN and
  // infinities, magnitudes from 10^15 on, more than 24 decimals.
  for (double x : {1e15, -1e15, std::nan(""), HUGE_VAL, -HUGE_VAL}) EXPECT_FALSE(numfmt::f_field_direct(x, 10, 2, 0));
  EXPECT_FALSE(numfmt::f_field_direct(1.0, 10, 2, 1));
  EXPECT_FALSE(numfmt::f_field_direct(1.0, 0, 2, 0));
  EXPECT_FALSE(numfmt::f_field_direct(1.0, 30, 25, 0));
}

// The fields of a laid-out record are written on the blanks of its layout.
// Hard cases of Fw.d and Iw, each alone and between two neighbours that must
// stay as they are (the texts from the exact decimal value of the binary
// number, rounded to nearest with ties to even): decimal halves that are not
// halves in binary, exact halves, values just below a power of ten that
// round up and widen or overflow, the optional zero before the point,
// negative zero and negative values that round to zero, Fw.0, magnitudes
// where the double product no longer decides the digits, single-precision
// values; integers at the bounds of their width. Then the same writes on
// generated values against put_f_field and put_int_field.
TEST(Format, FieldsOnTheBlanksOfALayout) {
  struct f_case {
    double x;
    int w, d;
    const char* text;
  };
  const f_case reals[] = {
      {0.125, 5, 2, " 0.12"}, {0.375, 5, 2, " 0.38"}, {2.675, 5, 2, " 2.67"}, {1.005, 5, 2, " 1.00"},
      {0.15, 4, 1, " 0.1"}, {0.25, 4, 1, " 0.2"}, {0.35, 4, 1, " 0.3"}, {0.45, 4, 1, " 0.5"},
      {9.995, 5, 2, " 9.99"}, {9.9951, 5, 2, "10.00"}, {99.995, 5, 2, "*****"}, {99.996, 5, 2, "*****"},
      {9.96, 3, 1, "***"}, {0.96, 3, 1, "1.0"}, {0.04, 3, 1, "0.0"}, {0.04, 2, 1, ".0"}, {-0.04, 2, 1, "**"},
      {-0.04, 3, 1, "-.0"}, {-0.04, 4, 1, "-0.0"}, {-0.0, 6, 2, " -0.00"}, {0.0, 1, 0, "*"}, {0.3, 1, 0, "*"},
      {0.3, 2, 0, "0."}, {0.5, 2, 0, "0."}, {1.5, 2, 0, "2."}, {2.5, 2, 0, "2."}, {-2.5, 3, 0, "-2."},
      {-2.5, 2, 0, "**"}, {123456789012.5, 16, 1, "  123456789012.5"},
      {100000000000000.5, 18, 0, "  100000000000000."}, {987654.321, 22, 12, "   987654.320999999996"},
      {-987654.321, 22, 15, "**********************"}, {1e-5, 8, 4, "  0.0000"}, {-1e-5, 8, 4, " -0.0000"},
      {999.9996, 8, 3, "1000.000"}, {-999.9996, 8, 3, "********"}, {-999.9996, 9, 3, "-1000.000"},
      {0.0005, 6, 3, " 0.001"}, {0.0015, 6, 3, " 0.002"}, {0.0025, 6, 3, " 0.003"},
      {5e-16, 20, 15, "   0.000000000000001"}, {999999999999999.9, 20, 1, "   999999999999999.9"},
      {0.25, 3, 5, "***"}, {-7.0, 4, 2, "****"}};
  for (const f_case& c : reals) {
    const std::string f = "f" + std::to_string(c.w) + "." + std::to_string(c.d);
    ASSERT_TRUE(format("(a1," + f + ",a1)").get()->has_layout);
    EXPECT_EQ(write_str("(" + f + ")", c.x), c.text) << c.x << " " << f;
    EXPECT_EQ(write_str("(a1," + f + ",a1)", "[", c.x, "]"), std::string("[") + c.text + "]") << c.x << " " << f;
    EXPECT_EQ(write_str("(a," + f + ",a)", "<<", c.x, ">"), std::string("<<") + c.text + ">") << c.x << " " << f;
  }
  const f_case singles[] = {{0.1, 12, 10, "0.1000000015"}, {1.1, 8, 3, "   1.100"}, {2.675, 6, 2, "  2.67"},
                            {16777215.0, 12, 1, "  16777215.0"}, {3117.225, 9, 2, "  3117.23"}};
  for (const f_case& c : singles) {
    const std::string f = "(a1,f" + std::to_string(c.w) + "." + std::to_string(c.d) + ",a1)";
    EXPECT_EQ(write_str(f, "[", static_cast<float>(c.x), "]"), std::string("[") + c.text + "]") << c.x << " " << f;
  }
  struct i_case {
    std::int64_t v;
    int w;
    const char* text;
  };
  const i_case ints[] = {{9999, 4, "9999"}, {10000, 4, "****"}, {-999, 4, "-999"}, {-1000, 4, "****"},
                         {-1, 1, "*"}, {0, 1, "0"}, {7, 3, "  7"}, {-7, 2, "-7"},
                         {INT64_MIN, 20, "-9223372036854775808"}, {INT64_MIN, 19, "*******************"},
                         {INT64_MAX, 19, "9223372036854775807"}, {INT64_MAX, 25, "      9223372036854775807"}};
  for (const i_case& c : ints) {
    const std::string f = "(a1,i" + std::to_string(c.w) + ",a1)";
    EXPECT_EQ(write_str(f, "[", static_cast<long long>(c.v), "]"), std::string("[") + c.text + "]") << c.v << " " << f;
  }

  std::uint64_t state = 0x2545f4914f6cdd1dull;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  char want[64], got[64];
  for (int i = 0; i < 200000; ++i) {
    const int d = static_cast<int>(next() % 17);
    const int w = static_cast<int>(next() % 24) + 1;
    const double sign = next() % 2 ? -1.0 : 1.0;
    const double scale = std::pow(10.0, static_cast<double>(next() % 30) - 15.0);
    double x = sign * static_cast<double>(next() >> 11) * 0x1.0p-53 * scale;
    if (i % 3 == 0) x = static_cast<double>(static_cast<float>(x));
    if (i % 5 == 0) x = sign * (static_cast<double>(next() % 2000000) + 0.5) / std::pow(10.0, d % 16);
    if (!numfmt::f_field_direct(x, w, d, 0)) continue;
    std::memset(want, ' ', sizeof want);
    std::memset(got, ' ', sizeof got);
    numfmt::put_f_field(want + 8, x, w, d, false);
    if (!numfmt::put_f_on_blanks(got + 8, x, w, d)) numfmt::put_f_field(got + 8, x, w, d, false);
    ASSERT_EQ(std::string(got, sizeof got), std::string(want, sizeof want)) << std::hexfloat << x << " F" << w << "." << d;
    const std::int64_t v = static_cast<std::int64_t>(next()) >> (next() % 64);
    std::memset(want, ' ', sizeof want);
    std::memset(got, ' ', sizeof got);
    numfmt::put_int_field(want + 8, v, w, false);
    numfmt::put_int_on_blanks(got + 8, v, w);
    ASSERT_EQ(std::string(got, sizeof got), std::string(want, sizeof want)) << v << " I" << w;
  }
}

// Records whose fields are named in their type take the same bytes as the
// general walk of the format (a colon before its end sends every record
// there), on the fields of the merge listing: ties of the last decimal
// (exact binary halves, left to the exact conversion), carries into a new
// digit, zeros of either sign, the largest and smallest values a field
// holds, values one past (asterisks), values the fields do not take (not
// finite, 10^15 and beyond: the general path), then random values of all
// magnitudes. The F fields are also checked against the C library's
// correctly rounded %f.
TEST(Format, FixedRecordsAreTheRecordsOfTheirFormat) {
  using fixed::A, fixed::F, fixed::I;
  const char* const fmt = "(i8,3i4,18x,2f12.3,i12,f10.4)";
  const fixed_record<I<8>, I<4>, I<4>, I<4>, F<12, 3>, F<12, 3>, I<12>, F<10, 4>> line(fmt);
  ASSERT_TRUE(line.laid_out());
  // widths or decimals that are not the format's: every record general
  const fixed_record<I<8>, I<4>, I<4>, I<4>, F<12, 3>, F<12, 2>, I<12>, F<10, 4>> other_decimals(fmt);
  EXPECT_FALSE(other_decimals.laid_out());
  const fixed_record<I<8>, I<4>, I<4>, I<5>, F<12, 3>, F<12, 3>, I<12>, F<10, 4>> other_width(fmt);
  EXPECT_FALSE(other_width.laid_out());
  const fixed_record<I<8>, I<4>, I<4>, I<4>, F<12, 3>, F<12, 3>, I<12>> fewer(fmt);
  EXPECT_FALSE(fewer.laid_out());
  const std::string general = "(i8,3i4,18x,2f12.3,i12,f10.4:)";
  ASSERT_FALSE(format(general).get()->has_layout);  // the general walk
  const auto c_fixed = [](double x, int w, int d) {
    char t[64];
    std::snprintf(t, sizeof t, "%*.*f", w, d, x);
    return std::strlen(t) > static_cast<std::size_t>(w) ? std::string(static_cast<std::size_t>(w), '*') : std::string(t);
  };
  const float inf = std::numeric_limits<float>::infinity();
  struct values {
    int n, h, k, l;
    float y, s;
    long long m;
    double t;
  };
  const std::vector<values> table{
      {0, 0, 0, 0, 0.0f, -0.0f, 0, -0.0},
      {1, -1, 9, -9, 0.0625f, 0.0005f, -1, 0.00005},       // 62.5 thousandths: an exact tie
      {99999999, 9999, -999, 10, 9.9995f, 2.675f, 99999999999LL, 9.99995},
      {100000000, 10000, -1000, -10, 99999.9995f, -0.0004f, 999999999999LL, -0.00004},
      {-9999999, -999, 1000, 123, 1.0e7f, 9999999.0f, -99999999999LL, 99999.99995},
      {-10000000, 99, -99, 7, 99999999.0f, -9999999.0f, 1000000000000LL, -9999.99995},
      {12345678, 5, 50, 500, 1.0e8f, -1.0e7f, std::numeric_limits<long long>::min(), 100000.0},
      {7, 1, 2, 3, 1.0e20f, 0.001f, 1, 1.0e15},
      {7, 1, 2, 3, std::nanf(""), -inf, 1, 2.5e-5},
      {400000, -20, 25, -30, 5500.125f, 74.16198f, 0, 28.26215},
      {400000, -20, 25, -30, 0.1875f, 0.4375f, 0, 1.00005},
  };
  std::string got, want;
  for (const values& v : table) {
    const std::size_t at = got.size();
    EXPECT_TRUE(line.append(got, v.n, v.h, v.k, v.l, v.y, v.s, v.m, v.t).ok());
    append_records(want, general, v.n, v.h, v.k, v.l, v.y, v.s, v.m, v.t);
    const std::string record = got.substr(at);
    EXPECT_EQ(record, want.substr(at)) << v.y << " " << v.s << " " << v.t;
    if (std::isfinite(v.y) && std::fabs(v.y) < 1e15) {
      EXPECT_EQ(record.substr(38, 12), c_fixed(v.y, 12, 3)) << v.y;
    }
    if (std::fabs(v.t) < 1e15) {
      EXPECT_EQ(record.substr(74, 10), c_fixed(v.t, 10, 4)) << v.t;
    }
    other_decimals.append(got, v.n, v.h, v.k, v.l, v.y, v.s, v.m, v.t);
    append_records(want, general, v.n, v.h, v.k, v.l, v.y, v.s, v.m, v.t);
  }
  EXPECT_EQ(got, want);
  // the group lines: texts shorter than, as long as and longer than A8
  const fixed_record<A<8>, I<4>, I<4>, I<4>, I<4>, I<7>, I<7>, F<12, 3>, F<12, 3>, A<22>> group(
      "(a8,3i4,i4,2i7,2f12.3,a22)");
  ASSERT_TRUE(group.laid_out());
  got.clear(), want.clear();
  for (std::string_view t : {"", "   =>   ", "=>", "0123456789"}) {
    group.append(got, t, 1, -2, 3, 4, 1234567, -123456, 0.0005, -99999.9995, t);
    append_records(want, "(a8,3i4,i4,2i7,2f12.3,a22:)", t, 1, -2, 3, 4, 1234567, -123456, 0.0005, -99999.9995, t);
  }
  EXPECT_EQ(got, want);
  // random values: integers of every length and sign, reals of all
  // magnitudes as floats and doubles, and decimal halves
  const fixed_record<F<8, 4>, I<5>, F<12, 3>, F<10, 4>, I<4>> mixed("(f8.4,i5,2x,f12.3,f10.4,i4)");
  ASSERT_TRUE(mixed.laid_out());
  std::uint64_t state = 0x853c49e6748fea9bull;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  auto real = [&](int d) {
    const double sign = next() % 2 ? -1.0 : 1.0;
    const double scale = std::pow(10.0, static_cast<double>(next() % 20) - 10.0);
    double x = sign * static_cast<double>(next() >> 11) * 0x1.0p-53 * scale;
    if (next() % 3 == 0) x = static_cast<double>(static_cast<float>(x));
    if (next() % 5 == 0) x = sign * (static_cast<double>(next() % 20000000) + 0.5) / std::pow(10.0, d);
    return x;
  };
  auto integer = [&] { return static_cast<int>(static_cast<std::int64_t>(next()) >> (32 + next() % 32)); };
  for (int i = 0; i < 20000; ++i) {
    got.clear(), want.clear();
    const int n = integer(), h = integer();
    const double a = real(4), b = real(3), c = real(4);
    const auto y = static_cast<float>(real(3));
    line.append(got, n, h, -h, h / 7, y, b, static_cast<long long>(n) * 3, c);
    append_records(want, general, n, h, -h, h / 7, y, b, static_cast<long long>(n) * 3, c);
    mixed.append(got, a, n, b, c, h);
    append_records(want, "(f8.4,i5,2x,f12.3,f10.4,i4:)", a, n, b, c, h);
    ASSERT_EQ(got, want) << std::hexfloat << a << " " << b << " " << c << " " << y << " " << n << " " << h;
  }
}

// A statement whose items end within the first pass through its format takes
// that pass's nodes in order; a colon before the closing bracket changes no
// such statement but sends it through the walk of the format. Both give the
// same records and status on generated formats (nested repeated groups,
// literals and positionings after the last data edit, slashes, scale
// factors, signs, $) and item lists of every length from none to beyond one
// pass (reversion), including items the descriptors cannot take. Every third
// format has fixed fields only, often with one item per field: its record is
// laid out once and filled (values the direct fields refuse, such as 6.02e23,
// and unsuitable items take the first pass instead).
TEST(Format, FirstPassAndWalkGiveTheSameRecords) {
  std::uint64_t state = 0x9e3779b97f4a7c15ull;
  auto next = [&](unsigned n) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return static_cast<unsigned>(state % n);
  };
  const char* reals[] = {"f8.3", "f5.1", "e12.4", "es11.3", "g10.3", "d13.5", "en12.3", "f0.2", "f3.1"};
  const char* ints[] = {"i5", "i3", "i6.4", "i0", "g6.1", "i2"};
  const char* texts[] = {"a", "a3", "a8", "g5.1"};
  const char* controls[] = {"1x", "3x", "t5", "tl2", "tr3", "'ab'", "\"q\"\"r\"", "2hxy", "/", "2/", "sp", "ss", "s",
                            "2p", "-1p", "0p", "bn"};
  // Every third format of fixed fields only (laid out when parsed).
  const char* fixed_reals[] = {"f8.3", "f5.1", "f3.1", "f12.0", "f9.4", "f4.2", "f10.3", "f6.0", "f7.2"};
  const char* fixed_ints[] = {"i5", "i3", "i2", "i1", "i8", "i4"};
  const char* fixed_texts[] = {"a3", "a8", "a", "a12"};
  const char* fixed_controls[] = {"1x", "3x", "tr3", "'ab'", "\"q\"\"r\"", "2hxy", "''", "bn", "2x", "4x",
                                  "tr1", "' '", "'*|'", "1hz", "5x", "bz", "x"};
  int laid_out = 0;
  for (int iter = 0; iter < 20000; ++iter) {
    const int family = static_cast<int>(next(3));
    const bool fixed = iter % 3 == 0;
    std::function<std::string(int)> body = [&](int depth) {
      std::string b;
      const unsigned terms = 1 + next(4);
      for (unsigned t = 0; t < terms; ++t) {
        if (t) b += ',';
        const unsigned k = next(10);
        if (k < 4) {
          if (next(3) == 0) b += std::to_string(1 + next(3));
          if (fixed) b += family == 0 ? fixed_reals[next(9)] : family == 1 ? fixed_ints[next(6)] : fixed_texts[next(4)];
          else b += family == 0 ? reals[next(9)] : family == 1 ? ints[next(6)] : texts[next(4)];
        } else if (k < 8 || depth >= 2) {
          b += fixed ? fixed_controls[next(17)] : controls[next(17)];
        } else {
          b += std::to_string(1 + next(3)) + "(" + body(depth + 1) + ")";
        }
      }
      return b;
    };
    std::string inner = body(0);
    if (next(8) == 0) inner += ",$";
    const std::string plain = "(" + inner + ")", walked = "(" + inner + ":)";
    const std::vector<double> dv = {1.5, -0.25, 123.456, 0.0, -7e5, 3.14159, 2.5e-3, 99.99, -1.0, 42.0,
                                    6.02e23, -0.0, 1e-9, 8.0};
    const std::vector<int> iv = {7, -12, 0, 12345, 3, -1, 99, 100000, 5, 2, 8, -3, 14, 0};
    const std::vector<std::string> sv = {"x", "alpha", "", "abcdefghij", "q", "z", "mm", "n", "o", "p", "r", "s",
                                         "t", "u"};
    std::size_t count = next(12);
    const format parsed(plain);
    if (fixed && next(2) == 0 && parsed.ok() && parsed.get()->has_first_pass)
      count = std::min<std::size_t>(parsed.get()->first_pass_data, 14);
    if (parsed.ok() && parsed.get()->has_layout && parsed.get()->layout.size() == count) ++laid_out;
    std::vector<out_item> items;
    for (std::size_t i = 0; i < count; ++i) {
      const int kind = next(20) == 0 ? static_cast<int>(next(3)) : family;  // now and then a mismatch
      items.push_back(kind == 0 ? make_out_item(dv[i]) : kind == 1 ? make_out_item(iv[i]) : make_out_item(sv[i]));
    }
    std::vector<std::string> a, b;
    const io_status sa = format_items(a, plain, items);
    const io_status sb = format_items(b, walked, items);
    ASSERT_EQ(sa.iostat, sb.iostat) << plain << " with " << count << " items: " << sa.message << " / " << sb.message;
    ASSERT_EQ(a, b) << plain << " with " << count << " items";
    // The same statement to a unit, with and without a watch of its records
    // (a laid-out record goes to the unit by a way of its own).
    if (!sa) continue;
    for (const bool watched : {false, true}) {
      struct seen_records : record_watch {
        std::vector<std::string> recs;
        void record(std::string_view r) override { recs.emplace_back(r); }
      } seen;
      {
        capture_output cap(61);
        const io_status su = watched ? write_items(61, format(plain), items, seen) : write_items(61, plain, items);
        ASSERT_TRUE(su) << plain << ": " << su.message;
        // every record ended, but a last one that a '$' leaves open
        const bool open = record_pending(61);
        ASSERT_TRUE(!open || inner.find('$') != std::string::npos) << plain;
        std::string text;
        for (const std::string& r : a) text += r + "\n";
        if (open) text.pop_back();
        ASSERT_EQ(cap.text(), text) << plain << " with " << count << " items to a unit";
      }
      if (watched) {
        ASSERT_EQ(seen.recs, a) << plain << " with " << count << " items, watched";
      }
    }
  }
  EXPECT_GT(laid_out, 1000);  // the laid-out records are among those compared
}

// Laid-out records to a file, with a watch: each record is shown to the
// watch once, as it goes to the file (the records after the first are laid
// out in the file's buffer), and the file holds them all in order.
TEST(Format, WatchedLaidOutRecordsToAFile) {
  ASSERT_TRUE(open(26, "", file_status::scratch).ok());
  struct seen_records : record_watch {
    std::vector<std::string> recs;
    void record(std::string_view r) override { recs.emplace_back(r); }
  } seen;
  const format f("(I4,F8.3,1X,A3,4(1X,I2))");
  std::vector<std::string> expected;
  const std::string word = "abc";
  for (int i = 0; i < 300; ++i) {
    const double x = 0.125 * i - 7.0;
    const std::array<int, 4> v{i % 100, -(i % 10), 7, i % 3};
    const auto items = out_items(i, x, word, std::span<const int>(v));
    std::vector<std::string> one;
    ASSERT_TRUE(format_items(one, f, items));
    expected.insert(expected.end(), one.begin(), one.end());
    ASSERT_TRUE(write_items(26, f, items, seen));
  }
  EXPECT_EQ(seen.recs, expected);
  rewind(26);
  std::vector<std::string> back;
  for (std::string r; read_record(26, r).ok();) back.push_back(r);
  EXPECT_EQ(back, expected);
  fortio::close(26);
}

// Formats and records from files are outside input: whatever they hold, the
// engine returns a status and stays within its texts.
TEST(Format, ArbitraryFormatsAndRecordsAreSafe) {
  const char alphabet[] = "()(),,,'\"/:$ 0123456789.+-aAiIfFeEdDgGlLxXtTrRsSpPbBnNzZhHq*";
  unsigned state = 12345;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7fff;
  };
  std::string nested(200, '(');
  nested += "i1";
  nested += std::string(200, ')');
  EXPECT_EQ(format(nested).status().iostat, iostat_bad_format);
  for (int iter = 0; iter < 20000; ++iter) {
    std::string f = "(";
    const unsigned len = next() % 16;
    for (unsigned k = 0; k < len; ++k) f += alphabet[next() % (sizeof alphabet - 1)];
    if (next() % 2) f += ")";
    std::string rec;
    const unsigned rl = next() % 12;
    for (unsigned k = 0; k < rl; ++k) rec += alphabet[next() % (sizeof alphabet - 1)];
    int i = 0;
    float x = 0;
    std::string s(3, ' ');
    bool l = false;
    const std::vector<std::string> recs{rec, rec};
    read_records_items(recs, f, in_items(i, x, s, l));
    read_list_str(rec, i, x, s, l);
    std::vector<std::string> out;
    const double y = -12.5;
    format_items(out, f, out_items(i, y, "txt", true));
  }
  SUCCEED();
}

// Records appended to a text are the bytes a unit receives for the same
// statements: laid-out records (with and without a text of no width), the
// values a layout leaves to the general path, empty records, several
// records by '/' and by reversion, and a statement that fails on its item
// (nothing of its record is kept).
TEST(Format, RecordsAppendedToATextAreTheBytesOfAUnit) {
  std::ostringstream os;
  redirect_unit(41, os);
  std::string text = "kept\n";
  const auto both = [&](const auto& fmt, const auto&... a) {
    const io_status u = write(41, fmt, a...);
    const io_status t = append_records(text, fmt, a...);
    EXPECT_EQ(u.iostat, t.iostat);
  };
  const format laid("(i8,3i4,18x,2f12.3,i12,f10.4)");
  const std::array<int, 3> h{1, -22, 333};
  both(laid, 12, h, 1.5f, 0.25f, 7, 12.3456f);
  both(laid, -1234567, h, 2.675f, -0.0005f, -2147483647, 99999.99999f);
  both(laid, 1, h, 1.0e20f, std::nanf(""), 1, -std::numeric_limits<float>::infinity());
  both("(a,3i4,i4,2i7,2f12.3,a)", "   =>   ", h, 3, 4, 5, 6.0f, 7.0f, std::string_view("  <- Dubious"));
  both("(a)", "");
  both("(a)", std::string(600, 'x'));
  both("(2i3/a)", 1, 2, "next");
  both("(i3)", 1, 2, 3);
  both(laid, 1, h, 1.0f, 2.0f, 3, 4.0f, 5);
  both(laid, 1.5, h, 1.0f, 2.0f, 3, 4.0f);
  both("(i3/i3)", 1, 2.5);
  restore_unit(41);
  EXPECT_EQ(text, "kept\n" + os.str());
  EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 10);
}

// A laid record is the record append_records makes of the same values:
// fields at their columns, values the direct forms leave (not finite, 10^15
// and beyond: the whole statement takes the general path), rounding at the
// half of the last decimal, fields too narrow, and formats that are not
// laid out for its types (read by the general path).
TEST(Format, LaidRecordsAreTheRecordsOfTheirFormat) {
  const laid_record<int, int, float, double, long long> laid("(i8,i3,2x,f9.3,'|',f6.1,i4)");
  ASSERT_TRUE(laid.laid_out());
  const laid_record<int, float> refused("(i4,e12.4)");  // E: no layout
  EXPECT_FALSE(refused.laid_out());
  const laid_record<float, int> swapped("(i4,f8.2)");  // a real for the I field
  EXPECT_FALSE(swapped.laid_out());
  const float inf = std::numeric_limits<float>::infinity();
  struct values {
    int a, b;
    float x;
    double y;
    long long c;
  };
  const std::vector<values> table{
      {0, 0, 0.0f, 0.0, 0},
      {-1234567, -99, -0.0005f, -0.05, -999},
      {12345678, 999, 99999.9995f, 9999.95, 9999},
      {-12345678, -100, 2.675f, 0.25, 10000},
      {7, 1000, 1.0e20f, 1.0e15, 1},
      {7, 1, std::nanf(""), -inf, 1},
      {1, 2, 123456.789f, 0.35, -1},
  };
  std::string got, want;
  for (const values& v : table) {
    EXPECT_TRUE(laid.append(got, v.a, v.b, v.x, v.y, v.c).ok());
    append_records(want, "(i8,i3,2x,f9.3,'|',f6.1,i4)", v.a, v.b, v.x, v.y, v.c);
    EXPECT_EQ(refused.append(got, v.a, v.x).iostat, 0);
    append_records(want, "(i4,e12.4)", v.a, v.x);
    EXPECT_EQ(swapped.append(got, v.x, v.a).iostat, iostat_type);
  }
  // texts in Aw: longer, as long and shorter than the field
  const laid_record<std::string_view, int, std::string_view> texts("(a6,i3,'[',a4,']')");
  ASSERT_TRUE(texts.laid_out());
  for (std::string_view t : {"", "ab", "abcd", "abcdef", "abcdefgh"}) {
    texts.append(got, t, 7, t);
    append_records(want, "(a6,i3,'[',a4,']')", t, 7, t);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 2 * static_cast<long>(table.size()) + 5);
}
