// Formatted and list-directed input.
#include "fortio_columns.h"
#include "fortio_read.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "fortio_format_impl.h"
#include "fortio_text.h"
#include "fortio_units.h"

namespace fortio {
namespace {

// ---- record sources ----------------------------------------------------------

struct source {
  virtual ~source() = default;
  virtual io_status next(std::string_view& rec) = 0;
  // A comma ends a numeric or logical field early on external files (not in
  // internal reads, where it is a bad character, as gfortran has it).
  virtual bool comma_ends_field() const { return false; }
};

struct unit_source : source {
  int unit;
  std::string& buf;
  explicit unit_source(int u) : unit(u), buf(line_buffer()) {}
  // one buffer for the records of every read statement: no allocation per line
  static std::string& line_buffer() {
    thread_local std::string b;
    return b;
  }
  bool comma_ends_field() const override { return true; }
  io_status next(std::string_view& rec) override {
    io_status s = read_record(unit, buf);
    rec = buf;
    return s;
  }
};

struct records_source : source {
  std::span<const std::string> recs;
  std::size_t i = 0;
  explicit records_source(std::span<const std::string> r) : recs(r) {}
  io_status next(std::string_view& rec) override {
    if (i >= recs.size()) {
      rec = {};
      return make_status(iostat_end, "end of file");
    }
    rec = recs[i++];
    return {};
  }
};

struct one_record_source : source {
  std::string_view r;
  bool used = false;
  explicit one_record_source(std::string_view rec) : r(rec) {}
  io_status next(std::string_view& rec) override {
    if (used) {
      rec = {};
      return make_status(iostat_end, "end of file");
    }
    used = true;
    rec = r;
    return {};
  }
};

// Records of a text separated by '\n' (a CR before it is dropped).
struct text_source : source {
  std::string_view t;
  std::size_t p = 0;
  explicit text_source(std::string_view text) : t(text) {}
  io_status next(std::string_view& rec) override {
    if (p >= t.size()) {
      rec = {};
      return make_status(iostat_end, "end of file");
    }
    std::size_t e = t.find('\n', p);
    if (e == std::string_view::npos) e = t.size();
    rec = t.substr(p, e - p);
    if (!rec.empty() && rec.back() == '\r') rec.remove_suffix(1);
    p = e + 1;
    return {};
  }
};

// ---- items -------------------------------------------------------------------


bool store_int(const in_item& it, std::size_t j, std::int64_t v) {
  switch (it.type) {
    case item_type::i8:
      if (v < INT8_MIN || v > INT8_MAX) return false;
      static_cast<std::int8_t*>(it.data)[j] = static_cast<std::int8_t>(v);
      return true;
    case item_type::i16:
      if (v < INT16_MIN || v > INT16_MAX) return false;
      static_cast<std::int16_t*>(it.data)[j] = static_cast<std::int16_t>(v);
      return true;
    case item_type::i32:
      if (v < INT32_MIN || v > INT32_MAX) return false;
      static_cast<std::int32_t*>(it.data)[j] = static_cast<std::int32_t>(v);
      return true;
    default: static_cast<std::int64_t*>(it.data)[j] = v; return true;
  }
}

void store_text(const in_item& it, std::size_t j, std::string_view s) {
  std::string& v = static_cast<std::string*>(it.data)[j];
  if (v.empty()) v.assign(s);
  else assign_fixed(v, s);
}

// ---- number scanning -----------------------------------------------------------

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Integer text (no blanks inside). Empty or a lone sign reads 0.
bool scan_int(std::string_view s, std::int64_t& v) {
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  std::uint64_t a = 0;
  const std::uint64_t limit = neg ? static_cast<std::uint64_t>(INT64_MAX) + 1 : static_cast<std::uint64_t>(INT64_MAX);
  for (; i < s.size(); ++i) {
    if (!is_digit(s[i])) return false;
    const unsigned d = static_cast<unsigned>(s[i] - '0');
    if (a > (limit - d) / 10) return false;
    a = a * 10 + d;
  }
  v = neg ? static_cast<std::int64_t>(0 - a) : static_cast<std::int64_t>(a);
  return true;
}

// A whole number that T holds exactly times or over a power of ten that T
// holds exactly: one rounding, the correctly rounded value from_chars gives.
// False (v unchanged) for any other.
template <class T>
bool one_rounding(std::uint64_t mantissa, long exp10, T& v) {
  constexpr bool single = std::is_same_v<T, float>;
  constexpr std::uint64_t exact_below = single ? (1ull << 24) : (1ull << 53);
  constexpr long max_power = single ? 10 : 22;
  if (mantissa >= exact_below || exp10 < -max_power || exp10 > max_power) return false;
  static constexpr T ten_to[] = {T(1e0),  T(1e1),  T(1e2),  T(1e3),  T(1e4),  T(1e5),  T(1e6),  T(1e7),
                                 T(1e8),  T(1e9),  T(1e10), T(1e11), T(1e12), T(1e13), T(1e14), T(1e15),
                                 T(1e16), T(1e17), T(1e18), T(1e19), T(1e20), T(1e21), T(1e22)};
  const T m = static_cast<T>(mantissa);
  v = exp10 >= 0 ? m * ten_to[exp10] : m / ten_to[-exp10];
  return true;
}

// A real number text (no blanks inside). Without a point, d implied decimals;
// without an exponent, the scale factor k divides by 10^k. allow_bare_sign_exp:
// "1.5+3" is 1.5E3 (formatted input and list input both accept it).
template <class T>
bool scan_real(std::string_view s, int d, int k, T& out) {
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  // Infinity and NaN
  if (i < s.size() && (s[i] == 'i' || s[i] == 'I' || s[i] == 'n' || s[i] == 'N')) {
    std::string_view r = s.substr(i);
    auto ieq = [](std::string_view a, std::string_view b) {
      if (a.size() != b.size()) return false;
      for (std::size_t q = 0; q < a.size(); ++q)
        if (std::tolower(static_cast<unsigned char>(a[q])) != b[q]) return false;
      return true;
    };
    if (ieq(r, "inf") || ieq(r, "infinity")) {
      out = neg ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
      return true;
    }
    if (ieq(r, "nan") || (r.size() > 4 && ieq(r.substr(0, 4), "nan(") && r.back() == ')')) {
      out = std::numeric_limits<T>::quiet_NaN();
      return true;
    }
    return false;
  }
  long exp10 = 0;
  bool point = false, any = false;
  const std::size_t mantissa_from = i;
  std::size_t digits = 0;      // significant digits: leading zeros add nothing
  std::uint64_t mantissa = 0;  // their value while they are at most 19
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (is_digit(c)) {
      any = true;
      if (digits > 0 || c != '0') {
        ++digits;
        if (digits <= 19) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      }
      if (point) --exp10;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  const std::size_t mantissa_to = i;
  // A field of only a sign, or only a point, reads as zero.
  bool has_exp = false;
  if (i < s.size()) {
    char c = s[i];
    long ev = 0;
    bool eneg = false;
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q') {
      ++i;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    } else if (c == '+' || c == '-') {
      eneg = c == '-';
      ++i;
      if (i >= s.size()) return false;
    } else {
      return false;
    }
    if (i >= s.size()) return false;  // an exponent letter needs digits
    for (; i < s.size(); ++i) {
      if (!is_digit(s[i])) return false;
      if (ev < 100000) ev = ev * 10 + (s[i] - '0');
    }
    exp10 += eneg ? -ev : ev;
    has_exp = true;
  }
  if (!point) exp10 -= d;
  if (!has_exp) exp10 -= k;
  if (digits == 0) {
    out = neg && (any || has_exp) ? -T(0) : T(0);  // a lone sign reads +0
    return true;
  }
  if (T v; digits <= 19 && one_rounding(mantissa, exp10, v)) {
    out = neg ? -v : v;
    return true;
  }
  // Otherwise the significant digits and the exponent to from_chars.
  thread_local std::string buf;
  buf.clear();
  for (std::size_t q = mantissa_from; q < mantissa_to; ++q)
    if (is_digit(s[q]) && (!buf.empty() || s[q] != '0')) buf += s[q];
  buf += 'e';
  buf += std::to_string(exp10);
  T v{};
  auto r = std::from_chars(buf.data(), buf.data() + buf.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // far beyond the range: infinity above it, zero below it
    const bool big = exp10 + static_cast<long>(buf.size()) > 0;
    v = big ? std::numeric_limits<T>::infinity() : T(0);
  } else if (r.ec != std::errc()) {
    return false;
  }
  out = neg ? -v : v;
  return true;
}

// Whether a list-input token can be a real number: an optional sign, then
// infinity or NaN, or a mantissa with at least one digit. "--1", "+-2", "E5"
// and a lone sign or point are read errors (formatted input reads a field
// without digits as zero).
bool list_real_text(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i < s.size() && (s[i] == 'i' || s[i] == 'I' || s[i] == 'n' || s[i] == 'N')) return true;
  for (; i < s.size() && (is_digit(s[i]) || s[i] == '.'); ++i)
    if (is_digit(s[i])) return true;
  return false;
}

// The characters of a numeric field with its blanks dealt with: leading and (BN)
// all blanks dropped, or (BZ) the blanks after the first non-blank made zeros.
std::string_view clean_field(std::string_view f, bool blank_zero, std::string& buf) {
  std::size_t b = 0;
  while (b < f.size() && f[b] == ' ') ++b;
  std::size_t e = f.size();
  if (!blank_zero)
    while (e > b && f[e - 1] == ' ') --e;
  f = f.substr(b, e - b);
  if (f.find(' ') == std::string_view::npos) return f;
  buf.clear();
  for (char c : f) {
    if (c != ' ') buf += c;
    else if (blank_zero) buf += '0';
  }
  return buf;
}

// ---- one field of formatted input ---------------------------------------------------
// Each gives what the field is not (for the message), or nullptr once stored.

// The field of width w at pos (empty past the record's end); pos moves past it.
std::string_view field_at(std::string_view rec, std::size_t& pos, std::size_t w) {
  if (pos >= rec.size()) {
    pos += w;
    return {};
  }
  std::string_view f = rec.substr(pos, w);
  pos += w;
  return f;
}

const char* int_field(const in_item& it, std::size_t j, std::string_view f, bool blank_zero, std::string& buf) {
  std::string_view c = clean_field(f, blank_zero, buf);
  std::int64_t v = 0;
  if (!scan_int(c, v)) return "integer";
  if (!store_int(it, j, v)) return "integer (out of range)";
  return nullptr;
}

// A real field of blanks, an optional sign, digits with at most one point
// and blanks again (no blank among the digits, no exponent), what columns of
// data mostly hold, read as real_field reads it (blanks ignored, no scale
// factor) when its value takes one rounding or is zero. False, out
// unchanged, for any other field: real_field reads it.
template <class T>
bool plain_real_field(std::string_view f, int d, T& out) {
  const char* p = f.data();
  const char* const e = p + f.size();
  while (p < e && *p == ' ') ++p;
  bool neg = false;
  if (p < e && (*p == '+' || *p == '-')) neg = *p++ == '-';
  const char* const m = p;
  // The significant digits (leading zeros add nothing) and their value while
  // they are at most 19.
  std::uint64_t mantissa = 0;
  while (p < e && *p == '0') ++p;
  const char* q = p;
  while (p < e && is_digit(*p)) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p++ - '0');
  std::ptrdiff_t digits = p - q;
  long exp10 = 0;
  const bool point = p < e && *p == '.';
  if (point) {
    const char* const fraction = ++p;
    if (digits == 0)
      while (p < e && *p == '0') ++p;
    q = p;
    while (p < e && is_digit(*p)) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p++ - '0');
    digits += p - q;
    exp10 = -static_cast<long>(p - fraction);
  }
  const bool any = p - m > (point ? 1 : 0);  // a digit at all
  for (; p < e; ++p)
    if (*p != ' ') return false;
  if (digits == 0) {
    out = neg && any ? -T(0) : T(0);
    return true;
  }
  if (!point) exp10 -= d;
  T v;
  if (digits > 19 || !one_rounding(mantissa, exp10, v)) return false;
  out = neg ? -v : v;
  return true;
}

