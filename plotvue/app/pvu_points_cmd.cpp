/*
 * Runs the commands that pick, search, edit and export peak and background points, and subtracts a
 * background from the pattern on screen. points_command() sends each menu number to its action,
 * and nearly all state lives in the shared pv. For a subtraction, the points come from the
 * automatic search or from mouse clicks, interpolate_background_points() turns them into a curve
 * in pattern Npat, and data_moins_background() writes the difference to pattern Npat + 1. That
 * order matters, since each step reads what the one before it left in pv.
 */
#include "pvu_points_cmd.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <span>
#include <vector>

#include "fortio.h"
#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_box.h"
#include "pvu_calc.h"
#include "pvu_calc_cmd.h"
#include "pvu_cont.h"
#include "pvu_dialog.h"
#include "pvu_log.h"
#include "pvu_math.h"
#include "pvu_prf.h"
#include "pvu_search.h"
#include "realwin.h"

using plotvue_params::pv;

namespace {

void log(std::string_view line) {
  if (pv.log_file) write_log_file(line);
}

// The handle is zeroed even if the user has already closed the window, so later tests see that
// none is open.
void close_window(int& handle) {
  if (handle != 0 && realwin::window_exists(handle)) realwin::destroy_window(handle);
  handle = 0;
}

// Gives the search its links to the windows and menus as callbacks, so that pvu_search can report
// results without handling them itself.
pvu_search::search_ui search_windows() {
  pvu_search::search_ui ui;
  ui.background_window = write_background_window;
  ui.peaks_window = write_peaks_window;
  ui.peaks_window_line = [](const std::string& line) {
    // The window is made at the first line written, and again if the user closed it between two
    // lines.
    if (pv.peaks_window == 0 || !realwin::window_exists(pv.peaks_window))
      pv.peaks_window = realwin::create_window("Automatic peaks search results:", 0.6, 0.05, 0.4, 0.3,
                                               realwin::style_scroll_text, 0, realwin::load_icon("plotvue_icon"), {},
                                               drag_proc);
    realwin::write_scroll_line(pv.peaks_window, line.empty() ? std::string(" ") : line);
  };
  ui.close_peaks_window = [] { close_window(pv.peaks_window); };
  // The menu entry and the toolbar button of command 611 are disabled together, so neither can
  // start it alone.
  ui.disable_profile_fitting = [] {
    realwin::update_menu_item(menu_module::item(611), realwin::menu_grayed);
    realwin::update_toolbar_item(menu_module::powder_slot(611), realwin::toolbar_hidden);
  };
  return ui;
}

// A modal choice between two radio rows, OK and Cancel; choice keeps its value when no
// row is chosen.
void two_way_box(std::string_view title, const char* first, const char* second, int& choice) {
  std::array<realwin::dialog_item, 4> items;
  realwin::set_dialog_item(items[0], {.kind = realwin::item_radio, .label = first, .value = 1, .x = 10, .y = 10, .width = 200});
  realwin::set_dialog_item(items[1], {.kind = realwin::item_radio, .label = second, .value = 0, .x = 10, .y = 23, .width = 200});
  pvu_dialog::ok_cancel(items[2], items[3], 49);
  // Cleared first, so that the callers read every way out of the box except OK as a cancel.
  pv.click_on_ok = false;
  if (pvu_dialog::show(items, title, 220) != realwin::id_ok) return;
  pv.click_on_ok = true;
  // Rows count from 1 and 0 means none. The callers therefore get 1 for automatic background or
  // linear interpolation, and 2 for hand-picked points or spline.
  if (const int row = pvu_dialog::chosen_radio(items, 1, 2); row != 0) choice = row;
}

// The automatic background search without dialogs (615 after its threshold dialog, 616).
void automatic_background() {
  // auto_background_search also tells remove_background_contribution() that the points do not have
  // to be copied from a picked pattern.
  pv.background_search = pv.auto_background_search = true;
  automatic_search();
  if (pv.Npat == 2) dessin();
  realwin::update_menu_item(menu_module::item(410), realwin::menu_enabled);
  log("   . automatic background points selection");
}

}  // namespace

