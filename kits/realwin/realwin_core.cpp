// The kit's core: records, windows, contexts, display lists and dialogs, the same for
// every backend.  What a user sees and answers is the backend's (realwin_internal.h).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "kit_files.h"
#include "realwin_internal.h"

namespace realwin {
namespace detail {

// While this is null, initialize_realwin makes the headless backend, even when qt was asked for by
// request or by environment.
backend_factory qt_backend_factory = nullptr;

namespace {

// One record holds the whole state. Windows, contexts, bitmaps, dibs, dialogs, fonts, brushes,
// cursors and pictures are keyed by numbers from the one counter last_handle, so a number names
// one object across these maps. A modeless dialog is the exception: it shares its number with its
// window. Timers are keyed by the ids the program chose.
struct kit_state {
  std::unique_ptr<backend> impl;
  backend_kind requested = backend_kind::automatic;
  int last_handle = 0;
  // Zero while there is no main window. create_main_window sets it and destroy_window clears it,
  // so functions that work on the main window must look it up on each call.
  int main_id = 0;
  std::map<int, std::unique_ptr<window_state>> windows;
  std::map<int, std::unique_ptr<context_state>> contexts;
  // An entry may outlive the context it names, so drawing_context checks with find_context before
  // it uses the number.
  std::map<int, int> direct_contexts;  // window -> its direct-drawing context
  std::map<int, std::unique_ptr<bitmap_state>> bitmaps;
  std::map<int, std::unique_ptr<bitmap_state>> dibs;
  // These lists belong to print contexts and have the context's number as key. The context holds a
  // bare pointer into its list, so the list must last at least as long as the context.
  std::map<int, std::unique_ptr<display_list>> prints;
  std::map<int, std::unique_ptr<dialog_state>> dialogs;
  std::map<int, font_spec> fonts;
  std::map<int, int> brushes;
  std::map<int, int> cursors;          // handle -> standard id
  std::map<int, std::string> pictures; // icon and bitmap handles -> resource name
  std::map<int, int> timers;           // id -> milliseconds
  // Runs parallel to the main window's toolbar span, one entry per slot. It is separate from the
  // slots' own state because update_toolbar_item can change what a button shows through a
  // different record with the same command id.
  std::vector<int> toolbar_state;      // what the current toolbar's buttons show
  std::string resources;
  std::string last_error;
  // set_status_item resets an item that carries another number before filling it.
  int status_generation = 1;
  // Both start as off and are flipped by deliver_key. They follow the key presses delivered to the
  // kit, not the keyboard's own state at the start.
  bool caps_lock = false, num_lock = false;
};

// A function-local static is built at the first call, so code that runs during the start of other
// source files can already use it.
kit_state& kit() {
  static kit_state k;
  return k;
}

// A display a user can answer on: X11 or Wayland, or a Qt platform named explicitly other
// than the invisible ones (a program on those would wait for answers nobody can give).
bool display_available() {
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* s = std::getenv(v);
    if (s && *s) return true;
  }
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  const std::string p = qpa ? qpa : "";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test:
  // "offscreen:x" is refused as well as "offscreen", while "xcb" passes. An unset or empty
  // variable counts as no display.
  return !p.empty() && p.rfind("offscreen", 0) != 0 && p.rfind("minimal", 0) != 0;
}

const char* kind_name(backend_kind k) {
  switch (k) {
    case backend_kind::headless: return "headless";
    case backend_kind::qt: return "qt";
    default: return "automatic";
  }
}

std::string num(double v) { return fixed4(v); }

using kits_common::trim_right;

}  // namespace

// Starts the kit on demand, so a program that creates a window without calling initialize_realwin
// first still gets a backend. Code that must not start one asks has_backend instead.
backend& current() {
  if (!kit().impl) initialize_realwin();
  return *kit().impl;
}

bool has_backend() { return static_cast<bool>(kit().impl); }

// The test for a backend comes first because impl is null before the start and during reset_kit.
// Lines noted at such times are dropped.
bool recording_transcript() { return has_backend() && kit().impl->records(); }

bool recording_geometry() { return recording_transcript() && kit().impl->records_geometry(); }

// The caller has built the text before the test here is made. Functions that would loop over many
// items just to describe them therefore ask recording_transcript first.
void note(const std::string& line) {
  if (recording_transcript()) kit().impl->note(line);
}

// The first handle is 1, which leaves 0 free as the answer for failure or none. Numbers are not
// given out again until reset_kit restarts the counter.
int new_handle() { return ++kit().last_handle; }

// The pointer holds until destroy_window removes the entry; adding other windows does not move it.
// After a callback or a wait for the user, look the window up again, because it may have been
// destroyed meanwhile.
window_state* find_window(int id) {
  auto it = kit().windows.find(id);
  return it == kit().windows.end() ? nullptr : it->second.get();
}

const std::map<int, std::unique_ptr<window_state>>& windows() { return kit().windows; }

context_state* find_context(int id) {
  auto it = kit().contexts.find(id);
  return it == kit().contexts.end() ? nullptr : it->second.get();
}

bitmap_state* find_bitmap(int id) {
  auto it = kit().bitmaps.find(id);
  return it == kit().bitmaps.end() ? nullptr : it->second.get();
}

dialog_state* find_dialog(int id) {
  auto it = kit().dialogs.find(id);
  return it == kit().dialogs.end() ? nullptr : it->second.get();
}

// The pointer goes to the element in the map and stays good while more fonts are added. Fonts are
// dropped only by reset_kit.
const font_spec* find_font(int id) {
  auto it = kit().fonts.find(id);
  return it == kit().fonts.end() ? nullptr : &it->second;
}

int find_brush_colour(int id) {
  auto it = kit().brushes.find(id);
  return it == kit().brushes.end() ? -1 : it->second;
}

// For "icon:main" the colon is at 4, so the text from 5 on, "main", is returned. Only the first
// colon counts, so a name with a colon of its own stays whole. An unknown handle gives an empty
// name.
std::string picture_name(int handle) {
  auto it = kit().pictures.find(handle);
  if (it == kit().pictures.end()) return {};
  return it->second.substr(it->second.find(':') + 1);  // without its "icon:"/"bitmap:" tag
}

const std::vector<int>& toolbar_shown_states() { return kit().toolbar_state; }

int standard_cursor(int handle) {
  auto it = kit().cursors.find(handle);
  return it == kit().cursors.end() ? cursor_arrow : it->second;
}

namespace {
// The number of rw_control calls now in progress, which can nest when the program opens a dialog
// or yields inside one. It lies outside kit_state, so reset_kit leaves it alone.
int depth = 0;
}
int dispatch_depth() { return depth; }

// A folder set by the program wins over the environment variable. The variable is read at each
// call and so may change between calls; without either the result is empty.
std::string resource_folder() {
  if (!kit().resources.empty()) return kit().resources;
  const char* env = std::getenv("REALWIN_RESOURCES");
  return env ? env : "";
}

// Keeps the text for last_kit_error and notes it. The box goes straight to the backend, past the
// public message_box, so the transcript has no message_box lines for it. A headless run shows no
// box, and before the start no backend is made just to report an error.
void kit_error(const std::string& text) {
  kit().last_error = text;
  note("kit error: " + quote(text));
  if (has_backend() && kit().impl->kind() != backend_kind::headless)
    kit().impl->message_box(text, "RealWin", mb_icon_error | mb_set_foreground, kit().main_id);
}

// The backend goes first, while the windows and lists it may refer to still exist; then the rest
// is replaced by a fresh state. The windows get no destroy notes or window_destroyed calls. The
// requested kind is carried over, so the next start makes the same choice, and handles begin at 1
// again.
void reset_kit() {
  kit_state& k = kit();
  k.impl.reset();
  backend_kind requested = k.requested;
  k = kit_state();
  k.requested = requested;
}

// -------------------------------------------------------------- event delivery --

namespace {
// The program's dispatcher, described before and after the call (what it does in between
// comes between the two lines).
bool call_control(int command, int window, int wparam, int lparam) {
  note("rw_control " + std::to_string(command) + " window=" + std::to_string(window) +
       " wparam=" + std::to_string(wparam) + " lparam=" + std::to_string(lparam));
  // The dispatcher gets copies, so the closing note names the command that was delivered even if
  // the program changes its arguments.
  int c = command, w = window, wp = wparam, lp = lparam;
  // Raised for the length of the call so that dialog_box can tell, through dispatch_depth, whether
  // it was reached from inside the dispatcher.
  ++depth;
  const bool handled = ::rw_control(c, w, wp, lp);
  --depth;
  note("rw_control " + std::to_string(command) + " -> " + (handled ? "true" : "false"));
  return handled;
}
}  // namespace

// The program has the first say. Only when rw_control returns false, and the command is one of the
// kit's own, does the kit act itself. The busy state covers the program's part alone and is over
// before any action of the kit.
void deliver_command(int window, int command, int wparam, int lparam) {
  current().busy(true);
  bool handled = call_control(command, window, wparam, lparam);
  current().busy(false);
  if (handled || !realwin_knows_command(command)) return;
  switch (command) {
    case id_exit:
      note("kit: close request to the main window");
      // An exit takes the same path as a close request, so the main window's close callback can
      // still refuse it by returning 0.
      if (kit().main_id) deliver_close(kit().main_id);
      break;
    case id_minimise:
    case id_maximise:
    case id_restore:
      if (window_state* m = find_window(kit().main_id)) current().window_command(*m, command);
      break;
    case id_repaint:
      if (kit().main_id) update_window(kit().main_id);
      break;
    default:
      break;
  }
}

// Without a close callback the result stays 1 and the window is destroyed. A callback that returns
// 0 keeps it open.
void deliver_close(int window) {
  window_state* w = find_window(window);
  if (!w) return;
  int result = 1;
  if (w->close) {
    close_callback cb = w->close;  // the callback may redefine the window
    int win = window;
    result = cb(win);
  }
  note("close window=" + std::to_string(window) + " -> " + std::to_string(result));
  // The callback may have destroyed the window itself, so it is looked up again and the earlier
  // pointer is no longer used.
  if (result != 0 && find_window(window)) destroy_window(window);
}

// An event reaches the callback only if the window exists, has a callback and has the event's bit
// in its mask; otherwise it is noted and answered with 0. The rectangle is noted only for a rubber
// band, the selection only when its start is not negative.
int deliver_mouse(const mouse_event& e) {
  window_state* w = find_window(e.window);
  if (!w || !w->mouse || !(w->mouse_mask & e.event)) {
    note("mouse " + std::to_string(e.event) + " window=" + std::to_string(e.window) +
         " ignored (no capture)");
    return 0;
  }
  mouse_callback cb = w->mouse;  // the callback may release the capture
  std::string line = "mouse " + std::to_string(e.event) + " at " + std::to_string(e.x) + " " +
                     std::to_string(e.y) + " window=" + std::to_string(e.window);
  if (e.event == mouse_rubber_band)
    line += " rect " + std::to_string(e.rect.x0) + " " + std::to_string(e.rect.y0) + " " +
            std::to_string(e.rect.x1) + " " + std::to_string(e.rect.y1);
  if (e.selection_start >= 0)
    line += " selection " + std::to_string(e.selection_start) + " " +
            std::to_string(e.selection_end);
  note(line);
  return cb(e);
}

// Lock keys change state on the press and not on the release, so one full stroke toggles once.
// Scroll lock refreshes the status bar but has no state here. The status bar is updated before the
// program hears of the key, and the dispatcher's answer is not used.
void deliver_key(int window, bool down, int key) {
  kit_state& k = kit();
  if (down && (key == vk_caps_lock || key == vk_num_lock || key == vk_scroll_lock)) {
    if (key == vk_caps_lock) k.caps_lock = !k.caps_lock;
    if (key == vk_num_lock) k.num_lock = !k.num_lock;
    if (window_state* m = find_window(k.main_id)) {
      note("status bar key indicators");
      current().status_bar_changed(*m);
    }
  }
  call_control(down ? id_key_down : id_key_up, window, key, 0);
}

// A tick may still arrive after kill_timer, and the check against the timer table drops it.
void deliver_timer(int id) {
  if (!kit().timers.count(id)) {
    note("timer " + std::to_string(id) + " ignored (not set)");
    return;
  }
  // A timer whose id lacks any of the repeat bits runs once. It is removed before the program is
  // called, so the handler can set the same id again without losing the new timer on return.
  if ((id & timer_repeat_bits) != timer_repeat_bits) kill_timer(id);
  // Ids below the first program timer end here: they are not passed to rw_control, though a
  // one-shot among them has already been removed.
  if (id < timer_first_id) return;
  call_control(id, kit().main_id, 0, 0);
}

// Returns true when the dialog is to end, with the answer in its result. An item with a callback
// ends the dialog only if the callback returns non-zero, even when it is a button; a button
// without one ends it with its kind as the answer. The index counts from 1.
bool deliver_dialog_button(dialog_state& d, int index) {
  if (index < 1 || index > static_cast<int>(d.items.size())) return false;
  // Taken before the callback runs, because d and item may be gone afterwards; find_dialog then
  // tells whether the dialog still exists.
  const int id = d.id;
  dialog_item& item = d.items[index - 1];
  note("  press " + std::to_string(index) + " " + quote(item.label));
  if (item.callback) {
    dialog_callback cb = item.callback;
    // The span refers to the program's own records, so what the callback writes there is what the
    // dialog has from then on.
    std::span<dialog_item> items = d.items;
    int r = cb(items, index);
    dialog_state* still = find_dialog(id);
    if (!still) return false;  // the callback destroyed the dialog
    if (r != 0) {
      still->result = r;
      return true;
    }
    return false;
  }
  if (!is_button_kind(item.kind)) return false;
  d.result = item.kind;
  return true;
}

// Runs an item's callback and hands back its value without touching the dialog's result. A bad
// index or an item without callback gives 0, so a caller cannot tell these from a callback that
// returned 0.
int deliver_dialog_callback(dialog_state& d, int index) {
  if (index < 1 || index > static_cast<int>(d.items.size())) return 0;
  dialog_item& item = d.items[index - 1];
  if (!item.callback) return 0;
  dialog_callback cb = item.callback;
  std::span<dialog_item> items = d.items;
  return cb(items, index);
}

// The group is the unbroken run of radio items around the chosen one, and texts with the joining
// option do not break it. With plain text, radio, radio, joining text, radio, button and index 3,
// the group is items 2 to 5: item 3 becomes 1, items 2 and 5 become 0, and the text at 4 keeps its
// value.
void choose_radio(std::span<dialog_item> items, int index) {
  const int n = static_cast<int>(items.size());
  if (index < 1 || index > n || items[index - 1].kind != item_radio) return;
  auto in_group = [&](int i) {
    const dialog_item& it = items[i - 1];
    return it.kind == item_radio || (it.kind == item_text && (it.options & text_joins_radio_group));
  };
  int first = index, last = index;
  while (first > 1 && in_group(first - 1)) --first;
  while (last < n && in_group(last + 1)) ++last;
  for (int i = first; i <= last; ++i)
    if (items[i - 1].kind == item_radio) items[i - 1].value = i == index ? 1 : 0;
}

// Runs the window's paint callback into a fresh paint_list. The context lives only for the call,
// so the program cannot draw on it later. Its kind keeps record from asking for a repaint at each
// operation; the callers ask once afterwards.
void deliver_paint(window_state& w) {
  // Cleared even if no callback follows, so what was drawn directly on the window is gone after
  // any paint request.
  w.overlay.clear();
  // paint_active is off while a recorded picture has taken the callback's place; see
  // open_recording and redefine_window.
  if (!w.paint || !w.paint_active) return;
  auto ctx = std::make_unique<context_state>();
  ctx->id = new_handle();
  ctx->kind = context_kind::paint;
  ctx->target = w.id;
  w.paint_list.clear();
  ctx->list = &w.paint_list;
  // Copied out because ctx is empty after the move on the next line.
  const int id = ctx->id;
  kit().contexts[id] = std::move(ctx);
  paint_callback cb = w.paint;
  cb(id);
  kit().contexts.erase(id);
  note("paint window=" + std::to_string(w.id) + " ops=" + std::to_string(w.paint_list.ops.size()));
}

// Destroys the window without asking its close callback, unlike deliver_close.
void window_closed_by_user(int id) {
  if (find_window(id)) destroy_window(id);
}

// The two ends may come in either order, as when the user drags backwards: 9 and 4 are stored as 4
// and 9. The end is exclusive, as scroll_selection reads it.
void set_selection(int window, int start, int end) {
  if (window_state* w = find_window(window)) {
    w->selection_start = std::min(start, end);
    w->selection_end = std::max(start, end);
  }
}

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------- kit start and loop --

void request_backend(backend_kind kind) { kit().requested = kind; }

// Reports automatic until a backend exists, whatever was requested, and does not start one.
backend_kind current_backend() {
  return has_backend() ? kit().impl->kind() : backend_kind::automatic;
}

// The choice goes from the program's request to REALWIN_BACKEND, and then to qt if its factory is
// set and a display is found. A second call does nothing, so a request made after the start takes
// effect only after reset_kit.
void initialize_realwin() {
  kit_state& k = kit();
  if (k.impl) return;
  backend_kind want = k.requested;
  if (want == backend_kind::automatic) {
    const char* env = std::getenv("REALWIN_BACKEND");
    std::string e = env ? env : "";
    // Any other value leaves the choice automatic; it is not an error.
    if (e == "headless") want = backend_kind::headless;
    else if (e == "qt") want = backend_kind::qt;
  }
  if (want == backend_kind::automatic)
    want = qt_backend_factory && display_available() ? backend_kind::qt : backend_kind::headless;
  if (want == backend_kind::qt && qt_backend_factory)
    k.impl = qt_backend_factory();
  // Reached with nothing made when headless was chosen, when the qt factory is not set, or when
  // the factory returned null. After this line impl is not null, as current requires.
  if (!k.impl) k.impl = make_headless_backend();
  note(std::string("initialize_realwin ") + kind_name(k.impl->kind()));
}

void realwin_loop() {
  note("realwin_loop");
  current().loop();
  note("realwin_loop end");
}

// Child consoles are served before the backend gets its turn. wait_alive passes this function to
// the wait for a child, which is how windows and consoles go on working meanwhile.
void temporary_yield() {
  service_consoles();
  current().yield();
}

// Tests one bit rather than a range: 16385 has it, 8192 does not, and 49152, which is 32768 +
// 16384, has it too.
bool realwin_knows_command(int command) { return (command & 16384) != 0; }

const os_flags_type& os_flags() {
  static const os_flags_type flags = [] {
    os_flags_type f;
    f.posix = true;
    return f;
  }();
  return flags;
}

// ------------------------------------------------------------------ menus, toolbars --

void set_menu_item(menu_item& item, std::string_view label, std::string_view help,
                   std::string_view accelerator, std::span<menu_item> submenu, int command_id,
                   int flags) {
  // Cutting is by bytes, here to the first 128; shorter texts are kept whole.
  item.label = std::string(label.substr(0, 128));
  item.help = std::string(help.substr(0, 128));
  item.accelerator = std::string(accelerator.substr(0, 16));
  // Only the address and the count are kept. The submenu array belongs to the program and must
  // stay in place as long as the menu is in use, since build_menu and note_menu walk it through
  // this pointer.
  item.submenu = submenu.data();
  item.submenu_count = static_cast<int>(submenu.size());
  item.command_id = command_id;
  item.flags = flags;
  item.filled = true;
}

// Refuses an item that set_menu_item has not filled. The record is changed even without a main
// window; the backend is told only if the item has a menu handle, which create_main_window gives
// out through build_menu.
bool update_menu_item(menu_item& item, int state) {
  if (!item.filled) {
    kit_error("Menu item update refused: the item was never defined");
    return false;
  }
  const int bits = menu_grayed | menu_disabled | menu_checked;
  // Replaces the three state bits and leaves the others. An item marked checked and popup that
  // gets the state grayed ends as popup and grayed, and stray bits in state are dropped.
  item.flags = (item.flags & ~bits) | (state & bits);
  note("update_menu_item id=" + std::to_string(item.command_id) + " " + quote(item.label) +
       " state=" + std::to_string(state));
  if (window_state* m = find_window(kit().main_id); m && item.menu_handle)
    current().menu_item_changed(*m, item);
  return true;
}

void set_tool_bitmap_item(tool_bitmap& record, std::optional<int> standard_bitmap,
                          int bitmap_handle) {
  // A standard bitmap takes precedence over the handle, which is then stored as 0. The value -1
  // marks a record that uses the handle; describe_slot relies on this.
  record.standard_bitmap = standard_bitmap.value_or(-1);
  record.bitmap = standard_bitmap ? 0 : bitmap_handle;
  record.filled = true;
}

// A separator keeps only its style and state. Its command id becomes 0, the value
// update_toolbar_item leaves out when it matches buttons by id. The bitmap record is held by
// address and must outlive the slot.
void set_toolbar_item(toolbar_item& slot, const tool_bitmap* bitmap, int image_index,
                      int command_id, int style, int state, std::string_view tooltip) {
  slot.bitmap = style == toolbar_separator ? nullptr : bitmap;
  slot.image_index = style == toolbar_separator ? 0 : image_index;
  slot.command_id = style == toolbar_separator ? 0 : command_id;
  slot.style = style;
  slot.state = state;
  slot.tooltip = style == toolbar_separator ? std::string() : std::string(tooltip.substr(0, 128));
  slot.filled = true;
}

namespace {

// A button showing image 3 of standard bitmap 0 reads "strip0:3"; one with a loaded bitmap gives
// the resource name instead.
std::string describe_slot(const toolbar_item& s) {
  if (s.style == toolbar_separator) return "separator state=" + std::to_string(s.state);
  std::string pic = "none";
  if (s.bitmap && s.bitmap->standard_bitmap >= 0)
    pic = "strip" + std::to_string(s.bitmap->standard_bitmap) + ":" + std::to_string(s.image_index);
  else if (s.bitmap)
    pic = "bitmap:" + picture_name(s.bitmap->bitmap);
  return "button " + pic + " id=" + std::to_string(s.command_id) +
         " state=" + std::to_string(s.state) + " " + quote(s.tooltip);
}

// Walks the menu tree depth first, indenting two spaces a level: a top entry at depth 1 gets two,
// its children four. A popup is noted without a command id.
void note_menu(const menu_item& item, int depth) {
  const std::string indent(2 * depth, ' ');
  if (item.flags & menu_separator) {
    note(indent + "separator");
    return;
  }
  std::string line = indent + (item.submenu_count > 0 ? "popup " : "item ") + quote(item.label);
  if (item.submenu_count == 0) line += " id=" + std::to_string(item.command_id);
  line += " flags=" + std::to_string(item.flags);
  if (!item.help.empty()) line += " help=" + quote(item.help);
  note(line);
  for (int i = 0; i < item.submenu_count; ++i) note_menu(item.submenu[i], depth + 1);
}

// All items of one submenu share a handle, and each submenu gets its own. The top level is
// numbered by create_main_window before it calls this. The popup flag and the handles are written
// into the program's own records.
void build_menu(menu_item& item) {
  if (item.submenu_count > 0) {
    item.flags |= menu_popup;
    const int handle = new_handle();
    for (int i = 0; i < item.submenu_count; ++i) {
      item.submenu[i].menu_handle = handle;
      build_menu(item.submenu[i]);
    }
  }
}

// The span and the state list must be replaced together, since update_toolbar_item uses one index
// for both.
void show_toolbar(window_state& m, std::span<toolbar_item> slots) {
  m.toolbar = slots;
  kit().toolbar_state.clear();
  for (const toolbar_item& s : slots) kit().toolbar_state.push_back(s.state);
}

}  // namespace

void set_toolbar(std::span<toolbar_item> slots) {
  note("set_toolbar slots=" + std::to_string(slots.size()));
  window_state* m = find_window(kit().main_id);
  if (!m) {
    kit_error("set_toolbar: no main window");
    return;
  }
  show_toolbar(*m, slots);
  current().toolbar_changed(*m);
}

// The new state goes into the given slot first, so it is kept for a later set_toolbar even when
// there is no main window yet.
bool update_toolbar_item(toolbar_item& slot, int state) {
  if (!slot.filled) {
    kit_error("Toolbar update refused: the slot was never defined");
    return false;
  }
  slot.state = state;
  note("update_toolbar_item id=" + std::to_string(slot.command_id) + " state=" +
       std::to_string(state));
  window_state* m = find_window(kit().main_id);
  if (!m) return true;
  std::vector<int>& shown = kit().toolbar_state;
  for (size_t i = 0; i < m->toolbar.size() && i < shown.size(); ++i) {
    toolbar_item& s = m->toolbar[i];
    // A shown button matches if it is this very record or a non-separator with the same non-zero
    // command id. With two buttons of id 100, updating either changes both on the screen, but only
    // the record passed in has its own state field changed.
    bool same = &s == &slot || (slot.command_id != 0 && s.command_id == slot.command_id &&
                                s.style != toolbar_separator);
    if (same) {
      shown[i] = state;
      current().toolbar_item_changed(*m, s);
    }
  }
  return true;
}

void set_status_item(status_item& item, int kind, float width, std::string_view text) {
  if (item.generation != kit().status_generation) {
    // Starts from an empty item, so fields that are not assigned below do not carry over from
    // earlier use.
    item = status_item();
    item.generation = kit().status_generation;
  }
  item.kind = kind;
  item.width = width;
  item.text = std::string(text.substr(0, 128));
}

// Each text is worked out before the note, which starts the backend if there is none. Without a
// main window the items are noted and then dropped. Otherwise the window keeps the span, so the
// program's array must stay in place.
void set_status_bar(std::span<status_item> items) {
  std::string line = "set_status_bar items=" + std::to_string(items.size());
  for (const status_item& s : items) line += " | " + status_item_text(s);
  note(line);
  window_state* m = find_window(kit().main_id);
  if (!m) return;
  m->status_bar = items;
  current().status_bar_changed(*m);
}

std::tm detail::backend::local_time() { return kits_common::local_now(); }

// The lock and clock kinds ignore the item's own text and are computed at each call, so a shown
// clock moves on only when the text is asked for again.
std::string status_item_text(const status_item& item) {
  char buf[64];
  const std::tm tm = current().local_time();
  switch (item.kind) {
    case status_num_lock: return kit().num_lock ? "NUM" : "";
    case status_caps_lock: return kit().caps_lock ? "CAPS" : "";
    case status_time:
      // The hour is padded with a blank and the minute with a zero: 9 and 5 give " 9:05".
      std::snprintf(buf, sizeof buf, "%2d:%2.2d", tm.tm_hour, tm.tm_min);
      return buf;
    case status_date:
      // Months count from 0 and years from 1900 in tm, so tm_mon 2, tm_mday 7 and tm_year 100 give
      // "03-07-2000".
      std::snprintf(buf, sizeof buf, "%2.2d-%2.2d-%4d", tm.tm_mon + 1, tm.tm_mday,
                    tm.tm_year + 1900);
      return buf;
    default: return item.text;
  }
}

// --------------------------------------------------------------------------- windows --

namespace {

// Turns the portions asked for into a pixel frame and the client size inside it. The portions are
// stored as given, before clamping, and the transcript shows those.
void place(window_state& w, double x, double y, double width, double height) {
  const screen_geometry s = current().screen();
  const int aw = s.available.x1 - s.available.x0, ah = s.available.y1 - s.available.y0;
  // A portion of 1 is the whole extent: 0.5 of 1280 gives 640, and -0.2 gives 0. The upper bound
  // of 100 keeps the product small enough for an int; larger than the area is still possible here,
  // and the result goes through fit_frame.
  auto px = [](double f, int extent) {
    return static_cast<int>(std::lround(std::clamp(f, 0.0, 100.0) * extent));
  };
  w.fx = x;
  w.fy = y;
  w.fw = width;
  w.fh = height;
  // Positions and sizes are those of the window with its frame, as fractions of the area
  // windows may take; the client area is what the frame leaves.
  w.frame = fit_frame(s.available.x0 + px(x, aw), s.available.y0 + px(y, ah), std::max(1, px(width, aw)),
                      std::max(1, px(height, ah)), s);
  w.px = w.frame.x0 + s.frame_left;
  w.py = w.frame.y0 + s.frame_top;
  // A frame 400 wide with borders of 4 on each side leaves 392. The size is held at 1 or more so
  // that a tiny frame does not give a zero or negative client area.
  w.pw = std::max(1, w.frame.x1 - w.frame.x0 - s.frame_left - s.frame_right);
  w.ph = std::max(1, w.frame.y1 - w.frame.y0 - s.frame_top - s.frame_bottom);
}

std::string frame_text(const pixel_rect& r) {
  return std::to_string(r.x0) + " " + std::to_string(r.y0) + " " + std::to_string(r.x1 - r.x0) + "x" +
         std::to_string(r.y1 - r.y0);
}

void note_placed(const window_state& w) {
  if (!recording_geometry()) return;
  const screen_geometry s = current().screen();
  note("  placed window=" + std::to_string(w.id) + " frame " + frame_text(w.frame) + " client " +
       std::to_string(w.pw) + "x" + std::to_string(w.ph) + " screen " + std::to_string(s.width) + "x" +
       std::to_string(s.height));
}

// A window kept off the screen is shown once it has something to show.
void reveal(window_state& w) {
  if (w.shown) return;
  // Set before the backend is called, so drawing that comes back here while the window is being
  // shown does not show it twice.
  w.shown = true;
  if (recording_geometry()) note("show window=" + std::to_string(w.id));
  note_placed(w);
  current().window_shown(w);
}

std::string geometry(const window_state& w) {
  return "at " + num(w.fx) + " " + num(w.fy) + " " + num(w.fw) + " " + num(w.fh) + " size " +
         std::to_string(w.pw) + "x" + std::to_string(w.ph);
}

// The font a window was created with, for its transcript line (empty without one).
std::string window_font(const window_state& w) {
  const font_spec* f = find_font(w.font);
  if (!f) return {};
  std::string s = " font=" + quote(f->face) + " " + std::to_string(f->size);
  if (f->bold) s += " bold";
  if (f->italic) s += " italic";
  if (f->underline) s += " underline";
  if (f->strikeout) s += " strikeout";
  return s;
}

}  // namespace

// There can be one main window at a time; a second request is an error and returns 0. The menu,
// status bar and toolbar are kept as spans over the program's arrays, which must outlive the
// window.
int create_main_window(std::string_view title, std::span<menu_item> menu_bar,
                       std::span<status_item> status_bar, std::span<toolbar_item> toolbar,
                       double x, double y, double width, double height, int icon, int cursor,
                       int background_brush, paint_callback paint, close_callback close,
                       int style, int font) {
  // Starts the kit before anything else, so that the error below can be noted and shown.
  current();
  if (kit().main_id) {
    kit_error("Unable to create main window");
    return 0;
  }
  auto w = std::make_unique<window_state>();
  w->id = new_handle();
  w->is_main = true;
  w->is_text = (style & style_text_bit) != 0;
  w->title = std::string(title);
  w->style = style;
  w->font = font;
  w->icon = icon;
  w->cursor = cursor;
  w->brush = background_brush;
  w->paint = std::move(paint);
  w->close = std::move(close);
  place(*w, x, y, width, height);
  const int menu_handle = new_handle();
  for (menu_item& m : menu_bar) {
    m.menu_handle = menu_handle;
    build_menu(m);
  }
  w->menu_bar = menu_bar;
  w->status_bar = status_bar;
  show_toolbar(*w, toolbar);
  const int id = w->id;
  // The object itself does not move when its owner is moved into the map, so this reference stays
  // good after the next line.
  window_state& ref = *w;
  kit().windows[id] = std::move(w);
  // Set before the backend and the paint callback run, because functions they may call, such as
  // set_status_bar, find the window through it.
  kit().main_id = id;
  if (recording_transcript()) {
    note("create_main_window " + std::to_string(id) + " " + quote(title) + " " + geometry(ref) +
         " style=" + std::to_string(style) + window_font(ref));
    note_placed(ref);
    for (const menu_item& m : menu_bar) note_menu(m, 1);
    for (const status_item& s : status_bar)
      note("  status kind=" + std::to_string(s.kind) + " width=" + num(s.width) + " " +
           quote(s.text));
    for (const toolbar_item& s : toolbar) note("  " + describe_slot(s));
  }
  // The backend must know the window before the program paints, since drawing may ask it for sizes
  // and text widths. The repaint comes last, when paint_list is filled.
  current().window_created(ref);
  deliver_paint(ref);
  current().window_repaint(ref, false);
  return id;
}

int main_window() { return kit().main_id; }

// Creates a secondary window. A file name makes it a text window whatever the style says; a file
// that cannot be opened leaves it without lines and reports no error.
int create_window(std::string_view title, double x, double y, double width, double height,
                  int style, int font, int icon, std::string_view file_to_show,
                  mouse_callback mouse) {
  current();
  auto w = std::make_unique<window_state>();
  w->id = new_handle();
  w->is_text = (style & style_text_bit) != 0;
  w->title = std::string(title);
  w->style = style;
  w->font = font;
  w->icon = icon;
  place(*w, x, y, width, height);
  std::string shown = trim_right(file_to_show);
  if (!shown.empty()) {
    w->is_text = true;
    std::ifstream in(native_path(shown), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      // The file is read in binary mode, so the carriage return of a CRLF line end is still there
      // and is taken off by hand.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      w->lines.push_back(line);
    }
  }
  if (mouse) {
    w->mouse = std::move(mouse);
    // A callback given here gets all four kinds of event; capture_mouse_events can narrow the mask
    // later.
    w->mouse_mask = mouse_left | mouse_right | mouse_move | mouse_rubber_band;
  }
  // A text window or one with a mouse callback is shown at once. Any other waits for reveal, which
  // drawing, a paint callback, a mouse capture, update_window or set_foreground brings about.
  w->shown = w->is_text || w->mouse;
  const int id = w->id;
  window_state& ref = *w;
  kit().windows[id] = std::move(w);
  note("create_window " + std::to_string(id) + " " + quote(title) + " " + geometry(ref) +
       " style=" + std::to_string(style) + window_font(ref) +
       (shown.empty() ? "" : " file=" + quote(shown)) +
       " lines=" + std::to_string(ref.lines.size()));
  if (ref.shown) note_placed(ref);
  else if (recording_geometry()) note("  held back until it shows something");
  current().window_created(ref);
  current().window_repaint(ref, false);
  return id;
}

// Changes only what has a value in the definition. The note gives the brush's colour and the
// cursor's standard id instead of their handles, with -1 for an unknown brush.
void redefine_window(int window, const window_definition& changes) {
  window_state* w = find_window(window);
  if (!w) return;
  std::string line = "redefine_window " + std::to_string(window);
  if (changes.background_brush) {
    w->brush = *changes.background_brush;
    line += " brush=" + std::to_string(find_brush_colour(w->brush));
  }
  if (changes.cursor) {
    w->cursor = *changes.cursor;
    line += " cursor=" + std::to_string(standard_cursor(w->cursor));
  }
  if (changes.icon) w->icon = *changes.icon;
  if (changes.title) {
    w->title = *changes.title;
    line += " title=" + quote(w->title);
  }
  if (changes.paint) {
    w->paint = changes.paint;
    // Puts the callback back in charge after a recorded picture had switched it off.
    w->paint_active = true;
    line += " paint";
  }
  note(line);
  if (changes.paint) reveal(*w);
  current().window_changed(*w);
  // A new background also means a full repaint, as the old picture was drawn over the former
  // colour. A new title, icon or cursor alone does not run the paint callback.
  if (changes.paint || changes.background_brush) {
    deliver_paint(*w);
    current().window_repaint(*w, false);
  }
}

// Runs the paint callback again and so discards direct drawing, because deliver_paint clears the
// overlay. A window still held back is shown by this.
void update_window(int window) {
  window_state* w = find_window(window);
  if (!w) return;
  note("update_window " + std::to_string(window));
  reveal(*w);
  deliver_paint(*w);
  current().window_repaint(*w, true);
}

bool window_exists(int window) { return window != 0 && find_window(window) != nullptr; }

// Removes the window with all that refers to it, without asking its close callback. The order
// matters: dialog links and contexts point into the window or its dialog and go first, then the
// window, then the windows it owns. An unknown handle does nothing, so a second call is harmless.
void destroy_window(int window) {
  kit_state& k = kit();
  window_state* w = find_window(window);
  if (!w) return;
  note("destroy_window " + std::to_string(window));
  if (w->dialog) {
    if (dialog_state* d = find_dialog(w->dialog)) {
      // The program's records outlive the dialog. Their link is cleared so that a later update
      // finds no dialog, but only where it still names this one, as a record may since have been
      // used in another.
      for (dialog_item& it : d->items)
        if (it.dialog == d->id) it.dialog = 0;
    }
    k.dialogs.erase(w->dialog);
  }
  // Contexts of these three kinds hold a pointer to a list inside the window. The kind is tested
  // because bitmap and print contexts have targets that are not windows.
  for (auto it = k.contexts.begin(); it != k.contexts.end();) {
    if ((it->second->kind == context_kind::window || it->second->kind == context_kind::recording ||
         it->second->kind == context_kind::paint) &&
        it->second->target == window)
      it = k.contexts.erase(it);
    else
      ++it;
  }
  k.direct_contexts.erase(window);
  if (k.main_id == window) {
    k.main_id = 0;
    k.toolbar_state.clear();
  }
  // Windows that this one owned (a modeless dialog on its parent) go with it.
  std::vector<int> children;
  // Gathered first and destroyed later, because the recursive calls erase from the map this loop
  // walks.
  for (const auto& [id, child] : k.windows)
    if (child->parent == window) children.push_back(id);
  k.windows.erase(window);
  // Asks has_backend rather than current, which would start a backend just to tell it of a
  // window's end.
  if (has_backend()) k.impl->window_destroyed(window);
  for (int c : children) destroy_window(c);
}

void set_foreground(int window) {
  if (window_state* w = find_window(window)) {
    note("set_foreground " + std::to_string(window));
    reveal(*w);
    current().window_to_front(*w);
  }
}

// Both sizes are 0 for an unknown window, and point_to_portion relies on that to avoid a division
// by zero.
void get_window_size(int window, int& width, int& height) {
  width = height = 0;
  if (const window_state* w = find_window(window)) current().window_client_size(*w, width, height);
}

void get_desktop_size(int& width, int& height) { current().desktop_size(width, height); }

// Pixel 160 in a window 640 wide gives 0.25. A window without size gives 0. The result is not
// limited to 0..1, so points outside the window keep their place.
void point_to_portion(int window, int px, int py, double& fx, double& fy) {
  int w = 0, h = 0;
  get_window_size(window, w, h);
  fx = w > 0 ? static_cast<double>(px) / w : 0;
  fy = h > 0 ? static_cast<double>(py) / h : 0;
}

// Rounds to the nearest pixel, halves away from zero: 0.5 of 641 is 320.5 and becomes 321.
void portion_to_point(int window, double fx, double fy, int& px, int& py) {
  int w = 0, h = 0;
  get_window_size(window, w, h);
  px = static_cast<int>(std::lround(fx * w));
  py = static_cast<int>(std::lround(fy * h));
}

void rect_to_portion(int window, const pixel_rect& r, double& fx0, double& fy0, double& fx1,
                     double& fy1) {
  point_to_portion(window, r.x0, r.y0, fx0, fy0);
  point_to_portion(window, r.x1, r.y1, fx1, fy1);
}

bool write_scroll_line(int window, std::string_view line) {
  window_state* w = find_window(window);
  if (!w || !w->is_text) {
    note("write_scroll_line " + std::to_string(window) + " refused (no text window)");
    return false;
  }
  w->lines.emplace_back(line);
  note("write_scroll_line " + std::to_string(window) + " " + quote(line));
  current().text_appended(*w, w->lines.back());
  return true;
}

// Waits in the backend for a typed line. The text is emptied first, so it is empty whenever the
// result is false.
bool read_scroll_line(int window, std::string& text, int max_length) {
  text.clear();
  window_state* w = find_window(window);
  if (!w || !w->is_text) {
    note("read_scroll_line " + std::to_string(window) + " refused (no text window)");
    return false;
  }
  std::string line;
  note("read_scroll_line " + std::to_string(window));
  bool ok = current().text_read(*w, line);
  w = find_window(window);  // the user may have closed it
  if (!ok || !w) {
    note("  -> none");
    return false;
  }
  // A negative limit means none. With a limit of 3, "hello" becomes "hel", and the shortened line
  // is both returned and kept in the window.
  if (max_length >= 0 && static_cast<int>(line.size()) > max_length) line.resize(max_length);
  text = line;
  w->lines.push_back(line);  // the typed line stays in the window, as on a console
  current().text_appended(*w, w->lines.back());
  note("  -> " + quote(line));
  return true;
}

std::vector<std::string> scroll_lines(int window) {
  const window_state* w = find_window(window);
  return w ? w->lines : std::vector<std::string>();
}

// The selection counts bytes in the lines joined by single line feeds. For the lines "ab" and "cd"
// the joined text has 5 bytes, and a selection from 1 to 4 gives "b", a line feed and "c". Offsets
// beyond the end are cut back to it.
std::string scroll_selection(int window) {
  const window_state* w = find_window(window);
  if (!w || w->selection_start < 0 || w->selection_end <= w->selection_start) return {};
  std::string all;
  for (size_t i = 0; i < w->lines.size(); ++i) {
    if (i) all += '\n';
    all += w->lines[i];
  }
  const size_t a = std::min<size_t>(w->selection_start, all.size());
  const size_t b = std::min<size_t>(w->selection_end, all.size());
  return all.substr(a, b - a);
}

void scroll_to_first_line(int window) {
  window_state* w = find_window(window);
  if (!w || !w->is_text) return;
  note("scroll_to_first_line " + std::to_string(window));
  current().text_scrolled_to_top(*w);
}

void flash_window(int window) {
  window_state* w = find_window(window);
  if (!w) return;
  note("flash_window " + std::to_string(window));
  current().window_flashed(*w);
}

void clear_scroll_selection(int window) {
  if (window_state* w = find_window(window)) {
    // A negative start means no selection; scroll_selection and deliver_mouse both test for it.
    w->selection_start = w->selection_end = -1;
    current().text_selection_cleared(*w);
  }
}

// Replaces any callback and mask the window had. The window is shown if it was held back, because
// the user cannot use the mouse on it otherwise.
void capture_mouse_events(int window, mouse_callback callback, int event_mask) {
  window_state* w = find_window(window);
  if (!w) return;
  w->mouse = std::move(callback);
  w->mouse_mask = event_mask;
  note("capture_mouse_events window=" + std::to_string(window) + " mask=" +
       std::to_string(event_mask));
  reveal(*w);
  current().mouse_capture_changed(*w);
}

void release_mouse_events(int window) {
  window_state* w = find_window(window);
  if (!w) return;
  w->mouse = nullptr;
  w->mouse_mask = 0;
  note("release_mouse_events window=" + std::to_string(window));
  current().mouse_capture_changed(*w);
}

// Asking twice for the same standard cursor gives the same handle.
int load_cursor(int standard_cursor_id) {
  for (const auto& [h, id] : kit().cursors)
    if (id == standard_cursor_id) return h;
  int h = new_handle();
  kit().cursors[h] = standard_cursor_id;
  return h;
}

void set_resource_folder(std::string_view folder) { kit().resources = std::string(folder); }

namespace {
// The name is trimmed and lower-cased, so "Logo " and "logo" share a handle and only the first
// request reaches the backend. The tag keeps an icon and a bitmap of the same name apart.
int load_picture(std::string_view name, bool icon) {
  std::string key = trim_right(name);
  lower_case(key);
  const std::string tagged = (icon ? "icon:" : "bitmap:") + key;
  for (const auto& [h, n] : kit().pictures)
    if (n == tagged) return h;
  int h = new_handle();
  kit().pictures[h] = tagged;
  note(std::string(icon ? "load_icon " : "load_bitmap ") + quote(key) + " -> " + std::to_string(h));
  current().load_picture(h, key, icon);
  return h;
}
}  // namespace

int load_icon(std::string_view resource_name) { return load_picture(resource_name, true); }
int load_bitmap(std::string_view resource_name) { return load_picture(resource_name, false); }

// ------------------------------------------------------------------------- drawing --

namespace {

// Accepts a context or a window handle, which cannot be confused as both come from one counter. A
// window's direct context is made at its first use and then kept, so its font, text colour and
// position last from call to call. Its list is the overlay, which lies apart from the painted and
// recorded pictures.
context_state* drawing_context(int id) {
  if (context_state* c = find_context(id)) return c;
  window_state* w = find_window(id);
  if (!w) return nullptr;
  auto it = kit().direct_contexts.find(id);
  if (it != kit().direct_contexts.end())
    if (context_state* c = find_context(it->second)) return c;
  reveal(*w);
  auto ctx = std::make_unique<context_state>();
  ctx->id = new_handle();
  ctx->kind = context_kind::window;
  ctx->target = id;
  ctx->list = &w->overlay;
  // Taken before the owner is moved into the map below.
  context_state* raw = ctx.get();
  kit().direct_contexts[id] = ctx->id;
  kit().contexts[ctx->id] = std::move(ctx);
  return raw;
}

// Direct drawing has no closing call, so each operation asks for a repaint. Drawings in the other
// kinds of context are used as a whole when they end.
void record(context_state* c, draw_op op) {
  c->list->ops.push_back(std::move(op));
  if (c->kind == context_kind::window)
    if (window_state* w = find_window(c->target)) current().window_repaint(*w, false);
}

// A window has one recording at a time: an unfinished one loses its context here, and its handle
// stops working. Restarting keeps the operations already recorded and adds to them.
int open_recording(int window, bool clear) {
  window_state* w = find_window(window);
  if (!w) return 0;
  if (w->recording_context) kit().contexts.erase(w->recording_context);
  auto ctx = std::make_unique<context_state>();
  ctx->id = new_handle();
  ctx->kind = context_kind::recording;
  ctx->target = window;
  ctx->list = &w->recording;
  if (clear) w->recording.clear();
  w->overlay.clear();
  // From now on deliver_paint does not run the callback, which would otherwise paint beside the
  // recording. redefine_window with a paint callback turns it on again.
  w->paint_active = false;
  w->recording_context = ctx->id;
  const int id = ctx->id;
  kit().contexts[id] = std::move(ctx);
  note(std::string(clear ? "start_autopaint" : "restart_autopaint") + " window=" +
       std::to_string(window) + " context=" + std::to_string(id));
  reveal(*w);
  return id;
}

int target_width(const context_state& c) {
  if (c.kind == context_kind::bitmap || c.kind == context_kind::print) return c.width;
  int w = 0, h = 0;
  get_window_size(c.target, w, h);
  return w;
}

// Equal fonts share a handle. The exact comparison of angles works because select_font has already
// rounded them to tenths.
int font_handle(const font_spec& spec) {
  for (const auto& [h, f] : kit().fonts)
    if (f.face == spec.face && f.size == spec.size && f.italic == spec.italic &&
        f.underline == spec.underline && f.strikeout == spec.strikeout && f.bold == spec.bold &&
        f.angle == spec.angle)
      return h;
  int h = new_handle();
  kit().fonts[h] = spec;
  return h;
}

}  // namespace

int start_autopaint(int window) { return open_recording(window, true); }
int restart_autopaint(int window) { return open_recording(window, false); }

// Ignores contexts of other kinds. The target and the number of operations are read before the
// erase, after which c must not be used.
void end_autopaint(int context) {
  context_state* c = find_context(context);
  if (!c || c->kind != context_kind::recording) return;
  const int window = c->target;
  window_state* w = find_window(window);
  note("end_autopaint context=" + std::to_string(context) + " ops=" +
       std::to_string(c->list->ops.size()));
  kit().contexts.erase(context);
  if (w) {
    w->recording_context = 0;
    current().window_repaint(*w, true);
  }
}

void new_pen(int context, int colour, int style, std::optional<double> width_fraction,
             std::optional<int> width_pixels) {
  context_state* c = drawing_context(context);
  if (!c) return;
  draw_op op;
  op.kind = op_kind::pen;
  op.colour = colour;
  op.style = style;
  // A fraction of -1 tells the backend that none was given. The pixel width is 1 without a value
  // and is raised to 1 if smaller, so both fields are filled at all times.
  op.width_fraction = width_fraction ? *width_fraction : -1;
  op.width_pixels = width_pixels ? std::max(1, *width_pixels) : 1;
  c->pen_colour = colour;
  record(c, std::move(op));
}

void new_brush(int context, int colour) {
  context_state* c = drawing_context(context);
  if (!c) return;
  draw_op op;
  op.kind = op_kind::brush;
  op.colour = colour;
  c->brush_colour = colour;
  record(c, std::move(op));
}

int create_brush(int colour) {
  int h = new_handle();
  kit().brushes[h] = colour;
  return h;
}

// A missing start coordinate comes from the current position, or 0 if nothing set one; a missing
// end coordinate comes from the start. From position 0.2, 0.3 a call with only x_to 0.8 draws to
// 0.8, 0.3. The end becomes the new position, so calls can be chained.
void draw_line(int context, std::optional<double> x_to, std::optional<double> y_to,
               std::optional<double> x_from, std::optional<double> y_from) {
  context_state* c = drawing_context(context);
  if (!c) return;
  point from = c->has_position ? c->position : point{};
  if (x_from) from.x = *x_from;
  if (y_from) from.y = *y_from;
  point to{x_to.value_or(from.x), y_to.value_or(from.y)};
  draw_op op;
  op.kind = op_kind::line;
  op.points = {from, to};
  c->position = to;
  c->has_position = true;
  record(c, std::move(op));
}

void draw_rectangle(int context, double x0, double y0, double x1, double y1) {
  context_state* c = drawing_context(context);
  if (!c) return;
  draw_op op;
  op.kind = op_kind::rect;
  op.points = {{x0, y0}, {x1, y1}};
  record(c, std::move(op));
}

void draw_polyline(int context, std::span<const point> points) {
  context_state* c = drawing_context(context);
  if (!c || points.empty()) return;
  draw_op op;
  op.kind = op_kind::polyline;
  op.points.assign(points.begin(), points.end());
  // The next draw_line goes on from the last point. Polygons, rectangles and circles leave the
  // position as it was.
  c->position = points.back();
  c->has_position = true;
  record(c, std::move(op));
}

void draw_polygon(int context, std::span<const point> points) {
  context_state* c = drawing_context(context);
  if (!c || points.empty()) return;
  draw_op op;
  op.kind = op_kind::polygon;
  op.points.assign(points.begin(), points.end());
  record(c, std::move(op));
}

void draw_circle(int context, double x, double y, double r) {
  context_state* c = drawing_context(context);
  if (!c) return;
  draw_op op;
  op.kind = op_kind::circle;
  op.points = {{x, y}};
  op.radius = r;
  record(c, std::move(op));
}

void write_text(int context, std::string_view text, double x, double y, std::optional<int> colour,
                int background, int format) {
  context_state* c = drawing_context(context);
  if (!c) return;
  draw_op op;
  op.kind = op_kind::text;
  op.text = std::string(text);
  op.points = {{x, y}};
  // The context's colour is fixed in the operation now, so a later set_text_colour does not
  // recolour text already written.
  op.colour = colour.value_or(c->text_colour);
  op.background = background;
  op.format = format;
  record(c, std::move(op));
}

// The width is a fraction of the target's width: 64 pixels of 640 give 0.1. An unknown context or
// a target without width gives 0. A window handle counts as a direct context here, so even
// measuring shows a held back window.
double get_text_extent(int context, std::string_view text) {
  context_state* c = drawing_context(context);
  if (!c) return 0;
  const int w = target_width(*c);
  if (w <= 0) return 0;
  return current().text_width(c->font, std::string(text)) / w;
}

void set_text_colour(int context, int colour) {
  if (context_state* c = drawing_context(context)) c->text_colour = colour;
}

int select_font(std::string_view face, int size, bool italic, bool underline, bool strikeout,
                bool bold, double angle) {
  font_spec f;
  f.face = trim_right(face);
  f.size = size;
  f.italic = italic;
  f.underline = underline;
  f.strikeout = strikeout;
  f.bold = bold;
  // An angle of 12.34 becomes 123.4, then 123, and is held as 12.3.
  f.angle = std::round(angle * 10.0) / 10.0;  // the escapement is held in tenths of a degree
  return font_handle(f);
}

int new_font(int context, std::string_view face, int size, bool italic, bool underline,
             bool strikeout, bool bold, double angle) {
  int h = select_font(face, size, italic, underline, strikeout, bold, angle);
  set_font(context, h);
  return h;
}

// The font is copied into the context for measuring and into the operation for drawing. An unknown
// font changes nothing and the former one stays.
void set_font(int context, int font) {
  context_state* c = drawing_context(context);
  const font_spec* f = find_font(font);
  if (!c || !f) return;
  c->font = *f;
  draw_op op;
  op.kind = op_kind::font;
  op.font = *f;
  record(c, std::move(op));
}

// The face is cut to 20 bytes. For an unknown font the record is left untouched.
bool get_font_data(int font, font_data& data) {
  const font_spec* f = find_font(font);
  if (!f) return false;
  data.face = f->face.substr(0, 20);
  data.size = f->size;
  data.italic = f->italic;
  data.underline = f->underline;
  data.strikeout = f->strikeout;
  data.bold = f->bold;
  data.angle = f->angle;
  return true;
}

int create_bitmap(int width, int height) {
  current();
  auto b = std::make_unique<bitmap_state>();
  b->id = new_handle();
  // A zero or negative size becomes 1, while the note below gives the size as asked.
  b->width = std::max(1, width);
  b->height = std::max(1, height);
  const int id = b->id;
  kit().bitmaps[id] = std::move(b);
  note("create_bitmap " + std::to_string(id) + " " + std::to_string(width) + "x" +
       std::to_string(height));
  return id;
}

// New operations are added after those of earlier drawings, since the bitmap's list is not
// cleared. The size is copied into the context for target_width.
int start_bitmap_draw(int bitmap) {
  bitmap_state* b = find_bitmap(bitmap);
  if (!b) return 0;
  auto ctx = std::make_unique<context_state>();
  ctx->id = new_handle();
  ctx->kind = context_kind::bitmap;
  ctx->target = bitmap;
  ctx->list = &b->list;
  ctx->width = b->width;
  ctx->height = b->height;
  const int id = ctx->id;
  kit().contexts[id] = std::move(ctx);
  note("start_bitmap_draw " + std::to_string(bitmap) + " context=" + std::to_string(id));
  return id;
}

void end_bitmap_draw(int context) {
  context_state* c = find_context(context);
  if (!c || c->kind != context_kind::bitmap) return;
  note("end_bitmap_draw context=" + std::to_string(context) + " ops=" +
       std::to_string(c->list->ops.size()));
  kit().contexts.erase(context);
}

// Takes a copy of the bitmap as it is now, so later drawing on the bitmap or deleting it does not
// change the result. release_dib frees the copy.
int bitmap_to_dib(int bitmap) {
  bitmap_state* b = find_bitmap(bitmap);
  if (!b) return 0;
  auto d = std::make_unique<bitmap_state>(*b);
  d->id = new_handle();
  const int id = d->id;
  kit().dibs[id] = std::move(d);
  note("bitmap_to_dib " + std::to_string(bitmap) + " -> " + std::to_string(id));
  return id;
}

bool save_dib(int dib, std::string_view file_name) {
  auto it = kit().dibs.find(dib);
  if (it == kit().dibs.end()) return false;
  const std::string file = native_path(trim_right(file_name));
  bool ok = current().save_bitmap(*it->second, file);
  note("save_dib " + std::to_string(dib) + " " + quote(file) + " " +
       std::to_string(it->second->width) + "x" + std::to_string(it->second->height) + " -> " +
       (ok ? "ok" : "failed"));
  return ok;
}

void release_dib(int dib) { kit().dibs.erase(dib); }

// Contexts still open on the bitmap are dropped first, as they point to its list.
void delete_bitmap(int bitmap) {
  for (auto it = kit().contexts.begin(); it != kit().contexts.end();)
    if (it->second->kind == context_kind::bitmap && it->second->target == bitmap)
      it = kit().contexts.erase(it);
    else
      ++it;
  kit().bitmaps.erase(bitmap);
}

// The backend's dialog fills in the page size. A cancel returns 0 and leaves nothing behind. The
// context has no window, so its own number serves as its target and no window's end can remove it.
int start_print(std::string_view document_name, int owner) {
  int w = 0, h = 0;
  bool ok = current().print_dialog(std::string(document_name), owner ? owner : kit().main_id, w, h);
  note("start_print " + quote(document_name) + " -> " + (ok ? "printer" : "cancel"));
  if (!ok) return 0;
  auto list = std::make_unique<display_list>();
  auto ctx = std::make_unique<context_state>();
  ctx->id = new_handle();
  ctx->kind = context_kind::print;
  ctx->list = list.get();
  ctx->width = w;
  ctx->height = h;
  ctx->target = ctx->id;
  const int id = ctx->id;
  kit().prints[id] = std::move(list);
  kit().contexts[id] = std::move(ctx);
  return id;
}

void end_print(int context) {
  context_state* c = find_context(context);
  if (!c || c->kind != context_kind::print) return;
  note("end_print context=" + std::to_string(context) + " ops=" +
       std::to_string(c->list->ops.size()));
  // The page is handed over while the list still exists; then the context goes before the list it
  // points to.
  current().print_page(*c->list, c->width, c->height);
  kit().contexts.erase(context);
  kit().prints.erase(context);
}

// ---------------------------------------------------------- message boxes, dialogs --

int message_box_cancel_code(int style) {
  // The low four bits of the style name the set of buttons. A yes/no box has no cancel button, so
  // its answer in that case is no.
  switch (style & 0xF) {
    case mb_ok: return id_ok;
    case mb_abort_retry_ignore: return id_abort;
    case mb_yes_no: return id_no;
    default: return id_cancel;
  }
}

namespace {

// The frame size of a box as the kit's nominal metrics make it (the transcript's; a
// backend with real widgets measures its own): content lines in the dialog face, a row
// of buttons, margins, the window frame, and room for the whole title.
constexpr int box_margin = 12, box_line = 16, box_button = 80, box_button_row = 40;

// Contents 200 wide and a title needing 120 give 200 + 24 = 224, plus the frame's sides. The title
// is noted only if box_title changed it to fit.
pixel_rect nominal_box(int owner, const std::string& title, int content_width, int content_height) {
  const screen_geometry s = current().screen();
  int title_width = 0;
  const std::string shown = box_title(title, s, title_width);
  const int width = std::max(content_width + 2 * box_margin, title_width) + s.frame_left + s.frame_right;
  const int height = content_height + 2 * box_margin + s.frame_top + s.frame_bottom;
  const pixel_rect r = box_frame(owner, width, height);
  if (recording_geometry())
    note("  box over window=" + std::to_string(owner) + " frame " + frame_text(r) +
         (shown == title ? "" : " title " + quote(shown)));
  return r;
}

double dialog_text_width(std::string_view text) {
  return current().text_width(font_spec{"Arial", 10}, std::string(text));
}

int button_count(int style) {
  switch (style & 0xF) {
    case mb_ok: return 1;
    case mb_abort_retry_ignore:
    case mb_yes_no_cancel: return 3;
    default: return 2;
  }
}

}  // namespace

int message_box(std::string_view text, std::optional<std::string_view> title, int style,
                int owner) {
  const std::string t = title ? std::string(*title) : std::string();
  note("message_box " + quote(text) + " title=" + quote(t) + " style=" + std::to_string(style));
  // Without an owner the main window is used, and box_owner has the last word on which window the
  // box lies over.
  const int over = box_owner(owner ? owner : kit().main_id);
  if (recording_geometry()) {
    double widest = 0;
    int lines = 0;
    // The bound includes the end of the text, so an empty text counts as one line and a final line
    // feed adds an empty one. "ab", a line feed and "cd" make two lines: the starts are 0 and 3,
    // and 6 ends the loop.
    for (size_t at = 0; at <= text.size(); ++lines) {
      const size_t end = std::min(text.find('\n', at), text.size());
      widest = std::max(widest, dialog_text_width(text.substr(at, end - at)));
      at = end + 1;
    }
    const int icon = (style & 0xF0) ? 48 : 0;
    // Text 100 wide beside an icon needs 148, but two buttons need 160, so 160 is taken. For the
    // height, one line of 16 is less than the icon's 48, which gives 48 + 40 = 88.
    const int width = std::max(static_cast<int>(std::ceil(widest)) + icon, button_count(style) * box_button);
    nominal_box(over, t, width, std::max(lines * box_line, icon) + box_button_row);
  }
  int r = current().message_box(std::string(text), t, style | mb_set_foreground, over);
  note("  -> " + std::to_string(r));
  return r;
}

bool is_button_kind(int kind) { return kind >= 1 && kind <= 10; }

// The link to an open dialog is saved and put back around the assignment, so a record redefined
// while its dialog is open can still be found by update_dialog_item_s.
void set_dialog_item(dialog_item& item, const dialog_item_values& values) {
  const int open = item.dialog;
  static_cast<dialog_item_values&>(item) = values;
  item.defined = true;
  item.dialog = open;
}

void set_dialog_item(dialog_item& item, int kind, std::string_view label, std::string_view text,
                     int value, int x, int y, int width, dialog_callback callback, int font) {
  // Starts from default values, so settings that have no argument here are reset and not kept from
  // the item's earlier definition.
  dialog_item_values v;
  v.kind = kind;
  v.label = std::string(label);
  v.text = std::string(text);
  v.value = value;
  v.x = x;
  v.y = y;
  v.width = width;
  v.callback = std::move(callback);
  v.font = font;
  set_dialog_item(item, v);
}

namespace {

const char* item_kind_name(int kind) {
  switch (kind) {
    case item_ok: return "ok";
    case item_cancel: return "cancel";
    case item_radio: return "radio";
    case item_tick: return "tick";
    case item_edit_integer: return "edit_integer";
    case item_edit_real: return "edit_real";
    case item_edit: return "edit";
    case item_hscroll: return "hscroll";
    case item_list: return "list";
    case item_group: return "group";
    case item_text: return "text";
    default: return is_button_kind(kind) ? "button" : "item";
  }
}

// Besides the listing, dialog_box compares these texts from before and after a run to find what
// the user changed, so a field left out here is not reported as changed. Buttons of a kind above 2
// carry their number.
std::string describe_item(const dialog_item& it, int index) {
  std::string s = "  " + std::to_string(index) + " " + item_kind_name(it.kind) +
                  (is_button_kind(it.kind) && it.kind > 2 ? std::to_string(it.kind) : "") + " " +
                  quote(it.label);
  if (!it.text.empty() || it.kind == item_edit || it.kind == item_edit_integer ||
      it.kind == item_edit_real)
    s += " text=" + quote(it.text);
  if (it.kind == item_radio || it.kind == item_tick || it.kind == item_hscroll ||
      it.kind == item_list || it.kind == item_edit_integer)
    s += " value=" + std::to_string(it.value);
  if (it.callback) s += " callback";
  return s;
}

}  // namespace

// A modal dialog runs until the backend returns its result. A modeless one returns its handle at
// once, and then the program's items must stay in place until it is destroyed, as the dialog keeps
// a span over them.
int dialog_box(std::span<dialog_item> items, std::string_view title, int x, int y, int width,
               int font, int parent, int options) {
  current();
  auto d = std::make_unique<dialog_state>();
  d->id = new_handle();
  d->items = items;
  d->title = std::string(title);
  d->x = x;
  d->y = y;
  d->width = width;
  d->font = font;
  d->parent = parent;
  d->modeless = (options & dialog_modeless) != 0;
  d->open = true;
  d->owner = box_owner(parent ? parent : kit().main_id);
  // Marks a modeless dialog opened outside the dispatcher, which run_finished will destroy.
  d->run_box = d->modeless && dispatch_depth() == 0;
  for (dialog_item& it : items) {
    if (!it.defined) it.kind = item_text;  // an undefined record shows as an empty text
    // This link lets update_dialog_item_s get from a record to the open dialog.
    it.dialog = d->id;
  }
  const int id = d->id;
  dialog_state& ref = *d;
  kit().dialogs[id] = std::move(d);
  if (recording_transcript()) {
    note(std::string(ref.modeless ? "dialog_box modeless " : "dialog_box ") + quote(title) +
         " items=" + std::to_string(items.size()) + " width=" + std::to_string(width) +
         (ref.modeless ? " window=" + std::to_string(id) : ""));
    for (size_t i = 0; i < items.size(); ++i) {
      note(describe_item(items[i], static_cast<int>(i) + 1));
      if (items[i].kind == item_list)
        for (size_t k = 0; k < items[i].list.size(); ++k)
          note("    entry " + std::to_string(k + 1) + " " + quote(items[i].list[k]));
    }
  }
  double widest = 0;
  int rows = 0;
  bool buttons = false;
  for (const dialog_item& it : items) {
    // Buttons without a callback share one row at the bottom, so they count once; a button with a
    // callback takes a row like other items.
    if (is_button_kind(it.kind) && !it.callback) {
      buttons = true;
      continue;
    }
    ++rows;
    const bool field = it.kind == item_edit || it.kind == item_edit_integer ||
                       it.kind == item_edit_real || it.kind == item_hscroll || it.kind == item_list;
    widest = std::max(widest, dialog_text_width(it.text.empty() ? it.label : it.text) + (field ? 120 : 0));
  }
  // The width is at least one and a half times the dialog's own, so 200 asks for 300. Three rows
  // and a button row come to 3 * 2 * 16 + 40 = 136.
  const pixel_rect frame =
      nominal_box(ref.owner, ref.title, std::max(static_cast<int>(std::ceil(widest)), width * 3 / 2),
                  rows * 2 * box_line + (buttons ? box_button_row : 0));
  if (ref.modeless) {
    auto w = std::make_unique<window_state>();
    // The window takes the dialog's number, so the one handle returned works with window functions
    // and destroy_window can find the dialog.
    w->id = id;
    w->is_dialog = true;
    w->title = ref.title;
    w->dialog = id;
    w->parent = parent;
    w->frame = frame;
    window_state& wref = *w;
    kit().windows[id] = std::move(w);
    current().dialog_open_modeless(ref, wref);
    return id;
  }
  std::vector<std::string> before;
  for (size_t i = 0; i < items.size(); ++i) before.push_back(describe_item(items[i], i + 1));
  int result = current().dialog_run(ref);
  for (dialog_item& it : items)
    if (it.dialog == id) it.dialog = 0;
  kit().dialogs.erase(id);
  if (recording_transcript()) {
    note("  -> " + std::to_string(result));
    for (size_t i = 0; i < items.size(); ++i) {
      std::string now = describe_item(items[i], i + 1);
      // A description starts with two blanks; dropping one of them joins it to the word, as in "
      // changed 2 edit".
      if (now != before[i]) note("  changed" + now.substr(1));
    }
  }
  return result;
}

// The numbers are gathered first because destroy_window erases from the map being walked. One that
// has already gone along with its parent is simply skipped by destroy_window.
void run_finished() {
  std::vector<int> boxes;
  for (const auto& [id, d] : kit().dialogs)
    if (d->run_box && find_window(id)) boxes.push_back(id);
  if (boxes.empty()) return;
  note("run_finished boxes=" + std::to_string(boxes.size()));
  for (int id : boxes) destroy_window(id);
}

// Changes the record and, if its dialog is open, tells the backend which item to refresh.
void update_dialog_item_s(dialog_item& item, std::string_view text) {
  item.text = std::string(text);
  note("update_dialog_item_s " + quote(item.label) + " text=" + quote(text));
  if (dialog_state* d = find_dialog(item.dialog)) {
    // The item's place in the dialog's array gives its number: the third record has index 2 and is
    // reported as 3.
    const auto index = &item - d->items.data();
    if (index >= 0 && index < static_cast<long>(d->items.size()))
      current().dialog_item_changed(*d, static_cast<int>(index) + 1);
  }
}

void update_dialog_item_s(dialog_item& item, int value) {
  item.value = value;
  note("update_dialog_item_s " + quote(item.label) + " value=" + std::to_string(value));
  if (dialog_state* d = find_dialog(item.dialog)) {
    const auto index = &item - d->items.data();
    if (index >= 0 && index < static_cast<long>(d->items.size()))
      current().dialog_item_changed(*d, static_cast<int>(index) + 1);
  }
}

// ---------------------------------------------------- file dialogs and choosers --

namespace {

// Entries with both parts blank are dropped, so a fixed-size filter table may have unused places.
std::vector<file_filter> trimmed(std::span<const file_filter> filters) {
  std::vector<file_filter> out;
  for (const file_filter& f : filters) {
    file_filter t{trim_right(f.description), trim_right(f.pattern)};
    if (!t.description.empty() || !t.pattern.empty()) out.push_back(t);
  }
  return out;
}

// The program's file string changes only on success; a cancel, an empty name or a refused file
// leaves it as it was and returns 0.
int file_dialog(bool save, std::string& file, std::string_view title,
                std::string_view initial_folder, std::span<const file_filter> filters, int flags) {
  std::vector<file_filter> list = trimmed(filters);
  std::string path = trim_right(file);
  const std::string folder = trim_right(initial_folder);
  if (recording_transcript()) {
    std::string f;
    for (const file_filter& x : list) f += (f.empty() ? "" : " | ") + x.description + " " + x.pattern;
    note(std::string(save ? "get_save_file_name " : "get_open_file_name ") + quote(title) +
         " folder=" + quote(folder) + " file=" + quote(path) + " filters=" + quote(f) +
         " flags=" + std::to_string(flags));
  }
  bool ok = current().file_dialog(save, path, std::string(title), folder, list, flags);
  if (ok && path.empty()) ok = false;
  // The name chosen is a full path: the current folder is about to change.
  if (ok) {
    // Must come before enter_folder_of, after which a relative name would point elsewhere. If the
    // full path cannot be formed, the name stays as chosen.
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(native_path(path), ec);
    if (!ec) path = full.lexically_normal().string();
  }
  // Applies to opening only; a file to be saved need not exist.
  if (ok && !save && (flags & ofn_file_must_exist) &&
      !std::filesystem::exists(std::filesystem::path(native_path(path)))) {
    note("  refused: the file does not exist");
    ok = false;
  }
  if (!ok) {
    note("  -> cancel");
    return 0;
  }
  file = path;
  kits_common::enter_folder_of(native_path(path));
  note("  -> " + quote(path));
  return 1;
}

}  // namespace

// Patterns are separated by semicolons, with blanks around them ignored: "a.dat" matches "*.txt;
// *.dat" by the second. "*.*" accepts any name, even one without a dot. Empty patterns match
// nothing.
bool matches_filter(std::string_view name, std::string_view patterns) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string_view::npos) end = patterns.size();
    std::string_view p = patterns.substr(start, end - start);
    while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
    while (!p.empty() && p.back() == ' ') p.remove_suffix(1);
    if (!p.empty() && (p == "*.*" || kits_common::wildcard_match(p, name))) return true;
    start = end + 1;
  }
  return false;
}

