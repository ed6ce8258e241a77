// The plot as one page of PostScript: header, the re-encoding prolog of the fonts, page
// and plot backgrounds, patterns with their masks, markers and error bars, the frame with
// its tics and labels, the zero line of the difference, the single-crystal diagonal and
// the texts, in the order of the screen.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "fortio.h"
#include "macros.h"
#include "plotvue_services.h"
#include "pvu_log.h"
#include "pvu_output.h"
#include "pvu_output_walk.h"
#include "pvu_plot.h"
#include "realwin.h"

namespace pvu_output {

using plotvue_params::pv;

// Works in points on a 792 by 612 page, or on the upper half of a 612 by 792 sheet in portrait.
// Landscape with a frame width of 0.5 and Y labels gives left 236, right 631, bottom 92 and top
// 520.
ps_page ps_geometry(bool landscape, float frame_width, bool y_labels) {
  ps_page g;
  float w = 0, h = 0;
  if (landscape) {
    g.x0 = 0, g.x1 = 792, g.y0 = 0, g.y1 = 612, w = 792, h = 612;
  } else {
    g.x0 = 0, g.x1 = 612, g.y0 = 396, g.y1 = 792, w = 612, h = 396;
  }
  const float n = std::floor(0.7f * w + 0.5f);
  // The room for the Y labels is taken on the left only, which moves the frame right of the page's
  // middle.
  const float extra = y_labels ? 50.0f : 0.0f;
  // The factor is 1/0.7 and cancels the 0.7 in n, so the frame takes about frame_width times the
  // page width. What remains is split into two equal margins: (792 - 75 - 395.7) / 2 rounds to
  // 161.
  const float m = std::floor((w - (extra + 25.0f + frame_width * n * 1.4285714f)) * 0.5f + 0.5f);
  g.left = g.x0 + m + extra + 25.0f;
  g.right = g.x1 - m;
  g.width = g.right - g.left;
  g.height = std::floor(0.7f * h + 0.5f);
  const float m2 = std::floor((h - g.height) * 0.5f + 0.5f);
  g.bottom = g.y0 + m2;
  g.top = g.y1 - m2;
  return g;
}

std::string ps_escape(std::string_view text) {
  // Trailing blanks are dropped, and a text of blanks alone gives an empty string.
  const std::size_t end = text.find_last_not_of(' ');
  std::string out;
  if (end == std::string_view::npos) return out;
  out.reserve(end + 16);
  for (std::size_t i = 0; i <= end; ++i) {
    // The cast is needed where char is signed: é would otherwise be -23 and miss its case. The
    // text is handled byte by byte, with one byte for each accented letter.
    switch (static_cast<unsigned char>(text[i])) {
      // Codes 301 to 304 mean these letters only in the fonts that the prolog re-encodes, so the
      // two lists must change together.
      case 197: out += "\\301"; break;  // Å
      case 233: out += "\\302"; break;  // é
      case 232: out += "\\303"; break;  // è
      case 224: out += "\\304"; break;  // à
      case 176: out += "\\353"; break;  // ° (the masculine ordinal of the standard encoding)
      case ' ': out += "\\040"; break;
      // Parentheses delimit a PostScript string, so those in the text are written as codes. "(a
      // b)" becomes "\050a\040b\051".
      case '(': out += "\\050"; break;
      case ')': out += "\\051"; break;
      case '\\': out += "\\\\"; break;
      default: out += text[i]; break;
    }
  }
  return out;
}

std::string ps_colour_field(int c) {
  while (c > 16777215) c -= 16777216;
  // The loop above takes off whole multiples of 16777216, and a negative colour becomes black.
  if (c < 0) c = 0;
  // Red is the low byte, green the middle one and blue the high one: 255 gives 1.00 0.00 0.00, and
  // 65280 gives 0.00 1.00 0.00.
  const int b = c / 65536, g = (c - 65536 * b) / 256, r = c - 65536 * b - 256 * g;
  constexpr float f = 0.003921569f;
  return fortio::edit("F5.2", r * f) + fortio::edit("F5.2", g * f) + fortio::edit("F5.2", b * f) +
         " ";
}

namespace {

using pvu_plot::core;
using walk::epsilon;
using walk::for_each_pattern;
using walk::points_of;
using walk::point_rule;
using walk::style_of;

// The PostScript page being written: the line forms, and the fonts named so far for
// the trailer.
class ps_writer {
 public:
  explicit ps_writer(const ps_page& g) : g_(g) {}

