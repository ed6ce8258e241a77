// The kit's services: command start (an argument vector, never a shell), help pages, and
// the display-list form shared by the backends.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "fortio.h"
#include "winteracter_internal.h"

extern char** environ;

namespace winteracter {
namespace detail {
void set_kit_error(int code);
const std::string& browser_command();

std::string number(double v) {
  std::string s = fortio::edit("F16.4", v);
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  s = s.substr(i);
  if (s == "-0.0000") s = "0.0000";
  return s;
}

std::string quote(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

family_face face_of(int family) {
  // the kit's families: 101..105 sans, serif, sans bold, mono, serif bold
  switch (family) {
    case 102: return {"Liberation Serif", true, false};
    case 103: return {"Liberation Sans", false, true};
    case 104: return {"Liberation Mono", false, false};
    case 105: return {"Liberation Serif", true, true};
    default: return {"Liberation Sans", false, false};
  }
}

std::string dump_op(const draw_op& op) {
  std::string s;
  auto pts = [&] {
    for (double v : op.xy) s += " " + number(v);
  };
  auto pen = [&] {
    s += " rgb " + std::to_string(op.rgb) + " type " + std::to_string(op.line_type) + " width " +
         std::to_string(op.line_width);
  };
  switch (op.kind) {
    case op_kind::clear:
      s = "clear";
      pts();
      s += " rgb " + std::to_string(op.rgb);
      break;
    case op_kind::line:
      s = "line";
      pts();
      pen();
      break;
    case op_kind::polygon:
      s = "polygon";
      pts();
      pen();
      s += op.fill == fill_solid ? " solid" : " hollow";
      break;
    case op_kind::circle:
      s = "circle";
      pts();
      s += " r " + number(op.rx) + " " + number(op.ry);
      pen();
      s += op.fill == fill_solid ? " solid" : " hollow";
      break;
    case op_kind::text:
      s = "text";
      pts();
      s += " " + quote(op.text) + " rgb " + std::to_string(op.rgb) + " font " +
           std::to_string(op.family) + " " + std::to_string(op.style) + " " +
           number(op.char_width) + " " + number(op.char_height) + " angle " + number(op.angle) +
           " justify " + std::to_string(op.justify);
      break;
  }
  return s;
}

std::string dump_list(const display_list& list) {
  std::string out;
  for (const auto& op : list.ops) out += dump_op(op) + "\n";
  return out;
}

namespace {

std::filesystem::path executable_folder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

bool runnable(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// A bare name: beside the running executable, then the absolute entries of PATH (never
// the current folder, which an empty or relative entry would name).  A name with a
// folder: as named.
std::string find_program(const std::string& name) {
  if (name.find('/') != std::string::npos) return runnable(name) ? name : std::string();
  const auto beside = executable_folder() / name;
  if (!executable_folder().empty() && runnable(beside)) return beside.string();
  const std::string path = environment("PATH");
  for (const auto& entry : fortio::words(path, ":")) {
    if (entry.empty() || entry.front() != '/') continue;
    const auto p = std::filesystem::path(entry) / name;
    if (runnable(p)) return p.string();
  }
  return {};
}

int spawn(const std::vector<std::string>& words, bool wait_end, bool& started) {
  started = false;
  const std::string program = find_program(words.front());
  if (program.empty()) return -1;
  std::vector<char*> argv;
  for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  started = true;
  if (!wait_end) return 0;
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return -1;
    current().pump_while_busy();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace
}  // namespace detail

using namespace detail;

std::vector<std::string> split_command(std::string_view command) {
  std::vector<std::string> words;
  std::string w;
  bool quoted = false, have = false;
  for (char c : command) {
    if (c == '"') {
      quoted = !quoted;
      have = true;
    } else if (c == ' ' && !quoted) {
      if (have) words.push_back(w);
      w.clear();
      have = false;
    } else {
      w += c;
      have = true;
    }
  }
  if (have) words.push_back(w);
  return words;
}

start_result start_command(std::string_view command, int flags) {
  start_result r;
  const auto words = split_command(command);
  const bool wait_end = (flags & 1) != 0;
  note("start_command " + quote(command) + " flags " + std::to_string(flags));
  if (words.empty()) {
    set_kit_error(err_start_failed);
    note("start failed");
    return r;
  }
  if (!current().start_allowed()) {
    r.started = true;
    r.exit_status = 0;
    note("start recorded only");
    return r;
  }
  const int status = spawn(words, wait_end, r.started);
  r.exit_status = r.started ? status : -1;
  if (!r.started || (wait_end && status < 0)) {
    // not started, or ended by a signal
    set_kit_error(err_start_failed);
    note(r.started ? "child killed" : "start failed");
  } else if (wait_end) {
    note("child ended " + std::to_string(status));
  }
  return r;
}

bool show_help(std::string_view page) {
  note("show_help " + quote(shown_path(std::string(page))));
  bool ok = false;
  if (!browser_command().empty()) {
    auto words = split_command(browser_command());
    if (!words.empty()) {
      words.emplace_back(page);
      bool started = false;
      if (current().start_allowed()) spawn(words, false, started);
      else started = true;
      ok = started;
    }
  } else {
    ok = current().open_page(std::string(page));
  }
  if (!ok) message_box("Cannot show the help page " + std::string(page), "Help", box_buttons::ok,
                       box_icon::exclamation);
  return ok;
}

}  // namespace winteracter
