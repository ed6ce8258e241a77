// TEMPORARY stand-in for pn_cyc, until sequential mode is built.
#include "pravon_inout.h"
#include "pravon_standins.h"

void pn_cyc(std::string_view) {
  pravon_inout::mess_cons(" Sequential mode (cyc) is not available yet in this build of Pravon");
}
