#include "gmapsyn_initialize.h"

#include "gmapsyn_parametros.h"
#include "winteracter.h"

namespace gmapsyn_initialize {

using namespace gmapsyn_parametros;

void init_var_prog() {
  auto& s = gmapsyn_state;
  auto& f = fourier_input;
  for (std::string* t : {&s.work_folder, &s.codefile, &s.input_file, &f.atom_file, &f.reflection_file,
                         &s.output_file, &s.binary_file, &s.wmf_file, &s.ps_file, &s.ascii_file,
                         &s.dir_file_folder, &s.settings_folder})
    t->clear();
  s.os_name = winteracter::os_code() == winteracter::os_windows ? "WIND" : "UNIX";
  s.dir_separator = winteracter::separator();
  s.error_flag = s.settings_changed = s.cancelled = s.input_changed = s.fourier_done = false;
  s.map_written = false;
  s.file_kind = 0;
  cell_atoms_ready = false;
  f.title = default_title;
  f.n_peaks = 0;
  f.grid = {0, 0, 0};
  f.f000 = 0.0f;
  f.scale = 1.0f;
  f.list_option = 0;
  f.columns.fill(0);
  f.d_min = f.d_max = 0.0f;
}

}  // namespace gmapsyn_initialize
