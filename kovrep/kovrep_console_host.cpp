// The console program's host: lines to standard output, answers from standard
// input. Linked as an object into every console build (the program, its
// tests, benchmarks and fuzz targets), it installs itself before main.
#include "fortio_host.h"
#include "kovrep_host.h"

namespace {

fortio::console_terminal<kovrep::host> console;
[[maybe_unused]] const bool installed = (kovrep::set_host(&console), true);

}  // namespace
