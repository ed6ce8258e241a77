// Little-endian byte images of records, written and read field by field (the
// layout of a record never depends on the C++ struct layout). A writer zeroes
// its whole span first, so gaps and padding read back as zero bytes.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fortio {

class le_writer {
 public:
  explicit le_writer(std::span<std::uint8_t> out) : out_(out) {
    if (!out_.empty()) std::memset(out_.data(), 0, out_.size());
  }
  void u32(std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out_[pos_++] = static_cast<std::uint8_t>(v >> (8 * k));
  }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
  void logical(bool v) { u32(v ? 1u : 0u); }  // a 4-byte logical
  void byte(char c) { out_[pos_++] = static_cast<std::uint8_t>(c); }
  // A fixed-length text of width bytes: cut, or padded with blanks.
  void text(std::string_view s, std::size_t width) {
    for (std::size_t k = 0; k < width; ++k)
      out_[pos_++] = static_cast<std::uint8_t>(k < s.size() ? s[k] : ' ');
  }
  template <std::size_t N>
  void reals(const std::array<float, N>& v) {
    for (float x : v) f32(x);
  }
  template <std::size_t N>
  void ints(const std::array<int, N>& v) {
    for (int x : v) i32(x);
  }
  // A 3×3 matrix held as m[row][column], stored by columns (Fortran order).
  template <class T>
  void mat3_by_columns(const std::array<std::array<T, 3>, 3>& m) {
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) put(m[i][j]);
  }
  void gap(std::size_t n) { pos_ += n; }  // already zero
  std::span<std::uint8_t> sub(std::size_t n) {
    auto s = out_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  std::size_t pos() const { return pos_; }

 private:
  void put(float v) { f32(v); }
  void put(std::int32_t v) { i32(v); }
  std::span<std::uint8_t> out_;
  std::size_t pos_ = 0;
};

class le_reader {
 public:
  explicit le_reader(std::span<const std::uint8_t> in) : in_(in) {}
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(in_[pos_++]) << (8 * k);
    return v;
  }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  float f32() { return std::bit_cast<float>(u32()); }
  bool logical() { return u32() != 0; }
  char byte() { return static_cast<char>(in_[pos_++]); }
  std::string text(std::size_t width) {
    std::string s(reinterpret_cast<const char*>(in_.data() + pos_), width);
    pos_ += width;
    return s;
  }
  template <std::size_t N>
  void reals(std::array<float, N>& v) {
    for (float& x : v) x = f32();
  }
  template <std::size_t N>
  void ints(std::array<int, N>& v) {
    for (int& x : v) x = i32();
  }
  template <class T>
  void mat3_by_columns(std::array<std::array<T, 3>, 3>& m) {
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) get(m[i][j]);
  }
  void gap(std::size_t n) { pos_ += n; }
  std::span<const std::uint8_t> sub(std::size_t n) {
    auto s = in_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  std::size_t pos() const { return pos_; }

 private:
  void get(float& v) { v = f32(); }
  void get(std::int32_t& v) { v = i32(); }
  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
};

// Unformatted sequential files: each record is its byte count (4 bytes,
// little-endian), the bytes and the count again; an empty record is two zero
// counts.
void write_sequential_record(std::ostream& out, std::span<const std::uint8_t> data);
// A record holding one text of the given width (cut or blank-padded).
std::vector<std::uint8_t> text_record(std::string_view s, std::size_t width);
// The records of a file; empty when the file cannot be read or a record is
// cut short or badly framed.
std::vector<std::vector<std::uint8_t>> read_sequential_records(std::string_view file);
// The next record of an open file (seekable: its length is checked against
// what is left of the file before any storage is taken). False, with data
// empty, at the end of the file or on a record cut short or badly framed.
bool read_sequential_record(std::istream& in, std::vector<std::uint8_t>& data);

}  // namespace fortio
