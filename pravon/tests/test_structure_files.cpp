// The structure files of phase 1 for outside programs: the SHELX
// instruction file (golden, and its cctbx reading as a fixture), its
// lattice codes, scattering-factor counts and occupancy normalisation, and
// the Fourier program's template (golden and its keyword grammar).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "fcal2.h"
#include "fortio.h"
#include "output_files_support.h"
#include "pnutil.h"
#include "refinement_support.h"

namespace {

using namespace refinement_test;
namespace pp = pravon_params;

using output_files_test::compare_golden;
using output_files_test::file_lines;

void species(int p, int e, const std::string& name) {
  rs.pattern[p].species[e].species_name = fortio::fixlen(name, 4);
  rs.pattern[p].n_species = std::max(rs.pattern[p].n_species, e);
}

// A monoclinic C 2/m phase: Ba on a 2-fold site, two O sharing a scattering
// entry (one anisotropic), Ti in a general position.
void monoclinic_phase() {
  fresh_run(1, 1);
  pravon_inout::job_code = "bato";
  rs.title = fortio::fixlen("COMMBaTiO test structure", 80);
  rs.pattern[1].lambda1 = 1.54056f;
  set_phase(1, "C 2/m", {10.0f, 5.5f, 7.25f, 90.0f, 104.5f, 90.0f});
  rs.phase[1].spgr_symbol = fortio::fixlen("C 2/m", 20);
  species(1, 1, "BA");
  species(1, 2, "TI");
  species(1, 3, "O");
  // Occupancies as the program refines them: site multiplicity / general
  // multiplicity (4 of 8 for Ba on 4i; the rest general).
  const int ba = add_atom(1, "Ba1", "BA", {0.25f, 0.0f, 0.30f}, 0.5f, 0.5f);
  const int o1 = add_atom(1, "O1", "O", {0.10f, 0.20f, 0.35f}, 0.8f, 1.0f);
  const int ti = add_atom(1, "Ti1", "TI", {0.40f, 0.25f, 0.10f}, 0.4f, 0.99995f);
  const int o2 = add_atom(1, "O2", "O", {0.30f, 0.30f, 0.15f}, 0.0f, 1.0f, 2);
  set_betas(o2, {0.004f, 0.012f, 0.006f, 0.0005f, 0.001f, -0.0008f});
  rs.atom[ba].ff_entry[1] = 1;
  rs.atom[o1].ff_entry[1] = 3;
  rs.atom[ti].ff_entry[1] = 2;
  rs.atom[o2].ff_entry[1] = 3;
}

class StructureFiles : public pravon_test::scratch_test {};

TEST_F(StructureFiles, ShelxInstructionFile) {
  monoclinic_phase();
  pravon_util::shelxf(1);
  const std::vector<std::string> ins = file_lines("bato.ins");
  compare_golden("structure_files/bato.ins", ins);
  // What cctbx's iotbx.shelx reads from the golden file (tools/
  // make_structure_files_reference.py) is the state written.
  const test_fixture::keyed_rows ref = test_fixture::load_keyed_rows("structure_files/bato_cctbx.txt");
  ASSERT_EQ(ref.count("cell"), 1u);
  const auto& cell = ref.find("cell")->second;
  const auto& pc = rs.phase[1].phase_cell;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(cell[static_cast<std::size_t>(i)], pc.cell[static_cast<std::size_t>(i)], 1e-4);
    EXPECT_NEAR(cell[static_cast<std::size_t>(i + 3)], pc.ang[static_cast<std::size_t>(i)], 1e-4);
  }
  EXPECT_EQ(ref.find("latt")->second[0], 7.0);
  // The group rebuilt by cctbx from LATT and SYMM has the group's order.
  EXPECT_EQ(ref.find("order")->second[0], rs.phase[1].phase_spacegroup.multiplicity);
  // UNIT in order of first use: 4 Ba (a 4-fold site), 16 O, and 7 Ti (7.9996
  // truncated).
  const auto& unit = ref.find("unit")->second;
  ASSERT_EQ(unit.size(), 3u);
  EXPECT_EQ(unit[0], 4.0);
  EXPECT_EQ(unit[1], 16.0);
  EXPECT_EQ(unit[2], 7.0);
  auto [ab, ae] = ref.equal_range("atom");
  const int z[] = {56, 8, 22, 8};  // Ba, O, Ti, O: the SFAC position of each atom
  int j = 0;
  for (auto it = ab; it != ae; ++it, ++j) {
    const pp::atom_state& a = rs.atom[j + 1];
    const crystal_types::rvec3 x{a.atom_param[1].value, a.atom_param[2].value, a.atom_param[3].value};
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(it->second[static_cast<std::size_t>(c)], x[static_cast<std::size_t>(c)], 1e-5);
    // Atom 1 has chemical occupancy 1, so the refined values are the
    // chemical ones times m/G.
    const double m = crystallographic_symmetry::get_multip_pos(x, rs.phase[1].phase_spacegroup);
    EXPECT_NEAR(it->second[3], a.atom_param[5].value * 8.0 / m, 1e-5) << "atom " << j + 1;
    EXPECT_EQ(it->second[4], z[j]) << "atom " << j + 1;
    EXPECT_EQ(it->second[5], a.N_t == 2 ? 1.0 : 0.0) << "atom " << j + 1;
  }
  EXPECT_EQ(j, 4);
}

