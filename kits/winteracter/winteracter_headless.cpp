// The scripted headless backend: shows nothing, answers from its script, records a
// transcript (winteracter_headless.h).
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "winteracter_headless.h"

#include "kit_files.h"
#include "winteracter_hardcopy.h"
#include "winteracter_internal.h"

namespace winteracter {
namespace headless {
namespace {

using detail::dialog_state;
using detail::field_state;
using detail::pending_message;

// The order matters: is_answer and is_edit test ranges of it, and kind_word uses the value as an
// index. A new kind must go inside its group, at the same place in kind_word's table, and into the
// name table of parse_line.
enum class entry_kind {
  box, file, folder, colour, printer, cancel,                  // answers
  press, text, tick, radio, combo, cell, tab, focus, click,    // dialog edits
  command, mouse, expose, resize, close                        // messages
};
bool is_answer(entry_kind k) { return k <= entry_kind::cancel; }
bool is_edit(entry_kind k) { return k >= entry_kind::press && k <= entry_kind::click; }

// n holds the numbers in script order. For a mouse entry these are the message type, the button,
// x, y and perhaps a window. line is the script line, used in error texts.
struct entry {
  entry_kind what = entry_kind::command;
  std::vector<int> n;
  std::string text;
  int line = 0;
};

// Counted over the whole run until reset, so a program that ignores the close requests after its
// script ends stops with an error instead of looping for ever.
constexpr int max_close_requests = 100;

// The state lives outside the backend object, so a script can be loaded and settings changed
// without reaching the backend. process_run decides whether a script error ends the process or is
// just counted.
struct headless_data {
  std::deque<entry> script;
  std::vector<std::string> transcript;
  settings_type settings;
  int errors = 0;
  int close_requests = 0;
  bool process_run = false;
  std::ofstream transcript_file;
  bool finished = false;
};

headless_data& data() {
  static headless_data d;
  return d;
}

void add_line(const std::string& line) {
  auto& d = data();
  d.transcript.push_back(line);
  if (d.transcript_file.is_open()) {
    d.transcript_file << line << '\n';
    // Flushed line by line because script_error leaves through _Exit, which does not run the
    // stream's destructor. The file is then complete up to the line that reports the error.
    d.transcript_file.flush();
  }
}

// In a process run this does not return. Otherwise it counts the error and comes back, so a caller
// still has to give its own caller a usable result.
void script_error(const std::string& what) {
  auto& d = data();
  ++d.errors;
  add_line("script error: " + what);
  if (d.process_run) {
    std::cerr << "winteracter: script error: " << what << std::endl;
    std::fflush(nullptr);
    std::_Exit(script_error_exit_status);  // also safe from the end-of-run check
  }
}

// A quoted text with \" \\ \xNN escapes, from position i; false when malformed.
bool read_quoted(const std::string& s, size_t& i, std::string& out) {
  while (i < s.size() && s[i] == ' ') ++i;
  // After leading blanks a quote must follow. On success i stands just past the closing quote,
  // which lets the caller check what comes after.
  if (i >= s.size() || s[i] != '"') return false;
  ++i;
  out.clear();
  while (i < s.size() && s[i] != '"') {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char c = s[i + 1];
      // Takes exactly two digits after the x, so \x41 gives A. Text that is not hexadecimal makes
      // stoi throw, and load_script reports that as an unreadable line.
      if (c == 'x' && i + 3 < s.size()) {
        out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
        i += 4;
        continue;
      }
      // Any other escaped character stands for itself, which covers \" and \\.
      out += c;
      i += 2;
      continue;
    }
    out += s[i++];
  }
  // The text ran out before a closing quote.
  if (i >= s.size()) return false;
  ++i;
  return true;
}

bool parse_line(const std::string& raw, entry& e) {
  std::string line = raw;
  // a comment starts at '#' outside quotes
  bool q = false;
  for (size_t i = 0; i < line.size(); ++i) {
    // Skips the character after a backslash, so an escaped quote does not end the quoted part. In
    // file "a#b" # note, the first # is kept and the second starts the comment.
    if (line[i] == '\\' && q) ++i;
    else if (line[i] == '"') q = !q;
    else if (line[i] == '#' && !q) {
      line.resize(i);
      break;
    }
  }
  std::istringstream in(line);
  std::string word;
  // A blank line or a pure comment gives false, which is no error. Malformed lines throw instead,
  // and load_script turns the exception into a script error.
  if (!(in >> word)) return false;
  static const std::pair<const char*, entry_kind> names[] = {
      {"box", entry_kind::box},       {"file", entry_kind::file},       {"folder", entry_kind::folder},
      {"colour", entry_kind::colour}, {"printer", entry_kind::printer}, {"cancel", entry_kind::cancel},
      {"press", entry_kind::press},   {"text", entry_kind::text},       {"tick", entry_kind::tick},
      {"radio", entry_kind::radio},   {"combo", entry_kind::combo},     {"cell", entry_kind::cell},
      {"tab", entry_kind::tab},       {"focus", entry_kind::focus},     {"click", entry_kind::click},
      {"command", entry_kind::command},
      {"mouse", entry_kind::mouse},   {"expose", entry_kind::expose},   {"resize", entry_kind::resize},
      {"close", entry_kind::close}};
  bool found = false;
  for (const auto& [n, k] : names)
    if (word == n) e.what = k, found = true;
  if (!found) throw std::invalid_argument("unknown entry");
  // need counts the numbers already in e.n as well. A mouse entry has stored its message type by
  // then, so ints(4, 1) reads three more and perhaps a window. Reading stops once enough are
  // found, which leaves a following text untouched.
  auto ints = [&](size_t need, size_t optional = 0) {
    std::string w;
    while (e.n.size() < need + optional && (in >> w)) e.n.push_back(std::stoi(w));
    if (e.n.size() < need) throw std::invalid_argument("missing number");
  };
  // Takes the rest of the line, so a quoted text has to be the last part of an entry. Nothing but
  // blanks may follow it.
  auto quoted = [&] {
    std::string rest;
    std::getline(in, rest);
    size_t i = 0;
    if (!read_quoted(rest, i, e.text)) throw std::invalid_argument("bad text");
    while (i < rest.size() && rest[i] == ' ') ++i;
    if (i != rest.size()) throw std::invalid_argument("trailing words");
  };
  switch (e.what) {
    case entry_kind::file: case entry_kind::folder: quoted(); break;
    case entry_kind::box: case entry_kind::press: case entry_kind::radio: case entry_kind::command: ints(1); break;
    case entry_kind::tick: case entry_kind::combo: case entry_kind::tab: case entry_kind::focus: case entry_kind::resize: ints(2); break;
    case entry_kind::colour: ints(3); break;
    case entry_kind::text: ints(1); quoted(); break;
    case entry_kind::cell: ints(3); quoted(); break;
    case entry_kind::expose: case entry_kind::close: ints(0, 1); break;
    case entry_kind::click: ints(1, 1); break;
    case entry_kind::printer: {
      std::string w;
      in >> w;
      if (w != "yes" && w != "no") throw std::invalid_argument("yes or no");
      e.n.push_back(w == "yes");
      break;
    }
    case entry_kind::mouse: {
      std::string w;
      in >> w;
      if (w == "down") e.n.push_back(msg_mouse_down);
      else if (w == "up") e.n.push_back(msg_mouse_up);
      else if (w == "move") e.n.push_back(msg_mouse_move);
      else throw std::invalid_argument("down, up or move");
      ints(4, 1);
      break;
    }
    case entry_kind::cancel: break;
  }
  // Catches surplus words after entries with numbers, such as a second number after "press 1".
  std::string extra;
  if (in >> extra) throw std::invalid_argument("trailing words");
  return true;
}

const char* kind_word(entry_kind k) {
  static const char* words[] = {"box",  "file",  "folder", "colour", "printer", "cancel", "press",
                                "text", "tick",  "radio",  "combo",  "cell",    "tab",    "focus", "click",
                                "command", "mouse", "expose", "resize", "close"};
  return words[static_cast<int>(k)];
}

std::string entry_name(const entry& e) {
  return std::string(kind_word(e.what)) + " (script line " + std::to_string(e.line) + ")";
}

// Applies a dialog edit; the field-changed message follows it.
void apply_edit(dialog_state& d, const entry& e) {
  switch (e.what) {
    // The first number of an entry names the field here. radio carries no value of its own and
    // passes 1. Kinds without an edit, such as focus, fall through to default.
    case entry_kind::text: detail::user_text(d, e.n[0], e.text); break;
    case entry_kind::tick: case entry_kind::combo: detail::user_value(d, e.n[0], e.n[1]); break;
    case entry_kind::radio: detail::user_value(d, e.n[0], 1); break;
    case entry_kind::tab: detail::user_value(d, e.n[0], e.n[1]); break;
    case entry_kind::cell: detail::user_cell(d, e.n[0], e.n[1], e.n[2], e.text); break;
    default: break;
  }
  // Reports a field that the dialog does not have. focus is left out of the check because it edits
  // nothing here.
  if (e.what != entry_kind::focus && !d.field(e.n[0]))
    script_error("no field " + std::to_string(e.n[0]) + " in dialog " + std::to_string(d.id) +
                 " for " + entry_name(e));
}

// The program's calls pull entries from the front of one queue: boxes and selectors take answers,
// a modal dialog takes edits, and next_message takes messages and edits for a modeless dialog. The
// script must therefore follow the order in which the program asks.
class headless_backend final : public detail::backend {
 public:
  backend_kind kind() const override { return backend_kind::headless; }
  bool records() const override { return true; }
  void note(const std::string& line) override { add_line(line); }
  void desktop_size(int& w, int& h) override {
    w = data().settings.desktop_width;
    h = data().settings.desktop_height;
  }
  void main_opened(detail::menu_state&) override {}

