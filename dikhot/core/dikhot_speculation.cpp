#include "dikhot_speculation.h"

#include <signal.h>
#if defined(__linux__)
#include <linux/futex.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>

#include "dikhot_blocks.h"
#include "dikhot_internal.h"
#include "tess_threads.h"

namespace dikhot {

namespace {

int forced_threads = 0;
// A search runs alone this long before it forks its workers: the many that
// end within a few milliseconds never fork (a start costs each worker about
// a millisecond of processor time), and the others lose little time alone
// (at 50 ms, the 25 or so searches of a long run that fork lost about a
// second of elapsed time, while the other processes had nothing to do).
double start_after_seconds = default_search_start_after;
constexpr double default_stall_seconds = 120.0;
// How long the search waits on one step of a worker before helpers take it.
constexpr double take_after_seconds = 0.1;
double stall_seconds = default_stall_seconds;

int default_threads() {
  static const int n = [] {
    if (const int asked = tess_env::threads_asked()) return asked;
    const unsigned h = std::thread::hardware_concurrency();
    return h >= 1 ? static_cast<int>(std::min(h, 1024u)) : 1;
  }();
  return n;
}

bool in_worker = false;
detail::speculation_counts totals;

// A process sleeps on a word of the shared ring until another one changes it
// and wakes it, or for at most the given time (the waits also look at the
// clock and at the other processes as they go).
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

void sleep_on(std::atomic<int>& word, int value, long nanoseconds) {
#if defined(__linux__)
  // Not a private futex: the word is in memory the processes share.
  timespec t{0, nanoseconds};
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT, value, &t, nullptr, 0);
#else
  if (word.load(std::memory_order_acquire) == value) {
    timespec t{0, std::min(nanoseconds, 20000L)};
    nanosleep(&t, nullptr);
  }
#endif
}

void wake_on(std::atomic<int>& word) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
#else
  (void)word;
#endif
}

// How long a sleeping wait sleeps at most before it looks around.
constexpr long wait_slice_nanoseconds = 2000000;
// The pauses the search spends on a chunk not yet done before it sleeps on
// it (some microseconds: a sleep and its wake cost about as much).
constexpr long search_spins = 200;

}  // namespace

int search_threads() { return forced_threads > 0 ? forced_threads : default_threads(); }

void set_search_threads(int n, double start_after) {
  forced_threads = std::max(n, 0);
  start_after_seconds = std::max(start_after, 0.0);
}

double search_threads_start_after() { return start_after_seconds; }

void set_search_stall_limit(double seconds) { stall_seconds = seconds > 0.0 ? seconds : default_stall_seconds; }

