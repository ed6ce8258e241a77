// Shows the isosurface of the map named on the command line (with the molecule of the
// job's ".enl" file when there is one) in gmapsyn's plot mode, until the kit's screenshot
// (WINTERACTER_SCREENSHOT) ends the run.
//   gmapsyn_iso_shot si.bin
#include <string>

#include "gmapsyn_initialize.h"
#include "gmapsyn_operations.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_plot.h"
#include "gmapsyn_viewer_entry.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  auto& s = gmapsyn_parametros::gmapsyn_state;
  gmapsyn_initialize::init_var_prog();
  gmapsyn_initialize::init_graf();
  const std::string map = argv[1];
  s.codefile = map.substr(0, map.find('.'));
  s.file_kind = 1;
  s.binary_file = map;
  gmapsyn_operations::prep_plotting();
  if (s.error_flag) return 1;
  menu_plot::plot_settings.plot_mode = 4;  // plot mode comes back in isosurface mode
  menu_plot::menu_plotting();
  return 1;  // closed before the picture
}
