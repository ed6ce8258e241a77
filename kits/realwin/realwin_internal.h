// realwin_internal.h - state of the kit shared by its core and its backends.  Not for
// program code: programs include realwin.h only.
#pragma once

#include <ctime>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "realwin.h"

namespace kits_common {
struct start_extras;
}
namespace kits_common::drawing {
struct list;
struct font_request;
}

namespace realwin::detail {

// ---------------------------------------------------------------- display lists --

struct font_spec {
  std::string face = "Arial";
  int size = 10;  // points
  bool italic = false, underline = false, strikeout = false, bold = false;
  double angle = 0;  // degrees, counter-clockwise
};

enum class op_kind { pen, brush, font, line, rect, polyline, polygon, circle, text };

// One recorded drawing operation.  Coordinates are window fractions as given; every
// optional argument is resolved when the call is recorded (line starts, text colours),
// except the position of a text that continues the previous one, which depends on the
// font metrics and is resolved by whoever renders the list.
struct draw_op {
  op_kind kind = op_kind::line;
  int colour = 0;               // pen, brush, text
  int style = 0;                // pen style
  double width_fraction = -1;   // pen: fraction of the mean window size (-1: pixels)
  int width_pixels = 1;         // pen
  font_spec font;               // font
  std::vector<point> points;    // line/rect: 2; polyline/polygon: n; circle/text: 1
  double radius = 0;            // circle
  std::string text;             // text (Latin-1)
  int background = colour_transparent;
  int format = 0;               // text_continue, text_centre
};

struct display_list {
  std::vector<draw_op> ops;
  void clear() { ops.clear(); }
};

// One canonical line per operation: numbers rounded to 4 decimals, colours as numbers,
// texts quoted with \" \\ and \xNN escapes for bytes outside printable ASCII.
std::string dump_op(const draw_op& op);
std::string dump_list(const display_list& list);
std::string quote(std::string_view text);
std::string fixed4(double v);
// The list in the kits' drawing form (kit_drawing.h), as the renderers draw it.
kits_common::drawing::list to_drawing(const display_list& list);
kits_common::drawing::font_request font_request_of(const font_spec& font);

// ------------------------------------------------------------------------ state --

struct window_state {
  int id = 0;
  bool is_main = false;
  bool is_text = false;
  bool is_dialog = false;  // a modeless dialog's window
  std::string title;
  double fx = 0, fy = 0, fw = 0, fh = 0;  // desktop fractions
  int px = 0, py = 0, pw = 0, ph = 0;     // pixels (client size pw x ph)
  int style = 0, font = 0, icon = 0, cursor = 0, brush = 0;
  paint_callback paint;
  close_callback close;
  bool paint_active = true;  // the paint callback (not the recording) paints the window
  display_list paint_list;   // what the paint callback drew last
  display_list recording;    // the autopaint recording
  display_list overlay;      // direct drawing since the last repaint
  int recording_context = 0; // the open recording's context (0: none)
  std::vector<std::string> lines;  // text windows
  int selection_start = -1, selection_end = -1;
  mouse_callback mouse;
  int mouse_mask = 0;
  // main window
  std::span<menu_item> menu_bar;
  std::span<status_item> status_bar;
  std::span<toolbar_item> toolbar;
  int dialog = 0;  // the modeless dialog this window shows
  int parent = 0;
  // A secondary graphics window stays off the screen until it has something to show (a
  // window made only to own a question would stand empty behind it).
  bool shown = true;
  pixel_rect frame{};  // where the kit put the window, frame included (screen pixels)
};

// The screen as the kit places windows on it: the part panels leave to windows, and the
// frame the window manager puts round a window's client area.
struct screen_geometry {
  int width = 0, height = 0;
  pixel_rect available{};
  int frame_left = 0, frame_top = 0, frame_right = 0, frame_bottom = 0;
  // The width a title bar takes beside its title (icon and buttons).
  int title_reserve = 120;
};

// Where a window goes: the frame rectangle of the requested one (x, y, width, height in
// screen pixels, frame included) inside the available area: its own size where the area
// holds it, else scaled down keeping its proportions; moved only as far as it must.
pixel_rect fit_frame(int x, int y, int width, int height, const screen_geometry& s);
// Where a box of this frame size goes over its owner's frame: centred on it; beside it
// when the owner shows something the box may ask about (at its right or left, level with
// its top, or centred below or above it: the first place the screen holds, below the
// boxes already open there, taken); centred on the screen without an owner.
pixel_rect place_box(const screen_geometry& s, const pixel_rect* owner, bool owner_has_content,
                     int width, int height, std::span<const pixel_rect> taken = {});
// The title a box shows and the frame width it needs to show it whole: the title is
// elided in the middle only when the available width cannot hold it.
std::string box_title(const std::string& title, const screen_geometry& s, int& width);

enum class context_kind { window, recording, paint, bitmap, print };

struct context_state {
  int id = 0;
  context_kind kind = context_kind::window;
  int target = 0;  // window or bitmap
  display_list* list = nullptr;
  int pen_colour = 0;
  int brush_colour = colour_white;
  font_spec font;
  int text_colour = 0;
  point position;  // end of the previous segment
  bool has_position = false;
  int width = 0, height = 0;  // pixel size of the target (bitmaps, prints)
};

struct bitmap_state {
  int id = 0;
  int width = 0, height = 0;
  display_list list;
};

struct dialog_state {
  int id = 0;  // modeless: its window handle; modal: a handle for the call
  std::span<dialog_item> items;
  std::string title;
  int x = 0, y = 0, width = 0, font = 0, parent = 0;
  int owner = 0;          // the shown window the dialog stands over (0: none)
  bool run_box = false;   // modeless, opened by the program's own work: closes at its end
  bool modeless = false;
  bool open = false;
  int result = 0;
};

// ---------------------------------------------------------------------- backend --

class backend {
 public:
  virtual ~backend() = default;
  virtual backend_kind kind() const = 0;
  // A transcript is wanted: the core then describes every call with an effect.
  virtual bool records() const { return false; }
  // The transcript also describes where windows and boxes go.
  virtual bool records_geometry() const { return false; }
  virtual void note(const std::string& line) { (void)line; }

