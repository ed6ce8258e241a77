// G/T and the little co-group G_k: the coset representatives of all 230
// groups against cctbx and spglib (tools/make_kovrep_cosets.py), the orders
// of G_k at the special points of Bradley & Cracknell (1972), the lattice
// rule of the little co-group, and the composition series that Zak's
// construction runs along.
#include <fstream>
#include <set>
#include <sstream>

#include "kovrep_irreps_harness.h"

namespace {

namespace kp = karep_proc;

struct fixture_group {
  int number = 0;
  std::vector<std::array<int, 3>> ltr;
  std::vector<std::pair<kovrep_test::imat3, std::array<int, 3>>> ops;
};

std::vector<fixture_group> load_cosets() {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/kovrep/cosets_230.txt");
  EXPECT_TRUE(in.good());
  std::vector<fixture_group> groups;
  for (std::string line; std::getline(in, line);) {
    std::istringstream is(line);
    std::string kind;
    is >> kind;
    if (kind == "group") {
      groups.emplace_back();
      is >> groups.back().number;
    } else if (kind == "ltr") {
      std::array<int, 3> t{};
      is >> t[0] >> t[1] >> t[2];
      groups.back().ltr.push_back(t);
    } else if (kind == "op") {
      kovrep_test::imat3 r{};
      std::array<int, 3> t{};
      kovrep_test::read_operator(is, r, t);
      groups.back().ops.emplace_back(r, t);
    }
  }
  return groups;
}

// The sections the construction lists go to a scratch listing.
class Groups : public ::testing::Test {
 protected:
  void SetUp() override { fortio::open(2, "groups.bsr", fortio::file_status::replace); }
  void TearDown() override { fortio::close(2); }
};

// The factor group G/T of a standard group, as the construction builds it.
struct factor_group {
  kp::op_table g{};
  int order = 0;
  std::string lattice;  // the lattice symbol upper-cased, as the little group tests it
};

factor_group build_g(const std::string& symbol) {
  factor_group f;
  const auto state = std::make_unique<kovrep::kovrep_state>();
  kovrep::kovrep_state& ks = *state;
  kp::series_list series{};
  int ngen = 0;
  try {
    kp::space_group(ks, 2, fortio::fixlen(symbol, 20), series, ngen, f.order, f.g, false,
                    fortio::fixlen(symbol, 20));
  } catch (const kovrep::program_stop&) {
    ADD_FAILURE() << symbol << " stopped";
  }
  f.lattice = fortio::fixlen(ks.rep.spg.lattice_symbol, 2);
  for (char& c : f.lattice) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return f;
}

struct little {
  kp::op_table gk{};
  kp::series_list series{};
  int n_gen = 0, order = 0, n_before = 0, inversion = 0;
};

little build_gk(const factor_group& f, std::string_view lattice, const kovrep_test::rvec3& k) {
  little l;
  l.gk[1] = kp::seitz::identity();
  try {
    kp::little_group(2, lattice, "GP", k, f.order, f.g, l.series, l.n_gen, l.order, l.n_before,
                     l.inversion, l.gk);
  } catch (const kovrep::program_stop&) {
    ADD_FAILURE() << "little group stopped";
  }
  return l;
}

TEST_F(Groups, CosetRepresentativesOfAll230AgreeWithCctbxAndSpglib) {
  const auto groups = load_cosets();
  ASSERT_EQ(groups.size(), 230u);
  for (const auto& fg : groups) {
    SCOPED_TRACE("group " + std::to_string(fg.number));
    const factor_group f = build_g(std::to_string(fg.number));
    ASSERT_EQ(f.order, static_cast<int>(fg.ops.size()));
    std::set<int> seen;
    for (int i = 1; i <= f.order; ++i) {
      const auto& s = f.g[i];
      int match = -1;
      for (std::size_t j = 0; j < fg.ops.size(); ++j) {
        if (fg.ops[j].first != s.rot()) continue;
        // The translations agree modulo the lattice, centring included.
        for (const auto& c : fg.ltr) {
          bool same = true;
          for (int x = 0; x < 3; ++x)
            same = same && (((s.m[x][3] - fg.ops[j].second[x] - c[x]) % 24) + 24) % 24 == 0;
          if (same) match = static_cast<int>(j);
        }
      }
      EXPECT_GE(match, 0) << "element " << i << " is no coset representative of the group";
      seen.insert(match);
    }
    EXPECT_EQ(seen.size(), fg.ops.size());
  }
}

// Orders of the little co-groups at special points (Bradley & Cracknell,
// The Mathematical Theory of Symmetry in Solids, 1972, tables 3.2-3.6), k in
// conventional reciprocal units.
TEST_F(Groups, LittleCoGroupOrdersAtSpecialPoints) {
  struct row {
    const char* group;
    const char* point;
    kovrep_test::rvec3 k;
    int order;
  };
  const row rows[] = {
      {"P m -3 m", "GM", {0, 0, 0}, 48},       {"P m -3 m", "X", {0, 0.5f, 0}, 16},
      {"P m -3 m", "M", {0.5f, 0.5f, 0}, 16},  {"P m -3 m", "R", {0.5f, 0.5f, 0.5f}, 48},
      {"P m -3 m", "DT", {0, 0.2f, 0}, 8},     {"P m -3 m", "SM", {0.2f, 0.2f, 0}, 4},
      {"P m -3 m", "LD", {0.2f, 0.2f, 0.2f}, 6}, {"F m -3 m", "X", {0, 1, 0}, 16},
      {"F m -3 m", "L", {0.5f, 0.5f, 0.5f}, 12}, {"F m -3 m", "W", {0.5f, 1, 0}, 8},
      {"F m -3 m", "K", {0.75f, 0.75f, 0}, 4}, {"I m -3 m", "H", {0, 0, 1}, 48},
      {"I m -3 m", "P", {0.5f, 0.5f, 0.5f}, 24}, {"I m -3 m", "N", {0.5f, 0.5f, 0}, 8},
      {"P 6/m m m", "A", {0, 0, 0.5f}, 24},    {"P 6/m m m", "M", {0.5f, 0, 0}, 8},
      {"P 6/m m m", "L", {0.5f, 0, 0.5f}, 8},  {"P 6/m m m", "K", {1.f / 3, 1.f / 3, 0}, 12},
      {"P 6/m m m", "H", {1.f / 3, 1.f / 3, 0.5f}, 12}, {"P 4/m m m", "Z", {0, 0, 0.5f}, 16},
      {"P 4/m m m", "X", {0, 0.5f, 0}, 8},     {"P 4/m m m", "M", {0.5f, 0.5f, 0}, 16},
      {"P 4/m m m", "R", {0, 0.5f, 0.5f}, 8},  {"P 4/m m m", "A", {0.5f, 0.5f, 0.5f}, 16},
      {"R -3 m", "T", {0, 0, 1.5f}, 12},       {"R -3 m", "L", {0.5f, 0, 0.5f}, 4},
      {"R -3 m", "F", {0.5f, 0.5f, 0}, 4},     {"P m m m", "S", {0.5f, 0.5f, 0}, 8},
      {"P 2/m", "Z", {0, 0, 0.5f}, 4},     {"P -1", "R", {0.5f, 0.5f, 0.5f}, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.group) + " " + r.point);
    const factor_group f = build_g(r.group);
    const little l = build_gk(f, f.lattice, r.k);
    EXPECT_EQ(l.order, r.order);
  }
}

