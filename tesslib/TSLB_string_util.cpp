// Tesslib module string_utilities: error pair, case, blanks and text sets.
#include "TSLB_string_util.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace string_utilities {

namespace {

constexpr std::size_t err_mess_len = 150;

// Length up to the last non-blank character.
std::size_t significant_length(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

std::string_view trimmed(std::string_view text) { return text.substr(0, significant_length(text)); }

bool is_blank(std::string_view text) { return significant_length(text) == 0; }

// Fortran ADJUSTL: leading blanks moved to the end, length kept.
void adjust_left(std::string& text) {
  const std::size_t k = text.find_first_not_of(' ');
  if (k == std::string::npos || k == 0) return;
  text.erase(0, k);
  text.append(k, ' ');
}

// Stores a text into a fixed-length output: blank-padded or cut to the
// output's size, or taken whole when the output has no length yet.
void assign_fixed(std::string& out, std::string_view text) {
  if (out.empty()) {
    out.assign(text);
    return;
  }
  const std::size_t len = out.size();
  out.assign(text.substr(0, std::min(len, text.size())));
  out.resize(len, ' ');
}

void blank_fixed(std::string& out) { out.assign(out.size(), ' '); }

void set_error(std::string_view message) {
  err_string = true;
  err_string_mess.assign(message.substr(0, std::min(message.size(), err_mess_len)));
  err_string_mess.resize(err_mess_len, ' ');
}

std::size_t declared_length(std::span<const std::string> texts) {
  std::size_t len = 0;
  for (const auto& t : texts) len = std::max(len, t.size());
  return len;
}

}  // namespace

bool err_string = false;
std::string err_string_mess(err_mess_len, ' ');

void init_err_string() {
  err_string = false;
  err_string_mess.assign(err_mess_len, ' ');
}

// ------------------------------------------------------ case, blanks, sets

void lcase(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
}

void ucase(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

std::string l_case(std::string_view text) {
  std::string out(text);
  lcase(out);
  return out;
}

std::string u_case(std::string_view text) {
  std::string out(text);
  ucase(out);
  return out;
}

std::string pack_string(std::string_view text) {
  const std::size_t n = significant_length(text);
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (text[i] != ' ') out.push_back(text[i]);
  out.resize(n, ' ');
  return out;
}

bool equal_sets_text(std::span<const std::string> text1, int n1,
                     std::span<const std::string> text2, int n2) {
  n1 = std::max(n1, 0);
  n2 = std::max(n2, 0);
  if (n1 != n2) return false;
  if (declared_length(text1) != declared_length(text2)) return false;
  if (static_cast<std::size_t>(n1) > text1.size() || static_cast<std::size_t>(n2) > text2.size())
    return false;
  for (int i = 0; i < n1; ++i) {
    const std::string_view a = trimmed(text1[i]);
    bool found = false;
    for (int j = 0; j < n2 && !found; ++j) found = (a == trimmed(text2[j]));
    if (!found) return false;
  }
  return true;
}

// ------------------------------------------------------- words and numbers

namespace {

constexpr std::string_view mess_not_number = "The variable cannot be computed as a number in GETNUM";
constexpr std::string_view mess_digit_limits = "Limits of digit variable exceeded in GETNUM";
constexpr std::string_view mess_getnum_full = "Dimension of the number arrays exceeded in GETNUM";
constexpr std::string_view mess_blank_line = "Blank line";
constexpr std::string_view mess_wrong_std = "Wrong format using Standard values";
constexpr std::string_view mess_bad_format = "Bad format";
constexpr std::string_view mess_getnum_std_full =
    "Dimension of the number arrays exceeded in GETNUM_STD";
constexpr std::string_view mess_dire = "Dimension of DIRE exceeded";

// One word of getnum, upper-cased. Returns false with the error pair set.
bool parse_number_word(std::string_view w, float& value, int& integer) {
  for (char c : w)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'E')) {
      set_error(mess_not_number);
      return false;
    }
  const bool negative = !w.empty() && w[0] == '-';
  const std::size_t start = negative ? 1 : 0;
  const std::size_t epos = w.find('E', start);
  const std::string_view mant = w.substr(start, epos == std::string_view::npos ? w.npos : epos - start);

  // Digits in order and the power of ten of the last one: the first digit
  // weighs 10^(p-1-first column), p being the column of the first point.
  const std::size_t dot = mant.find('.');
  const long long int_digits = static_cast<long long>(dot == std::string_view::npos ? mant.size() : dot);
  std::string digits;
  digits.reserve(mant.size() + 24);
  long long integer_part = 0;
  for (std::size_t k = 0; k < mant.size(); ++k) {
    const char c = mant[k];
    if (c == '.') continue;
    if (c < '0' || c > '9') {
      set_error(mess_digit_limits);
      return false;
    }
    digits.push_back(c);
    if (dot == std::string_view::npos || k < dot)
      integer_part = std::min<long long>(10 * integer_part + (c - '0'), INT64_C(1) << 40);
  }

  long long exponent = 0;
  if (epos != std::string_view::npos) {
    std::string_view ex = w.substr(epos + 1);
    bool exp_negative = false;
    if (!ex.empty() && ex[0] == '-') {
      exp_negative = true;
      ex.remove_prefix(1);
    }
    for (char c : ex) {
      if (c < '0' || c > '9') {
        set_error(mess_digit_limits);
        return false;
      }
      exponent = std::min<long long>(10 * exponent + (c - '0'), 1000000);
    }
    if (exp_negative) exponent = -exponent;
  }

  // The digit string read as an integer times 10^(power of the last digit):
  // one correctly rounded conversion to a 32-bit real.
  float magnitude = 0.0f;
  if (digits.find_first_not_of('0') != std::string::npos) {
    const long long last_power = int_digits - static_cast<long long>(digits.size()) + exponent;
    digits += 'e';
    digits += std::to_string(last_power);
    magnitude = std::strtof(digits.c_str(), nullptr);
  }
  value = (negative && magnitude != 0.0f) ? -magnitude : magnitude;
  const long long signed_int = negative ? -integer_part : integer_part;
  integer = static_cast<int>(std::clamp<long long>(signed_int, INT_MIN, INT_MAX));
  return true;
}

// getnum of a text that holds at most one word; true for exactly one number.
bool one_number(std::string_view text, float& value) {
  std::array<float, 1> v{};
  std::array<int, 1> iv{};
  int n = 0;
  getnum(text, v, iv, n);
  value = v[0];
  return !err_string && n == 1;
}

}  // namespace

