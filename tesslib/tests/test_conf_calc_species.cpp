// Bond-valence configurations: species, radii, occupancies, parameter tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TSLB_conf_calc.h"
#include "fortio_text.h"

namespace cc = configuration_calculations;

namespace {

// Builds small configurations in memory and checks how species_on_list turns atoms into a sorted
// species list, and how set_table_d0_b then fills pair tables indexed by that list. make_conf
// converts atom_in rows into a 1-based, fixed-width atom list, while species and indices read the
// outcome back as plain vectors. species_on_list has to run before set_table_d0_b, which reports
// an error when the species count is zero. Errors come back through the shared err_conf and
// err_conf_mess, so the fixture clears them before a test and loops over failing cases clear them
// again.
struct atom_in {
  const char* label;
  const char* symbol;
  float charge;
  float occ = 1.0f;
  int mult = 1;
  float occ_std = 0.0f;
};

cc::atoms_conf_list_type make_conf(const std::vector<atom_in>& atoms) {
  cc::atoms_conf_list_type a;
  cc::allocate_atoms_conf_list(static_cast<int>(atoms.size()), a);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    auto& at = a.Atom(static_cast<int>(i + 1));
    // Labels are blank-padded to 10 characters, and that padding reappears inside the error texts
    // expected further down.
    at.lab = fortio::fixlen(atoms[i].label, 10);
    at.chem_symb = fortio::fixlen(atoms[i].symbol, 2);
    at.charge = atoms[i].charge;
    at.occ = atoms[i].occ;
    at.occ_std = atoms[i].occ_std;
    at.mult = atoms[i].mult;
  }
  return a;
}

std::vector<std::string> species(const cc::atoms_conf_list_type& a) {
  std::vector<std::string> s;
  for (int k = 1; k <= a.N_Spec; ++k) s.push_back(a.Species(k));
  return s;
}

// Gives, in atom order, the position of an atom's species in the species list, as held in ind[0];
// atoms of the same species share one value.
std::vector<int> indices(const cc::atoms_conf_list_type& a) {
  std::vector<int> s;
  for (int i = 1; i <= a.Natoms; ++i) s.push_back(a.Atom(i).ind[0]);
  return s;
}

// Messages are held padded to 150 characters, so an expected text needs the same trailing blanks
// to compare equal.
std::string mess150(const std::string& m) { return fortio::fixlen(m, 150); }

class conf_calc : public ::testing::Test {
 protected:
  void SetUp() override { cc::init_err_conf(); }
};

TEST_F(conf_calc, allocation_defaults_and_a_larger_count_on_a_live_list) {
  cc::atoms_conf_list_type a;
  cc::allocate_atoms_conf_list(2, a);
  EXPECT_EQ(a.Natoms, 2);
  EXPECT_EQ(a.Tol, 20.0f);
  EXPECT_EQ(a.Atom.size(), 2);
  a.Atom(1).lab = "Fe1       ";
  a.Tol = 3.0f;
  // A stale species count, planted so that the check after the next allocation can see it return
  // to 0.
  a.N_Spec = 4;
  // A larger count on a list that still holds atoms: the array grows to it
  // and every atom gets its defaults.
  cc::allocate_atoms_conf_list(5, a);
  EXPECT_EQ(a.Natoms, 5);
  ASSERT_EQ(a.Atom.size(), 5);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(a.Atom(i).lab, std::string(10, ' '));
    EXPECT_EQ(a.Atom(i).mult, 1);
  }
  EXPECT_EQ(a.Tol, 20.0f);
  EXPECT_EQ(a.N_Spec, 0);
  // A smaller count keeps the array and the atoms past it.
  a.Atom(4).lab = "O4        ";
  cc::allocate_atoms_conf_list(2, a);
  EXPECT_EQ(a.Atom.size(), 5);
  EXPECT_EQ(a.Atom(4).lab, "O4        ");

  cc::deallocate_atoms_conf_list(a);
  EXPECT_FALSE(a.Atom.allocated());
  EXPECT_EQ(a.Natoms, 0);
  cc::deallocate_atoms_conf_list(a);  // nothing left to release
}