namespace detail {

bool speculating() { return in_worker; }

speculation_counts speculation_totals() { return totals; }

ordered_items::ordered_items(counters& counts, std::function<fingerprint()> state, long long steps, long long chunk)
    : counts_(counts), state_(std::move(state)), chunk_(std::max(chunk, 0LL)), steps_(std::max(steps, 1LL)) {
  const int n = in_worker ? 1 : search_threads();
  n_workers_ = n > 1 ? n : 0;
  start_after_ = search_threads_start_after();
  t0_ = std::chrono::steady_clock::now();
}

namespace {

// A step of an item as the workers show it (0: none): items below 2^39,
// steps below 2^24.
long long step_code(long long item, long long step) { return (item << 24 | step) + 1; }
long long item_of_code(long long at) { return (at - 1) >> 24; }
long long step_of_code(long long at) { return (at - 1) & ((1LL << 24) - 1); }

}  // namespace

ordered_items::~ordered_items() {
  if (role_ == role::worker || role_ == role::helper) _exit(0);
  stop_workers();
}

ordered_items::ring* ordered_items::shared_ring() {
  // One ring for all the searches of the process, mapped when workers first
  // start; of its many slots a call most often uses a few, whose pages alone
  // are touched (the zero pages are empty slots).
  static ring* const r = [] {
    void* m = mmap(nullptr, sizeof(ring), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return m == MAP_FAILED ? nullptr : static_cast<ring*>(m);
  }();
  return r;
}

bool ordered_items::check_rerun(long long step) {
  // The step the search ran after a worker stopped it: when it changed what
  // the steps read, the workers' results from here on are void.
  rerun_ = false;
  if (state_() == before_) {
    ring_->stopped.store(no_stop, std::memory_order_seq_cst);
    search_moved();
    return false;
  }
  ++totals.restarts;
  stop_workers();
  start_workers(step);
  return role_ == role::worker;
}

bool ordered_items::begin_item() {
  item_ = index_++;
  step_ = 0;
  if (role_ == role::worker) return worker_begin_item();
  if (role_ == role::helper) return helper_begin_item();
  if (rerun_ && check_rerun(0)) return worker_begin_item();
  if (role_ == role::alone) {
    if (!time_to_start()) return true;
    start_workers(0);
    if (role_ == role::worker) return worker_begin_item();
    if (role_ == role::alone) return true;
  }
  if (!search_advance(0)) return true;
  if (role_ == role::helper) return helper_begin_item();
  // The search enters an item only for its stopped steps (and the item the
  // workers started in, whose steps several chunks hold).
  if (item_ == origin_ || rest_here_) return true;
  return cur_seg_ < cur_->n && cur_->seg[cur_seg_].item == item_ - cur_lo_;
}

bool ordered_items::begin_step() {
  const long long e = step_++;
  if (role_ == role::worker) return worker_begin_step();
  if (role_ == role::helper) return helper_begin_step();
  if (rerun_ && check_rerun(e)) return worker_begin_step();
  if (role_ == role::alone) {
    // An item may last long: the workers may start inside it.
    if ((e & 15) != 15 || !time_to_start()) return true;
    start_workers(e);
    if (role_ == role::worker) return worker_begin_step();
    if (role_ == role::alone) return true;
  }
  if (!search_advance(e)) return true;
  if (role_ == role::helper) return helper_begin_step();
  return search_is_stop(e);
}

bool ordered_items::begin_part() {
  if (role_ == role::worker) {
    // The helpers run this step: the worker drops it.
    const long long at = step_code(item_, run_step_);
    if (ring_->take_ticket.load(std::memory_order_acquire) == ticket_ &&
        ring_->take_at.load(std::memory_order_relaxed) == at) {
      ring_->take_ack.store(at, std::memory_order_release);
      dropping_ = true;
      throw speculation_stop{};
    }
    return true;
  }
  if (role_ != role::helper) return true;
  if (part_++ % n_helpers_ != helper_) return false;
  part_start_ = counts_;
  set_merit_last_line(-1);
  return true;
}

void ordered_items::end_part() {
  if (role_ != role::helper) return;
  for (std::size_t k = 0; k < counts_.size(); ++k) parts_[k] += counts_[k] - part_start_[k];
  if (merit_last_line() >= 0) last_part_ = static_cast<int>(part_ - 1), last_line_ = merit_last_line();
}

bool ordered_items::helper_begin_item() {
  if (running_) helper_end(1);  // the step is over
  if (item_ > take_item_) helper_end(2);
  return item_ == take_item_;
}

bool ordered_items::helper_begin_step() {
  if (running_) helper_end(1);
  const long long e = step_ - 1;
  if (item_ != take_item_ || e < take_step_) return false;
  if (e > take_step_) helper_end(2);
  running_ = true;
  start_ = counts_;
  parts_ = counters{};
  part_ = 0;
  last_part_ = last_line_ = -1;
  return true;
}

void ordered_items::helper_end(int state) {
  // 1: the step ran to its end; 2: a part stopped (or the step was not met):
  // the search runs the step.
  helper_out& h = ring_->helpers[helper_];
  if (state == 1) {
    h.parts = parts_;
    for (std::size_t k = 0; k < counts_.size(); ++k) h.loop[k] = counts_[k] - start_[k] - parts_[k];
    h.last_part = last_part_;
    h.last_line = last_line_;
  }
  h.state.store(state, std::memory_order_release);
  wake_on(h.state);
  _exit(0);
}

void ordered_items::maybe_take(slot& s, long long t, long long& seen_at,
                               std::chrono::steady_clock::time_point& seen_since) {
  if (failed_ || no_helpers_) return;
  const long long at = s.at.load(std::memory_order_acquire);
  const auto now = std::chrono::steady_clock::now();
  if (at != seen_at) {
    seen_at = at;
    seen_since = now;
    return;
  }
  if (at == 0 || std::chrono::duration<double>(now - seen_since).count() < take_after_seconds) return;
  seen_since = now;  // asked again after as long
  if (take_ticket_ == t) {
    // One step of a chunk at a time: the worker went on from the one the
    // helpers run when it dropped it or ended it first.
    if (at == take_at_) return;
    for (int h = 0; h < n_helpers_; ++h)
      if (ring_->helpers[h].state.load(std::memory_order_acquire) == 0) return;
    if (ring_->take_ack.load(std::memory_order_acquire) == take_at_) {
      taken_step r{take_at_, false, counters{}, -1};
      r.ran = helpers_ran(r.counts, r.last_line);
      done_takes_.push_back(r);
    }
    stop_helpers();
  }
  if (!workers_alive()) return;  // the search gives up on the workers
  // The processes free: the workers that ended, and those that wait for the
  // search to go past this chunk.
  const int k = std::min(n_workers_ - static_cast<int>(pids_.size()) + ring_->idle.load(std::memory_order_relaxed),
                         max_helpers);
  if (k < 2) return;  // too few
  for (int h = 0; h < k; ++h) ring_->helpers[h].state.store(0, std::memory_order_relaxed);
  for (int h = 0; h < k; ++h) {
    const pid_t pid = fork_child(role::helper);
    if (pid == 0) {
      helper_ = h;
      n_helpers_ = k;
      take_item_ = item_of_code(at);
      take_step_ = step_of_code(at);
      return;
    }
    if (pid < 0) {
      stop_helpers();
      no_helpers_ = true;
      return;
    }
    helper_pids_.push_back(pid);
  }
  n_helpers_ = k;
  if (done_ticket_ != t) done_takes_.clear(), done_ticket_ = t;
  take_ticket_ = t;
  take_at_ = at;
  ring_->take_at.store(at, std::memory_order_relaxed);
  ring_->take_ticket.store(t, std::memory_order_release);
}

bool ordered_items::helpers_ran(counters& counts, int& last_line) {
  // The helpers' effects, in the order of the parts (the line is -1 when no
  // part evaluated a figure of merit); false when one of them stopped or
  // failed (the search runs the step).
  auto last_beat = std::chrono::steady_clock::now();
  for (int h = 0; h < n_helpers_; ++h) {
    helper_out& o = ring_->helpers[h];
    for (long spins = 0; o.state.load(std::memory_order_acquire) == 0; ++spins) {
      sleep_on(o.state, 0, wait_slice_nanoseconds);  // woken when the helper ends
      if ((spins & 7) != 0) continue;
      pid_t& p = helper_pids_[static_cast<std::size_t>(h)];
      int status = 0;
      const pid_t r = waitpid(p, &status, WNOHANG | WUNTRACED);
      if (r == p && !WIFSTOPPED(status)) p = -1;  // ended: not to be stopped again
      if (o.state.load(std::memory_order_acquire) != 0) break;
      if (r != 0) return false;  // ended (or was stopped) without its results
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - last_beat).count() > stall_seconds)
        return false;
    }
    if (o.state.load(std::memory_order_acquire) != 1) return false;
  }
  int last = -1;
  counts = counters{};
  last_line = -1;
  for (int h = 0; h < n_helpers_; ++h) {
    const helper_out& o = ring_->helpers[h];
    for (std::size_t k = 0; k < counts.size(); ++k) counts[k] += o.parts[k] + (h == 0 ? o.loop[k] : 0);
    if (o.last_part > last) last = o.last_part, last_line = o.last_line;
  }
  return true;
}

