// rigid_body: the module data, labels, atomic masses and the molecule
// records with their Z-matrix, Cartesian and fractional forms.
#include "rigid_body.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "TSLB_geom_calc.h"
#include "TSLB_math_3D.h"
#include "fortio.h"
#include "rigid_body_detail.h"

namespace rigid_body {

fortio::one_based<group_type, max_groups> groups;
std::array<int, 17> group_count_cum{}, zmat_count_cum{};
fortio::one_based<int, max_groups> zmat_ref_atom{}, zmat_n_atoms{};
fortio::one_based<rigid_molecule_type, max_groups> rgb_molecules;
// Seventeen entries let the phase numbers 1 to 16 be used directly as indices.
std::array<int, 17> phase_setup_done{};
fortio::one_based<atom_info, max_phase_atoms> atoms;
// reset_run repeats these starting values, so a change here has to be made there too.
int banner_done = 0, last_cycle_seen = -1, ort_written = 0, tls_slot_cursor = 97;
bool rgb_error = false;
// The message has a fixed width of 132 characters, blank filled; code that sets it pads through
// fixlen to keep that width.
std::string rgb_error_message(132, ' ');

// Puts the module data back to its starting state between runs. Units 140 to 155, one per phase,
// are closed first if they are still open.
void reset_run() {
  for (int ph = 1; ph <= 16; ++ph)
    if (fortio::is_open(139 + ph)) fortio::close(139 + ph);
  groups = {};
  group_count_cum = {};
  zmat_count_cum = {};
  zmat_ref_atom = {};
  zmat_n_atoms = {};
  for (auto& m : rgb_molecules) m = rigid_molecule_type{};
  phase_setup_done = {};
  atoms = {};
  banner_done = 0;
  last_cycle_seen = -1;
  ort_written = 0;
  tls_slot_cursor = 97;
  // The working storage kept in the detail namespace has to go as well, or the next run would
  // start with that of the previous one.
  detail::reset_work();
}

// ------------------------------------------------------------------ labels
void get_info(std::string_view label, std::string& tag, int& number) {
  // The label is cut or padded to four characters before it is split at its first digit: "FE10"
  // gives tag "FE" and number 10.
  const std::string lab = fortio::fixlen(label, 4);
  const std::size_t last = lab.find_last_not_of(' ');
  std::size_t first_digit = std::string::npos;
  // In a blank label last is npos; the scan is skipped and the result is a blank tag with number
  // 0.
  if (last != std::string::npos)
    for (std::size_t i = 0; i <= last; ++i)
      if (std::isdigit(static_cast<unsigned char>(lab[i]))) {
        first_digit = i;
        break;
      }
  if (first_digit == std::string::npos) {
    tag = lab.substr(0, 2);
    number = 0;
    return;
  }
  // The text before the digit is brought to exactly two characters, so "C1" gives "C " and "CAB1"
  // gives "CA". A label that starts with a digit has a blank tag.
  tag = fortio::fixlen(lab.substr(0, first_digit), 2);
  // The digits only: "C1A" is atom 1 of group "C".
  number = 0;
  // The number is built from left to right: for "H12" it is 1 and then 12. The size test stops the
  // scan when digits fill the label to its end.
  for (std::size_t i = first_digit; i < lab.size() && std::isdigit(static_cast<unsigned char>(lab[i])); ++i)
    number = 10 * number + (lab[i] - '0');
}

// ----------------------------------------------------------- atomic masses
namespace {
// Symbols are stored in capitals and padded to two characters, the form get_atomic_mass brings its
// argument to before comparing.
struct mass_entry {
  const char* symbol;
  float mass;
};
// Standard atomic weights (IUPAC/CIAAW, abridged to two decimals; for the
// elements without a standard weight the mass of their longest-lived or most
// common isotope), with the values this program has always used for H, D, Ni
// and Tc.
constexpr std::array<mass_entry, 98> mass_table{{
    {"H ", 1.00f},   {"D ", 2.00f},   {"LI", 6.94f},   {"BE", 9.01f},   {"B ", 10.81f},  {"C ", 12.01f},
    {"N ", 14.01f},  {"O ", 16.00f},  {"F ", 19.00f},  {"NA", 22.99f},  {"MG", 24.31f},  {"AL", 26.98f},
    {"SI", 28.09f},  {"P ", 30.97f},  {"S ", 32.06f},  {"CL", 35.45f},  {"K ", 39.10f},  {"CA", 40.08f},
    {"SC", 44.96f},  {"TI", 47.87f},  {"V ", 50.94f},  {"CR", 52.00f},  {"MN", 54.94f},  {"FE", 55.85f},
    {"CO", 58.93f},  {"NI", 58.71f},  {"CU", 63.55f},  {"ZN", 65.38f},  {"GA", 69.72f},  {"GE", 72.63f},
    {"AS", 74.92f},  {"SE", 78.97f},  {"BR", 79.90f},  {"RB", 85.47f},  {"SR", 87.62f},  {"Y ", 88.91f},
    {"ZR", 91.22f},  {"NB", 92.91f},  {"MO", 95.95f},  {"TC", 98.91f},  {"RU", 101.07f}, {"RH", 102.91f},
    {"PD", 106.42f}, {"AG", 107.87f}, {"CD", 112.41f}, {"IN", 114.82f}, {"SN", 118.71f}, {"SB", 121.76f},
    {"TE", 127.60f}, {"I ", 126.90f}, {"CS", 132.91f}, {"BA", 137.33f}, {"LA", 138.91f}, {"HF", 178.49f},
    {"TA", 180.95f}, {"W ", 183.84f}, {"RE", 186.21f}, {"OS", 190.23f}, {"IR", 192.22f}, {"PT", 195.08f},
    {"AU", 196.97f}, {"HG", 200.59f}, {"TL", 204.38f}, {"PB", 207.20f}, {"BI", 208.98f}, {"PO", 208.98f},
    {"AT", 209.99f}, {"FR", 223.02f}, {"RA", 226.03f}, {"AC", 227.03f}, {"CE", 140.12f}, {"PR", 140.91f},
    {"ND", 144.24f}, {"PM", 144.91f}, {"SM", 150.36f}, {"EU", 151.96f}, {"GD", 157.25f}, {"TB", 158.93f},
    {"DY", 162.50f}, {"HO", 164.93f}, {"ER", 167.26f}, {"TM", 168.93f}, {"YB", 173.05f}, {"LU", 174.97f},
    {"TH", 232.04f}, {"PA", 231.04f}, {"U ", 238.03f}, {"NP", 237.05f}, {"PU", 244.06f}, {"AM", 243.06f},
    {"CM", 247.07f}, {"BK", 247.07f}, {"CF", 251.08f}, {"ES", 252.08f}, {"FM", 257.10f}, {"MD", 258.10f},
    {"NO", 259.10f}, {"LR", 260.00f},
}};
}  // namespace

// The caller's symbol is rewritten in place to two capital characters: "c" becomes "C " and finds
// 12.01. ier is 0 on success; for an unknown symbol it is 1 and mass keeps the value it had.
void get_atomic_mass(std::string& symbol, float& mass, int& ier) {
  symbol = fortio::fixlen(symbol, 2);
  for (char& c : symbol) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const mass_entry& e : mass_table)
    if (symbol == e.symbol) {
      mass = e.mass;
      ier = 0;
      return;
    }
  ier = 1;
}

