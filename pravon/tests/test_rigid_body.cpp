// Rigid-body phases: molecules (Z-matrix, Cartesian, fractional), the group
// set-up, TLS tensors, the structure factor against stfac on the expanded
// positions and every derivative against central differences that re-run
// the set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "TSLB_geom_calc.h"
#include "derivative_harness.h"
#include "fortio.h"
#include "pravon_test_support.h"
#include "refinement_support.h"
#include "rigid_body.h"
#include "rigid_body_detail.h"
#include "structure_factors_mod.h"

namespace {

using namespace refinement_test;
namespace rb = rigid_body;
namespace dh = derivative_harness;
using rvec3 = std::array<float, 3>;
using dvec3 = std::array<double, 3>;

constexpr double pi = 3.14159265358979;

// The differences, squares and root are taken in float and only the result is widened, so its
// precision is that of a float and the 1e-5 tolerances below are set for that.
double dist(const rvec3& a, const rvec3& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}
// The vertex is the middle argument: the result is the angle at a between the directions to x and
// to b, from the normalised dot product. Both x and b must differ from a, since a zero-length
// vector would make the quotient 0/0.
double angle_deg(const rvec3& x, const rvec3& a, const rvec3& b) {
  const dvec3 u = {x[0] - a[0], x[1] - a[1], x[2] - a[2]}, v = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double c = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) /
                   std::sqrt((u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
  return std::acos(c) * 180.0 / pi;
}

// Builds a Z-matrix molecule of equal carbon atoms. Entry i of z holds distance, bond angle and
// torsion in degrees; entry i of conn holds the 1-based atom numbers they refer to, with 0 for a
// reference the first three atoms lack. conn must be at least as long as z.
rb::rigid_molecule_type zmolecule(const std::vector<rvec3>& z, const std::vector<std::array<int, 3>>& conn) {
  rb::rigid_molecule_type m;
  rb::init_molecule(m, static_cast<int>(z.size()));
  m.name = fortio::fixlen("TEST", 80);
  m.coor_type = 'Z';
  for (std::size_t i = 0; i < z.size(); ++i) {
    m.AtName[i] = fortio::fixlen("C" + std::to_string(i + 1), 6);
    m.AtSymb[i] = fortio::fixlen("C", 4);
    m.I_coor[i] = z[i];
    m.Conn[i] = conn[i];
    m.occ[i] = 1;
  }
  // The identity leaves the molecule in the orientation of its own frame; a test that wants it
  // turned in a cell replaces this matrix before converting to fractional coordinates.
  m.euler_matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  return m;
}

// ------------------------------------------------------------ molecules
TEST(RigidMolecule, FirstThreeAtomsFollowTheFixedFrame) {
  const double t = 109.47 * pi / 180;
  // The third atom may hang on atom 1 or on atom 2. On atom 1 the angle is at the origin, so it
  // lands at 1.3 cos 109.47 = -0.433 and 1.3 sin 109.47 = 1.226; on atom 2 the angle is at (1.4,
  // 0, 0), and distance and angle are checked instead of coordinates.
  for (int ref : {1, 2}) {
    auto m = zmolecule({{1.5f, 0, 0}, {1.4f, 0, 0}, {1.3f, 109.47f, 0}}, {{0, 0, 0}, {1, 0, 0}, {ref, ref == 1 ? 2 : 1, 0}});
    rb::zmatrix_to_cartesian(m);
    EXPECT_EQ(m.coor_type, 'C');
    // Atom 1 carries a distance of 1.5 that has nothing to refer to; the exact comparison with the
    // origin shows that it is ignored.
    EXPECT_EQ(m.I_coor[0], (rvec3{0, 0, 0}));
    EXPECT_EQ(m.I_coor[1], (rvec3{1.4f, 0, 0}));
    if (ref == 1) {
      EXPECT_NEAR(m.I_coor[2][0], 1.3 * std::cos(t), 1e-5);
      EXPECT_NEAR(m.I_coor[2][1], 1.3 * std::sin(t), 1e-5);
      EXPECT_EQ(m.Conn[2], (std::array<int, 3>{1, 2, 0}));
    } else {
      EXPECT_NEAR(dist(m.I_coor[2], m.I_coor[1]), 1.3, 1e-5);
      EXPECT_NEAR(angle_deg(m.I_coor[2], m.I_coor[1], m.I_coor[0]), 109.47, 1e-3);
      EXPECT_EQ(m.Conn[2], (std::array<int, 3>{2, 1, 0}));
    }
  }
}

// Distances, angles and torsions recomputed from the coordinates give the
// Z-matrix back, with the torsion sign of the library's dihedral angle.
TEST(RigidMolecule, CoordinatesReproduceTheZMatrix) {
  const std::vector<rvec3> z = {{0, 0, 0},          {1.52f, 0, 0},        {1.43f, 109.5f, 0},  {1.21f, 120.3f, 60.0f},
                                {1.09f, 110.f, -60.f}, {1.33f, 115.f, 180.f}, {1.47f, 104.f, 93.5f}};
  const std::vector<std::array<int, 3>> c = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {2, 1, 3}, {3, 1, 2}, {4, 2, 1}, {6, 4, 2}};
  auto m = zmolecule(z, c);
  rb::zmatrix_to_cartesian(m);
  // Starts at the fourth atom, the first one with a distance, an angle and a torsion. The
  // reference numbers in c count from 1, hence the -1 in each index.
  for (std::size_t i = 3; i < z.size(); ++i) {
    const auto& X = m.I_coor;
    const rvec3 &A = X[static_cast<std::size_t>(c[i][0] - 1)], &B = X[static_cast<std::size_t>(c[i][1] - 1)],
                &C = X[static_cast<std::size_t>(c[i][2] - 1)];
    EXPECT_NEAR(dist(X[i], A), z[i][0], 1e-5) << i;
    EXPECT_NEAR(angle_deg(X[i], A, B), z[i][1], 1e-3) << i;
    float tau = geom_calculations::angle_dihedral_ijkn(X[i], A, B, C);
    // A trans torsion may come out as -180 or +180 by rounding, and both are the same angle. The
    // sixth atom, with torsion 180, needs this fold.
    if (std::fabs(std::fabs(tau) - 180.0f) < 1e-3f) tau = 180.0f;
    EXPECT_NEAR(tau, z[i][2], 2e-3) << i;
    rvec3 back{};
    // The inverse routine gets no fold: for the sixth atom it must return +180 by itself,
    // otherwise the difference would be 360.
    rb::get_z_from_cartesian(back, X[i], A, B, C);
    EXPECT_NEAR(back[2], z[i][2], 2e-3) << i;
  }
  // Back to a Z-matrix with the same references.
  auto r = m;
  // Marks the references already in Conn as ready to use. The values that come back can be
  // compared with z entry by entry only while they refer to the same atoms.
  r.conn_built = true;
  crystal_types::crystal_cell_type cell;
  crystal_types::set_crystal_cell({10, 10, 10}, {90, 90, 90}, cell, "A");
  // The error flag is shared state of the module and may still be set by an earlier failing call,
  // so it is cleared before the call whose outcome is asserted.
  rb::rgb_error = false;
  rb::cartesian_to_zmatrix(r, cell);
  ASSERT_FALSE(rb::rgb_error) << rb::rgb_error_message;
  // Compares just the values that have a meaning: one for atom 2 (distance), two for atom 3
  // (distance and angle), three from atom 4 on. Atom 1 has none and is left out.
  for (std::size_t i = 1; i < z.size(); ++i)
    for (int k = 0; k < (i >= 3 ? 3 : i == 2 ? 2 : 1); ++k) EXPECT_NEAR(r.I_coor[i][k], z[i][k], 2e-3) << i << " " << k;
}

TEST(RigidMolecule, TorsionSideAndRoundTrip) {
  // The new atom is bonded to A, with its angle to B and its torsion about A-B measured from C. At
  // 110 degrees its height off the A-B axis is 1.2 sin 110 = 1.128, which is what the limits 0.1,
  // -0.1 and 1.0 are set against.
  const rvec3 A = {0, 0, 0}, B = {1.5f, 0, 0}, C = {2.0f, 1.4f, 0};
  rvec3 x0{}, x90{}, x180{};
  rb::get_cartesian_from_z({1.2f, 110, 0}, x0, A, B, C);
  rb::get_cartesian_from_z({1.2f, 110, 90}, x90, A, B, C);
  rb::get_cartesian_from_z({1.2f, 110, 180}, x180, A, B, C);
  EXPECT_GT(x0[1], 0.1f);     // cis: the side of C
  EXPECT_LT(x180[1], -0.1f);  // trans
  // (B - A) x (C - B) points along +z.
  EXPECT_GT(x90[2], 1.0f);
  // At a torsion of 90 the whole 1.128 goes into z, so nothing may be left along y.
  EXPECT_NEAR(x90[1], 0, 1e-5);
  rvec3 x{}, zt{};
  rb::get_cartesian_from_z({1.5f, 110, -60}, x, A, B, C);
  rb::get_z_from_cartesian(zt, x, A, B, C);
  EXPECT_NEAR(zt[0], 1.5, 1e-5);
  EXPECT_NEAR(zt[1], 110, 1e-3);
  EXPECT_NEAR(zt[2], -60, 1e-3);
  // An input of -180 comes back as +180, which fixes the closed end of the torsion range at the
  // positive side.
  rb::get_cartesian_from_z({1.5f, 110, -180}, x, A, B, C);
  rb::get_z_from_cartesian(zt, x, A, B, C);
  EXPECT_FLOAT_EQ(zt[2], 180.0f);
}

TEST(RigidMolecule, ConnectivityRules) {
  // Fills in coordinates and names and leaves the connectivity alone, so the routines under test
  // have to find the bonds from distances and labels.
  auto cart = [](const std::vector<rvec3>& x, const std::vector<std::string>& names) {
    rb::rigid_molecule_type m;
    rb::init_molecule(m, static_cast<int>(x.size()));
    m.coor_type = 'C';
    for (std::size_t i = 0; i < x.size(); ++i) {
      m.I_coor[i] = x[i];
      m.AtName[i] = fortio::fixlen(names[i], 6);
    }
    return m;
  };
  struct row {
    std::vector<rvec3> x;
    std::vector<std::string> names;
    bool error;
  };
  // Two atoms are enough: the second has to find the first as its bonding partner, so a distance
  // outside 0.6 to 3.0 or a pair of plain H labels leaves an index at zero and raises the error.
  const std::vector<row> rows = {
      {{{0, 0, 0}, {1.0f, 0, 0}}, {"H", "H"}, true},        // two H are never bonded
      {{{0, 0, 0}, {1.0f, 0, 0}}, {"H", "H1"}, false},      // H and H1 are
      {{{0, 0, 0}, {0.6f, 0, 0}}, {"C1", "C2"}, false},     // the lower limit counts
      {{{0, 0, 0}, {3.0f, 0, 0}}, {"C1", "C2"}, false},     // the upper limit too
      {{{0, 0, 0}, {3.01f, 0, 0}}, {"C1", "C2"}, true},
  };
  for (const row& r : rows) {
    auto m = cart(r.x, r.names);
    rb::rgb_error = false;
    rb::create_connectivity_cartesian(m);
    EXPECT_EQ(rb::rgb_error, r.error) << r.names[1] << " " << r.x[1][0];
    if (r.error) {
      EXPECT_EQ(fortio::trim(rb::rgb_error_message), "Error in Connectivity: Some Index are zeros");
    }
  }
  // The third atom is 6.10 from C2 and 7.07 from C1, both beyond the limit of 3.0, so it cannot be
  // attached and the conversion that depends on the connectivity has to give up.
  auto m = cart({{0, 0, 0}, {1.5f, 0, 0}, {5.0f, 5.0f, 0}}, {"C1", "C2", "C3"});
  crystal_types::crystal_cell_type cell;
  crystal_types::set_crystal_cell({10, 10, 10}, {90, 90, 90}, cell, "A");
  rb::rgb_error = false;
  rb::cartesian_to_zmatrix(m, cell);
  EXPECT_TRUE(rb::rgb_error);
  EXPECT_EQ(fortio::trim(rb::rgb_error_message), "Error in Cartesian_to_Zmatrix: the connectivity is wrong");
  // A failed conversion must leave the molecule marked Cartesian, because its coordinates have not
  // become Z-matrix values.
  EXPECT_EQ(m.coor_type, 'C');
}

// ------------------------------------------------------------ small routines
TEST(RigidBodyLabels, TagAndNumber) {
  struct row {
    const char* label;
    const char* tag;
    int number;
  };
  // The tag comes back two characters wide, padded with a blank, and the number stops at the first
  // non-digit, so C1A gives 1. A label without digits gives 0, which is how a free atom is told
  // from a member of a group.
  for (const row& r : {row{"O", "O ", 0}, row{"Fe", "Fe", 0}, row{"C1", "C ", 1}, row{"C12", "C ", 12},
                       row{"C1A", "C ", 1}, row{"Ow2", "Ow", 2}}) {
    std::string tag;
    // The start value -1 is not a possible result, so an expected 0 proves that the routine wrote
    // the number.
    int n = -1;
    rb::get_info(r.label, tag, n);
    EXPECT_EQ(tag, r.tag) << r.label;
    EXPECT_EQ(n, r.number) << r.label;
  }
}

TEST(RigidBodyMasses, TellingValues) {
  struct row {
    std::string sym;
    float mass;
  };
  for (const row& r : {row{"H", 1.00f}, row{"d", 2.00f}, row{"C", 12.01f}, row{"O", 16.00f}, row{"fe", 55.85f},
                       row{"NI", 58.71f}, row{"Tc", 98.91f}, row{"U", 238.03f}, row{"LR", 260.00f}}) {
    // The routine changes its symbol argument to upper case in place, so it gets a copy and the
    // table row keeps the spelling for the messages.
    std::string s = r.sym;
    float m = -1;
    int ier = -1;
    rb::get_atomic_mass(s, m, ier);
    EXPECT_EQ(ier, 0) << r.sym;
    EXPECT_FLOAT_EQ(m, r.mass) << r.sym;
  }
  // For an unknown symbol the error code is set and the symbol is still raised to upper case, but
  // the mass keeps its previous value; a caller must therefore look at ier before using it.
  std::string s = "xx";
  float m = 7;
  int ier = 0;
  rb::get_atomic_mass(s, m, ier);
  EXPECT_EQ(ier, 1);
  EXPECT_EQ(s, "XX");
  EXPECT_EQ(m, 7);
}

// ------------------------------------------------------------ phases
class RigidBody : public pravon_test::scratch_test {};

// No angle is 90 degrees, so the off-diagonal terms of the metric and of the orthogonalisation
// matrix count and a mistake in them cannot hide.
const std::array<float, 6> tri_cell = {7.3f, 8.1f, 9.4f, 84.0f, 97.0f, 102.0f};

// Phase 1 of type 4: a free atom, a standard group (origin, orientation,
// atoms by KIND 0, 1, 2), a satellite of it and a TLS group.
void rigid_phase(const std::string& symbol = "P 21 21 21", const std::array<float, 6>& cell = {7.1f, 8.3f, 9.5f, 90, 90, 90}) {
  fresh_run(1, 1);
  set_phase(1, symbol, cell);
  // This type selects the rigid-body path; one test below sets it to 0 to run the same atoms as a
  // plain phase.
  rs.phase[1].Jbt = 4;
  // The order of these three calls fixes the species numbers 1 to 3 that ff_entry refers to
  // throughout the tests.
  set_species(1, 1, "fe", coef_fe, -1.179f, 3.204f);
  set_species(1, 2, "o", coef_o, 0.047f, 0.032f);
  set_species(1, 3, "s", coef_s, 0.319f, 0.557f);
  rs.NCY = 5;
}
// Adds a member of a group at position zero. Slots 9 to 11 take its local coordinates and the
// set-up derives the position in slots 1 to 3 from them. Returns the atom number, which the
// references and codes in the tests rely on.
int group_atom(const std::string& label, const std::string& typ, int kind_coord, const rvec3& q, float biso = 0.7f) {
  const int a = add_atom(1, label, typ, {0, 0, 0}, biso, 1.0f);
  auto& p = rs.atom[a].atom_param;
  p[9].value = q[0];
  p[10].value = q[1];
  p[11].value = q[2];
  // Tells how slots 9 to 11 are read: 0 is spherical (r, theta, phi), 1 Cartesian (x, y, z), 2
  // cylindrical (rho, phi, height), with angles in radians.
  rs.atom[a].Mag[0] = kind_coord;
  // The scattering species follows the atom number and not typ: atom 2 takes entry 3, atom 3 entry
  // 1, atom 4 entry 2. Neighbouring atoms of a group therefore scatter differently, and swapping
  // them would show in the structure factor.
  rs.atom[a].ff_entry[1] = 1 + (a % 3);
  return a;
}
// Turns an atom into the head of a group: slot 6 is the group code, slots 7, 8 and 15 the
// orientation angles in radians, slots 12 to 14 the fractional origin. It must be called on the
// first atom of the group; for a satellite the set-up replaces the origin by the position of its
// reference atom.
void first_of(int a, float p6, float theta, float phi, float chi, const rvec3& origin) {
  auto& p = rs.atom[a].atom_param;
  p[6].value = p6;
  p[7].value = theta;
  p[8].value = phi;
  p[15].value = chi;
  p[12].value = origin[0];
  p[13].value = origin[1];
  p[14].value = origin[2];
}

// Evaluates one reflection and stores it under slot r, so reflections of one run need different r.
// The set-up is tied to rs.current_cycle: a test that changes parameters after a call has to
// change the cycle as well to see their effect.
float f2_of(int r, const rvec3& h, bool full = true) {
  const auto& ph = rs.phase[1];
  const auto& g = ph.phase_cell;
  // s^2 = |h|^2 / 4 from the reciprocal metric of the cell.
  double s = 0;
  // The double sum gives 1/d squared, and the quarter passed on below is (sin theta / lambda)
  // squared. For h = (1, 0, 0) and a right-angled cell with a = 7.1 it is 1/50.41 = 0.0198, so
  // 0.00496 is passed.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += h[i] * g.GR[i][j] * h[j];
  float v = 0;
  if (full)
    rb::strmod(1, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, static_cast<float>(s / 4), v);
  else
    rb::strmod_nd(1, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, static_cast<float>(s / 4), v);
  return v;
}

// Adds atoms 1 to 5 to a phase already made by rigid_phase. Atom 1 is free and atoms 2 to 5 form
// one group that uses each of the three coordinate kinds; tests address them by these numbers, so
// it has to be called before other atoms are added.
void standard_group() {
  const int f = add_atom(1, "Fe", "Fe", {0.11f, 0.23f, 0.37f}, 0.4f, 1.0f);
  rs.atom[f].ff_entry[1] = 1;
  // For a free atom slots 9 to 14 hold the anisotropic betas, in the order 11, 22, 33, 12, 13, 23.
  // They are the same slots that hold local coordinates and origin in a group.
  for (int k = 0; k < 6; ++k)
    rs.atom[f].atom_param(9 + k).value = std::array<float, 6>{0.006f, 0.005f, 0.004f, 0.001f, -0.0008f, 0.0005f}[static_cast<std::size_t>(k)];
  const int a1 = group_atom("C1", "C", 0, {0, 0, 0});
  first_of(a1, 1.0f, 0.4f, 1.1f, 0.3f, {0.31f, 0.42f, 0.18f});
  group_atom("C2", "O", 0, {1.43f, 1.2f, 0.5f});
  group_atom("C3", "S", 1, {-0.6f, 1.1f, 0.9f});
  group_atom("C4", "O", 2, {1.1f, 2.4f, -0.7f});
}

TEST_F(RigidBody, StandardGroupPositionsAndFreeAtoms) {
  rigid_phase();
  standard_group();
  rs.current_cycle = 1;
  // A first pass with the tilted group fills in positions; the pass after the angles are zeroed
  // must replace them and not build on them.
  rb::first_nd(1, rs.phase[1].Nat, 0);
  // With theta = phi = chi = 0 the atoms sit at origin + N (local position).
  rs.atom[2].atom_param[7].value = rs.atom[2].atom_param[8].value = rs.atom[2].atom_param[15].value = 0;
  rb::first_nd(1, rs.phase[1].Nat, 0);
  const auto& N = rs.phase[1].phase_cell.Orth_Cr_cel;
  // Local coordinates turned into Cartesian by hand. The spherical atom is (1.170, 0.639, 0.518),
  // the Cartesian one is taken as it stands, and the cylindrical one is (-0.811, 0.743, -0.7).
  const std::vector<rvec3> local = {{0, 0, 0},
                                    {float(1.43 * std::sin(1.2) * std::cos(0.5)), float(1.43 * std::sin(1.2) * std::sin(0.5)), float(1.43 * std::cos(1.2))},
                                    {-0.6f, 1.1f, 0.9f},
                                    {float(1.1 * std::cos(2.4)), float(1.1 * std::sin(2.4)), -0.7f}};
  // The head of the group is atom 2, so member j is atom 2 + j, and the origin is read from the
  // head for every member. N takes Cartesian lengths to fractional coordinates.
  for (int j = 0; j < 4; ++j) {
    const auto& x = rs.atom[2 + j].atom_param;
    for (int k = 0; k < 3; ++k) {
      const double e = rs.atom[2].atom_param(12 + k).value + N[k][0] * local[static_cast<std::size_t>(j)][0] +
                       N[k][1] * local[static_cast<std::size_t>(j)][1] + N[k][2] * local[static_cast<std::size_t>(j)][2];
      EXPECT_NEAR(x[static_cast<std::size_t>(1 + k)].value, e, 1e-5) << j << " " << k;
    }
  }
  // Groups are counted from 1 and the free atom does not open one, so the group that starts at
  // atom 2 is number 1.
  EXPECT_EQ(rb::groups[1].kind, 1);
  EXPECT_EQ(rb::group_count_cum[1], 1);
}

// The structure factor of a rigid-body phase equals stfac of the same atoms
// at their expanded positions (free-atom betas moved to slots 13-18).
TEST_F(RigidBody, EqualsStfacOnTheExpandedPositions) {
  rigid_phase("P 1 21/c 1", {7.1f, 8.3f, 9.5f, 90, 101.3f, 90});
  standard_group();
  rs.current_cycle = 1;
  const std::vector<rvec3> hs = {{1, 2, 3}, {-2, 1, 4}, {3, 0, -1}, {0, 5, 2}};
  std::vector<float> rigid;
  // The rigid-body values have to be collected first, because the loop that follows destroys the
  // group parameters.
  for (std::size_t i = 0; i < hs.size(); ++i) rigid.push_back(f2_of(static_cast<int>(i + 1), hs[i]));
  // The same atoms as a plain phase.
  for (int a = 1; a <= rs.phase[1].Nat; ++a) {
    auto& p = rs.atom[a].atom_param;
    std::string tag;
    int n = 0;
    rb::get_info(rs.atom[a].label, tag, n);
    // The betas are passed on before slots 6 to 12 are cleared, as three of them still sit in
    // slots 9 to 11 at this moment.
    if (n == 0) {
      set_betas(a, {p[9].value, p[10].value, p[11].value, p[12].value, p[13].value, p[14].value});
    }
    // Clears what a plain phase would read differently: code, angles and local coordinates. Group
    // atoms also lose slots 13 to 16 (origin, chi, reference atoms), while the free atom keeps
    // them because they now carry its betas.
    for (int k = 6; k <= 12; ++k) p[static_cast<std::size_t>(k)].value = 0;
    if (n != 0)
      for (int k = 13; k <= 16; ++k) p[static_cast<std::size_t>(k)].value = 0;
  }
  rs.phase[1].Jbt = 0;
  const auto& ph = rs.phase[1];
  for (std::size_t i = 0; i < hs.size(); ++i) {
    double s = 0;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) s += hs[i][a] * ph.phase_cell.GR[a][b] * hs[i][b];
    float v = 0;
    // Reflection slots from 10 upwards keep these results apart from the ones the rigid-body pass
    // stored in 1 to 4.
    structure_factors_mod::stfac(1, 10 + static_cast<int>(i), 1, ph.Nsym, ph.Nat, 0, ph.Cen, hs[i], float(s / 4), v);
    // The relative part covers strong reflections; the constant 1e-4 keeps the comparison
    // meaningful when the intensity is close to zero.
    EXPECT_NEAR(rigid[i], v, 2e-5 * std::fabs(v) + 1e-4) << i;
  }
}

