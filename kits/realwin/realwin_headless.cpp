// The scripted headless backend: no display, no toolkit.  Calls go to the transcript,
// drawing to display lists, and a script queue answers and injects events.
#include "realwin_headless.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "kit_files.h"
#include "kit_fonts.h"
#include "realwin_internal.h"

namespace realwin::headless {

using namespace realwin::detail;

namespace {

// Stands in for the screen and the user: questions are answered and events injected from a single
// queue, while calls and drawing end up as text. Entries enter the queue through script_queue,
// either by direct calls or from lines read by split_words and parse_line. loop() and yield() take
// events from the front and hand them to run_event; the handlers that run may ask questions, which
// take_answer serves from the same front, so an answer must stand right after the event that leads
// to its question. Queue, transcript, settings and error count live in data() and outlast the
// backend object.
constexpr const char* script_variable = "REALWIN_SCRIPT";

// The order is tied to the table in entry_name, which is indexed by these values.
enum class entry_kind {
  message_box, dialog, file, typed_line, colour, font, print, cancel,  // answers
  command, mouse, text_drag, key_down, key_up, timer, close, press, repaint  // events
};

const char* entry_name(entry_kind k) {
  // Must list the names in the order of entry_kind: command has the value 8 and finds names[8]. A
  // new kind goes into the same place in both.
  static const char* names[] = {"message_box", "dialog",   "file",    "typed_line", "colour",
                                "font",        "print",    "cancel",  "command",    "mouse",
                                "text_drag",   "key_down", "key_up",  "timer",      "close",
                                "press",       "repaint"};
  return names[static_cast<int>(k)];
}

// One record serves the different kinds, and fields a kind doesn't use keep their defaults. A
// text_drag keeps the two ends of its selection in x and y.
struct entry {
  entry_kind kind = entry_kind::cancel;
  int code = 0;  // answer code, command id, event code, key, timer id, item
  std::vector<dialog_action> actions;
  std::string text;  // path, typed line, dialog title
  int window = 0;
  int x = 0, y = 0;
  pixel_rect rect;
  font_data font;
};

struct headless_data {
  std::deque<entry> queue;
  std::vector<std::string> transcript;
  int errors = 0;
  settings_type settings;
  std::string clipboard;
  std::ofstream transcript_file;
  // The folder the run started in, as written in the transcript and as quote() writes
  // it (empty when it is the root, which is left alone).
  std::string start_folder, start_folder_quoted;
  // A run scripted from outside (REALWIN_SCRIPT): a script error ends it.
  bool strict = false;
  // Set just before the run is ended for an error, so that check_unused_entries doesn't report the
  // leftover entries as a second one.
  bool failing = false;
  int unscripted = 0;  // questions answered Cancel for an empty queue
};

headless_data& data() {
  // Created on first use, which lets other static objects and the backend's constructor rely on
  // it.
  static headless_data d;
  return d;
}

entry make(entry_kind kind, int code = 0) {
  entry e;
  e.kind = kind;
  e.code = code;
  return e;
}

void add(entry e) { data().queue.push_back(std::move(e)); }

// Characters that continue a file or folder name.
bool name_char(char c) {
  // The cast is needed because isalnum is undefined for negative values. strchr also finds the
  // terminating zero, so '\0' would pass as a name character; relative_to_start therefore tests
  // for it separately.
  return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("._-+~@%", c) != nullptr;
}

// The line with the folder the run started in written relative to it: "<start>/a/b"
// becomes "a/b", "<start>/" "./" and "<start>" ".".  A name that only begins like the
// folder ("<start>x") is left as it is.
std::string relative_to_start(std::string line, const std::string& folder) {
  if (folder.empty()) return line;
  // The search goes on behind what was just written, so a replacement isn't examined again. With
  // the folder "/run", the line "copy /run/a /run/ /runner" becomes "copy a ./ /runner".
  for (size_t at = line.find(folder); at != std::string::npos; at = line.find(folder, at)) {
    const size_t end = at + folder.size();
    const char next = end < line.size() ? line[end] : '\0';
    if (next == '/') {
      // Something has to remain when no name follows the slash, hence "./" instead of nothing.
      const bool more = end + 1 < line.size() && name_char(line[end + 1]);
      line.replace(at, folder.size() + 1, more ? "" : "./");
      at += more ? 0 : 2;
    } else if (next == '\0' || !name_char(next)) {
      line.replace(at, folder.size(), ".");
      at += 1;
    } else {
      at = end;
    }
  }
  return line;
}

void hnote(const std::string& text) {
  headless_data& d = data();
  std::string line = relative_to_start(text, d.start_folder);
  // quote() may spell the folder differently, with escapes, and the first pass wouldn't find it in
  // that form. The second pass is left out when both spellings are the same.
  if (d.start_folder_quoted != d.start_folder) line = relative_to_start(line, d.start_folder_quoted);
  d.transcript.push_back(line);
  // Flushed line by line, so the file is complete up to the last call even if the process ends
  // abruptly.
  if (d.transcript_file.is_open()) d.transcript_file << line << '\n' << std::flush;
}

// Ends a run scripted from outside that went wrong: the reason on standard error, and
// the exit status script_error_exit_status.  Static objects are destroyed as at any
// exit, so the program's files are complete up to this point.
[[noreturn]] void fail_run(const std::string& line) {
  // Has to come before exit(), which runs check_unused_entries.
  data().failing = true;
  std::cerr << "realwin: " << line << " (" << script_variable << ")\n";
  std::exit(script_error_exit_status);
}

// Counts and notes the error. In a strict run it doesn't come back; otherwise it returns, and the
// caller goes on with its fallback, such as Cancel or skipping the event.
void script_error(const std::string& text) {
  ++data().errors;
  hnote("script error: " + text);
  if (data().strict) fail_run("script error: " + text);
}

// At the end of a run scripted from outside: entries nobody asked for are a script
// error too.  An atexit handler cannot return a status, so after flushing the C
// streams (the program's units) it ends the process itself.
void check_unused_entries() {
  headless_data& d = data();
  // Leftover entries matter only in a strict run that hasn't failed already; a queue filled by the
  // program itself may end with some.
  if (!d.strict || d.failing || d.queue.empty()) return;
  const std::string text = "script error: " + std::to_string(d.queue.size()) +
                           (d.queue.size() == 1 ? " entry" : " entries") +
                           " left unused at the end of the run, the first: " +
                           entry_name(d.queue.front().kind);
  ++d.errors;
  hnote(text);
  std::cerr << "realwin: " << text << " (" << script_variable << ")\n" << std::flush;
  std::fflush(nullptr);
  std::_Exit(script_error_exit_status);
}

// -------------------------------------------------------------------- BMP output --

struct canvas {
  int w, h;
  std::vector<unsigned char> rgb;  // top-down, 3 bytes per pixel
  // Starts white. The size is computed in size_t, so a large bitmap doesn't overflow int.
  canvas(int width, int height) : w(width), h(height), rgb(static_cast<size_t>(width) * height * 3, 255) {}
  void set(int x, int y, int colour) {
    // Clipping happens here alone, so the drawing methods may run over the edges.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    // Red sits in the lowest byte of a colour, then green, then blue: 0x0000FF is pure red.
    p[0] = colour & 255;
    p[1] = (colour >> 8) & 255;
    p[2] = (colour >> 16) & 255;
  }
  void dot(double x, double y, int width, int colour) {
    // Spreads the width around the centre pixel. Width 1 gives 0..0, width 2 gives 0..1, width 3
    // gives -1..1 and width 4 gives -1..2; width 0 still sets one pixel.
    const int r0 = -(width - 1) / 2, r1 = width / 2;
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    for (int j = r0; j <= r1; ++j)
      for (int i = r0; i <= r1; ++i) set(cx + i, cy + j, colour);
  }
  void line(double x0, double y0, double x1, double y1, int width, int colour) {
    // Steps along the longer axis, so neighbouring dots are at most one pixel apart and the line
    // has no gaps. From (0, 0) to (3, 1) there are three steps and four dots.
    const double len = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    // At least one step, because a line of no length would otherwise divide by zero below.
    const int n = std::max(1, static_cast<int>(std::ceil(len)));
    for (int k = 0; k <= n; ++k) {
      const double t = static_cast<double>(k) / n;
      dot(x0 + t * (x1 - x0), y0 + t * (y1 - y0), width, colour);
    }
  }
  // Fills by scan lines with the even-odd rule: for each pixel row, the crossings of the edges
  // with the row's centre are sorted and filled in pairs. Where an outline overlaps itself, a hole
  // can remain.
  void fill_polygon(const std::vector<point>& p, int colour) {
    if (p.size() < 3) return;
    for (int y = 0; y < h; ++y) {
      const double yc = y + 0.5;
      std::vector<double> xs;
      // j trails i and starts at the last corner, so the closing edge is included and callers
      // needn't repeat the first point.
      for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const point& a = p[i];
        const point& b = p[j];
        // Using <= on both ends counts a corner lying exactly on the row once where the outline
        // passes through it. Horizontal edges fail the test, so b.y - a.y isn't zero in the
        // division.
        if ((a.y <= yc) != (b.y <= yc)) xs.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t k = 0; k + 1 < xs.size(); k += 2)
        for (int x = static_cast<int>(std::ceil(xs[k] - 0.5)); x + 0.5 <= xs[k + 1]; ++x)
          set(x, y, colour);
    }
  }
};

// A simple rasteriser: lines, rectangles, polygons and circles with the pen and brush of
// the list; texts need a font engine and are left out of headless bitmaps.
void rasterise(const display_list& list, canvas& c) {
  // These hold until the list sets its own pen or brush: a black line one pixel wide and a white
  // fill.
  int pen = 0, pen_width = 1, brush = colour_white;
  // Pen widths and radii belong to neither axis, so they are scaled by the mean of both. On a
  // canvas of 200 by 100 the mean is 150, and a width of 0.02 becomes 3 pixels.
  const double mean = 0.5 * (c.w + c.h);
  auto X = [&](double fx) { return fx * c.w; };
  auto Y = [&](double fy) { return fy * c.h; };
  for (const draw_op& op : list.ops) {
    switch (op.kind) {
      case op_kind::pen:
        pen = op.colour;
        pen_width = op.width_fraction >= 0
                        ? std::max(1, static_cast<int>(std::lround(op.width_fraction * mean)))
                        : op.width_pixels;
        break;
      case op_kind::brush: brush = op.colour; break;
      case op_kind::line:
        c.line(X(op.points[0].x), Y(op.points[0].y), X(op.points[1].x), Y(op.points[1].y),
               pen_width, pen);
        break;
      case op_kind::rect: {
        // The two corners may be given in either order.
        const double x0 = X(std::min(op.points[0].x, op.points[1].x));
        const double x1 = X(std::max(op.points[0].x, op.points[1].x));
        const double y0 = Y(std::min(op.points[0].y, op.points[1].y));
        const double y1 = Y(std::max(op.points[0].y, op.points[1].y));
        // The fill comes first; drawn later it would cover the inner half of the outline.
        c.fill_polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, brush);
        c.line(x0, y0, x1, y0, pen_width, pen);
        c.line(x1, y0, x1, y1, pen_width, pen);
        c.line(x1, y1, x0, y1, pen_width, pen);
        c.line(x0, y1, x0, y0, pen_width, pen);
        break;
      }
      case op_kind::polyline:
      case op_kind::polygon: {
        std::vector<point> p;
        for (const point& q : op.points) p.push_back({X(q.x), Y(q.y)});
        if (op.kind == op_kind::polygon) {
          c.fill_polygon(p, brush);
          // fill_polygon closes the shape itself but the outline loop doesn't, so the first point
          // is repeated after the fill.
          p.push_back(p.front());
        }
        for (size_t i = 1; i < p.size(); ++i)
          c.line(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, pen_width, pen);
        break;
      }
      case op_kind::circle: {
        // The radius is in pixels for both directions, so a circle stays round on a canvas that
        // isn't square.
        const double cx = X(op.points[0].x), cy = Y(op.points[0].y), r = op.radius * mean;
        std::vector<point> p;
        // Drawn as a polygon whose corners grow with the size, about four per pixel of radius and
        // at least 16: a radius of 30 gives 120.
        const int n = std::max(16, static_cast<int>(r * 4));
        for (int k = 0; k < n; ++k) {
          const double a = 6.283185307179586 * k / n;
          p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        c.fill_polygon(p, brush);
        p.push_back(p.front());
        for (size_t i = 1; i < p.size(); ++i)
          c.line(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, pen_width, pen);
        break;
      }
      default: break;
    }
  }
}

// BMP files store numbers with the low byte first. Writing byte by byte keeps to that whatever the
// byte order of the machine.
void put16(std::ostream& o, unsigned v) {
  o.put(static_cast<char>(v & 255));
  o.put(static_cast<char>((v >> 8) & 255));
}
void put32(std::ostream& o, unsigned v) {
  put16(o, v & 0xFFFF);
  put16(o, v >> 16);
}

bool write_bmp(const canvas& c, const std::string& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  // BMP rows are padded to a multiple of four bytes: 5 pixels need 15 bytes and take (15 + 3) & ~3
  // = 16.
  const unsigned row = (static_cast<unsigned>(c.w) * 3 + 3) & ~3u;
  const unsigned image = row * static_cast<unsigned>(c.h);
  out.put('B');
  out.put('M');
  // The file header of 14 bytes and the information header of 40 come before the pixels; the same
  // 54 is written below as the offset of the pixel data.
  put32(out, 54 + image);
  put32(out, 0);
  put32(out, 54);
  put32(out, 40);
  put32(out, static_cast<unsigned>(c.w));
  put32(out, static_cast<unsigned>(c.h));  // bottom-up rows
  // One plane, then 24 bits per pixel and no compression.
  put16(out, 1);
  put16(out, 24);
  put32(out, 0);
  put32(out, image);
  put32(out, 3780);  // 96 dpi
  put32(out, 3780);
  put32(out, 0);
  put32(out, 0);
  // Zeroed once and reused for the rows; the loop writes only the pixel bytes, so the padding
  // stays zero.
  std::vector<char> line(row, 0);
  // A positive height in the header means the last row is stored first, while the canvas has its
  // top row first.
  for (int y = c.h - 1; y >= 0; --y) {
    for (int x = 0; x < c.w; ++x) {
      const unsigned char* p = &c.rgb[(static_cast<size_t>(y) * c.w + x) * 3];
      line[x * 3] = static_cast<char>(p[2]);  // blue, green, red
      line[x * 3 + 1] = static_cast<char>(p[1]);
      line[x * 3 + 2] = static_cast<char>(p[0]);
    }
    out.write(line.data(), row);
  }
  // what is still buffered fails only when sent
  out.close();
  return !out.fail();
}

// ----------------------------------------------------------------------- backend --

bool button_of_style(int style, int code) {
  // Only the low four bits select the set of buttons, so other bits in style don't disturb the
  // check. An unknown set accepts any positive code.
  switch (style & 0xF) {
    case mb_ok: return code == id_ok;
    case mb_ok_cancel: return code == id_ok || code == id_cancel;
    case mb_abort_retry_ignore: return code == id_abort || code == id_retry || code == id_ignore;
    case mb_yes_no_cancel: return code == id_yes || code == id_no || code == id_cancel;
    case mb_yes_no: return code == id_yes || code == id_no;
    case mb_retry_cancel: return code == id_retry || code == id_cancel;
    default: return code > 0;
  }
}

void run_event(const entry& e);

// Presses of modeless dialogs' buttons at the front of the queue run first.
void run_leading_presses() {
  auto& q = data().queue;
  while (!q.empty() && q.front().kind == entry_kind::press) {
    // Copied and removed before it runs: the handler may ask a question itself, and that question
    // must find the next entry in front.
    entry e = q.front();
    q.pop_front();
    run_event(e);
  }
}

// The answer a modal call needs, or nothing (= Cancel).
std::optional<entry> take_answer(entry_kind wanted) {
  // Has to come first. A press waiting in front of the answer would otherwise be taken for an
  // entry of the wrong kind.
  run_leading_presses();
  auto& q = data().queue;
  if (q.empty()) {
    note("  script empty: cancel");
    headless_data& d = data();
    // Counts over the whole run and isn't set back by a later answer. A program that asks again
    // after each Cancel would otherwise go on forever; with a limit of 3 the fourth such question
    // ends the run, strict or not.
    if (++d.unscripted > d.settings.unscripted_question_limit) {
      ++d.errors;
      const std::string text = "script error: " + std::to_string(d.unscripted) +
                               " questions asked with the script empty: the run ends";
      hnote(text);
      d.failing = true;
      std::cerr << "realwin: " << text << "\n";
      std::exit(script_error_exit_status);
    }
    return std::nullopt;
  }
  entry e = q.front();
  // A cancel entry fits any question, so it is tested before the kind is compared.
  if (e.kind == entry_kind::cancel) {
    q.pop_front();
    note("  script: cancel");
    return std::nullopt;
  }
  // The entry that doesn't fit stays in the queue, where it may still serve a later question or
  // run as an event.
  if (e.kind != wanted) {
    script_error(std::string(entry_name(wanted)) + " asked, next entry is " + entry_name(e.kind) +
                 ": cancel");
    return std::nullopt;
  }
  q.pop_front();
  return e;
}

int window_for_event(const entry& e) {
  // A window named in the script wins. After that comes the main window if its mask wants the
  // event, then the first window with a mouse handler whose mask does, and finally the main window
  // again.
  if (e.window) return e.window;
  const int main = main_window();
  if (window_state* m = detail::find_window(main); m && (m->mouse_mask & e.code)) return main;
  for (const auto& [id, w] : windows())
    if (w->mouse && (w->mouse_mask & e.code)) return id;
  return main;
}

void run_event(const entry& e) {
  switch (e.kind) {
    case entry_kind::command:
      if (!main_window()) {
        script_error("command " + std::to_string(e.code) + " without a main window");
        return;
      }
      deliver_command(main_window(), e.code);
      break;
    case entry_kind::mouse: {
      mouse_event m;
      m.event = e.code;
      m.x = e.x;
      m.y = e.y;
      m.window = window_for_event(e);
      // A rubber band has no position of its own and reports its second corner: the script line
      // "rubber_band 10 20 110 70" arrives with x = 110 and y = 70.
      if (e.code == mouse_rubber_band) {
        m.rect = e.rect;
        m.x = e.rect.x1;
        m.y = e.rect.y1;
      }
      deliver_mouse(m);
      break;
    }
    case entry_kind::text_drag: {
      // The selection is set before the event goes out, so a handler that looks at it finds the
      // new one.
      set_selection(e.window, e.x, e.y);
      mouse_event m;
      m.event = mouse_rubber_band;
      m.window = e.window;
      // The event carries the ends in rising order, even for a drag backwards: "text_drag 2 9 4"
      // gives start 4 and end 9.
      m.selection_start = std::min(e.x, e.y);
      m.selection_end = std::max(e.x, e.y);
      deliver_mouse(m);
      break;
    }
    case entry_kind::key_down:
    case entry_kind::key_up:
      // Window 0 stands for the main window, here and for close and repaint.
      deliver_key(e.window ? e.window : main_window(), e.kind == entry_kind::key_down, e.code);
      break;
    case entry_kind::timer: deliver_timer(e.code); break;
    case entry_kind::close: {
      const int w = e.window ? e.window : main_window();
      if (!detail::find_window(w)) {
        script_error("close of window " + std::to_string(w) + ", which is not open");
        return;
      }
      note("close box of window " + std::to_string(w));
      // A secondary window without a close handler has nobody to ask and goes at once. The main
      // window and windows with a handler go through deliver_close.
      if (window_state* s = detail::find_window(w); s && !s->is_main && !s->close)
        destroy_window(w);
      else
        deliver_close(w);
      break;
    }
    case entry_kind::press: {
      dialog_state* found = nullptr;
      // There is no early exit, so among open dialogs with the same title the last one visited
      // gets the press.
      for (const auto& [id, w] : windows())
        if (w->is_dialog && w->title == e.text)
          if (dialog_state* d = find_dialog(w->dialog)) found = d;
      if (!found) {
        script_error("press in " + quote(e.text) + ", which is not open");
        return;
      }
      note("modeless dialog " + quote(e.text));
      // Kept apart because pressing the button may destroy the dialog, after which found must not
      // be used. The window is looked up again for the same reason before it is destroyed.
      const int id = found->id;
      if (deliver_dialog_button(*found, e.code) && detail::find_window(id)) destroy_window(id);
      break;
    }
    case entry_kind::repaint: update_window(e.window ? e.window : main_window()); break;
    default:
      // Reached when an answer stands at the front while the program waits for events. It is
      // already off the queue, so it is dropped.
      script_error(std::string(entry_name(e.kind)) + " answer where no question is asked");
      break;
  }
}

// The backend whose user is the script. Questions go through take_answer, and having no answer
// means Cancel; notifications that would need a display do nothing or write to the transcript.
class headless_backend final : public backend {
 public:
  headless_backend() {
    headless_data& d = data();
    std::error_code ec;
    const std::string start = std::filesystem::current_path(ec).string();
    // The root is left out because it begins each absolute path and would turn them all into
    // relative ones.
    d.start_folder = ec || start == "/" ? std::string() : start;
    d.start_folder_quoted = d.start_folder.empty() ? std::string() : quote(d.start_folder);
    // Strips the quotation marks that quote() puts around the folder; with them it wouldn't be
    // found inside a longer quoted path.
    if (!d.start_folder_quoted.empty())
      d.start_folder_quoted = d.start_folder_quoted.substr(1, d.start_folder_quoted.size() - 2);
    // A transcript file also switches on the recordings and the geometry, so it holds more than
    // the plain calls.
    if (const char* t = std::getenv("REALWIN_TRANSCRIPT"); t && *t) {
      d.transcript_file.open(t, std::ios::trunc);
      d.settings.dump_recordings = true;
      d.settings.record_geometry = true;
    }
    if (const char* s = std::getenv(script_variable); s && *s) {
      // Set before the file is loaded, so that an unreadable file or a bad line ends the run at
      // once.
      d.strict = true;
      // Being static, it registers the handler once, however many backends are made. data() was
      // used above and so exists already; exit work runs in reverse order, which means the handler
      // still finds it intact.
      static const bool registered = std::atexit(check_unused_entries) == 0;
      (void)registered;
      script().load_file(s);
    }
  }
  backend_kind kind() const override { return backend_kind::headless; }
  bool records() const override { return true; }
  bool records_geometry() const override { return data().settings.record_geometry; }
  void note(const std::string& line) override { hnote(line); }
  void desktop_size(int& width, int& height) override {
    width = data().settings.desktop_width;
    height = data().settings.desktop_height;
  }
  screen_geometry screen() override {
    const settings_type& t = data().settings;
    screen_geometry s;
    s.width = t.desktop_width;
    s.height = t.desktop_height;
    // The desktop less its panels: a width of 1000 with a right panel of 50 ends at x = 950.
    s.available = {t.panel_left, t.panel_top, t.desktop_width - t.panel_right,
                   t.desktop_height - t.panel_bottom};
    s.frame_left = s.frame_right = s.frame_bottom = t.frame_side;
    s.frame_top = t.frame_top;
    return s;
  }
  void window_created(window_state&) override {}
  void window_destroyed(int) override {}
  void window_repaint(window_state& w, bool immediate) override {
    // Only immediate repaints are written out, so a window that is merely marked for repainting
    // adds no lines.
    if (!immediate || !data().settings.dump_recordings) return;
    std::istringstream in(headless::dump(w.id));
    for (std::string line; std::getline(in, line);) note("  | " + line);
  }
  void window_client_size(const window_state& w, int& width, int& height) override {
    width = w.pw;
    height = w.ph;
  }
  void text_appended(window_state&, const std::string&) override {}
  bool text_read(window_state&, std::string& line) override {
    auto e = take_answer(entry_kind::typed_line);
    if (!e) return false;
    line = e->text;
    return true;
  }
  int message_box(const std::string&, const std::string&, int style, int) override {
    auto e = take_answer(entry_kind::message_box);
    if (!e) return message_box_cancel_code(style);
    // The entry has been used up by now; a wrong code is reported and then counts as Cancel.
    if (!button_of_style(style, e->code)) {
      script_error("message box answered " + std::to_string(e->code) +
                   ", not one of its buttons: cancel");
      return message_box_cancel_code(style);
    }
    return e->code;
  }
  // Plays the scripted actions in order, as a user would. A press or a callback may end the dialog
  // early, and then the remaining actions and the entry's own code aren't used.
  int dialog_run(dialog_state& d) override {
    auto e = take_answer(entry_kind::dialog);
    if (!e) return id_cancel;
    const int n = static_cast<int>(d.items.size());
    for (const dialog_action& a : e->actions) {
      // Items are numbered from 1 in the script and from 0 in the vector. A bad number skips that
      // action, not the whole dialog.
      if (a.item < 1 || a.item > n) {
        script_error("dialog item " + std::to_string(a.item) + " out of range");
        continue;
      }
      dialog_item& it = d.items[a.item - 1];
      switch (a.kind) {
        case dialog_action::what::text:
          it.text = a.text;
          note("  set " + std::to_string(a.item) + " " + quote(a.text));
          break;
        case dialog_action::what::value:
          // Choosing a radio button involves the others too, so it goes through choose_radio and
          // the scripted value isn't used.
          if (it.kind == item_radio)
            choose_radio(d.items, a.item);
          else
            it.value = a.value;
          note("  set " + std::to_string(a.item) + " value=" + std::to_string(a.value));
          // Scroll bars and lists report a change at once, so their callback runs here; a result
          // other than 0 ends the dialog with that result.
          if (it.kind == item_hscroll || it.kind == item_list) {
            const int r = deliver_dialog_callback(d, a.item);
            if (r != 0) return r;
          }
          break;
        case dialog_action::what::press:
          if (deliver_dialog_button(d, a.item)) return d.result;
          break;
      }
    }
    return e->code;
  }
  void dialog_open_modeless(dialog_state&, window_state&) override {}
  bool file_dialog(bool, std::string& file, const std::string&, const std::string&,
                   const std::vector<file_filter>& filters, int) override {
    auto e = take_answer(entry_kind::file);
    if (!e) return false;
    file = e->text;
    if (!filters.empty()) {
      std::string name, folder;
      split_path(file, name, folder);
      bool any = false;
      // Only leaves a remark: a name outside the filters is still returned as chosen.
      for (const file_filter& f : filters) any = any || matches_filter(name, f.pattern);
      if (!any) note("  (the name matches none of the filters)");
    }
    return true;
  }
  int colour_dialog(const std::string&, int, int) override {
    auto e = take_answer(entry_kind::colour);
    // -1 stands for Cancel, since 0 is a colour (black).
    return e ? e->code : -1;
  }
  bool font_dialog(const std::string&, font_spec& spec, int) override {
    auto e = take_answer(entry_kind::font);
    if (!e) return false;
    // The angle isn't part of the answer, so spec keeps the one it came with.
    spec.face = e->font.face;
    spec.size = e->font.size;
    spec.bold = e->font.bold;
    spec.italic = e->font.italic;
    spec.underline = e->font.underline;
    spec.strikeout = e->font.strikeout;
    return true;
  }
  bool print_dialog(const std::string&, int, int& width, int& height) override {
    auto e = take_answer(entry_kind::print);
    width = 2480;  // an A4 page at 300 dots per inch
    height = 3508;
    // The page size is filled in either way. Both a cancel and the script line "print no" give
    // false.
    return e && e->code != 0;
  }
  void print_page(const display_list& list, int, int) override {
    if (!data().settings.dump_recordings) return;
    std::istringstream in(dump_list(list));
    for (std::string line; std::getline(in, line);) note("  | " + line);
  }
  void loop() override {
    auto& q = data().queue;
    // Looks again after each event, because a handler may close the main window. Entries still
    // queued then stay where they are.
    while (main_window()) {
      if (q.empty()) {
        note("script exhausted");
        break;
      }
      entry e = q.front();
      // Removed before it runs, so that questions asked by the handler take their answers from the
      // entries behind it.
      q.pop_front();
      run_event(e);
      service_consoles();
    }
  }
  void yield() override {
    auto& q = data().queue;
    // Stops at the first entry of another kind: commands, keys and mouse events wait for loop(),
    // and answers for their question.
    while (!q.empty() && (q.front().kind == entry_kind::press ||
                          q.front().kind == entry_kind::repaint ||
                          q.front().kind == entry_kind::timer)) {
      entry e = q.front();
      q.pop_front();
      run_event(e);
    }
  }
  void clipboard(const std::string& text) override { data().clipboard = text; }
  double text_width(const font_spec& font, const std::string& text) override {
    // Nominal metrics: an average character of half the em (0.6 em for fixed pitch), at
    // 96 pixels per inch.
    // The text is measured as the transcript writes it (paths inside the starting folder
    // relative to it), so that what depends on it is the same wherever the run happens.
    const std::string face = kits_common::free_face_of(font.face);
    // Points to pixels: 12 points make an em of 16 pixels, so ten characters measure 80, or 96 in
    // fixed pitch.
    const double em = font.size * 96.0 / 72.0;
    const double per = face == "Liberation Mono" ? 0.6 : 0.5;
    // Counts bytes, so a character stored in two bytes is twice as wide.
    return static_cast<double>(relative_to_start(text, data().start_folder).size()) * per * em;
  }
  bool save_bitmap(const bitmap_state& b, const std::string& file) override {
    canvas c(b.width, b.height);
    rasterise(b.list, c);
    return write_bmp(c, file);
  }
  bool help(const std::string&, int) override { return true; }
  bool spawn_allowed() override { return data().settings.spawn_processes; }
  // A console's typed lines: the typed_line entries at the front of the script, then the
  // end of its input.
  int console_input(window_state&, std::string& line) override {
    auto& q = data().queue;
    // Another kind in front just means the end of the input. Unlike take_answer, this reports no
    // error and counts no unanswered question.
    if (q.empty() || q.front().kind != entry_kind::typed_line) return -1;
    line = q.front().text;
    q.pop_front();
    return 1;
  }
  std::tm local_time() override {
    // The clock comes from the settings, so output that shows the time is the same in each run.
    const clock_type& c = data().settings.clock;
    return kits_common::clock_reading(c.year, c.month, c.day, c.hour, c.minute);
  }
};

// -------------------------------------------------------------- script text format --

struct tokens {
  std::vector<std::string> words;
  std::vector<bool> quoted;
  bool ok = true;
};

// Splits a script line into words: press "Stop it" 2 # twice gives three words, the second with
// its blank. Quotes and # have their meaning only where a word begins, so a#b is one plain word.
tokens split_words(std::string_view line) {
  tokens t;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size() || line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // After a backslash the next character is taken as it is: \" gives a quotation mark, and
        // \n the letter n rather than a newline.
        if (c == '\\' && i < line.size()) {
          char n = line[i++];
          // \x takes exactly two characters as hexadecimal digits, so \x41 is A. With fewer than
          // two left on the line, the x itself is taken.
          if (n == 'x' && i + 1 < line.size()) {
            w += static_cast<char>(std::strtol(std::string(line.substr(i, 2)).c_str(), nullptr, 16));
            i += 2;
          } else {
            w += n;
          }
        } else {
          w += c;
        }
      }
      if (!closed) t.ok = false;
      // Also done for "", which is the way to write an empty word such as an empty typed line.
      t.words.push_back(w);
      t.quoted.push_back(true);
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
      t.words.push_back(w);
      t.quoted.push_back(false);
    }
  }
  return t;
}

