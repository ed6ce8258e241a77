// The reading dispatcher and its companions.
#include "pvu_file.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "fortio.h"
#include "host.h"
#include "macros.h"
#include "plotvue_params.h"
#include "pvu_ini.h"
#include "pvu_log.h"
#include "pvu_set.h"

using plotvue_params::pv;

namespace pvu_file {

// The unit shared with the format readers: lecture_fichier opens it, passes the leading comments
// and closes it once the reader returns. The two list readers at the end use a unit of their own
// and leave this one alone.
data_unit unit1;
// Standard deviations of the pattern being read, point i at index i - 1. It is zeroed before a
// read and copied into pv.sigY afterwards, if the pattern is marked as having them.
std::vector<float> staged_sigY;
// When true, lecture_fichier leaves the pattern counts alone and requires pv.Npat to be a valid
// pattern already.
bool reader_counts_patterns = false;
// Set by a successful read of format 53 and tested by name_patterns, which then gives 70 counter
// titles; a failed read clears it.
bool spx_multi_loaded = false;
// How many counters the last successful format 52 read gave; name_patterns titles that many
// patterns.
int k2r_counters = 0;
// Either flag makes definition_legendes name the Y axis as a width instead of an intensity.
bool fwhm_plot = false, irf_fwhm_plot = false;

// ------------------------------------------------------------------------ unit 1 --

bool data_unit::open(const std::string& path) {
  // The whole file is held in memory and lines are cut from it as views. Whatever was open before
  // is dropped first, and open_ becomes true after the last step that can fail.
  close();
  std::error_code ec;
  // With an error code given, a missing path or a directory yields false rather than an exception.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  // Opened at its end so that tellg gives the size, and in binary so that this size matches the
  // bytes read.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  contents_.assign(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  // An empty file skips the read and opens normally; its first next_line then returns false.
  if (size > 0 && !in.read(contents_.data(), size)) return false;
  path_ = path;
  position_ = line_ = 0;
  open_ = true;
  return true;
}

// Releases the text, so a line obtained from next_line must not be used after this call.
void data_unit::close() {
  contents_.clear();
  contents_.shrink_to_fit();
  path_.clear();
  position_ = line_ = 0;
  open_ = false;
}

// The line is a view into contents_, valid until the unit is closed or opened again. A last line
// without a newline still counts as a line; at the end of the text the result is false and line
// keeps its old value.
bool data_unit::next_line(std::string_view& line, std::size_t width) {
  if (position_ >= contents_.size()) return false;
  const std::size_t end = contents_.find('\n', position_);
  const std::size_t stop = end == std::string::npos ? contents_.size() : end;
  line = std::string_view(contents_).substr(position_, stop - position_);
  // The carriage return goes before the width is applied, so files with either kind of line ending
  // give the same text.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // What lies beyond the width is dropped, not handed out as the next line, because position_
  // moves past the newline in either case.
  if (line.size() > width) line = line.substr(0, width);
  position_ = end == std::string::npos ? contents_.size() : end + 1;
  ++line_;
  return true;
}

// False when the text ends before n lines; those that were there have been passed all the same.
bool data_unit::skip(int n) {
  std::string_view line;
  for (int k = 0; k < n; ++k)
    if (!next_line(line)) return false;
  return true;
}

namespace {

// One value of a free-format line.  The common forms (decimal numbers with an optional
// exponent letter e/E) are converted here; anything else (d exponents, repeat counts,
// quotes, slashes, signed exponents without a letter) goes to the I/O layer's
// list-directed read of the whole line.
enum class scan { ok, unusual, bad };

// Sorts a token into three cases: "1.5E3" is converted here, "1.5D3" or "2*5" is left to the I/O
// layer, and "12x" is bad at once. The words inf and nan convert as well; held_as_reals refuses
// them later.
scan plain_value(std::string_view token, double& value) {
  std::string_view t = token;
  // from_chars takes no leading plus sign, which the free format allows.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  const char* first = t.data();
  const char* last = t.data() + t.size();
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec == std::errc() && ptr == last) return scan::ok;
  // A number too large or too small for a double, such as 1E999, is left to the slower read
  // instead of being called bad.
  if (ec == std::errc::result_out_of_range) return scan::unusual;
  // One of these characters is enough to hand the token over, even inside a word that is no
  // number.
  for (char c : token)
    if (c == 'd' || c == 'D' || c == 'q' || c == 'Q' || c == '*' || c == '/' || c == '\'' || c == '"' || c == '(')
      return scan::unusual;
  // "1.5+3" (an exponent without its letter) and other forms of the language's real input.
  for (const char* p = first + 1; p < last; ++p)
    if ((*p == '+' || *p == '-') && p[-1] != 'e' && p[-1] != 'E') return scan::unusual;
  return scan::bad;
}

bool is_separator(char c) { return c == ' ' || c == ',' || c == '\t'; }

// Reads up to count - have values of the line into out[have...]; returns the iostat of
// that line's part: 0 with have raised, positive for a bad value.  A line the fast scan
// cannot take is read by the I/O layer.
int values_of_line(std::string_view line, double* out, int count, int& have) {
  // Besides 0 and a bad value there is a third result, -2: this line needs the I/O layer. Both
  // callers then set have to 0 and start again, so values already put in out don't count.
  std::size_t i = 0;
  const int start = have;
  while (have < count) {
    while (i < line.size() && line[i] == ' ') ++i;
    // The line ran out first. This is no error here, and a blank line ends this way too:
    // read_values goes on to the next line, read_values_of reports an end.
    if (i >= line.size()) return 0;
    if (line[i] == ',' || line[i] == '\t') return -2;  // separators other than blanks: the I/O layer
    std::size_t j = i;
    while (j < line.size() && !is_separator(line[j])) ++j;
    double v = 0;
    const scan s = plain_value(line.substr(i, j - i), v);
    // The values taken from this line are withdrawn, since the I/O layer reads the line from its
    // beginning.
    if (s == scan::unusual) {
      have = start;
      return -2;
    }
    if (s == scan::bad) return fortio::iostat_bad_value;
    out[have++] = v;
    i = j;
    // A comma right after a value hands the line over even if that value was the last one wanted:
    // "12.5, 3" with count 1 goes to the I/O layer. Text after a blank is not looked at once count
    // is reached.
    if (i < line.size() && line[i] == ',') return -2;
  }
  return 0;
}

// The I/O layer's list-directed read of the values of one line and of as many following
// lines as it needs.
int list_read(std::string_view text, double* out, int count, int& have) {
  // Filled from out first, so an element the read doesn't store keeps the value out had when
  // everything is copied back. The copy is made whatever the status, and have is left unchanged.
  std::vector<double> v(static_cast<std::size_t>(count - have));
  for (int k = have; k < count; ++k) v[static_cast<std::size_t>(k - have)] = out[k];
  const fortio::io_status st = fortio::read_list_str(text, std::span<double>(v));
  for (int k = have; k < count; ++k) out[k] = v[static_cast<std::size_t>(k - have)];
  return st.iostat;
}

// The status of a read whose values are then stored as 32-bit reals: a value no such real
// holds (an overflowing exponent such as 1E999, an infinity, a NaN) would put every point of
// the pattern at the top of its frame, so it is refused as a value that is no number.
int held_as_reals(int st, const double* out, int count) {
  if (st != 0) return st;
  // The test is written as a negated "not above" because a comparison with NaN is false: in this
  // form NaN is refused along with infinities and values such as 1E39.
  for (int k = 0; k < count; ++k)
    if (!(std::fabs(out[k]) <= static_cast<double>(std::numeric_limits<float>::max())))
      return fortio::iostat_bad_value;
  return 0;
}

}  // namespace

