// The level-1 search of the triclinic dichotomy on several processes, with
// the results of the one-process search.
//
// The level-1 loops of one hypothesis are cut into items, one per D step of
// an A..D box, and each item into steps, one per E step (an F loop and all
// the descents of its boxes), numbered in the order of the loops. Every
// process runs the loops; `begin_item` and `begin_step` tell each whether it
// runs the next item or step. The search process runs the first items
// itself; when a call has lasted a while it forks workers at the current
// item or step, each a copy of the search's state at that point (processes
// rather than threads: the state of the searches is the blocks and caches
// of the core, which each worker then has to itself). The workers take
// chunks of consecutive items in turn and run them ahead, keeping only their
// own effects (the level counters, the line the figures of merit fall back
// on); the search process takes the chunks strictly in order. A step that
// reaches state the order decides (a trial that repeats a stored cell, a
// refinement that passes the first figure of merit, the first candidate of
// a run) stops in the worker with `speculation_stop`, which goes on with the
// next step; the search process runs that step itself, exactly as in one
// process, and when the run changed what the steps read (the trial memory,
// the volume window, the solutions) it stops the workers and forks them
// again from the new state, at the next step; the rest of the item there is
// shared among the first chunks by its steps. No worker takes a chunk past a
// stopped item, nor goes on with one it took before, until the search has
// run it; the waiting workers sleep until the search goes on.
//
// A refinement rejected before its first figure of merit leaves nothing
// behind that a later step reads, so the workers refine and reject the many
// trials of a search on their own.
//
// A step may last seconds (most last microseconds): near the end of a call
// the other workers are done and the search waits on that one alone. A step
// is cut into parts, one per descent of a level-3 box (`descent`). When the
// search has waited on one step of a chunk for a while and some workers have
// ended or wait for it to go on, it forks as many helpers for that step from
// its own state: each runs the step's loops down to level 3 and every K-th
// of its parts, and keeps their effects apart from those of the loops. The
// worker that ran the step drops it at its next part and goes on with the
// next step (if it ended the step first, the helpers are stopped); the
// search then adds the helpers' effects in the order of the parts. When a
// helper's part stops, the search runs the step itself as it runs a stopped
// one.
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
// taken: the steps the helpers ran for a worker.
struct speculation_counts {
  long long starts = 0, restarts = 0, stopped = 0, taken = 0;
};
speculation_counts speculation_totals();

class ordered_items {
 public:
  using counters = std::array<int, 9>;
  // A summary of the state the items read; the workers start again when a
  // run of the search process changes it.
  using fingerprint = std::array<long long, 8>;

  // counts: the level counters of the search (the item's own effect).
  // state: the fingerprint of the current state. steps: the most steps an
  // item has. chunk: items per chunk (0: about a millisecond of the search
  // alone).
  ordered_items(counters& counts, std::function<fingerprint()> state, long long steps, long long chunk = 0);
  ordered_items(const ordered_items&) = delete;
  ordered_items& operator=(const ordered_items&) = delete;
  ~ordered_items();

  // Called before each item and before each step of an item this process
  // runs, in the order of the loops: true when this process runs it now.
  bool begin_item();
  bool begin_step();
  // The descent of a box of the given level, run(), inside a step of the
  // items of the running level-1 search: the descents of the boxes of
  // part_level are the parts of the step, which a helper runs or leaves.
  static constexpr int part_level = 3;
  template <class Descent>
  static void descent(int level, Descent&& run) {
    ordered_items* const items = current_;
    if (level != part_level || items == nullptr) {
      run();
    } else if (items->begin_part()) {
      run();
      items->end_part();
    }
  }
  // In a worker, after its step threw speculation_stop: the step goes to the
  // search process, and the worker runs the loops again from the start, up
  // to the next step.
  void item_stopped();
  // After the loops: a worker ends here; the search process stops its workers.
  void end_of_items();
  // A worker that met any other error ends at once (the search process then
  // runs the items itself).
  [[noreturn]] void worker_failed();
  // Runs loops() (the loops over the items, asking begin_item and begin_step)
  // to the end of the items: where a worker's step stops, the worker goes on
  // with the next; then end_of_items.
  template <class Loops>
  void run_to_end(Loops&& loops) {
    current_ = this;
    for (;;) {
      try {
        loops();
      } catch (const speculation_stop&) {
        item_stopped();  // a worker: its step goes to the search process
        continue;
      } catch (...) {
        if (worker()) worker_failed();
        current_ = nullptr;
        throw;
      }
      break;
    }
    current_ = nullptr;
    end_of_items();
  }
  bool worker() const { return role_ == role::worker || role_ == role::helper; }