TEST_F(conf_calc, empty_configuration_is_left_alone) {
  cc::atoms_conf_list_type a;
  cc::allocate_atoms_conf_list(0, a);
  cc::species_on_list(a, 8, 5.0f);
  // The tolerance of 5 passed in is not stored when there are no atoms; the default of 20 from the
  // allocation stays.
  EXPECT_EQ(a.Tol, 20.0f);
  EXPECT_EQ(a.N_Spec, 0);
  EXPECT_EQ(a.Totatoms, 0.0f);
  EXPECT_FALSE(cc::err_conf);
}

TEST_F(conf_calc, species_sorted_cations_first_with_radii_and_indices) {
  auto a = make_conf({{"Fe1", "Fe", 3}, {"O1", "O", -2}, {"Fe2", "Fe", 2}, {"O2", "O", -2}});
  cc::species_on_list(a, std::nullopt, 25.0f);
  ASSERT_FALSE(cc::err_conf) << cc::err_conf_mess;
  EXPECT_EQ(species(a), (std::vector<std::string>{"FE+2", "FE+3", "O-2 "}));
  EXPECT_EQ(a.N_Cations, 2);
  EXPECT_EQ(a.N_Anions, 1);
  // Fe1 is FE+3, second in the list, and Fe2 is FE+2, first; both oxygens map to the single entry
  // 3.
  EXPECT_EQ(indices(a), (std::vector<int>{2, 3, 1, 3}));
  EXPECT_EQ(a.Tol, 25.0f);
  EXPECT_EQ(a.Radius(1), 0.76f);  // tabulated ionic radius of Fe2+
  EXPECT_EQ(a.Radius(2), 0.64f);
  EXPECT_EQ(a.Radius(3), 1.40f);
  EXPECT_EQ(a.Totatoms, 4.0f);
}

TEST_F(conf_calc, sorting_by_character_codes_and_charge_rounding) {
  // The charge is rounded to the nearest integer to name the species, so Fe1 with 2.6 becomes
  // FE+3, apart from Fe9 as FE+5.
  auto a = make_conf({{"Ca1", "Ca", 2}, {"C1", "C", 4}, {"O2", "O", -2}, {"O1", "O", -1},
                      {"Se1", "Se", -1}, {"Fe1", "Fe", 2.6f}, {"Fe9", "Fe", 5}});
  cc::species_on_list(a);
  ASSERT_FALSE(cc::err_conf) << cc::err_conf_mess;
  // The character '+' has a lower code than the letters, so C+4 precedes CA+2. Anions are sorted
  // among themselves after the cations, which is why O-1 follows FE+5.
  EXPECT_EQ(species(a), (std::vector<std::string>{"C+4 ", "CA+2", "FE+3", "FE+5", "O-1 ",
                                                  "O-2 ", "SE-1"}));
  EXPECT_EQ(indices(a), (std::vector<int>{2, 1, 6, 5, 7, 3, 4}));
  EXPECT_EQ(a.Radius(4), 0.5f);   // no tabulated radius for Fe5+
  EXPECT_EQ(a.Radius(5), 1.35f);  // O-1
  EXPECT_EQ(a.Radius(7), 1.80f);  // SE-1
}

TEST_F(conf_calc, occupancies_normalised_by_the_first_atom) {
  // The normalised occupancy is occ / mult relative to the same ratio of atom 1. For Fe1 that
  // ratio is 0.5 / 4 = 0.125, giving 1; for O1 it is 0.25 / 8, giving 0.25. The uncertainties
  // scale alike: 0.01 / 4 / 0.125 and 0.02 / 8 / 0.125 are both 0.02.
  auto a = make_conf({{"Fe1", "Fe", 3, 0.5f, 4, 0.01f}, {"O1", "O", -2, 0.25f, 8, 0.02f}});
  cc::species_on_list(a, 8);
  ASSERT_FALSE(cc::err_conf);
  EXPECT_EQ(a.Atom(1).varf[0], 1.0f);
  EXPECT_FLOAT_EQ(a.Atom(1).varf[1], 0.02f);
  EXPECT_FLOAT_EQ(a.Atom(2).varf[0], 0.25f);
  EXPECT_FLOAT_EQ(a.Atom(2).varf[1], 0.02f);
  // The total adds multiplicity times normalised occupancy: 4 * 1 + 8 * 0.25 = 6.
  EXPECT_FLOAT_EQ(a.Totatoms, 4.0f + 2.0f);
  // Without the multiplicity the occupancies are taken as they are.
  auto b = make_conf({{"Fe1", "Fe", 3, 0.5f, 4, 0.01f}, {"O1", "O", -2, 0.25f, 8}});
  cc::species_on_list(b);
  EXPECT_EQ(b.Atom(1).varf[0], 0.5f);
  EXPECT_EQ(b.Atom(1).varf[1], 0.01f);
  // Here the raw occupancies are weighted: 4 * 0.5 + 8 * 0.25 = 4.
  EXPECT_FLOAT_EQ(b.Totatoms, 2.0f + 2.0f);
}