TEST_F(StructureFiles, LatticeCodesAndSymmetryLines) {
  struct {
    const char* symbol;
    int latt;
    int symm;
  } cases[] = {{"C 2/m", 7, 1}, {"C c", -7, 1}, {"P 1", -1, 0}, {"I a -3", 2, 11}, {"F d d 2", -4, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    fresh_run(1, 1);
    pravon_inout::job_code = "latt";
    rs.title = fortio::fixlen("plain title", 80);
    set_phase(1, c.symbol, {10.0f, 11.0f, 12.0f, 90.0f, 90.0f, 90.0f});
    rs.phase[1].spgr_symbol = fortio::fixlen(c.symbol, 20);
    pravon_util::shelxf(1);
    const std::vector<std::string> ins = file_lines("latt.ins");
    ASSERT_GE(ins.size(), 5u);
    EXPECT_EQ(ins[0], "TITL " + fortio::fixlen("plain title", 80));
    EXPECT_EQ(ins[3], fortio::write_str("(a,i3)", "LATT ", c.latt));
    int symm = 0;
    for (const std::string& l : ins) symm += l.rfind("SYMM ", 0) == 0;
    EXPECT_EQ(symm, c.symm);
  }
}

// An atom 1 without occupancy cannot normalise the others: they are written
// as refined, with one warning.
TEST_F(StructureFiles, ZeroOccupancyOfAtomOne) {
  monoclinic_phase();
  rs.atom[1].atom_param[5].value = 0.0f;
  fortio::capture_output console;
  pravon_util::shelxf(1);
  const std::vector<std::string> ins = file_lines("bato.ins");
  int warnings = 0;
  for (const std::string& l : console.lines()) warnings += l.find("zero occupancy") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  for (const std::string& l : ins) {
    if (l.rfind("Ba1", 0) == 0) {
      EXPECT_EQ(l.substr(44, 12), "    10.00000");
    } else if (l.rfind("O1 ", 0) == 0) {
      EXPECT_EQ(l.substr(44, 12), "    11.00000");
    }
  }
}

// Keywords of the Fourier program's control file.
bool fourier_keyword(const std::string& line) {
  static const std::set<std::string> keys = {"titl", "cell", "f000", "spgr", "atom", "four", "tran",
                                             "refl", "grid", "form", "file", "scan", "list", "end "};
  std::string t = fortio::trim(fortio::adjustl(line));
  if (t.empty() || t[0] == '!') return true;
  std::string key = fortio::fixlen(t.substr(0, t.find(' ')), 4);
  for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return keys.count(key) == 1;
}

TEST_F(StructureFiles, FourierTemplate) {
  struct {
    int fou, jbt;
    bool atoms;
    const char* golden;
  } cases[] = {{4, 0, true, "structure_files/bato_fou4.inp"},
               {3, 2, false, "structure_files/bato_fou3_matching.inp"},
               {5, 0, true, "structure_files/bato_fou5.inp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    monoclinic_phase();
    if (!c.atoms) rs.phase[1].Nat = 0;
    rs.phase[1].Jbt = c.jbt;
    rs.pattern[1].Fou = c.fou;
    pravon_util::fourier_template(1);
    const std::vector<std::string> inp = file_lines("bato.inp");
    compare_golden(c.golden, inp);
    for (const std::string& l : inp) EXPECT_TRUE(fourier_keyword(l)) << l;
  }
}

// The drawing files: the Schakal layout of a centrosymmetric F phase (the
// inversion line, then the three F lines) and the STRUPLO layout with its
// label split, both golden; a P 1 phase has no DUPL line; phase 12's name.
TEST_F(StructureFiles, DrawingFiles) {
  struct {
    int jvi;
    const char* symbol;
    const char* golden;
  } cases[] = {{1, "F m -3 m", "structure_files/draw_schakal.sch"}, {2, "F m -3 m", "structure_files/draw_struplo.sch"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    fresh_run(1, 1);
    pravon_inout::job_code = "draw";
    set_phase(1, c.symbol, {4.05f, 4.05f, 4.05f, 90.0f, 90.0f, 90.0f});
    rs.phase[1].spgr_symbol = fortio::fixlen(c.symbol, 20);
    rs.phase[1].phase_name = fortio::fixlen("Drawn phase", 164);
    rs.phase[1].Jvi = c.jvi;
    add_atom(1, "O1", "O", {0.5f, 0.5f, 0.5f}, 0.5f, 1.0f);
    add_atom(1, "Fe12", "FE", {0.0f, 0.0f, 0.0f}, 0.5f, 1.0f);
    add_atom(1, "Cu", "CU", {0.25f, 0.25f, 0.25f}, 0.5f, 1.0f);
    viewdis(1);
    compare_golden(c.golden, file_lines("draw1.sch"));
  }
  fresh_run(1, 12);
  pravon_inout::job_code = "draw";
  set_phase(12, "P 1", {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f});
  rs.phase[12].spgr_symbol = fortio::fixlen("P 1", 20);
  rs.phase[12].Jvi = 1;
  viewdis(12);
  const std::vector<std::string> sch = file_lines("draw12.sch");
  ASSERT_FALSE(sch.empty());
  for (const std::string& l : sch) EXPECT_NE(l.rfind("DUPL", 0), 0u) << l;
}

}  // namespace
