// atom_module: expansion of asymmetric units into the atoms of the cell,
// against cctbx (tests/data/atom_mod/expand_cctbx.txt, written by
// tools/make_atom_mod_expand.py): a score of structures of every crystal
// family, centred lattices, both origin choices, rhombohedral and hexagonal
// axes, general and special positions.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_symmetry.h"
#include "fortio.h"

namespace am = atom_module;
namespace cs = crystallographic_symmetry;

namespace {

// One atom of the asymmetric unit with its reference answer: `mult` and `positions` are what the
// expansion has to reproduce, while `label`, `x` and `occ` are its input.
struct ref_atom {
  std::string label;
  cs::rvec3 x{};
  float occ = 0.0f;
  int mult = 0;
  std::vector<cs::rvec3> positions;
};

struct ref_structure {
  std::string name, symbol;
  std::vector<ref_atom> atoms;
};

// Each line is a one-character tag, a separator and the data from column 2 on. G and A lines
// attach to the latest S, and P lines to the latest A, so the order in the file matters: `back()`
// on an empty vector is undefined.
std::vector<ref_structure> load() {
  std::vector<ref_structure> all;
  std::ifstream in(std::string(TESS_DATA_DIR) + "/atom_mod/expand_cctbx.txt");
  EXPECT_TRUE(in.good()) << "missing fixture atom_mod/expand_cctbx.txt";
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 2 || line[0] == '#') continue;
    const std::string rest = line.substr(2);
    std::istringstream is(rest);
    switch (line[0]) {
      case 'S': all.push_back({rest, "", {}}); break;
      case 'G': all.back().symbol = rest; break;
      case 'A': {
        ref_atom a;
        is >> a.label >> a.x[0] >> a.x[1] >> a.x[2] >> a.occ >> a.mult;
        all.back().atoms.push_back(a);
        break;
      }
      case 'P': {
        cs::rvec3 p{};
        is >> p[0] >> p[1] >> p[2];
        all.back().atoms.back().positions.push_back(p);
        break;
      }
      default: break;
    }
  }
  return all;
}

// Takes the distance to the nearest integer, so points on either side of a cell edge match:
// 0.99995 and 0.00005 differ by 0.9999, which is 0.0001 from 1 and within the tolerance.
bool same_modulo_one(const cs::rvec3& a, const cs::rvec3& b) {
  for (int k = 0; k < 3; ++k) {
    const float d = a[k] - b[k];
    if (std::fabs(d - std::round(d)) > 2.0e-4f) return false;
  }
  return true;
}

// Tries `a` shifted by each centring vector in turn. With (1/2, 1/2, 0) among them, (0.25, 0.25,
// 0) and (0.75, 0.75, 0) count as one class.
bool same_modulo_lattice(const cs::rvec3& a, const cs::rvec3& b, const cs::spacegroup_type& g) {
  for (int k = 0; k < g.num_lattice_points; ++k) {
    const cs::rvec3& c = g.centring_vectors[static_cast<std::size_t>(k)];
    if (same_modulo_one({a[0] + c[0], a[1] + c[1], a[2] + c[2]}, b)) return true;
  }
  return false;
}

// Gives the zero-based index of the first match or -1, hence the tests for >= 0.
int find(const std::vector<cs::rvec3>& set, const cs::rvec3& p) {
  for (std::size_t i = 0; i < set.size(); ++i)
    if (same_modulo_one(set[i], p)) return static_cast<int>(i);
  return -1;
}

class ExpandCctbx : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the fixture file is parsed a single time and
  // the tests share the result read-only.
  static void SetUpTestSuite() { structures_ = new std::vector<ref_structure>(load()); }
  static void TearDownTestSuite() {
    delete structures_;
    structures_ = nullptr;
  }
  // Valid only between suite set-up and tear-down; the pointer is null outside that span.
  static const std::vector<ref_structure>& structures() { return *structures_; }

  // The atom list counts from 1 and the vector from 0. Fields not assigned here stay as the
  // allocation left them.
  static am::atom_list_type asymmetric_unit(const ref_structure& s) {
    am::atom_list_type l;
    am::allocate_atom_list(static_cast<int>(s.atoms.size()), l);
    for (int i = 1; i <= l.natoms; ++i) {
      const ref_atom& r = s.atoms[static_cast<std::size_t>(i - 1)];
      l.atom(i).lab = fortio::fixlen(r.label, 10);
      l.atom(i).x = r.x;
      l.atom(i).occ = r.occ;
    }
    return l;
  }

 private:
  static std::vector<ref_structure>* structures_;
};

std::vector<ref_structure>* ExpandCctbx::structures_ = nullptr;

}  // namespace

