// realwin_headless.h - the scripted headless backend: its script queue, transcript and
// display-list dumps.  For tests and for batch runs of the windowed programs.
//
// The headless backend shows nothing.  Every call with an effect is described by one
// line of the transcript; drawing is kept in display lists that dump one canonical line
// per operation (dump()).  A script queue, in order, answers the modal calls (message
// boxes, dialogs, file dialogs, typed lines, colour and font choosers, printing) and
// holds the events the message loop delivers (commands, mouse and key events, timers,
// close requests, presses of modeless dialogs' buttons, repaints).  A modal call finding
// the queue empty is answered Cancel, and the loop ends when the queue holds no more
// events, so no run can hang.  A modal call whose answer is not next in the queue is
// answered Cancel too, the entry is left in place and the mismatch counts as a script
// error (script_errors()).  A program that keeps asking with the queue empty is ended
// after a bounded number of such questions (settings().unscripted_question_limit), with
// a script error, so that no unscripted run can go on for ever.
//
// A program run can be scripted from outside: REALWIN_SCRIPT names a script file (the
// text format of script_queue::load), REALWIN_TRANSCRIPT a file that receives the
// transcript line by line, with the dump of every finished recording.  Such a run fails
// on its first script error (a script file that cannot be read, a line that cannot be
// read, an answer where nothing was asked, an answer of the wrong kind, ...): the error
// is the transcript's last line, it is repeated on standard error and the process ends
// with the status script_error_exit_status.  A run that ends with entries of its script
// left unused fails the same way.  Run in process (tests), the backend only counts the
// script errors (script_errors()).
//
// Transcripts are the same for the same run wherever and whenever it happens: the
// status bar shows the fixed clock of the settings, not the wall clock, and the folder
// the run started in is written as "." (a path inside it relative to it).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "realwin.h"

namespace realwin::headless {

// What a dialog answer does to the dialog's items before it closes, in order.
struct dialog_action {
  enum class what { text, value, press } kind = what::press;
  int item = 0;  // 1-based
  std::string text;
  int value = 0;
};
dialog_action set_text(int item, std::string text);
// Radio buttons: chooses the item in its group; tick boxes, scroll bars, lists and
// integer fields: sets the value.
dialog_action set_value(int item, int value);
// Presses a button: runs its callback (the dialog stays open unless the callback says
// otherwise) or closes the dialog with the button's kind code.
dialog_action press(int item);

class script_queue {
 public:
  // ---- answers to modal calls
  script_queue& message_box(int code);
  // The dialog's items get the actions; then, unless a pressed button closed it, the
  // dialog closes with result.
  script_queue& dialog(int result, std::vector<dialog_action> actions = {});
  // A file-open or file-save dialog answered with this path.
  script_queue& file(std::string path);
  script_queue& typed_line(std::string line);
  script_queue& colour(int colour);
  script_queue& font(font_data font);
  script_queue& print(bool confirm);
  // Whatever is asked next is cancelled.
  script_queue& cancel();
  // ---- events of the message loop
  script_queue& command(int id);
  // A mouse event on a window (0: the main window, or the window capturing the event).
  script_queue& mouse(int event, int x, int y, int window = 0);
  script_queue& rubber_band(int x0, int y0, int x1, int y1, int window = 0);
  // A finished drag selection over a text window (character offsets).
  script_queue& text_drag(int window, int start, int end);
  script_queue& key_down(int key);
  script_queue& key_up(int key);
  script_queue& timer(int id);
  // The close box of a window (0: the main window).
  script_queue& close(int window = 0);
  // A button of an open modeless dialog, found by its title.  Presses are also processed
  // before any modal call takes its answer; temporary_yield processes the presses,
  // repaints and timers at the front of the queue (commands wait for the loop).
  script_queue& press_button(std::string dialog_title, int item);
  script_queue& repaint(int window = 0);

  // Appends the entries of a script text, one per line ('#' starts a comment):
  //   message_box <code> | dialog <result> [text <i> "<t>"] [value <i> <v>] [press <i>]...
  //   file "<path>" | typed_line "<text>" | colour <c> | font "<face>" <size> [bold]
  //   [italic] [underline] [strikeout] | print yes|no | cancel | command <id>
  //   mouse <event> <x> <y> [<window>] | rubber_band <x0> <y0> <x1> <y1> [<window>]
  //   text_drag <window> <start> <end> | key_down <key> | key_up <key> | timer <id>
  //   close [<window>] | press "<dialog title>" <item> | repaint [<window>]
  // Texts are quoted, with \" \\ and \xNN escapes.  Returns false (and counts a script
  // error) for a line it cannot read; the other lines are kept.
  bool load(std::string_view script_text);
  bool load_file(const std::string& file_name);

  std::size_t size() const;
  bool empty() const;
  void clear();
};

// The script queue of the headless backend.
script_queue& script();

inline constexpr int script_error_exit_status = 3;

// The local date and time the headless status bar shows.
struct clock_type {
  int year = 2000, month = 1, day = 1, hour = 12, minute = 0;
};

// Settings of the headless backend.
struct settings_type {
  int desktop_width = 1280, desktop_height = 1024;
  // The room panels take at the desktop's edges, and the frame a window manager puts
  // round a window (the title bar in frame_top): none by default, so that windows get
  // the requested fractions of the desktop.
  int panel_left = 0, panel_top = 0, panel_right = 0, panel_bottom = 0;
  int frame_side = 0, frame_top = 0;
  // A run whose script is empty answers Cancel to what it asks; one that goes on asking
  // past this many such questions has lost its way: a script error ends it (status
  // script_error_exit_status), in process too.
  int unscripted_question_limit = 100;
  bool spawn_processes = true;       // false: spawn only records
  bool dump_recordings = false;      // the transcript also gets the dump of each recording
  // The transcript also gets where the kit put each window and box ("placed", "box over",
  // "show window", "held back" lines); on for runs with REALWIN_TRANSCRIPT.
  bool record_geometry = false;
  clock_type clock{};
};
settings_type& settings();

// The transcript: one line per call with an effect, in order.
const std::vector<std::string>& transcript();
std::string transcript_text();
void clear_transcript();
int script_errors();

// Canonical dumps.  dump(window): what the window shows now (its paint or its recording,
// then its direct drawing), one line per operation.  dump_bitmap: a bitmap's drawing.
std::string dump(int window);
std::string dump_bitmap(int bitmap);
// The menus of the main window as created and as they stand now, one line per item.
std::string dump_menus();
// The toolbar shown now (with what each button shows) and the status bar, one line per
// slot or item.
std::string dump_toolbar();
std::string dump_status_bar();
// The last text copied to the clipboard.
std::string clipboard();
// The handle of the open window with this title (0 when none).
int find_window(std::string_view title);

// Selects the headless backend and forgets everything the kit held: windows, handles,
// records' menus, script, transcript, settings.  Handles count from 1 again, so tests see
// the same handles in every run.
void reset();

}  // namespace realwin::headless
