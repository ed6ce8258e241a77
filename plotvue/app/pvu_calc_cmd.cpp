// The Calculations commands and the calculators: the dialogs and result windows around
// the computations of pvu_calc.
#include "pvu_uxd_norm.h"
#include "pvu_calc_cmd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

#include "TSLB_reflct_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "macros.h"
#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_box.h"
#include "pvu_calc.h"
#include "pvu_cont.h"
#include "pvu_dialog.h"
#include "pvu_log.h"
#include "pvu_plot.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::set_dialog_item;
namespace calc = pvu_calc;

namespace {

// Does nothing unless logging is switched on, so callers need not test pv.log_file themselves.
void log(std::string_view line) {
  if (pv.log_file) write_log_file(fortio::trim(line));
}

constexpr int green = realwin::rgb(0, 255, 0), red = realwin::rgb(255, 0, 0), black = 0;

// Pattern numbers count from 1. The range test lets callers ask about a slot past the end of
// trace_pattern and get false.
bool plotted(int k) { return k >= 1 && k <= pv.trace_pattern.size() && pv.trace_pattern(k); }

std::string F(std::string_view descriptor, float x) { return fortio::edit(descriptor, x); }
std::string I(std::string_view descriptor, int i) { return fortio::edit(descriptor, i); }

// The text cut or padded to width columns.
std::string column(std::string_view text, std::size_t width) {
  std::string t(text.substr(0, std::min(text.size(), width)));
  t.resize(width, ' ');
  return t;
}

int icon() { return realwin::load_icon("plotvue_icon"); }

// The user may have closed the window already, so its existence is tested before it is destroyed.
// The handle always ends at 0, which the other functions here read as "no window".
void replace_window(int& handle) {
  if (handle != 0 && realwin::window_exists(handle)) realwin::destroy_window(handle);
  handle = 0;
}

// A scroll-text window of the tools, its drags handed to drag_proc.
int text_window(std::string_view title, double x, double y, double w, double h, bool courier = false) {
  const int font = courier ? realwin::select_font("courier", 8) : 0;
  return realwin::create_window(title, x, y, w, h, realwin::style_scroll_text, font, icon(), {}, drag_proc);
}

// A result shown as coloured lines of text in a small graphics window.
struct text_line {
  std::string text;
  int colour = black;
};
// Replaces the window held in handle, draws the lines from top to bottom and copies each one to
// the log file.
void result_window(int& handle, std::string_view title, double x, double y, double w, double h,
                   const std::vector<text_line>& lines) {
  replace_window(handle);
  handle = realwin::create_window(title, x, y, w, h, realwin::style_graphics, 0, icon());
  const int context = realwin::start_autopaint(handle);
  realwin::new_font(context, "courier", 9);
  // Up to 12 lines keep a fixed step of 0.9 / 12 = 0.075 of the height. Longer lists are squeezed:
  // 16 lines give 0.05625, so the last one starts at 0.05 + 15 * 0.05625 = 0.894 and stays inside
  // the window.
  const double step = 0.9 / static_cast<double>(std::max<std::size_t>(lines.size(), 12));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    realwin::write_text(context, lines[k].text, 0.02, 0.05 + step * static_cast<double>(k), lines[k].colour);
    log(lines[k].text.empty() ? std::string(" ") : lines[k].text);
  }
  realwin::end_autopaint(context);
}

// "show the computed curve": the redraw and the menu items of the computed pattern.
void show_computed() {
  dessin();
  realwin::update_menu_item(menu_module::item(108), 0);
  realwin::update_menu_item(menu_module::item(112), 0);
  // write_background_window returns at once while peak_search is set, so the flag has to be down
  // for background points to be listed.
  pv.peak_search = false;
  pv.background_search = true;
}

// The pattern the single-pattern tools work on is a loaded one.
bool shown_pattern() { return pv.num_file_on_screen >= 1 && pv.num_file_on_screen <= pv.Npat; }

// Condition for the derivative, smoothing and Fourier commands: exactly one pattern drawn, that
// pattern a loaded one, and sup_file set.
bool one_pattern_with_room() { return pv.nb_pattern_to_plot == 1 && pv.sup_file && shown_pattern(); }

// ---------------------------------------------------------------------- 601-606 --

void multiply_patterns() {
  log("> Multiply X and Y data by a given coefficient");
  // The computed curve, when there is one, sits just after the loaded patterns and is offered for
  // scaling too.
  const int last = pv.Npat + pv.sup;
  for (int pat = 1; pat <= last; ++pat) {
    if (!plotted(pat)) continue;
    enter_coef(pat);
    // enter_coef reports its answer through pv.click_on_ok. A Cancel ends the whole round, not
    // just this pattern; patterns scaled before it keep their new values.
    if (!pv.click_on_ok) break;
  }
  if (pv.click_on_ok) dessin();
}

// --------------------------------------------------------------------- centroids --

void draw_segment(int context, float x0, float y0, float x1, float y1) {
  // The end points come in data coordinates; frame_point turns them into the window coordinates
  // draw_line is given.
  const auto a = pvu_plot::frame_point(x0, y0), b = pvu_plot::frame_point(x1, y1);
  realwin::draw_line(context, b.x, b.y, a.x, a.y);
}

// ------------------------------------------------------------------- integration --

void start_integration() {
  log("> Integration calculation");
  // The other picking modes and their counters are cleared before integration is switched on, so
  // points picked for another tool are not counted here.
  pv.create_Background = pv.peakmod_calcul = pv.select_points = false;
  pv.selected_points_number = pv.peakmod_selected_point = pv.BG_num = 0;
  new_status();
  pv.integration = true;
  const std::string name =
      shown_pattern() ? calc::integration_file_name(pv.num_file_on_screen) : std::string("pvu_integration.int");
  // The result is kept in pv.ier because calcul_integration tests it later: lines are written to
  // the file only if it opened with 0.
  pv.ier = calc::open_integration_file(name);
  if (pv.ier == 0) log(calc::integration_header());
  dessin();
}

// ---------------------------------------------------------------------- linear fit --

