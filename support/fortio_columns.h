// Formatted input of fields at known columns: what a format made of Iw, Fw.d,
// Aw or A items, each after TRn (skip n columns), reads from one record, for
// the code that has just built such a format for that record and knows its
// items (the formatted reader's own field conversions, without the format).
#pragma once

#include <span>
#include <string_view>

#include "fortio_items.h"

namespace fortio {

struct column_field {
  enum kind_type : char { integer = 'i', real = 'f', text = 'a' };
  kind_type kind = real;
  int skip = 0;
  int width = 0;  // text: < 0 for A alone
  int decimals = 0;
};

// Reads the items from the record as read_str(record, that format, items...)
// does (the same values; blanks ignored), and tells whether every item was
// read so. False where that read reports an error (a bad value, an item the
// field does not suit, more items than fields): the items before the one
// that failed hold what that read gives them, the others are unchanged, and
// the format's own read then gives its status.
bool read_columns(std::string_view record, std::span<const column_field> fields, std::span<const in_item> items);

}  // namespace fortio
