// molecular_crystals: the molecule record, rotations from orientation angles
// (against scipy, tests/data/molecules/euler_scipy.txt from
// tools/make_molecules_euler.py), the Z-matrix coordinates of one atom and
// the Z-matrix atom ordering.
#include <fstream>
#include <random>
#include <sstream>

#include "test_molecules_common.h"

using namespace mol_test;

namespace {

// The expected values are listed row by row, so element (i, j) is at 3 * i + j; row 1, column 2 is
// at index 5. The failure text counts from 1.
void expect_matrix(const mc::rmat3& m, const std::array<double, 9>& want, double tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], want[3 * i + j], tol) << "element " << i + 1 << "," << j + 1;
}

// One line of the data file: the letter for the kind of angles, three angles in degrees and the
// nine matrix elements row by row.
struct euler_row {
  char kind;
  float a1, a2, a3;
  std::array<double, 9> m;
};

// A file that cannot be opened gives an empty list, not an error, so a caller that depends on the
// data must check the number of rows.
std::vector<euler_row> scipy_rows() {
  std::vector<euler_row> rows;
  std::ifstream in(std::string(TESS_DATA_DIR) + "/molecules/euler_scipy.txt");
  std::string line;
  while (std::getline(in, line)) {
    // The test for an empty line has to come first, since line[0] is then the terminator and would
    // pass as data.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    euler_row r{};
    s >> r.kind >> r.a1 >> r.a2 >> r.a3;
    for (double& v : r.m) s >> v;
    rows.push_back(r);
  }
  return rows;
}

}  // namespace

TEST(MoleculeRecord, InitWithoutAtomsLeavesArraysUnallocated) {
  // An absent, a zero and a negative count must all mean no atoms; a negative one converted to a
  // size would ask for an enormous array.
  for (std::optional<int> n : {std::optional<int>(), std::optional<int>(0), std::optional<int>(-3)}) {
    // The record is filled first, so that every cleared field below is the work of init_molecule
    // and not of the constructor.
    mc::molecule_type m = make_molecule('C', {{1, 2, 3}, {4, 5, 6}});
    m.Placed = m.Euler_Set = m.Conn_Given = true;
    m.Euler_Matrix[0][0] = 1.0f;
    mc::init_molecule(m, n);
    EXPECT_EQ(m.N_Atoms, 0);
    EXPECT_TRUE(m.AtName.empty() && m.I_coor.empty() && m.Conn.empty() && m.Tb.empty());
    EXPECT_FALSE(m.Placed || m.Euler_Set || m.Conn_Given);
    EXPECT_EQ(m.Molecule_Name, std::string(80, ' '));
    EXPECT_EQ(m.Coordinates_Type, ' ');
    EXPECT_EQ(m.TLS_Kind, "   ");
    EXPECT_EQ(m.Euler_Matrix[0][0], 0.0f);  // the zero matrix, not the identity
  }
}

// Going from five atoms to three must not keep the first three: every per-atom array gets the new
// length and blank or zero contents.
TEST(MoleculeRecord, ReinitialisingGivesFreshAtoms) {
  mc::molecule_type m = make_molecule('Z', {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}});
  m.Conn[4] = {1, 2, 3};
  mc::init_molecule(m, 3);
  ASSERT_EQ(m.N_Atoms, 3);
  for (const auto* v : {&m.AtName, &m.AtSymb}) ASSERT_EQ(v->size(), 3u);
  ASSERT_EQ(m.I_coor.size(), 3u);
  ASSERT_EQ(m.INb.size(), 3u);
  ASSERT_EQ(m.Conn.size(), 3u);
  EXPECT_EQ(m.AtName[0], "      ");
  EXPECT_EQ(m.AtSymb[2], "    ");
  EXPECT_EQ(m.I_coor[1], (rvec3{0, 0, 0}));
  // Initialising gives zero for B and occupancy; the 0.5 and 1.0 seen after reading a block are
  // set by the reader.
  EXPECT_EQ(m.biso[0], 0.0f);
  EXPECT_EQ(m.occ[0], 0.0f);
  EXPECT_EQ(m.Coordinates_Type, ' ');
  EXPECT_EQ(fortio::trim(m.Molecule_Name), "");
}

