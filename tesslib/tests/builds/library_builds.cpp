// The operations that behave differently in the bond-valence front end's
// build of the library. This source is compiled against both builds: every
// table holds what the standard build gives and what the front end's gives,
// and each executable checks the column of its own build.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "TSLB_chem_scatt.h"
#include "TSLB_form_cif.h"
#include "TSLB_molecules.h"
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "test_fixture.h"

namespace {

#ifdef TSLB_GVALENZO_BUILD
constexpr bool front_end_build = true;
#else
constexpr bool front_end_build = false;
#endif

namespace su = string_utilities;
namespace cs = crystallographic_symmetry;
namespace io = io_formats;
namespace mc = molecular_crystals;

template <class T>
const T& of_build(const T& standard, const T& front_end) {
  return front_end_build ? front_end : standard;
}

constexpr const char* not_a_number = "The variable cannot be computed as a number in GETNUM";
constexpr const char* digit_limits = "Limits of digit variable exceeded in GETNUM";

struct getnum_result {
  std::vector<float> values;
  std::vector<int> integers;
  std::string message;  // empty: no error
};

TEST(LibraryBuilds, GetnumChecksWordsOnlyInTheStandardBuild) {
  struct row {
    const char* line;
    getnum_result standard, front_end;
  };
  const row rows[] = {
      // A "+" after the exponent letter.
      {"1.5E+2 3", {{}, {}, not_a_number}, {{150.0f, 3.0f}, {1, 3}, ""}},
      // A bracket: the earlier word stays counted, the later is never read.
      {"4 1.5(2) 7", {{4.0f}, {4}, not_a_number}, {{4.0f}, {4}, digit_limits}},
      {"2.0A", {{}, {}, not_a_number}, {{}, {}, digit_limits}},
      // Words both builds read alike.
      {"-3.5e-1 12 .25", {{-0.35f, 12.0f, 0.25f}, {-3, 12, 0}, ""}, {{-0.35f, 12.0f, 0.25f}, {-3, 12, 0}, ""}},
      {"7 1-2", {{7.0f}, {7}, digit_limits}, {{7.0f}, {7}, digit_limits}},
      {"   ", {{}, {}, ""}, {{}, {}, ""}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    const getnum_result& want = of_build(r.standard, r.front_end);
    std::array<float, 5> v{};
    std::array<int, 5> iv{};
    int n = -1;
    su::getnum(r.line, v, iv, n);
    EXPECT_EQ(su::err_string, !want.message.empty());
    EXPECT_EQ(fortio::trim(su::err_string_mess), want.message);
    ASSERT_EQ(n, static_cast<int>(want.values.size()));
    for (int i = 0; i < n; ++i) {
      EXPECT_FLOAT_EQ(v[static_cast<std::size_t>(i)], want.values[static_cast<std::size_t>(i)]);
      EXPECT_EQ(iv[static_cast<std::size_t>(i)], want.integers[static_cast<std::size_t>(i)]);
    }
  }
}

// The structure readers' values with standard deviations are decoded as
// getnum decodes a word, in each build.
TEST(LibraryBuilds, ValuesWithDeviationsFollowGetnum) {
  std::array<float, 3> v{}, sigmas{};
  int n = 0;
  su::getnum_std("2E+1 0.25(3)", v, sigmas, n);
  EXPECT_EQ(su::err_string, !front_end_build) << su::err_string_mess;
  if (front_end_build) {
    ASSERT_EQ(n, 2);
    EXPECT_FLOAT_EQ(v[0], 20.0f);
    EXPECT_FLOAT_EQ(v[1], 0.25f);
    EXPECT_FLOAT_EQ(sigmas[1], 0.03f);
  }
}

// The writer's text of a large deviation.
TEST(LibraryBuilds, ValuesWithDeviationsAlike) {
  std::string text;
  su::setnum_std(1234.0f, 150.0f, text);
  EXPECT_EQ(fortio::trim(text), " 1234(150)");
  std::string small;
  su::setnum_std(-0.12345f, 0.0013f, small);
  EXPECT_EQ(small, "-0.1235(13)");
}

TEST(LibraryBuilds, CifChemicalSymbols) {
  struct row {
    const char* loop;  // the header lines of the atom loop
    std::vector<std::string> words;
    std::vector<std::string> standard, front_end;
  };
  const std::string xyz = "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  const row rows[] = {
      {"_atom_site_label\n_atom_site_type_symbol\n",
       {"A1 O2-", "A2 Fe3+", "A3 Se", "A4 O-", "A5 O.", "A6 Fe"},
       {"O ", "Fe", "Se", "O-", "O.", "Fe"},
       {"O ", "Fe", "Se", "O ", "O ", "Fe"}},
      // Without a type-symbol column the label gives the symbol.
      {"_atom_site_label\n", {"C12", "Fe1", "O-a"}, {"C ", "Fe", "O-"}, {"C ", "Fe", "O "}},
  };
  for (const row& r : rows) {
    std::string text = "data_t\nloop_\n" + std::string(r.loop) + xyz;
    for (const std::string& w : r.words) text += w + " 0.1 0.2 0.3\n";
    const std::vector<std::string> lines = test_fixture::text_lines(text);
    int first = 1;
    int n = 0;
    atom_module::atom_list_type atoms;
    io::init_err_form();
    io::read_cif_atom(lines, first, static_cast<int>(lines.size()), n, atoms);
    ASSERT_FALSE(io::err_form) << io::err_form_mess;
    const std::vector<std::string>& want = of_build(r.standard, r.front_end);
    ASSERT_EQ(n, static_cast<int>(want.size()));
    for (int i = 1; i <= n; ++i)
      EXPECT_EQ(atoms.atom(i).chem_symb, want[static_cast<std::size_t>(i - 1)]) << r.words[i - 1];
  }
}

TEST(LibraryBuilds, MagneticOperatorTexts) {
  struct outcome {
    cs::imat3 rot;
    int phase;
    std::string message;
  };
  const cs::imat3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const cs::imat3 mirror{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  struct row {
    std::string text;
    outcome standard, front_end;
  };
  const std::string far_phase = "MSYM u,v,w,+1" + std::string(70, ' ') + ",5";
  const row rows[] = {
      {"MSYM u,v,w,+1", {identity, 1, ""}, {identity, 1, ""}},
      {"msym U,-V,W,+1", {mirror, 1, ""}, {mirror, 1, ""}},
      // Without the prefix the front end's build still skips five characters.
      {"u,v,w,+1", {identity, 1, ""}, {{}, 1, " Blank operator field u,v,w,+1"}},
      // The standard build left-adjusts, the front end's takes the text as it stands.
      {"  msym u,v,w,1", {identity, 1, ""}, {{}, 1, " Invalid character... m in Sym. Op."}},
      {"MSYM U,X,W,+1", {{}, 1, " Invalid character... x in Sym. Op."},
       {{}, 1, " Invalid character... X in Sym. Op."}},
      // Past the 80th character the front end's build reads nothing.
      {far_phase, {identity, 5, ""}, {identity, 1, ""}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const outcome& want = of_build(r.standard, r.front_end);
    cs::imat3 rot{};
    int phase = -7;
    cs::read_msymm(r.text, rot, phase);
    EXPECT_EQ(phase, want.phase);
    EXPECT_EQ(cs::err_symm, !want.message.empty());
    if (want.message.empty()) {
      EXPECT_EQ(rot, want.rot);
    } else {
      EXPECT_EQ(fortio::trim(cs::err_symm_mess), want.message);
    }
  }
}

TEST(LibraryBuilds, WyckoffListingFromTheLastStored) {
  cs::wyckoff_type w;
  fortio::capture_output none;
  cs::write_wyckoff(w, "P 1");
  EXPECT_EQ(none.text(), "");

  // Three positions of 3, 1 and 2 representative coordinates.
  w.num_orbits = 3;
  const std::array<int, 3> sizes{3, 1, 2};
  for (int i = 0; i < 3; ++i) {
    cs::wyckoff_pos_type& p = w.orbits[static_cast<std::size_t>(i)];
    p.multiplicity = 10 + i;
    p.num_positions = sizes[static_cast<std::size_t>(i)];
    for (int k = 0; k < p.num_positions; ++k)
      p.orbit_texts[static_cast<std::size_t>(k)] = fortio::fixlen("p" + std::to_string(i + 1), 40);
  }
  auto sites = [](const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
      if (l.size() > 31 && l[29] == 'p') s += std::string(1, l[14]) + l.substr(29, 2) + " ";
    return s;
  };
  fortio::capture_output out;
  cs::write_wyckoff(w, "P 4 3 2");
  EXPECT_EQ(sites(out.lines()), "cp3 bp2 ap1 ");
#ifndef TSLB_GVALENZO_BUILD
  // Only the standard build orders the positions, by their number of
  // coordinates, before writing them from the last.
  fortio::capture_output sorted;
  cs::write_wyckoff(w, "P 4 3 2", 6, true);
  EXPECT_EQ(sites(sorted.lines()), "cp1 bp3 ap2 ");
#endif
}

TEST(LibraryBuilds, ConnectivityReferences) {
  // Atom 3 is bonded to 1 and 2, nearer to 2; atom 4 is bonded to 3 and 2
  // only, nearest to 3. For atom 4 the nearest second reference (2) and the
  // lowest-numbered one (1) differ.
  mc::molecule_type m;
  mc::init_molecule(m, 4);
  m.Coordinates_Type = 'C';
  const std::array<mc::rvec3, 4> x{{{0, 0, 0}, {1.5f, 0, 0}, {2.0f, 1.2f, 0}, {2.5f, 2.3f, 0.5f}}};
  for (std::size_t i = 0; i < 4; ++i) {
    m.I_coor[i] = x[i];
    fortio::assign_fixed(m.AtName[i], "C" + std::to_string(i + 1));
    fortio::assign_fixed(m.AtSymb[i], "C");
  }
  mc::init_err_molec();
  mc::create_connectivity_cartesian(m);
  ASSERT_FALSE(mc::err_molec) << mc::err_molec_mess;
  EXPECT_EQ(m.Conn[1], (mc::ivec3{1, 0, 0}));
  EXPECT_EQ(m.Conn[2], (mc::ivec3{2, 1, 0}));
  EXPECT_EQ(m.Conn[3], of_build(mc::ivec3{3, 2, 1}, mc::ivec3{3, 1, 2}));

  // The failures are those of both builds.
  mc::molecule_type frac = m;
  frac.Coordinates_Type = 'F';
  mc::create_connectivity_cartesian(frac);
  EXPECT_EQ(fortio::trim(mc::err_molec_mess),
            "Error in Connectivity: the input molecule is not in Cartesian coordinates");
  mc::init_err_molec();
  mc::molecule_type apart = m;
  apart.I_coor[3] = {20, 20, 20};
  mc::create_connectivity_cartesian(apart);
  EXPECT_EQ(fortio::trim(mc::err_molec_mess), "Error in Connectivity: Some Index are zeros");
}

TEST(LibraryBuilds, MoleculesPlacedOnlyByTheStandardBuild) {
  test_fixture::write_file("placed.tsf",
                           "Title one molecule\nCell 10 11 12 90 90 90\nSpgr P 1\nAtom Na1 Na 0.5 0.5 0.5\n"
                           "MOLE 2 pair C\nC1 C 0 0 0\nC2 C 1.2 0 0\n");
  mc::molecular_crystal_type c;
  io::readn_set_xtal_structure_molcr("placed.tsf", c);
  ASSERT_FALSE(io::err_form) << io::err_form_mess;
  ASSERT_EQ(c.N_Mol, 1);
  EXPECT_EQ(c.N_Free, 1);
  EXPECT_EQ(c.Mol(1).Placed, !front_end_build);
}

#ifdef TSLB_GVALENZO_BUILD
namespace sct = scattering_chemical_tables;

mc::molecule_type molecule_of(const std::vector<std::string>& symbols) {
  mc::molecule_type m;
  mc::init_molecule(m, static_cast<int>(symbols.size()));
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    fortio::assign_fixed(m.AtSymb[i], symbols[i]);
    fortio::assign_fixed(m.AtName[i], symbols[i] + std::to_string(i + 1));
  }
  return m;
}

std::vector<std::string> repeated(std::initializer_list<std::pair<const char*, int>> parts) {
  std::vector<std::string> s;
  for (const auto& [sym, n] : parts) s.insert(s.end(), static_cast<std::size_t>(n), sym);
  return s;
}

// Formula weights from python3-periodictable (tools/make_formula_weights.py).
TEST(LibraryBuilds, FormulaOfAMolecule) {
  const test_fixture::keyed_rows ref = test_fixture::load_keyed_rows("gvalenzo/formula_weights.txt");
  struct row {
    std::vector<std::string> symbols;
    const char* formula;
  };
  const row rows[] = {
      {repeated({{"C", 6}, {"O", 6}, {"H", 12}}), "H12C6O6"},
      {{"O", "H", "H"}, "H2O1"},
      {{"Cl1", "Na1"}, "Na1Cl1"},
      {{"D", "O", "D"}, "O1D2"},
      {{"H", "Xx", "O", "H"}, "H2O1"},  // a symbol outside the table is skipped
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.formula);
    sct::remove_chem_info();
    std::string formula(40, '*');
    float weight = -1.0f;
    mc::formula_molecule(molecule_of(r.symbols), formula, &weight);
    EXPECT_EQ(fortio::trim(formula), r.formula);
    EXPECT_EQ(formula.size(), 40u);
    const auto it = ref.find(r.formula);
    ASSERT_NE(it, ref.end());
    // The element table's masses carry four to five significant digits.
    EXPECT_NEAR(weight, it->second[0], 2.0e-4 * it->second[0]);
    EXPECT_FALSE(sct::Chem_Info.allocated());
  }

  // The table is freed even when the caller had built it.
  sct::set_chem_info();
  std::string formula;
  mc::formula_molecule(molecule_of({"O", "H", "H"}), formula);
  EXPECT_EQ(formula, "H2O1");
  EXPECT_FALSE(sct::Chem_Info.allocated());

  // A formula text shorter than the formula keeps its leading characters.
  std::string shorter(5, ' ');
  mc::formula_molecule(molecule_of(repeated({{"C", 6}, {"O", 6}, {"H", 12}})), shorter);
  EXPECT_EQ(shorter, "H12C6");
}

TEST(LibraryBuilds, FormulaFailuresWrittenIntoTheText) {
  struct row {
    std::vector<std::string> symbols;
    const char* text;
  };
  const row rows[] = {{{}, "No atoms in the the molecule"},
                      {{"Xx", "Qq"}, "No atoms in the the molecule were found"}};
  for (const bool loaded : {false, true}) {
    for (const row& r : rows) {
      SCOPED_TRACE(r.text);
      if (loaded)
        sct::set_chem_info();
      else
        sct::remove_chem_info();
      std::string formula(60, 'x');
      float weight = -1.0f;
      mc::formula_molecule(molecule_of(r.symbols), formula, &weight);
      EXPECT_EQ(fortio::trim(formula), r.text);
      EXPECT_EQ(weight, 0.0f);
      // Without atoms the table is not touched; otherwise it is freed.
      EXPECT_EQ(sct::Chem_Info.allocated(), loaded && r.symbols.empty());
    }
  }
  sct::remove_chem_info();
}
#endif

}  // namespace