TEST_F(ExpandCctbx, ConventionalCellEqualsExpandToP1) {
  // Stops an empty or truncated fixture from passing the loops below without checking anything.
  ASSERT_GE(structures().size(), 20u);
  for (const ref_structure& s : structures()) {
    SCOPED_TRACE(s.name + " (" + s.symbol + ")");
    cs::spacegroup_type g;
    cs::set_spacegroup(s.symbol, g);
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    const am::atom_list_type a = asymmetric_unit(s);
    am::atom_list_type b;
    am::atlist1_extencell_atlist2(g, a, b, true);
    // First atom, counted from 1, of the current block: copies follow the input order, so
    // multiplicities 4 and 2 fill atoms 1-4 and 5-6.
    int next = 1;
    int total = 0;
    for (const ref_atom& r : s.atoms) {
      SCOPED_TRACE(r.label);
      total += r.mult;
      // Must come before the reads below, which would otherwise run past the end of a short list.
      ASSERT_GE(b.natoms, next + r.mult - 1);
      std::vector<cs::rvec3> got;
      for (int k = 0; k < r.mult; ++k) {
        const am::atom_type& c = b.atom(next + k);
        EXPECT_EQ(fortio::trim(c.lab), k == 0 ? r.label : r.label + "_" + std::to_string(k + 1));
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(c.x[i] >= 0.0f && c.x[i] < 1.0f) << c.x[i];
        // An atom on a special position carries the occupancy of all the
        // operators that fix it.
        EXPECT_NEAR(c.occ, r.occ * static_cast<float>(g.multiplicity) / static_cast<float>(r.mult), 1e-4f);
        got.push_back(c.x);
      }
      // The same set, modulo 1, as cctbx (each position once).
      for (const cs::rvec3& p : r.positions) EXPECT_GE(find(got, p), 0) << p[0] << " " << p[1] << " " << p[2];
      // The reverse direction catches a copy that lies off the reference orbit.
      for (const cs::rvec3& p : got) EXPECT_GE(find(r.positions, p), 0) << p[0] << " " << p[1] << " " << p[2];
      EXPECT_EQ(cs::get_multip_pos(r.x, g), r.mult);
      next += r.mult;
    }
    // Catches surplus atoms after the last block, which the loop never visits.
    EXPECT_EQ(b.natoms, total);
  }
}

TEST_F(ExpandCctbx, PrimitiveCellHoldsOneAtomPerLatticeClass) {
  for (const ref_structure& s : structures()) {
    SCOPED_TRACE(s.name + " (" + s.symbol + ")");
    cs::spacegroup_type g;
    cs::set_spacegroup(s.symbol, g);
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    const am::atom_list_type a = asymmetric_unit(s);
    am::atom_list_type b;
    am::atlist1_extencell_atlist2(g, a, b, false);
    const int L = g.num_lattice_points;
    int next = 1;
    for (const ref_atom& r : s.atoms) {
      SCOPED_TRACE(r.label);
      // Without this the division below could truncate and hide a wrong count.
      ASSERT_EQ(r.mult % L, 0);
      const int n = r.mult / L;
      ASSERT_GE(b.natoms, next + n - 1);
      for (int k = 0; k < n; ++k) {
        const cs::rvec3& p = b.atom(next + k).x;
        EXPECT_GE(find(r.positions, p), 0);
        // Pairwise distinct classes, together with the count n, rule out a centring copy standing
        // in for a missing position.
        for (int j = 0; j < k; ++j) EXPECT_FALSE(same_modulo_lattice(b.atom(next + j).x, p, g));
      }
      next += n;
    }
    EXPECT_EQ(b.natoms, next - 1);
  }
}

TEST_F(ExpandCctbx, MultiplicitiesOfTheCellListing) {
  for (const ref_structure& s : structures()) {
    SCOPED_TRACE(s.name + " (" + s.symbol + ")");
    cs::spacegroup_type g;
    cs::set_spacegroup(s.symbol, g);
    // Not const, because `multi` writes the multiplicities back into the list; the second pass
    // overwrites those of the first.
    am::atom_list_type a = asymmetric_unit(s);
    for (bool conventional : {true, false}) {
      am::atoms_cell_type ac;
      // An orbit has at most `g.multiplicity` positions, so this leaves room for every copy in
      // either mode.
      am::allocate_atoms_cell(a.natoms, g.multiplicity, 1.0f, ac);
      am::init_err_atmd();
      am::multi(6, false, conventional, g, a, ac);
      ASSERT_FALSE(am::err_atmd);
      // The reference counts refer to the conventional cell: with four lattice points, 192
      // positions become 48 in the primitive one.
      const int f = conventional ? 1 : g.num_lattice_points;
      // Number of cell atoms before the current one; with multiplicities 2 and 1, the second atom
      // is read at index 3.
      int m = 0;
      for (int i = 1; i <= a.natoms; ++i) {
        const ref_atom& r = s.atoms[static_cast<std::size_t>(i - 1)];
        EXPECT_EQ(a.atom(i).mult, r.mult / f) << r.label;
        for (int k = 1; k <= a.atom(i).mult; ++k) EXPECT_GE(find(r.positions, ac.xyz(m + k)), 0);
        m += a.atom(i).mult;
      }
      EXPECT_EQ(ac.nat, m);
    }
  }
}
