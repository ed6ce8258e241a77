// Sequential mode of the console program as a process, in a scratch copy of
// the corundum job with numbered copies of its data: the naming modes, the
// order of the series, missing numbers, the kept result files, the log, the
// progress lines, and the sequential-results file read back as the plotting
// program reads it.
#include <gtest/gtest.h>

#include <sstream>

#include "pravon_test_support.h"

namespace {

using namespace pravon_test;

const fs::path example = fs::path(TESS_DATA_DIR) / ".." / ".." / "examples" / "corundum";

class Sequential : public scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    fs::copy_file(example / "corundum.pcr", "corundum.pcr");
  }
  // Numbered copies of the corundum data.
  void data_files(const std::vector<std::string>& names) {
    for (const std::string& n : names) fs::copy_file(example / "corundum.dat", n);
  }
  // Runs "pravon cyc <words>" with stdin from the text and checks its exit
  // status; the standard output.
  std::vector<std::string> run(std::vector<std::string> words, const std::string& typed = "\n", int status = 0) {
    write_file("typed.txt", typed);
    std::vector<std::string> argv = {PRAVON_BINARY, "cyc"};
    argv.insert(argv.end(), words.begin(), words.end());
    EXPECT_EQ(pravon_test::run_program(argv, "typed.txt", "console.txt", "errors.txt"), status);
    EXPECT_EQ(read_file("errors.txt"), "");
    return file_lines("console.txt");
  }
  // The data files named by the progress lines, in order.
  static std::vector<std::string> processed(const std::vector<std::string>& console) {
    std::vector<std::string> names;
    const std::string tag = "      ## Pravon processing ";
    for (const std::string& l : console)
      if (l.rfind(tag, 0) == 0) names.push_back(fortio::trim(l.substr(tag.size(), 59 - tag.size())));
    return names;
  }
};

TEST_F(Sequential, NamingModesOrderAndMissingNumbers) {
  struct series_case {
    const char* what;
    std::vector<std::string> files, words, runs;
  };
  const series_case cases[] = {
      {"plain names", {"cor7.dat", "cor8.dat", "cor12.dat"}, {"corundum", "cor", "7", "12"},
       {"cor7.dat", "cor8.dat", "cor12.dat"}},
      {"zero-padded names", {"abc001.dat", "abc002.dat", "abc010.dat"}, {"corundum", "abc", "1", "10"},
       {"abc001.dat", "abc002.dat", "abc010.dat"}},
      {"a descending series", {"d1.dat", "d2.dat", "d3.dat"}, {"corundum", "d", "3", "1"},
       {"d3.dat", "d2.dat", "d1.dat"}},
      {"the opener's extensions", {"u5.uxd", "u6.dat", "u7.csv"}, {"corundum", "u", "5", "7"},
       {"u5.uxd", "u6.dat", "u7.csv"}},
      {"an extension given", {"x1.xy", "x2.dat", "x3.xy"}, {"corundum", "x.xy", "1", "3"}, {"x1.xy", "x3.xy"}},
  };
  for (const series_case& c : cases) {
    SCOPED_TRACE(c.what);
    data_files(c.files);
    const std::vector<std::string> console = run(c.words);
    EXPECT_EQ(processed(console), c.runs);
    EXPECT_EQ(console.at(console.size() - 4), " => Number of processed files: " + fortio::edit("I5", static_cast<int>(c.runs.size())));
    EXPECT_EQ(console.back(), " => END");
  }
}

TEST_F(Sequential, ConsoleLinesAndTheLog) {
  data_files({"s1.dat", "s2.dat"});
  const std::vector<std::string> console = run({"corundum", "s", "1", "2"});
  const std::string hyphens = "    " + std::string(76, '-');
  const std::vector<std::string> expected = {
      " ",
      "",
      " ",
      hyphens,
      fortio::fixlen("    -- Running Pravon.2k, Version 3.40 (March 2025), in sequential mode ... ", 80),
      hyphens,
      " ",
      // The chi2 of each run's pattern, that of its summary.
      "      ## Pravon processing s1.dat                          : Chi2 =    0.986    ",
      "      ## Pravon processing s2.dat                          : Chi2 =    0.986    ",
      "",
      "",
      "    ",
      " => Number of processed files:     2",
      " => Normal end...Details in corundum.log file",
      " => Press <Enter> to close this session ....",
      " => END"};
  EXPECT_EQ(console, expected);
  // Every message of the runs is in the log, after its head; each run ends
  // with a line of hyphens.
  const std::vector<std::string> log = file_lines("corundum.log");
  ASSERT_GT(log.size(), 20u);
  EXPECT_EQ(log.at(9), std::string(21, ' ') + "L O G   F I L E");
  EXPECT_EQ(log.at(12), " => Analysis of data files of code: s");
  EXPECT_EQ(log.at(13), "    between  numbers    1 and    2");
  EXPECT_EQ(log.at(14), " => The code of the starting *.pcr file is:corundum");
  EXPECT_EQ(std::count(log.begin(), log.end(), " => Reading intensity file of pattern  1  s1"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string(80, '-')), 2);
  // The listing and summary go after each run.
  EXPECT_FALSE(fs::exists("corundum.out"));
  EXPECT_FALSE(fs::exists("corundum.sum"));
}

