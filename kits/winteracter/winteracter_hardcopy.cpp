// The kit's hard copy: the calls of winteracter.h that capture a drawing and put it on a
// device, and the two file writers, PostScript (from the PostScript Language Reference,
// level 2, with the Document Structuring Conventions 3.0) and the placeable Windows
// metafile (from the public description of its records).
#include "winteracter_hardcopy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>

#include "fortio.h"
#include "kit_fonts.h"

namespace winteracter {

using detail::display_list;
using detail::draw_op;
using detail::op_kind;

namespace detail {
namespace {

// One record links the calls. hardcopy_start empties captured and sets active, hardcopy_capture
// adds drawing while active holds, and hardcopy_end clears active and passes the list to a file
// writer or to the backend's printer. The device outlasts a hard copy, whereas width, height and
// background go back to 0 when hardcopy_end finishes one.
struct hardcopy_state {
  int device = hardcopy_postscript;
  // 0 in width or height stands for "not given", and hardcopy_end then takes the device's own
  // size. Of the background values 0 to 2, 2 alone paints the cleared areas.
  int width = 0, height = 0, background = 0;  // options 1, 2 and 6
  bool active = false;
  std::string file;
  display_list captured;
  int source_width = 0, source_height = 0;  // the target the picture was drawn on
  std::string error;
};
// A function-local static is built at its first use, so a call made during another file's static
// initialisation still finds it constructed.
hardcopy_state& state() {
  static hardcopy_state s;
  return s;
}

}  // namespace

// Outside a started hard copy this does nothing. Otherwise the operation is copied, and the target
// size given with the latest one replaces the earlier size. hardcopy_end derives the line-width
// scale from that size.
void hardcopy_capture(const draw_op& op, int target_width, int target_height) {
  auto& s = state();
  if (!s.active) return;
  s.captured.ops.push_back(op);
  s.source_width = target_width;
  s.source_height = target_height;
}
// Drops what was drawn so far but leaves the hard copy active with its file name, so the result
// holds just the operations captured after this call.
void hardcopy_restart() {
  if (state().active) state().captured.ops.clear();
}
// Assigning a fresh record also puts the device back to PostScript and empties the error text and
// the options.
void hardcopy_reset() { state() = hardcopy_state{}; }

}  // namespace detail

namespace hardcopy {
namespace {

// A number of a file: two decimals, without leading blanks.
std::string num(double v) {
  // Magnitudes below 0.005 would print as zero anyway. They are replaced by a plain 0.0 first, so
  // -0.003 cannot carry a minus sign into the file.
  std::string s = fortio::edit("F14.2", std::abs(v) < 0.005 ? 0.0 : v);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// Colours are packed with red in the lowest byte, green in the next and blue in the third, so
// 0x0000FF is pure red and gives 1, 0, 0.
double red(int rgb) { return (rgb & 255) / 255.0; }
double green(int rgb) { return ((rgb >> 8) & 255) / 255.0; }
double blue(int rgb) { return ((rgb >> 16) & 255) / 255.0; }

// Dash patterns in line widths, as the screen draws them.
std::vector<double> dashes(int type) {
  // The numbers alternate between drawn and blank lengths. The pen code multiplies them by the
  // line width, so type 3 at a width of 3 dots becomes 12 6 3 6. An empty list means a solid line.
  switch (type) {
    case 1: return {1, 2};
    case 2: return {4, 2};
    case 3: return {4, 2, 1, 2};
    default: return {};
  }
}

// Both writers ask this before they handle an operation, so they leave out the same ones: cleared
// areas when the background is off.
bool drawn(const draw_op& op, bool background) { return op.kind != op_kind::clear || background; }

// A PostScript string: the bytes of a Latin-1 text, with ( ) \ escaped and bytes outside
// printable ASCII as octal escapes.
std::string ps_string(const std::string& text) {
  std::string s = "(";
  // The loop variable is unsigned so that Latin-1 bytes from 128 up compare and shift as positive
  // numbers.
  for (unsigned char c : text) {
    if (c == '(' || c == ')' || c == '\\') {
      s += '\\';
      s += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      // The escape has three digits even for small values, so a digit that follows in the text
      // cannot be read as part of it. Byte 233 becomes 3, 5, 1, written \351.
      s += '\\';
      s += static_cast<char>('0' + (c >> 6));
      s += static_cast<char>('0' + ((c >> 3) & 7));
      s += static_cast<char>('0' + (c & 7));
    } else {
      s += static_cast<char>(c);
    }
  }
  return s + ")";
}

}  // namespace

std::string postscript_font(int family, int style) {
  const kits_common::font_face& face = kits_common::face_of_family(family);
  // A family whose face is bold by itself stays bold in every style, so style 1 of such a family
  // gives bold italic.
  const bool bold = face.bold || style == 2 || style == 3, italic = style == 1 || style == 3;
  switch (face.kind) {
    case kits_common::font_kind::serif:
      return bold ? (italic ? "Times-BoldItalic" : "Times-Bold") : (italic ? "Times-Italic" : "Times-Roman");
    case kits_common::font_kind::mono:
      return std::string("Courier") + (bold ? (italic ? "-BoldOblique" : "-Bold") : (italic ? "-Oblique" : ""));
    default:
      return std::string("Helvetica") + (bold ? (italic ? "-BoldOblique" : "-Bold") : (italic ? "-Oblique" : ""));
  }
}

// The list is walked twice: first to collect the fonts, which the header must name before any
// drawing, then to write the drawing. PostScript's y grows upwards like the list's, so positions
// are scaled but not flipped.
std::string postscript(const picture& p) {
  const double W = p.width, H = p.height;
  const double pt = 72.0 / file_dpi;  // points per dot
  // A set names a font once, however many texts use it, and keeps the names in a fixed order, so
  // equal pictures give equal headers.
  std::set<std::string> fonts;
  for (const auto& op : p.list->ops)
    if (op.kind == op_kind::text) fonts.insert(postscript_font(op.family, op.style));

  std::string s;
  auto line = [&](const std::string& l) { s += l + "\n"; };
  line("%!PS-Adobe-3.0 EPSF-3.0");
  // The box is rounded up to whole points. A width of 3508 dots is 841.92 points and gives 842.
  // Subtracting 1e-9 keeps a size that is a whole number of points from gaining one through
  // floating-point error.
  line("%%BoundingBox: 0 0 " + std::to_string(static_cast<int>(std::ceil(W * pt - 1e-9))) + " " +
       std::to_string(static_cast<int>(std::ceil(H * pt - 1e-9))));
  line("%%HiResBoundingBox: 0 0 " + num(W * pt) + " " + num(H * pt));
  line("%%Creator: winteracter kit");
  line("%%Title: " + (p.title.empty() ? std::string("picture") : p.title));
  line("%%LanguageLevel: 2");
  line("%%DocumentData: Clean7Bit");
  line("%%Pages: 1");
  if (!fonts.empty()) {
    std::string needed = "%%DocumentNeededResources:";
    bool first = true;
    for (const auto& f : fonts) {
      // The first font line carries the keyword, and later ones continue it with %%+, as the
      // structuring conventions ask.
      line((first ? needed + " font " : std::string("%%+ font ")) + f);
      first = false;
    }
  }
  line("%%EndComments");
  line("%%BeginProlog");
  // Operands are taken from the top of the stack, so the start point must be pushed last: "x2 y2
  // x1 y1 L".
  line("/L { newpath moveto lineto stroke } bind def");
  line("/R { setrgbcolor } bind def");
  // Expects the points from last to second, then the number of points, then the first point.
  // moveto takes the first, and the count less one gives the number of lineto calls: 2 for a
  // triangle.
  line("/P { moveto 1 sub { lineto } repeat closepath } bind def");
  // fill uses up the current path. The gsave and grestore around it bring the path back for the S
  // that strokes the outline.
  line("/F { gsave fill grestore } bind def");
  line("/S { stroke } bind def");
  // The matrix is saved beneath the four operands and restored before any stroke. The unit circle
  // is thus stretched into an ellipse while the line keeps an even width.
  line("/E { newpath matrix currentmatrix 5 1 roll translate scale 0 0 1 0 360 arc setmatrix } bind def");
  // Takes the string, a shift factor, the angle and the position. The string's width times the
  // factor moves the start along the rotated baseline, so -0.5 centres a text 100 dots wide by
  // stepping back 50.
  line("/T { gsave translate rotate 0 0 moveto exch dup stringwidth pop 3 -1 roll mul 0 rmoveto show grestore } bind def");
  // Copies the font dictionary without its FID entry, which a new font may not inherit, then
  // replaces the encoding and registers the copy under the new name.
  line("/latin1 { findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall");
  line("  /Encoding ISOLatin1Encoding def currentdict end definefont pop } bind def");
  line("%%EndProlog");
  line("%%BeginSetup");
  for (const auto& f : fonts) {
    line("%%IncludeResource: font " + f);
    // Text operations look fonts up under this -Latin1 name, so the suffix must match the one
    // written with findfont below.
    line("/" + f + "-Latin1 /" + f + " latin1");
  }
  line("%%EndSetup");
  line("%%Page: 1 1");
  line("%%PageBoundingBox: 0 0 " + std::to_string(static_cast<int>(std::ceil(W * pt - 1e-9))) + " " +
       std::to_string(static_cast<int>(std::ceil(H * pt - 1e-9))));
  line("gsave");
  // From here on a unit is one dot. num keeps two decimals, which hold 72 / 300 = 0.24 exactly. A
  // file_dpi whose ratio needs more digits would make the drawing disagree with the bounding box.
  line(num(pt) + " " + num(pt) + " scale");
  // Operations may reach beyond the picture, and the clip keeps their marks inside the declared
  // box.
  line("0 0 " + num(W) + " " + num(H) + " rectclip");
  line("1 setlinejoin 0 setlinecap");

  // These remember what the file has set so far, so unchanged settings are not repeated. The -1
  // values match no real colour, type or width, which makes the first operation write its own.
  int rgb = -1, type = -1, width = -1;
  std::string font;
  auto pen = [&](const draw_op& op) {
    if (op.rgb != rgb) {
      line(num(red(op.rgb)) + " " + num(green(op.rgb)) + " " + num(blue(op.rgb)) + " R");
      rgb = op.rgb;
    }
    // Dash lengths scale with the line width, so a change of either one rewrites both. Type 2,
    // width 1 and a pixel of 3 dots give "3.00 setlinewidth [12.00 6.00] 0 setdash".
    if (op.line_width != width || op.line_type != type) {
      const double lw = op.line_width * p.pixel;
      std::string d = "[";
      for (double k : dashes(op.line_type)) d += (d.size() > 1 ? " " : "") + num(k * lw);
      line(num(lw) + " setlinewidth " + d + "] 0 setdash");
      width = op.line_width, type = op.line_type;
    }
  };
  auto at = [&](double fx, double fy) { return num(fx * W) + " " + num(fy * H); };
  for (const auto& op : p.list->ops) {
    if (!drawn(op, p.background)) continue;
    switch (op.kind) {
      case op_kind::clear:
        // A clear needs a colour but no line settings, so it bypasses pen. It must still update
        // rgb, or the next operation would wrongly take its colour as already set.
        if (op.rgb != rgb) line(num(red(op.rgb)) + " " + num(green(op.rgb)) + " " + num(blue(op.rgb)) + " R");
        rgb = op.rgb;
        // xy holds two opposite corners, whereas rectfill wants one corner with a width and a
        // height, hence the differences.
        line(at(op.xy[0], op.xy[1]) + " " + num((op.xy[2] - op.xy[0]) * W) + " " + num((op.xy[3] - op.xy[1]) * H) +
             " rectfill");
        break;
      case op_kind::line:
        pen(op);
        line(at(op.xy[2], op.xy[3]) + " " + at(op.xy[0], op.xy[1]) + " L");
        break;
      case op_kind::polygon: {
        pen(op);
        const std::size_t n = op.xy.size() / 2;
        std::string l = "newpath";
        // Runs from the last point down to the second. The first is appended after the count, in
        // the stack order that P expects.
        for (std::size_t k = n; k-- > 1;) l += " " + at(op.xy[2 * k], op.xy[2 * k + 1]);
        l += " " + std::to_string(n) + " " + at(op.xy[0], op.xy[1]) + " P";
        // Any fill other than fill_solid is drawn as an outline alone, and a solid shape gets its
        // outline as well.
        line(l + (op.fill == fill_solid ? " F S" : " S"));
        break;
      }
      case op_kind::circle:
        pen(op);
        line(num(op.rx * W) + " " + num(op.ry * H) + " " + at(op.xy[0], op.xy[1]) + " E" +
             (op.fill == fill_solid ? " F S" : " S"));
        break;
      case op_kind::text: {
        if (op.rgb != rgb) line(num(red(op.rgb)) + " " + num(green(op.rgb)) + " " + num(blue(op.rgb)) + " R");
        rgb = op.rgb;
        const std::string f = postscript_font(op.family, op.style);
        // The height is a fraction of the picture's height and is held to at least one dot, so a
        // tiny text still has a usable font size.
        const std::string size = num(std::max(1.0, op.char_height * H));
        if (f + "@" + size != font) line("/" + f + "-Latin1 findfont " + size + " scalefont setfont");
        font = f + "@" + size;
        // The factor that T multiplies by the text's width: nothing for left, half back for
        // centred, the whole width back for right.
        const char* shift = op.justify == justify_centre ? "-0.5" : op.justify == justify_right ? "-1" : "0";
        line(ps_string(op.text) + " " + shift + " " + num(op.angle) + " " + at(op.xy[0], op.xy[1]) + " T");
        break;
      }
    }
  }
  line("grestore");
  line("showpage");
  line("%%Trailer");
  line("%%EOF");
  return s;
}

namespace {

// Metafile records: sizes in 16-bit words, little-endian.
class wmf_writer {
 public:
  // Masking keeps the low 16 bits, so a negative number is stored as two's complement: -40 becomes
  // 0xFFD8, written as D8 FF.
  void u16(int v) {
    bytes_.push_back(static_cast<char>(v & 255));
    bytes_.push_back(static_cast<char>((v >> 8) & 255));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<int>(v & 0xFFFF));
    u16(static_cast<int>(v >> 16));
  }
  // A record: its size, its function and its words.
  void record(int function, const std::vector<int>& words) {
    // The size counts itself (two words) and the function number (one word) as well as the
    // parameters, so five parameter words make a record of 8.
    const std::uint32_t size = 3 + static_cast<std::uint32_t>(words.size());
    // The metafile header states the largest record, which is why records are written before the
    // header.
    max_record_ = std::max(max_record_, size);
    u32(size);
    u16(function);
    for (int w : words) u16(w);
  }
  std::uint32_t max_record() const { return max_record_; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::uint32_t max_record_ = 0;
};

constexpr int meta_setbkmode = 0x0102, meta_setmapmode = 0x0103, meta_setpolyfillmode = 0x0106,
              meta_settextcolor = 0x0209, meta_setwindoworg = 0x020B, meta_setwindowext = 0x020C,
              meta_selectobject = 0x012D, meta_settextalign = 0x012E, meta_deleteobject = 0x01F0,
              meta_createpenindirect = 0x02FA, meta_createfontindirect = 0x02FB,
              meta_createbrushindirect = 0x02FC, meta_polygon = 0x0324, meta_polyline = 0x0325,
              meta_ellipse = 0x0418, meta_rectangle = 0x041B, meta_textout = 0x0521;
constexpr int pen_slot = 0, brush_slot = 1, font_slot = 2;

// Clamps before rounding so that a far-off position stays at the edge of the signed range instead
// of wrapping round: 40000 becomes 32767. The mask turns -5 into 65531, the same bits as an
// unsigned word.
int clamp16(double v) { return static_cast<int>(std::lround(std::clamp(v, -32768.0, 32767.0))) & 0xFFFF; }

}  // namespace

// The records go into a writer of their own because the header states their total length and the
// size of the largest. The result is the header followed by that body.
std::string metafile(const picture& p) {
  const double W = p.width, H = p.height;
  auto X = [&](double fx) { return clamp16(fx * W); };
  auto Y = [&](double fy) { return clamp16((1.0 - fy) * H); };  // a metafile's y grows downwards
  wmf_writer body;
  body.record(meta_setmapmode, {8});  // anisotropic: the window fills the frame
  body.record(meta_setwindoworg, {0, 0});
  // Height comes before width because metafile records store a call's parameters from last to
  // first. The rectangle, ellipse and text records follow the same rule, whereas point lists keep
  // x before y.
  body.record(meta_setwindowext, {clamp16(H), clamp16(W)});
  body.record(meta_setbkmode, {1});  // transparent
  body.record(meta_setpolyfillmode, {1});

  // the three objects always exist: slots 0 pen, 1 brush, 2 font, recreated on a change
  int pen_rgb = -1, pen_type = -1, pen_width = -1, brush = -1, text_rgb = -1, align = -1;
  std::string font_key;
  auto colour_words = [](int rgb) { return std::vector<int>{rgb & 0xFFFF, (rgb >> 16) & 0xFF}; };
  auto replace = [&](int slot, int function, std::vector<int> words, bool exists) {
    if (exists) body.record(meta_deleteobject, {slot});
    body.record(function, words);
    body.record(meta_selectobject, {slot});
  };
  auto set_pen = [&](const draw_op& op) {
    if (op.rgb == pen_rgb && op.line_type == pen_type && op.line_width == pen_width) return;
    // The kit numbers dots 1 and dashes 2, Windows the other way round, hence the swapped middle
    // entries. A type outside 0 to 3 is clamped so that the index stays in the table.
    static const int styles[4] = {0, 2, 1, 3};  // solid, dot, dash, dash-dot
    // Rounding could give 0 for a thin line on a small picture, so the width is held to at least
    // 1.
    const int w = std::max(1, static_cast<int>(std::lround(op.line_width * p.pixel)));
    auto words = std::vector<int>{styles[std::clamp(op.line_type, 0, 3)], w, 0};
    const auto c = colour_words(op.rgb);
    words.insert(words.end(), c.begin(), c.end());
    replace(pen_slot, meta_createpenindirect, words, pen_rgb >= 0);
    pen_rgb = op.rgb, pen_type = op.line_type, pen_width = op.line_width;
  };
  // Polygon and ellipse records fill with the selected brush, so an unfilled shape has to select a
  // hollow one. -2 marks it, apart from the -1 that means no brush has been made yet.
  auto set_brush = [&](int b) {  // -2 hollow, else a solid colour
    if (b == brush) return;
    auto words = std::vector<int>{b == -2 ? 1 : 0};
    const auto c = colour_words(b == -2 ? 0 : b);
    words.insert(words.end(), c.begin(), c.end());
    words.push_back(0);
    replace(brush_slot, meta_createbrushindirect, words, brush != -1);
    brush = b;
  };
  auto points = [&](const std::vector<double>& xy) {
    std::vector<int> w{static_cast<int>(xy.size() / 2)};
    for (std::size_t k = 0; k + 1 < xy.size(); k += 2) w.push_back(X(xy[k])), w.push_back(Y(xy[k + 1]));
    return w;
  };
  auto set_font = [&](const draw_op& op) {
    const int height = std::max(1, static_cast<int>(std::lround(op.char_height * H)));
    // Angles go out in tenths of a degree: 90 becomes 900, and -45 becomes -450, stored as 65086.
    const int escapement = static_cast<int>(std::lround(op.angle * 10)) & 0xFFFF;
    const kits_common::font_face& face = kits_common::face_of_family(op.family);
    const bool bold = face.bold || op.style == 2 || op.style == 3, italic = op.style == 1 || op.style == 3;
    const std::string key = std::string(face.free_face) + std::to_string(height) + std::to_string(escapement) +
                            (bold ? "b" : "") + (italic ? "i" : "");
    if (key == font_key) return;
    // a negative height asks for the character height (without the internal leading)
    std::vector<int> words{(-height) & 0xFFFF, 0, escapement, escapement, bold ? 700 : 400, italic ? 1 : 0,
                           0 /* charset 0: Latin-1 */, 0,
                           face.kind == kits_common::font_kind::serif ? (2 << 4) | 2 : (1 << 4) | 2};
    // A Windows font name holds at most 31 characters and a closing zero. A second zero is added
    // when needed, because records consist of whole words.
    std::string name = std::string(face.free_face).substr(0, 31);
    name.push_back('\0');
    if (name.size() % 2) name.push_back('\0');
    for (std::size_t k = 0; k < name.size(); k += 2)
      words.push_back(static_cast<unsigned char>(name[k]) | (static_cast<unsigned char>(name[k + 1]) << 8));
    replace(font_slot, meta_createfontindirect, words, !font_key.empty());
    font_key = key;
  };

  for (const auto& op : p.list->ops) {
    if (!drawn(op, p.background)) continue;
    switch (op.kind) {
      case op_kind::clear: {
        // The rectangle record also draws an outline. A copy of the operation with a solid line of
        // width 1 gives that outline the clear's own colour instead of the last pen's.
        draw_op edge = op;
        edge.line_type = 0, edge.line_width = 1;
        set_pen(edge);
        set_brush(op.rgb);
        // The order is bottom, right, top, left. The smaller y of the list is the bottom, because
        // Y flips the axis.
        body.record(meta_rectangle, {Y(op.xy[1]), X(op.xy[2]), Y(op.xy[3]), X(op.xy[0])});
        break;
      }
      case op_kind::line:
        set_pen(op);
        body.record(meta_polyline, {2, X(op.xy[0]), Y(op.xy[1]), X(op.xy[2]), Y(op.xy[3])});
        break;
      case op_kind::polygon:
        set_pen(op);
        set_brush(op.fill == fill_solid ? op.rgb : -2);
        body.record(meta_polygon, points(op.xy));
        break;
      case op_kind::circle:
        set_pen(op);
        set_brush(op.fill == fill_solid ? op.rgb : -2);
        // The ellipse is given by its bounding box in the order bottom, right, top, left. Centre
        // 0.5, 0.5 with radii 0.1 on 3508 x 2480 gives 1488, 2105, 992, 1403.
        body.record(meta_ellipse, {Y(op.xy[1] - op.ry), X(op.xy[0] + op.rx), Y(op.xy[1] + op.ry), X(op.xy[0] - op.rx)});
        break;
      case op_kind::text: {
        set_font(op);
        if (op.rgb != text_rgb) body.record(meta_settextcolor, colour_words(op.rgb)), text_rgb = op.rgb;
        // The flags combine to 24 for left, 30 for centred and 26 for right, each on the baseline.
        const int a = 24 | (op.justify == justify_centre ? 6 : op.justify == justify_right ? 2 : 0);  // baseline
        if (a != align) body.record(meta_settextalign, {a}), align = a;
        std::string t = op.text.substr(0, 4000);
        // The length is taken before the padding byte is added, so "abc" is stored with length 3
        // in two words, and the zero is not drawn.
        std::vector<int> words{static_cast<int>(t.size())};
        if (t.size() % 2) t.push_back('\0');
        for (std::size_t k = 0; k < t.size(); k += 2)
          words.push_back(static_cast<unsigned char>(t[k]) | (static_cast<unsigned char>(t[k + 1]) << 8));
        words.push_back(Y(op.xy[1]));
        words.push_back(X(op.xy[0]));
        body.record(meta_textout, words);
        break;
      }
    }
  }
  body.record(0x0000, {});  // the end

  wmf_writer file;
  // the placeable header: key, handle, frame, units per inch, reserved, checksum
  const std::vector<int> head{0xCDD7, 0x9AC6, 0, 0, 0, clamp16(W), clamp16(H), file_dpi, 0, 0};
  // The checksum is the exclusive or of the ten words before it, gathered while they are written.
  int checksum = 0;
  for (int w : head) {
    file.u16(w);
    checksum ^= w;
  }
  file.u16(checksum);
  // the metafile header: in memory, 9 words, version 3.0, size, objects, largest record
  file.u16(1);
  file.u16(9);
  file.u16(0x0300);
  // The length is in words and covers this 9-word header and the records, but not the placeable
  // header in front. The body has an even number of bytes, since everything in it goes through
  // u16.
  file.u32(9 + static_cast<std::uint32_t>(body.bytes().size() / 2));
  file.u16(3);
  file.u32(body.max_record());
  file.u16(0);
  return file.bytes() + body.bytes();
}

}  // namespace hardcopy

// ------------------------------------------------------------------ the kit's calls --

namespace {

using detail::note;
using detail::quote;
using detail::shown_path;

const char* device_name(int device) {
  switch (device) {
    case hardcopy_printer: return "printer";
    case hardcopy_metafile: return "metafile";
    default: return "postscript";
  }
}

// Puts one failure in three places: the text for hardcopy_error, the kit's error code and the
// note. It returns false so that callers can fail and return in one statement.
bool fail(const std::string& why) {
  detail::state().error = why;
  detail::set_kit_error(err_hardcopy);
  note("hardcopy failed: " + why);
  return false;
}

// Writes the file beside its place and renames it over it once complete.
bool write_whole(const std::string& file, const std::string& bytes) {
  namespace fs = std::filesystem;
  // The part file lies in the same directory as the target, so the final rename does not have to
  // cross file systems: "plot.ps" is first written as "plot.ps.part".
  const fs::path target(file), part(file + ".part");
  std::error_code ec;
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) return fail("The file " + file + " cannot be written");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes the buffer, so a full disk shows up in the stream's state
    // here and not after the rename.
    out.close();
    if (!out) {
      fs::remove(part, ec);
      return fail("The file " + file + " could not be written completely");
    }
  }
  // Up to this point the target has not been touched, so an earlier failure leaves an existing
  // file as it was.
  fs::rename(part, target, ec);
  if (ec) {
    fs::remove(part, ec);
    return fail("The file " + file + " cannot be replaced");
  }
  return true;
}

}  // namespace

