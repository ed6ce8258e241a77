// The kit's core: the main window, child windows, dialogs and their fields, the message
// queue and the drawing state, the same for every backend.  What a user sees and answers
// is the backend's (winteracter_internal.h).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <stdexcept>

#include "fortio.h"
#include "kit_files.h"
#include "winteracter_internal.h"

namespace winteracter {
namespace detail {

// While this is null, start_kit cannot pick the Qt backend: an explicit request for qt then ends
// in the headless one. It has to be assigned before the first call that reaches current(), because
// start_kit runs once and keeps its choice.
backend_factory qt_backend_factory = nullptr;

namespace {

// The whole state of the kit in one object. Child windows and bitmaps are keyed by handles from
// last_handle, dialogs by the id of their resource. The main window lives in its own member and
// goes by the id 0, which is why 0 also stands for no bitmap and no dialog.
struct kit_state {
  std::unique_ptr<backend> impl;
  backend_kind requested = backend_kind::automatic;
  // One counter serves child windows and bitmaps, so the two never share a number. new_handle
  // increments before it returns, so the first handle is 1 and 0 stays free for the main window.
  int last_handle = 0;
  menu_state main;
  std::map<int, std::unique_ptr<window_state>> children;
  std::map<int, std::unique_ptr<bitmap_state>> bitmaps;
  // Resources by id, kept apart from the loaded dialogs: unload_dialog drops the state in dialogs
  // but leaves the resource here. load_dialog looks up the pages of a tab field in this map.
  std::map<int, dialog_resource> registered;
  std::map<int, std::unique_ptr<dialog_state>> dialogs;
  std::vector<int> shown;  // shown dialogs, innermost last
  int current_dialog = 0;
  // The last answer of the user, shared by modal dialogs and message_box. A box opened while a
  // modal dialog runs writes here first, and the dialog's own button replaces it when the dialog
  // ends.
  int exit_button = 0;
  int error = err_none;
  std::set<int> enabled_messages;
  std::deque<pending_message> queue;
  // drawing
  int target_window = 0, target_bitmap = 0;
  // Packed colours with red in the lowest byte. The entries are all zero until reset_palette has
  // run, which start_kit and reset_kit see to.
  int palette[256] = {};
  int colour = colour_black;
  int line_type = 0, line_width = 1, fill = fill_hollow;
  int family = 101, style = 0;
  double char_width = 0.013333, char_height = 0.04, angle = 0;
  int justify = justify_left;
  double pen_x = 0, pen_y = 0;
  std::string browser;
};

// A function-local static is built on the first call, so the state also exists for code that runs
// during the initialisation of other globals.
kit_state& kit() {
  static kit_state k;
  return k;
}

int new_handle() { return ++kit().last_handle; }

// A variable that is set but empty counts as not set. One non-empty variable of the three is
// enough.
bool display_available() {
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* s = std::getenv(v);
    if (s && *s) return true;
  }
  return false;
}

// The kit's default palette: a colour cube over most entries, with the named colours and
// the entries the programs give meanings (0 background, 120 foreground, 16/128/192 atom
// colours, 197..216 level colours) set apart.
struct named_entry {
  int entry;
  int rgb;
};
// Laid over the colour cube by reset_palette after the cube is filled. If two rows named the same
// entry, the later row would win.
constexpr named_entry default_entries[] = {
    {0, rgb(255, 255, 255)},         // background
    {120, rgb(0, 0, 0)},             // foreground
    {16, rgb(200, 0, 0)},            // atom colours
    {128, rgb(0, 160, 0)},
    {192, rgb(0, 0, 200)},
    {colour_black, rgb(0, 0, 0)},
    {colour_white, rgb(255, 255, 255)},
    {colour_red, rgb(255, 0, 0)},
    {colour_green, rgb(0, 255, 0)},
    {colour_blue, rgb(0, 0, 255)},
    {colour_yellow, rgb(255, 255, 0)},
    {colour_grey, rgb(128, 128, 128)},
};

void reset_palette() {
  auto& p = kit().palette;
  // Red changes fastest, then green, then blue. For entry 100 the steps are 4, 4 and 2, which
  // gives 204, 204, 84. The cube has 252 colours, so from entry 252 the blue step wraps to 0 and
  // the first colours repeat.
  for (int i = 0; i < 256; ++i) {
    // a 6 x 6 x 7 cube of the remaining entries
    const int r = (i % 6) * 51, g = ((i / 6) % 6) * 51, b = ((i / 36) % 7) * 42;
    p[i] = rgb(r, g, b);
  }
  // This must follow the loop above, which writes all 256 entries and would otherwise wipe out the
  // named colours.
  for (const auto& e : default_entries) p[e.entry] = e.rgb;
}

// Brings a format into the parenthesised form that fortio reads. "F10.3" becomes "(F10.3)", a text
// that already opens with a parenthesis passes unchanged, and a blank one becomes the general
// format "(G13.6)".
std::string fmt_paren(std::string_view format) {
  std::string f = fortio::trim(format);
  while (!f.empty() && f.front() == ' ') f.erase(f.begin());
  if (f.empty()) return "(G13.6)";
  if (f.front() != '(') f = "(" + f + ")";
  return f;
}

// A number text as a field holds it: blanks around it do not count.
std::string stripped(std::string_view s) {
  std::string t = fortio::trim(s);
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  return t.substr(i);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The syntax of a real a field accepts: sign, digits with an optional point, optional
// exponent (E or D).  Commas and other characters are refused.
bool real_syntax(const std::string& t) {
  // The text must already be stripped, since a blank anywhere ends the scan early and fails the
  // last test. "5.", ".5" and "1.5D-3" pass, while "1e", "1,5" and an empty text do not.
  size_t i = 0, n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && is_digit(t[i])) ++i, ++digits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && is_digit(t[i])) ++i, ++digits;
  }
  // Digits on both sides of the point count together, so one side may be empty, but a lone "." or
  // a lone sign is no number.
  if (digits == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    size_t e = 0;
    while (i < n && is_digit(t[i])) ++i, ++e;
    if (e == 0) return false;
  }
  return i == n;
}

bool integer_syntax(const std::string& t) {
  size_t i = 0, n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  const size_t start = i;
  while (i < n && is_digit(t[i])) ++i;
  // The second test refuses an empty text and a sign alone, where the scan reaches the end without
  // having met a digit.
  return i == n && i > start;
}

// The first failure is kept until clear_error, so a program can read a row of fields and then ask
// once. Later failures do not replace the code, even when they are of another kind.
void set_error(int code) {
  if (kit().error == err_none) kit().error = code;
}

// Reads a real from a field text: the kit's error state on failure (value unchanged).
bool read_real_text(const std::string& text, double lo, double hi, double& value) {
  const std::string t = stripped(text);
  // The order of the checks decides which code the user's entry gets: empty first, then syntax,
  // then range. The comma returns false after the error is set.
  if (t.empty()) return set_error(err_field_empty), false;
  if (!real_syntax(t)) return set_error(err_not_a_number), false;
  double v = 0;
  // The width is the length of the text, so the read covers all of it: "12.5" is read with
  // "(F4.0)". With zero implied decimals a text without a point keeps its value, and "125" gives
  // 125.
  const std::string f = "(F" + std::to_string(t.size()) + ".0)";
  // The syntax check lets through a number too large for a double, such as 1E999. The test for a
  // finite value turns that down, and the code is the one for text that is no number.
  if (fortio::read_str(t, f, v).error() || !std::isfinite(v)) return set_error(err_not_a_number), false;
  // Limits count only when lo is below hi, and both ends are allowed values. Equal limits mean no
  // limit, which is how the cell readers switch the check off with 0 and 0.
  if (lo < hi && (v < lo || v > hi)) return set_error(err_out_of_range), false;
  value = v;
  return true;
}

bool read_integer_text(const std::string& text, double lo, double hi, int& value) {
  const std::string t = stripped(text);
  if (t.empty()) return set_error(err_field_empty), false;
  if (!integer_syntax(t)) return set_error(err_not_a_number), false;
  int v = 0;
  const std::string f = "(I" + std::to_string(t.size()) + ")";
  // The syntax has already passed, so a failure here concerns the size of the number, for instance
  // more digits than an int can hold. That is why the code is out of range and not the one for bad
  // text.
  if (fortio::read_str(t, f, v).error()) return set_error(err_out_of_range), false;
  if (lo < hi && (v < lo || v > hi)) return set_error(err_out_of_range), false;
  value = v;
  return true;
}

// Formatted output is padded with blanks to its field width. They are removed here, so a field
// holds only the number.
std::string real_text(double v, std::string_view format) {
  return stripped(fortio::write_str(fmt_paren(format), v));
}

