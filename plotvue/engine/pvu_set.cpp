// The settings reader: every section is looked for from the start of the file; a
// missing section, line or value gives that section's defaults, silently.
#include "pvu_set.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fortio.h"
#include "host.h"
#include "plotvue_params.h"
#include "pvu_font.h"
#include "pvu_ini.h"
#include "pvu_paths.h"

using plotvue_params::pattern_style_type;
using plotvue_params::pv;

namespace {

// Passed to both loads below, the settings file and plotvue.dir, so the two are read with the same
// line width.
constexpr std::size_t line_width = 132;

// Packs a colour with red in the low byte: rgb(255, 0, 0) is 255 and rgb(0, 0, 255) is 16711680.
// The parts must lie in 0-255, since a larger one would carry into the next colour.
constexpr int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// Rewinds and searches the keyword; the file stands after the keyword line when found.
bool find_section(macros::text_lines& file, const char* keyword) {
  // Without the rewind, a section placed above the last one read would be missed. With it, the
  // sections may stand in the file in another order than the calls in read_plotvue_set.
  file.rewind();
  std::string key = keyword, line;
  bool found = false;
  macros::recherche(file, key, found, line);
  return found;
}

// Two accepted spellings of one keyword. The second is tried only when the first is nowhere in the
// file, so the first wins if both are present.
bool find_section(macros::text_lines& file, const char* keyword, const char* other) {
  return find_section(file, keyword) || find_section(file, other);
}

// Only the first non-blank character counts: "Yes" and " y" give true, while a blank line, "1" or
// "true" gives false.
bool yes(std::string_view line) {
  const std::string t = fortio::adjustl(line);
  return !t.empty() && (t[0] == 'Y' || t[0] == 'y');
}

// Number of values of a value line: 0 for a blank or unreadable line.
int count_values(const std::string& line) {
  // The success of the count comes back through the shared flag pv.Lecture_ok, so it has to be
  // tested right after the call, before another read can change it.
  int n = 0;
  macros::nombre_de_colonnes(line, n);
  return pv.Lecture_ok ? n : 0;
}

// List-directed reads of reals from one line.
bool read_reals(const std::string& line, std::span<float> values) {
  // The size of the span says how many values are wanted. Callers with a variable count therefore
  // cut the span to the count found by count_values first.
  return fortio::read_list_str(line, values).ok();
}
bool read_ints(const std::string& line, std::span<int> values) {
  return fortio::read_list_str(line, values).ok();
}

// Free-format values from the lines after the keyword: the read goes on to the next
// lines while values are missing.
template <class T>
bool read_free(macros::text_lines& file, std::span<T> values) {
  // The text grows line by line and is read again from its start on each pass. With "0.02" and
  // "2.0" on two lines, the first pass runs out of values and the second reads both from "0.02 2.0
  // ". The added blank keeps the last number of a line from joining the first of the next.
  std::string text, line;
  for (int lines = 0; lines < 8 && file.next(line); ++lines) {
    text += line;
    text += ' ';
    const fortio::io_status st = fortio::read_list_str(text, values);
    if (st.ok()) return true;
    // Running out of values is the one failure that another line can cure; a value that cannot be
    // read ends the search at once.
    if (!st.end()) return false;
  }
  // Reached when eight lines, or the rest of the file, did not supply enough values.
  return false;
}

// Default curve colours, taken in this order by table_colour.
const int default_colour_table[10] = {
    rgb(0, 0, 255),   rgb(255, 0, 0),     rgb(0, 128, 0),
    rgb(255, 0, 255), rgb(128, 0, 0),     rgb(0, 255, 0),
    rgb(0, 0, 0),     rgb(128, 128, 128), rgb(255, 0, 0),
    rgb(0, 255, 255)};

// j counts from 1 and must not be lower, or the index turns negative. The table repeats after ten
// entries, so curve 11 gets the blue of curve 1.
int table_colour(int j) { return default_colour_table[(j - 1) % 10]; }

// A style line: n, colour, type, size, style, pen width; the colour as an integer or as
// a colour text RGB(r,g,b).
bool parse_style_line(const std::string& line, pattern_style_type& s) {
  // Returns false for a blank or unreadable line and leaves s as it was, because the values are
  // gathered in r and copied at the end.
  if (fortio::trim(line).empty()) return false;
  pattern_style_type r;
  // An opening parenthesis decides between the two forms: without one the colour is read as a
  // plain integer along with the other values.
  const std::size_t open = line.find('(');
  if (open == std::string::npos) {
    // The leading number is read to get past it and then dropped; the position of the line in its
    // block decides which style it sets.
    int n = 0;
    if (!fortio::read_list_str(line, n, r.color, r.type, r.size, r.style, r.pen_width)) return false;
  } else {
    const std::size_t close = line.find(')', open);
    if (close == std::string::npos) return false;
    // Walks back over the letters before the parenthesis to find where the colour text begins. In
    // "1 RGB(255,0,0) 4 1.5 0 1" the part before R gives n, "RGB(255,0,0)" is decoded to 255, and
    // the rest gives type 4, size 1.5, style 0 and pen width 1. The cast is needed because isalpha
    // is undefined for negative char values.
    std::size_t start = open;
    while (start > 0 && std::isalpha(static_cast<unsigned char>(line[start - 1]))) --start;
    int n = 0;
    bool ok = false;
    if (!fortio::read_list_str(line.substr(0, start), n)) return false;
    macros::decode_rgb_color(line.substr(start, close + 1 - start), r.color, ok);
    if (!ok) return false;
    if (!fortio::read_list_str(line.substr(close + 1), r.type, r.size, r.style, r.pen_width))
      return false;
  }
  s = r;
  return true;
}

// ------------------------------------------------------------------- sections --

void main_window_section(macros::text_lines& file) {
  // Position and size are fractions, with 1 as the full extent. A line is taken only if it holds
  // exactly four values.
  auto& w = pv.pvu_window;
  bool read = false;
  std::string line;
  if (find_section(file, "MAIN WINDOW POSITION AND SIZE") && file.next(line) &&
      count_values(line) == 4) {
    float v[4];
    if (read_reals(line, v)) w = {v[0], v[1], v[2], v[3]}, read = true;
  }
  if (!read) w = {0.1f, 0.1f, 0.8f, 0.8f};
  // The position is corrected before the size, because the size limit depends on it. A position
  // outside 0-0.8 becomes 0.1 rather than the nearest limit; a size that does not fit is cut to
  // the space left, so x = 0.3 with width = 0.9 gives a width of 0.7.
  if (w.x < 0 || w.x > 0.8f) w.x = 0.1f;
  if (w.y < 0 || w.y > 0.8f) w.y = 0.1f;
  if (w.width < 0 || w.width > 1 - w.x) w.width = 1 - w.x;
  if (w.height < 0 || w.height > 1 - w.y) w.height = 1 - w.y;
}

void log_section(macros::text_lines& file, bool exists) {
  std::string line;
  pv.log_file = find_section(file, "LOG FILE") && file.next(line) && yes(line);
  // Without a settings file the log file name keeps its earlier value, while the log flag is
  // already false.
  if (exists) pv.log_file_name = pvu_paths::join(pv.plotvue_path_name, "plotvue.log");
}

void help_section(macros::text_lines& file) {
  pv.help_files = false;
  pv.winhelp = "winhlp32";
  std::string line;
  if (!find_section(file, "HELP FILES") || !file.next(line)) return;
  // One value is the yes/no flag alone and leaves the default program in place; two or more are
  // read as the flag followed by the program name.
  const int n = count_values(line);
  if (n == 1) {
    pv.help_files = yes(line);
  } else if (n >= 2) {
    std::string flag, program;
    // If this read fails, neither field is touched, so help stays off with the default program.
    if (fortio::read_list_str(line, flag, program)) {
      pv.help_files = yes(flag);
      pv.winhelp = fortio::trim(program);
    }
  }
}

void sigma_section(macros::text_lines& file) {
  std::string line;
  pv.sigma_arrays = find_section(file, "SIGMA ARRAYS") && file.next(line) && yes(line);
  // The allocation call is made for either answer, after the flag has been stored.
  plotvue_params::allocate_sigma_arrays();
}

void thresholds_sections(macros::text_lines& file) {
  // The two thresholds stand or fall together: if one is missing or unreadable, both take their
  // defaults. The type is spelled out in read_free<float> because it cannot be deduced from a
  // plain array.
  float v[2];
  if (find_section(file, "PEAK SEARCH DETECTION THRESHOLDS") && read_free<float>(file, v))
    pv.peak_critere = v[0], pv.shoulder_critere = v[1];
  else
    pv.peak_critere = 0.02f, pv.shoulder_critere = 2.0f;
  // Not initialised, which is allowed because b[0] is used only after read_free has succeeded.
  float b[1];
  pv.background_critere =
      find_section(file, "BACKGROUND THRESHOLD") && read_free<float>(file, b) ? b[0] : 0.05f;
}

void data_styles_section(macros::text_lines& file) {
  auto& styles = pv.set_pattern;
  // Styles read from the file are limited by both the curve count and the array size, so the index
  // below stays within the array.
  const int n = std::min(pv.MaxCourbes, styles.size());
  int read = 0;
  std::string line;
  // The call to file.next here consumes the line after the keyword without using it; the styles
  // start on the line below.
  if (find_section(file, "PLOT OPTIONS SETTINGS", "PATTERNS PLOT OPTIONS") && file.next(line)) {
    pattern_style_type s;
    while (read < n && file.next(line) && parse_style_line(line, s)) styles(++read) = s;
  }
  // The first bad line ends the list but the styles before it are kept, unlike in fixed_styles.
  // After three good lines, style 4 and the following ones get the table colours, starting with
  // rgb(255, 0, 255) for style 4.
  for (int j = read + 1; j <= styles.size(); ++j) styles(j) = {table_colour(j), 4, 1.5f, 1, 1};
}

// A block of exactly count style lines: all of them or the defaults.
void fixed_styles(macros::text_lines& file, bool found, plotvue_params::farray<pattern_style_type>& styles,
                  const std::vector<pattern_style_type>& defaults) {
  // The styles are collected in a temporary list so that a broken block never leaves file values
  // mixed with defaults. With four defaults, three good lines and a bad fourth give the four
  // defaults.
  bool all = false;
  std::string line;
  if (found && file.next(line)) {
    std::vector<pattern_style_type> read;
    pattern_style_type s;
    // The size test comes first so that a full block does not consume one more line.
    // profile_styles_section depends on this: its option lines follow directly after the last
    // style.
    while (read.size() < defaults.size() && file.next(line) && parse_style_line(line, s))
      read.push_back(s);
    all = read.size() == defaults.size();
    if (all)
      for (std::size_t k = 0; k < read.size(); ++k) styles(static_cast<int>(k) + 1) = read[k];
  }
  if (!all)
    for (std::size_t k = 0; k < defaults.size(); ++k) styles(static_cast<int>(k) + 1) = defaults[k];
}

// Tells whether the line holds the key and ends in 0, ignoring case and blanks:
// "Write_PRF_filename = 0" matches "write_prf_filename=". The key must be given in lower case
// without blanks, as it is compared with the reduced text.
bool option_cleared(const std::string& line, std::string_view key) {
  std::string t = macros::l_case(line);
  std::erase(t, ' ');
  return t.find(key) != std::string::npos && !t.empty() && t.back() == '0';
}

void profile_styles_section(macros::text_lines& file, bool exists) {
  const int red = rgb(255, 0, 0), black = 0, blue = rgb(0, 0, 255),
            green = rgb(0, 128, 0);
  // The search leaves the file after the keyword, fixed_styles goes on through the styles, and the
  // loop at the end goes on from there. A rewind or another search in between would lose the
  // option lines.
  const bool found = find_section(file, "PRF FILE OPTIONS", "PRF PLOT OPTIONS");
  fixed_styles(file, found, pv.set_PRF_pattern,
               {{red, 4, 1.5f, 0, 1}, {black, 1, 0.0f, 1, 1}, {blue, 1, 0.0f, 1, 1},
                {green, 8, 2.5f, 0, 1}});
  // Both options start as on, and only an explicit 0 turns one off; a missing line or another
  // value leaves it on.
  pv.write_neg_grad = true;
  pv.legend_PRF_filename.write = true;
  if (!exists) return;
  std::string line;
  // Looks at the next two lines, which may come in either order because each is recognised by its
  // key.
  for (int k = 0; k < 2 && file.next(line); ++k) {
    std::string t = macros::l_case(line);
    std::erase(t, ' ');
    if (t.find("write_y_negative_graduations=") != std::string::npos) {
      if (option_cleared(line, "write_y_negative_graduations=")) pv.write_neg_grad = false;
    } else if (option_cleared(line, "write_prf_filename=")) {
      pv.legend_PRF_filename.write = false;
    }
  }
}

void fit_styles_section(macros::text_lines& file) {
  const int red = rgb(255, 0, 0), black = 0, blue = rgb(0, 0, 255),
            green = rgb(0, 128, 0);
  const bool found = find_section(file, "XRF FILE OPTIONS", "XRF PLOT OPTIONS");
  fixed_styles(file, found, pv.set_XRF_pattern,
               {{red, 4, 1.5f, 0, 1}, {black, 1, 0.0f, 1, 1}, {blue, 1, 0.0f, 1, 1},
                {black, 1, 0.0f, 1, 1}, {green, 8, 2.5f, 0, 1}});
  // The MIC styles are not read from the file: they are set here from the colour table on every
  // read.
  for (int j = 1; j <= pv.set_MIC_pattern.size(); ++j)
    pv.set_MIC_pattern(j) = {table_colour(j), 5, 2.5f, 0, 1};
}

void edit_files_section(macros::text_lines& file) {
  // Emptied before the search, so entries from an earlier settings file do not survive when the
  // section is missing or shorter.
  for (int k = 1; k <= plotvue_params::max_user_files; ++k)
    pv.user_file_extension(k).clear(), pv.user_file_type(k).clear();
  std::string line;
  if (!find_section(file, "EDIT FILES")) return;
  // Set to the full capacity as soon as the keyword is found, however many lines follow, so
  // entries within this count may be blank.
  pv.nb_user_files = plotvue_params::max_user_files;
  if (!file.next(line)) return;
  for (int k = 1; k <= plotvue_params::max_user_files && file.next(line); ++k) {
    // The part before the first "!" is the extension and the part after it the type: "*.txt ! Text
    // files" gives "*.txt" and "Text files". A line without "!" still uses up its slot, which
    // stays blank.
    const std::size_t bang = line.find('!');
    if (bang == std::string::npos) continue;
    pv.user_file_extension(k) = fortio::trim(fortio::adjustl(line.substr(0, bang)));
    pv.user_file_type(k) = fortio::trim(fortio::adjustl(line.substr(bang + 1)));
  }
}

struct fixed_type {
  const char* extension;
  const char* type;
};

// Row n - 1 belongs to format n, the same number its text begins with, so the order of the rows
// must not change. These values fill in what the settings file leaves blank.
const fixed_type data_file_defaults[14] = {
    {"*.XY;*.DAT;*.BGR;*.EPF;*.XYN", " 1: X,Y data + INSTRM=10"},
    {"*.DAT;*.SUB;*.SIM;*.BAC", " 2: INSTRM=0: Free F.(Ti,step,Tf)"},
    {"*.DAT", " 3: INSTRM=1: Old D1A "},
    {"*.DAT;*.D1B", " 4: INSTRM=3: D1B (JVN)"},
    {"*.DAT", " 5: INSTRM=4: Brookhaven(Synchr.)"},
    {"*.DAT", " 6: INSTRM=5: M4.A"},
    {"*.DAT", " 7: INSTRM=6: R2C/K2R/M4.B"},
    {"*.DAT", " 8: INSTRM=8: HRPT/DMC (PSI)"},
    {"*.UXD", " 9: INSTRM=9: RX (Socabim)"},
    {"*.DAT", "10: INSTRM=11: Variable Time step"},
    {"*.DAT;*.GSS;*.GSA", "11: GSAS data"},
    {"*.CPI", "12: CPI (Xrays)"},
    {"*.UDF;*.XRDML;*.JCP;*.CSV", "13: PANalytical / Philips formats"},
    {"*.DAT", "14: INSTRM=14: ISIS norm. data"}};
// Unlike the data formats, this table and the two after it are not overridden by the settings
// file. Its rows follow formats 51 to 57, the range instrument_format accepts.
const fixed_type raw_file_types[7] = {{"*.DAT", "51. ESRF multi analysers"},
                                      {"*.K2R", "52. K2R multi counters (ZRL)"},
                                      {"*.MPD", "53. HRSPX M4B(ZRL)"},
                                      {"*.00", "54. M4A/M6A (ZRL)"},
                                      {"*.*", "55. K3P (ZRL)"},
                                      {"*.UXD", "56. UXD multiscans (Socabim)"},
                                      {"*.*", "57. K3Q single/multiple scans "}};
// Rows for formats 100 to 104, the range profile_format accepts; a new format needs a change in
// both places.
const fixed_type profile_file_types[5] = {{"*.XRF", "100: Plotvue/PEAKMOD XRF file"},
                                          {"*.PRF", "101: Pravon PRF file"},
                                          {"*.PRF", "102: Jana2000 PRF file"},
                                          {"*.PAT", "103: Rietan2000 PAT file"},
                                          {"*.GRA", "104: Debvin GRA file"}};
const fixed_type mic_file_types[4] = {{"*.MIC", "201: .MIC Pravon"},
                                      {"*.WHP", "202: Williamson Hall plot file"},
                                      {"*.ASS", "203: Average Size-Strain plot file"},
                                      {"*.IPC", "204: .IPC Plotvue"}};

// The row count N is deduced from the table. The list is filled from index 1 and must already have
// room for N entries.
template <std::size_t N>
void fill_fixed(plotvue_params::farray<plotvue_params::file_extension_type>& list,
                const fixed_type (&table)[N]) {
  for (std::size_t k = 0; k < N; ++k) list(static_cast<int>(k) + 1) = {table[k].extension, table[k].type};
}

// Cuts columns first to last, counted from 1 with both ends included, and returns what exists if
// the line is shorter. Columns 6 to 8 of a line of seven characters give two characters; a line
// that ends before first gives an empty text.
std::string columns(const std::string& line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return line.substr(first - 1, std::min(line.size(), last) - (first - 1));
}

void data_extensions_section(macros::text_lines& file) {
  // Emptying the entries first lets the blank tests further down find those the file did not set,
  // even when settings are read a second time.
  for (auto* list : {&pv.plotvue_data_file, &pv.prof_fit_file, &pv.MIC_file})
    for (auto& entry : *list) entry = {};
  std::string line;
  if (find_section(file, "DATA FILES EXTENSIONS") && file.next(line)) {
    // The lines have fixed columns: number in 6-8, extension in 14-50, type in 56-92. The first
    // line without a number from 1 to 14 ends the list. Since the number picks the entry, the
    // lines may be in any order and a repeated number replaces the earlier one.
    while (file.next(line)) {
      int n = 0;
      if (!fortio::read_str(columns(line, 6, 8), "(i3)", n) || n < 1 || n > 14) break;
      auto& entry = pv.plotvue_data_file(n);
      entry.extension = fortio::trim(fortio::adjustl(columns(line, 14, 50)));
      std::string type = fortio::trim(fortio::adjustl(columns(line, 56, 92)));
      // Removes just the mark itself; blanks that follow it stay part of the type text.
      if (type.starts_with('!')) type.erase(0, 1);
      entry.type = type;
    }
  }
  // Extension and type are completed separately, so a line that gives only one of them keeps it
  // and takes the other from the table.
  for (int n = 1; n <= 14; ++n) {
    auto& entry = pv.plotvue_data_file(n);
    if (fortio::trim(entry.extension).empty()) entry.extension = data_file_defaults[n - 1].extension;
    if (fortio::trim(entry.type).empty()) entry.type = data_file_defaults[n - 1].type;
  }
  fill_fixed(pv.plotvue_raw_data_file, raw_file_types);
  fill_fixed(pv.prof_fit_file, profile_file_types);
  fill_fixed(pv.MIC_file, mic_file_types);
}

// Formats that exist: patterns 1-14, instruments 51-57, refinement profiles 100-104.
bool pattern_format(int f) { return f >= 1 && f <= 14; }
bool instrument_format(int f) { return f >= 51 && f <= 57; }
bool profile_format(int f) { return f >= 100 && f <= 104; }

void default_format_section(macros::text_lines& file) {
  std::string line;
  bool valid = false;
  if (find_section(file, "MY DEFAULT FORMAT") && file.next(line)) {
    const int n = count_values(line);
    if (n < 1 || n > 3) return;  // another count: the fields stay as they were
    int v[3] = {0, 0, 0};
    // Each value given must lie in its own range before anything is stored. "3" sets the first
    // field alone and leaves the other two; "3 60" is refused because 60 is outside 51-57, and
    // then all three fields take 1, 56 and 101.
    if (read_ints(line, std::span<int>(v, static_cast<std::size_t>(n))) && pattern_format(v[0]) &&
        (n < 2 || instrument_format(v[1])) && (n < 3 || profile_format(v[2]))) {
      pv.my_default_format = v[0];
      if (n >= 2) pv.my_raw_data_default_format = v[1];
      if (n >= 3) pv.my_rietveld_default_format = v[2];
      valid = true;
    }
  }
  if (!valid) pv.my_default_format = 1, pv.my_raw_data_default_format = 56, pv.my_rietveld_default_format = 101;
}

void command_line_formats_section(macros::text_lines& file) {
  std::string line;
  bool valid = false;
  if (find_section(file, "MY COMMAND LINE DEFAULT FORMATS") && file.next(line)) {
    const int n = count_values(line);
    if (n == 0) return;  // a blank line: the fields stay as they were
    int v[3] = {0, 0, 0};
    // uxd and prf start from the current fields, so a value the line does not give is written back
    // unchanged.
    int dat = 0, uxd = pv.my_cmd_line_default_format_uxd, prf = pv.my_cmd_line_default_format_prf;
    bool uxd_read = false, prf_read = false;
    // At most three values are read; further ones on the line are ignored.
    if (read_ints(line, std::span<int>(v, static_cast<std::size_t>(std::min(n, 3))))) {
      dat = v[0];
      // With two values, the range of the second tells which format it is. "1 101" sets prf to 101
      // and puts uxd at 56; "1 52" sets uxd to 52 and leaves prf as it was.
      if (n == 2) {
        if (profile_format(v[1])) prf = v[1], uxd = 56, prf_read = true;
        else uxd = v[1], uxd_read = true;
      } else if (n >= 3) {
        // The last two values may come in either order: "1 56 101" and "1 101 56" give the same
        // result.
        if (profile_format(v[1])) prf = v[1], uxd = v[2];
        else uxd = v[1], prf = v[2];
        uxd_read = prf_read = true;
      }
      // The flags restrict the range checks to values that came from the line; a value carried
      // over from the current field is not checked. One bad value sends all three fields to their
      // defaults.
      valid = pattern_format(dat) && (!uxd_read || instrument_format(uxd)) &&
              (!prf_read || profile_format(prf));
      if (valid) {
        pv.my_cmd_line_default_format_dat = dat;
        pv.my_cmd_line_default_format_uxd = uxd;
        pv.my_cmd_line_default_format_prf = prf;
      }
    }
  }
  if (!valid)
    pv.my_cmd_line_default_format_dat = 1, pv.my_cmd_line_default_format_uxd = 56,
    pv.my_cmd_line_default_format_prf = 101;
}

// The colour part of a line: after its first ":" (the whole line without one).
std::string colour_part(const std::string& line) {
  const std::size_t colon = line.find(':');
  return fortio::trim(fortio::adjustl(colon == std::string::npos ? line : line.substr(colon + 1)));
}

void screen_colours_section(macros::text_lines& file) {
  // Pairs each field with its default by reference, so the order of this list is also the order in
  // which the lines are expected in the file.
  struct entry {
    int& field;
    int fallback;
  } colours[] = {{pv.back_screen_color, rgb(166, 202, 240)},
                 {pv.back_text_color, rgb(0, 0, 255)},
                 {pv.back_plot_color, rgb(255, 255, 255)},
                 {pv.frame_color, rgb(0, 0, 0)}};
  for (auto& c : colours) c.field = c.fallback;
  if (!find_section(file, "BACKGROUND SCREEN")) return;
  std::string line;
  for (auto& c : colours) {
    if (!file.next(line)) continue;
    const std::string part = colour_part(line);
    // A blank colour keeps the default but still uses up its line, so the colours below stay
    // matched to their fields.
    if (part.empty()) continue;
    int value = 0;
    bool ok = false;
    // Text without a parenthesis is first tried as a packed integer, for example 16777215 for
    // white; if that fails, it goes to the colour decoder like the RGB form.
    if (part.find('(') == std::string::npos && fortio::read_list_str(part, value)) {
      c.field = value;
      continue;
    }
    macros::decode_rgb_color(part, value, ok);
    c.field = ok ? value : c.fallback;
  }
}

void excluded_colour_section(macros::text_lines& file, bool exists) {
  // Without a settings file the current colour is kept. With one, the grey default is set first
  // and replaced only by a colour that decodes.
  if (!exists) return;
  pv.excluded_region_color = rgb(192, 192, 192);
  std::string line;
  if (!find_section(file, "EXCLUDED REGION COLOR") || !file.next(line)) return;
  int value = 0;
  bool ok = false;
  macros::decode_rgb_color(fortio::adjustl(line), value, ok);
  if (ok) pv.excluded_region_color = value;
}

void resolution_section(macros::text_lines& file) {
  // Cleared first, so each early return below leaves zero parameters and IRF_known false.
  pv.my_U = pv.my_V = pv.my_W = pv.my_X = pv.my_Y = pv.my_Z = 0;
  pv.IRF_known = false;
  // The first line that mentions the keyword, comment or not.
  file.rewind();
  std::string line;
  bool found = false;
  while (!found && file.next(line))
    found = macros::l_case(line).find("my resolution parameters") != std::string::npos;
  if (!found) return;
  // Skips the comment lines between the keyword and the values; the loop body is empty on purpose.
  while (file.next(line) && line.starts_with('!')) {
  }
  // The loop above also stops at the end of the file, and line may then still hold the last
  // comment.
  if (line.starts_with('!')) return;
  const int n = count_values(line);
  if (n < 3) return;
  float v[6] = {0, 0, 0, 0, 0, 0};
  if (!read_reals(line, std::span<float>(v, static_cast<std::size_t>(std::min(n, 6))))) return;
  pv.my_U = v[0], pv.my_V = v[1], pv.my_W = v[2];
  // The count decides where the values after U, V and W go. A fourth value alone is Z, with IRESO
  // at -2; from five on they are X, Y and, if present, Z, with IRESO at 1. Values after the sixth
  // are ignored.
  if (n == 3) {
    pv.IRESO = -2;
  } else if (n == 4) {
    pv.my_Z = v[3], pv.IRESO = -2;
  } else {
    pv.my_X = v[3], pv.my_Y = v[4], pv.my_Z = n >= 6 ? v[5] : 0.0f, pv.IRESO = 1;
  }
  pv.IRF_known = true;
}

void ipc_section(macros::text_lines& file) {
  std::string line;
  pv.create_IPC_file =
      find_section(file, "DETERMINATION OF INTRINSIC PROFI") && file.next(line) && yes(line);
}

void wavelengths_section(macros::text_lines& file) {
  std::string line;
  bool valid = false;
  if (find_section(file, "MY X-Rays WAVELENGTHS (A)", "MY WAVELENGTHS (A)") && file.next(line)) {
    const int n = count_values(line);
    if (n == 0) return;  // a blank or unreadable line: the fields stay as they were
    float v[4] = {0, 0, 0, 0};
    if (n <= 4 && read_reals(line, std::span<float>(v, static_cast<std::size_t>(n)))) {
      valid = true;
      pv.alpha1 = v[0];
      // Starts from a single wavelength, with alpha2 equal to alpha1 and a ratio of 1; the longer
      // forms below then replace what they give.
      pv.alpha2 = v[0], pv.ratio_I = 1.0f, pv.CTHM = 0;
      if (n == 2) {
        // Two equal wavelengths, or two closer than pv.eps, count as one and keep the ratio of 1.
        // Otherwise the second becomes alpha2 with a ratio of 0.5. With three or four values the
        // ratio comes from the line itself.
        if (std::fabs(v[1] - v[0]) >= pv.eps) pv.alpha2 = v[1], pv.ratio_I = 0.5f;
      } else if (n >= 3) {
        pv.alpha2 = v[1], pv.ratio_I = v[2];
        if (n == 4) pv.CTHM = v[3];
      }
    }
  }
  if (!valid) pv.alpha1 = 1.5406f, pv.alpha2 = 1.54433f, pv.ratio_I = 0.5f, pv.CTHM = 0;
}

void irf_file_section(macros::text_lines& file, bool show_irf_message) {
  pv.scroll_name.irf.clear();
  if (!find_section(file, "MY IRF FILE")) return;
  int kind = 0;
  std::string name;
  std::string text, line;
  bool read = false;
  // The same growing text as in read_free, written out here because the values are a number and a
  // name rather than a span of one type.
  for (int lines = 0; lines < 8 && !read && file.next(line); ++lines) {
    text += line + ' ';
    const fortio::io_status st = fortio::read_list_str(text, kind, name);
    if (!st.ok() && !st.end()) break;
    read = st.ok();
  }
  if (!read) return;
  pv.scroll_name.irf = fortio::trim(fortio::adjustl(name));
  // Replaces the IRESO that resolution_section may have set, so this section has to run after it.
  pv.IRESO = kind;
  if (!pv.scroll_name.irf.empty() && !pvu_paths::file_exists(pv.scroll_name.irf)) {
    // The name is copied before the field is cleared, because the message still needs it.
    const std::string missing = pv.scroll_name.irf;
    pv.scroll_name.irf.clear();
    if (show_irf_message)
      pv.trash_box = plotvue_host::current().message_box(
          missing + " Erroneous IRF file defined in Plotvue.set !", "Plotvue");
  }
}

void frame_width_section(macros::text_lines& file) {
  // These four are fixed here; the value from the file goes only into largeur_tmp. A width outside
  // 0.2-0.8 is not clamped: 0.9 gives 0.7.
  pv.cadre.largeur = 0.7f, pv.cadre.hauteur = 0.7f, pv.cadre.bas = 0.85f, pv.cadre.haut = 0.15f;
  float v[1] = {0};
  pv.cadre.largeur_tmp = find_section(file, "FRAME WIDTH [0.2-0.8]") && read_free<float>(file, v) &&
                                 v[0] >= 0.2f && v[0] <= 0.8f
                             ? v[0]
                             : 0.7f;
}

void frame_features_section(macros::text_lines& file) {
  // The order matches the nine-value line: frame, then major X, major Y, minor X and minor Y
  // thickness, then the four lengths in the same order.
  int* fields[9] = {&pv.frame_line_thickness,  &pv.major_X_tics.thickness,
                    &pv.major_Y_tics.thickness, &pv.minor_X_tics.thickness,
                    &pv.minor_Y_tics.thickness, &pv.major_X_tics.length,
                    &pv.major_Y_tics.length,    &pv.minor_X_tics.length,
                    &pv.minor_Y_tics.length};
  bool valid = false;
  std::string line;
  if (find_section(file, "FRAME FEATURES") && file.next(line)) {
    const int n = count_values(line);
    int v[9] = {};
    // A line with a count other than 5 or 9 keeps the fields as they stand; they then only have to
    // pass the range check below.
    valid = true;
    if (n == 5 && read_ints(line, std::span<int>(v, 5))) {
      // The short form gives one value for X and Y together: "3 2 1 5 4" sets the frame to 3,
      // major thickness to 2, minor thickness to 1, major length to 5 and minor length to 4.
      const int spread[9] = {v[0], v[1], v[1], v[2], v[2], v[3], v[3], v[4], v[4]};
      for (int k = 0; k < 9; ++k) *fields[k] = spread[k];
    } else if (n == 9 && read_ints(line, v)) {
      for (int k = 0; k < 9; ++k) *fields[k] = v[k];
    } else if (n == 5 || n == 9) {
      valid = false;  // a read error
    }
    // The check runs on the stored fields, so a single one outside 0-9 resets all nine to the
    // defaults.
    for (int* f : fields)
      if (*f < 0 || *f > 9) valid = false;
  }
  if (!valid) {
    const int defaults[9] = {3, 3, 3, 1, 1, 4, 4, 3, 3};
    for (int k = 0; k < 9; ++k) *fields[k] = defaults[k];
  }
}

void graduations_section(macros::text_lines& file) {
  pv.grad_auto_X = pv.grad_auto_Y = true;
  pv.grad_X.nb = pv.grad_Y.nb = 0;
  pv.X_tics_number = pv.Y_tics_number = 5;
  std::string line;
  if (find_section(file, "GRADUATIONS") && file.next(line)) {
    const int n = count_values(line);
    int v[4] = {};
    // Zero means automatic for that axis. "0 6 4 2" leaves X automatic, gives Y 6 with its
    // automatic mode off, and sets the tic numbers to 4 and 2. The two-value form leaves the tic
    // numbers at 5.
    if ((n == 2 || n == 4) && read_ints(line, std::span<int>(v, static_cast<std::size_t>(n)))) {
      if (v[0] != 0) pv.grad_X.nb = v[0];
      if (v[1] != 0) pv.grad_Y.nb = v[1];
      if (n == 4) pv.X_tics_number = v[2], pv.Y_tics_number = v[3];
    }
  }
  if (pv.grad_X.nb != 0) pv.grad_auto_X = false;
  if (pv.grad_Y.nb != 0) pv.grad_auto_Y = false;
}

void grid_section(macros::text_lines& file) {
  pv.grille_X = pv.grille_Y = false;
  std::string line;
  int v[2] = {0, 0};
  // Only the value 1 turns a grid on, and both values must be readable or both grids stay off.
  if (find_section(file, "GRID") && file.next(line) && read_ints(line, v))
    pv.grille_X = v[0] == 1, pv.grille_Y = v[1] == 1;
}

}  // namespace

