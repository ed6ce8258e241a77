/*
 * Text, number-format, keyword-search and colour helpers shared by the plotting engine. Most work
 * on their arguments alone, while the column count, the window check, the index search and the
 * error handler also use the shared settings in pv, with pv.Lecture_ok carrying the outcome of a
 * read. Messages to the user go through the current host. Number formatting runs in a chain:
 * determ_format finds the decimals, format_ecriture builds a descriptor from them and
 * transf_variable_text_formate writes the text.
 */
#include "macros.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <thread>

#include "fortio.h"
#include "host.h"
#include "plotvue_params.h"
#include "pvu_log.h"

using plotvue_params::pv;

namespace macros {

namespace {

std::string left_adjusted_trimmed(std::string_view s) { return fortio::trim(fortio::adjustl(s)); }

// The keyword search on one line already read (shared by both forms of recherche).
bool line_matches(std::string& line, const std::string& key, bool& found) {
  // The caller's line is replaced by its trimmed lower-case form, so key must already be in lower
  // case to match.
  line = l_case(left_adjusted_trimmed(line));
  if (line.find(key) == std::string::npos) return false;
  // A key inside a line starting with ! or # also ends the search, but with found false.
  found = !(line.starts_with('!') || line.starts_with('#'));
  return true;
}

}  // namespace

// ------------------------------------------------------------------- text_lines --

text_lines::text_lines(std::string_view contents, std::size_t width) {
  // Splits at line feeds. A final line feed adds no empty line, so "a\nb\n" gives two lines, while
  // an empty line in the middle is kept.
  std::size_t start = 0;
  while (start < contents.size()) {
    std::size_t end = contents.find('\n', start);
    if (end == std::string_view::npos) end = contents.size();
    std::string_view line = contents.substr(start, end - start);
    // The carriage return goes before the width cut, so it never uses up a column.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line.substr(0, std::min(width, line.size())));
    start = end + 1;
  }
}

// Binary mode leaves the line ends to the constructor, the same on each platform. If the file
// cannot be opened, out is emptied and not left with old contents.
bool text_lines::load(const std::string& file_name, std::size_t width, text_lines& out) {
  std::ifstream in(file_name, std::ios::binary);
  if (!in) {
    out = text_lines();
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  out = text_lines(buffer.str(), width);
  return true;
}

bool text_lines::next(std::string& line) {
  if (position_ >= lines_.size()) {
    line.clear();
    return false;
  }
  line = lines_[position_++];
  return true;
}

// ---------------------------------------------------------------- column count --

void nombre_de_colonnes(std::string_view line, int& n) {
  // The count starts at 1 and grows at each step from a blank to a non-blank character, so "1.0
  // 2.5 3.1" gives 3. An empty line also leaves n at 1, and pv.Lecture_ok is what tells it apart.
  n = 1;
  const std::string t = fortio::adjustl(line);
  const int length = fortio::len_trim(t);
  if (length == 0) {
    pv.Lecture_ok = false;
    return;
  }
  // Counting resumes after the last quote, which makes quoted text one column whatever blanks it
  // holds: "a b" in quotes followed by 1 2 gives 3.
  const std::size_t quote = t.rfind('"');
  const std::size_t start = quote == std::string::npos ? 0 : quote + 1;
  // Starting no lower than 1 keeps t[i - 1] inside the text.
  for (std::size_t i = std::max<std::size_t>(start, 1); i < static_cast<std::size_t>(length); ++i)
    if (t[i] != ' ' && t[i - 1] == ' ') ++n;

  if (!(pv.PAN_file.XRDML || pv.file_.UXD)) {
    // One list-directed read of the n items; an item that reads as -NaN stops the line.
    std::vector<std::string> items(static_cast<std::size_t>(n));
    (void)fortio::read_list_str(line, std::span<std::string>(items));
    for (int k = 1; k <= n; ++k) {
      if (fortio::trim(items[static_cast<std::size_t>(k - 1)]) == "-NaN") {
        const std::string text =
            " ==> Error reading: string " + fortio::edit("I2", k) + " is -NaN !!";
        pv.trash_box = plotvue_host::current().message_box(text, "WARNING:");
        pv.Lecture_ok = false;
        // Leaving here keeps pv.Lecture_ok false; the line after the loop would set it to true.
        return;
      }
    }
  }
  pv.Lecture_ok = true;
}

// ---------------------------------------------------------------- text helpers --

bool remove_character_left(char car, std::string& text) {
  // A blank is refused as the character to remove. Blanks between removed characters vanish too,
  // because the text is left-adjusted after each removal: with '#', "## # title" ends up starting
  // at "title".
  if (car == ' ') return false;
  while (!text.empty() && text.front() == car) text = fortio::adjustl(text.substr(1));
  return true;
}

bool get_texte(int unit, std::string& text) {
  while (true) {
    std::string line;
    if (!fortio::read_record(unit, line)) {
      text.clear();
      return false;
    }
    text = fortio::adjustl(line);
    // Comment records are skipped even when indented, as the test follows the left adjustment. An
    // empty record counts as text and is returned.
    if (!text.starts_with('!')) return true;
  }
}

void lower_case(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
}

void upper_case(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

std::string l_case(std::string_view text) {
  std::string copy(fortio::trim_view(text));
  lower_case(copy);
  return copy;
}

std::string u_case(std::string_view text) {
  std::string copy(fortio::trim_view(text));
  upper_case(copy);
  return copy;
}

bool without_car(std::string& text, char car) {
  if (car == ' ') return false;
  std::erase(text, car);
  return true;
}

void wait(float seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void test_extension(std::string& name, std::string_view ext) {
  // A dot anywhere in the name counts as an extension: "data" with ".dat" becomes "data.dat", but
  // "run.1" stays.
  if (name.find('.') == std::string::npos) name = fortio::trim(name) + fortio::trim(ext);
}

char verif_logical_item(bool flag) { return flag ? 'T' : 'F'; }

// ------------------------------------------------------------ number formatting --

void determ_format(float x, int& nd, int nmax) {
  // Finds how many decimals x needs, up to n. The fraction is scaled to an integer of n digits and
  // its trailing zeros are dropped: 12.25 with n = 8 gives 25000000, six zeros, so nd = 2. An nmax
  // outside 1 to 9 means 8.
  const int n = (nmax >= 1 && nmax <= 9) ? nmax : 8;
  const long double ax = std::fabs(static_cast<long double>(x));
  const long double f = ax - std::trunc(ax);
  const float p = static_cast<float>(f * std::pow(10.0L, n));
  const long long k = std::llround(static_cast<double>(p));
  if (k == 0) {
    nd = 0;
    return;
  }
  // k written in n columns: a k of more digits shows asterisks, whose right end has no zero.
  long long digits = 0, rest = k;
  while (rest > 0) ++digits, rest /= 10;
  int zeros = 0;
  // Rounding can carry into an extra digit: 0.999 with n = 2 gives k = 100, and nd then stays 2.
  if (digits <= n)
    for (rest = k; rest % 10 == 0; rest /= 10) ++zeros;
  nd = n - zeros;
}

// Builds a descriptor just wide enough by writing the number once and measuring it: -15 without
// decimals gives (I3), and 12.25 with two gives (F5.2).
void format_ecriture(float x, int nd, std::string& form) {
  const double t = std::trunc(static_cast<double>(x));
  if (nd <= 0 && std::fabs(t) <= 2147483647.0) {
    const std::string digits = fortio::trim(fortio::adjustl(fortio::edit("I16", static_cast<long long>(t))));
    form = "(I" + std::to_string(digits.size()) + ")";
    return;
  }
  // A whole number beyond the 32-bit integers is written in the fixed-point form, in a
  // field wide enough for any 32-bit real.
  const int d = std::clamp(nd, 0, 9);
  const std::string field = nd <= 0 ? "F48." : "F16.";
  const std::string shown = fortio::trim(fortio::adjustl(fortio::edit(field + std::to_string(d), x)));
  form = "(F" + std::to_string(shown.size()) + "." + std::to_string(d) + ")";
}

void transf_variable_text_formate(float x, std::string& text) {
  int nd = 0;
  determ_format(x, nd);
  std::string form;
  format_ecriture(x, nd, form);
  // The parentheses belong to the Fortran form; edit takes the bare descriptor.
  const std::string descriptor = form.substr(1, form.size() - 2);
  if (form[1] == 'I')
    text = fortio::edit(descriptor, static_cast<long long>(std::trunc(static_cast<double>(x))));
  else
    text = fortio::edit(descriptor, x);
  text = fortio::trim(fortio::adjustl(text));
}

// -------------------------------------------------------------- plot window check --

void test_min_max(float& xmin, float& xmax, float& ymin, float& ymax) {
  auto repair = [](float& lo, float& hi, float mini, float maxi) {
    // A window lying wholly outside the data limits is replaced by the full limits; one that
    // overlaps them is kept.
    if (lo < mini && hi < mini) lo = mini, hi = maxi;
    if (lo > maxi && hi > maxi) lo = mini, hi = maxi;
    // A window of almost no width is opened up: 10 to 10 becomes 9.5 to 10.5. Around zero a
    // percentage would change nothing, so 1 is taken off and added instead.
    if (std::fabs(hi - lo) < 1.0E-4f) {
      if (lo > -1.0E-4f && lo < 1.0E-4f && hi > -1.0E-4f && hi < 1.0E-4f) {
        lo = lo - 1;
        hi = hi + 1;
      } else {
        lo = lo * 0.95f;
        hi = hi * 1.05f;
      }
    }
  };
  repair(xmin, xmax, pv.Xmini, pv.Xmaxi);
  repair(ymin, ymax, pv.Ymini, pv.Ymaxi);
}

// ------------------------------------------------------------------- file names --

void get_name_directory(std::string_view full, std::string& name, std::string& folder) {
  // Either kind of slash separates folders. The folder keeps its final slash, so "data/run.prf"
  // splits into "data/" and "run.prf", and joining the two restores the path.
  const std::size_t p = full.find_last_of("\\/");
  if (p == std::string_view::npos) {
    folder.clear();
    name = fortio::trim(full);
    return;
  }
  folder = std::string(full.substr(0, p + 1));
  name = fortio::trim(full.substr(p + 1));
}

// --------------------------------------------------------------- keyword search --

void recherche(text_lines& file, std::string& keyword, bool& found, std::string& line) {
  // The caller's keyword is itself put in lower case. The search begins at the file's current
  // position, so a second call goes on after the previous match.
  lower_case(keyword);
  const std::string key = fortio::trim(keyword);
  found = false;
  while (file.next(line))
    if (line_matches(line, key, found)) return;
  found = false;
}

void recherche(int unit, std::string& keyword, bool& found, std::string& line) {
  lower_case(keyword);
  const std::string key = fortio::trim(keyword);
  found = false;
  while (fortio::read_record(unit, line))
    if (line_matches(line, key, found)) return;
  found = false;
}

// Finds the first point of the pattern on screen whose X is strictly greater than x: with X = 1,
// 2, 3, 4 and x = 2, i becomes 3. If there is none, or the pattern number is out of range, i is
// unchanged, so callers should set it beforehand.
void determine_indice(float x, int& i) {
  const int p = pv.num_file_on_screen;
  if (p < 1 || p > pv.nombre_de_points.size() || p > pv.X.extent2()) return;
  const int n = std::min(pv.nombre_de_points(p), pv.X.extent1());
  for (int k = 1; k <= n; ++k)
    if (pv.X(k, p) > x) {
      i = k;
      return;
    }
}

// ---------------------------------------------------------------------- colours --

void decode_rgb_color(std::string_view text, int& color, bool& ok) {
  // ok turns true only after the three components are read, and color is not written before then.
  // "RGB(255,128,0)" gives 255 + 256 * 128 = 33023.
  ok = false;
  const std::size_t open = text.find('('), first_comma = text.find(','),
                    last_comma = text.rfind(','), close = text.find(')');
  if (open == std::string_view::npos || first_comma == std::string_view::npos ||
      close == std::string_view::npos)
    return;
  auto component = [&](std::size_t from, std::size_t to, int& value) {
    // Also rejects a text with a single comma: the first and last comma coincide, so the green
    // part has no length.
    if (to <= from) return false;
    return fortio::read_list_str(text.substr(from, to - from), value).ok();
  };
  int r = 0, g = 0, b = 0;
  if (!component(open + 1, first_comma, r)) return;
  if (!component(first_comma + 1, last_comma, g)) return;
  if (!component(last_comma + 1, close, b)) return;
  // Unsigned arithmetic wraps, where large components in signed integers could overflow with
  // undefined behaviour.
  color = static_cast<int>(static_cast<std::uint32_t>(r) + 256u * static_cast<std::uint32_t>(g) +
                           65536u * static_cast<std::uint32_t>(b));
  ok = true;
}

// The inverse of decode_rgb_color: 33023 gives blue 0, green 128 and red 255. Each number takes
// three columns, so small ones are padded with blanks.
void get_rgb_color(int color, std::string& text) {
  const int blue = color / 65536;
  const int green = (color - 65536 * blue) / 256;
  const int red = color - 65536 * blue - 256 * green;
  text = "RGB(" + fortio::edit("I3", red) + "," + fortio::edit("I3", green) + "," +
         fortio::edit("I3", blue) + ")";
}

// ------------------------------------------------------------------ read errors --

void gestion_des_erreurs(std::string_view first, const std::string* second) {
  // Acts on the status left in pv.ier by an earlier read. Zero and negative values pass as
  // success; in Fortran a negative status marks the end of a file or record, not an error.
  if (pv.ier <= 0) {
    pv.Lecture_ok = true;
    return;
  }
  pv.Lecture_ok = false;
  const std::string name = fortio::trim(first);
  auto& host = plotvue_host::current();
  // second is optional: without it the box shows a general message with the name as its title.
  if (second)
    pv.trash_box = host.message_box(fortio::trim(*second), "ERROR in file " + name);
  else
    pv.trash_box = host.message_box("! Problem !", name);
  if (pv.log_file) {
    const std::string log_texte =
        second ? " => ERROR in file " + name + " : " + fortio::trim(*second) : " => ! Problem !";
    write_log_file(log_texte);
    write_log_file(" ");
  }
}

}  // namespace macros
