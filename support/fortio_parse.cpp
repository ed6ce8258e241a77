// Parsing of format texts, and the cache of parsed formats.
#include <cctype>
#include <mutex>
#include <unordered_map>

#include "fortio_format_impl.h"

namespace fortio {
namespace {

// A '(' met with this many groups already open inside the outer parentheses is refused: 64 nested
// groups pass, the 65th fails.
constexpr int max_depth = 64;

// Edit descriptors are letters of the basic character set, whatever the locale.
constexpr int upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// Recursive descent over one text: run starts list, list calls item, and item calls list again for
// a group. The result is a flat node list in text order, not a tree. t_ only views the text, which
// must outlive run, and i_ is not set back, so one object serves one run.
class parser {
 public:
  explicit parser(std::string_view t) : t_(t) {}

  std::shared_ptr<parsed_format> run(std::string& err) {
    auto f = std::make_shared<parsed_format>();
    f_ = f.get();
    f_->nodes.reserve(t_.size() / 2 + 2);  // most formats: one step of growth at most
    skip_blanks();
    if (!eat('(')) return fail(err, "format must begin with '('");
    if (!list(0)) return fail(err, err_);
    f_->nodes.push_back(fnode{op::end});
    // Reversion resumes at the last top-level group, or at the start.
    int depth = 0;
    f_->reversion = 0;
    for (std::size_t i = 0; i < f_->nodes.size(); ++i) {
      const fnode& n = f_->nodes[i];
      if (n.o == op::group_begin) {
        // The outer parentheses make no node, so depth 0 is the top level, and a later group there
        // overwrites an earlier one. (I5,2(F8.3),3X) gives the nodes I, group begin, F, group end,
        // X, end, and reversion 1.
        if (depth == 0) f_->reversion = static_cast<int>(i);
        ++depth;
      } else if (n.o == op::group_end) {
        --depth;
      }
    }
    // (I5,(3X)) does not set the flag: I5 stands before the part that reversion repeats, and that
    // part takes no item.
    for (std::size_t i = static_cast<std::size_t>(f_->reversion); i < f_->nodes.size(); ++i)
      if (is_data(f_->nodes[i].o)) f_->reversion_has_data = true;
    expand_first_pass(*f_);
    return f;
  }

 private:
  std::string_view t_;
  std::size_t i_ = 0;
  parsed_format* f_ = nullptr;
  std::string err_;

  std::shared_ptr<parsed_format> fail(std::string& err, const std::string& why) {
    err = why + " in format " + std::string(t_);
    return nullptr;
  }
  // Returns false so that callers can leave with its result. The position is where scanning
  // stopped, counted from 1: (F8) gives "'.' expected at position 4", the closing parenthesis.
  bool error(const std::string& why) {
    err_ = why + " at position " + std::to_string(i_ + 1);
    return false;
  }
  void skip_blanks() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
  }
  // Moves i_ past blanks, so after a result other than -1, t_[i_] is that character in its own
  // case; number and item index t_ on the strength of this.
  int peek() {
    skip_blanks();
    return i_ < t_.size() ? upper(static_cast<unsigned char>(t_[i_])) : -1;
  }
  bool eat(char c) {
    if (peek() == upper(static_cast<unsigned char>(c))) {
      ++i_;
      return true;
    }
    return false;
  }
  bool digit_next() {
    const int c = peek();
    return c >= '0' && c <= '9';
  }
  // An unsigned number (blanks inside are not significant); -1 when absent.
  int number() {
    if (!digit_next()) return -1;
    long v = 0;
    // digit_next steps over blanks, so a blank does not part two numbers: I5 3X reads as I53 and
    // X.
    while (digit_next()) {
      v = v * 10 + (t_[i_] - '0');
      // The cap holds v * 10 + 9 to 1000000009, which fits a 32-bit long; longer numbers read as
      // 100000000.
      if (v > 100000000) v = 100000000;
      ++i_;
    }
    return static_cast<int>(v);
  }
  void push(fnode n) { f_->nodes.push_back(n); }