void automatic_search() { pvu_search::automatic_search(search_windows()); }

void background_type_box(int& choice) {
  two_way_box("Select your background selection:", "automatic background", "select background points", choice);
}

void interpolation_type_box(int& kind) {
  two_way_box("Select your interpolation type:", "Linear interpolation", "Spline interpolation", kind);
}

void background_points_selection() {
  // Static, so the last choice is still there at the next call.
  static int choice = 0;
  // Points already present are kept: a new selection starts only once BG_num is back to 0.
  if (pv.BG_num != 0) return;
  background_type_box(choice);
  if (!pv.click_on_ok) return;
  if (choice == 1) {
    pv.peak_search = false;
    // Still true from the first box. Without this reset, a cancelled threshold dialog would count
    // as accepted and start the search.
    pv.click_on_ok = false;
    dialog_box_background_threshold();
    if (pv.click_on_ok)
      automatic_background();
    else
      pv.background_search = pv.auto_background_search = false;
    return;
  }
  // The other picking modes and their counts are cleared before dessin(), so that only background
  // picking is active when the plot is redrawn.
  pv.select_points = pv.peakmod_calcul = pv.integration = false;
  pv.selected_points_number = 0;
  pv.peakmod_selected_point = 0;
  pv.create_Background = true;
  new_status();
  dessin();
  pv.peak_search = false;
  pv.background_search = true;
  pv.auto_background_search = false;
  log("   . background points selection");
}

void remove_background_contribution() {
  static int kind = 0;
  // With no points yet, the automatic search is tried first; the message below appears only if
  // that finds none either.
  if (pv.BG_num == 0) automatic_background();
  if (pv.BG_num == 0 || !pv.background_X.allocated()) {
    realwin::message_box(" You have to select background points before !");
    return;
  }
  if (!pv.auto_background_search) {
    // Points picked with the mouse: they are pattern Npat, in the order of the clicks.
    pv.click_on_background_point = false;
    // The smaller count keeps the copy inside the stored curve: BG_num = 12 with 10 points in the
    // pattern copies 10.
    const int n = std::min(pv.BG_num, pv.nombre_de_points(pv.Npat));
    // The copy is needed because the interpolated curve is later written over this same pattern
    // Npat, which would destroy the points while they are still being read.
    pv.background_X.allocate(n);
    pv.background_Y.allocate(n);
    for (int i = 1; i <= n; ++i) {
      pv.background_X(i) = pv.X(i, pv.Npat);
      pv.background_Y(i) = pv.Y(i, pv.Npat);
    }
    pv.BG_num = n;
    // The view goes back to the full data range, and picking ends before the result is shown.
    pv.zoom_Xmin = pv.Xmini;
    pv.zoom_Xmax = pv.Xmaxi;
    pv.zoom_Ymin = pv.Ymini;
    pv.zoom_Ymax = pv.Ymaxi;
    pv.zoom = false;
    pv.create_Background = false;
    general_status_bar();
  }
  interpolation_type_box(kind);
  // On cancel BG_num keeps its value, so the command can be run again on the same points.
  if (!pv.click_on_ok) return;
  // The interpolation must come first: it leaves in pattern Npat the background that
  // data_moins_background() subtracts.
  interpolate_background_points(kind);
  data_moins_background();
  dessin();
  modification_menus();
}

namespace {

// A curve computed from a pattern keeps its wavelength and X coefficients: the X scale
// conversions then need no dialog for it.
void inherit_x_constants(int from, int to) {
  // Both numbers are checked against each array on its own, so an array too short for either is
  // skipped and the others are still copied.
  for (auto* a : {&pv.longueur_d_onde, &pv.p1, &pv.p2})
    if (from >= 1 && from <= a->size() && to >= 1 && to <= a->size()) (*a)(to) = (*a)(from);
}

}  // namespace

