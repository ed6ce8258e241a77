// plotvue_host - what the plotting program's engine asks of whoever runs it: message
// boxes and questions, fonts, the log window, the file dialog of the settings command,
// the windows Reset closes, and the shell steps of the main window that Reset re-runs.
// The program implements it over its GUI kit; without one (fuzzing, batch checks) the
// null host answers every box with OK and every question with No.
#pragma once

#include <string>
#include <string_view>

namespace plotvue_host {

// Message-box styles and answers (the kit's values).
inline constexpr int mb_ok = 0;
inline constexpr int answer_ok = 1;
inline constexpr int answer_yes = 6;
inline constexpr int answer_no = 7;

struct font_info {
  std::string face;
  int size = 0;
  bool italic = false, underline = false, strikeout = false, bold = false;
};

class host {
 public:
  virtual ~host() = default;
  // A modal box; an absent title is blank.  Returns the code of the button pressed.
  virtual int message_box(std::string_view text, std::string_view title, int style = mb_ok);
  // A modal Yes/No question shown in the font; returns answer_yes or answer_no.
  virtual int question(std::string_view text, int font);
  // A font handle (rotation in degrees), and what a handle names (false: none).
  virtual int select_font(std::string_view face, int size, bool italic, bool underline,
                          bool strikeout, bool bold, double angle = 0);
  virtual bool get_font_data(int font, font_info& data);
  // Windows by handle.
  virtual bool window_exists(int window);
  virtual void destroy_window(int window);
  virtual void set_foreground(int window);
  // The log window ("Log file:", a scroll-text window) and its lines.
  virtual int create_log_window();
  virtual void write_scroll_line(int window, std::string_view line);
  // A scrolling text window of the tools (the program's icon, drags copied to the
  // clipboard) at a position and size in fractions of the screen; its handle (0: none).
  virtual int create_text_window(std::string_view title, double x, double y, double width, double height);
  // The file-open dialog: file is the name offered and receives the name chosen; only an
  // existing file is accepted.  False when cancelled.
  virtual bool choose_existing_file(std::string& file, std::string_view title,
                                    std::string_view description, std::string_view pattern);
  // The main window's mouse callback is removed (the current mouse mode ends).
  virtual void release_mouse_events();
  // Shell steps of the main window (menus, toolbars, status bar, painting).
  virtual void effacer_ecran();
  virtual void general_status_bar();
  virtual void redefinition_menus();
  virtual void redefine_main_window_introduction();
  virtual void set_powder_toolbar();
  // The small box shown while a data file is read: state "read" or "process".
  virtual void reading_data_box(std::string_view state);
  // Closes the reading box (its window and dialog) where it is open.
  virtual void close_reading_data_box();
  // The check-list dialog of the loaded patterns (after a file of several Y columns).
  virtual void select_files_dialog();
  // The question on variable-counting-time data: normalised set to 1 for normalised
  // counts, 0 for raw counts; returns false when cancelled (normalised unchanged).  The
  // null host answers normalised.
  virtual bool data_type_question(int& normalised);
  // The question on the kind of GSAS data: sets data_tof (time of flight) or clears it
  // (constant wavelength); returns false when the answer is refused (kinds not mixed).
  // The null host keeps data_tof as it is.
  virtual bool gsas_kind_question();
  // The question on UXD intensities: per_second set to 0 for counts, 1 for counts per
  // second; false when cancelled.  The null host keeps per_second.
  virtual bool cps_question(int& per_second);
  // The plot-type dialog of a single-crystal profile (its choices set the plot-type flags
  // and sort_X_values); false when cancelled.  The null host confirms the choices as they are.
  virtual bool single_crystal_plot_type();
  // Enables the previous/next buttons of the profiles of a folder.
  virtual void enable_prf_buttons();
  // The save-file dialog: file receives the name chosen; false when cancelled.
  virtual bool choose_file_to_save(std::string& file, std::string_view title,
                                   std::string_view description, std::string_view pattern);
};

// The host in use (the null host until set_host).
host& current();
// Installs a host (nullptr: the null host again); the caller keeps it alive.
void set_host(host* h);

}  // namespace plotvue_host
