// Text case, files, folders, paths and process start.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "kit_common.h"
#include "kit_files.h"
#include "realwin_internal.h"

namespace realwin {

using namespace detail;
namespace fs = std::filesystem;

namespace {

using kits_common::trim_right;

// Carries out the kit's file, folder, path and process calls on top of the standard library and
// the shared kit. Names of files, folders and programs lose their trailing blanks and are turned
// into native paths before use, and failures come back as return values. Changing folder, copying,
// deleting and starting programs also leave a line in the transcript. The three spawn calls meet
// in start_child, which notes the call, asks the backend for permission and starts the program;
// its callers then wait for the child or remember it.
bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Builds the line shown in notes and errors and kept with a remembered child; the start itself
// takes the argument vector. Words that are empty or hold a blank get quotes: program "tool" with
// the arguments "a b" and "" reads: tool "a b" "".
std::string command_text(std::string_view program, const std::vector<std::string>& args) {
  auto word = [](std::string_view w) {
    std::string s(w);
    return s.empty() || s.find(' ') != std::string::npos ? "\"" + s + "\"" : s;
  };
  std::string line = word(program);
  for (const std::string& a : args) line += " " + word(a);
  return line;
}

}  // namespace

void upper_case(std::string& text) {
  // Only the ASCII letters change; bytes of accented or multi-byte characters stay as they are,
  // and so does the length.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

void lower_case(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
}

std::string native_path(std::string_view path) { return kits_common::native_path(path); }

std::string join_path(std::string_view folder, std::string_view name) {
  return kits_common::join_path(folder, name);
}

void split_path(std::string_view path, std::string& name, std::string& folder) {
  kits_common::split_path(path, name, folder);
}

std::string with_trailing_separator(std::string_view folder) {
  return kits_common::with_trailing_separator(folder);
}

std::string get_current_directory() { return kits_common::current_folder(); }

bool set_current_directory(std::string_view folder) {
  const bool ok = kits_common::enter_folder(native_path(trim_right(folder)));
  note("set_current_directory " + quote(folder) + (ok ? "" : " -> failed"));
  return ok;
}

bool copy_file(std::string_view from, std::string_view to, bool replace) {
  std::error_code ec;
  const fs::path a(native_path(trim_right(from))), b(native_path(trim_right(to)));
  // With replace off, an existing target is left alone and copy_file returns false without setting
  // ec, so the call is noted and returned as failed.
  bool ok = fs::copy_file(a, b,
                          replace ? fs::copy_options::overwrite_existing
                                  : fs::copy_options::skip_existing,
                          ec) &&
            !ec;
  note("copy_file " + quote(a.string()) + " " + quote(b.string()) + (replace ? " replace" : "") +
       " -> " + (ok ? "ok" : "failed"));
  return ok;
}

int delete_file(std::string_view name) {
  const std::string n = native_path(trim_right(name));
  int count = 0;
  std::error_code ec;
  std::string file, folder;
  split_path(n, file, folder);
  // Wildcards count only in the last part of the path, since just that part is tested here and
  // matched in list_files.
  if (has_wildcard(file)) {
    std::vector<std::string> names;
    // The names are collected before the first removal, so the folder isn't changed while it is
    // being read. Both 0 (no match) and -1 (folder not readable) delete nothing.
    if (list_files(n, names) > 0)
      for (const std::string& f : names)
        if (fs::remove(fs::path(folder.empty() ? "." : folder) / f, ec)) ++count;
  } else if (!n.empty() && fs::is_regular_file(fs::path(n), ec)) {
    // The test for a regular file above keeps folders out; remove() would also delete an empty
    // folder.
    if (fs::remove(fs::path(n), ec)) ++count;
  }
  note("delete_file " + quote(n) + " -> " + std::to_string(count));
  return count;
}

bool get_file_time(std::string_view file, int time[8]) {
  return kits_common::file_time(native_path(trim_right(file)), time);
}

// Returns the number of regular files that match, or -1 when the folder can't be opened. The names
// come without their folder, and names is emptied even on failure.
int list_files(std::string_view pattern, std::vector<std::string>& names) {
  names.clear();
  std::string file, folder;
  split_path(native_path(trim_right(pattern)), file, folder);
  std::error_code ec;
  fs::directory_iterator it(fs::path(folder.empty() ? "." : folder), ec);
  if (ec) return -1;
  for (const fs::directory_entry& e : it) {
    if (!e.is_regular_file(ec)) continue;
    const std::string n = e.path().filename().string();
    if (matches_filter(n, file)) names.push_back(n);
  }
  // A directory is read in no particular order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return static_cast<int>(names.size());
}

std::vector<std::string> split_command_line(std::string_view command_line) {
  return kits_common::split_command_line(command_line);
}

namespace {

// What spawn and spawn_console share: the names cleaned, the call written down (call
// and its extra words), the start refused or made; started is false when nothing runs.
struct prepared_start {
  std::string program, folder, line;
  kits_common::start_outcome outcome;
};
// Passes wait on only for a start without a console. A console child has to be running before its
// window is opened, so spawn_console does the waiting itself afterwards.
prepared_start start_child(std::string_view call, std::string_view program,
                           const std::vector<std::string>& arguments, bool wait, std::string_view working_folder,
                           bool console, std::string_view extra = {}) {
  prepared_start p;
  p.program = native_path(trim_right(program));
  p.folder = native_path(trim_right(working_folder));
  p.line = command_text(p.program, arguments);
  note(std::string(call) + " " + quote(p.line) + (wait ? " wait" : "") +
       (p.folder.empty() ? "" : " folder=" + quote(p.folder)) + std::string(extra));
  // Comes after the note, so the transcript shows the call even when processes are off. This
  // return also skips kit_error: a refused start isn't reported as an error.
  if (!current().spawn_allowed()) {
    note("  -> not started (processes are off)");
    return p;
  }
  // the suite's program start: an argument vector, never the current folder's programs
  if (!p.program.empty())
    p.outcome = kits_common::start_program(p.program, arguments, wait && !console, p.folder, {},
                                           child_extras(console));
  // An empty program name skips the start above and ends here as well.
  if (!p.outcome.started) kit_error("Unable to spawn process: " + p.line);
  return p;
}

}  // namespace

spawn_result spawn(std::string_view program, const std::vector<std::string>& arguments, bool wait,
                   std::string_view working_folder) {
  spawn_result result;
  const prepared_start p = start_child("spawn", program, arguments, wait, working_folder, false);
  if (!p.outcome.started) return result;
  result.started = true;
  result.pid = p.outcome.pid;
  if (wait) {
    result.exit_status = p.outcome.exit_status;
    note("  -> ended " + std::to_string(result.exit_status));
  } else {
    // Nobody waits for this child now, so its pid and command line are handed over for later.
    remember_child(p.outcome.pid, p.line);
    note("  -> started");
  }
  return result;
}

spawn_result spawn_console(std::string_view program, const std::vector<std::string>& arguments,
                           bool wait, std::string_view working_folder, std::string_view title) {
  spawn_result result;
  std::string name, program_folder;
  split_path(native_path(trim_right(program)), name, program_folder);
  // A blank title is replaced by the program's file name: "/usr/bin/make" shows "make".
  const std::string shown = trim_right(title).empty() ? name : trim_right(title);
  const prepared_start p =
      start_child("spawn_console", program, arguments, wait, working_folder, true, " title=" + quote(shown));
  if (!p.outcome.started) return result;
  result.started = true;
  result.pid = p.outcome.pid;
  // The window is made only once the child runs, so a failed start leaves no empty console behind.
  result.window = create_window(shown, 0.15, 0.15, 0.6, 0.5, style_scroll_text);
  open_console(p.outcome.pid, result.window, p.outcome.input_fd, p.outcome.output_fd);
  note("  -> console " + std::to_string(result.window));
  if (wait) {
    result.exit_status = wait_console_child(p.outcome.pid);
    note("  -> ended " + std::to_string(result.exit_status));
  } else {
    remember_child(p.outcome.pid, p.line);
  }
  return result;
}

spawn_result spawn_command(std::string_view command_line, bool wait, std::string_view working_folder) {
  std::vector<std::string> words = split_command_line(command_line);
  if (words.empty()) {
    kit_error("Unable to spawn process: " + std::string(command_line));
    return {};
  }
  // Has to be a copy: erase() moves the later words forward over the first one.
  const std::string program = words.front();
  words.erase(words.begin());
  return spawn(program, words, wait, working_folder);
}

}  // namespace realwin
