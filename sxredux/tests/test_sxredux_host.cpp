// The reduction engine shows its lines and asks its questions through its
// host only: a run on a scripted host writes nothing to standard output and
// its transcript is what the console shows for the same answers.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "fortio.h"
#include "scripted_terminal.h"
#include "sxr_host.h"
#include "sxredux_test_util.h"

namespace {

using sxredux_test::rs;

// Numbers are read from one answer, list-directed.
class scripted_host final : public test_fixture::scripted_terminal<sxredux::host> {
 public:
  using scripted_terminal::scripted_terminal;
  bool numbers(std::span<float> values) override {
    std::string text;
    return answer(text) && fortio::read_list_str(text, values).ok();
  }
};

TEST(Host, APromptedRunShowsOnTheHostWhatTheConsoleShows) {
  sxredux_test::scratch dir("host");
  sxredux_test::write_file("job.hkl", sxredux_test::three_observations());
  // Layout 4, no propagation vector, the indices transformed by a matrix
  // given by rows over three lines, group P 1 with the Friedel law.
  const auto console = sxredux_test::run({}, "job.hkl\njob\nno\ny\n4\n0 1 0\n1 0 0\n0 0 1\nP 1\ny\n");
  ASSERT_EQ(console.status, 0) << console.console;
  ASSERT_TRUE(sxredux_test::has(console.console, " => Give the transformation matrix (by rows):\n"));
  const std::string listing = sxredux_test::read_file("job.out");

  fortio::capture_output out;
  scripted_host host({"job.hkl", "job", "no", "y", "4", "0 1 0 1 0 0 0 0 1", "P 1", "y"});
  EXPECT_EQ(sxredux::sxredux_main(rs, {}), 0);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(host.transcript, console.console);
  EXPECT_EQ(host.prompts.size(), 7u);
  EXPECT_EQ(sxredux_test::read_file("job.out"), listing);
}

TEST(Host, AStopShowsItsLineOnTheHost) {
  sxredux_test::scratch dir("host_stop");
  fortio::capture_output out;
  scripted_host host({"job.hkl"});
  EXPECT_EQ(sxredux::sxredux_main(rs, {}), 1);
  EXPECT_EQ(out.text(), "");
  EXPECT_TRUE(sxredux_test::has(host.transcript, " => No answer to the question: => Give the code of the output file"))
      << host.transcript;
}

}  // namespace
