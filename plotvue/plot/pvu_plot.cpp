// The plot cycle (dessin, plot_patterns, the extrema, the mouse mode) and the drawing of
// the patterns: styles, markers, excluded regions, masks, error bars, 3-D and user lines.
#include "pvu_plot.h"

#include <algorithm>
#include <cmath>

#include "macros.h"
#include "menu_module.h"
#include "pvu_cont.h"
#include "realwin.h"

namespace pvu_plot {

// Runs a redraw from the data to the screen. dessin settles the drawing order, the window limits,
// the frame and the scales, then calls plot_patterns inside one paint context, which draws the
// patterns, the frame and the texts in layers. Nearly everything is passed through pv and core:
// frame_point needs the scales from new_graduations, and the marker and line routines read the
// current style that get_plot_features stores for each pattern. Excluded regions are merged once
// into a sorted list that the loops over the points can search quickly.
core_type core;

namespace {

// Start value for the searches of a minimum, with its negative for a maximum. Where no point is
// found the minimum stays above the maximum, which calcul_yextrema_range uses as its test.
constexpr float big = 1.0E9f;

// The drawing loop over the patterns in drawing order.
template <class F>
void for_each_pattern(F&& f) {
  // A step of 0 would never reach the end. The loop works in both directions because dessin may
  // set a step of -1.
  if (pv.step_file == 0) return;
  for (int p = pv.first_file; pv.step_file > 0 ? p <= pv.last_file : p >= pv.last_file;
       p += pv.step_file)
    f(p);
}

bool has_points(int p) {
  // The bounds come first so that the array is not read with a pattern number it does not hold.
  return p >= 1 && p <= pv.nombre_de_points.size() && pv.nombre_de_points(p) > 0;
}

using place = plot_point;
place at(float X, float Y, bool clamp = true) { return frame_point(X, Y, clamp); }
place point_of(int i, int p) { return at(pv.X(i, p), pv.Y(i, p)); }

// A pen as the drawing asks for it; selecting the same pen twice changes nothing on the
// picture, so the drawing only selects a pen that differs from the current one.
struct pen_spec {
  int colour = 0, style = realwin::pen_solid, width = 1;
  // Compares every member, so one added later takes part in the decision to change pens.
  bool operator==(const pen_spec&) const = default;
};

// A line drawn point after point: runs between pen changes go out as one polyline each.
class polyline_builder {
 public:
  explicit polyline_builder(int context) : context_(context) {}
  void pen(const pen_spec& p) {
    if (has_pen_ && p == pen_) return;
    // The old run has to go out before the new pen is selected. Its last point is kept as the
    // start of the next run: with A, B, a pen change and then C, A-B is drawn in the old pen and
    // B-C in the new one, without a gap.
    flush(true);
    realwin::new_pen(context_, p.colour, p.style, std::nullopt, p.width);
    pen_ = p;
    has_pen_ = true;
  }
  void add(double x, double y) {
    run_.push_back({x, y});
    // Counts the points of the whole line, whereas the run may hold a point carried over from the
    // one before.
    ++count_;
  }
  void finish() {
    if (count_ == 1 && run_.size() == 1)  // one point: a segment of zero length there
      realwin::draw_line(context_, run_[0].x, run_[0].y, run_[0].x, run_[0].y);
    flush(false);
  }

