// Readers of the raw instrument layouts opened as formats 2 to 8, 10 and 14: a start/step/end grid
// (or a start and a step) and counts, with counter numbers, monitors or standard
// deviations, or counting times.  The same layouts as the refinement program's INSTRM codes
// 0, 1, 3, 4, 5, 6, 8 and 11, read with the same edit descriptors; multi-bank time of
// flight (14).
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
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

// The grid line in free format: start, step and end.
bool free_grid(const std::string& message) {
  double g[3] = {0, 0, 0};
  pv.ier = unit1.read_values(g, 3);
  if (pv.ier != 0) {
    if (pv.ier < 0) pv.ier = fortio::iostat_bad_value;
    macros::gestion_des_erreurs(pv.file_name, &message);
    return false;
  }
  pv.THmin = static_cast<float>(g[0]);
  pv.step = static_cast<float>(g[1]);
  pv.THmax = static_cast<float>(g[2]);
  return true;
}

// A data block read to its end, or cut short by the end of the file (points kept, with
// the warning); false for a value that is no number.
// done is read after the block (a reference: the read that sets it is an argument too).
bool data_block(int status, const int& done, int expected, int& n, const std::string& message) {
  if (status > 0) {
    pv.ier = status;
    macros::gestion_des_erreurs(pv.file_name, &message);
    return false;
  }
  if (status < 0 && done < expected) short_file_warning(done, expected);
  n = std::min(n, done);
  return true;
}

const fixed_layout counters_6{10, {2, 6}, {"(F2.0)", "(F6.0)"}};
const fixed_layout counters_8{10, {2, 8}, {"(F2.0)", "(F8.0)"}};
const fixed_layout ten_f8{10, {8}, {"(F8.0)"}};

// Counts with counter numbers: zero values become 1, σ = √(|Y|·f/counters); returns the
// sum of the counter numbers.
// Values at or below zero (below it when strict) are zero.
double counter_weighted(int p, int n, const std::vector<std::vector<double>>& v, float zero, float f,
                        bool strict = false) {
  auto is_zero = [&](float x) { return strict ? x < zero : x <= zero; };
  double sum = 0;
  for (int i = 1; i <= n; ++i) {
    float counters = static_cast<float>(v[0][static_cast<std::size_t>(i - 1)]);
    float y = static_cast<float>(v[1][static_cast<std::size_t>(i - 1)]);
    if (is_zero(y)) y = 1.0f;
    if (is_zero(counters)) counters = 1.0f;
    sum += counters;
    pv.Y(i, p) = y;
    staged(i) = std::sqrt(std::fabs(y) * f / counters);
  }
  return sum;
}

}  // namespace

// Format 2: a grid line among the first 15 lines (its words after the three numbers
// become the main title), then the counts in free format.
void lecture_fichier_instrm0() {
  const int p = pv.Npat;
  const std::string grid_message = " Error reading the \"2Theta_min step 2Theta_max\" line";
  bool found = false;
  for (int tries = 0; tries < 15 && !found; ++tries) {
    std::string_view line;
    if (record(line, 132) != 0) break;
    if (fortio::trim(line).empty()) continue;
    int words = 0;
    macros::nombre_de_colonnes(line, words);
    if (!pv.Lecture_ok) {
      pv.trash_box = plotvue_host::current().message_box(grid_message, "ERROR in file " + pv.file_name);
      pv.Lecture_ok = false;
      return;
    }
    double g[3] = {0, 0, 0};
    if (data_unit::read_values_of(line, g, 3) != 0) continue;
    pv.THmin = static_cast<float>(g[0]);
    pv.step = static_cast<float>(g[1]);
    pv.THmax = static_cast<float>(g[2]);
    if (words >= 4) {
      std::string rest(line);
      for (int w = 0; w < 3; ++w) {
        rest = fortio::adjustl(rest);
        const std::size_t blank = rest.find(' ');
        rest = blank == std::string::npos ? std::string() : rest.substr(blank);
      }
      pv.legend_main.text = fortio::trim(fortio::adjustl(rest));
    }
    found = true;
  }
  if (!found) {
    pv.ier = 99;
    macros::gestion_des_erreurs(pv.file_name, &grid_message);
    return;
  }
  if (!start_before_end(" => Problem: ! THmin <= THmax !")) return;
  int n = grid_points(1.5f);
  if (n == 0) return;
  std::vector<double> y;
  int done = 0;
  const int expected = n;
  if (!data_block(read_free_counted(n, y, done), done, expected, n, "Error reading the counts")) return;
  set_grid_x(p, n);
  for (int i = 1; i <= n; ++i) {
    pv.Y(i, p) = static_cast<float>(y[static_cast<std::size_t>(i - 1)]);
    staged(i) = sqrt_sigma(pv.Y(i, p));
  }
  pv.nombre_de_points(p) = n;
  pv.Lecture_ok = true;
}

