// molecular_crystals: the twelve coordinate conversions of a molecule between
// fractional, Cartesian, spherical and Z-matrix coordinates.
#include <cmath>

#include "TSLB_math_3D.h"
#include "TSLB_math_gen.h"
#include "TSLB_molecules.h"

namespace molecular_crystals {

namespace {

using cell_type = crystal_types::crystal_cell_type;
using detail::dvec3;
using detail::cross;
using detail::dot;
using detail::dv;
using detail::norm;
using detail::sub;

// Below this length (angstrom) two positions coincide; below this length of
// a cross product (angstrom^2) three positions lie on one line.
constexpr double coincident = 1.0e-5;
// The limit applies to the bare cross product, so it depends on the lengths too: for two vectors
// of 1.5 A the product is 2.25 sin(angle), and they count as parallel below about 4.4e-6 rad.
constexpr double collinear = 1.0e-5;

// Narrowing to float comes last, after the double-precision sums, so that rounding is not fed back
// into differences of nearly equal positions.
rvec3 rv(const dvec3& a) { return {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2])}; }
dvec3 mul(const rmat3& m, const dvec3& v) {
  dvec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
// Multiplies by the transpose of m. For a rotation matrix the transpose is the inverse, which is
// how from_fractional undoes the rotation that to_fractional applies with mul.
dvec3 mul_t(const rmat3& m, const dvec3& v) {
  dvec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[0][i] * v[0] + m[1][i] * v[1] + m[2][i] * v[2];
  return r;
}

// The texts one public conversion hands to convert, so that errors found in the shared frame still
// carry the name of the procedure the user called.
struct messages {
  const char* wrong;  // input not of the member's kind
  const char* none;   // no atoms
  const char* out;    // the output molecule could not be sized
};

// The frame shared by every conversion: the output molecule is emptied, the
// kind and the atom count are tested, the body converts a work copy in
// place (returning false on a failure it has reported) and the result goes
// to the output molecule or replaces the input.
template <class Body>
bool convert(molecule_type& mol, molecule_type* out, char from, const messages& msg, Body&& body) {
  // This has to come before the output is emptied: with both names on one object, discard_atoms
  // would wipe the input before it is read.
  if (out == &mol) out = nullptr;
  if (out) detail::discard_atoms(*out);
  // The kind is tested before the count, so a molecule fresh from init_molecule (blank kind, no
  // atoms) is reported as being of the wrong kind, not as empty.
  if (mol.Coordinates_Type != from) {
    detail::set_error(msg.wrong);
    return false;
  }
  if (mol.N_Atoms < 1) {
    detail::set_error(msg.none);
    return false;
  }
  // The body may index any per-atom array up to N_Atoms, Conn and AtName included, even if the
  // input never had them allocated. Working on a copy also means that a body failing halfway
  // leaves the input as it was.
  molecule_type work = detail::sized_copy(mol);
  // After a failure the input is unchanged and a separate output molecule stays empty, as it was
  // made above. The body has already set the error text.
  if (!body(work)) return false;
  if (out) {
    init_molecule(*out, work.N_Atoms);
    if (out->N_Atoms < 1) {
      detail::set_error(msg.out);
      return false;
    }
    *out = std::move(work);
  } else {
    mol = std::move(work);
  }
  return true;
}

// ---------------------------------------------------------- direct members
bool to_fractional(molecule_type& w, const cell_type& cell) {
  // Without a position and an orientation there is no way to say where the molecule frame lies in
  // the cell, so an unplaced molecule is refused before anything in it changes.
  if (!w.Placed) {
    detail::set_error("Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
    return false;
  }
  const rmat3 e = detail::rotation_of(w);
  // The matrix used here is stored with its flag, so a later conversion back takes the same matrix
  // from rotation_of and does not build it again from the angles.
  w.Euler_Matrix = e;
  w.Euler_Set = true;
  // Rotate into the crystal Cartesian frame, turn into fractions of the cell, then add the centre.
  // An atom at the origin of the molecule frame therefore lands exactly on Centre.
  for (auto& x : w.I_coor) {
    const dvec3 f = mul(cell.Orth_Cr_cel, mul(e, dv(x)));
    for (int i = 0; i < 3; ++i) x[i] = static_cast<float>(f[i] + w.Centre[i]);
  }
  w.Coordinates_Type = 'F';
  return true;
}

// Works inside the molecule frame, so centre and orientation stay valid and are not touched. The
// triple is stored as (r, theta, phi) in degrees, the order from_spherical reads.
bool to_spherical(molecule_type& w) {
  for (auto& x : w.I_coor) {
    float r = 0.0f, theta = 0.0f, phi = 0.0f;
    math_3d::get_spheric_coord_sp(x, r, theta, phi, "D");
    x = {r, theta, phi};
  }
  w.Coordinates_Type = 'S';
  return true;
}

// A placed molecule goes back to its own frame by the exact inverse of to_fractional. An unplaced
// one has no frame of its own, so its atoms are first expressed on the Cartesian axes of the cell
// and then moved into a standard frame defined by its first atoms; where it lay in the cell is not
// kept.
bool from_fractional(molecule_type& w, const cell_type& cell) {
  if (w.Placed) {
    const rmat3 e = detail::rotation_of(w);
    w.Euler_Matrix = e;
    w.Euler_Set = true;
    for (auto& x : w.I_coor) {
      // The steps of to_fractional in reverse order: take off the centre, go from fractions to
      // angstroms, then rotate back with the transpose.
      const dvec3 u = mul(cell.Cr_Orth_cel, sub(dv(x), dv(w.Centre)));
      x = rv(mul_t(e, u));
    }
    w.Coordinates_Type = 'C';
    return true;
  }
  for (auto& x : w.I_coor) x = rv(mul(cell.Cr_Orth_cel, dv(x)));
  // The kind is changed before the reorientation, because fix_orient_cartesian has to receive a
  // molecule that is marked as Cartesian.
  w.Coordinates_Type = 'C';
  const int n = w.N_Atoms;
  if (n >= 3) {
    fix_orient_cartesian(w);
    return !err_molec;
  }
  // One or two atoms: as much of the standard frame as they define, atom 1
  // at the origin and atom 2 on the +x axis.
  const dvec3 x1 = dv(w.I_coor[0]);
  // Atom 1 is overwritten here, which is why x1 was copied first: the distance to atom 2 is still
  // needed. Atoms at (1, 1, 0) and (1, 1, 1.5) become (0, 0, 0) and (1.5, 0, 0).
  w.I_coor[0] = {0.0f, 0.0f, 0.0f};
  if (n == 2) w.I_coor[1] = {static_cast<float>(norm(sub(dv(w.I_coor[1]), x1))), 0.0f, 0.0f};
  return true;
}

// Theta is measured from +z and phi from +x in the xy plane: (2, 90, 0) gives (2, 0, 0), and theta
// = 0 gives a point on +z whatever phi is. The sines and cosines are taken before x is
// overwritten.
bool from_spherical(molecule_type& w) {
  for (auto& x : w.I_coor) {
    const float r = x[0], st = math_gen::sind_sp(x[1]), ct = math_gen::cosd_sp(x[1]);
    const float sp = math_gen::sind_sp(x[2]), cp = math_gen::cosd_sp(x[2]);
    x = {r * st * cp, r * st * sp, r * ct};
  }
  w.Coordinates_Type = 'C';
  return true;
}

// Builds positions in place, in ascending atom order. While atom i is handled, the entries before
// it already hold positions and those after it still hold distance, angle and torsion, so the
// partners in Conn have to be earlier atoms.
bool from_zmatrix(molecule_type& w) {
  const int n = w.N_Atoms;
  auto& x = w.I_coor;
  // The first three atoms fix the frame: atom 1 at the origin, atom 2 on +x, atom 3 in the xy
  // plane. Numbers that have no meaning for them, such as an angle on atom 2, are dropped, and
  // their Conn entries are rewritten to match.
  x[0] = {0.0f, 0.0f, 0.0f};
  w.Conn[0] = {0, 0, 0};
  if (n >= 2) {
    x[1] = {x[1][0], 0.0f, 0.0f};
    w.Conn[1] = {1, 0, 0};
  }
  if (n >= 3) {
    const float d = x[2][0], a = x[2][1];
    // Atom 3 hangs on atom 1 if Conn says so, and on atom 2 for any other entry. With atom 2 at x
    // = 1.5, distance 1 and angle 120, the first case gives (-0.5, 0.866, 0) and the second (2.0,
    // 0.866, 0), since there the angle opens towards atom 1 and its supplement is used.
    if (w.Conn[2][0] == 1) {
      w.Conn[2] = {1, 2, 0};
      x[2] = {d * math_gen::cosd_sp(a), d * math_gen::sind_sp(a), 0.0f};
    } else {
      w.Conn[2] = {2, 1, 0};
      x[2] = {x[1][0] + d * math_gen::cosd_sp(180.0f - a), d * math_gen::sind_sp(180.0f - a), 0.0f};
    }
  }
  for (int i = 4; i <= n; ++i) {
    const ivec3 c = w.Conn[i - 1];
    // Partner numbers are used as indices just below, so the range is tested first. Zero passes
    // this test because it has a meaning of its own here.
    if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[0] > n || c[1] > n || c[2] > n) {
      detail::set_error("Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: ", w.AtName[i - 1]);
      return false;
    }
    if (c[0] == 0 || c[1] == 0 || c[2] == 0) continue;  // kept, read as Cartesian from now on
    // A copy is needed, since get_cartesian_from_z writes its result into the same element that
    // holds the input triple.
    const rvec3 z = x[i - 1];
    const dvec3 xj = dv(x[c[0] - 1]), xk = dv(x[c[1] - 1]), xl = dv(x[c[2] - 1]);
    const dvec3 v = sub(xk, xj);
    const double ca = math_gen::cosd_sp(z[1]);
    // Distance of the new atom from the line through its first two partners, d |sin(angle)|. The
    // inner fabs keeps a rounding error from putting a negative number under the square root.
    const double off_axis = std::fabs(z[0]) * std::sqrt(std::fabs(1.0 - ca * ca));
    // Collinear partners leave the torsion without a reference plane, which matters only if the
    // atom lies off their line. In a linear chain with angle 180 the off-axis distance is 0 and
    // the atom is accepted; with distance 1.2 and angle 120 it is 1.04 and the atom is refused.
    if (norm(v) < coincident || (norm(cross(v, sub(xl, xk))) < collinear && off_axis > coincident)) {
      detail::set_error("Error in Zmatrix_to_Cartesian: coincident or collinear reference atoms for atom: ",
                        w.AtName[i - 1]);
      return false;
    }
    get_cartesian_from_z(z, x[i - 1], x[c[0] - 1], x[c[1] - 1], x[c[2] - 1]);
  }
  w.Coordinates_Type = 'C';
  return true;
}

// Z-matrix from Cartesian coordinates: the connectivity is built on the work
// copy, so that the caller's molecule keeps its atoms unless it receives the
// result.
bool to_zmatrix(molecule_type& w, const cell_type* cell, std::optional<float> dmin,
                std::optional<float> dmax) {
  // The first three atoms are handled without a loop and define the frame, so fewer cannot be
  // converted.
  if (w.N_Atoms < 3) {
    detail::set_error("Error in Cartesian_to_Zmatrix: You need at least three atoms");
    return false;
  }
  if (!w.Conn_Given) {
    // This may reorder the atoms of the work copy, so it has to run before the positions are
    // copied into x and before any atom number is used.
    create_connectivity_cartesian(w, dmin, dmax);
    if (err_molec) {
      detail::set_error("Error in Cartesian_to_Zmatrix: the connectivity is wrong");
      return false;
    }
    w.Conn_Given = true;
  }
  const int n = w.N_Atoms;
  // Positions are kept apart because I_coor is overwritten atom by atom with internal coordinates,
  // while later atoms still need the positions of earlier ones.
  std::vector<dvec3> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) x[i] = dv(w.I_coor[i]);
  auto coincide_error = [&w](int i) {
    detail::set_error("Error in Cartesian_to_Zmatrix: coincident atoms define the position of atom: ",
                      w.AtName[i - 1]);
    return false;
  };

  const dvec3 v12 = sub(x[1], x[0]);
  const double d12 = norm(v12);
  if (d12 < coincident) return coincide_error(2);
  // Conn of atom 3 is read here, before it is rewritten in normal form below. xp is the atom it is
  // bonded to and xq the other of the first two, so the angle is the one at xp. This is the same
  // choice that from_zmatrix makes.
  const bool to_first = w.Conn[2][0] == 1;
  const dvec3& xp = to_first ? x[0] : x[1];
  const dvec3& xq = to_first ? x[1] : x[0];
  const dvec3 v3 = sub(x[2], xp), vq = sub(xq, xp);
  const double d3 = norm(v3);
  if (d3 < coincident) return coincide_error(3);
  w.I_coor[0] = {0.0f, 0.0f, 0.0f};
  w.Conn[0] = {0, 0, 0};
  w.I_coor[1] = {static_cast<float>(d12), 0.0f, 0.0f};
  w.Conn[1] = {1, 0, 0};
  w.I_coor[2] = {static_cast<float>(d3), static_cast<float>(detail::angle_deg(v3, vq)), 0.0f};
  w.Conn[2] = to_first ? ivec3{1, 2, 0} : ivec3{2, 1, 0};

  // The Z-matrix implies a new molecule frame, so a placed molecule needs a new rotation and
  // centre. With R the new axes as columns, x_old = R x_new + x1, hence E x_old = (E R) x_new + E
  // x1: E R becomes the rotation, and E x1 is the shift of the centre.
  if (w.Placed) {
    const rmat3 e = detail::rotation_of(w);
    const dvec3 e1 = {v12[0] / d12, v12[1] / d12, v12[2] / d12};
    dvec3 nv = cross(e1, sub(x[2], x[0]));
    const double ln = norm(nv);
    if (ln < collinear) {
      detail::set_error("Error in Cartesian_to_Zmatrix: atoms 1, 2 and 3 are collinear, the orientation is undefined");
      return false;
    }
    nv = {nv[0] / ln, nv[1] / ln, nv[2] / ln};
    // n cross e1 lies in the plane of the three atoms on the side of atom 3, so atom 3 gets a
    // positive y, as from_zmatrix builds it for angles between 0 and 180.
    const dvec3 m = cross(nv, e1);
    // E R, R having the columns e1, m and n.
    const std::array<dvec3, 3> cols{e1, m, nv};
    rmat3 er{};
    for (int j = 0; j < 3; ++j) {
      const dvec3 c = mul(e, cols[j]);
      for (int i = 0; i < 3; ++i) er[i][j] = static_cast<float>(c[i]);
    }
    w.Euler_Matrix = er;
    w.Euler_Set = true;
    w.Orientation = detail::polar_angles(er);
    if (!cell) {
      // The shift of the centre must be expressed in cell fractions, so without a cell it has to
      // be negligible. The test is on the squared distance: atom 1 may lie up to about 0.0032 A
      // from the origin.
      if (dot(x[0], x[0]) > 1.0e-5) {
        detail::set_error("Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided");
        return false;
      }
    } else {
      // The new frame starts at atom 1: the centre moves by the crystal
      // offset of that atom under the old rotation, so that every atom keeps
      // its place in the crystal.
      const dvec3 shift = mul(cell->Orth_Cr_cel, mul(e, x[0]));
      for (int i = 0; i < 3; ++i) w.Centre[i] = static_cast<float>(w.Centre[i] + shift[i]);
    }
  }

  for (int i = 4; i <= n; ++i) {
    const ivec3 c = w.Conn[i - 1];
    // Unlike in from_zmatrix, a zero partner is an error from atom 4 on: all three positions are
    // needed to compute the distance, angle and torsion, and a zero would index before the start
    // of x.
    if (c[0] <= 0 || c[1] <= 0 || c[2] <= 0 || c[0] > n || c[1] > n || c[2] > n) {
      detail::set_error("Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: ", w.AtName[i - 1]);
      return false;
    }
    const dvec3 &xi = x[i - 1], &xj = x[c[0] - 1], &xk = x[c[1] - 1], &xl = x[c[2] - 1];
    // Both arms of the angle at xj need a length, or the angle has no meaning.
    if (norm(sub(xi, xj)) < coincident || norm(sub(xk, xj)) < coincident) return coincide_error(i);
    const dvec3 v = sub(xk, xj);
    // Collinear partners are accepted when the atom lies on their line too, as in a linear chain:
    // its torsion is then 0 and carries no information. Off the line, the torsion would be needed
    // to place the atom again, so the molecule is refused.
    if (norm(cross(v, sub(xl, xk))) < collinear && norm(cross(sub(xj, xi), v)) >= collinear) {
      detail::set_error("Error in Cartesian_to_Zmatrix: collinear reference atoms leave the torsion undefined for atom: ",
                        w.AtName[i - 1]);
      return false;
    }
    get_z_from_cartesian(w.I_coor[i - 1], rv(xi), rv(xj), rv(xk), rv(xl));
  }
  w.Coordinates_Type = 'Z';
  return true;
}

}  // namespace

