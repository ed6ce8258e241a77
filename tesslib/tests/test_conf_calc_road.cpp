// Bond-valence sums the whole way, as a refinement run ends: a keyword
// structure file read back phase by phase through the structure-file entry, the configuration built from its
// atoms, the coordination table from calc_dist_angle_sigma, calc_bvs to a
// listing and the summary file. The sums are checked against pymatgen on the
// same oxides (tools/make_conf_calc_pymatgen_bvs.py writes both the fixture
// and the structure file).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_conf_calc.h"
#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_geom_calc.h"
#include "TSLB_string_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "test_conf_calc_fixture.h"

namespace cc = configuration_calculations;
namespace gc = geom_calculations;

namespace {

using conf_calc_test::file_lines;
using conf_calc_test::pmg_site;
using conf_calc_test::pmg_structure;

// The keyword structure file of the oxides, one phase each.
const std::string tsf_file = std::string(TESS_DATA_DIR) + "/conf_calc/oxides_bvs.tsf";

// What one run leaves: the listing and the summary file.
struct run_result {
  std::vector<std::string> listing, summary;
  float cost_a = 0.0f, cost_c = 0.0f, coulomb_a = 0.0f, repulsion = 0.0f;
};

constexpr int listing_unit = 31;

// A phase read back from the structure file and its configuration, with its
// species and parameter tables.
struct phase_data {
  crystal_types::crystal_cell_type cell;
  crystallographic_symmetry::spacegroup_type group;
  atom_module::atom_list_type atoms;
  cc::atoms_conf_list_type conf;
};

void read_and_prepare(int phase, phase_data& p) {
  const std::string mode = "TSF";
  io_formats::readn_set_xtal_structure_split(tsf_file, p.cell, p.group, p.atoms, &mode, &phase);
  EXPECT_FALSE(io_formats::err_form) << fortio::trim(io_formats::err_form_mess);
  cc::init_err_conf();
  cc::allocate_atoms_conf_list(p.atoms.natoms, p.conf);
  for (int i = 1; i <= p.atoms.natoms; ++i) p.conf.Atom(i) = p.atoms.atom(i);
  cc::species_on_list(p.conf, p.group.multiplicity);
  EXPECT_FALSE(cc::err_conf) << fortio::trim(cc::err_conf_mess);
  cc::set_table_d0_b(p.conf);
  EXPECT_FALSE(cc::err_conf) << fortio::trim(cc::err_conf_mess);
}

// One phase of the file the whole way: the phase read through the
// structure-file entry in the keyword mode, the configuration prepared, the
// distances with their uncertainties up to 3 A (pymatgen's cutoff), calc_bvs
// to the listing unit (captured) and the summary file <code>_sum.bvs, and the
// cost functions over the same table.
run_result run_phase(int phase, const std::string& code,
                     const std::vector<std::string>& parameter_lines) {
  phase_data p;
  read_and_prepare(phase, p);
  const cc::atoms_conf_list_type& conf = p.conf;
  gc::calc_dist_angle_sigma(3.0f, 0.0f, p.cell, p.group, p.atoms);
  EXPECT_FALSE(gc::err_geom) << fortio::trim(gc::err_geom_mess);

  run_result r;
  {
    fortio::capture_output out(listing_unit);
    if (parameter_lines.empty()) {
      cc::calc_bvs(conf, listing_unit, std::nullopt, std::nullopt, code);
    } else {
      cc::calc_bvs(conf, listing_unit, static_cast<int>(parameter_lines.size()),
                   std::span<const std::string>(parameter_lines), code);
    }
    r.listing = out.lines();
  }
  EXPECT_FALSE(cc::err_conf) << fortio::trim(cc::err_conf_mess);
  r.summary = file_lines(code + "_sum.bvs");
  cc::cost_bvs(conf, r.cost_a);
  cc::cost_bvs(conf, r.cost_c, true);
  cc::cost_bvs_coulombrep(conf, r.coulomb_a, r.repulsion);
  cc::deallocate_atoms_conf_list(p.conf);
  return r;
}

// The summary lines of the sites, and the four index values, against the
// expected sums of every site (same order as the file's atoms).
void check_summary(const run_result& r, const pmg_structure& st, const std::vector<double>& sums) {
  const std::size_t n = st.sites.size();
  ASSERT_EQ(r.summary.size(), 3 + n + 4);
  double g = 0.0, ga = 0.0, tot = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    const pmg_site& s = st.sites[k];
    const std::string& line = r.summary[3 + k];
    SCOPED_TRACE(line);
    EXPECT_EQ(line.substr(4, 4), fortio::fixlen(s.label, 4));
    // Every occupancy 1: the effective coordination is the number of bonds.
    EXPECT_EQ(std::stof(line.substr(12, 6)), static_cast<float>(s.nbonds));
    EXPECT_NEAR(std::stof(line.substr(46, 12)), static_cast<float>(s.charge), 1e-6);
    EXPECT_NEAR(std::stof(line.substr(58, 12)), std::fabs(sums[k]), 0.0006);
    const double r1 = std::fabs(sums[k]) - std::abs(s.charge);
    g += r1 * r1;
    ga += std::fabs(r1) * s.mult;
    tot += s.mult;
  }
  const std::string& x1 = r.summary[3 + n];
  const std::string& x2 = r.summary[4 + n];
  EXPECT_NEAR(std::stod(x1.substr(80, 7)), 100.0 * std::sqrt(g / static_cast<double>(n)), 0.006);
  EXPECT_NEAR(std::stod(x2.substr(80, 7)), 100.0 * ga / tot, 0.006);
  // Every occupancy 1 and every atom bonded: the cost functions give the
  // normalised indices of the report.
  EXPECT_NEAR(r.cost_a, std::stof(x2.substr(80, 7)), 0.006);
  EXPECT_NEAR(r.cost_c, std::stof(r.summary[6 + n].substr(80, 7)), 0.006);
  EXPECT_FLOAT_EQ(r.coulomb_a, r.cost_a);
  // The listing ends with the same four lines.
  ASSERT_GE(r.listing.size(), 4u);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(r.listing[r.listing.size() - 4 + k], r.summary[3 + n + k]);
}