  // Reads t_ directly rather than through peek, because blanks and lower case count inside quotes.
  // 'it''s' appends it's to lits, with len 4.
  bool literal(char q) {
    ++i_;  // opening quote
    std::string s;
    for (;;) {
      if (i_ >= t_.size()) return error("unterminated literal");
      const char c = t_[i_++];
      if (c == q) {
        if (i_ < t_.size() && t_[i_] == q) {
          s += q;
          ++i_;
          continue;
        }
        break;
      }
      s += c;
    }
    fnode n{op::literal};
    n.arg = static_cast<int>(f_->lits.size());
    n.len = static_cast<int>(s.size());
    f_->lits += s;
    push(n);
    return true;
  }

  // Width, then optionally .d and Ee.
  bool widths(fnode& n, bool need_w, bool need_d, bool allow_e) {
    n.w = number();
    if (n.w < 0 && need_w) return error("width expected");
    if (eat('.')) {
      n.d = number();
      if (n.d < 0) return error("digits expected after '.'");
    } else if (need_d && n.w >= 0) {
      return error("'.' expected");
    }
    // F passes allow_e as false, so F8.3E12.4 is two descriptors, whereas E12.4E10.2 takes 10 as
    // the exponent digits and then fails on the point left over.
    if (allow_e && n.d >= 0 && peek() == 'E') {
      // Ee (not the start of a following E descriptor: that would need a comma)
      ++i_;
      n.e = number();
      if (n.e <= 0) return error("exponent digits expected");
    }
    return true;
  }

  // Reads up to and including the ')' that closes this level. Commas are skipped wherever they
  // stand between items, so a doubled one adds nothing.
  bool list(int depth) {
    for (;;) {
      int c = peek();
      if (c < 0) return error("missing ')'");
      if (c == ',') {
        ++i_;
        continue;
      }
      if (c == ')') {
        ++i_;
        return true;
      }
      if (!item(depth)) return false;
    }
  }