 private:
  void flush(bool keep_last) {
    if (run_.size() >= 2) realwin::draw_polyline(context_, run_);
    if (keep_last && !run_.empty()) {
      const realwin::point last = run_.back();
      run_.assign(1, last);
    } else if (!keep_last) {
      run_.clear();
    }
  }
  int context_;
  pen_spec pen_;
  bool has_pen_ = false;
  std::vector<realwin::point> run_;
  int count_ = 0;
};

int hidden_colour() {
  // Excluded points that are not to be shown are painted in the background colour rather than left
  // out, so the drawing loops treat both cases alike.
  return pv.plot_in_excluded_regions ? pv.excluded_region_color : pv.back_plot_color;
}

// These fields are shared state: they hold the style of the pattern being drawn until the next
// call.
void set_current(const plotvue_params::pattern_style_type& s) {
  pv.current_color = s.color;
  pv.current_type = s.type;
  pv.current_size = s.size;
  pv.current_style = s.style;
  pv.current_pen_width = s.pen_width;
}

// The window in which the markers keep their proportions (pixels are not square).
double square_aspect() {
  // In a window of 800 by 600 this is (1/800) / (1/600) = 0.75. Before the window size is known
  // the ratio is 1.
  return pv.pixel_X > 0 && pv.pixel_Y > 0 ? pv.pixel_X / pv.pixel_Y : 1.0;
}

}  // namespace

int plot_window() { return realwin::main_window(); }

// Turns data values into window positions. With the frame's left side at 0.1, an axis starting at
// 0 and a scale of 0.004, X = 50 lies at 0.3. The scales have to be those of the last
// new_graduations.
plot_point frame_point(float X, float Y, bool clamp) {
  plot_point q;
  q.x = pv.cadre.gauche + (static_cast<double>(X) - core.x_axis_min) * pv.coef_gr_X;
  // Subtracted because window y grows downwards from the top.
  q.y = pv.cadre.bas - (static_cast<double>(Y) - core.y_axis_min) * pv.coef_gr_Y;
  // Tests X alone. A point too high or too low still counts as in the frame, and the clamp below
  // moves it to the top or bottom edge.
  q.in_frame = q.x >= pv.cadre.gauche && q.x <= pv.cadre.droite;
  if (clamp) q.y = std::clamp(q.y, static_cast<double>(pv.cadre.haut), static_cast<double>(pv.cadre.bas));
  return q;
}

// ------------------------------------------------------------------ excluded regions --

excluded_regions::excluded_regions() {
  // The stored number of regions may be larger than either array, so the smallest of the three is
  // used.
  const int n = std::min({pv.nombre_de_regions_exclues, pv.ALOW.size(), pv.AHIGH.size()});
  std::vector<std::pair<float, float>> r;
  for (int k = 1; k <= n; ++k)
    if (pv.ALOW(k) <= pv.AHIGH(k)) r.emplace_back(pv.ALOW(k), pv.AHIGH(k));
  // Sorting by lower end lets one pass merge overlapping or touching regions: 10-20, 15-30 and
  // 40-50 become 10-30 and 40-50. contains depends on the result being sorted and free of
  // overlaps.
  std::sort(r.begin(), r.end());
  for (const auto& [lo, hi] : r) {
    if (!hi_.empty() && lo <= hi_.back()) {
      // The larger end is kept because a region may lie wholly inside the one before it.
      hi_.back() = std::max(hi_.back(), hi);
    } else {
      lo_.push_back(lo);
      hi_.push_back(hi);
    }
  }
}

bool excluded_regions::contains(float x) const {
  // The last region starting at or below x holds x when x is not beyond its end.
  auto it = std::upper_bound(lo_.begin(), lo_.end(), x);
  // No region starts at or below x, which also covers an empty list.
  if (it == lo_.begin()) return false;
  // Both ends belong to a region. With 10-30 and 40-50, x = 30 is found in the first, while 35 is
  // tested against the first and lies beyond its end.
  return x <= hi_[static_cast<std::size_t>(it - lo_.begin() - 1)];
}

// Scans the unsorted regions directly for a single point. With no regions at all, inside keeps its
// value, so the caller has to set it beforehand.
void test_zone_exclue(int i, int p, int& inside) {
  const int n = std::min({pv.nombre_de_regions_exclues, pv.ALOW.size(), pv.AHIGH.size()});
  for (int k = 1; k <= n; ++k) {
    if (pv.X(i, p) >= pv.ALOW(k) && pv.X(i, p) <= pv.AHIGH(k)) {
      inside = 1;
      return;
    }
  }
  if (n > 0) inside = 0;
}

// --------------------------------------------------------------------------- extrema --

void calcul_extrema() {
  pv.Xmini = pv.Ymini = big;
  pv.Xmaxi = pv.Ymaxi = -big;
  const excluded_regions regions;
  // Excluded points stretch the limits only when they are going to be shown.
  const bool skip_excluded = regions.any() && !pv.plot_in_excluded_regions;
  for_each_pattern([&](int p) {
    // Reset even for patterns that are not drawn or have no points, so that no limits of an
    // earlier drawing remain.
    pv.Xmin(p) = pv.Ymin(p) = big;
    pv.Xmax(p) = pv.Ymax(p) = -big;
    if (!pv.trace_pattern(p) || !has_points(p)) return;
    for (int i = 1; i <= pv.nombre_de_points(p); ++i) {
      const float x = pv.X(i, p), y = pv.Y(i, p);
      if (skip_excluded && regions.contains(x)) continue;
      pv.Xmin(p) = std::min(pv.Xmin(p), x);
      pv.Xmax(p) = std::max(pv.Xmax(p), x);
      pv.Ymin(p) = std::min(pv.Ymin(p), y);
      pv.Ymax(p) = std::max(pv.Ymax(p), y);
    }
  });
  for_each_pattern([&](int p) {
    if (!pv.trace_pattern(p)) return;
    // A traced pattern without points still holds the start values, which cannot narrow or widen
    // the common limits.
    pv.Xmini = std::min(pv.Xmini, pv.Xmin(p));
    pv.Xmaxi = std::max(pv.Xmaxi, pv.Xmax(p));
    pv.Ymini = std::min(pv.Ymini, pv.Ymin(p));
    pv.Ymaxi = std::max(pv.Ymaxi, pv.Ymax(p));
  });
  if (!core.keep_plot_limits) {
    pv.zoom_Xmin = pv.Xmini;
    pv.zoom_Xmax = pv.Xmaxi;
    pv.zoom_Ymin = pv.Ymini;
    pv.zoom_Ymax = pv.Ymaxi;
    if (pv.PN_Xtal && pv.F2calc_F2obs_plot) {
      // Both axes get the same limits here, so that points with equal X and Y fall on the diagonal
      // plot_patterns can draw.
      pv.zoom_Xmin = pv.zoom_Ymin = std::min(pv.Xmini, pv.Ymini);
      pv.zoom_Xmax = pv.zoom_Ymax = std::max(pv.Xmaxi, pv.Ymaxi);
    }
  }
  macros::test_min_max(pv.zoom_Xmin, pv.zoom_Xmax, pv.zoom_Ymin, pv.zoom_Ymax);
  // The limits the limits dialog offers next.
  pv.user_zoom_xmin = pv.zoom_Xmin;
  pv.user_zoom_xmax = pv.zoom_Xmax;
  pv.user_zoom_ymin = pv.zoom_Ymin;
  pv.user_zoom_ymax = pv.zoom_Ymax;
  if (pv.trace_sigma) {
    // The largest σ is the margin dessin later adds above and below the data.
    pv.max_sigY = -big;
    for_each_pattern([&](int p) {
      if (!pv.trace_pattern(p) || !has_points(p) || !pv.sigY.allocated()) return;
      // Without one column per pattern the only σ column is the first.
      const int column = p <= pv.sigY.extent2() ? p : 1;
      // The σ column may be shorter than the pattern, so the loop stops at the shorter of the two.
      const int n = std::min(pv.nombre_de_points(p), pv.sigY.extent1());
      for (int i = 1; i <= n; ++i) pv.max_sigY = std::max(pv.max_sigY, pv.sigY(i, column));
    });
  }
}

// Recomputes the Y limits over the full X extent, leaving the X search out. calcul_yextrema_range
// is the variant that looks at the visible X window.
void calcul_yextrema() {
  pv.Ymini = big;
  pv.Ymaxi = -big;
  const excluded_regions regions;
  const bool skip_excluded = regions.any() && !pv.plot_in_excluded_regions;
  for_each_pattern([&](int p) {
    if (!pv.trace_pattern(p) || !has_points(p)) return;
    for (int i = 1; i <= pv.nombre_de_points(p); ++i) {
      if (skip_excluded && regions.contains(pv.X(i, p))) continue;
      pv.Ymini = std::min(pv.Ymini, pv.Y(i, p));
      pv.Ymaxi = std::max(pv.Ymaxi, pv.Y(i, p));
    }
  });
  macros::test_min_max(pv.Xmini, pv.Xmaxi, pv.Ymini, pv.Ymaxi);
  if (!core.keep_plot_limits) {
    pv.zoom_Ymin = pv.Ymini;
    pv.zoom_Ymax = pv.Ymaxi;
  }
}

}  // namespace pvu_plot

