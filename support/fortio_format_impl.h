// Internal: the parsed form of a format and the walk over it that both the
// output and the input engines use.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fortio_format.h"

namespace fortio {

enum class op : std::uint8_t {
  group_begin, group_end, end,                 // structure
  A, I, F, E, EN, ES, D, G, L,                 // data edit descriptors
  X, T, TL, TR, slash, colon, P, S, SP, SS, BN, BZ, dollar, literal,
};

inline bool is_data(op o) { return o >= op::A && o <= op::L; }

struct fnode {
  op o;
  int rep = 1;    // repeat count (groups, data descriptors, slashes)
  int w = -1;     // width (-1: absent)
  int d = -1;     // decimals / I minimum digits (-1: absent)
  int e = -1;     // exponent digits (-1: absent)
  int arg = 0;    // X/T/TL/TR count, P factor, group partner index, literal offset
  int len = 0;    // literal length
};

struct parsed_format {
  std::vector<fnode> nodes;  // ends with op::end
  std::string lits;          // literal texts
  int reversion = 0;         // node where reversion resumes
  bool reversion_has_data = false;  // a data descriptor from `reversion` on
  // The nodes the walker gives, in order, from the start to the closing
  // bracket while items remain (a data descriptor once per repeat), when
  // there are at most max_first_pass of them; a statement whose items end
  // within this pass takes them in order instead of walking the format.
  static constexpr std::size_t max_first_pass = 1024;
  bool has_first_pass = false;
  std::vector<std::uint16_t> first_pass;
  std::size_t first_pass_data = 0;  // data descriptors in first_pass
  // When the first pass holds only Iw, Fw.d, A[w], nX, TRn and literals,
  // every field's column is known: the record of a statement with one item
  // per data descriptor is laid out once (literals in place, blanks
  // elsewhere) and its fields are written at their columns. An A without a
  // width takes no room in the layout (w < 0): what follows it moves right
  // by the length of its text.
  struct fixed_field {
    op o;
    int col, w, d;
  };
  bool has_layout = false;
  bool layout_shifts = false;  // an A without a width in the layout
  std::vector<fixed_field> layout;  // the data descriptors of the pass, in order
  std::string layout_text;          // the record without its fields
};

// Walks a format, expanding repeats and groups. next() gives the next node to
// act on: a data descriptor (its repeat already expanded), a control or
// literal node, or nullptr when the statement ends. `reverted` is set when a
// reversion happened just before the node returned (the caller starts a new
// record).
class format_walker {
 public:
  explicit format_walker(const parsed_format& f) : f_(f) {}
  // items_left: whether list items remain. err: set on a format that would loop
  // without a data descriptor, or run max_idle_steps without one.
  const fnode* next(bool items_left, bool& reverted, bool& err);
  // Whether the last error was a walk without a data descriptor for too long.
  bool idle_exceeded() const { return idle_ > max_idle_steps; }

  // Steps allowed between two data descriptors. No real format comes near
  // it; a format from a file such as "(99999999(99999999(1x)))" would
  // otherwise keep a read busy for ever.
  static constexpr long max_idle_steps = 1L << 20;