  int box(const std::string&, const std::string&, box_buttons buttons, box_icon) override {
    // The last button's number doubles as the cancel code: 1 for an OK box, 3 with three buttons
    // and otherwise 2. A used-up script or a cancel entry gives that number.
    const int count = buttons == box_buttons::ok ? 1 : buttons == box_buttons::yes_no_cancel ? 3 : 2;
    const int cancel_code = count;
    auto& s = data().script;
    if (s.empty()) return cancel_code;
    // A copy, because pop_front destroys the queued entry while its number is still needed.
    const entry e = s.front();
    if (e.what == entry_kind::box && e.n[0] >= 1 && e.n[0] <= count) {
      s.pop_front();
      return e.n[0];
    }
    if (e.what == entry_kind::cancel) {
      s.pop_front();
      return cancel_code;
    }
    // The entry stays in the queue, so a later call that it does fit can still take it.
    script_error(entry_name(e) + " does not answer a message box");
    return cancel_code;
  }

  // Applies edits until a press of 1 or 2, or a cancel, ends the dialog. The end of the script, or
  // an entry that is not an edit, also ends it as 2. A foreign entry is left in the queue.
  int dialog_modal(dialog_state& d) override {
    auto& s = data().script;
    while (!s.empty()) {
      const entry e = s.front();
      if (e.what == entry_kind::cancel) {
        s.pop_front();
        return 2;
      }
      if (!is_edit(e.what)) {
        script_error(entry_name(e) + " does not answer dialog " + std::to_string(d.id));
        return 2;
      }
      s.pop_front();
      if (e.what == entry_kind::press) {
        // Buttons 1 and 2 close a modal dialog and become its result. Other presses are noted in
        // the transcript and the dialog goes on.
        if (e.n[0] == 1 || e.n[0] == 2) return e.n[0];
        add_line("press " + std::to_string(e.n[0]) + " ignored by a modal dialog");
        continue;
      }
      if (e.what == entry_kind::click) {
        add_line("click " + std::to_string(e.n[0]) + " ignored by a modal dialog");
        continue;
      }
      // Unlike next_message, this loop does not call field_changed after an edit.
      apply_edit(d, e);
    }
    return 2;
  }

