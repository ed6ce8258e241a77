// four_host: what the Fourier program needs of whoever runs it: the banner and
// the final box on the terminal when no listing is open, and the two file
// names asked for when none is given. The listing, peaks and map files are
// written by the engine itself; error and information lines go through the
// library's message routines (io_messages), chosen at link time.
//
// The console program's host (four_console_host.cpp) writes to standard output
// and reads standard input; it is installed before main by that object, which
// every console build links (fourier_link_console).
#pragma once

#include <string>
#include <string_view>

#include "fortio_host.h"

namespace four_host {

class host : public fortio::terminal {};

inline host* set_host(host* h) { return fortio::installed_host<host>::set(h); }
inline host& current_host() { return fortio::installed_host<host>::get("fourier"); }

// A formatted write to the terminal, record by record.
template <class F, class... A>
void say(const F& fmt, const A&... a) {
  fortio::show(current_host(), fmt, a...);
}

}  // namespace four_host
