// winteracter_headless.h - the scripted headless backend of the Winteracter kit: its
// script, transcript, dumps and reset.  For tests and batch runs of the windowed programs.
//
// Every call with an effect writes one transcript line; display lists dump one line per
// operation.  The script holds, in order, the answers of the modal calls (boxes, modal
// dialogs, selectors, colour choosers, printer options) and the messages the wait returns
// (commands, button presses, field edits, mouse events in pixels, expose, resize, close).
// Field edits and presses aimed at a modal dialog are its answer; the dialog closes on a
// press of button 1 or 2.  With the script used up a modal call gets Cancel and the wait
// gets the close request of the innermost open window (a semi-modeless dialog: its
// button 2); a program still waiting after 100 of those ends with a script error.
//
// Script lines ('#' starts a comment; texts quoted with \" \\ and \xNN escapes):
//   box <button>                      answer of a message box
//   file "<path>" | folder "<path>"   answer of a selector
//   colour <r> <g> <b>                answer of a colour chooser
//   printer yes|no                    answer of the printer options
//   cancel                            whatever is asked next is cancelled
//   command <id>                      a menu or toolbar command
//   press <button>                    a push button of the current dialog
//   text <field> "<t>" | tick <field> 0|1 | radio <field> | combo <field> <index>
//   cell <field> <column> <row> "<t>" | tab <field> <page> | focus <left> <entered>
//                                     field edits of the current dialog (each edit
//                                     changes the field, then a field-changed message
//                                     naming it as left and entered, when enabled)
//   click <field> [<button>]          a mouse press on a field of the current dialog
//                                     (a mouse-down message, see winteracter.h)
//   mouse down|up|move <button> <px> <py> [<window>]
//   expose [<window>] | resize <w> <h> | close [<window>]
//
// WINTERACTER_SCRIPT names a script file, WINTERACTER_TRANSCRIPT a file that receives the
// transcript as it grows.  Such a run ends on a script error (an unreadable line, an
// answer fitting no call, entries left over at the end) with script_error_exit_status
// and the error as the transcript's last line and on standard error.  In-process (tests)
// the backend counts the errors.
//
// Transcripts are byte-stable: the clock is the settings' one, the folder the run started
// in is written "." (paths inside it relative to it), bytes outside printable ASCII as \xNN.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "winteracter.h"

namespace winteracter::headless {

// Appends script lines (see above).  False, and a script error, for a line it cannot read.
bool load_script(std::string_view text);
bool load_script_file(const std::string& file);
std::size_t script_size();

struct clock_type {
  int year = 2005, month = 4, day = 1, hour = 12, minute = 0;
};
struct settings_type {
  int desktop_width = 1280, desktop_height = 1024;
  int os_code = os_unix;  // os_windows to test the programs' Windows branches
  clock_type clock{};
  bool start_processes = true;  // false: start_command only records
  int printer_width = 2480, printer_height = 3508;  // the printer's page (A4, 300 dpi)
  bool printer_available = true;  // false: no printer takes a page
};
settings_type& settings();

const std::vector<std::string>& transcript();
std::string transcript_text();
void clear_transcript();
int script_errors();
inline constexpr int script_error_exit_status = 3;

// What a window or bitmap shows, one line per operation.
std::string dump_window(int window);
std::string dump_bitmap(int bitmap);
// The menu bar and toolbars as they stand (one line per item: id, state).
std::string dump_menu();
// The handle of the open child window with this title (0 when none).
int find_child(std::string_view title);

// Selects the headless backend and forgets everything: windows, dialogs, handles,
// palette, script, transcript, settings.  Handles count from 1 again.
void reset();

}  // namespace winteracter::headless
