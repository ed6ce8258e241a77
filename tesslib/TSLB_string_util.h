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

// ------------------------------------------------------- words and numbers
// Cuts the first blank-separated word off the line (tabs are ordinary
// characters). The line keeps its length and is left-adjusted; rest_len
// receives its significant length, word the word (blank-padded or cut to its
// length), word_len the word's length.
void cutst(std::string& line, int* rest_len = nullptr, std::string* word = nullptr,
           int* word_len = nullptr);

// Splits the line into its words, one per element from element 1. A word
// that finds the array full sets "Dimension of DIRE exceeded"; the count is
// then the array's extent.
void getword(std::string_view line, std::span<std::string> words, int& count);

// Parses every word of the line as a number made of digits, ".", "-" and
// "E"/"e" ("+" and "D" are rejected). values receives each number, integers
// its integer part with its sign (saturated at the 32-bit limits). Stops at
// the first bad word, keeping what was stored before it; a number that finds
// the arrays full sets "Dimension of the number arrays exceeded in GETNUM".
void getnum(std::string_view line, std::span<float> values, std::span<int> integers, int& count);

// Parses every word as value(sigma); a word without brackets has sigma 0.
// More values than the arrays hold set
// "Dimension of the number arrays exceeded in GETNUM_STD".
void getnum_std(std::string_view line, std::span<float> values, std::span<float> sigmas,
                int& count);

// ----------------------------------------------------------- keyword lines
// The first line of lines(first..min(last, extent)) that holds the keyword
// (left-adjusted and lower-cased, at its full length) anywhere, compared in
// lower case; blank lines are skipped, and lines whose first non-blank
// character is "!" except by read_key_strval. The value text is the line from
// the keyword on, less its first word. On a match first becomes the line's
// index (read_key_value and read_key_valuest: only when the numbers parse).
void read_key_str(std::span<const std::string> lines, int& first, int last,
                  std::string_view keyword, std::string& text);
void read_key_strval(std::span<const std::string> lines, int& first, int last,
                     std::string_view keyword, std::string& text);
// With the numeric group: text receives the first word of the value text and
// the words after it go through getnum.
void read_key_strval(std::span<const std::string> lines, int& first, int last,
                     std::string_view keyword, std::string& text, std::span<float> values,
                     std::span<int> integers, int& count);
void read_key_value(std::span<const std::string> lines, int& first, int last,
                    std::string_view keyword, std::span<float> values, std::span<int> integers,
                    int& count);
void read_key_valuest(std::span<const std::string> lines, int& first, int last,
                      std::string_view keyword, std::span<float> values,
                      std::span<float> sigmas, int& count);

}  // namespace string_utilities
