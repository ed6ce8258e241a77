/*
 * Pads, cuts, compares and searches blank-padded texts, with no state kept between calls. Trailing
 * blanks are measured in one place, len_trim; trim_view cuts a view at that length, and trim,
 * equal and adjustr build on one or the other. The search functions turn the library's 0-based
 * positions into 1-based ones, so that 0 is left to mean not found.
 */
#include "fortio_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace fortio {

std::string fixlen(std::string_view s, std::size_t n) {
  std::string r(n, ' ');
  s.copy(r.data(), std::min(n, s.size()));
  return r;
}

void assign_fixed(std::string& dst, std::string_view src) {
  // The length is taken before assign, which changes dst's size.
  const std::size_t n = dst.size();
  if (src.size() >= n) {
    dst.assign(src.substr(0, n));
  } else {
    dst.assign(src);
    dst.append(n - src.size(), ' ');
  }
}

void assign_out(std::string& dst, std::string_view src) {
  // The first store into an empty dst fixes its length: after "abc", storing "hello" leaves "hel".
  if (dst.empty())
    dst.assign(src);
  else
    assign_fixed(dst, src);
}

std::vector<std::string> words(std::string_view text, std::string_view separators) {
  const bool one = separators.size() == 1;
  const char only = one ? separators[0] : ' ';
  auto is_sep = [&](char c) { return one ? c == only : separators.find(c) != std::string_view::npos; };
  // Counted first, so that the list is allocated once.
  std::size_t count = 0;
  // A word is counted at its first character, one that follows a separator or starts the text.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!is_sep(text[i]) && (i == 0 || is_sep(text[i - 1]))) ++count;
  std::vector<std::string> w;
  w.reserve(count);
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_sep(text[i])) ++i;
    const std::size_t b = i;
    while (i < text.size() && !is_sep(text[i])) ++i;
    if (i > b) w.emplace_back(text.substr(b, i - b));
  }
  return w;
}

void set_length(std::string& s, std::size_t n) { s.resize(n, ' '); }

int len_trim(std::string_view s) {
  // Records are padded to their full length: the trailing blanks are passed
  // eight at a time, the rest one by one.
  constexpr std::uint64_t blanks = 0x2020202020202020ULL;
  std::size_t n = s.size();
  while (n >= 8) {
    std::uint64_t w;
    // memcpy reads the eight bytes at any alignment. A block that is not all blank is left to the
    // loop below: "abc" plus 17 blanks goes 20, 12, 4 here, then 3.
    std::memcpy(&w, s.data() + n - 8, 8);
    if (w != blanks) break;
    n -= 8;
  }
  while (n > 0 && s[n - 1] == ' ') --n;
  return static_cast<int>(n);
}

// The view shares the storage of s and must not outlive it.
std::string_view trim_view(std::string_view s) { return s.substr(0, static_cast<std::size_t>(len_trim(s))); }

std::string trim(std::string_view s) { return std::string(trim_view(s)); }

std::string adjustl(std::string_view s) {
  std::size_t k = 0;
  while (k < s.size() && s[k] == ' ') ++k;
  std::string r(s.substr(k));
  r.append(k, ' ');
  return r;
}

std::string adjustr(std::string_view s) {
  const std::size_t t = static_cast<std::size_t>(len_trim(s));
  std::string r(s.size() - t, ' ');
  r.append(s.substr(0, t));
  return r;
}

int compare(std::string_view a, std::string_view b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Unsigned codes put bytes above 127 after ASCII. Padding counts as a real blank, so "ab" is
    // greater than "ab" plus a tab (32 against 9).
    const unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

bool equal(std::string_view a, std::string_view b) { return trim_view(a) == trim_view(b); }

int index(std::string_view s, std::string_view sub, bool back) {
  const std::size_t p = back ? s.rfind(sub) : s.find(sub);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

int scan(std::string_view s, std::string_view set, bool back) {
  const std::size_t p = back ? s.find_last_of(set) : s.find_first_of(set);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

int verify(std::string_view s, std::string_view set, bool back) {
  // With an empty set, any non-empty s matches at its first character, or at its last when back.
  const std::size_t p = back ? s.find_last_not_of(set) : s.find_first_not_of(set);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

std::string repeat(std::string_view s, std::size_t n) {
  std::string r;
  r.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) r.append(s);
  return r;
}

}  // namespace fortio
