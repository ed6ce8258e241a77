// The windowed variant of pravon_inout's message, input and stop routines
// (library pravon_windowed, linked only into wpravon): what it adds to the
// interface of pravon_inout.h.
#pragma once

namespace pravon_inout {

// The scrolling text window that receives the message lines and the typed
// replies, created by the windowed entry; 0 = the kit's main window.
extern int message_window;

}  // namespace pravon_inout