// The view that drawing and unit calls work on, returned by reference so that set_area and
// set_units change it in place. A selected bitmap goes before a selected window. If the selected
// target cannot be found, the main window's view answers, so there is always a valid view.
view_state& target_view() {
  auto& k = kit();
  if (k.target_bitmap) {
    if (auto* b = find_bitmap(k.target_bitmap)) return b->view;
  }
  if (k.target_window) {
    if (auto* w = find_child(k.target_window)) return w->view;
  }
  return k.main.view;
}

// Chooses the target in the same order as target_view, but a bitmap or window that cannot be found
// gives null instead of the main window's list. Callers must test for null and then draw nothing.
display_list* target_list() {
  auto& k = kit();
  if (k.target_bitmap) {
    auto* b = find_bitmap(k.target_bitmap);
    return b ? &b->list : nullptr;
  }
  if (k.target_window) {
    auto* w = find_child(k.target_window);
    return w ? &w->list : nullptr;
  }
  return &k.main.list;
}

// User units to target fractions.
void to_fraction(double x, double y, double& fx, double& fy) {
  const view_state& v = target_view();
  // The point is scaled within the units and then placed in the area. With units 0 to 10 and an
  // area from 0.1 to 0.9, x = 2.5 is a quarter of the way and gives 0.3. Points outside the units
  // are not clipped and fall outside the area.
  const double ux = v.units[2] - v.units[0], uy = v.units[3] - v.units[1];
  // Units with no extent would divide by zero, so every point then falls on the low edge of the
  // area.
  const double tx = ux != 0 ? (x - v.units[0]) / ux : 0, ty = uy != 0 ? (y - v.units[1]) / uy : 0;
  fx = v.area[0] + tx * (v.area[2] - v.area[0]);
  fy = v.area[1] + ty * (v.area[3] - v.area[1]);
}

// Stamps the pen onto the operation at the moment of drawing, so a later change of colour, line or
// fill leaves what is already in the list alone. A clear is left out because clear_area has set
// its own colour.
void record(draw_op op) {
  auto& k = kit();
  if (op.kind != op_kind::clear) {
    // The palette entry is turned into a colour here. A later set_palette therefore affects new
    // drawing but not operations already recorded.
    op.rgb = k.palette[k.colour];
    op.line_type = k.line_type;
    op.line_width = k.line_width;
    op.fill = k.fill;
  }
  record_op(std::move(op));
}

// Walks the menu tree depth first. Entries with id 0 are not collected, but the items beneath them
// still are.
void collect_menu_ids(const std::vector<menu_entry>& entries, std::vector<int>& ids) {
  for (const auto& e : entries) {
    if (e.id) ids.push_back(e.id);
    collect_menu_ids(e.items, ids);
  }
}

// Looks at the menu and all toolbars, hidden ones included, so items can be enabled or checked
// while they are out of sight. The id list is built anew on each call and so follows add_toolbar
// at once.
bool known_id(int id) {
  std::vector<int> ids;
  collect_menu_ids(kit().main.menu.bar, ids);
  for (const auto& t : kit().main.toolbars)
    for (const auto& b : t.buttons) ids.push_back(b.id);
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

field_state* field_of(int id) {
  dialog_state* d = find_dialog(kit().current_dialog);
  return d ? d->field(id) : nullptr;
}

// The field, or a kit note for a call on a field the current dialog lacks.
field_state* need_field(int id, const char* call) {
  field_state* f = field_of(id);
  // The note is put together only while a backend records. The null result goes back in either
  // case, and callers return early on it or hand back an empty answer.
  if (!f && recording())
    note(std::string(call) + " " + std::to_string(id) + " refused: no such field in dialog " +
         std::to_string(kit().current_dialog));
  return f;
}

void field_note(const char* call, int id, const std::string& what) {
  if (recording()) note(std::string(call) + " " + std::to_string(id) + " " + what);
}

// Reports the field together with the current dialog, so the field must belong to that dialog.
// Pass only fields obtained through field_of or need_field, or from the current dialog's own list.
void changed(field_state& f) {
  if (auto* d = find_dialog(kit().current_dialog)) current().dialog_changed(*d, f);
}

// Columns and rows count from 1. A cell outside the grid reads as empty text, so the numeric cell
// readers report it as an empty field and leave the caller's value alone.
std::string cell_at(const field_state& f, int column, int row) {
  if (row < 1 || row > static_cast<int>(f.cells.size())) return {};
  const auto& r = f.cells[row - 1];
  if (column < 1 || column > static_cast<int>(r.size())) return {};
  return r[column - 1];
}

const grid_column* column_of(const field_state& f, int column) {
  if (column < 1 || column > static_cast<int>(f.res.columns.size())) return nullptr;
  return &f.res.columns[column - 1];
}

// Cells that remain keep their text, rows cut off lose theirs, and new rows start empty. Every row
// is given the full number of columns, which put_cell and user_cell rely on when they index after
// checking only the row count and the column list.
void resize_cells(field_state& f, int rows) {
  f.rows = std::max(0, rows);
  f.cells.resize(f.rows);
  for (auto& r : f.cells) r.resize(f.res.columns.size());
  f.row_labels.resize(f.rows);
}

}  // namespace

// Fields of tab pages sit in the same list as the dialog's own, so one id reaches both, and the
// first match wins if an id occurs twice. The pointer goes into the dialog's state and ends with
// unload_dialog.
field_state* dialog_state::field(int id) {
  for (auto& f : fields)
    if (f.res.id == id) return &f;
  return nullptr;
}

// Starts the kit on first use, so a program need not call start_kit itself. Calls that must not
// start anything test kit().impl instead, as note and recording do.
backend& current() {
  if (!kit().impl) start_kit();
  return *kit().impl;
}
namespace {
// A count and not a flag, so that quiet_notes objects can be nested: notes resume only when the
// outermost one has gone.
int quiet_depth = 0;
}  // namespace
// Notes made before a backend exists are dropped, as are those for a backend that does not record.
// Calling this never starts the kit.
void note(const std::string& line) {
  if (quiet_depth == 0 && kit().impl && kit().impl->records()) kit().impl->note(line);
}
quiet_notes::quiet_notes() { ++quiet_depth; }
quiet_notes::~quiet_notes() { --quiet_depth; }
view_state& drawing_view() { return target_view(); }
// The complete pen, including the font, angle and justification that record does not set. The
// caller still fills in the kind, the coordinates and any text.
draw_op current_pen() {
  const auto& k = kit();
  draw_op op;
  op.rgb = k.palette[k.colour];
  op.line_type = k.line_type;
  op.line_width = k.line_width;
  op.fill = k.fill;
  op.family = k.family;
  op.style = k.style;
  op.char_width = k.char_width;
  op.char_height = k.char_height;
  op.angle = k.angle;
  op.justify = k.justify;
  return op;
}
// The single way into a display list. An operation whose target cannot be found is dropped before
// the note, so the notes show just what was stored.
void record_op(draw_op op) {
  auto& k = kit();
  display_list* list = target_list();
  if (!list) return;
  if (recording()) note("draw " + dump_op(op));
  int w = 0, h = 0;
  target_size(w, h);
  // The capture must come before the push, because the push moves the operation away and leaves
  // nothing usable in op.
  hardcopy_capture(op, w, h);
  list->ops.push_back(std::move(op));
  // A bitmap is not on the screen, so drawing into one asks for no repaint. Its content becomes
  // visible through put_bitmap, which repaints the window.
  if (!k.target_bitmap) current().repaint(k.target_window);
}
bool recording() { return kit().impl && kit().impl->records(); }
void set_backend(std::unique_ptr<backend> b) { kit().impl = std::move(b); }

menu_state& main_state() { return kit().main; }
namespace {
// Looks up without creating: an unknown id gives null and adds no empty entry, as the map's index
// operator would. The pointed-to state sits behind a unique_ptr and keeps its address while other
// entries come and go.
template <class Map>
auto* find_in(Map& map, int id) {
  auto it = map.find(id);
  return it == map.end() ? nullptr : it->second.get();
}
}  // namespace
window_state* find_child(int id) { return find_in(kit().children, id); }
const std::map<int, std::unique_ptr<window_state>>& children() { return kit().children; }
bitmap_state* find_bitmap(int id) { return find_in(kit().bitmaps, id); }
dialog_state* find_dialog(int id) { return find_in(kit().dialogs, id); }
dialog_state* shown_dialog() {
  auto& s = kit().shown;
  return s.empty() ? nullptr : find_dialog(s.back());
}
const dialog_resource* registered_dialog(int id) {
  auto it = kit().registered.find(id);
  return it == kit().registered.end() ? nullptr : &it->second;
}
const display_list* list_of(int window) {
  if (window == 0) return &kit().main.list;
  auto* w = find_child(window);
  return w ? &w->list : nullptr;
}

std::tm backend::now() { return kits_common::local_now(); }

void queue_message(int type, const message_record& r) {
  kit().queue.push_back(pending_message{type, r});
}
// Takes the oldest message first. When the queue is empty it returns false and leaves m as it was.
bool ready_message(pending_message& m) {
  auto& q = kit().queue;
  if (q.empty()) return false;
  m = q.front();
  q.pop_front();
  return true;
}