bool fit_all_points_dialog_box() {
  static std::array<realwin::dialog_item, 3> items;
  set_dialog_item(items[0], {.kind = realwin::item_text, .label = " "});
  set_dialog_item(items[1], {.kind = realwin::item_yes, .label = "Yes"});
  set_dialog_item(items[2], {.kind = realwin::item_no, .label = "No"});
  // Anything but Yes counts as No, and linear_fit then opens the point by point selection.
  return pvu_dialog::show(items, "Fit all points ?", 120) == realwin::item_yes;
}

void fit_points_dialog_box() {
  const int c = pv.num_file_on_screen, n = pv.nombre_de_points(c);
  // All points start selected and only unticked ones are cleared after OK, so a Cancel leaves the
  // full set for the fit.
  for (int i = 1; i <= n; ++i) pv.fit_point(i) = true;
  std::vector<realwin::dialog_item> items(static_cast<std::size_t>(n) + 2);
  for (int i = 1; i <= n; ++i) {
    // Twenty ticks to a column. Point 45 gives (45 - 1) / 20 = column 2 and row 4, hence x = 225
    // and y = 61.
    const int col = (i - 1) / 20, row = (i - 1) % 20;
    set_dialog_item(items[static_cast<std::size_t>(i - 1)],
                    {.kind = realwin::item_tick, .label = I("I3", i) + ": " + fortio::trim(pv.hkl(i)), .value = 1,
                     .x = 5 + 110 * col, .y = 5 + 14 * row, .width = 105});
  }
  // The buttons take the two items after the n ticks and sit below the longest column: 7 points
  // put them at 5 + 98 + 5 = 108, and 20 or more at 290.
  pvu_dialog::ok_cancel(items[static_cast<std::size_t>(n)], items[static_cast<std::size_t>(n) + 1],
                        5 + 14 * std::min(n, 20) + 5);
  // The width is 120 for each column begun: 45 points give 64 / 20 = 3 columns and 360.
  if (pvu_dialog::show(items, "Select points for the linear fit", 120 * ((n + 19) / 20)) != realwin::id_ok) return;
  for (int i = 1; i <= n; ++i)
    if (!pvu_dialog::is_on(items, i)) pv.fit_point(i) = false;
}

void affichage_info_linear_fit(float intercept, float slope, float chi2) {
  // An open window is reused and written to again, so the results of successive fits stand one
  // below the other for comparison.
  if (pv.linear_fit_window == 0 || !realwin::window_exists(pv.linear_fit_window))
    pv.linear_fit_window = text_window("", 0.2, 0.0, 0.6, 0.3, true);
  const int w = pv.linear_fit_window;
  std::vector<std::string> lines = {" ",
                                    " Microstructural data: linear fit",
                                    " --------------------------------",
                                    " ",
                                    "    Data file: " + fortio::trim(pv.file_name),
                                    " ",
                                    "      y = a.x + b",
                                    " ",
                                    "      a = " + F("F10.5", slope),
                                    "      b = " + F("F10.5", intercept),
                                    " ",
                                    "   Chi2 = " + F("F10.6", chi2),
                                    " "};
  if (pv.ASS_plot) {
    lines.push_back("    Apparent size and apparent strains are calculated from the Halder-Wagner approximation:");
    lines.push_back("    beta_f_star**2 = beta_f_star/app_size + 0.25*(app_strain*d_star)**2");
    lines.push_back(" ");
    // With y = a.x + b, a slope of 5 gives a size of 1000 / 5 = 200.00. The eps test keeps a zero
    // or negative slope out of the division.
    lines.push_back(slope >= pv.eps ? " ===> Apparent size (A) = 1000./a   : " + F("F8.2", 1000.0f / slope)
                                    : std::string(" ===> Apparent size is not calculated: no size broadening"));
    // The intercept is tested before the square root, which has no real value for a negative one.
    // An intercept of 0.25 gives 2 * 0.5 = 1.00.
    lines.push_back(intercept >= pv.eps
                        ? " ===> Apparent strain   = 2.sqrt(b) : " + F("F8.2", 2.0f * std::sqrt(intercept)) + " E-04"
                        : std::string(" ===> Apparent strain   = 2.sqrt(b) : not calculated !"));
    lines.push_back(" ");
  }
  for (const auto& l : lines) realwin::write_scroll_line(w, l);
  realwin::set_foreground(w);
}

// ------------------------------------------------------------------ file summary --

std::string file_infos_title() {
  // Static because the last title is returned again when X_space lies outside 1 to 5.
  static std::string title = "Data file infos:";
  static constexpr const char* kinds[3][5] = {
      {"Constant wavelength data: plot in 2theta (deg.) space:", "Constant wavelength data: plot in Q(A-1) space",
       "Constant wavelength data: plot in d(A) space", "Constant wavelength data: plot in sinTheta/lambda (A-1) space",
       "Constant wavelength data: plot in 1/d (A-1) space"},
      {"Time of flight data: plot in t.o.f. (microsec.) space:", "Time of flight data: plot in Q(A-1) space",
       "Time of flight data: plot in d(A) space", "Time of flight data: plot in sinTheta/lambda (A-1) space",
       "Time of flight data: plot in 1/d (A-1) space"},
      {"Energy dispersive data: plot in energy (KeV) space:", "Energy dispersive data: plot in Q(A-1) space",
       "Energy dispersive data: plot in d(A) space", "Energy dispersive data: plot in sinTheta/lambda (A-1) space",
       "Energy dispersive data: plot in 1/d (A-1) space"}};
  if (pv.X_space >= 1 && pv.X_space <= 5) {
    // Rows of kinds follow this order: 2theta, time of flight, energy. With none of the flags set,
    // kind is -1 and the plain title is used instead of an index into the table.
    const int kind = pv.data_2theta ? 0 : pv.data_tof ? 1 : pv.data_energy ? 2 : -1;
    title = kind < 0 ? "Data file infos:" : kinds[kind][pv.X_space - 1];
  }
  return title;
}

