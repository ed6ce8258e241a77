/*
 * Drives one analysis from a code or file name to an exit status. The public run hands the state
 * to run_job, which finds and opens the input, opens the two output files, lets read_sym fill the
 * state and then works through the sites. A program_stop thrown on the way becomes the status, and
 * the units are closed afterwards. The steps share the fixed unit numbers and the kovrep_state, so
 * their order matters.
 */
#include "kovrep_run.h"

#include <algorithm>
#include <memory>

#include "TSLB_string_util.h"
#include "fortio.h"
#include "kovrep_host.h"
#include "karep_proc.h"
#include "kovrep_banner.h"
#include "kovrep_lines.h"
#include "kovrep_state.h"
#include "kovrep_stop.h"
#include "mod_kovrep.h"
#include "symmetry_var.h"

namespace kovrep {

namespace {

void out(const std::string& text) { say("(a)", text); }

// Needs the listing unit open; messages before that point go through out alone.
void both(const std::string& text) {
  out(text);
  fortio::write(mod_kovrep::listing_unit, "(a)", text);
}

// The code and the input file of the text given on the command line or at
// the prompt. A name with an extension is opened as it is and the code is the
// name up to the first "." of its last component; a bare code tries
// <code>.opr, then <code>.smb.
bool find_input(std::string& code, std::string& input) {
  // The dot is looked for after the last slash, so dots in directory names do not count:
  // data.v1/ab.c.opr is opened as given and yields the code data.v1/ab, which puts the outputs
  // beside the input.
  const std::size_t slash = code.rfind('/');
  const std::size_t dot = code.find('.', slash == std::string::npos ? 0 : slash + 1);
  if (dot == std::string::npos) {
    input = code + ".opr";
    if (fortio::file_exists(input)) return true;
    input = code + ".smb";
  } else {
    input = code;
    code = code.substr(0, dot);
  }
  return fortio::file_exists(input);
}

int run_job(kovrep::kovrep_state& ks, std::span<const std::string> args) {
  std::string code;
  if (!args.empty()) code = fortio::fixlen(args[0], 132);
  out("");
  out("");
  for (const auto& line : banner_lines()) out(line);
  out("");
  if (args.empty()) {
    host& terminal = current_host();
    terminal.prompt(" => Code of the Input file (XX for XX.opr or XX.smb): ");
    std::string reply;
    terminal.answer(reply);
    code = fortio::fixlen(reply, 132);
  }
  // Cut before trimming, so that "ab ! test" becomes "ab"; a blank left at the end would get into
  // the file names built from the code.
  const std::size_t bang = code.find('!');
  if (bang != std::string::npos) code.resize(bang);
  code = fortio::trim(fortio::adjustl(code));

  std::string input;
  if (!find_input(code, input)) {
    out("  => Error opening the input file of code: " + code);
    return 1;
  }
  const fortio::io_status st = fortio::open(mod_kovrep::input_unit, input, fortio::file_status::old,
                                            fortio::file_position::rewind, fortio::file_action::read);
  if (!st) {
    current_host().line(fortio::list_str("  IER: ", st.iostat));
    out(" => Error opening the input file of code: " + code);
    return 1;
  }
  ks.sym.input_file = input;
  int nlines = 0;
  string_utilities::number_lines(input, nlines);
  const std::string listing = code + ".bsr";
  const std::string block = code + ".pn";
  // Both files are replaced, so earlier results of the same code go here; a missing input has
  // returned before this and leaves them as they were.
  if (!fortio::open(mod_kovrep::listing_unit, listing, fortio::file_status::replace,
                    fortio::file_position::asis, fortio::file_action::write) ||
      !fortio::open(mod_kovrep::block_unit, block, fortio::file_status::replace,
                    fortio::file_position::asis, fortio::file_action::write)) {
    out(" => Error opening the output files of code: " + code);
    return 1;
  }
  write_lines(mod_kovrep::block_unit,
              {"   -------------------------------", "   Output of KovREP for Pravon",
               "   -------------------------------",
               "   The group of lines starting with the symbol of space groups and ",
               "   finishing with the last keyword BASI, may be pasted into the PCR file", "  "});

  mod_kovrep::read_sym(ks, nlines);

  if (!ks.sym.kvec_given) {
    both(" => Calculation of IRreps omitted ... no KVEC keyword given! ");
    return 1;
  }
  if (ks.sym.atoms_given) {
    // trans fills the images, phases and characters of one site, decomp derives the multiplicities
    // n_nu, and projection_operators skips representations whose n_nu is 0. The state holds these
    // for one site at a time, so the three calls cannot become separate loops.
    for (int site = 1; site <= ks.kov.nsites; ++site) {
      mod_kovrep::trans(ks, site);
      mod_kovrep::decomp(ks);
      mod_kovrep::projection_operators(ks, site);
    }
  } else {
    both(" => Calculation of basis functions omitted ... no ATOM keywords given! ");
  }
  // The results are there only when both files take their last records (a
  // full disk shows at the latest when their buffers are flushed).
  for (const auto& [unit, name] : {std::pair{mod_kovrep::listing_unit, listing}, {mod_kovrep::block_unit, block}}) {
    const fortio::io_status st = fortio::close(unit);
    if (!st) {
      out(" => Error writing file: " + name + " (" + st.message + ")");
      return 1;
    }
  }
  out(" => Normal End ... Results in file: " + listing);
  return 0;
}

}  // namespace

int run(std::span<const std::string> args) {
  const auto ks = std::make_unique<kovrep_state>();
  return run(*ks, args);
}

int run(kovrep_state& ks, std::span<const std::string> args) {
  int status = 0;
  try {
    status = run_job(ks, args);
  } catch (const program_stop& s) {
    status = s.status;
  }
  // run_job may return early or throw with units still open, and a later run uses the same unit
  // numbers. After a normal end the two output units are already closed and their write errors
  // reported, so the results are not looked at here.
  fortio::close(mod_kovrep::input_unit);
  fortio::close(mod_kovrep::listing_unit);
  fortio::close(mod_kovrep::block_unit);
  return status;
}

}  // namespace kovrep
