// The console entry in process: how the command line names the job, the data
// file and the log, and the prompt loop.
#include <gtest/gtest.h>

#include "dfxpc.h"
#include "pravon_2k.h"
#include "pravon_test_support.h"

namespace {

using namespace pravon_test;
namespace io = pravon_inout;

class Entry : public scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    write_file("job.pcr", minimal_pcr("Job"));
    write_file("other.pcr", minimal_pcr("Other"));
    for (const char* code : {"job", "other"}) write_reflection_file(code);
  }
  // The entry's output; its status is 0 after the normal end, 1 after a stop.
  std::vector<std::string> run(std::vector<std::string> args, const std::string& typed = "", int status = 0) {
    fortio::feed_input in(typed);
    fortio::capture_output out;
    EXPECT_EQ(dfxpc::run(std::move(args)), status);
    return out.lines();
  }
  // Jobs that name their data files, so that the reader asks for none.
  void jobs_naming_their_data() {
    write_file("job.pcr", minimal_multi_pcr("Job", 1));
    write_file("other.pcr", minimal_multi_pcr("Other", 1));
  }
  static long count(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
  }
};

// The banner's program line: one per banner.
const std::string banner_first = " =>        " + pravon_2k::program_line();
const std::string start_prefix = " => START Date:";

long starts(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

TEST(GetCommand, JoinsTrimsAndCuts) {
  pravon_2k::set_arguments({"job  ", "  data.xy", std::string(130, 'a')});
  std::string line(256, ' ');
  int n = 0;
  pravon_2k::get_command(line, &n);
  // Only trailing blanks go; an argument's leading blanks stay inside the line.
  EXPECT_EQ(fortio::trim(line), "job   data.xy " + std::string(120, 'a'));
  EXPECT_EQ(n, 3 + 3 + 7 + 1 + 120);
  std::string short_line(8, ' ');
  pravon_2k::get_command(short_line);
  EXPECT_EQ(short_line, "job   da");
  pravon_2k::set_arguments({});
  pravon_2k::get_command(line, &n);
  EXPECT_EQ(n, 0);
}

TEST_F(Entry, OneArgumentRunsOnceWithTheCodeAsDataFile) {
  const auto lines = run({"job"});
  EXPECT_EQ(lines.at(1), banner_first);
  EXPECT_EQ(starts(lines, start_prefix), 1);
  EXPECT_EQ(io::job_code, "job");
  EXPECT_EQ(io::pattern_data_file[1], "job");
  EXPECT_TRUE(io::pattern_data_ext[1].empty());
  EXPECT_EQ(lines.back(), " => END");
  EXPECT_EQ(count(lines, " =>            - job"), 1);
  EXPECT_EQ(count(lines, " => PCR  File  : job"), 1);
}

TEST_F(Entry, CodeLosesItsExtensionDataFileIsSplit) {
  run({"job.pcr", "d1.xy"});
  EXPECT_EQ(io::job_code, "job");
  EXPECT_EQ(io::pattern_data_file[1], "d1");
  EXPECT_EQ(io::pattern_data_ext[1], ".xy");
  // Each run starts from the one-pattern file (a run writes it back in the
  // multi-pattern layout, which names its data file).
  write_file("job.pcr", minimal_pcr("Job"));
  run({"job", "d2"});
  EXPECT_EQ(io::pattern_data_file[1], "d2");
  EXPECT_TRUE(io::pattern_data_ext[1].empty());
  write_file("job.pcr", minimal_pcr("Job"));
  run({"job", "d3.longextension"});
  EXPECT_EQ(io::pattern_data_ext[1], ".longe");
}

// Only the last component of a path has an extension: a job or data file in
// a folder whose name holds a dot ("v1.2/", "../", "./") keeps its path.
TEST_F(Entry, ADotInAFolderNameStartsNoExtension) {
  fs::create_directory("v1.2");
  write_file("v1.2/job.pcr", minimal_pcr("Job"));
  write_reflection_file("v1.2/job");
  struct row {
    std::vector<std::string> args;
    std::string code, data, ext, listing;
  };
  const row rows[] = {
      {{"v1.2/job"}, "v1.2/job", "v1.2/job", "", "v1.2/job.out"},
      {{"v1.2/job.pcr", "v1.2/d1.xy"}, "v1.2/job", "v1.2/d1", ".xy", "v1.2/job.out"},
      {{"./job"}, "./job", "./job", "", "job.out"},
      {{"../" + fs::current_path().filename().string() + "/job"}, "", "", "", "job.out"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.args[0]);
    write_file("v1.2/job.pcr", minimal_pcr("Job"));
    write_file("job.pcr", minimal_pcr("Job"));
    fs::remove(r.listing);
    run(r.args);
    const std::string code = r.code.empty() ? r.args[0] : r.code;
    EXPECT_EQ(fortio::trim(io::job_code), code);
    EXPECT_EQ(fortio::trim(io::pattern_data_file[1]), r.data.empty() ? code : r.data);
    EXPECT_EQ(fortio::trim(io::pattern_data_ext[1]), r.ext);
    EXPECT_TRUE(fs::exists(r.listing));
  }
}

TEST_F(Entry, ThirdWordAppendsTheRunToALog) {
  const auto screen = run({"job", "d1.xy", "my", "log"});
  const std::vector<std::string> head(screen.begin() + 8, screen.begin() + 11);
  EXPECT_EQ(head, (std::vector<std::string>{" =>                       PCR file: job.pcr",
                                            " =>                       DAT file: d1.dat",
                                            " =>    Pravon log-output in file: my log.log"}));
  EXPECT_EQ(screen.size(), 11u);  // the banner and three lines; the rest goes to the log
  run({"job", "d1.xy", "my", "log"});
  const auto log = file_lines("my log.log");
  EXPECT_EQ(count(log, banner_first), 2);
  EXPECT_EQ(starts(log, start_prefix), 2);
  EXPECT_EQ(log.back(), " => END");
}

TEST_F(Entry, SequentialModeByItsWordAlone) {
  // No data file data1.dat .. data3.dat: the series ends before its runs.
  for (const char* word : {"cyc", "CYC", "Cyc"}) {
    const auto lines = run({word, "job", "data", "1", "3"}, "\n");
    EXPECT_EQ(lines, (std::vector<std::string>{" ", "", " => Abnormal end... Illegal format of names of data files! ",
                                               " => Press <Enter> to close this session ....", " => END"}))
        << word;
    EXPECT_EQ(io::sequential_flag, 1);
  }
  // Job codes that begin with the word, or are it with an extension, are
  // job codes: the job runs on its own control file.
  for (const char* code : {"cycle", "Cyc2", "cyc.pcr"}) {
    SCOPED_TRACE(code);
    const std::string stem = fs::path(code).stem().string();
    write_file(stem + ".pcr", minimal_pcr("Job"));
    write_reflection_file(stem);
    const auto lines = run({code});
    EXPECT_EQ(io::sequential_flag, 0);
    EXPECT_EQ(fortio::trim(io::job_code), stem);
    EXPECT_EQ(count(lines, " => PCR  File  : " + io::job_code), 1);
    EXPECT_TRUE(fs::exists(stem + ".out"));
    EXPECT_FALSE(fs::exists(".log"));
  }
}

TEST_F(Entry, PromptFlows) {
  jobs_naming_their_data();
  struct flow {
    const char* typed;
    long runs, banners;
    const char* last;
    int status;
  };
  const flow flows[] = {
      {"\n", 0, 1, "  ==> Give the code of the files (xx for xx.pcr):  =>  No input file has been provided!", 1},
      {"job\n\n", 1, 1, "         (s:same, a:another problem):  => END", 0},
      {"job\ns\nS\nn\n", 3, 1, "         (s:same, a:another problem):  => END", 0},
      {"job\na\nother\nq\n", 2, 2, "         (s:same, a:another problem):  => END", 0},
      {"cyc\n", 0, 1, " => END", 0},
  };
  for (const flow& f : flows) {
    const auto lines = run({}, f.typed, f.status);
    EXPECT_EQ(starts(lines, start_prefix), f.runs) << f.typed;
    EXPECT_EQ(count(lines, banner_first), f.banners) << f.typed;
    EXPECT_EQ(lines.back(), f.last) << f.typed;
  }
}

TEST_F(Entry, PromptTextsAndTheContinueQuestion) {
  jobs_naming_their_data();
  const auto lines = run({}, "job\n\n");
  // The prompts end no line: the next line written continues them.
  EXPECT_EQ(lines.at(8), "  ==> Give the code of the files (xx for xx.pcr):   ");
  EXPECT_EQ(lines.at(lines.size() - 2), " => Do you want to continue (<cr>=N)? ");
  EXPECT_EQ(lines.at(lines.size() - 1), "         (s:same, a:another problem):  => END");
}

}  // namespace
