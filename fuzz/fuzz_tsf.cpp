// Keyword structure files come from users: the input bytes are split into
// lines and read by every keyword-file reader, molecule blocks included. The first byte picks the phase
// and whether the lines are padded to the loader's 132 characters.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_geom_calc.h"
#include "TSLB_molecules.h"
#include "TSLB_symmetry.h"
#include "fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned control = data[0];
  const std::vector<std::string> lines = fuzz_input::lines_of(
      std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), (control & 1) != 0, true);
  const int n = static_cast<int>(lines.size());
  const int phase = static_cast<int>((control >> 1) % 24) - 1;  // -1 .. 22

  crystal_types::crystal_cell_type cell;
  crystallographic_symmetry::spacegroup_type group;
  atom_module::atom_list_type atoms;
  io_formats::job_info_type job;
  io_formats::readn_set_xtal_tsf(lines, n + static_cast<int>(control >> 7), cell, group, atoms,
                                 &phase, &job);

  // The molecule blocks of the same lines, placed in the cell just read.
  molecular_crystals::molecular_crystal_type crystal;
  crystal.Cell = cell;
  io_formats::readn_set_xtal_tsf_molec(lines, n, crystal);

  geom_calculations::point_list_type points;
  int ier = 0;
  geom_calculations::allocate_point_list(1 + static_cast<int>((control >> 3) % 8), points, ier);
  io_formats::read_file_pointlist(lines, 1, n, points);
  crystal_types::rmat3 m{};
  crystal_types::rvec3 o{};
  io_formats::read_file_transf(lines, 1, n, m, o);
  float a = 0, b = 0, c = 0;
  io_formats::read_file_lambda(lines, 1, n, a, b, c);
  io_formats::read_file_rngsintl(lines, 1, n, a, b);
  std::array<float, 6> cell6{};
  io_formats::read_file_cellc(lines, 0, n + 3, cell6);
  std::string spg(8, ' ');
  io_formats::read_file_spg(lines, 1, n, spg, true);
  for (std::size_t k = 0; k < lines.size() && k < 64; ++k) {
    std::string line = lines[k];
    io_formats::read_cell(line, cell6);
  }
  return 0;
}
