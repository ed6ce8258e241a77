// pvu_safe_write - every file the plotting program writes goes through one safe_file: the
// text goes to a temporary file in the target's folder, every write is checked, and the
// temporary file takes the target's name only when it is complete.  A write that fails
// leaves the target as it was (no half file under the user's name) and says why.
//
//   pvu_safe_write::safe_file f(name);            // or (name, mode::append)
//   f.out() << ...;                               // one buffered stream
//   if (!pvu_safe_write::finish(f)) return;       // message box on failure
//
// In append mode the temporary file starts as a copy of the existing target, so appending
// is as safe as replacing.  A target that is a symbolic link is written where it points.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace pvu_safe_write {

enum class mode { replace, append };

class safe_file {
 public:
  explicit safe_file(std::filesystem::path target, mode m = mode::replace);
  ~safe_file();  // a file never committed is discarded
  safe_file(const safe_file&) = delete;
  safe_file& operator=(const safe_file&) = delete;

  // False when the temporary file could not be made (error() tells why); writes to out()
  // are then lost and commit() fails.
  bool is_open() const { return open_; }
  // The stream to write (binary: '\n' ends a line; texts are written byte for byte).
  std::ostream& out() { return stream_; }
  // Flushes, checks every write, closes and renames onto the target.  False on any
  // failure (the temporary file is removed, the target untouched).  Once only.
  bool commit();
  // Drops what was written (the target untouched).
  void discard();

  const std::filesystem::path& target() const { return target_; }
  const std::string& error() const { return error_; }

 private:
  void fail(std::string why);
  std::filesystem::path target_, temp_;
  std::ofstream stream_;
  std::string error_;
  bool open_ = false, done_ = false;
};

// The text shown when a write fails: "! Cannot write <target> !" and the reason.
std::string failure_text(const safe_file& f);

// commit(); on failure a message box (failure_text, titled "File not written") through
// the engine's host.  Returns commit()'s answer.
bool finish(safe_file& f);

// A whole text written safely in one call (replace or append); message on failure.
bool write_whole_file(const std::filesystem::path& target, std::string_view text,
                      mode m = mode::replace);

// The listings written record by record through the formatting layer's units are closed
// here: a write that failed on the unit (a full disk shows at the latest when its buffer
// is flushed) gives the same message box, naming the file.  Returns true when the file
// closed whole.
bool close_unit(int unit, std::string_view name);

}  // namespace pvu_safe_write
