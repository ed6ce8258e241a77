// io_formats: the CIF readers (cell, atom sites and their anisotropic
// displacements, space-group symbols and operators, wavelength, Z, title,
// formula) and the CIF structure reader; the parts shared with the SHELX
// reader (cell and group building, error texts).
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"

namespace io_formats {

namespace cs = crystallographic_symmetry;
namespace su = string_utilities;

namespace {

// ------------------------------------------------------------ small helpers

// The blanks between CIF words and tokens.
constexpr std::string_view cif_blanks = " \t\r\n\v\f";

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool istarts(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && iequal(s.substr(0, prefix.size()), prefix);
}

std::string_view strip(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_space(s[b])) ++b;
  while (e > b && is_space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// An output text keeps its length; an empty one takes the value as it is.
using detail::put_text;

void blank_text(std::string& dst) { std::fill(dst.begin(), dst.end(), ' '); }

// The usable line count of a range: last cut to the array.
int top_line(std::span<const std::string> lines, int last) {
  return static_cast<int>(std::min<long long>(last, static_cast<long long>(lines.size())));
}

// The run of digits of t from k on, as an integer (while below 2^24, more
// digits stop adding), and its length; k is left on the first other
// character.
int digit_run(std::string_view t, std::size_t& k, std::uint32_t& digits) {
  const std::size_t from = k;
  for (; k < t.size() && t[k] >= '0' && t[k] <= '9'; ++k)
    if (digits < (std::uint32_t{1} << 24)) digits = 10 * digits + static_cast<std::uint32_t>(t[k] - '0');
  return static_cast<int>(k - from);
}

// The usual form of a CIF number, [-]digits[.digits][(digits)], with at
// most ten decimals and its digits, and those of the uncertainty, below
// 2^24 as integers: read as getnum_std reads it (the digits as an integer
// over a power of ten in one rounding to a 32-bit real, the uncertainty in
// units of the last decimal). false, nothing read, for any other text, which
// is left to getnum_std.
bool usual_number_std(std::string_view t, float& value, float& sigma) {
  static constexpr std::array<float, 11> tens_f = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                   1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  static constexpr std::array<double, 11> tens_d = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5,
                                                    1e6, 1e7, 1e8, 1e9, 1e10};
  constexpr std::uint32_t limit = std::uint32_t{1} << 24;
  const bool negative = !t.empty() && t[0] == '-';
  std::size_t k = negative ? 1 : 0;
  std::uint32_t digits = 0;
  int n = digit_run(t, k, digits);
  const bool point = k < t.size() && t[k] == '.';
  int decimals = 0;
  if (point) {
    ++k;
    decimals = digit_run(t, k, digits);
  }
  if (n + decimals == 0 || decimals > 10 || digits >= limit) return false;
  std::uint32_t sig = 0;
  bool has_sigma = false;
  if (k < t.size()) {
    if (t[k] != '(') return false;
    ++k;
    if (digit_run(t, k, sig) == 0 || sig >= limit || k + 1 != t.size() || t[k] != ')') return false;
    has_sigma = true;
  }
  const float magnitude = digits == 0 ? 0.0f : static_cast<float>(digits) / tens_f[static_cast<std::size_t>(decimals)];
  value = negative && magnitude != 0.0f ? -magnitude : magnitude;
  sigma = static_cast<float>(sig);
  if (has_sigma && point)
    sigma = static_cast<float>(static_cast<double>(sigma) / tens_d[static_cast<std::size_t>(decimals)]);
  return true;
}

// One value with its uncertainty; a text that is no number gives 0 and 0,
// and false (a blank text is no error).
bool number_std(std::string_view text, float& value, float& sigma) {
  std::array<float, 2> v{};
  std::array<float, 2> s{};
  int count = 0;
  value = 0.0f;
  sigma = 0.0f;
  if (usual_number_std(text, value, sigma)) {
    su::init_err_string();  // as getnum_std leaves it
    return true;
  }
  if (strip(text).empty()) return true;
  su::getnum_std(text, v, s, count);
  if (count >= 1) {
    value = v[0];
    sigma = s[0];
  }
  return count == 1 && !su::err_string && std::isfinite(value) && std::isfinite(sigma);
}

// A text that is exactly one plain number.
bool one_plain_number(std::string_view text, float& value) {
  std::array<float, 2> v{};
  std::array<int, 2> iv{};
  int count = 0;
  value = 0.0f;
  if (strip(text).empty()) return false;
  su::getnum(text, v, iv, count);
  if (count != 1 || su::err_string) return false;
  value = v[0];
  return true;
}

// An operator text of a CIF: exactly three comma-separated fields, none
// blank, none naming x, y or z twice ("x,y,z,x", "x+x,y,z" and "x y z" are
// typing errors that the operator reader would take as some other operator).
bool operator_fields_ok(std::string_view t) {
  int field = 0;
  std::array<int, 3> count{};
  bool filled = false;
  for (std::size_t i = 0; i <= t.size(); ++i) {
    const char c = i < t.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(t[i]))) : ',';
    if (c == ',') {
      if (!filled || ++field > 3) return false;
      count = {};
      filled = false;
    } else if (!is_space(c)) {
      filled = true;
      if (c >= 'x' && c <= 'z' && ++count[static_cast<std::size_t>(c - 'x')] > 1) return false;
    }
  }
  return field == 3;
}

