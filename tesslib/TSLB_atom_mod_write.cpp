// atom_module: the listing of an atom list (atoms, anisotropic tensors in
// their three forms, principal axes of the displacement ellipsoids) and the
// writer of the keyword structure file.
#include <cmath>
#include <numbers>

#include "TSLB_atom_mod.h"
#include "TSLB_math_3D.h"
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
  fortio::write(lun, "(a,a)", "Spgr  ", fortio::fixlen(spg.hm_symbol, 20));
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
    const std::array<std::string, 5> texts{value_text(at.x[0], at.x_std[0]), value_text(at.x[1], at.x_std[1]),
                                           value_text(at.x[2], at.x_std[2]), value_text(at.biso, at.biso_std),
                                           value_text(at.occ, at.occ_std)};
    // The label in 7 columns. A longer one is written whole (cutting it would
    // make labels such as O1_site1 and O1_site2 one atom), and a label that
    // fills its columns gets a blank after it, so that the label and the
    // symbol read back as two words.
    std::string lab = fortio::trim(at.lab);
    if (lab.size() < 7) lab = fortio::fixlen(lab, 7);
    else lab += ' ';
    fortio::write(u, "(a,a,a,5x,5a14)", "Atom   ", lab, fortio::fixlen(at.chem_symb, 2), texts);
    if (!anisotropic(at)) continue;
    switch (kind_of(at)) {
      case tensor_kind::beta:
        fortio::write(u, "(a,1x,6a14)", "Beta  ", value_texts(at.u, at.u_std));
        if (cell)
          fortio::write(u, "(a,6a14)", "!U_ij  ",
                        value_texts(crystal_types::convert_betas_u(at.u, *cell),
                                    crystal_types::convert_betas_u(at.u_std, *cell)));
        break;
      case tensor_kind::u_ij:
        fortio::write(u, "(a,6a14)", "U_ij  ", value_texts(at.u, at.u_std));
        if (cell)
          fortio::write(u, "(a,6a14)", "!Beta  ",
                        value_texts(crystal_types::convert_u_betas(at.u, *cell),
                                    crystal_types::convert_u_betas(at.u_std, *cell)));
        break;
      case tensor_kind::b_ij:
        // B_ij are written as read back by the keyword-file reader ("B_IJ").
        fortio::write(u, "(a,6a14)", "B_ij  ", value_texts(at.u, at.u_std));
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