TEST_F(Sequential, KeptResultFiles) {
  data_files({"k1.dat", "k2.dat"});
  // Result files as a run leaves them (the output writer is not built yet).
  for (const char* f : {"corundum.prf", "corundum1.hkl", "corundum1.mic", "corundum_strain_1.str",
                        "corundum_size_1.siz", "corundum_1.dis"})
    write_file(f, std::string(f) + "\n");
  write_file("k1_1.hkl", "an old copy\n");
  struct keep_case {
    const char* letters;
    std::vector<std::string> kept;
  };
  const keep_case cases[] = {
      {"ynyn", {"k1.prf", "k2.prf", "k1_1.mic", "k2_1.mic", "k1_strain_1.str", "k2_strain_1.str", "k1_size_1.siz",
                "k2_size_1.siz"}},
      {"n y n y", {"k1_1.hkl", "k2_1.hkl", "k1_1.dis", "k2_1.dis"}},
  };
  const std::vector<std::string> copies = {"k1.prf",          "k2.prf",          "k1_1.hkl",        "k2_1.hkl",
                                           "k1_1.mic",        "k2_1.mic",        "k1_strain_1.str", "k2_strain_1.str",
                                           "k1_size_1.siz",   "k2_size_1.siz",   "k1_1.dis",        "k2_1.dis"};
  for (const keep_case& c : cases) {
    SCOPED_TRACE(c.letters);
    for (const std::string& f : copies)
      if (f != "k1_1.hkl") fs::remove(f);
    std::vector<std::string> words = {"corundum", "k", "1", "2"};
    std::istringstream letters(c.letters);
    for (std::string w; letters >> w;) words.push_back(w);
    run(words);
    for (const std::string& f : copies) {
      const bool kept = std::find(c.kept.begin(), c.kept.end(), f) != c.kept.end();
      if (f != "k1_1.hkl" || kept) {
        EXPECT_EQ(fs::exists(f), kept) << f;
      }
    }
    if (std::string(c.letters) == "ynyn") {
      EXPECT_EQ(read_file("k2.prf"), read_file("corundum.prf"));  // the run's profile file
      EXPECT_EQ(read_file("k1_1.hkl"), "an old copy\n");
    }
  }
  EXPECT_EQ(read_file("k1_1.hkl"), "corundum1.hkl\n");  // the old copy replaced
  EXPECT_TRUE(fs::exists("corundum.prf"));              // the sources stay
}

TEST_F(Sequential, NoFileFound) {
  struct none_case {
    const char* what;
    std::vector<std::string> words, tail;
    int status;
  };
  const none_case cases[] = {
      {"no name in either mode", {"corundum", "none", "1", "3"},
       {" => Abnormal end... Illegal format of names of data files! ", " => Press <Enter> to close this session ....",
        " => END"}, 0},
      {"a number of 0", {"corundum", "z", "0", "2"},
       {" => Abnormal end... Illegal format of names of data files! ", " => Press <Enter> to close this session ....",
        " => END"}, 0},
      {"a command without numbers", {"corundum", "z"}, {"  ==> Error in command line! "}, 1},
  };
  data_files({"z1.dat", "z2.dat"});
  for (const none_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> console = run(c.words, "\n", c.status);
    ASSERT_GE(console.size(), c.tail.size());
    EXPECT_EQ(std::vector<std::string>(console.end() - static_cast<long>(c.tail.size()), console.end()), c.tail);
  }
}

// The sequential-results file as the plotting program reads it: lines found
// by their keyword in column 1, the phase count from column 7 of NPHASE, the
// count and first temperature from column 7 of PARVAL, the chi2 from column
// 13 of GLOBAL_CHI_2, and the lines of a block after GLOBAL_CHI_2 counted in
// the first block (up to the next NEW_REFINEMENT), each a number, a label of
// 20 characters and two values.
struct seq_reading {
  int phases = 0;
  int lines_per_block = 0;
  std::vector<int> counts;
  std::vector<float> temperatures, chi2;
  std::vector<std::vector<std::string>> labels;  // per block
};