// The focus is recorded whether or not the program asked for the message. A modal dialog queues
// none, since the program is inside show_dialog at that time and not in its message loop.
void field_changed(dialog_state& d, int left, int entered) {
  d.focus = entered;
  if (!message_enabled(msg_field_changed) || d.mode == show_mode::modal) return;
  queue_message(msg_field_changed, message_record{d.id, left, entered, 0, 0});
}

// The user_ functions store what the backend reports the user did. Unlike the put_ functions they
// do not call dialog_changed, so a backend is not told of its own change.
void user_text(dialog_state& d, int field, const std::string& text) {
  if (auto* f = d.field(field)) {
    f->text = text;
    if (recording()) note("user text " + std::to_string(field) + " " + quote(text));
  }
}
void user_value(dialog_state& d, int field, int value) {
  field_state* f = d.field(field);
  if (!f) return;
  // Picking a radio always selects it and clears the rest of its group, whatever value came in.
  // With radios 11, 12 and 13 side by side, picking 12 leaves the values 0, 1, 0.
  if (f->res.kind == field_kind::radio) {
    // the radio's group: the consecutive radios around it
    auto it = std::find_if(d.fields.begin(), d.fields.end(), [&](auto& g) { return &g == f; });
    // Both iterators are inclusive ends and start on the radio itself, so a radio without
    // neighbours forms a group of one. The search cannot fail, because f points into this same
    // list.
    auto first = it, last = it;
    while (first != d.fields.begin() && std::prev(first)->res.kind == field_kind::radio) --first;
    while (std::next(last) != d.fields.end() && std::next(last)->res.kind == field_kind::radio) ++last;
    for (auto g = first; g != std::next(last); ++g) g->value = (&*g == f) ? 1 : 0;
  } else {
    f->value = value;
  }
  if (recording()) note("user value " + std::to_string(field) + " " + std::to_string(value));
}
void user_cell(dialog_state& d, int field, int column, int row, const std::string& text) {
  field_state* f = d.field(field);
  if (!f || row < 1 || row > f->rows || column < 1 ||
      column > static_cast<int>(f->res.columns.size()))
    return;
  // Read-only marks bind the user alone. put_cell does not look at them, so the program can still
  // fill a cell that the user may not edit.
  if (f->read_only_cells.count({column, row}) || f->res.columns[column - 1].read_only) return;
  f->cells[row - 1][column - 1] = text;
  if (recording())
    note("user cell " + std::to_string(field) + " " + std::to_string(column) + " " +
         std::to_string(row) + " " + quote(text));
}

// Borrows the drawing target to convert for another window, then puts it back. The members are set
// directly, because select_window would write a note and lose the selected bitmap.
void pixel_units(int window, int px, int py, double& x, double& y) {
  const int saved_w = kit().target_window, saved_b = kit().target_bitmap;
  kit().target_window = window;
  // A selected bitmap goes before any window, so without this the conversion would use the
  // bitmap's size and view.
  kit().target_bitmap = 0;
  pixel_to_units(px, py, x, y);
  kit().target_window = saved_w;
  kit().target_bitmap = saved_b;
}

// The share of the range that is done, rounded to whole percent: a value of 20 in the range 10 to
// 50 gives 25. An empty or reversed range gives 0, which also avoids the division by zero.
int progress_percent(const field_state& f) {
  const int span = f.progress_hi - f.progress_lo;
  if (span <= 0) return 0;
  const double p = 100.0 * (f.value - f.progress_lo) / span;
  return static_cast<int>(std::lround(std::clamp(p, 0.0, 100.0)));
}

std::string shown_path(const std::string& path) {
  // The folder is fixed at the first call, so later changes of folder do not alter how paths are
  // shown. start_kit makes that first call with an empty path for this purpose alone.
  static const std::filesystem::path start = std::filesystem::current_path();
  std::error_code ec;
  const std::filesystem::path p(path);
  if (!p.is_absolute()) return path;
  const auto rel = p.lexically_relative(start);
  // Paths outside the starting folder stay absolute. With a start in /work, /work/out/a.txt is
  // shown as ./out/a.txt, while /tmp/a.txt would need to begin with ".." and is returned
  // unchanged.
  if (rel.empty() || *rel.begin() == "..") return path;
  return rel == "." ? "." : "./" + rel.generic_string();
}

// Returns windows, dialogs, messages and drawing settings to their defaults but keeps the running
// backend and the requested kind. The backend gets no closing calls from here, unlike with
// close_main_window or unload_dialog.
void reset_kit() {
  auto& k = kit();
  k.children.clear();
  k.bitmaps.clear();
  k.registered.clear();
  k.dialogs.clear();
  k.shown.clear();
  k.queue.clear();
  k.enabled_messages.clear();
  k.main = menu_state{};
  // Handles start at 1 again, which cannot clash because the windows and bitmaps were cleared
  // above. A handle kept from before the reset may later name a different object.
  k.last_handle = 0;
  k.current_dialog = 0;
  k.exit_button = 0;
  k.error = err_none;
  k.target_window = k.target_bitmap = 0;
  reset_palette();
  k.colour = colour_black;
  k.line_type = 0;
  k.line_width = 1;
  k.fill = fill_hollow;
  k.family = 101;
  k.style = 0;
  k.char_width = 0.013333;
  k.char_height = 0.04;
  k.angle = 0;
  k.justify = justify_left;
  k.browser.clear();
  hardcopy_reset();
}

}  // namespace detail

using namespace detail;

// ----------------------------------------------------------------- start and loop --

void request_backend(backend_kind kind) { kit().requested = kind; }
// Automatic as an answer means that no backend has been started yet. A started kit reports the
// kind actually running, which may differ from the one requested.
backend_kind current_backend() {
  return kit().impl ? kit().impl->kind() : backend_kind::automatic;
}

void start_kit() {
  auto& k = kit();
  // A backend already in place is kept, so repeated calls do nothing, and one installed through
  // set_backend beforehand is not replaced.
  if (k.impl) return;
  shown_path({});  // paths are shown from the folder the run started in, before any change
  reset_palette();
  backend_kind want = k.requested;
  if (want == backend_kind::automatic) {
    // An explicit request goes before the environment, and the environment before the guess. A
    // value other than headless or qt is treated like no value: Qt is then taken if its factory is
    // present and a display seems available.
    const char* env = std::getenv("WINTERACTER_BACKEND");
    const std::string e = env ? env : "";
    if (e == "headless") want = backend_kind::headless;
    else if (e == "qt") want = backend_kind::qt;
    else want = (qt_backend_factory && display_available()) ? backend_kind::qt : backend_kind::headless;
  }
  if (want == backend_kind::qt && qt_backend_factory) k.impl = qt_backend_factory();
  // Reached when headless was wanted, and also when Qt was wanted but has no factory or its
  // factory returned nothing. In each of these cases the kit falls back to the headless backend.
  if (!k.impl) {
    auto b = make_headless_backend();  // a scripted run puts itself in place
    // A null result means that there is nothing to assign here. Storing it without the test would
    // throw away a backend that had installed itself during the call.
    if (b) k.impl = std::move(b);
  }
}

void end_kit() {
  // A kit that never started is left alone, because current() below would otherwise start one just
  // to finish it. The windows are closed first, while the backend can still act on them.
  if (!kit().impl) return;
  if (kit().main.open) close_main_window();
  current().finish();
}

void get_message(int& type, message_record& message) {
  pending_message m;
  for (;;) {
    // Messages the kit has queued go before those of the backend. When the backend returns false
    // the loop turns again, so anything it queued through queue_message in the meantime is picked
    // up next.
    if (!ready_message(m) && !current().next_message(m)) continue;
    // These three kinds are delivered only when enabled, and the test is made on delivery: a
    // message queued before it was switched off is still dropped. Other kinds pass whether enabled
    // or not.
    if ((m.type == msg_mouse_up || m.type == msg_mouse_move || m.type == msg_field_changed) &&
        !message_enabled(m.type))
      continue;
    break;
  }
  type = m.type;
  message = m.record;
  if (recording())
    note("message " + std::to_string(type) + " window " + std::to_string(message.window) + " " +
         std::to_string(message.value1) + " " + std::to_string(message.value2) + " at " +
         number(message.x) + " " + number(message.y));
}

void enable_message(int type, bool on) {
  if (on) kit().enabled_messages.insert(type);
  else kit().enabled_messages.erase(type);
  note(std::string("enable_message ") + std::to_string(type) + (on ? " on" : " off"));
}
bool message_enabled(int type) { return kit().enabled_messages.count(type) > 0; }

// ----------------------------------------------------------------- main window --

