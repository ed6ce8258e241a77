// Tesslib module io_messages: the library's message routines.
//
// One interface, several variants, chosen when a program is linked:
// - console (this tree, TSLB_io_mess.cpp): standard output and input, or a
//   unit the caller opened, through the Fortran-style I/O layer (fortio);
// - RealWin windowed variant (TSLB_io_messrw.cpp) and Winteracter windowed
//   variant (TSLB_io_messwin.cpp), built with the GUI-kit layers.
// Every variant defines the common routines error_message, info_message and
// write_scroll_text with the declarations below; the console variant adds
// print_mess and wait, the Winteracter one warning_message,
// question_message and close_scroll_window (declared there). The comments on
// the common routines say what the console writes; the RealWin section below
// says what its variant shows.
//
// Link-time choice: the variants are not part of the static library
// `tesslib`. Each is its own static library, and a program links exactly one
// of them beside tesslib:
//   target_link_libraries(prog PRIVATE tesslib tesslib_io_mess)      # console
//   target_link_libraries(prog PRIVATE tesslib tesslib_io_messrw)    # RealWin
//   target_link_libraries(prog PRIVATE tesslib tesslib_io_messwin)   # Winteracter
// No library routine calls io_messages (they report through their module's
// error pair), so tesslib itself never pulls a variant in. Linking two
// variants into one program fails with duplicate definitions.
//
// Conventions
// - Optional arguments are std::optional<int> (std::nullopt when absent).
// - Texts are fixed-length: error_message and info_message write the text at
//   its full length, trailing blanks included; print_mess and
//   write_scroll_text write it without its trailing blanks.
// - No routine reports a failure.
#pragma once

#include <optional>
#include <string_view>

namespace io_messages {

// ------------------------------------------------------------ common routines
// Four lines on the unit (6, standard output, when absent): " ****",
// " **** ERROR: " followed by the text, " ****" and a line of two blanks.
void error_message(std::string_view text, std::optional<int> unit = std::nullopt);

// One line, two blanks followed by the text, on the unit (6 when absent).
// The console has no scroll window: when scroll_window is given the line goes
// to standard output whatever unit was named.
void info_message(std::string_view text, std::optional<int> unit = std::nullopt,
                  std::optional<int> scroll_window = std::nullopt);

// The text without trailing blanks as one line on standard output.
void write_scroll_text(std::string_view text);

// ------------------------------------------------------ console variant only
// One line on standard output: two blanks for a blank text; the trimmed text
// as it is when its first or second character is "="; otherwise " =>"
// followed directly by the trimmed text.
void print_mess(std::string_view text);

// A line holding one blank on standard output, then the text (when given)
// without ending the line, then reads one line from standard input (unit 5)
// and returns.
void wait(std::optional<std::string_view> text = std::nullopt);

// Units of the last error_message and of the last info_message (the unit
// written to: the given one, or 6). Set anew by every call; 6 at start.
extern int error_unit;
extern int info_unit;

// -------------------------------------------------------- RealWin variant only
// What the common routines do in the RealWin variant (no routine of its own):
// - error_message: a message box titled "Stop/Warning Box" showing "Error: "
//   and the text without trailing blanks (the kit's default icon and OK
//   button); then, when a unit is given, four lines on it: " ***",
//   " *** ERROR: " and the whole text (trailing blanks kept), " ***" and a
//   line of two blanks.
// - info_message: with a scroll window, the text without trailing blanks
//   appended to that window as one line; without one, a message box titled
//   "Info Message" showing that text. Then, when a unit is given, three lines
//   on it: two blanks; two blanks and the text without trailing blanks; two
//   blanks.
// - write_scroll_text: the text without trailing blanks appended as one line
//   to the library's scroll-text window, which the first call of a run
//   creates ("Scroll Text Window", font "courier" of size 8, at 0.15, 0.07 of
//   the screen, 0.70 wide and 0.42 high, style word 26624). Later calls reuse
//   it; this variant never closes or recreates it.
// The library's scroll-text window: the kit's handle, and whether it has been
// created (false at program start).
extern int scroll_win;
extern bool scroll_win_open;

// ---------------------------------------------------- Winteracter variant only
// What the common routines do in the Winteracter variant (TSLB_io_messwin.cpp,
// static library tesslib_io_messwin): every box is modal, its first button the
// default; the unit copy follows the box, each line one blank and the item.
// - error_message: box "Error Message", OK, exclamation icon, the text; with a
//   unit: " ****", " **** ERROR: " and the text, " ****", two blanks.
// - info_message: box "Information Message", OK, information icon; not shown
//   when the third argument is given (its value does not matter).  With a
//   unit: two blanks, two blanks and the text, two blanks (also when the box is
//   not shown).
// - write_scroll_text: the trimmed text and CR LF appended to the "Info
//   Window", a child window half the screen wide with an empty editor, which
//   the first call opens; the main window gets the focus back.
// A unit copy to a unit that is not open is the caller's error: the lines are
// not written, and the routines do not report it.

// Box "Warning Message", OK, exclamation icon; with a unit: " ****",
// " **** WARNING: " and the text, " ****".
void warning_message(std::string_view text, std::optional<int> unit = std::nullopt);
// Box "Question", Yes and No, question icon.  The answer is the kit's last
// answer: winteracter::exit_button() gives 1 for Yes, 2 for No.
void question_message(std::string_view text);
// Closes the "Info Window" when it is open; the next write_scroll_text opens a
// new one.
void close_scroll_window();
// The "Info Window": whether it is open, and its handle.
extern bool info_window_open;
extern int info_window;

}  // namespace io_messages