std::string format_description(int format) {
  const auto& list = pv.file_.RIETVELD ? pv.prof_fit_file : pv.file_.MIC ? pv.MIC_file : pv.plotvue_data_file;
  // refinement outputs are numbered from 100, microstructure files from 200
  const int k = pv.file_.RIETVELD ? format - 99 : pv.file_.MIC ? format - 200 : format;
  // A number that falls outside the list gives an empty description, never an access past its
  // ends.
  return k >= 1 && k <= list.size() ? list(k).type : std::string();
}

// ------------------------------------------------------------------ list windows --

void list_window(int& handle, std::string_view title, bool replace, std::string_view header, int n,
                 const std::vector<const plotvue_params::farray<float>*>& columns) {
  // With replace set the old list is dropped first; without it, a new header and list are added
  // below what an open window already shows.
  if (replace) replace_window(handle);
  if (handle == 0 || !realwin::window_exists(handle)) handle = text_window(title, 0.6, 0.05, 0.4, 0.3);
  realwin::write_scroll_line(handle, " ");
  realwin::write_scroll_line(handle, header);
  for (int i = 1; i <= n; ++i) {
    std::string line = "  " + I("I3", i);
    // A column shorter than n is filled out with 0, so all rows keep the same number of fields.
    for (const auto* col : columns) line += "  " + F("F12.5", i <= col->size() ? (*col)(i) : 0.0f);
    realwin::write_scroll_line(handle, line);
  }
}

// ------------------------------------------------------------ molecular weight --

// The next line typed that is not blank; false when none comes.
bool next_answer(int w, std::string& line) {
  for (;;) {
    // A failed read has to end the loop here, otherwise a window that gives no more input would be
    // asked forever.
    if (!realwin::read_scroll_line(w, line)) return false;
    if (!fortio::trim(line).empty()) return true;
  }
}

// --------------------------------------------------------------- space groups --

const char* dashes = "     -----------------------------------------------";

}  // namespace

// =============================================================== the tools ==

void soustraction() {
  int a = 0, b = 0;
  // Finds the first two plotted patterns among the loaded ones: the first hit goes to a, the
  // second to b, and a filled b stops the search. With fewer than two, b stays 0 and no curve is
  // made.
  for (int k = 1; k <= pv.Npat && b == 0; ++k)
    if (plotted(k)) (a == 0 ? a : b) = k;
  // Cleared before the early returns, because command 602 shows a computed curve whenever sup is 1
  // after this call.
  pv.sup = 0;
  if (b == 0 || !calc::computed_slot_free()) return;
  const auto label = [](int p, int q) {
    std::string l = fortio::trim(pv.data_file(p).title);
    l += " - " + fortio::trim(pv.data_file(q).title);
    return l.substr(0, std::min<std::size_t>(l.size(), 64));
  };
  const std::string first = label(a, b), second = label(b, a);
  static std::array<realwin::dialog_item, 4> items;
  set_dialog_item(items[0], {.kind = realwin::item_radio, .label = first, .value = 1, .width = 300});
  set_dialog_item(items[1], {.kind = realwin::item_radio, .label = second, .value = 0, .width = 300});
  set_dialog_item(items[2], {.kind = realwin::item_ok, .label = "OK"});
  set_dialog_item(items[3], {.kind = realwin::item_cancel, .label = "Cancel"});
  if (pvu_dialog::show(items, "- Difference curve -", 320) != realwin::id_ok) return;
  // The two radio buttons are items 1 and 2, counted from 1. The second one asks for the opposite
  // difference, so the operands change places and the comment takes the matching label.
  if (pvu_dialog::chosen_radio(items, 1, 2) == 2) {
    std::swap(a, b);
    pv.sup_comment = "! " + fortio::trim(second);
  } else {
    pv.sup_comment = "! " + first;
  }
  const int k = calc::difference(a, b);
  // A result of 0 means that no difference was made; the user is warned and nothing is stored.
  if (k == 0)
    calc::warn_not_identical("Difference curve");
  else
    calc::store_computed(k, "difference_curve");
  log(std::string(10, ' ') + fortio::trim(pv.sup_comment));
}

void enter_coef(int p) {
  static std::array<realwin::dialog_item, 6> items;
  const std::string one = pvu_dialog::real_text(1.0f);
  set_dialog_item(items[0], {.kind = realwin::item_text, .label = "X multiplying coefficient:"});
  set_dialog_item(items[1], {.kind = realwin::item_edit, .text = one});
  set_dialog_item(items[2], {.kind = realwin::item_text, .label = "Y multiplying coefficient:"});
  set_dialog_item(items[3], {.kind = realwin::item_edit, .text = one});
  set_dialog_item(items[4], {.kind = realwin::item_ok, .label = "OK"});
  set_dialog_item(items[5], {.kind = realwin::item_cancel, .label = "Cancel"});
  const std::string title = I("I2", p) + "- " + fortio::trim(pv.data_file(p).title);
  // multiply_patterns has no other way to learn of a Cancel, so the flag is set on every call,
  // before any return.
  pv.click_on_ok = pvu_dialog::show(items, title, 200) == realwin::id_ok;
  if (!pv.click_on_ok) return;
  // Fields are numbered from 1, so 2 and 4 are the edit fields items[1] and items[3]. A blank one
  // counts as a factor of 1 and leaves that axis as it was.
  pvu_dialog::fill_blank_fields(items, {{2, "1."}, {4, "1."}});
  float cx = 1, cy = 1;
  if (!pvu_dialog::field_reader(items).real(2, cx).real(4, cy).ok()) return;
  // Zero and negative factors are both below eps and fall back to 1: entering -2 leaves the axis
  // unscaled.
  if (cx < pv.eps) cx = 1;
  if (cy < pv.eps) cy = 1;
  calc::multiply(p, cx, cy);
  log(std::string(10, ' ') + I("I3", p) + F("F8.4", cx) + F("F8.4", cy));
}

void calcul_derivative() { calc::derivative_curve(pv.num_file_on_screen); }

void calcul_smoothing() {
  dialog_box_enter_integer("iterations", pv.nb_iter);
  // Zero iterations or a Cancel makes no curve. calc_command reads click_on_ok again after the
  // call.
  if (pv.nb_iter == 0 || !pv.click_on_ok) return;
  calc::smoothed_curve(pv.num_file_on_screen, pv.nb_iter);
}

