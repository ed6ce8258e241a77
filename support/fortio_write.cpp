// Formatted and list-directed output.
#include <cstring>

#include "fortio_append.h"
#include "fortio_format_impl.h"
#include "fortio_numfmt.h"
#include "fortio_unit_room.h"
#include "fortio_units.h"
#include "fortio_watch.h"

namespace fortio {
namespace {

[[gnu::always_inline]] inline std::int64_t int_value(const out_item& it, std::size_t j) {
  switch (it.type) {
    case item_type::i8: return static_cast<const std::int8_t*>(it.data)[j];
    case item_type::i16: return static_cast<const std::int16_t*>(it.data)[j];
    case item_type::i32: return static_cast<const std::int32_t*>(it.data)[j];
    default: return static_cast<const std::int64_t*>(it.data)[j];
  }
}
[[gnu::always_inline]] inline double real_value(const out_item& it, std::size_t j) {
  return it.type == item_type::f32 ? static_cast<double>(static_cast<const float*>(it.data)[j])
                                   : static_cast<const double*>(it.data)[j];
}
[[gnu::always_inline]] inline std::string_view text_value(const out_item& it, std::size_t j) {
  switch (it.type) {
    case item_type::str: return static_cast<const std::string*>(it.data)[j];
    case item_type::sview: return static_cast<const std::string_view*>(it.data)[j];
    default: return std::string_view(static_cast<const char*>(it.data), it.len);
  }
}

const char* type_name(item_type t) {
  if (is_int(t)) return "INTEGER";
  if (is_real(t)) return "REAL";
  if (t == item_type::logical) return "LOGICAL";
  return "CHARACTER";
}

struct sink {
  virtual ~sink() = default;
  // One record; last tells whether it is the statement's final record.
  virtual io_status put(std::string_view rec, bool last) = 0;
};

// The work texts of one formatted statement: the room of the record being
// built and the field being edited. Each thread keeps one
// set from statement to statement, so that once the texts have grown a
// record costs no heap allocation; a statement begun while another runs on
// the same thread takes a set of its own.
struct work_texts {
  std::string rec, field;
  bool busy = false;
};

class statement_texts {
 public:
  statement_texts() : shared_(kept()) {
    if (shared_.busy) {
      t_ = &own_;
    } else {
      shared_.busy = true;
      t_ = &shared_;
    }
    t_->field.clear();
  }
  ~statement_texts() {
    if (t_ == &shared_) shared_.busy = false;
  }
  statement_texts(const statement_texts&) = delete;
  statement_texts& operator=(const statement_texts&) = delete;
  work_texts& get() { return *t_; }