void ordered_items::stop_helpers() {
  if (ring_ != nullptr) ring_->take_ticket.store(-1, std::memory_order_relaxed);
  for (pid_t p : helper_pids_)
    if (p > 0) kill(p, SIGKILL);
  for (pid_t p : helper_pids_) {
    if (p <= 0) continue;
    int status = 0;
    while (waitpid(p, &status, 0) < 0 && errno == EINTR) {
    }
  }
  helper_pids_.clear();
  take_ticket_ = -1;
}

bool ordered_items::time_to_start() {
  if (n_workers_ == 0 || failed_) return false;
  const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
  if (t < start_after_) return false;
  // A chunk of items: about a millisecond of the search alone.
  if (chunk_ == 0)
    chunk_ = std::clamp(static_cast<long long>(static_cast<double>(item_) / std::max(t, 1.0e-6) * 1.0e-3), 1LL, 1LL << 20);
  return true;
}

void ordered_items::range(long long t, long long& lo, long long& hi, long long& step_lo, long long& step_hi) const {
  if (t < split_) {
    lo = origin_, hi = origin_ + 1;
    step_lo = origin_step_ + t * split_steps_;
    step_hi = t + 1 == split_ ? no_stop : step_lo + split_steps_;
  } else {
    lo = origin_ + 1 + (t - split_) * chunk_, hi = lo + chunk_;
    step_lo = 0, step_hi = no_stop;
  }
}

