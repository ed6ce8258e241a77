// molecular_crystals: the twelve coordinate conversions, their refusals, and
// a property test: no conversion changes an interatomic distance.
#include <functional>
#include <map>
#include <random>

#include "test_molecules_common.h"

using namespace mol_test;

namespace {

// Built on the first call and shared from then on, so references and pointers to it stay valid
// between tests. No angle is 90 degrees, which makes the off-diagonal terms of the cell matrices
// count.
const crystal_types::crystal_cell_type& cell() {
  static const auto c = make_cell({7.1f, 8.3f, 9.7f}, {81.0f, 97.0f, 103.0f});
  return c;
}

// Builds a Cartesian molecule with a place in the crystal: Centre is in fractional coordinates and
// Orientation holds three angles in degrees that are read according to Rotation_Kind. The
// conversions to fractional coordinates refuse a molecule whose Placed is false.
mc::molecule_type placed(std::vector<rvec3> x, rvec3 centre = {0.3f, 0.2f, 0.6f}, rvec3 angles = {25, 40, -70}) {
  mc::molecule_type m = make_molecule('C', x);
  m.Placed = true;
  m.Rotation_Kind = 'E';
  m.Centre = centre;
  m.Orientation = angles;
  return m;
}

// Cartesian positions (crystal frame) of a fractional molecule.
std::vector<rvec3> cart_of_frac(const mc::molecule_type& m, const crystal_types::crystal_cell_type& c) {
  // Multiplies the cell matrix with each fractional position and ignores Centre and Orientation.
  // The result stands in the crystal's frame and not in the molecule's own, so a comparison with
  // other coordinates has to go through distances.
  std::vector<rvec3> r;
  for (const auto& f : m.I_coor) {
    rvec3 x{};
    for (int i = 0; i < 3; ++i)
      x[i] = static_cast<float>(static_cast<double>(c.Cr_Orth_cel[i][0]) * f[0] + c.Cr_Orth_cel[i][1] * f[1] +
                                c.Cr_Orth_cel[i][2] * f[2]);
    r.push_back(x);
  }
  return r;
}

std::vector<rvec3> cart_of_spher(const mc::molecule_type& m) {
  std::vector<rvec3> r;
  for (const auto& s : m.I_coor) {
    // The entries are radius, angle from +z and azimuth, the angles in degrees. For example {2,
    // 90, 90} becomes (0, 2, 0).
    const double t = s[1] * M_PI / 180.0, p = s[2] * M_PI / 180.0;
    r.push_back({static_cast<float>(s[0] * std::sin(t) * std::cos(p)), static_cast<float>(s[0] * std::sin(t) * std::sin(p)),
                 static_cast<float>(s[0] * std::cos(t))});
  }
  return r;
}

// Positions from a Z-matrix by the usual construction, written here in double
// precision and with the IUPAC torsion, which is minus the stored one.
std::vector<rvec3> cart_of_zmatrix(const mc::molecule_type& m) {
  using d3 = std::array<double, 3>;
  auto sub = [](d3 a, d3 b) { return d3{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
  auto crs = [](d3 a, d3 b) { return d3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; };
  auto unit = [](d3 a) {
    const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return d3{a[0] / n, a[1] / n, a[2] / n};
  };
  // The atoms are placed in order, so an atom may refer only to earlier ones; a later one would
  // still hold its initial zeros here.
  std::vector<d3> x(m.I_coor.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const auto z = m.I_coor[i];
    const double d = z[0], a = z[1] * M_PI / 180.0, t = -z[2] * M_PI / 180.0;
    if (i == 0) {
      // The first atom is the origin whatever its three numbers say, and the second uses only its
      // distance, along +x.
      x[0] = {0, 0, 0};
      continue;
    }
    if (i == 1) {
      x[1] = {d, 0, 0};
      continue;
    }
    // Reference atoms: A (bonded), B (angle), C (torsion); C is a point off
    // the line for atom 3.
    const d3 A = x[m.Conn[i][0] - 1], B = x[m.Conn[i][1] - 1];
    // Atoms 1 and 2 both lie on the x axis and cannot span a plane, so atom 3 borrows a point one
    // unit from B in y.
    const d3 C = i == 2 ? d3{B[0], B[1] + 1.0, B[2]} : x[m.Conn[i][2] - 1];
    const d3 bc = unit(sub(A, B));
    const d3 n = unit(crs(sub(B, C), bc));
    // With bc along +x and C on the +y side of B, n is +z and mm is +y. The vector mm thus points
    // to the side of C, and torsion 0 puts the new atom on that side.
    const d3 mm = crs(n, bc);
    // The angle is measured at A, between B and the new atom. At 180 degrees the first component
    // is +d, straight on from A and away from B; at 90 degrees it is zero.
    const d3 loc{-d * std::cos(a), d * std::sin(a) * std::cos(t), d * std::sin(a) * std::sin(t)};
    // For atom 3 the torsion reference puts it on the +y side.
    const d3 l = i == 2 ? d3{-d * std::cos(a), d * std::sin(a), 0.0} : loc;
    // For atom 3 the fixed axes replace mm and n, so it lands at +y whether it is bonded to atom 1
    // or to atom 2.
    const d3 y = i == 2 ? d3{0, 1, 0} : mm;
    const d3 zz = i == 2 ? d3{0, 0, 1} : n;
    for (int k = 0; k < 3; ++k) x[i][k] = A[k] + l[0] * bc[k] + l[1] * y[k] + l[2] * zz[k];
  }
  std::vector<rvec3> r;
  for (const auto& v : x) r.push_back({static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])});
  return r;
}

std::vector<rvec3> positions(const mc::molecule_type& m) {
  // Brings a molecule of any of the four kinds to Cartesian positions without the conversions
  // under test. Fractional molecules are read with cell(), so they must have been made with it. An
  // unknown kind gives an empty list, which the size check of expect_same_distances rejects.
  switch (m.Coordinates_Type) {
    case 'C': return m.I_coor;
    case 'F': return cart_of_frac(m, cell());
    case 'S': return cart_of_spher(m);
    case 'Z': return cart_of_zmatrix(m);
    default: return {};
  }
}

void expect_same_distances(const std::vector<rvec3>& a, const std::vector<rvec3>& b, double tol) {
  // The loops below index b with the size of a, so a mismatch has to end the helper here.
  ASSERT_EQ(a.size(), b.size());
  // Comparing each pair once frees the check from the frame: a shifted or rotated molecule has the
  // same distances.
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = i + 1; j < a.size(); ++j)
      EXPECT_NEAR(dist(a[i], a[j]), dist(b[i], b[j]), tol) << "atoms " << i + 1 << " " << j + 1;
}

}  // namespace

