// sxr_merge: preparation, the merge walk and the statistics.
#include "sxr_merge.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "fortio.h"
#include "fortio_append.h"
#include "tess_threads.h"
#include "sxr_host.h"
#include "sxr_control.h"
#include "twin_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_math_gen.h"
#include "TSLB_propagk.h"
#include "TSLB_reflct_util.h"
#include "TSLB_symmetry.h"

namespace sxredux {

namespace {

namespace cs = crystallographic_symmetry;
namespace ru = reflections_utilities;

// The formats of the walk's records, parsed once.
const fortio::format& text_line() {
  static const fortio::format f("(a)");
  return f;
}

void listing(std::string_view text) { fortio::write(lun_out, text_line(), text); }

void both(std::string_view text) {
  say("(a)", text);
  listing(text);
}

// Builds a space group; a missing symbol, or one the library does not
// accept, stops the run (nothing can be merged without the group).
void build_group(const std::string& symbol, cs::spacegroup_type& group) {
  const std::string sym = fortio::trim(symbol);
  if (sym.empty()) {
    both(" => No space group given: the control file needs an SPGR line (symbol or number)!");
    stop_run("");
  }
  cs::init_err_symm();
  group = cs::spacegroup_type{};
  cs::set_spacegroup(sym, group);
  if (cs::err_symm) {
    both(" => Error in the space group " + sym + ":" + fortio::trim(cs::err_symm_mess));
    stop_run("");
  }
}

// ------------------------------------------------- candidates of the walk
// Equivalent observations have the same root-mean-square length of their
// orbit under the rotations of the equivalence test (h and -h alike). The
// observations are indexed by (arm, class bucket) so that the walk tests
// only those whose class length is within one bucket of the starting one:
// the bucket width is far above what the tolerance of the test lets that
// length move, so no equivalent observation is missed.
class class_index {
 public:
  void build(const reduction_state& rs, const std::vector<cs::imat3>& rotations, const std::vector<int>& arms) {
    rots_ = rotations;
    double norm = 1.0;
    for (const cs::imat3& r : rots_) {
      double f = 0.0;
      for (const auto& row : r)
        for (int x : row) f += static_cast<double>(x) * x;
      norm = std::max(norm, std::sqrt(f));
    }
    width_ = 0.01 * norm;
    const std::size_t n = rs.obs.size();
    entries_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
      entries_[i] = entry{arms.empty() ? 0 : arms[i], bucket(rs.obs[i].h), static_cast<int>(i + 1)};
    sort_entries();
  }

  // Positions after p whose (arm, bucket) is near that of the indices h,
  // in ascending order, up to the end of the sort-key window of p.
  void candidates(const reduction_state& rs, int p, const rvec3& h, int arm, std::vector<int>& out) const {
    out.clear();
    const long long b = bucket(h);
    const float key_p = rs.obs[static_cast<std::size_t>(p - 1)].key;
    for (long long bb = b - 1; bb <= b + 1; ++bb) {
      auto it = std::upper_bound(entries_.begin(), entries_.end(), entry{arm, bb, p});
      for (; it != entries_.end() && it->arm == arm && it->bucket == bb; ++it) {
        if (std::fabs(key_p - rs.obs[static_cast<std::size_t>(it->pos - 1)].key) > key_window) break;
        out.push_back(it->pos);
      }
    }
    std::sort(out.begin(), out.end());
  }

 private:
  struct entry {
    int arm;
    long long bucket;
    int pos;
    bool operator<(const entry& o) const {
      if (arm != o.arm) return arm < o.arm;
      if (bucket != o.bucket) return bucket < o.bucket;
      return pos < o.pos;
    }
  };

  // Into (arm, bucket, pos) order. The entries come in ascending pos, so a
  // stable sort by (arm, bucket) is enough: by the bytes of one key, least
  // significant first, skipping the bytes all keys share.
  void sort_entries() {
    constexpr int bucket_bits = 50;  // buckets are below 1e15 < 2^50
    bool fits = true;
    for (const entry& e : entries_)
      fits = fits && e.arm >= 0 && e.arm < (1 << 13) && e.bucket >= 0 && e.bucket < (1LL << bucket_bits);
    if (!fits) {
      std::sort(entries_.begin(), entries_.end());
      return;
    }
    const auto key = [](const entry& e) {
      return (static_cast<std::uint64_t>(e.arm) << bucket_bits) | static_cast<std::uint64_t>(e.bucket);
    };
    std::vector<entry> other(entries_.size());
    for (int shift = 0; shift < 64; shift += 8) {
      std::array<std::size_t, 257> at{};
      for (const entry& e : entries_) ++at[((key(e) >> shift) & 0xff) + 1];
      if (std::any_of(at.begin() + 1, at.end(), [&](std::size_t c) { return c == entries_.size(); })) continue;
      for (std::size_t b = 1; b < at.size(); ++b) at[b] += at[b - 1];
      for (const entry& e : entries_) other[at[(key(e) >> shift) & 0xff]++] = e;
      entries_.swap(other);
    }
  }

  long long bucket(const rvec3& h) const {
    double q = 0.0;
    for (const cs::imat3& r : rots_)
      for (int j = 0; j < 3; ++j) {
        const double x = h[0] * static_cast<double>(r[0][j]) + h[1] * static_cast<double>(r[1][j]) +
                         h[2] * static_cast<double>(r[2][j]);
        q += x * x;
      }
    const double len = rots_.empty() ? 0.0 : std::sqrt(q / static_cast<double>(rots_.size()));
    const double b = std::floor(len / width_);
    return std::isfinite(b) ? static_cast<long long>(std::min(b, 1.0e15)) : 1000000000000000LL;
  }

