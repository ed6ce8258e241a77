// winteracter_internal.h - state of the kit shared by its core and its backends.  Not for
// program code: programs include winteracter.h only.
#pragma once

#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "winteracter.h"

namespace winteracter::hardcopy {
struct picture;
}
namespace kits_common::drawing {
struct list;
}

namespace winteracter::detail {

// ---------------------------------------------------------------- display lists --

enum class op_kind { clear, line, polygon, circle, text };

// One drawing operation, resolved when recorded: positions are fractions of the target
// (0..1, y up), colours packed RGB.
struct draw_op {
  op_kind kind = op_kind::line;
  int rgb = 0;
  int line_type = 0, line_width = 1;
  int fill = fill_hollow;
  std::vector<double> xy;  // clear: x1 y1 x2 y2; line: 2 points; polygon: n; circle/text: 1
  double rx = 0, ry = 0;   // circle radii
  int family = 101, style = 0;
  double char_width = 0.013333, char_height = 0.04, angle = 0;
  int justify = justify_left;
  std::string text;
};
struct display_list {
  std::vector<draw_op> ops;
};
std::string dump_op(const draw_op& op);
std::string dump_list(const display_list& list);
// The list in the kits' drawing form (kit_drawing.h), as the renderers draw it.
kits_common::drawing::list to_drawing(const display_list& list);
// Quotes a text for transcripts: \" \\ and \xNN for bytes outside printable ASCII.
std::string quote(std::string_view text);
std::string number(double v);  // F-format with 4 decimals, trimmed

// ------------------------------------------------------------------------ state --

struct view_state {  // the drawing state of a target
  double area[4] = {0, 0, 1, 1};
  double units[4] = {0, 0, 1, 1};
};

struct window_state {
  int id = 0;
  std::string title;
  int x = 0, y = 0, width = 0, height = 0;
  display_list list;
  view_state view;
  bool editor = false;
  bool read_only = false;
  std::string text;  // the editor's text
  std::string file;  // the file it shows
  int options = 0;
};

struct bitmap_state {
  int id = 0;
  int width = 0, height = 0;
  display_list list;
  view_state view;
};

struct field_state {
  field_resource res;
  int page = 0;  // the tab page (dialog id) the field comes from, 0 the dialog itself
  std::string text;
  int value = 0;  // check, radio (1 on), combo choice, progress value, tab page
  bool enabled = true;
  std::vector<std::string> items;
  int rows = 0;
  std::vector<std::string> row_labels;
  std::vector<std::vector<std::string>> cells;  // [row][column]
  std::set<std::pair<int, int>> read_only_cells;
  int progress_lo = 0, progress_hi = 100, shown_percent = -1;
  int swatch = -1;
};

struct dialog_state {
  int id = 0;
  std::string caption;
  std::vector<field_state> fields;
  bool shown = false;
  show_mode mode = show_mode::modal;
  int focus = 0;
  field_state* field(int id);
};

struct menu_state {
  bool open = false;
  std::string title;
  menu_resource menu;
  std::vector<toolbar_resource> toolbars;
  std::map<int, bool> disabled, checked;
  std::set<int> hidden_toolbars;
  bool menu_removed = false;
  std::vector<int> status_widths;
  std::vector<std::string> status_texts;
  int cursor = cursor_arrow;
  int width = 800, height = 600;
  display_list list;
  view_state view;
  int client_dialog = 0;
};

struct pending_message {
  int type = 0;
  message_record record;
};

// ---------------------------------------------------------------------- backend --

class backend {
 public:
  virtual ~backend() = default;
  virtual backend_kind kind() const = 0;
  virtual bool records() const { return false; }
  virtual void note(const std::string& line) { (void)line; }

  virtual void desktop_size(int& width, int& height) = 0;
  virtual void main_opened(menu_state& m) = 0;
  virtual void main_changed(menu_state& m) { (void)m; }
  virtual void main_closed() {}
  virtual void child_opened(window_state& w) { (void)w; }
  virtual void child_changed(window_state& w) { (void)w; }
  virtual void child_closed(int id) { (void)id; }
  // The window's drawing changed (0 main).
  virtual void repaint(int window) { (void)window; }