// TLS: U = T + A L A^T + A S + S^T A^T by matrix products, against the
// module's written-out form; T = t I with L = S = 0 gives exp(-8 pi^2 t s^2).
TEST(RigidBodyTls, TensorFormMatchesMatrixProducts) {
  // T and L are symmetric and come as six values in the order 11, 22, 33, 12, 13, 23. S is not
  // symmetric and needs nine.
  const std::array<float, 6> T = {0.021f, 0.017f, 0.025f, 0.003f, -0.002f, 0.004f};
  const std::array<float, 6> L = {0.0031f, 0.0022f, 0.0041f, -0.0006f, 0.0009f, 0.0004f};
  // S11 S22 S33 S12 S13 S23 S21 S31 S32
  const std::array<float, 9> S = {0.0011f, -0.0004f, -0.0007f, 0.0008f, -0.0013f, 0.0005f, 0.0002f, 0.0016f, -0.0009f};
  const dvec3 r = {1.3, -0.7, 2.1};
  const double x = r[0], y = r[1], z = r[2];
  // A times a small rotation vector w gives w x r, the displacement of a point at r. That is why L
  // enters with A on both sides and S with A on one side.
  const double A[3][3] = {{0, z, -y}, {-z, 0, x}, {y, -x, 0}};
  const double Lm[3][3] = {{L[0], L[3], L[4]}, {L[3], L[1], L[5]}, {L[4], L[5], L[2]}};
  const double Sm[3][3] = {{S[0], S[3], S[4]}, {S[6], S[1], S[5]}, {S[7], S[8], S[2]}};
  const double Tm[3][3] = {{T[0], T[3], T[4]}, {T[3], T[1], T[5]}, {T[4], T[5], T[2]}};
  double U[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double ala = 0, as = 0, sa = 0;
      for (int k = 0; k < 3; ++k) {
        as += A[i][k] * Sm[k][j];
        // This is the transpose of the sum in as; adding both makes U symmetric although S is not,
        // so six of its nine elements are enough for the comparison.
        sa += A[j][k] * Sm[k][i];
        for (int l = 0; l < 3; ++l) ala += A[i][k] * Lm[k][l] * A[j][l];
      }
      U[i][j] = Tm[i][j] + ala + as + sa;
    }
  const auto u = rb::tls_u(T, L, S, r);
  const double expect[6] = {U[0][0], U[1][1], U[2][2], U[0][1], U[0][2], U[1][2]};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(u[static_cast<std::size_t>(k)], expect[k], 1e-9) << k;
}

