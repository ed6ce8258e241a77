// The triclinic search on several processes writes what it writes alone:
// the listing, the summary and the window lines of a run, byte for byte,
// with workers started at once and stopped and started again where trials
// are accepted.
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dikhot_internal.h"
#include "dikhot_speculation.h"
#include "dikhot_test_util.h"

namespace {

using namespace dikhot;
using namespace dikhot_test;
namespace fs = std::filesystem;

struct run_output {
  std::vector<std::string> listing, summary, window, solutions;
};

// The run's elapsed time is the one line that may differ.
std::vector<std::string> without_times(std::vector<std::string> v) {
  std::erase_if(v, [](const std::string& s) { return s.find("CALCULATION TIME") != std::string::npos; });
  return v;
}

// One run with the given count of processes (the workers started at once);
// both runs write the same files, whose names the summary shows.
run_output run_with(const std::string& name, int threads) {
  const std::string dir = "workers";
  fs::create_directories(dir);
  set_search_threads(threads, 0.0);
  run_output out;
  {
    window_recorder win;
    const run_result res = run_job(load_job(name), dir + "/" + name);
    EXPECT_EQ(res.status, search_status::done) << res.message;
    out.window = without_times(win.lines);
    out.solutions = res.solutions;
  }
  set_search_threads(0);
  out.listing = without_times(read_lines(dir + "/" + name + ".ind"));
  out.summary = read_lines(dir + "/" + name + ".ucp");
  return out;
}

TEST(triclinic_workers, WriteWhatTheSearchWritesAlone) {
  for (const char* name : {"triclinic", "zno_triclinic"}) {
    SCOPED_TRACE(name);
    const run_output one = run_with(name, 1);
    const detail::speculation_counts before = detail::speculation_totals();
    const run_output four = run_with(name, 4);
    const detail::speculation_counts after = detail::speculation_totals();
    // The workers ran, stopped items for the search and started again.
    EXPECT_GT(after.starts, before.starts);
    EXPECT_GT(after.stopped, before.stopped);
    EXPECT_GT(after.restarts, before.restarts);
    ASSERT_FALSE(one.listing.empty());
    EXPECT_EQ(four.listing, one.listing);
    EXPECT_EQ(four.summary, one.summary);
    EXPECT_EQ(four.window, one.window);
    EXPECT_EQ(four.solutions, one.solutions);
  }
}

}  // namespace

namespace {

// The items on their own: a loop of items and steps whose steps add to the
// counters what an order-dependent state gives them; some steps change that
// state (in a worker they stop), others only read it or stop without
// changing it. Any count of processes must leave the counters, the state and
// the order of the stopping steps as one process leaves them. Two long items
// stop at every step, past the room of a chunk for stops, and change the
// state inside, where the workers start again and share the item's steps.
struct toy_loop {
  long long memory = 1;  // the order-dependent state
  dikhot::detail::ordered_items::counters counts{};
  std::vector<int> ran;  // the stopping steps, in the order the loop ran them
  enum class stall { none, stopped, hangs } worker_stall = stall::none;  // of the worker that reaches item 250
  // Steps near the end made of many slow parts (descents), which the search
  // leaves to helpers while the other workers are done or wait for it (the
  // item stops at its step 11): the parts add to the counters and evaluate
  // figures of merit. The first two are in one item, so the helpers of the
  // second start while the worker still holds the first one's chunk; in the
  // last one a part stops, and the search runs that step itself.
  bool long_steps = false;
  // A worker's step that lasts this long (in item 300), which the search
  // waits on alone: no other process is free to help it.
  int slow_step_ms = 0;
  double* search_cpu = nullptr;  // shared: the search's processor time meanwhile
  // Item 300 made of 40 steps that last this long each in a worker (none
  // stops), which the search waits on longer than its stall limit while the
  // worker goes on; paced_steps (shared) counts those a worker ended.
  int paced_step_ms = 0;
  int* paced_steps = nullptr;
  // Step 0 of item 200 changes the state (the one step that stops), and the
  // search holds it 0.3 s when late_steps is given; a worker's steps of items 201 to 240 last 2 ms
  // each, counted in late_steps (shared). held_steps: those the workers
  // ended while the search held the step.
  bool hold = false;
  int* late_steps = nullptr;
  int held_steps = -1;
  int last_line = -1;  // the line the figures of merit fall back on, at the end

  static bool changes(int d, int e) { return (d * 7 + e * 3) % 23 == 0; }
  static bool stops_only(int d, int e) { return (d + e * 5) % 17 == 0; }
  static int steps(int d) { return d % 9 == 0 ? 60 : d % 13 == 0 ? 0 : 1 + d % 5; }

