// TEMPORARY stand-ins for the end-of-run writers of other issues that exput
// calls (see end_of_run.h for what each will be); each does nothing until
// the real writer lands.
#include "end_of_run.h"

void valenzo(int) {}
int atomcor(int, int) { return 0; }
void pravon_to_cif::write_cif_template(std::string_view, int, int, int) {}
void pravon_to_cif::write_cif_powder_profile(std::string_view, int, int) {}