// ------------------------------------------- from Cartesian or fractional
void cartesian_to_fractional(molecule_type& Molecule, const cell_type& Cell, molecule_type* NewMolecule) {
  static const messages msg{"Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates",
                            "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable",
                            "Error in Cartesian_to_Fractional: The optional variable was not dimensioned!"};
  // The bool of convert is dropped here and in the other public conversions; callers learn of a
  // failure from err_molec.
  convert(Molecule, NewMolecule, 'C', msg, [&Cell](molecule_type& w) { return to_fractional(w, Cell); });
}

void cartesian_to_spherical(molecule_type& Molecule, molecule_type* NewMolecule) {
  static const messages msg{"Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates",
                            "Error in Cartesian_to_Spherical: No atoms are defined",
                            "Error in Cartesian_to_Spherical: The optional variable was not dimensioned!"};
  convert(Molecule, NewMolecule, 'C', msg, [](molecule_type& w) { return to_spherical(w); });
}

void cartesian_to_zmatrix(molecule_type& Molecule, molecule_type* NewMolecule, const cell_type* Cell,
                          std::optional<float> Dmin, std::optional<float> Dmax) {
  static const messages msg{"Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates",
                            "Error in Cartesian_to_Zmatrix: Not atoms are defined",
                            "Error in Cartesian_to_Zmatrix: The optional variable was not dimensioned!"};
  // The cell matters only for a placed molecule, and the distance limits only when the
  // connectivity still has to be built.
  convert(Molecule, NewMolecule, 'C', msg,
          [Cell, Dmin, Dmax](molecule_type& w) { return to_zmatrix(w, Cell, Dmin, Dmax); });
}

