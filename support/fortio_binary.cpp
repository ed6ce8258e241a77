// Unformatted sequential records.
#include "fortio_binary.h"

#include <fstream>
#include <iterator>
#include <ostream>

namespace fortio {

void write_sequential_record(std::ostream& out, std::span<const std::uint8_t> data) {
  const std::uint32_t n = static_cast<std::uint32_t>(data.size());
  std::uint8_t mark[4];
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
    if (bytes.size() - pos < 4) return {};
    const std::uint32_t n = le_reader(std::span<const std::uint8_t>(bytes.data() + pos, 4)).u32();
    if (bytes.size() - pos - 4 < static_cast<std::size_t>(n) + 4) return {};
    const std::uint32_t tail = le_reader(std::span<const std::uint8_t>(bytes.data() + pos + 4 + n, 4)).u32();
    if (tail != n) return {};
    records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                         bytes.begin() + static_cast<std::ptrdiff_t>(pos + 4 + n));
    pos += 8 + static_cast<std::size_t>(n);
  }
  return records;
}

}  // namespace fortio