// Format 3: the grid line, then ten (counter number, count) pairs per line.
void lecture_fichier_instrm1() {
  const int p = pv.Npat;
  if (!free_grid(" Error reading the \"2Theta_min step 2theta_max\" line")) return;
  if (!start_before_end(" => Problem: THmin <= THmax !")) return;
  int n = grid_points(1.5f);
  if (n == 0) return;
  std::vector<std::vector<double>> v;
  int done = 0;
  const int expected = n;
  if (!data_block(read_fixed(counters_6, n, v, done), done, expected, n, "Error reading the counts")) return;
  set_grid_x(p, n);
  // Each file's mean starts from zero.
  const double sum = counter_weighted(p, n, v, small_value, 1.0f);
  pv.nb_det_moy = n > 0 ? static_cast<float>(sum / n) : 1.0f;
  pv.raw_sigma(p) = true;
  pv.nombre_de_points(p) = n;
  pv.Lecture_ok = true;
}

// Format 4: five header lines (start and step in line 4, point count in line 5), then
// ten (counter number, count) pairs per line.
void lecture_fichier_instrm3() {
  const int p = pv.Npat;
  std::string_view line;
  for (int k = 1; k <= 3; ++k)
    if (header_error(record(line) < 0 ? 1 : 0, "Error reading line " + std::to_string(k)))
      return;
  // Line 4: F13.0, F9.0, 1X, then ten F8.3 fields each followed by a blank; the third
  // value is the start, the ninth the step.
  if (header_error(record(line) < 0 ? 1 : 0, "Error reading line 4")) return;
  double start = 0, step = 0;
  int st = field(line, 23, 8, "(F8.3)", start);
  if (st == 0) st = field(line, 23 + 6 * 9, 8, "(F8.3)", step);
  if (header_error(st, "Error reading line 4")) return;
  if (header_error(record(line) < 0 ? 1 : 0, "Error reading line 5")) return;
  int count = 0;
  st = fortio::read_str(line, "(I4)", count).iostat;
  if (header_error(st, "Error reading line 5")) return;
  pv.THmin = static_cast<float>(start);
  pv.step = static_cast<float>(step);
  pv.npts = count;
  if (pv.THmin > 180.0f) {
    grid_failure("! Erroneous format: THmin > 180.00 !", " => ! Erroneous format: THmin > 180.00 !");
    return;
  }
  if (count < 1 || !(pv.step > 0.0f || pv.step < 0.0f)) {
    grid_failure("! Problem with THmin, step & THmax !", " => ! Problem with THmin, step & THmax !");
    return;
  }
  if (count > pv.MaxPoints) {
    increase_maxpoints();
    count = pv.MaxPoints;
  }
  // Every point the file holds, the last partial line included.
  std::vector<std::vector<double>> v;
  int done = 0;
  int n = count;
  if (!data_block(read_fixed(counters_8, count, v, done), done, count, n, "Error reading the counts")) return;
  set_grid_x(p, n);
  counter_weighted(p, n, v, small_value, 1.0f);
  if (n > 0 && pv.X(n, p) > 180.0f) {
    grid_failure("! Erroneous format: THmax > 180.00 !", " => ! Erroneous format: THmax > 180.00 !");
    return;
  }
  pv.npts = n;
  pv.raw_sigma(p) = true;
  pv.nombre_de_points(p) = n;
  pv.Lecture_ok = true;
}

