// Word cutting, number parsing, value(sigma) parsing and keyword lines.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "TSLB_string_util.h"

namespace su = string_utilities;

namespace {

// Resizing both pads and cuts, so a message longer than 150 characters is shortened the same way.
// The comparison in expect_error therefore covers the trailing blanks too.
std::string pad150(std::string s) {
  s.resize(150, ' ');
  return s;
}

// Reads state that all parsers in string_utilities share, so it has to follow the call under test
// directly. Another parser call in between would replace the flag and the message.
void expect_error(const std::string& message) {
  EXPECT_TRUE(su::err_string);
  EXPECT_EQ(su::err_string_mess, pad150(message));
}

// Checks the text as well as the flag: a successful call must leave 150 blanks, not the message of
// an earlier failure.
void expect_no_error() {
  EXPECT_FALSE(su::err_string);
  EXPECT_EQ(su::err_string_mess, std::string(150, ' '));
}

// These texts are compared character by character, so a change of wording in the parser has to be
// repeated here.
const std::string not_a_number = "The variable cannot be computed as a number in GETNUM";
const std::string digit_limits = "Limits of digit variable exceeded in GETNUM";

}  // namespace

TEST(StringUtilCutst, CutsFirstWord) {
  // Each row gives the line, the word expected from its front and the remainder. The remainder is
  // moved to the left and padded so that the line keeps its length: the first line has 17
  // characters, and "0.1 0.2" comes back followed by 10 blanks with a reported length of 7.
  struct Case {
    std::string line;
    std::string word;  // natural length
    int word_len;
    std::string rest;
    int rest_len;
  };
  const std::vector<Case> cases = {
      {"   Fe1  0.1 0.2  ", "Fe1", 3, "0.1 0.2          ", 7},
      {"word", "word", 4, "    ", 0},
      {"x", "x", 1, " ", 0},
      {"     ", "", 0, "     ", 0},
      {"", "", 0, "", 0},
      {"a\tb c", "a\tb", 3, "c    ", 1},
      {"  ab ", "ab", 2, "     ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.line + "]");
    // The word starts empty, which lets cutst give it its natural length. A string that already
    // has a length is filled to that length instead, as the next test shows.
    std::string line = c.line, word;
    // Starting from -1 reveals a length that cutst fails to write, because 0 is a valid result for
    // a blank line.
    int rest_len = -1, word_len = -1;
    su::cutst(line, &rest_len, &word, &word_len);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(word_len, c.word_len);
    EXPECT_EQ(line, c.rest);
    EXPECT_EQ(rest_len, c.rest_len);
  }
}

TEST(StringUtilCutst, WordKeepsItsLengthAndArgumentsAreOptional) {
  // A preset word is a fixed field of 4 characters. "Hydrogen" is cut to "Hydr", yet the reported
  // length is 8, so a caller can detect the cut by comparing the two.
  std::string line = " Hydrogen 1", word(4, '#');
  int word_len = 0;
  su::cutst(line, nullptr, &word, &word_len);
  EXPECT_EQ(word, "Hydr");
  EXPECT_EQ(word_len, 8);
  EXPECT_EQ(line, "1          ");

  // On a blank line the field must still be overwritten. The '#' characters would remain if cutst
  // returned early without clearing the word.
  word.assign(6, '#');
  line = "   ";
  su::cutst(line, nullptr, &word);
  EXPECT_EQ(word, "      ");
  su::cutst(line);
  EXPECT_EQ(line, "   ");
}