// ------------------------------------------------------------ CIF tokens

// A token's text is a view into the lines read or, for the texts no line
// holds whole (a text field's lines joined, the rest of a name's line), into
// the texts kept beside the tokens.
struct cif_token {
  std::string_view text;
  int line = 0;         // line of the array where the token starts
  bool quoted = false;  // a quoted text or a text field: never a name or a keyword
};

// The texts of tokens that no line holds; elements never move.
using token_texts = std::deque<std::string>;

// Lower case of an ASCII letter, as std::tolower in the C locale.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool is_reserved(const cif_token& t) {
  if (t.quoted || t.text.empty()) return false;
  // Every reserved word starts with one of these letters.
  const char c0 = ascii_lower(t.text[0]);
  if (c0 != 'l' && c0 != 'd' && c0 != 's' && c0 != 'g') return false;
  return iequal(t.text, "loop_") || istarts(t.text, "data_") || istarts(t.text, "save_") ||
         iequal(t.text, "global_") || iequal(t.text, "stop_");
}

bool is_name(const cif_token& t) { return !t.quoted && !t.text.empty() && t.text[0] == '_'; }

// "?" and "." stand for an unknown or inapplicable value.
bool is_null(const cif_token& t) { return !t.quoted && (t.text == "?" || t.text == "."); }

// Reads the tokens of lines first..last one at a time.
class cif_lexer {
 public:
  // Text fields are kept in texts.
  cif_lexer(std::span<const std::string> lines, int first, int last, token_texts& texts)
      : lines_(lines), texts_(&texts), line_(std::max(first, 1)), top_(top_line(lines, last)) {}

  // The next token; false at the end of the range.
  bool next(cif_token& tok) {
    for (;;) {
      if (line_ > top_) return false;
      const std::string& s = lines_[static_cast<std::size_t>(line_ - 1)];
      if (pos_ == 0 && !s.empty() && s[0] == ';') {
        text_field(tok);
        return true;
      }
      while (pos_ < s.size() && is_space(s[pos_])) ++pos_;
      if (pos_ >= s.size() || s[pos_] == '#') {
        ++line_;
        pos_ = 0;
        continue;
      }
      tok.line = line_;
      const char c = s[pos_];
      if (c == '\'' || c == '"') {
        // Closed by the same quote followed by a blank or the end of the line;
        // an unclosed quote runs to the end of the line.
        std::size_t k = pos_ + 1;
        std::size_t close = std::string::npos;
        for (; k < s.size(); ++k)
          if (s[k] == c && (k + 1 == s.size() || is_space(s[k + 1]))) {
            close = k;
            break;
          }
        if (close == std::string::npos) {
          tok.text = strip(std::string_view(s).substr(pos_ + 1));
          pos_ = s.size();
        } else {
          tok.text = std::string_view(s).substr(pos_ + 1, close - pos_ - 1);
          pos_ = close + 1;
        }
        tok.quoted = true;
        return true;
      }
      std::size_t k = pos_;
      while (k < s.size() && !is_space(s[k])) ++k;
      tok.text = std::string_view(s).substr(pos_, k - pos_);
      tok.quoted = false;
      pos_ = k;
      return true;
    }
  }

  // Line the lexer stands on (one past the range at its end).
  int line() const { return line_; }

 private:
  // A text field: from the ";" in column 1 to the next line starting with ";"
  // (or the end of the range); the lines are joined with line ends.
  void text_field(cif_token& tok) {
    tok.line = line_;
    tok.quoted = true;
    std::string& text =
        texts_->emplace_back(fortio::trim_view(std::string_view(lines_[static_cast<std::size_t>(line_ - 1)]).substr(1)));
    ++line_;
    pos_ = 0;
    while (line_ <= top_) {
      const std::string& s = lines_[static_cast<std::size_t>(line_ - 1)];
      if (!s.empty() && s[0] == ';') {
        pos_ = 1;  // the rest of the closing line holds further tokens
        break;
      }
      text += '\n';
      text += fortio::trim_view(s);
      ++line_;
    }
    tok.text = text;
  }

  std::span<const std::string> lines_;
  token_texts* texts_;
  int line_ = 1;
  std::size_t pos_ = 0;
  int top_ = 0;
};

// One loop: its data names (lower case) and its values in file order
// (views into the lines read and into texts).
struct cif_loop {
  std::vector<std::string> names;
  std::vector<cif_token> values;
  std::shared_ptr<const token_texts> texts;
  int start_line = 0;  // line of its loop_
  int end_line = 0;    // last line holding a name or a value of the loop

  int column(std::string_view name) const {
    for (std::size_t k = 0; k < names.size(); ++k)
      if (names[k] == name) return static_cast<int>(k);
    return -1;
  }
  int rows() const { return names.empty() ? 0 : static_cast<int>(values.size() / names.size()); }
  const cif_token& value(int row, int col) const {
    return values[static_cast<std::size_t>(row) * names.size() + static_cast<std::size_t>(col)];
  }
};

