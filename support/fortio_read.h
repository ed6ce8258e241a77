// Formatted and list-directed input.
//
// Formatted input (read(u,fmt)): blanks in numeric fields are ignored (BN, the
// default; BZ makes them zeros), an all-blank numeric field reads 0, a real
// field without a point takes d implied decimals (F7.4 reading "12345" gives
// 1.2345) and an explicit point overrides them; exponents are E, D, e, d or a
// bare sign ("1.5+3"); a record shorter than the format is padded with
// blanks. Text items: Aw into a text of length n takes the rightmost n of w
// characters when w >= n, else w characters padded with blanks; a text of
// length 0 takes the field as it is (A alone: the rest of the record).
//
// List-directed input (read(u,*)): values separated by blanks, commas or line
// ends; more lines are read while items remain; r*value repeats, r* and empty
// comma fields are nulls (the item keeps its value); '/' ends the read leaving
// the remaining items unchanged; texts quoted ('..' or "..", doubled quotes)
// or unquoted (up to a separator).
//
// After an advancing read the rest of the last record is skipped. Errors come
// back as a status, never as an exception; items read before an error or an
// end of file keep what they received.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "fortio_format.h"
#include "fortio_items.h"
#include "fortio_status.h"

namespace fortio {

template <class... A>
std::array<in_item, sizeof...(A)> in_items(A&&... a) {
  return {make_in_item(std::forward<A>(a))...};
}

// ---- formatted input -------------------------------------------------------
// The blank mode a statement starts in, as BLANK= of the READ (or of the
// unit's OPEN) sets it: null, blanks in numeric fields are ignored; zero,
// they are zeros (read(u, fmt, blank='zero')). BN and BZ in the format change
// it for the rest of the statement. The blanks that pad a short record are
// never zeros: a field cut by the end of the record reads what it holds.
enum class blank_mode { null, zero };

io_status read_items(int unit, const format& fmt, std::span<const in_item> items,
                     blank_mode blank = blank_mode::null);
io_status read_items(int unit, std::string_view fmt, std::span<const in_item> items,
                     blank_mode blank = blank_mode::null);
// Internal read from one record (a character variable).
io_status read_internal_items(std::string_view record, const format& fmt, std::span<const in_item> items,
                              blank_mode blank = blank_mode::null);
io_status read_internal_items(std::string_view record, std::string_view fmt, std::span<const in_item> items,
                              blank_mode blank = blank_mode::null);
// Internal read from records (a character array).
io_status read_records_items(std::span<const std::string> records, const format& fmt, std::span<const in_item> items,
                             blank_mode blank = blank_mode::null);
io_status read_records_items(std::span<const std::string> records, std::string_view fmt,
                             std::span<const in_item> items, blank_mode blank = blank_mode::null);

template <class F, class... A>
io_status read(int unit, const F& fmt, A&&... a) {
  const auto it = in_items(std::forward<A>(a)...);
  return read_items(unit, fmt, std::span<const in_item>(it.data(), it.size()));
}
template <class F, class... A>
io_status read_str(std::string_view record, const F& fmt, A&&... a) {
  const auto it = in_items(std::forward<A>(a)...);
  return read_internal_items(record, fmt, std::span<const in_item>(it.data(), it.size()));
}
// read(u, fmt, blank=...) and read(record, fmt, blank=...).
template <class F, class... A>
io_status read_blank(int unit, blank_mode blank, const F& fmt, A&&... a) {
  const auto it = in_items(std::forward<A>(a)...);
  return read_items(unit, fmt, std::span<const in_item>(it.data(), it.size()), blank);
}
template <class F, class... A>
io_status read_str_blank(std::string_view record, blank_mode blank, const F& fmt, A&&... a) {
  const auto it = in_items(std::forward<A>(a)...);
  return read_internal_items(record, fmt, std::span<const in_item>(it.data(), it.size()), blank);
}

// ---- list-directed input ---------------------------------------------------
io_status read_list_items(int unit, std::span<const in_item> items);
// From a text whose records are separated by '\n'.
io_status read_list_str_items(std::string_view text, std::span<const in_item> items);

template <class... A>
io_status read_list(int unit, A&&... a) {
  const auto it = in_items(std::forward<A>(a)...);
  return read_list_items(unit, std::span<const in_item>(it.data(), it.size()));
}
template <class... A>
io_status read_list_str(std::string_view text, A&&... a) {
  const auto it = in_items(std::forward<A>(a)...);
  return read_list_str_items(text, std::span<const in_item>(it.data(), it.size()));
}

}  // namespace fortio