TEST_F(Groups, LatticeRuleAndToleranceOfTheLittleCoGroup) {
  // G/T = {E, -1}: -1 is in G_k when -2k is a vector of the reciprocal lattice.
  factor_group f;
  f.order = 2;
  f.g[1] = kp::seitz::identity();
  f.g[2] = kp::seitz::from({{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0, 0, 0});
  struct row {
    const char* lattice;
    kovrep_test::rvec3 k;
    int order;
  };
  const row rows[] = {
      {"MC", {0.5f, -0.5f, 0}, 2},         // -2k = (-1, 1, 0): h + k even
      {"MC", {0.5f, 0, -0.5f}, 1},         // (-1, 0, 1): h + k odd
      {"MP", {0.5f, 0, -0.5f}, 2},         // no condition for P
      {"OI", {0.5f, 0.5f, 0}, 2},          // h + k + l even
      {"OI", {0.5f, 0, 0}, 1},             //
      {"CF", {0.5f, 0.5f, 0.5f}, 2},       // all even or all odd
      {"CF", {0.5f, 0.5f, 0}, 1},          //
      {"HR", {0, 0, 1.5f}, 2},             // -h + k + l = 3n
      {"HR", {0, 0, 0.5f}, 1},             //
      {"OA", {0, 0.5f, 0.5f}, 2},          // k + l even
      {"OB", {0.5f, 0, 0}, 1},             // h + l odd
      {"MP", {0.500045f, 0, 0}, 2},        // off an integer by 0.00009
      {"MP", {0.5001f, 0, 0}, 1},          // off by 0.0002
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.lattice) + " k=(" + std::to_string(r.k[0]) + "," +
                 std::to_string(r.k[1]) + "," + std::to_string(r.k[2]) + ")");
    EXPECT_EQ(build_gk(f, r.lattice, r.k).order, r.order);
  }
}