// -------------------------------------------------------------- molecules
void allocate_molecule(rigid_molecule_type& m, int natoms) {
  // The lists are emptied before the count is tested, so a count of zero or less leaves them
  // empty; m.natoms is not touched in that case. Otherwise the six lists get the same length,
  // which the loops over natoms rely on.
  m.AtName.clear();
  m.AtSymb.clear();
  m.I_coor.clear();
  m.biso.clear();
  m.occ.clear();
  m.Conn.clear();
  if (natoms <= 0) return;
  const auto n = static_cast<std::size_t>(natoms);
  m.natoms = natoms;
  m.AtName.assign(n, std::string(6, ' '));
  m.AtSymb.assign(n, std::string(4, ' '));
  m.I_coor.assign(n, rvec3{});
  m.biso.assign(n, 0.0f);
  m.occ.assign(n, 0.0f);
  m.Conn.assign(n, std::array<int, 3>{});
}

void init_molecule(rigid_molecule_type& m, int natoms) {
  // The record is replaced before the lists are allocated; in the other order the new lists would
  // be lost.
  m = rigid_molecule_type{};
  m.name = std::string(80, ' ');
  allocate_molecule(m, natoms);
}

// zt holds the distance to a, the bond angle at a towards b and the torsion angle about a-b with
// respect to c. The work is done in double precision and rounded to float at the end.
void get_cartesian_from_z(const rvec3& zt, rvec3& x, const rvec3& a, const rvec3& b, const rvec3& c) {
  const detail::dvec3 r = detail::cartesian_from_z<double>({zt[0], zt[1], zt[2]}, detail::to_d(a),
                                                          detail::to_d(b), detail::to_d(c));
  x = detail::to_f(r);
}