TEST(RigidBodyTls, DerivativesOfTheExponent) {
  crystal_types::crystal_cell_type cell;
  crystal_types::set_crystal_cell({7.3f, 8.1f, 9.4f}, {84, 97, 102}, cell, "A");
  const rvec3 hp = {2, -1, 3};
  const float x = 1.1f, y = -0.4f, z = 0.8f;
  std::array<float, 21> d{};
  // Fills the derivatives of the exponent with respect to the 21 tensor values, in the order T, L,
  // S. hp is the reflection and x, y, z the Cartesian arm of the atom.
  rb::get_tls_derivatives(hp, cell.Orth_Cr_cel, x, y, z, d);
  // The exponent -2 pi^2 v.U.v for one set of 21 values, with U from tls_u, so the derivatives are
  // checked against the same tensor form that the set-up uses.
  auto expo = [&](const std::array<double, 21>& t) {
    std::array<float, 6> T{}, L{};
    std::array<float, 9> S{};
    for (int k = 0; k < 6; ++k) {
      T[static_cast<std::size_t>(k)] = float(t[static_cast<std::size_t>(k)]);
      L[static_cast<std::size_t>(k)] = float(t[static_cast<std::size_t>(6 + k)]);
    }
    for (int k = 0; k < 9; ++k) S[static_cast<std::size_t>(k)] = float(t[static_cast<std::size_t>(12 + k)]);
    const auto U = rb::tls_u(T, L, S, {x, y, z});
    const auto& N = cell.Orth_Cr_cel;
    double v[3];
    // The transpose of N turns the Miller indices into a Cartesian vector, the frame in which U is
    // given.
    for (int j = 0; j < 3; ++j) v[j] = N[0][j] * hp[0] + N[1][j] * hp[1] + N[2][j] * hp[2];
    return -2 * pi * pi * (U[0] * v[0] * v[0] + U[1] * v[1] * v[1] + U[2] * v[2] * v[2] +
                           2 * (U[3] * v[0] * v[1] + U[4] * v[0] * v[2] + U[5] * v[1] * v[2]));
  };
  for (int k = 0; k < 21; ++k) {
    std::array<double, 21> t{};
    // The exponent is linear in the tensor values, so its derivative with respect to one of them
    // equals the exponent with that value at 1 and the rest at 0. No difference step is needed.
    t[static_cast<std::size_t>(k)] = 1;
    EXPECT_NEAR(d[static_cast<std::size_t>(k)], expo(t), 1e-4 * std::fabs(expo(t)) + 1e-6) << k;
  }
  // Equal amounts added to S11, S22 and S33 cancel, because A is antisymmetric. The three
  // derivatives therefore sum to zero, and the trace of S cannot be determined from data.
  EXPECT_NEAR(d[14], -d[12] - d[13], 1e-4);
}