  bool select_file(bool, const std::string&, const std::string&, std::string& file) override {
    return answer(entry_kind::file, file);
  }
  bool select_folder(const std::string&, std::string& folder) override {
    return answer(entry_kind::folder, folder);
  }
  bool choose_colour(int& rgb_value) override {
    entry e;
    if (!take(entry_kind::colour, e)) return false;
    // The mask keeps a component within one byte, so 300 becomes 44.
    rgb_value = rgb(e.n[0] & 255, e.n[1] & 255, e.n[2] & 255);
    return true;
  }
  bool printer_options() override {
    entry e;
    // An entry of "no", a cancel and a used-up script give the same result: false.
    return take(entry_kind::printer, e) && e.n[0] == 1;
  }
  bool print_text(const std::string&) override {
    add_line("printed (headless)");
    return true;
  }
  void printer_page(int& width, int& height) override {
    width = data().settings.printer_width;
    height = data().settings.printer_height;
  }
  // Notes the size without looking at the drawing. With the printer switched off in the settings,
  // the reason set here becomes the error text of hardcopy_end.
  bool print_picture(const hardcopy::picture& p, std::string& why) override {
    if (!data().settings.printer_available) {
      why = "No printer is available";
      return false;
    }
    add_line("printed picture (headless) " + std::to_string(p.width) + " x " + std::to_string(p.height));
    return true;
  }

