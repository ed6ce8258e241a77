// Test helper: complete space-group records from a Hermann-Mauguin symbol or
// from an entry of the settings table, built by set_spacegroup.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "TSLB_sym_table.h"
#include "TSLB_symmetry.h"

namespace test_groups {

namespace cs = crystallographic_symmetry;

// The group of a Hermann-Mauguin symbol; *ok false when it cannot be built.
inline cs::spacegroup_type from_symbol(std::string_view hm, bool* ok = nullptr) {
  cs::spacegroup_type g;
  cs::set_spacegroup(hm, g);
  if (ok) *ok = !cs::err_symm;
  return g;
}

// The group of a Hermann-Mauguin symbol; a test failure when it cannot be
// built.
inline cs::spacegroup_type group(std::string_view hm) {
  bool ok = false;
  cs::spacegroup_type g = from_symbol(hm, &ok);
  EXPECT_TRUE(ok) << hm;
  return g;
}

// The group of entry i (1..612) of the settings table, from its Hall symbol.
inline cs::spacegroup_type from_table(int entry, bool* ok = nullptr) {
  symmetry_tables::set_spgr_info();
  cs::spacegroup_type g;
  cs::set_spacegroup(symmetry_tables::Spgr_Info(entry).sg_hall, g, std::nullopt, std::nullopt, "HAL");
  if (ok) *ok = !cs::err_symm;
  return g;
}

}  // namespace test_groups
