// Numbered units: open statuses and positions, records with their line ends,
// end of file, rewind and backspace, writing after reading, free-unit search,
// partial records, and binding units to streams for tests.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "fortio.h"
#include "fortio_format_impl.h"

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

// Records of a laid-out format go straight into the buffer of a file's
// stream where it has room: among partial records, reads, rewinds,
// backspaces and records of other formats, over many buffers' worth, the
// file holds what each statement makes on its own.
TEST(Units, LaidOutRecordsInAFileAmongOtherTransfers) {
  const format laid("(i6,f9.3,2x,a4,i3)");
  ASSERT_TRUE(laid.get()->has_layout);
  const auto line = [&](int i) { return write_str(laid, i, 0.125 * i - 7.0, "ab" + std::to_string(i % 10), i % 7); };
  put("laid.txt", "");
  ASSERT_TRUE(open(27, "laid.txt", file_status::replace).ok());
  std::string want;
  for (int i = 0; i < 3000; ++i) {  // some 3 buffers of the file
    ASSERT_TRUE(write(27, laid, i, 0.125 * i - 7.0, "ab" + std::to_string(i % 10), i % 7).ok());
    want += line(i) + "\n";
    if (i % 500 == 7) {
      // a partial record, continued by the laid-out one
      write_na(27, "(a)", "<");
      ASSERT_TRUE(write(27, laid, i, 0.125 * i - 7.0, "ab" + std::to_string(i % 10), i % 7).ok());
      want += "<" + line(i) + "\n";
      write(27, "(a,i3)", "other", i % 100);
      want += write_str("(a,i3)", "other", i % 100) + "\n";
    }
  }
  // an item the layout cannot take: the statement's status as ever
  EXPECT_EQ(write(27, laid, 1, 2.0, true, 3).iostat, iostat_type);
  ASSERT_TRUE(flush(27).ok());
  EXPECT_EQ(slurp("laid.txt"), want);
  // after a read, and after a backspace, the record written ends the file
  rewind(27);
  std::string r;
  read_record(27, r);
  EXPECT_EQ(r, line(0));
  ASSERT_TRUE(write(27, laid, 5, 1.5, "x", 1).ok());
  fortio::close(27);
  EXPECT_EQ(slurp("laid.txt"), line(0) + "\n" + write_str(laid, 5, 1.5, "x", 1) + "\n");
  ASSERT_TRUE(open(27, "laid.txt", file_status::old).ok());
  read_record(27, r);
  read_record(27, r);
  ASSERT_TRUE(backspace(27).ok());
  ASSERT_TRUE(write(27, laid, 6, -2.25, "yz", 2).ok());
  ASSERT_TRUE(write(27, laid, 7, 0.0, "w", 3).ok());
  fortio::close(27);
  EXPECT_EQ(slurp("laid.txt"),
            line(0) + "\n" + write_str(laid, 6, -2.25, "yz", 2) + "\n" + write_str(laid, 7, 0.0, "w", 3) + "\n");
  EXPECT_EQ(write(27, laid, 1, 2.0, "a", 3).iostat, iostat_not_open);
  std::remove("laid.txt");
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

namespace {

// The records of a text as the units layer defines them: each ends at an LF,
// a CR LF or a lone CR; a last line without an end is a record too. With
// each record, the offset just past its line end.
std::vector<std::pair<std::string, std::size_t>> split_records(const std::string& t) {
  std::vector<std::pair<std::string, std::size_t>> out;
  std::size_t b = 0;
  while (b < t.size()) {
    std::size_t e = t.find_first_of("\r\n", b);
    if (e == std::string::npos) {
      out.emplace_back(t.substr(b), t.size());
      break;
    }
    std::size_t next = e + 1;
    if (t[e] == '\r' && next < t.size() && t[next] == '\n') ++next;
    out.emplace_back(t.substr(b, e - b), next);
    b = next;
  }
  return out;
}

// A text of n records of lengths drawn up to max_len, each ended by one of
// the given line ends (the last one left without an end when open_end).
std::string generated_text(unsigned seed, int n, std::size_t max_len, const std::vector<std::string>& ends,
                           bool open_end) {
  std::string t;
  unsigned s = seed;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  };
  for (int k = 0; k < n; ++k) {
    const std::size_t len = next() % 4 == 0 ? 0 : next() % (max_len + 1);
    for (std::size_t i = 0; i < len; ++i) t += static_cast<char>(' ' + next() % 95);
    if (k + 1 < n || !open_end) t += ends[next() % ends.size()];
  }
  return t;
}

}  // namespace

