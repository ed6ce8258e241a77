// molecular_crystals: connectivity of Cartesian molecules and the standard
// orientation.
#include "test_molecules_common.h"

using namespace mol_test;

namespace {

// Every name is followed by a blank, the last one too, so expected strings end with a blank as in
// "A B C ".
std::string names(const mc::molecule_type& m) {
  std::string s;
  for (const auto& n : m.AtName) s += fortio::trim(n) + " ";
  return s;
}

}  // namespace

TEST(Connectivity, RefusesOtherKindsAndAcceptsTinyMolecules) {
  // The lower-case 'c' shows that the kind letter is compared exactly.
  for (char kind : {'F', 'S', 'Z', 'c'}) {
    mc::init_err_molec();
    mc::molecule_type m = make_molecule(kind, {{0, 0, 0}, {1, 0, 0}});
    // An arbitrary mark: a refused call must not have begun to rewrite the references.
    m.Conn[1] = {7, 7, 7};
    mc::create_connectivity_cartesian(m);
    EXPECT_EQ(mess(), "Error in Connectivity: the input molecule is not in Cartesian coordinates");
    EXPECT_EQ(m.Conn[1], (mc::ivec3{7, 7, 7}));
  }
  mc::init_err_molec();
  mc::molecule_type one = make_molecule('C', {{5, 5, 5}});
  // A lone atom has nothing to refer to, so its stale references are set to zero and no error is
  // raised.
  one.Conn[0] = {3, 3, 3};
  mc::create_connectivity_cartesian(one);
  EXPECT_FALSE(mc::err_molec);
  EXPECT_EQ(one.Conn[0], (mc::ivec3{0, 0, 0}));
  mc::molecule_type none;
  none.Coordinates_Type = 'C';
  mc::create_connectivity_cartesian(none);
  EXPECT_FALSE(mc::err_molec);
}

TEST(Connectivity, BondLimitsAndHydrogenPairs) {
  struct row {
    float d;
    const char* s1;
    const char* s2;
    bool bonded;
  };
  // Both limits, 0.6 and 3.0, belong to the bonding range. Two hydrogens are not bonded even at
  // 1.0, and a leading blank in " H" does not hide one, but "h" and "H1" do not count as hydrogen.
  const row rows[] = {{0.6f, "C", "C", true},  {3.0f, "C", "C", true},   {0.59f, "C", "C", false},
                      {3.01f, "C", "C", false}, {1.0f, "H", "H", false},  {1.0f, "H", "C", true},
                      {1.0f, " H", "H", false}, {1.0f, "h", "H", true},   {1.0f, "H1", "H", true}};
  for (const auto& r : rows) {
    mc::init_err_molec();
    mc::molecule_type m = make_molecule('C', {{0, 0, 0}, {r.d, 0, 0}}, {r.s1, r.s2});
    mc::create_connectivity_cartesian(m);
    // With two atoms, a missing bond leaves atom 2 without a reference, so the error flag tells
    // whether the pair was taken as bonded.
    EXPECT_EQ(!mc::err_molec, r.bonded) << r.d << " " << r.s1 << "-" << r.s2;
    if (r.bonded) {
      EXPECT_EQ(m.Conn[1], (mc::ivec3{1, 0, 0}));
    }
  }
  // Other limits.
  mc::init_err_molec();
  // At 3.5 this pair is beyond the default upper limit and is accepted only because 4.0 is passed
  // in.
  mc::molecule_type m = make_molecule('C', {{0, 0, 0}, {3.5f, 0, 0}});
  mc::create_connectivity_cartesian(m, 1.0f, 4.0f);
  EXPECT_FALSE(mc::err_molec);
}

