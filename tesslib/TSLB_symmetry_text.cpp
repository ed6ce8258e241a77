// crystallographic_symmetry: operator texts (x,y,z forms), magnetic operator
// texts, symmetry codes and products of operator texts.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "TSLB_symmetry_support.h"

namespace crystallographic_symmetry {

namespace {

// Sign of the last translation digit read by read_xsym; kept between fields
// and calls (a field without translation digits has a zero translation).
int translation_sign = 1;

constexpr std::string_view digits = "1234567890";

std::string invalid_character(char c) {
  return std::string(" Invalid character... ") + c + " in Sym. Op.";
}

// The texts of operators already written, by the bytes of the operator: the
// same few hundred operators recur in group after group (every group built
// writes its operators and its Wyckoff orbits). Per thread; emptied when it
// passes a bound, so that unusual inputs cannot make it grow without end.
//
// An operator whose matrix elements are whole numbers within -8..7 (held as
// such: a real element is taken only when its bytes are those of that whole
// number) is held under three words, its matrix in four bits an element and
// the bytes of its translation, in a table of open addressing whose slots of
// one cache line hold the text too (a text too long for its slot is kept
// aside); any other operator under all its bytes in a map. The texts are
// valid until the next call.
template <class Rot>
class operator_texts_made {
 public:
  // The text of (rot, tr, flag), made by make() on first use.
  template <class Make>
  std::string_view get(const Rot& rot, const rvec3& tr, bool flag, Make make) {
    std::uint64_t code = 0;
    if (!matrix_code(rot, code)) return get_by_bytes(rot, tr, flag, make);
    return get_by_code(code, tr, flag, make);
  }
  // The same for a matrix of whole numbers within -8..7 given by its code.
  template <class Make>
  std::string_view get_by_code(std::uint64_t code, const rvec3& tr, bool flag, Make make) {
    const packed k{code | (flag ? std::uint64_t{1} << 36 : 0) | used_bit,
                   std::uint64_t{std::bit_cast<std::uint32_t>(tr[0])} |
                       std::uint64_t{std::bit_cast<std::uint32_t>(tr[1])} << 32,
                   std::bit_cast<std::uint32_t>(tr[2])};
    if (slots_.empty()) grow();
    std::size_t h = slot_of(k);
    for (; slots_[h].k.w0 != 0; h = (h + 1) & (slots_.size() - 1))
      if (slots_[h].k == k) return text_of(slots_[h]);
    if (count_ >= max_count) {
      clear();
      h = slot_of(k);
    } else if (2 * (count_ + 1) > slots_.size()) {
      grow();
      h = slot_of(k);
      while (slots_[h].k.w0 != 0) h = (h + 1) & (slots_.size() - 1);
    }
    slot& s = slots_[h];
    s.k = k;
    const std::string text = make();
    if (text.size() <= inline_length) {
      s.length = static_cast<std::uint8_t>(text.size());
      s.text.fill(' ');
      std::memcpy(s.text.data(), text.data(), text.size());
    } else {
      s.length = kept_aside;
      long_texts_[k] = text;
    }
    ++count_;
    return text_of(s);
  }

  // The text of the code's operator (get_by_code) as a text of 40: cut at
  // 40 characters or blank-padded to them.
  template <class Make>
  void get_by_code(std::uint64_t code, const rvec3& tr, bool flag, Make make, text40& out) {
    const std::string_view text = get_by_code(code, tr, flag, make);
    if (text.size() <= inline_length) {
      // The slot's characters past the text are blanks.
      out.assign(std::string_view(text.data(), inline_length));
      out.resize(40, ' ');
    } else {
      out.assign(text);
      out.resize(40, ' ');
    }
  }