  void line(std::string_view s) { out_.line(s); }
  // The operator is appended as it stands, so op must begin with its own blank.
  void point(double x, double y, std::string_view op) {
    static const fortio::format form("(1x,f8.2,1x,f8.2)");
    const auto items = fortio::out_items(x, y);
    std::string s;
    fortio::join_items(s, form, items);
    s += op;
    out_.line(s);
  }
  void moveto(double x, double y) { point(x, y, " moveto"); }
  void lineto(double x, double y) { point(x, y, " lineto"); }
  // This only extends the current path. Nothing is painted until the caller writes stroke, so many
  // segments can share one.
  void segment(double xa, double ya, double xb, double yb) {
    moveto(xa, ya);
    lineto(xb, yb);
  }
  void colour(int c) { out_.line(ps_colour_field(c) + " setrgbcolor"); }
  void pen(double width) { out_.line(fortio::edit("F4.1", width) + " setlinewidth"); }
  void font(std::string_view name, float size, float factor) {
    const std::string n = fortio::trim(fortio::adjustl(std::string(name)));
    // Each name is kept once, in order of first use, for the font list of the trailer.
    if (std::find(fonts_.begin(), fonts_.end(), n) == fonts_.end()) fonts_.push_back(n);
    out_.line("/" + n + " findfont " + fortio::edit("F5.2", size * factor) + " scalefont setfont");
  }
  // A text shown at the current point.
  void show(std::string_view text) { shown(ps_escape(text)); }
  // A string already in PostScript's escaped form.
  void shown(std::string_view escaped) { out_.line("( " + std::string(escaped) + ")  show"); }
  // The arc is painted by the same line, so a caller needs no stroke after it.
  void circle(double x, double y, double r, bool fill) {
    std::string s = " " + fortio::edit("F8.2", x) + " " + fortio::edit("F8.2", y) + " " +
                    fortio::edit("F8.2", r);
    s += fill ? " 0.00 360.00  arc fill" : " 0.00 360.00  arc stroke";
    out_.line(s);
  }

  const ps_page& page() const { return g_; }
  // The axis minimum falls on the left side of the frame. The scale is read from pv at each call,
  // so postscript_page() must have set it before anything is placed.
  double px(float X) const { return g_.left + (static_cast<double>(X) - core.x_axis_min) * pv.coef_gr_X_PS; }
  double py(float Y) const { return g_.bottom + (static_cast<double>(Y) - core.y_axis_min) * pv.coef_gr_Y_PS; }
  const std::vector<std::string>& fonts() const { return fonts_; }
  text_file& out() { return out_; }

