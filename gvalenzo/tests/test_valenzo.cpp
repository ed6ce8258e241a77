// valenzo: bond-valence sums and distances against pymatgen and gemmi
// (tools/make_gvalenzo_jobs.py), its instructions, its failures, and the
// binary run as a process on the bundled example.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fortio.h"
#include "test_fixture.h"
#include "valenzo_run.h"

namespace {

namespace fs = std::filesystem;
namespace tf = test_fixture;

const std::string data_dir = std::string(TESS_DATA_DIR) + "/gvalenzo";

// Values are keyed by structure name, then atom label. The distances must be ascending because the
// test compares them by position with a sorted listing.
struct reference {
  std::map<std::string, std::map<std::string, double>> sums;                 // structure, label
  std::map<std::string, std::map<std::string, std::vector<double>>> dists;  // ascending
};

// The file is read once, on the first call, and shared by the tests that ask for it.
const reference& references() {
  static const reference ref = [] {
    reference r;
    for (const std::string& line : tf::file_lines(data_dir + "/valenzo_reference.txt")) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream is(line);
      std::string kind, name, label;
      is >> kind >> name >> label;
      std::vector<double> v;
      // Reading stops at the first word that is not a number. A "sum" line without a value then
      // makes at(0) throw, so a damaged reference file cannot pass as a sum of zero.
      for (double x; is >> x;) v.push_back(x);
      if (kind == "sum") r.sums[name][label] = v.at(0);
      if (kind == "dist") r.dists[name][label] = v;
    }
    return r;
  }();
  return ref;
}

// The bond-valence sum of every atom line of <code>_sum.bvs, by label.
std::map<std::string, double> summary_sums(const std::string& code) {
  std::map<std::string, double> sums;
  bool atoms = false;
  for (const std::string& line : tf::file_lines(code + "_sum.bvs")) {
    // The heading opens a block of atom lines, and the first line that is too short or not
    // indented by four blanks closes it. Later blocks are read as well; a label met again takes
    // the later sum.
    if (line.find("BVSum(Sigma)") != std::string::npos) {
      atoms = true;
    } else if (atoms && line.starts_with("    ") && line.size() >= 70) {
      // The fields are cut by position, the label from columns 5 to 8 and the sum from columns 59
      // to 70, so a change of the summary's layout has to be followed here. The length test above
      // guarantees that both fields are there.
      sums[fortio::trim(line.substr(4, 4))] = std::stod(line.substr(58, 12));
    } else {
      atoms = false;
    }
  }
  return sums;
}

// The distances of the listing in <code>.bvs by central atom, ascending,
// each with half a unit of its last printed digit (the listing prints as
// many decimals as the standard deviation needs).
struct listed_distance {
  double d, half_digit;
  bool operator<(const listed_distance& o) const { return d < o.d; }
};
// The listing is read with one state, the central atom named last; distances before the first such
// line are ignored. Sorting at the end uses the distance alone, so the order in which the listing
// prints neighbours does not matter.
std::map<std::string, std::vector<listed_distance>> listed_distances(const std::string& code) {
  static const std::regex atom_line(R"(Distances less than\s+\S+\s+to atom:\s+(\S+))");
  static const std::regex distance_line(R"(\)-\(\s*\S+\s*\):\s*([0-9.]+)\()");
  std::map<std::string, std::vector<listed_distance>> d;
  std::string centre;
  std::smatch m;
  for (const std::string& line : tf::file_lines(code + ".bvs")) {
    // The match refers to the text of the current line, so the label is copied into a string that
    // outlives it.
    if (std::regex_search(line, m, atom_line))
      centre = m[1];
    else if (!centre.empty() && std::regex_search(line, m, distance_line))
    {
      const std::string text = m[1];
      const std::size_t dot = text.find('.');
      // The decimals are counted from the printed text: "1.949" has three and gives 0.5 * 10^-3 =
      // 0.0005, while a number without a point gives 0.5.
      const int decimals = dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
      d[centre].push_back({std::stod(text), 0.5 * std::pow(10.0, -decimals)});
    }
  }
  for (auto& [_, v] : d) std::sort(v.begin(), v.end());
  return d;
}