TEST(EulerMatrix, SpecialAngles) {
  mc::rmat3 m{};
  mc::set_euler_matrix('P', 0, 0, 0, m);
  expect_matrix(m, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-6);
  mc::set_euler_matrix('E', 0, 0, 0, m);
  expect_matrix(m, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-6);
  // With theta and chi at 0, a phi of 90 is a quarter turn about z. The first column is (0, 1, 0),
  // so x is carried to y.
  mc::set_euler_matrix('P', 90, 0, 0, m);
  expect_matrix(m, {0, -1, 0, 1, 0, 0, 0, 0, 1}, 1e-6);
  // Lower-case "e" and "T" are polar angles.
  mc::rmat3 p{}, e{}, t{};
  mc::set_euler_matrix('P', 20, 30, 40, p);
  // Only a capital 'E' selects Euler angles here. The block reader turns "e" into 'E' itself, but
  // a direct caller has to pass the capital.
  mc::set_euler_matrix('e', 20, 30, 40, e);
  mc::set_euler_matrix('T', 20, 30, 40, t);
  EXPECT_EQ(p, e);
  EXPECT_EQ(p, t);
  // With theta = 0 only phi + chi matters.
  mc::rmat3 a{}, b{};
  // Both sums are 60 degrees, so the two matrices must agree although the angles differ.
  mc::set_euler_matrix('P', 10, 0, 50, a);
  mc::set_euler_matrix('P', 45, 0, 15, b);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], 1e-6);
}

TEST(EulerMatrix, AgreesWithScipyZyzRotations) {
  const auto rows = scipy_rows();
  // Without this check an absent or shortened data file would let the loop below pass with little
  // or nothing compared.
  ASSERT_GE(rows.size(), 40u);
  for (const auto& r : rows) {
    // Adds the kind and the angles to each failure, since expect_matrix reports only the element.
    SCOPED_TRACE(std::string(1, r.kind) + " " + std::to_string(r.a1) + " " + std::to_string(r.a2) + " " +
                 std::to_string(r.a3));
    mc::rmat3 m{};
    mc::set_euler_matrix(r.kind, r.a1, r.a2, r.a3, m);
    expect_matrix(m, r.m, 2e-6);
  }
}

// Matrices are compared, not angles, because several triples describe one rotation: at theta = 0
// only phi + chi is determined. Rows given as Euler angles are rebuilt from polar ones too, with a
// looser tolerance for the two extra conversions.
TEST(EulerMatrix, PolarAnglesRebuildTheMatrix) {
  // Including the poles (theta 0 and 180) with angles of either sign.
  for (const auto& r : scipy_rows()) {
    mc::rmat3 m{}, back{};
    mc::set_euler_matrix(r.kind, r.a1, r.a2, r.a3, m);
    const mc::rvec3 a = mc::detail::polar_angles(m);
    mc::set_euler_matrix('P', a[0], a[1], a[2], back);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(back[i][j], m[i][j], 2e-5);
  }
  for (float chi : {-150.0f, -35.0f, 35.0f, 150.0f})
    for (float theta : {0.0f, 180.0f}) {
      mc::rmat3 m{}, back{};
      mc::set_euler_matrix('P', 0, theta, chi, m);
      const mc::rvec3 a = mc::detail::polar_angles(m);
      mc::set_euler_matrix('P', a[0], a[1], a[2], back);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(back[i][j], m[i][j], 2e-5) << theta << " " << chi;
    }
}

TEST(ZmatrixOneAtom, FromCartesian) {
  // Xj is the origin, Xk lies on the x axis and Xl in the xy plane on the +y side, so the expected
  // values can be worked out by hand.
  const rvec3 xj{0, 0, 0}, xk{1, 0, 0}, xl{1, 1, 0};
  struct row {
    rvec3 xi;
    rvec3 z;
  };
  // For (-1, 0, 1) the distance is the square root of 2, and the cosine of the angle at Xj is -1 /
  // 1.41421, giving 135 degrees. In the third row Xi lies in the plane of the references but
  // across the axis from Xl, so the torsion is a half turn.
  const row rows[] = {
      {{-1, 0, 1}, {1.41421f, 135, 90}},
      {{-1, 0, -1}, {1.41421f, 135, -90}},
      {{0.5f, -1, 0}, {1.11803f, 63.43495f, 180}},  // -180 is stored as +180
      {{2, 0, 0}, {2, 0, 0}},                       // on the line: angle 0, torsion 0
  };
  for (const auto& r : rows) {
    rvec3 z{};
    mc::get_z_from_cartesian(z, r.xi, xj, xk, xl);
    EXPECT_VEC3_NEAR(z, r.z[0], r.z[1], r.z[2], 2e-4);
  }
  // The sign is the opposite of IUPAC's: these four points have +90 there.
  rvec3 z{};
  mc::get_z_from_cartesian(z, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1});
  EXPECT_VEC3_NEAR(z, 1, 90, -90, 1e-4);
}