// A TLS group with T = t I and L = S = 0 damps each atom like Biso = 8 pi^2 t.
TEST_F(RigidBody, IsotropicTlsIsABisoFactor) {
  rigid_phase("P 1", tri_cell);
  const int a1 = group_atom("O1", "O", 0, {0, 0, 0}, 0.0f);
  // A code of -5 asks for a TLS group and, by its sign, for a listing, which the capture below
  // keeps off the test output.
  first_of(a1, -5.0f, 0.3f, 0.7f, 0.2f, {0.2f, 0.3f, 0.4f});
  group_atom("O2", "O", 0, {1.5f, 1.0f, 0.4f}, 0.0f);
  group_atom("O3", "S", 0, {2.5f, 2.0f, 2.4f}, 0.0f);
  // With t = 0.02 the equivalent Biso is 8 pi^2 x 0.02 = 1.579. The atoms start with Biso 0, so
  // the tensors alone do the damping in the first evaluation.
  const float t = 0.02f;
  auto& pr = rs.phase_pattern[1][1].prof_param;
  pr[98].value = pr[99].value = pr[100].value = t;
  fortio::capture_output out;
  rs.current_cycle = 1;
  const rvec3 h = {2, -1, 3};
  const float tls = f2_of(1, h);
  // T is taken away before the same damping is put into slot 4, otherwise it would be counted
  // twice.
  pr[98].value = pr[99].value = pr[100].value = 0;
  for (int a = 1; a <= 3; ++a) rs.atom[a].atom_param[4].value = float(8 * pi * pi * t);
  // The new cycle number makes the set-up run again; without it the second value would still come
  // from the tensors.
  rs.current_cycle = 2;
  EXPECT_NEAR(tls, f2_of(1, h), 1e-4 * tls);
  EXPECT_EQ(rb::groups[1].tls_flag, 1);
}

// The conversions of a set-up: U values of a free atom become betas once and
// the run flag Dum stays as the user set it; a code on S22 is refused.
TEST_F(RigidBody, UConversionKeepsTheRunFlag) {
  rigid_phase("P 21 21 21", {5.0f, 6.0f, 8.0f, 90, 90, 90});
  const int a = add_atom(1, "Fe", "Fe", {0.1f, 0.2f, 0.3f}, 0.4f, 1.0f);
  auto& p = rs.atom[a].atom_param;
  p[9].value = 0.01f;
  p[10].value = 0.02f;
  p[11].value = 0.03f;
  // Slot 15 of this free atom says that slots 9 to 14 hold U values. The conversion resets it to
  // 0, so a later set-up does not scale the betas a second time.
  p[15].value = 1;
  rs.Dum = 2;
  fortio::capture_output out;
  rb::first(1, 1, 1, 0);
  EXPECT_EQ(rs.Dum, 2);
  // In a right-angled cell beta11 = 2 pi^2 U11 / a^2, here 19.739 x 0.01 / 25 = 0.00790. The other
  // two lines do the same with b = 6 and c = 8.
  EXPECT_NEAR(p[9].value, 2 * pi * pi * 0.01 / 25, 1e-7);
  EXPECT_NEAR(p[10].value, 2 * pi * pi * 0.02 / 36, 1e-7);
  EXPECT_NEAR(p[11].value, 2 * pi * pi * 0.03 / 64, 1e-7);
  EXPECT_EQ(p[15].value, 0);
  EXPECT_EQ(rb::atoms[1].u_converted, 1);
}

TEST_F(RigidBody, RefusesGroupsAndCodesItCannotHonour) {
  // One refused input: build adds its atoms and codes to a fresh phase, and stop is a piece of the
  // message that has to appear before the program stops.
  struct row {
    const char* what;
    std::function<void()> build;
    std::string stop;
  };
  const std::vector<row> rows = {
      {"S22 refined",
       [] {
         const int a1 = group_atom("O1", "O", 0, {0, 0, 0});
         first_of(a1, 5.0f, 0.3f, 0.7f, 0.2f, {0.2f, 0.3f, 0.4f});
         // The tensor values start at slot 98 with six for T and six for L, so S11 is slot 110 and
         // S22, the value bound by the trace, is slot 111.
         refine(rs.phase_pattern[1][1].prof_param[98 + 13], 1, 1.0f);
       },
       "Refinement code on S22 of a TLS group"},
      {"unknown kind",
       [] {
         const int a1 = group_atom("O1", "O", 0, {0, 0, 0});
         first_of(a1, 7.0f, 0, 0, 0, {0, 0, 0});
       },
       "abs(P6) must be equal to: 1, 2, 3, 4 OR 5"},
      {"tag differs",
       [] {
         const int a1 = group_atom("O1", "O", 0, {0, 0, 0});
         first_of(a1, 1.0f, 0, 0, 0, {0, 0, 0});
         // The number 2 does not start a new group, so this atom is taken as a member of the group
         // O and its different tag is an error.
         group_atom("N2", "O", 0, {1, 1, 1});
       },
       "Atoms in a group must have the same label"},
      {"satellite before its main group",
       [] {
         const int a1 = group_atom("O1", "O", 0, {0, 0, 0});
         // Kind 2 is a satellite and needs the atoms of a main group before it; as the first group
         // of the phase it has none.
         first_of(a1, 2.02f, 0, 0, 0, {0, 0, 0});
       },
       "Put Main Group before its satellites"},
  };
  for (const row& r : rows) {
    rigid_phase();
    r.build();
    fortio::capture_output out;
    // A fatal stop arrives here as an exception. Reaching the line after the call means that the
    // input was accepted, which is recorded as a failure without ending the loop.
    try {
      rb::first(1, 1, rs.phase[1].Nat, 0);
      ADD_FAILURE() << r.what << ": no stop";
    } catch (const pravon_inout::program_stop&) {
    }
    bool found = false;
    for (const auto& l : out.lines()) found = found || l.find(r.stop) != std::string::npos;
    EXPECT_TRUE(found) << r.what;
  }
}

TEST_F(RigidBody, GroupCodesDecodeByIntegerPartAndHundredths) {
  rigid_phase();
  struct row {
    float p6;
    int kind, option;
  };
  // The sign stays with the kind and the hundredths are read without it: -1.99 gives kind -1 and
  // option 99. The hundredths have to be rounded, since 1.01 as a float is slightly below 1.01 and
  // cutting it off would give option 0. A code of 0 counts as kind 1.
  const std::vector<row> rows = {{1.60f, 1, 60}, {1.01f, 1, 1}, {-5.0f, -5, 0}, {0.0f, 1, 0}, {-1.99f, -1, 99}};
  for (const row& r : rows) {
    rigid_phase();
    const int a1 = group_atom("C1", "C", 0, {0, 0, 0});
    first_of(a1, r.p6, 0, 0, 0, {0, 0, 0});
    group_atom("C2", "C", 0, {1.2f, 1.0f, 0.5f});
    rb::first_nd(1, 2, 0);
    EXPECT_EQ(rb::groups[1].kind, r.kind) << r.p6;
    EXPECT_EQ(rb::groups[1].option, r.option) << r.p6;
  }
  // A satellite's reference atoms: integer part and hundredths (12.60 names
  // atoms 12 and 60, not 13).
  rigid_phase();
  const int a1 = group_atom("C1", "C", 0, {0, 0, 0});
  first_of(a1, 1.0f, 0.5f, 0.9f, 0.0f, {0.1f, 0.2f, 0.3f});
  // Fills the main group up to twelve atoms, so that reference number 12 names an existing atom
  // and the satellite starts at atom 13.
  for (int i = 2; i <= 12; ++i) group_atom("C" + std::to_string(i), "C", 0, {1.0f + 0.1f * i, 1.0f, 0.2f * i});
  const int s1 = group_atom("H1", "H", 0, {1.0f, 0.3f, 0.0f});
  first_of(s1, 2.01f, 0, 0, 0.4f, {0, 0, 0});
  // Slot 16 of a satellite head packs its two reference atoms in one number, so 12.0 is atom 12
  // with no second reference.
  rs.atom[s1].atom_param[16].value = 12.0f;
  group_atom("H2", "H", 0, {1.1f, 1.3f, 0.8f});
  rb::first_nd(1, rs.phase[1].Nat, 0);
  EXPECT_EQ(rb::groups[2].ref_atom1, 12);
  EXPECT_EQ(rb::groups[2].ref_atom2, 0);
  // Reference atom 2 = 0: the satellite takes theta and phi of its main group.
  EXPECT_FLOAT_EQ(rb::groups[2].theta, 0.5f);
  EXPECT_FLOAT_EQ(rb::groups[2].phi, 0.9f);
  // The origin of the satellite is the fractional position just computed for reference atom 12, so
  // main groups have to be placed before the satellites that hang on them.
  EXPECT_FLOAT_EQ(rs.atom[s1].atom_param[12].value, rs.atom[12].atom_param[1].value);
}

