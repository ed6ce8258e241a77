// kovrep_host: what the representation-analysis program needs of whoever runs
// it: its lines on the terminal (the banner, warnings, the fatal messages) and
// the code of the input file when none is given. The listing and the block
// file are written by the engine itself.
//
// The console program's host (kovrep_console_host.cpp) writes to standard
// output and reads standard input; it is installed before main by that object,
// which every console build links (kovrep_link_console).
#pragma once

#include <string>
#include <string_view>

#include "fortio_host.h"

namespace kovrep {

class host : public fortio::terminal {};

inline host* set_host(host* h) { return fortio::installed_host<host>::set(h); }
inline host& current_host() { return fortio::installed_host<host>::get("kovrep"); }

// A formatted write to the terminal, record by record.
template <class F, class... A>
void say(const F& fmt, const A&... a) {
  fortio::show(current_host(), fmt, a...);
}

}  // namespace kovrep
