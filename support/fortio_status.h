// The outcome of an I/O statement, as an iostat value plus a message.
#pragma once

#include <string>

namespace fortio {

// iostat values: 0 success, negative end conditions, positive errors.
inline constexpr int iostat_ok = 0;
inline constexpr int iostat_end = -1;          // end of file (also: an internal write past its last record)
inline constexpr int iostat_eor = -2;          // end of record (non-advancing input; an internal write past the record's end)
inline constexpr int iostat_bad_format = 1;    // a format text that cannot be parsed
inline constexpr int iostat_bad_value = 2;     // a field that is not a value of the item's type
inline constexpr int iostat_not_open = 3;      // no file connected to the unit
inline constexpr int iostat_open_failed = 4;   // OPEN refused (missing, existing, no access, ...)
inline constexpr int iostat_io_error = 5;      // the system refused a read, write or seek
inline constexpr int iostat_type = 7;          // an item whose type the edit descriptor cannot take
inline constexpr int iostat_bad_unit = 8;      // an operation the unit does not allow

struct io_status {
  int iostat = iostat_ok;
  std::string message;  // empty on success

  bool ok() const { return iostat == iostat_ok; }
  bool end() const { return iostat == iostat_end; }
  bool error() const { return iostat > 0; }
  explicit operator bool() const { return ok(); }
};

inline io_status make_status(int iostat, std::string message) {
  return io_status{iostat, std::move(message)};
}

}  // namespace fortio
