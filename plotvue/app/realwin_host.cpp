/*
 * Connects the plotting engine to the RealWin kit: the engine calls the host interface, and each
 * method passes the call to the kit or to one of the program's own global dialogs. Several of
 * those dialogs return their outcome through flags in pv, which the methods turn into a bool. The
 * shell steps first note their name in shell_calls() and then touch the main window only if there
 * is one, so they can run before it is created. run_plotvue registers the host, starts the kit and
 * the program, then handles the command line and the main window.
 */
#include "realwin_host.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_box.h"
#include "pvu_box0.h"
#include "pvu_cmd.h"
#include "pvu_cont.h"
#include "pvu_ini.h"
#include "pvu_log.h"
#include "pvu_prf.h"
#include "realwin.h"

using plotvue_params::pv;

namespace plotvue_app {

int realwin_host::message_box(std::string_view text, std::string_view title, int style) {
  return realwin::message_box(text, title, style);
}

// Only the Yes button gives answer_yes; every other way of ending the dialog counts as no.
int realwin_host::question(std::string_view text, int font) {
  std::vector<realwin::dialog_item> items(3);
  realwin::set_dialog_item(items[0], realwin::item_text, text);
  realwin::set_dialog_item(items[1], realwin::item_yes, "Yes");
  realwin::set_dialog_item(items[2], realwin::item_no, "No");
  const int result = realwin::dialog_box(items, "", 0, 0, 0, font);
  return result == realwin::id_yes ? plotvue_host::answer_yes : plotvue_host::answer_no;
}

int realwin_host::select_font(std::string_view face, int size, bool italic, bool underline,
                              bool strikeout, bool bold, double angle) {
  return realwin::select_font(face, size, italic, underline, strikeout, bold, angle);
}

// On false, data is left untouched, so the caller keeps whatever it had there.
bool realwin_host::get_font_data(int font, plotvue_host::font_info& data) {
  realwin::font_data d;
  if (!realwin::get_font_data(font, d)) return false;
  // The values are matched to the fields by position; the four adjacent bools could be swapped
  // without a compile error.
  data = {d.face, d.size, d.italic, d.underline, d.strikeout, d.bold};
  return true;
}

bool realwin_host::window_exists(int window) { return realwin::window_exists(window); }
void realwin_host::destroy_window(int window) { realwin::destroy_window(window); }
void realwin_host::set_foreground(int window) { realwin::set_foreground(window); }

int realwin_host::create_log_window() {
  const int font = realwin::select_font("courier", 8);
  return realwin::create_window("Log file:", 0.55, 0.05, 0.40, 0.35, realwin::style_scroll_text,
                                font);
}

void realwin_host::write_scroll_line(int window, std::string_view line) {
  realwin::write_scroll_line(window, line);
}

int realwin_host::create_text_window(std::string_view title, double x, double y, double width, double height) {
  return realwin::create_window(title, x, y, width, height, realwin::style_scroll_text, 0,
                                realwin::load_icon("plotvue_icon"), {}, drag_proc);
}

// True only when a file was chosen. The dialog opens in pv.data_directory and offers the one
// pattern given.
bool realwin_host::choose_existing_file(std::string& file, std::string_view title,
                                        std::string_view description, std::string_view pattern) {
  const realwin::file_filter filters[] = {{std::string(description), std::string(pattern)}};
  return realwin::get_open_file_name(file, title, pv.data_directory, filters,
                                     realwin::ofn_file_must_exist) != 0;
}

// The step is noted even when there is no window to act on, so shell_calls() shows what was
// requested and not what had an effect.
void realwin_host::release_mouse_events() {
  note_shell_call("release_mouse_events");
  if (realwin::main_window() != 0) realwin::release_mouse_events(realwin::main_window());
}
// The shell steps work on the main window; before it exists (start-up, engine tests)
// they only set the flags the window would get.
namespace {
// Both tests are needed: the handle is zero before the window is created and can still be set
// after the window is gone.
bool have_main_window() {
  return menu_module::fenetre_principale != 0 && realwin::window_exists(menu_module::fenetre_principale);
}
}  // namespace

// The leading :: selects the program's global function. Without it the name would find this member
// and the call would recurse without end; the same holds for the other steps that share a name
// with their global function.
void realwin_host::effacer_ecran() {
  note_shell_call("effacer_ecran");
  if (have_main_window())
    ::effacer_ecran();
  else
    pv.powder_toolbar_enabled = pv.hkl_buttons = pv.PRF_buttons = false;
}
// The status texts are rebuilt in every case, and only their transfer to the window depends on its
// existence.
void realwin_host::general_status_bar() {
  note_shell_call("general_status_bar");
  ::general_status_bar();
  // Only the first nb_status_in_status_bar entries are in use, so the span stops there instead of
  // covering the whole array.
  if (have_main_window())
    realwin::set_status_bar(std::span(menu_module::status_bar.data(),
                                      static_cast<std::size_t>(menu_module::nb_status_in_status_bar)));
}
void realwin_host::redefinition_menus() {
  note_shell_call("redefinition_menus");
  if (have_main_window()) ::redefinition_menus();
}
void realwin_host::redefine_main_window_introduction() {
  note_shell_call("redefine_window introduction_proc");
  if (have_main_window()) show_introduction();
}
void realwin_host::set_powder_toolbar() {
  note_shell_call("set_powder_toolbar");
  if (have_main_window()) ::set_powder_toolbar();
}

void realwin_host::reading_data_box(std::string_view state) { ::create_reading_data_box(state); }
void realwin_host::close_reading_data_box() { ::close_reading_data_box(); }
void realwin_host::select_files_dialog() { ::new_dialog_box_select_files(); }
// instrm11_data_type clears click_on_ok before it shows its dialog and sets it on OK, so the flag
// is this call's own answer. On false, normalised has not been written.
bool realwin_host::data_type_question(int& normalised) {
  ::instrm11_data_type(normalised);
  return plotvue_params::pv.click_on_ok;
}
bool realwin_host::single_crystal_plot_type() {
  ::select_plot_type();
  return plotvue_params::pv.click_on_ok;
}
// Nothing is done when the buttons are already on. Toolbar buttons are numbered from 1, so button
// 42 is at index 41.
void realwin_host::enable_prf_buttons() {
  // Before the main window's toolbar exists (a profile named on the command line) the
  // redraw shows the buttons.
  if (!plotvue_params::pv.PRF_buttons && menu_module::powder_toolbar[42 - 1].filled) ::modif_toolbar_prf();
}
// Unlike choose_existing_file, no existing file is demanded, so a new name can be typed.
bool realwin_host::choose_file_to_save(std::string& file, std::string_view title, std::string_view description,
                                       std::string_view pattern) {
  const realwin::file_filter filters[] = {{std::string(description), std::string(pattern)}};
  return realwin::get_save_file_name(file, title, pv.data_directory, filters) != 0;
}

bool realwin_host::gsas_kind_question() {
  // The dialog only clears this flag, when the data cannot be mixed with the patterns held, so it
  // must be set beforehand or an earlier failure would be returned.
  plotvue_params::pv.Lecture_ok = true;
  ::dialog_box_2theta_tof();
  return plotvue_params::pv.Lecture_ok;
}

bool realwin_host::cps_question(int& per_second) {
  ::dialog_box_cps(per_second);
  return plotvue_params::pv.click_on_ok;
}

// The list grows with each noted step. It is returned by reference, so a caller that wants the
// steps of one action can empty it first.
std::vector<std::string>& shell_calls() {
  static std::vector<std::string> calls;
  return calls;
}

void note_shell_call(const std::string& name) { shell_calls().push_back(name); }

// The order matters: the host is registered before anything can call it, the resource folder is
// set before the kit starts, and start_plotvue runs before the command line is handled. The
// arguments are passed without the program name, and an argc of 0 gives an empty list.
int run_plotvue(int argc, char** argv) {
  // Static because set_host receives its address, which must stay valid after this function has
  // returned.
  static realwin_host host;
  plotvue_host::set_host(&host);
  // The kit calls the dispatcher by name and carries a do-nothing default of its own;
  // naming the program's dispatcher here makes the link take it from the program's library.
  bool (*volatile dispatcher)(int&, int&, int&, int&) = &::rw_control;
  (void)dispatcher;
  // A program_stop thrown anywhere in start-up, command line or main window ends up here, and its
  // status becomes the exit status. Other exceptions are not caught.
  try {
    // The toolbar bitmaps and the icon beside the executable, unless REALWIN_RESOURCES names
    // another folder.
    if (!std::getenv("REALWIN_RESOURCES")) {
      // With an error code read_symlink does not throw; if the link cannot be read, the kit keeps
      // its own resource folder. An executable /opt/pv/bin/plotvue gives /opt/pv/bin/resources.
      std::error_code ec;
      const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
      if (!ec) realwin::set_resource_folder((exe.parent_path() / "resources").string());
    }
    realwin::initialize_realwin();
    start_plotvue();
    plotvue_standins::echo = true;
    ::ligne_commande(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    // A run that the command line has marked as its own does not open the main window.
    if (!pv.run_Plotvue_by_command_line) ::rw_main();
  } catch (const plotvue_params::program_stop& stop) {
    return stop.status;
  }
  return 0;
}

}  // namespace plotvue_app
