// io_formats: molecules of keyword structure files and their XYZ_FRAME lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_molecules.h"
#include "fortio.h"

namespace {

using io_formats::err_form;
using io_formats::err_form_mess;
using molecular_crystals::molecular_crystal_type;
using molecular_crystals::rmat3;

std::vector<std::string> file(std::initializer_list<const char*> texts) {
  std::vector<std::string> lines;
  for (const char* t : texts) lines.push_back(fortio::fixlen(t, 132));
  return lines;
}

molecular_crystal_type cubic_crystal(float a) {
  molecular_crystal_type c;
  crystal_types::set_crystal_cell({a, a, a}, {90, 90, 90}, c.Cell, "A");
  return c;
}

void read(const std::vector<std::string>& lines, molecular_crystal_type& c) {
  io_formats::readn_set_xtal_tsf_molec(lines, static_cast<int>(lines.size()), c);
}

void expect_matrix(const rmat3& m, const rmat3& want) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], want[i][j], 1e-5) << i << "," << j;
}

// The frame of x1 = (1,0,0) A, x2 = (0,1,0) A about the origin: z towards x1,
// y normal to the plane of the points, x in it on the side of x2; the axes
// are the columns.
const rmat3 frame_100_010 = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};

TEST(TsfMolecules, BlocksAndFrameLine) {
  const auto lines = file({
      "Title MOLECULAR crystal",  // holds the word but starts no block
      "Cell 10 10 10 90 90 90",
      "! MOLE 3 water Z",         // a comment: no block
      "MOLE 3 water Z ! first",
      "O1 O 0.0 0.0 0.0",
      "H1 H 0.96 0.0 0.0 1 0 0",
      "H2 H 0.96 104.5 0.0 1 2 0",
      "Atom Na1 Na 0.5 0.5 0.5",
      "  xyz_frame 0.1 0 0   0 0.1 0   0 0 0",
      "mole 2 pair C",
      "C1 C 0 0 0",
      "C2 C 1.2 0 0",
      "XYZ_FRAME 0.1 0 0 0 0.1 0 0 0",  // eight numbers: not read
  });
  molecular_crystal_type c = cubic_crystal(10);
  read(lines, c);
  ASSERT_FALSE(err_form) << fortio::trim(err_form_mess);
  ASSERT_EQ(c.N_Mol, 2);
  ASSERT_EQ(c.Mol.size(), 2);

  const auto& m1 = c.Mol(1);
  EXPECT_EQ(fortio::trim(m1.Molecule_Name), "water");
  EXPECT_EQ(m1.N_Atoms, 3);
  EXPECT_EQ(m1.Coordinates_Type, 'Z');
  EXPECT_TRUE(m1.Euler_Set);
  EXPECT_FALSE(m1.Placed);  // the entry places molecules, not the frame line
  EXPECT_EQ(m1.Centre, (molecular_crystals::rvec3{0, 0, 0}));
  expect_matrix(m1.Euler_Matrix, frame_100_010);
  rmat3 again{};
  molecular_crystals::set_euler_matrix(m1.Rotation_Kind, m1.Orientation[0], m1.Orientation[1],
                                       m1.Orientation[2], again);
  expect_matrix(again, frame_100_010);

  const auto& m2 = c.Mol(2);
  EXPECT_EQ(fortio::trim(m2.Molecule_Name), "pair");
  EXPECT_EQ(m2.N_Atoms, 2);
  EXPECT_FALSE(m2.Euler_Set);
  EXPECT_EQ(m2.Orientation, (molecular_crystals::rvec3{0, 0, 0}));
}

TEST(TsfMolecules, FrameOfAnExtendedBlockWithEulerAngles) {
  // A MOLEX block keeps Euler angles: the frame line gives the same rotation.
  const auto lines = file({
      "MOLEX 2 dimer C",
      "0.5 0.5 0.5  10 20 30  E  TLS",
      "0 0 0 0 0 0",
      "0.01 0.01 0.01 0 0 0", "0 0 0 0 0 0",
      "0.001 0.001 0.001 0 0 0", "0 0 0 0 0 0",
      "0 0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0 0",
      "A1 C 0 0 0",
      "A2 C 1.4 0 0",
      "XYZ_FRAME 0.35,0.25,0.25, 0.25,0.35,0.25, 0.25,0.25,0.25",
  });
  molecular_crystal_type c = cubic_crystal(10);
  read(lines, c);
  ASSERT_FALSE(err_form) << fortio::trim(err_form_mess);
  ASSERT_EQ(c.N_Mol, 1);
  const auto& m = c.Mol(1);
  EXPECT_EQ(m.Rotation_Kind, 'E');
  EXPECT_TRUE(m.Euler_Set);
  EXPECT_EQ(m.Centre, (molecular_crystals::rvec3{0.25f, 0.25f, 0.25f}));
  expect_matrix(m.Euler_Matrix, frame_100_010);
  rmat3 again{};
  molecular_crystals::set_euler_matrix('E', m.Orientation[0], m.Orientation[1], m.Orientation[2], again);
  expect_matrix(again, frame_100_010);
  EXPECT_FLOAT_EQ(m.T_Tensor[0], 0.01f);  // the rest of the block as read
}

TEST(TsfMolecules, NoMoleculeLinesLeaveEverythingAlone) {
  molecular_crystal_type c = cubic_crystal(5);
  c.Mol.allocate(1);
  c.N_Mol = 1;
  c.Mol(1).Molecule_Name = "kept";
  err_form = true;
  err_form_mess = fortio::fixlen("earlier", 150);
  read(file({"Cell 5 5 5 90 90 90", "! MOLE 1 x C", "Title Molecules"}), c);
  EXPECT_EQ(c.N_Mol, 1);
  EXPECT_EQ(c.Mol(1).Molecule_Name, "kept");
  EXPECT_TRUE(err_form);
  EXPECT_EQ(fortio::trim(err_form_mess), "earlier");
}

TEST(TsfMolecules, FailingBlockEndsTheReading) {
  const auto lines = file({
      "MOLE 1 one C",
      "X1 X 0 0 0",
      "MOLE 1",  // a header of two words
      "X1 X 0 0 0",
      "MOLE 1 three C",
      "X1 X 0 0 0",
  });
  molecular_crystal_type c = cubic_crystal(5);
  read(lines, c);
  EXPECT_TRUE(err_form);
  EXPECT_EQ(c.N_Mol, 1);
  EXPECT_EQ(fortio::trim(err_form_mess),
            fortio::trim(std::string_view(molecular_crystals::err_molec_mess).substr(0, 150)));
  EXPECT_FALSE(fortio::trim(err_form_mess).empty());

  // A block that succeeds clears the state again.
  read(file({"MOLE 1 one C", "X1 X 0 0 0"}), c);
  EXPECT_FALSE(err_form);
  EXPECT_EQ(c.N_Mol, 1);
}

}  // namespace
