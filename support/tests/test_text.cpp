// Fixed-length texts: padding, trimming, blank-insensitive comparison and the
// 1-based search functions.
#include <gtest/gtest.h>

#include "fortio.h"

using namespace fortio;

TEST(FixedText, PadCutAndAssign) {
  EXPECT_EQ(fixlen("abc", 5), "abc  ");
  EXPECT_EQ(fixlen("abcdef", 4), "abcd");
  EXPECT_EQ(fixlen("", 2), "  ");
  std::string v(6, ' ');
  assign_fixed(v, "xy");
  EXPECT_EQ(v, "xy    ");
  assign_fixed(v, "0123456789");
  EXPECT_EQ(v, "012345");
  std::string w = "ab";
  set_length(w, 4);
  EXPECT_EQ(w, "ab  ");
  // An output text keeps its length, or takes the text whole when empty.
  std::string out(3, ' '), natural;
  assign_out(out, "abcdef");
  assign_out(natural, "abcdef");
  EXPECT_EQ(out, "abc");
  EXPECT_EQ(natural, "abcdef");
}

TEST(FixedText, WordsBetweenSeparators) {
  EXPECT_EQ(words("  P 21/c  1 "), (std::vector<std::string>{"P", "21/c", "1"}));
  EXPECT_EQ(words("a\tb c", " \t"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(words("a\tb c"), (std::vector<std::string>{"a\tb", "c"}));
  EXPECT_TRUE(words("   ").empty());
  EXPECT_TRUE(words("").empty());
  EXPECT_EQ(words("x"), (std::vector<std::string>{"x"}));
  EXPECT_EQ(words("/a/b//c", "/"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(words(";a,,b;", ",;"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(words(" a b ", ""), (std::vector<std::string>{" a b "}));  // no separator: one word
}

TEST(FixedText, TrimAndAdjust) {
  EXPECT_EQ(len_trim("ab c   "), 4);
  EXPECT_EQ(len_trim("    "), 0);
  // Padded records of every length around the eight-blank steps, with the
  // last mark anywhere; only a blank is trailing (a tab or a NUL is not).
  for (std::size_t size = 0; size <= 40; ++size)
    for (std::size_t last = 0; last <= size; ++last)
      for (char mark : {'x', '\t', '\0'}) {
        std::string t(size, ' ');
        if (last > 0) t[last - 1] = mark;
        if (last > 1) t[0] = 'a';
        ASSERT_EQ(len_trim(t), static_cast<int>(last)) << size << " " << last << " " << int(mark);
      }
  EXPECT_EQ(trim("  ab  "), "  ab");
  EXPECT_EQ(adjustl("  ab "), "ab   ");
  EXPECT_EQ(adjustr(" ab  "), "   ab");
  EXPECT_EQ(adjustl(""), "");
}

TEST(FixedText, ComparisonIgnoresTrailingBlanks) {
  EXPECT_TRUE(equal("abc", "abc   "));
  EXPECT_FALSE(equal(" abc", "abc"));
  EXPECT_EQ(compare("abc", "abc  "), 0);
  EXPECT_LT(compare("ab", "ab!"), 0);  // '!' sorts after the blank the shorter text is padded with
  EXPECT_GT(compare("ab", "ab\t"), 0);  // a tab sorts before the blank
  EXPECT_TRUE(equal("", "   "));
}

TEST(FixedText, SearchPositionsCountFromOne) {
  struct {
    int got, want;
  } cases[] = {
      {index("hello world", "o"), 5},    {index("hello world", "o", true), 8},
      {index("hello", "z"), 0},          {index("hello", ""), 1},
      {index("hello", "", true), 6},     {scan("a,b;c", ",;"), 2},
      {scan("a,b;c", ",;", true), 4},    {scan("abc", "xyz"), 0},
      {verify("   x ", " "), 4},         {verify("   x ", " ", true), 4},
      {verify("aaa", "a"), 0},           {verify("ab", ""), 1},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(cases[k].got, cases[k].want) << "case " << k;
}
