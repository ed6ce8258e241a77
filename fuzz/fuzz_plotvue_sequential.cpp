// libFuzzer target of the files of a sequential refinement as the plotting program reads
// them: the results file (.seq) and the cyclic reflection list (_pncyc.hkl).  Any bytes
// give curves whose point lists agree, or a refusal; blocks whose reflections can be
// followed; never a crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_lines.h"
#include "pvu_seq.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto lines = fuzz_input::lines_of(in, false);
  const pvu_seq::seq_results r = pvu_seq::read_seq_lines(lines);
  if (!r.error.empty() && !r.curves.empty()) __builtin_trap();
  for (const pvu_seq::seq_curve& c : r.curves) {
    if (c.x.size() != c.y.size() || c.x.size() != c.sigma.size() || c.x.size() != c.order.size()) __builtin_trap();
    if (static_cast<int>(c.x.size()) > r.refinements) __builtin_trap();
  }
  (void)pvu_seq::constant_x(r);
  const auto blocks = pvu_seq::read_pncyc_lines(lines);
  for (const pvu_seq::hkl_block& b : blocks)
    for (const pvu_seq::reflection_line& reflection : b.reflections) {
      (void)pvu_seq::reflection_label(reflection, b.vectors);
      const pvu_seq::followed_points p = pvu_seq::follow_reflection(blocks, reflection, false);
      if (p.x.size() + p.missing.size() != blocks.size() || p.x.empty()) __builtin_trap();
      break;
    }
  return 0;
}
