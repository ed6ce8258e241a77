// The picture of the hard-copy tests: what a view of the windowed programs draws.
#pragma once

#include "winteracter.h"

namespace hardcopy_test {

// A dark background and level colours that SVG names exactly (wmf2svg writes colours by
// name).
inline void set_colours() {
  namespace wi = winteracter;
  wi::set_palette(0, 0, 0, 0);
  wi::set_palette(197, 255, 0, 0);
  wi::set_palette(198, 0, 255, 0);
  wi::set_palette(199, 0, 0, 255);
}

// A cleared background, outlines of a triangle and a quadrilateral in level colours, a
// dashed line, a filled triangle, a circle and a Latin-1 text, in units 0..8 x 0..6 of the
// main window.
inline void draw_view() {
  namespace wi = winteracter;
  wi::select_window(0);
  wi::set_area(0, 0, 1, 1);
  wi::set_units(0, 0, 8, 6);
  wi::clear_area(0);
  wi::set_fill(wi::fill_hollow);
  wi::set_colour(197);
  wi::draw_polygon({1, 3, 2}, {1, 1, 3});
  wi::set_colour(198);
  wi::draw_polygon({4, 7, 7, 4}, {1, 1, 3, 3});
  wi::set_colour(199);
  wi::set_line_style(2, 2);
  wi::draw_line(1, 4, 7, 5);
  wi::set_line_style(0, 1);
  wi::set_fill(wi::fill_solid);
  wi::draw_polygon({5, 6, 5.5}, {4, 4, 5.5});
  wi::set_fill(wi::fill_hollow);
  wi::draw_circle(2, 4.5, 0.5);
  wi::set_colour(wi::colour_white);
  wi::set_font(101, 0, 0.02, 0.05);
  wi::draw_text(4.2, 2, "Level 1 \xC5 (sigma)");  // inside the quadrilateral
}

}  // namespace hardcopy_test
