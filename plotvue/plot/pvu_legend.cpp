// Texts of the plot: the axis legends (the standard X legends with their Greek letters),
// the main title and the list of file names with a sample of each pattern's style.
#include "fortio.h"
#include "pvu_plot.h"
#include "realwin.h"

namespace pvu_plot {

// Writes the plot's texts with the fonts, positions and colours stored in pv. Each text first goes
// through use_font, which selects the stored font if its angle already fits, creates a turned copy
// otherwise, and leaves the current font alone when the font data cannot be read. display_legendes
// draws the axis legends and title, splitting known X legends into Greek and plain pieces;
// display_file_name lists the traced patterns in drawing order, with name_colour and sample_style
// choosing between special, default and user styles.
void use_font(int context, int font, double angle) {
  realwin::font_data d;
  if (!realwin::get_font_data(font, d)) return;
  if (d.angle == angle) {
    realwin::set_font(context, font);
    return;
  }
  realwin::new_font(context, d.face, d.size, d.italic, d.underline, d.strikeout, d.bold, angle);
}

namespace {

using plotvue_params::legend_type;

// The text is only pointed to: it is either a literal or the trimmed legend held in
// display_legendes, which has to outlive the drawing loop.
struct piece {
  bool greek;
  const char* text;
};

// The standard X legends drawn as a chain of pieces ("\xB0" the degree sign, "\xC5" the
// Ångström sign of the 8-bit character set); in the Greek face q, m, l are θ, μ, λ.
std::vector<piece> x_legend_pieces(const std::string& legend) {
  // The comparison is exact, so a legend changed by one character is drawn as plain text. A
  // hexadecimal escape takes in any hexadecimal digits that follow, so the character after it in
  // these strings must not be one.
  if (legend == "2 Theta (deg.)") return {{true, "2q (\xB0)"}};
  if (legend == "t.o.f. (microsec.)") return {{false, "t.o.f. ("}, {true, "m "}, {false, "sec.)"}};
  if (legend == "sin Theta / lambda (\xC5-1)")
    return {{false, "sin"}, {true, "q "}, {false, "/"}, {true, "l"}, {false, " (\xC5-1)"}};
  // An empty result tells the caller to draw the legend as one ordinary piece.
  return {};
}

void write(int context, const legend_type& t, const std::string& text, int format = 0) {
  realwin::write_text(context, text, t.position_X, t.position_Y, t.color,
                      realwin::colour_transparent, format);
}

}  // namespace

void display_legendes(int context) {
  const legend_type& xl = pv.legend_X;
  const std::string x_text = fortio::trim(xl.text);
  if (!x_text.empty()) {
    std::vector<piece> pieces = x_legend_pieces(x_text);
    if (pieces.empty()) pieces.push_back({false, x_text.c_str()});
    // Once the user has changed fonts, the Greek pieces use the legend's own font as well.
    const int greek = pv.modif_font ? xl.font : pv.symbol_font;
    bool first = true;
    for (const piece& pc : pieces) {
      use_font(context, pc.greek ? greek : xl.font, xl.rotation);
      // The first piece sets the position; the following ones carry the continuation flag so that
      // the pieces form one line.
      write(context, xl, pc.text, first ? 0 : realwin::text_continue);
      first = false;
    }
  }
  const legend_type& yl = pv.legend_Y;
  if (const std::string t = fortio::trim(yl.text); !t.empty()) {
    use_font(context, yl.font, yl.rotation);
    write(context, yl, t);
  }
  const legend_type& ml = pv.legend_main;
  if (const std::string t = fortio::trim(ml.text); !t.empty()) {
    use_font(context, ml.font, ml.rotation);
    // A negative X position asks for a centred title, and the position itself is then not used.
    if (ml.position_X >= 0)
      write(context, ml, t);
    else
      realwin::write_text(context, t, 0, ml.position_Y, ml.color, realwin::colour_transparent,
                          realwin::text_centre);
  }
}

namespace {

// The colour of pattern i's name.
int name_colour(int i) {
  // The tests go from the special plot kinds to the general case and the first match wins.
  // Patterns beyond the number a kind defines, such as a fifth one here, fall through to the later
  // tests.
  if (i <= 4 && (prf_plot() || jana_plot() || rietan_plot())) return pv.PRF_pattern(i).color;
  if (i <= 5 && xrf_plot()) return pv.XRF_pattern(i).color;
  if (mic_plot()) return pv.MIC_pattern(i).color;
  if (pv.sup == 0 && !pv.modif_pattern_color) return pv.set_pattern(i).color;
  return pv.pattern(i).color;
}

// The style of pattern i's sample.
plotvue_params::pattern_style_type sample_style(int i) {
  if (i <= 5 && xrf_plot()) return pv.XRF_pattern(i);
  if (i <= 4 && rietveld_plot()) return pv.PRF_pattern(i);
  if (mic_plot()) return pv.MIC_pattern(i);
  const auto& own = pv.pattern(i);
  const auto& def = pv.set_pattern(i);
  // Marker, colour and pen width are chosen separately, so changing a pattern's colour alone keeps
  // its default marker in the sample.
  plotvue_params::pattern_style_type s;
  const auto& marker = pv.sup == 0 && !pv.modif_pattern_marker ? def : own;
  s.type = marker.type;
  s.size = marker.size;
  s.style = marker.style;
  s.color = (pv.sup == 0 && !pv.modif_pattern_color ? def : own).color;
  s.pen_width = (!pv.modif_pattern_pen_width ? def : own).pen_width;
  return s;
}

void draw_sample(int context, double x, double y, const plotvue_params::pattern_style_type& s) {
  // Selected before the marker, whose outline uses it; line style 1 then draws the sample line
  // with this same pen.
  realwin::new_pen(context, s.color, realwin::pen_solid, std::nullopt, s.pen_width);
  trace_symbole(context, x, y, s.type, s.size, s.color);
  // Styles outside 1 to 3 have no line to show, so their sample is the marker alone.
  if (s.style < 1 || s.style > 3) return;
  if (s.style == 2) realwin::new_pen(context, s.color, realwin::pen_dashed);
  if (s.style == 3) realwin::new_pen(context, s.color, realwin::pen_dotted);
  realwin::draw_line(context, x + 0.015, y, x - 0.015, y);
}

}  // namespace

void display_file_name(int context) {
  const legend_type& fl = pv.legend_filename;
  std::string header;
  int header_colour = realwin::colour_black;
  if (rietveld_plot()) {
    header = fortio::trim(pv.PRF_reduit) + ":";
    header_colour = pv.legend_main.color;
  } else if (xrf_plot() || pv.file_.INSTRM14) {
    header = fortio::trim(pv.fichier_reduit) + ":";
  }
  use_font(context, fl.font, fl.rotation);
  if (!header.empty())
    realwin::write_text(context, header, fl.position_X - 0.025, fl.position_Y - 0.035,
                        header_colour, realwin::colour_transparent);
  int n = 0;
  // A step of 0 would repeat the loop below without end. The header has already been written at
  // this point.
  if (pv.step_file == 0) return;
  for (int i = pv.first_file; pv.step_file > 0 ? i <= pv.last_file : i >= pv.last_file;
       i += pv.step_file) {
    if (!pv.trace_pattern(i)) continue;
    const double y = fl.position_Y + n * 0.035;
    // Rows count traced patterns, so an untraced one leaves no gap: patterns 1 and 3 take rows 0
    // and 1 when 2 is off. Counting before the test for "_" means that such a title keeps an empty
    // row.
    ++n;
    const std::string name = fortio::trim(pv.data_file(i).title);
    if (name == "_") continue;
    realwin::write_text(context, name, fl.position_X, y, name_colour(i), realwin::colour_transparent);
    draw_sample(context, fl.position_X - 0.04, y + 0.015, sample_style(i));
  }
}

}  // namespace pvu_plot
