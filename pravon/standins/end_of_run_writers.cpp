// TEMPORARY stand-ins for the end-of-run writers of other issues that exput
// calls (see pravon_standins.h for whose each is); each does nothing until
// the real writer lands.
#include "end_of_run.h"

void reflection_lists(int) {}
void summarize(int, int, int, std::array<float, 17>&, std::array<float, 17>&, std::array<float, 17>&,
               std::array<float, 17>&) {}
void viewdis(int) {}
void valenzo(int) {}
void shelxf(int) {}
void fourier_template(int) {}
int atomcor(int, int) { return 0; }
void anomalous_difference_pattern(int, int, int, int) {}
void anomalous_difference_simulated_pat(int, int, int) {}
void pravon_to_cif::write_cif_template(std::string_view, int, int, int) {}
void pravon_to_cif::write_cif_powder_profile(std::string_view, int, int) {}