// The first loop of lines first..last whose names satisfy each test, all
// found in one pass over the range; only the values of the loops found are
// kept. A test is asked about every loop with names, in order, until it
// accepts one. found[k] tells whether test k found its loop.
template <class... Tests>
void find_loops(std::span<const std::string> lines, int first, int last,
                std::array<cif_loop*, sizeof...(Tests)> loops, std::array<bool, sizeof...(Tests)>& found,
                Tests... tests) {
  constexpr std::size_t n = sizeof...(Tests);
  for (std::size_t k = 0; k < n; ++k) {
    *loops[k] = cif_loop{};
    found[k] = false;
  }
  std::size_t remaining = n;
  const auto texts = std::make_shared<token_texts>();
  cif_lexer lex(lines, first, last, *texts);
  cif_token tok;
  cif_loop loop;
  bool have = lex.next(tok);
  while (have && remaining > 0) {
    if (tok.quoted || !iequal(tok.text, "loop_")) {
      have = lex.next(tok);
      continue;
    }
    loop = cif_loop{};
    loop.texts = texts;
    loop.start_line = loop.end_line = tok.line;
    have = lex.next(tok);
    while (have && is_name(tok)) {
      loop.names.push_back(lower(tok.text));
      loop.end_line = tok.line;
      have = lex.next(tok);
    }
    std::array<bool, n> takes{};
    bool keep = false;
    if (!loop.names.empty()) {
      std::size_t k = 0;
      ((takes[k] = !found[k] && tests(loop.names), ++k), ...);
      for (const bool t : takes) keep = keep || t;
    }
    while (have && !is_name(tok) && !is_reserved(tok)) {
      if (keep) loop.values.push_back(tok);
      loop.end_line = tok.line;
      have = lex.next(tok);
    }
    if (!keep) continue;
    for (std::size_t k = 0; k < n; ++k)
      if (takes[k]) {
        *loops[k] = loop;
        found[k] = true;
        --remaining;
      }
  }
}

// The first loop of lines first..last whose names satisfy the test.
template <class Test>
bool find_loop(std::span<const std::string> lines, int first, int last, Test test, cif_loop& loop) {
  std::array<bool, 1> found{};
  find_loops(lines, first, last, std::array<cif_loop*, 1>{&loop}, found, test);
  return found[0];
}

// A loop whose values do not fill whole rows (a row one value short, a
// file cut in the middle of a row) is an error naming the loop and its line.
bool whole_rows(const cif_loop& loop) {
  if (loop.names.empty() || loop.values.size() % loop.names.size() == 0) return true;
  detail::set_form_error(" => Wrong number of values in the loop of " + loop.names.front() +
                         " (line " + std::to_string(loop.start_line) + ")");
  return false;
}

bool has_name(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The value of a data name written as a single item: the first token after
// the name on its line, or else the first token of the lines after it. The
// name is found as a keyword line is (anywhere in a line, any case). false
// when the name is absent or has no value (a null, a name or a keyword
// after it). found_line receives the name's line; texts keeps the value's
// text where no line holds it.
bool item_value(std::span<const std::string> lines, int first, int last, std::string_view name,
                bool skip_comment_lines, cif_token& value, int& found_line, token_texts& texts) {
  std::string rest;
  int line = first;
  if (skip_comment_lines)
    su::read_key_str(lines, line, last, name, rest);
  else
    su::read_key_strval(lines, line, last, name, rest);
  // The search leaves line alone when the name is absent: a name on the
  // first line itself is told apart by looking at that line.
  const int top = top_line(lines, last);
  if (line < 1 || line > top) return false;
  if (line == first) {
    const std::string s = lower(fortio::adjustl(lines[static_cast<std::size_t>(line - 1)]));
    if (fortio::len_trim(s) == 0 || (skip_comment_lines && s[0] == '!') ||
        s.find(lower(name)) == std::string::npos)
      return false;
  }
  found_line = line;
  // The rest of the name's line.
  const std::string& one = texts.emplace_back(std::move(rest));
  cif_lexer on_line(std::span<const std::string>(&one, 1), 1, 1, texts);
  if (!on_line.next(value)) {
    cif_lexer after(lines, line + 1, last, texts);
    if (!after.next(value)) return false;
  }
  if (is_null(value) || is_name(value) || is_reserved(value)) return false;
  return true;
}

// A Hermann-Mauguin setting suffix rewritten.
std::string rewrite_hm_suffix(std::string sym) {
  const std::size_t L = fortio::trim_view(sym).size();
  sym.resize(L);
  if (L < 2) return sym;
  const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(sym[L - 1])));
  const char prev = static_cast<char>(std::toupper(static_cast<unsigned char>(sym[L - 2])));
  if (last == '1') {
    if (prev == 'S' || prev == 'Z') sym.replace(L - 2, 2, ":1");
  } else if (last == 'S' || last == 'Z') {
    if (prev == 'H')
      sym.erase(L - 2);
    else if (prev == 'R')
      sym.replace(L - 2, 2, ":R");
    else
      sym.erase(L - 1);
  } else if (last == 'R') {
    if (prev == 'H')
      sym.erase(L - 2);
    else
      sym.replace(L - 1, 1, ":R");
  }
  return sym;
}

// A symbol value of one of the names, in order.
void read_symbol(std::span<const std::string> lines, int& line_first, int line_last,
                 std::initializer_list<std::string_view> names, bool skip_comment_lines,
                 std::string& result) {
  for (const std::string_view name : names) {
    cif_token value;
    token_texts texts;
    int found = 0;
    if (!item_value(lines, line_first, line_last, name, skip_comment_lines, value, found, texts)) continue;
    const std::string_view text = strip(value.text);
    if (text.empty() || text == "#") continue;
    line_first = found;
    result.assign(text);
    return;
  }
  result.clear();
}

