/*
 * Turns mouse events into actions on the plot: showing coordinates, zooming, picking reflections,
 * choosing background points or integration limits, and adding or removing peaks. Each handler
 * takes one event and converts its pixel through window fractions to plot values. Moves refresh
 * the status bar, left clicks put points in a pattern drawn over the picture, and a right click
 * ends the mode and redraws by dessin. The handlers share their state through pv, where pv.sup = 1
 * marks an extra pattern at Npat + 1 and the point counters must survive from one event to the
 * next.
 */
#include "pvu_mouse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "fortio.h"
#include "macros.h"
#include "menu_module.h"
#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_calc_cmd.h"
#include "pvu_cont.h"
#include "pvu_math.h"
#include "pvu_plot.h"
#include "pvu_reflwin.h"
#include "pvu_search.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::mouse_event;

// ------------------------------------------------------------------ conversions --

void get_position_curseur(std::string_view axis, float fraction, float& value) {
  // Window fractions grow downwards while Y grows upwards, so Y is measured from the bottom edge
  // of the frame. With a left edge at 0.1, a scale of 0.008 and an axis from 10, the fraction 0.5
  // gives 0.4 / 0.008 + 10 = 60. Any axis name but "X" is taken as Y.
  const auto& c = pvu_plot::core;
  if (axis == "X")
    value = (fraction - pv.cadre.gauche) / pv.coef_gr_X + c.x_axis_min;
  else
    value = (pv.cadre.bas - fraction) / pv.coef_gr_Y + c.y_axis_min;
}

// Inverse of get_position_curseur: with the same frame, 60 goes back to (60 - 10) * 0.008 + 0.1 =
// 0.5. An axis name other than "X" or "Y" leaves fraction unchanged, so callers set it beforehand.
void get_coord_pixel(std::string_view axis, float value, float& fraction) {
  const auto& c = pvu_plot::core;
  if (axis == "X")
    fraction = (value - c.x_axis_min) * pv.coef_gr_X + pv.cadre.gauche;
  else if (axis == "Y")
    fraction = pv.cadre.bas - (value - c.y_axis_min) * pv.coef_gr_Y;
}

namespace {

std::string E(float x) { return fortio::edit("E12.5", x); }

// Texts of two status items (from 1), the bar redrawn.
void status_texts(int first, const std::string& a, const std::string& b) {
  auto& bar = menu_module::status_bar;
  const int n = menu_module::nb_status_in_status_bar;
  // Both items must exist: a bar too short for the second one is left untouched rather than half
  // updated.
  if (first + 1 > n) return;
  for (int k : {first, first + 1}) {
    auto& item = bar[static_cast<std::size_t>(k - 1)];
    realwin::set_status_item(item, realwin::status_text, item.width, k == first ? a : b);
  }
  realwin::set_status_bar(std::span(bar.data(), static_cast<std::size_t>(n)));
}

}  // namespace

void affichage_coordonnees(float fx, float fy) {
  float x = 0, y = 0;
  get_position_curseur("X", fx, x);
  get_position_curseur("Y", fy, y);
  const auto& c = pvu_plot::core;
  std::string a = "X = ", b = "Y = ";
  // Values are shown strictly inside the axes only; on the border or outside, the bare "X = " and
  // "Y = " erase the previous reading.
  if (!(x <= c.x_axis_min || x >= c.x_axis_max || y <= c.y_axis_min || y >= c.y_axis_max)) {
    a += fortio::edit("F12.5", x);
    b += E(y);
    // On a transformed scale y is the plotted value, so the intensity is recovered by the inverse
    // function: a reading of 3 on the square root scale is an intensity of 9.
    if (pv.scale_Y.LOG)
      b += " / Intensity = " + E(std::exp(y));
    else if (pv.scale_Y.SQRT)
      b += " / Intensity = " + E(y * y);
  }
  // A bar of three items shows the coordinates in items 2 and 3, any other in items 5 and 6.
  status_texts(menu_module::nb_status_in_status_bar == 3 ? 2 : 5, a, b);
}

// Puts the limits back to the full data range and the graduations to automatic. It does not draw,
// so the handlers call it before dessin.
void init_grad() {
  pv.zoom_Xmin = pv.Xmini;
  pv.zoom_Xmax = pv.Xmaxi;
  pv.zoom_Ymin = pv.Ymini;
  pv.zoom_Ymax = pv.Ymaxi;
  pv.zoom = false;
  pv.grad_auto_X = pv.grad_auto_Y = true;
  pv.auto_first_grad_X = pv.auto_first_grad_Y = pv.auto_last_grad_X = pv.auto_last_grad_Y = true;
}

