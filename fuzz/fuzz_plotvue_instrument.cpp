// libFuzzer target of the plotting program's readers of the instrument layouts (formats 2 to 8, 10 and 14):
// any bytes read into patterns within their capacities or are refused, never a crash, hang
// or write out of bounds.
#include <cstddef>
#include <cstdint>

#include "fuzz_plotvue_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_plotvue::read_family("fuzz_plotvue_instrument", {2, 3, 4, 5, 6, 7, 8, 10, 14}, {".dat"}, data, size);
}
