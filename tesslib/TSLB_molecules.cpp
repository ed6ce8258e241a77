// molecular_crystals: the records, the rotation of a molecule, the Z-matrix
// coordinates of one atom, the Z-matrix atom ordering, connectivity and the
// standard orientation.
#include "TSLB_molecules.h"

#include <algorithm>
#include <cmath>

#include "TSLB_geom_calc.h"
#include "TSLB_math_3D.h"
#include "TSLB_math_gen.h"
#include "fortio.h"

namespace molecular_crystals {

bool err_molec = false;
std::string err_molec_mess(err_molec_mess_len, ' ');

void init_err_molec() {
  err_molec = false;
  err_molec_mess.assign(err_molec_mess_len, ' ');
}

namespace detail {

void set_error(std::string_view text) {
  err_molec = true;
  err_molec_mess = fortio::fixlen(text, err_molec_mess_len);
}

void set_error(std::string_view text, std::string_view context) {
  std::string m(text);
  m += fortio::trim(context);
  set_error(m);
}

int atom_count(const molecule_type& m) {
  std::size_t n = m.N_Atoms > 0 ? static_cast<std::size_t>(m.N_Atoms) : 0;
  n = std::min({n, m.AtName.size(), m.AtSymb.size(), m.AtZ.size(), m.Ptr.size(), m.I_coor.size(),
                m.mI_Coor.size(), m.lI_coor.size(), m.biso.size(), m.mbiso.size(), m.lbiso.size(),
                m.occ.size(), m.mocc.size(), m.locc.size(), m.Nb.size(), m.INb.size(), m.Tb.size(),
                m.Conn.size()});
  return static_cast<int>(n);
}

void resize_atoms(molecule_type& m, std::size_t n) {
  m.N_Atoms = static_cast<int>(n);
  m.AtName.resize(n, std::string(6, ' '));
  m.AtSymb.resize(n, std::string(4, ' '));
  m.AtZ.resize(n, 0);
  m.Ptr.resize(n, {});
  m.I_coor.resize(n, {});
  m.mI_Coor.resize(n, {});
  m.lI_coor.resize(n, {});
  m.biso.resize(n, 0.0f);
  m.mbiso.resize(n, 0.0f);
  m.lbiso.resize(n, 0);
  m.occ.resize(n, 0.0f);
  m.mocc.resize(n, 0.0f);
  m.locc.resize(n, 0);
  m.Nb.resize(n, 0);
  m.INb.resize(n, {});
  m.Tb.resize(n, {});
  m.Conn.resize(n, {});
}

molecule_type sized_copy(const molecule_type& m) {
  molecule_type c = m;
  resize_atoms(c, c.N_Atoms > 0 ? static_cast<std::size_t>(c.N_Atoms) : 0);
  return c;
}

namespace {
template <class V>
void release(V& v) {
  V().swap(v);
}
}  // namespace

void discard_atoms(molecule_type& m) {
  m.N_Atoms = 0;
  release(m.AtName);
  release(m.AtSymb);
  release(m.AtZ);
  release(m.Ptr);
  release(m.I_coor);
  release(m.mI_Coor);
  release(m.lI_coor);
  release(m.biso);
  release(m.mbiso);
  release(m.lbiso);
  release(m.occ);
  release(m.mocc);
  release(m.locc);
  release(m.Nb);
  release(m.INb);
  release(m.Tb);
  release(m.Conn);
}

rmat3 rotation_of(const molecule_type& m) {
  if (m.Euler_Set) return m.Euler_Matrix;
  rmat3 e{};
  set_euler_matrix(m.Rotation_Kind, m.Orientation[0], m.Orientation[1], m.Orientation[2], e);
  return e;
}

// Not geom_calculations::get_phithechi: that routine takes every theta within
// about 0.26 degree of a pole as the pole itself, and there gives chi as
// arccos(+-m11), which loses its sign, so a molecule turned by a negative chi
// would come back turned the other way. The orientation of a molecule must
// give back its own rotation through set_euler_matrix. Away from the poles
// both give the same angles.
rvec3 polar_angles(const rmat3& m) {
  // m = Rz(phi) Ry(theta) Rz(chi): m33 = cos(theta), (m13, m23) = sin(theta)
  // (cos phi, sin phi), (m31, m32) = sin(theta) (-cos chi, sin chi). On the
  // poles only phi + chi (theta = 0) or chi - phi (theta = 180) is defined;
  // phi is then 0 and chi is taken with its sign from the upper-left block.
  const double m13 = m[0][2], m23 = m[1][2], m33 = m[2][2];
  const double s = std::hypot(m13, m23);  // sin(theta)
  double phi = 0.0, chi = 0.0;
  const double theta = std::atan2(s, m33);
  if (s > 1.0e-6) {
    phi = std::atan2(m23, m13);
    chi = std::atan2(static_cast<double>(m[2][1]), -static_cast<double>(m[2][0]));
  } else if (m33 > 0.0) {
    chi = std::atan2(static_cast<double>(m[1][0]), static_cast<double>(m[0][0]));
  } else {
    chi = std::atan2(static_cast<double>(m[0][1]), -static_cast<double>(m[0][0]));
  }
  return {static_cast<float>(phi * math_gen::rad_to_deg), static_cast<float>(theta * math_gen::rad_to_deg),
          static_cast<float>(chi * math_gen::rad_to_deg)};
}

}  // namespace detail

// ------------------------------------------------------------ records
void init_molecule(molecule_type& Molecule, std::optional<int> N) {
  Molecule = molecule_type{};
  if (!N || *N < 1) return;
  detail::resize_atoms(Molecule, static_cast<std::size_t>(*N));
}

void set_euler_matrix(char Kind, float Phi, float Theta, float Chi, rmat3& Matrix) {
  float phi = Phi, theta = Theta, chi = Chi;
  if (Kind == 'E') {
    phi = Phi + 90.0f;
    chi = Chi - 90.0f;
  }
  const float cp = math_gen::cosd_sp(phi), sp = math_gen::sind_sp(phi);
  const float ct = math_gen::cosd_sp(theta), st = math_gen::sind_sp(theta);
  const float cc = math_gen::cosd_sp(chi), sc = math_gen::sind_sp(chi);
  Matrix[0] = {cp * ct * cc - sp * sc, -cp * ct * sc - sp * cc, cp * st};
  Matrix[1] = {sp * ct * cc + cp * sc, -sp * ct * sc + cp * cc, sp * st};
  Matrix[2] = {-st * cc, st * sc, ct};
}

// ------------------------------------------ Z-matrix coordinates of one atom
namespace {

using detail::dvec3;
using detail::cross;
using detail::dot;
using detail::dv;
using detail::norm;
using detail::sub;
dvec3 scale(const dvec3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }

// A unit vector perpendicular to the unit vector e.
dvec3 perpendicular(const dvec3& e) {
  const dvec3 axis = std::fabs(e[0]) < 0.9 ? dvec3{1.0, 0.0, 0.0} : dvec3{0.0, 1.0, 0.0};
  const dvec3 p = cross(e, axis);
  return scale(p, 1.0 / norm(p));
}

// Torsion angle i-j-k-l in degrees with the sign of (xi-xj).((xk-xj) x (xl-xk));
// 0 when either plane is undefined (the rule of
// geom_calculations::angle_dihedral_ijkn, whose single-precision arccosine
// would leave 1e-4 A on a torsion near 180 degrees).
double torsion_angle(const rvec3& xi, const rvec3& xj, const rvec3& xk, const rvec3& xl) {
  const dvec3 u = sub(dv(xj), dv(xi)), v = sub(dv(xk), dv(xj)), w = sub(dv(xl), dv(xk));
  const dvec3 p = cross(u, v), q = cross(v, w);
  if (norm(p) < 1.0e-5 || norm(q) < 1.0e-5) return 0.0;
  const double mag = detail::angle_deg(p, q);
  return dot(sub(dv(xi), dv(xj)), q) > 0.0 ? mag : -mag;
}

}  // namespace

void get_z_from_cartesian(rvec3& Z, const rvec3& Xi, const rvec3& Xj, const rvec3& Xk,
                          const rvec3& Xl) {
  const dvec3 u = sub(dv(Xi), dv(Xj)), w = sub(dv(Xk), dv(Xj));
  const double theta = detail::angle_deg(w, u);
  float tau = static_cast<float>(torsion_angle(Xi, Xj, Xk, Xl));
  if (std::fabs(tau + 180.0f) <= 0.001f) tau = 180.0f;
  Z = {static_cast<float>(norm(u)), static_cast<float>(theta), tau};
}

void get_cartesian_from_z(const rvec3& Z, rvec3& X, const rvec3& Xj, const rvec3& Xk,
                          const rvec3& Xl) {
  // In double precision: a single-precision cosine of an angle near 180
  // degrees rounds to -1 and puts the atom on the axis.
  const double d = Z[0];
  const double ct = math_gen::cosd_dp(Z[1]);
  const double st = std::fabs(math_gen::sind_dp(Z[1]));
  // The signed sine of the torsion: equal to |sin| with the sign of the
  // torsion inside (-180, 180], and right for torsions written in [0, 360).
  const double cd = math_gen::cosd_dp(Z[2]), sd = math_gen::sind_dp(Z[2]);
  const double a = d * ct, b = d * st * cd, c = d * st * sd;

  const dvec3 v = sub(dv(Xk), dv(Xj));
  const double nv = norm(v);
  const dvec3 e1 = nv > 0.0 ? scale(v, 1.0 / nv) : dvec3{1.0, 0.0, 0.0};
  dvec3 n = cross(v, sub(dv(Xl), dv(Xk)));
  const double nn = norm(n);
  n = nn > 0.0 && nv > 0.0 ? scale(n, 1.0 / nn) : perpendicular(e1);
  const dvec3 m = cross(n, e1);
  for (int i = 0; i < 3; ++i) X[i] = static_cast<float>(Xj[i] + a * e1[i] + b * m[i] + c * n[i]);
}

// ------------------------------------------------------ Z-matrix ordering
namespace {

// Moves the atom at position p to position k (p > k, 1-based) in every
// per-atom array; with Conn_Given the references of every atom follow.
void move_atom(molecule_type& m, int p, int k) {
  auto rot = [p, k](auto& v) {
    std::rotate(v.begin() + (k - 1), v.begin() + (p - 1), v.begin() + p);
  };
  rot(m.AtName);
  rot(m.AtSymb);
  rot(m.AtZ);
  rot(m.Ptr);
  rot(m.I_coor);
  rot(m.mI_Coor);
  rot(m.lI_coor);
  rot(m.biso);
  rot(m.mbiso);
  rot(m.lbiso);
  rot(m.occ);
  rot(m.mocc);
  rot(m.locc);
  rot(m.Nb);
  rot(m.INb);
  rot(m.Tb);
  rot(m.Conn);
  if (!m.Conn_Given) return;
  // References in every column are renumbered, also in the columns of atoms
  // after p, which did not move but may name atoms that did.
  for (auto& col : m.Conn)
    for (int& r : col) {
      if (r == p)
        r = k;
      else if (r >= k && r <= p - 1)
        ++r;
    }
}

}  // namespace

void fix_order(molecule_type& Molecule, molecule_type* NewMolecule, std::optional<int> N1,
               std::optional<int> N2, std::optional<int> N3) {
  if (NewMolecule == &Molecule) NewMolecule = nullptr;
  if (NewMolecule) detail::discard_atoms(*NewMolecule);
  int n1 = N1.value_or(1), n2 = N2.value_or(2), n3 = N3.value_or(3);
  init_err_molec();
  if (n2 == n1) {
    detail::set_error("The atom defining origin and X axis is the same");
    return;
  }
  if (n3 == n1 || n3 == n2) {
    detail::set_error("The atom defining the Plane XY is equal to the origin or that define the X axis");
    return;
  }
  // A position that would move an atom must name one: positions past the
  // molecule are refused instead of being read or written.
  const int na = std::max(Molecule.N_Atoms, 0);
  const auto outside = [na](int pos, int place) { return pos < 1 || (pos > na && pos != place); };
  if (outside(n1, 1) || outside(n2, 2) || outside(n3, 3)) {
    detail::set_error("Error in Fix_Order: the atom numbers must lie between 1 and the number of atoms");
    return;
  }
  molecule_type work = detail::sized_copy(Molecule);
  if (n1 != 1) {
    move_atom(work, n1, 1);
    if (n2 < n1) ++n2;
    if (n3 < n1) ++n3;
  }
  if (n2 != 2) {
    move_atom(work, n2, 2);
    if (n3 < n2) ++n3;
  }
  if (n3 != 3) move_atom(work, n3, 3);
  if (NewMolecule) {
    if (work.N_Atoms < 1) {
      init_molecule(*NewMolecule);
      detail::set_error("Error in Fix_Order: The optional variable was not dimensioned!");
      return;
    }
    *NewMolecule = std::move(work);
  } else {
    Molecule = std::move(work);
  }
}

// ----------------------------------------------------------- connectivity
namespace {

bool is_hydrogen(const std::string& symb) { return fortio::fixlen(fortio::adjustl(symb), 4) == "H   "; }

// Tables of one connectivity search, n x n, row-major.
struct bond_tables {
  int n = 0;
  std::vector<int> B;
  std::vector<float> D;
  explicit bond_tables(int na) : n(na), B(static_cast<std::size_t>(na) * na, 0), D(B.size(), 0.0f) {}
  int& b(int i, int k) { return B[static_cast<std::size_t>(i - 1) * n + (k - 1)]; }
  float& d(int i, int k) { return D[static_cast<std::size_t>(i - 1) * n + (k - 1)]; }
  void clear() {
    std::fill(B.begin(), B.end(), 0);
    std::fill(D.begin(), D.end(), 0.0f);
  }
  void restore() {
    for (float& x : D) x = std::fabs(x);
  }
  void search(const molecule_type& m, float dmin, float dmax) {
    for (int i = 1; i <= n; ++i)
      for (int k = i + 1; k <= n; ++k) {
        const float dist = geom_calculations::distance_sc(m.I_coor[i - 1], m.I_coor[k - 1]);
        if (dist < dmin || dist > dmax) continue;
        if (is_hydrogen(m.AtSymb[i - 1]) && is_hydrogen(m.AtSymb[k - 1])) continue;
        b(i, k) = b(k, i) = i;
        d(i, k) = d(k, i) = dist;
      }
  }
  // The lowest-distance k < j with D(x, k) > 0 (lowest k on ties), 0 if none.
  int nearest(int x, int j) {
    int best = 0;
    float bd = 0.0f;
    for (int k = 1; k <= j - 1; ++k) {
      const float v = d(x, k);
      if (v > 0.0f && (best == 0 || v < bd)) {
        best = k;
        bd = v;
      }
    }
    return best;
  }
  // The lowest k < limit bonded to x, other than the two atoms; 0 if none.
  int lowest_bonded(int x, int limit, int not1, int not2) {
    for (int k = 1; k < limit; ++k)
      if (b(x, k) > 0 && k != not1 && k != not2) return k;
    return 0;
  }
  // Number of k < j with B(x, k) > 0 and B(x, k) different from the two atoms.
  int count(int x, int j, int not1, int not2) {
    int c = 0;
    for (int k = 1; k <= j - 1; ++k) {
      const int v = b(x, k);
      if (v > 0 && v != not1 && v != not2) ++c;
    }
    return c;
  }
};

// The lowest-numbered earlier atom other than the two, 0 if none.
int lowest_other(int j, int not1, int not2) {
  for (int k = 1; k < j; ++k)
    if (k != not1 && k != not2) return k;
  return 0;
}

}  // namespace

void detail::connectivity_cartesian(molecule_type& Molecule, std::optional<float> Dmin, std::optional<float> Dmax,
                                    bool nearest_references) {
  const float dmin = Dmin.value_or(0.6f), dmax = Dmax.value_or(3.0f);
  if (Molecule.Coordinates_Type != 'C') {
    detail::set_error("Error in Connectivity: the input molecule is not in Cartesian coordinates");
    return;
  }
  if (Molecule.N_Atoms < 1) return;
  if (detail::atom_count(Molecule) < Molecule.N_Atoms) Molecule = detail::sized_copy(Molecule);
  const int n = Molecule.N_Atoms;
  bond_tables t(n);
  t.search(Molecule, dmin, dmax);

  bool ordered = true;
  for (int j = 2; j <= n && ordered; ++j) {
    bool found = false;
    for (int k = 1; k < j && !found; ++k) found = t.b(j, k) > 0;
    ordered = found;
  }
  if (!ordered) {
    std::vector<int> order{1};
    std::vector<char> listed(static_cast<std::size_t>(n) + 1, 0);
    listed[1] = 1;
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= n; ++k)
        if (t.b(i, k) > 0 && !listed[k]) {
          order.push_back(k);
          listed[k] = 1;
        }
    // An atom bonded to nothing never enters the order: such a molecule
    // cannot have a complete connectivity, and is refused as it stands.
    if (static_cast<int>(order.size()) < n) {
      detail::set_error("Error in Connectivity: Some Index are zeros");
      return;
    }
    molecule_type work = Molecule;
    for (int k = 2; k <= n; ++k) {
      const std::size_t to = k - 1, from = order[k - 1] - 1;
      work.AtName[to] = Molecule.AtName[from];
      work.AtSymb[to] = Molecule.AtSymb[from];
      work.AtZ[to] = Molecule.AtZ[from];
      work.Ptr[to] = Molecule.Ptr[from];
      work.I_coor[to] = Molecule.I_coor[from];
      work.mI_Coor[to] = Molecule.mI_Coor[from];
      work.lI_coor[to] = Molecule.lI_coor[from];
      work.biso[to] = Molecule.biso[from];
      work.mbiso[to] = Molecule.mbiso[from];
      work.lbiso[to] = Molecule.lbiso[from];
      work.occ[to] = Molecule.occ[from];
      work.mocc[to] = Molecule.mocc[from];
      work.locc[to] = Molecule.locc[from];
      work.Nb[to] = Molecule.Nb[from];
      work.INb[to] = Molecule.INb[from];
      work.Tb[to] = Molecule.Tb[from];
      work.Conn[to] = Molecule.Conn[from];
    }
    Molecule = std::move(work);
    t.clear();
    t.search(Molecule, dmin, dmax);
  }

