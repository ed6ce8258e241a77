// Timing and date texts of a run, on an injected clock, and the random seed.
#include <gtest/gtest.h>

#include "TSLB_random.h"
#include "pravon_test_support.h"

namespace {

using namespace pravon_test;
using pravon_util::clock_reading;

clock_reading at(int y, int mo, int d, int h, int mi, int s, int ms) {
  clock_reading r;
  r.year = y;
  r.month = mo;
  r.day = d;
  r.hour = h;
  r.minute = mi;
  r.second = s;
  r.millisecond = ms;
  r.rate = 1000;
  // Milliseconds since midnight at 1000 counts a second, so the count starts again each day:
  // 23:59:50 gives 86390000 and 00:00:05.500 the next day gives 5500.
  r.count = ((h * 60LL + mi) * 60 + s) * 1000 + ms;
  return r;
}

// A clock that gives the readings in turn.
void install(std::vector<clock_reading> readings) {
  auto shared = std::make_shared<std::vector<clock_reading>>(std::move(readings));
  auto next = std::make_shared<std::size_t>(0);
  // The position sits behind a shared pointer, so copies of the callable advance together.
  pravon_util::set_clock([shared, next] {
    // Past the end the last reading repeats; the list must hold at least one, because size() - 1
    // wraps round on an empty one.
    const clock_reading r = (*shared)[std::min(*next, shared->size() - 1)];
    ++*next;
    return r;
  });
}

class Timing : public scratch_test {};

TEST_F(Timing, ElapsedTimeAcrossMidnightAndDays) {
  struct timing_case {
    clock_reading start, end;
    const char* seconds;
    const char* minutes;
  };
  // Each end has to be placed by its date as well as its count. The second case crosses 29
  // February of a leap year: two days and one second are 172801 s, or 2880.017 min.
  const timing_case cases[] = {
      {at(2024, 3, 31, 23, 59, 50, 0), at(2024, 4, 1, 0, 0, 5, 500), "    15.500", "     0.258"},
      {at(2024, 2, 28, 12, 0, 0, 0), at(2024, 3, 1, 12, 0, 1, 0), "172801.000", "  2880.017"},
      {at(2023, 12, 31, 10, 0, 0, 0), at(2023, 12, 31, 10, 2, 3, 250), "   123.250", "     2.054"},
  };
  for (const timing_case& c : cases) {
    install({c.start, c.end});
    fortio::open(7, "t.out", fortio::file_status::replace);
    fortio::open(8, "t.sum", fortio::file_status::replace);
    fortio::capture_output out;
    // Mode 1 takes the start reading and mode 2 the end reading, so the order of the calls
    // matters.
    pravon_util::ggtim(1);
    pravon_util::ggtim(2);
    fortio::close(7);
    fortio::close(8);
    const std::string sec = std::string("              CPU Time:") + c.seconds + " seconds";
    // The 23 blanks match the width of the CPU Time label, which lines up the two numbers.
    const std::string min = std::string(23, ' ') + c.minutes + " minutes";
    EXPECT_EQ(out.lines(), (std::vector<std::string>{"  ", "  ", " =>" + sec, " =>" + min}));
    EXPECT_EQ(file_lines("t.out"), (std::vector<std::string>{"", " ", sec, min}));
    EXPECT_EQ(file_lines("t.sum"), file_lines("t.out"));
  }
}

TEST_F(Timing, OtherModesDoNothing) {
  install({at(2024, 1, 1, 1, 0, 0, 0)});
  fortio::capture_output out;
  pravon_util::ggtim(0);
  pravon_util::ggtim(3);
  EXPECT_TRUE(out.lines().empty());
}

TEST_F(Timing, DateTexts) {
  install({at(2024, 3, 5, 7, 8, 9, 12)});
  std::string date, time;
  pravon_util::fecha(date, time);
  EXPECT_EQ(date, "20240305");
  EXPECT_EQ(time, "070809.012");
  EXPECT_EQ(pravon_util::date_text(date), "05/03/2024");
  EXPECT_EQ(pravon_util::time_text(time), "07:08:09.012");
  // The run text is held blank-padded to 70 characters, so the comparison needs the same padding.
  EXPECT_EQ(pravon_util::run_date_text, fortio::fixlen("    Date: 05/03/2024  Time: 07:08:09.012", 70));
  EXPECT_EQ(pravon_util::date_values[1], 2024);
  EXPECT_EQ(pravon_util::date_values[8], 12);
}

TEST(RandomSeed, SameSeedSameDrawsZeroKeepsTheGenerator) {
  pravon_util::init_ran(4711);
  const float a = random_gener::uniform_draw();
  const float b = random_gener::uniform_draw();
  pravon_util::init_ran(4711);
  EXPECT_EQ(random_gener::uniform_draw(), a);
  // One draw has followed the reseeding, so a seed of 0 must leave the sequence where it stands
  // for the next draw to equal b.
  pravon_util::init_ran(0);
  EXPECT_EQ(random_gener::uniform_draw(), b);
}

}  // namespace
