// The console build's host: the message, input and stop routines of
// pravon_inout and the two cycle hooks. Lines go to standard output (unit 6)
// or to the unit in message_channel (the console log, 33), replies come from
// standard input, and the stop-request file is never read. Library
// pravon_console.
#include "pravon_inout_cons.h"

#include <string>

#include "fortio.h"

namespace pravon_inout {

namespace {

class console_host final : public host {
 public:
  void read_cons(std::string& text) override;
  void stop_cond(std::string_view text, int stop) override;
  void mess_cons(std::string_view text) override;
  void message_cons(std::string_view text, int ival, float rval, int mode) override;
  void plot_patterns(int cycle) override;
  void pravon_stop(int& cycle) override;
};

}  // namespace

void console_host::read_cons(std::string& text) {
  std::string line;
  if (!fortio::read_record(fortio::unit_stdin, line).ok()) line.clear();
  if (text.empty())
    text = line;
  else
    fortio::assign_fixed(text, line);
}

// The lines are written field by field through the unit's formatted output,
// which builds no text of its own per line: a least-squares cycle prints its
// progress without heap allocations.
void console_host::mess_cons(std::string_view text) {
  const std::string_view t = fortio::trim_view(text);
  if (t.empty())
    fortio::write_record(message_channel, "  ");
  else if (message_marker(t) == " =>")
    fortio::write(message_channel, "(2a)", " =>", t);
  else
    fortio::write_record(message_channel, t);  // a line with its own marker
}

void console_host::message_cons(std::string_view text, int ival, float rval, int mode) {
  const std::string_view marker = message_marker(text), t = fortio::trim_view(text);
  switch (mode) {
    case 1: fortio::write(message_channel, "(2a,i8)", marker, t, ival); break;
    case 2: fortio::write(message_channel, "(2a,f16.4)", marker, t, rval); break;
    case 3: fortio::write(message_channel, "(2a,i8,a,f16.4)", marker, t, ival, "and ", rval); break;
    default: fortio::write(message_channel, "(2a)", marker, t); break;
  }
}

void console_host::stop_cond(std::string_view text, int stop) {
  mess_cons(text);
  if (stop != 0) throw program_stop{1};
}

void console_host::plot_patterns(int cycle) {
  mess_cons(" => Sorry! Plot_Pattern not available, cycle: " + fortio::edit("I3", cycle));
}

void console_host::pravon_stop(int&) {}

host& the_console_host() {
  static console_host h;
  return h;
}

}  // namespace pravon_inout
