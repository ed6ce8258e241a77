// molecular_crystals: molecules and molecular crystals as atom lists, and
// empirical formulas.
#include <algorithm>
#include <array>

#include "TSLB_chem_scatt.h"
#include "TSLB_molecules.h"
#include "TSLB_string_util.h"
#include "fortio.h"

namespace molecular_crystals {

namespace {

using cell_type = crystal_types::crystal_cell_type;
namespace sct = scattering_chemical_tables;

// Converts the work copy in place to the wanted kind; false after a failure
// (the error pair is set).
bool convert_to(molecule_type& w, char want, const cell_type* cell) {
  // A conversion rewrites the work copy, so the kind it starts from is read once, before anything
  // is changed.
  const char have = w.Coordinates_Type;
  const bool kinds = std::string_view("CFSZ").find(have) != std::string_view::npos &&
                     std::string_view("CFSZ").find(want) != std::string_view::npos;
  // A letter outside C, F, S and Z counts as success and leaves the coordinates as they are. A
  // blank wanted kind therefore keeps the molecule's own kind.
  if (!kinds || have == want) return true;
  const bool needs_cell = want == 'F' || have == 'F';
  // Only conversions from or to fractional coordinates dereference the cell here. The Z-matrix
  // calls just pass the pointer on, so C to Z goes ahead with a null cell.
  if (needs_cell && !cell) {
    detail::set_error("You need the Cell_Type on this routine");
    return false;
  }
  switch (have) {
    case 'C':
      if (want == 'F') cartesian_to_fractional(w, *cell);
      if (want == 'S') cartesian_to_spherical(w);
      if (want == 'Z') cartesian_to_zmatrix(w, nullptr, cell);
      break;
    case 'F':
      if (want == 'C') fractional_to_cartesian(w, *cell);
      if (want == 'S') fractional_to_spherical(w, *cell);
      if (want == 'Z') fractional_to_zmatrix(w, *cell);
      break;
    case 'S':
      if (want == 'C') spherical_to_cartesian(w);
      if (want == 'F') spherical_to_fractional(w, *cell);
      if (want == 'Z') spherical_to_zmatrix(w, nullptr, cell);
      break;
    case 'Z':
      if (want == 'C') zmatrix_to_cartesian(w);
      if (want == 'F') zmatrix_to_fractional(w, *cell);
      if (want == 'S') zmatrix_to_spherical(w);
      break;
    default:
      break;
  }
  // The converters report through the shared flag err_molec, so the outcome is read from there
  // once the chosen one has run.
  return !err_molec;
}

}  // namespace

// Fills the list with one entry per atom of the molecule, in the same order. The old list is
// released first, so an empty molecule or a failed conversion leaves natoms at 0.
void molec_to_atomlist(const molecule_type& Molecule, atom_module::atom_list_type& Atm,
                       std::optional<std::string_view> Kind, const cell_type* Cell) {
  atom_module::deallocate_atom_list(Atm);
  Atm.natoms = 0;
  if (Molecule.N_Atoms < 1) return;
  char want = 'F';
  if (Kind) {
    // Only the first non-blank character of the kind counts, so "  Cartesian" selects 'C'. Without
    // a kind the list is fractional.
    const std::string k = fortio::adjustl(*Kind);
    want = k.empty() ? ' ' : k[0];
  }
  // The conversion overwrites its argument, so it runs on a copy and the caller's molecule keeps
  // its coordinates and kind.
  molecule_type work = detail::sized_copy(Molecule);
  if (!convert_to(work, want, Cell)) return;
  const int n = work.N_Atoms;
  atom_module::allocate_atom_list(n, Atm);
  for (int i = 1; i <= n; ++i) {
    atom_module::atom_type& a = Atm.atom(i);
    // List entries count from 1 and the molecule's arrays from 0, so entry 1 takes element 0.
    const std::size_t k = static_cast<std::size_t>(i - 1);
    fortio::assign_fixed(a.lab, work.AtName[k]);
    fortio::assign_fixed(a.aux_symb, work.AtSymb[k]);
    // The chemical symbol is derived from the atom's symbol here; empiric_formula_fatom later
    // counts the atoms by this field.
    sct::get_chemsymb(work.AtSymb[k], a.chem_symb);
    a.z = work.AtZ[k];
    a.active = true;
    a.mult = 1;
    a.x = work.I_coor[k];
    a.x_std = {0.0f, 0.0f, 0.0f};
    a.mx = work.mI_Coor[k];
    a.lx = work.lI_coor[k];
    a.occ = work.occ[k];
    a.occ_std = 0.0f;
    a.mocc = work.mocc[k];
    a.locc = work.locc[k];
    a.biso = work.biso[k];
    a.biso_std = 0.0f;
    a.mbiso = work.mbiso[k];
    a.lbiso = work.lbiso[k];
    // Only biso is carried over from the molecule, so the entry is marked as isotropic.
    a.utype = "none";
    a.thtype = "isotr";
  }
}

// Lists the free atoms first and then the molecules in their stored order, each molecule converted
// to fractional coordinates with the crystal's cell.
void molcrys_to_atomlist(const molecular_crystal_type& Molcrys, atom_module::atom_list_type& Atm) {
  atom_module::deallocate_atom_list(Atm);
  Atm.natoms = 0;
  // The stored counts are held within the arrays: N_Free = 12 with 10 entries gives 10, and a
  // negative count gives 0.
  const int nfree = std::clamp(Molcrys.N_Free, 0, Molcrys.Atm.size());
  const int nmol = std::clamp(Molcrys.N_Mol, 0, Molcrys.Mol.size());
  // The same test serves the counting loop and the copying loop. If the two differed, the
  // allocated length would no longer match the atoms copied.
  auto listed = [&Molcrys](int k) { return Molcrys.Mol(k).N_Atoms >= 1 && Molcrys.Mol(k).Placed; };
  // Only the molecules that are converted take places in the list.
  int count = nfree;
  for (int k = 1; k <= nmol; ++k)
    if (listed(k)) count += Molcrys.Mol(k).N_Atoms;
  if (count < 1) return;
  atom_module::allocate_atom_list(count, Atm);
  int next = 1;
  for (int i = 1; i <= nfree; ++i) Atm.atom(next++) = Molcrys.Atm(i);
  atom_module::atom_list_type part;
  for (int k = 1; k <= nmol; ++k) {
    if (!listed(k)) continue;
    molec_to_atomlist(Molcrys.Mol(k), part, "F", &Molcrys.Cell);
    // A failed conversion ends the copying, and the atoms already copied stay. The caller must
    // test err_molec to tell a full list from a partial one.
    if (err_molec) break;
    for (int i = 1; i <= part.natoms && next <= count; ++i) Atm.atom(next++) = part.atom(i);
  }
  atom_module::deallocate_atom_list(part);
}

// ----------------------------------------------------- empirical formulas
namespace {

// Counts of the atoms per element of the table, in table order.
class formula_counter {
 public:
  // Whether the table was already loaded must be noted before loading it, because the destructor
  // frees only a table loaded here. Counter i-1 belongs to table entry i.
  formula_counter() : loaded_before_(sct::Chem_Info.allocated()) {
    if (!loaded_before_) sct::set_chem_info();
    counts_.assign(static_cast<std::size_t>(sct::Chem_Info.size()), 0);
  }
  // The table is left as the caller had it.
  ~formula_counter() {
    if (!loaded_before_) sct::remove_chem_info();
  }
  // A copy would run the destructor too and could remove the table while the other object still
  // reads it.
  formula_counter(const formula_counter&) = delete;
  formula_counter& operator=(const formula_counter&) = delete;

