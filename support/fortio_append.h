// Internal writes onto the end of a text: each record of a statement followed
// by its line end, '\n' (the bytes a file unit would receive for it; '$'
// leaves no record open here). Threads may each build texts of their own, as
// with the other internal writes, and a text of whole records may then go to
// a unit in one piece with write_line.
//
//   std::string text;
//   fortio::append_records(text, fmt, i, x);   // fmt: a fortio::format held
//   fortio::append_records(text, "(a)", "");    // an empty record: "\n"
//   fortio::write_line(lun, text);
//
//   // a record of a listing written many times: the format parsed once and
//   // its fields taken by type (the same bytes as append_records)
//   static const fortio::laid_record<int, float, float> line("(i8,2f12.3)");
//   line.append(text, n, x, y);
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "fortio_format.h"
#include "fortio_format_impl.h"
#include "fortio_items.h"
#include "fortio_numfmt.h"
#include "fortio_status.h"

namespace fortio {

namespace detail {
// Appends a record's layout and its line end to text (room grown by
// doubling, as appends grow it); returns where the record starts.
inline std::size_t append_layout(std::string& text, std::string_view layout) {
  const std::size_t at = text.size();
  if (text.capacity() < at + layout.size() + 1) text.reserve(std::max(2 * text.capacity(), at + layout.size() + 1));
  text.append(layout);
  text += '\n';
  return at;
}
// The same for a layout that ends in its line end already: one append.
inline std::size_t append_line(std::string& text, std::string_view line) {
  const std::size_t at = text.size();
  if (text.capacity() < at + line.size()) text.reserve(std::max(2 * text.capacity(), at + line.size()));
  text.append(line);
  return at;
}
// Value v in the field of width w (and d decimals) that starts at r, on the
// blanks of a record's layout: Iw for an integer, Aw for a text (its first w
// characters, or the text after the blanks), Fw.d for a real; false (r
// unchanged) for a real the direct forms do not take. Inlined, so that a
// width known where the record is made is a constant there.
template <class V>
[[gnu::always_inline]] inline bool put_laid_field(char* r, V v, int w, int d) {
  if constexpr (std::is_integral_v<V>) {
    numfmt::put_int_on_blanks(r, static_cast<std::int64_t>(v), w);
    return true;
  } else if constexpr (std::is_same_v<V, std::string_view>) {
    const auto n = static_cast<std::size_t>(w);
    if (n <= v.size()) numfmt::copy_short(r, v.data(), n);
    else numfmt::copy_short(r + (n - v.size()), v.data(), v.size());
    return true;
  } else {
    const double x = static_cast<double>(v);
    if (!numfmt::f_field_direct(x, w, d, 0)) return false;
    if (!numfmt::put_f_on_blanks(r, x, w, d)) numfmt::put_f_field(r, x, w, d, false);
    return true;
  }
}
}  // namespace detail

io_status append_items(std::string& text, const format& fmt, std::span<const out_item> items);
io_status append_items(std::string& text, std::string_view fmt, std::span<const out_item> items);
template <class F, class... A>
io_status append_records(std::string& text, const F& fmt, const A&... a) {
  const auto it = out_items(a...);
  return append_items(text, fmt, std::span<const out_item>(it.data(), it.size()));
}

// A record of scalar values, one for each field of its format, appended as
// append_records appends it. Where the format is laid out (literals, nX and
// Iw, Fw.d or Aw fields only, an Iw for each integer, an Fw.d for each real
// and an Aw for each std::string_view of T...), the record goes on the text
// as its layout and each field is written at its column, its type known
// where the record is made; a value the direct forms do not take (not
// finite, or 10^15 and beyond), and any other format, take append_records.
// Integers are signed: the general items read an unsigned value as the
// signed type of its size, so its digits would hang on the path taken.
template <class... T>
class laid_record {
  static_assert(((std::is_floating_point_v<T> || std::is_same_v<T, std::string_view> ||
                  (std::is_integral_v<T> && std::is_signed_v<T> && !detail::is_char_v<T>)) &&
                 ...),
                "fortio: a laid record takes signed integers, reals and texts (std::string_view)");
  static constexpr std::size_t count = sizeof...(T);

 public:
  explicit laid_record(std::string_view fmt) : fmt_(fmt) { lay_out(); }
  explicit laid_record(const format& fmt) : fmt_(fmt) { lay_out(); }
  // Whether the record is laid out (else every record takes append_records).
  bool laid_out() const { return laid_; }

  io_status append(std::string& text, T... v) const {
    if (laid_) {
      const std::size_t at = detail::append_layout(text, layout_);
      if (put(text.data() + at, std::index_sequence_for<T...>{}, v...)) return {};
      text.resize(at);
    }
    return append_records(text, fmt_, v...);
  }

