// Test support for the refinement program: a fresh scratch folder per test as
// the current folder, the program state returned to its start, and small file
// helpers.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_string_util.h"
#include "fortio.h"
#include "pnutil.h"
#include "pravon.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "read_intens.h"
#include "test_fixture.h"

extern "C" char** environ;

namespace pravon_test {

namespace fs = std::filesystem;

// Runs a program (no shell) with its standard input from the file in and its
// standard output and error written to the files out and err; the exit
// status, -1 when it did not start or did not exit.
inline int run_program(std::vector<std::string> argv, const std::string& in, const std::string& out,
                       const std::string& err) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (started != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> file_lines(const fs::path& path) { return test_fixture::file_lines(path.string()); }

// A complete control file of the smallest kind: one calculated X-ray pattern
// (Job 2, so no data file is read and nothing is refined) and one phase
// without atoms. res 1 names the resolution file "job.irf".
inline std::string minimal_pcr(const std::string& title, int res = 0) {
  std::string s = title + "\n! a comment\n";
  s += "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  s += "   2   7   1   0   0   0   0   0   0   0   0" + fortio::edit("I4", res) + "   0   0   0   0   0   0   0\n";
  if (res != 0) s += "!  Resolution file for Pattern#   1\njob.irf\n";
  s += "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  s += "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n";
  s += "! lambda1 Lambda2 Ratio Bkpos Wdt Cthm muR AsyLim Rpolarz\n 1.5406 1.5444 0.5 40 8 0.91 0 0 0\n";
  s += "!NCY Eps R_at R_an R_pr R_gl Thmin Step Thmax PSD Sent0\n  1 0.1 1 1 1 1 10 0.05 100 0 0\n";
  s += "!\n       0    !Number of refined parameters\n";
  s += "!  Zero Code SyCos Code SySin Code Lambda Code MORE\n 0 0 0 0 0 0 0 0 0\n";
  s += "! Background coefficients/codes\n 10 0 0 0 0 0\n 0 0 0 0 0 0\n";
  s += "!-------\nPhase one\n";
  s += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More\n";
  s += "   0   0   0 0.0 0.0 0.0   2   0   0   0   0 0.0 0   0   0\n";
  s += "P 1                      <--Space group symbol\n";
  s += "! Scale Shape1 Bov Str1 Str2 Str3 Strain-Model\n 0.1 0 0 0 0 0 0\n 0 0 0 0 0 0\n";
  s += "! U V W X Y GauSiz LorSiz Size-Model\n 0 0 0.01 0 0 0 0 0\n 0 0 0 0 0 0 0\n";
  s += "! a b c alpha beta gamma\n 5 5 5 90 90 90\n 0 0 0 0 0 0\n";
  s += "! Pref1 Pref2 Asy1 Asy2 Asy3 Asy4 S_L D_L\n 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n";
  return s;
}

// The same job with an observed pattern (Job 1): its data file is read.
inline std::string observed_pcr(const std::string& title) {
  std::string s = minimal_pcr(title);
  const std::string calc = "   2   7   1   0";
  s.replace(s.find(calc), calc.size(), "   1   7   1   0");
  return s;
}

// The same job with a code whose parameter number (501) is above MaxPARAM.
inline std::string bad_code_pcr(const std::string& title) {
  std::string s = minimal_pcr(title);
  const std::string zero = "MORE\n 0 0 0";
  s.replace(s.find(zero), zero.size(), "MORE\n 0 5011 0");
  return s;
}

// The same job with n calculated patterns in the multi-pattern layout (with
// n = 1 the data file is named in the file, so the reader asks for none).
inline std::string minimal_multi_pcr(const std::string& title, int n) {
  std::string s = title + "\nNPATT " + std::to_string(n) + "\nW_PAT";
  for (int i = 0; i < n; ++i) s += " 1.0";
  s += "\n   1   0   0   0   0   0   0\n";
  for (int i = 0; i < n; ++i) s += "   2   7   0   0   0   0   0   0   0   0   0   0   0\n";
  for (int i = 0; i < n; ++i) s += "calc" + std::to_string(i + 1) + ".dat\n";
  s += "   0   1   0   0   0   0\n";
  for (int i = 0; i < n; ++i) s += "   0   0   1   0   0   0   1   0   0   0   0\n";
  for (int i = 0; i < n; ++i) s += " 1.5406 1.5444 0.5 40 8 0.91 0 0 0\n";
  s += "  1 0.1 1 1 1 1\n";
  for (int i = 0; i < n; ++i) s += " 10 0.05 100 0 0\n";
  s += "   0\n";
  for (int i = 0; i < n; ++i) s += " 0 0 0 0 0 0 0 0 0\n 10 0 0 0 0 0\n 0 0 0 0 0 0\n";
  s += "Phase one\n   0   0   0   2   0   0   0 0.0   0   0\n";
  for (int i = 0; i < n; ++i) s += " 1";
  s += "\n";
  for (int i = 0; i < n; ++i) s += "   0   0   0   0   0\n 0 0 0 1 0 0 0\n";
  s += "P 1\n";
  for (int i = 0; i < n; ++i)
    s += " 1.0 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0 0 0.01 0 0 0 0 0\n 0 0 0 0 0 0 0\n 5 5 5 90 90 90\n"
         " 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n";
  return s;
}

// A run writes the profile-matching phase of these jobs back with Irf 2, so
// the next run of the job reads the phase's reflections from <code>1.hkl;
// the end of a run does not write that file yet: a list of one reflection
// (100 of the 5 A cell, in the range of the calculated pattern) stands for it.
// Its peak stays well below 1000 counts: a job of this kind adds Poisson noise
// from a fresh seed, and a count of 1000 or more overflows the .prf field.
inline void write_reflection_file(const std::string& code) {
  write_file(code + "1.hkl", "Reflections of phase 1\n! h k l mult F\n   1   0   0   6   30.0\n");
}

// Lines of a run (console or listing) with dates, times and elapsed times
// replaced by fixed texts, as the golden transcripts hold them.
inline std::vector<std::string> normalised(const std::vector<std::string>& lines) {
  static const std::regex date(R"(\d\d/\d\d/\d\d\d\d)");
  static const std::regex time(R"(\d\d:\d\d:\d\d\.\d\d\d)");
  static const std::regex elapsed(R"([ 0-9.]{10} (seconds|minutes)$)");
  std::vector<std::string> out;
  for (std::string l : lines) {
    l = std::regex_replace(l, date, "dd/mm/yyyy");
    l = std::regex_replace(l, time, "hh:mm:ss.sss");
    l = std::regex_replace(l, elapsed, "     t.ttt $1");
    out.push_back(l);
  }
  return out;
}

// The name of a case of a parameterised test: its description (or its file)
// with every character that is no letter or digit turned into "_".
struct case_name {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    std::string n;
    if constexpr (requires { info.param.what; })
      n = info.param.what;
    else
      n = info.param.file;
    for (char& ch : n)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
  }
};

// Every module state of the program as at its start, every unit but the
// standard ones closed, no stop-request folder.
inline void reset_program_state() {
  pravon_run::new_run();
  unsetenv("PRAVON");
}

// Each test runs in a fresh folder of its own under the scratch folder.
class scratch_test : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = home_ / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    reset_program_state();
  }
  void TearDown() override {
    reset_program_state();
    fs::current_path(home_);
  }
  fs::path home_, dir_;
};

}  // namespace pravon_test