TEST_F(RigidBody, KindThreeIsDerivedOnceAndKeepsThePositions) {
  rigid_phase("P 1", tri_cell);
  // Here the fractional positions are the input and the group description is unknown; the set-up
  // has to work out local coordinates that bring the atoms back to these places.
  const std::vector<rvec3> x = {{0.31f, 0.22f, 0.15f}, {0.45f, 0.27f, 0.19f}, {0.36f, 0.41f, 0.12f}, {0.28f, 0.33f, 0.31f}};
  for (int i = 0; i < 4; ++i) {
    const int a = add_atom(1, "N" + std::to_string(i + 1), "N", x[static_cast<std::size_t>(i)], 0.5f, 1.0f);
    rs.atom[a].ff_entry[1] = 2;
  }
  auto& f = rs.atom[1].atom_param;
  // Kind 3 asks for that derivation, with slots 9 to 14 of the first atom naming two points of the
  // frame. The second point is the position of atom 2.
  f[6].value = -3.0f;
  f[9].value = 0.45f;  // the second point of the frame
  f[10].value = 0.27f;
  f[11].value = 0.19f;
  f[12].value = 0.33f;  // the origin
  f[13].value = 0.30f;
  f[14].value = 0.18f;
  fortio::capture_output out;
  rs.current_cycle = 1;
  rb::first(1, 1, 4, 0);
  // The stored code is switched to -1 during the set-up, while the group record still shows the
  // kind it was read with. The next set-up then treats the group as a standard one.
  EXPECT_FLOAT_EQ(f[6].value, -1.0f);
  EXPECT_EQ(rb::groups[1].kind, -3);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(rs.atom[1 + i].atom_param(1 + k).value, x[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)], 2e-5) << i;
  // Counts the message, as a second derivation would start from slots that no longer hold the two
  // frame points.
  int generating = 0;
  for (const auto& l : out.lines()) generating += l.find("Generating spherical coordinates") != std::string::npos;
  EXPECT_EQ(generating, 1);
  // The second set-up rebuilds the positions from the derived local coordinates, so agreement here
  // shows that they are complete and not just left over from the input.
  rs.current_cycle = 2;
  rb::first(1, 1, 4, 0);
  EXPECT_EQ(rb::groups[1].kind, -1);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(rs.atom[1 + i].atom_param(1 + k).value, x[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)], 2e-5) << i;
}

TEST_F(RigidBody, FiftyGroupsAndNoMore) {
  for (int n : {50, 51}) {
    rigid_phase();
    for (int g = 0; g < n; ++g) {
      // Two-letter tags keep the groups distinct: group 0 is Aa, group 26 is Ba and group 50 is
      // By. Each has one atom, numbered 1, which opens a new group.
      const std::string tag = std::string(1, char('A' + g / 26)) + char('a' + g % 26);
      const int a = group_atom(tag + "1", "C", 0, {0, 0, 0});
      first_of(a, 1.0f, 0, 0, 0, {0.01f * g, 0, 0});
    }
    fortio::capture_output out;
    bool stopped = false;
    try {
      rb::first_nd(1, n, 0);
    } catch (const pravon_inout::program_stop&) {
      stopped = true;
    }
    // Fifty groups have to pass and the fifty-first has to stop the run, so both sides of the
    // limit are held.
    EXPECT_EQ(stopped, n == 51) << n;
  }
}

// ------------------------------------------------------------ derivatives
struct member {
  int atom, slot;  // atom 0: a phase slot of pattern 1
  // The factor by which this slot follows its refined parameter; a negative one makes it move the
  // other way.
  float multiplier;
};

// Hands out a reference into the global phase or atom, so that refine can write its code there.
// The phase must have been built before, and a rebuild needs the codes set again.
pp::coded_value& slot_of(const member& m) {
  return m.atom == 0 ? rs.phase_pattern[1][1].prof_param(m.slot)
                     : rs.atom[m.atom].atom_param(m.slot);
}

// Phase with every kind of group: free atom (1), standard group C (2-5),
// satellite H of C on atom 4 (6-7), TLS group O with a satellite S (8-10,
// 11-12), Z-matrix molecule Z (13-16), a vacant free site (17).
void every_group(int irf) {
  // The numbers in the margin are atom numbers given by the order of the calls. Reference atoms
  // and the table of refined slots depend on them, so an atom may only be added at the end.
  rigid_phase("P 1 21 1", {7.3f, 8.1f, 9.4f, 90, 103.0f, 90});
  rs.phase_pattern[1][1].Irf = irf;
  standard_group();                                       // 1-5
  const int h1 = group_atom("H1", "H", 0, {1.0f, 0.7f, 0.4f});  // 6
  first_of(h1, 2.01f, 0, 0, 0.3f, {0, 0, 0});
  // 4.03 names atoms 4 and 3 as first and second reference; the first supplies the origin of the
  // satellite.
  rs.atom[h1].atom_param[16].value = 4.03f;
  group_atom("H2", "H", 0, {1.1f, 1.3f, 0.8f});           // 7
  const int o1 = group_atom("O1", "O", 0, {0, 0, 0});     // 8
  first_of(o1, 5.01f, 0.9f, -0.4f, 0.6f, {0.61f, 0.12f, 0.72f});
  rs.atom[o1].Typ = fortio::fixlen("O", 4);
  group_atom("O2", "O", 0, {1.4f, 1.3f, 0.2f});           // 9
  group_atom("O3", "S", 1, {0.3f, -1.2f, 1.1f});          // 10
  const int s1 = group_atom("S1", "S", 0, {1.2f, 0.8f, 0.9f});  // 11
  first_of(s1, 2.03f, 0, 0, -0.2f, {0, 0, 0});
  // The fraction counts in hundredths, so 9.10 means atoms 9 and 10, not 9 and 1.
  rs.atom[s1].atom_param[16].value = 9.10f;
  group_atom("S2", "O", 0, {1.0f, 2.0f, -1.3f});          // 12
  const int z1 = group_atom("Z1", "C", 0, {0, 0, 0});     // 13
  first_of(z1, 4.0f, 0.7f, 1.3f, -0.5f, {0.52f, 0.63f, 0.21f});
  group_atom("Z2", "C", 0, {1.52f, 0, 0});                // 14
  const int z3 = group_atom("Z3", "O", 0, {1.43f, 1.92f, 0});  // 15
  // From the second atom of a molecule on, slots 6 to 8 hold the atoms its distance, angle and
  // torsion refer to, counted within the molecule. Z3 is bonded to Z1 with its angle to Z2; the
  // head uses the same slots for code and orientation.
  rs.atom[z3].atom_param[6].value = 1;
  rs.atom[z3].atom_param[7].value = 2;
  const int z4 = group_atom("Z4", "S", 0, {1.21f, 2.1f, 1.05f});  // 16
  rs.atom[z4].atom_param[6].value = 2;
  rs.atom[z4].atom_param[7].value = 1;
  rs.atom[z4].atom_param[8].value = 3;
  const std::array<float, 21> tls = {0.021f, 0.017f, 0.025f, 0.003f, -0.002f, 0.004f,  0.0031f,
                                     0.0022f, 0.0041f, -0.0006f, 0.0009f, 0.0004f, 0.0011f, 0.0f,
                                     -0.0007f, 0.0008f, -0.0013f, 0.0005f, 0.0002f, 0.0016f, -0.0009f};
  for (int k = 0; k < 21; ++k) rs.phase_pattern[1][1].prof_param(98 + k).value = tls[static_cast<std::size_t>(k)];
  // The occupancy is 0, so the site adds nothing to the structure factor, yet its derivative with
  // respect to the occupancy does not vanish. Code that skips empty sites altogether would fail on
  // it.
  const int w = add_atom(1, "Ow", "O", {0.71f, 0.33f, 0.08f}, 0.5f, 0.0f);  // 17: a vacant free site
  rs.atom[w].ff_entry[1] = 2;
}