 private:
  static work_texts& kept() {
    thread_local work_texts w;
    return w;
  }
  work_texts& shared_;
  work_texts own_;
  work_texts* t_ = nullptr;
};

std::size_t elements(std::span<const out_item> items) {
  std::size_t n = 0;
  for (const out_item& it : items) n += it.count;
  return n;
}

constexpr std::size_t no_layout = static_cast<std::size_t>(-1);

// The record of a format with a layout (one item per field, as elements()
// has counted) when every item suits its field as the direct forms take it:
// the record is the first characters of rec, their count returned, and rec
// has room for one more after them. Else no_layout (what was written goes
// unused: every statement builds its record afresh).
//
// The items are taken by type, each run of elements of one type through the
// fields of that kind. Shifts: the layout has an A without a width, and the
// record is made in rec (grown as its texts need); without, it is made at r,
// which has room for the layout's length.
//
// Placed: the layout is at r already (no A of no width), only its fields
// are written.
template <bool Shifts, bool Placed = false>
std::size_t fill_layout_as(const parsed_format& f, std::span<const out_item> items, char* r, std::string& rec) {
  const std::size_t len = f.layout_text.size();
  const char* const text = f.layout_text.data();
  // Without an A of no width the layout goes in one copy; with one, piece
  // by piece up to each field (shift: the length of such texts so far).
  static_assert(!(Shifts && Placed));
  if constexpr (!Shifts && !Placed) std::memcpy(r, text, len);
  std::size_t copied = 0, shift = 0;
  const parsed_format::fixed_field* fl = f.layout.data();
  // The layout holds blanks where the fields go: the digits are written on
  // them. With an A of no width before, the layout is copied up to the end
  // of the field first.
  const auto field_at = [&]() -> char* {
    if constexpr (Shifts) {
      const auto col = static_cast<std::size_t>(fl->col);
      const std::size_t upto = col + (fl->w > 0 ? static_cast<std::size_t>(fl->w) : 0);
      numfmt::copy_short(r + copied + shift, text + copied, upto - copied);
      copied = upto;
    }
    return r + static_cast<std::size_t>(fl->col) + shift;
  };
  const auto reals = [&](const auto* v, std::size_t n) {
    for (std::size_t j = 0; j < n; ++j, ++fl) {
      if (fl->o != op::F) return false;
      const double x = static_cast<double>(v[j]);
      if (!numfmt::f_field_direct(x, fl->w, fl->d, 0)) return false;
      char* const at = field_at();
      if (!numfmt::put_f_on_blanks(at, x, fl->w, fl->d)) numfmt::put_f_field(at, x, fl->w, fl->d, false);
    }
    return true;
  };
  const auto ints = [&](const auto* v, std::size_t n) {
    for (std::size_t j = 0; j < n; ++j, ++fl) {
      if (fl->o != op::I) return false;
      numfmt::put_int_on_blanks(field_at(), static_cast<std::int64_t>(v[j]), fl->w);
    }
    return true;
  };
  const auto texts = [&](const auto& text_of, std::size_t n) {
    for (std::size_t j = 0; j < n; ++j, ++fl) {
      if (fl->o != op::A) return false;
      const std::string_view t = text_of(j);
      if (Shifts && fl->w < 0) {
        // A: the text as it is
        field_at();
        if (rec.size() <= len + shift + t.size()) {
          rec.resize(std::max(len + shift + t.size() + 1, 2 * rec.size()));
          r = rec.data();
        }
        numfmt::copy_short(r + static_cast<std::size_t>(fl->col) + shift, t.data(), t.size());
        shift += t.size();
        continue;
      }
      // Aw: the text's first w characters, or the text after the blanks
      char* const at = field_at();
      const auto w = static_cast<std::size_t>(fl->w);
      if (w <= t.size()) numfmt::copy_short(at, t.data(), w);
      else numfmt::copy_short(at + (w - t.size()), t.data(), t.size());
    }
    return true;
  };
  for (const out_item& it : items) {
    bool ok = false;
    switch (it.type) {
      case item_type::i8: ok = ints(static_cast<const std::int8_t*>(it.data), it.count); break;
      case item_type::i16: ok = ints(static_cast<const std::int16_t*>(it.data), it.count); break;
      case item_type::i32: ok = ints(static_cast<const std::int32_t*>(it.data), it.count); break;
      case item_type::i64: ok = ints(static_cast<const std::int64_t*>(it.data), it.count); break;
      case item_type::f32: ok = reals(static_cast<const float*>(it.data), it.count); break;
      case item_type::f64: ok = reals(static_cast<const double*>(it.data), it.count); break;
      case item_type::str:
      case item_type::sview:
      case item_type::chars:
        ok = texts([&it](std::size_t j) { return text_value(it, j); }, it.count);
        break;
      default: break;  // a logical: no field of a layout takes it
    }
    if (!ok) return no_layout;
  }
  if constexpr (Shifts) numfmt::copy_short(r + copied + shift, text + copied, len - copied);
  return len + shift;
}

std::size_t fill_layout(const parsed_format& f, std::span<const out_item> items, std::string& rec) {
  const std::size_t len = f.layout_text.size();
  if (rec.size() <= len) rec.resize(std::max(len + 1, std::size_t{256}));
  return f.layout_shifts ? fill_layout_as<true>(f, items, rec.data(), rec)
                         : fill_layout_as<false>(f, items, rec.data(), rec);
}

// The record of a layout without an A of no width made at r (room for the
// layout's length): its length, or no_layout.
std::size_t fill_layout_at(const parsed_format& f, std::span<const out_item> items, char* r) {
  std::string unused;
  return fill_layout_as<false>(f, items, r, unused);
}

// Builds records from a format and an item list, handing them to a sink.
class writer {
 public:
  writer(const parsed_format& f, std::span<const out_item> items, sink& out, work_texts& t)
      : f_(f), items_(items), cur_(items), out_(out), rec_(t.rec), field_(t.field) {}