void open_main_window(const main_window_options& options) {
  auto& m = kit().main;
  // Opening starts from a fresh state, so title, drawing, status parts and disabled or checked
  // items of an earlier main window are gone. Menu and toolbars are copied from the options, with
  // null toolbars skipped.
  m = menu_state{};
  m.open = true;
  m.title = options.title;
  if (options.menu) m.menu = *options.menu;
  for (const auto* t : options.toolbars)
    if (t) m.toolbars.push_back(*t);
  int dw = 0, dh = 0;
  current().desktop_size(dw, dh);
  // A window larger than the desktop is cut down to it. These stored sizes are also what
  // target_size reports, so drawing follows the reduced size.
  m.width = std::min(options.width, dw);
  m.height = std::min(options.height, dh);
  if (recording()) {
    std::string line = "open_main_window " + quote(m.title) + " menu " +
                       std::to_string(m.menu.id) + " toolbars";
    for (const auto& t : m.toolbars) line += " " + std::to_string(t.id);
    note(line + " size " + std::to_string(m.width) + " " + std::to_string(m.height));
  }
  current().main_opened(m);
}

void close_main_window() {
  auto& k = kit();
  if (!k.main.open) return;
  // Child windows close before the main window does. The loop goes on from the iterator that erase
  // returns, since the old one is no longer valid.
  for (auto it = k.children.begin(); it != k.children.end();) {
    current().child_closed(it->first);
    it = k.children.erase(it);
  }
  k.main.open = false;
  note("close_main_window");
  current().main_closed();
}
bool main_window_open() { return kit().main.open; }

void set_window_title(std::string_view title) {
  kit().main.title = std::string(title);
  note("set_window_title " + quote(title));
  current().main_changed(kit().main);
}

void set_status_parts(const std::vector<int>& widths) {
  auto& m = kit().main;
  m.status_widths = widths;
  // Every part starts empty again, so texts must be set after the parts. The number of texts
  // equals the number of widths, and set_status_text checks its part against it.
  m.status_texts.assign(widths.size(), std::string());
  if (recording()) {
    std::string line = "set_status_parts";
    for (int w : widths) line += " " + std::to_string(w);
    note(line);
  }
  current().main_changed(m);
}

void set_status_text(int part, std::string_view text) {
  auto& m = kit().main;
  if (part < 1 || part > static_cast<int>(m.status_texts.size())) {
    note("set_status_text " + std::to_string(part) + " refused: no such part");
    return;
  }
  m.status_texts[part - 1] = std::string(text);
  note("set_status_text " + std::to_string(part) + " " + quote(text));
  current().main_changed(m);
}
std::string status_text(int part) {
  const auto& t = kit().main.status_texts;
  return part >= 1 && part <= static_cast<int>(t.size()) ? t[part - 1] : std::string();
}

// Only departures from the default are stored: an id in disabled is off, and an id that is absent
// is on. Enabling therefore removes the entry.
void set_menu_enabled(int id, bool on) {
  auto& m = kit().main;
  if (!known_id(id)) {
    note("set_menu_enabled " + std::to_string(id) + " refused: no such item");
    return;
  }
  if (on) m.disabled.erase(id);
  else m.disabled[id] = true;
  note("set_menu_enabled " + std::to_string(id) + (on ? " on" : " off"));
  current().main_changed(m);
}
void set_menu_checked(int id, bool on) {
  auto& m = kit().main;
  if (!known_id(id)) {
    note("set_menu_checked " + std::to_string(id) + " refused: no such item");
    return;
  }
  if (on) m.checked[id] = true;
  else m.checked.erase(id);
  note("set_menu_checked " + std::to_string(id) + (on ? " on" : " off"));
  current().main_changed(m);
}
// An unknown id counts as not enabled, although it is not in the disabled map either.
bool menu_enabled(int id) { return known_id(id) && !kit().main.disabled.count(id); }
bool menu_checked(int id) { return kit().main.checked.count(id) > 0; }

// Sets a flag and leaves the menu itself alone, so restore_menu brings it back with its checks and
// disabled items as they were.
void remove_menu() {
  kit().main.menu_removed = true;
  note("remove_menu");
  current().main_changed(kit().main);
}
void restore_menu() {
  kit().main.menu_removed = false;
  note("restore_menu");
  current().main_changed(kit().main);
}
void show_toolbar(int toolbar_id, bool on) {
  auto& m = kit().main;
  if (on) m.hidden_toolbars.erase(toolbar_id);
  else m.hidden_toolbars.insert(toolbar_id);
  note("show_toolbar " + std::to_string(toolbar_id) + (on ? " on" : " off"));
  current().main_changed(m);
}
void add_toolbar(const toolbar_resource& toolbar) {
  auto& m = kit().main;
  // A toolbar with a known id is replaced where it stands, so the order of the toolbars does not
  // change. Adding also makes it visible, even if show_toolbar had hidden that id before.
  auto it = std::find_if(m.toolbars.begin(), m.toolbars.end(), [&](const auto& t) { return t.id == toolbar.id; });
  if (it != m.toolbars.end()) *it = toolbar;
  else m.toolbars.push_back(toolbar);
  m.hidden_toolbars.erase(toolbar.id);
  note("add_toolbar " + std::to_string(toolbar.id) + " " + std::to_string(toolbar.buttons.size()) + " buttons");
  current().main_changed(m);
}
bool toolbar_shown(int toolbar_id) {
  const auto& m = kit().main;
  const bool exists = std::any_of(m.toolbars.begin(), m.toolbars.end(),
                                  [&](const auto& t) { return t.id == toolbar_id; });
  return exists && !m.hidden_toolbars.count(toolbar_id);
}

void set_cursor(int shape) {
  kit().main.cursor = shape;
  note("set_cursor " + std::to_string(shape));
  current().main_changed(kit().main);
}
int cursor() { return kit().main.cursor; }

// -------------------------------------------------------------------- dialogs --

void register_dialog(const dialog_resource& resource) { kit().registered[resource.id] = resource; }

// Builds a dialog's state from its resource, adds the fields of its tab pages and makes it
// current, without showing it. Loading an id again replaces the earlier state, so its fields start
// from the resource's values once more.
void load_dialog(const dialog_resource& resource) {
  auto& k = kit();
  k.registered[resource.id] = resource;
  auto d = std::make_unique<dialog_state>();
  d->id = resource.id;
  d->caption = resource.caption;
  // Appends the fields of one resource. Page 0 marks the dialog's own fields, other numbers the
  // tab page a field came from, which select_dialog uses to find the dialog that holds a page.
  auto add = [&](const dialog_resource& r, int page) {
    for (const auto& fr : r.fields) {
      field_state f;
      f.res = fr;
      f.page = page;
      f.items = fr.items;
      if (fr.kind == field_kind::label) f.text = fr.text;
      if (fr.kind == field_kind::text || fr.kind == field_kind::real || fr.kind == field_kind::spin)
        f.text = fr.initial;
      if (fr.kind == field_kind::progress) {
        f.progress_lo = static_cast<int>(fr.lo);
        // A resource without a proper upper limit gets 100: limits 0 and 0 give the range 0 to
        // 100. The bar starts at its low end.
        f.progress_hi = fr.hi > fr.lo ? static_cast<int>(fr.hi) : 100;
        f.value = f.progress_lo;
      }
      d->fields.push_back(std::move(f));
    }
  };
  add(resource, 0);
  // The loop runs over the resource and not over d->fields, because add appends to d->fields
  // meanwhile and could invalidate the iteration. Tab fields that sit on a page are not expanded
  // further.
  for (const auto& fr : resource.fields) {
    if (fr.kind != field_kind::tabs) continue;
    for (int page : fr.tabs) {
      auto it = k.registered.find(page);
      // A page that is not registered is skipped without a note. Pages must therefore be
      // registered, or loaded once, before the dialog that uses them.
      if (it != k.registered.end()) add(it->second, page);
    }
    if (!fr.tabs.empty()) d->field(fr.id)->value = fr.tabs.front();
  }
  // the first radio of each group starts selected
  for (size_t i = 0; i < d->fields.size(); ++i) {
    // A group is a run of neighbouring radios, so a field of another kind between them starts a
    // new one. For radio, radio, label, radio, the first and the last radio begin selected.
    if (d->fields[i].res.kind == field_kind::radio &&
        (i == 0 || d->fields[i - 1].res.kind != field_kind::radio))
      d->fields[i].value = 1;
  }
  k.dialogs[resource.id] = std::move(d);
  k.current_dialog = resource.id;
  note("load_dialog " + std::to_string(resource.id) + " " + quote(resource.caption));
}

void select_dialog(int dialog_id) {
  auto& k = kit();
  // A loaded dialog with this id goes first. Otherwise the id is taken as a tab page and the
  // dialog holding its fields becomes current, so a program may select a page by its own id.
  if (k.dialogs.count(dialog_id)) {
    k.current_dialog = dialog_id;
    return;
  }
  // a tab page: its dialog
  for (auto& [id, d] : k.dialogs)
    for (auto& f : d->fields)
      if (f.page == dialog_id) {
        k.current_dialog = id;
        return;
      }
  note("select_dialog " + std::to_string(dialog_id) + " refused: not loaded");
}