TEST_F(conf_calc, failures_of_species_on_list) {
  struct c {
    std::vector<atom_in> atoms;
    // An absent multiplicity skips the normalisation, whereas a present 0 is an error, so the two
    // must stay distinguishable.
    std::optional<int> mulg;
    const char* message;
  };
  // A charge of 0.4 rounds to 0 and counts as no charge. NaN has to be caught by the same range
  // check as 12.
  const std::vector<c> cases = {
      {{{"Fe1", "Fe", 3}, {"Xx1", "O", 0.4f}}, std::nullopt,
       " The Atom Xx1       has not charge"},
      {{{"U1", "U", 12}}, std::nullopt, " The Atom U1        has a charge out of the range -9 to +9"},
      {{{"U1", "U", std::nanf("")}}, std::nullopt,
       " The Atom U1        has a charge out of the range -9 to +9"},
      // Zero occupancy or multiplicity would divide by zero in the normalisation.
      {{{"Va1", "Fe", 3, 0.0f, 4}, {"O1", "O", -2}}, 8,
       " The Atom Va1       has zero occupancy or multiplicity: no normalisation"},
      {{{"Fe1", "Fe", 3, 1.0f, 4}, {"O1", "O", -2, 1.0f, 0}}, 8,
       " The Atom O1        has zero multiplicity: no normalisation"},
      {{{"Fe1", "Fe", 3}}, 0, " The general multiplicity must be positive to normalise the occupancies"},
  };
  for (const auto& k : cases) {
    cc::init_err_conf();
    auto a = make_conf(k.atoms);
    cc::species_on_list(a, k.mulg, 10.0f);
    EXPECT_TRUE(cc::err_conf) << k.message;
    EXPECT_EQ(cc::err_conf_mess, mess150(k.message));
    EXPECT_EQ(a.N_Spec, 0) << k.message;
    // A list that has atoms but fails keeps the tolerance passed in, unlike the empty list.
    EXPECT_EQ(a.Tol, 10.0f);
    // A division by a zero occupancy or multiplicity would show up here as an infinity or NaN,
    // even though the error was reported.
    for (int i = 1; i <= a.Natoms; ++i) EXPECT_TRUE(std::isfinite(a.Atom(i).varf[0]));
  }
}

TEST_F(conf_calc, species_beyond_fifty_are_reported_and_left_out) {
  // 51 distinct cation species and one anion: the anion, met last, is the
  // 52nd; the 50 first are listed.
  const char* elements[] = {"Li", "Na", "K",  "Rb", "Cs", "Be", "Mg", "Ca", "Sr", "Ba", "Sc",
                            "Y",  "La", "Ti", "Zr", "Hf", "V",  "Nb", "Ta", "Cr", "Mo", "W",
                            "Mn", "Tc", "Re", "Fe", "Ru", "Os", "Co", "Rh", "Ir", "Ni", "Pd",
                            "Pt", "Cu", "Ag", "Au", "Zn", "Cd", "Hg", "B",  "Al", "Ga", "In",
                            "Tl", "Si", "Ge", "Sn", "Pb", "Bi", "Sb"};
  std::vector<atom_in> atoms;
  for (const char* e : elements) atoms.push_back({e, e, 3});
  atoms.push_back({"O1", "O", -2});
  auto a = make_conf(atoms);
  // 77 is a marker outside the valid range 1 to 50: an atom still holding it afterwards was not
  // assigned a species.
  for (int i = 1; i <= a.Natoms; ++i) a.Atom(i).ind[0] = 77;
  cc::species_on_list(a);
  EXPECT_TRUE(cc::err_conf);
  EXPECT_EQ(cc::err_conf_mess,
            mess150(" More than 50 different species: the atoms of the others are left out (first: Sb)"));
  // This error is partial: the first 50 species stay listed, where the failures tested above leave
  // N_Spec at 0.
  EXPECT_EQ(a.N_Spec, 50);
  EXPECT_EQ(a.N_Anions, 0);
  EXPECT_EQ(a.Atom(51).ind[0], 77);  // Sb: no species of its own
  EXPECT_EQ(a.Atom(52).ind[0], 77);  // O
  for (int i = 1; i <= 50; ++i) {
    EXPECT_GE(a.Atom(i).ind[0], 1);
    EXPECT_LE(a.Atom(i).ind[0], 50);
  }
}

