// kit_files.h - the paths, file names and file states the GUI kits share: program texts
// carry Fortran-style names (trailing blanks, "\" as a separator), the kits hand portable
// paths to the system.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace kits_common {

// The text without its trailing blanks and NUL characters (a Fortran character variable
// as the text it holds).
std::string trim_right(std::string_view text);
// The path with "\" separators as "/".
std::string native_path(std::string_view path);
// The name in the folder (both trimmed, separators made native); the name alone when the
// folder is blank.
std::string join_path(std::string_view folder, std::string_view name);
// The file name after the last separator ("/" or "\", trimmed) and the folder before it
// with its separator; a path without one is all name.
void split_path(std::string_view path, std::string& name, std::string& folder);
// The folder (trimmed, made native) ending in one "/"; blank stays blank.
std::string with_trailing_separator(std::string_view folder);

// The current folder (blank when it cannot be read); makes a folder current (false when
// it cannot); makes the folder of a chosen file current (a file selector's choice).
std::string current_folder();
bool enter_folder(std::string_view folder);
void enter_folder_of(std::string_view file);

// True when the name matches the pattern: "*" any run of characters, "?" one character,
// letters without regard to case.
bool wildcard_match(std::string_view pattern, std::string_view name);

// What tells one state of a file from another: the file itself (device and inode, so that
// two names of one file are one file) and its size and modification time in nanoseconds
// (a file rewritten in place at the same size differs by its time).
struct file_identity {
  bool exists = false;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t mtime_ns = 0;
  bool operator==(const file_identity&) const = default;
  // The same file (whatever its state), when both exist.
  bool same_file(const file_identity& other) const {
    return exists && other.exists && device == other.device && inode == other.inode;
  }
};
file_identity identity_of(std::string_view path);

// The modification time of a file in local time: year, month, day, the zone's offset from
// UTC in minutes, hour, minute, second and millisecond.  False (time untouched) when the
// file cannot be read.
bool file_time(std::string_view path, int time[8]);

// The wall clock as local time, and a set clock's reading as a time (the headless
// backends' clocks, which keep transcripts byte-stable).
std::tm local_now();
std::tm clock_reading(int year, int month, int day, int hour, int minute);

}  // namespace kits_common
