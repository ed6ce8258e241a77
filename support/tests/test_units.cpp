// Numbered units: open statuses and positions, records with their line ends,
// end of file, rewind and backspace, writing after reading, free-unit search,
// partial records, and binding units to streams for tests.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fortio.h"

using namespace fortio;

namespace {

std::string slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
void put(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

std::vector<std::string> read_all(int u) {
  std::vector<std::string> out;
  std::string r;
  while (read_record(u, r).ok()) out.push_back(r);
  return out;
}

}  // namespace

TEST(Units, OpenStatuses) {
  std::remove("st.txt");
  EXPECT_EQ(open(20, "st.txt", file_status::old).iostat, iostat_open_failed);
  EXPECT_FALSE(is_open(20));
  ASSERT_TRUE(open(20, "st.txt", file_status::new_file).ok());
  EXPECT_TRUE(write_record(20, "one").ok());
  EXPECT_TRUE(fortio::close(20).ok());
  EXPECT_EQ(open(20, "st.txt", file_status::new_file).iostat, iostat_open_failed);
  // unknown opens an existing file without emptying it
  ASSERT_TRUE(open(20, "st.txt", file_status::unknown).ok());
  EXPECT_EQ(read_all(20), std::vector<std::string>{"one"});
  fortio::close(20);
  // replace empties it
  ASSERT_TRUE(open(20, "st.txt", file_status::replace).ok());
  fortio::close(20);
  EXPECT_EQ(slurp("st.txt"), "");
  // read-only access to a missing file is refused, whatever the status
  EXPECT_FALSE(open(20, "missing.txt", file_status::unknown, file_position::asis, file_action::read).ok());
  EXPECT_FALSE(file_exists("missing.txt"));
}

TEST(Units, RecordsLineEndsAndEndOfFile) {
  put("rec.txt", "first\r\n\nlast no newline");
  ASSERT_TRUE(open(21, "rec.txt", file_status::old, file_position::rewind, file_action::read).ok());
  std::string r;
  EXPECT_TRUE(read_record(21, r).ok());
  EXPECT_EQ(r, "first");
  EXPECT_TRUE(read_record(21, r).ok());
  EXPECT_EQ(r, "");
  EXPECT_TRUE(read_record(21, r).ok());
  EXPECT_EQ(r, "last no newline");
  EXPECT_TRUE(read_record(21, r).end());
  EXPECT_TRUE(read_record(21, r).end());
  EXPECT_EQ(write_record(21, "x").iostat, iostat_bad_unit);  // opened for reading only
  fortio::close(21);
}

// Files written with CR-only line ends (and files mixing them with LF and
// CR LF) read record by record; backspace steps over each kind of line end.
TEST(Units, CrOnlyLineEnds) {
  const struct {
    const char* text;
    std::vector<std::string> records;
  } cases[] = {
      {"a\rb\rc\r", {"a", "b", "c"}},
      {"a\rb\rlast", {"a", "b", "last"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"\r", {""}},
  };
  for (const auto& c : cases) {
    put("cr.txt", c.text);
    ASSERT_TRUE(open(23, "cr.txt", file_status::old, file_position::rewind, file_action::read).ok());
    EXPECT_EQ(read_all(23), c.records) << c.text;
    fortio::close(23);
  }
  put("cr.txt", "l1\rl2\r\nl3\rl4\n");
  ASSERT_TRUE(open(23, "cr.txt", file_status::old, file_position::rewind, file_action::read).ok());
  std::string r;
  for (int k = 0; k < 3; ++k) read_record(23, r);
  ASSERT_EQ(r, "l3");
  ASSERT_TRUE(backspace(23).ok());
  read_record(23, r);
  EXPECT_EQ(r, "l3");
  backspace(23);
  backspace(23);
  read_record(23, r);
  EXPECT_EQ(r, "l2");
  fortio::close(23);
}

TEST(Units, AppendRewindBackspaceAndTruncation) {
  put("app.txt", "l1\nl2\n");
  ASSERT_TRUE(open(22, "app.txt", file_status::old, file_position::append).ok());
  write_record(22, "l3");
  fortio::close(22);
  EXPECT_EQ(slurp("app.txt"), "l1\nl2\nl3\n");

  ASSERT_TRUE(open(22, "app.txt", file_status::old).ok());
  std::string r;
  read_record(22, r);
  read_record(22, r);
  EXPECT_EQ(r, "l2");
  ASSERT_TRUE(backspace(22).ok());
  read_record(22, r);
  EXPECT_EQ(r, "l2");
  // after the end of the file the first backspace only steps over the end
  read_record(22, r);
  EXPECT_TRUE(read_record(22, r).end());
  backspace(22);
  EXPECT_TRUE(read_record(22, r).end());
  backspace(22);
  backspace(22);
  read_record(22, r);
  EXPECT_EQ(r, "l3");
  // writing in the middle of a sequential file makes that record the last one
  rewind(22);
  read_record(22, r);
  write_record(22, "X");
  fortio::close(22);
  EXPECT_EQ(slurp("app.txt"), "l1\nX\n");

  // a first write after opening an existing file replaces it
  ASSERT_TRUE(open(22, "app.txt", file_status::old).ok());
  write_record(22, "new");
  fortio::close(22);
  EXPECT_EQ(slurp("app.txt"), "new\n");
}

TEST(Units, InquireAndFreeUnits) {
  put("inq.txt", "");
  ASSERT_TRUE(open(23, "inq.txt", file_status::old).ok());
  EXPECT_EQ(unit_of_file("inq.txt"), 23);
  EXPECT_EQ(unit_of_file("./inq.txt"), 23);
  EXPECT_EQ(unit_file_name(23), "inq.txt");
  EXPECT_EQ(unit_of_file("other.txt"), -1);
  // one file, one unit
  EXPECT_EQ(open(24, "inq.txt", file_status::old).iostat, iostat_open_failed);
  fortio::close(23);
  EXPECT_EQ(unit_of_file("inq.txt"), -1);

  // the standard units count as connected
  EXPECT_TRUE(is_open(5));
  EXPECT_TRUE(is_open(6));
  EXPECT_EQ(find_free_unit(5, 6), -1);
  EXPECT_EQ(find_free_unit(1, 499), 1);
  ASSERT_TRUE(open(1, "u1.txt", file_status::replace).ok());
  EXPECT_EQ(find_free_unit(1, 499), 2);
  fortio::close(1, close_status::del);
  EXPECT_FALSE(file_exists("u1.txt"));
}

TEST(Units, ScratchFileIsDeletedAtClose) {
  ASSERT_TRUE(open(25, "", file_status::scratch).ok());
  write_record(25, "tmp");
  rewind(25);
  std::string r;
  EXPECT_TRUE(read_record(25, r).ok());
  EXPECT_EQ(r, "tmp");
  EXPECT_EQ(unit_file_name(25), "");
  fortio::close(25);
  EXPECT_FALSE(is_open(25));
}

// A full disk (the full device refuses every write): records written into
// the stream's buffer seem to go, the failure comes with the buffer's flush;
// the close reports it, and the first failure is remembered with the file's
// name until cleared. A file that took its records closes cleanly.
TEST(Units, FailedWritesAreReportedAtTheLatestByTheClose) {
  if (!std::ifstream("/dev/full").good()) GTEST_SKIP() << "no full device";
  clear_write_failure();
  std::string file, message;
  EXPECT_FALSE(write_failure(file, message));
  ASSERT_TRUE(open(21, "/dev/full", file_status::replace, file_position::asis, file_action::write).ok());
  EXPECT_TRUE(write_record(21, "short").ok());  // still in the buffer
  const io_status closed = fortio::close(21);
  EXPECT_EQ(closed.iostat, iostat_io_error);
  EXPECT_NE(closed.message.find("/dev/full"), std::string::npos) << closed.message;
  ASSERT_TRUE(write_failure(file, message));
  EXPECT_EQ(file, "/dev/full");
  EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
  // Many records: the writes themselves fail once the buffer is full, and
  // the close still says so.
  ASSERT_TRUE(open(21, "/dev/full", file_status::replace, file_position::asis, file_action::write).ok());
  bool refused = false;
  for (int k = 0; k < 2000; ++k) refused = !write_record(21, std::string(40, 'x')).ok() || refused;
  EXPECT_TRUE(refused);
  EXPECT_FALSE(fortio::close(21).ok());
  // A sync of a full device fails too.
  ASSERT_TRUE(open(21, "/dev/full", file_status::replace, file_position::asis, file_action::write).ok());
  write_record(21, "x");
  EXPECT_FALSE(sync(21).ok());
  fortio::close(21);
  clear_write_failure();
  EXPECT_FALSE(write_failure(file, message));
  ASSERT_TRUE(open(21, "fine.txt", file_status::replace).ok());
  EXPECT_TRUE(write_record(21, "one").ok());
  EXPECT_TRUE(sync(21).ok());
  EXPECT_TRUE(fortio::close(21).ok());
  EXPECT_FALSE(write_failure(file, message));
}

TEST(Units, NotOpenIsAStatusNotACrash) {
  std::string r;
  EXPECT_EQ(read_record(77, r).iostat, iostat_not_open);
  EXPECT_EQ(write_record(77, "x").iostat, iostat_not_open);
  EXPECT_EQ(write(77, "(i3)", 5).iostat, iostat_not_open);
  int i = 0;
  EXPECT_EQ(read(77, "(i3)", i).iostat, iostat_not_open);
  EXPECT_TRUE(fortio::close(77).ok());
}

TEST(Units, PartialRecordsContinueAndEndAtClose) {
  put("part.txt", "");
  ASSERT_TRUE(open(26, "part.txt", file_status::replace).ok());
  write_na(26, "(a)", "ab");
  EXPECT_TRUE(record_pending(26));
  // the next statement continues the record; its tabs count from where it starts
  write(26, "(t3,a)", "cd");
  write_na(26, "(i2)", 7);
  fortio::close(26);
  EXPECT_EQ(slurp("part.txt"), "ab  cd\n 7\n");
}

TEST(Units, CaptureAndFeedStandardUnits) {
  capture_output out;
  feed_input in("myjob\n12 3.5\n");
  write_na(6, "(a)", " => Code of the job: ");
  std::string code(10, ' ');
  ASSERT_TRUE(read(5, "(a)", code).ok());
  int n = 0;
  double x = 0;
  ASSERT_TRUE(read_list(5, n, x).ok());
  write(6, "(a,a,i3,f6.2)", " => ", trim(code), n, x);
  // The prompt's record stays open while unit 5 is read (on a terminal the
  // reply's Enter ends the line), so the next write continues it.
  EXPECT_EQ(out.text(), " => Code of the job:  => myjob 12  3.50\n");
  write_na(6, "(a)", "Press <Enter>");
  EXPECT_EQ(out.lines(), (std::vector<std::string>{" => Code of the job:  => myjob 12  3.50", "Press <Enter>"}));
  std::string r;
  EXPECT_TRUE(read_record(5, r).end());
}

TEST(Units, BindingsNestAndRestore) {
  std::ostringstream a, b;
  redirect_unit(30, a);
  EXPECT_TRUE(is_open(30));
  write_record(30, "to a");
  redirect_unit(30, b);
  write_record(30, "to b");
  restore_unit(30);
  write_record(30, "to a again");
  restore_unit(30);
  EXPECT_FALSE(is_open(30));
  EXPECT_EQ(a.str(), "to a\nto a again\n");
  EXPECT_EQ(b.str(), "to b\n");
  {
    capture_output c(0);
    write_list(0, "err");
    EXPECT_EQ(c.text(), " err\n");
  }
}