// The search takes the chunks in order up to the one that holds this step
// of the current item; false when it runs alone from here on.
bool ordered_items::search_advance(long long step) {
  for (;;) {
    if (cur_ != nullptr) {
      if (item_ < cur_hi_ && step < cur_step_hi_) return true;
      search_end_chunk();
    }
    if (!search_take_chunk(taken_)) return false;
    if (role_ == role::helper) return true;
  }
}

void ordered_items::apply(const segment& s) {
  for (std::size_t k = 0; k < counts_.size(); ++k) counts_[k] += s.counts[k];
  if (s.last_line >= 0) set_merit_last_line(s.last_line);
}

bool ordered_items::search_take_chunk(long long t) {
  long long step_lo = 0;
  range(t, cur_lo_, cur_hi_, step_lo, cur_step_hi_);
  cur_ticket_ = t;
  slot& s = ring_->slots[t % ring_size];
  // Most often the chunk is done, or is within microseconds; else the
  // search sleeps on it (the workers run far ahead: it is seldom in their
  // way).
  long long beat_count = 0;
  std::chrono::steady_clock::time_point last_beat, seen_since;
  long long seen_at = -1;
  for (long spins = 0; s.state.load(std::memory_order_acquire) == 0; ++spins) {
    if (spins < search_spins) {
      __builtin_ia32_pause();
      continue;
    }
    if (spins == search_spins) {
      beat_count = beats();
      seen_since = last_beat = std::chrono::steady_clock::now();
    }
    // The search sleeps until the chunk's worker publishes it (and wakes it,
    // seeing `waiting`), or for a slice of time.
    ring_->waiting.store(t, std::memory_order_seq_cst);
    if (s.state.load(std::memory_order_seq_cst) == 0) sleep_on(s.state, 0, wait_slice_nanoseconds);
    ring_->waiting.store(-1, std::memory_order_relaxed);
    if (s.state.load(std::memory_order_acquire) != 0) break;
    maybe_take(s, t, seen_at, seen_since);
    if (role_ == role::helper) return true;  // a helper goes on from here
    if ((spins & 7) != 0) continue;
    bool give_up = !workers_alive();  // a worker ended (or was stopped) without its items
    const long long now_beats = beats();
    const auto now = std::chrono::steady_clock::now();
    if (now_beats != beat_count) {
      beat_count = now_beats;
      last_beat = now;
    } else if (std::chrono::duration<double>(now - last_beat).count() > stall_seconds) {
      give_up = true;  // no worker moved on for that long: one of them hangs
    }
    if (give_up) {
      // The search runs the items itself.
      stop_workers();
      failed_ = true;
      return false;
    }
  }
  cur_ = &s;
  cur_seg_ = 0;
  rest_here_ = false;
  ++taken_;
  return true;
}