// Format 5: the grid line, then pairs of lines: ten counts, ten standard deviations.
void lecture_fichier_instrm4() {
  const int p = pv.Npat;
  if (!free_grid(" Error reading the \"2Theta_min step 2Theta_max\" line")) return;
  const int count = grid_points(1.5f, false);
  pv.npts = count;
  int n = 0;
  std::string_view counts_line, sigma_line;
  bool ended = false;
  while (n < count) {
    if (!unit1.next_line(counts_line) || !unit1.next_line(sigma_line)) {
      ended = true;
      break;
    }
    const int take = std::min(10, count - n);
    for (int j = 0; j < take; ++j) {
      double y = 0, s = 0;
      int st = field(counts_line, static_cast<std::size_t>(8 * j), 8, "(F8.0)", y);
      if (st == 0) st = field(sigma_line, static_cast<std::size_t>(8 * j), 8, "(F8.1)", s);
      if (st > 0) {
        pv.ier = st;
        const std::string message = "Error reading the counts";
        macros::gestion_des_erreurs(pv.file_name, &message);
        return;
      }
      const int i = n + j + 1;
      float yi = static_cast<float>(y);
      // A low count takes the previous point's count (the first one stays as read).
      if (yi < small_value && i > 1) yi = pv.Y(i - 1, p);
      float si = static_cast<float>(s);
      if (si < small_value) si = 1.0f;
      pv.Y(i, p) = yi;
      staged(i) = si;
    }
    n += take;
  }
  if (ended && n < count) short_file_warning(n, count);
  set_grid_x(p, n);
  pv.npts = n;
  pv.raw_sigma(p) = true;
  pv.nombre_de_points(p) = n;
  pv.Lecture_ok = true;
}

// Format 6: title, two text lines, a fixed line with the sigma switch and two monitors,
// the grid line (3F10.0), the counts and, when the switch is set, the standard deviations
// (free format).
void lecture_fichier_instrm5() {
  const int p = pv.Npat;
  std::string_view line;
  if (header_error(record(line, 256) < 0 ? 1 : 0, "Error reading line 1")) return;
  if (header_error(record(line, 132) < 0 || record(line, 132) < 0 ? 1 : 0, "Error reading lines 2 & 3")) return;
  if (header_error(record(line) < 0 ? 1 : 0, "Error reading line 4")) return;
  int points = 0, sigma_switch = 0;
  double unused = 0, monitor1 = 0, monitor2 = 0;
  int st = fortio::read_str(line, "(I6,1X,2F10.3,I5,2F10.1)", points, unused, unused, sigma_switch, monitor1, monitor2)
               .iostat;
  if (header_error(st, "Error reading line 4")) return;
  pv.npts = points;
  const std::string grid_message = "Error reading the \"2Theta_min step 2Theta_max\" line";
  if (header_error(record(line) < 0 ? 1 : 0, grid_message)) return;
  double g[3] = {0, 0, 0};
  st = fortio::read_str(line, "(3F10.0)", g[0], g[1], g[2]).iostat;
  if (header_error(st, grid_message)) return;
  pv.THmin = static_cast<float>(g[0]);
  pv.step = static_cast<float>(g[1]);
  pv.THmax = static_cast<float>(g[2]);
  if (!start_before_end(" => ! THmin <= THmax !")) return;
  int n = grid_points(1.5f);
  if (n == 0) return;
  std::vector<double> y, s;
  int done = 0;
  const int expected = n;
  if (!data_block(read_free_counted(n, y, done), done, expected, n, "Error reading the counts")) return;
  if (sigma_switch != 0) {
    if (!data_block(read_free_counted(n, s, done), done, expected, n, "Error reading the standard deviations"))
      return;
  }
  set_grid_x(p, n);
  const float f = monitor1 > 1 && monitor2 > 1 ? static_cast<float>((monitor1 / monitor2) * (monitor1 / monitor2)) : 1.0f;
  for (int i = 1; i <= n; ++i) {
    const float yi = static_cast<float>(y[static_cast<std::size_t>(i - 1)]);
    pv.Y(i, p) = yi;
    if (sigma_switch != 0) {
      const float si = static_cast<float>(s[static_cast<std::size_t>(i - 1)]);
      staged(i) = si <= small_value ? 1.0f : si;
    } else {
      staged(i) = sqrt_sigma(f * yi);
    }
  }
  pv.raw_sigma(p) = sigma_switch != 0;
  pv.nombre_de_points(p) = n;
  pv.Lecture_ok = true;
}

