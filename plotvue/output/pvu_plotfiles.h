// pvu_plotfiles - the plot files of the plotting program.
//
//   .pgf, the plot-description file: the plot settings (texts, window, graduations,
//         frame, colours, fonts) and every point of every pattern shown, read back as a
//         new plot without the data files;
//   .pvu, the plot-settings file: the same settings with the shifts, offsets and 3-D
//         options, and the table of the data files shown (format and style), re-read
//         from those files.
//
// The readers are kit-free (they reach the user through the engine's host); the writers
// belong to the windowed program (save dialog, the style of each pattern as drawn).
// Field names are those of plotvue_params: pv.file_name is the file read, pv.Lecture_ok
// the outcome, pv.Npat / pv.nb_pattern_to_plot the pattern counters.
#pragma once

#include <string>
#include <string_view>

#include "plotvue_params.h"

// Reads the .pgf file pv.file_name into the state (added to what the caller left): the
// settings it names and its patterns, numbered 1, 2, ... in the order of their blocks.
// pv.Lecture_ok: true when at least one pattern was read and the trailer was met.
void lecture_fichier_pgf();
// Reads the .pvu file pv.file_name: the settings, and the table of data files into
// data_file(1..n) (path, format, title) and their styles; reads no data file itself.
// pv.Lecture_ok false on a malformed line, whose text is left in pv.message_line.
void lecture_fichier_pvu();

namespace pvu_plotfiles {

// Limits of the .pgf reader besides the array maxima.  Lines are read whole: the texts
// (titles, legends, paths) hold up to 256 characters.
inline constexpr int max_excluded_regions = 100;

// The .pgf text of the plot on the screen (header, one block per pattern drawn, trailer).
std::string pgf_text();
// The .pvu text of the plot on the screen.
std::string pvu_text();

// ---- the writers' common steps (windowed program)
// The X kind of a plot file's first line: 0, 1, 2 for 2θ, time of flight, energy; -1, -2
// for a Williamson-Hall or size-strain plot (X_space becomes 0); else the kind of the
// previous save.
int x_kind_for_save();
// The values of the lines both files share, after their labels: the X or Y window with
// its end graduations and their Auto switches, the graduation counts, the four label
// switches, the grid, the frame width with its thicknesses and lengths; a colour's text.
std::string window_values(bool x);
std::string graduation_values();
std::string write_text_values();
std::string grid_values();
std::string frame_values();
std::string colour_text(int colour);
// Writes the text as the file path (safely: a failed write leaves no half file and says
// so), then "<name> file has been created" when tell is set.  False when it failed.
bool save_plot_file(const std::string& path, std::string_view text, bool tell);

// ---- the table of the .pvu file
struct pvu_pattern_line {
  std::string name;  // the data file, without folder
  int format = 0;
  plotvue_params::pattern_style_type style;
  std::string title;
};
// One table line: the name (one blank-free word, or between double quotes with "" for a
// quote), format, colour (a packed integer or its RGB text), marker, marker size, line
// style, pen width, and the rest of the line as title.  False when it cannot be read.
bool parse_pvu_pattern_line(std::string_view line, pvu_pattern_line& out);
// The name as the table writes it: whole, in 24 columns at least, between double quotes
// when it holds a blank, a comma or a quote.
std::string pvu_name_field(std::string_view name);

// ---- the readers' common values (the text after a line's label); false stops the
// reading (pv.Lecture_ok false)
// Major X and Y intervals (0: automatic), with or without the two minor counts.
bool read_graduations(std::string_view value);
// The four switches of the graduation labels and file names.
bool read_write_text(std::string_view value);
bool read_grid(std::string_view value);
// The frame width (0.2 to 0.8, else 0.7) and its 0, 5 or 9 thicknesses and lengths
// (each 0 to 9, else its default); another count sets pv.ier to -1.
bool read_frame_features(std::string_view value);
// A colour as its RGB text or as one packed integer.
bool read_colour(std::string_view value, int& field);

// The check that a per-pattern line follows a PATTERN line: false after the message
// "PATTERN NUMBER NOT DEFINED !" (titled with the file name) when n is 0.
bool check_pat_number(int n);

}  // namespace pvu_plotfiles
