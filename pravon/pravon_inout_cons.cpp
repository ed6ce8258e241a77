// Console variant of the message, input and stop routines of pravon_inout and
// of the two cycle hooks: lines go to standard output (unit 6) or to the unit
// in message_channel (the console log, 33), replies come from standard input,
// and the stop-request file is never read. Library pravon_console.
#include <string>

#include "fortio.h"
#include "pravon_hooks.h"
#include "pravon_inout.h"

namespace pravon_inout {

void read_cons(std::string& text) {
  std::string line;
  if (!fortio::read_record(fortio::unit_stdin, line).ok()) line.clear();
  if (text.empty())
    text = line;
  else
    fortio::assign_fixed(text, line);
}

void mess_cons(std::string_view text) {
  fortio::write_record(message_channel, message_line(text));
}

void message_cons(std::string_view text, int ival, float rval, int mode) {
  std::string line(message_marker(text));
  line += fortio::trim_view(text);
  switch (mode) {
    case 1:
      line += fortio::edit("I8", ival);
      break;
    case 2:
      line += fortio::edit("F16.4", rval);
      break;
    case 3:
      line += fortio::edit("I8", ival);
      line += "and ";
      line += fortio::edit("F16.4", rval);
      break;
    default:
      break;
  }
  fortio::write_record(message_channel, line);
}

void stop_cond(std::string_view text, int stop) {
  mess_cons(text);
  if (stop != 0) throw program_stop{1};
}

}  // namespace pravon_inout

void plot_patterns(int cycle) {
  pravon_inout::mess_cons(" => Sorry! Plot_Pattern not available, cycle: " +
                          fortio::edit("I3", cycle));
}

void pravon_stop(int&) {}
