// Linked as an object into every console build (the program, its tests,
// benchmarks and fuzz targets): installs the console host when the program
// starts, before main.
#include "pravon_inout_cons.h"

namespace {

[[maybe_unused]] const bool installed = (pravon_inout::set_host(&pravon_inout::the_console_host()), true);

}  // namespace