TEST_F(RigidBody, EveryRefinedSlotAgreesWithCentralDifferences) {
  using group = std::vector<member>;
  // Each entry is one refined parameter with the slots it drives, and its position in the list,
  // counted from 1, is its parameter number. In the last one a single parameter moves the Biso of
  // atom 10 by +1 and the occupancy of atom 11 by -0.5 of its shift.
  const std::vector<std::pair<const char*, group>> params = {
      {"free x", {{1, 1, 1.0f}}},
      {"free beta11", {{1, 9, 1.0f}}},
      {"free beta13", {{1, 13, -0.5f}}},
      {"origin x", {{2, 12, 1.0f}}},
      {"origin z", {{2, 14, 2.0f}}},
      {"theta", {{2, 7, 1.0f}}},
      {"phi", {{2, 8, -1.0f}}},
      {"chi", {{2, 15, 1.0f}}},
      {"r (spherical)", {{3, 9, 1.0f}}},
      {"theta (spherical)", {{3, 10, 1.0f}}},
      {"phi (spherical)", {{3, 11, 1.0f}}},
      {"x (Cartesian)", {{4, 9, 1.0f}}},
      {"z (Cartesian)", {{4, 11, 1.0f}}},
      {"rho (cylindrical)", {{5, 9, 1.0f}}},
      {"phi (cylindrical)", {{5, 10, 1.0f}}},
      {"height (cylindrical)", {{5, 11, 1.0f}}},
      {"Biso of a group atom", {{3, 4, 1.0f}}},
      {"Occ of a group atom", {{4, 5, 0.5f}}},
      {"satellite chi", {{6, 15, 1.0f}}},
      {"satellite atom r", {{7, 9, 1.0f}}},
      {"satellite atom theta", {{7, 10, 1.0f}}},
      {"TLS group theta", {{8, 7, 1.0f}}},
      {"TLS atom r", {{9, 9, 1.0f}}},
      {"TLS satellite atom phi", {{12, 11, 1.0f}}},
      {"T11", {{0, 98, 1.0f}}},
      {"T23", {{0, 103, 1.0f}}},
      {"L22", {{0, 105, 1.0f}}},
      {"L13", {{0, 108, 1.0f}}},
      {"S11", {{0, 110, 1.0f}}},
      {"S33", {{0, 112, 1.0f}}},
      {"S12", {{0, 113, 1.0f}}},
      {"S32", {{0, 118, 1.0f}}},
      {"Z-matrix origin", {{13, 13, 1.0f}}},
      {"Z-matrix theta", {{13, 7, 1.0f}}},
      {"Z-matrix chi", {{13, 15, 1.0f}}},
      {"Z distance", {{14, 9, 1.0f}}},
      {"Z bond angle", {{15, 10, 1.0f}}},
      {"Z torsion", {{16, 11, 1.0f}}},
      {"Occ of a vacant site", {{17, 5, 1.0f}}},
      {"constrained pair", {{10, 4, 1.0f}, {11, 5, -0.5f}}},
  };
  const std::vector<rvec3> hs = {{1, 2, 3}, {-2, 1, 4}, {3, 1, -2}};
  for (int irf : {0, 4}) {
    every_group(irf);
    fortio::capture_output out;
    int n = 0;
    for (const auto& [what, g] : params) {
      ++n;
      // The codes are all set before anything is evaluated, so each derivative is formed while the
      // others are being refined as well.
      for (const member& m : g) refine(slot_of(m), n, m.multiplier);
    }
    int cycle = 1;
    // Sums three reflections into one value to differentiate. The counter is raised before use, so
    // the first evaluation is cycle 2 and no two evaluations share a cycle number.
    auto quantity = [&] {
      rs.current_cycle = ++cycle;  // the set-up runs again
      double v = 0;
      for (std::size_t i = 0; i < hs.size(); ++i) v += f2_of(static_cast<int>(i + 1), hs[i]);
      return v;
    };
    // The second pass counts from the start again and must walk the list in the same order,
    // because the number is the only link between a name and its derivative.
    n = 0;
    for (const auto& [what, g] : params) {
      ++n;
      const dh::comparison c = dh::compare(quantity, n, 1e-3);
      EXPECT_TRUE(dh::agrees(c, 2e-3, 2e-3)) << what << " (Irf " << irf << ")";
    }
  }
}

// The closed forms of the group derivatives against differences of the
// group model.
TEST_F(RigidBody, ClosedFormGroupDerivatives) {
  rigid_phase("P 1", tri_cell);
  standard_group();
  rs.current_cycle = 1;
  rb::first_nd(1, rs.phase[1].Nat, 0);
  // Runs the group model again with the present parameters and returns a copy of the Cartesian
  // position, which the next run therefore cannot change.
  auto xc_of = [&](int a) {
    rb::first_nd(1, rs.phase[1].Nat, 0);
    return rb::atoms(a).xc;
  };
  for (int a : {3, 4, 5}) {
    // The last call for the previous atom left the model at a displaced parameter, so it is
    // brought back to the base values before the closed form is taken.
    rb::first_nd(1, rs.phase[1].Nat, 0);
    std::array<rvec3, 6> D{};
    rb::get_der_rbg(1, a, D);
    // The order matches the rows of D: theta, phi and chi of the head, then the three local
    // coordinates of the atom itself. Atoms 3, 4 and 5 are the spherical, Cartesian and
    // cylindrical ones.
    const std::array<std::pair<int, int>, 6> slots = {{{2, 7}, {2, 8}, {2, 15}, {a, 9}, {a, 10}, {a, 11}}};
    for (int p = 0; p < 6; ++p) {
      float& v = rs.atom[slots[static_cast<std::size_t>(p)].first].atom_param(slots[static_cast<std::size_t>(p)].second).value;
      const float v0 = v, h = 1e-3f;
      v = v0 + h;
      const rvec3 up = xc_of(a);
      v = v0 - h;
      const rvec3 down = xc_of(a);
      // Restores the stored value itself and not v - h + h, so no rounding carries over into the
      // next parameter.
      v = v0;
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(D[static_cast<std::size_t>(p)][j], (up[j] - down[j]) / (2 * h), 2e-3) << a << " " << p << " " << j;
    }
  }
  // The spherical closed form.
  std::array<rvec3, 6> D{};
  // The same angles and local coordinates as the spherical atom of standard_group.
  const float tg = 0.4f, pg = 1.1f, cg = 0.3f, r = 1.43f, ta = 1.2f, pa = 0.5f;
  rb::get_der_rbg_old(tg, pg, cg, r, ta, pa, D);
  auto X = [](float tg, float pg, float cg, float r, float ta, float pa) {
    // The chi rotation is about the local z axis and so just adds to the azimuth: 0.3 + 0.5 = 0.8.
    // The next two lines turn by theta about y and then by phi about z.
    const double psi = cg + pa;
    const double u[3] = {r * std::sin(ta) * std::cos(psi), r * std::sin(ta) * std::sin(psi), r * std::cos(ta)};
    const double v[3] = {std::cos(tg) * u[0] + std::sin(tg) * u[2], u[1], -std::sin(tg) * u[0] + std::cos(tg) * u[2]};
    return dvec3{std::cos(pg) * v[0] - std::sin(pg) * v[1], std::sin(pg) * v[0] + std::cos(pg) * v[1], v[2]};
  };
  const double h = 1e-5;
  std::array<float, 6> q = {tg, pg, cg, r, ta, pa};
  for (int p = 0; p < 6; ++p) {
    auto qp = q, qm = q;
    qp[static_cast<std::size_t>(p)] += float(h);
    qm[static_cast<std::size_t>(p)] -= float(h);
    const dvec3 a = X(qp[0], qp[1], qp[2], qp[3], qp[4], qp[5]), b = X(qm[0], qm[1], qm[2], qm[3], qm[4], qm[5]);
    // A step of 1e-5 is not exact in float: near 1.43 neighbouring floats are about 1.2e-7 apart.
    // The step that really took place is used instead, and the tolerance of 1e-2 allows for the
    // float sines in X.
    const double hh = double(qp[static_cast<std::size_t>(p)]) - double(qm[static_cast<std::size_t>(p)]);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(D[static_cast<std::size_t>(p)][j], (a[j] - b[j]) / hh, 1e-2) << p << " " << j;
  }
}

// The coordinate file: one record pair per free and TLS atom, named by the
// phase number with its digits.
TEST_F(RigidBody, CoordinateFileOncePerAtom) {
  every_group(0);
  fortio::capture_output out;
  rs.current_cycle = 1;
  // Two reflections are evaluated within one cycle, so a file written per reflection would show
  // twice the number of lines.
  f2_of(1, {1, 2, 3});
  f2_of(2, {2, 1, 3});
  std::ifstream in("1.ort");
  ASSERT_TRUE(in.good());
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Free atoms 1 and 17 and the five atoms of the TLS group and its satellite.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0].substr(0, 16), "ATOM      Fe   1");
  EXPECT_EQ(lines[1].substr(0, 16), "BETA      Fe   1");
  EXPECT_EQ(lines[2].substr(0, 16), "ATOM      O    8");
  // The pairs follow the atom order 1, 8, 9, 10, 11, 12, 17, so the last pair starts at index 12.
  EXPECT_EQ(lines[12].substr(0, 16), "ATOM      O   17");
}

}  // namespace

