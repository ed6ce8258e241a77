// Case conversion, blank removal and comparison of text sets.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "TSLB_math_gen.h"
#include "TSLB_string_util.h"

namespace su = string_utilities;

TEST(StringUtilCase, ConvertsOnlyAsciiLetters) {
  struct Case {
    std::string in, upper, lower;
  };
  // '@' and '[' sit directly beside 'A' and 'Z' in ASCII, as '`' and '{' do beside 'a' and 'z', so
  // a range check that is off by one changes them.
  const std::vector<Case> cases = {
      {"ab1-c", "AB1-C", "ab1-c"},
      {"Fe3+ O2-  ", "FE3+ O2-  ", "fe3+ o2-  "},
      {"", "", ""},
      {"   ", "   ", "   "},
      // characters above code 127 (Latin-1 and UTF-8 bytes), brackets, '@', '`', '{'
      {"\xC9t\xE9 \xC3\xA9", "\xC9T\xE9 \xC3\xA9", "\xC9t\xE9 \xC3\xA9"},
      {"@AZ[`az{", "@AZ[`AZ{", "@az[`az{"},
      {"x\ty", "X\tY", "x\ty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(su::u_case(c.in), c.upper);
    EXPECT_EQ(su::l_case(c.in), c.lower);
    std::string t = c.in;
    su::ucase(t);
    EXPECT_EQ(t, c.upper);
    // t is already in upper case here, so the in-place lcase is compared with l_case of the
    // upper-case text, not of the original input.
    su::lcase(t);
    EXPECT_EQ(t, su::l_case(c.upper));
  }
}

TEST(StringUtilPack, RemovesBlanksKeepsSignificantLength) {
  struct Case {
    std::string in, out;
  };
  // The result is as long as the input up to its last non-blank character. " a b " counts 4
  // characters that way, so "ab" is followed by two blanks, while an all-blank text shrinks to
  // nothing. Tabs are not blanks and stay.
  const std::vector<Case> cases = {
      {" a b ", "ab  "},
      {"     ", ""},
      {"", ""},
      {"x, y, z", "x,y,z  "},
      {"\ta\t b", "\ta\tb "},
      {"abc", "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(su::pack_string(c.in), c.out);
  }
}

TEST(StringUtilSets, EqualSetsText) {
  using V = std::vector<std::string>;
  struct Case {
    V a;
    int na;
    V b;
    int nb;
    bool equal;
    const char* what;
  };
  // The comparison looks up each text of the first set in the second, so argument order matters:
  // {a, a} against {a, b} is equal, but {a, b} against {a, a} is not. Counts and text lengths have
  // to agree as well, even where the texts differ only in trailing blanks.
  const std::vector<Case> cases = {
      {{"a   ", "b   "}, 2, {"b   ", "a   "}, 2, true, "order does not matter"},
      {{"a   ", "a   "}, 2, {"a   ", "b   "}, 2, true, "duplicates are not counted"},
      {{"a   ", "b   "}, 2, {"a   ", "a   "}, 2, false, "b missing from the second set"},
      {{"a   ", "b   "}, 2, {"a     ", "b     "}, 2, false, "declared lengths 4 and 6"},
      {{"a   ", "b   "}, 2, {"a   ", "b   ", "c   "}, 3, false, "counts differ"},
      {{"a   ", "b   ", "x   "}, 2, {"b   ", "a   ", "y   "}, 2, true, "only the first n count"},
      {{}, 0, {}, 0, true, "two empty sets"},
      {{"a   "}, 0, {"b   "}, 0, true, "zero counts"},
      {{"a   "}, 2, {"a   "}, 2, false, "count above the extent"},
      {{"x,y,z   ", "-x,-y,z "}, 2, {"-x,-y,z ", "x,y,z   "}, 2, true, "trailing blanks ignored"},
      {{"A   "}, 1, {"a   "}, 1, false, "case matters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(su::equal_sets_text(c.a, c.na, c.b, c.nb), c.equal);
  }
}

TEST(StringUtilError, InitClearsPair) {
  // Both values are set to something else first, so the checks show that the init call really
  // resets them. The cleared message is 150 blanks, not an empty string.
  su::err_string = true;
  su::err_string_mess = "something";
  su::init_err_string();
  EXPECT_FALSE(su::err_string);
  EXPECT_EQ(su::err_string_mess, std::string(150, ' '));
}

TEST(StringUtilFractions, OneValue) {
  struct Case {
    float v;
    std::string one, two;  // texts up to their last non-blank character
  };
  const std::vector<Case> cases = {
      {0.5f, "+1/2", "+1/2"},
      {-0.25f, "-1/4", "-1/4"},
      {1.5f, "+3/2", "+3/2"},
      {0.0f, " 0", " 0"},
      {-1.0f, "-1", "-1"},
      {2.0f, "+2", "+2"},
      {0.3f, "**/*", "+3/10"},
      {5.0f / 24.0f, "**/*", "+5/24"},
      {12.0f, "+*", "+12"},  // too wide for one column
      {-12.0f, "**", "-12"},
      {100.0f, "+*", "+**"},
      {-100.0f, "**", "***"},
      {2.0f / 3.0f, "+2/3", "+2/3"},
      {-5.0f / 6.0f, "-5/6", "-5/6"},
      {11.0f / 12.0f, "**/*", "+11/12"},
      {1.0f / 12.0f, "**/*", "+1/12"},
      {-23.0f / 24.0f, "**/*", "-23/24"},
      {0.7071f, "**/*", "***/**"},
      {2.000009f, "+2", "+2"},      // whole within the tolerance
      {0.500005f, "+1/2", "+1/2"},  // a fraction within the tolerance
      {0.50003f, "**/*", "***/**"},
      {-0.000001f, " 0", " 0"},
      {0.000001f, "+0", "+0"},      // whole, and above 0
      {1.0e30f, "+*", "+**"},
      {std::numeric_limits<float>::quiet_NaN(), "**/*", "***/**"},  // no fraction
      {std::numeric_limits<float>::infinity(), "**/*", "***/**"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    // The '#' fill reveals any column the functions leave unwritten, since the expected texts are
    // padded with blanks to the full 4 and 6 columns.
    std::string t1(4, '#'), t2(6, '#');
    su::get_fraction_1dig(c.v, t1);
    su::get_fraction_2dig(c.v, t2);
    std::string e1 = c.one, e2 = c.two;
    e1.resize(4, ' ');
    e2.resize(6, ' ');
    EXPECT_EQ(t1, e1);
    EXPECT_EQ(t2, e2);
    // a longer text is blank-padded; one without a length takes the minimum
    std::string wide(10, '#'), natural;
    su::get_fraction_2dig(c.v, wide);
    e2.resize(10, ' ');
    EXPECT_EQ(wide, e2);
    su::get_fraction_1dig(c.v, natural);
    EXPECT_EQ(natural, e1);
  }
}

TEST(StringUtilFractions, FollowsTheToleranceOfMathGen) {
  std::string t(6, ' ');
  su::get_fraction_2dig(0.5004f, t);
  EXPECT_EQ(t, "***/**");
  // The tolerance is shared state in math_gen. 0.5004 is 0.0004 away from 1/2, which the default
  // rejects and 0.001 accepts.
  math_gen::set_epsg(0.001f);
  su::get_fraction_2dig(0.5004f, t);
  EXPECT_EQ(t, "+1/2  ");
  // Without this, later tests in the same process would run with the loose tolerance, and 0.50003
  // would then pass as 1/2. The checks above use EXPECT_EQ, which carries on after a failure, so
  // the default is restored even then.
  math_gen::set_epsg_default();
}

TEST(StringUtilFractions, Translations) {
  struct Case {
    std::array<float, 3> v;
    std::string one;  // frac_trans_1dig in 16 columns
    std::string two;  // frac_trans_2dig
  };
  // The one-digit form has fixed columns: two brackets, two commas and three fields of 4 make 16.
  // Its plus signs become blanks, so 12 shows as " *  ". The two-digit form drops pluses and
  // blanks altogether, and its widest text is 2 + 2 + 3 * 6 = 22 columns.
  const std::vector<Case> cases = {
      {{0.5f, 0.0f, -0.25f}, "( 1/2, 0  ,-1/4)", "(1/2,0,-1/4)"},
      {{0.0f, 0.0f, 0.0f}, "( 0  , 0  , 0  )", "(0,0,0)"},
      {{2.0f, -1.0f, 1.0f}, "( 2  ,-1  , 1  )", "(2,-1,1)"},
      {{1.0f / 3, 2.0f / 3, 0.75f}, "( 1/3, 2/3, 3/4)", "(1/3,2/3,3/4)"},
      {{0.1f, 0.3f, -1.0f / 24}, "(**/*,**/*,**/*)", "(1/10,3/10,-1/24)"},
      {{12.0f, -12.0f, 5.0f / 12}, "( *  ,**  ,**/*)", "(12,-12,5/12)"},
      {{0.7071f, -23.0f / 24, 1.0f / 6}, "(**/*,**/*, 1/6)", "(***/**,-23/24,1/6)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.two);
    std::string t1(16, '#'), t2(22, '#');
    su::frac_trans_1dig(c.v, t1);
    su::frac_trans_2dig(c.v, t2);
    EXPECT_EQ(t1, c.one);
    std::string e2 = c.two;
    e2.resize(22, ' ');
    EXPECT_EQ(t2, e2);
    // An empty text receives just the packed translation without padding, unlike get_fraction_1dig
    // above, which fills an empty text to 4 columns.
    std::string natural;
    su::frac_trans_2dig(c.v, natural);
    EXPECT_EQ(natural, c.two);
  }
  // The 16-column result gains four blanks in the text of 20 and is cut after 10 characters in the
  // shorter one, in the middle of the translation; neither text changes its length.
  std::string wide(20, '#'), narrow(10, '#');
  const std::array<float, 3> v{0.5f, 0.0f, -0.25f};
  su::frac_trans_1dig(v, wide);
  EXPECT_EQ(wide, "( 1/2, 0  ,-1/4)    ");
  su::frac_trans_1dig(v, narrow);  // never written past its end
  EXPECT_EQ(narrow, "( 1/2, 0  ");
}