// Runs valenzo inside the test process. The message is overwritten on success too, so a caller can
// check that nothing was reported.
int run_valenzo(const std::string& code, std::string* message = nullptr) {
  std::ostringstream err;
  const int status = valenzo::run(code, err);
  if (message) *message = err.str();
  return status;
}

TEST(Valenzo, SumsAndDistancesAgainstPymatgenAndGemmi) {
  for (const std::string name : {"NaCl", "MgO", "rutile", "corundum"}) {
    SCOPED_TRACE(name);
    tf::scratch dir("sums_" + name);
    fs::copy_file(data_dir + "/" + name + ".tsf", name + ".tsf");
    std::string message;
    // The message is streamed into the assertion, so a failed run shows its own reason.
    ASSERT_EQ(run_valenzo(name, &message), 0) << message;
    EXPECT_EQ(message, "");

    const auto& want = references().sums.at(name);
    const auto got = summary_sums(name);
    // Equal sizes, together with the search for each expected label below, mean that the run gives
    // no atom beyond the expected ones.
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [label, sum] : want) {
      ASSERT_TRUE(got.contains(label)) << label;
      // The summary gives every sum as a positive number.
      EXPECT_NEAR(got.at(label), std::fabs(sum), 0.01) << label;
    }

    const auto& want_d = references().dists.at(name);
    const auto listed = listed_distances(name);
    ASSERT_EQ(listed.size(), want_d.size());
    for (const auto& [label, ds] : want_d) {
      ASSERT_TRUE(listed.contains(label)) << label;
      const std::vector<listed_distance>& l = listed.at(label);
      // The sizes must agree before the loop, which indexes both vectors with the same k.
      ASSERT_EQ(l.size(), ds.size()) << label;
      // The margin is the rounding of the printed value plus a little for the arithmetic. A
      // reference of 1.9486 printed as 1.949 differs by 0.0004, within 0.00051.
      for (std::size_t k = 0; k < ds.size(); ++k) EXPECT_NEAR(l[k].d, ds[k], l[k].half_digit + 1.0e-5) << label;
    }
    EXPECT_FALSE(fs::exists("TSLB_Restraints.tpcr"));
    EXPECT_FALSE(fs::exists(name + ".bvs.part"));
  }
}

// The rutile job with its instruction lines replaced.
std::string rutile_with(const std::string& instructions) {
  // Lines are compared in upper case and by their beginning, so a longer word starting with "TOL"
  // is dropped as well. The new instructions go to the end, after the atoms, and have to bring
  // their own line ends.
  std::string job;
  for (const std::string& line : tf::file_lines(data_dir + "/rutile.tsf")) {
    const std::string u = string_utilities::u_case(line);
    if (u.starts_with("DISTANCE") || u.starts_with("BVPARM") || u.starts_with("DMAX") || u.starts_with("TOL"))
      continue;
    job += line + "\n";
  }
  return job + instructions;
}

TEST(Valenzo, ListingAndRestraintsAsAskedFor) {
  struct row {
    const char* instructions;
    bool listing, restraints, given_parameters;
  };
  // The rows ask for the listing and the restraints together, the restraints alone, and neither,
  // so that each output is seen both present and absent.
  const row rows[] = {
      {"DISTANCE\nRESTRAINTS\nDMAX 3.0\n", true, true, false},
      {"RESTRAINTS\n", false, true, false},
      {"BVPARM Ti+4 O-2 1.81438 0.31\n", false, false, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.instructions);
    tf::scratch dir("asked");
    tf::write_file("job.tsf", rutile_with(r.instructions));
    std::string message;
    ASSERT_EQ(run_valenzo("job", &message), 0) << message;
    const std::string bvs = tf::read_file("job.bvs");
    // Comparing two truth values tests both directions: the text must be there when asked for and
    // missing when not.
    EXPECT_EQ(bvs.find("Distances less than") != std::string::npos, r.listing);
    EXPECT_NE(bvs.find("BOND-VALENCE AND POLYHEDRA DISTORTIONS"), std::string::npos);
    EXPECT_EQ(bvs.find("(read from external conditions)") != std::string::npos, r.given_parameters);
    // This has to be an assertion that ends the test, because the file is read next.
    ASSERT_EQ(fs::exists("TSLB_Restraints.tpcr"), r.restraints);
    if (r.restraints) {
      EXPECT_NE(tf::read_file("TSLB_Restraints.tpcr").find("DFIX"), std::string::npos);
    }
    // The sums themselves do not depend on the listing: Ti4+ near 4 with the
    // library's table or the parameters given.
    EXPECT_NEAR(summary_sums("job").at("Ti1"), r.given_parameters ? 3.767 : 4.069, 0.01);
  }
}

