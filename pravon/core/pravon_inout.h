// pravon_inout: the refinement program's file table, its shared error state and
// its contact with the user.
//
// Two groups of routines live behind this one header:
// - the file opener and the file table (openfile, stop_err, clear_string);
// - the message, input and stop routines (read_cons, stop_cond, mess_cons,
//   message_cons), which pass to the host: whoever runs the engine. The
//   console build's host (console/pravon_inout_cons.cpp) writes to standard
//   output and reads standard input; the windowed build's host
//   (windowed/pravon_inout_win.cpp) uses the RealWin kit. Each build installs
//   its own host; the engine includes no front-end or kit header.
//
// Texts: the file names are std::string values; a name is "blank" when it is
// empty or all blanks. Names are cut at 511 characters and extensions at 6
// when they are stored through set_name/set_ext.
//
// Channels are units of the Fortran-style I/O layer and keep their numbers:
// 1 control file, 2 .rpa, 3 .sym, 4 data file, 7 listing (.out), 8 summary
// (.sum), 9 .fou, 10 .hkl, 11 .sav, 12 .bac, 13 resolution file, 14 .sim,
// 15 input reflections, 16 output reflections, 17 .prf, 18 .sch, 21 .ins/.inp,
// 22 .atm, 23 .sub, 24 .shp, 25 .cor, 26 .int clusters, 29 .mic, 33 console log,
// 34 sequential log.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "fortio_arrays.h"
#include "fortio_stop.h"

namespace pravon_inout {

// Patterns of the file table (the program's maximum NPATT).
inline constexpr int max_patterns = 50;
inline constexpr std::size_t name_length = 511;
inline constexpr std::size_t ext_length = 6;

struct error_state_type {
  int flag = 0;         // 0 no failure, 1 the last reporting operation failed
  std::string message;  // 512 characters at most; blank when no failure
};
extern error_state_type inout_error_state;

extern std::string job_code;        // control-file name without extension
extern std::string work_file_name;  // the name openfile tried last
// Per pattern, 1..50 (element 0 unused).
extern fortio::one_based<std::string, max_patterns> pattern_data_file;  // without extension
extern fortio::one_based<std::string, max_patterns> pattern_data_ext;   // with its dot; blank = unknown
extern fortio::one_based<std::string, max_patterns> resolution_file;
extern int hkl_alt_name;     // 1: the last input reflection list had an alternative name
extern int message_channel;  // 6: window or standard output; else the unit messages go to
extern int sequential_flag;  // 1 while the program runs in sequential mode
// openfile's own naming switch: 1 after file code 1000 (per-pattern names carry
// "_<pattern>"). The run clears it at its start.
extern int pattern_suffix_mode;

// Stores a name cut at 511 characters / an extension cut at 6.
void set_name(std::string& field, std::string_view value);
void set_ext(std::string& field, std::string_view value);
// The place of the dot that starts the extension of a file name: the first
// dot of its last component (a dot in a folder name, as in "../job" or
// "v1.2/job", starts none); npos when there is none.
std::size_t extension_dot(std::string_view name);

// Opens the file of file code nopf for the pattern and the phase (see the
// table in pravon_inout.cpp). On failure sets inout_error_state and returns;
// the caller tests the flag.
void openfile(int nopf, int pattern, int phase);
// Sets the flag and the message " => Error opening file: <name> Unit:<nn>".
void stop_err(int channel);
// The file table as at the program's start: no job code, no names, no error,
// messages on standard output, no sequential mode, no per-pattern naming.
void reset_file_table();
// Sets every character of text to a blank.
void clear_string(std::string& text);
// The program's end: every unit but the standard ones closed, standard
// output flushed.
void close_units();
// The line that names the first file whose writing or closing failed since
// the run began (" => Error writing file: <name> (<what failed>)"), or ""
// when every write went through.
std::string write_failure_line();
// Stops the run (status 1) with that line when some write failed: output
// cut short is never taken for a finished run.
void stop_on_write_failure();

// ---------------------------------------------- the host
// What the engine needs of whoever runs it: the message, input and stop
// routines below and the two cycle hooks of pravon_hooks.h, each passed to the
// host installed now.
class host {
 public:
  virtual ~host() = default;
  virtual void read_cons(std::string& text) = 0;
  virtual void stop_cond(std::string_view text, int stop) = 0;
  virtual void mess_cons(std::string_view text) = 0;
  virtual void message_cons(std::string_view text, int ival, float rval, int mode) = 0;
  // The live plot after a cycle, and the poll of the stop request.
  virtual void plot_patterns(int cycle) = 0;
  virtual void pravon_stop(int& cycle) = 0;
};
// Installs h (not owned; it outlives its use) and returns the host it
// replaces. Each build's front-end library installs its host when the program
// starts (console/pravon_host_default.cpp, windowed/pravon_host_default.cpp).
host* set_host(host* h);
// The host installed now; a program without one ends at once with a message
// on standard error.
host& current_host();

// ---------------------------------------------- message, input and stop routines

// Waits for one typed line and returns it in text: a text with a length keeps
// it (blank-padded or cut); an empty one takes the line as it is.
void read_cons(std::string& text);
// Shows text (console: a message line; windowed: a "Stop/Warning Box"); a
// nonzero stop then ends the program with exit status 1 (throws program_stop
// {1}), 0 returns. The entries show their normal end with 0 and then return,
// so that a starter can tell a run that stopped from one that finished.
void stop_cond(std::string_view text, int stop);
// One message line by the rule of message_line, to the window or standard
// output when message_channel is 6, else to that channel.
void mess_cons(std::string_view text);
// A message line of text and a number (mode 1 integer, 2 real, 3 both).
void message_cons(std::string_view text, int ival, float rval, int mode);

// The program's end (the suite's one stop type), thrown by stop_cond with a
// nonzero flag and by the few routines that end the program without a box.
// The entry catches it, closes every unit and returns status as the exit
// status (1 for a stop, 0 only for a window closed before any job was chosen).
using fortio::program_stop;

// The message line rule of both variants: a blank text gives two blanks; a text
// whose first or second character is "=" is kept; any other gets " =>" in
// front. Trailing blanks are dropped.
std::string message_line(std::string_view text);
// The marker of message_cons: three blanks when the first or second character
// of text is "=", else " =>".
std::string_view message_marker(std::string_view text);

}  // namespace pravon_inout
