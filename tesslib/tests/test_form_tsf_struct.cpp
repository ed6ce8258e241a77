// io_formats: the structure reader of keyword structure files, on a
// hand-written file of three published structures (expected records from
// cctbx), on lines in the atom writer's layout, and on phase blocks.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "test_fixture.h"

namespace {

using io_formats::err_form;
using io_formats::err_form_mess;

std::string mess() { return fortio::trim(err_form_mess); }

std::vector<std::string> load(const std::string& relpath) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/" + relpath);
  // EXPECT is used because ASSERT cannot stand in a function that returns a value. With no such
  // file the result is an empty list, and the checks of the caller fail in turn.
  EXPECT_TRUE(in.good()) << relpath;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(fortio::fixlen(line, 132));
  return lines;
}

std::vector<std::string> file(const std::vector<std::string>& texts) {
  std::vector<std::string> lines;
  for (const auto& t : texts) lines.push_back(fortio::fixlen(t, 132));
  return lines;
}

// Gathers what one call of the structure reader fills in. The job part keeps its initial state
// unless read is asked for it.
struct structure {
  crystal_types::crystal_cell_type cell;
  crystallographic_symmetry::spacegroup_type group;
  atom_module::atom_list_type atoms;
  io_formats::job_info_type job;
};

// Success is not part of the result: it stands in the shared err_form and err_form_mess, so a test
// has to look at them before the next read.
structure read(const std::vector<std::string>& lines, int phase, bool with_job = false) {
  structure s;
  io_formats::readn_set_xtal_tsf(lines, static_cast<int>(lines.size()), s.cell, s.group, s.atoms,
                                 &phase, with_job ? &s.job : nullptr);
  return s;
}

// Stored labels are blank-padded, hence the trim before comparing. The pointer leads into the list
// passed in, so that list must outlive it; an unknown label gives a null pointer.
const atom_module::atom_type* find(const atom_module::atom_list_type& list, const std::string& lab) {
  for (int k = 1; k <= list.natoms; ++k)
    if (fortio::trim(list.atom(k).lab) == lab) return &list.atom(k);
  return nullptr;
}

void expect_close(double got, double want, double rel, const char* what) {
  // The small fixed part keeps the tolerance above zero when the wanted value is 0. For a wanted
  // 100 and rel 1e-5 the allowed difference is about 0.001.
  EXPECT_NEAR(got, want, rel * std::fabs(want) + 1e-9) << what;
}

