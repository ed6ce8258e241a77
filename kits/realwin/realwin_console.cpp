// The children of the kit: what they inherit, the console windows of spawn_console (the
// child's output shown, typed lines passed on) and the wait that keeps windows alive.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#include "kit_common.h"
#include "realwin_internal.h"

namespace realwin {
namespace detail {

namespace {

struct console_state {
  int window = 0;
  int input = -1, output = -1;  // our ends of the child's input and output
  std::string partial;          // output after the last line end
  bool asked_to_end = false;    // its window was closed
};

// The consoles by child, while their output is open.
std::map<int, console_state>& consoles() {
  static std::map<int, console_state> c;
  return c;
}

// The command lines of the children started without wait, for the transcript.
std::map<int, std::string>& children() {
  static std::map<int, std::string> c;
  return c;
}

bool servicing = false;

void show(const console_state& c, std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (find_window(c.window)) write_scroll_line(c.window, line);
}

// Shows what the child wrote since the last call; false at the end of its output.
bool read_output(console_state& c) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(c.output, buffer, sizeof buffer);
    if (n > 0) {
      c.partial.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = c.partial.find('\n')) != std::string::npos;) {
        show(c, c.partial.substr(0, end));
        c.partial.erase(0, end + 1);
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (!c.partial.empty()) show(c, c.partial);
    c.partial.clear();
    return false;
  }
}

void end_input(console_state& c) {
  if (c.input < 0) return;
  ::close(c.input);
  c.input = -1;
  note("console " + std::to_string(c.window) + " input ends");
}

// Passes the lines typed in the window to the child, each shown in the window.
void pass_input(console_state& c) {
  while (c.input >= 0) {
    window_state* w = find_window(c.window);
    if (!w) {
      end_input(c);
      return;
    }
    std::string line;
    const int got = current().console_input(*w, line);
    if (got == 0) return;
    if (got < 0) {
      end_input(c);
      return;
    }
    w->lines.push_back(line);
    current().text_appended(*w, w->lines.back());
    note("console " + std::to_string(c.window) + " typed " + quote(line));
    line += '\n';
    for (std::size_t sent = 0; sent < line.size();) {
      const ssize_t n = ::send(c.input, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {  // the child no longer reads
        end_input(c);
        break;
      }
      sent += static_cast<std::size_t>(n);
    }
  }
}

void forget_console(std::map<int, console_state>::iterator it) {
  end_input(it->second);
  if (it->second.output >= 0) ::close(it->second.output);
  consoles().erase(it);
}

// After the child has ended: the rest of its output (a child of its own may still hold
// the output open: not for longer than a second).
void finish_console(int pid) {
  auto it = consoles().find(pid);
  if (it == consoles().end()) return;
  for (int tries = 0; tries < 100 && read_output(it->second); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  forget_console(it);
}

// Waits for the child, the windows alive meanwhile.
int wait_alive(int pid) {
  const int status = kits_common::wait_child(pid, [] { temporary_yield(); }, 20);
  finish_console(pid);
  return status;
}

}  // namespace

kits_common::start_extras child_extras(bool console) {
  kits_common::start_extras extras;
  extras.unset = {"REALWIN_SCRIPT", "REALWIN_TRANSCRIPT", "REALWIN_CHILD_SCRIPT", "REALWIN_CHILD_TRANSCRIPT"};
  if (const char* script = std::getenv("REALWIN_CHILD_SCRIPT"); script && *script)
    extras.set.push_back(std::string("REALWIN_SCRIPT=") + script);
  if (const char* transcript = std::getenv("REALWIN_CHILD_TRANSCRIPT"); transcript && *transcript)
    extras.set.push_back(std::string("REALWIN_TRANSCRIPT=") + transcript);
  extras.console = console;
  return extras;
}

void remember_child(int pid, const std::string& command_line) { children()[pid] = command_line; }

bool service_consoles() {
  if (servicing) return !consoles().empty();
  servicing = true;
  for (auto it = consoles().begin(); it != consoles().end();) {
    console_state& c = it->second;
    if (!c.asked_to_end && !find_window(c.window)) {
      c.asked_to_end = true;  // a console closed ends its program
      note("console " + std::to_string(c.window) + " closed: the program is ended");
      ::kill(it->first, SIGTERM);
    }
    pass_input(c);
    if (!read_output(c)) forget_console(it++);
    else ++it;
  }
  servicing = false;
  return !consoles().empty();
}

// Registers the console of a child just started (spawn_console).
void open_console(int pid, int window, int input, int output) {
  console_state& c = consoles()[pid];
  c.window = window;
  c.input = input;
  c.output = output;
  if (window_state* w = find_window(window)) current().console_opened(*w);
}

int wait_console_child(int pid) {
  children().erase(pid);
  return wait_alive(pid);
}

}  // namespace detail

int wait_for_child(int pid) {
  using namespace detail;
  auto it = children().find(pid);
  note("wait_for_child " + quote(it == children().end() ? std::to_string(pid) : it->second));
  if (it == children().end()) {
    note("  -> no child of ours");
    return -1;
  }
  children().erase(it);
  const int status = wait_alive(pid);
  note("  -> ended " + std::to_string(status));
  return status;
}

}  // namespace realwin
