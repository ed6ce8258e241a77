// The Fourier engine shows its banner and final box and asks for its file
// names through its host only: on a scripted host nothing reaches standard
// output, and the transcript is what the console shows for the same answers.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "fortio.h"
#include "four_host.h"
#include "fourier_test_util.h"
#include "scripted_terminal.h"

namespace {

using fourier_test::fs;
using host = test_fixture::scripted_terminal<four_host::host>;

// The banner's clock and the CPU time are the only texts that differ between two runs.
std::string without_clock(const std::string& text) {
  static const std::regex clock("Date: [0-9/]+ +Time: [0-9:]+|Cpu Time: +[0-9.]+");
  return std::regex_replace(text, clock, "<clock>");
}

TEST(Host, APromptedRunShowsOnTheHostWhatTheConsoleShows) {
  fourier_test::scratch dir("host");
  fourier_test::copy_example("si");
  std::string console;
  {
    fortio::feed_input in("si\n\n");
    const auto r = fourier_test::run({});
    ASSERT_EQ(r.status, 0) << r.console;
    console = r.console;
  }
  ASSERT_NE(console.find(" Input Data File (.inp):  Output Data File (.out): "), std::string::npos) << console;
  const std::string listing = fourier_test::read_file("si.fout");

  fortio::capture_output out;
  host terminal({"si", ""});
  EXPECT_EQ(four_operations::fourier_main({}, fs), 0);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(without_clock(terminal.transcript), without_clock(console));
  EXPECT_EQ(terminal.prompts, (std::vector<std::string>{" Input Data File (.inp): ", " Output Data File (.out): "}));
  EXPECT_EQ(without_clock(fourier_test::read_file("si.fout")), without_clock(listing));
}

// Without a listing the final box goes to the host too.
TEST(Host, WithoutAnInputFileTheFinalBoxIsShownOnTheHost) {
  fourier_test::scratch dir("host_none");
  fortio::capture_output out;
  host terminal({""});
  EXPECT_EQ(four_operations::fourier_main({}, fs), 1);
  EXPECT_EQ(out.text(), "");
  EXPECT_NE(terminal.transcript.find("Fourier Program finished in Error"), std::string::npos) << terminal.transcript;
  EXPECT_EQ(terminal.prompts.size(), 1u);
}

}  // namespace
