// macros - the plotting program's small helpers: column counting, keyword search,
// the shortest text of a real, file-name splitting, colour texts, the plot-window
// repair, the read-error reporter and a few text utilities.
//
// Texts are std::string; a trimmed text has no trailing blanks.  Routines that read a
// file take either a unit of the I/O layer or a text_lines (a file already in memory,
// read line by line from a position).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace macros {

// The lines of a text file in memory, with a reading position.  Each line keeps at most
// width characters (the rest is ignored, as by a 132-character read).
class text_lines {
 public:
  text_lines() = default;
  text_lines(std::string_view contents, std::size_t width);
  // The lines of a file; false (and no lines) when it cannot be read.
  static bool load(const std::string& file_name, std::size_t width, text_lines& out);
  // The next line; false at the end.
  bool next(std::string& line);
  void rewind() { position_ = 0; }
  std::size_t size() const { return lines_.size(); }

 private:
  std::vector<std::string> lines_;
  std::size_t position_ = 0;
};

// Number of blank-separated columns of the line (a double-quoted title counts as one);
// sets pv.Lecture_ok: false for a blank line, and false after a warning box when a column
// reads as the text -NaN (not checked for XRDML and UXD files).
void nombre_de_colonnes(std::string_view line, int& n);
// Removes every leading car, left-adjusting after each.  A blank car is refused (false).
bool remove_character_left(char car, std::string& text);
// The next line of the unit that does not begin with "!", left-adjusted.  False at the
// end of the file or on a read error.
bool get_texte(int unit, std::string& text);
// Number of decimals (at most nmax, 1-9) that show x's 32-bit value.
void determ_format(float x, int& nd, int nmax = 8);
// The format "(In)" or "(Fw.d)" that shows x with nd decimals in the least width.  A
// value without decimals beyond the 32-bit integers takes the fixed-point form.
void format_ecriture(float x, int nd, std::string& form);
// x in its shortest fixed-point text (up to 8 decimals): 12.34 -> "12.34000015".
void transf_variable_text_formate(float x, std::string& text);
// Corrects a proposed plot window against the extrema of the patterns drawn.
void test_min_max(float& xmin, float& xmax, float& ymin, float& ymax);
// Splits at the last folder separator ("\" or "/"): folder ends with it (blank when
// there is none), name is the rest without trailing blanks.
void get_name_directory(std::string_view full, std::string& name, std::string& folder);
// Reads forward to the first line containing keyword (without regard to case).  found is
// false at the end of the file, and when that line is a comment (its first non-blank
// character "!" or "#").  keyword is turned to lower case, line holds the line found,
// left-adjusted and in lower case.
void recherche(text_lines& file, std::string& keyword, bool& found, std::string& line);
void recherche(int unit, std::string& keyword, bool& found, std::string& line);
// Index of the first point of the current pattern whose abscissa exceeds x (unchanged
// when none does).
void determine_indice(float x, int& i);
void lower_case(std::string& text);
void upper_case(std::string& text);
std::string l_case(std::string_view text);
std::string u_case(std::string_view text);
// Removes every occurrence of car.  A blank car is refused (false).
bool without_car(std::string& text, char car);
// Returns after the given number of seconds.
void wait(float seconds);
// Appends ext (with its dot) to name when name holds no ".".
void test_extension(std::string& name, std::string_view ext);
// A colour from its text form RGB(r,g,b): ok false (colour unchanged) when a component
// cannot be read.
void decode_rgb_color(std::string_view text, int& color, bool& ok);
// The text form of a colour, components in three characters: "RGB(255,  0, 10)".
void get_rgb_color(int color, std::string& text);
char verif_logical_item(bool flag);
// Reports the outcome of the last read by pv.ier: a positive status shows a box (and a
// log line when the log is on) and clears pv.Lecture_ok; otherwise sets it.
void gestion_des_erreurs(std::string_view first, const std::string* second = nullptr);

}  // namespace macros