void calcul_fourier_filtering() {
  // Static so that the width survives from one call to the next.
  static int width = 0;
  dialog_box_enter_integer("points in window", width);
  if (width == 0 || !pv.click_on_ok) return;
  calc::fourier_filtered_curve(pv.num_file_on_screen, width);
}

void data_normalization() {
  static std::array<realwin::dialog_item, 4> items;
  float rate = 100;
  set_dialog_item(items[0], {.kind = realwin::item_text, .label = "Enter normalization rate: [100]:"});
  set_dialog_item(items[1], {.kind = realwin::item_edit, .text = pvu_dialog::real_text(rate)});
  set_dialog_item(items[2], {.kind = realwin::item_ok, .label = "OK"});
  set_dialog_item(items[3], {.kind = realwin::item_cancel, .label = "Cancel"});
  const bool ok = pvu_dialog::show(items, "Normalization", 200) == realwin::id_ok;
  // Lowered first and raised only after normalize has run, so an unreadable rate cannot trigger
  // the redraw in command 607.
  pv.click_on_ok = false;
  if (ok) {
    pvu_dialog::fill_blank_fields(items, {{2, "1."}});
    if (!pvu_dialog::field_reader(items).real(2, rate).ok()) return;
    // A rate of 0 or below falls back to 100, since a scale of 0 would flatten the data.
    if (rate < pv.eps) rate = 100;
    calc::normalize(rate);
    log(std::string(10, ' ') + " ===> normalization_rate: " + F("F10.4", rate));
    pv.click_on_ok = true;
  }
  // Runs after a Cancel as well as after OK. The user's Y zoom limits are taken from the fresh
  // extrema and must therefore come after them.
  pvu_plot::calcul_extrema();
  pv.user_zoom_ymin = pv.zoom_Ymin;
  pv.user_zoom_ymax = pv.zoom_Ymax;
}

void change_wave_length() {
  const int p = pv.num_file_on_screen;
  // Each early return below leaves the flag false, so command 511 does not redraw when nothing has
  // changed.
  pv.click_on_ok = false;
  if (p < 1 || p > pv.Npat) return;
  if (!pv.data_2theta || pv.X_space != 1) {
    // the angles of another wavelength exist only for 2theta data shown in 2theta
    pv.trash_box = realwin::message_box("! Data have to be displayed in 2theta!", "Change wavelength",
                                        realwin::mb_icon_warning);
    return;
  }
  // A wavelength below 0.1 is treated as not set. It is asked for first, because the conversion
  // needs the old value as well as the new one.
  if (pv.longueur_d_onde(p) < 0.1f) {
    select_longueurdonde(p);
    if (!pv.click_on_ok) return;
  }
  const int j = pv.Npat + 1;
  if (!calc::computed_slot_free()) return;
  // The new wavelength is entered in the slot of the coming pattern while Npat still has its old
  // value. A Cancel thus leaves the pattern count and the computed curve flag untouched.
  select_longueurdonde(j);
  if (!pv.click_on_ok) return;
  // The slot after the last loaded pattern now belongs to a loaded one, so it can no longer count
  // as a computed curve.
  pv.sup = 0;
  pv.Npat = j;
  const float old_wl = pv.longueur_d_onde(p), new_wl = pv.longueur_d_onde(j);
  const std::string file = calc::nwl_file_name(pv.data_file(p).name);
  calc::change_wavelength(p, j, old_wl, new_wl, file);
  // the new pattern is a loaded one: named by its file, drawn at once, without sigma
  pv.data_file(j).name = file;
  pv.data_file(j).comment.clear();
  // sigma may be shorter than the list of patterns, hence the bound.
  if (j <= pv.sigma.size()) pv.sigma(j) = false;
  pv.trace_pattern(j) = true;
  pv.pattern(j) = pv.set_pattern(j);
  // Counted afresh rather than raised by one, so the total matches the trace flags whatever slot j
  // held before.
  pv.nb_pattern_to_plot = 0;
  for (int k = 1; k <= pv.Npat; ++k) pv.nb_pattern_to_plot += plotted(k) ? 1 : 0;
  // A computed curve needs one more slot after the new pattern. With a MaxCourbes of 20, Npat = 19
  // still leaves room and Npat = 20 does not.
  pv.sup_file = pv.Npat + 1 <= pv.MaxCourbes;
}

void calcul_centroide(int context) {
  const int p = pv.num_file_on_screen;
  if (!shown_pattern()) return;
  // the analysis window: the data values at the frame edges
  const calc::centroid_result r =
      calc::centroid(p, pvu_plot::core.x_axis_min, pvu_plot::core.x_axis_max, pv.X_space == 3);
  std::vector<text_line> lines;
  // When the centroid could not be calculated nothing is drawn on the plot, and the window gives
  // the reason instead of numbers.
  if (!r.ok) {
    lines = {{""}, {"=> CENTROID:", red}, {"   . not calculated: the plot window needs three points", black},
             {"     and a net intensity above the background", black}};
  } else {
    // Pen colours match the headings in the result window: green for the maximum, red for the
    // centroid.
    realwin::new_pen(context, green);
    draw_segment(context, r.xmax, r.bgmax, r.xmax, r.ymax);
    realwin::new_pen(context, red);
    // The background line runs straight between the two ends of the analysis window.
    draw_segment(context, pv.X(r.i1, p), r.bl, pv.X(r.i2, p), r.br);
    const float base = r.background(r.xc);
    draw_segment(context, r.xc, base, r.xc, base + r.ic);
    // The width is drawn at half the centroid height, centred on it: a position of 30 with a FWHM
    // of 0.2 gives a bar from 29.9 to 30.1.
    draw_segment(context, r.xc - 0.5f * r.fwhm, base + 0.5f * r.ic, r.xc + 0.5f * r.fwhm, base + 0.5f * r.ic);
    lines = {{""},
             {"=> CENTROID:", red},
             {"   . position             = " + F("F10.4", r.xc)},
             {"   . intensity            = " + F("F10.0", r.ic)},
             {"   . integrated intensity = " + F("F10.0", r.iint)},
             {"   . estimated FWHM       = " + F("F10.4", r.fwhm)},
             {""},
             {"=> MAX. INTENSITY:", green},
             {"   . position   = " + F("F10.4", r.xmax)},
             {"   . intensity  = " + F("F10.0", r.ymax)},
             {"   . background = " + F("F10.0", r.bgmax)},
             {"   . Int. - BG  = " + F("F10.0", r.ymax - r.bgmax)}};
  }
  result_window(pv.centroide_window, pv.data_file(p).name, 0.5, 0.0, 0.5, 0.3, lines);
}