  virtual int box(const std::string& text, const std::string& title, box_buttons buttons,
                  box_icon icon) = 0;
  // Runs a modal dialog until button 1 or 2 closes it; returns that button.
  virtual int dialog_modal(dialog_state& d) = 0;
  virtual void dialog_shown(dialog_state& d) { (void)d; }
  virtual void dialog_changed(dialog_state& d, field_state& f) { (void)d; (void)f; }
  virtual void dialog_hidden(dialog_state& d) { (void)d; }
  virtual bool select_file(bool save, const std::string& filter, const std::string& title,
                           std::string& file) = 0;
  virtual bool select_folder(const std::string& title, std::string& folder) = 0;
  virtual bool choose_colour(int& rgb) = 0;
  virtual bool printer_options() = 0;
  virtual bool print_text(const std::string& file) { (void)file; return false; }
  // The printer's page in its device units (A4 portrait at 300 dots per inch when none
  // tells), and a picture printed on it: false, with the reason, when no printer took it.
  virtual void printer_page(int& width, int& height) { width = 2480, height = 3508; }
  virtual bool print_picture(const hardcopy::picture& picture, std::string& why) {
    (void)picture;
    why = "No printer is available";
    return false;
  }

  // Blocks until the next message (the headless backend takes it from its script).
  virtual bool next_message(pending_message& m) = 0;
  // Called every 100 ms while a started child runs: repaint, take no input.
  virtual void pump_while_busy() {}
  virtual bool save_png(const display_list& list, int width, int height,
                        const std::string& file) {
    (void)list; (void)width; (void)height; (void)file;
    return false;
  }
  virtual std::tm now();
  virtual int os_code() { return os_unix; }
  virtual bool start_allowed() { return true; }
  // The desktop's opener for a help page without a registered browser.
  virtual bool open_page(const std::string& page) { (void)page; return false; }
  // The end of the run (end_kit): a scripted run checks its script.
  virtual void finish() {}
};

std::unique_ptr<backend> make_headless_backend();
using backend_factory = std::unique_ptr<backend> (*)();
extern backend_factory qt_backend_factory;

// ------------------------------------------------------------------------- core --

backend& current();
void note(const std::string& line);
bool recording();
void set_backend(std::unique_ptr<backend> b);

menu_state& main_state();
window_state* find_child(int id);
const std::map<int, std::unique_ptr<window_state>>& children();
bitmap_state* find_bitmap(int id);
dialog_state* find_dialog(int id);
dialog_state* shown_dialog();
const dialog_resource* registered_dialog(int id);  // the innermost shown dialog (nullptr: none)
const display_list* list_of(int window);

// Events from a backend: the user changed a field of a dialog (the core's state is the
// truth; backends send edits here), and the messages they queue.
void user_text(dialog_state& d, int field, const std::string& text);
void user_value(dialog_state& d, int field, int value);
void user_cell(dialog_state& d, int field, int column, int row, const std::string& text);
// A field-changed message (when enabled) naming the fields left and entered.
void field_changed(dialog_state& d, int left, int entered);
// Converts a pointer position in pixels of a window into its user units.
void pixel_units(int window, int px, int py, double& x, double& y);
// Reads the fields once more after an edit: the value a field holds as the kit would read it.
bool ready_message(pending_message& m);  // a message queued by the core itself
void queue_message(int type, const message_record& r);
// Percentage shown by a progress bar.
int progress_percent(const field_state& f);
// Sets the kit's error state (error_code()).
void set_kit_error(int code);
// The browser command set_browser registered (blank: none).
const std::string& browser_command();
// Forgets everything.
void reset_kit();
// The current target's drawing state; an operation carrying the current colour, line, fill
// and font; and an operation recorded on the target as it is (positions in fractions).
view_state& drawing_view();
draw_op current_pen();
void record_op(draw_op op);
// While one lives, calls write no transcript lines (a composite call writes its own).
struct quiet_notes {
  quiet_notes();
  ~quiet_notes();
  quiet_notes(const quiet_notes&) = delete;
  quiet_notes& operator=(const quiet_notes&) = delete;
};
// The hard copy: an operation drawn while one runs (on a target of this size), a whole
// target cleared (the picture starts afresh) and the kit's reset.
void hardcopy_capture(const draw_op& op, int target_width, int target_height);
void hardcopy_restart();
void hardcopy_reset();
// Path shown in transcripts: relative to the run's start folder.
std::string shown_path(const std::string& path);

}  // namespace winteracter::detail
