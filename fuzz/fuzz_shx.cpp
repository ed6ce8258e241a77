// SHELX instruction files come from anywhere: every input, cut into lines as
// the structure-file entry cuts them, goes through the SHELX structure reader
// and the record readers.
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

  crystal_types::crystal_cell_type cell;
  crystallographic_symmetry::spacegroup_type group;
  atom_module::atom_list_type atoms;
  io_formats::init_err_form();
  io_formats::readn_set_xtal_shx(lines, n, cell, group, atoms);

  int first = 1;
  std::array<float, 6> v{}, s{};
  float lambda = 0.0f;
  int z = 0, latt = 0;
  io_formats::read_shx_cell(lines, first, n, v, &s, &lambda, &z);
  io_formats::read_shx_latt(lines, first, n, latt);
  std::vector<std::string> ops(4, std::string(20, ' '));
  int n_ops = 0;
  io_formats::read_shx_symm(lines, first, n, n_ops, ops);
  int n_types = 0, n_fvar = 0;
  std::vector<std::string> types;
  std::vector<float> counts, fvar;
  first = 1;
  io_formats::read_shx_cont(lines, first, n, n_types, types, &counts);
  io_formats::read_shx_fvar(lines, first, n, n_fvar, fvar);
  std::string title;
  io_formats::read_shx_titl(lines, first, n, title);
  // The atom reader with more free variables claimed than given.
  first = 1;
  io_formats::read_shx_atom(lines, first, n, n_fvar + 3, fvar, types, cell, atoms);
  return 0;
}