bool to_int(const std::string& s, int& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  long x = std::strtol(s.c_str(), &end, 10);
  // The whole word has to be a decimal number: "12x" and "0x10" are refused, and v keeps its
  // value.
  if (*end) return false;
  v = static_cast<int>(x);
  return true;
}

// Queues the entry a line describes, and only after the complete line has been checked, so a
// refused line leaves nothing behind. Unknown words and wrong counts give false; load() does the
// reporting.
bool parse_line(const tokens& t, script_queue& q) {
  if (!t.ok) return false;
  const auto& w = t.words;
  // Blank lines and lines with just a comment are fine and queue nothing.
  if (w.empty()) return true;
  const std::string& k = w[0];
  const size_t n = w.size();
  // Optional numbers left out of the line stay 0, which for a window means that none was named.
  int a = 0, b = 0, c = 0, d = 0, e = 0;
  auto ints = [&](size_t from, size_t count, int* out[]) {
    for (size_t i = 0; i < count; ++i)
      if (from + i >= n || !to_int(w[from + i], *out[i])) return false;
    return true;
  };
  // The comma operator queues the entry and then returns true; the same form is used below.
  if (k == "message_box" && n == 2 && to_int(w[1], a)) return q.message_box(a), true;
  if (k == "dialog" && n >= 2 && to_int(w[1], a)) {
    std::vector<dialog_action> acts;
    // Each action moves i by its own length. The line: dialog 1 text 3 "abc" press 5 gives the
    // result 1 and two actions, with i going from 2 to 5 to 7.
    for (size_t i = 2; i < n;) {
      if (w[i] == "text" && i + 2 < n && to_int(w[i + 1], b)) {
        acts.push_back(set_text(b, w[i + 2]));
        i += 3;
      } else if (w[i] == "value" && i + 2 < n && to_int(w[i + 1], b) && to_int(w[i + 2], c)) {
        acts.push_back(set_value(b, c));
        i += 3;
      } else if (w[i] == "press" && i + 1 < n && to_int(w[i + 1], b)) {
        acts.push_back(press(b));
        i += 2;
      } else {
        return false;
      }
    }
    q.dialog(a, std::move(acts));
    return true;
  }
  if (k == "file" && n == 2) return q.file(w[1]), true;
  if (k == "typed_line" && n == 2) return q.typed_line(w[1]), true;
  if (k == "colour" && n == 2 && to_int(w[1], a)) return q.colour(a), true;
  if (k == "font" && n >= 3 && to_int(w[2], a)) {
    font_data f;
    f.face = w[1];
    f.size = a;
    for (size_t i = 3; i < n; ++i) {
      if (w[i] == "bold") f.bold = true;
      else if (w[i] == "italic") f.italic = true;
      else if (w[i] == "underline") f.underline = true;
      else if (w[i] == "strikeout") f.strikeout = true;
      else return false;
    }
    q.font(f);
    return true;
  }
  if (k == "print" && n == 2 && (w[1] == "yes" || w[1] == "no")) return q.print(w[1] == "yes"), true;
  if (k == "cancel" && n == 1) return q.cancel(), true;
  if (k == "command" && n == 2 && to_int(w[1], a)) return q.command(a), true;
  if (k == "mouse" && (n == 4 || n == 5)) {
    int* o[] = {&a, &b, &c};
    if (!ints(1, 3, o)) return false;
    if (n == 5 && !to_int(w[4], d)) return false;
    q.mouse(a, b, c, d);
    return true;
  }
  if (k == "rubber_band" && (n == 5 || n == 6)) {
    int* o[] = {&a, &b, &c, &d};
    if (!ints(1, 4, o)) return false;
    if (n == 6 && !to_int(w[5], e)) return false;
    q.rubber_band(a, b, c, d, e);
    return true;
  }
  if (k == "text_drag" && n == 4) {
    int* o[] = {&a, &b, &c};
    if (!ints(1, 3, o)) return false;
    q.text_drag(a, b, c);
    return true;
  }
  if (k == "key_down" && n == 2 && to_int(w[1], a)) return q.key_down(a), true;
  if (k == "key_up" && n == 2 && to_int(w[1], a)) return q.key_up(a), true;
  if (k == "timer" && n == 2 && to_int(w[1], a)) return q.timer(a), true;
  // Without a number, a is still 0, the main window. A second word that isn't a number fails the
  // test and ends in the final false.
  if (k == "close" && (n == 1 || (n == 2 && to_int(w[1], a)))) return q.close(a), true;
  if (k == "press" && n == 3 && to_int(w[2], a)) return q.press_button(w[1], a), true;
  if (k == "repaint" && (n == 1 || (n == 2 && to_int(w[1], a)))) return q.repaint(a), true;
  return false;
}

}  // namespace