void unload_dialog(int dialog_id) {
  auto& k = kit();
  const int id = dialog_id ? dialog_id : k.current_dialog;
  auto it = k.dialogs.find(id);
  if (it == k.dialogs.end()) return;
  // The backend is told while the state still exists, because the reference passed here is dead
  // after the erase below.
  if (it->second->shown) current().dialog_hidden(*it->second);
  k.shown.erase(std::remove(k.shown.begin(), k.shown.end(), id), k.shown.end());
  k.dialogs.erase(it);
  if (k.main.client_dialog == id) k.main.client_dialog = 0;
  // The innermost dialog still shown becomes current, or none. The id must have left k.shown by
  // now, or the dialog just unloaded could be chosen again.
  if (k.current_dialog == id) k.current_dialog = k.shown.empty() ? 0 : k.shown.back();
  note("unload_dialog " + std::to_string(id));
}
bool dialog_loaded(int dialog_id) { return kit().dialogs.count(dialog_id) > 0; }
int current_dialog() { return kit().current_dialog; }

void show_dialog(show_mode mode) {
  auto& k = kit();
  dialog_state* d = find_dialog(k.current_dialog);
  if (!d) {
    note("show_dialog refused: no dialog loaded");
    return;
  }
  d->mode = mode;
  // Indexed by the value of show_mode, so the names must stay in the order of that enum.
  static const char* names[] = {"modal", "semi_modeless", "modeless"};
  note("show_dialog " + std::to_string(d->id) + " " + names[static_cast<int>(mode)]);
  if (mode == show_mode::modal) {
    d->shown = true;
    k.shown.push_back(d->id);
    const int id = d->id;
    // Does not return until the user has answered. The program may load, show and unload other
    // dialogs in between, so d must not be used after this line; the copied id is looked up again
    // instead.
    const int button = current().dialog_modal(*d);
    k.exit_button = button;
    note("exit_button " + std::to_string(button));
    if (dialog_state* again = find_dialog(id)) {
      again->shown = false;
      current().dialog_hidden(*again);
    }
    k.shown.erase(std::remove(k.shown.begin(), k.shown.end(), id), k.shown.end());
    // Dialogs used in the meantime may have changed the selection. Setting it back lets the
    // program read this dialog's fields straight after the call.
    k.current_dialog = id;
    return;
  }
  // Showing a visible dialog again does not enter it twice in k.shown, but the backend is still
  // called.
  if (!d->shown) {
    d->shown = true;
    k.shown.push_back(d->id);
  }
  current().dialog_shown(*d);
}

void show_dialog_in_main(int dialog_id) {
  auto& k = kit();
  dialog_state* d = find_dialog(dialog_id);
  if (!d || !k.main.open) {
    note("show_dialog_in_main " + std::to_string(dialog_id) + " refused");
    return;
  }
  d->mode = show_mode::modeless;
  if (!d->shown) {
    d->shown = true;
    k.shown.push_back(d->id);
  }
  // The dialog becomes part of the main window, so the backend hears of it through main_changed
  // and not dialog_shown. The current dialog stays what it was.
  k.main.client_dialog = d->id;
  note("show_dialog_in_main " + std::to_string(d->id));
  current().main_changed(k.main);
}

// An id of 0 means the current dialog. Hiding keeps the dialog loaded and current, so its fields
// can still be read and written; unload_dialog is what discards them.
void hide_dialog(int dialog_id) {
  auto& k = kit();
  dialog_state* d = find_dialog(dialog_id ? dialog_id : k.current_dialog);
  if (!d || !d->shown) return;
  d->shown = false;
  k.shown.erase(std::remove(k.shown.begin(), k.shown.end(), d->id), k.shown.end());
  note("hide_dialog " + std::to_string(d->id));
  current().dialog_hidden(*d);
}

int exit_button() { return kit().exit_button; }

void put_string(int field, std::string_view text) {
  field_state* f = need_field(field, "put_string");
  if (!f) return;
  f->text = std::string(text);
  // A max_length of 0 means no limit. The length counts bytes: with a limit of 3, "abcd" is stored
  // as "abc".
  if (f->res.max_length > 0 && static_cast<int>(f->text.size()) > f->res.max_length)
    f->text.resize(f->res.max_length);
  field_note("put_string", field, quote(f->text));
  changed(*f);
}
void get_string(int field, std::string& text) {
  if (field_state* f = need_field(field, "get_string")) text = f->text;
}
std::string get_string(int field) {
  std::string t;
  get_string(field, t);
  return t;
}

void put_real(int field, double value, std::string_view format) {
  field_state* f = need_field(field, "put_real");
  if (!f) return;
  // The caller's format goes first, then the field's own. If both are blank, fmt_paren supplies
  // the general format.
  f->text = real_text(value, fortio::trim(format).empty() ? f->res.format : format);
  field_note("put_real", field, quote(f->text));
  changed(*f);
}
void get_real(int field, double& value) {
  // An entry that cannot be read leaves the caller's value alone and sets the kit's error, so
  // check error_code before trusting the value. A missing field changes neither.
  if (field_state* f = need_field(field, "get_real")) read_real_text(f->text, f->res.lo, f->res.hi, value);
}
void get_real(int field, float& value) {
  // Starting from the caller's value makes a failed read hand back the same number, since every
  // float survives the trip through double.
  double v = value;
  get_real(field, v);
  value = static_cast<float>(v);
}
void put_integer(int field, int value) {
  field_state* f = need_field(field, "put_integer");
  if (!f) return;
  // Eleven places hold any 32-bit integer: the longest, -2147483648, fills them exactly. Shorter
  // numbers lose their padding.
  f->text = stripped(fortio::write_str("(I11)", value));
  field_note("put_integer", field, f->text);
  changed(*f);
}
void get_integer(int field, int& value) {
  if (field_state* f = need_field(field, "get_integer"))
    read_integer_text(f->text, f->res.lo, f->res.hi, value);
}
void put_check(int field, bool on) {
  field_state* f = need_field(field, "put_check");
  if (!f) return;
  f->value = on ? 1 : 0;
  field_note("put_check", field, on ? "1" : "0");
  changed(*f);
}
bool get_check(int field) {
  field_state* f = need_field(field, "get_check");
  return f && f->value != 0;
}
void put_radio(int field) {
  dialog_state* d = find_dialog(kit().current_dialog);
  field_state* f = need_field(field, "put_radio");
  if (!d || !f) return;
  auto it = std::find_if(d->fields.begin(), d->fields.end(), [&](auto& g) { return &g == f; });
  auto first = it, last = it;
  while (first != d->fields.begin() && std::prev(first)->res.kind == field_kind::radio) --first;
  while (std::next(last) != d->fields.end() && std::next(last)->res.kind == field_kind::radio) ++last;
  for (auto g = first; g != std::next(last); ++g) {
    g->value = (&*g == f) ? 1 : 0;
    // Each radio of the group is reported, not just the chosen one, because the one selected
    // before has to be redrawn as cleared.
    changed(*g);
  }
  field_note("put_radio", field, "");
}
int get_radio(int field) {
  dialog_state* d = find_dialog(kit().current_dialog);
  field_state* f = need_field(field, "get_radio");
  if (!d || !f) return 0;
  auto it = std::find_if(d->fields.begin(), d->fields.end(), [&](auto& g) { return &g == f; });
  // Walking back to the start of the group lets the caller name any of its radios. The answer is
  // the id of the selected one: with 11, 12 and 13 grouped and 13 chosen, asking for 11 returns
  // 13. Zero means none is selected.
  auto first = it;
  while (first != d->fields.begin() && std::prev(first)->res.kind == field_kind::radio) --first;
  for (auto g = first; g != d->fields.end() && g->res.kind == field_kind::radio; ++g)
    if (g->value) return g->res.id;
  return 0;
}
void put_combo_list(int field, const std::vector<std::string>& entries) {
  field_state* f = need_field(field, "put_combo_list");
  if (!f) return;
  f->items = entries;
  // Choices count from 1, and 0 means nothing chosen. The old choice is dropped because its index
  // would point into a different list.
  f->value = 0;
  field_note("put_combo_list", field, std::to_string(entries.size()) + " entries");
  changed(*f);
}
void put_combo_choice(int field, int index) {
  field_state* f = need_field(field, "put_combo_choice");
  if (!f) return;
  // An index outside the list clears the choice rather than keeping the old one.
  f->value = (index >= 1 && index <= static_cast<int>(f->items.size())) ? index : 0;
  field_note("put_combo_choice", field, std::to_string(f->value));
  changed(*f);
}
int get_combo_choice(int field) {
  field_state* f = need_field(field, "get_combo_choice");
  return f ? f->value : 0;
}
std::string get_combo_text(int field) {
  field_state* f = need_field(field, "get_combo_text");
  if (!f || f->value < 1 || f->value > static_cast<int>(f->items.size())) return {};
  return f->items[f->value - 1];
}
void set_range(int field, double lo, double hi) {
  field_state* f = need_field(field, "set_range");
  if (!f) return;
  // The new limits apply at the next get_real or get_integer; text already in the field is not
  // checked here. Passing lo equal to hi removes the limits.
  f->res.lo = lo;
  f->res.hi = hi;
  field_note("set_range", field, number(lo) + " " + number(hi));
  changed(*f);
}
void set_enabled(int field, bool on) {
  field_state* f = need_field(field, "set_enabled");
  if (!f) return;
  f->enabled = on;
  field_note("set_enabled", field, on ? "on" : "off");
  changed(*f);
}
bool field_enabled(int field) {
  field_state* f = need_field(field, "field_enabled");
  return f && f->enabled;
}
void set_focus(int field) {
  dialog_state* d = find_dialog(kit().current_dialog);
  if (!d || !d->field(field)) return;
  d->focus = field;
  field_note("set_focus", field, "");
}

