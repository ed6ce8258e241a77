// Input beyond the gfortran table: records of a unit consumed statement by
// statement, internal reads, texts of free length, list-directed data files
// spanning lines, and errors reported as statuses.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fortio.h"
#include "fortio_columns.h"

using namespace fortio;

TEST(Read, EachStatementStartsANewRecord) {
  feed_input in("1 2 3\n4 5 6\n  7  8\n9\n", 40);
  int a = 0, b = 0;
  ASSERT_TRUE(read_list(40, a).ok());
  ASSERT_TRUE(read_list(40, b).ok());
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 4);  // the rest of the first record was skipped
  int c[2] = {};
  ASSERT_TRUE(read(40, "(2i3)", c).ok());
  EXPECT_EQ(c[0], 7);
  EXPECT_EQ(c[1], 8);
  ASSERT_TRUE(read(40, "(i3)", a).ok());
  EXPECT_EQ(a, 9);
  EXPECT_TRUE(read(40, "(i3)", a).end());
  EXPECT_EQ(a, 9);
}

TEST(Read, InternalReads) {
  int i = 0;
  std::string s(2, ' ');
  float a = 0, b = 0;
  ASSERT_TRUE(read_str("1 ab23", "(i1,tr1,a2,f1.0,f1.0)", i, s, a, b).ok());
  EXPECT_EQ(i, 1);
  EXPECT_EQ(s, "ab");
  EXPECT_EQ(a, 2.0f);
  EXPECT_EQ(b, 3.0f);
  // a character variable holds one record: a second one is the end of the file
  EXPECT_TRUE(read_str("1", "(i1/i1)", i, i).end());
  // in an internal read a comma is a bad character (on files it ends the field)
  EXPECT_EQ(read_str("1,2", "(i5)", i).iostat, iostat_bad_value);
  const std::vector<std::string> recs{"  12", "  34"};
  int p = 0, q = 0;
  ASSERT_TRUE(read_records_items(recs, "(i4)", in_items(p, q)).ok());
  EXPECT_EQ(p, 12);
  EXPECT_EQ(q, 34);
  // a format read from a data file
  const std::string fmt_line = "(2F8.3)";
  double x[2] = {};
  ASSERT_TRUE(read_str("   1.500  -2.250", format(fmt_line), x).ok());
  EXPECT_EQ(x[1], -2.25);
}

// Decimal texts read by F fields and list input are the correctly rounded
// values, in single and double precision: short mantissas with small powers
// of ten (read by one exact operation) and all the others (long mantissas,
// exponents, implied decimals, the scale factor, values between two floats).
TEST(Read, NumbersAreCorrectlyRounded) {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 200000; ++i) {
    // a mantissa of 1 to 22 digits, a point somewhere or nowhere, an exponent or none
    const int nd = 1 + static_cast<int>(next() % 22);
    std::string digits;
    for (int k = 0; k < nd; ++k) digits += static_cast<char>('0' + next() % 10);
    const int at = static_cast<int>(next() % (nd + 2));
    std::string text = next() % 4 == 0 ? "-" : "";
    text += at <= nd ? digits.substr(0, static_cast<std::size_t>(at)) + "." + digits.substr(static_cast<std::size_t>(at)) : digits;
    std::string plain = text;  // the same value for from_chars
    if (at > nd) plain += ".";
    if (next() % 3 == 0) {
      const std::string e = "E" + std::to_string(static_cast<int>(next() % 31) - 15);  // within the float range
      text += e;
      plain += e;
    }
    float f = -1.0f, want_f = 0.0f;
    double g = -1.0, want_g = 0.0;
    std::from_chars(plain.data(), plain.data() + plain.size(), want_f);
    std::from_chars(plain.data(), plain.data() + plain.size(), want_g);
    const std::string fmt = "(f" + std::to_string(text.size()) + ".0)";
    ASSERT_TRUE(read_str(text, fmt, f).ok()) << text;
    ASSERT_TRUE(read_str(text, fmt, g).ok()) << text;
    EXPECT_EQ(f, want_f) << text;
    EXPECT_EQ(g, want_g) << text;
    float lf = -1.0f;
    ASSERT_TRUE(read_list_str(text, lf).ok()) << text;
    EXPECT_EQ(lf, want_f) << text;
  }
  // implied decimals and the scale factor divide by powers of ten as well
  float a = 0.0f, b = 0.0f;
  double c = 0.0;
  ASSERT_TRUE(read_str("   12345   12345  1234567890123", "(f8.3,2pf8.0,0pf15.2)", a, b, c).ok());
  EXPECT_EQ(a, 12.345f);
  EXPECT_EQ(b, 123.45f);
  EXPECT_EQ(c, 12345678901.23);
  // halfway between two floats, and just above: the digits decide
  ASSERT_TRUE(read_str("16777217.0 16777217.000001", "(f10.0,1x,f16.0)", a, b).ok());
  EXPECT_EQ(a, 16777216.0f);
  EXPECT_EQ(b, 16777218.0f);
}