const char* real_field(const in_item& it, std::size_t j, std::string_view f, int d, int scale, bool blank_zero,
                       std::string& buf) {
  std::string_view c = clean_field(f, blank_zero, buf);
  bool ok;
  if (it.type == item_type::f32) ok = scan_real<float>(c, d, scale, static_cast<float*>(it.data)[j]);
  else ok = scan_real<double>(c, d, scale, static_cast<double*>(it.data)[j]);
  return ok ? nullptr : "real number";
}

// Aw (w < 0: A alone) into a text: of length n, the rightmost n of w
// characters when w >= n, else w characters padded with blanks; of length 0,
// the field as it is (A alone: the rest of the record). A short record gives
// a shorter field: what it holds.
void text_field(const in_item& it, std::size_t j, std::string_view rec, std::size_t& pos, int w) {
  std::string& v = static_cast<std::string*>(it.data)[j];
  const std::size_t len = v.size();
  std::size_t width;
  if (w >= 0) width = static_cast<std::size_t>(w);
  else if (len > 0) width = len;
  else width = pos < rec.size() ? rec.size() - pos : 0;
  std::string_view f = field_at(rec, pos, width);
  if (len == 0) {
    v.assign(f);
  } else if (f.size() >= len) {
    v.assign(f.substr(f.size() - len));  // the rightmost len characters
  } else {
    v.assign(f);
    v.resize(len, ' ');
  }
}