  std::vector<cs::imat3> rots_;
  double width_ = 0.01;
  std::vector<entry> entries_;
};

int forced_listing_threads = 0;  // set_listing_threads
int thread_starts_left = -1;  // tests: the starts that succeed before one fails (-1: every one)
int slice_hold_ms = 0;        // tests: how long a helping thread is held before each slice it took
int range_hold_ms = 0;        // tests: set_range_hold

// A thread of the merge. A start that fails (no resources) throws
// std::system_error; the callers then do its work themselves.
template <class F>
std::thread start_thread(F&& f) {
  if (thread_starts_left == 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  std::thread t(std::forward<F>(f));
  if (thread_starts_left > 0) --thread_starts_left;
  return t;
}

// ------------------------------------------- classes by their reduced indices
// When every observation has whole-number indices of moderate size, the sort
// keys ascend (no NaN) and the rotations of the equivalence test, with their
// negatives under Friedel's law, form a group, two observations are
// equivalent exactly when the largest of their images (in the order of h,
// then k, then l) is the same: each observation is then linked to the next
// one of its class through a hash of that image. The images are those the
// test forms in single precision, exact here, so the classes are its own.
class class_chains {
 public:
  class_chains() = default;
  class_chains(const class_chains&) = delete;
  class_chains& operator=(const class_chains&) = delete;
  ~class_chains() { drop_results(); }

  // Whether the rotations allow the chains. The observations are then cut
  // into `slices` slices of consecutive positions for work().
  bool prepare(const reduction_state& rs, const std::vector<cs::imat3>& rotations, bool friedel, std::size_t slices) {
    next_.reset();
    if (rotations.empty() || !is_group(rotations, friedel)) return false;
    int entry = 0;
    for (const cs::imat3& r : rotations)
      for (const auto& row : r)
        for (int x : row) entry = std::max(entry, std::abs(x));
    // |image| < 2^20: exact in single precision and packed in 21 bits a component.
    limit_ = static_cast<float>((1 << 20) / (3 * std::max(entry, 1)));
    rows_ = pack_rows(rotations);
    friedel_ = friedel;
    obs_ = &rs.obs;
    drop_results();
    slices_ = std::max<std::size_t>(slices, 1);
    results_ = std::make_unique<std::atomic<slice_result*>[]>(slices_);
    for (std::size_t t = 0; t < slices_; ++t) results_[t].store(nullptr, std::memory_order_relaxed);
    next_ = std::make_unique<int[]>(obs_->size() + 1);
    taken_.store(0, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    fine_.store(true, std::memory_order_relaxed);
    error_ = nullptr;
    return true;
  }

  // Works the slices no thread has taken yet, until none is left (helping:
  // not the thread that calls finish). Any thread may call it, and at any
  // time after prepare: each slice forms the
  // class images of its observations and links its own chains, keeping the
  // first and last position of each of its classes. What a slice throws is
  // thrown by finish().
  void work(bool helping) {
    for (;;) {
      const std::size_t t = taken_.fetch_add(1, std::memory_order_relaxed);
      if (t >= slices_) return;
      if (helping && slice_hold_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(slice_hold_ms));
      compute(t);
    }
  }

  // After work() on the calling thread: waits for the slices other threads
  // took and joins the slices' chains in order, class by class, into those
  // of one pass in position order. False (and no chains) when the data do
  // not allow them. A slice still not done after a short wait (its thread
  // is likely held off the processor by a loaded machine) is worked here
  // too: the first of the two to end gives it, with the same links.
  bool finish() {
    {
      std::unique_lock<std::mutex> lk(m_);
      all_done_.wait_for(lk, std::chrono::microseconds(500),
                         [this] { return done_.load(std::memory_order_acquire) == slices_; });
    }
    for (std::size_t t = 0; t < slices_; ++t)
      if (results_[t].load(std::memory_order_acquire) == nullptr) compute(t);
    {
      std::lock_guard<std::mutex> lk(m_);
      if (error_) std::rethrow_exception(error_);
    }
    bool fine = true;
    for (std::size_t t = 0; t < slices_; ++t) fine = fine && results_[t].load(std::memory_order_acquire)->fine;
    if (!fine) return false;
    if (slices_ > 1) {
      // one table for them all, of its final size at once
      std::size_t classes = 0;
      for (std::size_t t = 0; t < slices_; ++t) classes += results_[t].load(std::memory_order_relaxed)->table.used;
      class_table joined;
      joined.open(std::bit_ceil(2 * classes + 2));
      for (std::size_t t = 0; t < slices_; ++t) {
        const class_table& table = results_[t].load(std::memory_order_relaxed)->table;
        for (const class_table::slot& c : table.slots) {
          if (c.first == 0) continue;
          class_table::slot& into = joined.find(c.key);
          if (into.first != 0)
            next_[static_cast<std::size_t>(into.last)] = c.first;
          else
            into.first = c.first;
          into.last = c.last;
        }
      }
    }
    return true;
  }

  // The next position of the class of p after p (0: none). The thread of a
  // slice worked twice may still store the same links.
  int next(int p) const {
    return std::atomic_ref<int>(next_[static_cast<std::size_t>(p)]).load(std::memory_order_relaxed);
  }

 private:
  static constexpr std::uint64_t empty = ~0ULL;

  // Open addressing, grown with the number of classes (far fewer than the
  // observations): class image, the first and the last position of the
  // class (first 0: a slot just taken for an image new to the table), side
  // by side so that a look-up reads one cache line.
  struct class_table {
    struct slot {
      std::uint64_t key = empty;
      int first = 0, last = 0;
    };
    std::vector<slot> slots;
    std::size_t used = 0;

    void open(std::size_t cap) { slots.assign(cap, slot{}); }

    std::size_t slot_of(std::uint64_t k) const {
      const std::size_t cap = slots.size();
      const int shift = 64 - std::countr_zero(cap);
      std::size_t at = static_cast<std::size_t>((k * 0x9e3779b97f4a7c15ULL) >> shift);
      while (slots[at].key != empty && slots[at].key != k) at = (at + 1) & (cap - 1);
      return at;
    }

    // The slot of image k, taken for it when k is new.
    slot& find(std::uint64_t k) {
      std::size_t at = slot_of(k);
      if (slots[at].key == k) return slots[at];
      if (2 * (used + 1) > slots.size()) at = grow(k);
      slots[at].key = k;
      ++used;
      return slots[at];
    }

    // Twice the room; the slot for k in it.
    [[gnu::noinline]] std::size_t grow(std::uint64_t k) {
      std::vector<slot> old(2 * slots.size());
      old.swap(slots);
      for (const slot& o : old)
        if (o.key != empty) slots[slot_of(o.key)] = o;
      return slot_of(k);
    }
  };

  // A slice's own chains: its classes, and whether its data allow them.
  struct slice_result {
    class_table table;
    bool fine = false;
  };

  void drop_results() {
    if (!results_) return;
    for (std::size_t t = 0; t < slices_; ++t) delete results_[t].exchange(nullptr, std::memory_order_acq_rel);
  }

  // Works slice t into a result of its own and gives it unless another
  // thread has given the slice's first.
  void compute(std::size_t t) {
    auto r = std::make_unique<slice_result>();
    try {
      r->fine = fine_.load(std::memory_order_relaxed) && slice(t, r->table);
    } catch (...) {
      r->fine = false;
      std::lock_guard<std::mutex> lk(m_);
      if (!error_) error_ = std::current_exception();
    }
    if (!r->fine) fine_.store(false, std::memory_order_relaxed);
    slice_result* none = nullptr;
    if (!results_[t].compare_exchange_strong(none, r.get(), std::memory_order_acq_rel, std::memory_order_acquire))
      return;  // given first by another thread
    r.release();
    if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == slices_) {
      std::lock_guard<std::mutex> lk(m_);
      all_done_.notify_all();
    }
  }

  // Slice t, once its indices and keys are known to allow it (whole numbers
  // within the limit: |x| < 2^20 converts to int exactly). It stores the
  // links of its own positions only, each the same on any thread (a slice
  // may be worked twice at once).
  bool slice(std::size_t t, class_table& table) {
    const std::vector<observation>& obs = *obs_;
    const std::size_t n = obs.size();
    const std::size_t lo = n * t / slices_, hi = n * (t + 1) / slices_;
    const float limit = limit_;
    const std::vector<packed_rows>& rows = rows_;
    const bool friedel = friedel_;
    int* const next = next_.get();
    table.open(1024);
    // The images of a block first, then their look-ups, which the processor
    // can then overlap.
    constexpr std::size_t block = 256;
    std::array<std::uint64_t, block> image;
    for (std::size_t b = lo; b < hi; b += block) {
      const std::size_t e = std::min(hi, b + block);
      for (std::size_t i = b; i < e; ++i) {
        for (float x : obs[i].h)
          if (!(std::fabs(x) < limit) || static_cast<float>(static_cast<int>(x)) != x) return false;
        if (!std::isfinite(obs[i].key) || (i > 0 && obs[i].key < obs[i - 1].key)) return false;
        image[i - b] = largest_image(obs[i].h, rows, friedel);
      }
      for (std::size_t i = b; i < e; ++i) {
        const int pos = static_cast<int>(i + 1);
        class_table::slot& c = table.find(image[i - b]);
        if (c.first != 0)
          std::atomic_ref<int>(next[c.last]).store(pos, std::memory_order_relaxed);
        else
          c.first = pos;
        c.last = pos;
      }
    }
    return true;
  }

  static bool is_group(const std::vector<cs::imat3>& rots, bool friedel) {
    const auto member = [&](const cs::imat3& m) {
      for (const cs::imat3& r : rots) {
        bool same = true, opposite = friedel;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) {
            same = same && r[i][j] == m[i][j];
            opposite = opposite && r[i][j] == -m[i][j];
          }
        if (same || opposite) return true;
      }
      return false;
    };
    cs::imat3 id{};
    for (int i = 0; i < 3; ++i) id[i][i] = 1;
    if (!member(id)) return false;
    for (const cs::imat3& a : rots)
      for (const cs::imat3& b : rots) {
        cs::imat3 m{};
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) {
            long long v = 0;
            for (int k = 0; k < 3; ++k) v += static_cast<long long>(a[i][k]) * b[k][j];
            if (v < -64 || v > 64) return false;
            m[i][j] = static_cast<int>(v);
          }
        if (!member(m)) return false;
      }
    return true;
  }

