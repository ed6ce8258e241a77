// Paths, file names and file states for the GUI kits.
#include "kit_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace kits_common {

namespace fs = std::filesystem;

// Turns Fortran-style names into paths for the system, changes the current folder, matches name
// patterns and reads file states and times. trim_right and native_path are the base on which the
// functions that join paths and complete folders rest. Failures of the system calls come back as
// empty or false results instead of filesystem exceptions, except that enter_folder_of reports
// nothing. The current folder belongs to the whole process, so a change affects relative paths
// everywhere.
std::string trim_right(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  return std::string(text.substr(0, n));
}

std::string native_path(std::string_view path) {
  std::string p(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

std::string join_path(std::string_view folder, std::string_view name) {
  const std::string f = trim_right(folder);
  const std::string n = native_path(trim_right(name));
  if (f.empty()) return n;
  // An absolute name wins over the folder: "/a" with "/b/c" gives "/b/c".
  return (fs::path(native_path(f)) / fs::path(n)).string();
}

void split_path(std::string_view path, std::string& name, std::string& folder) {
  // Either separator counts, and the folder keeps its own: "data\run\a.tsf" splits into
  // "data\run\" and "a.tsf".
  const size_t cut = path.find_last_of("/\\");
  if (cut == std::string_view::npos) {
    folder.clear();
    name = trim_right(path);
  } else {
    folder = std::string(path.substr(0, cut + 1));
    name = trim_right(path.substr(cut + 1));
  }
}

std::string with_trailing_separator(std::string_view folder) {
  std::string f = native_path(trim_right(folder));
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

std::string current_folder() {
  std::error_code ec;
  const fs::path p = fs::current_path(ec);
  return ec ? std::string() : p.string();
}

bool enter_folder(std::string_view folder) {
  std::error_code ec;
  fs::current_path(fs::path(std::string(folder)), ec);
  return !ec;
}

void enter_folder_of(std::string_view file) {
  std::error_code ec;
  // Making the path absolute first gives a bare file name a parent too, namely the current folder.
  const fs::path parent = fs::absolute(fs::path(std::string(file)), ec).parent_path();
  if (!ec && !parent.empty()) fs::current_path(parent, ec);
}

// Walks both texts once and, on a mismatch, goes back to the latest star and lets it take one
// character more. For "*.tsf" and "a.b.tsf" the star first takes "a", fails at "b" after the first
// dot, and ends up holding "a.b". Case is folded for ASCII letters alone.
bool wildcard_match(std::string_view pattern, std::string_view name) {
  auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || low(pattern[p]) == low(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, so the match holds if nothing but stars was left in the pattern.
  return p == pattern.size();
}

// stat follows symbolic links, so a link and its target have one identity. Two missing files are
// equal under ==, yet same_file is false for them.
file_identity identity_of(std::string_view path) {
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0) return {};
  file_identity id;
  id.exists = true;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.inode = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::uint64_t>(st.st_size);
  // The seconds are widened to 64 bits before the multiplication, as nanoseconds since 1970 do not
  // fit into 32.
  id.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

bool file_time(std::string_view path, int time[8]) {
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0) return false;
  std::tm tm{};
  const std::time_t t = st.st_mtim.tv_sec;
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0.
  time[0] = tm.tm_year + 1900;
  time[1] = tm.tm_mon + 1;
  time[2] = tm.tm_mday;
  // tm_gmtoff is in seconds, positive east of UTC: 3600 becomes 60.
  time[3] = static_cast<int>(tm.tm_gmtoff / 60);
  time[4] = tm.tm_hour;
  time[5] = tm.tm_min;
  time[6] = tm.tm_sec;
  // Cut, not rounded, so the result stays within 0 to 999.
  time[7] = static_cast<int>(st.st_mtim.tv_nsec / 1000000);
  return true;
}

std::tm local_now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// Fields not given stay zero, and the weekday and day of the year are not worked out. March 2024
// is stored as year 124, month 2.
std::tm clock_reading(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  return tm;
}

}  // namespace kits_common