TEST(ZmatrixOneAtom, ToCartesian) {
  const rvec3 xj{0, 0, 0}, xk{1, 0, 0}, xl{1, 1, 0};
  rvec3 x{};
  // An angle of 90 leaves no x component, and torsion 0 puts the atom on Xl's side of the axis. A
  // torsion of -90 then points along -z, the same sign convention as in the opposite conversion
  // above.
  mc::get_cartesian_from_z({1.5f, 90, 0}, x, xj, xk, xl);
  EXPECT_VEC3_NEAR(x, 0, 1.5, 0, 1e-6);
  mc::get_cartesian_from_z({1.5f, 90, 180}, x, xj, xk, xl);
  EXPECT_VEC3_NEAR(x, 0, -1.5, 0, 1e-6);
  mc::get_cartesian_from_z({1.5f, 90, -90}, x, xj, xk, xl);
  EXPECT_VEC3_NEAR(x, 0, 0, -1.5, 1e-6);
  // A torsion written in [0, 360) means the same turn as its value less 360.
  mc::get_cartesian_from_z({1.5f, 90, 270}, x, xj, xk, xl);
  EXPECT_VEC3_NEAR(x, 0, 0, -1.5, 1e-6);
  mc::get_cartesian_from_z({1.5f, 60, 300}, x, xj, xk, xl);
  rvec3 y{};
  mc::get_cartesian_from_z({1.5f, 60, -60}, y, xj, xk, xl);
  EXPECT_VEC3_NEAR(x, y[0], y[1], y[2], 1e-6);
}

TEST(ZmatrixOneAtom, RoundTripOverRandomPositions) {
  // The fixed seed repeats the same positions on every run, so a failing n can be reproduced.
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> u(-3.0f, 3.0f);
  for (int n = 0; n < 500; ++n) {
    const rvec3 xi{u(gen), u(gen), u(gen)}, xj{u(gen), u(gen), u(gen)}, xk{u(gen), u(gen), u(gen)},
        xl{u(gen), u(gen), u(gen)};
    rvec3 z{}, back{};
    mc::get_z_from_cartesian(z, xi, xj, xk, xl);
    // The torsion range is half open: a half turn has to come out as +180, so -180 itself is
    // excluded.
    EXPECT_GT(z[2], -180.0f);
    EXPECT_LE(z[2], 180.0f);
    mc::get_cartesian_from_z(z, back, xj, xk, xl);
    // The allowed error grows with the bond length, as single-precision rounding does: 6e-7 at
    // distance 1 and 3e-6 at distance 9.
    EXPECT_LT(dist(back, xi), 3e-7 * (1.0 + dist(xi, xj))) << n;
  }
}

TEST(ZmatrixOneAtom, RoundTripNearStraightAnglesAndPlanarTorsions) {
  // Bonded neighbours 1.5 A apart; the atom near the planes and the lines
  // where an arccosine of a single-precision cosine loses 1e-4 A.
  const rvec3 xj{0, 0, 0}, xk{1.5f, 0, 0}, xl{2.2f, 1.3f, 0};
  struct cs {
    rvec3 xi;
    float tau;  // the exact torsion, where it matters
  };
  // In the first row the atom is 1e-4 out of the plane at 1.3 from the axis, which is 1e-4 / 1.3
  // radians or 0.0044074 degrees, so the torsion is 180 less that.
  for (const cs c : {cs{{-0.6f, -1.3f, 1e-4f}, 179.9955926f}, cs{{-0.6f, -1.3f, -1e-4f}, -179.9955926f},
                     cs{{-0.6f, 1.3f, 1e-4f}, 0.0044074f}, cs{{-1.4f, 2e-4f, 1e-4f}, 0},
                     cs{{-1.4f, -1e-4f, -2e-4f}, 0}, cs{{-0.6f, -1.3f, 0.0f}, 180.0f}}) {
    rvec3 z{}, back{};
    mc::get_z_from_cartesian(z, c.xi, xj, xk, xl);
    // Zero marks rows almost on the axis, where a tiny shift turns the torsion a long way; there
    // only the rebuilt position is checked. Floats near 180 are about 1.5e-5 apart, so the
    // tolerance is little more than one step.
    if (c.tau != 0) {
      EXPECT_NEAR(z[2], c.tau, 2e-5) << c.xi[2];
    }
    mc::get_cartesian_from_z(z, back, xj, xk, xl);
    EXPECT_LT(dist(back, c.xi), 1e-6) << c.xi[0] << " " << c.xi[1] << " " << c.xi[2];
  }
}

