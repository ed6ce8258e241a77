// CIF files come from anywhere: every input, cut into lines as the
// structure-file entry cuts them, goes through the CIF structure reader and
// the item readers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_symmetry.h"
#include "fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines =
      fuzz_input::lines_of(std::string_view(reinterpret_cast<const char*>(data), size), true);
  const int n = static_cast<int>(lines.size());
  // The phase: 1 to 3 mostly, now and then outside the blocks' range.
  const int phase = size > 0 ? static_cast<int>(data[0] % 24) - 1 : 1;

  crystal_types::crystal_cell_type cell;
  crystallographic_symmetry::spacegroup_type group;
  atom_module::atom_list_type atoms;
  io_formats::init_err_form();
  io_formats::readn_set_xtal_cif(lines, n, cell, group, atoms, &phase);

  int first = 1;
  std::string text;
  io_formats::read_cif_hm(lines, first, n, text);
  first = 1;
  io_formats::read_cif_hall(lines, first, n, text);
  first = 1;
  std::string title(40, ' ');
  io_formats::read_cif_title(lines, first, n, title);
  std::vector<std::string> ops(8, std::string(60, ' '));
  int n_ops = 0;
  first = 1;
  io_formats::read_cif_symm(lines, first, n, n_ops, ops);
  int n_types = 0;
  std::vector<std::string> types;
  std::vector<float> counts;
  first = 1;
  io_formats::read_cif_cont(lines, first, n, n_types, types, &counts);
  float lambda = 0.0f;
  int z = 0;
  first = 1;
  io_formats::read_cif_lambda(lines, first, n, lambda);
  io_formats::read_cif_z(lines, first, n, z);
  int n_atoms = 0;
  first = 2;
  io_formats::read_cif_atom(lines, first, n - 1, n_atoms, atoms);
  return 0;
}