TEST(TsfStructure, PublishedPhasesAgainstCctbx) {
  const auto lines = load("form_tsf/oxides.tsf");
  // The expected rows are found by keys such as "cell_1" and "group_1", and "atom_1_" followed by
  // a label.
  const auto rows = test_fixture::load_keyed_rows("form_tsf/oxides_expected.txt");
  for (int phase = 1; phase <= 3; ++phase) {
    SCOPED_TRACE("phase " + std::to_string(phase));
    const std::string p = std::to_string(phase);
    const structure s = read(lines, phase);
    ASSERT_FALSE(err_form) << mess();

    // Columns of a cell row: three lengths, three angles, the uncertainties of both in the same
    // order, then the volume.
    const auto& c = rows.find("cell_" + p)->second;
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(s.cell.cell[k], static_cast<float>(c[k]));
      EXPECT_FLOAT_EQ(s.cell.ang[k], static_cast<float>(c[3 + k]));
      EXPECT_FLOAT_EQ(s.cell.cell_std[k], static_cast<float>(c[6 + k]));
      EXPECT_FLOAT_EQ(s.cell.ang_std[k], static_cast<float>(c[9 + k]));
    }
    expect_close(s.cell.cell_vol, c[12], 1e-5, "volume");
    const auto& g = rows.find("group_" + p)->second;
    EXPECT_EQ(s.group.number, static_cast<int>(g[0]));
    EXPECT_EQ(s.group.multiplicity, static_cast<int>(g[1]));

    // Every atom line of the file sizes the list; only this phase's are read.
    EXPECT_EQ(s.atoms.atom.size(), 7);
    int expected_atoms = 0;
    for (const auto& [kind, v] : rows) {
      // This is a test for a prefix: searching backwards from position 0 can match at the start
      // alone. The underscore behind the phase number keeps phase 1 from matching a phase 10.
      if (kind.rfind("atom_" + p + "_", 0) != 0) continue;
      ++expected_atoms;
      // The label is what follows the last underscore, so labels in the expected rows must not
      // hold one themselves.
      const std::string lab = kind.substr(kind.rfind('_') + 1);
      SCOPED_TRACE(lab);
      const atom_module::atom_type* a = find(s.atoms, lab);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->mult, static_cast<int>(v[0]));
      for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(a->x[k], static_cast<float>(v[1 + k]));
        EXPECT_FLOAT_EQ(a->x_std[k], static_cast<float>(v[4 + k]));
      }
      EXPECT_FLOAT_EQ(a->biso, static_cast<float>(v[7]));
      EXPECT_FLOAT_EQ(a->biso_std, static_cast<float>(v[8]));
      EXPECT_FLOAT_EQ(a->occ, static_cast<float>(v[9]));
      EXPECT_FLOAT_EQ(a->occ_std, static_cast<float>(v[10]));
      EXPECT_FLOAT_EQ(a->charge, static_cast<float>(v[11]));
      // A nonzero first tensor component marks an anisotropic atom. Columns 12 to 17 hold the
      // tensor and 18 to 23 its uncertainties.
      const bool aniso = v[12] != 0.0;
      EXPECT_EQ(a->thtype, aniso ? "aniso" : "isotr");
      // The structure reader hands tensors on as "beta", whichever form the line had, while atoms
      // without one keep "none".
      EXPECT_EQ(a->utype, aniso ? "beta" : "none");
      for (int k = 0; k < 6; ++k) {
        // The tensor may have been converted with the cell, so it is compared with a relative
        // tolerance and not as an exact decimal.
        expect_close(a->u[k], v[12 + k], 2e-6, "beta");
        EXPECT_FLOAT_EQ(a->u_std[k], static_cast<float>(v[18 + k])) << "kept in the units written";
      }
    }
    // The loop finds each expected atom by label; the equal count then rules out additional ones,
    // such as atoms of another phase.
    EXPECT_EQ(s.atoms.natoms, expected_atoms);
  }
  EXPECT_EQ(read(lines, 1).atoms.atom(2).chem_symb, "O ");
}

TEST(TsfStructure, JobKeywordsOnlyInsideThePhase) {
  const auto lines = load("form_tsf/oxides.tsf");
  const structure s = read(lines, 1, true);
  ASSERT_FALSE(err_form) << mess();
  // TITLE and PATT_1 stand before the first phase line.
  EXPECT_EQ(s.job.title, fortio::fixlen(" General Job: Tesslib", 120));
  // These are values the job record has without a keyword of its own inside the range, since the
  // lines that would set them stand ahead of it.
  EXPECT_EQ(s.job.Patt_typ[0], fortio::fixlen("XRAY_2THE", 16));
  EXPECT_FLOAT_EQ(s.job.Lambda[0].low, 1.5405f);
  // The range ends on the next phase line, both phase lines included.
  ASSERT_EQ(s.job.num_phases, 2);
  EXPECT_EQ(fortio::trim(s.job.Phas_nam[0]), "  Rutile TiO2");  // from column 8, as written
  EXPECT_EQ(fortio::trim(s.job.Phas_nam[1]), "  Corundum Al2O3");

  const structure s3 = read(lines, 3, true);
  // No phase line follows the third, so its range runs to the end of the file and holds one phase
  // name instead of two.
  ASSERT_EQ(s3.job.num_phases, 1);
  EXPECT_EQ(fortio::trim(s3.job.Phas_nam[0]), " Halite");
}

