// The level-1 search of the triclinic dichotomy on several processes, with
// the results of the one-process search.
//
// The level-1 loops of one hypothesis are cut into items, one per E step of
// an A..E box (its F loop and all the descents of its boxes), numbered in
// the order of the loops. Every process runs the loops; `begin_item` tells
// each whether it runs the next item. The search process runs the first
// items itself; when a call has lasted a while it forks workers at the
// current item, each a copy of the search's state at that point. The
// workers take chunks of consecutive items in turn and run them ahead,
// keeping only their own effects (the level counters, the line the figures
// of merit fall back on); the search process takes the chunks strictly in
// order. An item that reaches state the order decides (a trial that repeats
// a stored cell, a refinement that passes the first figure of merit, the
// first candidate of a run) stops in the worker with `speculation_stop`,
// which goes on with the next item; the search process runs that item
// itself, exactly as in one process, and when the run changed what the
// items read (the trial memory, the volume window, the solutions) it stops
// the workers and forks them again from the new state.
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

// What the workers of the searches of this process did so far: the times
// they were started (again after a change of state among them), and the
// items they stopped for the search process.
struct speculation_counts {
  long long starts = 0, restarts = 0, stopped = 0;
};
speculation_counts speculation_totals();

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
  static constexpr long long chunk_items = 64;
  static constexpr int max_stops = 8;  // per chunk; the search runs the rest
  static constexpr long long ring_size = 1024;
  static constexpr long long no_stop = 1LL << 62;
  // The items of a chunk up to a stopped one (or to the chunk's end).
  struct segment {
    counters counts;
    int last_line;  // -1: no evaluation
    int stop;       // offset of the stopped item in the chunk; -1: none
  };
  struct slot {
    std::atomic<int> state;  // 0 empty, 1 done
    int n;                   // segments
    int cut;                 // 1: the items after the last stop were left
    segment seg[max_stops + 1];
  };
  struct ring {
    std::atomic<long long> next_ticket;
    std::atomic<long long> committed;  // chunks taken by the search
    std::atomic<long long> stopped;    // the first item a worker stopped
    slot slots[ring_size];
  };
  enum class role { alone, search, worker };

  bool worker_begin(long long i);
  void worker_finish_item();
  void worker_take_chunk();
  void worker_publish();
  bool search_begin(long long i);
  void search_end_chunk();
  void apply(const segment& s);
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
  ring* ring_ = nullptr;
  long long origin_ = 0;  // the item the workers started at
  // The search process: the chunk it takes, and the item it runs after a
  // worker stopped it.
  slot* cur_ = nullptr;
  long long cur_ticket_ = 0, cur_lo_ = 0;
  int cur_seg_ = 0;
  bool rest_here_ = false;
  bool rerun_ = false;
  fingerprint before_{};
  std::vector<pid_t> pids_;
  // A worker: its chunk and the item it runs.
  long long ticket_ = -1, lo_ = 0, hi_ = 0, resume_ = 0, item_ = 0;
  bool running_ = false, cut_ = false;
  int saved_line_ = -1;
  counters start_{};
};

}  // namespace dikhot::detail
