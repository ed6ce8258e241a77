// The File and Edit menus of gmapsyn and the classification of a file name.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "TSLB_io_mess.h"
#include "gmapsyn_fourier.h"
#include "gmapsyn_initialize.h"
#include "gmapsyn_menus.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_resources.h"
#include "gmapsyn_text.h"
#include "gmapsyn_viewer_entry.h"
#include "winteracter.h"

namespace menu_file {

namespace wi = winteracter;
namespace res = gmapsyn_resources;
using namespace gmapsyn_parametros;
using gmapsyn_text::ltrim;
using gmapsyn_text::is_file;
using gmapsyn_text::trim;

namespace {

std::string lower(std::string t) {
  // The cast to unsigned char is required: std::tolower is undefined for negative values, which
  // accented letters give where char is signed.
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

void enable(std::initializer_list<int> ids, bool on) {
  for (int id : ids) wi::set_menu_enabled(id, on);
}

void show_file_name(const std::string& name) { wi::set_status_text(2, "File: " + trim(name)); }

// An Edit item: the dialog on its tab; the menus follow a confirmed edit.
void edit_on(int tab) {
  auto& s = gmapsyn_state;
  // Cleared first so that the test after the dialog sees this dialog's answer and not an older
  // cancel.
  s.cancelled = false;
  gmapsyn_fourier::gui_fourierdata(tab);
  if (s.cancelled || !s.input_changed) return;
  // Only the title item passes -1, and it leaves Plot as it is. After an edit on any other tab
  // Plot goes off, and menu_c_fourier turns it on again when a run writes a new map.
  if (tab != -1) wi::set_menu_enabled(res::cmd_plot, false);
  enable({res::cmd_fourier, res::cmd_save, res::cmd_printfile}, true);
}

}  // namespace

// Splits codefile into folder, file name and bare code, then sets file_kind from the extension.
// With separator "/", "maps/quartz.bin" gives work_folder "maps", codefile "quartz", binary_file
// "quartz.bin" and kind 1. Failure is reported to the user and left in error_flag.
void file_validation() {
  auto& s = gmapsyn_state;
  s.error_flag = false;
  std::string name = trim(s.codefile);
  // A name without a separator keeps the work_folder already set, and the file is then looked for
  // there.
  if (const auto p = name.rfind(s.dir_separator); p != std::string::npos) {
    s.work_folder = name.substr(0, p);
    name = name.substr(p + 1);
  }
  const auto dot = name.find('.');
  if (dot == std::string::npos) {
    s.input_file = name + ".inp";
    s.codefile = name;
  } else {
    s.input_file = name;
    s.codefile = name.substr(0, dot);
  }
  // The folder is joined only for this test; input_file stays a bare name, so callers must change
  // to work_folder before opening it.
  const std::string tested = s.work_folder.empty()
                                 ? s.input_file
                                 : (std::filesystem::path(s.work_folder) / s.input_file).string();
  if (!is_file(tested)) {
    io_messages::error_message("Not Found the Input Control File");
    s.input_file.clear();
    s.codefile.clear();
    s.work_folder = wi::current_folder();
    s.error_flag = true;
    return;
  }
  const auto first = s.input_file.find('.');
  // A dot is certain here, since a name without one was given ".inp". Three characters are
  // compared with case ignored, so "BIN" and "binary" both count as "bin".
  const std::string kind = lower(s.input_file.substr(first + 1, 3));
  if (kind == "inp") {
    s.file_kind = 0;
  } else if (kind == "bin") {
    s.file_kind = 1;
    s.binary_file = s.input_file;
    // For a map the name moves to binary_file or ascii_file, and an empty input_file shows that no
    // input file is loaded.
    s.input_file.clear();
  } else if (kind == "asc") {
    s.file_kind = 2;
    s.ascii_file = s.input_file;
    s.input_file.clear();
  } else {
    io_messages::error_message("Input file type is unknown");
    s.input_file.clear();
    s.error_flag = true;
  }
}

void menu_f_new() {
  auto& s = gmapsyn_state;
  gmapsyn_fourier::gui_fourierdata();
  gmapsyn_initialize::write_header();
  if (s.cancelled) return;
  if (!trim(s.work_folder).empty()) wi::change_folder(trim(s.work_folder));
  const std::string code = trim(s.codefile);
  const auto dot = code.find('.');
  // Whatever follows the first dot is replaced: "quartz" and "quartz.bin" both become
  // "quartz.inp".
  s.input_file = dot == std::string::npos ? code + ".inp" : code.substr(0, dot + 1) + "inp";
  s.file_kind = 0;
  gmapsyn_fourier::fourier_filesave();
  // The Edit and Calculations menus open only once the new input has been saved.
  if (s.error_flag || s.cancelled) return;
  show_file_name(s.input_file);
  enable({res::popup_edit, res::popup_calc, res::cmd_fourier}, true);
}

void menu_f_open() {
  auto& s = gmapsyn_state;
  // The trailing separator makes the preset a folder, for the dialog to start from; the chosen
  // file then replaces it.
  std::string file = trim(s.work_folder).empty() ? std::string() : trim(s.work_folder) + s.dir_separator;
  std::ifstream input;
  if (!wi::select_open_file("Fourier Input File|*.inp;*.bin;*.asc|", "Load Input File", file)) {
    s.work_folder.clear();
    s.cancelled = true;
  } else {
    // The reset waits until a file is chosen, so a cancel keeps the loaded data. It must also
    // precede the codefile assignment, which file_validation reads.
    gmapsyn_initialize::init_var_prog();
    gmapsyn_initialize::init_var_graf();
    clear_atoms(fourier_input.atoms);  // the last input's atoms go with it
    s.codefile = ltrim(file);
    file_validation();
    if (!s.error_flag) {
      if (!s.work_folder.empty()) wi::change_folder(s.work_folder);
      if (s.file_kind == 0) {
        // Opened before the header is drawn, so that a failure takes the common error exit below;
        // lee_datos later reads from this same stream.
        input.open(s.input_file);
        if (!input) {
          io_messages::error_message("Error opening the input file");
          s.error_flag = true;
        }
      }
    }
  }
  gmapsyn_initialize::write_header();
  if (s.error_flag || s.cancelled) return;
  if (s.file_kind == 0) {
    gmapsyn_fourier::lee_datos(input);
    input.close();
    wi::set_menu_enabled(res::cmd_fourier, true);
    wi::set_menu_enabled(res::cmd_plot, false);
    show_file_name(s.input_file);
  } else {
    // the map keeps the names of the run that wrote it: the file opened is shown
    const std::string opened = s.file_kind == 1 ? s.binary_file : s.ascii_file;
    gmapsyn_operations::prep_plotting(false);
    // A map that fails to load leaves the menu items as they were.
    if (s.error_flag) return;
    wi::set_menu_enabled(res::cmd_plot, true);
    // A map file brings no input file for fourier to run on; a confirmed edit enables the command
    // again through edit_on.
    wi::set_menu_enabled(res::cmd_fourier, false);
    show_file_name(opened);
  }
  enable({res::popup_edit, res::popup_calc}, true);
}

void menu_f_save() { gmapsyn_fourier::fourier_filesave(); }

void menu_f_printfile() {
  std::string file;
  if (!wi::select_open_file("Fourier files|*.inp;*.out;*.fout|", "Print Fourier Files", file)) return;
  // Backing out of either dialog ends quietly; only a failed print gives a message.
  if (!wi::printer_options()) return;
  if (!wi::print_text_file(trim(file))) io_messages::error_message("The file " + trim(file) + " could not be printed");
}

void menu_e_title() { edit_on(-1); }
void menu_e_datafile() { edit_on(res::tab_datafile); }
void menu_e_cell() { edit_on(res::tab_cell); }
void menu_e_space() { edit_on(res::tab_spacegroup); }
void menu_e_atoms() { edit_on(res::tab_atoms); }
void menu_e_listinfo() { edit_on(res::tab_listinfo); }
void menu_e_fourier() { edit_on(res::tab_fourier); }
void menu_e_reflec() { edit_on(res::tab_reflections); }
void menu_e_search() { edit_on(res::tab_searchpeaks); }

}  // namespace menu_file
