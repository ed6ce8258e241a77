// The generated powder reflection lists (genera with the entry set-up) against
// cctbx's classes of equivalent reflections, and the packed reflection code.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "TSLB_reflct_util.h"
#include "reflections_test_support.h"

namespace {

using namespace refl_test;
using reflections_mod::pack_code;
using reflections_mod::unpack_code;

// ------------------------------------------------------------ the fixture
struct orbit {
  int mult = 0;
  double d = 0, s = 0;
  std::array<double, 3> tt{};  // [1], [2]: 2theta at each wavelength, -1 unreachable
  std::vector<std::array<int, 3>> members;
};
struct phase_case {
  std::string what, symbol;
  std::array<float, 6> cell{};
  float l1 = 0, l2 = 0, thmin = 0, thmax = 0;
  std::vector<orbit> orbits;
};

std::vector<phase_case> read_lists() {
  std::ifstream in(data_path("lists.txt"));
  std::vector<phase_case> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("phase|", 0) == 0) {
      phase_case c;
      std::vector<std::string> f;
      std::stringstream ss(line);
      for (std::string item; std::getline(ss, item, '|');) f.push_back(item);
      c.what = f[1];
      c.symbol = f[2];
      std::stringstream(f[3]) >> c.cell[0] >> c.cell[1] >> c.cell[2] >> c.cell[3] >> c.cell[4] >> c.cell[5];
      std::stringstream(f[4]) >> c.l1 >> c.l2;
      std::stringstream(f[5]) >> c.thmin >> c.thmax;
      out.push_back(c);
    } else if (!line.empty() && line[0] != '#' && line != "end") {
      orbit o;
      int n = 0;
      std::stringstream ss(line);
      ss >> o.mult >> o.d >> o.s >> o.tt[1] >> o.tt[2] >> n;
      o.members.resize(static_cast<std::size_t>(n));
      for (auto& m : o.members) ss >> m[0] >> m[1] >> m[2];
      out.back().orbits.push_back(o);
    }
  }
  return out;
}

const std::vector<phase_case>& lists() {
  static const std::vector<phase_case> l = read_lists();
  return l;
}

const phase_case& case_named(const std::string& name) {
  for (const auto& c : lists())
    if (c.what == name) return c;
  throw std::runtime_error("no phase " + name);
}

// The class of every index triple of a case.
std::map<std::array<int, 3>, int> class_index(const phase_case& c) {
  std::map<std::array<int, 3>, int> m;
  for (std::size_t i = 0; i < c.orbits.size(); ++i)
    for (const auto& h : c.orbits[i].members) m[h] = static_cast<int>(i);
  return m;
}

// One pattern and one profile-matching phase (no width margin) of the case,
// generated.
void generate(const phase_case& c, const std::function<void()>& extra = {}) {
  start_run(1, 1);
  set_cw_pattern(1, c.l1, c.l2, c.thmin, 0.05f, c.thmax);
  set_contribution(1, 1, 2, 5);
  set_cell(1, 1, c.cell);
  set_group(1, c.symbol);
  auto& pat = rs().pattern[1];
  pat.work_W = {0.0f, 0.01f, 0.01f};
  if (extra) extra();
  fortio::capture_output listing(7), console;
  reflections_mod::genera(1, rs().MaxREFLT, 1);
}

class generation : public pravon_test::scratch_test {};
class generated_list : public pravon_test::scratch_test, public ::testing::WithParamInterface<std::string> {};