namespace {
// The listing of a set-up: a standard group, its satellite and a TLS group,
// all with negative codes, against the golden listing.
TEST_F(RigidBody, ListingOfListedGroups) {
  rigid_phase("P 21 21 21", {7.1f, 8.3f, 9.5f, 90, 90, 90});
  const int f = add_atom(1, "Fe", "Fe", {0.11f, 0.23f, 0.37f}, 0.4f, 1.0f);
  // A free atom has no group kind; the negative sign in this slot asks for its listing.
  rs.atom[f].atom_param[6].value = -1;
  rs.atom[f].atom_param[9].value = 0.004f;
  const int a1 = group_atom("C1", "C", 0, {0, 0, 0});  // 2
  first_of(a1, -1.0f, 0.4f, 1.1f, 0.3f, {0.31f, 0.42f, 0.18f});
  group_atom("C2", "O", 0, {1.43f, 1.2f, 0.5f});  // 3
  group_atom("C3", "O", 1, {-0.6f, 1.1f, 0.9f});  // 4
  const int h1 = group_atom("H1", "H", 0, {1.0f, 0.7f, 0.4f});  // 5
  first_of(h1, -2.01f, 0, 0, 0.3f, {0, 0, 0});
  rs.atom[h1].atom_param[16].value = 3.04f;
  group_atom("H2", "H", 0, {1.1f, 1.3f, 0.8f});  // 6
  const int o1 = group_atom("O1", "O", 0, {0, 0, 0});  // 7
  first_of(o1, -5.01f, 0.9f, -0.4f, 0.6f, {0.61f, 0.12f, 0.72f});
  group_atom("O2", "O", 0, {1.4f, 1.3f, 0.2f});
  const std::array<float, 21> tls = {0.021f, 0.017f, 0.025f, 0.003f, -0.002f, 0.004f,  0.0031f,
                                     0.0022f, 0.0041f, -0.0006f, 0.0009f, 0.0004f, 0.0011f, 0.0f,
                                     -0.0007f, 0.0008f, -0.0013f, 0.0005f, 0.0002f, 0.0016f, -0.0009f};
  for (int k = 0; k < 21; ++k) rs.phase_pattern[1][1].prof_param(98 + k).value = tls[static_cast<std::size_t>(k)];
  fortio::open(7, "job.out", fortio::file_status::replace);
  fortio::open(8, "job.sum", fortio::file_status::replace);
  // Puts the run at a cycle equal to NCY, the state the stored listing belongs to.
  rs.current_cycle = rs.NCY = 3;
  {
    fortio::capture_output out;
    rb::first(1, 1, rs.phase[1].Nat, 0);
  }
  // Both units are closed before the files are read back, so that buffered lines are on disk.
  fortio::close(7);
  fortio::close(8);
  auto lines = [](const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  };
  const auto got = lines("job.out");
  const auto want = lines(std::string(TESS_DATA_DIR) + "/rigid_body/listing.out");
  // A missing reference file reads as no lines at all; stopping here tells that case from a real
  // difference in the listing.
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(got, want);
  const auto sum = lines("job.sum");
  ASSERT_GE(sum.size(), 3u);
  EXPECT_EQ(sum[1], " => TL-tensors of RBG defined for the refined phase(s) below:");
}
}  // namespace

namespace {
// During the global searches (|Cry| > 1) a set-up lists nothing but the
// banner, whatever the codes.
TEST_F(RigidBody, SearchesListOnlyTheBanner) {
  rigid_phase();
  rs.Cry = 2;
  const int f = add_atom(1, "Fe", "Fe", {0.11f, 0.23f, 0.37f}, 0.4f, 1.0f);
  rs.atom[f].atom_param[6].value = -1;
  rs.atom[f].atom_param[9].value = 0.004f;
  const int a1 = group_atom("C1", "C", 0, {0, 0, 0});
  first_of(a1, -5.01f, 0.4f, 1.1f, 0.3f, {0.31f, 0.42f, 0.18f});
  group_atom("C2", "O", 0, {1.43f, 1.2f, 0.5f});
  fortio::open(7, "job.out", fortio::file_status::replace);
  {
    fortio::capture_output out;
    rb::first(1, 1, rs.phase[1].Nat, 0);
  }
  fortio::close(7);
  std::ifstream in("job.out");
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  EXPECT_EQ(v.size(), 6u);
  // The code was -5.01, but the group is recorded with kind +5: during a search the sign that asks
  // for a listing is dropped, while outside it the sign is kept.
  EXPECT_EQ(rb::groups[1].kind, 5);
}
}  // namespace

// ------------------------------------- molecules against Open Babel
namespace {

// Entry i of each array belongs to the same atom. The reference numbers in conn count from 1, as
// in the library.
struct obabel_molecule {
  std::vector<std::string> symbol;
  std::vector<dvec3> xyz;
  std::vector<std::array<int, 3>> conn;
  std::vector<dvec3> z;  // distance, bond angle, dihedral (degrees)
};

// Collects the records of one named molecule; each molecule line switches the collection on or
// off. An unknown name or a missing file gives an empty molecule, so the caller has to check the
// size.
obabel_molecule read_obabel(const std::string& name) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/molecules/zmatrix_obabel.txt");
  obabel_molecule m;
  bool inside = false;
  for (std::string l; std::getline(in, l);) {
    std::istringstream s(l);
    std::string key, sym;
    s >> key;
    if (key == "molecule") {
      std::string n;
      s >> n;
      inside = n == name;
    } else if (inside && key == "xyz") {
      dvec3 x{};
      s >> sym >> x[0] >> x[1] >> x[2];
      m.symbol.push_back(sym);
      m.xyz.push_back(x);
    } else if (inside && key == "z") {
      std::array<int, 3> c{};
      dvec3 z{};
      s >> sym >> c[0] >> c[1] >> c[2] >> z[0] >> z[1] >> z[2];
      m.conn.push_back(c);
      m.z.push_back(z);
    }
  }
  return m;
}

// The two points may have different element types, so float results can be compared with double
// references; both are widened before the subtraction.
template <class A, class B>
double dist3(const A& a, const B& b) {
  double s = 0;
  for (int k = 0; k < 3; ++k) s += (double(a[k]) - double(b[k])) * (double(a[k]) - double(b[k]));
  return std::sqrt(s);
}
// (b - a) . ((c - a) x (d - a)): its sign is the hand of the four atoms.
template <class V>
double signed_volume(const V& a, const V& b, const V& c, const V& d) {
  dvec3 u{}, v{}, w{};
  for (int k = 0; k < 3; ++k) {
    u[k] = double(b[k]) - double(a[k]);
    v[k] = double(c[k]) - double(a[k]);
    w[k] = double(d[k]) - double(a[k]);
  }
  return u[0] * (v[1] * w[2] - v[2] * w[1]) + u[1] * (v[2] * w[0] - v[0] * w[2]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
}

}  // namespace

// Open Babel's Z-matrix (angles printed to 0.01 degree, dihedrals in
// [0, 360) with the IUPAC sign, the opposite of the library's torsion sign)
// turned into Cartesian coordinates gives Open Babel's molecule up to a
// proper rigid motion: the same distances and the same hand at every
// Z-matrix quadruple; the molecule put into an oblique cell keeps its
// distances through the metric; Open Babel's Cartesian coordinates give back
// its Z-matrix.
TEST(RigidMolecule, ZMatrixAgreesWithOpenBabel) {
  crystal_types::crystal_cell_type cell;
  crystal_types::set_crystal_cell({7.3f, 8.1f, 9.4f}, {84, 97, 102}, cell, "A");
  for (const std::string name : {"ethanol", "L-alanine"}) {
    const obabel_molecule ob = read_obabel(name);
    const int n = static_cast<int>(ob.xyz.size());
    ASSERT_GE(n, 9) << name;
    std::vector<rvec3> z(ob.z.size());
    // The sign change turns the file's dihedral into the library's torsion. A dihedral of 300
    // becomes -300, which is the same angle as 60, so it needs no reduction before it is used.
    for (std::size_t i = 0; i < z.size(); ++i) z[i] = {float(ob.z[i][0]), float(ob.z[i][1]), -float(ob.z[i][2])};
    auto m = zmolecule(z, ob.conn);
    rb::zmatrix_to_cartesian(m);
    // A copy is kept because the conversion to fractional coordinates below overwrites the
    // molecule.
    const auto cart = m.I_coor;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < i; ++j)
        EXPECT_NEAR(dist3(cart[std::size_t(i)], cart[std::size_t(j)]), dist3(ob.xyz[std::size_t(i)], ob.xyz[std::size_t(j)]),
                    3e-3)
            << name << " " << i << "-" << j;
    // Distances are the same for a molecule and its mirror image, so the signed volume of each
    // atom with its three references is compared too; a wrong torsion sign would flip it.
    for (int i = 3; i < n; ++i) {
      const auto& c = ob.conn[std::size_t(i)];
      auto at = [&](const auto& X, int k) { return X[std::size_t(k)]; };
      const double v_ob = signed_volume(at(ob.xyz, i), at(ob.xyz, c[0] - 1), at(ob.xyz, c[1] - 1), at(ob.xyz, c[2] - 1));
      const double v = signed_volume(at(cart, i), at(cart, c[0] - 1), at(cart, c[1] - 1), at(cart, c[2] - 1));
      EXPECT_NEAR(v, v_ob, 5e-3) << name << " " << i;
    }
    // Into the crystal: turned and moved, then read through the metric.
    m.euler_matrix = geom_calculations::matrix_phithechi(35, 70, -20);
    // Neither the rotation nor this shift may change a distance, which is what the comparison
    // through the metric checks.
    m.centre = {0.31f, -0.12f, 0.77f};
    rb::cartesian_to_fractional(m, cell);
    EXPECT_EQ(m.coor_type, 'F');
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < i; ++j) {
        double d[3], s = 0;
        for (int k = 0; k < 3; ++k) d[k] = double(m.I_coor[std::size_t(i)][k]) - double(m.I_coor[std::size_t(j)][k]);
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q) s += d[p] * double(cell.GD[p][q]) * d[q];
        EXPECT_NEAR(std::sqrt(s), dist3(ob.xyz[std::size_t(i)], ob.xyz[std::size_t(j)]), 3e-3) << name << " " << i << "-" << j;
      }
    // Open Babel's Cartesian molecule back to its Z-matrix.
    auto c = zmolecule(z, ob.conn);
    // Just the coordinates are replaced; the references stay those of the file, and conn_built
    // below lets the conversion use them.
    for (int i = 0; i < n; ++i)
      c.I_coor[std::size_t(i)] = {float(ob.xyz[std::size_t(i)][0]), float(ob.xyz[std::size_t(i)][1]), float(ob.xyz[std::size_t(i)][2])};
    c.coor_type = 'C';
    c.conn_built = true;
    rb::rgb_error = false;
    rb::cartesian_to_zmatrix(c, cell);
    ASSERT_FALSE(rb::rgb_error) << rb::rgb_error_message;
    for (int i = 1; i < n; ++i) {
      EXPECT_EQ(c.Conn[std::size_t(i)], ob.conn[std::size_t(i)]) << name << " " << i;
      EXPECT_NEAR(c.I_coor[std::size_t(i)][0], ob.z[std::size_t(i)][0], 1e-4) << name << " " << i;
      if (i >= 2) {
      // The file gives angles to 0.01 degree, so up to 0.005 of the allowed 0.006 is its own
      // rounding.
      EXPECT_NEAR(c.I_coor[std::size_t(i)][1], ob.z[std::size_t(i)][1], 6e-3) << name << " " << i;
    }
      if (i >= 3) {
        // The two conventions have opposite signs, so the sum has to be a multiple of 360: a
        // torsion of 60 and a dihedral of 300 add up to 360, and the remainder is 0.
        const double dt = std::remainder(c.I_coor[std::size_t(i)][2] + ob.z[std::size_t(i)][2], 360.0);
        EXPECT_NEAR(dt, 0, 6e-3) << name << " " << i;
      }
    }
  }
}

