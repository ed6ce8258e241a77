// libFuzzer target of the plotting program's readers of the laboratory X-ray files of
// format 13 by their extension (UDF, JCAMP-DX, CSV, XRDML, older scan files without one):
// any bytes read into patterns within their capacities or are refused, never a crash, hang
// or write out of bounds.
#include <cstddef>
#include <cstdint>

#include "fuzz_plotvue_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_plotvue::read_family("fuzz_plotvue_vendor", {13}, {".udf", ".jcp", ".csv", ".xrdml", ""}, data, size);
}
