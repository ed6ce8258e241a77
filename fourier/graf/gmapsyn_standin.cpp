// Stand-ins of the map viewer: they say in the kit's transcript what they were
// asked to do. The loader runs fourier on an input file first and refuses a
// map that run did not write, as the viewer's loader does.
#include <string>

#include "gmapsyn_menus.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_viewer_entry.h"
#include "winteracter.h"

namespace gmapsyn_operations {

void prep_plotting(bool fourier_run) {
  auto& s = gmapsyn_parametros::gmapsyn_state;
  s.error_flag = false;
  if (s.file_kind == 0) {
    if (!fourier_run) menu_calc::menu_c_fourier();
    if (s.error_flag || !s.fourier_done || !s.map_written) {
      s.error_flag = true;
      return;
    }
  }
  const std::string& map = s.file_kind == 2 ? s.ascii_file : s.binary_file;
  winteracter::program_note("stand-in: load the map \"" + map + "\"");
}

}  // namespace gmapsyn_operations

namespace menu_plot {
void menu_plotting() { winteracter::program_note("stand-in: plot mode"); }
}  // namespace menu_plot