using namespace pvu_plot;

void calcul_yextrema_range() {
  float lo = big, hi = -big;
  for_each_pattern([&](int p) {
    if (!pv.trace_pattern(p) || !has_points(p)) return;
    for (int i = 1; i <= pv.nombre_de_points(p); ++i) {
      const float x = pv.X(i, p);
      // Points lying exactly on a window limit do not count.
      if (x > pv.zoom_Xmin && x < pv.zoom_Xmax) {
        lo = std::min(lo, pv.Y(i, p));
        hi = std::max(hi, pv.Y(i, p));
      }
    }
  });
  // No point inside the X window: the Y window stays as it was.
  if (lo > hi) return;
  pv.zoom_Ymin = lo;
  pv.zoom_Ymax = hi;
}

// ------------------------------------------------------------------------ the cycle --

namespace {

void widen(float& lo, float& hi) {
  // The upper end is worked out from the lowered one, so the order of the two lines matters: 0 to
  // 100 becomes -10 to 111.
  lo = lo - 0.1f * (hi - lo);
  hi = hi + 0.1f * (hi - lo);
}

void set_menu_state(int id, int state) {
  // A number that is no menu command is ignored, and the lookup is made only after that test.
  if (menu_module::is_menu_command(id)) realwin::update_menu_item(menu_module::item(id), state);
}

void install_mouse_mode(int window) {
  using realwin::mouse_event;
  constexpr int clicks = realwin::mouse_left | realwin::mouse_right | realwin::mouse_move;
  struct mode {
    bool on;
    int (*callback)(const mouse_event&);
  };
  const bool tof_fit = !pv.data_2theta && !pv.data_single_crystal;
  // The order is a priority: when several modes are on, the first one in the list receives the
  // mouse.
  const mode modes[] = {{pv.create_Background, mouse_background},
                        {pv.select_points, selected_points_proc},
                        {pv.integration, integration_proc},
                        {pv.peakmod_calcul, tof_fit ? tof_peakmod_proc : cwl_peakmod_proc},
                        {pv.add_peaks, add_peaks_proc},
                        {pv.remove_peaks, remove_peaks_proc}};
  auto set_cursor = [&](int id) {
    pv.curseur = id;
    realwin::window_definition d;
    d.cursor = realwin::load_cursor(id);
    realwin::redefine_window(window, d);
  };
  for (const mode& m : modes) {
    if (!m.on) continue;
    set_cursor(realwin::cursor_cross);
    // Returning right after this keeps the zoom handler below from replacing the mode's own
    // callback.
    realwin::capture_mouse_events(window, m.callback, clicks);
    return;
  }
  // Without a special mode the mouse zooms. The arrow is restored unless the cursor has been
  // marked to stay.
  if (!core.cursor_kept) set_cursor(realwin::cursor_arrow);
  realwin::capture_mouse_events(window, mouse_zoom, clicks | realwin::mouse_rubber_band);
}

}  // namespace

