// The reader of the plot-settings file (.pvu): its lines in their order, the table of
// data files, then the colours, and optionally the fonts and legend positions.
#include <string>
#include <string_view>

#include "fortio.h"
#include "host.h"
#include "macros.h"
#include "plotvue_params.h"
#include "pvu_font.h"
#include "pvu_paths.h"
#include "pvu_plotfiles.h"

using plotvue_params::pv;

namespace pvu_plotfiles {

// A table line: the file name (a double-quoted name may hold blanks, "" a quote), format,
// colour (packed integer or RGB text), marker, marker size, line style, pen width, title.
bool parse_pvu_pattern_line(std::string_view line, pvu_pattern_line& out) {
  std::string_view rest = fortio::trim_view(line);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // A blank line is not a valid pattern line, so one inside the table ends the whole reading with
  // a failure.
  if (rest.empty()) return false;
  std::string name;
  if (rest.front() == '"') {
    std::size_t i = 1;
    for (;; ++i) {
      if (i >= rest.size()) return false;  // no closing quote
      // A quote followed by another quote stands for one quote character and the scan goes on; a
      // quote followed by anything else closes the name. So "a ""b"".dat" gives a "b".dat.
      if (rest[i] == '"') {
        if (i + 1 < rest.size() && rest[i + 1] == '"') {
          name += '"';
          ++i;
          continue;
        }
        break;
      }
      name += rest[i];
    }
    // Here i is on the closing quote, so i + 1 characters are removed and the format comes next.
    rest.remove_prefix(i + 1);
  } else {
    // Without a blank, find gives npos: the name is then the whole rest, and nothing is left for
    // the other columns.
    const std::size_t blank = rest.find(' ');
    name = std::string(rest.substr(0, blank));
    rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank);
  }
  if (name.empty()) return false;
  // The next blank-separated word.
  const auto word = [&rest]() {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const std::size_t blank = rest.find(' ');
    const std::string_view w = rest.substr(0, blank);
    rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank);
    return w;
  };
  pvu_pattern_line p;
  p.name = name;
  if (!fortio::read_list_str(word(), p.format)) return false;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // RGB text is cut at its closing parenthesis rather than at a blank, so blanks between its
  // components do no harm.
  if (rest.starts_with("RGB(")) {
    const std::size_t close = rest.find(')');
    if (close == std::string_view::npos) return false;
    bool ok = false;
    macros::decode_rgb_color(rest.substr(0, close + 1), p.style.color, ok);
    if (!ok) return false;
    rest.remove_prefix(close + 1);
  } else if (!fortio::read_list_str(word(), p.style.color)) {
    return false;
  }
  std::string numbers;
  // Marker type, size, line style and pen width are gathered word by word, which leaves rest
  // exactly at the title, and are then converted in one read.
  for (int k = 0; k < 4; ++k) numbers += std::string(word()) + " ";
  if (!fortio::read_list_str(numbers, p.style.type, p.style.size, p.style.style, p.style.pen_width)) return false;
  p.title = fortio::trim(fortio::adjustl(rest));
  // The result is handed over only once every column has been read, so a false return leaves out
  // untouched.
  out = std::move(p);
  return true;
}

}  // namespace pvu_plotfiles

namespace {

// Goes through the file once, line by line, and stores what it reads straight into pv. A failure
// part way therefore leaves the settings already read in place.
class pvu_reader {
 public:
  void run();

 private:
  // The next line, whole, into line_ (the folder line alone is 290 columns, a table line
  // with a long name longer than 132); false at the end of the file.
  bool next() {
    have_line_ = lines_.next(line_);
    return have_line_;
  }
  // The end of the reading on a malformed line (its text is kept) or a missing one (named
  // by its label).
  bool fail(std::string_view label) {
    pv.message_line = have_line_ ? fortio::trim(fortio::adjustl(line_)) : std::string(label);
    pv.Lecture_ok = false;
    return false;
  }
  // Only the first colon separates label from value, so a folder such as C:\data keeps its own
  // colon. A line without a colon is taken whole.
  std::string value() const {
    const std::size_t colon = line_.find(':');
    return colon == std::string::npos ? line_ : line_.substr(colon + 1);
  }
  bool settings();
  bool window(bool x);
  // The table; false when the file ends inside it (what was read is kept).
  bool table(bool& complete);
  bool colours();
  void fonts_and_positions();
  void finish();

