// libFuzzer target of gmapsyn's .inp reader: every input is read into the
// editor's values and written back; a bad file ends in the error flag, never
// a crash, a hang or a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "gmapsyn_fourier.h"
#include "gmapsyn_initialize.h"
#include "gmapsyn_parametros.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gmapsyn_parametros;
  gmapsyn_initialize::init_var_prog();
  fourier_input.atoms = {};
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  gmapsyn_fourier::lee_datos(in);
  std::ostringstream out;
  gmapsyn_fourier::write_input(out);
  std::istringstream again(out.str());
  gmapsyn_fourier::lee_datos(again);
  return 0;
}
