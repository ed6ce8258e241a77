// The pieces of the kits' drawing form.
#include "kit_drawing.h"

#include <utility>

namespace kits_common::drawing {

// Builds single drawing operations for a list: each function sets the kind and the fields passed
// to it, and leaves the rest at the defaults of op.
op pen(int colour, line_style style, double width, double width_of_mean) {
  op o;
  o.what = kind::pen;
  o.colour = colour;
  o.style = style;
  o.width = width;
  o.width_of_mean = width_of_mean;
  return o;
}

op brush(int colour) {
  op o;
  o.what = kind::brush;
  o.colour = colour;
  return o;
}

op shape(kind what, std::vector<point> points) {
  op o;
  o.what = what;
  o.points = std::move(points);
  return o;
}

}  // namespace kits_common::drawing