int data_unit::read_values_of(std::string_view line, double* out, int count) {
  int have = 0;
  const int st = values_of_line(line, out, count, have);
  if (st == -2) {
    // The list-directed read takes the line from its start, so what the fast scan found is
    // discarded.
    have = 0;
    return held_as_reals(list_read(line, out, count, have), out, count);
  }
  if (st != 0) return st;
  return have == count ? held_as_reals(0, out, count) : fortio::iostat_end;
}

// Takes values from the next line on and over as many lines as needed. The rest of the last line
// used is lost: a following call starts on a new line. On a bad value line_ is the number of the
// line that holds it.
int data_unit::read_values(double* out, int count) {
  int have = 0;
  // Kept for the slow road, which may be needed after several lines were already taken by the fast
  // scan.
  const std::size_t start = position_, start_line = line_;
  std::string_view line;
  while (have < count) {
    if (!next_line(line)) return fortio::iostat_end;
    const int st = values_of_line(line, out, count, have);
    if (st == -2) {
      // Slow road: the list-directed read over this line and the next ones, the lines
      // it takes counted by a record read of the same text.
      position_ = start;
      // Put back along with the position, or the lines read again would be counted twice.
      line_ = start_line;
      have = 0;
      std::string text;
      std::vector<std::string_view> taken;
      // The text grows by one line per turn and is read again from its beginning until the status
      // is no longer an end. With count 4 and the lines "1 2" and "2*5", the first turn ends early
      // and the second gives 1, 2, 5, 5.
      for (;;) {
        if (!next_line(line)) break;
        text.append(line);
        text.push_back('\n');
        // A new, zeroed buffer per turn keeps the values of an attempt that ran out of text away
        // from out.
        std::vector<double> trial(static_cast<std::size_t>(count));
        int got = 0;
        const int s = list_read(text, trial.data(), count, got);
        // An end status just means that more lines are needed; success or any other error leaves
        // the loop below.
        if (s == fortio::iostat_end) continue;
        for (int k = 0; k < count; ++k) out[k] = trial[static_cast<std::size_t>(k)];
        return held_as_reals(s, out, count);
      }
      return fortio::iostat_end;
    }
    if (st != 0) return st;
  }
  return held_as_reals(0, out, count);
}

