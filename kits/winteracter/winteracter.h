// winteracter.h - the Winteracter GUI kit: one narrow, handle-based interface for the
// windowed programs gmapsyn, gkovrep and GValenzo.
//
// Program code sees only this header (and, in tests, winteracter_headless.h); no toolkit
// type appears here.  Two backends implement it:
//   - the scripted headless backend (always built; the default for tests and batch runs):
//     every call with an effect writes a transcript line, drawing is kept in display lists
//     and a script answers the modal calls and injects the messages of the wait;
//   - the Qt 6 Widgets backend (built with TESS_WITH_QT), for real use on a desktop.
// start_kit() picks Qt when it is linked in and a display is available (a display server
// or QT_QPA_PLATFORM), the headless backend otherwise; WINTERACTER_BACKEND=headless forces
// the headless one.
//
// Conventions of the whole interface:
//   - Windows, dialogs, fields and bitmaps are named by int handles or resource ids.  The
//     main window is window 0; child windows have positive handles.
//   - Resources (menus, toolbars, dialogs) are C++ tables the program hands to the kit.
//   - Texts are byte strings in Latin-1, kept byte for byte; the Qt backend converts at its
//     boundary.
//   - Field reads check and convert in the kit's core, through the Fortran-style
//     formatting layer, so both backends accept and refuse the same texts.  A refused
//     read sets the kit's error state (error_code()), which only clear_error() resets.
//   - Drawing uses the graphics area (a part of the target, fractions 0..1 from its lower
//     left corner) and user units mapped onto it; y grows upwards.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winteracter {

// ----------------------------------------------------------------- start and loop --

enum class backend_kind { automatic, headless, qt };
// Asks for a backend before start_kit (WINTERACTER_BACKEND=headless|qt overrides automatic).
void request_backend(backend_kind kind);
backend_kind current_backend();
// Prepares the kit; safe to repeat.  Must run before any window, box or dialog.
void start_kit();
// Ends the kit: closes every window (a scripted run then checks its script is used up).
void end_kit();

// Message types the wait returns.
inline constexpr int msg_command = 2;        // menu or toolbar command: value1 = id
inline constexpr int msg_push_button = 3;    // dialog push button: value1 = button id
inline constexpr int msg_mouse_down = 4;     // value1 = button (1 left, 2 right, 3 middle);
                                             // in a dialog (window = its id) on a swatch:
                                             // value2 = the swatch field
inline constexpr int msg_mouse_up = 5;
inline constexpr int msg_mouse_move = 6;
inline constexpr int msg_expose = 7;
inline constexpr int msg_resize = 8;
inline constexpr int msg_close_request = 9;  // window = the window to close (0 main)
inline constexpr int msg_field_changed = 10; // value1 = field left, value2 = field entered

struct message_record {
  int window = 0;   // 0 the main window, > 0 a child window; a dialog's messages: its id
  int value1 = 0;
  int value2 = 0;
  double x = 0, y = 0;  // pointer in the user units of the window's drawing
};
// Waits for the next message.  While a modal box or dialog is up the wait is not called.
void get_message(int& type, message_record& message);
// Mouse-up, mouse-move and field-changed messages are delivered only while enabled
// (off at start); other types are always delivered.
void enable_message(int type, bool on);
bool message_enabled(int type);

// ----------------------------------------------------------------- main window --

// A menu resource: popups with items; an entry with sub-items is a popup, one with
// text "-" a separator, any other a command.  Ids of popups may be used to enable them.
// status is the help text the status bar shows while the pointer is on the item
// (blank: none).
struct menu_entry {
  int id = 0;
  std::string text{};
  std::vector<menu_entry> items{};
  std::string status{};
};
struct menu_resource {
  int id = 0;
  std::vector<menu_entry> bar{};
};
// A toolbar resource: 16 x 16 buttons; an id of 0 is a gap.  picture names a picture of
// the kit's set (the toolbar pictures of tools/); the tool tip and the status-bar help
// text come with the button.
struct tool_button {
  int id = 0;
  std::string picture{};
  std::string tooltip{};
  std::string status{};  // the status-bar help text, as a menu item's
};
struct toolbar_resource {
  int id = 0;
  std::vector<tool_button> buttons{};
};
struct main_window_options {
  std::string title{};
  const menu_resource* menu = nullptr;
  std::vector<const toolbar_resource*> toolbars{};
  int width = 800, height = 600;  // client size in pixels (capped at the desktop)
};
void open_main_window(const main_window_options& options);
void close_main_window();
bool main_window_open();
void set_window_title(std::string_view title);

// Status bar parts: widths in 1/10000 of the window width; -1 takes the rest.
void set_status_parts(const std::vector<int>& widths);
void set_status_text(int part, std::string_view text);  // part from 1
std::string status_text(int part);

