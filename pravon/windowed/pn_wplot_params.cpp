// pn_wplot_params: the live plot of the windowed build, and plot_patterns,
// the redraw the least-squares loop calls after a cycle.
#include "pn_wplot_params.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "fortio.h"
#include "pn_wdialogs.h"
#include "pravon_hooks.h"
#include "pravon_params.h"
#include "realwin.h"

namespace pn_wplot_params {

plot_state_type plot_state;

namespace {

namespace pp = pravon_params;
using realwin::point;
plot_state_type& ps = plot_state;

// Limits the count to the rows allocated and gives 0 before allocation, so loops from 1 to this
// count stay inside the arrays.
int points_of(int n) { return std::clamp(pp::refinement_state.pattern[n].NPTS, 0, pp::TXV.allocated() ? pp::TXV.rows() : 0); }

float x_of(int i, int n) { return pp::TXV(i, n); }
// The calculated intensity with its background.
float calc_of(int i, int n) { return pp::YC(i, n) + pp::BK(i, n); }

// Window fractions of a data point.
float xw_of(float x) { return ps.frame_left + (x - ps.x_start) * ps.x_scale; }
// Window fractions grow downward, hence the subtraction from the bottom of the frame. Valid only
// after graduations has set the start and scale.
float yw_of(float y) { return ps.frame_bottom - (y - ps.y_start) * ps.y_scale; }
// A value beyond the axis is drawn on the edge of the frame instead of outside it.
float clamp_y(float yw) { return std::clamp(yw, ps.frame_top, ps.frame_bottom); }
bool inside_x(float xw) { return !(xw < ps.frame_left || xw > ps.frame_right); }

bool excluded(int n, float x) {
  int flag = 0;
  test_zone_exclue(n, x, flag);
  return flag == 1;
}

}  // namespace

// The part below 134217728 holds the indices and drops out in the division. A code of 134217728 +
// bytes gives q = 1, phase 1; the negative code -(134217728 + bytes) gives q = -1, so 8 + 1 =
// phase 9.
int phase_of_code(int code) {
  const int q = code / 134217728;  // truncated toward zero
  return q >= 0 ? q : 8 - q;
}

// Resets the state but carries the window and fonts over. It must run before calcul_extrema, which
// only widens the ranges it finds and would otherwise keep those of the pattern before.
void pn_plot_ini() {
  const int window = ps.plot_window;
  const int fonts[3] = {ps.label_font, ps.legend_font, ps.rotated_font};
  ps = plot_state_type{};
  ps.plot_window = window;
  // Starts blank, so a pattern whose unit has no legend in display_legendes gets an empty one.
  ps.x_legend.assign(64, ' ');
  ps.y_legend.assign(64, ' ');
  // The fonts are made once and reused by every redraw.
  ps.label_font = fonts[0] != 0 ? fonts[0] : realwin::select_font("Times New Roman", 12);
  ps.legend_font = fonts[1] != 0 ? fonts[1] : realwin::select_font("Times New Roman", 14);
  ps.rotated_font = fonts[2] != 0 ? fonts[2] : realwin::select_font("Times New Roman", 14, false, false, false, false, 90.0);
}

// Both limits belong to the region: with 9000 to 11000, x = 9000 and x = 11000 are excluded. The
// count is capped at IEXCL, so the loop stays within the table.
void test_zone_exclue(int n, float x, int& flag) {
  const auto& pat = pp::refinement_state.pattern[n];
  flag = 0;
  for (int j = 1; j <= std::min(pat.Nex, pp::IEXCL); ++j)
    if (pat.LowT(j) <= x && x <= pat.HighT(j)) {
      flag = 1;
      return;
    }
}

// Opens an empty range, 5 to 5 becoming 4 to 6; a zero span would give graduations_automatiques
// the logarithm of zero.
void test_min_max(float& lo, float& hi) {
  if (std::fabs(hi - lo) < 1.0e-6f) {
    lo -= 1.0f;
    hi += 1.0f;
  }
}

void calcul_extrema(int n) {
  const auto& rs = pp::refinement_state;
  const auto& pat = rs.pattern[n];
  // With no point in range these stay as they are, first above last, which trace_des_points takes
  // as nothing to draw.
  ps.first_point = 90000;
  ps.last_point = -90000;
  const int np = points_of(n);
  for (int i = 1; i <= np; ++i) {
    const float x = x_of(i, n);
    if (x < pat.v2Th1_TOF1 || x > pat.v2Th2_TOF2) continue;
    // Taken before the exclusion test, so the index range may hold excluded points; the drawing
    // loops have to test them again.
    ps.first_point = std::min(ps.first_point, i);
    ps.last_point = std::max(ps.last_point, i);
    if (pat.Nex > 0 && excluded(n, x)) continue;
    ps.x_min = std::min(ps.x_min, x);
    ps.x_max = std::max(ps.x_max, x);
    const float y = pp::Y(i, n), c = calc_of(i, n);
    ps.y_min = std::min({ps.y_min, y, c});
    ps.y_max = std::max({ps.y_max, y, c});
    ps.diff_min = std::min(ps.diff_min, y - c);
    ps.diff_max = std::max(ps.diff_max, y - c);
  }
  // Kept before y_min is lowered, because the marks and the difference curve are placed relative
  // to the lowest data value.
  ps.data_y_min = ps.y_min;
  const float dy = ps.y_max - ps.y_min;
  const float s = 0.2f * dy * (1.0f + 0.15f * static_cast<float>(rs.Nph));
  // Shifts the difference curve below the data, with room s for the rows of marks. For data from
  // 100 to 900, differences from -20 to 20 and nine phases, s is 376 and the offset -416; the
  // curve then runs from -336 to -296, and y_min becomes 100 - 20 - 416 = -336, its lowest point.
  ps.diff_offset = ps.diff_min - ps.diff_max - s;
  ps.y_min = ps.y_min + ps.diff_min + ps.diff_offset;
  test_min_max(ps.x_min, ps.x_max);
  test_min_max(ps.y_min, ps.y_max);
}

// Aims at about ten intervals, with the step rounded up to a whole multiple of a power of ten.
// From 10 to 150 a tenth is 14, p is 10 and k goes from 1 to 2: step 20, start 10, seven
// intervals, end 150. Needs hi above lo, which test_min_max ensures.
void graduations_automatiques(float lo, float hi, float& step, int& intervals, float& start, float& end) {
  const double s0 = 0.1 * (static_cast<double>(hi) - lo);
  // Truncation goes toward zero, so a tenth between 0.1 and 1 gives p = 1: a span of 0 to 5 gets
  // step 1, not 0.5.
  const double e = std::trunc(std::log10(s0));
  const double p = std::pow(10.0, e);
  double k = std::trunc(s0 / p);
  // The tolerance keeps a quotient that is whole but for rounding from being raised to the next
  // step.
  if (std::fabs(k - s0 / p) > 1.0e-6) k += 1.0;
  const double st = k * p;
  // Rounded down to a multiple of p, not of the step: with p = 10, a lower limit of 37 starts the
  // axis at 30.
  const double first = std::floor(lo / p) * p;
  int m = 0;
  while (first + m * st < hi && m < 100000) ++m;
  step = static_cast<float>(st);
  start = static_cast<float>(first);
  intervals = m;
  end = static_cast<float>(first + m * st);
}

// Run after calcul_extrema. The scales use the rounded ends of the axes, not the extrema, so that
// the ticks divide the frame evenly.
void graduations() {
  graduations_automatiques(ps.x_min, ps.x_max, ps.x_step, ps.x_intervals, ps.x_start, ps.x_end);
  graduations_automatiques(ps.y_min, ps.y_max, ps.y_step, ps.y_intervals, ps.y_start, ps.y_end);
  ps.x_scale = ps.frame_width / (ps.x_end - ps.x_start);
  ps.y_scale = ps.frame_height / (ps.y_end - ps.y_start);
}

// Counts the decimals left after dropping trailing zeros from five: 2.25 gives 25000, three zeros,
// so 2 decimals; 0.05 gives " 5000", also 2.
void determ_format(float v, int& decimals) {
  const double a = std::fabs(static_cast<double>(v));
  const double f = a - std::trunc(a);
  const long long k = std::llround(f * 100000.0);  // halves away from zero
  // A fraction that rounds to a whole needs no decimals.
  if (k == 0 || k >= 100000) {
    decimals = 0;
    return;
  }
  const std::string text = fortio::edit("I5", k);
  int z = 0;
  for (auto it = text.rbegin(); it != text.rend() && *it == '0'; ++it) ++z;
  decimals = 5 - z;
}

// Writes the number into a wide field, trims it and takes its length as the width: 150 gives
// "(I3)", -20 also "(I3)", and 0.5 with one decimal "(F3.1)".
void format_ecriture(float v, int decimals, std::string& descriptor) {
  if (decimals == 0) {
    const std::string t = fortio::trim(fortio::adjustl(fortio::edit("I20", static_cast<long long>(std::trunc(v)))));
    descriptor = "(I" + std::to_string(t.size()) + ")";
  } else {
    const std::string t = fortio::trim(fortio::adjustl(fortio::edit("F16." + std::to_string(decimals), v)));
    descriptor = "(F" + std::to_string(t.size()) + "." + std::to_string(decimals) + ")";
  }
}

std::string tick_label(float v, int decimals) {
  std::string descriptor;
  format_ecriture(v, decimals, descriptor);
  // Takes off the brackets, as the edit call wants the bare descriptor.
  const std::string edit = descriptor.substr(1, descriptor.size() - 2);
  if (decimals == 0) return fortio::edit(edit, static_cast<long long>(std::trunc(v)));
  return fortio::edit(edit, v);
}

// The largest need on the axis counts, so 0, 0.5 and 1 are labelled with one decimal each.
int axis_decimals(float start, float step, int intervals) {
  int decimals = 0;
  for (int j = 0; j <= intervals; ++j) {
    int d = 0;
    determ_format(start + static_cast<float>(j) * step, d);
    decimals = std::max(decimals, d);
  }
  return decimals;
}

void thermometre(int context, int cycle) {
  const int ncy = pp::refinement_state.NCY;
  realwin::set_font(context, ps.legend_font);
  realwin::write_text(context, fortio::trim(fortio::write_str("(I2,A,I2)", cycle, "/", ncy)), 0.92, 0.005,
                      ps.text_colour);
  realwin::new_pen(context, light_grey);
  realwin::draw_rectangle(context, 0.1, 0.0, 0.9, 0.03);
  realwin::new_brush(context, light_grey);
  // Cycle 5 of 10 fills the bar up to 0.5; without cycles it stays empty.
  const double fill = ncy > 0 ? 0.1 + 0.8 * static_cast<double>(cycle) / ncy : 0.1;
  realwin::draw_rectangle(context, 0.1, 0.0, fill, 0.03);
  // Set back so that the frame drawn next is not filled grey.
  realwin::new_brush(context, white);
}

void trace_cadre(int context) {
  realwin::new_pen(context, black, realwin::pen_solid, 0.003);
  realwin::draw_rectangle(context, ps.frame_left, ps.frame_top, ps.frame_right, ps.frame_bottom);
  realwin::set_font(context, ps.label_font);
  // One number of decimals for the labels of an axis.
  const int dx = axis_decimals(ps.x_start, ps.x_step, ps.x_intervals);
  for (int j = 0; j <= ps.x_intervals; ++j) {
    const double xw = ps.frame_left + j * static_cast<double>(ps.frame_width) / std::max(ps.x_intervals, 1);
    // The first and last positions lie on the frame itself and need no tick.
    if (j > 0 && j < ps.x_intervals) {
      realwin::draw_line(context, xw, 0.85, xw, 0.84);
      realwin::draw_line(context, xw, 0.16, xw, 0.15);
    }
    const std::string label = tick_label(ps.x_start + static_cast<float>(j) * ps.x_step, dx);
    // Moves the label left by half its estimated width, 0.01 per character: three characters shift
    // it by 0.015.
    realwin::write_text(context, label, xw - 0.005 * static_cast<double>(label.size()), 0.865, ps.text_colour);
  }
  const int dy = axis_decimals(ps.y_start, ps.y_step, ps.y_intervals);
  for (int j = 0; j <= ps.y_intervals; ++j) {
    const double yw = ps.frame_bottom - j * static_cast<double>(ps.frame_height) / std::max(ps.y_intervals, 1);
    if (j > 0 && j < ps.y_intervals) {
      realwin::draw_line(context, 0.16, yw, 0.15, yw);
      realwin::draw_line(context, 0.85, yw, 0.84, yw);
    }
    const float v = ps.y_start + static_cast<float>(j) * ps.y_step;
    // The part below zero makes room for marks and differences, so it keeps its ticks but gets no
    // labels.
    if (v < 0.0f) continue;
    const std::string label = tick_label(v, dy);
    const double x = 0.13 - 0.01 * static_cast<double>(label.size());
    realwin::write_text(context, label, x, yw - 0.02, ps.text_colour);
    // Passed to display_legendes, which sets the rotated legend left of the widest label.
    ps.leftmost_label = std::min(ps.leftmost_label, static_cast<float>(x));
  }
}

// Draws around x_pos and y_pos of the shared state, which the caller must set first. Kind 3 falls
// through to join the upright and the diagonal cross; 5 and 7 set a brush, then draw the shapes of
// 4 and 6.
void trace_symbole(int context, int kind, float size, int colour) {
  const double h = 0.002 * size, x = ps.x_pos, y = ps.y_pos;
  switch (kind) {
    case 1:
    case 3:
      realwin::draw_line(context, x, y + h, x, y - h);
      realwin::draw_line(context, x + h, y, x - h, y);
      if (kind == 1) break;
      [[fallthrough]];
    case 2:
      realwin::draw_line(context, x + h, y + h, x - h, y - h);
      realwin::draw_line(context, x + h, y - h, x - h, y + h);
      break;
    case 5:
      realwin::new_brush(context, colour);
      [[fallthrough]];
    case 4:
      realwin::draw_circle(context, x, y, h);
      break;
    case 7:
      realwin::new_brush(context, colour);
      [[fallthrough]];
    case 6:
      realwin::draw_rectangle(context, x - h, y - h, x + h, y + h);
      break;
    case 8:
      realwin::draw_line(context, x, y + 2 * h, x, y - 2 * h);
      break;
    default:
      break;
  }
}

void trace_des_points(int context, int n) {
  const auto& rs = pp::refinement_state;
  const auto& pat = rs.pattern[n];
  const int first = ps.first_point, last = ps.last_point;
  std::vector<point> calc, diff;
  // Without this test an empty range would turn a negative count into a huge unsigned size.
  if (first <= last) {
    calc.reserve(static_cast<std::size_t>(last - first + 1));
    diff.reserve(static_cast<std::size_t>(last - first + 1));
  }
  // Observed points.
  realwin::new_pen(context, red);
  for (int i = first; i <= last; ++i) {
    const float x = x_of(i, n);
    if (pat.Nex > 0 && excluded(n, x)) continue;
    const float xw = xw_of(x);
    if (!inside_x(xw)) continue;
    ps.x_pos = xw;
    ps.y_pos = clamp_y(yw_of(pp::Y(i, n)));
    trace_symbole(context, 4, 1.5f, red);
  }
  // The calculated pattern and the difference, each one line through the
  // points drawn (skipped points are bridged).
  for (int i = first; i <= last; ++i) {
    const float x = x_of(i, n);
    if (pat.Nex > 0 && excluded(n, x)) continue;
    const float xw = xw_of(x);
    if (!inside_x(xw)) continue;
    const float c = calc_of(i, n);
    calc.push_back({xw, clamp_y(yw_of(c))});
    diff.push_back({xw, clamp_y(yw_of(pp::Y(i, n) - c + ps.data_y_min + ps.diff_offset))});
  }
  realwin::new_pen(context, black);
  // A line needs at least two points.
  if (calc.size() > 1) realwin::draw_polyline(context, calc);
  if (diff.size() > 1) realwin::draw_polyline(context, diff);
  // Reflection marks, phase by phase below the data.
  if (first > last) return;
  realwin::new_pen(context, green);
  const float zero = pat.pattern_params[1].value;
  // Bounded by the rows allocated, as the reflection counts come from the phases and not from the
  // array.
  const int marks = pp::IREFS.allocated() ? std::min(ps.bragg_marks, pp::IREFS.rows()) : 0;
  for (int k = 1; k <= marks; ++k) {
    const float x = pp::refs(k, 2, n) + zero;
    if (x < pat.v2Th1_TOF1 || x > pat.v2Th2_TOF2 || excluded(n, x)) continue;
    const float xw = xw_of(x);
    if (!inside_x(xw)) continue;
    const int p = phase_of_code(pp::IREFS(k, n));
    // Each phase has its own row, 5 percent of the data height further down: for data from 100 to
    // 900, phase 1 lies at 60 and phase 9 at -260.
    const float y = ps.data_y_min - 0.05f * static_cast<float>(p) * (ps.y_max - ps.data_y_min);
    ps.x_pos = xw;
    ps.y_pos = clamp_y(yw_of(y));
    trace_symbole(context, 8, 2.5f, green);
  }
}

// Must follow trace_cadre, which finds the leftmost label.
void display_legendes(int context, int n) {
  const auto& rs = pp::refinement_state;
  switch (rs.pattern[n].Uni) {
    case 0: fortio::assign_fixed(ps.x_legend, "2 Theta (deg.)"); break;
    case 1: fortio::assign_fixed(ps.x_legend, "Time of flight (microsec.)"); break;
    case 2: fortio::assign_fixed(ps.x_legend, "Energy (KeV)"); break;
    default: break;
  }
  fortio::assign_fixed(ps.y_legend, "Intensity (a.u.)");
  realwin::set_font(context, ps.legend_font);
  realwin::write_text(context, fortio::trim(ps.x_legend), 0.6, 0.925, ps.text_colour);
  // Without a Y label in this redraw the legend stands where a one-digit
  // label would have put it.
  const double left = ps.leftmost_label < 1.0f ? ps.leftmost_label : 0.12;
  realwin::set_font(context, ps.rotated_font);
  realwin::write_text(context, fortio::trim(ps.y_legend), left - 0.05, 0.5, ps.text_colour);
  realwin::set_font(context, ps.legend_font);
  realwin::write_text(context, fortio::trim(rs.title), 0.0, 0.06, ps.text_colour, realwin::colour_transparent,
                      realwin::text_centre);
}

void plot_patterns(int cycle) {
  namespace wp = pn_wplot_params;
  auto& rs = pravon_params::refinement_state;
  auto& ps = wp::plot_state;
  for (int n = 1; n <= rs.NPATT; ++n) {
    // The reset comes first in each pass; extrema, scales and drawing then build on each other in
    // this order.
    wp::pn_plot_ini();
    ps.bragg_marks = 0;
    for (int ph = 1; ph <= std::min(rs.Nph, pravon_params::NPHT); ++ph) ps.bragg_marks += rs.phase_pattern[ph][n].n_refl;
    wp::calcul_extrema(n);
    wp::graduations();
    const std::string title = "Pravon Refinement for pattern # " + fortio::edit("I2", n);
    // The user may have closed the window, so a stored number alone does not prove that it exists.
    if (ps.plot_window == 0 || !realwin::window_exists(ps.plot_window))
      ps.plot_window = realwin::create_window(fortio::trim(title), 0.15, 0.47, 0.7, 0.53);
    const int context = realwin::start_autopaint(ps.plot_window);
    wp::thermometre(context, cycle);
    wp::trace_cadre(context);
    wp::trace_des_points(context, n);
    wp::display_legendes(context, n);
    realwin::end_autopaint(context);
    // The last pattern's window stays open, and no question follows.
    if (n == rs.NPATT) break;
    int stop_loop = 0;
    dialog_box_next(n, stop_loop);
    if (stop_loop == 1) break;
    realwin::destroy_window(ps.plot_window);
    // Makes the next pass create a window with its own title, since pn_plot_ini carries this
    // number over.
    ps.plot_window = 0;
  }
  // Only this setting of the first pattern brings up the stop dialog and the question after the
  // cycle; the question between patterns does not depend on it.
  if (rs.pattern[1].Ls2 == -4) {
    if (cycle == 1) stop_dialog_box();
    dialog_box_continue(cycle);
  }
}

}  // namespace pn_wplot_params
