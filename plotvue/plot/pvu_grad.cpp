// Frame and graduations: the graduation values, the axis ends and scales, and the
// drawing of the frame, the tics or grid lines and the tic labels.
#include <algorithm>
#include <cmath>

#include "fortio.h"
#include "macros.h"
#include "pvu_plot.h"
#include "realwin.h"

namespace pvu_plot {

namespace {

// Works in two stages that share their results through pv and core. new_graduations turns the
// window limits and the user's choices into a first graduation, a step, a count, the axis ends and
// a scale; new_trace_cadre reads these back to draw the frame, so it has to run afterwards. The
// automatic search multiplies the range by powers of ten until a tenth of it reaches 10, rounds
// that tenth up to one significant digit and divides the results back into data units.
constexpr double epsilon = 1.0E-6;
// Enough decades for any range of 32-bit reals; a range without any (a NaN) stops there.
constexpr int max_decades = 60;
// Bounds the counting in intervals_to, which would not end by itself with a step that is negative
// or too small to move the sum.
constexpr int max_intervals = 10000;

// A range the graduations can divide: increasing and of some width.
void positive_range(double& min, double& max) {
  // An infinite or NaN limit replaces both ends by 0 and 1, since neither the swap nor the
  // widening below could repair it.
  if (!std::isfinite(min) || !std::isfinite(max)) min = 0, max = 1;
  if (max < min) std::swap(min, max);
  // Equal limits are opened around their value: 20 and 20 become 19 and 21 (5 % each side), while
  // 0 and 0 become -1 and 1 because 5 % of a value near zero would still be no usable width.
  if (max - min <= 0) {
    const double half = std::fabs(min) > 1.0E-4 ? 0.05 * std::fabs(min) : 1.0;
    min -= half;
    max += half;
  }
}

// Steps 1-4 of both routines: the range scaled by 10^k until its tenth has a whole
// decade, and the step of one significant digit.  Returns the unit.
double scaled_step(double& min, double& max, double& step, int& k) {
  // Comes first because the logarithm below needs a width above zero.
  positive_range(min, max);
  k = 0;
  step = 0.1 * (max - min);
  int p = static_cast<int>(std::log10(step));
  // The cast cuts towards zero, so p reaches 1 once the step is 10 or more. A range of 10 to 90
  // has a step of 8 and p = 0; one pass makes it 100 to 900 with a step of 80, p = 1 and k = 1.
  // The caller has to divide by 10^k, as min, max and step stay scaled.
  while (p < 1 && k < max_decades) {
    min *= 10;
    max *= 10;
    ++k;
    step = 0.1 * (max - min);
    p = static_cast<int>(std::log10(step));
  }
  const double unit = std::pow(10.0, p);
  int m = static_cast<int>(step / unit);
  // Rounds up to the next whole unit unless the step is already one within the tolerance. For 5 to
  // 120 the step is 11.5 and the unit 10, so m goes from 1 to 2 and the step is 20. Rounding up
  // keeps the count near ten or below.
  if (std::fabs(m - step / unit) > epsilon) ++m;
  step = m * unit;
  return unit;
}

// Finds the smallest count whose last graduation reaches max: first 0, step 20 and max 120 give 6.
// The position is recomputed by multiplication each time, so rounding errors do not add up. A
// first value already at or beyond max gives 0.
int intervals_to(double first, double step, double max) {
  int c = 0;
  while (first + c * step < max && c < max_intervals) ++c;
  return c;
}

}  // namespace

// Chooses the first graduation, the step and the count from the limits alone. min and max are
// rewritten too, with the swapped or widened range if positive_range had to change it.
void graduations_automatiques(float& min, float& max, float& step, int& count, float& first,
                              float& last) {
  double lo = min, hi = max, s = 0;
  int k = 0;
  const double unit = scaled_step(lo, hi, s, k);
  // The first graduation is a multiple of the unit, not of the step, at or below the lower limit.
  // With limits 35 and 150 the unit is 10 and the step 20, so the graduations run 30, 50 and so on
  // up to 150. floor also goes down for negative limits: -5 gives -10.
  double f = unit * std::floor(lo / unit);
  count = intervals_to(f, s, hi);
  double l = f + count * s;
  const double scale = std::pow(10.0, k);
  min = static_cast<float>(lo / scale);
  max = static_cast<float>(hi / scale);
  step = static_cast<float>(s / scale);
  first = static_cast<float>(f / scale);
  last = static_cast<float>(l / scale);
}

// Keeps the first graduation the caller supplies and finds the step, count and last one for it.
// That value is in data units, so the step is divided by the scale before counting. For a window
// of 0 to 115 and a first graduation of 10, the step is 20, the count 6 and the last graduation
// 130.
void new_graduations_automatiques(float& min, float& max, float& step, int& count, float first,
                                  float& last) {
  double lo = min, hi = max, s = 0;
  int k = 0;
  scaled_step(lo, hi, s, k);
  const double scale = std::pow(10.0, k);
  const double step_data = s / scale;
  // The last graduation reaches the end of the window: the frame, which ends there when
  // the last graduation is automatic, then shows all of the data.
  count = intervals_to(first, step_data, hi / scale);
  last = static_cast<float>(first + count * step_data);
  min = static_cast<float>(lo / scale);
  max = static_cast<float>(hi / scale);
  step = static_cast<float>(step_data);
}

namespace {

// The reference members let graduate write straight into pv and core although the struct is passed
// by value. new_graduations fills it by position, and neighbouring members share a type, so a
// changed order here would compile and mix up the values.
struct axis_fields {
  bool grad_auto, first_auto, last_auto;
  float first_user, last_user, plot_min, plot_max;
  float& first;
  float& last;
  float& step;
  int& count;
  float& axis_min;
  float& axis_max;
};

void graduate(axis_fields a) {
  if (a.grad_auto) {
    // Local copies, because the two searches overwrite the limits they are given and the window in
    // pv has to stay as it is.
    float lo = a.plot_min, hi = a.plot_max, step = 0, first = 0, last = 0;
    int count = 0;
    if (!a.first_auto) {
      new_graduations_automatiques(lo, hi, step, count, a.first_user, last);
      a.first = a.first_user;
      a.last = last;
    } else if (a.last_auto) {
      graduations_automatiques(lo, hi, step, count, first, last);
      a.first = first;
      a.last = last;
    } else {
      // An automatic first graduation with a typed last one: the automatic first and step,
      // as many whole steps as reach the typed last graduation.
      graduations_automatiques(lo, hi, step, count, first, last);
      a.first = first;
      a.last = a.last_user;
      // The small addition keeps a quotient such as 4.99999 from losing an interval. With first 0
      // and step 20, a typed last value of 110 gives 5 whole steps, so the final graduation is at
      // 100. The clamp leaves at least one interval.
      count = step > 0 ? static_cast<int>(std::floor((a.last - first) / step + 1.0E-4)) : 1;
      count = std::clamp(count, 1, max_intervals);
    }
    a.step = step;
    a.count = count;
  } else {
    a.first = a.first_auto ? a.plot_min : a.first_user;
    a.last = a.last_auto ? a.plot_max : a.last_user;
    // The count is a divisor on the next line; the correction goes back into pv through the
    // reference.
    if (a.count < 1) a.count = 1;
    a.step = (a.last - a.first) / static_cast<float>(a.count);
  }
  // An automatic end moves the axis out to its graduation, while a typed one leaves the axis at
  // the window limit. This has to follow both branches, which set the graduations it uses.
  a.axis_min = a.first_auto ? a.first : a.plot_min;
  a.axis_max = a.last_auto ? a.last : a.plot_max;
}

// Frame length per data unit, which frame_point multiplies by: a width of 0.8 over an axis of 200
// gives 0.004. An axis without width gives 0 instead of a division by zero.
float scale_of(float extent, float min, float max) {
  return max != min ? extent / (max - min) : 0.0f;
}

}  // namespace

void new_graduations() {
  graduate({pv.grad_auto_X, pv.auto_first_grad_X, pv.auto_last_grad_X, pv.first_grad_X,
            pv.last_grad_X, pv.zoom_Xmin, pv.zoom_Xmax, pv.borne_inf_x, pv.borne_sup_x, pv.div_x,
            pv.grad_X.nb, core.x_axis_min, core.x_axis_max});
  graduate({pv.grad_auto_Y, pv.auto_first_grad_Y, pv.auto_last_grad_Y, pv.first_grad_Y,
            pv.last_grad_Y, pv.zoom_Ymin, pv.zoom_Ymax, pv.borne_inf_y, pv.borne_sup_y, pv.div_y,
            pv.grad_Y.nb, core.y_axis_min, core.y_axis_max});
  // The scales depend on the axis ends written by the two calls above and on the frame size, which
  // dessin sets beforehand.
  pv.coef_gr_X = scale_of(pv.cadre.largeur, core.x_axis_min, core.x_axis_max);
  pv.coef_gr_Y = scale_of(pv.cadre.hauteur, core.y_axis_min, core.y_axis_max);
}

namespace {

// The value of graduation k, a rounding residue of a zero graduation made 0.
double graduation_value(float first, float step, int k) {
  const double v = static_cast<double>(first) + k * static_cast<double>(step);
  // In 32-bit reals -0.3 plus three steps of 0.1 leaves about -7E-9. Without this the zero
  // graduation would count as negative and lose its label when negative ones are switched off.
  return std::fabs(v) < 1.0E-6 * std::fabs(static_cast<double>(step)) ? 0.0 : v;
}

}  // namespace

std::vector<std::string> graduation_labels(float first, float step, int count) {
  int decimals = 0;
  // A first pass finds the largest number of decimals needed, so that the labels of one axis are
  // written alike. There are count + 1 graduations, both ends included.
  for (int k = 0; k <= count; ++k) {
    int nd = 0;
    macros::determ_format(static_cast<float>(graduation_value(first, step, k)), nd, 4);
    decimals = std::max(decimals, nd);
  }
  std::vector<std::string> labels;
  labels.reserve(static_cast<std::size_t>(count) + 1);
  for (int k = 0; k <= count; ++k) {
    const float v = static_cast<float>(graduation_value(first, step, k));
    std::string form;
    macros::format_ecriture(v, decimals, form);
    // The format loses its first and last characters here, and the letter after the first one
    // decides between integer and real editing.
    const std::string descriptor = form.substr(1, form.size() - 2);
    const std::string text =
        form[1] == 'I' ? fortio::edit(descriptor, static_cast<long long>(std::trunc(static_cast<double>(v))))
                       : fortio::edit(descriptor, v);
    labels.push_back(fortio::trim(fortio::adjustl(text)));
  }
  return labels;
}

namespace {

// Pens of the frame drawing by width; a pen is selected only when it changes.
class frame_pens {
 public:
  explicit frame_pens(int context) : context_(context) {}
  void width(int thickness) {
    if (thickness == current_) return;
    realwin::new_pen(context_, pv.frame_color, realwin::pen_solid, 0.001 * thickness);
    current_ = thickness;
  }