  // The code of a matrix of whole numbers within -8..7 (four bits an
  // element, row by row); false for any other.
  static bool matrix_code(const imat3& r, std::uint64_t& code) {
    // Each element plus 8, as an unsigned number: within 0..15 exactly for
    // -8..7.
    const auto u = [&](std::size_t i, std::size_t j) { return static_cast<std::uint32_t>(r[i][j]) + 8u; };
    const std::uint32_t u00 = u(0, 0), u01 = u(0, 1), u02 = u(0, 2), u10 = u(1, 0), u11 = u(1, 1),
                        u12 = u(1, 2), u20 = u(2, 0), u21 = u(2, 1), u22 = u(2, 2);
    if (((u00 | u01 | u02 | u10 | u11 | u12 | u20 | u21 | u22) & ~15u) != 0) return false;
    code = std::uint64_t{u00} << 32 | std::uint64_t{u01} << 28 | std::uint64_t{u02} << 24 |
           std::uint64_t{u10} << 20 | std::uint64_t{u11} << 16 | std::uint64_t{u12} << 12 |
           std::uint64_t{u20} << 8 | std::uint64_t{u21} << 4 | std::uint64_t{u22};
    return true;
  }

 private:
  static constexpr std::uint64_t used_bit = std::uint64_t{1} << 63;
  static constexpr std::size_t max_count = std::size_t{1} << 14;
  struct packed {
    std::uint64_t w0 = 0, w1 = 0, w2 = 0;  // w0 == 0: an empty slot
    bool operator==(const packed&) const = default;
  };
  static constexpr std::size_t inline_length = 39;
  static constexpr std::uint8_t kept_aside = 255;
  struct alignas(64) slot {
    packed k;
    std::uint8_t length = 0;
    std::array<char, inline_length> text;
  };
  static_assert(sizeof(slot) == 64);
  struct packed_hash {
    std::size_t operator()(const packed& k) const noexcept {
      return static_cast<std::size_t>(k.w0 ^ (k.w1 * 0x9e3779b97f4a7c15ull) ^ (k.w2 * 0xc2b2ae3d27d4eb4full));
    }
  };
  std::string_view text_of(const slot& s) const {
    if (s.length == kept_aside) return long_texts_.at(s.k);
    return std::string_view(s.text.data(), s.length);
  }
  static bool matrix_code(const rmat3& r, std::uint64_t& code) {
    for (const auto& row : r)
      for (const float v : row) {
        if (!(v >= -8.0f && v <= 7.0f)) return false;
        const int e = static_cast<int>(v);
        if (std::bit_cast<std::uint32_t>(static_cast<float>(e)) != std::bit_cast<std::uint32_t>(v)) return false;
        code = (code << 4) | static_cast<std::uint64_t>(e + 8);
      }
    return true;
  }
  std::size_t slot_of(const packed& k) const {
    const std::uint64_t h = (k.w0 * 0x9e3779b97f4a7c15ull) ^ (k.w1 * 0xc2b2ae3d27d4eb4full) ^
                            (k.w2 * 0x165667b19e3779f9ull);
    return static_cast<std::size_t>((h ^ (h >> 29)) * 0xbf58476d1ce4e5b9ull >> 40) & (slots_.size() - 1);
  }
  void grow() {
    std::vector<slot> old(slots_.empty() ? 64 : 2 * slots_.size());
    old.swap(slots_);
    for (const slot& s : old) {
      if (s.k.w0 == 0) continue;
      std::size_t h = slot_of(s.k);
      while (slots_[h].k.w0 != 0) h = (h + 1) & (slots_.size() - 1);
      slots_[h] = s;
    }
  }
  void clear() {
    for (slot& s : slots_) s.k = packed{};
    long_texts_.clear();
    count_ = 0;
  }
  template <class Make>
  std::string_view get_by_bytes(const Rot& rot, const rvec3& tr, bool flag, Make make) {
    key k{};
    std::memcpy(k.bytes.data(), &rot, sizeof rot);
    std::memcpy(k.bytes.data() + sizeof rot, &tr, sizeof tr);
    k.bytes.back() = flag ? 1 : 0;
    if (const auto it = made_.find(k); it != made_.end()) return it->second;
    if (made_.size() >= max_count) made_.clear();
    return made_.emplace(k, make()).first->second;
  }
  struct key {
    std::array<char, sizeof(Rot) + sizeof(rvec3) + 1> bytes;
    bool operator==(const key&) const = default;
  };
  struct key_hash {
    std::size_t operator()(const key& k) const noexcept {
      return std::hash<std::string_view>{}(std::string_view(k.bytes.data(), k.bytes.size()));
    }
  };
  std::vector<slot> slots_;
  std::unordered_map<packed, std::string, packed_hash> long_texts_;
  std::size_t count_ = 0;
  std::unordered_map<key, std::string, key_hash> made_;
};

}  // namespace

bool is_xyz(char c) {
  return c == 'x' || c == 'X' || c == 'y' || c == 'Y' || c == 'z' || c == 'Z';
}

void read_xsym(std::string_view text, int istart, imat3& rot, rvec3* tr) {
  init_err_symm();
  const int n = detail::len_trim(text);
  if (tr) *tr = rvec3{};
  rot = imat3{};
  int p = std::max(istart, 1);
  auto at = [&](int j) { return j >= 1 && j <= n ? text[static_cast<std::size_t>(j - 1)] : ' '; };
  for (int g = 0; g < 3; ++g) {
    int c = 1, s = 1, k = 0;
    long q = 0;
    double r = 0.0;
    bool divide = false, decimal = false, something = false;
    bool numerator = false;  // digits of the translation before its '/'
    int separator = 0;
    // A translation that is no number is no operator: "1/0", "1/", "/2",
    // "1//2", "0.5.5" (they read as some other translation before).
    auto malformed = [&] {
      detail::set_error(" Malformed translation in field " + std::to_string(g + 1) + " of Sym. Op.: " +
                        std::string(detail::trim_view(text)));
    };
    for (int j = p; j <= n; ++j) {
      const char ch = at(j);
      if (ch == ' ') continue;
      if (ch == ',' || ch == '*') {
        separator = j;
        break;
      }
      something = true;
      switch (ch) {
        case 'x': case 'X': rot[g][0] = c * s; c = 1; s = 1; continue;
        case 'y': case 'Y': rot[g][1] = c * s; c = 1; s = 1; continue;
        case 'z': case 'Z': rot[g][2] = c * s; c = 1; s = 1; continue;
        case '+': s = 1; continue;
        case '-': s = -1; continue;
        case '/':
          if (divide || !numerator) return malformed();
          divide = true;
          continue;
        case '.':
          if (decimal || divide) return malformed();
          decimal = true;
          continue;
        default: break;
      }
      const auto pos = digits.find(ch);
      if (pos == std::string_view::npos) {
        detail::set_error(invalid_character(ch));
        return;
      }
      const int d = static_cast<int>((pos + 1) % 10);
      if (is_xyz(at(j + 1))) {
        c = d;  // coefficient of the letter that follows
        continue;
      }
      translation_sign = s;
      if (!divide) numerator = true;
      if (divide) {
        if (q < 100000000L) q = q * 10 + d;
      } else if (decimal) {
        ++k;
        r += d / std::pow(10.0, k);
      } else {
        r = r * 10.0 + d;
      }
    }
    if (separator > 0) p = separator + 1;
    if (divide && q == 0) return malformed();
    if (q > 0) r /= static_cast<double>(q);
    r *= translation_sign;
    if (tr) (*tr)[static_cast<std::size_t>(g)] = static_cast<float>(r);
    if (!something) {
      detail::set_error(" Blank operator field ");
      return;
    }
  }
  if (detail::determ_a_i(rot) == 0)
    detail::set_error(" The above operator is wrong: " + std::string(text));
}

// The matrices and translations read from texts, by the text and the sign
// read_xsym starts from (kept between its calls), with the sign it leaves:
// the same few hundred Wyckoff representatives are read for group after
// group. Emptied when it passes a bound.
void detail::read_xsym_kept(std::string_view text, imat3& rot, rvec3& tr) {
  struct read { imat3 rot; rvec3 tr; int sign_after; };
  static std::unordered_map<std::string, read> made;
  static std::string key;
  key.assign(1, translation_sign < 0 ? '-' : '+');
  key.append(text);
  if (const auto it = made.find(key); it != made.end()) {
    rot = it->second.rot;
    tr = it->second.tr;
    translation_sign = it->second.sign_after;
    init_err_symm();
    return;
  }
  read_xsym(text, 1, rot, &tr);
  init_err_symm();
  if (made.size() >= 4096) made.clear();
  made.emplace(key, read{rot, tr, translation_sign});
}

namespace {

// The two-digit fraction text of a translation. Those within 1e-6 of a
// multiple of 1/24 (every translation of a table group) are written once
// and kept: the search over numerators and denominators gives the same
// text for any value that close, since fractions with denominators up to 24
// lie 1/552 apart.
std::string translation_text(float t) {
  static std::array<std::string, 97> known;  // k/24, k = -48..48
  static std::array<bool, 97> ready{};
  const double k24 = static_cast<double>(t) * 24.0;
  const double k = std::round(k24);
  const bool cached = std::fabs(k24 - k) < 2.4e-5 && std::fabs(k) <= 48.0;
  // The slot only of a value in the table: far translations leave the ints.
  const auto slot = cached ? static_cast<std::size_t>(static_cast<int>(k) + 48) : std::size_t{0};
  if (cached && ready[slot]) return known[slot];
  std::string f(6, ' ');
  detail::get_fraction_2dig(cached ? static_cast<float>(k / 24.0) : t, f);
  std::string text(detail::trim_view(f));
  if (cached) {
    known[slot] = text;
    ready[slot] = true;
  }
  return text;
}

}  // namespace

void get_symsymbi(const imat3& rot, const rvec3& tr, std::string& text) {
  detail::put_text(text, detail::symsymbi_natural(rot, tr));
}

std::string_view detail::symsymbi_natural(const imat3& rot, const rvec3& tr) {
  thread_local operator_texts_made<imat3> made;
  return made.get(rot, tr, false, [&] {
  static constexpr char letter[3] = {'x', 'y', 'z'};
  std::string out;
  for (int i = 0; i < 3; ++i) {
    std::string row;
    for (int j = 0; j < 3; ++j) {
      const int k = rot[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      if (k == 0) continue;
      std::string sign;
      if (k == 1)
        sign = "+";
      else if (k == -1)
        sign = "-";
      else if (k >= 2)
        sign = std::string("+") + (k >= 10 ? std::string("*") : std::to_string(k));
      else
        sign = k <= -10 ? std::string("**") : std::to_string(k);
      if (j == 0 && sign[0] == '+') sign.erase(0, 1);
      row += sign;
      row += letter[j];
    }
    const float t = tr[static_cast<std::size_t>(i)];
    if (std::fabs(t) > 0.0002f) row += translation_text(t);
    if (!row.empty() && row[0] == '+') row.erase(0, 1);
    out += row;
    if (i < 2) out += ',';
  }
  return std::string(detail::trim_view(string_utilities::pack_string(out)));
  });
}

void get_symsymbr(const rmat3& rot, const rvec3& tr, std::string& text) {
  detail::symsymbr_text(rot, tr, text, false);
}

void detail::symsymbr_text(const rmat3& rot, const rvec3& tr, std::string& text, bool two_digits) {
  detail::put_text(text, symsymbr_natural(rot, tr, two_digits));
}

namespace {

operator_texts_made<rmat3>& real_texts_made() {
  thread_local operator_texts_made<rmat3> made;
  return made;
}

std::string make_symsymbr(const rmat3& rot, const rvec3& tr, bool two_digits);

rmat3 as_real(const imat3& rot) {
  rmat3 r;
  for (std::size_t a = 0; a < 3; ++a)
    for (std::size_t b = 0; b < 3; ++b) r[a][b] = static_cast<float>(rot[a][b]);
  return r;
}

}  // namespace

std::string_view detail::symsymbr_natural(const rmat3& rot, const rvec3& tr, bool two_digits) {
  return real_texts_made().get(rot, tr, two_digits, [&] { return make_symsymbr(rot, tr, two_digits); });
}

std::string_view detail::symsymbr_natural(const imat3& rot, const rvec3& tr, bool two_digits) {
  std::uint64_t code = 0;
  // Whole numbers within -8..7 as reals are looked up under the same code.
  if (!operator_texts_made<imat3>::matrix_code(rot, code)) return symsymbr_natural(as_real(rot), tr, two_digits);
  return real_texts_made().get_by_code(code, tr, two_digits,
                                       [&] { return make_symsymbr(as_real(rot), tr, two_digits); });
}

void detail::symsymbr_text40(const imat3& rot, const rvec3& tr, bool two_digits, text40& out) {
  std::uint64_t code = 0;
  if (!operator_texts_made<imat3>::matrix_code(rot, code)) {
    out.assign(symsymbr_natural(as_real(rot), tr, two_digits));
    out.resize(40, ' ');
    return;
  }
  real_texts_made().get_by_code(code, tr, two_digits, [&] { return make_symsymbr(as_real(rot), tr, two_digits); },
                                out);
}

namespace {

std::string make_symsymbr(const rmat3& rot, const rvec3& tr, bool two_digits) {
  // Two-digit fractions of multiples of 1/24 come from the kept texts.
  const auto fraction = [two_digits](float v, std::string& f) {
    if (two_digits)
      f = translation_text(v);
    else
      detail::get_fraction_1dig(v, f);
  };
  static constexpr char letter[3] = {'x', 'y', 'z'};
  std::string out;
  for (int i = 0; i < 3; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    bool first = true;
    float sum = 0.0f;
    for (int j = 0; j < 3; ++j) {
      const float a = rot[ii][static_cast<std::size_t>(j)];
      sum += std::fabs(a);
      if (!(std::fabs(a) > 0.0f)) continue;
      std::string f(12, ' ');
      fraction(a, f);
      f = std::string(detail::trim_view(detail::adjustl(f)));
      if (std::fabs(std::fabs(a) - 1.0f) <= 0.0002f) {
        if (f == "-1")
          f = "-";
        else if (f == "+1")
          f = first ? "" : "+";
      } else if (first && !f.empty() && f[0] == '+') {
        f.erase(0, 1);
      }
      const auto slash = f.find('/');
      if (slash == std::string::npos)
        f += letter[j];
      else if (slash > 0 && f[slash - 1] == '1' &&
               (slash == 1 || f[slash - 2] < '0' || f[slash - 2] > '9'))
        f[slash - 1] = letter[j];
      else
        f.insert(slash, 1, letter[j]);
      out += f;
      first = false;
    }
    const float t = tr[ii];
    if (std::fabs(t) > 0.0002f || first) {
      std::string f(12, ' ');
      fraction(t, f);
      f = std::string(detail::trim_view(detail::adjustl(f)));
      if (sum <= 0.0006f && !f.empty() && f[0] == '+') f.erase(0, 1);
      out += f;
    }
    if (i < 2) out += ", ";
  }
  return std::string(detail::trim_view(string_utilities::pack_string(out)));
}

}  // namespace

namespace detail {

void decode_msymm(std::string_view work, int first, std::string_view text, imat3& rot, int& phase) {
  init_err_symm();
  const auto last_comma = work.rfind(',');
  const int L = last_comma == std::string::npos ? 0 : static_cast<int>(last_comma) + 1;
  phase = 0;
  if (!detail::read_free_int(work.substr(static_cast<std::size_t>(L)), phase)) phase = 0;
  rot = imat3{};
  int p = first;
  for (int g = 0; g < 3; ++g) {
    int s = 1;
    bool something = false;
    int separator = 0;
    for (int j = p; j <= L - 1; ++j) {
      const char ch = work[static_cast<std::size_t>(j - 1)];
      if (ch == ' ') continue;
      if (ch == ',' || ch == '*') {
        separator = j;
        break;
      }
      something = true;
      switch (ch) {
        case 'u': case 'U': rot[g][0] = s; s = 1; break;
        case 'v': case 'V': rot[g][1] = s; s = 1; break;
        case 'w': case 'W': rot[g][2] = s; s = 1; break;
        case '+': s = 1; break;
        case '-': s = -1; break;
        default: detail::set_error(invalid_character(ch)); return;
      }
    }
    if (separator > 0) p = separator + 1;
    if (!something) {
      detail::set_error(" Blank operator field " + std::string(text));
      return;
    }
  }
  if (detail::determ_a_i(rot) == 0)
    detail::set_error(" The above operator is wrong " + std::string(text));
}

}  // namespace detail

void write_symtrans_code(int n, const rvec3& tr, std::string& code) {
  detail::put_text(code, "");
  if (n <= 0) return;
  std::string out = "_" + (n >= 1000 ? std::string("***") : std::to_string(n));
  std::array<int, 3> d{};
  bool shifted = false;
  for (int i = 0; i < 3; ++i) {
    d[static_cast<std::size_t>(i)] = detail::nint(tr[static_cast<std::size_t>(i)]) + 5;
    if (d[static_cast<std::size_t>(i)] != 5) shifted = true;
  }
  if (shifted) {
    out += '.';
    for (int v : d) out += (v >= 0 && v <= 9) ? static_cast<char>('0' + v) : '*';
  } else if (out == "_1") {
    out.clear();
  }
  detail::put_text(code, out);
}

void read_symtrans_code(std::string_view code, int& n, rvec3& tr) {
  n = 1;
  tr = rvec3{};
  if (detail::len_trim(code) == 0) return;
  const std::string w = detail::fixlen(detail::adjustl(code), 8);
  const auto under = w.find('_');
  const std::size_t i = under == std::string::npos ? 0 : under + 1;
  const auto dot = w.find('.');
  const std::size_t j = dot == std::string::npos ? static_cast<std::size_t>(detail::len_trim(w)) : dot;
  int value = 1;
  if (j < i || !detail::read_free_int(std::string_view(w).substr(i, j - i), value)) {
    detail::set_error(" Invalid symmetry code: " + std::string(code));
    return;
  }
  n = value;
  if (dot != std::string::npos) {
    int m = 0;
    if (!detail::read_free_int(std::string_view(w).substr(dot + 1), m)) {
      detail::set_error(" Invalid symmetry code: " + std::string(code));
      return;
    }
    tr = rvec3{static_cast<float>(m / 100 - 5), static_cast<float>((m % 100) / 10 - 5),
               static_cast<float>(m % 10 - 5)};
  }
}

void sym_prod_st(std::string_view text1, std::string_view text2, std::string& text3,
                 std::optional<bool> reduce) {
  imat3 r1{}, r2{};
  rvec3 t1{}, t2{};
  read_xsym(text1, 1, r1, &t1);
  read_xsym(text2, 1, r2, &t2);
  const imat3 r = detail::matmul(r1, r2);
  rvec3 t = detail::matvec(r1, t2);
  for (int i = 0; i < 3; ++i) t[static_cast<std::size_t>(i)] += t1[static_cast<std::size_t>(i)];
  if (!reduce || *reduce) t = detail::modulo_lat(t);
  get_symsymbi(r, t, text3);
}

}  // namespace crystallographic_symmetry