  io_status run(bool& advance) {
    std::size_t laid = no_layout;
    if (f_.has_layout && elements(items_) == f_.layout.size() &&
        (laid = fill_layout(f_, items_, rec_)) != no_layout) {
      // one item per field: the record laid out, its fields at their columns
      cur_.finish();
      len_ = pos_ = laid;
    } else if (f_.has_first_pass && elements(items_) <= f_.first_pass_data) {
      // The items end within the first pass: its nodes in order, up to the
      // data descriptor met with no item left.
      for (const std::uint16_t k : f_.first_pass) {
        const fnode& n = f_.nodes[k];
        if (is_data(n.o) && !cur_.left()) break;
        if (!act(n)) return std::move(status_);
      }
    } else if (!walk_format()) {
      return std::move(status_);
    }
    if (no_advance_) advance = false;
    emit(true);
    return std::move(status_);
  }

 private:
  bool walk_format() {
    format_walker walk(f_);
    for (;;) {
      bool reverted = false, err = false;
      const fnode* n = walk.next(cur_.left(), reverted, err);
      if (err) return fail(make_status(iostat_bad_format, "format reaches no data edit descriptor for the items"));
      if (reverted && !emit(false)) return false;
      if (!n) return true;
      if (!act(*n)) return false;
    }
  }

  const parsed_format& f_;
  std::span<const out_item> items_;
  item_cursor<out_item> cur_;
  sink& out_;
  // The record: its characters are the first len_ of rec_, whose size is
  // only the room it has (grown, never shrunk, so that fields are written
  // straight into it).
  std::string& rec_;
  std::string& field_;
  std::size_t len_ = 0;
  std::size_t pos_ = 0;
  int scale_ = 0;
  bool plus_ = false;
  bool no_advance_ = false;
  // The outcome: the steps below say only whether they went well, the
  // status of the first that did not is kept here.
  io_status status_;

  bool fail(io_status s) {
    status_ = std::move(s);
    return false;
  }

  bool emit(bool last) {
    io_status s = out_.put(std::string_view(rec_.data(), len_), last);
    len_ = 0;
    pos_ = 0;
    return s ? true : fail(std::move(s));
  }

  // Room for n characters at the current position (blanks between the end
  // of the record and it); the record then reaches at least past them.
  char* room(std::size_t n) {
    const std::size_t end = pos_ + n;
    if (end > rec_.size() || pos_ > len_) [[unlikely]]
      make_room(end);
    if (end > len_) len_ = end;
    char* const at = rec_.data() + pos_;
    pos_ = end;
    return at;
  }
  [[gnu::noinline]] void make_room(std::size_t end) {
    if (end > rec_.size()) rec_.resize(std::max({end, 2 * rec_.size(), std::size_t{256}}));
    if (pos_ > len_) std::memset(rec_.data() + len_, ' ', pos_ - len_);
  }

  // Puts n characters at the current position.
  void place(const char* text, std::size_t n) {
    if (n > 0) numfmt::copy_short(room(n), text, n);
    else if (pos_ > len_) room(0);
  }

  bool mismatch(const fnode& n) {
    static const char* names[] = {"A", "I", "F", "E", "EN", "ES", "D", "G", "L"};
    return fail(make_status(iostat_type, std::string("item ") + std::to_string(cur_.ordinal()) + " is " +
                                        type_name(cur_.item().type) + ", not for edit descriptor " +
                                        names[static_cast<int>(n.o) - static_cast<int>(op::A)]));
  }

  bool scale_out_of_range(const fnode& n) {
    return fail(make_status(iostat_bad_format, "scale factor " + std::to_string(scale_) + "P out of range for " +
                                              std::to_string(n.d) + " digits (item " +
                                              std::to_string(cur_.ordinal()) + ")"));
  }

