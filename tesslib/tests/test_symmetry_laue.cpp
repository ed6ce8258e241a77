// Laue class and point group: the 530 standard settings against cctbx and
// spglib, the settings table's own numbers, and the symbol lists.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TSLB_sym_table.h"
#include "TSLB_symmetry.h"

namespace cs = crystallographic_symmetry;
using cs::imat3;
using cs::rvec3;

namespace {

// Operators on hexagonal axes: some rotation other than the first mixes x
// and y with a column whose entries sum to more than 1 in absolute value.
bool on_hexagonal_axes(int n, const std::vector<imat3>& rot) {
  for (int k = 1; k < n; ++k)
    for (int j = 0; j < 2; ++j)
      if (std::abs(rot[k][0][j]) + std::abs(rot[k][1][j]) + std::abs(rot[k][2][j]) > 1) return true;
  return false;
}

cs::spacegroup_type record_of(int n, int centre, const std::vector<imat3>& rot,
                              const std::vector<rvec3>& tr) {
  cs::spacegroup_type g;
  g.num_reduced_ops = n;
  g.centre_kind = centre;
  g.hexagonal = on_hexagonal_axes(n, rot);
  for (int i = 0; i < n; ++i) g.operators[i] = {rot[i], tr[i]};
  return g;
}

cs::spacegroup_type from_hall(std::string_view hall) {
  int sys = 0, centre = 0, lat = 0, n = 0, ngen = 0;
  std::vector<imat3> rot(48);
  std::vector<rvec3> tr(48);
  std::string sym;
  rvec3 at{};
  cs::get_so_from_hall(sys, centre, lat, n, rot, tr, sym, at, ngen, hall);
  EXPECT_FALSE(cs::err_symm) << hall << cs::err_symm_mess;
  return record_of(n, centre, rot, tr);
}

cs::spacegroup_type from_hms(std::string_view symbol) {
  int sys = 0, centre = 0, lat = 0, n = 0;
  std::vector<imat3> rot(24);
  std::vector<rvec3> tr(24);
  std::string sym;
  cs::get_so_from_hms(sys, centre, lat, n, rot, tr, sym, symbol);
  EXPECT_FALSE(cs::err_symm) << symbol << cs::err_symm_mess;
  return record_of(n, centre, rot, tr);
}

std::string pad5(std::string s) {
  s.resize(5, ' ');
  return s;
}

struct laue_pg {
  std::string laue, pg;
};

laue_pg classes(const cs::spacegroup_type& g) {
  laue_pg r{std::string(5, '#'), std::string(5, '#')};
  cs::get_laue_pg(g, r.laue, r.pg);
  return r;
}

std::string trim(const std::string& s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

}  // namespace

TEST(LaueClass, StandardSettingsAgreeWithCctbxAndSpglib) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/symmetry/laue_classes.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream ss(line);
    std::string hall, setting, pg, laue;
    std::getline(ss, hall, '|');
    std::getline(ss, setting, '|');
    std::getline(ss, pg, '|');
    std::getline(ss, laue, '|');
    SCOPED_TRACE(hall + " = " + setting);
    const laue_pg r = classes(from_hall(hall));
    EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess;
    EXPECT_EQ(r.pg, pad5(pg));
    EXPECT_EQ(r.laue, pad5(laue));
    // Every class written is an entry of the list ("-3m", once written
    // for the 3m1 orientation and for rhombohedral axes, is none).
    EXPECT_GT(cs::get_laue_num(r.laue), 0) << r.laue;
    ++count;
  }
  EXPECT_EQ(count, 530);
}

TEST(LaueClass, TableEntriesGetTheNumbersTheTableStores) {
  // Built from the entry's Hall symbol, and for the unsuffixed symbols also
  // from the Hermann-Mauguin symbol. C -4 B 2 and F -4 D 2 are C and F cells
  // of P -4 b 2 and I -4 2 d, turned by 45 degrees: the table stores the
  // point group of the P and I cells (-4m2, -42m), the operators show the
  // other orientation.
  symmetry_tables::set_spgr_info();
  const auto& table = symmetry_tables::Spgr_Info;
  for (int k = 1; k <= table.size(); ++k) {
    const auto& e = table(k);
    const std::string hm = trim(e.sg_hm);
    SCOPED_TRACE(hm);
    const bool turned = hm == "C -4 B 2" || hm == "F -4 D 2";
    std::vector<laue_pg> got{classes(from_hall(e.sg_hall))};
    if (hm.find(':') == std::string::npos) got.push_back(classes(from_hms(hm)));
    for (const laue_pg& r : got) {
      EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess;
      EXPECT_EQ(cs::get_laue_num(r.laue), e.laue_index) << r.laue;
      if (!turned) {
        EXPECT_EQ(cs::get_pointgroup_num(r.pg), e.pg_index) << r.pg;
      }
    }
  }
}

TEST(LaueClass, RhombohedralAndHexagonalAxes) {
  // R 3 2 on rhombohedral axes and its hexagonal twin.
  laue_pg r = classes(from_hall("P 3* 2"));
  EXPECT_EQ(r.laue, "-3m R");
  EXPECT_EQ(r.pg, "32   ");
  EXPECT_EQ(cs::get_laue_num(r.laue), 7);
  r = classes(from_hall("-P 3*"));
  EXPECT_EQ(r.laue, "-3 R ");
  EXPECT_EQ(cs::get_laue_num(r.laue), 6);
  r = classes(from_hms("R 3 2"));
  EXPECT_EQ(r.laue, "-3m1 ");
  EXPECT_EQ(cs::get_laue_num(r.laue), 9);
  r = classes(from_hms("P 3 1 2"));
  EXPECT_EQ(r.laue, "-31m ");
  EXPECT_EQ(r.pg, "312  ");
}

