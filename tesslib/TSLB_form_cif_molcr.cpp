// io_formats: the molecules of a keyword structure file (MOLE and MOLEX
// blocks) and the XYZ_FRAME lines that place them by three points.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "TSLB_form_cif.h"
#include "TSLB_geom_calc.h"
#include "TSLB_molecules.h"
#include "TSLB_string_util.h"
#include "fortio.h"

namespace io_formats {

namespace {

// Line k (1-based), left-adjusted and upper-cased, its first n characters.
std::string key_of(std::span<const std::string> lines, int k, std::size_t n) {
  return string_utilities::u_case(
      fortio::fixlen(fortio::adjustl(lines[static_cast<std::size_t>(k - 1)]), n));
}

// A line that starts a molecule block. Only lines that begin with "MOLE" are
// counted: the block reader takes nothing else as a header, so a title or a
// command holding the word elsewhere neither adds an empty molecule nor
// makes the reading fail.
bool is_molecule_line(std::span<const std::string> lines, int k) {
  return key_of(lines, k, 4) == "MOLE";
}

// The nine reals of an XYZ_FRAME line (columns 10 on, free format): x1, x2, xo.
bool read_frame(const std::string& line, std::array<float, 9>& v) {
  const std::string rest = line.size() > 9 ? line.substr(9) : std::string();
  const fortio::io_status st = fortio::read_list_str(rest, std::span<float>(v));
  return st.ok();
}

void place_by_frame(molecular_crystals::molecule_type& mol, const std::array<float, 9>& v,
                    const crystal_types::crystal_cell_type& cell) {
  const crystal_types::rvec3 x1{v[0], v[1], v[2]}, x2{v[3], v[4], v[5]}, xo{v[6], v[7], v[8]};
  float phi = 0, theta = 0, chi = 0;
  geom_calculations::get_euler_from_fract(x1, x2, xo, cell.Cr_Orth_cel, phi, theta, chi, nullptr, "D");
  // The service gives the polar angles of the frame. A molecule that keeps
  // Euler angles stores their equivalent, so that Orientation and
  // Euler_Matrix both describe the frame of the three points.
  if (mol.Rotation_Kind == 'E') {
    phi -= 90.0f;
    chi += 90.0f;
  }
  mol.Orientation = {phi, theta, chi};
  mol.Centre = xo;
  molecular_crystals::set_euler_matrix(mol.Rotation_Kind, phi, theta, chi, mol.Euler_Matrix);
  mol.Euler_Set = true;
}

}  // namespace

void readn_set_xtal_tsf_molec(std::span<const std::string> lines, int nlines,
                              molecular_crystals::molecular_crystal_type& crystal) {
  const std::span<const std::string> file =
      lines.first(std::min<std::size_t>(static_cast<std::size_t>(std::max(nlines, 0)), lines.size()));
  const int n_lines = static_cast<int>(file.size());

  int count = 0;
  for (int k = 1; k <= n_lines; ++k)
    if (is_molecule_line(file, k)) ++count;
  if (count == 0) return;

  crystal.Mol.deallocate();
  crystal.Mol.allocate(count);
  crystal.N_Mol = count;

  int n = 1;
  int read = 0;
  for (int i = 1; i <= count; ++i) {
    int k = std::max(n, 1);
    while (k <= n_lines && !is_molecule_line(file, k)) ++k;
    if (k > n_lines) break;  // no block left

    molecular_crystals::read_molecule_in_var(file, n, n_lines, crystal.Mol(i));
    err_form = molecular_crystals::err_molec;
    err_form_mess = fortio::fixlen(molecular_crystals::err_molec_mess, 150);
    if (err_form) {
      crystal.N_Mol = i - 1;
      return;
    }
    read = i;

    for (; n >= 1 && n <= n_lines; ++n) {
      const std::string key = key_of(file, n, 9);
      if (key == "XYZ_FRAME") {
        std::array<float, 9> v{};
        if (read_frame(fortio::adjustl(file[static_cast<std::size_t>(n - 1)]), v))
          place_by_frame(crystal.Mol(i), v, crystal.Cell);
        ++n;
        break;
      }
      if (key.compare(0, 4, "MOLE") == 0) break;
    }
  }
  // Entries without a block (headers swallowed by a previous block) are not kept.
  crystal.N_Mol = read;
  if (read < count) crystal.Mol.resize(read);
}

}  // namespace io_formats