 private:
  static constexpr int max_stops = 8;  // per chunk; the search runs the rest
  static constexpr int max_helpers = 64;
  // Chunks the workers may run ahead of the search: enough for the others
  // to go on while one of them runs a step that lasts seconds.
  static constexpr long long ring_size = 1LL << 16;
  static constexpr long long no_stop = 1LL << 62;
  // The steps of a chunk up to a stopped one (or to the chunk's end).
  struct segment {
    counters counts;
    int last_line;  // -1: no evaluation
    int item;       // the stopped step: its item's offset in the chunk (-1: none)
    int step;       // and the step
    int taken;      // 1: the step was dropped for the helpers
  };
  struct alignas(64) slot {  // written by one worker at a time
    std::atomic<int> state;  // 0 empty, 1 done
    int n;                   // segments
    int cut;                 // 1: the steps after the last stop were left
    std::atomic<long long> at;  // the step the worker runs (0: none)
    segment seg[max_stops + 1];
  };
  // What a helper leaves: its parts' effects, those of the step's level-1
  // loop, and the last of its parts that evaluated a figure of merit.
  struct helper_out {
    std::atomic<int> state;  // 0 running, 1 done, 2 stopped
    counters parts, loop;
    int last_part, last_line;
  };
  // A worker's count of the steps and chunks it went through, on a cache
  // line of its own: the search reads them to see that the workers go on. (A
  // count all the workers bumped at every step would move between their
  // caches each time, with the words beside it.)
  struct alignas(64) beat_line {
    std::atomic<long long> n;
  };
  static constexpr int beat_lines = 1024;  // workers beyond share them
  struct ring {
    // Written once a chunk.
    std::atomic<long long> next_ticket;
    std::atomic<long long> committed;  // chunks taken by the search
    std::atomic<int> idle;             // workers waiting for the search to go on
    std::atomic<int> moved;            // bumped when the search goes on while they wait
    std::atomic<long long> waiting;    // the chunk the search sleeps on (-1: none)
    // Read by the workers at every step.
    alignas(64) std::atomic<long long> stopped;  // the first item where a worker stopped
    // Read by the workers at every part of a step, written when helpers start.
    alignas(64) std::atomic<long long> take_ticket;  // the chunk whose step the helpers run (-1: none)
    std::atomic<long long> take_at;                  // that step, as slot::at
    std::atomic<long long> take_ack;                 // the step a worker dropped for the helpers
    alignas(64) helper_out helpers[max_helpers];
    beat_line beats[beat_lines];
    slot slots[ring_size];
  };
  enum class role { alone, search, worker, helper };
  static inline ordered_items* current_ = nullptr;
  static ring* shared_ring();

  // fork(); in the child, a worker of the search in role r with no processes of its own.
  pid_t fork_child(role r);
  bool check_rerun(long long step);
  bool begin_part();
  void end_part();
  bool helper_begin_item();
  bool helper_begin_step();
  [[noreturn]] void helper_end(int state);
  void maybe_take(slot& s, long long t, long long& seen_at, std::chrono::steady_clock::time_point& seen_since);
  bool helpers_ran(counters& counts, int& last_line);
  void stop_helpers();
  bool time_to_start();
  bool worker_begin_item();
  bool worker_begin_step();
  void worker_finish_step();
  void worker_take_chunk();
  void worker_wait();
  void search_moved();
  void worker_publish();
  void range(long long t, long long& lo, long long& hi, long long& step_lo, long long& step_hi) const;
  bool search_take_chunk(long long t);
  bool search_advance(long long step);
  bool search_is_stop(long long step);
  void search_end_chunk();
  void apply(const segment& s);
  void start_workers(long long step);
  void stop_workers();
  bool workers_alive();
  long long beats() const;

  counters& counts_;
  std::function<fingerprint()> state_;
  role role_ = role::alone;
  int n_workers_ = 0;
  double start_after_ = 0;
  std::chrono::steady_clock::time_point t0_;
  long long index_ = 0;   // the next item
  long long item_ = -1;   // the current item
  long long step_ = 0;    // the next step of the current item
  bool failed_ = false;
  ring* ring_ = nullptr;
  long long chunk_ = 0;   // items per chunk: about a millisecond of the search alone
  long long origin_ = 0, origin_step_ = 0;  // where the workers started
  // The first chunks split the rest of the item the workers started in:
  // split_ chunks of split_steps_ steps (the last one to the item's end).
  long long steps_ = 1, split_ = 1, split_steps_ = 1;
  // The search process: the chunk it takes, and the step it runs after a
  // worker stopped it.
  slot* cur_ = nullptr;
  long long cur_ticket_ = 0, cur_lo_ = 0, cur_hi_ = 0, cur_step_hi_ = 0, taken_ = 0;
  int cur_seg_ = 0;
  bool rest_here_ = false;
  bool rerun_ = false;
  fingerprint before_{};
  std::vector<pid_t> pids_;
  pid_t parent_ = 0;  // the search process
  // A worker: its chunk, where it goes on, and the step it runs.
  long long ticket_ = -1, lo_ = 0, hi_ = 0, step_hi_ = 0, resume_ = 0, resume_step_ = 0;
  bool item_runs_ = false, running_ = false, cut_ = false;
  long long run_step_ = 0;
  std::atomic<long long>* beat_ = nullptr;  // the worker's own count
  int saved_line_ = -1;
  counters start_{};
  // A worker: true when it drops its step for the helpers.
  bool dropping_ = false;
  // The search: its helpers, the chunk and step they run.
  std::vector<pid_t> helper_pids_;
  // The results of the helpers of steps the chunk's worker has dropped, for
  // chunk done_ticket_.
  struct taken_step {
    long long at;
    bool ran;
    counters counts;
    int last_line;
  };
  long long take_ticket_ = -1, take_at_ = 0, done_ticket_ = -1;
  std::vector<taken_step> done_takes_;
  bool no_helpers_ = false;
  int n_helpers_ = 0;
  // A helper: which parts it runs, of which step; the next part; its parts'
  // effects.
  int helper_ = 0;
  long long part_ = 0;
  long long take_item_ = 0, take_step_ = 0;
  counters part_start_{}, parts_{};
  int last_part_ = -1, last_line_ = -1;
};

}  // namespace dikhot::detail