  // The images packed 21 bits a component (x + 2^20, |x| < 2^20), whose
  // order as whole numbers is the order of the images. Packing is linear:
  // the packed h R is offset + h0 q0 + h1 q1 + h2 q2, qi the packed row i of
  // R without the offset (whole numbers modulo 2^64); the packed -k is
  // mirror - packed k, component by component without a borrow.
  using packed_rows = std::array<std::uint64_t, 3>;
  static constexpr std::uint64_t two20 = std::uint64_t{1} << 20;
  static constexpr std::uint64_t offset = two20 << 42 | two20 << 21 | two20;
  static constexpr std::uint64_t mirror = 2 * offset;

  static std::uint64_t wrap(int x) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(x)); }

  static std::vector<packed_rows> pack_rows(const std::vector<cs::imat3>& rots) {
    std::vector<packed_rows> q;
    for (const cs::imat3& r : rots) {
      packed_rows p;
      for (int i = 0; i < 3; ++i) p[i] = (wrap(r[i][0]) << 42) + (wrap(r[i][1]) << 21) + wrap(r[i][2]);
      q.push_back(p);
    }
    return q;
  }

  static std::uint64_t largest_image(const rvec3& hf, const std::vector<packed_rows>& rows, bool friedel) {
    const std::uint64_t h0 = wrap(static_cast<int>(hf[0])), h1 = wrap(static_cast<int>(hf[1])),
                        h2 = wrap(static_cast<int>(hf[2]));
    std::uint64_t best = 0;
    for (const packed_rows& q : rows) {
      const std::uint64_t image = offset + h0 * q[0] + h1 * q[1] + h2 * q[2];
      best = std::max(best, image);
      if (friedel) best = std::max(best, mirror - image);
    }
    return best;
  }

  float limit_ = 0.0f;
  std::vector<packed_rows> rows_;
  bool friedel_ = false;
  const std::vector<observation>* obs_ = nullptr;
  std::size_t slices_ = 1;
  std::unique_ptr<std::atomic<slice_result*>[]> results_;  // the slices' results as given
  std::atomic<std::size_t> taken_{0}, done_{0};
  std::atomic<bool> fine_{true};
  std::mutex m_;
  std::condition_variable all_done_;
  std::exception_ptr error_;
  std::unique_ptr<int[]> next_;  // the next position of each position's class, 0: none
};