bool ordered_items::search_is_stop(long long e) {
  if (!rest_here_) {
    if (cur_seg_ >= cur_->n) return false;
    const segment& g = cur_->seg[cur_seg_];
    if (g.item != item_ - cur_lo_ || g.step != e) return false;
    apply(g);
    ++cur_seg_;
    if (cur_->cut != 0 && cur_seg_ == cur_->n) rest_here_ = true;
    if (g.taken != 0) {
      // The helpers' results for this step: those of the helpers running,
      // or those kept when the chunk's worker went on.
      const long long at = step_code(item_, e);
      taken_step r{at, false, counters{}, -1};
      if (take_ticket_ == cur_ticket_ && take_at_ == at) {
        r.ran = helpers_ran(r.counts, r.last_line);
        stop_helpers();
      } else if (done_ticket_ == cur_ticket_) {
        for (const taken_step& d : done_takes_)
          if (d.at == at) r = d;
      }
      if (r.ran) {
        for (std::size_t k = 0; k < counts_.size(); ++k) counts_[k] += r.counts[k];
        if (r.last_line >= 0) set_merit_last_line(r.last_line);
        ++totals.taken;
        return false;
      }
    }
    ++totals.stopped;
  }
  before_ = state_();
  rerun_ = true;
  return true;
}

void ordered_items::search_end_chunk() {
  if (take_ticket_ == cur_ticket_) stop_helpers();  // the worker ended the step itself
  done_takes_.clear();
  done_ticket_ = -1;
  if (cur_seg_ < cur_->n) apply(cur_->seg[cur_seg_]);  // the steps after the last stop
  cur_->at.store(0, std::memory_order_relaxed);
  cur_->state.store(0, std::memory_order_relaxed);
  ring_->committed.store(cur_ticket_ + 1, std::memory_order_seq_cst);
  search_moved();
  cur_ = nullptr;
}

void ordered_items::search_moved() {
  // The workers that wait see the new bounds (seq_cst on both sides: either
  // a worker sees them, or the search sees it wait and wakes it).
  if (ring_->idle.load(std::memory_order_seq_cst) == 0) return;
  ring_->moved.fetch_add(1, std::memory_order_seq_cst);
  wake_on(ring_->moved);
}

void ordered_items::worker_wait() {
  // Shown to the search, which may start helpers in its stead.
  ring_->idle.fetch_add(1, std::memory_order_seq_cst);
  for (;;) {
    const int seen = ring_->moved.load(std::memory_order_seq_cst);
    if (ticket_ < ring_->committed.load(std::memory_order_seq_cst) + ring_size &&
        lo_ <= ring_->stopped.load(std::memory_order_seq_cst))
      break;
    if (getppid() != parent_) _exit(0);  // the search is gone
    sleep_on(ring_->moved, seen, wait_slice_nanoseconds);
  }
  ring_->idle.fetch_sub(1, std::memory_order_relaxed);
}

void ordered_items::worker_take_chunk() {
  ticket_ = ring_->next_ticket.fetch_add(1, std::memory_order_relaxed);
  long long step_lo = 0;
  range(ticket_, lo_, hi_, step_lo, step_hi_);
  resume_ = lo_;
  resume_step_ = step_lo;
  cut_ = false;
  // Not past the window, nor past an item stopped for the search: its run
  // there most often changes the state, and what follows it is redone.
  beat_->fetch_add(1, std::memory_order_relaxed);
  if (ticket_ >= ring_->committed.load(std::memory_order_acquire) + ring_size ||
      lo_ > ring_->stopped.load(std::memory_order_acquire))
    worker_wait();
  slot& s = ring_->slots[ticket_ % ring_size];
  s.n = 1;
  s.cut = 0;
  s.at.store(0, std::memory_order_relaxed);
  s.seg[0] = segment{counters{}, -1, -1, -1, 0};
  set_merit_last_line(-1);
}

