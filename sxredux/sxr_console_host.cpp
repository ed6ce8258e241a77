// The console program's host: lines to standard output, answers from standard
// input. Linked as an object into every console build (the program, its
// tests, benchmarks and fuzz targets), it installs itself before main.
#include <span>

#include "fortio.h"
#include "fortio_host.h"
#include "sxr_host.h"

namespace {

class console_host final : public fortio::console_terminal<sxredux::host> {
 public:
  bool numbers(std::span<float> values) override { return fortio::read_list(fortio::unit_stdin, values).ok(); }
};

console_host console;
[[maybe_unused]] const bool installed = (sxredux::set_host(&console), true);

}  // namespace
