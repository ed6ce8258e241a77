// What the tests of the front ends on the frame share (gkovrep, GValenzo): files, a run
// of the program as a process on the scripted headless kit, and the golden transcripts.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace frame_test {

namespace fs = std::filesystem;

inline std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void put_file(const fs::path& p, const std::string& text) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

struct process_run {
  int status = -1;
  std::string transcript;
};

// Runs program in folder on the headless kit with the script, PRAVON unset, PATH as
// given and the arguments (a shell text); its output goes to out.txt.  In the transcript
// the folder of the run, which the dialog shows, is written "<run>".
inline process_run run_headless(const std::string& program, const fs::path& folder, const std::string& script,
                                const std::string& args, const std::string& path, const std::string& env = "") {
  put_file(folder / "run.script", script);
  const std::string cmd = "cd '" + folder.string() + "' && env -u PRAVON WINTERACTER_BACKEND=headless " + env +
                          " PATH='" + path + "' WINTERACTER_SCRIPT=run.script WINTERACTER_TRANSCRIPT=run.txt '" +
                          program + "' " + args + " > out.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  std::string t = file_text(folder / "run.txt");
  for (std::size_t at; (at = t.find(folder.string())) != std::string::npos;)
    t.replace(at, folder.string().size(), "<run>");
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, t};
}

// Compares with <folder>/<name>.txt; with the environment variable update set the golden
// is written instead.
inline void expect_golden(const fs::path& folder, const std::string& name, const std::string& transcript,
                          const char* update) {
  const fs::path golden = folder / (name + ".txt");
  if (std::getenv(update)) put_file(golden, transcript);
  EXPECT_EQ(transcript, file_text(golden)) << name;
}

}  // namespace frame_test
