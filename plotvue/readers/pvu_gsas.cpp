// Readers of GSAS data files (format 11: STD, ESD, ALT, FXYE and FXY banks, each bank a
// pattern) and of CPI scans (format 12).
#include <algorithm>
#include <cmath>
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

// A GSAS failure: the box captioned "GSAS data" and its log line.
void gsas_failure(const std::string& text, const std::string& log_text) {
  pv.Lecture_ok = false;
  pv.trash_box = plotvue_host::current().message_box(text, "GSAS data");
  if (pv.log_file) {
    write_log_file(log_text);
    write_log_file(" ");
  }
}

void bank_not_found() {
  gsas_failure("=> Error in the input GSAS-file: BANK not found!",
               "=> Problem: Error in the input GSAS-file: BANK not found!");
}

bool is_bank_line(std::string_view l) { return l.substr(0, 4) == "BANK"; }

// The fields of a BANK line.
struct bank_header {
  int number = 0, nchan = 0;
  std::string bintyp, type = "STD";
  double coef[4] = {0, 0, 0, 0};
};

bool parse_bank_header(std::string_view line, bank_header& h) {
  const std::string body(line.size() > 4 ? line.substr(4, 124) : std::string_view());
  const std::vector<std::string> w = fortio::words(body, " \t");
  if (w.size() < 2) return false;
  int nrec = 0;
  if (!fortio::read_list_str(w[0], h.number).ok() || !fortio::read_list_str(w[1], h.nchan).ok()) return false;
  if (w.size() > 2 && !fortio::read_list_str(w[2], nrec).ok()) return false;
  if (w.size() > 3) h.bintyp = w[3].substr(0, 80);
  for (std::size_t k = 0; k < 4; ++k)
    if (4 + k < w.size() && !fortio::read_list_str(w[4 + k], h.coef[k]).ok()) return false;
  if (w.size() > 8) h.type = w[8].substr(0, 5);
  return h.nchan >= 1;
}

// Fixed-column groups of a bank's data lines, up to n groups; a BANK line, a line that
// cannot be read or the end of the file ends the block.  Returns the groups read.
int read_bank_fixed(line_cursor& cur, const fixed_layout& layout, int n, std::vector<std::vector<double>>& out) {
  const std::size_t k = layout.widths.size();
  out.assign(k, std::vector<double>(static_cast<std::size_t>(n), 0.0));
  int done = 0;
  std::string_view line;
  std::vector<double> group(k);
  while (done < n && cur.next(line)) {
    if (is_bank_line(line)) {
      cur.back();
      break;
    }
    std::size_t column = 0;
    bool bad = false;
    const int before = done;
    for (int g = 0; g < layout.per_line && done < n && !bad; ++g) {
      for (std::size_t f = 0; f < k && !bad; ++f) {
        bad = field(line, column, layout.widths[f], layout.fmts[f], group[f]) > 0;
        column += layout.widths[f];
      }
      if (bad) break;
      for (std::size_t f = 0; f < k; ++f) out[f][static_cast<std::size_t>(done)] = group[f];
      ++done;
    }
    if (bad) {
      // The readable groups of a line that fails are not kept.
      done = before;
      cur.back();
      break;
    }
  }
  return done;
}

// Free-format groups of per values (X, Y and σ, or X and Y), up to n groups.
int read_bank_free(line_cursor& cur, int per, int n, std::vector<double>& out) {
  const int count = per * n;
  out.assign(static_cast<std::size_t>(count), 0.0);
  int have = 0;
  std::string_view line;
  std::vector<double> v;
  while (have < count && cur.next(line)) {
    if (is_bank_line(line)) {
      cur.back();
      break;
    }
    const std::vector<std::string> w = fortio::words(line, " \t,");
    if (w.empty()) continue;
    const int take = std::min(static_cast<int>(w.size()), count - have);
    v.assign(static_cast<std::size_t>(take), 0.0);
    if (data_unit::read_values_of(line, v.data(), take) > 0) {
      cur.back();
      break;
    }
    std::copy(v.begin(), v.end(), out.begin() + have);
    have += take;
  }
  return have / per;
}

float at_least_one(double v) { return v < small_value ? 1.0f : static_cast<float>(v); }
float sigma_floor(double v) { return v <= small_value ? 1.0f : static_cast<float>(v); }

// The bare name of the file being read.
std::string bare_file_name() {
  std::string name, folder;
  macros::get_name_directory(pv.file_name, name, folder);
  return name;
}

