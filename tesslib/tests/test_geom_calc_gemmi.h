// A random structure of the distance tests as gemmi's small structure (its
// cell, the images of the group, from its Hall symbol, and the sites), for
// the comparisons with gemmi's NeighborSearch (Debian gemmi-dev). Defines
// TESS_HAVE_GEMMI when the headers are there.
#pragma once

#if __has_include(<gemmi/neighbor.hpp>)
#include <gemmi/neighbor.hpp>
#include <gemmi/small.hpp>
#include <gemmi/symmetry.hpp>
#include <gemmi/unitcell.hpp>
#define TESS_HAVE_GEMMI 1

#include "fortio.h"
#include "test_geom_calc_random.h"

namespace geom_test {

// gemmi's setting of a group, from its Hall symbol.
inline const gemmi::SpaceGroup* gemmi_group(const crystallographic_symmetry::spacegroup_type& g) {
  return gemmi::find_spacegroup_by_ops(gemmi::symops_from_hall(fortio::trim(g.hall_symbol).c_str()));
}

inline gemmi::SmallStructure gemmi_structure(const random_structure& s) {
  gemmi::SmallStructure st;
  const auto& c = s.cell;
  st.cell.set(c.cell[0], c.cell[1], c.cell[2], c.ang[0], c.ang[1], c.ang[2]);
  const gemmi::SpaceGroup* sg = gemmi_group(s.group);
  st.spacegroup_hm = sg->hm;
  st.cell.set_cell_images_from_spacegroup(sg);
  for (int i = 1; i <= s.atoms.natoms; ++i) {
    gemmi::SmallStructure::Site site;
    const auto& x = s.atoms.atom(i).x;
    site.fract = gemmi::Fractional(x[0], x[1], x[2]);
    site.element = gemmi::El::O;
    st.sites.push_back(site);
  }
  return st;
}

}  // namespace geom_test
#endif