  virtual void desktop_size(int& width, int& height) = 0;
  // The screen windows are placed on (by default the desktop, without panels or frames).
  virtual screen_geometry screen();
  // Where a window stands now, frame included; false: where the kit put it.
  virtual bool window_frame(const window_state& w, pixel_rect& frame) { (void)w; (void)frame; return false; }
  virtual void window_created(window_state& w) = 0;
  // A window kept off the screen gets something to show.
  virtual void window_shown(window_state& w) { (void)w; }
  virtual void window_destroyed(int id) = 0;
  virtual void window_changed(window_state& w) { (void)w; }
  // The painting changed: show it (immediate: now, without waiting for the loop).
  virtual void window_repaint(window_state& w, bool immediate) = 0;
  virtual void window_to_front(window_state& w) { (void)w; }
  virtual void window_client_size(const window_state& w, int& width, int& height) = 0;
  virtual void window_command(window_state& w, int command) { (void)w; (void)command; }

  virtual void text_appended(window_state& w, const std::string& line) = 0;
  virtual bool text_read(window_state& w, std::string& line) = 0;
  virtual void text_selection_cleared(window_state& w) { (void)w; }
  virtual void text_scrolled_to_top(window_state& w) { (void)w; }
  virtual void window_flashed(window_state& w) { (void)w; }

  virtual void menu_item_changed(window_state& main, menu_item& item) { (void)main; (void)item; }
  virtual void toolbar_changed(window_state& main) { (void)main; }
  virtual void toolbar_item_changed(window_state& main, toolbar_item& slot) { (void)main; (void)slot; }
  virtual void status_bar_changed(window_state& main) { (void)main; }
  virtual void mouse_capture_changed(window_state& w) { (void)w; }

  virtual int message_box(const std::string& text, const std::string& title, int style,
                          int owner) = 0;
  virtual int dialog_run(dialog_state& d) = 0;
  virtual void dialog_open_modeless(dialog_state& d, window_state& w) = 0;
  virtual void dialog_item_changed(dialog_state& d, int index) { (void)d; (void)index; }
  virtual bool file_dialog(bool save, std::string& file, const std::string& title,
                           const std::string& folder, const std::vector<file_filter>& filters,
                           int flags) = 0;
  virtual int colour_dialog(const std::string& prompt, int initial, int owner) = 0;
  virtual bool font_dialog(const std::string& title, font_spec& spec, int owner) = 0;
  virtual bool print_dialog(const std::string& document, int owner, int& width, int& height) = 0;
  virtual void print_page(const display_list& list, int width, int height) { (void)list; (void)width; (void)height; }

