// The representation-analysis engine shows its lines and asks for its input
// code through its host only: on a scripted host nothing reaches standard
// output, and the transcript is what the console shows for the same answer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fortio.h"
#include "kovrep_host.h"
#include "kovrep_run.h"
#include "scripted_terminal.h"

namespace {

using host = test_fixture::scripted_terminal<kovrep::host>;

std::string read_file(const std::string& name) {
  std::ifstream in(name);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct host_case {
  const char* what;
  std::string input;
  int status;
  std::string shown;  // a line of the transcript
};

TEST(Host, APromptedRunShowsOnTheHostWhatTheConsoleShows) {
  const host_case cases[] = {
      {"a whole analysis", "TITLE host\nSPGR P n m a\nKVEC 0 0 0 GM\nATOM Fe Fe 0 0 0\n", 0, " => Normal End ... Results in file: host.bsr"},
      {"a fatal input error", "TITLE host\nKVEC 0 0 0 GM\n", 1,
       " => No information on space group is given, please provide SPGR/GEN before KVEC !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream("host.smb") << c.input;
    std::string console, listing;
    {
      fortio::capture_output out;
      fortio::feed_input in("host\n");
      EXPECT_EQ(kovrep::run({}), c.status);
      console = out.text();
      listing = read_file("host.bsr");
    }
    ASSERT_NE(console.find(c.shown), std::string::npos) << console;

    fortio::capture_output out;
    host terminal({"host"});
    EXPECT_EQ(kovrep::run({}), c.status);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(terminal.transcript, console);
    EXPECT_EQ(terminal.prompts,
              std::vector<std::string>{" => Code of the Input file (XX for XX.opr or XX.smb): "});
    EXPECT_EQ(read_file("host.bsr"), listing);
  }
}

}  // namespace
