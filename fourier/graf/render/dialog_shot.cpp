// Shows gmapsyn's input-data dialog as the main window's client area, filled with the
// silicon job of the file named on the command line and open on its Atoms tab, until the
// kit's screenshot (WINTERACTER_SCREENSHOT) ends the run.
//   gmapsyn_dialog_shot si.inp
#include <fstream>
#include <string>

#include "gmapsyn_fourier.h"
#include "gmapsyn_initialize.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_resources.h"
#include "winteracter.h"

int main(int argc, char** argv) {
  namespace res = gmapsyn_resources;
  namespace gf = gmapsyn_fourier;
  if (argc < 2) return 2;
  gmapsyn_initialize::init_var_prog();
  gmapsyn_initialize::init_graf();
  std::ifstream in(argv[1]);
  gf::lee_datos(in);
  gmapsyn_parametros::gmapsyn_state.codefile = "si";
  winteracter::load_dialog(res::input_dialog());
  for (auto tab : {gf::dialogtab_datafile, gf::dialogtab_cellparam, gf::dialogtab_spacegroup,
                   gf::dialogtab_fourierfft, gf::dialogtab_atoms, gf::dialogtab_reflections,
                   gf::dialogtab_searchpeaks, gf::dialogtab_listinfo})
    tab("write");
  winteracter::select_dialog(res::dlg_input);
  winteracter::put_string(res::fld_title, gmapsyn_parametros::fourier_input.title);
  winteracter::set_tab(res::fld_tabs, res::tab_atoms);
  winteracter::show_dialog_in_main(res::dlg_input);
  for (int type = 0; type != winteracter::msg_close_request;) {
    winteracter::message_record m;
    winteracter::get_message(type, m);
  }
  return 1;  // closed before the picture
}