namespace {

// ---------------------------------------------------------------------- helpers --

struct click {
  float fx = 0, fy = 0;  // window fractions
  float x = 0, y = 0;    // plot values
};

// The event's window serves as the reference for its pixel position, with the main window standing
// in when the event carries none. The plot values follow the current frame and axes, so a click
// has to be converted before anything is redrawn.
click at(const mouse_event& e) {
  double fx = 0, fy = 0;
  realwin::point_to_portion(e.window != 0 ? e.window : realwin::main_window(), e.x, e.y, fx, fy);
  click c{static_cast<float>(fx), static_cast<float>(fy)};
  get_position_curseur("X", c.fx, c.x);
  get_position_curseur("Y", c.fy, c.y);
  return c;
}

// The limits are included here, unlike in affichage_coordonnees: a click exactly on an axis is
// accepted although no coordinates are displayed for it.
bool inside_frame(const click& c) {
  const auto& k = pvu_plot::core;
  return k.x_axis_min <= c.x && c.x <= k.x_axis_max && k.y_axis_min <= c.y && c.y <= k.y_axis_max;
}

// Tells whether p, counted from 1, has both a column in X and an entry in the point counts. It
// guards the accesses to pattern p, above all for Npat + 1, which may lie beyond the allocated
// patterns.
bool has_slot(int p) { return p >= 1 && p <= pv.X.extent2() && p <= pv.nombre_de_points.size(); }

// The patterns first .. last painted over the current picture.
void overlay(int last, bool whole_plot) {
  // The range is left in pv for the drawing routines, and its values stay set after the call. With
  // whole_plot the patterns go through plot_patterns in a new paint context; otherwise only the
  // points are traced in the restarted one.
  pv.first_file = 1;
  pv.last_file = last;
  pv.step_file = 1;
  pv.plot_in_positive_order = true;
  const int window = realwin::main_window();
  if (whole_plot) {
    const int context = realwin::start_autopaint(window);
    plot_patterns(context);
    realwin::end_autopaint(context);
  } else {
    const int context = realwin::restart_autopaint(window);
    pvu_plot::trace_des_points(context);
    realwin::end_autopaint(context);
  }
}

void echo(int& window, const char* title, double x, double y, const std::string& line) {
  // The user may have closed the window in the meantime, so its number alone proves nothing. A new
  // window is then opened and its number returned through the reference.
  if (window == 0 || !realwin::window_exists(window))
    window = realwin::create_window(title, x, y, 0.25, 0.3, realwin::style_scroll_text, 0,
                                    realwin::load_icon("plotvue_icon"), {}, drag_proc);
  realwin::write_scroll_line(window, line);
}

void close_window(int& window) {
  if (window != 0 && realwin::window_exists(window)) realwin::destroy_window(window);
  // The number is cleared even if the window was already gone, so that the next echo opens a fresh
  // one.
  window = 0;
}

void enable_point_menus(int state) {
  for (int id : {108, 410, 411, 412}) realwin::update_menu_item(menu_module::item(id), state);
}

void style(plotvue_params::pattern_style_type& s, int colour, int type, float size, int line) {
  s.color = colour;
  s.type = type;
  s.size = size;
  s.style = line;
}

// ------------------------------------------------- background and selected points --

struct point_mode {
  int& count;
  bool& clicked;
  const char* title;
  int& window;
  const char* window_title;
  double window_y;
  bool background;
};

void pick_point(const point_mode& m, const mouse_event& e) {
  pv.delta_x = pv.zoom_Xmax - pv.zoom_Xmin;
  pv.delta_y = pv.zoom_Ymax - pv.zoom_Ymin;
  const click c = at(e);
  if (e.event == realwin::mouse_move) return affichage_coordonnees(c.fx, c.fy);
  if (e.event != realwin::mouse_left) return;
  // Raised for a left click anywhere, before the frame test, so a click outside sets the flag
  // without adding a point.
  m.clicked = true;
  if (!inside_frame(c)) return;
  // The first point opens a new pattern at Npat + 1, so that slot must exist. The later points go
  // to the same pattern, which has become Npat by then.
  if (m.count == 0 && !has_slot(pv.Npat + 1)) return;
  if (m.count >= pv.MaxPoints) return;
  m.count += 1;
  if (m.count == 1) pv.Npat += 1;
  if (!pv.sup_file && m.count == 1) return;
  const int p = pv.Npat;
  // The pattern is already counted in Npat, so it must not be added a second time as the extra
  // pattern.
  pv.sup = 0;
  pv.X(m.count, p) = c.x;
  pv.Y(m.count, p) = c.y;
  pv.nombre_de_points(p) = m.count;
  pv.data_file(p).title = m.title;
  pv.trace_pattern(p) = true;
  auto& s = pv.set_pattern(p);
  if (m.background) {
    style(s, 32768, 5, 3.0f, 1);
  } else {
    // For selected points, a marker or colour the user has changed is kept; background points have
    // a fixed style.
    if (!pv.modif_pattern_marker) s.type = 1, s.size = 0, s.style = 4;
    if (!pv.modif_pattern_color) s.color = 32768;
  }
  overlay(p, false);
  // The first point of a new selection closes the window of the previous one, so the listing
  // starts empty.
  if (m.count == 1) close_window(m.window);
  echo(m.window, m.window_title, 0.75, m.window_y,
       m.background ? fortio::write_str("(I4,2(2X,F12.5))", m.count, c.x, c.y)
                    : fortio::write_str("(2(2X,F12.5))", c.x, c.y));
  if (m.background && pv.prof_fit_type.Pravon && p <= pv.longueur_d_onde.size())
    pv.longueur_d_onde(p) = pv.longueur_d_onde(1);
}

void end_points(const point_mode& m, plotvue_params::farray<float>& xs, plotvue_params::farray<float>& ys) {
  m.clicked = false;
  // The count is limited to the points really stored in the pattern, and is 0 when no pattern has
  // a slot; the lists are then allocated with length 0.
  const int n = has_slot(pv.Npat) ? std::min(m.count, pv.nombre_de_points(pv.Npat)) : 0;
  xs.allocate(n);
  ys.allocate(n);
  for (int i = 1; i <= n; ++i) {
    xs(i) = pv.X(i, pv.Npat);
    ys(i) = pv.Y(i, pv.Npat);
  }
  general_status_bar();
  // The zoom is cancelled before the redraw, so the finished selection appears over the full data
  // range.
  init_grad();
  enable_point_menus(realwin::menu_enabled);
  dessin();
}

}  // namespace