// Every step of the series of G_k has index 2 or 3, each generator leaves
// the subgroup before it invariant, and the inversion of a centrosymmetric
// G_k is the last generator.
TEST_F(Groups, CompositionSeriesOfTheLittleGroup) {
  const std::vector<kovrep_test::rvec3> ks = {{0, 0, 0}, {0.5f, 0.5f, 0}, {0, 0, 0.3f},
                                              {0.5f, 0.5f, 0.5f}, {1.f / 3, 1.f / 3, 0}};
  for (int n = 1; n <= 230; ++n) {
    const factor_group f = build_g(std::to_string(n));
    for (const auto& k : ks) {
      SCOPED_TRACE("group " + std::to_string(n) + " k=(" + std::to_string(k[0]) + "," +
                   std::to_string(k[1]) + "," + std::to_string(k[2]) + ")");
      const little l = build_gk(f, f.lattice, k);
      if (l.n_before == 0) {
        EXPECT_EQ(l.order, 1);
        continue;
      }
      for (int i = 1; i <= l.n_gen; ++i) {
        const int before = l.series[i] - 1;
        const int after = i < l.n_gen ? l.series[i + 1] - 1 : l.order;
        EXPECT_TRUE(after == 2 * before || after == 3 * before) << "step " << i;
        // g^-1 h g lies in H for every h of H.
        kp::op_table w = l.gk;
        kp::invert(l.gk, l.series[i], w, 0);
        for (int h = 1; h <= before; ++h) {
          kp::matmult(w, 0, l.gk, h, w, 49);
          kp::matmult(w, 49, l.gk, l.series[i], w, 49);
          bool inside = false;
          for (int j = 1; j <= before && !inside; ++j) inside = kp::equal(3, w, 49, l.gk, j);
          EXPECT_TRUE(inside) << "step " << i << " element " << h;
        }
      }
      bool centric = false;
      for (int e = 1; e <= l.order; ++e) {
        const auto r = l.gk[e].rot();
        centric = centric || (r[0][0] == -1 && r[1][1] == -1 && r[2][2] == -1 && r[0][1] == 0 &&
                              r[0][2] == 0 && r[1][0] == 0 && r[1][2] == 0 && r[2][0] == 0 &&
                              r[2][1] == 0);
      }
      if (centric) {
        const auto r = l.gk[l.series[l.n_gen]].rot();
        EXPECT_EQ(r[0][0] + r[1][1] + r[2][2], -3) << "the inversion is not the last generator";
      }
    }
  }
}

}  // namespace