// Reads the data of bank h into pattern p: false after a failure (its message shown).
bool read_bank_data(line_cursor& cur, const bank_header& h, int p, float divisor, int& n) {
  std::vector<std::vector<double>> v;
  const int wanted = n;
  auto check_const = [&](const char* box, const char* log) {
    if (h.bintyp == "CONST") return true;
    gsas_failure(box, log);
    return false;
  };
  auto constant_grid = [&] {
    pv.THmin = static_cast<float>(h.coef[0] / divisor);
    pv.step = static_cast<float>(h.coef[1] / divisor);
    pv.THmax = pv.THmin + pv.step * static_cast<float>(n - 1);
    set_grid_x(p, n);
  };
  auto short_bank = [&](int read) {
    if (read < wanted) short_file_warning(read, wanted);
    n = read;
  };
  const std::string& t = h.type;
  if (t == "STD") {
    if (!check_const(" => Only BINTYP=CONST is allowed for standard data",
                     " => Problem: Only BINTYP=CONST is allowed for standard data"))
      return false;
    short_bank(read_bank_fixed(cur, {10, {2, 6}, {"(F2.0)", "(F6.0)"}}, n, v));
    constant_grid();
    for (int i = 1; i <= n; ++i) {
      const float counters = at_least_one(v[0][static_cast<std::size_t>(i - 1)]);
      const float y = at_least_one(v[1][static_cast<std::size_t>(i - 1)]);
      pv.Y(i, p) = y;
      staged(i) = std::sqrt(std::fabs(y / counters));
    }
  } else if (t == "ESD") {
    if (!check_const("=> Only BINTYP=CONST is allowed for ESD data",
                     "=> Problem: only BINTYP=CONST is allowed for ESD data"))
      return false;
    short_bank(read_bank_fixed(cur, {5, {8, 8}, {"(F8.0)", "(F8.0)"}}, n, v));
    constant_grid();
    for (int i = 1; i <= n; ++i) {
      pv.Y(i, p) = static_cast<float>(v[0][static_cast<std::size_t>(i - 1)]);
      staged(i) = sigma_floor(v[1][static_cast<std::size_t>(i - 1)]);
    }
  } else if (t == "ALT") {
    const bool ralf = h.bintyp == "RALF";
    if (!ralf && h.bintyp != "CONST") {
      gsas_failure(" => Only BINTYP=RALF or CONST is allowed for ALT data",
                   " => Problem: only BINTYP=RALF or CONST is allowed for ALT data");
      return false;
    }
    short_bank(read_bank_fixed(cur, {4, {8, 7, 5}, {"(F8.0)", "(F7.4)", "(F5.4)"}}, n, v));
    for (int i = 1; i <= n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      pv.X(i, p) = 0.03125f * static_cast<float>(v[0][k]);
      pv.Y(i, p) = static_cast<float>(v[1][k]);
      staged(i) = sigma_floor(v[2][k]);
    }
    if (ralf) {
      // Counts per unit of bin width; the last point by the last width.
      float factor = 1.0f;
      for (int i = 1; i <= n; ++i) {
        if (i < n) {
          const float w = pv.X(i + 1, p) - pv.X(i, p);
          if (w != 0.0f) factor = 1000.0f / w;
        }
        if (n > 1) {
          pv.Y(i, p) *= factor;
          staged(i) *= factor;
        }
      }
      pv.THmin = static_cast<float>(0.03125 * h.coef[0]);
      pv.step = static_cast<float>(0.03125 * h.coef[1]);
    } else {
      pv.THmin = static_cast<float>(h.coef[0]);
      pv.step = static_cast<float>(h.coef[1]);
    }
    pv.THmax = n > 0 ? pv.X(n, p) : pv.THmin;
  } else if (t == "FXYE" || t == "FXY") {
    if (!check_const(" => Only BINTYP=CONST is allowed for standard data",
                     " => Problem: Only BINTYP=CONST is allowed for standard data"))
      return false;
    const int per = t == "FXYE" ? 3 : 2;
    std::vector<double> w;
    short_bank(read_bank_free(cur, per, n, w));
    pv.THmin = static_cast<float>(h.coef[0] / divisor);
    pv.step = static_cast<float>(h.coef[1] / divisor);
    pv.THmax = pv.THmin + pv.step * static_cast<float>(n - 1);
    for (int i = 1; i <= n; ++i) {
      const std::size_t k = static_cast<std::size_t>(per * (i - 1));
      // X in the unit of the bank's coefficients (centidegrees for constant wavelength).
      pv.X(i, p) = static_cast<float>(w[k] / divisor);
      const float y = at_least_one(w[k + 1]);
      pv.Y(i, p) = y;
      staged(i) = per == 3 ? at_least_one(w[k + 2]) : sqrt_sigma(y);
    }
    if (h.number >= 1 && h.number <= 99) pv.data_file(p).title = "BANK_" + std::to_string(h.number);
  } else {
    const std::string text = " !! " + fortio::trim(t) + " keyword not recognized by Plotvue !!";
    gsas_failure(text, text);
    return false;
  }
  return true;
}

// The kind of the file's data, from the GSAS data-type question; false when refused.
bool gsas_divisor(float& divisor) {
  if (!pv.run_Plotvue_by_command_line && !plotvue_host::current().gsas_kind_question()) {
    pv.Lecture_ok = false;
    return false;
  }
  if (pv.gsas_type == 0) pv.gsas_type = pv.data_tof ? -1 : 1;
  pv.file_.PEAKMOD = pv.gsas_type == 1;
  divisor = pv.gsas_type == 1 ? 100.0f : 1.0f;
  return true;
}

}  // namespace

