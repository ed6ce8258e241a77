// Transcript quoting, command texts and program starts shared by the GUI kits.
#include "kit_common.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

// Quotes and splits command texts, finds executables and runs them as child processes through
// posix_spawn. start_program resolves the name with find_program, builds the argument and
// environment arrays, and then either waits for the child itself or enters its pid in the
// background_children map. child_ended, called directly or by wait_child, later hands out the
// status from that map and drops the entry. The map is shared by the whole process and has no
// lock, so the starting and waiting calls belong on one thread.
extern char** environ;

namespace kits_common {

std::string quote(std::string_view text) {
  std::string out = "\"";
  // The unsigned type keeps bytes above 127 positive, so byte E9 becomes \xE9 without sign
  // extension. A line feed becomes \x0A.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  out += '"';
  return out;
}

std::vector<std::string> split_command_line(std::string_view command_line) {
  std::vector<std::string> words;
  std::string word;
  // started tells an empty quoted word from no word at all: a "" b gives three words, while
  // several blanks in a row add none. Quotes may also sit inside a word, so ab"c d"e is the single
  // word abc de.
  bool quoted = false, started = false;
  for (char c : command_line) {
    if (c == '"') {
      quoted = !quoted;
      started = true;
    } else if (c == ' ' && !quoted) {
      if (started) words.push_back(word);
      word.clear();
      started = false;
    } else {
      word += c;
      started = true;
    }
  }
  // The last word has no blank after it and is stored here; an unclosed quote simply runs to the
  // end of the text.
  if (started) words.push_back(word);
  return words;
}

namespace {

// The file type is tested too because folders usually pass the execute check as well.
bool runnable(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// An empty path stands for failure, and find_program then goes straight on to PATH.
std::filesystem::path executable_folder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

// Children started without wait: -2 while they run, then their status.  An ended
// child's status is kept until wait_child or child_ended asks for it.
std::map<pid_t, int>& background_children() {
  static std::map<pid_t, int> pids;
  return pids;
}

// Exit codes run from 0 to 255, so -1 for a signal and the map's -2 for a running child cannot be
// mistaken for one.
int status_of(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

void reap_background_children() {
  for (auto& [pid, status] : background_children()) {
    // A child can be collected just once, so entries that already hold a status are left alone.
    // ECHILD below means there is no such child to collect any more, and its status is then
    // recorded as -1.
    if (status != -2) continue;
    int raw = 0;
    const pid_t r = ::waitpid(pid, &raw, WNOHANG);
    if (r == pid) status = status_of(raw);
    else if (r < 0 && errno == ECHILD) status = -1;
  }
}

// The environment a child gets: ours less the unset names and those set anew, plus the
// set entries.
std::vector<std::string> child_environment(const start_extras& extras) {
  // "HOME=/x" gives "HOME"; an entry without "=" is taken whole, because find then returns npos.
  auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = name_of(entry);
    bool drop = false;
    for (const auto& u : extras.unset) drop = drop || name == u;
    for (const auto& s : extras.set) drop = drop || name == name_of(s);
    if (!drop) env.emplace_back(entry);
  }
  // The set entries go in last and unfiltered, so a name that stands in both unset and set reaches
  // the child with its new value.
  env.insert(env.end(), extras.set.begin(), extras.set.end());
  return env;
}

}  // namespace

std::string find_program(const std::string& name) {
  if (name.empty()) return {};
  // A name with a slash is settled here: when it is not runnable the search does not go on to
  // PATH.
  if (name.find('/') != std::string::npos) return runnable(name) ? name : std::string();
  const auto here = executable_folder();
  if (!here.empty() && runnable(here / name)) return (here / name).string();
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (true) {
    const size_t colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    // PATH "/usr/bin::bin" splits into "/usr/bin", an empty entry and "bin"; the first alone is
    // searched.
    if (!entry.empty() && entry.front() == '/') {
      const auto p = std::filesystem::path(std::string(entry)) / name;
      if (runnable(p)) return p.string();
    }
    // The test comes after the lookup so that the last entry, which has no colon behind it, is
    // tried too.
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

start_outcome start_program(const std::string& program, const std::vector<std::string>& arguments,
                            bool wait, const std::string& working_folder,
                            const std::function<void()>& pump, const start_extras& extras) {
  start_outcome out;
  const std::string path = find_program(program);
  if (path.empty()) return out;
  std::vector<std::string> argv_text;
  argv_text.push_back(program);
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers refer into the strings of argv_text, which must therefore stay unchanged until
  // the spawn; envp and env_text below are tied in the same way.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_text = child_environment(extras);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  // A console child: its input through a socket (ours never raises SIGPIPE), its output
  // and errors through one pipe.  Every descriptor is close-on-exec; dup2 gives the
  // child its own copies.
  int input[2] = {-1, -1}, output[2] = {-1, -1};
  // Descriptors start at -1 and are skipped while they hold it, so this works after a
  // half-finished setup, such as a socket pair made and a pipe refused.
  auto close_all = [&] {
    for (int fd : {input[0], input[1], output[0], output[1]})
      if (fd >= 0) ::close(fd);
  };
  if (extras.console &&
      (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0 || ::pipe2(output, O_CLOEXEC) != 0)) {
    close_all();
    return out;
  }

  reap_background_children();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder changes in the child alone; our own current folder stays as it is.
  if (!working_folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
  if (extras.console) {
    posix_spawn_file_actions_adddup2(&actions, input[1], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output[1], 2);
  }
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copies by now. If we kept the write end of the output pipe open, reading
  // it would never come to an end of file.
  if (extras.console) {
    ::close(input[1]);
    ::close(output[1]);
    // Set back to -1 so that close_all does not close the same numbers twice when the spawn has
    // failed.
    input[1] = output[1] = -1;
  }
  if (rc != 0) {
    close_all();
    return out;
  }
  out.started = true;
  out.pid = pid;
  if (extras.console) {
    ::shutdown(input[0], SHUT_RD);
    ::fcntl(output[0], F_SETFL, ::fcntl(output[0], F_GETFL) | O_NONBLOCK);
    out.input_fd = input[0];
    out.output_fd = output[0];
  }
  if (!wait) {
    // Without this entry child_ended would report the pid at once as ended with -1.
    background_children()[pid] = -2;
    return out;
  }
  int status = 0;
  if (!pump) {
    // A signal may interrupt the wait, which is then taken up again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  } else {
    for (;;) {
      const pid_t r = ::waitpid(pid, &status, WNOHANG);
      if (r == pid) break;
      // The child can no longer be waited for, so the outcome keeps its default exit_status of -1
      // with started true.
      if (r < 0 && errno != EINTR) return out;
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  out.exit_status = status_of(status);
  return out;
}

// Asks without blocking. A status is given out once: the entry is erased with it, and a second
// question about the same pid gets true with -1.
bool child_ended(int pid, int& status) {
  auto& children = background_children();
  auto it = children.find(pid);
  if (it == children.end()) {
    status = -1;
    return true;
  }
  // Another value than -2 means that reap_background_children has already collected the child, and
  // its kept status is used without a new waitpid.
  if (it->second == -2) {
    int raw = 0;
    const pid_t r = ::waitpid(pid, &raw, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR)) return false;
    it->second = r == pid ? status_of(raw) : -1;
  }
  status = it->second;
  children.erase(it);
  return true;
}

int wait_child(int pid, const std::function<void()>& pump, int poll_ms) {
  int status = -1;
  while (!child_ended(pid, status)) {
    if (pump) pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
  }
  return status;
}

}  // namespace kits_common
