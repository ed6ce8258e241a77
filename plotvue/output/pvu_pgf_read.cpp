// The reader of the plot-description file (.pgf): a keyword per line, the points of each
// pattern after its data heading, the trailer "END OF FILE".
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "fortio.h"
#include "host.h"
#include "macros.h"
#include "plotvue_params.h"
#include "pvu_file.h"
#include "pvu_font.h"
#include "pvu_plotfiles.h"

using plotvue_params::pv;

namespace pvu_plotfiles {

namespace {

// Handlers end with return stop(), so the flag and the return value that ends run() are set
// together.
bool stop() {
  pv.Lecture_ok = false;
  return false;
}

// The count of values of a value text; false when counting fails (a blank value).
bool count(std::string_view value, int& n) {
  // The outcome of the counting arrives through pv.Lecture_ok, so that flag is what tells a usable
  // count from a failed one.
  macros::nombre_de_colonnes(value, n);
  return pv.Lecture_ok;
}

}  // namespace

// Two values set the major counts and zero both minor counts, and four values set everything. "10
// 5" gives 10 X and 5 Y intervals with no minor ones. Another count of values changes no number
// and is not an error.
bool read_graduations(std::string_view value) {
  int n = 0;
  if (!count(value, n)) return stop();
  int v[4] = {};
  if (n == 2) {
    if (!fortio::read_list_str(value, v[0], v[1])) return stop();
    pv.grad_X.nb = v[0], pv.grad_Y.nb = v[1], pv.X_tics_number = pv.Y_tics_number = 0;
  } else if (n == 4) {
    if (!fortio::read_list_str(value, v[0], v[1], v[2], v[3])) return stop();
    pv.grad_X.nb = v[0], pv.grad_Y.nb = v[1], pv.X_tics_number = v[2], pv.Y_tics_number = v[3];
  }
  // A major count of 0 stands for automatic. The switches are derived from the counts now held in
  // pv, so they are right even when this line changed none.
  pv.grad_auto_X = pv.grad_X.nb == 0;
  pv.grad_auto_Y = pv.grad_Y.nb == 0;
  return true;
}

// All four values are required. Only an exact 1 switches a label on; 0, 2 or -1 switch it off.
bool read_write_text(std::string_view value) {
  int v[4] = {};
  if (!fortio::read_list_str(value, v[0], v[1], v[2], v[3])) return stop();
  pv.grad_X.write = v[0] == 1, pv.grad_Y.write = v[1] == 1, pv.write_neg_grad = v[2] == 1;
  pv.legend_filename.write = v[3] == 1;
  return true;
}

bool read_grid(std::string_view value) {
  int a = 0, b = 0;
  if (!fortio::read_list_str(value, a, b)) return stop();
  pv.grille_X = a == 1, pv.grille_Y = b == 1;
  return true;
}

bool read_frame_features(std::string_view value) {
  int n = 0;
  if (!count(value, n)) return stop();
  // The width and the nine sizes start from the present settings, so the one-value form can
  // replace the width alone. The kept sizes still go through the range check below.
  float width = pv.cadre.largeur;
  // The order here is the contract for the whole function: frame thickness, major X and Y, minor X
  // and Y thicknesses, then major and minor lengths. The defaults table and the copy back to pv
  // use the same positions.
  std::array<int, 9> v = {pv.frame_line_thickness,   pv.major_X_tics.thickness, pv.major_Y_tics.thickness,
                          pv.minor_X_tics.thickness, pv.minor_Y_tics.thickness, pv.major_X_tics.length,
                          pv.major_Y_tics.length,    pv.minor_X_tics.length,    pv.minor_Y_tics.length};
  if (n == 1) {
    if (!fortio::read_list_str(value, width)) return stop();
  } else if (n == 6) {
    int t[5] = {};
    if (!fortio::read_list_str(value, width, t[0], t[1], t[2], t[3], t[4])) return stop();
    // The short form gives one value for both axes, so each of the last four is doubled. "0.7 3 3
    // 1 4 3" spreads to 3, 3, 3, 1, 1, 4, 4, 3, 3.
    v = {t[0], t[1], t[1], t[2], t[2], t[3], t[3], t[4], t[4]};
  } else if (n == 10) {
    if (!fortio::read_list_str(value, width, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8])) return stop();
  } else {
    pv.ier = -1;
    return stop();
  }
  // A NaN fails both comparisons, hence the separate test for a finite number. A width of 0.9
  // becomes 0.7 and does not stop the reading.
  if (width > 0.8f || width < 0.2f || !std::isfinite(width)) width = 0.7f;
  pv.cadre.largeur_tmp = pv.cadre.largeur = width;
  // The frame is centred on the unit-wide window: a width of 0.7 puts its sides at 0.15 and 0.85.
  pv.cadre.gauche = 0.5f - 0.5f * width;
  pv.cadre.droite = 0.5f + 0.5f * width;
  // Sizes are checked one at a time, so a 12 in the second place falls back to 3 while its
  // neighbours keep what they had.
  static constexpr int defaults[9] = {3, 3, 3, 1, 1, 4, 4, 3, 3};
  for (std::size_t k = 0; k < v.size(); ++k)
    if (v[k] < 0 || v[k] > 9) v[k] = defaults[k];
  pv.frame_line_thickness = v[0];
  pv.major_X_tics.thickness = v[1], pv.major_Y_tics.thickness = v[2];
  pv.minor_X_tics.thickness = v[3], pv.minor_Y_tics.thickness = v[4];
  pv.major_X_tics.length = v[5], pv.major_Y_tics.length = v[6];
  pv.minor_X_tics.length = v[7], pv.minor_Y_tics.length = v[8];
  return true;
}

