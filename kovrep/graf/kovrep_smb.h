// kovrep_smb.h - the input data of gkovrep and its input file <code>.smb: the reader,
// the writer and the rule on codes that kovrep can take back.  No window is touched
// here, so the tests and the fuzz target use it as it stands.
#pragma once

#include <array>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace kovrep_smb {

inline constexpr int max_atoms = 10;

struct atom {
  std::string label{};  // as the grid shows it: at most 4 characters
  std::string group{};  // the sublattice it was read from (whole); blank for a single site
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct input_data {
  std::string title{};        // 80 characters at most
  std::string space_group{};  // 80 characters at most
  std::array<float, 3> kvec{0.0f, 0.0f, 0.0f};
  std::string zone_label{};   // 2 characters at most
  int polar = 1;              // 1 polar vectors, 0 axial
  int whole_cell = 0;         // 1: KOVRE ... CEL
  int explicit_subl = 0;      // 1: atoms written grouped into sublattices
  std::vector<atom> atoms{};  // max_atoms at most
};

// Resets everything but the explicit-sublattices switch, which survives New and Open.
void init_values(input_data& data);

// Reads an input file into data (the atoms are replaced, other values are changed only
// by the lines that set them).  Problems that lose input (an atom beyond max_atoms, a
// broken sublattice group) are appended to messages; the rest of the file is kept.
void read(std::istream& in, input_data& data, std::vector<std::string>& messages);

// The lines of the file.
std::vector<std::string> lines(const input_data& data);
// Writes <file>; false when it cannot be written.
bool write(const std::string& file, const input_data& data);

// The sublattice an atom is written under: its group, else its label up to the first "_",
// else its whole label.
std::string group_of(const atom& a);

// Blank when kovrep names its files after this code; otherwise the message refusing it.
std::string code_problem(std::string_view code);

}  // namespace kovrep_smb
