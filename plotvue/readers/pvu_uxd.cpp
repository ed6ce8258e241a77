// Reader of UXD keyword text files: one scan (format 9) or every scan of the file, each a
// pattern (format 56), in counts or counts per second.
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

bool uxd_cps_asked = false;
float uxd_step_time = 0.0f;

namespace {

using namespace steps;

bool starts_with(std::string_view l, std::string_view key) { return l.substr(0, key.size()) == key; }

// The text after the last "=" of the line.
std::string value_text(std::string_view l) {
  const std::size_t k = l.rfind('=');
  return k == std::string_view::npos ? std::string() : std::string(l.substr(k + 1));
}

void erroneous_format() {
  pv.Lecture_ok = false;
  notice("! Erroneous format !", pv.file_name);
}

// A value read as a number when its text is not blank: false for a text that is none.
bool number_value(std::string_view l, float& target) {
  const std::string t = fortio::trim(value_text(l));
  if (t.empty()) return true;
  double v = 0;
  if (data_unit::read_values_of(t, &v, 1) != 0) return false;
  target = static_cast<float>(v);
  return true;
}

void x_drive(std::string text) {
  text = fortio::trim(fortio::adjustl(text));
  if (!text.empty() && text.front() == '\'') text.erase(0, 1);
  if (!text.empty() && text.back() == '\'') text.pop_back();
  if (text == "COUPLED") {
    pv.legend_X.text = "2 Theta (deg.)";
    pv.X_space = 1;
    pv.data_2theta = true;
  } else if (text == "PHI" || text == "OMEGA") {
    pv.legend_X.text = text == "PHI" ? "Phi (deg.)" : "Omega (deg.)";
    pv.X_space = text == "PHI" ? 8 : 6;
    pv.data_2theta = false;
    pv.change_legende = true;
    pv.data_single_crystal = true;
  }
}

struct block_kind {
  bool per_second = false, with_2theta = false;
};

// The header of a scan up to its data block: false after a failure, or at the end of
// the file when end_allowed (lines after the last scan), ended then set.
bool read_header(line_cursor& cur, int p, block_kind& kind, bool end_allowed, bool& ended) {
  std::string_view l;
  for (;;) {
    if (!cur.next(l)) {
      ended = end_allowed;
      if (!ended) erroneous_format();
      return false;
    }
    if (fortio::trim(l).empty()) continue;
    bool ok = true;
    if (starts_with(l, "_DRIVE=")) {
      x_drive(std::string(l.substr(7)));
    } else if (starts_with(l, "_DATEMEASURED")) {
      pv.experiment_date = value_text(l);
    } else if (starts_with(l, "_COUNTS")) {
      kind = {};
      if (l.find('=') != std::string_view::npos) cur.next(l);
      return true;
    } else if (starts_with(l, "_CPS")) {
      kind = {true, false};
      return true;
    } else if (starts_with(l, "_2THETACOUNTS")) {
      kind = {false, true};
      return true;
    } else if (starts_with(l, "_2THETACPS")) {
      kind = {true, true};
      return true;
    } else if (starts_with(l, "_SAMPLE=")) {
      pv.legend_main.text = value_text(l);
    } else if (starts_with(l, "_START")) {
      ok = number_value(l, pv.THmin);
    } else if (starts_with(l, "_STEPSIZE")) {
      ok = number_value(l, pv.step);
      pv.step_size(p) = pv.step;
    } else if (starts_with(l, "_STEPTIME")) {
      ok = number_value(l, uxd_step_time);
      pv.Moniteur(p) = uxd_step_time;
    } else if (starts_with(l, "_STEPCOUNT")) {
      float count = 0;
      ok = number_value(l, count) && count == std::trunc(count);
      int n = static_cast<int>(std::clamp(count, -1.0f, 2.0e9f));
      if (ok && n > pv.MaxPoints) {
        increase_maxpoints();
        n = pv.MaxPoints;
      }
      if (ok) pv.nombre_de_points(p) = n;
    } else if (starts_with(l, "_WL1")) {
      ok = number_value(l, pv.longueur_d_onde(p));
    }
    if (!ok) {
      erroneous_format();
      return false;
    }
  }
}

// The fields of a data line: split at the separator, or blank-separated words.
std::vector<std::string> data_fields(std::string_view l, char sep) {
  std::vector<std::string> out;
  if (sep == ' ') return fortio::words(l, " ");
  std::size_t from = 0;
  for (;;) {
    const std::size_t k = l.find(sep, from);
    const std::string f = fortio::trim(fortio::adjustl(l.substr(from, k == std::string_view::npos ? l.npos : k - from)));
    if (!f.empty()) out.push_back(f);
    if (k == std::string_view::npos) break;
    from = k + 1;
  }
  return out;
}

// The intensities and σ of scan p of n points, by the data kind and the kind shown.
void scale_scan(int p, int n, const block_kind& kind) {
  const float t = uxd_step_time;
  for (int i = 1; i <= n; ++i) {
    float y = pv.Y(i, p), s;
    if (!kind.per_second) {
      if (pv.data_CPS) {
        y /= t;
        s = std::sqrt(std::fabs(y * t)) / t;
      } else {
        s = std::sqrt(std::fabs(y));
      }
    } else if (pv.data_CPS) {
      s = std::sqrt(std::fabs(y * t)) / t;
    } else {
      y *= t;
      s = std::sqrt(std::fabs(y));
    }
    pv.Y(i, p) = y;
    staged(i) = s > small_value ? s : 1.0f;
  }
}

enum class scan_end { file_end, separator_line, bad_field, failed };

// The data block of scan p: points appended up to the end of the file or a ";" line.
scan_end read_data(line_cursor& cur, int p, const block_kind& kind, int& n) {
  std::string_view l;
  // The separator from the first data line.
  char sep = ' ';
  while (cur.next(l)) {
    if (fortio::trim(l).empty()) continue;
    if (l.find('\t') != std::string_view::npos) sep = '\t';
    else if (l.find(';') != std::string_view::npos && l.front() != ';') sep = ';';
    else if (l.find(',') != std::string_view::npos) sep = ',';
    if (sep == ' ') {
      int fields = 0;
      macros::nombre_de_colonnes(l, fields);
      if (fields == 0 && l.front() != ';') {
        erroneous_format();
        return scan_end::failed;
      }
    }
    cur.back();
    break;
  }
  n = 0;
  bool warned = pv.nombre_de_points(p) >= pv.MaxPoints;
  while (cur.next(l)) {
    if (fortio::trim(l).empty()) continue;
    if (l.front() == ';') return scan_end::separator_line;
    std::vector<std::string> f = data_fields(l, sep);
    if (kind.with_2theta && !f.empty()) f.erase(f.begin());
    std::vector<float> values;
    for (const auto& w : f) {
      double v = 0;
      if (data_unit::read_values_of(w, &v, 1) != 0) {
        pv.ier = fortio::iostat_bad_value;
        const std::string context = "point " + std::to_string(n + 1) + ": " + std::string(l);
        macros::gestion_des_erreurs(pv.file_name, &context);
        pv.Lecture_ok = true;
        // The scan ends with the points of the lines before; its other lines are passed.
        while (cur.next(l) && (l.empty() || l.front() != ';')) {
        }
        return scan_end::bad_field;
      }
      values.push_back(static_cast<float>(v));
    }
    for (float v : values) {
      if (n >= pv.MaxPoints) {
        if (!warned) increase_maxpoints();
        warned = true;
        break;
      }
      pv.Y(++n, p) = v;
    }
  }
  return scan_end::file_end;
}

}  // namespace

