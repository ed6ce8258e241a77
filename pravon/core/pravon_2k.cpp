// pravon_2k: the command line and the banner of the refinement program.
#include "pravon_2k.h"

#include "fortio.h"
#include "pravon_inout.h"

namespace pravon_2k {

namespace {
// Holds the argument list, joins it into one command line, and writes the banner. set_arguments
// replaces the whole list and get_command reads it, so a get_command call made earlier joins
// nothing. header sends its lines through mess_cons, which needs an installed host.
std::vector<std::string> arguments;
}

void set_arguments(std::vector<std::string> args) { arguments = std::move(args); }

void get_command(std::string& line, int* length) {
  std::string joined;
  for (const std::string& a : arguments) {
    const std::string word = fortio::trim(std::string_view(a).substr(0, 120));
    // adjustl drops the blank put before the first word, and the outer trim the one left by an
    // empty word: job, an empty argument and 2 give "job 2".
    joined = fortio::trim(fortio::adjustl(fortio::trim(joined) + " " + word));
  }
  if (line.empty())
    line = joined;
  else
    fortio::assign_fixed(line, joined);
  if (length) *length = fortio::len_trim(line);
}

const std::string& program_line() {
  static const std::string line = "** PROGRAM PRAVON.2k - Version 3.40 (March 2025) - Tess **";
  return line;
}

void header() {
  // The 58 stars match the length of program_line, so the two change together.
  const std::string stars = std::string(8, ' ') + std::string(58, '*');
  pravon_inout::mess_cons(stars);
  pravon_inout::mess_cons(std::string(8, ' ') + program_line());
  pravon_inout::mess_cons(stars);
  pravon_inout::mess_cons("                       M U L T I -- P A T T E R N                ");
  pravon_inout::mess_cons("            Rietveld, Profile Matching & Integrated Intensity");
  pravon_inout::mess_cons("                 Refinement of X-ray and/or Neutron Data");
  pravon_inout::mess_cons("                 (Multi_Pattern: WindowsConsole-version)");
  pravon_inout::mess_cons(" ");
}

}  // namespace pravon_2k
