// record_slots: records 0..N of one kind (the phases, atoms or patterns of the
// refinement state), each built when it is first reached. A run that uses two
// atoms of one phase in one pattern then writes the memory of those records
// alone, where a table of every slot built at the start costs megabytes of
// pages that the system must hand over and clear, run after run.
//
// A slot not yet built holds the blank record: T{} at first, then what every
// reset so far (each()) has made of it. Reaching a slot, through any accessor,
// const or not, builds it as a copy of the blank record, so a reference to a
// slot always refers to the slot itself and holds for the life of the table.
// Iterating over the table builds every slot; each() and peek() reach all of
// them without building the others.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>

namespace pravon_params {

template <class T, std::size_t N>
class record_slots {
 public:
  // User-provided, so that even a value-initialised table leaves its store
  // unwritten.
  record_slots() noexcept {}
  record_slots(const record_slots& o) { *this = o; }
  record_slots& operator=(const record_slots& o) {
    if (this == &o) return *this;
    for (std::size_t i = 0; i <= N; ++i)
      if (o.built_[i] || built_[i]) slot(i) = o.peek(i);
    blank_.reset(o.blank_ ? new T(*o.blank_) : nullptr);
    return *this;
  }
  ~record_slots() {
    for (std::size_t i = 0; i <= N; ++i)
      if (built_[i]) address(i)->~T();
  }

  T& operator()(int i) { return slot(static_cast<std::size_t>(i)); }
  const T& operator()(int i) const { return slot(static_cast<std::size_t>(i)); }
  T& operator[](std::size_t i) { return slot(i); }
  const T& operator[](std::size_t i) const { return slot(i); }
  T& at(std::size_t i) { return slot(checked(i)); }
  const T& at(std::size_t i) const { return slot(checked(i)); }
  static constexpr std::size_t size() { return N + 1; }

  // Iterating builds every slot.
  T* begin() { return build_all(); }
  const T* begin() const { return build_all(); }
  T* end() { return address(0) + N + 1; }
  const T* end() const { return address(0) + N + 1; }

  // Applies f to every slot: to each one built and to the blank record that
  // the others hold. f must treat every record alike (it is not told which).
  template <class F>
  void each(F&& f) {
    for (std::size_t i = 0; i <= N; ++i)
      if (built_[i]) f(*address(i));
    if (!blank_) blank_.reset(new T());
    f(*blank_);
  }

  // As each, for a reset to the fresh record followed by some settings: the
  // built slots and a blank record made before are given to reset; a blank
  // record not made yet is made fresh (value-initialised) and given to
  // settings alone, since reset would only write it again as it is.
  template <class F, class G>
  void reset_each(F&& reset, G&& settings) {
    for (std::size_t i = 0; i <= N; ++i)
      if (built_[i]) reset(*address(i));
    if (blank_) {
      reset(*blank_);
      return;
    }
    blank_.reset(new T());
    settings(*blank_);
  }

  // The record of slot i as it stands, not building it: the blank record when
  // the slot was never reached. For reading at once; the reference may go
  // stale when the slot is next reached.
  const T& peek(std::size_t i) const { return built_[i] ? *address(i) : blank(); }

  bool built(std::size_t i) const { return built_[i]; }

 private:
  T* address(std::size_t i) const {
    return std::launder(reinterpret_cast<T*>(const_cast<unsigned char*>(store_) + i * sizeof(T)));
  }
  static std::size_t checked(std::size_t i) {
    if (i > N) throw std::out_of_range("record slot index out of range");
    return i;
  }
  T* build_all() const {
    for (std::size_t i = 0; i <= N; ++i) slot(i);
    return address(0);
  }
  const T& blank() const {
    static const T fresh{};
    return blank_ ? *blank_ : fresh;
  }
  T& slot(std::size_t i) const {
    if (!built_[i]) [[unlikely]] build(i);
    return *address(i);
  }
  void build(std::size_t i) const {
    ::new (static_cast<void*>(address(i))) T(blank());
    built_[i] = true;
  }

  // Left uninitialised: the pages of a slot are first written when it is built.
  alignas(T) mutable unsigned char store_[(N + 1) * sizeof(T)];
  mutable bool built_[N + 1] = {};
  std::unique_ptr<T> blank_;  // null: T{}
};

}  // namespace pravon_params
