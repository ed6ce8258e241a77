// kovrep's keyword input comes from users (or from its windowed front end):
// every input, however malformed, must end in the listing or in a fatal
// message that stops the run, never crash, hang or read out of bounds. The
// input bytes are the lines of the file; the group and representation
// construction runs at each KVEC line, and the analysis of every site (its
// decomposition, basis functions and blocks) after the last line.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fortio.h"
#include "karep_proc.h"
#include "kovrep_stop.h"
#include "mod_kovrep.h"
#include "symmetry_var.h"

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
  symmetry_var::reset();
  karep_proc::reset();
  mod_kovrep::reset();
  try {
    mod_kovrep::read_sym(nlines);
    if (symmetry_var::kvec_given && symmetry_var::atoms_given)
      for (int site = 1; site <= mod_kovrep::nsites; ++site) {
        mod_kovrep::trans(site);
        mod_kovrep::decomp();
        mod_kovrep::projection_operators(site);
      }
  } catch (const kovrep::program_stop&) {
  }
  fortio::restore_unit(fortio::unit_stdout);
  fortio::restore_unit(mod_kovrep::block_unit);
  fortio::restore_unit(mod_kovrep::listing_unit);
  fortio::restore_unit(mod_kovrep::input_unit);
  return 0;
}
