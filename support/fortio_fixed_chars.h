// Texts of at most N characters held in place: fixed_chars<N> stores its
// characters in the object (no heap), so records made of them are trivially
// copyable. It behaves as a std::string whose length never exceeds N: it
// keeps the length it is given (a short text stays short, trailing blanks
// are kept), and a text longer than N is cut to its first N characters, as
// an assignment to a character variable of length N cuts it. It converts to
// std::string_view (and to std::string) for reading, so the text helpers of
// fortio_text.h take it as they take a std::string.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace fortio {

template <std::size_t N>
class fixed_chars {
  static_assert(N > 0 && N < 256, "the length is kept in one byte");

 public:
  static constexpr std::size_t npos = std::string_view::npos;

  constexpr fixed_chars() = default;
  fixed_chars(std::string_view s) { assign(s); }                // NOLINT: implicit as std::string
  fixed_chars(const char* s) { assign(std::string_view(s)); }    // NOLINT
  fixed_chars(const std::string& s) { assign(std::string_view(s)); }  // NOLINT
  fixed_chars(std::size_t count, char c) { assign(count, c); }

  fixed_chars& operator=(std::string_view s) { return assign(s); }
  fixed_chars& operator=(const char* s) { return assign(std::string_view(s)); }
  fixed_chars& operator=(const std::string& s) { return assign(std::string_view(s)); }

  // The first N characters of s.
  fixed_chars& assign(std::string_view s) {
    const std::size_t n = std::min(s.size(), N);
    if (n > 0) std::memmove(buf_.data(), s.data(), n);
    size_ = static_cast<std::uint8_t>(n);
    return *this;
  }
  fixed_chars& assign(std::size_t count, char c) {
    const std::size_t n = std::min(count, N);
    std::memset(buf_.data(), c, n);
    size_ = static_cast<std::uint8_t>(n);
    return *this;
  }

  static constexpr std::size_t capacity() { return N; }
  std::size_t size() const { return size_; }
  std::size_t length() const { return size_; }
  bool empty() const { return size_ == 0; }

  const char* data() const { return buf_.data(); }
  char* data() { return buf_.data(); }
  const char* begin() const { return buf_.data(); }
  const char* end() const { return buf_.data() + size_; }
  char* begin() { return buf_.data(); }
  char* end() { return buf_.data() + size_; }
  char& operator[](std::size_t i) { return buf_[i]; }
  char operator[](std::size_t i) const { return buf_[i]; }
  char front() const { return buf_[0]; }
  char back() const { return buf_[size_ - 1]; }

  std::string_view view() const { return std::string_view(buf_.data(), size_); }
  operator std::string_view() const { return view(); }  // NOLINT: reads as a std::string
  std::string str() const { return std::string(view()); }
  operator std::string() const { return str(); }  // NOLINT

  void clear() { size_ = 0; }
  // A length beyond N is taken as N.
  void resize(std::size_t n, char c = ' ') {
    n = std::min(n, N);
    if (n > size_) std::memset(buf_.data() + size_, c, n - size_);
    size_ = static_cast<std::uint8_t>(n);
  }
  // Characters that do not fit are dropped.
  fixed_chars& append(std::string_view s) {
    const std::size_t n = std::min(s.size(), N - size_);
    if (n > 0) std::memmove(buf_.data() + size_, s.data(), n);
    size_ = static_cast<std::uint8_t>(size_ + n);
    return *this;
  }
  fixed_chars& append(std::size_t count, char c) {
    const std::size_t n = std::min(count, N - size_);
    std::memset(buf_.data() + size_, c, n);
    size_ = static_cast<std::uint8_t>(size_ + n);
    return *this;
  }
  fixed_chars& operator+=(std::string_view s) { return append(s); }
  fixed_chars& operator+=(char c) { return append(1, c); }
  void push_back(char c) { append(1, c); }

  std::string substr(std::size_t pos = 0, std::size_t n = npos) const {
    return std::string(view().substr(pos, n));
  }
  std::size_t find(std::string_view s, std::size_t pos = 0) const { return view().find(s, pos); }
  std::size_t find(char c, std::size_t pos = 0) const { return view().find(c, pos); }
  std::size_t rfind(char c, std::size_t pos = npos) const { return view().rfind(c, pos); }
  std::size_t find_first_not_of(std::string_view s, std::size_t pos = 0) const {
    return view().find_first_not_of(s, pos);
  }
  std::size_t find_last_not_of(std::string_view s, std::size_t pos = npos) const {
    return view().find_last_not_of(s, pos);
  }
  int compare(std::string_view s) const { return view().compare(s); }
  int compare(std::size_t pos, std::size_t n, std::string_view s) const {
    return view().compare(pos, n, s);
  }

  friend bool operator==(const fixed_chars& a, std::string_view b) { return a.view() == b; }
  friend auto operator<=>(const fixed_chars& a, std::string_view b) { return a.view() <=> b; }
  friend std::string operator+(const fixed_chars& a, std::string_view b) {
    std::string r(a.view());
    r += b;
    return r;
  }
  friend std::string operator+(std::string_view a, const fixed_chars& b) {
    std::string r(a);
    r += b.view();
    return r;
  }
  template <std::size_t M>
  friend std::string operator+(const fixed_chars& a, const fixed_chars<M>& b) {
    return a + b.view();
  }
  friend std::string operator+(const fixed_chars& a, char b) { return a.str() + b; }
  friend std::string operator+(char a, const fixed_chars& b) { return a + b.str(); }
  friend std::ostream& operator<<(std::ostream& os, const fixed_chars& t) { return os << t.view(); }

 private:
  std::array<char, N> buf_{};
  std::uint8_t size_ = 0;
};

// The fortio_text.h rules for a fixed_chars destination: assign_fixed keeps
// dst's length (blank-padded or cut), assign_out does so unless dst is empty,
// when it takes src whole (up to N characters).
template <std::size_t N>
void assign_fixed(fixed_chars<N>& dst, std::string_view src) {
  const std::size_t n = dst.size();
  const std::size_t k = std::min(n, src.size());
  dst.assign(src.substr(0, k));
  dst.resize(n, ' ');
}
template <std::size_t N>
void assign_out(fixed_chars<N>& dst, std::string_view src) {
  if (dst.empty())
    dst.assign(src);
  else
    assign_fixed(dst, src);
}

}  // namespace fortio
