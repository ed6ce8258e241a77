// realwin.h - the RealWin GUI kit: one narrow, handle-based interface for the windowed
// programs (wpravon, plotvue, wdikhot04).
//
// Program code sees only this header (and, in tests, realwin_headless.h); no toolkit type
// appears here.  Two backends implement it:
//   - the scripted headless backend (always built; the default for tests and batch runs):
//     drawing is recorded as display lists, every other call goes to a transcript and a
//     script queue answers dialogs and injects events;
//   - the Qt 6 Widgets backend (built with TESS_WITH_QT), for real use on a desktop.
// initialize_realwin() picks Qt when it is linked in and a display is available, and the
// headless backend otherwise or on request (request_backend, or REALWIN_BACKEND=headless).
//
// Conventions of the whole interface:
//   - Handles (windows, contexts, fonts, brushes, bitmaps, icons, cursors) are ints;
//     0 means none.  A dialog opened modeless is a window handle.
//   - Colours are packed r + 256*g + 65536*b (255 is red); rgb() packs them.
//   - Positions and real widths in drawing calls are window fractions: x from 0 (left) to
//     1 (right), y from 0 (top) to 1 (bottom).  A text position is the top-left corner of
//     the first character cell.  Window positions and sizes are fractions of the desktop.
//   - Texts are byte strings in the Windows Latin-1 code page, kept byte for byte; the
//     Qt backend converts at its boundary.
//   - Optional arguments are C++ default arguments or std::optional (absent = nullopt).
//   - Item indices passed to callbacks count from 1.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The program's command dispatcher.  The kit calls it by name for every menu command and
// toolbar button (command = the command id), for timers of identifier 8192 or more
// (command = the timer id; the result is ignored) and for key events (command =
// 16640 key down / 16641 key up, wparam = the key code).  A true result means handled.
// For a false result on a menu or toolbar command the kit applies its own meaning of its
// reserved ids (see realwin_knows_command).  The kit carries a weak default that handles
// nothing, so executables without a dispatcher still link.
bool rw_control(int& command, int& window, int& wparam, int& lparam);