// ---- formatted input -----------------------------------------------------------------

class reader {
 public:
  reader(const parsed_format& f, std::span<const in_item> items, source& src, blank_mode blank)
      : f_(f), cur_(items), src_(src), blank_zero_(blank == blank_mode::zero), comma_(src.comma_ends_field()) {}

  io_status run() {
    io_status s = src_.next(rec_);
    if (!s) return s;
    format_walker walk(f_);
    for (;;) {
      bool reverted = false, err = false;
      const fnode* n = walk.next(cur_.left(), reverted, err);
      if (err) return make_status(iostat_bad_format, "format reaches no data edit descriptor for the items");
      if (reverted) {
        s = next_record();
        if (!s) return s;
      }
      if (!n) return {};
      s = act(*n);
      if (!s) return s;
    }
  }

 private:
  const parsed_format& f_;
  item_cursor<in_item> cur_;
  source& src_;
  std::string_view rec_;
  std::size_t pos_ = 0;
  int scale_ = 0;
  bool blank_zero_;
  bool comma_;
  std::string clean_;

  io_status next_record() {
    pos_ = 0;
    return src_.next(rec_);
  }

  std::string_view field(std::size_t w) { return field_at(rec_, pos_, w); }

  // A numeric or logical field: it may end early at a comma.
  std::string_view value_field(std::size_t w) {
    if (!comma_ || pos_ >= rec_.size()) return field(w);
    std::string_view f = rec_.substr(pos_, w);
    const std::size_t c = f.find(',');
    if (c == std::string_view::npos) {
      pos_ += w;
      return f;
    }
    pos_ += c + 1;
    return f.substr(0, c);
  }

