// Formatted output to a unit with each record shown to a watch before it is
// written: a check of what goes out without a copy of the records.
#pragma once

#include <span>
#include <string_view>

#include "fortio_format.h"

namespace fortio {

// The watch only looks: it writes nothing to the unit it watches (a record
// may be shown where it already lies in the file's buffer).
struct record_watch {
  virtual void record(std::string_view rec) = 0;

 protected:
  ~record_watch() = default;
};

// As write_items (advancing), each record shown to watch.
io_status write_items(int unit, const format& fmt, std::span<const out_item> items, record_watch& watch);

}  // namespace fortio
