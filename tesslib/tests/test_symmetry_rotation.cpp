// Rotation kinds against cctbx, and the crystal system of reduced lists.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TSLB_symmetry.h"

namespace cs = crystallographic_symmetry;
using cs::imat3;

namespace {

// Runs integer matrices through two classifiers: one gives the signed axis order of a single
// matrix, the other the crystal system of a whole list, passed as texts or as matrices. The
// matrices come from a data file, from literals, or from x,y,z texts parsed by a helper that drops
// the translation. Failures travel through the shared err_symm flag, so the flag must be reset
// before a call whose own outcome is to be judged.
imat3 rot_of(const char* text) {
  imat3 r{};
  cs::read_xsym(text, 1, r);
  return r;
}

}  // namespace

TEST(AxesRotation, AgreesWithCctbxOnEveryCrystallographicRotation) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/symmetry/rotation_kinds.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    imat3 r{};
    for (auto& row : r)
      for (auto& e : row) ss >> e;
    // 99 is no axis order, so a line that ends after its nine matrix elements fails the
    // comparison.
    int type = 99;
    ss >> type;
    EXPECT_EQ(cs::axes_rotation(r), type) << line;
    ++count;
  }
  // Without the count, a file with no data lines would pass.
  EXPECT_EQ(count, 64);
}

TEST(AxesRotation, NonRotations) {
  EXPECT_EQ(cs::axes_rotation({{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}}), 1);  // shear: trace 3, det 1
  EXPECT_EQ(cs::axes_rotation({{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), 0);  // det 2
  // The sign follows the determinant: here it is -1 with trace 1, so the negated matrix has trace
  // -1, a twofold axis, hence -2.
  EXPECT_EQ(cs::axes_rotation({{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), -2);
  EXPECT_EQ(cs::axes_rotation(imat3{}), 0);
  EXPECT_EQ(cs::axes_rotation(rot_of("-y,x,-z")), -4);
  EXPECT_EQ(cs::axes_rotation(rot_of("x-y,x,z")), 6);
}

TEST(CrystalSystem, FromReducedLists) {
  struct row {
    std::vector<const char*> ops;
    int system;
    const char* code;
  };
  const row rows[] = {
      {{"x,y,z"}, 1, "a"},
      {{"x,y,z", "-x,-y,z"}, 2, "m"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z"}, 5, "h"},
      {{"x,y,z", "-x,-y,z", "x,-y,-z", "-x,y,-z"}, 3, "o"},
      {{"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z"}, 4, "t"},
      {{"x,y,z", "x-y,x,z", "-y,x-y,z", "-x,-y,z", "-x+y,-x,z", "y,-x+y,z"}, 6, "h"},
  };
  for (const row& r : rows) {
    std::vector<std::string> texts(r.ops.begin(), r.ops.end());
    int system = 0;
    std::string code;
    cs::init_err_symm();
    cs::get_crystal_system_r_st(static_cast<int>(texts.size()), texts, system, code);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(system, r.system) << r.ops.size();
    EXPECT_EQ(code, r.code);
  }
}

TEST(CrystalSystem, CubicAndTheFullM3mList) {
  // The 24 rotations of 432 are cubic; the 48 of m-3m (with the inversion
  // copies) meet none of the first five tests.
  int cr, ce, la, n = 3, ng;
  std::vector<imat3> rot(48);
  std::vector<cs::rvec3> tr(48);
  // A fourfold, a threefold and a twofold axis; n goes in as 3 generators and comes back as 24
  // operators.
  rot[0] = rot_of("-y,x,z");
  rot[1] = rot_of("z,x,y");
  rot[2] = rot_of("y,x,-z");
  std::string sym, let;
  cs::rvec3 c;
  cs::get_so_from_gener(cr, ce, la, n, rot, tr, sym, c, ng, let);
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  ASSERT_EQ(n, 24);
  int system = 0;
  std::string code;
  cs::get_crystal_system_r_op(24, std::span<const imat3>(rot.data(), 24), system, code);
  EXPECT_EQ(system, 7);
  EXPECT_EQ(code, "c");
  std::vector<imat3> all(rot.begin(), rot.begin() + 24);
  for (int k = 0; k < 24; ++k) {
    imat3 m = rot[k];
    for (auto& row : m)
      for (auto& e : row) e = -e;
    all.push_back(m);
  }
  // The outputs still hold 7 and "c" from the call above, so 1 and "a" must have been written by
  // this one.
  cs::get_crystal_system_r_op(48, all, system, code);
  EXPECT_EQ(system, 1);
  EXPECT_EQ(code, "a");
}

TEST(CrystalSystem, WrongRotationLeavesOutputs) {
  std::vector<imat3> rots{rot_of("x,y,z"), {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
  // Start values that no crystal system has, so an output written despite the error would show.
  int system = 42;
  std::string code = "q";
  cs::init_err_symm();
  cs::get_crystal_system_r_op(2, rots, system, code);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(cs::err_symm_mess.find(" Axes rotation wrong"), 0u);
  EXPECT_EQ(system, 42);
  EXPECT_EQ(code, "q");
  cs::init_err_symm();
  cs::get_crystal_system_r_op(3, rots, system, code);  // count above the extent
  EXPECT_TRUE(cs::err_symm);
}
