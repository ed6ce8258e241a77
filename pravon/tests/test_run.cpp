// One run of a job: the listing headers, the
// start and end lines and the timing, and every error stop of the run.
#include <gtest/gtest.h>

#include "extinction_correction.h"
#include "pravon.h"
#include "pravon_2k.h"
#include "pravon_test_support.h"

namespace {

using namespace pravon_test;
namespace io = pravon_inout;

// Every call returns the same instant, so the dates in the listings can be compared literally and
// a run lasts 0.000 seconds. The tick count agrees with the time of day: 12 h 34 min 56 s is 45296
// s, which at 1000 ticks per second plus 789 ms gives 45296789.
pravon_util::clock_reading noon() {
  pravon_util::clock_reading r;
  r.year = 2024;
  r.month = 6;
  r.day = 30;
  r.hour = 12;
  r.minute = 34;
  r.second = 56;
  r.millisecond = 789;
  r.rate = 1000;
  r.count = 45296789;
  return r;
}

// Fixture for whole runs: each test writes its control file, captures the console and calls
// pravon, then looks at the files, the console lines and the global state that the run left.
class Run : public scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    pravon_util::set_clock(noon);
    // The job names are globals that outlive a test, and some tests below leave another job code
    // behind, so they are set again before each one. Patterns count from 1.
    io::job_code = "job";
    io::pattern_data_file[1] = "job";
  }
};

// These texts stay at namespace scope and above the stop table: the table keeps bare pointers into
// some of them, so they must be built before it and live as long as it does.
const std::string pcr = minimal_pcr("Test job");
const std::string resolution_job = minimal_pcr("Title", 1);
// The job with an observed pattern whose data file is missing, and with a
// code whose parameter number is above MaxPARAM.
const std::string observed_job = observed_pcr("Test job");
const std::string bad_code_job = bad_code_pcr("Test job");

