// winteracter_frame.h - the frame the windowed front ends of console programs share
// (gkovrep, GValenzo): one main window whose client area is a dialog, a menu bar and a
// toolbar, status-bar parts, viewer and help windows with a local loop that drops every
// message but a close request, and the start of the console program with the files it
// wrote told by their identity.  Each program brings its own resources and texts.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit_files.h"
#include "winteracter.h"

namespace winteracter_frame {

struct frame_resources {
  std::string title{};
  const winteracter::menu_resource* menu = nullptr;
  const winteracter::toolbar_resource* toolbar = nullptr;
  const winteracter::dialog_resource* dialog = nullptr;  // the client area
  std::vector<int> status_widths{};
  int width = 800, height = 600;
};

// Appends a field to a dialog resource and returns it (valid until the next one is added).
winteracter::field_resource* add_field(winteracter::dialog_resource& dialog, int id,
                                       winteracter::field_kind kind, std::string text);

// The file named on the command line (at most 250 characters of the first argument):
// its root, cut to 150 characters, and its code.  Both are blank without an argument or
// when the name has no extension (a "." of a folder is not one).
void command_line_file(const std::vector<std::string>& args, std::string& root, std::string& code);

// The main loop: field-changed messages are enabled, then every message goes to its
// handler until a command handler says stop (false) or the main window is asked to close.
struct loop_handlers {
  std::function<bool(int)> command;         // menu or toolbar command: its id
  std::function<void(int)> push_button;     // dialog push button: its id
  std::function<void()> field_changed;      // the message is in the record given
};
void message_loop(int& type, winteracter::message_record& message, const loop_handlers& handlers);

// Starts the kit and opens the main window with the dialog as its client area.
void open_main(const frame_resources& resources);
// Disables the field-changed messages, closes the main window and ends the kit.
void close_main();

// Shows a file in a child window with the kit's text editor and returns when a close
// request arrives; every other message meanwhile is read and dropped.
void show_file(std::string_view title, const std::string& file, int editor_option);

// What tells one state of a file from another (device, inode, size, modification time).
using kits_common::file_identity;
using kits_common::identity_of;

// The identities of some files at the start of a run; written() says whether a file is
// this run's: new, or changed since.
class run_files {
 public:
  explicit run_files(std::vector<std::string> files);
  bool written(const std::string& file) const;

 private:
  std::vector<std::string> files_;
  std::vector<file_identity> before_;
};

// The file root of a chosen or given file name: the trimmed name before the last "." of
// its file name (a "." of a folder does not count), or the whole trimmed name.
std::string file_root_of(const std::string& name);
// The code of files of a file root: the text after its last folder separator.
std::string code_of(const std::string& root);
// True when file names an existing regular file.
bool file_exists(const std::string& file);

// Starts program with its argument vector under the wait cursor and waits for its end.
winteracter::start_result run_waiting(std::string_view program,
                                      const std::vector<std::string>& arguments);
// Blank when the run went well; else the message naming the program and its status.
std::string run_failure(std::string_view program, const winteracter::start_result& result);

}  // namespace winteracter_frame
