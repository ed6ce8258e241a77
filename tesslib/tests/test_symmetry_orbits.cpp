// Orbits, stabilisers, Wyckoff positions and displacement relations: every
// special position of the Wyckoff table against cctbx (site_symmetry,
// wyckoff_table letters, adp_constraints, sym_equiv_sites), then the cases
// of single operations.
#include <gtest/gtest.h>

#include <cmath>

#include "TSLB_sym_table.h"
#include "TSLB_symmetry_support.h"
#include "fortio.h"
#include "test_symmetry_build_refs.h"

namespace cs = crystallographic_symmetry;
using namespace build_refs;
using cs::rvec3;

namespace {

const rvec3 params{0.1123f, 0.2347f, 0.3461f};

struct site_ref {
  std::string key;
  int k = 0;
  char letter = ' ';
  int multiplicity = 0;
  int site_order = 0;
  std::vector<std::array<double, 6>> basis;
  std::vector<rvec3> orbit;
};

double fraction(const std::string& s) {
  if (s.empty()) return 0.0;
  const auto slash = s.find('/');
  if (slash == std::string::npos) return std::stod(s);
  return std::stod(s.substr(0, slash)) / std::stod(s.substr(slash + 1));
}

std::vector<site_ref> load_sites() {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/symmetry/orbits_sites.txt");
  EXPECT_TRUE(in.good());
  std::vector<site_ref> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto f = split(line, '\t');
    site_ref s;
    s.key = f[0];
    s.k = std::stoi(f[1]);
    s.letter = f[2][0];
    s.multiplicity = std::stoi(f[3]);
    s.site_order = std::stoi(f[4]);
    for (const auto& v : split(f[5], ';')) {
      std::array<double, 6> b{};
      std::stringstream ss(v);
      std::string c;
      for (int i = 0; i < 6; ++i) {
        if (!std::getline(ss, c, ',')) c.clear();
        b[i] = fraction(c);
      }
      s.basis.push_back(b);
    }
    if (f[6] != "-")
      for (const auto& p : split(f[6], ' ')) {
        const auto c = split(p, ',');
        s.orbit.push_back({std::stof(c[0]), std::stof(c[1]), std::stof(c[2])});
      }
    out.push_back(std::move(s));
  }
  return out;
}

// A point as integers in 1/10000 of the cell, reduced modulo 1.
std::array<int, 3> key_of(const rvec3& p) {
  std::array<int, 3> k;
  for (int i = 0; i < 3; ++i) {
    const int v = static_cast<int>(std::lround(p[i] * 10000.0));
    k[i] = ((v % 10000) + 10000) % 10000;
  }
  return k;
}

rvec3 evaluate(const std::string& text) {
  cs::imat3 W{};
  rvec3 w{};
  cs::read_xsym(text, 1, W, &w);
  cs::init_err_symm();
  rvec3 p;
  for (int i = 0; i < 3; ++i)
    p[i] = W[i][0] * params[0] + W[i][1] * params[1] + W[i][2] * params[2] + w[i];
  return p;
}

// Rank of a set of rows (Gaussian elimination).
int rank_of(std::vector<std::array<double, 6>> rows) {
  int r = 0;
  for (int c = 0; c < 6 && r < static_cast<int>(rows.size()); ++c) {
    int best = -1;
    for (int i = r; i < static_cast<int>(rows.size()); ++i)
      if (std::fabs(rows[i][c]) > 1e-6 && (best < 0 || std::fabs(rows[i][c]) > std::fabs(rows[best][c])))
        best = i;
    if (best < 0) continue;
    std::swap(rows[r], rows[best]);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      if (i == r) continue;
      const double f = rows[i][c] / rows[r][c];
      for (int j = 0; j < 6; ++j) rows[i][j] -= f * rows[r][j];
    }
    ++r;
  }
  return r;
}

