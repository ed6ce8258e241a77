// The progress lines of the indexing program's scroll window that the indexing
// core writes.
//
// Every writer formats its line(s) and passes each, without trailing blanks,
// to `mess`, which hands it to the window's line sink. The program's shell
// installs the sink of its scroll window with `set_line_sink`; without one the
// lines go to standard output (unit 6), which is what the console driver
// shows.
#pragma once

#include <functional>
#include <span>
#include <string_view>

namespace windows_module {

using line_sink = std::function<void(std::string_view)>;

// Installs the sink (an empty function restores standard output). Returns the
// sink it replaces.
line_sink set_line_sink(line_sink sink);

// One line: the text without trailing blanks; an empty or blank text sends a
// line of two blanks (an empty line of the window).
void mess(std::string_view text);

// "  ANGLE RANGE SCANNED :  BETA MIN=" beta_min " Deg.  BETA MAX=" beta_max " Deg."
void write_texte_format_4(float beta_min, float beta_max);

// The heading "ITERATION NUMBER AT EACH DICHOTOMY LEVEL:" and the counters
// counts(first..last) (1-based), seven to a line, then two empty lines.
void write_texte_format_10(std::span<const int> counts, int first, int last);

// The warning that more than 30 solutions were found with M(n) above fom.
void write_texte_format_1055(int n, float fom);

// The line of one solution: volume, M(n), F(n) (its mean 2-theta difference
// and number of calculated lines), between two empty lines. `unused` is not
// shown.
void write_cell_volume(float volume, int n, float m, float unused, float f, float mean_diff, int n_calc);

// The heading of the table of solutions: a line of "=", the title and the
// column names, each followed by an empty line.
void write_solutions_heading();

// ---- the shell's progress texts ---------------------------------------------

// The text cut at every "/": one line per piece.
void message_formate(std::string_view text);
// "SEARCH OF <name> SOLUTION(S)" between empty lines, underlined with asterisks.
void write_search_solution(std::string_view system_name);
// "<name> SYSTEM" underlined with hyphens (write_texte_system is the same).
void write_system(std::string_view system_name);
void write_texte_system(std::string_view system_name);
// "--- TIME FOR SEARCH DOWN TO <name> SYMMETRY:" between empty lines.
void write_time(float seconds, std::string_view system_name);
// The volume domain being scanned.
void write_scanned_volume(float lower, float upper);
// The limits of the first monoclinic stage, and of an extension.
void write_texte_format_808(float a, float b, float c);
void write_texte_format_809(float a, float b, float c);
// "ITERATION NUMBER AT EACH DICHOTOMY:" and eight counters.
void write_texte_format_611(std::span<const int, 8> counts);

}  // namespace windows_module
