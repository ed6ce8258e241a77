// Format lines come from data files: the first input line is taken as a
// format, the rest as records to read with it and values to write with it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fortio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto nl = in.find('\n');
  const std::string fmt(in.substr(0, nl));
  const std::string rest(nl == std::string_view::npos ? std::string_view{} : in.substr(nl + 1));

  int i = 0, j = 0;
  float x = 0, y = 0;
  double d = 0;
  std::string a(8, ' ');
  bool l = false;
  (void)fortio::read_str(rest, fmt, i, x, a, d, j, y, l);

  // Writing follows the format's repeat counts, as Fortran does: a count of
  // 10^8 records is a legal request for a very large output, not a fault, so
  // writes are tried only with counts of at most four digits.
  bool small_counts = true;
  // Blanks and tabs inside a number do not end it.
  for (std::size_t k = 0, run = 0; k < fmt.size(); ++k) {
    if (fmt[k] == ' ' || fmt[k] == '\t') continue;
    run = (fmt[k] >= '0' && fmt[k] <= '9') ? run + 1 : 0;
    if (run > 4) small_counts = false;
  }
  if (small_counts) {
    std::vector<float> v(5, 0.5f);
    (void)fortio::write_str(fmt, i, x, a, d, v, j, y, l, -12345, 1.0e30, "text");
  }

  // The same bytes as list-directed input.
  std::vector<double> w(6);
  (void)fortio::read_list_str(in, i, w, a, l);
  return 0;
}