void reject_absence(reduction_state& rs, const observation& o) {
  static const fortio::format whole("(3i4,2f12.3,4f8.2,i12)");
  static const fortio::format real("(3f8.4,2f12.3,4f8.2,i12)");
  if (!rs.set.kvec_given)
    fortio::write(lun_rej, whole, nint(o.h), o.inten, o.sigma, o.key, o.ang, o.numor);
  else
    fortio::write(lun_rej, real, o.h, o.inten, o.sigma, o.key, o.ang, o.numor);
}

void write_rows_7_2(const rmat3& m) {
  fortio::write(lun_out, "(a,3f7.2,a)", "         (Hnew)     (", m[0], " )   (Hold)");
  fortio::write(lun_out, "(a,3f7.2,a)", "         (Knew)  =  (", m[1], " )   (Kold)");
  fortio::write(lun_out, "(a,3f7.2,a)", "         (Lnew)     (", m[2], " )   (Lold)");
}

}  // namespace

int arm_of(reduction_state& rs, const rvec3& h, ivec3& fundamental) {
  const propagation_vectors::group_k_type& gk = rs.gk;
  const int n = std::clamp(gk.num_arms, 0, propagation_vectors::max_arms);
  for (int j = 0; j < n; ++j) {
    const rvec3& k = gk.arms[static_cast<std::size_t>(j)];
    const rvec3 d{h[0] - k[0], h[1] - k[1], h[2] - k[2]};
    if (math_gen::zbelongv(d)) {
      fundamental = nint(d);
      return j + 1;
    }
  }
  fundamental = nint(h);
  return 0;
}

void prepare_merge(reduction_state& rs) {
  reduction_settings& s = rs.set;
  std::vector<observation>& obs = rs.obs;
  if (s.scale_given) {
    fortio::write(lun_out, "(a,f8.4,a)", " => A scale factor ", s.scale, " has been applied to intensities and sigmas ");
    for (observation& o : obs) {
      o.inten *= s.scale;
      o.sigma *= s.scale;
    }
  }
  if (rs.real_indices) both(" => hkl indices will be treated as real numbers ");
  if (s.kvec_given) fortio::write(lun_out, "(a,3f8.4)", " => Input propagation vector: ", s.kvec);

  if (s.transforming()) {
    if (!s.control_mode) {
      say("(a)", " => Give the transformation matrix (by rows):");
      std::array<float, 9> rows{};
      if (!current_host().numbers(rows)) stop_run(" => The transformation matrix cannot be read!");
      rmat3 m{};
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) m[i][j] = rows[3 * i + j];
      s.M = m;
      s.matrix_given = true;
    }
    listing(" => Input indices trasformed with matrix: ");
    write_rows_7_2(s.M);
    for (observation& o : obs) o.h = mat_vec(s.M, o.h);
    if (s.kvec_given) {
      s.kvec = mat_vec(s.M, s.kvec);
      fortio::write(lun_out, "(a,3f8.4)", " => Transformed propagation vector: ", s.kvec);
    }
  }

  if (!s.control_mode) {
    const std::string answer = ask_line(" => Give the symbol (H-M,Hall,number) of the space group: ");
    s.spg_symbol = fortio::fixlen(fortio::adjustl(answer), symbol_len);
  }
  listing("");
  listing(" => Input Space Group Symbol: " + fortio::trim(s.spg_symbol));
  build_group(s.spg_symbol, rs.sg);
  cs::write_spacegroup(rs.sg, lun_out);
  if (s.cell_given) crystal_types::write_crystal_cell(s.cell, lun_out);
  if (s.twin) {
    twin_mod::write_twinlaw(lun_out, s.cell_given ? &s.cell : nullptr);
    if (twin_mod::spg_given) {
      build_group(twin_mod::twin.spg, rs.twin_sg);
      listing("");
      listing("     SPACE GROUP FOR DOMAINS OF A TWINNED CRYSTAL: USED FOR SYSTEMATIC ABSENCES");
      listing("     ==========================================================================");
      cs::write_spacegroup(rs.twin_sg, lun_out);
    }
  }

  if (!s.control_mode && rs.sg.centre_kind == 1) {
    const std::string answer = ask_line(" => Non-centrosymmetric group, is the Friedel law obeyed? (y/n): ");
    const std::string a = fortio::adjustl(answer);
    if (!a.empty() && (a[0] == 'n' || a[0] == 'N')) s.friedel = false;
  }

  if (s.kvec_given) {
    propagation_vectors::k_star(s.kvec, rs.sg, rs.gk);
    propagation_vectors::write_group_k(rs.gk, lun_out);
  }

  listing("");
  if (!s.transforming()) {
    listing("    DETAILED TREATMENT OF REFLECTIONS USING INDICES AS IN DATA COLLECTION");
    listing("    =====================================================================");
  } else {
    listing("    DETAILED TREATMENT OF REFLECTIONS USING TRANSFORMED INDICES AS GIVEN ABOVE");
    listing("    ==========================================================================");
  }
  listing("");
  if (!s.kvec_given)
    listing("  No    h   k   l  NEqv   Ini   Fin     <Inten>       Sigma       Numor    2Theta");
  else
    listing("  No      hr      kr      lr    NEqv   Ini   Fin     <Inten>      Sigma      h   k   l   iv       Numor    2Theta");
}

namespace {

// What each member of a group of two or more adds to the run's sums.
struct member_terms {
  double a, b, c, e;
};

// The values of group g from its n members (sorted positions, 1-based) and,
// when n > 1, the terms of each member for the run's sums (at terms, which
// has room for n terms and holds each member's weights until then: every
// quotient is worked out once and is the same in each sum that takes it).
void group_stats(const reduction_state& rs, merged_group& g, const int* members, std::size_t n,
                 member_terms* terms) {
  const std::vector<observation>& obs = rs.obs;
  double S = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const observation& o = obs[static_cast<std::size_t>(members[i] - 1)];
    const double sg = o.sigma;
    const double inv = 1.0 / (sg * sg);
    terms[i] = {inv, o.inten, sg, 0.0};
    S += inv;
  }
  double mean = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double w = terms[i].a / S;  // the member's weight
    terms[i].a = w;
    mean += w * terms[i].b;
  }
  double scatter = 0.0, sigma_sum = 0.0;
  bool dubious = false;
  for (std::size_t i = 0; i < n; ++i) {
    const double w = terms[i].a, inten = terms[i].b, sg = terms[i].c;
    const double dev = mean - inten;
    if (std::fabs(dev) / mean > rs.set.warn) dubious = true;
    scatter += w * dev * dev;
    sigma_sum += sg;
    if (n > 1) {
      const double s2m = sg * sg;
      terms[i] = {std::fabs(dev), inten, dev * dev / (s2m * S), inten * inten / s2m / S};
    }
  }
  const double s1 = std::sqrt(scatter);
  const double s2 = n == 0 ? 0.0 : sigma_sum / static_cast<double>(n);
  g.count = static_cast<int>(n);
  g.mean = static_cast<float>(mean);
  g.sigma = static_cast<float>(s1 >= s2 ? s1 : s2);
  g.dubious = dubious;
}

