// The plotting program's host over the RealWin kit: the engine's boxes, fonts, log window
// and file dialog, and the shell steps Reset re-runs on the main window (shell_calls()
// notes them, in order).
#pragma once

#include <string>
#include <vector>

#include "host.h"

namespace plotvue_app {

class realwin_host : public plotvue_host::host {
 public:
  int message_box(std::string_view text, std::string_view title, int style) override;
  int question(std::string_view text, int font) override;
  int select_font(std::string_view face, int size, bool italic, bool underline, bool strikeout,
                  bool bold, double angle) override;
  bool get_font_data(int font, plotvue_host::font_info& data) override;
  bool window_exists(int window) override;
  void destroy_window(int window) override;
  void set_foreground(int window) override;
  int create_log_window() override;
  void write_scroll_line(int window, std::string_view line) override;
  int create_text_window(std::string_view title, double x, double y, double width, double height) override;
  bool choose_existing_file(std::string& file, std::string_view title, std::string_view description,
                            std::string_view pattern) override;
  void release_mouse_events() override;
  void effacer_ecran() override;
  void general_status_bar() override;
  void redefinition_menus() override;
  void redefine_main_window_introduction() override;
  void set_powder_toolbar() override;
  void reading_data_box(std::string_view state) override;
  void close_reading_data_box() override;
  void select_files_dialog() override;
  bool data_type_question(int& normalised) override;
  bool gsas_kind_question() override;
  bool cps_question(int& per_second) override;
  bool single_crystal_plot_type() override;
  void enable_prf_buttons() override;
  bool choose_file_to_save(std::string& file, std::string_view title, std::string_view description,
                           std::string_view pattern) override;
};

// The shell steps run, in order.
std::vector<std::string>& shell_calls();
// Notes a shell step.
void note_shell_call(const std::string& name);


// The whole program: start-up, command line, main window.  Returns the exit status.
int run_plotvue(int argc, char** argv);

}  // namespace plotvue_app