// ------------------------------------------------------------------ script queue --

dialog_action set_text(int item, std::string text) {
  return {dialog_action::what::text, item, std::move(text), 0};
}
dialog_action set_value(int item, int value) { return {dialog_action::what::value, item, {}, value}; }
dialog_action press(int item) { return {dialog_action::what::press, item, {}, 0}; }

script_queue& script() {
  static script_queue q;
  return q;
}

// Like its neighbours it returns the queue, so calls can be chained in the order of the run:
// script().command(5).message_box(1) runs command 5 and gives 1 to the message box its handler
// asks.
script_queue& script_queue::message_box(int code) {
  add(make(entry_kind::message_box, code));
  return *this;
}
script_queue& script_queue::dialog(int result, std::vector<dialog_action> actions) {
  entry e = make(entry_kind::dialog, result);
  e.actions = std::move(actions);
  add(std::move(e));
  return *this;
}
script_queue& script_queue::file(std::string path) {
  entry e = make(entry_kind::file);
  e.text = std::move(path);
  add(std::move(e));
  return *this;
}
script_queue& script_queue::typed_line(std::string line) {
  entry e = make(entry_kind::typed_line);
  e.text = std::move(line);
  add(std::move(e));
  return *this;
}
script_queue& script_queue::colour(int colour) {
  add(make(entry_kind::colour, colour));
  return *this;
}
script_queue& script_queue::font(font_data font) {
  entry e = make(entry_kind::font);
  e.font = std::move(font);
  add(std::move(e));
  return *this;
}
script_queue& script_queue::print(bool confirm) {
  add(make(entry_kind::print, confirm ? 1 : 0));
  return *this;
}
script_queue& script_queue::cancel() {
  add(make(entry_kind::cancel));
  return *this;
}
script_queue& script_queue::command(int id) {
  add(make(entry_kind::command, id));
  return *this;
}
script_queue& script_queue::mouse(int event, int x, int y, int window) {
  entry e = make(entry_kind::mouse, event);
  e.x = x;
  e.y = y;
  e.window = window;
  add(std::move(e));
  return *this;
}
script_queue& script_queue::rubber_band(int x0, int y0, int x1, int y1, int window) {
  // Stored as a mouse event with its own code, so the receiving window is chosen through the mouse
  // mask as for a click.
  entry e = make(entry_kind::mouse, mouse_rubber_band);
  e.rect = {x0, y0, x1, y1};
  e.window = window;
  add(std::move(e));
  return *this;
}
script_queue& script_queue::text_drag(int window, int start, int end) {
  entry e = make(entry_kind::text_drag);
  e.window = window;
  e.x = start;
  e.y = end;
  add(std::move(e));
  return *this;
}
script_queue& script_queue::key_down(int key) {
  add(make(entry_kind::key_down, key));
  return *this;
}
script_queue& script_queue::key_up(int key) {
  add(make(entry_kind::key_up, key));
  return *this;
}
script_queue& script_queue::timer(int id) {
  add(make(entry_kind::timer, id));
  return *this;
}
script_queue& script_queue::close(int window) {
  entry e = make(entry_kind::close);
  e.window = window;
  add(std::move(e));
  return *this;
}
script_queue& script_queue::press_button(std::string dialog_title, int item) {
  // The title is compared only when the press runs, and must then be exactly that of an open
  // modeless dialog.
  entry e = make(entry_kind::press, item);
  e.text = std::move(dialog_title);
  add(std::move(e));
  return *this;
}
script_queue& script_queue::repaint(int window) {
  entry e = make(entry_kind::repaint);
  e.window = window;
  add(std::move(e));
  return *this;
}

