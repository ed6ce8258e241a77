// pravon_util: the random seed, the timing of a run and its date texts.
#include "pnutil.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <vector>

#include "TSLB_random.h"
#include "fortio.h"
#include "pravon_inout.h"

namespace pravon_util {

// Times a run by wall clock and supplies its date texts and random seed. Every clock reading comes
// through read_clock, from an installed source or else the local system clock. ggtim(1) leaves its
// count, rate and date in the shared variables here, and ggtim(2) subtracts them from a new
// reading, so mode 1 has to come first. fecha takes its own reading and refreshes the stored date
// and the run's date line.
long long clock_start = 0;
long long clock_rate = 1;
std::array<int, 9> date_values{};
std::string run_date_text(70, ' ');

namespace {

clock_source installed;

clock_reading system_clock() {
  using namespace std::chrono;
  // Before :: only types, namespaces and templates are looked up, so this finds the chrono clock
  // and not the enclosing function.
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const long long ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  clock_reading r;
  r.year = local.tm_year + 1900;
  r.month = local.tm_mon + 1;
  r.day = local.tm_mday;
  r.utc_minutes = static_cast<int>(local.tm_gmtoff / 60);
  r.hour = local.tm_hour;
  r.minute = local.tm_min;
  r.second = local.tm_sec;
  r.millisecond = static_cast<int>(ms);
  r.rate = 1000;
  // Milliseconds since local midnight: 01:02:03.004 gives 3723004.
  r.count = ((r.hour * 60LL + r.minute) * 60 + r.second) * 1000 + r.millisecond;
  return r;
}

void store_date(const clock_reading& r) {
  date_values = {0, r.year, r.month, r.day, r.utc_minutes, r.hour, r.minute, r.second, r.millisecond};
}

// Counting days from 1970-01-01 keeps differences right across month and year ends: 1 March 2024
// less 28 February 2024 is 2.
long long day_number(int y, int m, int d) {
  using namespace std::chrono;
  return sys_days(year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)})
      .time_since_epoch()
      .count();
}

void both_listings(const std::string& line) {
  for (int unit : {7, 8})
    if (fortio::is_open(unit)) fortio::write_record(unit, line);
}

}  // namespace

void set_clock(clock_source source) { installed = std::move(source); }

clock_reading read_clock() { return installed ? installed() : system_clock(); }

void init_ran(int seed) {
  if (seed == 0) return;
  const int32_t k = random_gener::uniform_seed_size();
  // Every element gets the same seed, and there is at least one even when the reported size is not
  // positive.
  const std::vector<int32_t> values(static_cast<std::size_t>(k > 0 ? k : 1), seed);
  random_gener::uniform_put_seed(values);
}

void ggtim(int mode) {
  if (mode == 1) {
    const clock_reading r = read_clock();
    clock_start = r.count;
    clock_rate = r.rate;
    store_date(r);
    return;
  }
  if (mode != 2) return;
  const clock_reading r = read_clock();
  const long long rate = clock_rate > 1 ? clock_rate : 1;
  // The count restarts at midnight, so whole days are added back: from 23:59:50 to 00:00:10 the
  // counts differ by -86380 s, and one day makes that 20 s. Without a stored start year no days
  // are added.
  const long long days =
      date_values[1] > 0 ? day_number(r.year, r.month, r.day) -
                               day_number(date_values[1], date_values[2], date_values[3])
                         : 0;
  const float t = static_cast<float>(static_cast<double>(r.count - clock_start) / static_cast<double>(rate) +
                                     86400.0 * static_cast<double>(days));
  const std::string seconds = "              CPU Time:" + fortio::edit("F10.3", t) + " seconds";
  const std::string minutes = std::string(23, ' ') + fortio::edit("F10.3", t / 60.0f) + " minutes";
  pravon_inout::mess_cons(" ");
  pravon_inout::mess_cons(" ");
  pravon_inout::mess_cons(seconds);
  pravon_inout::mess_cons(minutes);
  both_listings("");
  both_listings(" ");
  both_listings(seconds);
  both_listings(minutes);
}

void fecha(std::string& date, std::string& time) {
  const clock_reading r = read_clock();
  store_date(r);
  date = fortio::write_str("(i4.4,2i2.2)", r.year, r.month, r.day);
  time = fortio::write_str("(3i2.2,'.',i3.3)", r.hour, r.minute, r.second, r.millisecond);
  run_date_text = fortio::fixlen("    Date: " + date_text(date) + "  Time: " + time_text(time), 70);
}

std::string date_text(const std::string& date) {
  // Brought to 8 characters first, because substr throws when its offset lies beyond the end of a
  // shorter text.
  const std::string d = fortio::fixlen(date, 8);
  return d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4);
}

std::string time_text(const std::string& time) {
  const std::string t = fortio::fixlen(time, 10);
  return t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 6);
}

}  // namespace pravon_util
