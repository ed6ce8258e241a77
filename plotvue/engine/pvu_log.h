// The log of a run: the log window "Log file:" and the file named by pv.log_file_name.
// Callers test pv.log_file first; write_log_file itself always writes.
#pragma once

#include <string_view>

// Appends one log line to the file and to the window (created when it is not open), then
// brings the window to the front.  A blank text gives a one-blank line; a text beginning
// with ">" (a command echo) is preceded by a one-blank line; in the file every line is
// indented by one blank.  Trailing blanks are dropped.
void write_log_file(std::string_view text);

// Starts a new log: deletes an existing file named by pv.log_file_name (start-up only).
void start_new_log_file();
