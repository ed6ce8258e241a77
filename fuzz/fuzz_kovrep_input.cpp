// kovrep's keyword input comes from users (or from its windowed front end):
// every input, however malformed, must end in the listing or in a fatal
// message that stops the run, never crash, hang or read out of bounds. The
// input bytes are the lines of the file; the group and representation
// construction runs at each KVEC line, and the analysis of every site (its
// decomposition, basis functions and blocks) after the last line.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "fortio.h"
#include "kovrep_state.h"
#include "kovrep_stop.h"
#include "mod_kovrep.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;  // a few hundred lines are plenty
  const std::string text(reinterpret_cast<const char*>(data), size);
  int nlines = 0;
  for (char c : text) nlines += c == '\n';
  if (!text.empty() && text.back() != '\n') ++nlines;

  std::istringstream input(text);
  std::ostringstream listing, block, console;
  fortio::redirect_unit(mod_kovrep::input_unit, input);
  fortio::redirect_unit(mod_kovrep::listing_unit, listing);
  fortio::redirect_unit(mod_kovrep::block_unit, block);
  fortio::redirect_unit(fortio::unit_stdout, console);
  const auto state = std::make_unique<kovrep::kovrep_state>();
  kovrep::kovrep_state& ks = *state;
  try {
    mod_kovrep::read_sym(ks, nlines);
    if (ks.sym.kvec_given && ks.sym.atoms_given)
      for (int site = 1; site <= ks.kov.nsites; ++site) {
        mod_kovrep::trans(ks, site);
        mod_kovrep::decomp(ks);
        mod_kovrep::projection_operators(ks, site);
      }
  } catch (const kovrep::program_stop&) {
  }
  fortio::restore_unit(fortio::unit_stdout);
  fortio::restore_unit(mod_kovrep::block_unit);
  fortio::restore_unit(mod_kovrep::listing_unit);
  fortio::restore_unit(mod_kovrep::input_unit);
  return 0;
}
