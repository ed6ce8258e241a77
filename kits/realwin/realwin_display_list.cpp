// Canonical dump of display lists, and their drawing form.
#include <cmath>
#include <cstdio>

#include "kit_common.h"
#include "kit_drawing.h"
#include "realwin_internal.h"

namespace realwin::detail {

// Writes recorded drawing operations out in two forms: as text with one line per operation, and as
// an operation list for the shared drawing kit. dump_list goes through dump_op, and to_drawing
// converts the same operations one by one; both keep the list's order, because a pen, brush or
// font applies to the shapes that follow it. Coordinates, radii and fractional pen widths reach
// the text through fixed4, so they have four decimals and a tiny negative such as -0.00001 comes
// out as "0.0000".
std::string fixed4(double v) {
  double r = std::round(v * 10000.0) / 10000.0;
  if (r == 0) r = 0;  // no "-0.0000"
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", r);
  return buf;
}

std::string quote(std::string_view text) { return kits_common::quote(text); }

namespace {

const char* pen_style_name(int style) {
  switch (style) {
    case pen_dashed: return "dashed";
    case pen_dotted: return "dotted";
    default: return "solid";
  }
}

// Puts a blank before each number, so callers add no separator of their own and an empty vector
// adds nothing: the point (0.5, 0.25) gives " 0.5000 0.2500".
void add_points(std::string& s, const std::vector<point>& pts) {
  for (const point& p : pts) {
    s += ' ';
    s += fixed4(p.x);
    s += ' ';
    s += fixed4(p.y);
  }
}

}  // namespace

std::string dump_op(const draw_op& op) {
  std::string s;
  switch (op.kind) {
    case op_kind::pen:
      s = "pen " + std::to_string(op.colour) + " " + pen_style_name(op.style) + " ";
      // A fraction of zero or more wins over the pixel width; only a negative one selects pixels.
      // A fraction of 0.002 is written "0.0020", a pen of two pixels "2px", so the two units can't
      // be confused.
      if (op.width_fraction >= 0)
        s += fixed4(op.width_fraction);
      else
        s += std::to_string(op.width_pixels) + "px";
      break;
    case op_kind::brush:
      s = "brush " + std::to_string(op.colour);
      break;
    case op_kind::font: {
      s = "font " + quote(op.font.face) + " " + std::to_string(op.font.size);
      if (op.font.bold) s += " bold";
      if (op.font.italic) s += " italic";
      if (op.font.underline) s += " underline";
      if (op.font.strikeout) s += " strikeout";
      if (op.font.angle != 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " angle=%.1f", op.font.angle);
        s += buf;
      }
      break;
    }
    case op_kind::line:
      s = "line";
      add_points(s, op.points);
      break;
    case op_kind::rect:
      s = "rect";
      add_points(s, op.points);
      break;
    case op_kind::polyline:
    case op_kind::polygon:
      s = op.kind == op_kind::polyline ? "polyline " : "polygon ";
      // The count comes before the points because their number varies here, unlike the corners of
      // a line or rectangle.
      s += std::to_string(op.points.size());
      add_points(s, op.points);
      break;
    case op_kind::circle:
      s = "circle";
      add_points(s, op.points);
      s += ' ';
      s += fixed4(op.radius);
      break;
    case op_kind::text:
      s = "text";
      // The order of the tests matters: a continued text has no position of its own and prints
      // none, even when the centre flag is set too.
      if (op.format & text_continue) {
        s += " cont";
      } else if (op.format & text_centre) {
        // Only the height counts for a centred text, so x is left out. at() throws when the
        // operation carries no point.
        s += " centre " + fixed4(op.points.at(0).y);
      } else {
        add_points(s, op.points);
      }
      s += " colour=" + std::to_string(op.colour) + " bg=" + std::to_string(op.background) +
           " " + quote(op.text);
      break;
  }
  return s;
}

std::string dump_list(const display_list& list) {
  std::string out;
  // The last operation gets its newline too, so dumps can be joined without a separator; an empty
  // list gives an empty string.
  for (const draw_op& op : list.ops) {
    out += dump_op(op);
    out += '\n';
  }
  return out;
}

namespace dr = kits_common::drawing;

dr::font_request font_request_of(const font_spec& f) {
  dr::font_request r;
  r.face = f.face;
  r.points = f.size;
  r.bold = f.bold;
  r.italic = f.italic;
  r.underline = f.underline;
  r.strikeout = f.strikeout;
  r.angle = f.angle;
  return r;
}

namespace {

dr::line_style line_style(int style) {
  // Falls back to solid for unknown styles, as pen_style_name does, so that the dump and the
  // drawing agree.
  switch (style) {
    case pen_dashed: return dr::line_style::dash;
    case pen_dotted: return dr::line_style::dot;
    default: return dr::line_style::solid;
  }
}

dr::op font_op(const font_spec& f) {
  dr::op o;
  o.what = dr::kind::font;
  o.font = font_request_of(f);
  return o;
}

std::vector<dr::point> points_of(const std::vector<point>& pts) {
  std::vector<dr::point> out;
  out.reserve(pts.size());
  for (const point& p : pts) out.push_back({p.x, p.y});
  return out;
}

}  // namespace

kits_common::drawing::list to_drawing(const display_list& list) {
  dr::list out;  // window fractions, y down; antialiased; the desktop's faces
  out.ops.reserve(list.ops.size() + 1);
  // A default font goes in front, so a text recorded before any font operation still has one; this
  // is the extra place reserved above.
  out.ops.push_back(font_op(font_spec()));
  for (const draw_op& op : list.ops) {
    switch (op.kind) {
      case op_kind::pen:
        out.ops.push_back(dr::pen(op.colour, line_style(op.style), op.width_pixels, op.width_fraction));
        break;
      // every brush value names a colour (its low 24 bits), none stands for no brush
      case op_kind::brush: out.ops.push_back(dr::brush(op.colour & 0xFFFFFF)); break;
      case op_kind::font: out.ops.push_back(font_op(op.font)); break;
      case op_kind::line: out.ops.push_back(dr::shape(dr::kind::line, points_of(op.points))); break;
      case op_kind::rect: out.ops.push_back(dr::shape(dr::kind::rect, points_of(op.points))); break;
      case op_kind::polyline: out.ops.push_back(dr::shape(dr::kind::polyline, points_of(op.points))); break;
      case op_kind::polygon: out.ops.push_back(dr::shape(dr::kind::polygon, points_of(op.points))); break;
      case op_kind::circle: {
        dr::op o = dr::shape(dr::kind::circle, points_of(op.points));
        o.rx = op.radius;
        out.ops.push_back(std::move(o));
        break;
      }
      case op_kind::text: {
        dr::op o = dr::shape(dr::kind::text, points_of(op.points));
        o.colour = op.colour;
        // The kit's transparent value is a marker, not a colour, and has to be translated; other
        // backgrounds pass unchanged.
        o.background = op.background == colour_transparent ? dr::no_colour : op.background;
        o.text = op.text;
        o.at = dr::anchor::cell_top;
        // Continue is tested before centre, the same precedence as in dump_op.
        o.how = (op.format & text_continue) ? dr::flow::after_previous
                : (op.format & text_centre) ? dr::flow::centred_across
                                            : dr::flow::at_point;
        out.ops.push_back(std::move(o));
        break;
      }
    }
  }
  return out;
}

}  // namespace realwin::detail
