// The File-menu road to a reflections file: the open dialog, then the reader of the
// readers' library, the redraw and the menus.
#include <array>

#include "macros.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_cont.h"
#include "pvu_file.h"
#include "realwin.h"

using plotvue_params::pv;

void open_reflections_file() {
  std::string file;
  const std::array<realwin::file_filter, 1> filters = {{{"Reflection file", "*.txt"}}};
  if (realwin::get_open_file_name(file, "Select a data file:", pv.data_directory, filters,
                                  realwin::ofn_file_must_exist) == 0)
    return;
  macros::get_name_directory(file, pv.fichier_reduit, pv.data_directory);
  pv.file_name = file;
  pvu_file::read_reflections_file();
  if (!pv.Lecture_ok) return;
  dessin();
  modification_menus();
}
