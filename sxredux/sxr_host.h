// sxr_host: what the reduction program needs of whoever runs it: its lines on
// the terminal (the banner, progress, warnings, the final report) and the
// answers to its questions when no control file is given. The listing, the
// intensity file and the reject file are written by the engine itself.
//
// The console program's host (sxr_console_host.cpp) writes to standard output
// and reads standard input; it is installed before main by that object, which
// every console build links (sxredux_link_console).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "fortio_host.h"

namespace sxredux {

class host : public fortio::terminal {
 public:
  // values.size() numbers, read list-directed (they may take several typed
  // lines); false when they cannot be read.
  virtual bool numbers(std::span<float> values) = 0;
};

inline host* set_host(host* h) { return fortio::installed_host<host>::set(h); }
inline host& current_host() { return fortio::installed_host<host>::get("sxredux"); }

// A formatted write to the terminal, record by record.
template <class F, class... A>
void say(const F& fmt, const A&... a) {
  fortio::show(current_host(), fmt, a...);
}

}  // namespace sxredux
