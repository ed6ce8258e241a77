// The point and peak exports: the peak list of the automatic search (.APS, .PRN), the
// background points (.BGR) and the selected points (.PIC).  They append to the file chosen.
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_export.h"
#include "pvu_export_common.h"
#include "pvu_plot.h"
#include "pvu_safe_write.h"

using plotvue_params::pv;
using pvu_safe_write::mode;
using pvu_safe_write::safe_file;

namespace {

// The background file's remembered name (the peak list and the points keep theirs in
// scroll_name).
std::string background_file_name;
// The reference pattern of the points file, kept for a call where no pattern is shown.
int reference_pattern = 0;

// The points pattern: the pattern the picking tools appended after the others.
int points_pattern() { return pv.Npat + pv.sup; }
// Gives 0 when the slot lies outside the array, so the callers then build no rows.
int points_count() {
  const int p = points_pattern();
  return p >= 1 && p <= pv.nombre_de_points.size() ? pv.nombre_de_points(p) : 0;
}

// Drops the points pattern of a picking mode and its counter.
void drop_points(bool background) {
  // The points fill the last slot, so lowering Npat removes them. points_pattern and points_count
  // depend on Npat, so a caller must have collected its rows before this runs.
  pv.Npat = std::max(0, pv.Npat - 1);
  if (background) {
    pvu_plot::core.overlay_background = false;
    pv.BG_num = 0;
  } else {
    pvu_plot::core.overlay_selected = false;
    pv.selected_points_number = 0;
  }
}

std::string peak_row(int i) {
  // The three result arrays may be shorter than the point count; a missing value is written as 0.
  auto at = [i](const plotvue_params::farray<float>& a) { return i <= a.size() ? a(i) : 0.0f; };
  return fortio::write_str("(10X,3(2X,F12.5))", at(pv.position_pic), at(pv.intensite_pic), at(pv.background_pic));
}

// ---- the points file

constexpr double pi = std::numbers::pi;

// 2theta from d: nullopt when lambda / 2d has no arcsine.
std::optional<float> two_theta_of_d(float d, float lambda) {
  // A d of zero would divide by zero in the next line.
  if (std::fabs(d) <= pv.eps) return std::nullopt;
  const float u = lambda / (2.0f * d);
  // Rounding can leave u just above 1 at backscattering. Taking that case first keeps a negative
  // number out of the square root below.
  if (std::fabs(u - 1.0f) <= pv.eps) return 180.0f;
  if (std::fabs(u) > 1.0f) return std::nullopt;
  // This is the arcsine of u written with an arctangent. For lambda and d both 1.54, u is 0.5, the
  // angle 30 degrees and the result 60.
  return static_cast<float>(2.0 * std::atan(u / std::sqrt(1.0f - u * u)) * 180.0 / pi);
}

// The values written for the point x (before the intensity): the full row, or x alone.
std::vector<float> pic_values(float x, float lambda, float p1) {
  // Time of flight wins when both flags are set, as in save_selected_points; the two must choose
  // alike for the rows to fit the caption.
  const bool tof = pv.data_tof, energy = pv.data_energy && !tof;
  const bool have_p1 = p1 >= pv.eps;
  // The fallback for a point that cannot be converted: it keeps its line, with x and the
  // intensity.
  const std::vector<float> short_row = {x};
  const auto tw = static_cast<float>(2.0 * pi);
  const auto fp = static_cast<float>(4.0 * pi);
  if (pv.X_space == 1) {
    if (tof || energy) {
      if (!have_p1 || std::fabs(x) <= pv.eps) return short_row;
      // With p1 = 10000, a time of flight of 20000 gives d = 2, Q = 2 pi / 2 = 3.14159 and, after
      // division by 4 pi, sin(theta)/lambda = 0.25, which is 1 / (2d).
      const float d = tof ? x / p1 : p1 / x;
      const float q = tof ? tw / d : tw * x / p1;
      return {x, d, q, q / fp};
    }
    if (lambda < pv.eps) return short_row;
    // x is 2theta in degrees, so pi / 360 both halves it and turns it into radians. At x = 60 and
    // lambda = 1.54 the sine is 0.5, d is 1.54 and Q about 4.08.
    const auto sin_theta = static_cast<float>(std::sin(x * pi / 360.0));
    if (std::fabs(sin_theta) <= pv.eps) return short_row;
    const float d = lambda / (2.0f * sin_theta), stl = sin_theta / lambda;
    return {x, d, fp * stl, stl};
  }
  // Q, d and sin(theta)/lambda from the current X space.
  float q = 0, d = 0, stl = 0;
  switch (pv.X_space) {
    case 2:
      if (std::fabs(x) <= pv.eps) return short_row;
      q = x, d = tw / x, stl = 1.0f / (2.0f * d);
      break;
    case 3:
      if (std::fabs(x) <= pv.eps) return short_row;
      d = x, q = tw / x, stl = 1.0f / (2.0f * x);
      break;
    case 4:
      if (std::fabs(x) <= pv.eps) return short_row;
      stl = x, q = fp * x, d = 1.0f / (2.0f * x);
      break;
    case 5:
      if (std::fabs(x) <= pv.eps) return short_row;
      // stl keeps its 0 here, because the row for this space holds x, Q, d and the raw value.
      q = tw * x, d = 1.0f / x;
      break;
    default:
      return short_row;
  }
  // Back to the raw axis.
  std::optional<float> raw;
  if (tof) {
    if (have_p1) raw = p1 * d;
  } else if (energy) {
    if (have_p1 || pv.X_space >= 3) raw = p1 / d;
  } else {
    raw = two_theta_of_d(d, lambda);
  }
  // Without a raw value the whole row shrinks to x, even though Q and d are known.
  if (!raw) return short_row;
  // The order of the values has to match the headings pic_caption gives for the same X space;
  // change both together.
  switch (pv.X_space) {
    case 2: return {q, d, stl, *raw};
    case 3: return {d, q, stl, *raw};
    case 4: return {stl, q, d, *raw};
    default: return {x, q, d, *raw};
  }
}

// The pattern whose wavelength and constant the points file takes.
int points_reference_pattern() {
  // One plotted pattern is its own reference. With several, the first traced one is taken and
  // remembered; with none traced, the last remembered number serves. It starts at 0, for which
  // per_pattern answers 0 and the rows stay short.
  if (pv.nb_pattern_to_plot == 1) return pv.num_file_on_screen;
  for (int i = 1; i <= pv.Npat && i <= pv.trace_pattern.size(); ++i)
    if (pv.trace_pattern(i)) return reference_pattern = i;
  return reference_pattern;
}

float per_pattern(const plotvue_params::farray<float>& a, int p) {
  return p >= 1 && p <= a.size() ? a(p) : 0.0f;
}

}  // namespace