void ordered_items::worker_publish() {
  slot& s = ring_->slots[ticket_ % ring_size];
  if (!cut_) s.seg[s.n - 1].last_line = merit_last_line();
  s.state.store(1, std::memory_order_seq_cst);
  if (ring_->waiting.load(std::memory_order_seq_cst) == ticket_) wake_on(s.state);
}

void ordered_items::worker_finish_step() {
  if (!running_) return;
  running_ = false;
  beat_->fetch_add(1, std::memory_order_relaxed);
  slot& s = ring_->slots[ticket_ % ring_size];
  segment& g = s.seg[s.n - 1];
  for (std::size_t k = 0; k < counts_.size(); ++k) g.counts[k] += counts_[k] - start_[k];
}

bool ordered_items::worker_begin_item() {
  worker_finish_step();
  if (ticket_ < 0) worker_take_chunk();
  while (item_ >= hi_) {
    worker_publish();
    worker_take_chunk();
  }
  // An item is entered even after the chunk was cut: the steps of the item
  // the workers started in may reach the next chunk, which goes on there.
  item_runs_ = item_ >= resume_;
  return item_runs_;
}

bool ordered_items::worker_begin_step() {
  worker_finish_step();
  if (ticket_ < 0) {
    // Forked inside an item: the first chunk goes on with it.
    worker_take_chunk();
    item_runs_ = item_ >= resume_ && item_ < hi_;
  }
  const long long e = step_ - 1;
  // A chunk of the steps of one item ends inside it: the next one may go on.
  while (item_ == lo_ && e >= step_hi_) {
    worker_publish();
    worker_take_chunk();
    item_runs_ = item_ >= resume_ && item_ < hi_;
  }
  if (!item_runs_ || cut_ || (item_ == resume_ && e < resume_step_) || e >= step_hi_) return false;
  // A chunk that begins past an item stopped since it was taken waits there
  // too (the search needs none of it to run that step, and most often the
  // step changes the state and the chunk's steps are run again).
  if (lo_ > ring_->stopped.load(std::memory_order_relaxed)) worker_wait();
  start_ = counts_;
  saved_line_ = merit_last_line();
  run_step_ = e;
  running_ = true;
  ring_->slots[ticket_ % ring_size].at.store(step_code(item_, e), std::memory_order_release);
  return true;
}

void ordered_items::item_stopped() {
  if (role_ == role::helper) helper_end(2);
  // The stopped step's own effects are dropped; the next segment starts.
  running_ = false;
  slot& s = ring_->slots[ticket_ % ring_size];
  segment& g = s.seg[s.n - 1];
  g.last_line = saved_line_;
  g.item = static_cast<int>(item_ - lo_);
  g.step = static_cast<int>(run_step_);
  g.taken = dropping_ ? 1 : 0;
  if (s.n == max_stops) {
    s.cut = 1;
    cut_ = true;
  } else {
    s.seg[s.n++] = segment{counters{}, -1, -1, -1, 0};
  }
  set_merit_last_line(-1);
  // A step the helpers run changes no state: the others go on past it.
  long long seen = ring_->stopped.load(std::memory_order_relaxed);
  while (!dropping_ && item_ < seen && !ring_->stopped.compare_exchange_weak(seen, item_, std::memory_order_release)) {
  }
  dropping_ = false;
  resume_ = item_;
  resume_step_ = run_step_ + 1;
  index_ = 0;
}

void ordered_items::end_of_items() {
  if (role_ == role::helper) helper_end(running_ ? 1 : 2);
  if (role_ == role::worker) {
    worker_finish_step();
    if (ticket_ >= 0) worker_publish();
    _exit(0);
  }
  if (cur_ != nullptr) search_end_chunk();
  rerun_ = false;
  stop_workers();
}

