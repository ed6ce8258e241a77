// io_messages, console variant: every message goes to a numbered unit through
// the Fortran-style I/O layer, standard output (6) unless the caller names
// another unit. Built as the static library tesslib_io_mess (see the header).
#include "TSLB_io_mess.h"

#include <string>

#include "fortio.h"

namespace io_messages {

int error_unit = fortio::unit_stdout;
int info_unit = fortio::unit_stdout;

void error_message(std::string_view text, std::optional<int> unit) {
  error_unit = unit.value_or(fortio::unit_stdout);
  fortio::write_record(error_unit, " ****");
  std::string line = " **** ERROR: ";
  line += text;
  fortio::write_record(error_unit, line);
  fortio::write_record(error_unit, " ****");
  fortio::write_record(error_unit, "  ");
}

void info_message(std::string_view text, std::optional<int> unit,
                  std::optional<int> scroll_window) {
  info_unit = scroll_window ? fortio::unit_stdout : unit.value_or(fortio::unit_stdout);
  std::string line = "  ";
  line += text;
  fortio::write_record(info_unit, line);
}

void write_scroll_text(std::string_view text) {
  fortio::write_record(fortio::unit_stdout, fortio::trim_view(text));
}

void print_mess(std::string_view text) {
  const std::string_view t = fortio::trim_view(text);
  if (t.empty()) {
    fortio::write_record(fortio::unit_stdout, "  ");
  } else if (t[0] == '=' || (t.size() > 1 && t[1] == '=')) {
    fortio::write_record(fortio::unit_stdout, t);
  } else {
    std::string line = " =>";
    line += t;
    fortio::write_record(fortio::unit_stdout, line);
  }
}

void wait(std::optional<std::string_view> text) {
  fortio::write_record(fortio::unit_stdout, " ");
  if (text) fortio::write_partial(fortio::unit_stdout, *text);
  std::string reply;
  fortio::read_record(fortio::unit_stdin, reply);
}

}  // namespace io_messages