// Menu items and toolbar buttons of the same id change together.
void set_menu_enabled(int id, bool on);
void set_menu_checked(int id, bool on);
bool menu_enabled(int id);
bool menu_checked(int id);
// The menu bar and the toolbars come off the window and back (plot mode).
void remove_menu();
void restore_menu();
void show_toolbar(int toolbar_id, bool on);
// A toolbar added to the open main window (shown); one of the same id is replaced.
void add_toolbar(const toolbar_resource& toolbar);
bool toolbar_shown(int toolbar_id);

inline constexpr int cursor_arrow = 0;
inline constexpr int cursor_wait = 1;
inline constexpr int cursor_cross = 3;
void set_cursor(int shape);
int cursor();

// -------------------------------------------------------------------- dialogs --

enum class field_kind {
  label,      // static text
  group,      // group box
  button,     // push button; ids 1 (OK) and 2 (Cancel) close a dialog
  text,       // string field (max_length; read_only for a display field)
  real,       // real field: range lo..hi, display format
  spin,       // integer field with arrows: range lo..hi
  check,      // check box
  radio,      // radio button; consecutive radios form a group
  combo,      // drop-down list
  grid,       // table of typed columns
  progress,   // progress bar: range lo..hi
  tabs,       // tab control: its pages are dialogs (tabs = their ids)
  swatch,     // a small drawable area cleared to a palette colour
  picture,    // a picture of the kit's set
};
enum class column_kind { text, real, integer };
struct grid_column {
  std::string title{};
  column_kind kind = column_kind::text;
  int width = 8;              // characters
  std::string format{};       // reals: the display format ("(F8.4)"; blank: the default)
  bool read_only = false;
};
struct field_resource {
  int id = 0;
  field_kind kind = field_kind::label;
  std::string text{};                  // caption or label
  double lo = 0, hi = 0;               // range; lo == hi: none
  std::string format{};                // reals
  int max_length = 0;                  // text fields (0: none)
  bool read_only = false;
  std::vector<std::string> items{};    // combo entries
  std::vector<grid_column> columns{};  // grid
  int max_rows = 0;                    // grid
  std::vector<int> tabs{};             // tabs: the page dialogs' ids
  std::string initial{};               // text, real and spin fields: the initial contents
};
struct dialog_resource {
  int id = 0;
  std::string caption{};
  std::vector<field_resource> fields{};
};

// Dialogs are loaded from their resource (with their tab pages when the pages have been
// registered) and then the current dialog is the one selected last.
void register_dialog(const dialog_resource& resource);  // pages and dialogs loaded later
void load_dialog(const dialog_resource& resource);
void select_dialog(int dialog_id);
void unload_dialog(int dialog_id = 0);  // 0: the current one
bool dialog_loaded(int dialog_id);
int current_dialog();

enum class show_mode { modal, semi_modeless, modeless };
// Shows the current dialog.  Modal: returns when a closing button (1 or 2) is pressed,
// then exit_button() tells which; the dialog's close box is Cancel (2).  Semi-modeless:
// returns at once; the dialog's buttons arrive through get_message as push-button
// messages (type 3), its close box as button 2.
void show_dialog(show_mode mode = show_mode::modal);
void hide_dialog(int dialog_id = 0);
// The loaded dialog becomes the main window's client area (shown modeless, its buttons
// arriving as push-button messages).
void show_dialog_in_main(int dialog_id);
// The button that closed the last modal dialog or message box.
int exit_button();

// Fields of the current dialog (a tab page's fields too).
void put_string(int field, std::string_view text);
void get_string(int field, std::string& text);
std::string get_string(int field);
// A real shown through the field's display format (or the format given; blank: the
// kit's default G-format of 6 significant digits), read back with range check.
void put_real(int field, double value, std::string_view format = {});
void get_real(int field, double& value);
void get_real(int field, float& value);
void put_integer(int field, int value);
void get_integer(int field, int& value);
void put_check(int field, bool on);
bool get_check(int field);
// Selects this radio of its group; get_radio gives the id of the selected one in the
// group of field (0 none).
void put_radio(int field);
int get_radio(int field);
void put_combo_list(int field, const std::vector<std::string>& entries);
void put_combo_choice(int field, int index);  // 1-based, 0 none
int get_combo_choice(int field);
std::string get_combo_text(int field);
void set_range(int field, double lo, double hi);
void set_enabled(int field, bool on);
bool field_enabled(int field);
void set_focus(int field);
// Grids: rows, row labels, cells (column and row from 1).
void set_grid_rows(int field, int rows);
int grid_rows(int field);
void set_row_label(int field, int row, std::string_view text);
void put_cell(int field, int column, int row, std::string_view text);
void put_cell_real(int field, int column, int row, double value);
void put_cell_integer(int field, int column, int row, int value);
void get_cell(int field, int column, int row, std::string& text);
void get_cell_real(int field, int column, int row, double& value);
void get_cell_real(int field, int column, int row, float& value);
void get_cell_integer(int field, int column, int row, int& value);
void set_cell_read_only(int field, int column, int row, bool on);
// Progress bars.  A value whose shown percentage does not change is not drawn again.
void set_progress_range(int field, int lo, int hi);
void set_progress(int field, int value);
int progress(int field);
// Tabs: the current page (a page dialog id).
void set_tab(int field, int page);
int get_tab(int field);
// A swatch cleared to a palette entry.
void clear_swatch(int field, int palette_entry);

