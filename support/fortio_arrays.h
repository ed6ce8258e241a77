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
//
// Modules give these their own names (atom_module::atom_array, …) as type
// aliases.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <vector>

namespace fortio {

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
    items_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_), value);
    allocated_ = true;
  }
  void deallocate() noexcept {
    std::vector<T>().swap(items_);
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
  std::vector<T> items_;
  int rows_ = 0;
  int cols_ = 0;
  bool allocated_ = false;
};

}  // namespace fortio