// A device code that is neither printer nor metafile selects PostScript. The choice holds for
// later hard copies too.
void hardcopy_select(int device) {
  auto& s = detail::state();
  s.device = device == hardcopy_printer || device == hardcopy_metafile ? device : hardcopy_postscript;
  note("hardcopy_select " + std::string(device_name(s.device)));
}
int hardcopy_device() { return detail::state().device; }

// Negative sizes become 0, which asks for the default. An unknown option changes nothing and
// leaves no note. The note shows the value as passed, not as clamped.
void hardcopy_option(int option, int value) {
  auto& s = detail::state();
  if (option == hardcopy_width) s.width = std::max(0, value);
  else if (option == hardcopy_height) s.height = std::max(0, value);
  else if (option == hardcopy_background) s.background = std::clamp(value, 0, 2);
  else return;
  note("hardcopy_option " + std::to_string(option) + " " + std::to_string(value));
}

int hardcopy_info(int item) {
  int w = 0, h = 0;
  switch (item) {
    case info_printer_width:
    case info_printer_height:
      detail::current().printer_page(w, h);
      return item == info_printer_width ? w : h;
    case info_hardcopy_width: return hardcopy::file_width;
    case info_hardcopy_height: return hardcopy::file_height;
    default: return 0;
  }
}

