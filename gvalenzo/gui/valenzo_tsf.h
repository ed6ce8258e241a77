// valenzo_tsf.h - the input data of GValenzo and its structure file <code>.tsf as the
// front end reads and writes it: the title, the cell, the group and the atom strings as
// typed, valenzo's instructions (DISTANCE, RESTRAINTS, BVPARM, DMAX, TOL), and every
// other line of a loaded file, which Save writes back unchanged.  No window is touched
// here, so the tests and the fuzz target use it as it stands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace valenzo_tsf {

// The most atom strings and parameter strings the dialog holds (the spinners' range).
inline constexpr int max_strings = 1024;

inline constexpr std::string_view default_dmax = "  3.200  0.000";
inline constexpr std::string_view default_tolerance = "   20.00";

struct input_data {
  std::string title{};        // 80 characters at most
  std::string space_group{};  // 80 characters at most
  std::string cell{};         // upper-cased when read from a file
  std::string dmax{default_dmax};
  std::string tolerance{default_tolerance};
  int distances = 0;   // 1: DISTANCE
  int restraints = 0;  // 1: RESTRAINTS
  std::vector<std::string> atoms{};       // one "Atom" line each, without the keyword
  std::vector<std::string> parameters{};  // one "BVPARM" line each, without the keyword
  int parameter_switch = 0;               // 1: the parameter strings are written
  // The lines of a loaded file that the dialog does not show: those that followed each
  // atom's line (its anisotropic tensor, say), one list per atom string, and the rest
  // in their order.
  std::vector<std::vector<std::string>> atom_lines{};
  std::vector<std::string> other_lines{};
};

// The lines of a structure file into data, which is replaced.  False, with the message
// in messages and data untouched, when the file holds more atom or parameter lines than
// the dialog takes.  A DMAX or TOL line whose numbers cannot be read gives the defaults
// and a message naming the line; the rest of the file is still taken.
bool read(const std::vector<std::string>& lines, input_data& data, std::vector<std::string>& messages);

// True when the kept lines give the group by its operators ("Symm" lines, as the
// library writes a group of no table setting); a blank space-group text then does.
bool has_symmetry_lines(const input_data& data);

// The lines Save writes.
std::vector<std::string> lines(const input_data& data);
// Writes <file>; false when it cannot be written.
bool write(const std::string& file, const input_data& data);

// The distance and angle limits of a DMAX text as valenzo takes them: one number is
// the distance with 0.0 for angles.  False when no number or an unreadable one is
// found (dmax and dangle are then the defaults 3.2 and 0.0).
bool read_dmax(std::string_view text, float& dmax, float& dangle);
// The tolerance of a TOL text; false (and 20.0) when it cannot be read.
bool read_tolerance(std::string_view text, float& tolerance);

// The species of the atoms of a CIF's atom-site loop, in the loop's order: the element
// with the oxidation state its type symbol gives, in the form the structure file takes
// ("Si4+" and "Si+4" give "Si+4", "O2-" gives "O-2", "Cl-" gives "Cl-1"); blank for an
// atom whose type symbol gives no charge (or when the loop has no type symbols).
std::vector<std::string> cif_species(const std::vector<std::string>& cif_lines);
// The first of the six cell items (_cell_length_a ... _cell_angle_gamma) that a CIF
// does not give; blank when it gives them all.
std::string cif_missing_cell_item(const std::vector<std::string>& cif_lines);
// An "Atom" line of the library's writer with its chemical symbol replaced by the species
// (the columns after it unmoved); the line as it stands when it holds no such symbol.
std::string with_species(const std::string& atom_line, const std::string& species);

}  // namespace valenzo_tsf