 private:
  int context_;
  // No real thickness equals -1, so the first request creates a pen. The stored value is right
  // only as long as nothing else selects a pen on this context in between.
  int current_ = -1;
};

// Offsets of the major tics from the frame's start: evenly spaced when both end
// graduations are automatic, else at the graduation values.
std::vector<double> tic_offsets(bool even, float first, float step, int count, float plot_min,
                                float plot_range, float extent) {
  std::vector<double> d(static_cast<std::size_t>(count) + 1);
  for (int k = 0; k <= count; ++k) {
    // The even form divides by count, which prepare_axis has raised to at least 1. In the other
    // form a graduation of 30 in a window of 10 to 90, over an extent of 0.8, lies at 0.2.
    d[static_cast<std::size_t>(k)] =
        even ? k * static_cast<double>(extent) / count
             : (graduation_value(first, step, k) - plot_min) / plot_range * extent;
  }
  return d;
}

// What one axis draws: the labels, the offsets of its major tics from the frame's start
// and the spacing of its minor tics; its label font is selected.
struct axis_tics {
  int count;
  std::vector<std::string> labels;
  std::vector<double> offsets;
  double minor_step;
};
// Selecting the label font is a side effect the caller relies on: the X axis has to be drawn
// completely before the Y axis is prepared, or its labels would take the Y font.
axis_tics prepare_axis(int context, const plotvue_params::graduation_text_type& text, float first,
                       float step, bool both_auto, float plot_min, float plot_range, float extent) {
  axis_tics a;
  a.count = std::max(text.nb, 1);
  a.labels = graduation_labels(first, step, a.count);
  use_font(context, text.font, text.rotation);
  a.offsets = tic_offsets(both_auto, first, step, a.count, plot_min, plot_range, extent);
  a.minor_step = a.offsets.size() > 1 ? a.offsets[1] - a.offsets[0] : 0;
  return a;
}

}  // namespace

void new_trace_cadre(int context) {
  const auto& c = pv.cadre;
  frame_pens pens(context);
  if (pv.frame_line_thickness > 0) {
    pens.width(pv.frame_line_thickness);
    if (pv.X_line_up) realwin::draw_line(context, c.droite, c.haut, c.gauche, c.haut);
    if (pv.Y_line_right) realwin::draw_line(context, c.droite, c.bas, c.droite, c.haut);
    if (pv.X_line_down) realwin::draw_line(context, c.gauche, c.bas, c.droite, c.bas);
    if (pv.Y_line_left) realwin::draw_line(context, c.gauche, c.haut, c.gauche, c.bas);
  }

  // ---- X
  const axis_tics xa = prepare_axis(context, pv.grad_X, pv.borne_inf_x, pv.div_x,
                                    pv.auto_first_grad_X && pv.auto_last_grad_X, pv.zoom_Xmin,
                                    pv.delta_x, c.largeur);
  const int nx = xa.count;
  const std::vector<double>& dx = xa.offsets;
  const double minor_dx = xa.minor_step;
  const int mx = pv.X_tics_number;
  for (int k = 0; k <= nx; ++k) {
    const double x = c.gauche + dx[static_cast<std::size_t>(k)];
    if (pv.major_X_tics.thickness > 0) {
      pens.width(pv.major_X_tics.thickness);
      const double len = 0.0025 * pv.major_X_tics.length;
      // A grid line crosses the whole frame and takes the place of the major tics on both sides.
      if (pv.grille_X) {
        realwin::draw_line(context, x, c.bas - c.hauteur, x, c.bas);
      } else {
        if (pv.X_line_down) realwin::draw_line(context, x, c.bas - len, x, c.bas);
        if (pv.X_line_up) realwin::draw_line(context, x, c.haut + len, x, c.haut);
      }
    }
    // Minor tics fill the gap before graduation k, so the first graduation has none. The number
    // counts subdivisions: 5 draws four tics, at 1/5 to 4/5 of the gap back from the major one.
    if (k >= 1 && mx != 1 && mx > 0 && pv.minor_X_tics.thickness > 0) {
      pens.width(pv.minor_X_tics.thickness);
      const double len = 0.0025 * pv.minor_X_tics.length;
      for (int m = 1; m <= mx - 1; ++m) {
        const double xm = x - (static_cast<double>(m) / mx) * minor_dx;
        if (pv.X_line_down) realwin::draw_line(context, xm, c.bas - len, xm, c.bas);
        if (pv.X_line_up) realwin::draw_line(context, xm, c.haut + len, xm, c.haut);
      }
    }
    if (pv.grad_X.write) {
      const std::string& text = xa.labels[static_cast<std::size_t>(k)];
      // Centres the label roughly by moving it left half a character, taken as 0.005, for each
      // character.
      realwin::write_text(context, text, x - 0.005 * static_cast<double>(text.size()), c.bas + 0.02,
                          pv.grad_X.color, realwin::colour_transparent);
    }
  }

  // ---- Y
  const axis_tics ya = prepare_axis(context, pv.grad_Y, pv.borne_inf_y, pv.div_y,
                                    pv.auto_first_grad_Y && pv.auto_last_grad_Y, pv.zoom_Ymin,
                                    pv.delta_y, c.hauteur);
  core.y_labels_left = c.gauche;
  const int ny = ya.count;
  const std::vector<double>& e = ya.offsets;
  const double minor_dy = ya.minor_step;
  const int my = pv.Y_tics_number;
  for (int k = 0; k <= ny; ++k) {
    const double ek = e[static_cast<std::size_t>(k)];
    const double y = c.bas - ek;
    if (pv.grad_Y.write &&
        (graduation_value(pv.borne_inf_y, pv.div_y, k) >= 0 || pv.write_neg_grad)) {
      const std::string& text = ya.labels[static_cast<std::size_t>(k)];
      // Labels end near the left side of the frame, either by their measured width, which depends
      // on the selected font, or by an estimate of 0.01 per character.
      const double x = core.label_width_by_extent
                           ? c.gauche - 0.01 - realwin::get_text_extent(context, text)
                           : c.gauche - 0.02 - 0.01 * static_cast<double>(text.size());
      // Keeps the leftmost label start for use outside this function; it was reset to the frame's
      // left side before the loop.
      core.y_labels_left = std::min(core.y_labels_left, static_cast<float>(x));
      realwin::write_text(context, text, x, y - 0.015, pv.grad_Y.color, realwin::colour_transparent);
    }
    if (pv.major_Y_tics.thickness > 0) {
      pens.width(pv.major_Y_tics.thickness);
      const double len = 0.0025 * pv.major_Y_tics.length;
      if (pv.grille_Y) {
        realwin::draw_line(context, c.gauche + c.largeur, y, c.gauche, y);
      } else {
        if (pv.Y_line_left) realwin::draw_line(context, c.gauche + len, y, c.gauche, y);
        if (pv.Y_line_right) realwin::draw_line(context, c.droite - len, y, c.droite, y);
      }
    }
    if (k >= 1 && my != 1 && my > 0 && pv.minor_Y_tics.thickness > 0) {
      pens.width(pv.minor_Y_tics.thickness);
      const double len = 0.0025 * pv.minor_Y_tics.length;
      for (int m = 1; m <= my - 1; ++m) {
        // Screen y grows downwards, so subtracting less of the offset puts the minor tic below its
        // major one, towards the previous graduation.
        const double ym = c.bas - (ek - (static_cast<double>(m) / my) * minor_dy);
        if (pv.Y_line_left) realwin::draw_line(context, c.gauche + len, ym, c.gauche, ym);
        if (pv.Y_line_right) realwin::draw_line(context, c.droite - len, ym, c.droite, ym);
      }
    }
  }
}

}  // namespace pvu_plot