  virtual void loop() = 0;
  virtual void yield() = 0;
  virtual void timer_started(int id, int milliseconds) { (void)id; (void)milliseconds; }
  virtual void timer_stopped(int id) { (void)id; }
  virtual void clipboard(const std::string& text) { (void)text; }
  // Width in pixels of a text in a font.
  virtual double text_width(const font_spec& font, const std::string& text) = 0;
  virtual bool save_bitmap(const bitmap_state& b, const std::string& file) = 0;
  virtual bool help(const std::string& file, int command) { (void)file; (void)command; return false; }
  virtual void load_picture(int handle, const std::string& name, bool icon) { (void)handle; (void)name; (void)icon; }
  // Processes really start (the headless backend may only record them).
  virtual bool spawn_allowed() { return true; }
  // A console window opened (spawn_console): it takes typed lines from now on, and the
  // backend services the consoles (service_consoles) while its loop runs.
  virtual void console_opened(window_state& w) { (void)w; }
  // A line typed in a console window: 1 and the line, 0 none yet, -1 no more to come.
  virtual int console_input(window_state& w, std::string& line) { (void)w; (void)line; return -1; }
  // The hour-glass while a command runs.
  virtual void busy(bool on) { (void)on; }
  // The local time the status bar shows (the wall clock unless the backend says other).
  virtual std::tm local_time();
};

// The headless backend (always available) and the Qt one when it is linked in.
std::unique_ptr<backend> make_headless_backend();
using backend_factory = std::unique_ptr<backend> (*)();
// Set by the Qt backend's registration object when it is linked into the executable.
extern backend_factory qt_backend_factory;

// ------------------------------------------------------------------------- core --

backend& current();
bool has_backend();
// Describes a call in the transcript (when the backend keeps one).
void note(const std::string& line);
bool recording_transcript();
bool recording_geometry();

window_state* find_window(int id);
const std::map<int, std::unique_ptr<window_state>>& windows();
context_state* find_context(int id);
bitmap_state* find_bitmap(int id);
dialog_state* find_dialog(int id);
const font_spec* find_font(int id);
int find_brush_colour(int id);  // -1 when the handle names no brush
std::string picture_name(int handle);
// The standard cursor id of a cursor handle (cursor_arrow for an unknown handle).
int standard_cursor(int handle);
// How deep the program's dispatcher is running now (0: not at all).
int dispatch_depth();
// What the current toolbar's buttons show (one state per slot of the main window's toolbar).
const std::vector<int>& toolbar_shown_states();
std::string resource_folder();
int new_handle();

// Events from a backend to the program.
void deliver_command(int window, int command, int wparam = 0, int lparam = 0);
void deliver_close(int window);
int deliver_mouse(const mouse_event& e);
void deliver_key(int window, bool down, int key);
void deliver_timer(int id);
// A button of an open dialog was pressed: runs its callback or closes the dialog (modal:
// sets d.result and returns true when the dialog must close).
bool deliver_dialog_button(dialog_state& d, int index);
int deliver_dialog_callback(dialog_state& d, int index);  // scroll bars, lists
void deliver_paint(window_state& w);
// The user closed a secondary window (text windows, dialogs): forget it.
void window_closed_by_user(int id);
void set_selection(int window, int start, int end);
// Radio buttons: choose item index (1-based) of its group.
void choose_radio(std::span<dialog_item> items, int index);
// The window a box asked for over `requested` stands over: that window when it is on
// the screen, else the main window when it is, else none (0).
int box_owner(int requested);
// Where a box of this frame size goes over its owner (box_owner's result); self: the
// window of the modeless box being placed.
pixel_rect box_frame(int owner, int width, int height, int self = 0);
// True when a window shows something (text lines or drawing).
bool shows_content(const window_state& w);
// The console windows of spawn_console: their children's output shown, typed lines
// passed on, ended children's windows let go.  True while a console child still runs.
bool service_consoles();
// What every child of the kit gets besides its arguments: the environment without the
// kit's script and transcript (REALWIN_CHILD_SCRIPT becomes its script), and for a
// console its input and output through the kit.
kits_common::start_extras child_extras(bool console);
// A child started without wait, by its command line (what wait_for_child writes).
void remember_child(int pid, const std::string& command_line);
// The console window of a child just started with our ends of its input and output;
// waiting for such a child keeps the windows alive and shows its last lines.
void open_console(int pid, int window, int input, int output);
int wait_console_child(int pid);
// Makes the kit's error report.
void kit_error(const std::string& text);
// Forgets everything (windows, handles, records of the kit) and the backend.
void reset_kit();

}  // namespace realwin::detail
