// The viewer's isosurface mode (plot mode 4): the surface of the map at its
// average plus a number of sigmas, drawn as a wireframe in orthogonal
// coordinates, turned and zoomed with the mouse, and the isosurface forms of
// the Levels, Limits and Reset commands.
#pragma once

namespace menu_plot {

// The Isosurface command: enters the mode (nothing when already in it).
void proc_iso();
// The mode's entry steps without the check, for plot mode entered in mode 4.
void enter_isosurface();
// Leaves the mode for plot mode `mode` (1 to 3): the menu items and the box.
void leave_isosurface(int mode);
// Draws the view from iso_data, frame_box and the molecule view.
void draw_isosurface();
// The isosurface forms of Levels (dialog 122), Limits (dialog 123) and Reset.
void iso_levels();
void iso_limits();
void iso_reset();
// A drag of the pointer to (x, y), in the plot units of the frame.
void iso_mousemove(double x, double y);

// The kit's code of the right mouse button.
inline constexpr int right_button = 2;

}  // namespace menu_plot
