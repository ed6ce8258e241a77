// The structure files of phase 1 for outside programs: the SHELX instruction
// file and the Fourier program's control-file template.
#include <algorithm>
#include <cmath>
#include <string>

#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "pnutil.h"
#include "pravon_inout.h"
#include "pravon_params.h"

namespace pravon_util {

namespace {

namespace pp = pravon_params;
// Both writers send their records to this unit, so code 17 in their open_checked calls has to
// connect its file to this same number.
constexpr int ins_unit = 21;

const pp::refinement_state_type& rs() { return pp::refinement_state; }

// Must come before the first record of a file: openfile reports failure only through the shared
// inout_error_state, and a nonzero flag there hands its message to stop_cond.
void open_checked(int code, int pattern, int phase) {
  pravon_inout::openfile(code, pattern, phase);
  if (pravon_inout::inout_error_state.flag != 0) pravon_inout::stop_cond(pravon_inout::inout_error_state.message, 1);
}

// The job title as it heads a data file: without a leading "COMM".
std::string data_title() {
  // Only the four letters go, not the blank after them: "COMM LaB6 run" gives " LaB6 run".
  const std::string t = fortio::fixlen(rs().title, 80);
  return t.compare(0, 4, "COMM") == 0 ? t.substr(4) : t;
}

void line(std::string_view text) { fortio::write(ins_unit, "(a)", std::string(text)); }

// The cell of phase 1 (its first pattern's cell record).
const crystal_types::crystal_cell_type& cell_of_phase1() { return rs().phase[1].phase_cell; }

}  // namespace

// Phase 1 is written as pattern k sees it: k picks the wavelength, the scattering entries and the
// species names, while cell, symmetry and atoms come from the phase. The records follow the SHELX
// order, so the contents loop has to run before the atom loop, which looks its type numbers up in
// the list built there.
void shelxf(int k) {
  const pp::refinement_state_type& s = rs();
  const pp::phase_state& phase = s.phase[1];
  const pp::pattern_state& pat = s.pattern(k);
  const crystal_types::crystal_cell_type& cell = cell_of_phase1();
  open_checked(17, 0, 0);
  line("TITL " + data_title());
  // The pattern's own lambda1 serves unless phase 1 has Irf = 4 or -4 in pattern k, or Cry is 4;
  // then the job-wide Lambda replaces it.
  float lambda = pat.lambda1;
  if (std::abs(s.phase_pattern[1][static_cast<std::size_t>(k)].Irf) == 4 || s.Cry == 4) lambda = s.Lambda;
  fortio::write(ins_unit, "(a,f8.4,6f10.4)", "CELL ", lambda, cell.cell[0], cell.cell[1], cell.cell[2], cell.ang[0],
                cell.ang[1], cell.ang[2]);
  // One formula unit and fixed cell errors, 0.001 on the edges and 0 on the angles; the refined
  // sigmas are not consulted.
  fortio::write(ins_unit, "(a,i4,6f10.4)", "ZERR ", 1, 0.001f, 0.001f, 0.001f, 0.0f, 0.0f, 0.0f);
  // lattice_kind and lattice_count are shared state of the symmetry module, so this call has to
  // precede both the LATT code and the cell contents below.
  crystallographic_symmetry::latsym(phase.spgr_symbol);
  static const int latt_code[] = {1, 5, 6, 7, 2, 3, 4, 1};  // P A B C I R F Z
  const int kind = crystallographic_symmetry::lattice_kind;
  // Kind 5 (I) picks latt_code[4] = 2 and kind 7 (F) gives 4; a kind outside 1 to 8 falls back to
  // P. SHELX marks a structure without a centre by a negative number, so F with Cen = 1 is written
  // as -4.
  int latt = kind >= 1 && kind <= 8 ? latt_code[kind - 1] : 1;
  if (phase.Cen == 1) latt = -latt;
  fortio::write(ins_unit, "(a,i3)", "LATT ", latt);
  // SHELX takes x, y, z for granted, so the list starts at the second operator.
  for (int m = 2; m <= phase.Nsym; ++m)
    line("SYMM " + fortio::fixlen(phase.phase_spacegroup.operator_texts[static_cast<std::size_t>(m - 1)], 40));

  // Scattering-factor names and unit-cell contents, in order of first use.
  const int offset = pp::atom_offset(1);
  std::string sfac = "SFAC";
  fortio::one_based<float, pp::N_SPE> count{};
  std::vector<int> order;
  const float lattice_points = static_cast<float>(crystallographic_symmetry::lattice_count);
  for (int j = 1; j <= phase.Nat; ++j) {
    const pp::atom_state& a = s.atom(offset + j);
    const int e = std::abs(a.ff_entry(k));
    if (e > pp::N_SPE) continue;
    // Occupancies carry the site multiplicity over the general one, so the product is the number
    // of atoms in the cell: occupancy 0.25 with Nsym 8, Cen 2 and one lattice point adds 4. Atoms
    // with the same entry add up.
    count(e) += static_cast<float>(phase.Nsym) * a.atom_param[5].value *
                                          static_cast<float>(phase.Cen) * lattice_points;
    if (std::find(order.begin(), order.end(), e) == order.end()) {
      order.push_back(e);
      sfac = fortio::trim(sfac) + "  " + fortio::fixlen(pat.species(e).species_name, 4);
    }
  }
  line(fortio::trim(sfac));
  std::string unit = "UNIT ";
  // SHELX pairs the numbers with the SFAC names by position, hence the same order list.
  for (int e : order) unit += fortio::write_str("(i4)", static_cast<int>(count(e)));
  line(unit);
  // HKLF ends the instructions that SHELX-family programs read: it is
  // written after the atoms, just before END.
  for (const char* t : {"OMIT  ", "L.S.  3 ", "WGHT  0.000 ", "FMAP  2  -3  28  60  0 ", "GRID -2  -2  -2   2   2   2",
                        "FVAR  1.0"})
    line(t);

  // Occupancies normalised to a chemical occupancy 1 of atom 1; an atom 1
  // without occupancy cannot set the scale, and they are written as refined.
  float f = 1.0f;
  if (phase.Nat > 0) {
    const pp::atom_state& a1 = s.atom(offset + 1);
    const crystal_types::rvec3 x1{a1.atom_param[1].value, a1.atom_param[2].value, a1.atom_param[3].value};
    const int m1 = crystallographic_symmetry::get_multip_pos(x1, phase.phase_spacegroup);
    const float g = static_cast<float>(phase.phase_spacegroup.multiplicity);
    const float occ1 = a1.atom_param[5].value;
    // With occupancy 0.125, g = 16 and m1 = 4 the chemical occupancy is 0.5, so f becomes 2 and
    // atom 1 is written with 0.25, its full site value m1/g. The tests keep the division away from
    // zero.
    if (occ1 != 0.0f && m1 > 0 && g > 0.0f)
      f = 1.0f / (occ1 * g / static_cast<float>(m1));
    else
      pravon_inout::mess_cons(" => Warning: atom 1 has zero occupancy: occupancies in the .ins file are not normalised");
  }
  for (int j = 1; j <= phase.Nat; ++j) {
    const pp::atom_state& a = s.atom(offset + j);
    // The scattering type of an atom line is the position of its name on
    // the SFAC line.
    const int entry = std::abs(a.ff_entry(k));
    const int e = static_cast<int>(std::find(order.begin(), order.end(), entry) - order.begin()) + 1;
    const float x = a.atom_param[1].value, y = a.atom_param[2].value, z = a.atom_param[3].value;
    // Adding 10 is the SHELX way to hold a parameter fixed: 0.25 is written as 10.25 and does not
    // refine.
    const float sof = f * a.atom_param[5].value + 10.0f;
    const std::string label = fortio::fixlen(a.label, 4);
    // Anisotropic atoms keep their six betas in parameters 13 to 18. The " = " that ends the first
    // record tells SHELX that the atom continues on the next one.
    if (a.N_t == 2) {
      crystal_types::rvec6 beta{};
      for (int c = 0; c < 6; ++c) beta[static_cast<std::size_t>(c)] = a.atom_param(13 + c).value;
      const crystal_types::rvec6 u = crystal_types::convert_betas_u(beta, cell);
      fortio::write(ins_unit, "(a4,1x,i2,1x,6f12.5,a)", label, e, x, y, z, sof, u[0], u[1], " = ");
      // SHELX wants U33, U23, U13, U12 here, whereas the array ends in 12, 13, 23; so the last
      // three go out backwards.
      fortio::write(ins_unit, "(8x,4f12.5)", u[2], u[5], u[4], u[3]);
    } else {
      // The factor is 1/(8 pi^2), which turns B into the U that SHELX reads: B = 1 gives 0.01267.
      fortio::write(ins_unit, "(a4,1x,i2,1x,5f12.5)", label, e, x, y, z, sof, 0.0126651f * a.atom_param[4].value);
    }
  }
  line("HKLF 3");
  line("END  ");
  fortio::close(ins_unit);
}

// Cell, atoms and space group come from phase 1; pattern k only decides the layout line of the
// reflection file.
void fourier_template(int k) {
  const pp::refinement_state_type& s = rs();
  const pp::phase_state& phase = s.phase[1];
  const crystal_types::crystal_cell_type& cell = cell_of_phase1();
  open_checked(17, 1, 0);
  line("  ! Template file to be used with the program FOURIER");
  line("  ! Title of the job");
  fortio::write(ins_unit, "(a4,2x,a)", "Titl", data_title());
  line("");
  line("  ! Cell parameters");
  fortio::write(ins_unit, "(a4,2x,6f10.4)", "Cell", cell.cell[0], cell.cell[1], cell.cell[2], cell.ang[0], cell.ang[1],
                cell.ang[2]);
  line("");
  if (phase.Nat > 0) {
    line("  ! Atoms in the asymmetric unit ");
    const int offset = pp::atom_offset(1);
    for (int j = 1; j <= phase.Nat; ++j) {
      const pp::atom_state& a = s.atom(offset + j);
      fortio::write(ins_unit, "(a4,2x,a4,2x,3f10.5)", "Atom", fortio::fixlen(a.label, 4), a.atom_param[1].value,
                    a.atom_param[2].value, a.atom_param[3].value);
    }
  }
  line("");
  line("  ! Space group symbol");
  line("Spgr " + fortio::fixlen(phase.spgr_symbol, 20));
  line("");
  line("  ! Type of Fourier synthesis ");
  // Jbt of 2 or 3, with either sign, asks for a Patterson map; the other values ask for a map from
  // observed structure factors.
  line(std::abs(phase.Jbt) == 2 || std::abs(phase.Jbt) == 3 ? "Fourier Patt FOSQ" : "Fourier Fobs ");
  line("");
  line("  ! Name of the Fourier-reflection file");
  line("File  fou " + fortio::trim(pravon_inout::job_code) + ".fou");
  line("");
  line("  ! Format of the Fourier-reflection file");
  const int fou = std::abs(s.pattern(k).Fou);
  // The Form line must match the columns of the .fou file. For Fou values other than 3 and 4 (sign
  // ignored) the line is left out and only its heading stays.
  if (fou == 3 || fou == 4) {
    line(fou == 3 ? "Form    h k l   A  B  fo " : "Form    h k l fo fc phase");
    line("");
  }
  line("  ! List distances");
  line("List   dist  0.6  2.6");
  line("");
  line("  ! Standard output binary file");
  line("File   bin");
  line("");
  line("  ! Peak search ");
  // At least five peaks are searched, also when the phase has no atoms; 12 atoms give 12.
  fortio::write(ins_unit, "(a,i3)", "Scan ", std::max(phase.Nat, 5));
  line("");
  line("  ! End of file");
  line("End ");
  fortio::close(ins_unit);
}

}  // namespace pravon_util
