// gmapsyn's map viewer: the plot-mode loop, the drawing of a section as contour lines,
// filled contours or a 3-D surface, and the view commands.  The viewer's own settings live
// here beside view_settings (gmapsyn_parametros.h), which the map model shares.
#pragma once

#include <array>
#include <string>

#include "gmapsyn_viewer_entry.h"

namespace menu_plot {

// Toolbars of plot mode and the commands the viewer handles.
inline constexpr int plot_toolbar_1 = 30102, plot_toolbar_2 = 30103;
inline constexpr int cmd_background = 40002, cmd_foreground = 40003, cmd_simulation = 40004;
inline constexpr int cmd_perspective = 40006, cmd_pointer = 40030, cmd_atoms = 40032;
inline constexpr int cmd_exit_plot = 40033, cmd_view_axis = 40034, cmd_limits = 40035;
inline constexpr int cmd_layer_up = 40036, cmd_layer_down = 40037, cmd_plane = 40038;
inline constexpr int cmd_print = 40040, cmd_wmf = 40041, cmd_ps = 40042, cmd_ascii = 40043;
inline constexpr int cmd_reset = 40044, cmd_levels = 40047, cmd_adding = 40048;
inline constexpr int cmd_legends = 40049, cmd_contour = 40072, cmd_filled = 40074;
inline constexpr int cmd_surface = 40075, cmd_isosurface = 40076;

struct plot_settings_type {
  int plot_mode = 1;  // 1 contour lines, 2 filled contours, 3 3-D surface, 4 isosurface
  bool legends_on = false;
  bool pointer_on = false;
  int n_levels = 20;
  float rotation_3d = -90.0f, elevation_3d = 22.5f;
  int view_bitmap = 0;
  int mouse_button = 0;
  std::array<float, 2> last_pointer{};
  std::array<float, 3> layer_height{};  // orthogonal P1 of a true-shape section (its layer's height)
  std::array<float, 20> level_values{};
  int add_count = 1;  // layer ranges added, 1 or 2
  std::array<float, 2> add_from{}, add_to{};  // in fractions of the cell along the third axis
  int n_drawn_levels = 0;
};
extern plot_settings_type plot_settings;

// Redraws the view (modes 1 to 3) into the view bitmap and shows it.
void draw_plot_pg();
// A new bitmap of the window's size, then the view drawn again (expose and resize).
void proc_reexp();
void plot_legends();
void show_message_bar();
// The pointer moved: its read-out in modes 1 and 2, dragging the surface in mode 3.
void proc_mousemove(double x, double y);
// The pointer read-out on or off.
void proc_show();
// The ranges an adding command asks for (From f, To t, fractions of the cell along the
// third axis): one or two ranges and the shown range, or the error text.
struct adding_ranges {
  std::string error;  // blank: the ranges hold
  int count = 1;
  std::array<float, 2> from{}, to{};
  float shown_from = 0, shown_to = 0;
};
adding_ranges adding_ranges_of(float f, float t);
// The layer index of a fraction along the third axis: nearest grid point from the map's
// lower limit, 1 .. N.
int adding_layer(float f, float lower, float step, int n);
// Adding layers (dialog 114); the animation through the layers.
void proc_summ();
void proc_simul();
// Background (entry 0) and foreground (entry 120) from the colour chooser.
void proc_gback();
void proc_gfor();
// The map's limits (dialog 101): the map reloaded on the new window.
void proc_limits();
// Reset: layers, adding, legends, plane and the 3-D view as at the start, the whole cell
// reloaded when the map's limits were narrowed.
void proc_clear();
// One command of the plot toolbars; false when it leaves plot mode.
bool plot_command(int id);

}  // namespace menu_plot