// Computes the background at each X of the pattern on screen and writes it over pattern Npat. The
// points are read from background_X and background_Y only, and there must be at least one: front()
// and back() need a non-empty list. Kind 2 is the spline, any other value is linear.
void interpolate_background_points(int kind) {
  // Both rules read the points by increasing X: hand-picked ones come in click order.
  const int nb = pv.BG_num;
  // Sorts point numbers, not the points. The sort is stable, so points at the same X stay in click
  // order and the last click wins: (30, 5), (10, 2), (30, 7) becomes X = 10, 30 with Y = 2, 7.
  std::vector<int> order(static_cast<std::size_t>(nb));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(),
                   [](int a, int b) { return pv.background_X(a) < pv.background_X(b); });
  std::vector<float> bx, by;
  for (int k : order) {
    // Two points at one X: the later replaces the earlier (the spline needs distinct X).
    if (!bx.empty() && bx.back() == pv.background_X(k)) {
      by.back() = pv.background_Y(k);
      continue;
    }
    bx.push_back(pv.background_X(k));
    by.push_back(pv.background_Y(k));
  }
  const int m = static_cast<int>(bx.size());
  const int src = pv.num_file_on_screen, dst = pv.Npat;
  const int n = pv.nombre_de_points(src);
  std::vector<float> y2(static_cast<std::size_t>(m), 0.0f);
  // A spline needs two distinct points. With one, the linear branch is used and gives that point's
  // Y everywhere.
  const bool spline = kind == 2 && m >= 2;
  if (spline) math::derivee_seconde(bx.data(), by.data(), m, y2.data());
  for (int i = 1; i <= n; ++i) {
    const float x = pv.X(i, src);
    float y = 0;
    if (spline) {
      math::splint(bx.data(), by.data(), m, y2.data(), x, y);
    } else if (x <= bx.front()) {
      // Outside the points the linear background stays flat at the nearest end point instead of
      // following the slope.
      y = by.front();
    } else if (x > bx.back()) {
      y = by.back();
    } else {
      // Finds the point just left of x; the two tests above ensure that it has a right neighbour.
      // For X = 10, 20, 40 and x = 25, lower_bound gives index 2, so k = 1. With Y = 100 at 20 and
      // 60 at 40, y = 100 - 40 * 5 / 20 = 90.
      const auto k = static_cast<std::size_t>(std::lower_bound(bx.begin(), bx.end(), x) - bx.begin()) - 1;
      y = by[k] + (by[k + 1] - by[k]) * (x - bx[k]) / (bx[k + 1] - bx[k]);
    }
    // The curve takes the X values of the data, which lets data_moins_background() subtract point
    // by point with the same index.
    pv.X(i, dst) = x;
    pv.Y(i, dst) = y;
  }
  log(kind == 2 ? "   . background points determination by Spline interpolation "
                : "   . background points determination by linear interpolation ");
  pv.nombre_de_points(dst) = n;
  pv.trace_pattern(dst) = true;
  auto& s = pv.set_pattern(dst);
  s.color = 32768;
  s.type = 5;
  s.size = 0.0f;
  s.style = 1;
  // The plot draws the current styles while the difference is shown (sup = 1).
  pv.pattern(dst) = s;
  pv.data_file(dst).format = 1;
  pv.data_file(dst).title = kind == 2 ? "background (spline interpol.)" : "background (linear interpol.)";
  inherit_x_constants(src, dst);
  // The points are used up. Zero also lets background_points_selection() start a new selection.
  pv.BG_num = 0;
}