// The group's share of the run's sums, added in the order of its members.
void add_group_totals(run_totals& t, const merged_group& g, const member_terms* terms) {
  t.sum_group_sigma += g.sigma;
  if (g.count > 1) {
    for (int i = 0; i < g.count; ++i) {
      t.sum_a += terms[i].a;
      t.sum_b += terms[i].b;
      t.sum_c += terms[i].c;
      t.sum_e += terms[i].e;
      ++t.with_equivalents;
    }
  }
}

// The walk over the sorted observations, and the detailed listing of its
// groups. The walk closes its groups in order and keeps, for each, its
// members in the order they joined it; the lines of a range of groups (each
// member's line, the group's line, a blank line) are then made from what it
// kept, so that ranges may be listed apart from the walk and from each other;
// the values of a range's groups are worked out with its lines, and their
// share of the run's sums added range by range in order.
class merge_walk {
 public:
  merge_walk(reduction_state& rs, int threads) : rs_(rs), kv_(rs.set.kvec_given) {
    const std::vector<observation>& obs = rs.obs;
    const int n = static_cast<int>(obs.size());
    // The rotations of the equivalence test and the arms of the observations.
    if (!kv_) {
      const int nr = std::clamp(rs.sg.num_reduced_ops, 0, cs::max_reduced_ops);
      const int nrot = rs.sg.centre_kind == 0 || rs.sg.centre_kind == 2 ? 2 * nr : nr;
      for (int i = 0; i < nrot; ++i) rotations_.push_back(rs.sg.operators[static_cast<std::size_t>(i)].rot);
    } else {
      const int ng = std::clamp(rs.gk.num_gk, 0, propagation_vectors::max_gk_ops);
      for (int i = 0; i < ng; ++i) {
        const int op = rs.gk.gk_ops[static_cast<std::size_t>(i)];
        if (op >= 1 && op <= cs::max_operators)
          rotations_.push_back(rs.gk.space_group.operators[static_cast<std::size_t>(op - 1)].rot);
      }
      arms_.resize(static_cast<std::size_t>(n));
      funds_.resize(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i)
        arms_[static_cast<std::size_t>(i)] =
            arm_of(rs, obs[static_cast<std::size_t>(i)].h, funds_[static_cast<std::size_t>(i)]);
    }
    // A long job's chains in slices of some 8192 observations, which the
    // merge's threads take as they come to them.
    const std::size_t slices = threads <= 1 || n < 20000 ? 1 : (obs.size() + 8191) / 8192;
    chained_ = !kv_ && chains_.prepare(rs, rotations_, rs.set.friedel, slices);
    // Room for the most groups there can be: what the walk has closed stays
    // where it is while the listing reads it.
    rs.groups.clear();
    rs.groups.reserve(obs.size());
    members_ = std::make_unique_for_overwrite<int[]>(obs.size());
    terms_ = std::make_unique_for_overwrite<member_terms[]>(obs.size());
    begin_.reserve(obs.size());
  }

  // Works on the classes of the walk: any thread, until classify() has
  // ended.
  void help_classify() {
    if (chained_) chains_.work(true);
  }

  // The classes of the walk, once, before run() and on its thread.
  void classify() {
    if (chained_) chains_.work(false);
    // while other threads may still work on their last slices
    owner_.assign(rs_.obs.size() + 1, 0);
    hashed_ = chained_ && chains_.finish();
    if (!hashed_) index_.build(rs_, rotations_, arms_);
  }

  // The observations between two progress lines on the terminal.
  int progress_step() const {
    const int n = static_cast<int>(rs_.obs.size());
    return n / 60 > 100 ? n / 60 : 100;
  }

  // The lines of a range of observations about this long make one piece of
  // the listing.
  static std::size_t range_lines(std::size_t observations) {
    return std::clamp<std::size_t>(observations / 32, 16, 16384);
  }