// Files far longer than one read of the file, over every kind of line end,
// empty records, records longer than a block and line ends that fall across
// the edge of a block: read as their records, then positioned within them.
TEST(Units, GeneratedFilesReadAsTheirRecords) {
  const std::size_t block = 1 << 14;  // the units layer reads a file in blocks of 16 KiB
  std::string across;  // a CR LF split by the edge of the first block
  across.assign(block - 1, 'a');
  across += "\r\nnext\r\rlast";
  std::string at_edge(block, 'b');  // a record ending exactly at the edge
  at_edge += "\nc\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"LF", generated_text(1, 4000, 80, {"\n"}, false)},
      {"CR LF, last line open", generated_text(2, 4000, 80, {"\r\n"}, true)},
      {"mixed ends", generated_text(3, 6000, 60, {"\n", "\r\n", "\r"}, true)},
      {"long records", generated_text(4, 12, 200000, {"\n", "\r\n"}, false)},
      {"empty lines only", std::string(150000, '\n')},
      {"CR LF across the edge", across},
      {"record ending at the edge", at_edge},
      {"one long record without an end", std::string(3 * block + 7, 'z')},
      {"empty file", ""},
  };
  for (const auto& c : cases) {
    const auto expect = split_records(c.text);
    std::vector<std::string> records;
    for (const auto& e : expect) records.push_back(e.first);
    put("gen.txt", c.text);
    ASSERT_TRUE(open(27, "gen.txt", file_status::old, file_position::rewind, file_action::read).ok());
    EXPECT_EQ(read_all(27), records) << c.what;
    std::string r = "left";
    EXPECT_TRUE(read_record(27, r).end()) << c.what;
    EXPECT_EQ(r, "") << c.what;
    fortio::close(27);
    if (expect.size() < 3) continue;
    // After k records: a backspace reads record k again, a rewind the first,
    // and a write cuts the file just after record k.
    for (std::size_t k : {std::size_t{1}, expect.size() / 2, expect.size() - 1}) {
      put("gen.txt", c.text);
      ASSERT_TRUE(open(27, "gen.txt", file_status::old).ok());
      for (std::size_t i = 0; i < k; ++i) read_record(27, r);
      ASSERT_TRUE(backspace(27).ok());
      ASSERT_TRUE(read_record(27, r).ok());
      EXPECT_EQ(r, expect[k - 1].first) << c.what << " backspace at " << k;
      ASSERT_TRUE(read_record(27, r).ok());
      EXPECT_EQ(r, expect[k].first) << c.what << " after backspace at " << k;
      ASSERT_TRUE(backspace(27).ok());
      ASSERT_TRUE(write_record(27, "X").ok());
      fortio::close(27);
      EXPECT_TRUE(slurp("gen.txt") == c.text.substr(0, expect[k - 1].second) + "X\n") << c.what << " write at " << k;
    }
    ASSERT_TRUE(open(27, "gen.txt", file_status::old).ok());
    read_all(27);
    ASSERT_TRUE(rewind(27).ok());
    ASSERT_TRUE(read_record(27, r).ok());
    EXPECT_EQ(r, expect[0].first) << c.what << " after rewind";
    fortio::close(27);
  }
  std::remove("gen.txt");
}

// The write-back request is a hint: records, partial records, reading after
// writing and cutting the file behave as without it, and units that are not
// files written to ignore it.
// Pieces written at their places from several threads, in any order, land
// in the unit's file as if the unit had written them there: after what the
// unit wrote before (a pending record ended first), before what it writes
// after, and what stood further in the file cut away.
TEST(Units, PlacedWritesLandWhereTheUnitWouldHaveWrittenThem) {
  clear_write_failure();
  std::vector<std::string> pieces;
  std::string joined;
  for (int i = 0; i < 40; ++i) {
    pieces.push_back(std::string(1000 + 997 * static_cast<std::size_t>(i), static_cast<char>('a' + i % 26)) + "\n");
    joined += pieces.back();
  }
  const auto place_all = [&](const placed_file& f) {
    std::vector<long long> at{0};
    for (const std::string& p : pieces) at.push_back(at.back() + static_cast<long long>(p.size()));
    // four threads, each writing its share from the last piece backwards
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&, t] {
        for (int i = static_cast<int>(pieces.size()) - 1 - t; i >= 0; i -= 4)
          EXPECT_TRUE(write_placed(f, at[static_cast<std::size_t>(i)], pieces[static_cast<std::size_t>(i)]));
      });
    for (std::thread& th : threads) th.join();
    return at.back();
  };
  // an old file longer than what is written, a heading, a pending record
  put("placed.txt", std::string(300000, 'z') + "\n");
  ASSERT_TRUE(open(29, "placed.txt", file_status::old).ok());
  ASSERT_TRUE(write_record(29, "head").ok());
  ASSERT_TRUE(write_partial(29, "part").ok());
  const placed_file f = begin_placed(29);
  ASSERT_GE(f.fd, 0);
  EXPECT_EQ(f.start, 10);
  EXPECT_FALSE(record_pending(29));
  const long long length = place_all(f);
  start_writeback_placed(f, 0, length);
  ASSERT_TRUE(end_placed(29, f, length, 0).ok());
  ASSERT_TRUE(write_record(29, "tail").ok());
  ASSERT_TRUE(fortio::close(29).ok());
  EXPECT_TRUE(slurp("placed.txt") == "head\npart\n" + joined + "tail\n");

  // appended to an old file, then read back through the unit
  ASSERT_TRUE(open(29, "placed.txt", file_status::old, file_position::append).ok());
  const placed_file g = begin_placed(29);
  ASSERT_GE(g.fd, 0);
  EXPECT_EQ(g.start, static_cast<long long>(10 + joined.size() + 5));
  ASSERT_TRUE(end_placed(29, g, place_all(g), 0).ok());
  ASSERT_TRUE(write_record(29, "end").ok());
  rewind(29);
  const std::vector<std::string> back = read_all(29);
  ASSERT_EQ(back.size(), 2 + 2 * pieces.size() + 2);
  EXPECT_EQ(back[2], pieces[0].substr(0, pieces[0].size() - 1));
  EXPECT_EQ(back.back(), "end");
  ASSERT_TRUE(fortio::close(29).ok());

  // a failed placed write fails the unit's file: reported by the close, the
  // file cut after what is taken as written
  ASSERT_TRUE(open(29, "placed.txt", file_status::replace).ok());
  const placed_file h = begin_placed(29);
  ASSERT_GE(h.fd, 0);
  EXPECT_EQ(h.start, 0);
  place_all(h);
  EXPECT_FALSE(end_placed(29, h, static_cast<long long>(pieces[0].size()), ENOSPC).ok());
  std::string file, message;
  EXPECT_TRUE(write_failure(file, message));
  EXPECT_EQ(file, "placed.txt");
  EXPECT_NE(message.find(std::strerror(ENOSPC)), std::string::npos) << message;
  EXPECT_FALSE(fortio::close(29).ok());
  EXPECT_EQ(slurp("placed.txt"), pieces[0]);
  clear_write_failure();
  std::remove("placed.txt");
}

