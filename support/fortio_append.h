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
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "fortio_format.h"
#include "fortio_items.h"
#include "fortio_status.h"

namespace fortio {

io_status append_items(std::string& text, const format& fmt, std::span<const out_item> items);
io_status append_items(std::string& text, std::string_view fmt, std::span<const out_item> items);
template <class F, class... A>
io_status append_records(std::string& text, const F& fmt, const A&... a) {
  const auto it = out_items(a...);
  return append_items(text, fmt, std::span<const out_item>(it.data(), it.size()));
}

}  // namespace fortio
