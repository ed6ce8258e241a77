// molecular_crystals::formula_molecule, which only the bond-valence front
// end's library holds: the empirical formula and weight of one molecule,
// with the failure written into the formula text itself.
#include <array>
#include <cctype>

#include "TSLB_chem_scatt.h"
#include "TSLB_molecules.h"
#include "TSLB_string_util.h"
#include "fortio.h"

namespace molecular_crystals {

namespace {

namespace sct = scattering_chemical_tables;

// Sizes the count array and caps the table scan, so an index into counts stays in range even if
// the table is longer.
constexpr int table_records = 108;

// The formula keeps the caller's length; an empty one takes the whole text.
void set_formula(std::string& formula, std::string_view text) {
  // An empty string marks a caller without a fixed width. Otherwise the length is kept: five
  // blanks receive "H12C6" from "H12C6O6".
  if (formula.empty())
    formula = fortio::trim(text);
  else
    fortio::assign_fixed(formula, text);
}

}  // namespace

// Form_Weight may be null. Once the table has been set up, both ways out free it, even if the
// caller had built it before; the exit for a molecule without atoms comes earlier and leaves the
// table as it was.
void formula_molecule(const molecule_type& Molecule, std::string& Formula, float* Form_Weight) {
  std::array<int, table_records> counts{};
  set_formula(Formula, "");
  if (Molecule.N_Atoms < 1) {
    set_formula(Formula, "No atoms in the the molecule");
    if (Form_Weight) *Form_Weight = 0.0f;
    return;
  }
  sct::set_chem_info();
  const int records = std::min(table_records, sct::Chem_Info.size());
  const int n = detail::atom_count(Molecule);
  std::string symbol(2, ' ');
  bool any = false;
  for (int i = 0; i < n; ++i) {
    sct::get_chemsymb(Molecule.AtSymb[static_cast<std::size_t>(i)], symbol);
    const std::string upper = string_utilities::u_case(fortio::fixlen(symbol, 2));
    // Chem_Info counts from 1 and counts from 0, hence the k - 1. A symbol with no match is passed
    // over and adds nothing to the weight.
    for (int k = 1; k <= records; ++k)
      if (sct::Chem_Info(k).symb == upper) {
        ++counts[static_cast<std::size_t>(k - 1)];
        any = true;
        break;
      }
  }
  if (!any) {
    set_formula(Formula, "No atoms in the the molecule were found");
    if (Form_Weight) *Form_Weight = 0.0f;
    sct::remove_chem_info();
    return;
  }
  std::string text;
  // Summed in extended precision and rounded to float just once, at the end.
  long double weight = 0.0L;
  // Walking the table, not the atoms, fixes the order of the elements: C6, O6 and H12 come out as
  // "H12C6O6".
  for (int k = 1; k <= records; ++k) {
    const int c = counts[static_cast<std::size_t>(k - 1)];
    if (c == 0) continue;
    std::string s = fortio::fixlen(sct::Chem_Info(k).symb, 2);
    // "CL" becomes "Cl"; for a one-letter symbol this character is a blank, which the trim below
    // removes.
    s[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
    // A count of 1 is written out as well, as in "H2O1". The blanks of the five-column number are
    // stripped on both sides.
    text += fortio::trim(s) + fortio::trim(fortio::adjustl(fortio::write_str("(i5)", c)));
    weight += static_cast<long double>(sct::Chem_Info(k).atomic_mass) * c;
  }
  set_formula(Formula, text);
  sct::remove_chem_info();
  if (Form_Weight) *Form_Weight = static_cast<float>(weight);
}

}  // namespace molecular_crystals
