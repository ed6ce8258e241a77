// valenzo: the run over one structure file.
#include "valenzo_run.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"

namespace valenzo {

namespace {

namespace cc = configuration_calculations;
namespace su = string_utilities;

// The numbers of a text (at most two are used).
int numbers_of(std::string_view text, std::array<float, 2>& values) {
  // The count that comes back is the number found in the text, so callers test n < 1 or n >= 2. A
  // parse error shows in su::err_string, which has to be looked at before the next call that sets
  // it.
  std::array<float, 8> v{};
  std::array<int, 8> iv{};
  int n = 0;
  su::getnum(text, v, iv, n);
  values = {v[0], v[1]};
  return n;
}

// Puts the head of the report on a unit that must already be open, ahead of the records that the
// bond-valence run adds to the same unit.
void write_header(int unit, std::string_view file, const crystal_types::crystal_cell_type& cell,
                  const crystallographic_symmetry::spacegroup_type& spg, const atom_module::atom_list_type& atoms,
                  const cc::bond_valence_job& job) {
  auto w = [unit](std::string_view s) { fortio::write_record(unit, s); };
  w(" => VALENZO: distances, angles and bond-valence sums of " + std::string(file));
  w("");
  w(" => Distance limit: " + fortio::edit("F8.4", job.dmax) + "   angle limit: " + fortio::edit("F8.4", job.dangl) +
    "   tolerance (%): " + fortio::edit("F8.3", job.tolerance));
  for (const std::string& p : job.parameters) w(" => Bond-valence parameters given: " + p);
  w("");
  crystal_types::write_crystal_cell(cell, unit);
  crystallographic_symmetry::write_spacegroup(spg, unit);
  atom_module::write_atom_list(atoms, 0, unit);
}

}  // namespace

// The whole line is upper-cased before cutst takes off its first word, so "dmax 3.5 120" gives the
// word DMAX and the rest "3.5 120", hence dmax 3.5 and dangl 120. BVPARM lines add up in file
// order, while a repeated DMAX or TOL replaces the earlier value. A line with another first word
// is passed over.
cc::bond_valence_job read_instructions(const std::vector<std::string>& lines) {
  cc::bond_valence_job job;
  for (const std::string& line : lines) {
    std::string rest = su::u_case(fortio::trim(fortio::adjustl(line)));
    std::string word;
    su::cutst(rest, nullptr, &word);
    word = fortio::trim(word);
    rest = fortio::trim(rest);
    std::array<float, 2> v{};
    // DIST and REST match as prefixes, so DISTANCE and DIST do the same. BVPARM, DMAX and TOL must
    // be the whole word: TOLERANCE is ignored.
    if (word.starts_with("DIST")) {
      job.listing = true;
    } else if (word.starts_with("REST")) {
      job.restraints_unit = 0;  // asked for; the unit is chosen when the run starts
    } else if (word == "BVPARM") {
      if (!rest.empty()) job.parameters.push_back(rest);
    } else if (word == "DMAX") {
      const int n = numbers_of(rest, v);
      // After a parse error n cannot be relied on, so the flag is tested here and again for the
      // angle: an error gives 3.2 and 0.0 even when n says two numbers were read.
      if (su::err_string || n < 1) v = {3.2f, 0.0f};
      job.dmax = v[0];
      job.dangl = n >= 2 && !su::err_string ? v[1] : 0.0f;
    } else if (word == "TOL") {
      const int n = numbers_of(rest, v);
      job.tolerance = su::err_string || n < 1 ? 20.0f : v[0];
    }
  }
  return job;
}

// Checks the input completely before a file is created, so that these early failures leave nothing
// to clean up. From the opening of the .part file onwards, a failure has to close and remove it.
int run(std::string_view code_in, std::ostream& err) {
  const std::string code = fortio::trim(fortio::adjustl(code_in));
  const std::string file = code + ".tsf";
  const std::string target = code + ".bvs";
  const std::string part = target + ".part";
  // Returns 1 so that "return fail(...)" both prints and ends the run. The loop over the collected
  // messages uses it for the printing alone.
  auto fail = [&err](std::string_view message) {
    err << " => " << fortio::trim(message) << '\n';
    return 1;
  };
  if (code.empty()) return fail("No code of files given");
  std::error_code ec;
  // With the error code a file that cannot be examined counts as missing instead of throwing.
  if (!std::filesystem::is_regular_file(file, ec)) return fail("The file " + file + " does not exist");

  crystal_types::crystal_cell_type cell;
  crystallographic_symmetry::spacegroup_type spg;
  atom_module::atom_list_type atoms;
  io_formats::file_list_type list;
  const std::string mode = "TSF";
  io_formats::readn_set_xtal_structure_split(file, cell, spg, atoms, &mode, nullptr, nullptr, &list);
  if (io_formats::err_form) return fail(io_formats::err_form_mess);
  // Written as a negated "greater than zero" so that a NaN edge is refused as well as a zero or
  // negative one.
  if (!(cell.cell[0] > 0.0f && cell.cell[1] > 0.0f && cell.cell[2] > 0.0f))
    return fail("No cell in the file " + file);
  if (spg.multiplicity < 1) return fail("No space group in the file " + file);
  if (atoms.natoms < 1) return fail("No atoms in the file " + file);

  // The instructions come from the lines that the structure reader stored in list, so the file is
  // not opened a second time.
  cc::bond_valence_job job = read_instructions(list.lines);
  job.code = code;

  const int unit = fortio::find_free_unit(10, 499);
  if (!fortio::open(unit, part, fortio::file_status::replace, fortio::file_position::asis,
                    fortio::file_action::write)
           .ok())
    return fail("The file " + part + " cannot be written");
  // A request carries the value 0 here, so the condition asks whether a unit is set, not whether
  // it is nonzero. The search starts above the listing's unit, which keeps the two apart.
  if (job.restraints_unit) job.restraints_unit = fortio::find_free_unit(unit + 1, 499);
  write_header(unit, file, cell, spg, atoms, job);

  std::vector<std::string> failures;
  // Messages are collected during the run and printed after the unit is closed, together with a
  // failure of the close itself.
  const bool ok = cc::run_bond_valence(job, cell, spg, atoms, unit,
                                       [&failures](cc::bond_valence_step, std::string_view message) {
                                         failures.emplace_back(message);
                                       });
  // The close comes before the result is judged because buffered output may fail only at this
  // point; a listing that did not close properly must not replace the target.
  const bool closed = fortio::close(unit).ok();
  if (!ok || !closed) {
    std::filesystem::remove(part, ec);
    if (!closed) failures.push_back("The file " + part + " cannot be written");
    for (const std::string& m : failures) fail(m);
    return 1;
  }
  // Both names lie in the same folder, so the rename replaces an older target in one step and a
  // reader sees either the old report or the complete new one.
  std::filesystem::rename(part, target, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    return fail("The file " + target + " cannot be written");
  }
  return 0;
}

// A wrong call gives 1, the same status as a failed run; the two differ in the text sent to err.
int valenzo_main(const std::vector<std::string>& args, std::ostream& err) {
  if (args.size() != 1) {
    err << " => Usage: valenzo <code>   (reads <code>.tsf)\n";
    return 1;
  }
  return run(args[0], err);
}

}  // namespace valenzo