  io_status bad(const char* what, std::string_view text) {
    return make_status(iostat_bad_value, std::string("bad ") + what + " \"" + std::string(text) + "\" for item " +
                                             std::to_string(cur_.ordinal()) + " of formatted input");
  }
  io_status mismatch(const char* desc) {
    return make_status(iostat_type, "item " + std::to_string(cur_.ordinal()) + " does not suit edit descriptor " + desc);
  }

  io_status read_int(const in_item& it, std::size_t j, std::string_view f) {
    const char* what = int_field(it, j, f, blank_zero_, clean_);
    return what ? bad(what, f) : io_status{};
  }

  io_status read_real(const in_item& it, std::size_t j, std::string_view f, int d) {
    const char* what = real_field(it, j, f, d, scale_, blank_zero_, clean_);
    return what ? bad(what, f) : io_status{};
  }

  io_status read_logical(const in_item& it, std::size_t j, std::string_view f) {
    std::size_t i = 0;
    while (i < f.size() && f[i] == ' ') ++i;
    if (i < f.size() && f[i] == '.') ++i;
    const char c = i < f.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(f[i]))) : ' ';
    if (c != 'T' && c != 'F') return bad("logical", f);
    static_cast<bool*>(it.data)[j] = c == 'T';
    return {};
  }

  io_status read_text(const in_item& it, std::size_t j, int w) {
    text_field(it, j, rec_, pos_, w);
    return {};
  }

  io_status data(const fnode& n) {
    const in_item& it = cur_.item();
    const std::size_t j = cur_.element();
    io_status s;
    switch (n.o) {
      case op::A:
        if (it.type != item_type::str) return mismatch("A");
        s = read_text(it, j, n.w);
        break;
      case op::I:
        if (!is_int(it.type)) return mismatch("I");
        s = read_int(it, j, value_field(static_cast<std::size_t>(n.w)));
        break;
      case op::F:
      case op::E:
      case op::EN:
      case op::ES:
      case op::D:
        if (!is_real(it.type)) return mismatch("F/E/D");
        s = read_real(it, j, value_field(static_cast<std::size_t>(n.w)), n.d);
        break;
      case op::G:
        if (it.type == item_type::str) s = read_text(it, j, n.w);
        else if (is_int(it.type)) s = read_int(it, j, value_field(static_cast<std::size_t>(n.w)));
        else if (it.type == item_type::logical) s = read_logical(it, j, value_field(static_cast<std::size_t>(n.w)));
        else s = read_real(it, j, value_field(static_cast<std::size_t>(n.w)), n.d < 0 ? 0 : n.d);
        break;
      case op::L:
        if (it.type != item_type::logical) return mismatch("L");
        s = read_logical(it, j, value_field(static_cast<std::size_t>(n.w)));
        break;
      default: break;
    }
    if (!s) return s;
    cur_.advance();
    return {};
  }

  io_status act(const fnode& n) {
    if (is_data(n.o)) return data(n);
    switch (n.o) {
      case op::X:
      case op::TR: pos_ += static_cast<std::size_t>(n.arg); break;
      case op::T: pos_ = static_cast<std::size_t>(n.arg - 1); break;
      case op::TL: pos_ = pos_ > static_cast<std::size_t>(n.arg) ? pos_ - static_cast<std::size_t>(n.arg) : 0; break;
      case op::slash:
        for (int r = 0; r < n.rep; ++r) {
          io_status s = next_record();
          if (!s) return s;
        }
        break;
      case op::P: scale_ = n.arg; break;
      case op::BN: blank_zero_ = false; break;
      case op::BZ: blank_zero_ = true; break;
      case op::literal: return make_status(iostat_bad_format, "literal text in an input format");
      default: break;  // S, SP, SS, $: output only
    }
    return {};
  }
};

