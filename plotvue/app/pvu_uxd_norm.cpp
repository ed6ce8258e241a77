// Constant-time normalisation of a multi-scan UXD file: the scans brought to their mean
// counting time, merged into one pattern written in the variable-time instrument layout
// (<base>_INSTRM10.dat, beside pattern 1's file) and loaded in place of the scans.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_cont.h"
#include "pvu_export_common.h"
#include "pvu_file.h"
#include "pvu_safe_write.h"
#include "pvu_uxd_norm.h"
#include "realwin.h"

using plotvue_params::pv;

namespace {

int norm_window = 0;

struct point {
  float x, y, s;
};

}  // namespace

void constant_time_normalization() {
  if (pv.Num_file_format != 56) {
    pv.trash_box = realwin::message_box("This routine is adapted for UXD files containing several scans",
                                        "Plotvue: constant time normalization");
    return;
  }
  if (norm_window != 0 && realwin::window_exists(norm_window)) realwin::destroy_window(norm_window);
  norm_window = realwin::create_window(" Constant time normalization of UXD data:  ", 0.05, 0.05, 0.7, 0.5,
                                       realwin::style_scroll_text, realwin::select_font("courier", 8),
                                       realwin::load_icon("plotvue_icon"));
  auto show = [](const std::string& line) { realwin::write_scroll_line(norm_window, line); };
  std::string name;
  pvu_export::take_pattern_folder(1, name);
  const std::string base = pvu_export::stem(name);
  const std::string out_name = base + "_INSTRM10.dat";
  pvu_safe_write::safe_file f(pvu_export::in_data_folder(out_name));
  auto& out = f.out();
  out << "! file created from: " << base << ".uxd\n"
      << "! \n"
      << "! DATE:              " << fortio::trim(pv.experiment_date) << '\n'
      << "! SAMPLE:            " << fortio::trim(pv.legend_main.text) << '\n'
      << "! DIFFRACTOMETER:    \n"
      << "! WAVE (A):          " << fortio::edit("F10.5", pv.longueur_d_onde(1)) << '\n'
      << "! \n"
      << "!   Scan number       2Theta_min       2Theta_max             Step        time(sec)    npts      total_time "
         "(min)\n";
  show("");
  show("   Scan number       2Theta_min       2Theta_max             Step        time(sec)     npts      total_time (min)");
  show("");
  double s = 0;
  long long total = 0;
  const int scans = pv.Npat;
  for (int i = 1; i <= scans; ++i) {
    const int n = pv.nombre_de_points(i);
    const float t = pv.Moniteur(i);
    s += static_cast<double>(t) * n;
    total += n;
    const float xmin = n > 0 ? pv.X(1, i) : 0.0f, xmax = n > 0 ? pv.X(n, i) : 0.0f;
    const std::string row = fortio::write_str("(I3,5X,4(2X,F15.5),I8,10X,F8.0)", i, xmin, xmax, pv.step_size(i), t, n,
                                              static_cast<float>(t * static_cast<float>(n) / 60.0f));
    out << "!     #" << row << '\n';
    show("      #" + row);
  }
  const float mean_t = total > 0 ? static_cast<float>(s / static_cast<double>(total)) : 0.0f;
  const std::vector<std::string> totals = {
      "",
      " data are normalised to a constant acquisition time: " + fortio::edit("F8.2", mean_t) + " sec.",
      " total number of points     : " + fortio::edit("I8", static_cast<int>(total)),
      " total counting time (hours): " + fortio::edit("F8.1", static_cast<float>(s / 3600.0)),
      "",
      std::string(120, '-'),
  };
  for (const auto& line : totals) {
    out << "!" << line << '\n';
    show("  " + line);
  }
  // Every point at the common time (intensities shown per second are counts over the
  // step time first); points at one X merged to their means.
  std::vector<point> points;
  for (int i = 1; i <= scans; ++i) {
    const float t = pv.Moniteur(i);
    const float k = t > 0.0f ? mean_t / t : 1.0f;
    for (int j = 1; j <= pv.nombre_de_points(i); ++j) {
      const float y = pv.data_CPS ? pv.Y(j, i) * t : pv.Y(j, i);
      points.push_back({pv.X(j, i), y * k, std::sqrt(std::fabs(y)) * k});
    }
  }
  if (scans > 1) std::stable_sort(points.begin(), points.end(), [](const point& a, const point& b) { return a.x < b.x; });
  // One 2θ: X within a hundredth of the finest step (1.0E-6 without a step), or written
  // alike (F15.5).  The scans' grids are 32-bit reals computed from their own starts, so
  // the same angle of two scans can differ by a few units of the last place: more than
  // 1.0E-6 above 16°, and across an F15.5 rounding boundary (64.25999 and 64.26000).
  float finest = 0.0f;
  for (int i = 1; i <= scans; ++i)
    if (const float st = std::fabs(pv.step_size(i)); st > 0.0f && (finest == 0.0f || st < finest)) finest = st;
  const float tolerance = std::max(1.0e-6f, 0.01f * finest);
  const auto same_angle = [tolerance](float a, float b) {
    return std::fabs(a - b) < tolerance || std::llround(1.0e5 * a) == std::llround(1.0e5 * b);
  };
  for (std::size_t a = 0; a < points.size();) {
    std::size_t b = a + 1;
    if (scans > 1)
      while (b < points.size() && same_angle(points[b].x, points[b - 1].x)) ++b;
    double y = 0, sg = 0;
    for (std::size_t k = a; k < b; ++k) y += points[k].y, sg += points[k].s;
    const double m = static_cast<double>(b - a);
    out << fortio::write_str("(3(1X,F15.5))", points[a].x, static_cast<float>(y / m), static_cast<float>(sg / m))
        << '\n';
    a = b;
  }
  if (!pvu_safe_write::finish(f)) return;
  pv.trash_box = realwin::message_box(" >> The " + base + "_INSTRM10.dat file has been created. ", "Plotvue");
  // The merged pattern replaces the scans.
  pv.legend_filename.write = true;
  pv.Num_file_format = 1;
  pv.Npat = pv.nb_pattern_to_plot = 0;
  pv.file_name = pvu_export::in_data_folder(out_name);
  lecture_fichier();
  if (pv.Lecture_ok) {
    modification_menus();
    dessin();
  }
}