namespace realwin {

// ---------------------------------------------------------------- kit start and loop --

enum class backend_kind { automatic, headless, qt };

// Asks for a backend before initialize_realwin (automatic = Qt when linked and a display
// is available).  The environment variable REALWIN_BACKEND (headless|qt) overrides
// automatic.
void request_backend(backend_kind kind);
// The backend in use (automatic before initialize_realwin).
backend_kind current_backend();

// Prepares the kit; must run before any window, message box or dialog.  Safe to repeat.
void initialize_realwin();
// The message loop: dispatches window messages, menu commands, timers and mouse events
// until the main window is destroyed (headless: until the script holds no more events).
void realwin_loop();
// Processes the events that are pending now and returns (modeless dialogs' buttons,
// repaints, timers); for long computations that must keep a stop button alive.  Menu
// commands wait for the loop: the dispatcher is not re-entrant.
void temporary_yield();
// True for the ids the kit reserves for itself: those with the bit 16384 set.
bool realwin_knows_command(int command);

// Reserved command ids.  For a false result of rw_control the kit closes the main window
// on id_exit (sends it the close request, which runs its close callback) and applies the
// window commands below (minimise, maximise, restore, repaint the main window); other
// reserved ids are ignored.
inline constexpr int id_exit = 16385;
inline constexpr int id_minimise = 16386;
inline constexpr int id_maximise = 16387;
inline constexpr int id_restore = 16388;
inline constexpr int id_repaint = 16389;
// Key events through rw_control: command = message number + 16384.
inline constexpr int id_key_down = 16640;
inline constexpr int id_key_up = 16641;
// Timers delivered through rw_control have ids of 8192 or more; unless both bits 8192
// and 16384 are set the kit kills the timer before the call (a one-shot timer).
inline constexpr int timer_first_id = 8192;
inline constexpr int timer_repeat_bits = 8192 | 16384;
// Key codes the kit looks at itself: for a key-down of one of these it refreshes the
// status-bar key indicators before calling rw_control.
inline constexpr int vk_caps_lock = 20;
inline constexpr int vk_num_lock = 144;
inline constexpr int vk_scroll_lock = 145;

// Operating-system flags the kit sets at start.  The Windows families are never set on
// this platform; posix is.
struct os_flags_type {
  bool win32s = false, win95 = false, win98 = false;
  bool winnt = false, winnt351 = false, winnt40 = false;
  bool posix = false;
};
const os_flags_type& os_flags();

// ------------------------------------------------------------------------- colours --

constexpr int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
inline constexpr int colour_black = 0;
inline constexpr int colour_white = 16777215;
inline constexpr int colour_transparent = -1;  // as a text background

// ------------------------------------------------------------------ menus, toolbars --

// Menu flags (Windows values).  For a popup item the kit adds menu_popup.
inline constexpr int menu_enabled = 0;
inline constexpr int menu_grayed = 1;
inline constexpr int menu_disabled = 2;
inline constexpr int menu_checked = 8;
inline constexpr int menu_popup = 16;
inline constexpr int menu_separator = 2048;

// One menu item.  The program fills it with set_menu_item before the menu is created and
// keeps it alive as long as the menu; create_main_window stores in it the handle of the
// menu that holds it.  From then on the program names the item by its record.
struct menu_item {
  std::string label{};        // "&" marks the mnemonic letter; at most 128 characters
  std::string help{};         // shown in the status bar while the item is highlighted
  std::string accelerator{};  // at most 16 characters
  menu_item* submenu = nullptr;  // for a popup: its items ...
  int submenu_count = 0;         // ... and their count
  int command_id = 0;            // for a command item
  int flags = 0;                 // menu_* flags
  bool filled = false;           // set by set_menu_item
  int menu_handle = 0;           // set when the menu is created
};

// Fills one menu-item record; absent texts are blank, absent numbers 0.
void set_menu_item(menu_item& item, std::string_view label = {}, std::string_view help = {},
                   std::string_view accelerator = {}, std::span<menu_item> submenu = {},
                   int command_id = 0, int flags = 0);
// Changes the item (by its command id, in the menu that holds it): replaces its grayed,
// disabled and checked bits (1, 2, 8) by those of state, then redraws the menu bar.
// Refused (false, kit error report) for a record never filled.
bool update_menu_item(menu_item& item, int state);

// Toolbar.  A tool-bitmap record names either a standard image strip (number 0: the
// small colour images of the system toolbar; the image is chosen by the slot's 1-based
// index) or a bitmap loaded with load_bitmap.
struct tool_bitmap {
  int standard_bitmap = -1;  // >= 0: a standard strip
  int bitmap = 0;            // else: a bitmap handle
  bool filled = false;
};
void set_tool_bitmap_item(tool_bitmap& record, std::optional<int> standard_bitmap,
                          int bitmap_handle = 0);

inline constexpr int toolbar_button = 0;
inline constexpr int toolbar_separator = 1;
inline constexpr int toolbar_shown = 4;   // enabled and shown
inline constexpr int toolbar_hidden = 8;  // hidden and disabled

struct toolbar_item {
  const tool_bitmap* bitmap = nullptr;
  int image_index = 0;  // 1-based within a strip; 0 for a single picture
  int command_id = 0;
  int style = toolbar_button;
  int state = toolbar_shown;
  std::string tooltip{};  // at most 128 characters
  bool filled = false;
};
// Fills one toolbar slot; a separator gives only the style.
void set_toolbar_item(toolbar_item& slot, const tool_bitmap* bitmap = nullptr,
                      int image_index = 0, int command_id = 0, int style = toolbar_button,
                      int state = toolbar_shown, std::string_view tooltip = {});
// Replaces the toolbar of the main window by these slots.
void set_toolbar(std::span<toolbar_item> slots);
// Sends the enable and the show or hide request for the slot's command id to the toolbar
// shown now (every button of that id; a separator: that slot) and stores the state.
bool update_toolbar_item(toolbar_item& slot, int state);

// Status bar.
inline constexpr int status_num_lock = 1;   // "NUM" while Num Lock is on
inline constexpr int status_caps_lock = 2;  // "CAPS" while Caps Lock is on
inline constexpr int status_time = 4;       // "%2d:%2.2d" hours, minutes
inline constexpr int status_date = 7;       // "%2.2d-%2.2d-%4d" month, day, year
inline constexpr int status_text = 12;      // the item's text

struct status_item {
  float width = 0;  // share of the bar's width, 0..1
  int kind = status_text;
  int generation = 0;  // kit bookkeeping: an older record is blanked before a change
  std::string text{};    // at most 128 characters
};
void set_status_item(status_item& item, int kind, float width, std::string_view text = {});
// Shows these items (the first items.size() records) in the main window's status bar.
void set_status_bar(std::span<status_item> items);
// What an item shows now (kinds 1, 2, 4, 7 computed by the kit).
std::string status_item_text(const status_item& item);

// --------------------------------------------------------------------------- windows --

// Drawing callbacks get a drawing context (see Drawing).  The close callback gets the
// window being closed; 0 keeps the window open, anything else lets the kit destroy it.
using paint_callback = std::function<void(int context)>;
using close_callback = std::function<int(int& window)>;

// Mouse events (also the bits of a capture mask).
inline constexpr int mouse_left = 512;            // 0x200 left button
inline constexpr int mouse_right = 2048;          // 0x800 right button
inline constexpr int mouse_move = 4096;           // 0x1000 pointer motion
inline constexpr int mouse_rubber_band = 32768;   // 0x8000 a finished drag rectangle

struct pixel_rect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
struct mouse_event {
  int event = 0;     // one of mouse_*
  int x = 0, y = 0;  // pointer position in pixels of the window's client area
  int window = 0;
  pixel_rect rect{};   // the rubber band, for mouse_rubber_band
  // On a text window: the selection at the end of a drag (character offsets, -1 none).
  int selection_start = -1, selection_end = -1;
};
using mouse_callback = std::function<int(const mouse_event&)>;

// Standard cursors.
inline constexpr int cursor_arrow = 32512;
inline constexpr int cursor_ibeam = 32513;
inline constexpr int cursor_wait = 32514;
inline constexpr int cursor_cross = 32515;
inline constexpr int cursor_hand = 32649;

// Window style words.  A style with the bit style_text_bit is a scroll-text window (lines
// are appended at the end, the user can scroll back, select and copy); any other style
// is a graphics window whose drawing is recorded and repainted.
inline constexpr int style_text_bit = 0x0800;
inline constexpr int style_scroll_text = 0x6800;  // 26624
inline constexpr int style_graphics = 0;

// Creates the main window: the menus (recursively through the sub-menu arrays), the
// status bar and the toolbar from their records; shows it and returns its handle.  x, y,
// width, height are fractions of the desktop, each pixel value capped at the desktop
// extent.  A style with style_text_bit makes the client area a scroll-text area (the
// window then also takes write_scroll_line); font is its font.  Returns 0 and reports
// "Unable to create main window" on failure.
int create_main_window(std::string_view title, std::span<menu_item> menu_bar,
                       std::span<status_item> status_bar, std::span<toolbar_item> toolbar,
                       double x, double y, double width, double height, int icon = 0,
                       int cursor = 0, int background_brush = 0, paint_callback paint = {},
                       close_callback close = {}, int style = style_graphics, int font = 0);
// The main window's handle (0 before creation or after its destruction).
int main_window();

// Creates a secondary window: a graphics window, or a scroll-text window (style with
// style_text_bit, or a file_to_show given, whose lines it then shows).  A graphics
// window comes onto the screen when it first has something to show (a recording, direct
// drawing, a paint callback, a repaint, the foreground, a mouse capture): one made only
// to own a dialog never stands empty behind it.  Windows of every kind keep inside the
// part of the screen panels leave free (their sizes are those of the frame, fractions of
// that part): their own size where it holds them, else scaled down keeping their
// proportions, moved only as far as they must.  A mouse callback
// given here gets every mouse event of the window; on a text window a finished drag
// selection comes as mouse_rubber_band with the selection's offsets.
int create_window(std::string_view title, double x, double y, double width, double height,
                  int style = style_graphics, int font = 0, int icon = 0,
                  std::string_view file_to_show = {}, mouse_callback mouse = {});

// A window redefinition: every field given replaces the window's definition.  A paint
// callback given here becomes the window's painting again (see start_autopaint).
struct window_definition {
  std::optional<int> background_brush{};
  std::optional<int> cursor{};
  std::optional<int> icon{};
  std::optional<std::string> title{};
  paint_callback paint{};
};
void redefine_window(int window, const window_definition& changes);
// Repaints the window now (runs its paint callback when that is its painting).
void update_window(int window);
bool window_exists(int window);
void destroy_window(int window);
// Brings a window to the front.
void set_foreground(int window);
// Client-area size in pixels (0, 0 for no window).
void get_window_size(int window, int& width, int& height);
void get_desktop_size(int& width, int& height);
// Pixel <-> window-fraction conversions of a window's client area.
void point_to_portion(int window, int px, int py, double& fx, double& fy);
void portion_to_point(int window, double fx, double fy, int& px, int& py);
void rect_to_portion(int window, const pixel_rect& r, double& fx0, double& fy0, double& fx1,
                     double& fy1);

// Scroll-text windows.
// Appends one line (shown at once); false when the window is no text window.
bool write_scroll_line(int window, std::string_view line);
// Waits until the user has typed one line in the window and returns it (cut at
// max_length characters).  False when none comes (window closed, script empty): the
// text is then empty.
bool read_scroll_line(int window, std::string& text, int max_length = 128);
// The window's lines and its selected text (empty without a selection).
std::vector<std::string> scroll_lines(int window);
std::string scroll_selection(int window);
void clear_scroll_selection(int window);
// Shows the text window from its first line (the view, not the lines, moves).
void scroll_to_first_line(int window);
// Draws the user's attention to a window (its frame or task-bar entry flashes).
void flash_window(int window);

// Mouse capture: routes the events of the mask to the callback; the callback may start
// a new drawing.  With mouse_rubber_band in the mask a left drag draws a rubber band and
// ends with a mouse_rubber_band event; a left click without drag gives mouse_left.
void capture_mouse_events(int window, mouse_callback callback, int event_mask);
void release_mouse_events(int window);

int load_cursor(int standard_cursor_id);
// Icons and bitmaps are looked up by name, without regard to case, in the resource
// folder (set_resource_folder, or REALWIN_RESOURCES) as <name>.png or <name>.bmp; a name
// without a file still gets a handle (a placeholder picture).
void set_resource_folder(std::string_view folder);
int load_icon(std::string_view resource_name);
int load_bitmap(std::string_view resource_name);

// ------------------------------------------------------------------------- drawing --

// Contexts.  Every drawing call names one.  A window handle used as a context draws on
// the window directly (shown until the next repaint, not recorded).
// start_autopaint clears the window's recording and opens a new one: calls on the
// returned context are drawn and recorded, and the kit replays the recording on every
// repaint; from then on the recording, not the paint callback, is the window's painting
// (until redefine_window gives a paint callback again).  restart_autopaint appends to the
// recording.  end_autopaint closes it and shows it.
int start_autopaint(int window);
int restart_autopaint(int window);
void end_autopaint(int context);

inline constexpr int pen_solid = 0;
inline constexpr int pen_dashed = 1;
inline constexpr int pen_dotted = 2;
// A pen: without a width it is 1 pixel wide; width_fraction is a fraction of the mean of
// the window's width and height.  The pen is selected into the context.
void new_pen(int context, int colour, int style = pen_solid,
            std::optional<double> width_fraction = std::nullopt,
            std::optional<int> width_pixels = std::nullopt);
// A brush: the fill colour of rectangles, polygons and circles.  Selected into the
// context.
void new_brush(int context, int colour);
// A solid brush not tied to a context (window backgrounds).
int create_brush(int colour);

// One segment.  A missing start point continues from the end of the previous segment;
// a missing x_to or y_to takes the start point's value.
void draw_line(int context, std::optional<double> x_to, std::optional<double> y_to,
               std::optional<double> x_from = std::nullopt,
               std::optional<double> y_from = std::nullopt);
struct point {
  double x = 0, y = 0;
};
// Filled with the brush, outlined with the pen.
void draw_rectangle(int context, double x0, double y0, double x1, double y1);
void draw_polyline(int context, std::span<const point> points);
void draw_polygon(int context, std::span<const point> points);
// A circle of centre (x, y) and radius r, r a fraction of the mean window size; filled
// with the brush, outlined with the pen.
void draw_circle(int context, double x, double y, double r);

// Text.  colour: std::nullopt takes the context's text colour (black at the start);
// background colour_transparent (-1) means transparent.
inline constexpr int text_continue = 1;  // continue after the previous text
inline constexpr int text_centre = 2;    // centred across the window; wrapped at blanks
void write_text(int context, std::string_view text, double x, double y,
                std::optional<int> colour = std::nullopt, int background = colour_transparent,
                int format = 0);
// Width of the text in the context's font, in window fractions.
double get_text_extent(int context, std::string_view text);
void set_text_colour(int context, int colour);

// Fonts.  select_font makes a font: face, size in points, the four switches and an
// optional rotation in degrees (the escapement, held in tenths of a degree); returns its
// handle.  new_font makes one and selects it into a context; set_font selects one.
// Faces map to metric-compatible free fonts ("Times New Roman" -> Liberation Serif,
// "Courier New"/"courier" -> Liberation Mono, "Arial" -> Liberation Sans); texts in the
// "Symbol" face show its Greek letters ("q" theta, "m" mu, "l" lambda, ...).
int select_font(std::string_view face, int size, bool italic = false, bool underline = false,
                bool strikeout = false, bool bold = false, double angle = 0);
int new_font(int context, std::string_view face, int size, bool italic = false,
             bool underline = false, bool strikeout = false, bool bold = false,
             double angle = 0);
void set_font(int context, int font);
struct font_data {
  std::string face{};  // at most 20 characters
  int size = 0;
  bool italic = false, underline = false, strikeout = false, bold = false;
  double angle = 0;
};
// False for a handle that names no font.
bool get_font_data(int font, font_data& data);

// Bitmaps: an off-screen picture of a size in pixels, drawn through a bitmap context and
// written out as a Windows bitmap file (BMP).
int create_bitmap(int width, int height);
int start_bitmap_draw(int bitmap);
void end_bitmap_draw(int context);
// Converts to a device-independent bitmap (a handle); save_dib writes it (true: done).
int bitmap_to_dib(int bitmap);
bool save_dib(int dib, std::string_view file_name);
void release_dib(int dib);
void delete_bitmap(int bitmap);

// Printing: asks for a printer and returns a print context (0 when the user cancels);
// end_print prints what was drawn on it.
int start_print(std::string_view document_name = {}, int owner = 0);
void end_print(int context);

// ---------------------------------------------------------- message boxes, dialogs --

// Message-box style words (Windows values).
inline constexpr int mb_ok = 0x0;
inline constexpr int mb_ok_cancel = 0x1;
inline constexpr int mb_abort_retry_ignore = 0x2;
inline constexpr int mb_yes_no_cancel = 0x3;
inline constexpr int mb_yes_no = 0x4;
inline constexpr int mb_retry_cancel = 0x5;
inline constexpr int mb_icon_error = 0x10;
inline constexpr int mb_icon_question = 0x20;
inline constexpr int mb_icon_warning = 0x30;
inline constexpr int mb_icon_information = 0x40;
inline constexpr int mb_set_foreground = 0x10000;  // always added by the kit
// Return codes.
inline constexpr int id_ok = 1;
inline constexpr int id_cancel = 2;
inline constexpr int id_abort = 3;
inline constexpr int id_retry = 4;
inline constexpr int id_ignore = 5;
inline constexpr int id_yes = 6;
inline constexpr int id_no = 7;

// A modal box showing the text; the title is blank when absent.  The owner defaults to
// the main window.  Boxes and dialogs stand over their owner when it is on the screen
// (else over the main window, else in the middle of the screen): centred on it, or
// beside it when it shows text or drawing the box may ask about; they are wide enough
// for their whole title where the screen allows.  Returns the code of the button pressed; a box closed without a
// button gives the code of its Cancel (or No, or its only OK) button.
int message_box(std::string_view text, std::optional<std::string_view> title = std::nullopt,
                int style = mb_ok, int owner = 0);
// The code a box of this style returns when it is closed without a button.
int message_box_cancel_code(int style);

// Dialogs built item by item.  Item kinds (the kit's codes):
inline constexpr int item_ok = 1;          // "OK" button: closes with 1
inline constexpr int item_cancel = 2;      // "Cancel" button: closes with 2
inline constexpr int item_button_3 = 3;    // buttons with their own captions: close with
inline constexpr int item_yes = 6;         //   their kind code, unless they have a
inline constexpr int item_no = 7;          //   callback (then the callback runs and the
inline constexpr int item_button_9 = 9;    //   dialog stays open)
inline constexpr int item_radio = 11;      // radio button: consecutive ones form a group
inline constexpr int item_tick = 12;       // check box
inline constexpr int item_edit_integer = 13;
inline constexpr int item_edit_real = 14;
inline constexpr int item_edit = 15;       // text edit field
inline constexpr int item_hscroll = 16;    // horizontal scroll bar
inline constexpr int item_list = 17;       // list box
inline constexpr int item_group = 18;      // group box
inline constexpr int item_text = 20;       // static text
// A static text with this option in its options field does not end a radio group: the
// radio buttons before and after it form one group (a heading inside a group).
inline constexpr int text_joins_radio_group = 1;
bool is_button_kind(int kind);  // kinds 1 to 10

struct dialog_item;
// Runs while the dialog is open (push buttons, scroll-bar moves): gets the item array and
// the 1-based index of the item that fired.  It works on the open dialog through
// update_dialog_item_s.  0 keeps the dialog open; another value closes it with that
// value as the dialog's result.
using dialog_callback = std::function<int(std::span<dialog_item> items, int index)>;

// The values of set_dialog_item, in the order of its arguments; fields left out take
// the kit's defaults (position -1: placed by the kit below the item before).
struct dialog_item_values {
  int kind = item_text;
  std::string label{};
  std::string text{};
  int value = 0;  // radio/tick state (1 on), integer field, scroll bar, list choice (1-based)
  int x = -1, y = -1, width = 0;
  dialog_callback callback{};
  int font = 0;
  int options = 0;
  int min_value = 0, max_value = 0, step = 1;
  double real_value = 0, real_min = 0, real_max = 0, real_step = 0;
  std::string format{};
  std::vector<std::string> list{};  // entries of a list box
};
// The kit's item record: what it shows and what the user left in it after the dialog
// (text, value, real_value).
struct dialog_item : dialog_item_values {
  bool defined = false;
  int dialog = 0;  // the open dialog that shows the item (0: none)
};
void set_dialog_item(dialog_item& item, const dialog_item_values& values);
void set_dialog_item(dialog_item& item, int kind, std::string_view label = {},
                     std::string_view text = {}, int value = 0, int x = -1, int y = -1,
                     int width = 0, dialog_callback callback = {}, int font = 0);

inline constexpr int dialog_modeless = 1;
// Shows the dialog modally and returns the result of the button that closed it (its kind
// code: 1 OK, 2 Cancel; closing the window gives 2).  Items read back whatever the result.
// With dialog_modeless in options (and a parent window, which takes the dialog with it
// when destroyed) it opens the dialog, returns at once with the dialog's window handle,
// and the buttons' callbacks run whenever the program processes messages; the item array
// must then live as long as the dialog is open.
int dialog_box(std::span<dialog_item> items, std::string_view title, int x = 0, int y = 0,
               int width = 0, int font = 0, int parent = 0, int options = 0);
// A modeless dialog the program opens in the course of its own work (not from a menu
// command or toolbar button: a stop button beside a long computation) belongs to that
// work; run_finished closes every such dialog still open, as the work it stops is over.
void run_finished();
// Changes an item of the open dialog (its text, or its integer value).
void update_dialog_item_s(dialog_item& item, std::string_view text);
void update_dialog_item_s(dialog_item& item, int value);

// ---------------------------------------------------- file dialogs and choosers --

struct file_filter {
  std::string description{};
  std::string pattern{};  // "*.dat; *.uxd" - patterns separated by ";", matched without case
};
inline constexpr int ofn_overwrite_prompt = 0x2;
inline constexpr int ofn_path_must_exist = 0x800;
inline constexpr int ofn_file_must_exist = 0x1000;  // 4096
// The file-open and file-save dialogs.  file is the name offered and the name chosen
// (full path); they start in initial_folder.  Return 0 when the user cancels.  On a
// choice the process's current folder becomes the chosen file's folder.  Descriptions and
// patterns lose trailing blanks.
int get_open_file_name(std::string& file, std::string_view title, std::string_view initial_folder,
                       std::span<const file_filter> filters, int flags = 0);
int get_save_file_name(std::string& file, std::string_view title, std::string_view initial_folder,
                       std::span<const file_filter> filters, int flags = ofn_overwrite_prompt);
// True when the file name (without folder) matches one of the ";"-separated patterns,
// without regard to case ("*" and "?" wildcards).
bool matches_filter(std::string_view name, std::string_view patterns);

// Colour chooser: a colour (>= 0), or -1 when cancelled.
int choose_color(std::string_view prompt, int initial = -1, int owner = 0);
// Font chooser: a new font handle, or 0 when cancelled; angle is the rotation the chosen
// font gets.
int choose_font(std::string_view title, std::optional<double> angle = std::nullopt,
                int owner = 0);

// ----------------------------------------------------------- clipboard, timers, help --

void copy_to_clipboard(std::string_view text);
// Starts a timer of identifier id (>= 8192) firing every milliseconds; re-setting an id
// restarts it.
void set_timer(int id, int milliseconds);
void kill_timer(int id);
// Opens a help file (command 11: its topics view).  False when it cannot be shown.
bool start_win_help(std::string_view help_file, int command);

// ------------------------------------------------- text, files, folders, processes --

// Change only the letters A-Z / a-z, in place.
void upper_case(std::string& text);
void lower_case(std::string& text);

// Copies a file; with replace false an existing target is kept (false).  True: copied.
bool copy_file(std::string_view from, std::string_view to, bool replace = false);
// Deletes a file by name, or every file matching a wildcard name ("*.tmp", "dir\\a*.x").
// Returns the number of files deleted (0 when none).
int delete_file(std::string_view name);
// The modification time of a file as 8 integers: year, month, day, minutes from UTC, hour,
// minute, second, millisecond (local time).  False when the file does not exist.
bool get_file_time(std::string_view file, int time[8]);
// The names (without folder) of the files matching a wildcard pattern, without regard to
// case, in the folder of the pattern (the current folder without one), sorted; -1 when the
// folder cannot be read.
int list_files(std::string_view pattern, std::vector<std::string>& names);
std::string get_current_directory();
bool set_current_directory(std::string_view folder);

// Paths.  The programs' "folder + \name" rules become native joins; names split on either
// separator.
std::string join_path(std::string_view folder, std::string_view name);
// Splits at the last "/" or "\": folder gets everything up to and including it, name the
// rest without trailing blanks; a path without separator gives a blank folder.
void split_path(std::string_view path, std::string& name, std::string& folder);
// The path with "\" turned into the native separator.
std::string native_path(std::string_view path);
// The folder with one native separator at its end (a blank folder stays blank).
std::string with_trailing_separator(std::string_view folder);

// Process start.  Never passes text through a shell: the program is found on PATH
// (posix_spawnp) and gets exactly these arguments.  With wait the call blocks until the
// child ends; working_folder (when not blank) is the child's current folder, else it
// inherits ours.  A start that fails is reported by the kit ("Unable to spawn process: "
// and the command line) in a message box.
// Children do not get the kit's script and transcript variables (REALWIN_SCRIPT,
// REALWIN_TRANSCRIPT); when REALWIN_CHILD_SCRIPT or REALWIN_CHILD_TRANSCRIPT is set, its
// value becomes the child's REALWIN_SCRIPT or REALWIN_TRANSCRIPT (a scripted run of the
// programs a scripted program starts).
struct spawn_result {
  bool started = false;
  int pid = 0;
  int exit_status = -1;  // when waited: the exit code, or -1 when killed by a signal
  int window = 0;        // spawn_console: the console window
};
spawn_result spawn(std::string_view program, const std::vector<std::string>& arguments,
                   bool wait = false, std::string_view working_folder = {});
// A console program: started as spawn starts it, in a scroll-text window of its own
// (titled title, or the program's bare name when title is blank) that shows its output
// and errors line by line and passes the lines typed in it to the program's input.
// With wait the call returns when the child has ended and its last lines are shown,
// processing repaints, timers and modeless dialogs' buttons meanwhile, as wait_for_child
// does; without, it returns at once and the window goes on showing the output whenever
// the program processes messages.  Closing the window ends the child.  Headless, the
// typed lines are the typed_line entries at the front of the script; after them the
// child's input ends, so that no scripted run waits for a line for ever.
spawn_result spawn_console(std::string_view program, const std::vector<std::string>& arguments,
                           bool wait = false, std::string_view working_folder = {},
                           std::string_view title = {});
// Waits for a child started without wait: repaints, timers and the buttons of modeless
// dialogs are processed meanwhile, menu commands and toolbar buttons wait for the loop.
// Returns its exit status (-1 when it was killed by a signal or is no child of ours).
int wait_for_child(int pid);
// The command-text form: a text whose words are separated by blanks and grouped by double
// quotes ("\"C:\\bin\\p.exe\"  a.dat b.cal") is split into a program and its arguments
// (split_command_line) and started as above, never by a shell.
spawn_result spawn_command(std::string_view command_line, bool wait = false,
                           std::string_view working_folder = {});
// Splits a command text into words: blanks separate words, double quotes group (and are
// removed); nothing else is interpreted.
std::vector<std::string> split_command_line(std::string_view command_line);

// ----------------------------------------------------------------- kit diagnostics --

// The kit's own error report (refused updates, failed starts ...): shown in a message
// box titled "RealWin" and kept here (the last one).
const std::string& last_kit_error();

}  // namespace realwin
