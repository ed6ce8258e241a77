// What the tests that run the plotting program as a process share: running a command,
// the lines of a text, the last recording of a transcript, masking the run folder, and
// the command line of a headless run in a folder.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace process_test {

// The exit status of the shell command, -1 when it did not exit.
inline int run(const std::string& command) {
  const int st = std::system(command.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The display list of the last recording of the main window in the transcript's lines
// (the "  | " lines after an "end_autopaint ", without their prefix); empty when none.
inline std::vector<std::string> last_recording(const std::vector<std::string>& transcript) {
  std::vector<std::string> last, current;
  bool inside = false;
  for (const auto& line : transcript) {
    if (line.starts_with("end_autopaint ")) {
      inside = true;
      current.clear();
    } else if (inside && line.starts_with("  | ")) {
      current.push_back(line.substr(4));
    } else {
      if (inside && !current.empty()) last = current;
      inside = false;
    }
  }
  return inside && !current.empty() ? current : last;
}

inline std::vector<std::string> last_recording(const std::string& transcript) {
  return last_recording(lines_of(transcript));
}

// The lines, each ended by a newline.
inline std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// Every occurrence of from in text replaced by to.
inline std::string masked(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; !from.empty() && (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

#ifdef PLOTVUE_BINARY
// The shell command that runs the plotting program headless in folder (its PLOTVUE
// folder too) with the arguments: the kit's transcript in transcript.txt, the output in
// out.txt, and the dialogs answered by the script file of the folder when one is named.
inline std::string plotvue_in(const std::string& folder, const std::string& arguments,
                              const std::string& script = "") {
  return "cd '" + folder + "' && PLOTVUE=\"$PWD\" REALWIN_BACKEND=headless REALWIN_TRANSCRIPT=transcript.txt " +
         (script.empty() ? std::string() : "REALWIN_SCRIPT=" + script + " ") + "'" PLOTVUE_BINARY "' " + arguments +
         " > out.txt 2>&1";
}
#endif

}  // namespace process_test