// Starting again during an active hard copy discards the drawing captured so far. Options set
// beforehand are kept, and the file name is not checked until hardcopy_end.
void hardcopy_start(std::string_view file) {
  auto& s = detail::state();
  s.active = true;
  s.file = std::string(file);
  s.captured.ops.clear();
  s.error.clear();
  s.source_width = s.source_height = 0;
  note("hardcopy_start " + std::string(device_name(s.device)) + " " + quote(shown_path(s.file)));
}

bool hardcopy_end() {
  auto& s = detail::state();
  if (!s.active) return fail("No hard copy was started");
  // Cleared before anything can fail, so after a failed device the program must call
  // hardcopy_start again.
  s.active = false;
  hardcopy::picture p;
  p.list = &s.captured;
  int dw = hardcopy::file_width, dh = hardcopy::file_height;
  if (s.device == hardcopy_printer) detail::current().printer_page(dw, dh);
  // Width and height are chosen separately: giving a width alone keeps the default height, and so
  // changes the proportions.
  p.width = s.width > 0 ? s.width : dw;
  p.height = s.height > 0 ? s.height : dh;
  // The scale comes from the widths alone: a target 1000 pixels wide on 3508 dots gives 3.508, so
  // a line of width 2 becomes about 7 dots. With nothing captured the width is 0, and 1.0 avoids
  // the division.
  p.pixel = s.source_width > 0 ? static_cast<double>(p.width) / s.source_width : 1.0;
  p.background = s.background == 2;
  p.title = s.file;
  const std::string shown = std::to_string(p.width) + " x " + std::to_string(p.height) + ", " +
                            std::to_string(s.captured.ops.size()) + " operations" +
                            (p.background ? ", background painted" : "");
  // The picture already has its own copies. Resetting before the device runs means that a failed
  // hard copy uses up the options too.
  s.width = s.height = s.background = 0;  // the options hold for one hard copy
  bool ok = false;
  switch (s.device) {
    case hardcopy_printer: {
      std::string why;
      ok = detail::current().print_picture(p, why);
      if (!ok) return fail(why.empty() ? std::string("No printer took the page") : why);
      break;
    }
    case hardcopy_metafile:
      // A name made of blanks alone counts as no name.
      if (s.file.find_first_not_of(' ') == std::string::npos) return fail("No file was named for the metafile");
      ok = write_whole(s.file, hardcopy::metafile(p));
      break;
    default:
      if (s.file.find_first_not_of(' ') == std::string::npos) return fail("No file was named for the PostScript");
      ok = write_whole(s.file, hardcopy::postscript(p));
      break;
  }
  if (ok) note("hardcopy_end " + std::string(device_name(s.device)) + " " + shown);
  return ok;
}

std::string hardcopy_error() { return detail::state().error; }

}  // namespace winteracter
