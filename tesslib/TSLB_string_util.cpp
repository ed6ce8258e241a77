// Tesslib module string_utilities: error pair, case, blanks and text sets.
#include "TSLB_string_util.h"

#include <algorithm>
#include <cstddef>

namespace string_utilities {

namespace {

constexpr std::size_t err_mess_len = 150;

// Length up to the last non-blank character.
std::size_t significant_length(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

std::string_view trimmed(std::string_view text) { return text.substr(0, significant_length(text)); }

std::size_t declared_length(std::span<const std::string> texts) {
  std::size_t len = 0;
  for (const auto& t : texts) len = std::max(len, t.size());
  return len;
}

}  // namespace

bool err_string = false;
std::string err_string_mess(err_mess_len, ' ');

void init_err_string() {
  err_string = false;
  err_string_mess.assign(err_mess_len, ' ');
}

// ------------------------------------------------------ case, blanks, sets

void lcase(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
}

void ucase(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

std::string l_case(std::string_view text) {
  std::string out(text);
  lcase(out);
  return out;
}

std::string u_case(std::string_view text) {
  std::string out(text);
  ucase(out);
  return out;
}

std::string pack_string(std::string_view text) {
  const std::size_t n = significant_length(text);
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (text[i] != ' ') out.push_back(text[i]);
  out.resize(n, ' ');
  return out;
}

bool equal_sets_text(std::span<const std::string> text1, int n1,
                     std::span<const std::string> text2, int n2) {
  n1 = std::max(n1, 0);
  n2 = std::max(n2, 0);
  if (n1 != n2) return false;
  if (declared_length(text1) != declared_length(text2)) return false;
  if (static_cast<std::size_t>(n1) > text1.size() || static_cast<std::size_t>(n2) > text2.size())
    return false;
  for (int i = 0; i < n1; ++i) {
    const std::string_view a = trimmed(text1[i]);
    bool found = false;
    for (int j = 0; j < n2 && !found; ++j) found = (a == trimmed(text2[j]));
    if (!found) return false;
  }
  return true;
}

}  // namespace string_utilities
