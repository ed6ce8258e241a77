// Command 94 with the tests' child program as the refinement program: the control file
// and data code it gets, the .new copy, the job kinds, multi-pattern jobs, the profile
// plotted after the run (only when the run wrote it), the after-run edit; the reading box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "plot_fixture.h"
#include "pvu_run_refinement.h"

namespace {

namespace fs = std::filesystem;
namespace hl = realwin::headless;
using plotvue_params::pv;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    out.push_back(text.substr(at, end - at));
  return out;
}

std::string control_file(const std::string& job_line, const std::string& before = "") {
  return "COMM a test job\n! comment line\n" + before + job_line + "\n! more\n";
}

class RefinementRuns : public plot_test::plot_fixture {
 protected:
  void SetUp() override {
    plot_fixture::SetUp();
    job_ = dir_ / "job";
    fs::create_directories(job_);
    settings("");
  }
  // The settings of the run (the PLOTVUE folder's, read again by the reset after the
  // run): the child as the refinement program, the after-run words.
  void settings(const std::string& after_run) {
    fs::current_path(dir_);  // the file dialogs move it
    setenv("PLOTVUE", dir_.c_str(), 1);
    write_file("plotvue.set", "[RUN PROGRAMS]\n  Pravon = " + std::string(PLOTVUE_TEST_CHILD) +
                                  "  ! the tests' child  !  Windows version\n  Edit = /opt/editor ! ed ! Windows version\n\n" +
                                  (after_run.empty() ? "" : "[AFTER PRAVON RUN]\n  " + after_run + "\n\n"));
    fresh();
    write_file("job/pravon.dir", "\n\n");
    pv.data_directory = job_.string() + "/";
  }
  // Runs 94 on the file chosen; returns the arguments the child got (none: not started).
  std::vector<std::string> run(const std::string& chosen) {
    fs::remove(job_ / "child_args.txt");
    hl::clear_transcript();
    plotvue_standins::standin_calls().clear();
    hl::script().file((job_ / chosen).string());
    run_pravon();
    std::vector<std::string> got = lines_of(read_file("job/child_args.txt"));
    if (got.size() >= 2) got.erase(got.begin(), got.begin() + 2);  // "run" and the folder
    return got;
  }
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const std::string& l : hl::transcript())
      if (l.starts_with("message_box ")) out.push_back(l);
    return out;
  }
  fs::path job_;
};

// The control file and data code of each kind of job, and the profile then plotted.
TEST_F(RefinementRuns, EachJobGetsItsControlFileAndDataCode) {
  struct row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string chosen;
    std::vector<std::string> arguments;
    std::string plotted;  // the profile read after the run
    std::string box;      // a message shown (part of it), if any
  };
  const row rows[] = {
      {"refinement with data", {{"abc.pcr", control_file("   0   5   1")}, {"abc.dat", ""}}, "abc.pcr",
       {"<abc>", "<abc>"}, "abc.prf", ""},
      {"wrong extension", {{"abc.pcr", control_file("   0")}, {"abc.dat", ""}}, "abc.dat", {"<abc>", "<abc>"},
       "abc.prf", "\"Incorrect PRAVON input file: the corresponding abc.PCR file will be used!\""},
      {"calculation -3", {{"abc.pcr", control_file("  -3  1")}, {"abc.dat", ""}}, "abc.pcr", {"<abc>"}, "abc.prf", ""},
      {"calculation 2", {{"abc.pcr", control_file("2,1")}, {"abc.dat", ""}}, "abc.pcr", {"<abc>"}, "abc.prf", ""},
      {"job -2 looks for data", {{"abc.pcr", control_file("  -2")}, {"abc.uxd", ""}}, "abc.pcr",
       {"<abc>", "<abc>"}, "abc.prf", ""},
      {"only abc1.int", {{"abc.pcr", control_file("  0")}, {"abc1.int", ""}}, "abc.pcr", {"<abc>", "<abc1>"},
       "abc.prf", ""},
      {"case kept, extension without case", {{"MyJob.pcr", control_file("  0")}, {"MyJob.DAT", ""}}, "MyJob.pcr",
       {"<MyJob>", "<MyJob>"}, "MyJob.prf", ""},
      {"multi-pattern", {{"abc.pcr", control_file("  0  1", "NPATT   2  1  1\nW_PAT  1.0  1.0\n")}}, "abc.pcr",
       {"<abc>"}, "abc_1.prf", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fs::remove_all(job_);
    fs::create_directories(job_);
    settings("");
    for (const auto& [name, text] : r.files) write_file("job/" + name, text);
    EXPECT_THAT(run(r.chosen), ElementsAreArray(r.arguments));
    ASSERT_GE(pv.Npat, 1);
    EXPECT_EQ(pv.data_file(1).name, (job_ / r.plotted).string());
    const auto shown = boxes();
    if (r.box.empty()) EXPECT_TRUE(shown.empty()) << shown.front();
    else EXPECT_THAT(shown, ::testing::Contains(HasSubstr(r.box)));
  }
  // The multi-pattern run steps through its profiles.
  EXPECT_TRUE(pv.multi_pattern);
  EXPECT_EQ(pv.PN_NPATT, 2);
  EXPECT_EQ(pv.num_PN_NPATT, 1);
  EXPECT_TRUE(pv.PRF_buttons);
}