// Expects the background in pattern Npat on the same X values as the pattern on screen. Without a
// free slot it returns before changing anything, and the caller still redraws.
void data_moins_background() {
  if (!pvu_calc::computed_slot_free()) return;
  // The difference goes one place after Npat, and Npat itself is not raised here; only
  // nb_pattern_to_plot grows.
  const int src = pv.num_file_on_screen, bg = pv.Npat, p = pv.Npat + 1;
  const int n = pv.nombre_de_points(src);
  pv.sup = 1;
  pv.nb_pattern_to_plot += 1;
  for (int i = 1; i <= n; ++i) {
    pv.X(i, p) = pv.X(i, src);
    // Plain difference without a lower limit: data 120 over background 90 gives 30, and data 85
    // gives -5.
    pv.Y(i, p) = pv.Y(i, src) - pv.Y(i, bg);
  }
  pv.nombre_de_points(p) = n;
  pv.data_file(p).title = "data - background";
  inherit_x_constants(src, p);
  pv.data_file(p).format = 1;
  pv.trace_pattern(p) = true;
  auto& s = pv.set_pattern(p);
  s.color = 8388608;
  s.type = 5;
  s.size = 0.0f;
  s.style = 1;
  pv.pattern(p) = s;
  pv.sup_comment = "! data - background";
  log("   . data - background calculation");
}

namespace {

// 405, 407: a picking mode starts; dessin installs it.
void start_background_picking() {
  pv.select_points = pv.integration = pv.peakmod_calcul = false;
  // Saved before the count below is set to 0.
  save_selected_points();
  pv.selected_points_number = 0;
  pv.peakmod_selected_point = 0;
  pv.create_Background = true;
  new_status();
  dessin();
  pv.peak_search = pv.auto_peak_search = false;
  pv.background_search = true;
  pv.auto_background_search = false;
}

// The counterpart of start_background_picking(): the background points are saved before their
// count is cleared, and only select_points stays on among the picking modes.
void start_point_picking() {
  pv.create_Background = pv.integration = pv.peakmod_calcul = false;
  save_background_points();
  pv.BG_num = 0;
  pv.peakmod_selected_point = 0;
  pv.select_points = true;
  new_status();
  dessin();
  pv.peak_search = true;
  pv.auto_peak_search = pv.background_search = pv.auto_background_search = false;
}

// 410, 411: the add or remove mode for one redraw; its instruction goes into the first
// item of the picking layout of the status bar.
void edit_peaks(bool add) {
  pv.add_peaks = add;
  pv.remove_peaks = !add;
  // Called before the instruction is written, so that the layout it prepares does not replace that
  // text.
  new_status();
  auto& first = menu_module::status_bar[0];
  realwin::set_status_item(first, realwin::status_text, 0.5f,
                           add ? "Mouse: Left: select position & intensity  / Right: Valid & exit"
                               : "Mouse: Left: select peak to remove / Right: Valid & exit");
  // Only the items in use are passed on, not the whole array.
  realwin::set_status_bar(std::span(menu_module::status_bar.data(),
                                    static_cast<std::size_t>(menu_module::nb_status_in_status_bar)));
  pv.compteur = 0;
  dessin();
  pv.add_peaks = pv.remove_peaks = false;
}

// 412: the appended search or picking curve goes.
void cancel_point_display() {
  pv.compteur = 0;
  pv.sup = 0;
  pv.selected_points_number = 0;
  pv.select_points = false;
  pv.BG_num = 0;
  pv.create_Background = false;
  // With a single pattern there is no appended curve to remove: the picking state is cleared, but
  // the menus and the plot stay as they are.
  if (pv.Npat <= 1) return;
  // The curve is dropped by lowering the count; its values are not erased. Going from 2 patterns
  // to 1 also moves the screen number to 1, as it could still point to the dropped curve.
  pv.Npat -= 1;
  if (pv.Npat == 1) pv.num_file_on_screen = 1;
  pv.peak_search = pv.background_search = false;
  for (int id : {108, 410, 411, 412}) realwin::update_menu_item(menu_module::item(id), realwin::menu_grayed);
  dessin();
}

// Peaks from the search or points picked by hand will do: only when both counts are 0 is there
// nothing to save.
bool no_peaks() { return pv.npeak == 0 && pv.selected_points_number == 0; }

void warn(std::string_view text) { realwin::message_box(text, std::nullopt, realwin::mb_icon_warning); }

// 4091, 4092: the background points of the shown pattern go next to its data file.
void hand_over_background() {
  const int k = pv.num_file_on_screen;
  if (k < 1 || k > pv.data_file.size()) return;
  const std::string name = pv.data_file(k).name;
  const auto dot = name.rfind('.');
  // Without an extension no copy is made, and the export dialog still opens.
  if (dot == std::string::npos) return;
  // Cuts at the last dot: "scan.01.dat" gives "scan.01_background.xy".
  pv.scroll_name.background = name.substr(0, dot) + "_background.xy";
  pv.logical_trash = realwin::copy_file("background.xy", pv.scroll_name.background, true);
}

// 507, 509: the microstructure plot changes kind.
void microstructure_kind(bool to_whp) {
  if (to_whp)
    change_from_ass_to_whp();
  else
    change_from_whp_to_ass();
  // Set after the conversion. Exactly one of the two kinds is true afterwards, and the opening
  // commands use them to decide whether a new file may join the plot.
  pv.file_.MIC = true;
  pv.WHP_plot = to_whp;
  pv.ASS_plot = !to_whp;
  pv.sup = 0;
  dessin();
  modification_menus();
  log(to_whp ? " > Change from a ASS to a WHP plot" : " > Change from a WHP to a ASS plot");
}

}  // namespace

