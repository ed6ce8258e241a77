// Tesslib module string_utilities: case conversion, blanks, word cutting,
// number parsing, value(sigma) texts, keyword lines, fraction texts and the
// free-format field reader used by every keyword-and-line input file.
//
// Conventions of this module
// - Texts have fixed lengths. A text argument is a std::string whose size is
//   its declared length; a text that the caller passes in for output
//   (std::string&) keeps the size it had on entry, the result being
//   blank-padded or cut to it. An output text that is empty on entry has no
//   declared length and receives the result at its natural length (nothing
//   is cut). Comparisons ignore trailing blanks.
// - An array of texts is a span of std::string; the declared length of its
//   elements is the largest size among them (all equal for a padded array).
//   An element receiving a text keeps its size, or takes the text's own
//   length when it is empty.
// - Number arrays are spans: their extents are the caller's array sizes and
//   are always checked.
// - Optional outputs are pointers (nullptr when absent); the optional input
//   of init_findfmt is a std::optional.
// - Indices at the interface count from 1; 0 means none.
// - Error pair err_string / err_string_mess (150 characters, blank-padded),
//   cleared by init_err_string. The field reader has its own code and block.
// - Nothing here is re-entrant: work texts and the reader's state are module
//   data.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace string_utilities {

// ---------------------------------------------------------------- error pair
extern bool err_string;
extern std::string err_string_mess;  // 150 characters, blank-padded

void init_err_string();

// ------------------------------------------------------ case, blanks, sets
// Copies of the text with "A".."Z" turned into "a".."z" (l_case) or the
// reverse (u_case); every other character is left alone.
std::string l_case(std::string_view text);
std::string u_case(std::string_view text);
void lcase(std::string& text);
void ucase(std::string& text);

// The text without any blank, blank-padded to the text's significant length.
// Tabs are kept.
std::string pack_string(std::string_view text);

// True when both counts and both declared text lengths agree and each of the
// first n1 texts of text1 equals one of the first n2 texts of text2 (trailing
// blanks ignored). A count above its array's extent names texts that do not
// exist and gives false; a negative count counts as 0.
bool equal_sets_text(std::span<const std::string> text1, int n1,
                     std::span<const std::string> text2, int n2);

}  // namespace string_utilities