bool read_colour(std::string_view value, int& field) {
  const std::string v = fortio::adjustl(value);
  // The text is left-adjusted first because this test looks at its very first characters. Anything
  // that does not open with "RGB(" is taken as a packed integer.
  if (v.starts_with("RGB(")) {
    bool ok = false;
    macros::decode_rgb_color(v, field, ok);
    return ok ? true : stop();
  }
  // Read into a local, so that a bad integer leaves the colour as it was.
  int packed = 0;
  if (!fortio::read_list_str(v, packed)) return stop();
  field = packed;
  return true;
}

bool check_pat_number(int n) {
  if (n != 0) {
    // Success also raises the flag again. A false left by a header line that let the reading go on
    // is therefore cleared by the next per-pattern line.
    pv.Lecture_ok = true;
    return true;
  }
  pv.trash_box = plotvue_host::current().message_box("PATTERN NUMBER NOT DEFINED !", fortio::trim(pv.file_name));
  pv.Lecture_ok = false;
  return false;
}

}  // namespace pvu_plotfiles

namespace {

using pvu_plotfiles::check_pat_number;
using pvu_plotfiles::count;
using pvu_plotfiles::stop;

// What the reader is in: the header, the font block (from its heading to the pattern
// count), or the block of pattern n.  The label "FILE NAME" means the file-name font in
// the font block and the pattern's file in a pattern block.
enum class block { header, fonts, pattern };

// The line without its leading "#" and then ">" characters, left-adjusted.
std::string stripped(std::string_view line) {
  std::string t = fortio::adjustl(line);
  macros::remove_character_left('#', t);
  macros::remove_character_left('>', t);
  return t;
}

// The text after the first ":" of the line (the whole line without one).
std::string value_of(const std::string& line) {
  // Only the first colon separates, so a text may hold others: "TITLE: run 2: cold" gives " run 2:
  // cold". The leading blank stays, and the text fields remove it themselves.
  const std::size_t colon = line.find(':');
  return colon == std::string::npos ? line : line.substr(colon + 1);
}

// One object serves one reading. The results go straight into pv, while the object keeps the open
// file, the current block and the pattern number. The methods share the file position:
// excluded_regions() and data_section() consume the lines after their heading, and run() resumes
// behind them.
class pgf_reader {
 public:
  void run();