// ------------------------------------------------ from Cartesian coordinates
TEST(CartesianToSpherical, Table) {
  mc::init_err_molec();
  // The atoms cover the places where an angle is undefined or jumps: the origin gives zero for
  // both angles, the z axis gives azimuth 0, (0, -1, 0) gives -90 and not 270, and (-1, 0, 0)
  // gives +180.
  mc::molecule_type m = make_molecule('C', {{0, 0, 0}, {0, 0, 2}, {0, 0, -2}, {0, -1, 0}, {-1, 0, 0}, {1, 1, 0}});
  mc::cartesian_to_spherical(m);
  ASSERT_FALSE(mc::err_molec);
  EXPECT_EQ(m.Coordinates_Type, 'S');
  const rvec3 want[] = {{0, 0, 0}, {2, 0, 0}, {2, 180, 0}, {1, 90, -90}, {1, 90, 180}, {1.41421f, 90, 45}};
  for (int i = 0; i < 6; ++i) EXPECT_VEC3_NEAR(m.I_coor[i], want[i][0], want[i][1], want[i][2], 1e-4);
}

TEST(Conversions, WrongKindsAndEmptyMolecules) {
  const auto& c = cell();
  // One line of the table for each conversion. The member kind is the input it accepts, wrong the
  // message for another kind and none the message for a molecule without atoms. The wording
  // differs between the conversions and is compared in full.
  struct row {
    const char* name;
    char kind;
    std::function<void(mc::molecule_type&, mc::molecule_type*)> call;
    const char* wrong;
    const char* none;
  };
  // The lambdas hide which conversions take a cell, so the loop below can treat the twelve alike.
  // A null target asks for conversion in place.
  const row rows[] = {
      {"c2f", 'C', [&](auto& m, auto* o) { mc::cartesian_to_fractional(m, c, o); },
       "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates",
       "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable"},
      {"c2s", 'C', [&](auto& m, auto* o) { mc::cartesian_to_spherical(m, o); },
       "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates",
       "Error in Cartesian_to_Spherical: No atoms are defined"},
      {"c2z", 'C', [&](auto& m, auto* o) { mc::cartesian_to_zmatrix(m, o); },
       "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates",
       "Error in Cartesian_to_Zmatrix: Not atoms are defined"},
      {"f2c", 'F', [&](auto& m, auto* o) { mc::fractional_to_cartesian(m, c, o); },
       "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates",
       "Error in Fractional_to_Cartesian: No atoms are defined"},
      {"f2s", 'F', [&](auto& m, auto* o) { mc::fractional_to_spherical(m, c, o); },
       "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates",
       "Error in Fractional_to_Spherical: No atoms are defined"},
      {"f2z", 'F', [&](auto& m, auto* o) { mc::fractional_to_zmatrix(m, c, o); },
       "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates",
       "Error in Fractional_to_Zmatrix: No atoms are defined"},
      {"s2c", 'S', [&](auto& m, auto* o) { mc::spherical_to_cartesian(m, o); },
       "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_Cartesian: No atoms are defined"},
      {"s2f", 'S', [&](auto& m, auto* o) { mc::spherical_to_fractional(m, c, o); },
       "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_Fractional: No atoms are defined"},
      {"s2z", 'S', [&](auto& m, auto* o) { mc::spherical_to_zmatrix(m, o); },
       "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_ZMatrix: No atoms are defined"},
      {"z2c", 'Z', [&](auto& m, auto* o) { mc::zmatrix_to_cartesian(m, o); },
       "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix",
       "Error in Zmatrix_to_Cartesian: Not atoms are defined"},
      {"z2f", 'Z', [&](auto& m, auto* o) { mc::zmatrix_to_fractional(m, c, o); },
       "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates",
       "Error in Zmatrix_to_Fractional: No atoms found"},
      {"z2s", 'Z', [&](auto& m, auto* o) { mc::zmatrix_to_spherical(m, o); },
       "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates",
       "Error in Zmatrix_to_Spherical: No atoms found"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The kind is compared exactly: a lower-case letter is refused.
    mc::init_err_molec();
    mc::molecule_type m = make_molecule(static_cast<char>(std::tolower(r.kind)), {{1, 2, 3}, {2, 2, 3}, {2, 3, 3}});
    const auto before = m.I_coor;
    // The target holds an atom beforehand, so an empty one afterwards shows the clearing and not
    // merely an untouched default.
    mc::molecule_type out = make_molecule('C', {{1, 1, 1}});
    r.call(m, &out);
    EXPECT_EQ(mess(), r.wrong);
    EXPECT_EQ(m.I_coor, before);
    EXPECT_TRUE(out.I_coor.empty());  // emptied on entry
    EXPECT_EQ(out.N_Atoms, 0);
    mc::init_err_molec();
    mc::molecule_type empty;
    // The kind is right this time, so the call gets past the first check and reaches the one for
    // missing atoms.
    empty.Coordinates_Type = r.kind;
    r.call(empty, nullptr);
    EXPECT_EQ(mess(), r.none);
  }
}

TEST(CartesianToFractional, NeedsAPlacedMoleculeAndCarriesTheRotation) {
  mc::init_err_molec();
  // make_molecule gives no place in the crystal, so the conversion has no centre and rotation to
  // work with and must leave the kind at 'C'.
  mc::molecule_type m = make_molecule('C', {{0, 0, 0}, {1, 0, 0}});
  mc::cartesian_to_fractional(m, cell());
  EXPECT_EQ(mess(), "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
  EXPECT_EQ(m.Coordinates_Type, 'C');

  mc::init_err_molec();
  // Besides the atom at the origin, a second one off the axes makes the rotation visible in the
  // round trip.
  mc::molecule_type p = placed({{0, 0, 0}, {1.2f, 0.3f, -0.4f}});
  mc::molecule_type out;
  mc::cartesian_to_fractional(p, cell(), &out);
  ASSERT_FALSE(mc::err_molec);
  // With a separate target, the rotation matrix and its mark go only into out; the source keeps
  // its state.
  EXPECT_FALSE(p.Euler_Set);
  EXPECT_EQ(p.Coordinates_Type, 'C');
  EXPECT_TRUE(out.Euler_Set);
  mc::rmat3 e{};
  // Built from the same kind and angles as placed() stores, so the matrices are compared for exact
  // equality.
  mc::set_euler_matrix('E', 25, 40, -70, e);
  EXPECT_EQ(out.Euler_Matrix, e);
  EXPECT_VEC3_NEAR(out.I_coor[0], 0.3, 0.2, 0.6, 1e-6);  // the origin sits on the centre

  // And back, in place.
  mc::fractional_to_cartesian(out, cell());
  ASSERT_FALSE(mc::err_molec);
  EXPECT_EQ(out.Coordinates_Type, 'C');
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out.I_coor[i][k], p.I_coor[i][k], 2e-6);
}

TEST(FractionalToCartesian, UnplacedMoleculesTakeTheStandardFrame) {
  mc::init_err_molec();
  mc::molecule_type m = make_molecule('F', {{0.1f, 0.2f, 0.3f}, {0.25f, 0.2f, 0.3f}, {0.2f, 0.35f, 0.25f}, {0.3f, 0.3f, 0.4f}});
  // Taken before the call, because the conversion in place overwrites the fractional values.
  const auto crystal = cart_of_frac(m, cell());
  mc::fractional_to_cartesian(m, cell());
  ASSERT_FALSE(mc::err_molec);
  EXPECT_VEC3_NEAR(m.I_coor[0], 0, 0, 0, 1e-6);
  // Atom 2 must lie on +x at its distance from atom 1, and atom 3 in the xy plane on the +y side.
  EXPECT_NEAR(m.I_coor[1][0], dist(crystal[0], crystal[1]), 1e-5);
  EXPECT_NEAR(m.I_coor[1][1], 0, 1e-6);
  EXPECT_NEAR(m.I_coor[2][2], 0, 1e-6);
  EXPECT_GT(m.I_coor[2][1], 0);
  expect_same_distances(m.I_coor, crystal, 1e-5);

  // Two atoms: atom 1 at the origin, atom 2 on +x; one atom at the origin.
  mc::molecule_type two = make_molecule('F', {{0.1f, 0.2f, 0.3f}, {0.3f, 0.1f, 0.2f}});
  const auto c2 = cart_of_frac(two, cell());
  mc::fractional_to_cartesian(two, cell());
  ASSERT_FALSE(mc::err_molec);
  EXPECT_VEC3_NEAR(two.I_coor[0], 0, 0, 0, 0);
  EXPECT_VEC3_NEAR(two.I_coor[1], dist(c2[0], c2[1]), 0, 0, 1e-5);

  // Collinear first atoms cannot give the frame.
  mc::molecule_type line = make_molecule('F', {{0.1f, 0.1f, 0.1f}, {0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f}});
  mc::fractional_to_cartesian(line, cell());
  EXPECT_EQ(mess(), "Error in Fix_Orient_Cartesian: the three atoms defining the frame are collinear");
  EXPECT_EQ(line.Coordinates_Type, 'F');
}

// ------------------------------------------------------ Cartesian to Z-matrix
TEST(CartesianToZmatrix, ThreeAtomsAndTheInputLeftAlone) {
  mc::init_err_molec();
  // Atom 3 is 1.5 from atom 2 at a right angle to atom 1, and has no torsion, hence {1.5, 90, 0}.
  // Atom 1 at 2.12 is in bonding range as well but farther away.
  mc::molecule_type m = make_molecule('C', {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}});
  const mc::molecule_type before = m;
  mc::molecule_type out;
  mc::cartesian_to_zmatrix(m, &out);
  ASSERT_FALSE(mc::err_molec) << mess();
  EXPECT_EQ(out.Coordinates_Type, 'Z');
  EXPECT_VEC3_NEAR(out.I_coor[0], 0, 0, 0, 0);
  EXPECT_VEC3_NEAR(out.I_coor[1], 1.5, 0, 0, 1e-6);
  EXPECT_VEC3_NEAR(out.I_coor[2], 1.5, 90, 0, 1e-4);
  EXPECT_EQ(out.Conn, (std::vector<mc::ivec3>{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}));
  EXPECT_TRUE(out.Conn_Given);
  // The connectivity was built on a copy: the input keeps everything.
  EXPECT_FALSE(m.Conn_Given);
  EXPECT_EQ(m.Conn, before.Conn);
  EXPECT_EQ(m.Coordinates_Type, 'C');
  // In place the molecule becomes the result.
  mc::cartesian_to_zmatrix(m);
  ASSERT_FALSE(mc::err_molec);
  EXPECT_TRUE(m.Conn_Given);
  EXPECT_EQ(m.Conn, out.Conn);
}