// The chemical symbol of a type-symbol or label word: its first character
// alone when the second is not a letter (O2-, O1, O-2, C_1), else its first
// two characters as written.
}  // namespace

// ================================================================ shared

namespace detail {

void set_form_error(std::string_view text) {
  err_form = true;
  err_form_mess = fortio::fixlen(text, 150);
}

void put_text(std::string& dst, std::string_view src) { fortio::assign_out(dst, src); }

int site_multiplicity(const crystallographic_symmetry::rvec3& x,
                      const crystallographic_symmetry::spacegroup_type& group,
                      const crystal_types::crystal_cell_type& cell) {
  constexpr double tolerance2 = 0.01 * 0.01;  // angstrom^2
  const int m = std::clamp(group.multiplicity, 1, cs::max_operators);
  int fixed = 0;
  for (int k = 0; k < m; ++k) {
    const cs::rvec3 y = cs::applyso(group.operators[static_cast<std::size_t>(k)], x);
    std::array<double, 3> d{};
    for (std::size_t i = 0; i < 3; ++i) {
      d[i] = static_cast<double>(y[i]) - static_cast<double>(x[i]);
      d[i] -= std::round(d[i]);
    }
    double d2 = 0.0;
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) d2 += d[i] * static_cast<double>(cell.GD[i][j]) * d[j];
    if (d2 <= tolerance2) ++fixed;
  }
  return m / std::max(fixed, 1);
}

bool cell_from_values(const std::array<float, 6>& values, const std::array<float, 6>& sigmas,
                      crystal_types::crystal_cell_type& cell) {
  const crystal_types::rvec3 a{values[0], values[1], values[2]};
  const crystal_types::rvec3 ang{values[3], values[4], values[5]};
  const crystal_types::rvec3 sa{sigmas[0], sigmas[1], sigmas[2]};
  const crystal_types::rvec3 sang{sigmas[3], sigmas[4], sigmas[5]};
  crystal_types::set_crystal_cell(a, ang, cell, "A", sa, sang);
  // A cell with a zero or negative length, or angles that close no cell, is
  // refused too: its metric cannot describe a crystal even where the
  // matrices happen to invert.
  bool bad = crystal_types::err_crys;
  for (int k = 0; k < 3; ++k)
    if (!(values[static_cast<std::size_t>(k)] > 0.0f)) bad = true;
  if (!(cell.cell_vol > 0.0f)) bad = true;
  if (bad) {
    set_form_error(crystal_types::err_crys ? std::string_view(crystal_types::err_crys_mess)
                                           : std::string_view(" Bad cell parameters"));
    return false;
  }
  return true;
}

namespace {

using imat3 = cs::imat3;

imat3 mat_mul(const imat3& a, const imat3& b) {
  imat3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      int s = 0;
      for (int k = 0; k < 3; ++k) s += a[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] *
                                       b[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
      c[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = s;
    }
  return c;
}

bool is_identity(const imat3& r) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] != (i == j ? 1 : 0)) return false;
  return true;
}

// The closure of a set of rotations under products; false when it grows
// past 48 (no crystallographic point group).
bool close_rotations(std::vector<imat3>& set) {
  for (std::size_t i = 0; i < set.size(); ++i)
    for (std::size_t j = 0; j < set.size(); ++j) {
      const imat3 p = mat_mul(set[i], set[j]);
      if (std::find(set.begin(), set.end(), p) == set.end()) {
        if (set.size() >= static_cast<std::size_t>(cs::max_reduced_ops)) return false;
        set.push_back(p);
      }
    }
  return true;
}

}  // namespace

