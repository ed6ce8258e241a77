#include "dikhot_speculation.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <thread>

#include "dikhot_blocks.h"
#include "dikhot_internal.h"

namespace dikhot {

namespace {

int forced_threads = 0;
double start_after_seconds = 0.05;

int default_threads() {
  static const int n = [] {
    if (const char* e = std::getenv("TESS_THREADS")) {
      char* end = nullptr;
      const long v = std::strtol(e, &end, 10);
      if (end != e && *end == '\0' && v >= 1 && v <= 1024) return static_cast<int>(v);
    }
    const unsigned h = std::thread::hardware_concurrency();
    return h >= 1 ? static_cast<int>(std::min(h, 1024u)) : 1;
  }();
  return n;
}

bool in_worker = false;
detail::speculation_counts totals;

void pause_for(long nanoseconds) {
  timespec t{0, nanoseconds};
  nanosleep(&t, nullptr);
}

}  // namespace

int search_threads() { return forced_threads > 0 ? forced_threads : default_threads(); }

void set_search_threads(int n, double start_after) {
  forced_threads = std::max(n, 0);
  start_after_seconds = std::max(start_after, 0.0);
}

double search_threads_start_after() { return start_after_seconds; }

namespace detail {

bool speculating() { return in_worker; }

speculation_counts speculation_totals() { return totals; }

ordered_items::ordered_items(counters& counts, std::function<fingerprint()> state)
    : counts_(counts), state_(std::move(state)) {
  const int n = in_worker ? 1 : search_threads();
  n_workers_ = n > 1 ? n : 0;
  start_after_ = search_threads_start_after();
  t0_ = std::chrono::steady_clock::now();
}

ordered_items::~ordered_items() {
  if (role_ == role::worker) _exit(0);
  stop_workers();
  if (ring_ != nullptr) munmap(ring_, sizeof(ring));
}

bool ordered_items::begin_item() {
  const long long i = index_++;
  if (role_ == role::worker) return worker_begin(i);
  if (rerun_) {
    // The item the search ran after a worker stopped it: when it changed
    // what the items read, the workers' results from here on are void.
    rerun_ = false;
    if (state_() == before_) {
      ring_->stopped.store(no_stop, std::memory_order_release);
    } else {
      ++totals.restarts;
      stop_workers();
      start_workers(i);
      if (role_ == role::worker) return worker_begin(i);
    }
  }
  if (role_ == role::alone) {
    if (n_workers_ == 0 || failed_ || (i & 15) != 0) return true;
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
    if (t < start_after_) return true;
    start_workers(i);
    if (role_ == role::worker) return worker_begin(i);
    if (role_ == role::alone) return true;
  }
  return search_begin(i);
}

void ordered_items::apply(const segment& s) {
  for (std::size_t k = 0; k < counts_.size(); ++k) counts_[k] += s.counts[k];
  if (s.last_line >= 0) set_merit_last_line(s.last_line);
}

bool ordered_items::search_begin(long long i) {
  if (cur_ != nullptr && i >= cur_lo_ + chunk_items) search_end_chunk();
  if (cur_ == nullptr) {
    cur_ticket_ = (i - origin_) / chunk_items;
    cur_lo_ = origin_ + cur_ticket_ * chunk_items;
    slot& s = ring_->slots[cur_ticket_ % ring_size];
    for (long spins = 0; s.state.load(std::memory_order_acquire) == 0; ++spins) {
      if (spins < 2000) {
        __builtin_ia32_pause();
        continue;
      }
      pause_for(20000);
      if ((spins & 255) == 0 && !workers_alive()) {
        // A worker ended without its items: the search runs them itself.
        stop_workers();
        failed_ = true;
        return true;
      }
    }
    cur_ = &s;
    cur_seg_ = 0;
    rest_here_ = false;
  }
  if (rest_here_) {
    before_ = state_();
    rerun_ = true;
    return true;
  }
  const int off = static_cast<int>(i - cur_lo_);
  if (cur_seg_ < cur_->n) {
    const segment& g = cur_->seg[cur_seg_];
    if (g.stop == off) {
      apply(g);
      ++cur_seg_;
      if (cur_->cut != 0 && cur_seg_ == cur_->n) rest_here_ = true;
      ++totals.stopped;
      before_ = state_();
      rerun_ = true;
      return true;
    }
  }
  return false;
}

void ordered_items::search_end_chunk() {
  if (cur_seg_ < cur_->n) apply(cur_->seg[cur_seg_]);  // the items after the last stop
  cur_->state.store(0, std::memory_order_relaxed);
  ring_->committed.store(cur_ticket_ + 1, std::memory_order_release);
  cur_ = nullptr;
}

void ordered_items::worker_take_chunk() {
  ticket_ = ring_->next_ticket.fetch_add(1, std::memory_order_relaxed);
  lo_ = origin_ + ticket_ * chunk_items;
  hi_ = lo_ + chunk_items;
  resume_ = lo_;
  cut_ = false;
  // Not past the window, nor past an item stopped for the search: its run
  // there most often changes the state, and what follows it is redone.
  while (ticket_ >= ring_->committed.load(std::memory_order_acquire) + ring_size ||
         lo_ > ring_->stopped.load(std::memory_order_acquire))
    pause_for(100000);
  slot& s = ring_->slots[ticket_ % ring_size];
  s.n = 1;
  s.cut = 0;
  s.seg[0] = segment{counters{}, -1, -1};
  set_merit_last_line(-1);
}

void ordered_items::worker_publish() {
  slot& s = ring_->slots[ticket_ % ring_size];
  if (!cut_) s.seg[s.n - 1].last_line = merit_last_line();
  s.state.store(1, std::memory_order_release);
}

void ordered_items::worker_finish_item() {
  if (!running_) return;
  running_ = false;
  segment& g = ring_->slots[ticket_ % ring_size].seg[ring_->slots[ticket_ % ring_size].n - 1];
  for (std::size_t k = 0; k < counts_.size(); ++k) g.counts[k] += counts_[k] - start_[k];
}

bool ordered_items::worker_begin(long long i) {
  worker_finish_item();
  if (ticket_ < 0) worker_take_chunk();
  if (i >= hi_) {
    worker_publish();
    worker_take_chunk();
  }
  if (i < resume_ || cut_) return false;
  start_ = counts_;
  saved_line_ = merit_last_line();
  item_ = i;
  running_ = true;
  return true;
}

void ordered_items::item_stopped() {
  // The stopped item's own effects are dropped; the next segment starts.
  running_ = false;
  slot& s = ring_->slots[ticket_ % ring_size];
  segment& g = s.seg[s.n - 1];
  g.last_line = saved_line_;
  g.stop = static_cast<int>(item_ - lo_);
  if (s.n == max_stops) {
    s.cut = 1;
    cut_ = true;
  } else {
    s.seg[s.n++] = segment{counters{}, -1, -1};
  }
  set_merit_last_line(-1);
  resume_ = item_ + 1;
  index_ = 0;
  long long seen = ring_->stopped.load(std::memory_order_relaxed);
  while (item_ < seen && !ring_->stopped.compare_exchange_weak(seen, item_, std::memory_order_release)) {
  }
}

void ordered_items::end_of_items() {
  if (role_ == role::worker) {
    worker_finish_item();
    if (ticket_ >= 0) worker_publish();
    _exit(0);
  }
  if (cur_ != nullptr) search_end_chunk();
  rerun_ = false;
  stop_workers();
}

void ordered_items::worker_failed() { _exit(3); }

void ordered_items::start_workers(long long i) {
  if (ring_ == nullptr) {
    void* m = mmap(nullptr, sizeof(ring), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) {
      failed_ = true;
      role_ = role::alone;
      return;
    }
    ring_ = new (m) ring;  // the zero pages are empty slots
  } else {
    for (slot& s : ring_->slots) s.state.store(0, std::memory_order_relaxed);
  }
  ring_->next_ticket.store(0, std::memory_order_relaxed);
  ring_->committed.store(0, std::memory_order_relaxed);
  ring_->stopped.store(no_stop, std::memory_order_relaxed);
  origin_ = i;
  cur_ = nullptr;
  role_ = role::search;
  for (int w = 0; w < n_workers_; ++w) {
    const pid_t pid = fork();
    if (pid == 0) {
      in_worker = true;
      role_ = role::worker;
      pids_.clear();
      ticket_ = -1;
      running_ = false;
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

void ordered_items::stop_workers() {
  if (role_ == role::worker) return;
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

bool ordered_items::workers_alive() {
  for (pid_t p : pids_) {
    int status = 0;
    const pid_t r = waitpid(p, &status, WNOHANG);
    if (r != 0) return false;
  }
  return true;
}

}  // namespace detail
}  // namespace dikhot