TEST(StringUtilGetword, SplitsOnBlanksOnly) {
  // Strings of 5 characters act as fixed fields: shorter words are padded with blanks and longer
  // ones are cut. The '?' filling shows whether a field was really written.
  std::vector<std::string> words(4, std::string(5, '?'));
  int n = -1;
  su::getword("  Cell  5.43\t1  90  longerword ", words, n);
  expect_no_error();
  ASSERT_EQ(n, 4);
  EXPECT_EQ(words[0], "Cell ");
  EXPECT_EQ(words[1], "5.43\t");  // the tab does not separate; cut to 5
  EXPECT_EQ(words[2], "90   ");
  EXPECT_EQ(words[3], "longe");

  // Empty strings have no width to keep, so each takes the natural length of its word. An empty
  // line gives 0 words and is not an error.
  std::vector<std::string> open(3);
  su::getword("", open, n);
  EXPECT_EQ(n, 0);
  expect_no_error();
  su::getword("a bb ccc", open, n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(open[2], "ccc");
}

TEST(StringUtilGetword, FullArrayStopsWithError) {
  // Two slots for four words: the third word raises the error, the count stays at 2, and the words
  // already stored remain valid.
  std::vector<std::string> words(2, std::string(8, ' '));
  int n = 0;
  su::getword("one two three four", words, n);
  EXPECT_EQ(n, 2);
  expect_error("Dimension of DIRE exceeded");
  EXPECT_EQ(words[0], "one     ");
  EXPECT_EQ(words[1], "two     ");

  // With no slots at all, the first word is already one too many.
  std::vector<std::string> none;
  su::getword("x", none, n);
  EXPECT_EQ(n, 0);
  expect_error("Dimension of DIRE exceeded");
}

TEST(StringUtilGetnum, ParsesWords) {
  // The integer comes from the digits before the decimal point and ignores the exponent: "1.5E2"
  // gives 150.0 but 1, and "2.5E-2" gives 0.025 but 2. It is cut towards zero, so "-3.75" gives
  // -3. A second point is skipped, which turns "1.2.3" into 1.23, and a word without digits such
  // as "-" or "E" counts as the number 0.
  struct Case {
    std::string word;
    float value;
    int integer;
  };
  const std::vector<Case> cases = {
      {"1.5", 1.5f, 1},         {"-12", -12.0f, -12},   {"2.5E-2", 0.025f, 2},
      {"1.5E2", 150.0f, 1},     {"1.2.3", 1.23f, 1},    {".", 0.0f, 0},
      {"-", 0.0f, 0},           {"E", 0.0f, 0},         {"2.5e-2", 0.025f, 2},
      {"-.5", -0.5f, 0},        {"0.1", 0.1f, 0},       {"007", 7.0f, 7},
      {"3E", 3.0f, 3},          {"-3.75", -3.75f, -3},  {"12345.678", 12345.678f, 12345},
      {"1E-45", 1e-45f, 1},     {"5.4307", 5.4307f, 5}, {"-0", 0.0f, 0},
      // an integer part beyond 32 bits saturates; the real keeps its value
      {"12345678901.5", 12345678901.5f, 2147483647},
      {"-99999999999", -99999999999.0f, -2147483647 - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // The 9s stand for leftovers of an earlier call. The checks on v[1] and iv[2] below show that
    // the slots beyond the count are cleared.
    std::array<float, 3> v{9, 9, 9};
    std::array<int, 3> iv{9, 9, 9};
    int n = -1;
    su::getnum(c.word, v, iv, n);
    expect_no_error();
    ASSERT_EQ(n, 1);
    // Exact equality is intended: the parsed value must round to the same float as the literal in
    // the table.
    EXPECT_EQ(v[0], c.value);
    // Negative zero compares equal to 0.0f, so the line above cannot see the sign. "-0" and "-"
    // must give a plain zero.
    EXPECT_FALSE(std::signbit(v[0]) && v[0] == 0.0f);
    EXPECT_EQ(iv[0], c.integer);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(iv[2], 0);
  }
}

TEST(StringUtilGetnum, HugeDigitStringsAreSafe) {
  std::array<float, 2> v{};
  std::array<int, 2> iv{};
  int n = 0;
  // The first word is far below the smallest float and becomes 0. The second has 60 digits and an
  // exponent too large for a 32-bit int, so it becomes infinity and its integer stops at
  // 2147483647. Neither counts as an error.
  su::getnum("0." + std::string(500, '0') + "1 " + std::string(60, '9') + "E99999999999999", v, iv, n);
  expect_no_error();
  ASSERT_EQ(n, 2);
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_TRUE(std::isinf(v[1]));
  EXPECT_EQ(iv[1], 2147483647);
}

TEST(StringUtilGetnum, StopsAtFirstBadWord) {
  // The count is the number of good words before the bad one, and an empty message means that the
  // line is accepted.
  struct Case {
    std::string line;
    int count;
    std::string message;
  };
  // Two checks can fail. A character that no number may hold gives the first message; characters
  // that are allowed but stand in the wrong place, such as a second "-" or a point in the
  // exponent, give the second.
  const std::vector<Case> cases = {
      {"1 2 1.0E+05 4", 2, not_a_number},  // "+" is not a number character
      {"1.0D3", 0, not_a_number},          // nor is the D exponent
      {"3 1,5", 1, not_a_number},
      {"P 21/c", 0, not_a_number},
      {"7 1-2 3", 1, digit_limits},        // "-" inside the mantissa
      {"--5", 0, digit_limits},
      {"2 1E5E3", 1, digit_limits},
      {"1E-", 1, ""},                      // an empty exponent is 0
      {"1E--2", 0, digit_limits},
      {"1E2.5", 0, digit_limits},
      {"", 0, ""},
      {"    ", 0, ""},
      {"1\t2", 0, not_a_number},           // a tab is not a separator here
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::array<float, 4> v{};
    std::array<int, 4> iv{};
    int n = -1;
    su::getnum(c.line, v, iv, n);
    EXPECT_EQ(n, c.count);
    if (c.message.empty())
      expect_no_error();
    else
      expect_error(c.message);
    // Slots from the count on must be zero, so a word that fails halfway leaves no partial value
    // behind.
    for (std::size_t k = static_cast<std::size_t>(c.count); k < v.size(); ++k) {
      EXPECT_EQ(v[k], 0.0f);
      EXPECT_EQ(iv[k], 0);
    }
  }
  std::array<float, 4> v{};
  std::array<int, 4> iv{};
  int n = 0;
  // The numbers read before the bad word stay usable after the error.
  su::getnum("1 2 1.0E+05 4", v, iv, n);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 2.0f);
}

TEST(StringUtilGetnum, NeverWritesPastTheArrays) {
  // The -7 values behind the spans are markers. The vectors are longer than the spans, so a write
  // beyond an extent shows up as a changed marker instead of undefined behaviour.
  std::vector<float> storage(4, -7.0f);
  std::vector<int> istorage(4, -7);
  std::span<float> v(storage.data(), 2);
  std::span<int> iv(istorage.data(), 3);  // the smaller extent counts
  int n = 0;
  su::getnum("1 2 3 4", v, iv, n);
  EXPECT_EQ(n, 2);
  expect_error("Dimension of the number arrays exceeded in GETNUM");
  EXPECT_EQ(storage[0], 1.0f);
  EXPECT_EQ(storage[1], 2.0f);
  EXPECT_EQ(storage[2], -7.0f);
  EXPECT_EQ(istorage[2], 0);  // zeroed on entry, never written afterwards
  EXPECT_EQ(istorage[3], -7);

  // exactly full is fine
  su::getnum("1 2", v, iv, n);
  EXPECT_EQ(n, 2);
  expect_no_error();
}

TEST(StringUtilGetnumStd, ParsesValueSigma) {
  // Sigma counts in units of the last decimal of the value. "1.234(5)" has three decimals, so 5
  // becomes 0.005, and "0.50(12)" has two, so 12 becomes 0.12. Without decimals, as in "12(3)" or
  // "2.(3)", it stays as written. Text after the closing bracket is ignored.
  struct Case {
    std::string word;
    float value, sigma;
  };
  const std::vector<Case> cases = {
      {"1.234(5)", 1.234f, 0.005f}, {"12(3)", 12.0f, 3.0f},       {"0.50(12)", 0.5f, 0.12f},
      {"5.0", 5.0f, 0.0f},          {"5.4307(2)", 5.4307f, 0.0002f}, {"123(4)", 123.0f, 4.0f},
      {"-0.25(3)xyz", -0.25f, 0.03f}, {"2.(3)", 2.0f, 3.0f},       {"1.0()", 1.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    std::array<float, 2> v{}, s{};
    int n = -1;
    su::getnum_std("  " + c.word + "  ", v, s, n);
    // The value is stored and counted before the brackets are read, which is why n is 1 although
    // the call fails. The sigma in this row of the table is not compared.
    if (c.word == "1.0()") {
      // an empty sigma part is not one number
      EXPECT_EQ(n, 1);
      expect_error("Bad format");
      continue;
    }
    expect_no_error();
    ASSERT_EQ(n, 1);
    EXPECT_FLOAT_EQ(v[0], c.value);
    EXPECT_FLOAT_EQ(s[0], c.sigma);
  }

  std::array<float, 4> v{}, s{};
  int n = 0;
  // A word without brackets gets sigma 0, and in "0.333(10)" the 10 thousandths make 0.010.
  su::getnum_std("5.4307(2) 90 0.333(10)", v, s, n);
  expect_no_error();
  ASSERT_EQ(n, 3);
  EXPECT_FLOAT_EQ(v[2], 0.333f);
  EXPECT_FLOAT_EQ(s[2], 0.010f);
  EXPECT_EQ(s[1], 0.0f);
}

TEST(StringUtilGetnumStd, Errors) {
  // Unlike getnum, this parser treats a blank line as an error. Unbalanced or reversed brackets
  // give the "Wrong format" message, while a part that does not read as a number gives "Bad
  // format".
  struct Case {
    std::string line;
    int count;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"   ", 0, "Blank line"},
      {"", 0, "Blank line"},
      {"1.0 2.0(3", 1, "Wrong format using Standard values"},
      {"2.0)3(", 0, "Wrong format using Standard values"},
      {"2.0)", 0, "Wrong format using Standard values"},
      {"(5)", 0, "Bad format"},
      {"1 x", 1, "Bad format"},
      {"1.5(x)", 1, "Bad format"},  // the value is already counted
      {"1.0E+2(1)", 0, "Bad format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::array<float, 3> v{}, s{};
    int n = -1;
    su::getnum_std(c.line, v, s, n);
    EXPECT_EQ(n, c.count);
    expect_error(c.message);
  }
}

TEST(StringUtilGetnumStd, NeverWritesPastTheArrays) {
  std::vector<float> vs(3, -7.0f), ss(3, -7.0f);
  int n = 0;
  su::getnum_std("1(1) 2(2) 3(3)", std::span<float>(vs.data(), 2), std::span<float>(ss.data(), 2), n);
  EXPECT_EQ(n, 2);
  expect_error("Dimension of the number arrays exceeded in GETNUM_STD");
  EXPECT_EQ(vs[2], -7.0f);
  EXPECT_EQ(ss[2], -7.0f);
  EXPECT_EQ(ss[1], 2.0f);
}

namespace {

// Lines get a common width of 40, padded with blanks, like an array of fixed-length records. Each
// text is copied first, so the input stays as it was; a text longer than 40 would be cut.
std::vector<std::string> file_lines(const std::vector<std::string>& text) {
  std::vector<std::string> lines;
  for (auto t : text) {
    t.resize(40, ' ');
    lines.push_back(t);
  }
  return lines;
}

}  // namespace

TEST(StringUtilKeys, ReadKeyStr) {
  const auto lines = file_lines({
      "Title  a test",
      "! cell 1 1 1",
      "",
      "   CeLL   5.0  6.0  7.0 ",
      "cell 9 9 9",
  });
  // Line numbers start at 1 and the last one is included. The first is also an output: on a match
  // it becomes the number of the line found.
  struct Case {
    std::string key;
    int first, last;
    std::string text;  // natural length
    int first_after;
  };
  // The text returned starts after the first blank that follows the keyword's column. For "a t"
  // the search hits "a test", the word "a" is dropped and "test" remains.
  const std::vector<Case> cases = {
      {"cell", 1, 5, "5.0  6.0  7.0", 4},  // comment line skipped, any case and indentation
      {"cell", 5, 5, "9 9 9", 5},
      {"cell", 1, 3, "", 1},               // no match: first unchanged
      {"cell", 1, 99, "5.0  6.0  7.0", 4}, // last is cut to the array
      {"cell", -3, 4, "5.0  6.0  7.0", 4}, // a first below 1 starts at line 1
      {"test", 1, 5, "", 1},               // found inside the title: nothing follows
      {"itle", 1, 5, "a test", 1},         // anywhere in the line
      {"  Title", 1, 5, "a test", 1},      // the keyword is left-adjusted and lower-cased
      {"title ", 1, 5, "a test", 1},       // with its trailing blank
      {"a t", 1, 5, "test", 1},            // the value text starts at the keyword's column
      {"a t ", 1, 5, "", 1},               // trailing blanks are part of the keyword
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " " + std::to_string(c.first));
    int first = c.first;
    std::string text;
    su::read_key_str(lines, first, c.last, c.key, text);
    // For an all-blank text find_last_not_of returns npos, and adding 1 wraps to 0, so the
    // comparison sees an empty string.
    EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1), c.text);
    EXPECT_EQ(first, c.first_after);
  }
  int first = 1;
  std::string text(6, '#');
  su::read_key_str(lines, first, 5, "cell", text);
  EXPECT_EQ(text, "5.0  6");  // cut to the caller's length
}

