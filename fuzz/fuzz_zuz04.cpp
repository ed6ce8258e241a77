// libFuzzer target of the indexing program's input-file reader (.zuz04):
// every input, however malformed, must end in a reading failure or a list
// of lines, never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "dikhot_input.h"
#include "fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string file = (fuzz_scratch::folder("fuzz_zuz04") / "input.zuz04").string();
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  dikhot::zuz_input in;
  const dikhot::read_result r = dikhot::read_zuz04(file, in);
  if (r.failure == dikhot::read_failure::none && (in.n_read() > dikhot::max_input_lines || in.n > in.n_read()))
    __builtin_trap();
  return 0;
}