void read_color(macros::text_lines& file, int& colour, bool& ok) {
  std::string line;
  if (!file.next(line)) {
    ok = false;
    return;
  }
  const std::string part = colour_part(line);
  // ok is not written on this path, so callers must give it a value before the call.
  if (part.empty()) return;
  macros::decode_rgb_color(part, colour, ok);
}

void read_plotvue_set(bool show_irf_message) {
  const std::string name = fortio::trim(pv.plotvue_file_setup);
  const bool exists = pvu_paths::file_exists(name);
  macros::text_lines file;
  pv.ier = 0;
  // ier is 1 only for a file that exists but cannot be loaded; a missing file leaves it 0. In both
  // cases the sections still run, so that the fields are set.
  if (exists && !macros::text_lines::load(name, line_width, file)) pv.ier = 1;

  main_window_section(file);
  log_section(file, exists);
  help_section(file);
  sigma_section(file);
  thresholds_sections(file);
  data_styles_section(file);
  profile_styles_section(file, exists);
  fit_styles_section(file);
  edit_files_section(file);
  data_extensions_section(file);
  default_format_section(file);
  command_line_formats_section(file);
  screen_colours_section(file);
  excluded_colour_section(file, exists);
  resolution_section(file);
  ipc_section(file);
  wavelengths_section(file);
  irf_file_section(file, show_irf_message);
  frame_width_section(file);
  frame_features_section(file);
  graduations_section(file);
  grid_section(file);
  // Runs last because plotvue.dir, read at its end, may replace the default formats set by the
  // sections above.
  read_plotvue_set_suite(file, exists);
}

