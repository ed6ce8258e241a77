// winteracter_frame.cpp - the shared frame of the windowed front ends.
#include "winteracter_frame.h"

#include <filesystem>

#include "fortio.h"

namespace winteracter_frame {

// Drives a dialog-based front end from start to finish: open_main puts up the window, message_loop
// hands messages to the caller's handlers, and close_main takes both down again. The kit has to be
// started before the window opens, and the dialog loaded before it is shown there. Around a run of
// a console program, a run_files object built beforehand records file identities, run_waiting
// blocks until the program ends, run_failure words the outcome, and written then tells which files
// are new or changed.
winteracter::field_resource* add_field(winteracter::dialog_resource& dialog, int id,
                                       winteracter::field_kind kind, std::string text) {
  winteracter::field_resource f;
  f.id = id;
  f.kind = kind;
  f.text = std::move(text);
  dialog.fields.push_back(f);
  return &dialog.fields.back();
}

void command_line_file(const std::vector<std::string>& args, std::string& root, std::string& code) {
  root.clear();
  code.clear();
  if (args.empty()) return;
  const std::string arg = fortio::trim(args.front().substr(0, 250));
  const std::string r = file_root_of(arg);
  // An unchanged name means that no extension was found, so both outputs stay blank. With "/" as
  // the separator, "data/run.dat" gives the root "data/run" and the code "run", while "run" gives
  // nothing.
  if (r == arg) return;
  root = fortio::trim(r.substr(0, 150));
  code = code_of(root);
}

void message_loop(int& type, winteracter::message_record& message, const loop_handlers& h) {
  winteracter::enable_message(winteracter::msg_field_changed, true);
  for (bool going = true; going;) {
    winteracter::get_message(type, message);
    switch (type) {
      case winteracter::msg_command: going = h.command(message.value1); break;
      case winteracter::msg_push_button: h.push_button(message.value1); break;
      case winteracter::msg_close_request: going = false; break;
      case winteracter::msg_field_changed: h.field_changed(); break;
      default: break;
    }
  }
}

void open_main(const frame_resources& r) {
  winteracter::start_kit();
  winteracter::main_window_options options;
  options.title = r.title;
  options.menu = r.menu;
  if (r.toolbar) options.toolbars.push_back(r.toolbar);
  options.width = r.width;
  options.height = r.height;
  winteracter::open_main_window(options);
  if (r.dialog) {
    winteracter::load_dialog(*r.dialog);
    winteracter::show_dialog_in_main(r.dialog->id);
  }
  if (!r.status_widths.empty()) winteracter::set_status_parts(r.status_widths);
}

void close_main() {
  winteracter::enable_message(winteracter::msg_field_changed, false);
  winteracter::close_main_window();
  winteracter::end_kit();
}

void show_file(std::string_view title, const std::string& file, int editor_option) {
  const int window = winteracter::open_child(title, 0, 0, 720, 540);
  winteracter::editor_show_file(window, file, editor_option);
  int type = 0;
  winteracter::message_record message;
  do {
    winteracter::get_message(type, message);
  } while (type != winteracter::msg_close_request);
  winteracter::close_child(window);
}

run_files::run_files(std::vector<std::string> files) : files_(std::move(files)) {
  // before_[i] belongs to files_[i]; written relies on both vectors keeping this order.
  for (const auto& f : files_) before_.push_back(identity_of(f));
}

bool run_files::written(const std::string& file) const {
  const file_identity now = identity_of(file);
  if (!now.exists) return false;
  for (std::size_t i = 0; i < files_.size(); ++i)
    if (files_[i] == file) return !(before_[i] == now);
  // A file that was not in the recorded list has no earlier state to compare with, so its mere
  // existence counts as written.
  return true;
}

std::string file_root_of(const std::string& name) {
  const std::string t = fortio::trim(name);
  const auto dot = t.rfind('.');
  const auto slash = t.rfind(winteracter::separator());
  // The last dot must come after the last separator: in "a.b/run" the dot at 1 precedes the "/" at
  // 3, so the whole name is returned.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return t;
  return t.substr(0, dot);
}

std::string code_of(const std::string& root) {
  const std::string t = fortio::trim(root);
  const auto slash = t.rfind(winteracter::separator());
  return slash == std::string::npos ? t : t.substr(slash + 1);
}

bool file_exists(const std::string& file) {
  // The error_code overload keeps a failing lookup from throwing; it then reads as false.
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

winteracter::start_result run_waiting(std::string_view program,
                                      const std::vector<std::string>& arguments) {
  winteracter::set_cursor(winteracter::cursor_wait);
  const winteracter::start_result r =
      winteracter::start_program(program, arguments, winteracter::start_wait_hidden);
  winteracter::set_cursor(winteracter::cursor_arrow);
  return r;
}

std::string run_failure(std::string_view program, const winteracter::start_result& r) {
  if (!r.started)
    return std::string(program) + " could not be started (it is looked for on PATH)";
  if (r.exit_status != 0)
    return std::string(program) + " failed: exit status " + std::to_string(r.exit_status);
  return {};
}

}  // namespace winteracter_frame
