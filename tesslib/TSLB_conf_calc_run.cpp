// configuration_calculations: one bond-valence run over a structure read
// from a file (distances, species, parameters and sums).
#include "TSLB_conf_calc.h"
#include "TSLB_geom_calc.h"
#include "fortio.h"

namespace configuration_calculations {

// Prepares the species and their pair parameters on a local copy of the atoms, then runs the
// distance search, whose coordination table calc_bvs reads for the sums. Species come first
// because their failure ends the run before any distance is computed; later failures only turn the
// result false.
bool run_bond_valence(const bond_valence_job& job, const crystal_types::crystal_cell_type& cell,
                      const crystallographic_symmetry::spacegroup_type& spg,
                      const atom_module::atom_list_type& atoms, std::optional<int> unit,
                      const std::function<void(bond_valence_step, std::string_view)>& report) {
  atoms_conf_list_type conf;
  bool ok = true;
  if (job.sums) {
    allocate_atoms_conf_list(atoms.natoms, conf);
    // species_on_list writes normalised occupancies and species indices into these copies, so the
    // caller's atoms stay unchanged. The order must stay that of the coordination table.
    for (int i = 1; i <= atoms.natoms; ++i) conf.Atom(i) = atoms.atom(i);
    init_err_conf();
    species_on_list(conf, spg.multiplicity, job.tolerance);
    // With no atoms species_on_list returns without an error, and it is set_table_d0_b that fails
    // on the zero species count.
    if (!err_conf) set_table_d0_b(conf);
    if (err_conf) {
      report(bond_valence_step::species, fortio::trim(err_conf_mess));
      deallocate_atoms_conf_list(conf);
      return false;
    }
  }

  // Turning listing off affects the distance search only; calc_bvs still receives unit.
  const std::optional<int> listing = job.listing ? unit : std::nullopt;
  geom_calculations::calc_dist_angle_sigma(job.dmax, job.dangl, cell, spg, atoms, listing, job.restraints_unit);
  if (geom_calculations::err_geom) {
    report(bond_valence_step::distances, fortio::trim(geom_calculations::err_geom_mess));
    ok = false;
  }

  if (job.sums) {
    const std::optional<std::string_view> code =
        job.code.empty() ? std::nullopt : std::optional<std::string_view>(job.code);
    if (job.parameters.empty())
      calc_bvs(conf, unit, std::nullopt, std::nullopt, code);
    else
      calc_bvs(conf, unit, static_cast<int>(job.parameters.size()), std::span<const std::string>(job.parameters),
               code);
    if (err_conf) {
      report(bond_valence_step::sums, fortio::trim(err_conf_mess));
      ok = false;
    }
    deallocate_atoms_conf_list(conf);
  }
  return ok;
}

}  // namespace configuration_calculations