TEST(CartesianToZmatrix, ReorderingStaysInTheResult) {
  mc::init_err_molec();
  // A, C, B, D: only A-B, B-C and B-D bonded; the result lists A, B, C, D.
  mc::molecule_type m = make_molecule('C', {{0, 0, 0}, {2.5f, 1.2f, 0}, {1.5f, 0, 0}, {1.8f, -1.0f, 0.6f}});
  m.AtName = {"A     ", "C     ", "B     ", "D     "};
  const mc::molecule_type before = m;
  mc::molecule_type out;
  mc::cartesian_to_zmatrix(m, &out, nullptr, 0.6f, 1.7f);
  ASSERT_FALSE(mc::err_molec) << mess();
  EXPECT_EQ(out.AtName, (std::vector<std::string>{"A     ", "B     ", "C     ", "D     "}));
  EXPECT_EQ(m.AtName, before.AtName);
  EXPECT_EQ(m.I_coor, before.I_coor);
  EXPECT_EQ(m.Conn, before.Conn);
  EXPECT_FALSE(m.Conn_Given);

  // A connectivity failure leaves the input as it was too.
  mc::molecule_type far = make_molecule('C', {{0, 0, 0}, {9, 0, 0}, {1.5f, 0, 0}});
  const mc::molecule_type far_before = far;
  mc::cartesian_to_zmatrix(far);
  EXPECT_EQ(mess(), "Error in Cartesian_to_Zmatrix: the connectivity is wrong");
  EXPECT_EQ(far.AtName, far_before.AtName);
  EXPECT_EQ(far.Coordinates_Type, 'C');
}