 private:
  struct frame {
    int begin;
    int left;
  };
  const parsed_format& f_;
  int pc_ = 0;
  int rep_left_ = 0;  // remaining repeats of the data node before pc_
  long idle_ = 0;     // steps since the last data descriptor
  // The open groups: the first few in place, so that a statement costs no
  // heap allocation; deeper nesting (rare) goes on to the heap.
  static constexpr std::size_t in_place = 8;
  std::array<frame, in_place> near_{};
  std::vector<frame> far_;
  std::size_t depth_ = 0;
  void push(frame f) {
    if (depth_ < in_place) near_[depth_] = f;
    else far_.push_back(f);
    ++depth_;
  }
  frame& top() { return depth_ <= in_place ? near_[depth_ - 1] : far_.back(); }
  void pop() {
    if (depth_ > in_place) far_.pop_back();
    --depth_;
  }
  void clear() {
    far_.clear();
    depth_ = 0;
  }
};

inline const fnode* format_walker::next(bool items_left, bool& reverted, bool& err) {
  reverted = false;
  err = false;
  if (rep_left_ > 0) {
    if (!items_left) return nullptr;
    --rep_left_;
    return &f_.nodes[static_cast<std::size_t>(pc_ - 1)];
  }
  for (;;) {
    if (++idle_ > max_idle_steps) {
      err = true;
      return nullptr;
    }
    const fnode& n = f_.nodes[static_cast<std::size_t>(pc_)];
    switch (n.o) {
      case op::group_begin:
        push(frame{pc_, n.rep});
        ++pc_;
        break;
      case op::group_end: {
        frame& fr = top();
        if (--fr.left > 0) {
          pc_ = fr.begin + 1;
        } else {
          pop();
          ++pc_;
        }
        break;
      }
      case op::end:
        if (!items_left) return nullptr;
        // Items remain: reversion must reach a data descriptor, or the
        // format would loop for ever.
        if (!f_.reversion_has_data) {
          err = true;
          return nullptr;
        }
        pc_ = f_.reversion;
        clear();
        reverted = true;
        break;
      case op::colon:
        if (!items_left) return nullptr;
        ++pc_;
        break;
      default:
        if (is_data(n.o)) {
          if (!items_left) return nullptr;
          rep_left_ = n.rep - 1;
          idle_ = 0;
        }
        ++pc_;
        return &n;
    }
  }
}

// Fills the layout of a parsed format from its first pass (see parsed_format).
inline void expand_layout(parsed_format& f) {
  f.has_layout = false;
  f.layout_shifts = false;
  f.layout.clear();
  f.layout_text.clear();
  // Records of listing width only: a format read from a file may move far.
  constexpr std::size_t widest = 1024;
  std::size_t pos = 0, len = 0;
  for (const std::uint16_t k : f.first_pass) {
    const fnode& n = f.nodes[k];
    if (pos > widest || (n.o != op::literal && n.w > static_cast<int>(widest))) {
      f.layout.clear();
      f.layout_text.clear();
      return;
    }
    std::size_t width = 0;
    switch (n.o) {
      case op::A:
        if (n.w < 0) {
          f.layout.push_back({n.o, static_cast<int>(pos), -1, n.d});
          f.layout_shifts = true;
          break;
        }
        [[fallthrough]];
      case op::I:
      case op::F:
        if (n.w <= 0 || (n.o == op::I && n.d >= 0) || (n.o == op::F && (n.d < 0 || n.d > 24))) return;
        f.layout.push_back({n.o, static_cast<int>(pos), n.w, n.d});
        width = static_cast<std::size_t>(n.w);
        break;
      case op::X:
      case op::TR: pos += static_cast<std::size_t>(n.arg); continue;
      case op::literal:
        width = static_cast<std::size_t>(n.len);
        if (f.layout_text.size() < pos + width) f.layout_text.resize(pos + width, ' ');
        f.layout_text.replace(pos, width, f.lits, static_cast<std::size_t>(n.arg), width);
        break;
      case op::BN:
      case op::BZ: continue;
      default: return;  // T, TL, /, kP, S, SP, SS, $
    }
    pos += width;
    len = std::max(len, pos);  // an empty literal after nX still reaches its column
  }
  f.layout_text.resize(len, ' ');
  f.has_layout = true;
}

// Fills the first pass of a parsed format (see parsed_format).
inline void expand_first_pass(parsed_format& f) {
  f.has_first_pass = false;
  f.first_pass.clear();
  f.first_pass_data = 0;
  // The walker passes over a colon without giving it: such formats walk.
  // So do formats whose pass takes many steps (repeated groups): the steps
  // of the pass counted from the repeat counts first.
  constexpr long long many = 1LL << 16;
  std::vector<long long> steps{0};
  std::vector<int> reps;
  for (const fnode& n : f.nodes) {
    if (n.o == op::colon) return;
    if (n.o == op::group_begin) {
      steps.push_back(0);
      reps.push_back(n.rep);
    } else if (n.o == op::group_end && !reps.empty()) {
      const long long inner = std::min(many, (steps.back() + 2) * std::max(reps.back(), 1));
      steps.pop_back();
      reps.pop_back();
      steps.back() = std::min(many, steps.back() + inner);
    } else {
      steps.back() = std::min(many, steps.back() + std::max(n.rep, 1));
    }
  }
  if (steps.front() >= many) return;
  format_walker walk(f);
  for (;;) {
    bool reverted = false, err = false;
    const fnode* n = walk.next(true, reverted, err);
    // The closing bracket reached: a reversion, or none possible (a format
    // without data descriptors); a walk that runs idle too long is left to
    // the walker, which reports it.
    if (err && walk.idle_exceeded()) return;
    if (err || reverted) break;
    if (!n) return;
    if (f.first_pass.size() >= parsed_format::max_first_pass) return;
    f.first_pass.push_back(static_cast<std::uint16_t>(n - f.nodes.data()));
    if (is_data(n->o)) ++f.first_pass_data;
  }
  f.has_first_pass = true;
  expand_layout(f);
}

// Item kinds by family.
inline bool is_int(item_type t) {
  return t == item_type::i8 || t == item_type::i16 || t == item_type::i32 || t == item_type::i64;
}
inline bool is_real(item_type t) { return t == item_type::f32 || t == item_type::f64; }
inline bool is_text(item_type t) {
  return t == item_type::str || t == item_type::sview || t == item_type::chars;
}

// Walks the elements of an item list (output or input items), skipping empty arrays.
template <class Item>
class item_cursor {
 public:
  explicit item_cursor(std::span<const Item> items) : items_(items) { skip_empty(); }
  bool left() const { return i_ < items_.size(); }
  const Item& item() const { return items_[i_]; }
  std::size_t element() const { return j_; }
  std::size_t ordinal() const { return ord_; }
  // Past the last element (the ordinal is left as it was).
  void finish() {
    i_ = items_.size();
    j_ = 0;
  }
  void advance() {
    ++ord_;
    if (++j_ >= items_[i_].count) {
      j_ = 0;
      ++i_;
      skip_empty();
    }
  }

 private:
  void skip_empty() {
    while (i_ < items_.size() && items_[i_].count == 0) ++i_;
  }
  std::span<const Item> items_;
  std::size_t i_ = 0, j_ = 0, ord_ = 1;
};

// The parsed format for a text, from the cache (nullptr and a status on error).
std::shared_ptr<const parsed_format> lookup_format(std::string_view text, io_status& st);

}  // namespace fortio