TEST(StringUtilKeys, ReadKeyStrvalSearchesCommentLines) {
  // The keyword in the first line stands behind "!", where read_key_str would pass over it. Here
  // that line is the match.
  const auto lines = file_lines({"! Spgr  P 21/c", "spgr I a -3 d", "atom Fe1 FE 0.1 0.2 0.3 x"});
  int first = 1;
  std::string text(20, ' ');
  su::read_key_strval(lines, first, 3, "spgr", text);
  EXPECT_EQ(text, "P 21/c              ");
  EXPECT_EQ(first, 1);

  // Filled with 9 so that the zeros checked below prove the clearing. Number parsing starts after
  // the text word, so it meets "FE" first and reads nothing.
  std::array<float, 4> v{9, 9, 9, 9};
  std::array<int, 4> iv{9, 9, 9, 9};
  int n = -1;
  first = 2;
  text.assign(4, ' ');
  su::read_key_strval(lines, first, 3, "atom", text, v, iv, n);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(text, "Fe1 ");
  EXPECT_EQ(n, 0);  // "FE" stops the number parse at once
  EXPECT_EQ(v, (std::array<float, 4>{0, 0, 0, 0}));

  const auto lines2 = file_lines({"  Scale  Fe2 0.25 -3 !c"});
  first = 1;
  // The parse stops at "!c" with 0.25 and -3 already stored, so n is 2.
  su::read_key_strval(lines2, first, 1, "scale", text, v, iv, n);
  EXPECT_EQ(text, "Fe2 ");
  ASSERT_EQ(n, 2);
  EXPECT_FLOAT_EQ(v[0], 0.25f);
  EXPECT_EQ(iv[1], -3);

  // the numbers come from the whole line, whatever the text's length
  std::string tiny(1, ' ');
  su::read_key_strval(lines2, first, 1, "scale", tiny, v, iv, n);
  EXPECT_EQ(tiny, "F");
  EXPECT_EQ(n, 2);

  // no match clears the group
  first = 1;
  su::read_key_strval(lines2, first, 1, "none", text, v, iv, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(text, "    ");
  EXPECT_EQ(v[0], 0.0f);
}

TEST(StringUtilKeys, ReadKeyValue) {
  const auto lines = file_lines({"!Cell 1 2 3", "Cell 5.43 5.43 5.43 90 90 90",
                                 "Beam 1.0 x", "Lambda 1.5406"});
  std::array<float, 6> v{};
  std::array<int, 6> iv{};
  int n = 0, first = 1;
  su::read_key_value(lines, first, 4, "cell", v, iv, n);
  EXPECT_EQ(first, 2);
  ASSERT_EQ(n, 6);
  EXPECT_FLOAT_EQ(v[0], 5.43f);
  EXPECT_EQ(iv[5], 90);

  // a parser error keeps the numbers read but leaves the first line alone
  first = 1;
  // An unchanged first line can mean a missing keyword or a parse error; the error state tells
  // them apart.
  su::read_key_value(lines, first, 4, "beam", v, iv, n);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(n, 1);
  expect_error(not_a_number);

  // more numbers than the arrays hold: stopped, reported, first unchanged
  std::array<float, 3> v3{};
  std::array<int, 3> iv3{};
  first = 1;
  su::read_key_value(lines, first, 4, "cell", v3, iv3, n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(first, 1);
  expect_error("Dimension of the number arrays exceeded in GETNUM");
}

TEST(StringUtilKeys, ReadKeyValuest) {
  const auto lines = file_lines({"! _cell_length_a 1(1)", "_cell_length_a   5.4307(2)",
                                 "_cell_angle_beta 90.(", "_cell_length_b"});
  std::array<float, 2> v{}, s{};
  int n = 0, first = 1;
  su::read_key_valuest(lines, first, 4, "_cell_length_a", v, s, n);
  EXPECT_EQ(first, 2);
  ASSERT_EQ(n, 1);
  EXPECT_FLOAT_EQ(v[0], 5.4307f);
  EXPECT_FLOAT_EQ(s[0], 0.0002f);

  first = 1;
  su::read_key_valuest(lines, first, 4, "_cell_angle_beta", v, s, n);
  EXPECT_EQ(first, 1);
  expect_error("Wrong format using Standard values");

  first = 1;
  // The keyword is found but nothing follows it, so getnum_std's blank-line error comes through.
  su::read_key_valuest(lines, first, 4, "_cell_length_b", v, s, n);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(n, 0);
  expect_error("Blank line");

  first = 1;
  v = {3, 3};
  // The previous call left "Blank line" in the shared state. Clearing it first makes the final
  // check judge this search alone.
  su::init_err_string();
  su::read_key_valuest(lines, first, 4, "_cell_length_c", v, s, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(v[0], 0.0f);
  expect_no_error();
}
