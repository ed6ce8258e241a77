// gmapsyn's map viewer: the plot-mode loop, the drawing of a section as contour lines,
// filled contours or a 3-D surface, and the view commands.  The viewer's own settings live
// here beside view_settings (gmapsyn_parametros.h), which the map model shares.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "gmapsyn_parametros.h"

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
  bool atoms_on = false;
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
// The levels dialog (number of levels, their limits in density values or sigmas), and
// from it the level colours and, for contour lines, the level line styles.
void proc_levels();
void proc_lcolor();
void proc_ltype();
// A plane through three points given in fractions: its normal (orthogonal, not
// normalised), angles (degrees, 0 .. 360), the box about the points (doubled, in the plane
// frame) and its height; or the message of points that define none or need none.
struct plane_result {
  std::string message;  // blank: the plane holds
  gmapsyn_parametros::vec3 normal{};
  float theta = 0, phi = 0;
  std::array<float, 4> box{};
  float offset = 0;
};
plane_result plane_through(const gmapsyn_parametros::vec3& p1, const gmapsyn_parametros::vec3& p2,
                           const gmapsyn_parametros::vec3& p3);
// The plane through three points (dialog 111), shown at once.
void proc_plane();
// The status-bar text of the plane: its equation in orthogonal coordinates.
std::string plane_status_text();
// The fractions and density under the pointer (u, v) on the plane; false outside it.
bool plane_pointer(float u, float v, gmapsyn_parametros::vec3& fractions, float& density);

// Atoms on 2-D sections: the colours of their depth from the section (in it, above,
// below), each drawn as a disc with its label.
inline constexpr int atom_in_layer = 16, atom_above = 192, atom_below = 128;
struct atom_mark {
  std::string label;
  double x = 0, y = 0;  // plot units
  int colour = atom_in_layer;
};
// The map's atoms expanded to the whole cell (built once per stay in plot mode).
const atom_module::atom_list_type& whole_cell_atoms();
void free_cell_atoms();
// The atoms in the window of the current section or plane, with every lattice translation
// that brings one into it.
std::vector<atom_mark> atoms_on_section();
void draw_atoms();
// Atoms on or off.
void proc_atoms();

// One command of the plot toolbars; false when it leaves plot mode.
bool plot_command(int id);

}  // namespace menu_plot
