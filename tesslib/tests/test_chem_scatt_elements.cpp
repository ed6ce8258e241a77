// Element table Chem_Info: its rows against the published sources and the
// rows users rely on, its life cycle and the lookups built on it.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "TSLB_chem_scatt.h"
#include "test_chem_scatt_fixture.h"

namespace sct = scattering_chemical_tables;

namespace {

// Expected values of one Chem_Info row. The rows are aggregates, so the order of the fields is the
// order of the numbers in telling_rows.
struct element_row {
  int index;
  const char* symb;
  const char* name;
  // Equal to index for the elements, but not for the last three rows: 106 has z = 5, and 107 and
  // 108 have z = 1.
  int z;
  float mass, cov, second, volume;
  // States and ionic radii belong together by position, with zeros in the unused places. Iron
  // holds {2, 3} and {0.76, 0.64}, so the state 3 has the radius 0.64.
  std::array<int, 5> ox;
  std::array<float, 5> ionic;
  float b, inc, abs;
};

// Rows as the library's users know them, every value.
const element_row telling_rows[] = {
    {1, "H ", "Hydrogen", 1, 1.00797f, 0.32f, 1.33f, 14.1f, {-1, 1, 0, 0, 0}, {2.08f, 0, 0, 0, 0},
     -0.3739f, 80.26f, 0.3326f},
    {8, "O ", "Oxygen", 8, 15.9994f, 0.73f, 1.5f, 14.0f, {-2, 6, 0, 0, 0}, {1.4f, 0.09f, 0, 0, 0},
     0.5803f, 0.0f, 0.00019f},
    {26, "FE", "Iron", 26, 55.847f, 1.17f, 2.44f, 7.1f, {2, 3, 0, 0, 0}, {0.76f, 0.64f, 0, 0, 0},
     0.945f, 0.4f, 2.56f},
    {64, "GD", "Gadolinium", 64, 157.25f, 1.61f, 2.89f, 19.9f, {3, 0, 0, 0, 0}, {1.02f, 0, 0, 0, 0},
     0.65f, 0.0f, 49700.0f},
    {104, "KU", "", 104, 261.0f, 0, 0, 0, {4, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, 0, 0},
    {105, "HA", "", 105, 262.0f, 0, 0, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, 0, 0},
    {106, "BS", "Boron-11", 5, 10.81f, 0.82f, 1.93f, 4.6f, {3, 0, 0, 0, 0}, {0.2f, 0, 0, 0, 0},
     0.665f, 1.7f, 767.0f},
    {107, "ZE", "Zero-scatter", 1, 0.0f, 0.82f, 1.93f, 4.6f, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, 0,
     0},
    {108, "D ", "Deuterium", 1, 2.00797f, 0.32f, 1.33f, 14.1f, {-1, 1, 0, 0, 0},
     {2.08f, 0, 0, 0, 0}, 0.6671f, 0.0f, 0.0f},
};

// Table texts have a fixed width and are compared blanks included: "Iron" becomes four letters and
// eight blanks at width 12. A text longer than the width would be cut.
std::string padded(const char* text, std::size_t width) {
  std::string s(text);
  s.resize(width, ' ');
  return s;
}

// The table is one global object that lookups load on demand. Releasing it before and after a test
// makes the checks on allocated() independent of the order in which tests run.
class ChemInfo : public ::testing::Test {
 protected:
  void SetUp() override { sct::remove_chem_info(); }
  void TearDown() override { sct::remove_chem_info(); }
};

TEST_F(ChemInfo, TellingRowsHoldEveryValue) {
  sct::set_chem_info();
  // Fatal, because the rows below are reached by index up to 108.
  ASSERT_EQ(sct::Chem_Info.size(), 108);
  for (const auto& t : telling_rows) {
    SCOPED_TRACE(t.index);
    const auto& e = sct::Chem_Info(t.index);
    EXPECT_EQ(e.symb, t.symb);
    EXPECT_EQ(e.name, padded(t.name, 12));
    EXPECT_EQ(e.z, t.z);
    // Floats are compared exactly on purpose: both sides are meant to come from the same decimal
    // literal, so the smallest change of a table value is noticed.
    EXPECT_EQ(e.atomic_mass, t.mass);
    EXPECT_EQ(e.covalent_radius, t.cov);
    EXPECT_EQ(e.second_radius, t.second);
    EXPECT_EQ(e.atomic_volume, t.volume);
    EXPECT_EQ(e.oxidation_states, t.ox);
    EXPECT_EQ(e.ionic_radii, t.ionic);
    EXPECT_EQ(e.fermi_length, t.b);
    EXPECT_EQ(e.incoherent_cross_section, t.inc);
    EXPECT_EQ(e.absorption_cross_section, t.abs);
  }
  // Boron-11 repeats natural boron but for its scattering length.
  const auto& b = sct::Chem_Info(5);
  const auto& b11 = sct::Chem_Info(106);
  EXPECT_EQ(b.symb, "B ");
  EXPECT_EQ(b.name, padded("Boron", 12));
  EXPECT_EQ(b.atomic_mass, b11.atomic_mass);
  EXPECT_EQ(b.covalent_radius, b11.covalent_radius);
  EXPECT_EQ(b.second_radius, b11.second_radius);
  EXPECT_EQ(b.atomic_volume, b11.atomic_volume);
  EXPECT_EQ(b.oxidation_states, b11.oxidation_states);
  EXPECT_EQ(b.ionic_radii, b11.ionic_radii);
  EXPECT_EQ(b.incoherent_cross_section, b11.incoherent_cross_section);
  EXPECT_EQ(b.absorption_cross_section, b11.absorption_cross_section);
  // Guards against a row copied whole from natural boron, which would satisfy the equalities
  // above.
  EXPECT_NE(b.fermi_length, b11.fermi_length);
}

TEST_F(ChemInfo, KeysNamesAndOrder) {
  // Position i - 1 holds the key of row i: 105 elements in order of atomic number, followed by the
  // three special rows.
  const char* symbols[] = {
      "H",  "HE", "LI", "BE", "B",  "C",  "N",  "O",  "F",  "NE", "NA", "MG", "AL", "SI", "P",
      "S",  "CL", "AR", "K",  "CA", "SC", "TI", "V",  "CR", "MN", "FE", "CO", "NI", "CU", "ZN",
      "GA", "GE", "AS", "SE", "BR", "KR", "RB", "SR", "Y",  "ZR", "NB", "MO", "TC", "RU", "RH",
      "PD", "AG", "CD", "IN", "SN", "SB", "TE", "I",  "XE", "CS", "BA", "LA", "CE", "PR", "ND",
      "PM", "SM", "EU", "GD", "TB", "DY", "HO", "ER", "TM", "YB", "LU", "HF", "TA", "W",  "RE",
      "OS", "IR", "PT", "AU", "HG", "TL", "PB", "BI", "PO", "AT", "RN", "FR", "RA", "AC", "TH",
      "PA", "U",  "NP", "PU", "AM", "CM", "BK", "CF", "ES", "FM", "MD", "NO", "LR", "KU", "HA",
      "BS", "ZE", "D"};
  sct::set_chem_info();
  // The second member returned by insert is false for a symbol met before. Two rows with one key
  // would leave a search by symbol ambiguous.
  std::set<std::string> seen;
  for (int i = 1; i <= 108; ++i) {
    SCOPED_TRACE(i);
    const auto& e = sct::Chem_Info(i);
    EXPECT_EQ(e.symb, padded(symbols[i - 1], 2));
    EXPECT_EQ(e.name.size(), 12u);
    EXPECT_TRUE(seen.insert(e.symb).second);
    // The three rows after the elements reuse atomic numbers, so the rule index = z ends at 105.
    if (i <= 105) {
      EXPECT_EQ(e.z, i);
    }
    // A second radius is larger than the covalent radius wherever both exist.
    if (e.covalent_radius > 0 && e.second_radius > 0) {
      EXPECT_GT(e.second_radius, e.covalent_radius);
    }
  }
  // Names as the library writes them.
  EXPECT_EQ(sct::Chem_Info(13).name, padded("Aluminum", 12));
  EXPECT_EQ(sct::Chem_Info(16).name, padded("Sulfur", 12));
  EXPECT_EQ(sct::Chem_Info(55).name, padded("Cesium", 12));
}

// Every value not pinned above stands for its published source value.
TEST_F(ChemInfo, AgreesWithTheSources) {
  using namespace chem_scatt_fixture;
  const auto rows = read("elements_source.txt");
  ASSERT_EQ(rows.size(), 105u);
  // Elements whose table value has to be zero even where the source file gives a number. Each set
  // belongs to one property, the last one to the three neutron values together.
  const std::set<std::string> no_cov = {"YB", "AT", "RN", "FR", "RA", "AC", "PA", "NP", "PU", "AM",
                                        "CM", "BK", "CF", "ES", "FM", "MD", "NO", "LR", "KU", "HA"};
  const std::set<std::string> no_vol = {"TC", "PM", "AT", "RN", "FR", "AC", "PU", "CM", "BK",
                                        "CF", "ES", "FM", "MD", "NO", "LR", "KU", "HA"};
  const std::set<std::string> no_second = {"ES", "FM", "MD", "NO", "LR", "KU", "HA"};
  const std::set<std::string> no_neutron = {"PO", "AT", "RN", "FR", "AC", "BK", "CF",
                                            "ES", "FM", "MD", "NO", "LR", "KU", "HA"};
  // Rows already compared value by value in TellingRowsHoldEveryValue. Boron is among them through
  // its twin in row 106, but for its scattering length.
  const std::set<int> pinned = {1, 5, 8, 26, 64, 104, 105};
  sct::set_chem_info();
  int compared = 0;
  for (const auto& r : rows) {
    // Nineteen words: z and symbol, four values from mass to volume (2 to 5), five oxidation
    // states (6 to 10), five ionic radii (11 to 15) and three neutron values (16 to 18). The
    // indices below rely on this layout.
    ASSERT_EQ(r.size(), 2u + 4 + 5 + 5 + 3);
    const int z = std::stoi(r[0]);
    const std::string symb = r[1];
    SCOPED_TRACE(symb);
    const auto& e = sct::Chem_Info(z);
    ASSERT_EQ(e.symb, padded(symb.c_str(), 2));
    // A dash in the source, or membership in a zeroed set, demands exactly 0. Otherwise the value
    // may differ by half a unit of the source's last decimal, so "12.011" allows 0.0005. Only
    // these comparisons are counted.
    auto check = [&](float value, const std::string& src, bool zeroed) {
      if (zeroed || src == "-") {
        EXPECT_EQ(value, 0.0f) << src;
      } else {
        EXPECT_TRUE(within(value, std::stod(src), half_unit(src))) << value << " vs " << src;
        ++compared;
      }
    };
    // Boron stays in the comparison despite being pinned, because its own scattering length is not
    // covered by the equality with row 106. The z != 5 conditions below skip the rest of its row.
    const bool whole = pinned.count(z) > 0 && z != 5;
    if (!whole) {
      if (z != 5) check(e.atomic_mass, r[2], false);
      if (z != 5) check(e.covalent_radius, r[3], no_cov.count(symb) > 0);
      if (z != 5) check(e.second_radius, r[4], no_second.count(symb) > 0);
      if (z != 5) check(e.atomic_volume, r[5], no_vol.count(symb) > 0);
      check(e.fermi_length, r[16], no_neutron.count(symb) > 0);
      if (z != 5) check(e.incoherent_cross_section, r[17], no_neutron.count(symb) > 0);
      if (z != 5) check(e.absorption_cross_section, r[18], no_neutron.count(symb) > 0);
      if (z == 5) continue;
      for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(e.oxidation_states[j], std::stoi(r[6 + j]));
        // The classical crystal radii of Na+, K+ and Cl- are kept.
        const bool classical = (z == 11 || z == 19) ? e.oxidation_states[j] == 1
                               : z == 17           ? e.oxidation_states[j] == -1
                                                   : false;
        // The exemption applies to a single state of three elements; their other radii still have
        // to match the source.
        if (!classical) check(e.ionic_radii[j], r[11 + j], false);
      }
    }
  }
  // Keeps the test from passing on a source file made up mostly of dashes, where hardly anything
  // would be compared.
  EXPECT_GT(compared, 800);
}

TEST_F(ChemInfo, ClassicalCrystalRadiiAndMissingData) {
  struct ion { const char* symb; int valence; float radius; };
  for (const ion& c : {ion{"Na", 1, 0.95f}, ion{"K ", 1, 1.33f}, ion{"O ", -2, 1.40f},
                       ion{"Cl", -1, 1.81f}}) {
    // Starts at a value that is no radius, so a lookup that leaves its argument untouched is told
    // apart from one that answers.
    float r = -1;
    sct::get_ionic_radius(c.symb, c.valence, r);
    EXPECT_EQ(r, c.radius) << c.symb;
  }
  sct::set_chem_info();
  // These symbols have a row without a covalent radius. They must give that row's 0, not the 1.4
  // returned for an unknown symbol.
  for (const char* s : {"YB", "AT", "RN", "FR", "RA", "AC", "PA", "NP", "PU", "AM", "CM", "HA"}) {
    float r = -1;
    sct::get_covalent_radius(s, r);
    EXPECT_EQ(r, 0.0f) << s;
  }
  for (int z : {84, 85, 86, 87, 89, 97, 103}) {
    EXPECT_EQ(sct::Chem_Info(z).fermi_length, 0.0f) << z;
    EXPECT_EQ(sct::Chem_Info(z).absorption_cross_section, 0.0f) << z;
  }
  // The actinides and radium that have published values scatter: Sears's
  // lengths of 226Ra, 231Pa, 237Np, 239Pu, 243Am and 244Cm (1e-12 cm).
  struct length { const char* symb; float b, absorption; };
  for (const length& c : {length{"Ra", 1.0f, 12.8f}, length{"Pa", 0.91f, 200.6f}, length{"Np", 1.055f, 175.9f},
                          length{"Pu", 0.77f, 1017.3f}, length{"Am", 0.83f, 75.3f}, length{"Cm", 0.95f, 16.2f}}) {
    float b = 0;
    sct::get_fermi_length(c.symb, b);
    EXPECT_EQ(b, c.b) << c.symb;
    int z = 0;
    std::string sym(2, ' ');
    // The atomic number obtained here serves as a row index in the next line, which works for the
    // elements because their row equals z.
    sct::get_chemsymb(c.symb, sym, &z);
    EXPECT_EQ(sct::Chem_Info(z).absorption_cross_section, c.absorption) << c.symb;
  }
  for (int z : {43, 61, 85, 86, 87, 89, 94, 96}) EXPECT_EQ(sct::Chem_Info(z).atomic_volume, 0.0f);
  for (int z = 99; z <= 105; ++z) EXPECT_EQ(sct::Chem_Info(z).second_radius, 0.0f);
}

TEST_F(ChemInfo, LifeCycle) {
  EXPECT_FALSE(sct::Chem_Info.allocated());
  sct::remove_chem_info();  // nothing to release
  EXPECT_FALSE(sct::Chem_Info.allocated());

  sct::set_chem_info();
  // Keeps the address of a row to show that a second set_chem_info fills the existing storage.
  // After remove_chem_info the pointer must not be used again.
  const sct::chem_info_type* first = &sct::Chem_Info(1);
  sct::Chem_Info(26).atomic_mass = -1;  // a caller's scribble is overwritten
  sct::set_chem_info();
  EXPECT_EQ(sct::Chem_Info.size(), 108);
  EXPECT_EQ(&sct::Chem_Info(1), first);  // filled again in place
  EXPECT_EQ(sct::Chem_Info(26).atomic_mass, 55.847f);

  sct::remove_chem_info();
  EXPECT_FALSE(sct::Chem_Info.allocated());
  float mass = 0;
  sct::get_atomic_mass("Fe", mass);  // a lookup loads the table again
  EXPECT_TRUE(sct::Chem_Info.allocated());
  EXPECT_EQ(mass, 55.847f);
}

// The table is released between the lookups; otherwise the first one would have loaded it for the
// others and their checks would prove nothing.
TEST_F(ChemInfo, EveryLookupLoadsTheTable) {
  float v = 0;
  sct::get_covalent_radius("Fe", v);
  EXPECT_TRUE(sct::Chem_Info.allocated());
  sct::remove_chem_info();
  sct::get_fermi_length("Fe", v);
  EXPECT_TRUE(sct::Chem_Info.allocated());
  sct::remove_chem_info();
  sct::get_ionic_radius("Fe", 2, v);
  EXPECT_TRUE(sct::Chem_Info.allocated());
  sct::remove_chem_info();
  sct::get_atomic_mass("Fe", v);
  EXPECT_TRUE(sct::Chem_Info.allocated());
}

// One key with the answers of three lookups, so that a symbol is seen to be read alike by all of
// them.
struct value_case {
  const char* symbol;
  float mass, covalent, fermi;
};

// Keys: first two characters, upper-cased, a non-letter second character read
// as a blank, matched over both characters.
TEST_F(ChemInfo, ValueLookups) {
  const value_case cases[] = {
      {"Fe", 55.847f, 1.17f, 0.945f},
      {"fe", 55.847f, 1.17f, 0.945f},
      {"FE3+", 55.847f, 1.17f, 0.945f},  // a four-character species name
      {"Fe1", 55.847f, 1.17f, 0.945f},
      {"h ", 1.00797f, 0.32f, -0.3739f},
      {"H", 1.00797f, 0.32f, -0.3739f},  // a one-character text counts as "H "
      {"D ", 2.00797f, 0.32f, 0.6671f},
      {"ZE", 0.0f, 0.82f, 0.0f},  // a match, whose values are zero
      {"O-", 15.9994f, 0.73f, 0.5803f},
      {"XX", 0.0f, 1.4f, 0.0f},  // no entry: the defaults
      {"Yb", 173.04300f, 0.0f, 1.243f},  // an entry without covalent radius gives 0, not 1.4
      {"CL", 35.452f, 0.99f, 0.9577f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    // The start value -9 occurs nowhere in the cases. It shows that an unknown symbol overwrites
    // the argument: "XX" turns the three into 0, 1.4 and 0.
    float mass = -9, cov = -9, b = -9;
    sct::get_atomic_mass(c.symbol, mass);
    sct::get_covalent_radius(c.symbol, cov);
    sct::get_fermi_length(c.symbol, b);
    EXPECT_FLOAT_EQ(mass, c.mass);
    EXPECT_FLOAT_EQ(cov, c.covalent);
    EXPECT_FLOAT_EQ(b, c.fermi);
  }
}

// get_atomic_mass reads its key like the other lookups, so an atom label
// finds its element: "C1" is carbon and never chlorine, "F1" is fluorine.
TEST_F(ChemInfo, AtomicMassOfAtomLabels) {
  float mass = 0, cov = 0;
  sct::get_atomic_mass("C1", mass);
  EXPECT_FLOAT_EQ(mass, 12.011f);
  sct::get_atomic_mass("F1", mass);
  sct::get_covalent_radius("F1", cov);
  EXPECT_FLOAT_EQ(mass, 18.998f);
  EXPECT_EQ(cov, 0.72f);
  sct::get_atomic_mass("O2-", mass);
  EXPECT_EQ(mass, 15.9994f);
  sct::get_atomic_mass("Cl1", mass);
  EXPECT_FLOAT_EQ(mass, 35.452f);
  sct::get_atomic_mass("1C", mass);  // the first character is taken as it stands
  EXPECT_EQ(mass, 0.0f);
}

// The valence is looked for among the row's states, and the radius at the same position is
// returned. For iron, 3 is found in second place and gives 0.64; 0 is first met in the third
// place, whose radius is 0 as well.
TEST_F(ChemInfo, IonicRadius) {
  struct ionic_case { const char* symbol; int valence; float radius; };
  const ionic_case cases[] = {
      {"O ", -2, 1.4f}, {"O ", 6, 0.09f}, {"O ", 2, 0.0f},  // not among its states
      {"Fe3+", 3, 0.64f}, {"fe", 2, 0.76f},
      {"Fe", 0, 0.0f},   // meets the first empty place
      {"H ", 1, 0.0f},   // a state without tabulated radius
      {"XX", 3, 0.0f},   // no entry
      {"Gd", 3, 1.02f},
  };
  for (const auto& c : cases) {
    float r = -9;
    sct::get_ionic_radius(c.symbol, c.valence, r);
    EXPECT_EQ(r, c.radius) << c.symbol << " " << c.valence;
  }
}

TEST_F(ChemInfo, ChemicalSymbolOfLabels) {
  struct symb_case { const char* label; const char* symbol; };
  // Leading blanks are skipped, the first character is upper-cased and the second lower-cased. A
  // digit, sign or point in second place turns into a blank, but an underscore is kept: "O_1"
  // gives "O_", while "O2-" gives "O ".
  const symb_case cases[] = {
      {"  fe12", "Fe"}, {"O2-", "O "}, {"Cl", "Cl"}, {"1Fe", "1f"}, {"Fe1", "Fe"},
      {"Cu+2", "Cu"},   {"O_1", "O_"}, {"C", "C "},  {"c.3", "C "}, {"", "  "},
  };
  for (const auto& c : cases) {
    std::string symbol;  // no declared length: receives the two characters
    sct::get_chemsymb(c.label, symbol);
    EXPECT_EQ(symbol, c.symbol) << c.label;
  }
  // Without the atomic number no table is touched.
  EXPECT_FALSE(sct::Chem_Info.allocated());

  // A string that already has a length keeps it, like a fixed-length text: four characters are
  // filled with blanks and one receives just the first letter.
  std::string wide(4, 'x'), narrow(1, 'x');
  sct::get_chemsymb("Fe1", wide);
  sct::get_chemsymb("Fe1", narrow);
  EXPECT_EQ(wide, "Fe  ");
  EXPECT_EQ(narrow, "F");
}

TEST_F(ChemInfo, ChemicalSymbolWithAtomicNumber) {
  std::string symbol;
  // With no match the number is left as it was, so a caller has to preset it to recognise an
  // unknown symbol.
  int z = -7;
  sct::get_chemsymb("Xx", symbol, &z);  // loads the table, finds nothing
  EXPECT_TRUE(sct::Chem_Info.allocated());
  EXPECT_EQ(z, -7);
  sct::get_chemsymb("Zn1", symbol, &z);
  EXPECT_EQ(symbol, "Zn");
  EXPECT_EQ(z, 30);
  // Deuterium answers with the z of its row, which is 1, and not with its row number 108. The
  // number returned is therefore no row index for the special rows.
  sct::get_chemsymb("  d", symbol, &z);
  EXPECT_EQ(z, 1);
  sct::get_chemsymb("o2-", symbol, &z);
  EXPECT_EQ(z, 8);
}

}  // namespace