TEST(LaueClass, OrientationDoesNotDependOnTheOrderOfTheList) {
  // P 3 1 2 with the twofold (-x+y,y,-z) first, P -6 2 m with
  // (x-y,-y,-z) first, P -4 m 2 with (x,-y,z) first.
  struct row {
    std::vector<const char*> ops;
    int centre;
    const char* pg;
    const char* laue;
  };
  const row rows[] = {
      {{"x,y,z", "-x+y,y,-z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "x,x-y,-z"}, 1, "312  ", "-31m "},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "x-y,-y,-z", "-x,-x+y,-z", "y,x,-z"}, 1, "32   ", "-3m1 "},
      {{"x,y,z", "x,y,-z", "x-y,-y,-z", "-y,x-y,z", "-x+y,-x,z", "-y,x-y,-z", "-x+y,-x,-z",
        "-x,-x+y,-z", "y,x,-z", "x-y,-y,z", "-x,-x+y,z", "y,x,z"},
       1, "-62m ", "6/mmm"},
      {{"x,y,z", "x,-y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z", "-x,y,z", "-y,-x,-z", "y,x,-z"},
       1, "-4m2 ", "4/mmm"},
      // A centric -3m1 group whose reduced set holds the twofolds, not the
      // mirrors (the reduced set is any set of coset representatives).
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"}, 2, "-3m  ", "-3m1 "},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, 2, "-31m ", "-31m "},
  };
  for (const row& r : rows) {
    std::vector<imat3> rot(r.ops.size());
    std::vector<rvec3> tr(r.ops.size());
    for (std::size_t i = 0; i < r.ops.size(); ++i) cs::read_xsym(r.ops[i], 1, rot[i], &tr[i]);
    const laue_pg got = classes(record_of(static_cast<int>(r.ops.size()), r.centre, rot, tr));
    SCOPED_TRACE(r.pg);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(got.pg, r.pg);
    EXPECT_EQ(got.laue, r.laue);
  }
}

TEST(LaueClass, IncompleteListsAndFailures) {
  // A cubic list of 16 operators: blank, no error.
  cs::spacegroup_type g = from_hall("P 2 2 3");
  g.num_reduced_ops = 12;
  for (int i = 12; i < 16; ++i) g.operators[i] = g.operators[i - 12];
  g.num_reduced_ops = 16;
  laue_pg r = classes(g);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(r.laue, "     ");
  EXPECT_EQ(r.pg, "     ");

  cs::spacegroup_type none;
  r = classes(none);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(trim(cs::err_symm_mess), " No symmetry operators are given");
  EXPECT_EQ(r.laue, "     ");

  g = from_hall("P 2");
  g.operators[1].rot = imat3{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  r = classes(g);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(trim(cs::err_symm_mess), " Rotation Not Determined");
  EXPECT_EQ(r.pg, "     ");

  g.num_reduced_ops = 193;  // more than the record holds
  classes(g);
  EXPECT_TRUE(cs::err_symm);
  g.num_reduced_ops = -3;
  classes(g);
  EXPECT_EQ(trim(cs::err_symm_mess), " No symmetry operators are given");

  // Outputs of any length; an empty one takes the symbol's length.
  std::string laue, pg(8, '#');
  cs::get_laue_pg(from_hall("-P 4 2"), laue, pg);
  EXPECT_EQ(laue, "4/mmm");
  EXPECT_EQ(pg, "4/mmm   ");
}

TEST(LaueClass, SymbolsAndNumbers) {
  EXPECT_EQ(cs::get_laue_num("m3"), 13);
  EXPECT_EQ(cs::get_laue_num("m3m"), 14);
  EXPECT_EQ(cs::get_laue_num("  4/mmm"), 5);
  EXPECT_EQ(cs::get_laue_num("-3m"), 0);
  EXPECT_EQ(cs::get_laue_num("-3M1"), 0);
  EXPECT_EQ(cs::get_laue_num("-3m R"), 7);
  EXPECT_EQ(cs::get_laue_num("-3m1 and more"), 9);  // five characters are compared
  EXPECT_EQ(cs::get_laue_num(""), 0);
  for (int k = 1; k <= 16; ++k) {
    std::string s;
    cs::get_laue_str(k, s);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(s.size(), 5u);
    EXPECT_EQ(cs::get_laue_num(s), k == 15 ? 13 : (k == 16 ? 14 : k));
  }
  for (int k = 1; k <= 39; ++k) {
    std::string s;
    cs::get_pointgroup_str(k, s);
    EXPECT_EQ(cs::get_pointgroup_num(s), k);
  }
  EXPECT_EQ(cs::get_pointgroup_num("-6m2"), 33);
  EXPECT_EQ(cs::get_pointgroup_num("6/MMM"), 0);

  std::string keep = "kept";
  for (int bad : {0, 17}) {
    cs::get_laue_str(bad, keep);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(trim(cs::err_symm_mess), " Laue Number Incorrect");
    EXPECT_EQ(keep, "kept");
  }
  cs::get_pointgroup_str(40, keep);
  EXPECT_EQ(trim(cs::err_symm_mess), " Point Group Number Incorrect");
  EXPECT_EQ(keep, "kept");
  cs::get_pointgroup_str(0, keep);
  EXPECT_TRUE(cs::err_symm);
}