void set_grid_rows(int field, int rows) {
  field_state* f = need_field(field, "set_grid_rows");
  if (!f) return;
  // A max_rows of 0 means that the resource sets no upper limit. A smaller request is taken as it
  // is, and resize_cells turns a negative one into 0.
  if (f->res.max_rows > 0) rows = std::min(rows, f->res.max_rows);
  resize_cells(*f, rows);
  field_note("set_grid_rows", field, std::to_string(f->rows));
  changed(*f);
}
int grid_rows(int field) {
  field_state* f = need_field(field, "grid_rows");
  return f ? f->rows : 0;
}
void set_row_label(int field, int row, std::string_view text) {
  field_state* f = need_field(field, "set_row_label");
  if (!f || row < 1 || row > f->rows) return;
  f->row_labels[row - 1] = std::string(text);
  field_note("set_row_label", field, std::to_string(row) + " " + quote(text));
  changed(*f);
}
void put_cell(int field, int column, int row, std::string_view text) {
  field_state* f = need_field(field, "put_cell");
  if (!f) return;
  if (row < 1 || row > f->rows || !column_of(*f, column)) {
    field_note("put_cell", field, "refused: no cell " + std::to_string(column) + " " + std::to_string(row));
    return;
  }
  f->cells[row - 1][column - 1] = std::string(text);
  field_note("put_cell", field, std::to_string(column) + " " + std::to_string(row) + " " + quote(text));
  changed(*f);
}
void put_cell_real(int field, int column, int row, double value) {
  field_state* f = need_field(field, "put_cell_real");
  if (!f) return;
  const grid_column* c = column_of(*f, column);
  // An unknown column supplies a blank format, so the number is still formed, and put_cell then
  // refuses the cell and notes why.
  put_cell(field, column, row, real_text(value, c ? c->format : std::string_view()));
}
void put_cell_integer(int field, int column, int row, int value) {
  put_cell(field, column, row, stripped(fortio::write_str("(I11)", value)));
}
void get_cell(int field, int column, int row, std::string& text) {
  if (field_state* f = need_field(field, "get_cell")) text = cell_at(*f, column, row);
}
void get_cell_real(int field, int column, int row, double& value) {
  // The limits 0 and 0 switch the range check off. An empty cell sets the error for an empty field
  // and keeps the caller's value.
  if (field_state* f = need_field(field, "get_cell_real")) read_real_text(cell_at(*f, column, row), 0, 0, value);
}
void get_cell_real(int field, int column, int row, float& value) {
  double v = value;
  get_cell_real(field, column, row, v);
  value = static_cast<float>(v);
}
void get_cell_integer(int field, int column, int row, int& value) {
  if (field_state* f = need_field(field, "get_cell_integer"))
    read_integer_text(cell_at(*f, column, row), 0, 0, value);
}
void set_cell_read_only(int field, int column, int row, bool on) {
  field_state* f = need_field(field, "set_cell_read_only");
  if (!f) return;
  // The pair is column first, then row, in the same order that user_cell looks it up. The marks
  // are kept apart from the cells, so changing the number of rows does not remove them.
  if (on) f->read_only_cells.insert({column, row});
  else f->read_only_cells.erase({column, row});
  field_note("set_cell_read_only", field,
             std::to_string(column) + " " + std::to_string(row) + (on ? " on" : " off"));
  changed(*f);
}

void set_progress_range(int field, int lo, int hi) {
  field_state* f = need_field(field, "set_progress_range");
  if (!f) return;
  f->progress_lo = lo;
  f->progress_hi = hi;
  f->value = lo;
  // No percentage equals -1, so the next set_progress is sure to reach the backend, even at 0
  // percent.
  f->shown_percent = -1;
  field_note("set_progress_range", field, std::to_string(lo) + " " + std::to_string(hi));
}
void set_progress(int field, int value) {
  // Uses field_of, so a dialog without this field gets no refusal note. This suits long
  // calculations that report progress whether or not a bar is there.
  field_state* f = field_of(field);
  if (!f) return;
  // std::clamp needs its low bound not above its high one, and the range may have been given in
  // reverse, hence the minimum and maximum.
  f->value = std::clamp(value, std::min(f->progress_lo, f->progress_hi),
                        std::max(f->progress_lo, f->progress_hi));
  // With a range of 0 to 1000, going from 500 to 504 stays at 50 percent and ends below, while 505
  // rounds to 51 and is drawn. The exact value is stored in either case, and progress returns it.
  const int p = progress_percent(*f);
  if (p == f->shown_percent) return;  // the bar shows the same: nothing to draw
  f->shown_percent = p;
  field_note("set_progress", field, std::to_string(p) + "%");
  changed(*f);
}
int progress(int field) {
  field_state* f = field_of(field);
  return f ? f->value : 0;
}

void set_tab(int field, int page) {
  field_state* f = need_field(field, "set_tab");
  if (!f) return;
  // The value of a tab field is the id of a page, not its position, so only ids listed in the
  // resource are accepted.
  if (std::find(f->res.tabs.begin(), f->res.tabs.end(), page) == f->res.tabs.end()) {
    field_note("set_tab", field, "refused: no page " + std::to_string(page));
    return;
  }
  f->value = page;
  field_note("set_tab", field, std::to_string(page));
  changed(*f);
}
int get_tab(int field) {
  field_state* f = need_field(field, "get_tab");
  return f ? f->value : 0;
}
void clear_swatch(int field, int palette_entry) {
  field_state* f = need_field(field, "clear_swatch");
  if (!f) return;
  // The swatch keeps the colour itself and does not follow later changes of the palette. The mask
  // keeps the index within the table: entry 256 reads entry 0.
  f->swatch = kit().palette[palette_entry & 255];
  field_note("clear_swatch", field, std::to_string(palette_entry) + " rgb " + std::to_string(f->swatch));
  changed(*f);
}

int error_code() { return kit().error; }
void clear_error() { kit().error = err_none; }
namespace detail {
// Overwrites unconditionally, unlike set_error, which keeps an earlier code.
void set_kit_error(int code) { kit().error = code; }
}  // namespace detail

// ----------------------------------------------------------- boxes and selectors --

int message_box(std::string_view text, std::string_view title, box_buttons buttons, box_icon icon) {
  // Both tables are indexed by enum value and must keep the order of box_buttons and box_icon.
  static const char* bnames[] = {"ok", "ok_cancel", "yes_no", "yes_no_cancel"};
  static const char* inames[] = {"none", "information", "exclamation", "question", "stop"};
  note("message_box " + quote(title) + " " + quote(text) + " " + bnames[static_cast<int>(buttons)] +
       " " + inames[static_cast<int>(icon)]);
  const int b = current().box(std::string(text), std::string(title), buttons, icon);
  kit().exit_button = b;
  note("exit_button " + std::to_string(b));
  return b;
}

namespace {

bool selector(bool save, std::string_view filter, std::string_view title, std::string& file) {
  note(std::string(save ? "select_save_file " : "select_open_file ") + quote(title) + " " + quote(filter));
  // Works on a copy, so cancelling leaves the caller's file name as it was. The incoming name is
  // handed to the backend as the starting value.
  std::string chosen = file;
  if (!current().select_file(save, std::string(filter), std::string(title), chosen)) {
    note("selector cancelled");
    return false;
  }
  std::error_code ec;
  // Must come before enter_folder_of: a relative path has to be resolved against the folder that
  // was current when the user chose it.
  chosen = std::filesystem::absolute(chosen, ec).lexically_normal().string();
  note("selector chose " + quote(shown_path(chosen)));
  kits_common::enter_folder_of(chosen);
  file = chosen;
  return true;
}
}  // namespace