int mouse_background(const mouse_event& e) {
  const point_mode m{pv.BG_num, pv.click_on_background_point, "background_points", pv.background_points_window,
                     "Selected background points", 0.0, true};
  if (e.event == realwin::mouse_right) {
    pv.create_Background = false;
    pv.focus = false;
    end_points(m, pv.background_X, pv.background_Y);
  } else {
    pick_point(m, e);
  }
  return 0;
}

int selected_points_proc(const mouse_event& e) {
  const point_mode m{pv.selected_points_number, pv.click_on_point, "selected_points", pv.selected_points_window,
                     "Selected points:", 0.02, false};
  if (e.event == realwin::mouse_right) {
    pv.select_points = false;
    end_points(m, pv.select_point_X, pv.select_point_Y);
  } else {
    pick_point(m, e);
  }
  return 0;
}

// --------------------------------------------------------------- integration --

int integration_proc(const mouse_event& e) {
  // Keeps the index of the first limit from one click to the next, since each click arrives in a
  // separate call.
  static int lower = 0;
  const click c = at(e);
  if (e.event == realwin::mouse_move) {
    affichage_coordonnees(c.fx, c.fy);
  } else if (e.event == realwin::mouse_left) {
    if (!inside_frame(c)) return 0;
    const int src = pv.num_file_on_screen, p = pv.Npat + 1;
    int i = 0;
    macros::determine_indice(c.x, i);
    // No point to the right of the click, or none to the left of a first click: no limit.
    const int k = pv.selected_points_number + 1;
    // The first limit is moved to the point left of the click and the second to the point right of
    // it, so the range encloses both clicks. For points at 10.0, 10.1 and 10.2, clicks at 10.04
    // and 10.15 give i = 2 and 3, hence limits 1 and 3.
    const int limit = k == 1 ? i - 1 : i;
    if (i == 0 || limit < 1 || !pv.sup_file || !has_slot(p)) return 0;
    pv.selected_points_number = k;
    pv.sup = 1;
    if (k == 1) lower = limit;
    // The mark sits at the X of the data point and not at that of the click, while its Y stays
    // where the user clicked.
    pv.X(k, p) = pv.X(limit, src);
    pv.Y(k, p) = c.y;
    pv.nombre_de_points(p) = k;
    pv.data_file(p).title = "integration_limits";
    auto& s = pv.pattern(p);
    if (!pv.modif_pattern_marker) s.type = 5, s.size = 2.5f;
    if (!pv.modif_pattern_color) s.color = 255;
    s.style = 1;
    pv.trace_pattern(p) = true;
    overlay(pv.Npat + pv.sup, true);
    // The second limit starts the integration. The counter then returns to 0, so that a further
    // click counts as a first limit again.
    if (k == 2) {
      int a = lower, b = limit;
      calcul_integration(a, b);
      pv.select_points = false;
      pv.selected_points_number = 0;
    }
  } else if (e.event == realwin::mouse_right) {
    init_grad();
    pv.select_points = false;
    pv.sup = 0;
    pv.integration = false;
    pv.selected_points_number = 0;
    end_integration();
    general_status_bar();
    dessin();
  }
  return 0;
}

// ---------------------------------------------------------------- add / remove --

namespace {

enum class list_kind { background, peaks, points };

// The order of the tests decides when several searches are flagged: the background comes before
// the peaks, and selected points are what remains.
list_kind edited_list() {
  if (pv.background_search) return list_kind::background;
  return pv.auto_peak_search ? list_kind::peaks : list_kind::points;
}

bool peak_mode() { return pv.peak_search; }

// The list of the mode as farrays: X, Y, and the peaks' background.
struct list_ref {
  plotvue_params::farray<float>& x;
  plotvue_params::farray<float>& y;
  plotvue_params::farray<float>* background;
};
list_ref list_of(list_kind k) {
  switch (k) {
    case list_kind::background: return {pv.background_X, pv.background_Y, nullptr};
    case list_kind::peaks: return {pv.position_pic, pv.intensite_pic, &pv.background_pic};
    default: return {pv.select_point_X, pv.select_point_Y, nullptr};
  }
}

void rewrite_window(list_kind k, int n) {
  if (k == list_kind::background)
    write_background_window(n);
  else if (k == list_kind::peaks)
    write_peaks_window(n);
  else
    write_selected_points_window(n);
}

// The mode's list and points 1 .. n of pattern t become (xx, yy, ybf) sorted by X (the
// pattern's Y kept at 0 when zero_y: the peak-fit output plot), its window rewritten.
void store_sorted(list_kind kind, list_ref& list, int t, const std::vector<float>& xx, const std::vector<float>& yy,
                  const std::vector<float>& ybf, bool zero_y) {
  const int n = static_cast<int>(xx.size());
  // Sorts positions instead of values, so that X, Y and background move together: X values 30, 10,
  // 20 give the order 1, 2, 0. The stable sort leaves points of equal X in their order of entry.
  std::vector<std::size_t> order(xx.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return xx[a] < xx[b]; });
  // The lists are allocated anew here, so their old content must already have been copied into xx,
  // yy and ybf by the caller.
  list.x.allocate(n);
  list.y.allocate(n);
  if (list.background) list.background->allocate(n);
  for (int i = 1; i <= n; ++i) {
    const std::size_t q = order[static_cast<std::size_t>(i - 1)];
    list.x(i) = xx[q];
    list.y(i) = yy[q];
    if (list.background) (*list.background)(i) = ybf[q];
    pv.X(i, t) = xx[q];
    pv.Y(i, t) = zero_y ? 0.0f : yy[q];
  }
  if (kind == list_kind::background) pv.BG_num = n;
  rewrite_window(kind, n);
}

