// libFuzzer target of gmapsyn's map readers: every input is read as a binary
// map file (head, density, peaks, then the extended grid of a shifted
// window), and as an ASCII map converted into a binary map and loaded. A bad
// file ends in the error flag with its message, never a crash, a hang, a read
// out of bounds or storage the file cannot fill.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz_scratch.h"
#include "gmapsyn_operations.h"
#include "gmapsyn_parametros.h"
#include "winteracter_headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gmapsyn_parametros;
  namespace go = gmapsyn_operations;
  winteracter::headless::reset();
  gmapsyn_state = {};
  fourier_input = {};
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  std::istringstream in(bytes);
  go::read_filebin_head(in);
  if (!gmapsyn_state.error_flag) go::memory_maps();
  if (!gmapsyn_state.error_flag) go::read_filebin_rho(in);
  if (!gmapsyn_state.error_flag) go::read_filebin_atm_pks(in);
  if (!gmapsyn_state.error_flag) {
    map_data.map_limits = {-0.3f, 0.7f, 1.2f, 2.2f, -2.5f, -1.5f};
    map_data.map_steps = {0.1f, 0.1f, 0.1f};
    go::proc_carga();
  }

  static const std::filesystem::path dir = fuzz_scratch::folder("fuzz_gmapsyn_map");
  const std::string asc = (dir / "map.asc").string();
  std::ofstream(asc, std::ios::binary) << bytes;
  gmapsyn_state = {};
  gmapsyn_state.file_kind = 2;
  gmapsyn_state.ascii_file = asc;
  go::prep_plotting();
  return 0;
}