  bool data(const fnode& n) {
    const out_item& it = cur_.item();
    const std::size_t j = cur_.element();
    using namespace numfmt;
    // The common fixed-width fields straight into the record; the others
    // edited into field_ and put in place.
    if (n.w > 0) {
      const auto w = static_cast<std::size_t>(n.w);
      if (n.o == op::F && is_real(it.type)) {
        const double x = real_value(it, j);
        if (f_field_direct(x, n.w, n.d, scale_)) {
          put_f_field(room(w), x, n.w, n.d, plus_);
          cur_.advance();
          return true;
        }
      } else if (n.o == op::I && n.d < 0 && is_int(it.type)) {
        put_int_field(room(w), int_value(it, j), n.w, plus_);
        cur_.advance();
        return true;
      }
    }
    if (n.o == op::A && is_text(it.type)) {
      // Aw: the text's first w characters, or the text after blanks
      const std::string_view t = text_value(it, j);
      if (n.w < 0 || static_cast<std::size_t>(n.w) <= t.size()) {
        place(t.data(), n.w < 0 ? t.size() : static_cast<std::size_t>(n.w));
      } else {
        char* const at = room(static_cast<std::size_t>(n.w));
        const std::size_t pad = static_cast<std::size_t>(n.w) - t.size();
        numfmt::fill_short(at, ' ', pad);
        numfmt::copy_short(at + pad, t.data(), t.size());
      }
      cur_.advance();
      return true;
    }
    field_.clear();
    std::string& out = field_;
    switch (n.o) {
      case op::A:
        if (!is_text(it.type)) return mismatch(n);
        put_a(out, text_value(it, j), n.w);
        break;
      case op::I:
        if (!is_int(it.type)) return mismatch(n);
        put_int(out, int_value(it, j), n.w, n.d, plus_);
        break;
      case op::F:
        if (!is_real(it.type)) return mismatch(n);
        put_f(out, real_value(it, j), n.w, n.d, scale_, plus_);
        break;
      case op::E:
      case op::D:
        if (!is_real(it.type)) return mismatch(n);
        if (!put_e(out, real_value(it, j), n.w, n.d, n.e, scale_, plus_, n.o == op::D ? 'D' : 'E'))
          return scale_out_of_range(n);
        break;
      case op::ES:
        if (!is_real(it.type)) return mismatch(n);
        put_es(out, real_value(it, j), n.w, n.d, n.e, plus_);
        break;
      case op::EN:
        if (!is_real(it.type)) return mismatch(n);
        put_en(out, real_value(it, j), n.w, n.d, n.e, plus_);
        break;
      case op::G:
        if (is_int(it.type)) put_int(out, int_value(it, j), n.w, -1, plus_);
        else if (it.type == item_type::logical) put_l(out, static_cast<const bool*>(it.data)[j], n.w);
        else if (is_text(it.type)) put_a(out, text_value(it, j), n.w);
        else if (!put_g(out, real_value(it, j), n.w, n.d, n.e, scale_, plus_, it.type == item_type::f64))
          return scale_out_of_range(n);
        break;
      case op::L:
        if (it.type != item_type::logical) return mismatch(n);
        put_l(out, static_cast<const bool*>(it.data)[j], n.w);
        break;
      default: break;
    }
    place(field_.data(), field_.size());
    cur_.advance();
    return true;
  }

  bool act(const fnode& n) {
    if (is_data(n.o)) return data(n);
    switch (n.o) {
      case op::literal: place(f_.lits.data() + n.arg, static_cast<std::size_t>(n.len)); break;
      case op::X:
      case op::TR: pos_ += static_cast<std::size_t>(n.arg); break;
      case op::T: pos_ = static_cast<std::size_t>(n.arg - 1); break;
      case op::TL: pos_ = pos_ > static_cast<std::size_t>(n.arg) ? pos_ - static_cast<std::size_t>(n.arg) : 0; break;
      case op::slash:
        for (int r = 0; r < n.rep; ++r)
          if (!emit(false)) return false;
        break;
      case op::P: scale_ = n.arg; break;
      case op::S:
      case op::SS: plus_ = false; break;
      case op::SP: plus_ = true; break;
      case op::dollar: no_advance_ = true; break;
      default: break;  // BN, BZ: input only
    }
    return true;
  }
};

struct vector_sink : sink {
  std::vector<std::string>& recs;
  explicit vector_sink(std::vector<std::string>& r) : recs(r) {}
  io_status put(std::string_view rec, bool) override {
    recs.emplace_back(rec);
    return {};
  }
};

// Keeps the first record of a statement and counts them all.
struct first_record_sink : sink {
  std::string& first;
  int records = 0;
  explicit first_record_sink(std::string& f) : first(f) { first.clear(); }
  io_status put(std::string_view rec, bool) override {
    if (records++ == 0) first.assign(rec);
    return {};
  }
};

// Appends the records of a statement to a text, '\n' between two.
struct joining_sink : sink {
  std::string& text;
  bool first = true;
  explicit joining_sink(std::string& t) : text(t) {}
  io_status put(std::string_view rec, bool) override {
    if (!first) text += '\n';
    first = false;
    text.append(rec);
    return {};
  }
};

// Appends each record and its line end to a text.
struct appending_sink : sink {
  std::string& text;
  explicit appending_sink(std::string& t) : text(t) {}
  io_status put(std::string_view rec, bool) override {
    text.append(rec);
    text += '\n';
    return {};
  }
};

io_status run_format(const parsed_format& f, std::span<const out_item> items, sink& out, bool& advance,
                     work_texts& t) {
  writer w(f, items, out, t);
  return w.run(advance);
}

// The sink for units learns of '$' only at the end: the last record is held
// back (a view of the writer's record, which stays as it is once the
// statement has ended) until finish().
class unit_writer : public sink {
 public:
  unit_writer(int unit, bool advance, record_watch* watch)
      : unit_(unit), advance_(advance), watch_(watch) {}
  io_status put(std::string_view rec, bool last) override {
    if (watch_) watch_->record(rec);
    if (!last) return write_record(unit_, rec);
    last_ = rec;
    have_last_ = true;
    return {};
  }
  io_status finish(bool advance) {
    if (!have_last_) return {};
    return advance && advance_ ? write_record(unit_, last_) : write_partial(unit_, last_);
  }