namespace {

void text_colours_section(macros::text_lines& file) {
  int* colours[6] = {&pv.legend_main.color, &pv.legend_X.color, &pv.legend_Y.color,
                     &pv.grad_X.color,      &pv.grad_Y.color,   &pv.indices_hkl.color};
  // Black for all six first, which is what remains if the section is missing or a colour is blank.
  for (int* c : colours) *c = 0;
  if (!find_section(file, "TEXT COLORS")) return;
  for (int* c : colours) {
    // Preset to true because read_color leaves it alone on a blank colour. The reset below covers
    // a failed decode, which may have altered the field.
    bool ok = true;
    read_color(file, *c, ok);
    if (!ok) *c = 0;
  }
}

void legends_section(macros::text_lines& file) {
  struct entry {
    plotvue_params::legend_type& legend;
    float x, y, rotation;
  } legends[] = {{pv.legend_X, 0.6f, 0.92f, 0.0f},
                 {pv.legend_Y, 0.05f, 0.5f, 90.0f},
                 {pv.legend_main, -1.0f, 0.05f, 0.0f},
                 {pv.legend_filename, 0.7f, 0.25f, 0.0f}};
  // The defaults are in place before the search, so a missing section needs no further handling.
  for (auto& e : legends) e.legend.position_X = e.x, e.legend.position_Y = e.y, e.legend.rotation = e.rotation;
  if (!find_section(file, "LEGENDS POSITIONS AND ROTATION")) return;
  for (auto& e : legends) {
    bool ok = true;
    read_legende_positions(file, e.legend.position_X, e.legend.position_Y, e.legend.rotation, ok);
    // A failed line restores the defaults of this legend only; the others keep what they read.
    if (!ok) e.legend.position_X = e.x, e.legend.position_Y = e.y, e.legend.rotation = e.rotation;
  }
  auto& main = pv.legend_main;
  // A negative X is kept for the main legend only without rotation; with a rotation above pv.eps,
  // its position and rotation return to the defaults.
  if (main.position_X < 0 && main.rotation > pv.eps) main.position_X = -1.0f, main.position_Y = 0.05f, main.rotation = 0;
}

void fonts_section(macros::text_lines& file, bool exists) {
  auto& host = plotvue_host::current();
  // After face and size the flags are italic, underline, strikeout and bold, then the rotation.
  // The rotations must already be final, which is why legends_section runs before this one.
  pv.legend_main.font = host.select_font("Times New Roman", 16, false, false, false, true, pv.legend_main.rotation);
  pv.legend_X.font = host.select_font("Times New Roman", 14, true, false, false, true, pv.legend_X.rotation);
  pv.legend_Y.font = host.select_font("Times New Roman", 14, true, false, false, true, pv.legend_Y.rotation);
  pv.grad_X.font = host.select_font("Times New Roman", 12, false, false, false, false);
  pv.grad_Y.font = host.select_font("Times New Roman", 12, false, false, false, false);
  pv.legend_filename.font = host.select_font("Courier", 10, false, false, false, false);
  pv.indices_hkl.rotation = 90;
  pv.indices_hkl.font = host.select_font("Times New Roman", 10, false, false, false, false, pv.indices_hkl.rotation);
  pv.symbol_font = host.select_font("Symbol", 14, true, false, false, true);
  pv.dialog_box_font = host.select_font("Times New Roman", 12, false, false, false, false);
  pv.bold_font = host.select_font("Times New Roman", 11, false, false, false, true);
  if (find_section(file, "TEXT FONTS")) {
    // One line for each font, in this order; a font whose line is missing keeps the default
    // selected above.
    int* fonts[8] = {&pv.legend_main.font, &pv.legend_X.font, &pv.legend_Y.font,
                     &pv.grad_X.font,      &pv.grad_Y.font,   &pv.legend_filename.font,
                     &pv.indices_hkl.font, &pv.dialog_box_font};
    std::string line;
    for (int* f : fonts)
      if (file.next(line)) read_font_params(line, *f);
    plotvue_host::font_info d;
    // The bold font is rebuilt from the dialog font just read, with bold forced on, so the two
    // share face and size.
    if (host.get_font_data(pv.dialog_box_font, d)) {
      pv.dialog_box_font = host.select_font(d.face, d.size, d.italic, d.underline, d.strikeout, d.bold);
      pv.bold_font = host.select_font(d.face, d.size, d.italic, d.underline, d.strikeout, true);
    }
  }
  // Must come after the fonts are read: the symbol font takes its size and style from the final X
  // legend font.
  plotvue_host::font_info x;
  if (exists && host.get_font_data(pv.legend_X.font, x))
    pv.symbol_font = host.select_font("Symbol", x.size, x.italic, x.underline, x.strikeout, x.bold);
}

// plotvue.dir: the working folder, the file last chosen and its format number.
void read_plotvue_dir() {
  if (fortio::trim(pv.plotvue_path_name).empty()) return;
  pv.plotvue_dir = pvu_paths::join(pv.plotvue_path_name, "plotvue.dir");
  if (!pvu_paths::file_exists(pv.plotvue_dir)) return;
  macros::text_lines dir;
  std::string line;
  // A plotvue.dir that exists but cannot be loaded, or has no line, clears the folder; a missing
  // one, handled above, leaves it unchanged.
  if (!macros::text_lines::load(pv.plotvue_dir, line_width, dir) || !dir.next(line)) {
    pv.data_directory.clear();
    return;
  }
  pv.data_directory = pvu_paths::with_trailing_separator(fortio::adjustl(line));
  // Without a file name on the second line only the folder is taken over, and the format stays as
  // it was.
  if (!dir.next(line) || fortio::trim(line).empty()) return;
  const std::string chosen = fortio::trim(fortio::adjustl(line));
  pv.scroll_name.pattern = chosen;
  // Starts from the current format, which is kept when the third line is missing or unreadable.
  int format = pv.Num_file_format;
  if (dir.next(line) && fortio::read_list_str(line, format)) pv.Num_file_format = format;
  // Overrides the value default_format_section took from the settings file.
  pv.my_default_format = pv.Num_file_format;
  const int f = pv.Num_file_format;
  // The name was first stored as a pattern; the format number now moves it to the matching slot
  // and clears the pattern. Format 101 puts it in scroll_name.rietveld and makes 101 the
  // refinement default, while format 1 leaves it as a pattern.
  if (f >= 51 && f <= 57) {
    pv.my_raw_data_default_format = f;
    pv.scroll_name.raw = chosen, pv.scroll_name.pattern.clear();
  } else if (f >= 100 && f <= 104) {
    pv.my_rietveld_default_format = f;
    pv.scroll_name.rietveld = chosen, pv.scroll_name.pattern.clear();
  } else if (f == -1) {
    pv.scroll_name.pgf = chosen, pv.scroll_name.pattern.clear();
  }
}

}  // namespace

void read_plotvue_set_suite(macros::text_lines& file, bool settings_exist) {
  text_colours_section(file);
  legends_section(file);
  // Needs the rotations set by legends_section, as they are passed on when the legend fonts are
  // selected.
  fonts_section(file, settings_exist);
  read_program_sections(file, settings_exist);
  read_plotvue_dir();
}