// Every class of the range appears once per wavelength that reaches it, with
// cctbx's multiplicity; absent classes never; positions are Bragg's law at
// each wavelength; the block is ordered.
TEST_P(generated_list, equals_the_classes_of_cctbx) {
  const phase_case& c = case_named(GetParam());
  const bool layer = c.what == "layer_b";
  generate(c, [&] {
    if (layer) {
      rs().phase[1].layer_axis = 2;
      rs().phase[1].layer_order = 3;
    }
  });
  const auto index = class_index(c);
  std::set<std::pair<int, int>> seen;
  float last = -1.0f;
  for (const auto& e : block_of(1, 1)) {
    const std::array<int, 3> h{e.code.h, e.code.k, e.code.l};
    ASSERT_TRUE(index.count(h)) << c.what << " " << h[0] << " " << h[1] << " " << h[2] << " is absent or out of range";
    const int o = index.at(h);
    const orbit& orb = c.orbits[static_cast<std::size_t>(o)];
    EXPECT_TRUE(seen.insert({o, e.code.w}).second) << c.what << ": class listed twice";
    EXPECT_EQ(e.code.phase, 1);
    EXPECT_EQ(pp::MLT(e.n, 1), orb.mult) << c.what << " " << h[0] << " " << h[1] << " " << h[2];
    EXPECT_EQ(pp::IHKL(e.n, 1), 0);
    EXPECT_NEAR(pp::refs(e.n, 2, 1), orb.tt[static_cast<std::size_t>(e.code.w)], 2.0e-4) << c.what;
    EXPECT_GE(pp::refs(e.n, 2, 1), last) << "block not ordered";
    last = pp::refs(e.n, 2, 1);
  }
  std::size_t expected = 0;
  for (std::size_t o = 0; o < c.orbits.size(); ++o) {
    const auto& h = c.orbits[o].members.front();
    const bool filtered = layer && h[0] == 0 && h[2] == 0 && h[1] % 3 != 0;
    for (int w = 1; w <= (c.l2 > 0.0f ? 2 : 1); ++w) {
      const double tt = c.orbits[o].tt[static_cast<std::size_t>(w)];
      const bool in_range = tt >= c.thmin && tt <= c.thmax;
      if (in_range && !filtered) ++expected;
      if (filtered) {
        EXPECT_FALSE(seen.count({static_cast<int>(o), w})) << "axial reflection kept";
      }
    }
  }
  EXPECT_GT(expected, 20u) << c.what;
  EXPECT_EQ(seen.size(), expected) << c.what;
  EXPECT_EQ(rs().phase_pattern[1][1].n_refl, static_cast<int>(expected));
}

INSTANTIATE_TEST_SUITE_P(phases, generated_list,
                         ::testing::Values("silicon", "lab6", "hcp", "monoclinic", "corundum", "layer_b"),
                         [](const auto& info) { return info.param; });

// A layer phase: the kept axial reflections along the layer axis carry the
// layer order in their intensity factor; the others have their plain factor.
TEST_F(generation, layer_order_multiplies_the_axial_intensity_factor) {
  const phase_case& c = case_named("layer_b");
  generate(c, [] {
    rs().phase[1].layer_axis = 2;
    rs().phase[1].layer_order = 3;
  });
  int axial = 0;
  for (const auto& e : block_of(1, 1)) {
    const double tt = pp::refs(e.n, 2, 1) * 3.14159265358979 / 360.0;
    const double x = std::sin(tt) * std::sin(tt), lp = 1.0 / (2.0 * x * std::cos(tt));  // neutron Lorentz factor
    const bool on_axis = e.code.h == 0 && e.code.l == 0;
    EXPECT_NEAR(pp::refs(e.n, 3, 1) / lp, on_axis ? 3.0 : 1.0, 1e-3) << e.code.h << " " << e.code.k << " " << e.code.l;
    axial += on_axis;
  }
  EXPECT_EQ(axial, 4);  // 0 3 0, 0 6 0, 0 9 0 and 0 12 0
}

