// What the two CIF writers share: the channel and the line builders.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace pravon_to_cif::detail {

// Closes the CIF channel and any unit the file is open on, then opens the
// file for writing (appended, or created anew) on a free unit.
void open_channel(std::string_view file_name, bool append);
// One record on the CIF channel, as given / blank-padded to width.
void line(std::string_view text);
void padded(std::string_view text, std::size_t width);
// name with value from the given column (one blank at least between them).
std::string item_at(std::string_view name, std::size_t column, std::string_view value);
// text with comment from the given column.
std::string trailer_at(std::string text, std::string_view comment, std::size_t column);
// An item whose comment continues alone on the next lines, from column 43;
// its value "?" in the given column unless value is false (a text field
// follows).
void item_with_trailer(std::string_view name, std::size_t column, std::initializer_list<std::string_view> comments,
                       std::size_t width, bool value = true);
// A text field: the name, its one body line and the closing ";".
void text_field(std::string_view name, std::string_view body, std::size_t width);
// value(sigma) left-adjusted and trimmed.
std::string value_text(float value, float sigma);
// Writes text into buf from column (1-based), further right when the text
// before reaches that column, so that a blank always separates them.
void place(std::string& buf, std::size_t column, std::string_view text);
// The profile agreement factors of pattern n, and the character-set test.
void agreement_block(int n);
void charset_block();
// The specimen items of both files (the structure file adds its comment).
void specimen_items(std::size_t width, bool structure_file);

}  // namespace pravon_to_cif::detail