TEST(CartesianToZmatrix, PlacedMolecules) {
  // Without a cell atom 1 must be at the origin (within 1e-5 squared).
  mc::init_err_molec();
  // 0.01 squared is 1e-4, above the limit of 1e-5. The 0.003 used further down gives 9e-6 and
  // passes.
  mc::molecule_type far = placed({{0.01f, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}});
  mc::cartesian_to_zmatrix(far);
  EXPECT_EQ(mess(), "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided");
  mc::init_err_molec();
  mc::molecule_type near = placed({{0.003f, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}});
  mc::cartesian_to_zmatrix(near);
  EXPECT_FALSE(mc::err_molec);
  // An offset below the limit is accepted without a correction of the centre.
  EXPECT_EQ(near.Centre, (rvec3{0.3f, 0.2f, 0.6f}));

  // With a cell every atom keeps its place in the crystal, and the stored
  // orientation rebuilds the stored rotation E R.
  mc::molecule_type m = placed({{0.4f, -0.3f, 0.2f}, {1.8f, 0.1f, 0.3f}, {2.3f, 1.5f, 0.1f}, {3.7f, 1.6f, 0.7f}, {1.6f, 2.5f, -0.5f}});
  mc::molecule_type f, z, f2;
  mc::init_err_molec();
  // f is the reference. It goes from m to fractional coordinates directly, while f2 takes the way
  // through the Z-matrix, and the two must agree atom by atom.
  mc::cartesian_to_fractional(m, cell(), &f);
  mc::cartesian_to_zmatrix(m, &z, &cell());
  ASSERT_FALSE(mc::err_molec) << mess();
  EXPECT_TRUE(z.Euler_Set);
  mc::rmat3 rebuilt{};
  // The three angles are read here as kind 'P' and must give back the stored matrix within 2e-5.
  mc::set_euler_matrix('P', z.Orientation[0], z.Orientation[1], z.Orientation[2], rebuilt);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(rebuilt[i][j], z.Euler_Matrix[i][j], 2e-5);
  EXPECT_EQ(z.Rotation_Kind, 'E');  // not changed
  mc::zmatrix_to_fractional(z, cell(), &f2);
  ASSERT_FALSE(mc::err_molec) << mess();
  // Atoms keep their order here (the chain is ordered), so compare directly.
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(f2.I_coor[i][k], f.I_coor[i][k], 2e-5) << i;
}

