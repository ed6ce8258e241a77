// atom_module: the listing of an atom list (atoms, anisotropic tensors in
// their three forms, principal axes of the displacement ellipsoids) and the
// writer of the keyword structure file.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "TSLB_atom_mod.h"
#include "TSLB_math_3D.h"
#include "TSLB_symmetry.h"
#include "TSLB_string_util.h"
#include "fortio.h"

namespace atom_module {

namespace {

using rvec6 = crystal_types::rvec6;

void set_error(std::string_view message) {
  err_atmd = true;
  err_atmd_mess = fortio::fixlen(message, err_atmd_mess_len);
}

bool list_holds(const atom_list_type& list, const char* routine) {
  if (list.natoms <= list.atom.size()) return true;
  set_error(std::string(" The atom list holds fewer atoms than its count in ") + routine);
  return false;
}

enum class tensor_kind { beta, u_ij, b_ij, other };

tensor_kind kind_of(const atom_type& at) {
  if (fortio::equal(at.utype, "beta")) return tensor_kind::beta;
  if (fortio::equal(at.utype, "u_ij")) return tensor_kind::u_ij;
  if (fortio::equal(at.utype, "b_ij")) return tensor_kind::b_ij;
  return tensor_kind::other;
}

bool anisotropic(const atom_type& at) { return fortio::equal(at.thtype, "aniso"); }

// The 30-character value(sigma) text.
std::string value_text(float value, float sigma) {
  std::string t(30, ' ');
  string_utilities::setnum_std(value, sigma, t);
  return t;
}

std::array<std::string, 6> value_texts(const rvec6& v, const rvec6& s) {
  std::array<std::string, 6> t;
  for (std::size_t k = 0; k < 6; ++k) t[k] = value_text(v[k], s[k]);
  return t;
}

// The value(sigma) text, with as many more decimals as the value needs to
// come back within tol: the uncertainty alone may leave too few (a beta of a
// long axis, 0.0002(12); an occupancy scaled by the site's share). The
// uncertainty is then given in units of the last decimal written.
std::string value_text_within(float value, float sigma, double tol) {
  std::string t = value_text(value, sigma);
  const std::string_view v = fortio::trim_view(t);
  const std::size_t dot = v.find('.');
  const std::size_t end = std::min(v.find('('), v.size());
  int d = dot == std::string_view::npos || dot > end ? 0 : static_cast<int>(end - dot - 1);
  auto off = [&](int k) {
    const double p = std::pow(10.0, k);
    return std::fabs(static_cast<double>(value) - std::round(static_cast<double>(value) * p) / p);
  };
  if (off(d) <= tol) return t;
  while (d < 12 && off(d) > tol) ++d;
  std::string out = fortio::trim(fortio::adjustl(fortio::edit("F60." + std::to_string(d), value)));
  const double sc = std::round(std::fabs(static_cast<double>(sigma)) * std::pow(10.0, d));
  if (std::fabs(sigma) >= 1.0e-7f && sc < 9.0e18)
    out += "(" + std::to_string(std::max(1LL, static_cast<long long>(sc))) + ")";
  if (out.empty() || out[0] != '-') out.insert(out.begin(), ' ');
  return out;
}

// How closely each component of a tensor must come back: 5e-6 A^2 of U
// (U_ij), 8 pi^2 times that (B_ij), 2 pi^2 a*_i a*_j times that (beta, the
// cell's shortest product; without a cell that of a 100 A axis).
double tensor_tolerance(tensor_kind kind, const crystal_types::crystal_cell_type* cell) {
  constexpr double tol_u = 5.0e-6;
  constexpr double two_pi2 = 2.0 * std::numbers::pi * std::numbers::pi;
  switch (kind) {
    case tensor_kind::b_ij: return 4.0 * two_pi2 * tol_u;
    case tensor_kind::beta: {
      double low = 1.0e-4;
      if (cell) {
        low = 1.0e30;
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t j = 0; j < 3; ++j)
            low = std::min(low, static_cast<double>(cell->rcell[i]) * static_cast<double>(cell->rcell[j]));
      }
      return two_pi2 * low * tol_u;
    }
    default: return tol_u;
  }
}

// Values in fields of 14 characters, each within its tolerance; a longer
// value takes the room it needs and a blank after it.
template <std::size_t N>
std::string fields(const std::array<float, N>& v, const std::array<float, N>& s,
                   const std::array<double, N>& tol) {
  std::string out;
  for (std::size_t k = 0; k < N; ++k) {
    const std::string t = fortio::trim(value_text_within(v[k], s[k], tol[k]));
    out += t.size() < 14 ? fortio::fixlen(t, 14) : t + ' ';
  }
  return out;
}

std::string tensor_fields(const rvec6& v, const rvec6& s, double tol) {
  return fields<6>(v, s, {tol, tol, tol, tol, tol, tol});
}

// Principal axes of the ellipsoid of the beta tensor: U* = beta / (2 pi^2),
// U_cart = C U* C^t, its eigenvalues and eigenvectors and the amplitudes.
void write_principal_axes(int lun, const rvec6& beta, const crystal_types::crystal_cell_type& cell) {
  constexpr double pi = std::numbers::pi;
  const auto star = [&](std::size_t k) {
    return static_cast<float>(static_cast<double>(beta[k]) * 0.5 * (1.0 / pi) * (1.0 / pi));
  };
  const math_3d::rmat3 us{{{star(0), star(3), star(4)}, {star(3), star(1), star(5)}, {star(4), star(5), star(2)}}};
  const auto& c = cell.Cr_Orth_cel;
  math_3d::rmat3 cu{}, uc{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) cu[i][j] = c[i][0] * us[0][j] + c[i][1] * us[1][j] + c[i][2] * us[2][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) uc[i][j] = cu[i][0] * c[j][0] + cu[i][1] * c[j][1] + cu[i][2] * c[j][2];
  math_3d::rvec3 lambda{};
  math_3d::rmat3 vectors{};
  math_3d::matrix_diageigen(uc, lambda, vectors);
  fortio::write(lun, "(a)",
                "               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S (Angstroms)");
  for (int i = 0; i < 3; ++i) {
    const std::array<float, 3> e{vectors[0][i], vectors[1][i], vectors[2][i]};
    if (lambda[i] < 0.0f)
      fortio::write(lun, "(t16,f10.5,a,3(1x,f10.5),a)", lambda[i], "          --- ", e,
                    "   -> Matrix U non-positive definite!");
    else
      fortio::write(lun, "(t16,f10.5,a,3(1x,f10.5),a,f14.5)", lambda[i], "          ---(", e, ")",
                    std::sqrt(lambda[i]));
  }
  const float ueq = (lambda[0] + lambda[1] + lambda[2]) * 0.33333334f;
  fortio::write(lun, "(a,f8.4)", "               Isotropic temperature factor Uequiv(A**2): ", ueq);
  const float beq = static_cast<float>(static_cast<double>(ueq) * 8.0 * pi * pi);
  fortio::write(lun, "(a,f8.4,/)", "               Isotropic temperature factor Bequiv(A**2): ", beq);
}

// True when the group's Hermann-Mauguin symbol builds the group's own
// operators (modulo lattice translations): a table setting. The symmetry
// module's error pair is kept.
bool symbol_gives_group(const crystallographic_symmetry::spacegroup_type& spg) {
  namespace cs = crystallographic_symmetry;
  if (spg.number <= 0 || fortio::len_trim(spg.hm_symbol) == 0) return false;
  const bool err = cs::err_symm;
  const std::string mess = cs::err_symm_mess;
  cs::spacegroup_type g;
  cs::set_spacegroup(fortio::trim(spg.hm_symbol), g);
  const bool built = !cs::err_symm;
  cs::err_symm = err;
  cs::err_symm_mess = mess;
  if (!built || g.multiplicity != spg.multiplicity) return false;
  const int m = std::clamp(spg.multiplicity, 0, cs::max_operators);
  for (int i = 0; i < m; ++i) {
    const cs::symop_type& a = spg.operators[static_cast<std::size_t>(i)];
    bool found = false;
    for (int j = 0; j < m && !found; ++j) {
      const cs::symop_type& b = g.operators[static_cast<std::size_t>(j)];
      if (a.rot != b.rot) continue;
      found = true;
      for (std::size_t c = 0; c < 3; ++c) {
        const float d = a.tr[c] - b.tr[c];
        if (std::fabs(d - std::round(d)) > 1.0e-4f) found = false;
      }
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace

// ----------------------------------------------------------------- listing

void write_atom_list(const atom_list_type& list, std::optional<int> level, std::optional<int> lun,
                     std::nullptr_t, const crystal_types::crystal_cell_type* cell) {
  if (!list_holds(list, "WRITE_ATOM_LIST")) return;
  const int lv = level.value_or(0);
  const int u = lun.value_or(fortio::unit_stdout);
  const int n = std::max(list.natoms, 0);
  fortio::write(u, "(/,a)", "        Atoms information:");
  fortio::write(u, "(a,/)", "        ------------------");
  if (lv == 0) {
    fortio::write(u, "(t5,a)", "Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
    fortio::write(u, "(t5,a)", std::string(75, '='));
  } else if (lv == 1) {
    fortio::write(u, "(t5,a)",
                  "Atom      Chem        x/a       y/b       z/c       Biso      Occ     Moment    Charge   Active   Mult");
    fortio::write(u, "(t5,a)", std::string(102, '='));
  }
  bool any_aniso = false;
  for (int i = 1; i <= n; ++i) {
    const atom_type& at = list.atom(i);
    const std::string lab = fortio::fixlen(at.lab, 10), chem = fortio::fixlen(at.chem_symb, 2);
    if (lv == 0) {
      fortio::write(u, "(t5,a,t16,a,t21,5f10.4,i9)", lab, chem, at.x, at.biso, at.occ, at.mult);
    } else if (lv == 1) {
      fortio::write(u, "(t5,a,t16,a,t21,7f10.4,t96,a,t97,i9)", lab, chem, at.x, at.biso, at.occ, at.moment,
                    at.charge, at.active ? " " : "-", at.mult);
    }
    any_aniso = any_aniso || anisotropic(at);
  }
  if (!any_aniso) return;
  fortio::write(u, "(/,/,t5,a)",
                "Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23");
  fortio::write(u, "(t5,a)", std::string(85, '='));
  for (int i = 1; i <= n; ++i) {
    const atom_type& at = list.atom(i);
    if (!anisotropic(at)) continue;
    const tensor_kind kind = kind_of(at);
    if (kind == tensor_kind::other) continue;
    fortio::write(u, "(t5,a,t16,a,6f12.6)", fortio::fixlen(at.lab, 10), fortio::fixlen(at.utype, 4), at.u);
    rvec6 beta = at.u;
    switch (kind) {
      case tensor_kind::beta:
        if (cell) {
          fortio::write(u, "(t16,a,6f12.6)", "U_ij", crystal_types::convert_betas_u(at.u, *cell));
          fortio::write(u, "(t16,a,6f12.6)", "B_ij", crystal_types::convert_betas_b(at.u, *cell));
        }
        break;
      case tensor_kind::u_ij:
        fortio::write(u, "(t16,a,6f12.6)", "B_ij", crystal_types::convert_u_b(at.u));
        if (cell) {
          beta = crystal_types::convert_u_betas(at.u, *cell);
          fortio::write(u, "(t16,a,6f12.6)", "Beta", beta);
        }
        break;
      default:  // b_ij
        fortio::write(u, "(t16,a,6f12.6)", "U_ij", crystal_types::convert_b_u(at.u));
        if (cell) {
          beta = crystal_types::convert_b_betas(at.u, *cell);
          fortio::write(u, "(t16,a,6f12.6)", "Beta", beta);
        }
        break;
    }
    if (cell) write_principal_axes(u, beta, *cell);
  }
}

// ---------------------------------------------------------- structure file

void write_tsf(int lun, const crystal_types::crystal_cell_type& cell,
               const crystallographic_symmetry::spacegroup_type& spg, const atom_list_type& list) {
  if (!list_holds(list, "WRITE_TSF")) return;
  fortio::write(lun, "(a)", "!  Automatically generated TSF file (Write_TSF)");
  fortio::write(lun, "(a)", "!  ");
  std::array<std::string, 6> texts;
  for (std::size_t k = 0; k < 3; ++k) {
    texts[k] = value_text(cell.cell[k], cell.cell_std[k]);
    texts[k + 3] = value_text(cell.ang[k], cell.ang_std[k]);
  }
  fortio::write(lun, "(a,6a12)", "Cell ", texts);
  // The symbol when it gives this group back; otherwise (a group of no
  // table setting) every operator, which the reader builds the group from.
  if (symbol_gives_group(spg)) {
    fortio::write(lun, "(a,a)", "Spgr  ", fortio::fixlen(spg.hm_symbol, 20));
  } else {
    const int m = std::clamp(spg.multiplicity, 0, crystallographic_symmetry::max_operators);
    for (int k = 0; k < m; ++k)
      fortio::write(lun, "(a,a)", "Symm  ", fortio::trim(spg.operator_texts[static_cast<std::size_t>(k)]));
  }
  write_atoms_tsf(list, lun, &cell);
}

void write_atoms_tsf(const atom_list_type& list, std::optional<int> lun,
                     const crystal_types::crystal_cell_type* cell) {
  if (!list_holds(list, "WRITE_ATOMS_TSF")) return;
  const int u = lun.value_or(fortio::unit_stdout);
  const int n = std::max(list.natoms, 0);
  fortio::write(u, "(a)",
                "!     Atom   Type       x/a           y/b           z/c           Biso          Occ");
  for (int i = 1; i <= n; ++i) {
    const atom_type& at = list.atom(i);
    // Every value as close as it reads back (coordinates and occupancy
    // within 5e-6, Biso within 4e-4 A^2, 5e-6 A^2 of U), whatever its
    // uncertainty.
    const std::string texts = fields<5>({at.x[0], at.x[1], at.x[2], at.biso, at.occ},
                                        {at.x_std[0], at.x_std[1], at.x_std[2], at.biso_std, at.occ_std},
                                        {5.0e-6, 5.0e-6, 5.0e-6, 4.0e-4, 5.0e-6});
    // The label in 7 columns. A longer one is written whole (cutting it would
    // make labels such as O1_site1 and O1_site2 one atom), and a label that
    // fills its columns gets a blank after it, so that the label and the
    // symbol read back as two words.
    std::string lab = fortio::trim(at.lab);
    if (lab.size() < 7) lab = fortio::fixlen(lab, 7);
    else lab += ' ';
    fortio::write(u, "(a,a,a,5x,a)", "Atom   ", lab, fortio::fixlen(at.chem_symb, 2), texts);
    if (!anisotropic(at)) continue;
    const double tol = tensor_tolerance(kind_of(at), cell);
    switch (kind_of(at)) {
      case tensor_kind::beta:
        fortio::write(u, "(a,1x,a)", "Beta  ", tensor_fields(at.u, at.u_std, tol));
        if (cell)
          fortio::write(u, "(a,6a14)", "!U_ij  ",
                        value_texts(crystal_types::convert_betas_u(at.u, *cell),
                                    crystal_types::convert_betas_u(at.u_std, *cell)));
        break;
      case tensor_kind::u_ij:
        fortio::write(u, "(a,a)", "U_ij  ", tensor_fields(at.u, at.u_std, tol));
        if (cell)
          fortio::write(u, "(a,6a14)", "!Beta  ",
                        value_texts(crystal_types::convert_u_betas(at.u, *cell),
                                    crystal_types::convert_u_betas(at.u_std, *cell)));
        break;
      case tensor_kind::b_ij:
        // B_ij are written as read back by the keyword-file reader ("B_IJ").
        fortio::write(u, "(a,a)", "B_ij  ", tensor_fields(at.u, at.u_std, tol));
        if (cell)
          fortio::write(u, "(a,6a14)", "!Beta  ",
                        value_texts(crystal_types::convert_b_betas(at.u, *cell),
                                    crystal_types::convert_b_betas(at.u_std, *cell)));
        break;
      case tensor_kind::other:
        break;
    }
  }
}

}  // namespace atom_module