TEST(Read, TextsOfFreeLength) {
  std::string any;
  ASSERT_TRUE(read_str("  keyword rest", "(a)", any).ok());
  EXPECT_EQ(any, "  keyword rest");
  std::string five(5, ' ');
  ASSERT_TRUE(read_str("ab", "(a)", five).ok());
  EXPECT_EQ(five, "ab   ");
  std::string w;
  ASSERT_TRUE(read_str("abcdef", "(a4)", w).ok());
  EXPECT_EQ(w, "abcd");
  std::string t1, t2(3, ' ');
  ASSERT_TRUE(read_list_str("'quoted text' plain", t1, t2).ok());
  EXPECT_EQ(t1, "quoted text");
  EXPECT_EQ(t2, "pla");
}

TEST(Read, ErrorsLeaveLaterItemsAndNeverThrow) {
  int a = -1, b = -1, c = -1;
  io_status st = read_list_str("1 x 3", a, b, c);
  EXPECT_EQ(st.iostat, iostat_bad_value);
  EXPECT_NE(st.message.find("item 2"), std::string::npos) << st.message;
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(c, -1);
  double d = 0;
  EXPECT_EQ(read_str("1.5.5", "(f5.0)", d).iostat, iostat_bad_value);
  EXPECT_EQ(read_str("12", "(a2)", d).iostat, iostat_type);
  std::int8_t small = 0;
  EXPECT_EQ(read_list_str("300", small).iostat, iostat_bad_value);
  EXPECT_EQ(read_str("1e99999", "(f10.0)", d).iostat, 0);
  EXPECT_TRUE(std::isinf(d));
}

TEST(Read, ListDirectedDataFileSpanningLines) {
  // a header line, then 20000 points written five to a line
  const int n = 20000;
  {
    std::ofstream f("points.dat");
    f << "  " << n << "  0.01 ! count and step\n";
    for (int k = 0; k < n; ++k) f << (k % 5 ? "  " : "") << 0.5 * k << ((k % 5 == 4) ? "\n" : ",");
    f << "\n";
  }
  const int u = find_free_unit();
  ASSERT_TRUE(fortio::open(u, "points.dat", file_status::old, file_position::rewind, file_action::read).ok());
  int count = 0;
  double step = 0;
  ASSERT_TRUE(read_list(u, count, step).ok());  // the comment after the values is skipped
  ASSERT_EQ(count, n);
  EXPECT_EQ(step, 0.01);
  std::vector<float> y(static_cast<std::size_t>(count));
  ASSERT_TRUE(read_list(u, std::span<float>(y)).ok());
  fortio::close(u);
  for (int k = 0; k < n; ++k) ASSERT_EQ(y[static_cast<std::size_t>(k)], static_cast<float>(0.5 * k)) << k;
}