  // The walk. progress(p) at every progress step, closed(k) once the
  // groups before k (and nothing listed of them yet) hold at least
  // range_lines lines, and at the end for those left.
  template <class Progress, class Closed>
  void run(const Progress& progress, const Closed& closed) {
    reduction_state& rs = rs_;
    const reduction_settings& s = rs.set;
    const std::vector<observation>& obs = rs.obs;
    const int n = static_cast<int>(obs.size());
    const std::size_t per_range = range_lines(obs.size());
    const int step = progress_step();
    std::vector<int>& owner = owner_;
    std::vector<int> members, cand;
    std::size_t lines = 0, placed = 0;
    for (int p = 1; p <= n; ++p) {
      if (p % step == 0) progress(p);
      if (owner[static_cast<std::size_t>(p)] != 0) continue;
      const observation& op = obs[static_cast<std::size_t>(p - 1)];
      rvec3 h = op.h;
      int a = 0;
      ivec3 f{};
      bool absent;
      if (!kv_) {
        h = to_real(nint(op.h));
        absent = ru::hkl_absentr(h, rs.sg);
      } else {
        a = arms_[static_cast<std::size_t>(p - 1)];
        f = funds_[static_cast<std::size_t>(p - 1)];
        absent = ru::hkl_absenti(f, rs.sg);
      }
      if (absent) {
        absent_.push_back(p);
        continue;
      }
      merged_group g;
      g.first = g.last = p;
      g.fund = f;
      g.arm = a;
      owner[static_cast<std::size_t>(p)] = p;
      members.assign(1, p);
      if (hashed_) {
        // The class of p after it, up to the end of the sort-key window.
        for (int q = chains_.next(p); q != 0; q = chains_.next(q)) {
          const observation& oq = obs[static_cast<std::size_t>(q - 1)];
          if (std::fabs(op.key - oq.key) > key_window) break;
          if (owner[static_cast<std::size_t>(q)] != 0) continue;
          if (s.layout == 7 && !(std::fabs(op.lambda - oq.lambda) <= lambda_window)) continue;
          owner[static_cast<std::size_t>(q)] = p;
          members.push_back(q);
          g.last = q;
        }
      } else {
        index_.candidates(rs, p, h, a, cand);
        for (int q : cand) {
          if (owner[static_cast<std::size_t>(q)] != 0) continue;  // it joined an earlier group
          const observation& oq = obs[static_cast<std::size_t>(q - 1)];
          if (s.layout == 7 && !(std::fabs(op.lambda - oq.lambda) <= lambda_window)) continue;
          bool joins;
          if (!kv_)
            joins = ru::hkl_equivr(h, oq.h, rs.sg, s.friedel);
          else
            joins = arms_[static_cast<std::size_t>(q - 1)] == a &&
                    propagation_vectors::hk_equiv(op.h, oq.h, rs.gk, s.friedel);
          if (!joins) continue;
          owner[static_cast<std::size_t>(q)] = p;
          members.push_back(q);
          g.last = q;
        }
      }
      g.count = static_cast<int>(members.size());
      begin_.push_back(static_cast<int>(placed));
      std::copy(members.begin(), members.end(), members_.get() + placed);
      placed += members.size();
      rs.groups.push_back(g);
      lines += members.size() + 2;
      if (lines >= per_range) {
        closed(rs.groups.size());
        lines = 0;
      }
    }
    if (lines > 0) closed(rs.groups.size());
  }

  // The values of the groups first..last-1 and their lines onto the end of
  // text. Only groups the walk has closed are read, and each range is made
  // once: the values of its groups and their members' terms are its own.
  void make_range(std::size_t first, std::size_t last, std::string& text) {
    merged_group* const groups = rs_.groups.data();
    for (std::size_t k = first; k < last; ++k) {
      const int b = begin_.data()[k];
      group_stats(rs_, groups[k], members_.get() + b, static_cast<std::size_t>(groups[k].count), &terms_[b]);
    }
    list_groups(first, last, text);
  }

  // The share of the groups first..last-1 (made) in the run's sums; the
  // ranges in order, as one walk adds them.
  void add_totals(std::size_t first, std::size_t last) const {
    const merged_group* const groups = rs_.groups.data();
    for (std::size_t k = first; k < last; ++k) add_group_totals(rs_.tot, groups[k], &terms_[begin_.data()[k]]);
  }

  // The systematic absences met: to the reject file in the walk's order,
  // and in the run's count.
  void write_rejects() const {
    rs_.tot.absences += static_cast<int>(absent_.size());
    for (int p : absent_) reject_absence(rs_, rs_.obs[static_cast<std::size_t>(p - 1)]);
  }

 private:
  // The lines of the groups first..last-1 onto the end of text.
  void list_groups(std::size_t first, std::size_t last, std::string& text) const {
    // the fields of each format in its record's type, so that their digits
    // are made for their widths
    using fortio::fixed::A, fortio::fixed::F, fortio::fixed::I;
    static const fortio::fixed_record<I<8>, I<4>, I<4>, I<4>, F<12, 3>, F<12, 3>, I<12>, F<10, 4>> whole(
        "(i8,3i4,18x,2f12.3,i12,f10.4)");
    static const fortio::fixed_record<I<8>, F<8, 4>, F<8, 4>, F<8, 4>, F<12, 3>, F<12, 3>, I<4>, I<4>, I<4>, I<5>,
                                      I<12>, F<10, 4>>
        real("(i8,3f8.4,18x,2f12.3,3x,3i4,i5,i12,f10.4)");
    // the texts of a group's line are of these lengths (dubious_text: 22)
    static const fortio::fixed_record<A<8>, I<4>, I<4>, I<4>, I<4>, I<7>, I<7>, F<12, 3>, F<12, 3>, A<22>>
        whole_group("(a8,3i4,i4,2i7,2f12.3,a22)");
    static const fortio::fixed_record<A<5>, F<8, 4>, F<8, 4>, F<8, 4>, I<7>, I<7>, I<7>, F<12, 3>, F<12, 3>, A<22>>
        real_group("(a5,3f8.4,3i7,2f12.3,a22)");
    const std::vector<observation>& obs = rs_.obs;
    const merged_group* const groups = rs_.groups.data();
    for (std::size_t k = first; k < last; ++k) {
      const merged_group& g = groups[k];
      const int* const m = members_.get() + begin_.data()[k];
      for (int i = 0; i < g.count; ++i) {
        const int p = m[i];
        const observation& o = obs[static_cast<std::size_t>(p - 1)];
        if (!kv_) {
          const ivec3 h = nint(o.h);
          whole.append(text, p, h[0], h[1], h[2], o.inten, o.sigma, o.numor, o.key);
        } else {
          const ivec3& f = funds_[static_cast<std::size_t>(p - 1)];
          real.append(text, p, o.h[0], o.h[1], o.h[2], o.inten, o.sigma, f[0], f[1], f[2],
                      arms_[static_cast<std::size_t>(p - 1)], o.numor, o.key);
        }
      }
      const observation& op = obs[static_cast<std::size_t>(g.first - 1)];
      if (!kv_) {
        const ivec3 h = nint(to_real(nint(op.h)));
        whole_group.append(text, "   =>   ", h[0], h[1], h[2], g.count, g.first, g.last, g.mean, g.sigma,
                           dubious_text(g.dubious));
      } else {
        real_group.append(text, "   =>", op.h[0], op.h[1], op.h[2], g.count, g.first, g.last, g.mean, g.sigma,
                          dubious_text(g.dubious));
      }
      text += '\n';
    }
  }

