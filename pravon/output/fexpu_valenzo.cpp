// The structure file and bond-valence run of a phase.
#include "fexpu_valenzo.h"

#include <cmath>

#include "TSLB_atom_mod.h"
#include "TSLB_conf_calc.h"
#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_geom_calc.h"
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "pravon_to_cif_detail.h"

namespace pp = pravon_params;

namespace fexpu {
// Writes one refined phase as a keyword structure file, reads it back through the library and has
// the distances and bond-valence sums computed from what was read. valenzo drives the sequence:
// write_tsf must have closed its file before the reading starts, and the results file is opened
// after the reading has succeeded. Values come from the shared refinement state, their
// uncertainties from the table of refined parameters. The name built here is the common stem of
// the files, so writer and reader must both take it from this function.
std::string phase_base_name(int phase) {
  return fortio::trim(pravon_inout::job_code) + "_" + std::to_string(phase);
}
}  // namespace fexpu

namespace {

constexpr int listing = 7;

// A parameter that is not refined has number 0 and gets the uncertainty 0; a number beyond the
// table is treated alike. The number is used directly as the index.
float sigma_of(int number) {
  if (number <= 0 || static_cast<std::size_t>(number) >= pp::SVALX.size()) return 0.0f;
  return pp::SVALX[static_cast<std::size_t>(number)];
}

// The value together with its uncertainty as one string. Leading blanks are removed so that the
// caller decides the column.
std::string vs(float value, float sigma) {
  std::string t;
  string_utilities::setnum_std(value, sigma, t);
  return fortio::trim(fortio::adjustl(t));
}

// The species written for an atom: with bond-valence sums the ion named by
// its Spc in the cation and anion lists; an Spc outside them keeps the
// atom's own species (and says so).
std::string atom_species(const pp::phase_state& ph, const pp::atom_state& at) {
  if (fortio::trim(ph.BVS_flag) != "BVS") return fortio::fixlen(at.Typ, 4);
  const int s = at.Spc;
  // The counts are limited to the size of the name tables before they serve as bounds.
  const int nc = std::clamp(ph.N_cations, 0, pp::MAX_BVS_IONS);
  const int na = std::clamp(ph.N_anions, 0, pp::MAX_BVS_IONS);
  if (s >= 1 && s <= nc) return fortio::fixlen(ph.cation_names(s), 4);
  // Anions are numbered on from the cations: with two cations and one anion, species 3 is anion 1,
  // and 4 brings the warning below.
  if (s > nc && s - nc <= na) return fortio::fixlen(ph.anion_names(s - nc), 4);
  pravon_inout::mess_cons(" => Warning: the species number of atom " + fortio::trim(at.label) +
                          " lies outside the ion lists: its own species " + fortio::trim(at.Typ) + " is used");
  return fortio::fixlen(at.Typ, 4);
}

// The file holds title, cell, space group, atoms and instructions, in that order. An existing file
// of the same name is replaced.
void write_tsf(int n, const std::string& file) {
  const auto& rs = pp::refinement_state;
  const auto& ph = rs.phase(n);
  const auto& pps = rs.phase_pattern(n)[1];
  int u = -1;
  string_utilities::get_logunit(u);
  fortio::open(u, file, fortio::file_status::replace, fortio::file_position::asis, fortio::file_action::write);
  auto w = [u](std::string_view s) { fortio::write_record(u, fortio::trim(s)); };
  w("!");
  w("Title  TSF-file generated from Pravon for phase: " + fortio::trim(ph.phase_name));
  w("!");
  std::string cell = "Cell  ";
  for (int i = 0; i < 6; ++i) {
    // The uncertainty is that of the refined parameter itself.
    const auto& cv = pps.prof_param(pp::prof_slot::Cell + i);
    cell += " " + vs(pps.cell_param(i + 1), sigma_of(cv.number));
  }
  w(cell);
  w("!");
  // The symbol of the interpreted space group comes first; the symbol as entered is used when that
  // one is empty.
  w("SpGR  " + fortio::trim(ph.phase_spacegroup.hm_symbol.empty() ? std::string_view(ph.spgr_symbol) : std::string_view(ph.phase_spacegroup.hm_symbol)));
  w("!");
  if (ph.Nat > 0) {
    w("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    const int off = pp::atom_offset(n);
    for (int i = 1; i <= ph.Nat; ++i) {
      const auto& at = rs.atom(off + i);
      std::string rec = "Atom " + fortio::fixlen(at.label, 4) + " " + atom_species(ph, at);
      for (int c = 1; c <= 5; ++c) {
        const auto& cv = at.atom_param(c);
        // The five values are placed at positions 16, 28, 40, 52 and 64, clear of the 14
        // characters of keyword, label and species.
        pravon_to_cif::detail::place(rec, static_cast<std::size_t>(16 + 12 * (c - 1)), vs(cv.value, sigma_of(cv.number)));
      }
      w(rec);
    }
    w("!");
  }
  w("!   VALENZO instructions ");
  // Jdi = 4 asks for the sums alone, so the instructions for distances and restraints are left
  // out. valenzo makes the same choice for the job, and the two must agree.
  if (ph.Jdi != 4) {
    w("DISTANCE ");
    w("RESTRAINTS ");
  }
  w("DMAX " + fortio::edit("F8.4", ph.Max_dst) + fortio::edit("F8.4", ph.Max_ang));
  w("TOL  " + fortio::edit("F8.4", ph.Tolerance));
  // The file is read back by name right after this function returns, so its contents have to be on
  // disk by then.
  fortio::flush(u);
  fortio::close(u);
}

void banner(int u) {
  auto w = [u](std::string_view s) { fortio::write_record(u, s); };
  w("");
  w("");
  const std::string eq = "                      ==============================";
  w(eq);
  w("                      ====== PROGRAM VALENZO ======");
  w(eq);
  const std::string st = "    ***********************************************************************";
  w(st);
  w("    * Distances, angles and Bond-Valence Sums from  *.tsf or *.cif files  *");
  w(st);
  w("");
  w("                     (Pravon end-of-run version, on the TSLB library)");
  w("");
}

// The run's unit 2: the .rpa file when it is open, else the listing.
int unit_two() {
  if (pp::refinement_state.Rpa > 0 && fortio::is_open(2)) return 2;
  return listing;
}

}  // namespace

void valenzo(int n) {
  const auto& rs = pp::refinement_state;
  // A phase number out of range ends the routine silently, before a file is touched.
  if (n < 1 || n > pp::NPHT) return;
  const auto& ph = rs.phase(n);
  const std::string base = fexpu::phase_base_name(n);
  write_tsf(n, base + ".tsf");

  crystal_types::crystal_cell_type cell;
  crystallographic_symmetry::spacegroup_type spg;
  atom_module::atom_list_type atoms;
  io_formats::file_list_type lines;
  const std::string mode = "TSF";
  // Besides the structure, the text lines are kept in lines, for the echo into the results file.
  io_formats::readn_set_xtal_structure_split(base + ".tsf", cell, spg, atoms, &mode, nullptr, nullptr, &lines);
  if (io_formats::err_form) {
    const std::string msg = fortio::trim(io_formats::err_form_mess);
    pravon_inout::mess_cons(msg);
    // The results file does not exist for this run yet, so the error goes to the console and, if
    // open, to the listing.
    if (fortio::is_open(listing)) {
      fortio::write_record(listing, "");
      fortio::write_record(listing, " => " + msg);
      fortio::write_record(listing, " => PROGRAM VALENZO finished in error!");
      fortio::write_record(listing, "");
    }
    return;
  }

  int dis = -1;
  string_utilities::get_logunit(dis);
  fortio::open(dis, base + ".dis", fortio::file_status::replace, fortio::file_position::asis,
               fortio::file_action::write);
  auto w = [dis](std::string_view s) { fortio::write_record(dis, s); };
  banner(dis);
  w("");
  w(" => Content of the Pravon generated TSF file: ");
  w("");
  // Both the line count and the size of the container bound the loop, so a count that is too high
  // does no harm.
  for (int i = 1; i <= lines.nlines && i <= static_cast<int>(lines.lines.size()); ++i)
    w("         " + fortio::trim(lines.line(i)));
  crystal_types::write_crystal_cell(cell, dis);
  crystallographic_symmetry::write_spacegroup(spg, dis, true);
  atom_module::write_atom_list(atoms, 0, dis);

  namespace cc = configuration_calculations;
  // The limits are taken straight from the phase; the structure itself is the one that was read
  // back.
  cc::bond_valence_job job;
  job.dmax = ph.Max_dst;
  job.dangl = ph.Max_ang;
  job.tolerance = ph.Tolerance;
  job.sums = fortio::trim(ph.BVS_flag) == "BVS";
  job.listing = ph.Jdi != 4;
  // The search starts one above the unit of the results file and ends at 499. For sums alone no
  // unit is sought and the field keeps its default.
  if (job.listing) job.restraints_unit = fortio::find_free_unit(dis + 1, 499);
  job.code = base;
  // The job reports its progress through this callback, which decides where each message goes: a
  // species error ends the results file with an error note, the distance summary goes to unit 2 or
  // the listing as well, and the sums stay in the results file.
  cc::run_bond_valence(job, cell, spg, atoms, dis, [&](cc::bond_valence_step step, std::string_view message) {
    switch (step) {
      case cc::bond_valence_step::species:
        w(message);
        w("");
        w(" => PROGRAM VALENZO finished in error!");
        break;
      case cc::bond_valence_step::distances:
        w("");
        w(fortio::fixlen(message, 150));
        // unit_two falls back on the listing without testing it, so the unit is checked again
        // here.
        if (fortio::is_open(unit_two())) fortio::write_record(unit_two(), fortio::fixlen(message, 150));
        break;
      case cc::bond_valence_step::sums:
        w("");
        w(fortio::fixlen(message, 150));
        break;
    }
  });
  fortio::close(dis);
}
