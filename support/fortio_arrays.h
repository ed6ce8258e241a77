// Fortran-style allocatable arrays that count from 1: a one-index vector and
// a row-major two-index array. Each remembers whether it is allocated (an
// allocated array may be empty) and checks its indices: an index outside the
// extents throws std::out_of_range (a caller's fault).
//
//   fortio::allocatable_vector<float> r;
//   r.allocate(n);            // n (at least 0) zeros; an allocated array is replaced
//   r(1) = 1.5f;              // 1..size()
//   fortio::allocatable_matrix<int> m;
//   m.allocate(nat, nmax);    // m(i, k), 1..rows() by 1..cols(), row i contiguous
//   m.deallocate();           // released; allocated() is false again
//   fortio::ragged_matrix<float> d;
//   d.allocate(nat, nmax);    // the extents of a table sized for the worst case,
//   d(i, k) = 2.5f;           // but row i stores only up to the last element written
//   fortio::one_based<float, 6> c{};
//   c(6) = 1.0f;              // a fixed array of elements 1..6 (element 0 unused)
//
// Modules give these their own names (atom_module::atom_array, …) as type
// aliases.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace fortio {

// A fixed array of elements 1..N with element 0 unused: a std::array of N + 1
// (it is one, for its iterators, size and comparisons) taking the Fortran index
// in operator(). The index is not checked, as std::array's subscript is not.
template <class T, std::size_t N>
struct one_based : std::array<T, N + 1> {
  constexpr T& operator()(int i) noexcept { return (*this)[static_cast<std::size_t>(i)]; }
  constexpr const T& operator()(int i) const noexcept { return (*this)[static_cast<std::size_t>(i)]; }
};

// A block of bytes (at least one) that reads as zeros, aligned for any plain
// type, handed back by release_zeros with the same count; std::bad_alloc when
// there is no room. A large block (mapped_block_bytes and more) is fresh
// pages from the system, which clears a page only when it is first touched:
// calloc clears by hand what it hands out of its heap, and once a large block
// has been freed the C library serves blocks far larger than this from the
// heap. A table sized for the largest job then costs the pages a job writes,
// not all of them. Smaller blocks come from calloc, cheaper than a mapping.
inline constexpr std::size_t mapped_block_bytes = std::size_t{64} << 10;
void* zero_block(std::size_t bytes);
void release_zeros(void* p, std::size_t bytes) noexcept;

