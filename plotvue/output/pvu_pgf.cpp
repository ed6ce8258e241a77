// The writer of the plot-description file (.pgf): the plot on the screen, its settings
// and every point of every pattern drawn, on the save command and as last.pgf at exit.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fortio.h"
#include "fortio_numfmt.h"
#include "macros.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_cont.h"
#include "pvu_font.h"
#include "pvu_output.h"
#include "pvu_plot.h"
#include "pvu_plotfiles.h"
#include "pvu_safe_write.h"
#include "realwin.h"

using plotvue_params::pv;

namespace pvu_plotfiles {

namespace {

std::string F(std::string_view descriptor, float x) { return fortio::edit(descriptor, x); }
std::string I(std::string_view descriptor, int i) { return fortio::edit(descriptor, i); }
int flag(bool b) { return b ? 1 : 0; }

// The propagation-vector text of reflection i: blank for a main reflection.
std::string k_vector(int i) {
  // A reflection beyond either table, or with a vector or phase number outside vecteur_k, gives a
  // blank text, so reflection_label can append the result unchecked.
  if (i > pv.I_vect_K.size() || i > pv.num_phase.size()) return {};
  const int k = pv.I_vect_K(i), phase = pv.num_phase(i);
  if (k == 0 || k < 1 || k > pv.vecteur_k.extent1() || phase < 1 || phase > pv.vecteur_k.extent2()) return {};
  return fortio::trim(pv.vecteur_k(k, phase));
}

// The phase takes two columns and is 0 when the table does not reach i. With no propagation vector
// the label ends in blanks, which comment_of trims.
std::string reflection_label(int i) {
  if (i > pv.hkl.size()) return {};
  return fortio::trim(pv.hkl(i)) + " " + I("I2", i <= pv.num_phase.size() ? pv.num_phase(i) : 0) + "    " +
         k_vector(i);
}

// The data section of pattern p: its heading, and the comment of point i when the
// section has comments.
enum class comments { none, reflections, calculated_and_reflections, peaks, points };

// The first match wins, so the order sets the priority: the special pattern's point comments come
// last, and pattern 5 of a peak fit gets its peaks even when it is the special pattern.
comments comments_of(int p) {
  using pvu_plot::prf_plot, pvu_plot::jana_plot, pvu_plot::rietan_plot;
  if (p == 4 && (prf_plot() || jana_plot() || rietan_plot()) && !pv.PN_Xtal) return comments::reflections;
  if (pv.PN_Xtal && pv.F2calc_F2obs_plot && p == 1) return comments::reflections;
  if (pv.PN_Xtal && (pv.sintheta_plot || pv.Flipping_ratio_plot) && p == 1) return comments::calculated_and_reflections;
  if (p == 5 && pv.prof_fit_type.PEAKMOD) return comments::peaks;
  if (p == pv.special_pat && pv.fichier_pgf_comm) return comments::points;
  return comments::none;
}

std::string comment_of(comments kind, int i) {
  std::string c;
  switch (kind) {
    case comments::reflections: c = reflection_label(i); break;
    case comments::calculated_and_reflections:
      // The calculated value is the second Y column at the same point, written as 0 when there is
      // no such column.
      c = " " + F("F12.4", pv.Y.extent2() >= 2 ? pv.Y(i, 2) : 0.0f) + "     " + reflection_label(i);
      break;
    case comments::peaks: {
      // A point beyond the table of peaks gets a default record, so its line still has the same
      // fields.
      const auto peak = i <= pv.Profile_parameter.size() ? pv.Profile_parameter(i) : plotvue_params::peak_profile_type{};
      c = " " + F("F10.4", pv.X(i, 5)) + "   " + F("F10.2", peak.intensite) + F("F8.4", peak.fwhm) +
          F("F8.4", peak.eta);
      break;
    }
    case comments::points: c = i <= pv.hkl.size() ? pv.hkl(i) : std::string(); break;
    case comments::none: break;
  }
  // The cut to 128 characters comes before the trim, so blanks left at the cut are dropped as
  // well.
  if (c.size() > 128) c.resize(128);
  return fortio::trim(c);
}

void add(std::string& out, std::string_view line) {
  out.append(line);
  out.push_back('\n');
}


// One blank separates the fields, of 6, 6 and 5 columns. The labels passed in are padded, so the
// values of the four legends line up.
std::string position_line(std::string_view label, const plotvue_params::legend_type& l) {
  return std::string(label) + " " + F("F6.3", l.position_X) + " " + F("F6.3", l.position_Y) + " " +
         F("F5.1", l.rotation);
}


void pattern_block(std::string& out, int p) {
  // Must come first: the file name, marker, size, colour, style and pen width written below are
  // taken from pv.current_*, which has to describe pattern p.
  pvu_plot::get_plot_features(p);
  add(out, "#" + std::string(128, '-'));
  add(out, "# >>>>>>>> PATTERN #: " + I("I6", p));
  const std::string file = fortio::trim(pv.current_file);
  if (!file.empty()) add(out, "#        FILE NAME  : " + fortio::trim(pv.data_directory) + file);
  const std::string title = fortio::trim(pv.data_file(p).title);
  if (!title.empty()) add(out, "#            TITLE  : " + title);
  // The count is cut to the rows of X, so the number written in the heading equals the number of
  // data lines that follow.
  const int n = std::min(pv.nombre_de_points(p), pv.X.extent1());
  add(out, "#  NUMBER OF POINTS : " + I("I10", n));
  add(out, "#            MARKER : " + I("I6", pv.current_type));
  add(out, "#              SIZE : " + F("F6.1", pv.current_size));
  add(out, "#          RGBCOLOR : " + colour_text(pv.current_color));
  add(out, "#             STYLE : " + I("I6", pv.current_style));
  add(out, "#         PEN WIDTH : " + I("I6", pv.current_pen_width));
  const comments kind = comments_of(p);
  // Comments take precedence: a section has a sigma column or comments, not both. The heading
  // chosen next depends on the same two values as the loop, so they have to change together.
  const bool with_sigma = kind == comments::none && p <= pv.sigma.size() && pv.sigma(p) && pv.sigma_arrays &&
                          p <= pv.sigY.extent2();
  add(out, kind != comments::none ? "#   DATA: X Y COMM" : with_sigma ? "#   DATA: X Y SIGY" : "#        DATA: X Y ");
  // The data lines (F15.7 each value), appended field by field: a large plot holds
  // hundreds of thousands of them.
  out.reserve(out.size() + static_cast<std::size_t>(n) * (with_sigma ? 46 : 31));
  // The fields stand side by side with no added blank: two of 15 columns and the line end make the
  // 31 characters reserved, three make 46. Comments are not counted in the reserve, and the string
  // grows for them.
  for (int i = 1; i <= n; ++i) {
    fortio::numfmt::put_f(out, pv.X(i, p), 15, 7, 0, false);
    fortio::numfmt::put_f(out, pv.Y(i, p), 15, 7, 0, false);
    if (with_sigma) fortio::numfmt::put_f(out, pv.sigY(i, p), 15, 7, 0, false);
    if (kind != comments::none) out += "     " + comment_of(kind, i);
    out.push_back('\n');
  }
}

}  // namespace

std::string colour_text(int colour) {
  std::string t;
  macros::get_rgb_color(colour, t);
  return t;
}

// One function for both axes, so the two lines have the same layout: the window's two ends, the
// two graduation bounds, then the automatic flags as 0 or 1.
std::string window_values(bool x) {
  std::string line;
  const float values[] = {x ? pv.zoom_Xmin : pv.zoom_Ymin, x ? pv.zoom_Xmax : pv.zoom_Ymax,
                          x ? pv.borne_inf_x : pv.borne_inf_y, x ? pv.borne_sup_x : pv.borne_sup_y};
  for (float v : values) line += "  " + F("F15.5", v);
  for (bool b : {x ? pv.auto_first_grad_X : pv.auto_first_grad_Y, x ? pv.auto_last_grad_X : pv.auto_last_grad_Y})
    line += "  " + I("I2", flag(b));
  return line;
}

// An automatic graduation count is written as 0, not as the number now in use. Automatic X, 10 Y
// graduations and tic numbers 5 and 2 give "  0 10  5  2".
std::string graduation_values() {
  return I("I3", pv.grad_auto_X ? 0 : pv.grad_X.nb) + I("I3", pv.grad_auto_Y ? 0 : pv.grad_Y.nb) +
         I("I3", pv.X_tics_number) + I("I3", pv.Y_tics_number);
}

// The order has to match the names in the heading that pgf_text writes before these flags.
std::string write_text_values() {
  return I("I3", flag(pv.grad_X.write)) + I("I3", flag(pv.grad_Y.write)) + I("I3", flag(pv.write_neg_grad)) +
         I("I3", flag(pv.legend_filename.write));
}

std::string grid_values() { return I("I3", flag(pv.grille_X)) + I("I3", flag(pv.grille_Y)); }

// The width in F5.2, then nine whole numbers in I3, each after two blanks, 50 characters in all
// when the values fit. The thicknesses come first, then the tic lengths, X before Y.
std::string frame_values() {
  std::string frame = F("F5.2", pv.cadre.largeur);
  for (int v : {pv.frame_line_thickness, pv.major_X_tics.thickness, pv.major_Y_tics.thickness,
                pv.minor_X_tics.thickness, pv.minor_Y_tics.thickness, pv.major_X_tics.length,
                pv.major_Y_tics.length, pv.minor_X_tics.length, pv.minor_Y_tics.length})
    frame += "  " + I("I3", v);
  return frame;
}

int x_kind_for_save() {
  // Kept between calls: when no branch sets a kind, as for a microstructure plot with neither
  // WHP_plot nor ASS_plot, the kind of the last save is returned again.
  static int previous = 0;
  if (pvu_plot::mic_plot()) {
    // A side effect on the plot state: saving a microstructure plot sets X_space to 0.
    pv.X_space = 0;
    if (pv.WHP_plot) previous = -1;
    else if (pv.ASS_plot) previous = -2;
  } else if (pv.data_2theta) {
    previous = 0;
  } else if (pv.data_tof) {
    previous = 1;
  } else if (pv.data_energy) {
    previous = 2;
  }
  return previous;
}

std::string pgf_text() {
  std::string out;
  out.reserve(4096);
  add(out, "# .PGF (Plotvue Graphics file) created by Plotvue:");
  // The clock is read once, so date and time belong together. tm_mon counts from 0 and tm_year
  // from 1900, hence the additions: a tm_mon of 2 is written as 03.
  const std::tm t = plotvue_clock();
  add(out, "# " + I("I2.2", t.tm_mday) + "-" + I("I2.2", t.tm_mon + 1) + "-" + I("I4.4", t.tm_year + 1900) + "  at " +
               I("I2.2", t.tm_hour) + ":" + I("I2.2", t.tm_min) + ":" + I("I2.2", t.tm_sec));
  add(out, "#");
  // Called before the next line is built because it can change pv.X_space, which that line writes.
  // Inside the expression the order of the two would not be fixed.
  const int kind = x_kind_for_save();
  add(out, "# X SPACE:         " + I("I3", pv.X_space) + I("I3", kind));
  add(out, "# MAIN LEGEND TEXT: " + fortio::trim(pv.legend_main.text));
  const std::string x_legend = fortio::trim(pv.legend_X.text);
  // A legend that starts with this text is replaced whole, so whatever follows the prefix is
  // dropped. \xB0 is the degree sign as a single Latin-1 byte.
  add(out, "# X LEGEND TEXT   : " + (x_legend.starts_with("2 Theta (deg.)") ? std::string("2q (\xB0)") : x_legend));
  add(out, "# Y LEGEND TEXT   : " + fortio::trim(pv.legend_Y.text));
  add(out, position_line("#      X LEGEND POSITION AND ROTATION:     ", pv.legend_X));
  add(out, position_line("#      Y LEGEND POSITION AND ROTATION:     ", pv.legend_Y));
  add(out, position_line("#   MAIN LEGEND POSITION AND ROTATION:     ", pv.legend_main));
  add(out, position_line("#      FILENAME POSITION AND ROTATION:     ", pv.legend_filename));
  add(out, "# XMIN XMAX:           " + window_values(true));
  add(out, "# YMIN YMAX:           " + window_values(false));
  // Limited to the shorter of the two bound tables and to no less than 0, so the number written
  // agrees with the region lines after it and the loop stays inside both arrays.
  const int regions = std::clamp(pv.nombre_de_regions_exclues, 0, std::min(pv.ALOW.size(), pv.AHIGH.size()));
  add(out, "# NUMBER OF EXCLUDED REGIONS: " + I("I3", regions));
  for (int i = 1; i <= regions; ++i)
    add(out, "#        EXCLUDED REGION " + I("I2", i) + ": " + F("F15.5", pv.ALOW(i)) + F("F15.5", pv.AHIGH(i)));
  add(out, "# X AND Y GRADUATIONS: " + graduation_values());
  add(out, "# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name): " + write_text_values());
  add(out, "# GRID (X and Y):          " + grid_values());
  add(out, "# FRAME FEATURES:          " + frame_values());
  add(out, std::string("# DRAW ERROR BARRS       :  ") + (pv.trace_sigma ? "Y" : "N"));
  add(out, "# MAIN TITLE COLOR       :  " + colour_text(pv.legend_main.color));
  add(out, "# X LEGEND COLOR         :  " + colour_text(pv.legend_X.color));
  add(out, "# Y LEGEND COLOR         :  " + colour_text(pv.legend_Y.color));
  add(out, "# X GRADUATIONS COLOR    :  " + colour_text(pv.grad_X.color));
  add(out, "# Y GRADUATIONS COLOR    :  " + colour_text(pv.grad_Y.color));
  add(out, "# BACKGROUND SCREEN COLOR:  " + colour_text(pv.back_screen_color));
  add(out, "# BACKGROUND TEXT COLOR  :  " + colour_text(pv.back_text_color));
  add(out, "# BACKGROUND PLOT COLOR  :  " + colour_text(pv.back_plot_color));
  add(out, "# PLOT FRAME COLOR       :  " + colour_text(pv.frame_color));
  std::vector<std::string> fonts;
  write_text_fonts("pgf", fonts);
  for (const auto& l : fonts) add(out, l);
  // This is the count of patterns held, while blocks follow just for the traced ones, so there can
  // be fewer blocks than the number says.
  add(out, "# NUMBER OF PATTERNS:       " + I("I6", pv.Npat));
  const int last = std::min(pv.Npat, pv.trace_pattern.size());
  for (int k = 1; k <= last; ++k) {
    // In reverse order three patterns give p = 3, 2, 1. The block keeps the pattern's real number
    // p, so the order of the blocks alone records the drawing order.
    const int p = pv.plot_in_positive_order ? k : last + 1 - k;
    if (pv.trace_pattern(p)) pattern_block(out, p);
  }
  add(out, "# END OF FILE");
  return out;
}

bool save_plot_file(const std::string& path, std::string_view text, bool tell) {
  // A failed write returns false at once and shows no message here, even when tell is set; the
  // message is for a file that was written.
  if (!pvu_safe_write::write_whole_file(path, text)) return false;
  std::string name, folder;
  macros::get_name_directory(path, name, folder);
  if (tell) pv.trash_box = realwin::message_box(name + " file has been created");
  return true;
}

}  // namespace pvu_plotfiles

void save_as_pgf(std::string_view name) {
  // The name matters just for this test. "last" goes to a fixed path with neither dialog nor
  // message, so it can run without the user; another name opens the dialog and is not used
  // further.
  const bool last = fortio::trim(name) == "last";
  std::string path;
  if (last) {
    path = last_pgf_path();
  } else {
    pvu_output::chosen_file file;
    if (!pvu_output::choose_plot_file("Select a file name to save the plot as Plotvue graphic file:",
                                      "Plotvue file (*.PGF)", "*.PGF", ".PGF", pv.scroll_name.pgf, file))
      return;
    // Replaces the name that choose_plot_file kept by the full path with its extension, so the
    // next save dialog starts from the file actually written.
    path = pv.scroll_name.pgf = file.path;
  }
  pvu_plotfiles::save_plot_file(path, pvu_plotfiles::pgf_text(), !last);
}
