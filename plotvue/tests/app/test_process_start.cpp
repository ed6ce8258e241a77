// Starting other programs from their settings records: the argument vector, the working
// folder, console programs' file arguments, and what a real child receives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plotvue_params.h"
#include "plotvue_services.h"
#include "plotvue_test_support.h"
#include "pvu_process.h"
#include "realwin_headless.h"

namespace {

namespace hl = realwin::headless;
using plotvue_params::program_type;
using plotvue_params::pv;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class ProcessStart : public plotvue_test::scratch_test {
 protected:
  // The kit's lines about starts (spawn, console, argument dialogs), in order.
  static std::vector<std::string> starts() {
    std::vector<std::string> out;
    for (const std::string& l : hl::transcript())
      if (l.starts_with("spawn") || l.starts_with("get_open_file_name")) out.push_back(l);
    return out;
  }
  static std::vector<std::string> plotvue_test_lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      out.push_back(text.substr(at, end - at));
    return out;
  }
};

// Recorded starts of every path: the program as named, each file one argument, the
// working folder; a console program asks its 0-3 file arguments first (each choice moves
// the working folder and gives its bare name) and runs in a console window.
TEST_F(ProcessStart, EveryKindStartsFromAnArgumentVectorInTheWorkingFolder) {
  hl::settings().spawn_processes = false;
  pv.data_directory = "/data/run one/";
  struct row {
    program_type program;
    std::vector<std::string> answers;  // files chosen in the argument dialogs
    std::vector<std::string> lines;
  };
  const row rows[] = {
      {{"/opt/suite/wtool", "Windows version", 0}, {},
       {"spawn \"/opt/suite/wtool \\\"my file&|;.dat\\\"\" folder=\"/data/run one/\""}},
      {{"/opt/suite/linked", "", 0}, {}, {"spawn \"/opt/suite/linked \\\"my file&|;.dat\\\"\" folder=\"/data/run one/\""}},
      {{"/opt/suite/ctool", "DOS version", 0}, {},
       {"spawn_console \"/opt/suite/ctool \\\"my file&|;.dat\\\"\" folder=\"/data/run one/\" title=\"ctool\""}},
      {{"/opt/suite/ctool", "DOS version (1)", 1}, {"/data/b/a.dat"},
       {"get_open_file_name \"Select argument 1 for \\\"/opt/suite/ctool\\\" \\\"my file&|;.dat\\\": \" "
        "folder=\"/data/run one/\" file=\"\" filters=\"\" flags=0",
        "spawn_console \"/opt/suite/ctool \\\"my file&|;.dat\\\" a.dat\" folder=\"/data/b/\" title=\"ctool\""}},
      {{"/opt/suite/ctool", "DOS version (3)", 3}, {"/data/b/a.dat", "/data/c/b.cal", "/data/c/x y.z"},
       {"get_open_file_name \"Select argument 1 for \\\"/opt/suite/ctool\\\" \\\"my file&|;.dat\\\": \" "
        "folder=\"/data/run one/\" file=\"\" filters=\"\" flags=0",
        "get_open_file_name \"Select argument 2 for \\\"/opt/suite/ctool\\\" \\\"my file&|;.dat\\\": \" "
        "folder=\"/data/b/\" file=\"\" filters=\"\" flags=0",
        "get_open_file_name \"Select argument 3 for \\\"/opt/suite/ctool\\\" \\\"my file&|;.dat\\\": \" "
        "folder=\"/data/c/\" file=\"\" filters=\"\" flags=0",
        "spawn_console \"/opt/suite/ctool \\\"my file&|;.dat\\\" a.dat b.cal \\\"x y.z\\\"\" folder=\"/data/c/\" "
        "title=\"ctool\""}},
  };
  for (const row& r : rows) {
    pv.data_directory = "/data/run one/";
    hl::clear_transcript();
    for (const std::string& a : r.answers) hl::script().file(a);
    pv.click_on_ok = false;
    pvu_process::execute(r.program, "my file&|;.dat");
    EXPECT_THAT(starts(), ElementsAreArray(r.lines)) << r.program.version;
    EXPECT_EQ(pv.click_on_ok, r.program.version.starts_with("DOS"));  // its dialogs all answered
  }
}