// ------------------------------------------------------------------- companions --

namespace {

// Lecture_ok is how the callers of the readers learn of the failure; the box's answer is stored
// but not used here.
void opening_error(const std::string& name) {
  pv.trash_box = plotvue_host::current().message_box("! ERROR OPENING THE " + name + " FILE !", "");
  pv.Lecture_ok = false;
}

// Blank lines count as comments too. The test for them comes first, so that front() has a
// character to look at.
bool comment_line(std::string_view line) {
  const std::string t = fortio::adjustl(line);
  return fortio::trim(t).empty() || t.front() == '!' || t.front() == '#';
}

}  // namespace

// Passes the leading comments and leaves the unit at the first line of data. Comments further down
// are not touched, and a file of comments alone leaves the unit at its end with Lecture_ok true.
void lecture_lignes_commentaires(data_unit& unit, std::string_view) {
  int count = 0;
  std::string_view line;
  while (unit.next_line(line, 132)) {
    if (!comment_line(line)) break;
    ++count;
  }
  // Finding the end of the comments consumes the first data line, and next_line can't step back,
  // so the unit is rewound and the counted lines are skipped.
  unit.rewind();
  unit.skip(count);
  pv.ier = 0;
  pv.Lecture_ok = true;
}

// Picks both axis legends from the kind of data, the first matching flag winning. It needs the
// data flags set beforehand, and does nothing while change_legende is set.
void definition_legendes() {
  if (pv.change_legende) return;
  if (pv.data_tof) pv.legend_X.text = "t.o.f. (microsec.)";
  else if (pv.data_energy) pv.legend_X.text = "Energy (Kev)";
  else if (pv.PN_Xtal && pv.sintheta_plot) pv.legend_X.text = "sin Theta / lambda (\xC5-1)";
  else if (pv.PN_Xtal) pv.legend_X.text = "F2obs";
  else pv.legend_X.text = "2 Theta (deg.)";
  // A width plot takes precedence over the crystal case.
  if (fwhm_plot || irf_fwhm_plot) pv.legend_Y.text = "Fwhm (deg.)";
  else if (pv.PN_Xtal && !pv.sintheta_plot) pv.legend_Y.text = "F2calc";
  else pv.legend_Y.text = "Intensity (arb. units)";
}

// Gives the message and the log entry; Lecture_ok is not changed, so the points read so far can
// still be used.
void increase_maxpoints() {
  const std::string text = "! Increase MaxPoints in \"Plotvue.set\" to plot all data points !";
  pv.trash_box = plotvue_host::current().message_box(text, "");
  if (pv.log_file) {
    write_log_file(" => " + text);
    write_log_file(" ");
  }
}