// Equations "beta_i - factor beta_index = 0" of one operator's relations.
void add_equations(const std::array<int, 6>& index, const std::array<float, 6>& factor,
                   std::vector<std::array<double, 6>>& eq) {
  for (int i = 0; i < 6; ++i) {
    if (index[i] == i + 1 && factor[i] == 1.0f) continue;  // free
    std::array<double, 6> row{};
    row[i] = 1.0;
    row[index[i] - 1] -= factor[i];
    eq.push_back(row);
  }
}

std::string build_key(const std::string& key) {
  // Origin choice 2 is the unsuffixed entry of the settings table.
  if (key.size() > 2 && key.compare(key.size() - 2, 2, ":2") == 0) return key.substr(0, key.size() - 2);
  return key;
}

}  // namespace

TEST(Orbits, SpecialPositionsAgreeWithCctbx) {
  const auto sites = load_sites();
  ASSERT_EQ(sites.size(), 1783u);
  std::map<std::string, int> per_key;
  for (const auto& s : sites) ++per_key[s.key];
  std::string current;
  cs::spacegroup_type g;
  int with_orbits = 0;
  for (const site_ref& s : sites) {
    SCOPED_TRACE(s.key + " " + std::to_string(s.k));
    if (s.key != current) {
      current = s.key;
      g = build(build_key(s.key));
      ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
      EXPECT_EQ(g.wyckoff.num_orbits, per_key[s.key]);
    }
    ASSERT_LE(s.k, g.wyckoff.num_orbits);
    const cs::wyckoff_pos_type& pos = g.wyckoff.orbits[s.k - 1];
    EXPECT_EQ(s.letter, static_cast<char>('a' + s.k - 1)) << "letter";
    EXPECT_EQ(pos.multiplicity, s.multiplicity);
    const rvec3 p = evaluate(pos.orbit_texts[0]);
    EXPECT_EQ(cs::get_multip_pos(p, g), s.multiplicity);
    EXPECT_FLOAT_EQ(cs::get_occ_site(p, g), static_cast<float>(s.multiplicity) / g.multiplicity);

    std::vector<rvec3> orbit(192);
    std::vector<int> ops(192), site_ops(192);
    int count = 0;
    cs::get_orbit(p, g, count, orbit, ops, site_ops);
    EXPECT_EQ(count, s.multiplicity);
    const int nsite = static_cast<int>(std::count_if(site_ops.begin(), site_ops.end(), [](int v) { return v != 0; }));
    EXPECT_EQ(nsite, s.site_order * g.num_lattice_points);
    cs::get_orbit(p, g, count, orbit, std::nullopt, std::nullopt, true);
    EXPECT_EQ(count * g.num_lattice_points, s.multiplicity);
    EXPECT_EQ(count, pos.num_positions);

    int order = 0;
    std::vector<int> stab(48);
    cs::get_stabilizer(p, g, order, stab);
    EXPECT_EQ(order, s.site_order);

    // Displacement relations of the site: the operators' relations taken
    // together allow exactly the tensors cctbx allows.
    std::vector<std::array<double, 6>> eq;
    for (int j = 1; j < order; ++j) {
      std::array<int, 6> index{};
      std::array<float, 6> factor{};
      cs::sym_b_relations_op(g.operators[stab[j] - 1].rot, index, factor);
      ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
      add_equations(index, factor, eq);
    }
    EXPECT_EQ(6 - rank_of(eq), static_cast<int>(s.basis.size())) << "independent coefficients";
    for (const auto& b : s.basis)
      for (const auto& e : eq) {
        double r = 0;
        for (int i = 0; i < 6; ++i) r += e[i] * b[i];
        EXPECT_NEAR(r, 0.0, 1e-6);
      }

    if (!s.orbit.empty()) {
      ++with_orbits;
      std::set<std::array<int, 3>> expected, got, texts;
      for (const auto& q : s.orbit) expected.insert(key_of(q));
      cs::get_orbit(p, g, count, orbit);
      for (int i = 0; i < count; ++i) got.insert(key_of(orbit[i]));
      EXPECT_EQ(got, expected);
      // The Wyckoff triplets with the centring vectors give the same points.
      for (int t = 0; t < pos.num_positions; ++t) {
        const rvec3 q = evaluate(pos.orbit_texts[t]);
        for (int c = 0; c < g.num_lattice_points; ++c) {
          const auto& v = g.centring_vectors[c];
          texts.insert(key_of({q[0] + v[0], q[1] + v[1], q[2] + v[2]}));
        }
      }
      EXPECT_EQ(texts, expected);
    }
  }
  EXPECT_GT(with_orbits, 100);
}

