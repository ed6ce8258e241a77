// Text helpers of the indexing program: path splitting, column counting, the
// keyword search of the settings and resolution files, and the shortest
// layout of a number for a dialog field.
#pragma once

#include <string>
#include <string_view>

namespace macros {

// Splits a path at its last folder separator ("/" or "\"): directory gets
// everything up to and including it (blank when there is none), name the rest
// without trailing blanks.
void get_name_directory(std::string_view path, std::string& name, std::string& directory);

// Left-adjusts the line in place and returns the number of blank-separated
// items within its trimmed length (a blank line gives 1).
void nombre_de_colonnes(std::string& line, int& count);

// Reads lines from the unit's current position until one, left-adjusted, does
// not start with "!" or "#" and contains the key (compared without regard to
// case). found = 1 and line = that line, left-adjusted and as written;
// found = 0 at the end of the file or on a read error.
void recherche(int unit, std::string_view key, int& found, std::string& line);

// The number of decimals (0 to 5) that show the value's fractional part.
void determ_format(float value, int& decimals);
// The layout "(Iw)" or "(Fw.d)" that shows the value without blanks.
void format_ecriture(float value, int decimals, std::string& layout);
// The value in its shortest layout (at most 5 decimals): 0.015 for 0.0150,
// 10 for 10.0.
void transf_variable_text_formate(float value, std::string& text);

// Case conversion of the letters A-Z / a-z in place.
void lower_case(std::string& text);
void upper_case(std::string& text);

}  // namespace macros
