// The windowed build's host of the engine (see pravon_inout.h), on the RealWin
// kit (library pravon_windowed, linked only into wpravon and its tests), and
// what it adds to the interface of pravon_inout.h.
#pragma once

#include "pravon_inout.h"

namespace pravon_inout {

// The one windowed host of the program.
host& the_windowed_host();

// The scrolling text window that receives the message lines and the typed
// replies, created by the windowed entry; 0 = the kit's main window.
extern int message_window;

}  // namespace pravon_inout
