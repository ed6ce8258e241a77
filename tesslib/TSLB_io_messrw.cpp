// io_messages, RealWin variant: errors and information go to message boxes of
// the RealWin kit, scroll texts to the library's own scroll-text window, and
// the listing unit a caller names gets the same message as lines through the
// Fortran-style I/O layer. Built as the static library tesslib_io_messrw,
// which links the kit (see the header).
#include <string>

#include "TSLB_io_mess.h"
#include "fortio.h"
#include "realwin.h"

namespace io_messages {

int scroll_win = 0;
bool scroll_win_open = false;

void error_message(std::string_view text, std::optional<int> unit) {
  std::string box = "Error: ";
  box += fortio::trim_view(text);
  realwin::message_box(box, "Stop/Warning Box");
  if (unit) {
    fortio::write_record(*unit, " ***");
    std::string line = " *** ERROR: ";
    line += text;
    fortio::write_record(*unit, line);
    fortio::write_record(*unit, " ***");
    fortio::write_record(*unit, "  ");
  }
}

void info_message(std::string_view text, std::optional<int> unit,
                  std::optional<int> scroll_window) {
  const std::string_view t = fortio::trim_view(text);
  if (scroll_window) {
    realwin::write_scroll_line(*scroll_window, t);
  } else {
    realwin::message_box(t, "Info Message");
  }
  if (unit) {
    fortio::write_record(*unit, "  ");
    std::string line = "  ";
    line += t;
    fortio::write_record(*unit, line);
    fortio::write_record(*unit, "  ");
  }
}

void write_scroll_text(std::string_view text) {
  if (!scroll_win_open) {
    const int font = realwin::select_font("courier", 8);
    scroll_win = realwin::create_window("Scroll Text Window", 0.15, 0.07, 0.70, 0.42,
                                        realwin::style_scroll_text, font);
    scroll_win_open = true;
  }
  realwin::write_scroll_line(scroll_win, fortio::trim_view(text));
}

}  // namespace io_messages
