// The plot of a sequential refinement's results file: one pattern per quantity (the
// global chi2, the agreement factors, cell volume and weight fraction of each phase, each
// refined parameter) with one point per refinement, the choice of curves and of the X
// axis, the plot.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "fortio.h"
#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_box.h"
#include "pvu_cont.h"
#include "pvu_dialog.h"
#include "pvu_ini.h"
#include "pvu_paths.h"
#include "pvu_series.h"
#include "pvu_seq.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::set_dialog_item;

namespace {

// The results file last read: the points keep both X values, so that the choice of the X
// axis can go either way.
pvu_seq::seq_results results;

// X of every point: the file order, or the external parameter.
void set_x_axis(bool file_order) {
  // Curve p-1 of results is pattern p; the smaller of the two counts keeps the loop inside both.
  const int n = std::min<int>(static_cast<int>(results.curves.size()), pv.Npat);
  for (int p = 1; p <= n; ++p) {
    const pvu_seq::seq_curve& c = results.curves[static_cast<std::size_t>(p - 1)];
    for (std::size_t i = 0; i < c.x.size() && static_cast<int>(i) < pv.nombre_de_points(p); ++i)
      pv.X(static_cast<int>(i) + 1, p) = file_order ? static_cast<float>(c.order[i]) : c.x[i];
  }
}

// Room for c curves of n points: the arrays grow (every loaded pattern is lost anyway).
void make_room(int curves, int points) {
  // The limits never shrink: with MaxCourbes 20, 30 curves give room for 35, and 10 curves leave
  // 20. The three texts are copied before the reallocation and put back after it, so they come
  // through whatever it resets.
  if (curves > pv.MaxCourbes || points > pv.MaxPoints) {
    const std::string seq = pv.file_type.SEQ, reduced = pv.fichier_reduit, legend = pv.legend_X.text;
    reallocate_arrays(std::max(pv.MaxCourbes, curves + 5), std::max(pv.MaxPoints, points), {.data_directory = true});
    pv.file_type.SEQ = seq;
    pv.fichier_reduit = reduced;
    pv.legend_X.text = legend;
  }
  // Tested after any growth, because the sigma arrays have to cover the limits as they now stand;
  // lecture_seq_file writes a sigma for each point.
  if (!pv.sigY.allocated() || pv.sigY.extent1() < pv.MaxPoints || pv.sigY.extent2() < pv.MaxCourbes)
    plotvue_params::allocate_sigma_arrays();
  for (bool& on : pv.sigma) on = false;
  for (bool& on : pv.raw_sigma) on = false;
}

// An exact comparison, so the caller trims the text first. A match means that the X legend still
// belongs to a diffraction pattern and would be wrong under a sequential plot.
bool is_pattern_legend(const std::string& text) {
  static const std::array<const char*, 6> legends = {"2 Theta (deg.)", "t.o.f. (microsec.)", "Energy (Kev)",
                                                     "sin Theta / lambda (\xC5-1)", "F2obs", "reflection number"};
  return std::ranges::any_of(legends, [&](const char* l) { return text == l; });
}

}  // namespace

// A cancelled file choice returns before anything is changed. Otherwise file_type.SEQ holds the
// full path that lecture_seq_file reads, and the name and folder are kept apart for the rest of
// the program.
void plot_seq() {
  std::string file;
  const std::array<realwin::file_filter, 1> filters = {{{"SEQ files (Cyclic PRAVON output)", "*.SEQ"}}};
  if (realwin::get_open_file_name(file, "Select cyclic PRAVON output file", pv.data_directory, filters) == 0) return;
  pv.file_type.SEQ = file;
  realwin::split_path(file, pv.fichier_reduit, pv.data_directory);
  lecture_seq_file();
}

