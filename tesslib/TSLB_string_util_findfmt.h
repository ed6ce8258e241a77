// Tesslib module string_utilities: the two scans of the free-format field
// reader (findfmt), for the tests that hold them together.
#pragma once

#include <string>
#include <string_view>

namespace string_utilities::detail {

// findfmt itself when one_pass is true. A plain line (blanks between the
// fields, plain numbers, words within their widths) is then scanned in one
// pass; with one_pass false every line takes the field-by-field scan that
// every other line takes. Both give the same codes, formats, lines and
// diagnosis blocks.
void findfmt_scan(int iunit, std::string& aline, std::string_view fmtfields, std::string& fmtformat, bool one_pass);

// Lines the one-pass scan has built the format of, since the start.
extern long findfmt_one_pass_lines;

}  // namespace string_utilities::detail