// The satellites of a propagation vector: the (000)+k entry, then hkl, hkl + k
// and -hkl + k of every generated hkl, each distinct vector (or its opposite)
// once, against a brute-force set built from the generated fundamentals.
TEST_F(generation, satellites_equal_a_brute_force_set) {
  const phase_case& c = case_named("kvector");
  const std::array<float, 3> k{0.3f, 0.0f, 0.1f};
  generate(c, [&] {
    auto& ph = rs().phase[1];
    ph.Nvk = 1;
    ph.nvk_negative = 'N';
    for (int i = 0; i < 3; ++i) ph.phase_kvectors[1][i + 1].value = k[i];
  });
  const auto index = class_index(c);
  const double s_min = std::max(0.001, std::sin(c.thmin * M_PI / 360.0) / c.l1);
  const double s_max = std::sin(c.thmax * M_PI / 360.0) / c.l1;
  const auto& cell = rs().phase[1].phase_cell;
  auto s_of = [&](const std::array<double, 3>& H) {
    return reflections_utilities::hs_r({float(H[0]), float(H[1]), float(H[2])}, cell);
  };
  // Fundamentals: every class in the range, once, whatever the position.
  std::set<int> fundamentals;
  std::vector<std::array<int, 3>> reps;
  std::vector<std::array<double, 3>> got;
  int k000 = 0;
  for (const auto& e : block_of(1, 1)) {
    const std::array<int, 3> h{e.code.h, e.code.k, e.code.l};
    if (pp::IHKL(e.n, 1) == 0) {
      ASSERT_TRUE(index.count(h));
      EXPECT_TRUE(fundamentals.insert(index.at(h)).second);
      EXPECT_EQ(pp::MLT(e.n, 1), c.orbits[static_cast<std::size_t>(index.at(h))].mult);
      reps.push_back(h);
      continue;
    }
    EXPECT_EQ(pp::IHKL(e.n, 1), 1);
    if (h == std::array<int, 3>{0, 0, 0}) {
      ++k000;
      EXPECT_EQ(pp::MLT(e.n, 1), 2);
    } else {
      ASSERT_TRUE(index.count(h));
      EXPECT_EQ(pp::MLT(e.n, 1), c.orbits[static_cast<std::size_t>(index.at(h))].mult);
    }
    got.push_back({h[0] + k[0], h[1] + k[1], h[2] + k[2]});
  }
  std::size_t in_range = 0;
  for (const auto& o : c.orbits) in_range += o.s >= s_min && o.s <= s_max;
  EXPECT_EQ(fundamentals.size(), in_range);
  EXPECT_EQ(k000, 1);
  // Brute force: k, then +-rep + k for every rep, kept when in range, with a
  // vector and its opposite counted once.
  auto same = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::abs(a[0] - b[0]) < 1e-4 && std::abs(a[1] - b[1]) < 1e-4 && std::abs(a[2] - b[2]) < 1e-4;
  };
  auto known = [&](const std::vector<std::array<double, 3>>& set, const std::array<double, 3>& v) {
    for (const auto& u : set)
      if (same(u, v) || same(u, {-v[0], -v[1], -v[2]})) return true;
    return false;
  };
  std::vector<std::array<double, 3>> expected{{k[0], k[1], k[2]}};
  for (const auto& r : reps)
    for (int sign : {1, -1}) {
      const std::array<double, 3> H{sign * r[0] + k[0], sign * r[1] + k[1], sign * r[2] + k[2]};
      const double s = s_of(H);
      if (s >= s_min && s <= s_max && !known(expected, H)) expected.push_back(H);
    }
  EXPECT_EQ(got.size(), expected.size());
  for (const auto& v : got) {
    EXPECT_TRUE(known(expected, v)) << v[0] << " " << v[1] << " " << v[2];
    int copies = 0;
    for (const auto& u : got) copies += same(u, v) || same(u, {-v[0], -v[1], -v[2]});
    EXPECT_EQ(copies, 1) << "satellite listed twice";
  }
}

// --------------------------------------------------------- packed code
TEST(packed_code, round_trips_every_field_and_stays_in_32_bits) {
  struct c {
    int phase, w, h, k, l;
  };
  const c cases[] = {{1, 1, 0, 0, 0},     {8, 2, 127, -128, 5},   {9, 1, -1, 2, -3},
                     {16, 2, 127, 127, 127}, {16, 2, -128, -128, -128}, {3, 2, -127, 64, 0}};
  for (const auto& t : cases) {
    const int code = pack_code(t.phase, t.w, t.h, t.k, t.l);
    const auto back = unpack_code(code);
    EXPECT_EQ(back.phase, t.phase);
    EXPECT_EQ(back.w, t.w);
    EXPECT_EQ(back.h, t.h);
    EXPECT_EQ(back.k, t.k);
    EXPECT_EQ(back.l, t.l);
    EXPECT_EQ(code < 0, t.phase > 8);
  }
  // The largest magnitude, (8 8 + 2) 2^24 + 255 65793, as the formula gives it.
  EXPECT_EQ(pack_code(16, 2, 127, 127, 127), -((8 * 8 + 2) * (1 << 24) + 255 * 65793));
}

}  // namespace