 private:
  ps_page g_;
  text_file out_;
  std::vector<std::string> fonts_;
};

// These names exist only through the prolog's definitions; findfont would not find them without
// it.
const char* const font_t = "Times-Roman-Symbol";
const char* const font_b = "Times-Roman-Symbol-Bold";
const char* const font_bi = "Times-Roman-Symbol-BoldItalic";

// ------------------------------------------------------------------ header, prolog --

std::string two(int v) { return fortio::edit("I2.2", v); }

// The entries marked (atend) are promises that trailer() keeps once the fonts used are known.
void header(ps_writer& w) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm t{};
  // The date is in local time.
  localtime_r(&now, &t);
  w.line("%!PS-Adobe-1.0");
  w.line("%%Title: Plot file from Plotvue (the plotting program's PostScript output)");
  w.line("%%CreationDate: " + two(t.tm_mday) + "-" + two(t.tm_mon + 1) + "-" +
         fortio::edit("I4", t.tm_year + 1900) + "  at " + two(t.tm_hour) + ":" + two(t.tm_min) +
         ":" + two(t.tm_sec));
  w.line("%%Pages: (atend)");
  w.line("%%DocumentFonts: (atend)");
  // The box is that of the upright sheet for both orientations, because landscape is obtained by
  // turning the coordinates.
  std::string box = "0  0  612  792";
  box.resize(32, ' ');
  w.line("%%BoundingBox: " + box);
  w.line("%%EndComments");
  w.line("%%EndProlog");
  w.line("%%Pageresources: (atend)");
  if (pv.orientation_paysage) {
    w.line("%%landscape orientation");
    // After the turn and the shift, a point (x, y) lands at (612 - y, x) on the sheet: the origin
    // goes to (612, 0) and the corner (792, 612) to (0, 792). The two lines must keep this order
    // and come before any drawing.
    w.line("90 rotate");
    w.line("0.00 -612.00 translate");
  } else {
    w.line("%%portrait orientation");
  }
}

// Fonts whose codes 301-304 (octal) hold Å, é, è and à: a copy of the base font with its
// own copy of the encoding, the pairs put into it, defined under the new name.
constexpr const char* prolog[] = {
    " /reencsmalldict 12 dict def",
    " /ReEncodeSmall",
    "  {",
    "   reencsmalldict begin",
    "    /newcodesandnames exch def",
    "    /newfontname exch def",
    "    /basefontname exch def",
    "    /basefontdict basefontname findfont def",
    "    /newfont basefontdict maxlength dict def",
    "    basefontdict",
    "     { exch dup /FID ne",
    "        { dup /Encoding eq",
    "           { exch dup length array copy",
    "             newfont 3 1 roll put }",
    "           { exch newfont 3 1 roll put }",
    "          ifelse }",
    "        { pop pop }",
    "       ifelse",
    "     } forall",
    "    newfont /FontName newfontname put",
    "    newcodesandnames aload pop",
    "    newcodesandnames length 2 idiv",
    "     { newfont /Encoding get 3 1 roll put }",
    "    repeat",
    "    newfontname newfont definefont pop",
    "    end",
    "  } def",
    " /symbolvec [",
    "  8#301 /Aring",
    "  8#302 /eacute",
    "  8#303 /egrave",
    "  8#304 /agrave",
    " ] def",
    " /Times-Roman /Times-Roman-Symbol symbolvec",
    "  ReEncodeSmall",
    " /Times-Roman-Bold /Times-Roman-Symbol-Bold symbolvec",
    "  ReEncodeSmall",
    " /Times-Roman-Italic /Times-Roman-Symbol-Italic symbolvec",
    "  ReEncodeSmall",
    " /Times-Roman-BoldItalic /Times-Roman-Symbol-BoldItalic symbolvec",
    "  ReEncodeSmall",
};
// The prolog works only as a whole, with its braces and definitions paired across lines, so an
// added or lost line stops the build here.
static_assert(std::size(prolog) == 41);

// Must come before the other drawing, since both rectangles are filled and would cover it. The
// page goes first and the plot area over it.
void backgrounds(ps_writer& w) {
  const ps_page& g = w.page();
  // The page: its sides are the page area's, so that the portrait half-page stays on the
  // sheet.
  const double pw = g.x1 - g.x0, ph = g.y1 - g.y0;
  w.colour(pv.back_screen_color);
  w.moveto(g.x0, g.y0);
  w.point(0, ph, " rlineto");
  w.point(pw, 0, " rlineto");
  w.point(0, -ph, " rlineto");
  w.point(-pw, 0, " rlineto fill");
  // The plot area.
  const double h = g.top - g.bottom;
  w.colour(pv.back_plot_color);
  w.moveto(g.left, g.bottom);
  w.point(0, h, " rlineto");
  w.point(g.width, 0, " rlineto");
  w.point(0, -h, " rlineto");
  w.point(-g.width, 0, " rlineto fill");
}

// ----------------------------------------------------------------------- patterns --

// Point i of k where the file draws it: false when it is skipped or beside the frame.
bool visible(const ps_writer& w, const point_rule& rule, int i, int k, double& x, double& y) {
  // The two directions are treated differently: a point beside the frame in X is dropped, while
  // one above or below is moved to the edge. With a top of 520, a point at 600 is drawn at 520.
  // Use x and y only when the result is true.
  if (rule.skipped(i, k)) return false;
  const ps_page& g = w.page();
  x = w.px(pv.X(i, k));
  if (x < g.left || x > g.right) return false;
  y = std::clamp(w.py(pv.Y(i, k)), static_cast<double>(g.bottom), static_cast<double>(g.top));
  return true;
}

// Fills the area between the curve and the bottom of the frame. In the background colour it hides
// what earlier patterns drew there; for style 5 it is the pattern's own filled area.
void mask(ps_writer& w, int k) {
  const point_rule rule(true);
  const ps_page& g = w.page();
  bool first = true;
  double fx = 0, fy = 0;
  for (int i = 1; i <= points_of(k); ++i) {
    double x = 0, y = 0;
    if (!visible(w, rule, i, k, x, y)) continue;
    if (first) {
      w.colour(pv.current_style == 5 ? pv.current_color : pv.back_plot_color);
      w.moveto(x, y);
      // The first visible point is remembered because the outline must return to it after the two
      // bottom corners.
      fx = x, fy = y;
      first = false;
    } else {
      w.lineto(x, y);
    }
  }
  // With no visible point no path was begun, and there is nothing to close or fill.
  if (first) return;
  w.lineto(g.right, g.bottom);
  w.lineto(g.left, g.bottom);
  w.point(fx, fy, " lineto fill");
  w.line("stroke");
}

// Here s is half the marker's size: a square of s = 3 has sides of 6, and the vertical bar of type
// 8 is 12 high.
void marker(ps_writer& w, double x, double y, int type, double s, int line_style) {
  auto seg = [&](double xa, double ya, double xb, double yb) {
    w.segment(xa, ya, xb, yb);
    w.line("stroke");
  };
  auto plus = [&] {
    seg(x - s, y, x + s, y);
    seg(x, y - s, x, y + s);
  };
  auto cross = [&] {
    seg(x - s, y - s, x + s, y + s);
    seg(x - s, y + s, x + s, y - s);
  };
  auto square = [&](bool fill) {
    w.moveto(x - s, y - s);
    w.point(0, 2 * s, " rlineto");
    w.point(2 * s, 0, " rlineto");
    w.point(0, -2 * s, " rlineto");
    w.point(-2 * s, 0, fill ? " rlineto fill" : " rlineto");
    w.line("stroke");
  };
  switch (type) {
    case 1: plus(); break;
    case 2: cross(); break;
    case 3: plus(); cross(); break;
    // circle() has already painted itself, so the round markers leave before the common ending.
    case 4: w.circle(x, y, s, false); return;
    case 5: w.circle(x, y, s, true); return;
    case 6: square(false); break;
    case 7: square(true); break;
    case 8: seg(x, y - 2 * s, x, y + 2 * s); break;
    default: return;
  }
  if (line_style == 1) {
    w.moveto(x, y);
    w.line("stroke");
  }
}

void patterns(ps_writer& w) {
  const point_rule rule(false);
  const ps_page& g = w.page();
  for_each_pattern([&](int k) {
    if (!pv.trace_pattern(k)) return;
    // Loads the pattern's style into the pv.current_ fields, which the mask, the pen and the
    // markers below read. It must therefore run before them.
    style_of(k);
    // The mask precedes the pattern's own drawing, so it covers the earlier patterns and not this
    // one.
    if (!pv.hidden_part) mask(w, k);
    w.pen(0.5 * pv.current_pen_width);
    w.colour(pv.current_color);
    const int n = points_of(k);
    // A size of practically zero means no markers; the line style is still drawn.
    if (pv.current_size > epsilon) {
      w.line("newpath");
      for (int i = 1; i <= n; ++i) {
        double x = 0, y = 0;
        if (visible(w, rule, i, k, x, y))
          marker(w, x, y, pv.current_type, pv.current_size, pv.current_style);
      }
      w.line("stroke");
    }
    switch (pv.current_style) {
      case 1: {
        bool first = true;
        for (int i = 1; i <= n; ++i) {
          double x = 0, y = 0;
          if (!visible(w, rule, i, k, x, y)) continue;
          // Points that are not visible are passed over without breaking the line, which joins
          // their neighbours directly.
          first ? w.moveto(x, y) : w.lineto(x, y);
          first = false;
        }
        w.line("stroke");
        break;
      }
      case 4:
        for (int i = 1; i <= n; ++i) {
          double x = 0, y = 0;
          // Style 4 drops a vertical line from each visible point to the bottom of the frame.
          if (visible(w, rule, i, k, x, y)) w.segment(x, y, x, g.bottom);
        }
        w.line("stroke");
        break;
      case 5: mask(w, k); break;
      default: break;  // points only; dashed and dotted lines have no form here
    }
  });
  // The error bars come after the whole pattern loop, so that no mask hides them. A step of 0 must
  // leave here, as the loop below would never advance.
  if (!pv.trace_sigma || !pv.sigY.allocated() || !pv.sigma.allocated() || pv.step_file == 0) return;
  // The width is the one left by the last pattern styled above, and the bars set no colour of
  // their own.
  const double pen = 0.5 * pv.current_pen_width;
  // With a single sigma column only the last file is considered; with one column per pattern the
  // whole range is.
  const int first = pv.sigma_arrays ? pv.first_file : pv.last_file;
  for (int k = first; pv.step_file > 0 ? k <= pv.last_file : k >= pv.last_file; k += pv.step_file) {
    // The pattern number is checked against both arrays before it indexes them, as the file range
    // comes from elsewhere in pv.
    if (k < 1 || k > pv.sigma.size() || k > pv.trace_pattern.size() || !pv.sigma(k) ||
        !pv.trace_pattern(k))
      continue;
    w.pen(pen);
    const int column = pv.sigma_arrays && k <= pv.sigY.extent2() ? k : 1;
    const int n = std::min(points_of(k), pv.sigY.extent1());
    for (int i = 1; i <= n; ++i) {
      double x = 0, y = 0;
      if (!visible(w, rule, i, k, x, y)) continue;
      // The sigma is scaled like a Y value: 5 units at 2 points per unit reach 10 points up and 10
      // down. The end caps are 4 points wide.
      const double half = pv.sigY(i, column) * pv.coef_gr_Y_PS;
      w.segment(x, y - half, x, y + half);
      w.segment(x - 2, y + half, x + 2, y + half);
      w.segment(x - 2, y - half, x + 2, y - half);
    }
  }
  w.line("stroke");
}

// -------------------------------------------------------------------------- frame --

struct axis {
  // The number of intervals. There is one more tic than that, so text and pos are both read from 0
  // to count inclusive.
  int count;
  std::vector<std::string> text;
  std::vector<double> pos;
};

axis prepare(const plotvue_params::graduation_text_type& grad, float first, float step,
             bool both_auto, float plot_min, float plot_range, double extent, int max_decimals) {
  axis a;
  // A count of 0 or less is raised to one interval, which still gives a tic at each end.
  a.count = std::max(grad.nb, 1);
  a.text = walk::graduation_texts(first, step, a.count, max_decimals, 0);
  a.pos = walk::tic_offsets(first, step, a.count, both_auto, plot_min, plot_range, extent);
  return a;
}

void frame(ps_writer& w) {
  const ps_page& g = w.page();
  w.colour(pv.frame_color);
  w.line("2 setlinewidth");
  w.moveto(g.left, g.bottom);
  w.lineto(g.left, g.top);
  w.lineto(g.left + g.width, g.top);
  w.lineto(g.left + g.width, g.bottom);
  w.lineto(g.left, g.bottom);
  w.line("closepath");
  w.line("stroke");
  // Chosen once for the labels of both axes; no other font is set before texts().
  w.font(font_t, 10, 1.25f);
  w.line("newpath");

  const axis xa = prepare(pv.grad_X, pv.borne_inf_x, pv.div_x,
                          pv.auto_first_grad_X && pv.auto_last_grad_X, pv.zoom_Xmin, pv.delta_x,
                          g.width, 4);
  // The distance between the first two tics serves for every interval when the minor tics are
  // placed.
  const double xstep = xa.pos.size() > 1 ? xa.pos[1] - xa.pos[0] : 0;
  for (int i = 0; i <= xa.count; ++i) {
    const double x = g.left + xa.pos[static_cast<std::size_t>(i)];
    // Reset on each pass because writing the label below changes the colour.
    w.colour(pv.frame_color);
    // Without a grid, 8-point tics point inwards from both sides; with one, a thinner line crosses
    // the whole frame.
    if (!pv.grille_X) {
      w.line("2 setlinewidth");
      w.segment(x, g.bottom, x, g.bottom + 8);
      w.segment(x, g.top, x, g.top - 8);
    } else {
      w.line("1 setlinewidth");
      w.segment(x, g.bottom, x, g.top);
    }
    w.line("stroke");
    if (pv.grad_X.write) {
      const std::string& t = xa.text[static_cast<std::size_t>(i)];
      // The label starts 5 points to the left per character, so "100" begins 15 points before its
      // tic.
      w.moveto(x - 5.0 * static_cast<double>(t.size()), g.bottom - 20);
      w.colour(pv.grad_X.color);
      w.show(t);
    }
    const int m = pv.X_tics_number;
    // Minor tics are laid backwards from this tic into the interval before it, and the first tic
    // has none. With 5 subdivisions of a 100-point interval they stand 20, 40, 60 and 80 points
    // back. A count of 0 draws none, as the loop does not run.
    if (m != 1 && i > 0) {
      w.line("1 setlinewidth");
      for (int j = 1; j <= m - 1; ++j) {
        const double xm = x - (static_cast<double>(j) / m) * xstep;
        w.segment(xm, g.bottom, xm, g.bottom + 4);
        w.segment(xm, g.top, xm, g.top - 4);
      }
      w.line("stroke");
    }
  }
  w.line("stroke");

  const axis ya = prepare(pv.grad_Y, pv.borne_inf_y, pv.div_y,
                          pv.auto_first_grad_Y && pv.auto_last_grad_Y, pv.zoom_Ymin, pv.delta_y,
                          g.height, 8);
  const double ystep = ya.pos.size() > 1 ? ya.pos[1] - ya.pos[0] : 0;
  for (int i = 0; i <= ya.count; ++i) {
    const double y = g.bottom + ya.pos[static_cast<std::size_t>(i)];
    w.colour(pv.frame_color);
    if (!pv.grille_Y) {
      w.line("2 setlinewidth");
      w.segment(g.left, y, g.left + 8, y);
      w.segment(g.right, y, g.right - 8, y);
    } else {
      w.line("1 setlinewidth");
      w.segment(g.left, y, g.right, y);
    }
    w.line("stroke");
    // Labels below zero need write_neg_grad as well; their tics are drawn in either case.
    if (pv.grad_Y.write && (!walk::negative_graduation(pv.borne_inf_y, pv.div_y, i) || pv.write_neg_grad)) {
      const std::string& t = ya.text[static_cast<std::size_t>(i)];
      const double n5 = 5.0 * static_cast<double>(t.size());
      // Room of 5 points per character is kept, ending 20 points left of the frame: "1000" at a
      // left side of 236 starts at 196. A label too long for that space starts at 10.
      const double x = g.left - 20 < n5 ? 10.0 : g.left - 20 - n5;
      w.moveto(x, y - 5);
      w.colour(pv.grad_Y.color);
      w.show(t);
    }
    const int m = pv.Y_tics_number;
    if (m != 1 && i > 0) {
      w.line("1 setlinewidth");
      for (int j = 1; j <= m - 1; ++j) {
        const double ym = y - (static_cast<double>(j) / m) * ystep;
        w.segment(g.left, ym, g.left + 4, ym);
        w.segment(g.right, ym, g.right - 4, ym);
      }
      w.line("stroke");
    }
  }
  w.line("stroke");
}

void zero_difference(ps_writer& w) {
  const int a = pv.premier_point, b = pv.dernier_point;
  // The line spans the points a to b of pattern 3, so both must exist there before their X is
  // read.
  if (points_of(3) == 0 || a < 1 || b < 1 || a > points_of(3) || b > points_of(3)) return;
  w.colour(pv.PRF_pattern(3).color);
  w.line("1 setlinewidth");
  // The height comes from the offset of the difference curve, scaled as in py().
  const double y = w.page().bottom + (pv.decalage_difference - core.y_axis_min) * pv.coef_gr_Y_PS;
  w.segment(w.px(pv.X(a, 3)), y, w.px(pv.X(b, 3)), y);
  w.line("stroke");
}

void diagonal(ps_writer& w) {
  const ps_page& g = w.page();
  w.colour(255);
  w.line("1 setlinewidth");
  w.segment(g.left, g.bottom, g.right, g.top);
  w.line("stroke");
}

// -------------------------------------------------------------------------- texts --

// The standard X legends in pieces of font and escaped text; Greek letters from Symbol.
struct piece {
  const char* font;
  const char* escaped;
};
// Only an exact match of the whole legend is split. Anything else returns no pieces, and texts()
// then shows it in a single font.
std::vector<piece> x_legend_pieces(const std::string& legend) {
  // In the Symbol font the letters q, m and l print as theta, mu and lambda. The pieces are
  // already escaped and must go through shown(), because show() would escape their backslashes
  // again.
  if (legend == "2 Theta (deg.)") return {{font_bi, "2"}, {"Symbol", "q"}, {font_t, "\\040\\050\\353\\051"}};
  if (legend == "t.o.f. (microsec.)")
    return {{font_bi, "t.o.f.\\040\\50"}, {"Symbol", "m"}, {font_bi, "sec.\\51"}};
  if (legend == "sin Theta / lambda (\xC5-1)")
    return {{font_bi, "sin"}, {"Symbol", "q"}, {font_bi, "\\040/"}, {"Symbol", "l"},
            {font_bi, "\\040\\050\\301-1\\051"}};
  return {};
}

void reflection_labels(ps_writer& w) {
  w.colour(pv.indices_hkl.color);
  w.font(font_t, 10, 1.1f);
  const ps_page& g = w.page();
  for (const walk::reflection_text& t : walk::reflection_texts([&](float x) {
         const double px = w.px(x);
         return px >= g.left && px <= g.right;
       })) {
    w.moveto(w.px(t.x), w.py(t.level));
    // The current point stays in place while the axes turn, so the text runs upwards from it. The
    // turn back is essential, since later coordinates assume unturned axes.
    w.line("90 rotate");
    w.show(t.text);
    w.line("-90 rotate");
  }
}

void texts(ps_writer& w) {
  using namespace pvu_plot;
  const ps_page& g = w.page();
  // X legend, from the middle of the frame.
  const std::string xl = fortio::trim(pv.legend_X.text);
  w.colour(pv.legend_X.color);
  // The legend starts at the middle of the frame; it is not centred on it.
  w.moveto(g.left + 0.5 * g.width, g.bottom - 50);
  const std::vector<piece> pieces = x_legend_pieces(xl);
  if (pieces.empty()) {
    w.font(font_bi, 10, 1.5f);
    w.show(xl);
  }
  // There is no move between pieces: each show leaves the current point at the end of its text,
  // where the next piece begins.
  for (const piece& p : pieces) {
    w.font(p.font, 10, 1.5f);
    w.shown(p.escaped);
  }
  // Y legend, upwards.
  const std::string yl = fortio::trim(pv.legend_Y.text);
  w.colour(pv.legend_Y.color);
  w.font(font_bi, 10, 1.5f);
  w.moveto(pv.grad_X.write ? g.left - 75 : g.left - 25,
           g.bottom + 0.9 * g.height - 5.0 * static_cast<double>(yl.size()));
  w.line("90 rotate");
  w.show(yl);
  w.line("-90 rotate");
  // Main title, centred over the frame.
  const std::string title = fortio::trim(pv.legend_main.text);
  w.colour(pv.legend_main.color);
  w.font(font_b, 10, 1.5f);
  // Centring assumes 7.5 points per character, so a title of 40 characters starts 150 points left
  // of the middle.
  w.moveto(g.left + 0.5 * g.width - 3.75 * static_cast<double>(title.size()), g.top + 0.075 * g.height);
  w.show(title);
  // File names.
  if (pv.legend_filename.write) {
    w.font(font_t, 10, 1.1f);
    w.colour(0);
    if (rietveld_plot()) {
      w.moveto(g.right - 110, g.top - 25);
      w.show(fortio::trim(pv.PRF_reduit) + ":");
    } else if (xrf_plot()) {
      w.moveto(g.right - 150, g.top - 25);
      w.show(fortio::trim(pv.fichier_reduit) + ":");
    }
    int c = 0;
    for_each_pattern([&](int k) {
      if (!pv.trace_pattern(k)) return;
      const auto* s = walk::special_style(k, false);
      w.colour(s ? s->color : walk::default_colour(k));
      // Only patterns actually drawn take a row. The first stands 40 points below the top of the
      // frame, the second 50.
      c += 10;
      w.moveto(g.right - 100, g.top - 30 - c);
      // A pattern number beyond the table of files still takes its row, with an empty text.
      w.show(k <= pv.data_file.size() ? pv.data_file(k).title : std::string());
    });
  }
  if (pv.indices_hkl.write || pv.write_position) reflection_labels(w);
}

// Must run after the drawing, because the font list fills up as w.font() is called.
void trailer(ps_writer& w) {
  std::string fonts;
  for (const std::string& f : w.fonts()) fonts += " " + f;
  w.line("%%Trailer");
  w.line("%%Pages: 1");
  w.line("%%DocumentFonts:" + fonts);
  w.line("%%Pageresources: font" + fonts);
}

}  // namespace