// Writes position and height of peak k, counted from 1, at their place in the fit vector: with
// n_ba = 6, peak 2 starts at 9 + 6 + 4 = 19 and its height is at 20. There is no bounds test here,
// so callers compare with max_parameters first.
void put_peak(int k, float x, float y) {
  auto& vs = cw_peak_fit::vs;
  const int b = 9 + cw_peak_fit::n_ba + 4 * (k - 1);
  vs.pv[static_cast<std::size_t>(b)] = x;
  vs.pv[static_cast<std::size_t>(b + 1)] = y;
  vs.code[static_cast<std::size_t>(b + 1)] = 1;
}

}  // namespace

int add_peaks_proc(const mouse_event& e) {
  // t is the pattern that will receive the added points: 5 for an XRF plot, 2 after an automatic
  // background search, otherwise the last one. The clicks are gathered apart, in Npat + 1, until
  // the right click merges them.
  const int t = pv.file_.XRF ? 5 : pv.auto_background_search ? 2 : pv.Npat;
  const click c = at(e);
  if (e.event == realwin::mouse_move) {
    affichage_coordonnees(c.fx, c.fy);
    return 0;
  }
  if (e.event == realwin::mouse_left) {
    if (!inside_frame(c)) return 0;
    const int p = pv.Npat + 1;
    if (peak_mode()) {
      // The fit vector holds 9 globals, n_ba background values and 4 values per peak.
      if (9 + cw_peak_fit::n_ba + 4 * (pv.npeak + 1) > cw_peak_fit::max_parameters ||
          (has_slot(t) && pv.nombre_de_points(t) + pv.compteur + 1 > pv.MaxPoints)) {
        realwin::message_box(pvu_mouse::too_many_peaks, "! Warning !", realwin::mb_icon_warning);
        return 0;
      }
      put_peak(pv.npeak + 1, c.x, c.y);
    }
    if (pv.sup_file && has_slot(p) && pv.compteur < pv.MaxPoints) {
      pv.sup = 1;
      pv.compteur += 1;
      pv.X(pv.compteur, p) = c.x;
      pv.Y(pv.compteur, p) = c.y;
      pv.data_file(p).title = "_";
      pv.trace_pattern(p) = true;
      auto& marks = pv.pattern(p);
      const bool listed = peak_mode() || pv.background_search;
      if (listed) {
        const auto& set = pv.set_pattern(pv.Npat);
        style(pv.pattern(pv.Npat), set.color, set.type, set.size, set.style);
        marks.style = peak_mode() ? 4 : 0;
      } else if (has_slot(t)) {
        marks.style = pv.pattern(t).style;
      }
      if (has_slot(t)) {
        const auto& from = pv.file_.XRF ? pv.XRF_pattern(t) : pv.pattern(t);
        marks.color = pv.file_.XRF ? from.color : 255;
        marks.type = from.type;
        marks.size = from.size;
        marks.pen_width = from.pen_width;
      }
      pv.nombre_de_points(p) = pv.compteur;
      overlay(p, true);
      if (pv.background_points_window != 0 && realwin::window_exists(pv.background_points_window))
        realwin::write_scroll_line(pv.background_points_window,
                                   fortio::write_str("(I4,2(2X,F12.5))", pv.compteur, c.x, c.y));
    }
    pv.npeak += 1;
    return 0;
  }
  if (e.event != realwin::mouse_right) return 0;
  const int p = pv.Npat + 1;
  // The merge needs added points, both patterns, and room for their sum. Otherwise the list stays
  // unchanged, but the mode still ends below.
  if (pv.compteur != 0 && has_slot(t) && has_slot(p) &&
      pv.nombre_de_points(t) + pv.nombre_de_points(p) <= pv.MaxPoints) {
    const list_kind kind = edited_list();
    list_ref list = list_of(kind);
    const int m = pv.nombre_de_points(t), added = pv.nombre_de_points(p), n = m + added;
    for (int i = 1; i <= added; ++i) {
      pv.X(m + i, t) = pv.X(i, p);
      pv.Y(m + i, t) = pv.Y(i, p);
    }
    pv.nombre_de_points(t) = n;
    std::vector<float> xx(static_cast<std::size_t>(n)), yy(static_cast<std::size_t>(n)), ybf(static_cast<std::size_t>(n));
    float mean = 0;
    for (int i = 1; i <= m; ++i) {
      const auto q = static_cast<std::size_t>(i - 1);
      // The existing entries come from the mode's list where it reaches that far, and from the
      // pattern beyond it.
      const bool listed = i <= list.x.size() && i <= list.y.size();
      xx[q] = listed ? list.x(i) : pv.X(i, t);
      yy[q] = listed ? list.y(i) : pv.Y(i, t);
      if (list.background && i <= list.background->size()) {
        ybf[q] = (*list.background)(i);
        mean += ybf[q];
      }
    }
    // An empty old list gives the added peaks no background (0).
    if (m > 0) mean /= static_cast<float>(m);
    // Each added peak gets the mean background of the old ones: 100, 110 and 120 give it 110.
    for (int i = m + 1; i <= n; ++i) {
      const auto q = static_cast<std::size_t>(i - 1);
      xx[q] = pv.X(i - m, p);
      yy[q] = pv.Y(i - m, p);
      ybf[q] = mean;
    }
    store_sorted(kind, list, t, xx, yy, ybf, false);
  }
  general_status_bar();
  pv.add_peaks = false;
  pv.selected_points_number = has_slot(t) ? pv.nombre_de_points(t) : 0;
  // The gathered points now belong to pattern t, so the extra pattern is withdrawn before the
  // redraw.
  pv.sup = 0;
  dessin();
  return 0;
}

