// The stop-request file pravon.tmp: where it is, which first lines are
// requests, and the engine's writer.
#include <gtest/gtest.h>

#include "pravon_hooks.h"
#include "pravon_test_support.h"

namespace {

using namespace pravon_test;
using pravon_stop_file::request;

class StopFile : public scratch_test {};

// A PRAVON holding only blanks counts as no folder, so the bare name comes back, and a folder that
// already ends in a slash does not get a second one.
TEST_F(StopFile, NameFollowsThePravonFolder) {
  EXPECT_EQ(pravon_stop_file::name(), "pravon.tmp");
  setenv("PRAVON", "   ", 1);
  EXPECT_EQ(pravon_stop_file::name(), "pravon.tmp");
  setenv("PRAVON", "suite", 1);
  EXPECT_EQ(pravon_stop_file::name(), "suite/pravon.tmp");
  setenv("PRAVON", "suite/", 1);
  EXPECT_EQ(pravon_stop_file::name(), "suite/pravon.tmp");
}

// Blanks before the request and blanks or a carriage return after it are ignored, but an extra
// word or lower case makes it no request. Only line one counts: FINISH above STOP gives finish,
// and an empty line above STOP gives none.
TEST_F(StopFile, WhichFirstLinesAreRequests) {
  const std::pair<const char*, request> cases[] = {
      {"PRAVON STOP REQUIRED\n", request::stop},
      {"   PRAVON STOP REQUIRED\n", request::stop},
      {"PRAVON STOP REQUIRED   \r\n", request::stop},
      {"PRAVON STOP REQUIRED now\n", request::none},
      {"pravon stop required\n", request::none},
      {"PRAVON FINISH REQUIRED\nPRAVON STOP REQUIRED\n", request::finish},
      {"WAITING COMMAND\nPRAVON STOP REQUIRED\n", request::none},
      {"\nPRAVON STOP REQUIRED\n", request::none},
      {"", request::none},
  };
  for (const auto& [text, expected] : cases) {
    write_file("pravon.tmp", text);
    EXPECT_EQ(pravon_stop_file::read(), expected) << text;
    EXPECT_EQ(read_file("pravon.tmp"), text);  // left as it was
  }
  // A missing file must read as no request, just like an empty one.
  fs::remove("pravon.tmp");
  EXPECT_EQ(pravon_stop_file::read(), request::none);
}

// The old file has two lines, so a writer that appended or overwrote in place would leave some of
// that text behind. Trailing padding is dropped before the newline, and the reader must accept
// what the writer produces.
TEST_F(StopFile, WriterReplacesTheFileWithOneLine) {
  fs::create_directory("suite");
  setenv("PRAVON", "suite", 1);
  write_file("suite/pravon.tmp", "PRAVON STOP REQUIRED\nmore\n");
  write_pravon_tmp("NORMAL END OF PRAVON    ");
  EXPECT_EQ(read_file("suite/pravon.tmp"), "NORMAL END OF PRAVON\n");
  write_pravon_tmp("PRAVON FINISH REQUIRED");
  EXPECT_EQ(pravon_stop_file::read(), request::finish);
}

}  // namespace