namespace pvu_export {

// Builds the heading that pic_values fills. The byte C5 is the angstrom sign in Latin-1, one byte
// and so one column; saved as UTF-8 text it would take two and shift the headings.
std::string pic_caption(int x_space, bool tof, bool energy, bool full) {
  if (x_space == 1) {
    const char* axis = tof ? "#    tof(micrsec.)" : energy ? "#    Energy (KeV) " : "#     2Theta(deg.)";
    return std::string(axis) +
           (full ? "        d(\xC5)       Q(\xC5-1)      sinTh/l    intensity" : "   intensity");
  }
  const char* head = nullptr;
  switch (x_space) {
    case 2: head = "#          Q(\xC5-1)        d(\xC5)      sinTh/l "; break;
    case 3: head = "#            d(\xC5)      Q(\xC5-1)      sinTh/l "; break;
    case 4: head = "#         sinTh/l      Q(\xC5-1)         d(\xC5) "; break;
    case 5: head = "#        1/d(\xC5-1)      Q(\xC5-1)         d(\xC5) "; break;
    default: return "#                X   intensity";
  }
  return std::string(head) + (tof ? "tof(micrsec) intensity" : energy ? "Energy(Kev)  intensity" : "2Theta(deg.) intensity");
}

}  // namespace pvu_export

// Appends the peaks found to a list file and repeats them in the log. The PRN form holds bare
// rows; the APS form puts a comment header before them, so each save adds its own block.
void save_peak_search_results() {
  const bool prn = pv.save_as_PRN;
  std::string file;
  if (!pvu_export::choose_save_file(pv.scroll_name.APS, file, prn ? "Save results of peak search (*.PRN)" : "Save results of peak search (*.APS)",
                                    prn ? "Save results of peak search (*.PRN)" : "Save results of peak search (*.APS)",
                                    prn ? "*.PRN" : "*.APS", prn ? ".prn" : ".aps", true))
    return;
  safe_file f(file, mode::append);
  if (!prn) {
    const int k = pv.num_file_on_screen;
    const std::string name = k >= 1 && k <= pv.data_file.size() ? fortio::trim(pv.data_file(k).title) : "";
    f.out() << "! data file: " << name << '\n'
            << "! Results of the automatic peaks search:  position   intensity    background\n"
            << "!" << std::string(76, '-') << '\n';
  }
  const int n = points_count();
  std::vector<std::string> rows;
  // Built once and used twice, so the file and the log get the same text.
  for (int i = 1; i <= n; ++i) rows.push_back(peak_row(i));
  for (const auto& r : rows) f.out() << r << '\n';
  if (!pvu_safe_write::finish(f)) return;
  if (!pv.log_file) return;
  if (!prn) {
    pvu_export::log(std::string(10, ' ') + "! " + pv.fichier_reduit);
    pvu_export::log(std::string(10, ' ') + "! Results of the automatic peaks search:    position   intensity   background");
    pvu_export::log(std::string(10, ' ') + "!" + std::string(77, '-'));
  }
  for (const auto& r : rows) pvu_export::log(r);
}

