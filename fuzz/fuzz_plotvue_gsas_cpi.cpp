// libFuzzer target of the plotting program's readers of GSAS banks (format 11) and CPI scans (12):
// any bytes read into patterns within their capacities or are refused, never a crash, hang
// or write out of bounds.
#include <cstddef>
#include <cstdint>

#include "fuzz_plotvue_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_plotvue::read_family("fuzz_plotvue_gsas_cpi", {11, 12}, {".gsa", ".cpi"}, data, size);
}
