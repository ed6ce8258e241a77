// The molecule of the ".enl" file: what it reads, its centre and frame, the
// files it refuses; and the main-menu states kept across plot mode.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"
#include "gmapsyn_operations.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_test_maps.h"
#include "test_fixture.h"
#include "winteracter_headless.h"

namespace {

namespace go = gmapsyn_operations;
namespace hl = winteracter::headless;
using namespace gmapsyn_parametros;
using ::testing::HasSubstr;
using test_fixture::write_file;

// Checks how calculate_bonds turns job.enl into the molecule and frame of the viewer, and how menu
// states are saved and restored. The fixture fills shared globals with a cubic cell, space group P
// -1 and five atoms; each molecule test then writes the file, calls the operation and reads
// molecule_data and view_settings. Because that state is global, SetUp resets the viewer before
// filling it, and a second call within one test starts from what the first one left.
class GmapsynMolecule : public ::testing::Test {
 protected:
  void SetUp() override {
    gmapsyn_test::fresh_viewer();
    // A cubic cell of 10 A: orthogonal coordinates are ten times the fractions.
    crystal_types::set_crystal_cell({10, 10, 10}, {90, 90, 90}, fourier_input.cell);
    // P -1 has two operators, the identity and the inversion, so operator numbers 1 and 2 are
    // valid in the files below and 3 is refused.
    crystallographic_symmetry::set_spacegroup("P -1", map_data.space_group);
    fourier_input.atoms = gmapsyn_test::atom_list({"A1", "A2", "A3", "A4", "A5"});
    const vec3 x[] = {{0.1f, 0.2f, 0.3f}, {0.2f, 0.2f, 0.3f}, {0.6f, 0.5f, 0.3f}, {0.3f, 0.3f, 0.3f}, {0.25f, 0.1f, 0.4f}};
    // Atoms are numbered from 1, as in the molecule file, while the array x starts at 0.
    for (int k = 1; k <= 5; ++k) fourier_input.atoms.atom(k).x = x[k - 1];
    gmapsyn_state.codefile = "job";
  }
  test_fixture::scratch dir_{"gm_molecule"};
};

TEST_F(GmapsynMolecule, ThreeAtomsCentredAndFramed) {
  // Orthogonal x of the three atoms: 1, 2, 6 (centre 3; centred -2, -1, 3).
  write_file("job.enl", "! atom  operator  neighbours\n 1 1 2 2 3\n2 1 1 1\n   3 1 1 1\n");
  go::calculate_bonds();
  ASSERT_FALSE(gmapsyn_state.error_flag);
  const auto& m = molecule_data;
  EXPECT_TRUE(m.molecule_view_on);
  ASSERT_EQ(m.molecule_count, 3);
  // A row holds the atom number, the count of neighbours and up to ten neighbours, padded with
  // zeros. The operator is not kept here: "1 1 2 2 3" becomes 1, 2, 2, 3.
  EXPECT_EQ(m.bonds[0], (std::array<int, 12>{1, 2, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(m.bonds[2], (std::array<int, 12>{3, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_NEAR(m.view_centre[0], 3.0f, 1e-5f);
  // at_bonds_o is orthogonal and relative to the centre: 0.1 x 10 - 3 = -2.
  EXPECT_NEAR(m.at_bonds_o[0][0], -2.0f, 1e-5f);
  EXPECT_NEAR(m.at_bonds_o[2][0], 3.0f, 1e-5f);
  // Width 5 along x, 3 along y (centred y -1, -1, 2): margins of 1 and 0.6.
  EXPECT_NEAR(view_settings.frame_box[0], -3.0f, 1e-5f);
  // The margin is a fifth of the width on each side. In x the atoms span -2 to 3, so 5 / 5 = 1
  // gives -3 to 4.
  EXPECT_NEAR(view_settings.frame_box[1], 4.0f, 1e-5f);
  EXPECT_NEAR(view_settings.frame_box[2], -1.6f, 1e-5f);
  EXPECT_NEAR(view_settings.frame_box[3], 2.6f, 1e-5f);
}

TEST_F(GmapsynMolecule, AnOperatorMovesTheAtom) {
  // Operator 2 of P -1 is the inversion: atom 5 goes to -x.
  write_file("job.enl", "!\n5 2 1 2\n4 1 1 1\n");
  go::calculate_bonds();
  ASSERT_FALSE(gmapsyn_state.error_flag);
  const auto& m = molecule_data;
  // Neighbour 2 means the second row of the molecule, here atom 4, not atom 2 of the atom list.
  EXPECT_EQ(m.bonds[0], (std::array<int, 12>{5, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // at_bonds keeps fractions, neither centred nor moved back into the cell, so 0.25 inverted stays
  // at -0.25.
  EXPECT_NEAR(m.at_bonds[0][0], -0.25f, 1e-6f);
  EXPECT_NEAR(m.at_bonds[0][2], -0.4f, 1e-6f);
  EXPECT_NEAR(m.at_bonds[1][1], 0.3f, 1e-6f);
}

TEST_F(GmapsynMolecule, OneAtomHasAFrameOfNoWidth) {
  write_file("job.enl", "! one atom\n3 1 0\n");
  go::calculate_bonds();
  ASSERT_EQ(molecule_data.molecule_count, 1);
  // A single atom is its own centre, so both extents are zero, and so are margins taken as a share
  // of them.
  EXPECT_EQ(view_settings.frame_box, (std::array<float, 4>{0, 0, 0, 0}));
}

TEST_F(GmapsynMolecule, FilesThatChangeNothingOrAreRefused) {
  struct row {
    const char* what;
    const char* text;  // nullptr: no file
    const char* message;  // nullptr: none
  } rows[] = {
      {"no file", nullptr, nullptr},
      {"one line", "1 1 0\n", nullptr},
      {"only comments", "! a\n! b\n", nullptr},
      {"atom beyond the list", "!\n1 1 0\n6 1 0\n", "line 3: atom 6 is not in the atom list (1 to 5)"},
      {"atom 0", "!\n0 1 0\n", "line 2: atom 0"},
      {"operator beyond the group", "!\n1 3 0\n", "line 2: operator 3 is not one of the space group's (1 to 2)"},
      {"eleven neighbours", "!\n1 1 11 1 1 1 1 1 1 1 1 1 1 1\n", "line 2: 11 neighbours (at most 10)"},
      {"neighbour beyond the molecule", "!\n1 1 1 2\n! c\n2 1 1 3\n", "line 4: neighbour 3 is not a molecule atom (1 to 2)"},
      {"a neighbour missing", "!\n1 1 2 2\n2 1 1 1\n", "line 2: neighbour 0"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // A molecule already shown stays as it was.
    write_file("job.enl", "!\n4 1 0\n");
    go::calculate_bonds();
    ASSERT_EQ(molecule_data.molecule_count, 1);
    const auto frame = view_settings.frame_box;
    // Removed so that the row without text really runs with no file, not with the valid one just
    // read.
    std::remove("job.enl");
    if (r.text) write_file("job.enl", r.text);
    hl::clear_transcript();
    go::calculate_bonds();
    EXPECT_EQ(gmapsyn_state.error_flag, r.message != nullptr);
    EXPECT_TRUE(molecule_data.molecule_view_on);
    EXPECT_EQ(molecule_data.molecule_count, 1);
    // No text in the table starts with atom 4, so this value can come only from the first file.
    EXPECT_EQ(molecule_data.bonds[0][0], 4);
    EXPECT_EQ(view_settings.frame_box, frame);
    const std::string t = hl::transcript_text();
    if (r.message) {
      EXPECT_THAT(t, HasSubstr("Molecule file job.enl, " + std::string(r.message)));
    } else {
      EXPECT_THAT(t, ::testing::Not(HasSubstr("message_box")));
    }
  }
}

TEST_F(GmapsynMolecule, InitMolecularCoordUndoesTurns) {
  write_file("job.enl", "!\n1 1 0\n3 1 0\n");
  go::calculate_bonds();
  const auto before = molecule_data.at_bonds_o;
  iso_data.iso_rotation = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  go::oriented_view();
  EXPECT_NE(molecule_data.at_bonds_o, before);
  go::init_molecular_coord();
  // Compared without a tolerance: the coordinates must return to the same floats after the quarter
  // turn about z.
  EXPECT_EQ(molecule_data.at_bonds_o, before);
}

TEST_F(GmapsynMolecule, MenuStatesComeBackAfterPlotMode) {
  const int items[] = {40011, 40022, 40027, 40028, 40005, 40021};
  const bool start[] = {true, false, false, true, true, false};
  for (int k = 0; k < 6; ++k) winteracter::set_menu_enabled(items[k], start[k]);
  go::save_menu_options();
  // Enabling everything makes the items that started disabled, 40022 and 40027, the ones that
  // prove the restore.
  for (int id : items) winteracter::set_menu_enabled(id, true);  // what plot mode did
  go::load_menu_options();
  for (int k = 0; k < 5; ++k) EXPECT_EQ(winteracter::menu_enabled(items[k]), start[k]) << items[k];
  // The Calculations popup is not among the kept items.
  EXPECT_TRUE(winteracter::menu_enabled(40021));
}

}  // namespace