namespace detail {

// Storage of allocatable_matrix for plain elements: a zero-filled array is
// a zero_block, so that its pages are cleared by the system when first
// touched (a table sized for the largest job then costs only what a job
// uses). A vector of this allocator constructs nothing for a value-
// initialised element, so the matrix builds one only on fresh storage.
template <class T>
struct zero_allocator {
  using value_type = T;
  zero_allocator() = default;
  template <class U>
  zero_allocator(const zero_allocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(zero_block(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { release_zeros(p, n * sizeof(T)); }
  template <class U>
  void construct(U*) noexcept {}  // the bytes are already zero
  template <class U, class... A>
    requires(sizeof...(A) > 0)
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
  friend bool operator==(const zero_allocator&, const zero_allocator&) noexcept { return true; }
};

template <class T>
inline constexpr bool zero_storable =
    std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>;

template <class T>
bool all_zero_bytes(const T& value) {
  unsigned char b[sizeof(T)];
  std::memcpy(b, &value, sizeof(T));
  return std::all_of(b, b + sizeof(T), [](unsigned char c) { return c == 0; });
}

}  // namespace detail

template <class T>
class allocatable_vector {
 public:
  bool allocated() const noexcept { return allocated_; }
  int size() const noexcept { return static_cast<int>(items_.size()); }
  bool empty() const noexcept { return items_.empty(); }
  // n (at least 0) elements of value; an allocated array is replaced.
  void allocate(int n, const T& value = T{}) {
    items_.assign(n > 0 ? static_cast<std::size_t>(n) : 0, value);
    allocated_ = true;
  }
  void deallocate() noexcept {
    std::vector<T>().swap(items_);
    allocated_ = false;
  }
  // Grows (or shrinks) keeping the first elements; new ones are defaults.
  void resize(int n) {
    items_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    allocated_ = true;
  }
  void push_back(const T& item) {
    items_.push_back(item);
    allocated_ = true;
  }
  void fill(const T& value) { std::fill(items_.begin(), items_.end(), value); }
  T& operator()(int i) { return items_.at(static_cast<std::size_t>(i - 1)); }
  const T& operator()(int i) const { return items_.at(static_cast<std::size_t>(i - 1)); }
  T* data() noexcept { return items_.data(); }
  const T* data() const noexcept { return items_.data(); }
  std::span<T> span() noexcept { return items_; }
  std::span<const T> span() const noexcept { return items_; }
  auto begin() noexcept { return items_.begin(); }
  auto end() noexcept { return items_.end(); }
  auto begin() const noexcept { return items_.begin(); }
  auto end() const noexcept { return items_.end(); }

 private:
  std::vector<T> items_;
  bool allocated_ = false;
};

// Element (i, k) is 1..rows() by 1..cols(); a one-index use has one column.
template <class T>
class allocatable_matrix {
 public:
  bool allocated() const noexcept { return allocated_; }
  int rows() const noexcept { return rows_; }
  int cols() const noexcept { return cols_; }
  // rows x cols (each at least 0) elements of value; an allocated array is replaced.
  void allocate(int rows, int cols = 1, const T& value = T{}) {
    rows_ = rows > 0 ? rows : 0;
    cols_ = cols > 0 ? cols : 0;
    const std::size_t n = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_);
    if constexpr (detail::zero_storable<T>) {
      if (detail::all_zero_bytes(value)) {
        storage().swap(items_);  // the old storage goes first
        storage(n).swap(items_);  // fresh, and zero
      } else {
        items_.assign(n, value);
      }
    } else {
      items_.assign(n, value);
    }
    allocated_ = true;
  }
  void deallocate() noexcept {
    storage().swap(items_);
    rows_ = cols_ = 0;
    allocated_ = false;
  }
  void fill(const T& value) { std::fill(items_.begin(), items_.end(), value); }
  T& operator()(int i, int k = 1) { return items_[offset(i, k)]; }
  const T& operator()(int i, int k = 1) const { return items_[offset(i, k)]; }
  // Row i, its cols() elements contiguous.
  T* row(int i) { return items_.data() + offset(i, 1); }
  const T* row(int i) const { return items_.data() + offset(i, 1); }

 private:
  std::size_t offset(int i, int k) const {
    if (i < 1 || i > rows_ || k < 1 || k > cols_)
      throw std::out_of_range("fortio::allocatable_matrix index out of range");
    return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(cols_) +
           static_cast<std::size_t>(k - 1);
  }
  using storage = std::conditional_t<detail::zero_storable<T>,
                                     std::vector<T, detail::zero_allocator<T>>, std::vector<T>>;
  storage items_;
  int rows_ = 0;
  int cols_ = 0;
  bool allocated_ = false;
};

// A two-index array with the extents and 1-based bounds of allocatable_matrix
// whose rows store only what was written: an element beyond the last one
// written in its row reads as the fill value, and writing element (i, k)
// through the non-const accessor stores row i up to k. A table sized for the
// worst case (a neighbour table of atoms x atoms x operators, say) then costs
// only the elements actually written, and allocating it clears nothing.
// Rows filled one after the other share one contiguous store. A reference
// from the non-const accessor holds until the next element is stored.
template <class T>
class ragged_matrix {
 public:
  bool allocated() const noexcept { return allocated_; }
  int rows() const noexcept { return rows_; }
  int cols() const noexcept { return cols_; }
  // rows x cols (each at least 0) elements reading as value, none stored; an
  // allocated array is replaced (the memory it had is kept for the new one).
  void allocate(int rows, int cols = 1, const T& value = T{}) {
    rows_ = rows > 0 ? rows : 0;
    cols_ = cols > 0 ? cols : 0;
    fill_ = value;
    pool_.clear();
    extents_.assign(static_cast<std::size_t>(rows_), extent{});
    allocated_ = true;
  }
  void deallocate() noexcept {
    std::vector<T>().swap(pool_);
    std::vector<extent>().swap(extents_);
    rows_ = cols_ = 0;
    allocated_ = false;
  }
  // Every element reads as value again; the stored ones are dropped.
  void fill(const T& value) {
    fill_ = value;
    pool_.clear();
    std::fill(extents_.begin(), extents_.end(), extent{});
  }
  // Elements stored in row i (those up to the last one written).
  int stored(int i) const { return extents_[checked(i, 1)].size; }
  // Row i stores exactly the given elements (at most cols()); the rest of it
  // reads as the fill value.
  void assign_row(int i, std::span<const T> values) {
    extent& r = extents_[checked(i, 1)];
    const int n = static_cast<int>(values.size());
    if (n > cols_) throw std::out_of_range("fortio::ragged_matrix row longer than its columns");
    if (n <= r.room) {
      const auto at = pool_.begin() + static_cast<std::ptrdiff_t>(r.start);
      std::copy(values.begin(), values.end(), at);
      if (r.size > n) std::fill(at + n, at + r.size, fill_);
    } else {
      // The row goes to the end of the store (where the last row grows in
      // place).
      if (r.start + static_cast<std::size_t>(r.room) == pool_.size())
        pool_.resize(r.start);
      else
        r.start = pool_.size();
      pool_.insert(pool_.end(), values.begin(), values.end());
      r.room = n;
    }
    r.size = n;
  }
  const T& operator()(int i, int k = 1) const {
    const extent& r = extents_[checked(i, k)];
    return k <= r.size ? pool_[r.start + static_cast<std::size_t>(k - 1)] : fill_;
  }
  T& operator()(int i, int k = 1) {
    extent& r = extents_[checked(i, k)];
    if (k > r.size) store_up_to(r, k);
    return pool_[r.start + static_cast<std::size_t>(k - 1)];
  }

