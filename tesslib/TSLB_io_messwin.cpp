// io_messages, Winteracter variant: modal message boxes of the Winteracter kit,
// an optional copy of each message on a unit through the Fortran-style I/O
// layer, and an append-only "Info Window".  Built as the static library
// tesslib_io_messwin, which links the kit (see the header).
#include <cmath>
#include <string>

#include "TSLB_io_mess.h"
#include "fortio.h"
#include "winteracter.h"

namespace io_messages {

bool info_window_open = false;
int info_window = 0;

namespace {

// Each copy line is one blank followed by the item.
void copy_lines(std::optional<int> unit, std::initializer_list<std::string_view> items) {
  if (!unit) return;
  for (std::string_view item : items) {
    std::string line = " ";
    line += item;
    fortio::write_record(*unit, line);
  }
}

std::string joined(std::string_view head, std::string_view text) {
  std::string s(head);
  s += text;
  return s;
}

}  // namespace

void error_message(std::string_view text, std::optional<int> unit) {
  winteracter::message_box(text, "Error Message", winteracter::box_buttons::ok,
                           winteracter::box_icon::exclamation);
  copy_lines(unit, {"****", joined("**** ERROR: ", text), "****", " "});
}

void warning_message(std::string_view text, std::optional<int> unit) {
  winteracter::message_box(text, "Warning Message", winteracter::box_buttons::ok,
                           winteracter::box_icon::exclamation);
  copy_lines(unit, {"****", joined("**** WARNING: ", text), "****"});
}

void info_message(std::string_view text, std::optional<int> unit,
                  std::optional<int> no_box) {
  if (!no_box)
    winteracter::message_box(text, "Information Message", winteracter::box_buttons::ok,
                             winteracter::box_icon::information);
  copy_lines(unit, {" ", joined(" ", text), " "});
}

void question_message(std::string_view text) {
  winteracter::message_box(text, "Question", winteracter::box_buttons::yes_no,
                           winteracter::box_icon::question);
}

void write_scroll_text(std::string_view text) {
  if (!info_window_open || !winteracter::child_open(info_window)) {
    int width = 0, height = 0;
    winteracter::get_desktop_size(width, height);
    const int half = static_cast<int>(std::lround(width / 2.0));
    info_window = winteracter::open_child("Info Window", 0, 0, half, height / 2);
    winteracter::editor_open_empty(info_window);
    info_window_open = true;
  }
  std::string line = fortio::trim(text);
  line += "\r\n";
  winteracter::editor_insert(info_window, winteracter::editor_length(info_window), line);
  winteracter::focus_main_window();
}

void close_scroll_window() {
  if (info_window_open && winteracter::child_open(info_window)) winteracter::close_child(info_window);
  info_window_open = false;
  info_window = 0;
}

}  // namespace io_messages
