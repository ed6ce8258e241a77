// pn_wplot_params: the live plot of the windowed build. After a cycle the
// least-squares loop calls plot_patterns (pravon_hooks.h, through the windowed
// host), which redraws, for each pattern, a window of the RealWin kit with the
// observed points, the calculated and difference curves, the reflection marks,
// the frame with its graduations, the legends, the job title and a progress
// bar of the cycles.
// Positions are window fractions: x from 0 (left) to 1 (right), y from 0
// (top) to 1 (bottom). The drawing of a redraw is recorded by the window,
// which repaints it by itself.
//
// Library pravon_windowed (the kit is linked only there).
#pragma once

#include <string>

namespace pn_wplot_params {

// Colours as the kit takes them (red in the low byte).
inline constexpr int red = 255;
inline constexpr int green = 32768;
inline constexpr int light_grey = 192 + 256 * 192 + 65536 * 192;
inline constexpr int black = 0;
inline constexpr int white = 16777215;

struct plot_state_type {
  float x_min = 1.0e9f, x_max = -1.0e9f;
  float y_min = 1.0e9f, y_max = -1.0e9f;
  float data_y_min = 1.0e9f;
  float diff_max = -1.0e9f, diff_min = 1.0e9f;
  float frame_left = 0.15f, frame_right = 0.85f, frame_top = 0.15f, frame_bottom = 0.85f;
  float frame_width = 0.7f, frame_height = 0.7f;
  int first_point = 1, last_point = 1;
  // Graduations of both axes (graduations).
  float x_start = 0, x_end = 0, x_step = 0, y_start = 0, y_end = 0, y_step = 0;
  int x_intervals = 0, y_intervals = 0;
  float x_scale = 0, y_scale = 0;
  // Current plot position.
  float x_pos = 0, y_pos = 0;
  float diff_offset = 0;
  int bragg_marks = 0;
  float leftmost_label = 1.0f;  // recomputed by every redraw
  std::string x_legend, y_legend;  // 64 characters
  int label_font = 0, legend_font = 0, rotated_font = 0;
  int text_colour = black;
  float tolerance = 1.0e-6f;
  int plot_window = 0;
};
extern plot_state_type plot_state;

// Resets plot_state (the fonts are obtained once and then reused, the
// window is kept).
void pn_plot_ini();
// Extrema and point range of pattern n inside its output range.
void calcul_extrema(int n);
// Graduations and scales of both axes.
void graduations();
// Graduations of one axis from lo to hi.
void graduations_automatiques(float lo, float hi, float& step, int& intervals, float& start, float& end);
// Widens a range narrower than 1e-6 by one unit on each side.
void test_min_max(float& lo, float& hi);
// The progress text and bar of cycle c.
void thermometre(int context, int cycle);
// Frame, ticks and tick labels.
void trace_cadre(int context);
// Observed points, calculated and difference curves, reflection marks.
void trace_des_points(int context, int n);
// A symbol at the current plot position: 1 plus, 2 cross, 3 both, 4 circle
// (current brush), 5 circle in the colour, 6 square (current brush), 7
// square in the colour, 8 vertical bar; size in units of 0.002.
void trace_symbole(int context, int kind, float size, int colour);
// Axis legends and the job title.
void display_legendes(int context, int n);
// 1 when x lies in an excluded region of pattern n.
void test_zone_exclue(int n, float x, int& flag);
// Decimals a tick value needs (0 to 5).
void determ_format(float v, int& decimals);
// The decimals of the labels of an axis: the most any of its values needs.
int axis_decimals(float start, float step, int intervals);
// The edit descriptor of a tick label ("(I<L>)" or "(F<w>.<d>)").
void format_ecriture(float v, int decimals, std::string& descriptor);
// The label of v with d decimals, without blanks.
std::string tick_label(float v, int decimals);
// The phase of a packed reflection code: the code divided by 2^27
// (truncated), a negative quotient q standing for phase 8 - q.
int phase_of_code(int code);

// The redraw after a cycle (the windowed host's plot_patterns): one window per
// pattern, the dialogs between patterns and, for Ls2 = -4, the continue box.
void plot_patterns(int cycle);

}  // namespace pn_wplot_params