int get_open_file_name(std::string& file, std::string_view title, std::string_view initial_folder,
                       std::span<const file_filter> filters, int flags) {
  return file_dialog(false, file, title, initial_folder, filters, flags);
}

int get_save_file_name(std::string& file, std::string_view title, std::string_view initial_folder,
                       std::span<const file_filter> filters, int flags) {
  return file_dialog(true, file, title, initial_folder, filters, flags);
}

int choose_color(std::string_view prompt, int initial, int owner) {
  note("choose_color " + quote(prompt) + " initial=" + std::to_string(initial));
  int r = current().colour_dialog(std::string(prompt), initial, owner ? owner : kit().main_id);
  note("  -> " + std::to_string(r));
  return r;
}

// The angle comes from the caller and not from the dialog, and is 0 if absent. Going through
// select_font rounds it and gives an existing handle for an equal font.
int choose_font(std::string_view title, std::optional<double> angle, int owner) {
  note("choose_font " + quote(title) + (angle ? " angle=" + num(*angle) : ""));
  font_spec spec;
  if (!current().font_dialog(std::string(title), spec, owner ? owner : kit().main_id)) {
    note("  -> 0");
    return 0;
  }
  int h = select_font(spec.face, spec.size, spec.italic, spec.underline, spec.strikeout,
                      spec.bold, angle.value_or(0));
  note("  -> " + std::to_string(h) + " " + quote(spec.face) + " " + std::to_string(spec.size));
  return h;
}

// ----------------------------------------------------------- clipboard, timers, help --

void copy_to_clipboard(std::string_view text) {
  note("copy_to_clipboard " + quote(text));
  current().clipboard(std::string(text));
}

void set_timer(int id, int milliseconds) {
  // Entered before the backend starts the timer, so that even an immediate tick finds it. Setting
  // an id again replaces its interval.
  kit().timers[id] = milliseconds;
  note("set_timer " + std::to_string(id) + " " + std::to_string(milliseconds));
  current().timer_started(id, milliseconds);
}

void kill_timer(int id) {
  // An id that is not set is passed over without a note or a call to the backend, so stopping a
  // timer twice does no harm.
  if (!kit().timers.erase(id)) return;
  note("kill_timer " + std::to_string(id));
  current().timer_stopped(id);
}

bool start_win_help(std::string_view help_file, int command) {
  const std::string f = native_path(trim_right(help_file));
  bool ok = current().help(f, command);
  note("start_win_help " + quote(f) + " " + std::to_string(command) + " -> " +
       (ok ? "shown" : "failed"));
  return ok;
}

// Holds the last error until the next one or reset_kit; calls that succeed do not clear it.
const std::string& last_kit_error() { return kit().last_error; }

}  // namespace realwin
