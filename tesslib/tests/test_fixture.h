// Test helpers for fixtures and texts: reference fixtures of the form
// "<kind> <number> <number> ...", one row a line, '#' lines being comments
// (the header naming the tool that wrote them); golden listings after their
// header line; the lines of files and texts; fields of a separated text; a
// scratch folder per case and whole files written and read in it.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_string_util.h"

namespace test_fixture {

using keyed_rows = std::multimap<std::string, std::vector<double>>;

// The rows of TESS_DATA_DIR/<relpath> by kind.
inline keyed_rows load_keyed_rows(const std::string& relpath) {
  keyed_rows rows;
  std::ifstream in(std::string(TESS_DATA_DIR) + "/" + relpath);
  EXPECT_TRUE(in.good()) << "missing fixture " << relpath;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string kind;
    is >> kind;
    std::vector<double> v;
    double x;
    while (is >> x) v.push_back(x);
    rows.emplace(kind, v);
  }
  return rows;
}

// The lines of a file; none when it cannot be read.
inline std::vector<std::string> file_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of a text, one per line end.
inline std::vector<std::string> text_lines(const std::string& text) {
  std::istringstream is(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(is, line);) lines.push_back(line);
  return lines;
}

// The lines of TESS_DATA_DIR/<relpath> after its first line (the header
// naming the tool that wrote it).
inline std::vector<std::string> lines_after_header(const std::string& relpath) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/" + relpath);
  EXPECT_TRUE(in.good()) << "missing fixture " << relpath;
  std::vector<std::string> lines;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The lines of TESS_DATA_DIR/<relpath> as the structure-file entry loads
// them: whole, blank-padded to at least 132 characters.
inline std::vector<std::string> loaded_lines(const std::string& relpath) {
  const std::string path = std::string(TESS_DATA_DIR) + "/" + relpath;
  int n = 0;
  string_utilities::number_lines(path, n);
  std::vector<std::string> lines(static_cast<std::size_t>(n));
  string_utilities::reading_lines(path, n, lines);
  for (std::string& l : lines)
    if (l.size() < 132) l.resize(132, ' ');
  return lines;
}

// The fields of s between the separators ("a|b|" gives "a", "b").
inline std::vector<std::string> split(const std::string& s, char sep) {
  std::stringstream ss(s);
  std::vector<std::string> fields;
  for (std::string item; std::getline(ss, item, sep);) fields.push_back(item);
  return fields;
}

// Makes (afresh) the folder <name> below the working folder and enters it;
// the previous folder comes back when the object goes.
class scratch {
 public:
  explicit scratch(const std::string& name) : home_(std::filesystem::current_path()) {
    const std::filesystem::path dir = home_ / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~scratch() { std::filesystem::current_path(home_); }
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;

 private:
  std::filesystem::path home_;
};

inline void write_file(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

inline std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs a program binary as a process with an argument vector (no shell):
// standard input from the file stdin_file (nothing when empty), standard
// output to the file stdout_file (discarded when empty), standard error to
// the file stderr_file (kept as it is when empty). Returns the exit status,
// -1 when the process did not exit normally.
inline int run_process(const std::string& exe, const std::vector<std::string>& args,
                       const std::string& stdin_file = "", const std::string& stdout_file = "",
                       const std::string& stderr_file = "") {
  std::vector<std::string> copy = args;
  std::string path = exe;
  std::vector<char*> argv{path.data()};
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(stdin_file.empty() ? "/dev/null" : stdin_file.c_str(), O_RDONLY);
    const int out = stdout_file.empty() ? open("/dev/null", O_WRONLY)
                                        : open(stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = stderr_file.empty() ? 2 : open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace test_fixture
