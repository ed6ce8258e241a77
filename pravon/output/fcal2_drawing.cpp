// The structure-drawing files (.sch) of one phase for the Schakal and
// STRUPLO drawing programs.
#include <cctype>
#include <string>

#include "TSLB_symmetry.h"
#include "fcal2.h"
#include "fortio.h"
#include "pravon_inout.h"
#include "pravon_params.h"

namespace {

namespace pp = pravon_params;
// Writes the title, cell, atoms and symmetry of one phase as a text file for a structure-drawing
// program. viewdis opens the unit, finds a pattern to take the cell from, derives the lattice
// letter, and then follows one of two layouts chosen by Jvi. Both layouts share the cell writer
// and the small line helper, and the unit is closed at the end.
constexpr int sch_unit = 18;

void line(std::string_view t) { fortio::write(sch_unit, "(a)", std::string(t)); }
bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void viewdis(int n) {
  const pp::refinement_state_type& s = pp::refinement_state;
  const pp::phase_state& phase = s.phase(n);
  pravon_inout::openfile(15, 0, n);
  if (pravon_inout::inout_error_state.flag != 0) pravon_inout::stop_cond(pravon_inout::inout_error_state.message, 1);
  const int offset = pp::atom_offset(n);
  // The cell of the phase in its first pattern.
  int p = 1;
  // Takes the first pattern that is in use and to which the phase contributes; pattern 1 stands
  // when there is none.
  for (int k = 1; k <= s.NPATT; ++k)
    if (s.pattern(k).Pat_Use != 0 && s.phase_pattern(n)(k).contrib != 0) {
      p = k;
      break;
    }
  const auto& cell = s.phase_pattern(n)(p).cell_param;
  const std::string name70 = fortio::fixlen(phase.phase_name, 70);
  const std::string symbol = fortio::fixlen(phase.spgr_symbol, 20);
  // latsym has to run before lattice_char is read, since the letter is taken from that shared
  // variable and not from a return value.
  crystallographic_symmetry::latsym(symbol);
  const char letter = crystallographic_symmetry::lattice_char.empty() ? 'P' : crystallographic_symmetry::lattice_char[0];
  const auto write_cell = [&] {
    fortio::write(sch_unit, "(a,6f10.4)", "CELL ", cell[1], cell[2], cell[3], cell[4], cell[5], cell[6]);
  };
  if (phase.Jvi == 1) {
    line("TITL " + name70);
    line("Remark: " + symbol);
    write_cell();
    for (int i = 1; i <= phase.Nat; ++i) {
      const pp::atom_state& a = s.atom(offset + i);
      fortio::write(sch_unit, "(a4,1x,a4,1x,3f10.5)", "ATOM", fortio::fixlen(a.label, 4), a.atom_param[1].value,
                    a.atom_param[2].value, a.atom_param[3].value);
    }
    for (int m = 1; m <= phase.Nsym; ++m) {
      // The operators are stored from index 0 while m counts from 1. Each row is written as its
      // translation followed by three rotation terms, so 0.5 and -1 0 0 stand for 1/2-x.
      const auto& op = phase.phase_spacegroup.operators[static_cast<std::size_t>(m - 1)];
      fortio::write(sch_unit, "(a,3(f12.6,3i4))", "SYMM ", op.tr[0], op.rot[0][0], op.rot[0][1], op.rot[0][2], op.tr[1],
                    op.rot[1][0], op.rot[1][1], op.rot[1][2], op.tr[2], op.rot[2][0], op.rot[2][1], op.rot[2][2]);
    }
    // Inversion through the cell centre equals inversion through the origin plus a lattice
    // translation: 0.1 0.2 0.3 goes to 0.9 0.8 0.7.
    if (phase.Cen == 2) line("DUPL  1-X,1-Y,1-Z");
    const auto dupl = [](const char* t) { line("DUPL " + fortio::fixlen(t, 19)); };
    // One line per centring translation besides the identity, so F needs three, R two and a
    // primitive cell none. The R pair is the obverse setting on hexagonal axes.
    switch (letter) {
      case 'A': dupl("X, 1/2+Y, 1/2+Z"); break;
      case 'B': dupl("1/2+X, Y, 1/2+Z"); break;
      case 'C': dupl("1/2+X, 1/2+Y, Z"); break;
      case 'I': dupl("1/2+X, 1/2+Y, 1/2+Z"); break;
      case 'R':
        dupl("1/3+X, 2/3+Y, 2/3+Z");
        dupl("2/3+X, 1/3+Y, 1/3+Z");
        break;
      case 'F':
        dupl("X, 1/2+Y, 1/2+Z");
        dupl("1/2+X, Y, 1/2+Z");
        dupl("1/2+X, 1/2+Y, Z");
        break;
      default: break;
    }
    line("BOX    0.05  0.05  0.05");
    line("ADD");
    line("END");
  } else if (phase.Jvi == 2) {
    line("TITL " + name70 + "   " + std::string(1, letter));
    write_cell();
    line("SPGR " + symbol);
    // These directives are the same for each structure; the atom lines follow after them.
    for (const char* t : {"FORM 4", "VIEW 1 0 0", "XYZR  -0.2 1.2 -0.2 1.2 -0.20 1.20", "OCTA 90 10 2.1 0.1",
                          "TETR 109 10 1.7 0.36", "SHAD -1 ", "BZRR 3.25 !Put here the correct information",
                          "PARA 1 1 1 1 1 1 1 3.3", "END"})
      line(t);
    for (int i = 1; i <= phase.Nat; ++i) {
      const pp::atom_state& a = s.atom(offset + i);
      std::string label = fortio::fixlen(a.label, 4);
      std::string element, number;
      // Splits the four-character label at its first digit, looking at the second and third
      // characters. "O1" gives O and 1, "Fe12" gives Fe and 12, and "Fe" without a digit gives Fe
      // and the number 1. The two pieces together fill four characters in each case, which keeps
      // the coordinates aligned.
      if (digit(label[1])) {
        element = label.substr(0, 1);
        number = label.substr(1, 3);
      } else if (digit(label[2])) {
        element = label.substr(0, 2);
        number = label.substr(2, 2);
      } else {
        element = label.substr(0, 2);
        number = " 1";
      }
      fortio::write(sch_unit, "(a,1x,a,3f10.5)", element, number, a.atom_param[1].value, a.atom_param[2].value,
                    a.atom_param[3].value);
    }
  }
  fortio::close(sch_unit);
}