seq_reading read_seq(const std::vector<std::string>& lines) {
  seq_reading r;
  auto free_numbers = [](const std::string& text) {
    std::istringstream s(text);
    std::vector<double> v;
    for (double x; s >> x;) v.push_back(x);
    return v;
  };
  int first_chi2 = -1, second_new = -1;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string& l = lines[static_cast<std::size_t>(i)];
    if (l.rfind("NEW_REFINEMENT", 0) == 0 && first_chi2 >= 0 && second_new < 0) second_new = i;
    if (l.rfind("NPHASE", 0) == 0) r.phases = static_cast<int>(free_numbers(l.substr(6)).at(0));
    if (l.rfind("PARVAL", 0) == 0) {
      const std::vector<double> v = free_numbers(l.substr(6));
      r.counts.push_back(static_cast<int>(v.at(0)));
      r.temperatures.push_back(static_cast<float>(v.at(1)));
    }
    if (l.rfind("GLOBAL_CHI_2", 0) == 0) {
      r.chi2.push_back(static_cast<float>(free_numbers(l.substr(12)).at(0)));
      if (first_chi2 < 0) first_chi2 = i;
    }
  }
  if (second_new < 0) return r;  // one block: the count cannot be known
  r.lines_per_block = second_new - first_chi2 - 1;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    if (lines[static_cast<std::size_t>(i)].rfind("GLOBAL_CHI_2", 0) != 0) continue;
    std::vector<std::string> labels;
    for (int k = 1; k <= r.lines_per_block; ++k) {
      const std::string& l = lines.at(static_cast<std::size_t>(i + k));
      labels.push_back(l.substr(6, 20));
      EXPECT_EQ(free_numbers(l.substr(26)).size(), 2u) << l;
    }
    r.labels.push_back(labels);
  }
  return r;
}

TEST_F(Sequential, ResultsFileOfTwoSeries) {
  data_files({"t1.dat", "t2.dat", "t3.dat"});
  run({"corundum", "t", "1", "3"});
  fs::copy_file(example / "corundum.pcr", "corundum.pcr", fs::copy_options::overwrite_existing);
  run({"corundum", "t", "1", "3"});
  const seq_reading r = read_seq(file_lines("corundum.seq"));
  EXPECT_EQ(r.counts, (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(r.phases, 1);
  EXPECT_EQ(r.temperatures, std::vector<float>(6, 295.0f));  // the data files' TEMP
  // Each run refines the simulated data to a chi2 of about 1.1.
  ASSERT_EQ(r.chi2.size(), 6u);
  for (float c : r.chi2) EXPECT_NEAR(c, 1.10f, 0.01f);
  // One phase (three lines) and the fourteen refined parameters of the job.
  EXPECT_EQ(r.lines_per_block, 3 + 14);
  ASSERT_EQ(r.labels.size(), 6u);
  for (const auto& labels : r.labels) {
    EXPECT_EQ(labels.at(0), "         R_Bragg(%):");
    EXPECT_EQ(labels.at(1), "   Unit_Cell_Volume:");
    EXPECT_EQ(labels.at(2), "    Weight_Fraction:");
  }
}

// Messages that go to a log file on a full disk (the full device behind a link
// of its name): the run fails, and the failure is said on the standard error,
// the one place left to say it. The sequential mode's log, and the log of a
// single run named on the command line.
TEST_F(Sequential, ALogThatCannotBeWrittenIsSaidOnTheStandardError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no full device";
  data_files({"f1.dat", "corundum.dat"});
  struct log_case {
    std::vector<std::string> argv;
    const char* log;
  };
  const log_case cases[] = {
      {{PRAVON_BINARY, "cyc", "corundum", "f", "1", "1"}, "corundum.log"},
      {{PRAVON_BINARY, "corundum", "corundum", "run"}, "run.log"},
  };
  write_file("typed.txt", "\n");
  for (const log_case& c : cases) {
    SCOPED_TRACE(c.log);
    fs::copy_file(example / "corundum.pcr", "corundum.pcr", fs::copy_options::overwrite_existing);
    fs::create_symlink("/dev/full", c.log);
    EXPECT_EQ(pravon_test::run_program(c.argv, "typed.txt", "console.txt", "errors.txt"), 1);
    EXPECT_EQ(file_lines("errors.txt"), std::vector<std::string>{std::string(" => Error writing file: ") + c.log +
                                                                 " (write failed on " + c.log +
                                                                 " (No space left on device))"});
    fs::remove(c.log);
  }
}

}  // namespace