// Sets the geometry and scales, then writes the page in painting order: backgrounds, patterns,
// frame, extra lines and texts, each over the one before. The page is returned as text and no file
// is touched.
std::string postscript_page() {
  ps_page g = ps_geometry(pv.orientation_paysage, pv.cadre.largeur, pv.grad_Y.write);
  pv.X1PS = g.left, pv.X2PS = g.right, pv.Y1PS = g.bottom, pv.Y2PS = g.top;
  pv.Largeur_cadre_ps = g.width, pv.Hauteur_cadre_ps = g.height;
  // The screen scale is relative to the frame's fraction of the window and is converted to points:
  // 0.01 per unit in a frame 0.5 wide becomes 7.9 when the page frame is 395 points wide. A frame
  // of zero size gives a scale of 0 and avoids the division.
  pv.coef_gr_X_PS = pv.cadre.largeur != 0 ? pv.coef_gr_X / pv.cadre.largeur * g.width : 0;
  pv.coef_gr_Y_PS = pv.cadre.hauteur != 0 ? pv.coef_gr_Y / pv.cadre.hauteur * g.height : 0;
  ps_writer w(g);
  w.out().reserve(4096 + 64 * static_cast<std::size_t>(std::max(0, pv.MaxPoints)));
  header(w);
  for (const char* line : prolog) w.line(line);
  backgrounds(w);
  patterns(w);
  frame(w);
  if (pv.plot_zero_difference) zero_difference(w);
  if (pv.PN_Xtal && !pv.sintheta_plot && pv.plot_equiF2_line) diagonal(w);
  texts(w);
  w.line("showpage");
  trailer(w);
  w.line("%%EOF");
  return w.out().text();
}

}  // namespace pvu_output