TEST_F(Run, ListingsAndMessagesOfANormalRun) {
  write_file("job.pcr", pcr);
  // The capture has to exist before the run starts, or the first console lines would be missed.
  fortio::capture_output out;
  pravon(0);
  const std::string date = "    Date: 30/06/2024  Time: 12:34:56.789";
  const std::string date70 = fortio::fixlen(date, 70);
  const std::string stars = std::string(8, ' ') + std::string(58, '*');
  // The frame around the echo of the set-up.
  const std::vector<std::string> head = {
      "",
      "",
      stars,
      std::string(8, ' ') + pravon_2k::program_line(),
      stars,
      "                       M U L T I -- P A T T E R N",
      "            Rietveld, Profile Matching & Integrated Intensity",
      "                 Refinement of X-ray and/or Neutron Data",
      "",
      "",
      date70,
      "",
      " => PCR file code: job",
  };
  const std::vector<std::string> tail = {
      " ",
      "              CPU Time:     0.000 seconds",
      "                            0.000 minutes",
      "",
      " => Run finished at: " + date70,
  };
  // Both listings carry the same frame; only what lies between head and tail may differ.
  for (const char* name : {"job.out", "job.sum"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> listing = file_lines(name);
    // Head has 13 lines and tail 5, so at least 19 lines are required. This keeps the two slices
    // below inside the listing and apart from each other.
    ASSERT_GT(listing.size(), head.size() + tail.size());
    EXPECT_EQ(std::vector<std::string>(listing.begin(), listing.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(std::vector<std::string>(listing.end() - static_cast<long>(tail.size()), listing.end()), tail);
  }
  // The listing ends its run with the end-of-run block (final values and the
  // dimension table) before the timing.
  const std::vector<std::string> lst = file_lines("job.out");
  EXPECT_NE(std::find(lst.begin(), lst.end(), "      SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:"),
            lst.end());
  // The tail begins at size - 5, so size - 7 is the last row of the dimension table, with one line
  // between it and the timing.
  EXPECT_EQ(lst[lst.size() - tail.size() - 2],
            "    NSOL    =       10 Max.num. of solutions to be stored in Montecarlo searchs   ");
  const std::vector<std::string> console = {
      "  ",
      " => START Date:30/06/2024  Time => 12:34:56.789",
      " => Reading control file *.PCR ...",
      "    => Generating reflections for pattern:       1",
      " => End of preliminary calculations !",
      // A calculated pattern (Job 2): one calculation, no refinement.
      "  ",
      "    ===================>>> CYCLE:       1",
      "  ",
      " => Control file *.pcr: job.pcr",
      " => Pattern: job",
      " => Ordering reflections contributing to each point for pattern:       1",
      " => Calculation of Yi for all points + Normal Matrix & Vector...",
      " => Calculation for pattern:       1",
      " => Normal end, final calculations and writing...",
      "  ",
      "  ",
      " =>              CPU Time:     0.000 seconds",
      " =>                            0.000 minutes",
      "  ",
      " => END   Date:30/06/2024  Time => 12:34:56.789",
  };
  // The whole console is compared, not a part of it, so an added, lost or reordered message
  // anywhere in the run fails here.
  EXPECT_EQ(out.lines(), console);
  EXPECT_FALSE(fortio::is_open(7));
  EXPECT_FALSE(fortio::is_open(1));  // closed by the output writer
  EXPECT_EQ(pravon_params::refinement_state.pattern[1].Job, 2);
}

// Only job.new exists, so with argument 1 the run must read that file, still name its listings
// after the job code, and create no job.pcr.
TEST_F(Run, GeneratedControlFileKeepsTheListingNames) {
  write_file("job.new", pcr);
  fortio::capture_output out;
  pravon(1);
  EXPECT_TRUE(fs::exists("job.out"));
  EXPECT_TRUE(fs::exists("job.sum"));
  EXPECT_FALSE(fs::exists("job.pcr"));
}

struct stop_case {
  const char* what;
  // An empty string differs from nullptr: it creates an empty control file, which opens but fails
  // at its first line.
  const char* control;  // control file text, nullptr: none
  bool listing_dir;     // job.out is a folder
  std::vector<std::string> tail;  // last console lines
};

class RunStops : public Run, public ::testing::WithParamInterface<stop_case> {};

TEST_P(RunStops, EndTheProgramWithTheirMessages) {
  const stop_case& c = GetParam();
  if (c.control) write_file("job.pcr", c.control);
  // A folder that already has the listing's name makes opening the listing fail.
  if (c.listing_dir) fs::create_directory("job.out");
  fortio::capture_output out;
  // A stop reaches the caller as an exception, so the test process survives and can examine the
  // console afterwards.
  EXPECT_THROW(pravon(0), io::program_stop);
  const std::vector<std::string> lines = out.lines();
  ASSERT_GE(lines.size(), c.tail.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(c.tail.size()), lines.end()), c.tail);
  // The reading message must appear exactly when both the control file and the listing could be
  // opened. This pins the order: a failure to open either one comes before any reading.
  EXPECT_EQ(std::find(lines.begin(), lines.end(), " => Reading control file *.PCR ...") != lines.end(),
            c.control != nullptr && !c.listing_dir);
}

// Each tail holds only the final console lines, so earlier output of a case is not checked. The
// cases run from failures to open files, through reading errors, to errors of the set-up.
const stop_case stop_cases[] = {
    {"no control file", nullptr, false, {" => Error opening file: job.pcr Unit: 1"}},
    {"listing cannot be created", "x\n", true, {" => Error opening file: job.out Unit: 7"}},
    {"empty control file", "", false,
     {" => Error reading the PCR file:", " =>  Error reading the *.PCR at the first line", " => Program interrupted"}},
    {"control file ends before its data lines", "Title\n! comment only\n   2   7\n", false,
     {" => Error reading the PCR file:", " => Non FATAL End of file !,  logical unit:    1",
      " => Program interrupted"}},
    {"reader fails through the file table", resolution_job.c_str(), false,
     {" =>Error opening Instrumental Resolution File: job.irf"}},
    {"set-up fails through the file table", observed_job.c_str(), false,
     {" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=job Unit: 4"}},
    {"set-up finds a code error", bad_code_job.c_str(), false,
     {"    => Generating reflections for pattern:       1", " => W A R N I N G : error after modifying codes!", " => Error during treating the content of the PCR file:",
      " =>                        Error in a code:      5011.00",
      " =>    The maximum number of parameters is:  500", " => Program interrupted"}},
};

INSTANTIATE_TEST_SUITE_P(Steps, RunStops, ::testing::ValuesIn(stop_cases), case_name());

// An extinction error that the calculation left (the integrated-data
// corrections set it) is reported after the output files.
TEST_F(Run, ExtinctionErrorIsReportedAndTheRunGoesOn) {
  write_file("job.pcr", pcr);
  // The flag is raised before the run starts, so the test also requires that the run does not
  // clear it before reporting.
  extinction_correction::err_extinction = 1;
  extinction_correction::err_extinction_mess = " => Extinction correction: negative argument of a square root";
  fortio::capture_output out;
  pravon(0);
  // Lowered before the assertions, because a failing ASSERT leaves the test at once and would pass
  // the global flag on to later tests.
  extinction_correction::err_extinction = 0;
  const std::vector<std::string> lines = out.lines();
  const auto it = std::find(lines.begin(), lines.end(),
                            " => Extinction correction: negative argument of a square root");
  ASSERT_NE(it, lines.end());
  EXPECT_EQ(*(it + 1), "  ");  // then the timing
}

// The order of the jobs is the point: the two-pattern job switches suffixes on, and the following
// one-pattern job must switch them off again in the same process.
TEST_F(Run, OnePatternJobAfterAMultiPatternJobHasNoSuffixes) {
  write_file("multi.pcr", minimal_multi_pcr("Two patterns", 2));
  write_file("job.pcr", pcr);
  fortio::capture_output out;
  io::job_code = "multi";
  pravon(0);
  EXPECT_EQ(io::pattern_suffix_mode, 1);
  EXPECT_GE(pravon_params::TXV.cols(), 2);
  io::job_code = "job";
  pravon(0);
  EXPECT_EQ(io::pattern_suffix_mode, 0);
  io::openfile(11, 1, 1);
  // With suffixes off, pattern 1 opens the plain job.prf.
  EXPECT_EQ(fortio::unit_file_name(17), "job.prf");
}

TEST_F(Run, LaterJobWithMorePatternsFitsTheArrays) {
  write_file("job.pcr", pcr);
  write_file("three.pcr", minimal_multi_pcr("Three patterns", 3));
  fortio::capture_output out;
  pravon(0);
  // A one-pattern job leaves two columns, which would be too few for the next job, so the
  // three-pattern run has to enlarge the arrays instead of reusing them.
  EXPECT_EQ(pravon_params::Y.cols(), 2);
  io::job_code = "three";
  pravon(0);
  EXPECT_EQ(pravon_params::refinement_state.NPATT, 3);
  EXPECT_EQ(pravon_params::Y.cols(), 3);
  EXPECT_EQ(pravon_params::IWW.cols(), 3);
  EXPECT_EQ(pravon_params::refinement_state.MaxPOINT, 70000);
}

}  // namespace
