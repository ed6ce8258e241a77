/*
 * Text helpers for input lines, file paths and dialog fields. A number becomes text in steps: the
 * decimals it needs are found first, then the narrowest layout that holds it, and then it is
 * written. The search for a heading ignores letter case by lowering copies of both texts.
 */
#include "dikhot_macros.h"

#include <cmath>

#include "fortio.h"

namespace macros {

void get_name_directory(std::string_view path, std::string& name, std::string& directory) {
  const std::string_view t = fortio::trim_view(path);
  // The separator stays with the directory, so directory + name is the trimmed path:
  // "data/run1/lab6.dat" gives "data/run1/" and "lab6.dat".
  const std::size_t p = t.find_last_of("/\\");
  if (p == std::string_view::npos) {
    directory.clear();
    name = std::string(t);
    return;
  }
  directory = std::string(t.substr(0, p + 1));
  name = std::string(t.substr(p + 1));
}

void nombre_de_colonnes(std::string& line, int& count) {
  line = fortio::adjustl(line);
  const int n = fortio::len_trim(line);
  // Starts at 1 for the first word and adds one at each step from blank to text: "0.03 10  1"
  // gives 3.
  count = 1;
  for (int i = 1; i < n; ++i)
    if (line[static_cast<std::size_t>(i)] != ' ' && line[static_cast<std::size_t>(i - 1)] == ' ') ++count;
}

void recherche(int unit, std::string_view key, int& found, std::string& line) {
  std::string k = fortio::trim(key);
  lower_case(k);
  found = 0;
  std::string rec;
  // The search begins at the unit's current record and stops right behind a match; line gets that
  // record trimmed, in its own letter case, or becomes empty at the end of the file.
  while (fortio::read_record(unit, rec)) {
    rec = fortio::trim(fortio::adjustl(rec));
    if (!rec.empty() && (rec[0] == '!' || rec[0] == '#')) continue;
    std::string low = rec;
    lower_case(low);
    if (low.find(k) != std::string::npos) {
      found = 1;
      line = rec;
      return;
    }
  }
  line.clear();
}

void determ_format(float value, int& decimals) {
  const float mag = std::fabs(value);
  const float f = mag - std::trunc(mag);
  // Works in units of 1.0E-5, and the rounding absorbs the float's own error: 0.25 becomes 25000
  // with three trailing zeros, so 2 decimals.
  const long k = std::lround(f * 100000.0f);
  decimals = 0;
  if (k == 0) return;
  const std::string s = fortio::edit("I5", static_cast<int>(k));
  int zeros = 0;
  for (int i = static_cast<int>(s.size()) - 1; i >= 0 && s[static_cast<std::size_t>(i)] == '0'; --i) ++zeros;
  decimals = 5 - zeros;
}

void format_ecriture(float value, int decimals, std::string& layout) {
  if (decimals == 0) {
    const std::string w = fortio::trim(fortio::adjustl(fortio::edit("I16", static_cast<long long>(std::trunc(value)))));
    layout = "(I" + std::to_string(w.size()) + ")";
  } else {
    // Written wide first, then measured: -1.25 with 2 decimals takes five characters, sign
    // included, and gives "(F5.2)".
    const std::string w =
        fortio::trim(fortio::adjustl(fortio::edit("F16." + std::to_string(decimals), value)));
    layout = "(F" + std::to_string(w.size()) + "." + std::to_string(decimals) + ")";
  }
}

void transf_variable_text_formate(float value, std::string& text) {
  int decimals = 0;
  determ_format(value, decimals);
  std::string layout;
  format_ecriture(value, decimals, layout);
  if (decimals == 0)
    text = fortio::write_str(layout, static_cast<int>(std::trunc(value)));
  else
    text = fortio::write_str(layout, value);
}

void lower_case(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
}

void upper_case(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
}

}  // namespace macros
