// The pattern exports: the calculated curve, the multi-column (.XYN), XY and INSTRM=0
// files, the single scans of a multi-scan file with their list, and the peak-fit start
// files.  Each replaces the file it writes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_box.h"
#include "pvu_export.h"
#include "pvu_export_common.h"
#include "pvu_math.h"
#include "pvu_pik.h"
#include "pvu_safe_write.h"

using plotvue_params::pv;
using pvu_safe_write::safe_file;

namespace {

// Pattern numbers count from 1. One outside the array answers 0 points, so a loop up to this count
// writes nothing instead of reading past the end.
int points_of(int p) { return p >= 1 && p <= pv.nombre_de_points.size() ? pv.nombre_de_points(p) : 0; }
int format_of(int p) { return p >= 1 && p <= pv.data_file.size() ? pv.data_file(p).format : 0; }
std::string path_of(int p) { return p >= 1 && p <= pv.data_file.size() ? fortio::trim(pv.data_file(p).name) : ""; }
bool raw_sigma_of(int p) { return p >= 1 && p <= pv.raw_sigma.size() && pv.raw_sigma(p); }

// A column caption piece: the label and the pattern number in I2, right-aligned in the
// piece's width; a number of three digits or more is written whole (the width is kept).
std::string caption_piece(std::string_view label, int k, std::size_t width) {
  // For " X_", 3 and width 15 the text is " X_ 3", five characters; fixlen pads it to 15 and
  // adjustr moves the ten blanks to the front.
  const std::string number = k <= 99 ? fortio::edit("I2", k) : std::to_string(k);
  return fortio::adjustr(fortio::fixlen(std::string(label) + number, width));
}

// A count of the INSTRM=0 file: the spline value truncated towards zero.
int truncated_count(float v) {
  // A NaN or an infinity has no integer value, so it is written as 0.
  if (!std::isfinite(v)) return 0;
  const double t = std::trunc(static_cast<double>(v));
  // Clamped while still a double, because converting a value outside the range of int is
  // undefined. In range, 12.9 gives 12 and -0.7 gives 0.
  return static_cast<int>(std::clamp(t, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

// The most points an INSTRM=0 resample writes.
constexpr int max_instrm0_points = 10000000;

// Integers ten to a line in I8.
void write_counts(std::ostream& out, const std::vector<int>& counts) {
  for (std::size_t i = 0; i < counts.size(); ++i) {
    out << fortio::edit("I8", counts[i]);
    // The last count also ends its line: 23 counts give lines of 10, 10 and 3, and an empty vector
    // writes nothing.
    if (i % 10 == 9 || i + 1 == counts.size()) out << '\n';
  }
}

}  // namespace

namespace pvu_export {

std::string xyn_default_name(std::string_view data_name) { return stem(data_name) + ".xyn"; }

std::string xy_export_name(std::string_view data_name) {
  const std::size_t dot = data_name.find_last_of('.');
  // With no "." to replace, the underscore goes in front: "sample" gives "_sample.XY".
  if (dot == std::string_view::npos) return "_" + fortio::trim(data_name) + ".XY";
  // The last "." alone becomes an underscore, so "a.b.dat" gives "a.b_dat.XY".
  return std::string(data_name.substr(0, dot)) + "_" + fortio::trim(data_name.substr(dot + 1)) + ".XY";
}

}  // namespace pvu_export

// Writes all the points of one pattern as X and Y under a comment header. The header quotes
// data_directory and fichier_reduit, which choose_save_file has just set, so the dialog has to
// come first.
void save_as_sup_file(int pattern) {
  std::string file;
  if (!pvu_export::choose_save_file(pv.scroll_name.SUP, file, "Select a file name to save the data:",
                                    "Save data in a file (XY format)", "*.*", ".XY", false))
    return;
  safe_file f(file);
  f.out() << "! " << fortio::trim(pv.sup_comment) << '\n'
          << "!\n"
          << "!  Saved as Sup. File in Plotvue\n"
          << "!  Saved in Directory:" << fortio::trim(pv.data_directory) << '\n'
          << "!  File:" << fortio::trim(pv.fichier_reduit) << '\n'
          << "! " << std::string(80, '-') << '\n';
  for (int i = 1; i <= points_of(pattern); ++i)
    f.out() << fortio::write_str("(10X,2(2X,F15.5))", pv.X(i, pattern), pv.Y(i, pattern)) << '\n';
  if (!pvu_safe_write::finish(f)) return;
  pvu_export::log("> Save data in \"" + pv.fichier_reduit + "\" file");
  pvu_export::log(std::string(10, ' ') + fortio::trim(pv.sup_comment));
  pvu_export::inform("The " + pv.fichier_reduit + " has been created");
}

// Writes the ticked X and Y columns of the patterns side by side. The column dialog fills save_x
// and save_y, one flag per pattern, and the rows then run until the longest pattern is used up.
void save_as_multi_file() {
  const int n = pv.Npat + pv.sup;
  std::vector<int> save_x(static_cast<std::size_t>(n), 0), save_y(static_cast<std::size_t>(n), 0);
  pv.nb_item = 3 * n + 3;
  save_colonnes_dialog_box(save_x, save_y);
  if (!pv.click_on_ok) return;
  // Brought back to n entries, so that the indexing below stays in bounds whatever length the
  // dialog leaves.
  save_x.resize(static_cast<std::size_t>(n), 0);
  save_y.resize(static_cast<std::size_t>(n), 0);
  // A name is proposed when none is remembered yet. take_pattern_folder also moves data_directory,
  // so the save dialog then opens in the folder of the pattern on screen.
  if (fortio::trim(pv.scroll_name.XYN).empty()) {
    std::string name;
    pvu_export::take_pattern_folder(pv.num_file_on_screen, name);
    pv.scroll_name.XYN = pvu_export::xyn_default_name(name);
  }
  std::string file;
  if (!pvu_export::choose_save_file(pv.scroll_name.XYN, file, "Select a file name to save the data:",
                                    "Multicolumns files", "*.XYN", ".XYN", false))
    return;
  safe_file f(file);
  // The source lines name a single file, so they are written when just one pattern is plotted.
  if (pv.nb_pattern_to_plot == 1) {
    const int k = pv.num_file_on_screen;
    f.out() << "! XY file created by Plotvue\n"
            << "! intial file:   " << path_of(k) << '\n'
            << "! intial format: " << fortio::edit("I3", format_of(k)) << '\n';
  }
  std::string caption = "!";
  int columns = 0;
  for (int k = 1; k <= n; ++k) {
    const auto j = static_cast<std::size_t>(k - 1);
    if (save_x[j]) caption = fortio::trim(caption) + caption_piece(" X_", k, 15), ++columns;
    if (save_y[j]) caption = fortio::trim(caption) + caption_piece("Y_", k, 16), ++columns;
  }
  // A cell in the rows is a blank and an F15.5, 16 characters, so three columns get a rule of 48
  // dashes.
  f.out() << caption << '\n' << "!" << std::string(static_cast<std::size_t>(16 * columns), '-') << '\n';
  // A filler as wide as a real cell, so the columns to its right stay in place once a shorter
  // pattern has ended.
  const std::string missing = " " + std::string(15, '0');
  // The loop has no upper bound of its own: it stops at the first row where no pattern has a
  // point. With patterns of 3 and 5 points, both ticked, rows 4 and 5 hold the filler for the
  // first pattern and row 6 ends the loop.
  for (int j = 1;; ++j) {
    bool any_point = false, any_cell = false;
    std::string row;
    for (int k = 1; k <= n; ++k) {
      const bool has = points_of(k) >= j;
      any_point = any_point || has;
      const auto i = static_cast<std::size_t>(k - 1);
      // A pattern's Y cell holds its own Y wherever the point exists.
      if (save_x[i]) row += has ? " " + fortio::edit("F15.5", pv.X(j, k)) : missing;
      if (save_y[i]) row += has ? " " + fortio::edit("F15.5", pv.Y(j, k)) : missing;
      // any_point looks at every pattern and any_cell at the ticked ones. A long pattern that is
      // not ticked keeps the loop going, but rows made of filler alone are not written.
      any_cell = any_cell || (has && (save_x[i] || save_y[i]));
    }
    if (!any_point) break;
    if (any_cell) f.out() << fortio::trim(row) << '\n';
  }
  if (!pvu_safe_write::finish(f)) return;
  pvu_export::inform(" The multicolumns " + pv.fichier_reduit + " file has been created");
  pvu_export::log("> Save data in " + pv.fichier_reduit);
  pvu_export::log(std::string(10, ' ') + fortio::trim(pv.sup_comment));
}

// Writes the points of the pattern on screen that lie between the limits chosen in the dialog. The
// file name is derived from the pattern, with no save dialog.
void save_as_xy_file() {
  dialog_box_2theta_limits_xy();
  if (!pv.click_on_ok) return;
  const int k = pv.num_file_on_screen;
  std::string name;
  pvu_export::take_pattern_folder(k, name);
  const std::string out_name = pvu_export::xy_export_name(name);
  safe_file f(pvu_export::in_data_folder(out_name));
  int written = 0;
  for (int i = 1; i <= points_of(k); ++i) {
    const float x = pv.X(i, k);
    // Both limits are included. The test is made on each point, so the X values need not be
    // sorted.
    if (x < pv.Theta_ini || x > pv.Theta_fin) continue;
    f.out() << fortio::write_str("(1X,F10.4,F10.0)", x, pv.Y(i, k)) << '\n';
    ++written;
  }
  pv.npts = written;
  if (!pvu_safe_write::finish(f)) return;
  pvu_export::inform(" The " + out_name + " has been created: it contains " + fortio::edit("I5", written) + " points",
                     "Plotvue");
}

// Resamples the pattern on screen onto a regular step with a cubic spline and writes integer
// counts under a line of start, step and end. The dialog gives the limits, the step and the layout
// of the header.
void save_as_instrm_0_file() {
  const int k = pv.num_file_on_screen;
  const bool counter_weighted = format_of(k) == 3 || format_of(k) == 7;
  if (raw_sigma_of(pv.Npat))
    realwin::message_box(counter_weighted ? " !! Data will be multiplied by the mean number of detector for each "
                                            "counting: sigmas will not be rigourously right !!"
                                          : " !! Warning: Sigmas will not be rigourously right !!",
                         std::nullopt, realwin::mb_icon_warning);
  int layout = 1;
  dialog_box_2theta_limits(layout);
  if (!pv.click_on_ok) return;
  // The count of the resample; a step so small that no file could hold it is refused.
  const double steps = static_cast<double>((pv.Theta_fin - pv.Theta_ini) / pv.Theta_step) + 1.5;
  // Written as a negated "less than" so that a NaN, from an empty range over a zero step, is
  // refused along with an infinity.
  if (!(steps < max_instrm0_points + 1.0)) {
    realwin::message_box("! The step gives more than " + std::to_string(max_instrm0_points) + " points !", std::nullopt,
                         realwin::mb_icon_warning);
    return;
  }
  std::string name;
  pvu_export::take_pattern_folder(k, name);
  const std::string out_name = pvu_export::stem(name) + "_INSTRM0.dat";
  safe_file f(pvu_export::in_data_folder(out_name));
  if (layout == 1) {
    const int recorded = format_of(pv.Npat);
    const std::string description =
        recorded >= 1 && recorded <= pv.plotvue_data_file.size() ? pv.plotvue_data_file(recorded).type : "";
    f.out() << "! INSTRM_0 file created by Plotvue:\n"
            << "!   Initial file:   " << path_of(k) << '\n'
            << "!   Initial format: " << fortio::fixlen(description, 256) << '\n'
            << "! \n";
    if (counter_weighted)
      f.out() << "!   Initial data have been multiplied by the mean number of detector\n"
              << "!   for each counting: sigmas will not be rigourously right !!\n";
    else if (raw_sigma_of(pv.Npat))
      f.out() << "! !! Warning: Sigmas will not be rigourously right !!\n";
    f.out() << "! \n";
  } else {
    // The other layout puts four empty lines in place of the comment block.
    f.out() << "\n\n\n\n";
  }
  const int n = static_cast<int>((pv.Theta_fin - pv.Theta_ini) / pv.Theta_step + 1.5f);
  pv.npts = n;
  // The end moves to the last grid point so that the header agrees with the counts below it: 10 to
  // 20.06 by 0.1 gives 102 points and ends at 20.1.
  pv.Theta_fin = pv.Theta_ini + static_cast<float>(n - 1) * pv.Theta_step;
  f.out() << fortio::write_str("(3(1X,F14.6))", pv.Theta_ini, pv.Theta_step, pv.Theta_fin) << '\n';
  const int m = points_of(k);
  std::vector<float> x(static_cast<std::size_t>(m)), y(x.size()), y2(x.size());
  for (int i = 1; i <= m; ++i) {
    // The pv arrays count from 1 and the vectors from 0, hence the shift by one.
    x[static_cast<std::size_t>(i - 1)] = pv.X(i, k);
    y[static_cast<std::size_t>(i - 1)] = pv.nb_det_moy * pv.Y(i, k);
  }
  // Has to run before the loop: splint reads the second derivatives from y2 together with x and y.
  math::derivee_seconde(x.data(), y.data(), m, y2.data());
  // Limits and step of opposite sign can make n negative; without the max it would turn into a
  // huge unsigned size.
  std::vector<int> counts(static_cast<std::size_t>(std::max(n, 0)));
  for (int j = 0; j < n; ++j) {
    float v = 0.0f;
    // Each position is computed from the start and the index, not by adding the step again and
    // again, so float rounding does not pile up along the pattern.
    math::splint(x.data(), y.data(), m, y2.data(), pv.Theta_ini + static_cast<float>(j) * pv.Theta_step, v);
    counts[static_cast<std::size_t>(j)] = truncated_count(v);
  }
  write_counts(f.out(), counts);
  if (!pvu_safe_write::finish(f)) return;
  pvu_export::inform(" The " + out_name + " has been created: it contains " + fortio::edit("I5", n) + " points",
                     "Plotvue");
}

// Writes each pattern to its own file, base_s1.dat, base_s2.dat and so on, then the list of their
// names. Pattern 1 supplies the folder, the base name, the origin and the wavelength for all of
// them.
void save_as_single_scans() {
  std::string name;
  pvu_export::take_pattern_folder(1, name);
  const std::string base = pvu_export::stem(name);
  std::string list;
  const std::string origin = pvu_export::stem(fortio::trim(pv.data_file.size() >= 1 ? pv.data_file(1).title : "")) + ".uxd";
  const float lambda = pv.longueur_d_onde.size() >= 1 ? pv.longueur_d_onde(1) : 0.0f;
  for (int i = 1; i <= pv.Npat; ++i) {
    const std::string scan = base + "_s" + std::to_string(i) + ".dat";
    safe_file f(pvu_export::in_data_folder(scan));
    f.out() << "! file created from: " << origin << '\n'
            << "! \n"
            << "! DATE:              " << fortio::trim(pv.experiment_date) << '\n'
            << "! SAMPLE:            " << fortio::trim(pv.legend_main.text) << '\n'
            << "! DIFFRACTOMETER:    \n"
            << "! WAVE (A):          " << fortio::edit("F10.5", lambda) << '\n'
            << "! \n";
    for (int j = 1; j <= points_of(i); ++j) {
      const float y = pv.Y(j, i);
      // The third column is the square root of the intensity, 20 for 400. A negative intensity
      // gets 0 there, where the root would be NaN.
      f.out() << fortio::write_str("(1X,3F10.4)", pv.X(j, i), y, std::sqrt(std::max(y, 0.0f))) << '\n';
    }
    // The first scan that cannot be written ends the export: the scans before it stay on disk and
    // the list is not written.
    if (!pvu_safe_write::finish(f)) return;
    list += scan + '\n';
  }
  // Written after the loop, so the list names finished files.
  if (!pvu_safe_write::write_whole_file(pvu_export::in_data_folder(base + "_scans.buf"), list)) return;
  pvu_export::inform(fortio::edit("I4", pv.Npat) + " individual scan files have been created (INSTRM10 format).",
                     "Plotvue");
}

void save_as_peakmod_cwl_file() {
  // A copy: the title, inst and chi2 changed below do not reach the start values kept by the
  // dialogs.
  auto block = pvu_pik::cw_start_values;
  block.title = "TITLE: " + fortio::trim(pv.fichier_reduit);
  block.inst = pv.Npat >= 1 && pv.Npat <= pv.PN_format.size() ? pv.PN_format(pv.Npat) : 0;
  block.chi2.reset();
  pvu_pik::write_cw_file(pvu_export::in_data_folder("old_peakmod_CWL.pik"), {block});
}

void save_as_peakmod_tof_file() {
  // Copied for the same reason as in the constant-wavelength writer; title and inst are set for
  // this file alone.
  auto block = pvu_pik::tof_start_values;
  block.title = "TITLE: " + fortio::trim(pv.fichier_reduit);
  block.inst = pv.Npat >= 1 && pv.Npat <= pv.PN_format.size() ? pv.PN_format(pv.Npat) : 0;
  pvu_pik::write_tof_file(pvu_export::in_data_folder("old_peakmod_TOF.pik"), {block});
}