bool group_from_operators(std::span<const std::string> texts, int n,
                          crystallographic_symmetry::spacegroup_type& group) {
  n = std::clamp(n, 0, static_cast<int>(texts.size()));
  if (n <= cs::max_reduced_ops) {
    cs::set_spacegroup(" ", group, texts, n, "GEN");
  } else {
    // A complete list of a large group: the pure translations and enough
    // operators to generate every rotation of the list build the same group.
    std::vector<std::string> gens;
    std::vector<imat3> rotations{imat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
    bool too_many = false;
    for (int k = 0; k < n && !too_many; ++k) {
      const std::string& t = texts[static_cast<std::size_t>(k)];
      imat3 r{};
      cs::rvec3 tr{};
      cs::init_err_symm();
      cs::read_xsym(t, 1, r, &tr);
      if (cs::err_symm) {
        set_form_error(cs::err_symm_mess);
        return false;
      }
      if (is_identity(r)) {
        if (tr != cs::rvec3{}) gens.push_back(t);
      } else if (std::find(rotations.begin(), rotations.end(), r) == rotations.end()) {
        gens.push_back(t);
        rotations.push_back(r);
        too_many = !close_rotations(rotations);
      }
      if (gens.size() > static_cast<std::size_t>(cs::max_reduced_ops)) too_many = true;
    }
    if (too_many) {
      set_form_error(" => The symmetry operators of this file form no space group");
      return false;
    }
    cs::set_spacegroup(" ", group, std::span<const std::string>(gens),
                       static_cast<int>(gens.size()), "GEN");
  }
  if (cs::err_symm) {
    set_form_error(cs::err_symm_mess);
    return false;
  }
  return true;
}

bool same_operators(const crystallographic_symmetry::spacegroup_type& group,
                    std::span<const std::string> texts, int n) {
  n = std::clamp(n, 0, static_cast<int>(texts.size()));
  if (group.multiplicity != n) return false;
  const int m = std::min(group.multiplicity, cs::max_operators);
  auto frac = [](float t) {
    float f = t - std::floor(t);
    if (f > 0.9995f) f = 0.0f;
    return f;
  };
  for (int k = 0; k < n; ++k) {
    imat3 r{};
    cs::rvec3 tr{};
    cs::init_err_symm();
    cs::read_xsym(texts[static_cast<std::size_t>(k)], 1, r, &tr);
    if (cs::err_symm) {
      cs::init_err_symm();
      return false;
    }
    bool found = false;
    for (int j = 0; j < m && !found; ++j) {
      const cs::symop_type& op = group.operators[static_cast<std::size_t>(j)];
      if (op.rot != r) continue;
      found = true;
      for (std::size_t c = 0; c < 3; ++c) {
        const float d = std::fabs(frac(op.tr[c]) - frac(tr[c]));
        if (d > 1.0e-3f && d < 1.0f - 1.0e-3f) found = false;
      }
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace detail

// ================================================================ CIF items

void read_cif_cell(std::span<const std::string> lines, int& line_first, int line_last,
                   std::array<float, 6>& cell_values, std::array<float, 6>* cell_std) {
  static constexpr std::array<std::string_view, 6> names = {
      "_cell_length_a",    "_cell_length_b",   "_cell_length_c",
      "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  cell_values = {1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
  std::array<float, 6> sig{};
  const int start = line_first;
  for (std::size_t k = 0; k < names.size(); ++k) {
    line_first = start;
    std::array<float, 2> v{};
    std::array<float, 2> s{};
    int count = 0;
    su::read_key_valuest(lines, line_first, line_last, names[k], v, s, count);
    if (count == 1) {
      cell_values[k] = v[0];
      sig[k] = s[0];
    }
  }
  if (cell_std) *cell_std = sig;
}

void read_cif_hm(std::span<const std::string> lines, int& line_first, int line_last,
                 std::string& symbol) {
  blank_text(symbol);
  std::string value;
  read_symbol(lines, line_first, line_last,
              {"_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt"}, true, value);
  if (value.empty()) return;
  put_text(symbol, fortio::trim_view(rewrite_hm_suffix(value)));
}

void read_cif_hall(std::span<const std::string> lines, int& line_first, int line_last,
                   std::string& symbol) {
  blank_text(symbol);
  std::string value;
  read_symbol(lines, line_first, line_last,
              {"_symmetry_space_group_name_Hall", "_space_group_name_Hall"}, false, value);
  if (value.empty()) return;
  put_text(symbol, value);
}

void read_cif_symm(std::span<const std::string> lines, int& line_first, int line_last, int& n_ops,
                   std::span<std::string> op_texts) {
  n_ops = 0;
  for (std::string& t : op_texts) blank_text(t);
  static constexpr std::array<std::string_view, 2> names = {"_symmetry_equiv_pos_as_xyz",
                                                            "_space_group_symop_operation_xyz"};
  auto store = [&](const cif_token& v) {
    if (is_null(v) || strip(v.text).empty()) return true;
    if (!operator_fields_ok(strip(v.text))) {
      detail::set_form_error(" => Malformed symmetry operator \"" + std::string(strip(v.text)) + "\" in line " +
                             std::to_string(v.line) + ": three fields, each naming x, y and z at most once");
      return false;
    }
    if (static_cast<std::size_t>(n_ops) >= op_texts.size()) {
      detail::set_form_error(" => Too many symmetry operators in this file");
      return false;
    }
    put_text(op_texts[static_cast<std::size_t>(n_ops)], strip(v.text));
    ++n_ops;
    return true;
  };
  for (const std::string_view name : names) {
    cif_loop loop;
    if (find_loop(lines, line_first, line_last,
                  [&](const std::vector<std::string>& nm) { return has_name(nm, lower(name)); },
                  loop)) {
      if (!whole_rows(loop)) return;
      const int col = loop.column(lower(name));
      for (int r = 0; r < loop.rows(); ++r)
        if (!store(loop.value(r, col))) break;
      line_first = loop.end_line + 1;
      return;
    }
  }
  // A single operator written as an item.
  for (const std::string_view name : names) {
    cif_token value;
    token_texts texts;
    int found = 0;
    if (!item_value(lines, line_first, line_last, name, false, value, found, texts)) continue;
    store(value);
    line_first = found + 1;
    return;
  }
}

void read_cif_lambda(std::span<const std::string> lines, int& line_first, int line_last,
                     float& wavelength) {
  std::array<float, 2> v{};
  std::array<int, 2> iv{};
  int count = 0;
  su::read_key_value(lines, line_first, line_last, "_diffrn_radiation_wavelength", v, iv, count);
  wavelength = count == 1 ? v[0] : 0.71073f;
}

void read_cif_z(std::span<const std::string> lines, int& line_first, int line_last, int& z) {
  z = 0;
  std::array<float, 2> v{};
  std::array<int, 2> iv{};
  int count = 0;
  su::read_key_value(lines, line_first, line_last, "_cell_formula_units_Z", v, iv, count);
  if (count == 1) z = iv[0];
}

void read_cif_title(std::span<const std::string> lines, int& line_first, int line_last,
                    std::string& title) {
  blank_text(title);
  cif_token value;
  token_texts texts;
  int found = 0;
  if (!item_value(lines, line_first, line_last, "_publ_section_title", false, value, found, texts)) return;
  line_first = found;
  // A text field holding "?" alone (the templates' "; ?") is no title either.
  if (strip(value.text) == "?") return;
  // The lines of a text field joined by blanks.
  std::string text;
  for (const std::string& w : fortio::words(value.text, cif_blanks)) {
    if (!text.empty()) text += ' ';
    text += w;
  }
  put_text(title, text);
}

void read_cif_cont(std::span<const std::string> lines, int& line_first, int line_last,
                   int& n_types, std::vector<std::string>& element_types,
                   std::vector<float>* element_counts) {
  n_types = 0;
  element_types.clear();
  if (element_counts) element_counts->clear();
  cif_token value;
  token_texts texts;
  int found = 0;
  if (!item_value(lines, line_first, line_last, "_chemical_formula_sum", false, value, found, texts)) return;
  line_first = found;
  if (strip(value.text).starts_with('?')) return;
  for (const std::string& w : fortio::words(value.text, cif_blanks)) {
    std::string type(2, ' ');
    float count = 1.0f;
    float v = 0.0f;
    const std::size_t L = w.size();
    if (L == 1) {
      type[0] = w[0];
    } else if (L == 2) {
      type[0] = w[0];
      if (one_plain_number(w.substr(1), v))
        count = v;
      else
        type[1] = w[1];
    } else {
      type[0] = w[0];
      if (one_plain_number(std::string_view(w).substr(1), v)) {
        count = v;
      } else {
        type[1] = w[1];
        if (one_plain_number(std::string_view(w).substr(2), v)) count = v;
      }
    }
    element_types.push_back(type);
    if (element_counts) element_counts->push_back(count);
    ++n_types;
  }
}

// ================================================================ atom sites

namespace detail {

std::string cif_symbol_of_word(std::string_view w, bool one_letter_for_dot_or_minus) {
  if (w.empty()) return "  ";
  std::string s(2, ' ');
  s[0] = w[0];
  if (w.size() < 2) return s;
  const char c = w[1];
  const bool one_letter = (c >= '0' && c <= '9') || (one_letter_for_dot_or_minus && (c == '.' || c == '-'));
  if (!one_letter) s[1] = c;
  return s;
}

void read_cif_atom_sites(std::span<const std::string> lines, int& line_first, int line_last, int& n_atoms,
                         atom_module::atom_list_type& atoms, bool one_letter_for_dot_or_minus) {
  n_atoms = 0;
  atom_module::allocate_atom_list(0, atoms);

  // The anisotropic loop, wherever it stands in the range: U_ij, B_ij
  // (turned into U_ij) or beta_ij (kept, the atom's tensor kind "beta").
  struct tensor_names {
    std::array<std::string_view, 6> names;
    float scale;        // to U, or 1 for beta
    const char* kind;   // the atom's tensor kind
  };
  static const std::array<tensor_names, 3> forms{{
      {{"_atom_site_aniso_u_11", "_atom_site_aniso_u_22", "_atom_site_aniso_u_33",
        "_atom_site_aniso_u_12", "_atom_site_aniso_u_13", "_atom_site_aniso_u_23"},
       1.0f, "u_ij"},
      {{"_atom_site_aniso_b_11", "_atom_site_aniso_b_22", "_atom_site_aniso_b_33",
        "_atom_site_aniso_b_12", "_atom_site_aniso_b_13", "_atom_site_aniso_b_23"},
       1.0f / eight_pi2, "u_ij"},
      {{"_atom_site_aniso_beta_11", "_atom_site_aniso_beta_22", "_atom_site_aniso_beta_33",
        "_atom_site_aniso_beta_12", "_atom_site_aniso_beta_13", "_atom_site_aniso_beta_23"},
       1.0f, "beta"},
  }};
  // The atom-site loop and the anisotropic loop, in one pass over the range.
  cif_loop loop, aniso;
  const tensor_names* form = nullptr;
  std::array<bool, 2> found{};
  find_loops(
      lines, line_first, line_last, {&loop, &aniso}, found,
      [](const std::vector<std::string>& names) {
        for (const std::string& n : names)
          if (n.starts_with("_atom_site_") && !n.starts_with("_atom_site_aniso_")) return true;
        return false;
      },
      [&](const std::vector<std::string>& names) {
        if (!has_name(names, "_atom_site_aniso_label")) return false;
        for (const tensor_names& f : forms) {
          bool all = true;
          for (const std::string_view n : f.names) all = all && has_name(names, n);
          if (all) {
            form = &f;
            return true;
          }
        }
        return false;
      });
  const int c_label = loop.column("_atom_site_label");
  const int c_type = loop.column("_atom_site_type_symbol");
  const int c_x = loop.column("_atom_site_fract_x");
  const int c_y = loop.column("_atom_site_fract_y");
  const int c_z = loop.column("_atom_site_fract_z");
  const int c_occ = loop.column("_atom_site_occupancy");
  const int c_u = loop.column("_atom_site_u_iso_or_equiv");
  const int c_b = loop.column("_atom_site_b_iso_or_equiv");
  if (!found[0] || c_x < 0 || c_y < 0 || c_z < 0) {
    detail::set_form_error(" Error reading atoms");
    return;
  }
  if (!whole_rows(loop)) return;

  std::vector<atom_module::atom_type> work;
  std::vector<std::string> labels;  // the whole labels, for the anisotropic rows
  const int nrows = loop.rows();
  work.reserve(static_cast<std::size_t>(nrows));
  for (int r = 0; r < nrows; ++r) {
    atom_module::atom_type a;
    atom_module::init_atom_type(a);
    std::string label;
    if (c_label >= 0 && !is_null(loop.value(r, c_label))) label = loop.value(r, c_label).text;
    std::string type;
    if (c_type >= 0 && !is_null(loop.value(r, c_type))) type = loop.value(r, c_type).text;
    fortio::assign_fixed(a.lab, label.empty() ? type : label);
    a.chem_symb = cif_symbol_of_word(type.empty() ? label : type, one_letter_for_dot_or_minus);
    // A coordinate that is given must be a number ("nan" or "1.2.3" is no
    // position); an unknown one ("?" or ".") stays 0 as before.
    for (int k = 0; k < 3; ++k) {
      const cif_token& t = loop.value(r, k == 0 ? c_x : k == 1 ? c_y : c_z);
      if (number_std(t.text, a.x[static_cast<std::size_t>(k)], a.x_std[static_cast<std::size_t>(k)]) || is_null(t))
        continue;
      detail::set_form_error(" Error reading atoms: the coordinate \"" + std::string(t.text) + "\" of atom " +
                             (label.empty() ? type : label) + " in line " + std::to_string(t.line) +
                             " is not a number");
      return;
    }
    a.occ = 1.0f;
    a.occ_std = 0.0f;
    if (c_occ >= 0 && !is_null(loop.value(r, c_occ)))
      number_std(loop.value(r, c_occ).text, a.occ, a.occ_std);
    float u = 0.0f, su_ = 0.0f;
    if (c_u >= 0) {
      number_std(loop.value(r, c_u).text, u, su_);
    } else if (c_b >= 0) {
      // B = 8 pi^2 U
      number_std(loop.value(r, c_b).text, u, su_);
      u /= eight_pi2;
      su_ /= eight_pi2;
    }
    a.ueq = u;
    a.biso = eight_pi2 * u;
    a.biso_std = eight_pi2 * su_;
    a.utype = "u_ij";
    work.push_back(a);
    labels.push_back(label);
  }
  line_first = loop.end_line;

  if (found[1]) {
    if (!whole_rows(aniso)) return;
    std::array<int, 7> col{};
    col[0] = aniso.column("_atom_site_aniso_label");
    for (std::size_t k = 0; k < 6; ++k) col[k + 1] = aniso.column(form->names[k]);
    // Labels to atoms through a hash map: a large structure is matched in
    // one pass; the first atom of a label takes its row.
    std::unordered_map<std::string_view, std::size_t> atom_of;
    atom_of.reserve(labels.size());
    for (std::size_t k = 0; k < labels.size(); ++k)
      if (!labels[k].empty()) atom_of.try_emplace(labels[k], k);
    for (int r = 0; r < aniso.rows(); ++r) {
      const auto it = atom_of.find(aniso.value(r, col[0]).text);
      if (it == atom_of.end()) continue;
      atom_module::atom_type& a = work[it->second];
      for (std::size_t k = 0; k < 6; ++k) {
        number_std(aniso.value(r, col[k + 1]).text, a.u[k], a.u_std[k]);
        a.u[k] *= form->scale;
        a.u_std[k] *= form->scale;
      }
      a.thtype = "aniso";
      a.utype = form->kind;
      a.biso = 0.0f;
      a.biso_std = 0.0f;
    }
    line_first = std::max(line_first, aniso.end_line);
  }

  // Labels cut to the record's ten characters stay distinct: one that would
  // repeat an earlier atom's (O1_site_top1, O1_site_top2) ends in a number
  // instead, and the change is named in the warnings.
  {
    std::unordered_map<std::string, std::size_t> first_of;
    for (std::size_t k = 0; k < work.size(); ++k) {
      std::string cut = fortio::trim(work[k].lab);
      const auto [it, fresh] = first_of.try_emplace(cut, k);
      if (fresh || labels[it->second] == labels[k]) continue;
      const std::size_t width = work[k].lab.size();
      for (int n = 1;; ++n) {
        const std::string num = std::to_string(n);
        std::string alt = cut.substr(0, std::min(cut.size(), width - std::min(width, num.size()))) + num;
        if (first_of.try_emplace(alt, k).second) {
          form_warnings.push_back(" Atom label " + labels[k] + " written as " + alt +
                                  " (the first ten characters repeat another label)");
          fortio::assign_fixed(work[k].lab, alt);
          break;
        }
      }
    }
  }

  n_atoms = static_cast<int>(work.size());
  if (n_atoms > 0) {
    atom_module::allocate_atom_list(n_atoms, atoms);
    for (int i = 1; i <= n_atoms; ++i) atoms.atom(i) = work[static_cast<std::size_t>(i - 1)];
  }
}

}  // namespace detail

// ================================================================ the driver

void readn_set_xtal_cif(std::span<const std::string> lines, int n_lines,
                        crystal_types::crystal_cell_type& cell,
                        crystallographic_symmetry::spacegroup_type& group,
                        atom_module::atom_list_type& atoms, const int* phase) {
  const int n = std::clamp(n_lines, 0, static_cast<int>(lines.size()));
  const std::span<const std::string> all = lines.first(static_cast<std::size_t>(n));

  // Data blocks.
  constexpr int max_blocks = 20;
  std::array<int, max_blocks + 1> block_start{};
  block_start.fill(n);
  block_start[0] = 1;
  // A line starting with ";" opens or closes a text field: a "data_" line
  // inside one is text.
  std::vector<bool> in_text(static_cast<std::size_t>(n) + 1, false);
  for (int i = 1, open = 0; i <= n; ++i) {
    const std::string_view s = all[static_cast<std::size_t>(i - 1)];
    if (!s.empty() && s[0] == ';') {
      open = !open;
      in_text[static_cast<std::size_t>(i)] = true;
    } else {
      in_text[static_cast<std::size_t>(i)] = open != 0;
    }
  }
  auto block_line = [&](int i) {
    return !in_text[static_cast<std::size_t>(i)] && istarts(all[static_cast<std::size_t>(i - 1)], "data_");
  };
  int start = 0;
  for (int i = 1; i <= n && start == 0; ++i)
    if (block_line(i) && !istarts(all[static_cast<std::size_t>(i - 1)], "data_global")) start = i;
  int nblocks = 0;
  for (int i = std::max(start, 1); i <= n; ++i) {
    if (!block_line(i)) continue;
    if (nblocks == max_blocks) {
      detail::set_form_error(" => Too many phases in this file");
      return;
    }
    block_start[static_cast<std::size_t>(nblocks++)] = i;
  }
  const int ph = phase ? *phase : 1;
  if (ph < 1 || ph > max_blocks) {
    detail::set_form_error(" => The data block asked for is out of range (1 to 20)");
    return;
  }
  const int first = block_start[static_cast<std::size_t>(ph - 1)];
  const int last = block_start[static_cast<std::size_t>(ph)];

  // Cell.
  std::array<float, 6> values{};
  std::array<float, 6> sigmas{};
  int line = first;
  read_cif_cell(all, line, last, values, &sigmas);
  if (!detail::cell_from_values(values, sigmas, cell)) return;

  // Atoms.
  int n_atoms = 0;
  line = first;
  read_cif_atom(all, line, last, n_atoms, atoms);
  if (err_form) return;

  // Space group: the H-M symbol, the Hall symbol, the operators, in turn.
  std::vector<std::string> ops(static_cast<std::size_t>(max_file_operators), std::string(60, ' '));
  int n_ops = 0;
  line = first;
  read_cif_symm(all, line, last, n_ops, ops);
  if (err_form) return;
  std::string hm(20, ' ');
  std::string hall(20, ' ');
  line = first;
  read_cif_hm(all, line, last, hm);

  bool built = false;
  std::string failure;
  for (std::string* symbol : {&hm, &hall}) {
    if (symbol == &hall) {
      // The Hall symbol is looked for only when the H-M symbol did not do.
      line = first;
      read_cif_hall(all, line, last, hall);
    }
    if (fortio::len_trim(*symbol) == 0) continue;
    // A Hall symbol is read as one ("P 2" is P 1 1 2 in Hall's notation).
    if (symbol == &hall)
      cs::set_spacegroup(*symbol, group, std::nullopt, std::nullopt, "HAL");
    else
      cs::set_spacegroup(*symbol, group);
    if (cs::err_symm) {
      failure = cs::err_symm_mess;
      continue;
    }
    // The file's own operator list decides where it disagrees with the
    // group of the symbol (an origin choice or axes the symbol leaves open,
    // a symbol misread).
    if (n_ops > 0 && !detail::same_operators(group, ops, n_ops)) {
      failure = " => The space-group symbol does not agree with the operators of this file";
      continue;
    }
    built = true;
    break;
  }
  if (!built) {
    if (n_ops > 0) {
      if (!detail::group_from_operators(ops, n_ops, group)) return;
    } else if (!failure.empty()) {
      detail::set_form_error(failure);
      return;
    } else {
      detail::set_form_error(" => No Space Group/No Symmetry information in this file");
      return;
    }
  }

  // Multiplicities, occupancies and displacements.
  for (int i = 1; i <= atoms.natoms; ++i) {
    atom_module::atom_type& a = atoms.atom(i);
    a.mult = detail::site_multiplicity(a.x, group, cell);
    if (group.multiplicity > 0)
      a.occ = a.occ * static_cast<float>(a.mult) / static_cast<float>(group.multiplicity);
    if (fortio::equal(a.thtype, "aniso")) {
      const bool beta = fortio::equal(a.utype, "beta");
      if (a.ueq == 0.0f)
        a.ueq = crystal_types::u_equiv(cell, beta ? crystal_types::convert_betas_u(a.u, cell) : a.u);
      a.biso = eight_pi2 * a.ueq;
      if (!beta) a.u = crystal_types::convert_u_betas(a.u, cell);
      a.utype = "beta";
    } else {
      a.biso = eight_pi2 * a.ueq;
    }
  }
}

}  // namespace io_formats
