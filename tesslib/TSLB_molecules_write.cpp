// molecular_crystals: listings of a molecule, of free atoms and of a whole
// molecular crystal.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "TSLB_molecules.h"
#include "fortio.h"

namespace molecular_crystals {

namespace {

// Prints its reports line by line through fortio::write on one unit, 6 when the caller names none,
// and only reads the records it is given. write_molecular_crystal drives the rest: it has the cell
// and the space group listed by their own modules, then calls write_free_atoms and write_molecule,
// handing its resolved unit down so that the whole report stays together. Two helpers turn the
// coordinate kind letter, in either case, into a heading and a column header, with a general text
// for an unknown letter.
const char* description(char kind) {
  switch (std::toupper(static_cast<unsigned char>(kind))) {
    case 'C': return "            Type of Molecular description: CARTESIAN COORDINATES";
    case 'F': return "            Type of Molecular description: FRACTIONAL COORDINATES";
    case 'S': return "            Type of Molecular description: SPHERICAL COORDINATES";
    case 'Z': return "            Type of Molecular description: Z-MATRIX";
    default: return "            Type of Molecular description: UNKNOWN ";
  }
}

// The header must match the columns of the atom rows in write_molecule. Biso and Occ are appended
// only for a placed molecule, because only those rows carry the two values.
std::string table_header(char kind, bool placed) {
  std::string h;
  switch (std::toupper(static_cast<unsigned char>(kind))) {
    case 'C': h = "Atom    Type        XC          YC          ZC    N1  N2  N3 "; break;
    case 'F': h = "Atom    Type        X           Y           Z     N1  N2  N3 "; break;
    case 'S': h = "Atom    Type    distance      Theta       Phi     N1  N2  N3 "; break;
    case 'Z': h = "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3 "; break;
    default: h = "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3 "; break;
  }
  if (placed) h += "     Biso        Occ ";
  return h;
}

}  // namespace

// Works in one pass: heading, placement block (only when Placed), atom table, centre, Euler
// matrix. The sum behind the centre is gathered while the atom rows are printed.
void write_molecule(const molecule_type& Molecule, std::optional<int> Lun) {
  const int lun = Lun.value_or(6);
  const molecule_type& m = Molecule;
  const std::string name = fortio::trim(m.Molecule_Name);
  fortio::write(lun, "(/,/,a,a)", " =>  MOLECULE of name :  ", name);
  fortio::write(lun, "(a)", description(m.Coordinates_Type));
  fortio::write(lun, "(a,i3)", "                          Number of atoms: ", m.N_Atoms);
  const char* codes = "                         Refinement codes: ";
  if (m.Placed) {
    fortio::write(lun, "(a,3f11.5)", "         Fractional coordinates of centre: ", m.Centre);
    fortio::write(lun, "(a,3f11.5)", codes, m.mCentre);
    // The factor is pi/180, so the stored angles are in degrees and are shown in both units; 90 is
    // also listed as 1.57080.
    const std::array<double, 3> rad{m.Orientation[0] * 0.017453292519943295, m.Orientation[1] * 0.017453292519943295,
                                    m.Orientation[2] * 0.017453292519943295};
    // Only a capital 'E' selects the Euler label; any other letter is listed as polar angles.
    fortio::write(lun, "(a,3f11.5,a,3f9.5,a)",
                  m.Rotation_Kind == 'E' ? "   Orientation EULER angles (alp,bet,gam): "
                                         : "   Orientation POLAR angles (PHI,THE,CHI): ",
                  m.Orientation, " (radians:", rad, ")");
    fortio::write(lun, "(a,3f11.5)", codes, m.mOrientation);
    // Each tensor letter is looked up by its position, T first, L second and S third, so a text
    // holding just "S" brings out no S-tensor. The fixed width of 3 keeps the three index reads
    // below inside the string.
    const std::string tls = fortio::fixlen(m.TLS_Kind, 3);
    if (tls[0] == 'T') {
      fortio::write(lun, "(a,6f11.5)", "       T-tensor (T11,T22,T33,T12,T13,T23): ", m.T_Tensor);
      fortio::write(lun, "(a,6f11.5)", codes, m.mT_Tensor);
    }
    if (tls[1] == 'L') {
      fortio::write(lun, "(a,6f11.5)", "       L-tensor (L11,L22,L33,L12,L13,L23): ", m.L_Tensor);
      fortio::write(lun, "(a,6f11.5)", codes, m.mL_Tensor);
    }
    if (tls[2] == 'S') {
      // Each row prints three tensor elements and, five blanks further on, their three refinement
      // codes.
      static const char* rows[3] = {"       S-tensor             (S11,S12,S13): ",
                                    "     + Refinement codes     (S21,S22,S23): ",
                                    "                            (S31,S32,S33): "};
      for (int r = 0; r < 3; ++r)
        fortio::write(lun, "(a,3f11.5,5x,3f11.5)", rows[r], m.S_Tensor[r], m.mS_Tensor[r]);
    }
  }
  fortio::write(lun, "(t29,a)", table_header(m.Coordinates_Type, m.Placed));

  const int n = detail::atom_count(m);
  std::array<double, 3> sum{0.0, 0.0, 0.0};
  // Atoms with this symbol still get a row in the table but add nothing to the coordinate sum; the
  // symbol depends on whether the molecule is placed.
  const char* left_out = m.Placed ? "ZE" : "DU";
  for (int i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (!fortio::equal(m.AtSymb[k], left_out))
      for (int j = 0; j < 3; ++j) sum[j] += m.I_coor[k][j];
    if (m.Placed) {
      fortio::write(lun, "(t29,a,2x,a,3f12.5,3i4,2f12.5)", m.AtName[k], m.AtSymb[k], m.I_coor[k], m.Conn[k], m.biso[k],
                    m.occ[k]);
      // The row of codes appears only if at least one of the five exceeds 1.0e-5 in size, so an
      // atom with nothing to refine takes a single line.
      const bool coded = std::fabs(m.mI_Coor[k][0]) > 1.0e-5f || std::fabs(m.mI_Coor[k][1]) > 1.0e-5f ||
                         std::fabs(m.mI_Coor[k][2]) > 1.0e-5f || std::fabs(m.mbiso[k]) > 1.0e-5f ||
                         std::fabs(m.mocc[k]) > 1.0e-5f;
      // The 12x spans the three i4 connectivity columns of the row above, which puts the last two
      // codes under Biso and Occ.
      if (coded) fortio::write(lun, "(t41,3f12.5,12x,2f12.5)", m.mI_Coor[k], m.mbiso[k], m.mocc[k]);
    } else {
      fortio::write(lun, "(t29,a,2x,a,3f12.5,3i4)", m.AtName[k], m.AtSymb[k], m.I_coor[k], m.Conn[k]);
    }
  }
  // Averaging gives a point only for Cartesian or fractional coordinates; distances and angles of
  // the other kinds have no such mean, so no centre is printed for them.
  const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(m.Coordinates_Type)));
  // A molecule without atoms has no centre to show.
  if ((kind == 'C' || kind == 'F') && m.N_Atoms > 0) {
    const std::array<float, 3> centre{static_cast<float>(sum[0] / m.N_Atoms), static_cast<float>(sum[1] / m.N_Atoms),
                                      static_cast<float>(sum[2] / m.N_Atoms)};
    fortio::write(lun, "(/,/,a,3f10.5)", "  => Geometrical centre of molecule ( " + name + " ):", centre);
  }
  fortio::write(lun, "(/,a)", "  => Euler Matrix of molecule ( " + name + " ):");
  for (int r = 0; r < 3; ++r) fortio::write(lun, "(t29,3f10.5)", m.Euler_Matrix[r]);
}