TEST(Read, ListDirectedSlashAndNulls) {
  double v[5] = {-1, -1, -1, -1, -1};
  ASSERT_TRUE(read_list_str("3*1.5, 2 /", v).ok());
  EXPECT_EQ(v[2], 1.5);
  EXPECT_EQ(v[3], 2.0);
  EXPECT_EQ(v[4], -1.0);
  bool l[2] = {false, true};
  ASSERT_TRUE(read_list_str(".true.,,", l).ok());
  EXPECT_TRUE(l[0]);
  EXPECT_TRUE(l[1]);
  int i = 7;
  EXPECT_TRUE(read_list_str("", i).end());
  EXPECT_TRUE(read_list_str("\n\n", i).end());
  EXPECT_EQ(i, 7);
}

// Fields at known columns read as the format of the same items reads them:
// the same values bit for bit, the same items left alone, and a refusal
// exactly where the format's read reports an error. Generated records mix
// good and bad numbers, blanks inside fields and records shorter than the
// fields; the items sometimes do not suit their fields or outnumber them.
TEST(Read, ColumnsReadAsTheirFormatReadsThem) {
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  auto next = [&](std::uint64_t n) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state % n;
  };
  const std::string alphabet = "0123456789   .+-eEdD,x\t";
  int refused = 0;
  for (int round = 0; round < 30000; ++round) {
    std::vector<column_field> fields(1 + next(5));
    std::string fmt = "(";
    for (column_field& f : fields) {
      f.kind = next(3) == 0 ? column_field::integer : next(4) == 0 ? column_field::text : column_field::real;
      f.skip = next(3) == 0 ? static_cast<int>(1 + next(3)) : 0;
      f.width = static_cast<int>(1 + next(12));
      if (f.kind == column_field::text && next(5) == 0) f.width = -1;
      f.decimals = f.kind == column_field::real ? static_cast<int>(next(3)) : 0;
      if (fmt.size() > 1) fmt += ',';
      if (f.skip > 0) fmt += "tr" + std::to_string(f.skip) + ',';
      fmt += static_cast<char>(f.kind);
      if (f.width >= 0) fmt += std::to_string(f.width);
      if (f.kind == column_field::real) fmt += '.' + std::to_string(f.decimals);
    }
    fmt += ')';
    std::string record;
    const std::size_t len = next(50);
    for (std::size_t k = 0; k < len; ++k) {
      const std::uint64_t r = next(10);
      record += r < 6 ? static_cast<char>('0' + next(10)) : alphabet[next(alphabet.size())];
    }
    // Items of the fields' kinds, now and then one that does not suit or one too many.
    const std::size_t slots = fields.size() + 1;
    std::vector<int> ints(slots, -7), ints2(slots, -7);
    std::vector<float> reals(slots, -7.0f), reals2(slots, -7.0f);
    std::vector<double> wide(slots, -7.0), wide2(slots, -7.0);
    std::vector<std::string> texts(slots), texts2;
    std::vector<in_item> items, items2;
    const std::size_t count = fields.size() + (next(8) == 0 ? 1 : 0) - (fields.size() > 1 && next(8) == 0 ? 1 : 0);
    for (std::size_t k = 0; k < count; ++k) {
      int kind = k < fields.size() ? static_cast<int>(fields[k].kind) : 'f';
      if (next(12) == 0) kind = "ifa"[next(3)];
      if (kind == 'i') {
        items.push_back(make_in_item(ints[k]));
      } else if (kind == 'f') {
        if (next(2) == 0) items.push_back(make_in_item(reals[k]));
        else items.push_back(make_in_item(wide[k]));
      } else {
        texts[k].assign(next(3) == 0 ? 0 : 1 + next(8), '#');
        items.push_back(make_in_item(texts[k]));
      }
    }
    texts2 = texts;
    for (const in_item& it : items) {
      const std::size_t k = static_cast<std::size_t>(&it - items.data());
      switch (it.type) {
        case item_type::i32: items2.push_back(make_in_item(ints2[k])); break;
        case item_type::f32: items2.push_back(make_in_item(reals2[k])); break;
        case item_type::f64: items2.push_back(make_in_item(wide2[k])); break;
        default: items2.push_back(make_in_item(texts2[k])); break;
      }
    }
    const io_status general = read_internal_items(record, fmt, items);
    const bool direct = read_columns(record, fields, items2);
    ASSERT_EQ(direct, general.ok()) << fmt << " '" << record << "': " << general.message;
    refused += direct ? 0 : 1;
    for (std::size_t k = 0; k < slots; ++k) {
      EXPECT_EQ(ints[k], ints2[k]) << fmt << " '" << record << "'";
      EXPECT_EQ(std::bit_cast<std::uint32_t>(reals[k]), std::bit_cast<std::uint32_t>(reals2[k])) << fmt << " '" << record << "'";
      EXPECT_EQ(std::bit_cast<std::uint64_t>(wide[k]), std::bit_cast<std::uint64_t>(wide2[k])) << fmt << " '" << record << "'";
      EXPECT_EQ(texts[k], texts2[k]) << fmt << " '" << record << "'";
    }
  }
  // Both outcomes are met often.
  EXPECT_GT(refused, 3000);
  EXPECT_LT(refused, 27000);
}