  void run(int threads, long long chunk) {
    using dikhot::detail::ordered_items;
    dikhot::set_search_threads(threads, 0.0);
    ordered_items items(counts, [&] { return ordered_items::fingerprint{memory, 0, 0, 0, 0, 0, 0, 0}; }, 60, chunk);
    auto loops = [&] {
      for (int d = 0; d < 400; ++d) {
        if (!items.begin_item()) continue;
        const bool paced = paced_step_ms > 0 && d == 300;
        for (int e = 0; e < (paced ? 40 : steps(d)); ++e) {
          if (!items.begin_step()) continue;
          if (hold && d == 200 && e == 0) {
            if (dikhot::detail::speculating()) throw dikhot::detail::speculation_stop{};
            if (late_steps != nullptr) {
              const int before = *late_steps;
              std::this_thread::sleep_for(std::chrono::milliseconds(300));
              held_steps = *late_steps - before;
            }
            memory = (memory * 31 + 7) % 1000003;
            ran.push_back(d * 1000 + e);
            continue;
          }
          if (hold && d > 200 && d <= 240 && late_steps != nullptr && dikhot::detail::speculating()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++*late_steps;
          }
          if (paced) {
            if (dikhot::detail::speculating()) {
              std::this_thread::sleep_for(std::chrono::milliseconds(paced_step_ms));
              ++*paced_steps;
            }
            counts[7] += 1 + e % 3;
            continue;
          }
          if (d == 250 && dikhot::detail::speculating()) {
            if (worker_stall == stall::stopped) raise(SIGSTOP);
            if (worker_stall == stall::hangs)
              for (;;) pause();
          }
          if (d == 300 && e == 0 && slow_step_ms > 0 && dikhot::detail::speculating()) {
            clockid_t search = 0;
            timespec t0{}, t1{};
            const bool seen = clock_getcpuclockid(getppid(), &search) == 0 && clock_gettime(search, &t0) == 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(slow_step_ms));
            if (seen && search_cpu != nullptr && clock_gettime(search, &t1) == 0)
              *search_cpu = static_cast<double>(t1.tv_sec - t0.tv_sec) + 1.0e-9 * static_cast<double>(t1.tv_nsec - t0.tv_nsec);
          }
          counts[1] += 1;
          counts[2] += static_cast<int>((memory + d * 31 + e) % 7);
          const bool slow = (d == 387 && (e == 2 || e == 8)) || (d == 391 && e == 1);
          if (long_steps && slow) {
            for (int k = 0; k < 240; ++k) {
              counts[6] += 1;  // the step's own loop, between its parts
              dikhot::detail::ordered_items::descent(ordered_items::part_level, [&] {
                std::this_thread::sleep_for(std::chrono::microseconds(1500));
                counts[4] += static_cast<int>((memory + d + k) % 5);
                counts[5] += 1;
                if (d == 387 && k % 37 == 5) dikhot::detail::set_merit_last_line((d + k) % 11);
                if (d == 391 && k == 200) {
                  if (dikhot::detail::speculating()) throw dikhot::detail::speculation_stop{};
                  ran.push_back(d * 1000 + 500 + k);
                }
              });
            }
          }
          const bool dense = d == 99 || d == 108;  // every step of these items stops
          if (!hold && (changes(d, e) || stops_only(d, e) || dense)) {
            if (dikhot::detail::speculating()) throw dikhot::detail::speculation_stop{};
            if (changes(d, e)) memory = (memory * 31 + d + e) % 1000003;
            ran.push_back(d * 1000 + e);
            counts[3] += 1;
          }
        }
      }
    };
    dikhot::detail::set_merit_last_line(-1);
    items.run_to_end(loops);
    last_line = dikhot::detail::merit_last_line();
    dikhot::set_search_threads(0);
  }
};

TEST(triclinic_workers, ItemsKeepTheOrderOfOneProcess) {
  toy_loop alone;
  alone.run(1, 0);
  for (const auto& [threads, chunk] : {std::pair{2, 0LL}, {5, 0LL}, {3, 4LL}, {5, 7LL}}) {
    SCOPED_TRACE(testing::Message() << threads << " processes, chunks of " << chunk);
    toy_loop many;
    many.run(threads, chunk);
    EXPECT_EQ(many.counts, alone.counts);
    EXPECT_EQ(many.memory, alone.memory);
    EXPECT_EQ(many.ran, alone.ran);
  }
}