// i1 and i2 are the point numbers of the two limits in the shown pattern, in the order they were
// picked. The picks themselves are the first two points of slot Npat + 1, which is why that slot
// must exist and hold at least two.
void calcul_integration(int& i1, int& i2) {
  const int p = pv.num_file_on_screen, s = pv.Npat + 1;
  if (!shown_pattern() || s > pv.nombre_de_points.size() || pv.nombre_de_points(s) < 2) return;
  // Both limits are checked against the pattern's own point count before they are used as indices
  // into it.
  if (i1 < 1 || i2 < 1 || i1 > pv.nombre_de_points(p) || i2 > pv.nombre_de_points(p)) return;
  float l1 = pv.Y(1, s), l2 = pv.Y(2, s);
  if (i1 == i2) {
    pv.trash_box = realwin::message_box("! The two limits of the integration must differ !", "Integration",
                                        realwin::mb_icon_warning);
    return;
  }
  // Noted before calc::integrate is called, because the code after it counts on i1 being the lower
  // limit.
  const bool swapped = i1 > i2;
  const calc::integration_result r = calc::integrate(p, i1, i2, l1, l2, pv.file_.PEAKMOD);
  if (swapped) {  // the picks follow, so that the filled region closes at its own limits
    std::swap(pv.X(1, s), pv.X(2, s));
    std::swap(pv.Y(1, s), pv.Y(2, s));
  }
  // Both limits belong to the region, hence the + 1: from point 80 to point 120 there are 41
  // points.
  pvu_plot::filled_polygone(p, i2 - i1 + 1, i1, i2);
  std::vector<text_line> lines = {{""},
                                  {" INTEGRATION:", red},
                                  {" "},
                                  {"   . low limit            = " + F("F12.4", r.low)},
                                  {"   . up limit             = " + F("F12.4", r.high)},
                                  {"   . left background      = " + F("F12.4", pv.Y(i1, p))},
                                  {"   . right background     = " + F("F12.4", pv.Y(i2, p))},
                                  {"   . integrated intensity = " + F("F12.2", r.iint)}};
  // The error line appears only for results that carry one, so the window has one line fewer
  // otherwise.
  if (r.with_error) lines.push_back({"                        +/-" + F("F12.2", r.err)});
  lines.insert(lines.end(), {{"   . positive part        = " + F("F12.2", r.ipos)},
                             {"   . negative part        = " + F("F12.2", r.ineg)},
                             {""},
                             {"   . Centroid position    = " + F("F12.2", r.xc)},
                             {""},
                             {"   . Max. of intensity    = " + F("F12.2", r.ymax)},
                             {""},
                             {"   . Estimated integral breath = " + F("F8.4", r.breadth)}});
  result_window(pv.integration_window, pv.data_file(p).name, 0.6, 0.05, 0.35, 0.3, lines);
  // pv.ier is still the result of opening the file in start_integration; the window is shown even
  // when there is no file to write to.
  if (pv.ier == 0) calc::write_integration_line(r, pv.Y(i1, p), pv.Y(i2, p));
}

void end_integration() {
  calc::close_integration_file();
  replace_window(pv.integration_window);
}

void linear_fit() {
  if (!shown_pattern()) return;
  const int c = pv.num_file_on_screen, n = pv.nombre_de_points(c);
  // The fitted line goes into the slot for computed curves, so that slot must be free before the
  // user is asked anything.
  if (n < 1 || !calc::computed_slot_free()) return;
  if (fit_all_points_dialog_box()) {
    for (int i = 1; i <= n; ++i) pv.fit_point(i) = true;
  } else {
    fit_points_dialog_box();
  }
  // Taking n values from the address of point 1 relies on the points of one pattern lying next to
  // each other in memory.
  std::vector<float> x(&pv.X(1, c), &pv.X(1, c) + n), y(&pv.Y(1, c), &pv.Y(1, c) + n), sig(static_cast<std::size_t>(n), 0.0f);
  float a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0;
  calc::line_fit(x.data(), y.data(), sig.data(), n, 0, a, b, siga, sigb, chi2);
  // Here a is the intercept and b the slope, while the window prints y = a.x + b. The two letters
  // change places on the way, so mind the argument order.
  affichage_info_linear_fit(a, b, chi2);
  const int s = pv.Npat + 1;
  // The line is evaluated at all n abscissas, including points that were unticked in the
  // selection.
  for (int i = 1; i <= n; ++i) {
    pv.X(i, s) = pv.X(i, c);
    pv.Y(i, s) = a + b * pv.X(i, c);
  }
  // one point more: the line carried to the axis
  if (n + 1 <= pv.X.extent1()) {
    pv.X(n + 1, s) = 0;
    pv.Y(n + 1, s) = a;
  }
  calc::store_computed(std::min(n + 1, pv.X.extent1()), "linear fit");
  // The style comes after the curve is stored. It takes its type from preset pattern 4 and its pen
  // width from the data the line was fitted to.
  pv.pattern(s) = {255, pv.set_pattern(4).type, 0.0f, 1, pv.pattern(c).pen_width};
  pv.plot_linear_fit = true;
  pv.pattern(c) = pv.MIC_pattern(c);
  // The range takes in slot Npat + 1, so the fitted line is covered along with the loaded
  // patterns. It must be set before trace_des_points runs.
  pv.first_file = 1;
  pv.last_file = pv.Npat + 1;
  const int context = realwin::restart_autopaint(pvu_plot::plot_window());
  pvu_plot::trace_des_points(context);
  realwin::end_autopaint(context);
}

// =========================================================== result windows ==

