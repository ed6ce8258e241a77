// fixed_chars<N>: a std::string of at most N characters held in place. Every
// operation is checked against the same operation on a std::string cut to N
// characters afterwards, over texts shorter than, as long as and longer than
// the capacity.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "fortio_fixed_chars.h"
#include "fortio_text.h"

namespace {

using text5 = fortio::fixed_chars<5>;

std::string cut(std::string s) {
  if (s.size() > 5) s.resize(5);
  return s;
}

const std::vector<std::string> samples{"", "a", "ab  ", "abcde", "abcdef", "  x  yz", "?"};

}  // namespace

TEST(FixedChars, BehavesAsAStringCutToItsCapacity) {
  static_assert(std::is_trivially_copyable_v<text5>);
  for (const std::string& a : samples) {
    SCOPED_TRACE("a = '" + a + "'");
    text5 t = a;
    EXPECT_EQ(std::string(t.view()), cut(a));
    EXPECT_EQ(t.size(), cut(a).size());
    EXPECT_TRUE(t == cut(a));
    EXPECT_EQ(t.str() + "|", cut(a) + "|");
    for (const std::string& b : samples) {
      SCOPED_TRACE("b = '" + b + "'");
      text5 u = t;
      u += b;
      EXPECT_EQ(u.str(), cut(cut(a) + b));
      u = b;
      EXPECT_EQ(u.str(), cut(b));
      EXPECT_EQ(t + b, cut(a) + b);
      EXPECT_EQ(t == b, cut(a) == b);
      EXPECT_EQ(t < b, cut(a) < b);
      // The output-text rules of fortio_text.h give the same text.
      std::string s = cut(a);
      text5 f = t;
      fortio::assign_out(s, b);
      fortio::assign_out(f, b);
      EXPECT_EQ(f.str(), cut(s));
      s = cut(a);
      f = t;
      fortio::assign_fixed(s, b);
      fortio::assign_fixed(f, b);
      EXPECT_EQ(f.str(), s);
    }
    for (std::size_t n : {0u, 2u, 5u, 9u}) {
      text5 r = t;
      std::string s = cut(a);
      r.resize(n, '.');
      s.resize(n, '.');
      EXPECT_EQ(r.str(), cut(s));
    }
  }
}

TEST(FixedChars, TrailingBlanksAreKeptAndTheHelpersReadIt) {
  const fortio::fixed_chars<12> t = fortio::fixlen("P 21/c", 12);
  EXPECT_EQ(t.size(), 12u);
  EXPECT_EQ(fortio::len_trim(t), 6);
  EXPECT_EQ(fortio::trim_view(t), "P 21/c");
  EXPECT_EQ(t.substr(2, 3), "21/");
  EXPECT_EQ(t.find('/'), 4u);
  EXPECT_EQ(t.compare(0, 2, "P "), 0);
  const std::string& bound = t;  // a std::string where one is asked for
  EXPECT_EQ(bound, fortio::fixlen("P 21/c", 12));
}