io_status run_read(const format& fmt, std::span<const in_item> items, source& src, blank_mode blank) {
  if (!fmt.ok()) return fmt.status();
  reader r(*fmt.get(), items, src, blank);
  return r.run();
}

// ---- list-directed input -----------------------------------------------------------------

class list_reader {
 public:
  list_reader(std::span<const in_item> items, source& src) : cur_(items), src_(src) {}

  io_status run() {
    io_status s = src_.next(rec_);
    if (!s) return s;
    while (cur_.left()) {
      if (repeat_left_ == 0) {
        s = next_token();
        if (!s) return s;
        if (slash_) return {};
      }
      --repeat_left_;
      if (!null_) {
        s = assign();
        if (!s) return s;
      }
      cur_.advance();
    }
    return {};
  }

 private:
  item_cursor<in_item> cur_;
  source& src_;
  std::string_view rec_;
  std::size_t pos_ = 0;
  std::string tok_;     // the value text (quotes removed for texts)
  bool quoted_ = false;
  bool null_ = false;
  bool slash_ = false;
  // The last value (or r*) ended without its comma: the first comma met
  // after blanks and record ends is still its separator, not a null value.
  bool open_separator_ = false;
  long repeat_left_ = 0;

  // Larger repeat counts are an error, as in a Fortran run time.
  static constexpr std::int64_t max_repeat = 200000000;

