// configuration_calculations: configurations, their species and the
// species-by-species parameter tables.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_chem_scatt.h"
#include "TSLB_conf_calc.h"
#include "TSLB_math_gen.h"
#include "TSLB_string_util.h"
#include "fortio.h"

namespace configuration_calculations {

const std::array<float, bvs_anions_n> bvs_anion_radii = {
    1.40f,  // O-2
    1.19f,  // F-1
    1.67f,  // CL-1
    1.95f,  // BR-1
    2.16f,  // I-1
    1.84f,  // S-2
    1.98f,  // SE-2
    2.21f,  // TE-2
    1.71f,  // N-3
    2.12f,  // P-3
    2.22f,  // AS-3
    2.08f,  // H-1
    1.35f,  // O-1
    1.80f,  // SE-1
};

species_table<float> Table_d0;
species_table<float> Table_b;
species_table<int> Table_ref;

namespace {

void fail(std::string_view message) {
  err_conf = true;
  err_conf_mess = fortio::fixlen(message, err_conf_mess_len);
}

std::string label10(const atom_module::atom_type& atom) { return fortio::fixlen(atom.lab, 10); }

// The charge of an atom as the integer of its species (nearest, halves away
// from zero); false when it does not fit one signed digit or is not finite.
bool species_charge(float charge, int& q) {
  if (!std::isfinite(charge) || std::fabs(charge) >= 9.5f) return false;
  q = static_cast<int>(std::lround(charge));
  return true;
}

// Upper-case element symbol of an atom, without trailing blanks.
std::string element_of(const atom_module::atom_type& atom) {
  return fortio::trim(string_utilities::u_case(fortio::fixlen(atom.chem_symb, 2)));
}

// "FE" and 3 give "FE+3 "; "O" and -2 give "O-2 " (4 characters).
std::string species_text(const std::string& element, int q) {
  std::string field = fortio::edit("I2", q);
  if (q > 0) field[0] = '+';
  return fortio::fixlen(string_utilities::pack_string(element + field), 4);
}

// Element and charge of a species text: the text before the first "+" (or,
// without one, the first "-"), and the sign with the digit after it.
void split_species(const std::string& species, std::string& element, int& q) {
  int pos = fortio::index(species, "+");
  if (pos == 0) pos = fortio::index(species, "-");
  element.clear();
  q = 0;
  if (pos == 0) {
    element = fortio::trim(species);
    return;
  }
  element = species.substr(0, static_cast<std::size_t>(pos - 1));
  const std::size_t d = static_cast<std::size_t>(pos);
  if (d < species.size() && species[d] >= '0' && species[d] <= '9') q = species[d] - '0';
  if (species[static_cast<std::size_t>(pos - 1)] == '-') q = -q;
}

void sort_texts(std::vector<std::string>& texts) {
  if (texts.size() < 2) return;
  math_gen::sort_strings(math_gen::vec_view<std::string>(texts.data(), static_cast<int>(texts.size())));
}

}  // namespace

void allocate_atoms_conf_list(int n, atoms_conf_list_type& a) {
  a.Natoms = n;
  a.N_Spec = 0;
  a.N_Anions = 0;
  a.N_Cations = 0;
  a.Tol = 20.0f;
  a.Totatoms = 0.0f;
  // An array that is already allocated keeps its atoms beyond n; one that
  // holds fewer than n atoms grows to n so that the defaults below fit.
  if (!a.Atom.allocated()) {
    a.Atom.allocate(n);
  } else if (a.Atom.size() < n) {
    a.Atom.resize(n);
  }
  for (int i = 1; i <= n; ++i) atom_module::init_atom_type(a.Atom(i));
}

void deallocate_atoms_conf_list(atoms_conf_list_type& a) {
  if (a.Atom.allocated()) a.Atom.deallocate();
  a.Natoms = 0;
  a.N_Spec = 0;
  a.N_Anions = 0;
  a.N_Cations = 0;
}

void species_on_list(atoms_conf_list_type& a, std::optional<int> mulg, std::optional<float> tol) {
  if (a.Natoms <= 0) return;
  if (a.Natoms > a.Atom.size()) {
    fail(" The number of atoms exceeds the atoms of the configuration");
    return;
  }
  if (tol) a.Tol = *tol;

  // Occupancies, normalised to the first atom when the general multiplicity
  // is given, and the atoms of the cell.
  const int n = a.Natoms;
  if (mulg) {
    const int m = *mulg;
    const atom_module::atom_type& first = a.Atom(1);
    if (m <= 0) {
      fail(" The general multiplicity must be positive to normalise the occupancies");
      return;
    }
    if (first.occ == 0.0f || first.mult <= 0) {
      fail(" The Atom " + label10(first) + "has zero occupancy or multiplicity: no normalisation");
      return;
    }
    for (int i = 2; i <= n; ++i) {
      if (a.Atom(i).mult <= 0) {
        fail(" The Atom " + label10(a.Atom(i)) + "has zero multiplicity: no normalisation");
        return;
      }
    }
    const float f = static_cast<float>(first.mult) / (first.occ * static_cast<float>(m));
    for (int i = 1; i <= n; ++i) {
      atom_module::atom_type& at = a.Atom(i);
      at.varf[0] = at.occ * static_cast<float>(m) / static_cast<float>(at.mult) * f;
      at.varf[1] = at.occ_std * static_cast<float>(m) / static_cast<float>(at.mult) * f;
    }
  } else {
    for (int i = 1; i <= n; ++i) {
      atom_module::atom_type& at = a.Atom(i);
      at.varf[0] = at.occ;
      at.varf[1] = at.occ_std;
    }
  }
  a.Totatoms = 0.0f;
  for (int i = 1; i <= n; ++i) a.Totatoms += a.Atom(i).varf[0] * static_cast<float>(a.Atom(i).mult);

  // Species, in the order of the atoms.
  std::vector<std::string> cations;
  std::vector<std::string> anions;
  bool full = false;
  for (int i = 1; i <= n && !full; ++i) {
    const atom_module::atom_type& at = a.Atom(i);
    int q = 0;
    if (!species_charge(at.charge, q)) {
      fail(" The Atom " + label10(at) + "has a charge out of the range -9 to +9");
      return;
    }
    if (q == 0) {
      fail(" The Atom " + label10(at) + "has not charge");
      return;
    }
    const std::string text = species_text(element_of(at), q);
    std::vector<std::string>& list = q > 0 ? cations : anions;
    bool known = false;
    for (const auto& s : list) known = known || s == text;
    if (known) continue;
    list.push_back(text);
    if (static_cast<int>(cations.size() + anions.size()) == max_species) {
      full = true;
      // Atoms of any further species are left out; say so when there are any.
      for (int j = i + 1; j <= n; ++j) {
        int qj = 0;
        if (!species_charge(a.Atom(j).charge, qj) || qj == 0) continue;
        const std::string tj = species_text(element_of(a.Atom(j)), qj);
        const std::vector<std::string>& lj = qj > 0 ? cations : anions;
        bool in = false;
        for (const auto& s : lj) in = in || s == tj;
        if (!in) {
          fail(" More than 50 different species: the atoms of the others are left out (first: " +
               fortio::trim(a.Atom(j).lab) + ")");
          break;
        }
      }
    }
  }
  a.N_Cations = static_cast<int>(cations.size());
  a.N_Anions = static_cast<int>(anions.size());
  a.N_Spec = a.N_Cations + a.N_Anions;
  sort_texts(cations);
  sort_texts(anions);

  a.Species.allocate(a.N_Spec);
  a.Radius.allocate(a.N_Spec);
  for (int k = 1; k <= a.N_Cations; ++k) a.Species(k) = cations[static_cast<std::size_t>(k - 1)];
  for (int k = 1; k <= a.N_Anions; ++k)
    a.Species(a.N_Cations + k) = anions[static_cast<std::size_t>(k - 1)];

  // Radii: tabulated ionic radii of the cations (0.5 where none is), the
  // effective radii of the anions of bvs_anions (0.0 for any other anion,
  // which set_table_d0_b rejects).
  for (int k = 1; k <= a.N_Cations; ++k) {
    std::string element;
    int q = 0;
    split_species(a.Species(k), element, q);
    float r = 0.0f;
    scattering_chemical_tables::get_ionic_radius(element, q, r);
    a.Radius(k) = r < 0.01f ? 0.5f : r;
  }
  for (int k = a.N_Cations + 1; k <= a.N_Spec; ++k) {
    a.Radius(k) = 0.0f;
    for (int j = 0; j < bvs_anions_n; ++j) {
      if (bvs_anions[static_cast<std::size_t>(j)] == a.Species(k)) {
        a.Radius(k) = bvs_anion_radii[static_cast<std::size_t>(j)];
        break;
      }
    }
  }

  // Species index of every atom; an atom of no listed species keeps its own.
  std::vector<std::string> elements(static_cast<std::size_t>(a.N_Spec));
  std::vector<int> charges(static_cast<std::size_t>(a.N_Spec));
  for (int k = 1; k <= a.N_Spec; ++k)
    split_species(a.Species(k), elements[static_cast<std::size_t>(k - 1)],
                  charges[static_cast<std::size_t>(k - 1)]);
  for (int i = 1; i <= n; ++i) {
    atom_module::atom_type& at = a.Atom(i);
    int q = 0;
    if (!species_charge(at.charge, q)) continue;
    const std::string element = element_of(at);
    for (int k = 1; k <= a.N_Spec; ++k) {
      if (elements[static_cast<std::size_t>(k - 1)] == element &&
          charges[static_cast<std::size_t>(k - 1)] == q) {
        at.ind[0] = k;
        break;
      }
    }
  }
}

void set_table_d0_b(const atoms_conf_list_type& a) {
  const int n = a.N_Spec;
  if (n <= 0) {
    fail(" The number of different species was zero on Table_d0");
    return;
  }
  if (n > a.Species.size() || a.N_Cations < 0 || a.N_Cations > n) {
    fail(" The species counts do not match the species of the configuration");
    return;
  }
  Table_d0.allocate(n, 0.0f);
  Table_b.allocate(n, 0.37f);
  Table_ref.allocate(n, 0);

  set_bvs_table();
  for (int i = 1; i <= a.N_Cations; ++i) {
    const std::string& cation = a.Species(i);
    int r = 0;
    for (int k = 1; k <= bvs_species_n; ++k) {
      if (BVS_Table(k).Symb == cation) {
        r = k;
        break;
      }
    }
    if (r == 0) {
      fail(" Cation not found on the internal list: " + cation);
      return;
    }
    const bvs_par_type& row = BVS_Table(r);
    for (int j = 1; j <= n - a.N_Cations; ++j) {
      const int c = a.N_Cations + j;
      const std::string& anion = a.Species(c);
      int col = -1;
      for (int k = 0; k < bvs_anions_n; ++k) {
        if (bvs_anions[static_cast<std::size_t>(k)] == anion) {
          col = k;
          break;
        }
      }
      if (col < 0) {
        fail(" Anion not found on the internal list: " + anion);
        return;
      }
      const auto kk = static_cast<std::size_t>(col);
      Table_d0(i, c) = Table_d0(c, i) = row.d0[kk];
      Table_b(i, c) = Table_b(c, i) = row.b_par[kk];
      Table_ref(i, c) = Table_ref(c, i) = row.refnum[kk];
    }
  }
  deallocate_bvs_table();
}

}  // namespace configuration_calculations
