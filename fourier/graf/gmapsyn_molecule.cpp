// The molecule of the ".enl" file and the main-menu states kept across plot
// mode.
//
// A molecule file holds comment lines (first non-blank character "!") and
// one line per molecule atom: its number in the map's atom list, the number
// of the space-group operator applied to it, the count of its bonded
// neighbours and their numbers (positions among the atom lines). Blank
// lines are passed over.
#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "TSLB_io_mess.h"
#include "TSLB_symmetry.h"
#include "gmapsyn_operations.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_resources.h"
#include "gmapsyn_text.h"
#include "winteracter.h"

namespace gmapsyn_operations {

namespace {

using namespace gmapsyn_parametros;

// Each bonds row in calculate_bonds has twelve places: the atom, the neighbour count and up to ten
// neighbours. This limit and that row width have to change together.
constexpr int max_neighbours = 10;
// The position in this list is the key: kept_menu_states holds the state of item k at index k, so
// both arrays must keep the same length and order.
constexpr std::array<int, 5> kept_menu_items{gmapsyn_resources::popup_edit, gmapsyn_resources::cmd_plot,
                                              gmapsyn_resources::cmd_save, gmapsyn_resources::cmd_printfile,
                                              gmapsyn_resources::cmd_fourier};
// All false until save_menu_options has run, so loading before any save would disable all five
// items.
std::array<bool, 5> kept_menu_states{};

}  // namespace

// A missing file, one of fewer than two lines or one without atom lines returns quietly with
// error_flag clear and the previous molecule kept. Only a bad atom line counts as an error.
void calculate_bonds() {
  auto& s = gmapsyn_state;
  s.error_flag = false;
  std::string name = gmapsyn_text::trim(s.codefile) + ".enl";
  if (name.size() > 150) name.resize(150);
  std::ifstream in(name);
  if (!in) return;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // With leading blanks gone, the first character alone decides whether a line is a comment.
    lines.push_back(gmapsyn_text::ltrim(line));
  }
  if (lines.size() < 2) return;

  std::vector<std::size_t> atom_lines;  // file line numbers, from 1
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (!gmapsyn_text::trim(lines[k]).empty() && lines[k][0] != '!') atom_lines.push_back(k + 1);
  const int n = static_cast<int>(atom_lines.size());
  if (n == 0) return;
  const auto& atoms = fourier_input.atoms;
  const auto& group = map_data.space_group;

  // Everything is checked before the molecule is replaced.
  std::vector<std::array<int, 12>> bonds(static_cast<std::size_t>(n));
  std::vector<vec3> at(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const std::size_t line_no = atom_lines[static_cast<std::size_t>(k)];
    const auto refuse = [&](const std::string& what) {
      s.error_flag = true;
      io_messages::error_message("Molecule file " + name + ", line " + std::to_string(line_no) + ": " + what);
    };
    const auto nb = gmapsyn_text::read_numbers(lines[line_no - 1]);
    const int count = std::min(nb.n, 25);
    // Numbers missing from a line read as 0. A missing atom, operator or listed neighbour
    // therefore fails its range check, while a missing neighbour count simply means no neighbours.
    const auto value = [&](int i) { return i < count ? nb.i[static_cast<std::size_t>(i)] : 0; };
    const int atom = value(0), op = value(1), neighbours = value(2);
    if (atom < 1 || atom > atoms.natoms)
      return refuse("atom " + std::to_string(atom) + " is not in the atom list (1 to " + std::to_string(atoms.natoms) +
                    ")");
    if (op < 1 || op > group.multiplicity)
      return refuse("operator " + std::to_string(op) + " is not one of the space group's (1 to " +
                    std::to_string(group.multiplicity) + ")");
    if (neighbours < 0 || neighbours > max_neighbours)
      return refuse(std::to_string(neighbours) + " neighbours (at most " + std::to_string(max_neighbours) + ")");
    // The line "5 2 2 3 4" is stored as 5, 2, 3, 4 and eight zeros. The operator, 2, is left out
    // because it is already applied to the position kept in at.
    auto& b = bonds[static_cast<std::size_t>(k)];
    b.fill(0);
    b[0] = atom;
    b[1] = neighbours;
    for (int c = 0; c < neighbours; ++c) {
      const int other = value(3 + c);
      if (other < 1 || other > n)
        return refuse("neighbour " + std::to_string(other) + " is not a molecule atom (1 to " + std::to_string(n) + ")");
      b[static_cast<std::size_t>(2 + c)] = other;
    }
    at[static_cast<std::size_t>(k)] =
        crystallographic_symmetry::applyso(group.operators[static_cast<std::size_t>(op - 1)], atoms.atom(atom).x);
  }

  // From here nothing can be refused. at_bonds must be in place before init_molecular_coord, which
  // computes at_bonds_o from it.
  auto& mol = molecule_data;
  mol.molecule_count = n;
  mol.bonds = std::move(bonds);
  mol.at_bonds = std::move(at);
  mol.at_bonds_o.assign(static_cast<std::size_t>(n), vec3{});
  init_molecular_coord();
  mol.molecule_view_on = n >= 1;
}

// Works in two passes, since the centre is the mean of all atoms and must be known before any can
// be shifted. With no atoms, the old centre and frame stay.
void init_molecular_coord() {
  auto& mol = molecule_data;
  auto& v = view_settings;
  const std::size_t n = mol.at_bonds.size();
  mol.at_bonds_o.resize(n);
  if (n == 0) return;
  vec3 centre{};
  for (std::size_t k = 0; k < n; ++k) {
    mol.at_bonds_o[k] = frac2orth(mol.at_bonds[k]);
    for (int c = 0; c < 3; ++c) centre[c] += mol.at_bonds_o[k][c];
  }
  for (float& c : centre) c /= static_cast<float>(n);
  mol.view_centre = centre;
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  for (std::size_t k = 0; k < n; ++k) {
    auto& p = mol.at_bonds_o[k];
    for (int c = 0; c < 3; ++c) p[c] -= centre[c];
    if (k == 0) {
      xmin = xmax = p[0];
      ymin = ymax = p[1];
    }
    xmin = std::min(xmin, p[0]);
    xmax = std::max(xmax, p[0]);
    ymin = std::min(ymin, p[1]);
    ymax = std::max(ymax, p[1]);
  }
  // The frame gets a margin of a fifth of the extent on each side: x from -2 to 3 is 5 wide, so
  // the frame runs from -3 to 4.
  const float wx = 0.2f * std::abs(xmax - xmin), wy = 0.2f * std::abs(ymax - ymin);
  v.frame_box = {xmin - wx, xmax + wx, ymin - wy, ymax + wy};
}

void save_menu_options() {
  for (std::size_t k = 0; k < kept_menu_items.size(); ++k)
    kept_menu_states[k] = winteracter::menu_enabled(kept_menu_items[k]);
}

// Puts back what the last save_menu_options read, overriding any change made to these items in
// between.
void load_menu_options() {
  for (std::size_t k = 0; k < kept_menu_items.size(); ++k)
    winteracter::set_menu_enabled(kept_menu_items[k], kept_menu_states[k]);
}

}  // namespace gmapsyn_operations