TEST(Connectivity, ReferencesOfChainsAndStars) {
  mc::init_err_molec();
  // A chain 1-2-3-4 (zig-zag): atom 4 refers to 3, 2, 1.
  mc::molecule_type chain = make_molecule('C', {{0, 0, 0}, {1.5f, 0, 0}, {2, 1.4f, 0}, {3.5f, 1.4f, 0.3f}});
  // With the default limits atoms 1 and 3, 2.44 apart, are in bonding range too. Atom 3 still
  // refers to atom 2 first, because that one is nearer at 1.49.
  mc::create_connectivity_cartesian(chain);
  EXPECT_FALSE(mc::err_molec);
  EXPECT_EQ(chain.Conn, (std::vector<mc::ivec3>{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}}));
  // Atoms 2, 3, 4 bonded to atom 1 only (4 Angstrom apart from each other),
  // atom 3 the nearest: the fall-backs decide.
  mc::molecule_type star = make_molecule('C', {{0, 0, 0}, {2.5f, 0, 0}, {0, 1.5f, 0}, {0, 0, 2.9f}});
  // Atom 3 is 1.5 from atom 1 and 2.92 from atom 2, so atom 1 comes first. Atom 4 reaches only
  // atom 1, at 2.9; atoms 2 and 3 are 3.83 and 3.27 away and fill its remaining references without
  // being bonded to it.
  mc::create_connectivity_cartesian(star, 0.6f, 3.0f);
  EXPECT_FALSE(mc::err_molec);
  EXPECT_EQ(star.Conn[2], (mc::ivec3{1, 2, 0}));
  EXPECT_EQ(star.Conn[3], (mc::ivec3{1, 2, 3}));
  // Atom 4 bonded to atoms 2 and 3 at the same distance: the lower wins.
  mc::molecule_type tie = make_molecule('C', {{0, 0, 0}, {1.5f, 0, 0}, {0, 1.5f, 0}, {1.5f, 1.5f, 0}});
  // The limit 1.6 keeps the sides of the square, 1.5, and drops its diagonals, 2.12, so atom 1 is
  // no candidate for atom 4.
  mc::create_connectivity_cartesian(tie, 0.6f, 1.6f);
  EXPECT_FALSE(mc::err_molec);
  EXPECT_EQ(tie.Conn[3][0], 2);
}

