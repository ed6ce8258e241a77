// The test support of the refinement program, compiled once.
#include "pravon_test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <regex>
#include <sstream>

// Handed to posix_spawn, so a started program sees the environment as the test has set it at that
// moment.
extern "C" char** environ;

namespace pravon_test {

// argv is taken by value because posix_spawn wants writable, null-terminated strings, and the
// pointers in args stay valid only while these copies live. argv[0] must be the path of the
// program, since posix_spawn does not search PATH.
int run_program(std::vector<std::string> argv, const std::string& in, const std::string& out,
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
  // posix_spawn returns its error number directly. There is no child to wait for in that case, so
  // waitpid must not be reached.
  if (started != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal gives -1, the same value as one that never started. Exit status 3,
  // for example, comes back as 3.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> file_lines(const fs::path& path) { return test_fixture::file_lines(path.string()); }

// The records are positional, so their order must stay as it is. With res 0 the job line is
// followed directly by the next header; any other value adds the record naming the resolution
// file, which keeps the job line and the records after it consistent.
std::string minimal_pcr(const std::string& title, int res) {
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

std::string observed_pcr(const std::string& title) {
  std::string s = minimal_pcr(title);
  const std::string calc = "   2   7   1   0";
  // The search text must match the job line of minimal_pcr to the blank. If that line changes,
  // find returns npos and replace throws std::out_of_range. Both texts have the same length, so
  // the columns stay in place.
  s.replace(s.find(calc), calc.size(), "   1   7   1   0");
  return s;
}

std::string bad_code_pcr(const std::string& title) {
  std::string s = minimal_pcr(title);
  // Starting the match at the header's MORE picks the zero-shift line among the many runs of
  // zeros. Its second value is the code: 5011 is 10 * 501 + 1, hence parameter number 501.
  const std::string zero = "MORE\n 0 0 0";
  s.replace(s.find(zero), zero.size(), "MORE\n 0 5011 0");
  return s;
}

// This layout has no header lines. Most blocks hold one record for each pattern before the next
// block starts, so the loops cannot be merged into one loop over the patterns.
std::string minimal_multi_pcr(const std::string& title, int n) {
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
  // Here the three records of a pattern (zero shift, background, background codes) stay together,
  // and then the next pattern follows.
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

void write_reflection_file(const std::string& code) {
  write_file(code + "1.hkl", "Reflections of phase 1\n! h k l mult F\n   1   0   0   6   30.0\n");
}

std::vector<std::string> normalised(const std::vector<std::string>& lines) {
  static const std::regex date(R"(\d\d/\d\d/\d\d\d\d)");
  static const std::regex time(R"(\d\d:\d\d:\d\d\.\d\d\d)");
  // Takes exactly ten characters before the unit, at the end of the line only. The replacement is
  // ten characters wide too, so "     1.234 seconds" becomes "     t.ttt seconds" and the columns
  // stay aligned.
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

void reset_program_state() {
  pravon_run::new_run();
  // The environment belongs to the process, so a PRAVON value set by one test would otherwise
  // reach the next one and the programs it starts.
  unsetenv("PRAVON");
}

void scratch_test::SetUp() {
  home_ = fs::current_path();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterised tests carry "/" in their names, which would make nested folders: "a/b.c/0"
  // becomes "a_b.c_0".
  for (char& c : name)
    if (c == '/') c = '_';
  dir_ = home_ / name;
  // TearDown leaves the folder on disk, so files of an earlier run of the same test are removed
  // before this one starts.
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  fs::current_path(dir_);
  reset_program_state();
}

void scratch_test::TearDown() {
  reset_program_state();
  fs::current_path(home_);
}

}  // namespace pravon_test