void display_file_infos() {
  replace_window(pv.file_infos_window);
  // The fixed width font keeps the values below their headings; the padding in the header and the
  // widths given to column() depend on it.
  const int w = pv.file_infos_window = text_window(file_infos_title(), 0.1, 0.0, 0.8, 0.15, true);
  realwin::write_scroll_line(w, std::string(6, ' ') + "File_name" + std::string(5, ' ') + "data_format" +
                                    std::string(13, ' ') + "points" + std::string(11, ' ') + "Ymin" +
                                    std::string(13, ' ') + "Ymax" + std::string(13, ' ') + "Xmin" +
                                    std::string(13, ' ') + "Xmax");
  realwin::write_scroll_line(w, "   ");
  for (int k = 1; k <= pv.Npat; ++k) {
    // Titles are cut or padded to 12 columns and format names to 22, so a long name cannot push
    // the numbers out of line.
    std::string line = " " + I("I3", k) + "  " + column(pv.data_file(k).title, 12) + "  " +
                       column(format_description(pv.data_file(k).format), 22) + "  " + I("I6", pv.nombre_de_points(k));
    for (float v : {pv.Ymin(k), pv.Ymax(k), pv.Xmin(k), pv.Xmax(k)}) line += "  " + F("F15.5", v);
    realwin::write_scroll_line(w, line);
  }
  realwin::set_foreground(w);
}

void write_background_window(int n) {
  // While a peak search is on, neither the window nor BG_num is changed.
  if (pv.peak_search) return;
  // The n points are the complete set, so the former window is replaced instead of being added to.
  list_window(pv.background_window, "Background points:", true, "!         background_position   background_value", n,
              {&pv.background_X, &pv.background_Y});
  pv.BG_num = n;
}

void write_peaks_window(int n) {
  // Shares pv.peaks_window with write_selected_points_window. Whichever opens the window gives it
  // its title, and later lists of either kind are added below.
  list_window(pv.peaks_window, "Automatic peaks search results:", false,
              "! peak    peak_position   peak_intensity   background", n,
              {&pv.position_pic, &pv.intensite_pic, &pv.background_pic});
}

void write_selected_points_window(int n) {
  list_window(pv.peaks_window, "Points selection:", false, "! peak    peak_position   peak_intensity", n,
              {&pv.select_point_X, &pv.select_point_Y});
}

// ============================================================== calculators ==

void molecular_weight() {
  std::string formula;
  // Called before the dialogue starts, since the symbol and weight tables are searched further
  // down.
  atomic_data::definition_data();
  replace_window(pv.mw_window);
  const int w = pv.mw_window = realwin::create_window("Molecular weight calculation: ", 0.25, 0.01, 0.5, 0.4,
                                                      realwin::style_scroll_text, 0, icon());
  const auto say = [w](std::string_view line) { realwin::write_scroll_line(w, line); };
  // Every way out goes through this, so no return leaves the window open or a stale handle in
  // pv.mw_window.
  const auto close = [] { replace_window(pv.mw_window); };
  say(dashes);
  say("            Molecular weight calculation");
  say(dashes);
  say("");
  say("   >> Enter number of different atoms in the molecule (max=10):");
  std::string line;
  // A blank line leaves the calculator here, whereas next_answer below skips blank lines and waits
  // for a real one.
  if (!realwin::read_scroll_line(w, line) || fortio::trim(line).empty()) return close();
  int count = 0;
  if (fortio::read_list_str(line, count).error() || count < 1 || count > 10) return close();
  struct element {
    std::string label;
    float atoms = 0;
    int index = 0;
  };
  std::vector<element> elements;
  for (int k = 1; k <= count; ++k) {
    element e;
    say("");
    say("  > Enter atome label:");
    if (!next_answer(w, line)) return close();
    std::string label(4, ' ');
    (void)fortio::read_list_str(line, label);
    // The label is cut to four characters and put in capitals; its second letter is lowered again
    // only after the search.
    e.label = macros::u_case(fortio::trim(label.substr(0, 4)));
    // Asks again until the number is above 0. Unreadable text is turned into 0 and so repeats the
    // question, and the totals can later be divided by.
    do {
      say("");
      say("   > Number of atoms (integer value):");
      if (!next_answer(w, line)) return close();
      e.atoms = 0;
      if (fortio::read_list_str(line, e.atoms).error()) e.atoms = 0;
    } while (!(e.atoms > 0));
    // Table positions count from 1, which leaves 0 to mean "not found". Empty entries are skipped
    // so that an empty label cannot match one.
    for (int j = 1; j <= 201 && e.index == 0; ++j)
      if (!atomic_data::atom_symbol[static_cast<std::size_t>(j - 1)].empty() &&
          fortio::equal(atomic_data::atom_symbol[static_cast<std::size_t>(j - 1)], e.label))
        e.index = j;
    if (e.index == 0) {
      say("");
      say(" >>> incorrect atomic symbol !!");
      say(" Enter [CR] to continue");
      realwin::read_scroll_line(w, line);
      return close();
    }
    // Turns FE into Fe for the formula and the table. The cast matters because tolower is
    // undefined for negative character values.
    if (e.label.size() == 2) e.label[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(e.label[1])));
    // Each step trims the blank left by the one before. For two H and one O the text grows as "H2
    // ", "H2O", "H2O1 ": the blank added for a one-letter symbol is gone before the number
    // follows.
    formula = fortio::trim(formula) + atomic_data::atom_symbol[static_cast<std::size_t>(e.index - 1)][0];
    formula = fortio::trim(formula) + (e.label.size() >= 2 ? e.label[1] : ' ');
    // Rounded for the formula only; the weight below uses the number as entered, so 1.5 atoms
    // count as 1.5 there.
    const long n = std::lround(e.atoms);
    formula = fortio::trim(formula) + (n < 1000 ? std::to_string(n) : std::string()) + " ";
    elements.push_back(e);
  }
  float weight = 0, atoms = 0;
  // The totals need a pass of their own, because each row of the table below shows a share of
  // them.
  for (const auto& e : elements) {
    weight += e.atoms * atomic_data::atom_weight[static_cast<std::size_t>(e.index - 1)];
    atoms += e.atoms;
  }
  say("");
  say("");
  say("    Atom   Atomic weight   Stoechiometry        % atomic        % weight");
  say("");
  // For water, weights of 1.008 and 15.999 add up to 18.015, so hydrogen shows 2 * 100 / 3 = 66.67
  // atomic % and 2.016 * 100 / 18.015 = 11.19 weight %.
  for (const auto& e : elements) {
    const float aw = atomic_data::atom_weight[static_cast<std::size_t>(e.index - 1)];
    say(fortio::adjustr(column(e.label, 8)) + std::string(10, ' ') + F("F8.4", aw) + std::string(8, ' ') +
        F("F6.2", e.atoms) + std::string(10, ' ') + F("F6.2", e.atoms * 100.0f / atoms) + std::string(10, ' ') +
        F("F6.2", e.atoms * aw * 100.0f / weight));
  }
  formula = fortio::trim(formula);
  say("");
  // Padding to 22 columns lines the formula up on the right with the F22.2 weight below it: "H2O1"
  // gets 18 blanks. The max keeps a longer formula from asking for a negative count.
  say(" >> Molecular formula   :  " + std::string(static_cast<std::size_t>(std::max(0, 22 - static_cast<int>(formula.size()))), ' ') +
      formula);
  say(" >> Molecular weight (g):  " + F("F22.2", weight));
  say("");
  say("   Press [CR] to exit");
  // Waits for a line so that the results stay readable; the window is closed right after.
  realwin::read_scroll_line(w, line);
  close();
}