bool script_queue::load(std::string_view text) {
  bool all = true;
  int number = 0;
  size_t start = 0;
  // With <= the empty piece after a final newline is read too; it counts as a blank line. start
  // passes the size after the last line, which ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++number;
    std::string_view line = text.substr(start, end - start);
    // A bad line is reported with its number, counted from 1, and the lines after it are still
    // read, unless the run is strict and ends there.
    if (!parse_line(split_words(line), *this)) {
      all = false;
      script_error("line " + std::to_string(number) + " not understood: " + quote(line));
    }
    start = end + 1;
  }
  return all;
}

bool script_queue::load_file(const std::string& file_name) {
  // Binary mode leaves carriage returns in the text; split_words treats them as blanks, so files
  // with either line ending work.
  std::ifstream in(file_name, std::ios::binary);
  if (!in) {
    script_error("cannot read " + quote(file_name));
    return false;
  }
  std::stringstream s;
  s << in.rdbuf();
  return load(s.str());
}

std::size_t script_queue::size() const { return data().queue.size(); }
bool script_queue::empty() const { return data().queue.empty(); }
void script_queue::clear() { data().queue.clear(); }

settings_type& settings() { return data().settings; }

// Refers to the live transcript, which grows with later calls and is emptied by clear_transcript()
// and reset(); take a copy to compare two states.
const std::vector<std::string>& transcript() { return data().transcript; }

