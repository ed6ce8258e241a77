// Fixed-length, blank-padded texts on std::string.
//
// A text of declared length n is a std::string of n characters, padded with
// blanks. Comparisons ignore trailing blanks (the shorter text is taken as
// padded with blanks). Positions at the interface count from 1; 0 means none.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fortio {

// The text padded with blanks or cut to exactly n characters.
std::string fixlen(std::string_view s, std::size_t n);
// Assigns src to dst keeping dst's length (padding with blanks or cutting).
void assign_fixed(std::string& dst, std::string_view src);
// Stores src into an output text: dst keeps its length (blank-padded or cut),
// or takes src whole when it has no length yet (empty on entry).
void assign_out(std::string& dst, std::string_view src);
// The words of a text: the runs of characters that are not separators.
std::vector<std::string> words(std::string_view text, std::string_view separators = " ");
// Pads with blanks or cuts s in place to n characters.
void set_length(std::string& s, std::size_t n);

// Length without trailing blanks.
int len_trim(std::string_view s);
// The text without its trailing blanks.
std::string trim(std::string_view s);
std::string_view trim_view(std::string_view s);
// Leading blanks moved to the end / trailing blanks moved to the front; the
// length is kept.
std::string adjustl(std::string_view s);
std::string adjustr(std::string_view s);

// Comparison as a fixed-length text: the shorter operand is padded with blanks.
// Returns <0, 0 or >0 by the character codes.
int compare(std::string_view a, std::string_view b);
// Equal apart from trailing blanks.
bool equal(std::string_view a, std::string_view b);

// 1-based position of the first (last when back) occurrence of sub in s, 0 when
// none. An empty sub is found at 1 (at len+1 when back).
int index(std::string_view s, std::string_view sub, bool back = false);
// 1-based position of the first (last when back) character of s that is in set;
// 0 when none.
int scan(std::string_view s, std::string_view set, bool back = false);
// 1-based position of the first (last when back) character of s that is not in
// set; 0 when every character is.
int verify(std::string_view s, std::string_view set, bool back = false);

// n copies of a text.
std::string repeat(std::string_view s, std::size_t n);

}  // namespace fortio