// Format 7: title, step line, start line, monitor line, then ten (counter number, count)
// pairs per line up to a line whose first count is -1000; the line before it is not used.
void lecture_fichier_instrm6() {
  const int p = pv.Npat;
  std::string_view line;
  if (header_error(record(line, 256) < 0 ? 1 : 0, "Error reading line 1")) return;
  double step = 0, start = 0, monitor1 = 0, monitor2 = 0;
  int st = record(line) < 0 ? 1 : field(line, 16, 8, "(F8.3)", step);
  if (header_error(st, "Error reading the \"Step\" parameter")) return;
  st = record(line) < 0 ? 1 : field(line, 0, 8, "(F8.3)", start);
  if (header_error(st, "Error reading the \"2Theta_min\" parameter")) return;
  st = record(line) < 0 ? 1 : fortio::read_str(line, "(2F8.0)", monitor1, monitor2).iostat;
  if (header_error(st, "Error reading the \"Monitor\" parameter")) return;
  pv.THmin = static_cast<float>(start);
  pv.step = static_cast<float>(step);
  float f = 1.0f;
  if (monitor2 >= 1) f = static_cast<float>(monitor1 / monitor2);
  else monitor2 = monitor1;
  const int max_lines = pv.MaxPoints / 10;
  std::vector<std::vector<double>> v(2);
  int lines = 0;
  bool marker = false, full = false;
  while (true) {
    if (record(line) < 0) break;
    // One line per statement: ten pairs.
    std::vector<std::vector<double>> pairs(2, std::vector<double>(10, 0.0));
    for (int g = 0; g < 10; ++g) {
      st = field(line, static_cast<std::size_t>(8 * g), 2, "(F2.0)", pairs[0][static_cast<std::size_t>(g)]);
      if (st == 0) st = field(line, static_cast<std::size_t>(8 * g + 2), 6, "(F6.0)", pairs[1][static_cast<std::size_t>(g)]);
      if (st > 0) {
        pv.ier = st;
        const std::string message = "Error reading the counts";
        macros::gestion_des_erreurs(pv.file_name, &message);
        return;
      }
    }
    if (std::fabs(pairs[1][0] + 1000.0) < 0.001) {
      marker = true;
      break;
    }
    if (lines >= max_lines) {
      full = true;
      break;
    }
    ++lines;
    for (int k = 0; k < 2; ++k) v[static_cast<std::size_t>(k)].insert(v[static_cast<std::size_t>(k)].end(), pairs[static_cast<std::size_t>(k)].begin(), pairs[static_cast<std::size_t>(k)].end());
  }
  // Cut at the capacity, every line read is data.
  const int n = full ? 10 * lines : 10 * lines - 10;
  if (n <= 0) {
    grid_failure("! Erroneous format: no data before the -1000 end line !",
                 " => ! Erroneous format: no data before the -1000 end line !");
    return;
  }
  if (full) {
    increase_maxpoints();
  } else if (!marker) {
    const std::string text = "! The " + pv.file_name + " file has no -1000 end line: its last data line is not used !";
    pv.trash_box = plotvue_host::current().message_box(text, "");
    if (pv.log_file) {
      write_log_file(" => " + text);
      write_log_file(" ");
    }
  }
  set_grid_x(p, n);
  // Each file's mean starts from zero.
  const double sum = counter_weighted(p, n, v, pv.eps, f, true);
  pv.nb_det_moy = static_cast<float>(sum / n);
  pv.raw_sigma(p) = true;
  pv.nombre_de_points(p) = n;
  pv.Lecture_ok = true;
}

