// libFuzzer target of the plotting program's readers of the laboratory and multi-detector files (formats 51 to 55):
// any bytes read into patterns within their capacities or are refused, never a crash, hang
// or write out of bounds.
#include <cstddef>
#include <cstdint>

#include "fuzz_plotvue_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_plotvue::read_family("fuzz_plotvue_lab", {51, 52, 53, 54, 55}, {".dat"}, data, size);
}