 private:
  struct field {
    int col, w, d;
  };
  format fmt_;
  bool laid_ = false;
  std::string layout_;
  std::array<field, count> fields_{};

  void lay_out() {
    const parsed_format* f = fmt_.get();
    if (!f || !f->has_layout || f->layout_shifts || f->layout.size() != count) return;
    constexpr std::array<op, count> kind{(std::is_integral_v<T> ? op::I : std::is_floating_point_v<T> ? op::F : op::A)...};
    for (std::size_t i = 0; i < count; ++i) {
      const parsed_format::fixed_field& x = f->layout[i];
      if (x.o != kind[i] || x.w <= 0) return;
      fields_[i] = {x.col, x.w, x.d};
    }
    layout_ = f->layout_text;
    laid_ = true;
  }

  template <std::size_t... I>
  bool put(char* r, std::index_sequence<I...>, T... v) const {
    return (put_one(r, fields_[I], v) && ...);
  }
  template <class V>
  [[gnu::always_inline]] static bool put_one(char* r, const field& f, V v) {
    return detail::put_laid_field(r + f.col, v, f.w, f.d);
  }
};

// The data fields of a fixed_record: Iw, Fw.d and Aw with their widths in
// the type.
namespace fixed {
template <int W>
struct I {
  static constexpr op kind = op::I;
  static constexpr int w = W, d = 0;
};
template <int W, int D>
struct F {
  static constexpr op kind = op::F;
  static constexpr int w = W, d = D;
};
template <int W>
struct A {
  static constexpr op kind = op::A;
  static constexpr int w = W, d = 0;
};
}  // namespace fixed

// A laid_record whose data fields are named in its type as well, one for
// each of the format's in order (fixed::I<8>, fixed::F<12, 3>, fixed::A<22>;
// a repeated 3I4 as three fixed::I<4>): the same records, each field's
// digits made for its width where the record is compiled. The format's own
// layout decides: where its fields are not these (or it is not laid out),
// every record takes append_records. The values are taken as for
// laid_record: signed integers for I, reals for F, std::string_view for A.
template <class... Field>
class fixed_record {
  static constexpr std::size_t count = sizeof...(Field);
  static_assert(((Field::w > 0) && ...), "fortio: a fixed field has a width");

 public:
  explicit fixed_record(std::string_view fmt) : fmt_(fmt) { lay_out(); }
  // Whether the record is laid out (else every record takes append_records).
  bool laid_out() const { return laid_; }

  template <class... V>
  io_status append(std::string& text, const V&... v) const {
    static_assert(sizeof...(V) == count, "fortio: one value for each field");
    static_assert(((Field::kind == op::I ? std::is_integral_v<V> && std::is_signed_v<V> && !detail::is_char_v<V>
                    : Field::kind == op::F ? std::is_floating_point_v<V>
                                           : std::is_convertible_v<const V&, std::string_view>) &&
                   ...),
                  "fortio: a fixed record takes signed integers for I, reals for F and texts for A");
    return append_values(text, item_of<Field>(v)...);
  }

 private:
  // A text as a std::string_view, a number as it is.
  template <class Fd, class V>
  static auto item_of(const V& v) {
    if constexpr (Fd::kind == op::A) return std::string_view(v);
    else return v;
  }

  template <class... V>
  io_status append_values(std::string& text, V... v) const {
    if (laid_) {
      const std::size_t at = detail::append_line(text, line_);
      if (put(text.data() + at, std::index_sequence_for<V...>{}, v...)) return {};
      text.resize(at);
    }
    return append_records(text, fmt_, v...);
  }

  format fmt_;
  bool laid_ = false;
  std::string line_;  // the layout and its line end
  std::array<int, count> cols_{};

  void lay_out() {
    const parsed_format* f = fmt_.get();
    if (!f || !f->has_layout || f->layout_shifts || f->layout.size() != count) return;
    constexpr std::array<op, count> kind{Field::kind...};
    constexpr std::array<int, count> w{Field::w...}, d{Field::d...};
    for (std::size_t i = 0; i < count; ++i) {
      const parsed_format::fixed_field& x = f->layout[i];
      if (x.o != kind[i] || x.w != w[i] || (kind[i] == op::F && x.d != d[i])) return;
      cols_[i] = x.col;
    }
    line_ = f->layout_text + '\n';
    laid_ = true;
  }

  template <std::size_t... K, class... V>
  bool put(char* r, std::index_sequence<K...>, V... v) const {
    return (put_one<Field>(r + cols_[K], v) && ...);
  }
  template <class Fd, class V>
  [[gnu::always_inline]] static bool put_one(char* r, V v) {
    return detail::put_laid_field(r, v, Fd::w, Fd::d);
  }
};

}  // namespace fortio