  // A two-character symbol, compared in upper case with the table's.
  void add(std::string_view symbol) {
    // Padding to two characters lets "C" match a table symbol stored as "C "; "cl" becomes "CL". A
    // symbol that matches no entry is left out of both the formula and the weight.
    const std::string s = string_utilities::u_case(fortio::fixlen(symbol, 2));
    for (int i = 1; i <= sct::Chem_Info.size(); ++i)
      if (sct::Chem_Info(i).symb == s) {
        ++counts_[static_cast<std::size_t>(i - 1)];
        return;
      }
  }

  void result(std::string& formula, float* weight) const {
    std::string f;
    double w = 0.0;
    for (int i = 1; i <= sct::Chem_Info.size(); ++i) {
      const int c = counts_[static_cast<std::size_t>(i - 1)];
      if (c <= 0) continue;
      std::string sym = sct::Chem_Info(i).symb;
      sym = fortio::fixlen(sym, 2);
      sym[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(sym[1])));
      // Each count is written five wide and shifted left, and the blanks behind it go when f is
      // trimmed on the next pass. Two atoms of "CL" add "Cl2"; a single one adds "Cl1".
      f = fortio::trim(f) + fortio::trim(sym) + fortio::adjustl(fortio::write_str("(i5)", c));
      w += static_cast<double>(c) * sct::Chem_Info(i).atomic_mass;
    }
    set_formula(formula, f);
    if (weight) *weight = static_cast<float>(w);
  }