// A step that lasts long near the end of the items is run by helpers part by
// part, with the effects of one process (and in the order of its parts).
TEST(triclinic_workers, HelpersRunTheLastLongSteps) {
  toy_loop alone;
  alone.long_steps = true;
  alone.run(1, 0);
  for (const auto& [threads, chunk] : {std::pair{3, 4LL}, {6, 2LL}}) {
    SCOPED_TRACE(testing::Message() << threads << " processes, chunks of " << chunk);
    // Whether the helpers take a step depends on which processes are free
    // when the search has waited on it, which a loaded machine can change:
    // every run must give the results of one process, and some run of a few
    // must have had both long steps of the item taken by helpers.
    long long taken = 0;
    for (int attempt = 0; attempt < 5 && taken != 2; ++attempt) {
      const dikhot::detail::speculation_counts before = dikhot::detail::speculation_totals();
      toy_loop many;
      many.long_steps = true;
      many.run(threads, chunk);
      taken = dikhot::detail::speculation_totals().taken - before.taken;
      EXPECT_EQ(many.counts, alone.counts);
      EXPECT_EQ(many.memory, alone.memory);
      EXPECT_EQ(many.ran, alone.ran);
      EXPECT_EQ(many.last_line, alone.last_line);
    }
    EXPECT_EQ(taken, 2);
  }
}

// While the search waits on a worker it sleeps: the worker that holds it up
// finds that the search used little processor time meanwhile, and the search
// goes on with the same results once the worker wakes it.
TEST(triclinic_workers, TheSearchSleepsWhileItWaits) {
  toy_loop alone;
  alone.run(1, 0);
  void* m = mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(m, MAP_FAILED);
  toy_loop many;
  many.slow_step_ms = 500;
  many.search_cpu = static_cast<double*>(m);
  *many.search_cpu = -1;
  many.run(2, 3);
  EXPECT_EQ(many.counts, alone.counts);
  EXPECT_EQ(many.memory, alone.memory);
  EXPECT_EQ(many.ran, alone.ran);
  EXPECT_GE(*many.search_cpu, 0.0);
  EXPECT_LT(*many.search_cpu, 0.02 * 0.5) << "s of processor time in the search while it waited 0.5 s";
  munmap(m, sizeof(double));
}

// A worker that is stopped, or hangs, leaves its items to the search, which
// runs them alone with the same results (and does not wait for ever).
TEST(triclinic_workers, ASearchDoesNotWaitOnAStalledWorker) {
  toy_loop alone;
  alone.run(1, 0);
  dikhot::set_search_stall_limit(0.3);
  for (const auto how : {toy_loop::stall::stopped, toy_loop::stall::hangs}) {
    SCOPED_TRACE(how == toy_loop::stall::stopped ? "stopped" : "hangs");
    toy_loop many;
    many.worker_stall = how;
    many.run(4, 3);
    EXPECT_EQ(many.counts, alone.counts);
    EXPECT_EQ(many.memory, alone.memory);
    EXPECT_EQ(many.ran, alone.ran);
  }
  dikhot::set_search_stall_limit(0);
}

// While the search runs a stopped step, the workers whose chunks begin past
// it wait (most often the step changes the state, and their steps are run
// again).
TEST(triclinic_workers, NoWorkerRunsPastAStopWhileTheSearchRunsIt) {
  toy_loop alone;
  alone.hold = true;
  alone.run(1, 0);
  void* m = mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(m, MAP_FAILED);
  toy_loop many;
  many.hold = true;
  many.late_steps = static_cast<int*>(m);
  *many.late_steps = 0;
  // Chunks of 20 items: those after the stopped one's hold items 201 to
  // 240, 120 steps and more of 2 ms each.
  many.run(3, 20);
  EXPECT_EQ(many.counts, alone.counts);
  EXPECT_EQ(many.memory, alone.memory);
  EXPECT_EQ(many.ran, alone.ran);
  EXPECT_GE(many.held_steps, 0);
  EXPECT_LE(many.held_steps, 2) << "steps past the stopped item ended while the search ran it";
  munmap(m, sizeof(int));
}

// A worker that holds the search up longer than the stall limit but ends its
// steps meanwhile is not taken for stalled: it runs the whole item.
TEST(triclinic_workers, AWorkerThatGoesOnIsNotTakenForStalled) {
  toy_loop alone;
  alone.paced_step_ms = 1;
  alone.run(1, 0);
  void* m = mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(m, MAP_FAILED);
  int* const paced = static_cast<int*>(m);
  dikhot::set_search_stall_limit(0.25);
  // 40 steps of 20 ms against a limit of 0.25 s: the search gives up after
  // about 12 when it misses the worker's steps. A loaded machine may hold a
  // worker up past the limit between two steps: one run of three must see
  // all of them.
  int best = 0;
  for (int attempt = 0; attempt < 3 && best != 40; ++attempt) {
    *paced = 0;
    toy_loop many;
    many.paced_step_ms = 20;
    many.paced_steps = paced;
    many.run(3, 2);
    EXPECT_EQ(many.counts, alone.counts);
    EXPECT_EQ(many.memory, alone.memory);
    EXPECT_EQ(many.ran, alone.ran);
    best = std::max(best, *paced);
  }
  EXPECT_EQ(best, 40) << "steps of the paced item ended in a worker";
  dikhot::set_search_stall_limit(0);
  munmap(m, sizeof(int));
}

}  // namespace
