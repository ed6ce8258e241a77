// What an engine needs to talk to whoever runs it, shared by the engines that
// show lines and ask questions (the Fourier, reduction and representation
// programs). Each engine declares its own host, a terminal with whatever more
// that engine needs.
//
// - terminal: line (one line shown), prompt (a question left open for its
//   answer), answer (the typed reply).
// - installed_host<Host>: the one host of a program, installed before main by
//   an object of the front end (every console build links one).
// - console_terminal<Host>: the console's host: lines to standard output
//   (unit 6), answers from standard input (unit 5).
// - show(h, fmt, a...): a formatted write whose records go to h.line one by
//   one, as the same write to unit 6 would have written them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fortio_format.h"
#include "fortio_read.h"
#include "fortio_units.h"

namespace fortio {

class terminal {
 public:
  virtual ~terminal() = default;
  virtual void line(std::string_view text) = 0;
  // A question; its answer is typed on the same line.
  virtual void prompt(std::string_view text) = 0;
  // One typed line; false when there is none.
  virtual bool answer(std::string& text) = 0;
};

template <class Host>
class installed_host {
 public:
  // Installs h (not owned; it outlives its use) and returns the host it replaces.
  static Host* set(Host* h) { return std::exchange(host_, h); }
  // The host installed now; a program without one ends at once with a line on
  // standard error naming the program.
  static Host& get(const char* program) {
    if (host_ == nullptr) {
      std::fprintf(stderr, "%s: no host installed for the engine's messages\n", program);
      std::abort();
    }
    return *host_;
  }

 private:
  static inline Host* host_ = nullptr;
};

template <class Host>
class console_terminal : public Host {
 public:
  void line(std::string_view text) override { write_record(unit_stdout, text); }
  void prompt(std::string_view text) override { write_na(unit_stdout, "(a)", text); }
  bool answer(std::string& text) override { return read_record(unit_stdin, text).ok(); }
};

template <class Host, class F, class... A>
void show(Host& h, const F& fmt, const A&... a) {
  for (const std::string& record : write_records(fmt, a...)) h.line(record);
}

}  // namespace fortio