// Asks, saves and then removes the background points. Answering No discards them, while a
// cancelled dialog or a failed write leaves them on the plot.
void save_background_points() {
  if (pv.BG_num == 0) return;
  if (!pvu_export::ask("Save background points ?")) {
    drop_points(true);
    return;
  }
  std::string file;
  if (!pvu_export::choose_save_file(background_file_name, file, "Save as background file (*.BGR)",
                                    "Save as background file (*.BGR)", "*.BGR; *.BF", ".BGR", true))
    return;  // the points stay, to be saved later
  // Taken before drop_points lowers Npat, after which the slot number would point one pattern too
  // low.
  const int p = points_pattern(), n = points_count();
  const int k = pv.num_file_on_screen;
  const bool has_file = k >= 1 && k <= pv.data_file.size();
  std::vector<std::string> rows;
  for (int i = 1; i <= n; ++i) rows.push_back(fortio::write_str("(2(2X,F12.5))", pv.X(i, p), pv.Y(i, p)));
  safe_file f(file, mode::append);
  f.out() << "! Data file : " << (has_file ? fortio::trim(pv.data_file(k).name) : std::string()) << '\n'
          << "! Format:    " << fortio::edit("I4", has_file ? pv.data_file(k).format : 0) << '\n'
          << "! Number of background points: " << fortio::edit("I6", n) << '\n'
          << "! background:  positions   intensity: \n"
          << "!" << std::string(38, '-') << '\n';
  for (const auto& r : rows) f.out() << r << '\n';
  if (!pvu_safe_write::finish(f)) return;  // the points stay, to be saved again
  const std::string count = fortio::edit("I5", n);
  pvu_export::inform(" The " + pv.fichier_reduit + " has been created: it contains " + count + " background points");
  if (pv.log_file) {
    pvu_export::log(std::string(10, ' ') + "! background file: " + pv.fichier_reduit + ": " + count + " background points");
    pvu_export::log(std::string(10, ' ') + "! background:  positions   intensity: ");
    pvu_export::log(std::string(10, ' ') + "!" + std::string(38, '-'));
    for (const auto& r : rows) pvu_export::log(r);
  }
  // Reached after a successful write, so the points leave memory once they are on disk.
  drop_points(true);
  // Any answer other than No opens the file in the editor.
  if (realwin::message_box("Edit background points file ?", "", realwin::mb_yes_no | realwin::mb_icon_question) !=
      realwin::id_no)
    edition_fichier(file);
}

// Writes the picked points with the values derived from them. Once past the first test every path
// ends in drop_points, a cancelled dialog included, unlike the background points.
void save_selected_points() {
  if (pv.selected_points_number == 0) return;
  if (!pvu_export::ask("Save selected points ?")) {
    drop_points(false);
    return;
  }
  const int ref = points_reference_pattern();
  const float lambda = per_pattern(pv.longueur_d_onde, ref), p1 = per_pattern(pv.p1, ref);
  std::string file;
  if (!pvu_export::choose_save_file(pv.scroll_name.PIC, file, "Save selected points (.PIC)",
                                    "Save selected points (.PIC)", "*.PIC", ".PIC", true)) {
    drop_points(false);
    return;
  }
  const bool tof = pv.data_tof, energy = pv.data_energy && !tof;
  // The same thresholds as in pic_values, so the caption announces the derived columns when the
  // constant they need is there.
  const bool full = (tof || energy) ? p1 >= pv.eps : lambda >= pv.eps;
  const std::string caption = pvu_export::pic_caption(pv.X_space, tof, energy, full);
  const int p = points_pattern(), n = points_count();
  std::vector<std::string> rows;
  for (int i = 1; i <= n; ++i) {
    std::string row = " " + fortio::edit("I3", i);
    // The number of values varies from point to point: one when the conversion fails, four
    // otherwise. The intensity always comes last.
    for (float v : pic_values(pv.X(i, p), lambda, p1)) row += " " + fortio::edit("F12.5", v);
    row += " " + fortio::edit("F12.5", pv.Y(i, p));
    rows.push_back(fortio::trim(row));
  }
  safe_file f(file, mode::append);
  // The wavelength is recorded when X is 2theta and the value is usable.
  if (pv.X_space == 1 && !tof && !energy && lambda >= pv.eps)
    f.out() << "#\n# Wave (A): " << fortio::edit("F15.5", lambda) << "\n#\n";
  // The file gets the caption padded to 128 characters; the log gets it as it is.
  f.out() << fortio::fixlen(caption, 128) << '\n' << "#" << std::string(80, '-') << '\n';
  for (const auto& r : rows) f.out() << r << '\n';
  if (pvu_safe_write::finish(f) && pv.log_file) {
    pvu_export::log("! PIC file: " + pv.fichier_reduit);
    pvu_export::log(caption);
    pvu_export::log(std::string(80, '-'));
    for (const auto& r : rows) pvu_export::log(r);
  }
  drop_points(false);
}