TEST(Orbits, EveryWyckoffRowIsReachedFromTheSettingsTable) {
  // The rows of monoclinic groups set by number, of the origin-choice-2
  // entries and of the unbarred cubic symbols.
  symmetry_tables::set_wyckoff_info();
  for (int r = 1; r <= symmetry_tables::num_wyckoff_info; ++r) {
    const auto& row = symmetry_tables::Wyckoff_Info(r);
    SCOPED_TRACE(row.group_symbol);
    const auto g = build(build_key(rtrim(row.group_symbol)));
    EXPECT_EQ(g.wyckoff.num_orbits, row.num_orbits);
    // the orbits of the group as the table's own texts give them
    cs::spacegroup_type from_table = g;
    from_table.wyckoff = {};
    cs::detail::fill_orbits(from_table, row.num_orbits,
                            [&](int k) { return std::string_view(row.representatives(k)); });
    EXPECT_EQ(g.wyckoff, from_table.wyckoff);
  }
  EXPECT_EQ(build("14").wyckoff.num_orbits, 4);
  EXPECT_EQ(build("12").wyckoff.num_orbits, 9);
  EXPECT_EQ(build("P N 3").wyckoff.num_orbits, build("P N -3").wyckoff.num_orbits);
  EXPECT_EQ(build("P M 3 M").wyckoff.num_orbits, 13);
  EXPECT_EQ(build("227").wyckoff.num_orbits, 8);  // origin choice 1
  const auto fd3m = build("F D -3 M");           // origin choice 2
  EXPECT_EQ(fd3m.wyckoff.num_orbits, 8);
  EXPECT_EQ(rtrim(fd3m.wyckoff.orbits[0].orbit_texts[0]), "1/8,1/8,1/8");
  // Settings without a row of their own keep none.
  EXPECT_EQ(build("P 1 1 21/A").wyckoff.num_orbits, 0);
  EXPECT_EQ(build("P B N M").wyckoff.num_orbits, 0);
}

