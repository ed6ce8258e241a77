// Case conversion, blank removal and comparison of text sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TSLB_string_util.h"

namespace su = string_utilities;

TEST(StringUtilCase, ConvertsOnlyAsciiLetters) {
  struct Case {
    std::string in, upper, lower;
  };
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
    su::lcase(t);
    EXPECT_EQ(t, su::l_case(c.upper));
  }
}

TEST(StringUtilPack, RemovesBlanksKeepsSignificantLength) {
  struct Case {
    std::string in, out;
  };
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
  su::err_string = true;
  su::err_string_mess = "something";
  su::init_err_string();
  EXPECT_FALSE(su::err_string);
  EXPECT_EQ(su::err_string_mess, std::string(150, ' '));
}