 private:
  // One keyword line; false stops the reading (pv.Lecture_ok false).
  bool keyword(const std::string& line);
  // Two separate answers come back: the return value says whether to go on reading, and matched
  // says whether the line was recognised here.
  bool header_keyword(const std::string& line, const std::string& value, bool& matched);
  bool pattern_keyword(const std::string& line, const std::string& value, bool& matched);
  bool excluded_regions(const std::string& value);
  bool data_section(int kind);
  void finish();
  // A refusal with a message box titled with the file's name.
  bool refuse(const std::string& text) {
    pv.trash_box = plotvue_host::current().message_box(text, fortio::trim(pv.file_name));
    pv.Lecture_ok = false;
    return false;
  }

  pvu_file::data_unit file_;
  block block_ = block::header;
  int n_ = 0;  // PATTERN lines met so far
};

void pgf_reader::run() {
  const std::string path = fortio::trim(pv.file_name);
  if (!file_.open(path)) {
    pv.Lecture_ok = false;
    return;
  }
  std::string_view raw;
  for (;;) {
    if (!file_.next_line(raw)) {
      pv.Lecture_ok = false;  // the trailer is mandatory
      file_.close();
      return;
    }
    // A string of its own, so it stays usable while a handler moves the file on to further lines.
    const std::string line = stripped(raw);
    // The trailer is the only way to finish(). A file cut short or refused never gets its window
    // and pattern count settled, though what was read before stays in pv.
    if (line.starts_with("END OF FILE")) break;
    if (!keyword(line)) {
      file_.close();
      return;
    }
  }
  finish();
  file_.close();
}

bool pgf_reader::keyword(const std::string& line) {
  const std::string value = value_of(line);
  bool matched = false;
  // The header is tried first, which settles the label shared by both sides: "FILE NAME" is a font
  // inside the font block, and otherwise falls through to pattern_keyword().
  if (!header_keyword(line, value, matched)) return false;
  if (matched) return true;
  if (!pattern_keyword(line, value, matched)) return false;
  return true;  // any other line (identification, date, separators, headings) is skipped
}

bool pgf_reader::header_keyword(const std::string& line, const std::string& value, bool& matched) {
  // Assumed recognised until the last branch of the chain withdraws it. Labels are compared as
  // prefixes, so the longer ones must be tested first: inside the font block "X LEGEND" would also
  // catch "X LEGEND COLOR", and "MAIN TITLE" would catch "MAIN TITLE COLOR".
  matched = true;
  const auto is = [&line](std::string_view key) { return line.starts_with(key); };
  const auto position = [&value](plotvue_params::legend_type& l) {
    // The present values are the starting point and the outcome of the read is ignored, so an
    // unreadable position does not stop the reading.
    float v[3] = {l.position_X, l.position_Y, l.rotation};
    (void)fortio::read_list_str(value, v[0], v[1], v[2]);
    l.position_X = v[0], l.position_Y = v[1], l.rotation = v[2];
  };
  if (is("X SPACE")) {
    int n = 0;
    if (!count(value, n)) return stop();
    int space = 0, kind = 0;
    // With a single value the kind stays 0. "1" alone is therefore read like "1 0".
    const bool read = n == 1 ? fortio::read_list_str(value, space).ok() : fortio::read_list_str(value, space, kind).ok();
    if (!read) return stop();
    pv.X_space = space;
    if (space == 0) {
      pv.file_.MIC = true;
      if (kind == -1) {
        pv.WHP_plot = true, pv.ASS_plot = false;
      } else if (kind == -2) {
        pv.ASS_plot = true, pv.WHP_plot = false;
      } else {
        // A space of 0 needs kind -1 or -2. Another kind lowers the flag but the function still
        // returns true, so the following lines are read.
        pv.Lecture_ok = false;
      }
    } else if (space == 1) {
      // Time of flight is the fallback for a kind outside 0 to 2. Within that range the next lines
      // set the three flags so that exactly one is true: "1 2" leaves only data_energy on.
      pv.data_tof = true;
      if (kind >= 0 && kind <= 2) {
        pv.data_2theta = kind == 0, pv.data_tof = kind == 1, pv.data_energy = kind == 2;
      }
    } else if (space == 4) {
      pv.sintheta_plot = true;
    } else if (space == -1) {
      pv.F2calc_F2obs_plot = true;
    } else if (space == -2) {
      pv.Flipping_ratio_plot = true;
    }
  } else if (is("MAIN LEGEND TEXT")) {
    pv.legend_main.text = fortio::trim(fortio::adjustl(value));
  } else if (is("X LEGEND TEXT")) {
    pv.legend_X.text = fortio::trim(fortio::adjustl(value));
  } else if (is("Y LEGEND TEXT")) {
    pv.legend_Y.text = fortio::trim(fortio::adjustl(value));
  } else if (is("X LEGEND POSITION AND ROTATION")) {
    position(pv.legend_X);
  } else if (is("Y LEGEND POSITION AND ROTATION")) {
    position(pv.legend_Y);
  } else if (is("MAIN LEGEND POSITION AND ROTATION")) {
    position(pv.legend_main);
  } else if (is("FILENAME POSITION AND ROTATION")) {
    position(pv.legend_filename);
  } else if (is("XMIN XMAX") || is("YMIN YMAX")) {
    // One branch serves both axes, and x picks the field of each pair.
    const bool x = is("XMIN XMAX");
    int n = 0;
    if (!count(value, n)) return stop();
    float lo = 0, hi = 0, first = 0, last = 0;
    int a = 0, b = 0;
    // Two values give the window. Six add the end graduations and their automatic switches: "10 90
    // 20 80 1 0" on the X line sets the window 10 to 90 and the graduations 20 and 80, with the
    // first automatic and the last not. A window whose minimum exceeds its maximum is stored here
    // and replaced by the data range in finish().
    if (n == 2 && fortio::read_list_str(value, lo, hi).ok()) {
      (x ? pv.zoom_Xmin : pv.zoom_Ymin) = lo, (x ? pv.zoom_Xmax : pv.zoom_Ymax) = hi;
    } else if (n == 6 && fortio::read_list_str(value, lo, hi, first, last, a, b).ok()) {
      (x ? pv.zoom_Xmin : pv.zoom_Ymin) = lo, (x ? pv.zoom_Xmax : pv.zoom_Ymax) = hi;
      (x ? pv.first_grad_X : pv.first_grad_Y) = first, (x ? pv.last_grad_X : pv.last_grad_Y) = last;
      (x ? pv.auto_first_grad_X : pv.auto_first_grad_Y) = a == 1;
      (x ? pv.auto_last_grad_X : pv.auto_last_grad_Y) = b == 1;
    } else {
      pv.Lecture_ok = false;  // reading goes on
    }
  } else if (is("NUMBER OF EXCLUDED REGIONS")) {
    return excluded_regions(value);
  } else if (is("X AND Y GRADUATIONS")) {
    return pvu_plotfiles::read_graduations(value);
  } else if (is("WRITE TEXT")) {
    return pvu_plotfiles::read_write_text(value);
  } else if (is("GRID")) {
    return pvu_plotfiles::read_grid(value);
  } else if (is("FRAME FEATURES")) {
    return pvu_plotfiles::read_frame_features(value);
  } else if (is("DRAW ERROR BARRS")) {
    const std::string v = fortio::adjustl(value);
    // The first letter decides, in either case; a blank value means no.
    pv.trace_sigma = !v.empty() && (v[0] == 'Y' || v[0] == 'y');
  } else if (is("MAIN TITLE COLOR")) {
    return pvu_plotfiles::read_colour(value, pv.legend_main.color);
  } else if (is("X LEGEND COLOR")) {
    return pvu_plotfiles::read_colour(value, pv.legend_X.color);
  } else if (is("Y LEGEND COLOR")) {
    return pvu_plotfiles::read_colour(value, pv.legend_Y.color);
  } else if (is("X GRADUATIONS COLOR")) {
    return pvu_plotfiles::read_colour(value, pv.grad_X.color);
  } else if (is("Y GRADUATIONS COLOR")) {
    return pvu_plotfiles::read_colour(value, pv.grad_Y.color);
  } else if (is("BACKGROUND SCREEN COLOR")) {
    return pvu_plotfiles::read_colour(value, pv.back_screen_color);
  } else if (is("BACKGROUND TEXT COLOR")) {
    return pvu_plotfiles::read_colour(value, pv.back_text_color);
  } else if (is("BACKGROUND PLOT COLOR")) {
    return pvu_plotfiles::read_colour(value, pv.back_plot_color);
  } else if (is("PLOT FRAME COLOR")) {
    return pvu_plotfiles::read_colour(value, pv.frame_color);
  } else if (is("TEXT FONTS")) {
    block_ = block::fonts;
  } else if (block_ == block::fonts && (is("MAIN TITLE") || is("X LEGEND") || is("Y LEGEND") ||
                                        is("X GRADUATIONS") || is("Y GRADUATIONS") || is("FILE NAME"))) {
    // The enclosing condition let in six labels, so what fails the first five tests is the
    // file-name font.
    int& font = is("MAIN TITLE")      ? pv.legend_main.font
                : is("X LEGEND")      ? pv.legend_X.font
                : is("Y LEGEND")      ? pv.legend_Y.font
                : is("X GRADUATIONS") ? pv.grad_X.font
                : is("Y GRADUATIONS") ? pv.grad_Y.font
                                      : pv.legend_filename.font;
    // The font reader gets the whole line, label included, and not the text after the colon.
    read_font_params(line, font);
  } else if (is("NUMBER OF PATTERNS")) {
    // Leaving the font block here keeps a later "FILE NAME" from being taken as a font.
    block_ = block::header;
    int n = 0;
    if (!fortio::read_list_str(value, n)) return true;
    // This is the announced count. finish() replaces it with the number of PATTERN lines met, and
    // here it serves to refuse an oversized file before any of its points are read.
    pv.nb_pattern_to_plot = n;
    if (n > pv.MaxCourbes) {
      pv.trash_box = plotvue_host::current().message_box(
          "The number of patterns (" + std::to_string(n) + ") exceeds the maximum (Max_Patterns = " +
              std::to_string(pv.MaxCourbes) + ") set in the settings file " + fortio::trim(pv.plotvue_file_setup) +
              ": raise this maximum to plot all the data files.",
          "Read PGF file:");
      return stop();
    }
  } else {
    matched = false;
  }
  return true;
}

bool pgf_reader::excluded_regions(const std::string& value) {
  int n = 0;
  // An unreadable count is passed over; the region lines after it then match no keyword and are
  // skipped by run().
  if (!fortio::read_list_str(value, n)) return true;
  if (n < 0 || n > pvu_plotfiles::max_excluded_regions)
    return refuse("! " + std::to_string(n) + " excluded regions: from 0 to " +
                  std::to_string(pvu_plotfiles::max_excluded_regions) + " can be read !");
  // Exactly n lines must follow, each with a colon and two numbers, or the reading stops. "1: 20.5
  // 22" as the first of them sets ALOW(1) to 20.5 and AHIGH(1) to 22; the number before the colon
  // is not used.
  pv.nombre_de_regions_exclues = n;
  for (int i = 1; i <= n; ++i) {
    std::string_view raw;
    if (!file_.next_line(raw)) return stop();
    const std::string line = stripped(raw);
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return stop();
    float lo = 0, hi = 0;
    if (!fortio::read_list_str(std::string_view(line).substr(colon + 1), lo, hi)) return stop();
    pv.ALOW(i) = lo, pv.AHIGH(i) = hi;
  }
  return true;
}

// The data headings, tried longest first.
enum data_kind { data_sigy = 1, data_comm, data_xy };

bool pgf_reader::pattern_keyword(const std::string& line, const std::string& value, bool& matched) {
  matched = true;
  const auto is = [&line](std::string_view key) { return line.starts_with(key); };
  if (is("PATTERN")) {
    block_ = block::pattern;
    // Tested before the increment, so n_ never passes pv.MaxCourbes: with a maximum of 10 the
    // eleventh PATTERN line is refused. This also covers a file that announced fewer patterns than
    // it holds.
    if (n_ >= pv.MaxCourbes)
      return refuse("! More than " + std::to_string(pv.MaxCourbes) +
                    " patterns: raise Max_Patterns in \"Plotvue.set\" to read this file !");
    ++n_;
    return true;
  }
  // The order matters because "DATA: X Y" is a prefix of the other two headings and would drop
  // their third column.
  int data = is("DATA: X Y SIGY") ? data_sigy : is("DATA: X Y COMM") ? data_comm : is("DATA: X Y") ? data_xy : 0;
  // Unknown lines are sorted out before check_pat_number(), so identification lines ahead of the
  // first PATTERN do not raise its message.
  const bool per_pattern = data != 0 || is("TITLE") || is("NUMBER OF POINTS") || is("FORMAT") || is("MARKER") ||
                           is("SIZE") || is("RGBCOLOR") || is("STYLE") || is("PEN WIDTH") ||
                           (is("FILE NAME") && block_ == block::pattern);
  if (!per_pattern) {
    matched = false;
    return true;
  }
  if (!check_pat_number(n_)) return false;
  const int n = n_;
  auto& style = pv.pattern(n);
  // The field changes only when the number could be read. The caller raises its modif flag either
  // way.
  const auto integer = [&value](int& field) {
    int v = 0;
    if (fortio::read_list_str(value, v)) field = v;
  };
  if (data != 0) return data_section(data);
  if (is("FILE NAME")) {
    pv.data_file(n).name = fortio::trim(fortio::adjustl(value));
  } else if (is("TITLE")) {
    pv.data_file(n).title = fortio::trim(fortio::adjustl(value));
  } else if (is("NUMBER OF POINTS")) {
    int points = 0;
    if (!fortio::read_list_str(value, points)) return true;
    if (points < 0) return refuse("! " + std::to_string(points) + " points in pattern " + std::to_string(n) +
                                  ": a pattern holds from 0 to " + std::to_string(pv.MaxPoints) + " points !");
    pv.nombre_de_points(n) = points;
    // The stored count is held down to the maximum before increase_maxpoints() is called, and
    // data_section() takes the smaller of the two values again.
    if (points > pv.MaxPoints) {
      pv.nombre_de_points(n) = pv.MaxPoints;
      pvu_file::increase_maxpoints();
    }
  } else if (is("FORMAT")) {
    integer(pv.data_file(n).format);
  } else if (is("MARKER")) {
    integer(style.type);
    pv.modif_pattern_marker = true;
  } else if (is("SIZE")) {
    float v = 0;
    if (fortio::read_list_str(value, v)) style.size = v;
    pv.modif_pattern_marker = true;
  } else if (is("RGBCOLOR")) {
    bool ok = false;
    macros::decode_rgb_color(fortio::adjustl(value), style.color, ok);
    // Unlike the other style lines, an unreadable colour ends the reading.
    if (!ok) return stop();
    pv.modif_pattern_color = true;
  } else if (is("STYLE")) {
    integer(style.style);
    pv.modif_pattern_style = true;
  } else if (is("PEN WIDTH")) {
    integer(style.pen_width);
    pv.modif_pattern_pen_width = true;
  }
  return true;
}

// Expects the file to stand just after the data heading and "NUMBER OF POINTS" to have come
// earlier in the block. Each pass of the loop takes one record, and the next keyword is looked for
// after the last one.
bool pgf_reader::data_section(int kind) {
  const int n = n_;
  int points = std::min(pv.nombre_de_points(n), pv.MaxPoints);
  if (points <= 0) return refuse("NUMBER OF POINTS NOT DEFINED !");
  // A commented pattern is cut to MaxRefl points with a warning, and the reading goes on. With 500
  // points and a maximum of 400, the last 100 records return to run() and are skipped as unknown
  // lines.
  if (kind == data_comm && points > pv.MaxRefl) {
    points = pv.nombre_de_points(n) = pv.MaxRefl;
    pv.trash_box = plotvue_host::current().message_box(
        "! Increase MaxRefl and MaxPoints in \"Plotvue.set\" to plot all data points !", "");
  }
  // sigma of each pattern in its own column when every pattern keeps one, else in the
  // one column.
  const int sigma_column = pv.sigma_arrays ? n : 1;
  double v[3] = {};
  for (int i = 1; i <= points; ++i) {
    if (kind == data_comm) {
      std::string_view raw;
      if (!file_.next_line(raw)) return stop();
      std::string text = fortio::adjustl(raw);
      // Zero means that both numbers were read. Otherwise the point keeps its old coordinates, but
      // its comment is still taken below.
      if (pvu_file::data_unit::read_values_of(text, v, 2) == 0) {
        pv.X(i, n) = static_cast<float>(v[0]);
        pv.Y(i, n) = static_cast<float>(v[1]);
      }
      // The comment: what follows the second blank-separated field.
      for (int field = 0; field < 2; ++field) {
        // Each pass drops one field: "12.5 300 1 1 0" becomes "300 1 1 0", then "1 1 0". A line
        // with no further blank ends as an empty comment.
        const std::size_t blank = text.find(' ');
        text = blank == std::string::npos ? std::string() : fortio::adjustl(std::string_view(text).substr(blank));
      }
      text = fortio::trim(text);
      if (text.size() > 64) text.resize(64);
      // The labels are indexed by point only, so they belong to one pattern at a time; special_pat
      // records which one.
      pv.hkl(i) = text;
      continue;
    }
    const int wanted = kind == data_sigy ? 3 : 2;
    const int st = file_.read_values(v, wanted);
    if (st < 0) return stop();
    if (st > 0) continue;  // a record that holds no numbers leaves its point as it was
    pv.X(i, n) = static_cast<float>(v[0]);
    pv.Y(i, n) = static_cast<float>(v[1]);
    if (kind == data_sigy) pv.sigY(i, sigma_column) = static_cast<float>(v[2]);
  }
  // Set for both outcomes, so a pattern without sigmas does not inherit the mark of an earlier
  // plot in the same slot.
  pv.sigma(n) = kind == data_sigy;
  pv.Lecture_ok = true;
  if (kind == data_comm) {
    pv.fichier_pgf_comm = true;
    pv.special_pat = n;
  }
  return true;
}

void pgf_reader::finish() {
  constexpr float big = std::numeric_limits<float>::max();
  // Both answers are taken before the window is touched, since they also choose between zoom and
  // focus further down.
  const bool x_kept = pv.zoom_Xmin <= pv.zoom_Xmax, y_kept = pv.zoom_Ymin <= pv.zoom_Ymax;
  // The extremes start the wrong way round. When no point is met they stay so, and the tests below
  // leave the window alone.
  float xlo = big, xhi = -big, ylo = big, yhi = -big;
  for (int p = 1; p <= n_; ++p) {
    for (int i = 1; i <= pv.nombre_de_points(p); ++i) {
      xlo = std::min(xlo, pv.X(i, p)), xhi = std::max(xhi, pv.X(i, p));
      ylo = std::min(ylo, pv.Y(i, p)), yhi = std::max(yhi, pv.Y(i, p));
    }
  }
  if (!x_kept && xlo <= xhi) pv.zoom_Xmin = xlo, pv.zoom_Xmax = xhi;
  if (!y_kept && ylo <= yhi) pv.zoom_Ymin = ylo, pv.zoom_Ymax = yhi;
  pv.Xmini = pv.user_zoom_xmin = pv.zoom_Xmin;
  pv.Xmaxi = pv.user_zoom_xmax = pv.zoom_Xmax;
  pv.Ymini = pv.user_zoom_ymin = pv.zoom_Ymin;
  pv.Ymaxi = pv.user_zoom_ymax = pv.zoom_Ymax;
  // A window given on both axes is a zoom, and one given on X alone is a focus. Without an X
  // window the two flags are not changed.
  if (x_kept) {
    pv.zoom = y_kept;
    pv.focus = !y_kept;
  }
  // The patterns met outrank the count the file announced.
  pv.Npat = pv.nb_pattern_to_plot = n_;
  if (n_ == 0) pv.Lecture_ok = false;
  pv.sup_file = n_ != pv.MaxCourbes;
}

}  // namespace

// A fresh reader each time starts the numbering at pattern 1 again, over whatever pv already
// holds.
void lecture_fichier_pgf() {
  pgf_reader reader;
  reader.run();
}
