// Readers of laboratory X-ray diffractometer files (format 13), chosen by the extension:
// UDF keyword files (.udf), JCAMP-DX files (.jcp), CSV exports (.csv), XRDML scans
// (.xrdml) and the older scan files without extension, possibly of several scans.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fortio.h"
#include "host.h"
#include "macros.h"
#include "plotvue_params.h"
#include "pvu_file.h"
#include "pvu_log.h"
#include "pvu_reader_steps.h"

using plotvue_params::pv;

namespace pvu_file {

namespace {

using namespace steps;

bool starts_with(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// Columns first..last (1-based, inclusive) of the line, empty when outside it.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  if (first < 1 || first > line.size() || last < first) return {};
  return line.substr(first - 1, std::min(last, line.size()) - first + 1);
}

// The length of the line without its trailing blanks.
std::size_t trimmed_length(std::string_view line) {
  std::size_t n = line.size();
  while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t' || line[n - 1] == '\r')) --n;
  return n;
}

// count reals read free format from the text; false when they are not there.
bool reals_of(std::string_view text, double* v, int count) { return data_unit::read_values_of(text, v, count) == 0; }

// A value error of a header line: the error step with its text (the reading stops).
bool value_error(const std::string& text) { return header_error(1, text); }

// A value read free format from the text into target; false (after the error step) when
// the text holds no such value.
bool read_real(std::string_view text, float& target, const std::string& error) {
  double v = 0;
  if (!reals_of(text, &v, 1)) return !value_error(error);
  target = static_cast<float>(v);
  return true;
}

bool read_count(std::string_view text, int& target, const std::string& error) {
  double v = 0;
  if (!reals_of(text, &v, 1) || !std::isfinite(v) || v != std::trunc(v) || std::fabs(v) > 2.0e9)
    return !value_error(error);
  target = static_cast<int>(v);
  return true;
}

// The first wavelength of the file: the default one and the pattern's.
void first_wavelength(float lambda) {
  pv.alpha1 = lambda;
  pv.longueur_d_onde(pv.Npat) = lambda;
}

// The end of the file (or a read error) before the data.
void erroneous_format() { grid_failure("! Erroneous format !", " => ! Erroneous format !"); }

// A count given by the file, cut at MaxPoints after the warning.
int within_capacity(int n) {
  if (n > pv.MaxPoints) {
    increase_maxpoints();
    return pv.MaxPoints;
  }
  return std::max(n, 0);
}

std::string error_reading(std::string_view what, std::string_view kind) {
  return "Error reading the \"" + std::string(what) + "\" " + std::string(kind);
}

}  // namespace

// UDF: "key,value,/" lines up to "RawScan", then the counts eight to a line.
void data_panalytical_udf() {
  const int p = pv.Npat;
  pv.THmin = pv.THmax = pv.step = 0;  // nothing of the previous file
  std::string_view line;
  for (;;) {
    if (!unit1.next_line(line, 132)) return erroneous_format();
    if (starts_with(line, "RawScan")) break;
    // The value runs to two columns before the last non-blank one (its ",/").
    const std::size_t last = trimmed_length(line) >= 2 ? trimmed_length(line) - 2 : 0;
    if (starts_with(line, "SampleIdent,")) {
      pv.legend_main.text = fortio::trim(fortio::adjustl(columns(line, 13, last)));
    } else if (starts_with(line, "LabdaAlpha1,")) {
      float v = 0;
      if (!read_real(columns(line, 23, last), v, error_reading("LabdaAlpha1", "value"))) return;
      first_wavelength(v);
    } else if (starts_with(line, "LabdaAlpha2,")) {
      if (!read_real(columns(line, 23, last), pv.alpha2, error_reading("LabdaAlpha2", "value"))) return;
    } else if (starts_with(line, "RatioAlpha21,")) {
      if (!read_real(columns(line, 14, last), pv.ratio_I, error_reading("RatioAlpha21", "value"))) return;
    } else if (starts_with(line, "DataAngleRange,")) {
      const std::string_view range = columns(line, 16, last);
      const std::size_t comma = range.find(',');
      if (comma == std::string_view::npos) {
        value_error(error_reading("DataAngleRange", "line"));
        return;
      }
      if (!read_real(range.substr(0, comma), pv.THmin, error_reading("2Thmin", "value"))) return;
      if (!read_real(range.substr(comma + 1), pv.THmax, error_reading("2Thmax", "value"))) return;
    } else if (starts_with(line, "ScanStepSize,")) {
      if (!read_real(columns(line, 14, last), pv.step, error_reading("ScanStepSize", "value"))) return;
    }
  }
  // The grid of the data, as the refinement program counts it.
  const int n = grid_points(1.2f);
  if (n == 0) return;
  pv.npts = n % 8;
  int done = 0;
  while (done < n) {
    if (record(line) != 0) {
      short_file_warning(done, n);
      break;
    }
    for (int j = 0; j < 8 && done < n; ++j) {
      double y = 0;
      pv.ier = field(line, static_cast<std::size_t>(9 * j), 8, "(F8.0)", y);
      if (pv.ier > 0) {
        macros::gestion_des_erreurs(pv.file_name, nullptr);
        return;
      }
      pv.Y(++done, p) = static_cast<float>(y);
    }
  }
  set_grid_x(p, done);
  set_points(p, done);
  pv.Lecture_ok = true;
}

// JCAMP-DX: "##" keys, then after "## XYDATA= X++<Y..Y>" lines of an X and five counts,
// up to "## END=".
void data_panalytical_jcp() {
  const int p = pv.Npat;
  pv.THmin = pv.THmax = pv.step = 0;  // nothing of the previous file
  int n = 0;
  bool data_read = false;
  std::string_view line;
  struct real_key {
    std::string_view key;
    float* target;
  };
  const real_key reals[] = {{"##$WAVELENGTH ALPHA2=", &pv.alpha2},
                            {"##$INTENSITY RATIO ALPHA2/ALPHA1=", &pv.ratio_I},
                            {"## FIRSTX=", &pv.THmin},
                            {"## LASTX=", &pv.THmax},
                            {"## DELTAX=", &pv.step}};
  for (;;) {
    if (!unit1.next_line(line, 132)) return erroneous_format();
    if (starts_with(line, "## END=")) break;
    auto value = [&](std::string_view key) { return line.substr(key.size()); };
    auto line_error = [](std::string_view key) { return error_reading(key, "line"); };
    if (starts_with(line, "## TITLE=")) {
      pv.legend_main.text = fortio::trim(fortio::adjustl(value("## TITLE=")));
      continue;
    }
    if (starts_with(line, "##$WAVELENGTH ALPHA1=")) {
      float v = 0;
      if (!read_real(value("##$WAVELENGTH ALPHA1="), v, line_error("##$WAVELENGTH ALPHA1="))) return;
      first_wavelength(v);
      continue;
    }
    bool matched = false;
    for (const auto& k : reals)
      if (starts_with(line, k.key)) {
        if (!read_real(value(k.key), *k.target, line_error(k.key))) return;
        matched = true;
      }
    if (matched) continue;
    if (starts_with(line, "## NPOINTS=")) {
      if (!read_count(value("## NPOINTS="), n, line_error("## NPOINTS="))) return;
      n = within_capacity(n);
    } else if (starts_with(line, "## XYDATA= X++<Y..Y>") && !data_read) {
      // Every point of the count, five to a line; the X of a line's first point from the
      // line, the others a step apart.
      data_read = true;
      for (int first = 1; first <= n; first += 5) {
        if (!unit1.next_line(line, 132)) return erroneous_format();
        double x = 0;
        pv.ier = field(line, 0, 9, "(F9.3)", x);
        for (int k = 0; k < 5 && pv.ier <= 0 && first + k <= n; ++k) {
          double y = 0;
          pv.ier = field(line, static_cast<std::size_t>(10 + 11 * k), 11, "(F11.3)", y);
          pv.X(first + k, p) = static_cast<float>(x + k * static_cast<double>(pv.step));
          pv.Y(first + k, p) = static_cast<float>(y);
        }
        if (pv.ier > 0) {
          macros::gestion_des_erreurs(pv.file_name, nullptr);
          return;
        }
      }
    }
  }
  set_points(p, data_read ? n : 0);
  pv.Lecture_ok = true;
}

// CSV: "key,value" lines up to "[Scan points]", a column-title line, then "angle,count"
// records.
void data_panalytical_csv() {
  const int p = pv.Npat;
  pv.THmin = pv.THmax = pv.step = 0;  // nothing of the previous file
  int n = -1;  // no "No. of points" line: every record up to the capacity
  std::string_view line;
  for (;;) {
    if (!unit1.next_line(line, 132)) return erroneous_format();
    if (starts_with(line, "[Scan points]")) break;
    auto value = [&](std::string_view key) {
      const std::string_view rest = line.substr(key.size());
      const std::size_t comma = rest.find(',');
      return comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    };
    auto line_error = [](std::string_view key) { return error_reading(key, "line"); };
    if (starts_with(line, "Title 1")) {
      pv.legend_main.text = fortio::trim(fortio::adjustl(value("Title 1")));
    } else if (starts_with(line, "K-Alpha1 wavelength")) {
      float v = 0;
      if (!read_real(value("K-Alpha1 wavelength"), v, line_error("K-Alpha1 wavelength"))) return;
      first_wavelength(v);
    } else if (starts_with(line, "K-Alpha2 wavelength")) {
      if (!read_real(value("K-Alpha2 wavelength"), pv.alpha2, line_error("K-Alpha2 wavelength"))) return;
    } else if (starts_with(line, "Ratio K-Alpha2/K-Alpha1")) {
      if (!read_real(value("Ratio K-Alpha2/K-Alpha1"), pv.ratio_I, line_error("Ratio K-Alpha2/K-Alpha1"))) return;
    } else if (starts_with(line, "Data angle range")) {
      double v[2];
      if (!reals_of(value("Data angle range"), v, 2)) {
        value_error(line_error("Data angle range"));
        return;
      }
      pv.THmin = static_cast<float>(v[0]);
      pv.THmax = static_cast<float>(v[1]);
    } else if (starts_with(line, "Scan step size")) {
      if (!read_real(value("Scan step size"), pv.step, line_error("Scan step size"))) return;
    } else if (starts_with(line, "No. of points")) {
      if (!read_count(value("No. of points"), n, line_error("No. of points"))) return;
    }
  }
  if (!unit1.next_line(line, 132)) return erroneous_format();  // the column titles
  const int wanted = n < 0 ? pv.MaxPoints : std::min(n, pv.MaxPoints);
  int done = 0;
  while (done < wanted && unit1.next_line(line, 132)) {
    double v[2];
    if (!reals_of(line, v, 2)) break;
    ++done;
    pv.X(done, p) = static_cast<float>(v[0]);
    pv.Y(done, p) = static_cast<float>(v[1]);
  }
  double more[2];
  if (n > pv.MaxPoints || (n < 0 && done == wanted && unit1.next_line(line, 132) && reals_of(line, more, 2)))
    increase_maxpoints();
  else if (done < n)
    short_file_warning(done, n);
  set_points(p, done);
  pv.Lecture_ok = true;
}

// XRDML: the start and end of the 2θ positions, then the intensities up to
// "</intensities>", over as many lines as they take.
void data_panalytical_xrdml() {
  const int p = pv.Npat;
  std::string_view line;
  bool have_line = unit1.next_line(line);
  std::size_t at = 0;
  // Finds the tag from the current place on (this line, then the later ones); the
  // place moves after it.  At the end of the file: the error step, false.
  auto find = [&](std::string_view tag) {
    while (have_line) {
      const std::size_t k = line.find(tag, at);
      if (k != std::string_view::npos) {
        at = k + tag.size();
        return true;
      }
      have_line = unit1.next_line(line);
      at = 0;
    }
    value_error(" \"" + std::string(tag) + "\" string has not been found");
    return false;
  };
  auto value_before = [&](std::string_view open, std::string_view close, float& target) {
    if (!find(open)) return false;
    const std::size_t end = line.find(close, at);
    const std::string_view text = line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (!read_real(text, target, " \"" + std::string(open) + "\" string has not been found")) return false;
    at = end == std::string_view::npos ? line.size() : end + close.size();
    return true;
  };
  if (!find("<positions axis=\"2Theta\" unit=\"deg\">")) return;
  if (!value_before("<startPosition>", "</startPosition>", pv.THmin)) return;
  if (!value_before("<endPosition>", "</endPosition>", pv.THmax)) return;
  if (!find("<intensities unit=\"counts\">")) return;
  // The counts, one scanning pass; those beyond MaxPoints are counted, not kept.
  constexpr std::string_view close = "</intensities>";
  long long total = 0;
  bool closed = false;
  while (!closed) {
    std::string_view rest = line.substr(at);
    const std::size_t end = rest.find(close);
    if (end != std::string_view::npos) {
      rest = rest.substr(0, end);
      closed = true;
    }
    std::size_t i = 0;
    while (i < rest.size()) {
      while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t' || rest[i] == '\r')) ++i;
      if (i == rest.size()) break;
      std::size_t j = i;
      while (j < rest.size() && rest[j] != ' ' && rest[j] != '\t' && rest[j] != '\r') ++j;
      const char* first = rest.data() + i;
      if (*first == '+') ++first;
      double y = 0;
      const auto r = std::from_chars(first, rest.data() + j, y);
      if (r.ec != std::errc() || r.ptr != rest.data() + j) {
        pv.ier = 1;
        macros::gestion_des_erreurs(pv.file_name, nullptr);
        return;
      }
      if (++total <= pv.MaxPoints) pv.Y(static_cast<int>(total), p) = static_cast<float>(y);
      i = j;
    }
    if (!closed) {
      if (!unit1.next_line(line)) {
        value_error(" \"" + std::string(close) + "\" string has not been found");
        return;
      }
      at = 0;
    }
  }
  pv.step = total > 1 ? (pv.THmax - pv.THmin) / static_cast<float>(total - 1) : 0.0f;
  const int n = within_capacity(total > pv.MaxPoints ? pv.MaxPoints + 1 : static_cast<int>(total));
  set_grid_x(p, n);
  set_points(p, n);
  pv.Lecture_ok = true;
}

// Older scan files: per scan the point count N, the scan number, the monitor, the start
// and the end in tenths of a degree and N + 1 counts, each value a record of its own.
void data_old_philips() {
  const int first = pv.Npat;
  int kept = 0, last_scan = 0;
  auto value = [](double& v) {
    pv.ier = unit1.read_values(&v, 1);
    if (pv.ier > 0) macros::gestion_des_erreurs(pv.file_name, nullptr);
    return pv.ier;
  };
  auto fail = [&] {
    pv.Lecture_ok = false;
    pv.nb_pattern_to_plot -= pv.Npat - first;
    pv.Npat = first;
  };
  for (;;) {
    double count = 0;
    int st = value(count);
    if (st < 0) break;
    if (st > 0) return fail();
    double header[4] = {};  // scan number, monitor, start, end
    for (double& h : header)
      if ((st = value(h)) != 0) break;
    if (st > 0) return fail();
    if (st < 0) break;  // a scan that ends in its header is not kept
    if (!(count >= 0) || count > 2.0e9) {
      pv.ier = 1;
      macros::gestion_des_erreurs(pv.file_name, nullptr);
      return fail();
    }
    // Each scan in the next pattern.
    if (kept > 0) {
      if (pv.Npat >= pv.MaxCourbes || pv.Npat >= pv.data_file.size()) {
        notice("! The " + pv.file_name + " file holds more scans than Max_Patterns = " +
                   std::to_string(pv.MaxCourbes) + " in Plotvue.set: " + std::to_string(kept) + " scans read !",
               "");
        break;
      }
      next_pattern_of_file();
    }
    const int p = pv.Npat;
    const int N = static_cast<int>(count);
    // Only whether the last scan is number 1 matters; a number past an int's range is not 1.
    last_scan = std::fabs(header[0]) < 2.0e9 ? static_cast<int>(header[0]) : 0;
    pv.npts = N + 1;
    pv.Moniteur(p) = static_cast<float>(header[1]);
    pv.THmin = static_cast<float>(0.1 * header[2]);
    pv.THmax = static_cast<float>(0.1 * header[3]);
    // N + 1 points from the start to the end.
    pv.step = N > 0 ? (pv.THmax - pv.THmin) / static_cast<float>(N) : 0.0f;
    const int n = within_capacity(N + 1);
    int done = 0;
    for (; done < n; ++done) {
      double y = 0;
      if ((st = value(y)) > 0) return fail();
      if (st < 0) break;
      pv.Y(done + 1, p) = static_cast<float>(y);
    }
    if (done < n) short_file_warning(done, N + 1);
    if (done == 0) {
      // A scan without points is not kept: its pattern goes back.
      if (kept > 0) --pv.Npat, --pv.nb_pattern_to_plot;
      break;
    }
    set_grid_x(p, done);
    set_points(p, done);
    pv.sigma(p) = true;
    pv.PN_format(p) = 13;
    keep_sigma(p, done);
    ++kept;
    if (n < N + 1 && done == n) {
      // Beyond MaxPoints: the rest of this scan is skipped.
      for (int k = n; k < N + 1; ++k) {
        double y;
        if (value(y) != 0) break;
      }
    }
    if (done < n) break;
  }
  if (kept == 0) {
    pv.nombre_de_points(first) = 0;
    pv.Lecture_ok = true;
    return;
  }
  pv.file_.Old_Philips_multi = last_scan != 1;
  pv.Lecture_ok = true;
}

}  // namespace pvu_file