TEST(CartesianToZmatrix, Refusals) {
  // One case each: positions, references, whether the molecule is placed, and the expected
  // message. Where the message names an atom, the label shows which one stopped the conversion.
  struct row {
    const char* name;
    std::vector<rvec3> x;
    std::vector<mc::ivec3> conn;  // empty: built by the call
    bool place;
    const char* message;
  };
  const std::vector<rvec3> five{{0, 0, 0}, {1.5f, 0, 0}, {2, 1.4f, 0}, {3.5f, 1.4f, 0.3f}, {4, 2.8f, 0.3f}};
  // Valid references for the five-atom chain. The helper below replaces those of one atom, counted
  // from 1, so that only this atom can be at fault.
  const std::vector<mc::ivec3> good{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 3, 2}};
  auto with = [&](int atom, mc::ivec3 c) {
    auto v = good;
    v[atom - 1] = c;
    return v;
  };
  const row rows[] = {
      {"two atoms", {{0, 0, 0}, {1, 0, 0}}, {}, false, "Error in Cartesian_to_Zmatrix: You need at least three atoms"},
      {"zero reference", five, with(5, {4, 3, 0}), false, "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: A5"},
      {"reference past the atoms", five, with(5, {4, 9, 2}), false,
       "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: A5"},
      {"negative reference", five, with(4, {3, -2, 1}), false,
       "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: A4"},
      {"atoms 1 and 2 coincide", {{1, 1, 1}, {1, 1, 1}, {2, 2, 1}}, {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}, false,
       "Error in Cartesian_to_Zmatrix: coincident atoms define the position of atom: A2"},
      {"atom 3 on its partner", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, false,
       "Error in Cartesian_to_Zmatrix: coincident atoms define the position of atom: A3"},
      {"atom 4 on its partner", {{0, 0, 0}, {1.5f, 0, 0}, {2, 1.4f, 0}, {2, 1.4f, 0}}, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}},
       false, "Error in Cartesian_to_Zmatrix: coincident atoms define the position of atom: A4"},
      {"collinear torsion references", {{0, 0, 0}, {1.5f, 0, 0}, {3, 0, 0}, {3.5f, 1.4f, 0}},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}}, false,
       "Error in Cartesian_to_Zmatrix: collinear reference atoms leave the torsion undefined for atom: A4"},
      {"placed collinear frame", {{0, 0, 0}, {1.5f, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, true,
       "Error in Cartesian_to_Zmatrix: atoms 1, 2 and 3 are collinear, the orientation is undefined"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    mc::init_err_molec();
    // The centre is zero and the first atom of the placed row lies at the origin. That row
    // therefore passes the check on atom 1, although no cell is given, and reaches the one on
    // collinear atoms.
    mc::molecule_type m = r.place ? placed(r.x, {0, 0, 0}) : make_molecule('C', r.x);
    // Given references are used as they stand. If they were built here, two coincident atoms would
    // be turned away earlier, because a distance of 0 is below the shortest bond.
    if (!r.conn.empty()) {
      m.Conn = r.conn;
      m.Conn_Given = true;
    }
    const mc::molecule_type before = m;
    mc::molecule_type out;
    mc::cartesian_to_zmatrix(m, &out);
    EXPECT_EQ(mess(), r.message);
    EXPECT_EQ(m.I_coor, before.I_coor);
    EXPECT_EQ(m.Coordinates_Type, 'C');
    EXPECT_TRUE(out.I_coor.empty());
  }
  // A linear molecule whose atoms all lie on the line is fine.
  mc::init_err_molec();
  // The references of atom 4 are collinear here too, but atom 4 lies on the same line. Its angle
  // is 180 degrees and the torsion has no influence, so the way back still ends at 3 * 1.2 = 3.6.
  mc::molecule_type line = make_molecule('C', {{0, 0, 0}, {1.2f, 0, 0}, {2.4f, 0, 0}, {3.6f, 0, 0}});
  mc::cartesian_to_zmatrix(line);
  EXPECT_FALSE(mc::err_molec) << mess();
  mc::zmatrix_to_cartesian(line);
  EXPECT_FALSE(mc::err_molec) << mess();
  EXPECT_VEC3_NEAR(line.I_coor[3], 3.6, 0, 0, 1e-5);
}

TEST(FractionalToZmatrix, ChainedMessagesAndUntouchedInput) {
  mc::init_err_molec();
  // Two atoms get through the step to Cartesian coordinates but not through the Z-matrix step,
  // which needs three. The (II) in the message names the step that failed.
  mc::molecule_type two = make_molecule('F', {{0.1f, 0.1f, 0.1f}, {0.2f, 0.1f, 0.1f}});
  two.Placed = true;
  two.Rotation_Kind = 'P';
  mc::fractional_to_zmatrix(two, cell());
  EXPECT_EQ(mess(), "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!");
  EXPECT_EQ(two.Coordinates_Type, 'F');

  mc::init_err_molec();
  mc::molecule_type m = make_molecule('F', {{0.1f, 0.1f, 0.1f}, {0.25f, 0.2f, 0.1f}, {0.2f, 0.3f, 0.15f}, {0.3f, 0.35f, 0.25f}});
  const mc::molecule_type before = m;
  mc::molecule_type out;
  // The molecule is not placed, and none of the intermediate results may show in m: its
  // coordinates, references and kind are compared below.
  mc::fractional_to_zmatrix(m, cell(), &out);
  ASSERT_FALSE(mc::err_molec) << mess();
  EXPECT_EQ(out.Coordinates_Type, 'Z');
  EXPECT_EQ(m.I_coor, before.I_coor);
  EXPECT_EQ(m.Conn, before.Conn);
  EXPECT_FALSE(m.Conn_Given);
  EXPECT_EQ(m.Coordinates_Type, 'F');
}

// ------------------------------------------- from spherical and Z-matrix
TEST(SphericalToCartesian, Table) {
  mc::init_err_molec();
  // Radius 0 gives the origin whatever the angles are, and on the z axis the azimuth has no
  // effect, so 77 and 10 must not show in the results.
  mc::molecule_type m = make_molecule('S', {{0, 30, 40}, {1.5f, 0, 77}, {2, 90, 90}, {2, 180, 10}});
  mc::spherical_to_cartesian(m);
  ASSERT_FALSE(mc::err_molec);
  EXPECT_EQ(m.Coordinates_Type, 'C');
  EXPECT_VEC3_NEAR(m.I_coor[0], 0, 0, 0, 0);
  EXPECT_VEC3_NEAR(m.I_coor[1], 0, 0, 1.5, 1e-6);
  EXPECT_VEC3_NEAR(m.I_coor[2], 0, 2, 0, 1e-6);
  EXPECT_VEC3_NEAR(m.I_coor[3], 0, 0, -2, 1e-6);
}

TEST(ZmatrixToCartesian, FirstAtomsAndReferences) {
  // The first reference of atom 3 decides where it goes. With 1 it stands over atom 1 at (0, 1,
  // 0); with 2, and with 0, it stands over atom 2 at (1.5, 1, 0). The references in the result are
  // completed to match.
  for (int c1 : {1, 2, 0}) {
    mc::init_err_molec();
    // The 7s, 33, 44 and 55 are numbers without a meaning for the first three atoms and must not
    // influence any position.
    mc::molecule_type m = make_molecule('Z', {{7, 7, 7}, {1.5f, 33, 44}, {1.0f, 90, 55}});
    // Stale references of atom 1 become zero in the result, while the source keeps them.
    m.Conn[0] = {5, 5, 5};
    m.Conn[2] = {c1, 0, 0};
    mc::molecule_type out;
    mc::zmatrix_to_cartesian(m, &out);
    ASSERT_FALSE(mc::err_molec);
    EXPECT_VEC3_NEAR(out.I_coor[0], 0, 0, 0, 0);
    EXPECT_VEC3_NEAR(out.I_coor[1], 1.5, 0, 0, 0);
    EXPECT_EQ(out.Conn[0], (mc::ivec3{0, 0, 0}));
    EXPECT_EQ(out.Conn[1], (mc::ivec3{1, 0, 0}));
    if (c1 == 1) {
      EXPECT_VEC3_NEAR(out.I_coor[2], 0, 1, 0, 1e-6);
      EXPECT_EQ(out.Conn[2], (mc::ivec3{1, 2, 0}));
    } else {
      EXPECT_VEC3_NEAR(out.I_coor[2], 1.5, 1, 0, 1e-6);
      EXPECT_EQ(out.Conn[2], (mc::ivec3{2, 1, 0}));
    }
    EXPECT_EQ(m.Coordinates_Type, 'Z');
    EXPECT_EQ(m.Conn[0], (mc::ivec3{5, 5, 5}));
  }
  // Fourth atom: torsion 0 on the side of its torsion reference, 180 across.
  for (float t : {0.0f, 180.0f}) {
    mc::init_err_molec();
    // Atoms 1 to 3 come out at (0, 0, 0), (1.5, 0, 0) and (1.5, 1.5, 0). Atom 4 hangs on atom 1 at
    // a right angle to atom 2, so torsion 0 gives y = +1.2, the side of atom 3, and 180 gives
    // -1.2.
    mc::molecule_type m = make_molecule('Z', {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 90, 0}, {1.2f, 90, t}});
    m.Conn[2] = {2, 1, 0};
    m.Conn[3] = {1, 2, 3};
    mc::zmatrix_to_cartesian(m);
    ASSERT_FALSE(mc::err_molec);
    EXPECT_VEC3_NEAR(m.I_coor[3], 0, t == 0 ? 1.2 : -1.2, 0, 1e-5);
  }
  // A zero reference keeps the numbers, read as Cartesian from then on.
  mc::init_err_molec();
  mc::molecule_type k = make_molecule('Z', {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 90, 0}, {4, 5, 6}});
  // One zero among the three references is enough, even though the bonded atom is known.
  k.Conn[3] = {1, 0, 3};
  mc::zmatrix_to_cartesian(k);
  ASSERT_FALSE(mc::err_molec);
  EXPECT_EQ(k.I_coor[3], (rvec3{4, 5, 6}));
  // One and two atoms: the atoms present by the same rules.
  mc::molecule_type one = make_molecule('Z', {{3, 4, 5}}), two = make_molecule('Z', {{3, 4, 5}, {2, 9, 9}});
  mc::zmatrix_to_cartesian(one);
  mc::zmatrix_to_cartesian(two);
  ASSERT_FALSE(mc::err_molec);
  EXPECT_EQ(one.I_coor[0], (rvec3{0, 0, 0}));
  EXPECT_EQ(two.I_coor[1], (rvec3{2, 0, 0}));
}