TEST(Valenzo, Instructions) {
  struct row {
    std::vector<std::string> lines;
    float dmax, dangl, tolerance;
    bool listing, restraints;
    std::vector<std::string> parameters;
  };
  // Rows with several lines also fix how these combine. After "DMAX 2.0 1.0" the unreadable "DMAX
  // three" brings back 3.2 and 0.0 instead of leaving the earlier limits. In the last row the
  // parameter strings come out in upper case with their keyword removed, and the bare "BVPARM"
  // adds none.
  const row rows[] = {
      {{}, 3.2f, 0.0f, 20.0f, false, false, {}},
      {{"DMAX 2.8"}, 2.8f, 0.0f, 20.0f, false, false, {}},
      {{"  dmax  3.5  90.0", "tol 15"}, 3.5f, 90.0f, 15.0f, false, false, {}},
      {{"DMAX", "TOL"}, 3.2f, 0.0f, 20.0f, false, false, {}},
      {{"DMAX 2.0 1.0", "DMAX three", "TOL 5%"}, 3.2f, 0.0f, 20.0f, false, false, {}},
      {{"Distance", "RESTRAINTS "}, 3.2f, 0.0f, 20.0f, true, true, {}},
      // Only the first word counts: a title that speaks of distances asks
      // for nothing, nor does a longer word than TOL.
      {{"Title distances of rutile", "TOLERANCE 5"}, 3.2f, 0.0f, 20.0f, false, false, {}},
      {{"BVPARM Fe+3 O-2 1.759 0.37", "bvparm  Ti+4 O-2 1.815", "BVPARM"},
       3.2f, 0.0f, 20.0f, false, false, {"FE+3 O-2 1.759 0.37", "TI+4 O-2 1.815"}},
  };
  for (const row& r : rows) {
    const auto job = valenzo::read_instructions(r.lines);
    // The first row has no lines, so lines[0] may not be touched for it.
    SCOPED_TRACE(r.lines.empty() ? std::string("(none)") : r.lines[0]);
    EXPECT_FLOAT_EQ(job.dmax, r.dmax);
    EXPECT_FLOAT_EQ(job.dangl, r.dangl);
    EXPECT_FLOAT_EQ(job.tolerance, r.tolerance);
    EXPECT_EQ(job.listing, r.listing);
    // Restraints are asked for when the optional holds a value; the value itself is not compared.
    EXPECT_EQ(job.restraints_unit.has_value(), r.restraints);
    EXPECT_EQ(job.parameters, r.parameters);
  }
}

TEST(Valenzo, FailuresLeaveNoListing) {
  // These four lines make up a complete job. Most rows leave out or alter one part of it, so that
  // the message can be traced to that part.
  const std::string cell = "Cell 4.5937 4.5937 2.9587 90 90 90\n";
  const std::string group = "Spgr P 42/m n m\n";
  const std::string ti = "Atom Ti1 Ti+4 0.5 0.5 0.5 0.5 0.125\n";
  const std::string o = "Atom O3 O-2 0.1952 0.8048 0.5 0.5 0.25\n";
  struct row {
    const char* what;
    std::string file;  // the content of job.tsf; none when empty
    std::string message;
  };
  // An empty content means that no file is written, which is why the blank file is given as a
  // single line end.
  const row rows[] = {
      {"no file", "", "The file job.tsf does not exist"},
      // The library's messages.
      {"a blank file", "\n", "Bad Cell Parameters"},
      {"no cell", group + ti + o, "Bad Cell Parameters"},
      {"no group", cell + ti + o, "Problems reading the Space Group symbol/number"},
      {"a species without valence", cell + group + "Atom Ti1 Ti 0.5 0.5 0.5 0.5 0.125\n" + o,
       "The Atom Ti1       has not charge"},
      {"no atoms", cell + group + "DISTANCE\n", "No atoms in the file job.tsf"},
  };
  for (const row& r : rows) {
    // Each failure is run with and without a listing from an earlier run: the old one must keep
    // its content, and where there was none, none may appear.
    for (const bool old : {false, true}) {
      SCOPED_TRACE(std::string(r.what) + (old ? ", over an older listing" : ""));
      tf::scratch dir("failure");
      if (!r.file.empty()) tf::write_file("job.tsf", r.file);
      if (old) tf::write_file("job.bvs", "an older listing\n");
      std::string message;
      EXPECT_EQ(run_valenzo("job", &message), 1);
      EXPECT_TRUE(message.starts_with(" => ")) << message;
      EXPECT_NE(message.find(r.message), std::string::npos) << message;
      if (old)
        EXPECT_EQ(tf::read_file("job.bvs"), "an older listing\n");
      else
        EXPECT_FALSE(fs::exists("job.bvs"));
      EXPECT_FALSE(fs::exists("job.bvs.part"));
    }
  }
}

