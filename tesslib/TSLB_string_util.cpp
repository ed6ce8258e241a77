// Tesslib module string_utilities: case and blanks, fraction texts, words
// and numbers, keyword lines, text files, value(sigma) texts and the
// free-format field reader.
#include "TSLB_string_util.h"
#include "TSLB_string_util_fields.h"
#include "TSLB_string_util_findfmt.h"
#include "fortio_columns.h"

#include "TSLB_math_gen.h"
#include "fortio_format.h"
#include "fortio_text.h"
#include "fortio_units.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace string_utilities {

namespace {

constexpr std::size_t err_mess_len = 150;

// Length up to the last non-blank character.
std::size_t significant_length(std::string_view text) {
  return static_cast<std::size_t>(fortio::len_trim(text));
}

std::string_view trimmed(std::string_view text) { return fortio::trim_view(text); }

bool is_blank(std::string_view text) { return significant_length(text) == 0; }

// Leading blanks moved to the end, length kept.
void adjust_left(std::string& text) {
  if (!text.empty() && text[0] == ' ') text = fortio::adjustl(text);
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

// ------------------------------------------------------------ fraction texts

namespace {

// Nearest integer of a value already known to be whole, kept within a range
// that any field here shows as asterisks anyway.
long long whole_value(float v) {
  return std::llround(std::clamp(static_cast<double>(v), -1.0e9, 1.0e9));
}

// Fraction text of v with numerators 1..max_term and denominators
// 2..max_term; two_digits widens the whole-number fields from 10 on.
void fraction_text(float v, std::string& text, std::string_view no_fit, int max_term, bool two_digits) {
  fortio::assign_out(text, no_fit);
  // A value that is not a number is no fraction (the tolerant comparison
  // would call a NaN difference negligible).
  if (!std::isfinite(v)) return;
  if (math_gen::zbelongn(v)) {
    const long long m = whole_value(v);
    std::string out;
    if (v > 0.0f)
      out = "+" + fortio::edit((two_digits && m >= 10) ? "I2" : "I1", m);
    else
      out = fortio::edit((two_digits && m <= -10) ? "I3" : "I2", m);
    fortio::assign_out(text, out);
    return;
  }
  const float magnitude = std::fabs(v);
  for (int num = 1; num <= max_term; ++num)
    for (int den = 2; den <= max_term; ++den) {
      const float q = static_cast<float>(num) / static_cast<float>(den);
      if (!math_gen::negligibler(magnitude - q)) continue;
      const std::string out =
          std::string(v > 0.0f ? "+" : "-") + std::to_string(num) + "/" + std::to_string(den);
      fortio::assign_out(text, out);
      return;
    }
}

// Writes cell into text at the 1-based column col, as far as text reaches.
void put_cell(std::string& text, std::size_t col, std::string_view cell) {
  for (std::size_t k = 0; k < cell.size() && col - 1 + k < text.size(); ++k)
    text[col - 1 + k] = cell[k];
}

}  // namespace

void get_fraction_1dig(float v, std::string& text) { fraction_text(v, text, "**/*", 9, false); }

void get_fraction_2dig(float v, std::string& text) { fraction_text(v, text, "***/**", 24, true); }

void frac_trans_1dig(std::span<const float, 3> vec, std::string& text) {
  fortio::assign_out(text, "(    ,    ,    )");
  for (std::size_t k = 0; k < 3; ++k) {
    std::string cell(4, ' ');
    get_fraction_1dig(vec[k], cell);
    std::replace(cell.begin(), cell.end(), '+', ' ');
    put_cell(text, 2 + 5 * k, cell);
  }
}

void frac_trans_2dig(std::span<const float, 3> vec, std::string& text) {
  std::string work = "(      ,      ,      )";
  for (std::size_t k = 0; k < 3; ++k) {
    std::string cell(6, ' ');
    get_fraction_2dig(vec[k], cell);
    std::replace(cell.begin(), cell.end(), '+', ' ');
    put_cell(work, 2 + 7 * k, cell);
  }
  fortio::assign_out(text, fortio::trim(pack_string(work)));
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
// With check_characters a word holding anything but digits, ".", "-" and "E"
// is refused before it is decoded; without it, decoding stops at the first
// character out of place (a "+" after the exponent letter is then taken).
bool parse_number_word(std::string_view w, float& value, int& integer, bool check_characters) {
  if (check_characters)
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
  // The digits, then "e" and the power of the last one: in place for the
  // usual lengths.
  std::string long_digits;
  std::array<char, 96> buffer;
  const bool in_place = mant.size() + 24 <= buffer.size();
  if (!in_place) long_digits.reserve(mant.size() + 24);
  std::size_t ndigits = 0;
  bool nonzero = false;
  std::uint64_t digit_value = 0;  // the digits as an integer, while below 2^24
  const auto put = [&](char c) {
    if (in_place)
      buffer[ndigits] = c;
    else
      long_digits.push_back(c);
    ++ndigits;
  };
  long long integer_part = 0;
  for (std::size_t k = 0; k < mant.size(); ++k) {
    const char c = mant[k];
    if (c == '.') continue;
    if (c < '0' || c > '9') {
      set_error(mess_digit_limits);
      return false;
    }
    put(c);
    nonzero = nonzero || c != '0';
    if (digit_value < (UINT64_C(1) << 24)) digit_value = 10 * digit_value + static_cast<std::uint64_t>(c - '0');
    if (dot == std::string_view::npos || k < dot)
      integer_part = std::min<long long>(10 * integer_part + (c - '0'), INT64_C(1) << 40);
  }
  const std::size_t digit_count = ndigits;

  long long exponent = 0;
  if (epos != std::string_view::npos) {
    std::string_view ex = w.substr(epos + 1);
    bool exp_negative = false;
    if (!ex.empty() && (ex[0] == '-' || ex[0] == '+')) {
      exp_negative = ex[0] == '-';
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
  // one correctly rounded conversion to a 32-bit real (from_chars rounds as
  // strtof does; strtof where the value leaves the range of a float).
  float magnitude = 0.0f;
  const long long last_power = int_digits - static_cast<long long>(digit_count) + exponent;
  static constexpr std::array<float, 11> powers = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                   1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  if (nonzero && digit_value < (UINT64_C(1) << 24) && last_power >= -10 && last_power <= 10) {
    // Both operands exact in a float (an integer below 2^24, a power of ten
    // up to 10^10): one rounded operation, the correctly rounded value.
    const float d = static_cast<float>(digit_value);
    magnitude = last_power < 0 ? d / powers[static_cast<std::size_t>(-last_power)]
                               : d * powers[static_cast<std::size_t>(last_power)];
  } else if (nonzero) {
    char power[24];
    const auto [end, ec] = std::to_chars(power, power + sizeof power, last_power);
    (void)ec;
    put('e');
    for (const char* c = power; c != end; ++c) put(*c);
    const char* text = in_place ? buffer.data() : long_digits.data();
    const auto [stop, err] = std::from_chars(text, text + ndigits, magnitude);
    (void)stop;
    if (err != std::errc{}) {
      const std::string terminated(text, ndigits);
      magnitude = std::strtof(terminated.c_str(), nullptr);
    }
  }
  value = (negative && magnitude != 0.0f) ? -magnitude : magnitude;
  const long long signed_int = negative ? -integer_part : integer_part;
  integer = static_cast<int>(std::clamp<long long>(signed_int, INT_MIN, INT_MAX));
  return true;
}

// getnum of a text that holds at most one word; true for exactly one number.
bool one_number(std::string_view text, float& value) {
  // One word (no blank in it) is read as getnum reads it (upper case), without
  // its scan.
  if (!text.empty() && text.size() <= 64 && text.find(' ') == std::string_view::npos) {
    init_err_string();
    std::array<char, 64> upper;
    for (std::size_t k = 0; k < text.size(); ++k) {
      const char c = text[k];
      upper[k] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;  // as ucase
    }
    float v = 0.0f;
    int iv = 0;
    const bool ok = parse_number_word(std::string_view(upper.data(), text.size()), v, iv,
                                      detail::getnum_checks_characters());
    value = ok ? v : 0.0f;
    return ok && !err_string;
  }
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
    if (word) fortio::assign_out(*word, line);
    if (word_len) *word_len = 1;
    line.assign(1, ' ');
    if (rest_len) *rest_len = 0;
    return;
  }
  const std::size_t k = line.find(' ');
  if (k != std::string::npos) {
    if (word) fortio::assign_out(*word, std::string_view(line).substr(0, k));
    if (word_len) *word_len = static_cast<int>(k);
    line.erase(0, k);
    line.append(k, ' ');
  } else {
    if (word) fortio::assign_out(*word, line);
    if (word_len) *word_len = static_cast<int>(significant_length(line));
    line.assign(len, ' ');
  }
  adjust_left(line);
  if (rest_len) *rest_len = static_cast<int>(significant_length(line));
}

namespace {

// take(word) for the words of rest one after the other, as cutst cuts them,
// until there is none or take returns false.
template <class Take>
void for_each_word(std::string rest, Take take) {
  std::string word;
  int wlen = 0;
  for (;;) {
    word.clear();
    cutst(rest, nullptr, &word, &wlen);
    if (wlen == 0 || !take(word)) return;
  }
}

}  // namespace

void getword(std::string_view line, std::span<std::string> words, int& count) {
  init_err_string();
  count = 0;
  for_each_word(std::string(line), [&](const std::string& word) {
    if (static_cast<std::size_t>(count) >= words.size()) {
      set_error(mess_dire);
      return false;
    }
    fortio::assign_out(words[count], word);
    ++count;
    return true;
  });
}

namespace detail {

void getnum_words(std::string_view line, std::span<float> values, std::span<int> integers, int& count,
                  bool check_characters) {
  init_err_string();
  count = 0;
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(integers.begin(), integers.end(), 0);
  const std::size_t capacity = std::min(values.size(), integers.size());

  for_each_word(u_case(line), [&](const std::string& word) {
    float v = 0.0f;
    int iv = 0;
    if (!parse_number_word(word, v, iv, check_characters)) return false;
    if (static_cast<std::size_t>(count) >= capacity) {
      set_error(mess_getnum_full);
      return false;
    }
    values[count] = v;
    integers[count] = iv;
    ++count;
    return true;
  });
}

}  // namespace detail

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

  // One word: its value, and the uncertainty in brackets after it (in
  // units of the value's last digit); false when the scan stops.
  const auto take = [&](std::string_view word) {
    const std::size_t o = word.find('(');
    const std::size_t c = word.find(')');
    const bool has_o = o != std::string_view::npos, has_c = c != std::string_view::npos;
    if (has_o != has_c || (has_o && c < o)) {
      set_error(mess_wrong_std);
      return false;
    }
    const std::string_view value_text = word.substr(0, has_o ? o : word.size());
    float v = 0.0f;
    if (!one_number(value_text, v)) {
      set_error(mess_bad_format);
      return false;
    }
    if (static_cast<std::size_t>(count) >= capacity) {
      set_error(mess_getnum_std_full);
      return false;
    }
    values[count] = v;
    ++count;
    if (!has_o) return true;

    float s = 0.0f;
    if (!one_number(word.substr(o + 1, c - o - 1), s)) {
      set_error(mess_bad_format);
      return false;
    }
    const std::size_t dot = value_text.find('.');
    if (dot != std::string_view::npos) {
      const double scale = std::pow(10.0, static_cast<double>(o - dot - 1));
      s = static_cast<float>(static_cast<double>(s) / scale);
    }
    sigmas[count - 1] = s;
    return true;
  };
  // A text without blanks is one word (a value of a CIF loop): read as is.
  if (line.find(' ') == std::string_view::npos) {
    take(line);
    return;
  }
  for_each_word(std::string(line), take);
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

// The text after the keyword into text (blank when none), first moved to
// its line.
void read_key_text(std::span<const std::string> lines, int& first, int last,
                   std::string_view keyword, bool skip_comments, std::string& text) {
  blank_fixed(text);
  std::string value_text;
  const int i = find_key_line(lines, first, last, keyword, skip_comments, value_text);
  if (i == 0) return;
  fortio::assign_out(text, value_text);
  first = i;
}

}  // namespace

void read_key_str(std::span<const std::string> lines, int& first, int last,
                  std::string_view keyword, std::string& text) {
  read_key_text(lines, first, last, keyword, true, text);
}

void read_key_strval(std::span<const std::string> lines, int& first, int last,
                     std::string_view keyword, std::string& text) {
  read_key_text(lines, first, last, keyword, false, text);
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
    fortio::assign_out(text, value_text);
    return;
  }
  // The numbers are taken from the whole value text, not from what fits in
  // the caller's text.
  std::string word;
  cutst(value_text, nullptr, &word);
  fortio::assign_out(text, word);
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

// ------------------------------------------------------------ text files

namespace {

// Opens the file for reading on a free unit, or rewinds it when it is
// already open. Returns the unit (-1 when none could be had) and whether it
// was open before.
int open_for_lines(std::string_view file_name, bool& was_open) {
  int unit = fortio::unit_of_file(file_name);
  was_open = unit >= 0;
  if (was_open) {
    fortio::rewind(unit);
    return unit;
  }
  get_logunit(unit);
  if (unit < 0) return -1;
  if (!fortio::open(unit, file_name, fortio::file_status::old, fortio::file_position::rewind,
                    fortio::file_action::read))
    return -1;
  return unit;
}

void leave_lines(int unit, bool was_open) {
  if (was_open)
    fortio::rewind(unit);
  else
    fortio::close(unit);
}

}  // namespace

void get_logunit(int& unit) { unit = fortio::find_free_unit(1, 499); }

void number_lines(std::string_view file_name, int& count) {
  count = 0;
  if (!fortio::file_exists(file_name)) return;
  bool was_open = false;
  const int unit = open_for_lines(file_name, was_open);
  if (unit < 0) return;
  std::string record;
  while (fortio::read_record(unit, record).ok()) ++count;
  leave_lines(unit, was_open);
}

void reading_lines(std::string_view file_name, int count, std::span<std::string> lines) {
  init_err_string();
  if (!fortio::file_exists(file_name)) {
    set_error("Not exist the file");
    return;
  }
  std::size_t wanted = static_cast<std::size_t>(std::max(count, 0));
  if (wanted > lines.size()) {
    set_error("Dimension of the lines array exceeded in READING_LINES");
    wanted = lines.size();
  }
  bool was_open = false;
  const int unit = open_for_lines(file_name, was_open);
  std::string record;
  for (std::size_t k = 0; k < wanted; ++k) {
    if (unit >= 0 && fortio::read_record(unit, record).ok())
      fortio::assign_out(lines[k], record);
    else
      blank_fixed(lines[k]);
  }
  if (unit >= 0) leave_lines(unit, was_open);
}

// ------------------------------------------------------------ value(sigma)

void setnum_std(float value, float sigma, std::string& text) {
  std::string out;
  const float sig = std::fabs(sigma);
  if (!(sig >= 1.0e-7f) || !std::isfinite(sig)) {
    // No uncertainty (an unusable one counts as none).
    if (std::fabs(value) > 999999.0f)
      out = fortio::list_str(value);
    else
      out = fortio::edit("F14.5", value);
    out = fortio::trim(fortio::adjustl(out));
  } else {
    // sigma x 10^n in one 32-bit rounding, so that 0.0002 gives n = 4.
    int n = 0;
    float power = 1.0f;
    float scaled = sig;
    while (scaled < 2.0f) {
      ++n;
      power *= 10.0f;
      scaled = sig * power;
    }
    // Wide enough for any 32-bit real with its leading zero; blanks go below.
    out = fortio::edit("F60." + std::to_string(n), value);
    if (!out.empty() && out.back() == '.') out.pop_back();
    const double s = std::round(static_cast<double>(scaled));
    std::string digits;
    if (s < 9.0e18)
      digits = fortio::edit("I0", static_cast<long long>(s));
    else {
      digits = fortio::trim(fortio::adjustl(fortio::edit("F60.0", s)));
      if (!digits.empty() && digits.back() == '.') digits.pop_back();
    }
    out += "(" + digits + ")";
    out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
  }
  if (out.empty() || out[0] != '-') out.insert(out.begin(), ' ');
  fortio::assign_out(text, out);
}

// ----------------------------------------------------- free-format reader

int findfmt_error_code = 0;
findfmt_message_type findfmt_message = {
    0, {std::string(132, ' '), std::string(132, ' '), std::string(132, ' '),
        std::string(132, ' '), std::string(132, ' ')}};
int findfmt_lines_read = 0;

namespace {

// The format the last findfmt call built and its items, column by column
// (valid after a call that succeeded).
struct built_format {
  bool valid = false;
  std::string text;
  std::vector<fortio::column_field> fields;
} last_built;

// The shape of the last line the one-pass scan took: its characters up to
// the last non-blank with every digit made '0' (the scan tells digits from
// the other characters only, never one digit from another), the template
// and the format text's room it was scanned with, and what it built. A line
// of the same shape builds the same format and fields: a data file's lines
// mostly share one.
struct plain_shape {
  bool valid = false;
  bool unbounded = false;
  std::size_t room = 0;
  std::string classes, tmpl, text;
  std::vector<fortio::column_field> fields;
} last_plain;

char digit_class(char c) { return c >= '0' && c <= '9' ? '0' : c; }

// Whether 16 characters at s have the classes at c.
using chars16 = signed char __attribute__((vector_size(16)));
bool same_classes16(const char* s, const char* c) {
  chars16 v, k;
  std::memcpy(&v, s, 16);
  std::memcpy(&k, c, 16);
  const chars16 digit = (v >= '0') & (v <= '9');  // all ones where a digit
  const chars16 cls = (digit & '0') | (~digit & v);
  const chars16 eq = cls == k;
  std::uint64_t half[2];
  std::memcpy(half, &eq, 16);
  return (half[0] & half[1]) == ~std::uint64_t{0};
}

bool same_shape(const plain_shape& k, std::string_view line, std::string_view tmpl, std::size_t room,
                bool unbounded) {
  if (!k.valid || k.unbounded != unbounded || k.room != room || k.classes.size() != line.size() || k.tmpl != tmpl)
    return false;
  const char* c = k.classes.data();
  const char* s = line.data();
  const std::size_t n = line.size();
  if (n < 16) {
    for (std::size_t i = 0; i < n; ++i)
      if (digit_class(s[i]) != c[i]) return false;
    return true;
  }
  // 16 at a time, the last 16 overlapping those before
  for (std::size_t i = 0; i + 16 < n; i += 16)
    if (!same_classes16(s + i, c + i)) return false;
  return same_classes16(s + n - 16, c + n - 16);
}

void keep_shape(plain_shape& k, std::string_view line, std::string_view tmpl, std::size_t room, bool unbounded) {
  k.classes.resize(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) k.classes[i] = digit_class(line[i]);
  k.tmpl.assign(tmpl);
  k.room = room;
  k.unbounded = unbounded;
  k.text.assign(last_built.text);
  k.fields = last_built.fields;
  k.valid = true;
}

// The item buildfmt has just appended for this field.
void note_field(int icode, int nlong) {
  fortio::column_field f;
  if (icode == -1) {
    f.kind = fortio::column_field::integer;
    f.width = nlong;
  } else if (icode == -2) {
    f.kind = fortio::column_field::real;
    f.width = nlong;
  } else {
    f.kind = fortio::column_field::text;
    f.skip = nlong;
    f.width = icode - '0';
  }
  last_built.fields.push_back(f);
}

constexpr std::size_t block_line_len = 132;
constexpr char tab = '\t';

// Message table, indices -2 to 12.
constexpr std::array<std::string_view, 15> findfmt_texts = {
    "FindFMT: data line fortio read error nber:",
    "FindFMT: End of file !",
    "FindFMT: no error",
    "FindFMT: empty format descriptor (0 field) !",
    "FindFMT: data string, read error !",
    "FindFMT: integer field found real !",
    "FindFMT: begged dot, sign or 'e' character !",
    "FindFMT: invalid character in an integer field !",
    "FindFMT: invalid field in format descriptor !",
    "FindFMT: invalid character in a numeric field !",
    "FindFMT: 0 character in current field !",
    "FindFMT: format string length exceeded !",
    "FindFMT: separator missing !",
    "FindFMT: incomplete E or D format !",
    "FindFMT: incomplete number !",
};

std::string_view findfmt_text(int index) { return findfmt_texts[static_cast<std::size_t>(index + 2)]; }

void set_block_line(int k, std::string_view text) {
  std::string& line = findfmt_message.txt[static_cast<std::size_t>(k - 1)];
  line.assign(text.substr(0, std::min(text.size(), block_line_len)));
  line.resize(block_line_len, ' ');
}

// Appends one line to the block when there is room for it.
void add_block_line(std::string_view text) {
  if (findfmt_message.nlines >= static_cast<int>(findfmt_message.txt.size())) return;
  ++findfmt_message.nlines;
  set_block_line(findfmt_message.nlines, text);
}

void add_file_line_line() {
  add_block_line(" => Please check your input file at line: " + fortio::edit("I4", findfmt_lines_read) +
                 " !");
}

// An error met while scanning: the diagnosis at the scan position, then the
// file line.
void report_field_error(std::string_view aline, int i) {
  findfmt_err(aline, i);
  add_file_line_line();
}

bool is_sep(char c) { return c == ' ' || c == tab; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exp_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// Writes one character at the next format position.
bool put_format_char(char c, int& ifmt, std::string& fmtformat) {
  if (ifmt < 0 || static_cast<std::size_t>(ifmt) >= fmtformat.size()) {
    findfmt_error_code = 9;
    return false;
  }
  fmtformat[static_cast<std::size_t>(ifmt)] = c;
  ++ifmt;
  return true;
}

bool put_format_text(std::string_view text, int& ifmt, std::string& fmtformat) {
  for (char c : text)
    if (!put_format_char(c, ifmt, fmtformat)) return false;
  return true;
}

}  // namespace

void init_findfmt(std::optional<int> nline) {
  findfmt_lines_read = nline.value_or(0);
  findfmt_message.nlines = 0;
  for (auto& line : findfmt_message.txt) line.assign(block_line_len, ' ');
}

void sgetftmfield(int& ifield, std::string_view fmtfields, int& i, int n) {
  ++i;
  ifield = 0;
  if (i > n || i > static_cast<int>(fmtfields.size()) || i < 1) return;
  const char c = fmtfields[static_cast<std::size_t>(i - 1)];
  if (c == 'I') {
    ifield = -1;
  } else if (c == 'F') {
    ifield = -2;
  } else if (c >= '1' && c <= '9') {
    ifield = static_cast<unsigned char>(c);
  } else {
    findfmt_error_code = 6;
  }
}

void treatmcharfield(int& icode, std::string& aline, int n, int& i, int& nlong) {
  n = std::min(n, static_cast<int>(aline.size()));
  i = std::max(i, 0);
  auto at = [&](int col) { return aline[static_cast<std::size_t>(col - 1)]; };
  const int d = icode - 48;
  nlong = 0;

  if (i >= 2) {
    ++i;
    nlong = 1;
    if (i > n || !is_sep(at(i))) {
      findfmt_error_code = 10;
      return;
    }
  }
  while (i + 1 <= n && at(i + 1) == ' ') {
    ++i;
    ++nlong;
  }
  if (i + 1 > n) return;  // the line ended: the field keeps the template's width

  int k = 0;
  while (k < d && i + 1 <= n && !is_sep(at(i + 1))) {
    ++i;
    ++k;
  }
  if (k == 0) {
    findfmt_error_code = 8;
    return;
  }
  icode = 48 + k;
}

void treatnumerfield(int& icode, std::string& aline, int n, int& i, int& nlong) {
  n = std::min(n, static_cast<int>(aline.size()));
  i = std::max(i, 0);
  auto at = [&](int col) { return aline[static_cast<std::size_t>(col - 1)]; };
  const bool integer_field = icode == -1;
  const int p0 = i;
  nlong = 0;

  // Lead-in: separators, blanks and a sign.
  bool after_sign = false;
  char c = ' ';
  for (;;) {
    if (i + 1 > n) return;
    c = at(i + 1);
    if (c == tab) {
      if (after_sign) {
        ++i;
        findfmt_error_code = 12;
        return;
      }
      if (i + 1 == 1) return;  // a tab in column 1 opens no field
      // A tab among the separators reads as a blank.
      aline[static_cast<std::size_t>(i)] = ' ';
      ++i;
      ++nlong;
      continue;
    }
    if (is_sign(c)) {
      ++i;
      ++nlong;
      if (after_sign) {
        findfmt_error_code = 4;
        return;
      }
      after_sign = true;
      continue;
    }
    if (c == ' ') {
      ++i;
      if (after_sign) {
        findfmt_error_code = 12;
        return;
      }
      ++nlong;
      continue;
    }
    break;
  }

  // First significant character.
  ++i;
  ++nlong;
  if (p0 >= 2 && i == p0 + 1) {
    findfmt_error_code = 10;
    return;
  }
  bool seen_point = false;
  if (c == '.') {
    if (integer_field) {
      findfmt_error_code = 3;
      return;
    }
    seen_point = true;
  } else if (is_exp_letter(c)) {
    findfmt_error_code = integer_field ? 5 : 11;
    return;
  } else if (!is_digit(c)) {
    findfmt_error_code = 7;
    return;
  }

  // Following characters, each against the one before it.
  char prev = c;
  for (;;) {
    if (i + 1 > n) {
      ++i;  // ended at the line's end: the position goes past it
      return;
    }
    c = at(i + 1);
    if (is_sep(c)) {
      if (is_sign(prev)) {
        ++i;
        findfmt_error_code = 12;
      }
      return;
    }
    if (c == '.') {
      ++i;
      if (seen_point) {
        findfmt_error_code = 4;
        return;
      }
      if (integer_field) {
        findfmt_error_code = 3;
        return;
      }
      seen_point = true;
    } else if (is_sign(c)) {
      if (is_sign(prev)) {
        ++i;
        findfmt_error_code = 4;
        return;
      }
      if (integer_field || !is_exp_letter(prev)) return;  // the sign opens the next field
      ++i;
    } else if (is_exp_letter(c)) {
      ++i;
      // An integer field has no exponent: the built "i" item could not read it.
      if (integer_field) {
        findfmt_error_code = 5;
        return;
      }
      if (is_sign(prev)) {
        findfmt_error_code = 11;
        return;
      }
      if (c == prev) {
        findfmt_error_code = 4;
        return;
      }
    } else if (is_digit(c)) {
      ++i;
    } else {
      ++i;
      findfmt_error_code = 7;
      return;
    }
    ++nlong;
    prev = c;
  }
}

void buildfmt(int icode, int nlong, int& ifmt, std::string& fmtformat) {
  char digits[12];
  const auto written = std::to_chars(digits, digits + sizeof digits, nlong);
  const std::string_view width(digits, static_cast<std::size_t>(written.ptr - digits));
  if (icode == -1) {
    if (!put_format_char('i', ifmt, fmtformat) || !put_format_text(width, ifmt, fmtformat)) return;
  } else if (icode == -2) {
    if (!put_format_char('f', ifmt, fmtformat) || !put_format_text(width, ifmt, fmtformat) ||
        !put_format_text(".0", ifmt, fmtformat))
      return;
  } else {
    if (nlong == 0) {
      if (!put_format_char('a', ifmt, fmtformat)) return;
    } else {
      if (ifmt < 0 || static_cast<std::size_t>(ifmt) + width.size() + 4 > fmtformat.size()) {
        findfmt_error_code = 9;
        return;
      }
      put_format_text("tr", ifmt, fmtformat);
      put_format_text(width, ifmt, fmtformat);
      put_format_text(",a", ifmt, fmtformat);
    }
    if (!put_format_char(static_cast<char>(icode), ifmt, fmtformat)) return;
  }
  put_format_char(',', ifmt, fmtformat);
}

void findfmt_err(std::string_view aline, int i) {
  const int code = findfmt_error_code;
  if (code == 0 || code == -1) return;

  std::string first;
  if (code < -1) {
    first = " " + std::string(findfmt_text(-2)) + fortio::edit("I4", -100 - code);
  } else if (code <= 12) {
    first = " " + std::string(findfmt_text(code));
  } else {
    first = " FMT decode error number:" + fortio::edit("I2", code);
  }
  set_block_line(1, first);
  int count = 1;

  const std::size_t m = std::max<std::size_t>(significant_length(aline), 1);
  const std::string_view shown = aline.substr(0, std::min(m, aline.size()));
  std::string marker;
  if (i >= 2) marker = " " + std::string(static_cast<std::size_t>(i - 1), '-') + "^";
  if (m <= 129) {
    std::string quoted = " '" + std::string(shown);
    quoted.resize(m + 2, ' ');
    quoted += "'";
    set_block_line(++count, quoted);
    if (i == 1) marker = "   ^----";
  } else {
    set_block_line(++count, " " + std::string(aline));
    if (i == 1) marker = " ^";
  }
  if (i >= 1) set_block_line(++count, marker);
  findfmt_message.nlines = count;
}

namespace {

// The format text of the one-pass scan, written in place: items and their
// commas, as long as there is room.
struct format_writer {
  char* p;
  char* end;
  bool room(std::size_t k) const { return static_cast<std::size_t>(end - p) >= k; }  // 10: any width
  void put(char c) { *p++ = c; }
  void put_width(int v) {
    if (v < 10) {
      *p++ = static_cast<char>('0' + v);
    } else if (v < 100) {
      *p++ = static_cast<char>('0' + v / 10);
      *p++ = static_cast<char>('0' + v % 10);
    } else {
      p = std::to_chars(p, end, v).ptr;
    }
  }
  // One field's item and its comma: kind I, F or the text width '1'..'9'.
  [[gnu::always_inline]] bool item(char kind, int nlong) {
    const std::size_t w = nlong < 10 ? 1 : nlong < 100 ? 2 : nlong < 1000 ? 3 : 10;
    const std::size_t need = kind == 'I' ? 2 + w : kind == 'F' ? 4 + w : nlong == 0 ? 3 : 6 + w;
    if (!room(need)) return false;
    if (kind == 'I') {
      put('i');
      put_width(nlong);
    } else if (kind == 'F') {
      put('f');
      put_width(nlong);
      put('.');
      put('0');
    } else if (nlong == 0) {
      put('a');
      put(kind);
    } else {
      put('t');
      put('r');
      put_width(nlong);
      put(',');
      put('a');
      put(kind);
    }
    put(',');
    return true;
  }
};

// One pass over a plain line, the common case: blanks alone separate the
// fields (no tab in the line), every number is a plain one (an optional
// sign, then digits with at most one point, for a real field an exponent
// letter, an optional sign and digits after them) ending at a blank or at the
// line's end, every word ends within its field's width, and the template is
// made of I, F and 1-9 alone. For such a line the field-by-field scan below
// builds exactly this format; any other line (a blank one, a tab, an error, a
// sign or a word running into the next field) is left to it, as is a format
// text with too little room. fmtformat comes blank (of the length it is to
// keep, or with room for every item when unbounded). True once fmtformat and
// last_built hold the result; false, with fmtformat to be set again and
// nothing else of the caller's changed, where the line is left.
bool scan_plain_line(std::string_view line, std::string_view fmtfields, std::string& fmtformat, bool unbounded) {
  const std::size_t n = line.size();  // up to the last non-blank
  if (n == 0 || fmtformat.size() < 3 || std::memchr(line.data(), tab, n) != nullptr) return false;
  const char* s = line.data();
  format_writer out{fmtformat.data(), fmtformat.data() + fmtformat.size()};
  out.put('(');
  auto& fields = last_built.fields;
  fields.clear();
  std::size_t pos = 0;  // characters of the line taken so far
  std::size_t t = 0;
  for (; t < fmtfields.size(); ++t) {
    char kind = fmtfields[t];
    if (kind == 'i' || kind == 'f') kind = static_cast<char>(kind - 32);
    const std::size_t start = pos;
    std::size_t q = pos;
    while (s[q] == ' ') ++q;  // the line ends with a non-blank
    fortio::column_field f;
    if (kind == 'I' || kind == 'F') {
      if (s[q] == '+' || s[q] == '-') ++q;
      const std::size_t m = q;
      while (q < n && is_digit(s[q])) ++q;
      if (kind == 'F') {
        if (q < n && s[q] == '.') {
          ++q;
          while (q < n && is_digit(s[q])) ++q;
        }
        if (q == m) return false;
        if (q < n && is_exp_letter(s[q])) {
          ++q;
          if (q < n && is_sign(s[q])) ++q;
          const std::size_t e = q;
          while (q < n && is_digit(s[q])) ++q;
          if (q == e) return false;
        }
      }
      if (q == m || (q < n && s[q] != ' ')) return false;
      f.kind = kind == 'I' ? fortio::column_field::integer : fortio::column_field::real;
      f.width = static_cast<int>(q - start);
      if (!out.item(kind, f.width)) return false;
    } else if (kind >= '1' && kind <= '9') {
      const std::size_t w0 = q;
      const std::size_t d = static_cast<std::size_t>(kind - '0');
      while (q < n && q - w0 < d && s[q] != ' ') ++q;
      if (q < n && s[q] != ' ') return false;
      f.kind = fortio::column_field::text;
      f.skip = static_cast<int>(w0 - start);
      f.width = static_cast<int>(q - w0);
      if (!out.item(static_cast<char>('0' + f.width), f.skip)) return false;
    } else {
      return false;
    }
    fields.push_back(f);
    pos = q;
    if (pos >= n) break;
  }
  // Template fields left over when the line has ended read as blank.
  for (++t; t < fmtfields.size(); ++t) {
    char kind = fmtfields[t];
    if (kind == 'i' || kind == 'f') kind = static_cast<char>(kind - 32);
    fortio::column_field f;
    f.width = 1;
    if (kind == 'I') {
      f.kind = fortio::column_field::integer;
    } else if (kind == 'F') {
      f.kind = fortio::column_field::real;
    } else if (kind >= '1' && kind <= '9') {
      f.kind = fortio::column_field::text;
      f.skip = 1;
      f.width = kind - '0';
    } else {
      return false;
    }
    if (!out.item(kind, 1)) return false;
    fields.push_back(f);
  }
  out.p[-1] = ')';
  const std::size_t used = static_cast<std::size_t>(out.p - fmtformat.data());
  if (unbounded) fmtformat.resize(used);
  last_built.text.assign(fmtformat);
  last_built.valid = true;
  ++detail::findfmt_one_pass_lines;
  return true;
}

}  // namespace

namespace detail {
long findfmt_one_pass_lines = 0;
}

void findfmt(int iunit, std::string& aline, std::string_view fmtfields, std::string& fmtformat) {
  detail::findfmt_scan(iunit, aline, fmtfields, fmtformat, true);
}

void detail::findfmt_scan(int iunit, std::string& aline, std::string_view fmtfields, std::string& fmtformat,
                          bool one_pass) {
  const std::size_t ntmpl = significant_length(fmtfields);
  // The format is built in a text of the caller's length; one without a
  // length gets room for every item and is cut to what was built.
  const bool unbounded = fmtformat.empty();
  if (unbounded) fmtformat.assign(2 + 24 * ntmpl, ' ');
  auto finish_unbounded = [&] {
    if (unbounded) fmtformat.resize(significant_length(fmtformat));
  };
  auto reset_format = [&] {
    fmtformat.assign(fmtformat.size(), ' ');
    if (!fmtformat.empty()) fmtformat[0] = '(';
    if (fmtformat.size() > 1) fmtformat[1] = ')';
  };
  reset_format();
  int ifmt = 1;
  findfmt_error_code = 0;
  ++findfmt_lines_read;
  last_built.valid = false;
  last_built.fields.clear();

  if (ntmpl == 0) {
    findfmt_error_code = 1;
    report_field_error(aline, 0);
    finish_unbounded();
    return;
  }
  std::size_t significant = std::string_view::npos;  // of aline, once known
  if (iunit > 0) {
    static std::string record;  // one buffer for every line
    for (;;) {
      const fortio::io_status st = fortio::read_record(iunit, record);
      if (st.end()) {
        findfmt_error_code = -1;
        add_block_line(" => Non FATAL End of file !,  logical unit: " + fortio::edit("I4", iunit));
        finish_unbounded();
        return;
      }
      if (st.error()) {
        findfmt_error_code = -100 - st.iostat;
        report_field_error(aline, 0);
        finish_unbounded();
        return;
      }
      // A data line is never cut: a record longer than the line text
      // lengthens it.
      const std::size_t len = std::max(aline.size(), record.size());
      aline.assign(record);
      aline.resize(len, ' ');
      significant = significant_length(record);  // the padding adds only blanks
      if (significant == 0 || aline[0] == '!' || aline[0] == '#') {
        ++findfmt_lines_read;
        continue;
      }
      break;
    }
  }

  if (significant == std::string_view::npos) significant = significant_length(aline);
  if (one_pass) {
    const std::string_view line = std::string_view(aline).substr(0, significant);
    const std::string_view t = fmtfields.substr(0, ntmpl);
    const std::size_t room = fmtformat.size();
    if (same_shape(last_plain, line, t, room, unbounded)) {
      fmtformat.assign(last_plain.text);
      last_built.fields = last_plain.fields;
      last_built.text.assign(last_plain.text);
      last_built.valid = true;
      ++detail::findfmt_one_pass_lines;
      return;
    }
    if (scan_plain_line(line, t, fmtformat, unbounded)) {
      keep_shape(last_plain, line, t, room, unbounded);
      return;
    }
  }
  if (one_pass) reset_format();
  last_built.fields.clear();
  std::string tmpl(fmtfields.substr(0, ntmpl));
  ucase(tmpl);
  const int n = static_cast<int>(significant);
  const int nt = static_cast<int>(ntmpl);
  int itmpl = 0;
  int i = 0;
  int icode = 0;
  for (;;) {
    int nlong = 0;
    sgetftmfield(icode, tmpl, itmpl, nt);
    if (findfmt_error_code != 0) {
      report_field_error(aline, i);
      finish_unbounded();
      return;
    }
    if (icode == 0) break;
    if (icode > 0)
      treatmcharfield(icode, aline, n, i, nlong);
    else
      treatnumerfield(icode, aline, n, i, nlong);
    if (findfmt_error_code == 0 && icode < 0 && nlong == 0) findfmt_error_code = 8;
    if (findfmt_error_code != 0) {
      report_field_error(aline, i);
      finish_unbounded();
      return;
    }
    buildfmt(icode, nlong, ifmt, fmtformat);
    if (findfmt_error_code != 0) {
      report_field_error(aline, i);
      finish_unbounded();
      return;
    }
    note_field(icode, nlong);
    if (i >= n) break;
  }

  // Template fields left over when the line has ended read as blank.
  for (;;) {
    sgetftmfield(icode, tmpl, itmpl, nt);
    if (findfmt_error_code != 0) {
      report_field_error(aline, i);
      finish_unbounded();
      return;
    }
    if (icode == 0) break;
    buildfmt(icode, 1, ifmt, fmtformat);
    if (findfmt_error_code != 0) {
      report_field_error(aline, i);
      finish_unbounded();
      return;
    }
    note_field(icode, 1);
  }

  const std::size_t last_comma = fmtformat.rfind(',', static_cast<std::size_t>(std::max(ifmt, 1) - 1));
  if (last_comma != std::string::npos && ifmt > 1) fmtformat[last_comma] = ')';
  finish_unbounded();
  last_built.text.assign(fmtformat);
  last_built.valid = true;
}

fortio::io_status read_findfmt_items(std::string_view aline, std::string_view fmtformat,
                                     std::span<const fortio::in_item> items) {
  if (last_built.valid && fmtformat == last_built.text && fortio::read_columns(aline, last_built.fields, items))
    return {};
  return fortio::read_internal_items(aline, fortio::trim_view(fmtformat), items);
}

}  // namespace string_utilities
