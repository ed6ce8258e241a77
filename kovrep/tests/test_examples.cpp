// The program as a process on the bundled examples: each runs to its normal
// end, and its listing, less the library's own descriptions of the space
// group and of the group of k, equals the golden listing checked by hand
// against Kovalev's tables; the block file holds its header. A run that
// stops on an input error ends with a non-zero status.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace {

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Runs kovrep with one argument in the current folder; standard output goes
// to <code>.stdout. Returns the exit status.
int run_kovrep(const std::string& code) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = code + ".stdout";
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::string exe = KOVREP_EXE, arg = code;
  char* argv[] = {exe.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::size_t find_line(const std::vector<std::string>& v, std::string_view prefix, std::size_t from = 0) {
  for (std::size_t i = from; i < v.size(); ++i)
    if (v[i].rfind(prefix, 0) == 0) return i;
  return v.size();
}

// The listing with the library's description of the space group and of the
// group of k each replaced by one marker line.
std::vector<std::string> own_sections(std::vector<std::string> v) {
  const std::size_t a = find_line(v, "        Information on Space Group:");
  const std::size_t b = find_line(v, " => Number of generators of space group:", a);
  if (a < v.size() && b < v.size()) {
    v.erase(v.begin() + static_cast<long>(a), v.begin() + static_cast<long>(b - 1));
    v.insert(v.begin() + static_cast<long>(a), "<library: space group>");
  }
  const std::size_t c = find_line(v, "      PROPAGATION VECTOR GROUP INFORMATION");
  std::size_t d = find_line(v, "      DATA ABOUT ATOMS", c);
  d = d < v.size() ? d - 2 : find_line(v, " => Calculation of basis functions omitted", c);
  if (c < v.size()) {
    v.erase(v.begin() + static_cast<long>(c), v.begin() + static_cast<long>(d));
    v.insert(v.begin() + static_cast<long>(c), "<library: group of k>");
  }
  return v;
}

class Examples : public ::testing::TestWithParam<std::string> {};

TEST_P(Examples, RunToNormalEndWithTheGoldenListing) {
  const std::string code = GetParam();
  std::filesystem::copy_file(std::string(KOVREP_EXAMPLES) + "/" + code + ".smb", code + ".smb",
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(run_kovrep(code), 0);
  const auto out = lines_of(code + ".stdout");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), " => Normal End ... Results in file: " + code + ".bsr");

  auto golden = lines_of(std::string(TESS_DATA_DIR) + "/kovrep/golden/" + code + ".bsr");
  ASSERT_FALSE(golden.empty());
  golden.erase(golden.begin());  // the header line
  const auto listing = own_sections(lines_of(code + ".bsr"));
  EXPECT_EQ(listing.size(), golden.size());
  for (std::size_t i = 0; i < std::min(listing.size(), golden.size()); ++i)
    EXPECT_EQ(listing[i], golden[i]) << "line " << i + 1;
  EXPECT_EQ(lines_of(code + ".pn").size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Kovrep, Examples, ::testing::Values("hematite", "pnma_z", "mnsi"));

TEST(ExamplesErrors, StopOnAnInputErrorWithANonZeroStatus) {
  std::ofstream("badgroup.smb") << "SPGR Q 7 z\nKVEC 0 0 0 GM\n";
  EXPECT_EQ(run_kovrep("badgroup"), 1);
  const auto out = lines_of("badgroup.stdout");
  EXPECT_EQ(std::count(out.begin(), out.end(),
                       " => Generators of the Space group: Q 7 z not determined!"),
            1);
  EXPECT_EQ(run_kovrep("absent"), 1);
  EXPECT_EQ(lines_of("absent.stdout").back(), "  => Error opening the input file of code: absent");
}

}  // namespace