  // Handles one script entry per call. The result is true when m was filled. Edits that act
  // directly on a dialog, and script errors, give false.
  bool next_message(pending_message& m) override {
    auto& d = data();
    if (d.script.empty()) return close_request(m);
    const entry e = d.script.front();
    // Removed before it is checked, unlike in the answering calls, so a misplaced entry is
    // reported once and does not block the queue.
    d.script.pop_front();
    if (is_answer(e.what)) {
      script_error(entry_name(e) + " answers no call");
      return false;
    }
    if (is_edit(e.what)) {
      dialog_state* dlg = detail::shown_dialog();
      if (!dlg) {
        script_error(entry_name(e) + " with no dialog shown");
        return false;
      }
      if (e.what == entry_kind::press) {
        // A modeless dialog gets a button message for any number, whereas dialog_modal accepts 1
        // and 2 alone.
        m.type = msg_push_button;
        m.record = message_record{dlg->id, e.n[0], 0, 0, 0};
        return true;
      }
      if (e.what == entry_kind::focus) {
        // focus hands over its two numbers as they stand. An edit, further down, passes its field
        // number twice.
        detail::field_changed(*dlg, e.n[0], e.n[1]);
        return false;
      }
      if (e.what == entry_kind::click) {  // a mouse press on a field of the dialog
        if (!dlg->field(e.n[0])) {
          script_error("no field " + std::to_string(e.n[0]) + " in dialog " + std::to_string(dlg->id) + " for " +
                       entry_name(e));
          return false;
        }
        m.type = msg_mouse_down;
        // The button is the optional second number and defaults to 1. The field's number travels
        // in the record, and the position stays 0.
        m.record = message_record{dlg->id, e.n.size() > 1 ? e.n[1] : 1, e.n[0], 0, 0};
        return true;
      }
      apply_edit(*dlg, e);
      detail::field_changed(*dlg, e.n[0], e.n[0]);
      return false;
    }
    // Cleared first so that values left in the caller's message do not show through in fields that
    // this entry does not set.
    m = pending_message{};
    switch (e.what) {
      case entry_kind::command: m.type = msg_command, m.record.value1 = e.n[0]; break;
      case entry_kind::expose: m.type = msg_expose, m.record.window = e.n.empty() ? 0 : e.n[0]; break;
      case entry_kind::close: m.type = msg_close_request, m.record.window = e.n.empty() ? 0 : e.n[0]; break;
      case entry_kind::resize: {
        auto& main = detail::main_state();
        // The stored size changes before the message goes out, so a program that asks for it while
        // handling the resize gets the new one.
        main.width = e.n[0];
        main.height = e.n[1];
        m.type = msg_resize;
        break;
      }
      case entry_kind::mouse: {
        m.type = e.n[0];
        m.record.value1 = e.n[1];
        m.record.window = e.n.size() > 4 ? e.n[4] : 0;
        // Turns the script's pixels into the window's units. The window must be set first, because
        // the conversion depends on it.
        detail::pixel_units(m.record.window, e.n[2], e.n[3], m.record.x, m.record.y);
        break;
      }
      default: break;
    }
    return true;
  }

