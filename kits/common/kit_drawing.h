// kit_drawing.h - the form in which the GUI kits' backends draw: a list of operations whose
// coordinates are fractions of the surface in the frame the list names.  Each kit keeps its
// own recorded lists (and their dumps) and maps them into this form to draw them.
#pragma once

#include <string>
#include <vector>

#include "kit_fonts.h"

namespace kits_common::drawing {

// x from the left edge; y from the top edge downwards or from the bottom edge upwards.
enum class frame { y_down, y_up };
enum class line_style { solid, dash, dot, dash_dot };
enum class kind { pen, brush, font, fill, line, rect, polyline, polygon, circle, ellipse, text };
// A text's point: the top-left corner of its cell, or on its base line.
enum class anchor { cell_top, baseline };
// Where a text goes: at its point; after the end of the text before it; centred across the
// surface at its point's height, wrapped at blanks where it is wider than the surface.
enum class flow { at_point, after_previous, centred_across };
enum class justify { left, centre, right };

inline constexpr int no_colour = -1;

struct point {
  double x = 0, y = 0;
};

struct font_request {
  std::string face;  // a face name of the table (or a family of the desktop), or
  int family = 0;    // a family code of the table (when by_family)
  bool by_family = false;
  double points = 0;  // the size in points at 96 pixels per inch, else
  double height = 0;  // the pixel size as a fraction of the surface's height
  bool bold = false, italic = false, underline = false, strikeout = false;
  double angle = 0;  // degrees, counter-clockwise
};

// One operation.  Colours are packed r + 256 g + 65536 b.
struct op {
  kind what = kind::line;
  int colour = 0;  // pen, brush (no_colour: none), fill, text
  line_style style = line_style::solid;
  double width = 1;           // pen: pixels, or
  double width_of_mean = -1;  // of the mean of the surface's width and height (when >= 0)
  font_request font;
  // fill, line, rect: 2 (corners, ends); polyline, polygon: n; circle, ellipse, text: 1
  std::vector<point> points;
  // circle: rx of the mean size; ellipse: rx of the width, ry of the height
  double rx = 0, ry = 0;
  std::string text;  // Latin-1
  int background = no_colour;
  anchor at = anchor::cell_top;
  flow how = flow::at_point;
  justify align = justify::left;
};

struct list {
  frame where = frame::y_down;
  bool smooth = true;  // antialiased shapes
  font_source fonts = font_source::desktop;
  std::vector<op> ops;
};

// The pieces of a list, as the kits' mappings make them.
op pen(int colour, line_style style, double width, double width_of_mean = -1);
op brush(int colour);
op shape(kind what, std::vector<point> points);

}  // namespace kits_common::drawing