// The file is read completely before the loaded patterns are touched: on an error the message is
// shown, results is emptied, Lecture_ok stays false and the patterns stay as they were.
void lecture_seq_file() {
  pv.Lecture_ok = false;
  const std::string path = pvu_paths::existing_file_any_case(fortio::trim(pv.file_type.SEQ));
  results = pvu_seq::read_seq_file(path.empty() ? fortio::trim(pv.file_type.SEQ) : path);
  if (!results.error.empty()) {
    pv.trash_box = realwin::message_box(results.error, "Plotvue:");
    results = {};
    return;
  }
  const int c = static_cast<int>(results.curves.size());
  // Must come before the fill below, which writes rows up to the length of each curve; it relies
  // on no curve being longer than results.refinements.
  make_room(c, results.refinements);

  // Every loaded pattern is replaced by the curves, plotted as a plain X, Y plot.
  pv.prof_fit_type = {};
  pv.file_ = {};
  pv.file_.SEQ = true;
  pv.sup = 0;
  pv.Npat = c;
  pv.zoom = pv.focus = false;
  // x, y and sigma of a curve are read with the same index, so they must have the same length. No
  // curve is marked for plotting yet: the ticks of the dialog start off and the user chooses.
  for (int p = 1; p <= c; ++p) {
    const pvu_seq::seq_curve& curve = results.curves[static_cast<std::size_t>(p - 1)];
    const int n = static_cast<int>(curve.y.size());
    for (int i = 1; i <= n; ++i) {
      pv.X(i, p) = curve.x[static_cast<std::size_t>(i - 1)];
      pv.Y(i, p) = curve.y[static_cast<std::size_t>(i - 1)];
      pv.sigY(i, p) = curve.sigma[static_cast<std::size_t>(i - 1)];
    }
    pv.nombre_de_points(p) = n;
    pv.data_file(p) = {.format = 0, .name = curve.name, .title = curve.name, .comment = {}};
    pv.trace_pattern(p) = false;
    // Curves 1 and 2 carry no error bars; those from the third on do.
    pv.sigma(p) = p > 2;
    pv.pattern(p).style = 0;
  }
  pv.Lecture_ok = true;

  // The starting choice of the axis; set_x_axis then overwrites the X values stored by the loop,
  // and results still has both kinds for a later change.
  pv.SEQ_file_order = pvu_seq::constant_x(results);
  set_x_axis(pv.SEQ_file_order);
  pv.trace_sigma = true;
  pv.modif_pattern_style = true;
  realwin::update_menu_item(menu_module::item(207), 0);

  // Four columns of 20 ticks are the most offered: 81 curves would need a fifth. Above 80 the
  // curves stay loaded, without a dialog or a plot.
  if (c > 80) return;
  pv.nb_item = c + 6;
  dialog_box_select_files_seq();
  // The dialog may have changed the axis choice, so X is written again from results; after Cancel
  // the flag is unchanged and the same values are written.
  set_x_axis(pv.SEQ_file_order);
  if (!pv.select_files) return;
  modification_menus();
  if (pv.nb_pattern_to_plot == 0) return;
  pv.legend_main.text.clear();
  // A legend such as "2 Theta (deg.)" left by an earlier pattern is replaced, while a text typed
  // by the user, "Temperature" for instance, stays.
  if (fortio::trim(pv.legend_X.text).empty() || is_pattern_legend(fortio::trim(pv.legend_X.text)))
    pv.legend_X.text = "PARVAL";
  if (pv.nb_pattern_to_plot == 1) pv.legend_Y.text = pv.data_file(pv.num_file_on_screen).title;
  dessin();
  modification_menus();
}

// Items 1 to n are the ticks, so item p is pattern p, and the six items after them are the two
// radios, the legend label and its field, OK and Cancel. The reading part below depends on this
// order.
void dialog_box_select_files_seq() {
  constexpr int per_column = 20;
  const int n = pv.Npat;
  // Rounded up: 45 curves give (45 + 19) / 20 = 3 columns; at least one column even without
  // curves.
  const int columns = std::max(1, (n + per_column - 1) / per_column);
  std::vector<realwin::dialog_item> items(static_cast<std::size_t>(n + 6));
  for (int j = 0; j < n; ++j)
    set_dialog_item(items[static_cast<std::size_t>(j)],
                    {.kind = realwin::item_tick, .label = pvu_box::pattern_label(j + 1),
                     .value = pv.trace_pattern(j + 1) ? 1 : 0, .x = 10 + 100 * (j / per_column),
                     .y = 11 + 11 * (j % per_column), .width = 100});
  // Just under the tallest column: 5 curves give 11 + 55 + 10 = 76, and from 20 curves on it stays
  // at 241.
  const int below = 11 + 11 * std::min(n, per_column) + 10;
  const auto at = [&](int k) -> realwin::dialog_item& { return items[static_cast<std::size_t>(n + k)]; };
  set_dialog_item(at(0), {.kind = realwin::item_radio, .label = " File order", .value = pv.SEQ_file_order ? 1 : 0,
                          .x = 10, .y = below, .width = 100});
  set_dialog_item(at(1), {.kind = realwin::item_radio, .label = " External parameter",
                          .value = pv.SEQ_file_order ? 0 : 1, .x = 10, .y = below + 11, .width = 100});
  set_dialog_item(at(2), {.kind = realwin::item_text, .label = " X legend:", .x = 10, .y = below + 25, .width = 50});
  set_dialog_item(at(3), {.kind = realwin::item_edit, .text = pv.legend_X.text, .x = 60, .y = below + 25, .width = 80});
  set_dialog_item(at(4), {.kind = realwin::item_ok, .label = "OK", .x = 10, .y = below + 42, .width = 50});
  set_dialog_item(at(5), {.kind = realwin::item_cancel, .label = "Cancel", .x = 70, .y = below + 42, .width = 50});
  const int result = pvu_dialog::show(items, "Select files to plot -", 150 * columns);
  // Cleared before the result is tested, so that after Cancel the caller finds select_files false
  // and nothing to plot.
  pv.nb_pattern_to_plot = 0;
  pv.select_files = false;
  if (result != realwin::id_ok) return;
  pv.select_files = true;
  int first = 0;
  for (int p = 1; p <= n; ++p) {
    pv.trace_pattern(p) = pvu_dialog::is_on(items, p);
    if (!pv.trace_pattern(p)) continue;
    ++pv.nb_pattern_to_plot;
    if (first == 0) first = p;
  }
  // The first ticked curve becomes the one on screen, and lecture_seq_file takes the Y legend from
  // it; with no tick the former number stays.
  if (first != 0) pv.num_file_on_screen = first;
  pv.legend_Y.text = pv.nb_pattern_to_plot == 1 ? pv.data_file(first).title : std::string();
  pv.SEQ_file_order = pvu_dialog::chosen_radio(items, n + 1, 2) == 1;
  pv.legend_X.text = fortio::trim(at(3).text);
  if (pvu_dialog::is_blank(pv.legend_X.text)) pv.legend_X.text = pv.SEQ_file_order ? "File order" : "External parameter";
}