  // The time comes from the settings, so transcripts that contain it can be repeated.
  std::tm now() override {
    const auto& c = data().settings.clock;
    return kits_common::clock_reading(c.year, c.month, c.day, c.hour, c.minute);
  }
  int os_code() override { return data().settings.os_code; }
  bool start_allowed() override { return data().settings.start_processes; }
  // Returns true although nothing opens, so the program carries on as if the page were shown.
  bool open_page(const std::string& page) override {
    add_line("help page not opened (headless)");
    (void)page;
    return true;
  }
  // Entries left over mean that the program asked for less than the script expected, which counts
  // as an error. The flag makes a second call do nothing.
  void finish() override {
    auto& d = data();
    if (d.finished) return;
    d.finished = true;
    if (!d.script.empty())
      script_error(std::to_string(d.script.size()) + " script entries left over, first " +
                   entry_name(d.script.front()));
  }

 private:
  // Shared by the selectors. A used-up script and a cancel both give false without an error, but
  // the cancel is removed. An entry of the wrong kind is reported and stays in the queue.
  bool take(entry_kind k, entry& e) {
    auto& s = data().script;
    if (s.empty()) return false;
    e = s.front();
    if (e.what == entry_kind::cancel) {
      s.pop_front();
      return false;
    }
    if (e.what != k) {
      script_error(entry_name(e) + " does not answer a " + kind_word(k) + " selector");
      return false;
    }
    s.pop_front();
    return true;
  }
  bool answer(entry_kind k, std::string& out) {
    entry e;
    if (!take(k, e)) return false;
    out = e.text;
    return true;
  }
  // The script is used up: the innermost open window is asked to close.
  bool close_request(pending_message& m) {
    auto& d = data();
    // Request 101 is the first one over the limit. In a process run script_error already ends the
    // program; otherwise the exception breaks out of the program's message loop.
    if (++d.close_requests > max_close_requests) {
      script_error("the program still waits after " + std::to_string(max_close_requests) +
                   " close requests");
      throw std::runtime_error("winteracter: the program does not end");
    }
    m = pending_message{};
    // a dialog of its own (not the main window's client area) closes as Cancel
    if (dialog_state* dlg = detail::shown_dialog();
        dlg && dlg->mode != show_mode::modal && dlg->id != detail::main_state().client_dialog) {
      // 2 is also the number that a cancelled modal dialog returns, so the program can treat both
      // alike.
      m.type = msg_push_button;
      m.record.window = dlg->id;
      m.record.value1 = 2;
      return true;
    }
    m.type = msg_close_request;
    const auto& c = detail::children();
    // Takes the last key of the child windows, or 0 when none is open.
    m.record.window = c.empty() ? 0 : c.rbegin()->first;
    return true;
  }
};

}  // namespace

// Adds to the script already queued. An unreadable line is reported and skipped and the rest is
// still loaded, with false as the result. In a process run the first such line ends the process.
bool load_script(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  bool ok = true;
  while (std::getline(in, line)) {
    ++number;
    entry e;
    e.line = number;
    try {
      if (parse_line(line, e)) data().script.push_back(std::move(e));
    } catch (const std::exception& ex) {
      ok = false;
      script_error("cannot read script line " + std::to_string(number) + " (" + ex.what() +
                   "): " + detail::quote(line));
    }
  }
  return ok;
}

bool load_script_file(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    script_error("cannot read the script file " + detail::quote(file));
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  return load_script(all.str());
}

std::size_t script_size() { return data().script.size(); }
// This and transcript() hand out references into the one static record. reset() assigns in place,
// so a reference that was kept stays valid and shows the new values.
settings_type& settings() { return data().settings; }
const std::vector<std::string>& transcript() { return data().transcript; }
std::string transcript_text() {
  std::string out;
  for (const auto& l : data().transcript) out += l + "\n";
  return out;
}
// Empties the list in memory. A transcript file keeps the lines already written.
void clear_transcript() { data().transcript.clear(); }
int script_errors() { return data().errors; }

std::string dump_window(int window) {
  const detail::display_list* l = detail::list_of(window);
  return l ? detail::dump_list(*l) : std::string();
}
std::string dump_bitmap(int bitmap) {
  const detail::bitmap_state* b = detail::find_bitmap(bitmap);
  return b ? detail::dump_list(b->list) : std::string();
}
std::string dump_menu() {
  const auto& m = detail::main_state();
  std::string out;
  // A std::function, since a plain lambda cannot name itself, and submenus need the recursion. The
  // indent grows by two blanks a level.
  std::function<void(const std::vector<menu_entry>&, int)> walk = [&](const auto& items, int depth) {
    for (const auto& e : items) {
      out += std::string(2 * depth, ' ') + std::to_string(e.id) + " " + detail::quote(e.text);
      // Entries with id 0 are listed by their text alone, without a state.
      if (e.id) {
        out += menu_enabled(e.id) ? " enabled" : " disabled";
        if (menu_checked(e.id)) out += " checked";
      }
      out += "\n";
      walk(e.items, depth + 1);
    }
  };
  // A removed menu is left out, but the toolbars below are still listed.
  if (!m.menu_removed) walk(m.menu.bar, 0);
  for (const auto& t : m.toolbars) {
    if (!toolbar_shown(t.id)) continue;
    out += "toolbar " + std::to_string(t.id) + ":";
    // Id 0 prints as a bar and a disabled button gets a trailing minus, as in "toolbar 1: 101 |
    // 102-".
    for (const auto& b : t.buttons)
      out += b.id == 0 ? std::string(" |") : " " + std::to_string(b.id) + (menu_enabled(b.id) ? "" : "-");
    out += "\n";
  }
  return out;
}
int find_child(std::string_view title) {
  // With equal titles the first child in the map's order is returned, and 0 means that no title
  // matched.
  for (const auto& [id, w] : detail::children())
    if (w->title == title) return id;
  return 0;
}

void reset() {
  auto& d = data();
  d.script.clear();
  d.transcript.clear();
  d.settings = settings_type{};
  d.errors = 0;
  d.close_requests = 0;
  // After a reset, script errors are counted and no longer end the process, even if an environment
  // variable had turned that on.
  d.process_run = false;
  d.finished = false;
  if (d.transcript_file.is_open()) d.transcript_file.close();
  detail::reset_kit();
  detail::set_backend(std::make_unique<headless_backend>());
}

}  // namespace headless

namespace detail {
// With a script named in the environment the backend is installed here and the result is null, so
// the caller must take null to mean that a backend is already in place.
std::unique_ptr<backend> make_headless_backend() {
  auto& d = headless::data();
  auto b = std::make_unique<headless::headless_backend>();
  const char* t = std::getenv("WINTERACTER_TRANSCRIPT");
  const char* s = std::getenv("WINTERACTER_SCRIPT");
  if ((t && *t) || (s && *s)) d.process_run = true;
  // Opened before the script is loaded, so errors in reading the script reach the file too.
  if (t && *t) d.transcript_file.open(t, std::ios::binary | std::ios::trunc);
  if (s && *s) {
    // the backend must be in place before the script's errors are reported
    detail::set_backend(std::move(b));
    headless::load_script_file(s);
    // Reports unused entries when the program ends. data() was built before this registration, so
    // it is destroyed after the handler has run.
    std::atexit([] { current().finish(); });
    return nullptr;
  }
  if (d.process_run) std::atexit([] { current().finish(); });
  return b;
}
}  // namespace detail

}  // namespace winteracter