// Choosing abc.NEW: abc.pcr is kept as abc.pcr.bak, the .new becomes the control file,
// the message names both.
TEST_F(RefinementRuns, TheNewTwinReplacesTheControlFileKeptAsABackup) {
  write_file("job/abc.pcr", control_file("  0") + "old\n");
  write_file("job/abc.NEW", control_file("  0") + "new\n");
  write_file("job/abc.dat", "");
  EXPECT_THAT(run("abc.NEW"), ElementsAreArray({"<abc>", "<abc>"}));
  EXPECT_EQ(read_file("job/abc.pcr"), control_file("  0") + "new\n");
  EXPECT_EQ(read_file("job/abc.pcr.bak"), control_file("  0") + "old\n");
  EXPECT_THAT(boxes(), ::testing::Contains(HasSubstr(
                           "\"PRAVON input file abc.NEW is copied to abc.pcr file before launching PRAVON (the "
                           "previous abc.pcr is kept as abc.pcr.bak)\"")));
  EXPECT_EQ(read_file("job/pravon.dir"), job_.string() + "/\nabc\n");
}

// A failed run leaves the old profile: it is not plotted as the run's, the message says
// so; a run that writes none says that; no pravon.dir anywhere: the message of the
// settings, nothing plotted.
TEST_F(RefinementRuns, AFailedRunDoesNotPlotTheOldProfile) {
  write_file("job/abc.pcr", control_file("  0") + "FAIL\n");
  write_file("job/abc.dat", "");
  write_file("job/abc.prf", plotvue_test::small_profile());
  fs::last_write_time(job_ / "abc.prf", fs::file_time_type::clock::now() - std::chrono::hours(1));
  EXPECT_THAT(run("abc.pcr"), ElementsAreArray({"<abc>", "<abc>"}));
  EXPECT_EQ(pv.Npat, 0);
  EXPECT_THAT(boxes(), ::testing::Contains(HasSubstr("The PRAVON run has written no new profile file: job/abc.prf is left from before !")));

  fs::remove(job_ / "abc.prf");
  run("abc.pcr");
  EXPECT_EQ(pv.Npat, 0);
  EXPECT_THAT(boxes(), ::testing::Contains(HasSubstr("The PRAVON run has written no profile file")));

  fs::remove(job_ / "pravon.dir");
  write_file("job/abc.pcr", control_file("  0"));
  run("abc.pcr");
  EXPECT_EQ(pv.Npat, 0);
  EXPECT_THAT(boxes(), ::testing::Contains(HasSubstr("No PRAVON environment variable defined : PRF file cannot be displayed !")));
}

// The after-run edit: the control file when EDIT_PCR is set (it wins over EDIT_NEW),
// else its .new twin; an open error of the control file ends the command unstarted.
TEST_F(RefinementRuns, AfterRunEditAndUnreadableControlFiles) {
  write_file("job/abc.dat", "");
  write_file("job/abc.pcr", control_file("  0"));
  settings("EDIT_PCR EDIT_NEW");

  run("abc.pcr");
  EXPECT_THAT(hl::transcript(), ::testing::Contains(::testing::AllOf(::testing::StartsWith("spawn \"/opt/editor "),
                                                                HasSubstr("abc.pcr\""))));
  settings("EDIT_NEW");
  run("abc.pcr");
  EXPECT_THAT(hl::transcript(), ::testing::Contains(::testing::AllOf(::testing::StartsWith("spawn \"/opt/editor "),
                                                                HasSubstr("abc.new\""))));

  write_file("job/bad.pcr", "title\n! only comments\n  x y\n");
  EXPECT_TRUE(run("bad.pcr").empty());
  EXPECT_THAT(boxes(), ::testing::Contains(HasSubstr("title=\"bad.pcr\"")));
  EXPECT_TRUE(run("missing.pcr").empty());
  EXPECT_THAT(boxes(), ::testing::Contains(HasSubstr("\"\\\"OPEN file\\\" error\" title=\"ERROR in file missing.pcr\"")));
  write_file("job/short.pcr", "title\n! nothing else\n");
  EXPECT_TRUE(run("short.pcr").empty());
  EXPECT_TRUE(boxes().empty());
}

// A "read" then a "process" call leave one box, titled after the file, with the text of
// the last call; closing it removes box and window.
TEST_F(RefinementRuns, TheReadingBoxIsReplacedAndClosed) {
  pv.file_name = "abc.prf  ";
  create_reading_data_box("read");
  const int first_window = pv.tmp_window;
  create_reading_data_box("process");
  EXPECT_FALSE(realwin::window_exists(first_window));
  EXPECT_TRUE(realwin::window_exists(pv.reading_data_box));
  EXPECT_EQ(hl::find_window("abc.prf:"), pv.reading_data_box);
  EXPECT_EQ(plotvue_test::transcript_lines_with("Plotvue is reading the data").size(), 1u);
  EXPECT_EQ(plotvue_test::transcript_lines_with("Processing data for plot. Please wait ...").size(), 1u);
  close_reading_data_box();
  EXPECT_EQ(pv.reading_data_box, 0);
  EXPECT_EQ(hl::find_window("abc.prf:"), 0);
}

}  // namespace