TEST(ZmatrixToCartesian, BadReferencesAndDegenerateFrames) {
  struct row {
    mc::ivec3 conn4;
    rvec3 z4;
    const char* message;
  };
  // The first two rows hold a number outside the four atoms. The third names atom 3 twice, and in
  // the fourth the three references lie on one line, which gives no plane for an angle of 90
  // degrees.
  const row rows[] = {
      {{9, 2, 1}, {1, 90, 30}, "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: A4"},
      {{3, -1, 1}, {1, 90, 30}, "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: A4"},
      {{3, 3, 1}, {1, 90, 30}, "Error in Zmatrix_to_Cartesian: coincident or collinear reference atoms for atom: A4"},
      {{3, 2, 1}, {1, 90, 30}, "Error in Zmatrix_to_Cartesian: coincident or collinear reference atoms for atom: A4"},
  };
  for (const auto& r : rows) {
    mc::init_err_molec();
    // Atoms 1, 2, 3 on the x axis.
    mc::molecule_type m = make_molecule('Z', {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 180, 0}, r.z4});
    m.Conn[2] = {2, 1, 0};
    m.Conn[3] = r.conn4;
    mc::molecule_type out;
    mc::zmatrix_to_cartesian(m, &out);
    EXPECT_EQ(mess(), r.message);
    EXPECT_EQ(m.Coordinates_Type, 'Z');
    EXPECT_TRUE(out.I_coor.empty());
  }
  // On the same line an atom whose angle is 180 needs no torsion plane.
  mc::init_err_molec();
  // Atom 3 stands at x = 3 and atom 4 goes straight on by 1, so it ends at x = 4 and the 30
  // degrees have no effect.
  mc::molecule_type m = make_molecule('Z', {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 180, 0}, {1, 180, 30}});
  m.Conn[2] = {2, 1, 0};
  m.Conn[3] = {3, 2, 1};
  mc::zmatrix_to_cartesian(m);
  EXPECT_FALSE(mc::err_molec) << mess();
  EXPECT_VEC3_NEAR(m.I_coor[3], 4, 0, 0, 1e-5);
}

