// read_intens: the vendor data files, selected by the extension under Ins 13
// (CSV, UDF, JCAMP-DX, XRDML) and by Ins 9 (Socabim UXD). Keys are compared at
// column 1 in the case shown; values are read free format from the columns
// each key names (n is the length of the line without trailing blanks).
// Wavelengths read from a data file are listed, not stored.
#include <algorithm>
#include <array>
#include <cmath>

#include "pravon_inout.h"
#include "read_intens.h"
#include "read_intens_detail.h"

namespace read_intens {

namespace {

using namespace detail;

// Every reader here scans heading lines for known keys, puts range, step and point count into the
// pattern, and goes on to the intensities once the line that opens the data is found. The CSV and
// JCAMP-DX readers store the abscissae held in the file, whereas UDF and XRDML have constant_grid
// build them from start and step. Those four leave the variances to count_variances as their last
// step, when NPTS and Y are final; the UXD reader computes its own, because its intensities may be
// rates. A file that ends before its data begin stops the run.
std::size_t at(int i) { return static_cast<std::size_t>(i - 1); }

// One value read free format from a piece of a line; a piece that holds no
// such value stops the run with the reader's message.
template <class... T>
void values_or_stop(const std::string& piece, std::string_view message, T&... v) {
  if (!fortio::read_list_str(piece, v...).ok()) interrupted(message);
}

int trimmed_length(const std::string& line) { return fortio::len_trim(line); }

}  // namespace

// ------------------------------------------------------------------ CSV
void data_panalytical_csv(int p) {
  auto& pt = pattern(p);
  const char* eof = " Error reading a profile CSV-DATA file: end of file!";
  listing("");
  listing(" => Reading a profile DATA file in format: Philips_Xcelerator (csv)");
  // Each data line brings its own angle, so no even grid is built.
  pt.const_step = 0;
  std::string line;
  for (;;) {
    if (!read_line(line, 132)) interrupted(eof);
    // Only this marker ends the heading normally, and keys that are not recognised are passed
    // over.
    if (starts_with(line, "[Scan points]")) break;
    const int n = trimmed_length(line);
    // Holds the current line, so a value that cannot be read is reported together with the text it
    // came from.
    const std::string bad = " Error reading a profile CSV-DATA file: " + fortio::trim(line);
    float a = 0.0f, b = 0.0f;
    if (starts_with(line, "Title 1")) {
      listing(" -> Title of data file: " + fortio::trim(columns(line, 8, 132)));
    } else if (starts_with(line, "K-Alpha1 wavelength")) {
      values_or_stop(columns(line, 21, n), bad, a);
      listing(" -> K-Alpha1 wavelength: " + fortio::edit("F10.5", a));
    } else if (starts_with(line, "K-Alpha2 wavelength")) {
      values_or_stop(columns(line, 21, n), bad, a);
      listing(" -> K-Alpha2 wavelength: " + fortio::edit("F10.5", a));
    } else if (starts_with(line, "Ratio K-Alpha2/K-Alpha1")) {
      values_or_stop(columns(line, 25, n), bad, a);
      listing(" -> Ratio K-Alpha2/K-Alpha1: " + fortio::edit("F10.5", a));
    } else if (starts_with(line, "Data angle range")) {
      // One line gives both ends of the range, and both values must be readable.
      values_or_stop(columns(line, 18, n), bad, a, b);
      pt.Thmin = a;
      pt.Thmax = b;
      fortio::write(listing_unit, "(a,2f10.5)", " -> Data angle range: ", a, b);
    } else if (starts_with(line, "Scan step size")) {
      values_or_stop(columns(line, 16, n), bad, a);
      pt.Step = a;
      listing(" -> Scan step size: " + fortio::edit("F10.6", a));
    } else if (starts_with(line, "No. of points")) {
      int np = 0;
      values_or_stop(columns(line, 15, n), bad, np);
      pt.NPTS = np;
      listing(" -> No. of points: " + fortio::edit("I5", np));
    }
  }
  // The line after the marker is consumed without being used; the points start on the next one.
  if (!read_line(line, 132)) interrupted(eof);
  // NPTS comes from the heading and bounds the loop below, so it has to be checked before any
  // point is stored.
  check_points(pt.NPTS);
  int read = 0;
  // Stops at the announced count, at the end of the file or at the first line that is not a pair
  // of numbers, whichever comes first.
  while (read < pt.NPTS && read_line(line, 132)) {
    // With a comma, angle and count are read from separate pieces: "10.05,123" gives x = 10.05 and
    // y = 123. Without one, both are read free format from the whole line.
    const std::size_t comma = line.find(',');
    float x = 0.0f, y = 0.0f;
    const bool ok = comma != std::string::npos
                        ? fortio::read_list_str(line.substr(0, comma), x).ok() &&
                              fortio::read_list_str(line.substr(comma + 1), y).ok()
                        : fortio::read_list_str(line, x, y).ok();
    if (!ok) break;
    ++read;
    TXV(read, p) = x;
    Y(read, p) = y;
  }
  if (read == 0) interrupted(eof);
  // A file with fewer points than announced is accepted with those it has; NPTS must be lowered
  // before count_variances.
  pt.NPTS = read;
  count_variances(p);
}

// ------------------------------------------------------------------ UDF
void data_panalytical_udf(int p) {
  auto& pt = pattern(p);
  const char* eof = " Error reading a profile UDF-DATA file: end of file!";
  listing("");
  listing(" => Reading a profile DATA file in format: PANalytical-UDF");
  pt.const_step = 1;
  std::string line;
  for (;;) {
    if (!read_line(line, 132)) interrupted(eof);
    // The counts follow directly after this line, so it has to be the last one read as text.
    if (starts_with(line, "RawScan")) break;
    const int n = trimmed_length(line);
    const std::string bad = " Error reading a profile UDF-DATA file: " + fortio::trim(line);
    float a = 0.0f, b = 0.0f;
    if (starts_with(line, "SampleIdent,")) {
      listing(" -> Sample Identification: " + fortio::trim(columns(line, 13, 132)));
    } else if (starts_with(line, "LabdaAlpha1,")) {
      // The last two characters of the line are not part of the value, hence n - 2 here and in the
      // other numeric keys.
      values_or_stop(columns(line, 23, n - 2), bad, a);
      listing(" -> K-Alpha1 wavelength: " + fortio::edit("F10.5", a));
    } else if (starts_with(line, "LabdaAlpha2,")) {
      values_or_stop(columns(line, 23, n - 2), bad, a);
      listing(" -> K-Alpha2 wavelength: " + fortio::edit("F10.5", a));
    } else if (starts_with(line, "RatioAlpha21,")) {
      values_or_stop(columns(line, 14, n - 2), bad, a);
      listing(" -> Ratio K-Alpha2/K-Alpha1: " + fortio::edit("F10.5", a));
    } else if (starts_with(line, "DataAngleRange,")) {
      const std::string piece = columns(line, 16, n - 2);
      // The range holds two values in one piece. Without a comma the whole piece is read as the
      // start, and the end becomes 0.
      const std::size_t comma = piece.find(',');
      values_or_stop(piece.substr(0, comma), bad, a);
      if (comma != std::string::npos) values_or_stop(piece.substr(comma + 1), bad, b);
      pt.Thmin = a;
      pt.Thmax = b;
      fortio::write(listing_unit, "(a,2f10.5)", " -> Data angle range: ", a, b);
    } else if (starts_with(line, "ScanStepSize,")) {
      values_or_stop(columns(line, 14, n - 2), bad, a);
      pt.Step = a;
      // Uses the range read earlier, so the DataAngleRange line must come before this one. From 10
      // to 20 in steps of 0.02 the quotient is 500, and 501.2 is truncated to 501 points; the 0.2
      // absorbs rounding.
      const long long np = count_of((pt.Thmax - pt.Thmin) / pt.Step + 1.2f);
      check_points(np);
      pt.NPTS = static_cast<int>(np);
      listing(" -> Scan step size: " + fortio::edit("F10.6", a));
      listing(" -> No. of points: " + fortio::edit("I5", pt.NPTS));
    }
  }
  // Needed again because a heading without a ScanStepSize line never reaches the check above.
  check_points(pt.NPTS);
  std::array<float, 8> counts{};
  for (int first = 1; first <= pt.NPTS; first += 8) {
    const int r = std::min(8, pt.NPTS - first + 1);
    // The last record may be short and gets a layout of its own length: 501 points are 62 full
    // records and one of five, read with "(5(f8.0,tr1))".
    const std::string layout = r == 8 ? "(7(f8.0,1x),f8.0)" : "(" + std::to_string(r) + "(f8.0,tr1))";
    const fortio::io_status st = fortio::read(data_unit, layout, std::span<float>(counts.data(), static_cast<std::size_t>(r)));
    // The end of the file is told apart from an unreadable record so that each gets its own
    // message.
    if (st.end()) interrupted(eof);
    if (!st.ok()) interrupted(" Error reading a profile UDF-DATA file: " + st.message);
    for (int k = 0; k < r; ++k) Y(first + k, p) = counts[static_cast<std::size_t>(k)];
  }
  // Relies on Thmin, Step and NPTS from the heading; the records themselves hold no angles.
  constant_grid(p);
  count_variances(p);
}

// ------------------------------------------------------------- JCAMP-DX
void data_panalytical_jcp(int p) {
  auto& pt = pattern(p);
  const char* eof = " Error reading a profile JCP-DATA file: end of file!";
  listing("");
  listing(" => Reading a profile DATA file in format: PANalytical-JCP");
  pt.const_step = 0;
  std::string line;
  for (;;) {
    if (!read_line(line, 132)) interrupted(eof);
    // The loop runs on to this line even after the data block, so keys that follow the data are
    // still taken.
    if (starts_with(line, "## END=")) break;
    const int n = trimmed_length(line);
    const std::string bad = " Error reading a profile JCP-DATA file: " + fortio::trim(line);
    float a = 0.0f;
    if (starts_with(line, "## TITLE=")) {
      listing(" -> Title: " + fortio::trim(columns(line, 10, 132)));
    } else if (starts_with(line, "##$WAVELENGTH ALPHA1=")) {
      values_or_stop(columns(line, 22, n), bad, a);
      listing(" -> K-Alpha1 wavelength: " + fortio::edit("F10.5", a));
    } else if (starts_with(line, "##$WAVELENGTH ALPHA2=")) {
      values_or_stop(columns(line, 22, n), bad, a);
      listing(" -> K-Alpha2 wavelength: " + fortio::edit("F10.5", a));
    } else if (starts_with(line, "##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
      values_or_stop(columns(line, 34, n), bad, a);
      listing(" -> Ratio K-Alpha2/K-Alpha1: " + fortio::edit("F10.5", a));
    } else if (starts_with(line, "## FIRSTX=")) {
      values_or_stop(columns(line, 11, n), bad, a);
      pt.Thmin = a;
      listing(" -> Initial angle: " + fortio::edit("F10.5", a));
    } else if (starts_with(line, "## LASTX= ")) {
      values_or_stop(columns(line, 11, n), bad, a);
      pt.Thmax = a;
      listing(" -> Final   angle: " + fortio::edit("F10.5", a));
    } else if (starts_with(line, "## DELTAX=")) {
      values_or_stop(columns(line, 11, n), bad, a);
      pt.Step = a;
      listing(" -> Scan step size: " + fortio::edit("F10.6", a));
    } else if (starts_with(line, "## NPOINTS=")) {
      int np = 0;
      values_or_stop(columns(line, 12, n), bad, np);
      pt.NPTS = np;
      listing(" -> No. of points: " + fortio::edit("I5", np));
    } else if (starts_with(line, "## XYDATA= X++<Y..Y>")) {
      // The block is read while the heading loop is still running, so the NPOINTS and DELTAX lines
      // must stand before it.
      check_points(pt.NPTS);
      std::array<float, 5> counts{};
      for (int first = 1; first <= pt.NPTS; first += 5) {
        float x = 0.0f;
        // Each record starts with the angle of its first count, followed by up to five counts.
        const fortio::io_status st = fortio::read(data_unit, "(f9.3,1x,5f11.3)", x, std::span<float>(counts));
        if (st.end()) interrupted(eof);
        if (!st.ok()) interrupted(" Error reading a profile JCP-DATA file: " + st.message);
        // The second condition drops the unused slots of the last record: with 12 points the third
        // record supplies two.
        for (int k = 0; k < 5 && first + k <= pt.NPTS; ++k) {
          // Only the first angle of a record is in the file and the others follow by the step:
          // with x = 10 and a step of 0.02, the third count lies at 10.04. Starting afresh on
          // every record keeps rounding from building up.
          TXV(first + k, p) = x + static_cast<float>(k) * pt.Step;
          Y(first + k, p) = counts[static_cast<std::size_t>(k)];
        }
      }
    }
  }
  check_points(pt.NPTS);
  count_variances(p);
}

// ---------------------------------------------------------------- XRDML
void data_panalytical_xrdml(int p) {
  auto& pt = pattern(p);
  const std::string head = " Error reading a profile XRDML-DATA file: ";
  std::string line;
  // Moves forward to the next line that contains the key, leaves that line in the shared variable
  // and returns the column just after the key. Every call begins with a new line, so the keys must
  // stand on separate lines and in the order in which they are asked for.
  auto find_line = [&](std::string_view key, std::string_view missing) {
    for (;;) {
      if (!read_line(line)) interrupted(head + std::string(missing));
      const std::size_t k = line.find(key);
      if (k != std::string::npos) return k + key.size();
    }
  };
  // Goes to the 2Theta axis first, so that the positions of an axis listed before it are not
  // taken.
  find_line("<positions axis=\"2Theta\" unit=\"deg\">", "end of file!");
  auto value_between = [&](std::string_view open, std::string_view close) {
    const std::size_t from = find_line(open, std::string(open) + " string not found!");
    // Without a closing tag on the same line, everything up to the end of the line is passed to
    // the number reader.
    const std::size_t to = line.find(close, from);
    float v = 0.0f;
    values_or_stop(line.substr(from, to == std::string::npos ? std::string::npos : to - from),
                   head + std::string(open) + " string not found!", v);
    return v;
  };
  // The two calls advance the file, so the start position has to be asked for before the end
  // position.
  pt.Thmin = value_between("<startPosition>", "</startPosition>");
  pt.Thmax = value_between("<endPosition>", "</endPosition>");
  const std::size_t from = find_line("<intensities unit=\"counts\">", "<intensities unit=\"counts\"> string not found!");
  // The intensities up to "</intensities>", over as many lines as they take.
  std::string counts_text;
  for (std::size_t at = from;;) {
    const std::size_t to = line.find("</intensities>", at);
    // The blank keeps the last number of one line from running into the first number of the next.
    counts_text += ' ';
    counts_text.append(line, at, to == std::string::npos ? std::string::npos : to - at);
    if (to != std::string::npos) break;
    if (!read_line(line)) interrupted(head + "</intensities> string not found!");
    // Further lines are taken from their first column; only the first one has a tag to skip.
    at = 0;
  }
  counts_text = fortio::adjustl(counts_text);
  int n = 0;
  // The file is not asked for a point count: the number of values found in the joined text is the
  // count.
  nombre_de_colonnes(counts_text, n);
  check_points(n);
  pt.NPTS = n;
  // The step follows from the range and the count: 10 to 20 with 201 values gives 10 / 200 = 0.05.
  pt.Step = (pt.Thmax - pt.Thmin) / static_cast<float>(n - 1);
  std::vector<float> counts(static_cast<std::size_t>(n));
  if (!fortio::read_list_str(counts_text, std::span<float>(counts)).ok())
    interrupted(head + "error reading the intensities");
  for (int i = 1; i <= n; ++i) Y(i, p) = counts[at(i)];
  constant_grid(p);
  count_variances(p);
}

// ------------------------------------------------------------- Socabim UXD
namespace {

// Reads a value from the text after the first "=" of the line when that text
// is not blank; an unreadable value stops with the UXD message.
template <class T>
void uxd_value(const std::string& line, T& target) {
  // A line without "=" or with nothing after it leaves the target as it was, so defaults set by
  // the caller survive.
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return;
  const std::string piece = line.substr(eq + 1);
  if (fortio::trim(piece).empty()) return;
  if (!fortio::read_list_str(piece, target).ok())
    stop(" Error on Socabim UXD Intensity file, check your instr parameter!");
}

}  // namespace

// The heading loop ends at one of the four data keys, which tells whether lines begin with an
// angle and whether the values are counts or rates. The first data line is then inspected for its
// separator and given back to the file, and the data loop stores counts until a line no longer
// reads as numbers.
void data_socabim(int p) {
  auto& pt = pattern(p);
  const char* uxd_error = " Error on Socabim UXD Intensity file, check your instr parameter!";
  listing("");
  listing(" => Reading intensity in a UXD file, the heading of the file is written below:");
  listing("");
  std::string line;
  // Used only for rates; stays 1 when the heading gives no step time.
  float counting_time = 1.0f;
  bool with_angle = false, per_second = false, angle_given = false;
  for (;;) {
    if (!read_line(line, 132)) stop(uxd_error);
    listing("    " + fortio::trim(line));
    if (starts_with(line, "_2THETA=")) {
      uxd_value(line, pt.Thmin);
      angle_given = true;
    } else if (starts_with(line, "_START")) {
      // The scan start, unless a "_2THETA=" line gives it.
      if (!angle_given) uxd_value(line, pt.Thmin);
    } else if (starts_with(line, "_STEPSIZE=")) {
      uxd_value(line, pt.Step);
    } else if (starts_with(line, "_STEPTIME")) {
      uxd_value(line, counting_time);
    } else if (starts_with(line, "_STEPCOUNT=")) {
      // The announced count only guards the table size here; the pattern takes the number of
      // values actually read.
      int count = 0;
      uxd_value(line, count);
      if (count > max_point()) too_many_points(count);
    } else if (starts_with(line, "_2THETACOUNTS") || starts_with(line, "_2THETACPS")) {
      with_angle = true;
      per_second = starts_with(line, "_2THETACPS");
      break;
    } else if (starts_with(line, "_COUNTS") || starts_with(line, "_CPS")) {
      per_second = starts_with(line, "_CPS");
      break;
    }
  }
  // Looks ahead at the first data line to learn how its values are separated.
  if (!read_line(line, 132)) stop(uxd_error);
  char separator = 0;
  // The order matters when a line holds several of these characters: a tab wins over a semicolon,
  // and a semicolon over a comma. If none occurs, the values are separated by blanks.
  for (char c : {'\t', ';', ','})
    if (line.find(c) != std::string::npos) {
      separator = c;
      break;
    }
  // Taken from the first data line and used for all later ones as the limit on separated values
  // per line.
  const long long separators = separator ? std::count(line.begin(), line.end(), separator) : 0;
  // Gives the inspected line back, as it holds the first counts.
  fortio::backspace(data_unit);

  int n = 0;
  auto store = [&](float count, float angle, bool first_of_line) {
    // Tested for every value before it is stored, since the heading need not announce a count.
    if (n + 1 > max_point()) too_many_points(n + 1);
    ++n;
    Y(n, p) = count;
    // A line carries one angle at most, so only its first count gets an abscissa here.
    if (first_of_line) TXV(n, p) = angle;
  };
  while (read_line(line, 132)) {
    if (separator == 0) {
      int columns_of_line = 0;
      nombre_de_colonnes(line, columns_of_line);
      std::vector<float> v(static_cast<std::size_t>(columns_of_line));
      // A line that is not purely numeric, such as the start of another heading, ends the data.
      if (!fortio::read_list_str(line, std::span<float>(v)).ok()) break;
      // With angles the first column is not a count, so storing starts at the second.
      const std::size_t first = with_angle ? 1 : 0;
      for (std::size_t k = first; k < v.size(); ++k) store(v[k], with_angle ? v[0] : 0.0f, k == first);
      continue;
    }
    std::string rest = line;
    float angle = 0.0f;
    if (with_angle) {
      // The angle is cut off first, so that the loop below sees only counts.
      const std::size_t s = rest.find(separator);
      if (s == std::string::npos || !fortio::read_list_str(rest.substr(0, s), angle).ok()) break;
      rest = rest.substr(s + 1);
    }
    bool failed = false, first = true;
    // Stores the counts that are followed by a separator; the one after the last separator is
    // handled below. For "10;12;15" the loop stores 10 and 12.
    for (long long k = 0; k < separators; ++k) {
      const std::size_t s = rest.find(separator);
      if (s == std::string::npos) break;
      float count = 0.0f;
      if (!fortio::read_list_str(rest.substr(0, s), count).ok()) {
        failed = true;
        break;
      }
      store(count, angle, first);
      first = false;
      rest = rest.substr(s + 1);
    }
    if (failed) break;
    // What remains is the last count of the line, 15 in that example. A line that ends in a
    // separator leaves only blanks and adds no point.
    if (!fortio::trim(rest).empty()) {
      float count = 0.0f;
      if (!fortio::read_list_str(rest, count).ok()) break;
      store(count, angle, first);
    }
  }
  pt.NPTS = n;
  pt.Thmax = pt.Thmin + pt.Step * static_cast<float>(n - 1);
  // Zero, negative and NaN times are replaced before the division below.
  if (!(counting_time > 0.0f)) counting_time = 1.0f;
  // For rates the variance is the rate divided by the time: 100 per second over 4 seconds is 400
  // counts with a deviation of 20, thus 5 per second and a variance of 25 = 100 / 4.
  for (int i = 1; i <= n; ++i) VAR(i, p) = per_second ? Y(i, p) / counting_time : Y(i, p);
  // Runs over all rows of the table, not just the n points read, so the rows after the data hold
  // at least a usable variance too.
  for (int i = 1; i <= pravon_params::VAR.rows(); ++i)
    if (VAR(i, p) <= 1.0e-5f) VAR(i, p) = 1.0f;
}

}  // namespace read_intens
