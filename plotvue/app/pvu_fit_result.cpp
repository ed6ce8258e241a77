// Around a constant-wavelength peak fit: picking the background ends and the peaks with
// the mouse, the result window of the refined values (with the per-fit records of the
// growing result files), and the plot of the observed, calculated, single-peak and
// difference curves with the peak marks.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "fortio.h"
#include "menu_module.h"
#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_cont.h"
#include "pvu_cw_model.h"
#include "pvu_mouse.h"
#include "pvu_pf_files.h"
#include "pvu_plot.h"
#include "pvu_safe_write.h"
#include "realwin.h"

using plotvue_params::pv;
namespace fit = cw_peak_fit;

namespace {

constexpr int red = realwin::rgb(255, 0, 0);
constexpr int blue = realwin::rgb(0, 0, 255);
constexpr int black = realwin::rgb(0, 0, 0);
constexpr int dark_green = realwin::rgb(0, 128, 0);
// The limit is also spelled out in the message of left_click; change both together.
constexpr int max_picked_peaks = 15;

// One-based access to the fit's parameter vector, which is not the global pv. Here 6 holds the
// common squared width, 10 and 11 the background at its two ends, and each peak takes four places
// from 12 on: position, intensity, width, and one this code leaves alone. Peak 2 thus starts at
// 16.
float& par(int j) { return fit::vs.pv[static_cast<std::size_t>(j - 1)]; }

// The instruction in the first item of the status bar.
void status_instruction(const std::string& text) {
  auto& bar = menu_module::status_bar;
  // Without any item there is no first one to write to.
  if (menu_module::nb_status_in_status_bar < 1) return;
  auto& first = bar[0];
  realwin::set_status_item(first, realwin::status_text, first.width, text);
  realwin::set_status_bar(std::span(bar.data(), static_cast<std::size_t>(menu_module::nb_status_in_status_bar)));
}

// The line through the two background clicks, kept from one click to the next.
struct picking_state {
  float slope = 0, intercept = 0;
  float last_fx = 0, last_fy = 0;  // the previous click, in window fractions
};
picking_state picking;

// The click counter decides what a click means: 1 and 2 are the background ends, then each peak
// takes two, its top and its half height. With no peak finished these are clicks 3 and 4; after
// the first peak npeak is 1 and they are 5 and 6. The counter and npeak must therefore advance
// together.
void left_click(const realwin::mouse_event& e) {
  if (pv.npeak >= max_picked_peaks) {
    realwin::message_box("!! Maximum peaks number = 15 !!", "Profile fitting procedure");
    return;
  }
  double fx = 0, fy = 0;
  realwin::point_to_portion(e.window != 0 ? e.window : realwin::main_window(), e.x, e.y, fx, fy);
  float x = 0, y = 0;
  get_position_curseur("X", static_cast<float>(fx), x);
  get_position_curseur("Y", static_cast<float>(fy), y);
  const auto& frame = pvu_plot::core;
  // A click outside the plot frame returns before the counter moves, so the same step is still
  // awaited.
  if (!(frame.x_axis_min <= x && x <= frame.x_axis_max && frame.y_axis_min <= y && y <= frame.y_axis_max)) return;

  pv.peakmod_selected_point += 1;
  const int c = pv.peakmod_selected_point;
  const int top = 4 * pv.npeak + 12;  // position of the peak being picked
  enum class what { left_background, right_background, peak_top, half_height, nothing } kind = what::nothing;
  float width = 0;
  if (c == 1) {
    kind = what::left_background;
    fit::ain = x;
    par(10) = y;
    fit::bac_pos[0] = x;
    status_instruction("Mouse: Left : select right background / Right: cancel");
  } else if (c == 2) {
    kind = what::right_background;
    fit::afin = x;
    par(11) = y;
    fit::bac_pos[1] = x;
    status_instruction("Mouse: Left : select intensity / Right: cancel");
    // Needs both ends, hence the second click. Ends of 100 at x = 10 and 120 at x = 20 give slope
    // 2 and intercept 80.
    picking.slope = (par(11) - par(10)) / (fit::afin - fit::ain);
    picking.intercept = par(10) - fit::ain * picking.slope;
  } else if (c == 2 * pv.npeak + 3) {
    kind = what::peak_top;
    if (!pv.peak_search) status_instruction("Mouse: Left : select Fwhm / Right: cancel");
    par(top) = x;
    // The height is taken above the background line: with slope 2 and intercept 80, a click at x =
    // 15, y = 500 gives 500 - 110 = 390.
    par(top + 1) = y - (picking.slope * x + picking.intercept);
  } else if (c == 2 * pv.npeak + 4) {
    kind = what::half_height;
    // Twice the distance from the top, so either flank may be clicked: a top at 15 and a click at
    // 15.2 give 0.4.
    width = 2.0f * std::fabs(par(top) - x);
    par(top + 2) = width;
    // npeak has not yet counted this peak, so it is the zero-based index of its width.
    fit::fwhm1[static_cast<std::size_t>(pv.npeak)] = width;
    status_instruction("Mouse: Left : select intensity / Right: cancel");
  }

  // Everything drawn for this click goes between this call and end_autopaint, which must be
  // reached on each path of the switch.
  const int context = realwin::restart_autopaint(realwin::main_window());
  realwin::new_pen(context, red);
  pvu_plot::trace_symbole(context, fx, fy, 5, 0.5f, red);
  switch (kind) {
    case what::left_background: realwin::draw_line(context, fx, fy, fx, fy); break;
    // Joins the two background clicks, using the previous position before it is replaced at the
    // end of the function.
    case what::right_background: realwin::draw_line(context, fx, fy, picking.last_fx, picking.last_fy); break;
    case what::peak_top: {
      float base = 0;
      get_coord_pixel("Y", picking.slope * x + picking.intercept, base);
      // Keeps the foot of the vertical line from passing pv.cadre.bas when the background lies
      // beyond it.
      base = std::min(base, pv.cadre.bas);
      realwin::draw_line(context, fx, fy, fx, base);
      break;
    }
    case what::half_height: {
      // The matching point on the other flank: a click at 15.2 on a peak at 15 with width 0.4 is
      // mirrored to 14.8.
      const float mirror = x >= par(top) ? x - width : x + width;
      float mfx = 0;
      get_coord_pixel("X", mirror, mfx);
      pvu_plot::trace_symbole(context, mfx, fy, 5, 0.5f, red);
      realwin::draw_line(context, mfx, fy, fx, fy);
      // A peak counts once its width is known, so a top picked without a half height is ignored by
      // right_click.
      pv.npeak += 1;
      break;
    }
    case what::nothing: break;
  }
  realwin::end_autopaint(context);
  picking.last_fx = static_cast<float>(fx);
  picking.last_fy = static_cast<float>(fy);
}

// Ends the picking. With no finished peak it cancels the mode and redraws; otherwise it turns the
// picked values into starting parameters and, if peakmod_calcul is set, starts the fit.
void right_click() {
  status_instruction(" ");
  const int n = pv.npeak;
  if (n < 1) {
    pv.peakmod_calcul = false;
    pv.peakmod_again = false;
    realwin::update_menu_item(menu_module::item(611), realwin::menu_enabled);
    general_status_bar();
    dessin();
    return;
  }
  float mean = 0;
  for (int i = 0; i < n; ++i) mean += fit::fwhm1[static_cast<std::size_t>(i)];
  mean /= static_cast<float>(n);
  // Several peaks share one width, stored squared: widths 0.2 and 0.4 have the mean 0.3 and give
  // 0.09. A single peak leaves this term at zero.
  par(6) = n > 1 ? mean * mean : 0.0f;
  for (int i = 1; i <= n; ++i) {
    // Height times width makes the intensity an area-like value: 390 with width 0.4 becomes 156.
    // The peak's own width place is then cleared, as the shared term carries it.
    par(13 + 4 * (i - 1)) *= fit::fwhm1[static_cast<std::size_t>(i - 1)];
    par(14 + 4 * (i - 1)) = 0;
  }
  // A lone peak carries its width in its own shift.
  if (n == 1) par(14) = fit::fwhm1[0];
  pv.add_peaks = false;
  if (pv.peakmod_calcul) cwl_peakmod_procedure();
}

// ------------------------------------------------------------------- result plot --

std::string title_record() {
  // The file number counts from 1; outside the list the title is left blank. Padding or cutting to
  // 256 characters gives the record a fixed length.
  const int p = pv.num_file_on_screen;
  std::string title = p >= 1 && p <= pv.data_file.size() ? pv.data_file(p).title : std::string();
  title.resize(256, ' ');
  return "! TITLE: " + title;
}

// The whole text is built first and handed over in one write. The loop runs over x, so y must be
// at least as long.
void write_curve_file(const std::string& file, const std::vector<std::string>& head, std::span<const float> x,
                      std::span<const float> y) {
  std::string text = title_record() + '\n';
  for (const auto& l : head) text += l + '\n';
  for (std::size_t i = 0; i < x.size(); ++i) text += fortio::write_str("(2(2X,F12.5))", x[i], y[i]) + '\n';
  pvu_safe_write::write_whole_file(file, text);
}

// The next pattern slot of the plot, or 0 when only the computed-curve slot is left.
int add_pattern() {
  // With MaxCourbes at 10 the last slot given out is 9. Callers skip both the curve and its file
  // on 0.
  if (pv.Npat + 1 == pv.MaxCourbes) return 0;
  pv.Npat += 1;
  return pv.Npat;
}

// An empty name or a negative colour keeps what the slot already has. Points beyond the first
// extent of pv.X are not plotted, though the curve file written by the caller still holds them.
void set_curve(int p, const std::string& name, const std::string& title, std::span<const float> x,
               std::span<const float> y, int colour, int type, float size, int style) {
  const int n = std::min<int>(static_cast<int>(x.size()), pv.X.extent1());
  for (int i = 1; i <= n; ++i) {
    pv.X(i, p) = x[static_cast<std::size_t>(i - 1)];
    pv.Y(i, p) = y[static_cast<std::size_t>(i - 1)];
  }
  pv.nombre_de_points(p) = n;
  if (!name.empty()) pv.data_file(p).name = name;
  pv.data_file(p).title = title;
  pv.trace_pattern(p) = true;
  auto& s = pv.pattern(p);
  if (colour >= 0) s.color = colour;
  s.type = type;
  s.size = size;
  s.style = style;
}

// Both limits are excluded: a peak exactly on a background end counts as outside.
bool inside_range(float position) { return position > fit::ain && position < fit::afin; }

// The single-peak files of the last plot, the only ones a new plot deletes.
std::vector<std::string>& previous_peak_files() {
  static std::vector<std::string> files;
  return files;
}

}  // namespace