void cutst(std::string& line, int* rest_len, std::string* word, int* word_len) {
  if (rest_len) *rest_len = 0;
  if (word_len) *word_len = 0;
  if (word) blank_fixed(*word);

  adjust_left(line);
  if (is_blank(line)) return;

  const std::size_t len = line.size();
  if (len == 1) {
    if (word) assign_fixed(*word, line);
    if (word_len) *word_len = 1;
    line.assign(1, ' ');
    if (rest_len) *rest_len = 0;
    return;
  }
  const std::size_t k = line.find(' ');
  if (k != std::string::npos) {
    if (word) assign_fixed(*word, std::string_view(line).substr(0, k));
    if (word_len) *word_len = static_cast<int>(k);
    line.erase(0, k);
    line.append(k, ' ');
  } else {
    if (word) assign_fixed(*word, line);
    if (word_len) *word_len = static_cast<int>(significant_length(line));
    line.assign(len, ' ');
  }
  adjust_left(line);
  if (rest_len) *rest_len = static_cast<int>(significant_length(line));
}

void getword(std::string_view line, std::span<std::string> words, int& count) {
  init_err_string();
  count = 0;
  std::string rest(line);
  std::string word;
  int wlen = 0;
  for (;;) {
    word.clear();
    cutst(rest, nullptr, &word, &wlen);
    if (wlen == 0) return;
    if (static_cast<std::size_t>(count) >= words.size()) {
      set_error(mess_dire);
      return;
    }
    assign_fixed(words[count], word);
    ++count;
  }
}

void getnum(std::string_view line, std::span<float> values, std::span<int> integers, int& count) {
  init_err_string();
  count = 0;
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(integers.begin(), integers.end(), 0);
  const std::size_t capacity = std::min(values.size(), integers.size());

  std::string rest = u_case(line);
  std::string word;
  int wlen = 0;
  for (;;) {
    word.clear();
    cutst(rest, nullptr, &word, &wlen);
    if (wlen == 0) return;
    float v = 0.0f;
    int iv = 0;
    if (!parse_number_word(word, v, iv)) return;
    if (static_cast<std::size_t>(count) >= capacity) {
      set_error(mess_getnum_full);
      return;
    }
    values[count] = v;
    integers[count] = iv;
    ++count;
  }
}

