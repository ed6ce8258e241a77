// pvu_supercell - the supercell search program's input file (.SAT): the values kept for
// the life of the program between the three dialogs of command 4095, and the text of the
// file built from them and the selected positions.  The dialogs and the writer are
// save_as_supercell_file (plotvue_services.h), dialog_box_supercell, dialog_box_kvt_0,
// dialog_box_kvt_1, create_sat_file (app/pvu_supercell_box.cpp).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pvu_calc.h"  // supercell_module's cell, shared with the cell-volume tool

namespace supercell_module {

// The search values besides the cell (a, b, c, alpha, beta, gamma of pvu_calc.h).
struct sat_values {
  std::string sat_title;   // at most 80 characters
  int nobs = 0;            // positions written
  float tol = 0;
  int nsol = 0;
  int idat = 0;            // 1: 2-theta in degrees, 2: 1/d in A-1
  int ind = 0;             // 1 triclinic, 2 monoclinic, 3 orthorhombic
  int kvt = 0;             // 0 commensurate, 1 incommensurate
  float sat_wavelength = 0;
  // Commensurate search.
  int i_amax = 0, i_bmax = 0, i_cmax = 0, ntrials = 0, csystem = 0;
  std::array<float, 6> delta_cell{};
  // Incommensurate search.
  int ilat = 0, n_harmonic = 0, iaxe = 0;
  int ixy = 0, iz0 = 0, iyz = 0, ix0 = 0, ixz = 0, iy0 = 0, icond = 0;
  std::array<float, 6> k_range{0, 1, 0, 1, 0, 1};  // Kx min, Kx max, Ky min, Ky max, Kz min, Kz max
  std::array<int, 3> n_div{};
  float r_admis = 0;
};
extern sat_values sat;
// The save dialog's file buffer (the name chosen at the previous call).
extern std::string sat_file_name;

inline constexpr std::size_t title_length = 80;

// The cell as the file writes it: a, b, c, alpha, beta, gamma.
std::array<float, 6> cell();

// The whole text of the file: header, cell, positions (as many as given), then the lines
// of the search kvt asks for.
std::string sat_text(const sat_values& v, const std::array<float, 6>& cell, const std::vector<float>& positions);

// The field check of the cell and wavelength fields: 0 accepted, 1 blank, unreadable, or
// below 0.0001.
void verif_edit_box(std::string_view text, int& error_flag);

}  // namespace supercell_module
