// gkovrep's input-file reader takes whatever file the user opens: every input, however
// malformed, must load into at most ten atoms with messages, never crash, hang or read
// out of bounds, and what it loaded must be writable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "kovrep_smb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  kovrep_smb::input_data d;
  std::vector<std::string> messages;
  kovrep_smb::read(in, d, messages);
  if (d.atoms.size() > static_cast<std::size_t>(kovrep_smb::max_atoms)) std::abort();
  std::string text;
  for (const auto& l : kovrep_smb::lines(d)) text += l + "\n";
  (void)kovrep_smb::code_problem(d.title);
  return 0;
}