  static bool is_blank(char c) { return c == ' ' || c == '\t'; }
  static bool is_sep(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

  io_status next_record() {
    pos_ = 0;
    return src_.next(rec_);
  }

  // Skips blanks and line ends; false at end of file (status in s).
  bool skip_space(io_status& s) {
    for (;;) {
      while (pos_ < rec_.size() && is_blank(rec_[pos_])) ++pos_;
      if (pos_ < rec_.size()) return true;
      s = next_record();
      if (!s) return false;
    }
  }

  // After a value: blanks, then at most one comma. A record end counts as a
  // blank, so a comma that opens one of the next records may still follow.
  void eat_separator() {
    while (pos_ < rec_.size() && is_blank(rec_[pos_])) ++pos_;
    open_separator_ = true;
    if (pos_ < rec_.size() && rec_[pos_] == ',') {
      ++pos_;
      open_separator_ = false;
    }
  }

  io_status next_token() {
    io_status s;
    null_ = false;
    quoted_ = false;
    tok_.clear();
    if (!skip_space(s)) return s;
    char c = rec_[pos_];
    if (c == ',' && open_separator_) {
      ++pos_;
      open_separator_ = false;
      if (!skip_space(s)) return s;
      c = rec_[pos_];
    }
    if (c == ',') {
      ++pos_;
      null_ = true;
      repeat_left_ = 1;
      return {};
    }
    if (c == '/') {
      slash_ = true;
      return {};
    }
    // r* or r*value
    std::size_t q = pos_;
    while (q < rec_.size() && is_digit(rec_[q])) ++q;
    repeat_left_ = 1;
    if (q > pos_ && q < rec_.size() && rec_[q] == '*') {
      std::int64_t r = 0;
      if (!scan_int(rec_.substr(pos_, q - pos_), r) || r <= 0 || r > max_repeat)
        return make_status(iostat_bad_value, "bad repeat count \"" + std::string(rec_.substr(pos_, q - pos_)) +
                                                 "\" for item " + std::to_string(cur_.ordinal()) +
                                                 " of list input");
      repeat_left_ = r;
      pos_ = q + 1;
      if (pos_ >= rec_.size() || is_sep(rec_[pos_])) {
        null_ = true;
        eat_separator();
        return {};
      }
      c = rec_[pos_];
    }
    if (c == '\'' || c == '"') {
      quoted_ = true;
      ++pos_;
      for (;;) {
        if (pos_ >= rec_.size()) {
          // a quoted text goes on in the next record; the end of the file
          // closes it
          s = next_record();
          if (s.end()) break;
          if (!s) return s;
          continue;
        }
        const char ch = rec_[pos_++];
        if (ch == c) {
          if (pos_ < rec_.size() && rec_[pos_] == c) {
            tok_ += c;
            ++pos_;
            continue;
          }
          break;
        }
        tok_ += ch;
      }
    } else {
      const std::size_t b = pos_;
      while (pos_ < rec_.size() && !is_sep(rec_[pos_])) ++pos_;
      tok_.assign(rec_.substr(b, pos_ - b));
    }
    eat_separator();
    return {};
  }

  io_status bad(const char* what) {
    return make_status(iostat_bad_value, std::string("bad ") + what + " \"" + tok_ + "\" for item " +
                                             std::to_string(cur_.ordinal()) + " of list input");
  }

  io_status assign() {
    const in_item& it = cur_.item();
    const std::size_t j = cur_.element();
    if (it.type == item_type::str) {
      store_text(it, j, tok_);
      return {};
    }
    if (quoted_) return bad("value (a quoted text)");
    if (is_int(it.type)) {
      std::int64_t v = 0;
      if (tok_.empty() || tok_ == "+" || tok_ == "-" || !scan_int(tok_, v)) return bad("integer");
      if (!store_int(it, j, v)) return bad("integer (out of range)");
      return {};
    }
    if (is_real(it.type)) {
      bool ok = list_real_text(tok_);
      if (ok) {
        if (it.type == item_type::f32) ok = scan_real<float>(tok_, 0, 0, static_cast<float*>(it.data)[j]);
        else ok = scan_real<double>(tok_, 0, 0, static_cast<double*>(it.data)[j]);
      }
      return ok ? io_status{} : bad("real number");
    }
    if (it.type == item_type::logical) {
      std::size_t i = tok_.size() > 1 && tok_[0] == '.' ? 1 : 0;
      const char c = i < tok_.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(tok_[i]))) : ' ';
      if (c != 'T' && c != 'F') return bad("logical");
      static_cast<bool*>(it.data)[j] = c == 'T';
      return {};
    }
    return bad("item type");
  }
};

}  // namespace

