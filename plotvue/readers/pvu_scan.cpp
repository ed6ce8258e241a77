// Reader of single-crystal diffractometer scan files (format 57): blocks started by a
// "FILE" line, each a Q scan (along Qh, Qk or Ql, counts brought to the mean monitor), a
// 2θ scan or an omega scan; each block becomes a pattern.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "fortio.h"
#include "host.h"
#include "macros.h"
#include "plotvue_params.h"
#include "pvu_file.h"
#include "pvu_ini.h"
#include "pvu_log.h"
#include "pvu_reader_steps.h"

using plotvue_params::pv;

namespace pvu_file {

std::vector<std::array<float, 3>> qh_pat, qhc_pat, dif_pat;

namespace {

using namespace steps;
using vec3 = std::array<float, 3>;

bool is_file_line(std::string_view l) { return l.substr(0, 4) == "FILE"; }

void erroneous() {
  pv.Lecture_ok = false;
  pv.trash_box = plotvue_host::current().message_box("=> Erroneous format !", "K3Q data");
  if (pv.log_file) {
    write_log_file(" => Erroneous format !");
    write_log_file(" ");
  }
}

// The first integer of a line; false when it holds none.
bool first_integer(std::string_view l, int& n) {
  double v = 0;
  if (data_unit::read_values_of(l, &v, 1) != 0 || v != std::trunc(v) || std::fabs(v) > 1e9) return false;
  n = static_cast<int>(v);
  return true;
}

void point_problem(const std::string& text, const std::string& log_text) {
  pv.Lecture_ok = false;
  pv.trash_box = plotvue_host::current().message_box(text, pv.file_name);
  if (pv.log_file) {
    write_log_file(log_text);
    write_log_file(" ");
  }
}

// The n points of the scan of the given type into pattern p: false after a failure.
bool read_k3q_scan(line_cursor& cur, int type, int& n, vec3& q, const vec3& centre, vec3& diff, int p) {
  const int wanted = n;
  if (wanted > pv.MaxPoints) increase_maxpoints();
  std::vector<float> monitor;
  int axis = -1;
  int i = 0;
  std::string_view l;
  for (; i < wanted && i < pv.MaxPoints; ++i) {
    if (!cur.next(l)) break;  // the end of the file ends the scan
    float x = 0, y = 0;
    if (type == 0) {
      double v[5];
      const std::size_t from[5] = {0, 7, 14, 21, 27}, width[5] = {7, 7, 7, 6, 7};
      const char* fmt[5] = {"(F7.3)", "(F7.3)", "(F7.3)", "(F6.0)", "(F7.0)"};
      for (int k = 0; k < 5; ++k)
        if (field(l, from[k], width[k], fmt[k], v[k]) > 0) {
          point_problem("! Problem !", " => ! Problem !");
          return false;
        }
      if (v[4] < 0.01) {
        point_problem("! Problem with monitor value !", " => ! Problem with monitor value!");
        return false;
      }
      q = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
      if (i == 0) {
        for (int k = 0; k < 3; ++k) diff[static_cast<std::size_t>(k)] = std::fabs(centre[static_cast<std::size_t>(k)] - q[static_cast<std::size_t>(k)]);
        for (int k = 0; k < 3 && axis < 0; ++k)
          if (diff[static_cast<std::size_t>(k)] > 0.01f) axis = k;
        if (axis < 0) {
          pv.Lecture_ok = false;
          pv.trash_box = plotvue_host::current().message_box("! Problem with Q scan", fortio::trim(pv.file_name));
          if (pv.log_file) {
            write_log_file(" => ! Problem !");
            write_log_file(" ");
          }
          return false;
        }
      }
      x = q[static_cast<std::size_t>(axis)];
      y = static_cast<float>(v[3]);
      monitor.push_back(static_cast<float>(v[4]));
    } else if (type == 1 || type == 2) {
      double v[5];
      if (data_unit::read_values_of(l, v, 5) != 0) {
        point_problem("! Problem !", " => ! Problem !");
        return false;
      }
      x = 0.01f * static_cast<float>(type == 1 ? v[0] : v[1]);
      y = static_cast<float>(v[4]);
    } else {
      break;  // no points for other scan types
    }
    pv.X(i + 1, p) = x;
    pv.Y(i + 1, p) = y;
    pv.sigY(i + 1, p) = sqrt_sigma(y);
  }
  n = i;
  if (type == 0 && n > 0) {
    double sum = 0;
    for (float m : monitor) sum += m;
    if (sum > 0) {
      const float mean = static_cast<float>(sum / n);
      for (int k = 1; k <= n; ++k) {
        const float f = mean / monitor[static_cast<std::size_t>(k - 1)];
        pv.Y(k, p) *= f;
        pv.sigY(k, p) *= f;
      }
    }
    static const char* legends[] = {" Qh (r.l.u.)", " Qk (r.l.u.)", " Ql (r.l.u.)"};
    pv.legend_X.text = legends[axis];
    pv.X_space = 7;
    pv.data_2theta = false;
  } else if (type == 1) {
    pv.X_space = 1;
  } else if (type == 2) {
    pv.legend_X.text = " Omega (deg.)";
    pv.X_space = 6;
    pv.data_2theta = false;
  }
  return true;
}

}  // namespace

// Format 57: every scan block of the file, each a pattern (several scans re-dimension the
// pattern arrays to twice the scans and twice the longest scan, and replace the loaded
// patterns).
void read_k3q() {
  // Pre-scan: the scans and their largest point count (a count is taken at most as the
  // lines its block holds, so that a header cannot ask for arrays the file cannot fill).
  int scans = 0, largest = 0;
  {
    line_cursor cur;
    std::string_view l;
    int n = 0, lines = 0;
    auto close_block = [&] { largest = std::max(largest, std::min(n, std::max(lines - 8, 0))); };
    while (cur.next(l)) {
      ++lines;
      if (!is_file_line(l)) continue;
      if (scans > 0) close_block();
      ++scans;
      lines = 1;
      if (!cur.next(l) || !cur.next(l) || !first_integer(l, n)) return erroneous();
      lines += 2;
    }
    if (scans > 0) close_block();
  }
  const bool several = scans > 1;
  if (several) {
    const std::string path = pv.file_name;
    reallocate_arrays(2 * scans, 2 * largest, {.data_directory = true});
    pv.file_name = path;
    pv.Npat = pv.nb_pattern_to_plot = 0;
    staged_sigY.assign(static_cast<std::size_t>(pv.MaxPoints), 0.0f);
  }
  pv.sigma_arrays = true;
  plotvue_params::allocate_sigma_arrays();
  const auto m = static_cast<std::size_t>(pv.MaxCourbes) + 1;
  qh_pat.assign(m, vec3{});
  qhc_pat.assign(m, vec3{});
  dif_pat.assign(m, vec3{});
  unit1.rewind();
  line_cursor cur;
  std::string_view l;
  auto fail = [&] {
    erroneous();
    if (several) pv.Npat = pv.nb_pattern_to_plot = 1;  // the loaded patterns are gone
  };
  while (cur.next(l)) {
    if (!is_file_line(l)) continue;
    if (several) {
      ++pv.Npat;
      ++pv.nb_pattern_to_plot;
    }
    const int p = pv.Npat;
    auto& f = pv.data_file(p);
    f.name = fortio::trim(pv.file_name);
    f.format = pv.Num_file_format;
    f.comment = std::string(l.substr(0, 132));
    std::array<std::string_view, 7> block;
    for (auto& b : block)
      if (!cur.next(b)) return fail();
    int n = 0;
    if (!first_integer(block[1], n)) return fail();
    const std::size_t colon = block[3].find(':');
    if (colon == std::string_view::npos) return fail();
    int type = 0;
    if (!first_integer(block[3].substr(colon + 1), type)) type = 0;
    double v[7];
    if (data_unit::read_values_of(block[6], v, 7) != 0) return fail();
    const vec3 centre = {static_cast<float>(v[4]), static_cast<float>(v[5]), static_cast<float>(v[6])};
    vec3 q{}, diff{};
    if (!read_k3q_scan(cur, type, n, q, centre, diff, p)) {
      if (several) pv.Npat = pv.nb_pattern_to_plot = 1;
      return;
    }
    const auto pi = static_cast<std::size_t>(p);
    qh_pat[pi] = q;
    qhc_pat[pi] = centre;
    dif_pat[pi] = diff;
    pv.nombre_de_points(p) = n;
    if (several && n == 0) {
      // A scan without points is not kept (the refusal of a read without data looks at
      // the last pattern only).
      --pv.Npat;
      --pv.nb_pattern_to_plot;
      continue;
    }
    pv.sigma(p) = true;
    std::string label = "#" + std::to_string(p % 100000) + " (";
    for (float c : centre) label += fortio::edit("I4", static_cast<int>(std::lround(c)));
    f.title = label + ")";
  }
  if (scans == 0) pv.nombre_de_points(pv.Npat) = 0;
  if (several && pv.Npat == 0) {
    // No scan with points: refused as a read without data.
    pv.Npat = pv.nb_pattern_to_plot = 1;
    pv.nombre_de_points(1) = 0;
  }
  if (several) pv.num_file_on_screen = 1;
  else pv.num_file_on_screen = pv.Npat;
  pv.legend_Y.text = "Neutrons count (arb. units)";
  pv.change_legende = true;  // the scan's legends hold over the powder ones
  pv.file_.DK3Q = true;
  pv.Lecture_ok = true;
}

}  // namespace pvu_file
