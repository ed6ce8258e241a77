// The windowed build's host, on the RealWin kit: message lines go to the
// scrolling text window of the program (or to the unit in message_channel),
// replies are typed in that window, stops show a "Stop/Warning Box", the live
// plot is drawn after a cycle and the stop-request file is polled. Library
// pravon_windowed.
#include <string>

#include "fortio.h"
#include "pravon_inout_win.h"

#include "pravon_hooks.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "pn_wplot_params.h"
#include "realwin.h"

namespace pravon_inout {

int message_window = 0;

namespace {

// The kit's error style of a message box.
constexpr int error_box_style = 16;

int window() { return message_window != 0 ? message_window : realwin::main_window(); }

void put_line(const std::string& line) {
  if (message_channel == 6)
    realwin::write_scroll_line(window(), line);
  else
    fortio::write_record(message_channel, line);
}

class windowed_host final : public host {
 public:
  void read_cons(std::string& text) override;
  void stop_cond(std::string_view text, int stop) override;
  void mess_cons(std::string_view text) override;
  void message_cons(std::string_view text, int ival, float rval, int mode) override;
  void plot_patterns(int cycle) override;
  void pravon_stop(int& cycle) override;
};

}  // namespace

void windowed_host::read_cons(std::string& text) {
  std::string line;
  realwin::read_scroll_line(window(), line, 512);
  if (text.empty())
    text = line;
  else
    fortio::assign_fixed(text, line);
}

void windowed_host::stop_cond(std::string_view text, int stop) {
  realwin::message_box(text, "Stop/Warning Box", error_box_style);
  if (stop != 0) throw program_stop{1};
}

void windowed_host::mess_cons(std::string_view text) { put_line(message_line(text)); }

void windowed_host::message_cons(std::string_view text, int ival, float rval, int mode) {
  std::string line(message_marker(text));
  switch (mode) {
    case 1:
      line += fortio::trim_view(text);
      line += fortio::edit("I8", ival);
      break;
    case 2:
      line += text;
      line += fortio::edit("G12.4", rval);
      break;
    case 3:
      line += text;
      line += fortio::edit("I8", ival);
      line += "and ";
      line += fortio::edit("G12.4", rval);
      break;
    default:
      line += text;
      break;
  }
  if (line.size() > 132) line.resize(132);
  put_line(fortio::trim(line));
}

void windowed_host::plot_patterns(int cycle) { pn_wplot_params::plot_patterns(cycle); }

void windowed_host::pravon_stop(int& cycle) {
  switch (pravon_stop_file::read()) {
    case pravon_stop_file::request::stop:
      stop_cond("PRAVON INTERRUPTED", 1);
      break;
    case pravon_stop_file::request::finish:
      cycle = pravon_params::refinement_state.NCY + 1;
      break;
    case pravon_stop_file::request::none:
      break;
  }
}

host& the_windowed_host() {
  static windowed_host h;
  return h;
}

}  // namespace pravon_inout
