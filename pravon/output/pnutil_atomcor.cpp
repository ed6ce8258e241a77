// The atom coordinate file of a phase (<job><phase>.atm): every atom of the
// cell, or of the multiple cell, generated from the refined asymmetric unit,
// with the moments of magnetic phases.
#include <cmath>
#include <vector>

#include "TSLB_math_3D.h"
#include "TSLB_math_gen.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "pn_mag_detail.h"
#include "pnmath.h"
#include "pnutil.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "structure_factors_mod.h"
#include "structure_factors_mod_detail.h"

namespace pp = pravon_params;

namespace pravon_util {

using rvec3 = std::array<float, 3>;
using rmat3 = std::array<std::array<float, 3>, 3>;

// Brings each coordinate into the cell and, if asked, returns the whole-cell shift that did it, so
// that p = x + shift. For -0.25 the floor is -1, giving 0.75 with shift 1; for 1.999995 the
// remainder counts as 0 and the shift becomes -2. The moment phase depends on this shift, so both
// must change together.
rvec3 reduce_to_cell(const rvec3& x, rvec3* shift) {
  rvec3 p{};
  for (std::size_t i = 0; i < 3; ++i) {
    const float f = std::floor(x[i]);
    float s = -f;
    float v = x[i] - f;
    // [0.99999, 1) has no place in [0, 0.99999): such a coordinate is 0.
    if (v >= 0.99999f) {
      v = 0.0f;
      s -= 1.0f;
    }
    if (v < 0.0f) v = 0.0f;
    p[i] = v;
    if (shift != nullptr) (*shift)[i] = s;
  }
  return p;
}

// Moves a coordinate by one cell at most: -0.25 becomes 0.75 and 1.2 becomes 0.2, but 2.3 only
// reaches 1.3. It is meant for positions that were already in the cell before one negation or one
// centring vector was applied.
rvec3 reduce_single_step(const rvec3& x) {
  rvec3 p = x;
  for (float& v : p)
    if (v >= 0.99999f) v -= 1.0f;
  for (float& v : p)
    if (v < 0.0f) v += 1.0f;
  return p;
}

namespace {

constexpr float tol = 0.0002f;

// The comparison is made component by component with no wrap across the cell edge, so both
// positions have to be reduced to the cell before they are compared.
bool near(const rvec3& a, const rvec3& b) {
  return std::fabs(a[0] - b[0]) < tol && std::fabs(a[1] - b[1]) < tol && std::fabs(a[2] - b[2]) < tol;
}

rvec3 mat_vec(const rmat3& m, const rvec3& v) {
  rvec3 r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

rmat3 to_real(const crystallographic_symmetry::imat3& m) {
  rmat3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) r[i][j] = static_cast<float>(m[i][j]);
  return r;
}

struct op_type {
  rmat3 rot{};
  rvec3 tr{};
  std::array<fortio::one_based<pp::sym_matrix_type, pp::NMAGM>, 1> mag{};  // [0][set]
};

}  // namespace
}  // namespace pravon_util