 private:
  int unit_;
  bool advance_;
  record_watch* watch_;
  std::string_view last_;
  bool have_last_ = false;
};

io_status write_to_unit(int unit, const format& fmt, std::span<const out_item> items, bool advance,
                        record_watch* watch) {
  if (!fmt.ok()) return fmt.status();
  const parsed_format& f = *fmt.get();
  if (advance && f.has_layout && !f.layout_shifts && elements(items) == f.layout.size()) {
    // A record of known length, laid out in the buffer of the file's stream
    // where it has room (no copy of the record, one look-up of the unit),
    // shown to the watch there before it is handed on.
    const std::size_t len = f.layout_text.size();
    if (char* const at = line_room(unit, len + 1)) {
      if (fill_layout_at(f, items, at) != no_layout) {
        if (watch) watch->record(std::string_view(at, len));
        at[len] = '\n';
        line_written(unit, len + 1);
        return {};
      }
    }
  }
  if (!is_open(unit)) return make_status(iostat_not_open, "unit " + std::to_string(unit) + " is not connected");
  statement_texts texts;
  if (f.has_layout && elements(items) == f.layout.size()) {
    // The record laid out, and handed on with its line end in one piece.
    std::string& rec = texts.get().rec;
    const std::size_t n = fill_layout(f, items, rec);
    if (n != no_layout) {
      const std::string_view r(rec.data(), n);
      if (watch) watch->record(r);
      if (!advance) return write_partial(unit, r);
      rec[n] = '\n';
      return write_line(unit, std::string_view(rec.data(), n + 1));
    }
  }
  unit_writer out(unit, advance, watch);
  bool adv = true;
  io_status s = run_format(*fmt.get(), items, out, adv, texts.get());
  if (!s) return s;
  return out.finish(adv);
}

}  // namespace

io_status write_items(int unit, const format& fmt, std::span<const out_item> items, bool advance) {
  return write_to_unit(unit, fmt, items, advance, nullptr);
}

io_status write_items(int unit, const format& fmt, std::span<const out_item> items, record_watch& watch) {
  return write_to_unit(unit, fmt, items, true, &watch);
}

io_status write_items(int unit, std::string_view fmt, std::span<const out_item> items, bool advance) {
  return write_items(unit, format(fmt), items, advance);
}

io_status format_items(std::vector<std::string>& records, const format& fmt, std::span<const out_item> items) {
  if (!fmt.ok()) return fmt.status();
  vector_sink out(records);
  bool adv = true;
  statement_texts texts;
  return run_format(*fmt.get(), items, out, adv, texts.get());
}

io_status format_items(std::vector<std::string>& records, std::string_view fmt, std::span<const out_item> items) {
  return format_items(records, format(fmt), items);
}

io_status join_items(std::string& text, const format& fmt, std::span<const out_item> items) {
  text.clear();
  if (!fmt.ok()) return fmt.status();
  joining_sink out(text);
  bool adv = true;
  statement_texts texts;
  return run_format(*fmt.get(), items, out, adv, texts.get());
}

io_status join_items(std::string& text, std::string_view fmt, std::span<const out_item> items) {
  return join_items(text, format(fmt), items);
}

io_status append_items(std::string& text, const format& fmt, std::span<const out_item> items) {
  if (!fmt.ok()) return fmt.status();
  const parsed_format& f = *fmt.get();
  if (f.has_layout && elements(items) == f.layout.size()) {
    if (!f.layout_shifts) {
      // laid out at the end of the text itself, its line end after it,
      // and the fields written on its blanks there
      const std::size_t at = detail::append_layout(text, f.layout_text);
      std::string unused;
      if (fill_layout_as<false, true>(f, items, text.data() + at, unused) != no_layout) return {};
      text.resize(at);
    } else {
      statement_texts texts;
      std::string& rec = texts.get().rec;
      const std::size_t n = fill_layout(f, items, rec);
      if (n != no_layout) {
        rec[n] = '\n';
        text.append(rec.data(), n + 1);
        return {};
      }
    }
  }
  appending_sink out(text);
  bool adv = true;
  statement_texts texts;
  return run_format(f, items, out, adv, texts.get());
}

io_status append_items(std::string& text, std::string_view fmt, std::span<const out_item> items) {
  return append_items(text, format(fmt), items);
}

io_status write_internal_items(std::string& var, const format& fmt, std::span<const out_item> items) {
  if (!fmt.ok()) return fmt.status();
  // The first record into a text the thread keeps, the others only counted:
  // a variable that has room costs no heap allocation.
  thread_local std::string first;
  first_record_sink out(first);
  bool adv = true;
  statement_texts texts;
  io_status s = run_format(*fmt.get(), items, out, adv, texts.get());
  if (!s) return s;
  const std::size_t n = var.size();
  const std::string& r = first;
  if (n == 0) {
    var.assign(r);
    return out.records > 1 ? make_status(iostat_end, "internal write of more than one record into one text")
                           : io_status{};
  }
  if (r.size() > n) {
    var.assign(r, 0, n);
    return make_status(iostat_eor, "internal write past the end of the record");
  }
  var.assign(r);
  var.resize(n, ' ');
  if (out.records > 1) return make_status(iostat_end, "internal write of more than one record into one text");
  return {};
}

io_status write_internal_items(std::string& var, std::string_view fmt, std::span<const out_item> items) {
  return write_internal_items(var, format(fmt), items);
}

std::string list_items_str(std::span<const out_item> items) {
  std::string rec(1, ' ');
  bool first = true, prev_text = false;
  for (const out_item& it : items) {
    for (std::size_t j = 0; j < it.count; ++j) {
      const bool text = is_text(it.type);
      if (!first && !(text && prev_text)) rec += ' ';
      first = false;
      prev_text = text;
      if (text) {
        rec += text_value(it, j);
      } else if (is_int(it.type)) {
        const int w = it.type == item_type::i8 ? 4 : it.type == item_type::i16 ? 6 : it.type == item_type::i32 ? 11 : 20;
        numfmt::put_int(rec, int_value(it, j), w, -1, false);
      } else if (is_real(it.type)) {
        numfmt::put_list_real(rec, real_value(it, j), it.type == item_type::f64);
      } else {
        rec += static_cast<const bool*>(it.data)[j] ? 'T' : 'F';
      }
    }
  }
  return rec;
}

io_status write_list_items(int unit, std::span<const out_item> items) {
  if (!is_open(unit)) return make_status(iostat_not_open, "unit " + std::to_string(unit) + " is not connected");
  return write_record(unit, list_items_str(items));
}

namespace {
std::string edit_one(std::string_view desc, const out_item& it) {
  std::string f;
  f.reserve(desc.size() + 2);
  f += '(';
  f += desc;
  f += ')';
  std::vector<std::string> recs;
  io_status s = format_items(recs, format(f), std::span<const out_item>(&it, 1));
  if (!s || recs.empty()) return std::string();
  return recs[0];
}
}  // namespace

std::string edit(std::string_view descriptor, double x) { return edit_one(descriptor, make_out_item(x)); }
std::string edit(std::string_view descriptor, float x) { return edit_one(descriptor, make_out_item(x)); }
std::string edit(std::string_view descriptor, long long i) { return edit_one(descriptor, make_out_item(i)); }

}  // namespace fortio