// Reads one scan ("single") or every scan ("multi", the scans replacing the loaded
// patterns) of the UXD file on unit 1.
void data_socabim(std::string_view mode) {
  const bool multi = mode == "multi";
  line_cursor cur;
  auto fail = [&] {
    pv.Lecture_ok = false;
    // The dispatcher takes back the pattern it counted.
    if (multi) pv.Npat = pv.nb_pattern_to_plot = 1;
  };
  if (multi) pv.Npat = pv.nb_pattern_to_plot = 0;
  for (;;) {
    if (multi) {
      std::string_view l;
      bool more = false;
      while (!more && cur.next(l)) more = !fortio::trim(l).empty();
      if (!more) break;
      cur.back();
      if (pv.Npat + 1 >= pv.MaxCourbes || pv.Npat + 1 > pv.data_file.size()) {
        notice("!! Max_Patterns = " + fortio::edit("I3", pv.MaxCourbes) + " in Plotvue.set !!", "Warning!",
               " => WARNING: ");
        break;
      }
      next_pattern_of_file();
    }
    const int p = pv.Npat;
    pv.nombre_de_points(p) = 0;
    block_kind kind;
    bool ended = false;
    if (!read_header(cur, p, kind, multi && p > 1, ended)) {
      if (!ended) return fail();
      --pv.Npat;
      --pv.nb_pattern_to_plot;
      break;
    }
    if (!uxd_cps_asked && !pv.run_Plotvue_by_command_line) {
      int per_second = pv.data_CPS ? 1 : 0;
      if (!plotvue_host::current().cps_question(per_second)) return fail();
      pv.data_CPS = per_second == 1;
      uxd_cps_asked = true;
    }
    if (pv.data_CPS && uxd_step_time < pv.eps) {
      pv.trash_box = plotvue_host::current().message_box(" \"STEP_TIME\" item not defined in the .UXD file !", "");
      return fail();
    }
    int n = 0;
    const scan_end end = read_data(cur, p, kind, n);
    if (end == scan_end::failed) return fail();
    if (multi && n == 0) {
      // A scan without points is not kept.
      --pv.Npat;
      --pv.nb_pattern_to_plot;
      continue;
    }
    pv.nombre_de_points(p) = n;
    pv.step_size(p) = pv.step;
    pv.Moniteur(p) = uxd_step_time;
    set_grid_x(p, n);
    scale_scan(p, n, kind);
    keep_sigma(p, n);
    pv.sigma(p) = true;
    pv.PN_format(p) = 9;
    if (!multi) {
      if (end == scan_end::separator_line)
        pv.trash_box = plotvue_host::current().message_box(
            " ! Only the first scan of this multiple scan file can be displayed  !", pv.file_name);
      break;
    }
  }
  if (multi && pv.Npat == 0) {
    pv.Npat = pv.nb_pattern_to_plot = 1;
    pv.nombre_de_points(1) = 0;
  }
  pv.Lecture_ok = true;
}

}  // namespace pvu_file