TEST(TsfStructure, PhaseBlocks) {
  // "phase_1" at line 3, "phase_2" at line 40, 45 lines in all.
  std::vector<std::string> texts(45, "! filler");
  // The first two lines stand ahead of "phase_1". If they were read by mistake, the cell length
  // would be 9 and an atom named Outside would turn up.
  texts[0] = "Cell 9 9 9 90 90 90";
  texts[1] = "Atom Outside X 0 0 0";
  texts[2] = "phase_1";
  texts[3] = "Cell 3 3 3 90 90 90";
  texts[4] = "Spgr P m -3 m";
  texts[5] = "Atom A A 0 0 0";
  texts[39] = "PHASE_2";
  texts[40] = "Cell 4 4 4 90 90 90";
  texts[41] = "Spgr 221";
  texts[42] = "Atom B B 0.5 0.5 0.5";
  texts[43] = "Atom C C 0 0.5 0.5";
  texts[44] = "Cell 7 7 7 90 90 90";
  // This second cell line lies inside phase 2, where the first one, with length 4, must win. It
  // also serves as the last line for the phase 3 read below.
  const auto lines = file(texts);

  structure s = read(lines, 1);
  ASSERT_FALSE(err_form) << mess();
  EXPECT_EQ(s.cell.cell[0], 3.0f);
  ASSERT_EQ(s.atoms.natoms, 1);
  EXPECT_EQ(fortio::trim(s.atoms.atom(1).lab), "A");
  EXPECT_EQ(s.atoms.atom(1).mult, 1);

  s = read(lines, 2);
  ASSERT_FALSE(err_form) << mess();
  EXPECT_EQ(s.cell.cell[0], 4.0f);
  // The group may be given by its number: 221 is the same group as the symbol P m -3 m of phase 1.
  EXPECT_EQ(s.group.number, 221);
  ASSERT_EQ(s.atoms.natoms, 2);
  // In this cubic group the face centre 0 0.5 0.5 has three equivalent positions, while the origin
  // used by atom A has one.
  EXPECT_EQ(s.atoms.atom(2).mult, 3);

  // A phase beyond the blocks reads the last line alone.
  s = read(lines, 3);
  EXPECT_EQ(s.cell.cell[0], 7.0f);  // the last line is a cell line, and no group follows
  EXPECT_TRUE(err_form);
  EXPECT_EQ(mess(), " Problems reading the Space Group symbol/number");
  // Now neither a cell nor a group can be found. The message is the one for the cell, so the cell
  // is checked before the group.
  texts[44] = "! end";
  read(file(texts), 3);
  EXPECT_TRUE(err_form);
  EXPECT_EQ(mess(), " Bad Cell Parameters...");

  // The limits are fixed and do not depend on the phases in the file: phase 3 above was let
  // through with two blocks, while 22 is refused outright.
  for (int bad : {0, -1, 22}) {
    read(lines, bad);
    EXPECT_TRUE(err_form) << bad;
    EXPECT_EQ(mess(), " Phase number out of limits (1 to 21)");
  }
}

TEST(TsfStructure, TwentyOnePhasesAndMore) {
  std::vector<std::string> texts;
  for (int k = 1; k <= 23; ++k) {
    texts.push_back("phase_" + std::to_string(k));
    // The first length is the phase number plus 2, so it names the block that was read: phase 21
    // must give 23, and its neighbours would give 22 or 24.
    texts.push_back("Cell " + std::to_string(k + 2) + " 5 5 90 90 90");
    texts.push_back("Spgr P 1");
    texts.push_back("Atom X" + std::to_string(k) + " X 0.1 0.2 0.3");
  }
  const auto lines = file(texts);
  const structure s = read(lines, 21);
  ASSERT_FALSE(err_form) << mess();
  EXPECT_EQ(s.cell.cell[0], 23.0f);
  ASSERT_EQ(s.atoms.natoms, 1);  // phase 21 ends on the 22nd phase line
  EXPECT_EQ(fortio::trim(s.atoms.atom(1).lab), "X21");
}

TEST(TsfStructure, UnbuildableCellOrGroupIsAnError) {
  // Without a phase line the whole file counts as phase 1. The cell line has six proper numbers,
  // but its angles 10, 10 and 170 close no cell.
  auto lines = file({"Cell 5 5 5 10 10 170", "Spgr P 1", "Atom A A 0 0 0"});
  read(lines, 1);
  EXPECT_TRUE(err_form);
  EXPECT_EQ(mess(), " Bad Cell Parameters...");

  // One symbol that cannot be read and two numbers just outside the 230 space groups.
  for (const char* spg : {"Spgr X 9 q/z", "Spgr 231", "Spgr 0"}) {
    SCOPED_TRACE(spg);
    lines = file({"Cell 5 5 5 90 90 90", spg, "Atom A A 0 0 0"});
    read(lines, 1);
    EXPECT_TRUE(err_form);
    // The failure arises in the symmetry module, whose own flag stays set. Its text is passed on
    // at the 150 characters of the reader's message, so the comparison needs the same padding.
    EXPECT_TRUE(crystallographic_symmetry::err_symm);
    EXPECT_EQ(err_form_mess, fortio::fixlen(crystallographic_symmetry::err_symm_mess, 150));
    EXPECT_FALSE(mess().empty());
  }

  // With no group line at all, the message is the reader's own and not one passed on from the
  // symmetry module.
  lines = file({"Cell 5 5 5 90 90 90", "Atom A A 0 0 0"});
  read(lines, 1);
  EXPECT_TRUE(err_form);
  EXPECT_EQ(mess(), " Problems reading the Space Group symbol/number");
}