// Lists one row per atom under a heading that shows N exactly as passed in.
void write_free_atoms(const atom_module::atom_array<atom_module::atom_type>& Atm, int N, std::optional<int> Lun) {
  const int lun = Lun.value_or(6);
  fortio::write(lun, "(a)", " ");
  fortio::write(lun, "(a,i4)", " => Number of Free Atoms: ", N);
  fortio::write(lun, "(a)", " ");
  fortio::write(lun, "(t5,a)", " Atom      Chem        x/a        y/b        z/c       Occ     Biso");
  fortio::write(lun, "(t5,a)", std::string(68, '='));
  // Rows stop at the smaller of N and the array size: N = 5 with 3 stored atoms gives 3 rows, and
  // a zero or negative N gives none.
  const int n = std::min(N, Atm.size());
  for (int i = 1; i <= n; ++i) {
    const atom_module::atom_type& a = Atm(i);
    // Occupancy comes before Biso here, the reverse of the table in write_molecule; the heading
    // above follows the same order.
    fortio::write(lun, "(t5,a,t16,a,t21,5f11.4)", a.lab, a.chem_symb, a.x, a.occ, a.biso);
  }
}

void write_molecular_crystal(const molecular_crystal_type& Molcrys, std::optional<int> Lun) {
  // Resolving the unit once and passing it on keeps the called listings from falling back to their
  // own default.
  const int lun = Lun.value_or(6);
  fortio::write(lun, "(/,/,a)", "      Molecular Crystal Information  ");
  fortio::write(lun, "(a)", "      ----------------------------- ");
  fortio::write(lun, "(a)", " ");
  crystal_types::write_crystal_cell(Molcrys.Cell, lun);
  fortio::write(lun, "(a)", " ");
  fortio::write(lun, "(a)", " ");
  crystallographic_symmetry::write_spacegroup(Molcrys.SpG, lun);
  fortio::write(lun, "(a)", " ");
  if (Molcrys.N_Free >= 1) {
    fortio::write(lun, "(a)", " ");
    write_free_atoms(Molcrys.Atm, Molcrys.N_Free, lun);
    fortio::write(lun, "(a)", " ");
  }
  // The count is forced into the range of the array, which is numbered from 1: N_Mol = 4 with 2
  // stored molecules lists 2, and a negative count lists none.
  const int nmol = std::clamp(Molcrys.N_Mol, 0, Molcrys.Mol.size());
  for (int k = 1; k <= nmol; ++k) {
    fortio::write(lun, "(a)", " ");
    write_molecule(Molcrys.Mol(k), lun);
    fortio::write(lun, "(a)", " ");
  }
}

}  // namespace molecular_crystals