// The inverse of get_cartesian_from_z: the distance x-a, the angle at a between x and b, and the
// torsion x-a-b-c, with the angles in degrees.
void get_z_from_cartesian(rvec3& zt, const rvec3& x, const rvec3& a, const rvec3& b, const rvec3& c) {
  const float d = geom_calculations::distance_sc(x, a);
  const rvec3 u = {x[0] - a[0], x[1] - a[1], x[2] - a[2]};
  const rvec3 v = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float lv = geom_calculations::distance_sc(b, a);
  // If x or b coincides with a there is no angle; q = 1 then gives theta = 0 without a division by
  // zero.
  float q = (d > 0 && lv > 0) ? (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (d * lv) : 1.0f;
  // Rounding can push the cosine of a straight or zero angle slightly beyond 1, where acos would
  // return a value that is not a number.
  q = std::clamp(q, -1.0f, 1.0f);
  const float theta = static_cast<float>(std::acos(q) * 180.0 / M_PI);
  float tau = geom_calculations::angle_dihedral_ijkn(x, a, b, c);
  // -180 and 180 are the same torsion, and rounding could yield either sign. A value such as
  // -179.9995 is therefore written as 180.
  if (std::fabs(tau + 180.0f) < 0.001f) tau = 180.0f;
  zt = {d, theta, tau};
}

// On entry I_coor must hold Z-matrix triples and Conn the matching reference atoms. The positions
// are built in a copy that replaces m at the end; the centre and the Euler matrix stay as they
// are.
void zmatrix_to_cartesian(rigid_molecule_type& m) {
  rigid_molecule_type w = m;
  std::vector<detail::dvec3> z(static_cast<std::size_t>(m.natoms)), x;
  for (int i = 0; i < m.natoms; ++i) z[static_cast<std::size_t>(i)] = detail::to_d(m.I_coor[static_cast<std::size_t>(i)]);
  detail::zmatrix_positions<double>(z, w.Conn, x);
  for (int i = 0; i < m.natoms; ++i) w.I_coor[static_cast<std::size_t>(i)] = detail::to_f(x[static_cast<std::size_t>(i)]);
  w.coor_type = 'C';
  m = std::move(w);
}

// The coordinates must be Cartesian in the molecule's own frame. They are turned by the Euler
// matrix, converted to cell fractions and shifted by the centre. With no rotation, a cubic cell of
// 10 A and a centre at x = 0.25, x = 1 A becomes 0.35. The result overwrites the input, so a
// second call would transform it again.
void cartesian_to_fractional(rigid_molecule_type& m, const crystal_types::crystal_cell_type& cell) {
  for (rvec3& x : m.I_coor) {
    const rvec3 e = detail::mat_vec(m.euler_matrix, x);
    const rvec3 f = detail::mat_vec(cell.Orth_Cr_cel, e);
    for (int k = 0; k < 3; ++k) x[k] = f[k] + m.centre[k];
  }
  m.in_crystal = true;
  m.coor_type = 'F';
}

void write_molecule(const rigid_molecule_type& m, int unit) {
  const std::string name = fortio::trim(m.name);
  fortio::write(unit, "(a)", std::string());
  fortio::write(unit, "(a)", std::string());
  fortio::write(unit, "(a)", " =>  MOLECULE of name :  " + name);
  const char t = static_cast<char>(std::toupper(static_cast<unsigned char>(m.coor_type)));
  struct layout {
    char type;
    const char* description;
    const char* columns;
  };
  static constexpr std::array<layout, 5> layouts = {{
      {'C', "CARTESIAN COORDINATES", "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ "},
      {'F', "FRACTIONAL COORDINATES", "Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ "},
      {'S', "SPHERICAL COORDINATES", "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ "},
      {'Z', "Z-MATRIX", "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ "},
      {' ', "UNKNOWN ", "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ "},
  }};
  // The last layout is the fallback: a coordinate type that matches no entry is printed under the
  // UNKNOWN heading.
  const layout* lay = &layouts.back();
  for (const layout& l : layouts)
    if (l.type == t) lay = &l;
  fortio::write(unit, "(a)", std::string("            Type of Molecular description: ") + lay->description);
  const std::string cols = lay->columns;
  fortio::write(unit, "(a,i3)", std::string("                          Number of atoms: "), m.natoms);
  fortio::write(unit, "(a,3f11.5)", std::string("         Fractional coordinates of centre: "), m.centre);
  constexpr double d2r = M_PI / 180.0;
  // The orientation is stored in degrees; the radians are worked out for this listing alone.
  const rvec3 rad = {static_cast<float>(m.orientation[0] * d2r), static_cast<float>(m.orientation[1] * d2r),
                     static_cast<float>(m.orientation[2] * d2r)};
  fortio::write(unit, "(a,3f11.5,a,3f9.5,a)", std::string("   Orientation POLAR angles (PHI,THE,CHI): "),
                m.orientation, std::string(" (radians:"), rad, std::string(")"));
  if (m.T_flag == 'T')
    fortio::write(unit, "(a,6f11.5)", std::string("       T-tensor (T11,T22,T33,T12,T13,T23): "), m.T_tensor);
  if (m.L_flag == 'L')
    fortio::write(unit, "(a,6f11.5)", std::string("       L-tensor (L11,L22,L33,L12,L13,L23): "), m.L_tensor);
  if (m.S_flag == 'S') {
    fortio::write(unit, "(a,3f11.5)", std::string("       S-tensor             (S11,S12,S13): "), m.S_tensor[0]);
    fortio::write(unit, "(a,3f11.5)", std::string("     + Refinement codes     (S21,S22,S23): "), m.S_tensor[1]);
    fortio::write(unit, "(a,3f11.5)", std::string("                            (S31,S32,S33): "), m.S_tensor[2]);
  }
  fortio::write(unit, "(a)", cols);
  for (int i = 0; i < m.natoms; ++i) {
    const auto k = static_cast<std::size_t>(i);
    fortio::write(unit, "(a6,2x,a4,3f12.5,3i4,2f12.5)", fortio::fixlen(m.AtName[k], 6),
                  fortio::fixlen(m.AtSymb[k], 4), m.I_coor[k], m.Conn[k], m.biso[k], m.occ[k]);
  }
  // Averaging makes sense for positions along fixed axes, not for distances and angles, so the
  // spherical and Z-matrix forms get no centre.
  if (t == 'C' || t == 'F') {
    std::array<double, 3> sum{};
    int n = 0;
    for (int i = 0; i < m.natoms; ++i) {
      const auto k = static_cast<std::size_t>(i);
      // Atoms whose symbol starts with ZE are left out of both the sum and the count. The mean is
      // not weighted by mass.
      if (fortio::fixlen(m.AtSymb[k], 2) == "ZE") continue;
      ++n;
      for (int j = 0; j < 3; ++j) sum[j] += m.I_coor[k][j];
    }
    rvec3 centre{};
    // If no atom was counted, the centre stays at zero instead of dividing by n = 0.
    if (n > 0)
      for (int j = 0; j < 3; ++j) centre[j] = static_cast<float>(sum[j] / n);
    fortio::write(unit, "(a)", std::string());
    fortio::write(unit, "(a)", std::string());
    fortio::write(unit, "(a,3f10.5)", "  => Geometrical centre of molecule ( " + name + " ):", centre);
  }
  fortio::write(unit, "(a)", std::string());
  fortio::write(unit, "(a)", "  => Euler Matrix of molecule ( " + name + " ):");
  for (int i = 0; i < 3; ++i) fortio::write(unit, "(3f10.5)", m.euler_matrix[i]);
}

namespace {
bool both_h(const std::string& a, const std::string& b) {
  return fortio::trim(fortio::adjustl(a)) == "H" && fortio::trim(fortio::adjustl(b)) == "H";
}
}  // namespace

// Chooses for atom i up to three reference atoms, nearest bonded neighbour first. The references
// have lower numbers than i, so a Z-matrix can be built up in atom order. In a chain 1-2-3-4, atom
// 4 gets {3, 2, 1}.
void create_connectivity_cartesian(rigid_molecule_type& m, float dmin, float dmax) {
  const int n = m.natoms;
  if (n <= 0) return;
  auto idx = [](int i) { return static_cast<std::size_t>(i - 1); };
  // -1 marks a pair that is not bonded, which is what bonded tests for. Row and column 0 are
  // spare, so that the one-based atom numbers can be used directly.
  std::vector<std::vector<float>> dist(static_cast<std::size_t>(n + 1), std::vector<float>(static_cast<std::size_t>(n + 1), -1.0f));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      if (i == j) continue;
      const float d = geom_calculations::distance_sc(m.I_coor[idx(i)], m.I_coor[idx(j)]);
      if (d >= dmin && d <= dmax && !both_h(m.AtName[idx(i)], m.AtName[idx(j)]))
        dist[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = d;
    }
  auto bonded = [&](int i, int j) { return dist[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] >= 0; };
  bool fail = false;
  for (int i = 1; i <= n; ++i) {
    int n1 = 0, n2 = 0, n3 = 0;
    if (i >= 2) {
      float best = 0;
      // The strict comparison keeps the lowest atom number when two distances are equal.
      for (int j = 1; j < i; ++j)
        if (bonded(i, j) && (n1 == 0 || dist[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] < best)) {
          n1 = j;
          best = dist[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
        }
    }
    if (i >= 3) {
      // The angle reference is looked for in three steps: a lower-numbered atom bonded to n1, then
      // another earlier atom bonded to i, then any other earlier atom. The test on n2 in the loop
      // conditions keeps the first hit.
      for (int j = 1; j < n1 && n2 == 0; ++j)
        if (bonded(n1, j)) n2 = j;
      for (int j = 1; j < i && n2 == 0; ++j)
        if (j != n1 && bonded(i, j)) n2 = j;
      for (int j = 1; j < i && n2 == 0; ++j)
        if (j != n1) n2 = j;
    }
    if (i >= 4) {
      // The torsion reference follows the same idea: first along the bonds of n2, then of n1, then
      // of i itself, and last any earlier atom not yet used. It has to differ from n1 and n2,
      // since a torsion needs distinct atoms.
      for (int j = 1; j < n2 && n3 == 0; ++j)
        if (j != n1 && bonded(n2, j)) n3 = j;
      for (int j = 1; j < n1 && n3 == 0; ++j)
        if (j != n2 && bonded(n1, j)) n3 = j;
      for (int j = 1; j < i && n3 == 0; ++j)
        if (j != n1 && j != n2 && bonded(i, j)) n3 = j;
      for (int j = 1; j < i && n3 == 0; ++j)
        if (j != n1 && j != n2) n3 = j;
    }
    m.Conn[idx(i)] = {n1, n2, n3};
    // Atom 2 needs one reference, atom 3 two and later atoms three. A missing one does not stop
    // the loop, so Conn is filled for the whole molecule before the error is raised.
    if ((i == 2 && n1 == 0) || (i == 3 && (n1 == 0 || n2 == 0)) || (i >= 4 && (n1 == 0 || n2 == 0 || n3 == 0)))
      fail = true;
  }
  if (fail) {
    rgb_error = true;
    rgb_error_message = fortio::fixlen("Error in Connectivity: Some Index are zeros", 132);
  }
}

// Rewrites a Cartesian molecule as a Z-matrix while keeping its atoms in place in the crystal, by
// moving the change of frame into the centre and the Euler matrix. Fewer than three atoms define
// no such frame, and the molecule is then left as it is. Errors are reported through rgb_error.
void cartesian_to_zmatrix(rigid_molecule_type& m, const crystal_types::crystal_cell_type& cell, float dmin,
                          float dmax) {
  const int n = m.natoms;
  if (n < 3) return;
  // A connectivity that is already built is used as it stands, and dmin and dmax then have no
  // effect.
  if (!m.conn_built) {
    create_connectivity_cartesian(m, dmin, dmax);
    if (rgb_error) {
      rgb_error_message = fortio::fixlen("Error in Cartesian_to_Zmatrix: the connectivity is wrong", 132);
      return;
    }
    m.conn_built = true;
  }
  // The work goes into a copy, so an error at a later atom leaves the coordinates, centre and
  // orientation of m unchanged.
  rigid_molecule_type w = m;
  const auto& X = m.I_coor;
  w.I_coor[0] = {0, 0, 0};
  w.Conn[0] = {0, 0, 0};
  w.I_coor[1] = {geom_calculations::distance_sc(X[1], X[0]), 0, 0};
  w.Conn[1] = {1, 0, 0};
  rvec3 zt{};
  // Atom 3 is attached to atom 1 or, failing that, to atom 2, with the remaining one giving the
  // angle. It has no torsion: the last argument merely repeats the third, and zt[2] is not used.
  if (m.Conn[2][0] == 1) {
    get_z_from_cartesian(zt, X[2], X[0], X[1], X[1]);
    w.I_coor[2] = {zt[0], zt[1], 0};
    w.Conn[2] = {1, 2, 0};
  } else {
    get_z_from_cartesian(zt, X[2], X[1], X[0], X[0]);
    w.I_coor[2] = {zt[0], zt[1], 0};
    w.Conn[2] = {2, 1, 0};
  }
  // The frame of the Z-matrix: atom 1 at its origin, atom 2 on x, atom 3 in xy.
  const detail::dvec3 x0 = detail::to_d(X[0]);
  const detail::dvec3 e1 = detail::unit(detail::sub(detail::to_d(X[1]), x0));
  // The normal to the plane of the first three atoms. They must not lie on one line, as the cross
  // product would then be zero and have no direction.
  const detail::dvec3 e3 = detail::unit(detail::cross(e1, detail::sub(detail::to_d(X[2]), x0)));
  const detail::dvec3 e2 = detail::cross(e3, e1);
  rmat3 R{};
  for (int i = 0; i < 3; ++i) {
    // The new axes are the columns of R, so R takes coordinates of the Z-matrix frame to the old
    // molecular frame.
    R[i][0] = static_cast<float>(e1[i]);
    R[i][1] = static_cast<float>(e2[i]);
    R[i][2] = static_cast<float>(e3[i]);
  }
  const rmat3 E = m.euler_matrix;
  // The new origin is atom 1: the centre moves to its place in the crystal.
  w.euler_matrix = detail::mat_mul(E, R);
  const rvec3 shift = detail::mat_vec(cell.Orth_Cr_cel, detail::mat_vec(E, X[0]));
  for (int k = 0; k < 3; ++k) w.centre[k] = m.centre[k] + shift[k];
  float ph = 0, th = 0, ch = 0;
  // The three angles are derived again from the new matrix, so that the two descriptions of the
  // orientation agree.
  geom_calculations::get_phithechi(w.euler_matrix, ph, th, ch, "D");
  w.orientation = {ph, th, ch};
  w.in_crystal = true;
  for (int i = 3; i < n; ++i) {
    const auto& c = m.Conn[static_cast<std::size_t>(i)];
    // The connectivity may have been there before this call, so it is checked again: a zero would
    // become index -1 in the one-based lookups below.
    if (c[0] == 0 || c[1] == 0 || c[2] == 0) {
      rgb_error = true;
      rgb_error_message = fortio::fixlen(
          "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: " + m.AtName[static_cast<std::size_t>(i)], 132);
      return;
    }
    get_z_from_cartesian(zt, X[static_cast<std::size_t>(i)], X[static_cast<std::size_t>(c[0] - 1)],
                         X[static_cast<std::size_t>(c[1] - 1)], X[static_cast<std::size_t>(c[2] - 1)]);
    // From atom 4 on, the distance, angle and torsion are all defined and are stored with the same
    // references they were calculated from.
    w.I_coor[static_cast<std::size_t>(i)] = zt;
    w.Conn[static_cast<std::size_t>(i)] = c;
  }
  w.coor_type = 'Z';
  m = std::move(w);
}

}  // namespace rigid_body
