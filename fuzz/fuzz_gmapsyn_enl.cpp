// libFuzzer target of gmapsyn's molecule-file reader: every input is read as
// the ".enl" file of a map with five atoms in P -1; a file naming atoms,
// operators or neighbours that do not exist is refused with its message and
// the molecule stays as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_scratch.h"
#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"
#include "gmapsyn_operations.h"
#include "gmapsyn_parametros.h"
#include "winteracter_headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gmapsyn_parametros;
  static const std::filesystem::path dir = [] {
    const auto d = fuzz_scratch::folder("fuzz_gmapsyn_enl");
    crystal_types::set_crystal_cell({5, 6, 7}, {90, 100, 90}, fourier_input.cell);
    crystallographic_symmetry::set_spacegroup("P -1", map_data.space_group);
    atom_module::allocate_atom_list(5, fourier_input.atoms);
    for (int k = 1; k <= 5; ++k) fourier_input.atoms.atom(k).x = {0.1f * k, 0.05f * k, 0.3f};
    return d;
  }();
  winteracter::headless::reset();
  gmapsyn_state.codefile = (dir / "job").string();
  std::ofstream((dir / "job.enl").string(), std::ios::binary)
      << std::string(reinterpret_cast<const char*>(data), size);
  gmapsyn_operations::calculate_bonds();
  return 0;
}