void get_unit_cell_parameters(int& ok) {
  namespace sc = supercell_module;
  // Stays 0 on every early return and becomes 1 only after all six values have been read and
  // accepted.
  ok = 0;
  // An angle below 0.1 is taken as not set and offered as 90, the right angle of the commonest
  // cells.
  for (float* angle : {&sc::alpha, &sc::beta, &sc::gamma})
    if (*angle < 0.1f) *angle = 90;
  static std::array<realwin::dialog_item, 14> items;
  const char* labels[] = {"a (A):", "b (A):", "c (A):", "alpha (deg):", "beta (deg) :", "gamma (deg):"};
  // Must keep the order of labels: entry k serves both the text and the edit field of its row.
  float* values[] = {&sc::a, &sc::b, &sc::c, &sc::alpha, &sc::beta, &sc::gamma};
  for (int k = 0; k < 6; ++k) {
    set_dialog_item(items[static_cast<std::size_t>(2 * k)], {.kind = realwin::item_text, .label = labels[k]});
    set_dialog_item(items[static_cast<std::size_t>(2 * k + 1)],
                    {.kind = realwin::item_edit, .text = pvu_dialog::real_text(*values[k], 32)});
  }
  set_dialog_item(items[12], {.kind = realwin::item_ok, .label = "OK"});
  set_dialog_item(items[13], {.kind = realwin::item_cancel, .label = "Cancel"});
  const bool confirmed = pvu_dialog::show(items, "Enter unit cell parameters:", 200) == realwin::id_ok;
  for (int k = 0; k < 6; ++k)
    if (pvu_dialog::is_blank(items[static_cast<std::size_t>(2 * k + 1)].text)) return;
  if (!confirmed) return;
  for (int k = 0; k < 6; ++k) {
    float v = 0;
    // Row k has its edit field at items[2 * k + 1], which is field 2 * k + 2 when counted from 1.
    // Lengths and angles must both be at least eps, so zero and negative entries are refused.
    if (!pvu_dialog::field_reader(items).real(2 * k + 2, v).ok() || v < pv.eps) return;
    *values[k] = v;
  }
  ok = 1;
}

void volume_calculation(float& v) {
  namespace sc = supercell_module;
  // Works on the shared cell in supercell_module, so get_unit_cell_parameters must have succeeded
  // first, as uc_volume makes sure.
  v = calc::cell_volume(sc::a, sc::b, sc::c, sc::alpha, sc::beta, sc::gamma);
}

void uc_volume() {
  namespace sc = supercell_module;
  int ok = 0;
  get_unit_cell_parameters(ok);
  if (ok != 1) return;
  float v = 0;
  volume_calculation(v);
  const std::string b15(15, ' ');
  std::string text = std::string(25, ' ') + "--------- Unit cell volume calculation ---------------\n\n";
  text += b15 + "     a (A) = " + F("F12.5", sc::a) + b15 + "alpha (deg) = " + F("F12.3", sc::alpha) + "\n";
  text += b15 + "     b (A) = " + F("F12.5", sc::b) + b15 + "beta  (deg) = " + F("F12.3", sc::beta) + "\n";
  text += b15 + "     c (A) = " + F("F12.5", sc::c) + b15 + "gamma (deg) = " + F("F12.3", sc::gamma) + "\n\n";
  // A negative volume stands for angles that cannot close a cell. With 30, 30 and 90 degrees the
  // usual term 1 - 0.75 - 0.75 = -0.5 under the square root has no real root.
  text += std::string(30, ' ') + "           >>>> VOLUME (A3) = " +
          (v < 0 ? std::string("! these angles make no cell !") : F("F15.3", v));
  pv.trash_box = realwin::message_box(text, "");
}

