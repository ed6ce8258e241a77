// Linked as an object into every windowed build (the program and its tests):
// installs the windowed host when the program starts, before main.
#include "pravon_inout_win.h"

namespace {

[[maybe_unused]] const bool installed = (pravon_inout::set_host(&pravon_inout::the_windowed_host()), true);

}  // namespace