TEST(TwoStepConversions, IntermediateFailures) {
  const auto& c = cell();
  // Not placed: spherical -> fractional refuses and delivers nothing ...
  mc::init_err_molec();
  // The step to Cartesian coordinates works; the second step refuses because the molecule has no
  // place in the crystal.
  mc::molecule_type s = make_molecule('S', {{1, 90, 0}, {2, 90, 90}});
  mc::molecule_type out;
  mc::spherical_to_fractional(s, c, &out);
  EXPECT_EQ(mess(), "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!");
  EXPECT_TRUE(out.I_coor.empty());
  // ... while Z-matrix -> fractional delivers the Cartesian form with the
  // refusal of the second step.
  mc::init_err_molec();
  mc::molecule_type z = make_molecule('Z', {{0, 0, 0}, {1.5f, 0, 0}, {1, 90, 0}});
  z.Conn[2] = {1, 0, 0};
  mc::zmatrix_to_fractional(z, c, &out);
  EXPECT_EQ(mess(), "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
  // So a caller must look at the kind of the result after an error, since it may hold Cartesian
  // positions and not fractional ones.
  EXPECT_EQ(out.Coordinates_Type, 'C');
  EXPECT_VEC3_NEAR(out.I_coor[2], 0, 1, 0, 1e-6);

  // A flag left set stops the checked two-step members after their first
  // step; Z-matrix -> fractional goes on.
  mc::init_err_molec();
  // Set by hand, without a real failure before it. The direct conversion does its work regardless,
  // but a two-step one that tests the flag after its first step takes the old error for its own.
  // Callers therefore have to clear the state before they start.
  mc::err_molec = true;
  mc::spherical_to_cartesian(s);  // the direct member converts
  EXPECT_EQ(s.Coordinates_Type, 'C');
  mc::molecule_type sp = make_molecule('S', {{1, 90, 0}, {2, 90, 90}, {1, 45, 45}});
  mc::spherical_to_zmatrix(sp, &out);
  EXPECT_EQ(mess(), "Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!");
  mc::molecule_type zp = make_molecule('Z', {{0, 0, 0}, {1.5f, 0, 0}, {1, 90, 0}});
  // The place and rotation kind give the second step what it needs, so the kind 'F' shows that the
  // old flag did not stop it.
  zp.Placed = true;
  zp.Rotation_Kind = 'P';
  mc::zmatrix_to_fractional(zp, c, &out);
  EXPECT_EQ(out.Coordinates_Type, 'F');

  // Spherical -> Z-matrix: three atoms needed; without a cell a placed
  // molecule's first atom must be at the origin.
  mc::init_err_molec();
  // Two atoms pass the first step and fail the second, which is why the message ends in (II).
  mc::molecule_type sm = make_molecule('S', {{1, 90, 0}, {2, 90, 90}});
  mc::spherical_to_zmatrix(sm);
  EXPECT_EQ(mess(), "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
  for (bool with_cell : {false, true}) {
    mc::init_err_molec();
    // The first atom has radius 1 and is thus far from the origin. Only the call with a cell can
    // move that offset into the centre.
    mc::molecule_type p = make_molecule('S', {{1, 90, 0}, {1.5f, 90, 60}, {2, 60, 30}});
    p.Placed = true;
    p.Rotation_Kind = 'P';
    // The references are given, so the outcome depends on the cell alone and not on the bond
    // search.
    p.Conn = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}};
    p.Conn_Given = true;
    mc::spherical_to_zmatrix(p, nullptr, with_cell ? &c : nullptr);
    if (with_cell) {
      EXPECT_FALSE(mc::err_molec) << mess();
    } else {
      EXPECT_EQ(mess(), "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
    }
  }
}

// ------------------------------------------------------- property test
namespace {

// A random molecule grown atom by atom, each new atom 1.0-1.6 from an earlier
// one and at least 0.9 from all.
std::vector<rvec3> random_molecule(std::mt19937& gen, int n) {
  std::uniform_real_distribution<float> u(-1.0f, 1.0f), len(1.0f, 1.6f);
  std::vector<rvec3> x{{u(gen), u(gen), u(gen)}};
  while (static_cast<int>(x.size()) < n) {
    // Any earlier atom may be the base, so the molecules branch. Each atom after the first has an
    // earlier one in bonding range.
    const rvec3 base = x[std::uniform_int_distribution<std::size_t>(0, x.size() - 1)(gen)];
    rvec3 dir{u(gen), u(gen), u(gen)};
    const double l = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // Very short directions are drawn again, because the division by their length would magnify
    // rounding.
    if (l < 0.2) continue;
    const float d = len(gen);
    const rvec3 p{base[0] + static_cast<float>(dir[0] / l * d), base[1] + static_cast<float>(dir[1] / l * d),
                  base[2] + static_cast<float>(dir[2] / l * d)};
    bool ok = true;
    // A candidate too close to an existing atom is dropped and the loop tries again, so the result
    // has exactly n atoms and no pair closer than 0.9.
    for (const auto& q : x) ok = ok && dist(p, q) > 0.9;
    if (ok) x.push_back(p);
  }
  return x;
}

}  // namespace

TEST(Conversions, NoConversionChangesAnInteratomicDistance) {
  // The fixed seed repeats the engine's numbers on each run. The distributions may turn them into
  // other molecules with another standard library.
  std::mt19937 gen(2024);
  std::uniform_real_distribution<float> ang(-180.0f, 180.0f), frac(0.0f, 1.0f);
  const auto& c = cell();
  using conv = std::function<void(mc::molecule_type&, mc::molecule_type*)>;
  // The Z-matrix call gets the cell because the random first atom is not at the origin, which a
  // placed molecule would otherwise be refused for.
  const std::vector<std::pair<char, conv>> from_c{
      {'F', [&](auto& m, auto* o) { mc::cartesian_to_fractional(m, c, o); }},
      {'S', [&](auto& m, auto* o) { mc::cartesian_to_spherical(m, o); }},
      {'Z', [&](auto& m, auto* o) { mc::cartesian_to_zmatrix(m, o, &c); }}};
  // Keyed by source and target kind. These nine and the three above make up the twelve
  // conversions.
  const std::map<std::pair<char, char>, conv> all{
      {{'F', 'C'}, [&](auto& m, auto* o) { mc::fractional_to_cartesian(m, c, o); }},
      {{'F', 'S'}, [&](auto& m, auto* o) { mc::fractional_to_spherical(m, c, o); }},
      {{'F', 'Z'}, [&](auto& m, auto* o) { mc::fractional_to_zmatrix(m, c, o); }},
      {{'S', 'C'}, [&](auto& m, auto* o) { mc::spherical_to_cartesian(m, o); }},
      {{'S', 'F'}, [&](auto& m, auto* o) { mc::spherical_to_fractional(m, c, o); }},
      {{'S', 'Z'}, [&](auto& m, auto* o) { mc::spherical_to_zmatrix(m, o, &c); }},
      {{'Z', 'C'}, [&](auto& m, auto* o) { mc::zmatrix_to_cartesian(m, o); }},
      {{'Z', 'F'}, [&](auto& m, auto* o) { mc::zmatrix_to_fractional(m, c, o); }},
      {{'Z', 'S'}, [&](auto& m, auto* o) { mc::zmatrix_to_spherical(m, o); }}};
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    // The sizes run from 3, the least a Z-matrix needs, to 12 and repeat every ten trials.
    const int n = 3 + trial % 10;
    mc::molecule_type start = make_molecule('C', random_molecule(gen, n));
    // Every fourth trial has no place in the crystal; the conversions to fractional coordinates
    // are then skipped, because they would refuse.
    start.Placed = trial % 4 != 3;
    start.Rotation_Kind = trial % 2 ? 'E' : 'P';
    // Halving and shifting brings the middle angle into the range 0 to 180, while the outer two
    // cover the full turn.
    start.Orientation = {ang(gen), ang(gen) / 2 + 90, ang(gen)};
    start.Centre = {frac(gen), frac(gen), frac(gen)};
    const auto ref = start.I_coor;
    // The three conversions from Cartesian coordinates ...
    for (const auto& [kind, f] : from_c) {
      if (kind == 'F' && !start.Placed) continue;
      // Needed before each call: a flag left from an earlier one would stop the two-step
      // conversions and fail the assertion.
      mc::init_err_molec();
      mc::molecule_type m = start, out;
      f(m, &out);
      ASSERT_FALSE(mc::err_molec) << kind << ": " << mess();
      ASSERT_EQ(out.Coordinates_Type, kind);
      // The Z-matrix may reorder the atoms: compare through their labels.
      std::vector<rvec3> got = positions(out), want(ref.size());
      // The label "A3" leads back to ref[2], whatever place the atom has in the result.
      for (std::size_t i = 0; i < ref.size(); ++i) want[i] = ref[std::stoi(fortio::trim(out.AtName[i]).substr(1)) - 1];
      expect_same_distances(got, want, 3e-4);
      // ... and every conversion out of the result.
      for (const auto& [key, g] : all) {
        if (key.first != kind) continue;
        if (key.second == 'F' && !out.Placed) continue;
        mc::init_err_molec();
        // A fresh copy for each second conversion, so one cannot pass changes on to the next
        // through out.
        mc::molecule_type m2 = out, out2;
        g(m2, &out2);
        ASSERT_FALSE(mc::err_molec) << key.first << "->" << key.second << ": " << mess();
        ASSERT_EQ(out2.Coordinates_Type, key.second);
        std::vector<rvec3> got2 = positions(out2), want2(ref.size());
        for (std::size_t i = 0; i < ref.size(); ++i)
          want2[i] = ref[std::stoi(fortio::trim(out2.AtName[i]).substr(1)) - 1];
        // The limit is wider than after one conversion, since the rounding of both has gone into
        // the positions.
        expect_same_distances(got2, want2, 5e-4);
      }
    }
  }
}