TEST_F(conf_calc, parameter_tables_from_the_bvs_table) {
  // The atoms are given out of species order on purpose of the lookup: the tables are indexed by
  // the sorted list, so Fe1, the first atom, is row 3.
  auto a = make_conf({{"Fe1", "Fe", 3}, {"Ag1", "Ag", 2}, {"Cf1", "Cf", 3}, {"O1", "O", -2},
                      {"N1", "N", -3}, {"Br1", "Br", -1}, {"Se1", "Se", -1}});
  cc::species_on_list(a);
  ASSERT_FALSE(cc::err_conf);
  ASSERT_EQ(species(a), (std::vector<std::string>{"AG+2", "CF+3", "FE+3", "BR-1", "N-3 ",
                                                  "O-2 ", "SE-1"}));
  cc::set_table_d0_b(a);
  ASSERT_FALSE(cc::err_conf) << cc::err_conf_mess;
  // The internal parameter list is released after a successful fill; only the pair tables remain.
  EXPECT_FALSE(cc::BVS_Table.allocated());
  ASSERT_EQ(cc::Table_d0.size(), 7);
  struct v {
    int i, j;
    float d0, b;
    int ref;
  };
  // An absent pair is recognisable by d0 = 0 and reference 0, while its b still holds 0.37. Pairs
  // of like sign and the diagonal get the same values.
  const v expect[] = {
      {3, 6, 1.759f, 0.37f, 1},  // FE+3 O-2
      {3, 5, 1.815f, 0.37f, 10}, // FE+3 N-3
      {1, 6, 0.0f, 0.37f, 0},    // AG+2 O-2: absent
      {2, 4, 2.55f, 0.40f, 16},  // CF+3 BR-1 from the first CF+3 row
      {3, 7, 0.0f, 0.37f, 0},    // FE+3 SE-1: column 14, absent
      {1, 2, 0.0f, 0.37f, 0},    // two cations
      {6, 6, 0.0f, 0.37f, 0},    // diagonal
  };
  for (const auto& e : expect) {
    // Both index orders are checked because the tables are symmetric: a caller may give the cation
    // or the anion first.
    for (const auto& [i, j] : {std::pair{e.i, e.j}, std::pair{e.j, e.i}}) {
      EXPECT_EQ(cc::Table_d0(i, j), e.d0) << i << ',' << j;
      EXPECT_EQ(cc::Table_b(i, j), e.b) << i << ',' << j;
      EXPECT_EQ(cc::Table_ref(i, j), e.ref) << i << ',' << j;
    }
  }
}

TEST_F(conf_calc, failures_of_set_table_d0_b) {
  struct c {
    std::vector<atom_in> atoms;
    const char* message;
  };
  // The lower-case fe is still matched as a cation, so the second case gets past the cation lookup
  // and fails on C-4.
  const std::vector<c> cases = {
      {{{"Fe1", "Fe", 5}, {"O1", "O", -2}}, " Cation not found on the internal list: FE+5"},
      {{{"fe1", "fe", 3}, {"C1", "C", -4}}, " Anion not found on the internal list: C-4"},
  };
  for (const auto& k : cases) {
    cc::init_err_conf();
    auto a = make_conf(k.atoms);
    cc::species_on_list(a);
    ASSERT_FALSE(cc::err_conf);
    cc::set_table_d0_b(a);
    EXPECT_TRUE(cc::err_conf);
    EXPECT_EQ(cc::err_conf_mess, mess150(k.message));
    EXPECT_TRUE(cc::BVS_Table.allocated());  // left for the next call to refill
  }
  cc::init_err_conf();
  cc::atoms_conf_list_type none;
  cc::allocate_atoms_conf_list(0, none);
  cc::set_table_d0_b(none);
  EXPECT_EQ(cc::err_conf_mess, mess150(" The number of different species was zero on Table_d0"));
  // The failing calls left the internal list allocated, and it is shared state that would
  // otherwise outlive this test.
  cc::deallocate_bvs_table();
}

}  // namespace