// The error state of field reads and service calls.
inline constexpr int err_none = 0;
inline constexpr int err_field_empty = 1;
inline constexpr int err_not_a_number = 2;
inline constexpr int err_out_of_range = 3;
inline constexpr int err_start_failed = 13;  // start_command could not start the program
int error_code();
void clear_error();

// ----------------------------------------------------------- boxes and selectors --

enum class box_buttons { ok, ok_cancel, yes_no, yes_no_cancel };
enum class box_icon { none, information, exclamation, question, stop };
// A modal box; the first button is the default.  Returns the button pressed (1 OK/Yes,
// 2 Cancel/No, 3 the third button), which exit_button() then also gives.  Closing it
// without a button gives its last button.
int message_box(std::string_view text, std::string_view title,
                box_buttons buttons = box_buttons::ok, box_icon icon = box_icon::none);

// Selectors.  filter is "description|patterns|description|patterns|..." with patterns
// separated by ";" (matched without regard to case).  On a choice the chosen file's (or
// folder's) folder becomes the current folder.  False: cancelled.
bool select_open_file(std::string_view filter, std::string_view title, std::string& file);
bool select_save_file(std::string_view filter, std::string_view title, std::string& file);
bool select_folder(std::string_view title, std::string& folder);
bool matches_filter(std::string_view name, std::string_view patterns);
// Colour choosers: a packed RGB (r + 256 g + 65536 b), or a triple.  False: cancelled.
bool choose_colour(int& rgb);
bool choose_colour_rgb(int& red, int& green, int& blue);
constexpr int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
// Printer options (false: cancelled) and printing of a text file (false: failed).
bool printer_options();
bool print_text_file(std::string_view file);

// ------------------------------------------------------------------ child windows --

// A child window of the main window; x, y, width, height in pixels.  Its close box comes
// as a close request (type 9) with its handle.
int open_child(std::string_view title, int x, int y, int width, int height);
void close_child(int window);
bool child_open(int window);
// The kit's text editor in a window: show a file (options: 0 edit, 4 and 6 read-only
// views), or an empty editor for appending.
inline constexpr int editor_edit = 0;
inline constexpr int editor_view = 4;
inline constexpr int editor_view_found = 6;
void editor_show_file(int window, std::string_view file, int options = editor_edit);
void editor_open_empty(int window);
int editor_length(int window);
void editor_insert(int window, int position, std::string_view text);
std::string editor_text(int window);
void focus_main_window();
void get_desktop_size(int& width, int& height);

// ------------------------------------------------------------- primitive graphics --

// The drawing target: a window (0 main, a child) or an off-screen bitmap.
void select_window(int window);
int create_bitmap(int width, int height);
int copy_window_bitmap(int window);  // a bitmap of the window's size
void select_bitmap(int bitmap);
void put_bitmap(int bitmap, int window);  // shows it as the window's whole drawing
void delete_bitmap(int bitmap);
// The target's pixel size.
void target_size(int& width, int& height);
// Graphics area (fractions of the target from its lower left) and user units on it.
void set_area(double x1, double y1, double x2, double y2);
void set_units(double x1, double y1, double x2, double y2);
// Clears the area to a palette entry (the background entry 0 when absent).
void clear_area(std::optional<int> palette_entry = std::nullopt);