std::string transcript_text() {
  std::string s;
  for (const std::string& l : data().transcript) s += l + "\n";
  return s;
}

// Empties only the lines in memory; the transcript file and the error count stay as they are.
void clear_transcript() { data().transcript.clear(); }
int script_errors() { return data().errors; }

std::string dump(int window) {
  const window_state* w = detail::find_window(window);
  if (!w) return {};
  // One of the two lists is written, depending on whether painting is active, and the overlay
  // follows in both cases. An unknown window gives an empty string.
  std::string s = w->paint_active ? dump_list(w->paint_list) : dump_list(w->recording);
  return s + dump_list(w->overlay);
}

std::string dump_bitmap(int bitmap) {
  const bitmap_state* b = find_bitmap(bitmap);
  return b ? dump_list(b->list) : std::string();
}

namespace {
void dump_menu(const menu_item& m, int depth, std::string& out) {
  out += std::string(2 * depth, ' ');
  // Returns before the label and the id, so a separator shows neither.
  if (m.flags & menu_separator) {
    out += "separator\n";
    return;
  }
  out += (m.submenu_count > 0 ? "popup " : "item ") + quote(m.label);
  if (m.submenu_count == 0) out += " id=" + std::to_string(m.command_id);
  out += " flags=" + std::to_string(m.flags) + "\n";
  // Entries of a popup are indented two blanks more than the popup itself, which is how the
  // nesting shows.
  for (int i = 0; i < m.submenu_count; ++i) dump_menu(m.submenu[i], depth + 1, out);
}
}  // namespace

