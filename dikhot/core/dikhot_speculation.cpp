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
    if (state_() != before_) {
      stop_workers();
      start_workers(i);
      if (role_ == role::worker) return worker_begin(i);
    }
  }
  if (role_ == role::alone) {
    if (n_workers_ == 0 || failed_) return true;
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
    if (t < start_after_) return true;
    start_workers(i);
    if (role_ == role::worker) return worker_begin(i);
    if (role_ == role::alone) return true;
  }
  // The search process takes item i's result.
  slot& s = ring_->slots[i % ring_size];
  int st = s.state.load(std::memory_order_acquire);
  for (long spins = 0; st == 0; ++spins) {
    if (spins < 2000) {
      __builtin_ia32_pause();
    } else {
      pause_for(20000);
      if ((spins & 255) == 0 && !workers_alive()) {
        // A worker ended without its items: the search runs them itself.
        stop_workers();
        failed_ = true;
        role_ = role::alone;
        return true;
      }
    }
    st = s.state.load(std::memory_order_acquire);
  }
  if (st == 1) {
    for (std::size_t k = 0; k < counts_.size(); ++k) counts_[k] += s.counts[k];
    if (s.last_line >= 0) set_merit_last_line(s.last_line);
  }
  s.state.store(0, std::memory_order_relaxed);
  ring_->committed.store(i + 1, std::memory_order_release);
  if (st == 1) return false;
  before_ = state_();
  rerun_ = true;
  return true;
}

bool ordered_items::worker_begin(long long i) {
  worker_finish();
  if (ticket_ < 0) ticket_ = ring_->next_ticket.fetch_add(1, std::memory_order_relaxed);
  if (i < ticket_) return false;
  while (ticket_ >= ring_->committed.load(std::memory_order_acquire) + ring_size) pause_for(100000);
  start_ = counts_;
  set_merit_last_line(-1);
  running_ = true;
  return true;
}

void ordered_items::worker_finish() {
  if (!running_) return;
  running_ = false;
  slot& s = ring_->slots[ticket_ % ring_size];
  for (std::size_t k = 0; k < counts_.size(); ++k) s.counts[k] = counts_[k] - start_[k];
  s.last_line = merit_last_line();
  s.state.store(1, std::memory_order_release);
  ticket_ = ring_->next_ticket.fetch_add(1, std::memory_order_relaxed);
}

void ordered_items::item_stopped() {
  running_ = false;
  ring_->slots[ticket_ % ring_size].state.store(2, std::memory_order_release);
  ticket_ = ring_->next_ticket.fetch_add(1, std::memory_order_relaxed);
  index_ = 0;
}

void ordered_items::end_of_items() {
  if (role_ == role::worker) {
    worker_finish();
    _exit(0);
  }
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
  ring_->next_ticket.store(i, std::memory_order_relaxed);
  ring_->committed.store(i, std::memory_order_relaxed);
  role_ = role::search;
  for (int w = 0; w < n_workers_; ++w) {
    const pid_t pid = fork();
    if (pid == 0) {
      in_worker = true;
      role_ = role::worker;
      pids_.clear();
      ticket_ = -1;
      running_ = false;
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