// A cancelled argument dialog: no argument kept (even those chosen before), click_on_ok
// 0, the working folder moved by the earlier choices; the fixed programs start all the
// same, a start that asks it does not.  The INEL program's dialogs have its filters, and
// the user programs INEL and MCMAILLE get the bare name without its extension.
TEST_F(ProcessStart, ArgumentDialogsCancelFiltersAndCutNames) {
  hl::settings().spawn_processes = false;
  pv.data_directory = "/data/";
  const program_type three{"/opt/p", "DOS version (3)", 3};
  hl::script().file("/data/sub/first.dat").cancel();
  pvu_process::execute(three, "");
  EXPECT_FALSE(pv.click_on_ok);
  EXPECT_EQ(pv.data_directory, "/data/sub/");
  EXPECT_EQ(plotvue_test::transcript_lines_with("spawn_console").back(),
            "spawn_console \"/opt/p\" folder=\"/data/sub/\" title=\"p\"");

  hl::clear_transcript();
  hl::script().cancel();
  pvu_process::start_options ask;
  ask.start_when_cancelled = false;
  EXPECT_FALSE(pvu_process::start(three, {}, ask).started);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("spawn").empty());

  hl::clear_transcript();
  hl::script().file("/raw/run12.dat").file("/raw/cal.cal");
  std::vector<std::string> args;
  EXPECT_TRUE(pvu_process::get_dos_arguments({"inel", "DOS version (2)", 2}, args));
  EXPECT_THAT(args, ElementsAre("run12.dat", "cal.cal"));
  const auto dialogs = plotvue_test::transcript_lines_with("get_open_file_name");
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_THAT(dialogs[0], ::testing::HasSubstr("filters=\"Raw INEL data file *.dat\""));
  EXPECT_THAT(dialogs[1], ::testing::HasSubstr("filters=\"INEL calibration file *.cal\""));

  struct cut {
    const char* user;
    const char* chosen;
    const char* argument;
  };
  const cut cuts[] = {{"INEL", "/raw/run12.dat", "run12"},
                      {"MCMAILLE_2", "/raw/set.v2.dat", "set"},
                      {"MCMAILLE", "/raw/noext", "noext"},  // no extension: the name stays whole
                      {"OTHER", "/raw/run12.dat", "run12.dat"}};
  for (const cut& c : cuts) {
    args.clear();
    hl::script().file(c.chosen);
    EXPECT_TRUE(pvu_process::get_dos_arguments({"/opt/u", "DOS version (1)", 1}, args, c.user));
    EXPECT_THAT(args, ElementsAre(c.argument)) << c.user;
  }
  // No argument to ask: nothing asked, the OK flag set.
  pv.click_on_ok = false;
  EXPECT_TRUE(pvu_process::get_dos_arguments({"/opt/u", "DOS version", 0}, args));
  EXPECT_TRUE(pv.click_on_ok);
}

// Bare names: found on PATH first, then beside the running program, then in the suite's
// build folders; a path with a folder stays as written; an unknown name stays bare.
TEST_F(ProcessStart, BareNamesAreFoundOnThePathThenBesideTheProgram) {
  write_file("bin/onpath-tool", "#!/bin/sh\n");
  std::filesystem::permissions(dir_ / "bin/onpath-tool", std::filesystem::perms::owner_all);
  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", ("relative:" + (dir_ / "bin").string() + ":" + saved).c_str(), 1);
  EXPECT_EQ(pvu_process::program_file("onpath-tool"), (dir_ / "bin/onpath-tool").string());
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(pvu_process::program_file("onpath-tool"), "onpath-tool");
  EXPECT_EQ(pvu_process::program_file("/x/y/prog"), "/x/y/prog");
  const std::string child = std::filesystem::path(PLOTVUE_TEST_CHILD).filename().string();
  EXPECT_EQ(pvu_process::program_file(child), PLOTVUE_TEST_CHILD);  // beside the tests
  const std::filesystem::path build = std::filesystem::path(PLOTVUE_TEST_CHILD).parent_path().parent_path();
  EXPECT_EQ(pvu_process::program_file("wdikhot04"), (build / "dikhot/wdikhot04").string());
}

// A real child gets hostile names whole, windowed or console, in the working folder; a
// waited start returns its exit status.
TEST_F(ProcessStart, AChildReceivesHostileNamesWhole) {
  const std::vector<std::string> names = {"with blank.dat", "quote\"d'.dat", "amp&pipe|semi;.dat",
                                          "dollar$HOME%PATH%^caret.dat", "back\\slash `tick`.dat"};
  write_file("work dir/keep", "");
  pv.data_directory = (dir_ / "work dir").string() + "/";
  pvu_process::start_options wait;
  wait.wait = true;
  const auto r = pvu_process::start({PLOTVUE_TEST_CHILD, "Windows version", 0}, names, wait);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 0);
  std::vector<std::string> expected = {"run", (dir_ / "work dir").string()};
  for (const auto& n : names) expected.push_back("<" + n + ">");
  EXPECT_THAT(plotvue_test_lines(read_file("work dir/child_args.txt")), ElementsAreArray(expected));

  // The console form: the same arguments after the one chosen in its dialog.
  std::filesystem::remove(dir_ / "work dir/child_args.txt");
  hl::script().file((dir_ / "work dir/a;b c.dat").string());
  const auto c = pvu_process::start({PLOTVUE_TEST_CHILD, "DOS version (1)", 1}, {names[2]}, wait);
  ASSERT_TRUE(c.started);
  EXPECT_EQ(c.exit_status, 0);
  EXPECT_THAT(plotvue_test_lines(read_file("work dir/child_args.txt")),
              ElementsAre("run", (dir_ / "work dir").string(), "<" + names[2] + ">", "<a;b c.dat>"));
  EXPECT_THAT(realwin::scroll_lines(c.window), ElementsAre("test child: 2 arguments"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "HOME"));
}

}  // namespace