int cwl_peakmod_proc(const realwin::mouse_event& e) {
  // Set on each event, before the handlers run; cwl_fit_final_plot later finds the first peak
  // position at n_ba + 10 = 12.
  fit::n_ba = 2;
  if (e.event == realwin::mouse_left) {
    left_click(e);
  } else if (e.event == realwin::mouse_right) {
    right_click();
  } else if (e.event == realwin::mouse_move) {
    double fx = 0, fy = 0;
    realwin::point_to_portion(e.window != 0 ? e.window : realwin::main_window(), e.x, e.y, fx, fy);
    affichage_coordonnees(static_cast<float>(fx), static_cast<float>(fy));
  }
  return 0;
}

void cwl_xrf_output_window(float chi2, int n, std::span<const float> yobs, std::span<const float> ycalc,
                           std::span<const float> w) {
  // The window is kept from fit to fit and made anew if it was never opened or no longer exists.
  if (pv.peakmod_text_window == 0 || !realwin::window_exists(pv.peakmod_text_window))
    pv.peakmod_text_window =
        realwin::create_window("Constant wavelength data profile refinement:", 0.5, 0.05, 0.45, 0.35,
                               realwin::style_scroll_text, 0, realwin::load_icon("plotvue_icon"), {}, drag_proc);
  // A negative n counts as zero, and each copy below is also cut to the length of its own span.
  const auto count = static_cast<std::size_t>(std::max(n, 0));
  const std::vector<float> yo(yobs.begin(), yobs.begin() + static_cast<std::ptrdiff_t>(std::min(count, yobs.size())));
  const std::vector<float> yc(ycalc.begin(), ycalc.begin() + static_cast<std::ptrdiff_t>(std::min(count, ycalc.size())));
  const std::vector<float> wt(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(std::min(count, w.size())));
  pvu_pf_files::fit_report_input in{chi2, yo, yc, wt, fit::c.npvar, pvu_pf_files::model_values()};
  const int window = pv.peakmod_text_window;
  pvu_pf_files::write_fit_report(in, [window](const std::string& line) { realwin::write_scroll_line(window, line); });
}