// The folder is cut off first, so that a dot in it is not mistaken for the extension:
// "/data.v2/scan" has none, while "run.1.xrdml" gives "xrdml". The case is kept.
std::string file_extension(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

// The way back from step 14 of lecture_fichier: the copy in the tmp_ variables becomes pattern 1
// and the pattern count returns to 1.
void get_data_file_features() {
  pv.Npat = 1;
  if (!pv.file_.DK3Q) pv.num_file_on_screen = 1;
  pv.nb_pattern_to_plot = pv.num_file_on_screen;
  // The copy is cut to what the pattern arrays can hold.
  const int n = std::min(pv.tmp_npts, pv.MaxPoints);
  pv.nombre_de_points(1) = n;
  for (int i = 1; i <= n; ++i) {
    pv.X(i, 1) = pv.tmp_X(i);
    pv.Y(i, 1) = pv.tmp_Y(i);
    pv.sigY(i, 1) = pv.tmp_sigY(i);
  }
  pv.Lecture_ok = true;
  pv.data_file(1).name = pv.tmp_file_name;
  std::string name, folder;
  macros::get_name_directory(pv.tmp_file_name, name, folder);
  pv.data_file(1).title = name;
  pv.data_directory = folder;
  pv.data_2theta = pv.tmp_data_2theta;
  pv.data_tof = pv.tmp_data_tof;
  pv.X_space = 1;
  pv.file_.PEAKMOD = true;
  // Comes after the data flags are restored, because the X legend depends on data_tof.
  definition_legendes();
  pv.legend_main.text = pv.tmp_legende_principale;
}

// ------------------------------------------------------------------- dispatcher --

bool reader_available(int format) {
  // Must stay in step with the switch of run_reader: a format accepted here without a case there
  // would run no reader and still count as handled.
  return (format >= 1 && format <= 14) || (format >= 51 && format <= 57);
}

namespace {

void not_available(const std::string& name) {
  pv.trash_box = plotvue_host::current().message_box(
      "! Reading the format " + std::to_string(pv.Num_file_format) + " of the " + name +
          " file: format not available yet !",
      "");
  if (pv.log_file) {
    write_log_file(" => ! Format " + std::to_string(pv.Num_file_format) + ": format not available yet !");
    write_log_file(" ");
  }
  pv.Lecture_ok = false;
}

// Turns a read that reported success but gave no point into a failure, so that lecture_fichier
// takes the pattern back.
void no_data(const std::string& name) {
  pv.trash_box = plotvue_host::current().message_box("! No data read from the " + name + " file !", "");
  if (pv.log_file) {
    write_log_file(" => ! No data read from the " + name + " file !");
    write_log_file(" ");
  }
  pv.Lecture_ok = false;
}

// Also stores the folder of the path in pv.data_directory.
std::string file_name_part(const std::string& path) {
  std::string name, folder;
  macros::get_name_directory(path, name, folder);
  pv.data_directory = folder;
  return name;
}

// Gives titles after a successful read. The first matching branch wins, so the flags of the
// multi-detector formats are tested before the format number.
void name_patterns() {
  const int format = pv.Num_file_format;
  if (spx_multi_loaded || pv.file_.NK2R) {
    const int n = spx_multi_loaded ? 70 : k2r_counters;
    for (int i = 1; i <= n && i <= pv.data_file.size(); ++i) pv.data_file(i).title = "counter_" + std::to_string(i);
  } else if (pv.file_.ESRF_multi_anal) {
    for (int i = 1; i <= pv.Npat; ++i) pv.data_file(i).title = "analyser_" + std::to_string(i);
  } else if (format == 11) {
    // Each bank carries its label ("BANK_<number>") or the file name.
    auto& f = pv.data_file(pv.Npat);
    // A label given by the reader is kept; the file name fills in just for an empty one.
    if (fortio::trim(f.title).empty()) f.title = file_name_part(f.name);
  } else if (format == 13 && pv.file_.Old_Philips_multi) {
    for (int i = 1; i <= pv.Npat; ++i) pv.data_file(i).title = "scan_#" + std::to_string(i);
  } else if (format == 14) {
    for (int i = 1; i <= pv.Npat; ++i) pv.data_file(i).title = "BANK_" + std::to_string(i);
  } else if (pv.file_.multicolonnes) {
    // Pattern 1 is titled with column number 2, and so on upwards.
    for (int i = 1; i <= pv.Npat; ++i) pv.data_file(i).title = "column " + fortio::edit("I2", i + 1);
    if (pv.Npat <= 80) {
      // The count has to be ready before the dialog opens: 3 patterns with sup at 0 give 8 items.
      // Above 80 patterns no dialog is shown.
      pv.nb_item = (pv.Npat + pv.sup) * 2 + 2;
      plotvue_host::current().select_files_dialog();
    }
  } else if (format == 56 && pv.file_.UXD) {
    for (int i = 1; i <= pv.Npat; ++i) pv.data_file(i).title = "scan_#" + std::to_string(i);
  } else if (!pv.file_.DK3Q) {
    // Just the pattern last read gets a title here; earlier ones keep theirs.
    auto& f = pv.data_file(pv.Npat);
    f.title = file_name_part(f.name);
  }
}

// Formats 51 to 53: the detectors of the file replace every loaded pattern (51 after the
// reset of the plot, 52 and 53 after enlarging the pattern arrays when they are too small
// for the detectors) and keep no standard deviations.
void read_multi_detector(int format) {
  // The path, the format and the command-line flag are saved and put back because the reset or the
  // reallocation comes between.
  const std::string path = pv.file_name;
  const bool command_line = pv.run_Plotvue_by_command_line;
  if (format == 51) {
    reinitialisation();
  } else {
    // With format 53 and room for 60 patterns, 60 < 70 and the arrays are reallocated with 75 and
    // 2500; with room for 70 or more they stay as they are.
    const int needed = format == 52 ? 50 : 70;
    if (pv.MaxCourbes < needed) reallocate_arrays(format == 52 ? 80 : 75, format == 52 ? 5000 : 2500);
  }
  pv.file_name = path;
  pv.Num_file_format = format;
  pv.run_Plotvue_by_command_line = command_line;
  spx_multi_loaded = false;
  pv.file_.NK2R = pv.file_.ESRF_multi_anal = false;
  pv.Npat = pv.nb_pattern_to_plot = 1;
  pv.data_file(1).name = path;
  pv.data_file(1).format = format;
  // Sized again here, since MaxPoints may differ after the reset or the reallocation.
  staged_sigY.assign(static_cast<std::size_t>(std::max(pv.MaxPoints, 0)), 0.0f);
  if (format == 51 && !command_line) plotvue_host::current().reading_data_box("read");
  int n = 70;
  // Format 51 takes its pattern count from what the reader left in pv.Npat; the others start from
  // 50 or 70.
  if (format == 51) data_esrf_multi_analysers(), n = pv.Npat;
  else if (format == 52) n = 50, read_k2r(n);
  else read_spx();
  // Nothing usable was read: with Npat back at 1, the caller's test for points looks at pattern 1
  // and reports the lack of data.
  if (!pv.Lecture_ok || pv.nombre_de_points(1) <= 0) {
    pv.Npat = pv.nb_pattern_to_plot = 1;  // refused with no data, or failed
    return;
  }
  if (format == 51) pv.file_.ESRF_multi_anal = true;
  else if (format == 52) pv.file_.NK2R = true, k2r_counters = n;
  else spx_multi_loaded = true;
  pv.Npat = pv.nb_pattern_to_plot = std::max(n, 1);
  // With the flag off, step 12 of lecture_fichier copies no standard deviations for these
  // patterns.
  for (int j = 1; j <= pv.Npat; ++j) pv.sigma(j) = false;
}

// The reader of the format, run on unit 1.  False when the format's reader is not built
// (the file is then refused).
bool run_reader(const std::string& name) {
  // The result says whether a reader was run, not whether it succeeded; success is in
  // pv.Lecture_ok. Most cases test Lecture_ok twice because no_data may clear it in between.
  const int format = pv.Num_file_format;
  if (format == 13) {
    // A name without extension passes and goes to data_old_philips below.
    const bool any = pv.PAN_file.UDF || pv.PAN_file.JCP || pv.PAN_file.CSV || pv.PAN_file.XRDML;
    if (!any && !file_extension(name).empty()) {
      // No reader for this extension: refused, not counted with a stale point count.
      pv.trash_box = plotvue_host::current().message_box(
          "! The " + name + " file has no known extension (.udf, .jcp, .csv, .xrdml, or none) !", "");
      pv.Lecture_ok = false;
      return false;
    }
  }
  if (!reader_available(format)) {
    not_available(name);
    return false;
  }
  switch (format) {
    case 1:
      lecture_fichier_format1();
      if (pv.Lecture_ok && pv.nombre_de_points(pv.Npat) <= 0) no_data(name);
      if (pv.Lecture_ok) {
        // A file of several columns brings no standard deviations.
        pv.sigma(pv.Npat) = !pv.file_.multicolonnes;
        pv.file_.PEAKMOD = true;
      }
      break;
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 10: {
      // The refinement program's INSTRM code of the layout.
      static constexpr int code[] = {0, 0, 0, 1, 3, 4, 5, 6, 8, 0, 11};
      // Both tables are indexed by format: format 4 has code 3 and runs lecture_fichier_instrm3.
      // Entry 9 is empty because format 9 has its own case, so a format added to this case needs
      // an entry in both.
      static void (*const reader[])() = {nullptr,
                                         nullptr,
                                         lecture_fichier_instrm0,
                                         lecture_fichier_instrm1,
                                         lecture_fichier_instrm3,
                                         lecture_fichier_instrm4,
                                         lecture_fichier_instrm5,
                                         lecture_fichier_instrm6,
                                         lecture_fichier_instrm8,
                                         nullptr,
                                         lecture_fichier_instrm11};
      reader[format]();
      if (pv.Lecture_ok && pv.nombre_de_points(pv.Npat) <= 0) no_data(name);
      if (pv.Lecture_ok) {
        pv.sigma(pv.Npat) = true;
        pv.PN_format(pv.Npat) = code[format];
      }
      break;
    }
    case 11:
    case 12:
      if (format == 11) read_gsas();
      else data_cpi();
      if (pv.Lecture_ok && pv.nombre_de_points(pv.Npat) <= 0) no_data(name);
      if (pv.Lecture_ok) pv.sigma(pv.Npat) = true;
      break;
    case 9:
    case 56:
      // name_patterns uses this flag to title the scans of format 56; a failed read clears it
      // again.
      pv.file_.UXD = true;
      data_socabim(format == 9 ? "single" : "multi");
      if (pv.Lecture_ok && pv.nombre_de_points(pv.Npat) <= 0) no_data(name);
      break;
    case 57:
      read_k3q();
      if (pv.Lecture_ok && pv.nombre_de_points(pv.Npat) <= 0) no_data(name);
      break;
    case 14:
      // Every bank keeps its own σ column.
      pv.sigma_arrays = true;
      // With sigma_arrays set, step 12 stores the column of pattern p at p instead of at 1.
      lecture_fichier_instrm14();
      if (pv.Lecture_ok && pv.nombre_de_points(pv.Npat) <= 0) no_data(name);
      break;
    case 13:
      // Cleared so that a flag left by an earlier file can't give this one scan titles.
      pv.file_.Old_Philips_multi = false;
      if (pv.PAN_file.UDF) data_panalytical_udf();
      else if (pv.PAN_file.JCP) data_panalytical_jcp();
      else if (pv.PAN_file.CSV) data_panalytical_csv();
      else if (pv.PAN_file.XRDML) data_panalytical_xrdml();
      else data_old_philips();
      if (pv.Lecture_ok && pv.nombre_de_points(pv.Npat) <= 0) no_data(name);
      if (pv.Lecture_ok) {
        pv.sigma(pv.Npat) = true;
        pv.PN_format(pv.Npat) = 13;
      }
      break;
    case 51:
    case 52:
    case 53:
      read_multi_detector(format);
      if (pv.Lecture_ok && pv.nombre_de_points(pv.Npat) <= 0) no_data(name);
      break;
    case 54:
    case 55:
      if (format == 54) data_m4a_m6a();
      else read_k3p();
      if (pv.Lecture_ok && pv.nombre_de_points(pv.Npat) <= 0) no_data(name);
      if (pv.Lecture_ok) pv.sigma(pv.Npat) = true;
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

}  // namespace pvu_file

using namespace pvu_file;

// Reads the file named in pv.file_name in the format pv.Num_file_format as a further pattern, or
// as pattern pv.Npat when the caller or the reader does the counting. The outcome is in
// pv.Lecture_ok; a failure takes back the count made here.
void lecture_fichier() {
  // 1. open
  pv.file_name = fortio::trim(fortio::adjustl(pv.file_name));
  const std::string name = pv.file_name;
  unit1.close();
  if (!unit1.open(name)) {
    opening_error(name);
    return;
  }
  // 2. count the new pattern
  const bool counted = !pv.fichier_tampon && !reader_counts_patterns;
  // Tested before the count is raised, so a refusal here has nothing to undo.
  if (counted && pv.Npat >= pv.MaxCourbes) {
    unit1.close();
    pv.trash_box = plotvue_host::current().message_box(
        "! No free pattern for the " + name + " file: Max_Patterns = " + std::to_string(pv.MaxCourbes) +
            " in Plotvue.set !",
        "");
    pv.Lecture_ok = false;
    return;
  }
  if (!pv.fichier_tampon) {
    if (counted) ++pv.Npat, ++pv.nb_pattern_to_plot;
    if (pv.nb_pattern_to_plot == 1 && !pv.file_.DK3Q) pv.num_file_on_screen = 1;
    pv.sup_file = pv.Npat + 2 != pv.MaxCourbes;
  }
  // Mostly for reads that are not counted, where Npat was set elsewhere and may be 0 or too large;
  // the lines below index arrays with it.
  if (pv.Npat < 1 || pv.Npat > pv.MaxCourbes) {
    unit1.close();
    pv.trash_box = plotvue_host::current().message_box(
        "! No free pattern for the " + name + " file: Max_Patterns = " + std::to_string(pv.MaxCourbes) +
            " in Plotvue.set !",
        "");
    if (counted) --pv.Npat, --pv.nb_pattern_to_plot;
    pv.Lecture_ok = false;
    return;
  }
  // 3. the file of the pattern
  pv.file_.multicolonnes = false;
  pv.data_file(pv.Npat).name = name;
  pv.data_file(pv.Npat).format = pv.Num_file_format;
  pv.sup = 0;
  // 4. extension
  std::string ext = file_extension(name);
  // Compares the first n characters with the lower and the upper spelling: "udf" and "UDF1" match,
  // "Udf" does not.
  auto starts = [&](std::string_view lower, std::string_view upper, std::size_t n) {
    const std::string_view head = std::string_view(ext).substr(0, n);
    return head == lower.substr(0, n) || head == upper.substr(0, n);
  };
  // Flags of the previous file would otherwise choose the wrong reader for this one.
  pv.PAN_file = {};
  if (ext.size() >= 3 && starts("udf", "UDF", 3)) pv.PAN_file.UDF = true;
  else if (ext.size() >= 3 && starts("csv", "CSV", 3)) pv.PAN_file.CSV = true;
  else if (ext.size() >= 3 && starts("jcp", "JCP", 3)) pv.PAN_file.JCP = true;
  else if (ext.size() >= 5 && starts("xrdml", "XRDML", 5)) pv.PAN_file.XRDML = true;
  // 5. comment lines
  pv.Lecture_ok = true;
  // A .jcp file reaches its reader from the first line, with lines that look like comments still
  // in place.
  if (!pv.PAN_file.JCP) lecture_lignes_commentaires(unit1, name);
  // 6. the reading box
  if (!pv.run_Plotvue_by_command_line) plotvue_host::current().reading_data_box("read");
  // 7. the reader
  pv.raw_sigma(pv.Npat) = false;
  // Zeroed so that points for which the reader gives no deviation don't inherit one from the
  // previous file.
  staged_sigY.assign(static_cast<std::size_t>(std::max(pv.MaxPoints, 0)), 0.0f);
  if (pv.Lecture_ok) {
    if (run_reader(name)) {
      const int f = pv.Num_file_format;
      // Formats 51 to 53 turn PEAKMOD off, the others turn it on; after a refusal by run_reader it
      // stays as it was.
      if (pv.Lecture_ok) pv.file_.PEAKMOD = (f >= 1 && f <= 14) || (f >= 54 && f <= 57);
    }
  }
  // 8. close
  unit1.close();
  // 9. failure: take back what this read counted
  if (!pv.Lecture_ok) {
    // Undone just when it was done here; a count kept by the caller is the caller's to correct.
    if (counted) {
      --pv.Npat;
      --pv.nb_pattern_to_plot;
    }
    spx_multi_loaded = false;
    pv.file_.NK2R = false;
    pv.file_.UXD = false;
    plotvue_host::current().close_reading_data_box();
    return;
  }
  // 10. names
  name_patterns();
  // 11. legends
  definition_legendes();
  // Taken after the reader, which may have changed Npat; p is the last pattern of the file.
  const int p = pv.Npat;
  const int n = pv.nombre_de_points(p);
  // 12. σ of the pattern from the staging column
  if (!pv.file_.DK3Q && pv.sigma(p) && n > 0) {
    // Without sigma_arrays the patterns share column 1, which then holds the deviations of the
    // latest pattern that has them.
    const int column = pv.sigma_arrays ? p : 1;
    for (int i = 1; i <= n; ++i) pv.sigY(i, column) = staged_sigY[static_cast<std::size_t>(i - 1)];
  }
  // 13. wavelength
  if (pv.longueur_d_onde(p) < pv.eps) pv.longueur_d_onde(p) = pv.alpha1;
  // 14. the copy of the last pattern
  if (!pv.file_.DK3Q) {
    // get_data_file_features can later restore the pattern from this copy. The deviations come
    // from the staging column, so they are 0 where the reader gave none.
    for (int i = 1; i <= n; ++i) {
      pv.tmp_X(i) = pv.X(i, p);
      pv.tmp_Y(i) = pv.Y(i, p);
      pv.tmp_sigY(i) = staged_sigY[static_cast<std::size_t>(i - 1)];
    }
    pv.tmp_npts = n;
    pv.tmp_data_2theta = pv.data_2theta;
    pv.tmp_data_tof = pv.data_tof;
    pv.tmp_legende_principale = pv.legend_main.text;
    // Name and format are those of the file on screen, which need not be pattern p, whose points
    // were just copied.
    if (pv.num_file_on_screen >= 1 && pv.num_file_on_screen <= pv.data_file.size()) {
      pv.tmp_file_format = pv.data_file(pv.num_file_on_screen).format;
      pv.tmp_file_name = pv.data_file(pv.num_file_on_screen).name;
    }
    pv.tmp_fichier_reduit = fortio::trim(pv.fichier_reduit);
  }
  // 15. the reading box
  if (!pv.run_Plotvue_by_command_line) plotvue_host::current().reading_data_box("process");
}

// ----------------------------------------------------------------- buffer file --

void lecture_fichier_tampon() {
  // Stores the names listed in the buffer file as patterns 1 to k and reads no data. With
  // fichier_tampon set, lecture_fichier no longer counts patterns itself.
  const std::string name = fortio::trim(fortio::adjustl(pv.file_name));
  data_unit unit;
  if (!unit.open(name)) {
    opening_error(name);
    return;
  }
  std::string folder, bare;
  macros::get_name_directory(name, bare, folder);
  pv.data_directory = folder;
  int k = 0;
  std::string_view line;
  // The limits are tested before next_line, so the list is simply cut when the patterns run out. A
  // blank line or one without a readable name also ends it.
  while (k < pv.MaxCourbes && k < pv.data_file.size() && unit.next_line(line, 256)) {
    const std::string t = fortio::adjustl(line);
    if (fortio::trim(t).empty()) break;
    // The list-directed read takes the first item of the line into 256 blanks, so a name in quotes
    // may contain blanks; trailing ones are trimmed afterwards.
    std::string item(256, ' ');
    if (fortio::read_list_str(t, item).iostat != 0) break;
    // The names are relative to the folder of the buffer file and are joined to it with no
    // separator added.
    std::string path = fortio::trim(folder) + fortio::trim(item);
    if (path.size() > 256) path.resize(256);
    pv.data_file(++k).name = path;
  }
  unit.close();
  // The count is replaced, not added to: the list takes the place of the patterns loaded before.
  pv.nb_pattern_to_plot = k;
  pv.sup_file = k != pv.MaxCourbes;
  if (k == 1) pv.num_file_on_screen = 1;
  pv.fichier_tampon = true;
  if (k == 0) {
    // A list of no file is no success.
    pv.trash_box = plotvue_host::current().message_box("! The buffer file " + name + " lists no data file !", "");
    if (pv.log_file) {
      write_log_file(" => ! The buffer file " + name + " lists no data file !");
      write_log_file(" ");
    }
    pv.Lecture_ok = false;
    return;
  }
  pv.Lecture_ok = true;
}

// ------------------------------------------------------------ reflections file --

void pvu_file::read_reflections_file() {
  // Stores the reflections in the pattern after those plotted, without raising the count of
  // patterns. X takes the positions and pv.hkl the labels, both from number 1.
  const std::string name = fortio::trim(fortio::adjustl(pv.file_name));
  data_unit unit;
  if (!unit.open(name)) {
    opening_error(name);
    return;
  }
  const int k = pv.nb_pattern_to_plot + 1;
  if (k > pv.MaxCourbes) {
    pv.trash_box = plotvue_host::current().message_box(
        "! No free pattern for the reflections of the " + name + " file: Max_Patterns = " +
            std::to_string(pv.MaxCourbes) + " in Plotvue.set !",
        "");
    pv.Lecture_ok = false;
    return;
  }
  lecture_lignes_commentaires(unit, name);
  // A reflection needs room both in the pattern and in the list of labels, so the smaller size
  // decides.
  const int capacity = std::min(pv.MaxPoints, pv.hkl.size());
  int n = 0;
  std::string_view line;
  while (unit.next_line(line, 132)) {
    const std::string t = fortio::adjustl(line);
    // Reached when one more line follows a full list. The reflections already stored are kept and
    // the read still ends as a success.
    if (n == capacity) {
      const std::string which = capacity == pv.MaxPoints ? "MaxPoints = " + std::to_string(pv.MaxPoints)
                                                         : "MaxRefl = " + std::to_string(pv.hkl.size());
      pv.trash_box = plotvue_host::current().message_box(
          "! The " + name + " file holds more reflections than " + which + " in Plotvue.set: the first " +
              std::to_string(capacity) + " are read !",
          "");
      break;
    }
    double x = 0;
    // Just the first value is wanted, and the line must start with it: past the leading comments,
    // a blank line or another comment is an error that ends the read.
    if (data_unit::read_values_of(t, &x, 1) != 0) {
      pv.trash_box = plotvue_host::current().message_box(
          "! Line " + std::to_string(unit.line_number()) + " of the " + name + " file holds no position !",
          "ERROR in file " + name);
      if (pv.log_file) {
        write_log_file(" => ERROR in file " + name + " : line " + std::to_string(unit.line_number()) +
                       " holds no position");
        write_log_file(" ");
      }
      pv.Lecture_ok = false;
      return;
    }
    ++n;
    // The cast can't overflow, since read_values_of refuses what a 32-bit real can't hold.
    pv.X(n, k) = static_cast<float>(x);
    const std::string body = fortio::trim(t);
    // The label is what follows the first blank: "12.5  1 0 0" gives "1 0 0", and a position alone
    // gives an empty label.
    const std::size_t blank = body.find(' ');
    std::string label = blank == std::string::npos ? std::string() : fortio::trim(fortio::adjustl(body.substr(blank)));
    if (label.size() > 64) label.resize(64);
    pv.hkl(n) = label;
  }
  unit.close();
  // The point count is set after the loop, so a read that failed on a line leaves the earlier
  // count in place.
  pv.nombre_de_points(k) = n;
  pv.Lecture_ok = true;
  pv.reflexion_file = true;
  pv.indices_hkl.write = true;  // the labels are written at the marks
  pv.write_position = false;
}