TEST(Orbits, SingleCases) {
  // A general position of a C-centred group.
  auto g = build("C 2/M");
  const rvec3 x{0.1f, 0.2f, 0.3f};
  std::vector<rvec3> orbit(192);
  std::vector<int> ops(192);
  int count = 0;
  cs::get_orbit(x, g, count, orbit, ops);
  EXPECT_EQ(count, g.multiplicity);
  EXPECT_EQ(ops[0], 1);
  EXPECT_EQ(ops[count], 0);
  cs::get_orbit(x, g, count, orbit, std::nullopt, std::nullopt, true);
  EXPECT_EQ(count, g.multiplicity / 2);
  EXPECT_EQ(cs::get_multip_pos(x, g), g.multiplicity);
  EXPECT_FLOAT_EQ(cs::get_occ_site(x, g), 1.0f);

  // A point outside the cell keeps its first point as given.
  g = build("P 2/M");
  cs::get_orbit({1.2f, 0.2f, 0.3f}, g, count, orbit);
  EXPECT_EQ(count, 4);
  EXPECT_FLOAT_EQ(orbit[0][0], 1.2f);
  for (int i = 1; i < count; ++i)
    for (int c = 0; c < 3; ++c) {
      EXPECT_GE(orbit[i][c], 0.0f);
      EXPECT_LT(orbit[i][c], 1.0f);
    }

  // The origin of P -1; a point on the mirror of P 1 2/m 1.
  g = build("P -1");
  int order = 0;
  std::vector<int> stab(48), site(192);
  cs::get_stabilizer({0, 0, 0}, g, order, stab);
  EXPECT_EQ(order, 2);
  cs::get_orbit({0, 0, 0}, g, count, orbit, std::nullopt, site);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(site[0], 1);
  EXPECT_EQ(site[1], 2);
  g = build("P 1 2/M 1");
  const rvec3 on_mirror{0.1f, 0.0f, 0.3f};
  cs::get_stabilizer(on_mirror, g, order, stab);
  EXPECT_EQ(order, 2);
  EXPECT_EQ(g.operators[stab[1] - 1].rot, (cs::imat3{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
  cs::get_orbit(on_mirror, g, count, orbit, std::nullopt, site);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(site[1], stab[1]);
  EXPECT_EQ(site[2], 0);

  EXPECT_FLOAT_EQ(cs::get_occ_site({0.0f, 0.3f, 0.0f}, build("P 2")), 0.5f);

  // Suborbits under the subgroup {1, -1}: the orbit is x, 2(x), -1(x), m(x).
  g = build("P 2/M");
  std::vector<int> sub(192);
  const std::vector<int> subgroup{1, g.num_reduced_ops + 1, 0};
  cs::get_suborbits(x, g, subgroup, count, orbit, sub);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(std::vector<int>(sub.begin(), sub.begin() + 4), (std::vector<int>{1, 2, 1, 2}));

  // An array too small for the orbit is refused, not overrun.
  std::vector<rvec3> small(2);
  cs::init_err_symm();
  cs::get_orbit(x, build("P M M M"), count, small);
  EXPECT_TRUE(cs::err_symm);
}

TEST(WyckoffOrbit, TextsAndListing) {
  const auto g = build("P -1");
  std::vector<std::string> texts(48);
  int count = -1;
  cs::wyckoff_orbit(g, "   ", count, texts);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(texts[0], std::string(40, ' '));
  cs::wyckoff_orbit(g, "0,0,0", count, texts);
  EXPECT_EQ(count, 1);
  cs::wyckoff_orbit(build("P 4/M M M"), "x,x,0", count, texts);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(rtrim(texts[0]), "x,x,0");

  // Nothing for a group without special positions.
  {
    fortio::capture_output out;
    cs::write_wyckoff(build("P 1").wyckoff, "P 1");
    EXPECT_EQ(out.text(), "");
  }
  // One position of four triplets takes two lines.
  cs::wyckoff_type w;
  w.num_orbits = 1;
  w.orbits[0].multiplicity = 4;
  w.orbits[0].num_positions = 4;
  for (int i = 0; i < 4; ++i) w.orbits[0].orbit_texts[i] = fortio::fixlen("t" + std::to_string(i + 1), 40);
  fortio::capture_output out;
  cs::write_wyckoff(w, "  X 1   ");
  const auto lines = out.lines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " => Special Wyckoff Positions for   X 1");  // trailing blanks only
  EXPECT_EQ(lines[2], " ");
  EXPECT_EQ(lines[3], "    Multp     Site        Representative Coordinates (centring translations excluded)");
  const std::string first = "      4       a" + std::string(14, ' ') + "t1" + std::string(18, ' ') + "t2" +
                            std::string(18, ' ') + "t3" + std::string(38, ' ');
  EXPECT_EQ(lines[4], first);
  EXPECT_EQ(lines[5], std::string(29, ' ') + "t4" + std::string(78, ' '));
  EXPECT_EQ(lines[6], " ");
}

// Orbits that the whole-number keys of the points do not cover, or cover
// only up to an operator: a translation off the 24ths (of an operator met on
// the way, of the representative), an image with a matrix element beyond
// -8..7; beside them orbits on the keys, with matrices of hexagonal axes and
// a centred list.
TEST(WyckoffOrbit, PointsBeyondTheWholeNumberKeys) {
  struct orbit_case {
    std::vector<std::string> operators;  // a complete list
    const char* representative;
    std::vector<std::string> orbit;
  };
  const orbit_case cases[] = {
      {{"x,y,z", "-x,-y,z", "-y+0.1,x,z", "y,-x,z", "-x+1/2,-y,z"}, "0,0,z", {"0,0,z", "1/10,0,z", "1/2,0,z"}},
      {{"x,y,z", "-x,-y,z", "-y,x,z", "y,-x,z"}, "0.1,0,z", {"0.1,0,z", "9/10,0,z", "0,1/10,z", "0,9/10,z"}},
      {{"x,y,z", "x,-y,8x-z", "-x,-y,-z"}, "x,0,z", {"x,0,z", "x,0,8x-z", "-x,0,-z"}},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z"}, "x,2x,0", {"x,2x,0", "-2x,-x,0", "x,-x,0", "2x,x,0"}},
      {{"x,y,z", "-x,-y,z", "x+1/2,y+1/2,z", "-x+1/2,-y+1/2,z"}, "0,1/2,z", {"0,1/2,z"}},
  };
  for (const orbit_case& c : cases) {
    SCOPED_TRACE(c.representative);
    const auto g = build_ops(c.operators, "FIX");
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    std::vector<std::string> texts(48);
    int count = -1;
    cs::wyckoff_orbit(g, c.representative, count, texts);
    ASSERT_EQ(count, static_cast<int>(c.orbit.size()));
    for (int i = 0; i < count; ++i) EXPECT_EQ(rtrim(texts[static_cast<std::size_t>(i)]), c.orbit[static_cast<std::size_t>(i)]);
    EXPECT_EQ(texts[static_cast<std::size_t>(count)], std::string(40, ' '));
  }
}

TEST(WyckoffOrbit, ListingRunsFromTheLastLetter) {
  const auto g = build("P 21/C");
  fortio::capture_output out;
  cs::write_wyckoff(g.wyckoff, g.hm_symbol);
  const auto lines = out.lines();
  ASSERT_EQ(lines.size(), 4u + 4 * 2);
  EXPECT_EQ(lines[4].substr(0, 15), "      2       d");
  EXPECT_EQ(rtrim(lines[4].substr(29, 20)), "1/2,0,1/2");
  EXPECT_EQ(rtrim(lines[4].substr(49, 20)), "1/2,1/2,0");
  EXPECT_EQ(lines[10].substr(0, 15), "      2       a");
}

TEST(DisplacementRelations, SingleOperators) {
  struct relation_case {
    std::string text;
    std::array<int, 6> index;
    std::array<float, 6> factor;
  };
  const std::vector<relation_case> cases{
      {"x,y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"-x,-y,-z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"-x,-y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 0, 0}},
      // Fourfold about c: beta11 = beta22, beta12 = beta13 = beta23 = 0.
      {"-y,x,z", {1, 1, 3, 4, 5, 6}, {1, 1, 1, 0, 0, 0}},
      {"y,-x,-z", {1, 1, 3, 4, 5, 6}, {1, 1, 1, 0, 0, 0}},
      // Threefold about c on hexagonal axes: beta12 = beta11/2, beta13 = beta23 = 0.
      {"-y,x-y,z", {1, 1, 3, 1, 5, 6}, {1, 1, 1, 0.5f, 0, 0}},
      // Threefold along [111]: all diagonal terms equal, all off-diagonal equal.
      {"z,x,y", {1, 1, 1, 4, 4, 4}, {1, 1, 1, 1, 1, 1}},
      // Twofold along a on hexagonal axes: beta12 = beta22/2, beta23 = 2 beta13.
      {"x-y,-y,-z", {1, 2, 3, 2, 5, 5}, {1, 1, 1, 0.5f, 1, 2}},
      // Twofold along [110]: beta22 = beta11, beta23 = -beta13.
      {"y,x,-z", {1, 1, 3, 4, 5, 5}, {1, 1, 1, 1, 1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::array<int, 6> index{};
    std::array<float, 6> factor{};
    cs::sym_b_relations_st(c.text, index, factor);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(index, c.index);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(factor[i], c.factor[i]) << i + 1;
  }
  // A matrix that is no crystallographic rotation ties a coefficient to two.
  std::array<int, 6> index{};
  std::array<float, 6> factor{};
  cs::sym_b_relations_op(cs::imat3{{{-1, -1, -1}, {-1, -1, 0}, {-1, 1, 0}}}, index, factor);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(rtrim(cs::err_symm_mess), "Symmetry relations in B Factors are wrong!");
}