// Format 8: two text lines, the grid line, the counts, then the standard deviations (ten
// fields of eight columns per line).
void lecture_fichier_instrm8() {
  const int p = pv.Npat;
  std::string_view line;
  if (header_error(record(line, 256) < 0 ? 1 : 0, "Error reading line 1")) return;
  if (header_error(record(line, 132) < 0 ? 1 : 0, "Error reading line 2")) return;
  if (!free_grid("Error reading the \"2Theta_min step 2Theta_max\" line")) return;
  int n = grid_points(1.005f);
  if (n == 0) return;
  const int expected = n;
  std::vector<std::vector<double>> y, s;
  int done = 0;
  if (!data_block(read_fixed(ten_f8, n, y, done), done, expected, n, "Error reading the counts")) return;
  // The σ block follows the whole count block.
  if (done == expected) {
    if (!data_block(read_fixed(ten_f8, expected, s, done), done, expected, n, "Error reading the standard deviations"))
      return;
  } else {
    n = 0;
  }
  set_grid_x(p, n);
  for (int i = 1; i <= n; ++i) {
    pv.Y(i, p) = static_cast<float>(y[0][static_cast<std::size_t>(i - 1)]);
    const float si = static_cast<float>(s[0][static_cast<std::size_t>(i - 1)]);
    staged(i) = si <= small_value ? 1.0f : si;
  }
  pv.raw_sigma(p) = true;
  pv.nombre_de_points(p) = n;
  pv.Lecture_ok = true;
}

// Format 10: variable counting time.  Four text lines, the grid line, then five (time,
// count) pairs per line; with the answer "normalised data" the counts are brought to the
// mean counting time.
void lecture_fichier_instrm11() {
  const int p = pv.Npat;
  int normalised = 1;
  if (!pv.run_Plotvue_by_command_line && !plotvue_host::current().data_type_question(normalised)) {
    pv.Lecture_ok = false;
    return;
  }
  std::string_view line;
  for (int k = 0; k < 4; ++k)
    if (header_error(record(line, 132) < 0 ? 1 : 0, "Error reading lines 1-4")) return;
  if (!free_grid("Error reading the \"2Theta_min step 2Theta_max\" line")) return;
  if (!start_before_end(" => Problem: ! THmin <= THmax !")) return;
  int n = grid_points(1.5f);
  if (n == 0) return;
  static const fixed_layout timed{5, {6, 10}, {"(F6.0)", "(F10.0)"}};
  std::vector<std::vector<double>> v;
  int done = 0;
  const int expected = n;
  if (!data_block(read_fixed(timed, n, v, done), done, expected, n, "Error reading the counts")) return;
  set_grid_x(p, n);
  double sum = 0;
  for (int i = 1; i <= n; ++i) {
    const float t = static_cast<float>(v[0][static_cast<std::size_t>(i - 1)]);
    if (normalised == 1 && t < 1.0E-6f) {
      pv.Lecture_ok = false;
      pv.trash_box =
          plotvue_host::current().message_box(" ! Zero time at " + fortio::edit("I5", i) + "point !", "");
      return;
    }
    sum += t;
  }
  const float mean = n > 0 ? static_cast<float>(sum / n) : 1.0f;
  for (int i = 1; i <= n; ++i) {
    float y = static_cast<float>(v[1][static_cast<std::size_t>(i - 1)]);
    if (normalised == 1) y = mean * y / static_cast<float>(v[0][static_cast<std::size_t>(i - 1)]);
    pv.Y(i, p) = y;
    staged(i) = sqrt_sigma(y);
  }
  pv.raw_sigma(p) = true;
  pv.nombre_de_points(p) = n;
  pv.Lecture_ok = true;
}

