// The level-1 search of the triclinic dichotomy on several processes, with
// the results of the one-process search.
//
// The level-1 loops of one hypothesis are cut into items, one per D step of
// an A..D box (its E and F loops and all their descents), numbered in the
// order of the loops. Every process runs the loops; `begin_item` tells each
// whether it runs the next item. The search process runs the first items
// itself; when a call has lasted a while it forks workers at the current
// item, each a copy of the search's state at that point. A worker takes the
// items in turn and runs them ahead, keeping only their own effects (the
// level counters, the line the figures of merit fall back on); the search
// process takes the results strictly in order. An item that reaches state
// the order decides (a trial that repeats a stored cell, a refinement that
// passes the first figure of merit, the first candidate of a run) stops in
// the worker with `speculation_stop` and is run again by the search
// process, exactly as in one process; when that run changed what the items
// read (the trial memory, the volume window, the solutions), the workers are
// stopped and forked again from the new state.
//
// A refinement rejected before its first figure of merit leaves nothing
// behind that a later item reads, so the workers refine and reject the many
// trials of a search on their own.
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

namespace dikhot::detail {

// Thrown in a worker where its item reaches state the order decides.
struct speculation_stop {};

// True in a worker process of the triclinic search.
bool speculating();

class ordered_items {
 public:
  using counters = std::array<int, 9>;
  // A summary of the state the items read; the workers start again when a
  // run of the search process changes it.
  using fingerprint = std::array<long long, 8>;

  // counts: the level counters of the search (the item's own effect).
  // state: the fingerprint of the current state.
  ordered_items(counters& counts, std::function<fingerprint()> state);
  ordered_items(const ordered_items&) = delete;
  ordered_items& operator=(const ordered_items&) = delete;
  ~ordered_items();

  // Called before each item, in the order of the loops: true when this
  // process runs the item now.
  bool begin_item();
  // In a worker, after its item threw speculation_stop: the item goes to the
  // search process, and the worker runs the loops again from the start.
  void item_stopped();
  // After the loops: a worker ends here; the search process stops its workers.
  void end_of_items();
  // A worker that met any other error ends at once (the search process then
  // runs the items itself).
  [[noreturn]] void worker_failed();
  bool worker() const { return role_ == role::worker; }

 private:
  struct slot {
    std::atomic<int> state;  // 0 empty, 1 done, 2 stopped
    int last_line;
    counters counts;
  };
  static constexpr long long ring_size = 1 << 16;
  struct ring {
    std::atomic<long long> next_ticket;
    std::atomic<long long> committed;
    slot slots[ring_size];
  };
  enum class role { alone, search, worker };

  bool worker_begin(long long i);
  void worker_finish();
  void start_workers(long long i);
  void stop_workers();
  bool workers_alive();

  counters& counts_;
  std::function<fingerprint()> state_;
  role role_ = role::alone;
  int n_workers_ = 0;
  double start_after_ = 0;
  std::chrono::steady_clock::time_point t0_;
  long long index_ = 0;
  bool failed_ = false;
  // The search process: the item it runs after a worker stopped it.
  bool rerun_ = false;
  fingerprint before_{};
  std::vector<pid_t> pids_;
  ring* ring_ = nullptr;
  // A worker: its ticket and the item it runs.
  long long ticket_ = -1;
  bool running_ = false;
  counters start_{};
};

}  // namespace dikhot::detail
