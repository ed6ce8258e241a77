// gmapsyn's start-up, main loop and exit sequence.
#include <string>
#include <vector>

#include "gmapsyn_fourier.h"
#include "gmapsyn_initialize.h"
#include "gmapsyn_menus.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_resources.h"
#include "gmapsyn_text.h"
#include "gmapsyn_viewer_entry.h"
#include "TSLB_io_mess.h"
#include "winteracter.h"

namespace gmapsyn_main {

namespace wi = winteracter;
namespace res = gmapsyn_resources;
using gmapsyn_parametros::gmapsyn_state;

namespace {

// On other systems this does nothing, and the header is redrawn by the expose and resize messages
// of the main loop.
void header_on_unix() {
  if (gmapsyn_state.os_name == "UNIX") gmapsyn_initialize::write_header();
}

// Loads the current file for viewing and enters plot mode when that worked.
void view_current_file(bool fourier_run) {
  // Failure comes back only through error_flag, which is not cleared here: a flag still set from
  // earlier work would keep the viewer shut, so callers clear it first.
  gmapsyn_operations::prep_plotting(fourier_run);
  if (!gmapsyn_state.error_flag) menu_plot::menu_plotting();
}

// A menu or toolbar command; false when the program ends.
bool command(int id) {
  auto& s = gmapsyn_state;
  switch (id) {
    case res::cmd_fourier:
      s.error_flag = false;  // a command starts afresh: an earlier failure does not block the run
      menu_calc::menu_c_fourier();
      // menu_c_fourier drops fourier_done at its start and sets it only after exit status 0, so a
      // failed run never reaches the viewer.
      if (s.fourier_done) view_current_file(true);
      header_on_unix();
      break;
    case res::cmd_exit:
    case res::cmd_quit: exit_sequence(); return false;
    case res::cmd_output: menu_calc::menu_c_visual(); break;
    case res::cmd_edit_atoms: menu_file::menu_e_atoms(); break;
    case res::cmd_edit_title: menu_file::menu_e_title(); break;
    case res::cmd_edit_reflec: menu_file::menu_e_reflec(); break;
    case res::cmd_edit_cell: menu_file::menu_e_cell(); break;
    case res::cmd_edit_space: menu_file::menu_e_space(); break;
    case res::cmd_edit_fourier: menu_file::menu_e_fourier(); break;
    case res::cmd_edit_datafile: menu_file::menu_e_datafile(); break;
    case res::cmd_edit_listinfo: menu_file::menu_e_listinfo(); break;
    case res::cmd_edit_search: menu_file::menu_e_search(); break;
    case res::cmd_about: menu_help::menu_h_about(); break;
    case res::cmd_plot:
      menu_plot::menu_plotting();
      header_on_unix();
      break;
    case res::cmd_new: menu_file::menu_f_new(); break;
    case res::cmd_open:
      menu_file::menu_f_open();
      // Kinds 1 and 2 are map files, which menu_f_open has already loaded through prep_plotting;
      // kind 0 is an input file, with nothing to plot yet. The cancelled test is needed because a
      // dismissed dialog leaves file_kind at the value of the file before.
      if (s.file_kind > 0 && !s.error_flag && !s.cancelled) {
        menu_plot::menu_plotting();
        header_on_unix();
      }
      break;
    case res::cmd_save: menu_file::menu_f_save(); break;
    case res::cmd_printfile: menu_file::menu_f_printfile(); break;
    case res::cmd_help: menu_help::menu_h_help(); break;
    default: break;
  }
  return true;
}

}  // namespace

// The questions need the kit, so they come before the window is closed and end_kit is called last.
// The folder is recorded whatever the answers were.
void exit_sequence() {
  auto& s = gmapsyn_state;
  if (s.input_changed) {
    io_messages::question_message("Do you want save the last modifications?");
    // Button 1 is the yes; any other answer goes on with the exit unsaved, as nothing here can
    // call the exit off.
    if (wi::exit_button() == 1) gmapsyn_fourier::fourier_filesave();
  }
  if (s.settings_changed) {
    io_messages::question_message("Do you want save the actual setting?");
    if (wi::exit_button() == 1) gmapsyn_initialize::save_settings_file("GMAPSYN");
  }
  gmapsyn_initialize::directory_update("write");
  wi::close_main_window();
  wi::end_kit();
}

// Waits for the kit's next message and copies it into gmapsyn_state, where other code can read it;
// the coordinates are narrowed to float.
void next_message() {
  auto& s = gmapsyn_state;
  wi::message_record m;
  wi::get_message(s.message_type, m);
  s.message.window = m.window;
  s.message.value1 = m.value1;
  s.message.value2 = m.value2;
  s.message.x = static_cast<float>(m.x);
  s.message.y = static_cast<float>(m.y);
}

int main_program(const std::vector<std::string>& args) {
  auto& s = gmapsyn_state;
  gmapsyn_operations::run_fourier = menu_calc::menu_c_fourier;
  gmapsyn_initialize::init_var_prog();
  gmapsyn_initialize::init_graf();
  // Only the first argument counts. It is stored after the initialisers so that nothing they set
  // can replace it.
  if (!args.empty()) s.codefile = gmapsyn_text::trim(args.front());
  if (gmapsyn_text::trim(s.codefile).empty()) {
    gmapsyn_initialize::directory_update("read");
    gmapsyn_initialize::write_header();
  } else {
    menu_file::file_validation();
    // a file in another folder is loaded from there, as File > Open does
    if (!s.error_flag && !s.work_folder.empty() && !wi::change_folder(s.work_folder)) {
      io_messages::error_message("The folder " + s.work_folder + " cannot be entered");
      s.error_flag = true;
    }
    if (!s.error_flag) view_current_file(false);
    header_on_unix();
  }
  for (;;) {
    next_message();
    switch (s.message_type) {
      case wi::msg_command:
        // False means exit_sequence has already ended the kit, so the loop must return without
        // asking for another message.
        if (!command(s.message.value1)) return 0;
        break;
      case wi::msg_expose:
        gmapsyn_initialize::write_header();
        break;
      case wi::msg_resize:
        wi::select_window(0);
        gmapsyn_initialize::init_graphics_unit();
        gmapsyn_initialize::write_header();
        break;
      case wi::msg_close_request:
        // Window 0 is the main window and its closing ends the program; positive numbers are child
        // windows, closed singly.
        if (s.message.window == 0) {
          exit_sequence();
          return 0;
        }
        if (s.message.window > 0) {
          wi::close_child(s.message.window);
          // With -1 show_listing opens a new window next time instead of writing to the closed
          // one.
          if (s.message.window == s.listing_window) s.listing_window = -1;
        }
        break;
      default: break;
    }
  }
}

}  // namespace gmapsyn_main