 private:
  struct extent {
    std::size_t start = 0;
    int size = 0;  // elements stored
    int room = 0;  // elements the row's place in the store holds
  };
  std::size_t checked(int i, int k) const {
    if (i < 1 || i > rows_ || k < 1 || k > cols_)
      throw std::out_of_range("fortio::ragged_matrix index out of range");
    return static_cast<std::size_t>(i - 1);
  }
  // Slots of a row's room beyond its size always hold the fill value.
  void store_up_to(extent& r, int k) {
    if (k <= r.room) {
      r.size = k;
      return;
    }
    if (r.start + static_cast<std::size_t>(r.room) == pool_.size()) {
      // The last row of the store grows in place (by one as a search fills
      // it).
      if (k == r.room + 1)
        pool_.push_back(fill_);
      else
        pool_.resize(r.start + static_cast<std::size_t>(k), fill_);
      r.room = r.size = k;
      return;
    }
    // Any other row moves to the end, with room to grow.
    const std::size_t start = pool_.size();
    const int room = std::max(k, 2 * r.size);
    pool_.resize(start + static_cast<std::size_t>(room), fill_);
    std::copy_n(pool_.begin() + static_cast<std::ptrdiff_t>(r.start), r.size,
                pool_.begin() + static_cast<std::ptrdiff_t>(start));
    r.start = start;
    r.room = room;
    r.size = k;
  }
  std::vector<extent> extents_;
  std::vector<T> pool_;
  T fill_{};
  int rows_ = 0;
  int cols_ = 0;
  bool allocated_ = false;
};

}  // namespace fortio