int remove_peaks_proc(const mouse_event& e) {
  // Left clicks only mark a point, by an X far outside the data; the right click drops the marked
  // ones. Tests compare with -1.9e20 instead of looking for equality with this value.
  constexpr float removed = -2.0e20f;
  const int t = pv.file_.XRF ? 5 : 2;
  const click c = at(e);
  if (e.event == realwin::mouse_move) {
    affichage_coordonnees(c.fx, c.fy);
    return 0;
  }
  if (!has_slot(t)) return 0;
  if (e.event == realwin::mouse_left) {
    const int p = pv.Npat + 1;
    // Only the horizontal distance counts, in window fractions, and the loop does not stop at the
    // first hit: one click removes all points within Critere_x of it.
    for (int i = 1; i <= pv.nombre_de_points(t); ++i) {
      if (!(pv.X(i, t) > -1.9e20f)) continue;
      float px = 0;
      get_coord_pixel("X", pv.X(i, t), px);
      if (!(std::fabs(c.fx - px) < pv.Critere_x)) continue;
      // The removed points are also copied to the extra pattern and painted in the background
      // colour, which hides them from the picture until the full redraw.
      if (pv.sup_file && has_slot(p)) {
        pv.sup = 1;
        pv.compteur += 1;
        pv.X(pv.compteur, p) = pv.X(i, t);
        pv.Y(pv.compteur, p) = pv.Y(i, t);
        pv.nombre_de_points(p) = pv.compteur;
        auto& marks = pv.pattern(p);
        marks.color = pv.back_plot_color;
        pv.data_file(p).title = "_";
        pv.trace_pattern(p) = true;
        auto& last = pv.pattern(pv.Npat);
        if (peak_mode()) {
          last.color = 32768, last.size = 0, last.style = 4;
          marks.size = 0, marks.style = 4;
        } else if (pv.background_search) {
          style(last, 32768, 5, 3.0f, 1);
          marks.style = 0;
        } else {
          last.color = pv.pattern(t).color, last.style = pv.pattern(t).style;
          marks.style = pv.pattern(t).style;
        }
        const auto& from = pv.file_.XRF ? pv.XRF_pattern(t) : pv.pattern(t);
        marks.type = from.type;
        marks.size = from.size;
        marks.pen_width = from.pen_width;
      }
      // Marked last, because the copy above still needs the true X.
      pv.X(i, t) = removed;
    }
    if (pv.compteur != 0) overlay(pv.Npat + pv.sup, true);
    return 0;
  }
  if (e.event != realwin::mouse_right) return 0;
  general_status_bar();
  const list_kind kind = edited_list();
  std::vector<float> xx, yy, ybf;
  // Keeps the unmarked points in their order. For an XRF plot the height comes from the fitted
  // profile, since the pattern's own Y is held at 0; i is still the old position, as the profile
  // table and background list require.
  for (int i = 1; i <= pv.nombre_de_points(t); ++i) {
    if (!(pv.X(i, t) > -1.9e20f)) continue;
    xx.push_back(pv.X(i, t));
    const bool fitted = pv.file_.XRF && i <= pv.Profile_parameter.size();
    yy.push_back(fitted ? pv.Profile_parameter(i).intensite : pv.Y(i, t));
    ybf.push_back(kind == list_kind::peaks && i <= pv.background_pic.size() ? pv.background_pic(i) : 0.0f);
  }
  const int n = static_cast<int>(xx.size());
  pv.compteur = n;
  if (n > 0) {
    // The remaining peaks are renumbered from 1 without gaps in the fit vector. If they would
    // exceed max_parameters, the vector is left alone.
    if (peak_mode() && 9 + cw_peak_fit::n_ba + 4 * n <= cw_peak_fit::max_parameters)
      for (int k = 1; k <= n; ++k) put_peak(k, xx[static_cast<std::size_t>(k - 1)], yy[static_cast<std::size_t>(k - 1)]);
    pv.npeak = n;
    pv.nombre_de_points(t) = n;
    pv.trace_pattern(t) = true;
    auto& s = pv.pattern(t);
    if (pv.background_search) {
      const auto& last = pv.pattern(pv.Npat);
      style(s, last.color, 5, last.size, last.style);
    } else if (peak_mode()) {
      style(s, 255, 1, 0.0f, 4);
    }
    list_ref list = list_of(kind);
    store_sorted(kind, list, t, xx, yy, ybf, pv.file_.XRF);
  }
  pv.remove_peaks = false;
  pv.sup = 0;
  general_status_bar();
  // With no point left there is no pattern to draw: the menus that need points are greyed and the
  // pattern is taken out of the count.
  if (n == 0) {
    pv.selected_points_number = 0;
    enable_point_menus(realwin::menu_grayed);
    pv.Npat -= 1;
  }
  dessin();
  return 0;
}

