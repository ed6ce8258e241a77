// Console variant of io_messages: what each routine writes, where.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TSLB_io_mess.h"
#include "fortio.h"
#include "test_fixture.h"

namespace {

using test_fixture::file_lines;

// Without a unit the message goes to standard output, unit 6. error_unit keeps the unit of the
// latest call, so it is checked after each one.
TEST(io_messages_console, error_message_block_on_stdout_and_on_a_unit) {
  {
    fortio::capture_output out;
    io_messages::error_message("Zero norm  ");  // 2 trailing blanks kept
    EXPECT_EQ(out.lines(), (std::vector<std::string>{" ****", " **** ERROR: Zero norm  ",
                                                     " ****", "  "}));
    EXPECT_EQ(io_messages::error_unit, 6);
  }
  ASSERT_TRUE(fortio::open(7, "err.lst", fortio::file_status::replace).ok());
  {
    // This capture proves a negative: with unit 7 given, nothing may reach standard output as
    // well.
    fortio::capture_output out;
    io_messages::error_message("P-orbital without occupacy", 7);
    EXPECT_TRUE(out.lines().empty());
  }
  EXPECT_EQ(io_messages::error_unit, 7);
  // Closing comes before reading, so that the whole text is in the file.
  fortio::close(7);
  EXPECT_EQ(file_lines("err.lst"),
            (std::vector<std::string>{" ****", " **** ERROR: P-orbital without occupacy",
                                      " ****", "  "}));
}

TEST(io_messages_console, info_message_unit_and_scroll_window) {
  ASSERT_TRUE(fortio::open(7, "info.lst", fortio::file_status::replace).ok());
  {
    fortio::capture_output out;
    io_messages::info_message("to the file ", 7);
    EXPECT_EQ(io_messages::info_unit, 7);
    // The third argument overrides the unit: 7 is passed, yet the text goes to 6 and info_unit
    // follows.
    io_messages::info_message("to the screen", 7, 3);  // a scroll window: standard output
    EXPECT_EQ(io_messages::info_unit, 6);
    io_messages::info_message("default");
    EXPECT_EQ(out.lines(), (std::vector<std::string>{"  to the screen", "  default"}));
  }
  fortio::close(7);
  EXPECT_EQ(file_lines("info.lst"), (std::vector<std::string>{"  to the file "}));
}

TEST(io_messages_console, print_mess_prefix_rules) {
  struct c {
    const char* text;
    const char* line;
  };
  // Blank text gives two blanks. An "=" in the first or second column leaves the text as it is;
  // otherwise " =>" goes in front. Trailing blanks are dropped in either case.
  const c cases[] = {
      {"", "  "},
      {"     ", "  "},
      {"=> done   ", "=> done"},
      {" => Reading file", " => Reading file"},
      {"Reading file  ", " =>Reading file"},
      {"  =x", " =>  =x"},  // "=" only as the third character: prefixed
  };
  // A fresh capture for each case, so that exactly one record is compared.
  for (const auto& k : cases) {
    fortio::capture_output out;
    io_messages::print_mess(k.text);
    EXPECT_EQ(out.lines(), (std::vector<std::string>{k.line})) << '"' << k.text << '"';
  }
}

TEST(io_messages_console, write_scroll_text_trims) {
  fortio::capture_output out;
  io_messages::write_scroll_text("line one    ");
  // Blank text still writes its line, an empty one.
  io_messages::write_scroll_text("   ");
  EXPECT_EQ(out.text(), "line one\n\n");
}

TEST(io_messages_console, wait_prompts_and_reads_one_line) {
  fortio::capture_output out;
  {
    // Two replies, one for each wait: an empty line, then "next".
    fortio::feed_input in("\nnext\n");
    io_messages::wait(" => Press <enter> to continue");
    // No line end follows the prompt yet, since the record stays open for the reply.
    EXPECT_EQ(out.text(), " \n => Press <enter> to continue");
    io_messages::wait();
  }
  // A prompt answered on unit 5 stays one record of unit 6 (as on a terminal,
  // where the reply's Enter ends the line); the second wait's blank line
  // continues it.
  EXPECT_EQ(out.text(), " \n => Press <enter> to continue \n");
}

}  // namespace