void cwl_fit_final_plot(std::span<const float> x, std::span<const float> yobs, std::span<const float> ycalc,
                        std::span<const float> ysub, int n, int ierr) {
  const auto count = static_cast<std::size_t>(std::max(0, std::min<int>(n, static_cast<int>(x.size()))));
  // The count is limited by the length of x alone, so yobs and ycalc must hold at least that many
  // values.
  const auto xs = x.first(count), yo = yobs.first(count), yc = ycalc.first(count);
  // File names are appended directly, so the folder must end with its separator.
  const std::string folder = fortio::trim(pv.data_directory);

  // Slot 1 is the observed curve; add_pattern hands out the following ones from here.
  pv.Npat = 1;
  write_curve_file("pvu_fit.dom", {}, xs, yo);
  // Widens the range already held in pv. Y_delta then sets how far below the data the difference
  // curve and peak marks are drawn.
  for (float y : yo) {
    pv.Yobs_mini = std::min(pv.Yobs_mini, y);
    pv.Yobs_maxi = std::max(pv.Yobs_maxi, y);
  }
  pv.Y_delta = pv.Yobs_maxi - pv.Yobs_mini;
  set_curve(1, "", "Yobs", xs, yo, red, 4, 1.5f, 0);

  const int npeak = pv.npeak;
  // The four are the observed, calculated and difference curves and the marks. With MaxCourbes at
  // 12, up to 7 peaks get their own curves; a lone peak gets none.
  if (npeak + 4 < pv.MaxCourbes && npeak > 1) {
    for (const auto& f : previous_peak_files()) {
      // The error code form does not throw, so a file already gone does not stop the plot.
      std::error_code ec;
      std::filesystem::remove(f, ec);
    }
    previous_peak_files().clear();
    for (int j = 1; j <= npeak; ++j) {
      // Skipped peaks keep their number, so peak_3.xy can exist without peak_2.xy.
      if (!inside_range(par(fit::n_ba + 10 + 4 * (j - 1)))) continue;
      const int p = add_pattern();
      if (p == 0) break;
      const std::string file = "peak_" + std::to_string(j) + ".xy";
      std::span<const float> sub;
      // ysub holds one block of count values per peak, one after another: with 200 points peak 3
      // starts at 400 and needs 600 values. A missing block is drawn as zeros, whose vector must
      // live as long as sub refers to it.
      if (ysub.size() >= count * static_cast<std::size_t>(j))
        sub = ysub.subspan(count * static_cast<std::size_t>(j - 1), count);
      const std::vector<float> zeros(sub.empty() ? count : 0, 0.0f);
      if (sub.empty()) sub = zeros;
      set_curve(p, folder + file, file, xs, sub, -1, 1, 0.0f, 1);
      write_curve_file(folder + file, {fortio::write_str("(A,I2)", "! Peak: ", j)}, xs, sub);
      previous_peak_files().push_back(folder + file);
    }
  }

  // After a failed fit the calculated and difference curves are left out, while the peak marks
  // below are still drawn.
  if (ierr == 0) {
    if (const int p = add_pattern(); p != 0) {
      set_curve(p, folder + "pvu_fit.cal", "pvu_fit.cal", xs, yc, black, 1, 0.0f, 1);
      write_curve_file(folder + "pvu_fit.cal",
                       {fortio::write_str("(A,I2,A)", "! Calculated profile with ", npeak, npeak == 1 ? " peak" : " peaks")},
                       xs, yc);
    }
    std::vector<float> diff(count);
    // Shifted below the data: for observed values from 100 to 1100 a perfect fit lies at 100 - 200
    // = -100, and the peak marks at 0, between the two.
    for (std::size_t i = 0; i < count; ++i) diff[i] = yo[i] - yc[i] + pv.Yobs_mini - 0.2f * pv.Y_delta;
    if (const int p = add_pattern(); p != 0) {
      set_curve(p, folder + "obs_calc.xy", "Yobs-Ycalc", xs, diff, blue, 1, 0.0f, 1);
      write_curve_file(folder + "obs_calc.xy", {"! Yobs - Ycalc "}, xs, diff);
    }
  }

  if (const int p = add_pattern(); p != 0) {
    std::vector<float> px, py;
    for (int j = 1; j <= npeak; ++j) {
      const float position = par(fit::n_ba + 10 + 4 * (j - 1));
      if (!inside_range(position)) continue;
      px.push_back(position);
      py.push_back(pv.Yobs_mini - 0.1f * pv.Y_delta);
    }
    set_curve(p, folder + "peaks.xy", "peaks positions", px, py, dark_green, 8, 2.5f, 0);
    pv.last_file = p;
    write_curve_file(folder + "peaks.xy", {"! peaks position"}, px, py);
    pv.modif_pattern_color = pv.modif_pattern_marker = pv.modif_pattern_style = pv.modif_pattern_pen_width = true;
  }
  // Taken last, when all the slots have been given out.
  pv.nb_pattern_to_plot = pv.Npat;
}
