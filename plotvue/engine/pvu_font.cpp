/*
 * Converts fonts and legend positions between the program's state and the text lines of its
 * settings and plot files. write_text_fonts asks the host to describe each font handle and lays
 * the answer out in fixed columns; read_font_params cuts the same columns back out and has the
 * host select a font from them. Legend positions are free-form numbers instead, and both overloads
 * of their reader pass the line they fetched to one shared parser.
 */
#include "pvu_font.h"

#include "fortio.h"
#include "host.h"
#include "plotvue_params.h"

using plotvue_params::pv;

void read_font_params(std::string_view line, int& font) {
  const std::size_t colon = line.find(':');
  // In " main title   :  " the colon has index 14, so i is 15 and the typeface starts at index 17,
  // just after the label's two blanks. A line without a colon is read as if its label were empty.
  const std::size_t i = colon == std::string_view::npos ? 0 : colon + 1;  // 1-based position
  const std::size_t length = static_cast<std::size_t>(fortio::len_trim(line));
  if (length <= i || fortio::trim(line.substr(i)).empty()) return;
  // From column i + 3: typeface (20), 5 blanks, size (3), then 4 x (10 blanks, letter).
  const std::size_t from = i + 2;
  // These 72 columns are what write_text_fonts puts after a label; a shorter line leaves font as
  // it was.
  constexpr std::size_t needed = 20 + 5 + 3 + 4 * 11;
  if (length < from + needed) return;
  const std::string_view record = line.substr(from, needed);
  std::string face(20, ' '), flags[4] = {std::string(1, ' '), std::string(1, ' '),
                                         std::string(1, ' '), std::string(1, ' ')};
  int size = 0;
  if (!fortio::read_str(record, "(a20,5x,i3,4(10x,a1))", face, size, flags[0], flags[1], flags[2],
                        flags[3]))
    return;
  font = plotvue_host::current().select_font(fortio::trim(face), size, flags[0] == "T",
                                             flags[1] == "T", flags[2] == "T", flags[3] == "T");
}

namespace {

// ok is lowered here but never raised, so the caller must set it to true first.
void legend_position_line(bool have_line, const std::string& line, float& x, float& y,
                          float& rotation, bool& ok) {
  if (!have_line) {
    ok = false;
    return;
  }
  const std::size_t colon = line.find(':');
  const std::string part = fortio::trim(colon == std::string::npos ? line : line.substr(colon + 1));
  if (fortio::trim(part).empty()) return;
  if (!fortio::read_list_str(part, x, y, rotation)) ok = false;
}

}  // namespace

void read_legende_positions(macros::text_lines& file, float& x, float& y, float& rotation,
                            bool& ok) {
  std::string line;
  const bool have = file.next(line);
  legend_position_line(have, line.substr(0, std::min<std::size_t>(line.size(), 132)), x, y,
                       rotation, ok);
}

void read_legende_positions(int unit, float& x, float& y, float& rotation, bool& ok) {
  std::string line;
  const bool have = fortio::read_record(unit, line).ok();
  legend_position_line(have, line.substr(0, std::min<std::size_t>(line.size(), 132)), x, y,
                       rotation, ok);
}

void write_text_fonts(std::string_view kind, std::vector<std::string>& out) {
  const std::string variant(kind.substr(0, 3));
  const bool set = variant == "set", pgf = variant == "pgf";
  const char* columns = "Typeface               point     italic  underline  strikeout       bold";
  if (set) {
    out.push_back("");
    out.push_back(std::string("[TEXT FONTS]    ") + columns);
  } else if (pgf) {
    out.push_back(std::string("# TEXT FONTS:     ") + columns);
  } else {
    out.push_back(std::string("[TEXT FONTS]:    ") + columns);
  }
  struct entry {
    int font;
    const char* pgf_label;
    const char* label;
    bool set_only;
  } entries[] = {{pv.legend_main.font, "#    MAIN TITLE:  ", " main title   :  ", false},
                 {pv.legend_X.font, "#      X LEGEND:  ", " X legend     :  ", false},
                 {pv.legend_Y.font, "#      Y LEGEND:  ", " Y legend     :  ", false},
                 {pv.grad_X.font, "# X GRADUATIONS:  ", " X graduations:  ", false},
                 {pv.grad_Y.font, "# Y GRADUATIONS:  ", " Y graduations:  ", false},
                 {pv.legend_filename.font, "#     FILE NAME:  ", " file name    :  ", false},
                 {pv.indices_hkl.font, "", " (hkl) indices:  ", true},
                 {pv.dialog_box_font, " dialog boxes :  ", " dialog boxes :  ", false}};
  auto& host = plotvue_host::current();
  for (const auto& e : entries) {
    if (e.set_only && !set) continue;
    plotvue_host::font_info d;
    host.get_font_data(e.font, d);
    std::string face = d.face;
    // The address test singles out the X legend, since another entry may hold the same font
    // handle. The substitution affects the written line, not the font in use.
    if (pgf && e.font == pv.legend_X.font && &e == &entries[1] &&
        fortio::trim(pv.legend_X.text) == "2 Theta (deg.)")
      face = "Symbol";
    // Padding the typeface to 20 columns keeps size and flags where read_font_params looks for
    // them; a change of width here must be made there too.
    std::string line = std::string(pgf ? e.pgf_label : e.label) + fortio::fixlen(face, 20) +
                       "     " + fortio::edit("I3", d.size);
    for (bool flag : {d.italic, d.underline, d.strikeout, d.bold})
      line += std::string(10, ' ') + (flag ? 'T' : 'F');
    out.push_back(line);
  }
}