TEST(TsfStructure, FileWithoutAtomsAndAFailingLastAtom) {
  structure s = read(file({"Cell 5 5 5 90 90 90", "Spgr P 1"}), 1);
  EXPECT_FALSE(err_form);
  // A file without atoms is valid. The list then stays unallocated, so natoms has to be checked
  // before an atom is accessed.
  EXPECT_EQ(s.atoms.natoms, 0);
  EXPECT_FALSE(s.atoms.atom.allocated());

  // Atom B has two coordinates. As the last atom line read, its failure is still there when the
  // structure reader returns, although A was good.
  s = read(file({"Cell 5 5 5 90 90 90", "Spgr P 1", "Atom A A 0 0 0", "Atom B B 0 0"}), 1);
  EXPECT_TRUE(err_form);
  EXPECT_EQ(mess(), "Error reading Coordinates of atom:B");
}

// Lines in the layout of the atom writer: "Cell " and six texts of 12
// characters, "Spgr  " and the symbol, "Atom   ", the label, its symbol and
// five texts of 14 characters, then "U_ij  " or "Beta  " with six texts and a
// comment line holding the other form of the tensor.
std::string value_text(float v, float s, std::size_t width) {
  // The text is made at full column width first, since setnum_std writes into the string it is
  // given and the columns are simply joined.
  std::string t(width, ' ');
  string_utilities::setnum_std(v, s, t);
  return t;
}