namespace {

// Closes bank b of n points: RALF-binned counts become counts per unit of time (the
// last point by the last bin width), and the bank becomes a pattern of its own.
void close_bank(int b, int n, bool ralf) {
  if (ralf) {
    for (int i = 1; i <= n && n > 1; ++i) {
      const float w = i < n ? pv.X(i + 1, b) - pv.X(i, b) : pv.X(n, b) - pv.X(n - 1, b);
      if (w == 0.0f) continue;
      pv.Y(i, b) /= w;
      pv.sigY(i, b) /= w;
    }
  }
  pv.nombre_de_points(b) = n;
  pv.PN_format(b) = 14;
  pv.sigma(b) = true;
  pv.raw_sigma(b) = true;
  auto& f = pv.data_file(b);
  f.format = pv.Num_file_format;
  f.name = fortio::trim(pv.file_name);
  f.title = " BANK: " + std::to_string(b % 10);
}

// A bank without points is not kept.
void end_bank(int& b, int n, bool ralf) {
  if (n > 0) close_bank(b, n, ralf);
  else --b;
}

}  // namespace

// Format 14: multi-bank time of flight.  A title, heading lines (a "fac_y" line sets the
// factor of the counts, 1000 otherwise), then banks: a "BANK" line (its own binning,
// RALF or not) and lines of X, Y and σ.  The banks replace the loaded patterns.
void lecture_fichier_instrm14() {
  std::string_view line;
  if (header_error(record(line, 512) < 0 ? 1 : 0, "Error reading line 1")) return;
  float fac_y = 1000.0f;
  int banks = 0, n = 0;
  bool ralf = false, warned = false, open = false;
  while (record(line, 512) == 0) {
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if (line.substr(0, 4) == "BANK") {
      if (open) end_bank(banks, n, ralf);
      open = false;
      if (banks >= pv.MaxCourbes) {
        too_many_banks(banks, "");
        break;
      }
      ++banks;
      n = 0;
      open = true;
      ralf = line.find("RALF") != std::string_view::npos;
      continue;
    }
    if (banks == 0) {
      // A heading line: a point has no bank before the first "BANK" line.
      if (const std::size_t k = line.find("fac_y"); k != std::string_view::npos) {
        double v = 0;
        if (data_unit::read_values_of(line.substr(k + 5), &v, 1) == 0) fac_y = static_cast<float>(v);
      }
      continue;
    }
    double v[3] = {0, 0, 0};
    // A line that is no point ends the reading.
    if (data_unit::read_values_of(line, v, 3) != 0) break;
    if (n >= pv.MaxPoints) {
      if (!warned) increase_maxpoints();
      warned = true;
      continue;
    }
    ++n;
    pv.X(n, banks) = static_cast<float>(v[0]);
    pv.Y(n, banks) = fac_y * static_cast<float>(v[1]);
    const float sigma = fac_y * static_cast<float>(v[2]);
    pv.sigY(n, banks) = std::fabs(sigma) <= small_value ? 1.0f : sigma;
  }
  if (open) end_bank(banks, n, ralf);
  if (banks == 0) {
    pv.nombre_de_points(pv.Npat) = 0;
    pv.Lecture_ok = true;
    return;
  }
  pv.Npat = pv.nb_pattern_to_plot = banks;
  // The dispatcher keeps the σ of the last pattern from the staging column.
  for (int i = 1; i <= pv.nombre_de_points(banks); ++i) staged(i) = pv.sigY(i, banks);
  pv.data_tof = true;
  pv.data_2theta = false;
  pv.data_energy = false;
  pv.Lecture_ok = true;
}

}  // namespace pvu_file
