// The console build's host of the engine (see pravon_inout.h): messages on
// standard output or the unit in message_channel, replies from standard input,
// stops as a message line, no live plot and no stop-request poll.
#pragma once

#include <string>
#include <string_view>

#include "pravon_inout.h"

namespace pravon_inout {

class console_host final : public host {
 public:
  void read_cons(std::string& text) override;
  void stop_cond(std::string_view text, int stop) override;
  void mess_cons(std::string_view text) override;
  void message_cons(std::string_view text, int ival, float rval, int mode) override;
  void plot_patterns(int cycle) override;
  void pravon_stop(int& cycle) override;
};

// The one console host of the program.
console_host& the_console_host();

}  // namespace pravon_inout