// Units that cannot be written at places give no descriptor and keep their
// state: not open, open for reading only, a device, a stream.
TEST(Units, PlacedWritesOnlyOnRegularFilesOpenForWriting) {
  EXPECT_LT(begin_placed(29).fd, 0);
  put("placed_r.txt", "one\n");
  ASSERT_TRUE(open(29, "placed_r.txt", file_status::old, file_position::asis, file_action::read).ok());
  EXPECT_LT(begin_placed(29).fd, 0);
  std::string r;
  ASSERT_TRUE(read_record(29, r).ok());
  EXPECT_EQ(r, "one");
  fortio::close(29);
  ASSERT_TRUE(open(29, "/dev/null", file_status::old, file_position::asis, file_action::write).ok());
  EXPECT_LT(begin_placed(29).fd, 0);
  EXPECT_TRUE(write_record(29, "x").ok());
  fortio::close(29);
  std::ostringstream os;
  redirect_unit(29, os);
  write_partial(29, "s");
  EXPECT_LT(begin_placed(29).fd, 0);
  write_record(29, "t");
  restore_unit(29);
  EXPECT_EQ(os.str(), "st\n");
  std::remove("placed_r.txt");
}

TEST(Units, StartedWriteBackChangesNothingOfTheFileOrTheUnit) {
  clear_write_failure();
  start_writeback(29);  // not open
  ASSERT_TRUE(open(29, "wb.txt", file_status::replace).ok());
  start_writeback(29);  // nothing written yet
  const std::string big(200000, 'b');
  ASSERT_TRUE(write_line(29, big + "\n").ok());
  ASSERT_TRUE(write_partial(29, "part").ok());
  ASSERT_TRUE(write_partial(29, std::string_view{}).ok());  // no bytes, no source
  start_writeback(29);
  EXPECT_TRUE(record_pending(29));
  ASSERT_TRUE(write_record(29, "-end").ok());
  start_writeback(29);
  rewind(29);
  std::string r;
  ASSERT_TRUE(read_record(29, r).ok());
  EXPECT_EQ(r, big);
  start_writeback(29);  // while reading: the next record is still the next
  ASSERT_TRUE(read_record(29, r).ok());
  EXPECT_EQ(r, "part-end");
  // the file cut after its first record, then written on
  rewind(29);
  read_record(29, r);
  write_record(29, "X");
  start_writeback(29);
  write_record(29, "Y");
  start_writeback(29);
  ASSERT_TRUE(fortio::close(29).ok());
  EXPECT_EQ(slurp("wb.txt"), big + "\nX\nY\n");

  ASSERT_TRUE(open(29, "wb.txt", file_status::old, file_position::asis, file_action::read).ok());
  start_writeback(29);  // read only
  ASSERT_TRUE(read_record(29, r).ok());
  EXPECT_EQ(r, big);
  fortio::close(29);
  std::ostringstream os;
  redirect_unit(29, os);
  write_record(29, "s");
  start_writeback(29);  // a stream
  restore_unit(29);
  EXPECT_EQ(os.str(), "s\n");
  std::string file, message;
  EXPECT_FALSE(write_failure(file, message));
  std::remove("wb.txt");
}
