// Run-time FORMAT interpreter and edit-descriptor output.
//
// Format texts are parsed once and cached by their text, so a format used in a
// loop is not parsed again. Supported: A[w], Iw[.m], Fw.d, Ew.d[Ee], ESw.d[Ee],
// ENw.d[Ee], Dw.d, Gw.d[Ee], Lw, nX, Tn, TLn, TRn, /, :, kP, S, SP, SS, BN,
// BZ, $ (no line end), quoted literals ('..' or ".." with doubled quotes), nH
// literals, repeat counts and nested groups, and format reversion. Blanks are
// not significant outside literals; case is not significant. I0 and F0.d give
// the minimal width.
//
// Format control as a Fortran run time has it: output ends at the first data
// edit descriptor (or ':') met with no item left, after the literals and
// positionings before it; when items remain at the closing bracket, a new
// record starts and control returns to the last top-level group (with its
// repeat count), or to the start when there is none. kP, SP/SS and BN/BZ hold
// until changed within the statement. A record is as long as its rightmost
// character written: trailing X or T moves add no blanks. An item whose type
// the descriptor cannot take (I for a real, F for an integer, ...) is the
// status iostat_type; G takes any type.
//
// Values print from their exact binary value, rounded to nearest (ties to
// even): a float prints as REAL(4), a double as REAL(8). A field too narrow
// is filled with asterisks. Errors, as a Fortran run time reports them: Iw.m
// with m > w and G without its digits do not parse; E, D (and G in its E
// form) with a scale factor outside -d < k < d + 2 stop the statement.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fortio_items.h"
#include "fortio_status.h"

namespace fortio {

struct parsed_format;

// A parsed format. Cheap to copy; holding one avoids even the cache look-up.
class format {
 public:
  format() = default;
  explicit format(std::string_view text);  // parses, or finds in the cache
  bool ok() const { return p_ != nullptr; }
  const io_status& status() const { return status_; }  // the parse error, if any
  const parsed_format* get() const { return p_.get(); }

 private:
  std::shared_ptr<const parsed_format> p_;
  io_status status_;
};

// Items from arguments.
template <class... A>
std::array<out_item, sizeof...(A)> out_items(const A&... a) {
  return {make_out_item(a)...};
}

// ---- formatted output ----------------------------------------------------
// To a unit. advance = false leaves the last record open (advance='no'): the
// next write to the unit continues it.
io_status write_items(int unit, const format& fmt, std::span<const out_item> items, bool advance = true);
io_status write_items(int unit, std::string_view fmt, std::span<const out_item> items, bool advance = true);
// Internal write: the records (at least one) are appended to records.
io_status format_items(std::vector<std::string>& records, const format& fmt, std::span<const out_item> items);
io_status format_items(std::vector<std::string>& records, std::string_view fmt, std::span<const out_item> items);

template <class F, class... A>
io_status write(int unit, const F& fmt, const A&... a) {
  const auto it = out_items(a...);
  return write_items(unit, fmt, std::span<const out_item>(it.data(), it.size()), true);
}
// write(unit, fmt, advance='no')
template <class F, class... A>
io_status write_na(int unit, const F& fmt, const A&... a) {
  const auto it = out_items(a...);
  return write_items(unit, fmt, std::span<const out_item>(it.data(), it.size()), false);
}
// Internal write to a text: the records joined by '\n'. A text that fits in
// the string itself costs no heap allocation.
io_status join_items(std::string& text, const format& fmt, std::span<const out_item> items);
io_status join_items(std::string& text, std::string_view fmt, std::span<const out_item> items);
template <class F, class... A>
std::string write_str(const F& fmt, const A&... a) {
  const auto it = out_items(a...);
  std::string r;
  join_items(r, fmt, std::span<const out_item>(it.data(), it.size()));
  return r;
}
// Internal write to a list of records (a character array).
template <class F, class... A>
std::vector<std::string> write_records(const F& fmt, const A&... a) {
  const auto it = out_items(a...);
  std::vector<std::string> recs;
  format_items(recs, fmt, std::span<const out_item>(it.data(), it.size()));
  return recs;
}
// Internal write into a character variable. A variable of length n > 0 keeps
// it (the record is padded with blanks); a longer record is iostat_eor (the
// text holds its first n characters) and a second record iostat_end, as in
// Fortran. An empty variable takes the record's length.
io_status write_internal_items(std::string& var, const format& fmt, std::span<const out_item> items);
io_status write_internal_items(std::string& var, std::string_view fmt, std::span<const out_item> items);
template <class F, class... A>
io_status write_internal(std::string& var, const F& fmt, const A&... a) {
  const auto it = out_items(a...);
  return write_internal_items(var, fmt, std::span<const out_item>(it.data(), it.size()));
}

// ---- list-directed output (write(u,*)) -----------------------------------
// One record: a leading blank, items separated by one blank (none between two
// texts); integers in 11 columns (20 for 64-bit), logicals as T/F, texts as
// they are, REAL(4) with 9 and REAL(8) with 17 significant digits.
io_status write_list_items(int unit, std::span<const out_item> items);
std::string list_items_str(std::span<const out_item> items);
template <class... A>
io_status write_list(int unit, const A&... a) {
  const auto it = out_items(a...);
  return write_list_items(unit, std::span<const out_item>(it.data(), it.size()));
}
template <class... A>
std::string list_str(const A&... a) {
  const auto it = out_items(a...);
  return list_items_str(std::span<const out_item>(it.data(), it.size()));
}

// ---- single fields ---------------------------------------------------------
// One value through one edit descriptor (such as "F10.5"), as a format
// "(desc)" would print it on its own.
std::string edit(std::string_view descriptor, double x);
std::string edit(std::string_view descriptor, float x);
std::string edit(std::string_view descriptor, long long i);
inline std::string edit(std::string_view descriptor, int i) { return edit(descriptor, static_cast<long long>(i)); }

}  // namespace fortio