void verif_texte_ps(std::string& text) {
  text = fortio::trim(text);
  // Only the two totals are compared, so ")(" counts as balanced and is left alone.
  const auto open = std::count(text.begin(), text.end(), '(');
  const auto close = std::count(text.begin(), text.end(), ')');
  const char surplus = open > close ? '(' : ')';
  auto n = open > close ? open - close : close - open;
  // The surplus ones are replaced from the right end by braces: "a(b(c)" has one opening
  // parenthesis too many and becomes "a(b{c)".
  for (auto it = text.rbegin(); it != text.rend() && n > 0; ++it)
    if (*it == surplus) {
      *it = surplus == '(' ? '{' : '}';
      --n;
    }
}

void create_postscript_file() {
  using namespace pvu_output;
  chosen_file f;
  if (!choose_plot_file("Select a file name to save as PostScript file:", "PostScript file",
                        "*.PS;*.EPS", ".EPS", pv.scroll_name.ps, f))
    return;
  // The page is composed completely before the file is written. An empty string means success;
  // otherwise the text is the message to show.
  const std::string failure = write_file_whole(f.path, f.name, postscript_page());
  if (!failure.empty()) {
    pv.trash_box = realwin::message_box(failure);
    if (pv.log_file) write_log_file(" => " + failure);
    return;
  }
  pv.trash_box = realwin::message_box("PostScript " + f.name + " file has been created");
  if (pv.log_file) {
    write_log_file(" ");
    write_log_file(" > Save current plot as a PostScript file: " + f.name);
  }
  // Reached only after a successful write, so the viewer step never follows a failure or a
  // cancelled choice.
  launch_appli("PS");
}