void fractional_to_cartesian(molecule_type& Molecule, const cell_type& Cell, molecule_type* NewMolecule) {
  static const messages msg{"Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates",
                            "Error in Fractional_to_Cartesian: No atoms are defined",
                            "Error in Fractional to Cartesian: The optional variable was not dimensioned!"};
  convert(Molecule, NewMolecule, 'F', msg, [&Cell](molecule_type& w) { return from_fractional(w, Cell); });
}

void fractional_to_spherical(molecule_type& Molecule, const cell_type& Cell, molecule_type* NewMolecule) {
  static const messages msg{"Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates",
                            "Error in Fractional_to_Spherical: No atoms are defined",
                            "Error in Fractional to Spherical: The optional variable was not dimensioned!"};
  // w is already a work copy, so the inner calls get no output molecule and convert it in place.
  // If the second step fails, w is left in Cartesian form but is dropped, and the caller's
  // molecule keeps its fractional coordinates.
  convert(Molecule, NewMolecule, 'F', msg, [&Cell](molecule_type& w) {
    fractional_to_cartesian(w, Cell);
    if (err_molec) {
      detail::set_error("Error in Fractional_to_Spherical: Intermediate procedure fail (I)!");
      return false;
    }
    cartesian_to_spherical(w);
    if (err_molec) {
      detail::set_error("Error in Fractional_to_Spherical: Intermediate procedure fail (II)!");
      return false;
    }
    return true;
  });
}