// Plain real fields (blanks, a sign, digits and a point) read at their
// columns as the format reads them, bit for bit, in both precisions, over
// the edges of the values read in one rounding: mantissas about 2^24, 2^53
// and 2^64, up to 22 significant digits with leading zeros, powers of ten up to
// and past 10 and 22 either way (implied decimals included), negative zeros.
TEST(Read, PlainRealColumnsReadAsTheirFormatReadsThem) {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&](std::uint64_t n) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state % n;
  };
  const std::string near[] = {"16777215", "16777216", "16777217", "9007199254740991", "9007199254740992",
                              "9007199254740993", "1", "0", "00", "9999999999999999999", "10000000000000000000",
                              "18446744073709551617"};  // 2^64 + 1
  for (int round = 0; round < 40000; ++round) {
    std::string digits;
    if (next(4) == 0) {
      digits = near[next(std::size(near))];
    } else {
      for (std::uint64_t k = 0, n = 1 + next(22); k < n; ++k) digits += static_cast<char>('0' + next(10));
    }
    if (next(3) == 0) digits.insert(0, std::string(1 + next(4), '0'));
    std::string field(next(3), ' ');
    if (next(3) == 0) field += "+-"[next(2)];
    if (next(4) != 0) {
      const std::size_t at = next(digits.size() + 1);
      digits.insert(at, ".");
    }
    field += digits + std::string(next(3), ' ');
    const int d = next(3) == 0 ? static_cast<int>(next(25)) : 0;
    const column_field fields[] = {{column_field::real, 0, static_cast<int>(field.size()), d},
                                   {column_field::real, 0, static_cast<int>(field.size()), d}};
    const std::string fmt = "(2f" + std::to_string(field.size()) + "." + std::to_string(d) + ")";
    const std::string record = field + field;
    float single[2] = {-7.0f, -7.0f};
    double wide[2] = {-7.0, -7.0};
    ASSERT_TRUE(read_str(record, fmt, single[0], wide[0]).ok()) << fmt << " '" << record << "'";
    const auto items = in_items(single[1], wide[1]);
    ASSERT_TRUE(read_columns(record, fields, items)) << fmt << " '" << record << "'";
    EXPECT_EQ(std::bit_cast<std::uint32_t>(single[0]), std::bit_cast<std::uint32_t>(single[1]))
        << fmt << " '" << record << "'";
    EXPECT_EQ(std::bit_cast<std::uint64_t>(wide[0]), std::bit_cast<std::uint64_t>(wide[1]))
        << fmt << " '" << record << "'";
  }
}
