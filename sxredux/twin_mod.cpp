// twin_mod: reading, listing and use of the twin law.
#include "twin_mod.h"

#include <cmath>
#include <string_view>

#include "fortio.h"
#include "TSLB_io_mess.h"
#include "TSLB_math_3D.h"
#include "TSLB_math_gen.h"
#include "TSLB_reflct_util.h"

namespace twin_mod {

// Turns the TWIN_ lines of a law into matrices that carry observed indices into the domains, and
// decides which domains contribute. The functions share the record and flags below: read_twinlaw
// fills them, write_twinlaw lists them and replaces the matrices by their final form, and
// get_domain_contrib applies those to the indices it is given. That order is needed, since before
// write_twinlaw P holds the matrices as typed and Pinv is not computed. When observed angles are
// supplied, get_angles predicts the setting of a nearby reflection from ub and wavelength to
// detect overlap.
twin_law_type twin;
bool trf_given = false;
bool ub_given = false;
bool spg_given = false;
// While this is false write_twinlaw returns at once, so a refused law is neither listed nor
// converted.
bool law_complete = false;

namespace {

using dmat3 = std::array<std::array<double, 3>, 3>;

dmat3 dproduct(const dmat3& a, const dmat3& b) {
  // The zero start is needed because the loop accumulates with +=.
  dmat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

dmat3 transposed(const dmat3& a) {
  dmat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[j][i];
  return r;
}

dmat3 to_double(const rmat3& a) {
  dmat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][j];
  return r;
}

rmat3 to_float(const dmat3& a) {
  rmat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = static_cast<float>(a[i][j]);
  return r;
}

// Products of 32-bit matrices, formed in double precision.
rmat3 product(const rmat3& a, const rmat3& b) { return to_float(dproduct(to_double(a), to_double(b))); }

rvec3 times(const rmat3& m, const rvec3& v) {
  rvec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

void write_rows(int unit, const rmat3& m) {
  for (int i = 0; i < 3; ++i) fortio::write(unit, "(19x,3f10.5)", m[i]);
}

// Nine reals, row by row, read free-format; false when they cannot be read.
bool read_matrix(std::string_view text, rmat3& m) {
  // Read into a local first, so a failed read leaves the caller's matrix as it was.
  rmat3 v{};
  if (!fortio::read_list_str(text, v[0], v[1], v[2]).ok()) return false;
  m = v;
  return true;
}

// The result is false in every case, so a caller can report and give up in one return statement.
bool report_item(std::string_view item, int line_number) {
  io_messages::error_message(std::string(" => Error reading the TWIN law file, item: ") + std::string(item) +
                             " (line " + std::to_string(line_number) + ")");
  return false;
}

}  // namespace

// The wavelength goes back to 0 as well. read_twinlaw has no item for it, so it must be assigned
// again before overlaps are tested by angles.
void reset_twinlaw() {
  twin = twin_law_type{};
  trf_given = ub_given = spg_given = law_complete = false;
}

bool read_twinlaw(int unit, int& line_number) {
  // Only the domain count and the completeness flag restart here. The type, names, trf, ub and the
  // given flags keep their earlier values unless a line replaces them; reset_twinlaw clears them.
  twin.n_domains = 0;
  law_complete = false;
  std::string line;
  for (;;) {
    const fortio::io_status st = fortio::read_record(unit, line);
    if (!st.ok()) {
      // The end of the file completes the law.
      law_complete = true;
      return true;
    }
    // Blank and comment lines count too, so an error message gives the position among all records
    // read.
    ++line_number;
    const std::string s = fortio::trim(fortio::adjustl(line));
    if (s.empty() || s[0] == '!' || s[0] == '#') continue;
    // The keyword is exactly the first 8 characters: "TWIN_typ 3" gives the item "TWIN_typ" and
    // the values " 3". An item that matches no branch below is passed over silently.
    const std::string item = fortio::fixlen(s, 8);
    // substr(8) throws on a string shorter than 8 characters, so a short line gets empty values
    // instead.
    const std::string_view values = s.size() > 8 ? std::string_view(s).substr(8) : std::string_view();
    if (item == "TWIN_nam") {
      twin.name = fortio::fixlen(values, 80);
    } else if (item == "TWIN_typ") {
      // A local takes the number, so an illegal type leaves twin.type unchanged.
      int type = 0;
      if (!fortio::read_list_str(values, type).ok()) return report_item(item, line_number);
      if (type < 1 || type > 3) {
        io_messages::error_message(" => Illegal TWIN_typ: It should be 1,2 or 3!");
        return false;
      }
      twin.type = type;
    } else if (item == "TWIN_trf") {
      if (!read_matrix(values, twin.trf)) return report_item(item, line_number);
      trf_given = true;
    } else if (item == "TWIN_mat") {
      // The law holds 24 domains: a 25th is refused and the block ends
      // there, as after an unreadable item.
      if (twin.n_domains >= max_domains) {
        io_messages::error_message(" => Too many TWIN_mat lines: the twin law holds at most 24 domains!");
        return false;
      }
      // n_domains is also the index of the next free slot. It grows only after a good read: the
      // first matrix goes to P[0] and the count becomes 1.
      if (!read_matrix(values, twin.P[static_cast<std::size_t>(twin.n_domains)])) return report_item(item, line_number);
      ++twin.n_domains;
    } else if (item == "TWIN_ubm") {
      if (!read_matrix(values, twin.ub)) return report_item(item, line_number);
      ub_given = true;
    } else if (item == "TWIN_mac") {
      twin.mac = fortio::fixlen(values, 6);
    } else if (item == "TWIN_spg") {
      twin.spg = fortio::fixlen(fortio::adjustl(values), 20);
      spg_given = true;
    } else if (item == "TWIN_end") {
      law_complete = true;
      return true;
    }
  }
}

// Listing and preparing are one step that overwrites P and ub, so call it once per law read. A
// second call would multiply ub by trf again and, for type 3, take the final matrices for
// orientation rows.
void write_twinlaw(int unit, const crystal_types::crystal_cell_type* cell) {
  if (!law_complete) return;
  const auto line = [unit](std::string_view text) { fortio::write(unit, "(a)", text); };
  line("");
  line("    INFORMATION GIVEN IN THE TWIN-LAW COMMANDS");
  line("    ------------------------------------------");
  line("");
  line(" => Name of the twin-law: " + twin.name);
  switch (twin.type) {
    case 1:
      line(" => Type of the twin-law:  TWIN_typ=1 ");
      line("         The domains contributing to an observation have indices      ");
      line("         obtained from the input (h,k,l) by multiplying the vector    ");
      line("         (hkl) by the matrix P, so (hkl)n = P (hkl) {n=1, ndomains}   ");
      line("         The domains contributing to each observation are those that  ");
      line("         give integer indices (hkl)n after applying the matrix P.     ");
      line("         The new indices are (hkl)n.                                  ");
      break;
    case 2:
      line(" => Type of the twin-law:  TWIN_typ=2 ");
      line("         The input indices are given w.r.t. the super-lattice. It is   ");
      line("         supposed that a sub-lattice exist and the orientation of the  ");
      line("         superlattice could have different orientational domains.      ");
      line("         Each domain is entered as a matrix relating the superlattice  ");
      line("         direct cell to the parent sub-lattice.                        ");
      break;
    case 3:
      line(" => Type of the twin-law:  TWIN_typ=3 ");
      line("         The input indices correspond to the first domain. The orientation ");
      line("         of the first domain with respect to a cartesian frame is given    ");
      line("         by the user as well as for the other domains.                     ");
      line("         Each domain is given by the orientation in the Cartesian frame    ");
      line("         of each cell parameter a, b, c. Only the direction is needed.      ");
      break;
    default: break;
  }
  math_3d::set_eps(eps_3d);
  fortio::write(unit, "(a,f6.3)", " => Epsilon for real/integer comparisons set to: ", eps_3d);
  fortio::write(unit, "(a,i3)", " => Number of matrices describing the twin-law: ", twin.n_domains);
  const int n = twin.n_domains;
  for (int d = 0; d < n; ++d) {
    fortio::write(unit, "(a,i3)", " => Input matrix for domain Number: ", d + 1);
    write_rows(unit, twin.P[static_cast<std::size_t>(d)]);
  }
  if (ub_given) {
    line("");
    line("");
    line(" => Input UB-Matrix:   ");
    write_rows(unit, twin.ub);
    if (trf_given) {
      line(" => Transformation Matrix:   ");
      write_rows(unit, twin.trf);
      // With trf on the right it acts on the indices first: (UB T) h = UB (T h). A trf given
      // without a UB matrix is not used.
      twin.ub = product(twin.ub, twin.trf);
      line(" => Transformed UB-Matrix:   ");
      write_rows(unit, twin.ub);
    }
    twin.ubinv = math_3d::invert_sp(twin.ub);
    line(" => Inverse of UB-Matrix:   ");
    write_rows(unit, twin.ubinv);
  }

  // The final matrices acting on (hkl).
  if (twin.type == 2 && n > 0) {
    // The inverse is taken before the loop because the first pass overwrites P[0] with the
    // identity, up to rounding. With P1 = diag(2,2,2) and P2 = diag(2,2,-2), the second domain
    // ends as diag(1,1,-1).
    const rmat3 p1inv = math_3d::invert_sp(twin.P[0]);
    for (int d = 0; d < n; ++d) twin.P[static_cast<std::size_t>(d)] = product(twin.P[static_cast<std::size_t>(d)], p1inv);
  } else if (twin.type == 3) {
    // Without a cell the routine stops after the input listing: P stays as read and Pinv is not
    // computed.
    if (!cell) {
      io_messages::error_message(" => Error: fow TWIN_typ=3, cell must be given!");
      return;
    }
    // D(n): row i is the unit vector along row i of the matrix read, times
    // the cell length i; P(n) = G (D(n)^-1)^T D(1)^T G*.
    std::array<dmat3, max_domains> D{};
    for (int d = 0; d < n; ++d) {
      const rmat3& m = twin.P[static_cast<std::size_t>(d)];
      for (int i = 0; i < 3; ++i) {
        // Only the direction of a row counts: (0,0,2) with a cell length of 10 becomes (0,0,10). A
        // row of zeros stays zero instead of being divided by 0.
        const double len = std::sqrt(static_cast<double>(m[i][0]) * m[i][0] + static_cast<double>(m[i][1]) * m[i][1] +
                                     static_cast<double>(m[i][2]) * m[i][2]);
        for (int j = 0; j < 3; ++j)
          D[static_cast<std::size_t>(d)][i][j] = len > 0.0 ? m[i][j] / len * cell->cell[static_cast<std::size_t>(i)] : 0.0;
      }
    }
    const dmat3 G = to_double(cell->GD);
    const dmat3 Gs = to_double(cell->GR);
    // This factor is the same for all domains. For domain 1 the D matrices cancel and G G* leaves
    // the identity. Where D(n) reproduces the cell, G = D(n) D(n)^T, and P(n) reduces to D(n)
    // D(1)^-1.
    const dmat3 right = dproduct(transposed(D[0]), Gs);
    for (int d = 0; d < n; ++d) {
      const dmat3 dinv = math_3d::invert_dp(D[static_cast<std::size_t>(d)]);
      twin.P[static_cast<std::size_t>(d)] = to_float(dproduct(dproduct(G, transposed(dinv)), right));
    }
  }
  // The inverses must belong to the final P, so they come after both conversions.
  for (int d = 0; d < n; ++d)
    twin.Pinv[static_cast<std::size_t>(d)] = math_3d::invert_sp(twin.P[static_cast<std::size_t>(d)]);
  line(" => Final direct and inverse matrices acting on (hkl): ");
  for (int d = 0; d < n; ++d) {
    fortio::write(unit, "(a,i3)", " => Matrices for domain Number: ", d + 1);
    const rmat3& p = twin.P[static_cast<std::size_t>(d)];
    const rmat3& q = twin.Pinv[static_cast<std::size_t>(d)];
    for (int i = 0; i < 3; ++i) fortio::write(unit, "(9x,3f10.5,5x,3f10.5)", p[i], q[i]);
  }
}

void get_domain_contrib(const rvec3& h, std::array<rvec3, max_domains>& hd,
                        std::array<int, max_domains>& contrib, const std::array<float, 4>* angles,
                        const crystallographic_symmetry::spacegroup_type* group) {
  // All 24 flags are cleared, but hd is written at most for the domains of the law; later entries
  // keep the caller's values.
  contrib.fill(0);
  const int n = std::min(twin.n_domains, max_domains);
  if (twin.type == 1) {
    for (int d = 0; d < n; ++d) {
      // Type 1 tests the first domain like the others. With P = diag(0.5,1,1), (2,1,0) gives
      // (1,1,0) and contributes, while (1,1,0) gives (0.5,1,0) and does not.
      hd[static_cast<std::size_t>(d)] = times(twin.P[static_cast<std::size_t>(d)], h);
      if (math_gen::zbelongv(hd[static_cast<std::size_t>(d)])) contrib[static_cast<std::size_t>(d)] = 1;
    }
  } else if (twin.type == 2 || twin.type == 3) {
    if (n > 0) {
      // The final P[0] is the identity for these types, so h is taken as it is and needs no
      // integer test.
      hd[0] = h;
      contrib[0] = 1;
    }
    for (int d = n - 1; d >= 1; --d) {
      const std::size_t i = static_cast<std::size_t>(d);
      hd[i] = times(twin.P[i], h);
      if (math_gen::zbelongv(hd[i])) {
        contrib[i] = 1;
        continue;
      }
      if (!angles || !ub_given) continue;
      // The domain-n reflection nearest to hd, seen in the indices of
      // domain 1, overlaps when its angles are those observed.
      const rvec3 g{std::round(hd[i][0]), std::round(hd[i][1]), std::round(hd[i][2])};
      const rvec3 hp = times(twin.Pinv[i], g);
      const std::array<float, 4> a = get_angles(twin.ub, hp, twin.wavelength);
      bool overlap = true;
      // The differences are not reduced modulo 360, so the observed angles must use the ranges of
      // get_angles: phi from -180 to 180, chi from -160 to 200. One angle off by 0.5 or more rules
      // the overlap out.
      for (int k = 0; k < 4; ++k)
        overlap = overlap && std::fabs(a[static_cast<std::size_t>(k)] - (*angles)[static_cast<std::size_t>(k)]) < angle_tolerance;
      if (overlap) contrib[i] = 1;
    }
  }
  if (group) {
    // This runs last so that -1 replaces whatever the tests above decided.
    for (int d = 0; d < n; ++d)
      if (reflections_utilities::hkl_absentr(hd[static_cast<std::size_t>(d)], *group)) contrib[static_cast<std::size_t>(d)] = -1;
  }
}

std::array<float, 4> get_angles(const rmat3& ub, const rvec3& h, float wavelength) {
  std::array<float, 4> a{};  // two-theta, omega, chi, phi
  const rvec3 z = times(ub, h);
  const float d = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
  // A vector this short has no usable direction, and u would divide by almost zero.
  if (d < min_vector) return a;
  const rvec3 u{z[0] / d, z[1] / d, z[2] / d};
  // Here d is the length of UB h, a reciprocal spacing, so this is Bragg's law. With d = 0.5 and
  // wavelength 1, sin(theta) is 0.25, theta about 14.48 and two-theta about 28.96 degrees.
  const float sin_theta = d * wavelength / 2.0f;
  if (sin_theta > 1.0f) {
    io_messages::error_message(" => Reciprocal vector outside resolution sphere!");
    return a;
  }
  const float theta = math_gen::asind_sp(sin_theta);
  a[0] = 2.0f * theta;
  a[1] = theta;
  float phi = 0.0f, chi = 0.0f;
  math_gen::rtan_sp(u[1], u[0], phi, "d");
  math_gen::rtan_sp(u[2], std::sqrt(u[0] * u[0] + u[1] * u[1]), chi, "d");
  if (phi > 180.0f) phi -= 360.0f;
  if (phi < -180.0f) phi += 360.0f;
  if (chi > 180.0f) chi -= 360.0f;
  if (chi < -180.0f) chi += 360.0f;
  // Moves the cut of chi away from 180: an angle of 190 was folded to -170 above and returns to
  // 190 here.
  if (chi >= -180.0f && chi < -160.0f) chi += 360.0f;
  a[2] = chi;
  a[3] = phi;
  return a;
}

}  // namespace twin_mod
