// The program as a process on the bundled examples: each runs to its normal
// end, and its listing, less the library's own descriptions of the space
// group and of the group of k, equals the golden listing checked by hand
// against Kovalev's tables; its block file equals the golden one, and every
// block reads back record by record as the refinement program takes it,
// each SYMM operator carrying the site's first atom onto the atom of its
// place. A run that stops on an input error ends with a non-zero status.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "TSLB_symmetry.h"
#include "kovrep_output_reader.h"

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

  auto golden_pn = lines_of(std::string(TESS_DATA_DIR) + "/kovrep/golden/" + code + ".pn");
  ASSERT_FALSE(golden_pn.empty());
  golden_pn.erase(golden_pn.begin());
  const auto pn = lines_of(code + ".pn");
  EXPECT_EQ(pn.size(), golden_pn.size());
  for (std::size_t i = 0; i < std::min(pn.size(), golden_pn.size()); ++i)
    EXPECT_EQ(pn[i], golden_pn[i]) << code << ".pn line " << i + 1;

  // The positions of the atoms of each site, from the listing.
  std::vector<std::vector<std::array<float, 3>>> sites;
  for (const auto& l : listing) {
    if (l.rfind("                 X       Y       Z           for site: ", 0) == 0) sites.emplace_back();
    if (l.rfind(" -> ", 0) == 0 && l.size() > 40 && l[12] == ':' && !sites.empty())
      sites.back().push_back({std::stof(l.substr(14, 8)), std::stof(l.substr(22, 8)), std::stof(l.substr(30, 8))});
  }
  const auto blocks = kovrep_test::read_pn(code + ".pn");
  EXPECT_FALSE(blocks.empty());
  for (const auto& b : blocks) {
    SCOPED_TRACE("site " + std::to_string(b.site) + " irrep " + std::to_string(b.irrep));
    EXPECT_TRUE(b.errors.empty()) << b.errors.front();
    ASSERT_LE(b.site, static_cast<int>(sites.size()));
    const auto& atoms = sites[static_cast<std::size_t>(b.site - 1)];
    EXPECT_EQ(b.counts, (std::array<int, 5>{static_cast<int>(atoms.size()), 1, 1, -1, b.n_bas()}));
    EXPECT_EQ(b.indicators, std::vector<int>(static_cast<std::size_t>(b.n_bas()), 0));
    ASSERT_EQ(b.symm.size(), atoms.size());
    for (std::size_t a = 0; a < atoms.size(); ++a) {
      crystallographic_symmetry::imat3 r{};
      crystallographic_symmetry::rvec3 t{};
      crystallographic_symmetry::read_xsym(b.symm[a], 1, r, &t);
      for (int c = 0; c < 3; ++c) {
        float x = t[c];
        for (int l = 0; l < 3; ++l) x += static_cast<float>(r[c][l]) * atoms[0][l];
        EXPECT_NEAR(x, atoms[a][c], 1e-4) << b.symm[a];
      }
    }
  }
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
