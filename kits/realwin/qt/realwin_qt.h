// realwin_qt.h - what the Qt 6 backend offers beyond realwin.h, for tests and tools.
// Program code does not include it.
#pragma once

#include <string_view>

namespace realwin::qt {

// Renders what a window shows now (or a bitmap's drawing) with the Qt renderer and writes
// it as a PNG file, width x height pixels (0: the window's or bitmap's own size).  Works
// with either backend and without a display: when no Qt application exists one is made,
// on the offscreen platform when no display is available.  False when the handle names
// neither a window nor a bitmap or the file cannot be written.
bool save_png(int window_or_bitmap, std::string_view file, int width = 0, int height = 0);

}  // namespace realwin::qt