void dessin() {
  ++core.redraw_requests;
  const int n = nb_curves();
  // Sets the range that for_each_pattern follows, so it has to come before the extrema. With three
  // patterns the reverse order runs 3, 2, 1.
  if (pv.plot_in_positive_order) {
    pv.first_file = 1, pv.last_file = n, pv.step_file = 1;
  } else {
    pv.first_file = n, pv.last_file = 1, pv.step_file = -1;
  }
  // While zoomed or focused the current limits are kept; recomputing them would throw the user's
  // window away.
  if (!pv.zoom && !pv.focus) {
    calcul_extrema();
    // Leaves before anything is painted, so the picture stays as it was.
    if (!pv.Lecture_ok) return;
    if (pv.powder_toolbar_enabled) modif_powder_toolbar();
    if (mic_plot()) {
      pv.Xmini = pv.Ymini = pv.zoom_Xmin = pv.zoom_Ymin = 0;
    } else if (seq_plot()) {
      // Opens the X range so that the end points do not sit on the frame's sides.
      widen(pv.Xmini, pv.Xmaxi);
      pv.zoom_Xmin = pv.Xmini;
      pv.zoom_Xmax = pv.Xmaxi;
    }
    if (pv.trace_sigma) {
      // Adds the largest σ before widening, so that a bar on the highest or lowest point still has
      // room.
      pv.Ymini -= pv.max_sigY;
      pv.Ymaxi += pv.max_sigY;
      widen(pv.Ymini, pv.Ymaxi);
      pv.zoom_Ymin = pv.Ymini;
      pv.zoom_Ymax = pv.Ymaxi;
    }
  } else if (!pv.powder_toolbar_enabled) {
    modif_powder_toolbar();
  }
  if (core.prf_list_from_run || pv.multi_prf_in_folder) {
    pv.PRF_buttons = false;
    modif_toolbar_prf();
  }
  if (pv.file_.DK3Q) {
    pv.hkl_buttons = false;
    modif_toolbar_hkl();
    set_menu_state(214, realwin::menu_enabled);
  }
  if (pv.data_single_crystal) set_single_crystal_toolbar();

  // The frame has to be settled before new_graduations, which divides its width by the axis
  // length. It is centred: a width of 0.8 runs from 0.1 to 0.9.
  pv.cadre.largeur = pv.PN_Xtal && pv.F2calc_F2obs_plot ? 0.5f : pv.cadre.largeur_tmp;
  pv.cadre.gauche = 0.5f - 0.5f * pv.cadre.largeur;
  pv.cadre.droite = 0.5f + 0.5f * pv.cadre.largeur;
  pv.Critere_x = 0.01f * pv.cadre.largeur;
  pv.critere_y = 0.01f * pv.cadre.hauteur;
  const int window = plot_window();
  int width = 0, height = 0;
  realwin::get_window_size(window, width, height);
  // A window without size keeps the former pixel sizes and avoids a division by zero.
  if (width > 0 && height > 0) {
    pv.pixel_X = 1.0f / static_cast<float>(width);
    pv.pixel_Y = 1.0f / static_cast<float>(height);
  }

  // Needs the final limits and frame, and has to precede the painting, which places everything
  // with the scales it sets.
  new_graduations();

  pv.delta_x = pv.zoom_Xmax - pv.zoom_Xmin;
  pv.delta_y = pv.zoom_Ymax - pv.zoom_Ymin;
  // A negative range means it has not been set yet; once filled, it keeps its value through later
  // redraws.
  if (pv.X_range < 0) pv.X_range = pv.delta_x;
  if (pv.Y_range < 0) pv.Y_range = pv.delta_y;
  if (pv.liste_hkl_window != 0 && realwin::window_exists(pv.liste_hkl_window)) liste_hkl();
  // A full redraw must not inherit these restrictions, as skipped would leave patterns out because
  // of them.
  core.overlay_picked = core.overlay_background = false;

  const int context = realwin::start_autopaint(window);
  plot_patterns(context);
  install_mouse_mode(window);
  realwin::end_autopaint(context);
}