void fractional_to_zmatrix(molecule_type& Molecule, const cell_type& Cell, molecule_type* NewMolecule) {
  static const messages msg{"Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates",
                            "Error in Fractional_to_Zmatrix: No atoms are defined",
                            "Error in Fractional to ZMatrix: The optional variable was not dimensioned!"};
  convert(Molecule, NewMolecule, 'F', msg, [&Cell](molecule_type& w) {
    fractional_to_cartesian(w, Cell);
    if (err_molec) {
      detail::set_error("Error in Fractional_to_Zmatrix: Intermediate procedure fail (I)!");
      return false;
    }
    // The cell is passed on so that the centre of a placed molecule can follow atom 1 when that
    // atom is not at the origin. Bond limits are left at their defaults.
    cartesian_to_zmatrix(w, nullptr, &Cell);
    if (err_molec) {
      detail::set_error("Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!");
      return false;
    }
    return true;
  });
}

// --------------------------------------------- from spherical or Z-matrix
void spherical_to_cartesian(molecule_type& Molecule, molecule_type* NewMolecule) {
  static const messages msg{"Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates",
                            "Error in Spherical_to_Cartesian: No atoms are defined",
                            "Error in Spherical_to_Cartesian: The optional variable was not dimensioned!"};
  convert(Molecule, NewMolecule, 'S', msg, [](molecule_type& w) { return from_spherical(w); });
}