// True means that the command was handled here, including when a warning stopped it; false leaves
// it to the caller.
bool points_command(int command) {
  switch (command) {
    case 405:
      log("> Select background points");
      start_background_picking();
      return true;
    case 407:
      log("> Select points");
      start_point_picking();
      return true;
    case 410:
      log("> Add reflexions to the automatic peaks list:");
      edit_peaks(true);
      return true;
    case 411:
      log("> Remove reflexions from the automatic peaks list:");
      edit_peaks(false);
      return true;
    case 412:
      log("> Cancel display of peak/background points");
      cancel_point_display();
      return true;
    case 4091:
    case 4092:
      log(command == 4091 ? "> Save selected points for DIKHOT04" : "> Save selected points for TREOR");
      // The comma runs the warning first and then returns true, which leaves the case before any
      // file is copied.
      if (no_peaks()) return warn("!No selected peaks !"), true;
      hand_over_background();
      if (command == 4091)
        dialog_box_dikhot04();
      else
        dialog_box_treor();
      return true;
    case 4093:
      log("> Save selected points for ITO");
      if (no_peaks())
        warn("!No selected peaks !");
      else if (pv.npeak < 20 && pv.selected_points_number < 20)
        warn("!20 selected peaks are necessary to run ITO!");
      else
        dialog_box_ito();
      return true;
    case 4094:
      log("> Save selected points for McMaille (black box mode");
      if (no_peaks())
        warn("!No selected peaks !");
      else if (pv.X_space != 1)
        warn("! Data have to be displayed in 2theta!");
      else if (pv.npeak < 20 && pv.selected_points_number < 20)
        warn("!20 selected peaks are necessary to run McMaille!");
      else
        dialog_box_mcmaille();
      return true;
    case 4095:
      log("> Save selected points as SUPERCELL points");
      if (no_peaks())
        warn("!No selected points !");
      else
        save_as_supercell_file();
      return true;
    case 507: microstructure_kind(true); return true;
    case 509: microstructure_kind(false); return true;
    // Both kinds go through the same save function; the command number only changes the log line.
    case 508:
    case 510:
      save_as_mic_file();
      log(command == 508 ? " > Save data as a WHP file" : " > Save data as a ASS file");
      return true;
    case 615:
      log("> Background points selection:");
      background_points_selection();
      return true;
    case 616:
      log("> Remove background contribution:");
      remove_background_contribution();
      return true;
    default: return false;
  }
}