void getnum_std(std::string_view line, std::span<float> values, std::span<float> sigmas,
                int& count) {
  init_err_string();
  count = 0;
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(sigmas.begin(), sigmas.end(), 0.0f);
  if (is_blank(line)) {
    set_error(mess_blank_line);
    return;
  }
  const std::size_t capacity = std::min(values.size(), sigmas.size());

  std::string rest(line);
  adjust_left(rest);
  std::string word;
  int wlen = 0;
  for (;;) {
    word.clear();
    cutst(rest, nullptr, &word, &wlen);
    if (wlen == 0) return;
    const std::size_t o = word.find('(');
    const std::size_t c = word.find(')');
    const bool has_o = o != std::string::npos, has_c = c != std::string::npos;
    if (has_o != has_c || (has_o && c < o)) {
      set_error(mess_wrong_std);
      return;
    }
    const std::string_view value_text = std::string_view(word).substr(0, has_o ? o : word.size());
    float v = 0.0f;
    if (!one_number(value_text, v)) {
      set_error(mess_bad_format);
      return;
    }
    if (static_cast<std::size_t>(count) >= capacity) {
      set_error(mess_getnum_std_full);
      return;
    }
    values[count] = v;
    ++count;
    if (!has_o) continue;

    float s = 0.0f;
    if (!one_number(std::string_view(word).substr(o + 1, c - o - 1), s)) {
      set_error(mess_bad_format);
      return;
    }
    const std::size_t dot = value_text.find('.');
    if (dot != std::string_view::npos) {
      const double scale = std::pow(10.0, static_cast<double>(o - dot - 1));
      s = static_cast<float>(static_cast<double>(s) / scale);
    }
    sigmas[count - 1] = s;
  }
}

// ----------------------------------------------------------- keyword lines

namespace {

// The shared search: index (1-based) of the first matching line, 0 for none,
// and the value text of that line.
int find_key_line(std::span<const std::string> lines, int first, int last,
                  std::string_view keyword, bool skip_comments, std::string& value_text) {
  std::string key(keyword);
  adjust_left(key);
  lcase(key);
  const long long top = std::min<long long>(last, static_cast<long long>(lines.size()));
  std::string line;
  for (long long i = std::max(first, 1); i <= top; ++i) {
    line = lines[static_cast<std::size_t>(i - 1)];
    adjust_left(line);
    if (is_blank(line)) continue;
    if (skip_comments && line[0] == '!') continue;
    const std::size_t j = l_case(line).find(key);
    if (j == std::string::npos) continue;
    value_text = line.substr(j);
    cutst(value_text);
    return static_cast<int>(i);
  }
  return 0;
}

}  // namespace

void read_key_str(std::span<const std::string> lines, int& first, int last,
                  std::string_view keyword, std::string& text) {
  blank_fixed(text);
  std::string value_text;
  const int i = find_key_line(lines, first, last, keyword, true, value_text);
  if (i == 0) return;
  assign_fixed(text, value_text);
  first = i;
}

void read_key_strval(std::span<const std::string> lines, int& first, int last,
                     std::string_view keyword, std::string& text) {
  blank_fixed(text);
  std::string value_text;
  const int i = find_key_line(lines, first, last, keyword, false, value_text);
  if (i == 0) return;
  assign_fixed(text, value_text);
  first = i;
}

void read_key_strval(std::span<const std::string> lines, int& first, int last,
                     std::string_view keyword, std::string& text, std::span<float> values,
                     std::span<int> integers, int& count) {
  blank_fixed(text);
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(integers.begin(), integers.end(), 0);
  count = 0;
  std::string value_text;
  const int i = find_key_line(lines, first, last, keyword, false, value_text);
  if (i == 0) return;
  first = i;
  if (is_blank(value_text)) {
    assign_fixed(text, value_text);
    return;
  }
  // The numbers are taken from the whole value text, not from what fits in
  // the caller's text.
  std::string word;
  cutst(value_text, nullptr, &word);
  assign_fixed(text, word);
  getnum(value_text, values, integers, count);
  if (count < 1) {
    std::fill(values.begin(), values.end(), 0.0f);
    std::fill(integers.begin(), integers.end(), 0);
  }
}

void read_key_value(std::span<const std::string> lines, int& first, int last,
                    std::string_view keyword, std::span<float> values, std::span<int> integers,
                    int& count) {
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(integers.begin(), integers.end(), 0);
  count = 0;
  std::string value_text;
  const int i = find_key_line(lines, first, last, keyword, true, value_text);
  if (i == 0) return;
  lcase(value_text);
  getnum(value_text, values, integers, count);
  if (!err_string) first = i;
}

void read_key_valuest(std::span<const std::string> lines, int& first, int last,
                      std::string_view keyword, std::span<float> values,
                      std::span<float> sigmas, int& count) {
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(sigmas.begin(), sigmas.end(), 0.0f);
  count = 0;
  std::string value_text;
  const int i = find_key_line(lines, first, last, keyword, true, value_text);
  if (i == 0) return;
  getnum_std(value_text, values, sigmas, count);
  if (!err_string) first = i;
}

}  // namespace string_utilities