// Writes the file through unit 22 and returns 0 on every path. A phase number out of range ends
// silently before a file is opened, while a failed opening or a singular cell matrix is reported
// through stop_cond.
int atomcor(int n, int atom_offset) {
  using namespace pravon_util;
  const auto& rs = pp::refinement_state;
  if (n < 1 || n > pp::NPHT) return 0;
  const auto& ph = rs.phase(n);
  const int jbt = ph.Jbt, ajbt = std::abs(jbt), jdi = ph.Jdi;
  const bool magnetic = ajbt == 1 || ajbt == 5 || ajbt == 10 || (ajbt == 15 && jdi != 2);
  const bool modulated = ajbt == 15;
  const bool has_moments = magnetic;
  const int irf = rs.phase_pattern(n)[1].Irf;
  int nk = std::abs(ph.Nvk);
  // With nvk_negative equal to 'Y' half of the vectors are the negatives of the other half, so
  // only the first half is counted and listed. Four stored vectors give nk = 2.
  if (ph.nvk_negative == 'Y') nk /= 2;
  nk = std::min(nk, pp::N_EQ);

  pravon_inout::openfile(18, 1, n);
  if (pravon_inout::inout_error_state.flag != 0) {
    pravon_inout::stop_cond(pravon_inout::inout_error_state.message, 1);
    return 0;
  }
  constexpr int u = 22;
  const auto& cell = ph.phase_cell;

  // Header.
  fortio::write(u, "(a,i3)", "TITLE  Atom coordinates of phase no:", n);
  fortio::write(u, "(a,6f11.6)", "CELL ", cell.cell, cell.ang);
  fortio::write(u, "(a,a)", "SPGR ", fortio::fixlen(ph.spgr_symbol, 20));
  if (magnetic || modulated) {
    fortio::write(u, "(a,i3)", "JBTV ", 1);
    // This case lists a zero vector ahead of the propagation vector. It matches the two MK_P
    // records written per atom further down: number 1 for the constant part r0 and number 2 for
    // the rotating part.
    if (ajbt == 5 && irf == 0) {
      fortio::write(u, "(a,i3)", "VECK ", nk + 1);
      fortio::write(u, "(a,i1,a,3f9.5)", "Vk_", 1, " ", 0.0f, 0.0f, 0.0f);
      const auto& k1 = ph.phase_kvectors[1];
      fortio::write(u, "(a,i1,a,3f9.5)", "Vk_", 2, " ", k1[1].value, k1[2].value, k1[3].value);
    } else {
      fortio::write(u, "(a,i3)", "VECK ", nk);
      for (int j = 1; j <= nk; ++j) {
        // A vector is magnetic when a magnetic atom names it, displacive when
        // a displacement wave of an atom names it.
        int mag_flag = 0, dep_flag = 0;
        for (int i = 1; i <= ph.Nat; ++i) {
          const auto& at = rs.atom(atom_offset + i);
          // An atom whose Vek is 0 or negative is counted under vector 1, because of the max with
          // 1.
          if (at.Mag[0] != 0 && std::max(at.Vek[0], 1) == j) mag_flag = 1;
          if (modulated)
            for (int w = 1; w <= std::min(at.Nki, pp::MAX_WAVES); ++w)
              if (std::abs(at.Vek(w)) == j) dep_flag = 1;
        }
        const char* tag = mag_flag && dep_flag ? "DEP MAG         "
                          : mag_flag           ? "  MAG           "
                          : dep_flag           ? "  DEP           "
                                               : " MAG            ";
        const auto& kv = ph.phase_kvectors(j);
        fortio::write(u, "(a,i1,a,3f9.5,3x,a)", "Vk_", j, " ", kv[1].value, kv[2].value, kv[3].value, tag);
      }
    }
  }

  // The multiple cell.
  rmat3 m = ph.cell_transform;
  // For Jdi = -2 the transposed matrix is used; the inverse below and the CELL_T lines both follow
  // from this choice.
  if (jdi == -2)
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) m[i][j] = ph.cell_transform[j][i];
  rmat3 minv{};
  int32_t ifail = 0;
  math_3d::matrix_inverse(m, minv, ifail);
  // Without an inverse no position can be taken to the multiple cell. The unit is closed before
  // the report, so the file keeps only the header lines already written.
  if (ifail != 0) {
    fortio::close(u);
    pravon_inout::stop_cond(" => The multiple-cell matrix of phase " + std::to_string(n) + " is singular", 1);
    return 0;
  }
  std::array<int, 3> cells{1, 1, 1};
  if (modulated) {
    structure_factors_mod::determ_multiple_cell(n, nk, cells);
    fortio::write(u, "(a,3i4)", "M_CEL", cells[0], cells[1], cells[2]);
    for (std::size_t i = 0; i < 3; ++i) fortio::write(u, "(a,3f6.1,f8.3)", "CELL_T", m[i], ph.cell_origin[i]);
  }
  // (M^-1)^T applied by change_setting, which applies the transpose itself.
  const rmat3& msetting = minv;

  // Symmetry, on a copy: the state keeps its operator list.
  std::vector<op_type> ops;
  int g = ph.Nsym;
  for (int s = 1; s <= g; ++s) {
    const auto t = structure_factors_mod::detail::phase_operator(ph, s);
    op_type o;
    o.rot = to_real(t.rot);
    o.tr = t.tr;
    o.mag[0] = ph.mag_matrix(s);
    ops.push_back(o);
  }
  // Magnetic phases with a centre get their inverted operators written out, as the inversion pass
  // near the end serves only phases without moments. Rotation and translation change sign while
  // the magnetic matrices are copied as they are. With g = 4, operators 5 to 8 are the inverses of
  // 1 to 4.
  if (magnetic && ph.Cen == 2) {
    for (int s = 0; s < g; ++s) {
      op_type o = ops[static_cast<std::size_t>(s)];
      for (auto& row : o.rot)
        for (float& v : row) v = -v;
      for (float& v : o.tr) v = -v;
      ops.push_back(o);
    }
    g *= 2;
  }
  // Here the atoms are taken as listed, with one identity operator. It keeps the magnetic matrices
  // of the first operator when there is one, so that a lookup by set still finds them.
  if (jbt == 5 || g == 0) {
    op_type id;
    id.rot = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    if (!ops.empty()) id.mag = ops[0].mag;
    ops.assign(1, id);
    g = 1;
  }

  crystallographic_symmetry::latsym(ph.spgr_symbol);
  const int nlat = std::max(1, crystallographic_symmetry::lattice_count);
  std::vector<rvec3> centring;
  // The loop starts at the second entry of lattice_vectors, so a lattice count of 1 leaves the
  // list empty and the centring steps below do nothing.
  for (int l = 1; l < nlat; ++l) {
    const auto& c = crystallographic_symmetry::lattice_vectors[static_cast<std::size_t>(l)];
    centring.push_back({static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])});
  }

  // Moments as the structure factors take them: components along the unit
  // cell vectors of Cartesian vectors of the cell's frame.
  namespace md = magnetic_detail;
  const md::dvec3 len = {cell.cell[0], cell.cell[1], cell.cell[2]};
  auto along_axes = [&](const md::dvec3& v, double f) {
    return md::crystal_components(len, cell.Orth_Cr_cel, md::scaled(v, f));
  };
  md::cone_frame_type cone{};
  std::vector<rvec3> store;
  auto short_record = [&](const pp::atom_state& at, int index, const rvec3& pos) {
    // The label and the running number of the image are joined and cut to eight characters when
    // written: "Fe1" with image 12 gives "Fe1_12" and two blanks. A long label can lose digits of
    // the number.
    std::string lab(10, ' ');
    const std::string t = fortio::trim(at.label) + "_" + std::to_string(index);
    lab.replace(0, std::min<std::size_t>(10, t.size()), t.substr(0, 10));
    fortio::write(u, "(a8,1x,3f8.5)", lab.substr(0, 8), pos);
  };

  for (int i = 1; i <= ph.Nat; ++i) {
    const int ia = atom_offset + i;
    const auto& at = rs.atom(ia);
    if (std::abs(jdi) == 1 && (ajbt == 10 || ajbt == 15) && at.N_t != 1 && at.N_t != 3) continue;
    auto col = [&](int c) { return at.atom_param(c).value; };
    auto code = [&](int c) { return at.atom_param(c).code; };
    const rvec3 x{col(1), col(2), col(3)};

    // Moments.
    rvec3 re{}, im{}, r0{};
    if (has_moments) {
      if (ajbt == 5) {
        // The cone frame is built from parameters 9 and 10 of the first atom and then serves all
        // atoms of the phase. Each atom supplies its own moment and half-angle: 5 at 30 degrees
        // gives 2.5 for the rotating part and 4.33 along the axis.
        if (i == 1) cone = md::cone_frame(col(9), col(10));
        const double s = col(6) * math_gen::sind(col(7)), c0 = col(6) * math_gen::cosd(col(7));
        re = along_axes(cone.u, s);
        im = along_axes(cone.v, s);
        if (irf == 0) r0 = along_axes(cone.w, c0);
      } else if (ph.Hel == 2 && (ajbt == 1 || ajbt == 10)) {
        // Helix: Mr e1 and Mi e2 of the Euler angles Chi, Phi, Theta.
        const md::euler_pair e = md::euler_vectors(col(8), col(9), col(10));
        re = along_axes(e.e1[0], col(6));
        im = along_axes(e.e2[0], col(7));
      } else if (jbt == -1 || jbt == -10 || jbt == -15) {
        re = along_axes(md::spherical_vector(col(6), col(7), col(8)), 1.0);
        im = along_axes(md::spherical_vector(col(9), col(10), col(11)), 1.0);
      } else {
        re = {col(6), col(7), col(8)};
        im = {col(9), col(10), col(11)};
      }
    }
    const int vek = at.Vek[0];
    int q = vek;
    // A negative Vek stands for the negative of a vector and is turned into a position in the
    // stored list. With negatives stored after the first half and nk = 2, -1 becomes 3; otherwise
    // -1 becomes 2. Zero is taken as vector 1, and a result outside the list also falls back to
    // vector 1.
    if (vek < 0) q = ph.nvk_negative == 'Y' ? nk + std::abs(vek) : std::abs(vek) + 1;
    if (q == 0) q = 1;
    const int kq = q >= 1 && q <= pp::N_EQ ? q : 1;
    const auto& kvq = ph.phase_kvectors(kq);
    const rvec3 kvec{kvq[1].value, kvq[2].value, kvq[3].value};

    // Operators.
    std::vector<int> range;
    if (at.In == 0 || at.Fin == 0 || magnetic) {
      for (int s = 1; s <= g; ++s) range.push_back(s);
    } else {
      const int lo = std::max(1, at.In), hi = std::min(at.Fin, g);
      // Operator 1 is put in front when the atom's range starts later, because the first image is
      // the reference for the duplicate test. In = 3 and Fin = 5 with eight operators gives 1, 3,
      // 4, 5.
      if (lo > 1) range.push_back(1);
      for (int s = lo; s <= hi; ++s) range.push_back(s);
    }

    store.clear();
    const int t = std::abs(vek);
    const int tp = t >= 2 ? t : 1;
    for (int mop : range) {
      const op_type& o = ops[static_cast<std::size_t>(mop - 1)];
      // Declared outside the three cell loops and tested in their conditions, so one repeated
      // position ends the work on this operator in all remaining subcells, not just in the current
      // one.
      bool duplicate = false;
      for (int ka = 0; ka < cells[0] && !duplicate; ++ka)
        for (int kb = 0; kb < cells[1] && !duplicate; ++kb)
          for (int kc = 0; kc < cells[2] && !duplicate; ++kc) {
            rvec3 rp{};
            if (ajbt == 5) rp = x;
            else pn_math::apsym(o.rot, x, rp, o.tr, 1);
            rvec3 L{};
            const rvec3 p = reduce_to_cell(rp, &L);
            rvec3 s = rp;
            rvec3 d{};
            if (modulated) {
              structure_factors_mod::determ_displacement(d, ia, n, mop, ka, kb, kc);
              s = {rp[0] + static_cast<float>(ka) + d[0], rp[1] + static_cast<float>(kb) + d[1],
                   rp[2] + static_cast<float>(kc) + d[2]};
            }
            pn_math::change_setting(msetting, ph.cell_origin, s);
            const rvec3 sp = reduce_to_cell(s, nullptr);
            // Images of the first operator are stored without a test; only later operators are
            // compared with the store. On an atom in a special position several operators give the
            // same point, and this test keeps it from being listed more than once.
            if (mop > 1) {
              for (const rvec3& P : store) {
                if (near(P, sp)) duplicate = true;
                if (!magnetic && !duplicate)
                  for (const rvec3& c : centring)
                    for (int sg = 0; sg < 8 && !duplicate; ++sg) {
                      const rvec3 sgn{sg & 1 ? -1.0f : 1.0f, sg & 2 ? -1.0f : 1.0f, sg & 4 ? -1.0f : 1.0f};
                      if (std::fabs(P[0] - sp[0] + sgn[0] * c[0]) < tol && std::fabs(P[1] - sp[1] + sgn[1] * c[1]) < tol &&
                          std::fabs(P[2] - sp[2] + sgn[2] * c[2]) < tol)
                        duplicate = true;
                    }
                if (duplicate) break;
              }
              if (duplicate) break;
            }
            store.push_back(sp);
            const int nimg = static_cast<int>(store.size());

            // Moment of the image.
            rvec3 rem = re, imm = im;
            float phi = 0.0f;
            if (has_moments) {
              // The phase makes up for moving the image back into the cell, as k times the shift
              // with no factor of 2 pi: k = (0.5, 0, 0) and a shift of 1 along a add 0.5. The
              // atom's own phase, parameter 12, is added in every case.
              if (ph.Nvk != 0) phi = kvec[0] * L[0] + kvec[1] * L[1] + kvec[2] * L[2];
              phi += col(12);
              if (ajbt == 5) {
                // As p = x + L here, k.L - k.p comes to -k.x, so the result does not depend on
                // which cell the atom was listed in. For k = 0.5 and x = 1.2, L is -1 and p is
                // 0.2, giving -0.5 - 0.1 = -0.6.
                phi = phi - (kvec[0] * p[0] + kvec[1] * p[1] + kvec[2] * p[2]) + col(8);
              } else {
                const int set = at.Mag[0];
                if (set >= 1 && set <= pp::NMAGM) {
                  const auto& mm = o.mag[0][static_cast<std::size_t>(set)];
                  const int c = mm.num;
                  const int gg = std::max(1, std::abs(c));
                  // The sign of num is split from its size: -5 takes standard_rotations[4] and
                  // reverses it. A num of 0 gives sign 0 and so a zero moment, and a magnitude
                  // above 36 has no rotation in the table and also gives zero.
                  const float sgn = c == 0 ? 0.0f : static_cast<float>(c / gg);
                  rmat3 S = gg <= 36 ? to_real(structure_factors_mod::standard_rotations[static_cast<std::size_t>(gg - 1)])
                                     : rmat3{};
                  for (auto& row : S)
                    for (float& v : row) v *= sgn;
                  rem = mat_vec(S, re);
                  imm = mat_vec(S, im);
                  phi += mm.Ph;
                }
              }
            }

            // The record.
            const std::string lab4 = fortio::fixlen(at.label, 4), spc4 = fortio::fixlen(at.Typ, 4);
            if (jdi == -1 && ajbt == 5) {
              fortio::write(u, "(a,a4,1x,5F9.5,5x,a)", "ATOM ", lab4, p, col(4), 1.0f, spc4);
              if (irf == 0) {
                fortio::write(u, "(a,I3,1x,6F9.3,F9.5)", "MK_P ", 1, r0, rvec3{}, 0.0f);
                fortio::write(u, "(a,I3,1x,6F9.3,F9.5)", "MK_P ", 2, rem, imm, phi);
              } else {
                fortio::write(u, "(a,I3,1x,6F9.3,F9.5)", "MK_P ", tp, rem, imm, phi);
              }
            } else if (jdi == -1) {
              if (t < 2)
                fortio::write(u, "(a,a4,1x,5F9.5,5x,a,/a,I3,1x,6F9.3,F9.5)", "ATOM ", lab4, p, col(4), 1.0f, spc4,
                              "MK_P ", 1, rem, imm, phi);
              else
                fortio::write(u, "(a,I3,1x,6F9.3,F9.5)", "MK_P ", t, rem, imm, phi);
            } else if (magnetic) {
              // Codes follow the layout of the values above them: parameter 12, the phase, is
              // printed last on its line, so code(12) comes after code(15) and not in numeric
              // order.
              fortio::write(u, "(A4,1x,A4,I3,1x,I2,1x,5F8.5,3F8.3,/16x,8F8.2,/,6F8.3,F8.5,/,7F8.2)", lab4, spc4,
                            at.Mag[0], vek, p, col(4), 1.0f, rem, code(1), code(2), code(3), code(4), code(5), code(6),
                            code(7), code(8), imm, col(13), col(14), col(15), phi, code(9), code(10), code(11), code(13),
                            code(14), code(15), code(12));
            } else if (modulated && jdi == 2) {
              fortio::write(u, "(A4,1x,A4,I3,1x,I2,1x,5F8.5,2i5,3x,3F10.5, 3F4.1,/16x,5F8.2,13x,3F10.5)", lab4, spc4,
                            at.Mag[0], vek, sp, col(4), 1.0f, 0, 0, p, static_cast<float>(ka), static_cast<float>(kb),
                            static_cast<float>(kc), code(1), code(2), code(3), code(4), code(5), d);
            } else {
              short_record(at, nimg, sp);
            }
          }
    }

    // The inversion and centring images of a phase without moments.
    if (std::abs(jdi) == 2 && !magnetic) {
      // Adds an image only if no stored position matches it, so a point on a centre or an already
      // generated centring image is listed once. Numbering goes on from the store size, after the
      // images of the operators.
      auto add = [&](const rvec3& cand) {
        const rvec3 r = reduce_single_step(cand);
        for (const rvec3& P : store)
          if (near(P, r)) return;
        store.push_back(r);
        short_record(at, static_cast<int>(store.size()), r);
      };
      if (ph.Cen == 2) {
        // The size is fixed before the loop, since add() lengthens the store while it is being
        // read; without this the new images would be inverted as well.
        const std::size_t n0 = store.size();
        for (std::size_t k = 0; k < n0; ++k) add({-store[k][0], -store[k][1], -store[k][2]});
      }
      for (const rvec3& c : centring) {
        // The size is taken anew for each centring vector, so a vector also acts on the images
        // made by the inversion and by earlier vectors. Two stored positions and one vector give
        // up to four.
        const std::size_t nl = store.size();
        for (std::size_t k = 0; k < nl; ++k) add({store[k][0] + c[0], store[k][1] + c[1], store[k][2] + c[2]});
      }
    }
  }
  fortio::close(u);
  return 0;
}