// Format 11: every bank of a GSAS file, the first into pattern Npat, each later one into
// the next pattern.  The σ of each bank go to its sigY column (the staging column for
// the last one); a failure takes back the patterns of this file.
void read_gsas() {
  line_cursor cur;
  const int first = pv.Npat;
  const std::string bare = bare_file_name();
  int kept = 0;  // banks read into patterns first, first + 1, ...
  bool first_bank = true;
  float divisor = 1.0f;
  pv.data_file(first).title.clear();
  auto fail = [&] {
    pv.Lecture_ok = false;
    pv.nb_pattern_to_plot -= pv.Npat - first;
    pv.Npat = first;
  };
  for (;;) {
    // 1. the bank header within seven lines
    std::string_view line;
    bool found = false, end = false;
    for (int k = 0; k < 7 && !found; ++k) {
      if (!cur.next(line)) {
        end = true;
        break;
      }
      found = is_bank_line(line);
    }
    if (end) break;
    bank_header h;
    if (!found || !parse_bank_header(line, h)) {
      bank_not_found();
      fail();
      return;
    }
    // 2. the pattern of the bank: the next one once a bank is kept (a bank without points
    // leaves its pattern to the next bank)
    if (kept > 0 && pv.Npat == first + kept - 1) {
      if (pv.Npat >= pv.MaxCourbes || pv.Npat >= pv.data_file.size()) {
        too_many_banks(kept, "GSAS data");
        break;
      }
      next_pattern_of_file();
      pv.data_file(pv.Npat).title.clear();
    }
    const int p = pv.Npat;
    // 3. the point count
    int n = h.nchan;
    pv.npts = n;
    if (n > pv.MaxPoints) {
      increase_maxpoints();
      n = pv.npts = pv.MaxPoints;
    }
    // 4. the kind of data, asked at the first bank
    const bool asks = h.type == "STD" || h.type == "ESD" || h.type == "FXYE" || h.type == "FXY";
    if (first_bank && asks && !gsas_divisor(divisor)) {
      fail();
      return;
    }
    first_bank = false;
    // 5. the data
    std::fill(staged_sigY.begin(), staged_sigY.end(), 0.0f);
    if (!read_bank_data(cur, h, p, divisor, n)) {
      fail();
      return;
    }
    pv.nombre_de_points(p) = pv.npts = n;
    if (n == 0) continue;
    ++kept;
    if (pv.THmin > 180.0f) {
      pv.data_tof = true;
      pv.data_2theta = false;
      pv.data_energy = false;
    }
    pv.nombre_de_points(p) = pv.npts = n;
    pv.raw_sigma(p) = true;
    pv.sigma(p) = true;
    if (fortio::trim(pv.data_file(p).title).empty()) pv.data_file(p).title = bare;
    keep_sigma(p, n);
    pv.Lecture_ok = true;
  }
  if (kept > 0 && pv.Npat > first + kept - 1) {
    // The last pattern taken holds no bank.
    --pv.Npat;
    --pv.nb_pattern_to_plot;
  }
  if (kept == 0) pv.nombre_de_points(first) = 0;
  pv.Lecture_ok = true;
}

// Format 12: one CPI scan: a comment, the first and last 2θ, the step, the target, the
// wavelength, then after the "SCANDATA" line one count per line.
void data_cpi() {
  const int p = pv.Npat;
  std::string_view line;
  auto header_line = [&](const char* text) {
    return !header_error(unit1.next_line(line, 132) ? 0 : fortio::iostat_bad_value, text);
  };
  auto header_value = [&](const char* text, float& target) {
    double v = 0;
    int st = unit1.read_values(&v, 1);
    if (st < 0) st = fortio::iostat_bad_value;
    if (header_error(st, text)) return false;
    target = static_cast<float>(v);
    return true;
  };
  if (!header_line(": line 1 (comment)")) return;
  if (!header_value(": line 2 (2Theta_min)", pv.THmin)) return;
  if (!header_value(": line3 (2Theta_max", pv.THmax)) return;
  if (!start_before_end(" => Problem: ! THmin <= THmax !")) return;
  if (!header_value(": line 4 (2theta_step)", pv.step)) return;
  const int n = grid_points(1.5f);
  if (n == 0) return;
  if (!header_line(": line 5 (target)")) return;
  if (!header_value(": line 6 (wavelength)", pv.longueur_d_onde(p))) return;
  bool scandata = false;
  while (!scandata && unit1.next_line(line)) scandata = line.substr(0, 8) == "SCANDATA";
  if (!scandata) {
    grid_failure("! No SCANDATA line in the " + pv.file_name + " file !",
                 " => ! No SCANDATA line in the " + pv.file_name + " file !");
    return;
  }
  int done = 0;
  for (; done < n; ++done) {
    double y = 0;
    if (unit1.read_values(&y, 1) != 0) break;
    pv.Y(done + 1, p) = static_cast<float>(y);
    staged(done + 1) = sqrt_sigma(static_cast<float>(y));
  }
  if (done < n) short_file_warning(done, n);
  set_grid_x(p, done);
  pv.nombre_de_points(p) = done;
  pv.Lecture_ok = true;
}

}  // namespace pvu_file
