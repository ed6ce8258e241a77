// Tesslib module string_utilities: reading the fields of the line that the
// free-format field reader (findfmt) has just checked.
#pragma once

#include <span>
#include <string_view>
#include <utility>

#include "fortio_read.h"

namespace string_utilities {

// Reads the items from aline with fmtformat, as
// fortio::read_str(aline, trim(fmtformat), items...) does: the same values
// and status. When fmtformat is the format the last findfmt call built, its
// fields are read at their columns without the format text.
fortio::io_status read_findfmt_items(std::string_view aline, std::string_view fmtformat,
                                     std::span<const fortio::in_item> items);
template <class... A>
fortio::io_status read_findfmt(std::string_view aline, std::string_view fmtformat, A&&... a) {
  const auto it = fortio::in_items(std::forward<A>(a)...);
  return read_findfmt_items(aline, fmtformat, std::span<const fortio::in_item>(it.data(), it.size()));
}

}  // namespace string_utilities
