// Canonical dump of display lists, and the font-face rules shared by the renderers.
#include <cmath>
#include <cstdio>

#include "kit_common.h"
#include "realwin_internal.h"

namespace realwin::detail {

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
      if (op.format & text_continue) {
        s += " cont";
      } else if (op.format & text_centre) {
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
  for (const draw_op& op : list.ops) {
    out += dump_op(op);
    out += '\n';
  }
  return out;
}

namespace {
std::string lower_copy(std::string_view s) {
  std::string t(s);
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}
}  // namespace

std::string mapped_face(std::string_view face) {
  const std::string f = lower_copy(face);
  if (f == "times new roman" || f == "times roman" || f == "times" || f == "symbol" ||
      f == "ms serif")
    return "Liberation Serif";
  if (f == "courier new" || f == "courier")
    return "Liberation Mono";
  if (f == "arial" || f == "helvetica" || f == "ms sans serif" || f == "system" ||
      f == "ms shell dlg")
    return "Liberation Sans";
  if (f == "arial narrow")
    return "Liberation Sans Narrow";
  std::string kept(face);
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  return kept;
}

bool is_symbol_face(std::string_view face) { return lower_copy(face) == "symbol"; }

char32_t symbol_to_unicode(unsigned char c) {
  // The Greek letters of the Symbol face, by the Latin letter that carries them.
  static const char32_t lower[26] = {
      0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9,
      0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1,
      0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6};
  static const char32_t upper[26] = {
      0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399,
      0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1,
      0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396};
  if (c >= 'a' && c <= 'z') return lower[c - 'a'];
  if (c >= 'A' && c <= 'Z') return upper[c - 'A'];
  return c;  // digits, punctuation and the degree sign are the same in both faces
}

}  // namespace realwin::detail
