/*
 * Builds a file's new content under a temporary name beside the target and renames it onto the
 * target in commit. The safe_file constructor does all the checks and leaves either an open stream
 * or a recorded reason. After a failure the stream is marked bad, so callers can go on writing and
 * learn the outcome from finish. close_unit gives the same kind of message for files written
 * through fortio units, but without a temporary file.
 */
#include "pvu_safe_write.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "fortio.h"
#include "host.h"

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace pvu_safe_write {

namespace {

// A name in the target's folder that no file has yet: ".<name>.<random>.tmp".
fs::path temporary_name(const fs::path& target) {
  // The counter keeps tags of one run apart even if the random number repeats.
  static std::atomic<unsigned> counter{0};
  static std::mt19937 rng{std::random_device{}()};
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto tag = std::to_string(rng()) + "-" + std::to_string(counter++);
    fs::path candidate = folder / ("." + target.filename().string() + "." + tag + ".tmp");
    std::error_code ec;
    // symlink_status does not follow links, so a link pointing nowhere still counts as a taken
    // name.
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
  return {};
}

bool writable(const fs::path& p) {
#if defined(__unix__) || defined(__APPLE__)
  return ::access(p.c_str(), W_OK) == 0;
#else
  std::error_code ec;
  const auto perms = fs::status(p, ec).permissions();
  return !ec && (perms & fs::perms::owner_write) != fs::perms::none;
#endif
}

}  // namespace

safe_file::safe_file(fs::path target, mode m) : target_(std::move(target)) {
  std::error_code ec;
  if (target_.empty()) {
    fail("no file name");
    return;
  }
  // Write through a symbolic link to the file it names.
  if (fs::is_symlink(fs::symlink_status(target_, ec))) {
    // Without this the rename in commit would replace the link itself by a plain file.
    const fs::path resolved = fs::weakly_canonical(target_, ec);
    if (!ec) target_ = resolved;
  }
  const auto st = fs::status(target_, ec);
  const bool exists = fs::exists(st);
  if (exists && !fs::is_regular_file(st)) {
    fail("it is not a regular file");
    return;
  }
  // Checked here because on Unix a rename needs write access to the folder, not to the file, and
  // would replace a read-only file.
  if (exists && !writable(target_)) {
    fail("the file is read-only");
    return;
  }
  temp_ = temporary_name(target_);
  if (temp_.empty()) {
    fail("no temporary file name in its folder");
    return;
  }
  if (exists && m == mode::append) {
    if (!fs::copy_file(target_, temp_, fs::copy_options::overwrite_existing, ec)) {
      fail("the file could not be copied: " + ec.message());
      return;
    }
    stream_.open(temp_, std::ios::binary | std::ios::app);
  } else {
    stream_.open(temp_, std::ios::binary | std::ios::trunc);
  }
  if (!stream_) {
    // The reason is taken first, since removing the file can change errno.
    const std::string why = std::strerror(errno);
    fs::remove(temp_, ec);
    fail("the folder cannot be written (" + why + ")");
    return;
  }
  // A replaced file keeps its permissions.
  if (exists) fs::permissions(temp_, fs::status(target_, ec).permissions(), ec);
  open_ = true;
}

safe_file::~safe_file() {
  if (!done_) discard();
}

void safe_file::fail(std::string why) {
  // The first reason is kept, as later failures usually follow from it.
  if (error_.empty()) error_ = std::move(why);
  open_ = false;
  stream_.setstate(std::ios::badbit);
}

void safe_file::discard() {
  // Closed before the removal, because Windows does not delete a file that is open.
  if (stream_.is_open()) stream_.close();
  std::error_code ec;
  if (!temp_.empty()) fs::remove(temp_, ec);
  done_ = true;
  open_ = false;
}

bool safe_file::commit() {
  if (done_) return false;
  if (!open_) {
    discard();
    return false;
  }
  // Pushes out the buffered text so that a full disk shows before the rename, while the target is
  // still whole.
  stream_.flush();
  bool ok = static_cast<bool>(stream_);
  const std::string why = ok ? "" : std::strerror(errno);
  stream_.close();
  if (!ok || stream_.fail()) {
    const std::string reason = why.empty() || why == "Success" ? "a write failed" : why;
    discard();
    fail("a write failed (" + reason + ")");
    return false;
  }
  std::error_code ec;
  // Both names are in one folder, so this is a plain change of name and not a copy.
  fs::rename(temp_, target_, ec);
  if (ec) {
    discard();
    fail("it could not take its name: " + ec.message());
    return false;
  }
  done_ = true;
  open_ = false;
  return true;
}

std::string failure_text(const safe_file& f) {
  return "! Cannot write " + f.target().string() + " !\n" + f.error();
}

bool finish(safe_file& f) {
  if (f.commit()) return true;
  plotvue_host::current().message_box(failure_text(f), "File not written");
  return false;
}

bool write_whole_file(const fs::path& target, std::string_view text, mode m) {
  safe_file f(target, m);
  f.out().write(text.data(), static_cast<std::streamsize>(text.size()));
  return finish(f);
}

bool close_unit(int unit, std::string_view name) {
  const fortio::io_status st = fortio::close(unit);
  if (st) return true;
  plotvue_host::current().message_box("! Cannot write " + std::string(name) + " !\n" + st.message,
                                      "File not written");
  return false;
}

}  // namespace pvu_safe_write
