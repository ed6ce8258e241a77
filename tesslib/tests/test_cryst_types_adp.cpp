// crystal_types: displacement conversions on known values, the matrix
// conventions of change_setting_cell and the crystal family of a cell.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TSLB_cryst_types.h"
#include "fortio.h"

namespace ct = crystal_types;

namespace {

ct::crystal_cell_type make_cell(const ct::rvec3& l, const ct::rvec3& a) {
  ct::crystal_cell_type c;
  ct::set_crystal_cell(l, a, c);
  return c;
}

}  // namespace

TEST(DisplacementParameters, CubicCellValues) {
  const auto c = make_cell({4, 4, 4}, {90, 90, 90});
  const ct::rvec6 b{1, 1, 1, 0, 0, 0};
  const ct::rvec6 beta = ct::convert_b_betas(b, c);
  EXPECT_EQ(beta, (ct::rvec6{0.015625f, 0.015625f, 0.015625f, 0, 0, 0}));
  EXPECT_EQ(ct::convert_betas_b(beta, c), b);
  const ct::rvec6 u{0.01f, 0.01f, 0.01f, 0, 0, 0};
  const ct::rvec6 bu = ct::convert_u_betas(u, c);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(bu[k], 0.0123370f, 5e-8);
  EXPECT_NEAR(ct::u_equiv(c, u), 0.01f, 1e-9);
  EXPECT_EQ(ct::convert_u_b({0.01f, 0, 0, 0, 0, 0})[0], 0.7895683f);
  EXPECT_EQ(ct::convert_b_u({1.0f, 0, 0, 0, 0, 0})[0], 0.012665148f);
}

TEST(DisplacementParameters, CrossTermsUseTheReciprocalLengths) {
  // Hexagonal: beta_12 = 2 pi^2 U_12 a* b*, not a GR element.
  const auto c = make_cell({3, 3, 5}, {90, 90, 120});
  const ct::rvec6 u{0.02f, 0.02f, 0.03f, 0.01f, 0, 0};
  const ct::rvec6 beta = ct::convert_u_betas(u, c);
  EXPECT_NEAR(beta[3], 19.739208 * 0.01 * c.rcell[0] * c.rcell[1], 1e-9);
  EXPECT_NEAR(beta[0], 19.739208 * 0.02 * c.GR[0][0], 1e-9);
  // U_eq of a hexagonal tensor with U12 = U11/2 is (4 U11 + ... )/3 in the
  // Cartesian trace: U11 = U22 = 0.02 and U12 = 0.01 give 0.02 in the plane.
  EXPECT_NEAR(ct::u_equiv(c, u), (0.02 + 0.02 + 0.03) / 3.0, 1e-8);
}

