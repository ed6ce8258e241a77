// Numbered units: 5 is standard input, 6 standard output and 0 standard error;
// any other unit names a text file opened with fortio::open. Records are lines:
// reading strips the line end (LF, with a CR before it tolerated), writing adds
// one LF. A record may be written in parts (advance='no'): the next write to
// the unit continues it, even when another unit is read in between (a prompt
// on 6 answered on 5 stays one record of unit 6; on a terminal the reply's
// Enter shows the line break). Such a partial record is flushed at once.
// Closing a unit, or reading, rewinding or backspacing it, ends its record.
//
// Any unit may be bound to a std::istream/std::ostream (redirect_unit, or the
// scoped capture_output / feed_input objects) so that tests can capture what a
// printing routine writes and answer its prompts.
#pragma once

#include <cstdio>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "fortio_status.h"

namespace fortio {

inline constexpr int unit_stdin = 5;
inline constexpr int unit_stdout = 6;
inline constexpr int unit_stderr = 0;

enum class file_status { unknown, old, new_file, replace, scratch };
enum class file_position { asis, rewind, append };
enum class file_action { readwrite, read, write };
enum class close_status { keep, del };

struct open_options {
  file_status status = file_status::unknown;
  file_position position = file_position::asis;
  file_action action = file_action::readwrite;
};

// OPEN: connects the unit to the named file (the name is ignored for scratch).
// A unit already open is closed first; a file already open on another unit is
// refused. status old: the file must exist; new: it must not; replace: created
// empty; unknown: opened when it exists, created otherwise; scratch: a
// temporary file deleted at close.
io_status open(int unit, std::string_view file, const open_options& opt = {});
inline io_status open(int unit, std::string_view file, file_status st,
                      file_position pos = file_position::asis,
                      file_action act = file_action::readwrite) {
  return open(unit, file, open_options{st, pos, act});
}
// CLOSE: ends a pending partial record, then disconnects. Closing 0, 5 or 6
// returns them to the standard streams. Closing a unit that is not open is no
// error.
io_status close(int unit, close_status st = close_status::keep);

// INQUIRE.
bool is_open(int unit);
// The unit a file is connected to, or -1 when the file is not open.
int unit_of_file(std::string_view file);
bool file_exists(std::string_view file);
// The file name a unit is connected to ("" for standard streams, bound
// streams and units that are not open).
std::string unit_file_name(int unit);
// First unit of lo..hi that is not connected, -1 when every one is.
int find_free_unit(int lo = 1, int hi = 499);

// Positioning.
io_status rewind(int unit);
io_status backspace(int unit);
io_status flush(int unit);  // a unit open for reading only is left as it is
// Flushes the unit's file through to the disk (fsync), so that a file renamed
// afterwards holds every record written.
io_status sync(int unit);
// Asks the system to start writing to the disk what the unit's file has
// received so far, without waiting for it: a large file then reaches the
// disk while it is still being written, and a sync at its end waits for the
// last part only. A hint: it fails silently, changes nothing of what the
// file holds or of the unit's state, and does nothing for other units or
// where the system offers no such request.
void start_writeback(int unit);

// A unit's file written at given places, from several threads at once.
// begin_placed ends a pending record, flushes the unit's buffer and gives
// the file's descriptor and the place of the unit's next record: bytes
// written at start + at by write_placed (from any thread) then land in the
// file as if the unit had written them there. Where the unit is no regular
// file open for writing at a place of its own (a stream, a device, a pipe, a
// file open for appending only) it gives no descriptor (fd < 0): write
// through the unit then. Until end_placed the unit itself is not used; it
// then stands after the length bytes from start (the file cut there if it
// went further) and takes a failed placed write (err its errno, 0 none) as a
// failed write of its file: write_failure and the close report it.
struct placed_file {
  int fd = -1;
  long long start = 0;
};
placed_file begin_placed(int unit);
// False (errno set) when the text could not be written whole.
bool write_placed(const placed_file& f, long long at, std::string_view text);
// start_writeback for the bytes [from, to) of the placed output.
void start_writeback_placed(const placed_file& f, long long from, long long to);
io_status end_placed(int unit, const placed_file& f, long long length, int err);

// Failed output. Every failed write, flush, sync or close of a file unit is
// remembered: the file's name and what failed of the first one since
// clear_write_failure (or since the start) are given by write_failure, which
// returns false when none failed. A close after any failed write of its
// file reports the failure as well, so that a file cut short (a full disk)
// is never taken as written.
bool write_failure(std::string& file, std::string& message);
void clear_write_failure();

// One record. read_record returns iostat_end at end of file and leaves line
// empty. write_record ends the record (continuing a partial one);
// write_partial writes without ending the line.
io_status read_record(int unit, std::string& line);
io_status write_record(int unit, std::string_view text);
io_status write_partial(int unit, std::string_view text);
// write_record of a text that ends with its line end ('\n' its last
// character), handed to the file in one piece.
io_status write_line(int unit, std::string_view text_and_line_end);
// Ends a pending partial record, if any.
io_status end_record(int unit);
// True while the unit holds a record written in part.
bool record_pending(int unit);

// Binding units to streams. The previous connection is kept and comes back
// with restore_unit (bindings nest). The stream must outlive the binding.
void redirect_unit(int unit, std::ostream& os);
void redirect_unit(int unit, std::istream& is);
void restore_unit(int unit);

// Scoped capture of what is written to a unit (6 by default).
class capture_output {
 public:
  explicit capture_output(int unit = unit_stdout);
  ~capture_output();
  capture_output(const capture_output&) = delete;
  capture_output& operator=(const capture_output&) = delete;
  // Everything written so far, line ends included.
  std::string text() const;
  // The complete records written so far, without line ends (a pending partial
  // record is included as the last element).
  std::vector<std::string> lines() const;
  void clear();

 private:
  int unit_;
  struct impl;
  impl* p_;
};

// Scoped input for a unit (5 by default): its records come from the text.
class feed_input {
 public:
  explicit feed_input(std::string text, int unit = unit_stdin);
  ~feed_input();
  feed_input(const feed_input&) = delete;
  feed_input& operator=(const feed_input&) = delete;

 private:
  int unit_;
  struct impl;
  impl* p_;
};

}  // namespace fortio