io_status read_items(int unit, const format& fmt, std::span<const in_item> items, blank_mode blank) {
  if (!is_open(unit)) return make_status(iostat_not_open, "unit " + std::to_string(unit) + " is not connected");
  unit_source src(unit);
  return run_read(fmt, items, src, blank);
}
io_status read_items(int unit, std::string_view fmt, std::span<const in_item> items, blank_mode blank) {
  return read_items(unit, format(fmt), items, blank);
}
io_status read_internal_items(std::string_view record, const format& fmt, std::span<const in_item> items,
                              blank_mode blank) {
  one_record_source src(record);
  return run_read(fmt, items, src, blank);
}
io_status read_internal_items(std::string_view record, std::string_view fmt, std::span<const in_item> items,
                              blank_mode blank) {
  return read_internal_items(record, format(fmt), items, blank);
}
bool read_columns(std::string_view record, std::span<const column_field> fields, std::span<const in_item> items) {
  std::string buf;
  std::size_t pos = 0, k = 0;
  for (const in_item& it : items) {
    for (std::size_t j = 0; j < it.count; ++j) {
      if (k == fields.size()) return false;  // the format would start again on the next record
      const column_field& c = fields[k++];
      pos += static_cast<std::size_t>(c.skip);
      switch (c.kind) {
        case column_field::integer:
          if (!is_int(it.type) || int_field(it, j, field_at(record, pos, static_cast<std::size_t>(c.width)), false, buf))
            return false;
          break;
        case column_field::real: {
          if (!is_real(it.type)) return false;
          const std::string_view f = field_at(record, pos, static_cast<std::size_t>(c.width));
          const bool plain = it.type == item_type::f32
                                 ? plain_real_field(f, c.decimals, static_cast<float*>(it.data)[j])
                                 : plain_real_field(f, c.decimals, static_cast<double*>(it.data)[j]);
          if (!plain && real_field(it, j, f, c.decimals, 0, false, buf)) return false;
          break;
        }
        case column_field::text:
          if (it.type != item_type::str) return false;
          text_field(it, j, record, pos, c.width);
          break;
        default: return false;
      }
    }
  }
  return true;
}

io_status read_records_items(std::span<const std::string> records, const format& fmt, std::span<const in_item> items,
                             blank_mode blank) {
  records_source src(records);
  return run_read(fmt, items, src, blank);
}
io_status read_records_items(std::span<const std::string> records, std::string_view fmt,
                             std::span<const in_item> items, blank_mode blank) {
  return read_records_items(records, format(fmt), items, blank);
}

io_status read_list_items(int unit, std::span<const in_item> items) {
  if (!is_open(unit)) return make_status(iostat_not_open, "unit " + std::to_string(unit) + " is not connected");
  unit_source src(unit);
  list_reader r(items, src);
  return r.run();
}

io_status read_list_str_items(std::string_view text, std::span<const in_item> items) {
  text_source src(text);
  list_reader r(items, src);
  return r.run();
}

}  // namespace fortio