std::string dump_menus() {
  const window_state* m = detail::find_window(main_window());
  std::string out;
  if (m)
    for (const menu_item& item : m->menu_bar) dump_menu(item, 0, out);
  return out;
}

std::string dump_toolbar() {
  const window_state* m = detail::find_window(main_window());
  std::string out;
  if (!m) return out;
  const std::vector<int>& shown = toolbar_shown_states();
  for (size_t i = 0; i < m->toolbar.size(); ++i) {
    const toolbar_item& s = m->toolbar[i];
    out += std::to_string(i + 1) + " ";
    if (s.style == toolbar_separator) {
      out += "separator";
    } else {
      out += "id=" + std::to_string(s.command_id) + " " + quote(s.tooltip);
    }
    // Buttons are numbered from 1. One that has no shown state yet falls back on the state stored
    // with it.
    out += " shown=" + std::to_string(i < shown.size() ? shown[i] : s.state) + "\n";
  }
  return out;
}

std::string dump_status_bar() {
  const window_state* m = detail::find_window(main_window());
  std::string out;
  if (!m) return out;
  for (const status_item& s : m->status_bar)
    out += "kind=" + std::to_string(s.kind) + " width=" + fixed4(s.width) + " " +
           quote(status_item_text(s)) + "\n";
  return out;
}

std::string clipboard() { return data().clipboard; }

int find_window(std::string_view title) {
  // Takes the first window whose title is exactly the same, and 0 if there is none. This name
  // hides the lookup by number, which is why the code here writes detail::find_window.
  for (const auto& [id, w] : windows())
    if (w->title == title) return id;
  return 0;
}

void reset() {
  // Goes first, so that anything it writes to the transcript is cleared with the rest.
  reset_kit();
  headless_data& d = data();
  d.queue.clear();
  d.transcript.clear();
  d.errors = 0;
  d.unscripted = 0;
  d.strict = false;
  // Back to the defaults, so a caller's own settings have to be made after reset(), not before.
  d.settings = settings_type();
  d.clipboard.clear();
  request_backend(backend_kind::headless);
  initialize_realwin();
}

}  // namespace realwin::headless

namespace realwin::detail {

std::unique_ptr<backend> make_headless_backend() {
  // The class is local to this file, so other code gets it through this function and sees only the
  // backend interface.
  return std::make_unique<headless::headless_backend>();
}

}  // namespace realwin::detail