TEST(bond_valence_road, oxides_with_pymatgen_parameters_agree_with_pymatgen) {
  const auto fixture = conf_calc_test::load_pymatgen_bvs();
  ASSERT_EQ(fixture.size(), 7u);
  for (std::size_t p = 0; p < fixture.size(); ++p) {
    const pmg_structure& st = fixture[p];
    SCOPED_TRACE(st.name);
    // pymatgen's d0 and B for every cation against oxygen, as parameter lines.
    std::vector<std::string> lines;
    std::vector<double> sums;
    for (const pmg_site& s : st.sites) {
      sums.push_back(s.bvsum);
      if (s.charge > 0)
        lines.push_back(s.element + "+" + std::to_string(s.charge) + " O-2 " +
                        std::to_string(s.bonds.at(0).r0) + " " + std::to_string(s.bonds.at(0).b));
    }
    const run_result r = run_phase(static_cast<int>(p + 1), "pmg" + st.name, lines);
    ASSERT_GE(r.listing.size(), 8u);
    EXPECT_EQ(r.listing[6], "   (read from external conditions)");
    check_summary(r, st, sums);
  }
}

// No parameter lines: every pair comes from the library's table, and the
// listing names its parameters and source.
TEST(bond_valence_road, oxides_with_the_table_agree_with_pymatgen_neighbours) {
  const auto fixture = conf_calc_test::load_pymatgen_bvs();
  ASSERT_EQ(fixture.size(), 7u);
  for (std::size_t p = 0; p < fixture.size(); ++p) {
    const pmg_structure& st = fixture[p];
    SCOPED_TRACE(st.name);
    std::vector<double> sums;
    for (const pmg_site& s : st.sites) {
      ASSERT_TRUE(s.in_table) << s.label;
      sums.push_back(s.table_sum);
    }
    const run_result r = run_phase(static_cast<int>(p + 1), st.name, {});
    ASSERT_GE(r.listing.size(), 10u);
    EXPECT_EQ(r.listing[6], "   (data read from internal table)");
    for (const pmg_site& s : st.sites) {
      if (s.charge <= 0) continue;
      const std::string species = s.element + "+" + std::to_string(s.charge);
      const std::string head = ": " + fortio::fixlen(string_utilities::u_case(species), 4) +
                               " with type";
      const std::string pair = fortio::write_str("(' O-2  d0=',f5.3,'    B0=',f5.3)",
                                                 static_cast<float>(s.table_d0),
                                                 static_cast<float>(s.table_b));
      const std::string ref = fortio::trim(cc::bvs_references.at(s.table_ref));
      int found = 0;
      for (const auto& l : r.listing) {
        if (l.find(head) == std::string::npos) continue;
        ++found;
        EXPECT_TRUE(l.ends_with(pair + "   => Reference: " + ref)) << l;
      }
      EXPECT_EQ(found, 1) << species;
    }
    EXPECT_EQ(r.summary[1],
              "  Title: Summary of Bond-Valence calculations for file: " + st.name + ".tsf");
    check_summary(r, st, sums);
  }
}

