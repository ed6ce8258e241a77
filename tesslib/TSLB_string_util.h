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

// ----------------------------------------------------------- fraction texts
// Short fraction texts of reals, as symmetry operators print them. A value is
// whole, or equal to a fraction, within the math_gen tolerance. text keeps
// its length (empty: 4, 6, 16 characters, or the packed length).
// "+1/2", "-1/4", "+2", " 0", "-1"; "**/*" when no fraction n/d with
// n = 1..9, d = 2..9 fits.
void get_fraction_1dig(float v, std::string& text);
// The same with n, d = 1..24 (d from 2); "***/**" when nothing fits.
void get_fraction_2dig(float v, std::string& text);
// "( 1/2, 0  ,-1/4)": fixed four-column cells, "+" shown as a blank.
void frac_trans_1dig(std::span<const float, 3> vec, std::string& text);
// "(1/2,0,-1/4)": the cells of get_fraction_2dig, without "+" or blanks.
void frac_trans_2dig(std::span<const float, 3> vec, std::string& text);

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
// In the bond-valence front end's build no word is checked before it is
// decoded: a "+" after the exponent letter is taken (1.5E+2 is 150), and any
// other character out of place fails where decoding reaches it, with
// "Limits of digit variable exceeded in GETNUM".
void getnum(std::string_view line, std::span<float> values, std::span<int> integers, int& count);
namespace detail {
// True when getnum checks a word's characters before decoding it (the
// standard build), false in the bond-valence front end's build; defined
// beside getnum.
bool getnum_checks_characters();
// getnum's words, each checked first (check_characters) or only decoded.
void getnum_words(std::string_view line, std::span<float> values, std::span<int> integers, int& count,
                  bool check_characters);
}  // namespace detail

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

// ------------------------------------------------------------ text files
// Number of records of a text file (0 when it does not exist). A file that
// is already open is rewound afterwards, otherwise it is opened read-only on
// a free unit and closed again.
void number_lines(std::string_view file_name, int& count);
// Loads the first count records of the file into lines(1..count), opening or
// rewinding it as number_lines does. A missing file sets
// "Not exist the file"; a count above the array's extent loads only what fits
// and sets "Dimension of the lines array exceeded in READING_LINES"; a file
// shorter than count leaves the elements past its end blank.
void reading_lines(std::string_view file_name, int count, std::span<std::string> lines);
// First unit of 1..499 not connected to a file, -1 when all are.
void get_logunit(int& unit);

// ------------------------------------------------------------ value(sigma)
// Writes value(sigma), the sigma in units of the last written digit, with
// one leading blank unless the text begins with "-". text keeps its length
// (empty: the result's own length).
void setnum_std(float value, float sigma, std::string& text);

// ----------------------------------------------------- free-format reader
// Diagnosis block of the field reader: lines 1..nlines are meant for
// printing. Callers may fill it themselves.
struct findfmt_message_type {
  int nlines = 0;
  std::array<std::string, 5> txt;  // 132 characters each
};

// Result of the last findfmt call: 0 success, -1 end of file, -100 - s a read
// error of status s, 1 to 12 a field error (table text of that index).
extern int findfmt_error_code;
extern findfmt_message_type findfmt_message;
// File line number of the line last read, counted from the start given to
// init_findfmt.
extern int findfmt_lines_read;

// Starts the line counter at nline (0 when absent) and empties the block;
// the error code is left alone.
void init_findfmt(std::optional<int> nline = std::nullopt);

// Fetches the next data line from unit (skipping blank lines and lines that
// begin with "!" or "#"), or takes aline as it is when unit <= 0, checks its
// blank-separated fields against the template (I integer, F real, 1-9 text of
// at most that many characters) and builds in fmtformat a column-exact read
// format for them. fmtformat keeps its length (empty: unbounded). aline keeps
// its length but is never cut: a longer record lengthens it. Blanks and tabs
// separate fields; a tab among the separators before a number is turned into
// a blank in aline. Every failure but the end of file fills the block (an
// empty numeric field, code 8, included), and an exponent letter in an
// integer field is code 5 wherever it stands.
void findfmt(int iunit, std::string& aline, std::string_view fmtfields, std::string& fmtformat);

// The steps of findfmt. Positions are 1-based columns; 0 is before the first.
// Next template field: 0 past the end, -1 integer, -2 real, 49..57 text.
void sgetftmfield(int& ifield, std::string_view fmtfields, int& i, int n);
// One text or numeric field of aline(1..n) scanned from position i.
void treatmcharfield(int& icode, std::string& aline, int n, int& i, int& nlong);
void treatnumerfield(int& icode, std::string& aline, int n, int& i, int& nlong);
// Appends one format item and its comma at position ifmt.
void buildfmt(int icode, int nlong, int& ifmt, std::string& fmtformat);
// Fills the diagnosis block for the current error code, marking position i.
void findfmt_err(std::string_view aline, int i);

}  // namespace string_utilities