// ------------------------------------- TLS against numpy and cctbx
namespace {

// One set of tensors with its eigen-analysis and its atoms. r, U and beta run in parallel, one
// entry per atom, with U and beta in the order 11, 22, 33, 12, 13, 23.
struct tls_reference_group {
  std::string name;
  std::array<float, 6> T{}, L{};
  std::array<float, 9> S{};
  std::vector<std::array<double, 4>> eigT, eigL;  // value, vector
  std::vector<dvec3> r;
  std::vector<std::array<double, 6>> U, beta;
};
struct tls_reference {
  std::array<float, 6> cell{};
  std::vector<tls_reference_group> groups;
};

// Reads keyed lines in which a group line opens a new record and the lines after it fill the
// latest one. An atom line carries 15 numbers: position, U and beta.
tls_reference read_tls_reference() {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/rigid_body/tls_cctbx.txt");
  tls_reference ref;
  for (std::string l; std::getline(in, l);) {
    std::istringstream s(l);
    std::string key;
    s >> key;
    if (key == "cell") {
      for (float& v : ref.cell) s >> v;
    } else if (key == "group") {
      ref.groups.emplace_back();
      s >> ref.groups.back().name;
    } else if (ref.groups.empty()) {
      // Lines before the first group other than the cell have no record to go to and are passed
      // over.
      continue;
    } else if (auto& g = ref.groups.back(); key == "T" || key == "L") {
      for (float& v : key == "T" ? g.T : g.L) s >> v;
    } else if (key == "S") {
      for (float& v : g.S) s >> v;
    } else if (key == "eigT" || key == "eigL") {
      std::array<double, 4> e{};
      for (double& v : e) s >> v;
      (key == "eigT" ? g.eigT : g.eigL).push_back(e);
    } else if (key == "atom") {
      dvec3 r{};
      std::array<double, 6> u{}, b{};
      for (double& v : r) s >> v;
      for (double& v : u) s >> v;
      for (double& v : b) s >> v;
      g.r.push_back(r);
      g.U.push_back(u);
      g.beta.push_back(b);
    }
  }
  return ref;
}

}  // namespace

TEST(RigidBodyTls, TensorAgreesWithNumpyTranscription) {
  const tls_reference ref = read_tls_reference();
  // Guards the loops below, which would run zero times and pass if the file could not be read.
  ASSERT_EQ(ref.groups.size(), 3u);
  for (const auto& g : ref.groups)
    for (std::size_t a = 0; a < g.r.size(); ++a) {
      const auto u = rb::tls_u(g.T, g.L, g.S, g.r[a]);
      for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(u[k], g.U[a][k], 1e-8) << g.name << " " << a << " " << k;
    }
}

// A TLS group of four equal atoms (centre of mass at its origin) in an
// oblique cell: the betas of the set-up are cctbx's U -> U* -> beta of the
// numpy U at each atom; with T = t I and L = S = 0 they damp every
// reflection by exp(-8 pi^2 t s^2).
TEST_F(RigidBody, TlsBetasAgreeWithCctbx) {
  const tls_reference ref = read_tls_reference();
  for (const auto& g : ref.groups) {
    rigid_phase("P 1", ref.cell);
    std::vector<int> at;
    for (const dvec3& r : g.r) at.push_back(group_atom("O" + std::to_string(at.size() + 1), "O", 1, {float(r[0]), float(r[1]), float(r[2])}, 0.0f));
    // With the three angles at zero the local axes coincide with the Cartesian frame of the cell,
    // so the positions and tensors of the file need no rotation.
    first_of(at[0], 5.0f, 0, 0, 0, {0.23f, 0.41f, 0.67f});
    auto& pr = rs.phase_pattern[1][1].prof_param;
    for (std::size_t k = 0; k < 6; ++k) {
      pr[98 + k].value = g.T[k];
      pr[104 + k].value = g.L[k];
    }
    for (std::size_t k = 0; k < 9; ++k) pr[110 + k].value = g.S[k];
    fortio::capture_output out;
    rs.current_cycle = 1;
    // Called for its side effect: the evaluation runs the set-up, which leaves the betas in
    // phase_data. The intensity is not needed.
    f2_of(1, {1, 2, 3});
    const auto& beta = rb::detail::phase_data[1].tls_beta;
    ASSERT_EQ(beta.size(), at.size()) << g.name;
    for (std::size_t a = 0; a < at.size(); ++a) {
      // The tensors act on the arm from the centre of mass. Checking that arm first separates a
      // misplaced atom from a wrong tensor.
      for (int k = 0; k < 3; ++k)
        ASSERT_NEAR(rb::atoms[std::size_t(at[a])].xc[k] - rb::groups[1].centre_of_mass[k], g.r[a][std::size_t(k)], 1e-5)
            << g.name << " " << a;
      for (std::size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(beta[a][k], g.beta[a][k], 1e-6 * std::fabs(g.beta[a][k]) + 1e-9) << g.name << " " << a << " " << k;
    }
    if (g.name != "isotropic") continue;
    const auto& G = rs.phase[1].phase_cell.GR;
    for (const rvec3 h : {rvec3{1, 0, 0}, rvec3{2, -3, 1}, rvec3{-4, 5, 7}})
      for (std::size_t a = 0; a < at.size(); ++a) {
        const auto& b = beta[a];
        double s2 = 0;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) s2 += h[i] * G[i][j] * h[j] / 4;
        // The cross terms count twice because beta stores one of each symmetric pair.
        const double arg = b[0] * h[0] * h[0] + b[1] * h[1] * h[1] + b[2] * h[2] * h[2] +
                           2 * (b[3] * h[0] * h[1] + b[4] * h[0] * h[2] + b[5] * h[1] * h[2]);
        EXPECT_NEAR(std::exp(-arg), std::exp(-8 * pi * pi * g.T[0] * s2), 1e-6) << a;
      }
  }
}

// diag_tl prints the eigenvalues and eigenvectors of numpy's eigh (vectors up
// to their sign, where the eigenvalue is single).
TEST(RigidBodyTls, EigenAnalysesAgreeWithEigh) {
  const tls_reference ref = read_tls_reference();
  for (const auto& g : ref.groups) {
    fortio::capture_output out;
    rb::diag_tl("AB", g.T, g.L, 3, 6, 8, 1, 2);
    const auto lines = out.lines();
    // Two blocks, T and then L, of five lines each. The three result rows are the last of a block,
    // at indices 2 to 4 and 7 to 9.
    ASSERT_EQ(lines.size(), 10u) << g.name;
    for (int block = 0; block < 2; ++block) {
      const auto& want = block == 0 ? g.eigT : g.eigL;
      std::vector<std::array<double, 4>> got;
      for (int k = 0; k < 3; ++k) {
        const std::string& l = lines[std::size_t(5 * block + 2 + k)];
        std::array<double, 4> e{};
        // The columns are fixed: the eigenvalue has 10 characters from position 3 and the vector
        // three fields of 11 from position 20. A change of the print format has to be followed
        // here.
        e[0] = std::stod(l.substr(3, 10));
        for (int c = 0; c < 3; ++c) e[std::size_t(c + 1)] = std::stod(l.substr(std::size_t(20 + 11 * c), 11));
        got.push_back(e);
      }
      // Sorting orders the rows by eigenvalue first, the ascending order in which eigh returns
      // them, and each vector moves with its value.
      std::sort(got.begin(), got.end());
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(got[k][0], want[k][0], 1e-4) << g.name << " " << block << " " << k;
        // An eigenvector is fixed only if its eigenvalue stands apart from its neighbours. Where
        // two are closer than 1e-3, any rotation within their plane is equally valid and just the
        // values are compared.
        const bool single = (k == 0 || std::fabs(want[k][0] - want[k - 1][0]) > 1e-3) &&
                            (k == 2 || std::fabs(want[k + 1][0] - want[k][0]) > 1e-3);
        if (!single) continue;
        // A vector and its negative are the same solution, so the printed one is flipped when its
        // dot product with the reference is negative.
        const double sign = got[k][1] * want[k][1] + got[k][2] * want[k][2] + got[k][3] * want[k][3] < 0 ? -1 : 1;
        for (std::size_t c = 1; c < 4; ++c) EXPECT_NEAR(sign * got[k][c], want[k][c], 2e-5) << g.name << " " << block << " " << k;
      }
    }
  }
}