TEST(ZmatrixOneAtom, DegenerateInputGivesFiniteResults) {
  rvec3 z{}, x{};
  // A zero-length bond has no direction, and dividing by its length would give NaN for the angles.
  mc::get_z_from_cartesian(z, {1, 1, 1}, {1, 1, 1}, {2, 1, 1}, {2, 2, 1});  // Xi = Xj
  for (float v : z) EXPECT_TRUE(std::isfinite(v));
  mc::get_z_from_cartesian(z, {0, 1, 0}, {1, 1, 1}, {1, 1, 1}, {2, 2, 1});  // Xk = Xj
  for (float v : z) EXPECT_TRUE(std::isfinite(v));
  // Coincident and collinear reference atoms: a finite point at the given
  // distance from Xj.
  mc::get_cartesian_from_z({1.5f, 60, 30}, x, {0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  EXPECT_NEAR(dist(x, {0, 0, 0}), 1.5, 1e-5);
  mc::get_cartesian_from_z({1.5f, 60, 30}, x, {0, 0, 0}, {1, 0, 0}, {2, 0, 0});
  EXPECT_NEAR(dist(x, {0, 0, 0}), 1.5, 1e-5);
  // 1.5 * cos(60) = 0.75. On collinear references only the direction around the axis is undefined,
  // so the distance and the angle must still hold.
  EXPECT_NEAR(x[0], 0.75, 1e-5);  // the angle to the reference axis is kept
}

// ---------------------------------------------------------------- fix_order
namespace {

// Joins the one-letter names into a word such as "cabde", so that a whole ordering can be compared
// at once.
std::string order_of(const mc::molecule_type& m) {
  std::string s;
  for (const auto& n : m.AtName) s += fortio::trim(n);
  return s;
}

// Atom i carries its original index in its letter, its x coordinate, its B and one INb entry, so
// any value separated from its atom can be recognised. Letters limit n to 26.
mc::molecule_type lettered(int n) {
  std::vector<rvec3> x;
  for (int i = 0; i < n; ++i) x.push_back({static_cast<float>(i), 0, 0});
  mc::molecule_type m = make_molecule('C', x);
  for (int i = 0; i < n; ++i) {
    m.AtName[i] = fortio::fixlen(std::string(1, static_cast<char>('a' + i)), 6);
    m.biso[i] = static_cast<float>(i);
    m.INb[i][9] = i;
  }
  return m;
}

}  // namespace

TEST(FixOrder, MovesTheThreeAtomsToTheFront) {
  struct row {
    int n1, n2, n3;
    const char* order;
  };
  // The numbers are 1-based positions in the input, and atoms not named keep their relative order:
  // 2, 5, 4 takes b, e, d and leaves a, c behind them.
  const row rows[] = {{1, 2, 3, "abcde"}, {3, 1, 2, "cabde"}, {5, 4, 1, "edabc"}, {2, 5, 4, "bedac"}};
  for (const auto& r : rows) {
    mc::molecule_type m = lettered(5), out;
    mc::fix_order(m, &out, r.n1, r.n2, r.n3);
    EXPECT_FALSE(mc::err_molec);
    EXPECT_EQ(order_of(out), r.order);
    EXPECT_EQ(order_of(m), "abcde");  // the input is untouched
    // Every per-atom value travels with its atom.
    for (int i = 0; i < 5; ++i) {
      const int old = out.AtName[i][0] - 'a';
      EXPECT_EQ(out.biso[i], static_cast<float>(old));
      EXPECT_EQ(out.INb[i][9], old);
      EXPECT_EQ(out.I_coor[i][0], static_cast<float>(old));
    }
    // With a null output the molecule itself is reordered, which is why this call comes after the
    // checks that m was left alone.
    mc::fix_order(m, nullptr, r.n1, r.n2, r.n3);
    EXPECT_EQ(order_of(m), r.order);
  }
}

TEST(FixOrder, RenumbersTheConnectivityWhenGiven) {
  for (bool given : {true, false}) {
    mc::molecule_type m = lettered(4), out;
    m.Conn = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}};
    m.Conn_Given = given;
    mc::fix_order(m, &out, 4, 1, 2);
    EXPECT_EQ(order_of(out), "dabc");
    // The new order d, a, b, c maps old numbers 1, 2, 3, 4 to 2, 3, 4, 1. Atom d referred to 3, 2,
    // 1 and so now to 4, 3, 2, while 0 still means no reference. Without Conn_Given the rows
    // travel with their atoms but the numbers inside them stay as they were.
    const std::vector<mc::ivec3> want = given ? std::vector<mc::ivec3>{{4, 3, 2}, {0, 0, 0}, {2, 0, 0}, {3, 2, 0}}
                                              : std::vector<mc::ivec3>{{3, 2, 1}, {0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
    EXPECT_EQ(out.Conn, want);
  }
  // References of atoms after the moved one are renumbered too: atom e keeps
  // naming the same atoms after b comes to the front.
  mc::molecule_type m = lettered(5);
  m.Conn = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {2, 4, 3}};
  m.Conn_Given = true;
  mc::fix_order(m, nullptr, 2, 1, 3);
  EXPECT_EQ(order_of(m), "bacde");
  // Only a and b change places, so 2 becomes 1 while 4 and 3 keep their meaning.
  EXPECT_EQ(m.Conn[4], (mc::ivec3{1, 4, 3}));
}

TEST(FixOrder, Refusals) {
  struct row {
    int n1, n2, n3, atoms;
    const char* message;
  };
  // The three atoms must differ and lie within the molecule. A molecule without atoms gets its own
  // message, although the numbers 1, 2, 3 would be out of range as well.
  const row rows[] = {
      {1, 1, 1, 5, "The atom defining origin and X axis is the same"},
      {2, 5, 5, 5, "The atom defining the Plane XY is equal to the origin or that define the X axis"},
      {6, 1, 2, 5, "Error in Fix_Order: the atom numbers must lie between 1 and the number of atoms"},
      {0, 1, 2, 5, "Error in Fix_Order: the atom numbers must lie between 1 and the number of atoms"},
      {1, 2, -4, 5, "Error in Fix_Order: the atom numbers must lie between 1 and the number of atoms"},
      {1, 2, 3, 0, "Error in Fix_Order: The optional variable was not dimensioned!"},
  };
  for (const auto& r : rows) {
    mc::molecule_type m = lettered(r.atoms);
    // The output starts with two atoms, so that the checks below can tell an emptied result from
    // one that was never touched.
    mc::molecule_type out = lettered(2);
    mc::fix_order(m, &out, r.n1, r.n2, r.n3);
    EXPECT_TRUE(mc::err_molec);
    EXPECT_EQ(mess(), r.message);
    // The message buffer keeps its fixed length of 256 characters, padded with blanks.
    EXPECT_EQ(mc::err_molec_mess.size(), 256u);
    EXPECT_EQ(order_of(m), order_of(lettered(r.atoms)));
    EXPECT_EQ(out.N_Atoms, 0);
    EXPECT_TRUE(out.AtName.empty());
  }
  // No atoms, no output molecule, default positions: nothing to do, no error.
  mc::molecule_type empty;
  mc::fix_order(empty);
  EXPECT_FALSE(mc::err_molec);
  // Fewer atoms than three, with positions that move none: no error either.
  mc::molecule_type two = lettered(2);
  // Position 3 does not exist in a molecule of two atoms, but asking for atom 3 in third place
  // moves nothing and is accepted.
  mc::fix_order(two, nullptr, 2, 1, 3);
  EXPECT_FALSE(mc::err_molec);
  EXPECT_EQ(order_of(two), "ba");
}