  reduction_state& rs_;
  const bool kv_;
  std::vector<cs::imat3> rotations_;
  std::vector<int> arms_;
  std::vector<ivec3> funds_;
  bool chained_ = false;  // the chains prepared
  bool hashed_ = false;   // the walk follows them
  class_chains chains_;
  class_index index_;
  std::unique_ptr<int[]> members_;  // the groups' members, group after group
  std::vector<int> begin_;          // where each group's members start in members_
  std::unique_ptr<member_terms[]> terms_;  // the members' terms for the sums, as members_
  std::vector<int> absent_;         // the systematic absences, in the walk's order
  std::vector<int> owner_;          // for the walk: the group each position joined (0: none yet)
};

// The disk is asked to start writing the listing out every this many bytes.
constexpr std::size_t writeback_step = std::size_t{4} << 20;

// The listing's bytes handed to its file, and the disk asked to start
// writing them out every few MB: a listing of tens of MB is then mostly on
// the disk when the run flushes or closes it, instead of all of it waiting
// for the system's own write-back to begin.
class listing_writer {
 public:
  void write(std::string_view text) {
    fortio::write_line(lun_out, text);
    since_ += text.size();
    if (since_ >= writeback_step) {
      fortio::start_writeback(lun_out);
      since_ = 0;
    }
  }

 private:
  std::size_t since_ = 0;
};

// More makers than this outrun any writer (the walk closes some 32 ranges).
constexpr int max_makers = 8;

// The walk and the listing on several threads: the walk on one, the lines
// of the ranges it closes made on `makers` others into texts of their own.
// A range's maker works out its groups' values and the terms of their
// members; the calling thread adds the terms to the run's sums range after
// range, in the order one thread adds them, and alone touches the units
// (the progress on the terminal, the reject file afterwards). Every thread
// first works on the classes of the walk as it comes to them; the walk's
// thread makes ranges too once it has walked, and so does the calling
// thread when a range is closed and no maker has taken it.
//
// Where the listing's file can be written at given places (a regular file),
// each range goes to its place in the file from the thread that made it, as
// soon as the ranges before it are made (their lengths give its place):
// the thread that makes the ranges before a made range known writes it too.
// Elsewhere the calling thread writes the texts in order through the unit.
class listing_pipeline {
 public:
  listing_pipeline(merge_walk& walk, int makers, fortio::placed_file place)
      : walk_(walk),
        makers_(std::max(makers, 1)),
        place_(place),
        placed_mode_(place.fd >= 0),
        texts_(2 * static_cast<std::size_t>(makers_) + 2) {}

  // False when the walk's thread could not be started: nothing is walked or
  // written then, and the caller lists on its own thread. Makers that could
  // not be started leave their ranges to the others.
  bool run() {
    // The walk first, as it is the one that must not wait; then as many
    // makers as can be started.
    // Room for all first: a vector that grew after a start would destroy a
    // running thread when it failed to.
    std::vector<std::thread> threads;
    threads.reserve(1 + static_cast<std::size_t>(makers_));
    try {
      threads.push_back(start_thread([this] { walk(); }));
    } catch (const std::system_error&) {
      return false;
    }
    try {
      for (int i = 0; i < makers_; ++i)
        threads.push_back(start_thread([this] {
          // what a slice's thread throws (its room not had) fails the run,
          // not the process
          try {
            walk_.help_classify();
          } catch (...) {
            fail(std::current_exception());
            return;
          }
          make();
        }));
    } catch (const std::system_error&) {
    }
    try {
      walk_.help_classify();
      write();
    } catch (...) {
      fail(std::current_exception());
    }
    for (std::thread& t : threads) t.join();
    // the unit after the ranges written in a row from the first
    if (placed_mode_) fortio::end_placed(lun_out, place_, written_end_, write_error_);
    if (error_) std::rethrow_exception(error_);
    return true;
  }

 private:
  merge_walk& walk_;
  const int makers_;
  const fortio::placed_file place_;
  const bool placed_mode_;
  std::mutex m_;
  std::condition_variable to_writer_, to_makers_;
  // Of each closed range: the group it ends before, whether its text is
  // made, and with places, where it starts and whether it is written.
  struct range {
    std::size_t end = 0;
    bool made = false, written = false;
    long long at = 0;
  };
  std::vector<range> ranges_;
  // A range's text in a cache line of its own: its maker appends to it
  // line after line, and texts side by side would have the makers' stores
  // to their sizes contend for one line.
  struct alignas(64) range_text {
    std::string text;
  };
  std::vector<range_text> texts_;  // range i in texts_[i % size]
  std::size_t next_ = 0;           // the next range to make
  std::size_t totalled_ = 0;       // ranges added to the run's sums
  std::size_t written_ = 0;        // ranges written in a row from the first (their texts free)
  std::size_t placed_ = 0;         // ranges whose places are known
  long long placed_end_ = 0;       // where the range after the placed ones starts
  long long written_end_ = 0;      // where the range after the written ones starts
  long long hinted_ = 0;           // the disk asked to write out what lies before this
  int write_error_ = 0;            // the errno of the first failed placed write
  int reached_ = 0;                // the last progress step of the walk
  bool walked_ = false, failed_ = false;
  std::exception_ptr error_;
  listing_writer out_;

  void fail(std::exception_ptr e) {
    std::lock_guard<std::mutex> lk(m_);
    if (!error_) error_ = e;
    failed_ = true;
    to_writer_.notify_all();
    to_makers_.notify_all();
  }

  std::size_t first_group(std::size_t i) const { return i == 0 ? 0 : ranges_[i - 1].end; }

  void walk() {
    try {
      walk_.classify();
      walk_.run(
          [this](int p) {
            std::lock_guard<std::mutex> lk(m_);
            reached_ = p;
            to_writer_.notify_one();
          },
          [this](std::size_t groups) {
            std::lock_guard<std::mutex> lk(m_);
            ranges_.push_back({groups});
            to_makers_.notify_one();
            if (next_ + 1 == ranges_.size() && writer_may_make()) to_writer_.notify_one();
          });
    } catch (...) {
      fail(std::current_exception());
    }
    {
      std::lock_guard<std::mutex> lk(m_);
      walked_ = true;
      to_makers_.notify_all();
      to_writer_.notify_all();
    }
    make();
  }

  // A closed range not taken, and a text free for it (lk held).
  bool may_make() const { return next_ < ranges_.size() && next_ < written_ + texts_.size(); }
  // Whether the calling thread makes the next range: with places whenever
  // one may be made, else only the range it waits to write.
  bool writer_may_make() const { return may_make() && (placed_mode_ || next_ == totalled_); }