// The uncertainty of a distance goes from the cell through the coordination
// table into the listing: in periclase every Mg-O distance is a/2, so its
// uncertainty is that of a over 2 (a = 4.2112(4)).
TEST(bond_valence_road, distance_uncertainties_reach_the_listing) {
  const auto fixture = conf_calc_test::load_pymatgen_bvs();
  const pmg_structure& st = fixture[0];
  ASSERT_EQ(st.name, "MgO");
  const std::vector<std::string> lines = {"MG+2 O-2 " +
                                          std::to_string(st.sites[0].bonds.at(0).r0) + " 0.31"};
  const run_result r = run_phase(1, "sigma", lines);
  int bonds = 0;
  for (const auto& l : r.listing)
    if (l.rfind(" (Mg1 )-(O5  ) :", 0) == 0) {
      ++bonds;
      EXPECT_EQ(l.substr(0, 30), " (Mg1 )-(O5  ) :  2.1056(   2)") << l;
    }
  EXPECT_EQ(bonds, 6);
  // The same table gives the repulsion: each ion has 12 of its kind at
  // a / sqrt(2), within the 3 A of the search.
  const float a = 4.2112f;
  EXPECT_NEAR(r.repulsion, 12.0f * 4.0f / (a / std::sqrt(2.0f)) * 2.0f, 1e-3f);
}

// A coordination table of other atoms than the configuration's is refused.
TEST(bond_valence_road, a_table_for_fewer_atoms_is_refused) {
  phase_data p;
  read_and_prepare(3, p);  // SrTiO3, three atoms
  ASSERT_FALSE(cc::err_conf);
  const cc::atoms_conf_list_type& conf = p.conf;

  atom_module::atom_list_type two = p.atoms;
  two.natoms = 2;
  gc::calc_dist_angle_sigma(3.0f, 0.0f, p.cell, p.group, two);
  ASSERT_FALSE(gc::err_geom);
  std::remove("short_sum.bvs");
  cc::calc_bvs(conf, std::nullopt, std::nullopt, std::nullopt, "short");
  EXPECT_TRUE(cc::err_conf);
  EXPECT_EQ(fortio::trim(cc::err_conf_mess),
            "The coordination table does not cover the atoms of the configuration "
            "(calc_dist_angle_sigma of the same atoms first)");
  EXPECT_FALSE(fortio::file_exists("short_sum.bvs"));
  float gii = -1.0f, rep = -1.0f;
  cc::cost_bvs(conf, gii);
  EXPECT_EQ(gii, 0.0f);
  cc::cost_bvs_coulombrep(conf, gii, rep);
  EXPECT_EQ(gii, 0.0f);
  EXPECT_EQ(rep, 0.0f);
}

}  // namespace