  bool item(int depth) {
    int c = peek();
    if (c == '\'' || c == '"') return literal(static_cast<char>(t_[i_]));
    // signed scale factor
    int sign = 0;
    if (c == '+' || c == '-') {
      sign = c == '-' ? -1 : 1;
      ++i_;
      if (!digit_next()) return error("scale factor expected");
    }
    const int r = number();
    c = peek();
    if (c == 'P') {
      ++i_;
      if (r < 0) return error("scale factor expected");
      fnode n{op::P};
      n.arg = sign < 0 ? -r : r;
      push(n);
      return true;
    }
    if (sign != 0) return error("'P' expected");
    // r is -1 when no number was given, which keeps an absent count apart from a written 0. Zero
    // is valid only for P, handled above, and for X.
    if (r == 0 && c != 'X') return error("zero repeat count");
    const int rep = r < 0 ? 1 : r;
    if (c == '(') {
      ++i_;
      // formats may come from data files: bound the nesting (and the recursion)
      if (depth >= max_depth) return error("groups nested too deeply");
      // The index is kept, not a reference, as pushes may move the nodes. Begin and end hold each
      // other's index in arg: (2(I5)) gives begin at 0 with arg 2 and end at 2 with arg 0.
      const std::size_t b = f_->nodes.size();
      fnode g{op::group_begin};
      g.rep = rep;
      push(g);
      if (!list(depth + 1)) return false;
      fnode e{op::group_end};
      e.arg = static_cast<int>(b);
      f_->nodes[b].arg = static_cast<int>(f_->nodes.size());
      push(e);
      return true;
    }
    if (c == 'X') {
      ++i_;
      fnode n{op::X};
      n.arg = r < 0 ? 1 : r;
      push(n);
      return true;
    }
    if (c == 'H') {
      ++i_;
      if (r <= 0) return error("count expected before H");
      if (i_ + static_cast<std::size_t>(r) > t_.size()) return error("H literal runs past the end");
      fnode n{op::literal};
      n.arg = static_cast<int>(f_->lits.size());
      n.len = r;
      f_->lits.append(t_.substr(i_, static_cast<std::size_t>(r)));
      i_ += static_cast<std::size_t>(r);
      push(n);
      return true;
    }
    if (c == '/') {
      ++i_;
      fnode n{op::slash};
      n.rep = rep;
      push(n);
      return true;
    }
    if (r >= 0) {
      // a repeat count must precede a data descriptor
      if (c != 'A' && c != 'I' && c != 'F' && c != 'E' && c != 'D' && c != 'G' && c != 'L')
        return error("edit descriptor expected after repeat count");
    }
    if (c < 0) return error("unexpected end");
    ++i_;
    fnode n{op::A};
    n.rep = rep;
    switch (c) {
      case 'A':
        n.o = op::A;
        n.w = number();
        if (n.w == 0) return error("zero width");
        break;
      case 'I':
        n.o = op::I;
        n.w = number();
        if (n.w < 0) return error("width expected");
        if (eat('.')) {
          n.d = number();
          if (n.d < 0) return error("digits expected after '.'");
          // The minimum digit count is kept in d. I0.5 passes, as width 0 means the minimal width;
          // I3.5 does not.
          if (n.w > 0 && n.d > n.w) return error("minimum digits exceed the field width");
        }
        break;
      case 'F':
        n.o = op::F;
        if (!widths(n, true, true, false)) return false;
        break;
      case 'E': {
        n.o = op::E;
        const int nc = peek();
        if (nc == 'N' || nc == 'S') {
          ++i_;
          n.o = nc == 'N' ? op::EN : op::ES;
        }
        if (!widths(n, true, true, true)) return false;
        if (n.w == 0) return error("zero width");
        break;
      }
      case 'D':
        n.o = op::D;
        if (!widths(n, true, true, false)) return false;
        if (n.w == 0) return error("zero width");
        break;
      case 'G':
        n.o = op::G;
        if (!widths(n, true, true, true)) return false;
        if (n.w == 0) return error("zero width");
        break;
      case 'L':
        n.o = op::L;
        n.w = number();
        if (n.w <= 0) return error("width expected");
        break;
      case 'T': {
        const int nc = peek();
        n.o = op::T;
        if (nc == 'L' || nc == 'R') {
          ++i_;
          n.o = nc == 'L' ? op::TL : op::TR;
        }
        n.arg = number();
        // T counts columns from 1, and the reader turns arg - 1 into an unsigned position, so T0
        // must not get through; TL0 and TR0 merely stay put.
        if (n.arg < 0 || (n.o == op::T && n.arg == 0)) return error("position expected");
        break;
      }
      case ':': n.o = op::colon; break;
      case '$': n.o = op::dollar; break;
      case 'S': {
        const int nc = peek();
        n.o = op::S;
        if (nc == 'P' || nc == 'S') {
          ++i_;
          n.o = nc == 'P' ? op::SP : op::SS;
        }
        break;
      }
      case 'B': {
        const int nc = peek();
        if (nc != 'N' && nc != 'Z') return error("unsupported edit descriptor");
        ++i_;
        n.o = nc == 'N' ? op::BN : op::BZ;
        break;
      }
      default:
        --i_;
        return error("unsupported edit descriptor");
    }
    push(n);
    return true;
  }
};

// Looked up by the text itself, without a key string.
struct text_hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct cache_t {
  std::mutex m;
  std::unordered_map<std::string, std::shared_ptr<const parsed_format>, text_hash, std::equal_to<>> map;
};

// Never destroyed: formats stay at hand for whatever writes during the exit,
// and the exit does not walk the table.
cache_t& cache() {
  static cache_t& c = *new cache_t;
  return c;
}

}  // namespace

// Parsing runs outside the lock, so two threads may parse the same new text; emplace keeps the
// first result, and the other caller gets its own equal copy. A bad text is not stored and is
// parsed again at each call.
std::shared_ptr<const parsed_format> lookup_format(std::string_view text, io_status& st) {
  cache_t& c = cache();
  {
    std::lock_guard<std::mutex> lk(c.m);
    auto it = c.map.find(text);
    if (it != c.map.end()) {
      st = {};
      return it->second;
    }
  }
  std::string err;
  std::shared_ptr<const parsed_format> f = parser(text).run(err);
  if (!f) {
    st = make_status(iostat_bad_format, err);
    return nullptr;
  }
  st = {};
  std::lock_guard<std::mutex> lk(c.m);
  // Formats handed out earlier survive the clearing, since their holders share ownership.
  if (c.map.size() > 4096) c.map.clear();  // formats built in a loop from data must not pile up
  c.map.emplace(std::string(text), f);
  return f;
}

// For a bad text p_ is null and status_ holds the message, which run_read returns before it
// touches the nodes.
format::format(std::string_view text) { p_ = lookup_format(text, status_); }

}  // namespace fortio