void ordered_items::worker_failed() { _exit(3); }

void ordered_items::start_workers(long long step) {
  if (ring_ == nullptr) {
    ring_ = shared_ring();
    if (ring_ == nullptr) {
      failed_ = true;
      role_ = role::alone;
      return;
    }
  }
  // The slots the last workers took (those the search took are empty).
  const long long used = std::min(ring_->next_ticket.load(std::memory_order_relaxed), ring_size);
  for (long long t = 0; t < used; ++t) {
    ring_->slots[t].state.store(0, std::memory_order_relaxed);
    ring_->slots[t].at.store(0, std::memory_order_relaxed);
  }
  ring_->next_ticket.store(0, std::memory_order_relaxed);
  ring_->committed.store(0, std::memory_order_relaxed);
  ring_->stopped.store(no_stop, std::memory_order_relaxed);
  for (int w = 0; w < std::min(n_workers_, beat_lines); ++w) ring_->beats[w].n.store(0, std::memory_order_relaxed);
  ring_->take_ticket.store(-1, std::memory_order_relaxed);
  ring_->idle.store(0, std::memory_order_relaxed);
  ring_->moved.store(0, std::memory_order_relaxed);
  ring_->take_ack.store(0, std::memory_order_relaxed);
  ring_->waiting.store(-1, std::memory_order_relaxed);
  take_ticket_ = -1;
  done_takes_.clear();
  done_ticket_ = -1;
  origin_ = item_;
  origin_step_ = step;
  split_ = std::max(n_workers_, 1);
  split_steps_ = std::max((steps_ - step + split_ - 1) / split_, 1LL);
  taken_ = 0;
  cur_ = nullptr;
  role_ = role::search;
  parent_ = getpid();
  for (int w = 0; w < n_workers_; ++w) {
    const pid_t pid = fork_child(role::worker);
    if (pid == 0) {
      beat_ = &ring_->beats[w % beat_lines].n;
      dropping_ = false;
      ticket_ = -1;
      cut_ = false;
      return;
    }
    if (pid < 0) {
      // No worker: the search runs alone (the items keep their order).
      stop_workers();
      failed_ = true;
      role_ = role::alone;
      return;
    }
    pids_.push_back(pid);
  }
  ++totals.starts;
}

pid_t ordered_items::fork_child(role r) {
  const pid_t pid = fork();
  if (pid == 0) {
#if defined(__linux__)
    // A worker or helper dies with the search (killed, or ended without stopping it).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    if (getppid() != parent_) _exit(0);
    in_worker = true;
    role_ = r;
    pids_.clear();
    helper_pids_.clear();
    running_ = false;
  }
  return pid;
}

void ordered_items::stop_workers() {
  if (role_ == role::worker || role_ == role::helper) return;
  stop_helpers();
  for (pid_t p : pids_) kill(p, SIGKILL);
  for (pid_t p : pids_) {
    int status = 0;
    while (waitpid(p, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pids_.clear();
  cur_ = nullptr;
  if (role_ == role::search) role_ = role::alone;
}

long long ordered_items::beats() const {
  long long n = 0;
  for (int w = 0; w < std::min(n_workers_, beat_lines); ++w) n += ring_->beats[w].n.load(std::memory_order_relaxed);
  return n;
}

bool ordered_items::workers_alive() {
  // A worker that ran out of items ends with 0 (after its last chunk); one
  // that ends otherwise, or is stopped, leaves chunks nobody writes.
  for (std::size_t w = 0; w < pids_.size();) {
    int status = 0;
    const pid_t r = waitpid(pids_[w], &status, WNOHANG | WUNTRACED);
    if (r == 0) {
      ++w;
      continue;
    }
    if (r != pids_[w] || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    pids_.erase(pids_.begin() + static_cast<std::ptrdiff_t>(w));
  }
  return true;
}

}  // namespace detail
}  // namespace dikhot
