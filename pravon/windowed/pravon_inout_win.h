// The windowed build's host of the engine (see pravon_inout.h), on the RealWin
// kit (library pravon_windowed, linked only into wpravon and its tests), and
// what it adds to the interface of pravon_inout.h.
#pragma once

#include <string>
#include <string_view>

#include "pravon_inout.h"

namespace pravon_inout {

class windowed_host final : public host {
 public:
  void read_cons(std::string& text) override;
  void stop_cond(std::string_view text, int stop) override;
  void mess_cons(std::string_view text) override;
  void message_cons(std::string_view text, int ival, float rval, int mode) override;
  void plot_patterns(int cycle) override;
  void pravon_stop(int& cycle) override;
};

// The one windowed host of the program.
windowed_host& the_windowed_host();

// The scrolling text window that receives the message lines and the typed
// replies, created by the windowed entry; 0 = the kit's main window.
extern int message_window;

}  // namespace pravon_inout