TEST(TsfStructure, RoundTripOfTheWriterLayout) {
  crystal_types::crystal_cell_type cell;
  // A monoclinic cell with beta 101.25 makes the tensor conversion depend on an angle too, not
  // just on the three lengths.
  crystal_types::set_crystal_cell({7.1234f, 8.2345f, 9.3456f}, {90.0f, 101.25f, 90.0f}, cell, "A",
                                  crystal_types::rvec3{0.0012f, 0.0015f, 0.002f},
                                  crystal_types::rvec3{0.0f, 0.03f, 0.0f});
  atom_module::atom_list_type list;
  atom_module::allocate_atom_list(3, list);
  auto set = [](atom_module::atom_type& a, const char* lab, const char* sym, crystal_types::rvec3 x,
                float b, float occ) {
    a.lab = fortio::fixlen(lab, 10);
    a.chem_symb = sym;
    a.x = x;
    a.x_std = {0.0003f, 0.0004f, 0.0005f};
    a.biso = b;
    a.biso_std = 0.05f;
    a.occ = occ;
    a.occ_std = 0.0f;
  };
  set(list.atom(1), "Fe_oct_A12", "Fe", {0.1234f, 0.25f, 0.8765f}, 0.55f, 0.5f);
  set(list.atom(2), "O2", "O ", {0.3456f, 0.0123f, 0.4321f}, 0.81f, 1.0f);
  set(list.atom(3), "Cl_bridge", "Cl", {0.5f, 0.6f, 0.7f}, 1.5f, 0.25f);
  // Atom 1 carries a U tensor, atom 3 a beta tensor and atom 2 none, so both conversion directions
  // and the isotropic branch are run.
  list.atom(1).utype = "u_ij";
  list.atom(1).thtype = "aniso";
  list.atom(1).u = {0.0112f, 0.0093f, 0.0121f, 0.0011f, -0.0024f, 0.0005f};
  list.atom(1).u_std = {0.0004f, 0.0003f, 0.0004f, 0.0002f, 0.0003f, 0.0002f};
  list.atom(3).utype = "beta";
  list.atom(3).thtype = "aniso";
  list.atom(3).u = {0.0041f, 0.0032f, 0.0025f, 0.0003f, 0.0004f, -0.0002f};
  list.atom(3).u_std = {0.0001f, 0.0001f, 0.0001f, 0.0001f, 0.0001f, 0.0001f};

  std::vector<std::string> texts = {"!  Automatically generated TSF file (Write_TSF)", "!  "};
  std::string line = "Cell ";
  for (int k = 0; k < 3; ++k) line += value_text(cell.cell[k], cell.cell_std[k], 12);
  for (int k = 0; k < 3; ++k) line += value_text(cell.ang[k], cell.ang_std[k], 12);
  texts.push_back(line);
  texts.push_back("Spgr  " + fortio::fixlen("P 1 21/c 1", 20));
  texts.push_back("!     Atom   Type       x/a           y/b           z/c           Biso          Occ");
  for (int i = 1; i <= 3; ++i) {
    const atom_module::atom_type& a = list.atom(i);
    line = "Atom   " + a.lab + " " + a.chem_symb + "     ";
    for (int k = 0; k < 3; ++k) line += value_text(a.x[k], a.x_std[k], 14);
    line += value_text(a.biso, a.biso_std, 14) + value_text(a.occ, a.occ_std, 14);
    texts.push_back(line);
    if (a.thtype != "aniso") continue;
    const bool u_kind = a.utype == "u_ij";
    // The tensor in its other form goes into the comment line alone. Conversion needs the cell, as
    // the two forms differ by factors taken from it.
    const crystal_types::rvec6 other =
        u_kind ? crystal_types::convert_u_betas(a.u, cell) : crystal_types::convert_betas_u(a.u, cell);
    line = u_kind ? "U_ij  " : "Beta   ";
    std::string comment = u_kind ? "!Beta  " : "!U_ij  ";
    for (int k = 0; k < 6; ++k) {
      line += value_text(a.u[k], a.u_std[k], 14);
      comment += value_text(other[k], 0.0f, 14);
    }
    texts.push_back(line);
    // The comment follows its tensor line directly. It holds six numbers as well, so a reader that
    // took it for data would replace the tensor with values of the other kind.
    texts.push_back(comment);
  }
  // The longest line is the atom line with 7 + 10 + 1 + 2 + 5 + 5 x 14 = 95 characters, so the
  // width of 132 cuts nothing.
  const auto lines = file(texts);

  const structure s = read(lines, 1);
  ASSERT_FALSE(err_form) << mess();
  // Values are written to the last digit of their uncertainty.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(s.cell.cell[k], cell.cell[k], cell.cell_std[k]);
    // The two right angles have uncertainty 0, and without the added 1e-4 their tolerance would be
    // 0.
    EXPECT_NEAR(s.cell.ang[k], cell.ang[k], cell.ang_std[k] + 1e-4);
    EXPECT_NEAR(s.cell.cell_std[k], cell.cell_std[k], 1e-4);
  }
  EXPECT_EQ(s.group.number, 14);
  ASSERT_EQ(s.atoms.natoms, 3);
  for (int i = 1; i <= 3; ++i) {
    const atom_module::atom_type& a = list.atom(i);
    const atom_module::atom_type& b = s.atoms.atom(i);
    SCOPED_TRACE(a.lab);
    EXPECT_EQ(b.lab, a.lab);  // labels of up to 10 characters survive
    EXPECT_EQ(b.chem_symb, a.chem_symb);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(b.x[k], a.x[k], a.x_std[k]);
      EXPECT_NEAR(b.x_std[k], a.x_std[k], 1e-5);
    }
    EXPECT_NEAR(b.biso, a.biso, a.biso_std);
    EXPECT_NEAR(b.occ, a.occ, 1e-4);
    // None of the three atoms lies on an inversion centre, so each has the full four positions of
    // P 21/c.
    EXPECT_EQ(b.mult, 4);
    EXPECT_EQ(b.thtype, a.thtype);
    if (a.thtype != "aniso") continue;
    EXPECT_EQ(b.utype, "beta");
    // Atom 1 was written as U and comes back as beta, so its start values are converted before
    // comparing; atom 3 was beta from the start.
    const crystal_types::rvec6 beta =
        a.utype == "u_ij" ? crystal_types::convert_u_betas(a.u, cell) : a.u;
    for (int k = 0; k < 6; ++k) {
      // The relative part allows for the rounding of the written digits, and the fixed part for
      // components close to zero.
      EXPECT_NEAR(b.u[k], beta[k], 2e-3 * std::fabs(beta[k]) + 1e-6);
      // The uncertainties are compared with the values as written, without conversion, even for
      // atom 1 whose tensor did change its form.
      EXPECT_NEAR(b.u_std[k], a.u_std[k], 1e-6);
    }
  }
}

}  // namespace