TEST(Conversions, CartesianToZmatrixAndBackWithinAMicroAngstrom) {
  // Random molecules, and a planar zig-zag chain lifted by 1e-4 A here and
  // there: its torsions lie near 0 and 180 degrees and its angles near 120.
  std::mt19937 gen(99);
  std::vector<std::vector<rvec3>> molecules;
  for (int n = 4; n <= 12; ++n) molecules.push_back(random_molecule(gen, n));
  std::vector<rvec3> chain;
  // A step of 1.26 along x and 0.73 along y makes bonds of 1.46, while second neighbours are 2.52
  // apart, so the limit of 1.7 finds only the chain. Atoms 2, 5 and 8 are the lifted ones.
  for (int i = 0; i < 10; ++i)
    chain.push_back({1.26f * static_cast<float>(i), i % 2 ? 0.73f : 0.0f, i % 3 == 1 ? 1e-4f : 0.0f});
  molecules.push_back(chain);
  // Atoms 1, 2 and 3 miss a straight line by only 2e-4, and the torsion of atom 4 is measured
  // against the plane they span. Its position therefore comes back only if that tiny offset is
  // carried accurately.
  std::vector<rvec3> nitrile{{0, 0, 0}, {1.46f, 0, 0}, {2.62f, 2e-4f, 0}, {-0.5f, 1.3f, 0.1f}, {3.1f, 1.0f, -1e-4f}};
  molecules.push_back(nitrile);  // an angle of 179.99 degrees
  for (std::size_t t = 0; t < molecules.size(); ++t) {
    SCOPED_TRACE("molecule " + std::to_string(t));
    mc::init_err_molec();
    mc::molecule_type m = make_molecule('C', molecules[t]), z, back;
    // No cell is passed and none is needed, because the molecules are not placed and the original
    // position of atom 1 may be lost.
    mc::cartesian_to_zmatrix(m, &z, nullptr, 0.5f, 1.7f);
    ASSERT_FALSE(mc::err_molec) << mess();
    mc::zmatrix_to_cartesian(z, &back);
    ASSERT_FALSE(mc::err_molec) << mess();
    std::vector<rvec3> want(molecules[t].size());
    // The result may list the atoms in another order, so the originals are first put in the same
    // order through their labels.
    for (std::size_t i = 0; i < want.size(); ++i)
      want[i] = molecules[t][std::stoi(fortio::trim(back.AtName[i]).substr(1)) - 1];
    // The result stands in the frame of its first three atoms (the first at
    // the origin, the second on +x, the third in the xy plane towards +y):
    // compare the positions there, since distances hardly feel an atom that
    // leaves the plane of a planar molecule.
    using d3 = std::array<double, 3>;
    auto sub = [](const rvec3& a, const rvec3& b) { return d3{double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]}; };
    auto dot = [](const d3& a, const d3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    auto crs = [](const d3& a, const d3& b) { return d3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; };
    auto unit = [&](const d3& a) { const double n = std::sqrt(dot(a, a)); return d3{a[0] / n, a[1] / n, a[2] / n}; };
    const d3 e1 = unit(sub(want[1], want[0]));
    // The normal of the plane of the first three atoms. It exists only if they are not collinear;
    // the nitrile comes close to that limit.
    const d3 e3 = unit(crs(e1, sub(want[2], want[0])));
    // Both factors are unit vectors at right angles, so the product needs no scaling, and it
    // points to the side of the third atom.
    const d3 e2 = crs(e3, e1);
    for (std::size_t i = 0; i < want.size(); ++i) {
      const d3 r = sub(want[i], want[0]);
      const d3 local{dot(r, e1), dot(r, e2), dot(r, e3)};
      // The far end of the chain lies about 10 along the first axis, where neighbouring floats are
      // 9.5e-7 apart, so the limit leaves room for about one float step there.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(back.I_coor[i][k], local[k], 1e-6) << "atom " << i + 1 << " axis " << k;
    }
  }
}