// Paints from back to front: the background erases the old picture, then come the patterns, and
// the frame after them so that masks reaching the bottom of the plot cannot cover it.
void plot_patterns(int context) {
  realwin::new_pen(context, pv.back_plot_color);
  // This brush also fills the outlined markers and masks drawn later, which is why the marker code
  // selects it again after using another.
  realwin::new_brush(context, pv.back_plot_color);
  realwin::draw_rectangle(context, pv.cadre.gauche, pv.cadre.haut, pv.cadre.droite, pv.cadre.bas);
  trace_des_points(context);
  new_trace_cadre(context);
  if (pv.PN_Xtal && pv.F2calc_F2obs_plot && pv.plot_equiF2_line) {
    realwin::new_pen(context, core.f2_diagonal_colour, realwin::pen_solid, 0.001);
    realwin::draw_line(context, pv.cadre.droite, pv.cadre.haut, pv.cadre.gauche, pv.cadre.bas);
  }
  // Depends on the first and last point recorded while the patterns were drawn above.
  if (pv.plot_zero_difference) trace_zero_difference(context);
  if (pv.draw_horiz_line) trace_ligne_horizontale(context);
  if (pv.draw_vert_line) trace_ligne_verticale(context);
  display_legendes(context);
  // A list of more than 17 names is switched off. The next line comes second on purpose, since a
  // Rietveld plot follows its own setting whatever the number.
  if (pv.nb_pattern_to_plot > 17) pv.legend_filename.write = false;
  if (rietveld_plot()) pv.legend_filename.write = pv.legend_PRF_filename.write;
  if (pv.legend_filename.write) display_file_name(context);
  if (!pv.indices_hkl.write && !pv.write_position) {
    set_menu_state(8087, realwin::menu_grayed);
  } else {
    display_reflexion_text(context);
    set_menu_state(8087, realwin::menu_enabled);
  }
  if (pv.centroide) calcul_centroide(context);
  // The message boxes stay up until the picture is drawn. Their handles are cleared even if the
  // window has already gone, so that an old handle is not used again.
  for (int* box : {&pv.reading_data_box, &pv.wait_box}) {
    if (*box != 0 && realwin::window_exists(*box)) realwin::destroy_window(*box);
    *box = 0;
  }
}

// ------------------------------------------------------------------ pattern drawing --