TEST(ChangeSetting, CubicCells) {
  const auto c = make_cell({4, 4, 4}, {90, 90, 90});
  ct::crystal_cell_type n;
  ct::change_setting_cell(c, {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, n);
  EXPECT_EQ(n.cell, (ct::rvec3{8, 4, 4}));
  for (float a : n.ang) EXPECT_NEAR(a, 90.0f, 1e-5);
  ct::change_setting_cell(c, {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, n);
  EXPECT_NEAR(n.cell[0], 5.656854f, 1e-6);
  EXPECT_NEAR(n.cell[1], 5.656854f, 1e-6);
  EXPECT_NEAR(n.ang[2], 90.0f, 1e-5);
}

TEST(ChangeSetting, OnlyItInOneCaseSelectsColumns) {
  // a monoclinic cell and a matrix whose transpose gives another cell
  const auto c = make_cell({5, 6, 7}, {90, 100, 90});
  const ct::rmat3 m{{{1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}};
  ct::crystal_cell_type rows, cols;
  ct::change_setting_cell(c, m, rows);
  ct::change_setting_cell(c, m, cols, "IT");
  ASSERT_GT(std::fabs(rows.cell[0] - cols.cell[0]), 0.1f);
  struct Case {
    const char* text;
    bool it;
  };
  for (const Case& k : {Case{"it", true}, Case{"IT", true}, Case{"ITA", true}, Case{"It", false}, Case{"iT", false},
                        Case{"i", false}, Case{"", false}, Case{"rows", false}}) {
    SCOPED_TRACE(k.text);
    ct::crystal_cell_type n;
    ct::change_setting_cell(c, m, n, k.text);
    EXPECT_EQ(n.cell, k.it ? cols.cell : rows.cell);
  }
}

TEST(CrystalFamily, ClassifiesCellsByTheirParameters) {
  struct Case {
    ct::rvec3 l, a;
    const char *family, *symbol, *system;
  };
  const std::vector<Case> cases = {
      {{5, 5, 5}, {90, 90, 90}, "Cubic", "c", "Cubic"},
      {{5, 5, 7}, {90, 90, 120}, "Hexagonal", "h", "Hexagonal"},
      {{5, 5, 5}, {80, 80, 80}, "Hexagonal", "h", "Trigonal"},
      {{5, 6, 7}, {90, 100, 90}, "Monoclinic", "m", "Monoclinic"},
      {{5, 5.00005f, 7}, {90, 90, 90}, "Tetragonal", "t", "Tetragonal"},
      {{5, 6, 7}, {90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
      {{5, 6, 7}, {80, 95, 110}, "Triclinic", "a", "Triclinic"},
      // Valid cells that a count of equal lengths and angles alone misreads:
      {{5, 6, 5}, {90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},  // a = c
      {{6, 5, 5}, {90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},  // b = c
      {{5, 5, 7}, {80, 90, 100}, "Triclinic", "a", "Triclinic"},       // a = b
      {{5, 5, 7}, {80, 95, 110}, "Triclinic", "a", "Triclinic"},
      {{5, 5, 5}, {80, 95, 110}, "Triclinic", "a", "Triclinic"},
      {{5, 6, 7}, {80, 80, 100}, "Triclinic", "a", "Triclinic"},        // alpha = beta, not 90
      {{5, 6, 7}, {80, 95, 80}, "Triclinic", "a", "Triclinic"},         // alpha = gamma, not 90
      {{5, 6, 7}, {80, 80, 80}, "Triclinic", "a", "Triclinic"},         // equal angles, unequal lengths
      {{5, 5, 7}, {100, 100, 120}, "Triclinic", "a", "Triclinic"},     // gamma 120 but alpha, beta not 90
      {{5, 6, 7}, {90, 90, 120}, "Monoclinic", "m", "Monoclinic"},      // gamma 120 with a != b
      {{5, 6, 7}, {90, 90, 105}, "Monoclinic", "m", "Monoclinic"},      // unique axis c
      {{5, 6, 7}, {105, 90, 90}, "Monoclinic", "m", "Monoclinic"},      // unique axis a
      {{5, 5, 7}, {90, 90, 100}, "Monoclinic", "m", "Monoclinic"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.l[0] << " " << c.l[1] << " " << c.l[2] << " " << c.a[0] << " " << c.a[1]
                                    << " " << c.a[2]);
    const auto cell = make_cell(c.l, c.a);
    std::string family(12, '#'), symbol(1, '#'), system(12, '#');
    ct::init_err_crys();
    ct::get_cryst_family(cell, family, symbol, system);
    EXPECT_FALSE(ct::err_crys);
    EXPECT_EQ(family, fortio::fixlen(c.family, 12));
    EXPECT_EQ(symbol, c.symbol);
    EXPECT_EQ(system, fortio::fixlen(c.system, 12));
  }
}

TEST(CrystalFamily, TextLengthsAndErrors) {
  const auto cell = make_cell({5, 5, 7}, {90, 90, 120});
  std::string family(4, ' '), symbol, system(20, '*');
  ct::get_cryst_family(cell, family, symbol, system);
  EXPECT_EQ(family, "Hexa");
  EXPECT_EQ(symbol, "h");
  EXPECT_EQ(system, fortio::fixlen("Hexagonal", 20));

  // Parameters that make no cell: blank texts and the error pair, which a
  // later success does not clear.
  ct::crystal_cell_type bad = cell;
  bad.cell[1] = 0.0f;
  ct::init_err_crys();
  ct::get_cryst_family(bad, family, symbol, system);
  EXPECT_TRUE(ct::err_crys);
  EXPECT_EQ(ct::err_crys_mess, fortio::fixlen(" Error obtaining Crystal Familiy", 150));
  EXPECT_EQ(family, "    ");
  EXPECT_EQ(symbol, " ");
  EXPECT_EQ(system, std::string(20, ' '));
  bad = cell;
  bad.ang[0] = std::nanf("");
  ct::get_cryst_family(bad, family, symbol, system);
  EXPECT_TRUE(ct::err_crys);
  ct::get_cryst_family(cell, family, symbol, system);
  EXPECT_TRUE(ct::err_crys);
  EXPECT_EQ(family, "Hexa");
}
