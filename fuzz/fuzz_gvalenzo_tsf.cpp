// GValenzo's structure-file reader takes whatever file the user opens, and its CIF
// species reader whatever CIF is imported: every input, however malformed, must load
// into at most 1024 atom and parameter strings with messages, never crash, hang or read
// out of bounds, and what it loaded must be writable and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "valenzo_tsf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') lines.emplace_back();
    else lines.back() += static_cast<char>(data[i]);
  }
  valenzo_tsf::input_data d;
  std::vector<std::string> messages;
  if (valenzo_tsf::read(lines, d, messages)) {
    if (d.atoms.size() > static_cast<std::size_t>(valenzo_tsf::max_strings) ||
        d.parameters.size() > static_cast<std::size_t>(valenzo_tsf::max_strings) ||
        d.atom_lines.size() != d.atoms.size())
      std::abort();
    // Saved and loaded twice, the file no longer changes.
    valenzo_tsf::input_data again, third;
    if (!valenzo_tsf::read(valenzo_tsf::lines(d), again, messages)) std::abort();
    if (!valenzo_tsf::read(valenzo_tsf::lines(again), third, messages)) std::abort();
    if (valenzo_tsf::lines(third) != valenzo_tsf::lines(again)) std::abort();
  }
  const std::vector<std::string> species = valenzo_tsf::cif_species(lines);
  for (std::size_t i = 0; i < species.size() && i < lines.size(); ++i)
    (void)valenzo_tsf::with_species(lines[i], species[i]);
  return 0;
}