TEST(Connectivity, ReordersWhenAnAtomHasNoEarlierBond) {
  mc::init_err_molec();
  // A, C, B with bonds A-B and B-C only.
  mc::molecule_type m = make_molecule('C', {{0, 0, 0}, {3, 0.5f, 0}, {1.5f, 0, 0}});
  m.AtName = {"A     ", "C     ", "B     "};
  // The values follow the labels, so they come out as 1, 2, 3 only if the data of an atom move
  // together with its name.
  m.biso = {1, 3, 2};
  mc::create_connectivity_cartesian(m, 0.6f, 2.0f);
  EXPECT_FALSE(mc::err_molec);
  EXPECT_EQ(names(m), "A B C ");
  EXPECT_EQ(m.biso, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(m.Conn, (std::vector<mc::ivec3>{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}));

  // Bonds 1-3, 3-5, 2-5, 2-4: the order 1, 3, 4, 5, 2 still leaves the new
  // atom 3 (old 4) without an earlier partner; the reordering stays.
  mc::init_err_molec();
  mc::molecule_type f = make_molecule('C', {{0, 0, 0}, {4, 4, 0}, {1.5f, 0, 0}, {5.5f, 4, 0}, {3, 0, 0}});
  f.AtName = {"a1    ", "a2    ", "a3    ", "a4    ", "a5    "};
  // a5-a2 distance: sqrt(1 + 16) > 2; move a2 within reach of a5 only.
  f.I_coor[1] = {3, 1.5f, 0};
  f.I_coor[3] = {4.5f, 1.5f, 0};
  mc::create_connectivity_cartesian(f, 0.6f, 1.6f);
  EXPECT_EQ(mess(), "Error in Connectivity: Some Index are zeros");
  // The error does not undo the exchange. A caller that needs the old order after a failure has to
  // pass a copy.
  EXPECT_EQ(names(f), "a1 a3 a4 a5 a2 ");
}

TEST(Connectivity, AnUnbondedAtomIsRefusedWithoutChangingTheMolecule) {
  mc::init_err_molec();
  // Atom 2 is 7.5 from its nearest neighbour, so no order of the atoms can help. The message is
  // the same as after a failed reordering, but here the atoms must not have been moved.
  mc::molecule_type m = make_molecule('C', {{0, 0, 0}, {9, 0, 0}, {1.5f, 0, 0}});
  m.Conn[1] = {4, 5, 6};
  const mc::molecule_type before = m;
  mc::create_connectivity_cartesian(m);
  EXPECT_EQ(mess(), "Error in Connectivity: Some Index are zeros");
  EXPECT_EQ(m.AtName, before.AtName);
  EXPECT_EQ(m.I_coor, before.I_coor);
  EXPECT_EQ(m.Conn, before.Conn);
}

TEST(FixOrient, StandardFrame) {
  mc::init_err_molec();
  // Seen from atom 1, atom 2 lies along +x and atom 3 along +y. The frame is therefore parallel to
  // the input axes, the result is the input minus (1, 1, 1), and the matrix is the identity.
  mc::molecule_type m = make_molecule('C', {{1, 1, 1}, {2, 1, 1}, {1, 3, 1}, {2, 2, 2}});
  const mc::molecule_type before = m;
  mc::molecule_type out;
  mc::rmat3 frame{};
  // The empty options leave the choice of the three frame atoms to the defaults, which are atoms
  // 1, 2 and 3 here.
  mc::fix_orient_cartesian(m, &out, std::nullopt, std::nullopt, std::nullopt, &frame);
  EXPECT_FALSE(mc::err_molec);
  EXPECT_VEC3_NEAR(out.I_coor[0], 0, 0, 0, 1e-6);
  EXPECT_VEC3_NEAR(out.I_coor[1], 1, 0, 0, 1e-6);
  EXPECT_VEC3_NEAR(out.I_coor[2], 0, 2, 0, 1e-6);
  EXPECT_VEC3_NEAR(out.I_coor[3], 1, 1, 1, 1e-6);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(frame[i][j], i == j ? 1.0 : 0.0, 1e-6);
  EXPECT_EQ(m.I_coor, before.I_coor);

  // Another origin and axes: the matrix maps new coordinates back.
  mc::molecule_type t = make_molecule('C', {{0.3f, -1, 2}, {1, 1, 1}, {-1, 2, 0.5f}, {2, -1, 0}});
  // Atom 3 becomes the origin, atom 1 gives the x axis and atom 4 the xy plane. The result lists
  // them first, so entry 1 must have y = 0 and entry 2 must have z = 0 with y positive.
  mc::fix_orient_cartesian(t, &out, 3, 1, 4, &frame);
  EXPECT_FALSE(mc::err_molec);
  EXPECT_EQ(fortio::trim(out.AtName[0]), "A3");
  EXPECT_NEAR(out.I_coor[1][1], 0.0f, 1e-6);
  EXPECT_NEAR(out.I_coor[2][2], 0.0f, 1e-6);
  EXPECT_GT(out.I_coor[2][1], 0.0f);
  for (int i = 0; i < 4; ++i) {
    const auto& v = out.I_coor[i];
    // The atoms were reordered, so the old number is read from the label before positions are
    // compared.
    const int old = std::stoi(fortio::trim(out.AtName[i]).substr(1)) - 1;
    // Old position = frame times new position plus the old position of the origin atom, which is
    // t.I_coor[2] for atom 3.
    for (int r = 0; r < 3; ++r)
      EXPECT_NEAR(frame[r][0] * v[0] + frame[r][1] * v[1] + frame[r][2] * v[2] + t.I_coor[2][r], t.I_coor[old][r], 1e-5);
  }
}

TEST(FixOrient, Refusals) {
  struct row {
    std::vector<rvec3> x;
    int n2;
    const char* message;
  };
  // The origin is atom 1 in each row and n2 names the X-axis atom. The rows use different
  // messages, so each also shows which condition was met.
  const row rows[] = {
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, "The atom defining origin and X axis is the same"},
      {{{0, 0, 0}, {1, 0, 0}}, 2, "Error in Fix_Orient_Cartesian: You need at least three atoms"},
      {{{1, 1, 1}, {1, 1, 1}, {0, 1, 0}}, 2, "Error in Fix_Orient_Cartesian: the origin atom and the X-axis atom coincide"},
      {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, 2, "Error in Fix_Orient_Cartesian: the three atoms defining the frame are collinear"},
  };
  for (const auto& r : rows) {
    mc::molecule_type m = make_molecule('C', r.x);
    const mc::molecule_type before = m;
    // The target starts with one atom, so finding it empty afterwards proves that the refused call
    // cleared it.
    mc::molecule_type out = make_molecule('C', {{1, 1, 1}});
    mc::fix_orient_cartesian(m, &out, 1, r.n2);
    EXPECT_EQ(mess(), r.message);
    EXPECT_EQ(m.I_coor, before.I_coor);
    EXPECT_TRUE(out.I_coor.empty());
    // The row with n2 = 1 is left out: the in-place call takes the default atoms, and the three
    // atoms of that row give a good frame.
    if (r.n2 == 2) {  // the same refusal in place
      mc::fix_orient_cartesian(m);
      EXPECT_TRUE(mc::err_molec);
      EXPECT_EQ(m.I_coor, before.I_coor);
    }
  }
}
