// Unformatted sequential records.
#include "fortio_binary.h"

#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>

namespace fortio {

void write_sequential_record(std::ostream& out, std::span<const std::uint8_t> data) {
  const std::uint32_t n = static_cast<std::uint32_t>(data.size());
  std::uint8_t mark[4];
  // Stores the count low byte first, so 300 becomes the bytes 2C 01 00 00; the same mark then
  // closes the record.
  le_writer(mark).u32(n);
  out.write(reinterpret_cast<const char*>(mark), 4);
  if (n) out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(n));
  out.write(reinterpret_cast<const char*>(mark), 4);
}

std::vector<std::uint8_t> text_record(std::string_view s, std::size_t width) {
  std::vector<std::uint8_t> r(width);
  le_writer(r).text(s, width);
  return r;
}

std::vector<std::vector<std::uint8_t>> read_sequential_records(std::string_view file) {
  std::ifstream in{std::string(file), std::ios::binary};
  std::vector<std::vector<std::uint8_t>> records;
  if (!in) return records;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // A damaged record discards those already read, so the caller gets all the records or none.
    if (bytes.size() - pos < 4) return {};
    const std::uint32_t n = le_reader(std::span<const std::uint8_t>(bytes.data() + pos, 4)).u32();
    // The sum is made in size_t, so where that has 64 bits a huge count cannot wrap. With 20 bytes
    // left, n may be at most 12.
    if (bytes.size() - pos - 4 < static_cast<std::size_t>(n) + 4) return {};
    const std::uint32_t tail = le_reader(std::span<const std::uint8_t>(bytes.data() + pos + 4 + n, 4)).u32();
    if (tail != n) return {};
    records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                         bytes.begin() + static_cast<std::ptrdiff_t>(pos + 4 + n));
    pos += 8 + static_cast<std::size_t>(n);
  }
  return records;
}

bool read_sequential_record(std::istream& in, std::vector<std::uint8_t>& data) {
  data.clear();
  // tellg gives -1 on a failed stream, which the next line turns into false.
  const std::istream::pos_type here = in.tellg();
  if (!in || here < 0) return false;
  in.seekg(0, std::ios::end);
  const std::istream::pos_type end = in.tellg();
  // Returns to the record's start before the length tests, so finding under 8 bytes left does not
  // move the stream.
  in.seekg(here);
  if (!in || end < here) return false;
  const std::uint64_t left = static_cast<std::uint64_t>(end - here);
  std::uint8_t mark[4];
  // The two counts alone take 8 bytes; testing this first also keeps left - 8 from wrapping below.
  if (left < 8 || !in.read(reinterpret_cast<char*>(mark), 4)) return false;
  const std::uint32_t n = le_reader(mark).u32();
  if (left - 8 < n) return false;
  data.resize(n);
  if (n && !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(n))) {
    data.clear();
    return false;
  }
  // mark is reused for the closing count; on a mismatch the bytes already read are dropped, though
  // the stream has moved on.
  if (!in.read(reinterpret_cast<char*>(mark), 4) || le_reader(mark).u32() != n) {
    data.clear();
    return false;
  }
  return true;
}

}  // namespace fortio