  std::vector<ivec3> c(static_cast<std::size_t>(n), ivec3{0, 0, 0});
  for (int j = 2; j <= n; ++j) {
    const int r1 = t.nearest(j, j);
    c[j - 1][0] = r1;
    if (r1 == 0) {
      detail::set_error("Error in Connectivity: Some Index are zeros");
      return;
    }
    if (!nearest_references) {
      // The lowest-numbered atom of the first group that is not empty; no
      // distances are compared after the first reference atom.
      if (j >= 3) {
        int r2 = t.lowest_bonded(r1, r1, 0, 0);
        if (r2 == 0) r2 = t.lowest_bonded(j, j, r1, 0);
        if (r2 == 0) r2 = lowest_other(j, r1, 0);
        c[j - 1][1] = r2;
        if (j >= 4) {
          int r3 = t.lowest_bonded(r2, r2, r1, 0);
          if (r3 == 0) r3 = t.lowest_bonded(r1, r1, r2, 0);
          if (r3 == 0) r3 = t.lowest_bonded(j, j, r1, r2);
          if (r3 == 0) r3 = lowest_other(j, r1, r2);
          c[j - 1][2] = r3;
        }
      }
      continue;
    }
    if (j >= 3) {
      int r2 = 0;
      const int c1 = t.count(r1, j, r1, r1);
      const int c2 = t.count(j, j, r1, r1);
      const int row = c1 > 0 ? r1 : (c2 > 0 ? j : 0);
      if (row != 0) {
        for (;;) {
          r2 = t.nearest(row, j);
          if (r2 != r1) break;
          t.d(row, r2) = -t.d(row, r2);
        }
      }
      if (r2 == 0)
        for (int k = 1; k <= j - 1; ++k)
          if (k != r1) {
            r2 = k;
            break;
          }
      c[j - 1][1] = r2;
      t.restore();
      if (j >= 4) {
        int r3 = 0;
        const int c3 = t.count(r2, j, r1, r2);
        const int c4 = t.count(r1, j, r1, r2);
        const int c5 = t.count(j, j, r1, r2);
        const int rowt = c3 > 0 ? r2 : (c4 > 0 ? r1 : (c5 > 0 ? j : 0));
        if (rowt != 0) {
          for (;;) {
            r3 = t.nearest(rowt, j);
            if (r3 != r1 && r3 != r2) break;
            t.d(rowt, r3) = -t.d(rowt, r3);
          }
        }
        if (r3 == 0)
          for (int k = 1; k <= j - 1; ++k)
            if (k != r1 && k != r2) {
              r3 = k;
              break;
            }
        c[j - 1][2] = r3;
        t.restore();
      }
    }
  }
  for (int i = 0; i < n; ++i) Molecule.Conn[i] = c[i];
}