  // Takes the next closed range (lk held, a text free for it) and makes its
  // text without the lock; with places, writes what its making placed.
  void make_next(std::unique_lock<std::mutex>& lk) {
    const std::size_t i = next_++;
    const std::size_t first = first_group(i), last = ranges_[i].end;
    std::string& text = texts_[i % texts_.size()].text;
    lk.unlock();
    if (i == 1 && range_hold_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(range_hold_ms));
    text.clear();
    walk_.make_range(first, last, text);
    lk.lock();
    ranges_[i].made = true;
    if (i == totalled_) to_writer_.notify_one();
    if (placed_mode_) place_and_write(lk);
  }

  // The made ranges in a row after the placed ones take their places and
  // are written by this thread (lk held, released while writing).
  void place_and_write(std::unique_lock<std::mutex>& lk) {
    const std::size_t from = placed_;
    for (; placed_ < ranges_.size() && ranges_[placed_].made; ++placed_) {
      ranges_[placed_].at = placed_end_;
      placed_end_ += static_cast<long long>(texts_[placed_ % texts_.size()].text.size());
    }
    const std::size_t to = placed_;
    for (std::size_t j = from; j < to; ++j) {
      const std::string& text = texts_[j % texts_.size()].text;
      const long long at = ranges_[j].at;
      const bool write = write_error_ == 0;
      lk.unlock();
      if (j == 0 && range_hold_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2 * range_hold_ms));
      const bool ok = !write || fortio::write_placed(place_, at, text);
      const int err = errno;
      lk.lock();
      if (!ok && write_error_ == 0) write_error_ = err != 0 ? err : EIO;
      ranges_[j].written = true;
    }
    if (from == to) return;
    const std::size_t before = written_;
    for (; written_ < ranges_.size() && ranges_[written_].written; ++written_)
      written_end_ = ranges_[written_].at + static_cast<long long>(texts_[written_ % texts_.size()].text.size());
    if (written_ == before) return;
    to_makers_.notify_all();
    to_writer_.notify_one();
    if (written_end_ - hinted_ >= static_cast<long long>(writeback_step)) {
      const long long a = hinted_, b = written_end_;
      hinted_ = b;
      lk.unlock();
      fortio::start_writeback_placed(place_, a, b);
      lk.lock();
    }
  }

  void make() {
    try {
      for (;;) {
        std::unique_lock<std::mutex> lk(m_);
        to_makers_.wait(lk, [this] { return failed_ || may_make() || (walked_ && next_ >= ranges_.size()); });
        if (failed_ || next_ >= ranges_.size()) return;
        make_next(lk);
      }
    } catch (...) {
      fail(std::current_exception());
    }
  }

  void write() {
    int said = 0;
    const int step = walk_.progress_step();
    std::unique_lock<std::mutex> lk(m_);
    for (;;) {
      to_writer_.wait(lk, [&] {
        return failed_ || reached_ > said || (totalled_ < ranges_.size() && ranges_[totalled_].made) ||
               writer_may_make() || (walked_ && totalled_ == ranges_.size() && written_ == ranges_.size());
      });
      if (failed_) return;
      if (reached_ > said) {
        const int upto = reached_;
        lk.unlock();
        for (said += step; said <= upto; said += step) say("(a,i10)", "=> Reflection:", said);
        said = upto;
        lk.lock();
        continue;
      }
      if (totalled_ < ranges_.size() && ranges_[totalled_].made) {
        const std::size_t i = totalled_;
        const std::size_t first = first_group(i), last = ranges_[i].end;
        lk.unlock();
        walk_.add_totals(first, last);
        if (!placed_mode_) out_.write(texts_[i % texts_.size()].text);
        lk.lock();
        ++totalled_;
        if (!placed_mode_) {
          ++written_;
          to_makers_.notify_all();
        }
        continue;
      }
      if (writer_may_make()) {
        // closed and not taken: made here rather than waited for
        make_next(lk);
        continue;
      }
      return;  // walked, and every range added and written
    }
  }
};

}  // namespace

void merge_reflections(reduction_state& rs) {
  const int threads = listing_threads();
  merge_walk walk(rs, threads);
  if (threads <= 1 || rs.obs.empty() ||
      !listing_pipeline(walk, std::min(threads - 1, max_makers), fortio::begin_placed(lun_out)).run()) {
    // One thread: each range of groups listed and written as the walk closes it.
    walk.classify();
    std::string text;
    std::size_t listed = 0;
    listing_writer out;
    walk.run(
        [](int p) { say("(a,i10)", "=> Reflection:", p); },
        [&](std::size_t groups) {
          text.clear();
          walk.make_range(listed, groups, text);
          walk.add_totals(listed, groups);
          out.write(text);
          listed = groups;
        });
  }
  walk.write_rejects();

  run_totals& t = rs.tot;
  t.groups = static_cast<int>(rs.groups.size());
  if (t.groups == 0) stop_run(" => No reflection left to merge: every observation is a systematic absence!");
  t.r_int = static_cast<float>(100.0 * t.sum_a / (t.sum_b < 1.0 ? 1.0 : t.sum_b));
  t.r_w = static_cast<float>(100.0 * std::sqrt(t.sum_c / (t.sum_e < 1.0 ? 1.0 : t.sum_e)));
  t.avg_sigma = static_cast<float>(t.sum_group_sigma / t.groups);
}

int listing_threads() {
  if (forced_listing_threads > 0) return forced_listing_threads;
  static const int n = [] {
    if (const int asked = tess_env::threads_asked()) return asked;
    // the walk, three ranges at a time and the writer keep up with a disk
    const unsigned h = std::thread::hardware_concurrency();
    return h >= 1 ? static_cast<int>(std::min(h, 4u)) : 1;
  }();
  return n;
}

void set_listing_threads(int n) { forced_listing_threads = std::max(n, 0); }

void set_thread_start_limit(int n) { thread_starts_left = n < 0 ? -1 : n; }

void set_slice_hold(int ms) { slice_hold_ms = std::max(ms, 0); }

void set_range_hold(int ms) { range_hold_ms = std::max(ms, 0); }

}  // namespace sxredux