namespace pvu_plot {

void get_plot_features(int p) {
  // The special styles apply when the patterns are drawn in ascending order; otherwise, or beyond
  // the numbers a plot kind defines, the general style below is used.
  if (pv.step_file > 0) {
    if ((jana_plot() || rietan_plot() || prf_plot()) && p < 5) {
      pv.current_file = pv.PRF_reduit;
      set_current(pv.PRF_pattern(p));
      return;
    }
    if (debvin_plot() && p < 4) {
      pv.current_file = pv.PRF_reduit;
      set_current(pv.PRF_pattern(p));
      return;
    }
    if (xrf_plot() && p < 6) {
      pv.current_file = pv.fichier_reduit;
      set_current(pv.XRF_pattern(p));
      return;
    }
    if (mic_plot() && !pv.plot_linear_fit) {
      macros::get_name_directory(pv.data_file(p).name, pv.current_file, pv.data_directory);
      set_current(pv.MIC_pattern(p));
      return;
    }
  }
  macros::get_name_directory(pv.data_file(p).name, pv.current_file, pv.data_directory);
  set_current(pv.pattern(p));
  if (pv.sup != 0) return;
  const auto& d = pv.set_pattern(p);
  // Each property the user has not changed is replaced by its default separately, so a new colour
  // does not affect the marker or the line.
  if (!pv.modif_pattern_marker) pv.current_type = d.type, pv.current_size = d.size;
  if (!pv.modif_pattern_color) pv.current_color = d.color;
  if (!pv.modif_pattern_style) pv.current_style = d.style;
  if (!pv.modif_pattern_pen_width) pv.current_pen_width = d.pen_width;
}

void trace_symbole(int context, double x, double y, int type, float size, int colour) {
  // Half the marker's height in window units: size 2.5 gives 0.005.
  const double s = 0.002 * size;
  auto plus = [&] {
    realwin::draw_line(context, x, y + s, x, y - s);
    realwin::draw_line(context, x + 0.8 * s, y, x - 0.8 * s, y);
  };
  auto cross = [&] {
    realwin::draw_line(context, x + 0.8 * s, y + s, x - 0.8 * s, y - s);
    realwin::draw_line(context, x + 0.8 * s, y - s, x - 0.8 * s, y + s);
  };
  auto square = [&] {
    // The aspect corrects the width. With s = 0.005 in a window of 800 by 600, the square is
    // 0.0075 wide and 0.01 high, which is 6 pixels each way.
    realwin::draw_rectangle(context, x - s, y - s, x - s + 2 * s * square_aspect(), y + s);
  };
  // A type outside 1 to 8 draws nothing.
  switch (type) {
    case 1: plus(); break;
    case 2: cross(); break;
    case 3: plus(); cross(); break;
    case 4: realwin::draw_circle(context, x, y, s); break;
    case 5:
      // Filled markers borrow the brush for one shape and return it to the background colour,
      // which the outlined shapes expect.
      realwin::new_brush(context, colour);
      realwin::draw_circle(context, x, y, s);
      realwin::new_brush(context, pv.back_plot_color);
      break;
    case 6: square(); break;
    case 7:
      realwin::new_brush(context, colour);
      square();
      realwin::new_brush(context, pv.back_plot_color);
      break;
    case 8: realwin::draw_line(context, x, y + 2 * s, x, y - 2 * s); break;
    default: break;
  }
}

// h is half the bar's length, already converted to window units by the caller; each end gets a cap
// 0.01 wide.
void plot_error_bar(int context, double x, double y, double h) {
  realwin::draw_line(context, x, y - h, x, y + h);
  realwin::draw_line(context, x + 0.005, y + h, x - 0.005, y + h);
  realwin::draw_line(context, x + 0.005, y - h, x - 0.005, y - h);
}

namespace {

// The points of p that the masks and polygons take: in the frame, and not excluded
// unless excluded points are shown.
std::vector<realwin::point> drawable_points(int p, const excluded_regions& regions) {
  std::vector<realwin::point> pts;
  if (!has_points(p)) return pts;
  const bool leave_out = regions.any() && !pv.plot_in_excluded_regions;
  pts.reserve(static_cast<std::size_t>(pv.nombre_de_points(p)));
  for (int i = 1; i <= pv.nombre_de_points(p); ++i) {
    const place q = point_of(i, p);
    if (!q.in_frame || (leave_out && regions.contains(pv.X(i, p)))) continue;
    pts.push_back({q.x, q.y});
  }
  return pts;
}

void close_polygon(int context, std::vector<realwin::point>& pts) {
  if (pts.empty()) return;
  // Copied rather than referenced, because the additions below may move the vector's storage.
  const realwin::point first = pts.front();
  // Goes from the last point down to the bottom of the frame, back below the first point and up to
  // it. Points (0.2, 0.5) and (0.3, 0.4) with the bottom at 0.9 gain (0.3, 0.9), (0.2, 0.9) and
  // (0.2, 0.5).
  pts.push_back({pts.back().x, pv.cadre.bas});
  pts.push_back({first.x, pv.cadre.bas});
  pts.push_back(first);
  realwin::draw_polygon(context, pts);
}

}  // namespace

void plot_polygone(int context, int n, int p) {
  if (n <= 0) return;
  const excluded_regions regions;
  std::vector<realwin::point> pts = drawable_points(p, regions);
  // n limits the points that remain after filtering, not the positions in the pattern.
  if (static_cast<int>(pts.size()) > n) pts.resize(static_cast<std::size_t>(n));
  close_polygon(context, pts);
}

void gestion_parties_cachees(int context, int p) {
  const excluded_regions regions;
  std::vector<realwin::point> pts = drawable_points(p, regions);
  // Style 5 fills the area with the pattern's colour. The other styles change just the pen, giving
  // the mask an outline in the background colour.
  if (pv.current_style == 5)
    realwin::new_brush(context, pv.current_color);
  else
    realwin::new_pen(context, pv.back_plot_color);
  close_polygon(context, pts);
}

void filled_polygone(int p, int n, int i_first, int i_last) {
  (void)n;
  // The pattern after the last one holds the base line, of which the first two points are used.
  const int base = pv.Npat + 1;
  if (!has_points(p) || base > pv.nombre_de_points.size() || pv.nombre_de_points(base) < 2)
    return;
  std::vector<realwin::point> pts;
  for (int i = std::max(1, i_first); i <= std::min(i_last, pv.nombre_de_points(p)); ++i) {
    const place q = point_of(i, p);
    if (q.in_frame) pts.push_back({q.x, q.y});
  }
  if (pts.empty()) return;
  const realwin::point first = pts.front();
  // Taken in the order 2, 1 so that the outline returns from the far end to the start without
  // crossing itself. They are not clamped, which keeps the base line's true slope.
  for (int k : {2, 1}) {
    const place q = at(pv.X(k, base), pv.Y(k, base), false);
    pts.push_back({q.x, q.y});
  }
  pts.push_back(first);
  // Opens and ends a paint context of its own, so the caller passes none.
  const int context = realwin::restart_autopaint(plot_window());
  realwin::new_brush(context, 12632256);
  realwin::draw_polygon(context, pts);
  realwin::new_brush(context, pv.back_plot_color);
  realwin::end_autopaint(context);
}

void trace_3dlines(int context) {
  // A step below 1 never reaches the end; such a step draws no line.
  if (pv.lines3D_step < 1 || !has_points(pv.last_file)) return;
  realwin::new_pen(context, pv.common_color, realwin::pen_solid, std::nullopt, pv.common_pen_width);
  const excluded_regions regions;
  const bool leave_out = regions.any() && !pv.plot_in_excluded_regions;
  std::vector<realwin::point> pts;
  for (int i = 1; i <= pv.nombre_de_points(pv.last_file); i += pv.lines3D_step) {
    pts.clear();
    // Joins point i of successive patterns, so each line runs across the patterns. One with fewer
    // points is passed over, and its neighbours are joined directly.
    for_each_pattern([&](int p) {
      if (!has_points(p) || i > pv.nombre_de_points(p)) return;
      const place q = point_of(i, p);
      if (!q.in_frame || (leave_out && regions.contains(pv.X(i, p)))) return;
      pts.push_back({q.x, q.y});
    });
    if (pts.size() >= 2) realwin::draw_polyline(context, pts);
  }
}

void trace_zero_difference(int context) {
  const int a = pv.premier_point, b = pv.dernier_point;
  // trace_des_points leaves both numbers at 0 when the difference pattern was drawn without a
  // line, and the test then stops here.
  if (!has_points(3) || a < 1 || b < 1 || a > pv.nombre_de_points(3) || b > pv.nombre_de_points(3))
    return;
  const double y = pv.cadre.bas - (pv.decalage_difference - core.y_axis_min) * pv.coef_gr_Y;
  realwin::new_pen(context, pv.PRF_pattern(3).color);
  realwin::draw_line(context, at(pv.X(b, 3), 0).x, y, at(pv.X(a, 3), 0).x, y);
}

void trace_ligne_horizontale(int context) {
  const double y = pv.cadre.bas - (pv.Y_line_value - core.y_axis_min) * pv.coef_gr_Y;
  realwin::new_pen(context, realwin::colour_black);
  // The axis length times the scale is the frame's width, so the line spans the frame. Its height
  // is not clamped.
  realwin::draw_line(context, pv.cadre.gauche + (core.x_axis_max - core.x_axis_min) * pv.coef_gr_X,
                     y, pv.cadre.gauche, y);
}

void trace_ligne_verticale(int context) {
  const double x = pv.cadre.gauche + (pv.X_line_value - core.x_axis_min) * pv.coef_gr_X;
  realwin::new_pen(context, realwin::colour_black);
  realwin::draw_line(context, x, pv.cadre.bas - (core.y_axis_max - core.y_axis_min) * pv.coef_gr_Y,
                     x, pv.cadre.bas);
}

namespace {

bool skipped(int p) {
  if (!pv.trace_pattern(p)) return true;
  // When one pattern is picked, pattern 4 of these plots is still drawn along with it.
  if (core.overlay_picked && (prf_plot() || rietan_plot() || jana_plot()) && p != 4 &&
      p != core.picked_pattern)
    return true;
  if (core.overlay_picked && pv.PN_Xtal &&
      (pv.F2calc_F2obs_plot || pv.sintheta_plot || pv.Flipping_ratio_plot) &&
      p != core.picked_pattern)
    return true;
  // For these overlays the last pattern alone is added to the picture already there.
  return (core.overlay_background || core.overlay_selected) && p != pv.Npat;
}

void draw_markers(int context, int p, const excluded_regions& regions) {
  pen_spec current{pv.current_color, realwin::pen_solid, pv.current_pen_width};
  realwin::new_pen(context, current.colour, current.style, std::nullopt, current.width);
  for (int i = 1; i <= pv.nombre_de_points(p); ++i) {
    const place q = point_of(i, p);
    if (!q.in_frame) continue;
    int colour = pv.current_color;
    if (regions.any() && regions.contains(pv.X(i, p))) colour = hidden_colour();
    // Changes the pen at region borders instead of at each point; the marker's fill gets its
    // colour through the call below.
    if (regions.any() && colour != current.colour) {
      current.colour = colour;
      realwin::new_pen(context, current.colour, current.style, std::nullopt, current.width);
    }
    trace_symbole(context, q.x, q.y, pv.current_type, pv.current_size, colour);
  }
}

// The pen of point i when regions exist and point i - 1 was not excluded.
pen_spec region_pen(bool excluded, int colour, int width, int excluded_width) {
  return excluded ? pen_spec{hidden_colour(), realwin::pen_solid, excluded_width}
                  : pen_spec{colour, realwin::pen_solid, width};
}

void draw_line_styles(int context, int p, const excluded_regions& regions) {
  // Indexed by the line style. The caller passes 1 to 3, and any larger style would read past the
  // end.
  static constexpr int kit_style[] = {realwin::pen_solid, realwin::pen_solid, realwin::pen_dashed,
                                      realwin::pen_dotted};
  polyline_builder line(context);
  line.pen({pv.current_color, kit_style[pv.current_style], pv.current_pen_width});
  const bool diff = p == 3 && prf_plot();
  bool previous_excluded = false, first = true;
  for (int i = 1; i <= pv.nombre_de_points(p); ++i) {
    const bool excluded = regions.any() && regions.contains(pv.X(i, p));
    // The pen is left alone after an excluded point. With points 3 and 4 excluded, segments 2-3,
    // 3-4 and 4-5 take the excluded pen and the normal one returns for 5-6, so neither segment
    // crossing a border looks like data.
    if (regions.any() && !previous_excluded)
      line.pen(region_pen(excluded, pv.current_color, pv.current_pen_width, pv.current_pen_width));
    previous_excluded = excluded;
    const place q = point_of(i, p);
    if (!q.in_frame) continue;
    line.add(q.x, q.y);
    if (diff) {
      // Records the first and last points in the frame, between which trace_zero_difference draws
      // its line.
      if (first) pv.premier_point = i;
      pv.dernier_point = i;
    }
    first = false;
  }
  line.finish();
}

void draw_histogram(int context, int p, const excluded_regions& regions) {
  pen_spec current{pv.current_color, realwin::pen_solid, pv.current_pen_width};
  realwin::new_pen(context, current.colour, current.style, std::nullopt, current.width);
  bool previous_excluded = false;
  for (int i = 1; i <= pv.nombre_de_points(p); ++i) {
    const bool excluded = regions.any() && regions.contains(pv.X(i, p));
    if (regions.any() && !previous_excluded) {
      const pen_spec want = region_pen(excluded, pv.current_color, pv.current_pen_width, pv.current_pen_width);
      if (!(want == current)) {
        current = want;
        realwin::new_pen(context, current.colour, current.style, std::nullopt, current.width);
      }
    }
    previous_excluded = excluded;
    const place q = point_of(i, p);
    // Each bar is a separate segment from the point to the bottom of the frame, so nothing is
    // collected into polylines here.
    if (q.in_frame) realwin::draw_line(context, q.x, q.y, q.x, pv.cadre.bas);
  }
}

void draw_error_bars(int context, const excluded_regions& regions) {
  if (!pv.sigY.allocated() || !pv.sigma.allocated()) return;
  auto bars = [&](int p, int column) {
    if (p < 1 || p > pv.sigma.size() || !pv.sigma(p) || !pv.trace_pattern(p) || !has_points(p))
      return;
    // σ data with too few columns fall back to the first one.
    if (column > pv.sigY.extent2()) column = 1;
    const auto& own = pv.pattern(p);
    pen_spec current{own.color, realwin::pen_solid, own.pen_width};
    realwin::new_pen(context, current.colour, current.style, std::nullopt, current.width);
    bool previous_excluded = false;
    const int n = std::min(pv.nombre_de_points(p), pv.sigY.extent1());
    for (int i = 1; i <= n; ++i) {
      const bool excluded = regions.any() && regions.contains(pv.X(i, p));
      if (regions.any() && !previous_excluded) {
        const pen_spec want = region_pen(excluded, own.color, own.pen_width, 1);
        if (!(want == current)) {
          current = want;
          realwin::new_pen(context, current.colour, current.style, std::nullopt, current.width);
        }
      }
      previous_excluded = excluded;
      const place q = point_of(i, p);
      if (!q.in_frame) continue;
      // σ is a length, so it is scaled without an origin: 5 at 0.004 per unit gives a half bar of
      // 0.02.
      plot_error_bar(context, q.x, q.y, pv.sigY(i, column) * pv.coef_gr_Y);
    }
  };
  // With one σ column per pattern each pattern gets its bars; otherwise just the last one in
  // drawing order does, from column 1.
  if (pv.sigma_arrays)
    for_each_pattern([&](int p) { bars(p, p); });
  else
    bars(pv.last_file, 1);
}

}  // namespace

void trace_des_points(int context) {
  if (pv.step_file == 1 && pv.PN_Xtal && !pv.modif_pattern_style && pv.sup == 0) {
    for (int c = 1; c <= 3 && c <= pv.PRF_pattern.size(); ++c) {
      // Changes the stored styles, not a copy: these plots show circles without a line until the
      // user chooses something else.
      pv.PRF_pattern(c).style = 0;
      if (!pv.modif_pattern_marker) {
        pv.PRF_pattern(c).type = 4;
        pv.PRF_pattern(c).size = 2.5f;
      }
    }
  }
  const excluded_regions regions;
  for_each_pattern([&](int p) {
    if (skipped(p)) return;
    // Has to come before the drawing calls of this pattern, which take their colour, size and
    // style from it.
    get_plot_features(p);
    // The mask covers what earlier patterns drew below this curve, so it has to precede the
    // pattern's own markers and line.
    if (!pv.hidden_part) gestion_parties_cachees(context, p);
    if (!has_points(p)) return;
    if (std::fabs(pv.current_size) > 1.0E-5f) draw_markers(context, p, regions);
    // Cleared before drawing, so that numbers from an earlier picture cannot place the zero line.
    if (p == 3 && rietveld_plot()) pv.premier_point = pv.dernier_point = 0;
    switch (pv.current_style) {
      case 1:
      case 2:
      case 3: draw_line_styles(context, p, regions); break;
      case 4: draw_histogram(context, p, regions); break;
      case 5: gestion_parties_cachees(context, p); break;
      default: break;
    }
  });
  if (pv.lines_3d) trace_3dlines(context);
  // Error bars come last, on top of the patterns and the lines joining them.
  if (pv.trace_sigma) draw_error_bars(context, regions);
}

}  // namespace pvu_plot
