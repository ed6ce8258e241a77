// The console program's host: lines to standard output, answers from standard
// input. Linked as an object into every console build (the program, its
// tests, benchmarks and fuzz targets), it installs itself before main.
#include "fortio_host.h"
#include "four_host.h"

namespace {

fortio::console_terminal<four_host::host> console;
[[maybe_unused]] const bool installed = (four_host::set_host(&console), true);

}  // namespace
