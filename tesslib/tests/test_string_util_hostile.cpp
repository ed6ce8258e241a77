// Arbitrary input never makes the parsers write past their arrays or texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TSLB_string_util.h"

namespace su = string_utilities;

namespace {

// Characters the readers treat specially, plus a few ordinary ones.
const std::string alphabet = " \t0123456789.+-eEdD()!#,aZ\xE9";

// The length is drawn from 0 to max_len inclusive, so empty text occurs too. chars must not be
// empty: size() - 1 would wrap round to a huge upper bound for pick.
std::string random_text(std::mt19937& rng, std::size_t max_len, const std::string& chars) {
  std::uniform_int_distribution<std::size_t> len(0, max_len);
  std::uniform_int_distribution<std::size_t> pick(0, chars.size() - 1);
  std::string s(len(rng), ' ');
  for (char& c : s) c = chars[pick(rng)];
  return s;
}

constexpr float guard_f = -12345.0f;
constexpr int guard_i = -12345;

}  // namespace

TEST(StringUtilHostile, NumberParsersStayInsideTheirArrays) {
  // The fixed seed replays the same texts on each run with a given standard library, so a failing
  // line can be reproduced.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 3000; ++round) {
    const std::string line = random_text(rng, 60, alphabet);
    const std::size_t extent = static_cast<std::size_t>(round % 4);
    // Storage is two elements longer than the span handed to the parser. With extent 3, elements 0
    // to 2 are offered and 3 and 4 keep the guard value; extent 0 offers an empty span over valid
    // memory.
    std::vector<float> v(extent + 2, guard_f), s(extent + 2, guard_f);
    std::vector<int> iv(extent + 2, guard_i);
    int n = -1;
    su::getnum(line, std::span<float>(v.data(), extent), std::span<int>(iv.data(), extent), n);
    ASSERT_GE(n, 0);
    ASSERT_LE(static_cast<std::size_t>(n), extent);
    ASSERT_EQ(v[extent], guard_f) << line;
    ASSERT_EQ(iv[extent + 1], guard_i) << line;
    su::getnum_std(line, std::span<float>(v.data(), extent), std::span<float>(s.data(), extent), n);
    // The cast also catches a negative count, since -1 becomes the largest size_t.
    ASSERT_LE(static_cast<std::size_t>(n), extent);
    ASSERT_EQ(v[extent], guard_f) << line;
    ASSERT_EQ(s[extent], guard_f) << line;

    // The words must keep their length of 3, so a longer word has to be cut and a shorter one
    // padded, never resized.
    std::vector<std::string> words(extent + 1, std::string(3, '?'));
    su::getword(line, std::span<std::string>(words.data(), extent), n);
    ASSERT_LE(static_cast<std::size_t>(n), extent);
    ASSERT_EQ(words[extent], "???");
    for (std::size_t k = 0; k < extent; ++k) ASSERT_EQ(words[k].size(), 3u);

    std::string cut = line, word(5, ' ');
    int rest = -1, wl = -1;
    su::cutst(cut, &rest, &word, &wl);
    ASSERT_EQ(cut.size(), line.size());
    ASSERT_EQ(word.size(), 5u);
    ASSERT_LE(rest + wl, static_cast<int>(line.size()));
  }
}

TEST(StringUtilHostile, KeywordReadersStayInsideTheirArrays) {
  std::mt19937 rng(7);
  for (int round = 0; round < 500; ++round) {
    std::vector<std::string> lines;
    for (int k = 0; k < 4; ++k) lines.push_back("key " + random_text(rng, 30, alphabet));
    std::vector<float> v(3, guard_f), s(3, guard_f);
    std::vector<int> iv(3, guard_i);
    // Runs from -2 to 4, so the search also starts before the list and at its far end, while the
    // last line, 1000, lies well beyond the four lines present.
    int first = round % 7 - 2, n = -1;
    su::read_key_value(lines, first, 1000, "key", std::span<float>(v.data(), 2),
                       std::span<int>(iv.data(), 2), n);
    ASSERT_LE(n, 2);
    ASSERT_EQ(v[2], guard_f);
    ASSERT_EQ(iv[2], guard_i);
    first = 1;
    su::read_key_valuest(lines, first, 1000, "key", std::span<float>(v.data(), 2),
                         std::span<float>(s.data(), 2), n);
    ASSERT_LE(n, 2);
    ASSERT_EQ(s[2], guard_f);
    std::string text(4, ' ');
    // first is not set again here, so this search starts from whatever value the preceding call
    // left in it.
    su::read_key_strval(lines, first, 1000, "key", text, std::span<float>(v.data(), 2),
                        std::span<int>(iv.data(), 2), n);
    ASSERT_EQ(text.size(), 4u);
    ASSERT_EQ(v[2], guard_f);
  }
}

TEST(StringUtilHostile, FieldReaderStaysInsideItsTexts) {
  std::mt19937 rng(99);
  const std::string template_chars = "iIfF1923 0x";
  for (int round = 0; round < 5000; ++round) {
    std::string line = random_text(rng, 80, alphabet);
    const std::size_t line_len = line.size();
    const std::string tmpl = random_text(rng, 12, template_chars);
    std::string fmt(static_cast<std::size_t>(round % 40), '#');
    const std::size_t fmt_len = fmt.size();
    // The outcome is read from namespace variables rather than a return value, so the reset comes
    // before each findfmt call to keep one round's error from showing up in the next.
    su::init_findfmt();
    su::findfmt(0, line, tmpl, fmt);
    ASSERT_EQ(line.size(), line_len);
    if (fmt_len > 0) {
      ASSERT_EQ(fmt.size(), fmt_len);
    }
    const int code = su::findfmt_error_code;
    ASSERT_TRUE(code >= 0 && code <= 12) << code;
    ASSERT_GE(su::findfmt_message.nlines, 0);
    ASSERT_LE(su::findfmt_message.nlines, 5);
    for (const auto& t : su::findfmt_message.txt) ASSERT_EQ(t.size(), 132u);
    // Code 0 promises a complete format inside the fixed length. A text of length 1 cannot hold
    // both brackets, so there findfmt must report an error instead of cutting the format.
    if (code == 0 && fmt_len > 0) {
      const auto close = fmt.find(')');
      ASSERT_NE(close, std::string::npos);
      ASSERT_EQ(fmt[0], '(');
    }
  }
}