// A file of the run that cannot be written whole (here on a full device)
// fails the run with the file named, and leaves no listing.
TEST(Valenzo, AFullDiskFailsTheRun) {
  // The device is found on Linux; elsewhere the test is skipped and does not count as failed.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct row {
    const char* file;
    std::string message;
  };
  const row rows[] = {
      {"job.bvs.part", "The file job.bvs.part cannot be written"},
      {"job_sum.bvs", "The bond-valence summary file cannot be written: job_sum.bvs"},
      {"TSLB_Restraints.tpcr", "The restraint file TSLB_Restraints.tpcr could not be written"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.file);
    tf::scratch dir("full_disk");
    // Both instructions are needed: without RESTRAINTS the restraint file would not be written,
    // and its row could not fail.
    tf::write_file("job.tsf", rutile_with("DISTANCE\nRESTRAINTS\n"));
    // The link stands where the run will create its file. Opening it succeeds and the writes fail
    // for want of space, which exercises the check after writing and not the one on opening.
    fs::create_symlink("/dev/full", r.file);
    std::string message;
    EXPECT_EQ(run_valenzo("job", &message), 1);
    EXPECT_NE(message.find(r.message), std::string::npos) << message;
    // This holds for each row, so a failure in the summary or the restraint file also keeps the
    // listing from appearing.
    EXPECT_FALSE(fs::exists("job.bvs"));
  }
}

TEST(Valenzo, BinaryOnTheBundledExample) {
  tf::scratch dir("example");
  for (const auto& f : fs::directory_iterator(std::string(TESS_DATA_DIR) + "/../../examples/gvalenzo"))
    fs::copy_file(f.path(), f.path().filename());
  ASSERT_EQ(tf::run_process(VALENZO_BINARY, {"rutile"}, "", "", "err.txt"), 0) << tf::read_file("err.txt");
  EXPECT_EQ(tf::read_file("err.txt"), "");
  EXPECT_TRUE(fs::exists("rutile.bvs"));
  // The reference may carry the sign of the charge while the summary prints positive sums, hence
  // the absolute value.
  EXPECT_NEAR(summary_sums("rutile").at("Ti1"), std::fabs(references().sums.at("rutile").at("Ti1")), 0.01);

  // A code without its file: status 1, a message naming the file, nothing
  // written. A wrong command line: the usage.
  fs::create_directory("empty");
  fs::current_path("empty");
  // The error text goes to the parent directory, so that the check for an empty directory below
  // sees only what valenzo itself left.
  EXPECT_EQ(tf::run_process(VALENZO_BINARY, {"nothere"}, "", "", "../err.txt"), 1);
  EXPECT_NE(tf::read_file("../err.txt").find("nothere.tsf"), std::string::npos);
  EXPECT_TRUE(fs::is_empty("."));
  EXPECT_EQ(tf::run_process(VALENZO_BINARY, {}, "", "", "../err.txt"), 1);
  EXPECT_NE(tf::read_file("../err.txt").find("Usage: valenzo <code>"), std::string::npos);
  // Steps back out of the subdirectory before the scratch object is destroyed at the end of the
  // test.
  fs::current_path("..");
}

}  // namespace