  macros::text_lines lines_;
  std::string line_;
  bool no_room_ = false, have_line_ = false;
};

// Takes two values (the limits) or six (limits, first and last graduation, two automatic flags).
// "0 100 10 90 1 0" gives limits 0 to 100, graduations 10 to 90, the first automatic and the last
// not.
bool pvu_reader::window(bool x) {
  const std::string v = value();
  int n = 0;
  macros::nombre_de_colonnes(v, n);
  // The outcome of the column count is picked up from pv.Lecture_ok and kept, since both reads
  // below depend on it.
  const bool counted = pv.Lecture_ok;
  float lo = 0, hi = 0, first = 0, last = 0;
  int a = 0, b = 0;
  // Values go through locals, so a failed conversion leaves the limits in pv as they were.
  if (counted && n == 2 && fortio::read_list_str(v, lo, hi).ok()) {
    (x ? pv.zoom_Xmin : pv.zoom_Ymin) = lo, (x ? pv.zoom_Xmax : pv.zoom_Ymax) = hi;
    return true;
  }
  if (counted && n == 6 && fortio::read_list_str(v, lo, hi, first, last, a, b).ok()) {
    (x ? pv.zoom_Xmin : pv.zoom_Ymin) = lo, (x ? pv.zoom_Xmax : pv.zoom_Ymax) = hi;
    (x ? pv.first_grad_X : pv.first_grad_Y) = first, (x ? pv.last_grad_X : pv.last_grad_Y) = last;
    (x ? pv.auto_first_grad_X : pv.auto_first_grad_Y) = a == 1;
    (x ? pv.auto_last_grad_X : pv.auto_last_grad_Y) = b == 1;
    return true;
  }
  // Another X line is passed over; the Y line must be right.
  pv.Lecture_ok = x;
  return x ? true : fail("");
}

bool pvu_reader::settings() {
  if (!next()) return fail("[X_space]");
  {
    const std::string v = value();
    int n = 0;
    macros::nombre_de_colonnes(v, n);
    if (!pv.Lecture_ok) return fail("");
    int space = 0, kind = 0;
    // With a single value, kind stays 0, which for X_space 1 selects data_2theta.
    if (!(n == 2 ? fortio::read_list_str(v, space, kind) : fortio::read_list_str(v, space))) return fail("");
    pv.X_space = space;
    if (space == 0) {
      pv.file_.MIC = true;
      if (kind == -1) pv.WHP_plot = true, pv.ASS_plot = false;
      else if (kind == -2) pv.ASS_plot = true, pv.WHP_plot = false;
      else pv.Lecture_ok = false;
    } else if (space == 1) {
      pv.data_tof = true;
      if (kind >= 0 && kind <= 2) pv.data_2theta = kind == 0, pv.data_tof = kind == 1, pv.data_energy = kind == 2;
    } else {
      return fail("");
    }
  }
  for (std::string* text : {&pv.legend_main.text, &pv.legend_X.text, &pv.legend_Y.text}) {
    if (!next()) return fail("[legends]");
    *text = fortio::trim(fortio::adjustl(value()));
  }
  // A copy of the main title as the file gave it, kept apart from the legend itself.
  pv.pvu_legende = pv.legend_main.text;
  if (!next()) return fail("[Xmin Xmax]");
  if (!window(true)) return false;
  if (!next()) return fail("[Ymin Ymax]");
  if (!window(false)) return false;
  pv.zoom = true;
  // The limits just read become both the plotted range and the user zoom. If the X line was passed
  // over, the earlier zoom_X values are used here.
  pv.Xmini = pv.user_zoom_xmin = pv.zoom_Xmin;
  pv.Xmaxi = pv.user_zoom_xmax = pv.zoom_Xmax;
  pv.Ymini = pv.user_zoom_ymin = pv.zoom_Ymin;
  pv.Ymaxi = pv.user_zoom_ymax = pv.zoom_Ymax;
  if (!next()) return fail("[X_shift Y_shift]");
  if (!fortio::read_list_str(value(), pv.total_shift_x, pv.total_shift_y)) return fail("");
  if (!next()) return fail("[X_offset Y_offset]");
  if (!fortio::read_list_str(value(), pv.total_offset_x, pv.total_offset_y)) return fail("");
  // A missing line and a refused value share one exit: fail() reports the label in the first case
  // and the text of the line in the second.
  if (!next() || !pvu_plotfiles::read_graduations(value())) return fail("[X and Y graduations]");
  if (!next() || !pvu_plotfiles::read_write_text(value())) return fail("[Write text]");
  if (!next() || !pvu_plotfiles::read_grid(value())) return fail("[Grid (X and Y)]");
  if (!next() || !pvu_plotfiles::read_frame_features(value())) return fail("[Frame features]");
  if (!next()) return fail("[Hidden part / 3Dlines step]");
  {
    const std::string v = value();
    int n = 0, a = 0, step = 0;
    macros::nombre_de_colonnes(v, n);
    if (!pv.Lecture_ok) return fail("");
    // With one value the step stays 0 and lines_3d is off. "0 5" gives hidden_part true, a step of
    // 5 and lines_3d on.
    if (!(n == 2 ? fortio::read_list_str(v, a, step) : fortio::read_list_str(v, a))) return fail("");
    pv.hidden_part = a != 1;
    pv.lines3D_step = step;
    pv.lines_3d = step != 0;
  }
  if (!next()) return fail("[Data directory]");
  // The separator is added here because table() forms each path by plain joining of folder and
  // name.
  pv.data_directory = pvu_paths::with_trailing_separator(fortio::trim(fortio::adjustl(value())));
  // Passes over the dashed rule and the column heading, so that table() starts on the first
  // pattern line.
  if (!next() || !next()) return fail("[File_name format color]");
  return true;
}

// Replaces the current patterns with those of the table, numbered from 1 in file order. It relies
// on settings() having set the folder and the position in the file.
bool pvu_reader::table(bool& complete) {
  pv.Npat = 0;
  complete = false;
  int first_colour = 0, same_colour = 0;
  for (;;) {
    // This is not an error: complete stays false, so run() skips the colours and fonts and goes on
    // to finish().
    if (!next()) return true;  // the patterns so far; colours, fonts and positions kept
    if (line_.starts_with("----------")) break;
    pvu_plotfiles::pvu_pattern_line p;
    if (!pvu_plotfiles::parse_pvu_pattern_line(line_, p)) return fail("");
    pv.Lecture_ok = true;
    // Surplus lines are still parsed and then dropped, rather than stopping the loop, so that the
    // reading reaches the closing rule and the colours start on the right line.
    if (pv.Npat >= pv.MaxCourbes) {
      no_room_ = true;
      continue;
    }
    const int n = ++pv.Npat;
    auto& file = pv.data_file(n);
    file.name = fortio::trim(pv.data_directory) + p.name;
    file.format = p.format;
    file.title = p.title;
    // These flags stay set for the lines that follow, so the array that receives a style depends
    // on the formats met so far as well as on the pattern's own.
    if (p.format >= 100 && p.format <= 104) pv.file_.RIETVELD = true;
    if (p.format >= 201 && p.format <= 203) pv.file_.MIC = true, pv.MIC_Format_Fichier(n) = p.format;
    if (n < 5 && pv.file_.RIETVELD) pv.PRF_pattern(n) = p.style;
    else if (p.format == 100 && n < 6) pv.XRF_pattern(n) = p.style;
    else if (!pv.file_.MIC) pv.set_pattern(n) = p.style;
    else pv.MIC_pattern(n) = p.style;
    // A common colour exists only if every stored pattern has the colour of the first: three
    // patterns of colour 255 give 255, while one that differs gives 0.
    if (n == 1) first_colour = p.style.color;
    if (p.style.color == first_colour) ++same_colour;
  }
  pv.common_color = pv.Npat > 0 && same_colour == pv.Npat ? first_colour : 0;
  if (no_room_)
    pv.trash_box = plotvue_host::current().message_box(
        "The number of patterns exceeds the maximum (Max_Patterns = " + std::to_string(pv.MaxCourbes) +
            ") set in the settings file " + fortio::trim(pv.plotvue_file_setup) +
            ": raise this maximum to plot all the data files.",
        "");
  complete = true;
  return true;
}

bool pvu_reader::colours() {
  if (!next()) return fail("[COLORS]");
  // Colours are assigned by position, in the order pvu_text writes them; the labels are not
  // checked.
  for (int* field : {&pv.legend_main.color, &pv.legend_X.color, &pv.legend_Y.color, &pv.grad_X.color,
                     &pv.grad_Y.color, &pv.back_screen_color, &pv.back_text_color, &pv.back_plot_color,
                     &pv.frame_color}) {
    if (!next()) return fail("[COLORS]");
    if (!pvu_plotfiles::read_colour(value(), *field)) return fail("");
  }
  return true;
}

// This last part is optional: a file that ends here just stops the reading, without a failure, and
// the fields not reached keep their values.
void pvu_reader::fonts_and_positions() {
  if (!next()) return;  // the font heading
  for (int* font : {&pv.legend_main.font, &pv.legend_X.font, &pv.legend_Y.font, &pv.grad_X.font, &pv.grad_Y.font,
                    &pv.legend_filename.font}) {
    if (!next()) return;
    read_font_params(line_, *font);
  }
  if (!next() || !next()) return;  // the dialog font and the positions heading
  // Each legend comes with the position and angle to fall back on, listed in the order of the
  // file.
  struct position {
    plotvue_params::legend_type& legend;
    float x, y, angle;
  } positions[] = {{pv.legend_X, 0.6f, 0.92f, 0.0f},
                   {pv.legend_Y, 0.05f, 0.5f, 90.0f},
                   {pv.legend_main, -1.0f, 0.05f, 0.0f},
                   {pv.legend_filename, 0.7f, 0.25f, 0.0f}};
  for (auto& q : positions) {
    if (!next()) return;
    // read_legende_positions takes its input from a text_lines, so the current line is wrapped in
    // one of its own and lines_ does not move.
    macros::text_lines one(line_, line_.size());
    bool ok = true;
    read_legende_positions(one, q.legend.position_X, q.legend.position_Y, q.legend.rotation, ok);
    // A main title with a negative X and a rotation above pv.eps is refused even if it was read
    // correctly. With X -1 and angle 30 it returns to -1, 0.05 and no rotation.
    const bool tilted_centred = &q.legend == &pv.legend_main && q.legend.position_X < 0 && q.legend.rotation > pv.eps;
    if (!ok || tilted_centred) q.legend.position_X = q.x, q.legend.position_Y = q.y, q.legend.rotation = q.angle;
  }
}

// Reached after a full table or one cut short, but not after a failure. A file without patterns
// counts as failed, and an earlier message is kept in preference to "[table]".
void pvu_reader::finish() {
  pv.sup_file = pv.Npat != pv.MaxCourbes;
  pv.nb_pattern_to_plot = pv.Npat;
  if (pv.Npat == 0) {
    pv.Lecture_ok = false;
    if (fortio::trim(pv.message_line).empty()) pv.message_line = "[table]";
  }
}

// The message is cleared first because finish() tests whether it is empty; text left from an
// earlier reading would be mistaken for one of this file.
void pvu_reader::run() {
  pv.message_line.clear();
  if (!macros::text_lines::load(fortio::trim(pv.file_name), std::string::npos, lines_)) {
    pv.Lecture_ok = false;
    pv.message_line = "first";
    return;
  }
  // On false, fail() has already set the message and Lecture_ok, so nothing more is done, not even
  // finish().
  if (!settings()) return;
  bool complete = false;
  if (!table(complete)) return;
  if (complete) {
    if (!colours()) return;
    fonts_and_positions();
  }
  finish();
}

}  // namespace

void lecture_fichier_pvu() {
  // A new reader for each call, so the lines and the no_room_ mark of one file do not carry over
  // to the next.
  pvu_reader reader;
  reader.run();
}