bool select_open_file(std::string_view filter, std::string_view title, std::string& file) {
  return selector(false, filter, title, file);
}
bool select_save_file(std::string_view filter, std::string_view title, std::string& file) {
  return selector(true, filter, title, file);
}
bool select_folder(std::string_view title, std::string& folder) {
  note("select_folder " + quote(title));
  std::string chosen = folder;
  if (!current().select_folder(std::string(title), chosen)) {
    note("selector cancelled");
    return false;
  }
  std::error_code ec;
  // Normalising keeps a trailing slash, which the loop removes: "/data/out/" becomes "/data/out".
  // The length test keeps the root "/" from becoming empty.
  chosen = std::filesystem::absolute(chosen, ec).lexically_normal().string();
  while (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
  note("selector chose " + quote(shown_path(chosen)));
  kits_common::enter_folder(chosen);
  folder = chosen;
  return true;
}

// Patterns are separated by semicolons and one match is enough, so "a.for" passes "*.f90;*.for".
// Blank patterns are skipped, and a list with nothing else matches no name.
bool matches_filter(std::string_view name, std::string_view patterns) {
  // "*" and "?" wildcards, without regard to case
  for (const auto& w : fortio::words(patterns, ";")) {
    const std::string p = stripped(w);
    if (!p.empty() && kits_common::wildcard_match(p, name)) return true;
  }
  return false;
}

bool choose_colour(int& rgb_value) {
  note("choose_colour " + std::to_string(rgb_value));
  int v = rgb_value;
  if (!current().choose_colour(v)) {
    note("chooser cancelled");
    return false;
  }
  rgb_value = v;
  note("chooser chose " + std::to_string(v));
  return true;
}
bool choose_colour_rgb(int& red, int& green, int& blue) {
  int v = rgb(red, green, blue);
  if (!choose_colour(v)) return false;
  // Undoes the packing with red in the lowest byte: 33023 gives 255, 128 and 0. When the user
  // cancels, the three values stay as they were.
  red = v & 255;
  green = (v >> 8) & 255;
  blue = (v >> 16) & 255;
  return true;
}
bool printer_options() {
  note("printer_options");
  const bool ok = current().printer_options();
  note(ok ? "printer chosen" : "printer cancelled");
  return ok;
}
bool print_text_file(std::string_view file) {
  note("print_text_file " + quote(shown_path(std::string(file))));
  return current().print_text(std::string(file));
}

// ------------------------------------------------------------------ child windows --

int open_child(std::string_view title, int x, int y, int width, int height) {
  auto w = std::make_unique<window_state>();
  w->id = new_handle();
  w->title = std::string(title);
  w->x = x;
  w->y = y;
  w->width = width;
  w->height = height;
  const int id = w->id;
  note("open_child " + std::to_string(id) + " " + quote(title) + " " + std::to_string(x) + " " +
       std::to_string(y) + " " + std::to_string(width) + " " + std::to_string(height));
  // The reference stays good after the move, since moving a unique_ptr does not move the window it
  // owns. The window is in the map before the backend is called, so find_child works from there.
  auto& ref = *w;
  kit().children[id] = std::move(w);
  current().child_opened(ref);
  return id;
}
void close_child(int window) {
  auto& k = kit();
  if (!k.children.count(window)) return;
  k.children.erase(window);
  // Drawing goes back to the main window, so later calls do not aim at a window that is gone. The
  // backend is told last and gets only the id, because the state is already erased.
  if (k.target_window == window) k.target_window = 0;
  note("close_child " + std::to_string(window));
  current().child_closed(window);
}
bool child_open(int window) { return kit().children.count(window) > 0; }

void editor_show_file(int window, std::string_view file, int options) {
  window_state* w = find_child(window);
  if (!w) {
    note("editor_show_file refused: no window " + std::to_string(window));
    return;
  }
  w->editor = true;
  w->file = std::string(file);
  w->options = options;
  // Any option other than editor_edit makes the text read-only for the user.
  w->read_only = options != editor_edit;
  w->text.clear();
  std::error_code ec;
  // A missing file or a folder leaves the text empty, and the editor still opens. The error code
  // form keeps the test from throwing.
  if (std::filesystem::is_regular_file(w->file, ec)) {
    int unit = fortio::find_free_unit(100, 499);
    if (unit > 0 && !fortio::open(unit, w->file, fortio::file_status::old).error()) {
      std::string line;
      while (fortio::read_record(unit, line).ok()) {
        // Each record gets a carriage return and a line feed, the last one too, and editor_length
        // counts them. Two lines "ab" and "c" give 7 characters.
        w->text += line;
        w->text += "\r\n";
      }
      fortio::close(unit);
    }
  }
  note("editor_show_file " + std::to_string(window) + " " + quote(shown_path(w->file)) + " " +
       std::to_string(options) + " " + std::to_string(w->text.size()) + " bytes");
  current().child_changed(*w);
}
void editor_open_empty(int window) {
  window_state* w = find_child(window);
  if (!w) return;
  w->editor = true;
  w->read_only = false;
  w->text.clear();
  note("editor_open_empty " + std::to_string(window));
  current().child_changed(*w);
}
int editor_length(int window) {
  window_state* w = find_child(window);
  return w ? static_cast<int>(w->text.size()) : 0;
}
void editor_insert(int window, int position, std::string_view text) {
  window_state* w = find_child(window);
  if (!w) return;
  // Positions count from 0 and are held within the text: a negative one inserts at the start, and
  // 9 in a text of 5 characters appends at the end.
  const size_t at = std::min<size_t>(std::max(position, 0), w->text.size());
  w->text.insert(at, text);
  note("editor_insert " + std::to_string(window) + " " + std::to_string(at) + " " + quote(text));
  current().child_changed(*w);
}
std::string editor_text(int window) {
  window_state* w = find_child(window);
  return w ? w->text : std::string();
}
void focus_main_window() { note("focus_main_window"); }
void program_note(std::string_view text) { note("note " + quote(text)); }
void get_desktop_size(int& width, int& height) { current().desktop_size(width, height); }

// ------------------------------------------------------------- primitive graphics --

void select_window(int window) {
  auto& k = kit();
  k.target_bitmap = 0;
  // An unknown window falls back to the main one. The bitmap is deselected first, since it would
  // otherwise still be the target.
  k.target_window = (window == 0 || find_child(window)) ? window : 0;
  note("select_window " + std::to_string(k.target_window));
}
int create_bitmap(int width, int height) {
  auto b = std::make_unique<bitmap_state>();
  b->id = new_handle();
  // At least one pixel each way, so conversions that divide by the size of a bitmap have something
  // to divide by.
  b->width = std::max(1, width);
  b->height = std::max(1, height);
  const int id = b->id;
  note("create_bitmap " + std::to_string(id) + " " + std::to_string(b->width) + " " + std::to_string(b->height));
  kit().bitmaps[id] = std::move(b);
  return id;
}
// Copies the recorded operations, not pixels, so the bitmap does not change when the window is
// drawn on later. The window's area and units are not copied. An unknown window gives an empty
// bitmap of the main window's size.
int copy_window_bitmap(int window) {
  int w = kit().main.width, h = kit().main.height;
  if (auto* c = find_child(window)) w = c->width, h = c->height;
  const int id = create_bitmap(w, h);
  if (const display_list* l = list_of(window)) find_bitmap(id)->list = *l;
  return id;
}
void select_bitmap(int bitmap) {
  // An unknown bitmap leaves the target as it was, whereas select_window falls back to the main
  // window. The selected window is remembered beneath the bitmap and is the target again once the
  // bitmap is deleted.
  if (!find_bitmap(bitmap)) {
    note("select_bitmap refused: no bitmap " + std::to_string(bitmap));
    return;
  }
  kit().target_bitmap = bitmap;
  note("select_bitmap " + std::to_string(bitmap));
}
// Replaces all that was drawn in the window with a copy of the bitmap's operations, so the bitmap
// may be deleted afterwards. Coordinates are fractions of the target, so the drawing spreads over
// a window of another size.
void put_bitmap(int bitmap, int window) {
  bitmap_state* b = find_bitmap(bitmap);
  if (!b) return;
  display_list* target = window == 0 ? &kit().main.list : (find_child(window) ? &find_child(window)->list : nullptr);
  if (!target) return;
  *target = b->list;
  note("put_bitmap " + std::to_string(bitmap) + " window " + std::to_string(window));
  current().repaint(window);
}
void delete_bitmap(int bitmap) {
  auto& k = kit();
  if (!k.bitmaps.erase(bitmap)) return;
  if (k.target_bitmap == bitmap) k.target_bitmap = 0;
  note("delete_bitmap " + std::to_string(bitmap));
}
void target_size(int& width, int& height) {
  auto& k = kit();
  width = k.main.width;
  height = k.main.height;
  // Follows the same order as target_view: bitmap, child window, main window. The main window's
  // size set above stands when neither is found.
  if (k.target_bitmap) {
    if (auto* b = find_bitmap(k.target_bitmap)) width = b->width, height = b->height;
  } else if (auto* w = find_child(k.target_window)) {
    width = w->width;
    height = w->height;
  }
}
void set_area(double x1, double y1, double x2, double y2) {
  view_state& v = target_view();
  v.area[0] = x1, v.area[1] = y1, v.area[2] = x2, v.area[3] = y2;
  note("set_area " + number(x1) + " " + number(y1) + " " + number(x2) + " " + number(y2));
}
void set_units(double x1, double y1, double x2, double y2) {
  view_state& v = target_view();
  v.units[0] = x1, v.units[1] = y1, v.units[2] = x2, v.units[3] = y2;
  note("set_units " + number(x1) + " " + number(y1) + " " + number(x2) + " " + number(y2));
}
void clear_area(std::optional<int> palette_entry) {
  auto& k = kit();
  const view_state& v = target_view();
  display_list* list = target_list();
  if (!list) return;
  // clearing the whole target forgets what was drawn on it
  if (v.area[0] <= 0 && v.area[1] <= 0 && v.area[2] >= 1 && v.area[3] >= 1) {
    // Without this the list would grow with every redraw, keeping operations that the clear covers
    // anyway. A clear of part of the target is simply added to the list.
    list->ops.clear();
    hardcopy_restart();
  }
  draw_op op;
  op.kind = op_kind::clear;
  // Without an entry the background, entry 0, is used. The mask keeps the index within the table.
  op.rgb = k.palette[palette_entry.value_or(0) & 255];
  op.xy = {v.area[0], v.area[1], v.area[2], v.area[3]};
  record(std::move(op));
}

void set_palette(int entry, int red, int green, int blue) {
  // An entry outside the table is ignored here, while set_colour and palette_rgb wrap it: there,
  // 256 means 0.
  if (entry < 0 || entry > 255) return;
  kit().palette[entry] = rgb(red & 255, green & 255, blue & 255);
  note("set_palette " + std::to_string(entry) + " " + std::to_string(red) + " " +
       std::to_string(green) + " " + std::to_string(blue));
}
int palette_rgb(int entry) { return kit().palette[entry & 255]; }
void set_colour(int entry) { kit().colour = entry & 255; }
void set_line_style(int type, int width) {
  kit().line_type = std::clamp(type, 0, 3);
  kit().line_width = std::clamp(width, 1, 5);
}
void set_fill(int style) { kit().fill = style == fill_solid ? fill_solid : fill_hollow; }
void move_to(double x, double y) {
  kit().pen_x = x;
  kit().pen_y = y;
}
void line_to(double x, double y) {
  // The pen is passed by value before draw_line moves it to the new end point, so successive calls
  // draw a connected line.
  draw_line(kit().pen_x, kit().pen_y, x, y);
}
void draw_line(double x1, double y1, double x2, double y2) {
  draw_op op;
  op.kind = op_kind::line;
  op.xy.resize(4);
  // The end points become fractions now, so changing the area or units later does not shift lines
  // already drawn. The pen itself stays in user units and does take on a later change.
  to_fraction(x1, y1, op.xy[0], op.xy[1]);
  to_fraction(x2, y2, op.xy[2], op.xy[3]);
  kit().pen_x = x2;
  kit().pen_y = y2;
  record(std::move(op));
}
void draw_polygon(const std::vector<double>& x, const std::vector<double>& y) {
  draw_op op;
  op.kind = op_kind::polygon;
  // Lists of unequal length are cut to the shorter one, and fewer than two points draw nothing.
  // Coordinates are stored as x and y in turn.
  const size_t n = std::min(x.size(), y.size());
  if (n < 2) return;
  op.xy.resize(2 * n);
  for (size_t i = 0; i < n; ++i) to_fraction(x[i], y[i], op.xy[2 * i], op.xy[2 * i + 1]);
  record(std::move(op));
}
void draw_triangle(double x1, double y1, double x2, double y2, double x3, double y3) {
  draw_polygon({x1, x2, x3}, {y1, y2, y3});
}
void draw_circle(double x, double y, double radius) {
  draw_op op;
  op.kind = op_kind::circle;
  op.xy.resize(2);
  to_fraction(x, y, op.xy[0], op.xy[1]);
  // the radius in x units, the same length in pixels along y
  double ex = 0, ey = 0;
  to_fraction(x + radius, y, ex, ey);
  // Measured as the distance between two converted points, so the scaling of the units is
  // included; the absolute value allows for units that run from right to left.
  op.rx = std::abs(ex - op.xy[0]);
  int w = 0, h = 0;
  target_size(w, h);
  // Fractions along x and y stand for different lengths unless the target is square. On 800 by 400
  // pixels, rx = 0.1 is 80 pixels, and ry = 0.2 is 80 pixels too, so the circle stays round.
  op.ry = h > 0 ? op.rx * w / h : op.rx;
  record(std::move(op));
}
void set_font(int family, int style, double width, double height) {
  auto& k = kit();
  k.family = family;
  k.style = std::clamp(style, 0, 3);
  k.char_width = width;
  k.char_height = height;
}
void set_text_angle(double degrees) { kit().angle = degrees; }
void set_justify(int justify) { kit().justify = std::clamp(justify, 0, 2); }
void draw_text(double x, double y, std::string_view text) {
  // Starts from the full pen because record fills in only colour, line and fill; font, angle and
  // justification would otherwise keep their defaults.
  draw_op op = current_pen();
  op.kind = op_kind::text;
  op.xy.resize(2);
  to_fraction(x, y, op.xy[0], op.xy[1]);
  op.text = std::string(text);
  record(std::move(op));
}
void pixel_to_units(int px, int py, double& x, double& y) {
  int w = 0, h = 0;
  target_size(w, h);
  const view_state& v = target_view();
  // The half pixel takes the centre of the pixel, and y is turned over because pixels count from
  // the top and units from the bottom. With a height of 100, a full area and units 0 to 10, row 0
  // gives y = 9.95.
  const double fx = w > 0 ? (px + 0.5) / w : 0, fy = h > 0 ? 1.0 - (py + 0.5) / h : 0;
  const double ax = v.area[2] - v.area[0], ay = v.area[3] - v.area[1];
  // An area without extent gives the low edge of the units rather than a division by zero.
  const double tx = ax != 0 ? (fx - v.area[0]) / ax : 0, ty = ay != 0 ? (fy - v.area[1]) / ay : 0;
  x = v.units[0] + tx * (v.units[2] - v.units[0]);
  y = v.units[1] + ty * (v.units[3] - v.units[1]);
}
void units_to_pixel(double x, double y, int& px, int& py) {
  int w = 0, h = 0;
  target_size(w, h);
  double fx = 0, fy = 0;
  to_fraction(x, y, fx, fy);
  // Rounding down, also below zero, keeps points just left of the target at -1 instead of pixel 0.
  // Results are not limited to the target: the right edge, fraction 1, gives w, one past the last
  // pixel.
  px = static_cast<int>(std::floor(fx * w));
  py = static_cast<int>(std::floor((1.0 - fy) * h));
}
// Has the backend draw the recorded operations at the stored size, so a bitmap that was never
// shown can be saved too. An unknown window or bitmap returns false without a note.
bool save_png(int window_or_bitmap, bool is_bitmap, std::string_view file) {
  int w = 0, h = 0;
  const display_list* list = nullptr;
  if (is_bitmap) {
    bitmap_state* b = find_bitmap(window_or_bitmap);
    if (!b) return false;
    list = &b->list, w = b->width, h = b->height;
  } else {
    list = list_of(window_or_bitmap);
    if (!list) return false;
    w = kit().main.width, h = kit().main.height;
    if (auto* c = find_child(window_or_bitmap)) w = c->width, h = c->height;
  }
  note("save_png " + quote(shown_path(std::string(file))));
  return current().save_png(*list, w, h, std::string(file));
}

// ----------------------------------------------------------------------- services --

std::string environment(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v ? std::string(v) : std::string();
}
void date(int& day, int& month, int& year) {
  // The time comes from the backend and not straight from the clock; backend::now supplies the
  // local time as the default. Months count from 0 and years from 1900 in std::tm, so both are
  // shifted.
  const std::tm t = current().now();
  day = t.tm_mday;
  month = t.tm_mon + 1;
  year = t.tm_year + 1900;
}
std::string current_folder() { return kits_common::current_folder(); }
bool change_folder(std::string_view folder) {
  const bool failed = !kits_common::enter_folder(folder);
  std::error_code ec;
  note("change_folder " + quote(shown_path(std::filesystem::absolute(std::string(folder), ec).lexically_normal().string())) +
       (failed ? " failed" : ""));
  return !failed;
}
// Follows the system code that the backend reports, not the system the kit was built on.
char separator() { return current().os_code() == os_windows ? '\\' : '/'; }
int os_code() { return current().os_code(); }
void set_browser(std::string_view command) {
  kit().browser = std::string(command);
  note("set_browser " + quote(command));
}
namespace detail {
const std::string& browser_command() { return kit().browser; }
}  // namespace detail

}  // namespace winteracter