void get_spg_info() {
  replace_window(pv.sg_infos_window);
  const int w = pv.sg_infos_window = text_window("Space group infos (sg.out):", 0.05, 0.05, 0.5, 0.4);
  const auto say = [w](std::string_view line) { realwin::write_scroll_line(w, line); };
  say(dashes);
  say("            Space group program");
  say("       (groups built by the suite's crystallographic library)");
  say(dashes);
  say("");
  static crystallographic_symmetry::spacegroup_type group;
  for (;;) {
    say("");
    say("   > Please enter space group (H-M, Hall, number): [exit=CR]");
    std::string line;
    // A blank line or a failed read ends the loop and leads to the clean-up below.
    if (!realwin::read_scroll_line(w, line) || fortio::trim(line).empty()) break;
    const std::string symbol = line.substr(0, std::min<std::size_t>(line.size(), 20));
    // The error flag and the group are both reset for each symbol, since group is static and an
    // earlier failure or result would otherwise carry over.
    crystallographic_symmetry::init_err_symm();
    group = {};
    crystallographic_symmetry::set_spacegroup(symbol, group);
    if (crystallographic_symmetry::err_symm) {
      // the library's reason, instead of a listing of the record it left
      say("");
      say("   !! " + fortio::trim(crystallographic_symmetry::err_symm_mess));
      continue;
    }
    // The listing is written and closed before the window that shows the file is created, and the
    // former output window is replaced so that only one listing is open.
    write_space_group_listing(group, "sg.out");
    replace_window(pv.sg_infos_output_window);
    pv.sg_infos_output_window = realwin::create_window("Space group infos (sg.out):", 0.45, 0.05, 0.5, 0.8,
                                                       realwin::style_scroll_text, realwin::select_font("courier", 8),
                                                       icon(), "sg.out", drag_proc);
  }
  // Both windows are closed before the file behind the listing is deleted.
  replace_window(pv.sg_infos_window);
  replace_window(pv.sg_infos_output_window);
  std::error_code ec;
  // The error code form does not throw, which matters when no group was listed and there is no
  // file to remove.
  std::filesystem::remove("sg.out", ec);
}

void write_space_group_listing(const crystallographic_symmetry::spacegroup_type& group, const std::string& file) {
  // Both library calls write to the same unit, so the extinctions follow the group's description
  // in one file. Opening with replace drops the listing of the previous group.
  const int unit = fortio::find_free_unit(10, 99);
  fortio::open(unit, file, fortio::file_status::replace);
  crystallographic_symmetry::write_spacegroup(group, unit, true);
  reflections_utilities::search_extinctions(group, unit);
  fortio::close(unit);
}

// ================================================================ commands ==

bool calc_command(int command) {
  switch (command) {
    case 511:
      // Raised only for the length of this call and lowered again whether or not a pattern was
      // added.
      pv.change_wl = true;
      change_wave_length();
      pv.change_wl = false;
      if (pv.click_on_ok) dessin();
      return true;
    case 601:
      log("> Add Y data");
      if (!pv.sup_file) return true;
      calc::addition();
      // pv.sup is how the calculation reports a finished curve; at any other value the plot is
      // left alone.
      if (pv.sup == 1) show_computed();
      return true;
    case 602:
      log("> Plot difference curve");
      if (!pv.sup_file) return true;
      if (pv.nb_pattern_to_plot == 2) soustraction();
      if (pv.sup == 1) show_computed();
      return true;
    case 603:
      log("> Plot averaged curve");
      if (!pv.sup_file) return true;
      calc::moyenne();
      if (pv.sup == 1) show_computed();
      return true;
    case 604: multiply_patterns(); return true;
    case 605:
    case 6061:
    case 6062: {
      log(command == 605 ? "> Plot derivatived curve" : command == 6061 ? "> Plot smoothed curve" : "> Plot Fourier filtered curve");
      if (!one_pattern_with_room()) return true;
      if (command == 605) calcul_derivative();
      else if (command == 6061) calcul_smoothing();
      else calcul_fourier_filtering();
      // The derivative asks no question, so click_on_ok would hold the answer of some earlier
      // dialog and is not looked at for 605.
      if (command != 605 && !pv.click_on_ok) return true;
      if (pv.sup == 1) {
        // The curve's trace flag must be on before show_computed redraws the plot.
        pv.trace_pattern(pv.Npat + pv.sup) = true;
        show_computed();
      }
      return true;
    }
    case 607:
      log("> Normalization of data");
      data_normalization();
      if (pv.click_on_ok) dessin();
      return true;
    case 608:
      log("> Constant time normalisation (UXD)");
      constant_time_normalization();
      return true;
    case 609:
      log("> Centroid calculation");
      // The flag is up for a single redraw, so later redraws do not repeat the centroid analysis.
      pv.centroide = true;
      dessin();
      pv.centroide = false;
      return true;
    case 610: start_integration(); return true;
    case 620:
      log("> Linear fit of the microstructural data");
      linear_fit();
      return true;
    // ---- Rietveld plot options
    case 701:
      log("> Display the Bragg reflexions");
      // The old list is closed first, so liste_hkl starts with a handle of 0.
      replace_window(pv.liste_hkl_window);
      liste_hkl();
      return true;
    case 702:
      log("> Plot an horizontal line as Yobs-Ycalc = 0");
      pv.plot_zero_difference = !pv.plot_zero_difference;
      dessin();
      return true;
    case 703:
      log("> Reload PRF file");
      effacer_ecran();
      // The count goes back to 0 before the file is read again. The name in data_file(1) is still
      // needed afterwards and is copied to pv.file_name below.
      pv.Npat = 0;
      pv.reload_PRF = true;
      pv.Num_file_format = pv.prof_fit_format.Pravon;
      pv.file_name = pv.data_file(1).name;
      // two digits, and as many as the number has (101 filled the field with asterisks)
      log(std::string(10, ' ') + "format   : " + "  " +
          (pv.Num_file_format > 99 ? std::to_string(pv.Num_file_format) : I("I2", pv.Num_file_format)));
      log(std::string(10, ' ') + "file name: " + fortio::trim(pv.file_name));
      lecture_rietveld_file();
      // Redraws only if the file was read, since the screen has already been cleared.
      if (pv.Lecture_ok) dessin();
      return true;
    // The switches log the state they now have.
    case 704:
      pv.plot_in_excluded_regions = !pv.plot_in_excluded_regions;
      log(pv.plot_in_excluded_regions ? "> Plot in excluded regions" : "> Don't plot in excluded regions");
      dessin();
      return true;
    case 705:
      pv.plot_equiF2_line = !pv.plot_equiF2_line;
      log(pv.plot_equiF2_line ? "> Plot the y = x line" : "> Don't plot the y = x line");
      dessin();
      return true;
    case 1001: log("> Get space group informations"); get_spg_info(); return true;
    case 1002: log("> Unit cell volume calculation"); uc_volume(); return true;
    case 1003: log("> Molecular weight calculation"); molecular_weight(); return true;
    default: return false;
  }
}
