// gmapsyn's map viewer: plot mode's loop and toolbars, the drawing of a lattice section
// with the kit's presentation graphics, the status bar, the legends and the mode, view-axis,
// layer and legends commands.
#include "gmapsyn_plot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fortio.h"
#include "gmapsyn_iso.h"
#include "gmapsyn_operations.h"
#include "gmapsyn_output.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_text.h"
#include "TSLB_io_mess.h"
#include "winteracter.h"
#include "winteracter_pg.h"

namespace menu_plot {

namespace wi = winteracter;
using gmapsyn_parametros::fourier_input;
using gmapsyn_parametros::gmapsyn_state;
using gmapsyn_parametros::map_data;
using gmapsyn_parametros::view_settings;

// State of the viewer that outlives one stay in plot mode: menu_plotting does not reset it on
// entry, so the mode, the legends switch and the surface angles carry over to the next stay.
plot_settings_type plot_settings;

namespace {

// First, second and third map axis (0 x, 1 y, 2 z) of a view axis.
std::array<int, 3> axes_of(int view_axis) { return gmapsyn_operations::section_axes(view_axis); }
const char* const axis_names[3] = {"x/a", "y/b", "z/c"};

// The number of grid intervals along an axis; a section has one point more, since both ends are
// kept. The floor of 1 keeps the step calculations from dividing by zero when the grid is still
// empty.
int grid_size(int axis) { return std::max(1, fourier_input.grid[axis]); }

// The picture of the kit's set each plot command's button shows.
const char* picture_of(int cmd) {
  static const std::pair<int, const char*> pictures[] = {
      {cmd_contour, "contours"},     {cmd_filled, "filled"},         {cmd_surface, "surface"},
      {cmd_isosurface, "isosurface"}, {cmd_view_axis, "axes"},        {cmd_layer_up, "layer_up"},
      {cmd_layer_down, "layer_down"}, {cmd_adding, "adding"},         {cmd_simulation, "animate"},
      {cmd_pointer, "pointer"},       {cmd_atoms, "atoms"},           {cmd_print, "print"},
      {cmd_wmf, "metafile"},          {cmd_ps, "postscript"},         {cmd_ascii, "ascii"},
      {cmd_reset, "reset"},           {cmd_exit_plot, "exit"},        {cmd_limits, "limits"},
      {cmd_plane, "plane"},           {cmd_levels, "levels"},         {cmd_perspective, "perspective"},
      {cmd_legends, "legend"},        {cmd_background, "background"}, {cmd_foreground, "foreground"}};
  for (const auto& [id, name] : pictures)
    if (id == cmd) return name;
  // Reached for the entries with command 0 in the button lists, which stand for no command and
  // have no picture.
  return "";
}

// Builds a toolbar from pairs of command and tip. The picture is looked up from the command, and
// the one tip fills both text members of the button.
wi::toolbar_resource toolbar(int id, const std::vector<std::pair<int, const char*>>& buttons) {
  wi::toolbar_resource t{id, {}};
  for (const auto& [cmd, tip] : buttons) t.buttons.push_back({cmd, picture_of(cmd), tip, tip});
  return t;
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const wi::toolbar_resource& toolbar_1() {
  static const wi::toolbar_resource t = toolbar(
      plot_toolbar_1, {{cmd_contour, "Contour 2D"}, {cmd_filled, "Fill Contour 2D"}, {cmd_surface, "Contour 3D"},
                       {cmd_isosurface, "Isosurface"}, {0, ""}, {cmd_view_axis, "X, Y, Z Perspective"},
                       {cmd_layer_up, "Actual Layer +1"}, {cmd_layer_down, "Actual Layer -1"},
                       {cmd_adding, "Adding layers to one"}, {cmd_simulation, "Simulation Show"}, {0, ""},
                       {cmd_pointer, "Active the Pointer"}, {cmd_atoms, "Active the Atoms Representation"}, {0, ""},
                       {cmd_print, "Print the actual view"},
                       {cmd_wmf, "Create a Windows Metafile of the actual vision"},
                       {cmd_ps, "Create a Postscript File of the actual vision"},
                       {cmd_ascii, "Create an ASCII File of the actual vision"}, {0, ""},
                       {cmd_reset, "Initialize all graphics parameters"}, {0, ""},
                       {cmd_exit_plot, "Exit on Graphics part"}});
  return t;
}
const wi::toolbar_resource& toolbar_2() {
  static const wi::toolbar_resource t = toolbar(
      plot_toolbar_2, {{cmd_limits, "Limits of the Fourier Map"}, {cmd_plane, "Defining a Plane"},
                       {cmd_levels, "Defining Levels on Maps"}, {cmd_perspective, "Defining Perspective of Graphics"},
                       {0, ""}, {cmd_legends, "On/OFF Legends"}, {0, ""}, {cmd_background, "Background colours"},
                       {cmd_foreground, "Foreground Colours"}});
  return t;
}

// Turns plot mode 1 to 4 into the command whose button shows it. The clamp keeps the index inside
// the table: a mode of 0 would give the contour button.
int mode_button(int mode) {
  static const int buttons[4] = {cmd_contour, cmd_filled, cmd_surface, cmd_isosurface};
  return buttons[std::clamp(mode, 1, 4) - 1];
}

// Line type of a level style (1 solid, 2 dots, 3 dashes, 4 dot-dash, 0 the kit's default)
// as the kit's (0 solid .. 3 dot-dashed).
int kit_line_type(int style) { return std::clamp(style - 1, 0, 3); }

// Frame of a non-rectangular section: the parallelogram with ten tick steps along its
// lower and left edges and the limits of its two axes.
void m_border(const std::array<std::array<double, 2>, 4>& p) {
  wi::set_fill(wi::fill_hollow);
  // The corners run round the outline: start of both axes, end of the second, end of both, end of
  // the first. The start is repeated to close the polygon.
  wi::draw_polygon({p[0][0], p[1][0], p[2][0], p[3][0], p[0][0]}, {p[0][1], p[1][1], p[2][1], p[3][1], p[0][1]});
  int w = 1, h = 1;
  wi::target_size(w, h);
  // Finds the point lying dx, dy pixels from (x, y), in plot units, so that ticks and labels keep
  // their size on screen whatever the scale of the section.
  auto pixel_offset = [&](double x, double y, int dx, int dy, double& ox, double& oy) {
    int px = 0, py = 0;
    wi::units_to_pixel(x, y, px, py);
    wi::pixel_to_units(px + dx, py + dy, ox, oy);
    // Going through whole pixels rounds the point. Adding the difference between the exact point
    // and its pixel's position leaves just the offset, so a tick starts exactly on the edge and
    // keeps its direction.
    ox += x - [&] { double a = 0, b = 0; wi::pixel_to_units(px, py, a, b); return a; }();
    oy += y - [&] { double a = 0, b = 0; wi::pixel_to_units(px, py, a, b); return b; }();
  };
  // Eleven ticks on each of the two edges, both ends included: k = 3 stands 30 % of the way along.
  for (int k = 0; k <= 10; ++k) {
    const double f = 0.1 * k;
    const double x1 = p[0][0] + f * (p[3][0] - p[0][0]), y1 = p[0][1] + f * (p[3][1] - p[0][1]);
    double ex = 0, ey = 0;
    pixel_offset(x1, y1, 0, 4, ex, ey);
    wi::draw_line(x1, y1, ex, ey);
    const double x2 = p[0][0] + f * (p[1][0] - p[0][0]), y2 = p[0][1] + f * (p[1][1] - p[0][1]);
    pixel_offset(x2, y2, -4, 0, ex, ey);
    wi::draw_line(x2, y2, ex, ey);
  }
  // The edges of a plane section do not run along cell axes, so the section limits would mean
  // nothing there; it gets the frame and ticks alone.
  if (view_settings.plane_on) return;
  const auto& v = view_settings;
  // The upper ends are rebuilt from start and step, because draw_plot_pg leaves just these two in
  // view_settings. A start of 0 with 50 steps of 0.02 gives 1.0. This relies on the limits being
  // in rising order, as the step is kept positive.
  const float sec_max1 = v.sec_min[0] + v.sec_step[0] * grid_size(axes_of(v.view_axis)[0]);
  const float sec_max2 = v.sec_min[1] + v.sec_step[1] * grid_size(axes_of(v.view_axis)[1]);
  double lx = 0, ly = 0;
  wi::set_justify(wi::justify_centre);
  pixel_offset(p[0][0], p[0][1], 0, 15, lx, ly);
  wi::draw_text(lx, ly, fortio::write_str("(f4.1)", v.sec_min[0]));
  pixel_offset(p[3][0], p[3][1], 0, 15, lx, ly);
  wi::draw_text(lx, ly, fortio::write_str("(f4.1)", sec_max1));
  wi::set_text_angle(90);
  pixel_offset(p[0][0], p[0][1], -15, 0, lx, ly);
  wi::draw_text(lx, ly, fortio::write_str("(f4.1)", v.sec_min[1]));
  pixel_offset(p[1][0], p[1][1], -15, 0, lx, ly);
  wi::draw_text(lx, ly, fortio::write_str("(f4.1)", sec_max2));
  // Angle and justification are settings of the kit that later text would inherit, so both are put
  // back.
  wi::set_text_angle(0);
  wi::set_justify(wi::justify_left);
}

// Paints what lies outside the parallelogram inside its bounding rectangle in the
// background colour.
void reform_contour(const std::array<std::array<double, 2>, 4>& p, int layout) {
  const auto& b = view_settings.frame_box;
  wi::set_fill(wi::fill_solid);
  wi::set_colour(0);
  // Paints the triangle between edge a-c and the corner of the bounding box lying beyond it. Two
  // such triangles cover what the contour plot drew outside the parallelogram.
  auto outer = [&](int a, int c) {  // the box corner beyond edge a-c
    const double mx = 0.5 * (p[a][0] + p[c][0]), my = 0.5 * (p[a][1] + p[c][1]);
    double best = -1, bx = 0, by = 0;
    for (double x : {double(b[0]), double(b[1])})
      for (double y : {double(b[2]), double(b[3])}) {
        // the corner on the far side of the edge from the parallelogram's centre
        const double cx = 0.25 * (p[0][0] + p[1][0] + p[2][0] + p[3][0]);
        const double cy = 0.25 * (p[0][1] + p[1][1] + p[2][1] + p[3][1]);
        const double ex = p[c][0] - p[a][0], ey = p[c][1] - p[a][1];
        // The sign of this cross product tells on which side of the edge the centre lies. For an
        // edge from (0,0) to (1,0) and a centre at (0.5,0.5) it is 0.5, while a box corner at y =
        // -1 gives -1; the opposite signs put that corner outside.
        const double side_c = ex * (cy - p[a][1]) - ey * (cx - p[a][0]);
        const double side = ex * (y - p[a][1]) - ey * (x - p[a][0]);
        if (side * side_c < 0) {
          const double d = std::hypot(x - mx, y - my);
          // More than one box corner can lie beyond the edge; the one nearest to the edge's
          // midpoint is taken.
          if (best < 0 || d < best) best = d, bx = x, by = y;
        }
      }
    // best is still -1 when no corner lies beyond the edge, as in a rectangle, and then nothing is
    // painted.
    if (best >= 0) wi::draw_triangle(p[a][0], p[a][1], p[c][0], p[c][1], bx, by);
  };
  // Layout 1 has its edge 0-1 vertical, so the slanted edges are 0-3 and 1-2; otherwise 0-3 is the
  // level one and 0-1 and 3-2 slant. With corners (0,0), (-5,8.66), (5,8.66), (10,0) the second
  // case fills towards (-5,0) and (10,8.66).
  if (layout == 1) {
    outer(0, 3);
    outer(1, 2);
  } else {
    outer(0, 1);
    outer(3, 2);
  }
  // Fill and colour are put back for the frame and labels that follow.
  wi::set_fill(wi::fill_hollow);
  wi::set_colour(gmapsyn_parametros::foreground_entry);
}

// Common way to refresh the view after a setting changed: the isosurface has its own drawing, the
// other three modes share draw_plot_pg.
void redraw() {
  if (plot_settings.plot_mode == 4) {
    draw_isosurface();
    return;
  }
  draw_plot_pg();
}

// Moves between the four modes, keeping the checked button, the mouse messages and the pointer
// command in step with the mode. Asking for the current mode does nothing.
void set_mode(int mode) {
  auto& ps = plot_settings;
  if (mode == ps.plot_mode) return;
  // Isosurface mode is handed over before anything is changed here; proc_iso does the rest of that
  // switch.
  if (mode == 4) {
    proc_iso();
    return;
  }
  // Must come before plot_mode is overwritten, since the old mode decides what has to be undone.
  if (ps.plot_mode == 4) leave_isosurface(mode);
  if (ps.plot_mode == 3 && mode != 3) {
    wi::enable_message(wi::msg_mouse_up, false);
    wi::enable_message(wi::msg_mouse_move, false);
  }
  ps.plot_mode = mode;
  for (int m = 1; m <= 4; ++m) wi::set_menu_checked(mode_button(m), m == mode);
  // Turning the surface is done by dragging, which needs the release and move messages. The
  // pointer read-out uses the same messages, so its command is disabled in this mode.
  if (mode == 3) {
    wi::enable_message(wi::msg_mouse_up, true);
    wi::enable_message(wi::msg_mouse_move, true);
    wi::set_menu_enabled(cmd_pointer, false);
  } else {
    wi::set_menu_enabled(cmd_pointer, true);
  }
  redraw();
}

// Undoes what menu_plotting set up: frees the viewer's atoms and bitmap, hides the plot toolbars,
// brings back the main menu with its saved options and clears the window.
void leave_plot_mode() {
  auto& ps = plot_settings;
  free_cell_atoms();
  gmapsyn_parametros::iso_data.iso_box_active = false;
  if (ps.view_bitmap) wi::delete_bitmap(ps.view_bitmap);
  // The zero marks the bitmap as gone; menu_plotting and draw_plot_pg test it before deleting or
  // drawing.
  ps.view_bitmap = 0;
  wi::set_cursor(wi::cursor_arrow);
  wi::show_toolbar(plot_toolbar_2, false);
  wi::show_toolbar(plot_toolbar_1, false);
  wi::restore_menu();
  wi::show_toolbar(30101, true);
  gmapsyn_operations::load_menu_options();
  wi::set_window_title("Graphic Mapsyn Program");
  wi::set_status_text(1, std::string(14, ' '));
  wi::select_window(0);
  wi::set_area(0, 0, 1, 1);
  wi::clear_area(0);
}

}  // namespace

// Draws the whole view off screen into view_bitmap and then puts it on the window. On the way it
// fills the section values of view_settings (start, step, frame box, grid) and the drawn levels,
// which the legends, the frame and the pointer read-out use afterwards; those must therefore not
// be relied on before a first drawing.
void draw_plot_pg() {
  auto& v = view_settings;
  auto& ps = plot_settings;
  const auto& md = map_data;
  // Made on demand from the window, so that it matches the window the picture is put back on.
  if (!ps.view_bitmap) ps.view_bitmap = wi::copy_window_bitmap(0);
  wi::select_bitmap(ps.view_bitmap);
  wi::set_area(0, 0, 1, 1);
  wi::set_units(0, 0, 1, 1);
  wi::clear_area(0);

  const auto ax = axes_of(v.view_axis);
  const int n1 = grid_size(ax[0]), n2 = grid_size(ax[1]), n3 = grid_size(ax[2]);
  float sec_max[3];
  // Start, end and step of the section's axes, taken from the map limits in the order first,
  // second, third axis. Limits 0 to 0.5 over 50 intervals give a step of 0.01.
  for (int i = 0; i < 3; ++i) {
    v.sec_min[i] = md.map_limits[2 * ax[i]];
    sec_max[i] = md.map_limits[2 * ax[i] + 1];
    v.sec_step[i] = std::abs(sec_max[i] - v.sec_min[i]) / static_cast<float>(grid_size(ax[i]));
  }
  // With legends on, the plot is narrower and moved left: it reaches at most 0.45 + 0.34 = 0.79 of
  // the width, clear of the key that plot_legends starts at 0.85.
  const double width_fraction = ps.legends_on ? 0.68 : 0.75, centre = ps.legends_on ? 0.45 : 0.5;
  int W = 1, H = 1;
  wi::target_size(W, H);
  const auto& cell = fourier_input.cell;
  const bool plane = v.plane_on;
  const bool true_shape = !plane && v.true_shape[v.view_axis - 1];
  const bool shaped = plane || true_shape;  // drawn in orthogonal units over frame_box
  const int layer = v.layer[ax[2]];

  // section geometry and plot area
  std::array<std::array<double, 2>, 4> corner{};
  int layout = 0;
  double L1 = 0, L2 = 0;
  if (plane) {
    const auto& b = v.plane_box;
    corner = {{{b[0], b[2]}, {b[0], b[3]}, {b[1], b[3]}, {b[1], b[2]}}};
    layout = 2;  // a rectangle: its lower edge is horizontal
    v.frame_box = b;
    L1 = b[1] - b[0];
    L2 = b[3] - b[2];
  } else if (true_shape) {
    // Fraction along the third axis at which the layer lies; layers count from 1, so layer 1 is at
    // the lower limit.
    const float t = v.sec_min[2] + v.sec_step[2] * static_cast<float>(layer - 1);
    const float firsts[4] = {v.sec_min[0], v.sec_min[0], sec_max[0], sec_max[0]};
    const float seconds[4] = {v.sec_min[1], sec_max[1], sec_max[1], v.sec_min[1]};
    for (int k = 0; k < 4; ++k) {
      gmapsyn_parametros::vec3 f{};
      f[ax[0]] = firsts[k];
      f[ax[1]] = seconds[k];
      f[ax[2]] = t;
      const auto o = gmapsyn_operations::frac2orth(f);
      // The corner is converted with all three fractions, then just the two components along the
      // drawn axes are kept.
      corner[k] = {o[ax[0]], o[ax[1]]};
      if (k == 0) ps.layer_height = {o[0], o[1], o[2]};
    }
    // Notes which pair of edges is straight, for reform_contour. The second test wins when both
    // hold, which is harmless for a rectangle, as it has nothing to cover.
    if (std::abs(corner[1][0] - corner[0][0]) <= 0.0001) layout = 1;
    if (std::abs(corner[3][1] - corner[0][1]) <= 0.0001) layout = 2;
    // The box round the four corners becomes the plot area, as the contour plot needs a rectangle.
    double x0 = corner[0][0], x1 = x0, y0 = corner[0][1], y1 = y0;
    for (const auto& c : corner) x0 = std::min(x0, c[0]), x1 = std::max(x1, c[0]), y0 = std::min(y0, c[1]), y1 = std::max(y1, c[1]);
    v.frame_box = {float(x0), float(x1), float(y0), float(y1)};
    // The true-shape grid has 2 * n + 1 points along an axis of n intervals, hence 2 * n steps: 50
    // intervals give 101 points and 100 steps. This has to agree with M1 and M2 below.
    v.frame_step = {float((x1 - x0) / (2 * (n1 + 1) - 2)), float((y1 - y0) / (2 * (n2 + 1) - 2))};
    L1 = x1 - x0;
    L2 = y1 - y0;
  } else {
    // Fractions times the cell edges give real lengths, so the picture keeps the proportions of
    // the cell even though its units are fractions.
    L1 = std::abs(sec_max[0] - v.sec_min[0]) * cell.cell[ax[0]];
    L2 = std::abs(sec_max[1] - v.sec_min[1]) * cell.cell[ax[1]];
  }
  if (L1 > 0 && L2 > 0) {
    // The largest scale, in pixels per unit length, at which both sides fit. For a 1000 x 800
    // target without legends and a 10 x 10 section it is min(75, 54.4) = 54.4, so the plot takes
    // 544 pixels each way, with hx = 0.272 and hy = 0.34.
    const double s = std::min(W * width_fraction / L1, H * 0.68 / L2);
    const double hx = L1 * 0.5 * s / W, hy = L2 * 0.5 * s / H;
    wi::set_area(centre - hx, 0.5 - hy, centre + hx, 0.5 + hy);
  }

  // the section grid
  int M1 = n1 + 1, M2 = n2 + 1;
  if (true_shape) M1 = 2 * (n1 + 1) - 1, M2 = 2 * (n2 + 1) - 1;
  if (plane) M1 = M2 = 50;
  // The grid has to start at zero, because the layers below are added into it.
  v.dmap.clear(M1, M2);
  // A single pass of the loop is wanted when no layers are being added.
  if (!v.adding_on) ps.add_count = 1;
  if (plane) gmapsyn_operations::oriented_section();
  for (int r = 0; r < ps.add_count && !plane; ++r) {
    // Without adding, first and last layer are the same one, held within 1 to n3 + 1 so that the
    // index stays inside the map.
    int l1 = std::clamp(layer, 1, n3 + 1), l2 = l1;
    // Each range of fractions becomes a run of layers; a sum across a cell boundary comes as two
    // ranges.
    if (v.adding_on) {
      l1 = adding_layer(ps.add_from[r], v.sec_min[2], v.sec_step[2], n3);
      l2 = adding_layer(ps.add_to[r], v.sec_min[2], v.sec_step[2], n3);
    }
    for (int l = l1; l <= l2; ++l) {
      if (true_shape) {
        gmapsyn_operations::carga_seccion_rec(l, M1, M2);
        continue;
      }
      if (!md.rhonew.allocated()) continue;
      for (int j = 1; j <= M2; ++j)
        for (int i = 1; i <= M1; ++i) {
          float value = 0;
          // i runs along the section's first axis, j along the second and l across it, while the
          // map is indexed x, y, z. View axis 2 shows y and z, so x is the layer; view axis 3
          // shows z and x, so i is the third index and j the first.
          switch (v.view_axis) {
            case 2: value = md.rhonew(l, i, j); break;
            case 3: value = md.rhonew(j, l, i); break;
            default: value = md.rhonew(i, j, l); break;
          }
          v.dmap(i, j) += value;
        }
    }
  }

  // levels strictly between the limits of the stored map
  double lo = 0, hi = 0;
  // A sum of layers can go well beyond the range of the map itself, so its levels come from the
  // summed grid.
  if (v.adding_on && !v.dmap.v.empty()) {
    const auto [mn, mx] = std::minmax_element(v.dmap.v.begin(), v.dmap.v.end());
    lo = *mn, hi = *mx;
  } else if (v.user_level_limits) {
    lo = v.level_kind == 1 ? v.sig_min : v.dens_min;
    hi = v.level_kind == 1 ? v.sig_max : v.dens_max;
  } else if (!md.rho.v.empty()) {
    // The range of the whole stored map is used, not that of the section, so a given level keeps
    // its value from layer to layer.
    const auto [mn, mx] = std::minmax_element(md.rho.v.begin(), md.rho.v.end());
    lo = *mn, hi = *mx;
  }
  // Twenty is the number of level styles, so the clamp also guards the indexing of level_style.
  const int n = std::clamp(v.n_levels, 1, 20);
  std::vector<double> levels(n);
  for (int k = 1; k <= n; ++k) {
    // Dividing by n + 1 keeps the levels off both limits: with 0 to 21 and 20 levels they are 1, 2
    // .. 20.
    ps.level_values[k - 1] = static_cast<float>(lo + (hi - lo) * k / (n + 1));
    // The rounded value is taken back, so that the level drawn is the very number shown in the
    // legends.
    levels[k - 1] = ps.level_values[k - 1];
  }
  ps.n_drawn_levels = n;
  const bool flat = !(hi > lo);  // a flat map draws its frame alone

  const int option = ps.plot_mode == 1 ? wi::pg_style_lines : ps.plot_mode == 2 ? wi::pg_style_filled : wi::pg_style_surface;
  // A surface is plotted with the second section axis along its x, so its two dimensions are
  // exchanged here, in the work array and in the units; the three must change together.
  if (ps.plot_mode == 3) wi::pg_new_plot(wi::pg_type_contour, n, M2, M1, option);
  else wi::pg_new_plot(wi::pg_type_contour, n, M1, M2, option);
  for (int k = 1; k <= n; ++k) {
    const auto& st = v.level_style[k - 1];
    if (ps.plot_mode == 1) wi::pg_set_style(k, kit_line_type(st.line_type), 0, 0, st.colour, 0);
    else if (ps.plot_mode == 2) wi::pg_set_style(k, 4, 3, 3, st.colour, st.colour);
    else wi::pg_set_style(k, 4, 0, 0, st.colour, st.colour);
  }
  if (shaped) wi::pg_units(v.frame_box[0], v.frame_box[2], v.frame_box[1], v.frame_box[3]);
  else wi::pg_units(v.sec_min[0], v.sec_min[1], sec_max[0], sec_max[1]);

  if (ps.plot_mode == 3) {
    std::vector<float> work(static_cast<size_t>(M1) * M2);
    // Transposes the grid, the second axis running fastest. With M2 = 51 the point i = 2, j = 3
    // goes to index 2 + 51 = 53.
    for (int j = 1; j <= M2; ++j)
      for (int i = 1; i <= M1; ++i) work[static_cast<size_t>(j - 1) + static_cast<size_t>(M2) * (i - 1)] = v.dmap(i, j);
    if (plane) wi::pg_units(v.plane_box[2], v.plane_box[0], v.plane_box[3], v.plane_box[1]);
    else wi::pg_units(v.sec_min[1], v.sec_min[0], sec_max[1], sec_max[0]);
    wi::pg_units_z(lo, hi);
    wi::pg_elevation(ps.elevation_3d);
    wi::pg_rotation(ps.rotation_3d);
    if (!flat) wi::pg_surface(work, levels);
  } else {
    if (!flat) wi::pg_contour(std::span<const float>(v.dmap.v.data(), v.dmap.v.size()), levels);
    if (ps.atoms_on) draw_atoms();
    // Comes after the contours and the atoms, so that it covers whatever they left outside the
    // parallelogram. A plane fills its rectangle and needs none of this.
    if (true_shape && !flat) reform_contour(corner, layout);
  }

  // axes and labels
  wi::set_colour(gmapsyn_parametros::foreground_entry);
  wi::set_font(103, 0, 0.013333, 0.04);
  // A plane gets its frame without axis names, since its edges follow no cell axis.
  if (ps.plot_mode != 3 && plane) {
    m_border(corner);
  } else if (ps.plot_mode != 3) {
    if (true_shape) {
      m_border(corner);
    } else {
      wi::pg_border();
      wi::pg_scale_x("TN");
      wi::pg_scale_y("TN");
    }
    wi::pg_label_positions(0.65, 0.45, 0.5);
    wi::pg_label_x(axis_names[ax[0]]);
    wi::pg_label_y(axis_names[ax[1]], "9");
  } else if (plane && !flat) {
    wi::pg_scale_x("TN");
    wi::pg_scale_y("TN");
    wi::pg_scale_z("TN");
  } else if (!flat) {
    // Eleven ticks from the upper limit down to the lower one: for 0 to 1 they are 1.0, 0.9 .. 0.
    std::vector<double> ticks(11);
    for (int k = 1; k <= 11; ++k) ticks[k - 1] = sec_max[0] - (k - 1) * 0.1 * std::abs(sec_max[0] - v.sec_min[0]);
    wi::pg_user_ticks(ticks);
    wi::pg_scale_x("TN");
    wi::pg_scale_y("TN");
    wi::set_colour(60);
    wi::pg_scale_z("TN");
    wi::set_colour(gmapsyn_parametros::foreground_entry);
    wi::pg_label_positions(0.3, 0.3, 0.7);
    // The names are exchanged to match the transposed grid: x of the surface is the section's
    // second axis.
    wi::pg_label_x(axis_names[ax[1]]);
    wi::pg_label_y(axis_names[ax[0]]);
    wi::pg_label_z("Density");
  }
  wi::set_fill(wi::fill_hollow);
  if (ps.legends_on) plot_legends();
  wi::set_font(101, 0, 0.013333, 0.04);
  // From here on the kit works on the window again, and the finished picture is copied there in
  // one go.
  wi::select_window(0);
  wi::put_bitmap(ps.view_bitmap, 0);
  // the window's units are the plot's, so the pointer reads out in them
  if (ps.plot_mode != 3) {
    if (L1 > 0 && L2 > 0) {
      // The same scale and area as set on the bitmap above, now for the window. If the two
      // calculations differed, the pointer would read positions shifted from the picture.
      const double s = std::min(W * width_fraction / L1, H * 0.68 / L2);
      const double hx = L1 * 0.5 * s / W, hy = L2 * 0.5 * s / H;
      wi::set_area(centre - hx, 0.5 - hy, centre + hx, 0.5 + hy);
    }
    if (shaped) wi::set_units(v.frame_box[0], v.frame_box[2], v.frame_box[1], v.frame_box[3]);
    else wi::set_units(v.sec_min[0], v.sec_min[1], sec_max[0], sec_max[1]);
  }
  show_message_bar();
}

// Switches the pointer read-out. While it is on, the surface command is disabled, as dragging a
// surface needs the same mouse messages; with atoms shown that command's state is left alone.
void proc_show() {
  auto& ps = plot_settings;
  ps.pointer_on = !ps.pointer_on;
  wi::set_menu_checked(cmd_pointer, ps.pointer_on);
  if (!ps.atoms_on) wi::set_menu_enabled(cmd_surface, !ps.pointer_on);
  wi::enable_message(wi::msg_mouse_up, ps.pointer_on);
  wi::enable_message(wi::msg_mouse_move, ps.pointer_on);
  wi::set_cursor(ps.pointer_on ? wi::cursor_cross : wi::cursor_arrow);
  // Replaces the last read-out by the text of the layer.
  if (!ps.pointer_on) show_message_bar();
}

// Handles a pointer movement by mode: the isosurface has its own handler, a surface is turned by
// dragging, and contour and filled maps show position and density in the status bar.
void proc_mousemove(double x, double y) {
  auto& ps = plot_settings;
  auto& v = view_settings;
  if (ps.plot_mode == 4) {
    iso_mousemove(x, y);
    return;
  }
  if (ps.plot_mode == 3) {
    const float px = static_cast<float>(x), py = static_cast<float>(y);  // as the press was kept
    const float dx = px - ps.last_pointer[0], dy = py - ps.last_pointer[1];
    // Updated before the button test, so that movement without a button does not pile up into a
    // later step.
    ps.last_pointer = {px, py};
    if (ps.mouse_button != 1) return;
    // nothing turns along an axis the pointer did not move along
    bool changed = false;
    if (dx != 0) {
      // Each message turns by one degree whatever the distance moved, and fmod brings a full turn
      // back to 0: 359 + 1 gives 0.
      ps.rotation_3d = std::fmod(ps.rotation_3d + (dx > 0 ? 1.0f : -1.0f), 360.0f);
      changed = true;
    }
    if (dy != 0) {
      // Goes in steps of 0.75 and stops at 0 and 45, so the surface is not seen from below.
      ps.elevation_3d = dy > 0 ? std::min(ps.elevation_3d + 0.75f, 45.0f) : std::max(ps.elevation_3d - 0.75f, 0.0f);
      changed = true;
    }
    if (changed) redraw();
    return;
  }
  if (ps.plot_mode > 2 || !ps.pointer_on) return;
  const auto show = [](const gmapsyn_parametros::vec3& p, float density) {
    std::string text = fortio::write_str("(a,f7.3,3x,a,f7.3,3x,a,f7.3,3x,a,f9.3)", "X:", p[0], "Y:", p[1], "Z:", p[2],
                                         "Density:", density);
    text.resize(80, ' ');
    wi::set_status_text(1, text);
  };
  // On a plane plane_pointer does the conversion and the range test; when it returns false, the
  // plane's equation is shown instead.
  if (v.plane_on) {
    gmapsyn_parametros::vec3 f{};
    float density = 0;
    if (plane_pointer(static_cast<float>(x), static_cast<float>(y), f, density)) show(f, density);
    else show_message_bar();
    return;
  }
  const auto ax = axes_of(v.view_axis);
  // On a rectangular section the window's units are fractions already, so x and y serve as they
  // are. A true-shape section is drawn in orthogonal units and has to be converted back first.
  float f1 = static_cast<float>(x), f2 = static_cast<float>(y);
  if (v.true_shape[v.view_axis - 1]) {
    gmapsyn_parametros::vec3 o{};
    o[ax[0]] = static_cast<float>(x);
    o[ax[1]] = static_cast<float>(y);
    o[ax[2]] = ps.layer_height[2];
    const auto f = gmapsyn_operations::orth2frac(o);
    f1 = f[ax[0]];
    f2 = f[ax[1]];
  }
  const float max1 = v.sec_min[0] + v.sec_step[0] * grid_size(ax[0]);
  const float max2 = v.sec_min[1] + v.sec_step[1] * grid_size(ax[1]);
  // Takes the position in the units of the drawing, not the fractions just found.
  const auto value = gmapsyn_operations::calc_point_val(static_cast<float>(x), static_cast<float>(y));
  // In a true-shape section the plot area also holds points beyond the parallelogram, so the test
  // is made on the fractions. Outside, or without a value, the layer text is shown.
  if (f1 < v.sec_min[0] || f1 > max1 || f2 < v.sec_min[1] || f2 > max2 || !value) {
    show_message_bar();
    return;
  }
  const int third = ax[2];
  const float t = map_data.map_limits[2 * third] + map_data.map_steps[third] * static_cast<float>(v.layer[third] - 1);
  gmapsyn_parametros::vec3 p{};
  p[ax[0]] = f1;
  p[ax[1]] = f2;
  p[ax[2]] = t;
  show(p, *value);
}

// Writes the job title and the key of levels. It reads the values left by draw_plot_pg, so it has
// to run after the levels were computed and their styles set.
void plot_legends() {
  const auto& ps = plot_settings;
  std::vector<std::string> texts;
  for (int k = 0; k < ps.n_drawn_levels; ++k) {
    std::string t = fortio::write_str("(f10.3)", ps.level_values[k]);
    t.resize(15, ' ');  // the key's 15 characters
    texts.push_back(gmapsyn_text::rtrim(t));
  }
  wi::pg_title(gmapsyn_text::rtrim(fourier_input.title), wi::justify_left);
  wi::pg_key_area(0.85, 0.1, 0.98, 0.9);
  wi::pg_key(texts, wi::justify_right);
}

// Sets the status text for the current state: the sum's limits, the plane's equation or the layer.
// A plane with adding on gives a blank text.
void show_message_bar() {
  const auto& v = view_settings;
  const auto& md = map_data;
  static const char* const names[3] = {"X", "Y", "Z"};
  const int third = axes_of(v.view_axis)[2];
  std::string text;
  if (v.plane_on) {
    text = v.adding_on ? " " : plane_status_text();
  } else if (v.adding_on) {
    text = fortio::write_str("(a,10x,f7.4,a,f7.4)", std::string(" Add Layers ") + names[third] + " ", v.add_shown_from,
                             " <->", v.add_shown_to);
  } else {
    // With 50 intervals over 0 to 1, layer 26 along z is shown as 26 of 51, at 25 * 0.02 = 0.5.
    const int l = v.layer[third];
    text = fortio::write_str("(a,i3,a,i3,10x,a,f7.4)", std::string(" Layer ") + names[third] + ": ", l, "/",
                             grid_size(third) + 1, std::string(" ") + names[third] + ": ",
                             md.map_limits[2 * third] + md.map_steps[third] * static_cast<float>(l - 1));
  }
  text.resize(100, ' ');
  wi::set_status_text(1, text);
}

// After an expose or a resize the old bitmap may no longer fit the window, so it is replaced by a
// fresh copy before the view is drawn again.
void proc_reexp() {
  auto& ps = plot_settings;
  if (ps.view_bitmap) wi::delete_bitmap(ps.view_bitmap);
  wi::select_window(0);
  wi::set_area(0, 0, 1, 1);
  wi::set_units(0, 0, 1, 1);
  ps.view_bitmap = wi::copy_window_bitmap(0);
  redraw();
}

// Splits the limits asked for into one or two ranges within 0 to 1, using the repeat of the cell.
// The limits may come in either order. An interval that cannot be handled returns a message in
// error and no usable ranges.
adding_ranges adding_ranges_of(float f, float t) {
  adding_ranges a;
  a.shown_from = f, a.shown_to = t;
  if (f >= 0 && t >= 0) {
    // Both limits beyond 1 are moved back by a cell: 1.2 to 1.5 becomes 0.2 to 0.5.
    if (f > 1 && t > 1) f -= std::trunc(f), t -= std::trunc(t);
    const float lo = std::min(f, t), hi = std::max(f, t);
    a.from[0] = lo, a.to[0] = hi;
    // An interval crossing 1 is cut there: 0.8 to 1.3 gives 0.8 to 1 and 0 to 0.3.
    if (hi > 1) {
      a.count = 2;
      a.to[0] = 1.0f;
      a.from[1] = 0.0f;
      a.to[1] = hi - std::trunc(hi);
    }
  } else if (f < 0 && t < 0) {
    // Both limits are negative and move up by one cell: -0.4 to -0.1 becomes 0.6 to 0.9, and the
    // status bar shows the moved values too.
    f += 1, t += 1;
    a.shown_from = f, a.shown_to = t;
    a.from[0] = std::min(f, t), a.to[0] = std::max(f, t);
  } else {
    const float lo = std::min(f, t), hi = std::max(f, t);
    if (hi - lo > 2) a.error = "Interval exceedes 2 units";
    else if (hi > 1) a.error = "Upper conditions exceedes the unit";
    else {
      // An interval across 0 is cut there: -0.2 to 0.3 gives 0 to 0.3 and 0.8 to 1.
      a.count = 2;
      a.from[0] = 0.0f, a.to[0] = hi;
      a.from[1] = lo + 1, a.to[1] = 1.0f;
    }
  }
  return a;
}

// The layer nearest to fraction f: with lower 0 and step 0.02, f = 0.5 gives 25 + 1 = 26. A step
// that is not positive gives layer 1.
int adding_layer(float f, float lower, float step, int n) {
  const int l = step > 0 ? static_cast<int>(std::lround((f - lower) / step)) + 1 : 1;
  // The bound is n, not n + 1: over a whole cell the last layer repeats the first, and a sum from
  // 0 to 1 would count it twice. The inner max keeps the clamp's bounds in order.
  return std::clamp(l, 1, std::max(n, 1));
}

// Asks for the limits of a sum of layers and draws it. Cancel turns adding off.
void proc_summ() {
  auto& v = view_settings;
  auto& ps = plot_settings;
  wi::dialog_resource d{114, "Adding Layers", {}};
  auto real = [&](int id, const char* label) {
    d.fields.push_back({0, wi::field_kind::label, label});
    wi::field_resource f{id, wi::field_kind::real};
    // Down to -1, one shift by a cell is enough to bring a negative limit into 0 to 1, which is
    // what adding_ranges_of does.
    f.lo = -1.0, f.hi = 1.999, f.format = "(f6.4)";
    d.fields.push_back(f);
  };
  real(1115, "From");
  real(1173, "To");
  d.fields.push_back({1, wi::field_kind::button, "OK"});
  d.fields.push_back({2, wi::field_kind::button, "Cancel"});
  wi::load_dialog(d);
  wi::put_real(1115, 0.0, "(f6.4)");
  wi::put_real(1173, 1.0, "(f6.4)");
  float f = 0, t = 0;
  for (;;) {
    wi::show_dialog(wi::show_mode::modal);
    if (wi::exit_button() != 1) {
      wi::unload_dialog(114);
      v.adding_on = false;
      ps.add_count = 1;
      return;
    }
    // The error is cleared before the fields are read, so the test below concerns this reading
    // alone; a bad number shows the dialog again.
    wi::clear_error();
    wi::get_real(1115, f);
    wi::get_real(1173, t);
    if (wi::error_code() == wi::err_none) break;
  }
  wi::unload_dialog(114);
  const adding_ranges a = adding_ranges_of(f, t);
  if (!a.error.empty()) {  // the adding state stays as it was
    io_messages::error_message(a.error);
    return;
  }
  v.adding_on = true;
  ps.add_count = a.count;
  ps.add_from = a.from;
  ps.add_to = a.to;
  v.add_shown_from = a.shown_from;
  v.add_shown_to = a.shown_to;
  redraw();
}

// Runs through the map as a series of drawings, without sums or legends: along the normal for a
// plane, otherwise through all layers of the third axis, ending on the last one.
void proc_simul() {
  auto& v = view_settings;
  auto& ps = plot_settings;
  v.adding_on = false;
  ps.add_count = 1;
  ps.legends_on = false;
  if (v.plane_on) {
    const float p0 = v.plane_offset;
    // Twenty-one drawings, from 1.0 below the plane's offset to 1.0 above it; the offset itself is
    // put back afterwards.
    for (int k = -10; k <= 10; ++k) {
      v.plane_offset = p0 + 0.1f * static_cast<float>(k);
      redraw();
    }
    v.plane_offset = p0;
    return;
  }
  const int third = axes_of(v.view_axis)[2];
  for (int k = 1; k <= grid_size(third) + 1; ++k) {
    v.layer[third] = k;
    redraw();
  }
}

namespace {
// A palette entry from the colour chooser; the view is redrawn once any setting changed.
void choose_entry(int& rgb, int entry) {
  // The chooser works on a copy, so the stored colour changes only when a choice is confirmed.
  int chosen = rgb;
  if (wi::choose_colour(chosen)) {
    rgb = chosen;
    // The lowest byte is red: 16711680, which is 255 * 65536, gives pure blue.
    wi::set_palette(entry, chosen & 255, (chosen >> 8) & 255, (chosen >> 16) & 255);  // r + 256 g + 65536 b
    gmapsyn_state.settings_changed = true;
  }
  if (gmapsyn_state.settings_changed) redraw();
}
}  // namespace

// Entry 0 is the background, which reform_contour also paints with, so the covered corners follow
// the chosen colour.
void proc_gback() { choose_entry(view_settings.background_rgb, 0); }
void proc_gfor() { choose_entry(view_settings.foreground_rgb, gmapsyn_parametros::foreground_entry); }

// Asks for new limits of the map and reloads it within them. The layer and the sum go back to
// their start even when the dialog is cancelled, which is why the view is redrawn in either case.
void proc_limits() {
  auto& v = view_settings;
  auto& ps = plot_settings;
  auto& md = map_data;
  v.layer = {1, 1, 1};
  v.adding_on = false;
  ps.add_count = 1;
  wi::dialog_resource d{101, "Fourier Limits", {{0, wi::field_kind::group, "Fourier Limits"}}};
  static const int ids[6] = {1071, 1074, 1072, 1075, 1073, 1076};  // x min, x max, y .., z ..
  static const char* const labels[6] = {"X min", "X max", "Y min", "Y max", "Z min", "Z max"};
  for (int k = 0; k < 6; ++k) {
    d.fields.push_back({0, wi::field_kind::label, labels[k]});
    wi::field_resource f{ids[k], wi::field_kind::real};
    f.format = "(f8.3)";
    d.fields.push_back(f);
  }
  d.fields.push_back({1, wi::field_kind::button, "OK"});
  d.fields.push_back({2, wi::field_kind::button, "Cancel"});
  wi::load_dialog(d);
  for (int k = 0; k < 6; ++k) wi::put_real(ids[k], md.map_limits[k], "(f8.3)");
  std::array<float, 6> limits = md.map_limits;
  bool accepted = false;
  for (;;) {
    wi::show_dialog(wi::show_mode::modal);
    if (wi::exit_button() != 1) break;
    wi::clear_error();
    for (int k = 0; k < 6; ++k) wi::get_real(ids[k], limits[k]);
    if (wi::error_code() == wi::err_none) {
      accepted = true;
      break;
    }
  }
  if (accepted) {  // nothing changes until the numbers read cleanly
    md.map_limits = limits;
    for (int i = 0; i < 3; ++i) {
      // The number of intervals stays the same, so narrower limits give a finer step. Equal limits
      // would give zero, and 1.0 takes its place.
      const float step = std::abs(limits[2 * i + 1] - limits[2 * i]) / static_cast<float>(grid_size(i));
      md.map_steps[i] = step <= gmapsyn_operations::tolerance ? 1.0f : step;
    }
    // Called without arguments, so the limits and steps have to be in map_data by now.
    gmapsyn_operations::proc_carga();
  }
  wi::unload_dialog(101);
  redraw();
}

// Brings the view back to its start: no atoms, legends, plane, sum or level limits of the user,
// first layers, and the whole cell. The plot mode is kept.
void proc_clear() {
  auto& v = view_settings;
  auto& ps = plot_settings;
  auto& md = map_data;
  v.adding_on = false;
  ps.atoms_on = false;
  ps.legends_on = false;
  v.plane_on = false;
  v.user_level_limits = false;
  ps.add_count = 1;
  v.layer = {1, 1, 1};
  // The isosurface resets and draws itself, so the menu, angle and limit steps below are left out.
  if (ps.plot_mode == 4) {
    iso_reset();
    return;
  }
  {
    for (int id : {cmd_view_axis, cmd_layer_up, cmd_layer_down, cmd_adding, cmd_simulation, cmd_pointer, cmd_atoms, cmd_ascii})
      wi::set_menu_enabled(id, true);
    wi::set_menu_checked(cmd_atoms, false);
    wi::set_menu_checked(cmd_legends, false);
    // In surface mode these messages must stay on, or the surface could no longer be turned.
    if (ps.plot_mode != 3) {
      wi::enable_message(wi::msg_mouse_up, false);
      wi::enable_message(wi::msg_mouse_move, false);
    }
    ps.rotation_3d = -90.0f;
    ps.elevation_3d = 22.5f;
    wi::select_window(0);
    wi::set_area(0, 0, 1, 1);
    wi::set_units(0, 0, 1, 1);
    // The map is reloaded only if some limit differs from 0 or 1 by more than the tolerance;
    // otherwise the loaded one already covers the cell.
    bool narrowed = false;
    for (int i = 0; i < 3; ++i)
      narrowed = narrowed || std::abs(md.map_limits[2 * i]) > gmapsyn_operations::tolerance ||
                 std::abs(md.map_limits[2 * i + 1] - 1.0f) > gmapsyn_operations::tolerance;
    if (narrowed) {
      for (int i = 0; i < 3; ++i) {
        md.map_limits[2 * i] = 0.0f;
        md.map_limits[2 * i + 1] = 1.0f;
        const float step = 1.0f / static_cast<float>(grid_size(i));
        md.map_steps[i] = step <= gmapsyn_operations::tolerance ? 1.0f : step;
      }
      gmapsyn_operations::proc_carga();
    }
  }
  redraw();
}

// Carries out one menu or toolbar command. The result is false for the exit command alone, which
// tells menu_plotting to leave; an unknown command is ignored.
bool plot_command(int id) {
  auto& v = view_settings;
  auto& ps = plot_settings;
  switch (id) {
    case cmd_contour: set_mode(1); break;
    case cmd_filled: set_mode(2); break;
    case cmd_surface: set_mode(3); break;
    case cmd_isosurface: set_mode(4); break;
    case cmd_view_axis:
      // A plane and a sum are dropped, since the sum's limits refer to the axis that is about to
      // change.
      v.plane_on = false;
      v.adding_on = false;
      ps.add_count = 1;
      // Goes round 1, 2, 3 and back to 1.
      v.view_axis = v.view_axis % 3 + 1;
      redraw();
      break;
    case cmd_layer_up:
    case cmd_layer_down: {
      v.adding_on = false;
      ps.add_count = 1;
      if (v.plane_on) {
        // A plane has no numbered layers; it moves along its normal by 0.1 a time, without a stop.
        v.plane_offset += id == cmd_layer_up ? 0.1f : -0.1f;
      } else {
        const int third = axes_of(v.view_axis)[2];
        int& l = v.layer[third];
        // Stops at the first and the last layer instead of going round.
        l = id == cmd_layer_up ? std::min(l + 1, grid_size(third) + 1) : std::max(l - 1, 1);
      }
      redraw();
      break;
    }
    case cmd_legends:
      ps.legends_on = !ps.legends_on;
      wi::set_menu_checked(cmd_legends, ps.legends_on);
      redraw();
      break;
    case cmd_pointer: proc_show(); break;
    case cmd_adding: proc_summ(); break;
    case cmd_simulation: proc_simul(); break;
    case cmd_reset: proc_clear(); break;
    case cmd_limits: ps.plot_mode == 4 ? iso_limits() : proc_limits(); break;
    case cmd_background: proc_gback(); break;
    case cmd_foreground: proc_gfor(); break;
    case cmd_exit_plot: return false;
    case cmd_perspective: break;  // its button stays disabled
    case cmd_levels: proc_levels(); break;
    case cmd_atoms: proc_atoms(); break;
    case cmd_plane: proc_plane(); break;
    case cmd_print: proc_print(); break;
    case cmd_wmf: proc_wmf(); break;
    case cmd_ps: proc_ps(); break;
    case cmd_ascii: proc_ascii(); break;
    default: break;
  }
  return true;
}

// Runs plot mode from entry to exit with its own message loop, and returns once the exit command
// or a request to close the main window has been handled. Both ways go through leave_plot_mode,
// which gives back the menu and the bitmap.
void menu_plotting() {
  auto& ps = plot_settings;
  wi::select_window(0);
  // The options have to be saved before the menu is removed; leave_plot_mode loads them again.
  gmapsyn_operations::save_menu_options();
  wi::show_toolbar(30101, false);
  wi::remove_menu();
  std::string title = fourier_input.title;
  title.resize(80, ' ');
  wi::set_window_title("Graphic Mapsyn Program: " + title);
  wi::add_toolbar(toolbar_1());
  wi::add_toolbar(toolbar_2());
  wi::set_menu_enabled(cmd_perspective, false);
  for (int m = 1; m <= 4; ++m) wi::set_menu_checked(mode_button(m), m == ps.plot_mode);
  // Each stay starts with white on black, set both in the stored values and in the palette so that
  // the two agree.
  view_settings.background_rgb = 0;
  view_settings.foreground_rgb = 0xFFFFFF;
  wi::set_palette(0, 0, 0, 0);
  wi::set_palette(gmapsyn_parametros::foreground_entry, 255, 255, 255);
  wi::set_area(0, 0, 1, 1);
  wi::clear_area(0);
  if (ps.view_bitmap) wi::delete_bitmap(ps.view_bitmap);
  ps.view_bitmap = wi::copy_window_bitmap(0);
  // a stay that ended in isosurface mode comes back to it with the surface of this map
  if (ps.plot_mode == 4) enter_isosurface();
  else if (gmapsyn_state.os_name.rfind("UNIX", 0) == 0) redraw();
  for (;;) {
    int type = 0;
    wi::message_record m;
    wi::get_message(type, m);
    switch (type) {
      case wi::msg_command:
        if (!plot_command(m.value1)) {
          leave_plot_mode();
          return;
        }
        break;
      case wi::msg_mouse_down:
        ps.mouse_button = m.value1;
        // The position of the press is where the first movement of a drag is measured from.
        ps.last_pointer = {static_cast<float>(m.x), static_cast<float>(m.y)};
        break;
      case wi::msg_mouse_up: ps.mouse_button = 0; break;
      case wi::msg_mouse_move: proc_mousemove(m.x, m.y); break;
      case wi::msg_expose:
      case wi::msg_resize: proc_reexp(); break;
      case wi::msg_close_request:
        // Closing the main window here ends plot mode and returns to the caller.
        if (m.window == 0) {
          leave_plot_mode();
          return;
        }
        if (m.window > 0) {
          wi::close_child(m.window);
          // The -1 records that no listing window is open any more.
          if (gmapsyn_state.listing_window == m.window) gmapsyn_state.listing_window = -1;
        }
        break;
      default: break;
    }
  }
}

}  // namespace menu_plot