void spherical_to_fractional(molecule_type& Molecule, const cell_type& Cell, molecule_type* NewMolecule) {
  static const messages msg{"Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates",
                            "Error in Spherical_to_Fractional: No atoms are defined",
                            "Error in Spherical_to_Fractional: The optional variable was not dimensioned!"};
  convert(Molecule, NewMolecule, 'S', msg, [&Cell](molecule_type& w) {
    spherical_to_cartesian(w);
    // The flag is the only sign of failure from the inner call. Nothing on this path clears it, so
    // one left set before the call ends the conversion here too.
    if (err_molec) {
      detail::set_error("Error in Spherical_to_Fractional: Intermediate procedure fail (I)!");
      return false;
    }
    // An unplaced molecule is refused in this step, and the general text below then replaces the
    // specific one from to_fractional.
    cartesian_to_fractional(w, Cell);
    if (err_molec) {
      detail::set_error("Error in Spherical_to_Fractional: Intermediate procedure fail (II)!");
      return false;
    }
    return true;
  });
}

void spherical_to_zmatrix(molecule_type& Molecule, molecule_type* NewMolecule, const cell_type* Cell) {
  static const messages msg{"Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates",
                            "Error in Spherical_to_ZMatrix: No atoms are defined",
                            "Error in Spherical_to_ZMatrix: The optional variable was not dimensioned!"};
  convert(Molecule, NewMolecule, 'S', msg, [Cell](molecule_type& w) {
    spherical_to_cartesian(w);
    if (err_molec) {
      detail::set_error("Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!");
      return false;
    }
    // Cell may be null; a placed molecule then passes only if its atom 1 lies at the origin of the
    // molecule frame.
    cartesian_to_zmatrix(w, nullptr, Cell);
    if (err_molec) {
      detail::set_error("Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
      return false;
    }
    return true;
  });
}

void zmatrix_to_cartesian(molecule_type& Molecule, molecule_type* NewMolecule) {
  static const messages msg{"Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix",
                            "Error in Zmatrix_to_Cartesian: Not atoms are defined",
                            "Error in Zmatrix_to_Cartesian: The optional variable was not dimensioned!"};
  convert(Molecule, NewMolecule, 'Z', msg, [](molecule_type& w) { return from_zmatrix(w); });
}

void zmatrix_to_fractional(molecule_type& Molecule, const cell_type& Cell, molecule_type* NewMolecule) {
  static const messages msg{"Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates",
                            "Error in Zmatrix_to_Fractional: No atoms found",
                            "Error in Zmatrix_to_Fractional: The optional variable was not dimensioned!"};
  // The flag is not looked at between or after the two steps: what they
  // leave is delivered (a molecule that cannot be placed arrives in its
  // Cartesian form, with the refusal in the error pair). Only a Z-matrix that
  // cannot be built at all delivers nothing.
  convert(Molecule, NewMolecule, 'Z', msg, [&Cell](molecule_type& w) {
    // Called directly and not through zmatrix_to_cartesian, so that success is known from the
    // returned bool, whatever state the error flag was in.
    if (!from_zmatrix(w)) return false;
    cartesian_to_fractional(w, Cell);
    return true;
  });
}

void zmatrix_to_spherical(molecule_type& Molecule, molecule_type* NewMolecule) {
  static const messages msg{"Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates",
                            "Error in Zmatrix_to_Spherical: No atoms found",
                            "Error in Zmatrix_to_Spherical: The optional variable was not dimensioned!"};
  // The intermediate frame has atom 1 at the origin and atom 2 on +x, so the radii found in the
  // second step are distances from atom 1. Here, unlike in zmatrix_to_fractional, a failure in
  // either step delivers nothing.
  convert(Molecule, NewMolecule, 'Z', msg, [](molecule_type& w) {
    zmatrix_to_cartesian(w);
    if (err_molec) {
      detail::set_error("Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!");
      return false;
    }
    cartesian_to_spherical(w);
    if (err_molec) {
      detail::set_error("Error in Zmatrix_to_Spherical: Intermediate procedure fail (II)!");
      return false;
    }
    return true;
  });
}

}  // namespace molecular_crystals