  static void set_formula(std::string& formula, std::string_view text) {
    // An empty string takes the text at its own length, while one that already has a length is
    // treated as a fixed-length variable.
    if (formula.empty())
      formula = fortio::trim(text);
    else
      fortio::assign_fixed(formula, text);
  }

 private:
  bool loaded_before_;
  std::vector<int> counts_;
};

// Gives the result for nothing to count without loading the element table.
void no_atoms(std::string& formula, float* weight) {
  formula_counter::set_formula(formula, "");
  if (weight) *weight = 0.0f;
}

}  // namespace

void empiric_formula_fatom(const atom_module::atom_list_type& Atm, std::string& Formula, float* Form_Weight) {
  const int n = std::min(Atm.natoms, Atm.atom.size());
  if (n < 1) return no_atoms(Formula, Form_Weight);
  formula_counter fc;
  for (int i = 1; i <= n; ++i) fc.add(Atm.atom(i).chem_symb);
  fc.result(Formula, Form_Weight);
}

void empiric_formula_molec(const molecule_type& Molecule, std::string& Formula, float* Form_Weight) {
  const int n = detail::atom_count(Molecule);
  if (Molecule.N_Atoms < 1) return no_atoms(Formula, Form_Weight);
  formula_counter fc;
  std::string cs(2, ' ');
  for (int i = 0; i < n; ++i) {
    sct::get_chemsymb(Molecule.AtSymb[static_cast<std::size_t>(i)], cs);
    fc.add(cs);
  }
  fc.result(Formula, Form_Weight);
}

// Molecules are counted whether or not they are placed, so the formula can cover atoms that
// molcrys_to_atomlist leaves out.
void empiric_formula_molcrys(const molecular_crystal_type& Molcrys, std::string& Formula, float* Form_Weight) {
  if (Molcrys.N_Free < 1 && Molcrys.N_Mol < 1) return no_atoms(Formula, Form_Weight);
  formula_counter fc;
  const int nfree = std::clamp(Molcrys.N_Free, 0, Molcrys.Atm.size());
  for (int i = 1; i <= nfree; ++i) fc.add(Molcrys.Atm(i).chem_symb);
  const int nmol = std::clamp(Molcrys.N_Mol, 0, Molcrys.Mol.size());
  for (int k = 1; k <= nmol; ++k) {
    const molecule_type& m = Molcrys.Mol(k);
    const int n = detail::atom_count(m);
    for (int i = 0; i < n; ++i) fc.add(std::string_view(m.AtSymb[static_cast<std::size_t>(i)]).substr(0, 2));
  }
  fc.result(Formula, Form_Weight);
}

}  // namespace molecular_crystals
