/*
 * Gives each host operation a harmless default and keeps track of the host in use. Since no
 * operation is pure virtual, the base class itself serves as null_host, and a real host overrides
 * just what it supports. Engine code reaches either one through current(), so it needs no test for
 * a missing GUI.
 */
#include "host.h"

namespace plotvue_host {

int host::message_box(std::string_view, std::string_view, int) { return answer_ok; }
int host::question(std::string_view, int) { return answer_no; }
int host::select_font(std::string_view, int, bool, bool, bool, bool, double) { return 0; }
bool host::get_font_data(int, font_info&) { return false; }
bool host::window_exists(int) { return false; }
void host::destroy_window(int) {}
void host::set_foreground(int) {}
int host::create_log_window() { return 0; }
void host::write_scroll_line(int, std::string_view) {}
int host::create_text_window(std::string_view, double, double, double, double) { return 0; }
bool host::choose_existing_file(std::string&, std::string_view, std::string_view,
                                std::string_view) {
  return false;
}
void host::release_mouse_events() {}
void host::effacer_ecran() {}
void host::general_status_bar() {}
void host::redefinition_menus() {}
void host::redefine_main_window_introduction() {}
void host::set_powder_toolbar() {}
void host::reading_data_box(std::string_view) {}
void host::close_reading_data_box() {}
void host::select_files_dialog() {}
// Unlike the two questions further down, this default writes its result, so batch runs take the
// data as normalised.
bool host::data_type_question(int& normalised) {
  normalised = 1;
  return true;
}
bool host::single_crystal_plot_type() { return true; }
void host::enable_prf_buttons() {}
bool host::choose_file_to_save(std::string&, std::string_view, std::string_view, std::string_view) {
  return false;
}

bool host::gsas_kind_question() { return true; }
bool host::cps_question(int&) { return true; }

namespace {
host null_host;
host* installed = nullptr;
}  // namespace

host& current() { return installed ? *installed : null_host; }
// The pointer is not owned; call this with nullptr before destroying the installed host, or
// current() would return a dangling reference.
void set_host(host* h) { installed = h; }

}  // namespace plotvue_host