// ------------------------------------------------------ standard orientation
void fix_orient_cartesian(molecule_type& Molecule, molecule_type* NewMolecule, std::optional<int> N1,
                          std::optional<int> N2, std::optional<int> N3, rmat3* Matrix) {
  if (NewMolecule == &Molecule) NewMolecule = nullptr;
  if (NewMolecule) detail::discard_atoms(*NewMolecule);
  molecule_type work;
  if (Molecule.N_Atoms > 0) init_molecule(work, Molecule.N_Atoms);
  fix_order(Molecule, &work, N1.value_or(1), N2.value_or(2), N3.value_or(3));
  if (err_molec) return;
  const int n = work.N_Atoms;
  // The frame needs three atoms, the second away from the first and the
  // third off their line.
  if (n < 3) {
    detail::set_error("Error in Fix_Orient_Cartesian: You need at least three atoms");
    return;
  }
  std::vector<dvec3> r(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) r[i] = dv(work.I_coor[i]);
  const dvec3 r1 = r[0];
  for (auto& x : r) x = sub(x, r1);
  const double l2 = norm(r[1]);
  if (l2 < 1.0e-5) {
    detail::set_error("Error in Fix_Orient_Cartesian: the origin atom and the X-axis atom coincide");
    return;
  }
  const dvec3 e1 = scale(r[1], 1.0 / l2);
  dvec3 e3 = cross(e1, r[2]);
  const double l3 = norm(e3);
  if (l3 < 1.0e-5) {
    detail::set_error("Error in Fix_Orient_Cartesian: the three atoms defining the frame are collinear");
    return;
  }
  e3 = scale(e3, 1.0 / l3);
  const dvec3 e2 = cross(e3, e1);
  if (Matrix)
    for (int i = 0; i < 3; ++i) (*Matrix)[i] = {static_cast<float>(e1[i]), static_cast<float>(e2[i]), static_cast<float>(e3[i])};
  work.I_coor[0] = {0.0f, 0.0f, 0.0f};
  for (int i = 1; i < n; ++i)
    work.I_coor[i] = {static_cast<float>(dot(e1, r[i])), static_cast<float>(dot(e2, r[i])),
                      static_cast<float>(dot(e3, r[i]))};
  if (NewMolecule)
    *NewMolecule = std::move(work);
  else
    Molecule = std::move(work);
}

}  // namespace molecular_crystals