// Palette: 256 entries.
void set_palette(int entry, int red, int green, int blue);
int palette_rgb(int entry);  // packed
void set_colour(int entry);
// Named colours of the palette (the Parts' names).
inline constexpr int colour_black = 223;
inline constexpr int colour_white = 224;
inline constexpr int colour_red = 31;
inline constexpr int colour_green = 95;
inline constexpr int colour_blue = 159;
inline constexpr int colour_yellow = 63;
inline constexpr int colour_grey = 231;
// Line type (0 solid, 1 dotted, 2 dashed, 3 dot-dashed) and width (1..5 pixels).
void set_line_style(int type, int width = 1);
inline constexpr int fill_hollow = 0;
inline constexpr int fill_solid = 1;
void set_fill(int style);
void move_to(double x, double y);
void line_to(double x, double y);
void draw_line(double x1, double y1, double x2, double y2);
void draw_polygon(const std::vector<double>& x, const std::vector<double>& y);
void draw_triangle(double x1, double y1, double x2, double y2, double x3, double y3);
void draw_circle(double x, double y, double radius);  // radius in x units
// Text: family (101 sans, 102 serif, 103 sans bold ... see the font table), style (0
// plain, 1 italic, 2 bold, 3 bold italic), character width and height as fractions of the
// target; orientation in degrees; justification.
void set_font(int family, int style, double width, double height);
void set_text_angle(double degrees);
inline constexpr int justify_left = 0;
inline constexpr int justify_centre = 1;
inline constexpr int justify_right = 2;
void set_justify(int justify);
void draw_text(double x, double y, std::string_view text);
// Pixel <-> user unit conversions of the target.
void pixel_to_units(int px, int py, double& x, double& y);
void units_to_pixel(double x, double y, int& px, int& py);
// Renders a window or bitmap to a PNG file (the Qt backend; false elsewhere).
bool save_png(int window_or_bitmap, bool is_bitmap, std::string_view file);

// ---------------------------------------------------------------------- hard copy --

// A hard copy puts what is drawn between hardcopy_start and hardcopy_end (on any target;
// clearing a whole target starts the picture afresh) on a device: the printer, a
// placeable Windows metafile or an encapsulated level-2 PostScript file.  The picture
// keeps the proportions of the target it was drawn on and takes the size of options 1
// and 2 in device units (dots at 300 per inch for the files).
inline constexpr int hardcopy_postscript = 2;
inline constexpr int hardcopy_printer = 10;
inline constexpr int hardcopy_metafile = 11;
void hardcopy_select(int device);
int hardcopy_device();
// Options: 1 width, 2 height (device units; 0 the device's size), 6 background (2 paints
// a cleared area in its colour, other values leave the paper white).  They hold for the
// next hard copy and are reset by its end.
inline constexpr int hardcopy_width = 1;
inline constexpr int hardcopy_height = 2;
inline constexpr int hardcopy_background = 6;
void hardcopy_option(int option, int value);
// Information: 91 and 92 the printer's page width and height (its device units), 101 and
// 102 the size of a file hard copy (A4 landscape at 300 dots per inch).  0 for another
// item.
inline constexpr int info_printer_width = 91;
inline constexpr int info_printer_height = 92;
inline constexpr int info_hardcopy_width = 101;
inline constexpr int info_hardcopy_height = 102;
int hardcopy_info(int item);
// Starts a hard copy into file (the printer's: blank).
void hardcopy_start(std::string_view file);
// Ends it: the file is written (beside it first, renamed over it when complete) or the
// page printed.  False, with error err_hardcopy and its reason in hardcopy_error(), when
// the file cannot be written or no printer takes the page; no partial file is left.
inline constexpr int err_hardcopy = 14;
bool hardcopy_end();
std::string hardcopy_error();

// ----------------------------------------------------------------------- services --

struct start_result {
  bool started = false;
  int exit_status = -1;  // the child's exit code; -1 when it was not started or killed
};
inline constexpr int start_wait_hidden = 3;  // wait for the end, console hidden
// Starts a command text: words separated by blanks, double quotes grouping (never a
// shell).  A bare program name is looked for beside the running executable, then in the
// absolute entries of PATH; a name with a folder is started as named.  With the flag
// bit 1 the call waits (windows repaint, take no input).  A failed start, or a child
// killed by a signal, sets error 13.
start_result start_command(std::string_view command, int flags = start_wait_hidden);
std::vector<std::string> split_command(std::string_view command);
// The same start with the arguments as a vector, each passed whole (blanks, quotes and
// all); the program is looked for as start_command looks for it.
start_result start_program(std::string_view program, const std::vector<std::string>& arguments,
                           int flags = start_wait_hidden);
std::string environment(std::string_view name);  // blank when not set
void date(int& day, int& month, int& year);
std::string current_folder();
bool change_folder(std::string_view folder);
char separator();
inline constexpr int os_windows = 6;
inline constexpr int os_unix = 2;
int os_code();
// The help page: a browser command registered with set_browser (split into words, the
// page last), else the desktop's opener.  False when it cannot be shown.
void set_browser(std::string_view command);
bool show_help(std::string_view page);
// A line of the program's own in the transcript ("note" and the quoted text), for the
// stand-ins of parts a program is built without; nothing on a desktop.
void program_note(std::string_view text);

}  // namespace winteracter