// --------------------------------------------------------------- default mode --

namespace {

std::array<int, 8> write_time{};
bool write_time_known = false;

bool shown(int p) { return p >= 1 && p <= pv.trace_pattern.size() && pv.trace_pattern(p); }

// Label of the propagation vector of reflection i, padded or cut to 32 characters so the columns
// stay aligned. It is blank when the vector number is 0 or when vector or phase lies outside the
// table.
std::string k_label(int i) {
  const int k = i <= pv.I_vect_K.size() ? pv.I_vect_K(i) : 0;
  const int phase = i <= pv.num_phase.size() ? pv.num_phase(i) : 0;
  std::string label;
  if (k != 0 && k <= pv.vecteur_k.extent1() && phase >= 1 && phase <= pv.vecteur_k.extent2()) label = pv.vecteur_k(k, phase);
  label.resize(32, ' ');
  return label;
}

std::string hkl_of(int i) { return i <= pv.hkl.size() ? fortio::trim(pv.hkl(i)) : std::string(); }
int phase_of(int i) { return i <= pv.num_phase.size() ? pv.num_phase(i) : 0; }

// The line of a fitted peak: widths by the Thompson-Cox-Hastings relations.
std::string peak_line(int i) {
  const auto peak = i <= pv.Profile_parameter.size() ? pv.Profile_parameter(i) : plotvue_params::peak_profile_type{};
  const float x = pv.X(i, 5);
  // Such widths are not passed to the decomposition, and stars are printed in place of its
  // results. A peak beyond the profile table has width 0 and also ends here.
  if (peak.fwhm < 1.0e-6f || peak.eta > 1.0f)
    return fortio::write_str("(1X,I6,1X,F10.4,3X,F10.2,2F8.4,2A)", i, x, peak.intensite, peak.fwhm, peak.eta,
                             "  ******", "  ******");
  const pvu_search::tch_widths w = pvu_search::tch_decomposition(peak.fwhm, peak.eta);
  return fortio::write_str("(1X,I6,1X,F10.4,3X,F10.2,7F8.4)", i, x, peak.intensite, peak.fwhm, peak.eta, w.hg, w.hl,
                           w.beta_g, w.beta_l, w.beta);
}

// The (h k l) of point j of a microstructure plot.
std::array<int, 3> indices_of(int j) {
  const auto at = [j](const plotvue_params::farray<int>& a) { return j <= a.size() ? a(j) : 0; };
  return {at(pv.hkl_h), at(pv.hkl_k), at(pv.hkl_l)};
}

// n when a = n b for n in 2..5 (tried in the order given), else 0.
int multiple_of(const std::array<int, 3>& a, const std::array<int, 3>& b, std::initializer_list<int> order) {
  // (0 0 0) is excluded because it would match itself for every n. Any other b fits at most one n,
  // (2 2 0) and (1 1 0) giving 2, so the order of trial does not change the result.
  if (b == std::array<int, 3>{0, 0, 0}) return 0;
  for (int n : order)
    if (a[0] == n * b[0] && a[1] == n * b[1] && a[2] == n * b[2]) return n;
  return 0;
}

// Picked point i of a microstructure plot and its harmonics among the count points: the
// higher orders of (h k l) (" << n = "), and when (h k l) is itself a harmonic of a point b,
// b's other orders and b (" << 1/n = ").
template <class Show>
void mic_harmonics(int i, int count, Show show) {
  // For the points (1 1 1), (2 2 2), (3 3 3) and a click on (2 2 2), the point itself is shown
  // first. No higher order is found, b becomes (1 1 1) with link 2, then (3 3 3) appears with 1/n
  // = 3 and (1 1 1) with 1/n = 2.
  show(i, "");
  const auto hkl = indices_of(i);
  for (int j = 1; j <= count; ++j)
    if (const int n = multiple_of(indices_of(j), hkl, {2, 3, 4, 5}); n != 0) show(j, " << n = " + std::to_string(n));
  int b = 0, link = 0;
  for (int k = 1; k <= count && b == 0; ++k)
    if (const int n = multiple_of(hkl, indices_of(k), {5, 4, 3, 2}); n != 0) b = k, link = n;
  if (b == 0) return;
  const auto base = indices_of(b);
  // The picked reflection is a multiple of b as well, and is skipped here because it has been
  // shown already.
  for (int m = count - 1; m >= 1; --m)
    if (const int n = multiple_of(indices_of(m), base, {2, 3, 4, 5}); n != 0 && indices_of(m) != hkl)
      show(m, " << 1/n = " + std::to_string(n));
  show(b, " << 1/n = " + std::to_string(link));
}

enum class pick_kind { none, ticks, f2, sintheta, xrf, mic, comments };

pick_kind kind_of_plot() {
  using namespace pvu_plot;
  // The first match wins. PN_Xtal plots are kept out of the tick test, so they reach the two tests
  // that follow.
  if (shown(4) && (prf_plot() || jana_plot() || rietan_plot()) && !pv.PN_Xtal) return pick_kind::ticks;
  if (pv.PN_Xtal && pv.F2calc_F2obs_plot) return pick_kind::f2;
  if (pv.PN_Xtal && (pv.sintheta_plot || pv.Flipping_ratio_plot)) return pick_kind::sintheta;
  if (shown(5) && xrf_plot()) return pick_kind::xrf;
  if (mic_plot() && pv.hkl_indices && pv.nb_pattern_to_plot == 1) return pick_kind::mic;
  if (pv.special_pat >= 1 && pv.fichier_pgf_comm) return pick_kind::comments;
  return pick_kind::none;
}

int plotted_pattern() {
  for (int p = 1; p <= pv.Npat; ++p)
    if (shown(p)) return p;
  return 1;
}

void pick(const click& c) {
  pv.click_on_tic = true;
  const pick_kind kind = kind_of_plot();
  if (kind == pick_kind::none) return;
  const int src = kind == pick_kind::ticks ? 4
                  : kind == pick_kind::xrf ? 5
                  : kind == pick_kind::mic ? plotted_pattern()
                  : kind == pick_kind::comments ? pv.special_pat
                                               : 1;
  if (!has_slot(src)) return;
  // For these two kinds the vertical distance is ignored, so a click above or below a point
  // selects it too.
  const bool x_only = kind == pick_kind::sintheta || kind == pick_kind::mic;
  const int collect = pv.Npat + 1;
  // Without a slot for the collecting pattern the reflections are still listed and counted, but
  // not marked on the plot.
  const bool keep = pv.sup_file && has_slot(collect);
  int picked = 0;
  // Point j joins the collecting pattern.
  const auto gather = [&](int j) {
    if (!keep) {
      ++picked;
      return;
    }
    if (picked >= pv.MaxPoints) return;
    ++picked;
    pv.X(picked, collect) = pv.X(j, src);
    pv.Y(picked, collect) = pv.Y(j, src);
    auto& s = pv.pattern(collect);
    const auto& from = kind == pick_kind::mic && src <= pv.MIC_pattern.size() ? pv.MIC_pattern(src) : pv.pattern(src);
    const bool sc = kind == pick_kind::f2 || kind == pick_kind::sintheta;
    // The marks must differ from their source: colour 255 becomes 16711680, and any other colour
    // becomes 255.
    s.color = from.color == 255 ? 16711680 : 255;
    s.type = sc ? 5 : from.type;
    s.size = from.size;
    s.style = 0;
    pv.set_pattern(collect) = s;
  };
  const auto mic_line = [&](int j, const std::string& suffix) {
    affichage_info_reflexions(fortio::write_str("(1X,I6,2(1X,F12.4),5X,A)", j, pv.X(j, src), pv.Y(j, src), hkl_of(j)) +
                              suffix);
    gather(j);
  };
  // Distances are compared in window fractions, so the tolerance on screen does not depend on the
  // zoom. With Critere_x = 0.005, a click at 0.500 takes points between 0.495 and 0.505. The loop
  // goes through all points, so overlapping reflections are all listed.
  for (int i = 1; i <= pv.nombre_de_points(src); ++i) {
    float px = 0, py = 0;
    get_coord_pixel("X", pv.X(i, src), px);
    get_coord_pixel("Y", pv.Y(i, src), py);
    if (!(std::fabs(c.fx - px) < pv.Critere_x)) continue;
    if (!x_only && !(std::fabs(c.fy - py) < pv.critere_y)) continue;
    const float x = pv.X(i, src), y = pv.Y(i, src);
    switch (kind) {
      case pick_kind::ticks:
        affichage_info_reflexions(
            fortio::write_str("(1X,I6,1X,F12.4,3X,A,1X,I2,4X,A)", i, x, hkl_of(i), phase_of(i), k_label(i)));
        break;
      case pick_kind::f2:
        affichage_info_reflexions(
            fortio::write_str("(1X,I6,1X,F12.4,1X,F12.4,3X,A,1X,I2,4X,A)", i, x, y, hkl_of(i), phase_of(i), k_label(i)));
        break;
      case pick_kind::sintheta:
        affichage_info_reflexions(fortio::write_str("(1X,I6,3(1X,F12.4),3X,A,1X,I2,4X,A)", i, x, y,
                                                    has_slot(2) ? pv.Y(i, 2) : 0.0f, hkl_of(i), phase_of(i), k_label(i)));
        break;
      case pick_kind::xrf: affichage_info_reflexions_xrf(peak_line(i)); break;
      case pick_kind::mic:
        mic_harmonics(i, pv.nombre_de_points(src), mic_line);
        // mic_line has already gathered each point it showed, so the common gather below must not
        // run again.
        continue;
      case pick_kind::comments: {
        std::string comment = i <= pv.hkl.size() ? pv.hkl(i) : std::string();
        comment.resize(16, ' ');
        affichage_info_reflexions(fortio::write_str("(1X,I6,1X,F12.4,3X,A16)", i, x, comment));
        break;
      }
      case pick_kind::none: break;
    }
    gather(i);
  }
  if (keep) {
    pv.sup = 1;
    // Set even when nothing was hit, so the marks of an earlier pick do not remain in the count.
    pv.nombre_de_points(collect) = picked;
    pv.trace_pattern(collect) = true;
    pv.data_file(collect).title = kind == pick_kind::comments ? "selected_point" : "selected_(hkl)";
    if (kind == pick_kind::ticks || kind == pick_kind::f2 || kind == pick_kind::sintheta) pv.selected_tics_file = collect;
    if (kind == pick_kind::ticks && collect <= pv.longueur_d_onde.size()) {
      pv.longueur_d_onde(collect) = pv.longueur_d_onde(src);
      if (collect <= pv.p1.size()) pv.p1(collect) = pv.p1(src);
      if (collect <= pv.p2.size()) pv.p2(collect) = pv.p2(src);
    }
  }
  if (picked == 0) return;
  pv.hkl_buttons = false;
  modif_toolbar_hkl();
  // These two kinds are redrawn completely; for the others the marks are traced over the present
  // picture.
  if (kind == pick_kind::f2 || kind == pick_kind::sintheta)
    dessin();
  else
    overlay(pv.Npat + pv.sup, false);
}

void zoom_to(const mouse_event& e) {
  pv.mouse_zoom_rect = true;
  const int main = realwin::main_window();
  realwin::pixel_rect r = e.rect;
  const int source = e.window != 0 ? e.window : main;
  double fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;
  realwin::rect_to_portion(source, r, fx0, fy0, fx1, fy1);
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  // Sorting the corners makes the direction of the drag irrelevant. Since fractions grow
  // downwards, the larger one gives the lower Y limit: of 0.2 and 0.7, 0.7 goes to y0.
  get_position_curseur("X", static_cast<float>(std::min(fx0, fx1)), x0);
  get_position_curseur("X", static_cast<float>(std::max(fx0, fx1)), x1);
  get_position_curseur("Y", static_cast<float>(std::max(fy0, fy1)), y0);  // bottom corner
  get_position_curseur("Y", static_cast<float>(std::min(fy0, fy1)), y1);
  pv.zoom_Xmin = x0, pv.zoom_Xmax = x1, pv.zoom_Ymin = y0, pv.zoom_Ymax = y1;
  // This plot compares two like quantities, so both axes get the same range, wide enough for both:
  // X from 10 to 50 and Y from 20 to 80 become 10 to 80 on each.
  if (pv.PN_Xtal && pv.F2calc_F2obs_plot) {
    pv.zoom_Ymin = std::min(pv.zoom_Xmin, pv.zoom_Ymin);
    pv.zoom_Ymax = std::max(pv.zoom_Xmax, pv.zoom_Ymax);
    pv.zoom_Xmin = pv.zoom_Ymin;
    pv.zoom_Xmax = pv.zoom_Ymax;
  }
  macros::test_min_max(pv.zoom_Xmin, pv.zoom_Xmax, pv.zoom_Ymin, pv.zoom_Ymax);
  pv.zoom = true;
  pv.mouse_zoom_rect = false;
  pv.grad_auto_X = pv.grad_auto_Y = true;
  pv.auto_first_grad_X = pv.auto_first_grad_Y = pv.auto_last_grad_X = pv.auto_last_grad_Y = true;
  dessin();
}

// A refinement profile on screen is read again when its file has been rewritten.
void watch_profile_file() {
  if (!pv.file_.RIETVELD || !has_slot(1) || pv.data_file.size() < 1) return;
  int now[8] = {};
  // If the time cannot be obtained, the profile on screen and the remembered time are both kept,
  // and the next move tries again.
  if (!realwin::get_file_time(fortio::trim(pv.data_file(1).name), now)) return;
  if (write_time_known && std::equal(now, now + 8, write_time.begin())) return;
  const bool first = !write_time_known;
  std::copy(now, now + 8, write_time.begin());
  write_time_known = true;
  if (first) return;  // the time of the file as it was read
  // The pattern count is cleared before the file is read again. The new time has been stored by
  // then, so a failed reading is not repeated until the file changes once more; the redraw needs
  // Lecture_ok.
  pv.Npat = 0;
  lecture_rietveld_file();
  if (pv.Lecture_ok) dessin();
}

}  // namespace

// Makes the next mouse move take the file's time as a new reference without reading it again,
// which suits a profile that has just been loaded.
void pvu_mouse::forget_profile_time() { write_time_known = false; }

int mouse_zoom(const mouse_event& e) {
  switch (e.event) {
    case realwin::mouse_right:
      pv.click_on_tic = false;
      init_grad();
      general_status_bar();
      dessin();
      break;
    case realwin::mouse_rubber_band: zoom_to(e); break;
    case realwin::mouse_move: {
      const click c = at(e);
      affichage_coordonnees(c.fx, c.fy);
      // The file is checked on mouse moves only: a rewritten profile appears when the pointer next
      // moves over the plot.
      watch_profile_file();
      break;
    }
    case realwin::mouse_left: pick(at(e)); break;
    default: break;
  }
  return 0;
}

int drag_proc(const mouse_event& e) {
  if (e.event != realwin::mouse_rubber_band || e.window == 0) return 0;
  const std::string text = realwin::scroll_selection(e.window);
  // An empty selection leaves the clipboard as it is. The text is fetched before the selection is
  // cleared below.
  if (!text.empty()) realwin::copy_to_clipboard(text);
  realwin::clear_scroll_selection(e.window);
  return 0;
}
